// Code and name indexes of the data tables: four-character codes in a sorted
// array, or case-folded names in a binary tree, each mapped to a value.
#pragma once

#include <vector>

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
  bool Contains(u32 code) const;
  void Insert(u32 code);

  ExcelIndex* m_index;
  std::vector<ExcelCodeEntry> m_added;  // in order of addition
  std::vector<u64> m_present;           // open addressing: bit 32 set marks a code
  u32 m_used = 0;
};
