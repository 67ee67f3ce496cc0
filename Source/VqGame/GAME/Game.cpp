#include "VqGame/GAME/Game.h"

#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/SysTime.h"
#include "Platform/PlatTime.h"
#include "Tessel/KReg.h"
#include "Tessel/KStr.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqGame/GAME/Arena.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Level.h"
#include "net/SRC/Server.h"

namespace {

constexpr const char* kProductKey = "Vharune II";

std::atomic<GameTable*> gTable{nullptr};
// Slot 0 is not an id; the walks read the slots without the id lock.
std::atomic<u32> gIdSlots[GAME_ID_SLOTS];
u16 gIdCursor = 1;  // under gIdLock
PlatCritSect gIdLock;
PlatCritSect gCreateLock;
std::atomic<u32> gPlayerPos{0};

std::atomic<bool> gTestClock{false};
std::atomic<u32> gTestTicks{0};

}  // namespace

u32 SrvGetTickCount() { return gTestClock.load() ? gTestTicks.load() : PlatGetTickCount(); }
void SrvTestClockStart(u32 startMs) {
  gTestTicks.store(startMs);
  gTestClock.store(true);
}
void SrvTestClockAdvance(u32 ms) { gTestTicks.fetch_add(ms); }
void SrvTestClockStop() { gTestClock.store(false); }

void SrvSetGameTable(GameTable* table, void* lockObject) {
  if (!table || !lockObject) ERROR_HALT(__LINE__);
  gTable.store(table);
}

GameTable* SrvGetGameTable() { return gTable.load(); }

BOOL SrvGetPlayerPosSwitch() { return gPlayerPos.load() ? 1 : 0; }
void SrvSetPlayerPosSwitch(BOOL on) { gPlayerPos.store(on ? 1 : 0); }

namespace {

struct UnboundState {
  u32 since;
  bool bound;
};
// Only the connection-message thread sweeps.
std::unordered_map<u32, UnboundState> gUnbound;

}  // namespace

BOOL SrvInit() {
  gUnbound.clear();
  u32 pos = 0;
  KRegLoadValue(kProductKey, "PlayerPos", 0, &pos);
  gPlayerPos.store(pos);
  {
    PlatCritSectLock lock(gIdLock);
    for (u32 i = 1; i < GAME_ID_SLOTS; ++i) gIdSlots[i].store(0);
  }
  ClientListsInit();
  return 1;
}

BOOL SrvStop() {
  ClientListsFree();
  gTable.store(nullptr);
  PlatCritSectLock lock(gIdLock);
  gIdCursor = 1;
  return 1;
}

// ---------------------------------------------------------------------------
// Game ids

u16 SrvAllocGameId() {
  PlatCritSectLock lock(gIdLock);
  const u16 first = gIdCursor;
  u16 candidate = first;
  for (;;) {
    gIdCursor = static_cast<u16>(gIdCursor >= GAME_MAX_ID ? 1 : gIdCursor + 1);
    if (gIdSlots[candidate].load(std::memory_order_relaxed) == 0) {
      gIdSlots[candidate].store(GAME_ID_RESERVED);
      return candidate;
    }
    candidate = gIdCursor;
    if (candidate == first) return 0;
  }
}

void SrvRegisterGameHandle(u32 handle, u16 id) {
  PlatCritSectLock lock(gIdLock);
  if (id == 0 || id > GAME_MAX_ID || gIdSlots[id].load() != GAME_ID_RESERVED) ERROR_HALT(__LINE__);
  gIdSlots[id].store(handle);
}

u32 SrvGetGameHandle(u16 id) {
  if (id == 0 || id > GAME_MAX_ID) return 0;
  PlatCritSectLock lock(gIdLock);
  const u32 v = gIdSlots[id].load();
  return v == GAME_ID_RESERVED ? 0 : v;
}

void SrvReleaseGameIdsOfHandle(u32 handle) {
  PlatCritSectLock lock(gIdLock);
  for (u32 i = 1; i < GAME_ID_SLOTS; ++i)
    if (gIdSlots[i].load(std::memory_order_relaxed) == handle) gIdSlots[i].store(0);
}

u32 SrvPeekGameSlot(u32 id) { return id >= 1 && id <= GAME_MAX_ID ? gIdSlots[id].load() : 0; }

// ---------------------------------------------------------------------------
// Table operations and locks

u32 SrvNewGameHandle(GameTable* table) { return table->NewHandle(); }
KGAMEDATA* SrvInsertGameRecord(GameTable* table, u32 handle) { return table->New(handle); }
KGAMEDATA* SrvFindGameRecord(GameTable* table, u32 handle) { return table->Find(handle); }
void SrvDeleteGameRecord(GameTable* table, KGAMEDATA* game, BOOL leave) {
  table->Delete(game);
  if (leave) table->Leave();
}

KGAMEDATA* SrvLockGame(u32 handle) {
  GameTable* table = gTable.load();
  if (!table) return nullptr;
  table->Enter();
  KGAMEDATA* game = SrvFindGameRecord(table, handle);
  if (!game) {
    table->Leave();
    return nullptr;
  }
  if (!game->pLock) ERROR_HALT(__LINE__);
  game->pLock->Enter();
  table->Leave();
  return game;
}

void SrvHaltUnlock() { ERROR_HALT(__LINE__); }

KGAMEDATA* SrvLockGameOfClient(u32 clientId) {
  const u32 handle = NetServerGetClientData(clientId);
  if (!handle) return nullptr;
  KGAMEDATA* game = SrvLockGame(handle);
  if (!game) return nullptr;
  if (!ClientIsInGame(game, clientId)) {
    SrvUnlockGame(game);
    return nullptr;
  }
  return game;
}

void SrvEnterLock(PlatCritSect* lock) { lock->Enter(); }
void SrvLeaveLock(PlatCritSect* lock) { lock->Leave(); }

// ---------------------------------------------------------------------------
// Creation and freeing

namespace {

// Walks the registered games, each locked while f looks at it; f answers
// true to stop.
template <typename F>
void ForEachGameLocked(F f) {
  for (u32 id = 1; id <= GAME_MAX_ID; ++id) {
    const u32 slot = gIdSlots[id].load();
    if (slot == 0 || slot == GAME_ID_RESERVED) continue;
    KGAMEDATA* game = SrvLockGame(slot);
    if (!game) continue;
    const bool stop = f(game);
    SrvUnlockGame(game);
    if (stop) return;
  }
}

}  // namespace

BOOL SrvIsGameNameFree(const char* name) {
  bool taken = false;
  ForEachGameLocked([&](KGAMEDATA* g) {
    taken = KStrCompareNoCase(g->szGameName, name, GAME_NAME_SIZE) == 0;
    return taken;
  });
  return taken ? 0 : 1;
}

u32 SrvFindGameByName(const char* name) {
  u32 found = 0;
  ForEachGameLocked([&](KGAMEDATA* g) {
    if (KStrCompareNoCase(g->szGameName, name, KSTR_UNBOUNDED) != 0) return false;
    found = SrvGameHandle(g);
    return true;
  });
  return found;
}

u32 SrvCountGames() {
  u32 n = 0;
  for (u32 id = 1; id <= GAME_MAX_ID; ++id) {
    const u32 slot = gIdSlots[id].load(std::memory_order_relaxed);
    if (slot != 0 && slot != GAME_ID_RESERVED) ++n;
  }
  return n;
}

SeedRecord* SrvGetGameSeed(KGAMEDATA* game) { return &game->tSeed; }

// stand-in (the server frame): a room made by the units is activated with the
// frame's room activation.
void SrvActivateRoom(KGAMEDATA*, GameRoom*) {}
u32 SrvGetDifficultyFromFlags(u32 flags) { return (flags >> 12) & 7; }

u32 SrvCreateGameRecord(const char* name, u8 gameType, u32 flags, u8 arenaByte) {
  GameTable* table = gTable.load();
  if (!table || !name) return 0;
  // The name is tested as it will be kept, so a longer request cannot pass
  // the test and then be cut to a running game's name.
  char kept[GAME_NAME_SIZE] = {};
  KStrCopy(kept, name, GAME_NAME_SIZE);
  PlatCritSectLock create(gCreateLock);
  if (!SrvIsGameNameFree(kept)) return 0;
  const u16 id = SrvAllocGameId();
  if (id == 0) return 0;

  table->Enter();
  const u32 handle = SrvNewGameHandle(table);
  KGAMEDATA* game = SrvInsertGameRecord(table, handle);
  // The record is unreachable until its id is registered: no walk finds it
  // and nobody else knows the handle yet.
  void* lockMemory = MEM_POOL_ALLOC(nullptr, sizeof(PlatCritSect));
  game->pLock = new (lockMemory) PlatCritSect();
  table->Leave();

  game->pMemPool = nullptr;
  std::memset(game->aUnitTables, 0, sizeof(game->aUnitTables));
  game->ptRoomTileUnits = nullptr;
  game->dwCreated = 1;
  game->wGameId = id;
  std::memcpy(game->szGameName, kept, GAME_NAME_SIZE);
  game->bGameType = gameType;
  game->bDifficulty = static_cast<u8>(SrvGetDifficultyFromFlags(flags));
  game->bArenaByte = arenaByte;
  std::memset(game->nUnitIdCounter, 0, sizeof(game->nUnitIdCounter));
  game->bExpansion = (flags & GAME_FLAG_EXPANSION) ? 1 : 0;
  game->bLadder = (flags & GAME_FLAG_LADDER) ? 1 : 0;
  game->wGameVersionTag = game->bExpansion ? 101 : 2;
  std::memset(game->dwUniqueDropped, 0, sizeof(game->dwUniqueDropped));
  const u32 seconds = SysGetTimeSeconds();
  game->dwActivitySeconds = seconds < 2 ? 2 : seconds;

  EventManagerInit(game);
  ArenaCreate(game, flags, arenaByte);
  ClientListInitForGame(game);
  SrvRegisterGameHandle(handle, id);
  return handle;
}

void SrvFreeGame(u32 handle, KGAMEDATA* game) {
  SrvReleaseGameIdsOfHandle(handle);
  // Monster regions, object groups, quests, NPC proxies, inactive rooms and
  // parties come with their own modules; the clients, the units, the events,
  // the arena record and the acts are freed here.
  ClientFreeAllForGame(game);
  LevelFreeGameUnits(game);
  EventManagerFree(game);
  ArenaFree(game);
  for (WorldAct*& act : game->apActs) {
    if (act) ActFree(act);
    act = nullptr;
  }
  if (game->pMemPool) {
    PoolSystemDestroy(game->pMemPool);
    game->pMemPool = nullptr;
  }
  PlatCritSect* lock = game->pLock;
  game->pLock = nullptr;
  lock->Leave();
  lock->~PlatCritSect();
  MEM_POOL_FREE(nullptr, lock);
}

void SrvCloseGame(u32 handle) {
  GameTable* table = gTable.load();
  if (!table) return;
  table->Enter();
  KGAMEDATA* game = SrvFindGameRecord(table, handle);
  if (!game) {
    table->Leave();
    return;
  }
  if (!game->pLock) ERROR_HALT(__LINE__);
  game->pLock->Enter();
  SrvFreeGame(handle, game);
  SrvDeleteGameRecord(table, game, 1);
}

// ---------------------------------------------------------------------------
// Unbound connections

u32 SrvCloseUnboundConnections() {
  std::vector<std::pair<u32, u32>> open;
  NetServerForEachClient(
      [](void* context, u32 clientId, u32 acceptTick) {
        static_cast<std::vector<std::pair<u32, u32>>*>(context)->emplace_back(clientId, acceptTick);
      },
      &open);
  const u32 now = SrvGetTickCount();
  std::unordered_map<u32, UnboundState> next;
  u32 closed = 0;
  for (const auto& [id, accepted] : open) {
    // Asked with none of the transport's locks held.
    const bool hasRecord = ClientGetNameById(id, nullptr) == 0;
    auto it = gUnbound.find(id);
    UnboundState s = it != gUnbound.end() ? it->second : UnboundState{accepted, false};
    if (hasRecord) {
      next[id] = UnboundState{now, true};
      continue;
    }
    if (s.bound) s = UnboundState{now, false};
    if (static_cast<u32>(now - s.since) >= SRV_UNBOUND_TIMEOUT_MS) {
      LogPrintf("[SrvCloseUnboundConnections] client %u closed: no game joined within %u ms", id,
                SRV_UNBOUND_TIMEOUT_MS);
      NetServerCloseClient(id);
      ++closed;
      continue;
    }
    next[id] = s;
  }
  gUnbound.swap(next);
  return closed;
}
