// Set bonuses on the kit's sets: partner lists switched by the set items worn
// beside them, the wearer's bonus list per set with the partial and full mods
// earned, its life from the first item put on to the last taken off, and the
// mods a rune word adds to the item whose sockets spell it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ItemKit.h"
#include "VqCommon/DATATBLS/Gems.h"
#include "VqCommon/DATATBLS/Sets.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemMods.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemSets.h"

namespace {

constexpr i32 kStr = 0, kEnr = 1, kDex = 2, kVit = 3, kArmorPercent = 16;

// Body locations of the kit's set items.
constexpr i32 kHead = 1, kNeck = 2, kTorso = 3, kRightArm = 4, kLeftArm = 5, kRightRing = 6, kLeftRing = 7,
              kBelt = 8, kFeet = 9, kGloves = 10, kSwapRight = 11;

class SetKit : public itemtest::ItemKit {
 protected:
  // A set item of the named row with its own and partner mods, as item
  // creation gives them.
  Unit* SetItem(const char* name) {
    const DataTables* t = sgptDataTables;
    for (i32 row = 0; row < t->nNumSetItems; ++row) {
      const SetItemsRecord& r = t->ptSetItems[row];
      if (std::strncmp(r.szIndex, name, sizeof(r.szIndex)) != 0) continue;
      char code[5] = {};
      std::memcpy(code, &r.dwItem, 4);
      Unit* it = NewItem(code);
      ITEMSSetQuality(it, ITEM_QUALITY_SET);
      ITEMSSetFileIndex(it, row);
      ITEMSDataSetVersion(it, 1);  // the properties table's path, not the oldest items' one
      ITEMMODSApplyQualityMods(4, nullptr, it, nullptr, 0, 0);
      return it;
    }
    ADD_FAILURE() << "no set item " << name;
    return nullptr;
  }
  // Puts the item on at a body location as the equip code does, then the
  // set calls for it and the other counting items of its set.
  void Wear(Unit* p, Unit* item, i32 location) {
    ASSERT_EQ(INVENTORYPlaceItemAtBodyLoc(p->pInventory, item, location), 1) << location;
    StatsSetItemListActive(p, item, 1);
  }
  static void Refresh(Unit* p, Unit* item) {
    const SetItemsRecord* row = ITEMSGetSetItemsRecord(item);
    for (Unit* e = INVENTORYGetFirstItem(p->pInventory); e; e = INVENTORYGetNextItem(e)) {
      const SetItemsRecord* r = ITEMSGetSetItemsRecord(e);
      if (r && row && r->nSet == row->nSet && INVENTORYGetItemPlacement(e) == INV_PLACE_BODY)
        ITEMMODSUpdateSetItem(p, e, 0, 0);
    }
  }
  // Bit k for each partner state 165 + k switched on.
  static u32 PartnersOn(Unit* item) {
    u32 on = 0;
    for (i32 k = 0; k < SET_PARTNER_STATES; ++k) {
      StatList* l = StatsGetListWithState(item, SET_STATE_FIRST + k);
      if (l && !(StatsListGetFlags(l) & STATLIST_INACTIVE)) on |= 1u << k;
    }
    return on;
  }
  // The wearer's bonus list of a set, by its stat 71.
  static StatList* BonusList(Unit* p, i32 set) {
    for (i32 k = 0; k < SET_STATE_COUNT; ++k) {
      StatList* l = StatsGetListWithState(p, SET_STATE_FIRST + k);
      if (l && StatsListGetBaseStatEx(l, STATS_SET_ID, 0) == set) return l;
    }
    return nullptr;
  }
  static i32 BonusLists(Unit* p) {
    i32 n = 0;
    for (i32 k = 0; k < SET_STATE_COUNT; ++k) n += StatsGetListWithState(p, SET_STATE_FIRST + k) != nullptr;
    return n;
  }
};

class SetBonus : public SetKit {};
class RuneWordMods : public SetKit {};

struct Worn {
  const char* name;
  i32 location;
};

TEST_F(SetBonus, KitSetsAreLinkedAsTheRulesNeedThem) {
  const i32 count[] = {3, 2, 6, 6, 3, 1, 2};
  for (i32 s = 0; s < 7; ++s) EXPECT_EQ(DataTablesGetSetsRecord(s)->nMembers, count[s]) << s;
  Unit* gloves = SetItem("GaleGloves");
  EXPECT_EQ(ITEMSGetSetItemsRecord(gloves)->nSet, 3);
  EXPECT_EQ(ITEMSGetIndexInSet(gloves), 2);
  EXPECT_EQ(ITEMSGetSetItemsRecord(gloves)->nAddFunc, 1);
  // Created switched off; add func 0 puts its partner mods among its own.
  EXPECT_EQ(PartnersOn(gloves), 0u);
  EXPECT_NE(StatsGetListWithState(gloves, SET_STATE_FIRST + 4), nullptr);
  EXPECT_EQ(StatsGetUnitStat(gloves, kVit, 0), 0);
  Unit* boots = SetItem("GaleBoots");
  EXPECT_EQ(StatsGetListWithState(boots, SET_STATE_FIRST), nullptr);
  EXPECT_EQ(StatsGetUnitStat(boots, kVit, 0), 3);
}

TEST_F(SetBonus, PartnerListsFollowTheItemsWornBesideThem) {
  struct Case {
    const char* what;
    Worn subject;
    std::vector<Worn> others;
    u32 on;  // partner states 165 + k switched on
  };
  const Case cases[] = {
      // add func 2: pairs by how many others are worn.
      {"by count, alone", {"GaleHelm", kHead}, {}, 0},
      {"by count, two others", {"GaleHelm", kHead}, {{"GaleMail", kTorso}, {"GaleGloves", kGloves}}, 0b11},
      {"by count, all five others",
       {"GaleHelm", kHead},
       {{"GaleMail", kTorso}, {"GaleGloves", kGloves}, {"GaleBoots", kFeet}, {"GaleBelt", kBelt}, {"GaleAmulet", kNeck}},
       0b11111},
      // add func 1 at position 2: pair k + 1 follows the k-th other item.
      {"by partner, positions 0 and 4", {"GaleGloves", kGloves}, {{"GaleHelm", kHead}, {"GaleBelt", kBelt}}, 0b01001},
      {"by partner, position 5", {"GaleGloves", kGloves}, {{"GaleAmulet", kNeck}}, 0b10000},
      {"by partner, position 0 item", {"GaleHelm", kHead}, {{"GaleGloves", kGloves}}, 0b1},
      {"other sets do not count", {"GaleGloves", kGloves}, {{"ThornHelm", kHead}, {"DuskBelt", kBelt}}, 0},
  };
  for (const Case& c : cases) {
    Unit* p = NewPlayer();
    Unit* subject = SetItem(c.subject.name);
    Wear(p, subject, c.subject.location);
    for (const Worn& w : c.others) Wear(p, SetItem(w.name), w.location);
    Refresh(p, subject);
    EXPECT_EQ(PartnersOn(subject), c.on) << c.what;
    // The kit's pair k + 1 gives vitality 2^k: the item's total shows which.
    EXPECT_EQ(StatsGetUnitStat(subject, kVit, 0), static_cast<i32>(c.on)) << c.what;
  }
}

TEST_F(SetBonus, ItemsNotWornOrNotCountingSwitchPartnersOff) {
  struct Case {
    const char* what;
    i32 subjectLocation;  // -1: moved to page 0
    u32 partnerFlags;     // flags of the worn partner
    bool beltAtSwap;
    u32 on;
  };
  const Case cases[] = {
      {"both worn", kGloves, 0, false, 0b01001},
      {"broken partner", kGloves, ITEMFLAG_BROKEN, false, 0b00001},
      {"inactive partner", kGloves, ITEMFLAG_INACTIVE, false, 0b00001},
      {"partner in a weapon-swap slot", kGloves, 0, true, 0b00001},
      {"subject in a page", -1, 0, false, 0},
      {"subject at a weapon-swap slot", kSwapRight, 0, false, 0},
  };
  for (const Case& c : cases) {
    Unit* p = NewPlayer();
    Unit* gloves = SetItem("GaleGloves");
    Unit* helm = SetItem("GaleHelm");
    Unit* belt = SetItem("GaleBelt");
    Wear(p, gloves, kGloves);
    Wear(p, helm, kHead);
    Wear(p, belt, kBelt);
    Refresh(p, gloves);
    ASSERT_EQ(PartnersOn(gloves), 0b01001u) << c.what;
    ITEMSDataSetFlags(belt, c.partnerFlags, 1);
    if (c.beltAtSwap) {
      INVENTORYRemoveItem(belt);
      ASSERT_EQ(INVENTORYPlaceItemAtBodyLoc(p->pInventory, belt, kSwapRight), 1);
    }
    if (c.subjectLocation != kGloves) {
      INVENTORYRemoveItem(gloves);
      if (c.subjectLocation < 0)
        ASSERT_EQ(INVENTORYAutoPlaceItemInPage(p->pInventory, gloves, 0, 0), 1) << c.what;
      else
        ASSERT_EQ(INVENTORYPlaceItemAtBodyLoc(p->pInventory, gloves, c.subjectLocation), 1) << c.what;
    }
    EXPECT_EQ(ITEMMODSUpdateSetItem(p, gloves, 0, 0), 1);
    EXPECT_EQ(PartnersOn(gloves), c.on) << c.what;
  }
}

TEST_F(SetBonus, MaskCountsWornSetItemsOfTheSameSet) {
  Unit* p = NewPlayer();
  Unit* gloves = SetItem("GaleGloves");
  Unit* helm = SetItem("GaleHelm");
  Wear(p, gloves, kGloves);
  Wear(p, helm, kHead);
  Wear(p, SetItem("ThornBoots"), kFeet);
  EXPECT_EQ(ITEMSGetEquippedSetMask(p, gloves, 1), 0b101u);
  EXPECT_EQ(ITEMSGetEquippedSetMask(p, gloves, 0), 0b001u);
  EXPECT_EQ(ITEMSGetEquippedSetMask(p, helm, 0), 0b100u);
  // Bad input answers 0.
  Unit* plain = NewItem("glv");
  Wear(p, plain, kLeftArm);
  EXPECT_EQ(ITEMSGetEquippedSetMask(nullptr, gloves, 1), 0u);
  EXPECT_EQ(ITEMSGetEquippedSetMask(p, plain, 1), 0u);
  EXPECT_EQ(ITEMSGetEquippedSetMask(NewUnit(UNIT_MONSTER), gloves, 1), 0u);  // no inventory
  EXPECT_EQ(ITEMSGetEquippedSetMask(p, p, 1), 0u);
  Unit* lone = SetItem("LoneItem");  // names no set
  EXPECT_EQ(ITEMSGetEquippedSetMask(p, lone, 1), 0u);
  EXPECT_EQ(ITEMSGetSetItemsRecord(plain), nullptr);
  Unit* pastTable = NewItem("glv");
  ITEMSSetQuality(pastTable, ITEM_QUALITY_SET);
  ITEMSSetFileIndex(pastTable, sgptDataTables->nNumSetItems);
  EXPECT_EQ(ITEMSGetSetItemsRecord(pastTable), nullptr);
  EXPECT_EQ(ITEMMODSUpdateSetPartnerStates(pastTable, 0x3F), 0);
  EXPECT_EQ(ITEMMODSUpdateSetPartnerStates(SetItem("GaleBoots"), 0x3F), 0);  // add func 0
  EXPECT_EQ(ITEMMODSUpdateSetPartnerStates(nullptr, 0x3F), 0);
}

TEST_F(SetBonus, WearerEarnsPartialAndFullModsByItemsWorn) {
  // The kit's partial mods give strength 1, 2, 4, ... in column order and the
  // full-set mods dexterity, so the sums show which were applied.
  struct Case {
    const char* what;
    std::vector<Worn> worn;
    i32 str, dex, enr, armor;
  };
  const Worn galeAll[] = {{"GaleHelm", kHead}, {"GaleMail", kTorso},  {"GaleGloves", kGloves},
                          {"GaleBoots", kFeet}, {"GaleBelt", kBelt}, {"GaleAmulet", kNeck}};
  const Case cases[] = {
      {"three of three: pairs 2 and the full set, never pair 3",
       {{"ThornBoots", kFeet}, {"ThornGloves", kGloves}, {"ThornHelm", kHead}}, 1 + 2, 1 + 2, 0, 0},
      {"two of three", {{"ThornBoots", kFeet}, {"ThornGloves", kGloves}}, 1 + 2, 0, 0, 0},
      {"one of three: the set id alone", {{"ThornHelm", kHead}}, 0, 0, 0, 0},
      {"two-item set complete: no partial mods", {{"DuskRing", kRightRing}, {"DuskBelt", kBelt}}, 0, 4, 0, 6},
      {"two-item set half", {{"DuskRing", kLeftRing}}, 0, 0, 0, 0},
      {"one-item set", {{"SparkBlade", kRightArm}}, 0, 0, 7, 0},
      // Pair 2b has no property: skipped alone. Full mods stop at the first
      // without one (the third), so dexterity 8 never comes.
      {"six of six", {galeAll, galeAll + 6}, 1 + 4 + 8 + 16 + 32 + 64 + 128, 1 + 2, 0, 0},
      {"five of six", {galeAll, galeAll + 5}, 1 + 4 + 8 + 16 + 32 + 64 + 128, 0, 0, 0},
      {"three of six", {galeAll, galeAll + 3}, 1 + 4 + 8, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Unit* p = NewPlayer();
    std::vector<Unit*> items;
    for (const Worn& w : c.worn) {
      items.push_back(SetItem(w.name));
      Wear(p, items.back(), w.location);
    }
    Refresh(p, items[0]);
    const i32 set = ITEMSGetSetItemsRecord(items[0])->nSet;
    ASSERT_EQ(BonusLists(p), 1) << c.what;
    StatList* l = BonusList(p, set);
    ASSERT_NE(l, nullptr) << c.what;
    EXPECT_EQ(StatsListGetStatLayer0(l, kStr), c.str) << c.what;
    EXPECT_EQ(StatsListGetStatLayer0(l, kDex), c.dex) << c.what;
    EXPECT_EQ(StatsListGetStatLayer0(l, kEnr), c.enr) << c.what;
    EXPECT_EQ(StatsListGetStatLayer0(l, kArmorPercent), c.armor) << c.what;
    EXPECT_EQ(StatsListGetOwnerId(l), items[0]->dwUnitId) << c.what;
    // The wearer's totals carry the list.
    EXPECT_EQ(StatsGetUnitStat(p, kDex, 0), 100 + c.dex) << c.what;
  }
}

TEST_F(SetBonus, BonusListIsRefilledInPlaceAndFreedWithTheLastItem) {
  Unit* p = NewPlayer();
  Unit* boots = SetItem("ThornBoots");
  Unit* gloves = SetItem("ThornGloves");
  Unit* helm = SetItem("ThornHelm");
  const i32 thorn = ITEMSGetSetItemsRecord(boots)->nSet;
  // Another set's list takes the first state.
  Wear(p, SetItem("SparkBlade"), kRightArm);
  Refresh(p, INVENTORYGetItemFromBodyLoc(p->pInventory, kRightArm));
  Wear(p, boots, kFeet);
  EXPECT_EQ(ITEMMODSUpdateSetItem(p, boots, 0, 0), 1);
  StatList* list = BonusList(p, thorn);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(StatsListGetState(list), SET_STATE_FIRST + 1);
  Wear(p, gloves, kGloves);
  Wear(p, helm, kHead);
  EXPECT_EQ(ITEMMODSUpdateSetItem(p, helm, 0, 0), 1);
  EXPECT_EQ(BonusList(p, thorn), list);
  EXPECT_EQ(StatsListGetState(list), SET_STATE_FIRST + 1);
  EXPECT_EQ(StatsListGetStatLayer0(list, kDex), 3);
  EXPECT_EQ(StatsGetUnitStat(p, kStr, 0), 100 + 3 + 2);  // pairs 2 and the blade's own strength

  // Mode 2 is refused and changes nothing.
  EXPECT_EQ(ITEMMODSUpdateSetBonusList(p, boots, 2), 0);
  EXPECT_EQ(BonusList(p, thorn), list);
  EXPECT_EQ(StatsListGetStatLayer0(list, kDex), 3);

  // Taking items off with (1, 0): the list goes with the call and comes back
  // only when a worn item is refreshed.
  INVENTORYRemoveItem(helm);
  StatsRemoveItemStats(p, helm);
  EXPECT_EQ(ITEMMODSUpdateSetItem(p, helm, 1, 0), 1);
  EXPECT_EQ(BonusList(p, thorn), nullptr);
  EXPECT_EQ(StatsGetUnitStat(p, kDex, 0), 100);
  EXPECT_EQ(ITEMMODSUpdateSetBonusList(p, helm, 1), 0);  // nothing left to remove
  EXPECT_EQ(ITEMMODSUpdateSetItem(p, boots, 0, 0), 1);
  ASSERT_NE(BonusList(p, thorn), nullptr);
  EXPECT_EQ(StatsListGetStatLayer0(BonusList(p, thorn), kDex), 0);
  EXPECT_EQ(StatsListGetStatLayer0(BonusList(p, thorn), kStr), 3);
  // (1, 1) also switches the item's partners for a mask of 0.
  ITEMMODSUpdateSetItem(p, gloves, 0, 0);
  ASSERT_EQ(PartnersOn(gloves), 0b1u);
  INVENTORYRemoveItem(gloves);
  EXPECT_EQ(ITEMMODSUpdateSetItem(p, gloves, 1, 1), 1);
  EXPECT_EQ(PartnersOn(gloves), 0u);
  EXPECT_EQ(BonusList(p, thorn), nullptr);
  EXPECT_EQ(ITEMMODSUpdateSetBonusList(p, boots, 1), 0);
  EXPECT_EQ(BonusLists(p), 1);  // the blade's
}

TEST_F(SetBonus, SeventhSetWornFindsNoFreeState) {
  Unit* p = NewPlayer();
  const Worn seven[] = {{"WardenHelm", kHead},  {"EmberAmulet", kNeck},   {"SevenSeal1", kRightRing},
                        {"GaleMail", kTorso},   {"ThornBoots", kFeet},    {"SparkBlade", kRightArm},
                        {"DuskRing", kLeftRing}};
  std::vector<Unit*> items;
  for (const Worn& w : seven) {
    items.push_back(SetItem(w.name));
    Wear(p, items.back(), w.location);
  }
  for (i32 i = 0; i < 6; ++i) EXPECT_EQ(ITEMMODSUpdateSetBonusList(p, items[i], 0), 1) << seven[i].name;
  EXPECT_EQ(ITEMMODSUpdateSetBonusList(p, items[6], 0), 0);
  EXPECT_EQ(ITEMMODSUpdateSetItem(p, items[6], 0, 0), 1);  // ran, whatever the list did
  EXPECT_EQ(BonusLists(p), 6);
  u32 states = 0;
  for (i32 i = 0; i < 6; ++i) {
    StatList* l = BonusList(p, ITEMSGetSetItemsRecord(items[i])->nSet);
    ASSERT_NE(l, nullptr) << seven[i].name;
    states |= 1u << (StatsListGetState(l) - SET_STATE_FIRST);
  }
  EXPECT_EQ(states, 0x3Fu);
  EXPECT_EQ(BonusList(p, ITEMSGetSetItemsRecord(items[6])->nSet), nullptr);
  // Freeing one state lets the seventh in.
  INVENTORYRemoveItem(items[5]);
  EXPECT_EQ(ITEMMODSUpdateSetItem(p, items[5], 1, 1), 1);
  EXPECT_EQ(ITEMMODSUpdateSetBonusList(p, items[6], 0), 1);
  EXPECT_NE(BonusList(p, ITEMSGetSetItemsRecord(items[6])->nSet), nullptr);
  EXPECT_EQ(StatsListGetStatCount(BonusList(p, ITEMSGetSetItemsRecord(items[6])->nSet)), 1);  // the set id
}

TEST_F(SetBonus, BadCallsAnswerZeroAndChangeNothing) {
  Unit* p = NewPlayer();
  Unit* gloves = SetItem("GaleGloves");
  Wear(p, gloves, kGloves);
  Unit* magic = NewItem("glv");
  ITEMSSetQuality(magic, ITEM_QUALITY_MAGIC);
  Unit* magicOwner = NewOwner(UNIT_ITEM, 0);
  ITEMSDataInit(nullptr, magicOwner);
  UnitAllocStaticPath(magicOwner, __FILE__, __LINE__);
  ITEMSSetQuality(magicOwner, ITEM_QUALITY_UNIQUE);
  Unit* lone = SetItem("LoneItem");
  struct Case {
    const char* what;
    Unit* owner;
    Unit* item;
    i32 mode;
  };
  const Case cases[] = {
      {"mode 2", p, gloves, 2},       {"negative mode", p, gloves, -1},   {"null owner", nullptr, gloves, 0},
      {"null item", p, nullptr, 0},   {"not an item", p, p, 0},           {"not a set item", p, magic, 0},
      {"owner a unique item", magicOwner, gloves, 0}, {"set id out of range", p, lone, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ITEMMODSUpdateSetBonusList(c.owner, c.item, c.mode), 0) << c.what;
    EXPECT_EQ(BonusLists(p), 0) << c.what;
  }
  EXPECT_EQ(ITEMMODSUpdateSetItem(nullptr, gloves, 0, 0), 0);
  EXPECT_EQ(ITEMMODSUpdateSetItem(p, nullptr, 0, 0), 0);
  EXPECT_EQ(ITEMMODSUpdateSetItem(p, p, 0, 0), 0);
  EXPECT_EQ(ITEMMODSUpdateSetItem(NewUnit(UNIT_MONSTER), gloves, 0, 0), 0);
  ITEMMODSApplySetBonuses(p, gloves, 0);  // state 0: nothing
  ITEMMODSApplySetBonuses(p, nullptr, SET_STATE_FIRST);
  EXPECT_EQ(StatsGetUnitStat(p, kStr, 0), 100);
}

// ---- rune words ----

TEST_F(RuneWordMods, SocketsSpellingAWordGetItsModsOnce) {
  struct Case {
    const char* what;
    const char* code;
    std::vector<const char*> fillers;
    i32 runeWordRow;  // -1: none
  };
  const Case cases[] = {
      {"two gems in a sword", "swd", {"gmr", "gms"}, 0},
      {"seven mods in a helm", "hlm", {"gms", "gms"}, 2},
      {"wrong order", "swd", {"gms", "gmr"}, -1},
      {"a thrown axe", "tax", {"gmr", "gms"}, -1},
  };
  for (const Case& c : cases) {
    Unit* it = NewItem(c.code);
    INVENTORYAlloc(nullptr, it);
    Unit* last = nullptr;
    for (const char* f : c.fillers) {
      last = NewItem(f);
      ASSERT_EQ(INVENTORYStoreItem(it->pInventory, last), 1);
    }
    StatsSetUnitStat(it, 194, static_cast<i32>(c.fillers.size()), 0);
    const u32 itemSeed = ITEMSDataGetHRand(it)->dwLow;
    const i32 applied = ITEMMODSApplyRuneWord(it, last);
    EXPECT_EQ(applied, c.runeWordRow >= 0 ? 1 : 0) << c.what;
    StatList* l = StatsGetListWithState(it, RUNEWORD_STATE);
    EXPECT_EQ(ITEMSDataTestFlags(it, ITEMFLAG_RUNEWORD) != 0, c.runeWordRow >= 0) << c.what;
    EXPECT_EQ(l != nullptr, c.runeWordRow >= 0) << c.what;
    EXPECT_EQ(ITEMSDataGetHRand(it)->dwLow, itemSeed) << c.what << ": the filler's seed rolls";
    if (!l) continue;
    EXPECT_EQ(StatsListGetFlags(l) & ITEM_PROPERTY_LIST_FLAGS, ITEM_PROPERTY_LIST_FLAGS) << c.what;
    const std::vector<StatEntry> before = [&] {
      std::vector<StatEntry> e(32);
      e.resize(static_cast<std::size_t>(StatsListCopyEntries(l, e.data(), 32)));
      return e;
    }();
    EXPECT_EQ(ITEMMODSApplyRuneWord(it, last), 0) << c.what;
    std::vector<StatEntry> after(32);
    after.resize(static_cast<std::size_t>(StatsListCopyEntries(l, after.data(), 32)));
    ASSERT_EQ(after.size(), before.size()) << c.what;
    for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].nValue, before[i].nValue) << c.what;
    if (c.runeWordRow == 2) {
      // str 1 and 6, enr 2, dex 3 and 7, vit 4, ac% 5: all seven mods.
      EXPECT_EQ(StatsListGetStatLayer0(l, kStr), 7);
      EXPECT_EQ(StatsListGetStatLayer0(l, kEnr), 2);
      EXPECT_EQ(StatsListGetStatLayer0(l, kDex), 10);
      EXPECT_EQ(StatsListGetStatLayer0(l, kVit), 4);
      EXPECT_EQ(StatsListGetStatLayer0(l, kArmorPercent), 5);
    }
  }
  EXPECT_EQ(ITEMMODSApplyRuneWord(nullptr, nullptr), 0);
  EXPECT_EQ(ITEMMODSApplyRuneWord(NewItem("swd"), nullptr), 0);  // no sockets filled
}

}  // namespace
