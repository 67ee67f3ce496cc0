// Unit draw set-up, line-of-sight visibility and the draw list's unit drawing.
#include "VqClient/UNIT/UnitDraw.h"

#include "Corbel/Src/ErrorManager.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/SKILLS/States.h"
#include "VqClient/UI/ViewOrigin.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Monster.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "media/VqGfx.h"

namespace {

// Prepares a unit's drawing record, decides whether the controlled unit can see it, and draws it
// at its pixel or projected position. DrawListDrawUnit refreshes the visibility itself before
// drawing, so it does not rely on the frame's sweep over both tables. The visible flag is shared
// state on the unit, while the drawn flag is only set here and not taken back.
constexpr i32 kBodyState = 7;  // a dead player's body shows only with it
constexpr i32 kHiddenStateA = 143, kHiddenStateB = 146;
constexpr u16 kSightMask = 2;
// Under perspective a unit stands this high above its point; an object mode
// marked flat lies on the floor.
constexpr i32 kStandingHeight = 96;
constexpr u8 kFlatOnFloor = 2;

// The first test relies on the order of the unit types: everything numbered above items is seen
// without a line test. So are objects, the controlled unit itself, and dying or dead players and
// monsters.
bool AlwaysSeen(const Unit* unit, const Unit* control) {
  if (unit->eType > UNIT_ITEM || unit->eType == UNIT_OBJECT || unit == control) return true;
  if (unit->eType == UNIT_PLAYER) return unit->dwMode == PLRMODE_DEATH || unit->dwMode == PLRMODE_DEAD;
  if (unit->eType == UNIT_MONSTER) return unit->dwMode == MONMODE_DEATH || unit->dwMode == MONMODE_DEAD;
  return false;
}

bool FlatOnFloor(const Unit* unit) {
  // The mode is checked against the table size because it indexes the order flags below.
  if (unit->eType != UNIT_OBJECT || unit->dwMode >= static_cast<u32>(NUM_OBJECT_MODES)) return false;
  const ObjectsRecord* row = GfxObjectRow(static_cast<i32>(unit->dwClassId));
  return row && row->nOrderFlag[unit->dwMode] == kFlatOnFloor;
}

// The projected screen point as a pixel position: the unit drawing takes the
// view origin off again, so the point is not moved twice.
void ProjectedPosition(Unit* unit, i32* x, i32* y) {
  PerspectiveProjectScaled(static_cast<i32>(UnitGetPreciseX(unit)), static_cast<i32>(UnitGetPreciseY(unit)),
                           FlatOnFloor(unit) ? 0 : kStandingHeight, x, y, 0);
  *x += ViewGetOriginX();
  *y += ViewGetOriginY();
}

// The projection's sprite scale holds for this unit's pictures only.
struct ScaleReset {
  // Stays false until a projection has been made. The destructor then resets the scale on every
  // way out, including the early return for a missile without a row.
  bool set = false;
  ~ScaleReset() {
    if (set && VqGfxIsPerspectiveOn()) PerspectiveResetScale();
  }
};

}  // namespace

void ClientUnitSetupGraphics(Unit* unit) {
  if (!unit) ERROR_HALT(__LINE__);
  switch (unit->eType) {
    case UNIT_PLAYER:
    case UNIT_MONSTER:
    case UNIT_OBJECT:
      unit->pGfxData = GfxAllocUnitGfx();
      GfxSetupCurrentMode(unit);
      return;
    case UNIT_MISSILE:
    case UNIT_ITEM:
      // Missiles and items get a record only; no current mode is set up for them here.
      unit->pGfxData = GfxAllocUnitGfx();
      return;
    default:
      ERROR_HALT(__LINE__);
  }
}

u32 ClientUnitUpdateVisibility(Unit* unit) {
  if (!unit) return 1;
  Unit* control = GetPlayerUnit();
  bool seen = !control || AlwaysSeen(unit, control);
  if (!seen) {
    // The level of the controlled unit can switch the line-of-sight test off, and then everything
    // on it is seen. Without a room the line test still runs.
    GameRoom* room = UnitGetRoom(control);
    if (room && DrlgGetLOSDraw(DungeonGetLevelId(room)) == 0)
      seen = true;
    else
      seen = CollisionLineIsClear(UnitGetX(control), UnitGetY(control), UnitGetX(unit), UnitGetY(unit), room,
                                  kSightMask) != 0;
  }
  if (seen) {
    unit->dwFlagsEx |= UNIT_FLAGEX_VISIBLE;
    return 1;
  }
  unit->dwFlagsEx &= ~UNIT_FLAGEX_VISIBLE;
  return 0;
}

void ClientUnitsUpdateVisibility() {
  for (u32 type = 0; type < CLIENT_UNIT_TYPES; ++type)
    for (ClientUnitRow* row : {&ClientUnitTableRow(type), &LocalClientUnitTableRow(type)})
      for (Unit* head : *row)
        for (Unit* u = head; u; u = u->pHashNext) ClientUnitUpdateVisibility(u);
}

u32 DrawListDrawUnit(Unit* unit, u32 light, u32 secondPass) {
  if (!unit) return 0;
  // The second pass skips this flag and the two hiding states below, but the dead-body, projection
  // and sight tests hold for both passes.
  if (!secondPass && (unit->dwFlagsEx & UNIT_FLAGEX_HIDDEN)) return 0;
  if (unit->eType == UNIT_PLAYER && unit->dwMode == PLRMODE_DEAD && !UnitHasState(unit, kBodyState)) return 0;
  if (!secondPass && (unit->eType == UNIT_MONSTER || unit->eType == UNIT_OBJECT) &&
      (UnitHasState(unit, kHiddenStateA) || UnitHasState(unit, kHiddenStateB)))
    return 0;
  const bool perspective = VqGfxIsPerspectiveOn() != 0;
  // A unit outside the projection's range leaves before the sight test, so this call does not
  // refresh its visible flag.
  if (perspective &&
      !VqGfxProjectPointInRange(static_cast<i32>(UnitGetPreciseX(unit)), static_cast<i32>(UnitGetPreciseY(unit))))
    return 0;
  if (!ClientUnitUpdateVisibility(unit)) return 0;
  i32 x = 0, y = 0;
  ScaleReset reset;
  if (perspective) {
    ProjectedPosition(unit, &x, &y);
    reset.set = true;
  } else {
    x = UnitGetPixelX(unit);
    y = UnitGetPixelY(unit);
  }
  if (unit->eType == UNIT_MISSILE) {
    const MissilesRecord* row = DataTablesGetMissileRecord(static_cast<i32>(unit->dwClassId));
    if (!row) return 0;
    x += row->nXOffset;
    // The height offset is folded into the screen's y. With y = 200, a y offset of 4 and a z
    // offset of -30, the missile is drawn at 174.
    y += row->nYOffset + row->nZOffset;
  }
  // The second pass draws a unit inside its owner's picture, as a ghost.
  const bool mover = !secondPass && (unit->eType == UNIT_PLAYER || unit->eType == UNIT_MONSTER);
  // The skill images are drawn in two halves around the unit's own picture, so these calls must
  // stay on either side of GfxDrawUnit.
  if (mover) StateClientDrawSkillImagesFront(unit, 1);
  const u32 drawn = GfxDrawUnit(unit, light, x, y, secondPass, 1);
  if (mover) StateClientDrawSkillImagesBack(unit, 0);
  if (drawn) unit->dwFlags |= UNIT_FLAG_DRAWN;
  return drawn;
}
