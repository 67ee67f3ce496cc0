// The service's driver across processes: "vqhall STATEDIR serve" against the
// realm probe "vqnet realm", and a kill of the service during saves.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Platform/PlatSocket.h"
#include "Platform/PlatThread.h"
#include "Platform/PlatTime.h"
#include "VqTest.h"
#include "net/Hall/HallRealm.h"
#include "net/Hall/HallStore.h"
#include "net/Hall/HallTicket.h"
#include "net/Mcp/McpConnect.h"

namespace {

namespace fs = std::filesystem;

// A missing file gives an empty string and no error, so it can be polled before the service has
// written anything.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A running "vqhall STATEDIR serve --realm-port 0 ...": its port once it said it.
class Service {
 public:
  // Starts the program and reads its output every 10 ms for up to 10 seconds. If the port line
  // never comes, m_port stays 0, so a test has to check Port() before it uses the service.
  Service(const std::string& dir, const std::string& state, std::vector<std::string> extra = {}) : m_dir(dir) {
    std::vector<std::string> argv = {vqtest::BinDir() + "/vqhall", state, "serve", "--realm-port", "0"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    m_program = vqtest::StartProgram(argv, {}, dir + "/serve.out", dir + "/serve.err");
    for (const u64 start = PlatMonotonicMs(); PlatMonotonicMs() - start < 10000; PlatSleep(10)) {
      const std::string out = ReadFile(dir + "/serve.out");
      std::smatch m;
      // The newline in the pattern keeps a half-written number out: "realm port 41" is passed over
      // until the rest of the line is there.
      if (std::regex_search(out, m, std::regex("realm port (\\d+)\n"))) {
        m_port = static_cast<u16>(std::stoi(m[1]));
        return;
      }
    }
  }
  // A test that leaves early through an ASSERT still ends its service here. After Stop the flag
  // keeps the program from being signalled and waited for twice.
  ~Service() {
    if (!m_done) Stop(SIGKILL);
  }
  u16 Port() const { return m_port; }
  vqtest::RunResult Stop(int signal) {
    vqtest::SignalProgram(m_program, signal);
    m_done = true;
    return vqtest::WaitProgram(m_program, 30);
  }
  std::string Err() const { return ReadFile(m_dir + "/serve.err"); }

 private:
  std::string m_dir;
  vqtest::StartedProgram m_program;
  u16 m_port = 0;
  bool m_done = false;
};

// The input becomes the format of the shell's printf inside single quotes, so callers write \\n
// for a newline and must keep % and ' out of it. args is left unquoted for the shell to split into
// words. The exit code is that of vqhall, the last command of the pipe.
vqtest::RunResult Hall(const std::string& state, const std::string& input, const std::string& args) {
  return vqtest::RunProgram(
      {"/bin/sh", "-c", "printf '" + input + "' | \"" + vqtest::BinDir() + "/vqhall\" \"" + state + "\" " + args});
}

vqtest::RunResult Probe(u16 port, const std::string& ticket, std::vector<std::string> commands) {
  std::vector<std::string> argv = {vqtest::BinDir() + "/vqnet", "realm", "127.0.0.1:" + std::to_string(port),
                                   "--ticket", ticket};
  argv.insert(argv.end(), commands.begin(), commands.end());
  return vqtest::RunProgram(argv, {}, "", 60);
}

// The search goes on one character after each hit, so overlapping hits count too: "aa" is in "aaa"
// twice.
u32 Count(const std::string& text, const std::string& what) {
  u32 n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(HallServe, TheProbeMakesACharacterAndJoinsAGameAndBadInputIsLoggedAndRefused) {
  vqtest::TempDir dir;
  const std::string state = dir.Path() + "/S";
  ASSERT_EQ(Hall(state, "Hidden42\\n", "account add ana").exitCode, 0);
  Service service(dir.Path(), state, {"--game-port", "0"});
  ASSERT_NE(service.Port(), 0) << service.Err();
  vqtest::RunResult t = Hall(state, "", "ticket ana");
  ASSERT_EQ(t.exitCode, 0) << t.err;
  // The ticket is printed as two hex digits a byte; the cut drops the newline after them.
  const std::string ticket = t.out.substr(0, 2 * HALL_TICKET_SIZE);

  vqtest::RunResult r = Probe(service.Port(), ticket, {"create", "Ana", "0", "chars", "create-game", "G1", "join", "G1"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(std::regex_match(r.out, std::regex("status 0\nchar Ana class 0\nstatus 0\njoined 127\\.0\\.0\\.3 token "
                                                 "[1-9][0-9]* hash [0-9]+\n")))
      << r.out;

  // A forged ticket: status 2, and the service says why.
  std::string forged = ticket;
  // Hex digit 40 lies in byte 20 of the ticket, past the first block. '0' becomes '1' and any
  // other digit '0', so the text always differs yet stays valid hex.
  forged[40] = forged[40] == '0' ? '1' : '0';
  r = Probe(service.Port(), forged, {"chars"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, "status 2\n");
  // Random frames: each dropped with a line, the tenth of a connection closes it.
  r = Probe(service.Port(), ticket, {"--raw", "20"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // At ten bad frames a connection, 20 frames need two connections, and both are closed.
  EXPECT_EQ(r.out, "sent 20 closed 2\n");
  // And the next client is served.
  r = Probe(service.Port(), ticket, {"chars", "games"});
  // The character and the game made by the first probe are still there for a new connection.
  EXPECT_EQ(r.out, "char Ana class 0\ngame G1 players 0\n") << r.err;

  // The service is ended before its log is read, so the counts below see the whole of it.
  const vqtest::RunResult ended = service.Stop(SIGTERM);
  EXPECT_EQ(ended.exitCode, 0) << "SIGTERM ends it cleanly";
  const std::string err = service.Err();
  EXPECT_EQ(Count(err, "bad ticket"), 1u) << err;
  EXPECT_EQ(Count(err, "has an unknown id, dropped"), 20u) << err;
  // That makes 23 lines: 20 dropped frames, one forged ticket and two closes. The probes that
  // behaved add none.
  EXPECT_EQ(Count(err, "peer 127.0.0.1:"), 20u + 1 + 2) << err;  // with the two closes
  EXPECT_EQ(Hall(state, "", "account list").out, "ana\n");
  for (const auto& e : fs::recursive_directory_iterator(state))
    if (e.is_regular_file()) EXPECT_EQ(ReadFile(e.path().string()).find("Hidden42"), std::string::npos) << e.path();
  // Help, and options outside what the service takes.
  EXPECT_NE(Hall(state, "", "serve --help").out.find("--replies FILE"), std::string::npos);
  // 70000 is above 65535, the largest port number.
  for (const char* bad : {"serve --bind 10.0.0.1", "serve --realm-port 70000", "serve --games 0", "serve --frob 1",
                          "serve --replies /nonexistent/file"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(Hall(state, "", bad).exitCode, 1);
  }
}

// 25 accounts of 8 characters each made one after another through the
// realm client; the service is killed at a random one of the 200 saves.
TEST(HallServe, AKilledServiceKeepsEverySaveItAcknowledged) {
  vqtest::TempDir dir;
  const std::string state = dir.Path() + "/S";
  u8 secret[32];
  std::vector<HallAccount> accounts;
  {
    // The block ends this store's life before the service opens the same folder.
    HallStore store;
    std::string error;
    ASSERT_TRUE(store.Open(state, &error)) << error;
    // With the secret from the service's own folder the client can make its tickets itself.
    ASSERT_TRUE(HallLoadSecret(state, secret, &error)) << error;
    for (u32 i = 0; i < 25; ++i) {
      const std::string name = "acct" + std::to_string(i);
      ASSERT_TRUE(store.AddAccount(name, "pw", &error)) << error;
      HallAccount a;
      ASSERT_TRUE(store.FindAccount(name, &a));
      accounts.push_back(a);
    }
  }
  std::mt19937 random(static_cast<u32>(std::time(nullptr)));
  // The range is 20 to 179, so some saves come before the kill and at least 21 of the 200 are
  // still to come. The trace shows the number when a check fails.
  const u32 killAt = 20 + random() % 160;
  SCOPED_TRACE(killAt);
  Service service(dir.Path(), state);
  ASSERT_NE(service.Port(), 0) << service.Err();
  mcp::McpSetStartupWaitMs(5000);
  // Only the client thread touches this list until it is joined; count and stop are atomic because
  // both threads use them meanwhile.
  std::vector<std::pair<u32, std::string>> acknowledged;
  std::atomic<u32> count{0};
  std::atomic<bool> stop{false};
  std::thread client([&] {
    for (const HallAccount& a : accounts) {
      const HallTicket t = HallMakeTicket(secret, a.id, a.name, static_cast<u32>(std::time(nullptr)), 1, 0);
      mcp::McpStartConnect(HallConnectParams(t, service.Port()));
      while (!mcp::McpConnectThreadHasEnded()) PlatSleep(1);
      if (mcp::McpGetStatus() != 0) break;
      // Eight names, Savea to Saveh, are used again for each account.
      for (char c = 'a'; c < 'i' && !stop; ++c) {
        const std::string name = std::string("Save") + c;
        // The flag is cleared before the request goes out, or the reply to the save before would
        // end the wait at once.
        mcp::McpSetReplyFlag(0x02, 0);
        if (!mcp::McpSendRequest02(0, 0, name.c_str())) break;
        const u64 start = PlatMonotonicMs();
        while (!mcp::McpGetReplyFlag(0x02) && mcp::McpIsConnected() && PlatMonotonicMs() - start < 5000) {
          mcp::McpPoll();
          PlatSleep(0);
        }
        if (!mcp::McpGetReplyFlag(0x02)) break;
        // Only a reply with status 0 is a promise to keep the save. A save cut off without a reply
        // is not listed, and the test asks nothing of it.
        if (mcp::McpGetStatus() == 0) acknowledged.emplace_back(a.id, name);
        ++count;
      }
      mcp::McpDisconnect();
      if (stop) break;
    }
    // However the loop ends, this frees the main thread, which might otherwise wait for a count
    // that never comes.
    stop = true;
  });
  while (!stop && count < killAt) PlatSleep(0);
  // The kill comes before stop is set, so the client is still sending saves when the service dies.
  service.Stop(SIGKILL);
  stop = true;
  client.join();
  mcp::McpDisconnect();
  // count also rises for refused saves, so a shorter list means that saves were refused or that
  // the client gave up early.
  ASSERT_GE(acknowledged.size(), killAt);
  HallStore store;
  std::string error;
  ASSERT_TRUE(store.Open(state, &error)) << error;
  EXPECT_EQ(store.IntegrityCheck(), "ok");
  for (const auto& [account, name] : acknowledged) {
    std::vector<u8> image;
    EXPECT_TRUE(store.LoadCharacter("Local", account, name, &image)) << account << " " << name;
  }
}

}  // namespace
