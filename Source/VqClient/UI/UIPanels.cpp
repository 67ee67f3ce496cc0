// Panel loading, freeing and the draw pass.
#include "VqClient/UI/UIPanels.h"

#include <cstdio>

#include "Platform/PlatTime.h"
#include "VqClient/CORE/ClientArchive.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/ENGINE/GfxCof.h"
#include "VqClient/GAME/ClientEvents.h"
#include "VqClient/GAME/Select.h"
#include "VqClient/UI/CmdTbl.h"
#include "VqClient/UI/GameMenu.h"
#include "VqClient/UI/Hover.h"
#include "VqClient/UI/LevelUp.h"
#include "VqClient/UI/trade.h"
#include "VqClient/UI/Panel.h"
#include "VqClient/UI/charpanel.h"
#include "VqClient/UI/golddialog.h"
#include "VqClient/UI/PanelStandIns.h"
#include "VqClient/UI/party.h"
#include "VqClient/UI/helpscreen.h"
#include "VqClient/UI/hireportraits.h"
#include "VqClient/UI/keyconfig.h"
#include "VqClient/UI/minipanel.h"
#include "VqClient/UI/SkillTree.h"
#include "VqClient/UI/spellsel.h"
#include "VqClient/UI/ScrollText.h"
#include "VqClient/UI/npcmenu.h"
#include "VqClient/UI/UIOverlays.h"
#include "VqClient/UI/UIShared.h"
#include "VqClient/UI/UIStandIn.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/ViewOrigin.h"
#include "VqClient/UI/Widget.h"
#include "VqClient/UI/dialog.h"
#include "VqClient/UI/inv.h"
#include "VqClient/UI/stashcube.h"
#include "VqClient/UI/text.h"
#include "VqClient/UI/hireinv.h"
#include "VqClient/UI/questlog.h"
#include "VqClient/UI/showitems.h"
#include "VqClient/UI/useitem.h"
#include "VqClient/UI/waypoints.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqWin/Src/VqWinFont.h"
#include "VqWin/Src/VqWinImage.h"
#include "media/VqGfx.h"

namespace {

// Taken by LoadPanels and released by FreePanels. UIPanelsReload does both, so a pointer kept from
// the getters across a reload would refer to a freed picture.
CelFile* gPentspin = nullptr;
CelFile* gFocus = nullptr;
CelFile* gBoxPieces = nullptr;
i32 gOffsetX = 0, gOffsetY = 0;
u32 gPaceStamp = 0;

// The format goes straight to snprintf with one argument, so it must hold exactly one "%s", which
// becomes the data folder.
CelFile* LoadShared(const char* format) {
  char path[260];
  std::snprintf(path, sizeof(path), format, "DATA\\GLOBAL");
  return LoadArchiveFile(path, 0);
}

void FreeShared(CelFile** cel) {
  if (*cel) FreeArchiveFile(*cel);
  *cel = nullptr;
}

bool Open(u32 state) { return GetUIStateUnchecked(state) != 0; }

}  // namespace

namespace {

// Also run by UIPanelsReload in the middle of a game, so the reset steps among the loads (trade,
// gold dialog slots, stash and cube) take effect then too. UIOverlaysReset at the end makes the
// current level count as the first one, so a reload starts no area title timer.
void LoadPanels() {
  CtrlPanelLoad();
  MiniPanelLoad();
  TextLoad();
  LevelUpLoad();
  HireLoad();
  NpcMenuLoad();
  AutomapInit();
  WaypointLoadAll();
  TradeReset();
  GoldDialogClearSlots();
  InvLoadImages();
  UIStatesLoad();
  gPentspin = LoadShared("%s\\UI\\CURSOR\\Pentspin");
  gFocus = LoadShared("%s\\UI\\CURSOR\\focus16");
  gBoxPieces = LoadShared("%s\\UI\\menu\\boxpieces");
  ItemUseLoad();
  DialogLoadAll();
  StashCubeReset();
  InvLoadPanelImages();
  ListBoxLoadSliderImage();
  QuestLogLoadAll();
  KeyCommandsInit();
  MenusLoad();
  KeyConfigLoad();
  UIOverlaysReset();
}

void FreePanels() {
  UIStatesFree();
  CtrlPanelFree();
  // UIPanelsReload tests for the player unit in the same way before SkillTreeLoad, so the skill
  // tree's free and load stay paired there.
  if (GetPlayerUnit()) SkillTreeFree();
  SkillSelectFree();
  TextUnload();
  MiniPanelFree();
  HelpScreenFree();
  LevelUpFree();
  HireFree();
  NpcMenuFree();
  AutomapShutdown();
  WaypointFreeAll();
  TradeReset();
  GoldDialogClose();
  InvFreeImages();
  ItemUseFree();
  QuestLogFreeImages();
  ScrollMessageFree();
  StashCubeReset();
  InvFreePanelImages();
  DialogUnloadAll();
  ListBoxFreeSliderImage();
  FreeShared(&gPentspin);
  FreeShared(&gFocus);
  FreeShared(&gBoxPieces);
  UISharedFree();
  UIOverlaysFreeAreaTitle();
  KeyCommandsShutdown();
  MenusFree();
  KeyConfigFree();
}

}  // namespace

void UIPanelsLoad() {
  // The unit graphics live as long as the game screen.
  GfxInit(GFX_COF_MEMORY_BUDGET);
  LoadPanels();
}

void UIPanelsFree() {
  // The reverse of the load order: the panels go first, and the unit graphics are shut down after
  // them.
  FreePanels();
  GfxShutdown();
}

void UIPanelsReload() {
  // The units on the screen keep their composites, which point into the COF
  // caches: the unit graphics are not started again.
  FreePanels();
  LoadPanels();
  if (GetPlayerUnit()) SkillTreeLoad();
}

// Run once the new controlled unit is in place, as the counterpart of UIPlayerPanelsFree: pictures
// are loaded and what the panels remember of the last unit, such as trade and selection, is reset.
void UIPlayerPanelsLoad() {
  PartyPanelLoadPictures();
  SkillTreeLoad();
  SkillSelectLoad();
  TradeReset();
  InvResetSelection();
  BeltClearHoveredItem();
  InventoryLoadPlayer();
  QuestLogLoadPlayer();
  HireStart();
  AutomapRecenter(1);
  PanelsLoadAlwaysRun();
}

void UIPlayerPanelsFree() {
  PartyPanelFreePictures();
  SkillTreeFree();
  SkillSelectFree();
  QuestLogFreePlayer();
  NpcMenuFreePlayer();
  TradeReset();
  TextFreePlayer();
  HireEnd();
  UIOverlaysFreeAreaTitle();
  UIOverlaysFreeDeathPictures();
  // Paired with PanelsLoadAlwaysRun at the end of UIPlayerPanelsLoad.
  PanelsSaveAlwaysRun();
  // The cursor must not go on pointing at an item of the unit that is being left.
  SetCursorItem(nullptr);
}

void UIPanelsUpdateColors() {
  CtrlPanelInitStaminaColors();
  CtrlPanelInitBeltColors();
  InvInitHighlightColors();
  UIPanelsUpdateColorsOfPanels();
}

// The order of the calls is the order of painting: what comes later covers what came before.
// Moving a call changes what lies on top, and some calls also update state that later tests read.
void DrawUI(ClientView*) {
  // Leaves before the offsets are set, so during a cinematic the getters still answer with those
  // of the last full pass.
  if (Open(UIStateCinematic)) return;
  const bool wide = VqGfxGetResolution() == 2;
  // 80 is half of what 800 columns have over 640, which centres a 640-wide layout. The -60 is
  // measured from the bottom of the screen; UIPanelTop turns it into a row.
  gOffsetX = wide ? 80 : 0;
  gOffsetY = wide ? -60 : 0;
  // Drops the text of the last frame. Whatever is set during this pass is drawn by
  // VqWinDrawHoverText near the end, above the panels.
  VqWinSetHoverText(nullptr, 0, 0, 0, 0);
  UIHoverBeginPass();
  if (Open(UIStateGameMenu)) MenuDraw();
  if (Open(UIStateKeyConfig)) KeyConfigDraw();
  UIDrawHoverUnitInfo(GetHoverUnit());
  if (Open(UIStateHirelingDisplay)) HirelingDisplayDraw();
  // The warnings are left out while the inventory, shop or item use state is open.
  if (!Open(UIStateInventory) && !Open(UIStateShop) && !Open(UIStateItemUse)) {
    CtrlPanelDrawDurabilityWarnings();
    CtrlPanelDrawQuantityWarnings();
  }
  if (Open(UIStateAutomap) && ViewGetShiftMode() != 3) AutomapDraw();
  UIDrawAreaTitle();
  HireUpdateState();
  if (Open(UIStateHireList)) HireDrawRow();
  if (Open(UIStateHirelingInventory)) HirelingInvDraw();
  if (Open(UIStateScrollMessage)) ScrollMessageDraw();
  if (Open(UIStateQuestLog)) QuestLogDraw();
  // One test for all seven states, so the panel is painted once here however many of them are
  // open.
  if (Open(1) || Open(12) || Open(14) || Open(25) || Open(26) || Open(28) || Open(29)) InvDrawPanel();
  if (Open(UIStateTrade)) {
    TradeDraw();
    InvDrawPanel();
  }
  if (Open(UIStateSkillTree)) SkillTreeDraw();
  if (Open(UIStateCharacter)) CharPanelDraw();
  if (Open(UIStateParty)) PartyPanelDraw();
  GoldDialogDraw();
  if (Open(UIStateTextWindow)) TextDrawScrollWindow();
  if (Open(UIStateWaypoints)) WaypointDraw();
  // The help screen is drawn in two parts: border and background here, beneath the control panel,
  // and HelpScreenDraw further down, above it.
  if (Open(UIStateHelp)) {
    HelpScreenDrawBorder();
    HelpScreenDrawBackground();
  }
  CtrlPanelDraw();
  if (Open(UIStateSkillSelect)) SkillSelectDraw();
  if (Open(UIStateBelt)) BeltPinPopup();
  // Runs before the tests for new stats and new skills, so they see the states as updated in this
  // frame.
  LevelUpUpdateStates();
  if (Open(UIStateHelpOverlay)) HelpOverlayDraw();
  if (Open(UIStateNewStats)) LevelUpDrawNewStats();
  else LevelUpDrawNewStatsIdle();
  if (Open(UIStateNewSkills)) LevelUpDrawNewSkills();
  else LevelUpDrawNewSkillsIdle();
  if (Open(UIStateQuestNotice)) QuestNoticeDraw();
  CtrlPanelDrawOrbTexts();
  if (Open(UIStateMiniPanel)) MiniPanelDraw();
  if (Open(UIStateChat)) ChatDraw();
  // States change in the middle of the pass: a panel closed here has already been painted in this
  // frame if its test stands above, while the tests below see it closed.
  if (Open(UIStateHelp)) {
    // While the help screen is up every other closable panel closes each frame.
    UICloseAllPanels(0, 0);
    UIStateReopenHelp();
    HelpScreenDraw();
  }
  if (Open(UIStateShowItems) && ViewGetShiftMode() != 3) GroundLabelsDraw();
  if (Open(UIStateNpcMenu)) NpcMenuUpdate();
  if (Open(UIStateItemUse)) ItemUseDraw();
  CtrlPanelDrawHostilePicture();
  TextDrawAll();
  VqWinDrawHoverText();
  UIDrawHoverTitles();
  UIDrawNameLabel();
  UIDrawMonsterTitle();
  UIDrawOwnScore();
  // Nearly last, so the death screen covers panels, texts and the score; only the countdown is
  // drawn over it.
  UIDrawDeathScreen();
  ClientEventDrawCountdown();
}

CelFile* UIGetPentspinCel() { return gPentspin; }
CelFile* UIGetFocusCel() { return gFocus; }
CelFile* UIGetBoxPiecesCel() { return gBoxPieces; }

i32 UIGetControlPanelTop() {
  i32 w = 640, h = 480;
  ClientGetScreenSize(&w, &h);
  // Row 431 on a 480-row screen and 551 on a 600-row one.
  return h - 49;
}

// One stamp serves all callers: when two ask in the same moment, only the first gets 1. A gap of
// 50 ms answers 0 and 51 ms answers 1. The unsigned difference holds when the tick count wraps:
// from 0xFFFFFFF0 to 0x30 is 64 ms.
u32 UIPaceTick() {
  const u32 now = PlatGetTickCount();
  if (now - gPaceStamp <= 50) return 0;
  gPaceStamp = now;
  return 1;
}

void UIOnResolutionChange() {
  TextOnResolutionChange();
  NpcMenuOnResolutionChange();
}

// Both offsets are those of the last DrawUI pass, and 0 before the first one.
i32 UIGetPanelOffsetX() { return gOffsetX; }
i32 UIGetPanelOffsetY() { return gOffsetY; }
