// The Glide renderer's cutscenes: each frame is copied into the locked front
// buffer as 32-bit words.
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Platform/PlatGlide.h"
#include "Platform/PlatLock.h"
#include "VqGlide/Src/Glide.h"
#include "VqGlide/Src/GlideLocal.h"
#include "media/VqVideoPlay.h"

namespace {

bool Minimized() { return gGlide.minimized != 0; }
bool WindowOpen() { return gGlide.sgfWindowOpen != 0; }

bool ShowFrame(PlatVideoHandle* movie, u32 x, u32 y) {
  if (!gGlide.pcsPause) ERROR_HALT(__LINE__);
  gGlide.pcsPause->Enter();
  GrLfbInfo info{};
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
  if (gGlide.minimized) return;
  gGr.grBufferClear(0, 0, 0);
  gGr.grBufferSwap(gGlide.settings && gGlide.settings->vsync ? 1 : 0);
  gGlide.cutscenePlaying = 1;
  const CutsceneHooks hooks{Minimized, WindowOpen, ShowFrame};
  VideoPlayCutscene(name, mode, callback, static_cast<u32>(gGlide.width), static_cast<u32>(gGlide.height), hooks);
  gGlide.cutscenePlaying = 0;
}
