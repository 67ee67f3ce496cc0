/*
 * Answers questions about how units relate and changes the few fields behind them. References to
 * other units are kept as a type and id pair and resolved through SUnitFindUnit when needed, so a
 * target, owner or attacker that is gone comes back as null instead of a stale pointer. The
 * hostility and ally tests first replace pets by their owners, then compare parties or alignment.
 * Alignment itself is a stat in a state-tagged list on the unit, and a held death is finished here
 * through the damage code, using the stored last attacker.
 */
#include "VqGame/Ai/AiNpc.h"
#include "VqGame/UNIT/SUnitTarget.h"

#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/Monsters/Monsters.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/UNIT/Party.h"
#include "VqGame/UNIT/PlayerList.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitProxy.h"

namespace {

constexpr i32 kStateFrozenAlive = 54;
constexpr i32 kStateDyingHeld = 92;
constexpr i32 kEventAi = 2;
constexpr u32 kRelationHostile = 8;
// Any of these four bits in the result flags means the outcome is settled, and SUnitDmgSetHitFlag
// then adds nothing more.
constexpr u16 kDecidedResults = 0xF0;
constexpr i32 kFlagTargetPet = 25;
constexpr i32 kFlagTargetAlly = 26;

bool IsMonster(const Unit* u) { return u && u->eType == UNIT_MONSTER; }
bool IsPlayer(const Unit* u) { return u && u->eType == UNIT_PLAYER; }

}  // namespace

u8 SUnitGetInteractTarget(Unit* unit, u32* type, u32* id) {
  if (!unit) ERROR_HALT(__LINE__);
  if (type) *type = unit->dwInteractType;
  if (id) *id = unit->dwInteractId;
  return unit->bInteract;
}

void SUnitSetInteractTarget(Unit* unit, u32 type, u32 id) {
  if (!unit) ERROR_HALT(__LINE__);
  // The first target stays until it is cleared; a second call is dropped silently, so switching
  // targets needs SUnitClearInteractTarget first.
  if (unit->bInteract) return;
  unit->dwInteractType = type;
  unit->dwInteractId = id;
  unit->bInteract = 1;
}

void SUnitClearInteractTarget(Unit* unit) {
  if (!unit) ERROR_HALT(__LINE__);
  unit->dwInteractId = SUNIT_NO_ID;
  unit->dwInteractType = UNIT_NONE;
  unit->bInteract = 0;
}

Unit* SUnitGetInteractUnit(KGAMEDATA* game, Unit* unit) {
  if (!unit || !unit->bInteract) return nullptr;
  return SUnitFindUnit(game, unit->dwInteractType, unit->dwInteractId);
}

void SUnitEndInteraction(KGAMEDATA* game, Unit* player) {
  Unit* target = SUnitGetInteractUnit(game, player);
  if (!target) return;
  // Monsters and objects hold state about their user that must be released; other target types
  // need only the clear at the end.
  if (target->eType == UNIT_MONSTER) {
    MonsterAIRemoveInteraction(game, player, MonsterAIGetInteractionList(target));
    NpcProxyEndPlayer(game, target->dwClassId, player);
  } else if (target->eType == UNIT_OBJECT) {
    ObjectsResetOnUserGone(game, target);
  }
  SUnitClearInteractTarget(player);
}

Unit* SUnitGetOwner(KGAMEDATA* game, Unit* unit) {
  // The owner type and id are read only while this flag is set.
  if (!unit || !(unit->dwFlagsEx & UNIT_FLAGEX_HAS_OWNER)) return nullptr;
  return SUnitFindUnit(game, unit->dwOwnerType, unit->dwOwnerId);
}

Unit* SUnitGetLastAttacker(KGAMEDATA* game, Unit* unit) {
  if (!unit) ERROR_HALT(__LINE__);
  if (!UnitTestFlagEx(unit, UNIT_FLAGEX_HAS_ATTACKER)) return nullptr;
  return SUnitFindUnit(game, unit->dwLastAttackerType, unit->dwLastAttackerId);
}

BOOL SUnitIsDead(Unit* unit) {
  if (!unit || (unit->dwFlags & SUNIT_FLAG_DEAD)) return 1;
  switch (unit->eType) {
    case UNIT_PLAYER:
      return unit->dwMode == PLRMODE_DEATH || unit->dwMode == PLRMODE_DEAD ? 1 : 0;
    case UNIT_MONSTER:
      return unit->dwMode == MONMODE_DEATH || unit->dwMode == MONMODE_DEAD ? 1 : 0;
    // Objects, missiles, items and the like have no life to test and count as dead.
    default:
      return 1;
  }
}

BOOL SUnitsAreHostile(KGAMEDATA* game, Unit* attacker, Unit* defender) {
  if (!attacker || !defender) return 0;
  if (IsMonster(attacker)) {
    if (Unit* owner = AiGeneralGetOwner(game, attacker)) attacker = owner;
  } else if (attacker->eType == UNIT_MISSILE) {
    if (Unit* owner = SUnitGetOwner(game, attacker)) attacker = owner;
  }
  // The defender is followed up its whole chain of owners, so a pet of a pet is judged as the
  // player at the top. The self-owner test and the step limit end the walk when references loop.
  for (i32 step = 0; step < SUNIT_OWNER_WALK_LIMIT && IsMonster(defender); ++step) {
    Unit* owner = AiGeneralGetOwner(game, defender);
    if (!owner || owner == defender) break;
    defender = owner;
  }
  // A pet against its master, or two pets of one master, end up as the same unit here and are
  // never hostile.
  if (attacker == defender) return 0;
  if (IsPlayer(attacker) && IsPlayer(defender))
    return PlayerListGetRelation(attacker, defender, kRelationHostile) ? 1 : 0;
  return UnitsAreSameAlignment(attacker, defender) ? 0 : 1;
}

BOOL SUnitsAreAllies(Unit* attacker, Unit* other) {
  if (!attacker || !other) return 0;
  if (IsMonster(attacker))
    if (Unit* owner = AiGeneralGetOwner(attacker->pGame, attacker)) attacker = owner;
  if (IsMonster(other))
    if (Unit* owner = AiGeneralGetOwner(other->pGame, other)) other = owner;
  if (attacker == other) return 1;
  if (IsPlayer(attacker) && IsPlayer(other)) {
    if (!attacker->pGame || !other->pGame) return 0;
    const u16 party = SUnitGetPartyId(attacker);
    // Two players without a party both have 0xFFFF, so equality alone would make strangers allies.
    return party != SUNIT_NO_PARTY && party == SUnitGetPartyId(other) ? 1 : 0;
  }
  return UnitsAreSameAlignment(attacker, other) ? 1 : 0;
}

BOOL SUnitIsOwnPetForSkill(Unit* player, Unit* monster, i32 skillId) {
  if (!IsPlayer(player) || !IsMonster(monster)) return 0;
  if (!SkillsRowHasFlag(DataTablesGetSkillsRecord(skillId), kFlagTargetPet)) return 0;
  u32 type = 0, id = 0;
  // Only the owner's type and id are compared, so the owner need not be looked up.
  AiGeneralGetOwnerRef(monster, &id, &type);
  return type == UNIT_PLAYER && id == player->dwUnitId ? 1 : 0;
}

BOOL SUnitIsPartyAllyForSkill(KGAMEDATA* game, Unit* player, Unit* target, i32 skillId) {
  if (!IsPlayer(player) || !(IsPlayer(target) || IsMonster(target))) return 0;
  if (!SkillsRowHasFlag(DataTablesGetSkillsRecord(skillId), kFlagTargetAlly)) return 0;
  if (IsMonster(target)) {
    u32 type = 0, id = 0;
    AiGeneralGetOwnerRef(target, &id, &type);
    if (type != UNIT_PLAYER || id == SUNIT_NO_ID) return 0;
    // The lookup can yield null when the owner is gone, which the test below turns into a refusal.
    target = SUnitFindUnit(game, type, id);
  }
  const u16 party = SUnitGetPartyId(player);
  if (party == SUNIT_NO_PARTY || !target) return 0;
  return SUnitGetPartyId(target) == party ? 1 : 0;
}

u16 SUnitGetPartyId(Unit* unit) {
  if (!IsPlayer(unit) || !unit->pGame) return SUNIT_NO_PARTY;
  return PartyGetIdOfUnit(unit->pGame, unit);
}

void SUnitSetAlignment(Unit* unit, i32 alignment, BOOL updateRegion) {
  if (!unit) return;
  if (alignment < 0 || alignment > SUNIT_MAX_ALIGNMENT) ERROR_HALT(__LINE__);
  const i32 cls = unit->dwClassId;
  // Alignment 0 is ignored for units with this flag, except for classes 351 to 353.
  if (alignment == 0 && (unit->dwFlags & UNIT_FLAG_NPC_LIKE) && !(cls >= 351 && cls <= 353)) return;
  // The alignment lives in a list linked into the unit's own.
  if (!unit->pStatList) return;
  StatList* list = StatsGetListWithState(unit, UNIT_ALIGNMENT_STATE);
  i32 old;
  if (!list) {
    list = StatsAllocList(unit->pMemPool, 0, 0, unit->eType, unit->dwUnitId, __FILE__, __LINE__);
    if (!list) ERROR_HALT(__LINE__);
    StatsListSetState(list, UNIT_ALIGNMENT_STATE);
    StatsListLinkToUnit(unit, list, 1);
    UnitSetState(unit, UNIT_ALIGNMENT_STATE, 1);
    // 4 lies outside the valid 0 to 2, so a first assignment always counts as a change and never
    // as leaving alignment 2.
    old = 4;
  } else {
    old = StatsListGetStat(list, STATS_ALIGNMENT, 0);
  }
  StatsListSetStatValue(list, STATS_ALIGNMENT, alignment, 0);
  UnitSetStateUpdateBit(unit, UNIT_ALIGNMENT_STATE, 1);
  if (!IsMonster(unit) || !unit->pGame) return;
  if (updateRegion) MonsterRegionUpdateAlignment(unit->pGame, unit, old, alignment);
  // The room counts its units of alignment 2, so only a real change may touch the count. Going
  // from 4 or 0 to 2 adds one, 2 to 1 takes one away, and 2 to 2 or 0 to 1 leaves it alone.
  if (old != alignment) {
    if (GameRoom* room = UnitGetRoom(unit)) {
      if (alignment == 2) DungeonIncRoomPlayerUnits(room);
      else if (old == 2) DungeonDecRoomPlayerUnits(room);
    }
  }
  if (!MonsterIsDeadOrDying(unit)) PathRecalcUnitFootprint(unit);
}

void SUnitClearStateAndMaybeKill(Unit* unit, BOOL on) {
  if (!unit) ERROR_HALT(__LINE__);
  const bool had = UnitHasState(unit, kStateFrozenAlive) != 0;
  UnitSetState(unit, kStateFrozenAlive, on ? 1 : 0);
  KGAMEDATA* game = unit->pGame;
  if (!game) return;
  // Pending AI events are dropped only when the state really flips; setting it twice leaves them
  // in place.
  if (IsMonster(unit) && had != (on != 0)) EventRemoveUnitEventsOfType(game, unit, kEventAi, 0);
  if (on || !UnitHasState(unit, kStateDyingHeld)) return;
  // The held death is cleared before the unit is ended, so it is carried out once.
  UnitSetState(unit, kStateDyingHeld, 0);
  if (Unit* attacker = SUnitGetLastAttacker(game, unit)) {
    // The record is zero apart from the computed flag: it brings no damage of its own and serves
    // to end the unit in the attacker's name.
    DamageRecord damage{};
    damage.dwHitFlags = DMG_HIT_COMPUTED;
    SUnitDmgApplyHitResult(game, attacker, unit, &damage);
  } else {
    SUnitDmgKillUnit(game, unit, nullptr, 1);
  }
}

BOOL SUnitDmgSetHitFlag(DamageRecord* damage, u32 bits) {
  if (!damage) ERROR_HALT(__LINE__);
  // With flags 0x01, adding 0x08 gives 0x09 and returns 1; with 0x10 already set, the same call
  // changes nothing and returns 0.
  if (damage->wResultFlags & kDecidedResults) return 0;
  damage->wResultFlags = static_cast<u16>(damage->wResultFlags | bits);
  return 1;
}
