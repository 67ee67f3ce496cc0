// Aiming the pointer at a unit, as a scripted user would: onto the middle of
// what is drawn of it, so that the hover picks it.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/GAME/Select.h"
#include "VqClient/GAME/View.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DUNGEON/DungeonCoords.h"
#include "VqCommon/DATATBLS/LevelGen.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"

namespace {

// The control bar's rows at the bottom are no world view for the hover.
constexpr i32 kBarRows = 49;
// The edge point stays this far inside the view, on floor a click walks to.
constexpr i32 kEdgeInset = 8;
// The box scan's reach around the unit's point and its step: a picture lies
// within it, the step is well below the smallest box.
constexpr i32 kScanLeft = -160, kScanRight = 160, kScanTop = -256, kScanBottom = 96, kScanStep = 4;

struct Point {
  i32 x, y;
};

// The unit's point in world-view pixels.
Point ViewPointOf(Unit* u) {
  i32 x = 0, y = 0;
  UnitGetCoords(u, &x, &y);
  DungeonGameToScreenCoords(&x, &y);
  return {x, y};
}

// The middle of the unit's drawn box, in world-view pixels: the warp's
// select box for a room tile, the graphics box the hover tests for the rest
// (found by scanning it), the unit's point when it has none.
Point DrawnCentre(Unit* u) {
  const Point p = ViewPointOf(u);
  if (u->eType == UNIT_ROOMTILE) {
    const LvlWarpRecord* warp = ClientRoomTileWarp(u);
    if (!warp) return p;
    return {p.x + warp->nSelectX + warp->nSelectDX / 2, p.y + warp->nSelectY + warp->nSelectDY / 2};
  }
  i32 left = 0, right = -1, top = 0, bottom = -1;
  for (i32 dy = kScanTop; dy <= kScanBottom; dy += kScanStep) {
    for (i32 dx = kScanLeft; dx <= kScanRight; dx += kScanStep) {
      if (!GfxUnitHitTest(u, p.x, p.y, p.x + dx, p.y + dy)) continue;
      if (right < left) {
        left = right = dx;
        top = bottom = dy;
      }
      left = std::min(left, dx);
      right = std::max(right, dx);
      top = std::min(top, dy);
      bottom = std::max(bottom, dy);
    }
  }
  if (right < left) return p;
  return {p.x + (left + right) / 2, p.y + (top + bottom) / 2};
}

// The view's edge point on the line from its middle toward a window point.
Point EdgeToward(Point to, i32 w, i32 h) {
  const i32 minX = kEdgeInset, maxX = w - 1 - kEdgeInset, minY = kEdgeInset, maxY = h - kBarRows - 1 - kEdgeInset;
  const i32 cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
  const i64 dx = to.x - cx, dy = to.y - cy;
  if (dx == 0 && dy == 0) return {cx, cy};
  // The larger of the two axes' ratios reaches the edge first.
  const i64 hx = maxX - cx, hy = maxY - cy;
  i64 x = cx, y = cy;
  if (std::llabs(dx) * hy >= std::llabs(dy) * hx) {
    x = cx + (dx > 0 ? hx : -hx);
    y = cy + dy * hx / std::llabs(dx);
  } else {
    y = cy + (dy > 0 ? hy : -hy);
    x = cx + dx * hy / std::llabs(dy);
  }
  return {static_cast<i32>(std::clamp<i64>(x, minX, maxX)), static_cast<i32>(std::clamp<i64>(y, minY, maxY))};
}

}  // namespace

SelectAim SelectAimAt(u32 type, i32 classId) {
  SelectAim out{SELECT_AIM_NONE, nullptr, 0, 0};
  if (type >= CLIENT_UNIT_TYPES) return out;
  i32 w = 0, h = 0;
  ClientGetScreenSize(&w, &h);
  const i32 ox = ViewGetOriginX(), oy = ViewGetOriginY();
  Unit* control = GetControlUnit();
  const Point from = control ? ViewPointOf(control) : Point{ox + w / 2, oy + (h - kBarRows) / 2};
  struct Candidate {
    i64 distance;
    Unit* unit;
  };
  std::vector<Candidate> found;
  for (Unit* head : ClientUnitTableRow(type)) {
    for (Unit* u = head; u; u = u->pHashNext) {
      if (u == control || static_cast<i32>(u->dwClassId) != classId) continue;
      const Point p = ViewPointOf(u);
      const i64 dx = p.x - from.x, dy = p.y - from.y;
      found.push_back({dx * dx + dy * dy, u});
    }
  }
  if (found.empty()) return out;
  // Ties by id, so that a script aims alike on every run.
  std::sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
    return a.distance != b.distance ? a.distance < b.distance : a.unit->dwUnitId < b.unit->dwUnitId;
  });
  for (const Candidate& c : found) {
    const Point p = DrawnCentre(c.unit);
    const i32 x = p.x - ox, y = p.y - oy;
    if (x >= 0 && x < w && y >= 0 && y < h - kBarRows) return {SELECT_AIM_UNIT, c.unit, x, y};
  }
  const Point p = DrawnCentre(found.front().unit);
  const Point edge = EdgeToward({p.x - ox, p.y - oy}, w, h);
  return {SELECT_AIM_EDGE, found.front().unit, edge.x, edge.y};
}
