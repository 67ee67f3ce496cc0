// The panels as the client core calls them: UI states, the loading screen,
// the in-game interface, chat and the automap.
#pragma once

#include "Platform/PlatTypes.h"

inline constexpr u32 UI_STATE_GAME_MENU = 9;
inline constexpr u32 UI_STATE_PAUSE = 11;
inline constexpr u32 UI_STATE_ACTIVATE = 13;

// Nonzero while state n is open.
u32 GetUIStateUnchecked(u32 state);
u32 SetUIState(u32 state, u32 mode, u32 argument);
// Test hook: opens or closes a state as the panels would.
void UISetStateForTest(u32 state, u32 open);
u32 UICloseAllPanels(u32 withAutomap, u32 flag);
void UIDrawLoadingScreen(u32 flag);
u32 UIGetLoadingScreenDraws();
void UIInitGameScreen();
void UIInitPanels(void* pool);
void UIFreePanels();
void UIFreePanelImages();
void UIRelayout();
u32 UIGetRelayoutCount();
void UICheckFrameState();
void UIUpdateViewOrigin();
void DrawUI();
void ChatInit();
void ChatUpdate();
void AutomapUpdate();
void AutomapRecenter(u32 force);
