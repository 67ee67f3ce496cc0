// Item colours over the sample data: the order in which a unit's colour
// states, affixes, set and unique rows and socketed gems choose, the tables
// body and inventory draw with, and the packed byte.
#include <functional>
#include <string>

#include "ItemKit.h"
#include "VqCommon/DATATBLS/Affixes.h"
#include "VqCommon/DATATBLS/States.h"
#include "VqCommon/ITEMS/ItemColor.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/Stats/UnitState.h"

namespace {

// The map source records what it was asked for; every answer is one map.
i32 sgLastTable = -1, sgLastColour = -1;
// Stays zero-filled, since the tests only check whether a map came back and never read its
// contents.
u8 sgMap[256];
// The recorded pair outlives the call, so a test that wants proof of no request has to reset both
// values to -1 first.
const u8* RecordingMap(i32 table, i32 colour) {
  sgLastTable = table;
  sgLastColour = colour;
  return sgMap;
}

// Kit colours (colors table rows).
constexpr i32 kWhite = 0, kLightGrey = 1, kDarkGrey = 2, kLightBlue = 4, kDarkBlue = 5, kRed = 6, kDarkRed = 7;
constexpr i32 kFreeze = 1, kGlowingWeapon = 16;

class ItemColor : public itemtest::ItemKit {
 protected:
  void SetUp() override {
    ItemKit::SetUp();
    // The map function is held outside the fixture, so TearDown sets it back to null; otherwise a
    // later test would still be answered by this map.
    ITEMSSetColorMapFunction(RecordingMap);
  }
  void TearDown() override {
    ITEMSSetColorMapFunction(nullptr);
    ItemKit::TearDown();
  }
  // Affix ids run on in one row of records that begins at the suffixes. A prefix id is therefore
  // the distance from ptSuffixes to ptPrefixes plus n: with ten rows between them, Prefix(1) is
  // 11. Both pointers must lie in the same array for the subtraction to hold.
  u16 Prefix(i32 n) const {
    const MagicItemModsDataTblDesc* d = DataTablesGetMagicItemModsTblDesc();
    return static_cast<u16>(d->ptPrefixes - d->ptSuffixes + n);
  }
  u16 Auto(i32 n) const {
    const MagicItemModsDataTblDesc* d = DataTablesGetMagicItemModsTblDesc();
    return static_cast<u16>(d->ptAutoMagic - d->ptSuffixes + n);
  }
  // For set and unique items the file index is the table row that holds the colours; the magic and
  // rare cases leave it at 0.
  Unit* Quality(const char* code, i32 quality, i32 fileIndex = 0) {
    Unit* it = NewItem(code);
    ITEMSSetQuality(it, quality);
    ITEMSSetFileIndex(it, fileIndex);
    return it;
  }
  // Count, flag and stored gem are set one by one, so a case can undo one of them and keep the
  // rest. The item needs its own inventory before the gem can be stored.
  Unit* Socketed(const char* code, const char* gem) {
    Unit* it = NewItem(code);
    ITEMSRestoreSocketCount(it, 1);
    ITEMSDataSetFlags(it, ITEMFLAG_SOCKETED, 1);
    INVENTORYAlloc(nullptr, it);
    INVENTORYStoreItem(it->pInventory, NewItem(gem));
    return it;
  }
};

TEST_F(ItemColor, WhatChoosesTheColour) {
  struct Case {
    const char* name;
    std::function<Unit*()> make;
    // Body and inventory: the map's table and colour (-1: no map), and the byte.
    i32 bodyTable, bodyColour, invTable, invColour, byte;
  };
  const Case cases[] = {
      {"a magic suffix's colour before its prefix's",
       [&] {
         // Suffix 1 is dark blue and prefix 1 light blue. The sword draws with table 5 on the body
         // and 6 in the inventory, so the byte is 5 * 32 + 5 = 165.
         Unit* it = Quality("swd", ITEM_QUALITY_MAGIC);
         ITEMSSetPrefix(it, Prefix(1), 0);
         ITEMSSetSuffix(it, 1, 0);
         return it;
       },
       5, kDarkBlue, 6, kDarkBlue, 5 * 32 + kDarkBlue},
      {"a magic prefix alone",
       [&] {
         Unit* it = Quality("swd", ITEM_QUALITY_MAGIC);
         ITEMSSetPrefix(it, Prefix(1), 0);
         return it;
       },
       5, kLightBlue, 6, kLightBlue, 5 * 32 + kLightBlue},
      {"a rare item's third suffix before its first prefix",
       [&] {
         // The suffix sits in slot 2 with slots 0 and 1 empty, so an empty slot must not end the
         // search through the suffixes.
         Unit* it = Quality("swd", ITEM_QUALITY_RARE);
         ITEMSSetPrefix(it, Prefix(1), 0);
         ITEMSSetSuffix(it, 1, 2);
         return it;
       },
       5, kDarkBlue, 6, kDarkBlue, 5 * 32 + kDarkBlue},
      {"a magic item's automatic affix last",
       [&] {
         // A suffix without a colour does not stop the search. White is colour 0 and still counts
         // as a choice; only -1 means none.
         Unit* it = Quality("swd", ITEM_QUALITY_MAGIC);
         ITEMSSetSuffix(it, 2, 0);  // no colour
         ITEMSSetAutoAffix(it, Auto(1));
         return it;
       },
       5, kWhite, 6, kWhite, 5 * 32 + kWhite},
      {"affixes without colours", [&] {
         Unit* it = Quality("swd", ITEM_QUALITY_MAGIC);
         ITEMSSetSuffix(it, 2, 0);
         ITEMSSetPrefix(it, Prefix(2), 1);
         return it;
       },
       -1, -1, -1, -1, -1},
      {"a set item: its own colours", [&] { return Quality("hlm", ITEM_QUALITY_SET, 0); }, 2, kLightGrey, 7,
       kDarkGrey, 2 * 32 + kLightGrey},
      {"a set item without an inventory colour", [&] { return Quality("rin", ITEM_QUALITY_SET, 1); }, 8, kRed, -1,
       -1, kRed},  // table 8 leaves the byte's 3 bits
      {"a unique item without an inventory colour", [&] { return Quality("rin", ITEM_QUALITY_UNIQUE, 3); }, 8,
       kLightBlue, -1, -1, kLightBlue},
      {"a unique item", [&] { return Quality("swd", ITEM_QUALITY_UNIQUE, 1); }, 5, kRed, 6, kDarkRed, 5 * 32 + kRed},
      {"a unique row of no colour", [&] { return Quality("swd", ITEM_QUALITY_UNIQUE, 0); }, -1, -1, -1, -1, -1},
      {"a negative set row", [&] { return Quality("hlm", ITEM_QUALITY_SET, -1); }, -1, -1, -1, -1, -1},
      {"a unique row past the table", [&] { return Quality("hlm", ITEM_QUALITY_UNIQUE, 999); }, -1, -1, -1, -1,
       -1},
      {"a gem in the first socket", [&] { return Socketed("hlm", "gmr"); }, 2, kRed, 7, kRed, 2 * 32 + kRed},
      {"a socketed item without the socketed flag: its automatic affix",
       [&] {
         // The gem is still stored and the socket count still 1; clearing the flag alone makes the
         // gem's red give way to white.
         Unit* it = Socketed("hlm", "gmr");
         ITEMSDataSetFlags(it, ITEMFLAG_SOCKETED, 0);
         ITEMSSetAutoAffix(it, Auto(1));
         return it;
       },
       2, kWhite, 7, kWhite, 2 * 32 + kWhite},
      {"a first socketed item that is no gem", [&] { return Socketed("hlm", "rin"); }, -1, -1, -1, -1, -1},
      {"a socketed item whose row is gone gives no colour",
       [&] {
         Unit* it = Socketed("hlm", "gmr");
         INVENTORYGetFirstItem(it->pInventory)->dwClassId = 60000;
         return it;
       },
       -1, -1, -1, -1, -1},
      {"a table outside 1..8 packs to 0",
       [&] {
         // The body map is still requested with table 9 and the byte is written as 0, so
         // ITEMSGetColorByte answers 1 here, not 0.
         Unit* it = Quality("swd", ITEM_QUALITY_MAGIC);
         ITEMSSetSuffix(it, 1, 0);
         Row("swd")->nTransform = 9;
         return it;
       },
       9, kDarkBlue, 6, kDarkBlue, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One case changes the sword's row while it makes its item, so the copy is taken before make()
    // and written back at the end of each pass.
    const ItemsRecord swd = *Row("swd");
    Unit* item = c.make();
    for (i32 inventory = 0; inventory < 2; ++inventory) {
      SCOPED_TRACE(inventory ? "inventory" : "body");
      const i32 table = inventory ? c.invTable : c.bodyTable;
      const i32 colour = inventory ? c.invColour : c.bodyColour;
      sgLastTable = sgLastColour = -1;
      // 0xEE is the expected byte of no case, so finding it afterwards proves that nothing was
      // written.
      u8 byte = 0xEE;
      const u8* map = ITEMSGetColorMap(nullptr, item, &byte, inventory);
      EXPECT_EQ(map != nullptr, table >= 0);
      EXPECT_EQ(sgLastTable, table);
      EXPECT_EQ(sgLastColour, colour);
      // The byte describes the body's table and colour even on the inventory pass: the set helm
      // gives 2 * 32 + 1 = 65 both times. Without an inventory colour that pass leaves it alone.
      EXPECT_EQ(byte, table >= 0 ? c.byte : 0xEE);
    }
    u8 own = 0xEE;
    // Asked directly, the byte does not depend on the inventory: the set ring answers 6 here
    // although its inventory pass wrote nothing.
    EXPECT_EQ(ITEMSGetColorByte(item, &own), c.byte >= 0 ? 1 : 0);
    EXPECT_EQ(own, c.byte >= 0 ? c.byte : 0xEE);
    *Row("swd") = swd;
  }
}

TEST_F(ItemColor, ColourStatesWinAndLeaveTheByte) {
  Unit* p = NewPlayer();
  Unit* mail = NewItem("bdy");
  Unit* sword = Quality("swd", ITEM_QUALITY_UNIQUE, 1);
  u8 byte = 0xEE;
  // Frozen: armour turns light blue on its body table; the sword keeps its own.
  UnitSetState(p, kFreeze, 1);
  ASSERT_NE(ITEMSGetColorMap(p, mail, &byte, 1), nullptr);
  EXPECT_EQ(sgLastTable, 1);
  EXPECT_EQ(sgLastColour, kLightBlue);
  EXPECT_EQ(byte, 0xEE);
  ITEMSGetColorMap(p, sword, &byte, 0);
  EXPECT_EQ(sgLastColour, kRed);
  EXPECT_EQ(byte, 5 * 32 + kRed);
  // A glowing weapon: the sword's unique colour gives way, its byte stays.
  byte = 0xEE;
  UnitSetState(p, kGlowingWeapon, 1);
  // Without the state, this inventory request would give table 6 and dark red, as the unique case
  // above shows. Table 5 and red mean that the state chose.
  ITEMSGetColorMap(p, sword, &byte, 1);
  EXPECT_EQ(sgLastTable, 5);
  EXPECT_EQ(sgLastColour, kRed);
  EXPECT_EQ(byte, 0xEE);
  // A state colour past 20 is no colour.
  DataTablesGetStatesRecord(kFreeze)->nItemTrans = 21;
  // The glowing weapon state is still set but does not colour armour, so the mail is left with
  // nothing. TearDown frees the tables, so the changed row needs no repair.
  EXPECT_EQ(ITEMSGetColorMap(p, mail, &byte, 0), nullptr);
  // No unit, no states.
  EXPECT_EQ(ITEMSGetColorMap(nullptr, mail, &byte, 0), nullptr);
}

TEST_F(ItemColor, WithoutAMapSourceTheByteIsStillChosen) {
  ITEMSSetColorMapFunction(nullptr);
  Unit* sword = Quality("swd", ITEM_QUALITY_UNIQUE, 1);
  u8 byte = 0;
  // A null map does not mean that no colour was chosen: the byte is written all the same.
  EXPECT_EQ(ITEMSGetColorMap(nullptr, sword, &byte, 0), nullptr);
  EXPECT_EQ(byte, 5 * 32 + kRed);
  EXPECT_EQ(ITEMSGetColorMap(nullptr, nullptr, &byte, 0), nullptr);
  Unit* gone = NewItem("swd");
  gone->dwClassId = 60000;
  EXPECT_EQ(ITEMSGetColorMap(nullptr, gone, &byte, 0), nullptr);
  EXPECT_EQ(ITEMSGetColorByte(gone, &byte), 0);
}

// Tables 1 to 8 and colours 0 to 20 fit; anything else packs to 0. For 3 and 20 the byte is 3 * 32
// + 20 = 116, while 8 * 32 + 6 = 262 keeps only its low eight bits, 6.
TEST(ItemColorPack, TablesAndColoursThatFit) {
  const struct {
    i32 table, colour;
    u8 byte;
  } cases[] = {
      {1, 0, 32}, {3, 20, 116}, {7, 5, 229}, {8, 6, 6},  // a table of 8 has no bit of its own in the byte
      {9, 0, 0},  {0, 5, 0},    {1, 21, 0},  {1, -1, 0}, {-2, 3, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ITEMSPackColorByte(c.table, c.colour), c.byte) << c.table << "," << c.colour;
}

}  // namespace
