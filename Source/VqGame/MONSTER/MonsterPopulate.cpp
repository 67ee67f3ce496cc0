/*
 * Puts monsters into rooms in three ways: random groups and uniques for a whole room, preset
 * monsters by number at a given square, and a rare wanderer in a room without clients. The random
 * path rolls each cell against the density of the level's region, takes a class and pack kind from
 * MonsterRolls, finds a free square by test spawns and then places a leader and its followers. The
 * preset path splits one number into a class, a super unique or a placeholder kind. The rolls come
 * from shared seeds, chiefly the room's, so adding, dropping or reordering one changes what
 * appears afterwards.
 */
#include "VqGame/MONSTER/MonsterPopulate.h"

#include <algorithm>
#include <cstdlib>

#include "Corbel/Src/LogManager.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/RoomLogic.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/Host.h"
#include "VqGame/GAME/Targets.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/MONSTER/MonsterRegion.h"
#include "VqGame/MONSTER/MonsterRolls.h"
#include "VqGame/MONSTER/MonsterSpawn.h"
#include "VqGame/MONSTER/MonsterSpecial.h"
#include "VqGame/MONSTER/MonsterUnique.h"
#include "VqGame/UNIT/SUnit.h"

namespace {

// A cell's roll runs from 0 to 99999 and passes at or below the density, so a density of 500 fills
// about one cell in 200, and the cap of 10000 about one in ten.
constexpr i32 kDensityRoll = 100000;
// Passed to MonsterRollClass as its chance: a class that can be swapped for its wSpawn stays on a
// roll of 0 to 20 and is swapped on 21 to 99.
constexpr i32 kClassPickThreshold = 20;
constexpr i32 kFreeSquareTries = 20;
constexpr u32 kUnitFlagCorpse = 0x2000000;
constexpr i32 kWanderChance = 3;
constexpr i32 kWanderersMax = 3;
constexpr i32 kWandererClass = 270;
constexpr i32 kWandererList = 8;

bool RowFlag(const MonStatsRecord* row, i32 bit) { return row && (row->dwFlags & (1u << bit)); }

bool NoMonsters() { return SrvGetNoMonsters() != 0; }

// The generator rooms of a room that population fills.
bool Populates(const GeneratorRoom* g) { return g->nId > 0 && (g->nClipX0 != 0 || g->nClipX1 != 0); }

// Null when the room has no DRLG room or that one has no logic; the population loop then simply
// runs zero times.
GeneratorRoom* FirstGenerator(GameRoom* room) {
  return room && room->ptDrlgRoom && room->ptDrlgRoom->ptLogic ? LogicGetFirstArea(room->ptDrlgRoom) : nullptr;
}


// Compares squared distances, in 64 bits so that the products cannot overflow. The limit is
// exclusive: with a distance of 5, a tile 3 and 4 squares away gives 25 < 25 and is not near. Only
// this room's own unit list is searched, so a tile unit in a neighbouring room has no effect.
bool NearWarp(GameRoom* room, i32 x, i32 y, i32 warpDist) {
  if (warpDist <= 0) return false;
  const i64 limit = static_cast<i64>(warpDist) * warpDist;
  for (Unit* u = *DungeonGetRoomUnitList(room); u; u = u->ptRoomNext) {
    if (u->eType != UNIT_ROOMTILE) continue;
    i32 wx = 0, wy = 0;
    UnitGetCoords(u, &wx, &wy);
    const i64 dx = wx - x, dy = wy - y;
    if (dx * dx + dy * dy < limit) return true;
  }
  return false;
}

// A spawn call can answer with the MONSTER_SPAWN_FITS marker instead of a unit. It has to become
// null before anyone reads a field through the pointer.
Unit* Made(Unit* u) { return u == MONSTER_SPAWN_FITS ? nullptr : u; }

// Makes up to two attempts that differ only in the argument after the mode, -1 and then 4. The raw
// answer is tested before Made, so MONSTER_SPAWN_FITS ends the attempts and comes back as null. A
// class with the never-count flag is spawned uncounted whatever flags the caller passed.
Unit* PlaceholderAt(KGAMEDATA* game, GameRoom* room, i32 x, i32 y, i32 cls, u32 mode, u16 flags) {
  if (RowFlag(DataTablesGetMonStatsRecord(cls), MONSTATS_FLAG_NEVERCOUNT)) flags |= MONSTER_SPAWN_NOT_COUNTED;
  Unit* u = MonsterSpawnAt(game, room, x, y, cls, mode, -1, flags);
  if (!u) u = MonsterSpawnAt(game, room, x, y, cls, mode, 4, flags);
  return Made(u);
}

// Mode 12 is one of the two modes that MonsterRegionAlignmentChanged leaves out of its counting.
Unit* Corpse(KGAMEDATA* game, GameRoom* room, i32 x, i32 y, i32 cls) {
  Unit* u = PlaceholderAt(game, room, x, y, cls, 12, 0);
  if (u) u->dwFlags |= kUnitFlagCorpse;
  return u;
}

// Tests the base id of the row, not the class itself, so every class that shares base 19 or 58 is
// mapped. A class of base 19 becomes 21 on level 12 and stays as it is on level 5.
i32 ByLevel(i32 levelId, i32 cls) {
  const MonStatsRecord* row = DataTablesGetMonStatsRecord(cls);
  if (!row) return cls;
  if (row->wBaseId == 19) {
    if (levelId == 6) return 20;
    if (levelId == 7 || levelId == 12 || levelId == 16) return 21;
  } else if (row->wBaseId == 58) {
    if (levelId == 6 || levelId == 7) return 59;
    if (levelId == 12 || levelId == 16) return 60;
  }
  return cls;
}

constexpr i32 kChampionPackModifier = 16;

// A champion leader's pack: 1 to 3 more of its class near it, each a champion.
void ChampionPack(KGAMEDATA* game, Unit* leader) {
  // Accepts the null of a failed spawn, and leaves a leader that is no champion without a pack.
  if (!leader || !MonsterTestTypeFlag(leader, MONSTER_TYPE_CHAMPION)) return;
  // This roll uses the leader's own seed, not the room's.
  const i32 more = static_cast<i32>(SeedRoll(&leader->tSeed, 3)) + 1;
  for (i32 i = 0; i < more; ++i)
    if (Unit* u = Made(MonsterSpawnNearUnit(game, leader, static_cast<i32>(leader->dwClassId), 1, 4, 0)))
      MonsterMakeChampion(game, u, kChampionPackModifier);
}

// A unique's class for the room, -1 when its level has none to give.
i32 UniqueChoice(KGAMEDATA* game, GameRoom* room) {
  MonsterRegion* region = MonsterRegionOfRoom(game, room);
  const MonStatsRecord* row = nullptr;
  const i32 cls = region ? MonsterRollClass(game, region, &room->tSeed, &row, 0, 1) : -1;
  // The row decides, not the class: MonsterRollClass returns 0 on failure, and 0 is also a class
  // number.
  return row ? cls : -1;
}

Unit* Placeholder(KGAMEDATA* game, GameRoom* room, i32 kind, i32 x, i32 y, u32 mode) {
  const i32 level = DungeonGetLevelId(room);
  // The level variant is taken first, so ByLevel sees the base id of the variant and has the last
  // word.
  auto member = [&](i32 cls) { return ByLevel(level, MonsterGetLevelVariant(room, cls)); };
  const i32 class492 = level == 110 ? 529 : 492;
  switch (kind) {
    case 2: {
      const i32 cls = UniqueChoice(game, room);
      // x and y are not passed on: this kind names a room, not a square.
      return cls >= 0 ? MonsterSpawnUnique(game, room, nullptr, cls, 0, 0, 0, 0) : nullptr;
    }
    case 3: {
      const i32 cls = UniqueChoice(game, room);
      Unit* u = cls >= 0 ? PlaceholderAt(game, room, x, y, cls, mode, 0) : nullptr;
      if (!u) return nullptr;
      MonsterMakeChampion(game, u, kChampionPackModifier);
      ChampionPack(game, u);
      return u;
    }
    case 4: return PlaceholderAt(game, room, x, y, 266, mode, 0);
    case 5: return PlaceholderAt(game, room, x, y, 267, mode, 0);
    case 8: return PlaceholderAt(game, room, x, y, 284, mode, MONSTER_SPAWN_NOT_COUNTED);
    case 10: return PlaceholderAt(game, room, x, y, member(261), mode, MONSTER_SPAWN_FORMATION_0);
    case 11: return PlaceholderAt(game, room, x, y, member(261), mode, 0);
    case 17: return PlaceholderAt(game, room, x, y, member(19), mode, 0);
    case 18: return PlaceholderAt(game, room, x, y, member(58), mode, 0);
    case 22: return PlaceholderAt(game, room, x, y, member(141), mode, 0);
    case 23: return PlaceholderAt(game, room, x, y, member(278), mode, 0);
    case 24:
      // Kinds 24 and 26 give living groups in difficulty 0 only, while the corpses of the same
      // classes, kinds 30 and 29, appear in every difficulty.
      return game->bDifficulty == 0 ? MonsterSpawnGroupAt(game, room, member(class492), x, y) : nullptr;
    case 26: return game->bDifficulty == 0 ? MonsterSpawnGroupAt(game, room, member(453), x, y) : nullptr;
    case 29: return Corpse(game, room, x, y, member(453));
    case 30: return Corpse(game, room, x, y, member(class492));
    case 31: return Corpse(game, room, x, y, member(522));
    case 32: return Corpse(game, room, x, y, member(438));
    default: return nullptr;
  }
}

}  // namespace

// Tries up to 20 random squares of the generator room, or of the whole room when there is none. x
// and y are written only on success, so a caller must check the result before using them.
BOOL MonsterFindFreeSquare(KGAMEDATA* game, GameRoom* room, GeneratorRoom* generator, i32 classId, i32* x, i32* y,
                           BOOL avoidWarps) {
  if (!game || !room || !x || !y) return 0;
  i32 x0, y0, x1, y1;
  if (generator) {
    // Clip bounds count blocks of five squares: a clip from 10 to 12 covers squares 50 to 60.
    x0 = generator->nClipX0 * 5, y0 = generator->nClipY0 * 5;
    x1 = generator->nClipX1 * 5, y1 = generator->nClipY1 * 5;
  } else {
    RoomCoords c{};
    DungeonGetRoomCoords(room, &c);
    x0 = c.nGameX, y0 = c.nGameY, x1 = c.nGameX + c.nSizeGameX, y1 = c.nGameY + c.nSizeGameY;
  }
  // Keeps a margin at the edges. Bounds of 50 and 60 become 51 and 59, and the roll over 8 then
  // gives 51 to 58. The check that follows also keeps both roll ranges at 1 or more.
  x0 += 1, y0 += 1, x1 -= 1, y1 -= 1;
  if (x1 <= x0 || y1 <= y0) return 0;
  const LevelsRecord* level = DataTablesGetLevelsRecord(DungeonGetLevelId(room));
  const i32 warpDist = level ? level->nWarpDist : 0;
  for (i32 t = 0; t < kFreeSquareTries; ++t) {
    const i32 px = x0 + static_cast<i32>(SeedRoll(&room->tSeed, x1 - x0));
    const i32 py = y0 + static_cast<i32>(SeedRoll(&room->tSeed, y1 - y0));
    if (avoidWarps && NearWarp(room, px, py, warpDist)) continue;
    // The clip is only a rectangle; a square belongs to the generator room when its tile value is
    // that room's id.
    if (generator && DungeonGetRoomTileValueAt(room, px, py) != generator->nId) continue;
    // A request with MONSTER_SPAWN_TEST asks whether the class fits here; the real spawn is left
    // to the caller.
    MonsterSpawnRequest r{game, room, generator, classId, 1, 0, px, py, -1, MONSTER_SPAWN_TEST};
    if (!MonsterSpawn(&r)) continue;
    *x = px;
    *y = py;
    return 1;
  }
  return 0;
}

BOOL MonsterFindRoomSpawnSquare(KGAMEDATA* game, GameRoom* room, i32 classId, i32* x, i32* y) {
  return MonsterFindFreeSquare(game, room, nullptr, classId, x, y, 1);
}

Unit* MonsterSpawnGroup(KGAMEDATA* game, GameRoom* room, GeneratorRoom* generator, i32 minimum, i32 maximum,
                        i32 classId) {
  if (minimum <= 0 || maximum <= 0 || minimum > maximum) return nullptr;
  i32 x = 0, y = 0;
  if (!MonsterFindFreeSquare(game, room, generator, classId, &x, &y, 1)) return nullptr;
  Unit* leader = Made(MonsterSpawnInGeneratorRoom(game, room, generator, x, y, classId, 1, -1, 0));
  if (!leader) return nullptr;
  // stand-in (objects): class 528's object comes with the object layer.
  const i32 more = (minimum - 1) + static_cast<i32>(SeedRoll(&room->tSeed, maximum - minimum + 1));
  // With a minimum of 2 and a maximum of 4, more is 1 plus a roll of 0 to 2, so one to three
  // followers are tried. Their results are ignored, and a follower that finds no place leaves the
  // group smaller.
  for (i32 i = 0; i < more; ++i) MonsterSpawnNearUnit(game, leader, classId, 1, 3, 0);
  return leader;
}

// Unlike MonsterSpawnGroup, this takes the square from the caller and the group size from the
// class's row. A row without a usable range still gives the leader alone.
Unit* MonsterSpawnGroupAt(KGAMEDATA* game, GameRoom* room, i32 classId, i32 x, i32 y) {
  const MonStatsRecord* row = DataTablesGetMonStatsRecord(classId);
  if (!row || !room) return nullptr;
  Unit* leader = PlaceholderAt(game, room, x, y, classId, 1, 0);
  if (!leader) return nullptr;
  const i32 lo = row->nMinGrp, hi = row->nMaxGrp;
  if (lo > 0 && hi >= lo) {
    const i32 more = (lo - 1) + static_cast<i32>(SeedRoll(&room->tSeed, hi - lo + 1));
    for (i32 i = 0; i < more; ++i) MonsterSpawnNearUnit(game, leader, classId, 1, 3, 0);
  }
  return leader;
}

Unit* MonsterSpawnUniqueWithPack(KGAMEDATA* game, GameRoom* room, GeneratorRoom* generator, i32 classId) {
  Unit* u = MonsterSpawnUnique(game, room, generator, classId, 1, 0, 0, 0);
  ChampionPack(game, u);
  return u;
}

Unit* MonsterSpawnPresetClass(KGAMEDATA* game, GameRoom* room, i32 x, i32 y, u32 mode, i32 classId) {
  const MonStatsRecord* row = DataTablesGetMonStatsRecord(classId);
  if (!row || !room) return nullptr;
  if (classId == 434) {
    // stand-in (quests): quest flag 32 is never set, so the captive lies dead.
    x -= 1;
    mode = 12;
  }
  const MonStats2Record* row2 = DataTablesGetMonStats2Record(classId);
  // A class without a second record goes on; only a record with bit 13 set stops the preset.
  if (row2 && (row2->dwFlags & (1u << 13))) return nullptr;
  const u16 flags = RowFlag(row, MONSTATS_FLAG_NEVERCOUNT) ? MONSTER_SPAWN_NOT_COUNTED : 0;
  Unit* u = Made(MonsterSpawnAt(game, room, x, y, classId, mode, -1, flags));
  // These classes get the first attempt only. If it fails they are left out and not retried with
  // 4.
  const bool exact = classId == 229 || (classId >= 284 && classId <= 288) || classId == 392 || classId == 393;
  if (!u && !exact) u = Made(MonsterSpawnAt(game, room, x, y, classId, mode, 4, flags));
  // stand-in (objects): the objects of classes 432 and 433 come with the object layer.
  return u;
}

// The number runs through three blocks laid end to end. With 700 classes and 60 super uniques, 699
// is a class, 700 the first super-unique row and 760 placeholder kind 0. A change in either
// table's size therefore moves the later blocks.
Unit* MonsterSpawnPack(KGAMEDATA* game, GameRoom* room, i32 preset, i32 x, i32 y, u32 mode) {
  if (!game || !room || preset < 0 || NoMonsters()) return nullptr;
  const i32 classes = sgtDataTables.nNumMonStats;
  const i32 supers = sgtDataTables.nNumSuperUniques;
  const i32 level = DungeonGetLevelId(room);
  if (preset < classes) {
    i32 cls = preset;
    // stand-in (quests): quest flag 31 is never set, so 498 and 517 stay.
    if (game->bDifficulty > 0 && level == 110 && (cls == 453 || cls == 529)) return nullptr;
    return MonsterSpawnPresetClass(game, room, x, y, mode, cls);
  }
  if (preset < classes + supers) return MonsterSpawnSuperUnique(game, room, x, y, preset - classes);
  const i32 kind = preset - classes - supers;
  if (kind > 32) {
    // Numbers outside every block come from map files: they spawn nothing.
    static thread_local i32 loggedLevel = -1;
    // Remembers the last level logged on this thread, so a run of bad numbers on one level gives
    // one log line.
    if (loggedLevel != level) LogPrintf("level %d: preset monster number %d names nothing", level, preset);
    loggedLevel = level;
    return nullptr;
  }
  return Placeholder(game, room, kind, x, y, mode);
}

void MonsterPopulateRoom(KGAMEDATA* game, GameRoom* room) {
  if (!game || !room) return;
  MonsterRegion* region = MonsterRegionOfRoom(game, room);
  if (!region) return;
  // Counted before the exits below, because MonsterRollPackKind weighs activated rooms against the
  // level's total to decide when a unique is due.
  region->nActivatedRooms += 1;
  if (NoMonsters() || DungeonGetLevelIdUnlessFlagged(room) == 0) return;
  // The rooms are counted once per region, on first need. A total of 0 is kept and ends population
  // here for the level.
  if (region->nRoomTotal < 0) {
    WorldAct* act = room->ptOwnerAct;
    region->nRoomTotal = act ? DungeonCountLevelRooms(act, region->nLevelId) : 0;
  }
  // stand-in (quests): the level-108 quest condition never holds yet.
  if (region->nRoomTotal == 0 || region->nMonDen <= 0) return;
  const i32 density = std::min(region->nMonDen, MONSTER_DENSITY_MAX);
  bool populated = false;
  for (GeneratorRoom* g = FirstGenerator(room); g; g = g->ptNext) {
    if (!Populates(g)) continue;
    const i32 w = (g->nClipX1 - g->nClipX0) * 5, h = (g->nClipY1 - g->nClipY0) * 5;
    // A clip of 4 by 3 blocks is 20 by 15 squares and gives 6 * 5 = 30 cells. Cells set only the
    // number of tries; a group may land anywhere in the generator room.
    const i32 cells = MonsterPopulateCells(w, h);
    for (i32 c = 0; c < cells; ++c) {
      // This roll draws from the game's seed, while the class, kind and sparse rolls below use the
      // room's.
      if (static_cast<i32>(SeedRoll(&game->tSeed, kDensityRoll)) > density) continue;
      const MonStatsRecord* row = nullptr;
      const i32 cls = MonsterRollClass(game, region, &room->tSeed, &row, kClassPickThreshold, 0);
      if (!row) return;  // the room is not counted as populated
      const i32 kind = MonsterRollPackKind(region, &room->tSeed);
      Unit* made = nullptr;
      // Only kind 0 matters here; kinds 1 and 2 both lead to an ordinary group.
      if (kind == 0) {
        const i32 unique = UniqueChoice(game, room);
        made = unique >= 0 ? MonsterSpawnUniqueWithPack(game, room, g, unique) : nullptr;
      } else {
        i32 lo = row->nMinGrp, hi = row->nMaxGrp;
        // Classes of base 19 and 91 come singly, whatever group range their row gives.
        if (row->wBaseId == 19 || row->wBaseId == 91) lo = hi = 1;
        // Zero means no thinning. A value of 30 keeps the group on rolls 0 to 30 and drops it on
        // 31 to 99.
        if (row->nSparsePopulate && static_cast<i32>(SeedRoll(&room->tSeed, 100)) > row->nSparsePopulate) continue;
        made = MonsterSpawnGroup(game, room, g, lo, hi, cls);
      }
      if (made) populated = true;
    }
  }
  if (populated) region->nPopulatedRooms += 1;
}

void MonsterWanderTick(KGAMEDATA* game, GameRoom* room) {
  if (!game || !room || NoMonsters()) return;
  SeedStep(&room->tSeed);
  // The low 15 bits are all zero about once in 32768 steps, so nearly every call ends here before
  // the client check.
  if ((SeedGetLow(&room->tSeed) & 0x7FFF) != 0 || DungeonCheckRoomClients(room)) return;
  MonsterRegion* region = MonsterRegionOfRoom(game, room);
  if (!region || !region->nMonWndr) return;
  // Rolls 0 to 2 of 100 pass. The roll comes first, so it is used up even when the region already
  // has its three wanderers.
  if (static_cast<i32>(SeedRoll(&room->tSeed, 100)) >= kWanderChance || region->nWanderers >= kWanderersMax) return;
  // Only the first act has a wanderer.
  if (region->nAct != 0) return;
  i32 x = 0, y = 0;
  if (!MonsterFindFreeSquare(game, room, nullptr, kWandererClass, &x, &y, 0)) return;
  Unit* wanderer = Made(MonsterSpawnAt(game, room, x, y, kWandererClass, 1, -1, 0));
  if (!wanderer) return;
  TargetsAddUnit(game, wanderer, 0, kWandererList);
  // Raised only after a successful spawn, so a failed try does not use up one of the three places.
  region->nWanderers += 1;
}
