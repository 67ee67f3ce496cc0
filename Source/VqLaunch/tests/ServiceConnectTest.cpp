// The launcher's online-service steps over a client the test plays: the
// error table's popups and where their buttons lead, the repeated bad
// password, the connect's cancel and update, the account requests, and the
// online path of a real run over the built-in client.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "Corbel/Src/StringTable.h"
#include "LaunchFixture.h"
#include "Tessel/KReg.h"
#include "VqLaunch/Src/Launch.h"
#include "VqLaunch/Src/LaunchStartFields.h"
#include "VqLaunch/Src/MenuToolkit.h"
#include "VqLaunch/Src/Service.h"
#include "VqWin/Src/VqWinTextBox.h"
#include "net/Gh/GhClient.h"
#include "net/Gh/GhGateways.h"

namespace {

// What the client reports, call by call.
struct Played {
  std::deque<GhStatusRecord> statuses;  // one per read; none left reads 0
  u32 connected = 0;
  u32 connectPolls = 0;                 // frames the connect sequence runs
  std::deque<u32> percents{102};        // the last one repeats
  u32 applied = 1, mustRestart = 0;
  u32 createResult = 0, changeResult = 1;
  u32 disconnects = 0, logons = 0, gatewaysSaved = 0;
  std::string logonAccount, logonPassword;
};
Played gPlayed;

class Gateways final : public GHGatewayAccess {
 public:
  u32 Count() const override { return 1; }
  void SaveAndUnload() override { ++gPlayed.gatewaysSaved; }
};
Gateways gGateways;

GhClientInterface PlayedClient() {
  GhClientInterface t{};
  t.connect = []() -> u32 { return 1; };
  t.disconnect = []() -> u32 {
    ++gPlayed.disconnects;
    return 1;
  };
  t.getConnectPhase = [](u32* phase) -> u32 {
    *phase = gPlayed.connectPolls ? 1 : 0;
    if (gPlayed.connectPolls) --gPlayed.connectPolls;
    return 1;
  };
  t.takeStatus = [](GhStatusRecord* out) -> u32 {
    *out = GhStatusRecord{0, nullptr};
    if (!gPlayed.statuses.empty()) {
      *out = gPlayed.statuses.front();
      gPlayed.statuses.pop_front();
    }
    return out->code;
  };
  t.isConnected = []() -> u32 { return gPlayed.connected; };
  t.getDownloadProgress = []() -> u32 {
    const u32 p = gPlayed.percents.front();
    if (gPlayed.percents.size() > 1) gPlayed.percents.pop_front();
    return p;
  };
  t.applyPatches = [](u32* restart) -> u32 {
    *restart = gPlayed.mustRestart;
    return gPlayed.applied;
  };
  t.logon = [](const char* account, const char* password) -> u32 {
    ++gPlayed.logons;
    gPlayed.logonAccount = account;
    gPlayed.logonPassword = password;
    return 1;
  };
  t.pollLogon = []() -> u32 { return 1; };
  t.createAccount = [](const char*, const char*) -> u32 { return 1; };
  t.pollCreateAccount = [](u32* result) -> u32 {
    *result = gPlayed.createResult;
    return 1;
  };
  t.changePassword = [](const char*, const char*, const char*) -> u32 { return 1; };
  t.pollChangePassword = [](u32* result) -> u32 {
    *result = gPlayed.changeResult;
    return 1;
  };
  t.getGateways = []() -> GHGatewayAccess* { return &gGateways; };
  return t;
}

std::u16string TextOf(ControlRecord* c) {
  if (c->eType != VqWIN_TEXTBOX) return u"";
  std::u16string all;
  for (i32 i = 0; i < VqWinTextBoxGetLineCount(c); ++i) {
    if (i) all += u"\n";
    if (const char16_t* t = VqWinTextBoxGetCellText(c, i, 0)) all += t;
  }
  return all;
}

// Every text of the popup, box by box.
std::vector<std::u16string> PopupTexts() {
  std::vector<std::u16string> out;
  for (u32 i = 0; i < MenuPopupControlCount(); ++i)
    if (std::u16string t = TextOf(MenuPopupControl(i)); !t.empty()) out.push_back(t);
  return out;
}

std::u16string S(u16 id) { return StringTableGetString(id); }

// Joined lines: a box wraps its text where it will.
std::u16string Flat(std::u16string t) {
  for (char16_t& c : t)
    if (c == u'\n') c = u' ';
  return t;
}
bool Shows(const std::vector<std::u16string>& texts, const std::u16string& what) {
  for (const std::u16string& t : texts)
    if (Flat(t).find(Flat(what)) != std::u16string::npos) return true;
  return false;
}

struct Restarted {
  int code;
};

class Service : public launchtest::FrontEnd {
 protected:
  void SetUp() override {
    FrontEnd::SetUp();
    // Enter every 200 ms: each popup's button when a case asks for it.
    std::string script;
    for (u32 at = 100; at < 20000; at += 200) script += "at " + std::to_string(at) + " key 13\n";
    Start(script);
    VqWinStartControls();
    ASSERT_TRUE(StringTableLoad(nullptr, 0));
    MenuResourcesLoad();
    gPlayed = Played{};
    m_client = PlayedClient();
    m_options = StartOptions{};
    m_options.comInt = &m_client;
    ServiceResetForTest();
    ServiceClientAcquire(&m_options);
  }
  void TearDown() override {
    ServiceSetExitHook(nullptr);
    ServiceResetForTest();
    MenuClearScreen();
    MenuResourcesFree();
    StringTableUnload();
    if (!m_ended) VqWinStopControls();  // an ended run took the window with it
    LaunchSetOnlineClient(nullptr);
    FrontEnd::TearDown();
  }
  void Account(const char* name, const char* password) {
    std::snprintf(launchfields::Account(&m_options), launchfields::kTextSize, "%s", name);
    std::snprintf(launchfields::AccountPassword(&m_options), launchfields::kTextSize, "%s", password);
  }
  // Runs the menu loop until the test clock has moved ms on.
  static void RunFor(u32 ms) {
    s_until = PlatGetTickCount() + ms;
    VqWinMessageLoop([](u32) {
      if (static_cast<i32>(PlatGetTickCount() - s_until) >= 0) VqWinStopMessageLoop();
    });
  }
  // The screen the first "screen" line of the log after `since` names.
  std::string ScreenAfter(std::size_t since) const {
    const std::string log = Log();
    const std::size_t at = log.find("Launcher: screen ", since);
    if (at == std::string::npos) return "";
    const std::size_t from = at + 17;
    return log.substr(from, log.find('\n', from) - from);
  }
  // Enter on the popup; the screen its button opened.
  std::string Press() {
    const std::size_t since = Log().size();
    RunFor(200);
    return ScreenAfter(since);
  }
  static inline u32 s_until = 0;
  GhClientInterface m_client{};
  StartOptions m_options{};
  bool m_ended = false;
};

TEST_F(Service, EachErrorCodeShowsItsRowLeadsWhereItSaysAndClosesWhenItSays) {
  struct Case {
    u32 code;
    const char* text;
    u16 title, message;
    std::u16string third;  // empty: a two-text popup
    const char* leadsTo;
    bool closes;
  };
  const std::vector<Case> cases = {
      {0, nullptr, 5248, 5189, S(5190), "main-menu", true},
      {1, nullptr, 5245, 5187, S(5188), "main-menu", true},
      {2, nullptr, 5246, 5183, u"", "main-menu", true},
      {3, nullptr, 5247, 5186, S(5194), "main-menu", true},
      {6, "bad key", 5247, 5200, u"bad key\n" + S(5201), "main-menu", false},
      {10, "old build", 5247, 10914, u"old build\n" + S(5201), "main-menu", false},
      // Without the service's text the contact line stands alone.
      {6, nullptr, 5247, 5200, S(5201), "main-menu", false},
      {10, nullptr, 5247, 10914, S(5201), "main-menu", false},
      {11, nullptr, 5247, 5356, u"", "main-menu", true},
      {13, nullptr, 5244, 5208, u"", "logon", false},
      {15, nullptr, 5244, 5209, u"", "logon", false},
      {18, nullptr, 5248, 5347, u"", "main-menu", true},
      {19, nullptr, 5249, 5231, u"", "new-account", false},
      {26, nullptr, 5249, 5237, u"", "new-account", false},
      {27, "Banned until May", 5244, 0, u"", "logon", false},
      {28, nullptr, 5248, 5189, S(5190), "main-menu", true},
      {4000, nullptr, 5248, 5189, S(5190), "main-menu", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    gPlayed.disconnects = 0;
    ServiceErrorShowCode(c.code, c.text);
    const std::vector<std::u16string> texts = PopupTexts();
    EXPECT_TRUE(Shows(texts, S(c.title)));
    EXPECT_TRUE(Shows(texts, c.message ? S(c.message) : u"Banned until May"));
    if (!c.third.empty()) EXPECT_TRUE(Shows(texts, c.third));
    EXPECT_EQ(gPlayed.disconnects, c.closes ? 1u : 0u);
    EXPECT_NE(Log().find("notice " + std::to_string(c.title) + "/" + std::to_string(c.message)), std::string::npos);
    EXPECT_EQ(Press(), c.leadsTo);
  }
}

TEST_F(Service, TheSameAccountFailingTwiceIsToldOnceAndThenAskedForItsNameAgain) {
  auto shown = [&] {
    ServiceErrorShowCode(14, nullptr);
    const std::vector<std::u16string> t = PopupTexts();
    return Shows(t, S(11107)) ? 11107 : Shows(t, S(5207)) ? 5207 : 0;
  };
  Account("alba", "pw");
  EXPECT_EQ(shown(), 5207);
  Account("brun", "pw");  // another account in between starts again
  EXPECT_EQ(shown(), 5207);
  EXPECT_EQ(shown(), 11107);
  // The launcher forgets the account it was given.
  EXPECT_STREQ(launchfields::Account(&m_options), "");
  EXPECT_STREQ(launchfields::AccountPassword(&m_options), "");
  Account("Brun", "pw");  // names are told apart by case
  EXPECT_EQ(shown(), 5207);
}

TEST_F(Service, AConnectReportsTheClientsErrorOrItsLogonState) {
  gPlayed.statuses = {{18, nullptr}};
  EXPECT_FALSE(ServiceConnect());
  EXPECT_TRUE(Shows(PopupTexts(), S(5347)));
  EXPECT_EQ(Press(), "main-menu");

  // A sequence that runs a few frames and ends connected.
  gPlayed.connectPolls = 5;
  gPlayed.connected = 1;
  EXPECT_TRUE(ServiceConnect());
  EXPECT_FALSE(ServiceShouldReconnect()) << "no account logged on yet";
  EXPECT_NE(Log().find("Connect to Gatherhall"), std::string::npos);
}

TEST_F(Service, ACancelledConnectDisconnectsAndSaysSo) {
  // A sequence that never ends by itself, cancelled a few frames in.
  static u32 frames = 0;
  frames = 0;
  m_client.getConnectPhase = [](u32* phase) -> u32 {
    *phase = 1;
    if (++frames == 3) ServiceCancelSet();
    return 1;
  };
  gPlayed.disconnects = 0;
  EXPECT_FALSE(ServiceConnect());
  EXPECT_TRUE(ServiceConnectWasCancelled());
  // Before connecting, the wait's on the cancel, and the connect's own end.
  EXPECT_EQ(gPlayed.disconnects, 3u);
  EXPECT_EQ(MenuPopupControlCount(), 0u);
}

// The update's restart ends the run: one play path a test.
class ServiceRestart : public Service, public testing::WithParamInterface<std::pair<u32, u32>> {};

TEST_P(ServiceRestart, AnUpdateThatNeedsARestartWritesTheNextStartAndEndsTheProgram) {
  const auto [playPath, skipToOpen] = GetParam();
  ServiceSetExitHook([](int code) { throw Restarted{code}; });
  LaunchSetPlayPath(playPath);
  gPlayed.percents = {40, 80, 101};
  gPlayed.mustRestart = 1;
  int code = -1;
  try {
    ServiceConnect();
  } catch (const Restarted& r) {
    code = r.code;
    m_ended = true;
  }
  LaunchSetPlayPath(LAUNCH_PLAY_SINGLE);
  EXPECT_EQ(code, 0);
  u32 useCmdLine = 0, skip = 7;
  EXPECT_TRUE(KRegLoadValue("Vharune II", "UseCmdLine", 0, &useCmdLine));
  EXPECT_TRUE(KRegLoadValue("Vharune II", "Skip To Open", 0, &skip));
  EXPECT_EQ(useCmdLine, 1u);
  EXPECT_EQ(skip, skipToOpen);
  EXPECT_EQ(gPlayed.gatewaysSaved, 1u);
}

INSTANTIATE_TEST_SUITE_P(PlayPaths, ServiceRestart,
                         testing::Values(std::pair<u32, u32>{LAUNCH_PLAY_OPEN_ONLINE, 1},
                                         std::pair<u32, u32>{LAUNCH_PLAY_REALM, 0}));

TEST_F(Service, AnUpdateLeftUnfinishedOrFailedGoesBack) {
  // Finished but failed: the service's "unavailable" popup.
  gPlayed.percents = {50, 101};
  gPlayed.applied = 0;
  EXPECT_FALSE(ServiceConnect());
  EXPECT_TRUE(Shows(PopupTexts(), S(5347)));
  RunFor(200);
  // Stuck below 100 and cancelled: straight to the main menu.
  gPlayed.percents = {50};
  static u32 frames = 0;
  frames = 0;
  m_client.getDownloadProgress = []() -> u32 {
    if (++frames == 4) ServiceCancelSet();
    return 50;
  };
  const std::size_t since = Log().size();
  EXPECT_FALSE(ServiceConnect());
  // The connecting popup and the download screen come first.
  EXPECT_EQ(ScreenAfter(Log().find("Launcher: screen download", since) + 1), "main-menu");
}

TEST_F(Service, AccountRequestsMapTheirResultsAndALogonWipesThePassword) {
  struct Case {
    const char* what;
    u32 create, change, createResult, changeResult;
    u32 result;
    u32 errorShown;  // 0 none
  } cases[] = {
      {"plain logon", 0, 0, 0, 1, 1, 0},
      {"account made", 1, 0, 0, 1, 1, 0},
      {"name taken", 1, 0, 2, 1, 0, 20},
      {"name too short", 1, 0, 3, 1, 0, 21},
      {"last mapped result", 1, 0, 8, 1, 0, 26},
      {"unknown result", 1, 0, 9, 1, 0, 19},
      {"password changed", 0, 1, 0, 1, 1, 0},
      {"password refused", 0, 1, 0, 0, 0, 14},
  };
  const u16 messageOf[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5207, 0, 0, 0, 0, 5231, 5232, 5233, 0, 0, 0, 0, 5237};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ServiceResetForTest();
    ServiceClientAcquire(&m_options);
    gPlayed.connected = 1;
    gPlayed.createResult = c.createResult;
    gPlayed.changeResult = c.changeResult;
    gPlayed.logons = 0;
    Account("alba", "hunter2");
    MenuClearPopup();
    EXPECT_EQ(ServiceLogon(&m_options, c.create, c.change), c.result);
    EXPECT_EQ(ServiceShouldReconnect(), c.result == 1);
    if (c.errorShown) {
      EXPECT_TRUE(Shows(PopupTexts(), S(messageOf[c.errorShown])));
      EXPECT_EQ(gPlayed.logons, 0u);
    } else {
      EXPECT_EQ(gPlayed.logons, 1u);
      EXPECT_EQ(gPlayed.logonAccount, "alba");
      EXPECT_EQ(gPlayed.logonPassword, "hunter2");
      EXPECT_STREQ(launchfields::AccountPassword(&m_options), "") << "wiped once sent";
    }
    RunFor(200);
  }
  // Not connected: "unavailable", and the main menu after it.
  gPlayed.connected = 0;
  EXPECT_EQ(ServiceLogon(&m_options, 0, 0), 0u);
  EXPECT_TRUE(Shows(PopupTexts(), S(5347)));
  // Logged on already: nothing is asked again.
  gPlayed.connected = 1;
  gPlayed.logons = 0;
  ServiceResetForTest();
  ServiceClientAcquire(&m_options);
  Account("alba", "hunter2");
  ASSERT_EQ(ServiceLogon(&m_options, 0, 0), 1u);
  EXPECT_EQ(ServiceLogon(&m_options, 0, 0), 1u);
  EXPECT_EQ(gPlayed.logons, 1u);
}

TEST_F(Service, AnAccountLongerThanItsFieldIsCutAtTheField) {
  gPlayed.connected = 1;
  // Every byte of both fields set: neither ends inside its 24 bytes.
  std::memset(launchfields::Account(&m_options), 'a', launchfields::kTextSize);
  std::memset(launchfields::AccountPassword(&m_options), 'p', launchfields::kTextSize);
  EXPECT_EQ(ServiceLogon(&m_options, 0, 0), 1u);
  EXPECT_EQ(gPlayed.logonAccount, std::string(launchfields::kTextSize, 'a'));
  EXPECT_EQ(gPlayed.logonPassword, std::string(launchfields::kTextSize, 'p'));
}

}  // namespace
