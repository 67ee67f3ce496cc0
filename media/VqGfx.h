// The graphics front's settings that start-up touches.
#pragma once

#include "Platform/PlatTypes.h"

void VqGfxSetPerspective(u32 on);
void VqGfxShutdown();
void VqGfxToggleLightQuality();
void SetGamma(u32 value);
void VqGfxEnableVSync();
void VqGfxDisableFixedAspect();
