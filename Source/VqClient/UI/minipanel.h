// The mini panel (UI state 21): the strip of buttons above the control panel
// that opens the character, inventory, skill tree, party, automap, message
// log, quest log and game menu panels; and the "Always Run" setting the
// panels keep across games.
#pragma once

#include "Platform/PlatTypes.h"

// Button ids.
enum : u32 {
  MINI_CHARACTER = 0,
  MINI_INVENTORY = 1,
  MINI_SKILL_TREE = 2,
  MINI_PARTY = 3,
  MINI_AUTOMAP = 4,
  MINI_MESSAGE_LOG = 5,
  MINI_QUEST_LOG = 6,
  MINI_GAME_MENU = 7,
};
inline constexpr u32 MINI_BUTTONS_MAX = 8;

struct MiniPanelButton {
  i32 x, y;
  u32 id;
  u32 frame;  // the pressed look is frame + 1
  u32 pressed;
};

// The pictures loaded and the presses cleared; freed, and "Mini Panel" saved
// (1 when the strip was closed).
void MiniPanelLoad();
void MiniPanelFree();
// Lays the strip out beside the open panels and draws it with its hover text.
void MiniPanelDraw();
void MiniPanelOnLeftButtonDown(void* message);
void MiniPanelOnLeftButtonUp(void* message);
// What a button opens or closes.
void MiniPanelAction(u32 id);
// The centred strip's box (the dialog boxes keep clear of it).
u32 MiniPanelIsOverCentre(i32 x, i32 y);
// The mouse on the strip as it sits beside the waypoint panel.
u32 MiniPanelIsOverShifted();

// "Always Run" read at game start into the client's flag, written at its end.
void PanelsLoadAlwaysRun();
void PanelsSaveAlwaysRun();

// Views for tests and the run log: the buttons as last laid out, and whether
// the strip is hidden between panels on both sides.
const MiniPanelButton* MiniPanelGetButtons(u32* count);
u32 MiniPanelIsHidden();
