// The game record and the server's two game tables: the export table of
// records by 32-bit handle and the table of the 16-bit game ids 1..1024 that
// travel in messages. Every other part of the server reaches a game through
// here: by id or handle, under the game's own lock.
//
// Locks, always in this order: creation lock, table lock, game lock, id lock.
// A game-lock holder never takes the table lock; it touches state shared
// between games only through atomics, the pools or one client-table bucket.
#pragma once

#include <vector>

#include <atomic>

#include "Platform/PlatLock.h"
#include "Platform/PlatTypes.h"
#include "Tessel/TKHashTable.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqGame/GAME/Host.h"

struct PoolSystem;
struct ClientRecord;
struct GameArena;
struct WorldAct;
struct Unit;
struct EventManager;

inline constexpr u32 GAME_MAX_ID = 1024;
inline constexpr u32 GAME_ID_SLOTS = GAME_MAX_ID + 1;
inline constexpr u32 GAME_ID_RESERVED = 0xFFFFFFFFu;
inline constexpr u32 GAME_NAME_SIZE = 16;
inline constexpr u32 GAME_MAX_CLIENTS = 8;
inline constexpr u32 GAME_UNIT_TYPES = 6;
inline constexpr u32 GAME_UNIT_TABLES = 5;
inline constexpr u32 GAME_UNIT_BUCKETS = 128;
inline constexpr u32 GAME_ACTS = 5;
inline constexpr u32 GAME_UNIQUE_FLAG_WORDS = 128;
inline constexpr u32 GAME_PROFILE_WORDS = 18;
inline constexpr u32 GAME_PATH_RESULT_TYPES = 32;

// Create-flag bits the record keeps.
enum : u32 {
  GAME_FLAG_EXPANSION = 1u << 20,
  GAME_FLAG_LADDER = 1u << 21,
};

// The store's units of one type by id, beside its buckets: open addressing
// over a table that grows and shrinks with the live units (ids only grow),
// so a lookup walks no chain. Each id holds the unit its chain finds first.
struct UnitIdIndex {
  Unit** apSlots;  // null, or nCapacity slots
  u32 nCapacity;   // 0 or a power of two
  u32 nCount;
};

// One running game. The export table owns its memory; the header's hash
// value is the handle (hGame).
struct KGAMEDATA : TKHashObject<HASHKEY_NONE> {
  PlatCritSect* pLock;
  PoolSystem* pMemPool;
  u32 dwHostValue;
  u32 dwCreated;
  u16 wGameId;
  char szGameName[GAME_NAME_SIZE];
  char szGamePassword[16];
  char szGameDescription[32];
  u8 bGameType;
  u8 bArenaByte;
  u8 bHostByte1;
  u8 bDifficulty;
  u8 bHostByte2;
  u32 bExpansion;
  u32 bLadder;
  u16 wGameVersionTag;
  u32 dwInitSeed;
  u32 dwObjectGroupInfo;
  u32 bFixedSeed;
  ClientRecord* pClientList;
  u32 nClients;
  u32 nUnitIdCounter[GAME_UNIT_TYPES];
  u8 abUnitIdWrapped[GAME_UNIT_TYPES];  // the type's counter has passed its last id
  i32 nFrame;
  u32 nFramesPerSecond;
  u32 nFramesThisSecond;
  u32 dwSecondStart;
  EventManager* pEvents;
  WorldAct* apActs[GAME_ACTS];
  SeedRecord tSeed;
  void* apInactiveRooms[GAME_ACTS];
  u32 dwUnitMessageState;
  struct MonsterRegions* pMonsterRegions;  // made on first need
  u8 abSuperUniquesSpawned[64];            // one bit per super-unique row (512)
  SeedRecord tRegionSeed;
  u8 bRegionSeeded;
  u32 dwObjectGroupState;
  struct ObjRgnRecord* pObjRgn;  // the object placement record (objects)
  struct QuestSystem* pQuestSystem;
  struct TargetListNode* apTargetLists[10];
  Unit* aUnitTables[GAME_UNIT_TABLES][GAME_UNIT_BUCKETS];
  Unit* ptRoomTileUnits;
  UnitIdIndex aUnitIndex[GAME_UNIT_TYPES];  // per unit type, kept with the chains
  u32 dwUniqueDropped[GAME_UNIQUE_FLAG_WORDS];
  void* pNpcProxies;
  GameArena* pArena;
  void* pParties;
  u32 adwMonsterSpawnState[16];
  u32 adwFrameProfile[GAME_PROFILE_WORDS];
  u32 dwLastFrameTick;
  u32 dwSpeedFactor;
  u32 dwEmptySince;
  u32 dwActivitySeconds;
  u32 dwTestSwitch;
  u32 bScheduled;  // a scheduler bucket runs its frames and flushes
  std::vector<u8>* pDeferred;  // a scheduled game's messages until its turn: {u32 client, u16 length, 2 spare, bytes}
  u32 nPresetObjectCount;  // objects of level 134's rooms spawned from presets so far
  u32 adwPathSearches[GAME_PATH_RESULT_TYPES];  // monster path preparations by the path type they kept
  u32 dwPathSearchTotal;                         // those that kept a path type
  u32 dwNpcScriptSteps;  // the town NPCs' scripted walk steps so far
  u32 dwAiThinks;        // monster thinks begun (their rows found)
  u32 dwMonsterHits;     // monsters' hits that landed on players
  u32 dwUnused;
  u32 adwHostWords[8];
  // Missiles made by missile functions in frame nMissileBudgetFrame.
  i32 nMissileBudgetFrame;
  i32 nMissilesMadeByFunctions;
  u32 bMissileBudgetLogged;
};

// GameTable is declared with the host's calls (Host.h).

inline u32 SrvGameHandle(const KGAMEDATA* game) { return game->m_hashval; }

// The millisecond clock of the server (31 bits are enough for every rule).
// A started test clock stands still until advanced.
u32 SrvGetTickCount();
void SrvTestClockStart(u32 startMs);
void SrvTestClockAdvance(u32 ms);
void SrvTestClockStop();

GameTable* SrvGetGameTable();
// The position-filler switch read by SrvInit ("PlayerPos").
BOOL SrvGetPlayerPosSwitch();
void SrvSetPlayerPosSwitch(BOOL on);

// Game ids.
u16 SrvAllocGameId();
void SrvRegisterGameHandle(u32 handle, u16 id);
u32 SrvGetGameHandle(u16 id);
void SrvReleaseGameIdsOfHandle(u32 handle);
// The slot as a walk reads it (no lock): 0 free, GAME_ID_RESERVED, or a handle.
u32 SrvPeekGameSlot(u32 id);

// Table operations, called with the table lock held.
u32 SrvNewGameHandle(GameTable* table);
KGAMEDATA* SrvInsertGameRecord(GameTable* table, u32 handle);
KGAMEDATA* SrvFindGameRecord(GameTable* table, u32 handle);
void SrvDeleteGameRecord(GameTable* table, KGAMEDATA* game, BOOL leave);

// Locks.
KGAMEDATA* SrvLockGame(u32 handle);
// A null game or one without its lock is a broken invariant.
[[noreturn]] void SrvHaltUnlock();
inline void SrvUnlockGame(KGAMEDATA* game) {
  if (!game || !game->pLock) SrvHaltUnlock();
  game->pLock->Leave();
}
KGAMEDATA* SrvLockGameOfClient(u32 clientId);
void SrvEnterLock(PlatCritSect* lock);
void SrvLeaveLock(PlatCritSect* lock);

// A new game's record: name free (else 0), an id (none: 0), the record filled,
// its arena record and client list, and the id registered last. Under the
// creation lock. The handle, or 0.
u32 SrvCreateGameRecord(const char* name, u8 gameType, u32 flags, u8 arenaByte);
void SrvCloseGame(u32 handle);
void SrvFreeGame(u32 handle, KGAMEDATA* game);

BOOL SrvIsGameNameFree(const char* name);
u32 SrvFindGameByName(const char* name);
u32 SrvCountGames();
SeedRecord* SrvGetGameSeed(KGAMEDATA* game);
// Activates a room for the game: its spawn bookkeeping and, the first time,
// its preset units, objects and monsters; the room's status is set.
struct GameRoom;
void SrvActivateRoom(KGAMEDATA* game, GameRoom* room);
u32 SrvGetDifficultyFromFlags(u32 flags);

// Closes (no ban, a log line) every connection that has had no client record
// for 30,000 ms: since its accept, or since the first sweep that found it
// without one. Runs on the connection-message thread. The number closed.
inline constexpr u32 SRV_UNBOUND_TIMEOUT_MS = 30000;
u32 SrvCloseUnboundConnections();

// A game hosted over TCP closes a peer whose player is not in its act
// (placed, playing or changing act) 10,000 ms after the first sweep that saw
// it, or that has sent more than 64 KiB by then, with a line in the HACK
// log; a record it has goes with it. The flush runs it for a transport on
// sockets. The number closed.
inline constexpr u32 SRV_JOIN_DEADLINE_MS = 10000;
inline constexpr u64 SRV_JOIN_BYTE_LIMIT = 65536;
u32 SrvCloseUnjoinedPeers();

// ---------------------------------------------------------------------------
// The server frame: whoever serves the games calls the pump, the frame pass
// and the flush over and over, in this order, from one thread.

inline constexpr u32 SRV_DEFAULT_FRAME_RATE = 25;
// A client id and the longest message the transport carries.
inline constexpr u32 SRV_PUMP_BUFFER_BYTES = 4 + 516;
inline constexpr u32 SRV_FLUSH_PERIOD_MS = 40;
inline constexpr u32 SRV_EMPTY_GAME_MS = 300000;
inline constexpr i32 SRV_SAVE_PERIOD_FRAMES = 8192;

// Where the pump hands each received message (client id, message bytes).
// The defaults are the server's own handlers; a test or a driver may put its
// own in (null restores the defaults).
using SrvMessageHandler = void (*)(u32 clientId, const u8* message, u32 length);
struct SrvPumpHandlers {
  SrvMessageHandler connection;  // ids 0x67-0x70
  SrvMessageHandler game;        // ids below 0x67
  SrvMessageHandler control;     // id 0xFF
};
void SrvSetPumpHandlers(const SrvPumpHandlers* handlers);
// Sees every message the pump hands on, before its handler (a driver's
// trace); null removes it.
using SrvReceiveTap = void (*)(u32 clientId, const u8* message, u32 length);
void SrvSetReceiveTap(SrvReceiveTap tap);

void SrvGameFrame(KGAMEDATA* game);
void SrvSendClientBlocks(ClientRecord* client, KGAMEDATA* game, BOOL inFrame);
void SrvFlushClientBlocks(KGAMEDATA* game);
// Every client's blocks as a frame's flush sends them (the own status and
// the position filler first): the flush of the frame pass and of a worker's
// turn alike, so a game sends the same with and without the scheduler.
void SrvSendGameBlocksInFrame(KGAMEDATA* game);
void SrvSaveAndSendBack(KGAMEDATA* game);
void SrvSaveAllCharacters(KGAMEDATA* game);
void SrvSendSaveChunk(ClientRecord* client, KGAMEDATA* game);
void SrvSetFrameRate(u32 rate);
u32 SrvGetFrameRate();
void SrvGetMemoryUse(u32* current, u32* peak);
// The frame schedule starts again with the next frame pass (start-up).
void SrvResetFrameSchedule();
// Activates the rooms each act gained since the last frame.
void SrvActivateNewRooms(KGAMEDATA* game);

// Drops a client (game locked by the caller): the leave event, its removal
// with a save, 0xB0 straight to it, its connection closed.
void SrvKickClient(KGAMEDATA* game, ClientRecord* client, u32 reason);

// ---------------------------------------------------------------------------
// Start-up settings, shut-down and the outside host


// The start options the server takes: srvThreads scheduler buckets, each
// with its worker (0: the games run on the frame), and "nosave" turning the
// save switch off. Workers of an earlier start are stopped first.
void SrvApplyStartSettings(u32 srvThreads, BOOL noSave);


// The server's own log: each line goes to the program's daily log and to the
// sink a test puts in (null removes it). Levels 6 and 9 are used.
using SrvLogSink = void (*)(u32 level, const char* line);
void SrvSetLogSink(SrvLogSink sink);
void SrvLog(u32 level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The interface of an outside host program (a dedicated server keeping
// characters elsewhere): 25 slots, the ones this server calls typed.
struct OutsideHostStats;
using OutsideHostSlot = void (*)();
struct OutsideHostInterface {
  void (*pfnGameClosed)(u16 gameId, u32 product, u32 firstUnitCounter, u32 seconds);  // 0
  OutsideHostSlot pfnSlot1;
  void (*pfnCharacterWanted)(const ClientRecord* client, const char* name, u32 clientId, const char* account);  // 2
  OutsideHostSlot pfnSlot3;
  u32 (*pfnControlGate)();  // 4
  void (*pfnPlayerEntered)(u16 gameId, const char* name, u8 nClass, i32 level);  // 5
  u32 (*pfnJoinCheck)(const char* name, u32 token, u16 gameId, char* account, u32* clientToken, u32* v1, u32* v2,
                      u32* v3, u32* v4);  // 6
  OutsideHostSlot pfnSlot7;
  void (*pfnGameFull)(u32 hostValue, const char* name, const char* account);  // 8
  OutsideHostSlot pfnSlot9;
  void (*pfnLadderReport)(const char* name, u8 nClass, i32 level, i32 experience, const ClientRecord* client);  // 10
  OutsideHostSlot pfnSlot11;
  void (*pfnControlMessage)(const u8* message, u32 length);  // 12
  u32 (*pfnClientListSetUp)();                                // 13
  OutsideHostSlot pfnSlot14;
  const void* (*pfnGetRecord)();  // 15
  // A saved character: the image behind a u16 of its size plus 2.
  void (*pfnSaveCharacter)(const ClientRecord* client, const char* account, u32 word1, u32 word2,
                           const u8* prefixedImage, u32 length);  // 16
  // A save whose image did not change since the last one.
  void (*pfnCharacterUnchanged)(const ClientRecord* client, const char* account);  // 17
  OutsideHostSlot apfnLater[7];  // 18..24: the client hooks
};
static_assert(sizeof(OutsideHostInterface) == 25 * sizeof(void*));

// Installs the host (null removes it); nothing in the game installs one.
void SrvSetOutsideHost(const OutsideHostInterface* host);
// What the join check is handed beyond the name, token and game id: the two
// words the client sent beside its version come in through value1 and value2,
// which the host may overwrite.
struct SrvHostJoin {
  char szAccount[50];
  u32 dwClientToken;
  u32 adwValues[4];
};

// The host's answer to a character it was asked for: a chunk of the image
// (total bytes in all) at offset. 0 refused (the client is dropped and its
// address banned), 1 more chunks awaited, else the length taken and the
// client told its character arrived.
inline constexpr u32 SRV_CSDATA_SUCCESS = 0;
u32 SrvRecvDatabaseCharacter(u32 clientId, const u8* data, u32 offset, u32 length, u32 total, u32 result, u32 value1,
                             u32 value2, u32 token);
// A client caught sending what it may not: removed from its game, its
// address banned and its connection closed.
void SrvOnHackList(u32 clientId, const char* file, u32 line);
// A game without a client for a host (its characters come from the host): 1
// and the game id, or 0 when the name is taken or no id is free.
BOOL SrvCreateGameForHost(const char* name, const char* password, const char* description, u32 flags, u8 arenaByte,
                          u8 hostByte1, u8 hostByte2, u16* gameId);
const OutsideHostInterface* SrvGetOutsideHost();
// The table whose every slot does nothing (answers 0 or an empty record).
const OutsideHostInterface* SrvGetDoNothingHost();

// Control messages (id 0xFF): ignored without an outside host.
inline constexpr u32 SRV_STATS_REPLY_1 = 357;
inline constexpr u32 SRV_STATS_REPLY_253 = 189;
inline constexpr u32 SRV_ADDRESS_TEXT = 16;
void SrvProcessControlMessage(u32 clientId, const u8* message, u32 length);
// The connections counted by control subcodes 250 and 251.
i32 SrvGetControlConnectionCount();

// For a host: games by client count (n + 1 entries, more than n counted in
// the last) and one game's summary.
void SrvGamesByClientCount(u16* counts, u32 n);
struct SrvGameSummary {
  u16 wGameId;
  u32 dwInitSeed;
  u32 nClients;
  u32 anUnits[5];  // players, monsters, objects, missiles, items
  u32 nUnitIdCounter[GAME_UNIT_TYPES];
  u32 anProfileShare[5];  // percent
  u32 nProfiledFrames;
  u32 nFrameHundreds;
  u32 nFramesPerSecond;
  char szName[GAME_NAME_SIZE];
  char szPassword[16];
  char szDescription[32];
  u8 bArenaByte;
  u8 bHostByte1;
  u8 bHostByte2;
  u32 dwArenaFlags;
  PoolSystem* pMemPool;
};
// 1, or 0 when the handle names no game.
BOOL SrvGetGameSummary(u32 handle, SrvGameSummary* out);
