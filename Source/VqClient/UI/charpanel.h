// The character panel in the left half of the screen: the controlled unit's
// name, class, level and experience, the four attributes with the buttons
// that spend new stat points, defence, life, mana, stamina, the resistances,
// both skills' attack sections and the chances to hit and to be hit.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;

// Client-to-server: spend points of one attribute (u16: stat id, points - 1).
inline constexpr u8 CHARPANEL_MSG_SPEND = 0x3A;
inline constexpr i32 CHARPANEL_VALUE_ROWS = 18;

void CharPanelDraw();
// UI state 2's two mouse handlers.
void CharPanelOnLeftButtonDown(void* message);
void CharPanelOnLeftButtonUp(void* message);
// The panel's close button box on the screen.
bool CharPanelPointInClose(i32 x, i32 y);

// Percent chance to hit the reference monster with the rating (0 for 0), and
// to be hit by the be-hit reference monster; 0 where no figure can be made
// (logged once).
i32 CharPanelCalcChanceToHit(i32 rating);
i32 CharPanelCalcChanceToBeHit();

// One value row as the draw makes it: its text, colour and whether it was
// narrowed to the small font. Row order is the panel's value table.
struct CharPanelValue {
  i32 stat;
  char16_t text[32];
  u32 colour;
  u32 narrow;
};
// Fills the row for the unit; 0 for a row outside the table or no unit.
u32 CharPanelGetValue(Unit* unit, i32 row, CharPanelValue* out);

// Decimal digits with a comma between groups of three and a leading minus.
void FormatGroupedNumber(char16_t* out, u32 size, i64 value);

// Tools: called with each value row the draw makes (null: none).
using CharPanelValueRecorder = void (*)(i32 row, const CharPanelValue& value);
void CharPanelSetValueRecorder(CharPanelValueRecorder recorder);
