// Takes any cell text through the monster tables' cell callbacks over a small
// set of names: the component variant lists of monstats2 and the item cells
// of treasure classes with their modifiers. Variant lists stay within their
// twelve places and name component codes or none; an item cell adds at most
// one entry, whose ranges keep the class's totals.
//
// Input: byte 0 picks the cell kind (mod 2) and byte 1 its slot or
// probability, the rest is the cell text (cut to the 256 characters a cell
// callback receives).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "Corbel/Src/ExcelIndex.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Sets.h"
#include "VqCommon/DATATBLS/TreasureClass.h"
#include "VqCommon/DATATBLS/UniqueItems.h"
#include "fuzz/FuzzRoot.h"

namespace {

DataTables& T = sgtDataTables;

constexpr const char* kCompCodes[] = {"hd", "tr", "lit", "med", "hvy", "axe"};
constexpr i32 kCompCount = 6;
ItemsRecord gItems[3];
UniqueItemsRecord gUniques[2];
SetItemsRecord gSetItems[1];

void CheckVariants(const MonStats2Record& before, const MonStats2Record& r, u32 slot) {
  for (i32 c = 0; c < NUM_MONSTER_COMPONENTS; ++c) {
    FuzzCheck(r.anVariantCount[c] <= MAX_COMPONENT_VARIANTS);
    if (static_cast<u32>(c) != slot) {
      FuzzCheck(r.anVariantCount[c] == before.anVariantCount[c]);
      continue;
    }
    for (i32 v = 0; v < MAX_COMPONENT_VARIANTS; ++v) {
      const u8 code = r.anVariantCodes[c][v];
      if (v >= r.anVariantCount[c])
        FuzzCheck(code == COMPONENT_CODE_NONE);
      else
        FuzzCheck(code == COMPONENT_CODE_NONE || code < kCompCount);
    }
  }
  if (slot < static_cast<u32>(NUM_MONSTER_COMPONENTS)) FuzzCheck(r.nExtraVariants == MonStats2ExtraVariants(r.anVariantCount));
}

void CheckClass(const TreasureClass& c) {
  u32 start = 0, classic = 0;
  for (i32 e = 0; e < c.nEntries; ++e) {
    const TreasureClassEntry& x = c.pEntries[e];
    FuzzCheck(x.dwStart == start && x.dwClassicStart == classic);
    FuzzCheck((x.wFlags & ~(TREASURE_UNIQUE | TREASURE_SET | TREASURE_CLASS | TREASURE_EXPANSION)) == 0);
    const u32 next = e + 1 < c.nEntries ? c.pEntries[e + 1].dwStart : c.dwTotal;
    const u32 nextClassic = e + 1 < c.nEntries ? c.pEntries[e + 1].dwClassicStart : c.dwClassicTotal;
    FuzzCheck(next > x.dwStart);
    // An expansion-only entry has no classic range.
    FuzzCheck(!(x.wFlags & TREASURE_EXPANSION) || nextClassic == x.dwClassicStart);
    start = next;
    classic = nextClassic;
  }
  FuzzCheck(start == c.dwTotal && classic == c.dwClassicTotal);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  T.pCompCodeIndex = ExcelIndexCreate(__FILE__, __LINE__);
  for (const char* c : kCompCodes) ExcelIndexAddCode(T.pCompCodeIndex, DataTablesMakeCode(c));
  // Three items (one of the expansion), a unique item and a set item on them.
  T.pItemsCodeIndex = ExcelIndexCreate(__FILE__, __LINE__);
  for (const char* c : {"swd", "hlm", "ax2"}) ExcelIndexAddCode(T.pItemsCodeIndex, DataTablesMakeCode(c));
  gItems[2].nVersion = 100;
  ItemStatsDataTblDesc* d = DataTablesGetItemStatsTblDesc();
  *d = {3, gItems, gItems, 3, nullptr, 0, nullptr, 0, nullptr};
  T.pUniqueItemsIndex = ExcelIndexCreate(__FILE__, __LINE__);
  ExcelIndexAddStr(T.pUniqueItemsIndex, "placeholder");
  ExcelIndexAddStr(T.pUniqueItemsIndex, "fang");
  gUniques[1].dwCode = DataTablesMakeCode("swd");
  T.ptUniqueItems = gUniques;
  T.nNumUniqueItems = 2;
  T.pSetItemsIndex = ExcelIndexCreate(__FILE__, __LINE__);
  ExcelIndexAddStr(T.pSetItemsIndex, "crown");
  gSetItems[0].dwItem = DataTablesMakeCode("hlm");
  T.ptSetItems = gSetItems;
  T.nNumSetItems = 1;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 2, std::min<size_t>(size - 2, 256));
  const char* cell = text.c_str();
  if (data[0] % 2 == 0) {
    // Slots 16 and up do nothing.
    const u32 slot = data[1] % 18;
    MonStats2Record r;
    std::memset(&r, 0x5A, sizeof(r));
    for (u8& c : r.anVariantCount) c %= 13;
    const MonStats2Record before = r;
    MonStats2VariantToken(cell, &r, 0, slot, 0, 0);
    CheckVariants(before, r, slot);
    MonStats2VariantToken(nullptr, &r, 0, slot, 0, 0);
    if (slot < static_cast<u32>(NUM_MONSTER_COMPONENTS)) FuzzCheck(r.anVariantCount[slot] == 0);
    return 0;
  }
  // A class build from scratch: class 0, a class that drops in classic
  // games, one that drops only in the expansion, then the cell's class.
  T.pTreasureClassIndex = ExcelIndexCreate(__FILE__, __LINE__);
  TreasureClassCreate("");
  TreasureClassParseItemCell("swd", TreasureClassCreate("gold"), 3);
  TreasureClassParseItemCell("ax2", TreasureClassCreate("late"), 2);
  TreasureClass* c = TreasureClassCreate("cell");
  const i32 probability = static_cast<i32>(static_cast<i8>(data[1]));
  TreasureClassParseItemCell(cell, c, probability);
  c = &T.ptTreasureClass[T.nNumTreasureClass - 1];
  FuzzCheck(c->nEntries <= 1);
  if (c->nEntries) {
    FuzzCheck(probability >= 1 && c->dwTotal == static_cast<u32>(probability));
    const TreasureClassEntry& e = c->pEntries[0];
    if (e.wFlags & TREASURE_CLASS) FuzzCheck(e.wItem >= 1 && e.wItem <= 2);
    if (!(e.wFlags & TREASURE_CLASS)) FuzzCheck(e.wItem <= 2);
  }
  for (i32 i = 0; i < T.nNumTreasureClass; ++i) CheckClass(T.ptTreasureClass[i]);
  DataTablesFreeTreasureClasses();
  return 0;
}
