// The in-game dialog box: creation, lines and widgets, layout, drawing and
// the two handler tables it registers on the main window while open.
#include "VqClient/UI/dialog.h"

#include <cstdio>
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/Unicode.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KMsg.h"
#include "VqClient/CORE/ClientArchive.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/CORE/ClientMouse.h"
#include "VqClient/CORE/ClientPump.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/ENGINE/GfxUtil.h"
#include "VqClient/GAME/Select.h"
#include "VqClient/Sound/ClientSound.h"
#include "VqClient/UI/CmdTbl.h"
#include "VqClient/UI/LevelUp.h"
#include "VqClient/UI/UIPanels.h"
#include "VqClient/UI/UIShared.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/Widget.h"
#include "VqClient/UI/inv.h"
#include "VqClient/UI/minipanel.h"
#include "VqWin/Src/VqWinFont.h"
#include "VqWin/Src/VqWinHandlers.h"
#include "VqWin/Src/VqWinImage.h"
#include "media/VqCMPCel.h"

namespace {

// Runs a modal box over file-wide state: gCurrent is the dialog the handlers act on, and gOpen has
// to be 1 after a creation and 0 after a close. NewDialog holds back automap and inventory input
// and registers the handler tables; lines and widgets are added afterwards, and DialogDraw
// advances the frame count that Return and the cancel keys wait for. Input is offered to the
// widgets before it reaches the lines or the two callbacks. A callback may destroy the dialog, so
// the handlers avoid reading it afterwards unless it is still current.
constexpr u32 kQuietMs = 80;
constexpr u32 kFramesBeforeKeys = 4;
constexpr u32 kStepSound = 1;
constexpr u32 kDrawMode = 5;
constexpr u32 kVkReturn = 0x0D, kVkEscape = 0x1B;
constexpr u32 kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28;

UIDialog* gCurrent = nullptr;
u32 gOpen = 0;
u32 gRegistered = 0;
u32 gMarker = 0;

void OnCancelKey(void* p);
void OnButtonDown(void* p);
void OnButtonUp(void* p);
void OnMouseMove(void* p);
void OnWheel(void* p);
void OnUp(void* p);
void OnDown(void* p);
void OnRight(void* p);
void OnLeft(void* p);
void OnReturn(void* p);
void OnEscape(void* p);
void OnChar(void* p);

// Entries 0 and 1 have to stay first and writable, because BindCancelKeys rewrites their codes for
// each new dialog. Register and Unregister both repeat the count 14, so a new entry means changing
// it in three places.
WindowMessageHandler gTable[14] = {
    {WINHANDLER_KEYDOWN, kVkEscape, OnCancelKey},
    {WINHANDLER_KEYDOWN, kVkEscape, OnCancelKey},
    {WINHANDLER_MESSAGE, PLAT_WM_LBUTTONDOWN, OnButtonDown},
    {WINHANDLER_MESSAGE, PLAT_WM_RBUTTONDOWN, OnButtonDown},
    {WINHANDLER_MESSAGE, PLAT_WM_LBUTTONUP, OnButtonUp},
    {WINHANDLER_MESSAGE, PLAT_WM_RBUTTONUP, OnButtonUp},
    {WINHANDLER_MESSAGE, PLAT_WM_MOUSEMOVE, OnMouseMove},
    {WINHANDLER_KEYDOWN, kVkUp, OnUp},
    {WINHANDLER_KEYDOWN, kVkDown, OnDown},
    {WINHANDLER_KEYDOWN, kVkRight, OnRight},
    {WINHANDLER_KEYDOWN, kVkLeft, OnLeft},
    {WINHANDLER_KEYDOWN, kVkReturn, OnReturn},
    {WINHANDLER_KEYDOWN, kVkEscape, OnEscape},
    {WINHANDLER_MESSAGE, PLAT_WM_CHAR, OnChar},
};
const WindowMessageHandler kWheelTable[1] = {{WINHANDLER_MESSAGE, PLAT_WM_MOUSEWHEEL, OnWheel}};

// The 640 x 480 defaults stand if the client call leaves the values alone, so Layout never works
// from unset sizes.
void ScreenSize(i32* w, i32* h) {
  *w = 640;
  *h = 480;
  ClientGetScreenSize(w, h);
}

void Swallow(MSGPARAMS* m) { UIWidgetSwallow(m); }
// A click on the open mini panel is the strip's.
bool OnMiniPanel(i32 x, i32 y) { return GetUIStateUnchecked(UIStateMiniPanel) && MiniPanelIsOverCentre(x, y); }

// True for the first 80 ms after creation. The unsigned subtraction stays right when the tick
// counter wraps: created at 0xFFFFFFF0 and asked at 0x10 gives 32 ms.
bool Quiet(const UIDialog* d) { return PlatGetTickCount() - d->createdTick < kQuietMs; }

i32 MouseX(const MSGPARAMS* m) { return UIWidgetMouseX(m); }
i32 MouseY(const MSGPARAMS* m) { return UIWidgetMouseY(m); }

// A bound key below 0xE0 of the command's slot, else -1.
i32 BoundKey(u32 command, u32 slot) {
  if (!KeyBindingIsSet(command, slot)) return -1;
  const i32 key = KeyBindingGetKey(command, slot);
  return key >= 0 && key < 0xE0 ? key : -1;
}

// With keepChatKey set no key counts as the chat key. Otherwise, if chat is bound to Enter (13),
// Enter is not taken as an answer to the dialog. An unbound slot gives -1, which no masked
// character code can equal.
bool IsChatKey(const UIDialog* d, u32 key) {
  if (d->keepChatKey) return false;
  return static_cast<i32>(key) == BoundKey(CmdChat, 1) || static_cast<i32>(key) == BoundKey(CmdChat, 0);
}

// Has to run before Register so that the tables go in with this dialog's codes. A slot without a
// usable key falls back to Escape rather than leaving the code of an earlier binding.
void BindCancelKeys() {
  const i32 slot1 = BoundKey(CmdClearScreen, 1), slot0 = BoundKey(CmdClearScreen, 0);
  gTable[0].code = slot1 >= 0 ? static_cast<u32>(slot1) : kVkEscape;
  gTable[1].code = slot0 >= 0 ? static_cast<u32>(slot0) : kVkEscape;
}

void Register() {
  PlatHwnd w = ClientGetMainWindow();
  if (!w) return;
  RegisterHandlerTable(w, gTable, 14);
  RegisterHandlerTable(w, kWheelTable, 1);
}

void Unregister() {
  PlatHwnd w = ClientGetMainWindow();
  if (!w) return;
  UnregisterHandlerTable(w, gTable, 14);
  UnregisterHandlerTable(w, kWheelTable, 1);
}

// Shared by both creators. The record is value-initialised, so whatever is not set here, such as
// autoSize, image and the counts, starts at zero.
UIDialog* NewDialog(i32 refX, i32 refY, DialogCallback onCancel, DialogCallback onOutsideClick) {
  // The automap's arrow keys and the inventory's hover wait while it is open.
  UIAutomapInputEnable(0);
  InvSetHoverEnabled(0);
  ClientResetMouseState();
  auto* d = new UIDialog{};
  d->previous = gCurrent;
  gCurrent = d;
  ++gOpen;
  // Without autoSize the reference point simply stays the top left corner; Layout later replaces
  // left and top but keeps refX and refY to measure from.
  d->refX = d->left = refX;
  d->refY = d->top = refY;
  d->selected = d->hovered = -1;
  d->selectStyle = 2;
  d->onCancel = onCancel;
  d->onOutsideClick = onOutsideClick;
  d->createdTick = PlatGetTickCount();
  gRegistered = 1;
  BindCancelKeys();
  Register();
  // Only one dialog may be open, so a second creation before DialogClose halts here.
  if (gOpen != 1) ERROR_HALT(__LINE__);
  return d;
}

// Sizes the box from all its lines, then places it around the reference point. With two 20-high
// rows, the widest text 180, the box is 200 x 55; for a reference of (320, 240) and layoutMode 0
// it starts at left 320 - 100 = 220 and top 240 - 18 = 222.
void Layout(UIDialog* d) {
  i32 w = 0, h = 0;
  ScreenSize(&w, &h);
  const FontId before = VqWinSetFont(1);
  i32 widest = 0, height = 0, titles = 0;
  for (i32 i = 0; i < d->lineCount; ++i) {
    UIDialogLine& l = d->lines[i];
    VqWinSetFont(static_cast<FontId>(l.font));
    l.textWidth = VqWinGetTextWidth(l.text);
    if (l.textWidth > widest) widest = l.textWidth;
    height += l.rowHeight;
    if (!l.selectable) ++titles;
  }
  VqWinSetFont(before);
  d->width = widest + 20;
  d->height = height + 15;
  // Long texts from the tables or the server are clamped, not fatal.
  if (d->width > w - 80 || d->height > h - 98) {
    if (!d->clampLogged) LogPrintf("dialog of %d x %d exceeds the screen's limits; clamped", d->width, d->height);
    d->clampLogged = 1;
    if (d->width > w - 80) d->width = w - 80;
    if (d->height > h - 98) d->height = h - 98;
  }
  d->left = d->refX - d->width / 2;
  // Any layoutMode but 0 lifts the box by 21 pixels for each line that can't be selected, whatever
  // the real row heights are.
  d->top = d->refY - (d->layoutMode == 0 ? d->height / 3 : 21 * titles);
  if (d->left + d->width > w - 10) d->left = w - d->width;
  if (d->top + d->height > h - 58) d->top = h - d->height - 48;
  // These two limits come last, so the left and top edges end up at 10 or more whatever the steps
  // above chose.
  if (d->left < 11) d->left = 10;
  if (d->top < 11) d->top = 10;
  for (i32 i = 0; i < d->lineCount; ++i) {
    UIDialogLine& l = d->lines[i];
    // A 180-wide text in a 200-wide box gets (20 + 1) / 2 + 1 = 11. A text at least as wide as the
    // box starts at its left edge.
    l.centreOffset = l.textWidth < d->width ? (d->width - l.textWidth + 1) / 2 + 1 : 0;
  }
}

// For boxes of fixed size: measures only the new line, in its own font, and leaves the box and the
// other lines alone. The previous font is put back because the font is global state.
void Centre(UIDialog* d, UIDialogLine* l) {
  const FontId before = VqWinSetFont(static_cast<FontId>(l->font));
  l->textWidth = VqWinGetTextWidth(l->text);
  VqWinSetFont(before);
  l->centreOffset = l->textWidth < d->width ? (d->width - l->textWidth + 1) / 2 + 1 : 0;
}

// Selection and hover follow the mouse; true when the selection changed to a line.
bool UpdateHover(UIDialog* d, i32 x, i32 y) {
  const i32 line = DialogLineAtPoint(d, x, y);
  const bool changed = line != d->selected;
  // Leaving the lines clears the selection to -1 as well. Step moves selected alone, so hovered
  // goes on naming the line last found under the mouse.
  d->selected = d->hovered = line;
  if (changed && line != -1) {
    SoundPlayAtUnit(kStepSound, nullptr, 0, 0, 0);
    return true;
  }
  return false;
}

void Step(UIDialog* d, i32 direction) {
  if (d->selectableCount <= 1 || d->lineCount == 0) return;
  i32 i = d->selected;
  // At most one full round, so the search ends even if no line qualifies.
  for (i32 n = 0; n < d->lineCount; ++n) {
    i += direction;
    if (i >= d->lineCount) i = 0;
    if (i < 0) i = d->lineCount - 1;
    if (d->lines[i].selectable) {
      SoundPlayAtUnit(kStepSound, nullptr, 0, 0, 0);
      d->selected = i;
      return;
    }
  }
}

// Offers the message to each widget in turn; true when one consumed it.
template <class Op>
bool Offer(UIDialog* d, Op op) {
  for (UIDialogWidgetNode* n = d->widgets; n; n = n->next)
    if (op(n->widget)) return true;
  return false;
}

// The widget list's nodes (not the widgets), the background and the record.
void Free(UIDialog* d) {
  while (d->widgets) {
    UIDialogWidgetNode* n = d->widgets;
    d->widgets = n->next;
    delete n;
  }
  if (d->image) FreeArchiveFile(d->image);
  delete d;
}

bool SelectionValid(const UIDialog* d) { return d->selected >= 0 && d->selected < d->lineCount; }

// The framework's short block after a key closed or answered the dialog.
void BlockInputBriefly() { UIReopenLockoutStamp(); }

// With no valid selection the first call only selects the first selectable line; a further call is
// needed to run its action.
void Activate(UIDialog* d) {
  if (!SelectionValid(d)) {
    for (i32 i = 0; i < d->lineCount; ++i)
      if (d->lines[i].selectable) {
        d->selected = i;
        break;
      }
    return;
  }
  // The action may free the dialog, so d is not read once it has returned. Only an answer of 1
  // starts the input block.
  if (DialogCallback action = d->lines[d->selected].action)
    if (action() == 1) BlockInputBriefly();
}

// onCancel may free d, so nothing after it reads the dialog.
void Cancel(UIDialog* d) {
  d->onCancel();
  BlockInputBriefly();
}

// A panel's button-down handler given the click; true when it took it.
bool OfferTo(void (*handler)(void*), void* p) {
  handler(p);
  return KMsgParams(p)->useResult != 0;
}

void OnCancelKey(void* p) {
  MSGPARAMS* m = KMsgParams(p);
  UIDialog* d = gCurrent;
  if (!d) return;
  // While chat is open the key is left unswallowed for other handlers, unless the dialog was
  // created with keepChatKey.
  if (!d->keepChatKey && GetUIStateUnchecked(UIStateChat)) return;
  Swallow(m);
  // The key is already swallowed, so an inert or too early press has no effect at all. The handler
  // acts once five frames have been drawn: at framesDrawn 4 it still waits, at 5 it cancels.
  if (!d->cancelKeyInert && d->framesDrawn > kFramesBeforeKeys) Cancel(d);
}

void OnButtonDown(void* p) {
  MSGPARAMS* m = KMsgParams(p);
  UIDialog* d = gCurrent;
  if (!d) return;
  if (Quiet(d)) {
    Swallow(m);
    return;
  }
  // A press taken by a widget returns before buttonDown is set. That is how OnButtonUp knows to
  // offer the release to the widgets instead of testing the lines.
  if (Offer(d, [m](UIWidget* w) { return w->OnLeftButtonDown(m) != 0; })) {
    Swallow(m);
    return;
  }
  const i32 x = MouseX(m), y = MouseY(m);
  d->buttonDown = 1;
  if (UpdateHover(d, x, y)) {
    Swallow(m);
    return;
  }
  // The box counts with a 4 pixel margin on each side, so a click on its rim is not taken as an
  // outside click. OnButtonUp uses the same margin and has to agree with it.
  if (x >= d->left - 4 && x <= d->left + d->width + 4 && y >= d->top - 4 && y <= d->top + d->height + 4) {
    Swallow(m);
    return;
  }
  if (OnMiniPanel(x, y)) return;
  if (d->onOutsideClick) {
    // 0 leaves the click to the world; otherwise a level-up button may take
    // it (the callback may have closed the dialog: d is not read again).
    if (d->onOutsideClick() == 0) return;
    if (GetUIStateUnchecked(UIStateNewStats) && OfferTo(LevelUpOnNewStatsDown, p)) return;
    if (GetUIStateUnchecked(UIStateNewSkills)) OfferTo(LevelUpOnNewSkillsDown, p);
    return;
  }
  // Without an outside-click callback, a click elsewhere cancels the dialog and is kept from the
  // world. Swallow reads only the message, so it may follow the callback.
  d->onCancel();
  Swallow(m);
}

void OnButtonUp(void* p) {
  MSGPARAMS* m = KMsgParams(p);
  UIDialog* d = gCurrent;
  if (!d) return;
  // A release over a line of the dialog stays the dialog's, as its press did.
  const i32 x = MouseX(m), y = MouseY(m);
  const bool inBox = x >= d->left - 4 && x <= d->left + d->width + 4 && y >= d->top - 4 && y <= d->top + d->height + 4;
  if (!inBox && OnMiniPanel(x, y)) {
    d->buttonDown = 0;
    return;
  }
  Swallow(m);
  // No press is held by the dialog itself, so the release belongs to a widget, such as a button or
  // spinner pressed before.
  if (!d->buttonDown) {
    Offer(d, [m](UIWidget* w) { return w->OnLeftButtonUp(m) != 0; });
    return;
  }
  if (Quiet(d)) return;
  const i32 line = DialogLineAtPoint(d, MouseX(m), MouseY(m));
  // The action runs only if the release is over the line last hovered, so sliding off a line
  // before letting go drops the click.
  if (line == d->hovered && line != -1 && SelectionValid(d) && d->lines[d->selected].action) {
    UIDialog* before = d;
    const i32 answer = d->lines[d->selected].action();
    // The action may have closed the dialog.
    if (gCurrent == before && answer == 0) before->buttonDown = 0;
    return;
  }
  d->buttonDown = 0;
}

void OnMouseMove(void* p) {
  MSGPARAMS* m = KMsgParams(p);
  UIDialog* d = gCurrent;
  if (!d || Quiet(d)) return;
  if (Offer(d, [m](UIWidget* w) { return w->OnMouseMove(m) != 0; })) return;
  UpdateHover(d, MouseX(m), MouseY(m));
}

void OnWheel(void* p) {
  MSGPARAMS* m = KMsgParams(p);
  UIDialog* d = gCurrent;
  if (!d) return;
  // The signed high word counts 120 per notch: 120 gives 1 and steps up, -120 gives -1 and steps
  // down. Anything smaller divides to 0 and is swallowed without effect.
  const i32 notches = static_cast<i16>(static_cast<u32>(m->wparam) >> 16) / 120;
  if (notches != 0 && !Offer(d, [m](UIWidget* w) { return w->OnMouseWheel(m) != 0; }))
    Step(d, notches > 0 ? -1 : +1);
  Swallow(m);
}

// The widgets get the key first; an edit box, for instance, uses left and right for its caret and
// consumes them, so the selection stays put. Only an unclaimed key steps through the lines.
template <class Op>
void Arrow(void* p, Op op, i32 direction) {
  MSGPARAMS* m = KMsgParams(p);
  UIDialog* d = gCurrent;
  if (!d) return;
  Swallow(m);
  if (!Offer(d, [m, op](UIWidget* w) { return op(w, m); })) Step(d, direction);
}

void OnUp(void* p) { Arrow(p, [](UIWidget* w, MSGPARAMS* m) { return w->OnPrevious(m) != 0; }, -1); }
void OnDown(void* p) { Arrow(p, [](UIWidget* w, MSGPARAMS* m) { return w->OnNext(m) != 0; }, +1); }
void OnRight(void* p) { Arrow(p, [](UIWidget* w, MSGPARAMS* m) { return w->OnCursorRight(m) != 0; }, -1); }
void OnLeft(void* p) { Arrow(p, [](UIWidget* w, MSGPARAMS* m) { return w->OnCursorLeft(m) != 0; }, +1); }

void Return(UIDialog* d, u32 key) {
  if (d->framesDrawn <= kFramesBeforeKeys || IsChatKey(d, key)) return;
  Activate(d);
}

void Escape(UIDialog* d) {
  if (Quiet(d)) return;
  if (d->framesDrawn > kFramesBeforeKeys) Cancel(d);
}

void OnReturn(void* p) {
  MSGPARAMS* m = KMsgParams(p);
  UIDialog* d = gCurrent;
  if (!d) return;
  Swallow(m);
  Return(d, static_cast<u32>(m->wparam));
}

void OnEscape(void* p) {
  MSGPARAMS* m = KMsgParams(p);
  UIDialog* d = gCurrent;
  if (!d) return;
  Swallow(m);
  Escape(d);
}

void OnChar(void* p) {
  MSGPARAMS* m = KMsgParams(p);
  UIDialog* d = gCurrent;
  if (!d) return;
  if (Offer(d, [m](UIWidget* w) { return w->OnChar(m) != 0; })) return;
  const u32 c = static_cast<u32>(m->wparam) & 0xFFu;
  // The chat key passes on unswallowed, even when it is Enter and consumeChars is set.
  if (IsChatKey(d, c)) return;
  if (c == 13) {
    Swallow(m);
    Return(d, c);
  } else if (c == 27) {
    Swallow(m);
    Escape(d);
  } else if (d->consumeChars == 1) {
    Swallow(m);
  }
}

}  // namespace

UIDialog* DialogCreate(i32 refX, i32 refY, DialogCallback onCancel, DialogCallback onOutsideClick, i32 consumeChars,
                       i32 layoutMode, i32 autoSize, i32 width, i32 height, i32 cancelKeyInert, i32 keepChatKey) {
  // The cancel paths call onCancel without a null test, so no dialog may exist without one.
  if (!onCancel) return nullptr;
  UIDialog* d = NewDialog(refX, refY, onCancel, onOutsideClick);
  d->consumeChars = consumeChars;
  d->layoutMode = layoutMode;
  d->autoSize = autoSize;
  d->width = width;
  d->height = height;
  d->cancelKeyInert = cancelKeyInert;
  d->keepChatKey = keepChatKey;
  return d;
}

UIDialog* DialogCreateWithImage(i32 left, i32 top, DialogCallback onCancel, DialogCallback onOutsideClick,
                                i32 imageIndex, i32 consumeChars) {
  if (!onCancel || imageIndex != 0) return nullptr;
  char path[260];
  std::snprintf(path, sizeof(path), "%s\\ui\\menu\\%s", "DATA\\GLOBAL", "dialogbackground");
  CelFile* image = LoadArchiveFile(path, 0);
  i32 w = 0, h = 0;
  CelContext c{};
  c.hCel = image;
  // The picture is checked before NewDialog, so a failure leaves no open count, handlers or paused
  // input behind. On success the dialog owns the image, and Free releases it.
  if (!image || !GfxGetCelSize(&c, &w, &h)) {
    if (image) FreeArchiveFile(image);
    LogPrintf("dialog background %s has no frame 0; no dialog", path);
    return nullptr;
  }
  UIDialog* d = NewDialog(left, top, onCancel, onOutsideClick);
  d->image = image;
  d->hasImage = 1;
  d->width = w;
  d->height = h;
  d->consumeChars = consumeChars;
  return d;
}

void DialogAddLine(UIDialog* d, const char16_t* text, i32 rowHeight, i32 userValue, i32 colour, i32 font,
                   DialogCallback action, i32 selectable) {
  // Colour 3 marks the selected line in style 1, so a line that already had it could not be told
  // apart.
  if (!d || d->lineCount >= static_cast<i32>(DIALOG_LINES) || (colour == 3 && d->selectStyle == 1))
    ERROR_HALT(__LINE__);
  UIDialogLine& l = d->lines[d->lineCount++];
  Unicode::strncpy(l.text, text ? text : u"", DIALOG_LINE_CHARS - 1);
  l.text[DIALOG_LINE_CHARS - 1] = 0;
  l.rowHeight = rowHeight;
  l.userValue = userValue;
  l.colour = colour;
  l.font = font;
  l.action = action;
  l.selectable = selectable;
  if (selectable) ++d->selectableCount;
  // Layout goes over all lines again, since a wider text changes the box and the offsets of the
  // earlier lines. The hover exclusion below has to follow it to get the final rectangle.
  if (d->autoSize)
    Layout(d);
  else
    Centre(d, &l);
  const HoverRect blocked{d->left, d->top, d->left + d->width, d->top + d->height};
  HoverSetExclusionRect(&blocked);
  if (d->selected == -1 && selectable) DialogSetSelection(d, d->lineCount - 1);
}

void DialogAddWidget(UIDialog* d, UIWidget* widget, i32, i32) {
  if (!d) ERROR_HALT(__LINE__);
  // Added at the head, so the newest widget draws first and is offered input first. The list owns
  // the node but not the widget, which the caller has to keep alive until the dialog is gone.
  d->widgets = new UIDialogWidgetNode{widget, d->widgets};
}

// A negative index clears the selection, an index past the last line halts, and a line that can't
// be selected leaves the old selection in place.
void DialogSetSelection(UIDialog* d, i32 index) {
  if (!d || index >= d->lineCount) ERROR_HALT(__LINE__);
  if (index < 0) {
    d->selected = -1;
    return;
  }
  // A line that can't be selected leaves the old selection in place.
  if (d->lines[index].selectable) d->selected = index;
}

void DialogSetSelectStyle(UIDialog* d, i32 style) {
  if (!d) ERROR_HALT(__LINE__);
  d->selectStyle = style;
}

i32 DialogGetSelection(const UIDialog* d) { return d ? d->selected : -1; }

const UIDialogLine* DialogGetLine(const UIDialog* d, i32 index) {
  if (!d || index < 0 || index >= d->lineCount) return nullptr;
  return &d->lines[index];
}

void DialogGetRect(const UIDialog* d, UIRect* r) {
  if (!d || !r) return;
  *r = UIRect{d->left, d->top, d->left + d->width, d->top + d->height};
}

u32 DialogGetOpenCount() { return gOpen; }
UIDialog* DialogGetCurrent() { return gCurrent; }

i32 DialogLineAtPoint(const UIDialog* d, i32 x, i32 y) {
  i32 accumulated = 0;
  for (i32 i = 0; i < d->lineCount; ++i) {
    const UIDialogLine& l = d->lines[i];
    const i32 base = d->top + accumulated + l.rowHeight;
    if (l.selectable && d->left + 15 < x && x < d->left + d->width - 15 && base - 11 < y && y < base + 4) return i;
    accumulated += l.rowHeight;
  }
  return -1;
}

void DialogDraw(UIDialog* d) {
  if (!d) ERROR_HALT(__LINE__);
  ++d->framesDrawn;
  if (d->hasImage) {
    VqWinDrawCelFrame(d->image, 0, d->left, d->top + d->height, kDrawMode);
  } else {
    GfxDrawRectangle(d->left, d->top, d->width, d->height, 0, 1);
    UIDrawBoxFrame(UIRect{d->left, d->top, d->left + d->width, d->top + d->height});
  }
  for (UIDialogWidgetNode* n = d->widgets; n; n = n->next) n->widget->Draw();
  const FontId before = VqWinSetFont(1);
  i32 accumulated = 0;
  for (i32 i = 0; i < d->lineCount; ++i) {
    const UIDialogLine& l = d->lines[i];
    VqWinSetFont(static_cast<FontId>(l.font));
    const i32 y = d->top + accumulated + l.rowHeight;
    const i32 x = d->left + l.centreOffset;
    u32 colour = static_cast<u32>(l.colour);
    if (i == d->selected && d->selectStyle == 1) colour = 3;
    if (i == d->selected && d->selectStyle == 2) {
      // The marker runs through frames 0 to 6, one step per draw, on both sides of the text.
      // textWidth has to match the current text, or the right one is misplaced.
      CelFile* marker = UIGetPentspinCel();
      VqWinDrawCelFrame(marker, gMarker % 7, x - 24, y + 4, kDrawMode);
      VqWinDrawCelFrame(marker, gMarker % 7, x + l.textWidth + 2, y + 4, kDrawMode);
      ++gMarker;
    }
    VqWinDrawText(l.text, x, y, colour, 0);
    accumulated += l.rowHeight;
  }
  VqWinSetFont(before);
}

// The caller's pointer is dead after this call. The widgets themselves are not deleted, only their
// list nodes.
void DialogClose(UIDialog* d) {
  if (!d || gOpen == 0) ERROR_HALT(__LINE__);
  --gOpen;
  if (gOpen != 0) ERROR_HALT(__LINE__);
  UIAutomapInputEnable(1);
  InvSetHoverEnabled(1);
  Unregister();
  HoverSetExclusionRect(nullptr);
  gRegistered = 0;
  gCurrent = d->previous;
  Free(d);
}

void DialogUnloadAll() {
  // May be called with nothing open: the flag prevents taking out tables that are not registered,
  // and the loop below then frees nothing.
  if (gRegistered) Unregister();
  gRegistered = 0;
  // A dialog dropped with the panels gives the inventory its hover back,
  // or the reloaded panels' inventory would never follow the mouse again.
  if (gCurrent) {
    InvSetHoverEnabled(1);
    HoverSetExclusionRect(nullptr);
  }
  while (gCurrent) {
    UIDialog* d = gCurrent;
    gCurrent = d->previous;
    Free(d);
  }
  gOpen = 0;
}

void DialogLoadAll() { gRegistered = 0; }
