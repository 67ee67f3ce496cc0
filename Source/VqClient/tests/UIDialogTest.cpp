// The dialog box: selection, layout, and the keys and clicks its handler
// tables take while it is open.
#include <gtest/gtest.h>

#include <string>

#include "Tessel/KMsg.h"
#include "UIPanelKit.h"
#include "VqClient/UI/CmdTbl.h"
#include "VqClient/UI/UIShared.h"
#include "VqClient/UI/dialog.h"
#include "VqWin/Src/VqWinFont.h"
#include "WidgetKit.h"

namespace {

i32 gActions = 0, gCancels = 0;
i32 Act() {
  ++gActions;
  return 0;
}
i32 Cancel() {
  ++gCancels;
  return 1;
}

class UIDialog : public vqtest::UIPanelKit {
 protected:
  void SetUp() override {
    UIPanelKit::SetUp();
    VqWinInitFonts();
    KeyCommandsInit();
    gActions = gCancels = 0;
  }
  void TearDown() override {
    DialogUnloadAll();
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
  void Send(u32 message, u32 wparam, u32 lparam = 0) {
    KMsgDispatch(m_window, message, wparam, lparam, nullptr, nullptr);
  }
  void Key(u32 vk) { Send(PLAT_WM_KEYDOWN, vk); }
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
  Send(PLAT_WM_MOUSEWHEEL, static_cast<u32>(-120 & 0xFFFF) << 16);
  EXPECT_EQ(DialogGetSelection(one), 1) << "the wheel";
}

TEST_F(UIDialog, InputWaits80MsAndKeysWaitFourFrames) {
  ::UIDialog* d = Menu();
  const u32 on = OnLine(d, 1);
  Send(PLAT_WM_LBUTTONDOWN, 0, on);
  Send(PLAT_WM_LBUTTONUP, 0, on);
  EXPECT_EQ(gActions, 0) << "a click within 80 ms";
  Key(0x1B);
  EXPECT_EQ(gCancels, 0) << "Escape within 80 ms";
  Advance(100);
  Frames(d, 4);
  Key(0x0D);
  Key(0x1B);
  EXPECT_EQ(gActions + gCancels, 0) << "four frames are not enough";
  Frames(d, 1);
  Key(0x0D);
  EXPECT_EQ(gActions, 1) << "Enter after five frames";
  Send(PLAT_WM_LBUTTONDOWN, 0, on);
  Send(PLAT_WM_LBUTTONUP, 0, on);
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
  Send(PLAT_WM_LBUTTONDOWN, 0, Point(5, 470));
  EXPECT_EQ(gCancels, 1) << "without an outside-click callback a click outside cancels";
}

TEST_F(UIDialog, TheChatKeyStaysWithTheChat) {
  const i32 chat = KeyBindingGetKey(CmdChat, 0) > 0 ? KeyBindingGetKey(CmdChat, 0) : KeyBindingGetKey(CmdChat, 1);
  ASSERT_GT(chat, 0);
  ::UIDialog* d = Menu(2, 0);
  Advance(100);
  Frames(d, 5);
  Send(PLAT_WM_CHAR, static_cast<u32>(chat));
  if (chat == 0x0D) Key(0x0D);
  EXPECT_EQ(gActions, 0) << "key " << chat;
  Send(PLAT_WM_CHAR, chat == 0x0D ? 0x20u : 0x0Du);
  EXPECT_EQ(gActions, chat == 0x0D ? 0 : 1) << "character 13 acts as Enter";
}

TEST_F(UIDialog, AnAutoSizedDialogWiderThanTheScreenIsClamped) {
  ::UIDialog* d = DialogCreate(320, 200, Cancel, nullptr, 0, 0, 1, 0, 0, 0, 0);
  const std::u16string wide(119, u'W');
  for (u32 i = 0; i < 10; ++i) DialogAddLine(d, wide.c_str(), 60, 0, 0, 1, Act, 1);
  UIRect r{};
  DialogGetRect(d, &r);
  EXPECT_LE(r.right - r.left, 640 - 80);
  EXPECT_LE(r.bottom - r.top, 480 - 98);
  EXPECT_GE(r.left, 10);
  EXPECT_GE(r.top, 10);
  DialogDraw(d);
  EXPECT_EQ(DialogGetLine(d, 10), nullptr);
  EXPECT_EQ(DialogGetLine(d, 9)->userValue, 0);
  EXPECT_EQ(DialogCreate(0, 0, nullptr, nullptr, 0, 0, 1, 0, 0, 0, 0), nullptr) << "no cancel, no dialog";
}

}  // namespace
