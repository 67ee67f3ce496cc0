// The cinematic player around its video: the server's number checked, the
// registry's record of the highest cinematic raised but never made, the
// expansion ending without the expansion installed, and the disc prompt's
// keys through the window's real message road.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClientMsgKit.h"
#include "Platform/PlatDisplay.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KMsg.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/CORE/ClientPump.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"
#include "Tessel/KReg.h"
#include "VqClient/GAME/Cinematic.h"
#include "VqClient/GAME/GameEnd.h"
#include "VqClient/GAME/SCmd.h"
#include "VqWin/Src/VqWinArchive.h"
#include "VqWin/Src/VqWinAux.h"

namespace {

std::vector<std::vector<u8>> gSent;
u32 Catch(const u8* bytes, u32 length) {
  gSent.emplace_back(bytes, bytes + length);
  return length;
}

std::string AuxText() {
  char text[101] = {};
  return KRegLoadString("Vharune II", AUX_VALUE_NAME, 0, text, sizeof(text)) ? text : "(none)";
}

class ClientCinematic : public vqtest::ClientMsgKit {
 protected:
  void SetUp() override {
    ClientMsgKit::SetUp();
    gSent.clear();
    ClientSetTransportSend(Catch);
    SendResetLastMessage();
    ClientCinematicsReset();
  }
  void TearDown() override {
    // The player opens the game's archives again after a cinematic.
    VqWinArchivesClose();
    ClientSetTransportSend(nullptr);
    KRegDeleteValue("Vharune II", AUX_VALUE_NAME, 0);
    ClientMsgKit::TearDown();
  }
  static bool Sent(u8 id) {
    for (const auto& m : gSent)
      if (!m.empty() && m[0] == id) return true;
    return false;
  }
};

// Each cinematic raises the record to its level, never lowers it, and a
// record that is missing or not four numbers is left alone.
TEST_F(ClientCinematic, TheRecordOfCinematicsSeenOnlyRises) {
  KRegDeleteValue("Vharune II", AUX_VALUE_NAME, 0);
  ClientRecordCinematicSeen(4);
  EXPECT_EQ(AuxText(), "(none)");

  AuxValueSetFlags(AUX_DEFAULT_FLAGS);
  const struct {
    u32 cinematic;
    u32 level;
  } steps[] = {{1, 1}, {3, 3}, {2, 3}, {6, 5}, {5, 5}, {7, 7}, {0, 7}};
  for (const auto& s : steps) {
    ClientRecordCinematicSeen(s.cinematic);
    EXPECT_EQ(AuxProgressLevel(AuxValueFlags()), s.level) << s.cinematic << " " << AuxText();
  }
  EXPECT_EQ(AuxText().rfind("2.7.11.", 0), 0u) << AuxText();

  KRegSaveString("Vharune II", AUX_VALUE_NAME, 0, "not four numbers");
  ClientRecordCinematicSeen(7);
  EXPECT_EQ(AuxText(), "not four numbers");
}

TEST_F(ClientCinematic, TheServersNumberPastTheTableIsDropped) {
  vqtest::Msg(0x61).b(8).fixed().send();
  EXPECT_FALSE(ClientIsPlayingCinematic());
  EXPECT_FALSE(Sent(0x48));
}

// Without the expansion's program file the expansion ending plays no video:
// the game is left at once, the ending counts as shown and the server hears
// nothing of a cinematic.
TEST_F(ClientCinematic, TheExpansionEndingWithoutTheExpansionLeavesAtOnce) {
  ClientSetExpansionEndingPending(1);
  ClientPlayCinematic(7);
  EXPECT_TRUE(ClientIsExpansionEndingShown());
  EXPECT_FALSE(ClientIsExpansionEndingPending());
  EXPECT_TRUE(ClientIsLeaveRequested());
  EXPECT_FALSE(Sent(0x48));
  EXPECT_FALSE(ClientIsPlayingCinematic());
}

}  // namespace

namespace {

// The disc prompts' own pump, fed through the game window's message queue.
class ClientDiscPrompt : public testing::Test {
 protected:
  void SetUp() override {
    PlatLayerSetHeadless(true);
    PlatMsgReset();
    PlatTestClockEnable(true);
    ClientResetSettings();
    vqgfxtest::InstallRenderer(1, vqgfxtest::MemoryRenderer());
    ASSERT_EQ(VqGfxInitialize(nullptr, ClientWindowProc, 1, 1), 1u);
    ASSERT_NE(VqGfxCreateWindow(1, 0), 0u);
    m_window = VqGfxGetWindow();
    ClientSetMainWindowForTest(m_window);
  }
  void TearDown() override {
    KMsgUnregisterAllWindows();
    ClientSetMainWindowForTest(0);
    VqGfxDestroyWindow();
    VqGfxShutdown();
    vqgfxtest::ClearRenderers();
    ClientResetSettings();
    PlatMsgReset();
    PlatTestClockEnable(false);
  }
  void Key(u32 key) { PlatPostMessage(m_window, PLAT_WM_KEYDOWN, key, 1); }
  PlatHwnd m_window = 0;
};

TEST_F(ClientDiscPrompt, EscapeLeavesTheOkPromptUpAndCancelsTheOther) {
  const u32 presents = vqgfxtest::MemoryPresentCount();
  Key(PLAT_VK_ESCAPE);
  Key(PLAT_VK_RETURN);
  EXPECT_EQ(ClientPopupOk(), 1);
  EXPECT_GT(vqgfxtest::MemoryPresentCount(), presents);

  Key(PLAT_VK_ESCAPE);
  EXPECT_EQ(ClientPopupOkCancel(), 0);
  Key(PLAT_VK_RETURN);
  EXPECT_EQ(ClientPopupOkCancel(), 1);
}

}  // namespace
