// The dialog box: selection, layout, and the keys and clicks its handler
// tables take while it is open.
#include <gtest/gtest.h>

#include <string>

#include "Platform/PlatInput.h"
#include "Tessel/KMsg.h"
#include "UIPanelKit.h"
#include "VqClient/UI/CmdTbl.h"
#include "VqClient/UI/PanelStandIns.h"
#include "VqClient/UI/UIShared.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/dialog.h"
#include "VqClient/UI/inv.h"
#include "VqWin/Src/VqWinHandlers.h"
#include "VqWin/Src/VqWinFont.h"
#include "WidgetKit.h"

namespace {

// The tests read what a dialog did from these counts: Act is handed over as a line's callback and
// Cancel as the cancel callback, input goes in through the window's queue, and the totals show
// which of them ran. SetUp zeroes both, and inside a test they keep growing, so a later
// expectation is a running total.
i32 gActions = 0, gCancels = 0;
i32 Act() {
  ++gActions;
  return 0;
}
// Only counts and does not call DialogClose, unlike CloseAndAnswer below.
i32 Cancel() {
  ++gCancels;
  return 1;
}

// The dialog the callbacks below close, as the game's own callbacks do.
::UIDialog* gOpenDialog = nullptr;
// What CloseAndAnswer returns. SetUp does not reset it, so a test that uses that callback sets it
// for each case before sending input.
i32 gAnswer = 0;
// Clears the pointer after closing, so a second call does nothing. A test has to store the result
// of DialogCreate in gOpenDialog before it sends the input that should close it.
void CloseOpenDialog() {
  if (gOpenDialog) DialogClose(gOpenDialog);
  gOpenDialog = nullptr;
}
// The dialog is already closed when the answer returns, so the handler that called this carries on
// with a dialog that is gone.
i32 CloseAndAnswer() {
  CloseOpenDialog();
  return gAnswer;
}

// A handler beneath the dialog standing for the world's click handling.
u32 gWorldClicks = 0;
void OnWorldClick(void*) { ++gWorldClicks; }
const WindowMessageHandler kWorld[1] = {{WINHANDLER_MESSAGE, PLAT_WM_LBUTTONDOWN, OnWorldClick}};

// The fixture has the same name as the dialog type and hides it in this namespace, which is why
// the type is written ::UIDialog here.
class UIDialog : public vqtest::UIPanelKit {
 protected:
  void SetUp() override {
    UIPanelKit::SetUp();
    VqWinInitFonts();
    KeyCommandsInit();
    gActions = gCancels = 0;
  }
  void TearDown() override {
    // Some tests leave their dialog open, so all are unloaded here, and gOpenDialog is cleared
    // after that because it may point at one of them.
    DialogUnloadAll();
    gOpenDialog = nullptr;
    UICloseAllPanels(1, 0);
    // In SetUIState a second argument of 0 opens a state and 1 closes it.
    for (u32 s : {UIStateNewStats, UIStateNewSkills}) SetUIState(s, 1, 0);
    // The lock-out and the hover switch outlast a dialog, so both are put back for the next test.
    UIReopenLockoutReset();
    InvSetHoverEnabled(1);
    KeyCommandsShutdown();
    VqWinFreeFonts();
    UIPanelKit::TearDown();
  }
  // A centred menu: a title and two selectable lines.
  ::UIDialog* Menu(u32 selectable = 2, i32 keepChatKey = 1) {
    ::UIDialog* d = DialogCreate(320, 200, Cancel, nullptr, 0, 0, 1, 0, 0, 0, keepChatKey);
    DialogAddLine(d, u"Title", 21, 0, 4, 1, nullptr, 0);
    for (u32 i = 0; i < selectable; ++i) DialogAddLine(d, u"Choose", 21, 0, 0, 1, Act, 1);
    return d;
  }
  void Send(u32 message, u32 wparam, u32 lparam = 0) { Post(message, wparam, lparam); }
  void Key(u32 vk) { Send(PLAT_WM_KEYDOWN, vk); }
  // Through the window's queue, as the player's input comes.
  void Post(u32 message, u32 wparam, u32 lparam = 0) {
    // The client's cursor position is set before the message goes out, so handlers that ask for
    // the cursor and handlers that unpack lparam see the same point. A wheel message is not in
    // this list and leaves the cursor where it was.
    if (message == PLAT_WM_MOUSEMOVE || message == PLAT_WM_LBUTTONDOWN || message == PLAT_WM_LBUTTONUP)
      ClientSetMousePos(static_cast<i32>(lparam & 0xFFFF), static_cast<i32>(lparam >> 16));
    // The message is posted and the queue is then emptied in the same call, so its handlers have
    // run by the time Post returns and a test can check the result on the next line.
    PlatPostMessage(m_window, message, PlatWParam{wparam}, static_cast<PlatLParam>(lparam));
    PlatMsg msg{};
    while (PlatPeekMessage(&msg, true)) PlatDispatchMessage(&msg);
  }
  void PostKey(u32 vk) { Post(PLAT_WM_KEYDOWN, vk, 1); }
  static i32 AutomapY() {
    i32 x = 0, y = 0;
    AutomapGetCentreOffset(&x, &y);
    return y;
  }
  // Packs x into the low and y into the high 16 bits, as Post unpacks them: (5, 470) becomes 470 *
  // 65536 + 5 = 30801925. Coordinates must not be negative, since a negative x would fill the high
  // half too.
  static u32 Point(i32 x, i32 y) { return static_cast<u32>(x) | (static_cast<u32>(y) << 16); }
  // The point on line i of the dialog.
  static u32 OnLine(const ::UIDialog* d, i32 i) {
    i32 y = d->top;
    for (i32 k = 0; k <= i; ++k) y += d->lines[k].rowHeight;
    return Point(d->left + d->width / 2, y - 2);
  }
  static void Frames(::UIDialog* d, u32 n) {
    for (u32 i = 0; i < n; ++i) DialogDraw(d);
  }
};

TEST_F(UIDialog, TheFirstSelectableLineAfterATitleIsSelectedAndOneLineDoesNotStep) {
  ::UIDialog* d = Menu();
  EXPECT_EQ(DialogGetSelection(d), 1) << "the title is passed over";
  EXPECT_EQ(DialogGetOpenCount(), 1u);
  // Gets past the 80 ms in which a new dialog ignores input. No frame is drawn here, so the arrows
  // need only the time, while Enter and Escape also wait for frames, as the next test shows.
  Advance(100);
  Key(0x28);
  EXPECT_EQ(DialogGetSelection(d), 2);
  Key(0x28);
  EXPECT_EQ(DialogGetSelection(d), 1) << "past the last it wraps to the first selectable";
  DialogClose(d);
  EXPECT_EQ(DialogGetOpenCount(), 0u);
  ::UIDialog* one = Menu(1);
  Advance(100);
  for (u32 vk : {0x26u, 0x28u, 0x25u, 0x27u}) {
    Key(vk);
    EXPECT_EQ(DialogGetSelection(one), 1) << "key " << vk;
  }
  // The wheel distance travels in the high 16 bits. The mask keeps the low half of the negative
  // number, so -120 becomes 0xFF88 and the argument 0xFF880000.
  Send(PLAT_WM_MOUSEWHEEL, static_cast<u32>(-120 & 0xFFFF) << 16);
  EXPECT_EQ(DialogGetSelection(one), 1) << "the wheel";
}

TEST_F(UIDialog, InputWaits80MsAndKeysWaitFourFrames) {
  // As the game's dialogs do, the key commands are off while it is open, so
  // Escape never reaches the game menu.
  KeyCommandsSetMode(KEY_MODE_OFF, 0);
  ::UIDialog* d = Menu();
  const u32 on = OnLine(d, 1);
  Send(PLAT_WM_LBUTTONDOWN, 0, on);
  Send(PLAT_WM_LBUTTONUP, 0, on);
  EXPECT_EQ(gActions, 0) << "a click within 80 ms";
  Key(0x1B);
  EXPECT_EQ(gCancels, 0) << "Escape within 80 ms";
  // From here the 80 ms are over, so the refusals that follow come from the frame count alone.
  Advance(100);
  Frames(d, 4);
  Key(0x0D);
  Key(0x1B);
  // Summing the two counters checks Enter and Escape with one expectation, since neither can go
  // below 0.
  EXPECT_EQ(gActions + gCancels, 0) << "four frames are not enough";
  Frames(d, 1);
  Key(0x0D);
  EXPECT_EQ(gActions, 1) << "Enter after five frames";
  Send(PLAT_WM_LBUTTONDOWN, 0, on);
  Send(PLAT_WM_LBUTTONUP, 0, on);
  // The click brings the running total to 2, the first action being the Enter above.
  EXPECT_EQ(gActions, 2) << "a click on the line";
  Key(0x1B);
  EXPECT_EQ(gCancels, 1);
}

TEST_F(UIDialog, TheMouseOffTheLinesClearsTheSelectionAndAClickOutsideCancels) {
  ::UIDialog* d = Menu();
  Advance(100);
  Send(PLAT_WM_MOUSEMOVE, 0, OnLine(d, 2));
  EXPECT_EQ(DialogGetSelection(d), 2);
  Send(PLAT_WM_MOUSEMOVE, 0, Point(d->left + d->width / 2, d->top + 2));
  EXPECT_EQ(DialogGetSelection(d), -1) << "over the title: nothing";
  // Only the press is sent, so the cancel has to come from the button going down and not from its
  // release.
  Send(PLAT_WM_LBUTTONDOWN, 0, Point(5, 470));
  EXPECT_EQ(gCancels, 1) << "without an outside-click callback a click outside cancels";
}

TEST_F(UIDialog, TheChatKeyStaysWithTheChat) {
  // Takes the first binding of the chat command, or the second when the first holds no key.
  const i32 chat = KeyBindingGetKey(CmdChat, 0) > 0 ? KeyBindingGetKey(CmdChat, 0) : KeyBindingGetKey(CmdChat, 1);
  ASSERT_GT(chat, 0);
  ::UIDialog* d = Menu(2, 0);
  Advance(100);
  Frames(d, 5);
  Send(PLAT_WM_CHAR, static_cast<u32>(chat));
  if (chat == 0x0D) Key(0x0D);
  EXPECT_EQ(gActions, 0) << "key " << chat;
  // If chat is bound to Enter, a space is sent instead and the count must stay 0. With any other
  // chat key, character 13 runs the selected line and the count becomes 1.
  Send(PLAT_WM_CHAR, chat == 0x0D ? 0x20u : 0x0Du);
  EXPECT_EQ(gActions, chat == 0x0D ? 0 : 1) << "character 13 acts as Enter";
}

TEST_F(UIDialog, AnAutoSizedDialogWiderThanTheScreenIsClamped) {
  ::UIDialog* d = DialogCreate(320, 200, Cancel, nullptr, 0, 0, 1, 0, 0, 0, 0);
  const std::u16string wide(119, u'W');
  for (u32 i = 0; i < 10; ++i) DialogAddLine(d, wide.c_str(), 60, 0, 0, 1, Act, 1);
  UIRect r{};
  DialogGetRect(d, &r);
  // On the 640 x 480 screen the dialog may be at most 560 wide and 382 high, though ten lines of
  // 119 wide letters ask for more.
  EXPECT_LE(r.right - r.left, 640 - 80);
  EXPECT_LE(r.bottom - r.top, 480 - 98);
  EXPECT_GE(r.left, 10);
  EXPECT_GE(r.top, 10);
  DialogDraw(d);
  // Ten lines have indices 0 to 9, so index 10 is the first one past the end and answers null.
  EXPECT_EQ(DialogGetLine(d, 10), nullptr);
  EXPECT_EQ(DialogGetLine(d, 9)->userValue, 0);
  EXPECT_EQ(DialogCreate(0, 0, nullptr, nullptr, 0, 0, 1, 0, 0, 0, 0), nullptr) << "no cancel, no dialog";
}

}  // namespace

namespace {

TEST_F(UIDialog, TheAutomapsArrowKeysWaitForTheDialogAndComeBackOnce) {
  // However the automap and the dialog came to be open together, the dialog
  // takes the arrows while it is open and the automap gets each one once after.
  struct Case {
    const char* what;
    bool automapFirst;
    bool chatOverTheLog;
  } cases[] = {
      {"the automap opened first", true, false},
      {"the automap opened over the dialog", false, false},
      {"the chat line opened and closed over the message log", true, true},
  };
  for (const Case& c : cases) {
    // Each case measures one step from 0, so the offset left by the case before has to be cleared.
    AutomapSetCentreOffset(0, 0);
    if (c.automapFirst) SetUIState(UIStateAutomap, 0, 0);
    ::UIDialog* d = nullptr;
    // Here d stays null: the message log stands in for the menu, so no selection is checked and
    // closing the log is what must bring the open count to 0.
    if (c.chatOverTheLog) {
      ASSERT_EQ(SetUIState(UIStateMessageLog, 0, 0), 1u) << c.what;
      ASSERT_EQ(SetUIState(UIStateChat, 0, 0), 1u) << c.what;
      SetUIState(UIStateChat, 1, 0);
    } else {
      d = Menu();
    }
    if (!c.automapFirst) SetUIState(UIStateAutomap, 0, 0);
    Advance(100);
    PostKey(PLAT_VK_DOWN);
    EXPECT_EQ(AutomapY(), 0) << c.what;
    if (d) {
      EXPECT_EQ(DialogGetSelection(d), 2) << c.what;
      DialogClose(d);
    } else {
      SetUIState(UIStateMessageLog, 1, 0);
    }
    ASSERT_EQ(DialogGetOpenCount(), 0u) << c.what;
    PostKey(PLAT_VK_DOWN);
    // One press moves the offset by 16. Had the automap's keys been registered a second time when
    // the dialog closed, the same press would give 32.
    EXPECT_EQ(AutomapY(), 16) << c.what << ": once, not twice";
    SetUIState(UIStateAutomap, 1, 0);
  }
}

TEST_F(UIDialog, AClickOutsideThatTheCallbackPassesOnGoesToTheLevelUpButtons) {
  // The callback closes the dialog, as the NPC menu's does; the release
  // then reaches the button that took the press.
  VqGfxSetResolution(0, 1);
  i32 w = 0, h = 0;
  // Read after the resolution is set, because the button points in the table are measured from the
  // screen's right and bottom edges.
  ClientGetScreenSize(&w, &h);
  struct Case {
    const char* what;
    i32 answer;
    bool buttonsShown;
    i32 x, y;
    u32 worldClicks;
    u32 character, skillTree;
  } cases[] = {
      {"an answer of 0 leaves the click to the world", 0, true, 55, h - 120, 1, 1, 0},
      {"the new-stats button takes it", 1, true, 55, h - 120, 0, 1, 0},
      {"the new-skills button takes it", 1, true, w - 55, h - 120, 0, 0, 1},
      {"off both buttons the world has it", 1, true, 5, 5, 1, 0, 0},
      {"buttons not shown take nothing", 1, false, 55, h - 120, 1, 0, 0},
  };
  for (const Case& c : cases) {
    // Both panels are closed first, so one that is open at the end of the case was opened by this
    // click.
    SetUIState(UIStateCharacter, 1, 0);
    SetUIState(UIStateSkillTree, 1, 0);
    for (u32 s : {UIStateNewStats, UIStateNewSkills}) SetUIState(s, c.buttonsShown ? 0 : 1, 0);
    RegisterHandlerTable(m_window, kWorld, 1);
    gWorldClicks = 0;
    gAnswer = c.answer;
    // CloseAndAnswer is passed as the outside-click callback, so the press runs it in place of
    // Cancel and gCancels stays 0.
    gOpenDialog = DialogCreate(320, 200, Cancel, CloseAndAnswer, 0, 0, 1, 0, 0, 0, 1);
    DialogAddLine(gOpenDialog, u"Choose", 21, 0, 0, 1, Act, 1);
    Advance(100);
    // The press closes the dialog through the callback, so the release arrives with no dialog
    // open.
    Post(PLAT_WM_LBUTTONDOWN, PLAT_MK_LBUTTON, Point(c.x, c.y));
    Post(PLAT_WM_LBUTTONUP, 0, Point(c.x, c.y));
    // The table is registered again in each case, so it is taken out here to keep one click from
    // being counted twice.
    UnregisterHandlerTable(m_window, kWorld, 1);
    EXPECT_EQ(DialogGetOpenCount(), 0u) << c.what;
    EXPECT_EQ(gWorldClicks, c.worldClicks) << c.what;
    EXPECT_EQ(GetUIState(UIStateCharacter), c.character) << c.what;
    EXPECT_EQ(GetUIState(UIStateSkillTree), c.skillTree) << c.what;
    EXPECT_EQ(gCancels, 0) << c.what;
  }
}

TEST_F(UIDialog, AKeyThatClosesOrAnswersTheDialogBlocksTheChatAndMenuBriefly) {
  // The block is the framework's reopen lock-out, armed here as the mini
  // panel's menu button arms it.
  const i32 clear = KeyBindingGetKey(CmdClearScreen, 1);
  ASSERT_GT(clear, 0);
  KeyCommandsSetMode(KEY_MODE_OFF, 0);
  struct Case {
    const char* what;
    u32 message, code;
    i32 answer;
    bool blocked;
  } cases[] = {
      {"Escape", PLAT_WM_KEYDOWN, 0x1B, 0, true},
      {"the clear-screen key", PLAT_WM_KEYDOWN, static_cast<u32>(clear), 0, true},
      {"character 27", PLAT_WM_CHAR, 27, 0, true},
      {"Enter on a line answering 1", PLAT_WM_KEYDOWN, 0x0D, 1, true},
      {"character 13 on a line answering 1", PLAT_WM_CHAR, 13, 1, true},
      {"Enter on a line answering 0", PLAT_WM_KEYDOWN, 0x0D, 0, false},
  };
  for (const Case& c : cases) {
    UIReopenLockoutReset();
    // Reset and then armed in each case, so the outcome does not depend on a block left by the
    // case before.
    UIReopenLockoutArm();
    gAnswer = c.answer;
    // The same callback serves as cancel and as the line's action, so Escape and Enter both close
    // the dialog and differ only in the path that led there.
    gOpenDialog = DialogCreate(320, 200, CloseAndAnswer, nullptr, 0, 0, 1, 0, 0, 0, 1);
    DialogAddLine(gOpenDialog, u"Choose", 21, 0, 0, 1, CloseAndAnswer, 1);
    Advance(100);
    Frames(gOpenDialog, 5);
    Post(c.message, c.code, 1);
    ASSERT_EQ(DialogGetOpenCount(), 0u) << c.what;
    // SetUIState returns 0 when the chat is refused and 1 when it opens. Only the line answering 0
    // leaves the way free at once.
    EXPECT_EQ(SetUIState(UIStateChat, 0, 0), c.blocked ? 0u : 1u) << c.what;
    SetUIState(UIStateChat, 1, 0);
    // One millisecond more than the 100 ms block, after which the chat has to open in each case.
    Advance(101);
    EXPECT_EQ(SetUIState(UIStateChat, 0, 0), 1u) << c.what << ": 100 ms later";
    SetUIState(UIStateChat, 1, 0);
  }
}

TEST_F(UIDialog, TheInventorysHoverRestsWhileADialogIsOpen) {
  // Closed or dropped with the panels, the dialog gives the hover back.
  for (const bool unload : {false, true}) {
    // The inventory starts at (1, 1), so a mouseX still at 1 after the move to (100, 100) shows
    // that the move did not reach it.
    InvSetMousePos(1, 1);
    SetUIState(UIStateInventory, 0, 0);
    ::UIDialog* d = Menu();
    EXPECT_EQ(InvGetHoverState().enabled, 0u);
    Advance(100);
    Post(PLAT_WM_MOUSEMOVE, 0, Point(100, 100));
    EXPECT_EQ(InvGetHoverState().mouseX, 1) << "the inventory does not follow the mouse";
    if (unload)
      DialogUnloadAll();
    else
      DialogClose(d);
    EXPECT_EQ(InvGetHoverState().enabled, 1u) << (unload ? "unloaded" : "closed");
    Post(PLAT_WM_MOUSEMOVE, 0, Point(100, 100));
    EXPECT_EQ(InvGetHoverState().mouseX, 100) << (unload ? "unloaded" : "closed");
    SetUIState(UIStateInventory, 1, 0);
  }
}

}  // namespace
