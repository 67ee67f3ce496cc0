// The codec's entry for every image draw: the frame of a cel context, loaded
// where it must be. Contexts of a cel file resolve through it; unit graphics
// come with the sprite cache and load nothing yet.
#pragma once

#include "Platform/PlatTypes.h"

struct CelContext;

// 1 with the context's pFrame and nFramesPerDir set; 0 (pFrame cleared) when
// the image is not there. queryOnly asks without loading; preloadAsync lets
// the next direction group load in the background.
u32 VqCMPLoadCelContext(CelContext* context, u32 queryOnly, u32 preloadAsync);
