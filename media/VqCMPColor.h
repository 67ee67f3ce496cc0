// The codec's colour mathematics: nearest and farthest palette colour, the
// builder of the 72-table block stored per act as "pal.pl2", the HLS helpers
// it uses, and the RGB-to-palette quantiser with its palette-file readers.
#pragma once

#include "Platform/PlatTypes.h"

// One palette entry as renderers and files hold it.
struct PaletteEntry {
  u8 red;
  u8 green;
  u8 blue;
  u8 flags;
};
static_assert(sizeof(PaletteEntry) == 4);

// The number of colour-table pointers handed to a renderer.
inline constexpr u32 COLOR_TABLE_COUNT = 72;
// The 72 colour-table pointers of the current palette (entry numbers below).
struct ColorTableSet {
  const u8* table[COLOR_TABLE_COUNT];
};

// Entries of ColorTableSet.
enum : u32 {
  COLOR_TABLE_ALPHA_A = 0,       // drawn colour 191/255 over the frame
  COLOR_TABLE_ALPHA_B = 1,       // 127/255
  COLOR_TABLE_ALPHA_C = 2,       // 63/255
  COLOR_TABLE_LIGHT_FIRST = 3,   // light level k at 2 + k, k = 1..32
  COLOR_TABLE_WHITEN_FIRST = 35, // whitening step k at 34 + k, k = 1..16
  COLOR_TABLE_SELECTION = 51,
  COLOR_TABLE_TEXT_FIRST = 52,   // text colour c at 52 + c, c = 0..12
  COLOR_TABLE_ADDITIVE = 65,
  COLOR_TABLE_MULTIPLY = 66,
  COLOR_TABLE_BRIGHTNESS = 67,
  COLOR_TABLE_DARKEN = 68,
  COLOR_TABLE_TEXT_COLORS = 69,  // the 39-byte text colour list
  COLOR_TABLE_BRIGHTEN = 70,     // computed at load
  COLOR_TABLE_RED = 71,          // computed at load
};

// The "pal.pl2" layout: no header, every table an array of palette indices; a
// 65536-byte table is indexed [frame pixel x 256 + drawn colour].
enum : u32 {
  PL2_PALETTE = 0,            // 256 entries {red, green, blue, ignored}
  PL2_LIGHT = 1024,           // 32 x 256
  PL2_WHITEN = 9216,          // 16 x 256
  PL2_SELECTION = 13312,      // 256
  PL2_ALPHA = 13568,          // 3 x 65536: A, B, C
  PL2_ADDITIVE = 210176,      // 65536
  PL2_MULTIPLY = 275712,      // 65536
  PL2_UNIT = 341248,          // 128 x 256
  PL2_BRIGHTNESS = 374016,    // 65536
  PL2_DARKEN = 439552,        // 256
  PL2_TEXT_COLORS = 439808,   // 13 x {red, green, blue}
  PL2_TEXT_TABLES = 439847,   // 13 x 256
  PL2_SIZE = 443175,
};
static_assert(PL2_LIGHT == PL2_PALETTE + 1024 && PL2_WHITEN == PL2_LIGHT + 32 * 256);
static_assert(PL2_SELECTION == PL2_WHITEN + 16 * 256 && PL2_ALPHA == PL2_SELECTION + 256);
static_assert(PL2_ADDITIVE == PL2_ALPHA + 3 * 65536 && PL2_MULTIPLY == PL2_ADDITIVE + 65536);
static_assert(PL2_UNIT == PL2_MULTIPLY + 65536 && PL2_BRIGHTNESS == PL2_UNIT + 128 * 256);
static_assert(PL2_DARKEN == PL2_BRIGHTNESS + 65536 && PL2_TEXT_COLORS == PL2_DARKEN + 256);
static_assert(PL2_TEXT_TABLES == PL2_TEXT_COLORS + 39 && PL2_SIZE == PL2_TEXT_TABLES + 13 * 256);

inline constexpr u32 TEXT_COLOR_COUNT = 13;
inline constexpr u32 UNIT_TABLE_COUNT = 128;
// The unit recolour tables the builder fills; the rest stay zero.
inline constexpr u32 UNIT_TABLES_BUILT = 113;

// The text colours every built block carries, {red, green, blue}.
extern const u8 kTextColors[TEXT_COLOR_COUNT][3];

// ---- nearest colour ----------------------------------------------------------------

// Index 0..count-1 of the first entry nearest to the colour (squared distance);
// 0 when count is 0.
u32 VqCMPGetNearestColor(const PaletteEntry* palette, u32 count, u8 red, u8 green, u8 blue);
// Index of the first entry farthest from the colour; 0 when count is 0.
u32 VqCMPGetFarthestColor(const PaletteEntry* palette, u32 count, u8 red, u8 green, u8 blue);

// ---- the table builder --------------------------------------------------------------

// A new zero-filled page block of PL2_SIZE bytes in the "pal.pl2" layout, every
// table computed from the 256-entry palette. Freed with VqCMPFreeColorTables.
u8* VqCMPBuildColorTables(const PaletteEntry* palette);
// The same, with *size set to PL2_SIZE.
u8* VqCMPCreateColorTables(const PaletteEntry* palette, u32* size);
void VqCMPFreeColorTables(u8* block);

// ---- colour space -------------------------------------------------------------------

// Hue in degrees [0, 360), lightness and saturation 0..1.
void VqCMPRgbToHls(u8 red, u8 green, u8 blue, double* hue, double* lightness, double* saturation);
void VqCMPHlsToRgb(double hue, double lightness, double saturation, u8* red, u8* green, u8* blue);
double VqCMPHlsValue(double m1, double m2, double hue);
double VqCMPMaxDouble(double a, double b);
double VqCMPMinDouble(double a, double b);

// ---- quantiser ----------------------------------------------------------------------

// Prepares the quantiser from a palette file on disk (not the archives): an
// empty path gives the grey ramp, a file of exactly 768 bytes holds 256
// {blue, green, red} triples, anything else is read as a PCX file. Indices
// 1..highest are chosen from. A null path or a range outside 0..255 is fatal.
// 1 when a palette is ready.
u32 VqCMPQuantizerInit(const char* path, i32 lowest, i32 highest);
u8 VqCMPQuantizeColor(u8 blue, u8 green, u8 red);
using QuantizeFunction = u8 (*)(u8 blue, u8 green, u8 red);
// Pixels are 4 bytes each: blue, green, red and one that is ignored. A null
// function quantises with VqCMPQuantizeColor. Nothing unless a palette is ready.
void VqCMPQuantizePixels(const u8* pixels, u8* indices, u32 count, QuantizeFunction quantize);
void VqCMPEnableColorKey(u32 on);
// 0x00RRGGBB; a pixel of this colour becomes index 0 while the key is on.
void VqCMPSetColorKey(u32 color);
// On: pixels whose three bytes are all below 11 quantise as blue 4, green 0, red 0.
void VqCMPSetDarkPixelSubstitution(u32 on);
// 256 bytes; only indices whose byte is nonzero are chosen. Null clears the mask.
void VqCMPSetUsableIndices(const u8* mask);
// Reads a PCX file's 256-colour palette into the quantiser; 1 on success.
u32 VqCMPLoadPcx(const char* path);
// Fills the quantiser's table of squares for differences -256..255.
void VqCMPBuildSquareTable();
