// Stand-ins of the panels not built yet (see the header): each is replaced
// by its panel's own code when that panel lands.
#include "VqClient/UI/PanelStandIns.h"

#include <map>
#include <utility>

#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UI/Panel.h"
#include "VqClient/UI/SkillDesc.h"
#include "VqClient/UI/UIPanels.h"
#include "VqClient/UI/UIShared.h"
#include "VqClient/UI/UIStandIn.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/inv.h"
#include "VqClient/UI/npcmenu.h"
#include "VqWin/Src/VqWinImage.h"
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
u32 GoldDialogExists() { return 0; }
void DialogDraw() {}

namespace {

u32 gClosePressed = 0;  // the close button held down in a stand-in panel

bool AboveControlPanel(i32 y) { return y <= UIGetControlPanelTop(); }

// A press on the close button arms it; every press above the control panel
// stays the panel's. inPanel tells which presses the panel keeps.
template <typename InPanel, typename OnClose>
void PanelPress(void* message, InPanel inPanel, OnClose onClose) {
  i32 x = 0, y = 0;
  CtrlPanelMessagePoint(message, &x, &y);
  gClosePressed = 0;
  if (onClose(x, y)) {
    gClosePressed = 1;
    CtrlPanelConsume(message);
    return;
  }
  if (inPanel(x, y)) CtrlPanelConsume(message);
}

// A release on the armed close button closes; the panel keeps the rest.
template <typename InPanel, typename OnClose, typename Close>
void PanelRelease(void* message, InPanel inPanel, OnClose onClose, Close close) {
  i32 x = 0, y = 0;
  CtrlPanelMessagePoint(message, &x, &y);
  const bool armed = gClosePressed != 0;
  gClosePressed = 0;
  if (armed && onClose(x, y)) {
    close();
    return;
  }
  if (inPanel(x, y)) CtrlPanelConsume(message);
}

bool InLeftHalf(i32 x, i32 y) {
  i32 w = 640, h = 480;
  ClientGetScreenSize(&w, &h);
  return x >= UIGetPanelOffsetX() && x < w / 2 && y >= UIGetPanelOffsetY() && AboveControlPanel(y);
}
void CloseState(u32 state) { SetUIState(state, 1, 0); }

}  // namespace

bool CharacterPanelPointInClose(i32 x, i32 y) {
  i32 w = 640, h = 480;
  ClientGetScreenSize(&w, &h);
  const i32 px = UIGetPanelOffsetX(), py = UIGetPanelOffsetY() + h - 480;
  return px + 128 <= x && x <= px + 160 && py + 388 <= y && y <= py + 420;
}

void CharacterPanelDraw() {
  i32 w = 640, h = 480;
  ClientGetScreenSize(&w, &h);
  const i32 px = UIGetPanelOffsetX(), py = UIGetPanelOffsetY() + h - 480;
  if (CelFile* cel = UIGetBuySellButtonCel()) VqWinDrawCelFrame(cel, gClosePressed ? 11 : 10, px + 128, py + 420, 5);
}

void CharacterPanelOnLeftButtonDown(void* m) { PanelPress(m, InLeftHalf, CharacterPanelPointInClose); }
void CharacterPanelOnLeftButtonUp(void* m) {
  PanelRelease(m, InLeftHalf, CharacterPanelPointInClose, [] { CloseState(UIStateCharacter); });
}

namespace {
std::map<const Unit*, std::pair<u32, u32>> gDrawMarks;
}  // namespace
void ClientUnitSetDrawMarkA(Unit* unit, u32 value) { gDrawMarks[unit].first = value; }
void ClientUnitSetDrawMarkB(Unit* unit, u32 value) { gDrawMarks[unit].second = value; }
u32 ClientUnitGetDrawMarkA(Unit* unit) { return gDrawMarks.count(unit) ? gDrawMarks[unit].first : 0; }
u32 ClientUnitGetDrawMarkB(Unit* unit) { return gDrawMarks.count(unit) ? gDrawMarks[unit].second : 0; }

u32 HireablesIconsShown() {
  Unit* player = GetPlayerUnit();
  return player && RosterFindPetId(player, 7, 0) != ~0u ? 1 : 0;
}

void GoldDialogClose() {}
void KeyConfigSetActive(u32) {}
void KeyConfigEndCapture() {}
void QuestLogClose() {}
void QuestNoticeClose() {}
void WaypointsClose() {}
void PartyPanelRebuild() {}
void PartyPanelClose() {}
void HelpScreenClose() {}
void HirelingsInitColors(u32) {}

void BuildDialogWidgets(u32 dialog) { UIStandInNote("BuildDialogWidgets", dialog); }
void ItemUsePanelClose() { UIStandInNote("ItemUsePanelClose", 0); }
