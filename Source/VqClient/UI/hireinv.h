// The expansion games' two left-hand panels: the hireling's inventory (UI
// state 36: its name, combat values and worn items, items given and taken
// back) and the text scroll (UI state 37: one text on a scroll picture until
// the player clicks the left half).
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;

// UI state 36's draw and its input rows.
void HirelingInvDraw();
void HirelingInvOnLeftButtonDown(void* message);
void HirelingInvOnLeftButtonUp(void* message);
void HirelingInvOnMouseMove(void* message);
// Closes UI state 36 (its hireling is gone).
void HirelingInvClose();
// The controlled player's hireling's client unit, or null.
Unit* HirelingInvGetHireling();
// 1 when the hireling may wear the item; kindFits (may be null) tells a
// failed requirement (1) from a wrong kind (0).
u32 HirelingCanWearItem(Unit* hireling, Unit* item, u32* kindFits);
// The mouse in x1 <= x <= x2 and y1 <= y <= y2.
bool InvPointInRect(i32 x1, i32 y1, i32 x2, i32 y2);
// One value row as drawn: its text (a colour-free number or pair) and colour.
struct HirelingInvValue {
  char16_t text[32];
  u32 colour;
};
// The value of row 0-11 of the hireling's table (tests and the run log).
HirelingInvValue HirelingInvGetValue(Unit* hireling, u32 row);
// The hovered worn item (null when none).
Unit* HirelingInvGetHoverItem();

inline constexpr u32 SCROLL_MESSAGE_TEXT = 256;

// Copies the text (cut to fit), keeps the colour and opens UI state 37.
void ScrollMessageShow(const char16_t* text, u32 colour);
// UI state 37's draw and its input rows.
void ScrollMessageDraw();
void ScrollMessageOnLeftButtonDown(void* message);
void ScrollMessageOnMouseMove(void* message);
// Both panels' pictures are freed with the panels' pictures.
void ScrollMessageFree();
// Views for tests.
const char16_t* ScrollMessageGetText();
u32 ScrollMessageGetColour();
