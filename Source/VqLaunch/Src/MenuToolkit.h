// The launcher's screen toolkit: screens name rows of one static table of
// control creation records; their controls live in two lists (the screen
// and the popup on top of it); the front-end images are loaded once per
// launcher run; two palettes; and the popups (message box, wait popup,
// notices).
#pragma once

#include <cstdint>

#include "Platform/PlatTypes.h"
#include "Tessel/KMsg.h"
#include "VqWin/Src/VqWinImage.h"
#include "VqWin/Src/VqWinMain.h"

struct CelFile;

inline constexpr u32 MENU_CONTROL_ROWS = 333;
inline constexpr u32 MAX_CHILDREN = 64;

// A screen's or popup's action.
using MenuAction = void (*)();

// ---- the control table -----------------------------------------------------------------------

// A copy of a row with the current language's layout fix-ups; a row out of
// range is a broken invariant.
ControlCreateInfo MenuGetRow(u32 row);
// A row's twelve fields by number (1-12).
inline void MenuSetField(ControlCreateInfo* info, u32 field, std::uintptr_t value) { info->word[field - 1] = value; }
inline std::uintptr_t MenuField(const ControlCreateInfo& info, u32 field) { return info.word[field - 1]; }
// A row's first five fields: type, x, bottom y, width and height.
inline ControlCreateInfo MenuRow(u32 type, i32 x, i32 y, i32 w, i32 h) {
  ControlCreateInfo r{};
  r.word[0] = type;
  r.word[1] = static_cast<std::uintptr_t>(x);
  r.word[2] = static_cast<std::uintptr_t>(y);
  r.word[3] = static_cast<std::uintptr_t>(w);
  r.word[4] = static_cast<std::uintptr_t>(h);
  return r;
}
// A button row: its key, caption (a string id), the variable that holds its
// picture and its click action.
ControlCreateInfo MenuButtonRow(i32 x, i32 y, i32 w, i32 h, u32 key, u16 caption, CelFile* const* cel,
                                WinControlClickFn click);

// Creates the row's control (or the adjusted copy of a row) at the end of the
// screen or popup list. An empty row or a full list is a broken invariant.
ControlRecord* MenuAddControl(u32 row);
ControlRecord* MenuAddPopupControl(u32 row);
ControlRecord* MenuAddControlFrom(const ControlCreateInfo& info);
ControlRecord* MenuAddPopupControlFrom(const ControlCreateInfo& info);
u32 MenuScreenControlCount();
u32 MenuPopupControlCount();
ControlRecord* MenuPopupControl(u32 index);
ControlRecord* MenuScreenControl(u32 index);
// Adds the text to a text box, a line for each line feed.
void MenuTextBoxAddText(ControlRecord* box, const char16_t* text);

void MenuClearPopup();
// Every screen and popup control; the cursor shown; the character-screen
// palette back when another was loaded since.
void MenuClearScreen();

// ---- images and palettes ---------------------------------------------------------------------

// The front-end images by role; the rows point at these variables.
struct MenuImages {
  CelFile* logo;
  CelFile* trademark;
  CelFile* cursor;
  CelFile* titleName;
  CelFile* logoBlackLeft;
  CelFile* logoFireLeft;
  CelFile* logoBlackRight;
  CelFile* logoFireRight;
  CelFile* titleBackground;
  CelFile* creditsBackground;
  CelFile* termsBackground;
  CelFile* charSelectBackground;
  CelFile* realmBackground;
  CelFile* tcpIpBackground;
  CelFile* downloadBackground;
  CelFile* charSelectScreenExpansion;
  CelFile* wideButton;
  CelFile* wideButton2;
  CelFile* narrowButton;
  CelFile* mediumButton;
  CelFile* shortButton;
  CelFile* threeWideButton;
  CelFile* okCancelButton;
  CelFile* cancelButton;
  CelFile* realmSelectButton;
  CelFile* tallButton;
  CelFile* gatewayButton;
  CelFile* gatewayListBox;
  CelFile* textBox2;
  CelFile* difficultyLevels;
  CelFile* cinematicsSelection;
  CelFile* cinematicsSelectionExpansion;
  CelFile* charSelectBox;
  CelFile* charSelectBoxGrey;
  CelFile* createNewCharImage;
  CelFile* selectCharArrows;
  CelFile* password;
  CelFile* joinGameScrollBars;
  CelFile* ipAddressBox;
  CelFile* downloadBall;
  CelFile* editTextBoxWide;
  CelFile* currentGateway;
  CelFile* popUpOk;
  CelFile* popUp340x224;
  CelFile* popUpWide;
  CelFile* popUpLargest;
  CelFile* tileableDialog;
  CelFile* popUpOk2;
  CelFile* popUpOkCancel;
  CelFile* popUpOkCancel2;
};
extern MenuImages gMenuImages;

// Loads every image (the expansion's variants when it is installed); a
// missing one is logged by name and its controls draw without it.
void MenuResourcesLoad();
void MenuResourcesFree();

inline constexpr const char* MENU_SKY_DAT = "DATA\\GLOBAL\\palette\\sky\\pal.dat";
inline constexpr const char* MENU_SKY_PL2 = "DATA\\GLOBAL\\palette\\sky\\pal.pl2";
inline constexpr const char* MENU_CHAR_DAT = "DATA\\GLOBAL\\palette\\fechar\\pal.dat";
inline constexpr const char* MENU_CHAR_PL2 = "DATA\\GLOBAL\\palette\\fechar\\pal.pl2";

void MenuPaletteLoad(const char* dat, const char* pl2);
// The character-screen pair again, when another was loaded since.
void MenuPaletteRestore();
// Whether the current palette is the character-screen pair (the popups'
// second art).
u32 MenuPaletteIsCharacterScreen();

// ---- popups ------------------------------------------------------------------------------------

// The common backdrop: the screen cleared, the title background and both
// burning logos, the sky palette, the layout fix-ups.
void MenuTitleBackground();

// With a cancel caption: the tiled dialog, OK and cancel; else the wide popup
// and one button. Captions are string ids; the OK caption is required.
void MenuMessageBox(const char16_t* title, const char16_t* body, u16 okCaption, u16 cancelCaption, MenuAction ok,
                    MenuAction cancel, u32 enterAndEscapeKeys, u32 escapeOnlyKey);

// "Please wait" with a cancel button that sets the wait-cancelled flag.
void MenuWaitPopupOpen();
u32 MenuWaitCancelled();

// One-button notices; the text is split into lines at line feeds. With the
// OK flag an OK button (Enter), else a cancel button (Escape).
void MenuNoticeOpen(const char16_t* text, MenuAction action, u32 ok);
void MenuNoticeFirstArt(const char16_t* text, MenuAction action, u32 ok);
void MenuNoticeSecondArt(const char16_t* text, MenuAction action);
void MenuNoticeTitled(const char16_t* title, const char16_t* text, MenuAction action);
void MenuNoticeLarge(const char16_t* title, const char16_t* text, const char16_t* note, MenuAction action);
void MenuNoticeLargeThree(const char16_t* title, const char16_t* text, const char16_t* second, const char16_t* third,
                          MenuAction action);
// The next notice's text box takes this font (one notice only).
void MenuNoticeSetFontOnce(u32 font);

// While the terms of use are fetched: a wait that turns into "Can't connect
// ..." after 40 seconds; either button stops the download and opens the
// main menu.
void MenuDownloadWaitOpen();
u32 MenuDownloadAbandoned();
void MenuDownloadAbandonedClear();
// The actions the popup's OK and cancel buttons run from now on.
void MenuPopupSetActions(MenuAction ok, MenuAction cancel);

// A left press within 300 ms and 4 pixels of the previous call's.
bool MenuDoubleClick(const MSGPARAMS* message);
// Before a video: drops queued mouse buttons, keys and characters, and
// hands every other message to its window.
void InputFlushPending();
