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
