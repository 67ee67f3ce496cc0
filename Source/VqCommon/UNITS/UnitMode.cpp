/*
 * Decides what a unit's mode means and turns it into an animation rate and a movement velocity.
 * Mode tests first resolve the form the unit shows, so a shape-shifted player is judged by that
 * form's type, class and mode. UnitSetMode stores a new mode, refreshes the states and hands over
 * to UnitStartModeAnimation, which resets the frame, adds run speed where needed and calls
 * UnitSetAnimData for players and monsters. That last step reads the stats as they stand, so stat
 * lists must be linked before it runs. Frame positions carry 8 fraction bits: 0x100 is one whole
 * frame.
 */
#include "VqCommon/UNITS/UnitMode.h"

#include <algorithm>
#include <cstdint>

#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/DATATBLS/AnimData.h"
#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DATATBLS/States.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitAnim.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"

namespace {

// Bits by column: skill move, move, skill attack, attack, death.
enum : u8 { SM = 1 << UNITMODE_SKILL_MOVE, MV = 1 << UNITMODE_MOVE, SA = 1 << UNITMODE_SKILL_ATTACK,
            AT = 1 << UNITMODE_ATTACK, DE = 1 << UNITMODE_DEATH };

constexpr u8 kPlayerModes[NUM_PLAYER_MODES] = {
    DE, 0, MV, MV, 0, 0, MV, AT, AT, 0, 0, AT, AT, SM | SA, SM | SA, SM | SA, SM | SA, DE, SM | SA, 0};
// Modes 8 to 11 carry the move bit here but not in kMonsterModes2, so from class 410 on they count
// as moving only through the skill flags tested in Moving.
constexpr u8 kMonsterModes[NUM_MONSTER_MODES_TABLE] = {
    DE, 0, MV, 0, AT, AT, 0, 0, SM | MV | SA, SM | MV | SA, SM | MV | SA, SM | MV | SA, DE, 0, SM | SA, MV};
// Monsters from this class on use the second table.
constexpr i32 kSecondTableClass = 410;
constexpr u8 kMonsterModes2[NUM_MONSTER_MODES_TABLE] = {
    DE, 0, MV, 0, AT, AT, 0, 0, SM | SA, SM | SA, SM | SA, SM | SA, DE, 0, SM | SA, MV};

constexpr u32 kSkillFlagMoves = 0x1;
constexpr u32 kSkillFlagHeld = 0x1000;
constexpr i32 kSkillFlagUseAttackRate = 19;
constexpr i32 kSeqtransCast = 10;

struct SpeedStat {
  // The cap is what the bonus approaches but never reaches as the stat grows; the stat itself is
  // not limited.
  i32 stat;
  i32 cap;
};
// Ordered like the enum below, whose values index this table in UnitGetSpeedBonus; the two must
// change together.
constexpr SpeedStat kSpeedStats[5] = {{93, 120}, {99, 120}, {105, 120}, {102, 120}, {96, 150}};
enum { kSpeedAttack, kSpeedGetHit, kSpeedCast, kSpeedBlock, kSpeedMove };

constexpr i32 kStateBlockBoost = 101;
constexpr i32 kStateFlagMeleeOnly = 38;
constexpr i32 kMonsterBaseMover = 110;
constexpr i32 kKnockbackVelocity = 0x1000;

// What the unit looks like: its form while shape-shifted.
struct Shown {
  u32 type;
  i32 classId;
  u32 mode;
};

// Type, class and mode are replaced together, because a mode number has a meaning only with its
// type.
Shown ShownOf(Unit* unit) {
  Shown s{unit->eType, unit->dwClassId, unit->dwMode};
  if (unit->dwFlagsEx & UNIT_FLAGEX_SHAPESHIFTED) {
    i32 monsterForm = unit->eType == UNIT_MONSTER, formClass = unit->dwClassId;
    UnitGetTransformForm(unit, &monsterForm, &formClass, &s.mode, 0, 0);
    s.type = monsterForm ? UNIT_MONSTER : UNIT_PLAYER;
    s.classId = formClass;
  }
  return s;
}

bool HasColumn(const Shown& s, i32 column) { return UnitModeTableGet(s.type, s.classId, s.mode, column) != 0; }

// NPC monsters move in walk and run only, whatever the tables say. For the rest the move bit
// settles it; a skill-move mode such as player mode 18 also needs a used skill with flag 0x1 and
// without 0x1000.
bool Moving(Unit* unit, const Shown& s) {
  if (s.type != UNIT_PLAYER && s.type != UNIT_MONSTER) ERROR_HALT(__LINE__);
  if (s.type == UNIT_MONSTER && DataTablesMonStatsHasFlag(s.classId, MONSTATS_FLAG_NPC))
    return s.mode == MONMODE_WALK || s.mode == MONMODE_RUN;
  if (HasColumn(s, UNITMODE_MOVE)) return true;
  const u32 flags = SkillsGetFlags(unit->pSkills ? unit->pSkills->pUsedSkill : nullptr);
  return (flags & kSkillFlagMoves) && !(flags & kSkillFlagHeld) && HasColumn(s, UNITMODE_SKILL_MOVE);
}

const SkillsRecord* UsedRow(Unit* unit) {
  return unit->pSkills && unit->pSkills->pUsedSkill ? unit->pSkills->pUsedSkill->pSkillsTxt : nullptr;
}

// Flag 19 is bit 3 of byte 2 (19 / 8 = 2, 19 % 8 = 3). A null row has no flags.
bool RowFlag(const SkillsRecord* row, i32 flag) { return row && (row->abFlags[flag / 8] >> (flag % 8)) & 1; }

bool AttackRate(Unit* unit, const Shown& s) {
  if (s.type != UNIT_PLAYER && s.type != UNIT_MONSTER) ERROR_HALT(__LINE__);
  if (HasColumn(s, UNITMODE_ATTACK)) return true;
  return RowFlag(UsedRow(unit), kSkillFlagUseAttackRate) && HasColumn(s, UNITMODE_SKILL_ATTACK);
}

// Takes one mode per type because the numbers differ: 3 is run for a player but get hit for a
// monster.
bool Is(const Shown& s, u32 playerMode, u32 monsterMode) {
  return (s.type == UNIT_PLAYER && s.mode == playerMode) || (s.type == UNIT_MONSTER && s.mode == monsterMode);
}

// A player's sequence also counts as a cast when the used skill's nSeqtrans is 10, the number of
// PLRMODE_CAST.
bool Cast(Unit* unit, const Shown& s) {
  if (s.type == UNIT_PLAYER) {
    const SkillsRecord* row = UsedRow(unit);
    return s.mode == PLRMODE_CAST || (s.mode == PLRMODE_SEQUENCE && row && row->nSeqtrans == kSeqtransCast);
  }
  return s.type == UNIT_MONSTER && s.mode == MONMODE_CAST;
}

// Clamps while the value is still 64 bits wide; narrowing to the 16-bit field first could wrap a
// large rate.
i16 ClampRate(i64 rate) { return static_cast<i16>(rate < 0 ? 0 : rate > UNIT_ANIM_MAX_RATE ? UNIT_ANIM_MAX_RATE : rate); }

i32 Clamp(i32 v, i32 lo, i32 hi) { return v < lo ? lo : v > hi ? hi : v; }

// A negative percentage would be a huge unsigned product: it animates at 0.
i64 Percent(i64 base, i64 v) { return v <= 0 || base <= 0 ? 0 : base * v / 100; }

i32 MoveAnimRate(const Shown& s) {
  if (s.type == UNIT_PLAYER) return s.mode == PLRMODE_RUN ? 101 : 213;
  const MonStatsRecord* row = DataTablesGetMonStatsRecord(s.classId);
  if (!row) return 0;
  return s.mode == MONMODE_RUN ? row->wRunSpeed : row->wWalkSpeed;
}

// Velocity with 8 fraction bits. A running player also starts from the walk velocity; the stat
// list of UnitAddRunSpeedStats supplies the difference.
i32 BaseVelocity(const Shown& s) {
  if (s.type == UNIT_PLAYER) {
    const CharStatsRecord* row = DataTablesGetCharStatsRecord(s.classId);
    return row ? row->nWalkVelocity << 8 : 0;
  }
  const MonStatsRecord* row = DataTablesGetMonStatsRecord(s.classId);
  return row ? row->nVelocity * 256 : 0;
}

// Goes by the real type, not the shown one, since the type decides what hPath points to.
UnitPath* MoverPath(Unit* unit) {
  return unit->eType == UNIT_PLAYER || unit->eType == UNIT_MONSTER || unit->eType == UNIT_MISSILE
             ? static_cast<UnitPath*>(unit->hPath)
             : nullptr;
}

i32 ItemStat68(Unit* item) { return StatsGetUnitStat(item, STATS_ATTACK_RATE, 0); }

// nSeqRate follows for casts and attacks only; in other modes it keeps its former value.
void SetRates(Unit* unit, i64 rate, bool sequence) {
  unit->nAnimRate = ClampRate(rate);
  if (sequence) unit->nSeqRate = unit->nAnimRate;
}

// The row's arrays are indexed by mode, so the mode is checked before the row is handed out.
const ObjectsRecord* ObjectRow(Unit* unit) {
  if (unit->dwMode >= NUM_OBJECT_MODES_ANIM) ERROR_HALT(__LINE__);
  const ObjectsRecord* row = ObjectGetTxt(unit);
  if (!row) ERROR_HALT(__LINE__);
  return row;
}

}  // namespace

// Player mode 13 holds SM | SA = 5: column 2 gives (5 >> 2) & 1 = 1, column 1 gives 0. The range
// checks keep both the shift and the table index valid.
i32 UnitModeTableGet(u32 type, i32 classId, u32 mode, i32 column) {
  if (column < 0 || column > UNITMODE_DEATH) return 0;
  if (type == UNIT_PLAYER) return mode < NUM_PLAYER_MODES ? (kPlayerModes[mode] >> column) & 1 : 0;
  if (type != UNIT_MONSTER || mode >= NUM_MONSTER_MODES_TABLE) return 0;
  return ((classId >= kSecondTableClass ? kMonsterModes2 : kMonsterModes)[mode] >> column) & 1;
}

i32 UnitModeIsMoving(Unit* unit) { return unit && Moving(unit, ShownOf(unit)); }
i32 UnitModeUsesAttackRate(Unit* unit) { return unit && AttackRate(unit, ShownOf(unit)); }
i32 UnitModeIsDeath(Unit* unit) { return unit && HasColumn(ShownOf(unit), UNITMODE_DEATH); }
i32 UnitModeIsGetHit(Unit* unit) { return unit && Is(ShownOf(unit), PLRMODE_GETHIT, MONMODE_GETHIT); }
i32 UnitModeIsBlock(Unit* unit) { return unit && Is(ShownOf(unit), PLRMODE_BLOCK, MONMODE_BLOCK); }
i32 UnitModeIsKnockback(Unit* unit) { return unit && Is(ShownOf(unit), PLRMODE_KNOCKBACK, MONMODE_KNOCKBACK); }
i32 UnitModeIsCast(Unit* unit) { return unit && Cast(unit, ShownOf(unit)); }

// With cap 120, a stat of 40 gives 4800 / 160 = 30 and a stat of 120 gives 60. Penalties grow
// faster than bonuses: -30 gives -3600 / 90 = -40.
i32 UnitGetSpeedBonus(Unit* unit, i32 index) {
  if (index < 0 || index > 4) return 0;
  const i64 v = StatsGetUnitStatFast(unit, kSpeedStats[index].stat, 0);
  const i64 cap = kSpeedStats[index].cap;
  // A value of exactly -cap would divide by zero: no bonus.
  if (v == 0 || cap + v == 0) return 0;
  return static_cast<i32>(cap * v / (cap + v));
}

i32 UnitSetMode(Unit* unit, u32 mode) {
  if (!unit || unit->eType == UNIT_ROOMTILE) return 0;
  // Setting the same mode again does not restart the animation; it only marks the unit changed.
  if (unit->dwMode == mode) {
    if (!(unit->eType == UNIT_MONSTER && mode == MONMODE_NEUTRAL)) {
      UnitMarkChanged(unit);
      unit->dwFlags |= UNIT_FLAG_CHANGED;
    }
    return 0;
  }
  UnitMarkChanged(unit);
  unit->dwFlags |= UNIT_FLAG_CHANGED;
  // The mode must be stored first, because UnitStartModeAnimation reads it back from the unit to
  // choose the animation and rates.
  unit->dwMode = mode;
  StatsUpdateUnitStates(unit);
  UnitStartModeAnimation(unit);
  return 1;
}

void UnitAddRunSpeedStats(Unit* unit, i32 charClass) {
  const CharStatsRecord* row = DataTablesGetCharStatsRecord(charClass);
  if (!unit || !row || row->nWalkVelocity == 0) return;
  StatList* list = StatsAllocList(unit->pMemPool, STATLIST_REMOVE_PENDING, 0, unit->eType, unit->dwUnitId, __FILE__,
                                  __LINE__);
  // The excess of run over walk in percent: walk 6 and run 9 give 900 / 6 - 100 = 50. A velocity
  // stat of 100 then becomes 150, and 150 percent of walk 6 is run 9.
  StatsListSetStat(list, STATS_VELOCITY, row->nRunVelocity * 100 / row->nWalkVelocity - 100, 0);
  StatsListLinkToUnit(unit, list, 1);
}

i32 UnitGetLoopStartFrame(Unit* unit) {
  if (!unit) return 0;
  const Shown s = ShownOf(unit);
  // Only player classes 0 and 1 in modes 7, 8, 11 and 12 skip frames. Weapon class number 0, which
  // also stands for no weapon, starts at frame 1, numbers 2 to 6 at frame 2, others at 0.
  if (s.type != UNIT_PLAYER || (s.classId != 0 && s.classId != 1) || !HasColumn(s, UNITMODE_ATTACK)) return 0;
  Unit* weapon = UnitGetWeaponForSkill(unit, 1);
  const i32 number = weapon ? ITEMSGetWeaponClassNumber(weapon) : 0;
  if (number == 0) return 1;
  return number >= 2 && number <= 6 ? 2 : 0;
}

i32 UnitGetModeStartFrame(Unit* unit) { return UnitGetLoopStartFrame(unit); }

// The first matching branch wins, so the order matters: a cast sequence never gets the attack
// rate, and a monster mode with both move and skill-attack bits is treated as moving. Objects and
// missiles must not be passed in, as Moving halts on them.
void UnitSetAnimData(Unit* unit, const char*, int) {
  if (!unit || unit->eType == UNIT_ITEM || unit->eType == UNIT_ROOMTILE) return;
  const Shown s = ShownOf(unit);
  UnitSetAnimDataRecord(unit, s.type, s.classId, s.mode);
  const i64 speed = unit->pAnimData ? unit->pAnimData->dwSpeed : 0;
  if (Cast(unit, s)) {
    // Only the upper end is limited here; Percent turns a zero or negative percentage into rate 0.
    // A bonus of 60 plays at 160 percent, one of 90 at 175.
    SetRates(unit, Percent(speed, Clamp(100 + UnitGetSpeedBonus(unit, kSpeedCast), INT32_MIN, 175)), true);
  } else if (Is(s, PLRMODE_BLOCK, MONMODE_BLOCK)) {
    const i64 v = UnitGetSpeedBonus(unit, kSpeedBlock) + (UnitHasState(unit, kStateBlockBoost) ? 100 : 50);
    const i64 rate = Percent(speed, v);
    // Unlike the other modes, a block never gets rate 0, even when a penalty uses up the base
    // percentage.
    SetRates(unit, rate < 1 ? 1 : rate, false);
  } else if (Is(s, PLRMODE_GETHIT, MONMODE_GETHIT)) {
    SetRates(unit, Percent(speed, UnitGetSpeedBonus(unit, kSpeedGetHit) + 50), false);
  } else if (Is(s, PLRMODE_KNOCKBACK, MONMODE_KNOCKBACK)) {
    // Knockback ignores the speed stats: both the animation rate and the path velocity are fixed
    // for the shown form.
    SetRates(unit, MoveAnimRate(s), false);
    if (UnitPath* path = MoverPath(unit)) PathSetVelocity(path, kKnockbackVelocity);
  } else if (Moving(unit, s)) {
    UnitPath* path = MoverPath(unit);
    if (!path) return;
    // Stat and bonus add up to one percentage that drives both animation and path, keeping them in
    // proportion. The floor of 25 keeps a heavily slowed unit at a quarter of its base speed.
    const i64 v = std::max<i64>(static_cast<i64>(StatsGetUnitStatFast(unit, STATS_VELOCITY, 0)) +
                                    UnitGetSpeedBonus(unit, kSpeedMove), 25);
    SetRates(unit, static_cast<i64>(MoveAnimRate(s)) * v / 100, false);
    const i64 velocity = static_cast<i64>(BaseVelocity(s)) * v / 100;
    PathSetVelocity(path, static_cast<i32>(std::clamp<i64>(velocity, INT32_MIN, INT32_MAX)));
  } else if (AttackRate(unit, s)) {
    // Must precede the stat read below, since a dual-wielder's stats depend on which weapon is
    // active.
    UnitActivateWeaponStats(unit, 1);
    i64 v = static_cast<i64>(StatsGetUnitStatFast(unit, STATS_ATTACK_RATE, 0)) + UnitGetSpeedBonus(unit, kSpeedAttack);
    if (UnitCanDualWield(unit) && unit->pInventory) {
      Unit* a = INVENTORYGetItemFromBodyLoc(unit->pInventory, 4);
      Unit* b = INVENTORYGetItemFromBodyLoc(unit->pInventory, 5);
      if (a && b && ITEMSIsActive(a) && ITEMSIsActive(b)) {
        const i64 sa = ItemStat68(a), sb = ItemStat68(b);
        // Replaces the first weapon's own rate, taken as already part of v, by the average of
        // both: rates 20 and 0 change v by 10 - 20 = -10.
        v += (sa + sb) / 2 - sa;
      }
    }
    // Tests the real type and mode, so a shape-shifted player is judged by its own mode here. The
    // deduction comes before the clamp, so the result still stays within 15 to 175.
    if (unit->eType == UNIT_PLAYER && unit->dwMode == PLRMODE_SEQUENCE) v -= 30;
    v = v < 15 ? 15 : v > 175 ? 175 : v;
    i64 base = speed;
    if (StatsUnitHasStateFlag(unit, kStateFlagMeleeOnly)) {
      // A result of 0 means no replacement, and the animation record's speed stays the base.
      const i32 disguised = SkillsGetDisguisedAttackRate(unit);
      if (disguised) base = disguised;
    }
    SetRates(unit, Percent(base, v), true);
  } else if (HasColumn(s, UNITMODE_DEATH)) {
    SetRates(unit, speed, false);
  } else {
    SetRates(unit, Percent(speed, Clamp(StatsGetUnitStatFast(unit, STATS_OTHER_RATE, 0), 15, 175)), false);
  }
}

i32 UnitStartModeAnimation(Unit* unit) {
  if (!unit) ERROR_HALT(__LINE__);
  const MissilesRecord* missile = nullptr;
  if (unit->eType == UNIT_MISSILE) {
    missile = DataTablesGetMissileRecord(unit->dwClassId);
    // Returns before anything on the unit is changed.
    if (!missile) return 0;
  }
  unit->nAnimEvent = 0;
  // Objects and some items overwrite this below; the start frame is 0 for all but attacking
  // players.
  unit->nAnimFrame = UnitGetLoopStartFrame(unit) << 8;
  const Shown s = ShownOf(unit);
  auto plain = [unit] {
    unit->hAnimSequence = nullptr;
    UnitSetAnimData(unit, __FILE__, __LINE__);
    unit->nFrameCount = unit->pAnimData ? static_cast<i32>(unit->pAnimData->dwFrames << 8) : 0;
  };
  auto sequence = [unit, &plain] {
    unit->hAnimSequence = nullptr;
    UnitStartSequence(unit);
    // The sequence is cleared beforehand, so a null handle here means that UnitStartSequence set
    // none.
    if (!unit->hAnimSequence) return plain();  // no sequence for this skill: the mode's own animation
    UnitSetAnimData(unit, __FILE__, __LINE__);
  };
  switch (s.type) {
    case UNIT_PLAYER:
      // The list has to be linked before the animation call, which reads the velocity stat.
      if (s.mode == PLRMODE_RUN || s.mode == PLRMODE_KNOCKBACK) UnitAddRunSpeedStats(unit, s.classId);
      if (s.mode == PLRMODE_SEQUENCE)
        sequence();
      else
        plain();
      break;
    case UNIT_MONSTER:
      // A disguised player runs by its own class's run and walk ratio, not by the class of the
      // monster it shows.
      if (unit->eType == UNIT_PLAYER && UnitIsDisguised(unit) && (s.mode == MONMODE_KNOCKBACK || s.mode == MONMODE_RUN))
        UnitAddRunSpeedStats(unit, unit->dwClassId);
      if (s.mode == MONMODE_SEQUENCE)
        sequence();
      else
        plain();
      break;
    case UNIT_OBJECT: {
      const ObjectsRecord* row = ObjectRow(unit);
      const u32 m = unit->dwMode;
      unit->nFrameCount = row->nFrameCnt[m];
      unit->nAnimFrame = row->nStart[m] << 8;
      i32 rate = row->nFrameDelta[m];
      // Unsynchronised objects of one kind do not animate in step.
      if (row->nSync == 0) rate = rate - (rate >> 4) + static_cast<i32>(SeedRoll(&unit->tSeed, rate >> 3));
      unit->nAnimRate = ClampRate(rate);
      break;
    }
    case UNIT_MISSILE:
      // A table rate of 1024 is one frame, 256 in the unit's scale.
      unit->nAnimRate = ClampRate(missile->nAnimRate * 256 / 1024);
      unit->nFrameCount = missile->nAnimLen << 8;
      break;
    case UNIT_ITEM:
      // Mode 3 rests on frame 16, the last of 17, with rate 0; mode 5 plays those 17 frames from
      // frame 0.
      if (unit->dwMode == 3) {
        unit->nAnimRate = 0;
        unit->nFrameCount = 17 << 8;
        unit->nAnimFrame = 16 << 8;
      } else if (unit->dwMode == 5) {
        unit->nAnimRate = 0x100;
        unit->nFrameCount = 17 << 8;
      }
      break;
    default:
      break;
  }
  return 1;
}

i32 UnitModeHasCollision(Unit* unit) {
  if (!unit || unit->eType != UNIT_OBJECT) return 1;
  const ObjectsRecord* row = ObjectGetTxt(unit);
  // A missing row or a mode out of range counts as colliding instead of halting as ObjectRow does.
  return row && unit->dwMode < NUM_OBJECT_MODES_ANIM ? row->nHasCollision[unit->dwMode] : 1;
}

// Narrower than UnitModeIsMoving: it ignores the shown form, the mode tables and the skill flags.
i32 UnitIsInMovingMode(Unit* unit) {
  if (!unit) return 0;
  switch (unit->eType) {
    case UNIT_MISSILE:
      ERROR_HALT(__LINE__);
    case UNIT_PLAYER: {
      const u32 m = UnitGetAnimOrSeqMode(unit);
      return m == PLRMODE_WALK || m == PLRMODE_RUN || m == PLRMODE_TOWNWALK;
    }
    case UNIT_MONSTER: {
      const u32 m = unit->dwMode;
      if (m == MONMODE_WALK || m == MONMODE_RUN) return 1;
      const MonStatsRecord* row = DataTablesGetMonStatsRecord(unit->dwClassId);
      // Monsters whose base id is 110 also move in their first two skill modes.
      return (m == MONMODE_SKILL1 || m == MONMODE_SKILL2) && row && row->wBaseId == kMonsterBaseMover;
    }
    default:
      return 0;
  }
}

BOOL UnitIsInMovingModeBool(Unit* unit) { return UnitIsInMovingMode(unit) ? 1 : 0; }

// Either output pointer may be null when the caller needs just one value.
void PlayerGetClassVelocities(i32, i32 charClass, i32* walk, i32* run) {
  const CharStatsRecord* row = DataTablesGetCharStatsRecord(charClass);
  if (walk) *walk = row ? row->nWalkVelocity : 0;
  if (run) *run = row ? row->nRunVelocity : 0;
}
