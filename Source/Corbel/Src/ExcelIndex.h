// Code and name indexes of the data tables: four-character codes in a sorted
// array, or case-folded names in a binary tree, each mapped to a value.
#pragma once

#include <cstddef>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Platform/PlatTypes.h"

struct ExcelCodeEntry {
  u32 dwCode;   // four characters, the first in the lowest byte
  i32 nValue;
};

struct ExcelNameNode {
  char szName[32];  // at most 31 characters, A-Z lower-cased
  i32 nValue;
  ExcelNameNode* pLeft;
  ExcelNameNode* pRight;
};

// A code index or a name index, never both.
struct ExcelIndex {
  i32 nCount;     // entries added so far; the value the next entry receives
  i32 nCapacity;  // code entries allocated
  ExcelCodeEntry* pCodes;  // sorted by code as unsigned numbers
  ExcelNameNode* pNameRoot;
};

// Four space-padded characters as one code value.
constexpr u32 ExcelMakeCode(char a, char b = ' ', char c = ' ', char d = ' ') {
  return static_cast<u32>(static_cast<u8>(a)) | static_cast<u32>(static_cast<u8>(b)) << 8 |
         static_cast<u32>(static_cast<u8>(c)) << 16 | static_cast<u32>(static_cast<u8>(d)) << 24;
}

// A new empty index, allocated in the caller's name.
ExcelIndex* ExcelIndexCreate(const char* file, int line);
// Frees the index and everything in it; null is ignored.
void ExcelIndexFree(ExcelIndex* index);

// Files the code and returns its value (the count before). A code already
// present is raised by one until it is new. Fatal on a null or name index.
i32 ExcelIndexAddCode(ExcelIndex* index, u32 code);
// The value of exactly this code, or -1. The flag is not used.
i32 ExcelIndexGetIndexFromCode(ExcelIndex* index, u32 code, BOOL flag);
// Writes the code of the value into out (5 bytes; spaces become NULs) and
// returns 1, or returns 0 when no entry has the value.
BOOL ExcelIndexGetCodeFromIndex(ExcelIndex* index, i32 value, char* out);

// Adds the name (cut to 31 characters, lower-cased) and returns the count
// before; a repeated name keeps its first value. Fatal on a null or code index.
i32 ExcelIndexAddStr(ExcelIndex* index, const char* name);
// The value of the name, adding it first when it is new.
i32 ExcelIndexGetOrAddStr(ExcelIndex* index, const char* name);
// The value of the name in any letter case, or -1. The flag is not used.
i32 ExcelIndexGetIndexFromStr(ExcelIndex* index, const char* name, BOOL flag);
// The stored name of the value, or "???". The flag is not used.
const char* ExcelIndexGetStrFromIndex(ExcelIndex* index, i32 value, BOOL flag);

// Files many codes into one code index as the same ExcelIndexAddCode calls in
// the same order would (same values, same handling of repeats), but sorts the
// array once, when the batch finishes. Nothing else may use the index meanwhile.
class ExcelCodeBatch {
 public:
  // Fatal on a null or name index; expected is how many codes are likely to come.
  explicit ExcelCodeBatch(ExcelIndex* index, u32 expected = 0);
  ~ExcelCodeBatch();                           // finishes
  ExcelCodeBatch(const ExcelCodeBatch&) = delete;
  ExcelCodeBatch& operator=(const ExcelCodeBatch&) = delete;

  i32 Add(u32 code);
  void Finish();
  ExcelIndex* Index() const { return m_index; }

 private:
  bool HasRepeats();
  void RaiseRepeats();

  ExcelIndex* m_index;
  std::vector<ExcelCodeEntry> m_added;  // in order of addition, as given
};

// Files many names into one name index as the same ExcelIndexAddStr calls in
// the same order would (same values, the same tree to the last link), but
// hangs the new nodes in when the batch finishes, from the names sorted: a
// tree grown by single adds is the one whose every node was added before all
// nodes below it. Nothing else may use the index meanwhile.
class ExcelNameBatch {
 public:
  // Fatal on a null or code index; expected is how many names are likely to come.
  explicit ExcelNameBatch(ExcelIndex* index, u32 expected = 0);
  ~ExcelNameBatch();  // finishes
  ExcelNameBatch(const ExcelNameBatch&) = delete;
  ExcelNameBatch& operator=(const ExcelNameBatch&) = delete;

  i32 Add(const char* name);
  void Finish();
  ExcelIndex* Index() const { return m_index; }

 private:
  struct Folded {
    char text[32];  // as a node keeps it
  };
  ExcelIndex* m_index;
  std::vector<Folded> m_added;  // in order of addition
};

// The home slot of a code in a hash of mask + 1 slots. Codes differ mostly in
// their low bytes or only in their high ones: mix all.
inline u32 ExcelCodeSlot(u32 code, size_t mask) {
  code ^= code >> 16;
  code *= 0x7FEB352Du;
  code ^= code >> 15;
  code *= 0x846CA68Bu;
  code ^= code >> 16;
  return static_cast<u32>(code & mask);
}

// Answers ExcelIndexGetIndexFromCode from a hash of the index's entries, for
// many look-ups in a row. Valid only while Fits: the index is the one it was
// made from and no code was added since; otherwise ask the index itself.
class ExcelCodeLookup {
 public:
  explicit ExcelCodeLookup(const ExcelIndex* index);
  bool Fits(const ExcelIndex* index) const {
    return index == m_index && m_usable && index->nCount == m_count && index->pCodes == m_codes;
  }
  // Inline: called for many cells in a row.
  i32 Get(u32 code) const {
    for (u32 slot = ExcelCodeSlot(code, m_mask);; slot = (slot + 1) & m_mask) {
      const u64 entry = m_slots[slot];
      if (!entry) return -1;
      if (static_cast<u32>(entry) == code) return static_cast<i32>((entry >> 32) - 1);
    }
  }
  void Prefetch(u32 code) const { __builtin_prefetch(&m_slots[ExcelCodeSlot(code, m_mask)]); }  // a Get to come soon
  bool Large() const { return m_slots.size() * sizeof(u64) > (256u << 10); }  // beyond the nearer caches

 private:
  const ExcelIndex* m_index;
  i32 m_count;
  const ExcelCodeEntry* m_codes;
  bool m_usable = false;
  u32 m_mask = 0;
  std::vector<u64> m_slots;  // value + 1 in the high half, code in the low; 0 empty
};

// Answers ExcelIndexGetIndexFromStr and ExcelIndexGetOrAddStr from a hash of
// the folded names, for many calls in a row; names it adds go into the tree
// as well. Valid only while Fits: the index is
// the one it was made from and changed only through it.
class ExcelNameLookup {
 public:
  explicit ExcelNameLookup(ExcelIndex* index);
  bool Fits(const ExcelIndex* index) const {
    return index == m_index && index->nCount == m_count && index->pNameRoot == m_root && !index->pCodes;
  }
  // The name is the first len characters of text (no NUL among them);
  // readable bytes from text on may be looked at (at least len).
  i32 Get(const char* text, size_t len, size_t readable) const {
    if (m_count == 0) return -1;
    if (len == 0) return m_empty;  // the usual empty cell, without folding
    Name name;
    const u32 hash = Fold(text, len, readable, &name);
    const Name* found = Find(name, hash);
    return found ? found->value : -1;
  }
  i32 GetOrAdd(const char* text, size_t len, size_t readable) {
    Name name;
    const u32 hash = Fold(text, len, readable, &name);
    if (const Name* found = Find(name, hash)) return found->value;
    return AddNew(&name, hash);
  }

 private:
  struct Name {
    u64 w[4];  // folded and NUL-padded, as a node keeps it
    i32 value;
  };
  static u32 Hash(const Name& name) {
    u64 h = name.w[0] * 0x9E3779B97F4A7C15ull;
    h ^= name.w[1] * 0xC2B2AE3D27D4EB4Full;
    h ^= name.w[2] * 0x165667B19E3779F9ull;
    h ^= name.w[3] * 0x27D4EB2F165667C5ull;
    h ^= h >> 31;
    h *= 0x94D049BB133111EBull;
    return static_cast<u32>(h >> 32);
  }
  // As the tree keeps a name: at most 31 characters, A-Z lower-cased, NUL-padded.
  static u32 Fold(const char* text, size_t len, size_t readable, Name* out) {
    const size_t k = len < 31 ? len : 31;
    char bytes[sizeof(out->w)];
    const char* from = text;
    if (readable < sizeof(bytes)) {
      std::memset(bytes, 0, sizeof(bytes));
      std::memcpy(bytes, text, k);
      from = bytes;
    }
#if defined(__SSE2__)
    // Sixteen characters at a time: the name's bytes kept, A-Z given bit 5.
    const __m128i lane = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i count = _mm_set1_epi8(static_cast<char>(k));
    for (int half = 0; half < 2; ++half) {
      const __m128i here = _mm_add_epi8(lane, _mm_set1_epi8(static_cast<char>(16 * half)));
      __m128i x = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16 * half)),
                                _mm_cmplt_epi8(here, count));
      const __m128i upper =
          _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8('A' - 1)), _mm_cmplt_epi8(x, _mm_set1_epi8('Z' + 1)));
      x = _mm_or_si128(x, _mm_and_si128(upper, _mm_set1_epi8(0x20)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(&out->w[2 * half]), x);
    }
#else
    for (size_t i = 0; i < 4; ++i) {
      u64 x;
      std::memcpy(&x, from + 8 * i, 8);
      const size_t have = k > 8 * i ? k - 8 * i : 0;  // bytes of the name in this word
      x &= have >= 8 ? ~0ull : (1ull << (8 * have)) - 1;
      const u64 seven = x & 0x7F7F7F7F7F7F7F7Full;
      const u64 atLeastA = seven + 0x3F3F3F3F3F3F3F3Full;  // high bit from 'A' on
      const u64 aboveZ = seven + 0x2525252525252525ull;    // high bit from '[' on
      const u64 upper = atLeastA & ~aboveZ & ~x & 0x8080808080808080ull;
      out->w[i] = x | (upper >> 2);
    }
#endif
    return Hash(*out);
  }
  i32 AddNew(Name* name, u32 hash);
  const Name* Find(const Name& name, u32 hash) const {
    for (u32 slot = hash & m_mask;; slot = (slot + 1) & m_mask) {
      const u64 entry = m_slots[slot];
      if (!entry) return nullptr;
      if (static_cast<u32>(entry >> 32) != hash) continue;
      const Name& here = m_names[static_cast<u32>(entry) - 1];
      if (here.w[0] == name.w[0] && here.w[1] == name.w[1] && here.w[2] == name.w[2] && here.w[3] == name.w[3])
        return &here;
    }
  }
  void Insert(const Name& name, u32 hash);

  ExcelIndex* m_index;
  i32 m_count;
  const ExcelNameNode* m_root;
  u32 m_mask = 0;
  i32 m_empty = -1;          // the value of the empty name, when it is in
  std::vector<u64> m_slots;  // hash in the high half, name number + 1 in the low; 0 empty
  std::vector<Name> m_names;
};
