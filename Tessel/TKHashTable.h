// Hash tables built from intrusive lists: every record sits in one bucket list
// and in the list of all records. Variants recycle their records, hand out
// numeric handles, and carry a lock for their users.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>

#include "Tessel/CCritSect.h"
#include "Tessel/KMem.h"
#include "Tessel/KStr.h"
#include "Tessel/TKArray.h"
#include "Tessel/TKList.h"

// The header in front of every hashed record's own fields.
struct TKHashHeader {
  u32 m_hashval = 0;
  u32 m_memory = 0;  // how the record's memory was obtained (TKHashTableReuse)
  TKLink m_bucketLink;
  TKLink m_allLink;
};

inline constexpr std::size_t TKHASH_BUCKET_LINK = offsetof(TKHashHeader, m_bucketLink);
inline constexpr std::size_t TKHASH_ALL_LINK = offsetof(TKHashHeader, m_allLink);

// Key classes. A record carries its key class; the table hashes keys with it
// and asks the record whether its key matches.

// The 32-bit hash value is the key.
class HASHKEY_NONE {
 public:
  using KeyArg = u32;
  static u32 Hash(u32 key) { return key; }
  bool Matches(u32) const { return true; }
  void SetKey(u32) {}
};

// A text compared without regard to ASCII case; the record keeps its own copy.
class HASHKEY_STRI {
 public:
  using KeyArg = const char*;
  HASHKEY_STRI() = default;
  HASHKEY_STRI(const HASHKEY_STRI&) = delete;
  HASHKEY_STRI& operator=(const HASHKEY_STRI&) = delete;
  ~HASHKEY_STRI() { SetKey(nullptr); }

  static u32 Hash(const char* key) { return KStrHash(key, 0, 0); }
  bool Matches(const char* key) const { return m_key && key && KStrCompareNoCase(m_key, key, KSTR_UNBOUNDED) == 0; }
  void SetKey(const char* key) {
    if (m_key) KMemFree(m_key, TKTypeName<HASHKEY_STRI>(), TK_LINE_OBJECT, 0);
    m_key = key ? KStrDuplicate(key) : nullptr;
  }
  const char* GetKey() const { return m_key; }

 private:
  char* m_key = nullptr;
};

// Base of a hashed record: struct Game : TKHashObject<HASHKEY_NONE> { ... };
template <typename KEY>
struct TKHashObject : TKHashHeader, KEY {};

template <typename T, typename KEY>
class TKHashTable {
 public:
  using KeyArg = typename KEY::KeyArg;
  static constexpr u32 kInitialMask = 3;
  static constexpr u32 kMaxMask = 1023;
  static constexpr u32 kScoreLimit = 13;

  TKHashTable() : m_all(TKHASH_ALL_LINK) {}
  virtual ~TKHashTable() {
    TKHashTable::Clear();
    m_buckets.Free();
  }
  TKHashTable(const TKHashTable&) = delete;
  TKHashTable& operator=(const TKHashTable&) = delete;

  // The first record of the hash's bucket whose stored hash equals it.
  T* Find(u32 hash) const {
    if (m_buckets.Count() == 0) return nullptr;
    for (TKHashHeader* h = BucketHead(hash); h; h = BucketNext(h))
      if (h->m_hashval == hash) return Record(h);
    return nullptr;
  }

  // The first record with the key's hash whose key matches.
  T* Find(u32 hash, KeyArg key) const {
    if (m_buckets.Count() == 0) return nullptr;
    for (TKHashHeader* h = BucketHead(hash); h; h = BucketNext(h))
      if (h->m_hashval == hash && Record(h)->Matches(key)) return Record(h);
    return nullptr;
  }
  T* FindKey(KeyArg key) const { return Find(KEY::Hash(key), key); }

  // A new zero-filled record with the hash, in its bucket and at the end of
  // the all-records list.
  T* New(u32 hash, u32 extraBytes = 0, u32 allocFlags = 0) {
    PrepareInsert(hash);
    T* record = InternalNew(extraBytes, allocFlags);
    TKHashHeader* h = Header(record);
    h->m_hashval = hash;
    tklist::InsertBefore(BucketTerminator(hash), h, &h->m_bucketLink);
    m_all.LinkNode(h, TKLINK_BEFORE);
    return record;
  }
  T* NewKey(KeyArg key, u32 extraBytes = 0, u32 allocFlags = 0) {
    T* record = New(KEY::Hash(key), extraBytes, allocFlags);
    record->SetKey(key);
    return record;
  }

  void Delete(T* record) { InternalDelete(record); }

  // Deletes every record and empties the bucket array.
  virtual void Clear() {
    while (TKHashHeader* h = m_all.Head()) InternalDelete(Record(h));
    ResetBuckets();
  }

  // Walks every record in insertion order.
  T* Head() const { return Record(m_all.Head()); }
  T* Next(const T* record) const { return Record(m_all.Next(Header(record))); }

  u32 BucketCount() const { return m_buckets.Count(); }

 protected:
  static TKHashHeader* Header(const T* record) { return const_cast<T*>(record); }
  static T* Record(TKHashHeader* h) { return h ? static_cast<T*>(h) : nullptr; }

  virtual T* InternalNew(u32 extraBytes, u32 allocFlags) {
    void* mem = KMemAlloc(static_cast<u32>(sizeof(T)) + extraBytes, TKTypeName<T>(), TK_LINE_OBJECT,
                          allocFlags | KMEM_FLAG_ZERO);
    return new (mem) T();
  }

  // Takes the record out of both lists and frees it.
  virtual void InternalDelete(T* record) {
    Unlink(record);
    record->~T();
    KMemFree(record, TKTypeName<T>(), TK_LINE_OBJECT, 0);
  }

  void Unlink(T* record) {
    TKHashHeader* h = Header(record);
    tklist::Unlink(&h->m_bucketLink, TKHASH_BUCKET_LINK);
    m_all.UnlinkNode(h);
  }

  void ResetBuckets() {
    m_buckets.Free();
    m_mask = kInitialMask;
    m_score = 0;
  }

 private:
  TKLink* BucketTerminator(u32 hash) const { return &m_buckets[hash & m_mask]; }
  TKHashHeader* BucketHead(u32 hash) const {
    std::uintptr_t n = BucketTerminator(hash)->next;
    return TKIsEnd(n) ? nullptr : reinterpret_cast<TKHashHeader*>(n);
  }
  static TKHashHeader* BucketNext(TKHashHeader* h) {
    std::uintptr_t n = h->m_bucketLink.next;
    return TKIsEnd(n) ? nullptr : reinterpret_cast<TKHashHeader*>(n);
  }

  void SizeBuckets(u32 count) {
    m_buckets.SetCount(count);
    for (u32 i = 0; i < count; ++i) tklist::Init(&m_buckets[i]);
    m_mask = count - 1;
  }

  // A long chain in the target bucket raises the collision score; past the
  // limit the bucket count doubles, up to 1024 buckets.
  void PrepareInsert(u32 hash) {
    if (m_buckets.Count() == 0) SizeBuckets(m_mask + 1);
    if (m_mask >= kMaxMask) return;
    m_score = m_score > 3 ? m_score - 3 : 0;
    for (TKHashHeader* h = BucketHead(hash); h; h = BucketNext(h)) {
      if (++m_score > kScoreLimit) {
        m_score = 0;
        Grow();
        return;
      }
    }
  }

  void Grow() {
    for (TKHashHeader* h = m_all.Head(); h; h = m_all.Next(h)) h->m_bucketLink = TKLink{};
    SizeBuckets(m_buckets.Count() * 2);
    for (TKHashHeader* h = m_all.Head(); h; h = m_all.Next(h))
      tklist::InsertBefore(BucketTerminator(h->m_hashval), h, &h->m_bucketLink);
  }

  TKExplicitList<TKHashHeader> m_all;
  u32 m_score = 0;
  TKGrowableArray<TKLink, 8> m_buckets;
  u32 m_mask = kInitialMask;
};

// A table that keeps deleted records for reuse and makes plain records in
// chunks of 16.
template <typename T, typename KEY>
class TKHashTableReuse : public TKHashTable<T, KEY> {
  using Base = TKHashTable<T, KEY>;

 public:
  static constexpr u32 kChunkRecords = 16;

  TKHashTableReuse() { tklist::Init(&m_released); }
  ~TKHashTableReuse() override { TKHashTableReuse::Clear(); }

  // Deletes every record and frees the kept records and the chunks.
  void Clear() override {
    Base::Clear();
    tklist::Init(&m_released);
    while (Chunk* c = m_chunks.Head()) {
      m_chunks.UnlinkNode(c);
      KMemFree(c, TKTypeName<Chunk>(), TK_LINE_OBJECT, 0);
    }
  }

  // Records kept for reuse (for tests and statistics).
  u32 ReleasedCount() const {
    u32 n = 0;
    for (std::uintptr_t p = m_released.next; !TKIsEnd(p);
         p = reinterpret_cast<TKHashHeader*>(p)->m_bucketLink.next)
      ++n;
    return n;
  }

 protected:
  enum : u32 { kOwnBlock = 0, kChunkSlot = 1 };

  T* InternalNew(u32 extraBytes, u32 allocFlags) override {
    if (extraBytes) {
      T* r = Base::InternalNew(extraBytes, allocFlags);
      Base::Header(r)->m_memory = kOwnBlock;
      return r;
    }
    void* mem;
    if (!TKIsEnd(m_released.next)) {
      auto* h = reinterpret_cast<TKHashHeader*>(m_released.next);
      tklist::Unlink(&h->m_bucketLink, TKHASH_BUCKET_LINK);
      mem = static_cast<T*>(h);
    } else {
      Chunk* c = m_chunks.Head();
      if (!c || c->count == kChunkRecords) {
        c = m_chunks.NewNode(TKLINK_AFTER, static_cast<u32>(sizeof(Slot) * kChunkRecords));
      }
      mem = &c->Slots()[c->count++];
    }
    // Zeroed out of line: a store right before the constructor may be dropped
    // by the compiler as dead.
    KMemZero(mem, static_cast<u32>(sizeof(T)));
    T* r = new (mem) T();
    Base::Header(r)->m_memory = kChunkSlot;
    return r;
  }

  void InternalDelete(T* record) override {
    if (Base::Header(record)->m_memory == kOwnBlock) {
      Base::InternalDelete(record);
      return;
    }
    TKHashHeader* h = Base::Header(record);
    Base::Unlink(record);
    record->~T();
    // The kept record's header is plain data again; its bucket link chains it.
    h->m_bucketLink = TKLink{};
    tklist::InsertBefore(&m_released, h, &h->m_bucketLink);
  }

 private:
  struct alignas(T) Slot {
    unsigned char bytes[sizeof(T)];
  };
  // A block of record slots; the slots follow the chunk's own fields.
  struct Chunk {
    TKLink link;
    u32 count;
    Slot first[1];
    Slot* Slots() { return first; }
  };

  TKLink m_released;
  TKList<Chunk, offsetof(Chunk, link)> m_chunks;
};

// A reusing table whose keys are handles it makes itself.
template <typename T>
class TKExportTableSimple : public TKHashTableReuse<T, HASHKEY_NONE> {
 public:
  TKExportTableSimple()
      : m_nextHandle(static_cast<u32>(~reinterpret_cast<std::uintptr_t>(this)) & 0x0FFFFFFF) {}

  // The next handle: never 0, and once the sequence has wrapped, never one in use.
  u32 NewHandle() {
    for (;;) {
      ++m_nextHandle;
      if (m_nextHandle == 0) {
        m_wrapped = true;
        continue;
      }
      if (m_wrapped && this->Find(m_nextHandle)) continue;
      return m_nextHandle;
    }
  }

  // A new record under a fresh handle.
  T* NewWithHandle(u32* handle, u32 extraBytes = 0) {
    u32 h = NewHandle();
    if (handle) *handle = h;
    return this->New(h, extraBytes);
  }

 protected:
  u32 m_nextHandle;
  bool m_wrapped = false;
};

// An export table with the lock its users hold around creating, finding and
// deleting records.
template <typename T>
class TKExportTableSync : public TKExportTableSimple<T> {
 public:
  void Enter() { m_lock.Enter(); }
  void Leave() { m_lock.Leave(); }
  CCritSect& Lock() { return m_lock; }

 private:
  CCritSect m_lock;
};
