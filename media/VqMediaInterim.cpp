// Interim sound library: nothing is heard yet; the sound device is opened at
// start-up and closed at shut-down.
#include "Corbel/Src/LogManager.h"
#include "Platform/PlatSound.h"
#include "media/VqSound.h"

namespace {
PlatSoundDevice* gSoundDevice = nullptr;
}

void VqSoundInit(u32, u32) {
  if (gSoundDevice) return;
  const i32 rc = PlatSoundCreateDevice(&gSoundDevice);
  if (const char* driver = PlatSoundDriverName(); *driver) LogPrintf("Sound: SDL audio driver %s", driver);
  if (rc != PLAT_DS_OK) {
    gSoundDevice = nullptr;
    LogPrintf("\tCouldn't initialize DirectSound");
  }
}

void VqSoundShutdown() {
  if (gSoundDevice) gSoundDevice->Release();
  gSoundDevice = nullptr;
}
