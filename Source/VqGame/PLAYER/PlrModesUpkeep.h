// A player's upkeep on the server beside its mode: regeneration of life,
// stamina and mana every frame, the ageing of its timed stat lists, the end
// of an overhead chat message, the periodic party and pet update, and after
// an attack the weapons it used up or wore out. Each is the default handler
// of one timed event type.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;

inline constexpr i32 PLRMODES_EVENT_REGENERATE = 3;
inline constexpr i32 PLRMODES_EVENT_OVERHEAD = 6;
inline constexpr i32 PLRMODES_EVENT_PERIODIC = 11;
inline constexpr i32 PLRMODES_EVENT_TIMED_STATS = 12;
inline constexpr i32 PLRMODES_PERIODIC_FRAMES = 30;

// The handlers of event types 3, 12, 6 and 11 (the two arguments are the
// event's).
void PlrModesRegenerate(KGAMEDATA* game, Unit* unit, u32 arg1, u32 arg2);
void PlrModesExpireTimedStats(KGAMEDATA* game, Unit* unit);
void PlrModesExpireOverheadMessage(KGAMEDATA* game, Unit* unit);
void PlrModesPeriodicUpdate(KGAMEDATA* game, Unit* player);
// The parts of a regeneration step.
void PlrModesRegenLife(Unit* unit);
void PlrModesRegenStamina(Unit* unit);
void PlrModesRegenMana(Unit* unit);
// Life in 128ths: 128 for null, without a maximum or at the maximum.
i32 PlrModesGetLifePercent(Unit* unit);
