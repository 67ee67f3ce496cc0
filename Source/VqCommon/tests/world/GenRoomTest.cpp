// Generator rooms over the kit's tables: creation and seeds, exits, gaps,
// nearby arrays, exit slots and warp links between levels, warp
// destinations, preset units and the search for a level's entry room.
// Levels and rooms are made by hand; rooms that must answer with a game room
// get a bare record.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Support.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/LevelGen.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/DrlgRoom.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/UNITS/Units.h"
#include "VqTest.h"
#include "WorldGrid.h"
#include "WorldKit.h"
#include "media/VqCMPTileCache.h"

namespace {

// Room flag bit of exit slot s: slot 0 is 0x10, slot 3 is 0x80 and slot 7 is 0x800. Slots run from
// 0 to 7, so together they fill the mask 0xFF0 that the start-flag checks use below.
constexpr u32 Slot(i32 s) { return 0x10u << s; }

// Fixture behind the suites here except the fatal cases. Each test gets an act and generator of
// its own, while the data tables are opened once per suite and shared by its tests. The suite
// names are aliases of this class, so they differ in name and not in setup.
class GenRoomKit : public vqtest::WorldKit {
 protected:
  // Runs once for each suite, not for each test, so a test that changes a table row has to put it
  // back, as Patch does.
  static void SetUpTestSuite() {
    OpenKit(true);
  }
  static void TearDownTestSuite() { CloseKit(); }

  void SetUp() override {
    m_act = ActCreate(3, 7, 0, nullptr, 0, nullptr, 0, nullptr, nullptr);
    m_drlg = ActGetDrlg(m_act);
  }
  // The order matters. Levels are reached through m_drlg, which comes from the act, so the act
  // goes last. The hand-made game records stay allocated until the rooms pointing at them are
  // gone.
  void TearDown() override {
    for (DrlgLevel* level = m_drlg->ptLevelFirst; level; level = level->ptNext) FreeRooms(level);
    for (GameRoom* room : m_gameRooms) MEM_POOL_FREE(nullptr, room);
    ActFree(m_act);
  }

  // The rectangle is written after allocation, in tiles, so tests choose positions freely and
  // nothing has to build the level.
  DrlgLevel* Level(i32 id, i32 x = 0, i32 y = 0, i32 w = 64, i32 h = 64) {
    DrlgLevel* level = DrlgAllocLevel(m_drlg, id);
    level->nTileX = x;
    level->nTileY = y;
    level->nTileWidth = w;
    level->nTileHeight = h;
    return level;
  }
  // The rectangle and flags are set before the room is listed. Flags are added to those that
  // creation chose, so a bit such as DRLGROOM_KEEP_PRESET_UNITS survives. A newly listed room
  // becomes the head of the level's list, so ptRoomFirst is the latest one.
  DrlgRoom* Room(DrlgLevel* level, i32 x, i32 y, i32 w, i32 h, u32 flags = 0) {
    DrlgRoom* room = DrlgRoomCreate(level, 0);
    room->nTileX = x;
    room->nTileY = y;
    room->nTileWidth = w;
    room->nTileHeight = h;
    room->dwFlags |= flags;
    DrlgLevelAddRoom(level, room);
    return room;
  }
  // A bare game room, so that activation answers with it.
  GameRoom* Give(DrlgRoom* room) {
    // Both directions are wired by hand: the record names its generator room and that room names
    // the record. The fixture keeps the record and frees it in TearDown, even if the test has
    // cleared the room's pointer.
    GameRoom* game = DungeonAllocRoomRecord(nullptr);
    game->ptDrlgRoom = room;
    room->ptGameRoom = game;
    m_gameRooms.push_back(game);
    return game;
  }
  // An exit-slot override for the level: slot s leads to vis[s] through warp[s].
  void Vis(i32 levelId, std::vector<i32> vis, std::vector<i32> warp) {
    // Short lists are padded to eight slots: a missing level becomes 0 and a missing warp -1.
    // Vis(2, {3, 3}, {1, 2}) gives levels 3, 3, 0, 0... and warps 1, 2, -1, -1...
    auto* record = static_cast<DrlgVisInfo*>(MEM_POOL_ALLOC(nullptr, sizeof(DrlgVisInfo)));
    *record = DrlgVisInfo{};
    record->eLevelId = levelId;
    for (i32 s = 0; s < 8; ++s) {
      record->nVis[s] = s < static_cast<i32>(vis.size()) ? vis[static_cast<size_t>(s)] : 0;
      record->nWarp[s] = s < static_cast<i32>(warp.size()) ? warp[static_cast<size_t>(s)] : -1;
    }
    // The record goes in at the head, so a walk from the front meets a later override for the same
    // level before an earlier one. Loops that call Vis again for one level need this.
    record->ptNext = m_drlg->ptVisInfoList;
    m_drlg->ptVisInfoList = record;
  }
  // Ends because DrlgRoomFree takes the room out of the level's list, which moves ptRoomFirst on.
  // The level itself stays.
  static void FreeRooms(DrlgLevel* level) {
    while (level->ptRoomFirst) DrlgRoomFree(level->ptRoomFirst);
  }
  // Copies the pointers, so the result can still be compared after a later call rebuilds or
  // extends the room's array.
  static std::vector<DrlgRoom*> Nearby(const DrlgRoom* room) {
    return std::vector<DrlgRoom*>(room->ppNearby, room->ppNearby + room->nNearby);
  }

  WorldAct* m_act = nullptr;
  // Taken from the act and not freed separately.
  Drlg* m_drlg = nullptr;
  // Records made by Give, owned by the fixture.
  std::vector<GameRoom*> m_gameRooms;
};

// Keeps a LevelDefs row's value for the test and puts it back.
template <typename T>
class Patch {
 public:
  // The old value is read before the new one is written, and the destructor restores it at the end
  // of the scope. Inside a loop body, each pass therefore starts from the table's own value.
  Patch(T* field, T value) : m_field(field), m_old(*field) { *field = value; }
  ~Patch() { *m_field = m_old; }

 private:
  T* m_field;
  T m_old;
};

using GenRoomCreate = GenRoomKit;

// Follows the seeds by hand. For each room the level seed steps once; its low word, with 666 as
// the high word, starts the room seed, which then steps once itself. The stamp is the low 32 bits
// of that result.
TEST_F(GenRoomCreate, RoomsDrawTheirSeedsFromTheLevelInOrder) {
  DrlgLevel* level = Level(2);
  // A copy from before the first room, because creating a room advances the level's own seed.
  SeedRecord levelSeed = level->tSeed;
  for (i32 k = 0; k < 3; ++k) {
    DrlgRoom* room = DrlgRoomCreate(level, 0);
    SeedStep(&levelSeed);
    SeedRecord roomSeed{levelSeed.dwLow, 666};
    SeedStep(&roomSeed);
    EXPECT_EQ(room->dwSeedStamp, roomSeed.dwLow & 0xFFFFFFFFu) << k;
    EXPECT_EQ(room->tSeed.dwLow, roomSeed.dwLow);
    EXPECT_EQ(room->tSeed.dwHigh, roomSeed.dwHigh);
    EXPECT_EQ(room->bStatus, DRLG_STATUS_NONE);
    EXPECT_EQ(room->ptDrlgLevel, level);
    EXPECT_EQ(room->dwFlags & DRLGROOM_KEEP_PRESET_UNITS, 0u);
    EXPECT_EQ(level->nRooms, k);  // not listed until added
    DrlgLevelAddRoom(level, room);
  }
  EXPECT_EQ(level->nRooms, 3);

  // The level's flag is read when the room is created, so it has to be set first. The three
  // earlier rooms did not get the keep flag.
  level->dwFlags |= DRLGLEVEL_CLIENT;
  DrlgRoom* client = DrlgRoomCreate(level, 2);
  EXPECT_EQ(client->nKind, 2);
  EXPECT_NE(client->dwFlags & DRLGROOM_KEEP_PRESET_UNITS, 0u);
  // A room the builder rejects is freed unlisted; the count stays.
  DrlgRoomFree(client);
  EXPECT_EQ(level->nRooms, 3);
  // Taking out the middle one of three shows that the list is joined again around the gap: two
  // rooms remain and the second ends the list.
  DrlgRoom* middle = level->ptRoomFirst->ptNext;
  DrlgRoomFree(middle);
  EXPECT_EQ(level->nRooms, 2);
  EXPECT_EQ(level->ptRoomFirst->ptNext->ptNext, nullptr);
}

// Three rooms are joined to each other, then one is freed. The other two must keep just their exit
// to each other, since an exit left behind would point at freed memory.
TEST_F(GenRoomCreate, FreeingARoomTakesItsExitsOutOfItsNeighbours) {
  DrlgLevel* level = Level(2);
  DrlgRoom* a = Room(level, 0, 0, 4, 4);
  DrlgRoom* b = Room(level, 4, 0, 4, 4);
  DrlgRoom* c = Room(level, 0, 4, 4, 4);
  DrlgRoomLink(a, b, DRLG_DIR_EAST);
  DrlgRoomLink(a, c, DRLG_DIR_SOUTH);
  DrlgRoomLink(b, c, DRLG_DIR_WEST);
  // An exit to a level has no room at its far end to take a back exit from. Together with the
  // preset unit it makes the freed room carry more than plain room exits.
  DrlgRoomAddLevelExit(a, Level(3), DRLG_DIR_NORTH, 5);
  DrlgRoomAddPresetUnit(a, nullptr, PRESETUNIT_MONSTER, 4, 1, 2, 3);
  DrlgRoomFree(a);
  ASSERT_NE(b->ptExits, nullptr);
  EXPECT_EQ(b->ptExits->ptOther, c);
  EXPECT_EQ(b->ptExits->ptNext, nullptr);
  ASSERT_NE(c->ptExits, nullptr);
  EXPECT_EQ(c->ptExits->ptOther, b);
  EXPECT_EQ(c->ptExits->ptNext, nullptr);
}

// The same four hooks are registered for kinds 1 and 2, which shows which kind asks which hook:
// the preset name comes from kind 2 alone and the outdoor value from kind 1 alone. Kind 0 has no
// hooks and allocates nothing.
TEST_F(GenRoomCreate, KindDataComesFromTheKindsBuilder) {
  // Static because the hooks are plain function pointers, and lambdas that turn into those cannot
  // capture locals.
  static i32 s_allocs = 0, s_frees = 0;
  const DrlgRoomKindData hooks{
      [](DrlgRoom* room) {
        ++s_allocs;
        room->pKindData = MEM_POOL_ALLOC(nullptr, 16);
      },
      [](DrlgRoom* room) {
        ++s_frees;
        MEM_POOL_FREE(nullptr, room->pKindData);
        room->pKindData = nullptr;
      },
      [](const DrlgRoom*) -> const char* { return "Act1\\Tiny.ds1"; },
      [](const DrlgRoom*) -> u32 { return 7; }};
  DrlgRoomSetKindData(2, &hooks);
  DrlgRoomSetKindData(1, &hooks);
  DrlgLevel* level = Level(2);
  DrlgRoom* preset = DrlgRoomCreate(level, 2);
  DrlgRoom* outdoor = DrlgRoomCreate(level, 1);
  DrlgRoom* plain = DrlgRoomCreate(level, 0);
  EXPECT_EQ(s_allocs, 2);
  EXPECT_STREQ(DrlgRoomGetPresetName(preset), "Act1\\Tiny.ds1");
  EXPECT_STREQ(DrlgRoomGetPresetName(outdoor), "None");
  EXPECT_EQ(DrlgRoomOutdoorFlag(outdoor), 7u);
  EXPECT_EQ(DrlgRoomOutdoorFlag(preset), 0u);
  // Kind 1 is outdoors by itself, kind 2 once DRLGROOM_OUTDOOR_PRESET is set, and kind 0 not even
  // with that flag.
  EXPECT_EQ(DrlgRoomIsOutdoors(outdoor), 1u);
  EXPECT_EQ(DrlgRoomIsOutdoors(preset), 0u);
  preset->dwFlags |= DRLGROOM_OUTDOOR_PRESET;
  EXPECT_NE(DrlgRoomIsOutdoors(preset), 0u);
  plain->dwFlags |= DRLGROOM_OUTDOOR_PRESET;
  EXPECT_EQ(DrlgRoomIsOutdoors(plain), 0u);
  DrlgRoomFree(preset);
  DrlgRoomFree(outdoor);
  DrlgRoomFree(plain);
  EXPECT_EQ(s_frees, 2);
  // The registration outlives the test's rooms, so it is undone here. It has to follow the frees
  // above, because freeing a room of these kinds calls the registered hook.
  DrlgRoomSetKindData(1, nullptr);
  DrlgRoomSetKindData(2, nullptr);
}

using GenRoomExits = GenRoomKit;

// Inserts the exits of each case one by one and compares the list with the expected insertion
// indices. In the case named "by direction", 0, 3, 1, 2 go in and 0, 1, 2, 3 come out, which is
// the index order 0, 2, 3, 1.
TEST_F(GenRoomExits, LevelExitsGoInOrderPastTheHead) {
  struct Exit {
    i32 direction;
    i32 x, y;  // of the other level
  };
  struct Case {
    const char* name;
    std::vector<Exit> inserted;
    std::vector<i32> order;  // indices into inserted
  };
  const Case cases[] = {
      {"directions 2, 0, 1", {{2, 0, 0}, {0, 0, 0}, {1, 0, 0}}, {1, 2, 0}},
      {"the head is never compared", {{1, 0, 0}, {2, 0, 0}, {0, 0, 0}}, {0, 2, 1}},
      // A head of direction 0 stays first; the rest sort along their side.
      {"by direction", {{0, 0, -100}, {3, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 2, 3, 1}},
      {"west sides by rising y", {{0, 0, -100}, {0, 0, 5}, {0, 0, 9}, {0, 0, 1}}, {0, 3, 1, 2}},
      {"north sides by falling x", {{0, 0, 0}, {1, 5, 0}, {1, 1, 0}, {1, 9, 0}}, {0, 3, 1, 2}},
      {"east sides by falling y", {{0, 0, 0}, {2, 0, 5}, {2, 0, 9}, {2, 0, 1}}, {0, 2, 1, 3}},
      {"south sides by rising x", {{0, 0, 0}, {3, 5, 0}, {3, 9, 0}, {3, 1, 0}}, {0, 3, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrlgRoom* room = Room(Level(2), 0, 0, 4, 4);
    std::vector<DrlgLevel*> levels;
    for (size_t i = 0; i < c.inserted.size(); ++i) {
      // Each exit leads to a different level and carries its insertion index plus 100, so a value
      // that came loose from its level during sorting would show.
      DrlgLevel* other = Level(static_cast<i32>(10 + i), c.inserted[i].x, c.inserted[i].y, 8, 8);
      levels.push_back(other);
      DrlgRoomAddLevelExit(room, other, c.inserted[i].direction, static_cast<i32>(i) + 100);
    }
    std::vector<i32> order;
    for (const DrlgRoomExit* exit = room->ptExits; exit; exit = exit->ptNext) {
      EXPECT_EQ(exit->nKind, DRLGEXIT_LEVEL);
      // An exit to an unknown level gives the index one past the end. With three levels that is 3,
      // so the next check wants 103, a value that was not inserted.
      const auto at = std::find(levels.begin(), levels.end(), exit->ptOther) - levels.begin();
      EXPECT_EQ(exit->nValue, at + 100);
      order.push_back(static_cast<i32>(at));
    }
    EXPECT_EQ(order, c.order);
    FreeRooms(room->ptDrlgLevel);
  }
}

// Linking makes an exit on both sides with opposite directions: east on a is west on b, south on a
// is north on c. Linking a joined pair again adds nothing.
TEST_F(GenRoomExits, RoomExitsPairAndComeApart) {
  DrlgLevel* level = Level(2);
  DrlgRoom* a = Room(level, 0, 0, 4, 4);
  DrlgRoom* b = Room(level, 4, 0, 4, 4);
  DrlgRoom* c = Room(level, 0, 4, 4, 4);
  DrlgRoomLink(a, b, DRLG_DIR_EAST);
  DrlgRoomLink(a, b, DRLG_DIR_EAST);  // already joined
  DrlgRoomLink(a, c, DRLG_DIR_SOUTH);
  ASSERT_NE(a->ptExits, nullptr);
  EXPECT_EQ(a->ptExits->ptOther, c);  // new exits go first
  EXPECT_EQ(a->ptExits->nDirection, DRLG_DIR_SOUTH);
  EXPECT_EQ(a->ptExits->ptNext->ptOther, b);
  EXPECT_EQ(a->ptExits->ptNext->ptNext, nullptr);
  EXPECT_EQ(b->ptExits->nDirection, DRLG_DIR_WEST);
  EXPECT_EQ(c->ptExits->nDirection, DRLG_DIR_NORTH);
  EXPECT_EQ(b->ptExits->nKind, DRLGEXIT_ROOM);
  // The rectangle is that of the exit's far side, so b's exit answers with a at x 0, not with b at
  // x 4.
  const DrlgRect other = DrlgExitGetOtherRect(b->ptExits);
  EXPECT_EQ(other.nX, 0);
  EXPECT_EQ(other.nWidth, 4);

  // Takes out both halves of the a and b pair and leaves a's exit to c alone.
  DrlgRoomUnlink(nullptr, a, b);
  EXPECT_EQ(a->ptExits->ptOther, c);
  EXPECT_EQ(a->ptExits->ptNext, nullptr);
  EXPECT_EQ(b->ptExits, nullptr);
  DrlgRoomRemoveExit(nullptr, c, a);  // one way only
  EXPECT_EQ(c->ptExits, nullptr);
  EXPECT_EQ(a->ptExits->ptOther, c);
  // The line above removed c's half, so a's half is taken out by hand to leave neither room with a
  // one-sided exit.
  DrlgRoomRemoveExit(nullptr, a, c);  // freeing a room unlinks both ways
}

using GenRoomRects = GenRoomKit;

// A gap is the distance between facing edges on one axis, negative when the spans overlap. From
// {0, 0, 4, 4} to {6, 4, 4, 4} it is 6 - 4 = 2 in x and 4 - 4 = 0 in y.
TEST_F(GenRoomRects, GapsAndTouch) {
  struct Case {
    DrlgRect a, b;
    i32 gapX, gapY;
    u32 touch0, touch2;
  };
  const Case cases[] = {
      {{0, 0, 4, 4}, {4, 0, 4, 4}, 0, -4, 1, 1},    // shared edge
      {{4, 0, 4, 4}, {0, 0, 4, 4}, 0, -4, 1, 1},    // either order
      {{0, 0, 4, 4}, {2, 2, 4, 4}, -2, -2, 1, 0},   // overlap
      {{0, 0, 4, 4}, {6, 4, 4, 4}, 2, 0, 0, 1},     // a corner's reach
      {{0, 0, 4, 4}, {7, 4, 4, 4}, 3, 0, 0, 0},
      {{0, 0, 4, 4}, {6, 0, 4, 4}, 2, -4, 0, 0},    // apart, not touching
      {{10, 10, 2, 2}, {0, 0, 4, 4}, 6, 6, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a.nX << "," << c.a.nY << " to " << c.b.nX << "," << c.b.nY);
    // Start values that no row expects, so a gap that was not written would show.
    i32 gx = 99, gy = 99;
    // The answer is 1 as soon as either gap reaches the limit. Of these rows just the last does,
    // with 6 and 6, and its gaps are still written.
    EXPECT_EQ(DrlgRectGaps(c.a, c.b, 6, &gx, &gy), (c.gapX >= 6 || c.gapY >= 6) ? 1u : 0u);
    EXPECT_EQ(gx, c.gapX);
    EXPECT_EQ(gy, c.gapY);
    EXPECT_EQ(DrlgRectsApart(c.a, c.b, 1), (c.gapX >= 1 || c.gapY >= 1) ? 1u : 0u);
    // With reach 0 the overlapping pair counts as touching. With reach 2 the rows that pass have
    // one gap of exactly 0 and the other no more than 2, so gaps (2, 0) pass while (2, -4) and the
    // overlap (-2, -2) do not.
    EXPECT_EQ(DrlgRectsTouch(c.a, c.b, 0), c.touch0);
    EXPECT_EQ(DrlgRectsTouch(c.a, c.b, 2), c.touch2);
  }

  // Covers tiles x 2 to 5 and y 3 to 7. The inclusive test also takes the far edges, x 6 and y 8,
  // so (6, 7) is outside by the first test and inside by the second.
  const DrlgRect r{2, 3, 4, 5};
  struct Point {
    i32 x, y;
    u32 inside, inclusive;
  };
  const Point points[] = {{2, 3, 1, 1}, {5, 7, 1, 1}, {6, 7, 0, 1}, {5, 8, 0, 1}, {1, 3, 0, 0}, {7, 9, 0, 0}};
  for (const Point& p : points) {
    EXPECT_EQ(DrlgRectContains(r, p.x, p.y), p.inside) << p.x << "," << p.y;
    EXPECT_EQ(DrlgRectContainsInclusive(r, p.x, p.y), p.inclusive) << p.x << "," << p.y;
  }
  // A tile is five game squares wide. The rectangle spans squares x 10 to 29 and y 15 to 39, and
  // 30, which is (2 + 4) * 5, is already outside.
  EXPECT_EQ(DrlgRectContainsGameSquare(r, 10, 15), 1u);
  EXPECT_EQ(DrlgRectContainsGameSquare(r, 29, 39), 1u);
  EXPECT_EQ(DrlgRectContainsGameSquare(r, 30, 15), 0u);
  EXPECT_EQ(DrlgRectContainsGameSquare(r, 9, 15), 0u);

  DrlgLevel* level = Level(2);
  DrlgRoom* a = Room(level, 0, 0, 4, 4);
  DrlgRoom* b = Room(level, 6, 0, 4, 4);   // gap 2
  DrlgRoom* c = Room(level, 0, 10, 4, 4);  // gap 6
  // The room being tested does not block itself. Room b at gap 2 is within 3 and blocks, until it
  // is passed as the room to ignore.
  EXPECT_EQ(DrlgLevelIsRectFree(level, a, nullptr, 3), 0u);
  EXPECT_EQ(DrlgLevelIsRectFree(level, a, b, 3), 1u);
  EXPECT_EQ(DrlgLevelIsRectFree(level, a, b, 7), 0u);  // c within 7
  EXPECT_EQ(DrlgLevelIsRectFree(level, c, nullptr, 2), 1u);
}

using GenRoomNearby = GenRoomKit;

// Rooms of the level are taken while both gaps stay below 6, and the room itself is part of its
// own array. Here the result runs by rising y and then rising x.
TEST_F(GenRoomNearby, NearbyRoomsComeSortedWithTheRoomItself) {
  DrlgLevel* level = Level(2);
  DrlgRoom* r0 = Room(level, 0, 0, 4, 4);
  DrlgRoom* r1 = Room(level, 4, 0, 4, 4);
  DrlgRoom* r2 = Room(level, 8, 0, 4, 4);
  DrlgRoom* r3 = Room(level, 0, 4, 4, 4);
  DrlgRoom* edge = Room(level, 13, 9, 4, 4);  // gaps 5 and 5 from r1
  Room(level, 14, 0, 4, 4);                   // gap 6 from r1
  Room(level, 40, 40, 4, 4);
  DrlgRoomBuildNearby(nullptr, r1);
  EXPECT_EQ(Nearby(r1), (std::vector<DrlgRoom*>{r0, r1, r2, r3, edge}));

  // An appended room is sorted in with the rest.
  DrlgLevel* other = Level(3);
  // Ten tiles from r1 and on another level, yet it is accepted: adding a room by hand makes no
  // distance test.
  DrlgRoom* left = Room(other, -10, 0, 4, 4);
  DrlgRoomAddNearby(nullptr, r1, left);
  // The order is the passes' own, not a sort by position: r3 and r2 change
  // places once left has bubbled through.
  EXPECT_EQ(Nearby(r1), (std::vector<DrlgRoom*>{left, r0, r1, r3, r2, edge}));
  EXPECT_EQ(DrlgRoomGetNearbyCount(r1), 6);
}

// The centre room lies at (6, 6) in a grid of 49 rooms of 2 x 2 tiles. The outermost rooms are 4
// tiles away, for example 6 - 2 on the left, so the whole grid counts as nearby.
TEST_F(GenRoomNearby, NearbyArraysGrowPastThirtyRooms) {
  DrlgLevel* level = Level(2);
  DrlgRoom* centre = nullptr;
  for (i32 y = 0; y < 7; ++y)
    for (i32 x = 0; x < 7; ++x) {
      DrlgRoom* room = Room(level, x * 2, y * 2, 2, 2);
      if (x == 3 && y == 3) centre = room;
    }
  DrlgRoomBuildNearby(nullptr, centre);
  // Fatal on failure, because the next line reads 49 entries from the array.
  ASSERT_EQ(centre->nNearby, 49);
  std::set<DrlgRoom*> seen(centre->ppNearby, centre->ppNearby + 49);
  EXPECT_EQ(seen.size(), 49u);
  DrlgRoomBuildLinks(nullptr, centre);  // rebuilt without a leak
  EXPECT_EQ(centre->nNearby, 49);
}

using GenRoomSlots = GenRoomKit;

// Level 2 leads to level 3 through slots 0 (warp 1) and 1 (warp 2); level 3
// leads back through slots 1 (warp 1) and 2 (warp 2), its slot 0 elsewhere.
class GenRoomSlotPair : public GenRoomKit {
 protected:
  // The second level starts at x 100, so its rooms can become nearby through slots and not by
  // distance. Rooms within a level are at least 12 tiles apart, such as y 8 to 20, which is beyond
  // the nearby reach of 5. A linked room therefore has two entries: itself and its partner.
  void SetUp() override {
    GenRoomKit::SetUp();
    Vis(2, {3, 3}, {1, 2});
    Vis(3, {4, 2, 2}, {1, 1, 2});
    a = Level(2);
    b = Level(3, 100, 0);
    a0 = Room(a, 0, 0, 8, 8, Slot(0));
    a1 = Room(a, 0, 20, 8, 8, Slot(1));
    b0 = Room(b, 100, 40, 8, 8, Slot(0));
    b1 = Room(b, 100, 0, 8, 8, Slot(1));
    b2 = Room(b, 100, 20, 8, 8, Slot(2));
    for (DrlgRoom* r : {a0, a1, b0, b1, b2}) Give(r);
  }

 public:  // the tables name the rooms through member pointers
  DrlgLevel *a = nullptr, *b = nullptr;
  DrlgRoom *a0 = nullptr, *a1 = nullptr, *b0 = nullptr, *b1 = nullptr, *b2 = nullptr;
};

// When several slots lead to one level, the k-th of them joins the k-th slot leading back. Slot 1
// of level 2 is the second slot to level 3 (k = 1); level 3 leads back through slots 1 and 2, so
// it joins the room with slot 2. The warp id comes from the room's own level.
TEST_F(GenRoomSlotPair, SlotsToOneLevelPairInOrder) {
  struct Case {
    const char* name;
    DrlgRoom* GenRoomSlotPair::*room;
    DrlgRoom* GenRoomSlotPair::*joined;
    i32 warpId;
  };
  const Case cases[] = {
      {"first slot (k = 0)", &GenRoomSlotPair::a0, &GenRoomSlotPair::b1, 1},
      {"second slot (k = 1) joins the second back slot", &GenRoomSlotPair::a1, &GenRoomSlotPair::b2, 2},
      {"back: its first slot to level 2", &GenRoomSlotPair::b1, &GenRoomSlotPair::a0, 1},
      {"back: its second slot to level 2", &GenRoomSlotPair::b2, &GenRoomSlotPair::a1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrlgRoom* room = this->*c.room;
    DrlgRoom* joined = this->*c.joined;
    DrlgRoomBuildLinks(nullptr, room);
    std::vector<DrlgRoom*> near = Nearby(room);
    EXPECT_EQ(std::count(near.begin(), near.end(), joined), 1);
    EXPECT_EQ(std::count(near.begin(), near.end(), room), 1);
    EXPECT_EQ(near.size(), 2u);
    ASSERT_NE(room->ptWarpLinks, nullptr);
    EXPECT_EQ(room->ptWarpLinks->ptNext, nullptr);
    EXPECT_EQ(room->ptWarpLinks->ptOtherRoom, joined);
    EXPECT_EQ(room->ptWarpLinks->nEnabled, 1);
    ASSERT_NE(room->ptWarpLinks->ptWarp, nullptr);
    EXPECT_EQ(room->ptWarpLinks->ptWarp->nId, c.warpId);
  }
}

// With its flag gone, no room of level 3 holds slot 2. The second slot of level 2 then joins the
// room of the first back slot, b1, but keeps its own warp 2.
TEST_F(GenRoomSlotPair, AMissingPartnerFallsBackToTheFirstBackSlot) {
  b2->dwFlags &= ~Slot(2);
  DrlgRoomBuildLinks(nullptr, a1);
  ASSERT_NE(a1->ptWarpLinks, nullptr);
  EXPECT_EQ(a1->ptWarpLinks->ptOtherRoom, b1);
  EXPECT_EQ(a1->ptWarpLinks->ptWarp->nId, 2);
}

TEST_F(GenRoomSlotPair, WarpDestinationsBothWays) {
  // Both ends need their links, because a destination is found through the far room's link back.
  // Room b0 is left out on purpose and has no destination in the table below.
  for (DrlgRoom* r : {a0, a1, b1, b2}) DrlgRoomBuildLinks(nullptr, r);
  struct Case {
    DrlgRoom* GenRoomSlotPair::*from;
    i32 warpId;
    DrlgRoom* GenRoomSlotPair::*to;  // null: none
    i32 backId;
    i32 levelId;
  };
  const Case cases[] = {
      {&GenRoomSlotPair::a0, 1, &GenRoomSlotPair::b1, 1, 3}, {&GenRoomSlotPair::b1, 1, &GenRoomSlotPair::a0, 1, 2},
      {&GenRoomSlotPair::a1, 2, &GenRoomSlotPair::b2, 2, 3}, {&GenRoomSlotPair::b2, 2, &GenRoomSlotPair::a1, 2, 2},
      {&GenRoomSlotPair::a0, 2, nullptr, 0, 0},              {&GenRoomSlotPair::b0, 1, nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "warp " << c.warpId);
    DrlgRoom* from = this->*c.from;
    // A start value that must survive when there is no destination: the outputs are written on
    // success alone.
    i32 backId = 77;
    const LvlWarpRecord* back = nullptr;
    GameRoom* dest = DrlgGetWarpDestination(from, c.warpId, &backId, &back);
    if (!c.to) {
      EXPECT_EQ(dest, nullptr);
      EXPECT_EQ(backId, 77);
      continue;
    }
    EXPECT_EQ(dest, (this->*c.to)->ptGameRoom);
    EXPECT_EQ(backId, c.backId);
    EXPECT_EQ(back, DataTablesGetLvlWarpRecord(c.backId, 'b'));
    EXPECT_EQ(DrlgRoomGetWarpLevelId(from, c.warpId), c.levelId);
  }

  // A link whose far room holds none back leads nowhere.
  DrlgRoomFreeWarpLinks(nullptr, b1);
  EXPECT_EQ(DrlgGetWarpDestination(a0, 1, nullptr, nullptr), nullptr);
}

// The unit list of the far room is built by hand with two near misses ahead of the match: a room
// tile of class 2 and an object of class 1. Both the unit type and the class have to fit the warp
// that leads back.
TEST_F(GenRoomSlotPair, ArrivalTileIsTheFarRoomTileOfTheBackWarp) {
  for (DrlgRoom* r : {a0, b1}) DrlgRoomBuildLinks(nullptr, r);
  GameRoom* far = b1->ptGameRoom;
  Unit wrongClass{}, object{}, tile{};
  wrongClass.eType = UNIT_ROOMTILE;
  wrongClass.dwClassId = 2;
  object.eType = UNIT_OBJECT;
  object.dwClassId = 1;
  tile.eType = UNIT_ROOMTILE;
  tile.dwClassId = 1;
  wrongClass.ptRoomNext = &object;
  object.ptRoomNext = &tile;
  far->ptUnitFirst = &wrongClass;
  const LvlWarpRecord* back = nullptr;
  EXPECT_EQ(DungeonGetWarpArrivalTile(a0->ptGameRoom, 1, &back), &tile);
  EXPECT_EQ(back, DataTablesGetLvlWarpRecord(1, 'b'));
  back = nullptr;
  EXPECT_EQ(DungeonGetWarpDestination(a0->ptGameRoom, 1, &back), &tile);
  EXPECT_NE(back, nullptr);
  // Leaves the object as the whole list. The right class with the wrong type must give no tile.
  far->ptUnitFirst = &object;
  object.ptRoomNext = nullptr;
  EXPECT_EQ(DungeonGetWarpArrivalTile(a0->ptGameRoom, 1, &back), nullptr);
  // The units live on this test's stack, so the record lets go of them before TearDown.
  far->ptUnitFirst = nullptr;
}

TEST_F(GenRoomSlotPair, TileWarpRecordsAndLitTiles) {
  DrlgRoomBuildLinks(nullptr, a0);
  PresetUnit warpTile{};
  // 0x301 & 0xFF is 1, the warp of slot 0 on this level.
  warpTile.nClassId = 0x301;  // the low byte names the warp
  EXPECT_EQ(DrlgRoomGetTileWarpRecord(a0, &warpTile), DataTablesGetLvlWarpRecord(1, 'b'));
  EXPECT_EQ(DrlgRoomGetTileWarpRecord(a0, nullptr), nullptr);
  // A disabled link stays in the list but no longer gives its warp record.
  DrlgRoomEnableWarpLinks(a0, 0);
  EXPECT_EQ(DrlgRoomGetTileWarpRecord(a0, &warpTile), nullptr);
  DrlgRoomEnableWarpLinks(a0, 1);

  // Bit 8 marks the tiles of the set that is not shown. Switching clears it on one list and sets
  // it on the other, for each tile in the list.
  DrlgTile lit[2]{}, unlit[2]{};
  lit[0].ptNext = &lit[1];
  unlit[0].ptNext = &unlit[1];
  // The extra bit 1 must survive the switches: 9 becomes 1 when the lit tiles are shown and 9
  // again when they are hidden.
  lit[1].dwFlags = 8 | 1;
  DrlgWarpLink* link = a0->ptWarpLinks;
  link->ptUnlitTiles = unlit;
  // Without lit tiles there is nothing to switch to.
  DrlgRoomShowLitWarpTiles(a0, 1);
  EXPECT_EQ(unlit[0].dwFlags, 0u);
  link->ptLitTiles = lit;
  DrlgRoomShowLitWarpTiles(a0, 1);
  EXPECT_EQ(lit[0].dwFlags, 0u);
  EXPECT_EQ(lit[1].dwFlags, 1u);
  EXPECT_EQ(unlit[0].dwFlags, 8u);
  EXPECT_EQ(unlit[1].dwFlags, 8u);
  DrlgRoomShowUnlitWarpTiles(a0, 2);  // no such link
  EXPECT_EQ(unlit[0].dwFlags, 8u);
  DrlgRoomShowUnlitWarpTiles(a0, 1);
  EXPECT_EQ(unlit[0].dwFlags, 0u);
  EXPECT_EQ(unlit[1].dwFlags, 0u);
  EXPECT_EQ(lit[0].dwFlags, 8u);
  EXPECT_EQ(lit[1].dwFlags, 9u);
  // The other way round: without unlit tiles the lit ones keep their hidden bit.
  link->ptUnlitTiles = nullptr;
  DrlgRoomShowUnlitWarpTiles(a0, 1);
  EXPECT_EQ(lit[0].dwFlags, 8u);
  // Both tile lists are on the stack, so the link drops them before the room is freed.
  link->ptLitTiles = link->ptUnlitTiles = nullptr;
}

// With warp -1 the slot joins by distance: rooms of the other level that carry the matching slot
// and have gaps of at most 5. A room at gap 0 without the flag stays out, and no warp link is
// made.
TEST_F(GenRoomSlots, ASlotWithoutWarpJoinsEveryFlaggedRoomWithinFiveTiles) {
  Vis(2, {3}, {-1});
  Vis(3, {2}, {-1});
  DrlgLevel* a = Level(2);
  DrlgLevel* b = Level(3);
  DrlgRoom* room = Room(a, 0, 0, 8, 8, Slot(0));
  DrlgRoom* edge = Room(b, 8, 0, 8, 8, Slot(0));      // gap 0
  DrlgRoom* five = Room(b, 0, 13, 8, 8, Slot(0));     // gap 5
  DrlgRoom* six = Room(b, 14, 14, 8, 8, Slot(0));     // gap 6
  DrlgRoom* unflagged = Room(b, 0, -8, 8, 8);         // gap 0, no slot
  DrlgRoomBuildLinks(nullptr, room);
  std::vector<DrlgRoom*> near = Nearby(room);
  // Pointers are sorted on both sides because the order of the array is not in question here.
  std::sort(near.begin(), near.end());
  std::vector<DrlgRoom*> want{room, edge, five};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(near, want);
  EXPECT_EQ(room->ptWarpLinks, nullptr);
  (void)six;
  (void)unflagged;
}

// A room of level 2 that borders the town has populate level 0, while the town's own room and a
// room bordering level 3 keep their level. Level 133 gets no neighbour through its slot, so its
// room keeps 133 although the slot names the town.
TEST_F(GenRoomSlots, TownBordersAndTheUnlinkedLevel) {
  struct Case {
    i32 levelId, otherId;
    i32 populateLevel;
    size_t nearby;
  };
  // Level 1 is a town; level 133 never links through its slots.
  const Case cases[] = {{2, 1, 0, 2}, {1, 2, 1, 2}, {2, 3, 2, 2}, {133, 1, 133, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.levelId << " to " << c.otherId);
    Vis(c.levelId, {c.otherId}, {-1});
    Vis(c.otherId, {c.levelId}, {-1});
    DrlgLevel* level = DrlgGetLevel(m_drlg, c.levelId);
    DrlgLevel* other = DrlgGetLevel(m_drlg, c.otherId);
    DrlgRoom* room = Room(level, 0, 0, 8, 8, Slot(0));
    Room(other, 8, 0, 8, 8, Slot(0));
    DrlgRoomBuildLinks(nullptr, room);
    EXPECT_EQ(Nearby(room).size(), c.nearby);
    EXPECT_EQ(DrlgRoomGetPopulateLevelId(room), c.populateLevel);
    EXPECT_EQ(DrlgRoomGetLevelId(room), c.levelId);
    // Levels 1 and 2 return in later cases, so their rooms go now; leftovers would change the next
    // count of nearby rooms.
    FreeRooms(level);
    FreeRooms(other);
  }
}

TEST_F(GenRoomSlots, ExitArraysComeFromOverridesOrTheLevelRows) {
  const LevelDefsRecord* town = DataTablesGetLevelDefsRecord(1);
  DrlgLevel* level = Level(1);
  // Compares addresses: without an override the answer is the table row's own array, not a copy.
  EXPECT_EQ(DrlgLevelGetExitLevelIds(level), town->nVis);
  EXPECT_EQ(DrlgLevelGetExitWarpIds(level), town->nWarp);
  Vis(1, {5, 6}, {2, -1});
  Vis(9, {1}, {1});
  EXPECT_EQ(DrlgLevelGetExitLevelIds(level)[1], 6);
  EXPECT_EQ(DrlgLevelGetExitWarpId(level, 0), 2);
  // Asked by id through the generator, so the override answers although the test made no level 9.
  EXPECT_EQ(DrlgGetExitLevelIds(m_drlg, 9)[0], 1);
  EXPECT_EQ(DrlgLevelGetWarpRecord(level, 0, 'b')->nId, 2);

  // The list runs newest first: the slot 0 room, then the one with slots 0 and 3, then this one.
  Room(level, 0, 0, 4, 4, Slot(1));
  DrlgRoom* warp = Room(level, 4, 0, 4, 4, Slot(0) | Slot(3));
  Room(level, 8, 0, 4, 4, Slot(0));
  EXPECT_EQ(DrlgFindRoomWithExitSlot(level, 0), level->ptRoomFirst);
  EXPECT_EQ(DrlgFindRoomWithExitSlot(level, 2), nullptr);
  // Slot 1 has no warp; the first room with a warp slot is the middle one
  // once the last one (first in the list) loses its slot.
  level->ptRoomFirst->dwFlags = 0;
  EXPECT_EQ(DrlgFindRoomWithWarpExit(level), warp);
}

using GenRoomPreset = GenRoomKit;

// Taking the units empties the room's list, so a second take gives null. On a client level the
// room keeps them and hands out the same list again.
TEST_F(GenRoomPreset, PresetUnitsAreHandedOutOnceUnlessTheyPersist) {
  struct Case {
    u32 levelFlags;
    bool second;
  };
  for (const Case& c : {Case{0, false}, Case{DRLGLEVEL_CLIENT, true}}) {
    DrlgLevel* level = Level(2);
    // Set before the room exists, because creation reads it to decide whether preset units are
    // kept.
    level->dwFlags = c.levelFlags;
    DrlgRoom* room = Room(level, 0, 0, 4, 4);
    PresetUnit* first = DrlgRoomAddPresetUnit(room, nullptr, PRESETUNIT_OBJECT, 7, 1, 12, 13);
    PresetUnit* second = DrlgRoomAddPresetUnit(room, nullptr, PRESETUNIT_MONSTER, 8, 2, 3, 4);
    EXPECT_EQ(second->ptNext, first);
    EXPECT_EQ(first->nUnitType, PRESETUNIT_OBJECT);
    EXPECT_EQ(first->nClassId, 7);
    EXPECT_EQ(first->nMode, 1);
    EXPECT_EQ(first->nX, 12);
    EXPECT_EQ(first->nY, 13);
    EXPECT_EQ(first->ptPath, nullptr);
    EXPECT_EQ(first->dwFlags, 0u);
    EXPECT_EQ(DrlgRoomTakePresetUnits(room), second);
    EXPECT_EQ(DrlgRoomTakePresetUnits(room), c.second ? second : nullptr);
    FreeRooms(level);
  }
  // Without a room the unit joins no list, so the caller owns it and frees it.
  PresetUnit* loose = DrlgRoomAddPresetUnit(nullptr, nullptr, PRESETUNIT_ROOMTILE, 1, 0, 0, 0);
  EXPECT_EQ(loose->ptNext, nullptr);
  MEM_POOL_FREE(nullptr, loose);
  EXPECT_EQ(DrlgRoomTakePresetUnits(nullptr), nullptr);
}

TEST_F(GenRoomPreset, RoomAnswersFromItsLevel) {
  DrlgLevel* level = Level(21);
  DrlgRoom* room = Room(level, 0, 0, 4, 4, 0x10000);
  const LevelDefsRecord* defs = DataTablesGetLevelDefsRecord(21);
  u8 i = 0, r = 0, g = 0, b = 0;
  DrlgRoomGetLight(room, &i, &r, &g, &b);
  EXPECT_EQ(i, defs->nIntensity);
  EXPECT_EQ(r, defs->nRed);
  EXPECT_EQ(g, defs->nGreen);
  EXPECT_EQ(b, defs->nBlue);
  EXPECT_EQ(DrlgRoomGetDrlgType(room), defs->nDrlgType);
  EXPECT_EQ(DrlgRoomGetDrlg(room), m_drlg);
  EXPECT_EQ(DrlgRoomGetStartFlags(room), 0x10000u);
  EXPECT_EQ(DrlgRoomHasStartFlags(room), 1u);
  // The exit-slot bits 0xFF0 are no start flags and are masked out, so 0x20000 | 0xFF0 answers
  // 0x20000.
  room->dwFlags = 0x20000 | 0xFF0;
  EXPECT_EQ(DrlgRoomGetStartFlags(room), 0x20000u);
  room->dwFlags = 0xFF0;
  EXPECT_EQ(DrlgRoomHasStartFlags(room), 0u);
  // Null is accepted here and gives 0, whereas DrlgRoomHasStartFlags halts on null, as the fatal
  // cases show.
  EXPECT_EQ(DrlgRoomGetStartFlags(nullptr), 0u);
  EXPECT_STREQ(DrlgRoomGetPresetName(room), "None");

  GameRoom* game = Give(room);
  room->dwFlags |= DRLGROOM_TILES_BUILT;
  // The room forgets its game record but does not free it; the fixture still holds it, so it can
  // be set again just below.
  DrlgRoomResetGameRoom(room, 0, 3);
  EXPECT_EQ(room->ptGameRoom, nullptr);
  EXPECT_EQ(room->nResetValue, 1);
  EXPECT_NE(room->dwFlags & DRLGROOM_TILES_DROPPED, 0u);  // kept while the game room goes
  DrlgRoomSetGameRoom(room, game);
  EXPECT_EQ(room->ptGameRoom, game);
  room->ptGameRoom = nullptr;

  i32 data = 0;
  level->pBuilderData = &data;
  // Passing the data leaves the pointer in place and passing null clears it. The data is a local,
  // so the pointer must be gone before the test ends.
  DrlgLevelClearBuilderData(level, &data);
  EXPECT_EQ(level->pBuilderData, &data);
  DrlgLevelClearBuilderData(level, nullptr);
  EXPECT_EQ(level->pBuilderData, nullptr);
}

using GenRoomStart = GenRoomKit;

// Four 8 x 8 rooms (0, 0), (8, 0), (0, 8), (8, 8) of level 10, whose centre
// tile (6, 6) lies in the first.
TEST_F(GenRoomStart, EachStepOfTheSearch) {
  // The search goes through its steps in turn. A row with a position uses the start object for
  // kind 13 and an entry point otherwise. Without a position it tries a flagged start room, then a
  // room with a warp exit, then the room at the level's centre. The next test covers the random
  // room after that.
  constexpr i32 kLevel = 10;
  LevelDefsRecord* defs = DataTablesGetLevelDefsRecord(kLevel);
  struct Case {
    const char* name;
    i32 position;
    i32 kind;
    std::function<void(DrlgLevel*, std::vector<DrlgRoom*>&)> setup;
    i32 room;  // index, -1 for none
    i32 x, y;
  };
  const Case cases[] = {
      {"position, kind 13: the start object", 1, 13,
       [](DrlgLevel*, std::vector<DrlgRoom*>& r) {
         // The room starts at tile (8, 8). The object at square (12, 7) is 12 / 5 = 2 and 7 / 5 =
         // 1 tiles further, which gives (10, 9).
         r[3]->dwFlags |= 0x20000;
         DrlgRoomAddPresetUnit(r[3], nullptr, PRESETUNIT_OBJECT, 1, 0, 12, 7);
       },
       3, 10, 9},
      {"position, other kind: an entry point", 1, 2,
       [](DrlgLevel* l, std::vector<DrlgRoom*>& r) {
         // The start flag must not matter here: the entry point at (9, 2) wins and leads to room
         // 1.
         r[3]->dwFlags |= 0x20000;
         DrlgLevelAddEntryPoint(l, 9, 2, 2);
       },
       1, 9, 2},
      {"position, no entry point", 1, 2, [](DrlgLevel*, std::vector<DrlgRoom*>&) {}, -1, -1, -1},
      {"the start object", 0, 2,
       [](DrlgLevel*, std::vector<DrlgRoom*>& r) {
         // The room starts at (0, 8), and the object at square (39, 24) lies on its tile (7, 4),
         // so the answer is (7, 12). The other units fail by class or by type.
         r[2]->dwFlags |= 0x10000;
         // Listed newest first: only the last one is a start object.
         DrlgRoomAddPresetUnit(r[2], nullptr, PRESETUNIT_OBJECT, 1, 0, 39, 24);
         DrlgRoomAddPresetUnit(r[2], nullptr, PRESETUNIT_OBJECT, 2, 0, 1, 1);  // a door
         DrlgRoomAddPresetUnit(r[2], nullptr, PRESETUNIT_MONSTER, 1, 0, 1, 1);
         DrlgRoomAddPresetUnit(r[2], nullptr, PRESETUNIT_OBJECT, 600, 0, 1, 1);
       },
       2, 7, 12},
      {"a start room without start object: its centre", 0, 2,
       [](DrlgLevel*, std::vector<DrlgRoom*>& r) { r[1]->dwFlags |= 0x10000; }, 1, 12, 4},
      {"the warp exit", 0, 2, [](DrlgLevel*, std::vector<DrlgRoom*>& r) { r[3]->dwFlags |= Slot(1); }, 3, 12,
       12},
      {"a slot without warp is no warp exit", 0, 2,
       [](DrlgLevel*, std::vector<DrlgRoom*>& r) { r[3]->dwFlags |= Slot(0); }, 0, 4, 4},
      {"the centre room", 0, 2, [](DrlgLevel*, std::vector<DrlgRoom*>&) {}, 0, 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Lives for one pass of the loop, so the row has its own position back before the next case.
    Patch<i32> position(&defs->nPosition, c.position);
    // Slot 0 has no warp and slot 1 has warp 1, which tells a mere slot flag from a real warp
    // exit.
    Vis(kLevel, {11, 12}, {-1, 1});
    DrlgLevel* level = DrlgGetLevel(m_drlg, kLevel);
    level->nTileX = level->nTileY = 0;
    level->nTileWidth = level->nTileHeight = 16;
    std::vector<DrlgRoom*> rooms;
    // k % 2 picks the column and k / 2 the row, so room 2 is at (0, 8) and room 3 at (8, 8).
    for (i32 k = 0; k < 4; ++k) rooms.push_back(Room(level, (k % 2) * 8, (k / 2) * 8, 8, 8));
    for (DrlgRoom* r : rooms) Give(r);
    c.setup(level, rooms);
    i32 x = 0, y = 0;
    GameRoom* got = DrlgGetLevelStartRoom(m_drlg, kLevel, c.kind, &x, &y);
    EXPECT_EQ(got, c.room < 0 ? nullptr : rooms[static_cast<size_t>(c.room)]->ptGameRoom);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    FreeRooms(level);
    // The level is used again by the next case. The entry point added by the second case would
    // otherwise answer in the third, which expects none.
    level->nEntries = 0;
  }
}

// The rooms have no start flags or slots and lie far from the level's centre, so the earlier steps
// find nothing and a room is drawn by the level's seed.
TEST_F(GenRoomStart, NothingElseGivesARandomRoomAndItsCentre) {
  DrlgLevel* level = Level(10, 100, 100, 16, 16);  // its centre holds no room
  for (i32 k = 0; k < 5; ++k) Give(Room(level, k * 8, 0, 8, 4));
  // A copy, rolled by hand to foretell the draw. The roll over 5 rooms counts steps from the list
  // head, so 0 means the room added last.
  SeedRecord seed = level->tSeed;
  const u32 steps = SeedRoll(&seed, 5);
  const DrlgRoom* want = level->ptRoomFirst;
  for (u32 s = 0; s < steps; ++s) want = want->ptNext;
  i32 x = 0, y = 0;
  EXPECT_EQ(DrlgGetLevelStartRoom(m_drlg, 10, 0, &x, &y), want->ptGameRoom);
  EXPECT_EQ(x, want->nTileX + 4);
  EXPECT_EQ(y, 2);
  // Exactly one roll was taken from the level's seed; further draws would shift what comes after.
  EXPECT_EQ(level->tSeed.dwLow, seed.dwLow);
  EXPECT_EQ(DrlgPickRandomRoom(level)->ptDrlgLevel, level);

  DrlgLevel* centre = Level(12, 0, 0, 20, 20);
  DrlgRoom* hit = Room(centre, 6, 6, 4, 4);
  Room(centre, 0, 0, 4, 4);
  // The centre tile of this 20 x 20 level is (8, 8), and the offsets are added to it. The room
  // covers 6 to 9, so 0 and 1 hit, 4 gives x 12 and misses, and -8 gives (0, 0) in the other room.
  EXPECT_EQ(DrlgFindRoomNearLevelCentre(centre, 0, 0), hit);
  EXPECT_EQ(DrlgFindRoomNearLevelCentre(centre, 1, 1), hit);
  EXPECT_EQ(DrlgFindRoomNearLevelCentre(centre, 4, 0), nullptr);
  EXPECT_EQ(DrlgFindRoomNearLevelCentre(centre, -8, -8), centre->ptRoomFirst);
}

// Each entry point has its index as x, so a returned x names the pick. Kind 0 stands for the group
// 0 to 4 and kind 5 here draws from 5, 6 and 9; other kinds match alone. A kind without a match
// takes the first entry point.
TEST_F(GenRoomStart, EntryKindsMatchAloneOrByGroup) {
  DrlgLevel* level = Level(10, 0, 0, 100, 8);
  Give(Room(level, 0, 0, 100, 8));
  const i32 kinds[] = {2, 0, 3, 5, 13, 1, 4, 6, 9, 12, 10};
  for (i32 i = 0; i < static_cast<i32>(std::size(kinds)); ++i) DrlgLevelAddEntryPoint(level, i, 1, kinds[i]);
  struct Case {
    i32 requested;
    std::set<i32> picks;  // entry indices
  };
  const Case cases[] = {
      {2, {0}},          {0, {0, 1, 2, 5, 6}}, {5, {3, 7, 8}}, {6, {7}}, {13, {4}},
      {12, {9}},         {10, {10}},           {11, {0}},  // none match: the first entry point
      {-3, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requested);
    std::set<i32> picks;
    // The largest set has five candidates. Sixty even draws miss a given one with a chance of 0.8
    // to the 60th, under two in a million.
    for (i32 n = 0; n < 60; ++n) {
      i32 x = -1, y = -1;
      EXPECT_EQ(DrlgPickEntryPointRoom(level, c.requested, &x, &y), level->ptRoomFirst);
      picks.insert(x);
    }
    EXPECT_EQ(picks, c.picks);
  }
  // An entry point outside every room gives no room; a level without entry
  // points gives none either.
  DrlgLevelAddEntryPoint(level, 500, 500, 11);
  i32 x = 0, y = 0;
  EXPECT_EQ(DrlgPickEntryPointRoom(level, 11, &x, &y), nullptr);
  EXPECT_EQ(x, 500);
  DrlgLevel* empty = Level(12);
  Room(empty, 0, 0, 4, 4);
  // With no entry points the outputs stay as they were, unlike DrlgGetLevelStartRoom, which gave
  // -1 for both in its case without entry points.
  x = y = 7;
  EXPECT_EQ(DrlgPickEntryPointRoom(empty, 0, &x, &y), nullptr);
  EXPECT_EQ(x, 7);
}

// ---- fatal cases (no tables: each runs in a process of its own) ----------------------

TEST(GenRoomDeath, BrokenInvariantsHalt) {
  // In this style the child process runs the test program afresh instead of going on from a fork,
  // so it does not inherit tables that another suite has opened.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  vqtest::TempRoot root;
  struct Case {
    const char* name;
    std::function<void(Drlg*, DrlgLevel*, DrlgRoom*)> run;
  };
  const Case cases[] = {
      {"linking a null room", [](Drlg*, DrlgLevel*, DrlgRoom*) { DrlgRoomLinkExitSlot(nullptr, nullptr, 0); }},
      {"linking slot 8", [](Drlg*, DrlgLevel*, DrlgRoom* room) { DrlgRoomLinkExitSlot(nullptr, room, 8); }},
      {"an override of level 0",
       [](Drlg* drlg, DrlgLevel*, DrlgRoom*) {
         // No level has id 0, so a record carrying it breaks the list even when another level,
         // here 5, is looked up.
         static DrlgVisInfo none{};
         drlg->ptVisInfoList = &none;
         DrlgGetExitLevelIds(drlg, 5);
       }},
      {"a random room of a level without rooms",
       [](Drlg*, DrlgLevel*, DrlgRoom*) {
         DrlgLevel empty{};
         DrlgPickRandomRoom(&empty);
       }},
      {"a warp level without destination",
       [](Drlg*, DrlgLevel*, DrlgRoom* room) { DrlgRoomGetWarpLevelId(room, 1); }},
      {"the populate level of null", [](Drlg*, DrlgLevel*, DrlgRoom*) { DrlgRoomGetPopulateLevelId(nullptr); }},
      {"the start flags of null", [](Drlg*, DrlgLevel*, DrlgRoom*) { DrlgRoomHasStartFlags(nullptr); }},
      {"the generator of a room without level",
       [](Drlg*, DrlgLevel*, DrlgRoom*) {
         DrlgRoom loose{};
         DrlgRoomGetDrlg(&loose);
       }},
      {"a warp the lvlwarp rows lack",
       [](Drlg* drlg, DrlgLevel*, DrlgRoom* room) {
         // The record matches the level id 5 set up below, so its slot 0 is found, and the lookup
         // then fails on warp 99.
         static DrlgVisInfo vis{};
         vis.eLevelId = 5;
         vis.nVis[0] = 6;
         vis.nWarp[0] = 99;
         drlg->ptVisInfoList = &vis;
         DrlgRoomAddWarpLink(room, room, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The block runs in the child process, so the halt does not end the test run. A case that
    // returns instead of ending with code 255 fails.
    EXPECT_EXIT(
        {
          Drlg drlg{};
          DrlgLevel level{};
          level.ptDrlg = &drlg;
          level.eLevelId = 5;
          DrlgRoom* room = DrlgRoomCreate(&level, 0);
          DrlgLevelAddRoom(&level, room);
          c.run(&drlg, &level, room);
        },
        testing::ExitedWithCode(255), "");
  }
}

}  // namespace
