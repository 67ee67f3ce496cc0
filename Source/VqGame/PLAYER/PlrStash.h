// The town stash: opening it (object class 267, operate row 32) and moving
// gold between the character (stat 14) and the stash (stat 15) while it is
// open. Items go in and out by the ordinary item moves.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct ObjOperateParams;

inline constexpr i32 STASH_OBJECT_CLASS = 267;
inline constexpr i32 STASH_ACTION_CLOSE = 18, STASH_ACTION_WITHDRAW = 19, STASH_ACTION_DEPOSIT = 20;
// The event a withdrawal past the character's gold limit raises.
inline constexpr u16 STASH_EVENT_TOO_MUCH_GOLD = 19;

// Operate row 32: in town the stash becomes the player's interaction target
// and the client is told to show it (0x77 code 16). Always 0.
i32 PlrStashOperate(ObjOperateParams* params);
// Trade actions 18 (close), 19 (withdraw) and 20 (deposit) at the stash of
// that id; refused requests are silent but for the gold limit's event.
void PlrStashOnGoldAction(KGAMEDATA* game, Unit* player, u32 stashId, i32 action, u32 amount);
