// Recordings played back by the game program end where the live run ended,
// also when the pointer moves while a button is held and the window closes
// while the figure still walks: one made by "vqdata record" from the script
// and the vqplay run's log, and the game's own. A probe that plays one back
// ends at its frames and on a termination signal.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Platform/PlatThread.h"
#include "VqTest.h"

namespace {

class PlaybackFinalSquare : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_root = new vqtest::TempRoot;
    ASSERT_EQ(vqtest::RunProgram({vqtest::BinDir() + "/vqdata", "make", Kit()}).exitCode, 0);
  }
  static void TearDownTestSuite() {
    delete s_root;
    s_root = nullptr;
  }
  static std::string Kit() { return s_root->Path() + "/kit"; }
  static std::string Path(const std::string& name) { return s_root->Path() + "/" + name; }
  // The "final square X Y" a log names.
  static std::string FinalSquare(const std::string& log) {
    const std::size_t at = log.find("final square ");
    return at == std::string::npos ? "" : log.substr(at + 13, log.find('\n', at) - at - 13);
  }
  // The game program in a root of its own, headless on the test clock, with
  // a live script; its daily log.
  static std::string Game(const std::string& root, const std::string& script, const std::vector<std::string>& more) {
    std::vector<std::string> argv = {vqtest::BinDir() + "/Game", "-w", "-expand", "-gametype", "0", "-seed", "4242",
                                     "-nm", "-ns", "-nosave", "-name", "Hero"};
    argv.insert(argv.end(), more.begin(), more.end());
    const vqtest::RunResult r = vqtest::RunProgram(
        argv, {"VHARUNE2_ROOT=" + root, "VHARUNE2_INSTALL_DIR=" + Kit(), "VQ_HEADLESS=1", "VQ_TEST_CLOCK=1",
               "VQ_INPUT_SCRIPT=" + script});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return vqtest::GameLogText(root);
  }
  // The recording as the state folder's Record.dr1 of a root.
  static void PlaceRecording(const std::string& file, const std::string& root) {
    std::filesystem::create_directories(root + "/state");
    vqtest::CopyFile(file, root + "/state/Record.dr1");
  }
  static inline vqtest::TempRoot* s_root = nullptr;
};

// A held press walks, the pointer moves four times while it is held (off the
// step's 40 ms), the release comes right after the last move, and the close
// while the figure still walks.
constexpr const char* kHeldMoves =
    "at 3000 move 416 268\n"
    "at 3000 ldown\n"
    "at 3513 move 430 300\n"
    "at 4027 move 450 320\n"
    "at 4611 move 300 330\n"
    "at 6000 move 200 300\n"
    "at 6010 lup\n"
    "at 6500 close\n";

TEST_F(PlaybackFinalSquare, AMoveDuringAHeldPressEndsOnTheLiveSquare) {
  const std::string script = Path("held.txt"), none = Path("none.txt");
  vqtest::WriteText(script, kHeldMoves);
  vqtest::WriteText(none, "at 70000 close\n");
  const std::string live = Path("live");
  const vqtest::RunResult run = vqtest::RunProgram(
      {vqtest::BinDir() + "/vqplay", Kit(), "run", "--seed", "4242", "--frames", "1500", "--script", script, "--log",
       Path("live.log"), "--", "-nm", "-ns", "-nosave"},
      {"VHARUNE2_ROOT=" + live});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string want = FinalSquare(vqtest::ReadText(Path("live.log")));
  ASSERT_FALSE(want.empty());

  const vqtest::RunResult made = vqtest::RunProgram({vqtest::BinDir() + "/vqdata", "record", script, "--seed", "4242",
                                                     "--aims", Path("live.log"), "--out", Path("made.dr1")});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  const std::string played = Path("played");
  PlaceRecording(Path("made.dr1"), played);
  const std::string playedLog = Game(played, none, {"-p"});
  EXPECT_NE(playedLog.find("Recorder: playing "), std::string::npos) << playedLog;
  EXPECT_EQ(FinalSquare(playedLog), want) << "vqdata record's recording";

  // The game's own recording of the same live input plays back alike.
  const std::string own = Path("own");
  const std::string ownLog = Game(own, script, {"-r"});
  EXPECT_EQ(FinalSquare(ownLog), want) << "the game's live run";
  const std::string again = Path("again");
  PlaceRecording(own + "/state/Record.dr1", again);
  EXPECT_EQ(FinalSquare(Game(again, none, {"-p"})), want) << "the game's own recording";
}

TEST_F(PlaybackFinalSquare, AProbeThatPlaysBackEndsAtItsFramesAndOnATerminationSignal) {
  // A recording with no close: the probe's own end ends the run.
  const std::string script = Path("walk.txt");
  vqtest::WriteText(script, "at 3000 move 416 268\nat 3000 ldown\nat 5000 lup\n");
  const vqtest::RunResult made =
      vqtest::RunProgram({vqtest::BinDir() + "/vqdata", "record", script, "--seed", "4242", "--out", Path("w.dr1")});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  const std::string root = Path("probe");
  PlaceRecording(Path("w.dr1"), root);
  const std::string log = Path("probe.log");
  const vqtest::RunResult r =
      vqtest::RunProgram({vqtest::BinDir() + "/vqplay", Kit(), "run", "--seed", "4242", "--frames", "300", "--log", log,
                          "--", "-nm", "-ns", "-p"},
                         {"VHARUNE2_ROOT=" + root}, "", 60);
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string text = vqtest::ReadText(log);
  EXPECT_NE(text.find(" exit mode 0\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("no end after the close"), std::string::npos) << text;

  // Far more frames than the recording: the signal ends it.
  const std::string signalled = Path("signalled.log");
  vqtest::StartedProgram game = vqtest::StartProgram(
      {vqtest::BinDir() + "/vqplay", Kit(), "run", "--seed", "4242", "--frames", "10000000", "--log", signalled, "--",
       "-nm", "-ns", "-p"},
      {"VHARUNE2_ROOT=" + root}, Path("out"), Path("err"));
  ASSERT_GT(game.pid, 0);
  for (int i = 0; i < 3000 && vqtest::ReadText(signalled).find(" started\n") == std::string::npos; ++i) PlatSleep(10);
  ASSERT_NE(vqtest::ReadText(signalled).find(" started\n"), std::string::npos) << vqtest::ReadText(Path("err"));
  vqtest::SignalProgram(game, SIGTERM);
  const vqtest::RunResult ended = vqtest::WaitProgram(game, 30);
  ASSERT_FALSE(ended.timedOut) << "a SIGTERM did not end the probe";
  EXPECT_EQ(ended.exitCode, 0) << ended.err;
  EXPECT_NE(vqtest::ReadText(signalled).find(" exit mode 0\n"), std::string::npos);
}

}  // namespace
