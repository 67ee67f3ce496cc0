/*
 * Provides two renderers for tests. The memory renderer keeps 8-bit frames and a palette in plain
 * buffers, carries out clears and solid fills, and leaves most other drawing slots empty. The
 * recording renderer wraps it: a call is written to a text log with its arguments and result, and
 * is passed on unless a script makes it fail. Both share one global state, so a test should begin
 * with a reset, on the thread that holds any open scene. A scene holds a lock from its beginning
 * to its end, which keeps another thread from changing the minimized state in between.
 */
#include "media/testing/VqGfxTestRenderers.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <type_traits>

#include "Corbel/Src/ErrorManager.h"
#include "Platform/PlatDisplay.h"
#include "media/VqCMPCel.h"
#include "media/VqCMPTile.h"

namespace vqgfxtest {

// Indexed by a member's position in RendererInterface, so the order must follow that struct; a
// misplaced name would mislabel the log.
const char* const kSlotNames[RENDERER_SLOT_COUNT] = {
    "Initialize",         "OpenDisplay",          "Shutdown",          "CreateDisplay",
    "ReleaseDisplay",     "SetMinimized",         "BeginScene",        "EndScene",
    "PresentFrame",       "SetResolution",        "ReadFrameBuffer",   "SetFullScreen",
    "SetOption",          "SetCutsceneMode",      "PlayCutscene",      "IsCutscenePlaying",
    "VideoOpen",          "VideoDrawFrame",       "VideoClose",        "GetCacheStats",
    "GetScreenSize",      "SetViewScale",         "SetGamma",          "IsGammaSupported",
    "PerspectiveSetCenter", "PerspectiveProject", "PerspectiveProjectScaled", "PerspectiveResetScale",
    "SetPalette",         "SetColorTables",       "SetAmbientColor",   "DrawFloorBlock",
    "DrawImagePerspective", "DrawImage",          "DrawImageRecolored", "DrawImageRows",
    "DrawShadow",         "DrawImageOutline",     "DrawImageClipped",  "DrawTile",
    "DrawTileAlpha",      "DrawTileBlended",      "DrawDiamondFrame",  "DrawRectFrame",
    "FillRectSolid",      "DrawDot",              "DrawFilledRect",    "DrawFilledRectAlpha",
    "DrawLine",           "ClearScreen",          "DebugPrintf",       "DebugDrawLightGrid",
    "DrawRawBlock",       "FlushTextureCaches",
};

// A mode outside the table is ignored. The pointer is stored as given, so the table must outlive
// its use.
void InstallRenderer(VideoMode mode, RendererInterface* table) {
  if (mode < VIDEO_MODE_COUNT) RendererModeTable[mode] = table;
}

void ClearRenderers() {
  for (RendererInterface*& row : RendererModeTable) row = nullptr;
}

// ---- memory renderer ----------------------------------------------------------------

namespace {

constexpr i32 kPanelRows = 47;  // the control panel kept by a partial clear

// A resolution of -1 means no display; otherwise it selects one of the three frames. sceneDepth
// counts the scenes that still hold gPause.
struct Memory {
  FrontDisplaySettings* settings = nullptr;
  SoftwareBlitCallbacks* callbacks = nullptr;
  std::vector<u8> frames[3];
  i32 resolution = -1;
  u32 minimized = 0;
  PaletteEntry palette[256] = {};
  const u8* tables[COLOR_TABLE_COUNT] = {};
  bool haveTables = false;
  u32 presents = 0;
  u32 sceneDepth = 0;
  PlatHwnd window = 0;
};
Memory gMem;
// Recursive, so a thread may nest scenes or change the minimized state inside its own scene
// without blocking itself.
std::recursive_mutex gPause;
PresentHook gPresentHook = nullptr;

// Id 0 is 640 x 480; ids 1 and 2 are both 800 x 600.
i32 Width(i32 id) { return id == 0 ? 640 : 800; }
i32 Height(i32 id) { return id == 0 ? 480 : 600; }

// Null without a display, which the functions that touch pixels test for.
u8* Frame() { return gMem.resolution < 0 ? nullptr : gMem.frames[gMem.resolution].data(); }

// Tells the blitter where to draw, or that there is no frame. It must run again whenever the
// frame's buffer is replaced, because the blitter was given a raw pointer.
void Target() {
  if (gMem.callbacks && gMem.callbacks->SetBlitTarget) {
    if (Frame())
      gMem.callbacks->SetBlitTarget(Frame(), static_cast<u32>(Width(gMem.resolution)),
                                    static_cast<u32>(Height(gMem.resolution)), 0);
    else
      gMem.callbacks->SetBlitTarget(nullptr, 0, 0, 0);
  }
}

// A bad id is refused before any state changes. The order matters: the resolution selects the
// frame that Target passes on, and assign may move the pixels, so Target comes last.
bool Attach(u32 id) {
  if (id > 2) return false;
  gMem.resolution = static_cast<i32>(id);
  gMem.frames[id].assign(static_cast<std::size_t>(Width(id)) * Height(id), 0);
  Target();
  return true;
}

// Clears from the top down; zero or negative rows clear nothing.
void ClearRows(i32 rows) {
  u8* f = Frame();
  if (f && rows > 0) std::memset(f, 0, static_cast<std::size_t>(rows) * Width(gMem.resolution));
}

// Equal edges are accepted, so an empty rectangle passes; null or reversed edges halt.
void CheckRect(const GfxRect* r) {
  if (!r || r->left > r->right || r->top > r->bottom) ERROR_HALT(__LINE__);
}

u32 MInitialize(void*) { return 1; }
// Only the pointers are kept, so the callbacks must stay valid until they are replaced or the
// renderer is reset.
u32 MOpenDisplay(FrontDisplaySettings* s, SoftwareBlitCallbacks* c) {
  gMem.settings = s;
  gMem.callbacks = c;
  return 1;
}
u32 MShutdown() {
  gMem.resolution = -1;
  return 1;
}
u32 MCreateDisplay(PlatHwnd window, u32 id) {
  gMem.window = window;
  return Attach(id) ? 1 : 0;
}
u32 MReleaseDisplay() {
  // Set before Target runs, so that the blitter receives a null target and not the old frame.
  gMem.resolution = -1;
  gMem.window = 0;
  Target();
  return 1;
}
void MSetMinimized(PlatHwnd, u32, u32 minimized) {
  // Waits for a scene on another thread to end, so the flag cannot change in the middle of it.
  std::lock_guard<std::recursive_mutex> lock(gPause);
  gMem.minimized = minimized;
}
// On success the lock is still held on return, and MEndScene must release it on the same thread.
// When minimized it returns 0 with no lock taken and no scene counted.
u32 MBeginScene(u32 clear, u8, u8, u8) {
  if (gMem.minimized) return 0;
  gPause.lock();
  ++gMem.sceneDepth;
  // Leaves the bottom 47 rows alone: at 640 x 480 the upper 433 rows are cleared.
  if (clear && Frame()) ClearRows(Height(gMem.resolution) - kPanelRows);
  return 1;
}
u32 MEndScene() {
  // An end without a matching beginning does nothing, so the lock is not released more often than
  // it was taken.
  if (gMem.sceneDepth) {
    --gMem.sceneDepth;
    gPause.unlock();
  }
  return 1;
}
// The frame goes to the window as the windowed renderer's would; a window
// without a picture (the front's tests) shows nothing.
u32 MPresentFrame() {
  // Counted before the frame is looked at, so presents without a display count too.
  ++gMem.presents;
  if (!Frame()) return 1;
  i32 w = Width(gMem.resolution), h = Height(gMem.resolution);
  // The hook sees the frame whether or not there is a window, and before the window does.
  if (gPresentHook) gPresentHook(Frame(), w, h, gMem.palette);
  if (gMem.window) {
    PlatPaletteEntry palette[256];
    for (u32 i = 0; i < 256; ++i)
      palette[i] = PlatPaletteEntry{gMem.palette[i].red, gMem.palette[i].green, gMem.palette[i].blue, 0};
    PlatDisplayPresent(gMem.window, Frame(), static_cast<u32>(w), static_cast<u32>(h), static_cast<u32>(w), palette);
  }
  return 1;
}
// The picture is not carried over: the new frame starts filled with index 0, even when the id is
// the current one.
u32 MSetResolution(PlatHwnd window, u32 id) {
  gMem.window = window;
  return Attach(id) ? 1 : 0;
}
// rgb needs three bytes a pixel: 921600 at 640 x 480 and 1440000 at 800 x 600. The palette is
// applied as it is at the time of the call.
u32 MReadFrameBuffer(u8* rgb) {
  const u8* f = Frame();
  if (!f || !rgb) return 0;
  std::size_t n = static_cast<std::size_t>(Width(gMem.resolution)) * Height(gMem.resolution);
  for (std::size_t i = 0; i < n; ++i) {
    const PaletteEntry& e = gMem.palette[f[i]];
    rgb[i * 3] = e.red;
    rgb[i * 3 + 1] = e.green;
    rgb[i * 3 + 2] = e.blue;
  }
  return 1;
}
// The slots without an effect still need a function, because the recording renderer calls through
// this table. Those with a result report 0 or null.
u32 MSetFullScreen(u32) { return 0; }
u32 MSetOption(u32, std::uintptr_t) { return 0; }
u32 MSetCutsceneMode() { return 0; }
void MPlayCutscene(const char*, u32, void (*)()) {}
u32 MIsCutscenePlaying() { return 0; }
void MVideoOpen(const char*, VideoRecord*, u8) {}
void MVideoDrawFrame(VideoRecord*) {}
void MVideoClose(VideoRecord*) {}
RendererCacheStats* MGetCacheStats() { return nullptr; }
void MGetScreenSize(i32* w, i32* h) {
  // Without a display this answers 640 x 480, while MemoryWidth and MemoryHeight answer 0.
  i32 id = gMem.resolution < 0 ? 0 : gMem.resolution;
  if (w) *w = Width(id);
  if (h) *h = Height(id);
}
void MSetViewScale(i32) {}
void MSetGamma(u32) {}
u32 MIsGammaSupported() { return 0; }
void MPerspectiveSetCenter(i32, i32) {}
void MPerspectiveProject(i32, i32, i32, i32*, i32*) {}
i32 MPerspectiveProjectScaled(i32, i32, i32, i32*, i32*, u32) { return 0; }
void MPerspectiveResetScale() {}
void MSetPalette(const PaletteEntry* p) {
  // Copies 256 entries; pixels already drawn change colour at the next present or read, since
  // frames store indices.
  if (p) std::memcpy(gMem.palette, p, sizeof(gMem.palette));
}
void MSetColorTables(const u8* const* t) {
  if (!t) return;
  // Copies the COLOR_TABLE_COUNT pointers, not the tables behind them, which must stay alive as
  // long as they are used.
  std::memcpy(gMem.tables, t, sizeof(gMem.tables));
  gMem.haveTables = true;
}
void MSetAmbientColor(u8, u8, u8) {}
u32 MDrawFloorBlock(TileHandle*, const void*, i32, i32, i32, i32, u8, u32, u32) { return 0; }
u32 MDrawImagePerspective(CelContext*, i32, i32, u32, u32, u32, const u8*) { return 0; }
u32 MDrawImage(CelContext*, i32, i32, u32, u32, const u8*) { return 0; }
u32 MDrawImageRecolored(CelContext*, i32, i32, u32, u32, u32) { return 0; }
void MDrawImageRows(CelContext*, i32, i32, i32, i32, u32) {}
void MDrawShadow(CelContext*, i32, i32) {}
void MDrawImageOutline(CelContext*, i32, i32, u8) {}
void MDrawImageClipped(CelContext*, i32, i32, const GfxClipRect*, u32) {}
u32 MDrawTile(TileHandle*, i32, i32, const u32*, u32) { return 0; }
u32 MDrawTileAlpha(TileHandle*, i32, i32, const u32*, u32, u8) { return 0; }
u32 MDrawTileBlended(TileHandle*, i32, i32, u8, u32) { return 0; }
void MDrawDiamondFrame(const GfxRect* r, u8) { CheckRect(r); }
void MDrawRectFrame(const GfxRect* r, u8) { CheckRect(r); }
void MFillRectSolid(GfxRect* r, u8 color) {
  // Checked before the frame, so a bad rectangle halts even without a display.
  CheckRect(r);
  u8* f = Frame();
  if (!f) return;
  i32 w = Width(gMem.resolution), h = Height(gMem.resolution);
  // Right and bottom are exclusive. A rectangle from -10 to 20 is clipped to columns 0 to 19; one
  // wholly outside the frame fills nothing.
  i32 left = r->left < 0 ? 0 : r->left, top = r->top < 0 ? 0 : r->top;
  i32 right = r->right > w ? w : r->right, bottom = r->bottom > h ? h : r->bottom;
  for (i32 y = top; y < bottom; ++y)
    if (right > left) std::memset(f + static_cast<std::size_t>(y) * w + left, color, static_cast<std::size_t>(right - left));
}
void MDrawDot(const GfxPoint*, u8, u8) {}
void MDrawFilledRect(i32, i32, i32, i32, u8, u32) {}
void MDrawFilledRectAlpha(i32, i32, i32, i32, u8, u8) {}
void MDrawLine(i32, i32, i32, i32, u8, u8) {}
void MClearScreen(u32 keepPanel) {
  // With keepPanel the bottom 47 rows survive; without it the full height is cleared.
  if (Frame()) ClearRows(Height(gMem.resolution) - (keepPanel ? kPanelRows : 0));
}
void MDebugPrintf(i32, i32, const char*, va_list) {}
void MDebugDrawLightGrid(const u8*, const u8*, i32, i32) {}
void MDrawRawBlock(i32, i32) {}
void MFlushTextureCaches() {}

// Filled by position, so the order must follow RendererInterface. Neighbours with the same
// signature could be swapped without an error from the compiler.
RendererInterface gMemoryTable = {
    MInitialize,       MOpenDisplay,        MShutdown,         MCreateDisplay,      MReleaseDisplay,
    MSetMinimized,     MBeginScene,         MEndScene,         MPresentFrame,       MSetResolution,
    MReadFrameBuffer,  MSetFullScreen,      MSetOption,        MSetCutsceneMode,    MPlayCutscene,
    MIsCutscenePlaying, MVideoOpen,         MVideoDrawFrame,   MVideoClose,         MGetCacheStats,
    MGetScreenSize,    MSetViewScale,       MSetGamma,         MIsGammaSupported,   MPerspectiveSetCenter,
    MPerspectiveProject, MPerspectiveProjectScaled, MPerspectiveResetScale, MSetPalette, MSetColorTables,
    MSetAmbientColor,  MDrawFloorBlock,     MDrawImagePerspective, MDrawImage,      MDrawImageRecolored,
    MDrawImageRows,    MDrawShadow,         MDrawImageOutline, MDrawImageClipped,   MDrawTile,
    MDrawTileAlpha,    MDrawTileBlended,    MDrawDiamondFrame, MDrawRectFrame,      MFillRectSolid,
    MDrawDot,          MDrawFilledRect,     MDrawFilledRectAlpha, MDrawLine,        MClearScreen,
    MDebugPrintf,      MDebugDrawLightGrid, MDrawRawBlock,     MFlushTextureCaches,
};

}  // namespace

RendererInterface* MemoryRenderer() { return &gMemoryTable; }

// Ends the open scenes first: overwriting the state alone would lose their count and leave gPause
// locked. The present hook is kept outside this state and survives.
void MemoryReset() {
  while (gMem.sceneDepth) MEndScene();
  gMem = Memory{};
}

const u8* MemoryFrame() { return Frame(); }
i32 MemoryWidth() { return gMem.resolution < 0 ? 0 : Width(gMem.resolution); }
i32 MemoryHeight() { return gMem.resolution < 0 ? 0 : Height(gMem.resolution); }
const PaletteEntry* MemoryPalette() { return gMem.palette; }
// Null until tables have been set, so a test can tell unset tables from tables holding null
// pointers.
const u8* const* MemoryColorTables() { return gMem.haveTables ? gMem.tables : nullptr; }
u32 MemoryPresentCount() { return gMem.presents; }
void SetPresentHook(PresentHook hook) { gPresentHook = hook; }

// ---- recording renderer -------------------------------------------------------------

namespace {

std::vector<std::string> gLog;
// The unit type of a missile's sprite context.
constexpr u32 kMissileSprite = 3;
// Per slot, whether each coming call fails.
std::vector<bool> gScript[RENDERER_SLOT_COUNT];

// Takes one entry from the front for a call; once the script is used up, calls go through. With
// true, false the first call fails and the later ones pass.
bool ScriptedFailure(std::size_t slot) {
  std::vector<bool>& s = gScript[slot];
  if (s.empty()) return false;
  bool fail = s.front();
  s.erase(s.begin());
  return fail;
}

// Appends one value after a space. The two handle types are matched before the general pointer
// case, which writes only ptr or null: addresses would differ between runs and make logs
// impossible to compare.
template <typename T>
void Put(std::string* line, T v) {
  if constexpr (std::is_same_v<T, TileHandle*>) {
    // By its key, so that two pictures of one place (a warp lit and unlit)
    // tell apart and two runs log the same.
    if (v && v->record) {
      *line += " tile:" + std::to_string(VqCMPTileGetOrientation(v)) + "." + std::to_string(VqCMPTileGetMainIndex(v)) +
               "." + std::to_string(VqCMPTileGetSubIndex(v)) + "." + std::to_string(VqCMPTileGetRarity(v));
    } else {
      *line += v ? " ptr" : " null";
    }
  } else if constexpr (std::is_same_v<T, CelContext*>) {
    // A named picture by its name and frame; a missile's sprite by its row's
    // picture name.
    const char* name = v ? VqCMPCelFileGetName(v->hCel) : nullptr;
    // The sprite's own file name is used only when the context has no cel handle.
    if (v && !v->hCel && v->tUnitInfo.eUnitType == kMissileSprite && v->tUnitInfo.pszFileName &&
        v->tUnitInfo.pszFileName[0])
      name = v->tUnitInfo.pszFileName;
    if (name) *line += std::string(" cel:") + name + "#" + std::to_string(v->nFrame);
    else *line += v ? " ptr" : " null";
  } else if constexpr (std::is_pointer_v<T> || std::is_null_pointer_v<T>) {
    *line += v ? " ptr" : " null";
  } else if constexpr (std::is_signed_v<T>) {
    *line += " " + std::to_string(static_cast<long long>(v));
  } else {
    *line += " " + std::to_string(static_cast<unsigned long long>(v));
  }
}

// The slot a member of the table stands at.
template <typename M>
std::size_t SlotOf(M RendererInterface::*member) {
  // Divides the member's offset in an empty table by the size of a pointer, so the struct must
  // hold only pointer-sized members. With 8-byte pointers, offset 16 gives slot 2.
  static const RendererInterface probe{};
  return static_cast<std::size_t>(reinterpret_cast<const char*>(&(probe.*member)) -
                                  reinterpret_cast<const char*>(&probe)) /
         sizeof(void*);
}

// Declared without a body, so only the function pointer members matched by the specialization
// below can be recorded.
template <auto Member>
struct Rec;

// Deduces the result and argument types from the member, so Call has exactly the signature that
// its slot in the table needs.
template <typename R, typename... A, R (*RendererInterface::*Member)(A...)>
struct Rec<Member> {
  static R Call(A... args) {
    // The arguments are written down before the call, so the line shows what was passed in; values
    // returned through pointers do not appear.
    std::string line = kSlotNames[SlotOf(Member)];
    (Put(&line, args), ...);
    // Slots without a result always go through and never consult a script.
    if constexpr (std::is_void_v<R>) {
      (gMemoryTable.*Member)(args...);
      gLog.push_back(line);
    } else {
      R result;
      // A scripted failure answers 0 or null without reaching the memory renderer, so its state
      // stays as it was. A failed BeginScene, for one, takes no lock.
      if (ScriptedFailure(SlotOf(Member))) {
        result = 0;
      } else {
        result = (gMemoryTable.*Member)(args...);
      }
      line += " ->";
      // The result ends the line, as in EndScene -> 1.
      Put(&line, result);
      gLog.push_back(line);
      return result;
    }
  }
};

#define VQ_REC(name) Rec<&RendererInterface::name>::Call
// Also filled by position, in the same member order as the memory table; a shifted entry would
// forward calls to a different member.
RendererInterface gRecordingTable = {
    VQ_REC(Initialize),         VQ_REC(OpenDisplay),      VQ_REC(Shutdown),          VQ_REC(CreateDisplay),
    VQ_REC(ReleaseDisplay),     VQ_REC(SetMinimized),     VQ_REC(BeginScene),        VQ_REC(EndScene),
    VQ_REC(PresentFrame),       VQ_REC(SetResolution),    VQ_REC(ReadFrameBuffer),   VQ_REC(SetFullScreen),
    VQ_REC(SetOption),          VQ_REC(SetCutsceneMode),  VQ_REC(PlayCutscene),      VQ_REC(IsCutscenePlaying),
    VQ_REC(VideoOpen),          VQ_REC(VideoDrawFrame),   VQ_REC(VideoClose),        VQ_REC(GetCacheStats),
    VQ_REC(GetScreenSize),      VQ_REC(SetViewScale),     VQ_REC(SetGamma),          VQ_REC(IsGammaSupported),
    VQ_REC(PerspectiveSetCenter), VQ_REC(PerspectiveProject), VQ_REC(PerspectiveProjectScaled),
    VQ_REC(PerspectiveResetScale), VQ_REC(SetPalette),    VQ_REC(SetColorTables),    VQ_REC(SetAmbientColor),
    VQ_REC(DrawFloorBlock),     VQ_REC(DrawImagePerspective), VQ_REC(DrawImage),     VQ_REC(DrawImageRecolored),
    VQ_REC(DrawImageRows),      VQ_REC(DrawShadow),       VQ_REC(DrawImageOutline),  VQ_REC(DrawImageClipped),
    VQ_REC(DrawTile),           VQ_REC(DrawTileAlpha),    VQ_REC(DrawTileBlended),   VQ_REC(DrawDiamondFrame),
    VQ_REC(DrawRectFrame),      VQ_REC(FillRectSolid),    VQ_REC(DrawDot),           VQ_REC(DrawFilledRect),
    VQ_REC(DrawFilledRectAlpha), VQ_REC(DrawLine),        VQ_REC(ClearScreen),       VQ_REC(DebugPrintf),
    VQ_REC(DebugDrawLightGrid), VQ_REC(DrawRawBlock),     VQ_REC(FlushTextureCaches),
};
#undef VQ_REC

}  // namespace

RendererInterface* RecordingRenderer() { return &gRecordingTable; }

// Clears log, memory state and scripts, then makes the next openFailures calls to slot 1,
// OpenDisplay, fail. Scenes left open are ended directly on the memory renderer, so this adds no
// lines to the log.
void RecordingReset(u32 openFailures) {
  gLog.clear();
  MemoryReset();
  for (std::vector<bool>& s : gScript) s.clear();
  gScript[1].assign(openFailures, true);
}

// Replaces what was left of the slot's earlier script; a slot outside the table is ignored.
void RecordingScriptCalls(u32 slot, std::vector<bool> fails) {
  if (slot < RENDERER_SLOT_COUNT) gScript[slot] = std::move(fails);
}

// Refers to the live log, which later calls extend and a reset or clear empties.
const std::vector<std::string>& RecordingLog() { return gLog; }

std::string RecordingText() {
  std::string out;
  for (const std::string& l : gLog) out += l + "\n";
  return out;
}

// Empties the log only; the memory renderer's state and the remaining scripts carry on.
void RecordingClear() { gLog.clear(); }

// Lists the frame and position of the DrawImage calls for one named picture, in call order.
std::vector<std::string> RecordingDrawn(const std::string& name) {
  std::vector<std::string> out;
  const std::string key = "DrawImage cel:" + name;
  for (const std::string& line : gLog) {
    // A test for the start of the line. The space after DrawImage in the key keeps out slots such
    // as DrawImageRows.
    if (line.rfind(key, 0) != 0) continue;
    u32 frame = 0;
    i32 x = 0, y = 0;
    // The # must follow the name directly, so a name that is only the beginning of another does
    // not match. A line starting DrawImage cel:box#2 10 20 yields 2 10 20 for the name box.
    if (std::sscanf(line.c_str() + key.size(), "#%u %d %d", &frame, &x, &y) == 3)
      out.push_back(std::to_string(frame) + " " + std::to_string(x) + " " + std::to_string(y));
  }
  return out;
}

}  // namespace vqgfxtest
