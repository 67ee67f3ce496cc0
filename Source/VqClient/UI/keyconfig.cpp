// The key configuration panel. Positions are built from the margin L and
// the origin V that centre the 620 x 420 panel above the control panel.
#include "VqClient/UI/keyconfig.h"

#include "Corbel/Src/StringTable.h"
#include "Platform/PlatTime.h"
#include "Tessel/KMsg.h"
#include "VqClient/CORE/ClientArchive.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/CORE/ClientPump.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Select.h"
#include "VqClient/Sound/SoundPlay.h"
#include "VqClient/UI/CmdTbl.h"
#include "VqClient/UI/Panel.h"
#include "VqClient/UI/UIShared.h"
#include "VqClient/UI/UIStates.h"
#include "VqWin/Src/VqWinFont.h"
#include "VqWin/Src/VqWinImage.h"

namespace {

constexpr KeyConfigRow S{KEY_CONFIG_SEPARATOR, 0};
// Each row pairs a command with the string id of its label, in screen order. Commands 44 to 54,
// eleven rows, show only in an expansion game: 62 - 11 = 51, so a change here may have to change
// kClassicRowCount too.
constexpr KeyConfigRow kExpansionRows[] = {
    {0, 3924},   {1, 3925},   {2, 3926},   {54, 22727}, {3, 3927},   {4, 3928},   {6, 3933},   S,
    {12, 3934},  {13, 10833}, {14, 3936},  {15, 3937},  {16, 3938},  {17, 3939},  {18, 3940},  {19, 3941},
    {20, 3942},  {21, 3943},  {46, 22717}, {47, 22718}, {48, 22719}, {49, 22720}, {50, 22721}, {51, 22722},
    {52, 22723}, {53, 22724}, {39, 3944},  {40, 3945},  S,           {22, 3946},  {23, 3947},  {24, 3948},
    {25, 3949},  {26, 3950},  {44, 22726}, S,           {5, 3929},   {34, 3966},  {35, 3967},  {36, 3968},
    {37, 3969},  {43, 3982},  S,           {7, 3930},   {8, 3931},   {9, 3983},   {10, 3985},  {11, 3984},
    {45, 22725}, S,           {27, 3959},  {28, 3960},  {29, 3961},  {30, 3962},  {31, 3963},  {32, 3964},
    {33, 3965},  {55, 11083}, S,           {42, 3971},  {38, 3970},  {41, 3981}};
static_assert(std::size(kExpansionRows) == 62);
constexpr u32 kClassicRowCount = 51;

constexpr i32 kSoundStep = 1, kSoundBind = 2;
constexpr u16 kHeader[3] = {3921, 3922, 3923};
constexpr u16 kCancel = 3974, kDefaults = 3972, kAccept = 3973;
constexpr u32 kMessageMs = 3000;
constexpr u32 kBlend = 5;

KeyConfigRow gClassic[kClassicRowCount];
const KeyConfigRow* gRows = kExpansionRows;
u32 gCount = std::size(kExpansionRows);
u32 gFactor = 5;
// gTop and gSelected index gRows. gColumn is a binding slot, not a screen position: 1 is the left
// key column, 0 the right one.
u32 gTop = 0, gSelected = 0, gColumn = 1;
bool gCapturing = false, gSwallow = false, gActive = false;
i32 gPressedButton = -1;
// A string id, 0 for none. The text leaves the screen after kMessageMs, but the id stays until a
// capture starts, the panel is activated or another message replaces it.
u32 gMessage = 0, gMessageTime = 0;
CelFile* gSlider = nullptr;

void BuildClassic() {
  u32 n = 0;
  for (const KeyConfigRow& r : kExpansionRows) {
    const bool expansionOnly = r.command == 54 || (r.command >= 44 && r.command <= 53);
    if (!expansionOnly && n < kClassicRowCount) gClassic[n++] = r;
  }
}

// gRows, gCount and gFactor are switched together, so that index checks against gCount fit the
// table in use.
void ChooseRows() {
  if (ClientIsExpansionGame()) {
    gRows = kExpansionRows;
    gCount = std::size(kExpansionRows);
    gFactor = 5;
  } else {
    BuildClassic();
    gRows = gClassic;
    gCount = kClassicRowCount;
    gFactor = 6;
  }
}

// The bottom 40 pixels of the screen are left out of the centring: 800 x 600 gives l = 90 and v =
// (600 - 40 - 420) / 2 = 70. w may be null.
void Origin(i32* l, i32* v, i32* w) {
  i32 sw = 0, sh = 0;
  UIGetScreenSize(&sw, &sh);
  *l = (sw - 620) / 2;
  *v = (sh - 40 - 420) / 2;
  if (w) *w = sw;
}

void Sound(i32 row) { SoundPlayAtUnit(row, nullptr, 0, 0, 0); }

// Claims the message and keeps it from later handlers. While the game is ending it leaves the
// message alone and returns false, on which the callers do nothing.
bool Handle(void* message) {
  if (ClientIsGameEnding()) return false;
  MSGPARAMS* m = KMsgParams(message);
  m->useResult = 1;
  m->result = 0;
  KMsgBreakHandlerChain(m);
  return true;
}

// Moves the window no further than needed to show the selection: with gTop 0 and gSelected 20,
// gTop becomes 20 - 15 + 1 = 6.
void KeepInView() {
  if (gSelected < gTop) gTop = gSelected;
  if (gSelected >= gTop + KEY_CONFIG_VISIBLE_ROWS) gTop = gSelected - KEY_CONFIG_VISIBLE_ROWS + 1;
  const u32 maxTop = gCount > KEY_CONFIG_VISIBLE_ROWS ? gCount - KEY_CONFIG_VISIBLE_ROWS : 0;
  if (gTop > maxTop) gTop = maxTop;
}

// The selection stays put and may leave the view until an arrow key calls KeepInView. The sum is
// signed, since an unsigned one would wrap above row 0.
void Scroll(i32 rows) {
  const i32 maxTop = gCount > KEY_CONFIG_VISIBLE_ROWS ? static_cast<i32>(gCount - KEY_CONFIG_VISIBLE_ROWS) : 0;
  i32 top = static_cast<i32>(gTop) + rows;
  top = top < 0 ? 0 : top > maxTop ? maxTop : top;
  gTop = static_cast<u32>(top);
}

void ShowMessage(u32 id) {
  gMessage = id;
  gMessageTime = PlatGetTickCount();
}

// ---- capture ----
// While a key is captured the panel's own key rows leave every key to the
// capture's table.
void OnCaptureKey(void* message);
void OnCaptureButton(void* message);
void OnCaptureWheel(void* message);
constexpr u32 M = WINHANDLER_MESSAGE;
const WindowMessageHandler kCapture[] = {
    {M, PLAT_WM_KEYDOWN, OnCaptureKey},         {M, PLAT_WM_SYSKEYDOWN, OnCaptureKey},
    {M, PLAT_WM_LBUTTONDOWN, OnCaptureButton},  {M, PLAT_WM_RBUTTONDOWN, OnCaptureButton},
    {M, PLAT_WM_MBUTTONDOWN, OnCaptureButton},  {M, PLAT_WM_MOUSEWHEEL, OnCaptureWheel}};
constexpr u32 kCaptureRows = sizeof(kCapture) / sizeof(kCapture[0]);

void StopCapture() {
  if (!gCapturing) return;
  gCapturing = false;
  if (const PlatHwnd w = ClientGetMainWindow()) UnregisterHandlerTable(w, kCapture, kCaptureRows);
}

// Waits for a key for the selected row and column. Empty rows are refused, and so is a second
// start, which would register the table twice.
void StartCapture() {
  if (gSelected >= gCount || gRows[gSelected].command == KEY_CONFIG_SEPARATOR || gCapturing) return;
  Sound(kSoundBind);
  gCapturing = true;
  gMessage = 0;
  if (const PlatHwnd w = ClientGetMainWindow()) RegisterHandlerTable(w, kCapture, kCaptureRows);
}

// When KeyBindingSet refuses the key, the capture goes on, so another key can be tried at once.
void Bind(u32 key) {
  u32 message = 0;
  if (KeyBindingSet(gRows[gSelected].command, gColumn, key, &message)) {
    StopCapture();
    Sound(kSoundBind);
    // The panel's own key rows see this same press after the capture's: a
    // key of theirs is ignored there once.
    gSwallow = key == PLAT_VK_RETURN || key == PLAT_VK_DELETE || key == PLAT_VK_BACK || key == PLAT_VK_SPACE;
    return;
  }
  if (message) ShowMessage(message);
}

// The press is claimed before the repeat test, so repeats are kept from later handlers too. Escape
// cannot be bound: it ends the capture, and gSwallow keeps the same press from cancelling the
// whole panel.
void OnCaptureKey(void* message) {
  MSGPARAMS* m = KMsgParams(message);
  m->useResult = 1;
  KMsgBreakHandlerChain(m);
  // A held key's repeats are not new presses.
  if (m->lparam & (1 << 30)) return;
  const u32 key = static_cast<u32>(m->wparam) & 0xFF;
  if (key == PLAT_VK_ESCAPE) {
    StopCapture();
    Sound(kSoundStep);
    gSwallow = true;
    return;
  }
  Bind(key);
}

void OnCaptureButton(void* message) {
  MSGPARAMS* m = KMsgParams(message);
  if (m->message == PLAT_WM_MBUTTONDOWN) {
    m->useResult = 1;
    KMsgBreakHandlerChain(m);
    Bind(KEY_MOUSE_MIDDLE);
    return;
  }
  // The left or right button ends the capture and is then an ordinary click.
  StopCapture();
}

void OnCaptureWheel(void* message) {
  MSGPARAMS* m = KMsgParams(message);
  m->useResult = 1;
  KMsgBreakHandlerChain(m);
  // The signed high word of wparam holds the wheel distance: 0xFF88 reads as -120, a backward
  // turn. Without the i16 cast it would count as forward.
  const i16 delta = static_cast<i16>((static_cast<u32>(m->wparam) >> 16) & 0xFFFF);
  Bind(delta > 0 ? KEY_WHEEL_FORWARD : KEY_WHEEL_BACKWARD);
}

// ---- buttons ----
struct Box {
  i32 left, top, right, bottom;
};
// Each button is centred in its third of the panel, with 10 pixels on each side of its text. For i
// = 1 the centre is l + 206 + 103 = l + 309, and a text 60 wide gives l + 269 to l + 349.
Box ButtonBox(u32 i) {
  i32 l = 0, v = 0;
  Origin(&l, &v, nullptr);
  const u16 ids[3] = {kCancel, kDefaults, kAccept};
  const i32 third = 620 / 3;
  const i32 centre = l + third * static_cast<i32>(i) + third / 2;
  const i32 w = VqWinGetTextWidth(UIString(ids[i]));
  return {centre - w / 2 - 10, v + 329, centre + w / 2 + 10, v + 367};
}
bool In(const Box& b, i32 x, i32 y) { return x >= b.left && x <= b.right && y >= b.top && y <= b.bottom; }

void BackToGameMenu() {
  SetUIState(UIStateKeyConfig, 1, 0);
  SetUIState(UIStateGameMenu, 0, 0);
}

void Cancel() {
  KeyBindingsCancelEdit();
  BackToGameMenu();
}

void RunButton(u32 i) {
  switch (i) {
    case 0: Cancel(); break;
    case 1: ResetKeyBindingsToDefaults(0); break;
    default:
      KeyBindingsCommitEdit();
      BackToGameMenu();
      break;
  }
}

// The list row under the point, or -1.
i32 RowAt(i32 x, i32 y) {
  i32 l = 0, v = 0;
  Origin(&l, &v, nullptr);
  if (x < l || x > l + 590) return -1;
  // A row's band starts 14 pixels above its text line and is 18 high: y = v + 80 gives (80 - 44) /
  // 18 = 2.
  const i32 k = (y - (v + 58 - 14)) / 18;
  // Division rounds toward zero, so y = v + 40 would give -4 / 18 = 0; the test on y itself keeps
  // points just above the list off its first row.
  if (y < v + 58 - 14 || k < 0 || k >= static_cast<i32>(KEY_CONFIG_VISIBLE_ROWS)) return -1;
  const i32 row = static_cast<i32>(gTop) + k;
  return row < static_cast<i32>(gCount) ? row : -1;
}
// The key column under the point: 1 the first, 0 the second, -1 the label.
i32 ColumnAt(i32 x) {
  i32 l = 0, v = 0;
  Origin(&l, &v, nullptr);
  if (x >= l + 250 && x < l + 420) return 1;
  if (x >= l + 420 && x <= l + 590) return 0;
  return -1;
}

// A held key's repeat is ignored without using up gSwallow; the next new press clears it. The
// handlers ask this after Handle, so an ignored press is still claimed.
bool Swallowed(void* message) {
  const MSGPARAMS* m = KMsgParams(message);
  if (m->lparam & (1 << 30)) return true;
  if (!gSwallow) return false;
  gSwallow = false;
  return true;
}

}  // namespace

void KeyConfigLoad() {
  ChooseRows();
  if (!gSlider) gSlider = LoadUIImage("Menu\\TextSlid");
  gTop = gSelected = 0;
  gColumn = 1;
}

// The capture ends first, or its handler table would stay registered on the main window.
void KeyConfigFree() {
  StopCapture();
  if (gSlider) FreeArchiveFile(gSlider);
  gSlider = nullptr;
}

// Activation starts the edit that the buttons later commit or cancel, and turns the key commands
// off until the panel closes. While a capture runs, neither direction touches the edit or the key
// mode.
void KeyConfigSetActive(u32 active) {
  if (active) {
    ChooseRows();
    if (!gCapturing) {
      KeyBindingsBeginEdit();
      KeyCommandsSetMode(KEY_MODE_OFF, 1);
      ClearHoverUnit();
    }
    gActive = true;
    gTop = gSelected = 0;
    gColumn = 1;
    gMessage = 0;
    gSwallow = false;
    return;
  }
  if (!gCapturing) {
    KeyCommandsSetMode(KEY_MODE_ON, 1);
    ClearHoverUnit();
  }
  gActive = false;
}

// Unlike StopCapture, this drops the whole edit and turns the key commands back on.
void KeyConfigEndCapture() {
  if (!gCapturing) return;
  StopCapture();
  KeyBindingsCancelEdit();
  KeyCommandsSetMode(KEY_MODE_ON, 1);
  ClearHoverUnit();
}

void KeyConfigDraw() {
  i32 l = 0, v = 0, w = 0;
  Origin(&l, &v, &w);
  const FontId before = VqWinSetFont(13);
  UIDrawBoxFrame(UIRect{l, v, l + 620, v + 420});
  const i32 columns[3] = {l + 20, l + 260, l + 430};
  for (u32 c = 0; c < 3; ++c) VqWinDrawText(UIString(kHeader[c]), columns[c], v + 30, 4, 0);
  for (u32 k = 0; k < KEY_CONFIG_VISIBLE_ROWS && gTop + k < gCount; ++k) {
    const KeyConfigRow& row = gRows[gTop + k];
    const i32 y = v + 58 + 18 * static_cast<i32>(k);
    if (gTop + k == gSelected) {
      const i32 x = gColumn == 1 ? columns[1] - 6 : columns[2] - 6;
      GfxDrawRectangle(x, y - 14, 164, 17, 0, 2);
    }
    // The highlight is drawn before this test, so a selected empty row still shows the selection.
    if (row.command == KEY_CONFIG_SEPARATOR) continue;
    VqWinDrawText(UIString(row.label), columns[0], y, 0, 0);
    // Slot 1 is drawn on the left and slot 0 on the right, matching ColumnAt. A negative key means
    // unbound and shows string 3762.
    for (u32 slot : {1u, 0u}) {
      const char16_t* name = KeyBindingGetKey(row.command, slot) >= 0 ? KeyBindingGetKeyName(row.command, slot) : nullptr;
      VqWinDrawText(name ? name : UIString(3762), slot == 1 ? columns[1] : columns[2], y,
                    gCapturing && gTop + k == gSelected && slot == gColumn ? 1 : 0, 0);
    }
  }
  if (gSlider) {
    const i32 x = l + 600;
    VqWinDrawCelFrame(gSlider, 0, x, v + 47, kBlend);
    const i32 span = gCount > KEY_CONFIG_VISIBLE_ROWS ? static_cast<i32>(gCount - KEY_CONFIG_VISIBLE_ROWS) : 1;
    // With 62 rows, span is 47 and gFactor 5: the thumb is drawn at v + 47 + 60 = v + 107 for gTop
    // 0 and at v + 47 + 186 + 60 = v + 293 for gTop 47. The 51-row table, with gFactor 6, runs
    // from v + 119 to the same end.
    const i32 thumb = v + 47 + ((246 - 12 * static_cast<i32>(gFactor)) * static_cast<i32>(gTop)) / span;
    VqWinDrawCelFrame(gSlider, 2, x, thumb + 12 * static_cast<i32>(gFactor), kBlend);
    VqWinDrawCelFrame(gSlider, 1, x, v + 305, kBlend);
  }
  const u16 ids[3] = {kCancel, kDefaults, kAccept};
  for (u32 i = 0; i < 3; ++i) {
    const Box b = ButtonBox(i);
    UIDrawBoxFrame(UIRect{b.left, b.top, b.right, b.bottom});
    VqWinDrawText(UIString(ids[i]), b.left + 10, b.bottom - 12, gPressedButton == static_cast<i32>(i) ? 4 : 0, 0);
  }
  if (gMessage && PlatGetTickCount() - gMessageTime < kMessageMs) {
    const char16_t* text = UIString(static_cast<u16>(gMessage));
    VqWinDrawText(text, l + 310 - VqWinGetTextWidth(text) / 2, v + 322, 1, 0);
  }
  VqWinSetFont(before);
}

// A button is only remembered here and runs on release. A row is selected at once; a press on its
// label keeps the column.
void KeyConfigOnButtonDown(void* message) {
  if (!Handle(message)) return;
  i32 x = 0, y = 0;
  CtrlPanelMessagePoint(message, &x, &y);
  gPressedButton = -1;
  for (u32 i = 0; i < 3; ++i)
    if (In(ButtonBox(i), x, y)) gPressedButton = static_cast<i32>(i);
  const i32 row = RowAt(x, y);
  if (gPressedButton < 0 && row >= 0) {
    gSelected = static_cast<u32>(row);
    const i32 column = ColumnAt(x);
    if (column >= 0) gColumn = static_cast<u32>(column);
  }
}

// A button runs only when the release is still over it. Since the press has already moved the
// selection, one click on a key cell starts its capture, while on a label ColumnAt gives -1 and
// matches no column.
void KeyConfigOnButtonUp(void* message) {
  if (!Handle(message)) return;
  i32 x = 0, y = 0;
  CtrlPanelMessagePoint(message, &x, &y);
  const i32 pressed = gPressedButton;
  gPressedButton = -1;
  if (pressed >= 0) {
    if (In(ButtonBox(static_cast<u32>(pressed)), x, y)) RunButton(static_cast<u32>(pressed));
    return;
  }
  const i32 row = RowAt(x, y);
  if (row >= 0 && static_cast<u32>(row) == gSelected && ColumnAt(x) == static_cast<i32>(gColumn)) StartCapture();
}

// gCapturing is tested before Handle here and in the handlers below, because Handle breaks the
// chain and could take the message from the capture's table.
void KeyConfigOnDown(void* message) {
  if (gCapturing || !Handle(message)) return;
  if (gSelected + 1 < gCount) ++gSelected;
  KeepInView();
}

void KeyConfigOnUp(void* message) {
  if (gCapturing || !Handle(message)) return;
  if (gSelected > 0) --gSelected;
  KeepInView();
}

void KeyConfigOnLeft(void* message) {
  if (gCapturing || !Handle(message)) return;
  gColumn = 1;
}

void KeyConfigOnRight(void* message) {
  if (gCapturing || !Handle(message)) return;
  gColumn = 0;
}

void KeyConfigOnEnter(void* message) {
  if (gCapturing || !Handle(message) || Swallowed(message)) return;
  StartCapture();
}

void KeyConfigOnDelete(void* message) {
  if (gCapturing || !Handle(message) || Swallowed(message)) return;
  if (gSelected >= gCount || gRows[gSelected].command == KEY_CONFIG_SEPARATOR) return;
  KeyBindingClear(gRows[gSelected].command, gColumn);
  Sound(kSoundBind);
}

void KeyConfigOnEscape(void* message) {
  if (gCapturing || !Handle(message) || Swallowed(message)) return;
  Sound(kSoundStep);
  Cancel();
}

void KeyConfigOnMouseWheel(void* message) {
  if (gCapturing || !Handle(message)) return;
  const MSGPARAMS* m = KMsgParams(message);
  const i16 delta = static_cast<i16>((static_cast<u32>(m->wparam) >> 16) & 0xFFFF);
  // A forward notch of 120 scrolls two rows up; a distance under 120 divides to 0 and moves
  // nothing.
  Scroll(-2 * (delta / 120));
  Sound(kSoundStep);
}

const KeyConfigRow* KeyConfigGetRows(u32* count) {
  if (count) *count = gCount;
  return gRows;
}
u32 KeyConfigGetSelectedRow() { return gSelected; }
u32 KeyConfigGetSelectedColumn() { return gColumn; }
u32 KeyConfigGetTopRow() { return gTop; }
u32 KeyConfigIsCapturing() { return gCapturing ? 1 : 0; }
u32 KeyConfigGetMessage() { return gMessage; }
