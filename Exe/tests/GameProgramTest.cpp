// The built program, run from outside.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "VqTest.h"

namespace {

// Runs the game with the sample data archives in the install folder.
vqtest::RunResult RunGame(const vqtest::TempRoot& root, const std::vector<std::string>& args) {
  vqtest::RunResult made = vqtest::RunProgram({vqtest::BinDir() + "/vqdata", "make", root.Install()});
  if (made.exitCode != 0) return made;
  std::vector<std::string> argv = {vqtest::BinDir() + "/Game"};
  argv.insert(argv.end(), args.begin(), args.end());
  return vqtest::RunProgram(argv, {"VHARUNE2_ROOT=" + root.Path(), "VHARUNE2_INSTALL_DIR=" + root.Install()});
}

TEST(GameProgram, ModState0RunsStartUpAndShutDown) {
  vqtest::TempRoot root;
  vqtest::RunResult r = RunGame(root, {"-modstate0"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The settings store got the command line for the next start.
  std::string store = vqtest::ReadText(root.Path() + "/config/user.reg");
  EXPECT_NE(store.find("CmdLine=sz:-modstate0 -skiptogatherhall"), std::string::npos) << store;
}

TEST(GameProgram, MissingDataArchivesEndTheStart) {
  vqtest::TempRoot root;
  vqtest::RunResult r = vqtest::RunProgram({vqtest::BinDir() + "/Game", "-modstate0"},
                                           {"VHARUNE2_ROOT=" + root.Path(), "VHARUNE2_INSTALL_DIR=" + root.Install()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("the data archives could not be opened"), std::string::npos) << r.err;
}

TEST(GameProgram, ServerModeEndsThroughTheFatalError) {
  vqtest::TempRoot root;
  vqtest::RunResult r = RunGame(root, {"-server"});
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_NE(r.err.find("Unrecoverable internal error"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("failed at (307)"), std::string::npos) << r.err;  // the empty row's source line
}

TEST(GameProgram, AHostInterfaceNumberIsNeverCalled) {
  vqtest::TempRoot root;
  EXPECT_EQ(RunGame(root, {"-comint", "4096", "-modstate0"}).exitCode, 0);
}

TEST(GameProgram, TheCrashOptionFaultsAtOnce) {
  vqtest::TempRoot root;
  vqtest::RunResult r = RunGame(root, {"-crash"});
  EXPECT_NE(r.exitCode, 0);
  EXPECT_TRUE(r.signal == SIGSEGV || r.exitCode != 0);
}

TEST(GameProgram, DefaultModeRunsTheLauncher) {
  vqtest::TempRoot root;
  vqtest::RunResult r = RunGame(root, {});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("front-end menus"), std::string::npos) << r.out;
}

}  // namespace
