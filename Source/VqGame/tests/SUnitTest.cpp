// Server units: the store's ids, chains and lookups, creation in and out of
// the world, the seeds new units draw, the walks, and freeing a full game.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>
#include "Platform/PlatSanitizer.h"

#if defined(PLAT_ASAN) || defined(PLAT_TSAN)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include "Corbel/Src/MemPool.h"
#include "UnitKit.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/Monsters/Monsters.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/ITEMS/ItemMode.h"

namespace {

#if defined(PLAT_ASAN) || defined(PLAT_TSAN)
size_t LiveHeap() { return __sanitizer_get_current_allocated_bytes(); }
constexpr size_t kHeapSlack = 0;  // the sanitizer counts every byte
#else
size_t LiveHeap() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}
// The C heap keeps a few freed blocks of each size in a cache of the thread
// and counts them as in use; a lost 16-byte block for each of the 2,000
// units of one type is already above this.
constexpr size_t kHeapSlack = 24 << 10;
#endif

class SUnit : public srvtest::UnitKit {};
class SUnitDeathTest : public srvtest::UnitKit {};

constexpr u32 kPlace = SUNIT_CREATE_PLACE;

TEST_F(SUnit, IdsCountPerTypeFromOne) {
  const i32 monster = MonsterClass();
  ASSERT_GE(monster, 0);
  struct Step {
    u32 type;
    i32 cls;
    u32 id;
  } steps[] = {
      {UNIT_PLAYER, 0, 1}, {UNIT_MONSTER, monster, 1}, {UNIT_PLAYER, 1, 2}, {UNIT_OBJECT, 0, 1},
      {UNIT_MISSILE, 0, 1}, {UNIT_ITEM, 0, 1},          {UNIT_ROOMTILE, 0, 1}, {UNIT_MONSTER, monster, 2},
  };
  for (const Step& s : steps) {
    Unit* u = New(s.type, s.cls);
    ASSERT_NE(u, nullptr) << s.type;
    EXPECT_EQ(u->dwUnitId, s.id) << "type " << s.type;
    SUnitRemove(m_game, u);
  }
}

TEST_F(SUnit, IdsWrapPastTheLastAndSkipIdsStillInUse) {
  const i32 monster = MonsterClass();
  Unit* one = New(UNIT_MONSTER, monster, kPlace, 0, 0, false);
  ASSERT_EQ(one->dwUnitId, 1u);
  m_game->nUnitIdCounter[UNIT_MONSTER] = 0xFFFFFFFDu;
  Unit* last = New(UNIT_MONSTER, monster, kPlace, 0, 0, false);
  Unit* wrapped = New(UNIT_MONSTER, monster, kPlace, 0, 0, false);
  EXPECT_EQ(last->dwUnitId, 0xFFFFFFFEu);
  // 0xFFFFFFFF is never an id; 1 is still in the store.
  EXPECT_EQ(wrapped->dwUnitId, 2u);
  EXPECT_EQ(m_game->nUnitIdCounter[UNIT_MONSTER], 2u);
  SUnitRemove(m_game, one);
  EXPECT_EQ(SUnitAllocId(m_game, UNIT_MONSTER), 3u);
  // Other types count apart and have not wrapped.
  EXPECT_EQ(SUnitAllocId(m_game, UNIT_OBJECT), 1u);
}

TEST_F(SUnit, AGivenMonsterIdIsKeptAndTheCounterStays) {
  const i32 monster = MonsterClass();
  Unit* a = New(UNIT_MONSTER, monster, kPlace | SUNIT_CREATE_GIVEN_ID, 0, 77, false);
  EXPECT_EQ(a->dwUnitId, 77u);
  EXPECT_EQ(m_game->nUnitIdCounter[UNIT_MONSTER], 0u);
  EXPECT_EQ(SUnitFindUnit(m_game, UNIT_MONSTER, 77), a);
  // The given-id flag means nothing to other types.
  Unit* item = New(UNIT_ITEM, 0, SUNIT_CREATE_GIVEN_ID, 0, 77);
  EXPECT_EQ(item->dwUnitId, 1u);
  SUnitRemove(m_game, item);
}

TEST_F(SUnit, LookupFindsOnlyWhatTheStoreHolds) {
  Unit* item = New(UNIT_ITEM, 0, 0);  // made without flags bit 0
  Unit* placed = New(UNIT_ITEM, 0, kPlace, ITEM_MODE_ON_GROUND);
  Unit* tile = New(UNIT_ROOMTILE, 0, kPlace);
  ASSERT_NE(placed, nullptr);
  ASSERT_NE(tile, nullptr);
  struct Case {
    u32 type, id;
    Unit* found;
  } cases[] = {
      {UNIT_ITEM, item->dwUnitId, nullptr}, {UNIT_ITEM, placed->dwUnitId, placed}, {UNIT_ROOMTILE, 1, tile},
      {UNIT_NONE, 1, nullptr},              {7, 1, nullptr},                        {UNIT_ITEM, 99, nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(SUnitFindUnit(m_game, c.type, c.id), c.found) << c.type << " " << c.id;
  EXPECT_EQ(m_game->ptRoomTileUnits, tile);
  SUnitRemove(m_game, item);
  SUnitRemove(m_game, placed);
  EXPECT_EQ(SUnitFindUnit(m_game, UNIT_ITEM, 2), nullptr);
}

// Ids 9, 5 and 2 (times 128, plus 1) share bucket 1.
u32 InBucket1(u32 n) { return 1 + 128 * n; }

TEST_F(SUnit, ABucketKeepsDescendingIds) {
  const i32 monster = MonsterClass();
  for (u32 n : {9u, 5u, 2u, 7u})
    New(UNIT_MONSTER, monster, kPlace | SUNIT_CREATE_GIVEN_ID, 0, InBucket1(n), false);
  std::vector<u32> chain;
  for (Unit* u = m_game->aUnitTables[UNIT_MONSTER][1]; u; u = SUnitGetNextInHash(u)) chain.push_back(u->dwUnitId);
  EXPECT_EQ(chain, (std::vector<u32>{InBucket1(9), InBucket1(7), InBucket1(5), InBucket1(2)}));
  SUnitRemove(m_game, SUnitFindUnit(m_game, UNIT_MONSTER, InBucket1(5)));
  EXPECT_EQ(SUnitGetNextInHash(SUnitFindUnit(m_game, UNIT_MONSTER, InBucket1(7)))->dwUnitId, InBucket1(2));
}

TEST_F(SUnitDeathTest, BrokenInvariantsHalt) {
  const i32 monster = MonsterClass();
  New(UNIT_MONSTER, monster, kPlace | SUNIT_CREATE_GIVEN_ID, 0, 5, false);
  EXPECT_HALTS(New(UNIT_MONSTER, monster, kPlace | SUNIT_CREATE_GIVEN_ID, 0, 5, false));
  EXPECT_HALTS(SUnitAllocId(m_game, 6));
  EXPECT_HALTS(SUnitCreate(m_game, 6, 0, 0, 0, nullptr, 0, 0, 0));
  EXPECT_HALTS(SUnitFindUnit(nullptr, 0, 1));
  EXPECT_HALTS(SUnitCreate(m_game, UNIT_OBJECT, 0, 0, 0, nullptr, kPlace, 0, 0));
  EXPECT_HALTS(SUnitGetNextInHash(nullptr));
  EXPECT_HALTS(SUnitGetGame(nullptr));
  EXPECT_HALTS(SUnitSetClient(New(UNIT_ITEM, 0, 0), nullptr));
  EXPECT_HALTS(SUnitFindByCallback(m_game, UNIT_PLAYER, nullptr, nullptr));
}

TEST_F(SUnit, ClassChecksRefuseBadPlayersAndMonsters) {
  EXPECT_EQ(New(UNIT_PLAYER, 7), nullptr);
  EXPECT_EQ(New(UNIT_PLAYER, -1), nullptr);
  EXPECT_EQ(New(UNIT_MONSTER, sgtDataTables.nNumMonStats), nullptr);
  // A refused unit takes no id.
  EXPECT_EQ(m_game->nUnitIdCounter[UNIT_PLAYER], 0u);
}

TEST_F(SUnit, NewUnitsCarryTheServerMarks) {
  Unit* u = New(UNIT_OBJECT, 0, kPlace);
  ASSERT_NE(u, nullptr);
  EXPECT_TRUE(u->dwFlags & SUNIT_FLAG_SERVER);
  EXPECT_TRUE(u->dwFlagsEx & UNIT_FLAGEX_SERVER_UNIT);
  EXPECT_FALSE(u->dwFlagsEx & UNIT_FLAGEX_EXPANSION);
  EXPECT_EQ(u->dwTargetList, SUNIT_NO_TARGET_LIST);
  EXPECT_EQ(u->pGame, m_game);
  EXPECT_EQ(u->pAct, m_game->apActs[0]);
  EXPECT_NE(UnitGetRoom(u), nullptr);
  EXPECT_TRUE(UnitTestFlag(New(UNIT_ROOMTILE, 0, kPlace), SUNIT_FLAG_ROOMTILE));
}

TEST_F(SUnit, AnExpansionGameMarksItsUnits) {
  m_world.reset();
  vqsrv::UnitWorld world(1, GAME_FLAG_EXPANSION);
  Unit* u = SUnitCreate(world.Game(), UNIT_ITEM, 0, 0, 0, nullptr, 0, 0, 0);
  EXPECT_TRUE(u->dwFlagsEx & UNIT_FLAGEX_EXPANSION);
  SUnitRemove(world.Game(), u);
}

TEST_F(SUnit, NewUnitsDrawTheirSeedsFromTheGameSeed) {
  // Each roll: low x 0x6AC690C5 + high in 64 bits; the unit keeps the low word.
  SeedRecord model;
  SeedInit(&model, vqsrv::kUnitGameSeed);
  auto roll = [&model] {
    const u64 v = static_cast<u64>(model.dwLow) * 0x6AC690C5ull + model.dwHigh;
    model = {static_cast<u32>(v), static_cast<u32>(v >> 32)};
    return model.dwLow;
  };
  roll();  // the game's NPC records took the first for their store seed
  Unit* player = New(UNIT_PLAYER, 0);  // players draw nothing
  Unit* monster = New(UNIT_MONSTER, MonsterClass());
  Unit* item = New(UNIT_ITEM, 0);
  EXPECT_EQ(player->dwInitSeed, 0u);
  EXPECT_EQ(monster->dwInitSeed, roll());
  EXPECT_EQ(item->dwInitSeed, roll());
  EXPECT_EQ(ITEMSDataGetStartSeed(item), roll());
  // The monster's seed started at (its init seed, 666); its creation's rolls
  // have stepped it since.
  SeedRecord start;
  SeedInit(&start, monster->dwInitSeed);
  i32 steps = 0;
  while (steps < 64 && (start.dwLow != monster->tSeed.dwLow || start.dwHigh != monster->tSeed.dwHigh)) {
    SeedStep(&start);
    ++steps;
  }
  EXPECT_LT(steps, 64);
  EXPECT_EQ(ITEMSDataGetHRand(item)->dwLow, ITEMSDataGetStartSeed(item));
  for (Unit* u : {player, monster, item}) SUnitRemove(m_game, u);
}

TEST_F(SUnit, WithoutASourceTheSeedComesFromTheTimeSeedOfACounter) {
  Unit* a = New(UNIT_ITEM, 0);
  Unit* b = New(UNIT_ITEM, 0);
  SUnitInitSeed(a, nullptr);
  SUnitInitSeed(b, nullptr);
  EXPECT_NE(a->dwInitSeed, b->dwInitSeed);
  EXPECT_EQ(a->dwInitSeed & 0x80000000u, 0u);
  EXPECT_EQ(a->tSeed.dwLow, a->dwInitSeed);
  SUnitRemove(m_game, a);
  SUnitRemove(m_game, b);
}

TEST_F(SUnit, CorpsesMadeInTheWorldStopBlocking) {
  struct Case {
    u32 mode;
    bool blocks;
  } cases[] = {{PLRMODE_DEATH, false}, {PLRMODE_DEAD, false}, {1, true}};
  for (const Case& c : cases) {
    Unit* p = New(UNIT_PLAYER, 0, kPlace, c.mode, 0, true);
    ASSERT_NE(p, nullptr);
    const u16 at = CollisionGetFlagsAcross(UnitGetRoom(p), UnitGetX(p), UnitGetY(p), PATH_FOOTPRINT_PLAYER);
    EXPECT_EQ(at != 0, c.blocks) << "mode " << c.mode;
    EXPECT_EQ(PathGetFootprintFlag(static_cast<UnitPath*>(p->hPath)), c.blocks ? PATH_FOOTPRINT_PLAYER : 0x8000);
  }
  // A dead monster keeps its footprint only when its second row says so.
  for (i32 cls = 0; cls < sgtDataTables.nNumMonStats; ++cls) {
    m_square = 0;
    Unit* m = New(UNIT_MONSTER, cls, kPlace, MONMODE_DEAD, 0, true);
    if (!m) continue;
    const bool keeps = MonsterTestStats2Flag(cls, 19) != 0;
    EXPECT_EQ(PathGetFootprintFlag(static_cast<UnitPath*>(m->hPath)) == 0x8000, !keeps) << "class " << cls;
    SUnitRemove(m_game, m);
  }
}

TEST_F(SUnit, RemovingAPlacedUnitClearsItsRoomAndFootprint) {
  Unit* p = New(UNIT_PLAYER, 0, kPlace, 1, 0, true);
  GameRoom* room = UnitGetRoom(p);
  const i32 x = UnitGetX(p), y = UnitGetY(p);
  ASSERT_TRUE(UnitIsInRoom(room, p));
  SUnitRemove(m_game, p);
  EXPECT_EQ(CollisionGetFlagsAcross(room, x, y, PATH_FOOTPRINT_PLAYER), 0);
  EXPECT_EQ(room->ptUnitFirst, nullptr);
  EXPECT_EQ(SUnitFindUnit(m_game, UNIT_PLAYER, 1), nullptr);
}

i32 CountCalls(KGAMEDATA*, Unit* unit, void* argument) {
  auto* seen = static_cast<std::vector<u32>*>(argument);
  seen->push_back(unit->dwUnitId);
  return unit->dwUnitId == 3 ? 1 : 2;  // only exactly 1 stops the walk
}

TEST_F(SUnit, WalksVisitPlayersAndMonstersOnly) {
  for (int i = 0; i < 4; ++i) New(UNIT_PLAYER, 0, kPlace, 1, 0, false);
  New(UNIT_OBJECT, 0, kPlace);
  UnitSetState(SUnitFindUnit(m_game, UNIT_PLAYER, 2), 7, 1);
  std::vector<u32> seen;
  EXPECT_EQ(SUnitFindByCallback(m_game, UNIT_OBJECT, CountCalls, &seen), nullptr);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(SUnitFindByCallback(m_game, UNIT_PLAYER, CountCalls, &seen), SUnitFindUnit(m_game, UNIT_PLAYER, 3));
  EXPECT_EQ(seen, (std::vector<u32>{1, 3}));  // buckets in order; id 2 hides in state 7
  seen.clear();
  GameForEachPlayer(m_game, CountCalls, &seen);
  EXPECT_EQ(seen, (std::vector<u32>{1, 3, 4}));
}

TEST_F(SUnit, ARemovedPlayersInventoryGoesWithIt) {
  Unit* p = New(UNIT_PLAYER, 0, kPlace, 1, 0, false);
  Unit* item = New(UNIT_ITEM, 0, kPlace, ITEM_MODE_STORED, 0, false);
  Unit* cursor = New(UNIT_ITEM, 0, kPlace, ITEM_MODE_CURSOR, 0, false);
  Unit* socketed = New(UNIT_ITEM, 0, kPlace, ITEM_MODE_SOCKETED, 0, false);
  INVENTORYAlloc(m_game->pMemPool, p);
  ASSERT_TRUE(INVENTORYAutoPlaceItemInPage(p->pInventory, item, UnitGetInventoryRecordIndex(p, 0, 0), 0));
  INVENTORYSetCursorItem(p->pInventory, cursor);
  // An item holding an item frees it too.
  INVENTORYAlloc(m_game->pMemPool, item);
  ASSERT_TRUE(INVENTORYStoreItem(item->pInventory, socketed));
  SUnitRemove(m_game, p);
  for (u32 id : {1u, 2u, 3u}) EXPECT_EQ(SUnitFindUnit(m_game, UNIT_ITEM, id), nullptr) << id;
}

TEST_F(SUnit, FreeingAGameWithThousandsOfUnitsLeavesTheHeapAsItWas) {
  // Every pool block from the C heap, so the count of live heap bytes sees
  // each one.
  MEM_FREE(MEM_ALLOC(16));
  PoolSystemSetDirect(nullptr, 1);
  auto fill = [](vqsrv::UnitWorld& world, u32 each) {
    KGAMEDATA* g = world.Game();
    const i32 monster = MonsterClass();
    i32 x, y;
    GameRoom* room;
    u32 square = 0;
    for (u32 i = 0; i < each; ++i) {
      ASSERT_TRUE(world.TownSquare(square++ % 400, &x, &y, &room));
      Unit* units[] = {
          SUnitCreate(g, UNIT_PLAYER, static_cast<i32>(i % 7), x, y, room, kPlace, 1, 0),
          SUnitCreate(g, UNIT_MONSTER, monster, x, y, room, kPlace, 1, 0),
          SUnitCreate(g, UNIT_OBJECT, 0, x, y, room, kPlace, 0, 0),
          SUnitCreate(g, UNIT_MISSILE, 0, x, y, nullptr, kPlace, 0, 0),
          SUnitCreate(g, UNIT_ITEM, 0, x, y, room, kPlace, i % 2 ? ITEM_MODE_ON_GROUND : ITEM_MODE_SOCKETED, 0),
          SUnitCreate(g, UNIT_ROOMTILE, 0, x, y, room, kPlace, 0, 0),
      };
      for (u32 t = 0; t < 5; ++t) {
        ASSERT_NE(units[t], nullptr);
        EventAddToUnit(g, units[t], 1, g->nFrame + 1 + static_cast<i32>(i % 100), i, 0);
        EventAddEveryFrameToUnit(g, units[t], 2, i, 0);
      }
    }
  };
  m_world.reset();
  {
    // A first world warms the caches the world keeps for good.
    vqsrv::UnitWorld warm;
    fill(warm, 10);
  }
  const size_t before = LiveHeap();
  {
    vqsrv::UnitWorld world;
    fill(world, 2000);
    EXPECT_GT(LiveHeap(), before + 10000 * sizeof(Unit));
  }
  const size_t after = LiveHeap();
  EXPECT_LE(after, before + kHeapSlack) << "before " << before << ", after " << after;
  if (kHeapSlack == 0) {
    EXPECT_EQ(after, before);
  }
  PoolSystemSetDirect(nullptr, 0);
}

// The chains' own answer: the first unit with the id down its bucket.
Unit* ChainFind(KGAMEDATA* game, u32 type, u32 id) {
  Unit* u = type == UNIT_ROOMTILE ? game->ptRoomTileUnits : SUnitGetTable(game, type)[id & (GAME_UNIT_BUCKETS - 1)];
  while (u && u->dwUnitId != id) u = SUnitGetNextInHash(u);
  return u;
}

class SUnitIndex : public srvtest::UnitKit {
 protected:
  // A unit of the type whose id the counter hands out next; monsters take
  // theirs as given. Unplaced ones stay out of the store.
  Unit* WithId(u32 type, u32 id, bool place = true) {
    const u32 flags = place ? kPlace : 0u;
    if (type == UNIT_MONSTER) return New(type, MonsterClass(), flags | SUNIT_CREATE_GIVEN_ID, 0, id);
    m_game->nUnitIdCounter[type] = id - 1;
    return New(type, 0, flags, 0);
  }
  // A second unit of the id put into the chain ahead of the first or right
  // behind it, by the store's own link call.
  Unit* Twin(u32 type, u32 id, bool ahead) {
    // Past a wrap the counter would step over the taken id.
    const u8 wrapped = m_game->abUnitIdWrapped[type];
    m_game->abUnitIdWrapped[type] = 0;
    Unit* twin = WithId(type, id, false);
    m_game->abUnitIdWrapped[type] = wrapped;
    Unit* first = ChainFind(m_game, type, id);
    if (!twin || !first || twin->dwUnitId != id) return nullptr;
    if (ahead) {
      Unit** head = type == UNIT_ROOMTILE ? &m_game->ptRoomTileUnits
                                          : &SUnitGetTable(m_game, type)[id & (GAME_UNIT_BUCKETS - 1)];
      Unit* old = *head;
      *head = twin;
      SUnitSetNextInHash(twin, old);
    } else {
      SUnitSetNextInHash(twin, SUnitGetNextInHash(first));
      SUnitSetNextInHash(first, twin);
    }
    return twin;
  }
  // Every index answer agrees with its chain, and no index holds more than
  // its live units need.
  void ExpectSameAsChains(const std::vector<u32>& ids, const char* what) {
    for (u32 type = 0; type < UNIT_NONE; ++type) {
      for (u32 id : ids)
        EXPECT_EQ(SUnitFindUnit(m_game, type, id), ChainFind(m_game, type, id)) << what << ": type " << type << " id " << id;
      const UnitIdIndex& index = m_game->aUnitIndex[type];
      EXPECT_LE(index.nCapacity, std::max(16u, 8 * index.nCount)) << what << ": type " << type;
      EXPECT_EQ(index.apSlots == nullptr, index.nCount == 0) << what << ": type " << type;
    }
  }
};

TEST_F(SUnitIndex, TheIndexFindsWhatTheChainFindsFirst) {
  enum Op { kMake, kAlloc, kAhead, kBehind, kRemove, kCounter };
  struct Step {
    Op op;
    u32 type, id;
    u32 found;  // the id the step's unit has (make, alloc) or 1 when (type, id) is found after it
  } steps[] = {
      {kMake, UNIT_ITEM, 1, 1},
      {kMake, UNIT_ITEM, 129, 129},  // bucket 1 as well
      {kMake, UNIT_ITEM, 257, 257},
      {kMake, UNIT_MISSILE, 1, 1},  // types count apart
      {kMake, UNIT_MONSTER, 129, 129},
      {kMake, UNIT_ROOMTILE, 129, 129},
      {kAhead, UNIT_ITEM, 129, 1},
      {kBehind, UNIT_ITEM, 1, 1},
      {kAhead, UNIT_ROOMTILE, 129, 1},
      {kRemove, UNIT_ITEM, 129, 1},  // the twin goes: the first made is next
      {kRemove, UNIT_ITEM, 129, 0},
      {kRemove, UNIT_ITEM, 1, 1},  // the one behind it is found now
      {kRemove, UNIT_ITEM, 1, 0},
      {kRemove, UNIT_ROOMTILE, 129, 1},
      {kCounter, UNIT_ITEM, 0xFFFFFFFDu, 0},
      {kAlloc, UNIT_ITEM, 0, 0xFFFFFFFEu},
      {kAlloc, UNIT_ITEM, 0, 1},  // past the wrap
      {kAlloc, UNIT_ITEM, 0, 2},
      {kCounter, UNIT_ITEM, 256, 0},
      {kAlloc, UNIT_ITEM, 0, 258},  // 257 is still taken
      {kBehind, UNIT_ITEM, 0xFFFFFFFEu, 1},
      {kRemove, UNIT_ITEM, 0xFFFFFFFEu, 1},
      {kRemove, UNIT_ITEM, 0xFFFFFFFEu, 0},
      {kRemove, UNIT_MISSILE, 1, 0},
      {kRemove, UNIT_MONSTER, 129, 0},
  };
  const std::vector<u32> ids = {1, 2, 129, 257, 258, 0x7FFFFFFFu, 0xFFFFFFFEu};
  int n = 0;
  for (const Step& s : steps) {
    const std::string what = "step " + std::to_string(n++);
    Unit* before = SUnitFindUnit(m_game, s.type, s.id);
    switch (s.op) {
      case kMake:
      case kAlloc: {
        Unit* u = s.op == kMake ? WithId(s.type, s.id) : New(s.type, 0, kPlace, 0);
        ASSERT_NE(u, nullptr) << what;
        EXPECT_EQ(u->dwUnitId, s.found) << what;
        EXPECT_EQ(SUnitFindUnit(m_game, s.type, u->dwUnitId), u) << what;
        break;
      }
      case kAhead:
      case kBehind: {
        Unit* twin = Twin(s.type, s.id, s.op == kAhead);
        ASSERT_NE(twin, nullptr) << what;
        EXPECT_EQ(SUnitFindUnit(m_game, s.type, s.id), s.op == kAhead ? twin : before) << what;
        break;
      }
      case kRemove:
        ASSERT_NE(before, nullptr) << what;
        SUnitRemove(m_game, before);
        EXPECT_EQ(SUnitFindUnit(m_game, s.type, s.id) != nullptr, s.found == 1) << what;
        break;
      case kCounter:
        m_game->nUnitIdCounter[s.type] = s.id;
        break;
    }
    ExpectSameAsChains(ids, what.c_str());
  }
}

TEST_F(SUnitIndex, ThousandsOfRandomMovesKeepTheIndexAndTheChainsAlike) {
  std::mt19937 rng(88);
  std::vector<Unit*> live;
  std::vector<u32> touched;
  auto pick = [&](u32 n) { return static_cast<u32>(rng() % n); };
  // Ids from a small range, from one bucket and from below the last id.
  auto anyId = [&]() -> u32 {
    switch (pick(3)) {
      case 0: return 1 + pick(600);
      case 1: return 5 + 128 * pick(40);
      default: return 0xFFFFFFFEu - pick(300);
    }
  };
  const u32 types[] = {UNIT_ITEM, UNIT_MISSILE};
  // As after a first wrap: the counters step over ids still in use.
  for (u32 type : types) m_game->abUnitIdWrapped[type] = 1;
  for (int step = 0; step < 4000; ++step) {
    const u32 type = types[pick(2)];
    const u32 roll = pick(100);
    if (roll < 50 || live.empty()) {
      u32 id = anyId();
      if (ChainFind(m_game, type, id)) continue;
      Unit* u = WithId(type, id);
      ASSERT_NE(u, nullptr);
      live.push_back(u);
      touched.push_back(id);
    } else if (roll < 88) {
      const u32 at = pick(static_cast<u32>(live.size()));
      Unit* u = live[at];
      touched.push_back(u->dwUnitId);
      live.erase(live.begin() + at);
      SUnitRemove(m_game, u);
    } else if (roll < 94) {
      Unit* first = live[pick(static_cast<u32>(live.size()))];
      if (first->eType != UNIT_ITEM) continue;
      Unit* twin = Twin(UNIT_ITEM, first->dwUnitId, pick(2) == 0);
      ASSERT_NE(twin, nullptr);
      live.push_back(twin);
    } else {
      // Counters that wrap now and then, skipping ids in use.
      if (pick(4) == 0) m_game->nUnitIdCounter[type] = 0xFFFFFFFEu - pick(4);
      Unit* u = New(type, 0, kPlace, 0);
      ASSERT_NE(u, nullptr);
      live.push_back(u);
      touched.push_back(u->dwUnitId);
    }
    std::vector<u32> ids(touched.end() - std::min<size_t>(touched.size(), 4), touched.end());
    for (int i = 0; i < 4 && !live.empty(); ++i) ids.push_back(live[pick(static_cast<u32>(live.size()))]->dwUnitId);
    ids.push_back(anyId());
    ExpectSameAsChains(ids, ("step " + std::to_string(step)).c_str());
    if (HasFailure()) return;
  }
  std::vector<u32> all;
  for (Unit* u : live) all.push_back(u->dwUnitId);
  ExpectSameAsChains(all, "at the end");
  for (Unit* u : live) SUnitRemove(m_game, u);
  ExpectSameAsChains(all, "all removed");
  for (u32 type : types) EXPECT_EQ(m_game->aUnitIndex[type].apSlots, nullptr) << type;
}

TEST_F(SUnitIndex, ItsSizeFollowsTheLiveUnitsWhileIdsGrow) {
  std::vector<Unit*> live;
  for (u32 i = 0; i < 20000; ++i) {
    live.push_back(New(UNIT_MISSILE, 0, kPlace, 0));
    if (live.size() > 3) {
      SUnitRemove(m_game, live.front());
      live.erase(live.begin());
    }
  }
  EXPECT_EQ(live.back()->dwUnitId, 20000u);
  EXPECT_EQ(m_game->aUnitIndex[UNIT_MISSILE].nCapacity, 16u);
  for (u32 i = 0; i < 3000; ++i) live.push_back(New(UNIT_MISSILE, 0, kPlace, 0));
  for (Unit* u : live) EXPECT_EQ(SUnitFindUnit(m_game, UNIT_MISSILE, u->dwUnitId), u);
  while (live.size() > 10) {
    SUnitRemove(m_game, live.back());
    live.pop_back();
  }
  EXPECT_LE(m_game->aUnitIndex[UNIT_MISSILE].nCapacity, 128u);
  for (Unit* u : live) EXPECT_EQ(SUnitFindUnit(m_game, UNIT_MISSILE, u->dwUnitId), u);
  for (Unit* u : live) SUnitRemove(m_game, u);
  EXPECT_EQ(m_game->aUnitIndex[UNIT_MISSILE].apSlots, nullptr);
  EXPECT_EQ(SUnitFindUnit(m_game, UNIT_MISSILE, 20000), nullptr);
}

}  // namespace
