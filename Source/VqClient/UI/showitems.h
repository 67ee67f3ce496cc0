// Labels over the items lying near the player while the show-items state is
// on: each visible item's name in a small box coloured by its quality, the
// boxes pushed apart so none overlaps, the one under the mouse highlighted
// and made the hover unit.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;

inline constexpr u32 GROUND_LABELS = 32;
inline constexpr u32 GROUND_LABEL_ATTEMPTS = 12;
inline constexpr u32 GROUND_LABEL_CHARS = 128;
inline constexpr i32 GROUND_LABEL_TOP = 6;
inline constexpr i32 GROUND_LABEL_BOTTOM_BAND = 48;

struct GroundLabel {
  i32 left, top, right, bottom;
  Unit* item;
  char16_t name[GROUND_LABEL_CHARS];
  u32 boxColour;
  u32 drawMode;
  u32 textColour;
};

// Once a frame while the show-items state is open: builds, colours and draws
// this frame's labels and sets or clears the hover unit and text.
void GroundLabelsDraw();
// Moves the rectangle into the limits, then away from the first placed label
// it overlaps (attempts 0-6 vertically, 7-11 sideways); 1 when it overlaps
// none.
u32 GroundLabelsResolveOverlap(i32* left, i32* top, i32* right, i32* bottom, u32 attempt, i32 rightLimit,
                               i32 leftLimit);

// The labels placed by the last draw (tests); the count in *count.
const GroundLabel* GroundLabelsGet(u32* count);
// Tests: the labels placed so far, as the overlap search sees them.
void GroundLabelsSetForTest(const GroundLabel* labels, u32 count);
