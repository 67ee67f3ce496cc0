// The start-up setting appliers: what each start option becomes in the
// client, the server and the tables, and the one refused setting.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Corbel/Src/StartOptions.h"
#include "VqClient/CORE/ClientAppliers.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/CORE/ClientStartFields.h"
#include "VqClient/GAME/Roster.h"
#include "VqGame/GAME/Game.h"
#include "net/Gh/GhClient.h"

namespace {

// Feeds filled-in StartOptions to ApplyStartupSettings and reads the results back through the
// getters of the client and the server. The options belong to the fixture and start afresh for
// each test, but the settings they change are shared by the whole process, so SetUp and TearDown
// put them back. Tests that apply several options in a row either reset the settings or plant a
// known value first, because an option that is not given leaves the old value standing.
class ClientAppliers : public testing::Test {
 protected:
  void SetUp() override {
    ClientResetSettings();
    // The zeroed options hold empty texts; "0" is the text that means "not given" for the server
    // address and the name.
    std::strcpy(m_o.serverIp, "0");
    std::strcpy(m_o.gatherhallIp, "0");
    std::strcpy(m_o.name, "0");
  }
  void TearDown() override {
    ClientResetSettings();
    // ClientResetSettings is called for the client's settings; the server's act and seed and the
    // host interface are put back one by one, or the next test would inherit them.
    SrvSetStartAct(0);
    SrvSetFixedSeed(-1);
    ClientSetHostInterface(nullptr);
  }
  StartOptions m_o{};
};

TEST_F(ClientAppliers, AddressesAreReplacedUnlessTheTextIs0) {
  struct Case {
    const char* serverIp;
    const char* gatherhallIp;
    const char* address;
    const char* alt;
  };
  // A gatherhallIp of "1" copies the serverIp text into the second address, even when that text is
  // "0": the last case keeps the default first address but gets "0" as the second.
  const Case cases[] = {
      {"0", "0", CLIENT_DEFAULT_SERVER, CLIENT_DEFAULT_SERVER_ALT},
      {"10.1.2.3", "0", "10.1.2.3", CLIENT_DEFAULT_SERVER_ALT},
      {"10.1.2.3", "1", "10.1.2.3", "10.1.2.3"},
      {"0", "1", CLIENT_DEFAULT_SERVER, "0"},
  };
  for (const Case& c : cases) {
    ClientResetSettings();
    std::strcpy(m_o.serverIp, c.serverIp);
    std::strcpy(m_o.gatherhallIp, c.gatherhallIp);
    ASSERT_EQ(ApplyStartupSettings(&m_o), 1u);
    EXPECT_STREQ(ClientGetSettings().serverAddress, c.address) << c.serverIp << " " << c.gatherhallIp;
    EXPECT_STREQ(ClientGetSettings().serverAddressAlt, c.alt) << c.serverIp << " " << c.gatherhallIp;
  }
}

TEST_F(ClientAppliers, TheLastSetClassFlagWins) {
  struct Case {
    const char* what;
    u8 StartOptions::*flag1;
    u8 StartOptions::*flag2;
    u8 charClass;
  };
  // The winner is not simply the higher class number: barbarian (4) beats amazon (0), yet
  // sorceress (1) beats paladin (3). The order in which the flags are looked at decides.
  const Case cases[] = {
      {"ama", &StartOptions::amazon, nullptr, 0},
      {"sor", &StartOptions::sorceress, nullptr, 1},
      {"nec", &StartOptions::necromancer, nullptr, 2},
      {"pal", &StartOptions::paladin, nullptr, 3},
      {"bar", &StartOptions::barbarian, nullptr, 4},
      {"ama bar", &StartOptions::amazon, &StartOptions::barbarian, 4},
      {"sor pal", &StartOptions::sorceress, &StartOptions::paladin, 1},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case keeps the flags of earlier cases from adding up.
    StartOptions o = m_o;
    o.*c.flag1 = 1;
    if (c.flag2) o.*c.flag2 = 1;
    // 9 is none of the expected classes, so a value that was not written shows.
    ClientGetSettings().characterClass = 9;
    ApplyStartupSettings(&o);
    EXPECT_EQ(ClientGetSettings().characterClass, c.charClass) << c.what;
  }
  // No flag keeps the value as it was.
  ClientGetSettings().characterClass = 9;
  ApplyStartupSettings(&m_o);
  EXPECT_EQ(ClientGetSettings().characterClass, 9);
}

TEST_F(ClientAppliers, TextsAreCutToTheirBuffers) {
  std::strcpy(m_o.name, "abcdefghijklmnopqrst");  // 20
  std::strcpy(m_o.gameName, "g123456789012345678");
  std::strcpy(m_o.realm, "realm");
  ApplyStartupSettings(&m_o);
  // Both long texts keep their first 15 characters: the 20 letters end at "o", the 19 characters
  // of the game name at its second "4".
  EXPECT_STREQ(ClientGetSettings().userName, "abcdefghijklmno");
  EXPECT_STREQ(ClientGetSettings().gameName, "g12345678901234");
  EXPECT_STREQ(ClientGetSettings().realmName, "realm");
  // A name of "0" keeps the one the client has.
  std::strcpy(m_o.name, "0");
  ApplyStartupSettings(&m_o);
  EXPECT_STREQ(ClientGetSettings().userName, "abcdefghijklmno");
}

TEST_F(ClientAppliers, TheConnectionSettingsAndTheServersSettings) {
  m_o.gameType = 7;
  m_o.joinId = 0x1234;
  startfields::SetJoinToken(&m_o, 0xCAFEF00D);
  m_o.act = 5;
  m_o.seed = 77;
  m_o.cTemp = 3;
  ASSERT_EQ(ApplyStartupSettings(&m_o), 1u);
  EXPECT_EQ(ClientGetGameType(), 7u);
  EXPECT_EQ(ClientGetSettings().joinId, 0x1234);
  EXPECT_EQ(ClientGetSettings().joinToken, 0xCAFEF00Du);
  // The option counts acts from 1 and the server from 0, so act 5 is stored as 4.
  EXPECT_EQ(SrvGetStartAct(), 4);
  EXPECT_EQ(SrvGetFixedSeed(), 77);
  EXPECT_EQ(GameFlagsGetRequestedValue(), 3u);
  EXPECT_EQ(GameFlagsGet() & 1, 1u);
}

TEST_F(ClientAppliers, AnActOutside0To5IsRefused) {
  struct Case {
    u32 act;
    u32 status;
    u8 serverAct;
  };
  // Act 0 is accepted but leaves the server's act at the planted 2. Acts 1 and 5 become 0 and 4; 6
  // and 0xFFFFFFFF return 0 and also leave the 2.
  const Case cases[] = {{0, 1, 2}, {1, 1, 0}, {5, 1, 4}, {6, 0, 2}, {0xFFFFFFFF, 0, 2}};
  for (const Case& c : cases) {
    SrvSetStartAct(2);
    m_o.act = c.act;
    testing::internal::CaptureStderr();
    EXPECT_EQ(ApplyStartupSettings(&m_o), c.status) << c.act;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(SrvGetStartAct(), c.serverAct) << c.act;
    // The message must appear exactly when the status is 0, so a silent refusal fails as much as a
    // needless complaint.
    EXPECT_EQ(err.find("is no act") != std::string::npos, c.status == 0) << err;
  }
}

TEST_F(ClientAppliers, TheRendererChoiceFollowsTheVideoSwitches) {
  struct Case {
    u8 StartOptions::*flag;
    u32 renderer;
  };
  const Case cases[] = {{&StartOptions::window, 1}, {&StartOptions::glide, 4}, {&StartOptions::openGl, 5},
                        {&StartOptions::d3d, 6},    {&StartOptions::rave, 7}};
  for (const Case& c : cases) {
    ClientResetSettings();
    // Only one video switch is set per copy; of the five, window alone also turns windowed on.
    StartOptions o = m_o;
    o.*c.flag = 1;
    ApplyStartupSettings(&o);
    EXPECT_EQ(ClientGetSettings().renderer, c.renderer);
    EXPECT_EQ(ClientGetSettings().windowed, c.renderer == 1 ? 1u : 0u);
  }
}

TEST_F(ClientAppliers, OnlyTheProgramsOwnHostTableBecomesTheInterface) {
  ApplyStartupSettings(&m_o);
  EXPECT_EQ(ClientGetHostInterface(), nullptr);
  // The client keeps the pointer itself, not a copy of the table, so the table has to outlive the
  // call.
  static const GhClientInterface kHost{};
  m_o.comInt = &kHost;
  ApplyStartupSettings(&m_o);
  EXPECT_EQ(ClientGetHostInterface(), &kHost);
}

}  // namespace
