/*
 * Keeps a linked list of event hooks on each unit and runs those whose kind matches when something
 * happens to it. Item stats install and remove hooks as their values change, using the event kinds
 * and function rows in ItemStatCost. The callbacks take the packed stat key as their argument and
 * read the carrier's current value on each event, so a hook holds no amount that could go stale.
 * Most then roll against the carrier's seed and act on the other unit or edit the caller's damage
 * record. One callback instead plants a one-shot hook on a monster, which later raises a new
 * monster from its corpse.
 */
#include "VqGame/UNIT/SUnitEvent.h"

#include <algorithm>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/Monsters/Monsters.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/Ai/AiGeneral.h"
#include "VqGame/Ai/AiTatics.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/Targets.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/MONSTER/MonsterSpawn.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

constexpr u32 kFlagAttackable = 0x4;
constexpr i32 kStatLevel = 12;
constexpr i32 kStatLifeLossCut = 36;
constexpr i32 kStatMonsterBonus = 100;
constexpr i32 kStatSlowRun = 67;
constexpr i32 kStatSlowWalk = 68;
constexpr i32 kStatSlowAttack = 69;
constexpr i32 kStatRegen = 74;
constexpr i32 kStateSlow = 24;
constexpr i32 kStateDrain = 62;
constexpr i32 kState172 = 172;
constexpr u32 kTypeFlag2 = 2;
constexpr u32 kTypeFlag12 = 12;
constexpr i32 kOverlayMana = 152;
constexpr i32 kOverlayLife = 151;
constexpr i32 kOverlayLifeTaken = 147;
constexpr i32 kSkillItemCurse = 71;
constexpr i32 kAiTakeOverRow = 130;
constexpr i32 kSkillsFlagItemTgtDo = 29;

// The stat id sits in the high 16 bits of the key and the layer in the low 16: 0x00500003 reads
// stat 80, layer 3. The shift goes through u32 so that a key with its top bit set does not
// sign-extend.
i32 Value(Unit* carrier, i32 arg1) {
  return StatsGetUnitStat(carrier, static_cast<i32>(static_cast<u32>(arg1) >> 16), arg1 & 0xFFFF);
}
i32 Level(Unit* u) { return u ? StatsGetUnitStat(u, kStatLevel, 0) : 0; }
i32 Roll(Unit* carrier, i32 n) { return static_cast<i32>(SeedRoll(&carrier->tSeed, n)); }
bool IsMonster(Unit* u) { return u && u->eType == UNIT_MONSTER; }
bool IsPlayer(Unit* u) { return u && u->eType == UNIT_PLAYER; }
bool MonsterHas(Unit* u, u32 flag) { return IsMonster(u) && MonsterTestTypeFlag(u, flag); }
// The monster test must come first, because dwClassId is used here as a MonStats row.
bool IsBoss(Unit* u) { return IsMonster(u) && MonsterIsBoss(DataTablesGetMonStatsRecord(static_cast<i32>(u->dwClassId)), u); }

// The hook must be on this unit's list: one without a predecessor is taken for the head, and the
// unit's list pointer is rewritten. Callers read pNext before calling, since the hook is gone
// afterwards.
void FreeHook(KGAMEDATA* game, Unit* unit, EventHook* h) {
  if (h->pPrev) h->pPrev->pNext = h->pNext;
  else unit->ptEventHooks = h->pNext;
  if (h->pNext) h->pNext->pPrev = h->pPrev;
  MEM_POOL_FREE(game ? game->pMemPool : nullptr, h);
}

// A record of the carrier's own, applied to the other without hooks.
i32 Return(KGAMEDATA* game, Unit* carrier, Unit* other, i32 arg1, i32 DamageRecord::*field, u32 hitClass,
           bool element4) {
  // Other units without the attackable flag take nothing back.
  if (!carrier || !other || !(other->dwFlags & kFlagAttackable)) return 0;
  const i32 v = Value(carrier, arg1);
  if (v < 1) return 0;
  DamageRecord r{};
  // The no-hooks flag stops this reply from setting off hooks in turn; otherwise two units that
  // both return damage could keep answering each other.
  r.wResultFlags = DMG_RESULT_HIT | DMG_RESULT_NO_HOOKS | DMG_RESULT_SOFT;
  // Damage is held in 256ths of a point, so a value of 10 becomes 2560. The product is formed in
  // 64 bits and capped, because 8388608 x 256 already exceeds an i32.
  r.*field = static_cast<i32>(std::min<i64>(i64{v} * 256, INT32_MAX));
  if (element4) {
    const i32 lead = Level(carrier) - Level(other);
    // The length grows by 10 for each level the carrier is ahead: level 30 against level 20 gives
    // 125. An equal or higher target gets the base 25.
    r.nCLen = 25 + (lead > 0 ? 10 * lead : 0);
  }
  r.dwHitClass = hitClass;
  // Both calls work on the same record, so its fields must be complete before the first one.
  SUnitDmgApplyDamage(game, carrier, other, 1, &r);
  SUnitDmgApplyHitResult(game, carrier, other, &r);
  return 1;
}

// The vital raised by v x 256, at most its maximum, with an overlay.
i32 Restore(Unit* unit, i32 stat, i32 maxStat, i32 v, i32 overlay) {
  const i64 now = StatsGetUnitStat(unit, stat, 0), max = StatsGetUnitStat(unit, maxStat, 0);
  // A full vital returns 0 and shows no overlay.
  if (now >= max) return 0;
  i64 next = std::min(now + i64{v} * 256, max);
  // Callers rule out only a zero value, so a negative one can arrive here and lower the vital; it
  // stops at 0.
  if (next < 1) next = 0;
  StatsSetUnitStat(unit, stat, static_cast<i32>(next), 0);
  UnitSetOverlay(unit, overlay, 0);
  return 1;
}

// The skill and level a hook stat's layer packs.
void Packed(i32 arg1, i32* skill, i32* level) {
  // With the fallback of 6 bits, layer 3205 splits into skill 50 (3205 >> 6) and level 5 (3205 &
  // 0x3F). Once the tables are loaded, their own bit count and mask are used instead.
  const i32 layer = arg1 & 0xFFFF;
  const i32 bits = sgptDataTables ? sgptDataTables->nStatParamLevelBits : 6;
  const i32 mask = sgptDataTables ? sgptDataTables->nStatParamLevelMask : 0x3F;
  *skill = layer >> bits;
  *level = layer & mask;
}

i32 CastOn(Unit* carrier, Unit* other, i32 skill, i32 level, i32 fromItem) {
  // With no other unit the skill is aimed at a point: the target of the carrier's path, or the
  // carrier's own position if it has no path.
  if (other) return SkillsCastItemSkillOnUnit(carrier, skill, level, other, fromItem);
  const auto* path = static_cast<const UnitPath*>(carrier->hPath);
  const i32 x = path ? PathGetTargetX(path) : UnitGetX(carrier), y = path ? PathGetTargetY(path) : UnitGetY(carrier);
  return SkillsCastItemSkillAt(carrier, skill, level, x, y, fromItem);
}

bool SkillExists(i32 skill) {
  // The range is checked before the lookup, because the id comes from a stat layer and may lie
  // outside the table.
  return sgptDataTables && skill >= 0 && skill < sgptDataTables->nNumSkills && DataTablesGetSkillsRecord(skill);
}

}  // namespace

// ---- the hook list ----

EventHook* SUnitEventAddHook(KGAMEDATA* game, Unit* unit, i32 kind, i32 arg1, i32 arg2, SrvEventHookFunc callback,
                             i32 key1, i32 key2) {
  // New hooks go in at the head, so one added by a callback is not reached by the walk already
  // under way. The zeroed allocation leaves pPrev null and the flags clear, which both the
  // unlinking and the trigger rely on.
  if (!game || !unit) return nullptr;
  auto* h = static_cast<EventHook*>(MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(EventHook)));
  if (!h) return nullptr;
  h->nKind = static_cast<u8>(kind);
  h->nKey1 = key1;
  h->nKey2 = key2;
  h->nArg1 = arg1;
  h->nArg2 = arg2;
  h->pfnCallback = callback;
  h->pNext = unit->ptEventHooks;
  if (h->pNext) h->pNext->pPrev = h;
  unit->ptEventHooks = h;
  return h;
}

EventHook* SkillsRegisterEventHook(KGAMEDATA* game, Unit* unit, i32 kind, i32 arg1, i32 arg2, i32 row, i32 key1,
                                   i32 key2) {
  // The cast turns a negative row into a huge one, so a single comparison rejects both ends of the
  // range. A row without a function gives no hook.
  if (static_cast<u32>(row) >= SKILLS_EVENT_ROWS || !SrvEventFuncTable[row]) return nullptr;
  return SUnitEventAddHook(game, unit, kind, arg1, arg2, SrvEventFuncTable[row], key1, key2);
}

// Removes every hook on which both keys match, not just the first; one item stat can have
// installed two.
void SUnitEventRemoveHooks(KGAMEDATA* game, Unit* unit, i32 key1, i32 key2) {
  if (!unit) return;
  for (EventHook* h = unit->ptEventHooks; h;) {
    EventHook* next = h->pNext;
    if (h->nKey1 == key1 && h->nKey2 == key2) {
      // A hook whose callback is running is only marked, because SUnitEventTrigger still reads its
      // link and flags after the callback returns, and frees it then.
      if (h->wFlags & UNIT_EVENT_RUNNING) h->wFlags |= UNIT_EVENT_REMOVE_ASKED;
      else FreeHook(game, unit, h);
    }
    h = next;
  }
}

EventHook* SUnitEventFindHook(KGAMEDATA*, Unit* unit, i32 key1, i32 key2, i32 arg1) {
  for (EventHook* h = unit ? unit->ptEventHooks : nullptr; h; h = h->pNext)
    if (h->nKey1 == key1 && h->nKey2 == key2 && h->nArg1 == arg1) return h;
  return nullptr;
}

// The whole list goes, so no links are repaired, and clearing the head makes a second call
// harmless. It does not look at the running flag, so a callback must not call it on the unit whose
// hooks are being triggered.
void SUnitEventFreeHooks(KGAMEDATA* game, Unit* unit) {
  if (!unit) return;
  for (EventHook* h = unit->ptEventHooks; h;) {
    EventHook* next = h->pNext;
    MEM_POOL_FREE(game ? game->pMemPool : nullptr, h);
    h = next;
  }
  unit->ptEventHooks = nullptr;
}

// Returns the result of the last callback run, not a sum or the first success, and 0 if none ran.
i32 SUnitEventTrigger(KGAMEDATA* game, i32 kind, Unit* unit, Unit* other, DamageRecord* record) {
  if (!unit) return 0;
  i32 result = 0;
  for (EventHook* h = unit->ptEventHooks; h;) {
    if (h->nKind != kind) {
      h = h->pNext;
      continue;
    }
    // While this flag is set, a callback that removes its own hook only leaves a request, which is
    // carried out below.
    h->wFlags |= UNIT_EVENT_RUNNING;
    if (h->pfnCallback) result = h->pfnCallback(game, kind, unit, other, record, h->nArg1, h->nArg2);
    h->wFlags &= static_cast<u16>(~UNIT_EVENT_RUNNING);
    // Read only now: the callback may have added or removed hooks.
    EventHook* next = h->pNext;
    // Hooks with the once key are freed after their first run, whatever the callback returned.
    if ((h->wFlags & UNIT_EVENT_REMOVE_ASKED) || h->nKey1 == UNIT_EVENT_KEY_ONCE) FreeHook(game, unit, h);
    h = next;
  }
  return result;
}

// The value is the stat's new total for this key: zero takes the hooks away, and anything else
// makes sure they are there.
void SUnitEventOnItemStat(KGAMEDATA* game, Unit* unit, u32 key, i32 value) {
  const i32 stat = static_cast<i32>(key >> 16);
  if (!game || !unit || !sgptDataTables || stat >= sgptDataTables->nNumItemStatCost) return;
  const ItemStatCostRecord* row = DataTablesGetItemStatCostRecord(stat);
  // The first event slot decides: if it is empty, the second is not looked at.
  if (!row || row->nItemEvent[0] <= 0) return;
  const i32 k = static_cast<i32>(key);
  if (value == 0) {
    SUnitEventRemoveHooks(game, unit, UNIT_EVENT_KEY_ITEM_STAT, k);
    return;
  }
  // A change from one nonzero value to another needs no work, since the callbacks read the stat
  // themselves. Without this test each change would add another pair of hooks and the effect would
  // fire several times.
  if (SUnitEventFindHook(game, unit, UNIT_EVENT_KEY_ITEM_STAT, k, k)) return;
  // The key serves both as the callback's argument and as the second removal key, so each layer of
  // a stat has hooks of its own.
  for (i32 i = 0; i < 2; ++i)
    if (row->nItemEvent[i] > 0)
      SkillsRegisterEventHook(game, unit, row->nItemEvent[i], k, 0, row->nItemEventFunc[i], UNIT_EVENT_KEY_ITEM_STAT,
                              k);
}

// ---- the item rows ----

i32 SrvEventReturnDamage(KGAMEDATA* game, i32, Unit* unit, Unit* other, DamageRecord*, i32 arg1, i32) {
  return Return(game, unit, other, arg1, &DamageRecord::nDam, 141, false);
}
i32 SrvEventReturnElement2Damage(KGAMEDATA* game, i32, Unit* unit, Unit* other, DamageRecord*, i32 arg1, i32) {
  return Return(game, unit, other, arg1, &DamageRecord::nLigt, 77, false);
}
i32 SrvEventReturnElement1Damage(KGAMEDATA* game, i32, Unit* unit, Unit* other, DamageRecord*, i32 arg1, i32) {
  return Return(game, unit, other, arg1, &DamageRecord::nFire, 45, false);
}
i32 SrvEventReturnElement4Damage(KGAMEDATA* game, i32, Unit* unit, Unit* other, DamageRecord*, i32 arg1, i32) {
  // Of the four returns this alone asks for a length as well as damage.
  return Return(game, unit, other, arg1, &DamageRecord::nCold, 61, true);
}

// The stat only switches the effect on; the chance comes from the target's size, out of 128: 64 is
// one half, 32 for a large monster is a quarter, and 128 for a small one always succeeds. Small is
// tested last and wins if both flags are set.
i32 SrvEventKnockback(KGAMEDATA*, i32, Unit* unit, Unit* other, DamageRecord* record, i32 arg1, i32) {
  if (!unit || !other || !record || Value(unit, arg1) < 1) return 0;
  i32 chance = 64;
  if (IsMonster(other)) {
    const MonStats2Record* ex = DataTablesGetMonStats2Record(static_cast<i32>(other->dwClassId));
    if (ex && (ex->dwFlags & MONSTATS2_LARGE)) chance = 32;
    if (ex && (ex->dwFlags & MONSTATS2_SMALL)) chance = 128;
  }
  if (Roll(unit, 128) >= chance) return 0;
  // Only marks the caller's record, so the push depends on the caller handling the record after
  // its hooks have run.
  record->wResultFlags |= DMG_RESULT_KNOCKBACK;
  return 1;
}

i32 SrvEventOverrideMonsterAi(KGAMEDATA* game, i32, Unit* unit, Unit* other, DamageRecord*, i32 arg1, i32) {
  if (!unit || !IsMonster(other) || MonsterHas(other, kTypeFlag12)) return 0;
  const i32 v = Value(unit, arg1);
  // The stat is a chance out of 128, not a percentage: 32 succeeds one time in four.
  if (v < 1 || Roll(unit, 128) >= v) return 0;
  AiTaticsSwitchStateOnEvent(game, unit, other, kAiTakeOverRow, 20, 20);
  return 1;
}

i32 SrvEventCastCurse(KGAMEDATA* game, i32 kind, Unit* unit, Unit* other, DamageRecord*, i32 arg1, i32) {
  if (!unit || !IsMonster(other)) return 0;
  const i32 v = Value(unit, arg1);
  if (v == 0) return 0;
  // Carrier level 30, value 2 and target level 28 give (30 + 8 - 28 + 6) x 5 = 80, or 26 for a
  // direct hit. The clamp keeps the outcome from being certain or impossible.
  i64 c = (i64{Level(unit)} + 4 * i64{v} - Level(other) + 6) * 5;
  if (kind == UNIT_EVENT_DIRECT_DAMAGE_DEALT && c >= 1) c /= 3;
  c = std::clamp<i64>(c, 1, 99);
  const i32 r = Roll(unit, 100);
  if (r >= c) return 0;
  // The margin of the roll sets the curse's level: a chance of 80 and a roll of 30 give 50 / 5 + 1
  // = 11. The best case, 99 against 0, gives 20.
  const i32 level = static_cast<i32>(std::clamp<i64>((c - r) / 5 + 1, 1, 20));
  return SkillsCurseUnitFromItem(game, unit, other, kSkillItemCurse, level);
}

i32 SrvEventManaFromDamage(KGAMEDATA*, i32, Unit* unit, Unit*, DamageRecord* record, i32 arg1, i32) {
  if (!IsPlayer(unit) || !record) return 0;
  // Summed in 64 bits, as six large i32 parts could overflow.
  const i64 total = i64{record->nDam} + record->nFire + record->nLigt + record->nMagc + record->nCold + record->nPois;
  const i32 v = Value(unit, arg1);
  if (total < 1 || v < 1) return 0;
  const i64 mana = StatsGetUnitStat(unit, STATS_MANA, 0), max = StatsGetUnitStat(unit, STATS_MAXMANA, 0);
  if (mana >= max) return 0;
  // Damage and mana are both in 256ths, so only the percentage is applied: 5120 damage at 5
  // percent returns 256, one point of mana.
  StatsSetUnitStat(unit, STATS_MANA, static_cast<i32>(std::clamp<i64>(mana + total * v / 100, 0, max)), 0);
  UnitSetOverlay(unit, kOverlayMana, 0);
  return 1;
}

i32 SrvEventFreeze(KGAMEDATA* game, i32 kind, Unit* unit, Unit* other, DamageRecord*, i32 arg1, i32) {
  if (!unit || !other) return 0;
  const i32 v = Value(unit, arg1);
  if (v < 1) return 0;
  const bool direct = kind == UNIT_EVENT_DIRECT_DAMAGE_DEALT;
  // At equal levels a value of 3 gives (8 + 10) x 5 = 90; a direct hit gives (8 - 6 + 10) x 5 / 3
  // = 20. Unlike the curse, the chance may fall to 0 against a much higher target.
  i64 c = (i64{std::max(v - 1, 0)} * 4 - Level(other) + Level(unit) - (direct ? 6 : 0) + 10) * 5;
  if (direct) c /= 3;
  c = std::clamp<i64>(c, 0, 100);
  const i32 r = Roll(unit, 100);
  if (r >= c) return 0;
  DamageRecord rec{};
  // A wider margin freezes longer: chance 90 and roll 10 give 80 x 2 + 25 = 185. The record
  // carries this length and no damage.
  rec.nFLen = static_cast<i32>(std::clamp<i64>((c - r) * 2 + 25, 25, 250));
  SUnitDmgApplyDamage(game, unit, other, 1, &rec);
  return 1;
}

// Each level above the first adds the rate of its band; the bands end at 15, 30, 45 and 60. With
// rates 9 and 18 first, level 20 gives 14 x 9 + 5 x 18 = 216. Level 1 and below give 0.
i32 SUnitEventBandedAmount(i32 level, const i32 b[5]) {
  if (level < 2) return 0;
  const i64 L = level;
  i64 a;
  if (L <= 15) a = (L - 1) * b[0];
  else if (L <= 30) a = 14 * i64{b[0]} + (L - 15) * b[1];
  else if (L <= 45) a = 14 * i64{b[0]} + 15 * i64{b[1]} + (L - 30) * b[2];
  else if (L <= 60) a = 14 * i64{b[0]} + 15 * (i64{b[1]} + b[2]) + (L - 45) * b[3];
  else a = 14 * i64{b[0]} + 15 * (i64{b[1]} + b[2] + b[3]) + (L - 60) * b[4];
  return static_cast<i32>(std::clamp<i64>(a, INT32_MIN, INT32_MAX));
}

i32 SrvEventDrainRegen(KGAMEDATA*, i32 kind, Unit* unit, Unit* other, DamageRecord*, i32 arg1, i32) {
  if (!unit || !other) return 0;
  const i32 v = Value(unit, arg1);
  if (v < 1 || Roll(unit, 100) >= v) return 0;
  static constexpr i32 kBands[5] = {9, 18, 27, 36, 45};
  // A level 20 carrier drains 216 + 40 = 256. A player loses a quarter of that, or an eighth on a
  // direct hit, and a monster with type flag 12 loses half. The amount is stored negated.
  i64 a = SUnitEventBandedAmount(std::max(Level(unit), 1), kBands) + 40;
  if (IsPlayer(other)) a /= kind == UNIT_EVENT_DIRECT_DAMAGE_DEALT ? 8 : 4;
  else if (MonsterHas(other, kTypeFlag12)) a /= 2;
  TimedStateParams p{unit, other, 0, 1, 200, kStatRegen, static_cast<i32>(-a), kStateDrain, nullptr};
  return SkillsSetUnitStateStats(&p) ? 1 : 0;
}

i32 SrvEventTakeLifeFraction(KGAMEDATA*, i32 kind, Unit* unit, Unit* other, DamageRecord* record, i32 arg1, i32) {
  if (!unit || !other) return 0;
  const i32 v = Value(unit, arg1);
  if (v < 1 || Roll(unit, 100) >= v) return 0;
  i64 divisor = 4;
  // A larger divisor takes less life. Players and special-class monsters use a flat 10 and skip
  // the scaling by kStatMonsterBonus.
  if (IsPlayer(other) || (IsMonster(other) && MonsterGetSpecialClass(other))) {
    divisor = 10;
  } else if (IsMonster(other)) {
    divisor = IsBoss(other) || MonsterHas(other, kTypeFlag2) ? 8 : 4;
    const i32 n = std::max(StatsGetUnitStat(other, kStatMonsterBonus, 0), 1);
    // The bonus is a percentage added to the divisor: a stat of 3 gives 100, turning 4 into 8. A
    // stat of 1 or less adds nothing.
    const i32 bonus = n <= 1 ? 0 : n <= 8 ? (n - 1) * 50 : (n - 2) * 50;
    divisor += divisor * bonus / 100;
  }
  if (kind == UNIT_EVENT_DIRECT_DAMAGE_DEALT) divisor *= 2;
  const i64 life = StatsGetUnitStat(other, STATS_HITPOINTS, 0);
  i64 amount = life / divisor;
  const i32 cut = StatsGetUnitStat(other, kStatLifeLossCut, 0);
  // The cut is a percentage of the loss: 25 reduces 3200 to 2400. Capping it at 100 keeps the loss
  // from turning into a gain.
  if (cut >= 1) amount -= amount * std::min(cut, 100) / 100;
  i64 left = life - amount;
  if (left < 1) left = 0;
  StatsSetUnitStat(other, STATS_HITPOINTS, static_cast<i32>(left), 0);
  // The divisor is at least 4, so positive life always leaves a remainder; this is reached only
  // when life was already zero or below.
  if (left == 0 && record) record->wResultFlags |= DMG_RESULT_KILL;
  if (amount >= 1) UnitSetOverlay(other, kOverlayLifeTaken, 0);
  return 1;
}

i32 SrvEventRestoreMana(KGAMEDATA*, i32, Unit* unit, Unit*, DamageRecord*, i32 arg1, i32) {
  if (!IsPlayer(unit)) return 0;
  const i32 v = Value(unit, arg1);
  return v ? Restore(unit, STATS_MANA, STATS_MAXMANA, v, kOverlayMana) : 0;
}

i32 SrvEventRestoreLifeFromDemon(KGAMEDATA*, i32, Unit* unit, Unit* other, DamageRecord*, i32 arg1, i32) {
  // The hook pays out only against demons; the amount is whole points, which Restore scales.
  if (!unit || !other || !MonsterIsDemon(other)) return 0;
  const i32 v = Value(unit, arg1);
  return v ? Restore(unit, STATS_HITPOINTS, STATS_MAXHP, v, kOverlayLife) : 0;
}

i32 SrvEventRestoreLife(KGAMEDATA*, i32, Unit* unit, Unit* other, DamageRecord*, i32 arg1, i32) {
  if (!unit || !other) return 0;
  const i32 v = Value(unit, arg1);
  return v ? Restore(unit, STATS_HITPOINTS, STATS_MAXHP, v, kOverlayLife) : 0;
}

i32 SrvEventSlow(KGAMEDATA*, i32, Unit* unit, Unit* other, DamageRecord*, i32 arg1, i32) {
  if (!unit || !other) return 0;
  i32 v = Value(unit, arg1);
  if (v == 0) return 0;
  // The cap stays 0 for a target that is neither player nor monster. The strictest cap is tested
  // first because a monster can meet several conditions: a value of 80 becomes 50 on a boss, 75
  // with only type flag 2, and stays 80 on an ordinary monster.
  i32 cap = 0;
  if (IsPlayer(other) || (IsMonster(other) && (MonsterHas(other, kTypeFlag12) || IsBoss(other) ||
                                               MonsterGetSpecialClass(other))))
    cap = 50;
  else if (MonsterHas(other, kTypeFlag2)) cap = 75;
  else if (IsMonster(other)) cap = 90;
  v = std::min(v, cap);
  TimedStateParams p{unit, other, 0, 1, 750, kStatSlowRun, -v, kStateSlow, nullptr};
  StatList* list = SkillsSetUnitStateStats(&p);
  if (!list) return 0;
  // The parameters carry a single stat, so the other two are added to the list the state returned,
  // which keeps all three under the same state.
  StatsListSetStatValue(list, kStatSlowWalk, -v, 0);
  StatsListSetStatValue(list, kStatSlowAttack, -v, 0);
  if (other->hPath) UnitSetAnimData(other, __FILE__, __LINE__);
  return 1;
}

i32 SrvEventCastSkillOnAttack(KGAMEDATA*, i32, Unit* unit, Unit* other, DamageRecord* record, i32 arg1, i32) {
  if (!unit || Value(unit, arg1) < 1) return 0;
  // A record must show that the hit was rolled; an event that comes without a record passes.
  if (record && !(record->dwHitFlags & DMG_HIT_ROLLED)) return 0;
  i32 skill = 0, level = 0;
  Packed(arg1, &skill, &level);
  if (Roll(unit, 100) >= Value(unit, arg1) || !SkillExists(skill)) return 0;
  const SkillsRecord* row = DataTablesGetSkillsRecord(skill);
  // Flag 29 is bit 5 of byte 3. When it is clear, the carrier casts on the target, or at a point
  // if there is none.
  if (!((row->abFlags[kSkillsFlagItemTgtDo / 8] >> (kSkillsFlagItemTgtDo % 8)) & 1)) return CastOn(unit, other, skill, level, 1);
  // With the flag set, the other unit casts the skill on itself, so without one nothing happens.
  return other ? SkillsCastItemSkillOnUnit(other, skill, level, other, 0) : 0;
}

i32 SrvEventCastSkillWhenStruck(KGAMEDATA*, i32, Unit* unit, Unit* other, DamageRecord* record, i32 arg1, i32) {
  // The carrier is the unit being struck here, and a hit without the get-hit result gives no roll.
  if (!unit || !record || !(record->wResultFlags & DMG_RESULT_GETHIT)) return 0;
  const i32 v = Value(unit, arg1);
  if (v < 1 || Roll(unit, 100) >= v) return 0;
  i32 skill = 0, level = 0;
  Packed(arg1, &skill, &level);
  return SkillExists(skill) ? CastOn(unit, other, skill, level, 0) : 0;
}

// The same percent roll as when struck, but with no demand on the damage record, so it also suits
// events that have none.
i32 SrvEventCastSkill(KGAMEDATA*, i32, Unit* unit, Unit* other, DamageRecord*, i32 arg1, i32) {
  if (!unit) return 0;
  const i32 v = Value(unit, arg1);
  if (v < 1 || Roll(unit, 100) >= v) return 0;
  i32 skill = 0, level = 0;
  Packed(arg1, &skill, &level);
  return SkillExists(skill) ? CastOn(unit, other, skill, level, 0) : 0;
}

// The carrier's stat is not read, so there is neither chance nor amount: every call with a target
// sets the state.
i32 SrvEventSetState172(KGAMEDATA*, i32, Unit*, Unit* other, DamageRecord*, i32, i32) {
  if (!other) return 0;
  UnitSetState(other, kState172, 1);
  return 1;
}

i32 SrvEventReanimateOnDeath(KGAMEDATA* game, i32, Unit* unit, Unit* other, DamageRecord*, i32 arg1, i32) {
  if (!unit || !IsMonster(other) || MonsterHas(other, kTypeFlag12)) return 0;
  const i32 v = Value(unit, arg1);
  if (v < 1 || Roll(unit, 100) >= v) return 0;
  Unit* player = unit;
  // Climbs from a minion through its owners to the player behind it. The walk ends at a unit with
  // no owner or one that owns itself, and the guard of 16 ends any longer loop of owners.
  for (i32 guard = 0; player && !IsPlayer(player) && guard < 16; ++guard) {
    Unit* owner = IsMonster(player) ? AiGeneralGetOwner(game, player) : nullptr;
    player = owner == player ? nullptr : owner;
  }
  const i32 playerId = IsPlayer(player) ? static_cast<i32>(player->dwUnitId) : 0;
  // The hook goes on the victim, not the carrier, and waits for its dead mode. The low half of the
  // key is the MonStats row to raise, so the callback gets a class and a player id instead of a
  // stat key.
  return SUnitEventAddHook(game, other, UNIT_EVENT_DEAD_MODE, arg1 & 0xFFFF, playerId, SrvEventSpawnFromCorpse,
                           UNIT_EVENT_KEY_ONCE, playerId)
             ? 1
             : 0;
}

namespace {

constexpr u32 kModeSequence = 14;
constexpr i32 kRiseSkill = 158;

// A class whose rising is a sequence plays it toward the corpse's square with
// its own rising skill (the sequence plays without one), one path step long.
void RiseInSequence(KGAMEDATA* game, Unit* risen, i32 x, i32 y) {
  MonsterModeRequest request;
  MonsterModeFillRequest(&request, kModeSequence, risen, nullptr, x, y);
  // The skill and the step limit are set before the mode, so that the sequence starts with both in
  // place.
  if (Skill* skill = SkillsGetUnitSkill(risen, kRiseSkill)) UnitSetUsedSkill(risen, skill);
  if (auto* path = static_cast<UnitPath*>(risen->hPath)) PathSetStepLimit(path, 1);
  MonsterModeSet(game, &request);
}

}  // namespace

// Here unit is the corpse, arg1 the class to raise and arg2 the id of the player who will own it.
i32 SrvEventSpawnFromCorpse(KGAMEDATA* game, i32, Unit* unit, Unit*, DamageRecord*, i32 arg1, i32 arg2) {
  constexpr u32 kRisenFlags = 0x0402000E;
  constexpr i32 kRisenAlignment = 2;
  constexpr i32 kStateRisen = 96, kStateRisenShown = 118, kStateCorpseUsed = 173;
  constexpr i32 kRisenModifier = 21, kRisenEnd = 1500, kRisenFootprint = 0x8000;
  if (!game || !IsMonster(unit) || !sgptDataTables) return 0;
  Unit* player = SUnitFindUnit(game, UNIT_PLAYER, static_cast<u32>(arg2));
  if (!player || !MonsterCorpseCanBeTargeted(unit, 0) || arg1 < 0 || arg1 >= sgptDataTables->nNumMonStats) return 0;
  const i32 x = UnitGetX(unit), y = UnitGetY(unit);
  // The room is looked up again from the corpse's exact position, so the spawn gets the room that
  // contains that point.
  GameRoom* room = UnitGetRoom(unit) ? RoomFindContainingPoint(UnitGetRoom(unit), x, y) : nullptr;
  if (!room || !DataTablesGetMonStats2Record(arg1)) return 0;
  // The footprint is cleared before the spawn, which uses the corpse's own square and could
  // otherwise find it occupied.
  CollisionRemoveUnitFootprint(room, x, y, UnitGetSizeX(unit), kRisenFootprint);
  Unit* risen = MonsterSpawnAt(game, room, x, y, arg1, 1, -1, 74);
  // MONSTER_SPAWN_FITS is a marker rather than a unit, so it must be ruled out before anything is
  // read through the pointer.
  if (!risen || risen == MONSTER_SPAWN_FITS) return 0;
  risen->dwFlags |= kRisenFlags;
  // Its own AI row again, from its own record: the spawn's steps may have moved it.
  if (auto* d = static_cast<MonsterData*>(risen->uTypeData); d && d->pAiControl)
    MonsterAIAssignOwn(game, risen, static_cast<MonsterAiControl*>(d->pAiControl)->nState);
  MonsterRescheduleEvents(game, risen);
  AiGeneralSetOwner(game, risen, player->dwUnitId, UNIT_PLAYER, 0, 0);
  MonsterAiInheritLeader(risen, player);
  // Pending events of type 2 are dropped first, so that only the one due 25 frames from now
  // remains.
  EventRemoveUnitEventsOfType(game, risen, 2, 0);
  EventAddToUnit(game, risen, 2, game->nFrame + 25, 0, 0);
  SUnitSetAlignment(risen, kRisenAlignment, 0);
  risen->dwFlags |= 0x80000000u;
  UnitSetState(risen, kStateRisen, 1);
  MonsterUniqueAddModifier(game, risen, kRisenModifier, 0);
  EventAddToUnit(game, risen, 7, game->nFrame + kRisenEnd, 0, 0);
  TargetsAddUnitToList(game, risen, 0, static_cast<i32>(player->dwTargetList));
  PathRecalcUnitFootprint(risen);
  const MonStats2Record* look = DataTablesGetMonStats2Record(arg1);
  if (look && look->nResurrectMode == kModeSequence) RiseInSequence(game, risen, x, y);
  UnitSetState(risen, kStateRisenShown, 1);
  // The corpse is marked only here, after a successful rise; none of the early returns marks it.
  UnitSetState(unit, kStateCorpseUsed, 1);
  return 1;
}
