// Key commands: key messages to the bound command, held keys, Alt+F4, the
// three modes, and what a few commands do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/PlatInput.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KMsg.h"
#include "Corbel/Src/FileSystem.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/CORE/ClientMouse.h"
#include "VqClient/CORE/ClientPump.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/UI/GameMenu.h"
#include "VqClient/UI/CmdTbl.h"
#include "VqClient/UI/UIStandIn.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "VqTest.h"
#include "WorldKit.h"
#include "Tessel/KBytes.h"
#include "VqClient/UI/spellsel.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"

namespace {

std::vector<std::vector<u8>> gSent;
u32 Catch(const u8* bytes, u32 length) {
  gSent.emplace_back(bytes, bytes + length);
  return length;
}

enum : u32 { kUiChat = 5, kUiCharacter = 2, kUiAutomap = 10, kUiSkillSelect = 3 };
constexpr u32 kRepeat = 1u << 30;

class ClientKeyCmd : public vqtest::WorldKit {
 protected:
  static void SetUpTestSuite() { OpenKit(true); }
  static void TearDownTestSuite() { CloseKit(); }
  void SetUp() override {
    PlatLayerSetHeadless(true);
    PlatMsgReset();
    PlatTestClockEnable(true);
    ClientResetSettings();
    std::snprintf(ClientGetSettings().userName, sizeof(ClientGetSettings().userName), "Hero");
    m_window = PlatWindowCreate(ClientWindowProc);
    ASSERT_NE(m_window, 0u);
    ClientSetMainWindowForTest(m_window);
    ClientSetTransportSend(Catch);
    SendResetLastMessage();
    gSent.clear();
    KeyCommandsInit();
    UICloseAllPanels(1, 0);
    UITakeStandInCalls();
    m_player.eType = UNIT_PLAYER;
    m_player.dwMode = 2;
    m_player.dwUnitId = 1;
    StatsAllocUnitList(&m_player, 0, nullptr, nullptr, __FILE__, __LINE__);
    StatsSetUnitStat(&m_player, 10, 100 << 8, 0);
    SetPlayerUnit(&m_player);
    ClientSetExpansionGame(1);
    ClientSetAlwaysRun(0);
    ClientSetRunHeld(0);
  }
  void TearDown() override {
    KeyCommandsShutdown();
    KMsgUnregisterAllWindows();
    SetPlayerUnit(nullptr);
    if (m_player.pSkills) SkillsFreeList(&m_player);
    StatsFreeUnitStats(&m_player);
    ClientSetTransportSend(nullptr);
    ClientSetMainWindowForTest(0);
    PlatWindowDestroy(m_window);
    UICloseAllPanels(1, 0);
    PlatInputSetKeyDown(PLAT_VK_MENU, false);
    ClientResetSettings();
    PlatTestClockEnable(false);
  }
  // 1 when a key-command handler took the message.
  BOOL Key(u32 message, u32 vk, u32 lparam = 1) {
    BOOL useResult = 0;
    PlatLResult result = 7;
    KMsgDispatch(m_window, message, vk, lparam, &useResult, &result);
    return useResult;
  }
  BOOL Down(u32 vk, u32 lparam = 1) { return Key(PLAT_WM_KEYDOWN, vk, lparam); }
  BOOL Up(u32 vk) { return Key(PLAT_WM_KEYUP, vk, 0xC0000001u); }
  // The ids of the messages sent since the last call.
  std::vector<u8> SentIds() {
    std::vector<u8> ids;
    for (const std::vector<u8>& m : gSent) ids.push_back(m[0]);
    gSent.clear();
    return ids;
  }
  void Advance(u32 ms) { PlatTestClockAdvanceTo(PlatTestClockNow() + ms); }
  // Hot key s holds the player's own skill s for the right hand, so each
  // skill choice sent names the key that was used.
  void GiveHotkeys() {
    m_player.pSkills = SkillsAllocList(nullptr, __FILE__, __LINE__);
    for (u32 s = 0; s < 16; ++s) {
      SkillsAddSkill(&m_player, static_cast<i32>(s));
      SkillHotkeySet(s, static_cast<i32>(s), 0, -1);
    }
  }
  // The skills of the skill choices (0x3C) sent since the last call; the
  // other messages stay.
  std::vector<u32> Chosen() {
    std::vector<u32> skills;
    std::vector<std::vector<u8>> rest;
    for (const std::vector<u8>& m : gSent) {
      if (m[0] == 0x3C && m.size() == 9) skills.push_back(KLoad32(m.data() + 1));
      else rest.push_back(m);
    }
    gSent = rest;
    return skills;
  }
  PlatHwnd m_window = 0;
  vqtest::TempRoot m_root;
  Unit m_player{};
};

TEST_F(ClientKeyCmd, AHeldKeyActsOnceAndAnUnboundKeyGoesOn) {
  EXPECT_EQ(Down('C'), 1);
  EXPECT_EQ(GetUIStateUnchecked(kUiCharacter), 1u);
  EXPECT_EQ(Down('C', 1 | kRepeat), 0) << "auto-repeat";
  EXPECT_EQ(GetUIStateUnchecked(kUiCharacter), 1u);
  EXPECT_EQ(Up('C'), 0) << "no key-up handler";
  EXPECT_EQ(Down('A'), 1) << "the second key of the command";
  EXPECT_EQ(GetUIStateUnchecked(kUiCharacter), 0u);
  EXPECT_EQ(Down('G'), 0) << "bound to nothing";
}

TEST_F(ClientKeyCmd, AltF4IsLeftToTheWindowEvenWithF4Bound) {
  GiveHotkeys();
  EXPECT_EQ(Down(115), 1) << "F4 is a skill key";
  EXPECT_EQ(Chosen(), std::vector<u32>{3});
  PlatInputSetKeyDown(PLAT_VK_MENU, true);
  Advance(300);
  EXPECT_EQ(Key(PLAT_WM_SYSKEYDOWN, 115), 0);
  EXPECT_TRUE(Chosen().empty());
}

TEST_F(ClientKeyCmd, TheRestrictedModeKeepsChatAndPhrasesOnly) {
  KeyCommandsSetMode(KEY_MODE_RESTRICTED, 1);
  EXPECT_EQ(Down('C'), 0);
  EXPECT_EQ(GetUIStateUnchecked(kUiCharacter), 0u);
  EXPECT_EQ(Down(96), 1);
  ASSERT_EQ(gSent.size(), 1u);
  EXPECT_EQ(gSent[0], (std::vector<u8>{0x3F, 25, 0}));
  // The chat line, once open, takes the keys for itself.
  EXPECT_EQ(Down(13), 1);
  EXPECT_EQ(GetUIStateUnchecked(kUiChat), 1u);
}

TEST_F(ClientKeyCmd, ThePhrasesGoOutAsTheirNumbers) {
  const struct Case {
    u32 vk;
    u8 phrase;
  } cases[] = {{96, 25}, {97, 26}, {102, 31}, {103, 32}};
  for (const Case& c : cases) {
    Advance(1000);
    ASSERT_EQ(Down(c.vk), 1);
    ASSERT_EQ(gSent.size(), 1u) << c.vk;
    EXPECT_EQ(gSent[0], (std::vector<u8>{0x3F, c.phrase, 0})) << c.vk;
    gSent.clear();
  }
}

TEST_F(ClientKeyCmd, TheRunKeyRunsWhileHeldAndItsReleaseComesThroughAnOpenChat) {
  EXPECT_EQ(Down(17), 1);
  EXPECT_EQ(ClientGetRunHeld(), 1u);
  EXPECT_EQ(m_player.dwMode, 3u);
  EXPECT_EQ(SentIds(), std::vector<u8>{0x53});
  // The chat line takes the keys but lets the releases of held commands through.
  KeyCommandsSetMode(KEY_MODE_OFF, 1);
  EXPECT_FALSE(KeyCommandsTableRegistered());
  EXPECT_TRUE(KeyCommandsReleaseTableRegistered());
  EXPECT_EQ(Down('C'), 0);
  EXPECT_EQ(Up(17), 1);
  EXPECT_EQ(ClientGetRunHeld(), 0u);
  EXPECT_EQ(m_player.dwMode, 2u);
  EXPECT_EQ(SentIds(), std::vector<u8>{0x54});
  KeyCommandsSetMode(KEY_MODE_ON, 1);
  EXPECT_TRUE(KeyCommandsTableRegistered());
  EXPECT_FALSE(KeyCommandsReleaseTableRegistered());

  // Always-run keeps the run after the key; no stamina, no run at all.
  ClientSetAlwaysRun(1);
  Down(17);
  Up(17);
  EXPECT_EQ(m_player.dwMode, 3u);
  ClientSetAlwaysRun(0);
  Up(17);
  EXPECT_EQ(m_player.dwMode, 2u);
  SentIds();
  StatsSetUnitStat(&m_player, 10, 0, 0);
  Down(17);
  EXPECT_EQ(m_player.dwMode, 2u);
  EXPECT_TRUE(SentIds().empty());
}

TEST_F(ClientKeyCmd, TheKeyPanelTakesEveryKeyReleasesIncluded) {
  KeyCommandsSetMode(KEY_MODE_OFF, 0);
  EXPECT_FALSE(KeyCommandsTableRegistered());
  EXPECT_FALSE(KeyCommandsReleaseTableRegistered());
  EXPECT_EQ(Down(17), 0);
  EXPECT_EQ(Up(17), 0);
  EXPECT_EQ(ClientGetRunHeld(), 0u);
  KeyCommandsSetMode(KEY_MODE_ON, 0);
  EXPECT_TRUE(KeyCommandsTableRegistered());
  EXPECT_EQ(Down('C'), 1);
}

TEST_F(ClientKeyCmd, GameTypeAndExpansionDecideSomeCommands) {
  ClientGetSettings().gameType = 0;
  EXPECT_EQ(Down('P'), 1);
  EXPECT_EQ(GetUIStateUnchecked(22), 0u) << "no party screen in type 0";
  ClientGetSettings().gameType = 3;
  Down('P');
  EXPECT_EQ(GetUIStateUnchecked(22), 1u);

  // A classic game: F1-F8 and the ninth hot key; not the seven after it.
  ClientSetExpansionGame(0);
  GiveHotkeys();
  SentIds();
  u32 message = 0;
  ASSERT_EQ(KeyBindingSet(CmdSkill9, 0, 'J', &message), 1u);
  ASSERT_EQ(KeyBindingSet(CmdSkill9 + 1, 0, 'K', &message), 1u);
  for (u32 vk : {112u, 119u, u32('J'), u32('K')}) Down(vk);
  Down('W');
  EXPECT_EQ(Chosen(), (std::vector<u32>{0, 7, 8}));
  EXPECT_TRUE(SentIds().empty()) << "no weapon swap";
  ClientSetExpansionGame(1);
  Down('K');
  Down('W');
  EXPECT_EQ(Chosen(), std::vector<u32>{9});
  // The swap asks the inventory's request, which needs the expansion installed.
  EXPECT_EQ(SentIds(), SysIsExpansionInstalled() ? std::vector<u8>{0x60} : std::vector<u8>{});
  // With the skill popup open a hot key is assigned instead: with no icon
  // under the pointer nothing is chosen or stored.
  SetUIState(kUiSkillSelect, 0, 0);
  Advance(300);
  Down(112);
  EXPECT_TRUE(SentIds().empty());
  EXPECT_EQ(SkillHotkeyGet(0)->skill, 0);
}

TEST_F(ClientKeyCmd, EscClosesThePanelsOrTheGameMenu) {
  SetUIState(kUiCharacter, 0, 0);
  EXPECT_EQ(Down(27), 1);
  EXPECT_EQ(GetUIStateUnchecked(kUiCharacter), 0u);
  EXPECT_TRUE(UITakeStandInCalls().empty()) << "a panel was closed: no menu";
  // With nothing open the game menu opens on its last item; Esc again closes it.
  Down(27);
  EXPECT_EQ(GetUIStateUnchecked(UIStateGameMenu), 1u);
  EXPECT_EQ(GameMenuGetCurrent(), static_cast<i32>(MENU_GAME));
  EXPECT_EQ(GameMenuGetSelected(), 2);
  Down(27);
  EXPECT_EQ(GetUIStateUnchecked(UIStateGameMenu), 0u);
  EXPECT_TRUE(UITakeStandInCalls().empty());
}

TEST_F(ClientKeyCmd, ADeadPlayerUsesNoSkillKeys) {
  m_player.dwMode = 17;
  Down(112);
  Down('Q');
  EXPECT_TRUE(UITakeStandInCalls().empty());
  Down(13);
  EXPECT_EQ(GetUIStateUnchecked(kUiChat), 1u) << "the chat line is not guarded";
}

}  // namespace
