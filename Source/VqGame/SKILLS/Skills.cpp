#include "VqGame/SKILLS/Skills.h"

#include <initializer_list>

#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitTarget.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/MONSTER/Monster.h"

namespace {

constexpr u16 kNoNameWord = 5382;

// Life, stamina and mana carry 8 fraction bits.
constexpr i32 kFractionBits = 8;

MonsterData* DataOf(Unit* monster) {
  return monster && monster->eType == UNIT_MONSTER ? static_cast<MonsterData*>(monster->uTypeData) : nullptr;
}

}  // namespace

// stand-in (skills).
BOOL SkillsLearn(KGAMEDATA*, Unit*, i32) { return 0; }

// stand-in (skills): until the skill code adds a skill with all it brings,
// the unit's own list keeps the id and level, so a loaded character saves
// them back.
void SkillsAddSkillToUnit(Unit* unit, i32 skillId, i32 level, i32) {
  if (unit && unit->pSkills && level > 0) SkillsSetLevel(unit, skillId, level, 0, 0, 0);
}
// stand-in (skills): the hand takes the record of that id and owner; skill 0
// leaves the hand empty. Nothing else of a selection happens yet.
void SkillsSetActiveSkill(Unit* unit, i32 leftHand, i32 skillId, u32 owner) {
  if (!unit || !unit->pSkills) return;
  if (skillId <= 0) {
    (leftHand ? unit->pSkills->pLeftSkill : unit->pSkills->pRightSkill) = nullptr;
    return;
  }
  if (leftHand) SkillsSetLeftSkill(unit, skillId, static_cast<i32>(owner));
  else SkillsSetRightSkill(unit, skillId, static_cast<i32>(owner));
}
BOOL SkillsIsClassSkill(Unit*, i32) { return 0; }
void SkillsRefreshUnitSkills(KGAMEDATA*, Unit*) {}
void SkillsRestoreSkillStates(Unit*) {}
void SkillsResetSkills(KGAMEDATA*, Unit*) {}
void StatsResetAttributes(KGAMEDATA*, Unit*) {}
void SkillsEndItemTarget(KGAMEDATA*, Unit*, Unit*) {}
BOOL SkillItemUseItem(KGAMEDATA*, Unit*, Unit*, Unit*, i32, i32) { return 0; }
Unit* SkillsCreatePortalObject(KGAMEDATA*, Unit*, GameRoom*, i32, i32, i32, i32, i32, i32) { return nullptr; }
BOOL SkillsStartOnServer(KGAMEDATA*, Unit*, i32, i32, u32) { return 0; }
void ItemAuraStart(KGAMEDATA*, Unit*, u32, i32, i32) {}
void ItemAuraStop(KGAMEDATA*, Unit*, u32, i32) {}
void SkillsStateHook(Unit*, i32, BOOL) {}
void SkillsRefreshSkill(KGAMEDATA*, Unit*, i32) {}

// stand-in (skills): nothing registers a hook yet, so there is none to free.
void SrvEventFunc(KGAMEDATA*, Unit*, i32, i32, i32, SrvEventFunction, i32, i32) {}
void SrvEventRemove(Unit*, i32, i32) {}
BOOL SrvEventIsRegistered(Unit*, i32, i32) { return 0; }
void SUnitEventFreeHooks(KGAMEDATA*, Unit* unit) {
  if (unit) unit->ptEventHooks = nullptr;
}

// A new character starts at level 1 with its class's attributes, full life,
// stamina and mana, and the speed rates a loaded one has. A later act's
// starting progress (levels, experience, quests) is not given yet: every new
// character starts as one of the first act.
void PlayerInitClassStats(KGAMEDATA*, Unit* player, i32) {
  if (!player || player->eType != UNIT_PLAYER) return;
  const CharStatsRecord* row = DataTablesGetCharStatsRecord(static_cast<i32>(player->dwClassId));
  if (row) {
    const struct {
      i32 stat;
      i32 value;
    } start[] = {
        {STATS_STRENGTH, row->nStr},
        {STATS_ENERGY, row->nInt},
        {STATS_DEXTERITY, row->nDex},
        {STATS_VITALITY, row->nVit},
        {STATS_MAXHP, (row->nVit + row->nLifeAdd) << kFractionBits},
        {STATS_HITPOINTS, (row->nVit + row->nLifeAdd) << kFractionBits},
        {STATS_MAXSTAMINA, row->nStamina << kFractionBits},
        {STATS_STAMINA, row->nStamina << kFractionBits},
        {STATS_MAXMANA, row->nInt << kFractionBits},
        {STATS_MANA, row->nInt << kFractionBits},
        {STATS_LEVEL, 1},
    };
    for (const auto& s : start) StatsSetUnitStat(player, s.stat, s.value, 0);
  }
  for (i32 stat : {68, 67, 69}) StatsSetUnitStat(player, stat, 100, 0);
}
BOOL PlayerSpendStatPoint(KGAMEDATA*, Unit*, i32) { return 0; }

BOOL MonsterTestTypeFlag(Unit* monster, u32 mask) {
  MonsterData* d = DataOf(monster);
  return d && (d->dwTypeFlags & mask) ? 1 : 0;
}

u16 MonsterGetUniqueIndex(Unit* monster) {
  MonsterData* d = DataOf(monster);
  return d ? d->wUniqueIndex : MONSTER_NO_UNIQUE;
}

const u8* MonsterGetUniqueModifiers(Unit* monster) {
  MonsterData* d = DataOf(monster);
  return d ? static_cast<const u8*>(d->pModifiers) : nullptr;
}

// stand-in (monsters): no monster has a special kind or a name word yet.
BOOL MonsterIsSpecial(Unit*) { return 0; }
u16 MonsterGetDataWord(Unit*) { return kNoNameWord; }

// stand-in (skills: target lists).
void TargetsAddPlayer(KGAMEDATA*, Unit*, i32) {}
void TargetsAddUnit(KGAMEDATA*, Unit*, i32, i32) {}
void TargetsRemovePlayer(KGAMEDATA*, Unit*) {}
void TargetsRemoveUnit(KGAMEDATA*, Unit*) {}

// stand-in (skills): using a skill and its do-function come with them.
void SkillsUseSkill(KGAMEDATA*, Unit*) {}
void SkillsDoSkill(KGAMEDATA*, Unit*) {}

// stand-in (skill services): no unit carries event hooks, elemental skill
// damage or reflection yet.
void SUnitEventTrigger(KGAMEDATA*, Unit*, i32, Unit*, DamageRecord*) {}
void SkillsAddElementalDamage(KGAMEDATA*, Unit*, i32, i32, DamageRecord*) {}
void SkillsReflectMeleeDamage(KGAMEDATA*, Unit*, Unit*, DamageRecord*) {}

// stand-in (player level and attribute points): the level alone.
void PlayerLevelUp(KGAMEDATA*, Unit* player, i32 level) {
  if (player && player->eType == UNIT_PLAYER) StatsSetUnitStat(player, STATS_LEVEL, level, 0);
}

// stand-in (skill services): the list, its state and its expiry only.
StatList* SkillsSetUnitStateStats(TimedStateParams* p) {
  if (!p || !p->pTarget || p->nState <= 0 || !p->pTarget->pGame) return nullptr;
  Unit* target = p->pTarget;
  KGAMEDATA* game = target->pGame;
  const i32 expiry = p->nDuration > 0 ? game->nFrame + p->nDuration : 0;
  StatList* list = StatsAllocList(target->pMemPool, p->nDuration > 0 ? u32{STATLIST_TIMED} : 0u, expiry,
                                  p->pSource ? p->pSource->eType : u32{UNIT_NONE},
                                  p->pSource ? p->pSource->dwUnitId : SUNIT_NO_ID, __FILE__, __LINE__);
  if (!list) return nullptr;
  StatsListSetState(list, p->nState);
  if (p->nStat >= 0) StatsListSetStatValue(list, p->nStat, p->nStatValue, 0);
  StatsListLinkToUnit(target, list, 1);
  StatsListSetRemoveCallback(list, p->pfnEnd ? p->pfnEnd : SkillsEndStateDefault);
  UnitSetState(target, p->nState, 1);
  if (expiry) EventAddToUnit(game, target, 12, expiry, 0, 0);
  return list;
}

void SkillsEndStateDefault(Unit* unit, i32 state, StatList*) {
  if (!unit) return;
  if (SUnitIsDead(unit) && StatesStaysOnDeath(unit, state)) return;
  UnitSetState(unit, state, 0);
  if (unit->hPath) UnitSetAnimData(unit, __FILE__, __LINE__);
}

i32 SkillsRefreshInGameSkill(Unit*, Skill*) { return 0; }
