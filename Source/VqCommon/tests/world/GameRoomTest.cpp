// Game rooms over the test grid: adjacency kept by creation and removal, the
// sorted client list, the room lookups and geometry, the flags and seeds a
// room takes from its generator room, and the fatal preconditions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Corbel/Src/MemPool.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqTest.h"
#include "WorldGrid.h"
#include "WorldKit.h"
#include "media/VqCMPTileCache.h"

namespace {

using vqworld::Grid;
using vqworld::GridSpec;

// The kit is opened once for the whole suite, the grids belong to one test. Make notes each grid
// and TearDown frees it, also when a failed ASSERT has left the test body early.
class GameRoomGrid : public vqtest::WorldKit {
 protected:
  static void SetUpTestSuite() {
    OpenKit(false);
  }
  static void TearDownTestSuite() { CloseKit(); }
  void TearDown() override {
    for (Grid* g : m_grids) vqworld::GridFree(g);
  }
  Grid* Make(const GridSpec& spec) {
    std::string why;
    // A failure is reported with EXPECT because ASSERT cannot be used in a function that returns a
    // value. The caller gets null and has to stop by itself, which is why the tests follow Make
    // with ASSERT_NE.
    Grid* g = vqworld::GridCreate(spec, &why);
    EXPECT_NE(g, nullptr) << why;
    if (g) m_grids.push_back(g);
    return g;
  }
  Grid* Make(i32 w, i32 h) {
    GridSpec spec;
    spec.width = w;
    spec.height = h;
    return Make(spec);
  }
  // Copies the room's list into a set, so the result outlives later changes to the list. A set
  // hides duplicates; where they matter, nAdjacentRooms is checked as well.
  static std::set<::GameRoom*> Adjacent(::GameRoom* room) {
    ::GameRoom** rooms = nullptr;
    u32 count = 0;
    DungeonGetAdjacentRooms(room, &rooms, &count);
    return std::set<::GameRoom*>(rooms, rooms + count);
  }
  // Copies only the slots in use; the array itself can be longer, up to nMaxClients.
  static std::vector<u32> Clients(const ::GameRoom* room) {
    return std::vector<u32>(room->phClients, room->phClients + room->nNumClients);
  }

  std::vector<Grid*> m_grids;
};

TEST_F(GameRoomGrid, AdjacencyIsTheThreeByThreeNeighbourhoodWithTheRoomItself) {
  Grid* g = Make(3, 3);
  ASSERT_NE(g, nullptr);
  struct Case {
    i32 x, y;
    u32 count;
  };
  // The room counts itself: a corner has 2 x 2 = 4 rooms, an edge 2 x 3 = 6, the centre 3 x 3 = 9.
  const Case cases[] = {{0, 0, 4}, {1, 0, 6}, {2, 2, 4}, {0, 1, 6}, {1, 1, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    ::GameRoom* room = vqworld::GridRoom(g, c.x, c.y);
    ASSERT_NE(room, nullptr);
    std::set<::GameRoom*> adj = Adjacent(room);
    EXPECT_EQ(adj.size(), c.count);
    // The set above and this raw count agree only if no room is listed twice.
    EXPECT_EQ(room->nAdjacentRooms, c.count);
    EXPECT_TRUE(adj.count(room));
    // Every neighbour lists the room back (it was refreshed when later rooms came).
    for (::GameRoom* other : adj) EXPECT_TRUE(Adjacent(other).count(room));
  }
  // The act's chain holds every room once, newest first.
  std::set<::GameRoom*> chain;
  // The insert answers false for a room already met, so a room chained twice fails here.
  for (::GameRoom* r = ActGetFirstRoom(g->act); r; r = r->ptNextInAct) EXPECT_TRUE(chain.insert(r).second);
  EXPECT_EQ(chain.size(), 9u);
  EXPECT_EQ(ActGetFirstRoom(g->act), vqworld::GridRoom(g, 2, 2));
  EXPECT_EQ(g->act->bRoomsAdded, 1u);
}

TEST_F(GameRoomGrid, RemovingARoomKeepsEveryNeighbourConsistent) {
  Grid* g = Make(3, 3);
  ASSERT_NE(g, nullptr);
  ::GameRoom* centre = vqworld::GridRoom(g, 1, 1);
  DrlgRoom* drlgCentre = vqworld::GridDrlgRoom(g, 1, 1);
  std::vector<std::pair<::GameRoom*, u32>> before;
  // The counts are noted while the centre still exists. The centre is left out because the removal
  // frees it and the loops below read every noted room.
  for (::GameRoom* n : Adjacent(centre))
    if (n != centre) before.push_back({n, n->nAdjacentRooms});
  // Set by hand so that the removal has a populated mark to hand over to the generator room.
  centre->dwRoomFlags |= ROOM_FLAG_POPULATED;
  DungeonRemoveRoom(g->act, centre);
  for (const auto& [n, count] : before) {
    // Exactly one entry goes from each neighbour, and the neighbour keeps its entry for itself.
    EXPECT_EQ(n->nAdjacentRooms, count - 1);
    EXPECT_FALSE(Adjacent(n).count(centre));
    EXPECT_TRUE(Adjacent(n).count(n));
  }
  for (::GameRoom* r = ActGetFirstRoom(g->act); r; r = r->ptNextInAct) EXPECT_NE(r, centre);
  // The generator room outlives its game room; it only forgets the pointer, which is what allows
  // the rebuild below.
  EXPECT_EQ(drlgCentre->ptGameRoom, nullptr);
  EXPECT_EQ(drlgCentre->nResetValue, 1);  // the populated mark survives

  // Rebuilt (its tiles went with it), it is populated again, takes the seed
  // of its first build (re-seeded from its stamp) and is listed again.
  EXPECT_FALSE(drlgCentre->dwFlags & DRLGROOM_TILES_BUILT);
  ::GameRoom* again = DrlgActivateRoom(drlgCentre);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->dwRoomFlags, ROOM_FLAG_POPULATED);
  SeedRecord stepped;
  // The expected low word is made the same way: the generator room's stamp starts a seed and one
  // step follows. The high word is not taken from that step but is compared with 666.
  SeedInit(&stepped, drlgCentre->dwSeedStamp);
  SeedStep(&stepped);
  EXPECT_EQ(again->tSeed.dwLow, stepped.dwLow);
  EXPECT_EQ(again->tSeed.dwHigh, 666u);
  // The rebuilt room is entered in its neighbours' lists again, so every count returns to its
  // value before the removal.
  for (const auto& [n, count] : before) EXPECT_EQ(n->nAdjacentRooms, count);
  EXPECT_EQ(again->nAdjacentRooms, 9u);
}

// A neighbour can list a room that does not list it back; removing that room
// must still take it off the neighbour's list, or the neighbour's own removal
// later walks a freed room.
TEST_F(GameRoomGrid, ANeighbourTheRemovedRoomDoesNotListLetsGoOfItToo) {
  Grid* g = Make(3, 3);
  ASSERT_NE(g, nullptr);
  ::GameRoom* centre = vqworld::GridRoom(g, 1, 1);
  ::GameRoom* corner = vqworld::GridRoom(g, 0, 0);
  ASSERT_TRUE(Adjacent(corner).count(centre));
  // Makes the lists uneven by hand: the corner's entry in the centre's list is overwritten with
  // the last one and the count shortened, while the corner goes on listing the centre.
  for (u32 k = 0; k < centre->nAdjacentRooms; ++k) {
    if (centre->ppAdjacentRooms[k] != corner) continue;
    centre->ppAdjacentRooms[k] = centre->ppAdjacentRooms[centre->nAdjacentRooms - 1];
    centre->ppAdjacentRooms[--centre->nAdjacentRooms] = nullptr;
    break;
  }
  ASSERT_FALSE(Adjacent(centre).count(corner));
  // The centre's own list no longer leads to the corner, so the removal cannot rely on that list
  // alone to find the rooms that name it.
  DungeonRemoveRoom(g->act, centre);
  EXPECT_FALSE(Adjacent(corner).count(centre));
  DungeonRemoveRoom(g->act, corner);
  // After both removals the rooms that are left must name neither of the freed ones.
  for (::GameRoom* r = ActGetFirstRoom(g->act); r; r = r->ptNextInAct) {
    EXPECT_FALSE(Adjacent(r).count(centre));
    EXPECT_FALSE(Adjacent(r).count(corner));
  }
}

TEST_F(GameRoomGrid, TheGeneratorRoomDecidesFlagsCoordsAndTiles) {
  GridSpec spec;
  spec.width = 2;
  // One wall for each room: the rooms are 8 tiles wide from tile 40, so tile x 41 falls in the
  // left one and 49 in the right one. The left room must therefore report a single wall.
  spec.walls = {{41, 42, 1, 1, 0}, {49, 40, 14, 1, 0}};
  spec.levelId = 2;
  Grid* g = Make(spec);
  ASSERT_NE(g, nullptr);
  ::GameRoom* left = vqworld::GridRoom(g, 0, 0);
  ::GameRoom* right = vqworld::GridRoom(g, 1, 0);
  RoomCoords c{};
  DungeonGetRoomCoords(right, &c);
  // The game values are the tile values times 5: 48 * 5 = 240, 40 * 5 = 200 and 8 * 5 = 40.
  const RoomCoords expected{240, 200, 40, 40, 48, 40, 8, 8};
  EXPECT_EQ(std::memcmp(&c, &expected, sizeof(c)), 0);
  i32 n = 0;
  DrlgTile* walls = DungeonGetRoomWallTiles(left, &n);
  ASSERT_EQ(n, 1);
  // Tile positions are kept relative to the room: the wall at 41, 42 in a room that starts at 40,
  // 40 becomes 1, 2.
  EXPECT_EQ(walls[0].nX, 1);
  EXPECT_EQ(walls[0].nY, 2);
  EXPECT_EQ(VqCMPTileGetOrientation(walls[0].ptTile), 1u);
  ASSERT_NE(DungeonGetRoomFloorTiles(right, &n), nullptr);
  // One floor tile for each of the 8 x 8 tiles of the room.
  EXPECT_EQ(n, 64);
  EXPECT_EQ(VqCMPTileGetSubIndex(DungeonGetRoomFloorTiles(right, &n)[0].ptTile), 1u);
  EXPECT_EQ(DungeonGetRoomRoofTiles(right, &n), nullptr);
  // A room without roofs gives a null list and also sets the count, overwriting the 64 from the
  // floors.
  EXPECT_EQ(n, 0);
  EXPECT_EQ(DungeonGetLevelId(left), 2);
  EXPECT_FALSE(DungeonIsTownRoom(left));
  EXPECT_EQ(left->dwRoomFlags, 0u);
  EXPECT_FALSE(DungeonIsClientRoom(left));
  EXPECT_EQ(left->ptOwnerAct, g->act);
  EXPECT_EQ(DungeonGetDrlgRoom(left)->ptGameRoom, left);

  GridSpec client;
  client.client = 1;
  Grid* c2 = Make(client);
  ASSERT_NE(c2, nullptr);
  EXPECT_EQ(vqworld::GridRoom(c2, 0, 0)->dwRoomFlags, ROOM_FLAG_CLIENT);
  EXPECT_TRUE(DungeonIsClientRoom(vqworld::GridRoom(c2, 0, 0)));
  // This spec keeps the default level, which counts as town; the first grid asked for level 2 to
  // get the opposite answer.
  EXPECT_TRUE(DungeonIsTownRoom(vqworld::GridRoom(c2, 0, 0)));
}

TEST_F(GameRoomGrid, AGeneratorRoomWithoutWallsOrFloorsGetsNoGameRoom) {
  Grid* g = Make(1, 1);
  ASSERT_NE(g, nullptr);
  DrlgRoom* room = vqworld::GridDrlgRoom(g, 0, 0);
  // The grid has already made a game room here, so it goes first and each case below starts from a
  // generator room without one.
  DungeonRemoveRoom(g->act, room->ptGameRoom);
  struct Case {
    i32 walls, floors, roofs;
    bool made;
  };
  // Roofs alone are not enough; a single wall or a single floor is.
  const Case cases[] = {{0, 0, 0, false}, {0, 0, 5, false}, {1, 0, 0, true}, {0, 1, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.walls << " " << c.floors << " " << c.roofs);
    // A removed game room takes the room's tiles along: build them again.
    if (!(room->dwFlags & DRLGROOM_TILES_BUILT)) {
      DrlgRoomPrepareTiles(room);
      DrlgRoomBuildTiles(room);
    }
    const RoomTileLists saved = room->ptTiles->tLists;
    room->ptTiles->tLists = {{saved.tFloors.ptTiles, c.walls}, {saved.tFloors.ptTiles, c.floors},
                             {saved.tFloors.ptTiles, c.roofs}};
    ::GameRoom* made = DrlgRoomCreateGameRoom(room);
    EXPECT_EQ(made != nullptr, c.made);
    EXPECT_EQ(room->ptGameRoom, made);
    // The real lists have to be back before the removal, because the room's tiles go away together
    // with its game room.
    room->ptTiles->tLists = saved;
    if (made) DungeonRemoveRoom(g->act, made);
  }
}

// A global, since the room callback receives nothing but the room and has no data pointer to carry
// a list.
std::vector<::GameRoom*> gCreated;
void RecordRoom(::GameRoom* room) { gCreated.push_back(room); }

TEST_F(GameRoomGrid, TheRoomCallbackSeesEveryNewRoom) {
  Grid* g = Make(1, 1);
  ASSERT_NE(g, nullptr);
  DrlgRoom* room = vqworld::GridDrlgRoom(g, 0, 0);
  // Set after the grid was built, so the grid's own first room is not recorded.
  ActSetRoomCallback(g->act, RecordRoom);
  gCreated.clear();
  DungeonRemoveRoom(g->act, room->ptGameRoom);
  ::GameRoom* first = DrlgActivateRoom(room);
  DungeonRemoveRoom(g->act, room->ptGameRoom);
  ::GameRoom* second = DrlgActivateRoom(room);
  // Only addresses are compared: the first room has been freed by now, and the second may even
  // have been given the same address.
  EXPECT_EQ(gCreated, (std::vector<::GameRoom*>{first, second}));
}

TEST_F(GameRoomGrid, ClientsStaySortedAndTheListGrowsByFour) {
  Grid* g = Make(1, 1);
  ASSERT_NE(g, nullptr);
  ::GameRoom* room = vqworld::GridRoom(g, 0, 0);
  // The two large ids would be negative as signed numbers and sort to the front; the order checked
  // below holds only for an unsigned comparison.
  const u32 adds[] = {0x80000000u, 7, 3, 0xFFFFFFFFu, 5};
  // The first client brings 4 slots, and the fifth, finding them full, brings 4 more.
  const u32 capacity[] = {4, 4, 4, 4, 8};
  for (size_t i = 0; i < std::size(adds); ++i) {
    RoomAddClient(room, adds[i]);
    EXPECT_EQ(room->nMaxClients, capacity[i]);
    std::vector<u32> c = Clients(room);
    EXPECT_TRUE(std::is_sorted(c.begin(), c.end()));
    EXPECT_EQ(c.size(), i + 1);
  }
  EXPECT_EQ(Clients(room), (std::vector<u32>{3, 5, 7, 0x80000000u, 0xFFFFFFFFu}));
  // A room with clients is not idle, so its idle count is 0.
  EXPECT_EQ(DungeonUpdateRoomIdleCount(room), 0);
  RoomRemoveClient(room, 3);
  RoomRemoveClient(room, 0xFFFFFFFFu);
  EXPECT_EQ(Clients(room), (std::vector<u32>{5, 7, 0x80000000u}));
  EXPECT_EQ(DungeonCheckRoomClients(room), 1u);

  ::GameRoom other{};
  u32 otherClients[] = {1, 7};
  // The second room borrows an array from the stack. It is only read here and never handed to the
  // calls that grow or free a list.
  other.phClients = otherClients;
  other.nNumClients = 2;
  EXPECT_TRUE(DungeonRoomsShareClient(room, &other));
  // With the count cut to 1 the shared id 7 is still in the array but no longer in the list, so
  // the comparison has to go by the count.
  other.nNumClients = 1;
  EXPECT_FALSE(DungeonRoomsShareClient(room, &other));

  for (u32 c : {5u, 7u, 0x80000000u}) RoomRemoveClient(room, c);
  // Each call on a room without clients adds one; the first call that finds a client again puts
  // the count back to 0.
  EXPECT_EQ(RoomCountUnseen(room), 1);
  EXPECT_EQ(RoomCountUnseen(room), 2);
  RoomAddClient(room, 9);
  EXPECT_EQ(RoomCountUnseen(room), 0);
}

TEST_F(GameRoomGrid, LookupsFindTheRoomHoldingAPoint) {
  Grid* g = Make(2, 2);
  ASSERT_NE(g, nullptr);
  ::GameRoom* r00 = vqworld::GridRoom(g, 0, 0);
  ::GameRoom* r10 = vqworld::GridRoom(g, 1, 0);
  ::GameRoom* r11 = vqworld::GridRoom(g, 1, 1);
  struct Case {
    i32 x, y;
    ::GameRoom* game;  // by game square
  };
  // Rooms hold their first square but not the one after their last: 239 is still the left room,
  // 240 the next one. The four rooms end at 279, and 280 and 199 lie outside.
  const Case cases[] = {{200, 200, r00}, {239, 239, r00}, {240, 200, r10}, {279, 279, r11},
                        {280, 200, nullptr}, {199, 200, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(DungeonFindRoomInAct(g->act, c.x, c.y), c.game);
    // Five squares make a tile, so 239 / 5 = 47 stays in the left room, 240 / 5 = 48 starts the
    // next and 199 / 5 = 39 is outside.
    EXPECT_EQ(DungeonFindRoomInActByTile(g->act, c.x / 5, c.y / 5), c.game);
    // In a 2 x 2 grid every room is next to the first one, so the search among its neighbours must
    // agree with the search through the act.
    EXPECT_EQ(DungeonFindAdjacentRoomByTile(r00, c.x / 5, c.y / 5), c.game);
  }
  EXPECT_EQ(DungeonFindRoomInAct(nullptr, 200, 200), nullptr);
  EXPECT_TRUE(DungeonRoomsTouch(r00, r11));  // closed intervals meet at a corner
  EXPECT_TRUE(DungeonRoomsTouch(r00, r10));

  DungeonRect rect{};
  DungeonGetRoomGameRect(r10, &rect);
  EXPECT_EQ(rect.nLeft, 240);
  EXPECT_EQ(rect.nTop, 200);
  EXPECT_EQ(rect.nRight, 280);
  EXPECT_EQ(rect.nBottom, 240);
  DungeonGetRoomScreenRect(r00, &rect);
  EXPECT_EQ(rect.nTop, 80 * 40 + 80);
  // Each side comes from one corner of the room's tile square: top from 40, 40, left from 40, 48,
  // right from 48, 40 and bottom from 48, 48. The left side is (40 - 48) * 80 - 80 = -720.
  EXPECT_EQ(rect.nLeft, (40 - 48) * 80 - 80);
  EXPECT_EQ(rect.nRight, (48 - 40) * 80 - 80);
  EXPECT_EQ(rect.nBottom, 96 * 40 + 80);
}

// Records the room before it decides, so the room that ends the walk is in the list too: three
// rooms seen, with 0 returned for the third.
i32 CountUntil(::GameRoom* room, void* data) {
  auto* seen = static_cast<std::vector<::GameRoom*>*>(data);
  seen->push_back(room);
  return seen->size() < 3 ? 1 : 0;
}

TEST_F(GameRoomGrid, ForEachAdjacentRoomStopsAtTheFirstZero) {
  Grid* g = Make(3, 3);
  ASSERT_NE(g, nullptr);
  std::vector<::GameRoom*> seen;
  EXPECT_EQ(DungeonForEachAdjacentRoom(vqworld::GridRoom(g, 1, 1), CountUntil, &seen), 0);
  EXPECT_EQ(seen.size(), 3u);
  seen.clear();
  ::GameRoom lonely{};
  // With no adjacent rooms the callback is not called and the answer is 0 as well, so 0 alone does
  // not tell that a callback stopped the walk.
  EXPECT_EQ(DungeonForEachAdjacentRoom(&lonely, CountUntil, &seen), 0);
  EXPECT_TRUE(seen.empty());
  ::GameRoom* corner = vqworld::GridRoom(g, 0, 0);
  // A walk that reaches its end gives back the callback's own value, not a plain 1.
  EXPECT_EQ(DungeonForEachAdjacentRoom(corner, [](::GameRoom*, void*) { return 2; }, nullptr), 2);
}

TEST_F(GameRoomGrid, ANeighbourhoodIsReadyOnceEveryNearbyRoomIsPopulated) {
  Grid* g = Make(2, 1);
  ASSERT_NE(g, nullptr);
  ::GameRoom* a = vqworld::GridRoom(g, 0, 0);
  ::GameRoom* b = vqworld::GridRoom(g, 1, 0);
  EXPECT_FALSE(RoomIsReady(a));
  a->dwRoomFlags |= ROOM_FLAG_POPULATED;
  // The room's own mark is not enough; the neighbour has to be populated too.
  EXPECT_FALSE(RoomIsReady(a));
  b->dwRoomFlags |= ROOM_FLAG_POPULATED;
  EXPECT_TRUE(RoomIsReady(a));
  DungeonRemoveRoom(g->act, b);  // a nearby room without a game room
  // The neighbour's generator room is still near, and without a game room it counts as not ready,
  // so the answer falls back to false.
  EXPECT_FALSE(RoomIsReady(a));
  EXPECT_FALSE(RoomGetStatus(a));
  RoomSetStatus(a, 1);
  EXPECT_TRUE(RoomGetStatus(a));
  // The status and the populated mark are kept apart: setting one must not disturb the other.
  EXPECT_TRUE(a->dwRoomFlags & ROOM_FLAG_POPULATED);
  RoomSetStatus(a, 0);
  EXPECT_FALSE(DungeonIsRoomActive(a));
}

TEST_F(GameRoomGrid, FieldsListsAndCounters) {
  Grid* g = Make(1, 1);
  ASSERT_NE(g, nullptr);
  ::GameRoom* room = vqworld::GridRoom(g, 0, 0);
  DungeonAddRoomPendingEntry(room, 1, 10);
  DungeonAddRoomPendingEntry(room, 4, 11);
  EXPECT_EQ(g->act->bPendingEntries, 1u);
  ASSERT_NE(DungeonGetRoomPendingEntries(room), nullptr);
  // New entries go in at the head, so the one added last is found first and the older one follows
  // it.
  EXPECT_EQ(DungeonGetRoomPendingEntries(room)->dwUnitId, 11u);
  EXPECT_EQ(DungeonGetRoomPendingEntries(room)->ptNext->dwUnitType, 1u);
  DungeonFreeRoomPendingEntries(room);
  EXPECT_EQ(DungeonGetRoomPendingEntries(room), nullptr);

  // The ids fill a ring of four slots: 1 to 4 take slots 0 to 3, then 5 and 6 overwrite slots 0
  // and 1. Slot 2 still holds 3 and is the next to be written.
  for (u32 id = 1; id <= 6; ++id) DungeonRecordRoomUnit(room, id);
  EXPECT_EQ(room->dwRecentUnitIds[0], 5u);
  EXPECT_EQ(room->dwRecentUnitIds[1], 6u);
  EXPECT_EQ(room->dwRecentUnitIds[2], 3u);
  EXPECT_EQ(room->bRecentUnitSlot, 2);

  DungeonIncRoomPlayerUnits(room);
  DungeonIncRoomPlayerUnits(room);
  DungeonDecRoomPlayerUnits(room);
  EXPECT_EQ(DungeonGetRoomPlayerUnits(room), 1);

  // Cleared first so that the two calls can be told apart: asking with 0 only reads, asking with 1
  // also marks the act as changed.
  g->act->bUnitsChanged = 0;
  DungeonGetRoomChangedList(room, 0);
  EXPECT_EQ(g->act->bUnitsChanged, 0u);
  EXPECT_EQ(DungeonGetRoomChangedList(room, 1), &room->ptChangedUnits);
  EXPECT_EQ(g->act->bUnitsChanged, 1u);

  DrlgRoom* drlg = DungeonGetDrlgRoom(room);
  EXPECT_EQ(DungeonGetLevelIdUnlessFlagged(room), 1);
  // The flag sits on the generator room, yet it turns the answer for the game room from 1 to 0.
  drlg->dwFlags |= DRLGROOM_UNPOPULATED;
  EXPECT_EQ(DungeonGetLevelIdUnlessFlagged(room), 0);
}

TEST_F(GameRoomGrid, LevelEntryIsTheFreeSquareAtTheStartTileOrNone) {
  Grid* open = Make(3, 3);
  ASSERT_NE(open, nullptr);
  // A value no position on this grid can have, so untouched outputs can be recognised.
  i32 x = -7, y = -7;
  EXPECT_EQ(DungeonFindLevelEntryPosition(open->act, 1, 0, &x, &y, 1), vqworld::GridRoom(open, 1, 1));
  // Tile 52 is the middle of the tiles 40 to 63. Its first square is 260, and the entry is 3
  // squares further, 263.
  EXPECT_EQ(x, 52 * 5 + 3);
  EXPECT_EQ(y, 52 * 5 + 3);
  x = y = -7;
  EXPECT_EQ(DungeonFindLevelEntryPosition(open->act, 7, 0, &x, &y, 1), nullptr);  // no such level
  EXPECT_EQ(x, -7);

  // Every square of the level blocked: no entry, the outputs untouched.
  GridSpec walled;
  walled.width = walled.height = 3;
  // Covers all 24 x 24 tiles of the 3 x 3 rooms, so a search that moves on from the start tile
  // finds nothing free either.
  for (i32 ty = 40; ty < 64; ++ty)
    for (i32 tx = 40; tx < 64; ++tx) walled.walls.push_back({tx, ty, 14, 1, 0});
  Grid* full = Make(walled);
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(DungeonFindLevelEntryPosition(full->act, 1, 0, &x, &y, 1), nullptr);
  EXPECT_EQ(x, -7);
  EXPECT_EQ(y, -7);
}

TEST_F(GameRoomGrid, LevelRoomCountLeavesOutUnpopulatedRooms) {
  Grid* g = Make(2, 2);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(DungeonCountLevelRooms(g->act, 1), 4);
  vqworld::GridDrlgRoom(g, 1, 0)->dwFlags |= DRLGROOM_UNPOPULATED;
  EXPECT_EQ(DungeonCountLevelRooms(g->act, 1), 3);
  // Has to come before the count, because counting the rooms of an unknown level creates that
  // level.
  EXPECT_EQ(DrlgFindLevel(ActGetDrlg(g->act), 9), nullptr);
  EXPECT_EQ(DungeonCountLevelRooms(g->act, 9), 0);  // made, not built
  ASSERT_NE(DrlgFindLevel(ActGetDrlg(g->act), 9), nullptr);
  EXPECT_EQ(DrlgFindLevel(ActGetDrlg(g->act), 9)->ptRoomFirst, nullptr);
}

// A hand-built room in an act of its own: the units are taken out of the
// world one by one until the list is empty.
TEST_F(GameRoomGrid, FreeingARoomTakesItsUnitsOutOfTheWorld) {
  WorldAct act{};
  ::GameRoom* room = DungeonAllocRoomRecord(nullptr);
  room->ptOwnerAct = &act;
  room->tRoomCoords = {100, 100, 40, 40, 20, 20, 8, 8};
  // Linked into the act by hand, as DungeonCreateRoom is not used here.
  act.ptFirstGameRoom = room;
  Unit kept{}, dropped{};
  StaticPath keptAt{}, droppedAt{};
  kept.eType = dropped.eType = UNIT_ITEM;
  kept.pAct = dropped.pAct = &act;
  kept.hPath = &keptAt;
  dropped.hPath = &droppedAt;
  // The one difference between the two units. Both gain 0x800000 when the room is freed, but only
  // the unit without 0x400000 also gets 0x20 in dwFlagsEx.
  kept.dwFlags = 0x400000;
  UnitSetStaticPosition(&kept, room, 110, 110);
  UnitSetStaticPosition(&dropped, room, 111, 110);
  ASSERT_EQ(UnitAddToRoom(&kept, room), 1);
  ASSERT_EQ(UnitAddToRoom(&dropped, room), 1);
  // The units live on the stack, so they can still be read after the room is gone.
  DungeonFreeRoom(nullptr, room);
  EXPECT_EQ(kept.dwFlags, 0xC00000u);
  EXPECT_EQ(kept.dwFlagsEx & 0x20, 0u);
  EXPECT_EQ(dropped.dwFlags, 0x800000u);
  EXPECT_EQ(dropped.dwFlagsEx & 0x20, 0x20u);
  // The units must lose their room pointer, which would otherwise lead to freed memory.
  EXPECT_EQ(UnitGetRoom(&kept), nullptr);
  EXPECT_EQ(UnitGetRoom(&dropped), nullptr);
}

TEST_F(GameRoomGrid, UnitsSortByScreenHeightKeepingTiesInOrder) {
  ::GameRoom room{};
  room.tRoomCoords = {100, 100, 40, 40, 20, 20, 8, 8};
  struct Placed {
    Unit unit{};
    StaticPath at{};
  } units[5];
  // Screen height grows with x + y: two ties, each to keep its order.
  const i32 sums[] = {6, 4, 6, 0, 4};
  // Points at the link to fill next, so the list is built in array order without a special case
  // for its head.
  Unit** tail = &room.ptUnitFirst;
  for (i32 i = 0; i < 5; ++i) {
    units[i].unit.eType = UNIT_ITEM;
    units[i].unit.hPath = &units[i].at;
    UnitSetStaticPosition(&units[i].unit, &room, 100 + sums[i], 100);
    *tail = &units[i].unit;
    tail = &units[i].unit.ptRoomNext;
  }
  Unit* head = DungeonSortRoomUnits(&room);
  std::vector<Unit*> order;
  for (Unit* u = head; u; u = u->ptRoomNext) order.push_back(u);
  const std::vector<Unit*> want = {&units[3].unit, &units[1].unit, &units[4].unit, &units[0].unit, &units[2].unit};
  EXPECT_EQ(order, want);
  // The sorted head must be stored in the room as well as returned, or the room would start in the
  // middle of its own list.
  EXPECT_EQ(room.ptUnitFirst, head);
  ::GameRoom empty{};
  EXPECT_EQ(DungeonSortRoomUnits(&empty), nullptr);
}

TEST_F(GameRoomGrid, FootprintsStampAcrossTheRoomBorderAndClearBack) {
  Grid* grid = Make(2, 1);
  ASSERT_NE(grid, nullptr);
  ::GameRoom* left = vqworld::GridRoom(grid, 0, 0);
  ::GameRoom* right = vqworld::GridRoom(grid, 1, 0);
  // The right room starts at square 240, so the 2 x 2 print at 240, 210 covers the columns 239 and
  // 240 and the rows 209 and 210.
  const i32 border = right->tRoomCoords.nGameX;  // first column of the right room
  const i32 y = left->tRoomCoords.nGameY + 10;
  const u16 before[] = {CollisionGetFlagsAt(left, border - 1, y, 0xFFFF), CollisionGetFlagsAt(right, border, y, 0xFFFF)};
  // The bit must be clear at the start, or finding it set later would prove nothing about the
  // stamp.
  for (u16 w : before) ASSERT_EQ(w & 0x80, 0);

  Unit player{};
  UnitPath path{};
  player.eType = UNIT_PLAYER;
  player.hPath = &path;
  path.hUnit = &player;
  path.nFootprintBit = 0x80;
  // Positions keep the square in the upper 16 bits and a fraction in the lower 16; 0x8000 is one
  // half, the middle of the square.
  path.tGameCoord = {(static_cast<u32>(border) << 16) | 0x8000, (static_cast<u32>(y) << 16) | 0x8000};
  path.hRoom = left;  // the hint room: the 2 x 2 print covers a column of each room
  UnitStampFootprintAt(&player, left, border, y);
  // Each square is asked for through the room on the other side of the border, so the lookup has
  // to cross it as the stamp did.
  EXPECT_EQ(CollisionGetFlagsAt(right, border - 1, y, 0x80), 0x80);
  EXPECT_EQ(CollisionGetFlagsAt(left, border, y - 1, 0x80), 0x80);
  EXPECT_EQ(CollisionGetFlagsAt(left, border + 1, y, 0x80), 0);
  UnitClearFootprint(&player);
  // Whole words are compared, so the clearing must take away its own bit and leave all the others.
  EXPECT_EQ(CollisionGetFlagsAt(left, border - 1, y, 0xFFFF), before[0]);
  EXPECT_EQ(CollisionGetFlagsAt(right, border, y, 0xFFFF), before[1]);
}

TEST_F(GameRoomGrid, NullAndShapeAnswers) {
  // Filled with values other than 0, so the zeros expected below must have been written by the
  // call.
  RoomCoords c{1, 2, 3, 4, 5, 6, 7, 8};
  DungeonGetRoomCoords(nullptr, &c);
  const RoomCoords zero{};
  EXPECT_EQ(std::memcmp(&c, &zero, sizeof(c)), 0);
  EXPECT_EQ(DungeonGetLevelId(nullptr), 0);
  EXPECT_EQ(DungeonIsTownRoom(nullptr), 0u);
  EXPECT_EQ(DungeonGetRoomPlayerUnits(nullptr), 0);
  EXPECT_EQ(DungeonIsClientRoom(nullptr), 0u);
  EXPECT_EQ(DungeonGetLevelIdUnlessFlagged(nullptr), 0);
  i32 n = 5;
  EXPECT_EQ(DungeonGetRoomFloorTiles(nullptr, &n), nullptr);
  EXPECT_EQ(n, 0);
  // These four calls have no result to check; on a null room they simply have to return.
  DungeonIncRoomPlayerUnits(nullptr);
  DungeonDecRoomPlayerUnits(nullptr);
  DungeonAddRoomPendingEntry(nullptr, 1, 1);
  DungeonRecordRoomUnit(nullptr, 1);

  struct Shape {
    i32 w, h, kind;
  };
  // The order of the tests shows in the results: a width of 0 gives 1 whatever the height, so 0 x
  // 0 is 1 and not 3. A negative side gives 0, two positive sides 4.
  const Shape shapes[] = {{0, 5, 1}, {5, 0, 3}, {0, 0, 1}, {5, 5, 4}, {-1, 5, 0}, {5, -1, 0}};
  for (const Shape& s : shapes) {
    ::GameRoom room{};
    room.tRoomCoords.nSizeTileX = s.w;
    room.tRoomCoords.nSizeTileY = s.h;
    EXPECT_EQ(DungeonClassifyRoomShape(&room), s.kind) << s.w << " x " << s.h;
  }
}

// Broken preconditions of the program's own making end the program; the
// rooms are built by hand.
TEST(GameRoomFatal, BrokenPreconditionsEndTheProgram) {
  ::GameRoom room{};
  // Gives the room a real client array of its own; the parent process frees it at the end of the
  // test.
  RoomAddClient(&room, 5);
  ::GameRoom bare{};
  u32 zeroSlot[] = {0};
  ::GameRoom zeroed{};
  // A slot in use that holds 0, the one id that RoomAddClient refuses.
  zeroed.phClients = zeroSlot;
  zeroed.nNumClients = 1;
  zeroed.nMaxClients = 1;
  ::GameRoom flat{};
  // A width of -3 with a height of 1 puts the right side at -3 * 80 - 80 = -320 and the left side
  // at -1 * 80 - 80 = -160, so right lies before left.
  flat.tRoomCoords.nSizeTileX = -3;
  flat.tRoomCoords.nSizeTileY = 1;
  ::GameRoom holey{};
  ::GameRoom* slots[] = {nullptr};
  holey.ppAdjacentRooms = slots;
  holey.nAdjacentRooms = 1;
  WorldAct act{};
  DrlgRoom drlgRoom{};
  struct Case {
    const char* name;
    // The cases capture the rooms above by reference, which a plain function pointer could not
    // hold.
    std::function<void()> call;
  };
  const Case cases[] = {
      {"remove a client not listed", [&] { RoomRemoveClient(&room, 12345); }},
      {"add client 0", [&] { RoomAddClient(&room, 0); }},
      {"add to a null room", [] { RoomAddClient(nullptr, 1); }},
      {"sort a null room", [] { DungeonSortRoomUnits(nullptr); }},
      {"a zero client slot", [&] { DungeonCheckRoomClients(&zeroed); }},
      {"add beside a zero slot", [&] { RoomAddClient(&zeroed, 2); }},
      {"more clients than room", [&] {
         ::GameRoom over = room;
         // The copy shares the client array of the first room; only the counts are changed, to
         // claim two clients in one slot.
         over.nNumClients = 2;
         over.nMaxClients = 1;
         RoomAddClient(&over, 9);
       }},
      {"player units below 0", [&] { DungeonDecRoomPlayerUnits(&bare); }},
      {"coords into null", [&] { DungeonGetRoomCoords(&bare, nullptr); }},
      {"adjacency of null", [] {
         ::GameRoom** r;
         u32 n;
         DungeonGetAdjacentRooms(nullptr, &r, &n);
       }},
      {"unit list of null", [] { DungeonGetRoomUnitList(nullptr); }},
      {"collision of null", [] { DungeonGetRoomCollision(nullptr); }},
      {"status of null", [] { RoomGetStatus(nullptr); }},
      {"ready of null", [] { RoomIsReady(nullptr); }},
      {"unseen of null", [] { RoomCountUnseen(nullptr); }},
      {"walls of null", [] {
         i32 n;
         DungeonGetRoomWallTiles(nullptr, &n);
       }},
      {"remove a room not in the act", [&] { DungeonRemoveRoom(&act, &bare); }},
      {"an empty adjacency slot", [&] { DungeonFindAdjacentRoomByTile(&holey, 0, 0); }},
      {"a null callback", [&] { DungeonForEachAdjacentRoom(&bare, nullptr, nullptr); }},
      {"an inverted screen rectangle", [&] {
         DungeonRect r;
         DungeonGetRoomScreenRect(&flat, &r);
       }},
      {"a null act for a new room", [&] {
         RoomCoords c{};
         DungeonCreateRoom(nullptr, &drlgRoom, &c, nullptr, 0, 0);
       }},
      {"town level of act 5", [] { DungeonGetTownLevelId(5); }},
      {"free a null act", [] { ActFree(nullptr); }},
      {"town level of a null act", [] { ActGetTownLevelId(nullptr); }},
      {"generator of a null act", [] { ActGetDrlg(nullptr); }},
      {"first room of a null act", [] { ActGetFirstRoom(nullptr); }},
      {"callback of a null act", [] { ActSetRoomCallback(nullptr, nullptr); }},
      {"level entry of a null act", [] {
         i32 x, y;
         DungeonFindLevelEntryPosition(nullptr, 1, 0, &x, &y, 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The call runs in a child process and must leave with code 255. Changes made on the way there
    // do not reach the rooms of the parent, so the cases do not depend on their order.
    EXPECT_EXIT(c.call(), testing::ExitedWithCode(255), "");
  }
  // The array is still the parent's own, since every failing call worked on a child's copy.
  MEM_POOL_FREE(nullptr, room.phClients);
}

}  // namespace
