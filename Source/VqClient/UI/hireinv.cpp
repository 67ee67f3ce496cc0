#include "VqClient/UI/hireinv.h"

#include "VqClient/CORE/ClientArchive.h"
#include "VqClient/CORE/ClientMouse.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/UI/Panel.h"
#include "VqClient/UI/UIPanels.h"
#include "VqClient/UI/UIShared.h"
#include "VqClient/UI/UIStates.h"
#include "VqWin/Src/VqWinFont.h"
#include "VqWin/Src/VqWinImage.h"

namespace {

constexpr i32 kFont = 4;
char16_t gText[SCROLL_MESSAGE_TEXT] = {};
u32 gColour = 0;
CelFile* gScroll = nullptr;

}  // namespace

void ScrollMessageShow(const char16_t* text, u32 colour) {
  u32 n = 0;
  if (text)
    for (; text[n] && n + 1 < SCROLL_MESSAGE_TEXT; ++n) gText[n] = text[n];
  gText[n] = 0;
  gColour = colour;
  SetUIState(UIStateScrollMessage, 0, 0);
}

void ScrollMessageDraw() {
  if (!ClientIsExpansionGame()) return;
  if (!gScroll) gScroll = LoadUIImage("menu\\recipescroll");
  UIDrawLeftPanelPicture(gScroll);
  const i32 px = UIGetPanelOffsetX(), py = UIPanelTop();
  const auto font = VqWinSetFont(static_cast<FontId>(kFont));
  VqWinDrawText(gText, px + 80, py + 130, gColour, 0);
  VqWinSetFont(font);
}

void ScrollMessageOnLeftButtonDown(void* message) {
  i32 x = 0, y = 0, w = 0, h = 0;
  CtrlPanelMessagePoint(message, &x, &y);
  UIGetScreenSize(&w, &h);
  if (x < 0 || x > w / 2 || y < 0 || y > h - 49) return;
  SetUIState(UIStateScrollMessage, 1, 0);
  ClientClearMouseHeld();
  CtrlPanelConsume(message);
}

void ScrollMessageOnMouseMove(void*) {}

void ScrollMessageFree() {
  if (gScroll) FreeArchiveFile(gScroll);
  gScroll = nullptr;
}

const char16_t* ScrollMessageGetText() { return gText; }
u32 ScrollMessageGetColour() { return gColour; }
