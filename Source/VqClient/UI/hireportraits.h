// The portrait row along the top left of the game screen: the controlled
// player's party mates, hireling and other pets, each with a life bar and a
// name (UI state 19), and the hireling portrait's input in expansion games
// (UI state 35): a hint, a left click gives the cursor item, a right click
// opens the hireling's inventory.
#pragma once

#include "Platform/PlatTypes.h"

struct CelFile;
struct Unit;

// Display modes the key steps through.
enum : u32 { HIRE_SHOW_ALL = 0, HIRE_SHOW_PETS = 1, HIRE_SHOW_NONE = 2 };
inline constexpr u32 HIRE_HOVER_MS = 700;

// Load-all and free-all: the class icons and the pet icons' cache.
void HireLoad();
void HireFree();
// Game start and each new hire: all portraits shown, the hireling's input
// open, the first-hire popup armed while "PopupHireling" is 0 or missing.
void HireStart();
// Game end: the bar colours are found again next game.
void HireEnd();
// The bar colours from the palette, when not found yet or with force.
void HireSetBarColors(u32 force);
// Every frame: UI state 19 open while there is something to show.
void HireUpdateState();
// UI state 19's draw.
void HireDrawRow();
// 1 while the row shows (the small automap moves down below it).
u32 HireIsShown();
// The display key: all, pets only (multiplayer), none.
void HireCycleDisplay();
// 1 when the hireling may take the cursor item (with the hireling's sounds).
u32 HireCanGiveCursorItem(u32 playSounds);
// The icon of the owner's first pet of the type, with the pet's id and the
// type's draw-hp flag; null for none.
CelFile* HireGetPetIcon(Unit* owner, u32 petType, u32* petId, u32* drawHp);

// UI state 35's rows and UI state 19's key.
void HireOnLeftButtonDown(void* message);
void HireOnMouseMove(void* message);
void HireOnRightButtonDown(void* message);
void HireOnKeyF11(void* message);

// Views for tests: the mode, the hireling portrait's x and name row (x is
// -1 when it was not drawn), the hint and first-hire flags.
u32 HireGetDisplayMode();
void HireGetHirelingPlace(i32* x, i32* y);
u32 HireIsHintShown();
u32 HireIsFirstHirePending();
