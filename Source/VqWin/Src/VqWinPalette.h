// The window library's palette: the current palette and its colour tables,
// loaded per act from "pal.pl2", handed to the renderer through the front,
// nearest-colour answers over it, and the timed re-install after a display change.
#pragma once

#include "Platform/PlatTypes.h"
#include "media/VqCMPColor.h"

// Loads the act's palette (index 0..4 = acts 1..5; a larger one gives act 1)
// and installs it once more. 1.
u32 VqWinLoadActPalette(u8 act);
// A null first path loads act 1. Then the composite previews refresh. 1.
u32 VqWinLoadPalette(const char* datPath, const char* pl2Path);
// Loads and installs the palette and tables of the two files. A "pal.pl2"
// that is missing or short is logged and changes nothing. 1.
u32 VqWinLoadPaletteFiles(const char* datPath, const char* pl2Path);
// The load step alone: takes a whole "pal.pl2" held in memory into the current
// palette and tables, computing tables 70 and 71; false (nothing changed) when
// it is too short.
bool VqWinPaletteTakeFile(const u8* data, u32 size);
// Builds the 72-pointer set and hands it to the renderer.
void VqWinApplyColorTables();
// SetPalette with the current palette.
void VqWinReapplyPalette();
u8 VqWinGetNearestPaletteIndex(u8 red, u8 green, u8 blue);
// Unit recolour table 0..127; another number is fatal.
const u8* VqWinGetUnitColorTable(u32 table);
// Entry n (0..71) of the current set; another number is fatal.
const u8* VqWinGetColorTable(u32 n);
// The 49 tables of entries 3..51, 12544 bytes.
void VqWinCopyLightTables(u8* destination);
// Nonzero starts a timed refresh, zero cancels it; both install the palette.
void VqWinPaletteRefreshStart(u32 start);
// One step of the refresh (client frame, menus).
void VqWinPaletteRefreshTick();
// The client's name for the refresh tick.
inline void VqWinPaletteFadeStep() { VqWinPaletteRefreshTick(); }

// The current palette (256 entries).
const PaletteEntry* VqWinGetPalette();
// Back to the state of a program start: the grey ramp, pass-through tables
// and the first refresh pending.
void VqWinPaletteReset();

// Runs when a palette is loaded, so the composite previews can refresh their
// colour indices; null for none.
void VqWinSetPaletteLoadedHook(void (*hook)());
