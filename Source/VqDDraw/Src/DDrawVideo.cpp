// The full-screen software renderer's panel videos and cutscenes.
#include <cstdlib>

#include "Corbel/Src/ErrorManager.h"
#include "Platform/PlatLock.h"
#include "VqDDraw/Src/DDraw.h"
#include "VqDDraw/Src/Raster.h"
#include "media/VqVideoPlay.h"

namespace {

SoftwarePanel gPanel(false);

// Built anew for each drawn frame, as gpFrameBuffer is null between frames and the size follows
// the open display.
SoftwarePanelTarget Target() {
  SoftwarePanelTarget t;
  t.minimized = DDrawIsMinimized();
  t.windowOpen = DDrawIsWindowOpen();
  t.frame = gpFrameBuffer;
  t.width = gnBufferWidth;
  t.height = gnBufferHeight;
  t.palette = DDrawKeptPalette();
  return t;
}

bool Minimized() { return DDrawIsMinimized(); }
bool WindowOpen() { return DDrawIsWindowOpen(); }

// Follows the surface's depth: any depth other than 32 or 24 counts as 565, which covers the
// 16-bit cutscene display.
u32 CopyFormat(u32 bits) {
  return bits == 32 ? PLAT_MOVIE_COPY_32 : bits == 24 ? PLAT_MOVIE_COPY_24 : PLAT_MOVIE_COPY_565;
}

// The frame goes straight onto the cutscene display's primary surface.
bool ShowFrame(PlatVideoHandle* movie, u32 x, u32 y) {
  PlatCritSect* pause = DDrawPauseSection();
  if (!pause) ERROR_HALT(__LINE__);
  PlatDDSurface* primary = DDrawPrimarySurface();
  pause->Enter();
  PlatDDSurfaceDesc desc{};
  // A missing primary or a failed lock shows no frame and returns false; the pause section is left
  // either way.
  const bool locked = primary && PlatDDLock(primary, nullptr, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY) == DD_OK;
  if (locked) {
    PlatMovieCopyToBuffer(movie, desc.surface, static_cast<u32>(desc.pitch), desc.height, x, y,
                          CopyFormat(desc.bitsPerPixel));
    PlatDDUnlock(primary, nullptr);
  }
  pause->Leave();
  return locked;
}

}  // namespace

void DDrawVideoOpen(const char* name, VideoRecord* video, u8 kind) {
  gPanel.Open(name, video, kind, DDrawKeptPalette());
}

void DDrawVideoDrawFrame(VideoRecord* video) { gPanel.DrawFrame(video, Target()); }

void DDrawVideoClose(VideoRecord* video) { gPanel.Close(video); }

// Needs an open display, as a missing primary surface halts. While minimised it does nothing.
void DDrawPlayCutscene(const char* name, u32 mode, void (*callback)()) {
  if (DDrawIsMinimized()) return;
  DDrawSetCutscenePlaying(1);
  PlatDDSurface* primary = DDrawPrimarySurface();
  if (!primary) ERROR_HALT(__LINE__);
  // Blackens the screen, so that nothing earlier stays around the movie. If that fails, the
  // playing mark is taken back and the movie is not started.
  const PlatDDResult r = PlatDDBlt(primary, nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, 0);
  if (r != DD_OK) {
    DDrawLogError("Cutscene clearing blit failed!", r);
    DDrawSetCutscenePlaying(0);
    return;
  }
  const CutsceneHooks hooks{Minimized, WindowOpen, ShowFrame};
  const CutsceneResult played = VideoPlayCutscene(name, mode, callback, static_cast<u32>(gnBufferWidth),
                                                  static_cast<u32>(gnBufferHeight), hooks);
  DDrawSetCutscenePlaying(0);
  // exit runs the hook that DDrawOpenDisplay registered, which closes the display; the playing
  // mark is already cleared by then.
  if (played.quit) std::exit(-1);
}
