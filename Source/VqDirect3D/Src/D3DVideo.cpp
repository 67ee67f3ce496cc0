// The Direct3D renderer's cutscene player (frames copied straight into the
// primary surface under the frame section) and its video panel: one 512 x 64
// 5-5-5 buffer drawn as two textured quads.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Corbel/Src/ErrorManager.h"
#include "Platform/PlatD3D.h"
#include "Platform/PlatLock.h"
#include "VqDirect3D/Src/D3DLocal.h"
#include "VqDirect3D/Src/Direct3D.h"
#include "media/VqVideoPlay.h"

namespace {

constexpr u32 kPanelWidth = 512, kPanelRows = 64, kHalf = 256;

// One panel serves all video records, so opening a second video clears and overwrites the first
// one's picture. The surface pointers stay null until Direct3DCreateVideoTextures makes them.
struct Panel {
  std::vector<u16> pixels = std::vector<u16>(kPanelWidth * kPanelRows);  // 5-5-5
  PlatD3DSurface* staging[2] = {};
  PlatD3DSurface* texture[2] = {};
};
Panel gPanel;

bool Minimized() { return Direct3DIsMinimized() != 0; }
bool WindowOpen() { return Direct3DIsDisplayOpen() != 0; }

// Among 16-bit formats the green mask decides: 0x3E0 is five bits of green, so 5-5-5; any other
// mask is taken as 5-6-5.
u32 CopyFormat(const PlatD3DPixelFormat& f) {
  if (f.bitCount == 32) return PLAT_MOVIE_COPY_32;
  if (f.bitCount == 24) return PLAT_MOVIE_COPY_24;
  return f.greenMask == 0x3E0 ? PLAT_MOVIE_COPY_555 : PLAT_MOVIE_COPY_565;
}

bool ShowFrame(PlatVideoHandle* movie, u32 x, u32 y) {
  PlatCritSect* pause = Direct3DPauseSection();
  if (!pause) ERROR_HALT(__LINE__);
  PlatD3DSurface* primary = Direct3DPrimary();
  // The pause section is held across lock, copy and unlock, and both outcomes of the lock reach
  // the Leave below.
  pause->Enter();
  PlatD3DSurfaceDesc desc;
  const bool locked = primary && PlatD3DLock(primary, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY) == D3D_OK;
  if (locked) {
    PlatMovieCopyToBuffer(movie, desc.surface, static_cast<u32>(desc.pitch), desc.height, x, y,
                          CopyFormat(desc.format));
    PlatD3DUnlock(primary);
    PlatD3DRecordPresented(primary);
  }
  pause->Leave();
  return locked;
}

}  // namespace

// The window tests and ShowFrame go to the player as hooks, so the playing loop stays outside the
// renderer. A quit during the cutscene ends the process here instead of returning to the caller.
void Direct3DPlayBinkFile(const char* name, u32 mode, void (*callback)()) {
  const CutsceneHooks hooks{Minimized, WindowOpen, ShowFrame};
  const CutsceneResult played = VideoPlayCutscene(name, mode, callback, static_cast<u32>(gD3DScreenWidth),
                                                  static_cast<u32>(gD3DScreenHeight), hooks);
  if (played.quit) std::exit(-1);
}

namespace {

// Both halves of the buffer into their staging surfaces, every texel opaque.
void CopyToStaging() {
  for (u32 half = 0; half < 2; ++half) {
    PlatD3DSurface* s = gPanel.staging[half];
    // A missing first surface means the panel was never created, which is allowed and leaves
    // nothing to copy. A missing second one with the first present breaks the pairing and halts.
    if (!s) {
      if (half) ERROR_HALT(__LINE__);
      return;
    }
    PlatD3DSurfaceDesc d;
    PlatDDResult r = PlatD3DLock(s, &d, DDLOCK_WAIT | DDLOCK_WRITEONLY);
    if (r != D3D_OK) {
      Direct3DLogDDrawError("Failed to lock memory surface", r);
      continue;
    }
    // The smaller of panel and surface size bounds the copy, so a surface of another size is never
    // overrun.
    const u32 rows = std::min(kPanelRows, d.height), cols = std::min(kHalf, d.width);
    for (u32 y = 0; y < rows; ++y) {
      // The pitch is in bytes and may exceed the row's texels, so rows are stepped on a byte
      // pointer before the cast.
      u16* out = reinterpret_cast<u16*>(static_cast<u8*>(d.surface) + static_cast<std::size_t>(y) * d.pitch);
      const u16* in = &gPanel.pixels[y * kPanelWidth + half * kHalf];
      // Bit 15 is the alpha bit of a 1-5-5-5 texel; the 5-5-5 buffer leaves it clear, and black
      // would otherwise come out transparent.
      for (u32 x = 0; x < cols; ++x) out[x] = static_cast<u16>(in[x] | 0x8000);
    }
    r = PlatD3DUnlock(s);
    if (r != D3D_OK) Direct3DLogDDrawError("Failed to unlock memory surface", r);
  }
}

// Moves what CopyToStaging wrote on to the device textures, so it has to run after it.
// D3D_FLAG_LOCKS selects a surface copy in place of the device's texture load.
void Upload() {
  if (!gPanel.staging[0]) return;
  for (u32 half = 0; half < 2; ++half) {
    if (!gPanel.texture[half] || !gPanel.staging[half]) continue;
    if (gD3DDevice.flags & D3D_FLAG_LOCKS) {
      Direct3DCopySurface(gPanel.texture[half], gPanel.staging[half], kPanelRows);
    } else {
      const PlatDDResult r = PlatD3DLoadTexture(gPanel.texture[half], gPanel.staging[half]);
      if (r != D3D_OK) Direct3DLogError("Texture load failed!", r);
    }
  }
}

// u1 is the texture coordinate at the right edge, below 1 when only part of the half is shown. The
// fan runs top left, bottom left, bottom right, top right.
void Quad(u32 half, i32 left, i32 right, i32 top, i32 bottom, float u1) {
  if (!gD3DDrawDevice || !gPanel.texture[half] || right <= left) return;
  PlatD3DSetTexture(gD3DDrawDevice, 0, gPanel.texture[half]);
  const float l = static_cast<float>(left), r = static_cast<float>(right);
  const float t = static_cast<float>(top), b = static_cast<float>(bottom);
  const D3DScreenVertex fan[4] = {Direct3DTexturedVertex(l, t, 0, 0), Direct3DTexturedVertex(l, b, 0, 1),
                                  Direct3DTexturedVertex(r, b, u1, 1), Direct3DTexturedVertex(r, t, u1, 0)};
  PlatD3DDrawPrimitive(gD3DDrawDevice, D3DPT_TRIANGLEFAN, fan, 4, 0);
}

// The panel at w x h over its record's place: larger videos are cut to the
// panel, narrower ones than a half draw the left quad only.
void DrawPanel(const VideoRecord* v, u32 w, u32 h) {
  w = std::min(w, kPanelWidth);
  h = std::min(h, kPanelRows);
  Direct3DSetTextureMode(1);
  Direct3DSetBlendMode(1);
  Direct3DSetFilterMode(1);
  // The record's y is the bottom edge of the panel, so the top lies h above it.
  const i32 top = v->y - static_cast<i32>(h);
  if (w <= kHalf) {
    Quad(0, v->x, v->x + static_cast<i32>(w), top, v->y, static_cast<float>(w) / kHalf);
    return;
  }
  Quad(0, v->x, v->x + static_cast<i32>(kHalf), top, v->y, 1.0f);
  // A width of 320 draws 256 pixels from the left half, then 64 from the right half with u1 at 64
  // / 256 = 0.25, which keeps texels and pixels one to one across.
  Quad(1, v->x + static_cast<i32>(kHalf), v->x + static_cast<i32>(w), top, v->y, static_cast<float>(w - kHalf) / kHalf);
}

}  // namespace

// Surfaces that already exist are kept, so repeated calls are harmless. The result is start moved
// past one 16-bit panel, 512 * 64 * 2 = 65536 bytes, for the caller's layout of texture memory.
u32 Direct3DCreateVideoTextures(u32 start) {
  for (u32 half = 0; half < 2; ++half) {
    if (!gPanel.staging[half] && !Direct3DCreateMemorySurface(&gPanel.staging[half], kHalf, kPanelRows))
      ERROR_HALT(__LINE__);
    if (!gPanel.texture[half] && !Direct3DCreateDeviceSurface(&gPanel.texture[half], kHalf, kPanelRows))
      ERROR_HALT(__LINE__);
  }
  return start + kPanelWidth * kPanelRows * 2;
}

void Direct3DReleaseVideoTextures() {
  for (u32 half = 0; half < 2; ++half) {
    if (gPanel.staging[half]) PlatD3DReleaseSurface(gPanel.staging[half]);
    if (gPanel.texture[half]) PlatD3DReleaseSurface(gPanel.texture[half]);
    // Cleared pointers let a later create make new surfaces, and make Upload and Quad skip the
    // panel meanwhile.
    gPanel.staging[half] = gPanel.texture[half] = nullptr;
  }
}

void Direct3DVideoOpen(const char* name, VideoRecord* v, u8 kind) {
  if (!v) return;
  if (WindowOpen() && !Direct3DIsGameScreen() && !Direct3DIsCutsceneDisplay()) Direct3DCreateVideoTextures(0);
  if (!Minimized()) {
    // The panel is blanked through to the textures first, so the last picture of an earlier video
    // does not show while the new one loads or if it fails to.
    std::fill(gPanel.pixels.begin(), gPanel.pixels.end(), 0);
    CopyToStaging();
    Upload();
  }
  v->kind = kind;
  if (kind == 'p') {
    std::vector<u8> picture(VIDEO_PICTURE_BYTES);
    u8 rgb[768];
    if (!VideoPictureLoad(name, picture.data(), rgb)) return;
    for (u32 y = 0; y < VIDEO_PICTURE_HEIGHT; ++y)
      for (u32 x = 0; x < VIDEO_PICTURE_WIDTH; ++x) {
        const u8* c = &rgb[picture[y * VIDEO_PICTURE_WIDTH + x] * 3];
        // Packs by truncation: 0xF8 keeps the top five bits, * 128 moves them to bits 10 to 14 and
        // * 4 to bits 5 to 9. The colour (255, 128, 8) gives 0x7C00 + 0x200 + 1 = 0x7E01.
        gPanel.pixels[y * kPanelWidth + x] = static_cast<u16>((c[0] & 0xF8) * 128 + (c[1] & 0xF8) * 4 + c[2] / 8);
      }
    if (!Minimized()) {
      CopyToStaging();
      Upload();
    }
  } else if (kind == 's' && !v->handle) {
    v->handle = VideoPanelOpen(name);
    // The player decodes straight into the panel's pixels, with a pitch of 1024 bytes, so the
    // vector must not be resized while a video is open.
    if (v->handle)
      PlatVideoToBuffer(v->handle, 0, 0, kPanelWidth * 2, kPanelRows, gPanel.pixels.data(), PLAT_VIDEO_BUFFER_555);
  }
}

void Direct3DVideoDrawFrame(VideoRecord* v) {
  if (!v) return;
  if (v->kind == 'p') {
    if (!Minimized()) DrawPanel(v, VIDEO_PICTURE_WIDTH, VIDEO_PICTURE_HEIGHT);
    return;
  }
  PlatVideoHandle* video = v->handle;
  if (v->kind != 's' || !video) return;
  // The size is read before the frame is handled, because closing after the last frame gives up
  // the handle while the panel is still drawn below.
  const u32 w = video->width, h = video->height;
  // Zero means the next frame is due. Otherwise nothing is decoded and the textures from the
  // previous frame are drawn again.
  if (PlatVideoWait(video) == 0) {
    if (!WindowOpen()) return;
    PlatVideoDoFrame(video);
    CopyToStaging();
    // After the last frame the video closes itself. That frame is still uploaded and drawn in this
    // call; later calls return early on the null handle.
    if (video->frameNum == video->frames) {
      Direct3DVideoClose(v);
    } else {
      PlatVideoNextFrame(video);
    }
    // While minimized the video keeps decoding and advancing, and just the upload and the drawing
    // are left out.
    if (!Minimized()) Upload();
  }
  if (!Minimized()) DrawPanel(v, w, h);
}

// Clearing the handle makes a second close do nothing. Pictures of kind 'p' own no handle and are
// left alone.
void Direct3DVideoClose(VideoRecord* v) {
  if (!v || v->kind != 's' || !v->handle) return;
  PlatVideoClose(v->handle);
  v->handle = nullptr;
}

PlatD3DSurface* Direct3DVideoTexture(u32 half) { return half < 2 ? gPanel.texture[half] : nullptr; }

D3DScreenVertex Direct3DTexturedVertex(float x, float y, float u, float v) {
  D3DScreenVertex p{};
  p.x = x, p.y = y, p.z = 0.5f, p.rhw = 1.0f;
  p.diffuse = 0xFFFFFFFFu;
  p.u = u, p.v = v;
  return p;
}
