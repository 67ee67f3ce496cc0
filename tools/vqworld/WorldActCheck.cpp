// vqworld act --check: every surface level of an act built with the act's
// seed where its layout put it, and walked from the town's entry.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <set>

#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/Outdoor.h"
#include "VqCommon/DRLG/Preset.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "WorldActWalk.h"
#include "WorldBuild.h"
#include "WorldGen.h"
#include "WorldRaster.h"

namespace vqworld {

namespace {

constexpr u16 kPlayerMask = 0x1C09;
constexpr i32 kPlayerSize = 2;

// The act's levels its layout placed on the surface: outdoor levels and the
// preset levels among them (the towns).
std::vector<DrlgLevel*> SurfaceLevels(Drlg* drlg, i32 actNo) {
  std::vector<DrlgLevel*> out;
  for (DrlgLevel* l = drlg->ptLevelFirst; l; l = l->ptNext)
    if (l->nTileWidth > 0 && l->nTileHeight > 0 && DungeonGetActFromLevelId(l->eLevelId) == actNo &&
        (l->nDrlgType == OUTDOOR_DRLG_TYPE || l->nDrlgType == PRESET_DRLG_TYPE))
      out.push_back(l);
  std::sort(out.begin(), out.end(), [](const DrlgLevel* a, const DrlgLevel* b) { return a->eLevelId < b->eLevelId; });
  return out;
}

WalkPlaneLevel PlaneLevel(const DrlgLevel* level, bool flooded) {
  const LevelRaster raster(level);
  WalkPlaneLevel p;
  p.id = level->eLevelId;
  p.x = raster.OriginX();
  p.y = raster.OriginY();
  p.w = raster.Width();
  p.h = raster.Height();
  p.flooded = flooded;
  p.free.resize(static_cast<size_t>(p.w) * static_cast<size_t>(p.h));
  for (i32 y = 0; y < p.h; ++y)
    for (i32 x = 0; x < p.w; ++x)
      p.free[static_cast<size_t>(y) * static_cast<size_t>(p.w) + static_cast<size_t>(x)] =
          raster.Free(p.x + x, p.y + y, kPlayerMask) ? 1 : 0;
  // Two jungle branches may touch where the jungle's layout joined neither to
  // the other: the act links them all the same, and their blocks wall the side.
  if (const DrlgOutdoorInfo* info = OutdoorGetInfo(level))
    for (const DrlgRoomExit* e = info->ptExits; e; e = e->ptNext) {
      const auto* other = static_cast<const DrlgLevel*>(e->ptOther);
      if (other && !(level->pnJungleDefs && other->pnJungleDefs)) p.exits.push_back({e->nDirection, other->eLevelId});
    }
  return p;
}

// One seed: the result line's numbers and the faults on standard error.
bool CheckSeed(i32 actNo, u32 seed) {
  const i32 townId = DungeonGetTownLevelId(static_cast<u8>(actNo));
  WorldAct* act = ActCreate(static_cast<u8>(actNo), seed, 0, nullptr, 0, nullptr, townId, nullptr, nullptr);
  Drlg* drlg = ActGetDrlg(act);
  const std::vector<DrlgLevel*> levels = SurfaceLevels(drlg, actNo);
  auto isSurface = [&](i32 id) {
    return std::any_of(levels.begin(), levels.end(), [&](const DrlgLevel* l) { return l->eLevelId == id; });
  };
  // The levels the town reaches: on foot across a side the layout shares
  // (an entry of either level's exit list), or by a warp slot of the layout,
  // which lands at the level's entry.
  std::set<std::pair<i32, i32>> sides;
  for (const DrlgLevel* l : levels)
    if (const DrlgOutdoorInfo* info = OutdoorGetInfo(l))
      for (const DrlgRoomExit* e = info->ptExits; e; e = e->ptNext)
        if (e->ptOther) {
          const i32 other = static_cast<const DrlgLevel*>(e->ptOther)->eLevelId;
          sides.insert({l->eLevelId, other});
          sides.insert({other, l->eLevelId});
        }
  std::set<i32> joined{townId};
  std::set<i32> warped;
  std::deque<i32> todo{townId};
  while (!todo.empty()) {
    const i32 id = todo.front();
    todo.pop_front();
    for (auto it = sides.lower_bound({id, INT32_MIN}); it != sides.end() && it->first == id; ++it)
      if (joined.insert(it->second).second) todo.push_back(it->second);
    const i32* ids = DrlgGetExitLevelIds(drlg, id);
    const i32* warps = DrlgGetExitWarpIds(drlg, id);
    for (i32 k = 0; k < LEVEL_VIS_MAX; ++k) {
      if (ids[k] == 0 || warps[k] == -1 || !isSurface(ids[k])) continue;
      warped.insert(ids[k]);
      if (joined.insert(ids[k]).second) todo.push_back(ids[k]);
    }
  }
  for (DrlgLevel* l : levels) WorldActivateRooms(WorldLevelRooms(WorldBuildLevel(act, l->eLevelId)));
  std::vector<i32> entries{townId};
  for (i32 id : warped)
    if (id != townId) entries.push_back(id);
  std::vector<WalkPlaneStart> starts;
  for (i32 id : entries) {
    i32 x = 0, y = 0;
    if (DungeonFindLevelEntryPosition(act, id, 0, &x, &y, kPlayerSize))
      starts.push_back({x, y});
    else
      std::fprintf(stderr, "vqworld: act %d seed %u: level %d has no entry square\n", actNo, seed, id);
  }
  std::vector<WalkPlaneLevel> plane;
  for (const DrlgLevel* l : levels) plane.push_back(PlaneLevel(l, joined.count(l->eLevelId) != 0));
  ActFree(act);

  const ActWalkResult r = ActWalkCheck(plane, starts);
  const bool entryFault = starts.size() != entries.size() || !r.startFault.empty();
  if (!r.startFault.empty()) std::fprintf(stderr, "vqworld: act %d seed %u: entry %s\n", actNo, seed, r.startFault.c_str());
  if (r.pockets)
    std::fprintf(stderr, "vqworld: act %d seed %u: first pocket: %s\n", actNo, seed, r.firstPocket.c_str());
  if (r.closedExits)
    std::fprintf(stderr, "vqworld: act %d seed %u: first closed exit: %s\n", actNo, seed, r.firstClosedExit.c_str());
  std::printf("act %d seed %u levels %d pockets %d closed-exits %d\n", actNo, seed, r.levels, r.pockets, r.closedExits);
  return r.pockets == 0 && r.closedExits == 0 && !entryFault;
}

}  // namespace

int ActCheckRun(i32 actNo, long long first, long long last) {
  bool ok = true;
  for (long long s = first; s <= last; ++s) ok = CheckSeed(actNo, static_cast<u32>(s)) && ok;
  std::fflush(stdout);
  return ok ? 0 : 2;
}

}  // namespace vqworld
