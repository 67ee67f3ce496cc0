// The menus' appearance table: building it from compiled item records, the
// item-type walk, byte normalizing, the weapon class of a character's hands
// and the item colour maps.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "VqWin/Src/VqWinCompositeData.h"

namespace {

// Item types as the fixture numbers them: each names the types it counts as.
constexpr u32 kTypes = 80;
struct TypeLink {
  i16 type, equiv1, equiv2;
};
constexpr TypeLink kLinks[] = {
    {2, 51, 0},  {3, 51, 0},  {15, 51, 0}, {16, 51, 0}, {37, 51, 0},  // shield, armor, boots, gloves, helm
    {26, 45, 0}, {30, 45, 0}, {32, 45, 0}, {27, 50, 0}, {35, 50, 0},  // staff, sword, knife, bow, crossbow
    {50, 45, 0}, {42, 75, 32}, {75, 0, 0}, {60, 0, 0},                // missile, throwing knife, thrown, misc
};

std::vector<u8> ItemTypes(std::vector<TypeLink> extra = {}) {
  std::vector<u8> image(kTypes * ITEMTYPES_RECORD_SIZE, 0);
  auto put = [&](const TypeLink& link) {
    u8* record = image.data() + link.type * ITEMTYPES_RECORD_SIZE;
    std::memcpy(record + ITEMTYPE_EQUIV1_AT, &link.equiv1, 2);
    std::memcpy(record + ITEMTYPE_EQUIV2_AT, &link.equiv2, 2);
  };
  for (const TypeLink& link : kLinks) put(link);
  for (const TypeLink& link : extra) put(link);
  return image;
}

struct Item {
  const char* code;
  const char* altGfx;
  const char* wclass;
  const char* twoHanded;
  i16 type;
};

std::vector<u8> Items(const std::vector<Item>& items) {
  std::vector<u8> image(items.size() * ITEM_RECORD_SIZE, 0);
  for (size_t i = 0; i < items.size(); ++i) {
    u8* record = image.data() + i * ITEM_RECORD_SIZE;
    std::memcpy(record + ITEM_CODE_AT, items[i].code, std::strlen(items[i].code));
    std::memcpy(record + ITEM_ALTGFX_AT, items[i].altGfx, std::strlen(items[i].altGfx));
    std::memcpy(record + ITEM_WCLASS_AT, items[i].wclass, std::strlen(items[i].wclass));
    std::memcpy(record + ITEM_2HWCLASS_AT, items[i].twoHanded, std::strlen(items[i].twoHanded));
    std::memcpy(record + ITEM_TYPE_AT, &items[i].type, 2);
  }
  return image;
}

void Build(const std::vector<Item>& items, std::vector<TypeLink> extraTypes = {}) {
  std::vector<u8> types = ItemTypes(std::move(extraTypes));
  std::vector<u8> records = Items(items);
  VqWinCompositeBuildData(types.data(), kTypes, records.data(), static_cast<u32>(items.size()));
}

std::string Style(u32 row) {
  char text[5];
  VqWinTokenText(VqWinAppearanceRow(row)->style, text);
  return text;
}

class CompositeData : public ::testing::Test {
 protected:
  void TearDown() override {
    VqWinCompositeFreeData();
    VqWinFreeItemPalettes();
  }
};

TEST_F(CompositeData, ShownItemsFillRowsInOrderUnderTheirGraphicsCode) {
  Build({
      {"cap", "", "", "", 37},
      {"ssd", "", "1hs", "1hs", 30},
      {"bsd", "", "1hs", "2hs", 30},
      {"qui", "xqu", "", "", 3},   // enters under its other graphics
      {"qu2", "xqu", "", "", 3},   // same graphics: no second row
      {"tkf", "", "1ht", "1ht", 42},  // thrown: not shown
      {"key", "", "", "", 60},       // neither armour nor weapon
      {"sbw", "", "bow", "bow", 27},
      {"zzz", "", "odd", "", 26},    // unknown weapon-class code counts as hand to hand
  });
  ASSERT_EQ(VqWinAppearanceRowCount(), COMPOSITE_APPEARANCE_ROWS);
  EXPECT_EQ(VqWinAppearanceRow(0)->style, 0u);
  struct Row {
    u32 row;
    const char* style;
    u32 weaponClass, twoHanded, itemType;
  } rows[] = {
      {1, "lit", 1, 1, 3}, {2, "med", 1, 1, 3},  {3, "hvy", 1, 1, 3},  {4, "cap", 1, 1, 37}, {5, "ssd", 4, 4, 30},
      {6, "bsd", 4, 5, 30}, {7, "xqu", 1, 1, 3}, {8, "sbw", 6, 6, 27}, {9, "zzz", 1, 1, 26}, {10, "", 0, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.row);
    EXPECT_EQ(Style(r.row), r.style);
    EXPECT_EQ(VqWinAppearanceRow(r.row)->weaponClass, r.weaponClass);
    EXPECT_EQ(VqWinAppearanceRow(r.row)->twoHandedWeaponClass, r.twoHanded);
    EXPECT_EQ(VqWinAppearanceRow(r.row)->itemType, r.itemType);
  }
}

TEST_F(CompositeData, ItemTypesReachTheirEquivalencesBothWays) {
  Build({});
  struct Case {
    u32 type, wanted, isA;
  } cases[] = {
      {30, 0, 1}, {0, 45, 0}, {30, 30, 1}, {30, 45, 1}, {27, 45, 1},  // bow -> missile -> weapon
      {42, 45, 1},  // through its second equivalence
      {37, 45, 0}, {37, 51, 1}, {79, 51, 0}, {200, 51, 0},  // a type past the table has no equivalences
  };
  for (const Case& c : cases) EXPECT_EQ(VqWinItemTypeIsA(c.type, c.wanted), c.isA) << c.type << " is-a " << c.wanted;
}

TEST_F(CompositeData, AWalkDeeperThanTheStackLeavesTheTableEmpty) {
  // Every entry of the loop pushes two more, so the walk never ends by itself.
  Build({{"cap", "", "", "", 37}, {"odd", "", "", "", 70}}, {{70, 71, 71}, {71, 70, 70}});
  EXPECT_EQ(VqWinAppearanceRowCount(), 0u);
  EXPECT_EQ(VqWinAppearanceRow(1)->style, 0u);
  EXPECT_EQ(VqWinAppearanceRow(4)->style, 0u);
}

TEST_F(CompositeData, MissingTablesLeaveTheTableEmpty) {
  VqWinCompositeLoadData();
  EXPECT_EQ(VqWinAppearanceRowCount(), 0u);
  EXPECT_EQ(VqWinAppearanceRow(1)->style, 0u);
}

TEST_F(CompositeData, AppearanceBytesAreNormalizedToRowsOfTheTable) {
  // Rows 4-23 take the codes of the fixed rows 4-23 (helms, then body armour),
  // row 24 heavy gloves.
  std::vector<Item> items;
  for (u32 k = 4; k <= 23; ++k) {
    static char codes[24][5];
    VqWinTokenText(VqWinFixedItemCode(k).code, codes[k]);
    items.push_back({codes[k], "", "", "", static_cast<i16>(VqWinFixedItemCode(k).itemType)});
  }
  items.push_back({"hgl", "", "", "", 16});
  Build(items);
  ASSERT_EQ(Style(23), "plt");
  ASSERT_EQ(Style(24), "hgl");
  struct Case {
    u32 component;
    u8 in, out;
  } cases[] = {
      {1, 23, 23},           // plate armour: its row
      {1, 24, 24 % 3 + 1},   // field plate without a row: one of lit, med, hvy
      {2, 34, 34 % 3 + 1},   // boots without a row
      {3, 33, 1},            // gloves reach row 24, whose fixed row (field plate) has no row
      {1, 2, 2},  {4, 255, 255},  // plain bytes and none stay
      {0, 4, 4},  {0, 5, 5},  // helm rows stay
      {0, 40, 1},            // a fixed helm without a row: lit
      {0, 63, 1},            // not a helm at all
      {5, 63, 63}, {7, 23, 23},  // hands and shield are looked up as they are
  };
  for (const Case& c : cases) {
    u8 a = c.in;
    VqWinNormalizeAppearance(c.component, &a);
    EXPECT_EQ(a, c.out) << "component " << c.component << " byte " << int(c.in);
  }
}

TEST_F(CompositeData, TheHandsGiveTheWeaponClassOrRefuseThePair) {
  Build({});
  auto row = [](u32 index, u32 weaponClass, u32 twoHanded, u32 type) {
    VqWinSetAppearanceRow(index, {VqWinMakeToken("itm"), weaponClass, type, twoHanded});
  };
  // Fixed rows at these indices: 48 ssd 1hs, 63 dgr 1ht, 76 sbw bow, 70 clm 2hs, 80 sst stf, 103 bsd 1hs.
  row(48, 4, 4, 30);
  row(63, 2, 2, 32);
  row(76, 6, 6, 27);
  row(70, 5, 5, 30);
  row(80, 8, 8, 26);
  row(103, 4, 5, 30);
  row(101, 13, 13, 60);  // claws
  row(102, 14, 14, 60);
  struct Case {
    const char* what;
    u8 right, left, shield;
    u32 playerClass, weaponClass;
  } cases[] = {
      {"empty hands", 255, 255, 255, 0, 1},
      {"one-handed sword", 48, 255, 1, 0, 4},
      {"bastard sword with a shield", 103, 255, 1, 0, 4},
      {"bastard sword without a shield takes both hands", 103, 255, 255, 0, 5},
      {"left hand alone", 255, 63, 255, 0, 2},
      {"sword and knife", 48, 63, 255, 0, 9},
      {"knife and sword", 63, 48, 255, 0, 12},
      {"two swords", 48, 48, 255, 0, 11},
      {"two knives", 63, 63, 255, 0, 10},
      {"knife and two-handed sword", 63, 70, 255, 0, 11},
      {"sword and bow", 48, 76, 255, 0, 0},
      {"bow in the right hand", 76, 255, 255, 0, 6},
      {"staff", 80, 63, 255, 0, 8},
      {"claws for their class", 101, 101, 255, 6, 13},
      {"other claws for their class", 102, 102, 255, 6, 13},
      {"claws for another class take the fixed rows", 101, 101, 255, 0, 10},  // tkf, tkf: 1ht pair
      {"claw alone for another class", 101, 255, 255, 0, 2},
  };
  for (const Case& c : cases) {
    u8 bytes[16];
    std::memset(bytes, 255, sizeof(bytes));
    bytes[5] = c.right;
    bytes[6] = c.left;
    bytes[7] = c.shield;
    EXPECT_EQ(VqWinCompositeWeaponClass(bytes, c.playerClass), c.weaponClass) << c.what;
  }
}

TEST_F(CompositeData, SelectorsPickAColourMapOfTheirSlot) {
  std::vector<u8> maps[COMPOSITE_PALETTE_SLOTS + 1];
  for (u32 slot = 1; slot <= COMPOSITE_PALETTE_SLOTS; ++slot) {
    maps[slot].resize(COMPOSITE_COLOR_MAPS * 256);
    for (u32 m = 0; m < COMPOSITE_COLOR_MAPS; ++m) std::memset(maps[slot].data() + m * 256, int(slot * 32 + m), 256);
    VqWinSetItemPalette(slot, maps[slot].data());
  }
  struct Case {
    u8 selector;
    int slot, map;  // slot 0: no map
  } cases[] = {
      {0x25, 1, 5}, {0x45, 2, 5}, {0x05, 8, 5}, {0xE0, 7, 0}, {0xB4, 5, 20},
      {0x75, 0, 0}, {0x85, 0, 0}, {0x15, 0, 0}, {0xFF, 0, 0},
  };
  for (const Case& c : cases) {
    const u8* table = VqWinGetItemColorTable(c.selector);
    if (c.slot == 0) {
      EXPECT_EQ(table, nullptr) << int(c.selector);
    } else {
      ASSERT_NE(table, nullptr) << int(c.selector);
      EXPECT_EQ(table[0], u8(c.slot * 32 + c.map)) << int(c.selector);
    }
  }
  VqWinSetItemPalette(1, nullptr);
  EXPECT_EQ(VqWinGetItemColorTable(0x25), nullptr);
}

}  // namespace
