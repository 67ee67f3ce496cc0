/*
 * Rasterises the stroke shapes into bitmap fonts, a picture file and a metrics table per source. A
 * parsed source gives the metrics, from which the glyph drawing scales the strokes, inks the
 * pixels near them and adds a rim. Building a font runs this for the 256 codes in order, so that
 * frame number and code agree; painting a line of text uses the same drawing, then centres the
 * result. The step for the archive does this for the sources in name order and adds the picture of
 * the monster indicators.
 */
#include "kit/FontWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "kit/CelWriter.h"
#include "kit/FontDesign.h"
#include "kit/Kit.h"
#include "kit/KitText.h"

namespace vqdata {

const char* const kFontNames[14] = {"Font8",        "Font16",        "Font30",         "Font42",
                                    "FontFormal10", "FontFormal12",  "Font6",          "Font24",
                                    "FontFormal11", "FontExocet10",  "FontRidiculous", "FontExocet8",
                                    "ReallyTheLastSucker", "FontInGameChat"};

namespace {

// Low byte first; the two bytes must exist already.
void Put16(std::vector<u8>& out, std::size_t at, u16 v) {
  out[at] = static_cast<u8>(v);
  out[at + 1] = static_cast<u8>(v >> 8);
}

// The whole word must be a number within lo to hi. Written as a negated range test so that NaN
// fails too; out keeps its value on failure.
bool Number(const std::string& word, double lo, double hi, double* out) {
  char* end = nullptr;
  const double v = std::strtod(word.c_str(), &end);
  if (word.empty() || *end || !(v >= lo && v <= hi)) return false;
  *out = v;
  return true;
}

// Projects the point on the line and holds t within 0 to 1, so beyond an end the distance to that
// end counts. From (0, 0) to (4, 0), the point (6, 0) has t = 1.5, held to 1, distance 2. A
// segment without length takes t = 0, which makes strokes of one point into round dots.
double SegmentDistance(double px, double py, const GlyphPoint& a, const GlyphPoint& b) {
  const double dx = b.x - a.x, dy = b.y - a.y, len = dx * dx + dy * dy;
  double t = len > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / len : 0;
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  return std::hypot(a.x + t * dx - px, a.y + t * dy - py);
}

struct Metrics {
  double scale;    // pixels per grid unit
  double pen;      // half the pen width in pixels
  u32 pad;         // rim pixels on each side
  u32 descent;     // rows below the baseline
};

Metrics FontMetrics(const FontSource& s) {
  Metrics m;
  // Without a cap line capitals take three fifths of the height: 12 rows for a height of 20. With
  // weight 1 the pen is then 1, the scale (12 - 2) / 6 = 1.67, and the descent 4 rows, or 5 with
  // an outline.
  const u32 cap = s.cap ? s.cap : std::max(2u, s.height * 3 / 5);
  m.pen = std::max(0.55, s.weight * cap / 12.0);
  // The ink of a capital, pen included, spans the capital height exactly.
  m.scale = std::max(0.2, (cap - 2 * m.pen) / 6.0);
  m.pad = s.outline ? 1 : 0;
  // Descenders reach 2 units down. The small subtraction keeps a rounding error from adding a row
  // when the product is a whole number.
  m.descent = static_cast<u32>(std::ceil(2 * m.scale - 1e-6)) + m.pad;
  // Leaves at least one row above the baseline.
  if (m.descent >= s.height) m.descent = s.height - 1;
  return m;
}

// A character's strokes in the font's style: small capitals in place of
// lowercase letters, the box of a code without a letter.
GlyphShape Styled(const FontSource& s, unsigned code, bool* draws) {
  GlyphShape g;
  *draws = DesignGlyph(code, &g);
  if (!*draws) return g;
  // Capitals at three quarters stand 4.5 units high. Accented lowercase codes lie outside this
  // range and keep their own shape.
  if (s.smallCaps && code >= 'a' && code <= 'z') {
    DesignGlyph(code - 32, &g);
    for (GlyphStroke& st : g.strokes)
      for (GlyphPoint& p : st.points) p = {p.x * 0.75, p.y * 0.75};
    g.width *= 0.75;
  }
  // Five points, the last equal to the first, close the box.
  if (g.box) g.strokes.push_back(GlyphStroke{{{0, 0}, {g.width, 0}, {g.width, 6}, {0, 6}, {0, 0}}});
  return g;
}

}  // namespace

std::vector<u8> BuildFontTable(u8 height, const std::vector<FontGlyph>& glyphs) {
  // A 12-byte header, then 14 bytes a glyph, zero where nothing is stored: glyph 65 starts at 12 +
  // 14 * 65 = 922.
  std::vector<u8> out(12 + 14 * glyphs.size(), 0);
  Put16(out, 8, static_cast<u16>(glyphs.size()));
  out[10] = height;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const std::size_t at = 12 + 14 * i;
    Put16(out, at, glyphs[i].code);
    out[at + 3] = glyphs[i].advance;
    Put16(out, at + 8, glyphs[i].frame);
  }
  return out;
}

// A later line of the same kind replaces an earlier one. A value out of range fails like an
// unknown word, and out is written just on success.
bool ParseFontSource(const std::string& text, FontSource* out, std::string* error) {
  FontSource s;
  SourceLineReader lines(text, error);
  while (lines.Next()) {
    const std::vector<std::string>& w = lines.Words();
    double v = 0;
    if (w[0] == "height" && w.size() == 2 && Number(w[1], 5, 64, &v) && v == std::floor(v)) {
      s.height = static_cast<u32>(v);
    } else if (w[0] == "cap" && w.size() == 2 && Number(w[1], 2, 60, &v) && v == std::floor(v)) {
      s.cap = static_cast<u32>(v);
    } else if (w[0] == "weight" && w.size() == 2 && Number(w[1], 0.05, 2, &v)) {
      s.weight = v;
    } else if (w[0] == "slant" && w.size() == 2 && Number(w[1], -1, 1, &v)) {
      s.slant = v;
    } else if (w[0] == "smallcaps" && w.size() == 1) {
      s.smallCaps = true;
    } else if (w[0] == "ink" && w.size() == 2 && Number(w[1], 1, 255, &v) && v == std::floor(v)) {
      s.ink = static_cast<u8>(v);
    } else if (w[0] == "outline" && w.size() == 2 && Number(w[1], 0, 255, &v) && v == std::floor(v)) {
      s.outline = static_cast<u8>(v);
    } else if (w[0] == "spacing" && w.size() == 2 && Number(w[1], 0, 16, &v) && v == std::floor(v)) {
      s.spacing = static_cast<u32>(v);
    } else {
      return lines.Fail("unknown or malformed line \"" + lines.Text() + "\"");
    }
  }
  // An accepted height is at least 5, so zero means that no line gave one.
  if (!s.height) {
    *error = "no height line";
    return false;
  }
  // Tested after the loop so that cap and height may come in either order. A cap of zero passes
  // and is derived in FontMetrics.
  if (s.cap >= s.height) {
    *error = "the capitals (cap) must be lower than the line height";
    return false;
  }
  *out = s;
  return true;
}

namespace {

// One character's frame in the font's style and its advance; false for a
// code that draws nothing (its frame is one empty pixel).
bool DrawGlyph(const FontSource& s, const Metrics& m, unsigned code, CelFrameImage* out, long* advance) {
  const u32 baseline = s.height - m.descent;  // the pixel row just below the baseline
  bool draws = false;
  const GlyphShape g = Styled(s, code, &draws);
  CelFrameImage f;
  if (!draws) {
    // An empty frame is still handed out, which keeps the later frames' numbers equal to their
    // codes.
    f.pixels.assign(1, 0);
    *out = std::move(f);
    *advance = 0;
    return false;
  }
  const double left = m.pad + m.pen;
  // The sideways shift of a slanted stroke at the frame's top, added to the width so the slant
  // fits.
  const double lean = std::fabs(s.slant) * (s.height - m.descent);
  // Four units at scale 1.67 with pen 1 and no slant need 8.67, so 9 columns, and 11 with a rim.
  f.width = std::max(1u, static_cast<u32>(std::ceil(g.width * m.scale + 2 * m.pen + lean)) + 2 * m.pad);
  f.height = s.height;
  f.offsetY = static_cast<i32>(m.descent);
  f.pixels.assign(static_cast<size_t>(f.width) * f.height, 0);
  // Strokes in pixels: x right, y down from the frame's top.
  std::vector<GlyphStroke> px = g.strokes;
  for (GlyphStroke& st : px)
    for (GlyphPoint& p : st.points) {
      const double up = p.y * m.scale;
      // Raised by the pen so that a stroke at height 0 rests on the baseline with its lower edge.
      // A negative slant moves points left, so the lean is added: with slant -0.2 and 15 rows
      // above the baseline, a point 10 up moves by -2 + 3 = 1.
      p = {left + p.x * m.scale + s.slant * up + (s.slant < 0 ? lean : 0), baseline - m.pen - up};
    }
  // Ink where a pixel's centre lies within half a pen of a stroke, then
  // the rim around the ink.
  std::vector<u8> inked(f.pixels.size(), 0);
  for (u32 r = 0; r < f.height; ++r)
    for (u32 c = 0; c < f.width; ++c)
      for (const GlyphStroke& st : px) {
        bool hit = false;
        // The last point is paired with itself, which gives a stroke of one point its dot.
        for (size_t i = 0; i < st.points.size() && !hit; ++i)
          hit = SegmentDistance(c + 0.5, r + 0.5, st.points[i], st.points[i + 1 < st.points.size() ? i + 1 : i]) <=
                m.pen;
        if (hit) {
          inked[r * f.width + c] = 1;
          break;
        }
      }
  for (u32 r = 0; r < f.height; ++r)
    for (u32 c = 0; c < f.width; ++c) {
      u8& ink = f.pixels[r * f.width + c];
      if (inked[r * f.width + c]) {
        ink = s.ink;
        continue;
      }
      if (!s.outline) continue;
      // A pixel without ink takes the rim colour if one of its eight neighbours is inked; the
      // loops stop at the first one.
      for (int dr = -1; dr <= 1 && !ink; ++dr)
        for (int dc = -1; dc <= 1 && !ink; ++dc) {
          const int rr = static_cast<int>(r) + dr, cc = static_cast<int>(c) + dc;
          if (rr >= 0 && cc >= 0 && rr < static_cast<int>(f.height) && cc < static_cast<int>(f.width) &&
              inked[rr * f.width + cc])
            ink = s.outline;
        }
    }
  *advance = std::lround(g.width * m.scale + 2 * m.pen) + static_cast<long>(s.spacing);
  *out = std::move(f);
  return true;
}

}  // namespace

// Codes that draw nothing get a record too, with an advance of 0.
void BuildFont(const FontSource& s, std::vector<u8>* cel, std::vector<u8>* table) {
  const Metrics m = FontMetrics(s);
  std::vector<CelFrameImage> frames;
  std::vector<FontGlyph> glyphs;
  for (unsigned code = 0; code < 256; ++code) {
    CelFrameImage f;
    long advance = 0;
    DrawGlyph(s, m, code, &f, &advance);
    // The table holds the advance in one byte, hence the limit of 255.
    glyphs.push_back({static_cast<u16>(code), static_cast<u8>(std::min(255L, advance)), static_cast<u16>(code)});
    frames.push_back(std::move(f));
  }
  *cel = BuildCelFromFrames(frames);
  *table = BuildFontTable(static_cast<u8>(s.height), glyphs);
}

// False, with the picture untouched, when the text has no ink or its ink is larger than w x h. The
// picture must hold w * h bytes.
bool PaintTextLine(const FontSource& s, const std::string& text, std::vector<u8>* px, u32 w, u32 h) {
  const Metrics m = FontMetrics(s);
  // The line's glyphs side by side, then its ink centred in the picture.
  std::vector<std::pair<CelFrameImage, long>> glyphs;
  long x = 0, right = -1, left = -1, top = -1, bottom = -1;
  // Read as unsigned so that codes above 127 do not turn negative.
  for (unsigned char c : text) {
    CelFrameImage f;
    long advance = 0;
    DrawGlyph(s, m, c, &f, &advance);
    for (u32 r = 0; r < f.height; ++r)
      for (u32 k = 0; k < f.width; ++k)
        if (f.pixels[r * f.width + k]) {
          const long at = x + static_cast<long>(k);
          // -1 stands for no ink yet; real columns start at 0, as x does not go below it.
          left = left < 0 ? at : std::min(left, at);
          right = std::max(right, at);
          top = top < 0 ? static_cast<long>(r) : std::min(top, static_cast<long>(r));
          bottom = std::max(bottom, static_cast<long>(r));
        }
    glyphs.push_back({std::move(f), x});
    x += advance;
  }
  if (right < 0) return false;
  const long inkW = right - left + 1, inkH = bottom - top + 1;
  if (inkW > static_cast<long>(w) || inkH > static_cast<long>(h)) return false;
  // Centres the ink and not the frames: ink in columns 3 to 42 of a width of 100 gives (100 - 40)
  // / 2 - 3 = 27, so column 3 lands on 30.
  const long dx = (static_cast<long>(w) - inkW) / 2 - left, dy = (static_cast<long>(h) - inkH) / 2 - top;
  for (const auto& [f, at] : glyphs)
    for (u32 r = 0; r < f.height; ++r)
      for (u32 k = 0; k < f.width; ++k) {
        const u8 v = f.pixels[r * f.width + k];
        const long px_x = at + static_cast<long>(k) + dx, px_y = static_cast<long>(r) + dy;
        // Empty pixels are skipped, so the background stays and a frame reaching over its
        // neighbour does not erase it.
        if (v && px_x >= 0 && px_y >= 0 && px_x < static_cast<long>(w) && px_y < static_cast<long>(h))
          (*px)[static_cast<size_t>(px_y) * w + static_cast<size_t>(px_x)] = v;
      }
  return true;
}

// Knows one way: keep the first 40 records, 572 bytes, and store 40 as the count so that it agrees
// with the size. Other names, or a table too short for it, return false without a change.
bool BreakFontTable(const std::string& how, std::vector<u8>* table) {
  if (how != "records40" || table->size() < 12 + 14 * 40) return false;
  table->resize(12 + 14 * 40);
  Put16(*table, 8, 40);
  return true;
}

std::vector<u8> BuildMonsterIndicators() {
  // A diamond on a dark rim, its colour from the red ramp by code.
  std::vector<CelFrameImage> frames(256);
  // With mid = 5 the distance in steps is below 5 inside, 5 on the rim and more in the corners,
  // which stay empty; the top row holds a single rim pixel.
  const int size = 11, mid = size / 2;
  for (u32 code = 0; code < 256; ++code) {
    CelFrameImage& f = frames[code];
    f.width = f.height = size;
    f.pixels.assign(size * size, 0);
    for (int r = 0; r < size; ++r)
      for (int c = 0; c < size; ++c) {
        const int d = std::abs(r - mid) + std::abs(c - mid);
        // The colour runs from 96 to 127 and repeats after 32 codes: code 33 gives 97.
        if (d < mid) f.pixels[r * size + c] = static_cast<u8>(96 + code % 32);
        else if (d == mid) f.pixels[r * size + c] = 1;
      }
  }
  return BuildCelFromFrames(frames);
}

bool AddFonts(Kit& kit, const std::filesystem::path& data, std::string* error) {
  namespace fs = std::filesystem;
  std::vector<fs::path> sources;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(data / "gfx" / "font", ec))
    if (e.is_regular_file() && e.path().extension() == ".txt") sources.push_back(e.path());
  // Without font sources the step succeeds and adds nothing, the indicators included.
  if (sources.empty()) return true;
  // Directory order is not fixed, so sorting keeps the order of the archive's files the same from
  // run to run.
  std::sort(sources.begin(), sources.end());
  for (const fs::path& source : sources) {
    std::ifstream in(source, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    FontSource font;
    std::string why;
    if (!in && !in.eof()) {
      *error = "cannot read " + source.string();
      return false;
    }
    if (!ParseFontSource(text, &font, &why)) {
      *error = source.string() + ": " + why;
      return false;
    }
    std::vector<u8> cel, table;
    BuildFont(font, &cel, &table);
    // The picture and its table share the source's name and differ in the extension.
    const std::string name = kFontFolder + source.stem().string();
    kit.Add("vqdata.yaq", name + ".vc6", std::move(cel));
    kit.Add("vqdata.yaq", name + ".tbl", std::move(table));
  }
  kit.Add("vqdata.yaq", kMonsterIndicatorsFile, BuildMonsterIndicators());
  return true;
}

}  // namespace vqdata
