// Code and name indexes of the data tables.
#include "Corbel/Src/ExcelIndex.h"

#include <cstring>
#include <vector>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MathText.h"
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

// The name as the tree keeps it: at most 31 characters, lower-cased.
void FoldName(char* out, const char* name) {
  u32 n = 0;
  while (n < kNameChars && name[n]) {
    out[n] = name[n];
    ++n;
  }
  std::memset(out + n, 0, sizeof(ExcelNameNode::szName) - n);
  CorbelStringLower(out, kNameChars);
}

const ExcelNameNode* FindName(const ExcelNameNode* node, const char* folded) {
  while (node) {
    const int order = std::strcmp(folded, node->szName);
    if (order == 0) return node;
    node = order < 0 ? node->pLeft : node->pRight;
  }
  return nullptr;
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
  if (!index->pCodes) return -1;
  bool found = false;
  const i32 place = FindCode(index, code, &found);
  return found ? index->pCodes[place].nValue : -1;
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
  ExcelNameNode* node = static_cast<ExcelNameNode*>(MEM_ALLOC(sizeof(ExcelNameNode)));
  std::memset(node, 0, sizeof(*node));
  FoldName(node->szName, name);
  node->nValue = index->nCount;
  ExcelNameNode** place = &index->pNameRoot;
  while (*place) {
    const int order = std::strcmp(node->szName, (*place)->szName);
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
