// Client records: one per connection that joined a game. Reachable through the
// game's own list (newest first), a server-wide table by client id and one by
// character name (256 buckets each, each with its own lock, held only for one
// bucket's walk and never both at once). A record's fields and its blocks are
// touched only under its game's lock; eClientState and wCharFlags are also
// read by the server-wide tables without it, so they are relaxed atomics.
#pragma once

#include <atomic>

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct GameRoom;
struct ClientMessageBlock;

inline constexpr u32 CLIENT_NAME_SIZE = 16;
inline constexpr u32 CLIENT_ACCOUNT_SIZE = 50;  // 49 characters and the end
inline constexpr u32 CLIENT_NEAR_PLAYERS = 55;
inline constexpr u32 CLIENT_NEAR_ENTRY_BYTES = 9;
inline constexpr u32 CLIENT_ACTION_SLOTS = 5;
inline constexpr u32 CLIENT_ACTION_WINDOW = 2250;  // frames: 90 seconds
inline constexpr u32 CLIENT_HOT_KEYS = 16;
inline constexpr u32 CLIENT_PING_SAMPLES = 16;
inline constexpr u32 CLIENT_PREGAME_PINGS = 10;
inline constexpr u32 CLIENT_PLAYER_BLOCK_BYTES = 64;
inline constexpr u32 CLIENT_TABLE_BUCKETS = 256;
inline constexpr u32 CLIENT_ACTIVITY_GRACE_MS = 180000;
inline constexpr u32 CLIENT_UPLOAD_LIMIT = 8192;  // an image's total stays below it

// eClientState.
enum : u32 {
  CLIENT_STATE_CREATED = 0,
  CLIENT_STATE_SETTINGS_SENT = 1,
  CLIENT_STATE_ACT_PREPARED = 2,
  CLIENT_STATE_PLACED = 3,
  CLIENT_STATE_PLAYING = 4,
  CLIENT_STATE_CHANGING_ACT = 5,
};

// dwClientFlags.
enum : u32 {
  CLIENT_FLAG_UNIT_HELD = 0x01,
  CLIENT_FLAG_TARGET = 0x02,
  CLIENT_FLAG_ARENA = 0x04,
  CLIENT_FLAG_UPLOAD_DONE = 0x08,
  CLIENT_FLAG_SAVE_PENDING = 0x10,
  CLIENT_FLAG_HOST = 0x20,
  CLIENT_FLAG_OUTGOING_FULL = 0x40,  // over the outgoing cap: nothing more is queued
  CLIENT_FLAG_CHAR_REQUESTED = 0x80,  // the outside host was asked for the character
};

// wCharFlags.
enum : u16 {
  CHAR_FLAG_HARDCORE = 0x04,
  CHAR_FLAG_DIED = 0x08,
  CHAR_FLAG_EXPANSION = 0x20,
  CHAR_PROGRESSION_SHIFT = 8,
  CHAR_PROGRESSION_MASK = 0x1F00,
};

struct ClientHotKey {
  i16 nSkill;  // -1 empty
  u8 nSide;
  u32 dwItemId;  // -1 none
};

struct ClientRecord {
  u32 nClientId;
  std::atomic<u32> eClientState;
  u8 nClass;
  std::atomic<u16> wCharFlags;
  char szName[CLIENT_NAME_SIZE];
  char szAccount[CLIENT_ACCOUNT_SIZE];
  u32 nPlayerUnitType;
  u32 nPlayerUnitId;
  Unit* pPlayerUnit;
  u8* pSaveImage;
  u32 nSaveImageSize;
  u32 nSaveSendDelay;
  u32 nSaveSent;
  u32 dwSaveCheck;
  u32 nTargetUnitType;
  u32 nTargetUnitId;
  KGAMEDATA* pGame;
  u8 nAct;
  u32 nFramesSinceRefresh;
  GameRoom* pViewRoom;
  ClientMessageBlock* pBlockHead;
  ClientMessageBlock* pBlockTail;
  ClientMessageBlock* pSpareBlocks;
  u32 nFailedSends;
  u8 aNearPlayers[CLIENT_NEAR_PLAYERS * CLIENT_NEAR_ENTRY_BYTES];  // type, u32 id, u16 x, u16 y
  u32 nNearPlayers;
  u32 adwActionFrames[CLIENT_ACTION_SLOTS];
  u32 dwClientFlags;
  u32 dwLastActivity;
  ClientHotKey aHotKeys[CLIENT_HOT_KEYS];
  u8 nSwitchFlag;
  u16 wHeaderWord;
  char szHeaderTag[4];
  char szHeaderText[28];
  u8 anHeaderBytes[3];
  u32 nEnterItemId;
  u32 dwEnterValue;
  u8 abPlayerBlock[CLIENT_PLAYER_BLOCK_BYTES];
  ClientRecord* pNextInGame;
  ClientRecord* pNextById;
  ClientRecord* pNextByName;
  u32 adwPingSamples[CLIENT_PING_SAMPLES];
  u64 qwPingAverage;
  u32 nPings;
  u32 bDropRequested;
  i32 nLostExperience;
  u32 nQueuedBlocks;  // blocks in the queue, for the outgoing cap
  u32 nUploadTotal;   // the total announced by an upload's first chunk
  u32 dwHostToken;    // the outside host's token of the join
  u32 adwHostValues[2];  // what the host stored with the character
};

// A client's handle in the rooms it sees: never 0 (a null handle), also for
// the in-process client, whose transport id is 0.
inline u32 ClientRoomHandle(const ClientRecord* client) { return client->nClientId + 1; }

// Tables.
void ClientListsInit();
void ClientListsFree();
void ClientListInitForGame(KGAMEDATA* game);

// The new record, or null: tables not initialised, no game, 8 clients in it,
// or (arena flag 0x100) a template number that names no row.
ClientRecord* ClientCreate(KGAMEDATA* game, u32 clientId, u8 nClass, const char* name, const char* account);
// Unlinks the record from the game's list and both tables and frees it with
// its image and blocks. Under the game's lock.
void ClientUnlinkAndFree(KGAMEDATA* game, ClientRecord* client);
void ClientFreeAllForGame(KGAMEDATA* game);

ClientRecord* ClientFindById(KGAMEDATA* game, u32 clientId);
BOOL ClientIsInGame(KGAMEDATA* game, u32 clientId);
// Found: returns with the id-table lock held (end with ClientUnlockTable).
ClientRecord* ClientLockById(u32 clientId);
void ClientUnlockTable();
// 0 found, 1 not.
u32 ClientGetNameById(u32 clientId, char* outName);
u32 ClientGetIdByName(const char* name);
u32 ClientGetNameByName(const char* name, char* outName);
u32 ClientCountExpansionCharacters();
BOOL ClientHasState(u32 clientId, u32 state);
// The handle of the game of the record with the id, or 0 (under the id-table lock).
u32 ClientGetGameHandleById(u32 clientId);
ClientRecord* ClientGetFirstInGame(KGAMEDATA* game);
ClientRecord* ClientGetNextInGame(ClientRecord* client);

// Player unit and target.
Unit* ClientGetPlayerUnit(ClientRecord* client, BOOL trustCache);
void ClientSetPlayerUnit(ClientRecord* client, Unit* unit);
void ClientSetUnitHeld(ClientRecord* client);
// While its unit is held (before its placing, between acts) the client does
// not have its player: what it must know of it goes at the placing.
BOOL ClientIsUnitHeld(const ClientRecord* client);
void ClientSetTarget(ClientRecord* client, Unit* unit);

// Accessors; a null client is a broken invariant unless noted.
KGAMEDATA* ClientGetGame(ClientRecord* client);
const char* ClientGetCharName(ClientRecord* client);
void ClientGetAccount(ClientRecord* client, char* out);  // 50 bytes
u32 ClientGetState(ClientRecord* client);
void ClientSetState(ClientRecord* client, u32 state);
u8 ClientGetAct(ClientRecord* client);
void ClientSetAct(ClientRecord* client, u8 act);
u8 ClientGetClass(ClientRecord* client);
void ClientSetClass(ClientRecord* client, u8 nClass);
u16 ClientGetCharFlags(ClientRecord* client);
void ClientSetCharFlags(ClientRecord* client, u16 flags);
void ClientChangeCharFlags(ClientRecord* client, u16 bits, BOOL on);
u16 ClientTestCharFlags(ClientRecord* client, u16 bits);
u8 ClientGetSwitchFlag(ClientRecord* client);
void ClientSetSwitchFlag(ClientRecord* client, u8 on);
u16 ClientGetHeaderWord(ClientRecord* client);
void ClientSetHeaderWord(ClientRecord* client, u16 word);
// Copies bounded by the fields: the tag keeps up to 4 characters (terminated
// when shorter), the text 27 and its end.
void ClientGetHeaderTag(ClientRecord* client, char* out);  // 4 bytes
void ClientSetHeaderTag(ClientRecord* client, const char* tag);
void ClientGetHeaderText(ClientRecord* client, char* out);  // 28 bytes
void ClientSetHeaderText(ClientRecord* client, const char* text);
void ClientGetHeaderBytes(ClientRecord* client, u8* out);  // 3 bytes
void ClientSetHeaderBytes(ClientRecord* client, const u8* bytes);
u32 ClientGetEnterItem(ClientRecord* client);
void ClientSetEnterItem(ClientRecord* client, u32 itemId);
u32 ClientGetEnterValue(ClientRecord* client);
void ClientSetEnterValue(ClientRecord* client, u32 value);
u8* ClientGetPlayerBlock(ClientRecord* client);
void ClientSetSaveCheck(ClientRecord* client, u32 check);
i32 ClientGetReservedId(ClientRecord* client);
void ClientSetReservedId(ClientRecord* client, i32 id);
i32 ClientGetLostExperience(ClientRecord* client);
void ClientSetLostExperience(ClientRecord* client, i32 value);
// Slots above 15 are ignored (the getter leaves the outputs alone); a null
// client does nothing.
void ClientGetHotKey(ClientRecord* client, u32 slot, i16* outSkill, u8* outSide, u32* outItem);
void ClientSetHotKey(ClientRecord* client, u32 slot, i16 skill, u8 side, u32 item);
void ClientSetArenaFlag(ClientRecord* client, BOOL on);
BOOL ClientGetArenaFlag(ClientRecord* client);
void ClientSetHostFlag(ClientRecord* client);
BOOL ClientIsHost(ClientRecord* client);

// The character image held for the client.
// One uploaded chunk: 1 complete, 0 partial or no record, -1 refused (a chunk
// past the total; a total of 0, 8192 or more, or not the first chunk's; a
// chunk while no upload is open): the partial image is freed, nothing written.
i32 ClientAppendUpload(u32 clientId, const u8* data, u32 length, u32 totalSize, u32 value);
void ClientSetSaveImage(ClientRecord* client, const u8* data, u32 length);
void ClientFreeSaveImage(ClientRecord* client);
void ClientMarkSavePending(ClientRecord* client);
BOOL ClientIsSavePending(ClientRecord* client);
u8* ClientGetSaveImage(ClientRecord* client);
u32 ClientGetSaveImageSize(ClientRecord* client);
u32 ClientGetSaveCheck(ClientRecord* client);

// Pings, limits, progression.
void ClientRecordPing(u32 clientId, u32 clientTick, u32 extra);
void ClientStampAction(KGAMEDATA* game, Unit* playerUnit);
BOOL ClientIsActionLimited(KGAMEDATA* game, Unit* playerUnit);
void ClientRaiseProgression(ClientRecord* client, u8 act, u8 difficulty);

// Removing a client and checking a join.
// Removes a client of the game (game locked): with saveFirst 1 the leaving
// character is saved and, when that worked, every other one; the playing
// clients are told (0x5C), the player unit leaves the world and the rooms
// around the view room, the record and its blocks are freed. A client no
// longer in the game's list does nothing.
void ClientRemove(KGAMEDATA* game, u32 clientId, BOOL saveFirst);
// Join codes of the connection checks.
inline constexpr u32 CLIENT_JOIN_REFUSED = 6;
inline constexpr u32 CLIENT_JOIN_FULL = 15;
inline constexpr u32 CLIENT_JOIN_BAD_VERSION = 16;
inline constexpr u32 CLIENT_JOIN_VERSION = 14;
inline constexpr u32 CLIENT_JOIN_BAD_SAVE = 14;             // the image fails its checks
inline constexpr u32 CLIENT_JOIN_SOFTCORE = 19;             // in a hardcore game
inline constexpr u32 CLIENT_JOIN_HARDCORE = 20;             // in a game without hardcore
inline constexpr u32 CLIENT_JOIN_DEAD_HARDCORE = 21;
inline constexpr u32 CLIENT_JOIN_NEEDS_EXPANSION = 23;      // a classic character in an expansion game
inline constexpr u32 CLIENT_JOIN_NOT_EXPANSION_GAME = 24;   // an expansion class or character in a classic game
inline constexpr u8 CLIENT_CLASSIC_CLASSES = 5;
// Loads or creates the client's character (loadFlag as the loader takes it)
// and checks it against the game: 0, or a join code (no player kept). The
// player is not placed yet and the client is told nothing of it.
u32 ClientAddPlayerToGame(ClientRecord* client, KGAMEDATA* game, BOOL loadFlag);
// Puts the added player into the client's act (which must exist): without a
// room at the entry of the act's town. Starts the client's view there, and
// once the player exists on the client sends it all of its own player.
void ClientPlacePlayerInAct(ClientRecord* client, Unit* unit, KGAMEDATA* game, GameRoom* room, i32 x, i32 y);
// 1 when a terminator lies among the first limit bytes (0 for limit <= 0).
BOOL StrIsTerminatedWithin(const char* text, i32 limit);
// A join into a game hosted for others: 0, or 6 (game not 1, none, or not
// lockable), 16 (version), 15 (8 clients), 6 (name short, unterminated in 16
// bytes, or a client's of the game), in this order; under the game's lock.
u32 SrvCheckJoinRequest(u16 gameNumber, u32 version, const char* name);
