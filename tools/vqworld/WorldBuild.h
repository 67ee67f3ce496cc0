// Levels as "vqworld gen" builds them: the act of a level made with a seed,
// the level built and its rooms activated, for the tools that print, check
// or draw them.
#pragma once

#include <vector>

#include "Platform/PlatTypes.h"

struct DrlgLevel;
struct DrlgRoom;
struct WorldAct;

namespace vqworld {

// The act holding the level, made with the seed on the server or client side.
WorldAct* WorldMakeActOfLevel(i32 levelId, u32 seed, bool client);
// The act's level, built unless it is already.
DrlgLevel* WorldBuildLevel(WorldAct* act, i32 levelId);
// The level's rooms in its list order.
std::vector<DrlgRoom*> WorldLevelRooms(const DrlgLevel* level);
// Activates the rooms one after another.
void WorldActivateRooms(const std::vector<DrlgRoom*>& rooms);

}  // namespace vqworld
