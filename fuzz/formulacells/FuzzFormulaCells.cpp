// Takes any cell text through the formula column callbacks of skills, skill
// descriptions, missiles and items and through the property parameter rule, over a
// small set of names: every stored offset lies inside its code buffer, and the
// code from there evaluates without reading past the buffer's end.
//
// Input: byte 0 picks the callback (mod 5), the rest is the cell text (cut to
// the 256 characters a cell callback receives).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "Corbel/Src/ExcelIndex.h"
#include "Corbel/Src/MemPool.h"
#include "Platform/PlatFolders.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Formula.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "fuzz/FuzzRoot.h"

namespace {

volatile u32 gSink;  // unsigned, so that summing values wraps without fault
std::string gRoot;

i32 Resolve(i32 symbol, void*) { return symbol * 3 + 1; }
i32 Call(i32 a, i32 b, i32 c, void*) { return static_cast<i32>(static_cast<u32>(a) ^ static_cast<u32>(b) ^ static_cast<u32>(c)); }
const FormulaFunction kFunctions[] = {{Call, 2}, {Call, 2}, {Call, 2}, {Call, 2}, {Call, 2}, {Call, 2}, {Call, 3}};

ExcelIndex* Names(std::initializer_list<const char*> names) {
  ExcelIndex* index = ExcelIndexCreate(__FILE__, __LINE__);
  for (const char* n : names) ExcelIndexAddStr(index, n);
  return index;
}

ExcelIndex* Codes(std::initializer_list<const char*> codes) {
  ExcelIndex* index = ExcelIndexCreate(__FILE__, __LINE__);
  for (const char* c : codes) ExcelIndexAddCode(index, DataTablesMakeCode(c));
  return index;
}

// The code buffers start again once they grow large, as a new load would.
void ResetCode(u8** buffer, i32* used, i32* capacity) {
  if (*used < (64 << 10)) return;
  MEM_FREE(*buffer);
  *buffer = nullptr;
  *used = *capacity = 0;
}

void CheckFormula(i32 offset, const u8* buffer, i32 before, i32 after) {
  if (offset == -1) {
    FuzzCheck(after == before);
    return;
  }
  // A compiled cell appends exactly its code.
  FuzzCheck(offset == before && after > before && buffer != nullptr);
  // From an exact-size copy, so that any read past the code's end is seen.
  std::vector<u8> code(buffer + offset, buffer + after);
  gSink = gSink + static_cast<u32>(FormulaEvaluate(code.data(), static_cast<i32>(code.size()), Resolve, kFunctions, 7, nullptr));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gRoot = FuzzRoot();
  DataTables& t = sgtDataTables;
  t.pSkillsIndex = Names({"Bolt", "Nova", "Heal", "Frozen"});
  t.pMissilesIndex = Names({"spark", "ball", "cloud"});
  t.pSkillNameListIndex = Names({"Bolt", "Nova", "Heal"});
  t.pItemStatCostIndex = Names({"strength", "maxhp", "mana"});
  t.pStatesIndex = Names({"frozen", "burning"});
  t.pSkillCalcIndex = Codes({"lvl", "ln12", "ln34", "dm12", "blvl"});
  t.pMissCalcIndex = Codes({"par1", "par2", "dm12"});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  text = text.substr(0, std::min(text.find('\0'), static_cast<std::size_t>(256)));
  DataTables& t = sgtDataTables;
  u8 record[16];
  std::memset(record, 0xA5, sizeof(record));
  const u32 offset = 4;
  i32 stored = 0;
  switch (data[0] % 5) {
    case 0: {
      i32 before = t.nSkillsCodeSize;
      DataTablesCompileSkillFormula(text.c_str(), record, offset, 0, 0, 0);
      std::memcpy(&stored, record + offset, 4);
      CheckFormula(stored, t.pbSkillsCode, before, t.nSkillsCodeSize);
      ResetCode(&t.pbSkillsCode, &t.nSkillsCodeSize, &t.nSkillsCodeCapacity);
      break;
    }
    case 1: {
      i32 before = t.nSkillDescCodeSize;
      DataTablesCompileSkillDescFormula(text.c_str(), record, offset, 0, 0, 0);
      std::memcpy(&stored, record + offset, 4);
      CheckFormula(stored, t.pbSkillDescCode, before, t.nSkillDescCodeSize);
      ResetCode(&t.pbSkillDescCode, &t.nSkillDescCodeSize, &t.nSkillDescCodeCapacity);
      break;
    }
    case 2: {
      i32 before = t.nMissilesCodeSize;
      DataTablesCompileMissileFormula(text.c_str(), record, offset, 0, 0, 0);
      std::memcpy(&stored, record + offset, 4);
      CheckFormula(stored, t.pbMissilesCode, before, t.nMissilesCodeSize);
      ResetCode(&t.pbMissilesCode, &t.nMissilesCodeSize, &t.nMissilesCodeCapacity);
      break;
    }
    case 4: {
      i32 before = t.nItemsCodeSize;
      DataTablesCompileItemFormula(text.c_str(), record, offset, 0, 0, 0);
      std::memcpy(&stored, record + offset, 4);
      CheckFormula(stored, t.pbItemsCode, before, t.nItemsCodeSize);
      ResetCode(&t.pbItemsCode, &t.nItemsCodeSize, &t.nItemsCodeCapacity);
      break;
    }
    default: {
      DataTablesParsePropertyParam(text.c_str(), record, offset, 0, 0, 0);
      std::memcpy(&stored, record + offset, 4);
      gSink = gSink + static_cast<u32>(stored);
      break;
    }
  }
  // The callbacks write their four bytes and nothing else.
  for (u32 i = 0; i < sizeof(record); ++i)
    if (i < offset || i >= offset + 4) FuzzCheck(record[i] == 0xA5);
  return 0;
}
