// What the sound library's parts share inside the library.
#pragma once

#include <mutex>

#include "Platform/PlatTypes.h"

class PlatSoundDevice;

// The library's lock; null while sound is not running.
std::recursive_mutex* VqSoundLockObject();
// The device from its opening on (also during start-up, before sound counts
// as running), else null.
PlatSoundDevice* VqSoundDeviceObject();
