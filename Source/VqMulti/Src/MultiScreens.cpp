// The lobby's screens: its images, its table of control rows, the waiting
// room and the chat layout, the popups, the right-hand message area and the
// information pane with the realm's messages.
#include "VqMulti/Src/MultiScreens.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StartOptions.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Unicode.h"
#include "Corbel/Src/ErrorManager.h"
#include "Platform/PlatTime.h"
#include "VqLaunch/Src/LaunchStartFields.h"
#include "VqLaunch/Src/MenuToolkit.h"
#include "VqMulti/Chat/ChatUsers.h"
#include "VqMulti/Src/Multi.h"
#include "VqMulti/Src/MultiChat.h"
#include "VqMulti/Src/MultiCreate.h"
#include "VqMulti/Src/MultiHelp.h"
#include "VqMulti/Src/MultiJoin.h"
#include "VqMulti/Src/MultiLadder.h"
#include "VqMulti/Src/MultiProfile.h"
#include "VqWin/Src/VqWinArchive.h"
#include "Corbel/Src/FileSystem.h"
#include "VqWin/Src/VqWinButton.h"
#include "VqWin/Src/VqWinComposite.h"
#include "VqWin/Src/VqWinEditBox.h"
#include "VqWin/Src/VqWinImage.h"
#include "VqWin/Src/VqWinMain.h"
#include "VqWin/Src/VqWinTextBox.h"
#include "VqWin/Src/VqWinTitle.h"
#include "VqWin/Src/VqWinVideoControl.h"

namespace {

constexpr u32 kMaxPopupControls = 32;
constexpr u32 kInfoBytes = 512;
// The size of g.main. Make and Drop index it with the row unchecked, so only rows below 42 may go
// through them; higher rows go through MultiPaneAddControl or MultiCreateRowControl.
constexpr u32 kRows = 42;  // the main screen and popups; pane rows are made apart
constexpr u32 kEnterKey = 13, kEscapeKey = 27;
constexpr i32 kChatInputChars = 200;

// The images, each path formatted with the data folder.
enum Image : u32 {
  kPopUpLargest, kMediumButton, kGatherhall, kWaitingRoom, kCursorHand, kCursorRotate, kScrollbar, kListScrollbar,
  kChatLeft, kChatLeft1, kChatLeft2, kChatRight, kChatRightTop, kChatArrows, kJoinBackground, kGameButton,
  kJoinClickBox, kNumberArrows, kNumberGreyArrows, kGreyLevelBox, kCreateJoinBackground, kOkayButton,
  kCreateBackground, kCreateButton, kWideButton, kCancelButton, kYesNoButton, kLogoBlack, kLogo, kBlankBackground,
  kGemButton, kLadderChoice, kHardcoreLadder, kProfileView, kProfileEdit, kHelpBackground, kRadio, kRadioGrey,
  // The eight tabs must stay together and in this order, since rows 110 to 117 reach their image
  // by adding an offset to kTabOverall.
  kPopUpOk, kPopUpCancel, kTabOverall, kTabAmazon, kTabSorceress, kTabNecromancer, kTabPaladin, kTabBarbarian,
  kTabDruid, kTabAssassin, kSquelchAura, kSelectAura, kImageCount
};
#define BIG "%s\\UI\\BIGMENU\\"
// One path for each value of Image, in the same order; an entry added to one list needs its
// partner at the same place in the other. The strings serve as formats in MultiLoadArt, so each
// holds exactly one %s: the third becomes DATA\GLOBAL\UI\BIGMENU\gatherhall.
const char* const kImagePaths[kImageCount] = {
    "%s\\UI\\FrontEnd\\PopUpLargest2", "%s\\UI\\FrontEnd\\MediumButtonBlank2", BIG "gatherhall",
    BIG "waitingroombkgd", "%s\\UI\\CURSOR\\ohand", "%s\\UI\\CURSOR\\lrotate", BIG "scrollbar",
    "%s\\UI\\FRONTEND\\joingamescrollbars", BIG "chatleftbuttons", BIG "chatleftbuttons1", BIG "chatleftbuttons2",
    BIG "chatrightbuttons", BIG "chatrighttopbuttons", BIG "chatarrows", BIG "joingamebckg", BIG "GameButtonBlank",
    BIG "joingameclickbox", BIG "numberarrows", BIG "numbergreyarrows", BIG "GreyLevelBox", BIG "createjoinbckg",
    BIG "okaybutton", BIG "creategamebckg", BIG "creategamebutton", BIG "widebuttonblank", BIG "CancelButtonBlank",
    BIG "yesnobuttonblank", "%s\\ui\\BIGMENU\\VqlogoBlackGatherhall", "%s\\ui\\BIGMENU\\VqlogoGatherhall",
    BIG "blankbckg2", BIG "gembutton", BIG "LadderChoiceEXP", BIG "HardcoreLadderBckg", BIG "PlayerProfileBckg",
    BIG "PlayerProfileBckg", BIG "HelpBckg", BIG "radiobutton", BIG "radiobuttonGrey", "%s\\ui\\BIGMENU\\PopUpOK",
    "%s\\ui\\BIGMENU\\CancelButtonBlank", "%s\\ui\\BIGMENU\\overalltab", BIG "amazontab", BIG "sorceresstab",
    BIG "necromancertab", BIG "paladintab", BIG "barbariantab", BIG "druidtab", BIG "assassintab",
    "%s\\UncompOverlays\\SquelchAura", "%s\\UncompOverlays\\SelectAura",
};
#undef BIG

// {font pair, colour} records of the text boxes.
const i32 kChatFont[2] = {4, 0};
const i32 kTitleFont[2] = {2, 0};
const i32 kPopupFont[2] = {7, 0};
const i32 kLabelFont[2] = {1, 0};

// What the screens hold between calls. The controls live in separate groups because they end at
// different times: main rows last for a layout, popup controls until MultiPopupClose, and the pane
// and paneArea until MultiPaneClose. MultiScreensDestroy ends all of these and the strip's
// buttons.
struct Screens {
  CelFile* images[kImageCount] = {};
  bool art = false;
  ControlRecord* main[kRows] = {};
  ControlRecord* popup[kMaxPopupControls] = {};
  u32 popupCount = 0;
  // What Continue runs when the popup's button is pressed. Popup fills it with MultiPopupClose
  // when the caller gives no action.
  MultiAction popupNext = nullptr;
  ControlRecord* paneArea = nullptr;
  ControlRecord* strip[CHAT_STRIP_SLOTS] = {};
  std::vector<ControlRecord*> pane;  // the open right-hand pane's controls
  VqWinComposite* preview = nullptr;  // the waiting room's figure
  std::vector<VqWinComposite*> outer;  // the launcher's figures, hidden
  std::u16string paneText, popupText;
  // Ordered by index, so MultiInfoShow joins the messages by their number and not by their time of
  // arrival.
  std::map<u32, std::string> info;
  // infoLogged is the text last written to the log; comparing with it keeps a repeated show from
  // logging the same text again.
  std::string infoText, infoLogged;
  bool infoShown = false;
};
Screens g;

std::uintptr_t Word(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

ControlCreateInfo Row(u32 type, i32 x, i32 y, i32 w, i32 h) { return MenuRow(type, x, y, w, h); }
// Field 8 gets the address of the slot in g.images, not the cel pointer in it. The slot must
// therefore stay in place as long as the control uses it, which the static g ensures.
ControlCreateInfo ImageRow(i32 x, i32 y, i32 w, i32 h, Image image) {
  ControlCreateInfo r = Row(VqWIN_IMAGE, x, y, w, h);
  MenuSetField(&r, 8, Word(&g.images[image]));
  return r;
}
ControlCreateInfo ButtonRow(i32 x, i32 y, i32 w, i32 h, u32 key, u16 caption, Image image, WinControlClickFn click) {
  return MenuButtonRow(x, y, w, h, key, caption, &g.images[image], click);
}
// The row keeps only the address of the font record, so the record must outlive the control; the
// callers pass the constants above.
ControlCreateInfo TextRow(i32 x, i32 y, i32 w, i32 h, const i32* font, u32 flags) {
  ControlCreateInfo r = Row(VqWIN_TEXTBOX, x, y, w, h);
  MenuSetField(&r, 11, Word(font));
  MenuSetField(&r, 12, flags);
  return r;
}

u32 Quit(ControlRecord*, MSGPARAMS*) {
  MultiLeaveToLauncher();
  return 1;
}
// Does not close the popup itself: the action has to, or the code that opened it. ProfileRead
// works the second way, its cancel only setting a flag that ends the wait, after which it calls
// MultiPopupClose.
u32 Continue(ControlRecord*, MSGPARAMS*) {
  if (MultiAction next = g.popupNext) next();
  return 1;
}
u32 EnterChat(ControlRecord*, MSGPARAMS*) {
  MultiEnterChatPressed();
  return 1;
}
u32 Create(ControlRecord*, MSGPARAMS*) {
  GameCreateOpen();
  return 1;
}
u32 Join(ControlRecord*, MSGPARAMS*) {
  GameListOpen();
  return 1;
}
u32 Channel(ControlRecord*, MSGPARAMS*) {
  MultiChannelPaneOpen();
  return 1;
}
u32 Ladder(ControlRecord*, MSGPARAMS*) {
  LadderChoiceOpen();
  return 1;
}
// A click function is told the control but not its table row, so each choice button gets a
// function of its own with the row built in.
template <u32 Row>
u32 LadderChoice(ControlRecord*, MSGPARAMS*) {
  LadderChoicePressed(Row);
  return 1;
}
u32 LadderBack(ControlRecord*, MSGPARAMS*) {
  LadderChoiceOpen();
  return 1;
}
u32 LadderTab(ControlRecord* c, MSGPARAMS*) {
  LadderTabClicked(c);
  return 1;
}
u32 LadderPaging(ControlRecord*, MSGPARAMS*) {
  LadderPagingStep();
  return 1;
}
u32 ProfileCancel(ControlRecord*, MSGPARAMS*) {
  ProfileClose();
  return 1;
}
u32 ProfileOk(ControlRecord*, MSGPARAMS*) {
  ProfileOkPressed();
  return 1;
}
u32 ProfileLadder(ControlRecord*, MSGPARAMS*) {
  ProfileLadderPressed();
  return 1;
}
// Sets no callback in field 10, where the chat, join, channel and creation boxes have theirs, so a
// profile is sent through its OK button. The style goes into field 12 and makes the description
// multiline.
ControlCreateInfo ProfileField(i32 x, i32 y, i32 w, i32 h, i32 style) {
  ControlCreateInfo r = Row(VqWIN_EDITBOX, x, y, w, h);
  MenuSetField(&r, 6, 4);
  MenuSetField(&r, 7, 2);
  MenuSetField(&r, 11, Word(kChatFont));
  MenuSetField(&r, 12, static_cast<std::uintptr_t>(style));
  return r;
}
u32 Help(ControlRecord*, MSGPARAMS*) {
  MultiHelpOpen();
  return 1;
}
u32 ChannelOk(ControlRecord*, MSGPARAMS*) {
  MultiChannelJoinPressed();
  return 1;
}
// Serves the Cancel button of row 100. Closing the pane also shows the information area again.
u32 ChannelCancel(ControlRecord*, MSGPARAMS*) {
  MultiRightButtonsRestore();
  MultiPaneClose();
  return 1;
}
void ChannelEntered(const char16_t* text) {
  if (text) MultiChannelJoinPressed();
}
void JoinEntered(const char16_t* text) {
  if (text) GameJoinPressed();
}
u32 JoinPressed(ControlRecord*, MSGPARAMS*) {
  GameJoinPressed();
  return 1;
}
void CreateEntered(const char16_t* text) {
  if (text) GameCreatePressed();
}
u32 CreatePressed(ControlRecord*, MSGPARAMS*) {
  GameCreatePressed();
  return 1;
}
u32 CreateLevelToggle(ControlRecord* c, MSGPARAMS*) {
  GameCreateLevelToggle(c);
  return 1;
}
u32 CreateRadio(ControlRecord* c, MSGPARAMS*) {
  GameCreateRadio(c);
  return 1;
}
u32 CreateArrow(ControlRecord* c, MSGPARAMS*) {
  GameCreateArrow(c);
  return 1;
}
u32 HelpOk(ControlRecord*, MSGPARAMS*) {
  MultiHelpClose();
  return 1;
}
u32 AdClick(ControlRecord*, MSGPARAMS*) {
  MultiAdLinkOpen();
  return 1;
}
u32 Squelch(ControlRecord*, MSGPARAMS*) {
  ChatSquelchSelected();
  return 1;
}
u32 Unsquelch(ControlRecord*, MSGPARAMS*) {
  ChatUnsquelchSelected();
  return 1;
}
// The arrows: the upper pair a figure at a time, the lower a strip's width.
u32 Arrow(ControlRecord* c, MSGPARAMS*) {
  // Indexed by row minus 11: row 12 gives 1, row 13 minus the strip's width. The cast stands
  // inside the minus so that the negation is done on a signed value.
  static const i32 kDelta[4] = {-1, 1, -static_cast<i32>(CHAT_STRIP_SLOTS), static_cast<i32>(CHAT_STRIP_SLOTS)};
  for (u32 row = 11; row <= 14; ++row)
    if (g.main[row] == c) ChatUserListScroll(kDelta[row - 11]);
  return 1;
}
// A right-button release on a figure opens that user's profile.
u32 StripClick(ControlRecord* c, MSGPARAMS* m) {
  // A click without a message counts as a left click.
  const bool right = m && m->message == PLAT_WM_RBUTTONUP;
  for (u32 i = 0; i < CHAT_STRIP_SLOTS; ++i)
    if (g.strip[i] == c) ChatUserClick(i, right);
  return 1;
}
u32 Send(ControlRecord*, MSGPARAMS*) {
  MultiChatSendPressed();
  return 1;
}
u32 Whisper(ControlRecord*, MSGPARAMS*) {
  MultiChatWhisperPressed();
  return 1;
}
u32 Emote(ControlRecord*, MSGPARAMS*) {
  MultiChatEmotePressed();
  return 1;
}
u32 Gem(ControlRecord*, MSGPARAMS*) {
  MultiGemToggle();
  return 1;
}
// The large popup's Cancel: the input emptied, the popup gone.
u32 LargeCancel(ControlRecord*, MSGPARAMS*) {
  if (g.main[22]) VqWinEditBoxSetText(g.main[22], u"");
  MultiPopupClose();
  return 1;
}
// The large popup's OK: the held line (emptied by the guard) submitted.
u32 LargeOk(ControlRecord*, MSGPARAMS*) {
  MultiChatSubmit();
  MultiPopupClose();
  return 1;
}
void ChatEntered(const char16_t* text) {
  if (text) MultiChatEnter(text);
}

// The table's rows (0-41) as the window library takes them.
ControlCreateInfo MultiControlRow(u32 row) {
  // A row is built afresh on each call and nothing is created here, so the same row may serve
  // several controls, one after another. Field 9 holds the click function of the rows that are not
  // buttons, wrapped by VqWinClickSlot; buttons get theirs through ButtonRow.
  switch (row) {
    case 0: return ButtonRow(27, 470, 80, 20, 0, 5305, kChatLeft, Send);
    case 1: return ButtonRow(107, 470, 80, 20, 0, 5306, kChatLeft, Whisper);
    case 2: return ButtonRow(187, 470, 80, 20, 0, 5308, kChatLeft, Help);
    case 3: return ButtonRow(27, 490, 72, 20, 0, 5307, kChatLeft1, Squelch);
    case 4: return ButtonRow(99, 490, 96, 20, 0, 5310, kChatLeft2, Unsquelch);
    case 5: return ButtonRow(195, 490, 72, 20, 0, 5309, kChatLeft1, Emote);
    case 6: return ButtonRow(533, 469, 120, 20, 0, 5312, kChatRightTop, Create);
    case 7: return ButtonRow(535, 490, 80, 20, 0, 5314, kChatRight, Channel);
    case 8: return ButtonRow(652, 469, 120, 20, 0, 5313, kChatRightTop, Join);
    case 9: return ButtonRow(614, 490, 80, 20, 0, 5315, kChatRight, Ladder);
    case 10: return ButtonRow(693, 490, 80, 20, kEscapeKey, 5316, kChatRight, Quit);
    case 11: case 12: case 13: case 14: {
      // Odd rows stand left and even rows right: row 11 lands at 725, 583 and row 14 at 751, 528.
      const i32 x = row % 2 ? 725 : 751, y = row < 13 ? 583 : 528;
      return ButtonRow(x, y, 25, 30, 0, 0, kChatArrows, Arrow);
    }
    case 15: return Row(VqWIN_IMAGE, 145, 69, 510, 60);
    case 16: {
      ControlCreateInfo r = Row(VqWIN_SMACK, 145, 69, 510, 60);
      MenuSetField(&r, 9, Word(reinterpret_cast<void*>(VqWinClickSlot(AdClick))));
      return r;
    }
    case 17: return ButtonRow(27, 480, 120, 20, kEnterKey, 11126, kChatRightTop, EnterChat);
    case 18: return ButtonRow(146, 480, 120, 20, 0, 5308, kChatRightTop, Help);
    case 19: return TextRow(143, 588, 230, 87, kChatFont, 0);
    // The strip's figures are drawn as composites; its control only marks
    // their place and stays hidden.
    case 20: return Row(VqWIN_IMAGE, 40, 591, 720, 75);
    case 21: return TextRow(28, 410, 354, 298, kChatFont, 0);
    case 22: {
      ControlCreateInfo r = Row(VqWIN_EDITBOX, 28, 450, 335, 32);
      MenuSetField(&r, 6, 4);
      MenuSetField(&r, 7, 2);
      MenuSetField(&r, 10, Word(reinterpret_cast<void*>(ChatEntered)));
      // Tab recalls a command and Ctrl+N inserts a name: both reach the filter.
      MenuSetField(&r, 11, Word(kChatFont));
      MenuSetField(&r, 12, VqWIN_EDIT_TABTOFILTER | VqWIN_EDIT_ACCEPT0E);
      return r;
    }
    case 23: return TextRow(28, 138, 354, 60, kChatFont, VqWIN_TEXTBOX_CENTRE);
    case 24: return ImageRow(84, 52, 147, 68, kLogoBlack);
    // The backgrounds of the panes (rows 42, 56, 64, 93, 101, 129, 134 and 147) use this same
    // rectangle, so an open pane fills the information area exactly. The y values are bottom
    // edges: 373 high and ending at 447, the image starts at 74 and encloses the buttons at 433.
    case 25: return ImageRow(415, 447, 373, 373, kBlankBackground);
    case 26: return TextRow(447, 398, 290, 269, kChatFont, VqWIN_TEXTBOX_CENTRE);
    case 27: return ImageRow(726, 52, 147, 68, kLogo);
    case 28: {
      // It keeps its look between presses.
      ControlCreateInfo r = ButtonRow(398, 474, 12, 13, 0, 0, kGemButton, Gem);
      MenuSetField(&r, 12, VqWIN_BUTTON_TOGGLE);
      return r;
    }
    case 29: return TextRow(438, 300, 326, 150, kTitleFont, VqWIN_TEXTBOX_CENTRE);
    case 33: return ImageRow(268, 350, 264, 176, kPopUpOk);
    // Rows 34 and 35 share one place, and Popup makes one of them: 34 answers to Enter for a
    // message, 35 to Escape for a wait.
    case 34: return ButtonRow(351, 337, 96, 32, kEnterKey, 5102, kPopUpCancel, Continue);
    case 35: return ButtonRow(351, 337, 96, 32, kEscapeKey, 5103, kPopUpCancel, Continue);
    case 36: return TextRow(268, 320, 264, 120, kPopupFont, VqWIN_TEXTBOX_CENTRE);
    case 37: return ImageRow(158, 460, 485, 290, kPopUpLargest);
    case 38: return ButtonRow(205, 440, 128, 35, kEscapeKey, 5103, kMediumButton, LargeCancel);
    case 39: return ButtonRow(336, 454, 128, 35, kEnterKey, 5102, kMediumButton, LargeOk);
    case 40: return TextRow(158, 240, 485, 40, kTitleFont, VqWIN_TEXTBOX_CENTRE);
    case 41: return TextRow(172, 420, 457, 180, kPopupFont, 0);
    // The join pane.
    case 42: return ImageRow(415, 447, 373, 373, kJoinBackground);
    case 43: return TextRow(496, 106, 200, 22, kTitleFont, VqWIN_TEXTBOX_CENTRE);
    case 44: case 45: return TextRow(row == 44 ? 428 : 602, 121, 150, 12, kLabelFont, 0);
    case 46: return TextRow(431, 212, 200, 12, kLabelFont, 0);
    case 47: case 48: {
      ControlCreateInfo r = Row(VqWIN_EDITBOX, row == 47 ? 432 : 606, 148, 155, 20);
      MenuSetField(&r, 6, 4);
      MenuSetField(&r, 7, 2);
      MenuSetField(&r, 10, Word(reinterpret_cast<void*>(JoinEntered)));
      MenuSetField(&r, 11, Word(kChatFont));
      return r;
    }
    case 49: {
      ControlCreateInfo r = TextRow(432, 393, 160, 173, kChatFont, VqWIN_TEXTBOX_SELECTABLE);
      MenuSetField(&r, 8, Word(&g.images[kListScrollbar]));
      MenuSetField(&r, 9, Word(reinterpret_cast<void*>(VqWinClickSlot(GameListClick))));
      return r;
    }
    case 50: return ButtonRow(594, 433, 172, 32, kEnterKey, 5151, kGameButton, JoinPressed);
    case 55: {
      ControlCreateInfo r = TextRow(609, 393, 143, 194, kChatFont, 0);
      MenuSetField(&r, 8, Word(&g.images[kListScrollbar]));
      return r;
    }
    // The channel pane.
    case 56: return ImageRow(415, 447, 373, 373, kCreateJoinBackground);
    case 57: return TextRow(496, 114, 200, 22, kTitleFont, VqWIN_TEXTBOX_CENTRE);
    case 58: return TextRow(427, 135, 150, 12, kLabelFont, 0);
    case 59: return TextRow(427, 187, 150, 12, kLabelFont, 0);
    case 60: {
      ControlCreateInfo r = Row(VqWIN_EDITBOX, 432, 162, 155, 20);
      MenuSetField(&r, 6, 4);
      MenuSetField(&r, 7, 2);
      MenuSetField(&r, 10, Word(reinterpret_cast<void*>(ChannelEntered)));
      MenuSetField(&r, 11, Word(kChatFont));
      return r;
    }
    case 62: {
      ControlCreateInfo r = TextRow(432, 397, 321, 200, kChatFont, VqWIN_TEXTBOX_SELECTABLE);
      MenuSetField(&r, 8, Word(&g.images[kListScrollbar]));
      MenuSetField(&r, 9, Word(reinterpret_cast<void*>(VqWinClickSlot(MultiChannelListClick))));
      return r;
    }
    case 63: return ButtonRow(671, 433, 96, 32, kEnterKey, 5102, kCancelButton, ChannelOk);
    // The game creation pane.
    case 64: return ImageRow(415, 447, 373, 373, kCreateBackground);
    case 65: return TextRow(496, 111, 200, 22, kTitleFont, VqWIN_TEXTBOX_CENTRE);
    case 66: return TextRow(427, 134, 150, 12, kLabelFont, 0);
    case 67: case 68: return TextRow(427, row == 67 ? 188 : 243, 300, 12, kLabelFont, 0);
    case 69: case 70: return TextRow(632, row == 69 ? 306 : 342, 300, 12, kLabelFont, 0);
    case 71: return TextRow(705, 342, 150, 12, kLabelFont, 0);
    case 72: case 73: case 74: case 75: case 76: {
      static const i32 kBox[5][4] = {{432, 162, 158, 20}, {432, 217, 158, 20}, {432, 268, 333, 20},
                                     {657, 308, 27, 20}, {657, 342, 27, 20}};
      // Each entry is x, y, width and height, counted from row 72: row 75 takes entry 3, the
      // narrow box at 657, 308.
      const i32* b = kBox[row - 72];
      ControlCreateInfo r = Row(VqWIN_EDITBOX, b[0], b[1], b[2], b[3]);
      MenuSetField(&r, 6, 4);
      MenuSetField(&r, 7, 2);
      MenuSetField(&r, 10, Word(reinterpret_cast<void*>(CreateEntered)));
      MenuSetField(&r, 11, Word(kChatFont));
      return r;
    }
    case 77: return ButtonRow(594, 433, 172, 32, kEnterKey, 5150, kGameButton, CreatePressed);
    case 78: return ButtonRow(431, 341, 15, 16, 0, 0, kJoinClickBox, CreateLevelToggle);
    case 79: case 91: return ImageRow(647, row == 79 ? 346 : 311, 33, 26, kGreyLevelBox);
    case 80: case 81: case 82: {
      static const i32 kAt[3][2] = {{430, 555}, {564, 381}, {698, 381}};
      return ButtonRow(kAt[row - 80][0], kAt[row - 80][1], 16, 16, 0, 0, kRadio, CreateRadio);
    }
    case 83: case 84: case 85: {
      static const i32 kAt[3][2] = {{459, 579}, {593, 380}, {723, 380}};
      return TextRow(kAt[row - 83][0], kAt[row - 83][1], 100, 12, kLabelFont, 0);
    }
    case 86: case 87: case 88: case 89: {
      // Two pairs of arrows, one above the other: rows 86 and 87 at 296 and 310, rows 88 and 89 at
      // 332 and 346.
      static const i32 kY[4] = {296, 310, 332, 346};
      return ButtonRow(681, kY[row - 86], 15, 12, 0, 0, kNumberArrows, CreateArrow);
    }
    // The grey arrows have no click function, so they are for show. Row 90 goes with the grey box
    // of row 79 at 346, and row 92 with that of row 91 at 311.
    case 90: case 92: return ButtonRow(681, row == 90 ? 346 : 311, 15, 26, 0, 0, kNumberGreyArrows, nullptr);
    // The ladder choice.
    case 93: return ImageRow(415, 447, 373, 373, kLadderChoice);
    case 94: return TextRow(400, 112, 400, 22, kTitleFont, VqWIN_TEXTBOX_CENTRE);
    // The template argument must equal the case label, because LadderChoicePressed learns the
    // chosen ladder from that number alone. The labels are not in screen order: row 97 stands
    // above row 95, and row 99 above row 98.
    case 95: return ButtonRow(463, 238, 272, 32, 0, 5318, kWideButton, LadderChoice<95>);
    case 97: return ButtonRow(463, 188, 272, 32, 0, 5317, kWideButton, LadderChoice<97>);
    case 98: return ButtonRow(463, 338, 272, 32, 0, 10091, kWideButton, LadderChoice<98>);
    case 99: return ButtonRow(463, 288, 272, 32, 0, 10090, kWideButton, LadderChoice<99>);
    case 100: return ButtonRow(433, 433, 96, 32, kEscapeKey, 5103, kCancelButton, ChannelCancel);
    // A ladder.
    case 101: return ImageRow(415, 447, 373, 373, kHardcoreLadder);
    case 102: return TextRow(400, 112, 400, 22, kTitleFont, VqWIN_TEXTBOX_CENTRE);
    case 103: case 104: case 105: case 106: case 107: {
      // The first four columns meet edge to edge: 434 + 34 is 468, 468 + 128 is 596, 596 + 44 is
      // 640 and 640 + 63 is 703. A new width means moving the columns after it.
      static const i32 kX[5] = {434, 468, 596, 640, 703}, kW[5] = {34, 128, 44, 63, 70};
      return TextRow(kX[row - 103], 162, kW[row - 103], 12, kLabelFont, 0);
    }
    case 108: {
      ControlCreateInfo r = TextRow(434, 391, 313, 218, kChatFont, VqWIN_TEXTBOX_SCROLLBAR);
      MenuSetField(&r, 8, Word(&g.images[kListScrollbar]));
      return r;
    }
    case 109: return ButtonRow(671, 433, 96, 32, kEscapeKey, 5103, kCancelButton, LadderBack);
    case 110: case 111: case 112: case 113: case 114: case 115: case 116: case 117:
      // Both the place and the image follow from the offset: row 113 is offset 3, so x is 434 + 39
      // * 3 = 551 and the image is kTabNecromancer.
      return ButtonRow(434 + 39 * static_cast<i32>(row - 110), 149, 39, 22, 0, 0,
                       static_cast<Image>(kTabOverall + (row - 110)), LadderTab);
    case 118: case 119: case 120: case 121: case 122: case 123: case 124: case 125:
      // Eight rows after its tab, each label takes the same x: row 121 stands at 551, as row 113
      // does.
      return TextRow(434 + 39 * static_cast<i32>(row - 118), 145, 39, 14, kLabelFont, VqWIN_TEXTBOX_CENTRE);
    case 128: {
      // Its step keeps the realm's pace itself; the timer only looks often.
      ControlCreateInfo r = Row(VqWIN_TIMER, 100, 0, 0, 0);
      MenuSetField(&r, 9, Word(reinterpret_cast<void*>(VqWinClickSlot(LadderPaging))));
      return r;
    }
    // The profile panes: edit, then view.
    case 129: return ImageRow(415, 447, 373, 373, kProfileEdit);
    case 130: case 135: return TextRow(432, 147, 300, 16, kChatFont, 0);
    // Rows 131 to 133 must stay in the order sex, location, description: ProfileEditOpen adds them
    // as 131 + i and uses the same i for the value and its size. The view's rows 136 to 138 repeat
    // their rectangles, so both panes show a value at the same place.
    case 131: return ProfileField(707, 155, 55, 20, 0);
    case 132: return ProfileField(432, 207, 259, 20, 0);
    case 133: return ProfileField(432, 387, 327, 150, VqWIN_EDIT_MULTILINE);
    case 134: return ImageRow(415, 447, 373, 373, kProfileView);
    case 136: return TextRow(707, 155, 55, 20, kChatFont, 0);
    case 137: return TextRow(432, 207, 259, 20, kChatFont, 0);
    case 138: return TextRow(432, 387, 327, 150, kChatFont, 0);
    case 139: case 140: case 141: case 142: {
      // The labels serve the edit and the view pane alike. Row 140 is narrower, 80 instead of 150,
      // since it starts far to the right at 707.
      static const i32 kAt[4][2] = {{432, 131}, {707, 139}, {432, 191}, {432, 231}};
      return TextRow(kAt[row - 139][0], kAt[row - 139][1], row == 140 ? 80 : 150, 12, kLabelFont, 0);
    }
    case 143: return ButtonRow(433, 433, 96, 32, kEscapeKey, 5103, kCancelButton, ProfileCancel);
    case 144: return ButtonRow(671, 433, 96, 32, 0, 5102, kCancelButton, ProfileOk);
    case 145: return ButtonRow(552, 433, 96, 32, 0, 5315, kCancelButton, ProfileLadder);
    case 146: return TextRow(400, 112, 400, 22, kTitleFont, VqWIN_TEXTBOX_CENTRE);
    // The help pane.
    case 147: return ImageRow(415, 447, 373, 373, kHelpBackground);
    case 148: return TextRow(400, 112, 400, 22, kTitleFont, VqWIN_TEXTBOX_CENTRE);
    case 149: {
      ControlCreateInfo r = TextRow(447, 398, 290, 269, kChatFont, 0);
      MenuSetField(&r, 8, Word(&g.images[kListScrollbar]));
      return r;
    }
    case 150: return ButtonRow(671, 433, 96, 32, kEnterKey, 5102, kCancelButton, HelpOk);
    // Rows without a case, such as 30, 61 or 96, come back zeroed. Make, MultiPaneAddControl and
    // MultiCreateRowControl take a zero in word 0 as the sign of an unknown row and halt.
    default: return ControlCreateInfo{};
  }
}

// Creates a main row at most once and hands back the existing control after that, so layouts may
// ask for overlapping rows: the chat screen makes rows 0 to 16, and ChatItems then asks for 0 to 5
// and 11 to 14 again. A failed creation leaves the slot null, and the next call tries again.
ControlRecord* Make(u32 row) {
  if (g.main[row]) return g.main[row];
  const ControlCreateInfo info = MultiControlRow(row);
  if (info.word[0] == 0) ERROR_HALT(row);  // a row the table does not fill
  g.main[row] = VqWinCreateControl(&info);
  return g.main[row];
}
void Drop(u32 row) {
  if (g.main[row]) VqWinDestroyControl(&g.main[row]);
}

// Ignores a null box or text, so callers can pass the result of a creation that may have failed.
void AddText(ControlRecord* box, const char16_t* text, i32 colour) {
  if (box && text) VqWinTextBoxAddLine(box, text, colour, 0, 0);
}

std::string Narrow(const char16_t* text) {
  char buffer[512];
  Unicode::unicode2Win(buffer, text ? text : u"", sizeof(buffer));
  return buffer;
}

std::u16string Wide(const char* text) {
  char16_t buffer[256];
  Unicode::win2Unicode(buffer, text ? text : "", 256);
  return buffer;
}

// The waiting room's lines: title and name, level and class, the realm's
// line and the progress through the acts.
// Each line is logged too: runs in a real window read them there.
void CharacterLine(ControlRecord* box, const char16_t* text, i32 colour) {
  AddText(box, text, colour);
  LogPrintf("Lobby: character line \"%s\"", Narrow(text).c_str());
}
void CharacterLines(StartOptions* o) {
  ControlRecord* box = Make(19);
  // Bit 2 is hardcore, bit 5 expansion, and bits 8 to 12 the progress. Flags of 0x0524 therefore
  // mean a hardcore expansion character with progress 5.
  const u16 flags = o->charFlags;
  const u16 look = launchfields::LookFlags(o);
  const bool hardcore = (flags & (1u << 2)) != 0, expansion = (flags & (1u << 5)) != 0;
  const u32 progress = (flags >> 8) & 31;
  const char* title = VqWinGetCharacterTitle(o->charClass, progress, hardcore, expansion);
  // The space is added only after a title that is not empty, so a name without one starts at the
  // margin. Bit 2 of the look flags picks colour 1 instead of 0.
  CharacterLine(box, (Wide(title) + (title && title[0] ? u" " : u"") + Wide(o->name)).c_str(), look & (1u << 2) ? 1 : 0);
  static const u16 kClassNames[] = {4011, 4010, 4009, 4008, 4007, 10097, 10098};
  // The table covers classes 0 to 6; a higher number takes string 5383 instead of reading past its
  // end.
  const u16 className = o->charClass < 7 ? kClassNames[o->charClass] : 5383;
  char level[16];
  // A level of 0 is shown as 1.
  std::snprintf(level, sizeof(level), " %d ", launchfields::LookLevel(o) ? launchfields::LookLevel(o) : 1);
  CharacterLine(box, (std::u16string(StringTableGetString(4057)) + Wide(level) + StringTableGetString(className)).c_str(), 0);
  CharacterLine(box, StringTableGetString(11124), 0);
  // Expansion characters have five steps to a stage and classic ones four. Progress 9 gives 9 / 5
  // = 1 and string 5156 for expansion, but 9 / 4 = 2 and string 5155 for classic; 3 and above
  // share string 5154.
  const u32 q = progress / (expansion ? 5 : 4);
  CharacterLine(box, StringTableGetString(q == 0 ? 11125 : q == 1 ? 5156 : q == 2 ? 5155 : 5154), 0);
}

void Background(Image image) { VqWinSetBackground(g.images[image]); }

// The waiting room's figure of the character: the hardcore stance for a
// living hardcore character whose class the install has, else the plain one.
void CharacterPreview(StartOptions* o) {
  const u16 look = launchfields::LookFlags(o);
  const bool hardcoreAlive = (look & (1u << 2)) && !(look & (1u << 3));
  // The whole condition before the question mark decides between 1 and 5. Classes 5 and up get
  // mode 1 only with the expansion installed; without it they fall back to 5, living hardcore or
  // not.
  const u32 mode = hardcoreAlive && (SysIsExpansionInstalled() || o->charClass < 5) ? 1 : 5;
  g.preview = VqWinCompositeCreate(o->charClass, mode, launchfields::LookComponents(o), launchfields::LookColours(o));
  if (!g.preview) {
    LogPrintf("Lobby: no figure for the waiting room");
    return;
  }
  VqWinCompositeSetX(g.preview, 66);
  VqWinCompositeSetY(g.preview, 571);
  VqWinCompositeSetDirection(g.preview, 0);
  VqWinCompositeSetFrame(g.preview, 0);
}
// May be called with no figure present, as happens when MultiScreensDestroy runs after
// MultiEnterChat has already freed it.
void PreviewFree() {
  if (g.preview) VqWinCompositeFree(g.preview);
  g.preview = nullptr;
}

// Adds a row to the open popup, or starts one if none is open. A control that is refused or cannot
// be made leaves popupCount as it was, which MultiPopupAddControl uses to detect failure.
void PopupAdd(u32 row) {
  if (g.popupCount >= kMaxPopupControls) {
    LogPrintf("Lobby: a popup holds %u controls at most; row %u refused", kMaxPopupControls, row);
    return;
  }
  const ControlCreateInfo info = MultiControlRow(row);
  ControlRecord* c = VqWinCreateControl(&info);
  if (!c) return;
  VqWinSetControlModal(c, 1);
  // The first control becomes the modal layer, so a popup's background has to be added first.
  if (g.popupCount == 0) VqWinSetModalLayer(c, 0);
  g.popup[g.popupCount++] = c;
}

void Popup(const char16_t* text, MultiAction next, u32 buttonRow) {
  // Must come before the text is stored, since closing empties popupText. For the same reason the
  // caller's text must not be the pointer MultiPopupText returns.
  MultiPopupClose();
  g.popupText = text ? text : u"";
  PopupAdd(33);
  PopupAdd(buttonRow);
  // The text box is added last because the next line writes into the last control of the popup.
  PopupAdd(36);
  if (g.popupCount) AddText(g.popup[g.popupCount - 1], text, 0);
  g.popupNext = next ? next : MultiPopupClose;
}

// The chat layout's buttons, its input and the gem, made alike whether the
// lobby opens on chat or the player leaves the waiting room.
void ChatItems() {
  for (u32 row = 0; row <= 5; ++row) Make(row);
  for (u32 row = 11; row <= 14; ++row) Make(row);
  // The waiting room disables the Channel button; from here on it can be used. MultiScreenOpen has
  // made row 7 in either layout before this runs.
  VqWinSetControlEnabled(g.main[7], 1);
  if (ControlRecord* input = Make(22)) {
    VqWinEditBoxSetFilter(input, MultiChatKeyFilter);
    VqWinEditBoxSetChangeCallback(input, [](void*) { ChatUserButtonsUpdate(); });
    // 200 characters and one place for the terminator.
    VqWinEditBoxSetCapacity(input, kChatInputChars + 1);
    VqWinSetFocus(input);
  }
  ChatUserButtonsUpdate();
  for (u32 i = 0; i < CHAT_STRIP_SLOTS; ++i) {
    if (g.strip[i]) continue;
    // The buttons have no image, as the figures are drawn separately; they only take the clicks.
    // They stand side by side, 60 apart: slot 2 starts at 40 + 60 * 2 = 160.
    const ControlCreateInfo button = MenuButtonRow(40 + 60 * static_cast<i32>(i), 591, 60, 100, 0, 0, nullptr, StripClick);
    g.strip[i] = VqWinCreateControl(&button);
  }
  if (ControlRecord* strip = Make(20)) VqWinSetControlVisible(strip, 0);
  if (ControlRecord* gem = Make(28)) VqWinButtonSetDown(gem, MultiGemOn() ? 2 : 0);
}

}  // namespace

// Returns the new control, or null if the popup was full or the creation failed. The control
// belongs to the popup and goes with MultiPopupClose, so callers must not keep the pointer longer.
ControlRecord* MultiPopupAddControl(u32 row) {
  const u32 before = g.popupCount;
  PopupAdd(row);
  return g.popupCount > before ? g.popup[before] : nullptr;
}

// Does nothing once the images are loaded, until MultiFreeArt resets the flag. A missing image is
// logged and its slot stays null, so the lobby still opens.
void MultiLoadArt() {
  if (g.art) return;
  char path[260];
  for (u32 i = 0; i < kImageCount; ++i) {
    std::snprintf(path, sizeof(path), kImagePaths[i], "DATA\\GLOBAL");
    g.images[i] = VqWinLoadCelFile(path, 0);
    if (!g.images[i]) LogPrintf("Lobby: the image %s is missing; its controls are drawn without it.", path);
  }
  VqWinCompositeSetMarkerCels(g.images[kSquelchAura], g.images[kSelectAura]);
  g.art = true;
}

void MultiFreeArt() {
  // Taken back before the loop, or the composites would be left holding two freed images.
  VqWinCompositeSetMarkerCels(nullptr, nullptr);
  for (CelFile*& image : g.images) {
    VqWinFreeCelFile(image);
    image = nullptr;
  }
  g.art = false;
}

void MultiCursorSet(bool overBanner) { VqWinSetCursorCel(g.images[overBanner ? kCursorRotate : kCursorHand]); }

// Builds one of two layouts and then the rows they share. The waiting room makes only part of the
// table; MultiEnterChat later adds the rest through ChatItems without building the screen again.
// This function clears the waiting-room flag for chat but does not set it for the other layout,
// and MultiEnterChat does nothing without it.
void MultiScreenOpen(bool chat) {
  StartOptions* o = MultiGetOptions();
  if (chat) {
    Background(kGatherhall);
    for (u32 row = 0; row <= 16; ++row) Make(row);
    Make(23);
    MultiSetWaitingRoom(0);
    ChatItems();
    LogPrintf("Lobby: screen chat");
  } else {
    Background(kWaitingRoom);
    for (u32 row : {6u, 7u, 8u, 9u, 10u, 15u, 16u}) Make(row);
    // The Channel button is made but stays disabled until ChatItems enables it.
    VqWinSetControlEnabled(g.main[7], 0);
    Make(17);
    Make(18);
    CharacterLines(o);
    AddText(Make(23), StringTableGetString(11123), 3);
    CharacterPreview(o);
    LogPrintf("Lobby: screen waiting-room");
  }
  Make(21);
  Make(24);
  Make(27);
  Make(25);
  Make(26);
  // Escape starts on Quit. Panes may take it for their own button, and closing them gives it back
  // through MultiPaneClose.
  VqWinSetEscapeButton(g.main[10]);
}

// Turns the waiting room into the chat layout in place. A second call returns at once because the
// first has cleared the flag. The controls in rows 17 to 19 and the figure belong to the waiting
// room alone, so they go before the chat items are made.
void MultiEnterChat() {
  if (!MultiInWaitingRoom()) return;
  MultiSetWaitingRoom(0);
  for (u32 row : {17u, 18u, 19u}) Drop(row);
  PreviewFree();
  Background(kGatherhall);
  ChatItems();
  LogPrintf("Lobby: screen chat");
}

ControlRecord* MultiChatInput() { return g.main[22]; }
ControlRecord* MultiChatPane() { return g.main[21]; }
// Rows outside the main table, or not made in the present layout, are ignored; MultiControlEnabled
// reports them as disabled.
void MultiControlEnable(u32 row, bool on) {
  if (row < kRows && g.main[row]) VqWinSetControlEnabled(g.main[row], on);
}
bool MultiControlEnabled(u32 row) { return row < kRows && g.main[row] && VqWinIsControlEnabled(g.main[row]); }

// Clears the box first, so the title replaces the old one; on leaving the waiting room that is the
// message shown in the same row.
void MultiChannelTitle(const char16_t* title) {
  if (!g.main[23]) return;
  VqWinTextBoxClear(g.main[23]);
  AddText(g.main[23], title, 3);
}

void MultiChatPaneAdd(const char* text, i32 colour) {
  if (g.main[21] && text) VqWinTextBoxAddLineUtf8(g.main[21], text, colour);
}

void MultiStripButtonsEnable(bool on) {
  for (ControlRecord* c : g.strip)
    if (c) VqWinSetControlEnabled(c, on);
  // The buttons take the strip's clicks from here on.
  if (on && g.main[20]) VqWinSetControlVisible(g.main[20], 0);
}

VqWinComposite* MultiWaitingRoomFigure() { return g.preview; }

ControlRecord* MultiBannerControl() { return g.main[16]; }
ControlRecord* MultiGemButton() { return g.main[28]; }
void MultiQuitAsDefault() {
  if (g.main[10]) VqWinSetEscapeButton(g.main[10]);
}
// The control is not recorded in g, so neither MultiPaneClose nor MultiScreensDestroy will destroy
// it: the caller owns it. MultiPaneAddControl is the one to use for a control that should end with
// the pane.
ControlRecord* MultiCreateRowControl(u32 row) {
  const ControlCreateInfo info = MultiControlRow(row);
  if (info.word[0] == 0) ERROR_HALT(row);
  return VqWinCreateControl(&info);
}

// The popup and the pane close before the main rows are dropped, because both closings hand Escape
// back to row 10 and the pane's also updates rows 25 and 26.
void MultiScreensDestroy() {
  PreviewFree();
  AdBannerFree();
  MultiPopupClose();
  MultiPaneClose();
  for (ControlRecord*& c : g.strip)
    if (c) VqWinDestroyControl(&c);
  for (u32 row = 0; row < kRows; ++row) Drop(row);
}

// Remembers just the figures that were shown, so MultiOuterFiguresShow does not reveal one that
// was hidden before. A second call in a row adds nothing, as it finds the earlier ones already
// hidden.
void MultiOuterFiguresHide() {
  for (VqWinComposite* u = VqWinCompositeGetFirst(); u; u = VqWinCompositeGetNext(u)) {
    const u32 flags = VqWinCompositeGetFlags(u);
    if (!(flags & COMPOSITE_SHOWN)) continue;
    VqWinCompositeSetFlags(u, flags & ~COMPOSITE_SHOWN);
    g.outer.push_back(u);
  }
}
void MultiOuterFiguresShow() {
  // Only those still in the list: the lobby frees none of them.
  for (VqWinComposite* u = VqWinCompositeGetFirst(); u; u = VqWinCompositeGetNext(u))
    if (std::find(g.outer.begin(), g.outer.end(), u) != g.outer.end())
      VqWinCompositeSetFlags(u, VqWinCompositeGetFlags(u) | COMPOSITE_SHOWN);
  g.outer.clear();
}

void MultiButtonEnable(MultiButton button, bool on) {
  // Indexed by MultiButton, whose order differs from the table's: join is row 8 and channel row 7.
  // MultiButtonEnabled has the same list, and the two must be changed together.
  static const u32 kRowOf[MULTI_BUTTON_COUNT] = {6, 8, 7, 9, 10};
  static const char* const kNameOf[MULTI_BUTTON_COUNT] = {"create", "join", "channel", "ladder", "quit"};
  if (button >= MULTI_BUTTON_COUNT || !g.main[kRowOf[button]]) return;
  ControlRecord* c = g.main[kRowOf[button]];
  const bool was = VqWinIsControlEnabled(c) != 0;
  VqWinSetControlEnabled(c, on);
  // Logged only on a change, so repeated calls with the same state stay out of the log.
  if (was != on) LogPrintf("Lobby: button %s %s", kNameOf[button], on ? "enabled" : "disabled");
}
bool MultiButtonEnabled(MultiButton button) {
  static const u32 kRowOf[MULTI_BUTTON_COUNT] = {6, 8, 7, 9, 10};
  return button < MULTI_BUTTON_COUNT && g.main[kRowOf[button]] && VqWinIsControlEnabled(g.main[kRowOf[button]]);
}
void MultiButtonsRelease() {
  for (u32 row : {6u, 7u, 8u, 9u})
    if (g.main[row]) VqWinButtonSetDown(g.main[row], 0);
}

// The order matters: MultiPaneClose empties paneText and shows the information area, so hiding
// that area and storing the text must come after it. The box goes into paneArea and not into the
// pane's list, which is how MultiPaneInUse tells a message from another pane.
void MultiPaneMessage(const char16_t* text, MultiAction next) {
  MultiPaneClose();
  MultiInfoHide();
  MultiButtonsRelease();
  g.paneText = text ? text : u"";
  const ControlCreateInfo info = MultiControlRow(29);
  g.paneArea = VqWinCreateControl(&info);
  AddText(g.paneArea, text, 4);
  g.popupNext = next;
  LogPrintf("Lobby: message %s", Narrow(text).c_str());
}
void MultiPaneReturn() { MultiInfoShow(); }
void MultiPaneCloseAll() {
  MultiPaneClose();
  MultiButtonsRelease();
  // Ends a request in whatever state it is, whereas MultiPaneClose resets only a list request.
  MultiSetRequestState(MULTI_REQUEST_IDLE);
}
void MultiPaneClose() {
  if (MultiHelpIsOpen()) MultiHelpClose();
  // The ladder and profile code is told while the controls still exist, so it can let go of its
  // pointers before the loop below destroys them.
  LadderPaneClosed();
  ProfilePaneClosed();
  if (g.paneArea) VqWinDestroyControl(&g.paneArea);
  g.paneText.clear();
  // Destroyed in reverse order of creation, so a pane's background, which is added first, goes
  // last.
  for (auto it = g.pane.rbegin(); it != g.pane.rend(); ++it) VqWinDestroyControl(&*it);
  // A button of the pane may have held Escape and is now gone, so Quit gets it back. The test
  // needs the list still filled, hence its place before clear().
  if (!g.pane.empty() && g.main[10]) VqWinSetEscapeButton(g.main[10]);
  g.pane.clear();
  if (MultiGetRequestState() == MULTI_REQUEST_LIST) MultiSetRequestState(MULTI_REQUEST_IDLE);
  // A caller that opens another pane right after this has to call MultiInfoHide itself, as the
  // profile panes do.
  MultiInfoShow();
}
bool MultiPaneInUse() { return g.paneArea != nullptr; }
const char16_t* MultiPaneText() { return g.paneText.c_str(); }

bool MultiPaneHolds(const ControlRecord* control) {
  return control && std::find(g.pane.begin(), g.pane.end(), control) != g.pane.end();
}

// The control joins the open pane, which destroys it on closing; callers may use the pointer until
// then. Null means that the creation failed, while an unknown row halts.
ControlRecord* MultiPaneAddControl(u32 row) {
  const ControlCreateInfo info = MultiControlRow(row);
  if (info.word[0] == 0) ERROR_HALT(row);
  ControlRecord* c = VqWinCreateControl(&info);
  if (c) g.pane.push_back(c);
  return c;
}

void MultiPopupMessage(const char16_t* text, MultiAction ok) {
  Popup(text, ok, 34);
  LogPrintf("Lobby: popup %s", Narrow(text).c_str());
}
void MultiPopupWait(const char16_t* text, MultiAction cancel) {
  Popup(text, cancel, 35);
  // Must follow Popup, which closes the earlier popup and thereby sets the start time to 0.
  MultiSetJoinStartTime(PlatGetTickCount());
}
void MultiPopupWarning(const char16_t* title, const char16_t* text) {
  MultiPopupClose();
  g.popupText = text ? text : u"";
  PopupAdd(37);
  PopupAdd(39);
  PopupAdd(40);
  // The title is written while row 40 is still the last control added; once row 41 is in, the same
  // index means the text box.
  if (g.popupCount) AddText(g.popup[g.popupCount - 1], title, 0);
  PopupAdd(41);
  if (g.popupCount) AddText(g.popup[g.popupCount - 1], text, 0);
  g.popupNext = MultiPopupClose;
  LogPrintf("Lobby: warning %s", Narrow(text).c_str());
}
// May be called with no popup open: the loop and the modal layer are then skipped, and only the
// text, Escape and the start time are reset. Popup relies on this and calls it first.
void MultiPopupClose() {
  for (u32 i = g.popupCount; i-- > 0;) VqWinDestroyControl(&g.popup[i]);
  if (g.popupCount) VqWinSetModalLayer(nullptr, 0);
  g.popupCount = 0;
  g.popupText.clear();
  if (g.main[10]) VqWinSetEscapeButton(g.main[10]);
  MultiSetJoinStartTime(0);
}
const char16_t* MultiPopupText() { return g.popupText.c_str(); }

void MultiInfoSet(u32 index, const char* text) {
  std::string& record = g.info[index];
  record = text ? text : "";
  // Keeps at most 511 bytes of one message, so that any single message fits the limit of the
  // joined text.
  if (record.size() > kInfoBytes - 1) record.resize(kInfoBytes - 1);
  MultiInfoShow();
}
void MultiInfoShow() {
  g.infoText.clear();
  for (const auto& [index, text] : g.info) {
    // Messages go in whole or not at all, up to 511 bytes together. With 300, 200 and 20 bytes the
    // first two make 500 and the third would make 520, so the loop ends there and leaves out any
    // later one too.
    if (g.infoText.size() + text.size() > kInfoBytes - 1) break;
    g.infoText += text;
  }
  // The plain background shows only while there is no text; the text box itself is shown either
  // way.
  if (g.main[25]) VqWinSetControlVisible(g.main[25], g.infoText.empty());
  // This runs on every closing of a pane, so the text is logged only when it differs from the last
  // one logged.
  if (g.infoText != g.infoLogged) {
    LogPrintf("Lobby: information \"%s\"", g.infoText.c_str());
    g.infoLogged = g.infoText;
  }
  if (g.main[26]) {
    VqWinSetControlVisible(g.main[26], 1);
    VqWinTextBoxClear(g.main[26]);
    if (!g.infoText.empty()) VqWinTextBoxAddLineUtf8(g.main[26], g.infoText.c_str(), 1);
  }
  g.infoShown = true;
}
void MultiInfoHide() {
  if (g.main[25]) VqWinSetControlVisible(g.main[25], 0);
  if (g.main[26]) VqWinSetControlVisible(g.main[26], 0);
  g.infoShown = false;
}
bool MultiInfoShown() { return g.infoShown; }
// Empties the messages but leaves the controls alone: the box keeps its old lines until
// MultiInfoShow runs again. Clearing infoLogged lets the same text be logged once more afterwards.
void MultiInfoFree() {
  g.info.clear();
  g.infoText.clear();
  g.infoLogged.clear();
}
const char* MultiInfoText() { return g.infoText.c_str(); }
