// Client monsters over the sample kit's monster rows and act 0: the record's
// fields, seeds, the step limit, local monsters, the hireling that keeps its
// unit, the palette transform rules and the class extras.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ClientTownRoom.h"
#include "Corbel/Src/StringTable.h"
#include "Platform/PlatTime.h"
#include "TownSquares.h"
#include "VqClient/ENGINE/Particle.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/ENGINE/GfxOverlay.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/HandOver.h"
#include "VqClient/GAME/Msg.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Monster.h"
#include "VqClient/UNIT/PlayerList.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Overlay.h"
#include "VqCommon/DATATBLS/SuperUniques.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "WorldKit.h"

namespace {

// Creates client monsters from announcement records and checks what they took from the record, the
// data tables, the room's seed and the roster. The fixture builds a new client, room and player
// for each test, while the kit's tables stay open for the suite, so tests that edit rows keep
// copies and write them back. Make fills in the record, and the tests then compare the unit, its
// data and its graphics with the rows. The function here joins the hand-over log into one string
// and empties it, so calling it also discards earlier entries.
std::string Given() {
  std::string all;
  for (const std::string& l : HandOverLog()) all += (all.empty() ? "" : " | ") + l;
  HandOverClear();
  return all;
}

class ClientMonster : public vqtest::WorldKit {
 protected:
  static void SetUpTestSuite() { OpenKit(true); }
  static void TearDownTestSuite() { CloseKit(); }
  // The square is taken two in from the room's top left corner, so the small offsets the tests add
  // lead further into the room.
  void SetUp() override {
    PlatTestClockEnable(true);
    ClientResetSettings();
    ClientGameInit();
    m_room = vqtest::ClientLoadTownRoom();
    ASSERT_NE(m_room, nullptr);
    DungeonRect r{};
    DungeonGetRoomGameRect(m_room, &r);
    m_x = r.nLeft + 2;
    m_y = r.nTop + 2;
    m_player = ClientCreatePlayer(1, 0, 0, 0, "Hero");
    ASSERT_NE(m_player, nullptr);
    SetPlayerUnit(m_player);
    HandOverClear();
  }
  // The roster and pet lists are freed here as well, since a pet left in them would turn a later
  // test's monster with the same id into a hireling.
  void TearDown() override {
    ClientShutdown();
    RosterFreeAll();
    RosterPetsFreeAll();
    PlatTestClockEnable(false);
    HandOverClear();
  }
  // The fixed 77 is the record's value field, which ClientMonsterGetValue returns. Unlike the
  // log-clearing maker a test might expect, this one leaves the hand-over log alone, so tests call
  // Given first when they want to see only later entries.
  Unit* Make(u32 id, u32 classId, i32 x, i32 y, u32 typeFlags = 0, u32 mode = 1, const u8* mods = nullptr,
             u32 seedWord = 0, i32 superUnique = 0) {
    const ClientMonsterRecord record{id, classId, x, y, typeFlags, 77, mode};
    return ClientCreateMonster(&record, nullptr, mods, seedWord, superUnique, 0);
  }
  GameRoom* m_room = nullptr;
  Unit* m_player = nullptr;
  i32 m_x = 0, m_y = 0;
};

TEST_F(ClientMonster, AnAnnouncedMonsterTakesItsRecordRowsAndRoomSeed) {
  const u8 components[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const u8 mods[CLIENT_MONSTER_MODIFIERS] = {3, 4, 5, 0, 0, 0, 0, 0, 9};
  // Creating a monster advances the room's seed, so it is copied first, both to work out the
  // expected result and to rewind for the twin.
  const SeedRecord before = m_room->tSeed;
  SeedRecord expect = before;
  const ClientMonsterRecord record{40, 1, m_x, m_y, 0x10, 77, 1};
  Unit* wolf = ClientCreateMonster(&record, components, mods, 0xABCD, 0, 0);
  ASSERT_NE(wolf, nullptr);
  EXPECT_EQ(FindClientUnit(40, UNIT_MONSTER), wolf);
  EXPECT_EQ(wolf->dwClassId, 1);
  EXPECT_EQ(UnitGetMode(wolf), 1u);
  EXPECT_EQ(UnitGetRoom(wolf), m_room);
  EXPECT_EQ(wolf->pAct, nullptr);
  EXPECT_EQ(wolf->dwFlagsEx & UNIT_FLAGEX_EXPANSION, 0u);
  SeedStep(&expect);
  // The unit's first seed is the low word of the room's seed after a single step.
  EXPECT_EQ(wolf->dwInitSeed, expect.dwLow);
  // The set-up rolls on from that seed (start frame, direction), the same on
  // every client that makes the monster from the same room seed.
  const SeedRecord after = m_room->tSeed;
  // Rewinds the room so the twin draws the same seed. Its id and square differ from the wolf's, so
  // the equal results show that neither plays a part in them.
  m_room->tSeed = before;
  const ClientMonsterRecord again{43, 1, m_x + 2, m_y, 0x10, 77, 1};
  Unit* twin = ClientCreateMonster(&again, components, mods, 0xABCD, 0, 0);
  ASSERT_NE(twin, nullptr);
  EXPECT_EQ(twin->tSeed.dwLow, wolf->tSeed.dwLow);
  EXPECT_EQ(twin->tSeed.dwHigh, wolf->tSeed.dwHigh);
  EXPECT_EQ(twin->nAnimFrame, wolf->nAnimFrame);
  EXPECT_EQ(UnitGetDirection(twin), UnitGetDirection(wolf));
  // Puts the room's seed back to where the first monster left it.
  m_room->tSeed = after;

  auto* data = static_cast<MonsterData*>(wolf->uTypeData);
  EXPECT_EQ(data->pMonStatsTxt, DataTablesGetMonStatsRecord(1));
  EXPECT_EQ(data->dwTypeFlags, 0x10u);
  EXPECT_EQ(ClientMonsterGetValue(wolf), 77u);
  EXPECT_EQ(ClientMonsterGetSeedWord(wolf), 0xABCDu);
  EXPECT_EQ(std::memcmp(data->anComponents, components, 16), 0);
  EXPECT_EQ(std::memcmp(data->pModifiers, mods, CLIENT_MONSTER_MODIFIERS), 0);
  const MonStats2Record* row2 = DataTablesGetMonStats2Record(1);
  // Pins the kit's value first, so that a changed row fails here and not in the step limit check
  // that depends on it.
  ASSERT_EQ(row2->nMeleeRng, 2) << "the kit's wolf";
  EXPECT_EQ(PathGetStepLimit(static_cast<UnitPath*>(wolf->hPath)), 2);

  // The name is the string of the row's name column, kept as the data's own copy.
  Unit* skeleton = Make(41, 0, m_x + 1, m_y);
  ASSERT_NE(skeleton, nullptr);
  const char16_t* want = StringTableGetString(DataTablesGetMonStatsRecord(0)->wNameStr);
  ASSERT_NE(MonsterGetName(skeleton), nullptr);
  // A different pointer with the same text shows that the name was copied out of the string table.
  EXPECT_NE(MonsterGetName(skeleton), want);
  EXPECT_EQ(std::u16string(MonsterGetName(skeleton)), std::u16string(want));
  // Without a modifier list the seed word is not kept.
  EXPECT_EQ(ClientMonsterGetSeedWord(skeleton), 0u);
}

TEST_F(ClientMonster, WhatMakesNoMonster) {
  // The row count is one past the last valid class id, the smallest id that must be refused.
  EXPECT_EQ(Make(50, static_cast<u32>(DataTablesGetMonStatsCount()), m_x, m_y), nullptr);
  // No room is loaded at this square. Refusal here differs from the position 0, 0, which makes a
  // monster that belongs to no room.
  EXPECT_EQ(Make(51, 0, 60000, 60000), nullptr);
  EXPECT_EQ(FindClientUnit(50, UNIT_MONSTER), nullptr);
  EXPECT_EQ(FindClientUnit(51, UNIT_MONSTER), nullptr);
  // A monster announced again replaces its stale copy.
  ASSERT_NE(Make(52, 0, m_x, m_y), nullptr);
  // The same id with another class: the lookup must give the new unit, and the class shows that it
  // was not just the old one handed back.
  Unit* second = Make(52, 1, m_x, m_y);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(FindClientUnit(52, UNIT_MONSTER), second);
  EXPECT_EQ(second->dwClassId, 1);
}

TEST_F(ClientMonster, WithoutARoomTheSeedIsZeroAndALocalMonsterTakesTheNextLocalId) {
  // Position 0, 0 makes the monster without a room, so there is no room seed to draw from and the
  // first seed is 0. Two such monsters therefore end with equal seeds.
  Unit* nowhere = Make(60, 0, 0, 0);
  ASSERT_NE(nowhere, nullptr);
  EXPECT_EQ(UnitGetRoom(nowhere), nullptr);
  EXPECT_EQ(nowhere->dwInitSeed, 0u);
  Unit* twin = Make(61, 0, 0, 0);
  ASSERT_NE(twin, nullptr);
  EXPECT_EQ(twin->tSeed.dwLow, nowhere->tSeed.dwLow);
  EXPECT_EQ(twin->tSeed.dwHigh, nowhere->tSeed.dwHigh);

  ClientSetLocalUnitIdCounter(900);
  Unit* local = ClientCreateLocalUnit(0, m_x, m_y, UNIT_MONSTER, 0);
  ASSERT_NE(local, nullptr);
  // The counter is raised before it is used: set to 900, it gives 901.
  EXPECT_EQ(local->dwUnitId, 901u);
  EXPECT_EQ(UnitGetMode(local), 1u);
  EXPECT_EQ(local->dwFlags & (UNIT_FLAG_LOCAL | UNIT_FLAG_CLIENT_ONLY), UNIT_FLAG_LOCAL | UNIT_FLAG_CLIENT_ONLY);
  EXPECT_EQ(FindLocalClientUnit(901, UNIT_MONSTER), local);
  // Local units live in a table of their own, so a local id is not found among the units the
  // server announced.
  EXPECT_EQ(FindClientUnit(901, UNIT_MONSTER), nullptr);
  EXPECT_EQ(ClientMonsterGetValue(local), 0u);
}

TEST_F(ClientMonster, TheControlledPlayersHirelingKeepsItsUnitWhenAnnouncedAgain) {
  // The pet entry has to exist before the monster is announced, because it is what marks id 70 as
  // a hireling of player 1, the controlled one.
  RosterPetsAdd(70, 1, ROSTER_PET_HIRELING, 0);
  Unit* hireling = Make(70, 0, m_x, m_y, 0, 1);
  ASSERT_NE(hireling, nullptr);
  EXPECT_EQ(hireling->dwFlags & 0x202u, 0x202u);
  Given();
  // The second announcement names class 1 and mode 5. The existing unit is returned with its class
  // still 0, and only the mode is taken over.
  Unit* again = Make(70, 1, m_x + 3, m_y, 0, 5);
  EXPECT_EQ(again, hireling);
  EXPECT_EQ(again->dwClassId, 0);
  EXPECT_EQ(UnitGetMode(again), 5u);
  // Its graphics are made afresh for the new class; nothing else is handed on.
  EXPECT_NE(again->pGfxData, nullptr);
  EXPECT_EQ(Given(), "");
  // Another player's hireling is made afresh.
  RosterPetsAdd(71, 2, ROSTER_PET_HIRELING, 0);
  ASSERT_NE(Make(71, 0, m_x, m_y), nullptr);
  Given();
  Unit* fresh = Make(71, 1, m_x, m_y, 0, 5);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->dwClassId, 1);
  // Made afresh: the set-up's full life.
  EXPECT_EQ(StatsGetUnitStat(fresh, 6, 0), 0x6400);
}

TEST_F(ClientMonster, ThePaletteTransformFollowsLevelUniquesPetsAndSuperUniques) {
  MonStatsRecord* row = DataTablesGetMonStatsRecord(0);
  MonStats2Record* row2 = DataTablesGetMonStats2Record(0);
  SuperUniquesRecord* su = DataTablesGetSuperUniquesRecord(1);
  ASSERT_NE(su, nullptr);
  // The cases overwrite these three rows, which the whole suite shares, so full copies are kept
  // and written back after the loop.
  const MonStatsRecord keepRow = *row;
  const MonStats2Record keepRow2 = *row2;
  const SuperUniquesRecord keepSu = *su;
  // Seed words whose shift lands on 9 + 5 and on 9 + 29.
  const auto shiftOf = [](u32 word) {
    SeedRecord s;
    SeedInit(&s, (word & 0xFFFF) + 0);
    SeedStep(&s);
    return s.dwLow % 30;
  };
  // Searches upwards from 0 for words that give the wanted shift, which spares the test from fixed
  // words that would depend on the seed arithmetic.
  u32 word14 = 0, word38 = 0;
  while (shiftOf(word14) != 5) ++word14;
  while (shiftOf(word38) != 29) ++word38;
  RosterPetsAdd(80, 2, 3, 0);  // a pet of player 2
  RosterAddPlayer(2, 0, "Two", 1, ROSTER_NO_PARTY, 0, "");

  // Rules build on each other from row to row. TransLvl 3 gives 5; a unique takes 9 plus its
  // shift, so 14 for a shift of 5, while 38 is past the limit of 29 and ends at 2. A Utrans entry
  // for the current difficulty overrides that: entry 2 of {6, 7, 29} gives 29. A super-unique's
  // own value comes last, 12 over 6, unless it is 0. Utrans 255 gives 1 for a friendly player's
  // pet and 0 otherwise.
  const struct Case {
    const char* what;
    u32 id;
    u8 transLvl;
    bool noShift;
    u8 utrans[3];
    u32 typeFlags;
    u32 seedWord;
    u8 suUtrans;
    u8 difficulty;
    u16 relation;  // of player 2 toward the controlled player
    u8 palette;
  } cases[] = {
      {"TransLvl 3", 81, 3, false, {0, 0, 0}, 0, 0, 0, 0, 0, 5},
      {"TransLvl 8 or more", 82, 8, false, {0, 0, 0}, 0, 0, 0, 0, 0, 2},
      {"a unique shifts from its seed word", 83, 3, false, {0, 0, 0}, 8, word14, 0, 0, 0, 14},
      {"a shift to 38 ends at 2", 84, 3, false, {0, 0, 0}, 8, word38, 0, 0, 0, 2},
      {"noUniqueShift", 85, 3, true, {0, 0, 0}, 8, word14, 0, 0, 0, 5},
      {"Utrans of the difficulty", 86, 3, false, {6, 7, 29}, 8, word14, 0, 2, 0, 29},
      {"Utrans 255 for a wild monster", 87, 3, false, {255, 0, 0}, 0, 0, 0, 0, 0, 0},
      {"Utrans 255 for a friendly player's pet", 80, 3, false, {255, 0, 0}, 0, 0, 0, 0, 0, 1},
      {"Utrans 255 for a hostile player's pet", 80, 3, false, {255, 0, 0}, 0, 0, 0, 0, RELATION_HOSTILE, 0},
      {"a super-unique's Utrans", 88, 3, false, {6, 6, 6}, 2, 0, 12, 0, 0, 12},
      {"a super-unique's Utrans of 0 leaves t", 89, 3, false, {6, 6, 6}, 2, 0, 0, 0, 0, 6},
      {"30 or more ends at 2", 90, 3, false, {30, 30, 30}, 0, 0, 0, 0, 0, 2},
  };
  for (const Case& c : cases) {
    row->nTransLvl = c.transLvl;
    row2->dwFlags =
        c.noShift ? (keepRow2.dwFlags | MONSTATS2_NOUNIQUESHIFT) : (keepRow2.dwFlags & ~MONSTATS2_NOUNIQUESHIFT);
    std::memcpy(row2->anUtrans, c.utrans, 3);
    // Fills the entries of all three difficulties, so the case's difficulty does not matter for
    // the super-unique's value.
    std::memset(su->nUTrans, c.suUtrans, 3);
    ClientSetDifficulty(c.difficulty);
    // Set for each case, so a hostile relation does not last into the next one.
    RosterSetRelations(2, 1, c.relation);
    // The monster is made without a room, and the last argument names super-unique 1, the row
    // edited above.
    Unit* m = Make(c.id, 0, 0, 0, c.typeFlags, 1, nullptr, c.seedWord, 1);
    ASSERT_NE(m, nullptr) << c.what;
    EXPECT_EQ(ClientMonsterPaletteTransform(m, c.seedWord), c.palette) << c.what;
    // Two cases share id 80, the pet, so each monster is removed before the next is made.
    RemoveClientUnit(c.id, UNIT_MONSTER);
  }
  *row = keepRow;
  *row2 = keepRow2;
  *su = keepSu;
}

// Every overlay id names a row here, so each class's overlay reaches the
// unit's graphics record whatever the kit's overlay table holds.
OverlayRecord gAnyRow{};
// A negative id still has no row, so asking for overlay -1 finds nothing.
const OverlayRecord* AnyRow(i32 id) { return id >= 0 ? &gAnyRow : nullptr; }
i32 NoState(Unit*, i32) { return 0; }

// Gives one bare unit the extras of each class in turn and checks its particle and its overlay
// list. Overlay lookups go through a replaced world whose answers do not depend on the kit, and
// the default is put back at the end.
TEST_F(ClientMonster, ClassExtrasAddOverlaysAndMotion) {
  const OverlayWorld world = {AnyRow, NoState};
  GfxSetOverlayWorld(&world);
  const struct Case {
    u32 classId;
    i32 overlay;  // -1: none
    u32 kind;
    // Compared with the overlay's first parameter. For the follow kind it is a second overlay id,
    // as with 172 and 175 for class 351; the loop rows have -1 and the once rows 1.
    i32 follower;
    const char* given;
    bool moves = false;  // the class's picture stands off its square
    i32 position[3] = {};
    i32 vz = 0, az = 0;  // fixed point
    u32 flags = 0;
  } cases[] = {
      {242, 122, OVERLAY_KIND_LOOP, -1, ""},
      {704, 122, OVERLAY_KIND_LOOP, -1, ""},
      {333, 186, OVERLAY_KIND_ONCE, 1, ""},
      {340, -1, 0, 0, "", true, {-32, -32, 0}, 0, 0, 0},
      {341, -1, 0, 0, "", true, {-32, 32, 0}, 0, 0, 0},
      {342, -1, 0, 0, "", true, {32, 32, 0}, 0, 0, 0},
      {343, -1, 0, 0, "", true, {32, -32, 0}, 0, 0, 0},
      {351, 172, OVERLAY_KIND_FOLLOW, 175, ""},
      {353, 174, OVERLAY_KIND_FOLLOW, 177, ""},
      {406, -1, 0, 0, "", true, {0, 0, -55}, 2048, 50, PARTICLE_LIMIT_ABOVE},
      {418, 270, OVERLAY_KIND_ONCE, 1, ""},
      {521, -1, 0, 0, ""},
      {543, 275, OVERLAY_KIND_LOOP, -1, ""},
      {544, -1, 0, 0, ""},
  };
  // The unit is allocated by hand and its class id is never set, so the class reaches the function
  // only through its argument.
  Unit* unit = UnitAlloc(nullptr, UNIT_MONSTER, __FILE__, __LINE__);
  unit->eType = UNIT_MONSTER;
  unit->dwUnitId = 5;
  for (const Case& c : cases) {
    // A new graphics record for each case keeps one class's overlays from showing up under the
    // next.
    unit->pGfxData = GfxAllocUnitGfx();
    ClientMonsterClassExtras(unit, c.classId);
    EXPECT_EQ(Given(), c.given) << c.classId;
    const Particle* p = ParticleGetRecord(unit);
    // An assertion in both directions: a class that should not move must have no particle at all,
    // not merely one at rest.
    ASSERT_EQ(p != nullptr, c.moves) << c.classId;
    if (p) {
      EXPECT_EQ(ParticleGetX(unit), c.position[0]) << c.classId;
      EXPECT_EQ(ParticleGetY(unit), c.position[1]) << c.classId;
      EXPECT_EQ(ParticleGetZ(unit), c.position[2]) << c.classId;
      EXPECT_EQ(p->vz, c.vz) << c.classId;
      EXPECT_EQ(p->az, c.az) << c.classId;
      EXPECT_EQ(p->flags, c.flags) << c.classId;
    }
    ParticleFree(unit);
    const UnitOverlay* e = GfxGetRecord(unit)->overlays;
    if (c.overlay < 0) {
      EXPECT_EQ(e, nullptr) << c.classId;
    } else {
      ASSERT_NE(e, nullptr) << c.classId;
      EXPECT_EQ(e->overlay, static_cast<u32>(c.overlay)) << c.classId;
      EXPECT_EQ(e->kind, c.kind) << c.classId;
      EXPECT_EQ(e->param1, c.follower) << c.classId;
      // The list must end here, so a class adds exactly one overlay.
      EXPECT_EQ(e->next, nullptr) << c.classId;
    }
    GfxFreeUnitGfx(unit);
  }
  UnitFree(unit, __FILE__, __LINE__);
  GfxSetOverlayWorld(nullptr);
}

// Whether a monster may be won over: its class may switch its mind (and is
// no boss), and it is neither unique nor super unique.
TEST_F(ClientMonster, OnlyAPlainMonsterOfASwitchingClassConverts) {
  constexpr u32 kHusk = 690;
  MonStatsRecord* row = DataTablesGetMonStatsRecord(kHusk);
  ASSERT_NE(row, nullptr);
  const u32 kept = row->dwFlags;
  constexpr u32 kSwitch = 1u << MONSTATS_FLAG_SWITCHAI, kBoss = 1u << MONSTATS_FLAG_BOSS;
  const struct Case {
    const char* what;
    u32 classFlags, typeFlags;
    bool converts;
  } cases[] = {
      {"a plain monster of a switching class", kSwitch, 0, true},
      {"a champion", kSwitch, 0x4, true},
      {"a minion", kSwitch, 0x10, true},
      {"a unique", kSwitch, 0x8, false},
      {"a super unique", kSwitch, 0x2, false},
      {"a class that keeps its mind", 0, 0, false},
      {"a boss class", kSwitch | kBoss, 0, false},
  };
  u32 id = 300;
  for (const Case& c : cases) {
    // Clears both bits under test before adding the case's own, and leaves the row's other flags
    // as they were.
    row->dwFlags = (kept & ~(kSwitch | kBoss)) | c.classFlags;
    Unit* m = Make(++id, kHusk, m_x, m_y, c.typeFlags);
    ASSERT_NE(m, nullptr) << c.what;
    EXPECT_EQ(MonsterClientCanConvert(m) != 0, c.converts) << c.what;
    RemoveClientUnit(id, UNIT_MONSTER);
  }
  row->dwFlags = kept;
  EXPECT_FALSE(MonsterClientCanConvert(m_player)) << "a player";
  EXPECT_FALSE(MonsterClientCanConvert(nullptr));
}

}  // namespace

namespace {

// The defaulted comparison lets whole vectors of these be checked with one EXPECT_EQ.
struct HeldSkill {
  i32 level, mode;
  bool operator==(const HeldSkill&) const = default;
};

// Looks up just these two skills, in this order, and leaves out those the unit lacks. A skill with
// any other name would go unnoticed, and Fire Bolt is listed so that its absence can be seen.
std::vector<std::pair<std::string, HeldSkill>> Skills(Unit* unit) {
  std::vector<std::pair<std::string, HeldSkill>> out;
  for (const char* name : {"Attack", "Fire Bolt"}) {
    Skill* s = SkillsGetUnitSkill(unit, ExcelIndexGetIndexFromStr(sgtDataTables.pSkillsIndex, name, 0));
    if (s) out.push_back({name, {SkillsGetLevel(unit, s, 0), SkillsGetSkillModeEx(s)}});
  }
  return out;
}

}  // namespace

// The kit's act-1 scout rows (name 7700): the level rolled for the player
// picks the row, whose skills the hireling gets at the row's levels and
// modes, and its name is the name index's string; alike whether the
// roster's record or the unit comes first.
TEST_F(ClientMonster, AHirelingGetsItsRowsSkillsAndNameFromItsRosterInfo) {
  const char16_t* arin = StringTableGetString(7700);
  ASSERT_NE(arin, nullptr);
  struct Case {
    const char* what;
    // With player level 8 the roll starts at 3 and ends at 7 at most, which stays within the first
    // row whatever the roll gives.
    i32 playerLevel;  // the hireling rolls 5 below, up to 4 more
    bool unitFirst;
    std::vector<std::pair<std::string, HeldSkill>> skills;
  };
  const Case cases[] = {
      {"level 3-7: the first row, its attack alone", 8, false, {{"Attack", {1, 4}}}},
      {"the unit announced before its roster record", 8, true, {{"Attack", {1, 4}}}},
  };
  u32 id = 300;
  for (const Case& c : cases) {
    // Set before the roster record is added, since the hireling's level is rolled from the
    // player's.
    StatsSetUnitStat(m_player, STATS_LEVEL, c.playerLevel, 0);
    ++id;
    Unit* hireling = nullptr;
    if (c.unitFirst) {
      // The plain pet entry makes the unit a hireling at once, but without a name or skills to
      // apply. Those come with the fuller record added after the unit, which must then reach a
      // unit that already exists.
      RosterPetsAdd(id, m_player->dwUnitId, ROSTER_PET_HIRELING, 271);
      hireling = Make(id, 271, m_x + 2, m_y + 2, 0, 1);
      ASSERT_NE(hireling, nullptr) << c.what;
      RosterPetsAddHireling(id, m_player->dwUnitId, ROSTER_PET_HIRELING, 271, 7700, 12345);
    } else {
      // In this order the record is waiting when the unit is made, so creation itself has to apply
      // it.
      RosterPetsAddHireling(id, m_player->dwUnitId, ROSTER_PET_HIRELING, 271, 7700, 12345);
      hireling = Make(id, 271, m_x + 2, m_y + 2, 0, 1);
      ASSERT_NE(hireling, nullptr) << c.what;
    }
    EXPECT_EQ(hireling->dwFlags & 0x202u, 0x202u) << c.what;
    EXPECT_EQ(Skills(hireling), c.skills) << c.what;
    const auto* data = static_cast<const MonsterData*>(hireling->uTypeData);
    ASSERT_NE(data, nullptr) << c.what;
    ASSERT_NE(data->wszName, nullptr) << c.what;
    EXPECT_EQ(std::u16string(data->wszName), std::u16string(arin)) << c.what;
  }
  // No info, no unit: nothing happens.
  MonsterClientApplyHirelingInfo(nullptr, nullptr);
  // The same class with no roster entry. The clear 0x200 bit shows that the mark comes from the
  // roster and not from the class.
  Unit* plain = Make(++id, 271, m_x + 3, m_y + 3, 0, 1);
  ASSERT_NE(plain, nullptr);
  MonsterClientApplyHirelingInfo(plain, nullptr);
  EXPECT_EQ(plain->dwFlags & 0x200u, 0u);
}
