// The unit drawing's line-of-sight rule in a running town: a level without
// "LOSDraw" keeps everything visible; one with it hides a living monster
// behind a wall but never the controlled player, the dying, the dead or an
// object; and a dead player's body without its state is not drawn.
#include <gtest/gtest.h>

#include <string>

#include "ClientHarness.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/UnitDraw.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"

using vqtest::ClientHarness;

namespace {

constexpr u32 kMonsterClass = 690;  // the kit's husk
constexpr u32 kId = 0x7000;

// A square near the unit that the unit cannot see for a wall, and one it can.
bool FindSquares(Unit* me, i32* hiddenX, i32* hiddenY, i32* openX, i32* openY) {
  GameRoom* room = UnitGetRoom(me);
  const i32 x = UnitGetX(me), y = UnitGetY(me);
  bool hidden = false, open = false;
  for (i32 d = 2; d < 30 && !(hidden && open); ++d)
    for (i32 dx = -d; dx <= d; ++dx)
      for (i32 dy : {-d, d}) {
        const i32 tx = x + dx, ty = y + dy;
        if (CollisionGetFlagsAcross(room, tx, ty, 0xFFFF) != 0) continue;
        const bool clear = CollisionLineIsClear(x, y, tx, ty, room, 2) != 0;
        if (!clear && !hidden) hidden = true, *hiddenX = tx, *hiddenY = ty;
        if (clear && !open) open = true, *openX = tx, *openY = ty;
      }
  return hidden && open;
}

}  // namespace

TEST(ClientUnitDraw, LineOfSightHidesOnlyLivingUnitsBehindWallsOnLevelsThatAskForIt) {
  ClientHarness h;
  std::string why;
  vqtest::HarnessOptions o;
  o.seed = 7;
  o.taps = false;
  ASSERT_TRUE(h.Start(o, &why)) << why;
  ASSERT_EQ(h.Step(60), 60u);
  Unit* me = GetPlayerUnit();
  ASSERT_NE(me, nullptr);
  i32 hx = 0, hy = 0, ox = 0, oy = 0;
  ASSERT_TRUE(FindSquares(me, &hx, &hy, &ox, &oy)) << "no wall near the start";
  const ClientMonsterRecord far{kId, kMonsterClass, hx, hy, 0, 0, MONMODE_NEUTRAL};
  const ClientMonsterRecord near{kId + 1, kMonsterClass, ox, oy, 0, 0, MONMODE_NEUTRAL};
  Unit* behind = ClientCreateMonster(&far, nullptr, nullptr, 0, 0, 0);
  Unit* seen = ClientCreateMonster(&near, nullptr, nullptr, 0, 0, 0);
  ASSERT_NE(behind, nullptr);
  ASSERT_NE(seen, nullptr);
  behind->dwMode = seen->dwMode = MONMODE_NEUTRAL;

  EXPECT_EQ(ClientUnitUpdateVisibility(nullptr), 1u);
  EXPECT_EQ(ClientUnitUpdateVisibility(behind), 1u) << "the town draws all";
  LevelDefsRecord* defs = DataTablesGetLevelDefsRecord(DungeonGetLevelId(UnitGetRoom(me)));
  ASSERT_NE(defs, nullptr);
  const i32 kept = defs->nLOSDraw;
  defs->nLOSDraw = 1;
  const struct {
    Unit* unit;
    u32 mode;
    u32 visible;
  } cases[] = {
      {behind, MONMODE_NEUTRAL, 0}, {behind, MONMODE_DEATH, 1}, {behind, MONMODE_DEAD, 1},
      {seen, MONMODE_NEUTRAL, 1},   {me, me->dwMode, 1},
  };
  for (const auto& c : cases) {
    c.unit->dwMode = c.mode;
    EXPECT_EQ(ClientUnitUpdateVisibility(c.unit), c.visible) << c.mode;
    EXPECT_EQ((c.unit->dwFlagsEx & UNIT_FLAGEX_VISIBLE) != 0, c.visible != 0) << c.mode;
  }
  behind->dwMode = MONMODE_NEUTRAL;
  EXPECT_EQ(DrawListDrawUnit(behind, 0xFFFFFFFF, 0), 0u);
  EXPECT_EQ(behind->dwFlags & UNIT_FLAG_DRAWN, 0u);
  defs->nLOSDraw = kept;

  // A dead player's body shows only with its state.
  const u32 mode = me->dwMode;
  me->dwMode = PLRMODE_DEAD;
  me->dwFlags &= ~UNIT_FLAG_DRAWN;
  EXPECT_EQ(DrawListDrawUnit(me, 0xFFFFFFFF, 0), 0u);
  EXPECT_EQ(me->dwFlags & UNIT_FLAG_DRAWN, 0u);
  me->dwMode = mode;
  RemoveClientUnit(kId, UNIT_MONSTER);
  RemoveClientUnit(kId + 1, UNIT_MONSTER);
  EXPECT_EQ(h.Leave(), 0);
}
