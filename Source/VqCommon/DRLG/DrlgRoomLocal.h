// Helpers the generator-room files share.
#pragma once

#include "Platform/PlatTypes.h"

struct DrlgRoom;
struct PoolSystem;

// The pool of the room's generator; fatal without a level or generator.
PoolSystem* DrlgRoomPool(const DrlgRoom* room);
// A zeroed block; allocation failure is fatal.
