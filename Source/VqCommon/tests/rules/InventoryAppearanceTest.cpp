// The appearance table over the sample data and the two arrays a unit's
// equipped items give: which components each body location fills, what a
// missing graphic or armour row blanks, and the crossbow and bow arms.
#include <array>
#include <cstring>
#include <functional>
#include <string>

#include "ItemKit.h"
#include "VqCommon/INVENTORY/InventoryAppearance.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemRules.h"

namespace {

using Bytes = std::array<u8, APPEARANCE_COMPONENTS>;
constexpr u8 kCaller = 0x5A;  // what the caller put in every byte
constexpr u8 kNone = APPEARANCE_NONE;

u32 Code(const char* s) {
  char c[5] = "    ";
  for (int i = 0; i < 4 && s[i]; ++i) c[i] = s[i];
  return ItemCode(c);
}

class InventoryAppearance : public itemtest::ItemKit {
 protected:
  // A player standing in neutral, so its arms show their weapon class.
  Unit* Player() {
    Unit* p = NewPlayer(0);
    p->dwMode = 1;
    return p;
  }
  Unit* Equip(Unit* unit, const char* code, i32 location) {
    Unit* item = NewItem(code);
    EXPECT_TRUE(INVENTORYPlaceItemAtBodyLoc(unit->pInventory, item, location)) << code;
    ITEMSDataSetBodyLocation(item, static_cast<u8>(location));
    item->dwMode = 1;
    // As equipping does: the first weapon in an arm is the wielded one.
    INVENTORYUpdateWieldOnEquip(unit->pInventory, item);
    return item;
  }
  void Build(Unit* unit, Bytes* graphics, Bytes* colours) {
    graphics->fill(kCaller);
    colours->fill(kCaller);
    INVENTORYBuildAppearance(unit, graphics->data(), colours->data());
  }
  static i32 Index(const char* code) { return INVENTORYGetGraphicIndex(Code(code), Code(code)); }
};

TEST_F(InventoryAppearance, TableFromTheKitRows) {
  // Entries 1-3 are fixed; weapons fill from the end, armour steps over the
  // reference list's armour indexes (4-42: helms, armour, shields, gloves,
  // boots and belts) to the first slot past them; the shared graphic of ax2
  // and the circlet (type 75) take no entry.
  const std::pair<i32, const char*> expected[] = {
      {1, "lit"},  {2, "med"},  {3, "hvy"},  {4, "swd"},  {5, "spr"},  {6, "bow"},  {7, "xbw"},  {8, "2hs"},
      {9, "axe"},  {10, "tax"}, {11, "stf"}, {12, "sw2"}, {13, "sw3"}, {14, "pol"}, {15, "clw"}, {16, "qsw"},
      {17, "tpt"}, {18, "im1"}, {19, "im2"}, {20, "tkn"}, {21, "clb"}, {22, "qf2"}, {23, "tsw"}, {24, "dag"},
      {25, "ob1"}, {26, "cl2"}, {43, "shd"}, {44, "bdy"}, {45, "hlm"}, {46, "cap"}, {47, "bhm"}, {48, "im3"}, {49, "ba1"},
  };
  AppearanceTable byHand{};
  for (const auto& [index, code] : expected) byHand.entries[index].dwCode = Code(code);
  AppearanceTable first{}, second{};
  INVENTORYBuildAppearanceTable(&first);
  INVENTORYBuildAppearanceTable(&second);
  const AppearanceTable* shared = INVENTORYGetAppearanceTable();
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(first.nEnd, 27);
  for (i32 i = 0; i < APPEARANCE_ENTRIES; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(first.entries[i].dwCode, byHand.entries[i].dwCode);
    EXPECT_EQ(second.entries[i].dwCode, first.entries[i].dwCode);
    EXPECT_EQ(second.entries[i].nType, first.entries[i].nType);
    EXPECT_EQ(shared->entries[i].dwCode, first.entries[i].dwCode);
  }
  EXPECT_EQ(first.entries[1].nType, 3);
  EXPECT_EQ(first.entries[43].nType, Row("shd")->nType);
  EXPECT_EQ(INVENTORYGetAppearanceTable(), shared);
}

TEST_F(InventoryAppearance, GraphicIndexOfCodePairs) {
  const struct {
    const char *a, *b;
    i32 index;
  } cases[] = {
      {"swd", "swd", 4}, {"hlm", "swd", 4},  // the first entry of either
      {"zzz", "bdy", 44}, {"zzz", "zzz", 0}, {"ci1", "ci1", 0}, {"ax2", "ax2", 0}, {"lit", "", 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(INVENTORYGetGraphicIndex(Code(c.a), *c.b ? Code(c.b) : 0), c.index) << c.a << "/" << c.b;
  // Free slots hold code 0, which names nothing.
  EXPECT_EQ(INVENTORYGetGraphicIndex(0, 0), 0);
  const ItemsRecord* ax2 = Row("ax2");
  EXPECT_EQ(INVENTORYGetGraphicIndex(ax2->dwAlternategfx, ax2->dwCode), Index("axe"));
}

TEST_F(InventoryAppearance, EquippedItemsFillTheirComponents) {
  // Each case equips, then names the bytes it expects; every other byte
  // keeps the caller's value.
  struct Case {
    const char* name;
    std::function<Unit*()> make;
    std::vector<std::tuple<i32, u8, u8>> changed;  // component, graphic, colour
  };
  const u8 lit = 1, med = 2, hvy = 3;
  const Case cases[] = {
      {"a torso item: its six body parts",
       [&] {
         Unit* p = Player();
         Equip(p, "bdy", 3);
         return p;
       },
       {{1, hvy, kNone}, {2, lit, kNone}, {3, hvy, kNone}, {4, med, kNone}, {8, med, kNone}, {9, lit, kNone}}},
      {"a torso item with a colour and a body part of no armour row",
       [&] {
         Row("bdy")->nLspad = 9;
         Unit* p = Player();
         Unit* mail = Equip(p, "bdy", 3);
         ITEMSSetQuality(mail, ITEM_QUALITY_MAGIC);
         ITEMSSetSuffix(mail, 1, 0);  // dblu (5) on table 1
         return p;
       },
       {{1, hvy, 38}, {2, lit, 38}, {3, hvy, 38}, {4, med, 38}, {8, med, 38}, {9, kNone, kNone}}},
      {"a helm at the head, its gem's colour",
       [&] {
         Row("hlm")->nComponent = 0;  // the kit's helm has no picture on the figure
         Unit* p = Player();
         Unit* helm = Equip(p, "hlm", 1);
         ITEMSRestoreSocketCount(helm, 1);
         ITEMSDataSetFlags(helm, ITEMFLAG_SOCKETED, 1);
         INVENTORYAlloc(nullptr, helm);
         INVENTORYStoreItem(helm->pInventory, NewItem("gmr"));
         return p;
       },
       {{0, 45, 2 * 32 + 6 + 1}}},
      {"an item of no graphic blanks its component", [&] {
         Row("glv")->nComponent = 0;
         Unit* p = Player();
         Equip(p, "glv", 1);
         return p;
       },
       {{0, kNone, kNone}}},
      {"a helm whose component is 16 or more", [&] {
         Row("hlm")->nComponent = 16;
         Unit* p = Player();
         Equip(p, "hlm", 1);
         return p;
       },
       {}},
      {"a circlet (type 75) is not shown", [&] {
         Unit* p = Player();
         Equip(p, "ci1", 1);
         return p;
       },
       {}},
      {"a sword and a shield",
       [&] {
         Unit* p = Player();
         Unit* sword = Equip(p, "swd", 4);
         Equip(p, "shd", 5);
         ITEMSSetQuality(sword, ITEM_QUALITY_MAGIC);
         ITEMSSetSuffix(sword, 1, 0);
         return p;
       },
       {{5, 4, 5 * 32 + 5 + 1}, {7, 43, kNone}}},
      {"a crossbow shows its component-5 item in component 6",
       [&] {
         Unit* p = Player();
         Equip(p, "xbw", 4);
         return p;
       },
       {{5, 7, kNone}, {6, 7, kCaller}}},
      {"a bow in the left hand: no light row for the right",
       [&] {
         Unit* p = Player();
         Equip(p, "bow", 5);
         return p;
       },
       {{5, kNone, kNone}, {6, 6, kNone}}},
      {"items on the belt and in the pack are not worn",
       [&] {
         Unit* p = Player();
         Equip(p, "hlm", 1)->dwMode = 0;
         Equip(p, "blt", 8);
         return p;
       },
       {}},
      {"an equipped item whose row is gone is skipped",
       [&] {
         Unit* p = Player();
         Equip(p, "hlm", 1)->dwClassId = 60000;
         Equip(p, "swd", 4)->dwClassId = 60000;
         Equip(p, "bdy", 3)->dwClassId = 60000;
         return p;
       },
       {}},
      {"a monster with an inventory",
       [&] {
         Row("cap")->nComponent = 0;
         Unit* m = NewOwner(UNIT_MONSTER, 0);
         Equip(m, "cap", 1);
         return m;
       },
       {{0, 46, kNone}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case changes rows it needs; the next one starts from the kit's.
    const ItemsRecord hlm = *Row("hlm"), bdy = *Row("bdy"), cap = *Row("cap"), glv = *Row("glv");
    Unit* unit = c.make();
    Bytes g{}, k{};
    Build(unit, &g, &k);
    Bytes wantG, wantK;
    wantG.fill(kCaller);
    wantK.fill(kCaller);
    for (const auto& [component, graphic, colour] : c.changed) {
      wantG[component] = graphic;
      wantK[component] = colour;
    }
    for (i32 i = 0; i < APPEARANCE_COMPONENTS; ++i) {
      EXPECT_EQ(g[i], wantG[i]) << "graphic " << i;
      EXPECT_EQ(k[i], wantK[i]) << "colour " << i;
    }
    *Row("hlm") = hlm;
    *Row("bdy") = bdy;
    *Row("cap") = cap;
    *Row("glv") = glv;
  }
}

TEST_F(InventoryAppearance, UnitsWithoutAnInventoryAreLeftAlone) {
  Unit* bare = NewUnit(UNIT_PLAYER, 0);
  Bytes g{}, k{};
  Build(bare, &g, &k);
  Build(nullptr, &g, &k);
  for (i32 i = 0; i < APPEARANCE_COMPONENTS; ++i) {
    EXPECT_EQ(g[i], kCaller);
    EXPECT_EQ(k[i], kCaller);
  }
}

}  // namespace
