// The party panel: the game's other players from the roster, each with its
// name, class, level, area and party, a party button and the hostility,
// loot, second-flag and squelch buttons, in the left half of the screen.
#pragma once

#include "Platform/PlatTypes.h"

struct CelFile;

inline constexpr u32 PARTY_ROWS_BUILT = 9;
inline constexpr u32 PARTY_ROWS_SHOWN = 8;
inline constexpr u32 PARTY_BUTTONS = 5;

enum : u32 { PARTY_BUTTON_PARTY, PARTY_BUTTON_HOSTILE, PARTY_BUTTON_FLAG1, PARTY_BUTTON_FLAG2, PARTY_BUTTON_SQUELCH };

struct PartyButton {
  u32 asText;
  i32 x, y;
  CelFile* image;
  u32 frame;
  u32 kind;
  u32 pressed;
  u32 value;
};

struct PartyRow {
  PartyButton buttons[PARTY_BUTTONS];
  char name[25];
  u32 level;
  u32 playerId;
};

// The rows of UI state 22's input table (mouse down and up).
void PartyPanelOnLeftButtonDown(void* params);
void PartyPanelOnLeftButtonUp(void* params);
// The per-player set-up and tear-down: the five pictures.
void PartyPanelLoadPictures();
void PartyPanelFreePictures();
void PartyPanelDraw();
// The rows from the roster, one for each player after the own (at most 9);
// the roster calls it at every change.
void PartyPanelRebuild();
// The close hook: the rows go.
void PartyPanelClose();
// The rows, as last rebuilt (tests); the count in *count.
const PartyRow* PartyGetRows(u32* count);
// The palette index of red or black, kept as the panel's text colour.
u32 PartySetTextColourRed();
u32 PartySetTextColourBlack();
