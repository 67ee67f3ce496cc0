// What many panels share: their pictures by short name, the buy/sell
// button picture, the frame around dialog and list boxes, the colour codes
// of display texts and two small unit services.
#pragma once

#include <cstddef>

#include "Platform/PlatTypes.h"
#include "VqCommon/Stats/UnitState.h"

struct CelFile;
struct Unit;

// "DATA\GLOBAL\UI\" followed by the name; null when it cannot be loaded.
CelFile* LoadUIImage(const char* name);
// Loaded on the first call; freed by UISharedFree.
CelFile* UIGetBuySellButtonCel();
// The screen size (640 x 480 until the client knows one) and the screen row
// of the left-half panels' 640 x 480 layout's top.
void UIGetScreenSize(i32* w, i32* h);
i32 UIPanelTop();
// The level the controlled unit stands in (0 without unit or room) and
// its act (0 then).
i32 UIControlUnitLevel();
u32 UIControlUnitAct();
// The string, or an empty one when the table lacks it.
const char16_t* UIString(u16 id);
void UISharedFree();
// A left-half panel's picture: frames 0-3 at the layout's four places (256
// and 64 wide side by side, over and under row 256); null draws nothing.
void UIDrawLeftPanelPicture(CelFile* cel);

// The frame picture's 22 pieces: 0-1 top corners, 2-7 top edge, 8-9 bottom
// corners, 10-12 left edge, 13-15 right edge, 16-21 bottom edge.
inline constexpr u32 UI_BOX_FRAME_PIECES = 22;
struct UIRect {
  i32 left, top, right, bottom;
};
// Draws the frame around the rectangle with the panels' frame picture; the
// second form with the picture given (null: nothing).
void UIDrawBoxFrame(const UIRect& rect);
void UIDrawBoxFrame(CelFile* pieces, const UIRect& rect);

// The text colour of item qualities 4-9 (magic to crafted); false for the
// others, whose colour the caller decides.
bool UIQualityTextColour(i32 quality, u32* colour);

// A colour code: the text of string 3994 followed by '0' + colour.
// Puts a code in front of a non-empty text, truncated to the buffer's size
// (in characters, the terminating zero included).
void UITextAddColour(char16_t* text, std::size_t size, u32 colour);
// Removes every code and the character after it; a code at the very end
// stays.
void UITextStripColours(char16_t* text);
// Characters below 256 to upper case.
void UITextToUpper(char16_t* text);
// With an item on the cursor: message 0x27 with its id twice.
void UISendCursorItemDrop();
// Sets (on 1) or clears the bits of the unit's flag word; no unit, nothing.
void ClientUnitSetFlag(Unit* unit, u32 bits, u32 on);

// The four resistances the character and hireling panels show: the stat,
// its maximum stat, and the states that colour it blue or red.
struct PanelResist {
  i32 stat, maxStat;
  i32 (*blue)(Unit*);
  i32 (*red)(Unit*);
};
inline constexpr PanelResist kPanelResists[] = {
    {39, 40, StatsUnitHasRfblueState, StatsUnitHasRfredState},
    {43, 44, StatsUnitHasRcblueState, StatsUnitHasRcredState},
    {41, 42, StatsUnitHasRlblueState, StatsUnitHasRlredState},
    {45, 46, StatsUnitHasRpblueState, StatsUnitHasRpredState},
};
