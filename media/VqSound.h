// The sound library's start and stop.
#pragma once

#include "Platform/PlatTypes.h"

void VqSoundInit(u32 expansion, u32 backgroundSound);
void VqSoundShutdown();
