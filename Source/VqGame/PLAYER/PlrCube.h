// The cube: its contents (page 3) matched against the cube recipes, the first
// recipe that fits taking its inputs and placing up to three outputs.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct Inventory;

inline constexpr u8 CUBE_PAGE = 3;
inline constexpr i32 CUBE_ACTION_CLOSE = 23;
inline constexpr i32 CUBE_ACTION_TRANSMUTE = 24;

// The local date a transmutation tests (day of month, day of week from 1 for
// Sunday); a test may set one (day 0: the clock's again).
void PlrCubeSetDate(i32 dayOfMonth, i32 dayOfWeek);

// Action 23 closes the cube, 24 transmutes.
void PlrCubeOnAction(KGAMEDATA* game, Unit* player, i32 action);
void PlrCubeTransmute(KGAMEDATA* game, Unit* player);
void PlrCubeClose(KGAMEDATA* game, Unit* player);
BOOL PlrCubeHasItems(Unit* player);
i32 PlrCubeCountItems(Inventory* inventory);
// The row of the first recipe the cube's contents meet, -1 for none.
i32 PlrCubeFindRecipe(KGAMEDATA* game, Unit* player);
// A random spawnable row of the type up to the level, 0 for none.
i32 PlrCubePickItemOfType(KGAMEDATA* game, i32 level, i32 itemType);
