// The windowed renderer's drawing surface: 8-bit top-down bitmaps with a
// colour table, stretched onto a window's whole client area (nearest pixel)
// and shown through PlatDisplayPresent; logical palettes; and the layer's one
// text face, a 6 x 10 glyph set of its own, drawn into 8-bit pixels.
#pragma once

#include "Platform/PlatDisplay.h"
#include "Platform/PlatTypes.h"
#include "Platform/PlatWindow.h"

struct PlatDib;
struct PlatLogPalette;
struct PlatFont;

inline constexpr u32 PLAT_DIB_MAX_SIDE = 8192;

// width x height pixels of index 0, rows top first, pitch = width; the colour
// table all zero. Null for a side of 0 or above PLAT_DIB_MAX_SIDE.
PlatDib* PlatDibCreate(u32 width, u32 height);
void PlatDibDestroy(PlatDib* dib);
u8* PlatDibPixels(PlatDib* dib);
u32 PlatDibWidth(const PlatDib* dib);
u32 PlatDibHeight(const PlatDib* dib);
// Entries [first, first + count) of the colour table from {blue, green, red,
// reserved} quads; the number set.
u32 PlatDibSetColorTable(PlatDib* dib, u32 first, u32 count, const u8* quads);
// Entry i of the colour table as {blue, green, red, reserved}.
const u8* PlatDibColorTable(const PlatDib* dib);
// The whole bitmap onto the whole client area of the window through its
// colour table. False for a window without a client area.
bool PlatDibStretchToWindow(const PlatDib* dib, PlatHwnd window);

// A logical palette of count entries (at most 256).
PlatLogPalette* PlatPaletteCreate(u16 version, u32 count, const PlatPaletteEntry* entries);
// The number of entries set.
u32 PlatPaletteSetEntries(PlatLogPalette* palette, u32 first, u32 count, const PlatPaletteEntry* entries);
// Selects the palette into the window's drawing and realises it; the number of
// entries mapped. The presentation takes its colours from the bitmap's table,
// so nothing else changes.
u32 PlatPaletteRealize(PlatLogPalette* palette, PlatHwnd window);
void PlatPaletteDestroy(PlatLogPalette* palette);

// The glyph cell: characters 0x20 to 0x7F, 6 columns by 10 rows, lines 10 rows apart.
inline constexpr u32 PLAT_FONT_CELL_WIDTH = 6;
inline constexpr u32 PLAT_FONT_CELL_HEIGHT = 10;
// Any face, height and weight give the glyph set.
PlatFont* PlatFontCreate(const char* face, i32 height, i32 weight, u32 fixedPitch);
void PlatFontDestroy(PlatFont* font);
// Writes the text from the rectangle's top-left corner, left aligned: a line
// feed starts the next line, carriage returns are skipped, other characters
// outside the set advance a cell without ink. Ink pixels become index and the
// rest stay as they are (transparent background); ink outside the rectangle or
// the width x height pixels (rows pitch bytes apart) is clipped.
void PlatFontDrawText(const PlatFont* font, u8* pixels, u32 width, u32 height, u32 pitch, const PlatRect& rect,
                      const char* text, u8 index);
