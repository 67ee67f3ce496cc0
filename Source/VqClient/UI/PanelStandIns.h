// Stand-ins of the panels the UI states open but that are not built yet:
// their input handlers consume nothing and their hooks do nothing.
// The control panel, mini panel and belt wait for "Control panel, panel text
// routines, belt and level-up buttons"; the others for their panel issues.
#pragma once

#include "Platform/PlatTypes.h"

#define VQ_PANEL_STAND_IN_HANDLERS(X)                                                                         \
  X(ControlPanelOnLeftButtonDown) X(ControlPanelOnLeftButtonUp) X(ControlPanelOnMouseMove)                   \
  X(ControlPanelOnRightButtonDown) X(InventoryOnLeftButtonDown) X(InventoryOnLeftButtonUp)                   \
  X(InventoryOnRightButtonDown) X(InventoryOnMouseMove) X(CharacterPanelOnLeftButtonDown)                    \
  X(CharacterPanelOnLeftButtonUp) X(SkillSelectOnLeftButtonDown) X(SkillTreeOnLeftButtonDown)                \
  X(SkillTreeOnLeftButtonUp) X(NewStatsButtonOnLeftButtonDown) X(NewStatsButtonOnLeftButtonUp)               \
  X(NewSkillsButtonOnLeftButtonDown) X(NewSkillsButtonOnLeftButtonUp) X(GameMenuOnLeftButtonDown)            \
  X(GameMenuOnLeftButtonUp) X(GameMenuOnDown) X(GameMenuOnUp) X(GameMenuOnLeft) X(GameMenuOnRight)           \
  X(GameMenuOnEnter) X(KeyConfigOnButtonDown) X(KeyConfigOnButtonUp) X(KeyConfigOnDown) X(KeyConfigOnUp)     \
  X(KeyConfigOnLeft) X(KeyConfigOnRight) X(KeyConfigOnEnter) X(KeyConfigOnDelete) X(KeyConfigOnEscape)       \
  X(KeyConfigOnMouseWheel) X(InvPanelsOnRightButtonDown) X(ShopOnLeftButtonDown) X(ShopOnLeftButtonUp)       \
  X(ShopOnMouseMove) X(ShopOnClearScreenKey) X(InvPanelsOnEnter) X(InvPanelsOnSwapWeaponsKey)                \
  X(QuestLogOnButtonDown) X(QuestLogOnButtonUp) X(QuestLogOnClearScreenKey) X(TextWindowOnButtonDown)        \
  X(QuestNoticeOnButtonDown) X(QuestNoticeOnButtonUp) X(HireListOnF11) X(WaypointsOnButtonDown)              \
  X(WaypointsOnButtonUp) X(WaypointsOnChar) X(MiniPanelOnLeftButtonDown) X(MiniPanelOnLeftButtonUp)          \
  X(PartyPanelOnLeftButtonDown) X(PartyPanelOnLeftButtonUp) X(TradeOnRightButton) X(TradeOnLeftButtonDown)   \
  X(TradeOnLeftButtonUp) X(TradeOnMouseMove) X(TradeOnClearScreenKey) X(TradeOnShowBeltKey)                  \
  X(StashOnLeftButtonDown) X(StashOnLeftButtonUp) X(StashOnMouseMove) X(StashOnClearScreenKey)               \
  X(CubeOnLeftButtonDown) X(CubeOnLeftButtonUp) X(CubeOnMouseMove) X(CubeOnClearScreenKey)                   \
  X(BeltOnClearScreenKey) X(HelpScreenOnLeftButtonDown) X(HelpScreenOnLeftButtonUp) X(HelpScreenOnEscape)    \
  X(HelpScreenOnChar) X(HelpOverlayOnLeftButtonDown) X(HelpOverlayOnLeftButtonUp)                            \
  X(HirelingDisplayOnLeftButtonDown) X(HirelingDisplayOnMouseMove) X(HirelingDisplayOnRightButtonDown)       \
  X(HirelingInventoryOnLeftButtonDown) X(HirelingInventoryOnLeftButtonUp) X(HirelingInventoryOnMouseMove)    \
  X(ScrollMessageOnLeftButtonDown) X(ScrollMessageOnMouseMove)

#define VQ_PANEL_DECLARE_HANDLER(name) void name(void* params);
VQ_PANEL_STAND_IN_HANDLERS(VQ_PANEL_DECLARE_HANDLER)
#undef VQ_PANEL_DECLARE_HANDLER

// The hooks the UI states run on open and close.
void InventoryResetPanel();
void InvResetSelection();
void GoldDialogClose();
void SkillTreeClearHighlights();
void ChatOpen();
void ChatClose();
void ChatClearLine();
void NpcMenuClose();
u32 NpcMenuGetActiveNpcId();
u32 DialogGetOpenCount();
void KeyConfigSetActive(u32 active);
void KeyConfigEndCapture();
void ShopOpen();
void QuestLogClose();
void TextWindowClose();
void QuestNoticeClose();
void WaypointsClose();
void PartyPanelRebuild();
void PartyPanelClose();
void TradeOpen();
void TradeInventoryOpen();
u32 TradeIsWaiting();
void TradeClose(u32 flag);
void MessageLogOpen();
void MessageLogClose();
void StashOpen();
void StashClose();
void CubeOpen();
void CubeClose();
void HelpScreenClose();
void TextClearMessageLines();
// The automap's centring offset the arrow keys move.
void AutomapGetCentreOffset(i32* x, i32* y);
void AutomapSetCentreOffset(i32 x, i32 y);
