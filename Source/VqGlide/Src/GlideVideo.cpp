// The Glide renderer's cutscenes (each frame copied into the locked front
// buffer as 32-bit words) and its video panel: a 512 x 64 picture in two
// 256 x 64 textures drawn as two quads. The board's textures are palette
// indices, so the panel's colours go through a remap to the game palette, as
// the software renderers' do.
#include <algorithm>
#include <cstring>
#include <vector>

#include "Corbel/Src/ErrorManager.h"
#include "Platform/PlatGlide.h"
#include "Platform/PlatLock.h"
#include "VqGlide/Src/Glide.h"
#include "VqGlide/Src/GlideLocal.h"
#include "media/VqVideoPlay.h"

namespace {

// The picture is twice as wide as one texture, so columns 0 to 255 and 256 to 511 are kept and
// drawn apart. Each half is 256 * 64 = 16384 one-byte texels.
constexpr u32 kPanelWidth = 512, kPanelRows = 64, kHalf = 256;
// The aspect is a power of two: 256 / 64 = 4 = 2^2.
constexpr i32 kAspect4x1 = 2;

// State shared by the still picture and the video. Decoded indices stay untouched in picture, and
// the remapped copies go to half, so a new palette can be applied to the same pixels. An open
// video holds a raw pointer into picture, so that vector must not be resized.
struct Panel {
  std::vector<u8> picture = std::vector<u8>(kPanelWidth * kPanelRows);  // sgbSmack8BitBuffer
  std::vector<u8> half[2] = {std::vector<u8>(kHalf * kPanelRows), std::vector<u8>(kHalf * kPanelRows)};
  u32 address[2] = {};
  bool placed = false;
  u8 remap[256] = {};
};
Panel gPanel;

bool Minimized() { return gGlide.minimized != 0; }
bool WindowOpen() { return gGlide.sgfWindowOpen != 0; }

// Runs as a cutscene hook, once per frame. The pause section is held across the lock, copy and
// unlock and is left on both paths; a refused lock skips the frame and returns false.
bool ShowFrame(PlatVideoHandle* movie, u32 x, u32 y) {
  if (!gGlide.pcsPause) ERROR_HALT(__LINE__);
  gGlide.pcsPause->Enter();
  GrLfbInfo info{};
  // The caller has to fill in the structure's size before grLfbLock.
  info.size = sizeof(GrLfbInfo);
  const bool locked = gGr.grLfbLock(GR_LFB_WRITE_ONLY, GR_BUFFER_FRONTBUFFER, GR_LFBWRITEMODE_8888,
                                    GR_ORIGIN_UPPER_LEFT, 0, &info) != 0;
  if (locked) {
    PlatMovieCopyToBuffer(movie, info.lfbPtr, info.strideInBytes, static_cast<u32>(gGlide.height), x, y,
                          PLAT_MOVIE_COPY_32);
    gGr.grLfbUnlock(GR_LFB_WRITE_ONLY, GR_BUFFER_FRONTBUFFER);
  }
  gGlide.pcsPause->Leave();
  return locked;
}

}  // namespace

void GlidePlayCutscene(const char* name, u32 mode, void (*callback)()) {
  // While minimised the cutscene is skipped altogether, callback included.
  if (gGlide.minimized) return;
  // Clearing and then swapping puts a black screen in front, since the frames are written straight
  // to the front buffer and may not cover it.
  gGr.grBufferClear(0, 0, 0);
  gGr.grBufferSwap(gGlide.settings && gGlide.settings->vsync ? 1 : 0);
  gGlide.cutscenePlaying = 1;
  const CutsceneHooks hooks{Minimized, WindowOpen, ShowFrame};
  VideoPlayCutscene(name, mode, callback, static_cast<u32>(gGlide.width), static_cast<u32>(gGlide.height), hooks);
  gGlide.cutscenePlaying = 0;
}

namespace {

// Both level fields are the same, so the texture has a single mip level. The data may be null
// where only the layout matters, as in Quad.
GrTexInfo HalfInfo(void* data) { return GrTexInfo{GR_LOD_LOG2_256, GR_LOD_LOG2_256, kAspect4x1, GR_TEXFMT_P_8, data}; }

// The remap from a picture's colours to the game palette.
void Remap(const u8 rgb[768]) {
  PaletteEntry game[256];
  for (u32 i = 0; i < 256; ++i) {
    // Palette words hold red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0xFF010203
    // becomes 1, 2, 3.
    const u32 c = gGlide.palette[i];
    game[i] = PaletteEntry{static_cast<u8>(c >> 16), static_cast<u8>(c >> 8), static_cast<u8>(c), 0};
  }
  VideoBuildRemap(rgb, game, gPanel.remap);
}

// Columns 0-255 to the left texture, 256-511 to the right, then downloaded.
void ConvertAndDownload() {
  for (u32 r = 0; r < kPanelRows; ++r)
    for (u32 c = 0; c < kHalf; ++c) {
      // The pitch changes from 512 to 256: at row 1, picture bytes 512 and 768 both go to index
      // 256, of the left and right halves.
      gPanel.half[0][r * kHalf + c] = gPanel.remap[gPanel.picture[r * kPanelWidth + c]];
      gPanel.half[1][r * kHalf + c] = gPanel.remap[gPanel.picture[r * kPanelWidth + kHalf + c]];
    }
  // The halves are converted regardless, but the upload needs both a texture address and an open
  // window.
  if (!gPanel.placed || !gGlide.sgfWindowOpen) return;
  for (u32 h = 0; h < 2; ++h) {
    const GrTexInfo info = HalfInfo(gPanel.half[h].data());
    gGr.grTexDownloadMipMap(GR_TMU0, gPanel.address[h], GR_MIPMAPLEVELMASK_BOTH, &info);
  }
}

void Quad(u32 h, float left, float right, float top, float bottom, float s1, float t1) {
  GrTexInfo info = HalfInfo(nullptr);
  gGr.grTexSource(GR_TMU0, gPanel.address[h], GR_MIPMAPLEVELMASK_BOTH, &info);
  GlideVertex quad[4] = {};
  const float xs[4] = {left, left, right, right}, ys[4] = {top, bottom, bottom, top};
  // The longer side spans 256 units for 256 texels, so coordinates here equal texels and s1 and t1
  // can be passed as pixel counts.
  const float ss[4] = {0, 0, s1, s1}, ts[4] = {0, t1, t1, 0};
  for (int k = 0; k < 4; ++k) {
    quad[k].x = xs[k];
    quad[k].y = ys[k];
    quad[k].q = 1.0f;
    quad[k].s = ss[k];
    quad[k].t = ts[k];
    quad[k].color = 0xFFFFFFFFu;
  }
  gGr.grDrawVertexArrayContiguous(GR_TRIANGLE_FAN, 4, quad, sizeof(GlideVertex));
}

// The banner at w x h: a video larger than the panel is cut to it, one
// narrower than a texture draws the left quad only.
void DrawBanner(const VideoRecord* v, u32 w, u32 h) {
  if (!gPanel.placed || !gGlide.sgfWindowOpen) return;
  w = std::min(w, kPanelWidth);
  h = std::min(h, kPanelRows);
  GlideSetColorMode(1);
  GlideSetAlphaMode(1);
  GlideSetFilterMode(2);
  GlideSetTextureUnit(0);
  // Keying is off so that picture pixels of the key colour are drawn as well.
  GlideChromakey(0);
  // The record's position is the lower left corner, so the banner extends upwards from y by the
  // height after cutting.
  const float x = static_cast<float>(v->x), y = static_cast<float>(v->y), top = y - static_cast<float>(h);
  const float t1 = static_cast<float>(h);
  if (w <= kHalf) {
    Quad(0, x, x + static_cast<float>(w), top, y, static_cast<float>(w), t1);
  } else {
    // At a width of 468 the left quad takes 256 columns and the right one the remaining 212.
    Quad(0, x, x + kHalf, top, y, kHalf, t1);
    Quad(1, x + kHalf, x + static_cast<float>(w), top, y, static_cast<float>(w - kHalf), t1);
  }
  GlideChromakey(1);
}

}  // namespace

u32 GlideVideoPlaceTextures(u32 start, u32 alignment) {
  const u32 block = GlideAlignBlock(kHalf * kPanelRows * 2, alignment);
  // Rounds the start up: 100 at an alignment of 8 becomes 104. An alignment of 0 or 1 leaves it
  // alone and avoids dividing by zero.
  const u32 first = alignment > 1 ? (start + alignment - 1) / alignment * alignment : start;
  gPanel.address[0] = first;
  gPanel.address[1] = first + block;
  gPanel.placed = true;
  // The padding before the first texture is included, so start plus this value is the first free
  // address.
  return first - start + 2 * block;
}

void GlideVideoOpen(const char* name, VideoRecord* v, u8 kind) {
  if (!v) return;
  // Blanks the picture and the remap and uploads the result, so that the previous panel's image
  // does not show until new pixels arrive.
  std::fill(gPanel.picture.begin(), gPanel.picture.end(), 0);
  std::fill(std::begin(gPanel.remap), std::end(gPanel.remap), 0);
  if (!Minimized()) ConvertAndDownload();
  v->kind = kind;
  if (kind == 'p') {
    std::vector<u8> picture(VIDEO_PICTURE_BYTES);
    u8 rgb[768];
    if (!VideoPictureLoad(name, picture.data(), rgb)) {
      GlideVideoClose(v);
      v->kind = 0;
      return;
    }
    // Rows move from a pitch of 468 to one of 512.
    for (u32 r = 0; r < VIDEO_PICTURE_HEIGHT; ++r)
      std::memcpy(&gPanel.picture[r * kPanelWidth], &picture[r * VIDEO_PICTURE_WIDTH], VIDEO_PICTURE_WIDTH);
    Remap(rgb);
    // Columns 468 to 511 keep the zeros from the clearing above, since each row fills only the
    // first 468.
    ConvertAndDownload();
  } else if (kind == 's' && !v->handle) {
    v->handle = VideoPanelOpen(name);
    if (!v->handle) {
      v->kind = 0;
      return;
    }
    // From here the decoder writes directly into the shared picture at a pitch of 512. No frame is
    // decoded yet; that happens in GlideVideoDrawFrame.
    PlatVideoToBuffer(v->handle, 0, 0, kPanelWidth, kPanelRows, gPanel.picture.data(), 0);
  }
}

// Called once per redraw. A still is simply drawn again; a video decodes a frame when one is due
// and otherwise repeats the textures it has.
void GlideVideoDrawFrame(VideoRecord* v) {
  if (!v) return;
  if (v->kind == 'p') {
    if (!Minimized()) DrawBanner(v, VIDEO_PICTURE_WIDTH, VIDEO_PICTURE_HEIGHT);
    return;
  }
  PlatVideoHandle* video = v->handle;
  if (v->kind != 's' || !video) return;
  // Size and palette are copied out first because the handle may be closed below, while the banner
  // still has to be drawn afterwards.
  const u32 w = video->width, h = video->height;
  if (PlatVideoWait(video) == 0) {
    if (!WindowOpen()) return;
    u8 rgb[768];
    std::memcpy(rgb, video->palette, sizeof(rgb));
    PlatVideoDoFrame(video);
    // The last frame closes the video but is still converted and drawn in this call. The next call
    // finds kind 0 and returns, so a video plays once.
    if (video->frameNum == video->frames) {
      GlideVideoClose(v);
    } else {
      PlatVideoNextFrame(video);
    }
    // A minimised video keeps advancing; only the conversion and drawing are left out.
    if (!Minimized()) {
      Remap(rgb);
      ConvertAndDownload();
    }
  }
  if (!Minimized()) {
    DrawBanner(v, w, h);
    DrawBanner(v, VIDEO_PICTURE_WIDTH, VIDEO_PICTURE_HEIGHT);
  }
}

void GlideVideoClose(VideoRecord* v) {
  if (!v) return;
  // Only a video owns a handle to close. Resetting the handle and kind makes a second close do
  // nothing.
  if (v->kind == 's' && v->handle) PlatVideoClose(v->handle);
  v->handle = nullptr;
  v->kind = 0;
}
