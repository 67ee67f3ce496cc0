// The windowed mode run as a user runs the program: the main menu on the
// window library's menu loop, scripted input, screenshots, on both backends of
// the layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/PlatFile.h"
#include "Platform/PlatJpeg.h"
#include "Platform/PlatPng.h"
#include "VqTest.h"

namespace fs = std::filesystem;

namespace {

struct Frame {
  std::vector<u8> rgb;
  u32 width = 0, height = 0;
};

std::string GameLog(const vqtest::TempRoot& root) { return vqtest::GameLogText(root.Path()); }

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A run of Game -w in the folder work (made fresh) over the kit's data.
class GameWindow : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(vqtest::RunProgram({vqtest::BinDir() + "/vqdata", "make", m_root.Install()}).exitCode, 0);
    m_script = m_root.Path() + "/script";
  }
  vqtest::RunResult Run(const std::string& script, const std::string& frames, std::vector<std::string> args = {},
                        std::vector<std::string> env = {"VQ_HEADLESS=1"}) {
    vqtest::WriteText(m_script, script);
    fs::remove_all(m_root.Path() + "/work");
    fs::create_directories(m_root.Path() + "/work");
    for (const char* e : {"VHARUNE2_ROOT=", "VHARUNE2_INSTALL_DIR=", "VQ_TEST_CLOCK=1", "VQ_INPUT_SCRIPT=",
                          "VQ_FRAME_DUMP="}) {
      std::string s = e;
      if (s == "VHARUNE2_ROOT=") s += m_root.Path();
      if (s == "VHARUNE2_INSTALL_DIR=") s += m_root.Install();
      if (s == "VQ_INPUT_SCRIPT=") s += m_script;
      if (s == "VQ_FRAME_DUMP=") s += frames;
      env.push_back(s);
    }
    args.insert(args.begin(), {vqtest::BinDir() + "/Game", "-w"});
    return vqtest::RunProgram(args, env, m_root.Path() + "/work", 60);
  }
  std::vector<std::string> WorkFiles() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(m_root.Path() + "/work")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  vqtest::TempRoot m_root;
  std::string m_script;
};

std::vector<Frame> ReadFrames(const std::string& folder) {
  std::vector<PlatDirEntry> entries;
  PlatListDirectory(folder.c_str(), &entries);
  std::vector<std::string> names;
  for (const PlatDirEntry& e : entries) names.push_back(e.name);
  std::sort(names.begin(), names.end());
  std::vector<Frame> frames;
  for (std::size_t i = 0; i < names.size(); ++i) {
    char want[32];
    std::snprintf(want, sizeof(want), "frame-%06zu.png", i + 1);
    EXPECT_EQ(names[i], want);
    Frame f;
    EXPECT_TRUE(PlatReadPng((folder + "/" + names[i]).c_str(), &f.rgb, &f.width, &f.height)) << names[i];
    frames.push_back(std::move(f));
  }
  return frames;
}

// The bounding box {left, top, right, bottom} of the pixels that differ.
std::vector<i32> DiffBox(const Frame& a, const Frame& b) {
  std::vector<i32> box = {1 << 20, 1 << 20, -1, -1};
  for (u32 y = 0; y < a.height; ++y)
    for (u32 x = 0; x < a.width; ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * a.width + x) * 3;
      if (a.rgb[i] == b.rgb[i] && a.rgb[i + 1] == b.rgb[i + 1] && a.rgb[i + 2] == b.rgb[i + 2]) continue;
      box[0] = std::min<i32>(box[0], x);
      box[1] = std::min<i32>(box[1], y);
      box[2] = std::max<i32>(box[2], x + 1);
      box[3] = std::max<i32>(box[3], y + 1);
    }
  return box;
}

int MaxChannelDifference(const std::vector<u8>& a, const std::vector<u8>& b) {
  int most = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) most = std::max(most, std::abs(a[i] - b[i]));
  return most;
}

// A press on the title at 100 ms opens the main menu.
constexpr const char* kScript =
    "at 100 ldown\nat 110 lup\nat 1000 move 320 300\nat 2000 keyup 44\nat 2500 keyup 44\nat 4000 close\n";

TEST_F(GameWindow, TheMenuShowsThePointerAndPrintScreenWritesOneShotOfIt) {
  const std::string frames = m_root.Path() + "/frames";
  vqtest::RunResult r = Run(kScript, frames, {}, {"VQ_HEADLESS=1", "VQ_FRAME_DUMP_LIMIT=200"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The menu music's stream ran: what it took is handed back or kept on purpose.
  EXPECT_EQ(r.err.find("memory never released"), std::string::npos) << r.err;
  // Two presses half a second apart: one file, of the menus' 800 x 600.
  EXPECT_EQ(WorkFiles(), std::vector<std::string>{"Screenshot001.jpg"});
  Frame shot;
  ASSERT_TRUE(PlatReadJpeg((m_root.Path() + "/work/Screenshot001.jpg").c_str(), &shot.rgb, &shot.width, &shot.height));
  EXPECT_EQ(shot.width, 800u);
  EXPECT_EQ(shot.height, 600u);

  // A frame every 40 ms until the close at 4000 ms, and one as the loop ends.
  std::vector<Frame> f = ReadFrames(frames);
  ASSERT_EQ(f.size(), 101u);
  // The shot holds the frame shown at 2000 ms (frame 51 is the one drawn
  // then; the burning logos change every frame).
  EXPECT_LE(std::min(MaxChannelDifference(shot.rgb, f[49].rgb), MaxChannelDifference(shot.rgb, f[50].rgb)), 8);
  // Below the logos the screen stays until the first move; then only the
  // pointer moves there, its tip at the mouse.
  auto below = [](Frame frame) {
    frame.rgb.erase(frame.rgb.begin(), frame.rgb.begin() + static_cast<std::ptrdiff_t>(180 * frame.width * 3));
    frame.height -= 180;
    return frame;
  };
  EXPECT_EQ(DiffBox(below(f[4]), below(f[24])), (std::vector<i32>{1 << 20, 1 << 20, -1, -1}));
  std::vector<i32> pointer = DiffBox(below(f[24]), below(f[26]));
  pointer[1] += 180;
  pointer[3] += 180;
  const std::string box = std::to_string(pointer[0]) + "," + std::to_string(pointer[1]) + " - " +
                          std::to_string(pointer[2]) + "," + std::to_string(pointer[3]);
  EXPECT_TRUE(pointer[0] >= 316 && pointer[0] <= 328 && pointer[1] >= 296 && pointer[1] <= 306) << box;
  EXPECT_TRUE(pointer[2] - pointer[0] > 4 && pointer[2] - pointer[0] < 40) << box;
  EXPECT_TRUE(pointer[3] - pointer[1] > 4 && pointer[3] - pointer[1] < 40) << box;
  // The background is no flat colour: sky on top, ground below; the version
  // line is light text at the bottom left.
  const Frame& last = f.back();
  auto at = [&](u32 x, u32 y) { return &last.rgb[(static_cast<std::size_t>(y) * last.width + x) * 3]; };
  EXPECT_NE(std::vector<u8>(at(60, 100), at(60, 100) + 3), std::vector<u8>(at(60, 500), at(60, 500) + 3));
  u32 light = 0;
  for (u32 y = 562; y < 582; ++y)
    for (u32 x = 70; x < 130; ++x)
      if (at(x, y)[0] > 200 && at(x, y)[1] > 200 && at(x, y)[2] > 200) ++light;
  EXPECT_GT(light, 30u);

  const std::string log = GameLog(m_root);
  EXPECT_EQ(Count(log, "buffers available is less than min needed 16 buffers for 3d sound"), 2u) << log;
  EXPECT_EQ(Count(log, "Couldn't initialize"), 0u) << log;
}

TEST_F(GameWindow, WithoutSoundAndOnTheSdlDummyDriversTheFramesAreTheSame) {
  vqtest::RunResult r = Run(kScript, m_root.Path() + "/a");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<Frame> headless = ReadFrames(m_root.Path() + "/a");
  fs::remove_all(m_root.Path() + "/state");
  r = Run(kScript, m_root.Path() + "/b", {"-ns"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Count(GameLog(m_root), "DirectSound"), 0u) << GameLog(m_root);
  r = Run(kScript, m_root.Path() + "/c", {},
          {"VQ_HEADLESS=0", "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (const char* folder : {"/b", "/c"}) {
    SCOPED_TRACE(folder);
    std::vector<Frame> other = ReadFrames(m_root.Path() + folder);
    ASSERT_EQ(other.size(), headless.size());
    for (std::size_t i = 0; i < other.size(); ++i) ASSERT_EQ(other[i].rgb, headless[i].rgb) << "frame " << i + 1;
  }
}

TEST_F(GameWindow, EscapeOrAClickOnCancelEndsTheMainMenuAndABadScriptTheStart) {
  // Past the title, Escape presses Exit Game (264-536 across, 533-568 down);
  // a press on it and a release elsewhere does not click.
  struct Case {
    const char* what;
    const char* script;
  } cases[] = {
      {"escape", "at 100 ldown\nat 110 lup\nat 300 move 100 120\nat 1500 key 27\n"},
      {"click", "at 100 ldown\nat 110 lup\nat 300 move 400 550\nat 1000 ldown\nat 1040 move 10 10\nat 1080 lup\n"
                "at 1200 move 400 550\nat 1400 ldown\nat 1500 lup\n"},
  };
  std::size_t ended = 0;
  for (const Case& c : cases) {
    vqtest::RunResult r = Run(c.script, m_root.Path() + "/" + c.what);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // 0 to 1480 ms, and the one the loop draws as it ends.
    EXPECT_EQ(ReadFrames(m_root.Path() + "/" + c.what).size(), 39u) << c.what;
    EXPECT_EQ(Count(GameLog(m_root), "Launcher: ends with mode 0"), ++ended) << c.what;
  }
  vqtest::RunResult r{};

  r = Run("at 100 move 1 2\nat 200 fly\n", m_root.Path() + "/frames2");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("input script: line 2: unknown event"), std::string::npos) << r.err;
  EXPECT_FALSE(PlatIsDirectory((m_root.Path() + "/frames2").c_str()));
}

TEST_F(GameWindow, AMissingCharacterArchiveEndsTheStartNamingIt) {
  fs::remove(m_root.Install() + "/vqchar.yaq");
  vqtest::RunResult r = Run(kScript, m_root.Path() + "/frames");
  ASSERT_FALSE(r.timedOut) << "a box waited";
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(GameLog(m_root).find("vqchar.yaq"), std::string::npos) << GameLog(m_root);
  EXPECT_FALSE(PlatIsDirectory((m_root.Path() + "/frames").c_str()));
}

TEST_F(GameWindow, AFrameDumpSettingThatIsNoNumberEndsTheStartNamingIt) {
  struct Case {
    const char* variable;
    const char* value;
  } cases[] = {{"VQ_FRAME_DUMP_LIMIT", "12x"}, {"VQ_FRAME_DUMP_EVERY", "-1"}, {"VQ_FRAME_DUMP_LIMIT", "99999999999"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variable);
    vqtest::RunResult r =
        Run("at 100 close\n", m_root.Path() + "/frames", {}, {"VQ_HEADLESS=1", std::string(c.variable) + "=" + c.value});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(std::string(c.variable) + ": \"" + c.value + "\" is not a whole number"), std::string::npos)
        << r.err;
    EXPECT_FALSE(PlatIsDirectory((m_root.Path() + "/frames").c_str()));
  }
}

}  // namespace
