// The automap's drawing (UI state 10): the explored cells, full screen or as
// a small map in a corner, the unit markers and labels, the remote party
// members and the text lines; its sprite sheets and its options.
#pragma once

#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

struct Unit;

inline constexpr u32 AUTOMAP_MODE_FULL = 0;
inline constexpr u32 AUTOMAP_MODE_SMALL = 1;
inline constexpr u32 AUTOMAP_NO_COLOUR = 0xFFFFFFFFu;

// Loads the sheets, builds the cell classes and reads the options (the
// panels' load); the shutdown saves the current layer and frees everything.
void AutomapInit();
void AutomapShutdown();
// Everything, while state 10 is open (but in view shift mode 3).
void AutomapDraw();

u32 AutomapGetMode();
void AutomapSetMode(u32 mode);
// Sets the centring offset for the mode (only with force while "AutoMap
// Centers" is off).
void AutomapRecenter(u32 force);
// The centring offset the arrow keys move.
void AutomapGetCentreOffset(i32* x, i32* y);
void AutomapSetCentreOffset(i32 x, i32 y);

// The options; each setter writes its registry value.
u32 AutomapGetFade();
void AutomapSetFade(u32 fade);
u32 AutomapGetCenters();
void AutomapSetCenters(u32 on);
u32 AutomapGetParty();
void AutomapSetParty(u32 on);
u32 AutomapGetPartyNames();
void AutomapSetPartyNames(u32 on);
u32 AutomapGetLeft();
void AutomapSetLeft(u32 on);

// The marker colours from the current palette.
void AutomapInitColors();
// The palette index of a unit's marker, AUTOMAP_NO_COLOUR for none.
u32 AutomapGetUnitMarkerColor(Unit* unit);
// The column of text lines drawn beside the map for the room's level.
struct GameRoom;
std::vector<std::u16string> AutomapGetTextLines(GameRoom* room);
// The draw mode of a cell at screen (px, py) (its half size added) by the fade.
u32 AutomapGetCellDrawMode(i32 px, i32 py, u32 generalSheet);
// The pieces drawn and the cells looked at by the last draw (the run log).
u32 AutomapGetLastDrawnCells();
