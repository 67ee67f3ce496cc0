// The built program, run from outside.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <signal.h>

#include <filesystem>
#include <functional>
#include <utility>
#include <vector>
#include <string>

#include "Platform/PlatFile.h"
#include "Platform/PlatPng.h"
#include "Platform/PlatRegistry.h"
#include "Platform/PlatThread.h"
#include "LauncherLog.h"
#include "VqTest.h"

namespace {

// Runs the game with the sample data archives in the install folder.
vqtest::RunResult RunGame(const vqtest::TempRoot& root, const std::vector<std::string>& args,
                          const std::vector<std::string>& moreEnv = {}) {
  vqtest::RunResult made = vqtest::RunProgram({vqtest::BinDir() + "/vqdata", "make", root.Install()});
  if (made.exitCode != 0) return made;
  std::vector<std::string> argv = {vqtest::BinDir() + "/Game"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> env = {"VHARUNE2_ROOT=" + root.Path(), "VHARUNE2_INSTALL_DIR=" + root.Install()};
  env.insert(env.end(), moreEnv.begin(), moreEnv.end());
  return vqtest::RunProgram(argv, env);
}

// The log of a root, all of its daily files.
std::string GameLog(const vqtest::TempRoot& root) { return vqtest::GameLogText(root.Path()); }

// Runs the game on the test clock with an input script, the sample archives
// in the install folder; headless, or on the test's SDL driver.
vqtest::RunResult RunScripted(const vqtest::TempRoot& root, const std::vector<std::string>& args,
                              const std::string& script, bool headless) {
  const std::string path = root.Path() + "/script";
  vqtest::WriteText(path, script);
  std::vector<std::string> env = {"VQ_TEST_CLOCK=1", "VQ_INPUT_SCRIPT=" + path};
  if (headless) env.push_back("VQ_HEADLESS=1");
  return RunGame(root, args, env);
}

TEST(GameProgram, ModState0RunsStartUpAndShutDown) {
  vqtest::TempRoot root;
  vqtest::RunResult r = RunGame(root, {"-w", "-modstate0"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // Sound started on the driver asked for, and stopped in the shut-down.
  const std::string log = GameLog(root);
  EXPECT_NE(log.find("Sound: SDL audio driver dummy"), std::string::npos) << log;
  EXPECT_NE(log.find("Shut-down finished."), std::string::npos) << log;
  // The settings store got the command line for the next start.
  std::string store = vqtest::ReadText(root.Path() + "/config/user.reg");
  EXPECT_NE(store.find("CmdLine=sz:-w -modstate0 -skiptogatherhall"), std::string::npos) << store;
}

TEST(GameProgram, MissingDataArchivesEndTheStartSayingWhereAndHow) {
  vqtest::TempRoot root;
  vqtest::RunResult r = vqtest::RunProgram({vqtest::BinDir() + "/Game", "-modstate0"},
                                           {"VHARUNE2_ROOT=" + root.Path(), "VHARUNE2_INSTALL_DIR=" + root.Install()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("could not be opened in the install folder " + root.Install() + "/"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("\"vqdata make DIR\""), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("VHARUNE2_INSTALL_DIR"), std::string::npos) << r.err;
}

TEST(GameProgram, AWordOf256CharactersEndsTheStartWithItsReason) {
  vqtest::TempRoot root;
  vqtest::RunResult r = RunGame(root, {"-w", "-modstate0", "-name", std::string(256, 'x')});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("a word of the command line is longer than 255 characters: \"name " + std::string(35, 'x') +
                       "...\""),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("Unrecoverable internal error"), std::string::npos) << r.err;
  EXPECT_FALSE(vqtest::Exists(root.Path() + "/state/QuarrowError")) << "a crash report was written";
}

TEST(GameProgram, TheHelpListsModesAndOptionsAndStartsNothing) {
  for (const char* ask : {"--help", "-h", "-?"}) {
    SCOPED_TRACE(ask);
    vqtest::TempRoot root;
    vqtest::RunResult r = vqtest::RunProgram({vqtest::BinDir() + "/Game", ask},
                                             {"VHARUNE2_ROOT=" + root.Path(), "VHARUNE2_INSTALL_DIR=" + root.Install()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // A line for each start mode, each of the 59 rows of the option table and
    // the client's two recorder switches.
    int switches = 0;
    for (std::size_t at = r.out.find("\n  -"); at != std::string::npos; at = r.out.find("\n  -", at + 1)) ++switches;
    EXPECT_EQ(switches, 5 + 59 + 2) << r.out;
    for (const char* line : {"\n  -w ", "\n  -ns ", "\n  -modstate0 ", "\n  -gamma N ", "\n  -s TEXT ", "\n  -srvthreads N ",
                             "\n  -r ", "\n  -p "})
      EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    // Nothing started: no settings, no logs.
    EXPECT_FALSE(vqtest::Exists(root.Path() + "/config")) << "the store was written";
    EXPECT_FALSE(vqtest::Exists(root.Path() + "/state")) << "a log was written";
  }
}

TEST(GameProgram, WithoutADisplayTheWindowedModeEndsAtOnce) {
  vqtest::TempRoot root;
  ASSERT_EQ(vqtest::RunProgram({vqtest::BinDir() + "/vqdata", "make", root.Install()}).exitCode, 0);
  // Neither a display nor a driver asked for: SDL can only fall back.
  vqtest::RunResult r = vqtest::RunProgram(
      {"/usr/bin/env", "-u", "SDL_VIDEODRIVER", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "VQ_HEADLESS=0",
       "VHARUNE2_ROOT=" + root.Path(), "VHARUNE2_INSTALL_DIR=" + root.Install(), vqtest::BinDir() + "/Game", "-w"},
      {}, "", 20);
  ASSERT_FALSE(r.timedOut) << "a window nobody sees";
  if (r.exitCode == 0) GTEST_SKIP() << "SDL found a display of its own here: " << GameLog(root);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("no display found"), std::string::npos) << r.err;
  EXPECT_NE(GameLog(root).find("Graphics: no display found (SDL video driver "), std::string::npos);
}

TEST(GameProgram, ATerminationSignalRunsTheOrderedShutDown) {
  vqtest::TempRoot root;
  ASSERT_EQ(vqtest::RunProgram({vqtest::BinDir() + "/vqdata", "make", root.Install()}).exitCode, 0);
  // The first frame written says the window's loop runs.
  const std::string frames = root.Path() + "/frames";
  vqtest::StartedProgram game = vqtest::StartProgram(
      {vqtest::BinDir() + "/Game", "-w"},
      {"VQ_HEADLESS=1", "VQ_FRAME_DUMP=" + frames, "VHARUNE2_ROOT=" + root.Path(),
       "VHARUNE2_INSTALL_DIR=" + root.Install()},
      root.Path() + "/out", root.Path() + "/err");
  ASSERT_GT(game.pid, 0);
  for (int i = 0; i < 2000 && !vqtest::Exists(frames + "/frame-000001.png"); ++i) PlatSleep(10);
  ASSERT_TRUE(vqtest::Exists(frames + "/frame-000001.png")) << vqtest::ReadText(root.Path() + "/err");
  kill(game.pid, SIGTERM);
  vqtest::RunResult r = vqtest::WaitProgram(game, 30);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string log = GameLog(root);
  const std::size_t stop = log.find("Stop requested by SIGTERM: closing the main window.");
  const std::size_t down = log.find("Shut-down: sound, graphics, archives, loader, realm client, pools.");
  const std::size_t done = log.find("Shut-down finished.");
  ASSERT_NE(stop, std::string::npos) << log;
  ASSERT_NE(down, std::string::npos) << log;
  ASSERT_NE(done, std::string::npos) << log;
  EXPECT_LT(stop, down);
  EXPECT_LT(down, done);
  // The settings store was written on the way out as on any other end.
  EXPECT_NE(vqtest::ReadText(root.Path() + "/config/user.reg").find("CmdLine=sz:-w -skiptogatherhall"),
            std::string::npos);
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
  EXPECT_EQ(RunGame(root, {"-w", "-comint", "4096", "-modstate0"}).exitCode, 0);
}

TEST(GameProgram, TheCrashOptionFaultsAtOnce) {
  vqtest::TempRoot root;
  vqtest::RunResult r = RunGame(root, {"-crash"});
  EXPECT_NE(r.exitCode, 0);
  EXPECT_TRUE(r.signal == SIGSEGV || r.exitCode != 0);
}

TEST(GameProgram, DefaultModeRunsTheLauncher) {
  vqtest::TempRoot root;
  vqtest::RunResult r = RunScripted(root, {"-w"}, "at 200 close\n", true);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(GameLog(root).find("Launcher: ends with mode 0"), std::string::npos) << GameLog(root);
}

TEST(GameProgram, TheIgnoreListOfTheSettingsFolderIsLoadedAtStart) {
  vqtest::TempRoot root;
  // Three names, two words and a line too long, cut to one more name.
  vqtest::WriteText(root.Path() + "/config/ignorelist", "Hero\n*Bob\nVex\n!gold\n!spam\n" + std::string(300, 'x') + "\n");
  vqtest::RunResult r = RunGame(root, {"-w", "-modstate0"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string log = GameLog(root);
  EXPECT_NE(log.find("Ignore list: 4 names, 2 words"), std::string::npos) << log;
  EXPECT_NE(log.find("Ignore list: 1 line(s) longer than 255 characters were cut."), std::string::npos) << log;
}

// A sample kit made from a changed copy of the data sources.
std::string MakeKit(const vqtest::TempRoot& root, const std::function<void(const std::string& data)>& change) {
  const std::string data = root.Path() + "/data";
  std::filesystem::copy(vqtest::SourceDir() + "/data", data, std::filesystem::copy_options::recursive);
  change(data);
  vqtest::RunResult made =
      vqtest::RunProgram({vqtest::BinDir() + "/vqdata", "make", root.Install(), "--data=" + data});
  EXPECT_EQ(made.exitCode, 0) << made.err;
  return root.Install();
}

// A press on the title opens the main menu; one on its Single Player button
// (264-536 across, 189-224 down) the creation screen (no save yet), where the
// amazon (195-283 across, 157-341 down) pointed at and clicked, a name and
// Enter make the character and start the town by about 2.5 s (the pointer
// back where Single Player left it before, so the town starts alike in
// every renderer's run).
constexpr const char* kToTheMainMenu = "at 300 ldown\nat 310 lup\n";
constexpr const char* kToTheTown =
    "at 300 ldown\nat 310 lup\nat 500 move 400 207\nat 510 ldown\nat 520 lup\n"
    "at 1000 move 239 250\nat 1300 ldown\nat 1310 lup\nat 1800 text \"Hero\"\nat 2000 move 400 207\n"
    "at 2200 key 13\nat 2250 keyup 13\n";

vqtest::RunResult RunMenu(const vqtest::TempRoot& root, const std::string& script) {
  vqtest::WriteText(root.Path() + "/script", script);
  return vqtest::RunProgram({vqtest::BinDir() + "/Game", "-w", "-ns"},
                            {"VHARUNE2_ROOT=" + root.Path(), "VHARUNE2_INSTALL_DIR=" + root.Install(),
                             "VQ_HEADLESS=1", "VQ_TEST_CLOCK=1", "VQ_INPUT_SCRIPT=" + root.Path() + "/script"});
}

TEST(GameProgram, StringTablesThatCannotLoadEndTheLauncherAndTheProgramNamingThem) {
  vqtest::TempRoot root;
  // A language whose tables the kit does not have.
  MakeKit(root, [](const std::string& data) { vqtest::WriteText(data + "/files/vqdata.yaq/data/local/use", "\x01"); });
  vqtest::RunResult r = RunMenu(root, "at 1000 close\n");
  EXPECT_EQ(r.exitCode, 1) << r.err;
  const std::string named = "the string tables (data\\local\\lng\\ESP\\string.tbl, patchstring.tbl) could not be loaded";
  EXPECT_NE(r.err.find(named), std::string::npos) << r.err;
  const std::string log = GameLog(root);
  EXPECT_NE(log.find("Launcher: " + named), std::string::npos) << log;
  EXPECT_NE(log.find("Launcher: ends with mode 0"), std::string::npos) << log;
  EXPECT_FALSE(std::filesystem::exists(root.Path() + "/state/QuarrowError")) << "no crash report";
}

TEST(GameProgram, AMissingFrontEndImageIsNamedOnceAndTheMenuRunsWithoutIt) {
  vqtest::TempRoot root;
  MakeKit(root, [](const std::string& data) { std::filesystem::remove(data + "/gfx/ui/frontend/TitleScreen.txt"); });
  vqtest::RunResult r = RunMenu(root, std::string(kToTheMainMenu) + "at 1000 key 27\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string log = GameLog(root);
  const std::string line = "Launcher: the image DATA\\GLOBAL\\UI\\FrontEnd\\TitleScreen is missing";
  EXPECT_EQ(log.find(line), log.rfind(line)) << log;
  EXPECT_NE(log.find(line), std::string::npos) << log;
  EXPECT_NE(log.find("Launcher: ends with mode 0"), std::string::npos) << log;
}

constexpr const char* kFallbackLine =
    "Graphics: video mode 6 could not be started; falling back to the full-screen software renderer (video mode 3)";

// The lines of a log that hold a text.
int Count(const std::string& log, const std::string& text) {
  int n = 0;
  for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
  return n;
}

// Full screen asks for a renderer that is not built: the software one starts
// in its place, on any driver (the tests run SDL's dummy one).
TEST(FullScreenFallback, AFullScreenStartFallsBackToTheSoftwareRendererWithOneLine) {
  vqtest::TempRoot root;
  vqtest::RunResult r = RunGame(root, {"-modstate0"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::string log = GameLog(root);
  EXPECT_EQ(Count(log, kFallbackLine), 1) << log;
  EXPECT_NE(r.err.find(kFallbackLine), std::string::npos) << "also on standard error: " << r.err;
  // The failed try says nothing of its own: no error report, no box.
  EXPECT_EQ(r.err.find("Unsupported graphics mode"), std::string::npos) << r.err;
  EXPECT_EQ(log.find("Unsupported graphics mode"), std::string::npos) << log;
  EXPECT_EQ(r.err.find("critical error"), std::string::npos) << r.err;
  EXPECT_NE(log.find("Shut-down finished."), std::string::npos) << log;
  EXPECT_EQ(r.err.find("LeakSanitizer"), std::string::npos) << r.err;

  // The launch screen full screen, closed by its window's close: past the
  // movies the launcher ends; during a movie the software renderer's player
  // ends the program with -1 once the movie is closed, through the same
  // shut-down.
  struct Close {
    const char* when;
    std::string script;
    int exitCode;
    bool launcherEnds;
  } const closes[] = {
      {"at the title", vqtest::PastTheMovies("at 300 close\n"), 0, true},
      {"during the first logo", "at 300 close\n", 255, false},
  };
  for (const Close& c : closes) {
    SCOPED_TRACE(c.when);
    vqtest::TempRoot shown;
    r = RunScripted(shown, {}, c.script, false);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_EQ(r.err.find("LeakSanitizer"), std::string::npos) << r.err;
    log = GameLog(shown);
    EXPECT_EQ(Count(log, kFallbackLine), 1) << log;
    EXPECT_EQ(log.find("Launcher: ends with mode 0") != std::string::npos, c.launcherEnds) << log;
    EXPECT_NE(log.find("Shut-down finished."), std::string::npos) << log;
  }
}

TEST(FullScreenFallback, AWindowedStartTakesItsOwnRendererWithoutTheLine) {
  vqtest::TempRoot root;
  vqtest::RunResult r = RunGame(root, {"-w", "-modstate0"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(GameLog(root).find("could not be started"), std::string::npos) << GameLog(root);
}

// Escape in the town (its game menu is not drawn yet) does not hold the game:
// the close and SIGTERM end it through the ordered shut-down.
TEST(EscapeAndClose, TheCloseEndsAGameAfterEscape) {
  vqtest::TempRoot root;
  const vqtest::RunResult r = RunScripted(
      root, {"-w"}, std::string(kToTheTown) + "at 5500 key 27\nat 5550 keyup 27\nat 6500 close\n", true);
  ASSERT_FALSE(r.timedOut) << "the close after Escape did not end the game";
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string log = GameLog(root);
  EXPECT_NE(log.find("Launcher: chosen "), std::string::npos) << log;
  EXPECT_NE(log.find("final square "), std::string::npos) << log;
  EXPECT_NE(log.find("Shut-down finished."), std::string::npos) << log;
}

TEST(EscapeAndClose, ATerminationSignalEndsAGameAfterEscape) {
  vqtest::TempRoot root;
  const std::string script = root.Path() + "/script";
  vqtest::WriteText(script, std::string(kToTheTown) + "at 5000 key 27\nat 5050 keyup 27\n");
  ASSERT_EQ(vqtest::RunProgram({vqtest::BinDir() + "/vqdata", "make", root.Install()}).exitCode, 0);
  vqtest::StartedProgram game = vqtest::StartProgram(
      {vqtest::BinDir() + "/Game", "-w"},
      {"VQ_HEADLESS=1", "VQ_LOG_UNIT_POINTS=1", "VQ_INPUT_SCRIPT=" + script, "VHARUNE2_ROOT=" + root.Path(),
       "VHARUNE2_INSTALL_DIR=" + root.Install()},
      root.Path() + "/out", root.Path() + "/err");
  ASSERT_GT(game.pid, 0);
  // In the town, and past the Escape on the script's clock.
  for (int i = 0; i < 3000 && GameLog(root).find("Unit points: pointer") == std::string::npos; ++i) PlatSleep(10);
  ASSERT_NE(GameLog(root).find("Unit points: pointer"), std::string::npos) << vqtest::ReadText(root.Path() + "/err");
  PlatSleep(3000);
  kill(game.pid, SIGTERM);
  const vqtest::RunResult r = vqtest::WaitProgram(game, 30);
  ASSERT_FALSE(r.timedOut) << "SIGTERM after Escape did not end the game";
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string log = GameLog(root);
  EXPECT_NE(log.find("Stop requested by SIGTERM"), std::string::npos) << log;
  EXPECT_NE(log.find("Shut-down finished."), std::string::npos) << log;
}

// The Glide renderer's full-screen start: on SDL's offscreen driver it shows
// the launch screen and then the town; where OpenGL cannot start (the dummy
// driver) the start logs the fallback and runs the full-screen software
// renderer, whose frames agree with the Glide ones by vqscene compare (the
// software one shows each frame a present later, through its flip chain). A
// plain start draws through the Direct3D renderer on the offscreen driver,
// after its device detection, and falls back with its line on the dummy
// one; its frames agree with the software run's, and the fallback's with
// the Glide ones, in the same way.
// The width and height of a written frame, {0, 0} when it cannot be read.
std::pair<u32, u32> PngSize(const std::string& path) {
  std::vector<u8> rgb;
  u32 width = 0, height = 0;
  if (!PlatReadPng(path.c_str(), &rgb, &width, &height)) return {0, 0};
  return {width, height};
}

// A frame of the loading screen: black but for its 256 x 256 picture in the
// middle (a row either way of the middle's 128th), or black all over.
enum class Dark { kNo, kBlack, kLoading };
Dark DarkFrame(const std::string& path) {
  std::vector<u8> rgb;
  u32 width = 0, height = 0;
  if (!PlatReadPng(path.c_str(), &rgb, &width, &height) || width < 256 || height < 256) return Dark::kNo;
  const u32 left = width / 2 - 128, top = height / 2 - 128;
  u32 lit = 0;
  for (u32 y = 0; y < height; ++y)
    for (u32 x = 0; x < width; ++x) {
      const u8* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
      if (!p[0] && !p[1] && !p[2]) continue;
      if (x < left || x >= left + 256 || y < top || y > top + 256) return Dark::kNo;
      ++lit;
    }
  return lit == 0 ? Dark::kBlack : lit > 256u * 256 / 4 ? Dark::kLoading : Dark::kNo;
}

// The control panel's two skill buttons in the town, by each renderer: the
// icons' boxes of the last frame are drawn, not left black.
TEST(SkillButtonsDrawn, ByEveryRenderer) {
  vqtest::TempRoot kit;
  ASSERT_EQ(vqtest::RunProgram({vqtest::BinDir() + "/vqdata", "make", kit.Install()}).exitCode, 0);
  const std::string script = kit.Path() + "/k.txt";
  // The full-screen starts play the launcher's movies first.
  const std::string windowed = std::string(kToTheTown) + "at 4500 close\n";
  const std::string fullScreen = kit.Path() + "/f.txt";
  vqtest::WriteText(script, windowed);
  vqtest::WriteText(fullScreen, vqtest::PastTheMovies(windowed));
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* driver;
    const std::string& script;
  } const cases[] = {{"Glide", {"-3dfx"}, "offscreen", fullScreen},
                     {"Direct3D", {}, "offscreen", fullScreen},
                     {"GDI", {"-w"}, "dummy", script}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vqtest::TempRoot root;
    const std::string dump = root.Path() + "/frames";
    std::vector<std::string> args = {vqtest::BinDir() + "/Game", "-ns", "-seed", "4242"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const vqtest::RunResult r = vqtest::RunProgram(
        args,
        {"VHARUNE2_ROOT=" + root.Path(), "VHARUNE2_INSTALL_DIR=" + kit.Install(),
         std::string("SDL_VIDEODRIVER=") + c.driver, "VQ_TEST_CLOCK=1",
         "VQ_INPUT_SCRIPT=" + c.script,
         "VQ_FRAME_DUMP=" + dump, "VQ_FRAME_DUMP_LIMIT=100000"},
        "", 300);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(GameLog(root).find("falling back"), std::string::npos) << "not the renderer asked for";
    u32 last = 0;
    for (const auto& e : std::filesystem::directory_iterator(dump)) {
      const std::string n = e.path().filename().string();
      if (n.rfind("frame-", 0) == 0) last = std::max<u32>(last, static_cast<u32>(std::stoul(n.substr(6, 6))));
    }
    const std::string digits = std::to_string(last);
    const std::string png = dump + "/frame-" + std::string(6 - digits.size(), '0') + digits + ".png";
    std::vector<u8> rgb;
    u32 w = 0, h = 0;
    ASSERT_TRUE(PlatReadPng(png.c_str(), &rgb, &w, &h)) << png;
    ASSERT_EQ(w, 640u);
    ASSERT_EQ(h, 480u);
    // The left button at x 117 and the right one at w - 165, each 48 x 48 on
    // the screen's bottom.
    for (const i32 left : {117, static_cast<i32>(w) - 165}) {
      u32 lit = 0, all = 0;
      for (u32 y = h - 48; y < h; ++y)
        for (u32 x = static_cast<u32>(left); x < static_cast<u32>(left) + 48; ++x, ++all) {
          const u8* p = rgb.data() + (static_cast<std::size_t>(y) * w + x) * 3;
          lit += p[0] + p[1] + p[2] > 24;
        }
      EXPECT_GT(lit * 2, all) << "the skill button at x " << left << " is dark: " << lit << " of " << all;
    }
  }
}

TEST(GameProgram, ThreeDfxDrawsThroughGlideAndFallsBackToSoftware) {
  vqtest::TempRoot a, b, c, d;
  ASSERT_EQ(vqtest::RunProgram({vqtest::BinDir() + "/vqdata", "make", a.Install()}).exitCode, 0);
  const std::string script = a.Path() + "/k.txt";
  vqtest::WriteText(script, vqtest::PastTheMovies(std::string(kToTheTown) + "at 10500 close\n"));
  // Every display change applies the stored "Gamma" again, and Glide's ramp
  // at its own contrast differs from the palette's: both runs keep it neutral
  // past the launcher's switch to the town.
  const std::string neutral = PlatRegFormatStore(
      {{"Software\\Quarrow Entertainment\\Vharune II", "Gamma", PLAT_REG_DWORD, {100, 0, 0, 0}, true}});
  for (const vqtest::TempRoot* root : {&a, &b, &c, &d}) {
    std::filesystem::create_directories(root->Path() + "/config");
    vqtest::WriteText(root->Path() + "/config/user.reg", neutral);
  }
  auto run = [&](const vqtest::TempRoot& root, const char* driver, const std::string& dump, bool glideMode = true) {
    std::vector<std::string> args = {vqtest::BinDir() + "/Game", "-3dfx", "-ns", "-seed", "4242", "-gamma", "100"};
    if (!glideMode) args.erase(args.begin() + 1);
    return vqtest::RunProgram(args,
                              {"VHARUNE2_ROOT=" + root.Path(), "VHARUNE2_INSTALL_DIR=" + a.Install(),
                               std::string("SDL_VIDEODRIVER=") + driver, "VQ_TEST_CLOCK=1", "VQ_INPUT_SCRIPT=" + script,
                               "VQ_FRAME_DUMP=" + dump, "VQ_FRAME_DUMP_LIMIT=100000", "VQ_FRAME_DUMP_FRAMES=1"},
                              "", 300);
  };
  const std::string glide = a.Path() + "/glide", soft = a.Path() + "/soft";
  vqtest::RunResult r = run(a, "offscreen", glide);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.find("falling back"), std::string::npos) << r.err;
  EXPECT_NE(GameLog(a).find("Graphics: OpenGL"), std::string::npos) << GameLog(a);
  r = run(b, "dummy", soft);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string line =
      "Graphics: video mode 4 could not be started; falling back to the full-screen software renderer (video mode 3)";
  EXPECT_NE(r.err.find(line), std::string::npos) << r.err;
  EXPECT_NE(GameLog(b).find(line), std::string::npos) << GameLog(b);
  const std::string d3d = a.Path() + "/d3d", plain = a.Path() + "/plain";
  r = run(c, "offscreen", d3d, false);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(GameLog(c).find("falling back"), std::string::npos) << GameLog(c);
  EXPECT_NE(GameLog(c).find("Detecting boards which support Direct3D..."), std::string::npos) << GameLog(c);
  EXPECT_NE(GameLog(c).find("Passed requirements for Vharune II."), std::string::npos) << GameLog(c);
  r = run(d, "dummy", plain, false);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(GameLog(d).find(kFallbackLine), std::string::npos) << GameLog(d);
  // The act 1 palette as a frame dump gives it.
  vqtest::TempRoot scene;
  const std::string idx = a.Path() + "/act1.idx", loadingIdx = a.Path() + "/loading.idx";
  ASSERT_EQ(vqtest::RunProgram({vqtest::BinDir() + "/vqscene", a.Install(), "--renderer", "gdi", "--scene", "palette",
                                "--act", "0", "--out", a.Path() + "/p.png", "--dump-index", idx},
                               {"VQ_HEADLESS=1", "VHARUNE2_ROOT=" + scene.Path()})
                .exitCode,
            0);
  // The loading screen's frames come in its own palette.
  ASSERT_EQ(vqtest::RunProgram({vqtest::BinDir() + "/vqscene", a.Install(), "--renderer", "gdi", "--scene", "palette",
                                "--loading-palette", "--out", a.Path() + "/l.png", "--dump-index", loadingIdx},
                               {"VQ_HEADLESS=1", "VHARUNE2_ROOT=" + scene.Path()})
                .exitCode,
            0);
  auto name = [](const std::string& dir, u32 n) {
    const std::string digits = std::to_string(n);
    return dir + "/frame-" + std::string(6 - digits.size(), '0') + digits + ".png";
  };
  u32 frames = 0;
  while (std::filesystem::exists(name(glide, frames + 1))) ++frames;
  EXPECT_GT(frames, 50u);
  for (const std::string& dir : {soft, d3d, plain})
    EXPECT_TRUE(std::filesystem::exists(name(dir, frames)) && !std::filesystem::exists(name(dir, frames + 1)))
        << dir << ": as many frames";
  // The launch screen at 800 x 600, then the town at 640 x 480 to the end,
  // the loading screen first.
  const std::pair<u32, u32> menu{800, 600}, town{640, 480};
  auto townStart = [&](const std::string& dir) {
    u32 first = 1;
    while (first <= frames && PngSize(name(dir, first)) != menu) ++first;
    while (first <= frames && PngSize(name(dir, first)) == menu) ++first;
    return first;
  };
  // The town size opens with the loading screen's frames and black ones;
  // the world's frames follow. Each run's loading frames and world frames.
  auto split = [&](const std::string& dir, std::vector<u32>* loading) {
    u32 i = townStart(dir);
    for (Dark d; i <= frames && (d = DarkFrame(name(dir, i))) != Dark::kNo; ++i)
      if (d == Dark::kLoading) loading->push_back(i);
    return i;
  };
  const u32 glideTown = townStart(glide);
  EXPECT_EQ(PngSize(name(glide, 1)), menu);
  ASSERT_LT(glideTown + 20, frames) << "the Glide run reached the town at frame " << glideTown;
  for (u32 i = glideTown; i <= frames; ++i) EXPECT_EQ(PngSize(name(glide, i)), town) << "frame " << i;
  // Town with town: the town moves on from its first picture (the figures
  // and the message lines, well below the compare's share).
  std::vector<u32> glideLoading;
  const vqtest::RunResult moved = vqtest::RunProgram(
      {vqtest::BinDir() + "/vqscene", "compare", name(glide, split(glide, &glideLoading)), name(glide, frames),
       "--palette", idx});
  EXPECT_NE(moved.out.find(" pixels differ"), std::string::npos) << moved.err;
  EXPECT_EQ(moved.out.rfind("0 of ", 0), std::string::npos) << moved.out;
  for (const std::string& dir : {soft, d3d, plain}) {
    const u32 softTown = townStart(dir);
    ASSERT_LE(glideTown, softTown) << dir;
    ASSERT_LT(softTown + 20, frames) << dir << ": the software run reached the town at frame " << softTown;
    for (u32 i = softTown; i <= frames; ++i) EXPECT_EQ(PngSize(name(dir, i)), town) << dir << " frame " << i;
  }
  // A GPU run's frame against a software run's: the compare moves only the
  // first onto the palette, and a translucent overlay blends to colours
  // between its entries in either GPU run. The loading frames one for one,
  // then the world's from each run's first world frame on.
  const struct {
    std::string gpu, software;
  } pairs[] = {{glide, soft}, {d3d, soft}, {glide, plain}};
  for (const auto& p : pairs) {
    std::vector<u32> gpuLoading, softLoading;
    const u32 gpuWorld = split(p.gpu, &gpuLoading), softWorld = split(p.software, &softLoading);
    EXPECT_FALSE(gpuLoading.empty()) << p.gpu << ": the loading screen";
    ASSERT_EQ(gpuLoading.size(), softLoading.size()) << p.gpu << " and " << p.software << ": loading frames";
    ASSERT_LE(gpuWorld, softWorld) << p.gpu << " and " << p.software;
    const u32 lag = softWorld - gpuWorld;
    std::vector<u32> disagree;
    for (std::size_t k = 0; k < gpuLoading.size(); ++k) {
      vqtest::RunResult cmp = vqtest::RunProgram({vqtest::BinDir() + "/vqscene", "compare", name(p.gpu, gpuLoading[k]),
                                                  name(p.software, softLoading[k]), "--palette", loadingIdx});
      if (cmp.exitCode != 0) disagree.push_back(gpuLoading[k]);
    }
    for (u32 i = gpuWorld; i + lag <= frames; ++i) {
      // The panel's rows: the tile blitters leave them, the Glide floors not.
      vqtest::RunResult cmp = vqtest::RunProgram({vqtest::BinDir() + "/vqscene", "compare", name(p.gpu, i),
                                                  name(p.software, i + lag), "--palette", idx, "--mask", "0,433,640,47"});
      if (cmp.exitCode != 0) disagree.push_back(i);
    }
    EXPECT_LE(disagree.size(), 1u) << p.gpu << " against " << p.software << ": frames "
                                   << testing::PrintToString(disagree);
  }
}

}  // namespace
