// The server's skills, the stat-point code kept with them, the monster-data
// reads of the skill code, item event functions and the game's target lists,
// as the rest of the server calls them. Until the skill capability is built
// these are stand-ins: actions do nothing and questions answer 0 or null;
// the target lists take nobody (nTargetList stays at 11). The monster-data
// reads are real.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct GameRoom;
struct StatList;
struct DamageRecord;
struct Skill;

// ---- skills ----
BOOL SkillsLearn(KGAMEDATA* game, Unit* player, i32 skillId);
void SkillsAddSkillToUnit(Unit* unit, i32 skillId, i32 level, i32 one);
void SkillsSetActiveSkill(Unit* unit, i32 leftHand, i32 skillId, u32 owner);
BOOL SkillsIsClassSkill(Unit* player, i32 skillId);
void SkillsRefreshUnitSkills(KGAMEDATA* game, Unit* unit);
void SkillsRestoreSkillStates(Unit* unit);
void SkillsResetSkills(KGAMEDATA* game, Unit* player);
void StatsResetAttributes(KGAMEDATA* game, Unit* player);
void SkillsEndItemTarget(KGAMEDATA* game, Unit* player, Unit* item);
BOOL SkillItemUseItem(KGAMEDATA* game, Unit* user, Unit* item, Unit* targetItem, i32 x, i32 y);
Unit* SkillsCreatePortalObject(KGAMEDATA* game, Unit* unit, GameRoom* room, i32 x, i32 y, i32 destinationLevel,
                               i32 zero, i32 objectClass, i32 zero2);
// The unit's used skill: its start (checks, server start function) and its
// do-function (stand-ins until the skills are built).
void SkillsUseSkill(KGAMEDATA* game, Unit* unit);
void SkillsDoSkill(KGAMEDATA* game, Unit* unit);
BOOL SkillsStartOnServer(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level, u32 flags);
void ItemAuraStart(KGAMEDATA* game, Unit* unit, u32 sourceItemId, i32 auraSkill, i32 level);
void ItemAuraStop(KGAMEDATA* game, Unit* unit, u32 sourceItemId, i32 auraSkill);
void SkillsStateHook(Unit* unit, i32 state, BOOL ending);
void SkillsRefreshSkill(KGAMEDATA* game, Unit* unit, i32 skillId);

// ---- skill services the damage code calls ----
// Runs the unit's event hooks of the kind with the other unit and the record
// (stand-in: no hook is registered yet, so none runs).
void SUnitEventTrigger(KGAMEDATA* game, Unit* unit, i32 kind, Unit* other, DamageRecord* record);
// Adds a skill's elemental damage to the record (stand-in: adds nothing).
void SkillsAddElementalDamage(KGAMEDATA* game, Unit* unit, i32 skill, i32 level, DamageRecord* record);
// The defender's reflected share of a resolved hit (stand-in: nothing).
void SkillsReflectMeleeDamage(KGAMEDATA* game, Unit* attacker, Unit* defender, DamageRecord* record);
// A player's level change (stand-in: stat 12 becomes the level; no points,
// skills or messages yet).
void PlayerLevelUp(KGAMEDATA* game, Unit* player, i32 level);
// A timed state with its stat list on a unit: the request's nine fields.
struct TimedStateParams {
  Unit* pSource;  // may be null
  Unit* pTarget;
  i32 nSkill;
  i32 nLevel;
  i32 nDuration;  // frames, 0 no expiry
  i32 nStat;      // -1 none
  i32 nStatValue;
  i32 nState;
  void (*pfnEnd)(Unit* unit, i32 state, StatList* list);  // null: SkillsEndStateDefault
};
// The state's new stat list linked to the target (with a type-12 event at
// its expiry), or null without a target or state (stand-in: no curse, aura or
// skill bookkeeping).
StatList* SkillsSetUnitStateStats(TimedStateParams* params);
// The common end of a timed state: unless the unit is dead and the state
// stays on death, the state is cleared and the animation recomputed
// (stand-in: no hooks or passives yet).
void SkillsEndStateDefault(Unit* unit, i32 state, StatList* list);
// 2 or 7 when the skill cannot be selected (stand-in: every skill can).
i32 SkillsRefreshInGameSkill(Unit* unit, Skill* skill);

// ---- item event functions ----
using SrvEventFunction = void (*)(KGAMEDATA* game, i32 event, Unit* unit, void* context);
void SrvEventFunc(KGAMEDATA* game, Unit* unit, i32 event, i32 key, i32 zero, SrvEventFunction function, i32 kind,
                  i32 key2);
void SrvEventRemove(Unit* unit, i32 kind, i32 key);
BOOL SrvEventIsRegistered(Unit* unit, i32 kind, i32 key);
// Frees the unit's event hook records and clears ptEventHooks.
void SUnitEventFreeHooks(KGAMEDATA* game, Unit* unit);

// ---- players' stat points ----
// A new character's level-1 stats from its class's charstats row.
void PlayerInitClassStats(KGAMEDATA* game, Unit* player, i32 act);
BOOL PlayerSpendStatPoint(KGAMEDATA* game, Unit* player, i32 statIndex);

// ---- monster data read by the server ----
// 1 when a bit of the mask is set in the monster's type flags (0 for others).
BOOL MonsterTestTypeFlag(Unit* monster, u32 mask);
// 0xFFFF when none, also without monster data.
u16 MonsterGetUniqueIndex(Unit* monster);
// Up to 9 modifier bytes ending at a zero; null without monster data.
const u8* MonsterGetUniqueModifiers(Unit* monster);
BOOL MonsterIsSpecial(Unit* monster);
// The name word; 5382 without monster data.
u16 MonsterGetDataWord(Unit* monster);

// ---- target lists ----
void TargetsAddPlayer(KGAMEDATA* game, Unit* player, i32 zero);
void TargetsAddUnit(KGAMEDATA* game, Unit* unit, i32 value, i32 list);
void TargetsRemovePlayer(KGAMEDATA* game, Unit* unit);
void TargetsRemoveUnit(KGAMEDATA* game, Unit* unit);
