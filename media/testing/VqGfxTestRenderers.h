// Renderers for tests and tools (never the game): a memory renderer that keeps
// an 8-bit frame per resolution, and a recording renderer that writes one line
// per call and forwards to a memory renderer.
#pragma once

#include <string>
#include <vector>

#include "media/VqGfx.h"

namespace vqgfxtest {

// The slot names in table order.
extern const char* const kSlotNames[RENDERER_SLOT_COUNT];

// Puts a table into the front's mode table (null clears that row).
void InstallRenderer(VideoMode mode, RendererInterface* table);
// Clears every row.
void ClearRenderers();

// ---- memory renderer ----------------------------------------------------------------
// Answers as the windowed software renderer does, draws only FillRectSolid and
// ClearScreen, and presents each frame in the window of its display (and to
// the present hook).

RendererInterface* MemoryRenderer();
// Back to a fresh renderer: no display, no palette, minimised off.
void MemoryReset();
const u8* MemoryFrame();  // the current 8-bit frame, null without a display
i32 MemoryWidth();
i32 MemoryHeight();
const PaletteEntry* MemoryPalette();  // the last palette given to SetPalette
const u8* const* MemoryColorTables();  // the last 72 pointers, null before any
u32 MemoryPresentCount();
// Called by PresentFrame with the frame, its size and the palette.
using PresentHook = void (*)(const u8* frame, i32 width, i32 height, const PaletteEntry* palette);
void SetPresentHook(PresentHook hook);

// ---- recording renderer -------------------------------------------------------------
// Each call adds "Slot arg ... [-> result]": integers in decimal, a tile as
// "tile:ORIENTATION.MAIN.SUB.RARITY", a picture loaded by name as
// "cel:NAME#FRAME", other pointers as "ptr" or "null".

RendererInterface* RecordingRenderer();
// Clears the log, resets the memory renderer behind it and makes the next
// openFailures OpenDisplay calls answer 0 without reaching it.
void RecordingReset(u32 openFailures = 0);
// The coming calls of a slot that returns a value, in order: true makes that
// call answer 0 without reaching the memory renderer, false lets it through.
void RecordingScriptCalls(u32 slot, std::vector<bool> fails);
const std::vector<std::string>& RecordingLog();
// The log as one text, a line each.
std::string RecordingText();
void RecordingClear();
// Where the log drew a picture loaded by that name: "FRAME x y" a draw.
std::vector<std::string> RecordingDrawn(const std::string& name);

// The windowed mode's renderer is the recording one while it lives.
class RecordingInstalled {
 public:
  RecordingInstalled() : m_windowed(RendererModeTable[1]) { InstallRenderer(VideoMode(1), RecordingRenderer()); }
  ~RecordingInstalled() { InstallRenderer(VideoMode(1), m_windowed); }
  RecordingInstalled(const RecordingInstalled&) = delete;
  RecordingInstalled& operator=(const RecordingInstalled&) = delete;

 private:
  RendererInterface* m_windowed;
};

}  // namespace vqgfxtest
