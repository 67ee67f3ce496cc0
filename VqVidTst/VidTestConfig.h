// The video configuration the video test tool writes and the renderers read:
// the chosen device ("Render", "DeviceName", "dwFlags", "GUID") and the five
// candidate slots ("DeviceName%d", "dwFlags%d", "Recommend%d", "GUID%d").
#pragma once

#include "Platform/PlatTypes.h"

// Slots 0-1 DirectDraw, 2-3 Direct3D, 4 Glide.
inline constexpr u32 kVidTestSlots = 5;

struct VidTestCandidate {
  u32 flags;
  u8 guid[16];
  u32 vendorId;
  u32 deviceId;
  char name[256];
  i32 recommend;  // 0 not usable, 1 usable, 2 recommended
};

extern VidTestCandidate gVidTestCandidates[kVidTestSlots];

// "Render" = renderer with the slot's name, flags and GUID, under the current
// user and then the machine; a key that cannot be opened is skipped.
void VidTestWriteRenderChoice(u32 renderer, u32 slot);
// The slot's four values under the machine and then the current user.
void VidTestStoreRecommendation(u32 slot);
// Reads the five slots back (user, then machine while none is recommended);
// 1 when a slot has recommendation 2. Missing values leave the fields.
u32 VidTestLoadRecommendations();
