/*
 * Keeps one current palette with its colour tables and hands both to the renderer. A load copies
 * the sections of a palette file into a single static state, derives two more tables by
 * nearest-colour search, then publishes a set of pointers into that state and installs the
 * palette. Before the first load the state is a grey ramp with identity tables, built on demand.
 * Pointers given out refer to the static storage, so a later load changes what they show. A
 * separate timer re-installs the palette at intervals once a refresh is started.
 */
#include "VqWin/Src/VqWinPalette.h"

#include "VqWin/Src/VqWinComposite.h"

#include <cstdio>
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/Support.h"
#include "Platform/PlatTime.h"
#include "media/VqGfx.h"

namespace {

constexpr u32 kLightBlockTables = 49;  // 32 light, 16 whitening, 1 selection

// A load takes its copy sizes from these arrays, so their dimensions must match the file's
// sections. The exceptions are brighten, red and set, which are computed here.
struct PaletteState {
  PaletteEntry palette[256];
  u8 lightBlock[kLightBlockTables * 256];  // as laid out in the file
  u8 alpha[3][65536];
  u8 additive[65536];
  u8 multiply[65536];
  u8 unit[UNIT_TABLE_COUNT][256];
  u8 brightness[65536];
  u8 darken[256];
  u8 textColors[TEXT_COLOR_COUNT * 3];
  u8 textTables[TEXT_COLOR_COUNT][256];
  u8 brighten[256];
  u8 red[256];
  ColorTableSet set;
};
PaletteState gPal;
bool gPalReady = false;

// The defaults are pending but untimed: the first tick installs the palette once and then stops.
struct Refresh {
  bool pending = true;
  bool timing = false;
  i32 counter = 0;
  u32 last = 0;
};
Refresh gRefresh;

void (*gLoadedHook)() = nullptr;

void PassThrough256(u8* table) {
  for (u32 i = 0; i < 256; ++i) table[i] = static_cast<u8>(i);
}
// The high byte of the index is ignored and the low byte comes back: entry 3 * 256 + 7 holds 7.
void PassThrough65536(u8* table) {
  for (u32 j = 0; j < 256; ++j) PassThrough256(table + j * 256);
}

void ResetTables();

void EnsureReady() {
  if (!gPalReady) ResetTables();
}

// Stores addresses, not copies. The arrays never move, so a load that overwrites them leaves the
// set valid.
void BuildSet() {
  ColorTableSet& s = gPal.set;
  for (u32 t = 0; t < 3; ++t) s.table[COLOR_TABLE_ALPHA_A + t] = gPal.alpha[t];
  for (u32 t = 0; t < kLightBlockTables; ++t) s.table[COLOR_TABLE_LIGHT_FIRST + t] = gPal.lightBlock + t * 256;
  for (u32 c = 0; c < TEXT_COLOR_COUNT; ++c) s.table[COLOR_TABLE_TEXT_FIRST + c] = gPal.textTables[c];
  s.table[COLOR_TABLE_ADDITIVE] = gPal.additive;
  s.table[COLOR_TABLE_MULTIPLY] = gPal.multiply;
  s.table[COLOR_TABLE_BRIGHTNESS] = gPal.brightness;
  s.table[COLOR_TABLE_DARKEN] = gPal.darken;
  s.table[COLOR_TABLE_TEXT_COLORS] = gPal.textColors;
  s.table[COLOR_TABLE_BRIGHTEN] = gPal.brighten;
  s.table[COLOR_TABLE_RED] = gPal.red;
}

// The casts drop everything above the low byte, so components must already be at most 255.
u8 Nearest(u32 r, u32 g, u32 b) {
  return static_cast<u8>(VqCMPGetNearestColor(gPal.palette, 256, static_cast<u8>(r), static_cast<u8>(g), static_cast<u8>(b)));
}

// 170 percent, rounded down and capped: 100 gives 170, 150 gives 255, and 151 gives 256, which is
// cut to 255.
u32 Brighter(u32 c) {
  u32 v = c * 170 / 100;
  return v > 255 ? 255 : v;
}

// Also builds the pointer set, so VqWinGetColorTable has an answer before any file is loaded.
// Nothing is sent to the renderer here.
void ResetTables() {
  for (u32 i = 0; i < 256; ++i) gPal.palette[i] = {static_cast<u8>(i), static_cast<u8>(i), static_cast<u8>(i), 5};
  for (u32 t = 0; t < kLightBlockTables; ++t) PassThrough256(gPal.lightBlock + t * 256);
  for (auto& t : gPal.alpha) PassThrough65536(t);
  PassThrough65536(gPal.additive);
  PassThrough65536(gPal.multiply);
  for (auto& t : gPal.unit) PassThrough256(t);
  PassThrough65536(gPal.brightness);
  PassThrough256(gPal.darken);
  std::memcpy(gPal.textColors, kTextColors, sizeof(gPal.textColors));
  for (auto& t : gPal.textTables) PassThrough256(t);
  PassThrough256(gPal.brighten);
  PassThrough256(gPal.red);
  BuildSet();
  gPalReady = true;
}

}  // namespace

void VqWinPaletteReset() {
  ResetTables();
  gRefresh = Refresh{};
}

bool VqWinPaletteTakeFile(const u8* data, u32 size) {
  EnsureReady();
  // Tested before the first copy, so a refused file leaves the current palette and tables whole.
  if (!data || size < PL2_SIZE) return false;
  std::memcpy(gPal.palette, data + PL2_PALETTE, sizeof(gPal.palette));
  std::memcpy(gPal.lightBlock, data + PL2_LIGHT, sizeof(gPal.lightBlock));
  std::memcpy(gPal.alpha, data + PL2_ALPHA, sizeof(gPal.alpha));
  std::memcpy(gPal.additive, data + PL2_ADDITIVE, sizeof(gPal.additive));
  std::memcpy(gPal.multiply, data + PL2_MULTIPLY, sizeof(gPal.multiply));
  std::memcpy(gPal.unit, data + PL2_UNIT, sizeof(gPal.unit));
  std::memcpy(gPal.brightness, data + PL2_BRIGHTNESS, sizeof(gPal.brightness));
  std::memcpy(gPal.darken, data + PL2_DARKEN, sizeof(gPal.darken));
  std::memcpy(gPal.textColors, data + PL2_TEXT_COLORS, sizeof(gPal.textColors));
  std::memcpy(gPal.textTables, data + PL2_TEXT_TABLES, sizeof(gPal.textTables));
  for (PaletteEntry& e : gPal.palette) e.flags = 5;
  // Must follow the palette copy, because Nearest searches the new colours. An entry of (100, 60,
  // 20) looks up (170, 102, 34) for brighten and (100, 0, 0) for red.
  for (u32 i = 0; i < 256; ++i) {
    const PaletteEntry& e = gPal.palette[i];
    gPal.brighten[i] = Nearest(Brighter(e.red), Brighter(e.green), Brighter(e.blue));
    gPal.red[i] = Nearest(e.red, 0, 0);
  }
  return true;
}

u32 VqWinLoadPaletteFiles(const char* datPath, const char* pl2Path) {
  EnsureReady();
  u32 datSize = 0, pl2Size = 0;
  // The colours all come from "pal.pl2"; "pal.dat" is read but not needed.
  void* dat = ArchiveLoadFile(nullptr, datPath, &datSize);
  void* pl2 = ArchiveLoadFile(nullptr, pl2Path, &pl2Size);
  if (!VqWinPaletteTakeFile(static_cast<const u8*>(pl2), pl2 ? pl2Size : 0))
    LogPrintf("palette file %s is missing or too short", pl2Path);
  // Runs after a failed load too, which sends the renderer the palette and tables that were
  // already current.
  VqWinApplyColorTables();
  SetPalette(gPal.palette);
  // Both buffers can go now: VqWinPaletteTakeFile copied what it needed.
  if (dat) MEM_FREE(dat);
  if (pl2) MEM_FREE(pl2);
  return 1;
}

u32 VqWinLoadPalette(const char* datPath, const char* pl2Path) {
  char dat[PLAT_MAX_PATH], pl2[PLAT_MAX_PATH];
  // A null first path replaces both paths; pl2Path is then ignored.
  if (!datPath) {
    std::snprintf(dat, sizeof(dat), "%s\\%s", "DATA\\GLOBAL", "palette\\act1\\pal.dat");
    std::snprintf(pl2, sizeof(pl2), "%s\\%s", "DATA\\GLOBAL", "palette\\act1\\pal.pl2");
    datPath = dat;
    pl2Path = pl2;
  }
  VqWinLoadPaletteFiles(datPath, pl2Path);
  VqWinInitEmblemColors();
  // Comes last so that the hook sees the new palette. VqWinLoadActPalette does not call it.
  if (gLoadedHook) gLoadedHook();
  return 1;
}

u32 VqWinLoadActPalette(u8 act) {
  u32 n = static_cast<u32>(act) + 1;
  // The sum is 32 bits wide, so act 255 becomes 256 and falls back to 1 instead of wrapping to 0.
  if (n > 5) n = 1;
  char dat[PLAT_MAX_PATH], pl2[PLAT_MAX_PATH];
  std::snprintf(dat, sizeof(dat), "%s\\palette\\act%u\\%s", "DATA\\GLOBAL", n, "pal.dat");
  std::snprintf(pl2, sizeof(pl2), "%s\\palette\\act%u\\%s", "DATA\\GLOBAL", n, "pal.pl2");
  VqWinLoadPaletteFiles(dat, pl2);
  VqWinReapplyPalette();
  return 1;
}

void VqWinApplyColorTables() {
  EnsureReady();
  BuildSet();
  SetColorTables(gPal.set.table);
}

void VqWinReapplyPalette() {
  EnsureReady();
  SetPalette(gPal.palette);
}

u8 VqWinGetNearestPaletteIndex(u8 red, u8 green, u8 blue) {
  EnsureReady();
  return Nearest(red, green, blue);
}

const u8* VqWinGetUnitColorTable(u32 table) {
  if (table >= UNIT_TABLE_COUNT) ERROR_HALT(__LINE__);
  EnsureReady();
  return gPal.unit[table];
}

const u8* VqWinGetColorTable(u32 n) {
  if (n >= COLOR_TABLE_COUNT) ERROR_HALT(__LINE__);
  EnsureReady();
  return gPal.set.table[n];
}

void VqWinCopyLightTables(u8* destination) {
  EnsureReady();
  std::memcpy(destination, gPal.lightBlock, sizeof(gPal.lightBlock));
}

const PaletteEntry* VqWinGetPalette() {
  EnsureReady();
  return gPal.palette;
}

void VqWinPaletteRefreshStart(u32 start) {
  if (start) {
    gRefresh.timing = true;
    gRefresh.last = PlatGetTickCount();
    // With the install below this makes three in all: one now and two from ticks, each more than
    // 2000 ms after the one before.
    gRefresh.counter = 2;
    gRefresh.pending = true;
  } else {
    gRefresh.timing = false;
    gRefresh.pending = false;
  }
  VqWinReapplyPalette();
}

void VqWinPaletteRefreshTick() {
  if (!gRefresh.pending) return;
  if (gRefresh.timing) {
    u32 now = PlatGetTickCount();
    // The unsigned difference stays right when the tick counter wraps past zero.
    if (now - gRefresh.last <= 2000) return;
    gRefresh.last = now;
    if (--gRefresh.counter < 1) {
      gRefresh.timing = false;
      gRefresh.pending = false;
    }
  } else {
    gRefresh.pending = false;
  }
  VqWinReapplyPalette();
}

void VqWinSetPaletteLoadedHook(void (*hook)()) { gLoadedHook = hook; }
