// The Direct3D renderer (video mode 6): full screen at 32 bits per pixel
// with 16-bit textures, on the layer's 3D devices (PlatD3D).
#pragma once

#include "Platform/PlatD3D.h"
#include "Platform/PlatLock.h"
#include "Platform/PlatTypes.h"
#include "media/VqGfx.h"

// The renderer table of video mode 6.
extern RendererInterface gtDirect3DRenderer;
extern RendererCacheStats gtD3DCacheStats;

// Device flag bits of the video configuration's "dwFlags".
enum : u32 {
  D3D_FLAG_PRIMARY = 0x1,
  D3D_FLAG_AGP = 0x2,
  D3D_FLAG_SQUARE = 0x4,
  D3D_FLAG_TRILINEAR = 0x8,
  D3D_FLAG_GAMMA = 0x10,
  D3D_FLAG_CALIBRATE = 0x20,
  D3D_FLAG_SMALL_FLOORS = 0x40,
  D3D_FLAG_CUTSCENE32 = 0x80,
  D3D_FLAG_CUTSCENE24 = 0x100,
  D3D_FLAG_1555 = 0x200,
  D3D_FLAG_LOCKS = 0x400,
};

struct VideoCandidate {
  u32 flags;
  u8 guid[16];
  u32 vendorId;
  u32 deviceId;
  char name[256];
  u32 recommend;  // 2: recommended
};

// Slot 0: 1 when a device is selected from the video configuration (running
// the detection when it is missing), 0 when the renderer cannot be used.
u32 Direct3DInitialize(void* instance);
// 2 when a device passed and was written to the video configuration, else 0.
u32 Direct3DDetect(void* instance);
// Writes candidate `index` as the configured device (current user only).
void Direct3DWriteVideoConfig(u32 render, u32 index);
// Texture-format callback: sets bit 9 of the flags word (context) for A1R5G5B5.
bool Direct3DEnumTextureFormat(const PlatD3DPixelFormat* format, void* flags);
// "***** DirectDraw error: %s - %s (0x%x)".
void Direct3DLogDDrawError(const char* message, PlatDDResult result);

// ---- tests ----------------------------------------------------------------------------
// The display's state.
u32 Direct3DIsDisplayOpen();
u32 Direct3DIsCutsceneDisplay();
u32 Direct3DIsGameScreen();
u32 Direct3DIsMinimized();
bool Direct3DAgpInUse();
PlatCritSect* Direct3DPauseSection();
PlatD3DSurface* Direct3DPrimary();
PlatD3DSurface* Direct3DBackBuffer();
// The selected device as Initialize read it.
u32 Direct3DDeviceFlags();
const char* Direct3DDeviceName();
const u8* Direct3DDeviceGuid();
const VideoCandidate* Direct3DCandidates();
// Forgets that Initialize was called and that a detection ran (with its
// window class), the selected
// device, the candidates and the device records.
void Direct3DResetDetection();
