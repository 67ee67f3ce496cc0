// Stat lists: own entries and totals, child lists, item lists, the op rules,
// sweeps and reports; unit states on the same lists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "RulesTablesSupport.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/Units.h"

namespace {

using namespace rulestest;

// The op depth line is read from standard error.
const bool kLogEcho = (setenv("VQ_LOG_TO_STDERR", "1", 1), true);

// Hands out units that already have a stat list and frees them after the test. The fixture has the
// same name as the list type, so the tests write ::StatList when they mean a list. A child list
// that a test unlinks belongs to no unit any more, and the test frees it itself.
class StatList : public testing::Test {
 protected:
  Unit* NewUnit(u32 type, u32 id = 1) {
    Unit* u = UnitAlloc(nullptr, type, __FILE__, __LINE__);
    u->dwUnitId = id;
    StatsAllocUnitList(u, 0, nullptr, nullptr, __FILE__, __LINE__);
    // The order of creation counts: TearDown frees from the back, so a test has to make the holder
    // before the items that are linked under it.
    m_units.push_back(u);
    return u;
  }
  ::StatList* Child(Unit* owner, u32 flags = 0, i32 state = 0) {
    ::StatList* l = StatsAllocList(nullptr, flags, 0, owner->eType, owner->dwUnitId, __FILE__, __LINE__);
    // The list comes back unlinked. It counts in the owner's totals only after
    // StatsListLinkToUnit.
    StatsListSetState(l, state);
    return l;
  }
  void TearDown() override {
    // Items first: their lists are only detached when the holder goes.
    for (auto it = m_units.rbegin(); it != m_units.rend(); ++it) UnitFree(*it, __FILE__, __LINE__);
  }

  // Being a member, the tables outlive TearDown and are still there while the units free their
  // lists. A test that alters a row calls Rebuild before relying on it.
  RulesTables m_tables;
  std::vector<Unit*> m_units;
};

using UnitState = StatList;

TEST_F(StatList, OwnEntriesAndTotals) {
  Unit* p = NewUnit(UNIT_PLAYER);
  ::StatList* l = p->pStatList;
  // The steps run in sequence on one list, so each row starts from what the rows before it left.
  struct Step {
    const char* what;
    i32 stat, layer, set, add;  // add 0: set the value
    // The entry on the unit's own list, the total, and the number of own entries left after the
    // step.
    i32 own, total, ownCount;
  };
  // Armor on layer 0 goes 40, then 40 - 15 = 25, then 25 - 25 = 0, where its entry disappears. The
  // 5 on layer 3 is still there, so the count falls from 2 to 1 and not to 0.
  const Step steps[] = {
      {"set", kArmor, 0, 40, 0, 40, 40, 1},
      {"layers are separate keys", kArmor, 3, 5, 0, 5, 5, 2},
      {"add", kArmor, 0, 0, -15, 25, 25, 2},
      {"add to zero removes", kArmor, 0, 0, -25, 0, 0, 1},
      {"set to zero removes", kArmor, 3, 0, 0, 0, 0, 0},
      {"keepzero keeps its total", kKeepZero, 0, 7, 0, 7, 7, 1},
      {"", kKeepZero, 0, 0, 0, 0, 0, 0},
  };
  for (const Step& s : steps) {
    if (s.add)
      StatsListAddStat(l, s.stat, s.add, s.layer);
    else
      StatsListSetStatValue(l, s.stat, s.set, s.layer);
    EXPECT_EQ(StatsGetUnitBaseStat(p, s.stat, s.layer), s.own) << s.what;
    EXPECT_EQ(StatsGetUnitStat(p, s.stat, s.layer), s.total) << s.what;
    EXPECT_EQ(StatsListGetStatCount(l), s.ownCount) << s.what;
  }
  // The keepzero total stays as an entry of value 0.
  StatEntry totals[4];
  // The own entries are all gone by now, and yet one total is reported.
  ASSERT_EQ(StatsGetUnitTotals(p, totals, 4), 1);
  EXPECT_EQ(totals[0].wStatId, kKeepZero);
  EXPECT_EQ(totals[0].nValue, 0);
  // Unknown stats and null lists read 0 and change nothing.
  EXPECT_EQ(StatsListSetStatValue(l, 9999, 5, 0), 0);
  EXPECT_EQ(StatsListSetStatValue(l, -1, 5, 0), 0);
  EXPECT_EQ(StatsGetUnitStat(p, 9999, 0), 0);
  EXPECT_EQ(StatsGetUnitStat(nullptr, kArmor, 0), 0);
  EXPECT_EQ(StatsListSetStat(nullptr, kArmor, 1, 0), 0);
  // The result tells whether anything changed: writing 9 gives 1, writing the same 9 again gives
  // 0.
  EXPECT_EQ(StatsListSetStatValue(l, kArmor, 9, 0), 1);
  EXPECT_EQ(StatsListSetStatValue(l, kArmor, 9, 0), 0);
  // One own entry is left, so index 1 is already past the end and reads 0 like the others.
  for (i32 index : {-1, 1, 1000}) EXPECT_EQ(StatsListGetStatByIndex(l, index), 0) << index;
  EXPECT_EQ(StatsListGetStatByIndex(l, 0), 9);
}

TEST_F(StatList, MinimumReadsOnPlayersAndMonstersOnly) {
  // Absent hit points read minaccr << valshift on a player or monster list.
  struct Case {
    u32 type;
    i32 expect;
  };
  // 256 is the minimum of 1 shifted left by 8. Items and missiles have no such floor and read 0.
  for (Case c : {Case{UNIT_PLAYER, 256}, Case{UNIT_MONSTER, 256}, Case{UNIT_ITEM, 0}, Case{UNIT_MISSILE, 0}}) {
    Unit* u = NewUnit(c.type);
    EXPECT_EQ(StatsGetUnitStat(u, 6, 0), c.expect) << c.type;
    // The comparison is with minaccr itself: 1 raw unit is not below 1.
    StatsSetUnitStat(u, 6, 1, 0);
    EXPECT_EQ(StatsGetUnitStat(u, 6, 0), 1) << c.type;
  }
}

TEST_F(StatList, ChildListsAndTheInactiveChain) {
  Unit* m = NewUnit(UNIT_MONSTER);
  ::StatList* aura = Child(m, 0, 40);
  // Written before the link, so the 30 waits on the list; linking brings it in, for 10 + 30 = 40.
  StatsListSetStatValue(aura, kArmor, 30, 0);
  StatsSetUnitStat(m, kArmor, 10, 0);
  StatsListLinkToUnit(m, aura, 1);
  EXPECT_EQ(StatsGetUnitStat(m, kArmor, 0), 40);
  // The bonus is the total without the unit's own entry: 40 - 10 = 30.
  EXPECT_EQ(StatsGetUnitBonusStat(m, kArmor, 0), 30);
  // Writes on a linked child reach the totals.
  StatsListAddStat(aura, kArmor, 5, 0);
  EXPECT_EQ(StatsGetUnitStat(m, kArmor, 0), 45);
  EXPECT_EQ(StatsChangeSetInactiveFlag(m, 40, 1), 1);
  EXPECT_EQ(StatsGetUnitStat(m, kArmor, 0), 10);
  // The list of state 40 is already inactive, so a second call finds nothing to change and answers
  // 0.
  EXPECT_EQ(StatsChangeSetInactiveFlag(m, 40, 1), 0);
  // An inactive child's own writes stay with it.
  StatsListAddStat(aura, kArmor, 5, 0);
  EXPECT_EQ(StatsGetUnitStat(m, kArmor, 0), 10);
  EXPECT_EQ(StatsGetListWithState(m, 40), aura);
  // An inactive list leaves the totals but can still be found by its state, with or without asking
  // for the flag.
  EXPECT_EQ(StatsGetListWithStateAndFlag(m, 40, STATLIST_INACTIVE), aura);
  EXPECT_EQ(StatsChangeSetInactiveFlag(m, 40, 0), 1);
  // What was added while the list was inactive counts from now on: 10 of its own, 35 from before
  // and 5 more make 50.
  EXPECT_EQ(StatsGetUnitStat(m, kArmor, 0), 50);
  EXPECT_EQ(StatsChangeSetInactiveFlag(m, 41, 0), 0);
  StatsListUnlink(aura);
  EXPECT_EQ(StatsGetUnitStat(m, kArmor, 0), 10);
  EXPECT_EQ(StatsListGetParent(aura), nullptr);
  // After the unlink no unit holds this list, so the test has to free it.
  StatsListFree(aura);
}

TEST_F(StatList, ItemListsHoldBackDamageUntilApplied) {
  Unit* p = NewUnit(UNIT_PLAYER);
  Unit* item = NewUnit(UNIT_ITEM, 7);
  StatsSetUnitStat(item, kMinDamage, 12, 0);
  StatsSetUnitStat(item, kArmor, 20, 0);
  // A last argument of 0 links the item while holding its damage back: the armor counts at once,
  // the damage waits for StatsApplyItemList.
  StatsListLinkToUnit(p, item->pStatList, 0);
  EXPECT_EQ(StatsGetUnitStat(p, kArmor, 0), 20);
  EXPECT_EQ(StatsGetUnitStat(p, kMinDamage, 0), 0);
  // Starts at -1 so that the 0 expected below is known to have been written by the call.
  i32 applied = -1;
  EXPECT_EQ(StatsGetUnitParentListOwner(item, &applied), p);
  EXPECT_EQ(applied, 0);
  // Damage written while held stops at the item.
  StatsAddUnitStat(item, kMinDamage, 3, 0);
  EXPECT_EQ(StatsGetUnitStat(p, kMinDamage, 0), 0);
  EXPECT_EQ(StatsApplyItemList(p, item), 1);
  // The 3 added while the damage was held is included: 12 + 3 = 15.
  EXPECT_EQ(StatsGetUnitStat(p, kMinDamage, 0), 15);
  // Applying twice must not count the damage twice. The second call answers 0 and the total stays
  // at 15.
  EXPECT_EQ(StatsApplyItemList(p, item), 0);
  EXPECT_EQ(StatsGetUnitStat(p, kMinDamage, 0), 15);
  // Once applied, a write on the item goes straight through to the player: 15 + 1 = 16.
  StatsAddUnitStat(item, kMinDamage, 1, 0);
  EXPECT_EQ(StatsGetUnitStat(p, kMinDamage, 0), 16);
  EXPECT_EQ(StatsUnapplyItemList(p, item), 1);
  EXPECT_EQ(StatsGetUnitStat(p, kMinDamage, 0), 0);
  // A second withdrawal has nothing left to take.
  EXPECT_EQ(StatsUnapplyItemList(p, item), 1);
  EXPECT_EQ(StatsGetUnitStat(p, kMinDamage, 0), 0);
  // Withdrawing the damage leaves the armor alone.
  EXPECT_EQ(StatsGetUnitStat(p, kArmor, 0), 20);
  // Through two unit lists: a socketed gem's list under the item.
  Unit* gem = NewUnit(UNIT_ITEM, 8);
  StatsSetUnitStat(gem, kArmor, 4, 0);
  // The gem sits two lists below the player, and its 4 still reaches the top: 20 + 4 = 24.
  StatsListLinkToUnit(item, gem->pStatList, 1);
  EXPECT_EQ(StatsGetUnitStat(p, kArmor, 0), 24);
  StatsSetItemListActive(p, item, 1);
  EXPECT_EQ(StatsGetUnitStat(p, kMinDamage, 0), 16);
  // Takes the item's list off the player, and the gem's share goes with it. The count of 0 below
  // shows that no total is left behind.
  StatsRemoveItemStats(p, item);
  EXPECT_EQ(StatsGetUnitStat(p, kArmor, 0), 0);
  EXPECT_EQ(StatsGetUnitFullStatCount(p), 0);
}

TEST_F(StatList, HeldAndInactiveListsKeepTheirOwnTotals) {
  Unit* p = NewUnit(UNIT_PLAYER);
  Unit* item = NewUnit(UNIT_ITEM, 6);
  StatsSetUnitStat(item, kArmor, 5, 0);
  // The state number serves here as the handle by which StatsChangeSetInactiveFlag finds the list.
  StatsListSetState(item->pStatList, 50);
  StatsListLinkToUnit(p, item->pStatList, 1);
  ASSERT_EQ(StatsChangeSetInactiveFlag(p, 50, 1), 1);
  // Written while the item's list is inactive: its own totals follow, the
  // holder's do not until it is active again.
  StatsSetUnitStat(item, kArmor, 9, 0);
  EXPECT_EQ(StatsGetUnitStat(item, kArmor, 0), 9);
  EXPECT_EQ(StatsGetUnitStat(p, kArmor, 0), 0);
  ASSERT_EQ(StatsChangeSetInactiveFlag(p, 50, 0), 1);
  // The holder gets the current 9, not the 5 that counted before the list went inactive.
  EXPECT_EQ(StatsGetUnitStat(p, kArmor, 0), 9);
  // A plain child linked holding its damage back keeps holding it back when
  // its damage stats change.
  ::StatList* c = Child(p);
  StatsListSetStatValue(c, kMinDamage, 4, 0);
  StatsListLinkToUnit(p, c, 0);
  // A change of held damage must not slip through: the player's damage stays 0, while the armor
  // written next counts at once, 9 + 1 = 10.
  StatsListSetStatValue(c, kMinDamage, 6, 0);
  StatsListSetStatValue(c, kArmor, 1, 0);
  EXPECT_EQ(StatsGetUnitStat(p, kMinDamage, 0), 0);
  EXPECT_EQ(StatsGetUnitStat(p, kArmor, 0), 10);
  StatsListUnlink(c);
  // Unlinking may take off only what was put on. Subtracting the held 6 would leave the player at
  // -6.
  EXPECT_EQ(StatsGetUnitStat(p, kMinDamage, 0), 0);
  EXPECT_EQ(StatsGetUnitStat(p, kArmor, 0), 9);
  StatsListFree(c);
}

TEST_F(StatList, PlainListsNeverPassForUnitLists) {
  // The unit-list bit asks for fields a plain list does not have.
  Unit* m = NewUnit(UNIT_MONSTER);
  ::StatList* l = StatsAllocList(nullptr, STATLIST_UNIT | STATLIST_OVERLAY, 0, UNIT_MONSTER, 1, __FILE__, __LINE__);
  // The allocation drops the unit-list bit and keeps the other flag it was given.
  EXPECT_EQ(StatsListGetFlags(l), STATLIST_OVERLAY);
  // Setting the bit afterwards is refused too, so neither way can make a plain list pass for a
  // unit list.
  StatsListSetFlags(l, STATLIST_UNIT, 1);
  EXPECT_EQ(StatsListGetFlags(l) & STATLIST_UNIT, 0u);
  StatsListSetStatValue(l, kArmor, 3, 0);
  StatsListLinkToUnit(m, l, 1);
  EXPECT_EQ(StatsGetUnitStat(m, kArmor, 0), 3);
  // Questions that need the unit-list fields answer null for a plain list and do not read past it.
  EXPECT_EQ(StatsListGetOwnerUnit(l), nullptr);
  EXPECT_EQ(StatsListGetFirstChild(l, 0), nullptr);
}

TEST_F(StatList, LinkingUnderItselfLeavesItUnlinked) {
  Unit* p = NewUnit(UNIT_PLAYER);
  Unit* item = NewUnit(UNIT_ITEM, 2);
  // A list linked under itself would make every walk up its parents endless; the link is refused
  // and the parent stays null.
  StatsListLinkToUnit(item, item->pStatList, 1);
  EXPECT_EQ(StatsListGetParent(item->pStatList), nullptr);
  StatsListLinkToUnit(p, item->pStatList, 1);
  // The player's list under its own item would be a loop.
  StatsListLinkToUnit(item, p->pStatList, 1);
  EXPECT_EQ(StatsListGetParent(p->pStatList), nullptr);
  // The refused link leaves the earlier one as it was: the item is still under the player.
  EXPECT_EQ(StatsListGetParent(item->pStatList), p->pStatList);
}

TEST_F(StatList, ModifiedStatsOfPlayers) {
  Unit* p = NewUnit(UNIT_PLAYER);
  // Armor is listed twice and is still recorded once. Each stat gets its id plus one, which is
  // where the 7 of stat 6 further down comes from.
  for (i32 s : {kArmor, kArmor, 6, 8, 10, 13, 14, kLevel, kMinDamage}) StatsSetUnitStat(p, s, s + 1, 0);
  StatsSetUnitStat(p, kArmor, 99, 0);
  i32 n = 0;
  const u32* keys = StatsGetModifiedStats(p, &n);
  ASSERT_EQ(n, 2);  // saved stats only, not the vitals, experience or gold
  EXPECT_EQ(keys[0], StatKey(kLevel, 0));
  EXPECT_EQ(keys[1], StatKey(kArmor, 0));
  // Setting a recorded stat to 0 does not drop it from the record; it is reported below with the
  // value 0.
  StatsSetUnitStat(p, kLevel, 0, 0);
  std::vector<std::pair<i32, i32>> seen;
  // The lambda captures nothing so that it can be passed as a plain callback; the vector travels
  // through the context pointer.
  auto report = [](Unit*, i32 stat, i32 value, void* context) {
    static_cast<std::vector<std::pair<i32, i32>>*>(context)->push_back({stat, value});
  };
  StatsReportModifiedStats(p, &seen, report);
  EXPECT_EQ(seen, (std::vector<std::pair<i32, i32>>{{kLevel, 0}, {kArmor, 99}}));
  seen.clear();
  StatsReportSavedStat(p, &seen, kArmor, report);   // already recorded
  StatsReportSavedStat(p, &seen, 6, report);        // has its own entry
  EXPECT_EQ(seen, (std::vector<std::pair<i32, i32>>{{6, 7}}));
  // With a null context nothing may be reported, since the lambda would write through that
  // pointer.
  StatsReportModifiedStats(p, nullptr, report);
  StatsClearModifiedStats(p);
  StatsGetModifiedStats(p, &n);
  EXPECT_EQ(n, 0);
  // A monster records nothing.
  Unit* m = NewUnit(UNIT_MONSTER);
  // The same write on a player would be recorded.
  StatsSetUnitStat(m, kArmor, 5, 0);
  StatsGetModifiedStats(m, &n);
  EXPECT_EQ(n, 0);
}

TEST_F(StatList, TimedListsAndClampedVitals) {
  Unit* m = NewUnit(UNIT_MONSTER);
  ::StatList* a = Child(m);
  ::StatList* b = Child(m);
  // With 0 as the second argument each update counts a list down by one: a goes from 2 to 1 and
  // ends at 0, while b goes from 5 to 4 to 3.
  StatsListSetExpireFrame(a, 2);
  StatsListSetExpireFrame(b, 5);
  // The values 1 and 2 differ so that the total tells which lists are left: 3 for both, 2 for b
  // alone.
  StatsListSetStatValue(a, kArmor, 1, 0);
  StatsListSetStatValue(b, kArmor, 2, 0);
  StatsListLinkToUnit(m, a, 1);
  StatsListLinkToUnit(m, b, 1);
  StatsUpdateTimedLists(m, 0);
  EXPECT_EQ(StatsListGetExpireFrame(a), 1);
  EXPECT_EQ(StatsGetUnitStat(m, kArmor, 0), 3);
  StatsUpdateTimedLists(m, 0);  // a reaches 0 and ends
  EXPECT_EQ(StatsGetUnitStat(m, kArmor, 0), 2);
  EXPECT_EQ(StatsListGetExpireFrame(b), 3);
  StatsUpdateTimedLists(m, 2);
  EXPECT_EQ(StatsGetUnitStat(m, kArmor, 0), 2);
  // The call with 2 left b, which stood at 3, in place; the call with 3 ends it.
  StatsUpdateTimedLists(m, 3);
  EXPECT_EQ(StatsGetUnitStat(m, kArmor, 0), 0);

  struct Case {
    i32 value, max, after;
  };
  // The clamp only lowers: 900 with a maximum of 500 becomes 500, while 400 stays and is not
  // raised.
  for (Case c : {Case{900, 500, 500}, Case{400, 500, 400}, Case{500, 500, 500}}) {
    // Each of these stats has its maximum under the next id, so the three pairs are 6 and 7, 8 and
    // 9, 10 and 11.
    for (i32 v : {6, 8, 10}) {
      StatsSetUnitStat(m, v, c.value, 0);
      StatsSetUnitStat(m, v + 1, c.max, 0);
    }
    StatsClampVitals(m);
    for (i32 v : {6, 8, 10}) EXPECT_EQ(StatsGetUnitStat(m, v, 0), c.after) << v << " " << c.value;
  }
}

TEST_F(StatList, OpRules) {
  Unit* p = NewUnit(UNIT_PLAYER);
  // Op 1: armor + armor * percent / 100.
  StatsSetUnitStat(p, kArmor, 200, 0);
  StatsSetUnitStat(p, kArmorPercent, 50, 0);
  // 200 + 200 * 50 / 100 = 300. When the base then changes to 100, the total is worked out afresh
  // as 100 + 50 = 150.
  EXPECT_EQ(StatsGetUnitStat(p, kArmor, 0), 300);
  StatsSetUnitStat(p, kArmor, 100, 0);
  EXPECT_EQ(StatsGetUnitStat(p, kArmor, 0), 150);
  // Op 2: max hp + (source * level) >> 3, once the level is there.
  StatsSetUnitStat(p, 7, 1000, 0);
  StatsSetUnitStat(p, kHpPerLevel, 16, 0);
  // Without a level the source is multiplied by 0 and adds nothing.
  EXPECT_EQ(StatsGetUnitStat(p, 7, 0), 1000);
  StatsSetUnitStat(p, kLevel, 4, 0);
  // (16 * 4) >> 3 = 8 is added to the 1000.
  EXPECT_EQ(StatsGetUnitStat(p, 7, 0), 1008);
  EXPECT_EQ(StatsGetUnitCalcStat(p, 7), 1008);
  // Op 4 reads the level of the unit an item is linked under.
  Unit* item = NewUnit(UNIT_ITEM, 3);
  StatsSetUnitStat(item, kArmor, 10, 0);
  StatsSetUnitStat(item, kArmorPerOwnerLevel, 8, 0);
  EXPECT_EQ(StatsGetUnitStat(item, kArmor, 0), 10);
  StatsListLinkToUnit(p, item->pStatList, 1);
  // The player's level 4 counts, not one of the item's: 10 + 8 * 4 = 42. Once unlinked, the item
  // has no such level and falls back to 10.
  EXPECT_EQ(StatsGetUnitStat(item, kArmor, 0), 42);
  EXPECT_EQ(StatsListGetFlags(item->pStatList) & STATLIST_OWNER_OPS, STATLIST_OWNER_OPS);
  StatsListUnlink(item->pStatList);
  EXPECT_EQ(StatsGetUnitStat(item, kArmor, 0), 10);
  // The item's armor has left the player completely, so the 150 from before the link is back.
  EXPECT_EQ(StatsGetUnitStat(p, kArmor, 0), 150);
  // The percent-adjusted read: base + base * pct / 100 (+ the bonus).
  EXPECT_EQ(StatsGetUnitPercentAdjusted(p, kArmor, kLevel, 0), 104);
  // The percentage works on the stored base of 100, not on the total of 150: 100 + 100 * 4 / 100 =
  // 104. The last argument adds the bonus of 50, giving 154.
  EXPECT_EQ(StatsGetUnitPercentAdjusted(p, kArmor, kLevel, 1), 154);
  // A stat whose op counted keeps no total of its own.
  EXPECT_EQ(StatsGetUnitStat(p, kArmorPercent, 0), 0);
  EXPECT_EQ(StatsGetUnitBaseStat(p, kArmorPercent, 0), 50);
}

TEST_F(StatList, OutsizedShiftsFromTheTables) {
  // Shift counts are table bytes: 32 or more shift every bit out.
  m_tables.Stat(kLevel).nValShift = 40;
  m_tables.Stat(kHpPerLevel).nOpParam = 200;
  m_tables.Stat(6).nValShift = 255;
  // The rows were changed in place; the rebuild makes the new shifts take effect before the unit
  // is made.
  m_tables.Rebuild();
  Unit* p = NewUnit(UNIT_PLAYER);
  StatsSetUnitStat(p, 7, 1000, 0);
  StatsSetUnitStat(p, kLevel, 0x7FFFFFFF, 0);
  StatsSetUnitStat(p, kHpPerLevel, 16, 0);
  // Shifted by 40 the level becomes 0, so the per-level stat has nothing to multiply.
  EXPECT_EQ(StatsGetUnitStat(p, 7, 0), 1000);
  // The minimum for hit points is shifted out as well, so an absent stat reads 0 in place of 256.
  EXPECT_EQ(StatsGetUnitStat(p, 6, 0), 0);
  // Only the level's shift is put back. The op parameter stays at 200, so the product is shifted
  // right past its whole width: a positive one becomes 0, a negative one -1.
  m_tables.Stat(kLevel).nValShift = 0;
  m_tables.Rebuild();
  StatsSetUnitStat(p, kHpPerLevel, 17, 0);
  EXPECT_EQ(StatsGetUnitStat(p, 7, 0), 1000);  // 17 * level wraps to a positive word: 0 after the shift
  // 2 * 0x7FFFFFFF is -2 as a 32-bit word. Shifting it leaves -1, and 1000 - 1 = 999.
  StatsSetUnitStat(p, kHpPerLevel, 2, 0);
  EXPECT_EQ(StatsGetUnitStat(p, 7, 0), 999);  // 2 * level wraps negative: -1 after the shift
}

TEST_F(StatList, OpCyclesStopAtTheDepthLimit) {
  Unit* p = NewUnit(UNIT_PLAYER);
  testing::internal::CaptureStderr();
  // The ops of these two stats feed each other, so without a depth limit a write would never
  // finish. The largest i32 also drives the sums to wrap on the way.
  StatsSetUnitStat(p, kCycleA, 0x7FFFFFFF, 0);
  StatsSetUnitStat(p, kCycleB, 0x7FFFFFFF, 0);
  // Read while stderr is still captured: the count of two lines below shows that a read adds none.
  i32 a = StatsGetUnitStat(p, kCycleA, 0);
  std::string err = testing::internal::GetCapturedStderr();
  std::size_t lines = 0;
  for (std::size_t at = err.find("nest deeper"); at != std::string::npos; at = err.find("nest deeper", at + 1)) ++lines;
  // One line for each write that reached the limit, naming both stats.
  EXPECT_EQ(lines, 2u) << err;
  EXPECT_NE(err.find("stats 200 and 201"), std::string::npos) << err;
  // The exact value depends on where the cycle is cut, so the test asks just for one that is not
  // 0.
  EXPECT_NE(a, 0);
  StatsSetUnitStat(p, kCycleA, 0, 0);
  StatsSetUnitStat(p, kCycleB, 0, 0);
}

TEST_F(StatList, SweepsSurviveRemoveCallbacks) {
  // A remove callback that frees the next list of the chain.
  static ::StatList* victim = nullptr;
  auto freeVictim = [](Unit*, i32, ::StatList*) {
    if (victim) {
      ::StatList* v = victim;
      // Cleared before the free, so a further call of the callback finds null and cannot free the
      // list twice.
      victim = nullptr;
      StatsListFree(v);
    }
  };
  // Three functions walk the same kind of chain, one in each round: the state update, the timed
  // update and the removal on death.
  for (int sweep = 0; sweep < 3; ++sweep) {
    Unit* m = NewUnit(UNIT_MONSTER, 10 + sweep);
    ::StatList* keep = Child(m, STATLIST_KEEP);
    ::StatList* second = Child(m, STATLIST_REMOVE_PENDING | STATLIST_TIMED, 0);
    ::StatList* first = Child(m, STATLIST_REMOVE_PENDING | STATLIST_TIMED, 0);
    // Both lists that go carry armor, 3 and 4, so a total of 0 afterwards shows that both were
    // withdrawn.
    StatsListSetStatValue(second, kArmor, 3, 0);
    StatsListSetStatValue(first, kArmor, 4, 0);
    StatsListLinkToUnit(m, keep, 1);
    StatsListLinkToUnit(m, second, 1);
    StatsListLinkToUnit(m, first, 1);  // first heads the chain, then second
    // While first is being removed its callback frees second, the next in the chain. A sweep that
    // fetched the next pointer before the callback would step onto freed memory.
    StatsListSetRemoveCallback(first, freeVictim);
    victim = second;
    if (sweep == 0) StatsUpdateUnitStates(m);
    if (sweep == 1) StatsUpdateTimedLists(m, 100);
    if (sweep == 2) StatsRemoveListsOnDeath(m);
    EXPECT_EQ(StatsGetUnitStat(m, kArmor, 0), 0) << sweep;
    // The list with the keep flag has to survive all three sweeps and now heads the chain.
    EXPECT_EQ(StatsListGetFirstChild(m->pStatList, 0), keep) << sweep;
  }
}

TEST_F(StatList, DeathKeepsOnlyListsThatStay) {
  Unit* m = NewUnit(UNIT_MONSTER);
  Unit* item = NewUnit(UNIT_ITEM, 4);
  ::StatList* stays = Child(m, 0, kMonsterStays);
  ::StatList* overlay = Child(m, STATLIST_OVERLAY);
  ::StatList* goes = Child(m, 0, kCurse);
  ::StatList* playerState = Child(m, 0, kPlayerStays);
  // Each link goes to the front of the chain, so a walk meets the lists in the reverse of this
  // order.
  for (::StatList* l : {stays, overlay, goes, playerState}) StatsListLinkToUnit(m, l, 1);
  StatsListLinkToUnit(m, item->pStatList, 1);
  StatsRemoveListsOnDeath(m);
  std::vector<::StatList*> left;
  for (::StatList* c = StatsListGetFirstChild(m->pStatList, 0); c; c = StatsListGetNext(c)) left.push_back(c);
  // The list of the player's staying state goes, because the unit is a monster and its own group
  // decides. The item's list stays without a state or a flag.
  EXPECT_EQ(left, (std::vector<::StatList*>{item->pStatList, overlay, stays}));
}

TEST_F(StatList, ChangeCallbackOnFlaggedStats) {
  // Made by hand and not with NewUnit, because the callback and its context have to be given when
  // the unit list is allocated.
  Unit* u = UnitAlloc(nullptr, UNIT_MONSTER, __FILE__, __LINE__);
  m_units.push_back(u);
  std::vector<std::pair<i32, i32>> changes;
  StatsAllocUnitList(
      u, 0,
      [](void* c, Unit*, Unit*, u32, i32 oldValue, i32 newValue) {
        static_cast<std::vector<std::pair<i32, i32>>*>(c)->push_back({oldValue, newValue});
      },
      &changes, __FILE__, __LINE__);
  StatsSetUnitStat(u, kCallback, 5, 0);
  StatsSetUnitStat(u, kArmor, 5, 0);
  StatsAddUnitStat(u, kCallback, -5, 0);
  // Two changes for three writes: armor does not carry the callback flag and is passed over. The
  // removal to 0 is reported like any other change.
  EXPECT_EQ(changes, (std::vector<std::pair<i32, i32>>{{0, 5}, {5, 0}}));
}

TEST_F(StatList, TimeOfDayValues) {
  // Packs the period into bits 0 and 1, the low value from bit 2 and the high value from bit 12.
  // Adding 256 keeps negative values storable: -50 goes in as 206.
  auto pack = [](i32 period, i32 low, i32 high) {
    return period | ((low + 256) << 2) | ((high + 256) << 12);
  };
  struct Case {
    i32 period, low, high, t, value;
  };
  // The value falls evenly from high at the peak to low at a distance of 180: with 0 and 180, a
  // distance of 90 gives 90. At 270 the distance folds back to 90. For the rounding, 7 goes to 0
  // and gives 180, while 8 goes to 15 and gives 165.
  const Case cases[] = {
      {0, 0, 180, 0, 180},     // at its peak
      {0, 0, 180, 180, 0},     // half a cycle away
      {0, 0, 180, 90, 90},
      {1, -50, 100, 90, 100},  // the peak moves by 90 a period
      {0, 0, 180, 270, 90},    // past 180 the distance folds back
      {0, 0, 180, 359, 179},   // 359 and more count as 1
      {0, 0, 180, 7, 180},     // rounded to a multiple of 15
      {0, 0, 180, 8, 165},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StatsGetTimeOfDayValue(pack(c.period, c.low, c.high), c.t), c.value) << c.t << " " << c.period;
}

// ---- unit states ----

TEST_F(UnitState, BitsAndUpdateBits) {
  Unit* m = NewUnit(UNIT_MONSTER);
  UnitSetState(m, kCurse, 1);
  // Setting a state that is already set must change nothing that the checks below can see.
  UnitSetState(m, kCurse, 1);
  EXPECT_NE(UnitHasState(m, kCurse), 0);
  EXPECT_EQ(UnitTestStateUpdateBit(m, kCurse), 1);
  UnitClearStateUpdateBits(m);
  EXPECT_EQ(UnitHasStateUpdateBits(m), 0);
  UnitSetState(m, 45, 0);  // never set: nothing changes
  EXPECT_EQ(UnitHasStateUpdateBits(m), 0);
  EXPECT_EQ(StatesIsCurse(kCurse), 1);
  EXPECT_EQ(StatesIsCurable(kCurse), 1);
  EXPECT_EQ(StatsUnitHasStateFlag(m, 11), 1);
  for (i32 g : {40, -1, 1000}) EXPECT_EQ(StatsUnitHasStateFlag(m, g), 0) << g;
  // One block holds 32 states, and adding 31 rounds up so that a part-filled block still counts.
  EXPECT_EQ(StatesGetBlockCount(), (kNumStates + 31) / 32);
  // Ids outside the table are ignored, never a write past the bit arrays.
  for (i32 s : {kNumStates, 255, 4096, -1, -33}) {
    UnitSetState(m, s, 1);
    // The three ways of writing a bit are tried on every bad id, since each has to check the range
    // itself.
    StatsSetStateBit(m, s, 1);
    UnitSetStateUpdateBit(m, s, 1);
    EXPECT_EQ(StatsTestStateBit(m, s), 0) << s;
    EXPECT_EQ(UnitTestStateUpdateBit(m, s), 0) << s;
    EXPECT_EQ(StatesIsCurse(s), 0) << s;
  }
  // The update bits were cleared before the loop, so this shows that none of the bad ids landed on
  // a neighbouring bit.
  EXPECT_EQ(UnitHasStateUpdateBits(m), 0);
}

TEST_F(UnitState, OnlyMoversHaveStates) {
  struct Case {
    u32 type;
    i32 has;
  };
  for (Case c : {Case{UNIT_PLAYER, 1}, Case{UNIT_MONSTER, 1}, Case{UNIT_MISSILE, 1}, Case{UNIT_OBJECT, 0},
                 Case{UNIT_ITEM, 0}, Case{UNIT_ROOMTILE, 0}}) {
    Unit* u = NewUnit(c.type);
    UnitSetState(u, kCurse, 1);
    // The bit is stored for every type in the table; UnitHasState is what hides it on objects,
    // items and room tiles.
    EXPECT_NE(StatsTestStateBit(u, kCurse), 0) << c.type;
    EXPECT_EQ(UnitHasState(u, kCurse), c.has) << c.type;
  }
  EXPECT_EQ(UnitHasState(nullptr, kCurse), 0);
  // A null unit has no array to hand back, so this halts, while UnitHasState above simply answers
  // 0.
  EXPECT_EXIT(UnitGetStateUpdateBits(nullptr), testing::ExitedWithCode(255), "");
}

TEST_F(UnitState, DisguiseFollowsTheLastDisguiseState) {
  Unit* p = NewUnit(UNIT_PLAYER);
  UnitSetState(p, kDisguiseA, 1);
  UnitSetState(p, kDisguiseB, 1);
  EXPECT_EQ(UnitIsDisguised(p), 1);
  // Taking one of the two states away must not end the disguise while the other is still set.
  UnitSetState(p, kDisguiseA, 0);
  EXPECT_EQ(UnitIsDisguised(p), 1);
  UnitSetState(p, kDisguiseB, 0);
  EXPECT_EQ(UnitIsDisguised(p), 0);
  EXPECT_EQ(UnitIsDisguised(nullptr), 0);
}

TEST_F(UnitState, DeathKeepsTheStayingGroup) {
  struct Case {
    u32 type;
    // The boss argument passed on death, and the one state of the four that is expected to remain.
    i32 boss, kept;
  };
  // A boss goes by its own group: the state that stays on an ordinary monster is removed from it.
  for (Case c : {Case{UNIT_PLAYER, 0, kPlayerStays}, Case{UNIT_MONSTER, 0, kMonsterStays},
                 Case{UNIT_MONSTER, 1, kBossStays}}) {
    Unit* u = NewUnit(c.type);
    for (i32 s : {kPlayerStays, kMonsterStays, kBossStays, kCurse}) UnitSetState(u, s, 1);
    // Cleared first, so that the update bits seen afterwards come from the death alone.
    UnitClearStateUpdateBits(u);
    UnitClearStatesOnDeath(u, c.boss);
    for (i32 s : {kPlayerStays, kMonsterStays, kBossStays, kCurse}) {
      EXPECT_EQ(StatsTestStateBit(u, s) != 0, s == c.kept) << c.type << " " << s;
      // Each removed state is marked as changed, while the one that stays is not touched and keeps
      // its update bit clear.
      EXPECT_EQ(UnitTestStateUpdateBit(u, s), s == c.kept ? 0 : 1) << c.type << " " << s;
    }
    // This question takes no boss argument, so the boss row too is answered by the ordinary
    // monster group.
    EXPECT_EQ(StatesStaysOnDeath(u, c.type == UNIT_MONSTER ? kMonsterStays : kPlayerStays), 1);
  }
  EXPECT_EQ(StatesStaysOnDeath(nullptr, kPlayerStays), 1);
  // The first id past the table answers 0 and reads nothing outside it.
  EXPECT_EQ(StatesStaysOnDeath(nullptr, kNumStates), 0);
}

}  // namespace
