// Monster rules over the sample kit's monster rows: family walks and ranks,
// row flags, corpses, mode missiles at event frames, spawns of every spawner
// family, the family member that suits a level and the difficulty scaling.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "ItemKit.h"
#include "VqCommon/DATATBLS/AnimData.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/Monsters/Monsters.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/Stats/UnitState.h"

namespace {

// The comma expression sets the variable while globals are initialised and yields true; the last
// argument, 1, replaces an inherited value. The rank test below searches captured stderr for a log
// line.
const bool kLogEcho = (setenv("VQ_LOG_TO_STDERR", "1", 1), true);

// A halt: in the sanitizer build the leak check at exit changes the code, so
// any failing exit with the halt's message counts.
bool Halted(int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; }
// EXPECT_EXIT matches this text as a regular expression against the stderr of the child process.
constexpr const char* kHalt = "Unrecoverable internal error";

// Kit rows.
constexpr i32 kSkeleton = 0, kWolf = 1, kZombie = 2, kGolem = 4, kSkeleton7 = 7;
constexpr i32 kArcher = 620, kAligned = 612, kSpawnA = 610, kSpawnB = 611;
constexpr i32 kUdeadState = 140, kSpawnerState = 146;

// A room of a level, squares 0..255, with nothing else to it.
struct LevelRoom {
  // The three records point at one another inside this object, so a copied or moved LevelRoom
  // would still point into the old one. Keep it in place once it is built.
  DrlgLevel level{};
  DrlgRoom drlg{};
  GameRoom room{};
  explicit LevelRoom(i32 levelId) {
    level.eLevelId = levelId;
    drlg.ptDrlgLevel = &level;
    room.ptDrlgRoom = &drlg;
    // The room's start coordinates stay 0 from the braces above, so a size of 256 covers squares 0
    // to 255.
    room.tRoomCoords.nSizeGameX = room.tRoomCoords.nSizeGameY = 256;
  }
};

// Adds positions, rooms and seeds to the item kit's units. Monster() creates a path for each unit,
// and TearDown finds these paths again through the units' hPath.
class MonsterRules : public itemtest::ItemKit {
 protected:
  void TearDown() override {
    for (Unit* u : m_units)
      if (u->hPath) {
        // Paths are freed before the base teardown, while m_units still lists the units. The null
        // pool matches the one given to PathCreate, and clearing hPath leaves no dangling pointer
        // for later steps.
        PathFree(nullptr, static_cast<UnitPath*>(u->hPath));
        u->hPath = nullptr;
      }
    ItemKit::TearDown();
  }
  // Rooms live as long as the units standing in them.
  GameRoom* Room(i32 levelId) { return &m_rooms.emplace_back(std::make_unique<LevelRoom>(levelId))->room; }
  // Each room is a separate heap object, so the pointers Room() hands out stay valid when the
  // vector grows. As a member it is destroyed only after TearDown has freed the paths.
  std::vector<std::unique_ptr<LevelRoom>> m_rooms;
  // A monster standing on (x, y) in the room, seeded, heading for (tx, ty).
  Unit* Monster(i32 classId, i32 x = 100, i32 y = 100, GameRoom* room = nullptr, i32 tx = 0, i32 ty = 0) {
    // The fixed seed makes every roll repeatable, which the spawner 544 checks rely on. With a
    // null room the unit has a position but no level.
    Unit* m = NewUnit(UNIT_MONSTER, classId);
    SeedInit(&m->tSeed, 4321);
    UnitPath* path = PathCreate(nullptr, room, x, y, m, 0);
    PathSetTargetCoords(path, tx, ty);
    return m;
  }
};

TEST_F(MonsterRules, FamilyWalksAndBases) {
  // Steps count along the chain from the family's base, not from the class given: 16 with 1 step
  // gives 17, because the base is 15 and its chain runs 15, 16, 17. Zero or negative steps give
  // the base itself.
  struct Case {
    i32 cls, steps, next;
  } const cases[] = {
      {16, 0, 15},    // no steps: the base, not the class
      {17, -2, 15},   {15, 1, 16},  {15, 2, 17},
      {15, 3, -1},    // the chain ends early
      {15, 9, -1},    {16, 1, 17},  {284, 2, 286}, {600, 4, 604},
      {kZombie, 3, kZombie},  // a member that names itself stays
      {kWolf, 1, kWolf},      // the wolf's base stands after it
      {-1, 1, -1},    {965, 0, -1}, {5000, 2, -1},  // 965: one past the kit's last row
  };
  for (const Case& c : cases) EXPECT_EQ(MonsterStepNextInClass(c.cls, c.steps), c.next) << c.cls << " " << c.steps;

  // Pairs of class and expected base. An id outside the table, such as 5000 or -3, comes back
  // unchanged instead of turning into -1.
  const i32 bases[][2] = {{16, 15}, {kWolf, 9}, {711, 321}, {79, 78}, {604, 600}, {5000, 5000}, {-3, -3}};
  for (auto [cls, base] : bases) {
    EXPECT_EQ(DataTablesGetMonsterBaseId(cls), base) << cls;
    // Units are made only for ids 0 to 962, so 5000 and -3 are checked through the id form alone.
    if (cls < 0 || cls >= 963) continue;
    EXPECT_EQ(MonsterGetBaseId(NewUnit(UNIT_MONSTER, cls)), base) << cls;
  }
  // Unlike an unknown id, a null unit or a unit of another type has no base at all and gives -1.
  EXPECT_EQ(MonsterGetBaseId(nullptr), -1);
  EXPECT_EQ(MonsterGetBaseId(NewUnit(UNIT_PLAYER, 16)), -1);
}

TEST_F(MonsterRules, RankValuesByRankAndDeepRanksLoggedOncePerClass) {
  // The pair follows the class's rank in its family: the base gives (0, 1), ranks 1 and 2 give (1,
  // 0), and rank 3 gives (-1, 0). A class without a row is answered like a base.
  struct Case {
    i32 cls, a, b;
    bool logs;
  } const cases[] = {
      {15, 0, 1, false}, {16, 1, 0, false},  {17, 1, 0, false}, {565, -1, 0, false},
      {603, -1, 0, false},
      {604, -1, 0, true},  // rank 4 of the five-member family: the rank-3 pair
      {5000, 0, 1, false},
  };
  for (const Case& c : cases) {
    Unit* m = NewUnit(UNIT_MONSTER, c.cls);
    // The second round asks for the same class again: the values must be the same, but the log
    // line may appear only in round 0.
    for (int round = 0; round < 2; ++round) {
      // 7 is no valid answer, so an output the call leaves unwritten fails the comparison.
      i32 a = 7, b = 7;
      testing::internal::CaptureStderr();
      MonsterGetRankValues(m, &a, &b);
      const std::string err = testing::internal::GetCapturedStderr();
      EXPECT_EQ(a, c.a) << c.cls;
      EXPECT_EQ(b, c.b) << c.cls;
      // The class number is part of the searched text, so a message about another class doesn't
      // count.
      const bool logged = err.find("Monster class " + std::to_string(c.cls) + " stands at rank") != std::string::npos;
      EXPECT_EQ(logged, c.logs && round == 0) << c.cls << " round " << round << ": " << err;
    }
  }
  // Both outputs are optional; this call only has to return.
  MonsterGetRankValues(NewUnit(UNIT_MONSTER, 15), nullptr, nullptr);
}

TEST_F(MonsterRules, RankValuesOfNoMonsterHalt) {
  Unit* player = NewUnit(UNIT_PLAYER, 0);
  i32 a = 0, b = 0;
  // Each EXPECT_EXIT runs its statement in a child process, so the halt ends the child and the
  // test goes on to the null unit.
  EXPECT_EXIT(MonsterGetRankValues(player, &a, &b), Halted, kHalt);
  EXPECT_EXIT(MonsterGetRankValues(nullptr, &a, &b), Halted, kHalt);
}

TEST_F(MonsterRules, RowFlags) {
  // The unsigned columns hold the raw flag bit, 0x80 for a prime evil and 0x40 for a boss, while
  // the signed ones hold 0 or 1. The last two rows reuse flagged classes on a player and an
  // object, to show that the unit type is checked before the row.
  struct Case {
    i32 cls;
    u32 type;
    i32 demon;
    u32 primeEvil;
    i32 undead;
    u32 boss;
    i32 npcOrTown;
    i32 family78;
    i32 soft;
  } const cases[] = {
      {kSkeleton, UNIT_MONSTER, 0, 0, 1, 0, 0, 0, 0},  // lUndead
      {kWolf, UNIT_MONSTER, 0, 0, 0, 0, 0, 0, 1},      // soft
      {15, UNIT_MONSTER, 0, 0, 0, 0x40, 0, 0, 0},      // boss
      {16, UNIT_MONSTER, 0, 0x80, 0, 0, 0, 0, 0},      // prime evil
      {68, UNIT_MONSTER, 0, 0, 0, 0, 1, 0, 0},         // npc
      {69, UNIT_MONSTER, 0, 0, 0, 0, 1, 0, 0},         // in town
      {96, UNIT_MONSTER, 0, 0, 1, 0, 0, 0, 0},         // hUndead
      {97, UNIT_MONSTER, 1, 0, 0, 0, 0, 0, 0},         // demon
      {78, UNIT_MONSTER, 0, 0, 0, 0, 0, 1, 0},         {79, UNIT_MONSTER, 0, 0, 0, 0, 0, 1, 0},
      {5000, UNIT_MONSTER, 0, 0, 0, 0, 0, 0, 0},       // no row
      {15, UNIT_PLAYER, 0, 0, 0, 0, 0, 0, 0},          {97, UNIT_OBJECT, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Unit* u = NewUnit(c.type, c.cls);
    EXPECT_EQ(MonsterIsDemon(u), c.demon) << c.cls;
    EXPECT_EQ(MonsterIsPrimeEvil(u), c.primeEvil) << c.cls;
    EXPECT_EQ(MonsterIsUndead(u), c.undead) << c.cls;
    EXPECT_EQ(MonsterIsBoss(nullptr, u), c.boss) << c.cls;
    EXPECT_EQ(MonsterIsNpcOrInTown(u), c.npcOrTown) << c.cls;
    EXPECT_EQ(MonsterIsFamily78(u, 0), c.family78) << c.cls;
    // With the second argument set, even classes 78 and 79 must answer 0.
    EXPECT_EQ(MonsterIsFamily78(u, 1), 0) << c.cls;
    EXPECT_EQ(MonsterIsSoft(u), c.soft) << c.cls;
  }
  EXPECT_EQ(MonsterIsDemon(nullptr), 0);
  EXPECT_EQ(MonsterIsPrimeEvil(nullptr), 0u);
  EXPECT_EQ(MonsterIsUndead(nullptr), 0);
  EXPECT_EQ(MonsterIsNpcOrInTown(nullptr), 0);
  EXPECT_EQ(MonsterIsSoft(nullptr), 0);

  // A given row answers for the unit, but only for a monster.
  const MonStatsRecord* bossRow = DataTablesGetMonStatsRecord(15);
  // The row replaces only the lookup by class. Without a unit there is no monster to ask about, so
  // the boss row alone gives 0.
  EXPECT_EQ(MonsterIsBoss(bossRow, nullptr), 0u);
  EXPECT_EQ(MonsterIsBoss(bossRow, NewUnit(UNIT_MONSTER, 17)), 0x40u);
  EXPECT_EQ(MonsterIsBoss(bossRow, NewUnit(UNIT_PLAYER, 17)), 0u);

  Unit* flagged = NewUnit(UNIT_MONSTER, 17);
  EXPECT_EQ(MonsterIsNpcOrInTown(flagged), 0);
  // The unit's own flag is enough: class 17 answered 0 just before, and its row hasn't changed.
  flagged->dwFlags |= UNIT_FLAG_NPC_LIKE;
  EXPECT_EQ(MonsterIsNpcOrInTown(flagged), 1);

  struct SwitchCase {
    i32 cls, can;
  } const switches[] = {{114, 1}, {115, 0} /* boss */, {116, 0} /* no walk mode */, {17, 0}, {-1, 0}, {5000, 0}};
  for (const SwitchCase& c : switches) EXPECT_EQ(MonsterCanSwitchAI(c.cls), c.can) << c.cls;

  // The result is the masked bit, not 1: bit 19 comes back as 0x80000. A bit number past 31, a
  // missing second row or a negative class gives 0.
  EXPECT_EQ(MonsterTestStats2Flag(kZombie, 19), 1u << 19);  // deadCol
  EXPECT_EQ(MonsterTestStats2Flag(kSkeleton, 19), 0u);
  EXPECT_EQ(MonsterTestStats2Flag(kWolf, 12), 1u << 12);  // soft
  EXPECT_EQ(MonsterTestStats2Flag(kZombie, 40), 0u);
  EXPECT_EQ(MonsterTestStats2Flag(15, 12), 0u);  // no second row
  EXPECT_EQ(MonsterTestStats2Flag(-1, 12), 0u);

  // Classes 560 and 561 share one value, and 562 right after them has none.
  const i32 special[][2] = {{271, 1}, {338, 2}, {359, 3}, {560, 4}, {561, 4}, {562, 0}, {0, 0}};
  for (auto [cls, v] : special) EXPECT_EQ(MonsterGetSpecialClass(NewUnit(UNIT_MONSTER, cls)), v) << cls;
  EXPECT_EQ(MonsterGetSpecialClass(NewUnit(UNIT_PLAYER, 271)), 0);
  EXPECT_EQ(MonsterGetSpecialClass(nullptr), 0);
}

TEST_F(MonsterRules, DeadOrDyingAndSelectableCorpses) {
  // A state of -1 means that none is set. A selectable corpse needs mode 12, corpseSel without
  // deadCol, and no udead state; each failing row breaks one of these. Mode 0 already counts as
  // dying but isn't a corpse yet.
  struct Case {
    i32 cls;
    u32 type, mode;
    i32 state;
    i32 dying, corpse;
  } const cases[] = {
      {kSkeleton, UNIT_MONSTER, 12, -1, 1, 1},          // corpseSel
      {kSkeleton, UNIT_MONSTER, 0, -1, 1, 0},           // dying, not yet a corpse
      {kSkeleton, UNIT_MONSTER, 1, -1, 0, 0},
      {kSkeleton, UNIT_MONSTER, 12, kUdeadState, 1, 0},  // an udead state
      {kSkeleton, UNIT_MONSTER, 12, kSpawnerState, 1, 1},
      {kZombie, UNIT_MONSTER, 12, -1, 1, 0},  // corpseSel with deadCol
      {kWolf, UNIT_MONSTER, 12, -1, 1, 0},    // no corpseSel
      {15, UNIT_MONSTER, 12, -1, 1, 0},       // no second row
      {kSkeleton, UNIT_PLAYER, 12, -1, 0, 0},
  };
  for (const Case& c : cases) {
    Unit* u = NewUnit(c.type, c.cls);
    u->dwMode = c.mode;
    if (c.state >= 0) UnitSetState(u, c.state, 1);
    EXPECT_EQ(MonsterIsDeadOrDying(u), c.dying) << c.cls << " mode " << c.mode;
    EXPECT_EQ(UnitIsSelectableCorpse(u), c.corpse) << c.cls << " mode " << c.mode << " state " << c.state;
  }
  EXPECT_EQ(MonsterIsDeadOrDying(nullptr), 0);
  EXPECT_EQ(UnitIsSelectableCorpse(nullptr), 0);
}

TEST_F(MonsterRules, ModeMissileAtEventFrames) {
  const MonStatsRecord* skeleton = DataTablesGetMonStatsRecord(kSkeleton);
  // The expected missiles are read from the skeleton's row, though the unit asked is of class
  // kArcher; both have to carry the same ones.
  const i32 arrow = skeleton->awMissiles[MONSTATS_MISS_A1], firebolt = skeleton->awMissiles[MONSTATS_MISS_C];
  // 0xFFFF marks an empty missile column. Both columns must be filled and differ, or the modes
  // below could not be told apart.
  ASSERT_NE(arrow, 0xFFFF);
  ASSERT_NE(firebolt, 0xFFFF);
  ASSERT_NE(arrow, firebolt);

  Unit* archer = NewUnit(UNIT_MONSTER, kArcher);
  // Only modes 4 and 8 lead to a filled column here. The others give -1, including 99, which is no
  // mode. A second argument of 0 skips the frame check, so no animation is needed yet.
  const i32 modes[][2] = {{4, arrow}, {8, firebolt}, {5, -1}, {7, -1}, {12, -1}, {1, -1}, {14, -1}, {99, -1}};
  for (auto [mode, missile] : modes) {
    archer->dwMode = static_cast<u32>(mode);
    EXPECT_EQ(MonsterGetModeMissile(archer, 0), missile) << "mode " << mode;
  }
  EXPECT_EQ(MonsterGetModeMissile(nullptr, 0), -1);
  EXPECT_EQ(MonsterGetModeMissile(NewUnit(UNIT_PLAYER, kArcher), 0), -1);

  // The kit's attack: event 1 at frame 3, event 2 at frame 7, of 10 frames.
  char name[] = "ARA1BOW";
  const AnimDataRecord* attack = AnimDataFind(name);
  ASSERT_NE(attack, nullptr);
  // The frame cases below depend on these two events, so changed kit data stops the test here.
  ASSERT_EQ(attack->abEvents[3], 1);
  ASSERT_EQ(attack->abEvents[7], 2);
  // Frame and rate carry 8 fraction bits: 0x380 is frame 3.5 and 0x100 is one frame. The span runs
  // from frame minus rate, exclusive, to frame, in whole frames. 0x380 at 0x100 goes from 2 to 3
  // and passes the event at 3; 0x400 at 0x100 goes from 3 to 4 and doesn't; 0x3C0 at 0x40 stays
  // within 3. A start below 0 counts from before frame 0.
  struct Case {
    const char* what;
    u32 mode;
    i32 frame, rate;
    u8 event;
    i32 missile;
  } const cases[] = {
      {"passed frame 3", 4, 0x380, 0x100, 1, arrow},
      {"passed frame 7 (event 2)", 4, 0x800, 0x200, 2, arrow},
      {"the event frame was the previous one", 4, 0x400, 0x100, 1, -1},
      {"no event frame passed", 4, 0x500, 0x100, 1, -1},
      {"no event recorded", 4, 0x380, 0x100, 0, -1},
      {"no whole frame passed", 4, 0x3C0, 0x40, 1, -1},
      {"a rate of 0", 4, 0x380, 0, 1, -1},
      {"from before frame 0", 4, 0x300, 0x400, 1, arrow},
      {"from before frame 0, no event", 4, 0x100, 0x200, 1, -1},
      {"passed, but dead", 12, 0x380, 0x100, 1, -1},
      {"passed, in a mode without a column", 5, 0x380, 0x100, 1, -1},
  };
  for (const Case& c : cases) {
    // One archer serves all cases, so every field the check reads is set again each time.
    archer->pAnimData = attack;
    archer->dwMode = c.mode;
    archer->nAnimFrame = c.frame;
    archer->nAnimRate = static_cast<i16>(c.rate);
    // The count has the same 8 fraction bits: 10 frames are 2560.
    archer->nFrameCount = 10 << 8;
    archer->nAnimEvent = c.event;
    EXPECT_EQ(MonsterGetModeMissile(archer, 1), c.missile) << c.what;
  }
}

TEST_F(MonsterRules, SpawnInfoFromTheRowOrTheSkill) {
  // Units stand at (100, 100), so the coordinates show the offsets: (97, 104) is -3 and +4, and
  // (102, 99) is +2 and -1. With useRow set, a monster's row decides even if it names no spawn;
  // only units without a row fall back to the skill. A failed lookup gives -1 and zeroes.
  struct Case {
    const char* what;
    u32 type;
    i32 cls, useRow, skill;
    i32 spawn, mode, x, y;
  } const cases[] = {
      {"row: unknown mode token", UNIT_MONSTER, kSpawnA, 1, 0, 15, 1, 97, 104},
      {"row: signed offsets", UNIT_MONSTER, kSpawnB, 1, 0, 96, 8, 102, 99},
      {"row without a spawn", UNIT_MONSTER, 17, 1, 4, -1, 0, 0, 0},
      {"skill's summon", UNIT_MONSTER, kSpawnA, 0, 4, kSkeleton, 1, 100, 100},
      {"skill of a player", UNIT_PLAYER, 0, 1, 5, kWolf, 1, 100, 100},
      {"monster without a row: the skill", UNIT_MONSTER, 5000, 1, 5, kWolf, 1, 100, 100},
      {"skill without a summon", UNIT_MONSTER, kSpawnA, 0, 0, -1, 0, 0, 0},
      {"no such skill", UNIT_MONSTER, kSpawnA, 0, 9999, -1, 0, 0, 0},
      {"negative skill", UNIT_MONSTER, kSpawnA, 0, -1, -1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Unit* u = c.type == UNIT_MONSTER ? Monster(c.cls) : NewUnit(c.type, c.cls);
    // Monster() already made a path for monsters. A player needs one as well, because the skill's
    // summon appears at the unit's position.
    if (c.type != UNIT_MONSTER) PathCreate(nullptr, nullptr, 100, 100, u, 0);
    i32 mode = 0, x = 0, y = 0;
    EXPECT_EQ(MonsterGetSpawnInfo(u, c.useRow, c.skill, 0, &mode, &x, &y), c.spawn) << c.what;
    EXPECT_EQ(mode, c.mode) << c.what;
    EXPECT_EQ(x, c.x) << c.what;
    EXPECT_EQ(y, c.y) << c.what;
  }
  // A spawn mode of 16 (one past the modes) gives mode 1 too.
  MonStatsRecord* row = DataTablesGetMonStatsRecord(kSpawnB);
  // This changes the loaded row itself, so the units made afterwards see it. 15 is the last mode
  // accepted as it is.
  row->nSpawnMode = 16;
  i32 mode = 0;
  // The coordinate outputs may be null.
  EXPECT_EQ(MonsterGetSpawnInfo(Monster(kSpawnB), 1, 0, 0, &mode, nullptr, nullptr), 96);
  EXPECT_EQ(mode, 1);
  row->nSpawnMode = 15;
  EXPECT_EQ(MonsterGetSpawnInfo(Monster(kSpawnB), 1, 0, 0, &mode, nullptr, nullptr), 96);
  EXPECT_EQ(mode, 15);
  EXPECT_EQ(MonsterGetSpawnInfo(nullptr, 1, 4, 0, &mode, nullptr, nullptr), -1);
}

// A recognisable class for spawners 526 and 528, which take theirs from the callback; the other
// families must not return it.
i32 Answer42(Unit*) { return 42; }

TEST_F(MonsterRules, MinionSpawnOfEverySpawnerFamily) {
  GameRoom *maze = Room(21), *listing = Room(22), *empty = Room(2);
  // A spawner's rank often selects the member: 206 and 207 give 15 and 16, and 284 to 286 walk the
  // family of 68 until it runs out at -1. The room matters only for 228, whose result is the
  // member that suits the level.
  struct Case {
    i32 spawner;
    GameRoom* room;
    i32 cls, x, y, mode;
  } const cases[] = {
      {206, nullptr, 15, 100, 103, 1},
      {207, nullptr, 16, 100, 103, 1},         // rank 1 spawns rank 1
      {228, maze, 97, 100, 102, 1},      // the member that suits level 21
      {228, listing, 98, 100, 102, 1},   // the member level 22 lists
      {228, empty, 96, 100, 102, 1},     // a level without monsters
      {228, nullptr, 96, 100, 102, 1},
      {267, nullptr, 6, 120, 130, 8},          // at the path target
      {284, nullptr, 68, 108, 100, 8},
      {285, nullptr, 69, 108, 100, 8},
      {286, nullptr, -1, 108, 100, 8},         // family 68 has no rank 2
      {298, nullptr, 301, 120, 130, 1},
      {321, nullptr, 19, 100, 100, 1},
      {711, nullptr, 712, 100, 100, 1},
      {334, nullptr, 114, 98, 98, 1},
      {484, nullptr, 453, 100, 103, 1},
      {526, nullptr, 42, 102, 102, 1},
      {528, nullptr, 42, 102, 102, 1},
      {537, nullptr, 540, 100, 102, 1},
      {17, nullptr, 0, 0, 0, 1},               // no spawner
      {kSkeleton, nullptr, 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    // The unit stands at (100, 100) and heads for (120, 130), so results at (120, 130) come from
    // the path target and the rest from offsets to the position.
    Unit* m = Monster(c.spawner, 100, 100, c.room, 120, 130);
    // None of these start values is an expected result for its output except -1 as a class, so
    // each output must be written even for a unit that is no spawner: it gets 0, 0, 0 and mode 1.
    i32 cls = 5, x = -1, y = -1, mode = -1;
    MonsterGetMinionSpawn(m, &cls, &x, &y, &mode, 0, Answer42);
    EXPECT_EQ(cls, c.cls) << c.spawner;
    EXPECT_EQ(x, c.x) << c.spawner;
    EXPECT_EQ(y, c.y) << c.spawner;
    EXPECT_EQ(mode, c.mode) << c.spawner;
    // Spawner 537 also sets this state on itself; no other family may.
    EXPECT_EQ(UnitHasState(m, kSpawnerState) != 0, c.spawner == 537) << c.spawner;
  }

  // 544 rolls on its seed: the class step first (unless given 570), then x, then y.
  const i32 family562[] = {562, 563, 564, 565, -1, -1};
  for (i32 given : {570, 5}) {
    for (i32 extra = 0; extra < 4; ++extra) {
      Unit* m = Monster(544, 100, 100);
      // The copy is taken before the call and rolled in the order the function must use. Swapping
      // two rolls here would change the expected numbers.
      SeedRecord model = m->tSeed;
      i32 cls = given, x = 0, y = 0, mode = 0, wantCls = given, wantMode = 1;
      if (given != 570) {
        wantCls = family562[SeedRollAlt(&model, 2) + extra];
        wantMode = 4;
      }
      // A roll of 0 to 23 less 12 gives an offset of -12 to 11, hence the limits 88 and 111 below.
      const i32 wantX = 100 + static_cast<i32>(SeedRollAlt(&model, 24)) - 12;
      const i32 wantY = 100 + static_cast<i32>(SeedRollAlt(&model, 24)) - 12;
      MonsterGetMinionSpawn(m, &cls, &x, &y, &mode, extra, nullptr);
      EXPECT_EQ(cls, wantCls) << given << " " << extra;
      EXPECT_EQ(x, wantX) << given << " " << extra;
      EXPECT_EQ(y, wantY) << given << " " << extra;
      EXPECT_EQ(mode, wantMode) << given << " " << extra;
      // Equal seeds afterwards show that the function took no roll more or less than the model;
      // given 570, it must skip the class roll.
      EXPECT_EQ(m->tSeed.dwLow, model.dwLow);
      EXPECT_GE(x, 88);
      EXPECT_LE(x, 111);
    }
  }

  i32 cls = 5, x = 0, y = 0, mode = 0;
  // Without a monster the outputs stay untouched, unlike for a monster that spawns nothing, which
  // gets class 0.
  MonsterGetMinionSpawn(nullptr, &cls, &x, &y, &mode, 0, Answer42);
  MonsterGetMinionSpawn(NewUnit(UNIT_PLAYER, 206), &cls, &x, &y, &mode, 0, Answer42);
  EXPECT_EQ(cls, 5);
}

TEST_F(MonsterRules, MinionSpawnWithoutItsCallbackHalts) {
  for (i32 spawner : {526, 528}) {
    // The callback is required only by these two families; the 544 cases above pass null and work.
    Unit* m = Monster(spawner);
    i32 cls = 0, x = 0, y = 0, mode = 0;
    EXPECT_EXIT(MonsterGetMinionSpawn(m, &cls, &x, &y, &mode, 0, nullptr), Halted, kHalt)
        << spawner;
  }
}

TEST_F(MonsterRules, LevelClassOfFamily) {
  // Level 21 lists husk, thrall and gnawer, MonLvl1Ex 4; level 22 lists
  // mon98, MonLvl1Ex 3; levels 2 and 60 list none (60 only a second entry).
  LevelRoom maze(21), listing(22), empty(2), gap(60);
  // Levels of the members decide when the room doesn't list the family: 96, 97 and 98 have levels
  // 2, 5 and 9, so the limit of 5 picks 97, whichever member is asked about. A listed member wins
  // regardless of its level. With no list or no room, the class comes back as it was.
  struct Case {
    GameRoom* room;
    i32 cls, result;
  } const cases[] = {
      {&maze.room, 96, 97},           // levels 2, 5, 9: up to level 5
      {&maze.room, 98, 97},
      {&maze.room, 15, 16},
      {&maze.room, 600, 604},         // the whole family of five
      {&maze.room, kSkeleton7, 8},    // none of its family listed: up to level 5
      {&maze.room, kSkeleton, 8},
      {&listing.room, 96, 98},        // listed, though above the level
      {&listing.room, 97, 98},
      {&listing.room, 600, 603},
      {&listing.room, 17, 17},        // the first step fails: the class itself
      {&listing.room, 5000, 5000},
      {&empty.room, 96, 96},
      {&gap.room, 96, 96},
      {nullptr, 97, 97},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MonsterGetLevelClassOfFamily(c.room, c.cls), c.result)
        << DungeonGetLevelId(c.room) << " class " << c.cls;
}

TEST_F(MonsterRules, DifficultyScaling) {
  constexpr i32 kLife = 7, kArmor = 31, kThirteen = 13, kLevel = 12;
  // From nightmare on, life is halved to 500 and armor goes from 1200 to 1000. Stat 13 falls to
  // 1000 and then 653, and the level keeps growing by 25 even past hell, while the other stats
  // stay at hell's values. The remaining rows each switch scaling off, leaving the level at 0.
  struct Case {
    const char* what;
    u32 type;
    i32 cls, flag, difficulty;
    i32 life, armor, thirteen, level;
  } const cases[] = {
      {"normal", UNIT_MONSTER, 17, 0, 0, 1000, 1200, 1700, 0},
      {"nightmare", UNIT_MONSTER, 17, 0, 1, 500, 1000, 1000, 34},
      {"hell", UNIT_MONSTER, 17, 0, 2, 500, 1000, 653, 59},
      {"beyond hell", UNIT_MONSTER, 17, 0, 3, 500, 1000, 653, 84},
      {"flagged", UNIT_MONSTER, 17, 1, 2, 1000, 1200, 1700, 0},
      {"Align 1", UNIT_MONSTER, kAligned, 0, 2, 1000, 1200, 1700, 0},
      {"no row", UNIT_MONSTER, 5000, 0, 2, 1000, 1200, 1700, 0},
      {"a player", UNIT_PLAYER, 0, 0, 2, 1000, 1200, 1700, 0},
      {"negative", UNIT_MONSTER, 17, 0, -1, 1000, 1200, 1700, 0},
  };
  for (const Case& c : cases) {
    Unit* u = NewUnit(c.type, c.cls);
    // The stats must be in place before the scaling, which reads and rewrites them. The level is
    // left unset, so any value there comes from the call.
    StatsSetUnitStat(u, kLife, 1000, 0);
    StatsSetUnitStat(u, kArmor, 1200, 0);
    StatsSetUnitStat(u, kThirteen, 1700, 0);
    MonsterApplyDifficulty(u, c.flag, c.difficulty);
    EXPECT_EQ(StatsGetUnitBaseStat(u, kLife, 0), c.life) << c.what;
    EXPECT_EQ(StatsGetUnitBaseStat(u, kArmor, 0), c.armor) << c.what;
    EXPECT_EQ(StatsGetUnitBaseStat(u, kThirteen, 0), c.thirteen) << c.what;
    EXPECT_EQ(StatsGetUnitBaseStat(u, kLevel, 0), c.level) << c.what;
  }
  // Large values scale without overflow.
  Unit* big = NewUnit(UNIT_MONSTER, 17);
  StatsSetUnitStat(big, kThirteen, 0x7FFFFFFF, 0);
  MonsterApplyDifficulty(big, 0, 1);
  // 2147483647 / 17 is 126322567, and times 10 that is 1263225670. Multiplying first would need
  // more than 32 bits and give 1263225674.
  EXPECT_EQ(StatsGetUnitBaseStat(big, kThirteen, 0), 1263225670);  // divided first: no 64-bit product
  MonsterApplyDifficulty(nullptr, 0, 1);
}

TEST_F(MonsterRules, ComponentLightRadius) {
  // The golem wears HD cap or bhm (helms of light radius 2 and 5), TR lit
  // and RH axe (a weapon without light); the skeleton lit, des and axes.
  struct Case {
    i32 cls, head;
    i32 radius;
  } const cases[] = {{kGolem, 0, 2}, {kGolem, 1, 5}, {kGolem, 7, 0}, {kSkeleton, 4, 0}, {15, 0, 0}};
  for (const Case& c : cases) {
    Unit* m = NewUnit(UNIT_MONSTER, c.cls);
    // Slot 0 is the head, and its value is an index into the row's list of head parts: 0 gives cap
    // and radius 2, 1 gives bhm and 5. Index 7 lies past the golem's list and gives no light.
    static_cast<MonsterData*>(m->uTypeData)->anComponents[0] = static_cast<u8>(c.head);
    EXPECT_EQ(MonsterGetComponentLightRadius(m), c.radius) << c.cls << " head " << c.head;
  }
  EXPECT_EQ(MonsterGetComponentLightRadius(nullptr), 0);
  EXPECT_EQ(MonsterGetComponentLightRadius(NewUnit(UNIT_PLAYER, kGolem)), 0);
}

}  // namespace
