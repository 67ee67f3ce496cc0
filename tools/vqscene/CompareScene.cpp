/*
 * Judges whether two frames of one scene match, allowing for one of them being limited to a
 * palette. RunCompare reads the options, both PNG files and the palette, and merges the pixels
 * covered by the draw list's rules into one mask. CompareFrames counts the differences outside the
 * masks and paints a picture of them, and CompareLine words the result. The exit status is 0 for
 * agreement, 1 for disagreement and 2 when no comparison could be made.
 */
#include "tools/vqscene/CompareScene.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unordered_map>

#include "Platform/PlatPng.h"
#include "tools/vqscene/DrawList.h"
#include "Tessel/KBytes.h"

namespace vqscene {

namespace {

// A channel may be off by exactly 16; 17 makes the pixel differ.
constexpr int kTolerance = 16;
// The share is taken of the unmasked pixels: of 307200 compared, 1536 may differ and 1537 may not.
constexpr double kAllowedShare = 0.005;

const char kUsage[] =
    "usage: vqscene compare GPU.png GDI.png --palette G.idx [--mask L,T,W,H]...\n"
    "                       [--draw-list L.txt --renderer glide|d3d] [--diff D.png]";

// Returns 2, so that a script can tell bad input from frames that disagree, which give 1.
int Fail(const std::string& why) {
  std::fprintf(stderr, "vqscene compare: %s\n%s\n", why.c_str(), kUsage);
  return 2;
}

bool ParseMask(const std::string& text, CompareMask* out) {
  long v[4];
  const char* p = text.c_str();
  for (int i = 0; i < 4; ++i) {
    char* end = nullptr;
    v[i] = std::strtol(p, &end, 10);
    // No digits leave end at p. The first three numbers must be followed by a comma and the last
    // by the end of the text, so "1,2,3" and "1,2,3,4,5" both fail. The range keeps each value
    // well inside an i32.
    if (end == p || (i < 3 && *end != ',') || (i == 3 && *end) || v[i] < -100000 || v[i] > 100000) return false;
    p = end + 1;
  }
  // Left and top may be negative, for a box that starts outside the frame, but a size may not.
  if (v[2] < 0 || v[3] < 0) return false;
  *out = CompareMask{static_cast<i32>(v[0]), static_cast<i32>(v[1]), static_cast<i32>(v[2]), static_cast<i32>(v[3])};
  return true;
}

}  // namespace

CompareResult CompareFrames(const std::vector<u8>& gpu, const std::vector<u8>& gdi, u32 width, u32 height,
                            const u8 palette[768], const std::vector<CompareMask>& masks,
                            const std::vector<u8>& pixelMask) {
  CompareResult r;
  // The picture starts as the GPU frame and is repainted in place, so the comparison below reads
  // gpu and never diff.
  r.diff = gpu;
  // Left and top start past the last pixel, so that the first difference replaces them; right and
  // bottom can grow from 0.
  r.left = width;
  r.top = height;
  // Remembers the palette index found for each RGB colour, so the search over 256 entries runs
  // once per colour and not once per pixel.
  std::unordered_map<u32, u32> nearest;
  for (u32 y = 0; y < height; ++y)
    for (u32 x = 0; x < width; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
      u8* d = &r.diff[at];
      bool masked = !pixelMask.empty() && pixelMask[static_cast<std::size_t>(y) * width + x];
      for (const CompareMask& m : masks)
        if (static_cast<i64>(x) >= m.left && static_cast<i64>(x) < static_cast<i64>(m.left) + m.width &&
            static_cast<i64>(y) >= m.top && static_cast<i64>(y) < static_cast<i64>(m.top) + m.height)
          masked = true;
      if (masked) {
        // Masked pixels are dimmed to an eighth and matching ones to a quarter, so the two can be
        // told apart in the picture.
        for (int c = 0; c < 3; ++c) d[c] = static_cast<u8>(d[c] / 8);
        continue;
      }
      // Masked pixels never get here, so they count neither as differing nor towards the total
      // that the share is taken of.
      ++r.compared;
      const u32 key = static_cast<u32>(gpu[at]) << 16 | static_cast<u32>(gpu[at + 1]) << 8 | gpu[at + 2];
      auto it = nearest.find(key);
      if (it == nearest.end()) {
        u32 best = 0, bestDistance = 0xFFFFFFFFu;
        for (u32 i = 0; i < 256; ++i) {
          const int dr = gpu[at] - palette[i * 3], dg = gpu[at + 1] - palette[i * 3 + 1],
                    db = gpu[at + 2] - palette[i * 3 + 2];
          const u32 distance = static_cast<u32>(dr * dr + dg * dg + db * db);
          // Strictly less, so of two equally near entries the lower index wins and the result does
          // not depend on the order of pixels.
          if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
          }
        }
        it = nearest.emplace(key, best).first;
      }
      // From here the palette colour stands in for the GPU pixel. A GPU value far from the palette
      // can still pass if its nearest entry is close to the GDI pixel.
      const u8* p = &palette[it->second * 3];
      bool differs = false;
      for (int c = 0; c < 3; ++c)
        if (std::abs(static_cast<int>(p[c]) - static_cast<int>(gdi[at + c])) > kTolerance) differs = true;
      if (!differs) {
        for (int c = 0; c < 3; ++c) d[c] = static_cast<u8>(d[c] / 4);
        continue;
      }
      d[0] = 255, d[1] = d[2] = 0;
      ++r.differing;
      r.left = x < r.left ? x : r.left;
      r.top = y < r.top ? y : r.top;
      // Right and bottom are the last differing column and row themselves, not one past them.
      r.right = x > r.right ? x : r.right;
      r.bottom = y > r.bottom ? y : r.bottom;
    }
  // Without a difference, left and top would still hold the frame's size, so the box is set back
  // to zeros.
  if (!r.differing) r.left = r.top = 0;
  // With everything masked this is 0 <= 0, so such a frame agrees.
  r.agrees = static_cast<double>(r.differing) <= kAllowedShare * static_cast<double>(r.compared);
  return r;
}

std::string CompareLine(const CompareResult& r) {
  char line[160];
  const double share = r.compared ? 100.0 * static_cast<double>(r.differing) / static_cast<double>(r.compared) : 0.0;
  if (r.differing)
    std::snprintf(line, sizeof(line), "%llu of %llu pixels differ (%.2f %%) within (%u, %u) - (%u, %u)",
                  static_cast<unsigned long long>(r.differing), static_cast<unsigned long long>(r.compared), share,
                  r.left, r.top, r.right, r.bottom);
  else
    std::snprintf(line, sizeof(line), "0 of %llu pixels differ (0.00 %%)", static_cast<unsigned long long>(r.compared));
  return line;
}

int RunCompare(int argc, char** argv) {
  std::vector<std::string> files;
  std::string palettePath, diffPath, listPath, renderer;
  std::vector<CompareMask> masks;
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::printf("%s\n", kUsage);
      return 0;
    } else if (a == "--palette" && i + 1 < argc) {
      palettePath = argv[++i];
    } else if (a == "--draw-list" && i + 1 < argc) {
      listPath = argv[++i];
    } else if (a == "--renderer" && i + 1 < argc) {
      renderer = argv[++i];
      if (renderer != "glide" && renderer != "d3d") return Fail("--renderer is glide or d3d, not " + renderer);
    } else if (a == "--diff" && i + 1 < argc) {
      diffPath = argv[++i];
    } else if (a == "--mask" && i + 1 < argc) {
      CompareMask m;
      if (!ParseMask(argv[++i], &m)) return Fail(std::string("--mask needs L,T,W,H, not ") + argv[i]);
      masks.push_back(m);
    } else if (!a.empty() && a[0] == '-') {
      // An option that takes a value but stands last also ends up here, since each branch above
      // needs a following argument.
      return Fail("unknown or incomplete option " + a);
    } else {
      files.push_back(a);
    }
  }
  if (files.size() != 2) return Fail("two frames are needed");
  if (palettePath.empty()) return Fail("--palette names the GDI run's --dump-index file");
  // True when exactly one of the two was given, as the rules depend on the renderer.
  if (listPath.empty() != renderer.empty()) return Fail("--draw-list and --renderer go together");
  std::vector<u8> gpu, gdi;
  u32 w = 0, h = 0, w2 = 0, h2 = 0;
  std::string why;
  if (!PlatReadPng(files[0].c_str(), &gpu, &w, &h, &why)) return Fail(files[0] + ": " + why);
  if (!PlatReadPng(files[1].c_str(), &gdi, &w2, &h2, &why)) return Fail(files[1] + ": " + why);
  // Both frames are read at the same offsets, so their sizes must be equal before any pixel is
  // compared.
  if (w != w2 || h != h2)
    return Fail("the frames are " + std::to_string(w) + " x " + std::to_string(h) + " and " + std::to_string(w2) +
                " x " + std::to_string(h2));
  std::ifstream in(palettePath, std::ios::binary);
  const std::vector<u8> idx((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The palette follows 8 bytes of header as 256 entries of 4 bytes, of which the first three are
  // kept: entry 2 is read from byte 16. A file that cannot be opened reads as empty and is refused
  // here too.
  if (idx.size() < 8 + 1024) return Fail(palettePath + ": no frame dump (too short)");
  u8 palette[768];
  for (int i = 0; i < 256; ++i) std::memcpy(palette + i * 3, &idx[8 + i * 4], 3);
  // The rules' pixels, each counted on its own, then masked together.
  std::vector<u8> ruled;
  if (!listPath.empty()) {
    std::vector<DrawEntry> entries;
    if (!DrawListRead(listPath, &entries, &why)) return Fail(why);
    // Sized only when there is a draw list. Otherwise it stays empty, which CompareFrames takes as
    // no pixel mask.
    ruled.assign(static_cast<std::size_t>(w) * h, 0);
    for (const RuleMask& m : RuleMasks(entries, renderer, static_cast<i32>(w), static_cast<i32>(h))) {
      // Rules may cover the same pixel, so these counts can add up to more than the merged mask
      // holds.
      std::printf("rule %s: %llu pixels\n", m.rule.c_str(), static_cast<unsigned long long>(m.pixels));
      for (std::size_t i = 0; i < ruled.size(); ++i) ruled[i] |= m.covered[i];
    }
  }
  const CompareResult r = CompareFrames(gpu, gdi, w, h, palette, masks, ruled);
  std::printf("%s\n", CompareLine(r).c_str());
  // The picture is written only on disagreement, so after a passing run a file at that path is
  // whatever was there before.
  if (!r.agrees && !diffPath.empty() && !PlatWritePng(diffPath.c_str(), r.diff.data(), w, h, w * 3))
    return Fail("cannot write " + diffPath);
  return r.agrees ? 0 : 1;
}

}  // namespace vqscene
