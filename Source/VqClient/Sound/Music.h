// The level music and the scripted music events (the entries themselves are
// declared with the client's other sound services).
#pragma once

#include "Platform/PlatTypes.h"

// The song the level music should play now, 0 for none.
i32 MusicGetCurrentSong();
BOOL MusicEventActive();
