/*
 * Picks an item's colour and turns it into a palette map, a packed byte or both. The two public
 * lookups run ChooseColor, which fills a ColorChoice: a matching unit state wins, otherwise the
 * item's quality decides between affixes, the set or unique row, and the socketed gem.
 * ITEMSGetColorMap then passes the choice to the registered map function, while the byte needs no
 * such function. That atomic function pointer is the only state kept between calls.
 */
#include "VqCommon/ITEMS/ItemColor.h"

#include <atomic>

#include "VqCommon/DATATBLS/Affixes.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Gems.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/Sets.h"
#include "VqCommon/DATATBLS/States.h"
#include "VqCommon/DATATBLS/UniqueItems.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/Units.h"

namespace {

constexpr i32 kTypeGem = 20;
// AffixRowColor turns this mark into -1, because 0 is a valid colour and cannot mean none.
constexpr u8 kNoAffixColor = 0xFF;

// Set by the graphics front on its thread while the rules may run on others.
std::atomic<ItemColorMapFunction> sgpfnColorMap{nullptr};

// What the rules chose for an item: the table and colour of its map and,
// unless a unit state chose, its colour byte.
struct ColorChoice {
  // Separate from hasByte: a unit state sets found alone, so ITEMSGetColorMap tests found and
  // ITEMSGetColorByte tests hasByte.
  bool found = false;
  i32 table = 0;
  i32 colour = 0;
  bool hasByte = false;
  u8 byte = 0;
};

// The byte takes its own table and colour because the inventory view may draw with other values
// than the body view that the byte describes.
void Choose(ColorChoice* c, i32 table, i32 colour, bool withByte, i32 byteTable, i32 byteColour) {
  c->found = true;
  c->table = table;
  c->colour = colour;
  c->hasByte = withByte;
  if (withByte) c->byte = ITEMSPackColorByte(byteTable, byteColour);
}

i32 AffixRowColor(u16 id) {
  if (!id) return -1;
  const MagicAffixRecord* a = DataTablesGetMagicAffixRecord(id);
  return a && a->nTransformColor != kNoAffixColor ? a->nTransformColor : -1;
}

// The colour of the first affix that has one: suffixes, prefixes, then the
// automatic affix.
i32 AffixColor(const ItemData* d, bool withAffixes) {
  if (withAffixes) {
    for (u16 id : d->suffix)
      if (const i32 c = AffixRowColor(id); c >= 0) return c;
    for (u16 id : d->prefix)
      if (const i32 c = AffixRowColor(id); c >= 0) return c;
  }
  return AffixRowColor(d->autoAffix);
}

// The colour of the gem in the first socket; -1 when the item shows none.
i32 GemColor(Unit* item, const ItemsRecord* row) {
  if (!row->nHasinv || ITEMSGetMaxSockets(item) <= 0 || !ITEMSDataTestFlags(item, ITEMFLAG_SOCKETED)) return -1;
  Unit* first = INVENTORYGetFirstItem(item->pInventory);
  // A socketed item whose row is gone (it came in a record) gives no colour.
  const ItemsRecord* firstRow = ITEMSGetItemsRecord(first);
  // The row test must come first: ITEMSIsA halts on an item whose row is missing. It also covers
  // an empty socket list, since a null item has no row.
  if (!firstRow || !ITEMSIsA(first, kTypeGem)) return -1;
  const GemsRecord* gem = DataTablesGetGemsRecord(firstRow->nGemoffset);
  return gem ? gem->nTransform : -1;
}

// Leaves the choice untouched, and so not found, when the item is null, is no item, or lacks its
// data or base row.
void ChooseColor(Unit* unit, Unit* item, bool inInventory, ColorChoice* c) {
  if (!item || item->eType != UNIT_ITEM || !item->uTypeData) return;
  const ItemsRecord* row = DataTablesGetItemsRecord(item->dwClassId);
  const ItemData* d = static_cast<const ItemData*>(item->uTypeData);
  if (!row) return;
  if (unit) {
    const DataTables& t = sgtDataTables;
    // The first state in table order that the unit has, whose colour is in range and whose item
    // type fits this item, wins and ends the search.
    for (i32 i = 0; i < t.nNumItemTypeStates; ++i) {
      const i32 state = t.pItemTypeStates[i];
      if (!UnitHasState(unit, state)) continue;
      const StatesRecord* s = DataTablesGetStatesRecord(state);
      if (!s || s->nItemTrans > ITEM_COLOR_LAST || !ITEMSIsA(item, static_cast<i16>(s->wItemType))) continue;
      // States use the body table even for the inventory view, and choose no byte.
      Choose(c, row->nTransform, s->nItemTrans, false, 0, 0);
      return;
    }
  }
  const i32 body = row->nTransform;
  const i32 shown = inInventory ? row->nInvTrans : body;
  switch (d->quality) {
    case ITEM_QUALITY_MAGIC:
    case ITEM_QUALITY_RARE: {
      const i32 colour = AffixColor(d, true);
      if (colour >= 0) Choose(c, shown, colour, true, body, colour);
      return;
    }
    case ITEM_QUALITY_SET:
    case ITEM_QUALITY_UNIQUE: {
      i32 chr = -1, inv = -1;
      if (d->quality == ITEM_QUALITY_SET) {
        const SetItemsRecord* s = d->fileIndex >= 0 ? DataTablesGetSetItemsRecord(d->fileIndex) : nullptr;
        if (!s) return;
        // The column is read as signed, so a stored 255 becomes -1 and fails the colour >= 0 test
        // below.
        chr = static_cast<i8>(s->nChrTransform);
        inv = static_cast<i8>(s->nInvTransform);
      } else {
        const UniqueItemsRecord* u = d->fileIndex >= 0 ? DataTablesGetUniqueItemsRecord(d->fileIndex) : nullptr;
        if (!u) return;
        chr = static_cast<i8>(u->nChrTransform);
        inv = static_cast<i8>(u->nInvTransform);
      }
      const i32 colour = inInventory ? inv : chr;
      // The map follows the view asked for, but the byte keeps the body table and the body colour
      // in both views.
      if (colour >= 0) Choose(c, shown, colour, true, body, chr);
      return;
    }
    default: {
      // Other qualities try the gem first; the automatic affix counts only when no gem gives a
      // colour, and suffixes and prefixes are not looked at.
      const i32 gem = GemColor(item, row);
      if (gem >= 0) {
        Choose(c, shown, gem, true, body, gem);
        return;
      }
      const i32 colour = AffixColor(d, false);
      if (colour >= 0) Choose(c, shown, colour, true, body, colour);
      return;
    }
  }
}

}  // namespace

void ITEMSSetColorMapFunction(ItemColorMapFunction function) { sgpfnColorMap.store(function); }

u8 ITEMSPackColorByte(i32 table, i32 colour) {
  if (table < 1 || table > ITEM_COLOR_TABLE_LAST || colour < 0 || colour > ITEM_COLOR_LAST) return 0;
  return static_cast<u8>(table * 32 + colour);
}

const u8* ITEMSGetColorMap(Unit* unit, Unit* item, u8* colorByteOut, i32 inInventory) {
  ColorChoice c;
  ChooseColor(unit, item, inInventory != 0, &c);
  if (!c.found) return nullptr;
  if (c.hasByte && colorByteOut) *colorByteOut = c.byte;
  // Loaded once, so the null test and the call use the same pointer even if another thread stores
  // a new one in between.
  const ItemColorMapFunction map = sgpfnColorMap.load();
  return map ? map(c.table, c.colour) : nullptr;
}

i32 ITEMSGetColorByte(Unit* item, u8* byteOut) {
  ColorChoice c;
  // With no unit there are no states to consult, so each colour found here also has its byte.
  ChooseColor(nullptr, item, false, &c);
  if (!c.hasByte) return 0;
  if (byteOut) *byteOut = c.byte;
  return 1;
}
