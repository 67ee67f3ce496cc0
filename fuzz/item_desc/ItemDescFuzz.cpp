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
//
// The same bytes then reach a client as a 0x9C item message (put in the
// player's page) for a kit class: byte 0 picks the class, byte 1 the
// quality and flags, byte 2 the viewer's class and the panel mode, byte 3 the
// length n of the item's stat stream, which the next n bytes are (spliced
// where the record's property list starts). The rest, cut at 0 bytes, are
// the texts of the description columns of the stats the client's item then
// holds. The accepted item goes through the panel's hover and every form.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Corbel/Src/BitBuffer.h"
#include "Corbel/Src/StringTable.h"
#include "Tessel/KBytes.h"
#include "VqClient/UI/invpopup.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemSets.h"
#include "VqCommon/ITEMS/ItemStream.h"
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

i32 Row(const char* code) {
  return DataTablesGetItemsIndexFromCode(static_cast<u32>(code[0]) | static_cast<u32>(code[1]) << 8 |
                                         static_cast<u32>(code[2]) << 16 | static_cast<u32>(' ') << 24);
}

u32 Drop(const u8*, u32 length) { return length; }

constexpr u32 kMessageItem = 700;
constexpr u32 kMessageMax = 252;  // the longest item message the client takes

// The message form of a kit item of the row with its property list empty,
// and the bit at which that list starts (its end mark); 0 bits when the row
// cannot be written.
i32 KitRecord(i32 row, u8 qualityByte, u8* record, i32 size, i32* listBit) {
  Unit* it = UnitAlloc(nullptr, UNIT_ITEM, __FILE__, __LINE__);
  it->eType = UNIT_ITEM;
  it->dwUnitId = kMessageItem;
  it->dwClassId = static_cast<u32>(row);
  ITEMSDataInit(nullptr, it);
  const i32 quality = 1 + (qualityByte & 15) % 9;
  ITEMSSetQuality(it, quality);
  u32 flags = qualityByte & 0x10 ? 0 : ITEMFLAG_IDENTIFIED;
  if (qualityByte & 0x20) flags |= ITEMFLAG_SOCKETED;
  if (qualityByte & 0x40) flags |= ITEMFLAG_ETHEREAL;
  if (qualityByte & 0x80) flags |= ITEMFLAG_PERSONALIZED;
  ITEMSDataSetFlags(it, flags, 1);
  ITEMSDataSetPlayerName(it, "Owner");
  ITEMSDataSetPage(it, 0);
  ITEMSSetFileIndex(it, 0);
  StatsAllocUnitList(it, 0x40, nullptr, nullptr, __FILE__, __LINE__);
  BitBuffer b;
  BitBufferInit(&b, record, size);
  ITEMSWriteRecord(it, &b, 0, 0, 0);
  const i32 bits = b.bOverflow ? 0 : b.nBytesDone * 8 + b.nBit;
  // An identified item's record ends with its (empty) property list.
  *listBit = flags & ITEMFLAG_IDENTIFIED ? bits - 9 : bits;
  ITEMSDataRelease(nullptr, it);
  UnitFree(it, __FILE__, __LINE__);
  return bits;
}

// The texts of the description columns of the stats the item holds.
void DescriptionTexts(Unit* item, const u8* data, size_t size) {
  StatList* list = StatsGetListWithStateAndFlag(item, 0, ITEM_PROPERTY_LIST_FLAGS);
  if (!list) return;
  std::u16string text;
  size_t at = 0;
  auto next = [&](u16 id) {
    if (!id || at >= size) return;
    text.clear();
    for (; at < size && data[at]; ++at) text += static_cast<char16_t>(data[at]);
    ++at;
    StringTableSetTestText(id, text.c_str());
  };
  i32 count = 0;
  const u16* order = ItemStatCostDescOrder(&count);
  for (i32 k = 0; order && k < count && at < size; ++k) {
    const ItemStatCostRecord* row = DataTablesGetItemStatCostRecord(order[k]);
    StatEntry entry[1];
    if (!row || StatsListGetStatEntries(list, order[k], entry, 1) == 0) continue;
    for (u16 id : {row->wDescStrPos, row->wDescStrNeg, row->wDescStr2, row->wDgrpStrPos, row->wDgrpStrNeg,
                   row->wDgrpStr2})
      next(id);
  }
}

void MessageItem(const uint8_t* data, size_t size) {
  if (size < 4) return;
  const i32 row = Row(kCodes[data[0] % (sizeof(kCodes) / sizeof(kCodes[0]))]);
  if (row < 0) return;
  u8 record[ITEM_MESSAGE_RECORD_SIZE] = {};
  i32 listBit = 0;
  if (KitRecord(row, data[1], record, sizeof(record), &listBit) <= 0) return;
  const size_t n = data[3] < size - 4 ? data[3] : size - 4;
  const u8* stream = data + 4;

  u8 m[kMessageMax] = {0x9C, 4, 0, 0};
  KStore32(m + 4, kMessageItem);
  BitBuffer in, out;
  BitBufferInit(&in, record, sizeof(record));
  BitBufferInit(&out, m + 8, static_cast<i32>(kMessageMax - 8));
  for (i32 left = listBit; left > 0; left -= 8) {
    const i32 w = left < 8 ? left : 8;
    BitBufferWrite(&out, BitBufferReadBits(&in, w), w);
  }
  for (size_t i = 0; i < n && !out.bOverflow; ++i) BitBufferWrite(&out, stream[i], 8);
  const i32 length = 8 + BitBufferGetBytesUsed(&out);
  m[2] = static_cast<u8>(length < static_cast<i32>(kMessageMax) ? length : kMessageMax);

  u16 x = 0, y = 0;
  FuzzClientSessionStart(Drop, &x, &y);
  FuzzClientDispatch({0x0B, UNIT_PLAYER, 1, 0, 0, 0});
  Unit* player = FindClientUnit(1, UNIT_PLAYER);
  if (player) {
    SetPlayerUnit(player);
    player->dwClassId = data[2] % 8;
    FuzzClientDispatch(std::vector<u8>(m, m + m[2]));
  }
  if (Unit* item = player ? FindClientUnit(kMessageItem, UNIT_ITEM) : nullptr) {
    DescriptionTexts(item, stream + n, size - 4 - n);
    ItemPopupHover hover;
    hover.item = item;
    hover.onGrid = true;
    hover.centreX = 320;
    hover.top = data[2] & 0x80 ? 10 : 300;
    hover.bottom = hover.top + 60;
    hover.npcSide = data[2] & 0x40;
    hover.panelMode = (data[2] >> 3) % 16;
    InvPanelDrawHoverInfo(player, 0, hover);
    ItemPopup popup;
    ItemPopupCompose(player, player, hover, &popup);
    CheckPopup(popup);
    ItemPopupShowSetItem(player, hover, &popup);
    CheckPopup(popup);
    ItemPopupShowType18(hover, &popup);
    CheckPopup(popup);
    ItemPopupShowTransmogrify(hover, &popup);
    CheckPopup(popup);
    StringTableClearTestTexts();
  }
  ClientSetTransportSend(nullptr);
  ClientShutdown();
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
    const i32 row = Row(code);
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
  MessageItem(data, size);
  return 0;
}
