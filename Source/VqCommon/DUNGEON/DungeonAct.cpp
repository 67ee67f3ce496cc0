/*
 * Builds and tears down the record of one act and answers questions about it. ActCreate fills a
 * zeroed record from the pool, then adds the generator, the environment and, for acts 0 to 2, the
 * filler floor; ActFree undoes this with the same pool. Most accessors treat a null act as fatal,
 * while the seed and tomb level queries answer 0.
 */
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/ENVIRONMENT/Environment.h"

namespace {

// Indexed by act number, so act 2 has town level 75.
constexpr i32 kTownLevels[NUM_ACTS] = {1, 40, 75, 103, 109};

// The filler floor of acts 0..2 in their preloaded file: main, sub.
constexpr u32 kFillerKeys[3][2] = {{0, 0}, {0, 1}, {29, 12}};

}  // namespace

WorldAct* ActCreate(u8 actNo, u32 seed, u32 client, void* owner, u8 difficulty, PoolSystem* pool,
                    i32 townLevelId, ActAutomapRoomCallback roomCallback, ActAutomapTownCallback townCallback) {
  if (actNo >= NUM_ACTS) ERROR_HALT(__LINE__);
  auto* act = static_cast<WorldAct*>(MEM_POOL_ALLOC(pool, sizeof(WorldAct)));
  if (!act) ERROR_HALT(__LINE__);
  // The zero fill gives the act an empty room list, no room callback and an all-zero filler tile,
  // which acts 3 and 4 keep.
  std::memset(act, 0, sizeof(*act));
  // DrlgCreate is handed the act itself, so these fields are stored before it runs.
  act->dwSeed = seed;
  act->bClient = client;
  act->bActNo = actNo;
  act->ptMemPool = pool;

  // A client act ignores townLevelId: its own field stays 0 and the generator gets 0 too.
  if (!client) {
    act->eTownLevelId = townLevelId;
    act->ptActDrlg = DrlgCreate(act, actNo, nullptr, seed, townLevelId, 0, owner, difficulty, roomCallback,
                                townCallback);
  } else {
    act->ptActDrlg = DrlgCreate(act, actNo, nullptr, seed, 0, 1, owner, difficulty, roomCallback, townCallback);
  }

  act->ptEnvironment = EnvCreate(pool);

  // The act number is tested first because kFillerKeys has only three rows; a filler tile that
  // can't be found is fatal.
  if (actNo < 3 && !DrlgInitFillerTile(act->ptActDrlg, kFillerKeys[actNo][0], kFillerKeys[actNo][1],
                                       &act->tFillerTile)) {
    LogPrintf("Act %u has no filler floor (0, %u, %u) in its tile file", actNo, kFillerKeys[actNo][0],
              kFillerKeys[actNo][1]);
    ERROR_HALT(__LINE__);
  }
  return act;
}

void ActFree(WorldAct* act) {
  if (!act) ERROR_HALT(__LINE__);
  PoolSystem* pool = act->ptMemPool;
  if (act->ptActDrlg) DrlgFree(act->ptActDrlg);
  // Cleared at once, so the act does not point at a freed generator while its rooms are taken
  // down.
  act->ptActDrlg = nullptr;
  for (GameRoom* room = act->ptFirstGameRoom; room;) {
    // The link is read before the room that holds it is freed.
    GameRoom* next = room->ptNextInAct;
    DungeonFreeRoom(pool, room);
    room = next;
  }
  act->ptFirstGameRoom = nullptr;
  if (act->ptEnvironment) EnvFree(pool, act->ptEnvironment);
  MEM_POOL_FREE(pool, act);
}

PoolSystem* ActGetMemPool(const WorldAct* act) {
  if (!act) ERROR_HALT(__LINE__);
  return act->ptMemPool;
}

Environment* ActGetEnvironment(const WorldAct* act) {
  if (!act) ERROR_HALT(__LINE__);
  return act->ptEnvironment;
}

Drlg* ActGetDrlg(const WorldAct* act) {
  if (!act) ERROR_HALT(__LINE__);
  return act->ptActDrlg;
}

u32 ActGetSeed(const WorldAct* act) { return act ? act->dwSeed : 0; }

i32 ActGetTownLevelId(const WorldAct* act) {
  if (!act) ERROR_HALT(__LINE__);
  return act->eTownLevelId;
}

// Changes only this act's field; DungeonIsTownLevel reads the fixed table and is not affected.
void ActClearTownLevelId(WorldAct* act) {
  if (!act) ERROR_HALT(__LINE__);
  act->eTownLevelId = 0;
}

i32 ActGetTombLevelId(const WorldAct* act) { return act ? DrlgGetTombLevelId(act->ptActDrlg) : 0; }

// The pointer leads into the act record itself, so it is valid only until ActFree.
DrlgTile* ActGetFillerTile(WorldAct* act) {
  if (!act) ERROR_HALT(__LINE__);
  return &act->tFillerTile;
}

void ActSetRoomCallback(WorldAct* act, void (*callback)(GameRoom* room)) {
  if (!act) ERROR_HALT(__LINE__);
  act->pfnRoomCreated = callback;
}

GameRoom* ActGetFirstRoom(const WorldAct* act) {
  if (!act) ERROR_HALT(__LINE__);
  return act->ptFirstGameRoom;
}

i32 DungeonGetTownLevelId(i32 actNo) {
  if (actNo < 0 || actNo >= NUM_ACTS) ERROR_HALT(__LINE__);
  return kTownLevels[actNo];
}

u32 DungeonIsTownLevel(i32 levelId) {
  for (i32 town : kTownLevels)
    if (levelId == town) return 1;
  return 0;
}

u32 DungeonIsTownRoom(const GameRoom* room) { return room ? DungeonIsTownLevel(DungeonGetLevelId(room)) : 0; }

u32 DungeonRoomLevelTest(const GameRoom*) { return 0; }
