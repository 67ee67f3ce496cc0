// Takes any bytes as an input or output cell of a cube recipe (the first byte
// picks which and where) over a small loaded set of item types, items,
// uniques and set items: the cell is parsed from a copy of at most 256
// characters, is never changed, and fills only its own input or output with
// values the set can give.
#include <cstdint>
#include <cstring>
#include <string>

#include "Corbel/Src/ExcelIndex.h"
#include "VqCommon/DATATBLS/CubeMain.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/Sets.h"
#include "VqCommon/DATATBLS/UniqueItems.h"
#include "fuzz/FuzzRoot.h"

namespace {

DataTables& T = sgtDataTables;

constexpr i32 kTypes = 3, kItems = 5;
ItemsRecord gItems[kItems];
UniqueItemsRecord gUniques[2];
SetItemsRecord gSetItems[1];

// Item types "ring", "axe", "hpot"; items "rin", "axe", "swd", "hlm", "bow";
// the unique "Wolfsbane" (a swd), "Nameless" (a code of no item); the set
// item "WardenHelm" (a hlm).
void LoadSmallSet() {
  T.pItemTypesIndex = ExcelIndexCreate(__FILE__, __LINE__);
  for (const char* code : {"ring", "axe", "hpot"}) ExcelIndexAddCode(T.pItemTypesIndex, DataTablesMakeCode(code));
  T.pItemsCodeIndex = ExcelIndexCreate(__FILE__, __LINE__);
  for (const char* code : {"rin", "axe", "swd", "hlm", "bow"})
    ExcelIndexAddCode(T.pItemsCodeIndex, DataTablesMakeCode(code));
  *DataTablesGetItemStatsTblDesc() = {kItems, gItems, gItems, kItems, gItems + kItems, 0, gItems + kItems, 0, nullptr};
  gUniques[0].dwCode = DataTablesMakeCode("swd");
  gUniques[0].nLvl = 9;
  gUniques[1].dwCode = DataTablesMakeCode("zzz");
  T.ptUniqueItems = gUniques;
  T.nNumUniqueItems = 2;
  T.pUniqueItemsIndex = ExcelIndexCreate(__FILE__, __LINE__);
  ExcelIndexAddStr(T.pUniqueItemsIndex, "Wolfsbane");
  ExcelIndexAddStr(T.pUniqueItemsIndex, "Nameless");
  gSetItems[0].dwItem = DataTablesMakeCode("hlm");
  gSetItems[0].nLvl = 8;
  T.ptSetItems = gSetItems;
  T.nNumSetItems = 1;
  T.pSetItemsIndex = ExcelIndexCreate(__FILE__, __LINE__);
  ExcelIndexAddStr(T.pSetItemsIndex, "WardenHelm");
}

// An index the set can give: an item or type of it, "any", or the 0xFFFF of
// a unique whose code names no item.
bool KnownIndex(u16 index, bool type) { return index == 0xFFFF || index < (type ? kTypes : kItems); }

bool KnownNamed(u16 id, u8 quality) {
  return id == 0 || (quality == CUBE_QUALITY_UNIQUE && id <= T.nNumUniqueItems) ||
         (quality == CUBE_QUALITY_SET && id <= T.nNumSetItems) || quality <= CUBE_QUALITY_TEMPERED;
}

void CheckInput(const CubeInput& in, i32 result) {
  if (result == 0) {
    CubeInput none{};
    FuzzCheck(std::memcmp(&in, &none, sizeof(in)) == 0);
    return;
  }
  FuzzCheck((in.wFlags & ~0x0FFFu) == 0 && in.nQuality <= CUBE_QUALITY_TEMPERED);
  FuzzCheck(!(in.wFlags & CUBE_IN_ITEM) || !(in.wFlags & CUBE_IN_TYPE));
  FuzzCheck(KnownIndex(in.wItem, (in.wFlags & CUBE_IN_TYPE) != 0) && KnownNamed(in.wItemId, in.nQuality));
  FuzzCheck(((in.wFlags & CUBE_IN_NAMED) != 0) == (in.wItemId != 0));
}

void CheckOutput(const CubeOutput& out, i32 result) {
  if (result == 0) {
    CubeOutput none{};
    FuzzCheck(std::memcmp(&out, &none, sizeof(out)) == 0);
    return;
  }
  FuzzCheck((out.wFlags & ~0x07FFu) == 0 && out.nQuality <= CUBE_QUALITY_TEMPERED);
  FuzzCheck(out.nType >= CUBE_OUTPUT_ITEM && out.nType <= CUBE_OUTPUT_UNDERWORLD_FINALE_PORTAL);
  FuzzCheck(KnownIndex(out.wItem, out.nType == CUBE_OUTPUT_TYPE) && KnownNamed(out.wItemId, out.nQuality));
  FuzzCheck(((out.wFlags & CUBE_OUT_NAMED) != 0) == (out.wItemId != 0));
  // Levels and modifiers are other columns': the parser leaves them alone,
  // but for a named item's level.
  FuzzCheck(out.nLvl == 0 && out.nPLvl == 0 && (out.nILvl == 0 || out.wItemId != 0));
  for (const CubeMod& m : out.aMods) FuzzCheck(m.nMod == 0 && m.nModParam == 0 && m.nModChance == 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  LoadSmallSet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  const bool output = data[0] & 0x80;
  const u32 slot = data[0] & 0x7F;
  // The cell as the interpreter hands it: NUL-terminated, no longer than 256.
  std::string cell(reinterpret_cast<const char*>(data + 1), size - 1);
  cell = cell.substr(0, cell.find('\0'));
  if (cell.size() > 256) cell.resize(256);
  const std::string before = cell;
  CubeMainRecord record{};
  if (output) {
    const u32 k = slot % NUM_CUBE_OUTPUTS;
    i32 result = CubeOutputColumn(cell.c_str(), &record, k, 0, 0, 0);
    CheckOutput(record.aOutputs[k], cell.empty() ? 1 : result);
    // The same cell parses the same again, and only its own output changed.
    CubeOutput again{};
    FuzzCheck(CubeParseOutput(cell.c_str(), &again) == (cell.empty() ? 1 : result));
    FuzzCheck(std::memcmp(&again, &record.aOutputs[k], sizeof(again)) == 0);
    record.aOutputs[k] = CubeOutput{};
  } else {
    const u32 n = slot % NUM_CUBE_INPUTS;
    i32 result = CubeInputColumn(cell.c_str(), &record, n, 0, 0, 0);
    CheckInput(record.aInputs[n], cell.empty() ? 1 : result);
    CubeInput again{};
    FuzzCheck(CubeParseInput(cell.c_str(), &again) == (cell.empty() ? 1 : result));
    FuzzCheck(std::memcmp(&again, &record.aInputs[n], sizeof(again)) == 0);
    record.aInputs[n] = CubeInput{};
  }
  const CubeMainRecord none{};
  FuzzCheck(std::memcmp(&record, &none, sizeof(record)) == 0);
  FuzzCheck(cell == before);
  // Longer cells than a callback ever sees are read no further than 256.
  if (size - 1 > 256) {
    std::string longer(reinterpret_cast<const char*>(data + 1), size - 1);
    CubeInput in{};
    CubeParseInput(longer.c_str(), &in);
    CheckInput(in, 1);
  }
  return 0;
}
