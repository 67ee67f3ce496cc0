// The act walk on small planes drawn by hand: what a player reaches from the
// starts, the pockets left, and the exits whose shared side no player's
// square crosses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WorldActWalk.h"

namespace {

using vqworld::ActWalkCheck;
using vqworld::ActWalkResult;
using vqworld::WalkPlaneLevel;
using vqworld::WalkPlaneStart;

// A level at (x, y) drawn in rows: '.' free, '#' blocked.
WalkPlaneLevel Level(i32 id, i32 x, i32 y, const std::vector<std::string>& rows,
                     std::vector<vqworld::WalkPlaneExit> exits = {}, bool flooded = true) {
  WalkPlaneLevel l;
  l.id = id;
  l.x = x;
  l.y = y;
  l.h = static_cast<i32>(rows.size());
  l.w = rows.empty() ? 0 : static_cast<i32>(rows.front().size());
  for (const std::string& r : rows)
    for (char c : r) l.free.push_back(c == '.' ? 1 : 0);
  l.exits = std::move(exits);
  l.flooded = flooded;
  return l;
}

// Two levels of 8 x 7 squares side by side (1 west of 2), each walled on
// its outer sides; `gap` rows of the shared side open in both.
std::vector<WalkPlaneLevel> SideBySide(i32 gap) {
  std::vector<std::string> west = {"########", "#.......", "#.......", "#.......", "#.......", "#.......", "########"};
  std::vector<std::string> east = {"########", ".......#", ".......#", ".......#", ".......#", ".......#", "########"};
  for (i32 y = 1; y < 6; ++y)
    if (y > gap) west[static_cast<size_t>(y)][7] = '#', east[static_cast<size_t>(y)][0] = '#';
  return {Level(1, 100, 50, west, {{2, 2}}), Level(2, 108, 50, east, {{0, 1}})};
}

TEST(ActWalkCheck, OpenSidesLetThePlayerThroughAndClosedOnesLeaveAPocket) {
  struct Case {
    const char* name;
    i32 gap;  // rows open across the shared side, from the top
    i32 pockets, closed;
    const char* pocket;  // the first pocket's start
  };
  const Case cases[] = {
      {"three rows open: a player's cross fits", 3, 0, 0, ""},
      {"two rows open: too narrow for a player's cross", 2, 1, 2, "level 2 square 109 52 (1 2 from its corner"},
      {"closed", 0, 1, 2, "level 2 square 110 52 (2 2 from its corner"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ActWalkResult r = ActWalkCheck(SideBySide(c.gap), {{103, 53}});
    EXPECT_EQ(r.levels, 2);
    EXPECT_EQ(r.pockets, c.pockets);
    EXPECT_EQ(r.closedExits, c.closed);
    EXPECT_TRUE(r.startFault.empty()) << r.startFault;
    if (c.pockets) {
      EXPECT_EQ(r.firstPocket.rfind(c.pocket, 0), 0u) << r.firstPocket;
    }
    if (c.closed) {
      EXPECT_EQ(r.firstClosedExit, "level 1 side 2 to level 2");
    }
  }
}

TEST(ActWalkCheck, AWalledLevelBesideTheOthersIsAPocketOfItsOwn) {
  std::vector<WalkPlaneLevel> plane = SideBySide(3);
  plane.push_back(Level(3, 100, 57,
                        {"########", "#......#", "#......#", "#......#", "#......#", "########"}));
  const ActWalkResult boxed = ActWalkCheck(plane, {{103, 53}});
  EXPECT_EQ(boxed.pockets, 1);
  EXPECT_EQ(boxed.firstPocket, "level 3 square 102 59 (2 2 from its corner, 8 squares)");
}

TEST(ActWalkCheck, WarpsStartWalksOfTheirOwnAndLevelsApartCountOnlyTheirExits) {
  std::vector<WalkPlaneLevel> plane = SideBySide(0);
  // A warp into the second level: reached, its side still closed.
  ActWalkResult r = ActWalkCheck(plane, {{103, 53}, {111, 53}});
  EXPECT_EQ(r.pockets, 0);
  EXPECT_EQ(r.closedExits, 2);
  // The second level apart from the town's: no pocket, its exit still tested.
  plane[1].flooded = false;
  r = ActWalkCheck(plane, {{103, 53}});
  EXPECT_EQ(r.pockets, 0);
  EXPECT_EQ(r.closedExits, 2);
}

TEST(ActWalkCheck, AnExitWhereNoSideIsSharedIsClosedAndABlockedStartSaysSo) {
  std::vector<WalkPlaneLevel> plane = SideBySide(3);
  plane[0].exits = {{1, 2}, {2, 9}};  // the other level lies east, not north; no level 9
  const ActWalkResult r = ActWalkCheck(plane, {{100, 50}});
  EXPECT_EQ(r.closedExits, 2);
  EXPECT_EQ(r.firstClosedExit, "level 1 side 1 to level 2");
  EXPECT_EQ(r.startFault, "square 100 50 is no player's square");
  EXPECT_EQ(r.pockets, 1);  // nothing was walked
}

}  // namespace
