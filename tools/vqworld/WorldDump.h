// The canonical text of acts and their environments, shared by vqworld and
// the tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Platform/PlatTypes.h"

struct WorldAct;
struct DrlgLevel;

namespace vqworld {

// "act A seed S side server|client town T", "drlg seedbase B tombs T1 T2 coin
// C", "filler O M U" or "filler none", and the environment line, each with
// its line end.
std::string DumpAct(WorldAct* act);
// "env phase P code C angle X intensity I rgb R G B cycle T".
std::string DumpEnvironment(WorldAct* act);
// "tick T phase P code C angle X degree D".
std::string DumpEnvTick(WorldAct* act, i32 tick);
// The env subcommand: a tick line for every tick of 1..ticks on which the
// server tick reports a change.
std::string RunEnvTicks(WorldAct* act, i32 ticks);

// The built level as "vqworld gen" prints it: "side server|client" (the only
// line where the sides differ), "level ID type T rect X Y W H rooms N", per
// room by (y, x) "room X Y W H def D file F flags G stamp S" (G in hex,
// without the client's keep-units bit and the tiles-dropped bit of a room a
// side has let go) with its "exit DIR X Y", "warp ID X Y",
// sorted "unit TYPE CLASS MODE X Y" and "game seed S crc C" (or "game none")
// lines, then every tile of the level sorted, "tile floor|wall|roof X Y O
// MAIN SUB RARITY FLAGS" in level tiles (-1 -1 -1 for a tile with no variant).
// Outdoor levels add "outdoor flags F cells W H" and a "cell X Y def D flags F"
// per cell after the level line; a room of more than one logic area adds
// "logic N" and its "area X0 Y0 X1 Y1 ID FILLER" lines (ids numbered from 1 in
// the order the dump meets them); the level's animations come before the
// tiles, sorted, as "anim O M S frames N pos P".
// layoutOnly leaves out the unit and game lines: what a game adds to a room.
// tileRooms, when given, names the rooms (top-left tiles) whose tiles are
// listed: a room's tiles reach onto its neighbour's edge, so a cut by place
// would keep the tiles of a room left out.
std::string DumpLevel(const DrlgLevel* level, bool layoutOnly = false,
                      const std::vector<std::pair<i32, i32>>* tileRooms = nullptr);

}  // namespace vqworld
