// How a unit looks: every graphic code that can appear on a body gets a
// small index in one process-wide appearance table, and a unit's equipped
// items become two 16-byte arrays, a graphic index and a colour byte per
// composite component. The server sends and saves the arrays; the client
// draws from them.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;

inline constexpr i32 APPEARANCE_COMPONENTS = 16;
// Entries 0..254; 0 stays empty and no lookup answers 255.
inline constexpr i32 APPEARANCE_ENTRIES = 255;
// A component without a graphic, or without a colour.
inline constexpr u8 APPEARANCE_NONE = 0xFF;

struct AppearanceEntry {
  u32 dwCode;  // four characters, first in the low byte; 0 for a free slot
  i32 nType;   // item type
};

struct AppearanceTable {
  AppearanceEntry entries[APPEARANCE_ENTRIES];
  i32 nEnd;  // the current end the slot search starts from
};

// Fills graphics and colours (16 bytes each) from the items the unit has
// equipped; a component no item touches keeps the caller's byte. Nothing
// for a unit without a valid inventory. An equipped item whose base row is
// gone is skipped, with a log line.
void INVENTORYBuildAppearance(Unit* unit, u8* graphics, u8* colours);

// The index of the first entry (1..254) whose code is either one; 0 for
// none. A code of 0 names no entry.
i32 INVENTORYGetGraphicIndex(u32 codeA, u32 codeB);

// The process-wide table, built from the loaded item rows on first use and
// kept for the rest of the run; null while no item rows are loaded.
const AppearanceTable* INVENTORYGetAppearanceTable();
// Builds a table from the loaded rows into out, as the first use does.
void INVENTORYBuildAppearanceTable(AppearanceTable* out);
