// The controlled unit and the small rules the client asks about any unit:
// dead, lying flat, free to act, facing.
#include "Corbel/Src/ErrorManager.h"
#include "VqClient/DRAW/dLightMap.h"
#include "VqClient/ENGINE/GfxOverlay.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/Sound/ClientSound.h"
#include "VqClient/UI/UIPanels.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"

namespace {

// Two overlays come with a sound at the unit.
constexpr i32 kOverlayWithSoundA = 151, kOverlayWithSoundB = 152;
constexpr u32 kOverlaySoundA = 396, kOverlaySoundB = 397;

// Null while no unit is controlled. SetPlayerUnit is the one writer, so the panels, the kept class
// and this pointer change together.
Unit* gControlUnit = nullptr;
// Class of the last controlled unit. SetPlayerUnit leaves it alone when it is given null, so the
// class can still be asked for after the unit is gone.
u8 gControlClass = 0;

// Units of these types keep a StaticPath in hPath and the others a UnitPath. The casts of hPath in
// this file rest on this test.
bool IsStatic(u32 type) { return type == UNIT_OBJECT || type == UNIT_ITEM || type == UNIT_ROOMTILE; }

// Null covers three cases at once: no unit, a unit of a static type, and a mover whose path is not
// there yet. Callers need one test before using the path.
UnitPath* MoverPath(Unit* unit) {
  return unit && !IsStatic(unit->eType) ? static_cast<UnitPath*>(unit->hPath) : nullptr;
}

// A class without a row counts as not having the flag. The class id is looked up as a monster
// class, so the caller must have checked the unit type first.
bool MonsterRowHas(const Unit* unit, u32 flag) {
  const MonStats2Record* row = DataTablesGetMonStats2Record(unit->dwClassId);
  return row && (row->dwFlags & flag);
}

}  // namespace

void ClientUnitGetSquare(const Unit* unit, i32* x, i32* y) {
  *x = *y = 0;
  // The outputs are already zero here, so a missing unit or path reads as the square 0, 0 and the
  // caller's variables are always set.
  if (!unit || !unit->hPath) return;
  if (IsStatic(unit->eType)) {
    const auto* s = static_cast<const StaticPath*>(unit->hPath);
    *x = s->nX;
    *y = s->nY;
  } else {
    const auto* p = static_cast<const UnitPath*>(unit->hPath);
    *x = PathGetX(p);
    *y = PathGetY(p);
  }
}

void SetPlayerUnit(Unit* unit) {
  // The per-character panels follow the controlled unit; the mouse buttons'
  // stand-still flag comes with the mouse handling.
  if (unit != gControlUnit && gControlUnit) UIPlayerPanelsFree();
  // Compared before the pointer is overwritten. The old unit's panels are freed while it is still
  // the controlled one, and the new panels load once the new unit is in place. Setting the same
  // unit again leaves the panels as they are but still resets its direction to 0.
  const bool changed = unit != gControlUnit;
  if (unit) {
    PathSetDirection(MoverPath(unit), 0);
    gControlClass = static_cast<u8>(unit->dwClassId);
  }
  gControlUnit = unit;
  if (changed && unit) UIPlayerPanelsLoad();
}

Unit* GetPlayerUnit() { return gControlUnit; }
Unit* GetControlUnit() { return gControlUnit; }
u8 ClientGetControlledClass() { return gControlClass; }

// No controlled unit counts as dead. Unlike ClientUnitIsDead, this ignores the dead flag and does
// not count mode 0.
i32 IsPlayerDead() { return !gControlUnit || gControlUnit->dwMode == PLRMODE_DEAD ? 1 : 0; }

GameRoom* GetPlayerRoom() { return gControlUnit ? UnitGetRoom(gControlUnit) : nullptr; }

// The flag decides for every type. Without it, players and monsters also count as dead in mode 0
// or in their dead mode, and units of other types are alive.
i32 ClientUnitIsDead(Unit* unit) {
  if (!unit) return 0;
  if (unit->dwFlags & UNIT_FLAG_DEAD) return 1;
  if (unit->eType == UNIT_PLAYER) return unit->dwMode == 0 || unit->dwMode == PLRMODE_DEAD ? 1 : 0;
  if (unit->eType == UNIT_MONSTER) return unit->dwMode == 0 || unit->dwMode == MONMODE_DEAD ? 1 : 0;
  return 0;
}

void ClientUnitSetDead(Unit* unit) {
  if (unit) unit->dwFlags |= UNIT_FLAG_DEAD;
}

// Undoes ClientUnitSetDead. Every type but monsters becomes attackable again; a monster does so
// only if its MonStats2 row has MONSTATS2_ISATT, and otherwise its attackable bit stays as it was.
void ClientUnitResetDeathFlags(Unit* unit) {
  if (!unit) ERROR_HALT(__LINE__);
  unit->dwFlags &= ~UNIT_FLAG_DEAD;
  if (unit->eType != UNIT_MONSTER || MonsterRowHas(unit, MONSTATS2_ISATT)) unit->dwFlags |= UNIT_FLAG_ATTACKABLE;
}

// Narrower than being dead: players and monsters are judged by their mode alone, so a player in
// mode 0 or one with just the dead flag does not lie flat yet.
i32 ClientUnitLiesFlat(Unit* unit) {
  if (!unit) return 0;
  switch (unit->eType) {
    case UNIT_PLAYER:
      return unit->dwMode == PLRMODE_DEAD ? 1 : 0;
    case UNIT_MONSTER:
      // A class can opt out with MONSTATS2_UNFLATDEAD. A class without a row has not opted out, so
      // its dead monsters lie flat.
      return unit->dwMode == MONMODE_DEAD && !MonsterRowHas(unit, MONSTATS2_UNFLATDEAD) ? 1 : 0;
    case UNIT_OBJECT: {
      const ObjectsRecord* row = DataTablesGetObjectsRecord(unit->dwClassId);
      if (!row) return 0;
      // Bit 2 of nDrawUnder holds in every mode, bit 1 in mode 2 alone. With nDrawUnder 1 the
      // object is flat in mode 2 but not in mode 1; with 2 or 3 it is flat in both.
      return (row->nDrawUnder & 2) || (unit->dwMode == 2 && (row->nDrawUnder & 1)) ? 1 : 0;
    }
    case UNIT_MISSILE:
      return unit->dwFlags & UNIT_FLAG_DEAD ? 1 : 0;
    case UNIT_ITEM:
      return unit->dwMode == 3 ? 1 : 0;
    default:
      return 0;
  }
}

// Answers by mode, after ruling out units that are no players and players holding an item on the
// cursor. Modes 13 to 16 depend on the class as well, and mode 18 on the skill in use and how far
// its animation has run.
i32 ClientPlayerMayAct(Unit* player) {
  if (!player || player->eType != UNIT_PLAYER) return 0;
  if (player->pInventory && INVENTORYGetCursorItem(player->pInventory)) return 0;
  const i32 c = player->dwClassId;
  switch (player->dwMode) {
    case 0: case 4: case 7: case 8: case 9: case 10: case 11: case 12: case 17: case 19:
      return 0;
    case 13:
      return c == 3 ? 0 : 1;
    case 14:
      return c == 6 ? 0 : 1;
    case 15:
    case 16:
      return c == 4 || c == 5 || c == 6 ? 0 : 1;
    case 18: {
      // A sequence skill takes a new action from its input frame on.
      const Skill* used = player->pSkills ? UnitGetUsedSkill(player) : nullptr;
      // Mode 18 without a used skill has no input frame to wait for, so the player is free. A used
      // skill without a row gives the opposite answer.
      if (!used) return 1;
      const SkillsRecord* row = DataTablesGetSkillsRecord(SkillsGetSkillId(used));
      if (!row) return 0;
      if (row->nAnim != 18) return 1;
      // With either of these values the skill offers no input frame, and the player stays bound
      // until the mode itself changes.
      if (row->nSeqinput == 0 || row->nSeqinput == 255) return 0;
      // The low 8 bits of nAnimFrame are the fraction of a frame. With nSeqinput 10, a counter of
      // 0x09FF is frame 9 and still refused, while 0x0A00 is frame 10 and allowed.
      return (player->nAnimFrame >> 8) >= row->nSeqinput ? 1 : 0;
    }
    default:
      return 1;
  }
}

void ClientUnitFaceControlUnit(Unit* unit) {
  if (!unit || !unit->hPath) ERROR_HALT(__LINE__);
  // Without a controlled unit there is nothing to face, and the unit keeps its mode too.
  if (!gControlUnit) return;
  UnitSetMode(unit, 1);
  i32 x, y;
  ClientUnitGetSquare(gControlUnit, &x, &y);
  // A unit of a static type has no mover path to turn; for it the mode change above is the whole
  // effect.
  if (UnitPath* p = MoverPath(unit)) PathFaceCoords(p, x, y, 0);
}

void ClientControlUnitFace(Unit* unit) {
  // The turn happens in modes 1 and 5 alone, so an action in progress keeps its direction.
  if (!gControlUnit || (gControlUnit->dwMode != 1 && gControlUnit->dwMode != 5)) return;
  UnitPath* p = MoverPath(gControlUnit);
  if (!p) ERROR_HALT(__LINE__);
  i32 x, y;
  ClientUnitGetSquare(unit, &x, &y);
  PathFaceCoords(p, x, y, 0);
}

Unit* ClientUnitGetPathTarget(Unit* unit) {
  // The mode sequence's update comes with the unit modes.
  UnitPath* p = MoverPath(unit);
  // Asking a unit without a mover path for its target is a caller's error and halts.
  // ClientUnitFaceTarget relies on this and uses the path without a second test.
  if (!p) ERROR_HALT(__LINE__);
  return PathGetTargetUnit(p);
}

void ClientUnitFaceTarget(Unit* unit, i32 immediate) {
  Unit* target = ClientUnitGetPathTarget(unit);
  // A unit aimed at itself has no direction to turn to.
  if (!target || target == unit) return;
  i32 x, y;
  ClientUnitGetSquare(target, &x, &y);
  PathFaceCoords(MoverPath(unit), x, y, immediate);
}

void ClientUnitSetTargetById(Unit* unit, u32 id, u32 type) { UnitSetTargetUnit(unit, FindClientUnit(id, type)); }

// The duration picks the overlay kind: 25 adds a countdown overlay that carries 25, while 0 or a
// negative value adds one that plays once. The two overlays with a sound play it in either case.
void ClientUnitAddTimedOverlay(Unit* unit, i32 overlay, i32 duration) {
  if (!unit) return;
  if (duration > 0)
    GfxUnitAddOverlay(unit, static_cast<u32>(overlay), OVERLAY_KIND_COUNTDOWN, 0, duration, 0, 0, 0);
  else
    GfxUnitAddOverlay(unit, static_cast<u32>(overlay), OVERLAY_KIND_ONCE, 0, 0, 0, 0, 0);
  if (overlay == kOverlayWithSoundA) SoundPlayAtUnit(kOverlaySoundA, unit, 0, 0, 0);
  if (overlay == kOverlayWithSoundB) SoundPlayAtUnit(kOverlaySoundB, unit, 0, 0, 0);
}

void* ClientUnitGetGfx(Unit* unit) { return unit ? unit->pGfxData : nullptr; }

// The two palette-transform indexes of the unit's graphics record; a unit
// without one keeps none.
void ClientUnitSetPaletteTransform(Unit* unit, u8 value) {
  if (!unit) ERROR_HALT(__LINE__);
  if (UnitGfxRecord* record = GfxGetRecord(unit)) GfxSetPaletteTransform(record, value);
}
u8 ClientUnitGetPaletteTransform(Unit* unit) {
  if (!unit) ERROR_HALT(__LINE__);
  const UnitGfxRecord* record = GfxGetRecord(unit);
  // Zero stands for a missing record as well as for a stored index of 0; the caller cannot tell
  // them apart.
  return record ? static_cast<u8>(GfxGetPaletteTransform(record)) : 0;
}
void ClientUnitSetPaletteTransform2(Unit* unit, u8 value) {
  if (!unit) ERROR_HALT(__LINE__);
  if (UnitGfxRecord* record = GfxGetRecord(unit)) GfxSetPaletteTransform2(record, value);
}
u8 ClientUnitGetPaletteTransform2(Unit* unit) {
  if (!unit) ERROR_HALT(__LINE__);
  const UnitGfxRecord* record = GfxGetRecord(unit);
  return record ? static_cast<u8>(GfxGetPaletteTransform2(record)) : 0;
}

// Stores the pointer and nothing more. Giving back a light the unit already holds is the part of
// ClientUnitFreeLight.
void ClientUnitSetLight(Unit* unit, LightRecord* light) {
  if (!unit) ERROR_HALT(__LINE__);
  unit->pLight = light;
}

LightRecord* ClientUnitGetLight(Unit* unit) { return unit ? static_cast<LightRecord*>(unit->pLight) : nullptr; }

void ClientUnitFreeLight(Unit* unit) {
  if (!unit || !unit->pLight) return;
  LightFree(static_cast<LightRecord*>(unit->pLight));
  // Cleared so that a second call does nothing and ClientUnitGetLight reports no light instead of
  // a freed one.
  unit->pLight = nullptr;
}

u16 ClientPlayerGetPartyId(Unit* unit) {
  return RosterGetUnitPartyId(unit);
}

void RosterPetSetState(Unit* owner, Unit* unit, u32) {
  if (!owner || !unit) return;
  // The roster's pet records come with the roster panel.
}
