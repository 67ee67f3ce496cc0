// The lobby's loop against the local service's realm server on a free
// port: restoring the realm connection, the realm request state machine with
// the realm's own replies, the timers of the frame step and the exits of a
// whole run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "Corbel/Src/StartOptions.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Unicode.h"
#include "LaunchFixture.h"
#include "RealmServerKit.h"
#include "Platform/PlatThread.h"
#include "Platform/PlatTime.h"
#include "Tessel/KBytes.h"
#include "VqClient/CORE/ClientStartFields.h"
#include "VqLaunch/Src/LaunchStartFields.h"
#include "Tessel/KMsg.h"
#include "VqMulti/Src/Multi.h"
#include "VqMulti/Src/MultiChat.h"
#include "VqMulti/Src/MultiJoin.h"
#include "VqMulti/Src/MultiScreens.h"
#include "VqWin/Src/VqWinComposite.h"
#include "VqWin/Src/VqWinEditBox.h"
#include "VqWin/Src/VqWinMain.h"
#include "VqWin/Src/VqWinTextBox.h"
#include "net/Gh/GhClient.h"
#include "net/Hall/HallRealm.h"
#include "net/Hall/HallTicket.h"
#include "net/Mcp.h"

namespace {

constexpr u16 kHardcore = 1u << 2, kDead = 1u << 3, kExpansion = 1u << 5;

// What the lobby asked of the online client.
struct Client {
  static inline u32 connected = 1;
  static inline std::vector<u8> realmReply;
  static inline std::string enterChatText, enterChatChannel, announced, joined;
  static inline u32 enterChatProduct = 0, enterChatFlags = 0, disconnects = 0, leaves = 0, channelJoins = 0;
  static inline std::string joinedChannel;
  static inline void (*onCheck)() = nullptr;  // at each 15000 ms check
  static inline std::vector<std::pair<u32, std::string>> queued;  // status messages {kind, text}
  static void Reset() {
    queued.clear();
    onCheck = nullptr;
    channelJoins = 0;
    joinedChannel = "-";
    connected = 1;
    realmReply.clear();
    enterChatText.clear();
    enterChatChannel.clear();
    announced.clear();
    joined.clear();
    enterChatProduct = enterChatFlags = disconnects = leaves = 0;
  }
  static GhClientInterface Table() {
    GhClientInterface t{};
    t.isConnected = [] { return connected; };
    t.realmLogon = [](const char*, const char*) -> const u8* { return realmReply.empty() ? nullptr : realmReply.data(); };
    t.enterChat = [](const char*, const char* text, u32 product, const char* channel, u32 flags) -> u32 {
      enterChatText = text;
      enterChatChannel = channel;
      enterChatProduct = product;
      enterChatFlags = flags;
      return 1;
    };
    t.leaveChat = []() -> u32 { return ++leaves; };
    t.disconnect = []() -> u32 {
      ++disconnects;
      connected = 0;
      return 1;
    };
    t.popMessage = [](u32* kind, u8* buffer) -> u32 {
      if (queued.empty()) return 0;
      const auto [k, text] = queued.front();
      queued.erase(queued.begin());
      *kind = k;
      std::memcpy(buffer, text.c_str(), text.size() + 1);
      return static_cast<u32>(text.size() + 1);
    };
    t.checkAd = []() -> u32 {
      if (onCheck) onCheck();
      return 0;
    };
    t.joinChannel = [](const char* channel, u32, u32) -> u32 {
      joinedChannel = channel;
      return ++channelJoins;
    };
    t.createGame = [](const char* name, const char*, const char*, u32) -> u32 {
      announced = name;
      return 1;
    };
    t.notifyJoin = [](const char* name, const char*) -> u32 {
      joined = name;
      return 1;
    };
    return t;
  }
};

// The local service's realm server for the realm "Europa", with reply rules
// (one "ID status N" line or the like each) for what a case needs.
class Realm {
 public:
  Realm() {
    launchtest::OpenTestRealm(m_dir.Path(), &m_store, &m_shared);
    m_shared.gameAddress = 0x0100007F;
  }
  ~Realm() { Stop(); }
  void Serve(const std::string& rules) {
    Stop();
    std::string error;
    m_shared.rules.clear();
    m_shared.games.clear();
    ASSERT_TRUE(HallParseReplyRules(rules, &m_shared.rules, &error)) << error;
    m_server = std::make_unique<HallRealmServer>(&m_shared);
    ASSERT_TRUE(m_server->Start(HallRealmOptions{}, &error)) << error;
  }
  void Stop() {
    McpDisconnect();
    m_server.reset();
  }
  // A game the realm holds, as a creation makes it.
  void AddGame(const char* name, const char* description, u8 level, u8 difference) {
    HallGame g;
    g.name = name;
    g.description = description;
    g.level = level;
    g.levelDifference = difference;
    g.maximumPlayers = 4;
    m_shared.MakeGame(std::move(g));
  }
  // The server gone under a client still connected.
  void Vanish() { m_server.reset(); }
  void SetMessages(std::vector<std::pair<u32, std::string>> messages) { m_shared.messages = std::move(messages); }
  // The service's realm logon reply {length, payload} for this server.
  std::vector<u8> LogonReply() {
    HallAccount a;
    EXPECT_TRUE(m_store.FindAccount("ana", &a));
    const HallTicket t = HallMakeTicket(m_shared.secret, a.id, a.name, static_cast<u32>(std::time(nullptr)), 1, 0);
    std::vector<u8> reply(4 + 72);
    KStore32(reply.data(), 72 + 7);
    std::memcpy(reply.data() + 4, t.block1, 16);
    KStore32(reply.data() + 20, 0x0100007F);
    KStore32(reply.data() + 24, m_server->Port());
    std::memcpy(reply.data() + 28, t.block2, 48);
    for (char c : std::string("Europa")) reply.push_back(static_cast<u8>(c));
    reply.push_back(0);
    return reply;
  }

 private:
  vqtest::TempDir m_dir;
  HallStore m_store;
  HallRealmShared m_shared;
  std::unique_ptr<HallRealmServer> m_server;
};

std::string Narrow(const char16_t* text) {
  char buffer[512];
  Unicode::unicode2Win(buffer, text ? text : u"", sizeof(buffer));
  return buffer;
}
std::string StringOf(u16 id) { return Narrow(StringTableGetString(id)); }

class LobbyLoop : public launchtest::FrontEnd {
 protected:
  void SetUp() override {
    FrontEnd::SetUp();
    Client::Reset();
    m_client = Client::Table();
    m_options = StartOptions{};
    m_options.comInt = &m_client;
    std::snprintf(m_options.name, sizeof(m_options.name), "Hero");
    std::snprintf(launchfields::ConnectedRealm(&m_options), launchfields::kTextSize, "Europa");
    launchfields::SetLastPlayPath(&m_options, launchfields::kPathRealm);
    MultiResetForTest();
  }
  void TearDown() override {
    if (m_screens) {
      MultiPopupClose();
      MultiInfoFree();
      MultiScreensDestroy();
      MultiFreeArt();
      StringTableUnload();
      VqWinStopControls();
      m_screens = false;
    }
    m_realm.Stop();
    FrontEnd::TearDown();
  }
  // The lobby's screens up without its loop, over a window whose script
  // is given; the realm serves by the rules.
  void Enter(const std::string& rules, const std::string& script = "") {
    Start(script);
    VqWinStartControls();
    ASSERT_TRUE(StringTableLoad(nullptr, 0));
    MultiBeginForTest(&m_options);
    MultiLoadArt();
    MultiScreenOpen(false);
    m_screens = true;
    m_realm.Serve(rules);
    Client::realmReply = m_realm.LogonReply();
    MultiBeginForTest(&m_options);
  }
  // Frames until the test is met or five seconds of real time pass.
  template <typename F>
  static bool StepUntil(F done) {
    const u64 start = PlatMonotonicMs();
    while (!done()) {
      if (PlatMonotonicMs() - start > 5000) return false;
      MultiFrameStep();
      PlatSleep(1);
    }
    return true;
  }
  // The game's name and password as game creation writes them.
  void Game(const char* name, const char* password = "") {
    std::snprintf(m_options.gameName, sizeof(m_options.gameName), "%s", name);
    std::snprintf(startfields::Password(&m_options), OPTION_TEXT_SIZE, "%s", password);
  }
  // The create request as game creation sends it, under the id given.
  void SendCreate(u16 id) {
    u8 record[71] = {};
    std::memcpy(record, m_options.gameName, std::strlen(m_options.gameName));
    std::memcpy(record + 16, startfields::Password(&m_options), std::strlen(startfields::Password(&m_options)));
    record[70] = 8;
    McpCreateGame(record, id);
  }

  GhClientInterface m_client{};
  StartOptions m_options{};
  Realm m_realm;
  bool m_screens = false;
};

TEST_F(LobbyLoop, TheRealmIsRestoredWithTheCharacterLogonOrRefused) {
  struct Case {
    const char* what;
    const char* rules;
    bool logonReply;  // the service answers the realm logon
    bool restored;
  } cases[] = {
      {"a realm that takes the character", "07 status 0\n", true, true},
      {"a realm that refuses the character", "07 status 70\n", true, false},
      {"a realm that refuses the startup", "01 status 2\n", true, false},
      {"no realm logon from the service", "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Enter(c.rules);
    if (!c.logonReply) Client::realmReply.clear();
    EXPECT_EQ(MultiRestoreRealm(), c.restored);
    EXPECT_EQ(McpIsConnected() != 0 && McpGetStatus() == 0, c.restored);
    EXPECT_EQ(Narrow(MultiPopupText()), "") << "the wait is closed";
    TearDown();
    SetUp();
  }
}

TEST_F(LobbyLoop, AnOpenCharacterNeedsNoRealm) {
  Enter("");
  launchfields::ConnectedRealm(&m_options)[0] = 0;
  Client::realmReply.clear();
  EXPECT_TRUE(MultiRestoreRealm());
  EXPECT_FALSE(McpIsConnected());
}

// A create answered 0 sends the join at once under a fresh id; the realm's
// join then ends the lobby for the client with the game written down.
TEST_F(LobbyLoop, ACreatedGameIsJoinedUnderAFreshIdAndEndsTheLobby) {
  Enter("07 status 0\n");
  ASSERT_TRUE(MultiRestoreRealm());
  Game("Duel", "pw");
  const u16 create = MultiNextRequest();
  SendCreate(create);
  MultiRequestSent(MULTI_REQUEST_CREATE, create);
  ASSERT_TRUE(StepUntil([] { return MultiGetRequestState() != MULTI_REQUEST_CREATE; }));
  EXPECT_EQ(MultiGetRequestState(), MULTI_REQUEST_JOIN);
  EXPECT_EQ(MultiGetPendingRequestId(), static_cast<u16>(create + 1)) << "the join takes the next id";
  EXPECT_EQ(Client::announced, "Duel") << "the service hears of the game";
  ASSERT_TRUE(StepUntil([] { return MultiGetNextMode() == MODE_CLIENT; }));
  EXPECT_EQ(m_options.gameType, 3u);
  EXPECT_NE(m_options.joinId, 0u) << "the realm's game token";
  EXPECT_EQ(m_options.joinId, static_cast<u16>(McpGetGameToken()));
  EXPECT_EQ(startfields::JoinToken(&m_options), McpGetGameHash());
  EXPECT_STREQ(m_options.serverIp, "127.0.0.1");
  EXPECT_EQ(Client::joined, "Duel");
  EXPECT_NE(Log().find("Lobby: request state 2"), std::string::npos);
}

// The realm's refusals of a create and of a join: the string in the message
// area and the lobby idle again.
TEST_F(LobbyLoop, RealmRefusalsShowTheirTextAndLeaveTheLobbyIdle) {
  struct Case {
    const char* what;
    const char* rules;  // beyond the character logon
    bool join;          // the request is a join, else a create
    u16 flags, ladder;
    u16 text;
  } cases[] = {
      {"create: the realm is busy", "03 status 30\n", false, 0, 0, 5137},
      {"create: the name exists", "03 status 31\n", false, 0, 0, 5138},
      {"create: a bad name", "03 status 32\n", false, 0, 0, 5139},
      {"create: any other", "03 status 44\n", false, 0, 0, 5140},
      {"join: no such game", "", true, 0, 0, 5160},
      {"join: the wrong password", "04 status 42\n", true, 0, 0, 5159},
      {"join: full", "04 status 43\n", true, 0, 0, 5161},
      {"join: not now", "04 status 44\n", true, 0, 0, 5162},
      {"join: closing", "04 status 113\n", true, 0, 0, 5158},
      {"join: expansion only", "04 status 120\n", true, 0, 0, 10101},
      {"join: classic only", "04 status 121\n", true, 0, 0, 10102},
      {"join: kind, classic character", "04 status 115\n", true, 0, 0, 5364},
      {"join: kind, expansion character", "04 status 115\n", true, kExpansion, 0, 21794},
      {"join: character, classic", "04 status 116\n", true, 0, 0, 5363},
      {"join: character, expansion", "04 status 116\n", true, kExpansion, 0, 21793},
      {"join: ladder character", "04 status 125\n", true, 0, 1, 10929},
      {"join: not a ladder character", "04 status 125\n", true, 0, 0, 10930},
      {"join: any other", "04 status 7\n", true, 0, 0, 5141},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Enter(std::string("07 status 0\n") + c.rules);
    m_options.charFlags = c.flags;
    launchfields::SetLook(&m_options, 1, static_cast<u8>(c.ladder), 0);
    ASSERT_TRUE(MultiRestoreRealm());
    Game("Duel", "pw");
    const u16 id = MultiNextRequest();
    if (c.join) {
      McpJoinGame("Duel", "pw", id);
    } else {
      SendCreate(id);
    }
    MultiRequestSent(c.join ? MULTI_REQUEST_JOIN : MULTI_REQUEST_CREATE, id);
    ASSERT_TRUE(StepUntil([] { return MultiGetRequestState() == MULTI_REQUEST_IDLE; }));
    // The expansion's strings are in a kit made with the expansion only.
    if (c.text < 20000) {
      EXPECT_EQ(Narrow(MultiPaneText()), StringOf(c.text));
    }
    EXPECT_TRUE(MultiPaneInUse());
    EXPECT_EQ(MultiGetNextMode(), MODE_END) << "the lobby goes on";
    TearDown();
    SetUp();
  }
}

// A reply under another id than the one awaited changes nothing, and a join
// that is never answered is given up after 30000 ms of the clock.
TEST_F(LobbyLoop, AStaleReplyIsIgnoredAndASilentJoinTimesOut) {
  Enter("07 status 0\n04 silent\n");
  ASSERT_TRUE(MultiRestoreRealm());
  Game("Duel");
  const u16 stale = MultiNextRequest();
  SendCreate(stale);
  MultiRequestSent(MULTI_REQUEST_CREATE, MultiNextRequest());
  ASSERT_TRUE(StepUntil([] { return McpGetReplyId() != 0; })) << "the realm answered";
  for (int i = 0; i < 20; ++i) MultiFrameStep();
  EXPECT_EQ(MultiGetRequestState(), MULTI_REQUEST_CREATE) << "the stale reply is not the awaited one";
  EXPECT_FALSE(MultiPaneInUse());

  const u16 join = MultiNextRequest();
  McpJoinGame("Duel", "", join);
  MultiRequestSent(MULTI_REQUEST_JOIN, join);
  const u32 start = PlatGetTickCount();
  MultiSetJoinStartTime(start);
  PlatTestClockAdvanceTo(PlatTestClockNow() + MULTI_JOIN_TIMEOUT_MS);
  MultiFrameStep();
  EXPECT_EQ(MultiGetRequestState(), MULTI_REQUEST_JOIN) << "30000 ms is not yet more than 30000";
  PlatTestClockAdvanceTo(PlatTestClockNow() + 2);
  MultiFrameStep();
  EXPECT_EQ(MultiGetRequestState(), MULTI_REQUEST_IDLE);
  EXPECT_EQ(Narrow(MultiPaneText()), StringOf(5141));
}

// The realm's messages: asked for on the realm connection, kept one per
// index and shown in index order, 511 bytes at most; the blank background
// only while there is none.
TEST_F(LobbyLoop, TheInformationPaneShowsTheRealmsMessagesInIndexOrder) {
  m_realm.SetMessages({{2, "two"}, {1, "one "}});
  Enter("07 status 0\n");
  ASSERT_TRUE(MultiRestoreRealm());
  McpSetMessageCallback(MultiInfoSet);
  McpRequestMessages();
  EXPECT_TRUE(StepUntil([] { return std::string(MultiInfoText()) == "one two"; })) << MultiInfoText();
  McpSetMessageCallback(nullptr);
  EXPECT_TRUE(MultiInfoShown());

  const std::string longer(400, 'x');
  struct Set {
    u32 index;
    std::string text;
  };
  struct Case {
    const char* what;
    std::vector<Set> sets;
    std::string shown;
  } cases[] = {
      {"an index replaced", {{1, "a"}, {1, "b"}, {0, "c"}}, "cb"},
      {"full at 511 bytes", {{1, longer}, {2, longer}, {3, "z"}}, longer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MultiInfoFree();
    for (const Set& s : c.sets) MultiInfoSet(s.index, s.text.c_str());
    EXPECT_EQ(std::string(MultiInfoText()), c.shown);
  }
}

// The 15000 ms check: a good realm brings the buttons back (an open
// character's Ladder stays off); a dead hardcore character is not checked,
// so its Create and Join stay off; a realm gone shows the lost-service popup.
TEST_F(LobbyLoop, TheServiceTimerChecksTheRealmAndKeepsTheButtonsOfTheCharacter) {
  struct Case {
    const char* what;
    u16 flags;
    u8 path;
    bool checked, ladder;
  } cases[] = {
      {"a realm character", 0, launchfields::kPathRealm, true, true},
      {"a dead hardcore character", kHardcore | kDead, launchfields::kPathRealm, false, false},
      {"a living hardcore character", kHardcore, launchfields::kPathRealm, true, true},
      {"a dead softcore character", kDead, launchfields::kPathRealm, true, true},
      {"an open character", 0, launchfields::kPathOpenOnline, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Enter("07 status 0\n");
    m_options.charFlags = c.flags;
    launchfields::SetLastPlayPath(&m_options, c.path);
    MultiBeginForTest(&m_options);
    ASSERT_TRUE(MultiRestoreRealm());
    // The timers' bases start at 0: a frame 15000 ms on checks at once.
    PlatTestClockAdvanceTo(PlatTestClockNow() + MULTI_SERVICE_TIMER_MS);
    MultiFrameStep();
    for (MultiButton b : {MULTI_BUTTON_CREATE, MULTI_BUTTON_JOIN, MULTI_BUTTON_LADDER}) MultiButtonEnable(b, false);
    MultiInfoHide();
    PlatTestClockAdvanceTo(PlatTestClockNow() + MULTI_SERVICE_TIMER_MS - 1);
    MultiFrameStep();
    EXPECT_FALSE(MultiInfoShown()) << "not yet due";
    PlatTestClockAdvanceTo(PlatTestClockNow() + 1);
    MultiFrameStep();
    EXPECT_EQ(MultiButtonEnabled(MULTI_BUTTON_CREATE), c.checked);
    EXPECT_EQ(MultiButtonEnabled(MULTI_BUTTON_JOIN), c.checked);
    EXPECT_EQ(MultiButtonEnabled(MULTI_BUTTON_LADDER), c.ladder);
    EXPECT_EQ(MultiInfoShown(), c.checked);
    TearDown();
    SetUp();
  }
  Enter("07 status 0\n");
  ASSERT_TRUE(MultiRestoreRealm());
  m_realm.Stop();
  PlatTestClockAdvanceTo(PlatTestClockNow() + MULTI_SERVICE_TIMER_MS);
  MultiFrameStep();
  EXPECT_EQ(Narrow(MultiPopupText()), StringOf(5351));
}

// Whole runs: the waiting room, Escape on the screen's Quit back to the
// launcher with the realm kept, and again with the realm's messages on the
// connection kept; back from a game the channel is entered again and a
// closed window ends the program and closes the realm; a realm that cannot
// be restored ends the run at once.
TEST_F(LobbyLoop, ARunEntersChatAndEndsByItsExits) {
  m_realm.Serve("07 status 0\n");
  Client::realmReply = m_realm.LogonReply();
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run ? "the realm kept" : "the realm restored");
    const std::size_t since = Log().size();
    Start("at 5000 key 27\n");
    EXPECT_EQ(MultiRun(&m_options), MODE_LAUNCHER);
    EXPECT_EQ(Client::enterChatText, "Europa,Hero");
    EXPECT_EQ(Client::enterChatProduct, 0x25u);
    EXPECT_EQ(Client::enterChatFlags, 0u);
    EXPECT_EQ(Client::leaves, run + 1u);
    EXPECT_EQ(McpIsConnected(), 1u) << "character selection keeps the realm";
    const std::string log = Log().substr(since);
    EXPECT_NE(log.find("Lobby: enter waiting-room"), std::string::npos) << log;
    EXPECT_NE(log.find("Lobby: ends with mode 4"), std::string::npos);
    EXPECT_EQ(log.find("Lobby: realm restored") != std::string::npos, run == 0);
    Stop();
  }

  std::snprintf(launchfields::CurrentChannel(&m_options), launchfields::kTextSize, "Lobby One");
  m_options.charFlags = kExpansion;
  Start("at 1500 close\n");
  EXPECT_EQ(MultiRun(&m_options), MODE_END);
  EXPECT_EQ(Client::enterChatChannel, "Lobby One");
  EXPECT_EQ(Client::enterChatFlags, 3u);
  EXPECT_EQ(McpIsConnected(), 0u) << "only the launcher keeps the realm";
  EXPECT_NE(Log().find("Lobby: enter chat channel Lobby One"), std::string::npos);
  Stop();

  m_realm.Serve("01 status 2\n");
  Client::realmReply = m_realm.LogonReply();
  launchfields::CurrentChannel(&m_options)[0] = 0;
  Start();
  EXPECT_EQ(MultiRun(&m_options), MODE_LAUNCHER);
  EXPECT_EQ(Client::disconnects, 1u);
  const std::string log = Log();
  EXPECT_NE(log.find("[VqMULTI]  Could not restore MCP connection."), std::string::npos) << log;
}

// A player's road through the waiting room: a click on Enter Chat turns it
// into the chat layout and joins a channel; a click on Quit goes back to the
// launcher. Enter Chat is at 27-147 across, 460-480 down; Quit at 693-773,
// 470-490.
TEST_F(LobbyLoop, EnterChatThenQuitByTheMouse) {
  m_realm.Serve("07 status 0\n");
  Client::realmReply = m_realm.LogonReply();
  Start("at 4000 move 87 470\nat 4100 ldown\nat 4150 lup\nat 6000 move 733 480\nat 6100 ldown\nat 6150 lup\n"
        "at 20000 close\n");
  EXPECT_EQ(MultiRun(&m_options), MODE_LAUNCHER);
  EXPECT_EQ(Client::channelJoins, 1u);
  EXPECT_EQ(Client::joinedChannel, "") << "the product's own channel";
  const std::string log = Log();
  const std::size_t room = log.find("Lobby: screen waiting-room"), chat = log.find("Lobby: screen chat");
  ASSERT_NE(room, std::string::npos) << log;
  ASSERT_NE(chat, std::string::npos) << log;
  EXPECT_LT(room, chat);
  EXPECT_LT(chat, log.find("Lobby: ends with mode 4"));
}

// A figure the launcher keeps for its selection (still in the window
// library's list) is not drawn over the lobby's screens, and shows again once
// the lobby ends; the lobby's own waiting-room figure is shown meanwhile.
TEST_F(LobbyLoop, TheLaunchersFiguresHideWhileTheLobbyShows) {
  m_realm.Serve("07 status 0\n");
  Client::realmReply = m_realm.LogonReply();
  u8 look[16], colours[16];
  std::memset(look, 0, sizeof(look));
  std::memset(colours, 255, sizeof(colours));
  static VqWinComposite* outer = nullptr;
  static u32 outerFlags = 0, lobbyFlags = 0;
  outer = VqWinCompositeCreate(0, 5, look, colours);
  ASSERT_NE(outer, nullptr);
  VqWinCompositeSetFlags(outer, COMPOSITE_SHOWN | COMPOSITE_SHADOW);
  outerFlags = lobbyFlags = 0xFFFFFFFFu;
  Client::onCheck = [] {
    outerFlags = VqWinCompositeGetFlags(outer);
    if (VqWinComposite* own = MultiWaitingRoomFigure()) lobbyFlags = VqWinCompositeGetFlags(own);
  };
  Start("at 16000 key 27\n");
  EXPECT_EQ(MultiRun(&m_options), MODE_LAUNCHER);
  EXPECT_EQ(outerFlags, COMPOSITE_SHADOW) << "hidden in the waiting room";
  EXPECT_NE(lobbyFlags & COMPOSITE_SHOWN, 0u) << "the waiting room's own figure";
  EXPECT_EQ(VqWinCompositeGetFlags(outer), COMPOSITE_SHOWN | COMPOSITE_SHADOW);
  VqWinCompositeFree(outer);
}

// The realm server gone while in chat: the next 15000 ms check shows the
// lost-service popup, whose OK (351-447 across, 305-337 down) goes back to
// the launcher.
TEST_F(LobbyLoop, ARealmLostShowsItsPopupWhoseOkGoesBackToTheLauncher) {
  m_realm.Serve("07 status 0\n");
  Client::realmReply = m_realm.LogonReply();
  static Realm* realm = &m_realm;
  Client::onCheck = [] { realm->Vanish(); };
  Start("at 45000 move 399 321\nat 45100 ldown\nat 45150 lup\nat 60000 close\n");
  EXPECT_EQ(MultiRun(&m_options), MODE_LAUNCHER);
  const std::string log = Log();
  ASSERT_TRUE(StringTableLoad(nullptr, 0));
  const std::size_t lost = log.find("Lobby: popup " + StringOf(5351));
  StringTableUnload();
  ASSERT_NE(lost, std::string::npos) << log;
  EXPECT_LT(log.find("Lobby: realm lost"), lost);
  EXPECT_LT(lost, log.find("Lobby: ends with mode 4"));
}

// Each frame takes one of the online client's status messages: a talk
// event reaches the chat pane behind its talker's name, a message of an
// unknown kind does nothing, and the queue is emptied.
TEST_F(LobbyLoop, StatusMessagesAreTakenEachFrameAndEventsPrinted) {
  Enter("");
  auto event = [](u32 id, const std::string& name, const std::string& text) {
    std::string bytes(24, '\0');
    bytes[0] = static_cast<char>(id);
    return bytes + name + '\0' + text;
  };
  Client::queued = {{0, event(5, "Ana*ana", "hello")}, {5, "ignored text"}};
  MultiFrameStep();
  MultiFrameStep();
  const std::string log = Log();
  EXPECT_NE(log.find("Lobby: chat 0 \"<Ana> hello\""), std::string::npos) << log;
  EXPECT_EQ(log.find("ignored text"), std::string::npos);
  EXPECT_TRUE(Client::queued.empty());
}

// A popup holds 32 controls: the 33rd is refused with a log line.
TEST_F(LobbyLoop, AThirtyThirdPopupControlIsRefused) {
  Enter("");
  for (u32 i = 0; i < 32; ++i) EXPECT_NE(MultiPopupAddControl(36), nullptr) << i;
  EXPECT_EQ(MultiPopupAddControl(36), nullptr);
  EXPECT_NE(Log().find("Lobby: a popup holds 32 controls at most"), std::string::npos);
  MultiPopupClose();
  EXPECT_NE(MultiPopupAddControl(36), nullptr) << "closing frees the places";
}

// The realm's games in the join pane: listed once each with their players,
// three lines pressed within a second ask for one game's information (the
// last), which the box then shows; Join game goes through the realm, and the
// realm's answer ends the lobby for the client.
TEST_F(LobbyLoop, TheRealmsGamesAreListedInformedAndJoined) {
  Enter("07 status 0\n");
  m_realm.AddGame("Duel", "come along", 10, 3);
  m_realm.AddGame("Trade", "", 20, 100);
  m_realm.AddGame("Quest", "", 5, 0);
  ASSERT_TRUE(MultiRestoreRealm());
  GameListResetForTest();
  GameListOpen();
  EXPECT_EQ(MultiGetRequestState(), MULTI_REQUEST_LIST);
  ASSERT_TRUE(StepUntil([] { return GameListShownCount() == 3; })) << Log();
  ControlRecord* list = GameListControl();
  ASSERT_NE(list, nullptr);
  std::vector<std::string> lines;
  for (i32 i = 0; i < VqWinTextBoxGetLineCount(list); ++i)
    lines.push_back(Narrow(VqWinTextBoxGetCellText(list, i, 0)) + "/" + Narrow(VqWinTextBoxGetCellText(list, i, 1)));
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"Duel/0", "Quest/0", "Trade/0"}));

  MSGPARAMS press{};
  press.message = PLAT_WM_LBUTTONDOWN;
  i32 duel = -1;
  for (i32 i = 0; i < 3; ++i) {
    VqWinTextBoxSetSelection(list, i);
    if (Narrow(VqWinTextBoxGetCellText(list, i, 0)) == "Duel") duel = i;
  }
  ASSERT_GE(duel, 0);
  for (i32 i = 0; i < 3; ++i) {
    VqWinTextBoxSetSelection(list, i == 2 ? duel : (duel + 1 + i) % 3);
    GameListClick(list, &press);
    PlatTestClockAdvanceTo(PlatTestClockNow() + 600);  // apart, so none is a double press
  }
  PlatTestClockAdvanceTo(PlatTestClockNow() + MULTI_INFO_TIMER_MS);
  auto info = [] {
    std::vector<std::string> out;
    ControlRecord* box = GameInfoControl();
    for (i32 i = 0; box && i < VqWinTextBoxGetLineCount(box); ++i) out.push_back(Narrow(VqWinTextBoxGetCellText(box, i, 0)));
    return out;
  };
  ASSERT_TRUE(StepUntil([&] { return !info().empty(); }));
  const std::vector<std::string> shown = info();
  ASSERT_GE(shown.size(), 4u);
  EXPECT_EQ(shown[0], "come along") << "the last line pressed";
  EXPECT_EQ(shown[2].rfind("Elapsed Time: 0:00:", 0), 0u) << shown[2];
  EXPECT_EQ(shown[3], "Level 7 to 13");
  EXPECT_EQ(shown[4], "Up to 4 Players");
  EXPECT_EQ(Narrow(VqWinEditBoxGetText(GameJoinNameField())), "Duel");

  EXPECT_TRUE(GameJoinPressed());
  EXPECT_EQ(m_options.gameType, 3u);
  EXPECT_EQ(MultiGetRequestState(), MULTI_REQUEST_JOIN);
  ASSERT_TRUE(StepUntil([] { return MultiGetNextMode() == MODE_CLIENT; }));
  EXPECT_STREQ(m_options.gameName, "Duel");
  EXPECT_NE(m_options.joinId, 0u);
  EXPECT_NE(Log().find("Lobby: join Duel type 3"), std::string::npos);
}

}  // namespace
