// Room population: the group member a roll picks (gore refused), the eight
// group rolls of every room, the themes a mask can give, the spot limits of
// shrines and sparse objects, the populate rows and the virtual classes of
// preset maps; and the maze populated twice alike from one seed.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

#include "ObjectKit.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqGame/OBJECTS/ObjPopulate.h"
#include "VqGame/OBJECTS/objrgn.h"

namespace {

using srvtest::Keep;

// The tests take this level's region record, its rooms or a town room, and check population from
// the bottom up: single picks and spot limits first, then one room's rolls, then whole rooms
// filled by the populate rows. Picks draw from a seed, so tests either fix the seed, pass the roll
// in, or accept a set of results. The region record is shared by the functions under test, and
// tests write its counters directly to reach a limit without populating up to it.
constexpr i32 kMaze = 21;

class ObjectGroups : public srvtest::ObjectKit {};
// Built on the plain unit kit, so it has no saved object rows; tests here must leave the object
// table as it is.
class ObjectPopulate : public srvtest::UnitKit {
 protected:
  static ObjectData* Data(Unit* o) { return static_cast<ObjectData*>(o->uTypeData); }
  // Counts this room alone, without its neighbours, so a before and after comparison sees only
  // what was placed here.
  static size_t ObjectsIn(GameRoom* room) {
    size_t n = 0;
    for (Unit* u = *DungeonGetRoomUnitList(room); u; u = u->ptRoomNext) n += u->eType == UNIT_OBJECT;
    return n;
  }
};

TEST_F(ObjectGroups, TheRollPicksAMemberGoreAllows) {
  // Members are the kit's rows 5, 6, 7 with their gore set per case.
  struct Case {
    const char* name;
    std::vector<u8> prob;
    std::vector<u8> gore;
    i32 roll;
    i32 want;
    i32 firstId = 0;  // the first member's class when not the kit's row 5
  };
  // The roll is compared with a running total of the chances, and the member must lie strictly
  // above it: with 60 and 40, a roll of 59 takes the first and 60 the second. Once the roll has
  // fallen on a refused member, the next allowed one is taken, even with a chance of 0. With 50,
  // 20 and 30, a roll of 60 falls on the second (total 70) and passes to the third if the second
  // is gory.
  const std::vector<Case> cases = {
      {"a member of gore 2 with all the chance", {100}, {2}, 99, 0},
      {"gore 3 is never chosen", {100}, {3}, 0, -1},
      {"a refused member passes the choice on", {100, 0}, {3, 0}, 50, 1},
      {"second after a gory first", {60, 40}, {3, 2}, 30, 1},
      {"second when the first's share is passed", {60, 40}, {0, 0}, 60, 1},
      {"the first's share", {60, 40}, {0, 0}, 59, 0},
      {"a roll past every share", {30, 30}, {0, 0}, 60, -1},
      {"a gory second is passed for the third", {50, 20, 30}, {0, 3, 0}, 60, 2},
      {"a class the table lacks is passed on", {50, 50}, {0, 0}, 10, 1, DataTablesGetObjectsCount()},
      {"a class far past the table is passed on", {100}, {0}, 10, -1, 30000},
  };
  for (const Case& c : cases) {
    ObjGroupRecord g{};
    for (size_t j = 0; j < c.prob.size(); ++j) {
      g.nId[j] = j == 0 && c.firstId ? c.firstId : 5 + static_cast<i32>(j);
      g.nProb[j] = c.prob[j];
      // Row saves the record before the first edit. The gore stays set from case to case, so each
      // case writes it for every member it uses.
      Row(5 + static_cast<i32>(j))->nGore = c.gore[j];
    }
    EXPECT_EQ(ObjRgnPickGroupMember(&g, c.roll), c.want) << c.name;
  }
}

TEST_F(ObjectGroups, ThemesComeOnlyBelowTheCountOfThemesSet) {
  struct Case {
    u32 mask;
    std::vector<i32> allowed;
  };
  // The lists fit themes numbered from 1, each with its bit one place lower, and a draw below the
  // number of bits set. Mask 0x06 has two bits, so only 0 and 1 can be drawn, and 1 falls away
  // because bit 0 is clear. Mask 0x10 has one bit, which leaves only 0.
  const std::vector<Case> cases = {
      {0x03, {0, 1}}, {0x06, {0}}, {0x10, {0}}, {0x3F, {0, 1, 2, 3, 4, 5}}, {0x7F, {0, 1, 2, 3, 4, 5, 6}}, {0, {0}},
  };
  for (const Case& c : cases) {
    SeedRecord seed;
    SeedInit(&seed, 99);
    std::map<i32, i32> seen;
    for (i32 i = 0; i < 400; ++i) ++seen[ObjRgnPickTheme(c.mask, &seed)];
    for (const auto& [theme, n] : seen)
      EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), theme), c.allowed.end())
          << "mask " << c.mask << " gave " << theme;
  }
  SeedRecord seed;
  SeedInit(&seed, 5);
  bool one = false;
  // The loop above only rules out wrong themes, and a picker that always gave 0 would pass it.
  // This shows that theme 1 does come up.
  for (i32 i = 0; i < 200; ++i) one |= ObjRgnPickTheme(0x03, &seed) == 1;
  EXPECT_TRUE(one);
}

TEST_F(ObjectGroups, ShrineAndSparseSpotsKeepTheirDistance) {
  ObjRgnLevelRecord* lr = ObjRgnGetLevelRecord(m_game, kMaze);
  ASSERT_NE(lr, nullptr);
  lr->nRoomCount = 80;
  ObjRgnAddShrineSpot(m_game, kMaze, 1000, 1000);
  struct Case {
    i32 x, y;
    bool shrineFree;
    bool sparseFree;
  };
  // A spot is free only if it is far enough off on both axes, 50 squares for shrines and 100 for
  // sparse objects. At (1049, 1200) the x distance of 49 refuses it although y is 200 away; at
  // (1050, 1200) a shrine fits but a sparse object does not.
  const std::vector<Case> cases = {
      {1049, 1200, false, false}, {1050, 1200, true, false}, {951, 800, false, false},
      {1200, 1049, false, false}, {1100, 1100, true, true},  {900, 1100, true, true},
  };
  ObjRgnAddSparseSpot(m_game, kMaze, 1000, 1000);
  for (const Case& c : cases) {
    EXPECT_EQ(ObjRgnShrineSpotFree(m_game, kMaze, c.x, c.y) != 0, c.shrineFree) << c.x << " " << c.y;
    EXPECT_EQ(ObjRgnSparseSpotFree(m_game, kMaze, c.x, c.y) != 0, c.sparseFree) << c.x << " " << c.y;
  }
  // A level of 7 rooms takes one sparse object at most.
  lr->nRoomCount = 7;
  // The sparse spot added above would already fill a limit of one, so the list is emptied first.
  lr->nSparseSpotCount = 0;
  EXPECT_FALSE(ObjRgnSparseSpotsFull(m_game, kMaze));
  ObjRgnAddSparseSpot(m_game, kMaze, 5, 5);
  EXPECT_TRUE(ObjRgnSparseSpotsFull(m_game, kMaze));
  // Lists stop at 10 and 4.
  lr->nRoomCount = 1000;
  // With the spot from the start of the test this makes 21 adds, of which the list keeps 10.
  for (i32 i = 0; i < 20; ++i) ObjRgnAddShrineSpot(m_game, kMaze, i * 100, 0);
  EXPECT_EQ(lr->nShrineSpotCount, 10);
  EXPECT_TRUE(ObjRgnShrineSpotsFull(m_game, kMaze));
}

TEST_F(ObjectGroups, AShrineIsDueAfterThreeQuartersOfTheRooms) {
  ObjRgnLevelRecord* lr = ObjRgnGetLevelRecord(m_game, kMaze);
  ASSERT_NE(lr, nullptr);
  struct Case {
    i32 count, seen, kind2;
    bool due;
  };
  // Exactly three quarters is not enough: 75 of 100 and 3 of 4 are not due, 76 and 4 are. One
  // shrine already counted in the last field holds the next back, even at 90 of 100.
  const std::vector<Case> cases = {
      {0, 0, 0, false}, {100, 75, 0, false}, {100, 76, 0, true}, {4, 4, 0, true}, {4, 3, 0, false}, {100, 90, 1, false},
  };
  for (const Case& c : cases) {
    lr->nRoomCount = c.count;
    lr->nRoomsSeen = c.seen;
    lr->nKind2Shrines = c.kind2;
    EXPECT_EQ(ObjRgnShrineDue(m_game, kMaze) != 0, c.due) << c.count << " " << c.seen;
  }
}

TEST_F(ObjectGroups, EveryRoomTakesItsEightGroupRolls) {
  LevelsRecord* level = DataTablesGetLevelsRecord(kMaze);
  ASSERT_NE(level, nullptr);
  const Keep<LevelsRecord> keep(level);
  // With no groups and no themes nothing is placed from them, so the room's seed should move by
  // the eight rolls alone.
  for (u8& g : level->nObjGrp) g = 0;
  level->nThemes = 0;
  GameRoom* room = nullptr;
  // Takes the first room with neither of the 0x30000 flags set; the test for a null room keeps
  // later ones from replacing it.
  for (GameRoom* r : m_world->PopulateLevel(kMaze))
    if (!room && DungeonGetDrlgRoomUnchecked(r) && !(DungeonGetDrlgRoomUnchecked(r)->dwFlags & 0x30000)) room = r;
  ASSERT_NE(room, nullptr);
  // The room was populated once already; a fresh seed shows the steps.
  SeedInit(&room->tSeed, 77);
  SeedRecord want;
  SeedInit(&want, 77);
  // The rolls are made even for empty groups. Skipping them would leave the seed elsewhere and
  // change every later draw in the room.
  for (i32 i = 0; i < 8; ++i) SeedRoll(&want, 100);
  // Populating the level has already counted its rooms; starting again from 0 keeps a shrine from
  // being due and drawing from the seed as well.
  ObjRgnGetLevelRecord(m_game, kMaze)->nRoomsSeen = 0;
  ObjectsPopulateRoom(m_game, room);
  EXPECT_EQ(SeedGetLow(&room->tSeed), SeedGetLow(&want));
}

TEST_F(ObjectPopulate, TheMazeIsPopulatedAlikeFromOneSeed) {
  auto objects = [](vqsrv::UnitWorld* world) {
    // Objects are recorded in room and list order, so the same objects created in another order
    // would also count as a difference.
    std::vector<std::tuple<u32, i32, i32, u32>> out;
    for (GameRoom* r : world->PopulateLevel(kMaze))
      for (Unit* u = *DungeonGetRoomUnitList(r); u; u = u->ptRoomNext)
        if (u->eType == UNIT_OBJECT) out.emplace_back(u->dwClassId, UnitGetX(u), UnitGetY(u), u->dwMode);
    return out;
  };
  const auto first = objects(m_world.get());
  // The old world goes before the new one is built; assigning straight away would construct the
  // second while the first still existed.
  m_world.reset();
  m_world = std::make_unique<vqsrv::UnitWorld>();
  // The fixture's game pointer belonged to the destroyed world and has to follow the new one.
  m_game = m_world->Game();
  const auto second = objects(m_world.get());
  // Two empty lists would compare equal, so the first must hold something.
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(first, second);
}

TEST_F(ObjectPopulate, VirtualClassesBecomeRealOnes) {
  i32 x = 0, y = 0;
  GameRoom* room = nullptr;
  ASSERT_TRUE(m_world->TownSquare(40, &x, &y, &room));
  for (i32 i = 0; i < 6; ++i) {
    Unit* s = ObjectsCreateVirtual(m_game, room, 575, x + i, y, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->dwClassId, 136u);
    EXPECT_EQ(Data(s)->nObjectCode1, 7);
    // A shrine table of seven rows or fewer has no row 7, and then the object must have no record
    // rather than a wrong one.
    EXPECT_EQ(ObjectGetShrineRecord(s), DataTablesGetShrinesCount() > 7 ? DataTablesGetShrinesRecord(7) : nullptr);
  }
  // The range 2..5 of class 574 gives 2 or 3: 4 and 5 become 2.
  for (i32 i = 0; i < 24; ++i) {
    // The 24 objects fill a grid six wide and four deep, starting four rows below the first six.
    Unit* s = ObjectsCreateVirtual(m_game, room, 574, x + i % 6, y + 4 + i / 6, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(Data(s)->nObjectCode1 == 2 || Data(s)->nObjectCode1 == 3) << int(Data(s)->nObjectCode1);
  }
  for (i32 cls : {573, 583, 0, -1}) EXPECT_EQ(ObjectsCreateVirtual(m_game, room, cls, x, y, 0), nullptr) << cls;
  Unit* special = ObjectsCreateVirtual(m_game, room, 580, x, y + 2, 1);
  ASSERT_NE(special, nullptr);
  EXPECT_EQ(special->dwMode, 0u);
  EXPECT_NE(special->dwFlags & OBJECT_FLAG_NO_PREOPERATE, 0u);
}

TEST_F(ObjectPopulate, RowsPlaceByTheirRules) {
  struct Case {
    i32 w, h, density, want;
  };
  // The counts fit width times height times density over 32768, rounded down: 40 x 40 x 128 gives
  // 6.25, so 6, and 11 x 11 x 255 stays just under one, so 0.
  for (const Case& c : std::vector<Case>{{40, 40, 128, 6}, {40, 40, 0, 0}, {8, 8, 127, 0}, {128, 128, 64, 32}, {11, 11, 255, 0}})
    EXPECT_EQ(ObjDensityCount(c.w, c.h, c.density), c.want) << c.w << "x" << c.h << " " << c.density;
  i32 x = 0, y = 0;
  GameRoom* room = nullptr;
  ASSERT_TRUE(m_world->TownSquare(0, &x, &y, &room));
  // A cluster of a class outside the pools places nothing, and a density past
  // the limit places nothing either.
  const size_t before = ObjectsIn(room);
  EXPECT_EQ(ObjectPopulateTable[1].populate(m_game, room, 100, 2, 100), nullptr);
  EXPECT_EQ(ObjectPopulateTable[3].populate(m_game, room, 200, 7, 100), nullptr);
  EXPECT_EQ(ObjectsIn(room), before);
  // The tight test keeps two squares from the left and top edges and the
  // object's size from the right and bottom ones.
  const i32 rect[4] = {100, 100, 20, 20};
  struct Spot {
    const char* name;
    i32 x, y, sx, sy;
  };
  // Each spot fails by the smallest margin: 102 is still within the two squares kept from 100, and
  // 118 plus a size of 2, like 117 plus 3, just touches the edge at 120.
  for (const Spot& s : std::vector<Spot>{{"left edge", 102, 110, 1, 1}, {"top edge", 110, 102, 1, 1},
                                         {"right edge by its size", 118, 110, 2, 1},
                                         {"bottom edge by its size", 110, 117, 1, 3}})
    EXPECT_EQ(ObjTestSpotTight(rect, s.x, s.y, room, s.sx, s.sy), 0) << s.name;
  // At a width of 1 no x can satisfy both sides. The y of 103 lies within its limits, above 102
  // and ending at 104 of 105, so it is the width that refuses the spot.
  const i32 tiny[4] = {100, 100, 1, 5};
  EXPECT_EQ(ObjTestSpotTight(tiny, 101, 103, room, 1, 1), 0);
}

}  // namespace

namespace {

// The kit's rows of the formation (57, 58 and their companion 103) and of
// the pool cluster (4, 9, 52, 94, 95): over the maze's rooms each row places
// only its own classes, and several of them.
TEST_F(ObjectPopulate, FormationsAndPoolClustersPlaceTheKitsRows) {
  struct Case {
    const char* name;
    i32 row, cls, density;
    std::set<u32> classes;
  };
  const std::vector<Case> cases = {
      {"formation", 7, 57, 0, {57, 58, 103}},
      {"pool cluster", 5, 52, 64, {4, 9, 52, 94, 95}},
  };
  std::vector<GameRoom*> rooms;
  for (GameRoom* r : m_world->PopulateLevel(kMaze))
    if (DungeonGetDrlgRoomUnchecked(r) && !(DungeonGetDrlgRoomUnchecked(r)->dwFlags & 0x30000)) rooms.push_back(r);
  ASSERT_FALSE(rooms.empty());
  for (const Case& c : cases) {
    // Tallied over all the rooms, because one room may receive only some of the classes or none.
    std::map<u32, i32> placed;
    for (GameRoom* r : rooms) {
      // The rooms were filled when the level was populated, so the units already there are noted
      // and only new ones are counted.
      std::set<Unit*> before;
      for (Unit* u = *DungeonGetRoomUnitList(r); u; u = u->ptRoomNext) before.insert(u);
      ObjectPopulateTable[c.row].populate(m_game, r, c.density, c.cls, 100);
      for (Unit* u = *DungeonGetRoomUnitList(r); u; u = u->ptRoomNext)
        if (u->eType == UNIT_OBJECT && !before.count(u)) ++placed[u->dwClassId];
    }
    // Several of the row's classes, each drawn at random.
    EXPECT_GE(placed.size(), 3u) << c.name;
    // The size check above counts classes, not objects; this one makes sure none of them comes
    // from outside the row's own set.
    for (const auto& [cls, n] : placed) EXPECT_TRUE(c.classes.count(cls)) << c.name << " placed class " << cls;
  }
}

}  // namespace
