// What the client shows of a unit's states: the state bit and its stat list,
// the colour shift and light colour, overlays, start and end sounds, and the
// per-state effects of the two function tables the states table indexes.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;
struct StatList;

using StateClientFunc = void (*)(Unit* unit, i32 state);
inline constexpr i32 STATE_SET_FUNCS = 31;
inline constexpr i32 STATE_REM_FUNCS = 30;
extern const StateClientFunc StateSetFuncTable[STATE_SET_FUNCS];
extern const StateClientFunc StateRemFuncTable[STATE_REM_FUNCS];

// A state arriving: 0xA7, 0xA8 and 0xAA call Apply, SetStat per stat, Set.
void StateClientApply(Unit* unit, i32 state);
// Returns the state's stat list (list null: the unit's own or a new one).
StatList* StateClientSetStat(Unit* unit, StatList* list, i32 state, i32 stat, i32 value, i32 parameter);
void StateClientSet(Unit* unit, i32 state);
// A state ending (0xA9): Remove, then Unapply.
void StateClientRemove(Unit* unit, i32 state);
void StateClientUnapply(Unit* unit, i32 state);
void StateClientRefreshColor(Unit* unit);
void StateClientAddOverlays(Unit* unit, i32 state);
void StateClientRefreshTransform(Unit* unit);

// The extra images of a unit in its skill sequence mode, drawn by the draw
// list before (front) and after (back) the unit itself: the charge's
// afterimages and the whirl's turned image.
void StateClientDrawSkillImagesFront(Unit* unit, u32 argument);
void StateClientDrawSkillImagesBack(Unit* unit, u32 argument);

// The palette shift a unit is drawn with (0: none).
u32 ClientUnitGetColorShift(const Unit* unit);
// The controlled player's light colour as the states last set it.
void ClientGetPlayerLightColor(u8* red, u8* green, u8* blue);

// The local skill delay: the game frame until which the controlled unit's
// skills are held back (0: none).
void ClientSetSkillDelayEnd(u32 frame);
u32 ClientGetSkillDelayEnd();
