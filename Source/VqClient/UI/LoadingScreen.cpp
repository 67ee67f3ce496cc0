/*
 * Shows the loading picture with its own palette, frame by frame, and splits physical memory into
 * budgets at startup. UILoadingScreenStart loads palette and picture, UILoadingScreenDraw paints
 * the current frame and moves on when told to, and UILoadingScreenEnd frees the picture and brings
 * the act palette back. All of them share gScreen, whose palette act has to be set before the end.
 * The memory part stands apart: UIMemoryBudgetCompute does the sums and UIMemoryBudgetInit applies
 * the sound share or ends the program.
 */
#include "VqClient/UI/LoadingScreen.h"

#include <cstdio>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/SysInfo.h"
#include "Platform/PlatProcess.h"
#include "VqClient/CORE/ClientArchive.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/CORE/ClientMouse.h"
#include "VqClient/ENGINE/GfxCof.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/Sound/SoundCache.h"
#include "VqClient/UI/AutomapDraw.h"
#include "VqClient/UI/UIPanels.h"
#include "VqWin/Src/VqWinPalette.h"
#include "media/VqCMPCel.h"
#include "media/VqGfx.h"

namespace {

struct LoadingScreen {
  CelFile* picture;
  i32 frame;
  u32 active;
  u32 paletteAct;
  // Taken once at the start: set when the client was already loading, and it hides the progress
  // bar.
  u32 noProgress;
  bool coloursKnown;
  // Palette indexes, looked up on the first bar drawn and kept from then on.
  u8 dark, yellow;
  // Never reset, so the retry on each drawn frame doesn't fill the log.
  bool missingLogged;
};
LoadingScreen gScreen{nullptr, 0, 0, 0, 0, false, 0, 0, false};

// Must stay above the 11534336 bytes taken off in UIMemoryBudgetCompute, or that unsigned
// subtraction would wrap.
constexpr u64 kMinimumMemory = 23580672;
constexpr u32 kMb = 1048576;

// Compares in 64 bits and narrows only a value known to lie within the limits.
u32 Clamp(u64 value, u32 low, u32 high) { return value < low ? low : value > high ? high : static_cast<u32>(value); }

}  // namespace

void UILoadLoadingPalette() {
  if (!gpGfxRenderer) return;  // no screen to colour
  char dat[260], pl2[260];
  std::snprintf(dat, sizeof(dat), "%s\\Palette\\Loading\\pal.dat", "DATA\\GLOBAL");
  std::snprintf(pl2, sizeof(pl2), "%s\\Palette\\Loading\\pal.pl2", "DATA\\GLOBAL");
  VqWinLoadPalette(dat, pl2);
}

void UILoadingScreenStart() {
  // Comes before the palette load, because ending an earlier screen puts the act palette back and
  // would undo it.
  UILoadingScreenEnd();
  UILoadLoadingPalette();
  char path[260];
  if (StringTableGetLanguage() != 0) std::snprintf(path, sizeof(path), "%s\\UI\\LoadingScreen", "DATA\\LOCAL");
  else std::snprintf(path, sizeof(path), "%s\\UI\\Loading\\Loadingscreen", "DATA\\GLOBAL");
  gScreen.picture = LoadArchiveFile(path, 0);
  if (!gScreen.picture && !gScreen.missingLogged) {
    LogPrintf("loading picture %s cannot be loaded; the loading screen stays black", path);
    gScreen.missingLogged = true;
  }
  gScreen.frame = 0;
  gScreen.active = 1;
  UploadProgressSet(0, 0);
  gScreen.noProgress = ClientIsLoading() ? 1 : 0;
}

// A minimised window or a scene that can't begin skips the drawing, but the frame still advances.
void UILoadingScreenDraw(u32 advance) {
  const bool minimised = VqGfxUpdateMinimized() != 0;
  if (!minimised && gpGfxRenderer && BeginScene(1, 0, 0, 0)) {
    VqWinPaletteFadeStep();
    // A picture missing again after the second start leaves the frame black
    // (the start logged it): a data file never stops the game.
    if (!gScreen.picture) UILoadingScreenStart();
    i32 w = 640, h = 480;
    ClientGetScreenSize(&w, &h);
    const u32 type = ClientGetGameType();
    if (type >= 6 && type <= 9 && !gScreen.noProgress) {
      if (!gScreen.coloursKnown) {
        gScreen.dark = VqWinGetNearestPaletteIndex(96, 0, 0);
        gScreen.yellow = VqWinGetNearestPaletteIndex(255, 255, 0);
        gScreen.coloursKnown = true;
      }
      // The yellow border is 2 pixels wider than the 256 x 16 bar on each side.
      GfxDrawRectangle(w / 2 - 130, h / 2 + 158, 260, 20, gScreen.yellow, 1);
      GfxDrawRectangle(w / 2 - 128, h / 2 + 160, 256, 16, 0, 5);
      // The progress is used directly as a width in pixels, so 256 fills the bar.
      const i32 progress = UploadProgressGet();
      if (progress != 0) GfxDrawRectangle(w / 2 - 128, h / 2 + 160, progress, 16, gScreen.dark, 5);
    }
    const u32 frames = gScreen.picture ? VqCMPCelFileGetFramesPerDir(gScreen.picture) : 0;
    if (frames > 0) {
      // The counter may have run past the end; the last picture then stays up. With 10 frames, 10
      // becomes 9.
      if (gScreen.frame > static_cast<i32>(frames) - 1) gScreen.frame = static_cast<i32>(frames) - 1;
      if (gScreen.frame < 0) gScreen.frame = 0;
      CelContext context{};
      context.hCel = gScreen.picture;
      context.nFrame = static_cast<u32>(gScreen.frame);
      DrawImage(&context, w / 2 - 128, h / 2 + 128, 0xFFFFFFFFu, 5, nullptr);
    }
    VqGfxEndFrameUnpaced();
    ClientResetMouseState();
    ClientClearMouseHeld();
  }
  if (advance == 1) ++gScreen.frame;
}

void UILoadingScreenEnd() {
  if (gScreen.picture) {
    FreeArchiveFile(gScreen.picture);
    gScreen.picture = nullptr;
    // The palette comes back before the automap and panel colours are set up again.
    if (gpGfxRenderer) VqWinLoadActPalette(static_cast<u8>(gScreen.paletteAct));
    AutomapInitColors();
    UIPanelsUpdateColors();
  }
  gScreen.picture = nullptr;
  gScreen.active = 0;
}

// Unlike the end, this frees the picture without touching palette or colours.
void UILoadingScreenFree() {
  if (gScreen.picture) FreeArchiveFile(gScreen.picture);
  gScreen.picture = nullptr;
  gScreen.active = 0;
}

u32 UILoadingScreenIsActive() { return gScreen.active; }
// Acts count from 0 to 4; other values fall back to 0. The palette itself changes at the next end.
void UISetPaletteAct(u32 act) { gScreen.paletteAct = act < 5 ? act : 0; }
i32 UILoadingScreenGetFrame() { return gScreen.frame; }
CelFile* UILoadingScreenGetPicture() { return gScreen.picture; }

// Returns false below the minimum and leaves out untouched; out may be null when only the answer
// matters.
bool UIMemoryBudgetCompute(u64 physical, u32 reserve, UIMemoryBudget* out) {
  if (physical < kMinimumMemory) return false;
  const u64 available = physical - 11534336;
  UIMemoryBudget b{};
  b.available = Clamp(available, 0, 0xFFFFFFFFu);
  b.sound = Clamp(available / 10, 3145728, 5242880);
  i64 rest = static_cast<i64>(available) - b.sound;
  if (reserve == 1) {
    b.reserved = 6291456;
    rest -= b.reserved;
  }
  // With 134217728 bytes and no reserve, 122683392 are available, sound takes its limit of
  // 5242880, and (117440512 - 2097152) / 3 gives a cache of 38447786. At the minimum with the
  // reserve 512000 remain before the division, so the sum never goes negative.
  const i64 cache = (rest - 2097152) / 3;
  b.spriteCache = cache < 25165824 ? 25165824 : cache > 67108864 ? 67108864 : static_cast<u32>(cache);
  if (out) *out = b;
  return true;
}

void UIMemoryBudgetInit(void*, u32 reserve) {
  if (!SysGetSystemInfo()) SysFillSystemInfo();
  const SysInfoRecord* info = SysGetSystemInfo();
  if (!info) ERROR_HALT(__LINE__);
  // The second field serves only when the first is 0.
  const u64 physical = info->totalPhysicalBytes ? info->totalPhysicalBytes : info->totalPhysicalMemory;
  UIMemoryBudget b{};
  if (!UIMemoryBudgetCompute(physical, reserve, &b)) {
    LogPrintf("This machine doesn't have enough physical memory (> %.2f MB) for minimal performance!",
              static_cast<double>(physical) * (1.0 / kMb));
    // Flushed first so that the reason is written before the process ends.
    LogFlush();
    PlatExitProcess(-1);
  }
  SoundSetMemoryBudget(b.sound);
  // The sprite codec keeps the cache it was started with by the window
  // library; the unit graphics start with the panels.
  LogPrintf("memory budget: sound %u, sprite cache %u of %u bytes", b.sound, b.spriteCache, b.available);
}
