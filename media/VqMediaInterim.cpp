// Interim graphics front and sound: the settings are kept and nothing is drawn
// or heard; the sound device is opened at start-up and closed at shut-down.
#include "Corbel/Src/LogManager.h"
#include "Platform/PlatSound.h"
#include "media/VqGfx.h"
#include "media/VqSound.h"

namespace {
u32 gPerspective = 0, gLightQuality = 0, gGamma = 0, gVSync = 0, gFixedAspect = 1;
}

void VqGfxSetPerspective(u32 on) { gPerspective = on; }
void VqGfxShutdown() {}
void VqGfxToggleLightQuality() { gLightQuality = !gLightQuality; }
void SetGamma(u32 value) {
  if (value) gGamma = value;
}
void VqGfxEnableVSync() { gVSync = 1; }
void VqGfxDisableFixedAspect() { gFixedAspect = 0; }

namespace {
PlatSoundDevice* gSoundDevice = nullptr;
}

void VqSoundInit(u32, u32) {
  if (gSoundDevice) return;
  if (PlatSoundCreateDevice(&gSoundDevice) != PLAT_DS_OK) {
    gSoundDevice = nullptr;
    LogPrintf("\tCouldn't initialize DirectSound");
  }
}

void VqSoundShutdown() {
  if (gSoundDevice) gSoundDevice->Release();
  gSoundDevice = nullptr;
}
