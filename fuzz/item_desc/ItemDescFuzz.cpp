// Bytes as the string-table texts of the item popup's words and of the
// description columns of its lines, then the popups of kit items of every
// form (general, set item, book, transmogrify, quest) at every quality, in
// every panel mode, with flags and properties the bytes pick: nothing
// halts, and every popup ends inside its 1023 characters.
//
// Input: texts separated by 0 bytes; text k becomes the text of id
// kIds[k % count] (bytes widened, so 0xFF starts colour codes). The two
// bytes after the last separator, when there are, pick the item flags and
// the panel mode.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Corbel/Src/StringTable.h"
#include "VqClient/UI/invpopup.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemSets.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "fuzz/ClientFuzzSession.h"

namespace {

const u16 kIds[] = {3994,  3995,  3998,  3455,  3457,  3458,  3459,  3463,  3464,  3465,  3466,  3467,  3469,
                    3461,  3462,  3453,  22745, 22746, 3333,  2203,  2204,  2205,  2206,  5387,  10089, 10917,
                    10918, 10923, 11018, 11080, 20438, 20506, 1711,  1714,  1718,  1727,  5845,  5850,  5852};
constexpr u32 kCount = sizeof(kIds) / sizeof(kIds[0]);
const char* const kCodes[] = {"spr", "swd", "hlm", "bdy", "tbk", "tmg", "box", "aqv", "ob1", "gmr", "shd"};
const i32 kStats[] = {0, 1, 2, 3, 7, 9, 16, 20, 21, 22, 31, 39, 43, 45, 72, 73, 75, 89, 91, 98, 194};

void CheckPopup(const ItemPopup& popup) {
  u32 n = 0;
  while (n <= ITEM_POPUP_MAX && popup.text[n]) ++n;
  if (n > ITEM_POPUP_MAX) std::abort();  // not ended inside the popup
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzClientKitOpen("item_desc");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  u32 k = 0;
  std::u16string text;
  u8 flagsByte = 0, modeByte = 0;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      StringTableSetTestText(kIds[k++ % kCount], text.c_str());
      text.clear();
      flagsByte = i + 1 < size ? data[i + 1] : 0;
      modeByte = i + 2 < size ? data[i + 2] : 0;
      continue;
    }
    text += static_cast<char16_t>(data[i]);
  }
  if (!text.empty()) StringTableSetTestText(kIds[k % kCount], text.c_str());

  const u32 flagChoices[] = {ITEMFLAG_IDENTIFIED, ITEMFLAG_SOCKETED, ITEMFLAG_ETHEREAL, ITEMFLAG_PERSONALIZED,
                             ITEMFLAG_RUNEWORD, ITEMFLAG_BROKEN};
  u32 flags = 0;
  for (u32 b = 0; b < 6; ++b)
    if (flagsByte & (1u << b)) flags |= flagChoices[b];
  Unit viewer{};
  viewer.eType = UNIT_PLAYER;
  viewer.dwClassId = modeByte % 8;
  StatsAllocUnitList(&viewer, 0, nullptr, nullptr, __FILE__, __LINE__);
  StatsSetUnitStat(&viewer, 0, flagsByte, 0);
  StatsSetUnitStat(&viewer, 12, modeByte, 0);
  INVENTORYAlloc(nullptr, &viewer);
  for (const char* code : kCodes) {
    const i32 row = DataTablesGetItemsIndexFromCode(static_cast<u32>(code[0]) | static_cast<u32>(code[1]) << 8 |
                                                   static_cast<u32>(code[2]) << 16 | static_cast<u32>(' ') << 24);
    if (row < 0) continue;
    for (i32 quality = 0; quality <= 10; ++quality) {
      Unit* it = UnitAlloc(nullptr, UNIT_ITEM, __FILE__, __LINE__);
      it->eType = UNIT_ITEM;
      it->dwUnitId = 900;
      // Quality 10 stands for bytes whose class names no row.
      it->dwClassId = quality == 10 ? 99999 : row;
      it->dwMode = static_cast<u32>(quality % 2);
      ITEMSDataInit(nullptr, it);
      ITEMSSetQuality(it, quality);
      ITEMSDataSetFlags(it, flags | (quality & 1 ? ITEMFLAG_IDENTIFIED : 0), 1);
      ITEMSDataSetPlayerName(it, "Owner");
      ITEMSSetFileIndex(it, static_cast<i32>(flagsByte >> 6) + quality % 3 - 1);
      StatsAllocUnitList(it, 0x40, nullptr, nullptr, __FILE__, __LINE__);
      StatList* props = StatsAllocList(nullptr, ITEM_PROPERTY_LIST_FLAGS, 0, UNIT_ITEM, it->dwUnitId, __FILE__, __LINE__);
      StatsListLinkToUnit(it, props, 1);
      for (u32 s = 0; s < sizeof(kStats) / sizeof(kStats[0]); ++s)
        if ((s + quality + modeByte) % 3 == 0)
          StatsListSetStat(props, kStats[s], static_cast<i32>(s * 37 % 11) - 3 + quality * modeByte, 0);
      ItemPopupHover hover;
      hover.item = it;
      hover.onGrid = true;
      hover.centreX = 320;
      hover.top = modeByte & 0x80 ? 10 : 300;
      hover.bottom = hover.top + 60;
      hover.npcSide = modeByte & 0x40;
      hover.panelMode = modeByte % 16;
      ItemPopup popup;
      ItemPopupCompose(&viewer, &viewer, hover, &popup);
      CheckPopup(popup);
      if (quality != 10) {
        ItemPopupShowSetItem(&viewer, hover, &popup);
        CheckPopup(popup);
        ItemPopupShowType18(hover, &popup);
        CheckPopup(popup);
        ItemPopupShowTransmogrify(hover, &popup);
        CheckPopup(popup);
      }
      ITEMSDataRelease(nullptr, it);
      UnitFree(it, __FILE__, __LINE__);
    }
  }
  INVENTORYFree(viewer.pInventory);
  StatsFreeUnitStats(&viewer);
  StringTableClearTestTexts();
  return 0;
}
