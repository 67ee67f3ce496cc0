/*
 * Keeps the table of running games and drives them: it hands out ids, creates and closes games,
 * steps their frames, sends their queued data and drops connections that fail to join.
 * SrvPumpNetMessages passes incoming messages to handlers, SrvUpdateAllGames runs each due frame
 * under the game's lock, and SrvFlushAndCloseGames then sends the blocks that piled up and closes
 * games left empty. The walks find games through the id slots, lock them with SrvLockGame and skip
 * those that vanished meanwhile. Lock order is table first, then game, so a thread holding a
 * game's lock must release it before it calls SrvCloseGame.
 */
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/ITEMS/ItemEffects.h"

#include "VqGame/GAME/CCmd.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "VqCommon/ITEMS/ItemColor.h"
#include "media/VqCMPItemPal.h"
#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/SysTime.h"
#include "Platform/PlatTime.h"
#include "Tessel/KReg.h"
#include "Tessel/KStr.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/ENVIRONMENT/Environment.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/GAME/Task.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/MONSTER/MonsterPopulate.h"
#include "VqGame/MONSTER/MonsterRegion.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/OBJECTS/objrgn.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/PLAYER/PlrMsg.h"
#include "VqGame/PLAYER/PlrSave.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitInactive.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqGame/UNIT/SUnitPreset.h"
#include "VqGame/UNIT/SUnitProxy.h"
#include "VqGame/GAME/SCmdPlayers.h"
#include "VqGame/GAME/Arena.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/UNIT/Party.h"
#include "VqGame/UNIT/PlayerList.h"
#include "VqGame/GAME/Level.h"
#include "net/SRC/Server.h"

namespace {

constexpr const char* kProductKey = "Vharune II";
// The product codes a host is told, four characters read as a little-endian word.
constexpr u32 kProductClassic = 'V' | 'q' << 8 | 'C' << 16 | static_cast<u32>('L') << 24;
// The first character lands in the low byte: 'V', 'q', 'E', 'X' give 0x58457156.
constexpr u32 kProductExpansion = 'V' | 'q' << 8 | 'E' << 16 | static_cast<u32>('X') << 24;

// Null until SrvSetGameTable and again after SrvStop. While it is null SrvLockGame answers null
// and no game can be created. The table is not owned through this pointer: SrvDeleteGameTable
// frees it.
std::atomic<GameTable*> gTable{nullptr};
// Slot 0 is not an id; the walks read the slots without the id lock.
std::atomic<u32> gIdSlots[GAME_ID_SLOTS];
// The next id to try. It runs on past ids just handed out, so a released id comes up again only
// after the cursor has gone round.
u16 gIdCursor = 1;  // under gIdLock
PlatCritSect gIdLock;
// Held from the name test until the new game is registered. Without it two creators could both
// find the same name free, since a name becomes visible to the walks only at registration.
PlatCritSect gCreateLock;
std::atomic<u32> gPlayerPos{0};

// While set, SrvGetTickCount answers gTestTicks in place of the platform's tick count, so all
// timeouts and frame schedules here follow the test's own time.
std::atomic<bool> gTestClock{false};
std::atomic<u32> gTestTicks{0};

}  // namespace

u32 SrvGetTickCount() { return gTestClock.load() ? gTestTicks.load() : PlatGetTickCount(); }
void SrvTestClockStart(u32 startMs) {
  // The time is stored before the switch, so a reader that sees the switch on also sees the start
  // time and not a stale one.
  gTestTicks.store(startMs);
  gTestClock.store(true);
}
void SrvTestClockAdvance(u32 ms) {
  gTestTicks.fetch_add(ms);
  TaskWakeWorkers();  // workers wait on this clock
}
void SrvTestClockStop() { gTestClock.store(false); }

GameTable* SrvNewGameTable() { return new GameTable; }
void SrvDeleteGameTable(GameTable* table) { delete table; }

void SrvSetGameTable(GameTable* table, void* lockObject) {
  // lockObject is only tested for null; the locking itself goes through the table's own Enter and
  // Leave.
  if (!table || !lockObject) ERROR_HALT(__LINE__);
  gTable.store(table);
}

GameTable* SrvGetGameTable() { return gTable.load(); }

BOOL SrvGetPlayerPosSwitch() { return gPlayerPos.load() ? 1 : 0; }
void SrvSetPlayerPosSwitch(BOOL on) { gPlayerPos.store(on ? 1 : 0); }

namespace {

// What the last sweep knew of a connection. since is the accept tick for a client that never had a
// record; for one that had, it is the sweep at which the record was last seen or first found
// missing.
struct UnboundState {
  u32 since;
  bool bound;
};
// Only the connection-message thread sweeps.
std::unordered_map<u32, UnboundState> gUnbound;

// Peers of a hosted game not yet through their join: when the sweep first saw
// each (server clock).
std::mutex gJoinLock;
std::unordered_map<u32, u32> gJoining;

}  // namespace

// Resets the shared state to that of a server without games. Clearing the id slots frees no game:
// one still running would keep its record but drop out of every walk, so games have to be closed
// before this runs again.
BOOL SrvInit() {
  gUnbound.clear();
  {
    std::lock_guard<std::mutex> lock(gJoinLock);
    gJoining.clear();
  }
  SrvClearPendingCloses();
  SrvResetFrameSchedule();
  u32 pos = 0;
  // A registry without the value leaves the switch at the default of 0.
  KRegLoadValue(kProductKey, "PlayerPos", 0, &pos);
  gPlayerPos.store(pos);
  {
    PlatCritSectLock lock(gIdLock);
    for (u32 i = 1; i < GAME_ID_SLOTS; ++i) gIdSlots[i].store(0);
  }
  ClientListsInit();
  // Items take their colour maps from the codec's item palettes (none until
  // a client's start has loaded them).
  ITEMSSetColorMapFunction(VqCMPGetItemColorMap);
  VendorStockBuildAll();
  return 1;
}

// Closes no games. SrvShutdownAllGames has to come first, because once gTable is null SrvLockGame
// finds nothing and the remaining games can no longer be reached.
BOOL SrvStop() {
  SrvClearPendingCloses();
  VendorStockFreeAll();
  ClientListsFree();
  gTable.store(nullptr);
  SrvSetStartAct(0);
  PlatCritSectLock lock(gIdLock);
  gIdCursor = 1;
  return 1;
}

// ---------------------------------------------------------------------------
// Game ids

u16 SrvAllocGameId() {
  // Searches round the ring from the cursor and marks the first empty slot as reserved, so no
  // second caller can take it before SrvRegisterGameHandle fills in the handle. Returns 0, which
  // is not an id, when a whole round finds no empty slot.
  PlatCritSectLock lock(gIdLock);
  const u16 first = gIdCursor;
  u16 candidate = first;
  for (;;) {
    // The cursor moves on before the slot is tested, so the next search begins behind the id
    // returned here. After GAME_MAX_ID it goes back to 1 and skips slot 0.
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
  // Only a reserved slot may take a handle. Registering twice, or without SrvAllocGameId, halts
  // the program instead of overwriting another game's entry.
  if (id == 0 || id > GAME_MAX_ID || gIdSlots[id].load() != GAME_ID_RESERVED) ERROR_HALT(__LINE__);
  gIdSlots[id].store(handle);
}

// Answers 0 for an id out of range, an empty slot and a slot merely reserved, so callers never
// take the reservation mark for a handle.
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

// Unlike SrvGetGameHandle this takes no lock and gives the raw slot, so the caller may see
// GAME_ID_RESERVED and has to test for it.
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

// Finds a game by handle and returns it with its lock held; the caller must give it back through
// SrvUnlockGame. Null means no table or no such game, and then no lock is held.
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
  // The game's lock is entered while the table is still held. If the table were left first,
  // SrvCloseGame could free the record and its lock between the find and this line. The price is
  // that a long frame in one game makes others wait at the table too.
  game->pLock->Enter();
  table->Leave();
  return game;
}

void SrvHaltUnlock() { ERROR_HALT(__LINE__); }

// The handle comes from the transport's data for the client, which may still name a game the
// client has left. Membership is therefore tested again under the game's lock. On success the lock
// stays held for the caller.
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
    // The slot is read without the id lock, so the game may close before SrvLockGame reaches it; a
    // null answer then just means going on to the next id. f runs under the game's lock and must
    // not close the game.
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

// Compares without regard to case and within GAME_NAME_SIZE characters. The walk stops at the
// first match, so taken keeps the verdict of the last game looked at. A game still being created
// is not seen, which is why SrvCreateGameRecord holds gCreateLock round this call.
BOOL SrvIsGameNameFree(const char* name) {
  bool taken = false;
  ForEachGameLocked([&](KGAMEDATA* g) {
    taken = KStrCompareNoCase(g->szGameName, name, GAME_NAME_SIZE) == 0;
    return taken;
  });
  return taken ? 0 : 1;
}

// Returns the handle without any lock held, so the game may be gone by the time it is used;
// SrvLockGame on it has to be checked for null.
u32 SrvFindGameByName(const char* name) {
  u32 found = 0;
  ForEachGameLocked([&](KGAMEDATA* g) {
    if (KStrCompareNoCase(g->szGameName, name, KSTR_UNBOUNDED) != 0) return false;
    found = SrvGameHandle(g);
    return true;
  });
  return found;
}

// Takes no lock, so the count is a snapshot that may be outdated at once. Reserved ids are games
// still in the making and are left out.
u32 SrvCountGames() {
  u32 n = 0;
  for (u32 id = 1; id <= GAME_MAX_ID; ++id) {
    const u32 slot = gIdSlots[id].load(std::memory_order_relaxed);
    if (slot != 0 && slot != GAME_ID_RESERVED) ++n;
  }
  return n;
}

// An unknown id and a game without clients both give 0.
u32 SrvCountPlayers(u16 gameId) {
  const u32 handle = SrvGetGameHandle(gameId);
  KGAMEDATA* game = handle ? SrvLockGame(handle) : nullptr;
  if (!game) return 0;
  const u32 n = game->nClients;
  SrvUnlockGame(game);
  return n;
}

SeedRecord* SrvGetGameSeed(KGAMEDATA* game) { return &game->tSeed; }

// The difficulty sits in bits 12 to 14: flags of 0x2000 give 2, whatever the other bits hold.
u32 SrvGetDifficultyFromFlags(u32 flags) { return (flags >> 12) & 7; }

// Returns the new game's handle, or 0 when there is no table or name, the name is taken or no id
// is free. All these refusals come before the record is made, so there is nothing to undo.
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
  // The lock must exist before the table is left, since SrvLockGame halts on a record without one.
  // Its memory comes from the null pool, not the game's, so it outlives the game's own pool in
  // SrvFreeGame.
  game->pLock = new (lockMemory) PlatCritSect();
  table->Leave();

  game->pMemPool = nullptr;
  std::memset(game->aUnitTables, 0, sizeof(game->aUnitTables));
  game->ptRoomTileUnits = nullptr;
  game->dwCreated = 1;
  game->bScheduled = 0;
  game->pDeferred = nullptr;
  game->nPresetObjectCount = 0;
  game->nMissileBudgetFrame = -1;
  game->nMissilesMadeByFunctions = 0;
  game->bMissileBudgetLogged = 0;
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
  // Seconds below 2 are raised to 2, so the stored time never holds 0 or 1.
  game->dwActivitySeconds = seconds < 2 ? 2 : seconds;

  EventManagerInit(game);
  ObjRgnCreate(game);
  ArenaCreate(game, flags, arenaByte);
  PartyManagerCreate(game);
  ClientListInitForGame(game);
  // Registration publishes the game and so stays last. The walks, SrvGetGameHandle and the name
  // test see it from here on, with every field and manager above already set up.
  SrvRegisterGameHandle(handle, id);
  return handle;
}

// Needs the table's and the game's lock held, as SrvCloseGame holds them. It leaves and destroys
// the game's lock but not the record, which SrvDeleteGameRecord removes afterwards.
void SrvFreeGame(u32 handle, KGAMEDATA* game) {
  // The id goes first, so new walks no longer meet the game. A walk that already read the handle
  // waits at the table and then finds no record.
  SrvReleaseGameIdsOfHandle(handle);
  // Object groups, quests and parties come with their own modules; the
  // clients, the NPC proxies, the units, the events, the arena
  // record and the acts are freed here. The proxies go before the units:
  // their stores hold items of the game.
  ClientFreeAllForGame(game);
  NpcProxyTableFree(game);
  SCmdPartyRecordsFreeGame(game);
  LevelFreeGameUnits(game);
  // After the units: their removal takes them out of their parties.
  PartyManagerFree(game);
  // After the units: their quest lists point at the records.
  QuestsFreeAll(game);
  MonsterRegionsFree(game);
  ObjRgnFree(game);
  SUnitInactiveFreeAll(game);
  EventManagerFree(game);
  ArenaFree(game);
  for (WorldAct*& act : game->apActs) {
    if (act) ActFree(act);
    act = nullptr;
  }
  delete game->pDeferred;
  game->pDeferred = nullptr;
  // The game's pool goes after everything its modules free. A new freeing step belongs above this
  // one, as memory taken from the pool is gone afterwards.
  if (game->pMemPool) {
    PoolSystemDestroy(game->pMemPool);
    game->pMemPool = nullptr;
  }
  PlatCritSect* lock = game->pLock;
  game->pLock = nullptr;
  // Whoever waits for a game's lock in SrvLockGame holds the table while waiting. As the closer
  // holds the table now, nobody can be waiting in there when the lock is destroyed.
  lock->Leave();
  lock->~PlatCritSect();
  MEM_POOL_FREE(nullptr, lock);
}

// Does nothing for an unknown handle, so closing a game that another thread has just closed is
// harmless. The caller must not hold the game's lock: a thread inside SrvLockGame could hold the
// table and wait for that same lock.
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
  // The host is told while the record can still be read. The last value is the play time in
  // seconds, counted in frames and not by the clock: at a default rate of 25, 3000 frames would
  // make 120 seconds.
  if (const OutsideHostInterface* host = SrvGetOutsideHost(); host && host->pfnGameClosed)
    host->pfnGameClosed(game->wGameId, game->bExpansion ? kProductExpansion : kProductClassic, game->nUnitIdCounter[0],
                        static_cast<u32>(game->nFrame) / SRV_DEFAULT_FRAME_RATE);
  SrvFreeGame(handle, game);
  SrvDeleteGameRecord(table, game, 1);
}

// ---------------------------------------------------------------------------
// Unbound connections

namespace {

// The transport's open clients with their accept ticks.
std::vector<std::pair<u32, u32>> OpenClients() {
  // The list is copied out first, so the sweeps can close clients and take game locks after the
  // transport's walk has ended.
  std::vector<std::pair<u32, u32>> open;
  NetServerForEachClient(
      [](void* context, u32 clientId, u32 acceptTick) {
        static_cast<std::vector<std::pair<u32, u32>>*>(context)->emplace_back(clientId, acceptTick);
      },
      &open);
  return open;
}

// Whether the client's player is in its act (placed, playing or changing act).
bool JoinDone(u32 clientId) {
  // A client without a record counts as not joined. When ClientLockById finds one it leaves the
  // client table locked, so the state is read first and the table unlocked straight after.
  ClientRecord* c = ClientLockById(clientId);
  if (!c) return false;
  const u32 state = c->eClientState.load(std::memory_order_relaxed);
  ClientUnlockTable();
  // This range test leans on the order of the client states: each value from CLIENT_STATE_PLACED
  // to CLIENT_STATE_CHANGING_ACT counts as joined, so a state added in between would too.
  return state >= CLIENT_STATE_PLACED && state <= CLIENT_STATE_CHANGING_ACT;
}

// Drops a peer: its record, if it has one, under its game's lock (the kick
// closes the connection too), else the connection alone.
void DropPeer(u32 clientId) {
  if (KGAMEDATA* game = SrvLockGameOfClient(clientId)) {
    ClientRecord* c = ClientFindById(game, clientId);
    if (c) SrvKickClient(game, c, 0);
    SrvUnlockGame(game);
    // After the kick c no longer points at a record; it is tested here only to tell whether the
    // kick has already closed the connection.
    if (c) return;
  }
  NetServerCloseClient(clientId);
}

}  // namespace

// Gives each peer a limited time and number of bytes to get through its join, and returns how many
// were dropped. The time runs from the first sweep that saw the peer, not from its accept tick.
u32 SrvCloseUnjoinedPeers() {
  const std::vector<std::pair<u32, u32>> open = OpenClients();
  const u32 now = SrvGetTickCount();
  std::vector<std::pair<u32, const char*>> drop;
  {
    std::lock_guard<std::mutex> lock(gJoinLock);
    // The map is built anew from the open connections, so peers that closed or finished joining
    // fall out by themselves. One that stops being joined later starts again with a full deadline.
    std::unordered_map<u32, u32> next;
    for (const auto& [id, accepted] : open) {
      (void)accepted;
      if (JoinDone(id)) continue;
      const auto it = gJoining.find(id);
      const u32 since = it != gJoining.end() ? it->second : now;
      // Bytes are tested before time, so a peer over both limits is logged for the bytes. The
      // texts spell out both limits as literals and have to change together with the constants.
      if (NetServerGetClientReceivedBytes(id) > SRV_JOIN_BYTE_LIMIT)
        drop.emplace_back(id, "sent more than 65536 bytes before its join");
      else if (static_cast<u32>(now - since) >= SRV_JOIN_DEADLINE_MS)
        drop.emplace_back(id, "no join completed within 10000 ms");
      else
        next[id] = since;
    }
    gJoining.swap(next);
  }
  // The drops wait until gJoinLock is released, because DropPeer takes the table's and a game's
  // lock and those should not nest inside it.
  for (const auto& [id, why] : drop) {
    char address[SRV_ADDRESS_TEXT] = {};
    NetServerGetClientAddressText(id, address, sizeof(address));
    LogPrintfTo("HACK", "[SrvCloseUnjoinedPeers] client %u (%s) closed: %s", id, address, why);
    DropPeer(id);
  }
  return static_cast<u32>(drop.size());
}

// Closes connections that have had no client record for SRV_UNBOUND_TIMEOUT_MS and returns their
// number. Clients with a record are noted as bound on each sweep and never closed here.
u32 SrvCloseUnboundConnections() {
  const std::vector<std::pair<u32, u32>> open = OpenClients();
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
    // The client had a record at the last sweep and has none now, so its time starts afresh.
    // Someone leaving a game after an hour thus gets the full timeout to join another, instead of
    // being measured from the accept tick.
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

// ---------------------------------------------------------------------------
// The server frame

namespace {

std::atomic<u32> gFrameRate{SRV_DEFAULT_FRAME_RATE};
// Milliseconds between frames, kept at 1 or more by SrvSetFrameRate. A period of 0 would make a
// step due on every call.
std::atomic<u32> gFramePeriod{1000 / SRV_DEFAULT_FRAME_RATE};
// A plain variable without a lock, shared by SrvResetFrameSchedule, SrvIsStepDue and
// SrvUpdateAllGames, so these must not run at the same time on different threads.
u32 gLastFrame = 0;  // 31 bits; 0 before the first frame
u32 gLastFlush = 0;
std::atomic<u32> gMeasuredRate{0};
std::atomic<u32> gPoolUse{0};
std::atomic<u32> gPoolPeak{0};
// Written by every game's frame, on whichever worker runs it.
std::atomic<u32> gPeakWindowStart{0};
constexpr u32 kPeakWindowMs = 10000;
constexpr u32 kTickMask = 0x7FFFFFFFu;

const SrvPumpHandlers kDefaultHandlers = {CCmdProcessConnectionMessage, ProcessClientMessage, SrvProcessControlMessage};
std::atomic<const SrvPumpHandlers*> gHandlers{&kDefaultHandlers};
std::atomic<SrvReceiveTap> gReceiveTap{nullptr};

// Never answers 0, because the callers return 0 to say that no game was run.
u64 PassTime(u64 start) {
  const u64 t = PlatQueryPerformanceCounter() - start;
  return t ? t : 1;
}

// Hands every message of one list to its handler.
template <typename Receive>
void PumpList(Receive receive, SrvMessageHandler handler) {
  // Each message starts with the client's id in four bytes, low byte first, and the returned size
  // counts only what follows. Bytes 05 01 00 00 are client 261. A negative size means the list is
  // empty; a message without content is skipped.
  u8 buffer[SRV_PUMP_BUFFER_BYTES];
  for (;;) {
    const i32 size = receive(buffer, sizeof(buffer));
    if (size < 0) return;
    // A message longer than the buffer cannot come from the transport; one
    // cut short is dropped rather than handed on with its true length.
    if (static_cast<u32>(size) > sizeof(buffer) - 4) continue;
    u32 clientId = static_cast<u32>(buffer[0]) | static_cast<u32>(buffer[1]) << 8 |
                   static_cast<u32>(buffer[2]) << 16 | static_cast<u32>(buffer[3]) << 24;
    if (size <= 0) continue;
    if (SrvReceiveTap tap = gReceiveTap.load(std::memory_order_relaxed))
      tap(clientId, buffer + 4, static_cast<u32>(size));
    handler(clientId, buffer + 4, static_cast<u32>(size));
  }
}

// Passes the bare handle without locking the game, unlike ForEachGameLocked. That lets f lock it,
// unlock it and then call SrvCloseGame, which would not be possible with the lock held round the
// call.
template <typename F>
void ForEachGameSlot(F f) {
  for (u32 id = 1; id <= GAME_MAX_ID; ++id) {
    const u32 slot = gIdSlots[id].load();
    if (slot == 0 || slot == GAME_ID_RESERVED) continue;
    f(slot);
  }
}

void MeasureFrameRate(KGAMEDATA* game) {
  const u32 now = SrvGetTickCount();
  const u32 elapsed = now - game->dwSecondStart;
  if (elapsed >= 1000) {
    // Scaled by the time really passed: 25 frames in 1250 ms give 20 per second, where counting
    // alone would say 25.
    game->nFramesPerSecond = game->nFramesThisSecond * 1000 / elapsed;
    gMeasuredRate.store(game->nFramesPerSecond);
    game->nFramesThisSecond = 0;
    game->dwSecondStart = now;
    const u32 use = PoolSystemGetBytes(nullptr);
    gPoolUse.store(use);
    u32 start = gPeakWindowStart.load();
    // Every kPeakWindowMs a new peak window begins. Several games may find the old one over
    // together, but the exchange lets just one restart it with its own reading; the others go on
    // to raise the peak.
    if (now - start > kPeakWindowMs && gPeakWindowStart.compare_exchange_strong(start, now)) {
      gPoolPeak.store(use);
    } else {
      u32 peak = gPoolPeak.load();
      // A failed exchange loads the current peak again, so the loop ends once this value is stored
      // or another thread has stored one at least as high.
      while (use > peak && !gPoolPeak.compare_exchange_weak(peak, use)) {
      }
    }
  }
  ++game->nFramesThisSecond;
}

void SendEnvironment(KGAMEDATA* game) {
  for (i32 a = 0; a < static_cast<i32>(GAME_ACTS); ++a) {
    WorldAct* act = game->apActs[a];
    if (!act || !EnvironmentChanged(act, a)) continue;
    u32 phase = 0, angle = 0;
    u8 darkened = 0;
    EnvironmentGetActValues(act, &phase, &angle, &darkened);
    // Item modes are refreshed for every client that has a player, whatever act it is in; the new
    // light values go only to clients playing in the act that changed.
    for (ClientRecord* c = game->pClientList; c; c = c->pNextInGame) {
      Unit* player = ClientGetPlayerUnit(c, 0);
      if (!player) continue;
      ItemModeRefreshAndMark(game, player, 1);
      if (c->eClientState.load(std::memory_order_relaxed) == CLIENT_STATE_PLAYING && ClientGetAct(c) == a)
        SCmdSendEnvironment(c, phase, angle, darkened);
    }
  }
}

// Turns the units of rooms nobody has seen for a while into inactive records
// and lets the rooms go.
void UpdateInactiveRooms(KGAMEDATA* game) {
  for (WorldAct* act : game->apActs) {
    if (!act) continue;
    GameRoom* room = ActGetFirstRoom(act);
    while (room) {
      // Taken before the release, after which the room can no longer be read. The units are turned
      // into records first for the same reason, while their room still exists.
      GameRoom* next = room->ptNextInAct;
      if (RoomCountUnseen(room) > 10 && room->ptDrlgRoom && ActCanReleaseRoom(act, room)) {
        SUnitInactiveReleaseUnits(game, room);
        LogPrintf("released room %d %d of level %d", room->tRoomCoords.nGameX, room->tRoomCoords.nGameY,
                  DungeonGetLevelId(room));
        ActReleaseRoom(act, room);
      }
      room = next;
    }
  }
}

BOOL ViewRoomReady(ClientRecord* client) {
  return client->pViewRoom && RoomIsReady(client->pViewRoom) ? 1 : 0;
}

// The new player and those already playing meet: each client gets the
// other players' information (0x5B), and the new client its own, so its
// roster holds its own entry as the party screen needs.
void IntroducePlayer(KGAMEDATA* game, ClientRecord* client) {
  Unit* player = ClientGetPlayerUnit(client, 0);
  if (!player) ERROR_HALT(__LINE__);
  SCmdSendPlayerInfo(client, player, client);
  for (ClientRecord* c = game->pClientList; c; c = c->pNextInGame) {
    Unit* other = c == client ? nullptr : ClientGetPlayerUnit(c, 0);
    if (!other || c->eClientState.load(std::memory_order_relaxed) != CLIENT_STATE_PLAYING) continue;
    SCmdSendPlayerInfo(client, other, c);
    SCmdSendPlayerInfo(c, player, client);
  }
}

constexpr u32 kIdlePingedMs = 10000;
constexpr u32 kIdleMs = 45000;
constexpr u32 kIdlePings = 10;

// With an outside host, a client silent too long is dropped: after 10 s when
// it plays hardcore or has answered more than 10 pings (its link was known
// to be alive), after 45 s in any case. Creation stamps its activity 180 s
// ahead, so a client still joining is never idle.
bool IsIdle(ClientRecord* c, u32 now) {
  // The signed difference makes a stamp lying in the future negative, and so not idle. A normal
  // client silent for 12000 ms is idle after 11 pings but not after 10; then it has until 45000 ms
  // have passed.
  const i32 since = static_cast<i32>(now - c->dwLastActivity);
  if (since <= 0) return false;
  const u32 ms = static_cast<u32>(since);
  if (ms > kIdleMs) return true;
  return ms > kIdlePingedMs && (ClientTestCharFlags(c, CHAR_FLAG_HARDCORE) || c->nPings > kIdlePings);
}

// A client whose connection closed (message 0x70) is dropped in every game:
// a quiet game sends it nothing, so no failed send would ever notice it, and
// its character would stay in the game and be refused on its next join.
BOOL CheckTimeouts(KGAMEDATA* game) {
  BOOL dropped = 0;
  const bool host = SrvGetOutsideHost() != nullptr;
  const u32 now = SrvGetTickCount();
  ClientRecord* c = game->pClientList;
  while (c) {
    // The kick takes the record out of the list, so the next one is read beforehand. The character
    // is saved before the kick as well, while its unit still exists.
    ClientRecord* next = c->pNextInGame;
    if (c->bDropRequested || (host && IsIdle(c, now))) {
      if (Unit* player = ClientGetPlayerUnit(c, 0)) PlrSaveSaveCharacter(game, player, c->szName, 0);
      SrvKickClient(game, c, 0);
      dropped = 1;
    }
    c = next;
  }
  // After a drop all remaining characters are saved too; the result tells UpdateClients to leave
  // out the periodic save if that falls on the same frame.
  if (dropped) SrvSaveAllCharacters(game);
  return dropped;
}

constexpr u32 kStatLevel = 12;

void UpdateClients(KGAMEDATA* game) {
  if (!game->pArena) ERROR_HALT(__LINE__);
  const BOOL saved = CheckTimeouts(game);
  if (game->nFrame % SRV_SAVE_PERIOD_FRAMES == 0 && !saved) SrvSaveAllCharacters(game);
  for (ClientRecord* c = game->pClientList; c; c = c->pNextInGame) {
    switch (c->eClientState.load(std::memory_order_relaxed)) {
      case CLIENT_STATE_PLACED:
        // A placed client becomes a playing one only when its view room is ready and it has a
        // player unit; until then this is tried again every frame. The state changes first, then
        // the players are introduced to each other, the host is told and the join is announced.
        ClientUpdateView(game, c);
        if (ViewRoomReady(c) && ClientGetPlayerUnit(c, 0)) {
          SCmdSendByte(c, SCMD_STARTACT);
          ClientSetState(c, CLIENT_STATE_PLAYING);
          ItemModeRefreshAndMark(game, ClientGetPlayerUnit(c, 0), 1);
          IntroducePlayer(game, c);
          PlayerListJoin(game, ClientGetPlayerUnit(c, 0));
          if (const OutsideHostInterface* host = SrvGetOutsideHost(); host && host->pfnPlayerEntered)
            host->pfnPlayerEntered(game->wGameId, c->szName, c->nClass,
                                   StatsGetUnitBaseStat(ClientGetPlayerUnit(c, 0), kStatLevel, 0));
          u8 joined[PLRMSG_EVENT_SIZE];
          PlrMsgBuildClientEvent(joined, PLRMSG_EVENT_JOINED, c->szName, c->szAccount);
          PlrMsgBroadcastEvent(game, joined);
        }
        break;
      case CLIENT_STATE_PLAYING:
        ClientUpdateView(game, c);
        break;
      case CLIENT_STATE_CHANGING_ACT:
        ClientUpdateView(game, c);
        // An act change ends the same way as a first entry but without introductions or
        // announcement, as the others already know this player.
        if (ViewRoomReady(c)) {
          SCmdSendByte(c, SCMD_STARTACT);
          ClientSetState(c, CLIENT_STATE_PLAYING);
          if (Unit* player = ClientGetPlayerUnit(c, 0)) ItemModeRefreshAndMark(game, player, 1);
        }
        break;
      default:
        break;
    }
  }
}

constexpr u32 kSaveChunkMax = 255;
constexpr u8 kSaveChunkId = 0xB3;
constexpr u32 kSaveChunkHead = 7;
constexpr u32 kFailedSendLimit = 3;
constexpr u32 kHostedBlocksPerCall = 3;

bool IsHostedGame(const KGAMEDATA* game) { return game->bGameType == 1 || game->bGameType == 2; }

}  // namespace

// Only the pointer is kept, so the handlers must live as long as they are installed. Null brings
// back the default set.
void SrvSetPumpHandlers(const SrvPumpHandlers* handlers) {
  gHandlers.store(handlers ? handlers : &kDefaultHandlers);
}

void SrvSetReceiveTap(SrvReceiveTap tap) { gReceiveTap.store(tap); }

void SrvPumpNetMessages() {
  // Read once, so a single pass uses one set of handlers throughout. Connection messages are
  // drained before game messages, and control messages come last.
  const SrvPumpHandlers* h = gHandlers.load();
  PumpList(NetServerReceiveSystemMessage, h->connection);
  PumpList(NetServerReceiveGameMessage, h->game);
  PumpList(NetServerReceiveControlMessage, h->control);
}

void SrvSetFrameRate(u32 rate) {
  if (rate == 0) rate = SRV_DEFAULT_FRAME_RATE;
  gFrameRate.store(rate);
  // Whole milliseconds, rounded down: a rate of 30 gives 33 ms. Rates above 1000 would give 0 and
  // are held at 1 ms.
  gFramePeriod.store(1000 / rate ? 1000 / rate : 1);
}

u32 SrvGetFrameRate() { return gMeasuredRate.load(); }

void SrvGetMemoryUse(u32* current, u32* peak) {
  if (current) *current = gPoolUse.load();
  if (peak) *peak = gPoolPeak.load();
}

void SrvResetFrameSchedule() {
  gLastFrame = 0;
  gLastFlush = 0;
}

BOOL SrvIsStepDue() {
  if (gLastFrame == 0) return 0;
  // The mask carries the difference across the clock's wrap: from 0x7FFFFFF0 to 0x10 it gives 32.
  // Before the first SrvUpdateAllGames there is no schedule and no step is due.
  return (((SrvGetTickCount() & kTickMask) - gLastFrame) & kTickMask) >= gFramePeriod.load() ? 1 : 0;
}

u64 SrvUpdateAllGames(BOOL limitCatchUp) {
  const u64 start = PlatQueryPerformanceCounter();
  const u32 now = SrvGetTickCount() & kTickMask;
  // The first call only starts the schedule; with no time elapsed it returns before any frame
  // runs.
  if (gLastFrame == 0) gLastFrame = now;
  const u32 period = gFramePeriod.load();
  // The 31-bit clock wraps every 24.8 days: the difference is taken modulo
  // 2^31 so the schedule runs on across the wrap.
  const u32 elapsed = (now - gLastFrame) & kTickMask;
  if (elapsed < period) return 0;
  // Time beyond the period is carried over by dating the frame back. With a period of 40, a call
  // after 50 ms leaves a lag of 10, so the next frame is due in 30. After 200 ms the lag is 160,
  // which means four more frames to catch up; limitCatchUp cuts it to 40 and so to one.
  u32 lag = elapsed - period;
  if (limitCatchUp && lag >= period) lag = period;
  gLastFrame = (now - lag) & kTickMask;
  bool ran = false;
  ForEachGameSlot([&](u32 handle) {
    KGAMEDATA* game = SrvLockGame(handle);
    if (!game) return;
    // A scheduled game is stepped elsewhere; running it here too would give it two frames in one
    // period.
    if (game->bScheduled) {
      SrvUnlockGame(game);
      return;
    }
    game->dwSpeedFactor = 1024;
    // Messages a scheduler kept for the game before it gave the game back.
    SrvDispatchDeferredMessages(game);
    SrvGameFrame(game);
    SrvUnlockGame(game);
    ran = true;
  });
  return ran ? PassTime(start) : 0;
}

void SrvActivateRoom(KGAMEDATA* game, GameRoom* room) {
  if (!game || !room) ERROR_HALT(__LINE__);
  // Presets, objects and monsters are placed just once in a room, guarded by ROOM_FLAG_POPULATED.
  // A room coming back to life later only gets its inactive units restored, otherwise its monsters
  // would be created a second time.
  if (!(room->dwRoomFlags & ROOM_FLAG_POPULATED)) {
    SUnitSpawnRoomPresets(game, room);
    SUnitInactiveRestoreRoom(game, room);
    ObjectsPopulateRoom(game, room);
    MonsterPopulateRoom(game, room);
    room->dwRoomFlags |= ROOM_FLAG_POPULATED;
    RoomSetStatus(room, 1);
  } else if (!RoomGetStatus(room)) {
    SUnitInactiveRestoreRoom(game, room);
    RoomSetStatus(room, 1);
  }
}

void SrvActivateNewRooms(KGAMEDATA* game) {
  for (WorldAct* act : game->apActs) {
    // The flag spares walking acts that gained no rooms and is cleared once all rooms of the act
    // have been activated.
    if (!act || !act->bRoomsAdded) continue;
    for (GameRoom* room = ActGetFirstRoom(act); room; room = room->ptNextInAct) SrvActivateRoom(game, room);
    act->bRoomsAdded = 0;
  }
}

// The per-frame room update: the wanderers of rooms nobody watches.
static void UpdateActiveRooms(KGAMEDATA* game) {
  for (WorldAct* act : game->apActs) {
    if (!act) continue;
    for (GameRoom* room = ActGetFirstRoom(act); room; room = room->ptNextInAct)
      if (RoomGetStatus(room)) MonsterWanderTick(game, room);
  }
}

// Runs one step of a game; the caller holds its lock. Nothing is sent to the transport as blocks
// here: what the step queues for clients waits for SrvSendClientBlocks.
void SrvGameFrame(KGAMEDATA* game) {
  // Counted first, so everything below sees the number of the frame now running.
  game->nFrame += 1;
  if (game->dwTestSwitch >= 1 && game->dwTestSwitch <= 4) ERROR_HALT(__LINE__);
  SendEnvironment(game);
  MeasureFrameRate(game);
  // New rooms are activated before UpdateActiveRooms, which passes over rooms whose status is not
  // set; a room added since the last frame is thus ticked in this one.
  SrvActivateNewRooms(game);
  UpdateActiveRooms(game);
  EventRunFrame(game);
  UpdateClients(game);
  LevelClearChangedUnits(game);
  LevelClearPendingRemovals(game);
  // The slower jobs run on their own multiples of the frame number. Frame 1500 brings quests,
  // inactive rooms and the expiry of ground items together, while ActUpdate comes next at 1507.
  if (game->nFrame % 20 == 0) QuestsUpdate(game);
  if (game->nFrame % 12 == 0) UpdateInactiveRooms(game);
  if (game->nFrame % 11 == 0)
    for (WorldAct* act : game->apActs)
      if (act) ActUpdate(act);
  if (game->nFrame % 1500 == 0) {
    for (u32 act = 0; act < GAME_ACTS; ++act) {
      ItemsExpireGroundItems(game, act);
      SUnitInactiveExpireItems(game, static_cast<i32>(act));
    }
  }
}

void SrvSaveAllCharacters(KGAMEDATA* game) {
  for (ClientRecord* c = game->pClientList; c; c = c->pNextInGame)
    if (Unit* player = ClientGetPlayerUnit(c, 0)) PlrSaveSaveCharacter(game, player, c->szName, 0);
}

void SrvSaveAndSendBack(KGAMEDATA* game) {
  if (!game || !IsHostedGame(game)) return;
  ClientRecord* c = game->pClientList;
  while (c) {
    ClientRecord* next = c->pNextInGame;
    const u32 clientId = c->nClientId;
    if (Unit* player = ClientGetPlayerUnit(c, 0)) {
      PlrSaveSaveCharacter(game, player, c->szName, 0);
      // The whole image goes now; a client dropped for failed chunks is gone.
      while (ClientIsSavePending(c)) {
        // Clearing the delay makes each call send a chunk at once, so the loop runs until the
        // image is out or repeated failures drop the client. After a drop c must not be read
        // again, hence the test by the id copied earlier.
        c->nSaveSendDelay = 0;
        SrvSendSaveChunk(c, game);
        if (!ClientFindById(game, clientId)) break;
      }
    }
    c = next;
  }
}

// Sends the next piece of a waiting save image. It may kick the client, so callers have to look
// the client up again by id before they touch the record.
void SrvSendSaveChunk(ClientRecord* client, KGAMEDATA* game) {
  if (!ClientIsSavePending(client)) return;
  if (client->nSaveSendDelay) {
    --client->nSaveSendDelay;
    return;
  }
  // Five calls count the delay down and the sixth sends again.
  client->nSaveSendDelay = 5;
  const u32 total = client->nSaveImageSize;
  // At most 255 bytes go at a time, since the length has to fit the single byte m[1]. An image of
  // 600 bytes goes as 255, 255 and 90. m[2] marks the first piece, and bytes 3 to 6 carry the
  // whole size, low byte first.
  u32 chunk = total - client->nSaveSent;
  if (chunk > kSaveChunkMax) chunk = kSaveChunkMax;
  auto* m = static_cast<u8*>(MEM_POOL_ALLOC(nullptr, kSaveChunkHead + chunk));
  m[0] = kSaveChunkId;
  m[1] = static_cast<u8>(chunk);
  m[2] = client->nSaveSent == 0 ? 1 : 0;
  for (u32 i = 0; i < 4; ++i) m[3 + i] = static_cast<u8>(total >> (8 * i));
  std::memcpy(m + kSaveChunkHead, client->pSaveImage + client->nSaveSent, chunk);
  if (!NetServerSendToClient(NET_SEND_NORMAL, client->nClientId, m, kSaveChunkHead + chunk)) {
    // nSaveSent stays where it was, so the same piece is sent again after the delay. The counter
    // is shared with the block sends, and a success of either kind sets it back to 0.
    ++client->nFailedSends;
  } else {
    client->nSaveSent += chunk;
    if (client->nSaveSent >= total) ClientFreeSaveImage(client);
    client->nFailedSends = 0;
  }
  MEM_POOL_FREE(nullptr, m);
  if (client->nFailedSends >= kFailedSendLimit) {
    ClientFreeSaveImage(client);
    SrvKickClient(game, client, 0);
  }
}

namespace {
constexpr u32 kStatusForcedFrames = 19;
constexpr u32 kStatusForcedQueuedFrames = 9;

// The own player's status, forced once it went unsent for long, sooner while
// a block waits anyway.
void SrvSendPlayerStateIfDue(ClientRecord* client) {
  Unit* player = ClientGetPlayerUnit(client, 0);
  if (!player) return;
  if (UnitGetType(player) != UNIT_PLAYER) ERROR_HALT(__LINE__);
  const u32 n = client->nFramesSinceRefresh;
  // After 12 unsent frames the status is forced only if a block is queued, after 20 in any case.
  // The count restarts only when PlrMsgUpdatePlayerStatus reports success.
  const BOOL forced = n > kStatusForcedFrames || (n > kStatusForcedQueuedFrames && ClientQueueGetHead(client));
  if (PlrMsgUpdatePlayerStatus(player, player, forced)) client->nFramesSinceRefresh = 0;
}
}  // namespace

void SrvSendClientBlocks(ClientRecord* client, KGAMEDATA* game, BOOL inFrame) {
  if (!game || !client) ERROR_HALT(__LINE__);
  // Positions and status are added before the queue is emptied, so they can go out in this same
  // pass.
  if (inFrame && client->eClientState.load(std::memory_order_relaxed) == CLIENT_STATE_PLAYING) {
    if (SrvGetPlayerPosSwitch() && ClientQueueGetHead(client) && ClientGetPlayerUnit(client, 0) &&
        client->nFramesSinceRefresh >= 10)
      SrvAppendPlayerPositions(client);
    SrvSendPlayerStateIfDue(client);
  }
  const u32 clientId = client->nClientId;
  if (IsHostedGame(game)) {
    SrvSendSaveChunk(client, game);
    // A kicked client is gone.
    if (!ClientFindById(game, clientId)) return;
  }
  u32 sent = 0;
  for (;;) {
    ClientMessageBlock* block = ClientQueuePopBlock(client);
    if (!block) return;
    // An empty block means nothing is left to send. It is put back for later messages; every block
    // popped is either released or put back, or it would be lost to the queue.
    if (block->nUsed == 0) {
      ClientQueuePushBackBlock(client, block);
      return;
    }
    if (NetServerSendToClient(NET_SEND_FRAMED, clientId, block->abData, block->nUsed)) {
      ClientQueueReleaseBlock(client, block);
      client->nFailedSends = 0;
      ++sent;
    } else {
      ++client->nFailedSends;
      // The unsent block returns to the queue before the kick is considered, so the next pass
      // tries it again and removal of the client finds it there.
      ClientQueuePushBackBlock(client, block);
      if (client->nFailedSends >= kFailedSendLimit) SrvKickClient(game, client, 0);
      return;
    }
    // Hosted games send at most kHostedBlocksPerCall blocks per call; the rest stays queued for
    // the next pass. Other games empty the queue.
    if (IsHostedGame(game) && sent >= kHostedBlocksPerCall) return;
  }
}

namespace {
// Every client's blocks; a client dropped on the way is gone from the list.
void SendEveryClientsBlocks(KGAMEDATA* game, BOOL inFrame) {
  ClientRecord* c = game->pClientList;
  while (c) {
    ClientRecord* next = c->pNextInGame;
    SrvSendClientBlocks(c, game, inFrame);
    c = next;
  }
}
}  // namespace

void SrvFlushClientBlocks(KGAMEDATA* game) { SendEveryClientsBlocks(game, 0); }
void SrvSendGameBlocksInFrame(KGAMEDATA* game) { SendEveryClientsBlocks(game, 1); }

u64 SrvFlushAndCloseGames(BOOL force, BOOL force2) {
  const u64 start = PlatQueryPerformanceCounter();
  const u32 now = SrvGetTickCount();
  if (!force && !force2) {
    // Unforced calls do nothing until the flush period has passed. A forced call leaves gLastFlush
    // alone and so does not shift the regular rhythm.
    if (now - gLastFlush < SRV_FLUSH_PERIOD_MS) return 0;
    gLastFlush = now;
  }
  SrvCloseDueConnections(now);
  // A game hosted for peers over TCP gives each its join's time and bytes.
  if (NetServerServesSockets()) SrvCloseUnjoinedPeers();
  bool locked = false;
  ForEachGameSlot([&](u32 handle) {
    KGAMEDATA* game = SrvLockGame(handle);
    if (!game) return;
    if (game->bScheduled) {
      SrvUnlockGame(game);
      return;
    }
    locked = true;
    SrvSendGameBlocksInFrame(game);
    if (game->nClients) {
      game->dwEmptySince = 0;
      SrvUnlockGame(game);
      return;
    }
    // 0 means the game is not known to be empty, so a clock standing at 0 is stored as 1.
    if (game->dwEmptySince == 0) game->dwEmptySince = now ? now : 1;
    // An empty game closes once it has been empty longer than SRV_EMPTY_GAME_MS, or at once while
    // its frame count lies between 1501 and 7499.
    const bool close = now - game->dwEmptySince > SRV_EMPTY_GAME_MS || (game->nFrame > 1500 && game->nFrame < 7500);
    // The lock is given up before SrvCloseGame, which enters the table first and then the game.
    SrvUnlockGame(game);
    if (close) SrvCloseGame(handle);
  });
  return locked ? PassTime(start) : 0;
}

// Removes a client from its game and closes its connection; the game's lock must be held. The
// record is gone on return, so callers that walk the list take the next client beforehand.
void SrvKickClient(KGAMEDATA* game, ClientRecord* client, u32 reason) {
  if (!game || !client) ERROR_HALT(__LINE__);
  const u32 clientId = client->nClientId;
  u8 gone[PLRMSG_EVENT_SIZE];
  // The event copies the names out while the record exists, and clientId was taken for the same
  // reason: both are needed around ClientRemove. reason becomes the event's code and is cut to one
  // byte.
  PlrMsgBuildClientEvent(gone, static_cast<u8>(reason), client->szName, client->szAccount);
  PlrMsgBroadcastEvent(game, gone);
  ClientRemove(game, clientId, 1);
  SCmdSendDisconnect(clientId);
  NetServerCloseClient(clientId);
}

// ---------------------------------------------------------------------------
// Start-up settings, shut-down and the outside host

namespace {

// -1 is the value before any seed has been set.
std::atomic<i32> gFixedSeed{-1};
std::atomic<u8> gStartAct{0};
std::atomic<BOOL> gNoMonsters{0};
std::atomic<SrvLogSink> gLogSink{nullptr};
// Null means no outside host. Idle clients are dropped and control messages answered only with one
// installed.
std::atomic<const OutsideHostInterface*> gHost{nullptr};
std::atomic<i32> gControlConnections{0};

void NothingGameClosed(u16, u32, u32, u32) {}
void NothingCharacterWanted(const ClientRecord*, const char*, u32, const char*) {}
u32 NothingControlGate() { return 0; }
void NothingPlayerEntered(u16, const char*, u8, i32) {}
u32 NothingJoinCheck(const char*, u32, u16, char*, u32*, u32*, u32*, u32*, u32*) { return 0; }
void NothingGameFull(u32, const char*, const char*) {}
void NothingLadderReport(const char*, u8, i32, i32, const ClientRecord*) {}
void NothingControlMessage(const u8*, u32) {}
u32 NothingClientListSetUp() { return 0; }
const u8 kEmptyRecord[64] = {};
const void* NothingGetRecord() { return kEmptyRecord; }
void NothingSaveCharacter(const ClientRecord*, const char*, u32, u32, const u8*, u32) {}
void NothingCharacterUnchanged(const ClientRecord*, const char*) {}
void NothingSlot() {}

// Fills every slot with a function that does nothing, so a caller need not test for null slots.
// Installing this table still counts as having a host: idle clients are then dropped by
// CheckTimeouts.
constexpr OutsideHostInterface kDoNothingHost = {
    NothingGameClosed,  NothingSlot,           NothingCharacterWanted, NothingSlot,
    NothingControlGate, NothingPlayerEntered,  NothingJoinCheck,       NothingSlot,
    NothingGameFull,    NothingSlot,           NothingLadderReport,    NothingSlot,
    NothingControlMessage, NothingClientListSetUp, NothingSlot,        NothingGetRecord,
    NothingSaveCharacter, NothingCharacterUnchanged,
    {NothingSlot, NothingSlot, NothingSlot, NothingSlot, NothingSlot, NothingSlot, NothingSlot},
};

constexpr u8 kControlStats = 1;
constexpr u8 kControlStatsShort = 253;
constexpr u8 kControlOpened = 250;
constexpr u8 kControlClosed = 251;
constexpr u8 kControlAddress = 252;

void ReplyAddress(u32 clientId, u8 subcode) {
  // The reply has a fixed length with the address padded by zeros, and the last text byte is
  // forced to 0 so the text always ends within it.
  u8 reply[2 + SRV_ADDRESS_TEXT] = {};
  reply[0] = 0xFF;
  reply[1] = subcode;
  char text[SRV_ADDRESS_TEXT] = {};
  NetServerGetClientAddressText(clientId, text, sizeof(text));
  text[SRV_ADDRESS_TEXT - 1] = 0;
  std::memcpy(reply + 2, text, SRV_ADDRESS_TEXT);
  NetServerSendToClient(NET_SEND_PLAIN, clientId, reply, sizeof(reply));
}

}  // namespace

void SrvSetFixedSeed(i32 seed) { gFixedSeed.store(seed); }
i32 SrvGetFixedSeed() { return gFixedSeed.load(); }
void SrvSetStartAct(u8 act) { gStartAct.store(act); }
void SrvSetNoMonsters(BOOL on) { gNoMonsters.store(on ? 1 : 0); }
BOOL SrvGetNoMonsters() { return gNoMonsters.load(); }

void SrvApplyStartSettings(u32 srvThreads, BOOL noSave) {
  PlrSaveSetSaveSwitch(noSave ? 0 : 1);
  // The workers are stopped and the queued tasks drained before new ones start, so old and new
  // workers never run side by side.
  TaskStopWorkers();
  TaskDrainAll();
  TaskStartWorkers(srvThreads);
}
u8 SrvGetStartAct() { return gStartAct.load(); }

void SrvSetLogSink(SrvLogSink sink) { gLogSink.store(sink); }

void SrvLog(u32 level, const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  // Lines longer than 511 characters are cut. The result is then logged through "%s", because a
  // percent sign in it would otherwise be read as a format again.
  std::vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  // Into the program's daily log too, so a failed save is seen outside tests.
  LogPrintf("%s", line);
  if (SrvLogSink sink = gLogSink.load()) sink(level, line);
}

// Only the pointer is kept, so the table must outlive its use. Null removes the host.
void SrvSetOutsideHost(const OutsideHostInterface* host) { gHost.store(host); }
const OutsideHostInterface* SrvGetOutsideHost() { return gHost.load(); }
const OutsideHostInterface* SrvGetDoNothingHost() { return &kDoNothingHost; }
i32 SrvGetControlConnectionCount() { return gControlConnections.load(); }

void SrvProcessControlMessage(u32 clientId, const u8* message, u32 length) {
  const OutsideHostInterface* host = gHost.load();
  // The subcode is the second byte, so at least two are needed. Without a host every control
  // message is ignored, also those that would change the connection count.
  if (!host || !message || length < 2) return;
  const u8 subcode = message[1];
  switch (subcode) {
    case kControlStats:
    case kControlStatsShort: {
      if (!host->pfnControlGate || !host->pfnControlMessage) return;
      host->pfnControlMessage(message, length);
      // The statistics record's layout is the host's; the reply carries the
      // subcode and room for it.
      u8 reply[SRV_STATS_REPLY_1] = {};
      reply[0] = 0xFF;
      reply[1] = subcode;
      NetServerSendToClient(NET_SEND_PLAIN, clientId, reply,
                            subcode == kControlStats ? SRV_STATS_REPLY_1 : SRV_STATS_REPLY_253);
      return;
    }
    case kControlOpened:
      ReplyAddress(clientId, subcode);
      gControlConnections.fetch_add(1);
      return;
    case kControlClosed:
      // The reply goes out before the close, while the client's address can still be asked for.
      ReplyAddress(clientId, subcode);
      NetServerCloseClient(clientId);
      gControlConnections.fetch_sub(1);
      return;
    case kControlAddress:
      ReplyAddress(clientId, subcode);
      return;
    default:
      return;
  }
}

// Stops the workers, then ends every game: each client is told, saved, sent its save image if the
// game is hosted, and removed before the game is closed. It needs the table still set and so comes
// before SrvStop.
void SrvShutdownAllGames() {
  TaskStopWorkers();
  TaskDrainAll();
  ForEachGameSlot([](u32 handle) {
    // A worker may have closed the game since the slot was read.
    KGAMEDATA* game = SrvLockGame(handle);
    if (!game) return;
    ClientRecord* c = game->pClientList;
    while (c) {
      ClientRecord* next = c->pNextInGame;
      const u32 clientId = c->nClientId;
      SCmdSendDisconnect(clientId);
      if (Unit* player = ClientGetPlayerUnit(c, 0)) PlrSaveSaveCharacter(game, player, c->szName, 0);
      bool gone = false;
      if (IsHostedGame(game)) {
        while (ClientIsSavePending(c)) {
          c->nSaveSendDelay = 0;
          SrvSendSaveChunk(c, game);
          if (!ClientFindById(game, clientId)) {
            gone = true;
            break;
          }
        }
      }
      // A client dropped for failed chunks is already removed and its connection closed, so
      // nothing more is done for it.
      if (!gone) {
        SCmdSendEndGameNow(clientId);
        ClientRemove(game, clientId, 0);
      }
      c = next;
    }
    SrvUnlockGame(game);
    SrvCloseGame(handle);
  });
}

// counts needs room for n + 1 entries, as the last one gathers every game with n clients or more.
// With n = 8 a game of 10 clients is counted in counts[8].
void SrvGamesByClientCount(u16* counts, u32 n) {
  if (!counts) return;
  for (u32 i = 0; i <= n; ++i) counts[i] = 0;
  ForEachGameSlot([&](u32 handle) {
    KGAMEDATA* game = SrvLockGame(handle);
    if (!game) return;
    const u32 k = game->nClients < n ? game->nClients : n;
    ++counts[k];
    SrvUnlockGame(game);
  });
}

// Copies the game's figures out under its lock, so they belong together. For an unknown handle it
// returns 0 and leaves out untouched.
BOOL SrvGetGameSummary(u32 handle, SrvGameSummary* out) {
  KGAMEDATA* game = SrvLockGame(handle);
  if (!game) return 0;
  std::memset(out, 0, sizeof(*out));
  out->wGameId = game->wGameId;
  out->dwInitSeed = game->dwInitSeed;
  out->nClients = game->nClients;
  for (u32 t = 0; t < 5; ++t)
    for (u32 b = 0; b < GAME_UNIT_BUCKETS; ++b)
      for (Unit* u = game->aUnitTables[t][b]; u; u = SUnitGetNextInHash(u)) ++out->anUnits[t];
  std::memcpy(out->nUnitIdCounter, game->nUnitIdCounter, sizeof(out->nUnitIdCounter));
  // Words 0-4 are the profiled steps' times, word 5 the frames profiled.
  u32* profile = game->adwFrameProfile;
  u64 total = 0;
  for (u32 i = 0; i < 5; ++i) total += profile[i];
  // Shares are whole percents rounded down, so they may add up to less than 100: 30 of 120 gives
  // 25. The 64-bit product keeps large times from overflowing, and a total of 0 gives 0 instead of
  // a division by zero.
  for (u32 i = 0; i < 5; ++i) out->anProfileShare[i] = total ? static_cast<u32>(profile[i] * 100ull / total) : 0;
  out->nProfiledFrames = profile[5];
  // Asking for a summary can change the game: once more than 200 frames are profiled the times and
  // the count start again, so later shares describe recent frames.
  if (profile[5] > 200) std::memset(profile, 0, 6 * sizeof(u32));
  out->nFrameHundreds = static_cast<u32>(game->nFrame) / 100;
  out->nFramesPerSecond = game->nFramesPerSecond;
  std::memcpy(out->szName, game->szGameName, sizeof(out->szName));
  std::memcpy(out->szPassword, game->szGamePassword, sizeof(out->szPassword));
  std::memcpy(out->szDescription, game->szGameDescription, sizeof(out->szDescription));
  out->bArenaByte = game->bArenaByte;
  out->bHostByte1 = game->bHostByte1;
  out->bHostByte2 = game->bHostByte2;
  out->dwArenaFlags = game->pArena ? ArenaGetFlags(game) : 0;
  out->pMemPool = game->pMemPool;
  SrvUnlockGame(game);
  return 1;
}
