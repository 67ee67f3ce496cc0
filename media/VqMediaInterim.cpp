// Interim graphics front and sound: the settings are kept, nothing is drawn or heard.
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

void VqSoundInit(u32, u32) {}
void VqSoundShutdown() {}
