// Stand-ins of the panels the UI states open but that are not built yet:
// their input handlers consume nothing and their hooks do nothing.
// Each waits for its own panel's issue.
#pragma once

#include "Platform/PlatTypes.h"

#define VQ_PANEL_STAND_IN_HANDLERS(X)                                                                         \
  X(InventoryOnLeftButtonDown) X(InventoryOnLeftButtonUp)                   \
  X(InventoryOnRightButtonDown) X(InventoryOnMouseMove) X(CharacterPanelOnLeftButtonDown)                    \
  X(CharacterPanelOnLeftButtonUp) X(SkillSelectOnLeftButtonDown) X(SkillTreeOnLeftButtonDown)                \
  X(SkillTreeOnLeftButtonUp) X(GameMenuOnLeftButtonDown)            \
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
  X(HelpScreenOnLeftButtonDown) X(HelpScreenOnLeftButtonUp) X(HelpScreenOnEscape)    \
  X(HelpScreenOnChar) X(HelpOverlayOnLeftButtonDown) X(HelpOverlayOnLeftButtonUp)                            \
  X(HirelingDisplayOnLeftButtonDown) X(HirelingDisplayOnMouseMove) X(HirelingDisplayOnRightButtonDown)       \
  X(HirelingInventoryOnLeftButtonDown) X(HirelingInventoryOnLeftButtonUp) X(HirelingInventoryOnMouseMove)    \
  X(ScrollMessageOnLeftButtonDown) X(ScrollMessageOnMouseMove)

#define VQ_PANEL_DECLARE_HANDLER(name) void name(void* params);
VQ_PANEL_STAND_IN_HANDLERS(VQ_PANEL_DECLARE_HANDLER)
#undef VQ_PANEL_DECLARE_HANDLER

// The panels' load, free and draw steps the panel pass runs.
#define VQ_PANEL_STAND_IN_STEPS(X)                                                                            \
  X(MiniPanelLoad) X(TextLoad) X(HirelingsLoad) X(NpcMenuLoad)            \
  X(AutomapInit) X(WaypointsLoad) X(TradeReset) X(GoldDialogClearSlots) X(InventoryLoad) X(ItemUseLoad)      \
  X(InventoryLoadBackgrounds) X(QuestLogLoad) X(MenusLoad) X(KeyConfigLoad)  \
  X(CharacterPanelFree) X(SkillTreeFree) X(TextFree) X(MiniPanelFree) X(HelpScreenFree)  \
  X(HirelingsFree) X(NpcMenuFree) X(AutomapShutdown) X(WaypointsFree) X(InventoryFree)        \
  X(ItemUseFree) X(QuestLogFree) X(InventoryFreeBackgrounds) X(MenusFree)    \
  X(KeyConfigFree) X(PartyPanelLoadPictures) X(CharacterPanelLoadTexts) X(SkillTreeLoadBackground)           \
  X(SkillIconsLoad) X(InventoryLoadPlayer) X(QuestLogLoadPlayer) X(HirelingPopupLoadSetting)     \
  X(AlwaysRunLoadSetting) X(PartyPanelFreePictures) X(SkillTreeFreePictures) X(SkillIconsFree)               \
  X(QuestLogFreePlayer) X(NpcMenuFreePlayer) X(TextFreePlayer) X(HirelingListsFree) X(AlwaysRunSaveSetting)  \
  X(MenuDraw) X(KeyConfigDraw) X(HirelingDisplayDraw)                      \
  X(AutomapDraw) X(HirelingPanelsUpdate) X(HireListDraw)                        \
  X(HirelingInventoryDraw) X(ScrollMessageDraw) X(QuestLogDraw) X(InventoryDraw) X(TradeDraw)                \
  X(SkillTreeDraw) X(CharacterPanelDraw) X(PartyPanelDraw) X(TextWindowDraw) X(WaypointsDraw)                \
  X(HelpScreenDrawBorder) X(HelpScreenDrawBackground) X(SkillSelectDraw)      \
  X(HelpOverlayDraw) X(QuestNoticeDraw)                \
  X(MiniPanelDraw) X(ChatDraw) X(HelpScreenDraw) X(ShowItemsDraw) X(NpcMenuDraw) X(ItemUseDraw)              \
  X(UIDrawHoverTitles) X(UIDrawNameLabel) X(UIDrawMonsterTitle)                 \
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

// What the control panel and the belt ask of panels not built yet.
struct Skill;
struct SkillsRecord;
struct CelFile;
// Until skill selection and hot keys: the icon, its colour state, its draw
// in a panel button and its two tooltips; the skill's quantity field.
CelFile* SkillIconGetCel(const SkillsRecord* row);
u32 SkillIconGetColour(Unit* unit, Skill* skill);
void SkillIconDrawForPanel(CelFile* icon, const SkillsRecord* row, i32 owner, i32 charges, u32 state, i32 x, i32 y,
                           u32 isLeft);
void SkillIconShowTooltip(const SkillsRecord* row, u32 state, i32 level, i32 charges, i32 x, i32 y);
void SkillShowQuantityTooltip(const SkillsRecord* row, i32 quantity, i32 x, i32 y);
i32 SkillsGetField30(const Skill* skill);
// Until the inventory panel: the cancel of an item being applied (cursor
// state 6).
void CancelUseCursor();
// Until NPC talk and quest speech, shop grid, shop transactions: the
// shop's browse mode, an item's price text (no answer) and whether the shop
// shows its gamble stock.
u32 ShopIsBrowseMode();
u32 NpcShopGetPriceText(Unit* item, char16_t* out, u32 size);
u32 NpcShopIsGamble();
u32 NpcMenuIsMenuOpen();
// Until the scroll text window.
void TextOpenScrollWindow(Unit* item);
// Until trade.
u32 TradeIsRequestPending();
// Until the client unit sounds: a player's speech and a unit's event sound.
void UnitSndPlayerSpeech(Unit* unit, u32 speech);
void UnitSndPlayEventSound(u32 unitId, u32 sound);
