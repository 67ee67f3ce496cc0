// The server's skills, the stat-point code kept with them and the
// monster-data reads of the skill code, as the rest of the server calls
// them. The stand-ins among them are marked: actions do nothing and
// questions answer 0 or null. The monster-data reads are real.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/UNIT/SUnitEvent.h"
#include "VqGame/GAME/Targets.h"
#include "VqGame/MONSTER/MonsterSpecial.h"

struct KGAMEDATA;
struct Unit;
struct GameRoom;
struct StatList;
struct DamageRecord;
struct Skill;
struct SkillsRecord;

// ---- skills ----
void SkillsSetActiveSkill(Unit* unit, i32 leftHand, i32 skillId, u32 owner);
BOOL SkillItemUseItem(KGAMEDATA* game, Unit* user, Unit* item, Unit* targetItem, i32 x, i32 y);
// ---- skill use (SKILLS/Skills.cpp) ----
// Timed-event types of the skills.
inline constexpr i32 SKILLS_EVENT_STATE_ACTIVE = 5;
inline constexpr i32 SKILLS_EVENT_PULSE = 8;
inline constexpr i32 SKILLS_EVENT_ITEM_AURA = 9;
inline constexpr i32 SKILLS_EVENT_TIMED_STATS = 12;
// The first argument of a right-hand skill's pulse.
inline constexpr u32 SKILLS_PULSE_RIGHT = 0xFFFFFFFFu;
// The unit flag set once a skill mode's action is done.
inline constexpr u32 SKILLS_UNIT_ACTION_DONE = 0x40;
// Skill record flags: the mode moves the unit; its path has ended.
inline constexpr u32 SKILLS_RECORD_MOVING = 0x1;
inline constexpr u32 SKILLS_RECORD_ARRIVED = 0x2;
inline constexpr i32 SKILLS_STATE_DELAY = 121;
inline constexpr i32 SKILLS_STATE_BLOOD_MANA = 114;

// The start of the unit's used skill (0: not started); a refused player falls
// back to player mode 5.
i32 SkillsUseSkill(KGAMEDATA* game, Unit* unit);
// free: no mana check or charge.
i32 SkillsStartSkill(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level, i32 free);
// finish: mana on do, quantity and delay; itemOwned: the unit need not hold
// the skill; fromItem: "ItemEffect" may replace the do row and the missile
// aims beyond the target point.
i32 SkillsDoSkill(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level, i32 finish, i32 itemOwned, i32 fromItem);
void SkillsDoUsedSkill(KGAMEDATA* game, Unit* unit);
// A do row by number for the missile functions; 0 for an empty or bad row.
i32 SkillsRunDoRow(KGAMEDATA* game, Unit* unit, i32 row, i32 skillId, i32 level);
i32 SkillsSchedulePeriodic(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level, i32 asRightSkill);
i32 SkillsScheduleItemAura(KGAMEDATA* game, Unit* unit, u32 key, i32 skillId, i32 level, i32 asRightSkill);
// One past the next multiple of the "perdelay" period (at least 5), always
// after the current frame and at most the schedule's last frame.
i32 SkillsGetNextPulseFrame(KGAMEDATA* game, Unit* unit, const SkillsRecord* row, i32 skillId, i32 level);
void SkillsStartAura(KGAMEDATA* game, Unit* unit, i32 skillId);
// The timed-event handlers of types 5, 8 and 9.
void SkillsOnStateActiveEvent(KGAMEDATA* game, Unit* unit, u32 skillId, u32 level);
void SkillsOnPeriodicEvent(KGAMEDATA* game, Unit* unit, u32 a1, u32 a2);
void SkillsOnItemAuraEvent(KGAMEDATA* game, Unit* unit, u32 key, u32 skillId);
// 0 refuses; may drop the unit's target unit.
i32 SkillsCheckTarget(i32 skillId, KGAMEDATA* game, Unit* unit);
// The use cost of a skill row at a level in 1/256 mana: 64-bit, never below
// 0 and at most INT32_MAX; withMinimum applies "minmana".
i32 SkillsGetUseManaCost(const SkillsRecord* row, i32 level, i32 withMinimum);
i32 SkillsHasEnoughMana(Unit* unit);
i32 SkillsChargeMana(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
i32 SkillsSpendCharge(KGAMEDATA* game, Skill* skill, Unit* unit);
i32 SkillsConsumeQuantity(KGAMEDATA* game, Unit* unit);
i32 SkillsDecrementItemQuantity(KGAMEDATA* game, Unit* unit, Unit* item);
void SkillsSetDelayState(KGAMEDATA* game, Unit* unit, i32 frames);
void SkillsStartDelay(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
i32 SkillsResolveHitNow(KGAMEDATA* game, Unit* unit, i32 level);
i32 SkillsGetTargetPoint(KGAMEDATA* game, Unit* unit, i32* x, i32* y);
i32 SkillsHasAmmo(Unit* unit);
// The aura stats of the row on the list by their calcs (stat 68 brings 69).
void SkillsSetAuraStatsInList(StatList* list, Unit* unit, i32 skillId, i32 level);
// A missile from the unit's position + (dx, dy) toward (ax, ay) when both
// are non-zero, else toward the unit's target point; a lobbed one from the
// unit's position. With takeAmmo a player's missile needs a quantity taken.
Unit* SkillsFireMissileToTarget(KGAMEDATA* game, i32 missile, Unit* unit, i32 skillId, i32 level, i32 dx, i32 dy,
                                i32 ax, i32 ay, i32 takeAmmo);
Unit* SkillsFireLobMissile(KGAMEDATA* game, i32 missile, Unit* unit, i32 skillId, i32 level, i32 dx, i32 dy, i32 ax,
                           i32 ay, i32 takeAmmo);
// A driver may watch each use's start result and each do step (per thread).
struct SkillsWatcher {
  void (*pfnUse)(void* context, Unit* unit, i32 skillId, i32 result);
  void (*pfnDo)(void* context, Unit* unit, i32 skillId, i32 level, i32 result);
  void* pContext;
};
void SkillsSetWatcher(const SkillsWatcher* watcher);
void SkillsStateHook(Unit* unit, i32 state, BOOL ending);
void SkillsRefreshSkill(KGAMEDATA* game, Unit* unit, i32 skillId);

// ---- skill services the damage code calls ----
// The defender's stat 131 share of a resolved hit's physical damage back to
// the attacker (an eighth of it against players and special monsters).
void SkillsReflectMeleeDamage(KGAMEDATA* game, Unit* attacker, Unit* defender, DamageRecord* record);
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
// The state's stat list linked to the target (with a type-12 event at its
// expiry; its source fields carry the skill and level): one curse at a time,
// shortened by curse resistance; the same skill and level only refreshed, a
// weaker one refused (null), as is a target that cannot be attacked.
StatList* SkillsSetUnitStateStats(TimedStateParams* params);
// 2 or 7 when the skill cannot be selected (stand-in: every skill can).
i32 SkillsRefreshInGameSkill(Unit* unit, Skill* skill);

// An item property's curse: skill 71 at the level, an AI curse laid by the
// caster (the item's owner) on the target; 1 when laid. The skill id passed
// is not read.
i32 SkillsCurseUnitFromItem(KGAMEDATA* game, Unit* caster, Unit* target, i32 skillId, i32 level);

// ---- monster data read by the server ----
// MONSTER/MonsterSpecial.h holds the type flags, the modifier list and the
// unique index.
// The name word; 5382 without monster data.
u16 MonsterGetDataWord(Unit* monster);

