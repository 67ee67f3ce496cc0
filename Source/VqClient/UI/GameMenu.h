// The in-game menu (UI state 9): the game menu, the options menu and the
// sound, video and automap option screens, each a fixed table of picture
// items (buttons, choices and sliders), with their layout, drawing, mouse and
// keys, and what every option reads and writes.
#pragma once

#include "Platform/PlatTypes.h"

struct CelFile;

enum : i32 { MENU_TITLE = -1, MENU_BUTTON = 0, MENU_CHOICE = 1, MENU_SLIDER = 2 };
enum : u32 { MENU_GAME = 0, MENU_OPTIONS = 1, MENU_SOUND = 2, MENU_VIDEO = 3, MENU_AUTOMAP = 4 };

struct MenuHeader {
  i32 count, itemHeight, labelOffset, markerOffset, sliderOffset;
};

struct MenuItem {
  i32 kind;
  u32 expansionOnly;
  i32 top;  // screen y of the last draw, 0 when not drawn
  const char* name;
  u32 (*enabled)();  // null: always
  void (*apply)(MenuItem* item);
  void (*init)(MenuItem* item);
  void (*refresh)(MenuItem* item);  // null: none
  u32 count;
  u32 value;
  u32 centredBar;
  const char* choices[4];
  CelFile* label;
  CelFile* choicePictures[4];
};

// Loads one item's pictures and reads its value; false (logged, the item is
// left unloaded and never drawn) for a choice of no or more than 4 choices.
bool MenuLoadItem(MenuItem* item);

void MenusLoad();
void MenusFree();
// With hidePanels the panels the menu hides are closed and remembered; menu
// 0-4 becomes current with its last item selected; 5 only selects the
// second item.
void GameMenuOpen(u32 hidePanels, u32 menu);
void GameMenuClose(u32 reopenPanels);
// 1 while the menu keeps the state to reopen when it closes.
u32 GameMenuRemembersPanel(u32 state);
void MenuDraw();

// Slider positions to values and back.
u32 MenuPositionToValue(u32 position, u32 count, u32 minimum, u32 maximum);
u32 MenuValueToPosition(u32 value, u32 count, u32 minimum, u32 maximum);

// What tests and the run log look at: the current menu's number (-1 none),
// its item count and the selected item.
i32 GameMenuGetCurrent();
const MenuItem* GameMenuGetItem(u32 index);
u32 GameMenuGetItemCount();
i32 GameMenuGetSelected();
const MenuHeader* GameMenuGetHeader();

void GameMenuOnLeftButtonDown(void* params);
void GameMenuOnLeftButtonUp(void* params);
void GameMenuOnDown(void* params);
void GameMenuOnUp(void* params);
void GameMenuOnLeft(void* params);
void GameMenuOnRight(void* params);
void GameMenuOnEnter(void* params);

void GameMenuActionOptions();
void GameMenuActionExit();
void GameMenuActionReturn();
void GameMenuActionSound();
void GameMenuActionVideo();
void GameMenuActionAutomap();
void GameMenuActionKeyConfig();
void GameMenuActionPrevious();
void GameMenuActionOptionsBack();
