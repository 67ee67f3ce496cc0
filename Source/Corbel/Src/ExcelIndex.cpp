// Code and name indexes of the data tables.
#include "Corbel/Src/ExcelIndex.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"

// A broken invariant of the caller: logged with its condition, then fatal.
#define EXCEL_INDEX_CHECK(cond)                              \
  do {                                                       \
    if (!(cond)) {                                           \
      LogPrintf("ExcelIndex check failed: %s", #cond);       \
      ERROR_HALT(__LINE__);                                  \
    }                                                        \
  } while (0)

namespace {

constexpr i32 kCodeGrowth = 64;
constexpr u32 kNameChars = 31;

// The binary search of the code array: the position of the code, or where it
// belongs (found tells which).
i32 FindCode(const ExcelIndex* index, u32 code, bool* found) {
  i32 low = 0;
  i32 high = index->nCount;
  while (low < high) {
    const i32 middle = low + (high - low) / 2;
    const u32 here = index->pCodes[middle].dwCode;
    if (code > here) {
      low = middle + 1;
    } else if (code < here) {
      high = middle;
    } else {
      *found = true;
      return middle;
    }
  }
  *found = false;
  return low;
}

// The name as the tree keeps it: at most 31 characters, lower-cased as
// CorbelStringLower does (A-Z only), and NUL-padded to the full 32 bytes.
void FoldName(char* out, const char* name) {
  std::memset(out, 0, sizeof(ExcelNameNode::szName));
  for (u32 n = 0; n < kNameChars && name[n]; ++n) {
    const char c = name[n];
    out[n] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
  }
}

// Eight bytes of a padded name as a number that orders like the bytes do.
u64 NameWord(const char* name, int word) {
  u64 w;
  std::memcpy(&w, name + 8 * word, 8);
  return __builtin_bswap64(w);
}

// Padded names compared whole as unsigned numbers order as comparing the texts
// byte by byte does (after the end both hold only NULs).
int CompareNames(const char* a, const char* b) {
  for (int i = 0; i < 4; ++i) {
    const u64 x = NameWord(a, i), y = NameWord(b, i);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

const ExcelNameNode* FindName(const ExcelNameNode* node, const char* folded) {
  const u64 first = NameWord(folded, 0);
  while (node) {
    const u64 here = NameWord(node->szName, 0);
    int order = first < here ? -1 : 1;
    if (first == here && (order = CompareNames(folded, node->szName)) == 0) return node;
    node = order < 0 ? node->pLeft : node->pRight;
  }
  return nullptr;
}

u32 CodeSlot(u32 code, size_t mask) { return ExcelCodeSlot(code, mask); }

// A node of the folded name, allocated where every name node is.
ExcelNameNode* NewNameNode(const char* folded, i32 value) {
  ExcelNameNode* node = static_cast<ExcelNameNode*>(MEM_ALLOC(sizeof(ExcelNameNode)));
  std::memset(node, 0, sizeof(*node));
  std::memcpy(node->szName, folded, sizeof(node->szName));
  node->nValue = value;
  return node;
}

}  // namespace

ExcelIndex* ExcelIndexCreate(const char* file, int line) {
  ExcelIndex* index = static_cast<ExcelIndex*>(MemAlloc(sizeof(ExcelIndex), file, line));
  std::memset(index, 0, sizeof(*index));
  return index;
}

void ExcelIndexFree(ExcelIndex* index) {
  if (!index) return;
  // The tree may be one long chain: take it apart by rotation, without recursion.
  ExcelNameNode* node = index->pNameRoot;
  while (node) {
    if (ExcelNameNode* left = node->pLeft) {
      node->pLeft = left->pRight;
      left->pRight = node;
      node = left;
    } else {
      ExcelNameNode* right = node->pRight;
      MEM_FREE(node);
      node = right;
    }
  }
  if (index->pCodes) MEM_FREE(index->pCodes);
  std::memset(index, 0, sizeof(*index));
  MEM_FREE(index);
}

i32 ExcelIndexAddCode(ExcelIndex* index, u32 code) {
  EXCEL_INDEX_CHECK(index != nullptr);
  EXCEL_INDEX_CHECK(index->pNameRoot == nullptr);
  if (index->nCount >= index->nCapacity) {
    const u64 capacity = static_cast<u64>(index->nCapacity) + kCodeGrowth;
    // Beyond this the byte size no longer fits the allocator: as out of memory.
    if (capacity * sizeof(ExcelCodeEntry) > 0xFFFFFFFFull) ERROR_HALT(__LINE__);
    index->pCodes = static_cast<ExcelCodeEntry*>(
        MEM_REALLOC(index->pCodes, static_cast<u32>(capacity * sizeof(ExcelCodeEntry))));
    std::memset(index->pCodes + index->nCapacity, 0, kCodeGrowth * sizeof(ExcelCodeEntry));
    index->nCapacity = static_cast<i32>(capacity);
  }
  bool found = false;
  i32 place = FindCode(index, code, &found);
  while (found) {
    ++code;  // a repeated key is filed under the next free code
    place = FindCode(index, code, &found);
  }
  ExcelCodeEntry* entries = index->pCodes;
  std::memmove(entries + place + 1, entries + place, static_cast<size_t>(index->nCount - place) * sizeof(*entries));
  entries[place].dwCode = code;
  entries[place].nValue = index->nCount;
  return index->nCount++;
}

i32 ExcelIndexGetIndexFromCode(ExcelIndex* index, u32 code, BOOL) {
  EXCEL_INDEX_CHECK(index != nullptr);
  if (!index->pCodes || index->nCount <= 0) return -1;
  // The last entry not above the code, found without branching on the data.
  const ExcelCodeEntry* base = index->pCodes;
  size_t n = static_cast<size_t>(index->nCount);
  while (n > 1) {
    const size_t half = n / 2;
    base = base[half].dwCode <= code ? base + half : base;
    n -= half;
  }
  return base->dwCode == code ? base->nValue : -1;
}

BOOL ExcelIndexGetCodeFromIndex(ExcelIndex* index, i32 value, char* out) {
  if (!index || !out || !index->pCodes || value < 0 || value >= index->nCount) return 0;
  for (i32 i = 0; i < index->nCount; ++i) {
    if (index->pCodes[i].nValue != value) continue;
    const u32 code = index->pCodes[i].dwCode;
    for (int b = 0; b < 4; ++b) {
      const char c = static_cast<char>(code >> (8 * b));
      out[b] = c == ' ' ? 0 : c;
    }
    out[4] = 0;
    return 1;
  }
  return 0;
}

i32 ExcelIndexAddStr(ExcelIndex* index, const char* name) {
  EXCEL_INDEX_CHECK(index != nullptr);
  EXCEL_INDEX_CHECK(index->pCodes == nullptr);
  EXCEL_INDEX_CHECK(name != nullptr);
  char folded[sizeof(ExcelNameNode::szName)];
  FoldName(folded, name);
  ExcelNameNode* node = NewNameNode(folded, index->nCount);
  ExcelNameNode** place = &index->pNameRoot;
  const u64 first = NameWord(node->szName, 0);
  while (*place) {
    // Most names part in their first eight bytes: compare those first.
    const u64 here = NameWord((*place)->szName, 0);
    const int order = first != here ? (first < here ? -1 : 1) : CompareNames(node->szName, (*place)->szName);
    if (order == 0) {
      MEM_FREE(node);
      node = nullptr;
      break;
    }
    place = order < 0 ? &(*place)->pLeft : &(*place)->pRight;
  }
  if (node) *place = node;
  return index->nCount++;
}

i32 ExcelIndexGetOrAddStr(ExcelIndex* index, const char* name) {
  EXCEL_INDEX_CHECK(index != nullptr);
  EXCEL_INDEX_CHECK(index->pCodes == nullptr);
  EXCEL_INDEX_CHECK(name != nullptr);
  char folded[sizeof(ExcelNameNode::szName)];
  FoldName(folded, name);
  if (const ExcelNameNode* node = FindName(index->pNameRoot, folded)) return node->nValue;
  return ExcelIndexAddStr(index, name);
}

i32 ExcelIndexGetIndexFromStr(ExcelIndex* index, const char* name, BOOL) {
  EXCEL_INDEX_CHECK(index != nullptr);
  if (index->nCount == 0 || !name) return -1;
  EXCEL_INDEX_CHECK(index->pNameRoot != nullptr);
  char folded[sizeof(ExcelNameNode::szName)];
  FoldName(folded, name);
  const ExcelNameNode* node = FindName(index->pNameRoot, folded);
  return node ? node->nValue : -1;
}

const char* ExcelIndexGetStrFromIndex(ExcelIndex* index, i32 value, BOOL) {
  static const char kUnknown[] = "???";
  if (!index || value < 0 || value >= index->nCount || !index->pNameRoot) return kUnknown;
  // Depth-first (node, left, right) with a stack of our own: the tree may be
  // deep, and readers on other threads must not see it changed.
  std::vector<const ExcelNameNode*> pending{index->pNameRoot};
  while (!pending.empty()) {
    const ExcelNameNode* node = pending.back();
    pending.pop_back();
    if (node->nValue == value) return node->szName;
    if (node->pRight) pending.push_back(node->pRight);
    if (node->pLeft) pending.push_back(node->pLeft);
  }
  return kUnknown;
}

ExcelCodeBatch::ExcelCodeBatch(ExcelIndex* index, u32 expected) : m_index(index) {
  EXCEL_INDEX_CHECK(index != nullptr);
  EXCEL_INDEX_CHECK(index->pNameRoot == nullptr);
  m_added.reserve(expected);
}

ExcelCodeBatch::~ExcelCodeBatch() { Finish(); }

i32 ExcelCodeBatch::Add(u32 code) {
  const i64 value = static_cast<i64>(m_index->nCount) + static_cast<i64>(m_added.size());
  // Beyond this the byte size no longer fits the allocator: as out of memory.
  if ((value + kCodeGrowth) * static_cast<i64>(sizeof(ExcelCodeEntry)) > 0xFFFFFFFFll) ERROR_HALT(__LINE__);
  // Repeats are raised when the batch finishes; the value does not depend on them.
  m_added.push_back({code, static_cast<i32>(value)});
  return static_cast<i32>(value);
}

namespace {

// A stable radix sort by code, a byte at a time from the lowest; a byte that
// all codes share needs no pass.
void SortByCode(std::vector<ExcelCodeEntry>* entries) {
  // The counts of all four bytes in one read.
  u32 count[4][256] = {};
  for (const ExcelCodeEntry& e : *entries) {
    ++count[0][e.dwCode & 0xFF];
    ++count[1][(e.dwCode >> 8) & 0xFF];
    ++count[2][(e.dwCode >> 16) & 0xFF];
    ++count[3][e.dwCode >> 24];
  }
  std::vector<ExcelCodeEntry> spare;
  for (int pass = 0; pass < 4; ++pass) {
    const int shift = 8 * pass;
    if (count[pass][(entries->front().dwCode >> shift) & 0xFF] == entries->size()) continue;
    size_t start[256];
    size_t sum = 0;
    for (int i = 0; i < 256; ++i) {
      start[i] = sum;
      sum += count[pass][i];
    }
    spare.resize(entries->size());
    ExcelCodeEntry* out = spare.data();
    for (const ExcelCodeEntry& e : *entries) out[start[(e.dwCode >> shift) & 0xFF]++] = e;
    entries->swap(spare);
  }
}

}  // namespace

// Sorted added codes that repeat one another or a code already filed.
bool ExcelCodeBatch::HasRepeats() {
  for (size_t i = 1; i < m_added.size(); ++i)
    if (m_added[i].dwCode == m_added[i - 1].dwCode) return true;
  const ExcelCodeEntry* old = m_index->pCodes;
  const i32 count = m_index->nCount;
  i32 a = 0;
  for (const ExcelCodeEntry& e : m_added) {
    while (a < count && old[a].dwCode < e.dwCode) ++a;
    if (a == count) break;
    if (old[a].dwCode == e.dwCode) return true;
  }
  return false;
}

// The added codes in order of addition, each raised past every code filed
// before it, as single adds do.
void ExcelCodeBatch::RaiseRepeats() {
  ExcelIndex* index = m_index;
  size_t slots = 1024;
  while (slots < 2 * (static_cast<size_t>(index->nCount) + m_added.size()) + 2) slots *= 2;
  const size_t mask = slots - 1;
  std::vector<u64> present(slots, 0);  // bit 32 set marks a code
  auto insert = [&](u32 code) {
    u32 slot = CodeSlot(code, mask);
    while (present[slot]) slot = static_cast<u32>((slot + 1) & mask);
    present[slot] = (1ull << 32) | code;
  };
  auto contains = [&](u32 code) {
    for (u32 slot = CodeSlot(code, mask);; slot = static_cast<u32>((slot + 1) & mask)) {
      const u64 entry = present[slot];
      if (!entry) return false;
      if (static_cast<u32>(entry) == code) return true;
    }
  };
  for (i32 i = 0; i < index->nCount; ++i) insert(index->pCodes[i].dwCode);
  for (ExcelCodeEntry& e : m_added) {
    while (contains(e.dwCode)) ++e.dwCode;  // a repeated key is filed under the next free code
    insert(e.dwCode);
  }
}

void ExcelCodeBatch::Finish() {
  if (m_added.empty()) return;
  ExcelIndex* index = m_index;
  const i32 old = index->nCount;
  SortByCode(&m_added);
  if (HasRepeats()) {
    // Back to the order of addition (the values tell it), raise, sort again.
    std::vector<ExcelCodeEntry> added(m_added.size());
    for (const ExcelCodeEntry& e : m_added) added[static_cast<size_t>(e.nValue - old)] = e;
    m_added.swap(added);
    RaiseRepeats();
    SortByCode(&m_added);
  }
  const i32 total = old + static_cast<i32>(m_added.size());
  i32 capacity = index->nCapacity;
  while (capacity < total) capacity += kCodeGrowth;
  if (capacity != index->nCapacity) {
    index->pCodes = static_cast<ExcelCodeEntry*>(
        MEM_REALLOC(index->pCodes, static_cast<u32>(capacity) * static_cast<u32>(sizeof(ExcelCodeEntry))));
    // The merge fills every entry up to the total: only those behind it need zeros.
    const i32 zeroFrom = index->nCapacity > total ? index->nCapacity : total;
    std::memset(index->pCodes + zeroFrom, 0, static_cast<size_t>(capacity - zeroFrom) * sizeof(ExcelCodeEntry));
    index->nCapacity = capacity;
  }
  // Merge from the back, so the old entries need no second buffer.
  ExcelCodeEntry* entries = index->pCodes;
  i32 a = old - 1;
  i32 b = static_cast<i32>(m_added.size()) - 1;
  for (i32 out = total - 1; b >= 0; --out) {
    if (a >= 0 && entries[a].dwCode > m_added[b].dwCode)
      entries[out] = entries[a--];
    else
      entries[out] = m_added[b--];
  }
  index->nCount = total;
  m_added.clear();
}

ExcelCodeLookup::ExcelCodeLookup(const ExcelIndex* index)
    : m_index(index), m_count(index ? index->nCount : 0), m_codes(index ? index->pCodes : nullptr) {
  if (!index || !index->pCodes || index->nCount <= 0) return;
  size_t slots = 16;
  while (slots < 2 * static_cast<size_t>(index->nCount)) slots *= 2;
  m_slots.assign(slots, 0);
  m_mask = static_cast<u32>(slots - 1);
  const ExcelCodeEntry* entries = index->pCodes;
  constexpr i32 kAhead = 16;  // sorted codes land anywhere in the slots: fetch the slots ahead
  for (i32 i = 0; i < index->nCount; ++i) {
    if (i + kAhead < index->nCount) __builtin_prefetch(&m_slots[CodeSlot(entries[i + kAhead].dwCode, m_mask)], 1);
    // Only a strictly ascending array with values of its own answers the
    // search as the hash does; anything else is left to the search.
    if (entries[i].nValue < 0 || (i > 0 && entries[i].dwCode <= entries[i - 1].dwCode)) return;
    u32 slot = CodeSlot(entries[i].dwCode, m_mask);
    while (m_slots[slot]) slot = (slot + 1) & m_mask;
    m_slots[slot] = (static_cast<u64>(static_cast<u32>(entries[i].nValue) + 1u) << 32) | entries[i].dwCode;
  }
  m_usable = true;
}

ExcelNameLookup::ExcelNameLookup(ExcelIndex* index)
    : m_index(index), m_count(index ? index->nCount : 0), m_root(index ? index->pNameRoot : nullptr) {
  size_t slots = 64;
  while (slots < 2 * static_cast<size_t>(m_count)) slots *= 2;
  m_slots.assign(slots, 0);
  m_mask = static_cast<u32>(slots - 1);
  if (!m_root) return;
  std::vector<const ExcelNameNode*> pending{m_root};
  while (!pending.empty()) {
    const ExcelNameNode* node = pending.back();
    pending.pop_back();
    Name name;
    std::memcpy(name.w, node->szName, sizeof(name.w));
    name.value = node->nValue;
    Insert(name, Hash(name));
    if (node->pRight) pending.push_back(node->pRight);
    if (node->pLeft) pending.push_back(node->pLeft);
  }
}

void ExcelNameLookup::Insert(const Name& name, u32 hash) {
  if (2 * (m_names.size() + 1) > m_slots.size()) {
    std::vector<u64> old(m_slots.size() * 2, 0);
    old.swap(m_slots);
    m_mask = static_cast<u32>(m_slots.size() - 1);
    for (u64 entry : old) {
      if (!entry) continue;
      u32 slot = static_cast<u32>(entry >> 32) & m_mask;
      while (m_slots[slot]) slot = (slot + 1) & m_mask;
      m_slots[slot] = entry;
    }
  }
  if (!(name.w[0] | name.w[1] | name.w[2] | name.w[3])) m_empty = name.value;
  m_names.push_back(name);
  u32 slot = hash & m_mask;
  while (m_slots[slot]) slot = (slot + 1) & m_mask;
  m_slots[slot] = (static_cast<u64>(hash) << 32) | static_cast<u32>(m_names.size());
}

i32 ExcelNameLookup::AddNew(Name* name, u32 hash) {
  char text[sizeof(name->w)];
  std::memcpy(text, name->w, sizeof(text));  // folded already; folding it again changes nothing
  name->value = ExcelIndexAddStr(m_index, text);
  Insert(*name, hash);
  m_count = m_index->nCount;
  m_root = m_index->pNameRoot;
  return name->value;
}

ExcelNameBatch::ExcelNameBatch(ExcelIndex* index, u32 expected) : m_index(index) {
  EXCEL_INDEX_CHECK(index != nullptr);
  EXCEL_INDEX_CHECK(index->pCodes == nullptr);
  m_added.reserve(expected);
}

ExcelNameBatch::~ExcelNameBatch() { Finish(); }

i32 ExcelNameBatch::Add(const char* name) {
  EXCEL_INDEX_CHECK(name != nullptr);
  m_added.emplace_back();
  FoldName(m_added.back().text, name);
  return m_index->nCount + static_cast<i32>(m_added.size()) - 1;
}

namespace {

// A name to sort: its first eight bytes as a number that orders like them,
// and its place in the batch.
struct NameOrder {
  u64 first;
  u32 place;
};

// Stable: names sharing their first eight bytes keep the order of addition.
void SortByFirstWord(std::vector<NameOrder>* names) {
  std::vector<NameOrder> spare;
  for (int shift = 0; shift < 64; shift += 8) {
    size_t start[257] = {};
    for (const NameOrder& e : *names) ++start[((e.first >> shift) & 0xFF) + 1];
    if (start[((names->front().first >> shift) & 0xFF) + 1] == names->size()) continue;
    for (int i = 0; i < 256; ++i) start[i + 1] += start[i];
    spare.resize(names->size());
    for (const NameOrder& e : *names) spare[start[(e.first >> shift) & 0xFF]++] = e;
    names->swap(spare);
  }
}

}  // namespace

void ExcelNameBatch::Finish() {
  if (m_added.empty()) return;
  ExcelIndex* index = m_index;
  const i32 start = index->nCount;
  const size_t count = m_added.size();
  std::vector<NameOrder> order(count);
  for (size_t i = 0; i < count; ++i) order[i] = {NameWord(m_added[i].text, 0), static_cast<u32>(i)};
  SortByFirstWord(&order);
  // Runs that share the first word: by the whole name, then by order of addition.
  for (size_t i = 0; i < count;) {
    size_t j = i + 1;
    while (j < count && order[j].first == order[i].first) ++j;
    if (j - i > 1) {
      std::sort(order.begin() + static_cast<std::ptrdiff_t>(i), order.begin() + static_cast<std::ptrdiff_t>(j),
                [this](const NameOrder& a, const NameOrder& b) {
                  const int c = CompareNames(m_added[a.place].text, m_added[b.place].text);
                  return c != 0 ? c < 0 : a.place < b.place;
                });
    }
    i = j;
  }

  // Each new name falls into an empty place of the tree as it was; the new
  // names of one place form a tree of their own, every node above those added
  // after it, built along its right edge. They are hung in once all are
  // placed, so that the search for a place walks the old nodes only.
  struct Hang {
    ExcelNameNode** place;
    ExcelNameNode* subtree;
  };
  std::vector<Hang> hangs;
  std::vector<ExcelNameNode*> edge;
  ExcelNameNode** current = nullptr;
  auto close = [&]() {
    if (!edge.empty()) hangs.push_back({current, edge.front()});
    edge.clear();
  };
  const char* previous = nullptr;
  constexpr size_t kAhead = 16;  // the names are read in sorted order, which is no order in memory
  for (size_t i = 0; i < count && i < kAhead; ++i) __builtin_prefetch(m_added[order[i].place].text);
  for (size_t i = 0; i < count; ++i) {
    if (i + kAhead < count) __builtin_prefetch(m_added[order[i + kAhead].place].text);
    const char* name = m_added[order[i].place].text;
    if (previous && CompareNames(previous, name) == 0) continue;  // a repeat: the first one added keeps it
    previous = name;
    ExcelNameNode** place = &index->pNameRoot;
    const u64 first = order[i].first;
    bool present = false;
    while (*place) {
      const u64 here = NameWord((*place)->szName, 0);
      const int c = first != here ? (first < here ? -1 : 1) : CompareNames(name, (*place)->szName);
      if (c == 0) {
        present = true;
        break;
      }
      place = c < 0 ? &(*place)->pLeft : &(*place)->pRight;
    }
    if (present) continue;
    if (place != current) {
      close();
      current = place;
    }
    ExcelNameNode* node = NewNameNode(name, start + static_cast<i32>(order[i].place));
    ExcelNameNode* below = nullptr;
    while (!edge.empty() && edge.back()->nValue > node->nValue) {
      below = edge.back();
      edge.pop_back();
    }
    node->pLeft = below;
    if (!edge.empty()) edge.back()->pRight = node;
    edge.push_back(node);
  }
  close();
  for (const Hang& h : hangs) *h.place = h.subtree;
  index->nCount = start + static_cast<i32>(count);
  m_added.clear();
}
