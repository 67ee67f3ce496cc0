// The account screens: the checks of what the player types, the terms text
// (decoding, the wrap, the file's limits), and the screens driven by real
// input against the local service: a new account through the terms, a
// logon with the name remembered, a wrong password, and the account
// options; no password is left behind in the log, the settings or the start
// options.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Corbel/Src/LogManager.h"
#include "LaunchFixture.h"
#include "Platform/PlatFolders.h"
#include "Platform/PlatPath.h"
#include "Platform/PlatThread.h"
#include "Platform/PlatTime.h"
#include "Tessel/KReg.h"
#include "VqLaunch/Src/Launch.h"
#include "VqLaunch/Src/LaunchScreens.h"
#include "VqLaunch/Src/LaunchStartFields.h"
#include "VqLaunch/Src/Logon.h"
#include "VqTest.h"
#include "net/Gh/GhClient.h"
#include "net/Gh/GhDownload.h"
#include "net/Gh/GhSend.h"
#include "net/Hall/HallOnline.h"
#include "net/Hall/HallStore.h"

namespace {

namespace fs = std::filesystem;

// The loop covers all 256 byte values. A character is expected to pass from 33 ('!') to 126 ('~')
// unless it stands in the refused list, so control codes, the space, 127 and everything from 128
// up fail. The range test runs first, so the cast to char is made just for values below 127.
TEST(LogonChecks, AccountNameCharacters) {
  const std::string refused = "\"#%*,/<>?\\ ";
  for (int c = 0; c < 256; ++c) {
    const bool expected = c > ' ' && c < 127 && refused.find(static_cast<char>(c)) == std::string::npos;
    EXPECT_EQ(AccountNameCharAllowed(static_cast<u8>(c)), expected) << c;
  }
}

// The arguments are lengths, not texts. The rows pin both ends of each range: account 1 to 50,
// password 1 to 13. So 50/13 enables the button, while 51/5 and 5/14 leave it disabled.
TEST(LogonChecks, TheLogOnButtonWantsAnAccountAndAPasswordWithinBounds) {
  struct Case {
    std::size_t account, password;
    bool enabled;
  } cases[] = {{0, 5, false}, {1, 1, true}, {50, 13, true}, {51, 5, false}, {5, 0, false}, {5, 14, false}};
  for (const Case& c : cases) EXPECT_EQ(LogonInputComplete(c.account, c.password), c.enabled) << c.account << "/" << c.password;
}

// A result of 0 means the texts pass; any other number names the check that failed. The first row
// breaks two rules, a one-character account and a confirmation that differs, and must give 5216,
// so the account's length is checked before the confirmation. The rows around the limits pin an
// account of 2 to 15 characters and a password of 2 to 20.
TEST(LogonChecks, NewAccountTextsFailOnTheFirstCheckInOrder) {
  struct Case {
    const char *account, *password, *confirmation;
    u16 failed;
  } cases[] = {
      {"a", "x", "y", 5216},  // a 1-character name logs on but is never made
      {"ab", "pw", "pw", 0},
      {"abcdefghijklmnop", "pw", "pw", 5217},
      {"abcdefghijklmno", "pw", "pw", 0},
      {"ana", "Secret", "sECRET", 0},  // told apart without regard to case
      {"ana", "secret", "secrets", 5218},
      {"ana", "s", "s", 5219},
      {"ana", "123456789012345678901", "123456789012345678901", 5220},
      {"ana", "12345678901234567890", "12345678901234567890", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AccountTextsCheck(c.account, c.password, c.confirmation), c.failed) << c.account << " " << c.password;
}

TEST(LogonChecks, EmailAddresses) {
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {{"ana@example.org", true}, {"a@b.c", true},       {"@example.org", false}, {"ana@.org", false},
               {"ana@example.", false},   {"ana.example", false}, {"ana@example", false},  {"", false},
               {"a.b@c", false},          {"a@b.c.", true}};
  for (const Case& c : cases) EXPECT_EQ(EmailValid(c.text), c.valid) << c.text;
}

// Lets a table mix character and hex literals in one list. Each int is narrowed to a u8 by the
// copy, so the values must lie within 0 to 255.
std::vector<u8> Bytes(std::initializer_list<int> b) { return std::vector<u8>(b.begin(), b.end()); }

// FF FE reads the low byte first, FE FF the high byte first, and without a mark one byte is one
// character. In the big-endian row 0x20, 0x26 becomes U+2026. The odd row leaves three bytes after
// its mark, one and a half units, and the whole text is refused, not cut short. The output is
// compared just for texts that decode, so its content after a failure is left open.
TEST(TermsText, DecodesByItsByteOrderMark) {
  struct Case {
    const char* what;
    std::vector<u8> bytes;
    bool decodes;
    std::u16string text;
  } cases[] = {
      {"little-endian", Bytes({0xFF, 0xFE, 'O', 0, 'k', 0, 0xE9, 0}), true, u"Ok\u00e9"},
      {"big-endian", Bytes({0xFE, 0xFF, 0, 'O', 0x20, 0x26}), true, u"O\u2026"},
      {"single-byte", Bytes({'O', 'k', 0xE9}), true, u"Ok\u00e9"},
      {"odd 16-bit length", Bytes({0xFF, 0xFE, 'O', 0, 'k'}), false, u""},
  };
  for (const Case& c : cases) {
    std::u16string out;
    EXPECT_EQ(TermsDecode(c.bytes.data(), c.bytes.size(), &out), c.decodes) << c.what;
    if (c.decodes) {
      EXPECT_EQ(out, c.text) << c.what;
    }
  }
}

// Every character 10 pixels wide: 54 fit within 540.
i32 Ten(char16_t) { return 10; }

// The width is inclusive: 54 characters of 10 pixels make exactly 540 and stay on one line. In the
// moved-word row 50 + 1 + 10 characters would need 610 pixels, so the second word goes down whole.
// A text with no break is cut by count, not by width: 230 characters give 200 and 30, although 200
// of them measure 2000 pixels.
TEST(TermsText, WrapsAtBreaksWithinTheWidth) {
  const std::u16string word54(54, u'w');
  struct Case {
    const char* what;
    std::u16string text;
    std::vector<std::u16string> lines;
  } cases[] = {
      {"fits", u"play fair", {u"play fair"}},
      {"a line end ends the line, a blank line is dropped", u"one\r\n\r\ntwo\nthree", {u"one", u"two", u"three"}},
      {"tabs read as spaces", u"a\tb", {u"a b"}},
      {"the last word that fits stays", word54 + u" next", {word54, u"next"}},
      {"a word over the width moves down whole",
       std::u16string(50, u'a') + u" bbbbbbbbbb",
       {std::u16string(50, u'a'), u"bbbbbbbbbb"}},
      {"no break: cut at 200", std::u16string(230, u'x'), {std::u16string(200, u'x'), std::u16string(30, u'x')}},
      {"spaces only are no line", u"   \n  \nend", {u"end"}},
  };
  for (const Case& c : cases) EXPECT_EQ(TermsWrap(c.text, 540, Ten), c.lines) << c.what;
}

// All cases share one path, and each writes its file anew because the take must delete it even
// when it refuses the text, as for the oversized and the undecodable file.
TEST(TermsText, TheFileIsReadWholeThenDeletedAndHasALimit) {
  vqtest::TempDir dir;
  const std::string path = dir.Path() + "/tos.txt";
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before TermsFileTake opens it. Binary mode keeps the bytes as given on every platform.
  auto write = [&](const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  };
  struct Case {
    const char* what;
    std::string bytes;
    bool read;
    std::u16string text;
  } cases[] = {
      {"plain", "Play fair.", true, u"Play fair."},
      {"two bytes or fewer: no text", "ab", true, u""},
      {"just over 1 MiB", std::string(TERMS_FILE_MAX + 1, 'a'), false, u""},
      {"undecodable", std::string("\xFF\xFE\x41", 3), false, u""},
  };
  for (const Case& c : cases) {
    write(c.bytes);
    std::u16string text;
    EXPECT_EQ(TermsFileTake(path, &text), c.read) << c.what;
    if (c.read) {
      EXPECT_EQ(text, c.text) << c.what;
    }
    EXPECT_FALSE(fs::exists(path)) << c.what << ": deleted after reading";
  }
  // The last case's file is already deleted, so this call meets a path with no file and must
  // return false.
  std::u16string text;
  EXPECT_FALSE(TermsFileTake(path, &text)) << "missing";
}

// ---- the screens against the local service -----------------------------------------------------

// The main menu's online button (264-536 across, 231-266 down), Create New
// Account (537-572 down), I Agree on the terms (525-653 across, 478-513
// down), the account options (264-536, 493-528).
constexpr const char* kOnline = "move 400 248\nldown\nlup\n";

// Gives each script line its own millisecond, counting up from ms, so a press and its release stay
// in order. At(300, kOnline) yields "at 300 move 400 248", "at 301 ldown" and "at 302 lup". Text
// after the last line break would be dropped, so the input must end with one.
std::string At(u32 ms, const std::string& lines) {
  std::string out;
  std::size_t from = 0;
  for (std::size_t end; (end = lines.find('\n', from)) != std::string::npos; from = end + 1)
    out += "at " + std::to_string(ms++) + " " + lines.substr(from, end - from) + "\n";
  return out;
}

// Runs the launcher against a service in the same process. The service and the tests share
// m_store, so a test can add an account without going through the screens and can read back what a
// run created.
class LogonRoad : public launchtest::FrontEnd {
 protected:
  // The server must be running before its port is handed to the client's override. The remembered
  // account name and the save folder are cleared, so that what an earlier test left cannot fill in
  // the account field or change the road through the menus.
  void SetUp() override {
    FrontEnd::SetUp();
    // The service's connect and downloads run on threads of their own at
    // the network's pace: the script keeps real time so it waits for them.
    PlatTestClockEnable(false);
    std::string error;
    ASSERT_TRUE(HallOnlineInit(m_state.Path(), 6112, &error)) << error;
    ASSERT_TRUE(m_store.Open(m_state.Path(), &error)) << error;
    m_shared.store = &m_store;
    m_shared.stateDir = m_state.Path();
    m_shared.log = [](const std::string&) {};
    m_server = std::make_unique<HallOnlineServer>(&m_shared);
    ASSERT_TRUE(m_server->Start(HallOnlineOptions{}, &error)) << error;
    GhSetServiceOverride("127.0.0.1", m_server->Port());
    KRegDeleteValue("Vharune II", "Last Gatherhall", 0);
    fs::remove_all(SaveFolder());
  }
  // The override is global and would send later tests to a stopped server, so it is taken back
  // first. The server stops before the store and the shared record it points to are destroyed with
  // the fixture.
  void TearDown() override {
    GhSetServiceOverride(nullptr, 0);
    m_server->Stop();
    FrontEnd::TearDown();
  }
  // One whole launcher run, starting at the main menu with the logo marked as shown. The options
  // are a member and are reset for each run, so OptionsHold can search afterwards what this run
  // left in them.
  u32 Run(const std::string& script) {
    m_options = StartOptions{};
    launchfields::SetShownLogo(&m_options, 1);
    LaunchSetPlayPath(LAUNCH_PLAY_SINGLE);
    Start(script);
    const u32 mode = LaunchRun(&m_options);
    // The loop after this asks the client to disconnect until it answers nonzero, up to 1000 times
    // with 5 ms between, so it waits about five seconds at the longest.
    Stop();
    // The program ends here; the next run starts with the client at rest.
    if (const GhClientInterface* c = GhClientGetInterface())
      for (u32 k = 0; k < 1000 && !c->disconnect(); ++k) PlatSleep(5);
    return mode;
  }
  // Reads the same value that SetUp deletes and that tests preset with KRegSaveString.
  std::string LastAccount() {
    char last[64] = {};
    KRegLoadString("Vharune II", "Last Gatherhall", 0, last, sizeof(last));
    return last;
  }
  // Every file under the persistent root (settings, logs, downloads).
  static bool AnyFileHolds(const std::string& secret) {
    const std::string root = PlatGetPersistentRoot();
    if (root.empty() || !fs::exists(root)) return false;
    // Reads each regular file whole and looks for the secret as plain bytes. The first hit adds a
    // failure naming the file, which the caller's bare EXPECT_FALSE could not tell, and ends the
    // search.
    for (const auto& e : fs::recursive_directory_iterator(root)) {
      if (!e.is_regular_file()) continue;
      if (vqtest::ReadText(e.path().string()).find(secret) != std::string::npos) {
        ADD_FAILURE() << e.path();
        return true;
      }
    }
    return false;
  }
  // Searches the raw bytes of the whole structure, so a copy in any field is found. The string is
  // built with an explicit length because zero bytes between the fields would otherwise end it
  // early.
  bool OptionsHold(const char* secret) const {
    const std::string all(reinterpret_cast<const char*>(&m_options), sizeof(m_options));
    return all.find(secret) != std::string::npos;
  }
  // The new account "ana" from the main menu: the terms, their OK, the
  // three fields, the naming notes' OK; then the window closes.
  static std::string NewAccountScript() {
    // Key 40 is Down, 9 is Tab and 13 is Enter. The long gaps after the clicks at 300 and 2000
    // give the connection and the terms download their real time. Enter at 4800 sends the three
    // fields, and Enter at 5300 answers the naming notes.
    return At(300, kOnline) + At(2000, "move 400 555\nldown\nlup\n") + "at 3500 key 40\nat 3600 key 40\n" +
           At(3800, "move 589 495\nldown\nlup\n") + "at 4300 text \"ana\"\nat 4400 key 9\n" +
           "at 4500 text \"ana-pass-1\"\nat 4600 key 9\nat 4700 text \"ana-pass-1\"\nat 4800 key 13\n" +
           "at 5300 key 13\nat 7000 close\n";
  }

  // The order matters: members are destroyed in reverse, so the server goes before the shared
  // record and the store it uses, and the folder goes last.
  vqtest::TempDir m_state;
  HallStore m_store;
  HallOnlineShared m_shared;
  std::unique_ptr<HallOnlineServer> m_server;
  StartOptions m_options{};
};

// The run ends by the scripted close, so 0 comes back although the logon succeeded. The road is
// therefore judged by the log, the store and the remembered name.
TEST_F(LogonRoad, ANewAccountReadsTheTermsAndReachesTheCharacterScreens) {
  EXPECT_EQ(Run(NewAccountScript()), 0u);
  const std::string log = Log();
  EXPECT_NE(log.find("Launcher: screen terms"), std::string::npos) << log;
  EXPECT_NE(log.find("Launcher: screen new-account"), std::string::npos) << log;
  EXPECT_NE(log.find("Launcher: logged on"), std::string::npos) << log;
  // Realm play: character selection, whatever the save folder holds.
  EXPECT_NE(log.find("Launcher: screen char-select"), std::string::npos) << log;
  EXPECT_EQ(m_store.ListAccounts(), std::vector<std::string>{"ana"});
  EXPECT_EQ(LastAccount(), "ana");
  EXPECT_FALSE(fs::exists(GhDownloadFolder() + "/" + TermsFileName())) << "the terms file is deleted after reading";
  // The password guard.
  EXPECT_EQ(log.find("ana-pass-1"), std::string::npos);
  EXPECT_FALSE(AnyFileHolds("ana-pass-1"));
  EXPECT_FALSE(OptionsHold("ana-pass-1"));
}

// The wrong password runs first, and the second run relies on the same remembered name, so a
// refused logon must not lose it.
TEST_F(LogonRoad, TheNameIsRememberedAndAWrongPasswordStaysOnTheFrontEnd) {
  std::string error;
  ASSERT_TRUE(m_store.AddAccount("bob", "bob-pass-1", &error)) << error;
  KRegSaveString("Vharune II", "Last Gatherhall", 0, "bob");
  struct Case {
    const char* password;
    bool loggedOn;
  } cases[] = {{"bob-pass-9", false}, {"bob-pass-1", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.password);
    // The log grows over both runs. Without this offset the second case would find the first one's
    // error 14 line and fail.
    const std::size_t since = Log().size();
    // The name is filled in and the password has the focus.
    EXPECT_EQ(Run(At(300, kOnline) + "at 2000 text \"" + c.password + "\"\nat 2200 key 13\nat 4000 close\n"), 0u);
    const std::string log = Log().substr(since);
    EXPECT_EQ(log.find("Launcher: logged on") != std::string::npos, c.loggedOn) << log;
    EXPECT_EQ(log.find("(service error 14)") != std::string::npos, !c.loggedOn) << log;
    EXPECT_EQ(log.find(c.password), std::string::npos);
    EXPECT_FALSE(OptionsHold(c.password));
  }
  // The common beginning matches both passwords tried. The name "bob" alone would not do, since it
  // is stored on purpose.
  EXPECT_FALSE(AnyFileHolds("bob-pass-"));
}

// Enter at 3300 sends the old password, the new one and its repeat; the change then goes on into a
// logon, so the log must also show "logged on". The two passwords differ in more than their
// ending, so a hit tells which one was left behind.
TEST_F(LogonRoad, ThePasswordChangeKeepsTheOldAndNewPasswordsOutOfEverything) {
  std::string error;
  ASSERT_TRUE(m_store.AddAccount("bob", "bob-pass-1", &error)) << error;
  KRegSaveString("Vharune II", "Last Gatherhall", 0, "bob");
  // Account options, Change Password (264-536, 300-335): the account is
  // filled in, the old password has the focus.
  const std::string script = At(300, kOnline) + At(2000, "move 400 510\nldown\nlup\n") +
                             At(2400, "move 400 318\nldown\nlup\n") +
                             "at 2800 text \"bob-pass-1\"\nat 2900 key 9\nat 3000 text \"bob-new-22\"\n"
                             "at 3100 key 9\nat 3200 text \"bob-new-22\"\nat 3300 key 13\nat 5500 close\n";
  EXPECT_EQ(Run(script), 0u);
  const std::string log = Log();
  EXPECT_NE(log.find("Launcher: screen account-options"), std::string::npos) << log;
  EXPECT_NE(log.find("Launcher: screen change-password"), std::string::npos) << log;
  EXPECT_NE(log.find("Launcher: logged on"), std::string::npos) << log;
  EXPECT_EQ(LastAccount(), "bob");
  for (const char* secret : {"bob-pass-1", "bob-new-22"}) {
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    EXPECT_FALSE(AnyFileHolds(secret)) << secret;
    EXPECT_FALSE(OptionsHold(secret)) << secret;
  }
  // The old password is also held in memory outside the start options, where the searches above do
  // not look, so its emptiness is checked separately.
  EXPECT_STREQ(AccountOldPassword(), "");
}

}  // namespace
