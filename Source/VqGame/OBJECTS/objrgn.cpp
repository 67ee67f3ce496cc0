#include "VqGame/OBJECTS/objrgn.h"

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"

namespace {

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
    lr->nRoomCount = 0x7FFFFFFF;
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
  ObjRgnClearMarkedSpots(game);
  PoolSystem* pool = game->pMemPool;
  for (ObjRgnLevelRecord* lr : r->apLevels)
    if (lr) MEM_POOL_FREE(pool, lr);
  for (i32* list : r->apShrines)
    if (list) MEM_POOL_FREE(pool, list);
  MEM_POOL_FREE(pool, r);
  game->pObjRgn = nullptr;
}

ObjRgnRecord* ObjRgnGet(KGAMEDATA* game) {
  if (!game) ERROR_HALT(__LINE__);
  if (!game->pObjRgn) ObjRgnCreate(game);
  return game->pObjRgn;
}

SeedRecord* ObjRgnGetSeed(KGAMEDATA* game) { return &ObjRgnGet(game)->tSeed; }

const i32* ObjRgnGetShrineList(KGAMEDATA* game, i32 effectClass, i32* count) {
  ObjRgnRecord* r = ObjRgnGet(game);
  const bool known = effectClass >= 0 && effectClass < OBJRGN_EFFECT_CLASSES;
  if (count) *count = known ? r->anShrineCount[effectClass] : 0;
  return known ? r->apShrines[effectClass] : nullptr;
}

ObjRgnLevelRecord* ObjRgnGetLevelRecord(KGAMEDATA* game, i32 levelId) {
  ObjRgnRecord* r = ObjRgnGet(game);
  return levelId > 0 && levelId < OBJRGN_LEVELS ? r->apLevels[levelId] : nullptr;
}

void ObjRgnAddMarkedSpot(KGAMEDATA* game, Unit* unit, GameRoom* room) {
  ObjRgnRecord* r = ObjRgnGet(game);
  auto* spot = static_cast<ObjRgnMarkedSpot*>(MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(ObjRgnMarkedSpot)));
  spot->pRoom = room;
  if (unit && unit->hPath) UnitGetCoords(unit, &spot->nX, &spot->nY);
  spot->pNext = r->pMarkedSpots;
  r->pMarkedSpots = spot;
}

void ObjRgnClearMarkedSpots(KGAMEDATA* game) {
  ObjRgnRecord* r = game ? game->pObjRgn : nullptr;
  if (!r) return;
  while (ObjRgnMarkedSpot* s = r->pMarkedSpots) {
    r->pMarkedSpots = s->pNext;
    MEM_POOL_FREE(game->pMemPool, s);
  }
}
