// The game creation pane as the player fills it: the name rule, the title
// casing, the difficulty the character may choose, and an open game's
// announcement that ends the lobby for the host.
#include <gtest/gtest.h>

#include <functional>

#include "LobbyChatFixture.h"
#include "Corbel/Src/Module.h"
#include "Platform/PlatThread.h"
#include "Platform/PlatTime.h"
#include "Tessel/KBytes.h"
#include "Tessel/KReg.h"
#include "VqTest.h"
#include "net/Gh/CACHE.h"
#include "net/Gh/GhSend.h"
#include "net/Hall/HallOnline.h"
#include "net/Hall/HallStore.h"
#include "VqClient/CORE/ClientStartFields.h"
#include "VqMulti/Src/MultiCreate.h"

namespace {

using namespace chattest;

// What the lobby announced on the online service.
struct Announce {
  // Static because the client's callbacks capture nothing and so have no fixture to write into.
  // The records therefore outlive a test, and Reset must run before each use.
  static inline std::vector<std::string> names, passwords, texts;
  static inline std::vector<u32> flags;
  // Handed back through pollCreateGame's out parameter: 1 accepts the game, 0 refuses it.
  static inline u32 answer = 1;
  static void Reset() {
    names.clear();
    passwords.clear();
    texts.clear();
    flags.clear();
    answer = 1;
  }
};

constexpr Place kCreate{593, 459}, kCreateGame{680, 417}, kNightmare{572, 373}, kHell{706, 373};
// Bits of charFlags. The character's progress sits above them, from bit 8: progress 4 is 4u << 8.
constexpr u16 kHardcore = 1u << 2, kExpansion = 1u << 5;

class MultiCreate : public LobbyChat {
 protected:
  void SetUp() override {
    LobbyChat::SetUp();
    Announce::Reset();
    // A difficulty left in the store would be preselected when the pane opens and would change the
    // announced text and flags.
    KRegDeleteValue("Vharune II", "DIFF_LEVEL", 0);
    m_client.createGame = [](const char* name, const char* password, const char* text, u32 type) -> u32 {
      Announce::names.push_back(name);
      Announce::passwords.push_back(password);
      Announce::texts.push_back(text);
      Announce::flags.push_back(type);
      return 1;
    };
    // Returning 1 says the request has finished, so the first poll settles it; whether the game
    // was created travels separately in *created.
    m_client.pollCreateGame = [](u32* created) -> u32 {
      *created = Announce::answer;
      return 1;
    };
  }
  // Create, the name and password typed, the clicks given, then Create game.
  void Fill(const std::string& name, const std::string& password, const std::vector<Place>& clicks = {}) {
    // Key 9 (Tab) moves from the name to the password. Clicks follow at 900, 1000 and so on, and
    // Create game comes 200 after the last: with one click it is pressed at 1100 and the run ends
    // at 1600. The lobby stays open for the caller to inspect.
    std::string script = Click(300, kCreate) + Type(500, name);
    if (!password.empty()) script += "at 600 key 9\nat 610 keyup 9\n" + Type(700, password);
    u32 at = 800;
    for (const Place& p : clicks) script += Click(at += 100, p);
    script += Click(at + 200, kCreateGame);
    Open(script);
    RunFor(at + 500);
  }
};

TEST_F(MultiCreate, AnOpenGameIsAnnouncedAndHostedHere) {
  struct Case {
    const char* what;
    u16 charFlags;
    std::string name, password;
    std::vector<Place> clicks;
    // Empty lists mean that nothing may reach the service at all.
    std::vector<std::string> sentName, sentPassword, sentText;
    // The difficulty (0, 1 or 2) plus 4 for hardcore and 8 for expansion. The text counts
    // differently: 1 plus the difficulty, plus 3 for hardcore. Hardcore nightmare gives 4 + 1 = 5
    // and 1 + 1 + 3 = 5, while expansion hell gives 2 | 8 = 10 but text '3'.
    std::vector<u32> serviceFlags;
  } cases[] = {
      {"a lower-case name is title-cased", 0, "duel", "", {}, {"Duel"}, {""}, {"1"}, {0}},
      {"every word of the password", 0, "two words", "sEcReT word", {}, {"Two Words"}, {"Secret Word"}, {"1"}, {0}},
      {"a leading space keeps Create game off", 0, " duel", "", {}, {}, {}, {}, {}},
      {"a trailing space keeps it off", 0, "duel ", "", {}, {}, {}, {}, {}},
      {"hardcore nightmare: text '5', flags 5", static_cast<u16>(kHardcore | (4u << 8)), "duel", "", {kNightmare},
       {"Duel"}, {""}, {"5"}, {5}},
      {"nightmare closed to a classic character at progress 3", static_cast<u16>(3u << 8), "duel", "", {kNightmare},
       {"Duel"}, {""}, {"1"}, {0}},
      {"expansion hell at progress 10", static_cast<u16>(kExpansion | (10u << 8)), "duel", "", {kHell},
       {"Duel"}, {""}, {"3"}, {2 | 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Announce::Reset();
    MultiResetForTest();
    m_options.charFlags = c.charFlags;
    // A case that succeeds leaves 6 here and may leave the hardcore bit in the game flags. Both
    // are cleared so that the checks below see what this run set.
    m_options.gameType = 0;
    startfields::SetGameFlags(&m_options, 0);
    Fill(c.name, c.password, c.clicks);
    EXPECT_EQ(Announce::names, c.sentName);
    EXPECT_EQ(Announce::passwords, c.sentPassword);
    EXPECT_EQ(Announce::texts, c.sentText);
    EXPECT_EQ(Announce::flags, c.serviceFlags);
    if (c.sentName.empty()) {
      EXPECT_NE(MultiGetNextMode(), static_cast<u32>(MODE_CLIENT));
    } else {
      EXPECT_EQ(m_options.gameType, 6u) << "the creator hosts";
      EXPECT_STREQ(m_options.gameName, c.sentName[0].c_str());
      EXPECT_EQ(MultiGetNextMode(), static_cast<u32>(MODE_CLIENT));
      EXPECT_NE(Log().find("Lobby: game created " + c.sentName[0] + " type 6"), std::string::npos);
      // Hardcore must also reach the game's own flags, as 0x800; the mask leaves the other bits
      // out of the comparison.
      EXPECT_EQ(startfields::GameFlags(&m_options) & 0x800u, (c.charFlags & kHardcore) ? 0x800u : 0u);
    }
    Close();
  }
}

TEST_F(MultiCreate, ARefusedAnnouncementStaysInTheLobby) {
  // Set after SetUp, whose Reset puts the answer back to 1.
  Announce::answer = 0;
  Fill("duel", "");
  // Shows that the pane did send the game, so the popup below comes from the service's refusal and
  // not from a rejected name.
  ASSERT_EQ(Announce::names.size(), 1u);
  EXPECT_EQ(Narrow(MultiPopupText()), StringOf(5138));
  EXPECT_NE(MultiGetNextMode(), static_cast<u32>(MODE_CLIENT));
  EXPECT_NE(m_options.gameType, 6u);
}

TEST_F(MultiCreate, TheStoredDifficultyIsTakenOnlyWhenOpen) {
  struct Case {
    const char* what;
    u32 stored;
    u16 charFlags;
    // A closed difficulty falls back to normal, not to the next one down: at progress 4 a classic
    // character has nightmare open, yet stored hell still gives 0.
    u32 chosen;
  } cases[] = {
      {"hell stored, closed to the character", 2, static_cast<u16>(4u << 8), 0},
      {"hell stored, open to a classic character at 8", 2, static_cast<u16>(8u << 8), 2},
      {"nightmare stored, an expansion character needs 5", 1, static_cast<u16>(kExpansion | (4u << 8)), 0},
      {"nightmare stored and open", 1, static_cast<u16>(kExpansion | (5u << 8)), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KRegSaveValue("Vharune II", "DIFF_LEVEL", 0, c.stored);
    m_options.charFlags = c.charFlags;
    // No difficulty is clicked, so the value checked comes from opening the pane.
    Open(Click(300, kCreate));
    RunFor(500);
    EXPECT_EQ(GameCreateDifficulty(), c.chosen);
    EXPECT_EQ(startfields::Difficulty(&m_options), c.chosen) << "mirrored in the options";
    Close();
  }
}

// The same pane over the real online client, logged on to the local
// service, so what the service lists is what the pane announced.
class MultiCreateOnService : public MultiCreate {
 protected:
  void SetUp() override {
    MultiCreate::SetUp();
    std::string error;
    ASSERT_TRUE(HallOnlineInit(m_state.Path(), 6112, &error)) << error;
    ASSERT_TRUE(m_store.Open(m_state.Path(), &error)) << error;
    // m_server has held a pointer to m_shared since construction, so the store and directory are
    // filled in before Start.
    m_shared.store = &m_store;
    m_shared.stateDir = m_state.Path();
    ASSERT_TRUE(m_server.Start(HallOnlineOptions{}, &error)) << error;
    GhCacheSetPath((m_state.Path() + "/ghcache.dat").c_str());
    // Needs the running server, which supplies the port.
    GhSetServiceOverride("127.0.0.1", m_server.Port());
    m_online = GhClientGetInterface();
    // The connect and logon wait on the wall clock; the lobby's frames
    // then run on the test clock again.
    PlatTestClockEnable(false);
    ASSERT_TRUE(m_online->connect());
    // Without this pause the wait below could take a connect that has not started yet for one that
    // has finished.
    PlatSleep(20);  // the connect's thread under way
    ASSERT_TRUE(WaitFor([] { return !GhConnectRunning(); }));
    ASSERT_TRUE(m_online->isConnected());
    m_online->createAccount("ana", "Hidden42");
    u32 code = 99;
    ASSERT_TRUE(WaitFor([&] { return m_online->pollCreateAccount(&code) != 0; }));
    m_online->logon("ana", "Hidden42");
    ASSERT_TRUE(WaitFor([&] { return m_online->pollLogon() != 0; }));
    PlatTestClockEnable(true);
    // Replaces the recording callbacks from the base SetUp, so Fill now talks to the service and
    // Announce stays empty.
    m_client = *m_online;
  }
  void TearDown() override {
    MultiCreate::TearDown();
    // Null if SetUp stopped at an earlier assertion. Disconnect is repeated until it reports
    // completion, while the server is still up to serve it.
    if (m_online)
      while (!m_online->disconnect()) {
      }
    GhSetServiceOverride(nullptr, 0);
    m_server.Stop();
    GhStatusShutdown();
    GhCacheSetPath(nullptr);
  }
  // Polls every 10 ms. The last call after the deadline catches a condition that came true during
  // the final sleep.
  static bool WaitFor(const std::function<bool()>& done, u32 ms = 20000) {
    for (const u64 start = PlatMonotonicMs(); PlatMonotonicMs() - start < ms; PlatSleep(10))
      if (done()) return true;
    return done();
  }
  vqtest::TempDir m_state;
  HallStore m_store;
  HallOnlineShared m_shared;
  // Declared after the store and shared data it uses, so it is destroyed before them.
  HallOnlineServer m_server{&m_shared};
  const GhClientInterface* m_online = nullptr;
};

TEST_F(MultiCreateOnService, AHardcoreNightmareGameIsListedWithTextFiveAndFlagsFive) {
  m_options.charFlags = static_cast<u16>(kHardcore | (4u << 8));
  m_options.gameType = 0;
  startfields::SetGameFlags(&m_options, 0);
  Fill("duel", "", {kNightmare});
  EXPECT_NE(Log().find("Lobby: game created Duel type 6"), std::string::npos);
  // As a hardcore character at the same progress asks for the list.
  PlatTestClockEnable(false);
  // The flags say hardcore (4); the exclusions add hell (2), which progress 4 has not opened.
  // Nightmare's bit (1) is left out, so the game may be listed.
  const u8* list = m_online->getGameList("", "", 4, 4 + 2);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(KLoad32(list), 1u) << "one game listed";
  EXPECT_EQ(KLoad32(list + 4), 5u) << "nightmare and hardcore";
  // A 4-byte count and a 32-byte record header precede the name, hence 36. Name, password and text
  // follow, each ending in a zero byte: "Duel" fills 36 to 40, the empty password is the byte at
  // 41, and the text starts at 42.
  const char* name = reinterpret_cast<const char*>(list + 36);
  EXPECT_STREQ(name, "Duel");
  const char* text = name + std::strlen(name) + 1;
  text += std::strlen(text) + 1;
  EXPECT_EQ(text[0], '5') << text;
}

// Only a blank starts a new word: letters after an apostrophe, hyphen or underscore stay lower,
// and double blanks are kept.
TEST(StrTitleCase, EachWordStartsUpperTheRestLower) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"duel", "Duel"}, {"sEcReT word", "Secret Word"}, {"a  b", "A  B"}, {"o'neil-x_1", "O'neil-x_1"}, {"", ""}};
  for (const Case& c : cases) {
    // The function edits its argument in place, so each literal is first copied into a writable
    // buffer.
    char text[32];
    std::snprintf(text, sizeof(text), "%s", c.in);
    StrTitleCase(text);
    EXPECT_STREQ(text, c.out) << c.in;
  }
}

}  // namespace
