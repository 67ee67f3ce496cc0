// The pictures of the first milestone's run: at step 200 the figure stands in
// the town, at step 1400 in the maze; each frame shows lit floor over the
// view, the figure at its centre and walls beside it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/PlatPng.h"
#include "VqTest.h"

namespace {

struct Picture {
  std::vector<u8> rgb;
  u32 width = 0, height = 0;
  bool Lit(u32 x, u32 y) const {
    const u8* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    return p[0] | p[1] | p[2];
  }
  // Lit pixels inside [x0, x1) x [y0, y1), or outside it.
  u32 CountLit(u32 x0, u32 y0, u32 x1, u32 y1, bool inside) const {
    u32 n = 0;
    for (u32 y = 0; y < height; ++y)
      for (u32 x = 0; x < width; ++x)
        if ((x >= x0 && x < x1 && y >= y0 && y < y1) == inside && Lit(x, y)) ++n;
    return n;
  }
};

TEST(MilestoneFrames, TownAndMazeShowFloorTheFigureAtTheCentreAndWalls) {
  vqtest::TempRoot root;
  const std::string data = root.Path() + "/data";
  ASSERT_EQ(vqtest::RunProgram({vqtest::BinDir() + "/vqdata", "make", data}).exitCode, 0);
  const std::string town = root.Path() + "/town.png", maze = root.Path() + "/maze.png";
  const vqtest::RunResult run = vqtest::RunProgram(
      {vqtest::BinDir() + "/vqplay", data, "run", "--seed", "4242", "--script",
       vqtest::SourceDir() + "/tests/scripts/m1-walk.txt", "--frames", "1400", "--png-at", "200:" + town,
       "--png-at", "1400:" + maze, "--", "-nm"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  for (const std::string& path : {town, maze}) {
    Picture p;
    std::string why;
    ASSERT_TRUE(PlatReadPng(path.c_str(), &p.rgb, &p.width, &p.height, &why)) << path << ": " << why;
    ASSERT_EQ(p.width, 640u);
    ASSERT_EQ(p.height, 480u);
    // Floor: the lit tiles fill the view above the panel row (y < 432); a
    // floor drawn through empty light tables leaves most of it black.
    EXPECT_GT(p.CountLit(0, 0, 640, 432, true), 640u * 432u * 9 / 10) << path;
    // The figure: its body around the centre column, its feet on the view's
    // centre row (220).
    EXPECT_GT(p.CountLit(300, 120, 340, 224, true), 1000u) << path;
    EXPECT_TRUE(p.Lit(320, 180)) << path;
    // Walls: lit pixels well away from the figure.
    EXPECT_GT(p.CountLit(280, 100, 360, 240, false), 5000u) << path;
  }
}

}  // namespace
