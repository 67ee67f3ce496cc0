/*
 * Turns a unit's equipped items into one graphic index and one colour byte per drawn component.
 * Item codes are numbered in an appearance table built once from the loaded item rows, then
 * indexed by hash and by row so that drawing avoids searches. INVENTORYBuildAppearance walks the
 * items and sends torso items to SetTorso and head and arm items to INVENTORYSetItemComponent.
 * Index 0 means that a code has no graphic. Because indexes follow from row order and the
 * reference list, changing either renumbers the graphics.
 */
#include "VqCommon/INVENTORY/InventoryAppearance.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "Corbel/Src/LogManager.h"
#include "VqCommon/COMPOSIT/Composit.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/Tokens.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemColor.h"
#include "VqCommon/ITEMS/ItemTypesIsA.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/UNITS/Units.h"

namespace {

constexpr i32 kTypeTorso = 3;
constexpr i32 kTypeArmour = 50;
constexpr i32 kTypeShieldLike = 51;
constexpr i32 kTypeHeadgear = 37;
constexpr i32 kTypeNotShown = 75;
constexpr u32 kModeEquipped = 1;
constexpr i32 kBodyHead = 1;
constexpr i32 kBodyTorso = 3;
constexpr i32 kBodyRightArm = 4;
constexpr i32 kBodyLeftArm = 5;

// The item types of the fixed reference list, by index (only its types are
// read): a weapon row steps over the indexes of weapon types, an armour row
// over those of armour types.
constexpr u8 kReferenceTypes[256] = {
    1, 1, 1, 1, 37, 37, 37, 37, 37, 37, 37, 3, 3, 3, 3, 3,  // 0
    3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 16,  // 16
    16, 16, 15, 15, 15, 19, 19, 19, 37, 2, 2, 25, 25, 25, 29, 43,  // 32
    30, 30, 36, 28, 30, 30, 36, 31, 31, 30, 30, 38, 38, 38, 38, 32,  // 48
    32, 32, 32, 33, 33, 33, 30, 30, 33, 33, 33, 33, 27, 27, 27, 27,  // 64
    26, 26, 26, 26, 28, 34, 28, 28, 34, 31, 34, 34, 35, 35, 43, 29,  // 80
    30, 36, 24, 38, 38, 42, 32, 30, 30, 30, 33, 27, 27, 27, 27, 26,  // 96
    28, 34, 28, 35, 35, 1, 3, 3, 2, 3, 40, 40, 19, 19, 16, 16,  // 112
    15, 15, 30, 28, 43, 29, 3, 28, 28, 36, 36, 30, 30, 32, 32, 33,  // 128
    33, 33, 34, 34, 32, 33, 24, 24, 26, 26, 36, 28, 28, 28, 28, 28,  // 144
    28, 28, 28, 28, 28, 25, 25, 25, 25, 36, 24, 24, 24, 36, 36, 36,  // 160
    36, 36, 36, 36, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30,  // 176
    30, 30, 32, 32, 32, 32, 42, 43, 42, 43, 33, 33, 33, 33, 33, 33,  // 192
    33, 33, 33, 33, 34, 34, 34, 34, 34, 34, 26, 26, 26, 26, 26, 27,  // 208
    27, 27, 27, 27, 27, 27, 27, 35, 35, 35, 35, 37, 37, 37, 37, 37,  // 224
    37, 37, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3,  // 240
};

// The lookup of a code's entry: open addressing over twice the entries.
constexpr u32 kIndexSlots = 512;

struct BuiltTable {
  AppearanceTable table;
  // A key and the value at the same position form one slot. Key 0 marks a free slot, which is
  // where a search ends.
  u32 keys[kIndexSlots];
  u8 values[kIndexSlots];
  // What drawing asks of every item and armour-type row, kept with the
  // table it was found in: a row's graphic index and whether its type (75)
  // keeps it off the body; an armour type's token's graphic index.
  std::vector<u8> rowIndex;
  std::vector<u8> rowHidden;
  std::vector<u8> armourIndex;
};

BuiltTable sgtAppearance;
// Set only after the table and everything derived from it are complete; readers that see it true
// use the table without the lock.
std::atomic<bool> sgbAppearanceBuilt{false};
std::mutex sgAppearanceLock;

// Keeps the top 9 bits of the 32-bit product, so the result is 0 to 511 and fits the slots
// exactly: code 1 gives 316, code 2 gives 120.
u32 Slot(u32 code) { return (code * 0x9E3779B1u) >> 23; }

void IndexTable(BuiltTable* b) {
  std::memset(b->keys, 0, sizeof(b->keys));
  std::memset(b->values, 0, sizeof(b->values));
  // Entry 0 is left out, since index 0 is the answer for no graphic.
  for (i32 i = 1; i < APPEARANCE_ENTRIES; ++i) {
    const u32 code = b->table.entries[i].dwCode;
    if (!code) continue;
    // A taken slot sends the search to the next one, wrapping from 511 to 0. With half the slots
    // or more free, it always comes to an end.
    u32 s = Slot(code);
    while (b->keys[s] && b->keys[s] != code) s = (s + 1) & (kIndexSlots - 1);
    // The first entry of a code is the one lookups answer.
    if (b->keys[s]) continue;
    b->keys[s] = code;
    b->values[s] = static_cast<u8>(i);
  }
}

i32 Lookup(const BuiltTable& b, u32 code) {
  if (ItemCodeIsBlank(code)) return 0;
  for (u32 s = Slot(code);; s = (s + 1) & (kIndexSlots - 1)) {
    if (b.keys[s] == code) return b.values[s];
    if (!b.keys[s]) return 0;
  }
}

// A plain scan, because it runs while the table is being filled and the hash index doesn't exist
// yet.
bool HasCode(const AppearanceTable& t, u32 code) {
  for (i32 i = 1; i < APPEARANCE_ENTRIES; ++i)
    if (t.entries[i].dwCode == code) return true;
  return false;
}

// Of two codes that both have entries, the lower index wins: 9 and 4 give 4. If only one is found
// it is the answer, and with no table or no match the answer is 0.
i32 GraphicIndex(const BuiltTable* b, u32 codeA, u32 codeB) {
  if (!b) return 0;
  const i32 a = Lookup(*b, codeA);
  const i32 c = codeB == codeA ? 0 : Lookup(*b, codeB);
  if (!a) return c;
  return c && c < a ? c : a;
}

// Needs IndexTable to have run, as every lookup goes through the hash. The table is passed in
// because Table() holds its lock during this call, and taking that lock again on the same thread
// would hang.
void IndexRows(BuiltTable* b, const ItemStatsDataTblDesc* d) {
  b->rowIndex.resize(static_cast<std::size_t>(d->nSize));
  b->rowHidden.resize(static_cast<std::size_t>(d->nSize));
  for (i32 row = 0; row < d->nSize; ++row) {
    const ItemsRecord& r = d->ptItemStats[row];
    b->rowIndex[static_cast<std::size_t>(row)] = static_cast<u8>(GraphicIndex(b, r.dwAlternategfx, r.dwCode));
    b->rowHidden[static_cast<std::size_t>(row)] = ITEMSIsAByIndex(row, kTypeNotShown) ? 1 : 0;
  }
  i32 armour = 0;
  const TokenRecord* tokens = DataTablesGetArmorTokens(&armour);
  b->armourIndex.resize(tokens ? static_cast<std::size_t>(armour) : 0);
  for (std::size_t k = 0; k < b->armourIndex.size(); ++k)
    b->armourIndex[k] = static_cast<u8>(GraphicIndex(b, tokens[k].dwToken, tokens[k].dwToken));
}

// An item row's graphic index and whether it stays off the body; rows past
// those the table was built with are looked up.
i32 RowGraphic(const BuiltTable* b, Unit* item, const ItemsRecord* row) {
  // A negative class id becomes a huge value in this cast and so takes the slower lookup, never an
  // index into the vector.
  const auto k = static_cast<std::size_t>(item->dwClassId);
  return b && k < b->rowIndex.size() ? b->rowIndex[k] : GraphicIndex(b, row->dwAlternategfx, row->dwCode);
}
bool RowHidden(const BuiltTable* b, Unit* item) {
  const auto k = static_cast<std::size_t>(item->dwClassId);
  return b && k < b->rowHidden.size() ? b->rowHidden[k] != 0 : ITEMSIsA(item, kTypeNotShown) != 0;
}
i32 ArmourGraphic(const BuiltTable* b, u8 part) {
  // Once the token rows are indexed, a part beyond them has no graphic. An empty index means there
  // were no token rows at build time, so the token is fetched now.
  if (b && !b->armourIndex.empty()) return part < b->armourIndex.size() ? b->armourIndex[part] : 0;
  const TokenRecord* token = DataTablesGetArmorTokenRecord(part);
  return token ? GraphicIndex(b, token->dwToken, token->dwToken) : 0;
}

// Builds the table on first use and keeps it from then on; item rows that change later are not
// reflected in it. Null means the item data isn't loaded yet.
const BuiltTable* Table() {
  // The acquire load pairs with the release store below, so a thread that sees the flag also sees
  // the finished table.
  if (sgbAppearanceBuilt.load(std::memory_order_acquire)) return &sgtAppearance;
  std::lock_guard<std::mutex> lock(sgAppearanceLock);
  // Checked again under the lock, since another thread may have built the table while this one
  // waited.
  if (!sgbAppearanceBuilt.load(std::memory_order_relaxed)) {
    // Built only from loaded rows: a call before the tables load tries again later.
    const ItemStatsDataTblDesc* d = DataTablesGetItemStatsTblDesc();
    if (!d || !d->ptItemStats || ITEMSGetNumTypes() <= 0) return nullptr;
    INVENTORYBuildAppearanceTable(&sgtAppearance.table);
    IndexTable(&sgtAppearance);
    IndexRows(&sgtAppearance, d);
    sgbAppearanceBuilt.store(true, std::memory_order_release);
  }
  return &sgtAppearance;
}

u8 ItemColour(Unit* item) {
  u8 byte = 0;
  // Colours are stored one higher than the item's own byte, so colour 4 is written as 5.
  return ITEMSGetColorByte(item, &byte) ? static_cast<u8>(byte + 1) : APPEARANCE_NONE;
}

void Blank(u8* graphics, u8* colours, i32 component) {
  graphics[component] = APPEARANCE_NONE;
  colours[component] = APPEARANCE_NONE;
}

// The unit's weapon class, looked up once a call and only when a hand asks.
struct Arms {
  Unit* unit;
  Inventory* inventory;
  bool classLooked = false;
  u32 weaponClass = 0;
  // Only a crossbow or a bow class changes what the hands show; an arm item
  // without a row shows neither.
  u32 Class() {
    if (!classLooked) {
      // Set before the lookup, so a class of 0 is remembered too and isn't asked for again.
      classLooked = true;
      if (COMPOSITMayShowWeaponClass(unit, inventory, ItemCode("xbw "), ItemCode("bow ")))
        weaponClass = COMPOSITGetWeaponClass(unit, inventory, nullptr, -1, 0);
    }
    return weaponClass;
  }
};

// One item drawn as its own component.
void INVENTORYSetItemComponent(const BuiltTable* b, Unit* item, const ItemsRecord* row, i32 location, Arms* arms,
                               u8* graphics, u8* colours) {
  i32 component = row->nComponent;
  // Without a table the index is 0 as well, so the item's own component is blanked and the call
  // ends here.
  const i32 index = RowGraphic(b, item, row);
  if (!index) {
    if (component < APPEARANCE_COMPONENTS) Blank(graphics, colours, component);
    return;
  }
  // The body's component-5 and component-6 items show in those hands.
  const i32 hand = INVENTORYGetHandOfItem(arms->inventory, item);
  if (hand)
    component = hand;
  else if (component >= APPEARANCE_COMPONENTS)
    return;
  graphics[component] = static_cast<u8>(index);
  // Both weapon adjustments are of the hands: only they need the class.
  const bool inHand = component == COMPOSIT_RIGHT_HAND || component == COMPOSIT_LEFT_HAND;
  if (inHand && (location == kBodyRightArm || location == kBodyLeftArm)) {
    const u32 weaponClass = arms->Class();
    if (weaponClass == ItemCode("xbw ")) {
      // With a crossbow the left hand repeats the graphic of the right-hand item, whichever of the
      // two is being handled, so the outcome doesn't depend on which comes first in the item list.
      const ItemsRecord* right =
          ITEMSGetItemsRecord(INVENTORYFindBodyItemByComponent(arms->inventory, COMPOSIT_RIGHT_HAND));
      const i32 shown = right ? GraphicIndex(b, right->dwAlternategfx, right->dwCode) : 0;
      if (shown)
        graphics[COMPOSIT_LEFT_HAND] = static_cast<u8>(shown);
      else
        Blank(graphics, colours, COMPOSIT_LEFT_HAND);
    } else if (weaponClass == ItemCode("bow ") && component == COMPOSIT_LEFT_HAND) {
      // With a bow in the left hand, the right hand takes the graphic of the \"lit \" item, or is
      // blanked if there is none.
      const ItemsRecord* light = DataTablesGetItemsRecord(DataTablesGetItemsIndexFromCode(ItemCode("lit ")));
      const i32 shown = light ? GraphicIndex(b, light->dwAlternategfx, light->dwCode) : 0;
      if (shown)
        graphics[COMPOSIT_RIGHT_HAND] = static_cast<u8>(shown);
      else
        Blank(graphics, colours, COMPOSIT_RIGHT_HAND);
    }
  }
  // Written after the hand adjustments, so the item's colour stands in its own component even
  // where the graphic there was replaced or blanked.
  colours[component] = ItemColour(item);
}

// A torso item: the six components its body-part bytes name.
void SetTorso(const BuiltTable* b, Unit* item, const ItemsRecord* row, u8* graphics, u8* colours) {
  const struct {
    i32 component;
    u8 part;
  } parts[] = {{COMPOSIT_TORSO, row->nTorso},      {COMPOSIT_LEGS, row->nLegs},        {COMPOSIT_RIGHT_ARM, row->nRArm},
               {COMPOSIT_LEFT_ARM, row->nLArm},    {COMPOSIT_SPECIAL1, row->nRspad},   {COMPOSIT_SPECIAL2, row->nLspad}};
  // One colour serves all six components; a part without a graphic is blanked along with its
  // colour.
  const u8 colour = ItemColour(item);
  for (const auto& [c, part] : parts) {
    const i32 index = ArmourGraphic(b, part);
    if (!index) {
      Blank(graphics, colours, c);
      continue;
    }
    graphics[c] = static_cast<u8>(index);
    colours[c] = colour;
  }
}

// Kept out of line and marked cold, so the logging stays out of the drawing loop's path.
[[gnu::cold, gnu::noinline]] void LogMissingRow(const Unit* unit, const Unit* item) {
  LogPrintf("Appearance: item %u of unit %u has class %d, which names no item row; it is not shown\n",
            item->dwUnitId, unit->dwUnitId, item->dwClassId);
}

}  // namespace

void INVENTORYBuildAppearanceTable(AppearanceTable* out) {
  std::memset(out, 0, sizeof(*out));
  const u32 fixed[] = {ItemCode("lit "), ItemCode("med "), ItemCode("hvy ")};
  // These three codes always get indexes 1 to 3, ahead of any item row, and rows that carry the
  // same codes are later skipped as duplicates.
  for (i32 i = 0; i < 3; ++i) out->entries[1 + i] = {fixed[i], kTypeTorso};
  out->nEnd = 4;
  const ItemStatsDataTblDesc* d = DataTablesGetItemStatsTblDesc();
  const i32 rows = d && d->ptItemStats ? d->nSize : 0;
  for (i32 row = 0; row < rows; ++row) {
    const ItemsRecord* r = &d->ptItemStats[row];
    // Rows sharing an alternate graphic share one entry, made by the first of them, which also
    // supplies the entry's type.
    const u32 code = ItemCodeIsBlank(r->dwAlternategfx) ? r->dwCode : r->dwAlternategfx;
    const bool shown = ITEMSIsAByIndex(row, ITEMTYPE_WEAPON_TYPE) || ITEMSIsAByIndex(row, kTypeTorso) ||
                       ITEMSIsAByIndex(row, kTypeShieldLike) || ITEMSIsAByIndex(row, kTypeHeadgear);
    if (ItemCodeIsBlank(code) || !shown || ITEMSIsAByIndex(row, kTypeNotShown) || HasCode(*out, code)) continue;
    const bool weapon = ITEMSIsAByIndex(row, ITEMTYPE_WEAPON_TYPE) != 0;
    const bool armour = ITEMSIsAByIndex(row, kTypeArmour) != 0;
    // The search starts at nEnd and passes indexes that are filled or whose reference type is of
    // the row's own family. If a row with nEnd 4 has to pass 4 to 26, it lands on 27.
    i32 slot = out->nEnd;
    for (; slot < APPEARANCE_ENTRIES; ++slot) {
      const i32 kept = kReferenceTypes[slot];
      const bool stepped = (weapon && ITEMSTypeIsA(kept, ITEMTYPE_WEAPON_TYPE)) ||
                           (armour && ITEMSTypeIsA(kept, kTypeArmour)) || out->entries[slot].dwCode != 0;
      if (!stepped) break;
    }
    // If no index suits the row, it falls back to nEnd whatever the reference type there.
    if (slot >= APPEARANCE_ENTRIES) slot = out->nEnd;
    // A full table takes no more codes.
    if (slot >= APPEARANCE_ENTRIES) continue;
    out->entries[slot] = {code, r->nType};
    // nEnd moves only when its own index is used. A row placed further on leaves the gap open for
    // rows of another family.
    if (slot == out->nEnd) ++out->nEnd;
  }
}

const AppearanceTable* INVENTORYGetAppearanceTable() {
  const BuiltTable* b = Table();
  return b ? &b->table : nullptr;
}

i32 INVENTORYGetGraphicIndex(u32 codeA, u32 codeB) { return GraphicIndex(Table(), codeA, codeB); }

// Only the components of equipped items are written, so the caller must fill both arrays
// beforehand. Where two items write the same component, the one later in the item list stands.
void INVENTORYBuildAppearance(Unit* unit, u8* graphics, u8* colours) {
  Inventory* inventory = unit ? unit->pInventory : nullptr;
  if (!INVENTORYIsValid(inventory) || !graphics || !colours) return;
  const BuiltTable* b = Table();
  // Lives for one call, so the weapon class is worked out at most once however many hand items
  // there are, and is fresh for the next call.
  Arms arms{unit, inventory};
  for (Unit* item = INVENTORYGetFirstItem(inventory); item; item = INVENTORYGetNextItem(item)) {
    const ItemData* d = ITEMSGetItemData(item);
    if (item->dwMode != kModeEquipped || !d) continue;
    const i32 location = d->bodyLocation;
    if (location != kBodyHead && location != kBodyTorso && location != kBodyRightArm && location != kBodyLeftArm)
      continue;
    const ItemsRecord* row = ITEMSGetItemsRecord(item);
    if (!row) {
      LogMissingRow(unit, item);
      continue;
    }
    // Torso items skip the hidden-type test, which applies only to the head and the arms.
    if (location == kBodyTorso)
      SetTorso(b, item, row, graphics, colours);
    else if (!RowHidden(b, item))
      INVENTORYSetItemComponent(b, item, row, location, &arms, graphics, colours);
  }
}
