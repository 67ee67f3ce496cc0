/*
 * Computes colour tables from a 256-entry palette and maps pixels to palette indices. The table
 * builder converts the palette to HLS once, works out a wanted colour for each entry and stores
 * the index of the nearest palette colour. The quantiser is separate: its palette, mask, colour
 * key and squares sit in one global that its functions share. Its palette is loaded first, options
 * are set next and pixels are quantised last; initialising switches the key off, so a key set
 * earlier is lost.
 */
#include "media/VqCMPColor.h"

#include <cmath>
#include <cstring>
#include <string>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/Support.h"
#include "Platform/PlatDebug.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatPath.h"

// The row order matters: row c is also the tint of text table c, and these 39 bytes are copied
// unchanged into the block.
const u8 kTextColors[TEXT_COLOR_COUNT][3] = {
    {255, 255, 255}, {255, 77, 77},   {0, 255, 0},   {105, 105, 255}, {199, 179, 119}, {105, 105, 105}, {0, 0, 0},
    {208, 194, 125}, {255, 168, 0},   {255, 255, 100}, {0, 128, 0},   {174, 0, 255},   {0, 200, 0},
};

// ---- nearest colour ----------------------------------------------------------------

u32 VqCMPGetNearestColor(const PaletteEntry* palette, u32 count, u8 red, u8 green, u8 blue) {
  // The largest possible distance is 3 x 255 x 255 = 195075, so entry 0 always beats this start
  // value. The strict comparison below keeps the lowest index among equals, which settles which of
  // two duplicate palette colours the tables name.
  u32 best = 0xFFFFFFFFu, index = 0;
  for (u32 i = 0; i < count; ++i) {
    i32 dr = palette[i].red - red, dg = palette[i].green - green, db = palette[i].blue - blue;
    u32 d = static_cast<u32>(dr * dr + dg * dg + db * db);
    if (d < best) {
      best = d;
      index = i;
    }
  }
  return index;
}

u32 VqCMPGetFarthestColor(const PaletteEntry* palette, u32 count, u8 red, u8 green, u8 blue) {
  // Starting at 0 with a strict comparison gives index 0 when all entries equal the colour.
  u32 best = 0, index = 0;
  for (u32 i = 0; i < count; ++i) {
    i32 dr = palette[i].red - red, dg = palette[i].green - green, db = palette[i].blue - blue;
    u32 d = static_cast<u32>(dr * dr + dg * dg + db * db);
    if (d > best) {
      best = d;
      index = i;
    }
  }
  return index;
}

// ---- colour space -------------------------------------------------------------------

double VqCMPMaxDouble(double a, double b) { return a > b ? a : b; }
double VqCMPMinDouble(double a, double b) { return a < b ? a : b; }

// Lightness is the midpoint of the largest and smallest channel; hue comes from which channel is
// largest and how the other two differ. A grey skips the division by a zero delta and gets hue 0
// and saturation 0. Example: (255, 128, 0) gives lightness 0.5, saturation 1 and a hue of about
// 30.1.
void VqCMPRgbToHls(u8 red, u8 green, u8 blue, double* hue, double* lightness, double* saturation) {
  double r = red / 255.0, g = green / 255.0, b = blue / 255.0;
  double max = VqCMPMaxDouble(r, VqCMPMaxDouble(g, b));
  double min = VqCMPMinDouble(r, VqCMPMinDouble(g, b));
  double l = (max + min) / 2.0, h = 0.0, s = 0.0;
  if (max != min) {
    double delta = max - min;
    s = l <= 0.5 ? delta / (max + min) : delta / (2.0 - max - min);
    if (r == max)
      h = (g - b) / delta;
    else if (g == max)
      h = 2.0 + (b - r) / delta;
    else
      h = 4.0 + (r - g) / delta;
    h *= 60.0;
    // Negative when red is largest and blue exceeds green: (255, 0, 128) gives about -30.1, stored
    // as 329.9.
    if (h < 0.0) h += 360.0;
  }
  if (l < 0.0 || l > 1.0 || s < 0.0 || s > 1.0 || h < 0.0 || h >= 360.0) ERROR_HALT(__LINE__);
  *hue = h;
  *lightness = l;
  *saturation = s;
}

// One channel's level around the hue circle: it rises from m1 to m2 over 0-60, stays at m2 up to
// 180, falls back by 240 and rests at m1. Only one turn is added or removed, so hue must lie
// within -360..720; the 120-degree offsets of VqCMPHlsToRgb keep it there for hues 0..360.
double VqCMPHlsValue(double m1, double m2, double hue) {
  if (hue > 360.0) hue -= 360.0;
  if (hue < 0.0) hue += 360.0;
  if (hue < 60.0) return m1 + (m2 - m1) * hue / 60.0;
  if (hue < 180.0) return m2;
  if (hue < 240.0) return m1 + (m2 - m1) * (240.0 - hue) / 60.0;
  return m1;
}

namespace {

// Truncates instead of rounding, so 0.5 becomes 127; v must stay within 0..1 to fit the byte.
u8 Channel(double v) { return static_cast<u8>(static_cast<i32>(v * 255.0)); }

}  // namespace

void VqCMPHlsToRgb(double hue, double lightness, double saturation, u8* red, u8* green, u8* blue) {
  if (saturation == 0.0) {
    *red = *green = *blue = Channel(lightness);
    return;
  }
  // m2 is the highest channel level and m1 the lowest, with lightness halfway between. Hue 120,
  // lightness 0.5 and saturation 1 give m2 = 1 and m1 = 0, and the three offsets then yield (0,
  // 255, 0).
  double m2 = lightness <= 0.5 ? lightness * (1.0 + saturation) : lightness + saturation - lightness * saturation;
  double m1 = 2.0 * lightness - m2;
  *red = Channel(VqCMPHlsValue(m1, m2, hue + 120.0));
  *green = Channel(VqCMPHlsValue(m1, m2, hue));
  *blue = Channel(VqCMPHlsValue(m1, m2, hue - 120.0));
}

// ---- the table builder --------------------------------------------------------------

namespace {

struct Hls {
  double h, l, s;
};

class Builder {
 public:
  // The HLS values are worked out once here because the unit and selection tables reuse them; the
  // palette must hold 256 entries.
  Builder(const PaletteEntry* palette, u8* block) : m_pal(palette), m_block(block) {
    for (u32 i = 0; i < 256; ++i) VqCMPRgbToHls(palette[i].red, palette[i].green, palette[i].blue, &m_hls[i].h, &m_hls[i].l, &m_hls[i].s);
  }

  // The tables depend on the palette and not on one another. The six 65536-byte ones dominate the
  // cost, since each of their entries is a search through 256 colours.
  void Run() {
    std::memcpy(m_block + PL2_PALETTE, m_pal, 1024);
    Alpha();
    // Level 32 keeps the colour, lower levels darken it: 200 at k = 16 gives 200 x 16 >> 5 = 100.
    for (u32 k = 1; k <= 32; ++k)
      PerColor(PL2_LIGHT + (k - 1) * 256, [k](u32 c) { return (c * k) >> 5; });
    // Step 16 reaches full white; 100 at k = 8 gives 100 + (155 x 8 >> 4) = 177.
    for (u32 k = 1; k <= 16; ++k)
      PerColor(PL2_WHITEN + (k - 1) * 256, [k](u32 c) { return c + (((255 - c) * k) >> 4); });
    PerPair(PL2_ADDITIVE, [](u32 ci, u32 cj) { return ci + cj > 255 ? 255u : ci + cj; });
    PerPair(PL2_MULTIPLY, [](u32 ci, u32 cj) { return ci * cj / 255; });
    UnitTables();
    Selection();
    // Keeps about two thirds of each channel: 255 gives 255 - (255 - 85) / 2 = 170.
    PerColor(PL2_DARKEN, [](u32 x) { return x ? x - (x - x / 3) / 2 : 0u; });
    Brightness();
    TextTables();
  }

 private:
  // The casts keep only the low byte, so each formula passed in has to stay within 0..255 by
  // itself.
  u8 Near(u32 r, u32 g, u32 b) const {
    return static_cast<u8>(VqCMPGetNearestColor(m_pal, 256, static_cast<u8>(r), static_cast<u8>(g), static_cast<u8>(b)));
  }
  u8 NearHls(double h, double l, double s) const {
    u8 r, g, b;
    VqCMPHlsToRgb(h, l, s, &r, &g, &b);
    return Near(r, g, b);
  }

  template <typename F>
  void PerColor(u32 offset, F f) {
    for (u32 i = 0; i < 256; ++i) m_block[offset + i] = Near(f(m_pal[i].red), f(m_pal[i].green), f(m_pal[i].blue));
  }

  // Entry [j x 256 + i]: i the drawn colour, j the frame pixel.
  template <typename F>
  void PerPair(u32 offset, F f) {
    for (u32 j = 0; j < 256; ++j)
      for (u32 i = 0; i < 256; ++i) {
        const PaletteEntry &pi = m_pal[i], &pj = m_pal[j];
        m_block[offset + j * 256 + i] = Near(f(pi.red, pj.red), f(pi.green, pj.green), f(pi.blue, pj.blue));
      }
  }

  void Alpha() {
    const u32 weights[3] = {191, 127, 63};
    for (u32 t = 0; t < 3; ++t) {
      u32 a = weights[t];
      // With a = 191, drawn 200 over frame 100 gives (100 x 64 + 200 x 191) / 255 = 174.
      PerPair(PL2_ALPHA + t * 65536, [a](u32 ci, u32 cj) { return (cj * (255 - a) + ci * a) / 255; });
    }
  }

  // The drawn colour's largest channel serves as its own opacity: black leaves the frame pixel,
  // and a colour with a channel at 255 replaces it. Drawn (128, 0, 0) over (100, 100, 100) gives
  // (114, 49, 49).
  void Brightness() {
    for (u32 j = 0; j < 256; ++j)
      for (u32 i = 0; i < 256; ++i) {
        const PaletteEntry &pi = m_pal[i], &pj = m_pal[j];
        u32 m = pi.red > pi.green ? pi.red : pi.green;
        if (pi.blue > m) m = pi.blue;
        auto mix = [m](u32 ci, u32 cj) { return (cj * (255 - m) + ci * m) / 255; };
        m_block[PL2_BRIGHTNESS + j * 256 + i] = Near(mix(pi.red, pj.red), mix(pi.green, pj.green), mix(pi.blue, pj.blue));
      }
  }

  static double Shift(double hue, u32 k) {
    double h = hue + 15.0 * k;
    // Exactly 360 is left alone; VqCMPHlsToRgb gives the same colour for it as for 0.
    return h > 360.0 ? h - 360.0 : h;
  }

  // One unit table from each colour's HLS; keep gives the colours that are
  // left as they are (their own nearest colour).
  template <typename F>
  void Unit(u32* table, F f) {
    u8* out = m_block + PL2_UNIT + *table * 256;
    for (u32 i = 0; i < 256; ++i) {
      // A copy, because f changes it in place and later tables need the original values.
      Hls c = m_hls[i];
      out[i] = f(&c) ? NearHls(c.h, c.l, c.s) : Near(m_pal[i].red, m_pal[i].green, m_pal[i].blue);
    }
    ++*table;
  }

  // The order of these groups fixes the table numbers, with t counting across them: 72 hue turns,
  // 2 greys, 24 partial turns, 12 fixed hues and 3 single-channel ramps make 113.
  void UnitTables() {
    u32 t = 0;
    for (u32 k = 0; k < 24; ++k) Unit(&t, [k](Hls* c) { return c->h = Shift(c->h, k), true; });
    for (u32 k = 0; k < 24; ++k)
      Unit(&t, [k](Hls* c) {
        c->h = Shift(c->h, k);
        c->s = 0.5;
        // Clamped, since a lightness below 0 or above 1 would give channel values outside a byte.
        c->l = c->l - 0.1 < 0.0 ? 0.0 : c->l - 0.1;
        return true;
      });
    for (u32 k = 0; k < 24; ++k)
      Unit(&t, [k](Hls* c) {
        c->h = Shift(c->h, k);
        c->s = 0.5;
        c->l = c->l + 0.2 > 1.0 ? 1.0 : c->l + 0.2;
        return true;
      });
    Unit(&t, [](Hls* c) {
      c->s = 0.0;
      c->l *= 0.5;
      return true;
    });
    Unit(&t, [](Hls* c) {
      c->s = 0.0;
      c->l = (c->l + 0.2) / 1.2;
      return true;
    });
    for (u32 k = 0; k < 24; ++k)
      Unit(&t, [k](Hls* c) {
        // Hues within 45 degrees of red stay as they are, and so do greys, whose hue is 0.
        if (!(c->h > 45.0 && c->h < 315.0)) return false;
        c->h = Shift(c->h, k);
        return true;
      });
    for (u32 k = 0; k < 12; ++k)
      Unit(&t, [k](Hls* c) {
        c->h = 30.0 * k;
        c->s = 1.0;
        return true;
      });
    for (u32 channel = 0; channel < 3; ++channel) {
      u8* out = m_block + PL2_UNIT + t * 256;
      for (u32 i = 0; i < 256; ++i) {
        const PaletteEntry& p = m_pal[i];
        u32 v = static_cast<u32>(std::sqrt(static_cast<double>(p.red * p.red + p.green * p.green + p.blue * p.blue))) & 0xFF;
        out[i] = Near(channel == 0 ? v : 0, channel == 1 ? v : 0, channel == 2 ? v : 0);
      }
      ++t;
    }
    if (t != UNIT_TABLES_BUILT) ERROR_HALT(__LINE__);
  }

  void Selection() {
    for (u32 i = 0; i < 256; ++i) {
      Hls c = m_hls[i];
      // Black stays black; other colours gain 0.2 lightness, up to white.
      if (c.l != 0.0) c.l = c.l + 0.2 > 1.0 ? 1.0 : c.l + 0.2;
      m_block[PL2_SELECTION + i] = NearHls(c.h, c.l, c.s);
    }
  }

  void TextTables() {
    std::memcpy(m_block + PL2_TEXT_COLORS, kTextColors, sizeof(kTextColors));
    // The palette entry's red channel alone acts as the brightness that scales the tint: 199 at
    // red 128 gives 199 x 128 / 255 = 99. Table 0 is not written here.
    for (u32 c = 1; c < TEXT_COLOR_COUNT; ++c) {
      i32 tr = kTextColors[c][0], tg = kTextColors[c][1], tb = kTextColors[c][2];
      for (u32 i = 0; i < 256; ++i) {
        i32 v = m_pal[i].red;
        m_block[PL2_TEXT_TABLES + c * 256 + i] = Near(static_cast<u32>(tr * v / 255), static_cast<u32>(tg * v / 255),
                                                      static_cast<u32>(tb * v / 255));
      }
    }
  }

  const PaletteEntry* m_pal;
  u8* m_block;
  Hls m_hls[256];
};

}  // namespace

u8* VqCMPBuildColorTables(const PaletteEntry* palette) {
  if (!palette) ERROR_HALT(__LINE__);
  u8* block = static_cast<u8*>(SysPageAlloc(PL2_SIZE));
  // A failed allocation is passed on as null, whereas a null palette halts.
  if (!block) return nullptr;
  Builder(palette, block).Run();
  return block;
}

u8* VqCMPCreateColorTables(const PaletteEntry* palette, u32* size) {
  u8* block = VqCMPBuildColorTables(palette);
  if (size) *size = block ? static_cast<u32>(PL2_SIZE) : 0u;
  return block;
}

void VqCMPFreeColorTables(u8* block) {
  if (block) SysPageFree(block);
}

// ---- quantiser ----------------------------------------------------------------------

namespace {

// State shared by the quantiser functions. Index 0 is never a search candidate: it stands for the
// key colour, or for no usable entry.
struct Quantizer {
  u8 red[256], green[256], blue[256];
  bool ready = false;
  i32 highest = 255;
  bool keyOn = false;
  u32 key = 0;
  bool darkSubstitution = false;
  bool masked = false;
  u8 mask[256] = {};
  u32 squares[512] = {};
  bool squaresBuilt = false;
};
Quantizer gQ;

void Debug(const std::string& text) { PlatDebugOutput(text.c_str()); }

// The file of a path, from disk only.
PlatFile* OpenFromDisk(const char* path) {
  std::string host = PlatPathToHost(path);
  return host.empty() ? nullptr : PlatFileOpen(host.c_str(), PLAT_FILE_READ);
}

bool ReadExactly(PlatFile* file, u64 offset, void* buffer, u32 size) {
  u32 got = 0;
  return PlatFileReadAt(file, offset, buffer, size, &got) && got == size;
}

}  // namespace

void VqCMPBuildSquareTable() {
  // Shifted by 256 so that negative differences can index the table; two bytes differ by
  // -255..255, which uses slots 1..511.
  for (i32 d = -256; d < 256; ++d) gQ.squares[d + 256] = static_cast<u32>(d * d);
  gQ.squaresBuilt = true;
}

u32 VqCMPLoadPcx(const char* path) {
  PlatFile* file = OpenFromDisk(path);
  if (!file) {
    Debug(std::string("Unable to open ") + path + "\n");
    return 0;
  }
  u8 header[128];
  u64 size = 0;
  bool ok = PlatFileGetSize(file, &size) && size >= sizeof(header) && ReadExactly(file, 0, header, sizeof(header)) &&
            header[0] == 10 && header[1] == 5 && header[3] == 8;
  if (!ok) {
    PlatFileClose(file);
    Debug("File is not a valid 256-color PCX file.\n");
    return 0;
  }
  // The palette block follows the image data and never overlaps the header.
  u8 tail[769];
  // The size test comes first so that size - 769 cannot wrap below zero. The palette arrays are
  // filled only after all checks, so a failed load leaves the previous colours.
  ok = size >= sizeof(header) + sizeof(tail) && ReadExactly(file, size - sizeof(tail), tail, sizeof(tail)) &&
       tail[0] == 12;
  PlatFileClose(file);
  if (!ok) {
    Debug("Unable to extract palette from\n");
    return 0;
  }
  for (u32 i = 0; i < 256; ++i) {
    gQ.red[i] = tail[1 + i * 3];
    gQ.green[i] = tail[2 + i * 3];
    gQ.blue[i] = tail[3 + i * 3];
  }
  return 1;
}

namespace {

// A raw palette: exactly 768 bytes of {blue, green, red}; 0 when it is some
// other file, -1 when it cannot be opened.
int LoadRaw(const char* path) {
  PlatFile* file = OpenFromDisk(path);
  if (!file) return -1;
  u64 size = 0;
  u8 raw[768];
  bool isRaw = PlatFileGetSize(file, &size) && size == sizeof(raw);
  bool ok = isRaw && ReadExactly(file, 0, raw, sizeof(raw));
  PlatFileClose(file);
  if (!isRaw) return 0;
  if (!ok) return -1;
  for (u32 i = 0; i < 256; ++i) {
    gQ.blue[i] = raw[i * 3];
    gQ.green[i] = raw[i * 3 + 1];
    gQ.red[i] = raw[i * 3 + 2];
  }
  return 1;
}

}  // namespace

u32 VqCMPQuantizerInit(const char* path, i32 lowest, i32 highest) {
  if (!path || lowest > highest || lowest < 0 || highest > 255) ERROR_HALT(__LINE__);
  if (!gQ.squaresBuilt) VqCMPBuildSquareTable();
  // Cleared before loading, so after a failure VqCMPQuantizePixels writes nothing. The mask and
  // the dark substitution survive a new initialisation.
  gQ.ready = false;
  gQ.highest = highest;
  gQ.keyOn = false;
  gQ.key = 0;
  if (!*path) {
    for (u32 i = 0; i < 256; ++i) gQ.red[i] = gQ.green[i] = gQ.blue[i] = static_cast<u8>(i);
    gQ.ready = true;
    return 1;
  }
  int raw = LoadRaw(path);
  if (raw < 0) {
    Debug(std::string("Unable to open ") + path + "\n");
    return 0;
  }
  gQ.ready = raw == 1 || VqCMPLoadPcx(path);
  return gQ.ready ? 1 : 0;
}

u8 VqCMPQuantizeColor(u8 blue, u8 green, u8 red) {
  if (gQ.keyOn && ((static_cast<u32>(red) << 16) | (static_cast<u32>(green) << 8) | blue) == gQ.key) return 0;
  if (!gQ.squaresBuilt) VqCMPBuildSquareTable();
  u32 best = 0xFFFFFFFFu;
  u8 index = 0;
  // Ties go to the lowest index. If highest is 0 or the mask rules out every candidate, the result
  // is 0.
  for (i32 i = 1; i <= gQ.highest; ++i) {
    if (gQ.masked && !gQ.mask[i]) continue;
    u32 d = gQ.squares[gQ.red[i] - red + 256] + gQ.squares[gQ.green[i] - green + 256] +
            gQ.squares[gQ.blue[i] - blue + 256];
    if (d < best) {
      best = d;
      index = static_cast<u8>(i);
    }
  }
  return index;
}

void VqCMPQuantizePixels(const u8* pixels, u8* indices, u32 count, QuantizeFunction quantize) {
  if (!gQ.ready) return;
  if (!quantize) quantize = VqCMPQuantizeColor;
  for (u32 n = 0; n < count; ++n) {
    u8 b = pixels[n * 4], g = pixels[n * 4 + 1], r = pixels[n * 4 + 2];
    // Runs before quantising, so the key is compared with the substituted colour: black becomes
    // 0x000004 and no longer matches a key of 0.
    if (gQ.darkSubstitution && b < 11 && g < 11 && r < 11) {
      b = 4;
      g = 0;
      r = 0;
    }
    indices[n] = quantize(b, g, r);
  }
}

void VqCMPEnableColorKey(u32 on) { gQ.keyOn = on != 0; }
// The top byte is dropped because the colour it is compared with never has one.
void VqCMPSetColorKey(u32 color) { gQ.key = color & 0x00FFFFFFu; }
void VqCMPSetDarkPixelSubstitution(u32 on) { gQ.darkSubstitution = on != 0; }

// The mask is copied, so the caller's buffer may go afterwards; null just switches masking off.
void VqCMPSetUsableIndices(const u8* mask) {
  gQ.masked = mask != nullptr;
  if (mask) std::memcpy(gQ.mask, mask, sizeof(gQ.mask));
}
