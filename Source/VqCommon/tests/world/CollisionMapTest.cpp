// The collision map: its build from the tile lists, the reads and writes that
// cross room borders, footprints and their moves, the line trace and the
// free-square searches, over rooms made by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "Corbel/Src/MemPool.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/PathField.h"
#include "VqCommon/tests/world/CollisionRooms.h"
#include "kit/FieldWriter.h"
#include "media/VqCMPTile.h"

namespace {

using collision_test::AllSubtiles;
using collision_test::OneSubtile;
using collision_test::Subtiles;
using collision_test::TileList;
using collision_test::World;

// Four rooms of 2 x 2 tiles: A at squares (20..29, 20..29), B right of it,
// C under it, D diagonal. Everything else lies outside.
class CollisionWorld : public testing::Test {
 protected:
  void SetUp() override {
    a = w.AddRoom(4, 4, 2, 2);
    b = w.AddRoom(6, 4, 2, 2);
    c = w.AddRoom(4, 6, 2, 2);
    d = w.AddRoom(6, 6, 2, 2);
  }
  // Every unit bit of every map back to 0.
  void ClearUnits() {
    const WorldPoint centres[] = {{25, 25}, {35, 25}, {25, 35}, {35, 35}};
    for (const WorldPoint& p : centres) CollisionClearRect(a, p.nX, p.nY, 10, 10, 0xFF80);
  }
  std::vector<std::vector<u16>> AllWords() {
    std::vector<std::vector<u16>> words;
    for (GameRoom* r : {a, b, c, d}) words.push_back(World::Words(r));
    return words;
  }
  i32 CountSquares(u16 bits) {
    i32 n = 0;
    for (const auto& words : AllWords())
      for (u16 v : words) n += (v & bits) == bits ? 1 : 0;
    return n;
  }

  World w;
  GameRoom *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
};

TEST_F(CollisionWorld, MapsTakeTheTilesOfTheRoomAndItsNeighbours) {
  Subtiles raw{};
  raw[0] = 0x08;   // the bottom-left square of the block
  raw[24] = 0x10;  // the top-right
  w.AddTile(a, TileList::Floors, 0, 0, raw);
  w.AddTile(a, TileList::Walls, 1, 0, OneSubtile(1, 3, 0x07));
  w.AddTile(a, TileList::Roofs, 0, 1, OneSubtile(4, 4, 0x40));
  w.AddTile(a, TileList::Floors, 1, 1, AllSubtiles(0), 0x02 | 0x40 | 0x80);
  w.AddTile(a, TileList::Floors, 1, 1, AllSubtiles(0), 0x01);  // no whole-tile bit
  // A wall of B that lies over A's top-right tile, and one beside every room.
  w.AddTile(b, TileList::Walls, -1, 0, OneSubtile(1, 3, 0x20));
  w.AddTile(b, TileList::Walls, -3, 0, AllSubtiles(0x01));
  w.Build();

  struct Case {
    i32 x, y;
    u16 word;
  };
  const Case cases[] = {
      {20, 24, 0x08}, {24, 20, 0x10}, {20, 20, 0x00},                   // bytes are stored bottom row first
      {26, 23, 0x27}, {27, 22, 0x00}, {25, 20, 0x00},                   // A's own wall and B's over it
      {24, 29, 0x40},                                                   // the third list
      {25, 25, 0x15}, {29, 29, 0x15}, {29, 24, 0x00}, {24, 25, 0x00},  // whole-tile bits on all 25
  };
  for (const Case& k : cases)
    EXPECT_EQ(CollisionGetFlagsAt(a, k.x, k.y, 0xFFFF), k.word) << k.x << "," << k.y;
  // B's map holds nothing of the tiles that lie over A or beside it.
  for (u16 v : World::Words(b)) EXPECT_EQ(v, 0);
  for (u16 v : World::Words(c)) EXPECT_EQ(v, 0);
  EXPECT_EQ(a->ptCollision->tCoords.nGameX, 20);
  EXPECT_EQ(a->ptCollision->tCoords.nSizeTileY, 2);
}

u8 Colour(u8 r, u8 g, u8 b) { return static_cast<u8>(1 + (r + g + b) % 250); }

// A tile as a tile file carries it: built, flattened and parsed.
TEST_F(CollisionWorld, MapsReadTheSubtileBytesOfParsedTileFiles) {
  u8 subtiles[25] = {};
  subtiles[20] = 0x07;  // the block's top-left square
  subtiles[4] = 0x01;   // its bottom-right
  TileSetBuilder* builder = VqCMPTileSetBuilderCreate(1, 0xFF00FF);
  std::vector<u8> pixels(3072, 0x40);
  VqCMPTileAddWallBlock(VqCMPTileSetBuilderAddTile(builder, 0, 0, 1, 1, 0, 0, 0, subtiles), pixels.data(), 96, 0,
                        -32);
  u8* image = nullptr;
  u32 size = 0;
  ASSERT_EQ(VqCMPTileSetBuildImage(builder, Colour, &image, &size), 0u);
  VqCMPTileSetBuilderFree(builder);
  TileFile* file = nullptr;
  char reason[128] = "";
  ASSERT_EQ(VqCMPTileFileParseWhole(image, size, &file, "Wall.zi1", reason, sizeof(reason)), 1u) << reason;
  ASSERT_EQ(file->count, 1u);
  w.AddTile(b, TileList::Walls, 1, 1, &file->tiles[0]);
  w.Build();
  EXPECT_EQ(CollisionGetFlagsAt(b, 35, 25, 0xFFFF), 0x07);
  EXPECT_EQ(CollisionGetFlagsAt(b, 39, 29, 0xFFFF), 0x01);
  EXPECT_EQ(CollisionGetFlagsAt(b, 39, 25, 0xFFFF), 0);
  EXPECT_EQ(CollisionGetFlagsAt(b, 35, 29, 0xFFFF), 0);
  VqCMPTileFileFree(file, 0);
  MEM_FREE(image);
}

TEST_F(CollisionWorld, MapsComeAndGoWithTheRoom) {
  w.Build();
  CollisionRoomAlloc(nullptr, nullptr);
  CollisionRoomFree(nullptr, nullptr);
  CollisionRoomFree(nullptr, a);
  EXPECT_EQ(a->ptCollision, nullptr);
  CollisionRoomFree(nullptr, a);  // no map: nothing
  // A freed map reads as outside even from the neighbour.
  EXPECT_EQ(CollisionGetFlagsAt(b, 25, 25, 0), COL_OUTSIDE);
  CollisionRoomAlloc(nullptr, a);
  EXPECT_EQ(CollisionGetFlagsAt(b, 25, 25, 0xFFFF), 0);
}

TEST_F(CollisionWorld, SingleSquaresAndTheOutside) {
  w.Build();
  GameRoom bare{};  // a room with coordinates but no map
  bare.tRoomCoords = {100, 100, 10, 10, 20, 20, 2, 2};
  GameRoom* self[] = {&bare};
  bare.ppAdjacentRooms = self;
  bare.nAdjacentRooms = 1;
  CollisionSetFlagsAt(a, 25, 26, 0x0181);
  CollisionSetFlagsAt(a, 35, 36, 0x0200);  // written through A into D
  struct Case {
    const char* what;
    GameRoom* room;
    i32 x, y;
    u16 mask, result;
  };
  const Case cases[] = {
      {"in the hint", a, 25, 26, 0x0101, 0x0101},
      {"masked away", a, 25, 26, 0x0400, 0},
      {"in a neighbour", a, 35, 36, 0xFFFF, 0x0200},
      {"from the neighbour", d, 35, 36, 0x0200, 0x0200},
      {"outside, mask ignored", a, 19, 25, 0x0100, COL_OUTSIDE},
      {"outside past the neighbours", a, 40, 40, 0, COL_OUTSIDE},
      {"null room", nullptr, 25, 26, 0xFFFF, COL_OUTSIDE},
      {"room without map", &bare, 105, 105, 0xFFFF, COL_OUTSIDE},
  };
  for (const Case& k : cases) EXPECT_EQ(CollisionGetFlagsAt(k.room, k.x, k.y, k.mask), k.result) << k.what;
  // Writes outside or through a room without map write nothing.
  const auto before = AllWords();
  CollisionSetFlagsAt(a, 19, 25, 0xFFFF);
  CollisionSetFlagsAt(nullptr, 25, 25, 0xFFFF);
  CollisionSetFlagsAt(&bare, 105, 105, 0xFFFF);
  CollisionSetRect(a, 15, 15, 3, 3, 0xFFFF);
  CollisionAddUnitFootprint(a, 15, 15, COLPAT_BOX, 0x100);
  EXPECT_EQ(AllWords(), before);
  CollisionClearFlagsAt(d, 25, 26, 0x0080);
  EXPECT_EQ(CollisionGetFlagsAt(a, 25, 26, 0xFFFF), 0x0101);
}

TEST_F(CollisionWorld, RectanglesSplitAtRoomEdges) {
  w.Build();
  struct Case {
    const char* what;
    i32 bx, by;          // the one square given bit 0x100
    i32 x, y, wd, ht;    // the centred rectangle read from A
    u16 result;
  };
  const Case cases[] = {
      {"1 x 1 is the square", 25, 25, 25, 25, 1, 1, 0x100},
      {"0 x 0 is the square", 25, 25, 25, 25, 0, 0, 0x100},
      {"0 x 0 misses a neighbour", 26, 25, 25, 25, 0, 0, 0},
      {"right edge: the right piece", 30, 24, 29, 25, 3, 3, 0x100},
      {"right edge: the left piece", 28, 26, 29, 25, 3, 3, 0x100},
      {"corner: right strip, upper", 30, 28, 29, 29, 3, 3, 0x100},
      {"corner: right strip, lower", 30, 30, 29, 29, 3, 3, 0x100},
      {"corner: bottom strip", 28, 30, 29, 29, 3, 3, 0x100},
      {"corner: beyond", 31, 31, 29, 29, 3, 3, 0},
      {"width 4 reaches x - 2", 23, 25, 25, 25, 4, 1, 0x100},
      {"width 4 stops at x + 1", 27, 25, 25, 25, 4, 1, 0},
      {"width 4 reaches x + 1", 26, 25, 25, 25, 4, 1, 0x100},
      {"negative width reads nothing", 25, 25, 25, 25, -3, 3, 0},
      {"top-left outside", 25, 25, 20, 20, 3, 3, COL_OUTSIDE},
      {"a piece outside", 38, 25, 39, 25, 3, 3, COL_OUTSIDE | 0x100},
  };
  for (const Case& k : cases) {
    CollisionSetFlagsAt(a, k.bx, k.by, 0x100);
    EXPECT_EQ(CollisionTestRect(a, k.x, k.y, k.wd, k.ht, 0x0100), k.result) << k.what;
    CollisionClearFlagsAt(a, k.bx, k.by, 0x100);
  }
  // A rectangle over the corner of four rooms is written into each.
  CollisionSetRect(a, 30, 30, 4, 4, 0x400);
  EXPECT_EQ(CountSquares(0x400), 16);
  for (GameRoom* r : {a, b, c, d}) EXPECT_EQ(CollisionGetFlagsAt(r, 28, 28, 0x400), 0x400);
  EXPECT_EQ(CollisionGetFlagsAt(d, 31, 31, 0x400), 0x400);
  CollisionClearRect(a, 30, 30, 0, 4, 0x400);  // nothing for an empty width
  CollisionClearRect(a, 30, 30, 4, -1, 0x400);
  EXPECT_EQ(CountSquares(0x400), 16);
  CollisionClearRect(c, 30, 30, 4, 4, 0x400);
  EXPECT_EQ(CountSquares(0x400), 0);
  CollisionSetRect(a, 25, 25, 1, 1, 0x400);
  CollisionSetRect(a, 25, 25, -2, 3, 0x400);
  EXPECT_EQ(CountSquares(0x400), 1);
}

TEST_F(CollisionWorld, PatternsAndSizesRead) {
  w.Build();
  CollisionSetFlagsAt(a, 24, 24, 0x100);  // diagonal to (25, 25)
  CollisionSetFlagsAt(a, 25, 26, 0x080);  // below it
  struct Case {
    i32 kind;
    u16 pattern, patternTest, size;  // GetPatternFlags, TestPattern, TestBySize
  };
  const u16 mask = 0x0180;
  const Case cases[] = {
      {0, 0, 0, 0}, {1, 0x080, 1, 0}, {2, 0x180, 1, 0x080}, {3, 0x080, 1, 0x180},
      {4, 0x180, 1, 0xFFFF}, {5, 0x080, 1, 0xFFFF}, {6, 0xFFFF, 1, 0xFFFF}, {-1, 0xFFFF, 1, 0xFFFF},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(CollisionGetPatternFlags(a, 25, 25, k.kind, mask), k.pattern) << k.kind;
    EXPECT_EQ(CollisionTestPattern(a, 25, 25, k.kind, mask), k.patternTest) << k.kind;
    EXPECT_EQ(CollisionTestUnitSquares(a, 25, 25, k.kind, mask), k.patternTest) << k.kind;
    EXPECT_EQ(CollisionTestBySize(a, 25, 25, k.kind, mask), k.size) << k.kind;
  }
  // Outside: the point reads 0x27, every pattern test is blocked, even for
  // a mask of 0; a cross whose centre is outside answers the mask itself.
  for (i32 p = 0; p < NUM_COLPAT; ++p) {
    const u32 blocked = p == 0 ? static_cast<u32>(COL_OUTSIDE) : 1u;
    EXPECT_EQ(CollisionTestPattern(a, 15, 15, p, 0x100), blocked) << p;
    EXPECT_EQ(CollisionTestPattern(a, 15, 15, p, 0), blocked) << p;
  }
  EXPECT_EQ(CollisionGetPatternFlags(a, 15, 15, COLPAT_CROSS, 0x100), 0x100);
  EXPECT_EQ(CollisionTestBySize(a, 15, 15, 2, 0x300), 0x300);
  EXPECT_EQ(CollisionTestBySize(a, 15, 15, 3, 0x300), COL_OUTSIDE);
  // Arms across an edge: one into B, one outside every room.
  CollisionSetFlagsAt(b, 30, 22, 0x100);
  EXPECT_EQ(CollisionGetPatternFlags(a, 29, 22, COLPAT_CROSS, 0x100), 0x100);
  EXPECT_EQ(CollisionGetPatternFlags(a, 29, 22, COLPAT_CROSS, 0x080), 0);
  EXPECT_EQ(CollisionGetPatternFlags(a, 29, 20, COLPAT_CROSS, 0x080), COL_OUTSIDE);
  EXPECT_EQ(CollisionTestPattern(a, 29, 20, COLPAT_CROSS, 0), 1u);
  EXPECT_EQ(CollisionGetPatternFlags(d, 30, 30, COLPAT_CROSS, 0xFFFF), 0);
  EXPECT_EQ(CollisionTestPattern(a, 30, 30, COLPAT_BOX, 0xFFFF), 0u);
}

TEST_F(CollisionWorld, FootprintsStampTheirSquaresAndCentres) {
  w.Build();
  struct Case {
    i32 pattern;
    u16 bits;
    i32 unitSquares, centreA, centreB;
  };
  const Case cases[] = {
      {COLPAT_POINT, 0x100, 0, 0, 0},   {COLPAT_CROSS, 0x100, 5, 1, 0},      {COLPAT_BOX, 0x100, 9, 5, 0},
      {COLPAT_CROSS_B, 0x080, 5, 0, 1}, {COLPAT_BOX_B, 0x080, 9, 0, 5},      {COLPAT_CROSS_PLAIN, 0x100, 5, 0, 0},
      {COLPAT_BOX, 0, 0, 0, 0},         {NUM_COLPAT, 0x100, 0, 0, 0},
  };
  // In one room and over the corner of four.
  for (i32 at : {25, 30}) {
    for (const Case& k : cases) {
      const std::string what = std::to_string(k.pattern) + " at " + std::to_string(at);
      CollisionAddUnitFootprint(a, at, at, k.pattern, k.bits);
      EXPECT_EQ(k.bits ? CountSquares(k.bits) : 0, k.unitSquares) << what;
      EXPECT_EQ(CountSquares(COL_UNIT_CENTRE_A), k.centreA) << what;
      EXPECT_EQ(CountSquares(COL_UNIT_CENTRE_B), k.centreB) << what;
      CollisionRemoveUnitFootprint(a, at, at, k.pattern, k.bits);
      for (const auto& words : AllWords())
        for (u16 v : words) ASSERT_EQ(v, 0) << what;
    }
  }
  const i32 sizes[] = {0, 0, 1, 5, 9, 0};  // sizes -1 .. 4
  for (i32 s = -1; s <= 4; ++s) {
    CollisionAddSmallFootprint(a, 29, 29, s, 0x200);
    EXPECT_EQ(CountSquares(0x200), sizes[s + 1]) << s;
    CollisionRemoveSmallFootprint(a, 29, 29, s, 0x200);
    EXPECT_EQ(CountSquares(0x200), 0) << s;
  }
  CollisionAddUnitFootprint(nullptr, 25, 25, COLPAT_BOX, 0x100);
  CollisionAddSmallFootprint(nullptr, 25, 25, 3, 0x100);
  EXPECT_EQ(CountSquares(0x100), 0);
}

TEST_F(CollisionWorld, FootprintMovesLandOrStay) {
  w.Build();
  enum Op { Small, Unit, Probe, SmallToRoom, TransferSmall, UnitToRoom, TransferUnit };
  struct Case {
    const char* what;
    Op op;
    bool oldRoom;   // the room variants: old room given
    u16 obstacle;   // at (27, 25)
    u32 result;
    bool landed;    // the footprint is at (27, 25) afterwards
    bool stayed;    // still at (25, 25)
  };
  const Case cases[] = {
      {"small onto a monster", Small, true, 0x100, 0x100, true, false},
      {"small onto a missile wall", Small, true, 0x004, 0x004, false, true},
      {"small onto a wall", Small, true, 0x001, 0x001, false, true},
      {"small onto a door", Small, true, 0x800, 0, true, false},
      {"unit onto a free square", Unit, true, 0, 0, true, false},
      {"unit onto a monster", Unit, true, 0x100, 0x100, false, true},
      {"probe a free square", Probe, true, 0, 0, false, true},
      {"probe a monster", Probe, true, 0x100, 1, false, true},
      {"small to a room, blocked", SmallToRoom, true, 0x001, 0x001, true, false},
      {"small to a room, no old room", SmallToRoom, false, 0, 0, true, true},
      {"transfer small", TransferSmall, true, 0x001, 0, true, false},
      {"unit to a room, blocked", UnitToRoom, true, 0x100, 1, false, true},
      {"unit to a room, free", UnitToRoom, true, 0, 0, true, false},
      {"unit to a room, blocked, no old room", UnitToRoom, false, 0x100, 1, false, true},
      {"transfer unit", TransferUnit, true, 0x100, 0, true, false},
      {"transfer unit, no old room", TransferUnit, false, 0, 0, false, true},
  };
  const u16 bits = 0x080, mask = 0x0105;
  for (const Case& k : cases) {
    ClearUnits();
    CollisionClearRect(a, 25, 25, 10, 10, 0x0FFF);
    const bool small = k.op == Small || k.op == SmallToRoom || k.op == TransferSmall;
    const i32 size = 3, pattern = COLPAT_CROSS;
    if (small)
      CollisionAddSmallFootprint(a, 25, 25, size, bits);
    else
      CollisionAddUnitFootprint(a, 25, 25, pattern, bits);
    // Across the edge of the obstacle's footprint: (27, 25) reaches (26, 25),
    // which the old footprint also covers.
    if (k.obstacle) CollisionSetFlagsAt(a, 28, 25, k.obstacle);
    GameRoom* old = k.oldRoom ? a : nullptr;
    u32 t = 0;
    switch (k.op) {
      case Small: t = CollisionMoveSmallFootprint(a, 25, 25, 27, 25, size, bits, mask); break;
      case Unit: t = CollisionMoveUnitFootprint(a, 25, 25, 27, 25, pattern, bits, mask); break;
      case Probe: t = CollisionProbeUnitFootprint(a, 25, 25, 27, 25, pattern, bits, mask); break;
      case SmallToRoom: t = CollisionMoveSmallFootprintToRoom(old, 25, 25, b, 27, 25, size, bits, mask); break;
      case TransferSmall: t = CollisionTransferSmallFootprint(old, 25, 25, b, 27, 25, size, bits); break;
      case UnitToRoom: t = CollisionMoveUnitFootprintToRoom(old, 25, 25, b, 27, 25, pattern, bits, mask); break;
      case TransferUnit: CollisionTransferUnitFootprint(old, 25, 25, b, 27, 25, pattern, bits); break;
    }
    EXPECT_EQ(t, k.result) << k.what;
    // The far square of each footprint tells where it is.
    EXPECT_EQ(CollisionGetFlagsAt(a, 28, 25, bits) != 0, k.landed) << k.what;
    EXPECT_EQ(CollisionGetFlagsAt(a, 24, 25, bits) != 0, k.stayed) << k.what;
  }
}

TEST_F(CollisionWorld, LinesStopAtTheFirstBlockedSquare) {
  w.Build();
  struct Case {
    const char* what;
    WorldPoint from, to;
    WorldPoint block;  // given bit 0x004 (none when x = 0)
    i32 result;
    WorldPoint end;    // `to` afterwards
  };
  const Case cases[] = {
      {"clear x-major", {22, 22}, {25, 23}, {0, 0}, 0, {25, 23}},
      // (22,22) (23,22) (24,22) (25,23): no half-step offset.
      {"third square", {22, 22}, {25, 23}, {24, 22}, 1, {24, 22}},
      {"last square", {22, 22}, {25, 23}, {25, 23}, 1, {25, 23}},
      {"beside the line", {22, 22}, {25, 23}, {24, 23}, 0, {25, 23}},
      {"beside the line, above", {22, 22}, {25, 23}, {25, 22}, 0, {25, 23}},
      {"y-major", {22, 22}, {23, 25}, {22, 24}, 1, {22, 24}},
      {"y-major, the square it skips", {22, 22}, {23, 25}, {23, 24}, 0, {23, 25}},
      {"backwards", {25, 23}, {22, 22}, {24, 23}, 1, {24, 23}},
      {"one square, clear", {25, 25}, {25, 25}, {0, 0}, 0, {25, 25}},
      {"one square, blocked", {25, 25}, {25, 25}, {25, 25}, 1, {25, 25}},
      {"the start", {25, 25}, {29, 25}, {25, 25}, 1, {25, 25}},
      {"vertical", {25, 21}, {25, 28}, {25, 27}, 1, {25, 27}},
      {"across rooms", {22, 25}, {37, 32}, {0, 0}, 0, {37, 32}},
      {"blocked in the far room", {22, 22}, {37, 37}, {33, 33}, 1, {33, 33}},
      {"blocked after a room change", {37, 37}, {22, 22}, {24, 24}, 1, {24, 24}},
      {"into the outside", {25, 25}, {45, 25}, {0, 0}, 1, {40, 25}},
      {"start outside", {15, 25}, {25, 25}, {0, 0}, 1, {15, 25}},
  };
  for (const Case& k : cases) {
    if (k.block.nX) CollisionSetFlagsAt(a, k.block.nX, k.block.nY, 0x004);
    WorldPoint to = k.to;
    EXPECT_EQ(CollisionTraceLine(a, &k.from, &to, 0x004), k.result) << k.what;
    EXPECT_EQ(to.nX, k.end.nX) << k.what;
    EXPECT_EQ(to.nY, k.end.nY) << k.what;
    EXPECT_EQ(CollisionLineIsClear(k.from.nX, k.from.nY, k.to.nX, k.to.nY, a, 0x004), k.result ? 0u : 1u) << k.what;
    // The mask decides: the same line with another mask is clear inside rooms.
    if (k.block.nX) {
      to = k.to;
      EXPECT_EQ(CollisionTraceLine(a, &k.from, &to, 0x100), 0) << k.what;
      CollisionClearFlagsAt(a, k.block.nX, k.block.nY, 0x004);
    }
  }
  const WorldPoint from{25, 25};
  WorldPoint to{28, 28};
  EXPECT_EQ(CollisionTraceLine(nullptr, &from, &to, 0), 1);
  EXPECT_EQ(to.nX, 25);
  EXPECT_EQ(to.nY, 25);
}

TEST_F(CollisionWorld, FreeSearchesTakeTheFirstNearestSquare) {
  w.Build();
  struct Case {
    const char* what;
    std::vector<WorldPoint> walls;  // bit 0x001
    i32 size, rings, step;
    u32 keep;
    WorldPoint found;               // (0, 0): none
    bool inA;                       // else null
  };
  const WorldPoint p{25, 25};
  const Case cases[] = {
      {"a free point stays", {}, 2, 50, 1, 0, {25, 25}, true},
      {"left beats right and up", {{25, 25}}, 1, 50, 1, 0, {24, 25}, true},
      {"right beats up", {{25, 25}, {24, 25}}, 1, 50, 1, 0, {26, 25}, true},
      {"up beats down", {{25, 25}, {24, 25}, {26, 25}}, 1, 50, 1, 0, {25, 24}, true},
      {"one ring: none", {{25, 25}}, 1, 1, 1, 0, {0, 0}, false},
      {"one ring, kept", {{25, 25}}, 1, 1, 1, 1, {25, 25}, true},
      {"no ring count, kept", {{25, 25}}, 1, -5, 1, 1, {25, 25}, true},
      {"a step of 0 is a step of 1", {{25, 25}}, 1, 50, 0, 0, {24, 25}, true},
      // A cross next to the wall holds it; a diagonal one does not.
      {"size 2", {{25, 25}}, 2, 50, 1, 0, {24, 24}, true},
      // Every box of ring 1 holds the wall.
      {"size 3", {{25, 25}}, 3, 50, 1, 0, {23, 25}, true},
  };
  for (const Case& k : cases) {
    CollisionClearRect(a, 30, 30, 20, 20, 0x001);
    for (const WorldPoint& q : k.walls) CollisionSetFlagsAt(a, q.nX, q.nY, 0x001);
    WorldPoint at = p;
    GameRoom* got = CollisionSearchFreeCoord(a, &at, nullptr, k.size, 0x001, 0, k.keep, k.rings, k.step);
    EXPECT_EQ(got, k.inA ? a : nullptr) << k.what;
    const WorldPoint want = k.found.nX ? k.found : p;
    EXPECT_EQ(at.nX, want.nX) << k.what;
    EXPECT_EQ(at.nY, want.nY) << k.what;
  }
  CollisionClearRect(a, 30, 30, 20, 20, 0x001);

  // A 5 x 5 block of walls: a step of 2 looks at rings 1 and 3 only, and the
  // columns of ring 3 hold the one square at distance 3 that its rows miss.
  CollisionSetRect(a, 25, 25, 5, 5, 0x001);
  WorldPoint at = p;
  EXPECT_EQ(CollisionFindFreeCoordEx(a, &at, 1, 0x001, 2), a);
  EXPECT_EQ(at.nX, 25);
  EXPECT_EQ(at.nY, 22);
  at = p;
  EXPECT_EQ(CollisionFindFreeCoord(a, &at, 1, 0x001, 0), a);
  EXPECT_EQ(at.nX, 22);
  EXPECT_EQ(at.nY, 25);
  at = p;
  EXPECT_EQ(CollisionFindFreeSquare(a, &at, 1, 0x001), a);
  EXPECT_EQ(at.nX, 22);
  at = p;
  EXPECT_EQ(CollisionFindFreeCoordInRings(a, &at, 1, 0x001, 0, 3), nullptr);  // rings 1 and 2 only
  EXPECT_EQ(at.nX, 25);
  EXPECT_EQ(CollisionFindFreeCoordInRings(a, &at, 1, 0x001, 1, 3), a);
  CollisionClearRect(a, 25, 25, 5, 5, 0x001);

  // The whole of A and C walled: the nearest free square is in B.
  CollisionSetRect(a, 25, 30, 10, 20, 0x001);
  at = {28, 26};
  EXPECT_EQ(CollisionFindFreeCoord(a, &at, 1, 0x001, 0), b);
  EXPECT_EQ(at.nX, 30);
  EXPECT_EQ(at.nY, 26);
  // Nothing free within reach: the kept point's room, found from the last one.
  CollisionSetRect(a, 30, 30, 20, 20, 0x001);
  at = {28, 26};
  EXPECT_EQ(CollisionFindFreeCoord(a, &at, 1, 0x001, 0), nullptr);
  EXPECT_EQ(CollisionFindFreeCoord(a, &at, 1, 0x001, 1), a);
  EXPECT_EQ(at.nX, 28);
  EXPECT_EQ(at.nY, 26);
}

TEST_F(CollisionWorld, FieldSearchesRefuseSquaresBehindWalls) {
  std::vector<u8> field = vqdata::BuildPathField(256, 256);
  char why[160] = "";
  i32 col = 0, row = 0;
  ASSERT_TRUE(FieldLoadChecked(field.data(), static_cast<u32>(field.size()), why, sizeof(why), &col, &row)) << why;
  w.Build();
  // A door across A at x = 27: the search mask ignores it, the field mask not.
  CollisionSetRect(a, 27, 25, 1, 10, 0x800);
  const WorldPoint origin{25, 25};
  WorldPoint at{28, 25};
  EXPECT_EQ(CollisionFindFreeCoordWithField(a, &at, nullptr, 1, 0x001, 0x800, 0), a);
  EXPECT_EQ(at.nX, 28);
  EXPECT_EQ(CollisionFindFreeCoordWithCallback(a, &at, &origin, 1, 0x001, 0x800, 0), a);
  EXPECT_EQ(at.nX, 26);
  EXPECT_EQ(at.nY, 25);
  at = {28, 25};
  EXPECT_EQ(CollisionFindFreeCoordWithField(a, &at, &origin, 1, 0x001, 0x001, 0), a);
  EXPECT_EQ(at.nX, 28);
  FieldFree();
}

TEST_F(CollisionWorld, NearbySearchLooksAtEveryOtherSquare) {
  w.Build();
  GameRoom* out = b;
  WorldPoint at{25, 25};
  EXPECT_EQ(CollisionFindNearbyOpenCoord(a, &at, -1, 0x001, &out), a);
  EXPECT_EQ(out, a);
  EXPECT_EQ(at.nX, 24);  // ring 1 looks at (x - 1, y - 1) only
  EXPECT_EQ(at.nY, 24);
  CollisionSetFlagsAt(a, 24, 24, 0x001);
  at = {25, 25};
  EXPECT_EQ(CollisionFindNearbyOpenCoord(a, &at, -1, 0x001, &out), a);
  EXPECT_EQ(at.nX, 23);
  EXPECT_EQ(at.nY, 23);
  // Size 1: a 3 x 3 box, which every square of ring 2 finds the wall in.
  at = {25, 25};
  EXPECT_EQ(CollisionFindNearbyOpenCoord(a, &at, 1, 0x001, &out), a);
  EXPECT_EQ(at.nX, 22);
  EXPECT_EQ(at.nY, 22);
  // Squares outside are skipped; none free: null, the point at the last one.
  CollisionSetRect(a, 30, 30, 20, 20, 0x001);
  at = {25, 25};
  EXPECT_EQ(CollisionFindNearbyOpenCoord(a, &at, -1, 0x001, &out), nullptr);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(at.nX, 25 + 47);
  EXPECT_EQ(at.nY, 25 + 47);
}

TEST_F(CollisionWorld, RestampedTilesKeepTheOtherBits) {
  w.AddTile(a, TileList::Walls, 1, 0, AllSubtiles(0x03), 0x80);
  w.AddTile(a, TileList::Floors, 1, 0, OneSubtile(0, 0, 0x41));
  w.Build();
  CollisionSetFlagsAt(a, 26, 21, 0x100);
  TileHandle* door = w.NewTile(OneSubtile(2, 2, 0x08));
  DrlgTile* entry = w.Entry(a, TileList::Walls, 0);
  CollisionRestampTile(a, entry, door);
  // The old bytes leave (taking the floor's bit they share), the whole-tile
  // bit and the unit stay, the new bytes come in.
  EXPECT_EQ(CollisionGetFlagsAt(a, 26, 21, 0xFFFF), 0x104);
  EXPECT_EQ(CollisionGetFlagsAt(a, 25, 20, 0xFFFF), 0x044);
  EXPECT_EQ(CollisionGetFlagsAt(a, 27, 22, 0xFFFF), 0x00C);
  EXPECT_EQ(CollisionGetFlagsAt(a, 24, 22, 0xFFFF), 0);
  entry->ptTile = door;
  CollisionRestampTile(a, entry, nullptr);
  EXPECT_EQ(CollisionGetFlagsAt(a, 27, 22, 0xFFFF), 0x004);
  CollisionRestampTile(nullptr, entry, door);
  CollisionRestampTile(a, nullptr, door);
  EXPECT_EQ(CollisionGetFlagsAt(a, 27, 22, 0xFFFF), 0x004);
}

// Stamps of units leave no trace once each is undone with its own arguments,
// in any order, wherever they fall: inside rooms, across their edges and
// outside every room.
TEST_F(CollisionWorld, StampsUndoneReturnEveryMapToItsTiles) {
  std::mt19937 rng(24);
  for (GameRoom* r : {a, b, c, d})
    for (i32 ty = 0; ty < 2; ++ty)
      for (i32 tx = 0; tx < 2; ++tx) {
        Subtiles s;
        for (u8& v : s) v = static_cast<u8>(rng() & 0x7F);
        w.AddTile(r, static_cast<TileList>(rng() % 3), tx, ty, s, (rng() & 1) ? 0xC2 : 0);
      }
  w.Build();
  const auto tiles = AllWords();
  struct Stamp {
    i32 kind, x, y, p, q;
    u16 bits;
  };
  for (i32 round = 0; round < 200; ++round) {
    std::vector<Stamp> stamps;
    const i32 n = 1 + static_cast<i32>(rng() % 12);
    for (i32 i = 0; i < n; ++i) {
      Stamp s{static_cast<i32>(rng() % 4), 16 + static_cast<i32>(rng() % 28), 16 + static_cast<i32>(rng() % 28),
              static_cast<i32>(rng() % 8) - 1, static_cast<i32>(rng() % 6) - 1,
              static_cast<u16>(rng() & 0xBF80)};
      switch (s.kind) {
        case 0: CollisionSetFlagsAt(a, s.x, s.y, s.bits); break;
        case 1: CollisionSetRect(a, s.x, s.y, s.p, s.q, s.bits); break;
        case 2: CollisionAddUnitFootprint(d, s.x, s.y, s.p, s.bits); break;
        case 3: CollisionAddSmallFootprint(b, s.x, s.y, s.p, s.bits); break;
      }
      stamps.push_back(s);
    }
    std::shuffle(stamps.begin(), stamps.end(), rng);
    for (const Stamp& s : stamps) {
      switch (s.kind) {
        case 0: CollisionClearFlagsAt(a, s.x, s.y, s.bits); break;
        case 1:
          // A clear of an empty width or height writes nothing, as its set did.
          CollisionClearRect(a, s.x, s.y, s.p, s.q, s.bits);
          break;
        case 2: CollisionRemoveUnitFootprint(d, s.x, s.y, s.p, s.bits); break;
        case 3: CollisionRemoveSmallFootprint(b, s.x, s.y, s.p, s.bits); break;
      }
    }
    ASSERT_EQ(AllWords(), tiles) << "round " << round;
  }
}

TEST(CollisionDeathTest, BrokenCallsAreFatal) {
  struct Case {
    const char* what;
    void (*call)();
  };
  const Case cases[] = {
      {"search without a point",
       [] { CollisionSearchFreeCoord(nullptr, nullptr, nullptr, 1, 1, 0, 0, 50, 1); }},
      {"find without a point", [] { CollisionFindFreeCoord(nullptr, nullptr, 1, 1, 1); }},
      {"nearby without a point",
       [] {
         GameRoom* out = nullptr;
         CollisionFindNearbyOpenCoord(nullptr, nullptr, 1, 1, &out);
       }},
      {"nearby without an out room",
       [] {
         WorldPoint p{1, 1};
         CollisionFindNearbyOpenCoord(nullptr, &p, 1, 1, nullptr);
       }},
      {"trace without an end",
       [] {
         WorldPoint p{1, 1};
         CollisionTraceLine(nullptr, &p, nullptr, 1);
       }},
  };
  for (const Case& k : cases) EXPECT_EXIT(k.call(), testing::ExitedWithCode(255), "") << k.what;
}

}  // namespace
