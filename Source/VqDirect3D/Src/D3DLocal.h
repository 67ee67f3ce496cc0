// The renderer's state shared between its files.
#pragma once

#include "VqDirect3D/Src/Direct3D.h"

struct D3DDisplayMode {
  u32 flags, bitsPerPixel, width, height, refreshRate;
};

struct D3DDeviceRecord {
  u32 flags;
  u8 guid[16];
  u32 vendorId, deviceId;
  char name[256];
  u32 videoTotal, videoFree, textureTotal, textureFree, localTotal, localFree, agpTotal, agpFree;
  D3DDisplayMode modes[32];
  u32 modeCount;
};

// The selected device (Initialize).
struct D3DSelected {
  u32 flags;
  u8 guid[16];
  char name[256];
};

extern D3DSelected gD3DDevice;
extern VideoCandidate gD3DCandidates[5];

// The 3D result's published name ("D3D_OK" for 0), null for other codes.
const char* Direct3DResultName(PlatDDResult result);
// "***** Direct3D error: ..." for the 3D names, else the display logger.
void Direct3DLogError(const char* message, PlatDDResult result);
