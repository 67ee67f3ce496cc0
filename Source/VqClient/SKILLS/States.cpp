/*
 * Shows and clears the client's side of unit states: sounds, overlays, color shift, light, skill
 * levels and the special effect each states row names. StateClientApply switches a state on,
 * StateClientSetStat fills the stat list tied to it, and StateClientSet then runs the row's set
 * slot, which mostly reads its parameters from that list. Taking a state off mirrors this:
 * StateClientRemove runs the remove slot and drops the state's event while the list still exists,
 * and StateClientUnapply frees the list and clears the state. The slots use the states row without
 * testing it, because the callers that dispatch them have already looked it up. The light color
 * and the skill delay end are kept once for the whole client, everything else on the unit.
 */
#include "VqClient/SKILLS/States.h"

#include <algorithm>

#include "Corbel/Src/LogManager.h"
#include "VqClient/ENGINE/GfxOverlay.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/ENGINE/Particle.h"
#include "VqClient/GAME/ClientEvents.h"
#include "VqClient/GAME/HandOver.h"
#include "VqClient/SKILLS/SkillEffects.h"
#include "VqClient/SKILLS/SkillsMoveFx.h"
#include "VqClient/Sound/ClientSound.h"
#include "VqClient/Sound/SoundPlay.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/CUnitEvent.h"
#include "VqClient/UNIT/Missile.h"
#include "VqClient/UNIT/Monster.h"
#include "VqClient/UNIT/UnitSnd.h"
#include "VqClient/UNIT/UnitMode.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/DATATBLS/Overlay.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DATATBLS/States.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitAnim.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqClient/UNIT/MonUnique.h"
#include "VqClient/UNIT/Monster.h"
#include "media/VqGfx.h"

namespace {

constexpr i32 kFlagNoOverlays = 35, kFlagNoClear = 36;
// The 16-bit columns of the states table hold this value for no row, so it is tested before a
// column is used as an index.
constexpr u32 kNone16 = 0xFFFF;
// kStatClass does double duty: SetMonsterClass reads a monster class from it, the charge slots
// keep the last shown charge level there.
constexpr i32 kStatSkill = 350, kStatLevel = 351, kStatOwnerType = 353, kStatOwnerId = 354, kStatClass = 355;
constexpr i32 kStatCount = 169, kStatAlignment = 172, kStatChargeNow = 132, kStatChargeMax = 133;
constexpr i32 kSkillHeldPoint = 167;
constexpr u32 kMonsterDead = 12, kPlayerDead = 17;
constexpr u32 kFlagSelectable = 0x2, kFlagRedraw = 0x20;
constexpr u32 kFlagExHidden = 0x40000;
constexpr u32 kShiftHiddenOnHardware = 104;
constexpr u32 kHardwareModes = 4;

u32 gSkillDelayEnd = 0;
// White until a state with a color wins on the player's own unit; StateClientRefreshColor writes
// it, other units never change it.
u8 gLight[3] = {255, 255, 255};

const StatesRecord* Row(i32 state) {
  return state >= 0 && state < sgtDataTables.nNumStates && sgtDataTables.ptStates ? &sgtDataTables.ptStates[state]
                                                                                   : nullptr;
}
// Only the low byte of the client word is the shift; the upper 24 bits are kept as they are.
void SetColorShift(Unit* unit, u32 shift) { unit->dwClientValue = (unit->dwClientValue & ~0xFFu) | (shift & 0xFF); }
// The row of a state a message names for a unit, with the handed-over line;
// null (logged) for a state the table lacks.
const StatesRecord* KnownRow(Unit* unit, i32 state, const char* step) {
  if (!unit) return nullptr;
  const StatesRecord* r = Row(state);
  if (!r) {
    LogPrintf("State %d is not in the states table; unit %u:%u keeps its look.", state, unit->eType, unit->dwUnitId);
    return nullptr;
  }
  HandOverRecord("%s %u:%u %d", step, unit->eType, unit->dwUnitId, state);
  return r;
}
bool Has(i32 state, i32 flag) { return DataTablesStateHasFlag(state, flag); }
bool Valid16(u32 v) { return v != kNone16; }

// Units other than monsters and players never count as dead here, whatever their mode.
bool DeadForState(Unit* unit) {
  return (unit->eType == UNIT_MONSTER && unit->dwMode == kMonsterDead) ||
         (unit->eType == UNIT_PLAYER && unit->dwMode == kPlayerDead);
}

// At least 1, also for a missing row, so callers can use it as a loop count.
i32 OneOfN(u32 overlay) {
  const OverlayRecord* r = GfxGetOverlayRecord(static_cast<i32>(overlay));
  return r && r->n1ofN > 0 ? r->n1ofN : 1;
}
// The overlay row plus its rolled variant; -1 for none.
i32 Variant(Unit* unit, u32 overlay) {
  if (!Valid16(overlay)) return -1;
  const i32 n = OneOfN(overlay);
  // The unit's seed is used only when there is a choice; a single-variant overlay leaves it
  // untouched.
  return static_cast<i32>(overlay) + (n > 1 ? static_cast<i32>(SeedRoll(&unit->tSeed, n)) : 0);
}
// Rows the overlay table lacks are skipped: table bytes never halt the client.
void Remove(Unit* unit, u32 overlay) {
  if (GfxGetRecord(unit) && GfxGetOverlayRecord(static_cast<i32>(overlay))) GfxUnitRemoveOverlay(unit, overlay);
}
bool Shows(Unit* unit, u32 overlay) { return GfxGetRecord(unit) && GfxUnitHasOverlay(unit, overlay); }
// Which variant was rolled is not remembered, so all of them are taken off: row 40 with 3 variants
// removes 40, 41 and 42.
void RemoveWithVariants(Unit* unit, u32 overlay) {
  if (!Valid16(overlay)) return;
  const i32 n = OneOfN(overlay);
  for (i32 i = 0; i < n; ++i) Remove(unit, overlay + static_cast<u32>(i));
}
// A negative row is ignored, so the -1 of Variant can be passed straight in.
void Add(Unit* unit, i32 overlay, u32 kind, i32 p1 = 0, i32 p2 = 0, i32 state = 0) {
  if (overlay >= 0 && GfxGetRecord(unit)) GfxUnitAddOverlay(unit, static_cast<u32>(overlay), kind, 0, p1, p2, state, 0);
}
void Play(Unit* unit, u32 sound) {
  if (Valid16(sound)) SoundPlayAtUnit(sound, unit, 0, 0, 0);
}

// A missing list and a stat of 0 both give 0. Slots that must tell them apart, such as SetFade and
// the charge setters, look for the list themselves first.
i32 ListStat(Unit* unit, i32 state, i32 stat) {
  StatList* l = StatsGetListWithState(unit, state);
  return l ? StatsListGetStat(l, stat, 0) : 0;
}

// ---- set slots ----
void SetProgressive(Unit* unit, i32 state) {
  const StatesRecord* r = Row(state);
  if (!Has(state, STATE_FLAG_PGSV) || !Valid16(r->wPgsvOverlay) || !Valid16(r->wStat)) return;
  // All three rows go first, so a value that changes from 3 to 1 does not leave the old row beside
  // the new one.
  for (u32 i = 0; i < 3; ++i) Remove(unit, r->wPgsvOverlay + i);
  const i32 v = StatsGetUnitStat(unit, r->wStat, 0);
  // The stat picks the row: 2 shows the second one, wPgsvOverlay + 1. Values of 0 or above 3 show
  // none.
  if (v >= 1 && v <= 3) Add(unit, r->wPgsvOverlay + v - 1, OVERLAY_KIND_LOOP);
}
// Brings another unit's skill to the level in the state's list; the control unit's own skills are
// left alone.
void SetSkillLevel(Unit* unit, i32 state) {
  if (unit == GetControlUnit()) return;
  const i32 id = ListStat(unit, state, kStatSkill), level = ListStat(unit, state, kStatLevel);
  Skill* skill = SkillsGetSkillByIdAndOwner(unit, id, -1);
  if (!skill || SkillsGetLevel(unit, skill, 1) == level) return;
  const i32 most = SkillsGetMaxLevel(id);
  // The level is split at the skill's maximum: with a maximum of 20, level 25 is stored as 20 plus
  // 5 extra levels, and level 12 as 12 plus 0. The extra part is written even when it is 0, which
  // clears an earlier surplus.
  SkillsSetLevel(unit, id, level < most ? level : most, 0, 0, 0);
  SkillsSetExtraLevels(unit, id, level > most ? level - most : 0);
}
void SetOwnerReference(Unit* unit, i32 state) {
  const i32 type = ListStat(unit, state, kStatOwnerType);
  // A type of 6 or more leaves the present owner in place.
  if (type < 6) UnitSetOwnerTypeAndId(unit, static_cast<u32>(type), static_cast<u32>(ListStat(unit, state, kStatOwnerId)));
}
void SetProgressSound(Unit* unit, i32 state) {
  const SkillsRecord* s = DataTablesGetSkillsRecord(ListStat(unit, state, kStatSkill));
  if (s && s->nPrgsound >= 1) SoundPlayAtUnit(static_cast<u32>(s->nPrgsound), unit, 0, 0, 0);
}
void SetPassives(Unit* unit, i32) { SkillsRefreshPassives(unit); }
void SetHidden(Unit* unit, i32) { unit->dwFlagsEx |= kFlagExHidden; }
void SetHiddenRedraw(Unit* unit, i32) {
  unit->dwFlagsEx |= kFlagExHidden;
  unit->dwFlags |= kFlagRedraw;
}
// One row of each overlay range for the state's count against its maximum.
void SetGauge(Unit* unit, i32 state) {
  const StatesRecord* r = Row(state);
  const i32 n = ListStat(unit, state, kStatCount);
  const i32 skill = ListStat(unit, state, kStatSkill);
  const SkillsRecord* s = DataTablesGetSkillsRecord(skill);
  const i32 m = s ? SkillsEvalCalc(unit, s->nCalc2, skill, ListStat(unit, state, kStatLevel)) : 0;
  // A maximum below 1 leaves the overlays as they are and keeps the division further down away
  // from 0.
  if (m < 1) return;
  for (int pair = 0; pair < 2; ++pair) {
    const u32 first = r->wOverlay[pair * 2], last = r->wOverlay[pair * 2 + 1];
    // A reversed range is skipped too, so the row count is at least 1 from here on.
    if (!Valid16(first) || !Valid16(last) || last < first) continue;
    const i32 c = static_cast<i32>(last - first) + 1;
    // Count and maximum are both capped at the number of rows. With 5 rows and a maximum of 3,
    // counts 1, 2 and 3 give indexes 0, 1 and 3; with a maximum of 10 the cap is 5, so count 4
    // gives index 3 and count 7 gives index 4.
    const i32 shown = n < c ? n : c, most = m < c ? m : c;
    // A count of 0 shows no row of the range.
    const i32 index = shown >= 1 ? ((shown - 1) * c) / most : -1;
    for (i32 i = 0; i < c; ++i) {
      const u32 row = first + static_cast<u32>(i);
      if (i == index) {
        // A row already on the unit is not added a second time when the same count arrives again.
        if (!Shows(unit, row)) Add(unit, static_cast<i32>(row), OVERLAY_KIND_LOOP);
      } else {
        Remove(unit, row);
      }
    }
  }
}
void ClearDelay(Unit*, i32) { ClientSetSkillDelayEnd(0); }

// The screen fades to black and back over the skill's aura length.
void SetFade(Unit* unit, i32 state) {
  GameRoom* room = UnitGetRoom(unit);
  if (!room || !StatsGetListWithState(unit, state)) return;
  const i32 skill = ListStat(unit, state, kStatSkill);
  const SkillsRecord* s = DataTablesGetSkillsRecord(skill);
  const i32 n = s ? SkillsEvalCalc(unit, s->nAuralencalc, skill, ListStat(unit, state, kStatLevel)) : 0;
  // The length is split three to two: 50 gives 30 and 20. Multiplying before dividing keeps short
  // lengths from being rounded to 0 too early.
  FadeEffectStart(5, n * 3 / 5, n * 2 / 5, DungeonGetLevelId(room), 0);
}
// The monster takes the class the state carries; a skill under way goes on.
void SetMonsterClass(Unit* unit, i32 state) {
  if (!unit || unit->eType != UNIT_MONSTER) return;
  // Read before the class changes, so that mode 8 can be entered again afterwards with the new
  // class.
  const u32 was = unit->dwMode;
  MonsterClientChangeClass(unit, static_cast<u32>(ListStat(unit, state, kStatClass)));
  if (was == 8) UnitSetMode(unit, 8);
  // This class is turned toward the point ten squares further along y from where it stands.
  if (unit->dwClassId == 543) {
    i32 x, y;
    ClientUnitGetSquare(unit, &x, &y);
    PathFaceCoords(static_cast<UnitPath*>(unit->hPath), x, y + 10, 1);
  }
}

// A charge's level 1..3 from its current and maximum (stats 132 and 133).
i32 ChargeLevel(Unit* unit, i32 state) {
  // Integer thirds set the limits: with a maximum of 10 a third is 3, so 0 to 2 is level 1, 3 to 5
  // is level 2, and 6 upward is level 3.
  const i32 now = ListStat(unit, state, kStatChargeNow), most = ListStat(unit, state, kStatChargeMax);
  if (now < most / 3) return 1;
  if (now < 2 * (most / 3)) return 2;
  return 3;
}
// Stores the new level; the old one.
i32 StoreChargeLevel(Unit* unit, i32 state, i32 level) {
  StatList* list = StatsGetListWithState(unit, state);
  // Without a list the new level is returned as the old one, which callers see as no change.
  if (!list) return level;
  const i32 old = StatsListGetStat(list, kStatClass, 0);
  StatsListSetStat(list, kStatClass, level, 0);
  return old;
}
void RemAllOverlays(Unit* unit, i32 state);
void RemPairs(Unit* unit, i32 state);
void SetChargeCast(Unit* unit, i32 state) {
  const StatesRecord* r = Row(state);
  if (!StatsGetListWithState(unit, state)) return;
  const i32 level = ChargeLevel(unit, state);
  const i32 old = StoreChargeLevel(unit, state, level);
  // A rise rebuilds the whole look. The rows go on as the table names them, without a rolled
  // variant, and the two base overlays are handed to the cast overlay as its parameters instead of
  // being added here.
  if (level > old) {
    RemAllOverlays(unit, state);
    if (level >= 3 && Valid16(r->wOverlay[2])) Add(unit, r->wOverlay[2], OVERLAY_KIND_CHAIN);
    if (level >= 2 && Valid16(r->wOverlay[3])) Add(unit, r->wOverlay[3], OVERLAY_KIND_CHAIN);
    if (Valid16(r->wCastOverlay) && Valid16(r->wOverlay[0]) && Valid16(r->wOverlay[1]))
      Add(unit, r->wCastOverlay, OVERLAY_KIND_FOLLOW, r->wOverlay[0], r->wOverlay[1]);
  } else {
    // One removal for each level lost: a fall from 3 to 1 runs twice, an unchanged level not at
    // all.
    for (i32 k = level; k < old; ++k) {
      RemoveWithVariants(unit, r->wOverlay[0]);
      RemoveWithVariants(unit, r->wOverlay[1]);
    }
  }
}
// Each overlay column stands for two rows, the named one and the next. Slot 0 belongs to level 1,
// slot 1 to level 2 and slot 2 to level 3, and the lower pairs stay on beneath the higher ones.
void SetChargePairs(Unit* unit, i32 state) {
  const StatesRecord* r = Row(state);
  if (!StatsGetListWithState(unit, state)) return;
  const i32 level = ChargeLevel(unit, state);
  const i32 old = StoreChargeLevel(unit, state, level);
  auto pairOff = [unit](u32 overlay) {
    if (!Valid16(overlay) || overlay == 0) return;
    RemoveWithVariants(unit, overlay);
    RemoveWithVariants(unit, overlay + 1u);
  };
  auto pairOn = [unit](u32 overlay) {
    if (!Valid16(overlay)) return;
    Add(unit, static_cast<i32>(overlay), OVERLAY_KIND_LOOP);
    Add(unit, static_cast<i32>(overlay) + 1, OVERLAY_KIND_LOOP);
  };
  // An unchanged level also comes through here and adds nothing. A fall from 3 to 1 takes off the
  // pairs of slots 2 and 1 and leaves slot 0 showing.
  if (level <= old) {
    if (level < 3) pairOff(r->wOverlay[2]);
    if (level < 2) pairOff(r->wOverlay[1]);
    return;
  }
  // Everything is cleared before the rise is drawn, otherwise the pairs of the lower levels would
  // be added on top of themselves.
  RemPairs(unit, state);
  if (level >= 3) pairOn(r->wOverlay[2]);
  if (level >= 2) pairOn(r->wOverlay[1]);
  pairOn(r->wOverlay[0]);
}
// A missile of the state's at the unit, owned by it.
void StateMissile(Unit* unit, i32 missile, i32 skill) {
  // The number comes from table data, so it is checked against the missile table before anything
  // is created.
  if (missile < 0 || missile >= sgtDataTables.nNumMissiles || !DataTablesGetMissileRecord(missile)) return;
  ClientMissileParams p{};
  p.owner = unit;
  p.source = unit;
  p.missile = missile;
  p.skill = skill;
  // The level is fixed at 1; the level in the state's list plays no part.
  p.level = 1;
  ClientCreateMissile(&p);
}
void SetSkillMissile(Unit* unit, i32 state) {
  const StatesRecord* r = Row(state);
  const SkillsRecord* s = Valid16(r->wSkill) ? DataTablesGetSkillsRecord(r->wSkill) : nullptr;
  // Without a skill row the unit is not hidden either, so it never vanishes with nothing sent out
  // in its place.
  if (!s) return;
  StateMissile(unit, s->nCltmissilea, r->wSkill);
  unit->dwFlagsEx |= kFlagExHidden;
  unit->dwFlags |= kFlagRedraw;
}
void SetParticle(Unit* unit, i32) {
  // Following is switched on only when the particle could be created.
  if (ParticleCreate(unit)) ParticleSetFollowOwner(unit, 1);
}
void SetModeAtSquare(Unit* unit, i32) {
  ClientModeParams p{};
  ClientUnitGetSquare(unit, &p.p[0], &p.p[1]);
  // The mode is entered the way a message would order it, with the unit's own square as the target
  // point.
  ClientUnitModeFromMessage(unit, 25, &p, 1);
  if (UnitPath* path = static_cast<UnitPath*>(unit->hPath)) PathSetNewDirection(path, 0);
}
void SetStandStill(Unit* unit, i32) {
  ClientUnitSetMode(unit, 1);
  unit->dwFlags |= 0x80000000u;
  // Comes last so that the footprint is worked out with the new mode and flag already in place.
  if (unit->hPath) PathRecalcUnitFootprint(unit);
}
void SetStateMissile(Unit* unit, i32 state) {
  const StatesRecord* r = Row(state);
  if (!Valid16(r->wMissile)) return;
  // A state without a skill of its own sends its missile out under skill 0.
  StateMissile(unit, r->wMissile, Valid16(r->wSkill) ? r->wSkill : 0);
}
void SetBloodMissile(Unit* unit, i32 state) {
  MonsterClientSpawnBlood(unit, 5, 0);
  SetStateMissile(unit, state);
}

// ---- remove slots ----
void RemProgressive(Unit* unit, i32 state) {
  const StatesRecord* r = Row(state);
  if (!Has(state, STATE_FLAG_PGSV) || !Valid16(r->wPgsvOverlay) || !Valid16(r->wStat)) return;
  // The stat's value is not asked: whichever of the three rows is showing goes.
  for (u32 i = 0; i < 3; ++i) Remove(unit, r->wPgsvOverlay + i);
}
void RemOwnerReference(Unit* unit, i32) { UnitSetOwnerRef(unit, nullptr); }
void RemAllOverlays(Unit* unit, i32 state) {
  const StatesRecord* r = Row(state);
  // Three passes, matching the highest charge level, since SetChargeCast also counts its removals
  // of the base overlays by level.
  for (int k = 0; k < 3; ++k) {
    RemoveWithVariants(unit, r->wCastOverlay);
    RemoveWithVariants(unit, r->wOverlay[0]);
    RemoveWithVariants(unit, r->wOverlay[1]);
  }
  if (Valid16(r->wOverlay[2])) Remove(unit, r->wOverlay[2]);
  if (Valid16(r->wOverlay[3])) Remove(unit, r->wOverlay[3]);
}
void RemProgressSound(Unit* unit, i32 state) {
  // The sound is found through the skill in the state's list, so this must run before
  // StateClientUnapply frees that list.
  const SkillsRecord* s = DataTablesGetSkillsRecord(ListStat(unit, state, kStatSkill));
  if (!s || s->nPrgsound < 1) return;
  if (const u32 h = UnitSndFindPlaying(unit, s->nPrgsound)) SoundReleaseUnit(h, unit, 1);
}
void RemPairs(Unit* unit, i32 state) {
  const StatesRecord* r = Row(state);
  for (int k = 0; k < 3; ++k) {
    if (!Valid16(r->wOverlay[k])) continue;
    // Both rows of the pair are cleared with their own variants, as SetChargePairs adds the named
    // row and the one after it.
    RemoveWithVariants(unit, r->wOverlay[k]);
    RemoveWithVariants(unit, r->wOverlay[k] + 1u);
  }
}
void RemPassives(Unit* unit, i32) { SkillsRefreshPassives(unit); }
// Gives back the square a monster's used skill holds in its variables 2 and 3; (0, 0) means none
// is held.
void RemCollisionPoint(Unit* unit, i32) {
  Skill* used = unit->eType == UNIT_MONSTER ? UnitGetUsedSkill(unit) : nullptr;
  if (!used || SkillsGetSkillId(used) != kSkillHeldPoint) return;
  const i32 x = SkillsGetSkillVar2(used), y = SkillsGetSkillVar3(used);
  if (x == 0 && y == 0) return;
  // The variables are emptied before the footprint goes, so a second call finds nothing and cannot
  // clear a square someone else has taken since.
  SkillsSetSkillVar2(used, 0);
  SkillsSetSkillVar3(used, 0);
  // The point may lie outside the unit's own room, so the room that contains it is looked up
  // first. The bit 0x100 equals kMonsterFootprint.
  if (GameRoom* room = RoomFindContainingPoint(UnitGetRoom(unit), x, y)) CollisionRemoveUnitFootprint(room, x, y, 1, 0x100);
}
// Undoes SetHidden, SetHiddenRedraw and SetSkillMissile alike; the redraw flag is cleared even if
// the set slot left it alone.
void RemHidden(Unit* unit, i32) {
  unit->dwFlagsEx &= ~kFlagExHidden;
  unit->dwFlags &= ~kFlagRedraw;
}
void RemParticle(Unit* unit, i32) {
  if (!ParticleGetRecord(unit)) return;
  // The particle is let go of and its position zeroed; its record is not freed here.
  ParticleSetFollowOwner(unit, 0);
  ParticleSetPosition(unit, 0, 0, 0);
}
void RemPulse(Unit* u, i32) { MonUniqueModEvPulseBurst(u); }
void RemRanges(Unit* unit, i32 state) {
  const StatesRecord* r = Row(state);
  for (int pair = 0; pair < 2; ++pair) {
    const u32 first = r->wOverlay[pair * 2], last = r->wOverlay[pair * 2 + 1];
    if (!Valid16(first) || !Valid16(last)) continue;
    // Clears the full range, as the row SetGauge last picked is not stored anywhere.
    for (u32 row = first; row <= last; ++row) Remove(unit, row);
  }
}

}  // namespace

// The position is the number in the states table's set function column, so entries must not be
// reordered or removed. Null entries do nothing, and StateClientSet checks the range before it
// indexes.
const StateClientFunc StateSetFuncTable[STATE_SET_FUNCS] = {
    nullptr,         SetProgressive, SetFade,        SetSkillLevel,   SetOwnerReference, SetMonsterClass,
    SetChargeCast,   SetProgressSound, SetChargePairs, SetPassives,   SetSkillMissile,   SetHidden,
    SetHiddenRedraw, SetParticle,    SetModeAtSquare, SetStandStill,  SetGauge,          SetStateMissile,
    SetBloodMissile, ClearDelay,
};
// Indexed by the remove function column in the same way, with numbers unrelated to those of the
// set table. ClearDelay stands in both, so a state can end the skill delay when it starts or when
// it goes.
const StateClientFunc StateRemFuncTable[STATE_REM_FUNCS] = {
    nullptr,    RemProgressive, RemOwnerReference, RemAllOverlays, RemProgressSound, RemPairs, RemPassives,
    RemCollisionPoint, RemHidden, RemParticle,     RemPulse,       RemRanges,        ClearDelay,
};

void ClientSetSkillDelayEnd(u32 frame) { gSkillDelayEnd = frame; }
u32 ClientGetSkillDelayEnd() { return gSkillDelayEnd; }

// The shift lives in the unit's client word.
u32 ClientUnitGetColorShift(const Unit* unit) { return unit ? unit->dwClientValue & 0xFF : 0; }
void ClientGetPlayerLightColor(u8* red, u8* green, u8* blue) {
  *red = gLight[0];
  *green = gLight[1];
  *blue = gLight[2];
}

// Picks the look from all the states the unit has at this moment, so callers must change the state
// bit first.
void StateClientRefreshColor(Unit* unit) {
  if (!unit) return;
  const StatesRecord* winner = nullptr;
  i32 winnerId = 0;
  for (i32 s = 0; s < sgtDataTables.nNumStates; ++s) {
    const StatesRecord* r = Row(s);
    // Only a strictly higher priority replaces the winner, so on a tie the lower state number
    // stays: with equal priorities on states 5 and 20, state 5 wins.
    if (!UnitHasState(unit, s) || (winner && r->nColorPri <= winner->nColorPri)) continue;
    winner = r;
    winnerId = s;
  }
  const bool controlled = unit == GetPlayerUnit();
  // State 0 as winner counts the same as no winner: no shift, and white light for the player.
  if (!winner || winnerId == 0) {
    SetColorShift(unit, 0);
    if (controlled) gLight[0] = gLight[1] = gLight[2] = 255;
    return;
  }
  u32 shift = winner->nColorShift;
  // Only the shift is dropped for the player's own unit in these video modes; the state's light
  // color below still applies.
  if (shift == kShiftHiddenOnHardware && controlled && VqGfxGetVideoMode() >= kHardwareModes) shift = 0;
  SetColorShift(unit, shift);
  if (controlled) {
    gLight[0] = winner->nLightR;
    gLight[1] = winner->nLightG;
    gLight[2] = winner->nLightB;
  }
}

void StateClientAddOverlays(Unit* unit, i32 state) {
  const StatesRecord* r = Row(state);
  if (!unit || !r || Has(state, kFlagNoOverlays)) return;
  // All variants are rolled up front, so the seed moves on equally whether or not the cast overlay
  // is shown in the end.
  i32 cast = Variant(unit, r->wCastOverlay);
  const i32 o1 = Variant(unit, r->wOverlay[0]), o2 = Variant(unit, r->wOverlay[1]);
  const bool aura = Has(state, STATE_FLAG_AURA);
  if (aura) {
    // The state is lifted for the length of the query, otherwise the aura would find itself. The
    // cast overlay is dropped when another aura is already on the unit.
    UnitSetState(unit, state, 0);
    if (StatsUnitHasStateFlag(unit, STATE_FLAG_AURA)) cast = -1;
    UnitSetState(unit, state, 1);
  }
  if (cast >= 0) {
    // The cast overlay takes the two base overlays along as parameters; they are added directly
    // only when there is no cast overlay to carry them.
    Add(unit, cast, aura ? OVERLAY_KIND_STATE_FOLLOW : OVERLAY_KIND_FOLLOW, o1, o2, aura ? state : 0);
    return;
  }
  for (const i32 o : {o1, o2}) Add(unit, o, aura ? OVERLAY_KIND_STATE : OVERLAY_KIND_LOOP, 0, 0, aura ? state : 0);
}

void StateClientRefreshTransform(Unit* unit) {
  // The components and the form's composites are set up again on the next
  // draw once the cached ones are gone.
  if (GfxGetRecord(unit)) GfxResetAllComposites(unit);
  // A player in sequence mode keeps mode, frame and used skill, so the running skill is not cut
  // off by the change of form.
  if (unit->eType == UNIT_PLAYER && unit->dwMode == 18) return;
  // Back to mode 1 from the first frame, with no used skill, so nothing of the old form's
  // animation carries on.
  if (unit->eType == UNIT_PLAYER || unit->eType == UNIT_MONSTER) ClientUnitSetMode(unit, 1);
  if (unit->hPath) UnitSetAnimData(unit, __FILE__, __LINE__);
  unit->nAnimFrame = 0;
  UnitSetUsedSkill(unit, nullptr);
}

void StateClientApply(Unit* unit, i32 state) {
  const StatesRecord* r = KnownRow(unit, state, "StateClientApply");
  if (!r) return;
  // A dead unit gets the bare state bit, without sound, color or overlays.
  if (Has(state, STATE_FLAG_NOTONDEAD) && DeadForState(unit)) {
    UnitSetState(unit, state, 1);
    return;
  }
  if (UnitHasState(unit, state)) {
    // Applying a state again empties its list, so stats of the earlier application do not mix with
    // those that follow. The sound belongs to the first application only.
    if (!Has(state, kFlagNoClear))
      if (StatList* l = StatsGetListWithState(unit, state)) StatsListClearEntries(l);
  } else {
    Play(unit, r->wOnSound);
  }
  // Must come before the color refresh, which considers only states the unit already has.
  UnitSetState(unit, state, 1);
  if (r->nColorShift) StateClientRefreshColor(unit);
  StateClientAddOverlays(unit, state);
  // Any state with the hide flag counts here, not just the one being applied.
  if (ClientUnitIsDead(unit) && StatsUnitHasStateFlag(unit, STATE_FLAG_HIDE)) {
    unit->dwFlagsEx |= kFlagExHidden;
    unit->dwFlags = (unit->dwFlags & ~kFlagSelectable) | kFlagRedraw;
  }
  if (Has(state, STATE_FLAG_TRANSFORM)) StateClientRefreshTransform(unit);
}

StatList* StateClientSetStat(Unit* unit, StatList* list, i32 state, i32 stat, i32 value, i32 parameter) {
  if (!unit) return nullptr;
  HandOverRecord("StateClientSetStat %u:%u %d %d %d %d", unit->eType, unit->dwUnitId, state, stat, value, parameter);
  // The former alignment is taken as 4 unless the lookup below finds the state's list; a list
  // passed in by the caller is not asked for it.
  i32 old = stat == kStatAlignment ? 4 : 0;
  // A caller with several stats can pass the returned list back in and spare the search. Without
  // one, the state's list is found or made, and null comes back only when there is no unit or no
  // memory for the list.
  if (!list) {
    list = StatsGetListWithState(unit, state);
    if (list) {
      old = StatsListGetStat(list, stat, 0);
    } else {
      list = StatsAllocList(nullptr, 0, 0, unit->eType, unit->dwUnitId, __FILE__, __LINE__);
      if (!list) return nullptr;
      // The list is marked with its state before it is linked, as later lookups find it by that
      // mark.
      StatsListSetState(list, state);
      StatsListLinkToUnit(unit, list, 1);
    }
  }
  StatsListSetStat(list, stat, value, parameter);
  // Alignment travels as a byte, so it is clamped first: 300 becomes 255 and -1 becomes 0. The
  // list itself keeps the unclamped value.
  if (stat == kStatAlignment)
    ClientUnitSetAlignment(unit, static_cast<u8>(old), static_cast<u8>(std::clamp(value, 0, 255)));
  const ItemStatCostRecord* cost = DataTablesGetItemStatCostRecord(stat);
  // Stats flagged this way feed the animation rate, so the animation data is set up again at once.
  if (cost && (cost->dwFlags & STAT_FLAG_UPDATE_ANIM_RATE) && unit->hPath) UnitSetAnimData(unit, __FILE__, __LINE__);
  return list;
}

// Call it after the state's stats have arrived: the slots and the event read skill, level and the
// rest from the list.
void StateClientSet(Unit* unit, i32 state) {
  const StatesRecord* r = Row(state);
  if (!unit || !r) return;
  HandOverRecord("StateClientSet %u:%u %d", unit->eType, unit->dwUnitId, state);
  if (Has(state, STATE_FLAG_NOTONDEAD) && DeadForState(unit)) return;
  if (r->nSetFunc >= 0 && r->nSetFunc < STATE_SET_FUNCS && StateSetFuncTable[r->nSetFunc])
    StateSetFuncTable[r->nSetFunc](unit, state);
  // The event is filed under 1 and the state number, the pair StateClientRemove uses to find it.
  // Without a list there is no event.
  if (Valid16(r->wCltEvent))
    if (StatList* l = StatsGetListWithState(unit, state))
      ClientSkillAddStateEvent(unit, r->wCltEvent, StatsListGetStat(l, kStatSkill, 0), StatsListGetStat(l, kStatLevel, 0),
                               r->nCltEventFunc, 1, static_cast<u32>(state));
}

void StateClientRemove(Unit* unit, i32 state) {
  const StatesRecord* r = KnownRow(unit, state, "StateClientRemove");
  if (!r) return;
  // Runs before StateClientUnapply, while the list that some remove slots read is still on the
  // unit. Unlike the set side, it runs for dead units too.
  if (r->nRemFunc >= 0 && r->nRemFunc < STATE_REM_FUNCS && StateRemFuncTable[r->nRemFunc])
    StateRemFuncTable[r->nRemFunc](unit, state);
  if (Valid16(r->wCltEvent) && StatsGetListWithState(unit, state)) ClientUnitEventRemove(unit, 1, static_cast<u32>(state));
}

void StateClientUnapply(Unit* unit, i32 state) {
  const StatesRecord* r = Row(state);
  if (!unit || !r) return;
  HandOverRecord("StateClientUnapply %u:%u %d", unit->eType, unit->dwUnitId, state);
  if (UnitHasState(unit, state)) {
    StatList* l = StatsGetListWithState(unit, state);
    // Only a list marked with exactly this state is freed, and it is unlinked first so the unit
    // never points to freed memory.
    if (l && StatsListGetState(l) == state) {
      StatsRemoveListFromUnit(unit, l);
      StatsFreeNonUnitList(l);
    }
    Play(unit, r->wOffSound);
  }
  // Cleared before the color refresh, otherwise the departing state could win once more.
  UnitSetState(unit, state, 0);
  if (r->nColorShift) StateClientRefreshColor(unit);
  Add(unit, Variant(unit, r->wRemOverlay), OVERLAY_KIND_FOLLOW);
  // Only the first two overlay slots are cleared here; the other columns are left to the state's
  // remove slot.
  RemoveWithVariants(unit, r->wOverlay[0]);
  RemoveWithVariants(unit, r->wOverlay[1]);
  if (Has(state, STATE_FLAG_TRANSFORM)) StateClientRefreshTransform(unit);
  // Comes after the list is gone, so the animation no longer reflects its stats.
  if (unit->hPath) UnitSetAnimData(unit, __FILE__, __LINE__);
}

namespace {
constexpr u32 kPlayerSequenceMode = 18, kMonsterSequenceMode = 14;
// Images are drawn only while a player or monster is in its sequence mode with a used skill.
void DrawSkillImages(Unit* unit, BOOL side) {
  if (!unit || !unit->pSkills) return;
  const bool sequence = (unit->eType == UNIT_PLAYER && unit->dwMode == kPlayerSequenceMode) ||
                        (unit->eType == UNIT_MONSTER && unit->dwMode == kMonsterSequenceMode);
  Skill* used = UnitGetUsedSkill(unit);
  const SkillsRecord* row = used ? DataTablesGetSkillsRecord(SkillsGetSkillId(used)) : nullptr;
  if (!sequence || !row) return;
  // Flag 0x1 is SKILL_MOVE_MOVING, so the afterimages appear only while the charge is really under
  // way. The turned image needs no such flag.
  if (row->nSrvdofunc == 67 && (SkillsGetFlags(used) & 0x1))
    ClientSkillDrawAfterimages(unit, used, side);
  else if (row->nSrvdofunc == 76)
    ClientSkillDrawTurnedImage(unit, side);
}
}  // namespace

// Front and back are two passes over the same images; only the side value passed on differs.
void StateClientDrawSkillImagesFront(Unit* unit, u32) { DrawSkillImages(unit, 1); }
void StateClientDrawSkillImagesBack(Unit* unit, u32) { DrawSkillImages(unit, 0); }
