// What a hit does to its defender after the damage: the reaction (get hit,
// knockback, block, death), the hit effect shown to clients, the timed
// effect states damage leaves, and the killing of a monster.
#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "VqCommon/DATATBLS/DifficultyLevels.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/Monsters/Monsters.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Arena.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/PLAYER/Experience.h"
#include "VqGame/PLAYER/Pets.h"
#include "VqGame/PLAYER/PlrModes.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitDmgLocal.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitTarget.h"

using namespace dmg;

namespace {

// Turns a settled damage record into what the defender does and shows. SUnitDmgApplyHitResult
// picks the hit effect, holds everything back while state 54 is on, and otherwise passes the
// record to the monster or the player reaction, where the first matching result flag decides. The
// stun, cold, freeze, poison and burning entries keep one timed stat list per state on the
// defender, refresh it on later hits and queue an event for its expiry frame. When a list ends,
// its callback undoes the state. A monster's death goes through SUnitDmgKillUnit, which does the
// rewards before the death mode starts.
constexpr i32 kStateFreeze = 1;
constexpr i32 kStatePoison = 2;
constexpr i32 kStateCold = 11;
constexpr i32 kStateStun = 21;
constexpr i32 kStateNoGetHit = 54;
constexpr i32 kStateDodge = 65;
constexpr i32 kStateAvoid = 66;
constexpr i32 kStateEvade = 68;
constexpr i32 kStateDyingHeld = 92;
constexpr i32 kStateChilled = 107;
constexpr i32 kStateBurning = 115;
constexpr i32 kEventAi = 2;
constexpr i32 kEventRegenerate = 3;
constexpr i32 kEventTimedStats = 12;
constexpr u32 kFlagHitUpdate = 0x8000;
constexpr u32 kFlagNoExperience = 1u << 26;
constexpr u32 kFlagNoQuestKill = 1u << 31;
constexpr u16 kLastModeHitInPlace = 19;  // mode 3 marked with 16: the hit left the mode as it was
constexpr u16 kEventCodeEvade = 12;
constexpr u32 kTypeFlagUnique = 8;
constexpr i32 kStunCap = 250;
constexpr i32 kHirelingStunCap = 13;
constexpr i32 kStunResistRoll = 90;
constexpr i32 kChillChance = 20;
constexpr u32 kStats2NoChill = 19;
constexpr u32 kStats2BoundObject = 18;
constexpr i32 kBoundClassA = 432;
constexpr i32 kBoundClassB = 433;
constexpr i32 kBoundObjectA = 571;
constexpr i32 kBoundObjectB = 572;
constexpr u32 kObjectOpenMode = 2;
constexpr i32 kBlockBaseFrames = 15;
constexpr i32 kAiDelayDefault = 15;
constexpr i32 kDefaultColdEffect = -50;
constexpr u32 kSkillFlagCounter = 4;
constexpr i32 kNoBlockClasses[] = {243, 333, 705};
// The element a hit shows, tried from the rotating start.
constexpr struct {
  i32 DamageRecord::*field;
  u32 effect;
} kHitEffects[] = {{&DamageRecord::nCold, 0x30}, {&DamageRecord::nFire, 0x20},
                   {&DamageRecord::nLigt, 0x40}, {&DamageRecord::nPois, 0x50}};

KGAMEDATA* GameOf(Unit* unit) { return unit ? unit->pGame : nullptr; }

// Without a game the frame counts as 0, so an expiry is then simply the length.
i32 Now(Unit* unit) {
  KGAMEDATA* game = GameOf(unit);
  return game ? game->nFrame : 0;
}

bool HasMode(Unit* monster, u32 mode) { return DataTablesMonsterHasMode(monster->dwClassId, static_cast<i32>(mode)); }

// Such a state is left on the corpse, so the end callbacks leave before clearing it.
bool StaysDead(Unit* unit, i32 state) { return SUnitIsDead(unit) && StatesStaysOnDeath(unit, state); }

// A new timed list of the state on the defender, owned by the attacker.
StatList* NewEffectList(Unit* defender, Unit* attacker, i32 state, i32 expiry, StatRemoveCallback end) {
  KGAMEDATA* game = GameOf(defender);
  // A unit without a game allocates from its own pool. Without an attacker the list has no owner:
  // type UNIT_NONE and the id SUNIT_NO_ID.
  StatList* list = StatsAllocList(game ? game->pMemPool : defender->pMemPool, STATLIST_TIMED, expiry,
                                  attacker ? attacker->eType : UNIT_NONE, attacker ? attacker->dwUnitId : SUNIT_NO_ID,
                                  __FILE__, __LINE__);
  if (!list) ERROR_HALT(__LINE__);
  StatsListSetState(list, state);
  StatsListSetRemoveCallback(list, end);
  StatsListLinkToUnit(defender, list, 1);
  UnitSetState(defender, state, 1);
  return list;
}

void ExpiryEvent(Unit* unit, i32 expiry) {
  if (KGAMEDATA* game = GameOf(unit)) EventAddToUnit(game, unit, kEventTimedStats, expiry, 0, 0);
}

// A list's expiry moves later, never earlier.
void ExtendTo(StatList* list, i32 expiry) {
  if (expiry > StatsListGetExpireFrame(list)) StatsListSetExpireFrame(list, expiry);
}

// The old events are removed first so that repeated poison or burning hits do not pile them up;
// the new one comes on the next frame.
void RearmRegeneration(Unit* monster) {
  KGAMEDATA* game = GameOf(monster);
  if (!game || !IsMonster(monster)) return;
  EventRemoveUnitEventsOfType(game, monster, kEventRegenerate, 0);
  EventAddToUnit(game, monster, kEventRegenerate, game->nFrame + 1, 0, 0);
}

void ReplaceAiEvents(Unit* monster, i32 frame) {
  KGAMEDATA* game = GameOf(monster);
  if (!game || !IsMonster(monster)) return;
  EventRemoveUnitEventsOfType(game, monster, kEventAi, 0);
  EventAddToUnit(game, monster, kEventAi, frame, 0, 0);
}

// The animation data is computed again because the speed penalties were stats of the list that has
// just ended.
void ColdEnd(Unit* unit, i32 state, StatList*) {
  if (!unit || StaysDead(unit, state)) return;
  UnitSetState(unit, state, 0);
  // The chilled mark goes with the cold on a living unit; a dead one keeps it.
  if (!SUnitIsDead(unit)) UnitSetState(unit, kStateChilled, 0);
  if (unit->hPath) UnitSetAnimData(unit, __FILE__, __LINE__);
}

// Puts the unit back in mode 1 and, for a monster, replaces the AI event that SUnitDmgApplyFreeze
// had pushed past the thaw.
void FreezeEnd(Unit* unit, i32 state, StatList*) {
  if (!unit || StaysDead(unit, state)) return;
  UnitSetState(unit, state, 0);
  KGAMEDATA* game = GameOf(unit);
  SUnitSetMode(game, unit, 1);
  if (!IsMonster(unit) || !game) return;
  const MonStatsRecord* row = MonsterRow(unit);
  i32 delay = row ? row->nAiDel[Difficulty(game)] : 0;
  // A missing row or a delay of 0 or less falls back to 15 frames, so a monster thawing at frame
  // 1050 acts at 1065.
  if (delay <= 0) delay = kAiDelayDefault;
  ReplaceAiEvents(unit, game->nFrame + delay);
}

// The damage is kept as a negative heal rate on the state's list, and a unit carries one list per
// state, so hits of the same kind replace each other instead of adding up.
void TimedDamage(Unit* attacker, i32 damage, i32 length, Unit* defender, i32 state) {
  if (!defender || damage <= 0 || length <= 0) return;
  if (IsMonster(defender)) RearmRegeneration(defender);
  const i32 expiry = Clamp32(static_cast<i64>(Now(defender)) + length);
  StatList* list = StatsGetListWithState(defender, state);
  if (!list) {
    list = NewEffectList(defender, attacker, state, expiry, SkillsEndStateDefault);
  } else if (damage >= -StatsListGetStat(list, STATS_HEAL_RATE, 0)) {
    StatsListSetExpireFrame(list, expiry);
  } else {
    return;  // a weaker one changes nothing
  }
  StatsListSetStatValue(list, STATS_HEAL_RATE, -damage, 0);
  ExpiryEvent(defender, expiry);
}

void MarkHitUpdate(Unit* unit) {
  unit->dwFlags |= kFlagHitUpdate;
  UnitMarkChanged(unit);
}

// Hands the monster's modifiers the record itself, not a copy, so what they write in it is seen by
// the code that reads it afterwards.
void HitResolved(KGAMEDATA* game, Unit* monster, Unit* attacker, DamageRecord* record) {
  MonsterHitEvent hit{attacker, record};
  MonsterModifierEvent(game, monster, MONSTER_MOD_EVENT_HIT_RESOLVED, &hit);
}

// The monster shows that it was hit without leaving its mode; an action under way goes on.
void SoftMonster(KGAMEDATA* game, Unit* monster, Unit* attacker, DamageRecord* record) {
  MarkHitUpdate(monster);
  MonsterSetLastMode(monster, kLastModeHitInPlace);
  HitResolved(game, monster, attacker, record);
}

void MonsterMode(KGAMEDATA* game, Unit* monster, u32 mode, Unit* target) {
  MonsterModeRequest request;
  MonsterModeFillRequest(&request, mode, monster, target, 0, 0);
  MonsterModeSet(game, &request);
}

// The listed classes never show a block, even when their data has the mode.
bool BlockShown(Unit* monster) {
  for (i32 c : kNoBlockClasses)
    if (monster->dwClassId == c) return false;
  return HasMode(monster, MONMODE_BLOCK);
}

// Only one reaction is played, in the order kill, knockback, block, get hit, soft, plain hit. A
// monster already dying or dead is left alone, so its death cannot start twice.
void MonsterReacts(KGAMEDATA* game, Unit* attacker, Unit* defender, DamageRecord* r, i32 hitClass) {
  if (defender->dwMode == MONMODE_DEATH || defender->dwMode == MONMODE_DEAD) return;
  MonsterMarkKnockback(defender, r);
  // A monster with no knockback mode gets a get hit in its place, so the blow is not lost.
  if ((r->wResultFlags & DMG_RESULT_KNOCKBACK) && !HasMode(defender, MONMODE_KNOCKBACK))
    r->wResultFlags = static_cast<u16>((r->wResultFlags & ~DMG_RESULT_KNOCKBACK) | DMG_RESULT_GETHIT);
  HitResolved(game, defender, attacker, r);
  // Read only after the knockback mark and the modifier event, since both are given the record and
  // may have changed its flags.
  const u16 f = r->wResultFlags;
  if (f & DMG_RESULT_KILL) {
    SUnitDmgKillUnit(game, defender, attacker, 1);
  } else if (f & DMG_RESULT_KNOCKBACK) {
    MonsterMode(game, defender, MONMODE_KNOCKBACK, attacker);
  } else if (f & DMG_RESULT_BLOCK) {
    if ((f & DMG_RESULT_SOFT) || !BlockShown(defender)) MonsterSetLastMode(defender, kLastModeHitInPlace);
    else MonsterMode(game, defender, MONMODE_BLOCK, attacker);
  } else if (f & DMG_RESULT_GETHIT) {
    // A stunned monster plays get hit however small the damage. The skip test is not called then,
    // so the seed does not step.
    if (StatsGetListWithState(defender, kStateStun) || !SUnitDmgSkipGetHit(defender, r, hitClass)) {
      MonsterMode(game, defender, MONMODE_GETHIT, attacker);
      HitResolved(game, defender, attacker, r);
    } else {
      SoftMonster(game, defender, attacker, r);
    }
  } else if (f & DMG_RESULT_SOFT) {
    SoftMonster(game, defender, attacker, r);
  } else if ((f & DMG_RESULT_HIT) && r->nLifeDam > 0) {
    // Small losses are not announced one by one: with 60 in the stat, a fraction of 56 marks
    // nothing and 55 does. The 64-bit difference cannot overflow.
    if (std::abs(static_cast<i64>(MonsterGetLifeFraction(defender)) - Stat(defender, STATS_LIFE_PERCENT_SENT)) > 4)
      MarkHitUpdate(defender);
  }
}

// The skill of the state's list starts toward the attacker as a counter.
void CounterWithStateSkill(KGAMEDATA* game, Unit* player, Unit* attacker, i32 state) {
  StatList* list = StatsGetListWithState(player, state);
  if (!list || !attacker) return;
  // The list says which skill put the state there, through its passive skill stat; a player
  // without that skill makes no counter.
  Skill* skill = SkillsGetUnitSkill(player, StatsListGetStat(list, STATS_PASSIVE_SKILL, 0));
  if (!skill) return;
  // The flag is set before the mode starts, so it is already in place while the skill begins.
  SkillsSetFlags(skill, SkillsGetFlags(skill) | kSkillFlagCounter);
  StartModeID(game, player, SkillsGetSkillId(skill, __FILE__, __LINE__), 13, attacker->eType, attacker->dwUnitId, 0);
}

// The first matching flag wins here as well, but in another order than for monsters: the avoids
// and blocks are tested before the kill.
void PlayerReacts(KGAMEDATA* game, Unit* attacker, Unit* player, DamageRecord* r, i32 hitClass) {
  const u16 f = r->wResultFlags;
  if (f & (DMG_RESULT_DODGE | DMG_RESULT_AVOID)) {
    CounterWithStateSkill(game, player, attacker, (f & DMG_RESULT_DODGE) ? kStateDodge : kStateAvoid);
  } else if (f & DMG_RESULT_EVADE) {
    StatList* list = StatsGetListWithState(player, kStateEvade);
    Skill* skill = list ? SkillsGetUnitSkill(player, StatsListGetStat(list, STATS_PASSIVE_SKILL, 0)) : nullptr;
    const SkillsRecord* row = skill ? SkillsGetSkillsTxt(skill) : nullptr;
    // Only an event for the clients, and only when the skill's row names a start sound; the
    // player's mode does not change.
    if (row && row->nStsound > 0) SUnitSetEventId(player, kEventCodeEvade, 0);
  } else if (f & (DMG_RESULT_BLOCK | DMG_RESULT_TYPE_BLOCK)) {
    if (f & DMG_RESULT_SOFT) return;
    const i64 since = static_cast<i64>(game->nFrame) - Stat(player, STATS_LAST_BLOCK_FRAME);
    // Keeps a player under many attackers from being locked in the block animation. With 40 in the
    // faster block stat, more than 15 + 40 / 8 = 20 frames must have passed since the last one
    // shown. A block inside that time still stops the blow but shows nothing.
    if (since > kBlockBaseFrames + Stat(player, STATS_FASTER_BLOCK) / 8) {
      StartModeXY(game, player, PLRMODES_NO_SKILL, PLRMODE_BLOCK, UnitGetX(player), UnitGetY(player), 0);
      StatsSetUnitStat(player, STATS_LAST_BLOCK_FRAME, game->nFrame, 0);
    }
  } else if (f & DMG_RESULT_KILL) {
    // A second fatal hit must not start the death over.
    if (player->dwMode == PLRMODE_DEATH || player->dwMode == PLRMODE_DEAD) return;
    // Without an attacker the death starts toward the player itself.
    Unit* toward = attacker ? attacker : player;
    StartModeID(game, player, PLRMODES_NO_SKILL, PLRMODE_DEATH, toward->eType, toward->dwUnitId, 0);
  } else if (f & DMG_RESULT_KNOCKBACK) {
    // Knockback needs an attacker to be pushed away from; without one nothing is played.
    if (attacker) StartModeID(game, player, PLRMODES_NO_SKILL, PLRMODE_KNOCKBACK, attacker->eType, attacker->dwUnitId, 0);
  } else if (f & DMG_RESULT_GETHIT) {
    if (StatsGetListWithState(player, kStateStun) || !SUnitDmgSkipGetHit(player, r, hitClass))
      StartModeXY(game, player, PLRMODES_NO_SKILL, PLRMODE_GETHIT, r->nLifeDam, 0, 0);
    else
      MarkHitUpdate(player);
  } else if (f & DMG_RESULT_SOFT) {
    MarkHitUpdate(player);
  }
}

Unit* FindBoundObject(Unit* monster, i32 objectClass) {
  GameRoom* room = UnitGetRoom(monster);
  if (!room) return nullptr;
  Unit* object = UnitFindInAdjacentRooms(room, UNIT_OBJECT, objectClass);
  // The object must stand on exactly the monster's spot; one of the right class elsewhere in the
  // rooms around does not count.
  return object && UnitGetX(object) == UnitGetX(monster) && UnitGetY(object) == UnitGetY(monster) ? object : nullptr;
}

void OpenBoundObject(KGAMEDATA* game, Unit* monster) {
  // Class 432 goes with object 571, and 433 with 572.
  const i32 objectClass = monster->dwClassId == kBoundClassA ? kBoundObjectA : kBoundObjectB;
  Unit* object = FindBoundObject(monster, objectClass);
  if (!object) return;
  SUnitSetMode(game, object, kObjectOpenMode);
  // Comes after the mode change, so that the footprint is worked out for the open object.
  PathRecalcUnitFootprint(object);
}

}  // namespace

// Expects a record whose damage and flags are final. The record is changed on the way: the hit
// class may be filled in, and a monster's knockback may turn into get hit.
void SUnitDmgApplyHitResult(KGAMEDATA* game, Unit* attacker, Unit* defender, DamageRecord* record) {
  if (!game || !defender || !record) return;
  DamageRecord* r = record;
  // In town only an attacker that passes HurtsInTown causes any reaction; a missing attacker is
  // left to that test too.
  if (InTownRoom(defender) && !HurtsInTown(attacker)) return;
  if (r->wResultFlags & DMG_RESULT_HIT) {
    // An element already in bits 4-7, or a class marked as set, is kept. Otherwise class 5 with
    // fire damage becomes 0x25.
    if (!r->bHitClassSet && !(r->dwHitClass & 0xF0)) r->dwHitClass = SUnitDmgPickHitEffect(r, r->dwHitClass & 0xF);
    defender->wLastHitWord = static_cast<u16>(r->dwHitClass);
  }
  const i32 hitClass = static_cast<i32>(r->dwHitClass & 0xF);
  // State 54 suppresses every reaction. A kill is only noted as state 92, and no death starts
  // here.
  if (UnitHasState(defender, kStateNoGetHit)) {
    if (r->wResultFlags & DMG_RESULT_KILL) UnitSetState(defender, kStateDyingHeld, 1);
    return;
  }
  if (IsMonster(defender)) MonsterReacts(game, attacker, defender, r, hitClass);
  else if (IsPlayer(defender)) PlayerReacts(game, attacker, defender, r, hitClass);
}

// The tests go from certain to random, and the seed steps only when the damage falls in a band
// that needs a roll.
i32 SUnitDmgSkipGetHit(Unit* defender, const DamageRecord* record, i32 hitClass) {
  if (!defender || !record) return 1;
  if (UnitHasState(defender, kStateFreeze)) return 1;
  // When poison makes up the whole loss, the unit does not flinch.
  if (record->nPois != 0 && record->nPois == record->nLifeDam) return 1;
  const i64 damage = record->nLifeDam;
  // 256 is one whole point of life, so less than that never interrupts.
  if (damage < 256) return 1;
  // A smaller divisor asks for more damage before the defender flinches, so 8 makes a weak hit
  // class and 64 a strong one. All values divide by 4 without reaching 0, which the last threshold
  // relies on.
  i64 divisor = 16;
  switch (hitClass) {
    case 2:
    case 6:
    case 10:
    case 11:
      divisor = 8;
      break;
    case 4:
    case 8:
      divisor = 32;
      break;
    case 5:
      divisor = 64;
      break;
    default:
      break;
  }
  const i64 max = StatsGetUnitMaxHitPoints(defender);
  // With 100 life (25600) and divisor 16 the limits are 1600, 3200 and 6400. Under 1600 never
  // interrupts; 1600-3199 must pass both rolls, 3200-6399 only the second, and 6400 or more needs
  // none.
  if (damage < max / divisor) return 1;
  if (damage < max / (divisor / 2) && SeedRandomMask(&defender->tSeed, 2) == 0) return 1;
  if (damage < max / (divisor / 4) && SeedRandomMask(&defender->tSeed, 4) == 0) return 1;
  if (IsMonster(defender) && !HasMode(defender, MONMODE_GETHIT)) return 1;
  return 0;
}

// Returns the element in the high four bits and the hit class in the low four; class 0 is replaced
// by 13.
u32 SUnitDmgPickHitEffect(const DamageRecord* record, i32 hitClass) {
  const u32 hc = hitClass ? static_cast<u32>(hitClass) : 13u;
  if (!record) return hc;
  // The start moves on with each call, so a hit with several elements does not show the same one
  // each time. The byte wraps at 256, a multiple of 4, so the cycle stays even. Only the count
  // itself matters, so relaxed order is enough.
  const u32 start = gHitEffectCounter.fetch_add(1, std::memory_order_relaxed) % 4;
  for (u32 i = 0; i < 4; ++i) {
    const auto& e = kHitEffects[(start + i) % 4];
    // From start 2 the order is lightning, poison, cold, fire; the first with damage is shown.
    if (record->*e.field > 0) return e.effect | hc;
  }
  // The critical mark appears only when no element was found.
  return (record->wResultFlags & DMG_RESULT_CRITICAL ? 0x10u : 0u) | hc;
}

// A monster without a row gets 0, which SUnitDmgApplyCold and SUnitDmgApplyFreeze both take as
// immune.
i32 SUnitDmgGetColdEffect(KGAMEDATA* game, Unit* unit) {
  if (!IsMonster(unit)) return kDefaultColdEffect;
  const MonStatsRecord* row = MonsterRow(unit);
  // The column holds a signed byte.
  return row ? static_cast<i8>(row->nColdEffect[Difficulty(game)]) : 0;
}

void SUnitDmgApplyStun(Unit* attacker, i32 length, Unit* defender) {
  if (!defender || length <= 0) return;
  if (IsMonster(defender)) {
    // One roll in ten gets through to a unique. The attacker's seed is used, or the defender's own
    // when there is no attacker.
    if (MonsterTestTypeFlag(defender, kTypeFlagUnique) && Roll100(attacker ? attacker : defender) < kStunResistRoll)
      return;
    const MonStatsRecord* row = MonsterRow(defender);
    // Bosses and monsters that cannot move, with velocity 0, are never stunned.
    if (MonsterIsBoss(nullptr, defender) || !row || row->nVelocity == 0) return;
    if (IsHirelingClass(defender)) length = std::min(length, kHirelingStunCap);
  }
  length = std::min(length, kStunCap);
  const i32 expiry = Clamp32(static_cast<i64>(Now(defender)) + length);
  // Unlike cold and freeze, a new stun sets the expiry outright, so a short one can end a longer
  // one sooner.
  if (StatList* list = StatsGetListWithState(defender, kStateStun)) StatsListSetExpireFrame(list, expiry);
  else NewEffectList(defender, attacker, kStateStun, expiry, SkillsEndStateDefault);
  UnitSetState(defender, kStateStun, 1);
  ExpiryEvent(defender, expiry);
}

void SUnitDmgApplyCold(Unit* attacker, i32 length, Unit* defender) {
  if (!defender || length <= 0) return;
  KGAMEDATA* game = GameOf(defender);
  const i32 effect = SUnitDmgGetColdEffect(game, defender);
  if (IsMonster(defender) && effect == 0) return;
  if (IsMonster(defender) && effect < 0) {
    const DifficultyLevelsRecord* d = DifficultyRow(game);
    // Only a monster that cold slows has the time cut by the difficulty: 100 frames with divisor 4
    // become 25. A result of 0 is raised to 1 below, so the cold still takes hold.
    if (d && d->nMonsterColdDivisor != 0) length /= d->nMonsterColdDivisor;
  }
  length = std::max(length, 1);
  const i32 expiry = Clamp32(static_cast<i64>(Now(defender)) + length);
  if (StatList* list = StatsGetListWithState(defender, kStateCold)) {
    // A later hit only lengthens the cold; the slowing set by the first one stays as it was.
    ExtendTo(list, expiry);
  } else {
    StatList* made = NewEffectList(defender, attacker, kStateCold, expiry, ColdEnd);
    // The penalties sit on the list, so they leave the unit together with it and no code has to
    // add them back.
    for (i32 stat : {STATS_VELOCITY, STATS_ATTACK_RATE, STATS_OTHER_RATE}) StatsListSetStatValue(made, stat, effect, 0);
    // The new rates reach the running animation only when its data is computed again.
    if (defender->hPath) UnitSetAnimData(defender, __FILE__, __LINE__);
  }
  ExpiryEvent(defender, expiry);
  // The roll stands first, so the defender's seed steps for players too. Each cold hit decides the
  // mark anew, and four in five take it off again.
  const bool chill = Roll100(defender) < kChillChance && IsMonster(defender) &&
                     !MonsterTestStats2Flag(defender->dwClassId, kStats2NoChill);
  UnitSetState(defender, kStateChilled, chill ? 1 : 0);
}

void SUnitDmgApplyFreeze(Unit* attacker, i32 length, Unit* defender) {
  if (!defender || length <= 0) return;
  KGAMEDATA* game = GameOf(defender);
  // Players, bosses, uniques and hirelings are never frozen; they get cold for the full length
  // passed in, which SUnitDmgApplyCold then shortens by its own rules.
  if (IsPlayer(defender) || MonsterIsBoss(nullptr, defender) || MonsterTestTypeFlag(defender, kTypeFlagUnique) ||
      IsHirelingClass(defender)) {
    SUnitDmgApplyCold(attacker, length, defender);
    return;
  }
  // Freeze reaches only monsters; a record on any other unit is ignored.
  if (!IsMonster(defender) || UnitHasState(defender, kStateNoGetHit)) return;
  // Only a monster that cold slows can freeze.
  if (SUnitDmgGetColdEffect(game, defender) >= 0) return;
  const DifficultyLevelsRecord* d = DifficultyRow(game);
  i32 divisor = d ? d->nMonsterFreezeDivisor : 1;
  if (divisor == 0) {
    LogPrintf("[SUnitDmgApplyFreeze] difficulty %d has MonsterFreezeDivisor 0; 1 is used", Difficulty(game));
    divisor = 1;
  }
  length /= divisor;
  const i32 expiry = Clamp32(static_cast<i64>(Now(defender)) + length);
  if (StatList* list = StatsGetListWithState(defender, kStateFreeze)) ExtendTo(list, expiry);
  else NewEffectList(defender, attacker, kStateFreeze, expiry, FreezeEnd);
  ExpiryEvent(defender, expiry);
  // The AI must sleep past the thaw. Frozen at frame 1000 for 50, the monster thaws at 1050 and
  // has its AI event at 1051, which FreezeEnd then replaces.
  ReplaceAiEvents(defender, Clamp32(static_cast<i64>(Now(defender)) + length + 1));
}

// Poison and burning differ only in their state, so both can run on one defender at once, each
// with its own heal rate.
void SUnitDmgApplyPoison(Unit* attacker, i32 damage, i32 length, Unit* defender) {
  TimedDamage(attacker, damage, length, defender, kStatePoison);
}

void SUnitDmgApplyBurning(Unit* attacker, i32 damage, i32 length, Unit* defender) {
  TimedDamage(attacker, damage, length, defender, kStateBurning);
}

namespace {
// Atomic because the watcher is one pointer for all games, whose threads read it at each kill.
std::atomic<SUnitDmgKillWatcher> gKillWatcher{nullptr};
// One per thread, so games on different threads do not see each other's missile. It stays until it
// is set again.
thread_local Unit* tHitMissile = nullptr;
}  // namespace

void SUnitDmgSetKillWatcher(SUnitDmgKillWatcher watcher) { gKillWatcher.store(watcher); }
void SUnitDmgSetHitMissile(Unit* missile) { tHitMissile = missile; }

void SUnitDmgKillUnit(KGAMEDATA* game, Unit* victim, Unit* killer, BOOL petFlag) {
  if (!game || !victim) return;
  if (IsPlayer(victim)) {
    // A victim already dying or dead stops here, so experience, score and quest credit are given
    // once per death.
    if (victim->dwMode == PLRMODE_DEATH || victim->dwMode == PLRMODE_DEAD) return;
  } else if (IsMonster(victim)) {
    if (victim->dwMode == MONMODE_DEATH || victim->dwMode == MONMODE_DEAD ||
        !MonsterFlag(victim, MONSTATS_FLAG_KILLABLE))
      return;
  } else {
    return;
  }
  if (IsMonster(victim) && petFlag) {
    Unit* owner = AiGeneralGetOwner(game, victim);
    if (IsPlayer(owner)) PlayerPetsOnPetDied(game, owner, victim);
  }
  if (killer) {
    // Bit 26 on the victim withholds the experience only; the arena score still counts.
    if (!(victim->dwFlags & kFlagNoExperience)) ExpAwardForKill(game, killer, victim);
    ArenaScoreKill(game, killer, victim);
  }
  // Called before the death mode starts, so the watcher sees the victim still in the mode it was
  // killed in. The pointer is loaded once, so a change in between cannot make the call go to null.
  if (SUnitDmgKillWatcher watch = gKillWatcher.load()) watch(game, victim, killer, tHitMissile);
  // For a player the work ends here; the death mode is started by PlayerReacts.
  if (!IsMonster(victim)) return;
  // The mode setter takes no monster in state 54: a death clears it first.
  UnitSetState(victim, kStateNoGetHit, 0);
  MonsterModeRequest request;
  if (killer) MonsterModeFillRequest(&request, MONMODE_DEATH, victim, killer, 0, 0);
  else MonsterModeFillRequest(&request, MONMODE_DEATH, victim, nullptr, 0, 0);
  MonsterModeSet(game, &request);
  // Quests are told after the death mode was requested, unless bit 31 is set on the victim.
  if (!(victim->dwFlags & kFlagNoQuestKill)) QuestsTriggerEvent8(game, victim, killer);
  // The class picks the object and the flag allows it; both must hold before an object is opened.
  if ((victim->dwClassId == kBoundClassA || victim->dwClassId == kBoundClassB) &&
      MonsterTestStats2Flag(victim->dwClassId, kStats2BoundObject))
    OpenBoundObject(game, victim);
}
