/*
 * Keeps a game's placement record and fills its rooms with objects. ObjRgnGet builds the record on
 * first use, with a seed, an entry per level and the shrine rows grouped by effect class;
 * ObjRgnFree returns it all to the game's pool. ObjectsPopulateRoom counts a room in its level's
 * entry, tries a theme, and failing that rolls the level's object groups and calls the populate
 * function of the member picked. The counts and spots in the level entry are what the limit checks
 * read.
 */
#include "VqGame/OBJECTS/objrgn.h"

#include <cstdlib>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MONSTER/MonsterRegion.h"
#include "VqGame/OBJECTS/ObjLocal.h"
#include "VqGame/OBJECTS/ObjPopulate.h"
#include "VqGame/OBJECTS/Objects.h"

namespace {

constexpr i32 kTrapMonsterDefault = 234;

// The first pass counts rows per class so that each list can be allocated at its exact size, and
// the second fills them in row order: if rows 3, 7 and 9 have class 2, its list is 3, 7, 9. Both
// passes must use the same class test, or a list would overflow or be missing. A class without
// rows keeps a null list.
void FillShrineLists(PoolSystem* pool, ObjRgnRecord* r) {
  const i32 rows = DataTablesGetShrinesCount();
  for (i32 i = 0; i < rows; ++i) {
    const u8 c = DataTablesGetShrinesRecord(i)->nEffectClass;
    if (c < OBJRGN_EFFECT_CLASSES) ++r->anShrineCount[c];
  }
  i32 filled[OBJRGN_EFFECT_CLASSES] = {};
  for (i32 c = 0; c < OBJRGN_EFFECT_CLASSES; ++c)
    if (r->anShrineCount[c] > 0)
      r->apShrines[c] = static_cast<i32*>(MEM_POOL_ALLOC_ZERO(pool, sizeof(i32) * r->anShrineCount[c]));
  for (i32 i = 0; i < rows; ++i) {
    const u8 c = DataTablesGetShrinesRecord(i)->nEffectClass;
    if (c < OBJRGN_EFFECT_CLASSES) r->apShrines[c][filled[c]++] = i;
  }
}

}  // namespace

void ObjRgnCreate(KGAMEDATA* game) {
  if (!game) ERROR_HALT(__LINE__);
  if (game->pObjRgn) return;
  PoolSystem* pool = game->pMemPool;
  auto* r = static_cast<ObjRgnRecord*>(MEM_POOL_ALLOC_ZERO(pool, sizeof(ObjRgnRecord)));
  // The game's seed steps once on a copy: the game's own draws stay as they
  // were before objects had a seed of their own.
  SeedRecord step = game->tSeed;
  SeedStep(&step);
  SeedInit(&r->tSeed, SeedGetLow(&step));
  for (i32 l = 1; l < OBJRGN_LEVELS; ++l) {
    const LevelsRecord* row = DataTablesGetLevelsRecord(l);
    if (!row) continue;
    auto* lr = static_cast<ObjRgnLevelRecord*>(MEM_POOL_ALLOC_ZERO(pool, sizeof(ObjRgnLevelRecord)));
    lr->nAct = row->nAct;
    // This value means the rooms are not counted yet; RoomMayPopulate puts the real count in when
    // the first room arrives.
    lr->nRoomCount = 0x7FFFFFFF;
    // -1 means not chosen yet, since 0 is a usable monster class.
    lr->nTrapMonster = -1;
    r->apLevels[l] = lr;
  }
  FillShrineLists(pool, r);
  game->pObjRgn = r;
}

void ObjRgnFree(KGAMEDATA* game) {
  if (!game) ERROR_HALT(__LINE__);
  ObjRgnRecord* r = game->pObjRgn;
  if (!r) return;
  // This has to run while game->pObjRgn is still set, because it finds the list through that
  // pointer.
  ObjRgnClearMarkedSpots(game);
  PoolSystem* pool = game->pMemPool;
  for (ObjRgnLevelRecord* lr : r->apLevels)
    if (lr) MEM_POOL_FREE(pool, lr);
  for (i32* list : r->apShrines)
    if (list) MEM_POOL_FREE(pool, list);
  MEM_POOL_FREE(pool, r);
  // A later ObjRgnGet then builds a new record instead of using freed memory.
  game->pObjRgn = nullptr;
}

ObjRgnRecord* ObjRgnGet(KGAMEDATA* game) {
  if (!game) ERROR_HALT(__LINE__);
  if (!game->pObjRgn) ObjRgnCreate(game);
  return game->pObjRgn;
}

// The pointer leads into the record itself, so draws through it move the game's object seed on,
// and it must not be kept past ObjRgnFree.
SeedRecord* ObjRgnGetSeed(KGAMEDATA* game) { return &ObjRgnGet(game)->tSeed; }

const i32* ObjRgnGetShrineList(KGAMEDATA* game, i32 effectClass, i32* count) {
  ObjRgnRecord* r = ObjRgnGet(game);
  const bool known = effectClass >= 0 && effectClass < OBJRGN_EFFECT_CLASSES;
  // An unknown class gives a count of 0 and a null list, which ObjectsPickShrine answers with row
  // 0.
  if (count) *count = known ? r->anShrineCount[effectClass] : 0;
  return known ? r->apShrines[effectClass] : nullptr;
}

ObjRgnLevelRecord* ObjRgnGetLevelRecord(KGAMEDATA* game, i32 levelId) {
  ObjRgnRecord* r = ObjRgnGet(game);
  // Null for level 0, an id past the table or a level without a row, so callers have to test the
  // result.
  return levelId > 0 && levelId < OBJRGN_LEVELS ? r->apLevels[levelId] : nullptr;
}

void ObjRgnAddMarkedSpot(KGAMEDATA* game, Unit* unit, GameRoom* room) {
  ObjRgnRecord* r = ObjRgnGet(game);
  auto* spot = static_cast<ObjRgnMarkedSpot*>(MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(ObjRgnMarkedSpot)));
  spot->pRoom = room;
  // Without a unit or a path the coordinates stay 0, and the spot can then be matched by its room
  // pointer.
  if (unit && unit->hPath) UnitGetCoords(unit, &spot->nX, &spot->nY);
  spot->pNext = r->pMarkedSpots;
  r->pMarkedSpots = spot;
}

void ObjRgnClearMarkedSpots(KGAMEDATA* game) {
  // Reads the pointer directly rather than through ObjRgnGet, so that clearing does not build a
  // record just to empty it.
  ObjRgnRecord* r = game ? game->pObjRgn : nullptr;
  if (!r) return;
  while (ObjRgnMarkedSpot* s = r->pMarkedSpots) {
    r->pMarkedSpots = s->pNext;
    MEM_POOL_FREE(game->pMemPool, s);
  }
}

// ---- the trap monster ----

i32 ObjRgnGetTrapMonster(KGAMEDATA* game, Unit* unit) {
  GameRoom* room = unit ? UnitGetRoom(unit) : nullptr;
  ObjRgnLevelRecord* lr = room ? ObjRgnGetLevelRecord(game, DungeonGetLevelId(room)) : nullptr;
  if (!lr) return kTrapMonsterDefault;
  if (lr->nTrapMonster >= 0 && lr->nTrapMonster < DataTablesGetMonStatsCount()) return lr->nTrapMonster;
  // The default is stored before the search, so a level with no match is not searched again on the
  // next call.
  lr->nTrapMonster = kTrapMonsterDefault;
  MonsterRegion* region = MonsterRegionGetByIndex(MonsterRegionsOf(game), DungeonGetLevelId(room));
  // The first family has five classes and depends on the act, the others have four each. In act
  // index 1 class 98 gives 96, and in any act class 172 gives 170. The first region entry that
  // fits wins.
  const i32 first = lr->nAct == 1 ? 96 : 5;
  static constexpr i32 kBases[] = {0, 170, 274, 379, 383, 387};
  for (i32 i = 0; region && i < region->nEntries; ++i) {
    const i32 c = region->aEntries[i].nClass;
    i32 pick = -1;
    if (c >= first && c < first + 5) {
      pick = first;
    } else {
      for (i32 b : kBases)
        if (c >= b && c < b + 4) {
          pick = b;
          break;
        }
    }
    if (pick >= 0) {
      lr->nTrapMonster = pick;
      break;
    }
  }
  return lr->nTrapMonster;
}

// ---- spot bookkeeping ----

namespace {

template <i32 N>
void AddSpot(i32 (&spots)[N][2], i32* count, i32 x, i32 y) {
  // A full array drops the new spot silently and leaves the count alone, so the count never passes
  // N.
  if (*count >= N) return;
  spots[*count][0] = x;
  spots[*count][1] = y;
  ++*count;
}

bool SpotFree(const i32 (*spots)[2], i32 count, i32 x, i32 y, i32 apart) {
  // A new spot must be at least this far from each old one on both axes. With a spot at 100, 100
  // and a distance of 50, the point 400, 120 is refused because y differs by only 20.
  for (i32 i = 0; i < count; ++i)
    if (std::abs(spots[i][0] - x) < apart || std::abs(spots[i][1] - y) < apart) return false;
  return true;
}

}  // namespace

BOOL ObjRgnShrineDue(KGAMEDATA* game, i32 levelId) {
  const ObjRgnLevelRecord* lr = ObjRgnGetLevelRecord(game, levelId);
  if (!lr || lr->nRoomCount <= 0 || lr->nRoomCount == 0x7FFFFFFF) return 0;
  // True once more than 96/128 of the rooms were seen and no shrine was counted. With 40 rooms, 30
  // seen give exactly 96 and fail, while 31 give 99 and pass. An uncounted level was ruled out
  // above.
  return (static_cast<i64>(lr->nRoomsSeen) * 128) / lr->nRoomCount > 96 && lr->nKind2Shrines == 0;
}

BOOL ObjRgnShrineSpotsFull(KGAMEDATA* game, i32 levelId) {
  const ObjRgnLevelRecord* lr = ObjRgnGetLevelRecord(game, levelId);
  // The limit follows the level's size: 40 rooms give 40 / 8 = 5, so the sixth spot fills it.
  // Under 8 rooms one spot is enough, and ten is the most anywhere.
  return !lr || lr->nShrineSpotCount >= 10 || lr->nShrineSpotCount > lr->nRoomCount / 8;
}

BOOL ObjRgnShrineSpotFree(KGAMEDATA* game, i32 levelId, i32 x, i32 y) {
  const ObjRgnLevelRecord* lr = ObjRgnGetLevelRecord(game, levelId);
  return lr && SpotFree(lr->anShrineSpots, lr->nShrineSpotCount, x, y, 50);
}

void ObjRgnAddShrineSpot(KGAMEDATA* game, i32 levelId, i32 x, i32 y) {
  if (ObjRgnLevelRecord* lr = ObjRgnGetLevelRecord(game, levelId)) AddSpot(lr->anShrineSpots, &lr->nShrineSpotCount, x, y);
}

void ObjRgnCountShrine(KGAMEDATA* game, i32 levelId) {
  // The first count makes ObjRgnShrineDue false for this level from then on.
  if (ObjRgnLevelRecord* lr = ObjRgnGetLevelRecord(game, levelId)) ++lr->nKind2Shrines;
}

BOOL ObjRgnSparseSpotsFull(KGAMEDATA* game, i32 levelId) {
  const ObjRgnLevelRecord* lr = ObjRgnGetLevelRecord(game, levelId);
  // The same rule as for shrine spots, with a top limit of four: 16 rooms give 2, so the third
  // spot fills it.
  return !lr || lr->nSparseSpotCount >= 4 || lr->nSparseSpotCount > lr->nRoomCount / 8;
}

BOOL ObjRgnSparseSpotFree(KGAMEDATA* game, i32 levelId, i32 x, i32 y) {
  const ObjRgnLevelRecord* lr = ObjRgnGetLevelRecord(game, levelId);
  return lr && SpotFree(lr->anSparseSpots, lr->nSparseSpotCount, x, y, 100);
}

void ObjRgnAddSparseSpot(KGAMEDATA* game, i32 levelId, i32 x, i32 y) {
  if (ObjRgnLevelRecord* lr = ObjRgnGetLevelRecord(game, levelId)) AddSpot(lr->anSparseSpots, &lr->nSparseSpotCount, x, y);
}

// ---- themes and groups ----

i32 ObjRgnPickTheme(u32 themes, SeedRecord* seed) {
  i32 list[7] = {};
  i32 n = 0;
  for (i32 k = 1; k <= 7; ++k)
    if (themes & (1u << (k - 1))) list[n++] = k;
  const i32 i = static_cast<i32>(SeedRoll(seed, n));
  // An empty mask leaves n at 0 and ends here with 0, which TryThemedRoom takes as no theme.
  if (i >= n) return 0;
  const i32 theme = list[i];
  return theme < n ? theme : 0;
}

i32 ObjRgnPickGroupMember(const ObjGroupRecord* group, i32 roll) {
  i32 acc = 0;
  for (i32 j = 0; j < NUM_OBJGROUP_OBJECTS; ++j) {
    const i32 obj = group->nId[j];
    // The first id of 0 ends the group's list, so members must stand without gaps.
    if (obj == 0) return -1;
    // The chances add up along the list: with 30 and 50, a roll of 45 misses the first member and
    // takes the second, as 45 < 80. A member that is refused still adds its chance, so its rolls
    // pass on to the next usable one.
    acc += group->nProb[j];
    // A class the objects table lacks (a changed group row) is never chosen.
    const ObjectsRecord* row = ObjectsClassIsValid(obj) ? DataTablesGetObjectsRecord(obj) : nullptr;
    if (roll < acc && row && row->nGore <= OBJRGN_GORE_LIMIT) return j;
  }
  return -1;
}

namespace {

bool RoomMayPopulate(KGAMEDATA* game, GameRoom* room, i32* levelOut) {
  DrlgRoom* drlg = DungeonGetDrlgRoomUnchecked(room);
  if (!drlg || (drlg->dwFlags & 0x30000)) return false;
  const i32 level = DungeonGetLevelIdUnlessFlagged(room);
  if (level <= 0 || !DataTablesGetLevelsRecord(level) || DungeonIsTownRoom(room)) return false;
  ObjRgnLevelRecord* lr = ObjRgnGetLevelRecord(game, level);
  if (!lr) return false;
  if (lr->nRoomCount == 0x7FFFFFFF) {
    WorldAct* act = room->ptOwnerAct;
    // A room without an act gives 0, which keeps ObjRgnShrineDue false.
    lr->nRoomCount = act ? DungeonCountLevelRooms(act, level) : 0;
  }
  // Only rooms that passed every test are counted, so towns and flagged rooms do not bring the
  // late-level chances closer. Each call counts, so it must run once per room.
  ++lr->nRoomsSeen;
  *levelOut = level;
  return true;
}

bool TryThemedRoom(ObjRgnLevelRecord* lr, KGAMEDATA* game, GameRoom* room, u32 themes) {
  // Limits themed rooms to about one in ten: at 40 rooms a count of 4 still passes and 5 does not.
  if (lr->nRoomCount < lr->nThemedRooms * 10) return false;
  SeedRecord* seed = ObjRgnGetSeed(game);
  const i32 r = static_cast<i32>(SeedRoll(seed, 100));
  // The chance in percent rises as the level fills: with 40 rooms it is 12 at first, 17 from the
  // 21st room and 22 from the 31st.
  i32 threshold = 12;
  if (lr->nRoomsSeen > lr->nRoomCount / 2) threshold += 5;
  if (lr->nRoomsSeen > lr->nRoomCount - lr->nRoomCount / 4) threshold += 5;
  if (r >= threshold) return false;
  const i32 theme = ObjRgnPickTheme(themes, seed);
  if (theme <= 0 || theme >= OBJECT_THEME_ROWS || !ObjectThemeTable[theme].enabled || !ObjectThemeTable[theme].fn)
    return false;
  RoomCoords c{};
  DungeonGetRoomCoords(room, &c);
  const i32 rect[4] = {c.nGameX, c.nGameY, c.nSizeGameX, c.nSizeGameY};
  // Any answer but 1 counts as not done, and the caller goes on to the object groups.
  return ObjectThemeTable[theme].fn(game, room, rect) == 1;
}

}  // namespace

void ObjectsPopulateRoom(KGAMEDATA* game, GameRoom* room) {
  if (!game || !room) return;
  i32 level = 0;
  if (!RoomMayPopulate(game, room, &level)) return;
  const LevelsRecord* row = DataTablesGetLevelsRecord(level);
  ObjRgnLevelRecord* lr = ObjRgnGetLevelRecord(game, level);
  if (!row || !lr) return;
  if (row->nThemes != 0 && TryThemedRoom(lr, game, room, static_cast<u32>(row->nThemes))) return;
  // The group rolls use the room's own seed, while the theme roll above draws from the game's
  // object seed.
  SeedRecord* seed = &room->tSeed;
  for (i32 i = 0; i < NUM_LEVEL_OBJGROUPS; ++i) {
    const i32 g = row->nObjGrp[i];
    // The roll is drawn even for an empty slot, so each slot takes its draw whether or not it
    // holds a group.
    i32 r = static_cast<i32>(SeedRoll(seed, 100));
    if (ObjRgnShrineDue(game, level)) {
      const ObjectsRecord* asObject = ObjectsClassIsValid(g) ? DataTablesGetObjectsRecord(g) : nullptr;
      if (asObject && asObject->nSubClass) r = 100;
    }
    if (g == 0 || r > row->nObjPrb[i]) continue;
    const ObjGroupRecord* group = DataTablesGetObjGroupRecord(g);
    if (!group) return;
    const i32 r2 = static_cast<i32>(SeedRoll(seed, 100));
    const i32 j = ObjRgnPickGroupMember(group, r2);
    if (j < 0) continue;
    const i32 obj = group->nId[j];
    const ObjectsRecord* member = DataTablesGetObjectsRecord(obj);
    if (!member) continue;
    if (member->nPopulateFn >= OBJECT_POPULATE_ROWS - 9) {
      ObjLogOnce(kObjLogPopulateFn, obj, "its PopulateFn is 10 or more: the group places nothing");
      continue;
    }
    if (group->nDensity[j] >= 128) {
      ObjLogOnce(kObjLogDensity, obj, "a group gives it a density of 128 or more: nothing placed");
      continue;
    }
    // A null table entry means that the member is picked but nothing is placed for it.
    if (ObjPopulateFn fn = ObjectPopulateTable[member->nPopulateFn].populate)
      fn(game, room, group->nDensity[j], obj, 100);
  }
}
