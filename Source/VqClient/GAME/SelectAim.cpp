// Aiming the pointer at a unit, as a scripted user would: onto the middle of
// what is drawn of it, so that the hover picks it.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "Corbel/Src/LogManager.h"
#include "Tessel/KBytes.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/GAME/Select.h"
#include "VqClient/GAME/View.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/inv.h"
#include "VqClient/UI/npcmenu.h"
#include "VqClient/UI/text.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DATATBLS/LevelGen.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/DrlgRoom.h"
#include "VqCommon/DRLG/DrlgTiles.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonCoords.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Monsters/Monsters.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqCommon/Stats/Stats.h"
#include "VqClient/UI/dialog.h"
#include "VqClient/UI/minipanel.h"
#include "VqClient/UI/shop.h"
#include "VqClient/UI/UIPanels.h"
#include "media/VqCMPTile.h"
#include "media/VqCMPTileCache.h"

namespace {

// The control bar's rows at the bottom are no world view for the hover.
constexpr i32 kBarRows = 49;
// The edge point stays this far inside the view, on floor a click walks to.
constexpr i32 kEdgeInset = 8;
// An item lying on the ground is in this mode.
constexpr u32 kItemModeOnGround = 3;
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

// The graphics box the hover tests for a unit, in world-view pixels (right
// and bottom outside), found by scanning around its point; false when none.
// Items have no graphics box: the hover's own test finds theirs.
bool ScannedBox(Unit* u, HoverRect* out, bool selectBox = false) {
  const Point p = ViewPointOf(u);
  i32 left = 0, right = -1, top = 0, bottom = -1;
  for (i32 dy = kScanTop; dy <= kScanBottom; dy += kScanStep) {
    for (i32 dx = kScanLeft; dx <= kScanRight; dx += kScanStep) {
      if (selectBox ? !ClientUnitHitTest(u, p.x + dx, p.y + dy, 1) : !GfxUnitHitTest(u, p.x, p.y, p.x + dx, p.y + dy))
        continue;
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
  if (right < left) return false;
  *out = HoverRect{p.x + left, p.y + top, p.x + right + 1, p.y + bottom + 1};
  return true;
}

// The middle of the unit's drawn box, in world-view pixels: the drawn
// picture of a room tile's warp, the graphics box the hover tests for the
// rest, the unit's point when it has none.
Point DrawnCentre(Unit* u) {
  const Point p = ViewPointOf(u);
  HoverRect box{};
  if (u->eType == UNIT_ROOMTILE) {
    if (!ClientRoomTileDrawnBox(u, &box)) return p;
    return {(box.left + box.right) / 2, (box.top + box.bottom) / 2};
  }
  if (!ScannedBox(u, &box)) return p;
  // Halved from the unit's point, as the aim has always been taken.
  return {p.x + (box.left - p.x + box.right - 1 - p.x) / 2, p.y + (box.top - p.y + box.bottom - 1 - p.y) / 2};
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

namespace {

// Adds the pixels a wall block draws at (x, y) to the box: its 32 rows of
// (skip, count) runs, each run's pixels drawn and the row ended by (0, 0).
void AddBlockPixels(const u8* data, u32 length, i32 x, i32 y, HoverRect* box, bool* any) {
  u32 at = 0;
  for (i32 row = 0; row < 32 && at + 2 <= length; ++row) {
    i32 column = 0;
    while (at + 2 <= length) {
      const u32 skip = data[at], count = data[at + 1];
      at += 2;
      if (skip == 0 && count == 0) break;
      column += static_cast<i32>(skip);
      if (count) {
        const HoverRect run{x + column, y + row, x + column + static_cast<i32>(count), y + row + 1};
        if (!*any) *box = run;
        box->left = std::min(box->left, run.left);
        box->top = std::min(box->top, run.top);
        box->right = std::max(box->right, run.right);
        box->bottom = std::max(box->bottom, run.bottom);
        *any = true;
      }
      column += static_cast<i32>(count);
      at += count;
    }
  }
}

}  // namespace

bool ClientRoomTileDrawnBox(Unit* tile, HoverRect* out) {
  GameRoom* room = tile ? UnitGetRoom(tile) : nullptr;
  if (!room || !room->ptDrlgRoom) return false;
  bool any = false;
  for (const DrlgWarpLink* link = room->ptDrlgRoom->ptWarpLinks; link; link = link->ptNext) {
    if (!link->ptWarp || link->ptWarp->nId != tile->dwClassId) continue;
    for (const DrlgTile* list : {link->ptUnlitTiles, link->ptLitTiles})
      for (const DrlgTile* t = list; t; t = t->ptNext) {
        if (!t->ptTile || !VqCMPGetTileData(t->ptTile)) continue;
        // The blocks the wall drawing draws, each at its place.
        for (u32 i = 0; i < VqCMPTileGetBlockCount(t->ptTile); ++i) {
          const u8* block = VqCMPTileGetBlock(t->ptTile, i);
          const u16 format = KLoad16(block + BLOCK_FORMAT);
          if (!(format & BLOCK_FORMAT_8BIT) || !(format & BLOCK_FORMAT_WALL)) continue;
          AddBlockPixels(VqCMPTileGetBlockData(t->ptTile, block), KLoad16(block + BLOCK_LENGTH),
                         t->nScreenX + static_cast<i16>(KLoad16(block + BLOCK_X)),
                         t->nScreenY + static_cast<i16>(KLoad16(block + BLOCK_Y)), out, &any);
        }
      }
  }
  return any;
}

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
      if (u == control || (classId >= 0 && static_cast<i32>(u->dwClassId) != classId)) continue;
      // Any class: only what a click can pick.
      if (classId < 0 && !(u->dwFlags & UNIT_FLAG_SELECTABLE)) continue;
      // A fight aims at the living: a corpse cannot be struck.
      if ((type == UNIT_MONSTER || type == UNIT_PLAYER) && ClientUnitIsDead(u)) continue;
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

namespace {

struct LoggedBox {
  u32 id;
  HoverRect drawn;
  i64 classId;
};

// A ground item's scanned box, relative to its point, for the picture it
// showed then: items lie still, and a scan of every item every frame stalls
// the game once a fight has strewn dozens.
struct ItemScan {
  u32 id, mode;
  i32 classId, frame;
  bool found;
  HoverRect relative;
};

bool ItemBox(std::vector<ItemScan>* scans, Unit* u, HoverRect* out) {
  const Point p = ViewPointOf(u);
  const i32 frame = u->nAnimFrame >> 8;
  auto it = std::find_if(scans->begin(), scans->end(), [&](const ItemScan& s) { return s.id == u->dwUnitId; });
  if (it == scans->end() || it->mode != u->dwMode || it->classId != u->dwClassId || it->frame != frame) {
    if (it == scans->end()) it = scans->insert(scans->end(), ItemScan{u->dwUnitId, 0, 0, 0, false, {}});
    HoverRect box{};
    it->found = ScannedBox(u, &box, true);
    it->mode = u->dwMode;
    it->classId = u->dwClassId;
    it->frame = frame;
    it->relative = HoverRect{box.left - p.x, box.top - p.y, box.right - p.x, box.bottom - p.y};
  }
  if (!it->found) return false;
  *out = HoverRect{it->relative.left + p.x, it->relative.top + p.y, it->relative.right + p.x, it->relative.bottom + p.y};
  return true;
}

}  // namespace

bool UnitPointsWanted() {
  static const bool wanted = [] {
    const char* v = std::getenv("VQ_LOG_UNIT_POINTS");
    return v && std::strcmp(v, "1") == 0;
  }();
  return wanted;
}

namespace {

// Keeps the unit's last logged box: true when it is new, moved or of another
// class (a monster that stands up as another keeps its box).
bool BoxMoved(std::vector<LoggedBox>* logged, u32 id, const HoverRect& box, i64 classId = -1) {
  auto it = std::find_if(logged->begin(), logged->end(), [&](const LoggedBox& t) { return t.id == id; });
  if (it != logged->end() && it->drawn.left == box.left && it->drawn.top == box.top &&
      it->drawn.right == box.right && it->drawn.bottom == box.bottom && it->classId == classId)
    return false;
  if (it == logged->end()) it = logged->insert(logged->end(), LoggedBox{id, box, classId});
  it->drawn = box;
  it->classId = classId;
  return true;
}

// An item's cells in a grid as drawn, logged as "WHAT item" when they moved.
void LogCellBox(Unit* it, const InvGridInfo& g, std::vector<LoggedBox>* logged, const char* what) {
  u8 w = 1, h = 1;
  ITEMSGetItemDimensions(it, &w, &h);
  const i32 l = g.left + g.boxWidth * INVENTORYItemStaticX(it), t = g.top + g.boxHeight * INVENTORYItemStaticY(it);
  const HoverRect box{l, t, l + g.boxWidth * w - 1, t + g.boxHeight * h - 1};
  if (BoxMoved(logged, it->dwUnitId, box))
    LogPrintf("Unit points: %s item %u class %d drawn %d %d %d %d", what, it->dwUnitId, it->dwClassId, box.left,
              box.top, box.right, box.bottom);
}

}  // namespace

void ClientLogUnitPoints() {
  if (!UnitPointsWanted()) return;
  static std::vector<LoggedBox> logged;
  static i32 lastX = -1, lastY = -1;
  static u32 lastType = ~0u, lastId = ~0u;
  const i32 ox = ViewGetOriginX(), oy = ViewGetOriginY();
  for (Unit* head : ClientUnitTableRow(UNIT_ROOMTILE)) {
    for (Unit* u = head; u; u = u->pHashNext) {
      HoverRect box{};
      if (!ClientRoomTileDrawnBox(u, &box)) continue;
      box = HoverRect{box.left - ox, box.top - oy, box.right - ox, box.bottom - oy};
      if (!BoxMoved(&logged, u->dwUnitId, box)) continue;
      i32 sx = 0, sy = 0;
      UnitGetCoords(u, &sx, &sy);
      DungeonGameToScreenCoords(&sx, &sy);
      const LvlWarpRecord* warp = ClientRoomTileWarp(u);
      const i32 l = warp ? sx + warp->nSelectX - ox : 0, t = warp ? sy + warp->nSelectY - oy : 0;
      LogPrintf("Unit points: room tile %u class %d drawn %d %d %d %d select %d %d %d %d", u->dwUnitId, u->dwClassId,
                box.left, box.top, box.right, box.bottom, l, t, warp ? l + warp->nSelectDX + 1 : l,
                warp ? t + warp->nSelectDY + 1 : t);
    }
  }
  // The NPCs' scanned boxes, for a real pointer to find them.
  static std::vector<LoggedBox> loggedNpcs;
  for (Unit* head : ClientUnitTableRow(UNIT_MONSTER)) {
    for (Unit* u = head; u; u = u->pHashNext) {
      HoverRect box{};
      if (!MonsterIsNpcOrInTown(u) || !ScannedBox(u, &box)) continue;
      box = HoverRect{box.left - ox, box.top - oy, box.right - ox, box.bottom - oy};
      if (!BoxMoved(&loggedNpcs, u->dwUnitId, box)) continue;
      LogPrintf("Unit points: monster %u class %d drawn %d %d %d %d", u->dwUnitId, u->dwClassId, box.left, box.top,
                box.right, box.bottom);
    }
  }
  // The selectable objects' scanned boxes (the town's waypoint among them).
  static std::vector<LoggedBox> loggedObjects;
  for (Unit* head : ClientUnitTableRow(UNIT_OBJECT)) {
    for (Unit* u = head; u; u = u->pHashNext) {
      HoverRect box{};
      if (!(u->dwFlags & UNIT_FLAG_SELECTABLE) || !ScannedBox(u, &box)) continue;
      box = HoverRect{box.left - ox, box.top - oy, box.right - ox, box.bottom - oy};
      if (!BoxMoved(&loggedObjects, u->dwUnitId, box)) continue;
      LogPrintf("Unit points: object %u class %d drawn %d %d %d %d", u->dwUnitId, u->dwClassId, box.left, box.top,
                box.right, box.bottom);
    }
  }
  // The maze's living foes and the items lying on the ground, for a real
  // pointer to aim at and click up.
  static std::vector<LoggedBox> loggedFoes;
  for (Unit* head : ClientUnitTableRow(UNIT_MONSTER)) {
    for (Unit* u = head; u; u = u->pHashNext) {
      HoverRect box{};
      if (MonsterIsNpcOrInTown(u)) continue;
      if (ClientUnitIsDead(u)) {
        // Once, when a foe logged alive is seen dead.
        auto it = std::find_if(loggedFoes.begin(), loggedFoes.end(),
                               [&](const LoggedBox& t) { return t.id == u->dwUnitId; });
        if (it != loggedFoes.end()) {
          LogPrintf("Unit points: foe %u dead", u->dwUnitId);
          loggedFoes.erase(it);
        }
        continue;
      }
      if (!ScannedBox(u, &box)) continue;
      box = HoverRect{box.left - ox, box.top - oy, box.right - ox, box.bottom - oy};
      if (!BoxMoved(&loggedFoes, u->dwUnitId, box, u->dwClassId)) continue;
      LogPrintf("Unit points: foe %u class %d drawn %d %d %d %d", u->dwUnitId, u->dwClassId, box.left, box.top,
                box.right, box.bottom);
    }
  }
  // An item logged on the ground and no longer lying there was taken up.
  static std::vector<LoggedBox> loggedItems;
  static std::vector<ItemScan> itemScans;
  std::vector<u32> onGround;
  for (Unit* head : ClientUnitTableRow(UNIT_ITEM)) {
    for (Unit* u = head; u; u = u->pHashNext) {
      if (u->dwMode != kItemModeOnGround) continue;
      onGround.push_back(u->dwUnitId);
      HoverRect box{};
      if (!ItemBox(&itemScans, u, &box)) continue;
      box = HoverRect{box.left - ox, box.top - oy, box.right - ox, box.bottom - oy};
      if (!BoxMoved(&loggedItems, u->dwUnitId, box)) continue;
      // The code tells a gold heap from an item a figure may wear.
      const u32 code = ITEMSGetCode(u);
      char name[5] = {};
      for (i32 i = 0; i < 4; ++i) {
        const char c = static_cast<char>(code >> (8 * i));
        name[i] = c > ' ' && c < 127 ? c : '\0';
        if (!name[i]) break;
      }
      LogPrintf("Unit points: item %u class %d drawn %d %d %d %d code %s", u->dwUnitId, u->dwClassId, box.left,
                box.top, box.right, box.bottom, name);
    }
  }
  for (auto it = loggedItems.begin(); it != loggedItems.end();) {
    if (std::find(onGround.begin(), onGround.end(), it->id) != onGround.end()) {
      ++it;
      continue;
    }
    LogPrintf("Unit points: item %u taken", it->id);
    it = loggedItems.erase(it);
  }
  itemScans.erase(std::remove_if(itemScans.begin(), itemScans.end(),
                                 [&](const ItemScan& s) {
                                   return std::find(onGround.begin(), onGround.end(), s.id) == onGround.end();
                                 }),
                  itemScans.end());
  // While the inventory is open: its grid's items and the body places as
  // drawn, and what each place wears, for a real pointer to move an item from
  // its cells onto the figure.
  static std::vector<LoggedBox> loggedCells, loggedPlaces;
  static std::vector<std::pair<i32, u32>> loggedWorn;
  Unit* owner = GetPlayerUnit();
  if ((GetUIStateUnchecked(UIStateInventory) || GetUIStateUnchecked(UIStateShop)) && owner && owner->pInventory) {
    InvLayoutRefresh();
    const InvLayoutRow& layout = InvGetLayout(INV_LAYOUT_PLAYER);
    const InvGridInfo& g = layout.grid;
    std::vector<std::pair<i32, u32>> worn;
    for (Unit* it = INVENTORYGetFirstItem(owner->pInventory); it; it = INVENTORYGetNextItem(it)) {
      const i8 placement = INVENTORYGetItemNodePage(it);
      if (placement == INV_PLACE_BODY) {
        worn.emplace_back(INVENTORYGetItemBodyLoc(owner->pInventory, it), it->dwUnitId);
        continue;
      }
      if (placement == INV_PLACE_PAGE && ITEMSDataGetPage(it) == INV_PAGE_INVENTORY)
        LogCellBox(it, g, &loggedCells, "grid");
    }
    for (i32 loc = 1; loc < INV_BODY_LOCS; ++loc) {
      const InvBodyLocRect& s = layout.body[loc];
      if (s.left == 0 && s.right == 0) continue;
      const HoverRect box{s.left, s.top, s.right, s.bottom};
      if (BoxMoved(&loggedPlaces, static_cast<u32>(loc), box))
        LogPrintf("Unit points: body place %d drawn %d %d %d %d", loc, box.left, box.top, box.right, box.bottom);
    }
    std::sort(worn.begin(), worn.end());
    if (worn != loggedWorn) {
      for (const auto& [loc, id] : worn)
        if (std::find(loggedWorn.begin(), loggedWorn.end(), std::pair{loc, id}) == loggedWorn.end())
          LogPrintf("Unit points: body place %d wears item %u", loc, id);
      loggedWorn = worn;
    }
  } else {
    // Logged again at the next opening.
    loggedCells.clear();
    loggedPlaces.clear();
    loggedWorn.clear();
  }
  // What the cursor holds, for a real pointer to move items in the panels.
  static u32 cursorItem = ~0u;
  if (Unit* held = GetCursorItem(); (held ? held->dwUnitId : ~0u) != cursorItem) {
    cursorItem = held ? held->dwUnitId : ~0u;
    if (held)
      LogPrintf("Unit points: cursor holds item %u class %d", held->dwUnitId, held->dwClassId);
    else
      LogPrintf("Unit points: cursor empty");
  }
  static u32 menuShown = 0;
  if (const u32 shown = NpcMenuIsMenuOpen(); shown != menuShown) {
    menuShown = shown;
    LogPrintf("Unit points: npc menu %s", shown ? "open" : "closed");
  }
  // A new dialog's lines with their bands, for a real pointer to choose one.
  static const UIDialog* loggedDialog = nullptr;
  if (const UIDialog* d = DialogGetCurrent(); d != loggedDialog) {
    loggedDialog = d;
    for (i32 i = 0, y = d ? d->top : 0; d && i < d->lineCount; ++i) {
      const i32 top = y;
      y += d->lines[i].rowHeight;
      char text[48] = {};
      for (u32 k = 0; k + 1 < sizeof(text) && d->lines[i].text[k]; ++k)
        text[k] = d->lines[i].text[k] < 0x80 ? static_cast<char>(d->lines[i].text[k]) : '?';
      LogPrintf("Unit points: dialog line %d drawn %d %d %d %d %s", i, d->left, top, d->left + d->width, y, text);
    }
  }
  static u32 shopShown = 0;
  if (const u32 shown = GetUIState(UIStateShop); shown != shopShown) {
    shopShown = shown;
    LogPrintf("Unit points: shop %s", shown ? "open" : "closed");
  }
  // The shop's stock on its shown tab as drawn, and the player's gold.
  static std::vector<LoggedBox> loggedStock;
  Unit* npc = shopShown ? NpcMenuGetNpc() : nullptr;
  static bool loggedGrid = false;
  if (npc && npc->pInventory) {
    InvLayoutRefresh();
    const InvGridInfo& g = InvGetLayout(INV_LAYOUT_NPC).grid;
    if (!loggedGrid) {
      LogPrintf("Unit points: shop grid drawn %d %d %d %d", g.left, g.top, g.right, g.bottom);
      i32 w = 640, h = 480;
      ClientGetScreenSize(&w, &h);
      const i32 bottom = UIGetPanelOffsetY() + h;
      for (u32 i = 0; i < ShopGetButtonCount() && i < SHOP_BUTTONS; ++i) {
        const i32 left = UIGetPanelOffsetX() + ShopGetButtonX(i);
        LogPrintf("Unit points: shop button %u drawn %d %d %d %d", i, left + 1, bottom - 108, left + 45, bottom - 65);
      }
    }
    loggedGrid = true;
    for (Unit* it = INVENTORYGetFirstItem(npc->pInventory); it; it = INVENTORYGetNextItem(it)) {
      if (ITEMSDataGetPage(it) == InvGetGridPage()) LogCellBox(it, g, &loggedStock, "shop");
    }
  } else {
    loggedStock.clear();
    loggedGrid = false;
  }
  static i32 loggedGold = -1;
  if (owner) {
    const i32 gold = StatsGetUnitStat(owner, 14, 0);
    if (gold != loggedGold) LogPrintf("Unit points: gold %d", gold);
    loggedGold = gold;
  }
  static u32 speechShown = 0;
  if (const u32 shown = TextIsNpcSpeechShown() ? 1u : 0u; shown != speechShown) {
    speechShown = shown;
    LogPrintf("Unit points: npc speech %s", shown ? "shown" : "ended");
  }
  static i32 lastLevel = -1;
  if (Unit* control = GetControlUnit()) {
    const i32 level = DungeonGetLevelId(UnitGetRoom(control));
    static bool lastDead = false;
    if (const bool dead = ClientUnitIsDead(control) != 0; dead != lastDead) {
      lastDead = dead;
      LogPrintf("Unit points: controlled unit %s", dead ? "dead" : "alive");
    }
    if (level != lastLevel) {
      lastLevel = level;
      LogPrintf("Unit points: controlled unit at %d %d in level %d", UnitGetX(control), UnitGetY(control), level);
    }
    static i32 lastSquareX = -1, lastSquareY = -1;
    if (UnitGetX(control) != lastSquareX || UnitGetY(control) != lastSquareY) {
      lastSquareX = UnitGetX(control);
      lastSquareY = UnitGetY(control);
      LogPrintf("Unit points: controlled unit square %d %d", lastSquareX, lastSquareY);
    }
  }
  // The mini panel's buttons as last laid out, for a real pointer to press one.
  static std::vector<i32> loggedStrip;
  {
    u32 count = 0;
    const MiniPanelButton* b = GetUIState(UIStateMiniPanel) && !MiniPanelIsHidden() ? MiniPanelGetButtons(&count) : nullptr;
    std::vector<i32> strip;
    for (u32 k = 0; b && k < count; ++k) strip.insert(strip.end(), {static_cast<i32>(b[k].id), b[k].x, b[k].y});
    if (strip != loggedStrip) {
      loggedStrip = strip;
      for (size_t k = 0; k + 2 < strip.size(); k += 3)
        LogPrintf("Unit points: mini panel button %d drawn %d %d %d %d", strip[k], strip[k + 1] + 1, strip[k + 2] - 18,
                  strip[k + 1] + 20, strip[k + 2] + 3);
    }
  }
  Unit* hover = GetHoverUnit();
  const u32 type = hover ? hover->eType : ~0u, id = hover ? hover->dwUnitId : ~0u;
  const i32 x = GetMouseX(), y = GetMouseY();
  if (x == lastX && y == lastY && type == lastType && id == lastId) return;
  lastX = x;
  lastY = y;
  lastType = type;
  lastId = id;
  if (hover)
    LogPrintf("Unit points: pointer %d %d hover %u %u", x, y, type, id);
  else
    LogPrintf("Unit points: pointer %d %d hover none", x, y);
}
