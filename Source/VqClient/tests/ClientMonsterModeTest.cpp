// Client monsters' mode commands and per-frame update over the kit's melee
// classes: life bytes, blood, neutral returns, the still flag, the split
// death, every mode's record and end, and the owner message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "ClientTownRoom.h"
#include "Platform/PlatTime.h"
#include "TownSquares.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/HandOver.h"
#include "VqClient/GAME/Msg.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Monster.h"
#include "VqClient/UNIT/UnitMode.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "WorldKit.h"

namespace {

// Drives single client monsters through mode commands, clock-stepped updates and raw server
// messages, then reads back their mode, stats, flags, path and the missiles they made. The fixture
// opens the kit once for the suite but builds a new client, town room and player for each test.
// Table rows therefore outlive a test, and one that edits a row has to put it back. Monsters are
// made on one free square through Make, ordered about through Command and measured through Life
// and BloodMissiles. The three class rows below come from the kit.
constexpr u32 kHusk = 690, kThrall = 691, kGnawer = 692;

// The missiles made since the last call, by row (each missile counted once).
std::set<u32> gSeenMissiles;
// Walks the hash chains of the local missile table and returns the class ids of missiles whose
// unit id was not yet in the set. Because the set persists between calls, a call whose result is
// ignored serves to drain earlier missiles. It also empties the hand-over log.
std::vector<i32> BloodMissiles() {
  std::set<u32>& seen = gSeenMissiles;
  std::vector<i32> out;
  for (Unit* head : LocalClientUnitTableRow(UNIT_MISSILE))
    for (Unit* u = head; u; u = u->pHashNext)
      if (seen.insert(u->dwUnitId).second) out.push_back(u->dwClassId);
  HandOverClear();
  return out;
}

class ClientMonsterMode : public vqtest::WorldKit {
 protected:
  static void SetUpTestSuite() { OpenKit(true); }
  static void TearDownTestSuite() { CloseKit(); }
  // Order matters: the test clock is switched on before the game starts, and the room must be
  // loaded before a free square can be looked up in it. The seen-missile set is cleared because it
  // is a global and would otherwise carry unit ids over from the test before.
  void SetUp() override {
    PlatTestClockEnable(true);
    ClientResetSettings();
    ClientGameInit();
    m_room = vqtest::ClientLoadTownRoom();
    ASSERT_NE(m_room, nullptr);
    ASSERT_TRUE(vqtest::ClientFreeSquare(m_room, &m_x, &m_y)) << "no free spot in the town room";
    m_player = ClientCreatePlayer(1, 0, 0, 0, "Hero");
    ASSERT_NE(m_player, nullptr);
    SetPlayerUnit(m_player);
    // The fixture's room is a town room: the thrall may walk in town.
    DataTablesGetMonStatsRecord(kThrall)->dwFlags |= 1u << MONSTATS_FLAG_INTOWN;
    gSeenMissiles.clear();
    HandOverClear();
  }
  // The kit stays open for the whole suite, so the town flag given to the thrall's row is taken
  // off again here. The difficulty goes back to 0 because one test leaves it at 3, at which no
  // monster can be made.
  void TearDown() override {
    DataTablesGetMonStatsRecord(kThrall)->dwFlags &= ~(1u << MONSTATS_FLAG_INTOWN);
    ClientShutdown();
    ClientSetDifficulty(0);
    PlatTestClockEnable(false);
    HandOverClear();
  }
  // Puts the monster on the fixture's free square, in mode 1 unless told otherwise. It returns
  // null when creation fails, so callers assert where that matters. The log is cleared so that
  // what the creation handed over does not mix with what a test does next.
  Unit* Make(u32 id, u32 classId, u32 mode = 1) {
    const ClientMonsterRecord record{id, classId, m_x, m_y, 0, 0, mode};
    Unit* u = ClientCreateMonster(&record, nullptr, nullptr, 0, 0, 0);
    HandOverClear();
    return u;
  }
  // Values fill the seven parameters from the front; those not given stay zero and those past the
  // seventh are ignored. An empty list therefore still passes a parameter block, which is not the
  // same as the null pointer some tests pass directly.
  static void Command(Unit* u, u32 command, std::vector<i32> values) {
    ClientModeParams p{};
    for (size_t i = 0; i < values.size() && i < 7; ++i) p.p[i] = values[i];
    MonsterClientSetMode(u, command, &p);
  }
  // Stat 6 holds life with eight fraction bits, so 0x6400 reads as 100.
  static i32 Life(Unit* u) { return StatsGetUnitStat(u, 6, 0) >> 8; }
  GameRoom* m_room = nullptr;
  Unit* m_player = nullptr;
  i32 m_x = 0, m_y = 0;
};

// Spot checks of table rows that later tests rely on: command 9 leads to mode 12, for example, and
// the end rule of standard mode 13 is what turns a knock-back into a get-hit. A mode of -1 marks a
// command that names no mode.
TEST_F(ClientMonsterMode, TheTablesHoldTheirRows) {
  EXPECT_EQ(MonsterModeCommandTable[2].mode, -1);
  EXPECT_EQ(MonsterModeCommandTable[9].mode, 12);
  EXPECT_EQ(MonsterModeCommandTable[25].mode, 8);
  EXPECT_EQ(MonsterModeCommandTable[29].mode, 11);
  EXPECT_EQ(MonsterModeCommandTable[29].moving, 1);
  EXPECT_EQ(MonsterModeTableStandard[13].movement, 1);
  EXPECT_EQ(MonsterModeTableStandard[13].end, 2);
  EXPECT_EQ(MonsterModeTableMoving[4].end, 4);
  EXPECT_EQ(MonsterModeTableMoving[11].movement, 1);
}

TEST_F(ClientMonsterMode, TheSetUpFollowsTheTables) {
  Unit* husk = Make(10, kHusk);
  ASSERT_NE(husk, nullptr);
  EXPECT_EQ(StatsGetUnitStat(husk, 6, 0), 0x6400);
  EXPECT_EQ(StatsGetUnitStat(husk, 7, 0), 0x6400);
  EXPECT_EQ(StatsGetUnitStat(husk, 67, 0), 75);
  EXPECT_EQ(StatsGetUnitStat(husk, 12, 0), DataTablesGetMonStatsRecord(kHusk)->nLevel[0]);
  // The mask 0x2E covers four bits and 0x0E is three of them, so this also demands that bit 0x20
  // is clear.
  EXPECT_EQ(husk->dwFlags & 0x2E, 0x0Eu) << "selectable, attackable, monster, with a shadow";
  EXPECT_EQ(PathGetVelocity(static_cast<UnitPath*>(husk->hPath)), DataTablesGetMonStatsRecord(kHusk)->nVelocity << 8);
  EXPECT_EQ(MonsterClientGetOwnerId(husk), -1);
  EXPECT_EQ(ClientUnitGetLightRadius(husk), 3u) << "the kit's husk carries light 3";
  // The lower bound of 1 lets a unit with a frame count of 0 pass with its frame at 0.
  EXPECT_LT(husk->nAnimFrame, std::max(husk->nFrameCount, 1));

  Unit* thrall = Make(11, kThrall);
  ASSERT_NE(thrall, nullptr);
  EXPECT_NE(thrall->dwFlags & UNIT_FLAG_NO_SHADOW, 0u);
  EXPECT_EQ(ClientUnitGetLightRadius(thrall), 0u);
  Unit* gnawer = Make(12, kGnawer);
  ASSERT_NE(gnawer, nullptr);
  EXPECT_NE(gnawer->dwFlags & UNIT_FLAG_SELECTABLE, 0u);
  // A row without "isSel" makes a monster the pointer cannot pick.
  auto* row2 = const_cast<MonStats2Record*>(DataTablesGetMonStats2Record(kGnawer));
  // The select bit is read while the monster is made, so the row is changed just around that one
  // call. It is restored before the assertion, which could otherwise leave the test with the row
  // still altered.
  const u32 kept = row2->dwFlags;
  row2->dwFlags &= ~static_cast<u32>(MONSTATS2_ISSEL);
  Unit* unpicked = Make(14, kGnawer);
  row2->dwFlags = kept;
  ASSERT_NE(unpicked, nullptr);
  EXPECT_EQ(unpicked->dwFlags & UNIT_FLAG_SELECTABLE, 0u);

  // A difficulty the tables do not have makes no monster.
  ClientSetDifficulty(3);
  EXPECT_EQ(Make(13, kHusk), nullptr);
  EXPECT_EQ(FindClientUnit(13, UNIT_MONSTER), nullptr);
}

// The third parameter carries both life and a hit mark. Bit 0x80 is the mark, which shows up as
// type flag 0x100, and the low seven bits give the life: 0x81 means life 1 with the mark set. A
// zero byte ends at 100 and 0x7F at 128, so the byte is not a percentage.
TEST_F(ClientMonsterMode, LifeBytesOfTheGetHit) {
  struct Case {
    i32 byte;
    i32 life;
    bool hit;
  };
  const Case cases[] = {{0x81, 1, true}, {0x02, 3, false}, {0x00, 100, false}, {0x7F, 128, false}};
  u32 id = 20;
  for (const Case& c : cases) {
    Unit* u = Make(id++, kThrall);
    ASSERT_NE(u, nullptr);
    // The seventh parameter is the hit class, read back below as 0x11.
    Command(u, 6, {0, 0, c.byte, 0, 0, 0, 0x11});
    EXPECT_EQ(Life(u), c.life) << std::hex << c.byte;
    EXPECT_EQ(MonsterClientTestTypeFlag(u, 0x100) != 0, c.hit) << std::hex << c.byte;
    EXPECT_EQ(UnitGetMode(u), 3u);
    EXPECT_EQ(ClientUnitGetHitClass(u), 0x11u);
  }
  // Without parameters a get-hit does nothing at all.
  Unit* u = Make(id, kThrall);
  MonsterClientSetMode(u, 6, nullptr);
  EXPECT_EQ(UnitGetMode(u), 1u);
}

TEST_F(ClientMonsterMode, AGetHitBleedsOnlyWhenTheLifeChanges) {
  Unit* husk = Make(30, kHusk);
  ASSERT_NE(husk, nullptr);
  // The first hit moves the life away from its starting value and may bleed, so the next line
  // drains that splash. From there on, the same byte means no change.
  Command(husk, 6, {0, 0, 50});
  BloodMissiles();
  for (i32 i = 0; i < 60; ++i) {
    Command(husk, 6, {0, 0, 50});
    EXPECT_TRUE(BloodMissiles().empty()) << "the same life";
  }
  // A changed life asks for one splash; in GH one call in three goes on.
  i32 splashes = 0, calls = 300;
  for (i32 i = 0; i < calls; ++i) {
    // Alternates between 10 and 30, so each call differs from the life before it, including the
    // first, which follows 50.
    Command(husk, 6, {0, 0, 10 + (i % 2) * 20});
    const std::vector<i32> m = BloodMissiles();
    EXPECT_LE(m.size(), 1u);
    splashes += static_cast<i32>(m.size());
  }
  // With one call in three going on, about 100 splashes are expected from 300 calls. The bounds of
  // 50 and 150 leave room for chance.
  EXPECT_GT(splashes, calls / 6);
  EXPECT_LT(splashes, calls / 2);
}

TEST_F(ClientMonsterMode, BloodMissilesFollowTheBleedAndTheFreeSquares) {
  Unit* husk = Make(40, kHusk);
  ASSERT_NE(husk, nullptr);
  MonStats2Record* row2 = DataTablesGetMonStats2Record(kHusk);
  const u8 bleed = row2->nBleed;
  row2->nBleed = 3;
  std::set<i32> seen;
  // The missile is picked at random, so many draws are needed before all six rows have turned up.
  // Comparing whole sets also fails on a row outside 18 to 23.
  for (i32 i = 0; i < 400; ++i) {
    MonsterClientSpawnBlood(husk, 1, 0);
    for (i32 m : BloodMissiles()) seen.insert(m);
  }
  EXPECT_EQ(seen, (std::set<i32>{18, 19, 20, 21, 22, 23}));

  // Every one of the eight neighbour squares blocked: no splash.
  static constexpr i32 kDx[8] = {0, -1, -2, -1, 0, 1, 2, 1};
  static constexpr i32 kDy[8] = {2, 1, 0, -1, -2, -1, 0, 1};
  // The offsets form a diamond around the unit: two squares away along an axis, one square each
  // way on a diagonal.
  for (i32 d = 0; d < 8; ++d) CollisionSetFlagsAt(m_room, m_x + kDx[d], m_y + kDy[d], 1);
  for (i32 i = 0; i < 50; ++i) MonsterClientSpawnBlood(husk, 3, 0);
  EXPECT_TRUE(BloodMissiles().empty());
  // The squares are opened again first, so that the empty result below can only come from the
  // bleed value.
  for (i32 d = 0; d < 8; ++d) CollisionClearFlagsAt(m_room, m_x + kDx[d], m_y + kDy[d], 1);
  row2->nBleed = 0;
  MonsterClientSpawnBlood(husk, 3, 0);
  EXPECT_TRUE(BloodMissiles().empty()) << "bleed 0";
  row2->nBleed = bleed;
}

TEST_F(ClientMonsterMode, NoActionCommandsReturnAWalkerButNotTheDead) {
  for (u32 command : {2u, 3u, 25u, 31u}) {
    // Walkers get ids 52, 53, 75 and 81 and the dead 102, 103, 125 and 131, so no unit replaces
    // another.
    Unit* walker = Make(50 + command, kThrall);
    ASSERT_NE(walker, nullptr);
    Command(walker, 1, {m_x + 4, m_y});
    ASSERT_EQ(UnitGetMode(walker), 2u) << "a path to the free square";
    Command(walker, command, {});
    EXPECT_EQ(UnitGetMode(walker), 1u) << command;

    // A husk stays dead; a thrall would stand up as its minion.
    Unit* dead = Make(100 + command, kHusk);
    Command(dead, 8, {});
    ASSERT_EQ(UnitGetMode(dead), 0u);
    Command(dead, command, {});
    EXPECT_EQ(UnitGetMode(dead), 0u) << command;
    // Command 9 takes the body from mode 0 to mode 12, and both count as dead for the commands
    // under test.
    Command(dead, 9, {});
    EXPECT_EQ(UnitGetMode(dead), 12u);
    Command(dead, command, {});
    EXPECT_EQ(UnitGetMode(dead), 12u) << command;
  }
}

TEST_F(ClientMonsterMode, AStillMonsterRefusesToWalk) {
  Unit* u = Make(60, kThrall);
  ASSERT_NE(u, nullptr);
  // Resetting the data with this flag is what makes the monster still. Commands 1, 23 and 11 all
  // ask for the same reachable square that the walker test uses, so only the flag can hold it
  // back.
  MonsterClientResetData(u, MONSTER_CLIENT_FLAG_STILL);
  Command(u, 1, {m_x + 4, m_y});
  EXPECT_EQ(UnitGetMode(u), 1u);
  Command(u, 23, {m_x + 4, m_y});
  EXPECT_EQ(UnitGetMode(u), 1u);
  Command(u, 11, {m_x + 4, m_y});
  EXPECT_EQ(UnitGetMode(u), 1u) << "put back after every command";
  EXPECT_EQ(PathGetStepCount(static_cast<UnitPath*>(u->hPath)), 0);
}

TEST_F(ClientMonsterMode, CommandsThatNeedParametersDoNothingWithout) {
  Unit* u = Make(65, kHusk);
  ASSERT_NE(u, nullptr);
  for (u32 command : {0u, 1u, 4u, 5u, 10u, 18u, 19u, 20u, 21u, 22u, 23u, 24u, 29u}) {
    MonsterClientSetMode(u, command, nullptr);
    EXPECT_EQ(UnitGetMode(u), 1u) << command;
  }
  // Death without parameters reads zeros.
  MonsterClientSetMode(u, 8, nullptr);
  EXPECT_EQ(UnitGetMode(u), 0u);
  EXPECT_EQ(Life(u), 0);
}

// On death the original unit keeps its place in the game and changes class to the minion. A new
// local monster of the old class plays the death and takes the hit class, 0x22 here. The copy is
// found by the local id counter, which must have moved by exactly one.
TEST_F(ClientMonsterMode, ASplitDeathLeavesACopyPlayingTheDeath) {
  Unit* thrall = Make(70, kThrall);
  ASSERT_NE(thrall, nullptr);
  const u32 localsBefore = ClientGetLocalUnitIdCounter();
  Command(thrall, 8, {0, 0, 0, 0, 0, 0, 0x22});
  EXPECT_EQ(thrall->dwClassId, static_cast<i32>(kHusk)) << "the unit goes on as the minion";
  EXPECT_NE(UnitGetMode(thrall), 0u);
  EXPECT_EQ(thrall->dwFlags & UNIT_FLAG_SELECTABLE, 0u);
  ASSERT_EQ(ClientGetLocalUnitIdCounter(), localsBefore + 1);
  Unit* copy = FindLocalClientUnit(localsBefore + 1, UNIT_MONSTER);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->dwClassId, static_cast<i32>(kThrall));
  EXPECT_EQ(UnitGetMode(copy), 0u);
  EXPECT_EQ(ClientUnitGetHitClass(copy), 0x22u);
  EXPECT_EQ(copy->dwFlags & UNIT_FLAG_SELECTABLE, 0u);
}

TEST_F(ClientMonsterMode, EveryModeRunsByItsRecordAndEnds) {
  struct Case {
    u32 mode;
    u32 after;  // the mode once the record's end rule has run
  };
  // The kit's classes move in no mode of their own: the standard table. The
  // modes they lack (BL, SC, S1-S4, SQ) have a long placeholder animation.
  const Case cases[] = {{0, 0}, {1, 1}, {3, 1}, {4, 1}, {5, 1}, {12, 12}, {13, 13}, {15, 1}};
  u32 id = 200;
  for (u32 mode = 0; mode < 16; ++mode) {
    Unit* u = Make(id++, kThrall);
    ClientUnitSetModeNoOverlay(u, mode);
    // Compares addresses, so it proves which table was chosen as well as which row.
    EXPECT_EQ(MonsterClientGetModeRecord(u), &MonsterModeTableStandard[mode]) << mode;
  }
  for (const Case& c : cases) {
    Unit* u = Make(id++, kThrall);
    ASSERT_NE(u, nullptr);
    ClientUnitSetModeNoOverlay(u, c.mode);
    // At 40 ms a frame this is 16 seconds of game time for the mode to end in.
    for (i32 frame = 0; frame < 400; ++frame) {
      PlatTestClockAdvanceTo(PlatTestClockNow() + 40);
      MonsterClientUpdate(u);
      ASSERT_LT(UnitGetMode(u), 16u);
    }
    EXPECT_EQ(UnitGetMode(u), c.after) << "mode " << c.mode;
    const MonsterClientModeRecord* record = &MonsterModeTableStandard[c.mode];
    if (record->animation == 2 && c.after == c.mode) {
      EXPECT_EQ(u->nAnimRate, 0) << "holds its last frame, mode " << c.mode;
      // Frames are counted in 256ths, so a count of 2048 would hold at 1792, the start of the
      // eighth and last frame.
      EXPECT_EQ(u->nAnimFrame, u->nFrameCount - 256) << c.mode;
    }
    // A knock-back that ends goes on as a get-hit.
    if (c.mode == 13) {
      MonsterClientEndMode(u);
      EXPECT_EQ(UnitGetMode(u), 3u);
    }
  }
  // A walker arrives and stands.
  Unit* walker = Make(id, kThrall);
  Command(walker, 1, {m_x + 3, m_y});
  ASSERT_EQ(UnitGetMode(walker), 2u);
  // The loop leaves early on a mode change, so the check after it passes only if mode 2 outlasts
  // all 400 updates.
  for (i32 frame = 0; frame < 400 && UnitGetMode(walker) == 2u; ++frame) {
    PlatTestClockAdvanceTo(PlatTestClockNow() + 40);
    MonsterClientUpdate(walker);
  }
  EXPECT_EQ(UnitGetMode(walker), 2u) << "a server-known walker keeps its mode until the server speaks";
  EXPECT_EQ(MonsterClientGetModeRecord(nullptr), nullptr);
}

TEST_F(ClientMonsterMode, AClassChangeRemakesTheMonsterInPlace) {
  Unit* u = Make(90, kHusk);
  ASSERT_NE(u, nullptr);
  i32 x, y, nx, ny;
  ClientUnitGetSquare(u, &x, &y);
  // Lowers the life and hides the unit beforehand, so that the checks after the change can tell a
  // reset from a value that never moved.
  Command(u, 6, {0, 0, 20});
  u->dwFlagsEx |= UNIT_FLAGEX_HIDDEN;
  ASSERT_EQ(ClientUnitGetLightRadius(u), 3u);
  MonsterClientChangeClass(u, kThrall);
  EXPECT_EQ(u->dwClassId, static_cast<i32>(kThrall));
  EXPECT_EQ(static_cast<MonsterData*>(u->uTypeData)->pMonStatsTxt, DataTablesGetMonStatsRecord(kThrall));
  ClientUnitGetSquare(u, &nx, &ny);
  EXPECT_EQ(nx, x);
  EXPECT_EQ(ny, y);
  EXPECT_EQ(UnitGetMode(u), 1u);
  EXPECT_EQ(Life(u), 128);
  EXPECT_EQ(StatsGetUnitStat(u, 67, 0), 100);
  EXPECT_EQ(u->dwFlagsEx & UNIT_FLAGEX_HIDDEN, 0u);
  EXPECT_NE(u->dwFlags & UNIT_FLAG_NO_SHADOW, 0u) << "the thrall's row has no shadow";
  EXPECT_EQ(ClientUnitGetLightRadius(u), 0u) << "the husk's light goes with its class";
  EXPECT_EQ(PathGetVelocity(static_cast<UnitPath*>(u->hPath)), DataTablesGetMonStatsRecord(kThrall)->nVelocity << 8);
  // A class without rows leaves the monster as it is.
  MonsterClientChangeClass(u, 60000);
  EXPECT_EQ(u->dwClassId, static_cast<i32>(kThrall));
  MonsterClientChangeClass(nullptr, kHusk);
}

TEST_F(ClientMonsterMode, TheOwnerMessageSetsOrClearsTheOwner) {
  Unit* u = Make(80, kThrall);
  ASSERT_NE(u, nullptr);
  // The message is the command byte, the unit id in four bytes and the owner in two, low byte
  // first. An owner of 0xFFFF reads back as -1, meaning none.
  std::vector<u8> m = {0x98, 80, 0, 0, 0, 7, 0};
  DispatchServerMessages(m.data(), static_cast<i32>(m.size()));
  EXPECT_EQ(MonsterClientGetOwnerId(u), 7);
  m[5] = m[6] = 0xFF;
  DispatchServerMessages(m.data(), static_cast<i32>(m.size()));
  EXPECT_EQ(MonsterClientGetOwnerId(u), -1);
  // One that names no monster is dropped.
  m = {0x98, 81, 0, 0, 0, 9, 0};
  DispatchServerMessages(m.data(), static_cast<i32>(m.size()));
  EXPECT_EQ(MonsterClientGetOwnerId(u), -1);
  EXPECT_EQ(MonsterClientGetOwnerId(m_player), -1) << "a non-monster has none";
}

}  // namespace
