// Intrusive doubly linked lists: the link lives inside each listed record, so
// linking and unlinking never allocate.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>

#include "Tessel/KMem.h"

// A record's place in a list: the previous link (another record's link or the
// list's terminator) and the next record itself. The last record's next field
// holds the terminator's address with the low bit set: links are word-aligned,
// so that bit marks the end without relying on the sign of an address. A record
// in no list has both fields 0.
struct TKLink {
  TKLink* prev = nullptr;
  std::uintptr_t next = 0;
};

inline std::uintptr_t TKEndMarker(const TKLink* terminator) { return reinterpret_cast<std::uintptr_t>(terminator) | 1; }
inline bool TKIsEnd(std::uintptr_t next) { return (next & 1) != 0; }
inline TKLink* TKTerminatorOf(std::uintptr_t next) { return reinterpret_cast<TKLink*>(next & ~std::uintptr_t{1}); }

// Where LinkNode puts a record relative to an existing one.
enum : u32 {
  TKLINK_AFTER = 1,   // right after it (at the head when there is none)
  TKLINK_BEFORE = 2,  // right before it (at the tail when there is none); any value but 1 does this
};

// A record type's name as the heaps record it (templates name their blocks by
// type, with line KERR_LINE_OBJECT).
template <typename T>
constexpr std::string_view TKRawTypeName() {
  std::string_view f = __PRETTY_FUNCTION__;
  std::size_t b = f.find("T = ") + 4;
  std::size_t e = f.find_first_of(";]", b);
  std::string_view full = f.substr(b, e - b);
  std::size_t cut = full.find('<');
  std::size_t scope = full.rfind("::", cut);
  return scope == std::string_view::npos ? full : full.substr(scope + 2);
}

template <typename T>
struct TKTypeNameText {
  static constexpr std::string_view kView = TKRawTypeName<T>();
  static constexpr std::array<char, kView.size() + 1> kText = [] {
    std::array<char, kView.size() + 1> a{};
    for (std::size_t i = 0; i < kView.size(); ++i) a[i] = kView[i];
    return a;
  }();
};

template <typename T>
inline const char* TKTypeName() {
  return TKTypeNameText<T>::kText.data();
}

inline constexpr i32 TK_LINE_OBJECT = -2;

// Link primitives shared by every list form. offset is where the link lies in
// each record.
namespace tklist {

inline TKLink* LinkAt(void* record, std::size_t offset) {
  return reinterpret_cast<TKLink*>(static_cast<char*>(record) + offset);
}

inline void Init(TKLink* terminator) {
  terminator->prev = terminator;
  terminator->next = TKEndMarker(terminator);
}

// The link that follows the given link's record: the next record's link or the terminator.
inline TKLink* FollowingLink(const TKLink* link, std::size_t offset) {
  return TKIsEnd(link->next) ? TKTerminatorOf(link->next) : LinkAt(reinterpret_cast<void*>(link->next), offset);
}

inline void Unlink(TKLink* link, std::size_t offset) {
  if (!link->prev) return;
  link->prev->next = link->next;
  FollowingLink(link, offset)->prev = link->prev;
  link->prev = nullptr;
  link->next = 0;
}

// Puts record (whose link is `link`) right after the link `at`.
inline void InsertAfter(TKLink* at, void* record, TKLink* link, std::size_t offset) {
  link->prev = at;
  link->next = at->next;
  FollowingLink(at, offset)->prev = link;
  at->next = reinterpret_cast<std::uintptr_t>(record);
}

// Puts record right before the link `at` (a record's link or the terminator).
inline void InsertBefore(TKLink* at, void* record, TKLink* link) {
  TKLink* before = at->prev;
  link->prev = before;
  link->next = before->next;
  before->next = reinterpret_cast<std::uintptr_t>(record);
  at->prev = link;
}

}  // namespace tklist

// A list whose link offset is set at run time. The head holds the offset and
// the terminator link; it must not move while records point into it.
template <typename T>
class TKExplicitList {
 public:
  static constexpr std::size_t kOffsetUnset = 0xDDDDDDDD;

  TKExplicitList() { tklist::Init(&m_terminator); }
  explicit TKExplicitList(std::size_t offset) : m_offset(offset) { tklist::Init(&m_terminator); }
  TKExplicitList(const TKExplicitList&) = delete;
  TKExplicitList& operator=(const TKExplicitList&) = delete;

  void Initialize(std::size_t offset) {
    m_offset = offset;
    tklist::Init(&m_terminator);
  }

  T* Head() const { return RecordOf(m_terminator.next); }
  T* Next(const T* record) const { return RecordOf(LinkOf(record)->next); }
  bool IsEmpty() const { return TKIsEnd(m_terminator.next); }
  bool IsLinked(const T* record) const { return LinkOf(record)->prev != nullptr; }

  // Links the record relative to an existing one (or the ends of the list),
  // first taking it out of whatever list holds it.
  void LinkNode(T* record, u32 linkType, T* existing = nullptr) {
    TKLink* link = LinkOf(record);
    tklist::Unlink(link, m_offset);
    TKLink* at = existing ? LinkOf(existing) : &m_terminator;
    if (linkType == TKLINK_AFTER)
      tklist::InsertAfter(at, record, link, m_offset);
    else
      tklist::InsertBefore(at, record, link);
  }

  void UnlinkNode(T* record) { tklist::Unlink(LinkOf(record), m_offset); }

  // Takes every record out of the list; the records are not freed.
  void UnlinkAll() {
    while (T* r = Head()) UnlinkNode(r);
  }

  // A zero-filled record from the core heaps, named by its type, linked at an end.
  T* NewNode(u32 linkType = TKLINK_BEFORE, u32 extraBytes = 0, u32 allocFlags = 0) {
    void* mem = KMemAlloc(static_cast<u32>(sizeof(T)) + extraBytes, TKTypeName<T>(), TK_LINE_OBJECT,
                          allocFlags | KMEM_FLAG_ZERO);
    T* record = new (mem) T();
    *LinkOf(record) = TKLink{};
    LinkNode(record, linkType, nullptr);
    return record;
  }

  // Unlinks and frees a record made by NewNode; returns the record that followed it.
  T* DeleteNode(T* record) {
    T* next = Next(record);
    UnlinkNode(record);
    record->~T();
    KMemFree(record, TKTypeName<T>(), TK_LINE_OBJECT, 0);
    return next;
  }

 protected:
  TKLink* LinkOf(const T* record) const { return tklist::LinkAt(const_cast<T*>(record), m_offset); }
  static T* RecordOf(std::uintptr_t next) { return TKIsEnd(next) ? nullptr : reinterpret_cast<T*>(next); }

  std::size_t m_offset = kOffsetUnset;
  TKLink m_terminator;
};

// A list whose records hold their link at a fixed offset.
template <typename T, std::size_t Offset = 0>
class TKList : public TKExplicitList<T> {
 public:
  TKList() : TKExplicitList<T>(Offset) {}
};
