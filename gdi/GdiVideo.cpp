// The windowed software renderer's panel videos. Cinematics are not played in
// a window.
#include "Corbel/Src/LogManager.h"
#include "gdi/GdiRenderer.h"
#include "media/VqVideoPlay.h"

namespace {

SoftwarePanel gPanel(true);

}  // namespace

void GdiPlayCutscene(const char*, u32, void (*)()) { LogPrintf("Video: cutscene skipped (renderer 1)"); }

void GdiVideoOpen(const char* name, VideoRecord* video, u8 kind) {
  gPanel.Open(name, video, kind, GdiPanelTarget().palette);
}

void GdiVideoDrawFrame(VideoRecord* video) { gPanel.DrawFrame(video, GdiPanelTarget()); }

void GdiVideoClose(VideoRecord* video) { gPanel.Close(video); }
