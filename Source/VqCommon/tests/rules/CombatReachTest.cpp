// Attack reach over the test grid: within the reach a wall on the line
// between attacker and target keeps the target out, and only the missile
// and door bits of the collision words count for it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "WorldGrid.h"
#include "WorldKit.h"

namespace {

class CombatRulesReach : public vqtest::WorldKit {
 protected:
  static void SetUpTestSuite() { OpenKit(true); }
  static void TearDownTestSuite() { CloseKit(); }
  void SetUp() override {
    vqworld::GridSpec spec;
    spec.width = spec.height = 3;
    spec.levelId = 21;
    std::string why;
    m_grid = vqworld::GridCreate(spec, &why);
    ASSERT_NE(m_grid, nullptr) << why;
  }
  void TearDown() override {
    for (Unit* u : m_units) {
      if (UnitGetRoom(u) && UnitIsInRoom(UnitGetRoom(u), u)) UnitRemoveFromRoom(u);
      PathFree(nullptr, static_cast<UnitPath*>(u->hPath));
      u->hPath = nullptr;
      UnitFree(u, __FILE__, __LINE__);
    }
    if (m_grid) vqworld::GridFree(m_grid);
  }
  // A player (melee range 0 bare-handed) standing at (x, y) of the room.
  Unit* Player(GameRoom* room, i32 x, i32 y) {
    Unit* u = UnitAlloc(nullptr, UNIT_PLAYER, __FILE__, __LINE__);
    u->dwMode = 1;
    u->dwUnitId = static_cast<u32>(m_units.size() + 1);
    PathCreate(nullptr, room, x, y, u, 0);
    m_units.push_back(u);
    return u;
  }
  vqworld::Grid* m_grid = nullptr;
  std::vector<Unit*> m_units;
};

TEST_F(CombatRulesReach, AWallOnTheLineKeepsTheTargetOut) {
  GameRoom* room = vqworld::GridRoom(m_grid, 1, 1);
  ASSERT_NE(room, nullptr);
  const i32 x0 = vqworld::kGridOriginTile * 5 + vqworld::kGridRoomTiles * 5 + 4, y0 = x0;
  // Edge distance of two players 7 squares apart in x: 8; the reach with an
  // extra 7 is 8.
  struct Case {
    const char* what;
    i32 wallX;  // offset from the attacker on its row, 0 none
    u16 bits;
    i32 extra;
    i32 reach;
  };
  const Case cases[] = {
      {"free line", 0, 0, 7, 1},
      {"a wall half way", 4, COL_BLOCK_MISSILE, 7, 0},
      {"a closed door", 3, COL_DOOR, 7, 0},
      {"a wall that stops only walkers", 4, COL_BLOCK_WALK, 7, 1},
      {"a wall that stops only sight", 4, COL_BLOCK_VISION, 7, 1},
      {"beyond the reach, no line needed", 0, 0, 6, 0},
  };
  for (const Case& c : cases) {
    Unit* a = Player(room, x0, y0);
    Unit* t = Player(room, x0 + 7, y0);
    if (c.wallX) CollisionSetFlagsAt(room, x0 + c.wallX, y0, c.bits);
    EXPECT_EQ(UnitIsInAttackRange(a, t, c.extra), c.reach) << c.what;
    if (c.wallX) CollisionClearFlagsAt(room, x0 + c.wallX, y0, c.bits);
  }
}

}  // namespace
