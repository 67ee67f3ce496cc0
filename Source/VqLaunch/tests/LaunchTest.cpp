// The launcher's run: where each last play path leads, what a close leaves,
// the game flags of the chosen character, the class flags, and the realm
// connection and character logon over the local service's realm server.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Corbel/Src/Unicode.h"
#include "LaunchFixture.h"
#include "RealmReplyKit.h"
#include "RealmServerKit.h"
#include "Tessel/KBytes.h"
#include "Tessel/KLog.h"
#include "Tessel/KReg.h"
#include "Platform/PlatPath.h"
#include "net/Gh/GhMessQueue.h"
#include "VqClient/CORE/ClientStartFields.h"
#include "VqGame/PLAYER/PlrSave.h"
#include "VqGame/PLAYER/PlrSave2.h"
#include "VqLaunch/Src/Launch.h"
#include "VqLaunch/Src/CharList.h"
#include "VqLaunch/Src/CharSel.h"
#include "VqLaunch/Src/LaunchStartFields.h"
#include "VqLaunch/Src/MainMenus.h"
#include "VqLaunch/Src/MenuToolkit.h"
#include "VqLaunch/Src/RealmList.h"
#include "VqWin/Src/VqWinArchive.h"
#include "VqWin/Src/VqWinComposite.h"
#include "media/VqCMPCel.h"
#include "media/testing/VqGfxTestRenderers.h"
#include "VqWin/Src/VqWinTextBox.h"
#include "Platform/PlatSocket.h"
#include "net/Gh/GhClient.h"
#include "net/Gh/GhSend.h"
#include "net/Hall/HallOnline.h"
#include "net/Hall/HallRealm.h"
#include "net/Hall/HallTicket.h"
#include "net/Mcp.h"
#include "Platform/PlatThread.h"
#include "Platform/PlatTime.h"
#include "VqTest.h"

namespace {

namespace fs = std::filesystem;
using launchtest::RealmPortrait;
using launchtest::Reply;

// The online client of a test: logged on or not, and a realm logon reply.
struct TestClient {
  // All of this is static because the table's entries are plain function pointers and see no
  // object. Launch::SetUp resets connected and both replies for each case.
  static inline u32 connected = 0;
  static inline std::vector<u8> realmReply;
  static inline std::vector<u8> realmList;  // the realm-list reply, empty for none
  // These keep what the last realm logon was given. Launch::SetUp does not clear them, so a test
  // that expects no logon has to empty realmAsked itself.
  static inline std::string realmAsked, passwordAsked;
  // Entries not set here stay null. An empty vector is handed out as a null pointer, meaning no
  // reply. Otherwise the pointer leads into the static vector and holds until the test changes
  // that reply.
  static GhClientInterface Table() {
    GhClientInterface t{};
    t.isConnected = [] { return connected; };
    t.getRealmList = []() -> const u8* { return realmList.empty() ? nullptr : realmList.data(); };
    t.realmLogon = [](const char* realm, const char* password) -> const u8* {
      realmAsked = realm;
      passwordAsked = password;
      return realmReply.empty() ? nullptr : realmReply.data();
    };
    return t;
  }
};

// How the test's realm server answers: the local service's, with replies
// rules for what the case needs.
struct RealmScript {
  // Only the 1000 mark matters here and in replyPolls: Serve writes the same rules for 0, 2 and 3.
  u32 connectFrames;  // 1000 or more: the startup is never answered
  u32 connectStatus;  // the startup's status
  u32 replyPolls;     // 1000 or more: logon, create, delete and convert never answered
  u32 replyStatus;    // their status
  u32 dropOnRequest;  // the connection closes at one of them instead
  // Not owned. Serve copies the bytes into its rules, so the buffer need only live until Serve
  // returns.
  const u8* listReply = nullptr;  // the character list's reply; none: never answered
  u32 listReplySize = 0;
  u32 listDrops = 0;  // the connection closes at the list request instead
};

// One realm for the whole test process: the folder, the account store and the shared secret are
// made once, while the server itself is made anew by each Serve. Tests reach it through Get,
// change its answers with Serve and read what it heard through LastRequest and LogonRealm.
class TestRealm {
 public:
  static TestRealm& Get() {
    static TestRealm realm;
    return realm;
  }
  // Turns the script into one rule line per request id and starts a fresh server on them. The old
  // server is stopped first, so the shared rules do not change under it. A script of {3, 0, 2, 70,
  // 0} writes no line for 01, gives 02, 07, 0A and 18 "status 70", and leaves 19 silent because it
  // has no list.
  void Serve(const RealmScript& script) {
    Stop();
    std::string rules;
    if (script.connectFrames >= 1000) {
      rules += "01 silent\n";
    } else if (script.connectStatus) {
      rules += "01 status " + std::to_string(script.connectStatus) + "\n";
    }
    for (const char* id : {"02", "07", "0A", "18"}) {
      rules += id;
      // A drop wins over silence, and silence over a status, so replyStatus has no effect when
      // either of the first two is asked for.
      if (script.dropOnRequest) {
        rules += " drop\n";
      } else if (script.replyPolls >= 1000) {
        rules += " silent\n";
      } else {
        rules += " status " + std::to_string(script.replyStatus) + "\n";
      }
    }
    if (script.listDrops) {
      rules += "19 drop\n";
    } else if (script.listReply) {
      // The reply goes into the rule as hex text, high digit first: the byte 0x17 becomes "17".
      static const char digits[] = "0123456789abcdef";
      rules += "19 hex ";
      for (u32 i = 0; i < script.listReplySize; ++i) {
        rules += digits[script.listReply[i] >> 4];
        rules += digits[script.listReply[i] & 15];
      }
      rules += "\n";
    } else {
      rules += "19 silent\n";
    }
    std::string error;
    m_shared.rules.clear();
    ASSERT_TRUE(HallParseReplyRules(rules, &m_shared.rules, &error)) << error;
    {
      // Forgets what the last server heard, so a request from an earlier case cannot satisfy this
      // one. The block lets the lock go before the new server starts and Heard may need it.
      std::lock_guard<std::mutex> hold(m_lock);
      m_last.clear();
      m_logonRealm.clear();
    }
    m_server = std::make_unique<HallRealmServer>(&m_shared);
    ASSERT_TRUE(m_server->Start(HallRealmOptions{}, &error)) << error;
  }
  // The client disconnects before the server it talks to is destroyed. With no server running this
  // does nothing more than disconnect, so Serve and TearDown call it without asking.
  void Stop() {
    McpDisconnect();
    m_server.reset();
  }
  u16 Port() const { return m_server ? m_server->Port() : 0; }
  // Issues a ticket for the account "ana" under the secret the server shares and stamped with the
  // current time. The account has to be in the store that the constructor opened.
  HallTicket Ticket() {
    HallAccount a;
    EXPECT_TRUE(m_store.FindAccount("ana", &a));
    return HallMakeTicket(m_shared.secret, a.id, a.name, static_cast<u32>(std::time(nullptr)), 1, 0);
  }
  // The last request the server had, as "logon Hero", and the realm its
  // logon named.
  std::string LastRequest() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_last;
  }
  std::string LogonRealm() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_logonRealm;
  }

 private:
  TestRealm() {
    launchtest::OpenTestRealm(m_dir.Path(), &m_store, &m_shared);
    m_shared.onRequest = [this](const u8* m, u32 n) { Heard(m, n); };
  }
  // Notes each request the server receives, from its onRequest callback. The first byte is the
  // request's id, and the name lies at an offset that depends on it: 7 for a create, 1 for a
  // logon, 3 for a delete. The startup, 0x01, fills only m_logonRealm, so it never hides the last
  // real request.
  void Heard(const u8* m, u32 n) {
    auto text = [&](u32 at) {
      // Reads up to a zero byte or the end of the message, whichever comes first. An offset at or
      // past the end gives an empty string, so a short message is never read beyond its size.
      return at < n ? std::string(reinterpret_cast<const char*>(m + at), strnlen(reinterpret_cast<const char*>(m + at), n - at))
                    : std::string();
    };
    std::lock_guard<std::mutex> hold(m_lock);
    // A message of no bytes has no id to look at, so it leaves the notes as they were.
    if (!n) return;
    switch (m[0]) {
      case 0x01: m_logonRealm = text(65); break;
      case 0x02: m_last = "create " + text(7); break;
      case 0x07: m_last = "logon " + text(1); break;
      case 0x0A: m_last = "delete " + text(3); break;
      case 0x18: m_last = "convert " + text(1); break;
      case 0x19: m_last = "character list"; break;
      default: m_last = "other"; break;
    }
  }
  // Members are destroyed in reverse order: the server goes before the shared state it points to,
  // and the store before the folder it was opened in.
  vqtest::TempDir m_dir;
  HallStore m_store;
  HallRealmShared m_shared;
  std::unique_ptr<HallRealmServer> m_server;
  std::mutex m_lock;
  std::string m_last, m_logonRealm;
};

// {length, payload}: the service's record of the test's realm server, with a
// ticket for it, or a refusal of 8 bytes.
std::vector<u8> RealmRecord(bool refused) {
  // A granted record has 16 bytes of ticket, 4 of address, 4 of port and 48 more of ticket, 72 in
  // all, and then the name. With "Europa" and its zero that makes 79. TestRealm must already be
  // serving, because the port is 0 without a server.
  std::vector<u8> payload(refused ? 8 : 72, 0);
  if (!refused) {
    const HallTicket t = TestRealm::Get().Ticket();
    std::memcpy(payload.data(), t.block1, 16);
    KStore32(payload.data() + 16, 0x0100007F);
    KStore32(payload.data() + 20, TestRealm::Get().Port());
    std::memcpy(payload.data() + 24, t.block2, 48);
    for (char c : std::string("Europa")) payload.push_back(static_cast<u8>(c));
    payload.push_back(0);
  }
  std::vector<u8> reply(4);
  // The length counts the payload without its own four bytes: 79 for a grant and 8 for a refusal.
  KStore32(reply.data(), static_cast<u32>(payload.size()));
  reply.insert(reply.end(), payload.begin(), payload.end());
  return reply;
}

// Waits (bounded) for the realm connection's startup to end.
void AwaitConnectStep() {
  // Gives up after five seconds and reports nothing, so callers check McpIsConnected afterwards.
  const u64 start = PlatMonotonicMs();
  while (!McpConnectThreadHasEnded(McpGetConnectThread()) && PlatMonotonicMs() - start < 5000) PlatSleep(1);
}

// On the creation screen from the tick on: the amazon (195-283 across,
// 157-341 down in the classic layout) pointed at and clicked, the name typed,
// Enter; the window closed later.
std::string CreateAmazon(const std::string& name, u32 at) {
  // Times are given from the start of creation. With at = 1000 the pointer moves at 1000, the
  // press comes at 1300, the name at 1800, Enter at 2200 and the close at 3500. That close ends a
  // run in which the character was not made.
  auto line = [&](u32 ms, const std::string& what) { return "at " + std::to_string(at + ms) + " " + what + "\n"; };
  return line(0, "move 239 250") + line(300, "ldown") + line(310, "lup") + line(800, "text \"" + name + "\"") +
         line(1200, "key 13") + line(2500, "close");
}

// Scripts open single player with a press on the main menu's button
// (264-536 across, 189-224 down): "move 400 207", ldown, lup.
class Launch : public launchtest::FrontEnd {
 protected:
  // Many tests run SetUp and TearDown by hand around each case of their table, on top of the
  // framework's own calls. Whatever a case can change must therefore be reset here, and both
  // functions must bear being called again.
  void SetUp() override {
    FrontEnd::SetUp();
    m_options = StartOptions{};
    std::snprintf(m_options.name, sizeof(m_options.name), "Hero");
    // A password is put in so that PasswordCleared has something to find wiped after the run.
    std::snprintf(launchfields::AccountPassword(&m_options), launchfields::kTextSize, "secret");
    m_client = TestClient::Table();
    TestClient::connected = 0;
    TestClient::realmReply.clear();
    TestClient::realmList.clear();
    // Characters saved by an earlier case would change which screen single player opens, so the
    // save folder goes altogether.
    fs::remove_all(SaveFolder());
    LaunchSetPlayPath(LAUNCH_PLAY_SINGLE);
  }
  void TearDown() override {
    // The connection and its server end before the base class takes down the window and the test
    // clock.
    TestRealm::Get().Stop();
    PlatInputSetAimHook(nullptr);
    FrontEnd::TearDown();
  }
  // One whole run of the launcher: a fresh window with the script, the launcher until it ends, the
  // window closed. The returned mode is what most tests check. Scripts end in a "close" wherever
  // the launcher might not finish by itself.
  u32 Run(const std::string& script) {
    Start(script);
    const u32 mode = LaunchRun(&m_options);
    Stop();
    return mode;
  }
  // Looks at every byte of the field. Zeroing only the first would make the text look empty and
  // still leave "ecret" behind.
  bool PasswordCleared() {
    const char* p = launchfields::AccountPassword(&m_options);
    for (u32 i = 0; i < launchfields::kTextSize; ++i)
      if (p[i]) return false;
    return true;
  }
  // A character of the realm "Europa" on a logged-on client, the realm
  // server answering as the script asks.
  void OnTheRealm(const RealmScript& script, const char* reply = "record") {
    // With the realm as the last path and the logo already shown, a run opens straight on the
    // character selection.
    launchfields::SetLastPlayPath(&m_options, launchfields::kPathRealm);
    launchfields::SetShownLogo(&m_options, 1);
    std::snprintf(m_options.realm, sizeof(m_options.realm), "Europa");
    TestClient::connected = 1;
    // The server has to be up before RealmRecord is called, since the record carries its port and
    // a ticket for it. For "none" the reply stays empty, as SetUp left it.
    TestRealm::Get().Serve(script);
    if (std::string(reply) != "none") TestClient::realmReply = RealmRecord(std::string(reply) == "refused");
    m_options.comInt = &m_client;
  }
  void WriteCharacter(u32 flags) {
    // The character is always "Hero" of class 0; only the header's flags differ between tests.
    const std::vector<u8> image = PlrSaveNewCharacterImage(0, "Hero", flags);
    fs::create_directories(SaveFolder());
    ASSERT_TRUE(PlrSaveWriteFile("Hero", image.data(), static_cast<u32>(image.size())));
  }
  StartOptions m_options{};
  GhClientInterface m_client{};
};

// Each row gives the stored path and client state and then what a run of 600 ms must leave: the
// screens in the order they opened, the play path and the server address. The address survives
// only when the path before the run was already TCP/IP.
TEST_F(Launch, EachLastPlayPathOpensItsScreen) {
  struct Case {
    const char* what;
    u8 lastPlayPath, shownLogo;
    u32 playPathBefore;
    int client;  // 0 none, 1 logged off, 2 logged on
    u8 skipToGatherhall;
    const char* screens;  // the screens opened, in order
    u32 mode;
    bool serverIpKept;
    u32 playPathAfter;
  } cases[] = {
      {"first run", 0, 0, LAUNCH_PLAY_SINGLE, 0, 0, "logo title", 0, false, LAUNCH_PLAY_SINGLE},
      {"after single player", 1, 1, LAUNCH_PLAY_SINGLE, 0, 0, "main-menu", 0, false, LAUNCH_PLAY_SINGLE},
      {"after TCP/IP", 3, 1, LAUNCH_PLAY_TCPIP, 0, 0, "tcpip", 0, true, LAUNCH_PLAY_TCPIP},
      {"TCP/IP after another path", 3, 1, LAUNCH_PLAY_SINGLE, 0, 0, "tcpip", 0, false, LAUNCH_PLAY_TCPIP},
      // The realm list does not come: its notice leads to the main menu.
      {"realm, logged on", 2, 1, LAUNCH_PLAY_SINGLE, 2, 0, "char-select", 0, false, LAUNCH_PLAY_REALM},
      // Logged off, the logon screen opens the main menu beneath and connects.
      {"realm, no client", 2, 1, LAUNCH_PLAY_SINGLE, 0, 0, "logon main-menu connecting", 0, false, LAUNCH_PLAY_REALM},
      {"open online, logged on", 4, 1, LAUNCH_PLAY_SINGLE, 2, 0, "char-select", 0, false, LAUNCH_PLAY_OPEN_ONLINE},
      {"open online, logged off", 4, 1, LAUNCH_PLAY_SINGLE, 1, 0, "logon main-menu connecting", 0, false, LAUNCH_PLAY_OPEN_ONLINE},
      {"straight to the service", 0, 0, LAUNCH_PLAY_SINGLE, 0, 1, "logon main-menu connecting", 0, false, LAUNCH_PLAY_REALM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    launchfields::SetLastPlayPath(&m_options, c.lastPlayPath);
    launchfields::SetShownLogo(&m_options, c.shownLogo);
    m_options.skipToGatherhall = c.skipToGatherhall;
    std::snprintf(m_options.serverIp, sizeof(m_options.serverIp), "10.0.0.7");
    LaunchSetPlayPath(c.playPathBefore);
    // A client that is logged off (1) is still handed over; only 0 leaves the options without one.
    TestClient::connected = c.client == 2;
    m_options.comInt = c.client ? &m_client : nullptr;
    EXPECT_EQ(Run("at 600 close\n"), c.mode);
    std::string screens;
    const std::string log = Log();
    for (std::size_t at = log.find("Launcher: screen "); at != std::string::npos;
         at = log.find("Launcher: screen ", at + 1)) {
      // Takes the name up to the end of its log line and joins the names with spaces, which gives
      // text such as "logo title".
      const std::size_t from = at + std::strlen("Launcher: screen ");
      screens += (screens.empty() ? "" : " ") + log.substr(from, log.find('\n', from) - from);
    }
    EXPECT_EQ(screens, c.screens) << log;
    EXPECT_EQ(std::string(m_options.serverIp), c.serverIpKept ? "10.0.0.7" : "");
    EXPECT_EQ(LaunchGetPlayPath(), c.playPathAfter);
    // The mark is set after each run, even "straight to the service", which starts with it unset
    // and shows no logo.
    EXPECT_EQ(launchfields::ShownLogo(&m_options), 1u);
    EXPECT_EQ(m_options.skipToGatherhall, 0u);
    EXPECT_TRUE(PasswordCleared());
    if (c.mode == 3) {
      EXPECT_EQ(launchfields::LastPlayPath(&m_options), launchfields::kPathOpenOnline);
    }
    TearDown();
  }
}

TEST_F(Launch, EscapeAtTheMenuEndsWithModeZeroAndMakesNoCharacter) {
  launchfields::SetShownLogo(&m_options, 1);
  EXPECT_EQ(Run("at 500 key 27\n"), 0u);
  EXPECT_NE(Log().find("Launcher: ends with mode 0"), std::string::npos);
  // Either no save folder was made or it is empty; both mean that no character was written.
  EXPECT_FALSE(fs::exists(SaveFolder()) && !fs::is_empty(SaveFolder()));
  EXPECT_TRUE(PasswordCleared());
}

TEST_F(Launch, TheSelectionRefusesAnExpansionCharacterWithoutTheExpansion) {
  launchfields::SetShownLogo(&m_options, 1);
  // Flag 0x20 marks an expansion character. Down selects it below the new-character row and Enter
  // tries to play it. The refusal leaves the run waiting until the close, hence mode 0.
  WriteCharacter(0x20);
  EXPECT_EQ(Run("at 500 move 400 207\nat 510 ldown\nat 520 lup\nat 1000 key 40\nat 1500 key 13\nat 2000 close\n"), 0u);
  const std::string log = Log();
  EXPECT_NE(log.find("Launcher: screen char-select"), std::string::npos) << log;
  EXPECT_EQ(log.find("Launcher: chosen "), std::string::npos) << log;
}

// The selection's highlight in a real run of the screen: on the selected
// slot at the start (the new-character row, the first), moved onto the saved
// character's slot by a click on it, and OK plays that character. The frame
// is open inside, so the marked slot's lines stay readable under it.
class CharSelHighlight : public Launch {};

TEST_F(CharSelHighlight, AClickMovesItOntoTheSlotAndOkPlaysThatCharacter) {
  const std::string box = "DATA\\GLOBAL\\UI\\CharSelect\\charselectbox";
  launchfields::SetShownLogo(&m_options, 1);
  m_options.gameType = 7;
  WriteCharacter(0);
  vqgfxtest::RecordingClear();
  // Slot 1 (the character's, below the new-character row): 514-714 across,
  // 154-246 down; OK: 353-481 across, 537-572 down.
  Run("at 500 move 400 207\nat 510 ldown\nat 520 lup\nat 1000 move 600 200\nat 1010 ldown\nat 1020 lup\n"
      "at 1500 move 417 555\nat 1510 ldown\nat 1520 lup\nat 3000 close\n");
  const std::string log = Log();
  EXPECT_NE(log.find("Launcher: screen char-select"), std::string::npos) << log;
  EXPECT_NE(log.find("Launcher: chosen Hero "), std::string::npos) << log;
  // The only picture drawn on the slots' left edge is the highlight.
  std::vector<std::string> drawn;
  // Recorded draws begin with the x and y position, so after this prefix the text up to the next
  // space is the y of the highlight.
  const std::string at = "DrawImage ptr 514 ";
  for (const std::string& line : vqgfxtest::RecordingLog())
    if (line.rfind(at, 0) == 0) drawn.push_back(line.substr(at.size(), line.find(' ', at.size()) - at.size()));
  ASSERT_FALSE(drawn.empty());
  // The first draw must be on slot 0 and the last on slot 1, which shows that the click moved the
  // highlight and that it did not go back.
  EXPECT_EQ(drawn.front(), std::to_string(CharacterSelectSlotY(0)));
  EXPECT_EQ(drawn.back(), std::to_string(CharacterSelectSlotY(1)));

  // The picture is loaded a second time on its own, from the archives the suite keeps open, since
  // the run has ended and its screen is gone.
  CelFile* cel = VqWinLoadCelFile(box.c_str(), 0);
  ASSERT_NE(cel, nullptr);
  CelContext context{};
  context.hCel = cel;
  // The frame is looked up through the context, so the cel has to be set in it first; the drawing
  // call then uses the same context with the frame in place.
  CelFrame* frame = context.pFrame = VqCMPCelGetFrame(&context);
  ASSERT_NE(frame, nullptr);
  const i32 w = static_cast<i32>(VqCMPCelGetWidth(frame)), h = static_cast<i32>(VqCMPCelGetHeight(frame));
  // Starts all zero, so a pixel that is not zero after the draw was painted by the frame.
  std::vector<u8> pixels(static_cast<std::size_t>(w * h), 0);
  VqCMPCelDrawFrame(&context, 0, h - 1, 0, w, pixels.data(), h, w, nullptr, nullptr, nullptr);
  u32 edge = 0, inside = 0;
  for (i32 y = 0; y < h; ++y)
    for (i32 x = 0; x < w; ++x) {
      // Eight pixels along each side count as the border. Something must be painted there and
      // nothing within it.
      const bool in = x >= 8 && x < w - 8 && y >= 8 && y < h - 8;
      (in ? inside : edge) += pixels[static_cast<std::size_t>(y * w + x)] != 0;
    }
  EXPECT_GT(edge, 0u);
  EXPECT_EQ(inside, 0u) << "the highlight hides the slot it marks";
  VqWinFreeCelFile(cel);
}

// Covers the three ways through single player: no save goes straight to creation, a playable save
// is chosen from the list, and an expansion save makes the script create "Hera" in its place. Of
// these only the hardcore save, flag 0x04, adds 0x800 to the game flags.
TEST_F(Launch, SinglePlayerSetsTheGameFlagsOfTheCharactersSave) {
  struct Case {
    bool save;
    u32 flags;
    const char* screen;
    u32 gameFlags;
    const char* name;
  } cases[] = {
      {false, 0, "char-create", 4, "Hero"},        {true, 0, "char-select", 4, "Hero"},
      {true, 0x04, "char-select", 0x804, "Hero"},  {true, 0x20, "char-select", 4, "Hera"},
      {true, 0x24, "char-select", 4, "Hera"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    SetUp();
    launchfields::SetShownLogo(&m_options, 1);
    // Starts at a value other than the expected 0, so the check below shows that the run wrote it.
    m_options.gameType = 7;
    startfields::SetGameFlags(&m_options, 0);
    if (c.save) WriteCharacter(c.flags);
    // The selection lists the save below the new-character row: Down, then OK.
    // An expansion character cannot be chosen without the expansion (the kit
    // has none): the new-character row leads to creation, where a new
    // character of another name is made.
    const bool expansion = c.flags & 0x20;
    const std::string open = "at 500 move 400 207\nat 510 ldown\nat 520 lup\n";
    // Without a save the creation screen is already open at 1000. For an expansion save, Enter at
    // 1500 takes the new-character row that is selected at the start, and creation follows at
    // 2000. Otherwise Down moves to the save and Enter chooses it.
    EXPECT_EQ(Run(!c.save     ? open + CreateAmazon("Hero", 1000)
                  : expansion ? open + "at 1500 key 13\n" + CreateAmazon("Hera", 2000)
                              : open + "at 1000 key 40\nat 1500 key 13\nat 2000 close\n"),
              1u);
    const std::string log = Log();
    EXPECT_NE(log.find(std::string("Launcher: screen ") + c.screen), std::string::npos) << log;
    // The case with flags 0x24 ends with 4 and not 0x804, because the game is set up for the new
    // "Hera" and not for the hardcore save that was refused.
    EXPECT_EQ(startfields::GameFlags(&m_options), c.gameFlags);
    EXPECT_EQ(m_options.gameType, 0u);
    EXPECT_EQ(launchfields::LastPlayPath(&m_options), launchfields::kPathSinglePlayer);
    EXPECT_EQ(m_options.amazon, 1u);
    EXPECT_STREQ(m_options.name, c.name);
    EXPECT_TRUE(fs::exists(PlrSaveFilePath(c.name)));
    EXPECT_NE(log.find("Launcher: ends with mode 1"), std::string::npos) << log;
    TearDown();
  }
}

TEST_F(Launch, TheClassSetsExactlyOneClassFlag) {
  launchfields::SetShownLogo(&m_options, 1);
  // LaunchSetClass takes no options of its own, so a run comes first to hand it m_options.
  Run("at 100 close\n");  // the options of a run
  for (u8 cls = 0; cls <= 6; ++cls) {
    SCOPED_TRACE(static_cast<int>(cls));
    // Two flags are set beforehand, so a version that only adds the new flag without clearing the
    // others would fail.
    m_options.amazon = m_options.barbarian = 1;
    LaunchSetClass(cls);
    // Classes 0 to 4 have fields of their own, while 5 and 6 are the two entries of classFlags.
    // Gathered in class order, flag i belongs to class i.
    const u8 flags[7] = {m_options.amazon, m_options.sorceress, m_options.necromancer, m_options.paladin,
                         m_options.barbarian, m_options.classFlags[0], m_options.classFlags[1]};
    for (u8 i = 0; i < 7; ++i) EXPECT_EQ(flags[i], i == cls ? 1u : 0u) << static_cast<int>(i);
    EXPECT_EQ(m_options.charClass, cls);
  }
}

// The online service's realm-list reply: each realm with a description.
std::vector<u8> RealmListReply(const std::vector<std::string>& names) {
  // The count stands at byte 4 of an 8-byte head. Each realm adds four zero bytes, its name and a
  // description, both ending in zero: "Europa" takes 4 + 7 + 17 = 28 bytes. No names still make a
  // reply of 8 bytes, which is not the same as no reply.
  std::vector<u8> r(8, 0);
  KStore32(r.data() + 4, static_cast<u32>(names.size()));
  for (const std::string& n : names) {
    r.insert(r.end(), 4, 0);
    r.insert(r.end(), n.begin(), n.end());
    r.push_back(0);
    const std::string description = "the realm " + n;
    r.insert(r.end(), description.begin(), description.end());
    r.push_back(0);
  }
  return r;
}

// Notices read by a probe at a scripted time: the popup's text box and its font.
std::u16string gNoticeText;
u32 gNoticeFont = 0;
// Installed as the aim hook, so a script line "aim 0 0" runs it while the popup is up. The text is
// emptied first, and a run without a popup therefore leaves no words from an earlier one.
bool ProbeNotice(i32, i32, i32*, i32*) {
  gNoticeText.clear();
  if (ControlRecord* box = MenuPopupControl(2)) {
    if (const char16_t* t = VqWinTextBoxGetCellText(box, 0, 0)) gNoticeText = t;
    gNoticeFont = reinterpret_cast<TextBoxRecord*>(box)->nFont;
  }
  return false;
}

// Each case picks Hero from the realm's list and differs only in how the server answers the logon.
// Success ends in mode 3; a refusal or a dropped connection shows a notice and cancelling shows
// none, and those runs end in mode 0 at the close.
TEST_F(Launch, TheRealmConnectionAndTheCharacterLogonOverScriptedReplies) {
  // The realm's list holds Hero below the new-character row: Down, then Enter
  // chooses him once the list came.
  std::vector<u8> classic = RealmPortrait(0);
  PortraitPutPair(classic.data() + 26, 2 << 8);  // a classic character
  const std::vector<u8> hero = Reply(0x17, 8, 1, {{"Hero", classic}});
  // Startup and list are the same in each case; only the answer to the logon varies. The script
  // points into hero, which has to outlive every use of it.
  auto onRealm = [&](u32 replyPolls, u32 replyStatus, u32 drop) {
    return RealmScript{3, 0, replyPolls, replyStatus, drop, hero.data(), static_cast<u32>(hero.size()), 0};
  };
  struct Case {
    const char* what;
    RealmScript script;
    const char* input;
    u32 mode;
    u16 notice;  // 0 none
  } cases[] = {
      {"ready, logged on", onRealm(2, 0, 0), "", 3, 0},
      {"no such character (70)", onRealm(2, 70, 0), "", 0, 5133},
      {"the connection drops at the logon", onRealm(2, 0, 1), "", 0, 5133},
      {"the character is in use (123)", onRealm(2, 123, 0), "", 0, 11145},
      {"another logon refusal", onRealm(2, 99, 0), "", 0, 5133},
      {"cancelled at the logon", onRealm(1000, 0, 0), "at 2400 key 27\n", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    KRegSaveString("Vharune II", "Preferred Realm", 0, "Europa");
    // A list cached by the case before could be shown without asking this case's server.
    RealmCharacterListCacheClear();
    OnTheRealm(c.script);
    TestClient::realmList = RealmListReply({"Europa"});
    gNoticeText.clear();
    PlatInputSetAimHook(ProbeNotice);
    // Down comes at 1800 and Enter at 2000. A case may add a key of its own at 2400, the probe
    // reads the notice at 3400, and the close follows at 3600.
    EXPECT_EQ(Run("at 1800 key 40\nat 1850 keyup 40\nat 2000 key 13\nat 2050 keyup 13\n" + std::string(c.input) +
                  "at 3400 aim 0 0\nat 3600 close\n"),
              c.mode);
    const std::string log = Log();
    EXPECT_EQ(TestClient::realmAsked, "Europa");
    EXPECT_EQ(TestClient::passwordAsked, LAUNCH_REALM_LOGON_DEFAULT);  // never the account's
    if (c.notice) {
      EXPECT_NE(log.find("Launcher: notice " + std::to_string(c.notice)), std::string::npos) << log;
    } else {
      EXPECT_EQ(log.find("Launcher: notice"), std::string::npos) << log;
    }
    // Of the refusals only this one has its text checked: it names the character, and the
    // connection must be gone afterwards.
    if (c.notice == 11145) {
      EXPECT_EQ(gNoticeText, u"Hero is already playing on this realm.");
      EXPECT_EQ(gNoticeFont, 1u);
      EXPECT_FALSE(McpIsConnected());
    }
    if (c.mode == 3) {
      EXPECT_EQ(launchfields::LastPlayPath(&m_options), launchfields::kPathRealm);
      EXPECT_STREQ(launchfields::ConnectedRealm(&m_options), "Europa");
      EXPECT_EQ(TestRealm::Get().LastRequest(), "logon Hero");
      EXPECT_EQ(TestRealm::Get().LogonRealm(), "Europa");
      EXPECT_EQ(startfields::GameFlags(&m_options), 4u);
    } else {
      EXPECT_EQ(launchfields::LastPlayPath(&m_options), launchfields::kPathRealm) << "unchanged";
    }
    EXPECT_TRUE(PasswordCleared());
    TearDown();
  }
  // A quiet connect comes back at once, pending; a connected realm is ready.
  SetUp();
  TestRealm::Get().Serve({2, 0, 0, 0, 0});
  TestClient::realmReply = RealmRecord(false);
  // The first call only starts the connection on its thread and returns pending. Once the startup
  // has ended, the same call finds the realm connected and answers ready.
  EXPECT_EQ(RealmConnect("Europa", 1), REALM_PENDING);
  AwaitConnectStep();
  EXPECT_EQ(McpIsConnected(), 1u);
  EXPECT_EQ(RealmConnect("Europa", 1), REALM_READY);
}

// A new realm character through the screens: Enter on the realm list's
// new-character row opens the creation, where the amazon is chosen, "Hero"
// typed and Enter sent; the realm's reply to the create request decides.
TEST_F(Launch, ARealmCharacterIsCreatedOrItsTakenNameRefusedOverScriptedReplies) {
  // The realm has no characters, so the new-character row is the one selected and Enter at 2000
  // opens the creation.
  const std::vector<u8> empty = Reply(0x17, 8, 0, {});
  struct Case {
    const char* what;
    u32 replyStatus;
    u32 mode;
    u16 notice;  // 0 none
  } cases[] = {
      {"created", 0, 3, 0},
      {"the name is taken (20)", 20, 0, 11059},
      {"another refusal", 9, 0, 5214},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    KRegSaveString("Vharune II", "Preferred Realm", 0, "Europa");
    RealmCharacterListCacheClear();
    // The status goes into the rule for the create request: 0 creates the character, 20 means the
    // name is taken and 9 stands for any other refusal.
    OnTheRealm({3, 0, 2, c.replyStatus, 0, empty.data(), static_cast<u32>(empty.size()), 0});
    TestClient::realmList = RealmListReply({"Europa"});
    gNoticeText.clear();
    PlatInputSetAimHook(ProbeNotice);
    EXPECT_EQ(Run("at 2000 key 13\nat 2050 keyup 13\nat 2500 move 239 250\nat 3000 ldown\nat 3010 lup\n"
                  "at 4000 text \"Hero\"\nat 4500 key 13\nat 4550 keyup 13\nat 6000 aim 0 0\nat 6200 close\n"),
              c.mode);
    const std::string log = Log();
    // Exactly one: a refused name must not open the creation screen a second time.
    EXPECT_EQ(Count(log, "Launcher: screen char-create"), 1u) << log;
    EXPECT_EQ(TestRealm::Get().LastRequest(), "create Hero");
    if (c.notice) {
      EXPECT_NE(log.find("Launcher: notice " + std::to_string(c.notice)), std::string::npos) << log;
      EXPECT_FALSE(McpIsConnected());
    } else {
      EXPECT_NE(log.find("Launcher: created Hero class 0"), std::string::npos) << log;
      EXPECT_EQ(launchfields::LastPlayPath(&m_options), launchfields::kPathRealm);
    }
    if (c.notice == 11059) EXPECT_EQ(gNoticeText, u"The name Hero is taken on this realm.");
    // The character belongs to the realm, so even a successful create leaves the local save folder
    // without the file.
    EXPECT_FALSE(fs::exists(SaveFolder() + "/Hero.vqs")) << "a realm character has no local save";
    TearDown();
  }
}

TEST_F(Launch, DeleteAndConvertAnswerYesOnlyForTheRealmsReply) {
  struct Case {
    const char* what;
    const char* reply;
    RealmScript script;
    bool connectedBefore;
    const char* input;
    // The status is sent for both requests. With status 9 the convert must answer no, while the
    // delete still answers yes, because for a delete any reply will do.
    u32 deleted, converted;
  } cases[] = {
      {"connects, then both replied", "record", {3, 0, 2, 0, 0}, false, "", 1, 1},
      {"already connected", "record", {0, 0, 2, 0, 0}, true, "", 1, 1},
      {"the convert refused", "record", {3, 0, 2, 9, 0}, false, "", 1, 0},
      {"the service refuses the realm", "refused", {3, 0, 2, 0, 0}, false, "", 0, 0},
      {"the connection fails", "record", {3, 2, 2, 0, 0}, false, "", 0, 0},
      {"the connection drops at the request", "record", {3, 0, 2, 0, 1}, false, "", 0, 0},
      {"the wait is cancelled", "record", {3, 0, 1000, 0, 0}, false, "at 400 key 27\n", 0, 0},
  };
  launchfields::SetShownLogo(&m_options, 1);
  m_options.comInt = &m_client;
  // Delete and convert are called directly below, outside a run, so this short run gives the
  // launcher its options and the online client first.
  Run("at 100 close\n");  // the options of a run
  ASSERT_TRUE(StringTableLoad(nullptr, 0));  // the wait popup's texts, as in a run
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* what : {"delete", "convert"}) {
      SCOPED_TRACE(what);
      // Serving again for each request also disconnects the client, so delete and convert both
      // start from an unconnected realm.
      TestRealm::Get().Serve(c.script);
      TestClient::realmReply = RealmRecord(std::string(c.reply) == "refused");
      // Connecting ahead of the call covers the path on which the request goes out over a
      // connection that is already there.
      if (c.connectedBefore) {
        ASSERT_EQ(RealmConnect("Europa", 1), REALM_PENDING);
        AwaitConnectStep();
        ASSERT_EQ(McpIsConnected(), 1u);
      }
      // The calls wait in a popup, which needs a window and the controls. The script starts with
      // the window, so the Escape at 400 falls within the wait.
      Start(c.input);
      VqWinStartControls();
      const bool deleting = std::string(what) == "delete";
      const u32 answer = deleting ? RealmCharacterDelete("Hero", "Europa") : RealmCharacterConvert("Hero", "Europa");
      MenuClearScreen();
      VqWinStopControls();
      Stop();
      EXPECT_EQ(answer, deleting ? c.deleted : c.converted);
      // The request reaches the server only when the service granted the realm and the startup was
      // accepted. A dropped or unanswered request still counts as heard.
      if (std::string(c.reply) != "refused" && c.script.connectStatus == 0) {
        EXPECT_EQ(TestRealm::Get().LastRequest(), std::string(what) + " Hero");
      }
      // A flag left set would make the next request look answered before its own reply came.
      EXPECT_EQ(deleting ? McpGetDeleteDone() : McpGetConvertDone(), 0u) << "the reply flag is cleared";
    }
  }
  StringTableUnload();
}

// What a probe saw of the realm screen, and what "aim TYPE ARG" asked of it:
// 0 look, 1 open the realm choice, 2 pick line ARG, 3 accept, 4 cancel.
struct RealmScreenProbe {
  static inline std::vector<std::string> rows;  // "name@realm"
  static inline u16 status = 0;  // the string the status line shows, 0 none, 1 another
  static inline bool failed = false;
  // Turns the script's "aim TYPE ARG" lines into calls on the realm screen, so a test can work the
  // realm choice without knowing where its buttons are.
  static bool Hook(i32 type, i32 arg, i32*, i32*) {
    switch (type) {
      case 0: {
        rows.clear();
        for (i32 i = 0; i < CharacterListGet()->count; ++i) {
          const CharacterListEntry* e = CharacterListAt(i);
          // The list also holds the new-character row, which is not a character and is left out.
          if (e->kind != CHARLIST_CHARACTER) continue;
          char realm[256];
          Unicode::unicode2Win(realm, e->realmText, sizeof(realm));
          rows.push_back(std::string(e->name) + "@" + realm);
        }
        const std::u16string line = CharacterSelectRealmStatus();
        // Any text counts as 1 until one of the four known strings matches it, so an unexpected
        // message fails the check and does not pass as none.
        status = line.empty() ? 0 : 1;
        for (u16 id : {11065, 11066, 11161, 11162})
          if (line == StringTableGetString(id)) status = id;
        failed = CharacterSelectRealmFetchFailed();
        break;
      }
      case 1: RealmChoiceOpen(); break;
      case 2: RealmChoicePick(arg); break;
      case 3: RealmChoiceAccept(); break;
      case 4: RealmChoiceCancel(); break;
      default: break;
    }
    return false;
  }
};

// Covers which realm the screen asks for, what it lists and what it stores afterwards. The stored
// name is matched without regard to case and keeps its own spelling, so "WEST" finds "west" and
// stays "WEST". If the stored name is missing or gone from the list, the first realm by name is
// taken, so "Europa" comes before "west".
TEST_F(Launch, TheRealmScreenListsThePreferredRealmsCharactersOverScriptedReplies) {
  const std::vector<u8> west = Reply(0x17, 8, 1, {{"Ann", RealmPortrait(1)}});
  const std::vector<u8> asia = Reply(0x17, 8, 1, {{"Bo", RealmPortrait(4)}});
  struct Case {
    const char* what;
    std::vector<std::string> realms;  // none: no reply
    const char* stored;               // "Preferred Realm" before, "" none
    RealmScript script;
    const char* input;
    const char* realmAsked;
    std::vector<std::string> rows;
    u16 status;  // 0 none
    const char* storedAfter;
    u16 notice;
    const char* reply = "record";  // the service's realm logon: "record", "refused" or "none"
  } cases[] = {
      {"the stored realm, case aside", {"west", "Europa", "asia"}, "WEST", {3, 0, 2, 0, 0, west.data(), static_cast<u32>(west.size())},
       "", "WEST", {"Ann@WEST"}, 0, "WEST", 0},
      {"no stored realm: the list's first by name", {"west", "Europa"}, "", {3, 0, 2, 0, 0, west.data(), static_cast<u32>(west.size())},
       "", "Europa", {"Ann@Europa"}, 0, "Europa", 0},
      {"a stored realm gone from the list", {"west", "Europa"}, "Gone", {3, 0, 2, 0, 0, west.data(), static_cast<u32>(west.size())},
       "", "Europa", {"Ann@Europa"}, 0, "Europa", 0},
      {"the connection fails (126)", {"west"}, "", {3, 126, 2, 0, 0, nullptr, 0}, "", "west", {}, 11161, "west", 0},
      {"the connection fails (127)", {"west"}, "", {3, 127, 2, 0, 0, nullptr, 0}, "", "west", {}, 11162, "west", 0},
      {"the connection fails (2)", {"west"}, "", {3, 2, 2, 0, 0, nullptr, 0}, "", "west", {}, 11066, "west", 0},
      {"the connection drops at the request", {"west"}, "", {3, 0, 2, 0, 0, nullptr, 0, 1}, "", "west", {}, 11066, "west", 0},
      {"the realm is down (71)", {"west"}, "", {3, 71, 2, 0, 0, nullptr, 0}, "", "west", {}, 11066, "west", 0},
      {"no reply from the service", {"west"}, "", {3, 0, 2, 0, 0, nullptr, 0}, "", "west", {}, 11066, "west", 0, "none"},
      {"the service refuses", {"west"}, "", {3, 0, 2, 0, 0, nullptr, 0}, "", "west", {}, 11066, "west", 0, "refused"},
      {"a slow realm shows the waiting line", {"west"}, "", {3, 0, 2, 0, 0, nullptr, 0}, "", "west", {}, 11065, "west", 0},
      // Another realm picked shows its list at once; Cancel goes back to the
      // preferred one, OK keeps the pick.
      {"a pick then cancel", {"west", "asia"}, "west", {3, 0, 2, 0, 0, west.data(), static_cast<u32>(west.size())},
       "at 2600 aim 1 0\nat 2700 aim 2 0\nat 5000 aim 4 0\n", "asia", {"Ann@west"}, 0, "west", 0},
      {"a pick then OK", {"west", "asia"}, "west", {3, 0, 2, 0, 0, asia.data(), static_cast<u32>(asia.size())},
       "at 2600 aim 1 0\nat 2700 aim 2 0\nat 5000 aim 3 0\n", "asia", {"Bo@asia"}, 0, "asia", 0},
      {"no realm list", {}, "", {3, 0, 2, 0, 0, nullptr, 0}, "", "", {}, 0, "", 5347},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    KRegDeleteValue("Vharune II", "Preferred Realm", 0);
    // With an empty name the value stays deleted, which is not the same as storing an empty text.
    if (c.stored[0]) KRegSaveString("Vharune II", "Preferred Realm", 0, c.stored);
    RealmCharacterListCacheClear();
    OnTheRealm(c.script, c.reply);
    // The case without a realm list expects that no realm was asked for, so the name from the case
    // before has to go.
    TestClient::realmAsked.clear();
    if (!c.realms.empty()) TestClient::realmList = RealmListReply(c.realms);
    PlatInputSetAimHook(RealmScreenProbe::Hook);
    RealmScreenProbe::rows.clear();
    RealmScreenProbe::status = 0;
    // The probe looks at 8000, long after the last pick at 5000, when a failed connection has been
    // reported and a silent realm is still waiting.
    EXPECT_EQ(Run(std::string(c.input) + "at 8000 aim 0 0\nat 8200 close\n"), 0u);
    const std::string log = Log();
    EXPECT_NE(log.find("Launcher: screen char-select"), std::string::npos) << log;
    // Holds the last realm that was asked. After a pick and a cancel it is still "asia" while the
    // rows show west's characters, so going back to west used the list already at hand and no new
    // logon.
    EXPECT_EQ(TestClient::realmAsked, c.realmAsked);
    EXPECT_EQ(RealmScreenProbe::rows, c.rows);
    EXPECT_EQ(RealmScreenProbe::status, c.status) << log;
    // Waiting (11065) is not a failure. Any other status line has to come with the failed mark,
    // and no line at all must come without it.
    EXPECT_EQ(RealmScreenProbe::failed, c.status != 0 && c.status != 11065);
    char stored[256] = {};
    KRegLoadString("Vharune II", "Preferred Realm", 0, stored, sizeof(stored));
    EXPECT_STREQ(stored, c.storedAfter);
    if (c.notice) EXPECT_NE(log.find("Launcher: notice " + std::to_string(c.notice)), std::string::npos) << log;
    TearDown();
  }
  // An empty realm list is a notice of its own.
  SetUp();
  OnTheRealm({3, 0, 2, 0, 0, nullptr, 0});
  // The service does answer here, with a count of zero, and gets notice 5290. No answer at all,
  // the last case above, gets 5347.
  TestClient::realmList = RealmListReply({});
  EXPECT_EQ(Run("at 2000 close\n"), 0u);
  EXPECT_NE(Log().find("Launcher: notice 5290"), std::string::npos);
  EXPECT_EQ(RealmListCount(), 0);
}

TEST_F(Launch, HostingOverTcpIpNamesThisComputerAndGoesOnToTheCharacter) {
  // A stored address makes the host's address the same on any computer the test runs on.
  KRegSaveString("Vharune II", "LocalAddress", 0, "127.0.0.2");
  launchfields::SetShownLogo(&m_options, 1);
  // Other Multiplayer, TCP/IP, Host.
  EXPECT_EQ(Run("at 500 move 400 315\nat 510 ldown\nat 520 lup\nat 800 move 400 332\nat 810 ldown\nat 820 lup\n"
                "at 1100 move 401 188\nat 1110 ldown\nat 1120 lup\nat 2000 close\n"),
            0u);
  const std::string log = Log();
  EXPECT_NE(log.find("Launcher: screen tcpip"), std::string::npos) << log;
  EXPECT_NE(log.find("Launcher: tcpip host 127.0.0.2"), std::string::npos) << log;
  EXPECT_EQ(m_options.gameType, 8u);
  EXPECT_STREQ(m_options.serverIp, "127.0.0.2");
  EXPECT_EQ(LaunchGetPlayPath(), LAUNCH_PLAY_TCPIP);
  // Removed again so that later tests do not host under this address.
  KRegDeleteValue("Vharune II", "LocalAddress", 0);
}

// The close comes at 800 with the realm silent at startup, silent at the logon, or refusing the
// connection. Each time the run must end by itself with mode 0, keep the realm as the last path
// and still wipe the password.
TEST_F(Launch, ACloseInAScreenOrAWaitEndsTheRunWithModeZero) {
  struct Case {
    const char* what;
    RealmScript script;
  } cases[] = {
      {"while the realm connects", {100000, 0, 2, 0, 0}},
      {"while the character logs on", {3, 0, 100000, 0, 0}},
      {"on a notice", {3, 2, 2, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    OnTheRealm(c.script);
    // A wait that ignored the close would never return here, since a silent request is not
    // answered later.
    EXPECT_EQ(Run("at 800 close\n"), 0u);
    EXPECT_EQ(LaunchGetNextMode(), 0u);
    EXPECT_EQ(launchfields::LastPlayPath(&m_options), launchfields::kPathRealm);
    EXPECT_NE(Log().find("Launcher: ends with mode 0"), std::string::npos);
    EXPECT_TRUE(PasswordCleared());
    TearDown();
  }
}

}  // namespace

namespace {

// The one-column selection screen's second slot (the first below the
// new-character row): its text box spans 514-714 across, 154-246 down.
constexpr const char* kSecondSlot = "move 600 200";

// Opens the selection, moves onto the slot at 900 and presses at the two given times, each press
// lasting 10 ms. Clicks(1000, 1499) presses at 1000 and 1499; if they choose nothing, the close at
// 3000 ends the run.
std::string Clicks(u32 first, u32 second) {
  const std::string f = std::to_string(first), s = std::to_string(second);
  return std::string("at 500 move 400 207\nat 510 ldown\nat 520 lup\nat 900 ") + kSecondSlot + "\nat " + f + " ldown\nat " + std::to_string(first + 10) +
         " lup\nat " + s + " ldown\nat " + std::to_string(second + 10) + " lup\nat 3000 close\n";
}

}  // namespace

// The limit is tested from both sides: 499 ms apart chooses the character and 500 does not. The
// first press selects the slot, so one that comes too late leaves it selected and the run closes
// with mode 0.
TEST_F(Launch, TwoPressesOnTheSelectedSlotWithinHalfASecondChooseIt) {
  struct Case {
    u32 first, second;
    bool chosen;
  } cases[] = {{1000, 1499, true}, {1000, 1500, false}, {1000, 1800, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.second - c.first);
    SetUp();
    launchfields::SetShownLogo(&m_options, 1);
    WriteCharacter(0);
    EXPECT_EQ(Run(Clicks(c.first, c.second)), c.chosen ? 1u : 0u);
    const std::string log = Log();
    EXPECT_EQ(log.find("Launcher: chosen Hero") != std::string::npos, c.chosen) << log;
    TearDown();
  }
}

// Flags 0x04 with 0x08, a dead hardcore character, get a notice and no game. Of the rest, 0x300 is
// chosen without a dialog being checked for, 0x400 offers two difficulties and 0x800 three.
TEST_F(Launch, TheSelectionRefusesADeadHardcoreCharacterAndOffersDifficultiesByProgress) {
  // The dialog's buttons: normal 275-310 down, nightmare 315-350, hell 355-390.
  struct Case {
    u32 flags;
    const char* line;
    // The height of the press picks the button. A press at 370 is hell with three difficulties on
    // offer, but with two it hits nothing, so that run waits for the close and ends with mode 0.
    i32 clickY;
    u32 mode;
    u8 difficulty;
  } cases[] = {
      {0x04 | 0x08, "Launcher: notice 5304", 295, 0, 0},
      {0x300, "Launcher: chosen Hero", 295, 1, 0},
      {0x400, "Launcher: difficulties 2", 295, 1, 0},
      {0x400, "Launcher: difficulties 2", 370, 0, 0},  // hell is not offered
      {0x400, "Launcher: difficulties 2", 330, 1, 1},
      {0x800, "Launcher: difficulties 3", 370, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.flags << " " << c.clickY);
    SetUp();
    launchfields::SetShownLogo(&m_options, 1);
    WriteCharacter(c.flags);
    // Down and OK, then a press on one of the dialog's buttons.
    EXPECT_EQ(Run("at 500 move 400 207\nat 510 ldown\nat 520 lup\nat 1000 key 40\nat 1500 key 13\nat 2000 move 400 " + std::to_string(c.clickY) +
                  "\nat 2100 ldown\nat 2110 lup\nat 3000 close\n"),
              c.mode);
    const std::string log = Log();
    EXPECT_NE(log.find(c.line), std::string::npos) << log;
    EXPECT_EQ(startfields::Difficulty(&m_options), c.difficulty);
    TearDown();
  }
}

TEST_F(Launch, DeleteOnTheSelectionAsksAndYesRemovesTheSave) {
  struct Case {
    const char* answer;  // the popup's key: Enter is Yes, Escape No
    bool kept;
  } cases[] = {{"13", false}, {"27", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    SetUp();
    launchfields::SetShownLogo(&m_options, 1);
    WriteCharacter(0);
    // Down, a press on Delete (193-321 across, 537-572 down), the answer.
    EXPECT_EQ(Run(std::string("at 500 move 400 207\nat 510 ldown\nat 520 lup\nat 1000 key 40\nat 1200 move 250 555\nat 1300 ldown\nat 1310 lup\n"
                              "at 1600 key ") +
                  c.answer + "\nat 2500 close\n"),
              0u);
    // Checked on disk here and in the log below, because the selection has to count its characters
    // again after the answer.
    EXPECT_EQ(fs::exists(PlrSaveFilePath("Hero")), c.kept);
    const std::string log = Log();
    EXPECT_NE(log.find(c.kept ? "selection shows 1 characters" : "selection shows 0 characters"), std::string::npos)
        << log;
    TearDown();
  }
}

// The preview must be a figure of its own with the look of the selected character. Flag 0x04 adds
// 32 to the image flags and 0x08 adds 16 more, on top of the 1 | 4 they all have.
TEST_F(Launch, TheOneColumnPreviewIsTheSelectedCharactersOwnFigure) {
  struct Case {
    u32 flags;
    u32 imageFlags;
  } cases[] = {{0, 1 | 4}, {0x04, 1 | 4 | 32}, {0x04 | 0x08, 1 | 4 | 16 | 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    SetUp();
    launchfields::SetShownLogo(&m_options, 1);
    WriteCharacter(c.flags);
    EXPECT_EQ(Run("at 500 move 400 207\nat 510 ldown\nat 520 lup\nat 1000 key 40\nat 1500 close\n"), 0u);
    const CharacterListEntry* copy = CharacterSelectPreview();
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->name, "Hero");
    ASSERT_NE(copy->image, nullptr);
    // Row 0 is the new-character row, so Hero is row 1. The preview must not share his image, or
    // moving it would move the one in the list.
    EXPECT_NE(copy->image, CharacterListAt(1)->image);
    const VqWinCompositeState* s = VqWinCompositeGetState(copy->image);
    EXPECT_EQ(s->x, 280);
    EXPECT_EQ(s->y, 370);
    // A living hardcore character keeps its hardcore stance: its figure links
    // only that mode's COF, so the switch to mode 5 changes nothing.
    EXPECT_EQ(s->mode, c.flags == 0x04 ? 1u : 5u);
    EXPECT_EQ(s->flags, c.imageFlags);
    TearDown();
  }
}

namespace {

using launchtest::LauncherScreens;

// A value that is not there reads as "(none)", so it cannot be mistaken for an empty text.
std::string AuxText() {
  char text[64] = {};
  return KRegLoadString("Vharune II", AUX_VALUE_NAME, 0, text, sizeof(text)) ? text : "(none)";
}

// A loopback port that nothing listens on.
u16 ClosedPort() {
  // Binding to port 0 lets the system pick a free port, whose number is read back before the
  // socket closes without ever listening. If any step fails, the answer is port 1.
  PlatSocketStartup();
  const int s = PlatSocketOpenTcp();
  u32 loopback = 0;
  PlatSocketParseDotted("127.0.0.1", &loopback);
  PlatSockAddrIn a = PlatSocketAddress(loopback, 0);
  u16 port = 1;
  if (s >= 0 && PlatSocketBind(s, &a) == 0 && PlatSocketGetSockName(s, &a)) port = PlatSocketAddressPort(&a);
  if (s >= 0) PlatSocketClose(s);
  PlatSocketCleanup();
  return port;
}

class MainMenu : public Launch {
 protected:
  void SetUp() override {
    Launch::SetUp();
    // Without the value each test starts as a first run would.
    KRegDeleteValue("Vharune II", AUX_VALUE_NAME, 0);
  }
};

}  // namespace

TEST_F(MainMenu, TheAuxValueIsWrittenOnTheFirstRunAndGivesTheCinematicsLevel) {
  // The answer tells whether the value was already there. The first call finds none and writes it,
  // so only the second says yes.
  EXPECT_FALSE(AuxValueEnsure());
  EXPECT_EQ(AuxText(), "2.7.11.34");
  EXPECT_TRUE(AuxValueEnsure());
  // The flags are the last of the four numbers.
  EXPECT_EQ(AuxValueFlags(), 34u);
  // The first rule that matches wins.
  const std::pair<u32, u32> levels[] = {{34, 1}, {0, 1}, {4, 2}, {64 | 4, 3}, {8 | 64, 4}, {16 | 8, 5},
                                        {128 | 16, 6}, {1 | 128, 7}, {255, 7}};
  // The sets overlap to show the order of the rules: 4 alone gives 2 but 64 | 4 gives 3, and 255,
  // with every bit set, gives the highest level, 7.
  for (const auto& [flags, level] : levels) EXPECT_EQ(AuxProgressLevel(flags), level) << flags;
  // A text that does not parse counts as 34.
  for (const char* bad : {"x.y", "1.2.3", "1.2.3.-5"}) {
    KRegSaveString("Vharune II", AUX_VALUE_NAME, 0, bad);
    EXPECT_EQ(AuxValueFlags(), 34u) << bad;
    EXPECT_TRUE(AuxValueEnsure()) << bad;
  }
}

TEST_F(MainMenu, TheExpansionIntroIsPendingOnceTheActIsReachedAndPlaysOnce) {
  EXPECT_FALSE(AuxValueExpansionIntroPending()) << "no value yet";
  // Bit 16 makes the intro pending, and playing it adds 128, giving 16 | 128 = 144. The value 34
  // has neither bit, so nothing is pending with it.
  KRegSaveString("Vharune II", AUX_VALUE_NAME, 0, "2.7.11.16");
  EXPECT_TRUE(AuxValueExpansionIntroPending());
  ExpansionIntroPlay();
  EXPECT_EQ(AuxText(), "2.7.11.144");
  EXPECT_FALSE(AuxValueExpansionIntroPending());
  KRegSaveString("Vharune II", AUX_VALUE_NAME, 0, "2.7.11.34");
  EXPECT_FALSE(AuxValueExpansionIntroPending());
}

TEST_F(MainMenu, TheVersionLineReadsV114dAndTheBuildNumberWithBuild) {
  char16_t text[32];
  MainMenuVersionText(false, text, 32);
  EXPECT_EQ(std::u16string(text), u"v 1.14d");
  MainMenuVersionText(true, text, 32);
  EXPECT_EQ(std::u16string(text), u"v 1.14d 71");
}

// The timer counts whole seconds and fires once more than 9 have passed.
TEST_F(MainMenu, TheFirstRunShowsTheTitleWhichOpensTheMenuOnAClickOrAfterNineSeconds) {
  // At 9000 the timer has not passed nine whole seconds, so only the logo and the title have been
  // opened. By 11000 it has, and the menu follows. A click at 500 opens the menu without the wait.
  struct Case {
    const char* script;
    const char* screens;
  } cases[] = {
      {"at 9000 close\n", "logo title"},
      {"at 11000 close\n", "logo title main-menu"},
      {"at 500 ldown\nat 510 lup\nat 1000 close\n", "logo title main-menu"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    SetUp();
    EXPECT_EQ(Run(c.script), 0u);
    const std::string log = Log();
    EXPECT_EQ(LauncherScreens(log), c.screens) << log;
    TearDown();
  }
}

TEST_F(MainMenu, TheOnlineButtonReachesTheLocalServiceAndOpensTheLogon) {
  vqtest::TempDir state;
  HallStore store;
  std::string error;
  ASSERT_TRUE(store.Open(state.Path(), &error)) << error;
  HallOnlineShared shared;
  shared.store = &store;
  shared.stateDir = state.Path();
  // A log function that does nothing keeps the service's own messages out of the test's output.
  shared.log = [](const std::string&) {};
  HallOnlineServer server(&shared);
  ASSERT_TRUE(server.Start(HallOnlineOptions{}, &error)) << error;
  // Has to come before the run, so that the button connects to the server started here. The
  // override is taken away again before that server stops.
  GhSetServiceOverride("127.0.0.1", server.Port());
  launchfields::SetShownLogo(&m_options, 1);
  EXPECT_EQ(Run("at 500 move 400 248\nat 510 ldown\nat 520 lup\nat 3000 key 13\nat 3500 close\n"), 0u);
  GhSetServiceOverride(nullptr, 0);
  server.Stop();
  const std::string log = Log();
  EXPECT_NE(log.find("Launcher: screen logon"), std::string::npos) << log;
  // Matches any notice whose number begins with 52, such as 5247, which a service that cannot be
  // reached gives.
  EXPECT_EQ(log.find("Launcher: notice 52"), std::string::npos) << "no error popup: " << log;
  // The client's log may still hold unwritten lines, so it is flushed before the file is read.
  KLogFlushAll();
  EXPECT_NE(vqtest::ReadText(PlatPathToHost(GhLogPath())).find("Connected to Gatherhall"), std::string::npos);
}

TEST_F(MainMenu, TheButtonsLeadToTheirScreensAndTheSecondColumnBack) {
  struct Case {
    const char* what;
    i32 x, y;
    const char* screens;
    u32 playPath;
  } cases[] = {
      // With no service listening the client's "no server" popup leads back.
      {"online service", 400, 248, "main-menu logon main-menu connecting main-menu", LAUNCH_PLAY_REALM},
      {"gateway", 300, 278, "main-menu gateways main-menu", LAUNCH_PLAY_SINGLE},
      {"credits", 330, 515, "main-menu credits main-menu", LAUNCH_PLAY_SINGLE},
      {"cinematics", 470, 515, "main-menu cinematics main-menu", LAUNCH_PLAY_SINGLE},
      {"other multiplayer, then Escape", 400, 315, "main-menu other-multiplayer main-menu", LAUNCH_PLAY_SINGLE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    // Nothing listens on this port, so the online button ends in the "no server" notice without
    // needing a service outside the test.
    GhSetServiceOverride("127.0.0.1", ClosedPort());
    launchfields::SetShownLogo(&m_options, 1);
    const std::string press = "move " + std::to_string(c.x) + " " + std::to_string(c.y);
    // The notices close on Enter; the credits, the cinematics and the second
    // column take Escape.
    // The service's connect runs on threads of its own: give it time to end.
    const std::string later = c.playPath == LAUNCH_PLAY_REALM ? "\nat 3000 key 13\nat 3100 key 27\nat 3500 close\n"
                                                              : "\nat 1000 key 13\nat 1100 key 27\nat 1500 close\n";
    EXPECT_EQ(Run("at 500 " + press + "\nat 510 ldown\nat 520 lup" + later), 0u);
    const std::string log = Log();
    EXPECT_EQ(LauncherScreens(log), c.screens) << log;
    EXPECT_EQ(LaunchGetPlayPath(), c.playPath);
    if (c.playPath == LAUNCH_PLAY_REALM) EXPECT_NE(log.find("Launcher: notice 5247/5189"), std::string::npos) << log;
    GhSetServiceOverride(nullptr, 0);
    TearDown();
  }
  // The second column: open online play and TCP/IP.
  for (const auto& [y, screens, path] :
       {std::tuple<i32, const char*, u32>{292, "main-menu other-multiplayer logon main-menu connecting", LAUNCH_PLAY_OPEN_ONLINE},
        std::tuple<i32, const char*, u32>{332, "main-menu other-multiplayer tcpip", LAUNCH_PLAY_SINGLE}}) {
    SCOPED_TRACE(screens);
    SetUp();
    launchfields::SetShownLogo(&m_options, 1);
    // The first press opens the second column, the next one, at the row's height, its button. No
    // key follows, so the last screen named is the one still open at the close.
    EXPECT_EQ(Run("at 500 move 400 315\nat 510 ldown\nat 520 lup\nat 800 move 400 " + std::to_string(y) +
                  "\nat 810 ldown\nat 820 lup\nat 1500 close\n"),
              0u);
    const std::string log = Log();
    EXPECT_EQ(LauncherScreens(log), screens) << log;
    // Open online play changes the path as soon as its button is pressed. Opening the TCP/IP
    // screen leaves it at single player; in the hosting test it is TCP/IP only after Host is
    // pressed.
    EXPECT_EQ(LaunchGetPlayPath(), path);
    TearDown();
  }
}
