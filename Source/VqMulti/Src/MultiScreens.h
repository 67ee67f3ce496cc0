// The lobby's screens, popups, right-hand panes and information pane as the
// main loop drives them.
#pragma once

#include "Platform/PlatTypes.h"

using MultiAction = void (*)();

void MultiLoadArt();
void MultiFreeArt();
// The first screen: the chat layout, or the waiting room with the
// character's figure.
void MultiScreenOpen(bool chat);
// The hand, or the rotating cursor over the ad banner.
void MultiCursorSet(bool overBanner);
// Enter Chat: the waiting room becomes the chat layout (once).
void MultiEnterChat();
// The character's figure in the waiting room (null elsewhere).
struct VqWinComposite;
VqWinComposite* MultiWaitingRoomFigure();
void MultiChannelTitle(const char16_t* title);
// A line at the end of the chat pane (UTF-8).
void MultiChatPaneAdd(const char* text, i32 colour);
struct ControlRecord;
// The chat pane and the chat input (null outside the chat layout).
ControlRecord* MultiChatPane();
ControlRecord* MultiChatInput();
// A row's control enabled or not (nothing when it is not made).
void MultiControlEnable(u32 row, bool on);
bool MultiControlEnabled(u32 row);
// The ad banner's video control (null when not made).
ControlRecord* MultiBannerControl();
// The gem button (null outside the chat layout).
ControlRecord* MultiGemButton();
// Quit answers Escape again.
void MultiQuitAsDefault();
// A control of the table's row that its caller owns.
ControlRecord* MultiCreateRowControl(u32 row);
// The eleven buttons over the channel users' figures.
void MultiStripButtonsEnable(bool on);
// Every control of both layouts gone.
void MultiScreensDestroy();
// The figures shown when the lobby opens are the launcher's (its selection
// keeps them for the way back): hidden while the lobby shows, shown again
// when it ends.
void MultiOuterFiguresHide();
void MultiOuterFiguresShow();

// The right-hand buttons.
enum MultiButton : u32 { MULTI_BUTTON_CREATE, MULTI_BUTTON_JOIN, MULTI_BUTTON_CHANNEL, MULTI_BUTTON_LADDER,
                         MULTI_BUTTON_QUIT, MULTI_BUTTON_COUNT };
void MultiButtonEnable(MultiButton button, bool on);
bool MultiButtonEnabled(MultiButton button);
// Create, Channel, Join and Ladder shown unpressed.
void MultiButtonsRelease();

// A text in the right-hand message area; `next` runs on its button (none
// without one).
void MultiPaneMessage(const char16_t* text, MultiAction next);
// The message's button: the area free again.
void MultiPaneReturn();
void MultiPaneClose();
// The pane closed, the right-hand buttons unpressed and no request waited for.
void MultiPaneCloseAll();
bool MultiPaneInUse();
// A pane control of the table's row, destroyed when the pane closes.
ControlRecord* MultiPaneAddControl(u32 row);
// True while the control belongs to the open pane.
bool MultiPaneHolds(const ControlRecord* control);
// What the message area shows (empty when free).
const char16_t* MultiPaneText();

// A modal message whose OK runs `ok`.
void MultiPopupMessage(const char16_t* text, MultiAction ok);
// A modal wait whose Cancel runs `cancel`; it stamps the join's start time.
void MultiPopupWait(const char16_t* text, MultiAction cancel);
// The large popup with a title; its OK submits the (emptied) outgoing line.
void MultiPopupWarning(const char16_t* title, const char16_t* text);
void MultiPopupClose();
// A popup control of the table's row; a popup holds 32 at most, a further
// one is refused (null).
ControlRecord* MultiPopupAddControl(u32 row);
// What the open popup shows (empty when none).
const char16_t* MultiPopupText();

// The realm's messages, by index (512 bytes in all), and the information pane that shows them.
void MultiInfoSet(u32 index, const char* text);
void MultiInfoShow();
void MultiInfoHide();
bool MultiInfoShown();
void MultiInfoFree();
// The messages in index order, one a line.
const char* MultiInfoText();
