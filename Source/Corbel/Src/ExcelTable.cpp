// Text tables: the parser splits rows and cells in place; the interpreter maps
// the header onto the descriptors and converts every row into its record.
#include "Corbel/Src/ExcelTable.h"

#include <cstring>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"

// A broken invariant of the calling program: logged with its condition, then fatal.
#define EXCEL_CHECK(cond)                                \
  do {                                                   \
    if (!(cond)) {                                       \
      LogPrintf("ExcelTable check failed: %s", #cond);   \
      ERROR_HALT(__LINE__);                              \
    }                                                    \
  } while (0)

namespace {

constexpr char kExpansionRow[] = "Expansion";
constexpr char kRowEndCheck[] = "*data == SYM_EOL";
constexpr u32 kNameChars = 31;      // copies for name keys and lookups
constexpr u32 kCallbackChars = 256; // copies handed to callbacks
constexpr int kBuckets = 256;
constexpr i32 kAhead = 8;  // rows fetched ahead of the key pass

// A fault in the file: reported, and the caller refuses the file.
void Refuse(int line, i32 row, const char* what) {
  if (row < 0)
    ErrorReport(ERROR_KIND_FILE_READ, "ExcelTable.cpp", line, "text table header: %s", what);
  else
    ErrorReport(ERROR_KIND_FILE_READ, "ExcelTable.cpp", line, "text table data row %d: %s", row, what);
}

void PutLE16(u8* field, u32 v) {
  field[0] = static_cast<u8>(v);
  field[1] = static_cast<u8>(v >> 8);
}

void PutLE32(u8* field, u32 v) {
  field[0] = static_cast<u8>(v);
  field[1] = static_cast<u8>(v >> 8);
  field[2] = static_cast<u8>(v >> 16);
  field[3] = static_cast<u8>(v >> 24);
}

// A looked-up row number kept in a 32-, 16- or 8-bit field.
void PutIndex(u8* field, u32 width, u32 v) {
  if (width == 4)
    PutLE32(field, v);
  else if (width == 2)
    PutLE16(field, v);
  else
    field[0] = static_cast<u8>(v);
}

// Set bits of a word, without the library call a plain build makes of it.
inline i32 BitCount(u32 x) {
  x = x - ((x >> 1) & 0x55555555u);
  x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
  return static_cast<i32>((((x + (x >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24);
}

// Turns every TAB of the row at p into NUL up to its CR, which stands at last
// or before, and returns the CR; pieces gets how many TABs and NULs the row
// held. Bytes behind the CR are stored as they are.
char* SplitToRowEnd(char* p, const char* last, u32* pieces) {
  u32 count = 0;
#if defined(__SSE2__)
  const __m128i tab = _mm_set1_epi8('\t');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i zero = _mm_setzero_si128();
  const __m128i one = _mm_set1_epi8(1);
  const __m128i lane = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  // TABs and NULs summed in the vector unit, eight bytes to each half.
  __m128i sums = zero;
  auto total = [&](__m128i s) {
    return static_cast<u32>(_mm_cvtsi128_si64(s) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(s, s)));
  };
  while (last - p >= 15) {  // the sixteen bytes end at the last CR or before
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i tabs = _mm_cmpeq_epi8(v, tab);
    const __m128i found = _mm_or_si128(tabs, _mm_cmpeq_epi8(v, zero));
    const u32 crs = static_cast<u32>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cr)));
    if (crs) {
      const int at = __builtin_ctz(crs);
      const __m128i before = _mm_cmplt_epi8(lane, _mm_set1_epi8(static_cast<char>(at)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_andnot_si128(_mm_and_si128(tabs, before), v));
      sums = _mm_add_epi64(sums, _mm_sad_epu8(_mm_and_si128(_mm_and_si128(found, before), one), zero));
      *pieces = count + total(sums);
      return p + at;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_andnot_si128(tabs, v));
    sums = _mm_add_epi64(sums, _mm_sad_epu8(_mm_and_si128(found, one), zero));
    p += 16;
  }
  count = total(sums);
#endif
  for (; *p != '\r'; ++p) {
    const char c = *p;
    count += (c == '\t') | (c == 0);
    *p = c == '\t' ? 0 : c;
  }
  *pieces = count;
  return p;
}

// Room past the cells a split may write to: a block's NULs are all stored
// before the count is looked at.
constexpr i32 kSplitSlack = 32;

// Offsets from the row of the NULs that end its first want cells, into ends,
// which holds want + kSplitSlack entries (16-bit ones only for rows shorter
// than 64 KiB). A row the parser found well formed holds them all before its
// LF; bytes behind the last one may be looked at, never used.
template <typename Offset>
void SplitRow(const char* row, const char* limit, i32 want, Offset* ends) {
  i32 n = 0;
  const char* p = row;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  while (limit - p >= 32) {
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    u32 mask = static_cast<u32>(_mm_movemask_epi8(_mm_cmpeq_epi8(lo, zero))) |
               static_cast<u32>(_mm_movemask_epi8(_mm_cmpeq_epi8(hi, zero))) << 16;
    const u32 at = static_cast<u32>(p - row);
    const i32 found = BitCount(mask);
    // Eight offsets stored whatever the count (a spent mask gives 32, past
    // the block), the rest one by one: a branch on the count, which varies
    // from block to block, is mostly guessed wrong.
    Offset* out = ends + n;
    for (int i = 0; i < 8; ++i) {
      out[i] = static_cast<Offset>(at + static_cast<u32>(__builtin_ctzll(static_cast<u64>(mask) | (1ull << 32))));
      mask &= mask - 1;
    }
    for (int i = 8; mask; ++i) {
      out[i] = static_cast<Offset>(at + static_cast<u32>(__builtin_ctz(mask)));
      mask &= mask - 1;
    }
    n += found;
    if (n >= want) return;
    p += 32;
  }
#endif
  for (; p < limit; ++p) {
    if (*p) continue;
    ends[n++] = static_cast<Offset>(p - row);
    if (n == want) return;
  }
  EXCEL_CHECK(n >= want);  // the parser counted every row's cells
}

// What each of eight characters weighs in a number of n characters.
constexpr struct DigitWeights {
  u32 w[9][8] = {};
  constexpr DigitWeights() {
    for (int n = 0; n <= 8; ++n) {
      u32 weight = 1;
      for (int i = n - 1; i >= 0; --i, weight *= 10) w[n][i] = weight;
    }
  }
} kDigitWeights;

// Every character after an optional "-" counts as a digit (code - 48, the code
// as a signed byte), in wrapping 32-bit arithmetic; nothing is rejected.
[[gnu::always_inline]] inline u32 CellNumber(const char* s, size_t len, const char* limit) {
  const bool negative = len > 0 && s[0] == '-';
  if (negative) {
    ++s;
    --len;
  }
  u32 v = 0;
  if (len == 0) return 0;
  if (len <= 8 && limit - s >= 8) {
    u64 bytes;
    std::memcpy(&bytes, s, 8);
    // Up to eight plain digits (the usual cell): moved to the top and led by
    // zeros, then combined in pairs, quads and the whole.
    const unsigned lead = 8 * static_cast<unsigned>(8 - len);
    u64 x = lead ? (bytes << lead) | (0x3030303030303030ull & ((1ull << lead) - 1)) : bytes;
    if ((x & 0xF0F0F0F0F0F0F0F0ull) == 0x3030303030303030ull &&
        ((x + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull) == 0x3030303030303030ull) {
      x = ((x & 0x0F0F0F0F0F0F0F0Full) * 2561) >> 8;
      x = ((x & 0x00FF00FF00FF00FFull) * 6553601) >> 16;
      v = static_cast<u32>(((x & 0x0000FFFF0000FFFFull) * 42949672960001ull) >> 32);
      return negative ? 0u - v : v;
    }
    // The sum of digit times weight is what multiplying by ten digit after
    // digit gives; characters past the cell weigh nothing.
    const u32* weight = kDigitWeights.w[len];
    for (int i = 0; i < 8; ++i)
      v += weight[i] * static_cast<u32>(static_cast<i32>(static_cast<i8>(bytes >> (8 * i))) - 48);
  } else {
    for (size_t i = 0; i < len; ++i) v = v * 10u + static_cast<u32>(static_cast<i32>(static_cast<i8>(s[i])) - 48);
  }
  return negative ? 0u - v : v;
}

// The first four characters padded with spaces, the first in the lowest byte.
// Bytes behind the cell are read when the buffer holds them, never used.
[[gnu::always_inline]] inline u32 CellCode(const char* s, size_t len, const char* limit) {
  if (limit - s >= 4) {
    u32 x;
    std::memcpy(&x, s, 4);
    const u32 keep = len >= 4 ? ~0u : (1u << (8 * len)) - 1;
    return (x & keep) | (0x20202020u & ~keep);
  }
  u32 code = 0;
  for (size_t i = 0; i < 4; ++i) code |= static_cast<u32>(i < len ? static_cast<u8>(s[i]) : u8{' '}) << (8 * i);
  return code;
}

// Copies at most n characters of the cell and a NUL to out.
const char* CopyCell(char* out, const char* s, size_t len, size_t n) {
  const size_t k = len < n ? len : n;
  std::memcpy(out, s, k);
  out[k] = 0;
  return out;
}

// CopyCell into a text field of n + 1 bytes, whose bytes after the NUL keep
// what they held. Fields of 16 to 64 bytes go in 16-byte pieces, each byte
// the cell's, the NUL or the one it replaces: no call and no branch on the
// length. Bytes behind the cell are read when the buffer holds them.
[[gnu::always_inline]] inline void CopyText(char* out, const char* s, size_t len, size_t n, const char* limit) {
#if defined(__SSE2__)
  const size_t field = n + 1;
  if (field >= 16 && field <= 64 && static_cast<size_t>(limit - s) >= field) {
    const __m128i k = _mm_set1_epi8(static_cast<char>(len < n ? len : n));
    const __m128i lane = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    for (size_t at = 0;; at += 16) {
      if (at + 16 > field) at = field - 16;  // the last piece overlaps the one before
      const __m128i here = _mm_add_epi8(lane, _mm_set1_epi8(static_cast<char>(at)));
      const __m128i take = _mm_cmplt_epi8(here, k);
      const __m128i keep = _mm_cmpgt_epi8(here, k);
      const __m128i from = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at));
      const __m128i was = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + at));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at),
                       _mm_or_si128(_mm_and_si128(take, from), _mm_and_si128(keep, was)));
      if (at + 16 >= field) return;
    }
  }
#endif
  CopyCell(out, s, len, n);
}

// Bit mask of the byte at field: set for a number other than 0, else cleared.
[[gnu::always_inline]] inline void PutBit(u8* field, u32 mask, u32 number) {
  const u32 set = 0u - static_cast<u32>(number != 0);
  *field = static_cast<u8>((*field & ~mask) | (set & mask));
}

bool IsKeyType(u32 type) {
  switch (type) {
    case EXCEL_TYPE_CODE_KEY:
    case EXCEL_TYPE_CODE_KEY_BYTE:
    case EXCEL_TYPE_CODE_KEY_WORD:
    case EXCEL_TYPE_NAME_TEXT:
    case EXCEL_TYPE_NAME_KEY_WORD:
    case EXCEL_TYPE_NAME_KEY_INT:
      return true;
    default:
      return false;
  }
}

// The bytes of the record a descriptor writes from its offset (callbacks: none
// that we know of).
u64 FieldBytes(const DataTableColumn& d) {
  switch (d.nType) {
    case EXCEL_TYPE_ASCII:
    case EXCEL_TYPE_ASCII2:
      return static_cast<u64>(d.nSizeOrBit) + 1;
    case EXCEL_TYPE_NAME_TEXT:
      return d.nSizeOrBit;
    case EXCEL_TYPE_INT:
    case EXCEL_TYPE_UINT:
    case EXCEL_TYPE_CODE:
    case EXCEL_TYPE_CODE_KEY:
    case EXCEL_TYPE_CODE_TO_INT:
    case EXCEL_TYPE_NAME_KEY_INT:
    case EXCEL_TYPE_NAME_TO_INT:
      return 4;
    case EXCEL_TYPE_SHORT:
    case EXCEL_TYPE_CODE_KEY_WORD:
    case EXCEL_TYPE_CODE_TO_WORD:
    case EXCEL_TYPE_NAME_KEY_WORD:
    case EXCEL_TYPE_NAME_TO_WORD:
    case EXCEL_TYPE_STRING_KEY:
      return 2;
    case EXCEL_TYPE_BIT:
      return d.nSizeOrBit / 8 + 1;
    case EXCEL_TYPE_CALLBACK:
    case EXCEL_TYPE_CALLBACK_B:
    case EXCEL_TYPE_CALLBACK_C:
      return 0;
    default:  // the byte types
      return 1;
  }
}

ExcelIndex* LinkedIndex(const DataTableColumn& d) {
  ExcelIndex* const* variable = static_cast<ExcelIndex* const*>(d.pLink);
  EXCEL_CHECK(variable != nullptr);
  EXCEL_CHECK(*variable != nullptr);
  return *variable;
}

ExcelStringKeyCallback StringKeyCallback(const DataTableColumn& d) {
  return reinterpret_cast<ExcelStringKeyCallback>(d.pLink);
}

ExcelColumnCallback ColumnCallback(const DataTableColumn& d) {
  return reinterpret_cast<ExcelColumnCallback>(d.pLink);
}

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (FoldCase(*a) != FoldCase(*b)) return false;
    if (!*a) return true;
  }
}

int NameBucket(const char* name) {
  u32 h = 2166136261u;
  for (; *name; ++name) h = (h ^ static_cast<u8>(FoldCase(*name))) * 16777619u;
  return static_cast<int>((h ^ (h >> 8) ^ (h >> 16) ^ (h >> 24)) & (kBuckets - 1));
}

// Where each header cell's descriptor is, and which descriptors the file lacks.
struct ColumnMap {
  const DataTableColumn* cellKey[EXCELMAXCELLS];   // the key descriptor of each cell, or null
  const DataTableColumn* cellFill[EXCELMAXCELLS];  // any other descriptor of each cell, or null
  i32 absent[EXCELMAXCELLS];      // descriptors no header cell took, in array order
  i32 absentCount = 0;
  i32 lastFillCell = -1;  // the last header cell with a descriptor of the fill pass
  i32 lastKeyCell = -1;   // the last header cell with a key descriptor
};

// Checks the descriptors against the record and maps the header onto them.
void ExcelTableMapColumns(const ExcelTable* table, const DataTableColumn* columns, i32 nMemSpan, ColumnMap* map) {
  i32 count = 0;
  while (columns[count].nType != EXCEL_TYPE_END) {
    const i32 nameCount = count;
    EXCEL_CHECK(nameCount < EXCELMAXCELLS);
    ++count;
  }
  for (i32 i = 0; i < count; ++i) {
    const DataTableColumn& d = columns[i];
    EXCEL_CHECK(d.nType <= EXCEL_TYPE_BIT);
    EXCEL_CHECK(d.pszName != nullptr);
    EXCEL_CHECK(d.nType != EXCEL_TYPE_NAME_TEXT || d.nSizeOrBit > 0);
    EXCEL_CHECK(static_cast<u64>(d.nOffset) + FieldBytes(d) <= static_cast<u64>(nMemSpan));
  }
  // A byte-or group: its first descriptor gives the length, and the ones after
  // it up to that length are byte-or too (the end marker stops a short group).
  for (i32 i = 0; i < count;) {
    const u32 length = columns[i].nType == EXCEL_TYPE_BYTE_OR && columns[i].nSizeOrBit > 1 ? columns[i].nSizeOrBit : 1;
    for (u32 j = 1; j < length; ++j) {
      const DataTableColumn* ptData = &columns[i + j];
      EXCEL_CHECK(ptData->nType == EXCEL_TYPE_BYTE_OR);
    }
    i += static_cast<i32>(length);
  }

  // Chains in reverse array order, so that of two descriptors with one name
  // the later is taken first.
  i32 head[kBuckets];
  i32 next[EXCELMAXCELLS];
  bool taken[EXCELMAXCELLS] = {};
  for (int b = 0; b < kBuckets; ++b) head[b] = -1;
  for (i32 i = 0; i < count; ++i) {
    const int b = NameBucket(columns[i].pszName);
    next[i] = head[b];
    head[b] = i;
  }

  const char* cell = table->pData;
  for (i32 c = 0; c < table->nCellCount; ++c) {
    i32 found = -1;
    for (i32 i = head[NameBucket(cell)]; i >= 0; i = next[i]) {
      if (!taken[i] && SameName(cell, columns[i].pszName)) {
        found = i;
        break;
      }
    }
    const bool key = found >= 0 && IsKeyType(columns[found].nType);
    map->cellKey[c] = key ? &columns[found] : nullptr;
    map->cellFill[c] = found >= 0 && !key ? &columns[found] : nullptr;
    if (found >= 0) {
      taken[found] = true;
      if (key)
        map->lastKeyCell = c;
      else
        map->lastFillCell = c;
    }
    cell += std::strlen(cell) + 1;  // the header holds a NUL for every cell
  }
  for (i32 i = 0; i < count; ++i)
    if (!taken[i]) map->absent[map->absentCount++] = i;
}

// The indexes the key pass fills, each through one batch however many key
// columns name it. A name index takes a batch only when name texts alone
// fill it, as key names look the index up while it fills.
class KeyBatches {
 public:
  KeyBatches(i32 rows, const DataTableColumn* const* keys, i32 keyCount)
      : m_rows(static_cast<u32>(rows)), m_keys(keys), m_keyCount(keyCount) {}
  ~KeyBatches() {
    for (i32 i = 0; i < m_count; ++i) delete m_batches[i];
    for (i32 i = 0; i < m_nameCount; ++i) delete m_names[i].batch;
  }
  ExcelCodeBatch& For(ExcelIndex* index) {
    for (i32 i = 0; i < m_count; ++i)
      if (m_batches[i]->Index() == index) return *m_batches[i];
    m_batches[m_count] = new ExcelCodeBatch(index, m_rows);
    return *m_batches[m_count++];
  }
  ExcelNameBatch* Names(ExcelIndex* index) {
    for (i32 i = 0; i < m_nameCount; ++i)
      if (m_names[i].index == index) return m_names[i].batch;
    NameSlot& slot = m_names[m_nameCount++];
    slot.index = index;
    for (i32 k = 0; k < m_keyCount; ++k) {
      ExcelIndex* const* variable = static_cast<ExcelIndex* const*>(m_keys[k]->pLink);
      if (m_keys[k]->nType != EXCEL_TYPE_NAME_TEXT && variable && *variable == index) return nullptr;
    }
    slot.batch = new ExcelNameBatch(index, m_rows);
    return slot.batch;
  }

 private:
  struct NameSlot {
    const ExcelIndex* index = nullptr;
    ExcelNameBatch* batch = nullptr;
  };
  u32 m_rows;
  const DataTableColumn* const* m_keys;
  i32 m_keyCount;
  ExcelCodeBatch* m_batches[EXCELMAXCELLS] = {};
  i32 m_count = 0;
  NameSlot m_names[EXCELMAXCELLS];
  i32 m_nameCount = 0;
};

// Hashes of the indexes this call looks up in or files names into, made for
// an index only when its cells are many for its size. Every answer is checked
// against the index as it is then (Fits), so a hash never outlives a change.
class Lookups {
 public:
  Lookups(i32 rows, i32 codeCells, i32 nameCells)
      : m_codeUses(static_cast<i64>(rows) * codeCells), m_nameUses(static_cast<i64>(rows) * nameCells) {}
  ~Lookups() {
    for (i32 i = 0; i < m_codeCount; ++i) delete m_codes[i].lookup;
    for (i32 i = 0; i < m_nameCount; ++i) delete m_names[i].lookup;
  }
  const ExcelCodeLookup* Codes(const ExcelIndex* index) {
    for (i32 i = 0; i < m_codeCount; ++i)
      if (m_codes[i].index == index) return m_codes[i].lookup && m_codes[i].lookup->Fits(index) ? m_codes[i].lookup : nullptr;
    if (m_codeCount == kSlots) return nullptr;
    CodeSlot& slot = m_codes[m_codeCount++];
    slot.index = index;
    if (Worth(index->nCount, m_codeUses) && index->pCodes) slot.lookup = new ExcelCodeLookup(index);
    return slot.lookup && slot.lookup->Fits(index) ? slot.lookup : nullptr;
  }
  ExcelNameLookup* Names(ExcelIndex* index) {
    for (i32 i = 0; i < m_nameCount; ++i)
      if (m_names[i].index == index) return m_names[i].lookup && m_names[i].lookup->Fits(index) ? m_names[i].lookup : nullptr;
    if (m_nameCount == kSlots) return nullptr;
    NameSlot& slot = m_names[m_nameCount++];
    slot.index = index;
    if (Worth(index->nCount, m_nameUses) && !index->pCodes) slot.lookup = new ExcelNameLookup(index);
    return slot.lookup && slot.lookup->Fits(index) ? slot.lookup : nullptr;
  }

 private:
  static constexpr i32 kSlots = 16;
  static bool Worth(i32 entries, i64 uses) { return uses >= 32 && entries <= 8 * uses; }
  struct CodeSlot {
    const ExcelIndex* index = nullptr;
    ExcelCodeLookup* lookup = nullptr;
  };
  struct NameSlot {
    const ExcelIndex* index = nullptr;
    ExcelNameLookup* lookup = nullptr;
  };
  i64 m_codeUses;
  i64 m_nameUses;
  CodeSlot m_codes[kSlots];
  NameSlot m_names[kSlots];
  i32 m_codeCount = 0;
  i32 m_nameCount = 0;
};

// One cell of a key column: fills the linked index and the field. False when
// the key outgrows its field.
bool ConvertKeyCell(const DataTableColumn& d, const char* s, size_t len, size_t readable, u8* record, i32 row,
                    KeyBatches* batches, Lookups* lookups) {
  u8* field = record + d.nOffset;
  switch (d.nType) {
    case EXCEL_TYPE_CODE_KEY: {
      const u32 code = CellCode(s, len, s + readable);
      batches->For(LinkedIndex(d)).Add(code);
      PutLE32(field, code);
      return true;
    }
    case EXCEL_TYPE_CODE_KEY_BYTE: {
      const u32 code = CellCode(s, len, s + readable);
      if (batches->For(LinkedIndex(d)).Add(code) > 255) {
        Refuse(__LINE__, row, "a code key above 255 for a byte field");
        return false;
      }
      field[0] = static_cast<u8>(code);
      return true;
    }
    case EXCEL_TYPE_CODE_KEY_WORD: {
      const u32 code = CellCode(s, len, s + readable);
      if (batches->For(LinkedIndex(d)).Add(code) > 65535) {
        Refuse(__LINE__, row, "a code key above 65535 for a word field");
        return false;
      }
      PutLE16(field, code);
      return true;
    }
    case EXCEL_TYPE_NAME_TEXT: {
      CopyText(reinterpret_cast<char*>(field), s, len, d.nSizeOrBit - 1, s + readable);
      ExcelIndex* index = LinkedIndex(d);
      if (ExcelNameBatch* names = batches->Names(index))
        names->Add(reinterpret_cast<const char*>(field));
      else
        ExcelIndexAddStr(index, reinterpret_cast<const char*>(field));
      return true;
    }
    case EXCEL_TYPE_NAME_KEY_WORD:
    case EXCEL_TYPE_NAME_KEY_INT: {
      ExcelIndex* index = LinkedIndex(d);
      u32 value;
      if (ExcelNameLookup* names = lookups->Names(index)) {
        value = static_cast<u32>(names->GetOrAdd(s, len, readable));
      } else {
        char name[kNameChars + 1];
        value = static_cast<u32>(ExcelIndexGetOrAddStr(index, CopyCell(name, s, len, kNameChars)));
      }
      if (d.nType == EXCEL_TYPE_NAME_KEY_WORD)
        PutLE16(field, value);
      else
        PutLE32(field, value);
      return true;
    }
    default:
      return true;
  }
}

// What a cell of the fill pass turns into, resolved once per call.
enum FillKind : u32 {
  kFillText,
  kFillNumber32,
  kFillNumber16,
  kFillNumber8,
  kFillByteOr,
  kFillCode,
  kFillCodeTo,
  kFillNameTo,
  kFillStringKey,
  kFillCallback,
  kFillBit,
  kFillNone,
};

// A mapped cell of the fill pass: its descriptor and what it takes from it.
struct FillOp {
  i32 cell;
  FillKind kind;
  u32 offset;  // of the field (bits: of the byte that holds the bit)
  u32 arg;     // texts: characters; look-ups: field width; bits: the bit's mask
  const DataTableColumn* column;
  // Look-ups: the index last met and its hash; the hash is checked against the
  // index at every use.
  const ExcelIndex* seen;
  const void* hash;
};

FillOp MakeFillOp(i32 cell, const DataTableColumn& d) {
  FillOp op{cell, kFillNone, d.nOffset, 0, &d, nullptr, nullptr};
  switch (d.nType) {
    case EXCEL_TYPE_ASCII:
    case EXCEL_TYPE_ASCII2:
      op.kind = kFillText;
      op.arg = d.nSizeOrBit;
      break;
    case EXCEL_TYPE_INT:
    case EXCEL_TYPE_UINT:
      op.kind = kFillNumber32;
      break;
    case EXCEL_TYPE_SHORT:
      op.kind = kFillNumber16;
      break;
    case EXCEL_TYPE_BYTE:
    case EXCEL_TYPE_UBYTE:
      op.kind = kFillNumber8;
      break;
    case EXCEL_TYPE_BYTE_OR:
      op.kind = kFillByteOr;
      break;
    case EXCEL_TYPE_CODE:
      op.kind = kFillCode;
      break;
    case EXCEL_TYPE_CODE_TO_INT:
    case EXCEL_TYPE_CODE_TO_BYTE:
    case EXCEL_TYPE_CODE_TO_WORD:
      op.kind = kFillCodeTo;
      op.arg = d.nType == EXCEL_TYPE_CODE_TO_INT ? 4 : d.nType == EXCEL_TYPE_CODE_TO_WORD ? 2 : 1;
      break;
    case EXCEL_TYPE_NAME_TO_INT:
    case EXCEL_TYPE_NAME_TO_WORD:
    case EXCEL_TYPE_NAME_TO_BYTE:
      op.kind = kFillNameTo;
      op.arg = d.nType == EXCEL_TYPE_NAME_TO_INT ? 4 : d.nType == EXCEL_TYPE_NAME_TO_WORD ? 2 : 1;
      break;
    case EXCEL_TYPE_STRING_KEY:
      op.kind = kFillStringKey;
      break;
    case EXCEL_TYPE_CALLBACK:
    case EXCEL_TYPE_CALLBACK_B:
    case EXCEL_TYPE_CALLBACK_C:
      op.kind = kFillCallback;
      break;
    case EXCEL_TYPE_BIT:
      op.kind = kFillBit;
      op.offset = d.nOffset + d.nSizeOrBit / 8;
      op.arg = 1u << (d.nSizeOrBit % 8);
      break;
    default:
      break;
  }
  return op;
}

// One cell of any other column.
[[gnu::always_inline]] inline void ConvertCell(FillOp& op, const char* s, size_t len, const char* limit,
                                               u8* record, i32 row, Lookups* lookups) {
  u8* field = record + op.offset;
  switch (op.kind) {
    case kFillText:
      CopyText(reinterpret_cast<char*>(field), s, len, op.arg, limit);
      break;
    case kFillNumber32:
      PutLE32(field, CellNumber(s, len, limit));
      break;
    case kFillNumber16:
      PutLE16(field, CellNumber(s, len, limit));
      break;
    case kFillNumber8:
      field[0] = static_cast<u8>(CellNumber(s, len, limit));
      break;
    case kFillByteOr:
      if (len > 0) field[0] = static_cast<u8>(CellNumber(s, len, limit));
      break;
    case kFillCode:
      PutLE32(field, CellCode(s, len, limit));
      break;
    case kFillCodeTo: {
      ExcelIndex* index = LinkedIndex(*op.column);
      const u32 code = CellCode(s, len, limit);
      const ExcelCodeLookup* codes = static_cast<const ExcelCodeLookup*>(op.hash);
      if (index != op.seen || !codes || !codes->Fits(index)) {
        codes = lookups->Codes(index);
        op.seen = index;
        op.hash = codes;
      }
      const u32 value = static_cast<u32>(codes ? codes->Get(code) : ExcelIndexGetIndexFromCode(index, code, 0));
      PutIndex(field, op.arg, value);
      break;
    }
    case kFillNameTo: {
      ExcelIndex* index = LinkedIndex(*op.column);
      const ExcelNameLookup* names = static_cast<const ExcelNameLookup*>(op.hash);
      if (index != op.seen || !names || !names->Fits(index)) {
        names = lookups->Names(index);
        op.seen = index;
        op.hash = names;
      }
      u32 value;
      if (names) {
        value = static_cast<u32>(names->Get(s, len, static_cast<size_t>(limit - s)));
      } else {
        char name[kNameChars + 1];
        value = static_cast<u32>(ExcelIndexGetIndexFromStr(index, CopyCell(name, s, len, kNameChars), 0));
      }
      PutIndex(field, op.arg, value);
      break;
    }
    case kFillStringKey:
      if (ExcelStringKeyCallback callback = StringKeyCallback(*op.column)) {
        char text[kCallbackChars + 1];
        PutLE16(field, callback(CopyCell(text, s, len, kCallbackChars)));
      }
      break;
    case kFillCallback:
      if (ExcelColumnCallback callback = ColumnCallback(*op.column)) {
        char text[kCallbackChars + 1];
        const DataTableColumn& d = *op.column;
        callback(CopyCell(text, s, len, kCallbackChars), record, d.nOffset, d.nSizeOrBit, row, op.cell);
      }
      break;
    case kFillBit:
      PutBit(field, op.arg, CellNumber(s, len, limit));
      break;
    default:
      break;
  }
}

// Rows converted together when no callback runs: each column is converted for
// all of them in turn, so its kind is looked at once, and the look-ups of a
// large index are all fetched before the first answer is needed.
constexpr i32 kBlockRows = 64;

bool IsCallbackType(u32 type) {
  return type == EXCEL_TYPE_STRING_KEY || type == EXCEL_TYPE_CALLBACK || type == EXCEL_TYPE_CALLBACK_B ||
         type == EXCEL_TYPE_CALLBACK_C;
}

// One column of n rows; rows[i] starts row i, its cell ends at ends + i * stride.
template <typename Offset>
void ConvertBlock(const FillOp& op, i32 n, const char* const* rows, const Offset* ends, size_t stride, u8* records,
                  size_t span, const char* limit, Lookups* lookups) {
  const i32 c = op.cell;
  auto cell = [&](i32 i, size_t* len) {
    const Offset* at = ends + static_cast<size_t>(i) * stride;
    const u32 start = c ? static_cast<u32>(at[c - 1]) + 1 : 0;
    *len = at[c] - start;
    return rows[i] + start;
  };
  auto field = [&](i32 i) { return records + static_cast<size_t>(i) * span + op.offset; };
  size_t len;
  switch (op.kind) {
    case kFillText:
      for (i32 i = 0; i < n; ++i) {
        const char* s = cell(i, &len);
        CopyText(reinterpret_cast<char*>(field(i)), s, len, op.arg, limit);
      }
      break;
    case kFillNumber32:
      for (i32 i = 0; i < n; ++i) {
        const char* s = cell(i, &len);
        PutLE32(field(i), CellNumber(s, len, limit));
      }
      break;
    case kFillNumber16:
      for (i32 i = 0; i < n; ++i) {
        const char* s = cell(i, &len);
        PutLE16(field(i), CellNumber(s, len, limit));
      }
      break;
    case kFillNumber8:
      for (i32 i = 0; i < n; ++i) {
        const char* s = cell(i, &len);
        field(i)[0] = static_cast<u8>(CellNumber(s, len, limit));
      }
      break;
    case kFillByteOr:
      for (i32 i = 0; i < n; ++i) {
        const char* s = cell(i, &len);
        if (len > 0) field(i)[0] = static_cast<u8>(CellNumber(s, len, limit));
      }
      break;
    case kFillCode:
      for (i32 i = 0; i < n; ++i) {
        const char* s = cell(i, &len);
        PutLE32(field(i), CellCode(s, len, limit));
      }
      break;
    case kFillBit:
      for (i32 i = 0; i < n; ++i) {
        const char* s = cell(i, &len);
        PutBit(field(i), op.arg, CellNumber(s, len, limit));
      }
      break;
    case kFillCodeTo: {
      ExcelIndex* index = LinkedIndex(*op.column);
      u32 codes[kBlockRows];
      for (i32 i = 0; i < n; ++i) {
        const char* s = cell(i, &len);
        codes[i] = CellCode(s, len, limit);
      }
      if (const ExcelCodeLookup* hash = lookups->Codes(index)) {
        if (hash->Large())
          for (i32 i = 0; i < n; ++i) hash->Prefetch(codes[i]);
        for (i32 i = 0; i < n; ++i) PutIndex(field(i), op.arg, static_cast<u32>(hash->Get(codes[i])));
      } else {
        for (i32 i = 0; i < n; ++i)
          PutIndex(field(i), op.arg, static_cast<u32>(ExcelIndexGetIndexFromCode(index, codes[i], 0)));
      }
      break;
    }
    case kFillNameTo: {
      ExcelIndex* index = LinkedIndex(*op.column);
      if (const ExcelNameLookup* names = lookups->Names(index)) {
        for (i32 i = 0; i < n; ++i) {
          const char* s = cell(i, &len);
          PutIndex(field(i), op.arg, static_cast<u32>(names->Get(s, len, static_cast<size_t>(limit - s))));
        }
      } else {
        for (i32 i = 0; i < n; ++i) {
          const char* s = cell(i, &len);
          char name[kNameChars + 1];
          PutIndex(field(i), op.arg,
                   static_cast<u32>(ExcelIndexGetIndexFromStr(index, CopyCell(name, s, len, kNameChars), 0)));
        }
      }
      break;
    }
    default:  // callbacks never come here
      break;
  }
}

// What a column the file lacks gives its field.
void FillAbsent(const DataTableColumn& d, u8* record, i32 row, i32 column) {
  u8* field = record + d.nOffset;
  switch (d.nType) {
    case EXCEL_TYPE_INT:
    case EXCEL_TYPE_UINT:
    case EXCEL_TYPE_CODE:
    case EXCEL_TYPE_CODE_KEY:
    case EXCEL_TYPE_NAME_KEY_INT:
      PutLE32(field, 0);
      break;
    case EXCEL_TYPE_SHORT:
    case EXCEL_TYPE_CODE_KEY_WORD:
    case EXCEL_TYPE_NAME_KEY_WORD:
    case EXCEL_TYPE_STRING_KEY:
      PutLE16(field, 0);
      break;
    case EXCEL_TYPE_CODE_TO_INT:
    case EXCEL_TYPE_NAME_TO_INT:
      PutLE32(field, 0xFFFFFFFFu);
      break;
    case EXCEL_TYPE_CODE_TO_WORD:
    case EXCEL_TYPE_NAME_TO_WORD:
      PutLE16(field, 0xFFFF);
      break;
    case EXCEL_TYPE_CODE_TO_BYTE:
    case EXCEL_TYPE_NAME_TO_BYTE:
      field[0] = 0xFF;
      break;
    case EXCEL_TYPE_CALLBACK:
    case EXCEL_TYPE_CALLBACK_B:
    case EXCEL_TYPE_CALLBACK_C:
      if (ExcelColumnCallback callback = ColumnCallback(d)) callback(nullptr, record, d.nOffset, d.nSizeOrBit, row, column);
      break;
    case EXCEL_TYPE_BIT:
      break;  // the bit keeps what the caller put there
    default:  // texts and bytes
      field[0] = 0;
      break;
  }
}

const char* RowStart(const ExcelTable* table, i32 row) {
  return row == 0 ? table->pFirstRow : table->pData + table->pRowEnds[row - 1] + 1;
}

bool RowWellFormed(const ExcelTable* table, i32 r) { return table->nFirstBadRow < 0 || r < table->nFirstBadRow; }

// A mapped cell of the key pass.
struct Mapped {
  i32 cell;
  const DataTableColumn* column;
};

template <typename Offset>
[[gnu::always_inline]] inline const char* CellAt(const char* row, const Offset* at, i32 c, size_t* len) {
  const u32 start = c ? static_cast<u32>(at[c - 1]) + 1 : 0;
  *len = at[c] - start;
  return row + start;
}

// The cell ends of every row, split once in the key pass and kept for the fill
// pass; 16 bits each, so only for tables whose rows are shorter than 64 KiB.
class KeptEnds {
 public:
  KeptEnds(i32 rows, i32 stride, i32 split) : m_stride(static_cast<size_t>(stride)) {
    const u64 entries = static_cast<u64>(rows) * m_stride + static_cast<u64>(split) + kSplitSlack;
    if (entries * sizeof(u16) <= 0xFFFFFFFFull)
      m_ends = static_cast<u16*>(MEM_ALLOC(static_cast<u32>(entries * sizeof(u16))));
  }
  ~KeptEnds() {
    if (m_ends) MEM_FREE(m_ends);
  }
  KeptEnds(const KeptEnds&) = delete;
  KeptEnds& operator=(const KeptEnds&) = delete;
  bool Made() const { return m_ends != nullptr; }
  u16* Row(i32 r) const { return m_ends + static_cast<size_t>(r) * m_stride; }
  size_t Stride() const { return m_stride; }

 private:
  size_t m_stride;
  u16* m_ends = nullptr;
};

// The key pass and the fill pass. With kept ends (kKeep) the key pass splits
// each row as far as either pass reads it and the fill pass splits nothing.
template <bool kKeep>
BOOL ConvertRows(ExcelTable* table, const DataTableColumn* columns, const ColumnMap& map, u8* base, i32 nMemSpan,
                 Lookups& lookups, const Mapped* keys, i32 keyCount, FillOp* fills, i32 fillCount, KeptEnds* kept) {
  using Offset = std::conditional_t<kKeep, u16, u32>;
  const char* const limit = table->pData + table->nSize;
  const i32 want = map.lastFillCell + 1;
  const i32 keyWant = map.lastKeyCell + 1;
  u32 ends[EXCELMAXCELLS + kSplitSlack];
  u32 nextEnds[EXCELMAXCELLS + kSplitSlack];
  // Code look-ups into indexes too large for the caches, fetched a row early.
  struct Ahead {
    i32 fill;
    const ExcelCodeLookup* codes;
  };
  Ahead ahead[EXCELMAXCELLS];
  i32 aheadCount = 0;

  if (map.lastKeyCell >= 0) {
    const DataTableColumn* keyColumns[EXCELMAXCELLS];
    for (i32 k = 0; k < keyCount; ++k) keyColumns[k] = keys[k].column;
    KeyBatches batches(table->nRowCount, keyColumns, keyCount);  // the indexes are complete when it ends
    for (i32 r = 0; r < table->nRowCount; ++r) {
      if (r == table->nFirstBadRow) {
        Refuse(__LINE__, r, kRowEndCheck);
        return 0;
      }
      u8* record = base + static_cast<size_t>(r) * static_cast<size_t>(nMemSpan);
      const char* row = RowStart(table, r);
      // The pass reads a few cells of each row: fetch rows ahead, as no
      // hardware prefetcher follows such a walk, and their records, whose
      // text fields are read before they are written.
      if (r + kAhead < table->nRowCount) {
        __builtin_prefetch(RowStart(table, r + kAhead));
        const u8* ahead = record + static_cast<size_t>(kAhead) * static_cast<size_t>(nMemSpan);
        for (i32 at = 0; at < nMemSpan; at += 64) __builtin_prefetch(ahead + at, 1);
      }
      const Offset* at;
      if constexpr (kKeep) {
        u16* mine = kept->Row(r);
        SplitRow(row, limit, keyWant > want ? keyWant : want, mine);
        at = mine;
      } else {
        SplitRow(row, limit, keyWant, ends);
        at = ends;
      }
      for (i32 k = 0; k < keyCount; ++k) {
        size_t len;
        const char* cell = CellAt(row, at, keys[k].cell, &len);
        if (!ConvertKeyCell(*keys[k].column, cell, len, static_cast<size_t>(limit - cell), record, r, &batches,
                            &lookups))
          return 0;
      }
    }
  }

  // The index variables are only peeked at here (the conversion checks them),
  // and the hashes made now are checked against the index at every use.
  for (i32 k = 0; k < fillCount; ++k) {
    const DataTableColumn& d = *fills[k].column;
    if (d.nType != EXCEL_TYPE_CODE_TO_INT && d.nType != EXCEL_TYPE_CODE_TO_BYTE && d.nType != EXCEL_TYPE_CODE_TO_WORD)
      continue;
    ExcelIndex* const* variable = static_cast<ExcelIndex* const*>(d.pLink);
    if (!variable || !*variable) continue;
    const ExcelCodeLookup* codes = lookups.Codes(*variable);
    if (codes && codes->Large()) ahead[aheadCount++] = {k, codes};
  }

  // Without callbacks nothing outside this call sees a record or changes an
  // index before the call ends: the rows go in blocks, each cell still
  // converted after the cells before it in its row. With callbacks, only the
  // cells that read nothing but their text go first for a block (those before
  // the first callback, over no earlier cell whose field they share); the
  // rest follow row by row in header order, so a callback finds its record
  // and the indexes as before, as long as it writes only its own record.
  bool callbacks = false;
  for (i32 k = 0; k < fillCount; ++k) callbacks |= IsCallbackType(fills[k].column->nType);
  for (i32 k = 0; k < map.absentCount; ++k) callbacks |= IsCallbackType(columns[map.absent[k]].nType);
  bool early[EXCELMAXCELLS] = {};
  i32 earlyCount = 0;
  for (i32 k = 0; k < fillCount && !(callbacks && aheadCount); ++k) {
    const DataTableColumn& d = *fills[k].column;
    if (callbacks && IsCallbackType(d.nType)) break;
    if (callbacks && (fills[k].kind == kFillCodeTo || fills[k].kind == kFillNameTo)) continue;
    bool shared = false;
    for (i32 j = 0; j < k && !shared; ++j) {
      const DataTableColumn& e = *fills[j].column;
      shared = !early[j] && d.nOffset < e.nOffset + FieldBytes(e) && e.nOffset < d.nOffset + FieldBytes(d);
    }
    early[k] = !shared;
    earlyCount += early[k];
  }
  if (earlyCount) {
    const size_t stride = kKeep ? kept->Stride() : static_cast<size_t>(want) + kSplitSlack;
    const size_t span = static_cast<size_t>(nMemSpan);
    std::vector<u32> blockEnds(kKeep ? 0 : stride * kBlockRows);
    const char* rows[kBlockRows];
    for (i32 first = 0; first < table->nRowCount; first += kBlockRows) {
      i32 n = table->nRowCount - first < kBlockRows ? table->nRowCount - first : kBlockRows;
      const bool refused = table->nFirstBadRow >= first && table->nFirstBadRow < first + n;
      if (refused) n = table->nFirstBadRow - first;
      const Offset* blockAt;
      if constexpr (kKeep) {
        for (i32 i = 0; i < n; ++i) rows[i] = RowStart(table, first + i);
        blockAt = kept->Row(first);
        // The columns go down the rows of a block, which nothing has read
        // since the key pass: fetch the next block's text and ends.
        if (first + n < table->nRowCount) {
          const i32 last = first + 2 * n < table->nRowCount ? first + 2 * n - 1 : table->nRowCount - 1;
          for (const char* q = RowStart(table, first + n); q <= table->pData + table->pRowEnds[last]; q += 64)
            __builtin_prefetch(q);
          const char* keptEnd = reinterpret_cast<const char*>(kept->Row(last + 1));
          for (const char* q = reinterpret_cast<const char*>(kept->Row(first + n)); q < keptEnd; q += 64)
            __builtin_prefetch(q);
          // And its records, as text fields are read before they are written.
          const u8* recordsEnd = base + static_cast<size_t>(last + 1) * span;
          for (const u8* q = base + static_cast<size_t>(first + n) * span; q < recordsEnd; q += 64)
            __builtin_prefetch(q, 1);
        }
      } else {
        for (i32 i = 0; i < n; ++i) {
          rows[i] = RowStart(table, first + i);
          SplitRow(rows[i], limit, want, blockEnds.data() + static_cast<size_t>(i) * stride);
        }
        blockAt = blockEnds.data();
      }
      u8* records = base + static_cast<size_t>(first) * span;
      if (n > 0)
        for (i32 k = 0; k < fillCount; ++k)
          if (early[k]) ConvertBlock(fills[k], n, rows, blockAt, stride, records, span, limit, &lookups);
      for (i32 i = 0; i < n; ++i) {
        u8* record = records + static_cast<size_t>(i) * span;
        if (earlyCount < fillCount) {
          const Offset* at = blockAt + static_cast<size_t>(i) * stride;
          for (i32 k = 0; k < fillCount; ++k) {
            if (early[k]) continue;
            size_t len;
            const char* cell = CellAt(rows[i], at, fills[k].cell, &len);
            ConvertCell(fills[k], cell, len, limit, record, first + i, &lookups);
          }
        }
        for (i32 k = 0; k < map.absentCount; ++k)
          FillAbsent(columns[map.absent[k]], record, first + i, table->nCellCount + k);
      }
      // The next block's code look-ups land anywhere in a large index: fetched
      // now, so that they come while its other columns convert.
      if constexpr (kKeep) {
        const i32 next = first + n;
        i32 m = table->nRowCount - next < kBlockRows ? table->nRowCount - next : kBlockRows;
        if (table->nFirstBadRow >= next && table->nFirstBadRow - next < m) m = table->nFirstBadRow - next;
        for (i32 a = 0; a < aheadCount && !refused; ++a) {
          if (!early[ahead[a].fill]) continue;
          for (i32 i = 0; i < m; ++i) {
            size_t len;
            const char* cell = CellAt(RowStart(table, next + i), kept->Row(next + i), fills[ahead[a].fill].cell, &len);
            ahead[a].codes->Prefetch(CellCode(cell, len, limit));
          }
        }
      }
      if (refused) {
        Refuse(__LINE__, table->nFirstBadRow, kRowEndCheck);
        return 0;
      }
    }
    return 1;
  }

  for (i32 r = 0; r < table->nRowCount; ++r) {
    if (r == table->nFirstBadRow) {
      Refuse(__LINE__, r, kRowEndCheck);
      return 0;
    }
    u8* record = base + static_cast<size_t>(r) * static_cast<size_t>(nMemSpan);
    const char* row = RowStart(table, r);
    const Offset* at;
    if constexpr (kKeep) {
      at = kept->Row(r);
      if (r + 1 < table->nRowCount && RowWellFormed(table, r + 1)) {
        const char* next = RowStart(table, r + 1);
        for (i32 i = 0; i < aheadCount; ++i) {
          size_t len;
          const char* cell = CellAt(next, kept->Row(r + 1), fills[ahead[i].fill].cell, &len);
          ahead[i].codes->Prefetch(CellCode(cell, len, limit));
        }
      }
    } else {
      at = ends;
      if (!aheadCount) {
        if (fillCount) SplitRow(row, limit, want, ends);
      } else {
        if (r == 0) SplitRow(row, limit, want, ends);
        // The next row is split a row early, so that its code look-ups, which
        // land anywhere in a large index, are fetched while this one converts.
        if (r + 1 < table->nRowCount && RowWellFormed(table, r + 1)) {
          const char* next = RowStart(table, r + 1);
          SplitRow(next, limit, want, nextEnds);
          for (i32 i = 0; i < aheadCount; ++i) {
            size_t len;
            const char* cell = CellAt(next, nextEnds, fills[ahead[i].fill].cell, &len);
            ahead[i].codes->Prefetch(CellCode(cell, len, limit));
          }
        }
      }
    }
    for (i32 k = 0; k < fillCount; ++k) {
      size_t len;
      const char* cell = CellAt(row, at, fills[k].cell, &len);
      ConvertCell(fills[k], cell, len, limit, record, r, &lookups);
    }
    if (!kKeep && aheadCount) std::memcpy(ends, nextEnds, sizeof(u32) * static_cast<size_t>(want));
    for (i32 k = 0; k < map.absentCount; ++k) FillAbsent(columns[map.absent[k]], record, r, table->nCellCount + k);
  }
  return 1;
}

}  // namespace

ExcelTable* ExcelTableParse(void* buffer, u32 size) {
  char* data = static_cast<char*>(buffer);
  if (!data) return nullptr;
  ExcelTable* table = static_cast<ExcelTable*>(MEM_ALLOC(sizeof(ExcelTable)));
  std::memset(table, 0, sizeof(*table));
  table->pData = data;
  table->nSize = size;
  table->nFirstBadRow = -1;
  char* const end = data + size;

  auto fail = [&]() -> ExcelTable* {
    ExcelTableFree(table);
    return nullptr;
  };

  // The header: every TAB ends a cell, the first CR the row.
  char* cr = size ? static_cast<char*>(std::memchr(data, '\r', size)) : nullptr;
  if (!cr) {
    LogPrintf("text table without a complete header row");
    return fail();
  }
  if (cr + 1 == end || cr[1] != '\n') {
    Refuse(__LINE__, -1, kRowEndCheck);
    return fail();
  }
  i32 cells = 1;
  for (char* p = data; p < cr; ++p) {
    if (*p == '\t') {
      *p = 0;
      if (++cells > EXCELMAXCELLS) break;
    }
  }
  *cr = 0;
  table->nCellCount = cells;
  if (table->nCellCount > EXCELMAXCELLS) {
    Refuse(__LINE__, -1, "file->nCellCount <= EXCELMAXCELLS");
    return fail();
  }
  char* p = cr + 2;
  if (p == end) {
    LogPrintf("text table without data rows");
    return fail();
  }
  table->pFirstRow = p;

  // Data rows. A row is well formed when it holds exactly one NUL-ended piece
  // per header cell (a NUL already in the text splits a cell as a TAB does);
  // marker rows are squeezed out by moving the later rows down.
  const u32 separators = static_cast<u32>(cells - 1);
  u32 capacity = 0;
  // Room for as many rows as the first one's length promises, and then some.
  const char* firstLf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
  const u64 expected = static_cast<u64>(end - p) / (firstLf ? static_cast<u64>(firstLf - p) + 1 : 1);
  const u64 guess = expected + expected / 8 + 256;
  // Never more than the rows the text can hold (each ends with CR LF), nor
  // than a modest start; a guess too small only costs a few moves.
  u64 firstCapacity = static_cast<u64>(end - p) / 2 + 1;
  if (guess < firstCapacity) firstCapacity = guess;
  if (firstCapacity > (1u << 22)) firstCapacity = 1u << 22;
  char* write = p;
  // Rows behind the last CR are unterminated and stay as they are.
  const char* lastCr = end - 1;
  while (lastCr >= p && *lastCr != '\r') --lastCr;
  while (p < end) {
    if (p > lastCr) break;  // an unterminated last row is not a row
    u32 pieces;
    cr = SplitToRowEnd(p, lastCr, &pieces);
    if (cr + 1 == end || cr[1] != '\n') {
      Refuse(__LINE__, table->nRowCount, kRowEndCheck);
      return fail();
    }
    *cr = 0;
    char* const next = cr + 2;
    if (p[0] != kExpansionRow[0] || std::strcmp(p, kExpansionRow) != 0) {
      const size_t length = static_cast<size_t>(next - p);
      if (write != p) std::memmove(write, p, length);
      if (static_cast<u32>(table->nRowCount) == capacity) {
        const u64 grown = capacity ? static_cast<u64>(capacity) * 2 : firstCapacity;
        if (grown * sizeof(u32) > 0xFFFFFFFFull) ERROR_HALT(__LINE__);  // beyond the allocator: out of memory
        capacity = static_cast<u32>(grown);
        table->pRowEnds = static_cast<u32*>(MEM_REALLOC(table->pRowEnds, capacity * static_cast<u32>(sizeof(u32))));
      }
      if (pieces != separators && table->nFirstBadRow < 0) table->nFirstBadRow = table->nRowCount;
      table->pRowEnds[table->nRowCount++] = static_cast<u32>(write + length - 1 - data);
      write += length;
    }
    p = next;
  }
  return table;
}

i32 ExcelTableGetRowCount(const ExcelTable* table) { return table ? table->nRowCount : 0; }

BOOL ExcelTableFillRecords(ExcelTable* table, const DataTableColumn* columns, void* records, i32 nMemHgt,
                           i32 nMemSpan) {
  EXCEL_CHECK(table != nullptr);
  EXCEL_CHECK(columns != nullptr);
  EXCEL_CHECK(nMemSpan > 0);
  // A table without rows has nothing to convert, whatever the caller allotted.
  EXCEL_CHECK(nMemHgt > 0 || table->nRowCount == 0);
  EXCEL_CHECK(table->nRowCount <= nMemHgt);
  EXCEL_CHECK(records != nullptr || table->nRowCount == 0);

  ColumnMap map;
  ExcelTableMapColumns(table, columns, nMemSpan, &map);
  u8* const base = static_cast<u8*>(records);

  i32 codeCells = 0, nameCells = 0;
  for (i32 c = 0; c < table->nCellCount; ++c) {
    const DataTableColumn* d = map.cellKey[c] ? map.cellKey[c] : map.cellFill[c];
    if (!d) continue;
    if (d->nType == EXCEL_TYPE_CODE_TO_INT || d->nType == EXCEL_TYPE_CODE_TO_BYTE || d->nType == EXCEL_TYPE_CODE_TO_WORD)
      ++codeCells;
    else if (d->nType >= EXCEL_TYPE_NAME_TEXT && d->nType <= EXCEL_TYPE_NAME_TO_BYTE)
      ++nameCells;
  }
  Lookups lookups(table->nRowCount, codeCells, nameCells);

  Mapped keys[EXCELMAXCELLS];
  FillOp fills[EXCELMAXCELLS];
  i32 keyCount = 0, fillCount = 0;
  for (i32 c = 0; c < table->nCellCount; ++c) {
    if (map.cellKey[c]) keys[keyCount++] = {c, map.cellKey[c]};
    if (map.cellFill[c]) fills[fillCount++] = MakeFillOp(c, *map.cellFill[c]);
  }
  // The fill pass takes the key pass's split when that split reaches most of
  // the cells the fill pass reads anyway.
  const i32 want = map.lastFillCell + 1;
  const i32 keyWant = map.lastKeyCell + 1;
  bool keep = keyCount > 0 && fillCount > 0 && 2 * keyWant >= want;
  for (i32 r = 0; keep && r < table->nRowCount && RowWellFormed(table, r); ++r)
    keep = static_cast<const char*>(table->pData) + table->pRowEnds[r] - RowStart(table, r) <= 0xFFFF;
  if (keep) {
    KeptEnds kept(table->nRowCount, want, keyWant > want ? keyWant : want);
    if (kept.Made())
      return ConvertRows<true>(table, columns, map, base, nMemSpan, lookups, keys, keyCount, fills, fillCount, &kept);
  }
  return ConvertRows<false>(table, columns, map, base, nMemSpan, lookups, keys, keyCount, fills, fillCount, nullptr);
}

void ExcelTableFree(ExcelTable* table) {
  if (!table) return;
  if (table->pData) MEM_FREE(table->pData);
  if (table->pRowEnds) MEM_FREE(table->pRowEnds);
  std::memset(table, 0, sizeof(*table));
  MEM_FREE(table);
}
