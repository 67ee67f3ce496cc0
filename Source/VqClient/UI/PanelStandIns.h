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

// The panels' load, free and draw steps the panel pass runs.
#define VQ_PANEL_STAND_IN_STEPS(X)                                                                            \
  X(ControlPanelLoad) X(MiniPanelLoad) X(TextLoad) X(LevelUpLoad) X(HirelingsLoad) X(NpcMenuLoad)            \
  X(AutomapInit) X(WaypointsLoad) X(TradeReset) X(GoldDialogClearSlots) X(InventoryLoad) X(ItemUseLoad)      \
  X(DialogLoad) X(InventoryLoadBackgrounds) X(TextSliderLoad) X(QuestLogLoad) X(MenusLoad) X(KeyConfigLoad)  \
  X(ControlPanelFree) X(CharacterPanelFree) X(SkillTreeFree) X(TextFree) X(MiniPanelFree) X(HelpScreenFree)  \
  X(LevelUpFree) X(HirelingsFree) X(NpcMenuFree) X(AutomapShutdown) X(WaypointsFree) X(InventoryFree)        \
  X(ItemUseFree) X(QuestLogFree) X(InventoryFreeBackgrounds) X(DialogFree) X(TextSliderFree) X(MenusFree)    \
  X(KeyConfigFree) X(PartyPanelLoadPictures) X(CharacterPanelLoadTexts) X(SkillTreeLoadBackground)           \
  X(SkillIconsLoad) X(BeltLoad) X(InventoryLoadPlayer) X(QuestLogLoadPlayer) X(HirelingPopupLoadSetting)     \
  X(AlwaysRunLoadSetting) X(PartyPanelFreePictures) X(SkillTreeFreePictures) X(SkillIconsFree)               \
  X(QuestLogFreePlayer) X(NpcMenuFreePlayer) X(TextFreePlayer) X(HirelingListsFree) X(AlwaysRunSaveSetting)  \
  X(MenuDraw) X(KeyConfigDraw) X(HirelingDisplayDraw) X(ControlPanelDrawDurabilityAlert)                     \
  X(ControlPanelDrawAmmoAlert) X(AutomapDraw) X(HirelingPanelsUpdate) X(HireListDraw)                        \
  X(HirelingInventoryDraw) X(ScrollMessageDraw) X(QuestLogDraw) X(InventoryDraw) X(TradeDraw)                \
  X(SkillTreeDraw) X(CharacterPanelDraw) X(PartyPanelDraw) X(TextWindowDraw) X(WaypointsDraw)                \
  X(HelpScreenDrawBorder) X(HelpScreenDrawBackground) X(ControlPanelDraw) X(SkillSelectDraw) X(BeltDraw)     \
  X(LevelUpButtonsUpdate) X(HelpOverlayDraw) X(NewStatsButtonDraw) X(NewStatsButtonHint)                     \
  X(NewSkillsButtonDraw) X(NewSkillsButtonHint) X(QuestNoticeDraw) X(ControlPanelDrawOrbTexts)               \
  X(MiniPanelDraw) X(ChatDraw) X(HelpScreenDraw) X(ShowItemsDraw) X(NpcMenuDraw) X(ItemUseDraw)              \
  X(ControlPanelDrawOverlays) X(UIDrawHoverTitles) X(UIDrawNameLabel) X(UIDrawMonsterTitle)                 \
  X(ClientEventDrawCountdown) X(UIPanelsUpdateColorsOfPanels)

#define VQ_PANEL_DECLARE_STEP(name) void name();
VQ_PANEL_STAND_IN_STEPS(VQ_PANEL_DECLARE_STEP)
#undef VQ_PANEL_DECLARE_STEP
// The resolution switch's two rebuilds note their calls (UITakeStandInCalls).
void TextOnResolutionChange();
void NpcMenuOnResolutionChange();

struct Unit;
struct ClientView;
// Empty until hover labels land.
void UIDrawHoverUnitInfo(Unit* unit);
// The gold dialog, when one exists, draws with the dialogs.
u32 GoldDialogExists();
void DialogDraw();

// A unit's two draw marks, kept here until the client core keeps them.
void ClientUnitSetDrawMarkA(Unit* unit, u32 value);
void ClientUnitSetDrawMarkB(Unit* unit, u32 value);
u32 ClientUnitGetDrawMarkA(Unit* unit);
u32 ClientUnitGetDrawMarkB(Unit* unit);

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
void StashOpen();
void StashClose();
void CubeOpen();
void CubeClose();
void HelpScreenClose();
void HirelingsInitColors(u32 flag);
// The automap's centring offset the arrow keys move.
void AutomapGetCentreOffset(i32* x, i32* y);
void AutomapSetCentreOffset(i32 x, i32 y);
