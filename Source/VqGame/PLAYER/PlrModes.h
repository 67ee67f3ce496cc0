// The player modes: the table that says how each of the 20 modes starts,
// the two entry points through which the server starts every player mode
// (toward a location, toward a unit), the rules that refuse a new mode, the
// per-frame work of the movement, attack and skill modes, the end of a mode,
// and the players' default handlers of timed events. Beside them the unit
// messages of players (PlrIntro.h).
#pragma once

#include "Platform/PlatTypes.h"
#include "VqGame/ITEMS/InvMode.h"
#include "VqGame/PLAYER/PlrIntro.h"

struct KGAMEDATA;
struct Unit;
struct ClientRecord;
struct Inventory;

// No skill: the used skill stays as it is.
inline constexpr i32 PLRMODES_NO_SKILL = -1;
// The pending interaction's markers: interact on arrival, or in the second way.
inline constexpr i32 PLRMODES_PENDING_INTERACT = -1;
inline constexpr i32 PLRMODES_PENDING_INTERACT_EX = -2;
inline constexpr u32 PLRMODES_EVENT_HANDLERS = 16;

// The entry points: a skill of 0 or more becomes the used skill. A refused
// change leaves the unit as it is; force skips only the may-act check. A null
// game, or a mode without a start of that kind, is a broken invariant.
void StartModeXY(KGAMEDATA* game, Unit* unit, i32 skill, u32 mode, i32 x, i32 y, BOOL force);
void StartModeID(KGAMEDATA* game, Unit* unit, i32 skill, u32 mode, u32 targetType, u32 targetId, BOOL force);
// Whether the player may act (0 or 1); the dispatcher asks (mode 1, no skill
// check) before every message that is not exempt. A held player in mode 1 is
// put into neutral again.
i32 PlrModesCanAct(KGAMEDATA* game, Unit* unit, u32 mode, i32 checkSkill, i32 skill);
// Whether the unit may leave its mode for the requested one.
i32 PlrModesCanChangeMode(KGAMEDATA* game, Unit* unit, u32 mode);
// 1 while the game's frame is at most 5 past the mode's end event.
i32 PlrModesModeEndPending(KGAMEDATA* game, Unit* unit);

// The start functions of the mode table.
void PlrModesStartNeutral(KGAMEDATA* game, Unit* unit, u32 mode, i32 x, i32 y);
void PlrModesStartMove(KGAMEDATA* game, Unit* unit, u32 mode);
void PlrModesStartMoveToLocation(KGAMEDATA* game, Unit* unit, u32 mode, i32 x, i32 y);
void PlrModesStartMoveToUnit(KGAMEDATA* game, Unit* unit, u32 mode, Unit* target);
void PlrModesStartSkillAtLocation(KGAMEDATA* game, Unit* unit, u32 mode, i32 x, i32 y);
void PlrModesStartSkillAtUnit(KGAMEDATA* game, Unit* unit, u32 mode, Unit* target);
void PlrModesStartAnimation(KGAMEDATA* game, Unit* unit, u32 mode);
// The frame functions: 1 go on, 2 the mode is over.
i32 PlrModesDoMove(KGAMEDATA* game, Unit* unit, u32 arg1, u32 arg2);
i32 PlrModesDoSkillFrame(KGAMEDATA* game, Unit* unit, u32 frameCode, u32 index);
// A run step's stamina: 0 once it is used up (then 0), else 1; free in town.
i32 PlrModesDrainRunStamina(Unit* unit);
void PlrModesDoFrameEvent(KGAMEDATA* game, Unit* unit, u32 arg1, u32 arg2);
void PlrModesEndMode(KGAMEDATA* game, Unit* unit, u32 arg1, u32 arg2);
// Item upkeep after attacks: used-up throwing weapons go or are replaced,
// worn-out armour breaks.
void PlrModesAfterAttackItems(KGAMEDATA* game, Unit* unit);
void PlrModesBreakWornOutItems(KGAMEDATA* game, Unit* unit);
// One frame of a moving skill (its flags hold bit 0): a path step, the
// arrived bit when the path is done, then the skill's do row.
void PlrModesRunMoveSkill(KGAMEDATA* game, Unit* unit);

// The players' default handlers of timed events, by event type.
using PlayerEventHandler = void (*)(KGAMEDATA* game, Unit* unit, u32 arg1, u32 arg2);
extern const PlayerEventHandler EventDefaultHandlerTable[PLRMODES_EVENT_HANDLERS];
// The event runner's handler for players' events without a callback.
void EventRunDefaultHandler(KGAMEDATA* game, Unit* unit, i32 type, u32 arg1, u32 arg2);

// ---- players ----
// The hands' items re-checked after a weapon's durability changed.
void PlayerRefreshHandEquipment(KGAMEDATA* game, Unit* player);

