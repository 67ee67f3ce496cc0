/*
 * Turns a character code into pen strokes on a grid that does not depend on a font's size. The
 * shapes are kept as short texts in a table; a lookup finds the text and a small parser makes
 * polylines of it, with arcs broken into short segments. Accented letters are put together from a
 * base letter's strokes and an accent placed by the letter's width and height. Codes with neither
 * are sorted into blanks, quotes, a box flag or nothing at all.
 */
#include "kit/FontDesign.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vqdata {

namespace {

// The kit's own letter shapes, drawn as pen strokes on a grid: x from the
// glyph's left edge, y up from the baseline (x-height 4, capitals 6,
// descenders to -2). Strokes part at ';'; a stroke is a polyline "x,y x,y
// ...", or an arc "(cx,cy,rx,ry,from,to)" in degrees counter-clockwise from
// the right (a falling range runs clockwise). A lone point is a dot.
struct Design {
  char code;
  // In grid units and without the pen's thickness, which the font writer adds on both sides.
  float width;
  const char* strokes;
};

// Covers the codes from ' ' to '~'. Lookup goes by code, so the order is free, but the base
// letters of kComposed and the apostrophe must stay, since DesignGlyph uses their entries without
// a null check. As an example, '1' is two strokes: a flag and stem through (0, 4.8), (1.2, 6) and
// (1.2, 0), then a foot from (0, 0) to (2.4, 0).
const Design kDesigns[] = {
    {' ', 2, ""},
    {'!', 1, "0.5,6 0.5,1.8; 0.5,0.3 0.5,0.3"},
    {'"', 2, "0.4,6 0.4,4.6; 1.6,6 1.6,4.6"},
    {'#', 4, "1.2,0.3 1.6,5.7; 2.6,0.3 3,5.7; 0,2 4,2; 0,4 4,4"},
    {'$', 3, "(1.5,4.2,1.4,1,30,270); (1.5,2,1.5,1.2,90,-160); 1.5,6 1.5,0"},
    {'%', 4, "0,0 4,6; (0.8,5,0.8,1,0,360); (3.2,1,0.8,1,0,360)"},
    {'&', 4, "4,0 0.9,3.9; (1.7,4.8,1.1,1.2,220,-40); 2.5,4 0.4,2.2; (1.8,1.4,1.6,1.4,150,330); 4,2.4 3.2,1"},
    {'\'', 1, "0.5,6 0.5,4.6"},
    {'(', 2, "(2,3,1.8,3.4,110,250)"},
    {')', 2, "(0,3,1.8,3.4,70,-70)"},
    {'*', 3, "1.5,6 1.5,3; 0.2,5.2 2.8,3.8; 0.2,3.8 2.8,5.2"},
    {'+', 3, "1.5,0.8 1.5,3.8; 0,2.3 3,2.3"},
    {',', 1, "0.6,0.4 0,-1.2"},
    {'-', 3, "0.2,2.4 2.8,2.4"},
    {'.', 1, "0.5,0.3 0.5,0.3"},
    {'/', 3, "0,0 3,6"},
    {'0', 3, "(1.5,3,1.5,3,0,360); 2.6,5 0.4,1"},
    {'1', 2.4f, "0,4.8 1.2,6 1.2,0; 0,0 2.4,0"},
    {'2', 3, "(1.5,4.5,1.5,1.5,160,-30); 2.8,3.7 0,0 3,0"},
    {'3', 3, "(1.5,4.6,1.4,1.4,150,-90); (1.5,1.6,1.6,1.6,90,-150)"},
    {'4', 3.4f, "2.6,0 2.6,6 0,1.6 3.4,1.6"},
    {'5', 3, "3,6 0.3,6 0.3,3.2; (1.5,1.9,1.5,1.9,135,-150)"},
    {'6', 3, "(1.5,1.7,1.5,1.7,0,360); 0,1.7 0.4,4 1.2,5.4 2.4,6"},
    {'7', 3, "0,6 3,6 1,0"},
    {'8', 3, "(1.5,4.6,1.3,1.4,0,360); (1.5,1.6,1.5,1.6,0,360)"},
    {'9', 3, "(1.5,4.3,1.5,1.7,0,360); 3,4.3 2.6,2 1.8,0.6 0.6,0"},
    {':', 1, "0.5,0.3 0.5,0.3; 0.5,3.5 0.5,3.5"},
    {';', 1, "0.6,0.4 0,-1.2; 0.5,3.5 0.5,3.5"},
    {'<', 3, "3,4.5 0,2.3 3,0.1"},
    {'=', 3, "0,1.5 3,1.5; 0,3.2 3,3.2"},
    {'>', 3, "0,4.5 3,2.3 0,0.1"},
    {'?', 3, "(1.5,4.5,1.5,1.5,160,-60); 2.25,3.2 1.5,2.5 1.5,1.6; 1.5,0.3 1.5,0.3"},
    {'@', 5, "(2.5,2.5,1,1.2,0,360); 3.5,3.7 3.5,1.6 4.3,1.2; (2.5,2.8,2.5,3,-15,300)"},
    {'A', 4, "0,0 2,6 4,0; 0.7,2 3.3,2"},
    {'B', 4, "0,0 0,6 2.8,6; 0,3.2 2.8,3.2; 0,0 2.9,0; (2.8,4.6,1.2,1.4,-90,90); (2.9,1.6,1.1,1.6,-90,90)"},
    {'C', 4, "(2,3,2,3,40,320)"},
    {'D', 4, "0,0 0,6 1.6,6; 0,0 1.6,0; (1.6,3,2.4,3,-90,90)"},
    {'E', 4, "4,6 0,6 0,0 4,0; 0,3.2 3,3.2"},
    {'F', 4, "4,6 0,6 0,0; 0,3.2 3,3.2"},
    {'G', 4, "(2,3,2,3,40,345); 2.4,2.4 4,2.4 4,0.4"},
    {'H', 4, "0,0 0,6; 4,0 4,6; 0,3.2 4,3.2"},
    {'I', 2, "1,0 1,6; 0,6 2,6; 0,0 2,0"},
    {'J', 3, "3,6 3,1.2; (1.5,1.2,1.5,1.2,180,360)"},
    {'K', 4, "0,0 0,6; 4,6 0,2.2; 1.3,3.3 4,0"},
    {'L', 3.6f, "0,6 0,0 3.6,0"},
    {'M', 5, "0,0 0,6 2.5,2.4 5,6 5,0"},
    {'N', 4, "0,0 0,6 4,0 4,6"},
    {'O', 4, "(2,3,2,3,0,360)"},
    {'P', 4, "0,0 0,6 2.6,6; 0,2.6 2.6,2.6; (2.6,4.3,1.4,1.7,-90,90)"},
    {'Q', 4, "(2,3,2,3,0,360); 2.4,1.4 4,-0.4"},
    {'R', 4, "0,0 0,6 2.6,6; 0,2.8 2.6,2.8; (2.6,4.4,1.4,1.6,-90,90); 2,2.8 4,0"},
    {'S', 4, "(2,4.5,1.8,1.5,20,270); (2,1.5,2,1.5,90,-160)"},
    {'T', 4, "0,6 4,6; 2,6 2,0"},
    {'U', 4, "0,6 0,1.8; 4,6 4,1.8; (2,1.8,2,1.8,180,360)"},
    {'V', 4, "0,6 2,0 4,6"},
    {'W', 5, "0,6 1.2,0 2.5,4 3.8,0 5,6"},
    {'X', 4, "0,6 4,0; 0,0 4,6"},
    {'Y', 4, "0,6 2,3 4,6; 2,3 2,0"},
    {'Z', 4, "0,6 4,6 0,0 4,0"},
    {'[', 2, "2,6.5 0.5,6.5 0.5,-1 2,-1"},
    {'\\', 3, "0,6 3,0"},
    {']', 2, "0,6.5 1.5,6.5 1.5,-1 0,-1"},
    {'^', 3, "0,4 1.5,6 3,4"},
    {'_', 4, "0,-1 4,-1"},
    {'`', 1.5f, "0,6 1.2,5"},
    {'a', 3, "(1.5,1.6,1.5,1.6,0,360); 3,4 3,0"},
    {'b', 3, "0,6 0,0; (1.5,2,1.5,2,0,360)"},
    {'c', 3, "(1.6,2,1.6,2,45,315)"},
    {'d', 3, "3,6 3,0; (1.5,2,1.5,2,0,360)"},
    {'e', 3, "0.1,2 3,2; (1.5,2,1.5,2,0,320)"},
    {'f', 2.5f, "1,0 1,4.8; (2,4.8,1,1.2,180,60); 0,4 2.2,4"},
    {'g', 3, "(1.5,2,1.5,2,0,360); 3,4 3,-0.8; (1.5,-0.8,1.5,1.2,0,-180)"},
    {'h', 3, "0,6 0,0; (1.5,2.5,1.5,1.5,180,0); 3,2.5 3,0"},
    {'i', 1, "0.5,0 0.5,4; 0.5,5.4 0.5,5.4"},
    {'j', 2, "1.5,4 1.5,-1; (0.5,-1,1,1,0,-150); 1.5,5.4 1.5,5.4"},
    {'k', 3, "0,6 0,0; 3,4 0,1.4; 1,2 3,0"},
    {'l', 1, "0.5,6 0.5,0"},
    {'m', 5, "0,4 0,0; (1.25,2.8,1.25,1.2,180,0); 2.5,2.8 2.5,0; (3.75,2.8,1.25,1.2,180,0); 5,2.8 5,0"},
    {'n', 3, "0,4 0,0; (1.5,2.5,1.5,1.5,180,0); 3,2.5 3,0"},
    {'o', 3, "(1.5,2,1.5,2,0,360)"},
    {'p', 3, "0,4 0,-2; (1.5,2,1.5,2,0,360)"},
    {'q', 3, "3,4 3,-2; (1.5,2,1.5,2,0,360)"},
    {'r', 2.5f, "0,4 0,0; (1.6,2.4,1.6,1.6,180,60)"},
    {'s', 3, "(1.5,3,1.3,1,30,270); (1.5,1,1.5,1,90,-160)"},
    {'t', 2.5f, "1,5.5 1,0.8; (1.8,0.8,0.8,0.8,180,300); 0,4 2.2,4"},
    {'u', 3, "0,4 0,1.5; (1.5,1.5,1.5,1.5,180,360); 3,4 3,0"},
    {'v', 3, "0,4 1.5,0 3,4"},
    {'w', 5, "0,4 1.2,0 2.5,3 3.8,0 5,4"},
    {'x', 3, "0,4 3,0; 0,0 3,4"},
    {'y', 3, "0,4 1.5,0; 3,4 1,-2 0.2,-2"},
    {'z', 3, "0,4 3,4 0,0 3,0"},
    {'{', 2.4f, "2.2,6.5 1.4,6.2 1.2,3.8 0.2,2.8 1.2,1.8 1.4,-0.6 2.2,-1"},
    {'|', 1, "0.5,6.5 0.5,-1.5"},
    {'}', 2.4f, "0,6.5 0.8,6.2 1,3.8 2,2.8 1,1.8 0.8,-0.6 0,-1"},
    {'~', 4, "0,2.6 0.6,3.2 1.4,3.3 2.6,2.7 3.4,2.8 4,3.4"},
};

// Accents over a base letter: the marks sit above the capitals or above the
// x-height, spread over the base's width w (drawn at 0..w, y from 0 up).
enum Accent { kNone, kGrave, kAcute, kCircumflex, kTilde, kDiaeresis, kRing, kCedilla };

struct Composed {
  // Unsigned, unlike the code in Design: these values lie above 127 and are compared with an
  // unsigned code, which a negative char would not match.
  unsigned char code;
  char base;
  Accent accent;
};

// The codes are those of Latin-1. A base must have an entry in kDesigns. Codes of that range left
// out here, such as 0xC6, end up as the hollow box.
const Composed kComposed[] = {
    {0xC0, 'A', kGrave}, {0xC1, 'A', kAcute}, {0xC2, 'A', kCircumflex}, {0xC3, 'A', kTilde},
    {0xC4, 'A', kDiaeresis}, {0xC5, 'A', kRing}, {0xC7, 'C', kCedilla}, {0xC8, 'E', kGrave},
    {0xC9, 'E', kAcute}, {0xCA, 'E', kCircumflex}, {0xCB, 'E', kDiaeresis}, {0xCC, 'I', kGrave},
    {0xCD, 'I', kAcute}, {0xCE, 'I', kCircumflex}, {0xCF, 'I', kDiaeresis}, {0xD1, 'N', kTilde},
    {0xD2, 'O', kGrave}, {0xD3, 'O', kAcute}, {0xD4, 'O', kCircumflex}, {0xD5, 'O', kTilde},
    {0xD6, 'O', kDiaeresis}, {0xD9, 'U', kGrave}, {0xDA, 'U', kAcute}, {0xDB, 'U', kCircumflex},
    {0xDC, 'U', kDiaeresis}, {0xDD, 'Y', kAcute}, {0xE0, 'a', kGrave}, {0xE1, 'a', kAcute},
    {0xE2, 'a', kCircumflex}, {0xE3, 'a', kTilde}, {0xE4, 'a', kDiaeresis}, {0xE5, 'a', kRing},
    {0xE7, 'c', kCedilla}, {0xE8, 'e', kGrave}, {0xE9, 'e', kAcute}, {0xEA, 'e', kCircumflex},
    {0xEB, 'e', kDiaeresis}, {0xEC, 'l', kGrave}, {0xED, 'l', kAcute}, {0xEE, 'l', kCircumflex},
    {0xEF, 'l', kDiaeresis}, {0xF1, 'n', kTilde}, {0xF2, 'o', kGrave}, {0xF3, 'o', kAcute},
    {0xF4, 'o', kCircumflex}, {0xF5, 'o', kTilde}, {0xF6, 'o', kDiaeresis}, {0xF9, 'u', kGrave},
    {0xFA, 'u', kAcute}, {0xFB, 'u', kCircumflex}, {0xFC, 'u', kDiaeresis}, {0xFD, 'y', kAcute},
};

// Appends to the base letter's strokes, so it must run after they are parsed. The top is the
// letter's height, 6 or 4.
void AddAccent(Accent accent, double w, double top, std::vector<GlyphStroke>* out) {
  // The mark is centred on the letter and starts 0.6 above it. For a capital E, 4 wide, m = 2 and
  // y = 6.6, so the acute runs from (1.6, 6.6) to (2.6, 7.7).
  const double m = w / 2, y = top + 0.6;
  auto line = [&](std::vector<GlyphPoint> pts) { out->push_back(GlyphStroke{std::move(pts)}); };
  switch (accent) {
    case kGrave: line({{m - 0.6, y + 1.1}, {m + 0.4, y}}); break;
    case kAcute: line({{m - 0.4, y}, {m + 0.6, y + 1.1}}); break;
    case kCircumflex: line({{m - 1, y}, {m, y + 1}, {m + 1, y}}); break;
    case kTilde: line({{m - 1.2, y + 0.2}, {m - 0.6, y + 0.8}, {m + 0.6, y + 0.3}, {m + 1.2, y + 0.9}}); break;
    case kDiaeresis:
      // Both ends alike make a stroke of no length, which the font writer's distance test turns
      // into a round dot.
      line({{m - 0.8, y + 0.4}, {m - 0.8, y + 0.4}});
      line({{m + 0.8, y + 0.4}, {m + 0.8, y + 0.4}});
      break;
    case kRing: {
      std::vector<GlyphPoint> ring;
      // Steps of 30 degrees give 13 points, the last on the first, so the ring closes. Its centre
      // lies one radius above y, so its lowest point rests at y.
      for (int a = 0; a <= 360; a += 30)
        ring.push_back({m + 0.6 * std::cos(a * M_PI / 180), y + 0.6 + 0.6 * std::sin(a * M_PI / 180)});
      line(ring);
      break;
    }
    // Hangs from the baseline and so takes no notice of the top.
    case kCedilla: line({{m, 0}, {m + 0.5, -0.8}, {m - 0.3, -1.4}}); break;
    case kNone: break;
  }
}

// Reads one number and moves p past it and the commas and spaces behind it. It stops at ';' and
// ')', which the caller needs to see. The text at p must start with a number: strtod leaves p in
// place otherwise, and the caller's loop would not get on.
double Value(const char*& p) {
  char* end = nullptr;
  const double v = std::strtod(p, &end);
  p = end;
  while (*p == ',' || *p == ' ') ++p;
  return v;
}

// An empty text, as the space has, gives no strokes.
std::vector<GlyphStroke> ParseStrokes(const char* text) {
  std::vector<GlyphStroke> out;
  const char* p = text;
  while (*p) {
    while (*p == ' ' || *p == ';') ++p;
    if (!*p) break;
    GlyphStroke s;
    if (*p == '(') {
      ++p;
      // Separate declarators are evaluated from left to right, so the numbers come in the order of
      // the text; as arguments of one call they would have no fixed order.
      const double cx = Value(p), cy = Value(p), rx = Value(p), ry = Value(p), from = Value(p), to = Value(p);
      if (*p == ')') ++p;
      const int steps = 24;
      for (int i = 0; i <= steps; ++i) {
        // Gives 25 points from one end to the other, in the direction the range runs. The arc of
        // 'n', (1.5,2.5,1.5,1.5,180,0), starts at (0, 2.5), passes (1.5, 4) at i = 12 and ends at
        // (3, 2.5), where the right stem begins.
        const double a = (from + (to - from) * i / steps) * M_PI / 180;
        s.points.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
      }
    } else {
      // Points are pairs until the stroke's end: "0,6 3,6 1,0" gives the three corners of '7'.
      while (*p && *p != ';') {
        const double x = Value(p), y = Value(p);
        s.points.push_back({x, y});
      }
    }
    out.push_back(std::move(s));
  }
  return out;
}

const Design* Find(char code) {
  for (const Design& d : kDesigns)
    if (d.code == code) return &d;
  return nullptr;
}

}  // namespace

// The cases go from the particular to the general, and the box at the end takes what is left from
// 0xA1 up, so a new special code belongs before it. False comes back for control codes, 127, the
// codes 0x80 to 0x9F apart from the two quotes, and anything from 256 up.
bool DesignGlyph(unsigned code, GlyphShape* out) {
  // Cleared first because callers may pass a shape used before; the width is left alone when the
  // result is false.
  out->strokes.clear();
  out->box = false;
  if (code < 256) {
    // The range is tested before the cast, as char may be signed and a code above 127 would turn
    // negative.
    if (const Design* d = code < 128 ? Find(static_cast<char>(code)) : nullptr) {
      out->width = d->width;
      out->strokes = ParseStrokes(d->strokes);
      return true;
    }
    for (const Composed& c : kComposed)
      if (c.code == code) {
        const Design* d = Find(c.base);
        out->width = d->width;
        out->strokes = ParseStrokes(d->strokes);
        // Lowercase i takes its accent in place of its dot (drawn as l, cut down).
        if (c.base == 'l')
          for (GlyphStroke& s : out->strokes)
            for (GlyphPoint& pt : s.points) pt.y = pt.y > 4 ? 4 : pt.y;
        // The l cut down for an accented i now runs from 4 to 0 in place of 6 to 0, and as l
        // counts as lowercase its accent sits on 4 as well.
        const bool lower = c.base >= 'a' && c.base <= 'z';
        AddAccent(c.accent, d->width, lower ? 4.0 : 6.0, &out->strokes);
        return true;
      }
    // Has a width but no strokes and still returns true, so it moves the text on like the space, 2
    // units wide.
    if (code == 0xA0) {  // the no-break space
      out->width = 2;
      return true;
    }
    if (code == 0x91 || code == 0x92) {  // the typographic quotes
      // Both codes get the straight apostrophe.
      const Design* d = Find('\'');
      out->width = d->width;
      out->strokes = ParseStrokes(d->strokes);
      return true;
    }
    if (code >= 0xA1) {  // printable codes without a letter of their own
      out->width = 3;
      // Just the flag and the width are set here; the outline is added as a stroke by the font
      // writer.
      out->box = true;
      return true;
    }
  }
  return false;
}

}  // namespace vqdata
