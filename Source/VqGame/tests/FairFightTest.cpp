// A fight a new player can win: a leashed fighter whose target draws it too
// far from its home runs back there (on to the end of its run when the
// target goes out of its sight) and stays home while the target keeps out of
// its leash, and casts its first skill at most 8 times on the first
// difficulty; a town NPC pulled away from its home walks back there once the
// player leaves it. (The ordinary melee rows keep no home: a monster without
// a target idles or wanders where it stands.)
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "AiKit.h"
#include "Corbel/Src/ExcelIndex.h"
#include "MonsterKit.h"
#include "TableKeep.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqGame/Ai/AiGeneral.h"
#include "VqGame/Ai/AiTatics.h"
#include "VqGame/Ai/AiThinkLeashed.h"

namespace {

using srvtest::Keep;

constexpr i32 kLeashedRow = 59;
constexpr i32 kTownNpcRow = 32;
constexpr i32 kNpcClass = 147;
constexpr i32 kHomeReached = 5;

i32 From(Unit* u, i32 x, i32 y) { return AiTaticsGetPointDistance(u, x, y); }

// Sets the unit down on a free square near (x, y) anywhere in the act; false
// when no room holds one.
bool Put(KGAMEDATA* game, Unit* u, i32 x, i32 y) {
  GameRoom* room = DungeonFindRoomInAct(game->apActs[0], x, y);
  if (!room) return false;
  WorldPoint at{x, y};
  room = CollisionFindFreeCoordEx(room, &at, 2, 0x3C01, 1);
  if (!room) return false;
  PathForceUnitPosition(static_cast<UnitPath*>(u->hPath), 0, room, at.nX, at.nY);
  return true;
}

class FairFight : public srvtest::MonsterKit {
 protected:
  // The kit's husk as a leashed fighter that notices a figure up to 45
  // squares off (the leash's own reach).
  void SetUp() override {
    MonsterKit::SetUp();
    if (HasFatalFailure()) return;
    const i32 cls = ExcelIndexGetIndexFromStr(sgptDataTables->pMonStatsIndex, "husk", 0);
    ASSERT_GE(cls, 0);
    row = DataTablesGetMonStatsRecord(cls);
    keep = std::make_unique<Keep<MonStatsRecord>>(row);
    row->wAI = kLeashedRow;
    for (u8& d : row->nAiDist) d = 45;
  }
  void TearDown() override {
    keep.reset();
    MonsterKit::TearDown();
  }
  // Runs frames until the unit is within `near` of (x, y); the frames run.
  i32 FramesUntilNear(Unit* u, i32 x, i32 y, i32 near, i32 limit) {
    for (i32 f = 0; f < limit; f += 10) {
      if (From(u, x, y) <= near) return f;
      Lines("frames 10");
    }
    return limit;
  }
  MonStatsRecord* row = nullptr;
  std::unique_ptr<Keep<MonStatsRecord>> keep;
};

TEST_F(FairFight, ALeashedFighterDrawnFromHomeRunsBackThere) {
  Unit* fighter = Spawn("husk");
  Unit* player = NewPlayer(6, 0);
  ASSERT_NE(fighter, nullptr);
  ASSERT_NE(player, nullptr);
  // Its first think with a target makes its home where it stands.
  i32 hx = 0, hy = 0;
  for (i32 f = 0; f < 200 && !AiLeashedFighterHome(fighter, &hx, &hy); f += 10) Lines("frames 10");
  ASSERT_TRUE(AiLeashedFighterHome(fighter, &hx, &hy)) << "the fighter never thought with its target beside it";
  EXPECT_LE(From(fighter, hx, hy), 6);
  // The player walks off east a few squares at a time and the fighter
  // follows it, until the player stands past the leash: the fighter turns
  // back home and waits there.
  i32 farthest = 0;
  for (i32 east = 10; east <= 60; east += 4) {
    ASSERT_TRUE(Put(Game(), player, hx + east, hy)) << east;
    Lines("frames 20");
    farthest = std::max(farthest, From(fighter, hx, hy));
  }
  EXPECT_GE(farthest, 20) << "the fighter did not follow its target";
  EXPECT_LT(FramesUntilNear(fighter, hx, hy, kHomeReached, 1500), 1500)
      << "the fighter stays " << From(fighter, hx, hy) << " squares from home";
  Lines("frames 300");
  EXPECT_LE(From(fighter, hx, hy), kHomeReached + 2) << "the fighter left home for a target past its leash";
  // The player and the fighter set down east of home, the fighter within
  // the player's reach: past the leash either one sends it home.
  struct Case {
    const char* what;
    i32 player, playerSouth, fighter;  // squares east (and south) of home
    bool staysHome;  // the target is still past the leash
    i32 goneAt;      // frames after which the target goes out of its sight (0: never)
  } cases[] = {
      {"the target stands 55 squares from home, the fighter beside it", 55, 0, 53, true, 0},
      {"the fighter stands 55 squares from home, its target 30 off its way", 30, 10, 55, false, 0},
      // Without a target it thinks no more, but the run home goes on.
      {"the target goes out of its sight as the fighter runs home", 55, 0, 53, true, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Put(Game(), player, hx + c.player, hy + c.playerSouth));
    ASSERT_TRUE(Put(Game(), fighter, hx + c.fighter, hy));
    ASSERT_GE(From(c.staysHome ? player : fighter, hx, hy), 50);
    if (c.goneAt) {
      Lines("frames " + std::to_string(c.goneAt));
      ASSERT_TRUE(Put(Game(), player, hx + 80, hy - 40));
      ASSERT_GT(AiTaticsGetUnitDistance(fighter, player), 45);
    }
    const i32 frames = FramesUntilNear(fighter, hx, hy, kHomeReached, 1500);
    EXPECT_LT(frames, 1500) << "the fighter stays " << From(fighter, hx, hy) << " squares from home, "
                            << AiTaticsGetUnitDistance(fighter, player) << " from its target";
    if (!c.staysHome) continue;
    // Home, it waits there while the target stays past the leash.
    Lines("frames 300");
    EXPECT_LE(From(fighter, hx, hy), kHomeReached + 2);
  }
}

// The cast chance grows by 3 a think and starts again after each cast, but
// the casts of a fighter's life stop at 2 x difficulty + 8.
class FairFightCasts : public srvtest::AiThinkKit {};

TEST_F(FairFightCasts, TheFirstSkillIsCastAtMostEightTimesOnTheFirstDifficulty) {
  row->wSkill[0] = 0;
  row->nSkillMode[0] = 4;
  row->wAI = kLeashedRow;
  struct Case {
    u8 difficulty;
    i32 casts;
  } cases[] = {{0, 8}, {1, 10}, {2, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.difficulty));
    m_game->bDifficulty = c.difficulty;
    Values(0, 0, 0);
    AiGeneralRemoveAllCommands(m_game, monster);
    for (i32 i = 0; i < 400; ++i) Think(&AiThinkLeashedFighter, false, 8);
    EXPECT_EQ(control->anValues[1], c.casts);
  }
}

// A town NPC follows a player who passes it, up to 16 squares from its home;
// there it stops, and once no player is near it walks back home.
class FairFightTown : public srvtest::MonsterKit {
 protected:
  i32 Level() const override { return 1; }
  void SetUp() override {
    MonsterKit::SetUp();
    if (HasFatalFailure()) return;
    row = DataTablesGetMonStatsRecord(kNpcClass);
    ASSERT_NE(row, nullptr);
    keep = std::make_unique<Keep<MonStatsRecord>>(row);
    row->wAI = kTownNpcRow;
  }
  void TearDown() override {
    keep.reset();
    MonsterKit::TearDown();
  }
  MonStatsRecord* row = nullptr;
  std::unique_ptr<Keep<MonStatsRecord>> keep;
};

TEST_F(FairFightTown, ATownNpcPulledAwayWalksBackHomeOnceThePlayerLeaves) {
  Unit* npc = Spawn(std::to_string(kNpcClass));
  Unit* player = NewPlayer(6, 0);
  ASSERT_NE(npc, nullptr);
  ASSERT_NE(player, nullptr);
  const i32 hx = UnitGetX(npc), hy = UnitGetY(npc);
  // The player steps away 3 squares at a time; the NPC follows.
  i32 farthest = 0;
  for (i32 step = 1; step <= 12; ++step) {
    ASSERT_TRUE(Put(Game(), player, hx + 6 + 3 * step, hy)) << "step " << step;
    Lines("frames 60");
    farthest = std::max(farthest, From(npc, hx, hy));
  }
  EXPECT_GT(farthest, 10) << "the NPC did not follow the player";
  EXPECT_LE(farthest, 20) << "the NPC followed far past its 16 squares";
  // The player leaves it: no player within 15 squares.
  ASSERT_TRUE(Put(Game(), player, UnitGetX(npc) + 30, hy));
  const i32 away = From(npc, hx, hy);
  for (i32 f = 0; f < 1500 && From(npc, hx, hy) > 3; f += 10) Lines("frames 10");
  EXPECT_LE(From(npc, hx, hy), 3) << "the NPC stays " << From(npc, hx, hy) << " squares from home, " << away
                                  << " when the player left";
}

}  // namespace
