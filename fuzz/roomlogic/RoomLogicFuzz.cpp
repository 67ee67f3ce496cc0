// Bytes make two rooms side by side (sizes, walls of any orientation and
// layer, filler floors) and build their logic areas, the second room beside
// the first so that their ids merge. Every cell of each room lies in exactly
// one area rectangle of its id inside the room's cells, the clipped
// rectangles inside the room, and an id both rooms hold meets itself on
// their shared border; a second room of another level shares no id.
//
// Input: byte 0 and 1 the first room's width and height, byte 2 the second
// room's width, byte 3 its level (bit 0) and the filler floors' main index
// (bits 1..7); then four bytes a wall: room (bit 0), layer 2 (bit 1), flag
// 0x800 (bit 2), a filler floor under it (bit 3); its x, y and orientation.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "Corbel/Src/MemPool.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/DrlgGrid.h"
#include "VqCommon/DRLG/DrlgRoomTiles.h"
#include "VqCommon/DRLG/RoomLogic.h"
#include "VqCommon/DRLG/RoomTile.h"
#include "fuzz/FuzzRoot.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

struct Room {
  DrlgRoom room{};
  DrlgGrid orientations{}, floors{};
  std::vector<DrlgTile> walls;
};

void Make(Room* r, DrlgLevel* level, i32 x, i32 w, i32 h) {
  r->room.nTileX = x;
  r->room.nTileY = 40;
  r->room.nTileWidth = w;
  r->room.nTileHeight = h;
  r->room.ptDrlgLevel = level;
  DrlgGridAlloc(nullptr, &r->orientations, w + 1, h + 1);
  DrlgGridAlloc(nullptr, &r->floors, w + 1, h + 1);
  DrlgGridFillOp(&r->floors, TILECELL_FLOOR, GRID_OP_SET);
  DrlgRoomAllocTiles(&r->room);
}

void Walls(Room* r) {
  DrlgTiles* t = r->room.ptTiles;
  t->nWallCapacity = t->nWalls = static_cast<i32>(r->walls.size());
  t->ptWalls = static_cast<DrlgTile*>(MEM_POOL_ALLOC_ZERO(nullptr, (r->walls.size() + 1) * sizeof(DrlgTile)));
  for (size_t i = 0; i < r->walls.size(); ++i) t->ptWalls[i] = r->walls[i];
}

void Free(Room* r) {
  DrlgRoomFreeLogic(&r->room);
  DrlgRoomFreeTiles(&r->room);
  DrlgGridFree(nullptr, &r->orientations);
  DrlgGridFree(nullptr, &r->floors);
}

// Every cell in one rectangle of its id; the ids of the room.
std::set<i32> CheckRoom(const DrlgRoom* room) {
  std::set<i32> ids;
  const i32 w = room->nTileWidth, h = room->nTileHeight;
  std::vector<const RoomLogicArea*> areas;
  for (const RoomLogicArea* a = LogicGetFirstArea(room); a && a->ptNext; a = a->ptNext) {
    areas.push_back(a);
    Check(a->nX0 >= room->nTileX && a->nY0 >= room->nTileY && a->nX1 <= room->nTileX + w + 1 &&
          a->nY1 <= room->nTileY + h + 1 && a->nX0 < a->nX1 && a->nY0 < a->nY1);
    const bool clipped = a->nClipX0 || a->nClipY0 || a->nClipX1 || a->nClipY1;
    if (clipped) {
      Check(a->nClipX0 == a->nX0 && a->nClipY0 == a->nY0);
      Check(a->nClipX1 <= room->nTileX + w && a->nClipY1 <= room->nTileY + h);
    }
  }
  for (i32 y = 0; y <= h; ++y)
    for (i32 x = 0; x <= w; ++x) {
      const i32 tx = room->nTileX + x, ty = room->nTileY + y;
      const RoomLogicArea* at = LogicGetAreaAt(room, tx, ty);
      Check(at != nullptr && at->nId > 0);
      i32 holders = 0;
      for (const RoomLogicArea* a : areas)
        if (tx >= a->nX0 && tx < a->nX1 && ty >= a->nY0 && ty < a->nY1) {
          ++holders;
          Check(a == at);
        }
      Check(holders == 1);
      ids.insert(at->nId);
    }
  return ids;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 || size > 4 + 4 * 200) return 0;
  const i32 wa = 1 + data[0] % 16, h = 1 + data[1] % 16, wb = 1 + data[2] % 16;
  const bool otherLevel = data[3] & 1;
  const u32 fillerMain = (data[3] >> 1) & 0x3F;
  Drlg drlg{};
  DrlgLevel levels[2]{};
  for (DrlgLevel& l : levels) l.ptDrlg = &drlg;
  levels[0].eLevelId = 5;
  levels[1].eLevelId = 6;
  levels[1].nLogicAreaCounter = 1 << 20;  // another level's ids never meet the first's
  Room rooms[2];
  Make(&rooms[0], &levels[0], 40, wa, h);
  Make(&rooms[1], &levels[otherLevel ? 1 : 0], 40 + wa, wb, h);
  for (size_t at = 4; at + 4 <= size; at += 4) {
    Room& r = rooms[data[at] & 1];
    const i32 x = data[at + 1] % (r.room.nTileWidth + 1), y = data[at + 2] % (r.room.nTileHeight + 1);
    DrlgTile wall{};
    wall.nX = x;
    wall.nY = y;
    wall.nOrientation = data[at + 3] % 26;
    wall.dwFlags = DRLGTILE_LAYER_UNIT * ((data[at] & 2) ? 2 : 1) | ((data[at] & 4) ? u32{DRLGTILE_FLAG_800} : 0u);
    r.walls.push_back(wall);
    DrlgGridCellOp(&r.orientations, x, y, static_cast<u32>(wall.nOrientation), GRID_OP_SET);
    if (data[at] & 8) DrlgGridCellOp(&r.floors, x, y, TILECELL_FLOOR | fillerMain << TILECELL_MAIN_SHIFT, GRID_OP_SET);
  }
  DrlgRoom* nearby[2] = {&rooms[0].room, &rooms[1].room};
  for (Room& r : rooms) {
    Walls(&r);
    r.room.ppNearby = nearby;
    r.room.nNearby = 2;
  }
  for (Room& r : rooms) LogicBuildRoom(&r.room, &r.orientations, &r.floors, nullptr);
  const std::set<i32> a = CheckRoom(&rooms[0].room), b = CheckRoom(&rooms[1].room);
  // Shared ids meet on the border column (the first room's last, the second's first).
  for (i32 id : a) {
    if (!b.count(id)) continue;
    Check(!otherLevel);
    bool met = false;
    for (i32 y = 0; y <= h && !met; ++y)
      met = LogicGetAreaIdAt(&rooms[0].room, 40 + wa, 40 + y) == id && LogicGetAreaIdAt(&rooms[1].room, 40 + wa, 40 + y) == id;
    Check(met);
  }
  for (Room& r : rooms) {
    r.room.ppNearby = nullptr;
    r.room.nNearby = 0;
    Free(&r);
  }
  return 0;
}
