// The lobby's entry: where a run goes without an online client or without a
// logon, and the realm request counter that never hands out 0.
#include <gtest/gtest.h>

#include <string>

#include "Corbel/Src/StartOptions.h"
#include "Corbel/Src/StringTable.h"
#include "LaunchFixture.h"
#include "VqMulti/Src/Multi.h"
#include "net/Gh/GhClient.h"

namespace {

TEST(MultiRequests, TheCounterSkipsZeroWhenItWraps) {
  MultiResetForTest();
  EXPECT_EQ(MultiNextRequest(), 2u) << "the counter starts at 1";
  for (u32 id = 3; id < 65535; ++id) MultiNextRequest();
  const u16 expected[] = {65535, 1, 2};
  for (u16 e : expected) EXPECT_EQ(MultiNextRequest(), e);
}

// The harness's sample kit as the front end's tests start it.
class MultiEntry : public launchtest::FrontEnd {
 protected:
  static inline u32 s_connected = 0;
};

TEST_F(MultiEntry, WithoutAClientOrALogonTheRunGoesBackToTheLauncher) {
  GhClientInterface client{};
  client.isConnected = []() -> u32 { return s_connected; };
  struct Case {
    const char* what;
    const GhClientInterface* client;
    u32 connected, mode;
    const char* logged;
  } cases[] = {
      {"no client", nullptr, 0, MODE_LAUNCHER, "Lobby: no online client at entry"},
      {"not logged on", &client, 0, MODE_LAUNCHER, "Lobby: ends with mode 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t since = Log().size();
    StartOptions options{};
    options.comInt = c.client;
    s_connected = c.connected;
    Start();
    EXPECT_EQ(MultiRun(&options), c.mode);
    EXPECT_EQ(MultiGetNextMode(), c.mode);
    EXPECT_NE(Log().find(c.logged, since), std::string::npos) << Log().substr(since);
    EXPECT_FALSE(StringTableIsLoaded()) << "the run gives its strings back";
    Stop();
  }
}

}  // namespace
