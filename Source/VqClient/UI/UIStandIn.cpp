// Stand-ins of the panels until the panels issue builds them: every panel and
// UI state stays closed (tests may open one), nothing is drawn.
#include "VqClient/UI/UIStandIn.h"

#include <utility>


namespace {
u32 gLoadingDraws = 0;
}  // namespace

void UIDrawLoadingScreen(u32) { ++gLoadingDraws; }
u32 UIGetLoadingScreenDraws() { return gLoadingDraws; }
void UIInitGameScreen() {}
void UICheckFrameState() {}

namespace {
std::vector<std::string> gCalls;
void Note(const char* what, i64 value) { gCalls.push_back(std::string(what) + " " + std::to_string(value)); }
}  // namespace

void HirelingDisplayCycle() { Note("HirelingDisplayCycle", 0); }
// Nothing is drawn of the game menu yet: it does not open, so it never holds
// a single-player game for a menu nobody sees. The opening's check runs as
// the menu's own opening would: there a dead player's key asks to be raised.
void GameMenuOpen(u32 remember, u32) {
  Note("GameMenuOpen", remember);
  UIStateCheckOpen(UIStateGameMenu, 0);
}
void GameMenuClose(u32) { SetUIState(UIStateGameMenu, 1, 0); }
std::vector<std::string> UITakeStandInCalls() { return std::exchange(gCalls, {}); }
void UIStandInNote(const char* what, i64 value) { Note(what, value); }
