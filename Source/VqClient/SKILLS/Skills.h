// The client's side of a skill use: the start, when the unit enters the
// skill's mode (sounds, the cast overlay and light), and the do phase, when
// its action frame shows the effect (missile, sounds, target overlay); the
// server's skill effect messages; the usable check with the local delay.
#pragma once

#include "Platform/PlatTypes.h"

struct Skill;
struct Unit;
struct GameRoom;

// Slot functions: (unit, skill id, level). A start function's 0 refuses the
// start; a do function's non-zero means the effect happened.
using SkillCltFunc = i32 (*)(Unit* unit, i32 skill, i32 level);
inline constexpr i32 SKILL_CLT_START_FUNCS = 70;
inline constexpr i32 SKILL_CLT_DO_FUNCS = 130;
extern const SkillCltFunc SkillCltStartFuncTable[SKILL_CLT_START_FUNCS];
extern const SkillCltFunc SkillCltDoFuncTable[SKILL_CLT_DO_FUNCS];

// What a unit-bound start hands to the unit: skill, owner (-1 own, else the
// granting item's id), target type or x, target id or y, level.
struct SkillStartRecord {
  i32 skill;
  i32 owner;
  i32 a;
  i32 b;
  i32 level;
};

// ---- start ----
// 0 refused, else the start function's result (1 without one).
i32 ClientSkillStart(Unit* unit, i32 skill, i32 owner, i32 level);
i32 ClientSkillStartForUnit(Unit* unit, i32 skill, i32 level, i32 owner);
// On the record's target unit; 0 (logged) when the unit is not known.
i32 StartsStartSkillID(Unit* unit, SkillStartRecord* record);
i32 ClientSkillStartAtPoint(Unit* unit, SkillStartRecord* record);

// ---- do phase ----
// 1 when the do phase happened.
i32 ClientSkillDo(Unit* unit, i32 skill, i32 level, i32 itemCast);
i32 ClientSkillDoUsedSkill(Unit* unit);
// The "cltactivefunc" slots of the unit's active states.
void ClientSkillRunActiveStates(Unit* unit);

// ---- server messages ----
// 0xA3: the skill's effect from the unit on the target or at the point.
void ClientSkillShowEffect(Unit* unit, Unit* target, i32 skill, i32 level, i32 x, i32 y, u32 parameter);
void ClientSkillShowProgressiveEffect(Unit* unit, Unit* target, i32 skill, i32 level, i32 x, i32 y, u32 charge);
// 0x99 / 0x9A: an item-triggered cast.
i32 ClientSkillCastFromServer(Unit* unit, i32 skill, i32 level, Unit* target, i32 x, i32 y, i32 itemCast);
i32 ClientSkillCastOnUnit(Unit* unit, i32 skill, i32 level, Unit* target, i32 itemCast);
i32 ClientSkillCastAtPoint(Unit* unit, i32 skill, i32 level, i32 x, i32 y, i32 itemCast);
// 0x93: extra levels for the unit's enhanceable skills of an element (0 any)
// and a page (4 any).
void ClientSkillApplyBonusLevels(Unit* unit, i32 amount, u32 element, u32 page);

// ---- targets, modes and missiles ----
i32 UnitGetFacingPoint(Unit* unit, i32* x, i32* y);
i32 UnitGetTargetPoint(Unit* unit, i32* x, i32* y);
// 7 or 8.
u32 ClientSkillPickAttackMode(Unit* unit);
void ClientSkillPickDualWieldSkill(SkillStartRecord* record, Unit* unit);
i32 ClientSkillCheckCorpseTarget(i32 skill, Unit* unit);
void ClientSkillAttachCastLight(Unit* unit, i32 missile);
// Frees the unit's cast light, if any.
void ClientSkillFreeCastLight(Unit* unit);
// The missile makers of the do phase; each returns the missile or null.
Unit* ClientSkillMissileToTarget(Unit* unit, i32 missile, i32 skill, i32 level);
Unit* ClientSkillMissileAtTargetInReach(Unit* unit, i32 missile, i32 skill, i32 level);
Unit* ClientSkillMissileWithOffset(i32 missile, Unit* unit, i32 skill, i32 level, i32 offsetX, i32 offsetY,
                                   i32 targetX, i32 targetY);
Unit* ClientSkillMissileAtTargetPoint(Unit* unit, i32 missile, i32 skill, i32 level, i32 x, i32 y);

// ---- usability ----
// 0 usable, else the rules' reason code, or 8 while the controlled unit's
// local skill delay runs.
i32 ClientSkillCheckUsable(Unit* unit, Skill* skill);

// ---- timers ----
// A skill's client step due on a later game frame, for a unit known by type
// and id: the unit is looked up when the timer fires, so one freed meanwhile
// fires nothing. The game frame runs the timers of each frame in the order
// they were set; a game start clears them.
using ClientSkillTimerFn = void (*)(Unit* unit, i32 skill, i32 value);
void ClientSkillTimerAdd(u32 unitType, u32 unitId, i32 skill, i32 value, u32 frame, ClientSkillTimerFn fn);
void ClientSkillTimersInit();
// Fires every timer whose frame has come (at or before `frame`).
void ClientSkillTimersRun(u32 frame);
u32 ClientSkillTimerCount();

// A room the client meets for the first time: its client skill data is set
// up before its preset units are made, and its skill start runs after them.
// No client skill keeps anything on a room yet, so both find nothing to do.
void ClientSkillRoomSetup(GameRoom* room);
void ClientSkillRoomStart(GameRoom* room);
