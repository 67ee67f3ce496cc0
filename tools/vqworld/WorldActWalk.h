// An act's surface levels pasted on one plane of game squares and walked as
// a player walks them: the squares a player stands on flooded from the
// town's entry, the areas no flood reaches, and the layout's exits between
// neighbouring levels that no player's square crosses. "vqworld act
// --check" fills the plane from built levels; tests fill it by hand.
#pragma once

#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

namespace vqworld {

struct WalkPlaneExit {
  i32 side = 0;  // where the other level lies: 0 smaller x, 1 smaller y, 2 larger x, 3 larger y
  i32 other = 0;  // its level id
};

struct WalkPlaneLevel {
  i32 id = 0;
  i32 x = 0, y = 0, w = 0, h = 0;  // its rectangle in squares
  std::vector<u8> free;            // w x h, rows by y: 1 where nothing blocks a player
  std::vector<WalkPlaneExit> exits;
  bool flooded = true;  // its areas count as pockets when no flood reaches them
};

struct WalkPlaneStart {
  i32 x = 0, y = 0;
};

struct ActWalkResult {
  i32 levels = 0;
  i32 pockets = 0;      // areas of player's squares no start reaches
  i32 closedExits = 0;  // exits whose shared side no player's square crosses
  std::string firstPocket;      // "level L square X Y (N squares)"
  std::string firstClosedExit;  // "level L side D to level O"
  std::string startFault;       // a start that is no player's square
};

// A player stands on a square whose cross (the square and its four
// neighbours) is free, and steps to the four neighbours; the plane's levels
// meet where their rectangles touch. Floods from the starts, counts the
// pockets of the flooded levels (each area of player's squares once, across
// levels), and tests every exit: some player's square on this level's side
// of the shared stretch has a player's square beside it across.
ActWalkResult ActWalkCheck(const std::vector<WalkPlaneLevel>& levels, const std::vector<WalkPlaneStart>& starts);

}  // namespace vqworld
