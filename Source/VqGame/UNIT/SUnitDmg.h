// Hits and damage on the server: whether an attack lands (the hit roll), the
// record of one hit and the pipeline that fills it (rolled from the
// attacker's stats, cut by the defender's resistances, kept as the
// attacker's pending hit until the action frame resolves it), what the hit
// does to the defender's life, mana and stamina and the effect states it
// leaves (stun, cold, freeze, poison, burning), the defender's reaction
// (get hit, knockback, block, death) and the killing of a monster. Every
// roll steps the seed of the unit named with it. Runs inside one game's
// frame under its lock; missing units make every entry a no-op.
#pragma once

#include <atomic>

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;

// Control flags (DamageRecord::dwHitFlags).
enum : u32 {
  DMG_HIT_NO_PHYSICAL = 0x0001,
  DMG_HIT_COMPUTED = 0x0002,  // the prepare step does not roll again
  DMG_HIT_NO_LIFE_LEECH = 0x0004,
  DMG_HIT_NO_MANA_LEECH = 0x0008,
  DMG_HIT_NO_STAMINA_DRAIN = 0x0010,
  DMG_HIT_ROLLED = 0x0020,
  DMG_HIT_SKIP_HOOKS_6 = 0x0080,
  DMG_HIT_IGNORE_UNDEAD = 0x0100,
  DMG_HIT_IGNORE_DEMON = 0x0200,
  DMG_HIT_IGNORE_OTHER = 0x0400,
  DMG_HIT_NOT_HOSTILE = 0x1000,  // applies between units that are not hostile
};

// Result flags (DamageRecord::wResultFlags).
enum : u16 {
  DMG_RESULT_HIT = 0x0001,
  DMG_RESULT_KILL = 0x0002,
  DMG_RESULT_GETHIT = 0x0004,
  DMG_RESULT_KNOCKBACK = 0x0008,
  DMG_RESULT_BLOCK = 0x0010,
  DMG_RESULT_NO_HOOKS = 0x0020,
  DMG_RESULT_DODGE = 0x0080,
  DMG_RESULT_AVOID = 0x0100,
  DMG_RESULT_EVADE = 0x0200,
  DMG_RESULT_CRITICAL = 0x2000,
  DMG_RESULT_SOFT = 0x4000,  // no reaction: the defender is only marked for an update
  DMG_RESULT_TYPE_BLOCK = 0x8000,
};

// Avoid codes of the block and avoid rolls.
enum : i32 {
  DMG_AVOID_NONE = 0,
  DMG_AVOID_SHIELD = 0x1,
  DMG_AVOID_MISSILE = 0x2,
  DMG_AVOID_DODGE = 0x4,
  DMG_AVOID_EVADE = 0x8,
  DMG_AVOID_TYPE_BLOCK = 0x10,
};

// Life, mana, stamina and every amount below carry 8 fraction bits; lengths
// are frames. In memory only.
struct DamageRecord {
  u32 dwHitFlags;
  u16 wResultFlags;
  i32 nDam;
  i32 nDamPct;  // added to the attacker's own physical percent
  i32 nFire;
  i32 nBurnDam;  // per frame
  i32 nBLen;
  i32 nLigt;
  i32 nMagc;
  i32 nCold;
  i32 nPois;  // also the poison's life loss per frame
  i32 nPLen;
  i32 nCLen;
  i32 nFLen;
  i32 nLife;  // leech percent of a player or hireling attacker, life drained by a monster
  i32 nMana;
  i32 nStam;
  i32 nSLen;
  i32 nAbsorbLife;  // given back to the defender
  i32 nLifeDam;     // what the defender loses
  i32 nReduceScale;  // of the flat reductions, 1024 full (0 or less full)
  u32 dwHitClass;    // low 4 bits the hit class, bits 4-7 the element
  u8 bHitClassSet;
  u8 bConvElem;  // 0 none, 1-12
  i32 nConvPct;
  i32 nHitOverlay;
};

// One row per damage kind: which field it is, the stats that resist, pierce
// and absorb it, its flat reduction (0 none, 1 stat 34, 2 stat 35), whether
// it drains, whether the overall damage percent applies, its name and a byte.
struct DamageTypeRow {
  i32 DamageRecord::*pField;
  i32 nResistStat;
  i32 nMaxResistStat;
  i32 nPierceStat;
  i32 nAbsorbPctStat;
  i32 nAbsorbFlatStat;
  u8 nReduction;
  u8 bDrain;
  u8 bPercent;
  const char* szName;
  u8 nByte;
};
inline constexpr i32 DAMAGE_TYPE_ROWS = 12;
extern const DamageTypeRow DamageTypeTable[DAMAGE_TYPE_ROWS];

// A hit an attacker prepared, waiting for its action frame; from the game's
// pool, newest first in the attacker's list (Unit::ptPendingHits).
struct PendingHit {
  KGAMEDATA* pGame;
  u32 dwAttackerType;
  u32 dwAttackerId;
  u32 dwDefenderType;
  u32 dwDefenderId;
  DamageRecord tRecord;
  PendingHit* pNext;
};

// The byte counter that rotates the element a hit shows, shared by all games.
extern std::atomic<u8> gHitEffectCounter;

// ---- the hit roll ----
// Result flags of an attack (0 when it cannot land: not both players or
// monsters, not hostile, out of reach).
u16 SUnitDmgRollHit(KGAMEDATA* game, Unit* attacker, Unit* defender, i32 bonus, i32 reach);
// 1 hit, 0 miss; a hit may put state 52 on the defender.
i32 SUnitDmgRollToHit(Unit* attacker, Unit* defender, i32 bonus, BOOL missile);
// The avoid code (DMG_AVOID_*).
i32 SUnitDmgRollBlock(KGAMEDATA* game, Unit* attacker, Unit* defender, BOOL missile, BOOL shield);
i32 SUnitDmgRollAvoid(KGAMEDATA* game, Unit* attacker, Unit* defender, BOOL missile);
// The block percent of the unit's stat 348 entries for the item type it holds.
i32 SUnitDmgGetItemTypeBlock(Unit* unit);
// The to-hit chance of the roll (5-95), without rolling.
i32 SUnitDmgGetToHitChance(Unit* attacker, Unit* defender, i32 bonus, BOOL missile);

// ---- preparing and resolving ----
// Rolls and resists the record (unless it is already computed), decides the
// kill flag and queues it as the attacker's pending hit on the defender.
void SUnitDmgCheckFatal(KGAMEDATA* game, Unit* attacker, Unit* defender, DamageRecord* record, BOOL weaponless);
// Fills the record from the attacker's stats; scale in 1/128 (0 means 128).
void SUnitDmgRollDamage(KGAMEDATA* game, Unit* attacker, Unit* defender, DamageRecord* record, BOOL weaponless,
                        u8 scale);
i32 SUnitDmgRollPhysical(Unit* attacker, BOOL withWeapon, Unit* weapon, i32 min, i32 max, i32 bonus, i32 base,
                         i32 scale);
i32 SUnitDmgRollStatRange(Unit* attacker, i32 minStat, i32 maxStat, i32 percentStat, i32 pmin, i32 pmax, i32 base);
i32 SUnitDmgRollRange(Unit* unit, i32 base, i32 min, i32 max, i32 pmin, i32 pmax);
void SUnitDmgApplyResistances(KGAMEDATA* game, Unit* attacker, Unit* defender, DamageRecord* record);
// The overall percent the defender takes of the attacker's damage.
i32 SUnitDmgGetDamagePercent(KGAMEDATA* game, Unit* attacker, Unit* defender);
// The defender's resistance to a damage row after pierce, difficulty and caps.
i32 SUnitDmgGetResistance(KGAMEDATA* game, Unit* attacker, Unit* defender, const DamageTypeRow& row);
// resolved (may be null) receives the record as it was applied.
void SUnitDmgResolvePendingHit(KGAMEDATA* game, Unit* attacker, Unit* defender, DamageRecord* resolved = nullptr);
// compute: the resistance step still has to run.
void SUnitDmgApplyDamage(KGAMEDATA* game, Unit* attacker, Unit* defender, BOOL compute, DamageRecord* record);
DamageRecord* SUnitDmgGetPendingHit(Unit* attacker, Unit* defender);
// Every pending hit of the unit; SUnitSetMode calls it on each mode change,
// so an interrupted attack never resolves.
void SUnitDmgClearPendingHits(KGAMEDATA* game, Unit* unit);
// The same when the unit is released.
void SUnitDmgFreePending(KGAMEDATA* game, Unit* unit);
void SUnitDmgRemovePendingHit(KGAMEDATA* game, Unit* attacker, Unit* defender);
// 1 when any unit around (x, y) was hit; find flags 0 mean 0x583. The source
// acts for its owner, or for itself without one; a null filter takes every
// hostile unit.
using SUnitDmgAreaFilter = BOOL (*)(KGAMEDATA* game, Unit* source, Unit* unit);
i32 SUnitDmgDamageArea(KGAMEDATA* game, Unit* source, i32 x, i32 y, i32 radius, const DamageRecord* record,
                       BOOL hitOwner, BOOL hitOwnerOwner, SUnitDmgAreaFilter filter, u32 flags);
void SUnitDmgAddLife(Unit* unit, i32 amount);
void SUnitDmgAddMana(Unit* unit, i32 amount);
// Less than one point left becomes 0.
void SUnitDmgDrainMana(Unit* unit, i32 amount);
void SUnitDmgDrainStamina(Unit* unit, i32 amount);
void SUnitDmgAddSkillDamage(KGAMEDATA* game, Unit* unit, i32 skill, i32 level, DamageRecord* record);
void SUnitDmgSetSkillDamage(KGAMEDATA* game, Unit* unit, i32 skill, i32 level, DamageRecord* record);

// ---- hit results, effect states and kills ----
void SUnitDmgApplyHitResult(KGAMEDATA* game, Unit* attacker, Unit* defender, DamageRecord* record);
// petFlag: a player's pet that dies tells its owner.
void SUnitDmgKillUnit(KGAMEDATA* game, Unit* victim, Unit* killer, BOOL petFlag);
// A watcher of every kill (tools): the victim, its killer (or null) and the
// missile whose hit killed it (or null). It runs on the game's thread and
// must change nothing.
using SUnitDmgKillWatcher = void (*)(KGAMEDATA* game, Unit* victim, Unit* killer, Unit* missile);
void SUnitDmgSetKillWatcher(SUnitDmgKillWatcher watcher);
// The missile whose hit the game's thread is applying, for the watcher.
void SUnitDmgSetHitMissile(Unit* missile);
// 1 when the defender does not play get hit.
i32 SUnitDmgSkipGetHit(Unit* defender, const DamageRecord* record, i32 hitClass);
u32 SUnitDmgPickHitEffect(const DamageRecord* record, i32 hitClass);
void SUnitDmgApplyStun(Unit* attacker, i32 length, Unit* defender);
void SUnitDmgApplyCold(Unit* attacker, i32 length, Unit* defender);
void SUnitDmgApplyFreeze(Unit* attacker, i32 length, Unit* defender);
void SUnitDmgApplyPoison(Unit* attacker, i32 damage, i32 length, Unit* defender);
void SUnitDmgApplyBurning(Unit* attacker, i32 damage, i32 length, Unit* defender);
// The cold effect of a unit: a monster's column for the difficulty, -50 for
// others.
i32 SUnitDmgGetColdEffect(KGAMEDATA* game, Unit* unit);
