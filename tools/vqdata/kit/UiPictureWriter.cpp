/*
 * Reads drawing lines into a picture description and later paints that description as frames of
 * palette indices. Each source line goes through UiPictureLine, which checks it and either changes
 * a setting or appends an operation; UiPictureFrames then replays the operations in source order,
 * later ones painting over earlier ones. The frame list of a "for" line is copied into the
 * operations that follow it, while marks, ramps and windows are looked up at painting time, so
 * their lines may come before or after. With a sheet the operations run once and the frames are
 * cut from the result; without one they run again for each frame.
 */
#include "kit/UiPictureWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kit/FontWriter.h"

namespace vqdata {

namespace {

// Act 1's ramps, 32 entries each from dark to light: 1 grey, 32 brown,
// 64 green, 96 red, 128 blue, 160 gold, 192 purple, 224 skin.
u8 Shade(u32 ramp, double t) {
  // The grey ramp starts at 1, so it has 30 steps to end at 31, just before brown begins at 32;
  // the others have 31. Shade(32, 0.55) rounds 17.05 to 17 and gives 49. Brightness outside 0 to 1
  // is clamped, so callers may overshoot without leaving the ramp.
  const long v = std::lround(std::clamp(t, 0.0, 1.0) * (ramp == 1 ? 30 : 31));
  return static_cast<u8>(ramp + v);
}

// A stone grain: a steady small jitter a pixel, the same in every run.
double Grain(i32 x, i32 y) {
  // Negative coordinates wrap to large unsigned values, which the hash takes like others. Four
  // bits of the result make 16 levels from -0.5 to 0.5, centred so that the grain leaves the
  // average shade alone.
  u32 h = static_cast<u32>(x) * 73856093u ^ static_cast<u32>(y) * 19349663u;
  h = (h ^ (h >> 13)) * 2654435761u;
  return ((h >> 24) & 15) / 15.0 - 0.5;
}

constexpr u8 kDeep = 2;        // inside a slot or a well
constexpr u8 kShadow = 1;      // a slot's upper rim
constexpr u8 kLip = 12;        // a slot's lower rim
constexpr u8 kOutline = 45;    // the brass line round slots and panels
constexpr u8 kRimDark = 34;

// 7 x 7 marks, top row first, '#' ink.
struct Mark {
  const char* name;
  const char* rows[7];
};
// Each row must hold seven characters, as MarkOp indexes all 49 cells without looking at the
// string's length.
const Mark kMarks[] = {
    {"plus", {"...#...", "...#...", "...#...", "#######", "...#...", "...#...", "...#..."}},
    {"cross", {"#.....#", ".#...#.", "..#.#..", "...#...", "..#.#..", ".#...#.", "#.....#"}},
    {"up", {"...#...", "..###..", ".#####.", "#######", "...#...", "...#...", "...#..."}},
    {"down", {"...#...", "...#...", "...#...", "#######", ".#####.", "..###..", "...#..."}},
    {"left", {"...#...", "..##...", ".###...", "#######", ".###...", "..##...", "...#..."}},
    {"right", {"...#...", "...##..", "...###.", "#######", "...###.", "...##..", "...#..."}},
    {"walk", {"..#....", "...#...", "....#..", ".....#.", "....#..", "...#...", "..#...."}},
    {"run", {"#..#...", ".#..#..", "..#..#.", "...#..#", "..#..#.", ".#..#..", "#..#..."}},
    {"dot", {".......", "..###..", ".#####.", ".#####.", ".#####.", "..###..", "......."}},
    {"coin", {"..###..", ".#...#.", "#..#..#", "#.###.#", "#..#..#", ".#...#.", "..###.."}},
    {"bar", {".......", ".......", "#######", "#######", "#######", ".......", "......."}},
    {"sword", {"......#", ".....#.", "....#..", "#..#...", ".##....", ".##....", "#..#..."}},
    {"axe", {"..###..", ".####..", "..###..", "...#...", "...#...", "...#...", "...#..."}},
    {"bow", {"##.....", "#.#....", "#..#...", "#...#..", "#..#...", "#.#....", "##....."}},
    {"quiver", {".#.#.#.", ".#.#.#.", "#######", "#######", "#######", "#######", ".#####."}},
    {"shield", {"#######", "#.....#", "#.....#", "#.....#", ".#...#.", "..#.#..", "...#..."}},
    {"helm", {"..###..", ".#####.", "#######", "#######", "##...##", "##...##", "#.....#"}},
    {"armor", {"##...##", "#######", ".#####.", ".#####.", ".#####.", ".#####.", ".#####."}},
    {"gloves", {".#.#.#.", ".#.#.#.", ".#####.", "######.", ".#####.", "..###..", "..###.."}},
    {"boots", {".###...", ".###...", ".###...", ".###...", ".#####.", "#######", "#######"}},
    {"belt", {".......", ".......", "#######", "###.###", "#######", ".......", "......."}},
    {"ring", {"...#...", "..###..", ".#...#.", "#.....#", "#.....#", ".#...#.", "..###.."}},
    {"amulet", {"#.....#", ".#...#.", "..#.#..", "...#...", "..###..", "..###..", "...#..."}},
    {"star", {"...#...", "...#...", "#######", ".#####.", "..###..", ".##.##.", "#.....#"}},
    {"flame", {"...#...", "..##...", "..###..", ".####..", ".#####.", "#######", ".#####."}},
    {"bolt", {"....##.", "...##..", "..##...", ".######", "...##..", "..##...", ".##...."}},
    {"skull", {".#####.", "#######", "#..#..#", "#######", ".#####.", ".#.#.#.", "......."}},
    {"potion", {"..###..", "...#...", "...#...", "..###..", ".#####.", ".#####.", "..###.."}},
    {"scroll", {"#######", "#.....#", "#.###.#", "#.....#", "#.###.#", "#.....#", "#######"}},
    {"eye", {".......", "..###..", ".#...#.", "#..#..#", ".#...#.", "..###..", "......."}},
    {"paw", {"#.#.#..", ".......", "..###..", ".#####.", ".#####.", "..###..", "......."}},
    {"claw", {"#..#..#", "#..#..#", ".#..#..", ".#..#..", "..#..#.", "..#..#.", "...#..#"}},
    {"tab1", {"...#...", "..##...", "...#...", "...#...", "...#...", "...#...", "..###.."}},
    {"tab2", {"..###..", ".#...#.", ".....#.", "....#..", "...#...", "..#....", ".#####."}},
    {"thumb", {"#######", "#.....#", "#.....#", "#.....#", "#.....#", "#.....#", "#######"}},
};

// Null for an unknown name. "none" has no entry either, which is how it comes to draw nothing.
const Mark* FindMark(const std::string& name) {
  for (const Mark& m : kMarks)
    if (name == m.name) return &m;
  return nullptr;
}

// A view of row-major pixels owned by the caller, who keeps the vector alive and sized w * h.
// Writes outside are dropped and reads outside give 0, so the drawing functions need no clipping
// of their own and shapes may hang over the border.
struct Canvas {
  std::vector<u8>* px;
  i32 w, h;
  void Set(i32 x, i32 y, u8 v) const {
    if (x >= 0 && y >= 0 && x < w && y < h) (*px)[static_cast<std::size_t>(y) * w + x] = v;
  }
  u8 Get(i32 x, i32 y) const { return x >= 0 && y >= 0 && x < w && y < h ? (*px)[static_cast<std::size_t>(y) * w + x] : 0; }
};

// Stone with a brass rim: a dark line, the brass, a dark line, then the field.
void PanelOp(const Canvas& c, i32 x0, i32 y0, i32 w, i32 h, i32 edge) {
  for (i32 y = y0; y < y0 + h; ++y)
    for (i32 x = x0; x < x0 + w; ++x) {
      // Distance to the nearest side, 0 on the outermost pixels. An edge of 4 gives a dark line at
      // 0, brass at 1 and 2 and a dark line at 3; an edge of 2 leaves no room for brass, and 0
      // gives bare stone.
      const i32 d = std::min({x - x0, y - y0, x0 + w - 1 - x, y0 + h - 1 - y});
      // The grain moves the field between indices 5 and 7: 0.145 * 30 rounds to 4 and 0.195 * 30
      // to 6, on top of the ramp's start at 1.
      u8 v = Shade(1, 0.17 + 0.05 * Grain(x, y));
      if (d < edge) {
        const bool lit = x - x0 < y0 + h - 1 - y && y - y0 < x0 + w - 1 - x;  // the upper left half of the rim
        v = d == 0 || d == edge - 1 ? kRimDark : Shade(32, lit ? 0.55 : 0.38);
      }
      c.Set(x, y, v);
    }
}

// A sunk box with a brass outline: what a slot, a trough or a socket looks like.
void BoxOp(const Canvas& c, i32 x0, i32 y0, i32 w, i32 h) {
  for (i32 y = y0; y < y0 + h; ++y)
    for (i32 x = x0; x < x0 + w; ++x) {
      u8 v = kDeep;
      // The order settles the corners: the outline wins over both rims, and the shadow wins over
      // the lip where they meet at the inner upper right and lower left.
      if (x == x0 || y == y0 || x == x0 + w - 1 || y == y0 + h - 1) v = kOutline;
      else if (x == x0 + 1 || y == y0 + 1) v = kShadow;
      else if (x == x0 + w - 2 || y == y0 + h - 2) v = kLip;
      c.Set(x, y, v);
    }
}

// Cells share their grid lines, as the inventory's cells touch.
void CellsOp(const Canvas& c, i32 x0, i32 y0, i32 cols, i32 rows, i32 cw, i32 ch, i32 gap) {
  for (i32 r = 0; r < rows; ++r)
    for (i32 k = 0; k < cols; ++k) {
      // A cell covers cw + 1 by ch + 1 pixels, both lines included, but the step is cw + gap. With
      // cw 28 and no gap, the first cell ends at x0 + 28 and the second starts there, sharing the
      // line; a gap of 1 puts two lines side by side.
      const i32 left = x0 + k * (cw + gap), top = y0 + r * (ch + gap);
      for (i32 y = top; y <= top + ch; ++y)
        for (i32 x = left; x <= left + cw; ++x) {
          const bool line = x == left || y == top || x == left + cw || y == top + ch;
          if (line) c.Set(x, y, kOutline - 6);
          else c.Set(x, y, x == left + 1 || y == top + 1 ? kShadow : Shade(1, 0.07 + 0.02 * Grain(x, y)));
        }
    }
}

// A globe lit from its upper left, with a dark edge.
void OrbOp(const Canvas& c, i32 cx, i32 cy, i32 r, u32 ramp) {
  for (i32 y = cy - r; y <= cy + r; ++y)
    for (i32 x = cx - r; x <= cx + r; ++x) {
      const double dx = x - cx, dy = y - cy, d = std::sqrt(dx * dx + dy * dy);
      if (d > r) continue;
      // The highlight sits a third of the radius up and left of the centre. The farthest point of
      // the rim is about 1.47 radii from it, so dividing by 1.5 radii keeps the light just above
      // zero there.
      const double hx = x - (cx - r / 3.0), hy = y - (cy - r / 3.0);
      const double lit = 1.0 - std::sqrt(hx * hx + hy * hy) / (1.5 * r);
      // The dark edge takes the outer pixel and a half. At radius 0 it takes the single pixel
      // drawn, so the light, which is then 0 / 0, is never used.
      c.Set(x, y, Shade(ramp, d > r - 1.5 ? 0.1 : 0.15 + 0.8 * lit));
    }
}

// A band from radius r1 to r2, lightest along its middle.
void RingOp(const Canvas& c, i32 cx, i32 cy, i32 r1, i32 r2, u32 ramp) {
  // The half width has a floor of 0.5 so that a ring with r1 equal to r2 does not divide by zero.
  const double mid = (r1 + r2) / 2.0, half = std::max(0.5, (r2 - r1) / 2.0);
  for (i32 y = cy - r2; y <= cy + r2; ++y)
    for (i32 x = cx - r2; x <= cx + r2; ++x) {
      const double d = std::hypot(x - cx, y - cy);
      if (d < r1 || d > r2) continue;
      // Brightness is 0.75 on the middle line and 0.25 at both rims: for radii 20 to 26 the middle
      // is 23, and a pixel at 21.5 gets 0.5.
      c.Set(x, y, Shade(ramp, 0.25 + 0.5 * (1 - std::fabs(d - mid) / half)));
    }
}

// Takes a palette index instead of a ramp and paints it flat; index 0 clears the circle back to
// the background.
void DiscOp(const Canvas& c, i32 cx, i32 cy, i32 r, u8 v) {
  for (i32 y = cy - r; y <= cy + r; ++y)
    for (i32 x = cx - r; x <= cx + r; ++x)
      if (std::hypot(x - cx, y - cy) <= r) c.Set(x, y, v);
}

// Parchment: the skin ramp, darker towards the edges.
void PaperOp(const Canvas& c, i32 x0, i32 y0, i32 w, i32 h) {
  for (i32 y = y0; y < y0 + h; ++y)
    for (i32 x = x0; x < x0 + w; ++x) {
      const i32 d = std::min({x - x0, y - y0, x0 + w - 1 - x, y0 + h - 1 - y});
      // A two-pixel border in a dark brown, then skin tones that brighten from about 0.55 to 0.75
      // over the first 24 pixels: 12 pixels in, the base is 0.65 before grain.
      c.Set(x, y, d < 2 ? 33 : Shade(224, 0.55 + 0.2 * std::min(1.0, d / 24.0) + 0.06 * Grain(x, y)));
    }
}

// A bevelled button: raised lit from above, sunk (pressed) the other way,
// flat (greyed) in grey.
void ButtonOp(const Canvas& c, i32 x0, i32 y0, i32 w, i32 h, const std::string& look) {
  // Any look other than these two is drawn raised. A flat button keeps the raised bevel and
  // differs in its grey ramp and duller field.
  const bool flat = look == "flat", sunk = look == "sunk";
  const u32 ramp = flat ? 1 : 32;
  const double field = flat ? 0.3 : sunk ? 0.3 : 0.42;
  // A twelfth of the shorter side, at least one pixel: a 32 x 32 button has a bevel of 2, at
  // distances 1 and 2 inside its outline.
  const i32 rim = std::max(1, std::min(w, h) / 12);
  for (i32 y = y0; y < y0 + h; ++y)
    for (i32 x = x0; x < x0 + w; ++x) {
      const i32 left = x - x0, top = y - y0, right = x0 + w - 1 - x, bottom = y0 + h - 1 - y;
      double t = field;
      if (std::min({left, top, right, bottom}) == 0) t = 0.02;
      else if (std::min(left, top) < rim + 1 && std::min(left, top) <= std::min(right, bottom)) t = sunk ? 0.12 : 0.7;
      else if (std::min(right, bottom) < rim + 1) t = sunk ? 0.55 : 0.15;
      c.Set(x, y, Shade(ramp, t));
    }
}

// A mark scaled to fit the box, centred, in the ramp's light end with a dark
// shadow below and right.
void MarkOp(const Canvas& c, i32 x0, i32 y0, i32 w, i32 h, const Mark& m, u32 ramp) {
  // Whole-number scaling keeps the pixels square. In a 20 x 30 box the scale is 2 and the mark 14
  // wide, starting 3 in and 8 down. A box under 7 pixels still gets scale 1, so the mark reaches
  // outside it.
  const i32 scale = std::max(1, std::min(w, h) / 7);
  const i32 left = x0 + (w - 7 * scale) / 2, top = y0 + (h - 7 * scale) / 2;
  // Ramp 0 stands for a picture without a ramps line: the mark is then light grey with a
  // near-black shadow.
  const u8 ink = ramp ? Shade(ramp, 0.85) : 31, shadow = ramp ? Shade(ramp, 0.05) : 1;
  // The whole shadow goes down before any ink; done cell by cell, the shadow of one cell would
  // darken the ink of its neighbour.
  for (int pass = 0; pass < 2; ++pass)
    for (i32 r = 0; r < 7; ++r)
      for (i32 k = 0; k < 7; ++k) {
        if (m.rows[r][k] != '#') continue;
        const i32 off = pass == 0 ? std::max(1, scale / 3) : 0;
        for (i32 y = 0; y < scale; ++y)
          for (i32 x = 0; x < scale; ++x) c.Set(left + k * scale + x + off, top + r * scale + y + off, pass ? ink : shadow);
      }
}

// False when the words do not fit their box in 8 rows or more.
bool WordsOp(const Canvas& c, i32 x0, i32 y0, i32 w, i32 h, const std::string& text) {
  // The checks come before the sizes are turned unsigned, where a negative one would become huge.
  if (w <= 0 || h < 8) return false;
  std::vector<u8> words(static_cast<std::size_t>(w) * h, 0);
  bool fits = false;
  // Tries the tallest lettering first, at most 64 rows, and goes down a row at a time until the
  // line fits.
  for (u32 height = std::min<u32>(h, 64); height >= 8 && !fits; --height) {
    FontSource font;
    font.height = height;
    font.weight = 0.8;
    font.ink = Shade(160, 0.85);
    font.outline = 33;
    fits = PaintTextLine(font, text, &words, w, h);
  }
  for (i32 y = 0; y < h; ++y)
    for (i32 x = 0; x < w; ++x)
      if (u8 v = words[static_cast<std::size_t>(y) * w + x]) c.Set(x0 + x, y0 + y, v);
  return fits;
}

// Decimal only. The limit of 8192 either way keeps later sums and products within 32 bits: the
// largest cell offset is about 8192 * 16384, or 134 million.
bool Int(const std::string& text, i32* out) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end || v < -8192 || v > 8192) return false;
  *out = static_cast<i32>(v);
  return true;
}

// How many numbers an operation must have, how many more it may have, and whether text follows
// them.
struct OpForm {
  const char* name;
  std::size_t numbers, optional;
  bool text;
};
// panel X Y W H EDGE; box X Y W H; cells X Y COLS ROWS CW CH [GAP];
// hole X Y W H; orb CX CY R RAMP; ring CX CY R1 R2 RAMP; disc CX CY R INDEX;
// paper X Y W H; button X Y W H (the frame's look); pressed X Y W H; mark X Y W H NAME|*; words X Y W H TEXT.
const OpForm kOps[] = {{"panel", 5, 0, false}, {"box", 4, 0, false},   {"cells", 6, 1, false},
                       {"hole", 4, 0, false},  {"orb", 4, 0, false},   {"ring", 5, 0, false},
                       {"disc", 4, 0, false},  {"paper", 4, 0, false}, {"button", 4, 0, false},
                       {"pressed", 4, 0, false},
                       {"mark", 4, 0, true},   {"words", 4, 0, true}};

bool Fail(std::string* why, const std::string& text) {
  *why = text;
  return false;
}

}  // namespace

// Expects at least one word. An unknown keyword, or "marks" or "ramps" without arguments, falls
// through to the end and returns false with no reason, which lets the caller try the line as
// something else.
bool UiPictureLine(const std::vector<std::string>& w, UiPicture* p, std::string* why) {
  why->clear();
  auto numbers = [&](std::size_t from, std::size_t to, std::vector<i32>* out) {
    for (std::size_t i = from; i < to; ++i) {
      i32 v = 0;
      if (!Int(w[i], &v)) return false;
      out->push_back(v);
    }
    return true;
  };
  std::vector<i32> n;
  if (w[0] == "sheet") {
    if (w.size() != 3 || !numbers(1, 3, &n) || n[0] < 1 || n[1] < 1) return Fail(why, "sheet W H");
    p->sheetWidth = static_cast<u32>(n[0]);
    p->sheetHeight = static_cast<u32>(n[1]);
    return true;
  }
  if (w[0] == "window" || w[0] == "for") {
    // Counts the words before the first frame number. For "window 10 20 0 1" it is 3 and n holds
    // 10, 20, 0, 1, so the frames begin at n[2]; for "for" they begin at n[0].
    const std::size_t at = w[0] == "window" ? 3 : 1;
    if (w.size() <= at || !numbers(1, w.size(), &n)) return Fail(why, w[0] == "window" ? "window X Y FRAME..." : "for FRAME...");
    std::vector<u32> frames;
    for (std::size_t i = at - 1; i < n.size(); ++i) {
      if (n[i] < 0 || n[i] > 255) return Fail(why, "a frame is 0 to 255");
      frames.push_back(static_cast<u32>(n[i]));
    }
    if (w[0] == "for") {
      // Replaces the earlier list. Since at least one frame is required, a later "for" can widen
      // the list but not empty it back to every frame.
      p->only = frames;
      return true;
    }
    for (u32 f : frames) {
      // Both vectors grow together. Frames skipped over keep a 0 flag, which tells a missing
      // window from one at 0, 0; naming a frame again moves its window.
      if (p->windows.size() <= f) p->windows.resize(f + 1), p->windowed.resize(f + 1);
      p->windows[f] = {n[0], n[1]};
      p->windowed[f] = 1;
    }
    return true;
  }
  if (w[0] == "marks" && w.size() >= 2) {
    for (std::size_t i = 1; i < w.size(); ++i)
      if (w[i] != "none" && !FindMark(w[i])) return Fail(why, "no mark \"" + w[i] + "\"");
    p->marks.assign(w.begin() + 1, w.end());
    return true;
  }
  if (w[0] == "ramps" && w.size() >= 2) {
    p->rampsCycle = w[1] == "each";
    if (!numbers(p->rampsCycle ? 2 : 1, w.size(), &n) || n.empty()) return Fail(why, "ramps [each] RAMP...");
    p->ramps.clear();
    for (i32 r : n) {
      if (r < 1 || r > 224 || (r != 1 && r % 32)) return Fail(why, "a ramp is 1 or a multiple of 32 up to 224");
      p->ramps.push_back(static_cast<u32>(r));
    }
    return true;
  }
  for (const OpForm& form : kOps) {
    if (w[0] != form.name) continue;
    // A text op's text is every word after its numbers.
    const std::size_t given = form.text ? std::min(w.size() - 1, form.numbers) : w.size() - 1;
    if (given < form.numbers || given > form.numbers + form.optional || !numbers(1, 1 + given, &n) ||
        (form.text && w.size() < 2 + form.numbers))
      return Fail(why, std::string("malformed ") + form.name + " line");
    UiPictureOp op;
    op.name = form.name;
    op.n = n;
    // A copy, so a later "for" line does not reach back to this operation.
    op.only = p->only;
    if (form.text) {
      op.text = w[1 + form.numbers];
      for (std::size_t i = 2 + form.numbers; i < w.size(); ++i) op.text += " " + w[i];
      if (op.name == "mark" && op.text != "*" && !FindMark(op.text)) return Fail(why, "no mark \"" + op.text + "\"");
      if (op.name == "mark" && op.text.find(' ') != std::string::npos) return Fail(why, "malformed mark line");
    }
    p->ops.push_back(std::move(op));
    return true;
  }
  return false;
}

bool UiPictureFrames(const UiPicture& p, u32 w, u32 h, u32 frames, const std::vector<std::string>& looks,
                     std::vector<CelFrameImage>* out, std::string* why) {
  if (p.ops.empty()) return Fail(why, "a picture needs drawing lines");
  bool fits = true;
  auto paint = [&](std::vector<u8>* px, i32 pw, i32 ph, u32 frame, bool sheet) {
    const Canvas c{px, pw, ph};
    for (const UiPictureOp& op : p.ops) {
      // A sheet is painted once for all frames, so frame lists do not apply to it, and its marks,
      // ramps and looks are those of frame 0.
      if (!sheet && !op.only.empty() && std::find(op.only.begin(), op.only.end(), frame) == op.only.end()) continue;
      const std::vector<i32>& n = op.n;
      // Gives each ramp a run of neighbouring frames: 3 ramps over 8 frames come out as 0 0 0 1 1
      // 1 2 2. With no ramps the subtraction wraps, but the next line then takes 0 without using
      // the result.
      const std::size_t spread = std::min<std::size_t>(p.ramps.size() - 1, frame * p.ramps.size() / frames);
      const u32 ramp = p.ramps.empty() ? 0 : p.ramps[p.rampsCycle ? frame % p.ramps.size() : spread];
      const std::string look = looks.empty() ? "raised" : looks[frame % looks.size()];
      if (op.name == "panel") PanelOp(c, n[0], n[1], n[2], n[3], n[4]);
      else if (op.name == "box") BoxOp(c, n[0], n[1], n[2], n[3]);
      else if (op.name == "cells") CellsOp(c, n[0], n[1], n[2], n[3], n[4], n[5], n.size() > 6 ? n[6] : 0);
      else if (op.name == "hole")
        for (i32 y = n[1]; y < n[1] + n[3]; ++y)
          for (i32 x = n[0]; x < n[0] + n[2]; ++x) c.Set(x, y, 0);
      else if (op.name == "orb") OrbOp(c, n[0], n[1], n[2], static_cast<u32>(n[3]));
      else if (op.name == "ring") RingOp(c, n[0], n[1], n[2], n[3], static_cast<u32>(n[4]));
      else if (op.name == "disc") DiscOp(c, n[0], n[1], n[2], static_cast<u8>(n[3]));
      else if (op.name == "paper") PaperOp(c, n[0], n[1], n[2], n[3]);
      else if (op.name == "button") ButtonOp(c, n[0], n[1], n[2], n[3], look);
      else if (op.name == "pressed") ButtonOp(c, n[0], n[1], n[2], n[3], "sunk");
      else if (op.name == "words") fits = WordsOp(c, n[0], n[1], n[2], n[3], op.text) && fits;
      else if (op.name == "mark") {
        // A star takes the frame's own entry of the marks line, starting over when the frames
        // outnumber the marks.
        const std::string name = op.text != "*" ? op.text : p.marks.empty() ? "none" : p.marks[frame % p.marks.size()];
        // A pressed button's mark sinks with it.
        const i32 push = look == "sunk" ? 1 : 0;
        if (const Mark* m = FindMark(name)) MarkOp(c, n[0] + push, n[1] + push, n[2], n[3], *m, ramp);
      }
    }
  };
  // Checked before painting, because the painter would quietly draw nothing for such a mark.
  for (const UiPictureOp& op : p.ops)
    if (op.name == "mark" && op.text == "*" && p.marks.empty()) return Fail(why, "a mark * needs a marks line");
  std::vector<CelFrameImage> result;
  std::vector<u8> sheet;
  // A width of 0 means no sheet line was given, as parsed widths are at least 1.
  if (p.sheetWidth) {
    for (u32 f = 0; f < frames; ++f)
      if (f >= p.windowed.size() || !p.windowed[f]) return Fail(why, "frame " + std::to_string(f) + " has no window");
    sheet.assign(static_cast<std::size_t>(p.sheetWidth) * p.sheetHeight, 0);
    paint(&sheet, static_cast<i32>(p.sheetWidth), static_cast<i32>(p.sheetHeight), 0, true);
  } else if (!p.windowed.empty()) {
    return Fail(why, "a window needs a sheet line");
  }
  const Canvas whole{&sheet, static_cast<i32>(p.sheetWidth), static_cast<i32>(p.sheetHeight)};
  for (u32 f = 0; f < frames; ++f) {
    CelFrameImage img;
    img.width = w;
    img.height = h;
    img.pixels.assign(static_cast<std::size_t>(w) * h, 0);
    if (p.sheetWidth) {
      // Reading through the canvas lets a window reach past the sheet; the part outside becomes
      // index 0.
      for (u32 y = 0; y < h; ++y)
        for (u32 x = 0; x < w; ++x)
          img.pixels[y * w + x] = whole.Get(p.windows[f].first + static_cast<i32>(x), p.windows[f].second + static_cast<i32>(y));
    } else {
      paint(&img.pixels, static_cast<i32>(w), static_cast<i32>(h), f, false);
    }
    result.push_back(std::move(img));
  }
  // One failure among all the words drawn is enough to refuse the picture, and the caller's vector
  // is left untouched.
  if (!fits) return Fail(why, "the words do not fit their box");
  *out = std::move(result);
  return true;
}

}  // namespace vqdata
