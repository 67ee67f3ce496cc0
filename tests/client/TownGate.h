// The town's gate in the session tests: the script lines that walk the hero
// from the start to it, and the gate as the hover finds it.
#pragma once

#include <string>
#include <vector>

#include "VqClient/GAME/Select.h"
#include "VqCommon/UNITS/Units.h"

namespace vqtest {

// Clicks at the view's edge toward the gate (aimed at 5 1), the pointer back
// on empty floor (420 120) after each; the last line ends at 7700 ms.
inline std::vector<std::string> WalkToTheGateLines() {
  std::vector<std::string> lines{"at 1000 move 420 120"};
  for (int down : {2000, 3500, 5000, 6500}) {
    const std::string at = std::to_string(down), up = std::to_string(down + 1200);
    lines.push_back("at " + at + " aim 5 1");
    lines.push_back("at " + at + " ldown");
    lines.push_back("at " + up + " lup");
    lines.push_back("at " + up + " move 420 120");
  }
  return lines;
}

// The gate (the town's warp tile, class 1) when the pointer hovers it.
inline Unit* HoveredGate() {
  Unit* u = GetHoverUnit();
  return u && u->eType == UNIT_ROOMTILE && u->dwClassId == 1 ? u : nullptr;
}

}  // namespace vqtest
