// The panels as the client core calls them: UI states, the loading screen,
// the in-game interface, chat and the automap.
#pragma once

#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

#include "VqClient/UI/Automap.h"
#include "VqClient/UI/AutomapDraw.h"
#include "VqClient/UI/Chat.h"
#include "VqClient/UI/UIStates.h"

void UIInitGameScreen();
void UICheckFrameState();

// ---- what the key commands and the mouse ask of the panels ----
struct Unit;
// The stand-ins' calls in order ("QuestLogToggle 1", ...), taken by tests.
std::vector<std::string> UITakeStandInCalls();
// Adds "WHAT VALUE" to those calls (the other stand-in files note theirs here).
void UIStandInNote(const char* what, i64 value);
