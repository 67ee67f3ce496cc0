// Pictures of the world view in real runs: the figure seen while the town
// house's walls in front of it are faded, and the maze floor lit around the
// figure, drawn from its own room and the rooms beside it.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/PlatPng.h"
#include "VqTest.h"

namespace {

// The view keeps the figure's feet here.
constexpr int kFigureX = 320, kFigureY = 220;
// Rows below this belong to the control panel.
constexpr int kViewBottom = 432;

struct Picture {
  std::vector<u8> rgb;
  u32 width = 0, height = 0;
  const u8* At(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
  int Luma(int x, int y) const {
    const u8* p = At(x, y);
    return (p[0] * 3 + p[1] * 6 + p[2]) / 10;
  }
};

Picture ReadPicture(const std::string& path) {
  Picture p;
  std::string why;
  EXPECT_TRUE(PlatReadPng(path.c_str(), &p.rgb, &p.width, &p.height, &why)) << path << ": " << why;
  EXPECT_EQ(p.width, 640u);
  EXPECT_EQ(p.height, 480u);
  return p;
}

std::vector<std::vector<std::string>> ReadWords(const std::string& path) {
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(vqtest::ReadText(path));
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string t; words >> t;) w.push_back(t);
    lines.push_back(w);
  }
  return lines;
}

// The game square of each step from a --state file (line N is step N): its
// x and y follow the words "x" and "y".
struct Square {
  int x = 0, y = 0;
};
std::vector<Square> ReadSquares(const std::string& path) {
  std::vector<Square> squares(1);
  for (const auto& w : ReadWords(path)) {
    Square s;
    for (std::size_t i = 0; i + 1 < w.size(); ++i) {
      if (w[i] == "x") s.x = std::stoi(w[i + 1]);
      if (w[i] == "y") s.y = std::stoi(w[i + 1]);
    }
    squares.push_back(s);
  }
  return squares;
}

// The clothes' blue: no wall, floor or grass of the kit's town is this blue.
bool FigureBlue(const u8* p) { return p[2] >= p[0] + 64 && p[2] >= p[1] + 32; }

TEST(WorldViewFrames, TheFigureIsSeenAtTheCentreWhileTheHousesWallsAreFaded) {
  vqtest::TempRoot root;
  const std::string data = root.Path() + "/data", script = vqtest::SourceDir() + "/tests/scripts/behind-wall.txt";
  ASSERT_EQ(vqtest::RunProgram({vqtest::BinDir() + "/vqdata", "make", data}).exitCode, 0);
  const std::string state = root.Path() + "/s", dump = root.Path() + "/w", log = root.Path() + "/l";
  vqtest::RunResult run =
      vqtest::RunProgram({vqtest::BinDir() + "/vqplay", data, "run", "--seed", "7", "--frames", "500", "--script",
                          script, "--renderer", "rec", "--draw-log", log, "--state", state, "--dump-level",
                          "client:" + dump});
  ASSERT_EQ(run.exitCode, 0) << run.err;

  // The house: the town's one logic area whose id no other area shares; the
  // figure is behind it while its tile lies west or north of the area's corner.
  int cornerX = 0, cornerY = 0, houses = 0;
  {
    std::vector<std::vector<std::string>> areas;
    int levels = 0;
    for (const auto& w : ReadWords(dump)) {
      if (!w.empty() && w[0] == "level") ++levels;
      if (levels == 1 && w.size() > 5 && w[0] == "area") areas.push_back(w);
    }
    for (const auto& a : areas) {
      int same = 0;
      for (const auto& b : areas) same += b[5] == a[5];
      if (same == 1) {
        cornerX = std::stoi(a[1]);
        cornerY = std::stoi(a[2]);
        ++houses;
      }
    }
  }
  ASSERT_EQ(houses, 1) << "the town's areas name no house";
  const std::vector<Square> squares = ReadSquares(state);
  auto behind = [&](std::size_t s) { return squares[s].x / 5 < cornerX || squares[s].y / 5 < cornerY; };

  // The step: the middle of the walk's last stretch behind the house that
  // follows a stretch outside, once the half-second fade has run.
  std::size_t from = 0, to = 0;
  for (std::size_t s = 2; s < squares.size(); ++s) {
    if (behind(s) && !behind(s - 1)) from = s;
    if (!behind(s) && behind(s - 1) && from) to = s;
  }
  ASSERT_GT(to, from + 40) << "the walk spends no second behind the house";
  const std::size_t step = (from + 13 + to) / 2;

  // That step draws the house's walls faded (the draw log), the figure's legs
  // behind them; its picture shows the clothes' blue near the figure's feet.
  int faded = 0;
  {
    bool in = false;
    for (const auto& w : ReadWords(log)) {
      if (w.size() == 2 && w[0] == "frame") in = std::stoul(w[1]) == step;
      if (in && w.size() > 3 && w[0] == "DrawTileAlpha") ++faded;
    }
  }
  EXPECT_GT(faded, 0) << "step " << step << " draws no faded wall";
  const std::string png = root.Path() + "/in.png";
  run = vqtest::RunProgram({vqtest::BinDir() + "/vqplay", data, "run", "--seed", "7", "--frames", "500", "--script",
                            script, "--png-at", std::to_string(step) + ":" + png});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Picture p = ReadPicture(png);
  ASSERT_FALSE(p.rgb.empty());
  int blue = 0;
  for (int y = kFigureY - 40; y <= kFigureY + 40; ++y)
    for (int x = kFigureX - 40; x <= kFigureX + 40; ++x)
      if (std::hypot(x - kFigureX, y - kFigureY) <= 40 && FigureBlue(p.At(x, y))) ++blue;
  EXPECT_GT(blue, 200) << "step " << step << ": the figure is not seen within 40 px of the centre";
}

// The rooms of the maze level from a client dump: "room X Y W H ..." in tiles
// after the level's "level" line.
struct Room {
  int x, y, w, h;
  bool Holds(int tx, int ty) const { return tx >= x && tx < x + w && ty >= y && ty < y + h; }
  bool Touches(const Room& o) const { return x <= o.x + o.w && o.x <= x + w && y <= o.y + o.h && o.y <= y + h; }
};

TEST(WorldViewFrames, TheMazeFloorIsLitAroundTheFigureFromItsRoomsOnly) {
  vqtest::TempRoot root;
  const std::string data = root.Path() + "/data", script = vqtest::SourceDir() + "/tests/scripts/m1-walk.txt";
  ASSERT_EQ(vqtest::RunProgram({vqtest::BinDir() + "/vqdata", "make", data}).exitCode, 0);
  constexpr std::size_t kStep = 420;
  const std::string state = root.Path() + "/s", dump = root.Path() + "/w", log = root.Path() + "/l";
  const std::string png = root.Path() + "/maze.png";
  vqtest::RunResult run = vqtest::RunProgram({vqtest::BinDir() + "/vqplay", data, "run", "--seed", "7", "--frames",
                                              "450", "--script", script, "--renderer", "rec", "--draw-log", log,
                                              "--state", state, "--dump-level", "client:" + dump});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  run = vqtest::RunProgram({vqtest::BinDir() + "/vqplay", data, "run", "--seed", "7", "--frames", "450", "--script",
                            script, "--png-at", std::to_string(kStep) + ":" + png});
  ASSERT_EQ(run.exitCode, 0) << run.err;

  // The figure's level and room at that step.
  std::string level;
  {
    const auto lines = ReadWords(state);
    ASSERT_GE(lines.size(), kStep);
    const auto& w = lines[kStep - 1];
    for (std::size_t i = 0; i + 1 < w.size(); ++i)
      if (w[i] == "level") level = w[i + 1];
  }
  ASSERT_EQ(level, "21") << "the figure is not in the maze at step " << kStep;
  const Square at = ReadSquares(state)[kStep];
  std::vector<Room> rooms;
  {
    bool in = false;
    for (const auto& w : ReadWords(dump)) {
      if (w.size() > 1 && w[0] == "level") in = w[1] == level;
      if (in && w.size() > 4 && w[0] == "room")
        rooms.push_back({std::stoi(w[1]), std::stoi(w[2]), std::stoi(w[3]), std::stoi(w[4])});
    }
  }
  const Room* own = nullptr;
  for (const Room& r : rooms)
    if (r.Holds(at.x / 5, at.y / 5)) own = &r;
  ASSERT_NE(own, nullptr) << "no maze room holds the figure's square " << at.x << " " << at.y;

  // The step's floor blocks: each from the figure's room or one it touches.
  struct Block {
    int sx, sy;
  };
  std::vector<Block> blocks;
  {
    bool in = false;
    for (const auto& w : ReadWords(log)) {
      if (w.size() == 2 && w[0] == "frame") in = std::stoul(w[1]) == kStep;
      if (!in || w.size() < 7 || w[0] != "DrawFloorBlock") continue;
      const int gx = std::stoi(w[5]), gy = std::stoi(w[6]);
      bool near = false;
      for (const Room& r : rooms) near = near || (r.Holds(gx / 5, gy / 5) && r.Touches(*own));
      EXPECT_TRUE(near) << "a floor block at square " << gx << " " << gy << " lies beyond the figure's rooms";
      blocks.push_back({std::stoi(w[3]), std::stoi(w[4])});
    }
  }
  ASSERT_FALSE(blocks.empty());

  // The floor blocks' pixels within 60 px of the figure (less the figure
  // itself) are brighter than those 200 px away: a floor at one light
  // everywhere shows no such difference.
  const Picture p = ReadPicture(png);
  ASSERT_FALSE(p.rgb.empty());
  long nearSum = 0, farSum = 0, nearCount = 0, farCount = 0;
  for (int y = 0; y < kViewBottom; ++y)
    for (int x = 0; x < 640; ++x) {
      if (x >= kFigureX - 24 && x < kFigureX + 24 && y >= kFigureY - 100 && y < kFigureY + 20) continue;
      bool floor = false;
      for (const Block& b : blocks)
        floor = floor || std::abs(x - (b.sx + 80)) * 40 + std::abs(y - (b.sy + 40)) * 80 <= 3200;
      if (!floor) continue;
      const double d = std::hypot(x - kFigureX, y - kFigureY);
      if (d <= 60) {
        nearSum += p.Luma(x, y);
        ++nearCount;
      } else if (d >= 190 && d <= 210) {
        farSum += p.Luma(x, y);
        ++farCount;
      }
    }
  ASSERT_GT(nearCount, 500);
  ASSERT_GT(farCount, 500);
  const double nearLuma = static_cast<double>(nearSum) / nearCount, farLuma = static_cast<double>(farSum) / farCount;
  EXPECT_GT(nearLuma, farLuma * 1.2) << "the floor near the figure " << nearLuma << ", 200 px away " << farLuma;
}

}  // namespace
