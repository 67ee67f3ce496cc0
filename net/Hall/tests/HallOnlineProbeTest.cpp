// The online half across processes: "vqhall STATEDIR serve" against two
// "vqnet hall" probes in one channel, and a realm ticket the realm accepts.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/PlatThread.h"
#include "Platform/PlatTime.h"
#include "VqTest.h"

namespace {

namespace fs = std::filesystem;

// Runs the service and its probes as separate processes and judges them by exit codes and captured
// output. The steps build on each other: init makes the state, serve prints the ports it got, two
// accounts are created, Bob must be in the channel before Ana speaks, and the ticket from the
// online port is then shown to the realm port. Only after the service has ended are its files
// searched for the passwords. A file that does not exist yet reads as empty, which lets the waits
// start early.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Reads the whole file again every 20 ms, so a line written in several pieces is still found once
// it is complete. With ms at 0 it returns false without looking.
bool WaitForText(const std::string& path, const std::string& what, u32 ms) {
  for (const u64 start = PlatMonotonicMs(); PlatMonotonicMs() - start < ms; PlatSleep(20))
    if (ReadFile(path).find(what) != std::string::npos) return true;
  return false;
}

// Nothing inside s is escaped, so s must hold no single quote: one would end the shell word early.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// "printf INPUT | vqnet hall 127.0.0.1:PORT ARGS..." in the run's root.
std::vector<std::string> ProbeArgv(const std::string& root, u16 port, const std::string& input,
                                   const std::vector<std::string>& args) {
  // The callers' "\\n" reaches printf as a backslash and an n, and printf turns it into the line
  // end behind the password.
  std::string line = "VHARUNE2_ROOT=" + Quote(root) + " printf " + Quote(input) + " | " + Quote(vqtest::BinDir() + "/vqnet") +
                     " hall 127.0.0.1:" + std::to_string(port);
  for (const std::string& a : args) line += " " + Quote(a);
  return {"/bin/sh", "-c", line};
}

TEST(HallOnlineProbe, TwoClientsChatAndARealmTicketOpensTheRealm) {
  vqtest::TempDir dir;
  const std::string state = dir.Path() + "/S", root = dir.Path() + "/root";
  fs::create_directories(root);
  ASSERT_EQ(vqtest::RunProgram({vqtest::BinDir() + "/vqhall", state, "init"}).exitCode, 0);
  // Port 0 leaves the choice to the system, so parallel runs do not collide; the real numbers are
  // read back from serve.out.
  vqtest::StartedProgram service = vqtest::StartProgram(
      {vqtest::BinDir() + "/vqhall", state, "serve", "--port", "0", "--realm-port", "0"}, {"VHARUNE2_ROOT=" + root},
      dir.Path() + "/serve.out", dir.Path() + "/serve.err");
  ASSERT_TRUE(WaitForText(dir.Path() + "/serve.out", "realm port", 10000)) << ReadFile(dir.Path() + "/serve.err");
  std::smatch m;
  const std::string ports = ReadFile(dir.Path() + "/serve.out");
  ASSERT_TRUE(std::regex_search(ports, m, std::regex("online port (\\d+)\nrealm port (\\d+)\n"))) << ports;
  const u16 port = static_cast<u16>(std::stoi(m[1]));
  // Copied out of m, because the ticket match below fills m again and needs this port in its
  // pattern.
  const std::string realmPort = m[2];

  for (const char* who : {"ana", "bob"}) {
    const vqtest::RunResult r =
        vqtest::RunProgram(ProbeArgv(root, port, who == std::string("ana") ? "Sunny-Day7\\n" : "Rain-Night8\\n", {"create", who}));
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "status 0x00\n");
  }
  // Bob waits in the channel; Ana comes, talks, whispers back and emotes.
  vqtest::StartedProgram bob = vqtest::StartProgram(
      ProbeArgv(root, port, "Rain-Night8\\n", {"logon", "bob", "chat", "wait", "6000", "say", "/w ana hi", "wait", "9000"}),
      {}, dir.Path() + "/bob.out", dir.Path() + "/bob.err");
  // Event 7 names the channel Bob has entered. If Ana started sooner, her "hello" could be said
  // before he is there to hear it.
  ASSERT_TRUE(WaitForText(dir.Path() + "/bob.out", "event 7", 30000)) << ReadFile(dir.Path() + "/bob.err");
  const vqtest::RunResult ana = vqtest::RunProgram(ProbeArgv(
      root, port, "Sunny-Day7\\n",
      {"logon", "ana", "chat", "say", "hello", "wait", "9000", "say", "/me waves", "say", "/dance", "wait", "300"}));
  const vqtest::RunResult bobRun = vqtest::WaitProgram(bob, 60);
  EXPECT_EQ(ana.exitCode, 0) << ana.err;
  EXPECT_EQ(bobRun.exitCode, 0) << bobRun.err;
  // Talk arrives as 5, the echo of Bob's own whisper as 10 with the receiver's name, and an emote
  // as 23.
  for (const char* line : {"event 5 *ana \"hello\"\n", "event 10 *ana \"hi\"\n", "event 23 *ana \"waves\"\n"})
    EXPECT_NE(bobRun.out.find(line), std::string::npos) << line << bobRun.out;
  for (const char* line : {"event 4 *bob \"hi\"\n", "event 23 *ana \"waves\"\n", "event 19  \"That is not a valid command.\"\n"})
    EXPECT_NE(ana.out.find(line), std::string::npos) << line << ana.out;

  // A realm ticket from the online half, then the realm with it.
  const vqtest::RunResult logon = vqtest::RunProgram(ProbeArgv(root, port, "Sunny-Day7\\n", {"logon", "ana", "realm-logon", "Local"}));
  // 128 hex digits are the 64 bytes of a ticket, its blocks of 16 and 48 bytes.
  ASSERT_TRUE(std::regex_search(logon.out, m, std::regex("realm 127\\.0\\.0\\.1:" + realmPort + " ticket ([0-9a-f]{128})\n")))
      << logon.out << logon.err;
  const vqtest::RunResult chars =
      vqtest::RunProgram({vqtest::BinDir() + "/vqnet", "realm", "127.0.0.1:" + realmPort, "--ticket", m[1], "create", "Ana", "0", "chars"},
                         {"VHARUNE2_ROOT=" + root});
  EXPECT_EQ(chars.exitCode, 0) << chars.err;
  EXPECT_EQ(chars.out, "status 0\nchar Ana class 0\n");

  vqtest::SignalProgram(service, SIGTERM);
  EXPECT_EQ(vqtest::WaitProgram(service, 30).exitCode, 0);
  // No password anywhere: the state, the run's root (logs, settings, cache).
  for (const std::string& top : {state, root})
    for (const auto& e : fs::recursive_directory_iterator(top)) {
      if (!e.is_regular_file()) continue;
      const std::string text = ReadFile(e.path().string());
      EXPECT_EQ(text.find("Sunny-Day7"), std::string::npos) << e.path();
      EXPECT_EQ(text.find("Rain-Night8"), std::string::npos) << e.path();
    }
  // serve.err lies beside the two searched folders, not in them, so it needs its own look.
  const std::string err = ReadFile(dir.Path() + "/serve.err");
  EXPECT_EQ(err.find("Sunny-Day7"), std::string::npos);
}

}  // namespace
