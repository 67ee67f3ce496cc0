// Room activation over the test grid: reference rings against a recount,
// statuses, building and release on each side, the pre-build cadence, the
// town rule, the status-list order and the active-room walk.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqTest.h"
#include "WorldGrid.h"
#include "WorldKit.h"
#include "media/VqCMPTileCache.h"

namespace {

using vqworld::Grid;
using vqworld::GridSpec;
using Counts = std::vector<std::array<u32, 4>>;

// One reference held by a test: the room's column and row in the grid, and the level it was taken
// at, 0 to 3, which is also the index into dwActivationRefs.
struct Held {
  i32 x;
  i32 y;
  i32 level;
};

// Tests get their grids from Make, change references, and let ExpectCounts compare the real
// counters with Recount, which works them out from the list of held references alone.
class RoomActivation : public vqtest::WorldKit {
 protected:
  static void SetUpTestSuite() {
    OpenKit(false);
  }
  static void TearDownTestSuite() { CloseKit(); }
  // Grids live until the test ends, so those made in earlier turns of a loop, or by a test that an
  // ASSERT left early, are freed here too.
  void TearDown() override {
    for (Grid* g : m_grids) vqworld::GridFree(g);
  }
  // A failed creation is recorded with its reason but does not stop the test; the caller then gets
  // null. The default level id 3 is the one the hold, release and seed tests below pass on or add
  // to the seed base.
  Grid* Make(i32 w, i32 h, u32 client, i32 levelId = 3, bool activate = false) {
    GridSpec spec;
    spec.width = w;
    spec.height = h;
    spec.client = client;
    spec.levelId = levelId;
    spec.activate = activate;
    std::string why;
    Grid* g = vqworld::GridCreate(spec, &why);
    EXPECT_NE(g, nullptr) << why;
    if (g) m_grids.push_back(g);
    return g;
  }
  static DrlgRoom* At(Grid* g, i32 x, i32 y) { return vqworld::GridDrlgRoom(g, x, y); }
  static Drlg* DrlgOf(Grid* g) { return ActGetDrlg(g->act); }

  // What the counters must be: a reference of level L on a room gives its
  // 3 x 3 neighbours L + 1, theirs L + 2, up to 3.
  static Counts Recount(const Grid* g, const std::vector<Held>& held) {
    Counts c(static_cast<size_t>(g->width * g->height), {0, 0, 0, 0});
    // The lambda takes itself as an argument because its own name cannot be used inside an auto
    // initialiser. It counts paths, not rooms: a room reached in several ways is counted once for
    // each way.
    auto ring = [&](auto&& self, i32 x, i32 y, i32 level) -> void {
      // The offset 0, 0 is included, so a room belongs to its own ring. One level-0 reference at
      // (2, 2) of a 6 x 6 grid therefore leaves that room itself with counts 1, 1, 9 and 49 for
      // levels 0 to 3.
      for (i32 dy = -1; dy <= 1; ++dy)
        for (i32 dx = -1; dx <= 1; ++dx) {
          const i32 nx = x + dx, ny = y + dy;
          // Rings are cut off at the grid's border: a corner room has four rooms in its ring,
          // itself included, instead of nine.
          if (nx < 0 || ny < 0 || nx >= g->width || ny >= g->height) continue;
          ++c[static_cast<size_t>(ny * g->width + nx)][static_cast<size_t>(level)];
          if (level < 3) self(self, nx, ny, level + 1);
        }
    };
    for (const Held& h : held) {
      // The held reference counts once at its own level before its ring is walked; one of level 3
      // has no ring at all.
      ++c[static_cast<size_t>(h.y * g->width + h.x)][static_cast<size_t>(h.level)];
      if (h.level < 3) ring(ring, h.x, h.y, h.level + 1);
    }
    return c;
  }
  static void ExpectCounts(Grid* g, const std::vector<Held>& held) {
    const Counts want = Recount(g, held);
    for (i32 y = 0; y < g->height; ++y)
      for (i32 x = 0; x < g->width; ++x) {
        const DrlgRoom* r = At(g, x, y);
        const auto& w = want[static_cast<size_t>(y * g->width + x)];
        // The expected status is the lowest level with a count above zero: counts 0, 1, 1, 9 give
        // status 1, and four zeros give DRLG_STATUS_NONE.
        u8 status = DRLG_STATUS_NONE;
        for (u8 i = 0; i < 4; ++i) {
          EXPECT_EQ(r->dwActivationRefs[i], w[i]) << "room " << x << "," << y << " level " << int(i);
          if (status == DRLG_STATUS_NONE && w[i]) status = i;
        }
        EXPECT_EQ(r->bStatus, status) << "room " << x << "," << y;
        // The check goes one way only. A room of status 2 may or may not have its game room,
        // depending on whether the pre-build has reached it.
        if (status <= 1) { EXPECT_NE(r->ptGameRoom, nullptr) << "room " << x << "," << y; }
      }
  }

  std::vector<Grid*> m_grids;
};

TEST_F(RoomActivation, AddThenRemoveRestoresCountersAndStatusesAndAClientDropsItsRooms) {
  struct Case {
    u32 client;
    i32 level;
    i32 x;
    i32 y;
  };
  // The places cover the interior, two opposite corners and the left edge, so cut-off rings must
  // be undone as exactly as full ones.
  const Case cases[] = {{0, 0, 2, 2}, {1, 0, 2, 2}, {0, 1, 0, 0}, {1, 1, 5, 5}, {1, 0, 0, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "client " << c.client << " level " << c.level << " at " << c.x << "," << c.y);
    Grid* g = Make(6, 6, c.client);
    ASSERT_NE(g, nullptr);
    ExpectCounts(g, {});
    DrlgAddRoomReference(At(g, c.x, c.y), c.level);
    ExpectCounts(g, {{c.x, c.y, c.level}});
    DrlgRemoveRoomReference(At(g, c.x, c.y), c.level);
    ExpectCounts(g, {});
    for (i32 y = 0; y < 6; ++y)
      for (i32 x = 0; x < 6; ++x) {
        const DrlgRoom* r = At(g, x, y);
        EXPECT_EQ(r->ptStatusNext, nullptr);
        // Losing the game room and the built tiles is asked of the client side only; the server
        // cases check just counters, statuses and list links.
        if (c.client) {
          EXPECT_EQ(r->ptGameRoom, nullptr) << x << "," << y;
          EXPECT_FALSE(r->dwFlags & DRLGROOM_TILES_BUILT);
        }
      }
    EXPECT_EQ(DrlgGetFirstActiveRoom(DrlgOf(g)), nullptr);
  }
}

TEST_F(RoomActivation, AGameRoomComesWithTheFirstLevel0Or1ReferenceOnly) {
  Grid* g = Make(6, 6, 1);
  DrlgAddRoomReference(At(g, 0, 0), 1);
  // Level 1 builds the room; its ring at level 2 waits for the pre-build.
  EXPECT_NE(At(g, 0, 0)->ptGameRoom, nullptr);
  EXPECT_EQ(At(g, 1, 1)->ptGameRoom, nullptr);
  EXPECT_EQ(At(g, 1, 1)->bStatus, 2);
  // Two steps from (0, 0) is where level 3 ends: tile files are loaded there, but nothing is
  // built. Three steps away, at (3, 3), the room is untouched.
  EXPECT_TRUE(At(g, 2, 2)->dwFlags & DRLGROOM_TILE_FILES_LOADED);
  EXPECT_EQ(At(g, 2, 2)->bStatus, 3);
  EXPECT_EQ(At(g, 3, 3)->bStatus, DRLG_STATUS_NONE);
  EXPECT_FALSE(At(g, 3, 3)->dwFlags & DRLGROOM_TILE_FILES_LOADED);
  // Every room loads the three global files; the grid's kind its town files.
  struct Key {
    u32 o, main, sub;
  };
  for (const Key& k : {Key{0, 30, 0}, Key{0, 30, 1}, Key{1, 31, 0}, Key{10, 0, 0}, Key{11, 0, 0}, Key{0, 0, 1}}) {
    TileHandle* tile = nullptr;
    EXPECT_EQ(VqCMPTileFind(&At(g, 0, 0)->tTileFiles, k.o, k.main, k.sub, &tile, 1), 1u) << k.o << " " << k.main;
  }
  TileHandle* tile = nullptr;
  EXPECT_EQ(VqCMPTileFind(&At(g, 2, 2)->tTileFiles, 10, 0, 0, &tile, 1), 1u);
  EXPECT_EQ(VqCMPTileFind(&At(g, 2, 2)->tTileFiles, 0, 0, 1, &tile, 1), 0u);  // not prepared yet
}

TEST_F(RoomActivation, MovingBetweenNeighboursKeepsTheCommonRoomsBuilt) {
  Grid* g = Make(6, 6, 1);
  DrlgChangeActiveRoom(nullptr, At(g, 2, 2));
  ExpectCounts(g, {{2, 2, 0}});
  // Level 1 covers columns 1 to 3 around (2, 2) and columns 2 to 4 around (3, 2). The six rooms in
  // columns 2 and 3 belong to both, and equal pointers after the move show they were not released
  // and built again.
  std::vector<GameRoom*> before;
  for (i32 y = 1; y <= 3; ++y)
    for (i32 x = 2; x <= 3; ++x) before.push_back(At(g, x, y)->ptGameRoom);
  // Read before the move so that the later comparison sees only what the move released. Level 3
  // around (3, 2) still reaches all six columns, so the number must not grow.
  const i32 released = DrlgOf(g)->nRoomsReleased;
  DrlgChangeActiveRoom(At(g, 2, 2), At(g, 3, 2));
  ExpectCounts(g, {{3, 2, 0}});
  size_t i = 0;
  for (i32 y = 1; y <= 3; ++y)
    for (i32 x = 2; x <= 3; ++x) EXPECT_EQ(At(g, x, y)->ptGameRoom, before[i++]) << x << "," << y;
  // Only rooms that left every ring are released (column 0 leaves level 3).
  EXPECT_EQ(DrlgOf(g)->nRoomsReleased, released);
  DrlgChangeActiveRoom(At(g, 3, 2), nullptr);
  ExpectCounts(g, {});
  // Equal rooms change nothing; a room without a level-0 reference keeps 0.
  DrlgChangeActiveRoom(At(g, 1, 1), At(g, 1, 1));
  DrlgChangeActiveRoom(At(g, 1, 1), nullptr);
  ExpectCounts(g, {});
}

TEST_F(RoomActivation, ARoomReachedFirstAtLevel2WithoutTileFilesWaitsForLevel3) {
  Grid* g = Make(3, 1, 0);
  DrlgRoom* a = At(g, 0, 0);
  DrlgRoom* b = At(g, 2, 0);
  // Hand-made rings: a's only neighbour is b and b's is the middle room, so b
  // gets level 2 with no level 3 of its own.
  DrlgRoom* ringA[1] = {b};
  // With the usual rings, which include the room itself, a level-2 reference would bring the same
  // room a level-3 one. Leaving b out of its own ring is what separates the two.
  DrlgRoom* ringB[1] = {At(g, 1, 0)};
  a->ppNearby = ringA;
  a->nNearby = 1;
  b->ppNearby = ringB;
  b->nNearby = 1;
  DrlgAddRoomReference(a, 1);
  EXPECT_EQ(b->dwActivationRefs[2], 1u);
  EXPECT_FALSE(b->dwFlags & DRLGROOM_TILE_FILES_LOADED);
  // The reference is counted, yet the status does not follow it while the tile files are absent.
  EXPECT_EQ(b->bStatus, DRLG_STATUS_NONE);
  // Its level-3 step runs only with its first reference: it waits.
  DrlgRemoveRoomReference(a, 1);
  EXPECT_EQ(b->dwActivationRefs[2], 0u);
  DrlgAddRoomReference(b, 3);
  EXPECT_TRUE(b->dwFlags & DRLGROOM_TILE_FILES_LOADED);
  EXPECT_EQ(b->bStatus, 3);
  // The same level-2 reference now takes effect, because the level-3 one has loaded the files.
  // Dropping it afterwards falls back to 3, not to none, as that reference is still held.
  DrlgAddRoomReference(a, 1);
  EXPECT_EQ(b->bStatus, 2);
  DrlgRemoveRoomReference(a, 1);
  EXPECT_EQ(b->bStatus, 3);
  DrlgRemoveRoomReference(b, 3);
  EXPECT_EQ(b->bStatus, DRLG_STATUS_NONE);
  // These rings are arrays on this function's stack, while the grid is freed later in TearDown, so
  // the pointers must be cleared before returning.
  a->ppNearby = b->ppNearby = nullptr;
  a->nNearby = b->nNearby = 0;
}

TEST_F(RoomActivation, PrebuildRunsEveryFifthCallOnAClientAndSeventhOnAServer) {
  struct Case {
    u32 client;
    i32 cadence;
  };
  for (const Case& c : {Case{1, 5}, Case{0, 7}}) {
    SCOPED_TRACE(testing::Message() << "client " << c.client);
    Grid* g = Make(6, 6, c.client);
    Drlg* drlg = DrlgOf(g);
    DrlgAddRoomReference(At(g, 2, 2), 1);  // one room built, eight at level 2
    ASSERT_EQ(drlg->nRoomsBuilt, 1);
    for (i32 run = 1; run <= 3; ++run) {
      // One call short of the cadence must build nothing, and the next call exactly one room. On a
      // client four calls leave the count at 1 and the fifth makes it 2; after three runs it is 4.
      for (i32 k = 1; k < c.cadence; ++k) DrlgPrebuildTick(drlg);
      EXPECT_EQ(drlg->nRoomsBuilt, run) << "run " << run;
      DrlgPrebuildTick(drlg);
      EXPECT_EQ(drlg->nRoomsBuilt, run + 1) << "run " << run;
      ASSERT_NE(drlg->ptPrebuildCursor, nullptr);
      EXPECT_EQ(drlg->ptPrebuildCursor->bStatus, 2);
    }
    i32 cb = 0, cr = 0, sb = 0, sr = 0;
    // This call is the first of a new cadence, so it builds nothing and the total stays at 1 + 3 =
    // 4.
    DrlgPrebuildTick(drlg);
    DrlgGetRoomCounts(&cb, &cr, &sb, &sr);
    EXPECT_EQ(c.client ? cb : sb, 4);
    DrlgRemoveRoomReference(At(g, 2, 2), 1);
  }
}

TEST_F(RoomActivation, PrebuildWithAnEmptyList2OrAfterABusyTickBuildsNothing) {
  Grid* g = Make(4, 4, 1);
  Drlg* drlg = DrlgOf(g);
  // Twelve calls pass the client's cadence of five twice, so an empty list, not a countdown still
  // running, is why nothing is built.
  for (i32 k = 0; k < 12; ++k) DrlgPrebuildTick(drlg);
  EXPECT_EQ(drlg->ptPrebuildCursor, nullptr);
  EXPECT_EQ(drlg->nRoomsBuilt, 0);
  // A level-0 reference builds nine rooms at once: the next call only resets.
  DrlgChangeActiveRoom(nullptr, At(g, 1, 1));
  EXPECT_EQ(drlg->bRoomsBuiltThisTick, 9);
  // Kept to show that a call after a busy tick does not count towards the cadence either.
  const u8 countdown = drlg->bPrebuildCountdown;
  DrlgPrebuildTick(drlg);
  EXPECT_EQ(drlg->bRoomsBuiltThisTick, 0);
  EXPECT_EQ(drlg->bPrebuildCountdown, countdown);
  DrlgChangeActiveRoom(At(g, 1, 1), nullptr);
}

TEST_F(RoomActivation, TownAndLevel120RoomsStayWhileAnyRoomOfTheirLevelIsActive) {
  struct Case {
    i32 levelId;
    // The expected answer for room (5, 0) while (0, 0) is active. It lies five steps away, beyond
    // the three the rings reach, so only the level's rule can hold it.
    u32 farWhileActive;
  };
  for (const Case& c : {Case{1, 0}, Case{120, 0}, Case{3, 1}}) {
    SCOPED_TRACE(testing::Message() << "level " << c.levelId);
    Grid* g = Make(6, 1, 0, c.levelId, true);
    DrlgChangeActiveRoom(nullptr, At(g, 0, 0));
    EXPECT_EQ(DrlgTestRoomCanUnTile(At(g, 5, 0)), c.farWhileActive);
    EXPECT_EQ(DrlgTestRoomCanUnTile(At(g, 1, 0)), 0u);  // status 1
    EXPECT_EQ(DungeonTestRoomCanUnTile(g->act, At(g, 5, 0)->ptGameRoom), c.farWhileActive);
    DrlgChangeActiveRoom(At(g, 0, 0), nullptr);
    EXPECT_EQ(DrlgTestRoomCanUnTile(At(g, 5, 0)), 1u);
    // The room's own switch refuses even when no reference and no level rule holds the room.
    DungeonSetRoomUnTileAllowed(At(g, 5, 0)->ptGameRoom, 0);
    EXPECT_EQ(DrlgTestRoomCanUnTile(At(g, 5, 0)), 0u);
    DungeonSetRoomUnTileAllowed(At(g, 5, 0)->ptGameRoom, 1);
    EXPECT_EQ(DrlgTestRoomCanUnTile(At(g, 5, 0)), 1u);
  }
  EXPECT_EQ(DrlgIsPlainLevel(1), 0u);
  EXPECT_EQ(DrlgIsPlainLevel(109), 0u);
  EXPECT_EQ(DrlgIsPlainLevel(120), 0u);
  EXPECT_EQ(DrlgIsPlainLevel(2), 1u);
}

TEST_F(RoomActivation, StatusListsRunOldestToNewestAndTheActiveWalkTakesList0ThenList1) {
  Grid* g = Make(3, 2, 0, 3, true);
  Drlg* drlg = DrlgOf(g);
  DrlgRoom* order[] = {At(g, 0, 0), At(g, 1, 0), At(g, 2, 0), At(g, 0, 1), At(g, 1, 1)};
  // Statuses are set with the two lists interleaved, so the walk can only match if it finishes
  // list 0 before list 1 and keeps the order of arrival within each.
  DrlgSetRoomStatus(order[3], 1);
  DrlgSetRoomStatus(order[0], 0);
  DrlgSetRoomStatus(order[4], 1);
  DrlgSetRoomStatus(order[1], 0);
  DrlgSetRoomStatus(order[2], 0);
  // The tail is the member that has been in the list longest; ptStatusPrev leads from it towards
  // newer ones.
  EXPECT_EQ(DrlgGetStatusListTail(drlg, 0), order[0]);
  EXPECT_EQ(DrlgGetStatusListTail(drlg, 1), order[3]);
  EXPECT_EQ(DrlgGetStatusListTail(drlg, 2), nullptr);
  std::vector<GameRoom*> walk;
  for (GameRoom* r = DungeonGetFirstActiveRoom(g->act); r; r = DungeonGetNextActiveRoom(g->act, r)) walk.push_back(r);
  ASSERT_EQ(walk.size(), 5u);
  const DrlgRoom* want[] = {order[0], order[1], order[2], order[3], order[4]};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(walk[i]->ptDrlgRoom, want[i]) << i;
  // Moving a member puts it at the new list's newest end.
  DrlgSetRoomStatus(order[0], 1);
  EXPECT_EQ(DrlgGetStatusListTail(drlg, 0), order[1]);
  EXPECT_EQ(order[4]->ptStatusPrev, order[0]);
  for (DrlgRoom* r : order) {
    DrlgSetRoomStatus(r, DRLG_STATUS_NONE);
    r->bStatus = DRLG_STATUS_NONE;
  }
  EXPECT_EQ(DrlgGetFirstActiveRoom(drlg), nullptr);
}

TEST_F(RoomActivation, AStrayReleaseLeavesZeroAndAPointInNoLevelHasNoRoom) {
  Grid* g = Make(3, 3, 1);
  DrlgRemoveRoomReference(At(g, 1, 1), 0);
  ExpectCounts(g, {});
  DrlgAddRoomReference(At(g, 1, 1), 0);
  DungeonReleaseRoomAtTile(g->act, 3, 44, 44, nullptr);  // level 1 there is the ring's, not held
  DrlgChangeActiveRoom(At(g, 1, 1), nullptr);
  // A u32 counter taken below zero would wrap to about 4294967295, so a bound of 100 catches that
  // without asking for exact counts.
  for (i32 y = 0; y < 3; ++y)
    for (i32 x = 0; x < 3; ++x)
      for (u32 refs : At(g, x, y)->dwActivationRefs) EXPECT_LT(refs, 100u) << x << "," << y;
  EXPECT_EQ(DungeonGetRoomAtTile(g->act, 5, 5), nullptr);
  EXPECT_EQ(DungeonGetRoomAtTile(g->act, 1000, 1000), nullptr);
  EXPECT_NE(DungeonGetRoomAtTile(g->act, 41, 41), nullptr);
}

TEST_F(RoomActivation, HoldAndReleaseAtATileTakeOneLevel1ReferenceAndRoomsCarryTheirStamps) {
  Grid* g = Make(4, 4, 1);
  DungeonHoldRoomAtTile(g->act, 3, 44, 44, nullptr);
  // Tile (44, 44) lies in room (0, 0). A second hold there must add nothing, and the second
  // release below must not go below zero.
  DungeonHoldRoomAtTile(g->act, 3, 44, 44, nullptr);
  ExpectCounts(g, {{0, 0, 1}});
  DungeonClientReleaseRoom(g->act, 3, 44, 44, nullptr);
  DungeonClientReleaseRoom(g->act, 3, 44, 44, nullptr);
  ExpectCounts(g, {});
  SeedRecord level;
  // The level's seed is the base plus the level id, 3 here.
  SeedInit(&level, DrlgOf(g)->dwLevelSeedBase + 3);
  // Each room takes one step of the level's seed, whose low word starts a seed of the room's own;
  // that one's low word after a step is the stamp. Rooms draw row by row, so k = 6 is room (2, 1),
  // and another order of creation would change the stamps.
  for (i32 k = 0; k < 16; ++k) {
    SeedStep(&level);
    SeedRecord room;
    SeedInit(&room, SeedGetLow(&level));
    SeedStep(&room);
    EXPECT_EQ(At(g, k % 4, k / 4)->dwSeedStamp, SeedGetLow(&room)) << k;
  }
}

}  // namespace
