/*
 * Turns the text description of a cel into palette-index frames and those into a cel file image,
 * and damages such images for tests. ParseCelSource fills a CelSource; BuildCel asks
 * CelSourcePixels for the pixels of a sector and frame, encodes them and puts them in a frame
 * slot, after which Flatten makes the bytes and frees the cel. A source with a paint function
 * bypasses the built-in shapes. WalkerParts says which body part a pixel belongs to and leaves the
 * colours to its caller. BuildCelFromFrames takes ready pixels through the same encoding.
 */
#include "kit/CelWriter.h"

#include <algorithm>

#include <cmath>
#include <cstdlib>

#include "Source/Corbel/Src/MemPool.h"
#include "Tessel/KBytes.h"
#include "kit/KitText.h"
#include "media/FastCmp.h"
#include "media/VqCMPCel.h"

namespace vqdata {

namespace {

// Base 0 accepts decimal, hex and octal, so "0x10" is 16 and "010" is 8. Trailing characters fail
// on *end, and *out changes only on success.
bool Number(const std::string& word, long lo, long hi, long* out) {
  char* end = nullptr;
  long v = std::strtol(word.c_str(), &end, 0);
  if (word.empty() || *end || v < lo || v > hi) return false;
  *out = v;
  return true;
}

// Projects the point on the line and clamps t to the segment, so beyond an end the distance is to
// that end. For the segment (0,0)-(10,0), the point (5,3) gives t 0.5 and 3; the point (13,4)
// gives t 1.3, clamped to 1, and 5. The ends have to differ, as the squared length divides.
double DistanceToSegment(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  double t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy);
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  const double ex = ax + t * dx - px, ey = ay + t * dy - py;
  return std::sqrt(ex * ex + ey * ey);
}

}  // namespace

// Works on a local source and assigns *out only at the end, so a failed parse leaves the caller's
// source as it was. A repeated setting replaces the earlier one, while row lines add up.
bool ParseCelSource(const std::string& text, CelSource* out, std::string* error) {
  CelSource s;
  SourceLineReader lines(text, error);
  while (lines.Next()) {
    const std::vector<std::string>& w = lines.Words();
    long a = 0, b = 0;
    // The mask test lets only powers of two through: 16 & 15 is 0, but 12 & 11 is 8. BuildCel
    // relies on it when it divides 64 by the count.
    if (w[0] == "directions" && w.size() == 2 && Number(w[1], 1, 64, &a) && !(a & (a - 1))) {
      s.directions = static_cast<u32>(a);
    } else if (w[0] == "frames" && w.size() == 2 && Number(w[1], 1, 256, &a)) {
      s.frames = static_cast<u32>(a);
    } else if (w[0] == "size" && w.size() == 3 && Number(w[1], 1, 4096, &a) && Number(w[2], 1, 4096, &b)) {
      s.width = static_cast<u32>(a);
      s.height = static_cast<u32>(b);
    } else if (w[0] == "hotspot" && w.size() == 3 && Number(w[1], -4096, 4096, &a) && Number(w[2], -4096, 4096, &b)) {
      s.offsetX = static_cast<i32>(a);
      s.offsetY = static_cast<i32>(b);
    } else if (w[0] == "flip" && w.size() == 2 && Number(w[1], 0, 1, &a)) {
      s.flip = static_cast<u32>(a);
    } else if (w[0] == "extra" && w.size() == 2 && Number(w[1], 0, 65536, &a)) {
      s.extra = static_cast<u32>(a);
    } else if (w[0] == "shape" && w.size() >= 2 && (w[1] == "arrow" || w[1] == "stripes" || w[1] == "pixels" || w[1] == "walker")) {
      s.shape = w[1];
    } else if (w[0] == "shape" && w.size() == 3 && w[1] == "fill" && Number(w[2], 1, 255, &a)) {
      s.shape = "fill";
      s.fill = static_cast<u32>(a);
    } else if (w[0] == "row" && s.shape == "pixels") {
      std::vector<u8> row;
      for (size_t i = 1; i < w.size(); ++i) {
        if (!Number(w[i], 0, 255, &a)) return lines.Fail("row entries are palette indices 0-255");
        row.push_back(static_cast<u8>(a));
      }
      s.rows.push_back(row);
    } else {
      // Without a '#' find gives npos, and substr then takes the whole line.
      return lines.Fail("unknown or malformed line \"" + lines.Text().substr(0, lines.Text().find('#')) + "\"");
    }
  }
  // Checked after the loop because the lines may come in any order; a width or height of 0 can
  // only mean that no size line was read.
  if (s.width == 0 || s.height == 0) {
    *error = "no size line";
    return false;
  }
  if (s.shape.empty()) {
    *error = "no shape line";
    return false;
  }
  if (s.shape == "pixels") {
    if (s.rows.size() != s.height) {
      *error = "pixels need one row line per row of the size";
      return false;
    }
    // CelSourcePixels indexes rows by height and width without further checks, so each row has to
    // match exactly.
    for (const auto& r : s.rows)
      if (r.size() != s.width) {
        *error = "a row line does not hold width entries";
        return false;
      }
  }
  *out = s;
  return true;
}

std::vector<u8> WalkerParts(u32 width, u32 height, const WalkerPose& pose) {
  std::vector<u8> px(static_cast<size_t>(width) * height, kWalkerNone);
  // Screen rows grow downwards, hence the minus: an angle of a quarter turn gives uy -1, which
  // points up the screen.
  const double ux = std::cos(pose.angle), uy = -std::sin(pose.angle);
  const double w = width, h = height, cx = (w - 1) / 2.0, bx = cx + pose.lean * ux;
  // Lift is subtracted from the head and body rows only. The feet keep their ground line, so the
  // legs stretch or shorten with the body.
  const double headY = h * 0.14 - pose.lift, headR = w * pose.head, bodyR = w * 0.2;
  const double bodyTop = h * 0.40 - pose.lift, bodyBottom = h * 0.62 - pose.lift, bodyMid = (bodyTop + bodyBottom) / 2;
  // The feet step along the facing on the ground: up and down the screen too
  // (foreshortened by half), one foot lifted while the other stays on the
  // ground line, so a figure facing up or down the screen walks as the others
  // do and still stands at its anchor.
  const double reach = w * pose.legReach * ux, reachDown = w * pose.legReach * uy * 0.5;
  // The marker stays in the head as long as its offset and radius add up to at most 1 head radius:
  // the defaults give 0.45 + 0.35 = 0.8.
  const double markX = bx + ux * headR * pose.markerAt, markY = headY + uy * headR * pose.markerUp;
  const double markR = headR * pose.marker;
  for (u32 r = 0; r < height; ++r)
    for (u32 c = 0; c < width; ++c) {
      u8 v = kWalkerNone;
      for (double side : {-1.0, 1.0}) {
        const double foot = pose.alternate && side > 0 ? -reach : reach;
        const double lift = std::min(0.0, side * reachDown);
        if (DistanceToSegment(c, r, cx + side * w * 0.09, bodyBottom, cx + side * (w * 0.09 + foot), h - 3 + lift) <=
            pose.limb)
          v = side < 0 ? kWalkerLegLeft : kWalkerLegRight;
        // Each hand swings against the foot on its side.
        const double shoulder = bx + side * (bodyR + pose.limb + 1);
        // With a reach of 0 the segment would still be there, hanging straight down, so the test
        // is what leaves the arms out.
        if (pose.armReach != 0 &&
            DistanceToSegment(c, r, shoulder, bodyTop + bodyR * 0.4, shoulder - foot * pose.armReach,
                              bodyBottom + h * 0.04) <= pose.limb)
          v = kWalkerArm;
      }
      // From here each part overwrites what lies under it: body over limbs, head over body, marker
      // over head. Changing the order changes which part shows.
      if (DistanceToSegment(c, r, bx, bodyTop, bx, bodyBottom) <= bodyR)
        v = (c - bx) * ux + (r - bodyMid) * uy * 0.3 >= 0 ? kWalkerBodyLit : kWalkerBodyShade;
      if (std::hypot(c - bx, r - headY) <= headR) v = kWalkerHead;
      if (std::hypot(c - markX, r - markY) <= markR) v = kWalkerMarker;
      px[r * width + c] = v;
    }
  return px;
}

// The paint function has to return width x height entries, since BuildCel hands the buffer to the
// encoder with those sizes. In stripes, nine columns of every 36 are index 0: row 0 of frame 0 is
// coloured in columns 0-26 and empty in 27-35, and each further frame moves the pattern one column
// left.
std::vector<u8> CelSourcePixels(const CelSource& s, u32 sector, u32 frame) {
  if (s.paint) return s.paint(sector, frame);
  std::vector<u8> px(static_cast<size_t>(s.width) * s.height, 0);
  if (s.shape == "fill") {
    std::fill(px.begin(), px.end(), static_cast<u8>(s.fill));
  } else if (s.shape == "pixels") {
    for (u32 r = 0; r < s.height; ++r)
      for (u32 c = 0; c < s.width; ++c) px[r * s.width + c] = s.rows[r][c];
  } else if (s.shape == "stripes") {
    // Runs of colour broken by gaps, so rows hold long literals and skips.
    for (u32 r = 0; r < s.height; ++r)
      for (u32 c = 0; c < s.width; ++c)
        px[r * s.width + c] = ((c + r + frame) / 9) % 4 == 3 ? 0 : static_cast<u8>(1 + (c + 3 * r) % 254);
  } else if (s.shape == "walker") {
    // No 5 x 5 cell holds more than four colours.
    WalkerPose pose;
    pose.angle = 2.0 * M_PI * sector / s.directions;
    pose.legReach = 0.12 * std::sin(2.0 * M_PI * frame / s.frames);
    // Indexed by WalkerPart, so the order has to follow the enum. The arm entry is not reached,
    // because this pose keeps armReach at 0.
    static const u8 kColours[] = {0, 30, 30, 0, 70, 100, 120, 250};
    const std::vector<u8> parts = WalkerParts(s.width, s.height, pose);
    for (size_t i = 0; i < parts.size(); ++i) px[i] = kColours[parts[i]];
  } else {
    // Sector s of N points s x 360 / N degrees counter-clockwise from screen right.
    const double angle = 2.0 * M_PI * sector / s.directions;
    const double cx = (s.width - 1) / 2.0, cy = (s.height - 1) / 2.0;
    // For a 64 x 64 frame reach is 31, the tip lies 22.32 pixels from the centre and the disc has
    // radius 6.2 in frame 0. The disc grows by one pixel a frame, which tells the frames apart.
    const double reach = (s.width < s.height ? s.width : s.height) / 2.0 - 1.0;
    const double ux = std::cos(angle), uy = -std::sin(angle);
    const double tipX = cx + ux * reach * 0.72, tipY = cy + uy * reach * 0.72;
    const double disc = reach * 0.2 + frame;
    for (u32 r = 0; r < s.height; ++r)
      for (u32 c = 0; c < s.width; ++c) {
        // The disc is tested first, so the shaft does not show through it.
        const double dx = c - tipX, dy = r - tipY;
        if (std::sqrt(dx * dx + dy * dy) <= disc)
          px[r * s.width + c] = 250;
        else if (DistanceToSegment(c, r, cx, cy, tipX, tipY) <= 1.2)
          px[r * s.width + c] = 200;
      }
  }
  return px;
}

namespace {

// The file image of a built cel, which it frees.
std::vector<u8> Flatten(CelFile* cel) {
  u8* image = nullptr;
  u32 size = 0;
  VqCMPCelFlatten(cel, &image, &size);
  // The bytes are copied before the image is freed. The caller's cel pointer is dead after this
  // call.
  std::vector<u8> out(image, image + size);
  VqCMPCelBufferFree(image);
  VqCMPCelFileFree(cel);
  return out;
}

}  // namespace

std::vector<u8> BuildCel(const CelSource& s) {
  CelFile* cel = VqCMPCelBuiltCreate(s.directions, s.frames, 0);
  std::vector<u8> extra(s.extra);
  for (u32 sector = 0; sector < s.directions; ++sector) {
    // Sectors are spread over 64 steps before the mapping: with 16 directions sector 3 becomes
    // step 12. The result picks the block of frames in the table, so file order can differ from
    // sector order.
    const u32 fileDirection = VqCMPMapDirection(sector * (64 / s.directions), s.directions);
    for (u32 f = 0; f < s.frames; ++f) {
      std::vector<u8> px = CelSourcePixels(s, s.directions <= 2 ? 0 : sector, f);
      u32 length = 0;
      u8* runs = FastCmpEncodeFrame(px.data(), s.width, s.height, s.flip, &length);
      // Gives the extra bytes values that depend on direction, frame and position, cut to 8 bits:
      // direction 2, frame 3 starts 35, 36, 37.
      for (u32 i = 0; i < s.extra; ++i) extra[i] = static_cast<u8>(fileDirection * 16 + f + i);
      CelFrame*& slot = cel->frames[fileDirection * s.frames + f];
      if (slot) {  // one- and two-direction files show their first direction only
        // The owned buffer goes first, as deleting the slot loses the pointer to it.
        MEM_FREE(slot->owned);
        delete slot;
      }
      slot = VqCMPCelFrameAlloc(s.flip, s.width, s.height, s.offsetX, s.offsetY, runs, length, extra.data(),
                                s.extra);
      MEM_FREE(runs);
    }
  }
  // A two-direction file keeps a frame in the direction no sector maps to.
  for (u32 i = 0; i < s.directions * s.frames; ++i)
    if (!cel->frames[i]) {
      // Slots run direction by direction, so the remainder is the frame: with 8 frames a
      // direction, slot 11 is frame 3 of direction 1.
      std::vector<u8> px = CelSourcePixels(s, 0, i % s.frames);
      u32 length = 0;
      u8* runs = FastCmpEncodeFrame(px.data(), s.width, s.height, s.flip, &length);
      cel->frames[i] = VqCMPCelFrameAlloc(s.flip, s.width, s.height, s.offsetX, s.offsetY, runs, length,
                                          extra.data(), s.extra);
      MEM_FREE(runs);
    }
  return Flatten(cel);
}

// Each frame's pixels have to hold its own width x height entries. The frames carry no flip and no
// extra bytes.
std::vector<u8> BuildCelFromFrames(const std::vector<CelFrameImage>& frames) {
  CelFile* cel = VqCMPCelBuiltCreate(1, static_cast<u32>(frames.size()), 0);
  for (size_t i = 0; i < frames.size(); ++i) {
    const CelFrameImage& f = frames[i];
    u32 length = 0;
    u8* runs = FastCmpEncodeFrame(f.pixels.data(), f.width, f.height, 0, &length);
    cel->frames[i] = VqCMPCelFrameAlloc(0, f.width, f.height, f.offsetX, f.offsetY, runs, length, nullptr, 0);
    MEM_FREE(runs);
  }
  return Flatten(cel);
}

// The code uses the direction count at byte 16, the frames per direction at 20 and the frame table
// from 24, so 28 bytes are the least it can work on. An unknown name or an image that is too small
// returns false with the image unchanged.
bool BreakCel(const std::string& how, std::vector<u8>* image) {
  std::vector<u8>& b = *image;
  if (b.size() < 28) return false;
  if (how == "short") {
    b.resize(10);
    return true;
  }
  if (how == "offset") {
    // Only 8 bytes follow this offset, so the frame's field at byte 8, which "rowends" changes,
    // already lies beyond the end.
    KStore32(b.data() + 24, static_cast<u32>(b.size()) - 8);
    return true;
  }
  if (how == "dirs33") {
    KStore32(b.data() + 16, 33);
    return true;
  }
  if (how == "order") {
    // The first frames of directions 0 and 1 trade places in the table.
    const u32 frames = KLoad32(b.data() + 20);
    // Direction 1 starts 4 x frames bytes after direction 0: with 8 frames the entries are at 24
    // and 56. The 64-bit sum keeps a huge frame count from wrapping past the size test.
    if (KLoad32(b.data() + 16) < 2 || b.size() < 28 + 4ull * frames) return false;
    const u32 a = KLoad32(b.data() + 24), c = KLoad32(b.data() + 24 + 4 * frames);
    KStore32(b.data() + 24, c);
    KStore32(b.data() + 24 + 4 * frames, a);
    return true;
  }
  if (how == "rowends") {
    const u32 at = KLoad32(b.data() + 24);
    KStore32(b.data() + at + 8, KLoad32(b.data() + at + 8) + 1);
    return true;
  }
  return false;
}

}  // namespace vqdata
