// The scroll text window (UI state 16): the parchment that a read quest item
// opens over the left half of the screen, and for the deciphered scroll the
// five symbols the server names, faded in one after another with a glow.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;
struct ItemsRecord;

inline constexpr u32 SCROLL_SYMBOL_SLOTS = 5;

// Inventory and belt use of a read item: toggles the window; the deciphered
// scroll asks the server for its symbols (0x3E with the item's id, -1 for none).
void TextOpenScrollWindow(Unit* item);
void TextOpenScrollWindowForRow(Unit* item, const ItemsRecord* row);
// Server message 0x50 with sub-code 4: the symbols (12 bytes at offset 3);
// one shorter than 15 bytes is dropped.
void TextOnScrollSymbols(const u8* message, u32 length);
// The draw pass while UI state 16 is open.
void TextDrawScrollWindow();
// Left and right button down while the window is open.
void TextOnScrollWindowClick(void* params);
void TextFreeScrollImages();
// The fade's stamp and step, cleared with the text layer.
void TextScrollWindowReset();

// Views for tests.
u32 TextScrollWindowWaiting();
u32 TextScrollWindowStep();
const u16* TextScrollWindowSymbols();
