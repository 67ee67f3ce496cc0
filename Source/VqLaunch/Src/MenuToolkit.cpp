/*
 * Builds the launcher's screens and popups from numbered rows of MenuControlTable and tears them
 * down again. A row is copied, adjusted for layout, key, caption or font, and turned into a
 * control that is recorded in either the screen list or the popup list. Opening a popup clears the
 * one before it, and clearing the screen clears the popup too. The button handlers run whatever
 * actions gPopup holds at that moment, while the palette state decides which of two sets of popup
 * art some popups use. Double-click detection and the flushing of queued input are here as well.
 */
#include "VqLaunch/Src/MenuToolkit.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/StringTable.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "VqLaunch/Src/Launch.h"
#include "VqLaunch/Src/LaunchScreens.h"
#include "VqLaunch/Src/MenuToolkitLocal.h"
#include "VqWin/Src/VqWinPalette.h"
#include "VqWin/Src/VqWinTextBox.h"
#include "net/Gh/GhClient.h"

namespace {

constexpr u16 kOkCaption = 5102, kCancelCaption = 5103, kWaitText = 5243;
constexpr u32 kEnter = 13, kEscape = 27;
// The distance is the horizontal and vertical movement added together, not a straight line.
constexpr u32 kDoubleClickMs = 300, kDoubleClickPixels = 4;
constexpr u32 kKeyLast = 0x0108;  // the last of the key and character messages
constexpr const char16_t* kCannotConnect = u"Can't connect to Gatherhall. Try again later.";

// Only the first screenCount and popupCount entries are live. Controls go in through Add and out
// through Destroy, which keeps each count in step with its array.
struct Lists {
  ControlRecord* screen[MAX_CHILDREN] = {};
  u32 screenCount = 0;
  ControlRecord* popup[MAX_CHILDREN] = {};
  u32 popupCount = 0;
};
Lists gLists;

// This state outlives the popup's controls: MenuClearPopup leaves it alone, so the actions stay
// set until another popup or MenuPopupSetActions replaces them.
struct Popup {
  MenuAction ok = nullptr;
  MenuAction cancel = nullptr;
  u32 waitCancelled = 0;
  u32 downloadAbandoned = 0;
  // The offset of one lets font 0 be requested: it is stored as 1, and 0 still means no request.
  u32 fontOnce = 0;  // 0 none, else font + 1
};
Popup gPopup;

struct PaletteFlags {
  u32 loadedSinceRestore = 0;
  u32 characterScreen = 0;
};
PaletteFlags gPalette;

// Read by MenuGetRow for each row it hands out, so a change affects controls created afterwards,
// not those already on screen.
u32 gChineseLayout = 0;

struct LastClick {
  u32 tick = 0;
  i32 x = 0, y = 0;
  u32 seen = 0;
};
LastClick gLastClick;

// The bottom y of these rows in the Chinese layout.
struct LayoutFix {
  u32 row;
  i32 y;
};
// Row 81, for example, is moved to y 155; rows not listed keep the position in the control table.
constexpr LayoutFix kChineseLayout[] = {{81, 155},  {26, 334},  {27, 388},  {28, 442},  {31, 240},  {32, 344},
                                        {95, 156},  {201, 506}, {202, 555}, {189, 575}, {211, 555}, {191, 555},
                                        {193, 575}, {195, 595}, {259, 70},  {268, 238}};

// Callers use the result without a null check and rely on the halts here. The room check comes
// before the creation, so no control is made that the list could not record.
ControlRecord* Add(const ControlCreateInfo& info, ControlRecord** list, u32* count) {
  if (info.word[0] == 0) ERROR_HALT(__LINE__);  // a row no screen filled
  if (*count >= MAX_CHILDREN) ERROR_HALT(__LINE__);
  ControlRecord* c = VqWinCreateControl(&info);
  if (!c) ERROR_HALT(__LINE__);
  list[(*count)++] = c;
  return c;
}

void Destroy(ControlRecord** list, u32* count) {
  // Runs from the newest control to the oldest: with three controls, i is 2, 1, 0. An empty list
  // skips the loop.
  for (u32 i = *count; i-- > 0;) VqWinDestroyControl(&list[i]);
  *count = 0;
}

// The popups lie above the dimmed screen; input goes to them alone.
ControlRecord* AddPopup(const ControlCreateInfo& info) {
  // Read before Add raises the count, so only the first control of a popup sets the modal layer.
  const bool first = gLists.popupCount == 0;
  ControlRecord* c = Add(info, gLists.popup, &gLists.popupCount);
  VqWinSetControlModal(c, 1);
  if (first) VqWinSetModalLayer(c, 1);
  return c;
}

// Adds the text to a text box, a line for each line feed.
void AddLines(ControlRecord* box, const char16_t* text) {
  // Null adds nothing, but an empty string adds one empty line. "A\n\nB" gives three lines, the
  // middle one empty.
  if (!text) return;
  std::u16string line;
  for (const char16_t* p = text;; ++p) {
    if (*p == u'\n' || *p == 0) {
      VqWinTextBoxAddLine(box, line.c_str(), MENU_TEXT_COLOR, 0, 0);
      line.clear();
      if (*p == 0) break;
    } else {
      line += *p;
    }
  }
}

ControlRecord* AddPopupText(u32 row, const char16_t* text) {
  ControlCreateInfo info = MenuGetRow(row);
  // Static because its address goes into the control's row and has to remain valid after this
  // function returns.
  static i32 font[2];
  if (gPopup.fontOnce) {
    font[0] = static_cast<i32>(gPopup.fontOnce - 1);
    font[1] = MENU_TEXT_COLOR;
    MenuSetField(&info, 11, reinterpret_cast<std::uintptr_t>(font));
    // The request is spent on the first text added. In a notice that is the body, since Notice
    // adds the body before its callers add a title.
    gPopup.fontOnce = 0;
  }
  ControlRecord* box = AddPopup(info);
  AddLines(box, text);
  return box;
}

ControlRecord* AddPopupButton(u32 row, u32 key, u16 caption) {
  ControlCreateInfo info = MenuGetRow(row);
  MenuSetField(&info, 6, key);
  MenuSetField(&info, 7, caption);
  return AddPopup(info);
}

// Both actions are set to the same function, so the button gives the same result whichever popup
// handler its row is wired to. Callers add titles and notes afterwards, because this begins by
// clearing the popup.
void Notice(u32 image, u32 text, u32 button, u32 key, u16 caption, const char16_t* body, MenuAction action) {
  MenuClearPopup();
  gPopup.ok = gPopup.cancel = action;
  MenuAddPopupControl(image);
  ControlRecord* only = AddPopupButton(button, key, caption);
  // A notice's one button is its close as well: Escape presses it too.
  if (key == kEnter) VqWinSetEscapeButton(only);
  AddPopupText(text, body);
}

void SetCancelled() { gPopup.waitCancelled = 1; }

// The timed-out form replaces the waiting form in place. It leaves downloadAbandoned alone, which
// only MenuDownloadWaitOpen resets on opening.
void OpenDownloadWait(bool timedOut) {
  MenuClearPopup();
  MenuAddPopupControl(222);
  if (timedOut) {
    MenuAddPopupControl(253);
    AddPopupText(254, kCannotConnect);
  } else {
    MenuAddPopupControl(252);
    AddPopupText(224, StringTableGetString(kWaitText));
    MenuAddPopupControl(251);
  }
}

// The character list and its cache of realm replies go with the screen.
void ClearCharacterList() {}

}  // namespace

// ---- the control table ---------------------------------------------------------------------------

ControlCreateInfo MenuGetRow(u32 row) {
  if (row >= MENU_CONTROL_ROWS) ERROR_HALT(__LINE__);
  // A copy, so callers can change fields without altering the shared table.
  ControlCreateInfo info = MenuControlTable[row];
  if (gChineseLayout)
    for (const LayoutFix& f : kChineseLayout)
      if (f.row == row) MenuSetField(&info, 3, static_cast<std::uintptr_t>(f.y));
  return info;
}

ControlRecord* MenuAddControl(u32 row) { return MenuAddControlFrom(MenuGetRow(row)); }
ControlRecord* MenuAddPopupControl(u32 row) { return MenuAddPopupControlFrom(MenuGetRow(row)); }
ControlRecord* MenuAddControlFrom(const ControlCreateInfo& info) {
  return Add(info, gLists.screen, &gLists.screenCount);
}
ControlRecord* MenuAddPopupControlFrom(const ControlCreateInfo& info) { return AddPopup(info); }
u32 MenuScreenControlCount() { return gLists.screenCount; }
u32 MenuPopupControlCount() { return gLists.popupCount; }
ControlRecord* MenuPopupControl(u32 index) { return index < gLists.popupCount ? gLists.popup[index] : nullptr; }
ControlRecord* MenuScreenControl(u32 index) { return index < gLists.screenCount ? gLists.screen[index] : nullptr; }
void MenuTextBoxAddText(ControlRecord* box, const char16_t* text) { AddLines(box, text); }

void MenuClearPopup() {
  Destroy(gLists.popup, &gLists.popupCount);
  // Takes the modal layer away along with the controls; otherwise it would still refer to a
  // destroyed one.
  VqWinSetModalLayer(nullptr, 0);
}

void MenuClearScreen() {
  MenuClearPopup();
  Destroy(gLists.screen, &gLists.screenCount);
  VqWinSetCursorDrawn(1);
  MenuPaletteRestore();
  ClearCharacterList();
}

// ---- palettes ----------------------------------------------------------------------------------

void MenuPaletteLoad(const char* dat, const char* pl2) {
  VqWinLoadPalette(dat, pl2);
  gPalette.loadedSinceRestore = 1;
  // Compares the path text, so loading the character palette by name counts the same as restoring
  // it.
  gPalette.characterScreen = std::strcmp(dat, MENU_CHAR_DAT) == 0;
}

void MenuPaletteRestore() {
  // Clearing twice in a row loads the palette once; the second call finds nothing to undo.
  if (!gPalette.loadedSinceRestore) return;
  VqWinLoadPalette(MENU_CHAR_DAT, MENU_CHAR_PL2);
  gPalette.characterScreen = 1;
  gPalette.loadedSinceRestore = 0;
}

u32 MenuPaletteIsCharacterScreen() { return gPalette.characterScreen; }

// ---- popups ------------------------------------------------------------------------------------

void MenuTitleBackground() {
  MenuClearScreen();
  MenuAddControl(8);
  MenuAddControl(6);
  MenuAddControl(7);
  // Has to follow MenuClearScreen, whose palette restore would otherwise replace this one.
  MenuPaletteLoad(MENU_SKY_DAT, MENU_SKY_PL2);
  gChineseLayout = StringTableGetLanguage() == 9;
}

// A zero cancelCaption gives the one-button form. okCaption is required, and a zero halts.
void MenuMessageBox(const char16_t* title, const char16_t* body, u16 okCaption, u16 cancelCaption, MenuAction ok,
                    MenuAction cancel, u32 enterAndEscapeKeys, u32 escapeOnlyKey) {
  if (!okCaption) ERROR_HALT(__LINE__);
  MenuClearPopup();
  gPopup.ok = ok;
  gPopup.cancel = cancel;
  if (cancelCaption) {
    MenuAddPopupControl(281);
    AddPopupButton(283, enterAndEscapeKeys ? kEnter : 0, okCaption);
    AddPopupButton(284, enterAndEscapeKeys ? kEscape : 0, cancelCaption);
  } else {
    MenuAddPopupControl(231);
    // escapeOnlyKey wins over enterAndEscapeKeys, and counts only in this one-button form.
    AddPopupButton(282, escapeOnlyKey ? kEscape : enterAndEscapeKeys ? kEnter : 0, okCaption);
  }
  if (title) AddPopupText(285, title);
  AddPopupText(title ? 286 : 287, body);
}

void MenuWaitPopupOpen() {
  MenuClearPopup();
  gPopup.waitCancelled = 0;
  // Cancelling only sets a flag and leaves the popup open; the code that opened it polls
  // MenuWaitCancelled and closes it.
  gPopup.ok = gPopup.cancel = SetCancelled;
  const bool second = MenuPaletteIsCharacterScreen();
  MenuAddPopupControl(second ? 247 : 222);
  MenuAddPopupControl(second ? 250 : 223);
  AddPopupText(second ? 249 : 224, StringTableGetString(kWaitText));
}

u32 MenuWaitCancelled() { return gPopup.waitCancelled; }

void MenuNoticeOpen(const char16_t* text, MenuAction action, u32 ok) {
  if (MenuPaletteIsCharacterScreen())
    Notice(247, 249, ok ? 248 : 250, ok ? kEnter : kEscape, ok ? kOkCaption : kCancelCaption, text, action);
  else
    Notice(222, 224, ok ? 225 : 223, ok ? kEnter : kEscape, ok ? kOkCaption : kCancelCaption, text, action);
}

void MenuNoticeFirstArt(const char16_t* text, MenuAction action, u32 ok) {
  Notice(222, 224, ok ? 225 : 223, ok ? kEnter : kEscape, ok ? kOkCaption : kCancelCaption, text, action);
}

void MenuNoticeSecondArt(const char16_t* text, MenuAction action) {
  // Row 250 also serves as the Cancel button in MenuNoticeOpen; the key and caption passed here
  // override that use.
  Notice(247, 249, 250, kEnter, kOkCaption, text, action);
}

void MenuNoticeTitled(const char16_t* title, const char16_t* text, MenuAction action) {
  Notice(231, 234, 232, kEnter, kOkCaption, text, action);
  AddPopupText(233, title);
}

void MenuNoticeLarge(const char16_t* title, const char16_t* text, const char16_t* note, MenuAction action) {
  // A note needs its own text box, so the body moves from row 238 to row 239.
  Notice(235, note ? 239 : 238, 236, kEnter, kOkCaption, text, action);
  AddPopupText(237, title);
  if (note) {
    ControlRecord* box = MenuAddPopupControl(240);
    AddLines(box, note);
    VqWinTextBoxSetLineColor(box, -1, MENU_NOTE_COLOR);
  }
}

void MenuNoticeLargeThree(const char16_t* title, const char16_t* text, const char16_t* second, const char16_t* third,
                          MenuAction action) {
  Notice(241, 244, 242, kEnter, kOkCaption, text, action);
  AddPopupText(243, title);
  AddPopupText(245, second);
  AddPopupText(246, third);
}

// Call it before opening the popup, since the text box takes the font when it is created.
void MenuNoticeSetFontOnce(u32 font) { gPopup.fontOnce = font + 1; }

void MenuDownloadWaitOpen() {
  gPopup.downloadAbandoned = 0;
  OpenDownloadWait(false);
}

u32 MenuDownloadAbandoned() { return gPopup.downloadAbandoned; }
void MenuDownloadAbandonedClear() { gPopup.downloadAbandoned = 0; }

// Call it after opening a popup, because opening one through Notice, MenuMessageBox or
// MenuWaitPopupOpen overwrites both actions.
void MenuPopupSetActions(MenuAction ok, MenuAction cancel) {
  gPopup.ok = ok;
  gPopup.cancel = cancel;
}

u32 MenuPopupAction(ControlRecord*, MSGPARAMS*) {
  // The action may open another popup and so replace gPopup.ok while it runs; the local copy is
  // unaffected.
  if (MenuAction a = gPopup.ok) a();
  return 1;
}

u32 MenuPopupCancelAction(ControlRecord*, MSGPARAMS*) {
  if (MenuAction a = gPopup.cancel) a();
  return 1;
}

u32 MenuDownloadButtonAction(ControlRecord*, MSGPARAMS*) {
  const GhClientInterface* client = LaunchGetOnlineClient();
  // Both the client and this entry of its table may be null; the download is still marked
  // abandoned and the main menu still opens.
  if (client && client->cancelDownloads) client->cancelDownloads();
  gPopup.downloadAbandoned = 1;
  MainMenuOpen();
  return 1;
}

u32 MenuDownloadTimeoutAction(ControlRecord*, MSGPARAMS*) {
  OpenDownloadWait(true);
  return 1;
}

// ---- input -------------------------------------------------------------------------------------

bool MenuDoubleClick(const MSGPARAMS* message) {
  const u32 now = PlatGetTickCount();
  const i32 x = static_cast<i32>(static_cast<u32>(message->lparam) & 0xFFFF);
  const i32 y = static_cast<i32>((static_cast<u32>(message->lparam) >> 16) & 0xFFFF);
  const bool result = message->message == PLAT_WM_LBUTTONDOWN && gLastClick.seen &&
                      now - gLastClick.tick <= kDoubleClickMs &&
                      static_cast<u32>(std::abs(x - gLastClick.x) + std::abs(y - gLastClick.y)) <= kDoubleClickPixels;
  // Every call becomes the new reference, even after a match, so the third of three quick presses
  // also counts as a double click.
  gLastClick = LastClick{now, x, y, 1};
  return result;
}

// Empties the message queue, dropping key and mouse button messages so that presses made earlier
// do not reach the next screen. Other messages are dispatched as usual.
void InputFlushPending() {
  PlatMsg msg{};
  bool quit = false;
  while (PlatPeekMessage(&msg, true)) {
    const u32 m = msg.message;
    if (m == PLAT_WM_QUIT) {
      // Only noted here, as the peek has already removed it. Posting it again inside the loop
      // could make the loop keep finding it and never finish.
      quit = true;
      continue;
    }
    const bool input = (m >= PLAT_WM_KEYDOWN && m <= kKeyLast) ||
                       (m >= PLAT_WM_LBUTTONDOWN && m <= PLAT_WM_MBUTTONDBLCLK);
    if (input) continue;
    PlatTranslateMessage(&msg);
    PlatDispatchMessage(&msg);
  }
  if (quit) PlatPostQuitMessage(0);  // the loop still has to see it
}
