// Script lines that place and move activation references on a test grid, and
// the dump of every room's references and status after each line. vqworld's
// "activate", its tests and the activation fuzz target share it.
#pragma once

#include <string>

#include "WorldGrid.h"

struct DrlgRoom;

namespace vqworld {

struct ActivateRun {
  Grid* grid = nullptr;
  i32 levelId = 3;
  DrlgRoom* player = nullptr;  // the room of the last "move"
};

// A grid as the GridSpec describes it, with no room built; false with the reason.
bool ActivateStart(ActivateRun* run, GridSpec spec, std::string* why);
void ActivateStop(ActivateRun* run);
// Runs one script line: move C R, leave, hold C R, release C R, prebuild N,
// untile (server only; a client ignores it), idle N. False with the reason for a line it refuses
// (nothing changed then).
bool ActivateLine(ActivateRun* run, const std::string& line, std::string* why);
// "step K LINE", the level, the counts and one line per room, row by row.
std::string ActivateDump(const ActivateRun& run, i32 step, const std::string& line);

}  // namespace vqworld
