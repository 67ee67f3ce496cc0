// UI states: the conflict table, the alive test, the view shift, the dead
// player's game-menu key, the reopen lock-out, close-all and the rebound keys.
#include <gtest/gtest.h>

#include <vector>

#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KMsg.h"
#include "Tessel/KReg.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/CORE/ClientPump.h"
#include "VqClient/CORE/ClientStartFields.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/UI/CmdTbl.h"
#include "VqClient/UI/PanelStandIns.h"
#include "VqClient/UI/UIStandIn.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/ViewOrigin.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/UNITS/Units.h"
#include "VqTest.h"

namespace {

// Drives SetUIState through opening, closing and refusal, and checks its answer along with the
// open states, view shift, key mode, mouse position and sent messages. In its second argument 0
// opens, 1 closes and 2 opens a state that is closed; the third says whether the mouse moves with
// the view. UI state is global and outlives a test, so both SetUp and TearDown put it back.
// Messages are caught in gSent, and time is moved by Advance on the test clock.
std::vector<std::vector<u8>> gSent;
u32 Catch(const u8* bytes, u32 length) {
  gSent.emplace_back(bytes, bytes + length);
  return length;
}

class UIStates : public testing::Test {
 protected:
  void SetUp() override {
    PlatLayerSetHeadless(true);
    PlatMsgReset();
    PlatTestClockEnable(true);
    ClientResetSettings();
    m_window = PlatWindowCreate(ClientWindowProc);
    ASSERT_NE(m_window, 0u);
    ClientSetMainWindowForTest(m_window);
    ClientSetTransportSend(Catch);
    SendResetLastMessage();
    gSent.clear();
    KeyCommandsInit();
    m_player.eType = UNIT_PLAYER;
    m_player.dwMode = 1;
    // The player must be set and alive before panels are opened, since a dead one's requests open
    // nothing but the chat line.
    SetPlayerUnit(&m_player);
    ClientSetStarted(1);
    UICloseAllPanels(1, 0);
    // Closed by number as well, so that whatever the call above leaves open cannot turn up in a
    // test's Open list.
    for (u32 s : {0u, 6u, 7u, 8u, 14u, 17u, 19u, 21u, 34u}) SetUIState(s, 1, 0);
    // Comes after the closes, because a close stamps the lock-out time while it is armed.
    UIReopenLockoutReset();
    // Comes last, since closing side panels changes the shift too.
    ViewSetShiftMode(0);
  }
  void TearDown() override {
    UICloseAllPanels(1, 0);
    for (u32 s : {0u, 6u, 7u, 8u, 14u, 17u, 19u, 21u, 34u}) SetUIState(s, 1, 0);
    KeyCommandsShutdown();
    KMsgUnregisterAllWindows();
    SetPlayerUnit(nullptr);
    ClientSetStarted(0);
    ClientSetTransportSend(nullptr);
    ClientSetMainWindowForTest(0);
    PlatWindowDestroy(m_window);
    ClientSetStartOptions(nullptr);
    ClientResetSettings();
    PlatTestClockEnable(false);
  }
  std::vector<u32> Open() const {
    std::vector<u32> open;
    // Rising state order; expected lists have to follow it.
    for (u32 s = 0; s < UI_STATE_COUNT; ++s)
      if (GetUIState(s)) open.push_back(s);
    return open;
  }
  void Advance(u32 ms) { PlatTestClockAdvanceTo(PlatTestClockNow() + ms); }
  PlatHwnd m_window = 0;
  vqtest::TempRoot m_root;
  Unit m_player{};
};

TEST_F(UIStates, SidePanelsShiftTheViewByTheHalvesTheyCover) {
  // The shift works as two bits: 1 for a covered right half, 2 for the left. Character gives 2,
  // Inventory makes it 3, and closing Character leaves 1. The shop covers both halves by itself.
  struct Step {
    u32 state, mode, shift;
  };
  // Left panel then right panel: both halves; the left one closing leaves
  // the right half covered.
  const Step steps[] = {{UIStateCharacter, 0, 2}, {UIStateInventory, 0, 3}, {UIStateCharacter, 1, 1},
                        {UIStateInventory, 1, 0}, {UIStateShop, 0, 3},      {UIStateShop, 1, 0},
                        {UIStateItemUse, 0, 1},   {UIStateItemUse, 1, 0}};
  for (const Step& s : steps) {
    EXPECT_EQ(SetUIState(s.state, s.mode, 0), 1u) << s.state;
    EXPECT_EQ(ViewGetShiftMode(), s.shift) << s.state << " mode " << s.mode;
  }
}

TEST_F(UIStates, TheCursorFollowsTheShiftOnlyWhenAsked) {
  i32 w = 0, h = 0;
  ClientGetScreenSize(&w, &h);
  ClientSetMousePos(w / 2 + 10, 100);
  SetUIState(UIStateInventory, 0, 0);
  EXPECT_EQ(GetMouseX(), w / 2 + 10);
  SetUIState(UIStateInventory, 1, 0);
  SetUIState(UIStateInventory, 0, 1);
  // Opening the right panel moves the mouse left by a quarter of the screen: at a width of 640,
  // from 330 to 170. Closing it with the same argument moves it back.
  EXPECT_EQ(GetMouseX(), w / 2 + 10 - w / 4);
  EXPECT_EQ(GetMouseY(), 100);
  SetUIState(UIStateInventory, 1, 1);
  EXPECT_EQ(GetMouseX(), w / 2 + 10);
}

TEST_F(UIStates, TheConflictTableClosesOrRefuses) {
  // The stash closes the inventory and restricts the key commands.
  ASSERT_EQ(SetUIState(UIStateInventory, 0, 0), 1u);
  EXPECT_EQ(SetUIState(UIStateStash, 0, 0), 1u);
  EXPECT_EQ(Open(), (std::vector<u32>{UIStateStash}));
  EXPECT_EQ(KeyCommandsGetMode(), KEY_MODE_RESTRICTED);
  EXPECT_EQ(SetUIState(UIStateStash, 1, 0), 1u);
  EXPECT_EQ(KeyCommandsGetMode(), KEY_MODE_ON);
  // An open state refuses itself by its diagonal.
  ASSERT_EQ(SetUIState(UIStateInventory, 0, 0), 1u);
  // The refusal leaves the open state open; asking to open twice does not toggle it.
  EXPECT_EQ(SetUIState(UIStateInventory, 0, 0), 0u);
  EXPECT_EQ(GetUIState(UIStateInventory), 1u);
  SetUIState(UIStateInventory, 1, 0);
  // The mini panel's row closes it before the stash's row refuses the key
  // configuration: the mini panel stays closed.
  ASSERT_EQ(SetUIState(UIStateMiniPanel, 0, 0), 1u);
  ASSERT_EQ(SetUIState(UIStateStash, 0, 0), 1u);
  // An answer of 0 therefore does not mean that nothing changed: other states may already have
  // been closed on the way.
  EXPECT_EQ(SetUIState(UIStateKeyConfig, 0, 0), 0u);
  EXPECT_EQ(Open(), (std::vector<u32>{UIStateStash}));
}

TEST_F(UIStates, ExpansionStatesNeedAnExpansionGame) {
  ClientSetExpansionGame(0);
  SetUIState(UIStateCharacter, 0, 0);
  for (u32 s : {35u, 36u, 37u}) {
    for (u32 mode : {0u, 2u}) EXPECT_EQ(SetUIState(s, mode, 0), 0u) << s;
  }
  // Unlike a refusal by the conflict table, this one comes before anything is closed, so the
  // character panel and its shift stay.
  EXPECT_EQ(Open(), (std::vector<u32>{UIStateCharacter}));
  EXPECT_EQ(ViewGetShiftMode(), 2u);
}

TEST_F(UIStates, ADeadPlayerOpensNothingButTheChatLine) {
  SetUIState(UIStateInventory, 0, 0);
  // Mode 0 is dead. The inventory opened before stays open; death by itself closes nothing here.
  m_player.dwMode = 0;
  EXPECT_EQ(SetUIState(UIStateCharacter, 0, 0), 1u) << "allowed, yet nothing opens";
  EXPECT_EQ(SetUIState(UIStateCharacter, 2, 0), 1u);
  EXPECT_EQ(Open(), (std::vector<u32>{UIStateInventory}));
  EXPECT_EQ(SetUIState(UIStateChat, 2, 0), 1u);
  EXPECT_EQ(SetUIState(UIStateInventory, 1, 0), 1u) << "closing always works";
  EXPECT_EQ(Open(), (std::vector<u32>{UIStateChat}));
}

TEST_F(UIStates, TheGameMenuKeyOfADeadPlayerAsksToBeRaised) {
  StartOptions options{};
  ClientSetStartOptions(&options);
  struct Case {
    u16 status;
    std::vector<u8> sent;
    bool ending;
  };
  // The hardcore case has to come last: it sets the game-ending state, which the loop does not
  // clear.
  const Case cases[] = {{0, {0x41}, false}, {startfields::kStatusHardcore, {0x41, 0x69}, true}};
  for (const Case& c : cases) {
    startfields::SetCharacterStatus(&options, c.status);
    // Mode 17 is treated as dead too, like mode 0 in the test before.
    m_player.dwMode = 17;
    gSent.clear();
    SendResetLastMessage();
    // The request is refused and the menu stays closed; the key press turns into messages instead.
    EXPECT_EQ(SetUIState(UIStateGameMenu, 2, 0), 0u);
    EXPECT_EQ(GetUIState(UIStateGameMenu), 0u);
    std::vector<u8> ids;
    // Just the first byte, the message's id, is compared.
    for (const auto& m : gSent) ids.push_back(m[0]);
    EXPECT_EQ(ids, c.sent) << c.status;
    EXPECT_EQ(ClientIsGameEnding() != 0, c.ending);
    if (c.ending) {
      EXPECT_TRUE(startfields::CharacterStatus(&options) & startfields::kStatusDied);
      // The hardcore character is marked as died and the game ends, but the program is not told to
      // quit.
      EXPECT_EQ(ClientGetQuitProgram(), 0u);
    }
  }
}

TEST_F(UIStates, TheArmedLockOutHoldsTheChatLineAndTheGameMenuFor100Ms) {
  UIReopenLockoutArm();
  SetUIState(UIStateWaypoints, 0, 0);
  // This close, made while armed, starts the 100 ms.
  SetUIState(UIStateWaypoints, 1, 0);
  Advance(99);
  EXPECT_EQ(SetUIState(UIStateChat, 0, 0), 0u);
  EXPECT_EQ(SetUIState(UIStateGameMenu, 0, 0), 0u);
  // At exactly 100 ms the lock-out is over; 99 was still refused.
  Advance(1);
  EXPECT_EQ(SetUIState(UIStateChat, 0, 0), 1u);
  EXPECT_EQ(GetUIState(UIStateChat), 1u);
  SetUIState(UIStateChat, 1, 0);
  // Unarmed, a close stamps nothing.
  UIReopenLockoutReset();
  SetUIState(UIStateWaypoints, 0, 0);
  SetUIState(UIStateWaypoints, 1, 0);
  EXPECT_EQ(SetUIState(UIStateChat, 0, 0), 1u);
}

TEST_F(UIStates, ClearScreenClosesPanelsFirstAndTheAutomapAlone) {
  SetUIState(UIStateAutomap, 0, 0);
  SetUIState(UIStateCharacter, 0, 0);
  SetUIState(UIStateMiniPanel, 0, 0);
  ClientClearScreen();
  EXPECT_EQ(Open(), (std::vector<u32>{UIStateAutomap, UIStateMiniPanel}));
  // With the character panel gone, the second call reaches the automap. The mini panel survives
  // both.
  ClientClearScreen();
  EXPECT_EQ(Open(), (std::vector<u32>{UIStateMiniPanel}));
  // Nothing is left that counts as closed, though the mini panel is open, so the answer is 0.
  EXPECT_EQ(UICloseAllPanels(0, 0), 0u);
}

TEST_F(UIStates, AnOpenPanelTakesItsInputTableAndBindsItsKeys) {
  // The automap's arrow keys move its centring; the chat line takes them over.
  AutomapSetCentreOffset(0, 0);
  // Keys go through the window's message dispatch, so the test sees which input table is
  // registered at that moment.
  auto down = [&](u32 vk) { KMsgDispatch(m_window, PLAT_WM_KEYDOWN, vk, 1, nullptr, nullptr); };
  // The automap is still closed, so this key must not count: y ends at -16, one step of 16, rather
  // than -32.
  down(PLAT_VK_UP);
  SetUIState(UIStateAutomap, 0, 0);
  down(PLAT_VK_UP);
  down(PLAT_VK_RIGHT);
  i32 x = 0, y = 0;
  AutomapGetCentreOffset(&x, &y);
  EXPECT_EQ(x, 16);
  EXPECT_EQ(y, -16);
  SetUIState(UIStateChat, 0, 0);
  // The chat line has the arrows now, so x stays 16. Once it closes, Down reaches the automap
  // again and takes y from -16 to 0.
  down(PLAT_VK_LEFT);
  SetUIState(UIStateChat, 1, 0);
  down(PLAT_VK_DOWN);
  AutomapGetCentreOffset(&x, &y);
  EXPECT_EQ(x, 16);
  EXPECT_EQ(y, 0);
  SetUIState(UIStateAutomap, 1, 0);
  down(PLAT_VK_DOWN);
  AutomapGetCentreOffset(&x, &y);
  EXPECT_EQ(y, 0);
  // The shop's clear-screen rows take the bindings when it opens; an unset
  // binding falls back to Escape.
  u32 id = 0;
  KeyBindingSet(CmdClearScreen, 0, 'Q', &id);
  KeyBindingClear(CmdClearScreen, 1);
  SetUIState(UIStateShop, 0, 0);
  // Row 5 takes the command's first binding and row 4 its second, which was cleared above.
  EXPECT_EQ(UIPanelTableKey(UIStateShop, 5), 'Q');
  EXPECT_EQ(UIPanelTableKey(UIStateShop, 4), PLAT_VK_ESCAPE);
}

TEST_F(UIStates, TheMiniPanelOpensAtLoadUnlessTheRegistryHidesIt) {
  // With no stored value the mini panel opens, so one left behind must not decide the first load.
  KRegDeleteValue("Vharune II", "Mini Panel", 0);
  UIStatesLoad();
  EXPECT_EQ(Open(), (std::vector<u32>{UIStateControlPanel, UIStateMiniPanel, UIStateHelpOverlay}));
  KRegSaveValue("Vharune II", "Mini Panel", 0, 1);
  // The mini panel is still open from the first load, so this load has to close it, not merely
  // skip opening it.
  UIStatesLoad();
  EXPECT_EQ(Open(), (std::vector<u32>{UIStateControlPanel, UIStateHelpOverlay}));
  UIStatesFree();
  EXPECT_EQ(Open(), (std::vector<u32>{UIStateHelpOverlay}));
  KRegDeleteValue("Vharune II", "Mini Panel", 0);
}

}  // namespace
