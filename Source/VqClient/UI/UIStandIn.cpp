// Stand-ins of the panels until the panels issue builds them: every panel and
// UI state stays closed (tests may open one), nothing is drawn.
#include "VqClient/UI/UIStandIn.h"

#include "VqClient/ENGINE/GfxCof.h"

namespace {
constexpr u32 kStates = 38;
u32 gOpen[kStates] = {};
u32 gLoadingDraws = 0;
}  // namespace

u32 GetUIStateUnchecked(u32 state) { return state < kStates ? gOpen[state] : 0; }

u32 SetUIState(u32 state, u32 mode, u32) {
  if (state >= kStates) return 0;
  const u32 before = gOpen[state];
  gOpen[state] = mode == 0 ? 1 : mode == 1 ? 0 : !before;
  return before != gOpen[state];
}

void UISetStateForTest(u32 state, u32 open) {
  if (state < kStates) gOpen[state] = open ? 1 : 0;
}

u32 UICloseAllPanels(u32, u32) {
  u32 closed = 0;
  for (u32& s : gOpen) {
    closed |= s;
    s = 0;
  }
  return closed;
}

void UIDrawLoadingScreen(u32) { ++gLoadingDraws; }
u32 UIGetLoadingScreenDraws() { return gLoadingDraws; }
void UIInitGameScreen() {}
// The game screen's start and end bring the unit graphics of the session up and down.
void UIInitPanels(void*) { GfxInit(GFX_COF_MEMORY_BUDGET); }
void UIFreePanels() { GfxShutdown(); }
void UIFreePanelImages() {}
u32 gRelayouts = 0;
void UIRelayout() { ++gRelayouts; }
u32 UIGetRelayoutCount() { return gRelayouts; }
void UICheckFrameState() {}
void UIUpdateViewOrigin() {}
void DrawUI() {}
void ChatInit() {}
void ChatUpdate() {}
void AutomapUpdate() {}
void AutomapRecenter(u32) {}
