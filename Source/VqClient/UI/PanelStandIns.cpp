// Stand-ins of the panels not built yet (see the header): each is replaced
// by its panel's own code when that panel lands.
#include "VqClient/UI/PanelStandIns.h"

#include <map>
#include <utility>

#include "VqClient/UI/SkillDesc.h"
#include "VqClient/UI/UIShared.h"
#include "VqClient/UI/UIStandIn.h"
#include "VqCommon/QuestRecord/QuestRecord.h"

#define VQ_PANEL_DEFINE_HANDLER(name) \
  void name(void*) {}
VQ_PANEL_STAND_IN_HANDLERS(VQ_PANEL_DEFINE_HANDLER)
#undef VQ_PANEL_DEFINE_HANDLER

#define VQ_PANEL_DEFINE_STEP(name) \
  void name() {}
VQ_PANEL_STAND_IN_STEPS(VQ_PANEL_DEFINE_STEP)
#undef VQ_PANEL_DEFINE_STEP

void TextOnResolutionChange() { UIStandInNote("TextOnResolutionChange", 0); }
void NpcMenuOnResolutionChange() { UIStandInNote("NpcMenuOnResolutionChange", 0); }
void UIDrawHoverUnitInfo(Unit*) {}
u32 GoldDialogExists() { return 0; }
void DialogDraw() {}

namespace {
std::map<const Unit*, std::pair<u32, u32>> gDrawMarks;
}  // namespace
void ClientUnitSetDrawMarkA(Unit* unit, u32 value) { gDrawMarks[unit].first = value; }
void ClientUnitSetDrawMarkB(Unit* unit, u32 value) { gDrawMarks[unit].second = value; }
u32 ClientUnitGetDrawMarkA(Unit* unit) { return gDrawMarks.count(unit) ? gDrawMarks[unit].first : 0; }
u32 ClientUnitGetDrawMarkB(Unit* unit) { return gDrawMarks.count(unit) ? gDrawMarks[unit].second : 0; }

namespace {
i32 gAutomapOffsetX = 0, gAutomapOffsetY = 0;
}  // namespace

void GoldDialogClose() {}
void ChatOpen() {}
void ChatClose() {}
void ChatClearLine() {}
void KeyConfigSetActive(u32) {}
void KeyConfigEndCapture() {}
void ShopOpen() {}
void QuestLogClose() {}
void QuestNoticeClose() {}
void WaypointsClose() {}
void PartyPanelRebuild() {}
void PartyPanelClose() {}
void TradeOpen() {}
void TradeInventoryOpen() {}
u32 TradeIsWaiting() { return 0; }
void TradeClose(u32) {}
void StashOpen() {}
void StashClose() {}
void CubeOpen() {}
void CubeClose() {}
void HelpScreenClose() {}
void HirelingsInitColors(u32) {}
void AutomapGetCentreOffset(i32* x, i32* y) {
  if (x) *x = gAutomapOffsetX;
  if (y) *y = gAutomapOffsetY;
}
void AutomapSetCentreOffset(i32 x, i32 y) {
  gAutomapOffsetX = x;
  gAutomapOffsetY = y;
}

u32 ShopIsBrowseMode() { return 0; }
u32 NpcShopGetPriceText(Unit*, char16_t* out, u32 size) {
  if (out && size) out[0] = 0;
  return 0;
}
u32 NpcShopIsGamble() { return 0; }
u32 TradeIsRequestPending() { return 0; }
u32 NpcShopTransaction(Unit*, Unit*, i32, i32) { return 0; }
void NpcShopBackToBrowse() { UIStandInNote("NpcShopBackToBrowse", 0); }
void TradeWithdraw() { UIStandInNote("TradeWithdraw", 0); }
void BuildDialogWidgets(u32 dialog) { UIStandInNote("BuildDialogWidgets", dialog); }
void ItemUsePanelClose() { UIStandInNote("ItemUsePanelClose", 0); }
