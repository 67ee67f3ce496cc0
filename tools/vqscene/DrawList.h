// The draw list of a scene: what its last frame asked of the renderer, as
// screen boxes, and the places where the renderers' own rules make a GPU
// frame differ from the software one. vqscene writes the list of a run
// (--draw-list) and compare masks by it (--draw-list with --renderer).
#pragma once

#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

struct RendererInterface;

namespace vqscene {

// One drawing call, or one block of a tile: its box as the caller gave it
// (right and bottom exclusive, not clipped) and its blend, alpha or light.
struct DrawEntry {
  std::string kind;  // fill, rect, alpha, lens, wall, floor
  i32 left = 0, top = 0, right = 0, bottom = 0;
  i32 value = 0;     // rect: the blend; alpha: the alpha byte; else 0
};

// The renderer's table with its drawing slots recording into the list first;
// the list restarts with each BeginScene, so it holds the last frame.
RendererInterface* DrawListWrap(RendererInterface* inner);
const std::vector<DrawEntry>& DrawListEntries();

// "KIND LEFT TOP RIGHT BOTTOM VALUE" a line.
bool DrawListWrite(const std::string& path, const std::vector<DrawEntry>& entries);
bool DrawListRead(const std::string& path, std::vector<DrawEntry>* entries, std::string* why);

// The pixels one rule of the renderers makes differ.
struct RuleMask {
  std::string rule;
  std::vector<u8> covered;  // width x height, 1 where the rule applies
  u64 pixels = 0;
};

// The rules by which the GPU renderer ("glide" or "d3d") and the windowed
// software renderer draw the entries differently, each with its pixels on a
// width x height frame; rules the list does not touch have 0 pixels.
std::vector<RuleMask> RuleMasks(const std::vector<DrawEntry>& entries, const std::string& renderer, i32 width,
                                i32 height);

}  // namespace vqscene
