// The launcher's toolkit: rows of the control table into the screen and
// popup lists, the popups and their art by palette, the waits and the
// double click.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Corbel/Src/StringTable.h"
#include "LaunchFixture.h"
#include "VqLaunch/Src/Launch.h"
#include "VqLaunch/Src/MenuToolkit.h"
#include "VqWin/Src/VqWinButton.h"
#include "VqWin/Src/VqWinImage.h"
#include "VqWin/Src/VqWinTextBox.h"
#include "net/Gh/GhClient.h"

namespace {

// A copy of one control's visible state, which stays comparable after the popup it came from is
// replaced. The cel is compared by address, not by its picture.
struct Shown {
  u32 type;
  CelFile* cel;
  i32 x, y, w, h;
  i32 key;  // a button's hot key
  std::u16string text;  // a button's label or a text box's lines joined by "\n"
};

// The type is checked before each cast or text box call, since a record may be read as a button
// just when eType says so. A text box gives column 0 of each line; a cell without text still keeps
// its line break, so the number of lines shows in the result.
std::u16string TextOf(ControlRecord* c) {
  if (c->eType == VqWIN_BUTTON) return reinterpret_cast<WinButtonRecord*>(c)->szLabel;
  if (c->eType != VqWIN_TEXTBOX) return u"";
  std::u16string all;
  for (i32 i = 0; i < VqWinTextBoxGetLineCount(c); ++i) {
    if (i) all += u"\n";
    if (const char16_t* t = VqWinTextBoxGetCellText(c, i, 0)) all += t;
  }
  return all;
}

// Keeps the order of the popup's list, on which the tests rely: 0 is the box image, 1 the first
// button, and the text follows the buttons. The result does not follow later changes, so tests
// call this again after each step.
std::vector<Shown> Popup() {
  std::vector<Shown> out;
  for (u32 i = 0; i < MenuPopupControlCount(); ++i) {
    ControlRecord* c = MenuPopupControl(i);
    const i32 key = c->eType == VqWIN_BUTTON ? reinterpret_cast<WinButtonRecord*>(c)->nHotKey : 0;
    out.push_back({c->eType, c->hCelFile, c->nX, c->nY, c->nWidth, c->nHeight, key, TextOf(c)});
  }
  return out;
}

// SetUp hands m_script to the toolkit, so a derived fixture has to fill it in its constructor,
// which GoogleTest runs before SetUp. Left empty, no input is scripted.
class MenuToolkit : public launchtest::Toolkit {
 protected:
  void SetUp() override {
    FrontEnd::SetUp();
    StartToolkit(m_script);
  }
  std::string m_script;
};

// The popups take a plain function as their action, so the count is global. A test that reads it
// must set it to zero first.
u32 gActions = 0;
void Act() { ++gActions; }

// A notice and a wait popup have three controls: image, button and text. The message box has five,
// with a second button and a title. Eleven popup controls are opened before the last notice, and
// all of them must be gone.
TEST_F(MenuToolkit, ASecondPopupReplacesTheFirst) {
  const std::u16string wait = StringTableGetString(5243);
  MenuNoticeOpen(u"first\nnotice", Act, 1);
  ASSERT_EQ(Popup().size(), 3u);
  EXPECT_EQ(Popup()[2].text, u"first\nnotice");
  MenuWaitPopupOpen();
  std::vector<Shown> p = Popup();
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[0].cel, gMenuImages.popUpOk);
  EXPECT_EQ(p[1].key, 27);
  EXPECT_EQ(p[1].text, StringTableGetString(5103));
  EXPECT_EQ(p[2].text, wait);
  MenuMessageBox(u"Title", u"Body", 5102, 5103, Act, Act, 1, 0);
  EXPECT_EQ(Popup().size(), 5u);
  // Only the popup's controls go; the screen's stay.
  MenuAddControl(8);
  MenuNoticeOpen(u"last", Act, 0);
  EXPECT_EQ(Popup().size(), 3u);
  EXPECT_EQ(MenuScreenControlCount(), 1u);
  u32 live = 0;
  // Walks the window library's own list, which would still show a control dropped from the popup
  // list but not destroyed. The four are the last notice's three and the one screen control.
  for (ControlRecord* c = VqWinGetLiveControls(); c; c = c->pNext) ++live;
  EXPECT_EQ(live, 4u);
}

// The sky palette comes a second time after the character palette, which shows that the art
// follows the palette now loaded and does not stay on the second art once chosen.
TEST_F(MenuToolkit, NoticesTakeTheSecondArtOnTheCharacterPalette) {
  struct Case {
    const char* palette;
    bool second;
  } cases[] = {{MENU_SKY_DAT, false}, {MENU_CHAR_DAT, true}, {MENU_SKY_DAT, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.palette);
    const bool sky = std::string(c.palette) == MENU_SKY_DAT;
    MenuPaletteLoad(c.palette, sky ? MENU_SKY_PL2 : MENU_CHAR_PL2);
    EXPECT_EQ(MenuPaletteIsCharacterScreen(), c.second ? 1u : 0u);
    MenuNoticeOpen(u"text", Act, 1);
    std::vector<Shown> p = Popup();
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].cel, c.second ? gMenuImages.popUpOk2 : gMenuImages.popUpOk);
    EXPECT_EQ(p[1].key, 13);
    EXPECT_EQ(p[1].text, StringTableGetString(5102));
    MenuWaitPopupOpen();
    EXPECT_EQ(Popup()[0].cel, c.second ? gMenuImages.popUpOk2 : gMenuImages.popUpOk);
  }
  // The first and second art whatever the palette; a cleared screen puts the
  // character palette back.
  MenuNoticeFirstArt(u"a", Act, 0);
  EXPECT_EQ(Popup()[0].cel, gMenuImages.popUpOk);
  EXPECT_EQ(Popup()[1].key, 27);
  // The sky palette is still loaded here, so the second art comes from the call and not from the
  // palette.
  MenuNoticeSecondArt(u"b", Act);
  EXPECT_EQ(Popup()[0].cel, gMenuImages.popUpOk2);
  EXPECT_EQ(Popup()[1].key, 13);
  EXPECT_EQ(Popup()[1].text, StringTableGetString(5102));
  // The last palette loaded was the sky one, so the 1 checked next can come just from the
  // clearing.
  MenuClearScreen();
  EXPECT_EQ(MenuPaletteIsCharacterScreen(), 1u);
}

// Read y as the bottom edge: the title spans 197 to 237, the text 237 to 377 and the buttons 377
// to 412, all inside the box from 177 to 422. Without a title the text takes its 40 pixels as
// well, 180 high instead of 140. A cancel caption of 0 gives one button centred on 400 (335 + 65)
// and the wider box.
TEST_F(MenuToolkit, MessageBoxRowsFollowTheCancelCaptionTheTitleAndTheKeys) {
  struct Case {
    const char* what;
    bool title;
    u16 cancel;
    // With two buttons enterAndEscape gives Enter to OK and Escape to Cancel; with one button it
    // gives Enter to OK. If escapeOnly is set too, the single button takes Escape instead.
    u32 enterAndEscape, escapeOnly;
    std::vector<Shown> rows;  // type, x, y, w, h, key, text (cels checked below)
  } cases[] = {
      {"two buttons, keys, title", true, 5103, 1, 0,
       {{VqWIN_IMAGE, nullptr, 195, 422, 410, 245, 0, u""},
        {VqWIN_BUTTON, nullptr, 415, 412, 130, 35, 13, u"OK"},
        {VqWIN_BUTTON, nullptr, 255, 412, 130, 35, 27, u"Cancel"},
        {VqWIN_TEXTBOX, nullptr, 195, 237, 410, 40, 0, u"Title"},
        {VqWIN_TEXTBOX, nullptr, 199, 377, 402, 140, 0, u"one\ntwo"}}},
      {"two buttons, no keys, no title", false, 5103, 0, 0,
       {{VqWIN_IMAGE, nullptr, 195, 422, 410, 245, 0, u""},
        {VqWIN_BUTTON, nullptr, 415, 412, 130, 35, 0, u"OK"},
        {VqWIN_BUTTON, nullptr, 255, 412, 130, 35, 0, u"Cancel"},
        {VqWIN_TEXTBOX, nullptr, 199, 377, 402, 180, 0, u"one\ntwo"}}},
      {"one button, Enter", false, 0, 1, 0,
       {{VqWIN_IMAGE, nullptr, 185, 432, 430, 250, 0, u""},
        {VqWIN_BUTTON, nullptr, 335, 412, 130, 35, 13, u"OK"},
        {VqWIN_TEXTBOX, nullptr, 199, 377, 402, 180, 0, u"one\ntwo"}}},
      {"one button, Escape wins", true, 0, 1, 1,
       {{VqWIN_IMAGE, nullptr, 185, 432, 430, 250, 0, u""},
        {VqWIN_BUTTON, nullptr, 335, 412, 130, 35, 27, u"OK"},
        {VqWIN_TEXTBOX, nullptr, 195, 237, 410, 40, 0, u"Title"},
        {VqWIN_TEXTBOX, nullptr, 199, 377, 402, 140, 0, u"one\ntwo"}}},
      {"one button, no key", false, 0, 0, 0,
       {{VqWIN_IMAGE, nullptr, 185, 432, 430, 250, 0, u""},
        {VqWIN_BUTTON, nullptr, 335, 412, 130, 35, 0, u"OK"},
        {VqWIN_TEXTBOX, nullptr, 199, 377, 402, 180, 0, u"one\ntwo"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MenuMessageBox(c.title ? u"Title" : nullptr, u"one\ntwo", 5102, c.cancel, Act, Act, c.enterAndEscape,
                   c.escapeOnly);
    const std::vector<Shown> p = Popup();
    // This must stop the test on a mismatch, because the loop uses the popup's size to index the
    // expected rows.
    ASSERT_EQ(p.size(), c.rows.size());
    EXPECT_EQ(p[0].cel, c.cancel ? gMenuImages.tileableDialog : gMenuImages.popUpWide);
    for (std::size_t i = 0; i < p.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(p[i].type, c.rows[i].type);
      EXPECT_EQ(p[i].x, c.rows[i].x);
      EXPECT_EQ(p[i].y, c.rows[i].y);
      EXPECT_EQ(p[i].w, c.rows[i].w);
      EXPECT_EQ(p[i].h, c.rows[i].h);
      EXPECT_EQ(p[i].key, c.rows[i].key);
      EXPECT_EQ(p[i].text, c.rows[i].text);
    }
    // The popup lies over the screen and takes the input alone.
    EXPECT_EQ(VqWinGetModalLayer(), MenuPopupControl(0));
  }
}

// Each halt happens in a child process, so the lists of the test itself stay as they were. The
// first three cover row 20, the row number MENU_CONTROL_ROWS and an OK caption of 0. The loops
// then fill the screen list and the popup list to MAX_CHILDREN; the popup list still takes that
// many after the screen list is full, so the two are counted apart.
TEST_F(MenuToolkit, EmptyRowsFullListsAndAMissingOkCaptionHalt) {
  // A forked child can inherit the log writer's lock held: the halt's log
  // line would wait for it forever.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(MenuAddControl(20), "");
  EXPECT_DEATH(MenuAddPopupControl(MENU_CONTROL_ROWS), "");
  EXPECT_DEATH(MenuMessageBox(nullptr, u"x", 0, 5103, Act, Act, 1, 0), "");
  for (u32 i = 0; i < MAX_CHILDREN; ++i) MenuAddControl(8);
  EXPECT_DEATH(MenuAddControl(8), "");
  for (u32 i = 0; i < MAX_CHILDREN; ++i) MenuAddPopupControl(224);
  EXPECT_DEATH(MenuAddPopupControl(224), "");
}

class MenuToolkitKeys : public MenuToolkit {
 protected:
  // The times fit the RunFor(200) calls of the test below: Escape at 100 falls into the first
  // call, Enter at 300 into the second. Changing one side means changing the other.
  MenuToolkitKeys() { m_script = "at 100 key 27\nat 300 key 13\n"; }
};

TEST_F(MenuToolkitKeys, TheWaitPopupsCancelSetsItsFlagUntilTheNextWait) {
  MenuWaitPopupOpen();
  EXPECT_EQ(MenuWaitCancelled(), 0u);
  RunFor(200);  // Escape presses the cancel button
  EXPECT_EQ(MenuWaitCancelled(), 1u);
  // Opening the next wait is what clears the flag; the cancel before it would otherwise end this
  // wait at once for a caller that polls it.
  MenuWaitPopupOpen();
  EXPECT_EQ(MenuWaitCancelled(), 0u);
  // A notice's button runs the notice's action.
  gActions = 0;
  MenuNoticeOpen(u"n", Act, 1);
  RunFor(200);  // Enter presses OK
  EXPECT_EQ(gActions, 1u);
}

u32 gCancels = 0;

class MenuToolkitDownload : public MenuToolkit {
 protected:
  // Enter must come after the notice has replaced the wait, which the test has seen by 41100 ms,
  // and before its last stretch ends at 42100 ms.
  MenuToolkitDownload() { m_script = "at 42000 key 13\n"; }
};

TEST_F(MenuToolkitDownload, TheDownloadWaitGivesUpAfterFortySecondsAndEitherButtonStopsIt) {
  // Static, so the address given to the launcher stays valid after the test body returns. The
  // other members are zero, so cancelDownloads is the one call this client can answer.
  static GhClientInterface client{};
  client.cancelDownloads = [] { ++gCancels; };
  gCancels = 0;
  LaunchSetOnlineClient(&client);
  MenuDownloadWaitOpen();
  std::vector<Shown> p = Popup();
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(p[1].key, 27);
  EXPECT_EQ(p[2].text, StringTableGetString(5243));
  EXPECT_EQ(p[3].type, VqWIN_TIMER);
  // The fourth control is the timer. It is still there at 40000 ms and the notice stands by 41100
  // ms, so the wait gives up between the two.
  RunFor(40000);
  EXPECT_EQ(Popup().size(), 4u) << "still waiting at 40 s";
  RunFor(1100);
  p = Popup();
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[1].key, 13);
  EXPECT_EQ(p[1].text, StringTableGetString(5102));
  // Wrapped to the box, a line break where a space was.
  std::u16string text = p[2].text;
  std::replace(text.begin(), text.end(), u'\n', u' ');
  EXPECT_EQ(text, u"Can't connect to Gatherhall. Try again later.");
  // Running out of time does not by itself mark the download as abandoned. The notice's OK does
  // that, cancels the downloads once and leads to the main menu.
  EXPECT_EQ(MenuDownloadAbandoned(), 0u);
  RunFor(1000);  // Enter at 42 s
  EXPECT_EQ(gCancels, 1u);
  EXPECT_EQ(MenuDownloadAbandoned(), 1u);
  EXPECT_NE(Log().find("Launcher: screen main-menu"), std::string::npos);
}

// Both limits are inclusive, and the distance is the sum of both axes: (-2, 2) makes 4 and counts,
// while (3, -2) makes 5 and does not, although neither axis alone is over 4.
TEST_F(MenuToolkit, ADoubleClickIsALeftPressWithin300MsAndFourPixels) {
  struct Case {
    u32 message;
    u32 afterMs;
    i32 dx, dy;
    bool twice;
  } cases[] = {
      {PLAT_WM_LBUTTONDOWN, 300, 0, 0, true},   {PLAT_WM_LBUTTONDOWN, 301, 0, 0, false},
      {PLAT_WM_LBUTTONDOWN, 10, 4, 0, true},    {PLAT_WM_LBUTTONDOWN, 10, -2, 2, true},
      {PLAT_WM_LBUTTONDOWN, 10, 0, 5, false},   {PLAT_WM_LBUTTONDOWN, 10, 3, -2, false},
      {PLAT_WM_RBUTTONDOWN, 10, 0, 0, false},
  };
  auto press = [](u32 message, i32 x, i32 y) {
    MSGPARAMS m{};
    m.message = message;
    // The position is packed as in a mouse message, x in the low 16 bits and y in the high 16, so
    // (100, 100) gives 6553700.
    m.lparam = static_cast<PlatLParam>(static_cast<u32>(x) | static_cast<u32>(y) << 16);
    return MenuDoubleClick(&m);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.afterMs) + " ms, " + std::to_string(c.dx) + ", " + std::to_string(c.dy));
    // A full second apart, so a case's first press cannot pair with the last press of the case
    // before it.
    PlatTestClockAdvanceTo(PlatTestClockNow() + 1000);
    press(PLAT_WM_LBUTTONDOWN, 100, 100);
    PlatTestClockAdvanceTo(PlatTestClockNow() + c.afterMs);
    EXPECT_EQ(press(c.message, 100 + c.dx, 100 + c.dy), c.twice);
  }
  // Every call counts as the previous one, a right press too.
  PlatTestClockAdvanceTo(PlatTestClockNow() + 1000);
  // The table's right press fails as the second of a pair, yet here one serves as the first: the
  // button is checked for the current press and not for the one before.
  press(PLAT_WM_RBUTTONDOWN, 50, 50);
  EXPECT_TRUE(press(PLAT_WM_LBUTTONDOWN, 50, 50));
}

}  // namespace
