// Ground item labels: one box a visible item near the player, at most 32 a
// frame, none overlapping another; the first under the mouse takes the hover.
#include "VqClient/UI/showitems.h"

#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/GAME/Select.h"
#include "VqClient/UI/Hover.h"
#include "VqClient/UI/UIShared.h"
#include "VqClient/UI/ViewOrigin.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqWin/Src/VqWinFont.h"
#include "VqWin/Src/VqWinPalette.h"
#include "media/VqGfx.h"

namespace {

// Rebuilds the label list from scratch on every draw, then paints it. The draw walks the items in
// the rooms around the player, finds each one's screen anchor, sizes a box from its text and lets
// GroundLabelsResolveOverlap push that box until it is clear of those already placed. Hover and
// colour are settled as a label is accepted, and painting waits until the list is finished.
// gLabels and gCount carry the state: the overlap search reads only entries below gCount, so a box
// still being placed is not compared with itself.
constexpr u32 kModeHighlight = 5, kModeNormal = 1;
constexpr u32 kFlagSocketed = 0x800, kFlagRuneword = 0x400000;
constexpr u32 kQuestColour = 4, kSocketColour = 5;

GroundLabel gLabels[GROUND_LABELS];
u32 gCount = 0;

i32 ScreenHeight() {
  i32 w = 0, h = 0;
  ClientGetScreenSize(&w, &h);
  return h;
}

// UIQualityTextColour decides first; sockets and the runeword flag matter only when it gives no
// colour.
u32 QualityColour(Unit* item) {
  u32 colour = 0;
  if (UIQualityTextColour(ITEMSGetQuality(item), &colour)) return colour;
  const bool sockets = ITEMSDataTestFlags(item, kFlagSocketed) && ITEMSHasInventory(item) && ITEMSGetMaxSockets(item) > 0;
  return sockets || ITEMSDataTestFlags(item, kFlagRuneword) ? kSocketColour : 0;
}

u32 TextColour(Unit* item) {
  u32 colour = QualityColour(item);
  const ItemsRecord* row = ITEMSGetItemsRecord(item);
  // The quest colour replaces the quality colour. Four code bytes are compared, the trailing space
  // included, so an item coded "leg " keeps its quality colour.
  if (row && row->nQuest && std::memcmp(&row->dwCode, "leg ", 4) != 0) colour = kQuestColour;
  return colour;
}

// The item's anchor on the screen; false when it has none this frame.
bool Anchor(Unit* item, u32 shiftMode, i32 screenWidth, i32* x, i32* y) {
  if (!VqGfxIsPerspectiveOn()) {
    *x = UnitGetPixelX(item) - ViewGetOriginX();
    *y = UnitGetPixelY(item) - 16 - ViewGetOriginY();
    return true;
  }
  const i32 px = static_cast<i32>(UnitGetPreciseX(item)), py = static_cast<i32>(UnitGetPreciseY(item));
  if (!VqGfxProjectPointInRange(px, py)) return false;
  PerspectiveProject(px, py, 0, x, y);
  // On a screen 800 wide, an anchor at 500 moves to 300 in mode 1 and to 700 in mode 2.
  if (shiftMode == 1) *x -= screenWidth / 4;
  if (shiftMode == 2) *x += screenWidth / 4;
  return true;
}

void Move(i32* a, i32* b, i32 by) {
  *a += by;
  *b += by;
}

}  // namespace

// One call makes at most one push away from a label and then returns 0 without testing the new
// place, so the caller has to call again with the next attempt number.
u32 GroundLabelsResolveOverlap(i32* left, i32* top, i32* right, i32* bottom, u32 attempt, i32 rightLimit,
                               i32 leftLimit) {
  if (gCount >= GROUND_LABELS) ERROR_HALT(__LINE__);
  const i32 floor = ScreenHeight() - GROUND_LABEL_BOTTOM_BAND;
  if (*left < leftLimit) Move(left, right, leftLimit - *left);
  if (*top < GROUND_LABEL_TOP) Move(top, bottom, GROUND_LABEL_TOP - *top);
  // With a limit of 800, a right edge of 810 moves to 799. This runs after the left clamp, so a
  // box wider than the space sticks out on the left, where the caller drops it.
  if (*right >= rightLimit) Move(left, right, -(*right - rightLimit + 1));
  if (*bottom >= floor) Move(top, bottom, -(*bottom - floor));
  const GroundLabel* hit = nullptr;
  for (u32 i = 0; i < gCount && !hit; ++i) {
    const GroundLabel& p = gLabels[i];
    // Edges are inclusive: boxes that merely touch count as overlapping, so the pushes below leave
    // a gap.
    if (*left <= p.right && *right >= p.left && *top <= p.bottom && *bottom >= p.top) hit = &p;
  }
  if (!hit) return 1;
  if (attempt < 7) {
    if ((*bottom - *top) / 2 == 0 || *top > floor)
      Move(top, bottom, hit->bottom + 5 - *top);
    else
      Move(top, bottom, hit->top - 3 - *bottom);
    return 0;
  }
  if ((*right - *left) / 2 != 0 && *left >= rightLimit)
    Move(left, right, hit->left - 1 - *right);
  else
    Move(left, right, hit->right + 1 - *left);
  return 0;
}

void GroundLabelsDraw() {
  // Zeroed before the early return, so GroundLabelsGet reports no labels when there is no player
  // or room.
  gCount = 0;
  Unit* player = GetPlayerUnit();
  GameRoom* home = player ? UnitGetRoom(player) : nullptr;
  if (!home) return;
  i32 screenWidth = 0, screenHeight = 0;
  ClientGetScreenSize(&screenWidth, &screenHeight);
  Unit* worldHover = GetHoverUnit();
  const i32 mx = GetMouseX(), my = GetMouseY();
  GameRoom** rooms = nullptr;
  u32 roomCount = 0;
  DungeonGetAdjacentRooms(home, &rooms, &roomCount);
  const u32 highlight = VqWinGetNearestPaletteIndex(0, 64, 128);
  const u32 shiftMode = ViewGetShiftMode();
  i32 leftLimit = 0, rightLimit = screenWidth;
  if (shiftMode == 1) rightLimit = screenWidth / 2 - 32;
  if (shiftMode == 2) leftLimit = screenWidth / 2;
  bool hovered = false;
  for (u32 r = 0; r < roomCount; ++r) {
    if (!rooms[r]) continue;
    for (Unit* unit = rooms[r]->ptUnitFirst; unit; unit = unit->ptRoomNext) {
      if (!(unit->dwFlagsEx & UNIT_FLAGEX_VISIBLE) || unit->eType != UNIT_ITEM || gCount >= GROUND_LABELS) continue;
      i32 x = 0, y = 0;
      if (!Anchor(unit, shiftMode, screenWidth, &x, &y)) continue;
      if (x < leftLimit || x > rightLimit || y < -8 || y > screenHeight - 16) continue;
      // The slot is filled in place but counts only once gCount is raised; a dropped label's slot
      // is reused by the next item.
      GroundLabel& label = gLabels[gCount];
      label = GroundLabel{};
      label.item = unit;
      UIShowItemLabel(unit, label.name, GROUND_LABEL_CHARS);
      i32 w = 0, h = 0;
      VqWinGetTextSize(label.name, &w, &h);
      // A text 60 wide at x 200 gives a box from 166 to 234, four pixels wider than the text on
      // either side.
      label.left = x - (w + 8) / 2;
      label.right = label.left + w + 8;
      label.top = y - h + 4;
      label.bottom = y;
      bool free = false;
      for (u32 attempt = 0; attempt < GROUND_LABEL_ATTEMPTS && !free; ++attempt)
        free = GroundLabelsResolveOverlap(&label.left, &label.top, &label.right, &label.bottom, attempt, rightLimit,
                                          leftLimit) == 1;
      // A push on the last attempt still leaves free false, so that label is dropped for this
      // frame.
      if (!free || label.right > rightLimit || label.left < leftLimit) continue;
      const bool underMouse = mx >= label.left && mx <= label.right && my >= label.top && my <= label.bottom + 4;
      if (!hovered && underMouse) {
        label.boxColour = highlight;
        label.drawMode = kModeHighlight;
        label.textColour = 0;
        SetHoverUnit(unit);
        hovered = true;
      } else if (!hovered && unit == worldHover) {
        label.boxColour = highlight;
        label.drawMode = kModeHighlight;
        label.textColour = 0;
        // The unit hovered in the world gets the highlighted label, while the hover text and hover
        // unit are cleared. Setting hovered keeps later labels from taking the highlight, even one
        // under the mouse.
        VqWinSetHoverText(nullptr, 0, 0, 0, 0);
        ClearHoverUnit();
        hovered = true;
      } else {
        label.boxColour = 0;
        label.drawMode = kModeNormal;
        label.textColour = TextColour(unit);
      }
      ++gCount;
    }
  }
  for (u32 i = 0; i < gCount; ++i) {
    const GroundLabel& l = gLabels[i];
    VqWinDrawFramedText(l.name, l.left, l.bottom, static_cast<u8>(l.boxColour), l.drawMode, l.textColour);
  }
  // No label took the highlight, so a hover left from an earlier frame must not linger.
  if (!hovered) {
    ClearHoverUnit();
    VqWinSetHoverText(nullptr, 0, 0, 0, 0);
  }
}

const GroundLabel* GroundLabelsGet(u32* count) {
  if (count) *count = gCount;
  return gLabels;
}

void GroundLabelsSetForTest(const GroundLabel* labels, u32 count) {
  gCount = count < GROUND_LABELS ? count : GROUND_LABELS;
  for (u32 i = 0; i < gCount; ++i) gLabels[i] = labels[i];
}
