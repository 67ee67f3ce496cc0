// The critical section of the core library's containers and their users: the
// platform layer's recursive lock under the name those users know.
#pragma once

#include "Platform/PlatLock.h"

using CCritSect = PlatCritSect;
