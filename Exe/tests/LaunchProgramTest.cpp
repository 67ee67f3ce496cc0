// The program as a new user starts it: Game -w shows the title, then the
// main menu over the title background with its burning logos; Single Player
// plays a single-player game in the town, Exit's Escape or the close button
// ends the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/PlatPng.h"
#include "VqTest.h"

namespace fs = std::filesystem;

namespace {

struct Frame {
  std::vector<u8> rgb;
  u32 width = 0, height = 0;
  const u8* At(u32 x, u32 y) const { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
};

std::vector<Frame> ReadFrames(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  std::vector<Frame> frames;
  for (const std::string& name : names) {
    Frame f;
    std::string why;
    EXPECT_TRUE(PlatReadPng((folder + "/" + name).c_str(), &f.rgb, &f.width, &f.height, &why)) << name << ": " << why;
    frames.push_back(std::move(f));
  }
  return frames;
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Pixels that differ between two frames inside a box {left, top, right, bottom}.
u32 Changed(const Frame& a, const Frame& b, u32 left, u32 top, u32 right, u32 bottom) {
  u32 n = 0;
  for (u32 y = top; y < bottom; ++y)
    for (u32 x = left; x < right; ++x) n += !std::equal(a.At(x, y), a.At(x, y) + 3, b.At(x, y));
  return n;
}

u32 Light(const Frame& f, u32 left, u32 top, u32 right, u32 bottom) {
  u32 n = 0;
  for (u32 y = top; y < bottom; ++y)
    for (u32 x = left; x < right; ++x) n += f.At(x, y)[0] > 200 && f.At(x, y)[1] > 200 && f.At(x, y)[2] > 200;
  return n;
}

bool Bluish(const u8* p) { return p[2] > p[0] + 20 && p[2] > p[1]; }
bool Reddish(const u8* p) { return p[0] > p[1] + 20 && p[0] > p[2] + 20; }
bool Brownish(const u8* p) { return p[0] > p[2] + 20 && p[1] > p[2]; }
bool Same(const u8* a, const u8* b) { return std::equal(a, a + 3, b); }
bool Black(const u8* p) { return p[0] == 0 && p[1] == 0 && p[2] == 0; }

// The loading screen: its 256 x 256 picture lit in the middle of a black
// frame (standing on the middle's 128th row below, so a row either way).
bool LoadingScreen(const Frame& f) {
  const u32 left = f.width / 2 - 128, top = f.height / 2 - 128;
  u32 lit = 0;
  for (u32 y = 0; y < f.height; ++y)
    for (u32 x = 0; x < f.width; ++x) {
      const bool inside = x >= left && x < left + 256 && y >= top && y <= top + 256;
      if (!inside && !Black(f.At(x, y))) return false;
      lit += inside && !Black(f.At(x, y));
    }
  return lit > 256u * 256 / 4;
}

bool AllBlack(const Frame& f) {
  for (u32 y = 0; y < f.height; ++y)
    for (u32 x = 0; x < f.width; ++x)
      if (!Black(f.At(x, y))) return false;
  return true;
}

// From frame `from` on: the loading screen's frames (black ones between them),
// then the town's. The first town frame (the frame count when no loading
// screen came) and the loading frames' count.
std::size_t LoadingThenTown(const std::vector<Frame>& frames, std::size_t from, u32* loading) {
  std::size_t at = from;
  while (at < frames.size() && !LoadingScreen(frames[at])) ++at;
  *loading = 0;
  for (; at < frames.size() && (AllBlack(frames[at]) || LoadingScreen(frames[at])); ++at)
    *loading += LoadingScreen(frames[at]);
  return at;
}

struct Played {
  vqtest::RunResult result;
  std::string log;
  std::vector<Frame> frames;
  bool saved = false;
};

// frameLimit 0 keeps the dump's own limit; asIssued runs the milestone's
// command line as a user types it (no -ns, the script and the dump named
// relative to the folder the program starts in).
Played RunGameIn(const vqtest::TempRoot& root, const std::string& script, u32 frameLimit = 200,
                 const std::string& install = VQ_HARNESS_KIT, bool asIssued = false) {
  const std::string work = root.Path() + "/work", f = work + "/f";
  const std::string k = asIssued ? work + "/tests/scripts/m2-launch.txt" : root.Path() + "/k";
  std::error_code gone;
  fs::remove_all(f, gone);
  fs::create_directories(work);
  fs::create_directories(fs::path(k).parent_path());
  vqtest::WriteText(k, script);
  std::vector<std::string> args = {vqtest::BinDir() + "/Game", "-w"};
  if (!asIssued) args.push_back("-ns");
  std::vector<std::string> env = {"VHARUNE2_ROOT=" + root.Path(), "VHARUNE2_INSTALL_DIR=" + install,
                                  "VQ_HEADLESS=1", "VQ_TEST_CLOCK=1",
                                  "VQ_INPUT_SCRIPT=" + (asIssued ? std::string("tests/scripts/m2-launch.txt") : k),
                                  "VQ_FRAME_DUMP=" + (asIssued ? std::string("f") : f)};
  if (frameLimit) env.push_back("VQ_FRAME_DUMP_LIMIT=" + std::to_string(frameLimit));
  Played r;
  r.result = vqtest::RunProgram(args, env, work, 60);
  r.log = vqtest::GameLogText(root.Path());
  r.frames = ReadFrames(f);
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(root.Path() + "/data/save", ec))
    r.saved = r.saved || e.path().extension() == ".vqs";
  return r;
}

Played RunGame(const std::string& script) {
  vqtest::TempRoot root;
  return RunGameIn(root, script);
}

// A press on the title at 500 ms opens the main menu.
constexpr const char* kPastTheTitle = "at 500 ldown\nat 510 lup\n";

// The town as a player sees it: 640 x 480, the control panel along the
// bottom with the red life orb at its left end and the blue mana orb at its
// right, and the world above it.
void ExpectTheTown(const Frame& f) {
  ASSERT_EQ(f.width, 640u);
  ASSERT_EQ(f.height, 480u);
  u32 life = 0, mana = 0, world = 0;
  for (u32 y = 0; y < 480; ++y)
    for (u32 x = 0; x < 640; ++x) {
      if (y >= 387 && y < 467 && x >= 29 && x < 109) life += Reddish(f.At(x, y));
      if (y >= 387 && y < 467 && x >= 529 && x < 609) mana += Bluish(f.At(x, y));
      if (y < 440) world += Bluish(f.At(x, y));
    }
  EXPECT_GT(life, 80u * 80 / 2) << "the control panel's life orb";
  EXPECT_GT(mana, 80u * 80 / 2) << "the control panel's mana orb";
  EXPECT_LT(world, 640u * 380 / 4) << "the world view";
}

// The milestone's command as it stands: the title, Single Player, the amazon
// chosen on the creation screen, "Hero" typed and Enter, the town, the close
// at 8 s; the dump's first 100 frames reach the town.
TEST(LaunchProgram, TheTitleThenSinglePlayerMakesACharacterAndPlaysTheTownAtItsOwnSize) {
  vqtest::TempRoot root;
  const Played r = RunGameIn(root, vqtest::ReadText(vqtest::SourceDir() + "/tests/scripts/m2-launch.txt"), 0,
                             VQ_HARNESS_KIT, true);
  ASSERT_FALSE(r.result.timedOut);
  EXPECT_EQ(r.result.exitCode, 0) << r.result.err;
  EXPECT_EQ(Count(r.log, "Launcher: screen title"), 1u) << r.log;
  EXPECT_EQ(Count(r.log, "Launcher: screen main-menu"), 1u) << r.log;
  EXPECT_EQ(Count(r.log, "Launcher: screen char-create"), 1u) << r.log;
  EXPECT_EQ(Count(r.log, "Launcher: created Hero class 0"), 1u) << r.log;
  EXPECT_EQ(Count(r.log, "Launcher: chosen Hero"), 1u) << r.log;
  EXPECT_EQ(Count(r.log, "Launcher: ends with mode 1"), 1u) << r.log;
  EXPECT_EQ(Count(r.log, "Added to game"), 1u) << r.log;
  EXPECT_EQ(Count(r.log, "is missing"), 0u) << r.log;  // every front-end image is in the kit
  ASSERT_TRUE(r.saved);
  // The server takes the new save as it stands.
  const vqtest::RunResult check = vqtest::RunProgram(
      {vqtest::BinDir() + "/vqsrv", VQ_HARNESS_KIT, "char", "check", root.Path() + "/data/save/Hero.vqs"},
      {"VHARUNE2_ROOT=" + root.Path()}, root.Path() + "/work", 60);
  EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
  EXPECT_NE(check.out.find("ok"), std::string::npos) << check.out;

  // A frame each 40 ms, the first 100 of them.
  ASSERT_EQ(r.frames.size(), 100u);
  // The main menu from the press on the title (310 ms) to Single Player.
  for (std::size_t i = 9; i < 20; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_TRUE(Bluish(r.frames[i].At(60, 250))) << "the title background's sky";
  }
  // The creation screen from Single Player (820 ms) to Enter (2300 ms).
  for (std::size_t i = 24; i < 57; ++i) {
    SCOPED_TRACE(i + 1);
    ASSERT_EQ(r.frames[i].width, 800u);
    ASSERT_EQ(r.frames[i].height, 600u);
    EXPECT_GT(Changed(r.frames[i - 1], r.frames[i], 345, 245, 455, 372), 50u) << "the fire burns";
  }
  // The amazon steps forward after the click at 1600 ms, and "Hero" shows in
  // the name box after 2000 ms.
  EXPECT_GT(Changed(r.frames[38], r.frames[56], 195, 157, 283, 341), 500u);
  EXPECT_GT(Light(r.frames[56], 322, 494, 484, 516), Light(r.frames[48], 322, 494, 484, 516) + 20);
  // Then the loading screen's frames, and the town to the end: loading
  // frames take none of the 40 ms, so the town is reached within the first
  // 100 frames all the same.
  u32 loading = 0;
  const std::size_t town = LoadingThenTown(r.frames, 57, &loading);
  EXPECT_GT(loading, 0u) << "the loading screen";
  ASSERT_LE(town, 80u);
  for (std::size_t i = town; i < r.frames.size(); ++i) {
    SCOPED_TRACE(i + 1);
    ExpectTheTown(r.frames[i]);
  }
}

// The milestone's second start beside a save and three broken files: the
// selection lists the save alone, skipping each broken file with its line,
// and OK plays it in the town.
TEST(LaunchProgram, ASecondStartListsTheCharacterAndSkipsBrokenSaves) {
  vqtest::TempRoot root;
  const Played first = RunGameIn(root, vqtest::ReadText(vqtest::SourceDir() + "/tests/scripts/m2-launch.txt"), 1);
  ASSERT_TRUE(first.saved);
  const std::string save = root.Path() + "/data/save/";
  const std::string hero = vqtest::ReadText(save + "Hero.vqs");
  vqtest::WriteText(save + "Broken.vqs", std::string("\x13\x9c\x02\xfe\x55\x00\x41\xd7\x08\x6b", 10));
  vqtest::WriteText(save + "Cutoff.vqs", hero.substr(0, 200));
  std::string future = hero;
  future[4] = 97;  // the version
  future[5] = future[6] = future[7] = 0;
  vqtest::WriteText(save + "Future.vqs", future);
  const Played r = RunGameIn(root, vqtest::ReadText(vqtest::SourceDir() + "/tests/scripts/m2-select.txt"), 0);
  ASSERT_FALSE(r.result.timedOut);
  EXPECT_EQ(r.result.exitCode, 0) << r.result.err;
  const std::string log = r.log.substr(first.log.size());
  EXPECT_EQ(Count(log, "Launcher: screen char-select"), 1u) << log;
  EXPECT_EQ(Count(log, "Launcher: listed 1 characters, 3 skipped"), 1u) << log;
  EXPECT_EQ(Count(log, " skipped: "), 3u) << log;
  EXPECT_EQ(Count(log, "Launcher: chosen Hero"), 1u) << log;
  EXPECT_EQ(Count(log, "Launcher: ends with mode 1"), 1u) << log;
  EXPECT_EQ(Count(log, "Added to game"), 1u) << log;
  // The selection at 800 x 600 until OK (1620 ms), then the town.
  ASSERT_EQ(r.frames.size(), 100u);
  EXPECT_EQ(r.frames[35].width, 800u);
  for (std::size_t i = 70; i < r.frames.size(); ++i) {
    SCOPED_TRACE(i + 1);
    ExpectTheTown(r.frames[i]);
  }
}

// With the expansion installed Single Player sits lower (289-324 down) and the
// creation screen has its seven figures: the
// druid, standing at 720-808 across and 186-370 down, is made; a second
// start shows the two-column selection with him selected, and Enter plays him.
TEST(LaunchProgram, WithTheExpansionADruidIsMadeAndTheTwoColumnSelectionPlaysHim) {
  vqtest::TempRoot root;
  const std::string kit = root.Path() + "/kit";
  const vqtest::RunResult made = vqtest::RunProgram({vqtest::BinDir() + "/vqdata", "make", kit, "--expansion"},
                                                    {"VHARUNE2_ROOT=" + root.Path()}, root.Path(), 300);
  ASSERT_EQ(made.exitCode, 0) << made.err;
  const std::string create = std::string(kPastTheTitle) +
                             "at 1500 move 400 307\nat 1510 ldown\nat 1520 lup\nat 2500 move 760 280\n"
                             "at 3000 ldown\nat 3010 lup\nat 4000 text \"Hero\"\nat 4500 key 13\nat 9000 close\n";
  const Played first = RunGameIn(root, create, 1, kit);
  ASSERT_FALSE(first.result.timedOut);
  EXPECT_EQ(first.result.exitCode, 0) << first.result.err;
  EXPECT_EQ(Count(first.log, "Launcher: created Hero class 5"), 1u) << first.log;
  EXPECT_EQ(Count(first.log, "Launcher: ends with mode 1"), 1u) << first.log;
  EXPECT_EQ(Count(first.log, "is missing"), 0u) << first.log;  // the expansion's images are in the kit
  ASSERT_TRUE(first.saved);

  const std::string choose = std::string(kPastTheTitle) +
                             "at 1500 move 400 307\nat 1510 ldown\nat 1520 lup\nat 2500 key 13\nat 2550 keyup 13\n"
                             "at 9000 close\n";
  const Played second = RunGameIn(root, choose, 80, kit);
  ASSERT_FALSE(second.result.timedOut);
  EXPECT_EQ(second.result.exitCode, 0) << second.result.err;
  const std::string log = second.log.substr(first.log.size());
  EXPECT_EQ(Count(log, "Launcher: screen char-select"), 1u) << log;
  EXPECT_EQ(Count(log, "Launcher: selection shows 1 characters"), 1u) << log;
  EXPECT_EQ(Count(log, "Launcher: chosen Hero"), 1u) << log;
  EXPECT_EQ(Count(log, "Launcher: ends with mode 1"), 1u) << log;
  // The selection at 800 x 600 before Enter (frames each 40 ms from the start).
  ASSERT_GE(second.frames.size(), 60u);
  EXPECT_EQ(second.frames[55].width, 800u);
  EXPECT_EQ(second.frames[55].height, 600u);
}

TEST(LaunchProgram, TheTitleThenSinglePlayerOnTheMainMenuPlaysTheTownAtItsOwnSize) {
  // Single Player spans 264-536 across, 189-224 down; a save makes it the
  // selection screen, where Down passes the new-character row and Enter
  // plays the save.
  vqtest::TempRoot root;
  ASSERT_TRUE(RunGameIn(root, vqtest::ReadText(vqtest::SourceDir() + "/tests/scripts/m2-launch.txt"), 1).saved);
  const std::size_t before = vqtest::GameLogText(root.Path()).size();
  Played r = RunGameIn(root, std::string(kPastTheTitle) +
                                 "at 1500 move 400 207\nat 1510 ldown\nat 1520 lup\nat 1900 key 40\nat 2300 key 13\nat 6000 close\n");
  r.log = r.log.substr(before);
  ASSERT_FALSE(r.result.timedOut);
  EXPECT_EQ(r.result.exitCode, 0) << r.result.err;
  EXPECT_EQ(Count(r.log, "Launcher: screen title"), 1u) << r.log;
  EXPECT_EQ(Count(r.log, "Launcher: screen main-menu"), 1u) << r.log;
  EXPECT_EQ(Count(r.log, "Launcher: chosen "), 1u) << r.log;
  EXPECT_EQ(Count(r.log, "Launcher: ends with mode 1"), 1u) << r.log;
  EXPECT_EQ(Count(r.log, "is missing"), 0u) << r.log;  // every front-end image is in the kit
  EXPECT_TRUE(r.saved);

  // A frame each 40 ms until the close, besides the loading screen's
  // frames, which take no time.
  u32 loading = 0;
  const std::size_t town = LoadingThenTown(r.frames, 36, &loading);
  EXPECT_GT(loading, 0u) << "the loading screen";
  ASSERT_GE(r.frames.size() - loading, 140u);
  ASSERT_LE(r.frames.size() - loading, 155u);
  // The title: the trademark screen in its own colours and the notice line.
  for (std::size_t i = 0; i < 12; ++i) {
    SCOPED_TRACE(i + 1);
    const Frame& f = r.frames[i];
    ASSERT_EQ(f.width, 800u);
    ASSERT_EQ(f.height, 600u);
    EXPECT_FALSE(Bluish(f.At(60, 250)));
    u32 notice = 0;
    for (u32 y = 500; y < 520; ++y)
      for (u32 x = 340; x < 460; ++x) notice += f.At(x, y)[0] > 180 && f.At(x, y)[1] > 160;
    EXPECT_GT(notice, 100u);
  }
  // Until Single Player: the main menu at 800 x 600.
  for (std::size_t i = 14; i < 36; ++i) {
    SCOPED_TRACE(i + 1);
    const Frame& f = r.frames[i];
    ASSERT_EQ(f.width, 800u);
    ASSERT_EQ(f.height, 600u);
    // The title background: a sky above the buttons and ground below them.
    EXPECT_TRUE(Bluish(f.At(60, 250)));
    EXPECT_TRUE(Brownish(f.At(60, 560)));
    // Single Player and Exit Game, and the version line at the bottom left.
    EXPECT_TRUE(Brownish(f.At(300, 200)));
    EXPECT_TRUE(Brownish(f.At(300, 555)));
    EXPECT_GT(Light(f, 70, 562, 130, 582), 30u) << "v 1.14d";
    // The hand cursor at the pointer's place.
    EXPECT_FALSE(Same(f.At(12, 12), f.At(60, 12)));
  }
  // Both burning logos flicker from frame to frame; the sky beside them stays.
  for (std::size_t i = 15; i < 36; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_GT(Changed(r.frames[i - 1], r.frames[i], 144, 25, 400, 175), 500u);
    EXPECT_GT(Changed(r.frames[i - 1], r.frames[i], 400, 25, 656, 175), 500u);
    EXPECT_EQ(Changed(r.frames[i - 1], r.frames[i], 0, 30, 140, 170), 0u);
  }
  // Then the town at 640 x 480 to the end.
  ASSERT_LE(town, 80u);
  for (std::size_t i = town; i < r.frames.size(); ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(r.frames[i].width, 640u);
    EXPECT_EQ(r.frames[i].height, 480u);
    EXPECT_GT(Changed(r.frames[i], r.frames[0], 0, 0, 640, 420), 640u * 420 / 2) << "no menu left";
  }
}

TEST(LaunchProgram, EscapeOnTheMainMenuEndsWithModeZeroAndNoCharacter) {
  const Played r = RunGame(std::string(kPastTheTitle) + "at 1500 key 27\nat 6000 close\n");
  ASSERT_FALSE(r.result.timedOut);
  EXPECT_EQ(r.result.exitCode, 0) << r.result.err;
  EXPECT_EQ(Count(r.log, "Launcher: ends with mode 0"), 1u) << r.log;
  EXPECT_EQ(Count(r.log, "Launcher: chosen "), 0u) << r.log;
  EXPECT_FALSE(r.saved);
  // 0 to 1480 ms, and the one the loop draws as it ends.
  EXPECT_EQ(r.frames.size(), 39u);
}

TEST(LaunchProgram, ACloseAtTheMainMenuEndsTheProgram) {
  const Played r = RunGame(std::string(kPastTheTitle) + "at 1500 close\n");
  ASSERT_FALSE(r.result.timedOut);
  EXPECT_EQ(r.result.exitCode, 0) << r.result.err;
  EXPECT_EQ(Count(r.log, "Launcher: ends with mode 0"), 1u) << r.log;
  EXPECT_FALSE(r.saved);
}

}  // namespace
