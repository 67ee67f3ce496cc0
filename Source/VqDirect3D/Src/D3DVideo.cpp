// The Direct3D renderer's cutscene player: frames copied straight into the
// primary surface under the frame section.
#include <cstdlib>

#include "Corbel/Src/ErrorManager.h"
#include "Platform/PlatD3D.h"
#include "Platform/PlatLock.h"
#include "VqDirect3D/Src/D3DLocal.h"
#include "VqDirect3D/Src/Direct3D.h"
#include "media/VqVideoPlay.h"

namespace {

bool Minimized() { return Direct3DIsMinimized() != 0; }
bool WindowOpen() { return Direct3DIsDisplayOpen() != 0; }

u32 CopyFormat(const PlatD3DPixelFormat& f) {
  if (f.bitCount == 32) return PLAT_MOVIE_COPY_32;
  if (f.bitCount == 24) return PLAT_MOVIE_COPY_24;
  return f.greenMask == 0x3E0 ? PLAT_MOVIE_COPY_555 : PLAT_MOVIE_COPY_565;
}

bool ShowFrame(PlatVideoHandle* movie, u32 x, u32 y) {
  PlatCritSect* pause = Direct3DPauseSection();
  if (!pause) ERROR_HALT(__LINE__);
  PlatD3DSurface* primary = Direct3DPrimary();
  pause->Enter();
  PlatD3DSurfaceDesc desc;
  const bool locked = primary && PlatD3DLock(primary, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY) == D3D_OK;
  if (locked) {
    PlatMovieCopyToBuffer(movie, desc.surface, static_cast<u32>(desc.pitch), desc.height, x, y,
                          CopyFormat(desc.format));
    PlatD3DUnlock(primary);
  }
  pause->Leave();
  return locked;
}

}  // namespace

void Direct3DPlayBinkFile(const char* name, u32 mode, void (*callback)()) {
  const CutsceneHooks hooks{Minimized, WindowOpen, ShowFrame};
  const CutsceneResult played = VideoPlayCutscene(name, mode, callback, static_cast<u32>(gD3DScreenWidth),
                                                  static_cast<u32>(gD3DScreenHeight), hooks);
  if (played.quit) std::exit(-1);
}
