#include "VqClient/SKILLS/Skills.h"

#include <algorithm>
#include <vector>

#include "Corbel/Src/LogManager.h"
#include "VqClient/DRAW/dLightMap.h"
#include "VqClient/ENGINE/GfxOverlay.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/SKILLS/SkillsClassFx.h"
#include "VqClient/SKILLS/SkillsEMonFx.h"
#include "VqClient/SKILLS/SkillsMonFx.h"
#include "VqClient/SKILLS/SkillsMoveFx.h"
#include "VqClient/SKILLS/States.h"
#include "VqClient/Sound/ClientSound.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Missile.h"
#include "VqClient/UNIT/UnitMode.h"
#include "VqClient/UNIT/UnitSnd.h"
#include "VqCommon/COMPOSIT/Composit.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DATATBLS/States.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"

namespace {

// Flags of the skills table (bit n % 8 of flag byte n / 8).
enum : i32 {
  kLob = 1,
  kProgressive = 2,
  kPrgStack = 7,
  kInTown = 8,
  kRepeat = 11,
  kStSuccessOnly = 12,
  kStSoundDelay = 13,
  kWeaponSound = 14,
  kNoAmmo = 16,
  kEnhanceable = 17,
  kSearchEnemyXY = 21,
  kTargetCorpse = 24,
  kTargetAlly = 26,
  kItemCltCheckStart = 34,
};
// The unit's client flag: the do phase of the current mode has run.
constexpr u32 kDoneThisMode = 0x40;
// Skill record flags: the do phase waits for a movement; it has run; a new
// own skill of the controlled unit.
constexpr u32 kSkillNewOwn = 0x8;
constexpr i32 kOwnSkill = -1;
constexpr i32 kStateRepeatHold = 12, kStateCorpseMark = 118;
constexpr i32 kStatSkill = 350, kStatLevel = 351;
constexpr u32 kPlayerAttackA = 7, kPlayerAttackB = 8, kPlayerNeutral = 1, kMonsterDead = 12;
constexpr i32 kItemTypeNotCounted = 38, kItemTypeWeapon = 45;
constexpr i32 kSkillAttack = 0, kSkillDualAttack = 5;
constexpr i32 kAnimSequence = 18;
constexpr i32 kMaxDelayFrames = 12;
constexpr u32 kOverlayKindOnce = 2;
constexpr u32 kModeStand = 7;
// The unit word that holds the skill parameter while a server effect runs.
constexpr u32 kSkillParamWord = 4;

const SkillsRecord* Row(i32 skill) {
  return skill >= 0 && sgptDataTables && skill < sgptDataTables->nNumSkills ? DataTablesGetSkillsRecord(skill)
                                                                           : nullptr;
}
bool Has(const SkillsRecord* row, i32 flag) { return row && ((row->abFlags[flag / 8] >> (flag % 8)) & 1); }
UnitPath* PathOf(Unit* unit) {
  return unit && (unit->eType == UNIT_PLAYER || unit->eType == UNIT_MONSTER || unit->eType == UNIT_MISSILE)
             ? static_cast<UnitPath*>(unit->hPath)
             : nullptr;
}
bool Mover(const Unit* unit) { return unit && (unit->eType == UNIT_PLAYER || unit->eType == UNIT_MONSTER); }
i32 OverlayCount() { return sgptDataTables ? sgptDataTables->nNumOverlay : 0; }

SkillCltFunc StartSlot(i32 n) { return n >= 0 && n < SKILL_CLT_START_FUNCS ? SkillCltStartFuncTable[n] : nullptr; }
SkillCltFunc DoSlot(i32 n) { return n >= 0 && n < SKILL_CLT_DO_FUNCS ? SkillCltDoFuncTable[n] : nullptr; }

i32 HitClassSoundDelay(Unit* unit) {
  return static_cast<i32>(UnitSndGetHitClassDelay(unit, static_cast<u32>(UnitGetHitClass(unit))));
}
i32 HitClassWeaponSound(Unit* unit) { return UnitSndGetHitClassSound(unit, static_cast<u32>(UnitGetHitClass(unit))); }

void Play(i32 sound, Unit* unit, i32 delay) {
  if (sound > 0 && unit) SoundPlayAtUnit(static_cast<u32>(sound), unit, static_cast<u32>(std::max(delay, 0)), 0, 0);
}
void AddOverlay(Unit* unit, i32 overlay) {
  if (unit && overlay > 0 && overlay < OverlayCount()) ClientUnitAddOverlay(unit, overlay, kOverlayKindOnce);
}

// An arc toward (toX, toY) from the unit itself, at the arc's own height.
Unit* MakeArc(Unit* unit, i32 missile, i32 toX, i32 toY, i32 skill, i32 level) {
  return ClientCreateMissileArc(unit, missile, 0, 0, toX, toY, skill, level, 0);
}

// The cast light: one handle a unit, kept as a small number in the skill
// list's spare value so that a light freed with the act is never freed again.
constexpr u32 kLights = 64;
LightRecord* gLights[kLights];
bool LightLive(const LightRecord* light) {
  for (const LightRecord* l = LightGetFirst(); l; l = l->next)
    if (l == light) return true;
  return false;
}
void FreeHandle(u32 handle) {
  if (handle == 0 || handle >= kLights) return;
  if (gLights[handle] && LightLive(gLights[handle])) LightFree(gLights[handle]);
  gLights[handle] = nullptr;
}

// The level a server gave: the maximum, the rest as extra levels.
void StoreLevel(Unit* unit, Skill* skill, i32 id, i32 level) {
  const i32 max = SkillsGetMaxLevel(id);
  const i32 owner = SkillsGetOwnerId(skill);
  if (owner != kOwnSkill) return;
  if (level > max) {
    SkillsSetLevel(unit, id, max, 0, 0, 0);
    SkillsSetExtraLevels(unit, id, level - max);
  } else {
    SkillsSetLevel(unit, id, level, 0, 0, 0);
    SkillsSetExtraLevels(unit, id, 0);
  }
}

void StandAfterRefusal(Unit* unit) {
  if (Mover(unit)) ClientUnitSetMode(unit, kPlayerNeutral);
}

bool LineClear(Unit* unit, u8 kind) {
  static constexpr u16 kMasks[6] = {0, 0x0004, 0x1C09, 0x0180, 0x0804, 0x0805};
  if (kind == 0) return true;
  if (kind > 5) return false;
  i32 x, y;
  UnitGetTargetPoint(unit, &x, &y);
  return UnitLineToPointIsClear(x, y, unit, kMasks[kind]) != 0;
}

// The party rule of the start: a target that is the unit's party ally.
bool TargetIsAlly(Unit* unit, Unit* target) {
  if (!target || target == unit || unit->eType != UNIT_PLAYER || target->eType != UNIT_PLAYER) return false;
  return RosterAreInSameParty(unit->dwUnitId, target->dwUnitId) != 0;
}

Unit* Weapon(Unit* unit) {
  if (!unit || !unit->pInventory) return nullptr;
  Unit* item = nullptr;
  i32 location = 0, wield = 0;
  INVENTORYGetPrimaryWeapon(unit->pInventory, &item, &location, &wield);
  return item;
}

// Ammunition for a ranged attack: a throwing weapon carries its own, a bow
// needs the item in the other arm.
bool HasAmmo(Unit* unit, i32 skill) {
  if (Has(Row(skill), kNoAmmo)) return true;
  Unit* weapon = Weapon(unit);
  if (!weapon) return false;
  if (ITEMSIsA(weapon, SKILL_ITEMTYPE_THROWING)) return true;
  Unit* other = nullptr;
  INVENTORYGetSecondaryArmItem(unit->pInventory, &other);
  return other && other != weapon;
}

// ---- the generic slots ----

i32 SkillCltStart1(Unit* unit, i32 skill, i32) {
  if (COMPOSITIsRangedAttack(unit)) return HasAmmo(unit, skill) ? 1 : 0;
  Unit* weapon = Weapon(unit);
  return weapon && ITEMSIsA(weapon, kItemTypeNotCounted) ? 0 : 1;
}
i32 SkillCltStart2(Unit* unit, i32 skill, i32) { return Weapon(unit) && HasAmmo(unit, skill) ? 1 : 0; }
i32 SkillCltStart3(Unit* unit, i32, i32) {
  Unit* target = ClientUnitGetPathTarget(unit);
  if (!target || target->eType != UNIT_MONSTER) return 0;
  // The pet table's flag comes with the roster's pet rows.
  return RosterGetPetOwnerId(target->dwUnitId) == static_cast<i32>(unit->dwUnitId) ? 1 : 0;
}
i32 SkillCltStart4(Unit*, i32, i32) { return 1; }

i32 SkillCltDo1(Unit* unit, i32 skill, i32 level) {
  unit->dwFlags |= kDoneThisMode;
  if (COMPOSITIsRangedAttack(unit)) {
    i32 value = 0;
    const i32 missile = UnitGetRangedMissileType(unit, &value);
    if (missile > 0) ClientSkillMissileToTarget(unit, missile, skill, level);
  }
  return 1;
}
i32 SkillCltDo2(Unit* unit, i32 skill, i32 level) {
  unit->dwFlags |= kDoneThisMode;
  Unit* weapon = Weapon(unit);
  if (!weapon) return 1;
  const i32 missile = ITEMSGetMissileType(weapon);
  if (missile < 0) return 1;
  if (ITEMSIsA(weapon, kItemTypeNotCounted)) {
    i32 x, y;
    UnitGetTargetPoint(unit, &x, &y);
    MakeArc(unit, missile, x, y, skill, 1);
  } else {
    ClientSkillMissileToTarget(unit, missile, skill, 1);
  }
  (void)level;
  return 1;
}

// The effect's sounds and the target overlay after a successful do.
void AfterDo(Unit* unit, const SkillsRecord* row) {
  Play(row->nDosound, unit, 0);
  Unit* target = ClientUnitGetPathTarget(unit);
  if (target) {
    Play(row->nTgtsound, target, 0);
    AddOverlay(target, row->nTgtoverlay);
  }
}

// The target a server effect names, put on the unit's path; the old one
// comes back through Restore.
struct SavedTarget {
  Unit* unit;
  i32 x, y;
  i32 param;
};
SavedTarget Aim(Unit* unit, Unit* target, i32 x, i32 y, u32 parameter, bool setParam) {
  SavedTarget s{};
  UnitGetTargetPoint(unit, &s.x, &s.y);
  s.unit = ClientUnitGetPathTarget(unit);
  s.param = static_cast<i32>(unit->adwReserved2[kSkillParamWord]);
  UnitPath* path = PathOf(unit);
  if (target) {
    if (path) PathSetTargetUnit(path, target);
    if (setParam) unit->adwReserved2[kSkillParamWord] = parameter;
  } else if (x && y) {
    if (path) {
      PathSetTargetUnit(path, nullptr);
      PathSetTargetCoords(path, x, y);
    }
    if (setParam) unit->adwReserved2[kSkillParamWord] = parameter;
  } else if (x && setParam) {
    unit->adwReserved2[kSkillParamWord] = static_cast<u32>(x);
  }
  return s;
}
void Restore(Unit* unit, const SavedTarget& s) {
  if (UnitPath* path = PathOf(unit)) {
    PathSetTargetCoords(path, s.x, s.y);
    PathSetTargetUnit(path, s.unit);
  }
  unit->adwReserved2[kSkillParamWord] = static_cast<u32>(s.param);
}

}  // namespace

// Slots no effect fills stay empty (the start succeeds, the do ends the mode).
const SkillCltFunc SkillCltStartFuncTable[SKILL_CLT_START_FUNCS] = {
    nullptr, SkillCltStart1, SkillCltStart2, SkillCltStart3, SkillCltStart4,  // 0-4
    // 5 a targetable foe outside town, 6 calc1 with a target, 7 not while the aura state holds, 8 the channel,
    // 9 attack rate
    SkillCltStart5, SkillCltStart6, SkillCltStart7, SkillCltStart8, SkillCltStart9,  // 5-9
    // 10 a player or monster target, 11 ammunition, 12 variable 1 cleared, 13 counted volley, 14 counted strikes
    SkillCltStart10, SkillCltStart11, SkillCltStart12, SkillCltStart13, SkillCltStart14,  // 10-14
    // 18 a missile to the target, 19 the lunge
    // 15 the monster's channel, 16 a foe within range, 17 an allowed point
    SkillCltStart15, SkillCltStart16, SkillCltStart17, SkillCltStart18, SkillCltStart19,  // 15-19
    // 20 a targetable corpse, 21 a usable corpse, 22 an allowed point, 23 a floor item, 24 corpse conversion
    SkillCltStart20, SkillCltStart21, SkillCltStart22, SkillCltStart23, SkillCltStart24,  // 20-24
    // 25 charge, 26 corpse with a count, 27 attack rate, 28 usable corpse, 29 leap
    SkillCltStart25, SkillCltStart26, SkillCltStart27, SkillCltStart28, SkillCltStart29,  // 25-29
    // 30 leap attack, 31 whirl
    // 32 emerge, 33 burrow, 34 the target point kept
    SkillCltStart30, SkillCltStart31, SkillCltStart32, SkillCltStart33, SkillCltStart34,  // 30-34
    // 35 a short path to the target, 37/38 the burrowed flags off/on, 39 shown again
    SkillCltStart35, nullptr, SkillCltStart37, SkillCltStart38, SkillCltStart39,  // 35-39
    // 40 a counted variable, 41 flags cleared, 42 a rolled count, 43 a shot, 44 the six-piece impact
    SkillCltStart40, SkillCltStart41, SkillCltStart42, SkillCltStart43, SkillCltStart44,  // 40-44
    // 45 an overlay by the aura state, 46 a standing mark at the point, 47 a piece falling along the
    // class's fall direction, 48 one at the unit, 49 a spray
    SkillCltStart45, SkillCltStart46, SkillCltStart47, SkillCltStart48, SkillCltStart49,  // 45-49
    // 53 strikes of calc1 within reach
    // 50 the point kept, 51 a corpse with something left, 52 a timed hold
    SkillCltStart50, SkillCltStart51, SkillCltStart52, SkillCltStart53,  // 50-53
};
const SkillCltFunc SkillCltDoFuncTable[SKILL_CLT_DO_FUNCS] = {
    // 3 the foe checked again, 4 a repeated strike
    nullptr, SkillCltDo1, SkillCltDo2, SkillCltDo3, SkillCltDo4,  // 0-4
    // 5 lobbed scatter, 6 channel missiles, 7 a missile in reach, 8 a missile with its sub-missile and radius, 9 a disc of missiles
    SkillCltDo5, SkillCltDo6, SkillCltDo7, SkillCltDo8, SkillCltDo9,  // 5-9
    // 10 a nova from the target, 11 a ring on random walks, 12/13 the charge's overlay on the target/unit, 14 in reach
    SkillCltDo10, SkillCltDo11, SkillCltDo12, SkillCltDo13, SkillCltDo14,  // 10-14
    // 15 a seeded spread, 16 the do sound on event 3, 17 a wall across the target, 18 a follower,
    // 19 missiles beyond the target on random walks
    SkillCltDo15, SkillCltDo16, SkillCltDo17, SkillCltDo18, SkillCltDo19,  // 15-19
    // 20 volley shots, 21 melee strikes, 22 a bounce to the next unit
    // 23 missiles on walks from the target, 24 a ranged shot with the animation held
    SkillCltDo20, SkillCltDo21, SkillCltDo22, SkillCltDo23, SkillCltDo24,  // 20-24
    // 25 a nova, 26 a crossing pair, 27 a shot told calc1, 28 in reach when it fits, 29 a shot
    SkillCltDo25, SkillCltDo26, SkillCltDo27, SkillCltDo28, SkillCltDo29,  // 25-29
    // 30 a red-lit missile carrying the first, 31 a missile at the remembered point,
    // 32/33 a corpse burst/nova at the remembered corpse, 34 a variant missile behind the unit
    SkillCltDo30, SkillCltDo31, SkillCltDo32, SkillCltDo33, SkillCltDo34,  // 30-34
    // 35 charge missile on a path, 36 on the target, 37 charge run, 38 blood, 39 turning strikes
    SkillCltDo35, SkillCltDo36, SkillCltDo37, SkillCltDo38, SkillCltDo39,  // 35-39
    // 40 blood on a soft monster, 41 items out of a corpse, 42 off-hand throw, 43 leap, 44 leap attack
    SkillCltDo40, SkillCltDo41, SkillCltDo42, SkillCltDo43, SkillCltDo44,  // 40-44
    // 45 whirl
    // 46 the sequence word cleared, 47 the event cleared, 48 the breath sweep, 49 a sequence frame
    SkillCltDo45, SkillCltDo46, SkillCltDo47, SkillCltDo48, SkillCltDo49,  // 45-49
    // 51 the snapped lunge, 52 as 47, 53 a circle at the point, 54 two quick missiles
    nullptr, SkillCltDo51, SkillCltDo52, SkillCltDo53, SkillCltDo54,  // 50-54
    // 55 a ring of eight, 56 every n-th call, 57 an aimed shot, 58 falling missiles, 59 the charging monster
    SkillCltDo55, SkillCltDo56, SkillCltDo57, SkillCltDo58, SkillCltDo59,  // 55-59
    // 60 a line across, 61 the rain, 62 repeated strikes, 63 two scatters, 64 frame-driven
    SkillCltDo60, SkillCltDo61, SkillCltDo62, SkillCltDo63, SkillCltDo64,  // 60-64
    // 65 the lit carrier, 66 the ranged missile
    // 67-69 volleys on random walks
    SkillCltDo65, SkillCltDo66, SkillCltDo67, SkillCltDo68, SkillCltDo69,  // 65-69
    // 70 told its turned offset, 71 a lobbed fall, 72 a fall to the owner's target, 73 a mark at the unit,
    // 74 a mark at the point
    SkillCltDo70, SkillCltDo71, SkillCltDo72, SkillCltDo73, SkillCltDo74,  // 70-74
    // 75 the view shakes, 76 a trail of marks, 77 a timed barrage, 78/79 marks at the kept point
    SkillCltDo75, SkillCltDo76, SkillCltDo77, SkillCltDo78, SkillCltDo79,  // 75-79
    // 83 a ring on zigzag paths
    // 84 a fall with an overlay
    // 80 a wall, 81 told its turned offset, 82 a mark on every unit around
    SkillCltDo80, SkillCltDo81, SkillCltDo82, SkillCltDo83, SkillCltDo84,  // 80-84
    // 85 the unit bleeds, 86 a random field around the unit
    // 87 every n-th call an arc
    // 88 kept at the owner, 89 the footprint trail
    SkillCltDo85, SkillCltDo86, SkillCltDo87, SkillCltDo88, SkillCltDo89,  // 85-89
    // 90 octagon rounds, 91 two marks at the point, 92 the diagonal fall
    SkillCltDo90, SkillCltDo91, SkillCltDo92,  // 90-92
    // 93 blood on the target, 94/95 the first missile lobbed or shot, 96 from the target to the point
    SkillCltDo93, SkillCltDo94, SkillCltDo95, SkillCltDo96,  // 93-96
};

// ---- targets ----

i32 UnitGetFacingPoint(Unit* unit, i32* x, i32* y) {
  static constexpr i32 kDx[8] = {0, -1, -2, -1, 0, 1, 2, 1};
  static constexpr i32 kDy[8] = {2, 1, 0, -1, -2, -1, 0, 1};
  i32 ux = 0, uy = 0;
  if (unit) ClientUnitGetSquare(unit, &ux, &uy);
  const i32 sector = unit ? (UnitGetDirection(unit) & 63) / 8 : 0;
  *x = ux + kDx[sector];
  *y = uy + kDy[sector];
  return 1;
}

i32 UnitGetTargetPoint(Unit* unit, i32* x, i32* y) {
  *x = *y = 0;
  UnitPath* path = PathOf(unit);
  if (Unit* target = path ? PathGetTargetUnit(path) : nullptr) {
    ClientUnitGetSquare(target, x, y);
  } else if (path) {
    *x = PathGetTargetX(path);
    *y = PathGetTargetY(path);
  }
  if (*x == 0 || *y == 0) UnitGetFacingPoint(unit, x, y);
  return 1;
}

i32 ClientSkillCheckCorpseTarget(i32 skill, Unit* unit) {
  const SkillsRecord* row = Row(skill);
  if (!row) return 0;
  Unit* target = ClientUnitGetPathTarget(unit);
  if (!target) return 1;
  if (Has(row, kSearchEnemyXY) && target->eType == UNIT_MONSTER && target->dwMode == kMonsterDead)
    return Has(row, kTargetCorpse) ? 1 : 0;
  return 1;
}

u32 ClientSkillPickAttackMode(Unit* unit) {
  // The second monster-statistics row's choice comes with the client
  // monsters' attack rows.
  if (COMPOSITIsRangedAttack(unit)) return kPlayerAttackA;
  if (!Weapon(unit)) return kPlayerAttackA;
  const u64 next = static_cast<u64>(unit->tSeed.dwLow) * 0x6AC690C5ull + unit->tSeed.dwHigh;
  unit->tSeed.dwLow = static_cast<u32>(next);
  unit->tSeed.dwHigh = static_cast<u32>(next >> 32);
  return (unit->tSeed.dwLow & 0x3F) < 32 ? kPlayerAttackB : kPlayerAttackA;
}

void ClientSkillPickDualWieldSkill(SkillStartRecord* record, Unit* unit) {
  if (!record || !unit || record->skill != kSkillAttack || !unit->pInventory) return;
  auto counts = [](Unit* item) {
    const ItemsRecord* row = item ? ITEMSGetItemsRecord(item) : nullptr;
    return item && row && ITEMSIsActive(item) && !ITEMSIsA(item, kItemTypeNotCounted) && ITEMSIsA(item, kItemTypeWeapon);
  };
  if (!counts(INVENTORYGetItemFromBodyLoc(unit->pInventory, 4)) ||
      !counts(INVENTORYGetItemFromBodyLoc(unit->pInventory, 5)))
    return;
  Skill* attack = SkillsGetSkillByIdAndOwner(unit, kSkillAttack, kOwnSkill);
  if (!attack) return;
  if (SkillsGetSkillVar4(attack) == 0) {
    Skill* second = SkillsGetSkillByIdAndOwner(unit, kSkillDualAttack, kOwnSkill);
    if (!second) return;
    record->skill = kSkillDualAttack;
    SkillsSetSkillVar4(attack, kSkillDualAttack);
    UnitSetUsedSkill(unit, second);
  } else {
    SkillsSetSkillVar4(attack, 0);
    UnitSetUsedSkill(unit, attack);
  }
}

void ClientSkillAttachCastLight(Unit* unit, i32 missile) {
  const MissilesRecord* row = DataTablesGetMissileRecord(missile);
  if (!unit || !row || row->nLight == 0) return;
  LightRecord* light = LightCreate(unit, LIGHT_KIND_PLAIN, 1, 255, row->nRed, row->nGreen, row->nBlue);
  if (!light) return;
  LightSetRadius(light, row->nLight);
  u32 handle = 0;
  for (u32 h = 1; h < kLights && !handle; ++h)
    if (!gLights[h] || !LightLive(gLights[h])) handle = h;
  if (!handle) {
    LightFree(light);
    return;
  }
  gLights[handle] = light;
  FreeHandle(SkillsSwapListValue(unit, handle));
}

void ClientSkillFreeCastLight(Unit* unit) {
  if (unit && unit->pSkills) FreeHandle(SkillsSwapListValue(unit, 0));
}

// ---- missiles ----

Unit* ClientSkillMissileToTarget(Unit* unit, i32 missile, i32 skill, i32 level) {
  i32 x, y;
  UnitGetTargetPoint(unit, &x, &y);
  return ClientCreateMissileFromUnit(unit, missile, x, y, skill, level);
}

Unit* ClientSkillMissileAtTargetInReach(Unit* unit, i32 missile, i32 skill, i32 level) {
  i32 x, y, ux, uy;
  UnitGetTargetPoint(unit, &x, &y);
  ClientUnitGetSquare(unit, &ux, &uy);
  if (PathGetDistanceSquared(ux, uy, x, y) > 10000) return nullptr;
  return ClientCreateMissileAtPoint(unit, missile, x, y, skill, level);
}

Unit* ClientSkillMissileWithOffset(i32 missile, Unit* unit, i32 skill, i32 level, i32 offsetX, i32 offsetY,
                                   i32 targetX, i32 targetY) {
  if (!unit) return nullptr;
  ClientMissileParams p{};
  p.flags = CLT_MISSILE_AT_POINT | CLT_MISSILE_TARGET_POINT;
  p.owner = unit;
  p.source = unit;
  p.missile = missile;
  ClientUnitGetSquare(unit, &p.x, &p.y);
  p.x += offsetX;
  p.y += offsetY;
  if (targetX == 0 || targetY == 0) UnitGetTargetPoint(unit, &targetX, &targetY);
  p.targetX = targetX;
  p.targetY = targetY;
  p.skill = skill;
  p.level = level;
  return ClientCreateMissile(&p);
}

Unit* ClientSkillMissileAtTargetPoint(Unit* unit, i32 missile, i32 skill, i32 level, i32 x, i32 y) {
  if (!unit) return nullptr;
  if (x == 0 || y == 0) UnitGetTargetPoint(unit, &x, &y);
  ClientMissileParams p{};
  p.flags = CLT_MISSILE_AT_POINT;
  p.owner = unit;
  p.source = unit;
  p.missile = missile;
  p.x = x;
  p.y = y;
  p.skill = skill;
  p.level = level;
  return ClientCreateMissile(&p);
}

// ---- start ----

i32 ClientSkillStart(Unit* unit, i32 skill, i32 owner, i32 level) {
  const SkillsRecord* row = Row(skill);
  if (!unit || !row || !unit->pSkills) return 0;
  if (!LineClear(unit, row->nLineofsight)) return 0;
  if (!ClientSkillCheckCorpseTarget(skill, unit)) return 0;

  Skill* used = UnitGetUsedSkill(unit);
  if (!used || SkillsGetSkillId(used) != skill) {
    Skill* s = SkillsGetSkillByIdAndOwner(unit, skill, owner);
    if (!s) {
      SkillsAddSkill(unit, skill);
      s = SkillsGetSkillByIdAndOwner(unit, skill, owner);
      if (s) {
        if (unit == GetControlUnit() && owner == kOwnSkill) SkillsSetFlags(s, SkillsGetFlags(s) | kSkillNewOwn);
        StoreLevel(unit, s, skill, level);
      }
    }
    if (!s) return 0;
    UnitSetUsedSkill(unit, s);
    used = s;
  }
  if (owner != kOwnSkill) {
    i32 itemOwner = 0, id = 0, base = 0, charges = 0;
    if (!SkillsGetItemSkillInfo(used, &itemOwner, &id, &base, &charges) || charges == 0) return 0;
    level = base;
  }
  if (unit == GetControlUnit())
    level = SkillsGetLevel(unit, used, 1);
  else
    StoreLevel(unit, used, skill, level);

  Unit* target = ClientUnitGetPathTarget(unit);
  if (target && !Has(row, kTargetAlly) && TargetIsAlly(unit, target)) return 0;

  GameRoom* room = UnitGetRoom(unit);
  if (!Has(row, kInTown) && room && DungeonIsTownRoom(room)) {
    UnitSetUsedSkill(unit, nullptr);
    ClientModeParams none{};
    ClientUnitModeFromMessage(unit, kModeStand, &none, 0);
    if (unit == GetControlUnit()) UnitSndPlayerSpeech(unit, 24);
    return 0;
  }

  u32 mode = unit->eType == UNIT_PLAYER && skill == kSkillAttack ? ClientSkillPickAttackMode(unit)
                                                                 : static_cast<u32>(SkillsGetSkillMode(unit, used));
  if (mode != 0)
    ClientUnitSetMode(unit, mode);
  else if (Mover(unit) && !(UnitHasState(unit, kStateRepeatHold) && Has(row, kRepeat)))
    ClientUnitSetMode(unit, kPlayerNeutral);

  i32 result = 1;
  if (SkillCltFunc start = StartSlot(row->nCltstfunc)) {
    result = start(unit, skill, level);
    if (result == 0) {
      UnitSetUsedSkill(unit, nullptr);
      StandAfterRefusal(unit);
      if (Has(row, kStSuccessOnly)) return 0;
    }
  }

  const bool fromItem = owner != kOwnSkill;
  const i32 delay = Has(row, kStSoundDelay) ? HitClassSoundDelay(unit) - 3 : 0;
  Play(fromItem && row->nItemCastSound > 0 ? row->nItemCastSound : row->nStsound, unit, delay);
  if (Has(row, kWeaponSound))
    if (const i32 sound = HitClassWeaponSound(unit)) Play(sound, unit, HitClassSoundDelay(unit));
  if ((!fromItem || row->nItemCastSound < 1) && row->nStsoundclass > 0 && unit->eType == UNIT_PLAYER &&
      unit->dwClassId == static_cast<i8>(row->nCharclass))
    Play(row->nStsoundclass, unit, delay);
  const i32 overlay = fromItem && row->nItemCastOverlay > 0 ? row->nItemCastOverlay : row->nCastoverlay;
  if (overlay > 0 && overlay < OverlayCount() && !GfxUnitHasOverlay(unit, static_cast<u32>(overlay)))
    AddOverlay(unit, overlay);
  if (result != 0 && row->nCltmissile > 0) ClientSkillAttachCastLight(unit, row->nCltmissile);
  return result;
}

i32 ClientSkillStartForUnit(Unit* unit, i32 skill, i32 level, i32 owner) {
  return ClientSkillStart(unit, skill, owner, level);
}

i32 StartsStartSkillID(Unit* unit, SkillStartRecord* record) {
  if (!unit || !record) return 0;
  if (UnitCanDualWield(unit) && unit->eType != UNIT_MONSTER) ClientSkillPickDualWieldSkill(record, unit);
  Unit* target = FindClientUnit(static_cast<u32>(record->b), static_cast<u32>(record->a));
  if (!target) {
    ClientModeParams none{};
    ClientUnitModeFromMessage(unit, kModeStand, &none, 0);
    LogPrintf("StartsStartSkillID - Invalid Target");
    return 0;
  }
  if (UnitPath* path = PathOf(unit)) PathSetTargetUnit(path, target);
  ClientUnitFaceTarget(unit, 1);
  return ClientSkillStart(unit, record->skill, record->owner, record->level);
}

i32 ClientSkillStartAtPoint(Unit* unit, SkillStartRecord* record) {
  if (!unit || !record) return 0;
  if (UnitCanDualWield(unit)) ClientSkillPickDualWieldSkill(record, unit);
  UnitPath* path = PathOf(unit);
  if (path) PathSetTargetCoords(path, record->a, record->b);
  UnitFaceTowards(unit, record->a, record->b);
  // The base-code turn of one monster family comes with the client
  // monsters' statistics rows.
  if (path) PathSetTargetUnit(path, nullptr);
  return ClientSkillStart(unit, record->skill, record->owner, record->level);
}

// ---- do phase ----

i32 ClientSkillDo(Unit* unit, i32 skill, i32 level, i32 itemCast) {
  const SkillsRecord* row = Row(skill);
  if (!unit || !row || row->nCltdofunc < 0 || row->nCltdofunc >= SKILL_CLT_DO_FUNCS) return 0;
  bool success = false;
  if (row->nCltmissile > 0) {
    i32 offX = 0, offY = 0, aimX = 0, aimY = 0;
    if (itemCast) {
      i32 x, y, ux, uy;
      UnitGetTargetPoint(unit, &x, &y);
      ClientUnitGetSquare(unit, &ux, &uy);
      if (x && y) {
        offX = x - ux;
        offY = y - uy;
        aimX = 2 * x - ux;
        aimY = 2 * y - uy;
      }
    }
    Unit* missile = nullptr;
    if (Has(row, kLob)) {
      i32 x, y;
      UnitGetTargetPoint(unit, &x, &y);
      missile = MakeArc(unit, row->nCltmissile, x, y, skill, level);
    } else {
      missile = ClientSkillMissileWithOffset(row->nCltmissile, unit, skill, level, offX, offY, aimX, aimY);
    }
    if (missile) success = true;
    unit->dwFlags |= kDoneThisMode;
  }
  const i32 slot = itemCast && row->nItemCltEffect > 1 ? row->nItemCltEffect : row->nCltdofunc;
  if (SkillCltFunc fn = DoSlot(slot)) {
    if (fn(unit, skill, level)) success = true;
  } else {
    unit->dwFlags |= kDoneThisMode;
    success = true;
  }
  ClientSkillFreeCastLight(unit);
  if (!success) return 0;
  AfterDo(unit, row);
  const i32 delay = SkillsEvalCalc(unit, row->nDelay, skill, level);
  if (delay > 0 && unit == GetControlUnit() && !(row->nAnim == kAnimSequence && (unit->nSeqFrame >> 8) != 0))
    ClientSetSkillDelayEnd(ClientGetGameFrame() + static_cast<u32>(std::min(delay, kMaxDelayFrames)));
  return 1;
}

i32 ClientSkillDoUsedSkill(Unit* unit) {
  Skill* used = unit && unit->pSkills ? UnitGetUsedSkill(unit) : nullptr;
  if (!used) return 0;
  return ClientSkillDo(unit, SkillsGetSkillId(used), SkillsGetLevel(unit, used, 1), 0);
}

void ClientSkillRunActiveStates(Unit* unit) {
  if (!unit || !sgptDataTables || !sgptDataTables->pActiveStates) return;
  for (i32 i = 0; i < sgptDataTables->nNumActiveStates; ++i) {
    const i32 state = sgptDataTables->pActiveStates[i];
    if (state >= sgtDataTables.nNumStates || !UnitHasState(unit, state)) continue;
    const StatesRecord* row = &sgtDataTables.ptStates[state];
    SkillCltFunc fn = DoSlot(row->nCltActiveFunc);
    if (!fn) continue;
    i32 skill = 0, level = 1;
    if (StatList* list = StatsGetListWithState(unit, state)) {
      skill = StatsListGetStat(list, kStatSkill, 0);
      level = StatsListGetStat(list, kStatLevel, 0);
    }
    fn(unit, skill, level);
  }
}

// ---- server messages ----

void ClientSkillShowEffect(Unit* unit, Unit* target, i32 skill, i32 level, i32 x, i32 y, u32 parameter) {
  const SkillsRecord* row = Row(skill);
  if (!unit || !row) return;
  const SavedTarget saved = Aim(unit, target, x, y, parameter, true);
  if (SkillCltFunc fn = DoSlot(row->nCltdofunc))
    if (fn(unit, skill, level)) AfterDo(unit, row);
  Restore(unit, saved);
}

void ClientSkillShowProgressiveEffect(Unit* unit, Unit* target, i32 skill, i32 level, i32 x, i32 y, u32 charge) {
  const SkillsRecord* row = Row(skill);
  if (!unit || !row) return;
  const i32 state = row->nAurastate, stat = row->nAurastat1;
  if (state < 0 || state >= sgtDataTables.nNumStates || !DataTablesGetItemStatCostRecord(stat)) return;
  StatList* list = StatsGetListWithState(unit, state);
  if (!list) {
    list = StatsAllocList(nullptr, 0, 0, unit->eType, unit->dwUnitId, __FILE__, __LINE__);
    if (!list) return;
    StatsListSetState(list, state);
    StatsListLinkToUnit(unit, list, 1);
    StatsListSetStat(list, stat, static_cast<i32>(charge), 0);
  }
  const SavedTarget saved = Aim(unit, target, x, y, charge, true);
  const i16 slots[3] = {row->nCltprgfunc1, row->nCltprgfunc2, row->nCltprgfunc3};
  if (Has(row, kPrgStack))
    for (u32 i = 1; i < charge && i <= 2; ++i)
      if (SkillCltFunc fn = DoSlot(slots[i - 1])) {
        StatsListSetStat(list, stat, static_cast<i32>(i), 0);
        fn(unit, skill, level);
      }
  StatsListSetStat(list, stat, static_cast<i32>(charge), 0);
  if (charge >= 1 && charge <= 3) {
    const i32 slot = slots[charge - 1];
    if (slot >= 0 && slot < SKILL_CLT_DO_FUNCS) {
      if (row->nCltmissile > 0) {
        if (Has(row, kLob)) {
          i32 tx, ty;
          UnitGetTargetPoint(unit, &tx, &ty);
          MakeArc(unit, row->nCltmissile, tx, ty, skill, level);
        } else {
          ClientSkillMissileToTarget(unit, row->nCltmissile, skill, level);
        }
        unit->dwFlags |= kDoneThisMode;
      }
      i32 result = 1;
      if (SkillCltFunc fn = DoSlot(slot))
        result = fn(unit, skill, level);
      else
        unit->dwFlags |= kDoneThisMode;
      if (result) AfterDo(unit, row);
    }
  }
  Restore(unit, saved);
}

i32 ClientSkillCastFromServer(Unit* unit, i32 skill, i32 level, Unit* target, i32 x, i32 y, i32 itemCast) {
  const SkillsRecord* row = Row(skill);
  if (!unit || !row) return 0;
  const u32 done = unit->dwFlags & kDoneThisMode;
  const SavedTarget saved = Aim(unit, target, x, y, 0, false);
  auto restore = [&] {
    Restore(unit, saved);
    unit->dwFlags = (unit->dwFlags & ~kDoneThisMode) | done;
  };
  if (Has(row, kItemCltCheckStart)) {
    const bool lifted = target && ClientUnitIsDead(target) && UnitHasState(target, kStateCorpseMark);
    if (lifted) UnitSetState(target, kStateCorpseMark, 0);
    const i32 ok = ClientSkillStartForUnit(unit, skill, level, kOwnSkill);
    if (!ok) {
      if (lifted) UnitSetState(target, kStateCorpseMark, 1);
      restore();
      return 0;
    }
    if (lifted) UnitSetState(target, kStateCorpseMark, 1);
  }
  Play(row->nItemCastSound >= 0 ? row->nItemCastSound : 0, unit, 0);
  if (row->nItemCastOverlay >= 0 && row->nItemCastOverlay < OverlayCount()) AddOverlay(unit, row->nItemCastOverlay);
  const i32 result = ClientSkillDo(unit, skill, level, itemCast);
  restore();
  return result;
}

i32 ClientSkillCastOnUnit(Unit* unit, i32 skill, i32 level, Unit* target, i32 itemCast) {
  if (!unit || !target) return 0;
  return ClientSkillCastFromServer(unit, skill, level, target, 0, 0, itemCast);
}

i32 ClientSkillCastAtPoint(Unit* unit, i32 skill, i32 level, i32 x, i32 y, i32 itemCast) {
  if (!unit || x == 0 || y == 0) return 0;
  return ClientSkillCastFromServer(unit, skill, level, nullptr, x, y, itemCast);
}

void ClientSkillApplyBonusLevels(Unit* unit, i32 amount, u32 element, u32 page) {
  if (!unit || !unit->pSkills) return;
  for (Skill* s = SkillsGetFirstSkill(unit->pSkills); s; s = s->pNextSkill) {
    const i32 id = SkillsGetSkillId(s);
    const SkillsRecord* row = Row(id);
    const SkillDescRecord* desc = row ? SkillsGetSkillDescRecord(id) : nullptr;
    if (!desc || SkillsGetLevel(unit, s, 1) <= 0 || !Has(row, kEnhanceable)) continue;
    if (element != 0 && row->nEType != element) continue;
    if (page != 4 && desc->nSkillPage != page + 1) continue;
    if (SkillsGetOwnerId(s) != kOwnSkill) continue;
    SkillsAddExtraLevels(unit, id, amount);
    if (Skill* own = SkillsGetSkillByIdAndOwner(unit, id, kOwnSkill); own && SkillsGetLevel(unit, own, 0) == 0)
      SkillsRefreshPassiveList(unit, id);
  }
  SkillsRefreshPassives(unit);
}

// ---- usability ----

i32 ClientSkillCheckUsable(Unit* unit, Skill* skill) {
  if (!unit || !skill) return SKILL_USE_NOT_IN_GAME;
  if (const i32 reason = SkillsCanUseSkill(unit, skill)) return reason;
  if (unit != GetControlUnit()) return SKILL_USE_OK;
  return ClientGetGameFrame() < ClientGetSkillDelayEnd() ? SKILL_USE_DELAY : SKILL_USE_OK;
}

namespace {
struct SkillTimer {
  u32 unitType, unitId;
  i32 skill, value;
  u32 frame;
  ClientSkillTimerFn fn;
};
std::vector<SkillTimer> gSkillTimers;
}  // namespace

void ClientSkillTimerAdd(u32 unitType, u32 unitId, i32 skill, i32 value, u32 frame, ClientSkillTimerFn fn) {
  if (fn) gSkillTimers.push_back({unitType, unitId, skill, value, frame, fn});
}

void ClientSkillTimersInit() {
  gSkillTimers.clear();
  ClientSkillMoveFxReset();
}

void ClientSkillTimersRun(u32 frame) {
  // A timer may set another: those due are taken out first.
  std::vector<SkillTimer> due;
  for (auto it = gSkillTimers.begin(); it != gSkillTimers.end();) {
    if (it->frame <= frame) {
      due.push_back(*it);
      it = gSkillTimers.erase(it);
    } else {
      ++it;
    }
  }
  for (const SkillTimer& t : due)
    if (Unit* unit = FindClientUnit(t.unitId, t.unitType)) t.fn(unit, t.skill, t.value);
}

u32 ClientSkillTimerCount() { return static_cast<u32>(gSkillTimers.size()); }

void ClientSkillRoomSetup(GameRoom*) {}
void ClientSkillRoomStart(GameRoom*) {}
