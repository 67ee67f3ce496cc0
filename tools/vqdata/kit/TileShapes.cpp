#include "kit/TileShapes.h"

#include <algorithm>
#include <cstdlib>

#include "media/VqCMPTile.h"

namespace vqdata {

namespace {

// Places on a tile are counted in 1/64 of a subtile: a tile is 320 a side.
constexpr i32 kSub = 64;
constexpr i32 kSide = 5 * kSub;

struct Rgb {
  i32 r, g, b;
};

Rgb Plus(Rgb c, i32 d) { return {c.r + d, c.g + d, c.b + d}; }
Rgb Scale(Rgb c, i32 percent) { return {c.r * percent / 100, c.g * percent / 100, c.b * percent / 100}; }
// t of 256 parts towards b.
Rgb Mix(Rgb a, Rgb b, i32 t) {
  return {a.r + (b.r - a.r) * t / 256, a.g + (b.g - a.g) * t / 256, a.b + (b.b - a.b) * t / 256};
}

u32 Hash(i32 a, i32 b, u32 salt) {
  u32 h = static_cast<u32>(a) * 0x9E3779B1u ^ (static_cast<u32>(b) + 0x7F4A7C15u) * 0x85EBCA77u ^
          (salt + 0x165667B1u) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  return h ^ (h >> 15);
}

// A value in [-spread, spread] from the hash.
i32 Jitter(i32 a, i32 b, u32 salt, i32 spread) {
  return static_cast<i32>(Hash(a, b, salt) % static_cast<u32>(2 * spread + 1)) - spread;
}

enum class Face { Floor, Top, SideU, SideV };

// A point of a surface: floors and tops by (u, v) on the tile, sides by the
// place along the face and the height in eighths of a pixel.
struct Surface {
  Face face;
  i32 a, b;
  i32 height8;  // the top of the side's box
  u32 variant;
};

// The colour of a point, or false where the material leaves a gap.
using Paint = bool (*)(const Surface& s, Rgb* out);

// ---- floors ----------------------------------------------------------------------------

bool Grass(const Surface& s, Rgb* out) {
  const i32 n = static_cast<i32>(Hash(s.a >> 3, s.b >> 3, 1) % 40);
  Rgb c{44 + n / 3, 92 + n, 32 + n / 4};
  if (Hash(s.a >> 2, s.b >> 2, 2) % 9 == 0) c = Plus(c, -26);
  *out = c;
  return true;
}

bool Meadow(const Surface& s, Rgb* out) {
  Grass(s, out);
  // A flower in some half-subtile cells, its place and colour from the cell.
  const i32 cx = s.a >> 5, cy = s.b >> 5;
  const u32 h = Hash(cx, cy, 3);
  if (h % 3 != 0) return true;
  const i32 fx = cx * 32 + 8 + static_cast<i32>(h >> 8) % 16, fy = cy * 32 + 8 + static_cast<i32>(h >> 12) % 16;
  const i32 d2 = (s.a - fx) * (s.a - fx) + (s.b - fy) * (s.b - fy);
  static const Rgb kPetals[3] = {{236, 214, 72}, {236, 234, 224}, {178, 92, 210}};
  if (d2 < 10) *out = Rgb{244, 196, 40};
  else if (d2 < 42) *out = kPetals[(h >> 16) % 3];
  return true;
}

// Cobbles in rows, every other row shifted by half a stone; the joints are gaps.
bool Road(const Surface& s, Rgb* out) {
  const i32 row = s.b / 32, along = s.a + (row & 1) * 16;
  const i32 col = (along / 32) % 10, pa = along % 32, pb = s.b % 32;
  if (pa < 4 || pb < 4) return false;
  Rgb c = Plus(Rgb{136, 118, 92}, Jitter(col, row, 4, 16));
  if (pa < 9 || pb < 9) c = Plus(c, 18);
  if (pa > 27 || pb > 27) c = Plus(c, -20);
  *out = Plus(c, Jitter(s.a >> 2, s.b >> 2, 5, 5));
  return true;
}

// Square flagstones, four to a tile side; the joints are gaps.
bool Slabs(const Surface& s, Rgb* out) {
  const i32 pa = s.a % 80, pb = s.b % 80;
  if (pa < 4 || pb < 4) return false;
  Rgb c = Plus(Rgb{100, 100, 108}, Jitter(s.a / 80, s.b / 80, 6, 12));
  if (pa < 8 || pb < 8) c = Plus(c, 14);
  *out = Plus(c, Jitter(s.a >> 2, s.b >> 2, 7, 7));
  return true;
}

bool Mossy(const Surface& s, Rgb* out) {
  if (!Slabs(s, out)) return false;
  const i32 patch = static_cast<i32>(Hash(s.a >> 4, s.b >> 4, 8) % 100 + Hash(s.a >> 5, s.b >> 5, 9) % 100);
  if (patch > 110) *out = Mix(*out, Plus(Rgb{56, 98, 40}, Jitter(s.a >> 2, s.b >> 2, 10, 10)), 200);
  return true;
}

bool Gravel(const Surface& s, Rgb* out) {
  Rgb c = Plus(Rgb{96, 88, 78}, Jitter(s.a >> 2, s.b >> 2, 11, 18));
  if (Hash(s.a >> 3, s.b >> 3, 12) % 13 == 0) c = Rgb{152, 146, 134};
  *out = c;
  return true;
}

bool Dirt(const Surface& s, Rgb* out) {
  *out = Plus(Plus(Rgb{108, 78, 48}, Jitter(s.a >> 3, s.b >> 3, 13, 12)), Jitter(s.a >> 1, s.b >> 1, 14, 5));
  return true;
}

// Dirt split by broken, wavering cracks that are gaps.
bool Cracked(const Surface& s, Rgb* out) {
  Dirt(s, out);
  const i32 ua = s.a + static_cast<i32>(Hash(s.b >> 4, 0, 15) % 7);
  const i32 vb = s.b + static_cast<i32>(Hash(s.a >> 4, 1, 15) % 7);
  if (ua % 80 < 3 && Hash(ua / 80, s.b >> 5, 16) % 3 != 0) return false;
  if (vb % 80 < 3 && Hash(vb / 80, s.a >> 5, 17) % 3 != 0) return false;
  return true;
}

bool Sand(const Surface& s, Rgb* out) {
  Rgb c = Plus(Rgb{198, 172, 110}, Jitter(s.a >> 2, s.b >> 2, 18, 7));
  if ((s.a + 2 * s.b) / 20 % 3 == 0) c = Plus(c, -16);
  *out = c;
  return true;
}

// Deep water with pale ripples drifting across the tile.
bool Water(const Surface& s, Rgb* out) {
  Rgb c = Plus(Rgb{36, 78, 148}, Jitter(s.a >> 3, s.b >> 3, 27, 8));
  if ((s.a + 3 * s.b) / 12 % 9 == 0) c = Plus(c, 40);
  *out = c;
  return true;
}

// A checkerboard of glazed squares; the grout lines are gaps.
bool Tiles(const Surface& s, Rgb* out) {
  const i32 pa = s.a % 64, pb = s.b % 64;
  if (pa < 4 || pb < 4) return false;
  const Rgb c = (s.a / 64 + s.b / 64) % 2 ? Rgb{168, 156, 134} : Rgb{98, 74, 60};
  *out = Plus(c, Jitter(s.a >> 2, s.b >> 2, 19, 6) + (pa < 10 || pb < 10 ? 12 : 0));
  return true;
}

// ---- walls -----------------------------------------------------------------------------

// A palisade of pointed logs with two binding bands; no top face.
bool Timber(const Surface& s, Rgb* out) {
  if (s.face == Face::Top) return false;
  const i32 p = s.a % 32, off = std::abs(2 * p - 31);  // 31 at a log's edge, 1 at its middle
  if (s.b >= s.height8 - off * 80 / 31) return false;
  Rgb c = Plus(Rgb{112, 76, 42}, 18 - off * 28 / 31 + Jitter(s.a >> 2, s.b >> 5, 20, 6));
  const i32 z = s.b / 8;
  if ((z >= 24 && z < 28) || (z >= 64 && z < 68)) c = Rgb{62, 44, 28};
  if (p < 2) c = Rgb{52, 36, 22};
  *out = c;
  return true;
}

// Courses of squared stones with dark mortar.
bool Stone(const Surface& s, Rgb* out) {
  if (s.face == Face::Top) {
    *out = Plus(Rgb{146, 142, 134}, Jitter(s.a >> 3, s.b >> 3, 21, 8));
    return true;
  }
  const i32 course = s.b / 128, along = s.a + (course & 1) * 32;
  const i32 pa = along % 64, pz = s.b % 128;
  if (pa < 4 || pz < 16) {
    *out = Rgb{56, 54, 60};
    return true;
  }
  Rgb c = Plus(Rgb{116, 112, 104}, Jitter((along / 64) % 5, course, 22, 12) + Jitter(s.a >> 2, s.b >> 4, 23, 5));
  if (pz > 112) c = Plus(c, 12);
  *out = c;
  return true;
}

// Plaster between dark beams with two windows a tile side; a tiled roof on top.
bool House(const Surface& s, Rgb* out) {
  const Rgb beam{84, 56, 34};
  if (s.face == Face::Top) {
    Rgb c = Plus(Rgb{150, 58, 42}, (s.a / 24) % 2 ? 10 : -8);
    if (s.b % 40 < 4) c = Rgb{92, 34, 26};
    *out = Plus(c, Jitter(s.a >> 2, s.b >> 2, 24, 5));
    return true;
  }
  const i32 w = s.a % 160;
  if (s.b < 48 || s.b >= s.height8 - 80 || s.a % 80 < 8) {
    *out = beam;
  } else if (s.b >= 320 && s.b < 600 && w >= 44 && w < 116) {
    const bool frame = s.b < 344 || s.b >= 576 || w < 52 || w >= 108 || (w >= 78 && w < 82);
    *out = frame ? beam : (s.b > 480 && w < 70 ? Rgb{96, 120, 170} : Rgb{44, 56, 98});
  } else {
    *out = Plus(Rgb{206, 190, 152}, Jitter(s.a >> 2, s.b >> 4, 25, 6));
  }
  return true;
}

// The glowing opening of an arch: bands that drift with the frame.
bool Portal(const Surface& s, Rgb* out) {
  const i32 band = (s.a / 12 + s.b / 40 + static_cast<i32>(s.variant) * 3) % 5;
  const Rgb deep{56, 88, 214}, light{168, 200, 255};
  *out = Plus(Mix(deep, light, band * 56), Jitter(s.a >> 3, s.b >> 4, 26 + s.variant, 10));
  return true;
}

struct Material {
  const char* name;
  bool floor;
  i32 height;  // walls: the height of a wall in pixels
  Paint paint;
};

// Floors with gaps are coded as floor runs, the others as diamonds.
const Material kMaterials[] = {
    {"grass", true, 0, Grass},   {"meadow", true, 0, Meadow},   {"road", true, 0, Road},
    {"slabs", true, 0, Slabs},   {"mossy", true, 0, Mossy},     {"gravel", true, 0, Gravel},
    {"dirt", true, 0, Dirt},     {"cracked", true, 0, Cracked}, {"sand", true, 0, Sand},
    {"tiles", true, 0, Tiles},   {"water", true, 0, Water},     {"timber", false, 96, Timber}, {"stone", false, 112, Stone},
    {"house", false, 112, House},
};

// ---- solids ----------------------------------------------------------------------------

// A box standing on the tile: [u0, u1) x [v0, v1) from height z0 to z1 (pixels).
struct Box {
  i32 u0, u1, v0, v1, z0, z1;
  Paint paint;
};

std::vector<Box> Boxes(const TileShape& shape) {
  const Material& m = kMaterials[shape.material];
  const i32 h = m.height, t = 48;  // a wall three quarters of a subtile thick
  std::vector<Box> out;
  switch (shape.form) {
    case TileShape::Form::Wall:
      if (shape.edges & kEdgeW) out.push_back({0, t, 0, kSide, 0, h, m.paint});
      if (shape.edges & kEdgeN) out.push_back({0, kSide, 0, t, 0, h, m.paint});
      if (shape.edges & kEdgeE) out.push_back({kSide - t, kSide, 0, kSide, 0, h, m.paint});
      if (shape.edges & kEdgeS) out.push_back({0, kSide, kSide - t, kSide, 0, h, m.paint});
      break;
    case TileShape::Form::Post:
      out.push_back({0, 80, 0, 80, 0, h + 12, m.paint});
      break;
    case TileShape::Form::Block:
      out.push_back({0, kSide, 0, kSide, 0, h, m.paint});
      break;
    case TileShape::Form::Arch: {
      // Two pillars under a lintel across the middle, the opening between them glowing.
      const i32 a0 = 136, a1 = 184, top = h + 16;
      std::vector<Box> arch = {{a0, a1, 32, 88, 0, top - 32, m.paint},
                               {a0, a1, 232, 288, 0, top - 32, m.paint},
                               {a0, a1, 32, 288, top - 32, top, m.paint},
                               {156, 164, 88, 232, 0, top - 32, Portal}};
      for (Box& b : arch)
        if (shape.across) b = Box{b.v0, b.v1, b.u0, b.u1, b.z0, b.z1, b.paint};
      out = arch;
      break;
    }
    default:
      break;
  }
  return out;
}

void Store(std::vector<u8>& px, size_t at, Rgb c, u32 transparent) {
  auto clamp = [](i32 v) { return static_cast<u32>(v < 0 ? 0 : v > 255 ? 255 : v); };
  u32 rgb = clamp(c.r) << 16 | clamp(c.g) << 8 | clamp(c.b);
  if (rgb == transparent) rgb ^= 1;
  px[at] = static_cast<u8>(rgb);
  px[at + 1] = static_cast<u8>(rgb >> 8);
  px[at + 2] = static_cast<u8>(rgb >> 16);
}

void Fill(std::vector<u8>& px, u32 transparent) {
  for (size_t i = 0; i < px.size(); i += 3) {
    px[i] = static_cast<u8>(transparent);
    px[i + 1] = static_cast<u8>(transparent >> 8);
    px[i + 2] = static_cast<u8>(transparent >> 16);
  }
}

i32 Wrap(i32 v) { return v < 0 ? 0 : v >= kSide ? kSide - 1 : v; }

// The floor image: pixel centres mapped back onto the tile, (u - v) = 4x - 318
// and (u + v) = 8y + 4 in 1/64 subtiles.
// A roof is the same diamond painted as its material's top.
std::vector<u8> FloorPixels(const Material& m, u32 transparent, u32 variant, Face face = Face::Floor) {
  std::vector<u8> px(160 * 80 * 3);
  Fill(px, transparent);
  for (i32 y = 0; y < 80; ++y)
    for (i32 x = 0; x < 160; ++x) {
      const i32 dif = 4 * x - 318, sum = 8 * y + 4;
      const Surface s{face, Wrap((sum + dif) / 2), Wrap((sum - dif) / 2), 0, variant};
      Rgb c;
      if (m.paint(s, &c)) Store(px, (static_cast<size_t>(y) * 160 + x) * 3, c, transparent);
    }
  return px;
}

// The wall canvas by the nearest face of any box under each pixel: for a pixel
// centre, (u - v) = 4x - 318 and (u + v) = 8y + 644 + 8z with y counted up
// from the canvas bottom (-1 is its last row); a point nearer the viewer has
// the larger u + v.
std::vector<u8> SolidPixels(const std::vector<Box>& boxes, u32 transparent, u32 variant, bool lit) {
  std::vector<u8> px(kWallCanvasWidth * kWallCanvasHeight * 3);
  Fill(px, transparent);
  for (i32 row = 0; row < static_cast<i32>(kWallCanvasHeight); ++row)
    for (i32 x = 0; x < static_cast<i32>(kWallCanvasWidth); ++x) {
      const i32 y = row - static_cast<i32>(kWallCanvasHeight);
      const i32 dif = 4 * x - 318, base = 8 * y + 644;
      i32 best = -1;
      Rgb colour{};
      auto offer = [&](i32 depth, const Box& b, Face face, i32 a, i32 z8, i32 shade) {
        if (depth <= best) return;
        Rgb c;
        const Surface s{face, a, z8, 8 * b.z1, variant};
        if (!b.paint(s, &c)) return;
        best = depth;
        // Sides darken towards the ground; the face turned right gets the light.
        const i32 ground = face == Face::Top ? 100 : 82 + std::min(z8, 256) * 18 / 256;
        colour = Scale(Scale(c, shade), ground);
        if (lit) colour = Mix(colour, Rgb{255, 236, 168}, 112);  // every face toward a warm light
      };
      for (const Box& b : boxes) {
        const i32 sumTop = base + 8 * b.z1, u = (sumTop + dif) / 2, v = (sumTop - dif) / 2;
        if (u >= b.u0 && u < b.u1 && v >= b.v0 && v < b.v1) offer(sumTop, b, Face::Top, u, v, 108);
        // The side facing +u at u1, and the one facing +v at v1.
        const i32 vu = b.u1 - dif, zu = 2 * b.u1 - dif - base;
        if (vu >= b.v0 && vu < b.v1 && zu >= 8 * b.z0 && zu < 8 * b.z1)
          offer(2 * b.u1 - dif, b, Face::SideU, vu, zu, 100);
        const i32 uv = b.v1 + dif, zv = 2 * b.v1 + dif - base;
        if (uv >= b.u0 && uv < b.u1 && zv >= 8 * b.z0 && zv < 8 * b.z1)
          offer(2 * b.v1 + dif, b, Face::SideV, uv, zv, 70);
      }
      if (best >= 0) Store(px, (static_cast<size_t>(row) * kWallCanvasWidth + x) * 3, colour, transparent);
    }
  return px;
}

}  // namespace

bool ParseTileShape(const std::string& word, TileShape* shape, std::string* why) {
  *shape = TileShape{};
  if (word == "none") return true;
  const size_t colon = word.find(':');
  if (colon == std::string::npos) {
    *why = "the shape \"" + word + "\" is none or FORM:MATERIAL";
    return false;
  }
  const std::string form = word.substr(0, colon), material = word.substr(colon + 1);
  const Material* m = std::find_if(std::begin(kMaterials), std::end(kMaterials),
                                   [&](const Material& r) { return material == r.name; });
  if (m == std::end(kMaterials)) {
    *why = "no material \"" + material + "\"";
    return false;
  }
  shape->material = static_cast<u8>(m - kMaterials);
  if (form == "floor") {
    shape->form = TileShape::Form::Floor;
  } else if (form == "roof") {
    shape->form = TileShape::Form::Roof;
  } else if (form == "post") {
    shape->form = TileShape::Form::Post;
  } else if (form == "block") {
    shape->form = TileShape::Form::Block;
  } else if (form == "arch-w" || form == "arch-n" || form == "arch-w-lit" || form == "arch-n-lit") {
    shape->form = TileShape::Form::Arch;
    shape->across = form[5] == 'n';
    shape->lit = form.size() > 6;
  } else if (form.rfind("wall-", 0) == 0 && form.size() > 5) {
    shape->form = TileShape::Form::Wall;
    for (char c : form.substr(5)) {
      const u8 edge = c == 'w' ? kEdgeW : c == 'n' ? kEdgeN : c == 'e' ? kEdgeE : c == 's' ? kEdgeS : 0;
      if (!edge || (shape->edges & edge)) {
        *why = "the wall \"" + form + "\" names each of the edges w, n, e and s at most once";
        return false;
      }
      shape->edges |= edge;
    }
  } else {
    *why = "no form \"" + form + "\"";
    return false;
  }
  if (m->floor != (shape->form == TileShape::Form::Floor)) {
    *why = "\"" + material + "\" is a material of " + (m->floor ? "floors" : "walls");
    return false;
  }
  if (shape->form == TileShape::Form::Roof) {
    Rgb c;
    if (!m->paint(Surface{Face::Top, 0, 0, 0, 0}, &c)) {
      *why = "\"" + material + "\" has no top to make a roof of";
      return false;
    }
  }
  return true;
}

bool TileShapeFitsOrientation(const TileShape& shape, u32 orientation) {
  if (shape.form == TileShape::Form::None) return true;
  if ((shape.form == TileShape::Form::Roof) != (orientation == kRoofOrientation)) return false;
  return (shape.form == TileShape::Form::Floor) == (orientation == 0);
}

u16 TileShapeHeightOffset(const TileShape& shape) {
  return shape.form == TileShape::Form::Roof ? static_cast<u16>(kMaterials[shape.material].height) : 0;
}

std::vector<u8> TileShapePixels(const TileShape& shape, u32 transparent, u32 variant) {
  if (shape.form == TileShape::Form::None) return {};
  if (shape.form == TileShape::Form::Floor) return FloorPixels(kMaterials[shape.material], transparent, variant);
  if (shape.form == TileShape::Form::Roof)
    return FloorPixels(kMaterials[shape.material], transparent, variant, Face::Top);
  return SolidPixels(Boxes(shape), transparent, variant, shape.lit != 0);
}

void AddTileShapeBlocks(TileBuilder* tile, const TileShape& shape, u32 transparent, u32 variant) {
  std::vector<u8> px = TileShapePixels(shape, transparent, variant);
  if (px.empty()) return;
  if (shape.form == TileShape::Form::Floor || shape.form == TileShape::Form::Roof) {
    VqCMPTileSetFloorImage(tile, px.data());
    return;
  }
  const u32 pitch = kWallCanvasWidth * 3;
  for (u32 row = 0; row < kWallCanvasHeight / 32; ++row)
    for (u32 col = 0; col < kWallCanvasWidth / 32; ++col)
      VqCMPTileAddWallBlock(tile, px.data() + (row * 32 * kWallCanvasWidth + col * 32) * 3, pitch, col * 32,
                            static_cast<i32>(row * 32) - static_cast<i32>(kWallCanvasHeight));
}

}  // namespace vqdata
