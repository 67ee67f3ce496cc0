// The first milestone's walk with the maze populated: the run keeps in step
// with the server, the monsters reach the client only once it is in the
// maze, and the maze frame shows a monster where the same run without
// monsters shows none.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Platform/PlatPng.h"
#include "VqTest.h"

namespace {

// The run's walk reaches the maze well before this step.
constexpr int kFirstStep = 900;

struct PlayRun {
  std::string dir;
  vqtest::RunResult result;
};

PlayRun Play(const vqtest::TempRoot& root, const std::string& data, const std::string& name, bool monsters,
         bool recorded, int step = 0) {
  PlayRun run{root.Path() + "/" + name, {}};
  std::vector<std::string> argv = {vqtest::BinDir() + "/vqplay", data, "run", "--seed", "4242", "--script",
                                   vqtest::SourceDir() + "/tests/scripts/m1-walk.txt", "--frames", "1500",
                                   "--log", run.dir + ".log"};
  if (recorded) {
    argv.insert(argv.end(), {"--renderer", "rec", "--draw-log", run.dir + ".draw"});
  } else {
    argv.insert(argv.end(), {"--trace", run.dir + ".tsv", "--check-sync", "--png-at",
                             std::to_string(step) + ":" + run.dir + ".png"});
  }
  if (!monsters) argv.insert(argv.end(), {"--", "-nm"});
  run.result = vqtest::RunProgram(argv);
  return run;
}

using Images = std::multiset<std::pair<int, int>>;

// The images drawn at each step from the first one on, as "x y" of each
// DrawImage call.
std::map<int, Images> ImagesByStep(const std::string& drawLog) {
  std::istringstream in(vqtest::ReadText(drawLog));
  std::map<int, Images> steps;
  int step = -1;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("frame ", 0) == 0) {
      step = std::stoi(line.substr(6));
      continue;
    }
    std::istringstream words(line);
    std::string call, ptr;
    int x = 0, y = 0;
    if (step >= kFirstStep && words >> call >> ptr >> x >> y && call == "DrawImage") steps[step].insert({x, y});
  }
  return steps;
}

struct Picture {
  std::vector<u8> rgb;
  u32 width = 0, height = 0;
};

Picture Load(const std::string& path) {
  Picture p;
  std::string why;
  EXPECT_TRUE(PlatReadPng(path.c_str(), &p.rgb, &p.width, &p.height, &why)) << path << ": " << why;
  return p;
}

TEST(MonsterFrames, MazeWalkWithMonstersKeepsInStepAndDrawsThem) {
  vqtest::TempRoot root;
  const std::string data = root.Path() + "/data";
  ASSERT_EQ(vqtest::RunProgram({vqtest::BinDir() + "/vqdata", "make", data}).exitCode, 0);

  // The monsters' images: what the run with monsters draws at a step and the
  // run without does not. The step is the first with a monster standing well
  // inside the view, since the monsters notice the figure only close by.
  const PlayRun recWith = Play(root, data, "rec-with", true, true);
  const PlayRun recWithout = Play(root, data, "rec-without", false, true);
  ASSERT_EQ(recWith.result.exitCode, 0) << recWith.result.err;
  ASSERT_EQ(recWithout.result.exitCode, 0) << recWithout.result.err;
  const std::map<int, Images> withSteps = ImagesByStep(recWith.dir + ".draw");
  std::map<int, Images> withoutSteps = ImagesByStep(recWithout.dir + ".draw");
  int step = 0;
  Images monsters;
  for (const auto& [at, images] : withSteps) {
    Images left = images;
    for (const auto& image : withoutSteps[at]) {
      auto found = left.find(image);
      if (found != left.end()) left.erase(found);
    }
    for (const auto& [x, y] : left)
      if (x >= 24 && x < 616 && y >= 72 && y < 420) monsters.insert({x, y});
    if (!monsters.empty()) {
      step = at;
      break;
    }
  }
  ASSERT_NE(step, 0) << "no monster drawn inside the view from step " << kFirstStep;

  const PlayRun with = Play(root, data, "with", true, false, step);
  ASSERT_EQ(with.result.exitCode, 0) << with.result.err;
  EXPECT_NE(vqtest::ReadText(with.dir + ".log").find(" sync_mismatch=0\n"), std::string::npos);

  // No monster but the town's seller (class 148 at bytes 5-6) arrives (0xAC)
  // before the level-21 room loads (0x07 with the level at byte 5); some
  // arrive after it.
  std::istringstream trace(vqtest::ReadText(with.dir + ".tsv"));
  int beforeMaze = 0, inMaze = 0;
  bool maze = false;
  for (std::string line; std::getline(trace, line);) {
    std::istringstream words(line);
    std::string frame, dir, id, hex;
    if (!(words >> frame >> dir >> id >> hex) || dir != "s2c") continue;
    if (id == "07" && hex.size() >= 12 && hex.substr(10, 2) == "15") maze = true;
    if (id == "ac" && (maze || hex.substr(10, 4) != "9400")) ++(maze ? inMaze : beforeMaze);
  }
  EXPECT_TRUE(maze);
  EXPECT_EQ(beforeMaze, 0);
  EXPECT_GT(inMaze, 0);

  const PlayRun without = Play(root, data, "without", false, false, step);
  ASSERT_EQ(without.result.exitCode, 0) << without.result.err;
  const Picture a = Load(with.dir + ".png"), b = Load(without.dir + ".png");
  ASSERT_EQ(a.width, 640u);
  ASSERT_EQ(a.height, 480u);
  ASSERT_EQ(b.width, a.width);
  ASSERT_EQ(b.height, a.height);
  // A monster's figure stands on its point: the box above its feet.
  for (const auto& [x, y] : monsters) {
    u32 differ = 0;
    const int x0 = std::max(0, x - 24), x1 = std::min<int>(a.width, x + 24);
    const int y0 = std::max(0, y - 72), y1 = std::min<int>(a.height, y + 4);
    for (int py = y0; py < y1; ++py)
      for (int px = x0; px < x1; ++px) {
        const std::size_t at = (static_cast<std::size_t>(py) * a.width + px) * 3;
        if (!std::equal(&a.rgb[at], &a.rgb[at] + 3, &b.rgb[at])) ++differ;
      }
    EXPECT_GT(differ, 100u) << "the monster at " << x << " " << y << " of step " << step;
  }
}

}  // namespace
