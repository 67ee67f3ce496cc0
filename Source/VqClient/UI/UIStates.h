// The in-game panels as 38 numbered UI states, open or closed, and the one
// switch that opens, closes and toggles them: the conflict table, each
// state's input table, its open and close hooks and the view shift.
#pragma once

#include "Platform/PlatTypes.h"

enum UIState : u32 {
  UIStateControlPanel = 0,
  UIStateInventory = 1,
  UIStateCharacter = 2,
  UIStateSkillSelect = 3,
  UIStateSkillTree = 4,
  UIStateChat = 5,
  UIStateNewStats = 6,
  UIStateNewSkills = 7,
  UIStateNpcMenu = 8,
  UIStateGameMenu = 9,
  UIStateAutomap = 10,
  UIStateKeyConfig = 11,
  UIStateShop = 12,
  UIStateShowItems = 13,
  UIStateItemUse = 14,
  UIStateQuestLog = 15,
  UIStateTextWindow = 16,
  UIStateQuestNotice = 17,
  UIStateCinematic = 18,
  UIStateHireList = 19,
  UIStateWaypoints = 20,
  UIStateMiniPanel = 21,
  UIStateParty = 22,
  UIStateTrade = 23,
  UIStateMessageLog = 24,
  UIStateStash = 25,
  UIStateCube = 26,
  UIStateBelt = 31,
  UIStateHelp = 33,
  UIStateHelpOverlay = 34,
  UIStateHirelingDisplay = 35,
  UIStateHirelingInventory = 36,
  UIStateScrollMessage = 37,
};
inline constexpr u32 UI_STATE_COUNT = 38;

// A state of 38 or more halts.
u32 GetUIState(u32 state);
// Without the bound check: 0 for a state of 38 or more.
u32 GetUIStateUnchecked(u32 state);
// Mode 0 opens, 1 closes, 2 toggles; 0 when refused. moveCursor 1 lets the
// cursor follow the view shift.
u32 SetUIState(u32 state, u32 mode, u32 moveCursor);
// 1 when a screen point lies on the control panel or on an open panel (a
// covered half, a full-screen panel, a menu, a dialog's box): a press or
// release there is the panel's and never reaches the world.
u32 UIPanelsHoldPoint(i32 x, i32 y);
// The conflict check; allows at once unless the call opens a closed state.
u32 UIStateCheckOpen(u32 state, u32 mode);
// 1 when at least one state was taken up for closing.
u32 UICloseAllPanels(u32 includeAutomap, u32 moveCursor);
void UIStateOnOpen(u32 state);
void UIStateOnClose(u32 state);
// The panels' load step: all closed, then the control panel, the mini panel
// and the help overlay opened; the free step closes the control panel.
void UIStatesLoad();
void UIStatesFree();
void UIOpenMiniPanelAtLoad();
// The draw pass's help screen: opened again after close-all through the
// conflict check and the alive test, its table registered, without its hook.
void UIStateReopenHelp();
void KeyConfigRegisterInput();
void UIAutomapInputEnable(u32 enable);
void UIReopenLockoutReset();
void UIReopenLockoutArm();
void UIReopenLockoutStamp();
void UIRefreshHover();
// The rebound rows of the panels with rebound keys: 12, 15, 23, 25, 26, 31.
// The virtual key of a row of the state's table (-1 when none).
i32 UIPanelTableKey(u32 state, u32 row);
void UIPanelBindKeysForState(u32 state);
// The state's input tables (up to two) and their rows, null when none.
struct WindowMessageHandler;
const WindowMessageHandler* UIPanelInputTable(u32 state, u32 which, u32* count);

void TradeOnClearMessagesKey(void* params);
void AutomapOnUp(void* params);
void AutomapOnDown(void* params);
void AutomapOnLeft(void* params);
void AutomapOnRight(void* params);
void AutomapOnEnd(void* params);
