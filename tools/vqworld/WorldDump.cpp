/*
 * Turns acts, environments and built levels into text whose lines do not depend on the order rooms
 * were built or activated in. DumpLevel is the main path: it sorts the rooms by position, writes
 * each room's lines as it meets them, and gathers the tiles of the listed rooms to write them
 * sorted at the end. One set of area numbers is shared by all rooms of a level. The environment
 * functions print the state the act holds, and RunEnvTicks ticks the act before printing.
 */
#include "WorldDump.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <tuple>
#include <vector>

#include "Corbel/Src/Checksum.h"
#include "Tessel/KBytes.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/LevelGen.h"
#include "VqCommon/DRLG/Preset.h"

#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/Outdoor.h"
#include "VqCommon/DRLG/RoomAnim.h"
#include "VqCommon/DRLG/RoomLogic.h"
#include "VqCommon/DRLG/RoomTile.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/ENVIRONMENT/Environment.h"
#include "media/VqCMPTile.h"
#include "tools/ToolFormat.h"

namespace vqworld {

using toolfmt::Format;

std::string DumpEnvironment(WorldAct* act) {
  u32 phase = 0, angle = 0;
  u8 darkened = 0;
  EnvGetCycleState(act, &phase, &angle, &darkened);
  u8 r = 0, g = 0, b = 0;
  EnvGetAmbientColor(act, &r, &g, &b);
  return Format("env phase %u code %d angle %u intensity %d rgb %u %u %u cycle %d\n", phase,
                EnvGetTimeOfDay(act, nullptr), angle, EnvGetIntensity(act), r, g, b, EnvGetCycleTime(act));
}

std::string DumpAct(WorldAct* act) {
  const Drlg* drlg = ActGetDrlg(act);
  std::string out = Format("act %u seed %u side %s town %d\n", act->bActNo, ActGetSeed(act),
                           act->bClient ? "client" : "server", ActGetTownLevelId(act));
  out += Format("drlg seedbase %u tombs %d %d coin %u\n", drlg->dwLevelSeedBase, drlg->eTombLevelId,
                drlg->eTombLevelId2, drlg->dwCoinFlip);
  const DrlgTile* filler = ActGetFillerTile(act);
  if (filler->ptTile)
    out += Format("filler %u %u %u\n", VqCMPTileGetOrientation(filler->ptTile),
                  VqCMPTileGetMainIndex(filler->ptTile), VqCMPTileGetSubIndex(filler->ptTile));
  else
    out += "filler none\n";
  return out + DumpEnvironment(act);
}

std::string DumpEnvTick(WorldAct* act, i32 tick) {
  u32 phase = 0, angle = 0;
  u8 darkened = 0;
  EnvGetCycleState(act, &phase, &angle, &darkened);
  const i32 cycle = EnvGetCycleTime(act);
  // A cycle time of 0 gives degree 0 in place of a division by zero. The division drops the rest:
  // angle 90 with cycle 4 gives 22.
  return Format("tick %d phase %u code %d angle %u degree %d\n", tick, phase, EnvGetTimeOfDay(act, nullptr), angle,
                cycle ? static_cast<i32>(angle) / cycle : 0);
}

// The ticks run on the act itself, while the printed numbers start from 1 at each call.
std::string RunEnvTicks(WorldAct* act, i32 ticks) {
  std::string out;
  for (i32 t = 1; t <= ticks; ++t)
    if (EnvServerTick(act, act->bActNo)) out += DumpEnvTick(act, t);
  return out;
}

namespace {

// CRC-32 of the room's collision words as little-endian bytes; 0 without a grid.
u32 CollisionCrc(const GameRoom* room) {
  const RoomCollision* c = room->ptCollision;
  // Both sizes are tested before the casts below, where a negative size would turn into a huge
  // count.
  if (!c || !c->pGrid || c->tCoords.nSizeGameX <= 0 || c->tCoords.nSizeGameY <= 0) return 0;
  const size_t words = static_cast<size_t>(c->tCoords.nSizeGameX) * static_cast<size_t>(c->tCoords.nSizeGameY);
  std::vector<u8> bytes(words * 2);
  // Storing byte by byte makes the CRC independent of the host's byte order. A grid of 40 by 40
  // squares gives 1600 words, so 3200 bytes.
  for (size_t i = 0; i < words; ++i) KStore16(bytes.data() + 2 * i, c->pGrid[i]);
  return Crc32(bytes.data(), static_cast<u32>(bytes.size()));
}

// kind (0 floor, 1 wall, 2 roof), y, x, orientation, main, sub, rarity, flags.
using TileKey = std::tuple<int, i32, i32, i32, i64, i64, i64, u32>;

// Places are turned from room tiles into level tiles: offset 3 in a room at 40 becomes 43.
void AddTiles(const DrlgRoom* room, const RoomTileList& list, int kind, std::vector<TileKey>* out) {
  for (i32 i = 0; i < list.nCount; ++i) {
    const DrlgTile& t = list.ptTiles[i];
    const bool has = t.ptTile != nullptr;
    // Tuples compare from the left, so the order of these fields is the order of the dump: kind,
    // then y, then x. The three flag bits masked off take no part, so tiles that differ only in
    // them give equal lines.
    out->emplace_back(kind, room->nTileY + t.nY, room->nTileX + t.nX, t.nOrientation,
                      has ? i64{VqCMPTileGetMainIndex(t.ptTile)} : -1, has ? i64{VqCMPTileGetSubIndex(t.ptTile)} : -1,
                      has ? i64{VqCMPTileGetRarity(t.ptTile)} : -1,
                      t.dwFlags & ~(static_cast<u32>(DRLGTILE_DRAW_OFF) | static_cast<u32>(DRLGTILE_DRAWN) |
                                    static_cast<u32>(DRLGTILE_ON_AUTOMAP)));
  }
}

// Area ids in the order the dump meets them: the numbers the level's
// counter hands out depend on the order its rooms were built.
class AreaIds {
 public:
  // Gives a raw id the next number at its first call and the same number afterwards: 17, 9, 17
  // give 1, 2, 1. The order of calls is the numbering, so callers must ask in the order they
  // print.
  i32 Of(i32 raw) {
    auto it = m_ids.find(raw);
    if (it != m_ids.end()) return it->second;
    // The size is read before the insertion, hence the 1 added.
    const i32 id = static_cast<i32>(m_ids.size()) + 1;
    m_ids.emplace(raw, id);
    return id;
  }

 private:
  std::map<i32, i32> m_ids;
};

void DumpLogic(const DrlgRoom* room, AreaIds* ids, std::string* out) {
  const RoomLogic* logic = room->ptLogic;
  if (!logic || !(logic->dwFlags & LOGIC_GRIDS)) return;
  std::vector<const RoomLogicArea*> areas;
  // The loop needs a next area to go on, so the last area of the list is not taken: a list of
  // three gives two.
  for (const RoomLogicArea* a = logic->ptAreas; a && a->ptNext; a = a->ptNext) areas.push_back(a);
  // A room left out here does not number its ids either.
  if (areas.size() < 2) return;
  // Sorting has to come before the ids are asked for, so that the numbers follow position and not
  // the list.
  std::sort(areas.begin(), areas.end(), [](const RoomLogicArea* a, const RoomLogicArea* b) {
    return std::tie(a->nY0, a->nX0) < std::tie(b->nY0, b->nX0);
  });
  *out += Format("logic %zu\n", areas.size());
  for (const RoomLogicArea* a : areas)
    *out += Format("area %d %d %d %d %d %d\n", a->nX0, a->nY0, a->nX1, a->nY1, ids->Of(a->nId), a->nFiller);
}

// "anim O M S frames N pos P" of every animation of the level, sorted: a tile
// on a room border belongs to whichever room was built first.
std::vector<std::string> AnimLines(const std::vector<const DrlgRoom*>& rooms) {
  std::vector<std::string> lines;
  for (const DrlgRoom* r : rooms) {
    if (!r->ptTiles) continue;
    for (const DrlgTileAnimation* a = r->ptTiles->ptAnimations; a; a = a->ptNext) {
      // An animation with no frames, or whose first frame has no tile, still gets its line, with
      // -1 for what it cannot name.
      const DrlgTile* first = a->nFrames > 0 ? a->ppFrames[0] : nullptr;
      const TileHandle* t = first ? first->ptTile : nullptr;
      lines.push_back(Format("anim %d %lld %lld frames %d pos %d\n", first ? first->nOrientation : -1,
                             t ? static_cast<long long>(VqCMPTileGetMainIndex(t)) : -1LL,
                             t ? static_cast<long long>(VqCMPTileGetSubIndex(t)) : -1LL, a->nFrames, a->nPosition));
    }
  }
  // The lines are compared as text, so "anim 10" comes before "anim 2".
  std::sort(lines.begin(), lines.end());
  return lines;
}

std::string DumpOutdoor(const DrlgLevel* level) {
  const DrlgOutdoorInfo* info = OutdoorGetInfo(level);
  // DumpLevel calls this for every level; one without outdoor info adds no text.
  if (!info) return std::string();
  // Without a flag grid both sizes are 0: the header says "cells 0 0" and the cell loops do not
  // run.
  const i32 w = info->tCellFlagGrid.pCells ? info->tRect.nWidth : 0, h = info->tCellFlagGrid.pCells ? info->tRect.nHeight : 0;
  std::string out = Format("outdoor flags 0x%X cells %d %d\n", info->dwFlags, w, h);
  for (i32 y = 0; y < h; ++y)
    for (i32 x = 0; x < w; ++x)
      out += Format("cell %d %d def %u flags 0x%X\n", x, y, DrlgGridGet(&info->tPresetGrid, x, y),
                    DrlgGridGet(&info->tCellFlagGrid, x, y));
  // The second bound keeps the index below OUTDOOR_MAX_ROADS even if the count is larger.
  for (i32 i = 0; i < info->nRoadCount && i < OUTDOOR_MAX_ROADS; ++i) {
    i32 points = 0;
    // A chain may end in null or close into a ring. The point that links back to the head is
    // counted before the break, so a ring of four points gives 4.
    for (const DrlgVertex* v = info->ptRoadChain[i]; v; v = v->ptNext) {
      ++points;
      if (v->ptNext == info->ptRoadChain[i]) break;
    }
    const DrlgOutdoorPoint& e = info->tRoadEnd[i];
    out += Format("road %d end %d %d %d start %d %d hub %d %d points %d\n", i, e.nX, e.nY, e.bSide,
                  info->tRoadStart[i].nX, info->tRoadStart[i].nY, info->tRoadHub[i].nX, info->tRoadHub[i].nY, points);
  }
  return out;
}

}  // namespace

std::string DumpLevel(const DrlgLevel* level, bool layoutOnly, const std::vector<std::pair<i32, i32>>* tileRooms) {
  const bool client = (level->dwFlags & DRLGLEVEL_CLIENT) != 0;
  std::string out = Format("side %s\n", client ? "client" : "server");
  std::vector<const DrlgRoom*> rooms;
  for (const DrlgRoom* r = level->ptRoomFirst; r; r = r->ptNext) rooms.push_back(r);
  // The corner alone decides the order; std::sort promises none between rooms that share a corner.
  std::sort(rooms.begin(), rooms.end(), [](const DrlgRoom* a, const DrlgRoom* b) {
    return std::tie(a->nTileY, a->nTileX) < std::tie(b->nTileY, b->nTileX);
  });
  out += Format("level %d type %d rect %d %d %d %d rooms %d\n", level->eLevelId, level->nLevelType, level->nTileX,
                level->nTileY, level->nTileWidth, level->nTileHeight, level->nRooms);
  out += DumpOutdoor(level);
  AreaIds ids;
  std::vector<TileKey> tiles;
  for (const DrlgRoom* r : rooms) {
    i32 def = -1, file = -1;
    // Rooms of another kind, or without kind data, print -1 for both numbers.
    if (r->nKind == PRESET_ROOM_KIND && r->pKindData) PresetGetRoomDefAndFile(r, &def, &file);
    out += Format("room %d %d %d %d def %d file %d flags 0x%X stamp %u\n", r->nTileX, r->nTileY, r->nTileWidth,
                  r->nTileHeight, def, file, r->dwFlags & ~u32{DRLGROOM_KEEP_PRESET_UNITS | DRLGROOM_TILES_DROPPED}, r->dwSeedStamp);
    // Exits and warps keep their list order, unlike the units below.
    for (const DrlgRoomExit* e = r->ptExits; e; e = e->ptNext) {
      const DrlgRect other = DrlgExitGetOtherRect(e);
      out += Format("exit %d %d %d\n", e->nDirection, other.nX, other.nY);
    }
    for (const DrlgWarpLink* w = r->ptWarpLinks; w; w = w->ptNext)
      out += Format("warp %d %d %d\n", w->ptWarp ? w->ptWarp->nId : -1, w->ptOtherRoom ? w->ptOtherRoom->nTileX : -1,
                    w->ptOtherRoom ? w->ptOtherRoom->nTileY : -1);
    std::vector<std::tuple<i32, i32, i32, i32, i32>> units;
    for (const PresetUnit* u = r->ptPresetUnits; u; u = u->ptNext)
      units.emplace_back(u->nUnitType, u->nClassId, u->nMode, u->nX, u->nY);
    std::sort(units.begin(), units.end());
    if (!layoutOnly) {
      for (const auto& [type, cls, mode, x, y] : units) out += Format("unit %d %d %d %d %d\n", type, cls, mode, x, y);
      if (r->ptGameRoom)
        out += Format("game seed %u crc %u\n", SeedGetLow(&r->ptGameRoom->tSeed), CollisionCrc(r->ptGameRoom));
      else
        out += "game none\n";
    }
    DumpLogic(r, &ids, &out);
    // Only tiles are held back for a room not named; its other lines and its animations are
    // printed all the same.
    const bool listed = !tileRooms || std::find(tileRooms->begin(), tileRooms->end(),
                                                std::make_pair(r->nTileX, r->nTileY)) != tileRooms->end();
    if (r->ptTiles && listed) {
      AddTiles(r, r->ptTiles->tLists.tFloors, 0, &tiles);
      AddTiles(r, r->ptTiles->tLists.tWalls, 1, &tiles);
      AddTiles(r, r->ptTiles->tLists.tRoofs, 2, &tiles);
    }
  }
  for (const std::string& line : AnimLines(rooms)) out += line;
  // Sorting over the whole level puts all floors before all walls, and makes it irrelevant which
  // room holds a tile on a shared border.
  std::sort(tiles.begin(), tiles.end());
  static const char* const kKinds[] = {"floor", "wall", "roof"};
  // The kind indexes kKinds, so the numbers passed to AddTiles and the order of the names must
  // agree.
  for (const auto& [kind, y, x, o, main, sub, rarity, flags] : tiles)
    out += Format("tile %s %d %d %d %lld %lld %lld 0x%X\n", kKinds[kind], x, y, o, static_cast<long long>(main),
                  static_cast<long long>(sub), static_cast<long long>(rarity), flags);
  return out;
}

}  // namespace vqworld
