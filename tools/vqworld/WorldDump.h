// The canonical text of acts and their environments, shared by vqworld and
// the tests.
#pragma once

#include <string>

#include "Platform/PlatTypes.h"

struct WorldAct;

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

}  // namespace vqworld
