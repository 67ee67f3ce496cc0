// The unit record: allocation, the null-safe accessors and their defaults,
// owner and overlay lists, skill shortcuts; the player data.
#include <gtest/gtest.h>

#include <cstring>

#include "RulesTablesSupport.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/QuestRecord/QuestRecord.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/Units.h"
#include "VqCommon/WayPoint/WayPoint.h"

namespace {

using namespace rulestest;

// Units made through New are collected and freed after each test. TearDown runs before the
// fixture's members are destroyed, so the rule tables still stand while the units go.
class UnitRecord : public testing::Test {
 protected:
  // Class and id are written after UnitAlloc returns, so the allocation itself never sees them.
  // Ids default to 1 and are not unique; tests that compare ids pass their own.
  Unit* New(u32 type, i32 classId = 0, u32 id = 1) {
    Unit* u = UnitAlloc(nullptr, type, __FILE__, __LINE__);
    u->dwClassId = classId;
    u->dwUnitId = id;
    m_units.push_back(u);
    return u;
  }
  void TearDown() override {
    for (Unit* u : m_units) {
      // PlayerDataFree halts on a player without data, so the pointer is checked first. The data
      // has to go before UnitFree, which gives up the record that points to it.
      if (u->eType == UNIT_PLAYER && u->uTypeData) PlayerDataFree(nullptr, u, __FILE__, __LINE__);
      UnitFree(u, __FILE__, __LINE__);
    }
  }
  RulesTables m_tables;
  std::vector<Unit*> m_units;
};

// An empty subclass gives the player data tests a suite name of their own while they share New and
// TearDown.
class PlayerDataTest : public UnitRecord {};

TEST_F(UnitRecord, NullUnitsAnswerTheDefaults) {
  // The defaults differ by accessor: the type answers 6, the id all ones and the class -1, while
  // mode and flag tests answer 0. Class 0 is a real class here, so it could not serve as the
  // answer for no unit.
  EXPECT_EQ(UnitGetType(nullptr), 6u);
  EXPECT_EQ(UnitGetId(nullptr), 0xFFFFFFFFu);
  EXPECT_EQ(UnitGetClassId(nullptr), -1);
  EXPECT_EQ(UnitGetMode(nullptr), 0u);
  EXPECT_EQ(UnitGetMemoryPool(nullptr), nullptr);
  EXPECT_EQ(UnitTestFlag(nullptr, ~0u), 0);
  EXPECT_EQ(UnitTestFlagEx(nullptr, ~0u), 0);
  // These setters return nothing to compare; the check is that the process survives them. Clearing
  // the update flag on a null unit is tolerated, while setting it halts, as FlagsAndUpdateRequests
  // shows.
  UnitSetFlagEx(nullptr, 1, 1);
  UnitSetUpdateFlags(nullptr, 0);
  UnitSetOwner(nullptr, nullptr);
  UnitSetOwnerTypeAndId(nullptr, 1, 2);
  EXPECT_EQ(MonsterGetName(nullptr), nullptr);
  EXPECT_EQ(MonsterGetComponents(nullptr), nullptr);
  // Both outputs start at 5, a value that is neither default, so the checks prove that a null
  // player still gets both written.
  i32 skill = 5;
  u32 owner = 5;
  PlayerGetRememberedRightSkill(nullptr, &skill, &owner);
  EXPECT_EQ(skill, 0);
  EXPECT_EQ(owner, 0xFFFFFFFFu);
}

TEST_F(UnitRecord, AllocationGivesMonstersTheirData) {
  for (u32 type : {UNIT_PLAYER, UNIT_MONSTER, UNIT_OBJECT, UNIT_MISSILE, UNIT_ITEM, UNIT_ROOMTILE}) {
    Unit* u = New(type);
    EXPECT_EQ(UnitGetType(u), type);
    EXPECT_EQ(u->pMemPool, nullptr);
    // Only monsters leave UnitAlloc with type data. Tests for the other types must attach it
    // themselves, as they do for objects and players.
    if (type != UNIT_MONSTER) {
      EXPECT_EQ(u->uTypeData, nullptr) << type;
      continue;
    }
    ASSERT_NE(u->uTypeData, nullptr);
    MonsterData zero;
    std::memset(&zero, 0, sizeof(zero));
    // The comparison covers every byte of the struct, so the whole block must come back zeroed and
    // not just some fields.
    EXPECT_EQ(std::memcmp(u->uTypeData, &zero, sizeof(zero)), 0);
    EXPECT_EQ(MonsterGetComponents(u), static_cast<MonsterData*>(u->uTypeData)->anComponents);
  }
  Unit* item = New(UNIT_ITEM);
  UnitAllocStaticPath(item, __FILE__, __LINE__);
  void* path = item->hPath;
  // A second call that allocated again would change hPath and lose the first block, hence the
  // pointer comparison.
  UnitAllocStaticPath(item, __FILE__, __LINE__);  // only once
  EXPECT_EQ(item->hPath, path);
  EXPECT_EQ(static_cast<StaticPath*>(path)->pRoom, nullptr);
  // The fixture's TearDown frees no static path of its own, so the test gives it back here.
  UnitFreeStaticPath(item, __FILE__, __LINE__);
}

TEST_F(UnitRecord, FlagsAndUpdateRequests) {
  Unit* p = New(UNIT_PLAYER);
  Unit* m = New(UNIT_MONSTER);
  UnitSetUpdateFlags(p, 1);
  UnitSetUpdateFlags(m, 1);
  // One request raises two bits on a player but only the lower one on a monster; the mask 3 covers
  // both.
  EXPECT_EQ(p->dwFlagsEx & 3u, 3u);
  EXPECT_EQ(m->dwFlagsEx & 3u, 1u);
  // Clearing drops only the general bit. The player bit stays set until something else clears it.
  UnitSetUpdateFlags(p, 0);
  EXPECT_EQ(UnitTestFlagEx(p, UNIT_FLAGEX_UPDATE), 0);
  EXPECT_EQ(UnitTestFlagEx(p, UNIT_FLAGEX_UPDATE_PLAYER), 1);
  UnitSetFlagEx(m, 0x30, 1);
  UnitSetFlagEx(m, 0x10, 0);
  // Setting 0x30 and then clearing 0x10 must leave 0x20: only the bits of the mask change, and the
  // others are kept.
  EXPECT_EQ(m->dwFlagsEx & 0x30u, 0x20u);
  m->dwFlags = 0x4;
  // One shared bit is enough: 0x4 against the mask 0xC leaves 0x4, and the answer is brought down
  // to 1 and not returned as the raw bits.
  EXPECT_EQ(UnitTestFlag(m, 0xC), 1);
  EXPECT_EQ(UnitTestFlag(m, 0x8), 0);
  // EXPECT_EXIT runs the call in a child process, so the halt with code 255 ends the child and the
  // test goes on.
  EXPECT_EXIT(UnitSetUpdateFlags(nullptr, 1), testing::ExitedWithCode(255), "");
}

TEST_F(UnitRecord, InventoryRows) {
  struct Case {
    u32 type;
    i32 classId;
    u8 page;
    i32 expansion, row;
  };
  // For a player the pages 1 to 4 pick the row before the class does: class 2 gives 6, 7 and 9,
  // and page 4 gives 12 with the expansion and 8 without. Pages 0 and 9 fall through to the class,
  // so class 5 gives 14 and class 6 gives 15. Classes outside the range, other objects and items
  // give -1.
  const Case cases[] = {
      {UNIT_PLAYER, 2, 1, 0, 6},   {UNIT_PLAYER, 2, 2, 0, 7},    {UNIT_PLAYER, 2, 3, 0, 9},
      {UNIT_PLAYER, 2, 4, 1, 12},  {UNIT_PLAYER, 2, 4, 0, 8},    {UNIT_PLAYER, 4, 0, 0, 4},
      {UNIT_PLAYER, 5, 0, 0, 14},  {UNIT_PLAYER, 6, 9, 0, 15},   {UNIT_PLAYER, 7, 0, 0, -1},
      {UNIT_PLAYER, -1, 0, 0, -1}, {UNIT_MONSTER, 40, 1, 0, 5},  {UNIT_OBJECT, 338, 0, 0, 10},
      {UNIT_OBJECT, 339, 0, 0, 11}, {UNIT_OBJECT, 5, 0, 0, -1},  {UNIT_ITEM, 0, 1, 0, -1},
  };
  for (const Case& c : cases) {
    Unit* u = New(c.type, c.classId);
    EXPECT_EQ(UnitGetInventoryRecordIndex(u, c.page, c.expansion), c.row) << c.type << " " << c.classId;
  }
  EXPECT_EXIT(UnitGetInventoryRecordIndex(nullptr, 0, 0), testing::ExitedWithCode(255), "");
}

TEST_F(UnitRecord, OwnerTravelsInAStateList) {
  Unit* missile = New(UNIT_MISSILE, 0, 9);
  Unit* owner = New(UNIT_MONSTER, 0, 33);
  // Without a stat list only the fields change.
  UnitSetOwner(missile, owner);
  EXPECT_EQ(missile->dwOwnerType, UNIT_MONSTER);
  EXPECT_EQ(missile->dwOwnerId, 33u);
  EXPECT_EQ(UnitTestFlagEx(missile, UNIT_FLAGEX_HAS_OWNER), 1);
  // Clearing the owner zeroes both fields and drops the flag, so code that asks whether there is
  // an owner can rely on the flag and need not interpret an id of 0.
  UnitSetOwner(missile, nullptr);
  EXPECT_EQ(missile->dwOwnerType, 0u);
  EXPECT_EQ(missile->dwOwnerId, 0u);
  EXPECT_EQ(UnitTestFlagEx(missile, UNIT_FLAGEX_HAS_OWNER), 0);

  // With a stat list attached the owner is also kept in a list of its own, marked with the owner
  // state and holding type and id as stats, next to the plain fields.
  StatsAllocUnitList(missile, 0, nullptr, nullptr, __FILE__, __LINE__);
  UnitSetOwner(missile, owner);
  EXPECT_NE(UnitHasState(missile, UNIT_OWNER_STATE), 0);
  EXPECT_EQ(StatsGetUnitStat(missile, STATS_UNIT_OWNER_TYPE, 0), 1);
  EXPECT_EQ(StatsGetUnitStat(missile, STATS_UNIT_OWNER_ID, 0), 33);
  ::StatList* first = StatsGetListWithState(missile, UNIT_OWNER_STATE);
  UnitSetOwnerTypeAndId(missile, UNIT_PLAYER, 4);  // the same list again
  // The pointer must stay the same: a new list on each change would leave two lists with the owner
  // state on one unit.
  EXPECT_EQ(StatsGetListWithState(missile, UNIT_OWNER_STATE), first);
  EXPECT_EQ(StatsGetUnitStat(missile, STATS_UNIT_OWNER_ID, 0), 4);
  // Taking the owner away removes the whole list, so the state is gone and the id stat reads 0
  // again.
  UnitSetOwner(missile, nullptr);
  EXPECT_EQ(UnitHasState(missile, UNIT_OWNER_STATE), 0);
  EXPECT_EQ(StatsGetListWithState(missile, UNIT_OWNER_STATE), nullptr);
  EXPECT_EQ(StatsGetUnitStat(missile, STATS_UNIT_OWNER_ID, 0), 0);

  UnitSetLastAttacker(missile, owner);
  EXPECT_EQ(missile->dwLastAttackerId, 33u);
  EXPECT_EQ(UnitTestFlagEx(missile, UNIT_FLAGEX_HAS_ATTACKER), 1);
  UnitSetLastAttacker(missile, nullptr);
  EXPECT_EQ(missile->dwLastAttackerId, 0u);
  EXPECT_EQ(UnitTestFlagEx(missile, UNIT_FLAGEX_HAS_ATTACKER), 0);
  // Unlike UnitSetOwner, which ignores a null unit, the attacker setter halts on one. Only the
  // attacker itself may be null.
  EXPECT_EXIT(UnitSetLastAttacker(nullptr, owner), testing::ExitedWithCode(255), "");
}

TEST_F(UnitRecord, OverlayWithinTheTable) {
  Unit* m = New(UNIT_MONSTER);
  StatsAllocUnitList(m, 0, nullptr, nullptr, __FILE__, __LINE__);
  // The two values just outside the table, its row count and -1, must leave no trace: no list is
  // made and the changed mark stays 0.
  for (i32 bad : {kNumOverlays, -1}) {
    UnitSetOverlay(m, bad, 0);
    EXPECT_EQ(StatsGetListWithFlag(m, STATLIST_OVERLAY), nullptr) << bad;
    EXPECT_EQ(StatsGetOverlayChanged(m), 0);
  }
  UnitSetOverlay(m, 2, 77);
  ::StatList* o = StatsGetListWithFlag(m, STATLIST_OVERLAY);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(StatsGetUnitStat(m, STATS_OVERLAY, 0), 2);
  EXPECT_EQ(StatsGetOverlayChanged(m), 1);
  // A second overlay overwrites the stat in the existing list, so 2 becomes 1 and the list pointer
  // stays.
  UnitSetOverlay(m, 1, 0);
  EXPECT_EQ(StatsGetListWithFlag(m, STATLIST_OVERLAY), o);
  EXPECT_EQ(StatsGetUnitStat(m, STATS_OVERLAY, 0), 1);
  // Clearing resets both the changed mark and the stat, so a reader sees the same values as before
  // the first overlay.
  StatsClearOverlayList(m);
  EXPECT_EQ(StatsGetOverlayChanged(m), 0);
  EXPECT_EQ(StatsGetUnitStat(m, STATS_OVERLAY, 0), 0);
}

TEST_F(UnitRecord, ObjectsAndMonsters) {
  Unit* o = New(UNIT_OBJECT, 12);
  ObjectData data;
  std::memset(&data, 0, sizeof(data));
  // The data lives on the stack of this test, while the unit lasts until TearDown. The pointer is
  // therefore taken off again before the test ends.
  o->uTypeData = &data;
  ObjectSetParam(o, 77);
  ObjectSetInteractType(o, 0x12);
  EXPECT_EQ(ObjectGetParam(o), 77u);
  EXPECT_EQ(ObjectGetInteractType(o), 0x12);
  // 0x12 is 0x10 plus 0x02, so the mask 0x02 meets a set bit and 0x01 does not.
  EXPECT_EQ(ObjectTestInteractType(o, 0x02), 1);
  EXPECT_EQ(ObjectTestInteractType(o, 0x01), 0);
  int block = 0;
  ObjectSetServerData(o, &block);
  EXPECT_EQ(ObjectGetServerData(o), &block);
  o->uTypeData = nullptr;

  Unit* m = New(UNIT_MONSTER);
  EXPECT_EXIT(ObjectGetTxt(m), testing::ExitedWithCode(255), "");
  EXPECT_EXIT(ObjectGetParam(nullptr), testing::ExitedWithCode(255), "");
  // A second name replaces the first, which is freed (the leak checker sees it).
  MonsterSetName(m, u"Grub");
  MonsterSetName(m, u"Old Grub");
  EXPECT_EQ(std::u16string(MonsterGetName(m)), u"Old Grub");
  // A null name is ignored and does not erase the one already set.
  MonsterSetName(m, nullptr);
  EXPECT_EQ(std::u16string(MonsterGetName(m)), u"Old Grub");
  Unit* p = New(UNIT_PLAYER);
  // On a player the call stores nothing, and the getter answers null for it as it does for a null
  // unit.
  MonsterSetName(p, u"no");
  EXPECT_EQ(MonsterGetName(p), nullptr);
}

TEST_F(UnitRecord, ObjectRowColumns) {
  struct Case {
    u8 isDoor, orientation, subClass;
    i32 nameOffset;
  };
  // Only orientation 1 counts, so 2 and 0 both answer 0. The row flag is the lowest bit of the sub
  // class: 5 and 0x41 give 1, 2 and 0 give 0. Negative name offsets must keep their sign.
  for (Case c : {Case{1, 1, 0, -20}, Case{0, 1, 2, 60}, Case{1, 2, 5, -30}, Case{0, 0, 0x41, 0}}) {
    ObjectsRecord row;
    std::memset(&row, 0, sizeof(row));
    row.nIsDoor = c.isDoor;
    row.nOrientation = c.orientation;
    row.nSubClass = c.subClass;
    row.nNameOffset = c.nameOffset;
    ObjectData data;
    std::memset(&data, 0, sizeof(data));
    data.pObjectTxt = &row;
    // All four objects share class 338 but carry different rows, so the getters must read the
    // attached row and not look one up by class.
    Unit* o = New(UNIT_OBJECT, 338);
    o->uTypeData = &data;
    EXPECT_EQ(ObjectGetTxt(o), &row);
    EXPECT_EQ(UnitIsDoor(o), c.isDoor);
    EXPECT_EQ(ObjectTestOrientation(o), c.orientation == 1 ? 1 : 0);
    EXPECT_EQ(ObjectTestRowFlag(o), c.subClass & 1);
    EXPECT_EQ(ObjectGetNameOffset(o), c.nameOffset);
    // Row and data end with this pass of the loop, while the unit waits for TearDown.
    o->uTypeData = nullptr;
  }
  // Other types answer 0; a null unit halts, except for the row flag.
  Unit* m = New(UNIT_MONSTER);
  EXPECT_EQ(UnitIsDoor(m), 0);
  EXPECT_EQ(ObjectGetNameOffset(m), 0);
  EXPECT_EQ(ObjectTestRowFlag(m), 0);
  EXPECT_EQ(ObjectTestRowFlag(nullptr), 0);
  EXPECT_EXIT(ObjectTestOrientation(nullptr), testing::ExitedWithCode(255), "");
  // The orientation test halts for a monster too, where the door test and the name offset answer
  // 0. Callers have to check the type before asking.
  EXPECT_EXIT(ObjectTestOrientation(m), testing::ExitedWithCode(255), "");
  EXPECT_EXIT(UnitIsDoor(nullptr), testing::ExitedWithCode(255), "");
  EXPECT_EXIT(ObjectGetNameOffset(nullptr), testing::ExitedWithCode(255), "");
  // Row getters answer null outside their tables.
  EXPECT_NE(DataTablesGetStatesRecord(kNumStates - 1), nullptr);
  // The last row is kNumStates - 1, so the count itself is already outside, like -1.
  EXPECT_EQ(DataTablesGetStatesRecord(kNumStates), nullptr);
  EXPECT_EQ(DataTablesGetStatesRecord(-1), nullptr);
  EXPECT_EQ(DataTablesGetSetsRecord(0), nullptr);
  EXPECT_EQ(DataTablesGetUniqueItemsRecord(0), nullptr);
}

TEST_F(UnitRecord, SkillShortcuts) {
  Unit* m = New(UNIT_MONSTER);
  m->pSkills = SkillsAllocList(nullptr, __FILE__, __LINE__);
  // calloc leaves every other field zero, so the next pointer of b is null and ends the chain a
  // (row 2), b (row 5).
  auto* a = static_cast<Skill*>(std::calloc(1, sizeof(Skill)));
  auto* b = static_cast<Skill*>(std::calloc(1, sizeof(Skill)));
  a->pSkillsTxt = DataTablesGetSkillsRecord(2);
  b->pSkillsTxt = DataTablesGetSkillsRecord(5);
  a->pNextSkill = b;
  m->pSkills->pFirstSkill = a;
  m->pSkills->pRightSkill = b;
  EXPECT_EQ(UnitGetFirstSkill(m), a);
  EXPECT_EQ(UnitGetRightSkill(m), b);
  // Row 5 sits in the second node, so the search has to walk past the first. Row 3 is in neither
  // and gives null.
  EXPECT_EQ(UnitFindSkillByRow(m, 5), b);
  EXPECT_EQ(UnitFindSkillByRow(m, 3), nullptr);
  // Ids come from requests: one without a row finds nothing.
  for (i32 id : {kNumSkills, -1, 100000}) EXPECT_EQ(UnitFindSkillByRow(m, id), nullptr) << id;
  UnitSetUsedSkill(m, a);
  EXPECT_EQ(UnitGetUsedSkill(m), a);
  EXPECT_EXIT(UnitFindSkillByRow(nullptr, 1), testing::ExitedWithCode(255), "");
  EXPECT_EXIT(UnitGetFirstSkill(nullptr), testing::ExitedWithCode(255), "");
  // The nodes were made by hand and are freed here. The head is cleared first, so that a later
  // walk from it does not meet freed nodes.
  m->pSkills->pFirstSkill = nullptr;
  std::free(a);
  std::free(b);
}

// ---- player data ----

TEST_F(PlayerDataTest, AllocatesRecordsPerDifficulty) {
  Unit* p = New(UNIT_PLAYER, 1);
  PlayerDataAlloc(p, __FILE__, __LINE__);
  PlayerData* d = UnitGetPlayerData(p);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->szName[0], 0);
  // Each difficulty has its own quest and waypoint records. A new player starts with the tested
  // quest state clear but with waypoint 0 already active.
  for (i32 diff = 0; diff < NUM_DIFFICULTIES; ++diff) {
    ASSERT_NE(d->pQuestData[diff], nullptr);
    EXPECT_EQ(QUESTRECORDGetQuestState(d->pQuestData[diff], 1, 1), 0);
    ASSERT_NE(d->pWaypointData[diff], nullptr);
    EXPECT_EQ(WaypointIsActivated(d->pWaypointData[diff], 0), 1);
  }
  EXPECT_NE(d->pQuestData[0], d->pQuestData[1]);
  PlayerSetVisitedLevels(p, 0x15);
  EXPECT_EQ(PlayerGetVisitedLevels(p), 0x15u);
  // A second allocation halts and does not replace the records, which would lose the first set.
  EXPECT_EXIT(PlayerDataAlloc(p, __FILE__, __LINE__), testing::ExitedWithCode(255), "");
  Unit* bare = New(UNIT_PLAYER);
  EXPECT_EXIT(PlayerDataFree(nullptr, bare, __FILE__, __LINE__), testing::ExitedWithCode(255), "");
  // The New inside the macro runs in the child process only, so the list of units in this process
  // does not grow.
  EXPECT_EXIT(UnitGetPlayerData(New(UNIT_MONSTER)), testing::ExitedWithCode(255), "");
  EXPECT_EXIT(PlayerGetVisitedLevels(nullptr), testing::ExitedWithCode(255), "");
}

TEST_F(PlayerDataTest, NamesAndInteraction) {
  Unit* p = New(UNIT_PLAYER);
  PlayerDataAlloc(p, __FILE__, __LINE__);
  // The name has 17 characters and 15 are kept, which with the terminator makes 16 bytes.
  PlayerSetName(p, "Averyverylongname");
  EXPECT_STREQ(UnitGetPlayerData(p)->szName, "Averyverylongna");
  // A shorter name over a longer one must end after its 4 characters, with nothing of the old name
  // showing.
  PlayerSetName(p, "Tess");
  EXPECT_STREQ(UnitGetPlayerData(p)->szName, "Tess");
  EXPECT_EXIT(PlayerSetName(New(UNIT_PLAYER), "x"), testing::ExitedWithCode(255), "");
  EXPECT_EXIT(PlayerAssertData(New(UNIT_MONSTER)), testing::ExitedWithCode(255), "");
  PlayerSetInteraction(p, 19, UNIT_OBJECT, 42);
  PlayerData* d = UnitGetPlayerData(p);
  EXPECT_EQ(d->dwInteractPending, 1u);
  EXPECT_EQ(d->dwInteractKind, 19u);
  EXPECT_EQ(d->dwInteractUnitId, 42u);
  PlayerClearInteraction(p);
  // The four fields are unsigned and small here, so a sum of 0 means that each of them was
  // cleared.
  EXPECT_EQ(d->dwInteractPending + d->dwInteractKind + d->dwInteractUnitType + d->dwInteractUnitId, 0u);
  Unit* item = New(UNIT_ITEM, 0, 55);
  // The player keeps the id of the item, 55, and not a pointer. Null stores 0, and a unit of
  // another type halts.
  PlayerSetItemReference(p, item);
  EXPECT_EQ(PlayerGetItemReference(p), 55u);
  PlayerSetItemReference(p, nullptr);
  EXPECT_EQ(PlayerGetItemReference(p), 0u);
  EXPECT_EXIT(PlayerSetItemReference(p, New(UNIT_MONSTER)), testing::ExitedWithCode(255), "");
}

TEST_F(PlayerDataTest, RememberedAndSavedSkills) {
  Unit* p = New(UNIT_PLAYER);
  PlayerDataAlloc(p, __FILE__, __LINE__);
  p->pSkills = SkillsAllocList(nullptr, __FILE__, __LINE__);
  Skill right{}, left{};
  right.pSkillsTxt = DataTablesGetSkillsRecord(4);
  // The owner is signed in the skill and unsigned when read back, so -1 returns as 0xFFFFFFFF.
  right.nOwnerId = -1;
  left.pSkillsTxt = DataTablesGetSkillsRecord(6);
  left.nOwnerId = 91;
  p->pSkills->pRightSkill = &right;
  p->pSkills->pLeftSkill = &left;
  PlayerRememberRightSkill(p);
  // What this call records is read back through the saved left getter, while the right skill is
  // read back through the remembered getter.
  PlayerRememberLeftSkillEx(p);
  i32 skill = 0;
  u32 owner = 0;
  PlayerGetRememberedRightSkill(p, &skill, &owner);
  EXPECT_EQ(skill, 4);
  EXPECT_EQ(owner, 0xFFFFFFFFu);
  PlayerGetSavedLeftSkill(p, &skill, &owner);
  EXPECT_EQ(skill, 6);
  EXPECT_EQ(owner, 91u);
  PlayerSetSavedRightSkill(p, 3, 7);
  PlayerSetItemReference(p, New(UNIT_ITEM, 0, 5));
  // Taking hands out the saved pair 3 and 7 and then resets more than that pair: the remembered
  // right skill goes from 4 to 0, and the item reference goes from 5 to all ones, not to the 0
  // that a null item stores.
  PlayerTakeSavedRightSkill(p, &skill, &owner);
  EXPECT_EQ(skill, 3);
  EXPECT_EQ(owner, 7u);
  PlayerGetRememberedRightSkill(p, &skill, &owner);
  EXPECT_EQ(skill, 0);
  EXPECT_EQ(owner, 0xFFFFFFFFu);
  EXPECT_EQ(PlayerGetItemReference(p), 0xFFFFFFFFu);
  // A monster answers the defaults and ignores the writes.
  Unit* m = New(UNIT_MONSTER);
  PlayerRememberRightSkill(m);
  PlayerSetSavedLeftSkill(m, 9, 9);
  PlayerGetSavedLeftSkill(m, &skill, &owner);
  EXPECT_EQ(skill, 0);
  EXPECT_EQ(owner, 0xFFFFFFFFu);
  // A monster is ignored, but a player without its data halts: the type is tolerated, a half-built
  // player is not.
  EXPECT_EXIT(PlayerRememberRightSkill(New(UNIT_PLAYER)), testing::ExitedWithCode(255), "");
  // Both skills are on the stack, so the list must let go of them before TearDown frees the
  // player.
  p->pSkills->pRightSkill = p->pSkills->pLeftSkill = nullptr;
}

}  // namespace
