// The help screen and its button. Positions are those of the 640 x 480 and
// 800 x 600 layouts; texts with a key name carry the binding of slot 1.
#include "VqClient/UI/helpscreen.h"

#include "Corbel/Src/StringTable.h"
#include "Tessel/KMsg.h"
#include "Tessel/KReg.h"
#include "VqClient/CORE/ClientArchive.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/CORE/ClientMouse.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/UI/CmdTbl.h"
#include "VqClient/UI/TextFormat.h"
#include "VqClient/UI/UIShared.h"
#include "VqClient/UI/UIStates.h"
#include "VqWin/Src/VqWinFont.h"
#include "VqWin/Src/VqWinImage.h"
#include "media/VqGfx.h"

namespace {

constexpr const char* kProductKey = "Vharune II";
constexpr const char* kSeenValue = "Help Menu";
constexpr u32 kBlend = 5;
constexpr u16 kUnbound = 3762, kCaption = 4177, kKeyPiece = 4178;
constexpr u32 kHelpCommand = 6;

CelFile* gBorder = nullptr;
CelFile* gWhiteBullet = nullptr;
CelFile* gYellowBullet = nullptr;
CelFile* gLevelUpButton = nullptr;
CelFile* gSocket = nullptr;
// -1 means not read yet; the 64-bit type leaves room for that mark beside any u32 the registry may
// hold.
i64 gSeen = -1;
// gButtonHidden is written by HelpOverlayDraw and read by the button's mouse handlers, so clicks
// follow what the last draw showed. gOpenedMiniPanel records that the mini panel was turned on
// here and has to be turned off again.
bool gClosePressed = false, gButtonPressed = false, gButtonHidden = false, gOpenedMiniPanel = false;

bool Large() {
  i32 w = 0, h = 0;
  UIGetScreenSize(&w, &h);
  return w >= 800;
}

// Clears the caller's pointer as well, so a second call does nothing and the load-if-null checks
// load the image anew.
void FreeImage(CelFile** cel) {
  if (*cel) FreeArchiveFile(*cel);
  *cel = nullptr;
}

// Answers the message with 0 and ends its handler chain, so that handlers further along do not act
// on it too.
void Handled(void* message) {
  MSGPARAMS* m = KMsgParams(message);
  m->useResult = 1;
  m->result = 0;
  KMsgBreakHandlerChain(m);
}

i32 CloseX() { return Large() ? 685 : 525; }
// Edges count as inside. The button's cel is drawn at y 56, the lower edge of this box, because
// frames are placed by their bottom left corner.
bool InClose(i32 x, i32 y) { return x >= CloseX() && x <= CloseX() + 32 && y >= 24 && y <= 56; }

// A bullet at bx, by and a vertical line from y1 down to y2, which stops a few pixels above the
// bullet's own y.
struct Pointer {
  i32 bx, by, y1, y2;
};
constexpr Pointer kPointersSmall[] = {{51, 414, 365, 411},  {127, 444, 325, 441}, {178, 464, 405, 461},
                                      {227, 464, 365, 461}, {284, 445, 405, 442}, {350, 415, 325, 411},
                                      {445, 450, 405, 446}, {503, 445, 325, 441}, {582, 415, 365, 411}};
constexpr Pointer kPointersLarge[] = {{55, 535, 486, 532},  {130, 564, 445, 561}, {217, 575, 375, 572},
                                      {260, 585, 526, 582}, {310, 585, 486, 582}, {365, 565, 525, 562},
                                      {445, 540, 451, 537}, {530, 569, 525, 566}, {572, 575, 375, 572},
                                      {670, 564, 445, 561}, {740, 535, 486, 532}};

// A text of the sheet: centred on x or starting there; a key command fills
// its format; a position of -1 means the layout has no such text.
struct Text {
  u16 string;
  i32 command;
  bool centred;
  i32 x, y, largeX, largeY;
};
// Order matters: the first two rows are drawn in the caller's font, and from index 2 on
// HelpScreenDraw uses font 5. A row with a command needs a string that is a format taking the
// key's label.
constexpr Text kTexts[] = {
    {4198, -1, true, 305, 17, 380, 17},   {4144, -1, true, 541, 73, 701, 73},   {4199, 34, false, 117, 78, 117, 78},
    {4200, 37, false, 117, 98, 117, 98},  {4201, 36, false, 117, 118, 117, 118}, {4202, 7, false, 117, 138, 117, 138},
    {4203, -1, false, 117, 158, 117, 158}, {4204, -1, false, 117, 178, 117, 178}, {4205, -1, false, 117, 198, 117, 198},
    {4206, 6, false, 117, 218, 117, 218}, {4207, -1, true, 55, 360, 59, 481},   {4208, -1, true, 131, 290, 134, 410},
    {4209, -1, true, 131, 305, 134, 425}, {4210, -1, true, 131, 320, 134, 440}, {3986, -1, true, -1, -1, 222, 375},
    {4212, -1, true, 182, 385, 264, 506}, {4213, -1, true, 182, 400, 264, 521}, {4214, -1, true, 231, 360, 314, 481},
    {4215, -1, true, 288, 385, 369, 505}, {4216, -1, true, 288, 400, 369, 520}, {4217, -1, true, 354, 275, 449, 401},
    {4218, -1, true, 354, 290, 449, 416}, {4219, -1, true, 354, 305, 449, 431}, {4220, -1, true, 354, 320, 449, 446},
    {4221, -1, true, 449, 400, 534, 520}, {3987, -1, true, -1, -1, 572, 375},   {4211, -1, true, 507, 290, 674, 410},
    {4209, -1, true, 507, 305, 674, 425}, {4210, -1, true, 507, 320, 674, 440}, {4222, -1, true, 586, 360, 744, 481},
};

// The label of the key bound to the command in slot 1, or the unbound text.
const char16_t* KeyLabel(u32 command) {
  // A key that is bound but has no name also falls back to the unbound text, so the result can go
  // straight into a format.
  if (KeyBindingGetKey(command, 1) < 0) return UIString(kUnbound);
  const char16_t* name = KeyBindingGetKeyName(command, 1);
  return name ? name : UIString(kUnbound);
}

void DrawSheetText(const Text& t, bool large) {
  const i32 x = large ? t.largeX : t.x, y = large ? t.largeY : t.y;
  // Drops the rows marked -1, such as string 3986 in the small layout, before they are formatted
  // or measured.
  if (x < 0) return;
  char16_t text[100] = {};
  if (t.command >= 0)
    TextFormatString(t.string, text, 100, {TextArgText(KeyLabel(static_cast<u32>(t.command)))});
  const char16_t* shown = t.command >= 0 ? text : UIString(t.string);
  // Centring moves the start left by half the width: a text 80 wide centred on 305 starts at 265.
  VqWinDrawText(shown, t.centred ? x - VqWinGetTextWidth(shown) / 2 : x, y, 0, 0);
}

// The help button's box, bottom right above the control panel.
bool InButton() {
  i32 w = 0, h = 0;
  UIGetScreenSize(&w, &h);
  const i32 x = GetMouseX(), y = GetMouseY();
  // At 800 x 600 the box covers x 725 to 760 and y 404 to 440, edges included.
  return x >= w - 75 && x <= w - 40 && y >= h - 196 && y <= h - 160;
}

// Updates the cached value along with the stored one, so HelpIsMenuSeen returns 1 at once without
// another read.
void SaveSeen() {
  gSeen = 1;
  KRegSaveValue(kProductKey, kSeenValue, KREG_FLAG_USER_ONLY, 1);
}

}  // namespace

u32 HelpIsMenuSeen() {
  // The registry is read once and the answer kept, since HelpOverlayDraw asks on its draws. A
  // value that fails to load counts as 0 and is cached as such.
  if (gSeen < 0) {
    u32 value = 0;
    gSeen = KRegLoadValue(kProductKey, kSeenValue, KREG_FLAG_USER_ONLY, &value) ? value : 0;
  }
  return static_cast<u32>(gSeen);
}

void HelpResetMenuSeen() { gSeen = -1; }

void HelpScreenDrawBorder() {
  // The border depends on the resolution, so the old one is released before the matching one is
  // loaded; without this each call would leak an image. The bullets serve both layouts and load
  // only once.
  FreeImage(&gBorder);
  gBorder = LoadUIImage(Large() ? "menu\\800helpborder" : "menu\\helpborder");
  if (!gWhiteBullet) gWhiteBullet = LoadUIImage("menu\\helpwhitebullet");
  if (!gYellowBullet) gYellowBullet = LoadUIImage("menu\\helpyellowbullet");
}

void HelpScreenDrawBackground() {
  i32 w = 0, h = 0;
  UIGetScreenSize(&w, &h);
  // Stops 49 rows above the bottom edge, leaving the control panel strip undarkened.
  GfxDrawRectangle(0, 0, w, h - 49, 0, 1);
}

void HelpScreenDraw() {
  // Tested on each draw, so a mini panel found off while the sheet is up is turned on. The sheet's
  // pointers need it, and the flag lets HelpScreenClose undo it.
  if (!GetUIStateUnchecked(UIStateMiniPanel)) {
    SetUIState(UIStateMiniPanel, 0, 0);
    gOpenedMiniPanel = true;
  }
  i32 w = 0, h = 0;
  UIGetScreenSize(&w, &h);
  const bool large = Large();
  if (gBorder) {
    if (large) {
      // The position's index is the frame number, so the entries must keep the order of the
      // image's frames; the large border has seven frames and the small one eight.
      const i32 at[][2] = {{0, 256}, {0, 512}, {66, 20}, {322, 20}, {535, 256}, {780, 256}, {780, 512}};
      for (u32 f = 0; f < 7; ++f) VqWinDrawCelFrame(gBorder, f, at[f][0], at[f][1], kBlend);
    } else {
      const i32 at[][2] = {{0, 256}, {256, 256}, {0, h - 48}, {256, h - 48}, {320, 256}, {576, 256}, {320, h - 48}, {576, h - 48}};
      for (u32 f = 0; f < 8; ++f) VqWinDrawCelFrame(gBorder, f, at[f][0], at[f][1], kBlend);
    }
  }
  if (CelFile* cel = UIGetBuySellButtonCel()) VqWinDrawCelFrame(cel, gClosePressed ? 11 : 10, CloseX(), 56, kBlend);
  // One bullet for each of the eight left-aligned rows in kTexts: bullets at y 73, 93 up to 213
  // sit 5 pixels above text positions 78, 98 up to 218.
  if (gYellowBullet)
    for (i32 i = 0; i < 8; ++i) VqWinDrawCelFrame(gYellowBullet, 0, 104, 73 + 20 * i, kBlend);
  // The two tables differ in length, nine against eleven entries, so the count is passed along.
  // Each line is drawn twice, one pixel apart, to make it two pixels wide.
  auto pointers = [&](const Pointer* p, u32 n) {
    for (u32 i = 0; i < n; ++i) {
      if (gWhiteBullet) VqWinDrawCelFrame(gWhiteBullet, 0, p[i].bx, p[i].by, kBlend);
      DrawLine(p[i].bx + 3, p[i].y1, p[i].bx + 3, p[i].y2, 255, 255);
      DrawLine(p[i].bx + 4, p[i].y1, p[i].bx + 4, p[i].y2, 255, 255);
    }
  };
  if (large)
    pointers(kPointersLarge, std::size(kPointersLarge));
  else
    pointers(kPointersSmall, std::size(kPointersSmall));
  const FontId before = VqWinGetFont();
  for (u32 i = 0; i < std::size(kTexts); ++i) {
    if (i == 2) VqWinSetFont(5);
    DrawSheetText(kTexts[i], large);
  }
  VqWinSetFont(before);
}

// Covers the overlay's button images too; each one is loaded again by the next draw that needs it.
void HelpScreenFree() {
  FreeImage(&gBorder);
  FreeImage(&gWhiteBullet);
  FreeImage(&gYellowBullet);
  FreeImage(&gLevelUpButton);
  FreeImage(&gSocket);
}

void HelpScreenClose() {
  gClosePressed = false;
  if (!gOpenedMiniPanel) return;
  // Cleared before the state changes, so a nested or repeated call finds nothing left to close.
  gOpenedMiniPanel = false;
  SetUIState(UIStateMiniPanel, 1, 0);
}

void HelpScreenOnLeftButtonDown(void* message) {
  Handled(message);
  if (InClose(GetMouseX(), GetMouseY()))
    gClosePressed = true;
  else
    ClientClearMouseHeld();
}

void HelpScreenOnLeftButtonUp(void* message) {
  Handled(message);
  // Closing takes a press and a release that both fall in the box; letting go elsewhere cancels
  // the click.
  if (gClosePressed && InClose(GetMouseX(), GetMouseY())) {
    gClosePressed = false;
    // Mode 2 flips the state: here it closes the help, and in HelpOverlayOnLeftButtonUp the same
    // call opens it.
    SetUIState(UIStateHelp, 2, 0);
    HelpScreenClose();
    return;
  }
  gClosePressed = false;
  ClientClearMouseHeld();
}

void HelpScreenOnEscape(void* message) {
  Handled(message);
  SetUIState(UIStateHelp, 1, 0);
  HelpScreenClose();
}

// Swallows typed characters while the sheet is up.
void HelpScreenOnChar(void* message) { Handled(message); }

void HelpOverlayDraw() {
  // Any one of these panels being open hides the button, and the flag makes both mouse handlers
  // ignore the place where it would be.
  for (u32 s : {UIStateSkillTree, UIStateSkillSelect, UIStateInventory, UIStateShop, UIStateTrade, UIStateStash})
    if (GetUIStateUnchecked(s)) {
      gButtonHidden = true;
      return;
    }
  gButtonHidden = false;
  if (HelpIsMenuSeen()) {
    // Once the help has been seen the overlay turns its own state off, so nothing else has to
    // remove it.
    SetUIState(UIStateHelpOverlay, 1, 0);
    return;
  }
  i32 w = 0, h = 0;
  UIGetScreenSize(&w, &h);
  std::u16string caption = UIString(kCaption);
  // Slot 1 is named before slot 0 and empty slots are passed over; with neither bound the caption
  // stands alone.
  for (u32 slot : {1u, 0u}) {
    if (KeyBindingGetKey(kHelpCommand, slot) < 0) continue;
    char16_t piece[30] = {};
    TextFormatString(kKeyPiece, piece, 30, {TextArgText(KeyBindingGetKeyName(kHelpCommand, slot))});
    caption += piece;
  }
  // Centred on w - 58, the middle of the button's box: a caption 60 wide starts at w - 88.
  VqWinDrawText(caption.c_str(), w - VqWinGetTextWidth(caption.c_str()) / 2 - 58, h - 197, 0, 0);
  if (!gSocket) gSocket = LoadUIImage("Panel\\Levelsocket");
  if (!gLevelUpButton) gLevelUpButton = LoadUIImage("Panel\\Level");
  if (gSocket) VqWinDrawCelFrame(gSocket, 0, w - 75, h - 160, kBlend);
  if (gLevelUpButton) VqWinDrawCelFrame(gLevelUpButton, gButtonPressed ? 1 : 0, w - 72, h - 164, kBlend);
}

void HelpOverlayOnLeftButtonDown(void* message) {
  // A press off the button is left unhandled, so it still reaches whatever else listens for it.
  if (gButtonHidden || !InButton()) return;
  gButtonPressed = true;
  Handled(message);
}

void HelpOverlayOnLeftButtonUp(void* message) {
  if (gButtonHidden || !InButton()) return;
  SetUIState(UIStateHelpOverlay, 1, 0);
  SetUIState(UIStateHelp, 2, 0);
  SaveSeen();
  gButtonPressed = false;
  Handled(message);
}
