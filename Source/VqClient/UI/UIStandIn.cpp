// Stand-ins of the panels until the panels issue builds them: every panel and
// UI state stays closed (tests may open one), nothing is drawn.
#include "VqClient/UI/UIStandIn.h"

#include <utility>


void UIInitGameScreen() {}
void UICheckFrameState() {}

namespace {
std::vector<std::string> gCalls;
void Note(const char* what, i64 value) { gCalls.push_back(std::string(what) + " " + std::to_string(value)); }
}  // namespace

std::vector<std::string> UITakeStandInCalls() { return std::exchange(gCalls, {}); }
void UIStandInNote(const char* what, i64 value) { Note(what, value); }
