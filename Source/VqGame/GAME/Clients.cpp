/*
 * Keeps the record of each connection in a game, from its creation through the loading and placing
 * of its player to its removal. A record hangs on three chains at once: its game's own list and
 * two global hash tables, by connection id and by name, each table under its own lock.
 * ClientListsInit has to run first, since until then ClientCreate makes nothing and the table
 * lookups find nothing. ClientAddPlayerToGame then loads and checks the character,
 * ClientPlacePlayerInAct puts it into the world and tells the client about it, and ClientRemove
 * undoes it all. Uploads and pings arrive by connection id and work on the record under its game's
 * lock.
 */
#include "VqGame/GAME/Clients.h"


#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "Platform/PlatLock.h"
#include "Tessel/KStr.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Overlay.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Arena.h"
#include "VqGame/GAME/CCmd.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/Level.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/PLAYER/PlrModes.h"
#include "VqGame/PLAYER/PlrMsg.h"
#include "VqGame/PLAYER/PlrSave.h"
#include "VqGame/PLAYER/PlrSave2.h"
#include "VqGame/PLAYER/PlrTrade.h"
#include "VqGame/PLAYER/Pets.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/QUESTS/A5Scripts.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/UNIT/Party.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitProxy.h"

namespace {

// The chain links live in the records themselves, so linking allocates nothing. Each lock guards
// its own array and chains, and no function here takes one while it holds the other; keep it so,
// or two threads could wait for each other.
struct ClientTables {
  PlatCritSect idLock;
  PlatCritSect nameLock;
  ClientRecord* byId[CLIENT_TABLE_BUCKETS] = {};
  ClientRecord* byName[CLIENT_TABLE_BUCKETS] = {};
};
ClientTables gTables;
// Tested before the tables are used by the lookups and by ClientCreate. ClientListsFree merely
// lowers it: records and chains stay as they are, because the records belong to their games'
// pools.
std::atomic<bool> gReady{false};

// The mask stands in for a modulo, which needs a power of two as the bucket count. With 256
// buckets, for instance, id 0x105 would land in bucket 5.
u32 IdBucket(u32 clientId) { return clientId & (CLIENT_TABLE_BUCKETS - 1); }

// A 16-bit hash of the upper-cased name over its 16 characters.
u32 NameBucket(const char* name) {
  // Each step is h * 33 + c, cut to 16 bits. "ab" and "AB" both give 65, then 65 * 33 + 66 = 2211.
  u32 h = 0;
  for (u32 i = 0; i < CLIENT_NAME_SIZE && name[i]; ++i) {
    u8 c = static_cast<u8>(name[i]);
    // Folding the case has to agree with SameName, which ignores it. Otherwise two spellings of
    // one name would fall into different chains and a lookup would miss the record.
    if (c >= 'a' && c <= 'z') c = static_cast<u8>(c - 32);
    h = ((h << 5) + h + c) & 0xFFFF;
  }
  return h & (CLIENT_TABLE_BUCKETS - 1);
}

bool SameName(const char* a, const char* b) { return KStrCompareNoCase(a, b, CLIENT_NAME_SIZE) == 0; }

ClientRecord* Need(ClientRecord* client) {
  if (!client) ERROR_HALT(__LINE__);
  return client;
}

// The caller holds idLock. New records go in at the head, so with two records of one id the newer
// is found.
ClientRecord* FindByIdLocked(u32 clientId) {
  for (ClientRecord* c = gTables.byId[IdBucket(clientId)]; c; c = c->pNextById)
    if (c->nClientId == clientId) return c;
  return nullptr;
}

ClientRecord* FindByNameLocked(const char* name) {
  for (ClientRecord* c = gTables.byName[NameBucket(name)]; c; c = c->pNextByName)
    if (SameName(c->szName, name)) return c;
  return nullptr;
}

// The member pointer picks which of the three chains is walked. Going by the address of each link
// lets the head be removed like any other entry; a client that is not on the chain changes
// nothing.
template <typename T>
void UnlinkFrom(T** head, ClientRecord* client, ClientRecord* ClientRecord::*next) {
  for (ClientRecord** p = head; *p; p = &((*p)->*next)) {
    if (*p == client) {
      *p = client->*next;
      client->*next = nullptr;
      return;
    }
  }
}

}  // namespace

void ClientListsInit() {
  {
    PlatCritSectLock a(gTables.idLock);
    std::memset(gTables.byId, 0, sizeof(gTables.byId));
  }
  {
    PlatCritSectLock b(gTables.nameLock);
    std::memset(gTables.byName, 0, sizeof(gTables.byName));
  }
  // Raised last, so a thread that sees it true finds the tables already cleared.
  gReady.store(true);
}

void ClientListsFree() { gReady.store(false); }

void ClientListInitForGame(KGAMEDATA* game) {
  // Resets the list without freeing anything, so it suits a game that has no records yet.
  game->pClientList = nullptr;
  game->nClients = 0;
  if (const OutsideHostInterface* host = SrvGetOutsideHost(); host && host->pfnClientListSetUp)
    game->dwHostValue = host->pfnClientListSetUp();
}

ClientRecord* ClientCreate(KGAMEDATA* game, u32 clientId, u8 nClass, const char* name, const char* account) {
  if (!gReady.load() || !game || game->nClients >= GAME_MAX_CLIENTS) return nullptr;
  u8 cls = nClass;
  if (ArenaTestFlag100(game)) {
    // A template number from the client: one that names no row is refused.
    const i32 level = ArenaGetType(game);
    if (!DataTablesCharTemplateExists(nClass, level)) return nullptr;
    // From here on the record carries the template's real class, not the template number the
    // client sent.
    cls = static_cast<u8>(DataTablesGetCharTemplateClass(nClass, level));
  }
  // The record comes from the game's pool and has to go back to the same pool, as both removal
  // paths do.
  auto* c = static_cast<ClientRecord*>(MEM_POOL_ALLOC(game->pMemPool, sizeof(ClientRecord)));
  std::memset(static_cast<void*>(c), 0, sizeof(ClientRecord));
  c->nClientId = clientId;
  // The stamp lies ahead of the present by the grace period. The first ping replaces it with the
  // plain clock value, which ends the grace early.
  c->dwLastActivity = SrvGetTickCount() + CLIENT_ACTIVITY_GRACE_MS;
  c->pGame = game;
  c->nClass = cls;
  KStrCopy(c->szName, name ? name : "", CLIENT_NAME_SIZE);
  KStrCopy(c->szAccount, account ? account : "", CLIENT_ACCOUNT_SIZE);
  c->eClientState.store(CLIENT_STATE_CREATED, std::memory_order_relaxed);
  // A skill of -1 marks an empty slot, which SendOwnPlayer passes over; the zero fill above would
  // have left skill 0 there instead.
  for (ClientHotKey& k : c->aHotKeys) k = ClientHotKey{-1, 0, 0xFFFFFFFFu};

  // No lock is taken for the game's own list, so the caller must keep other threads off the game
  // meanwhile.
  c->pNextInGame = game->pClientList;
  game->pClientList = c;
  {
    // The tables come after the fields are filled, because other threads can find the record as
    // soon as it is linked here.
    PlatCritSectLock lock(gTables.idLock);
    ClientRecord*& head = gTables.byId[IdBucket(clientId)];
    c->pNextById = head;
    head = c;
  }
  {
    // The bucket is worked out again from the name when the record is unlinked, so the name, like
    // the id, must not change while the record is in the tables.
    PlatCritSectLock lock(gTables.nameLock);
    ClientRecord*& head = gTables.byName[NameBucket(c->szName)];
    c->pNextByName = head;
    head = c;
  }
  ++game->nClients;
  return c;
}

// The bare teardown: nothing is saved, no other client is told and the player unit stays as it is.
// ClientRemove is the full leave.
void ClientUnlinkAndFree(KGAMEDATA* game, ClientRecord* client) {
  if (!game || !client) ERROR_HALT(__LINE__);
  UnlinkFrom(&game->pClientList, client, &ClientRecord::pNextInGame);
  // The count is unsigned, so the test keeps it from wrapping below zero.
  if (game->nClients) --game->nClients;
  {
    PlatCritSectLock lock(gTables.idLock);
    UnlinkFrom(&gTables.byId[IdBucket(client->nClientId)], client, &ClientRecord::pNextById);
  }
  {
    PlatCritSectLock lock(gTables.nameLock);
    UnlinkFrom(&gTables.byName[NameBucket(client->szName)], client, &ClientRecord::pNextByName);
  }
  if (client->pSaveImage) MEM_POOL_FREE(game->pMemPool, client->pSaveImage);
  ClientQueueFreeAll(client);
  MEM_POOL_FREE(game->pMemPool, client);
}

// Each pass takes the head off the list, so the loop ends once the list is empty.
void ClientFreeAllForGame(KGAMEDATA* game) {
  while (game->pClientList) ClientUnlinkAndFree(game, game->pClientList);
}

ClientRecord* ClientFindById(KGAMEDATA* game, u32 clientId) {
  if (!game) ERROR_HALT(__LINE__);
  for (ClientRecord* c = game->pClientList; c; c = c->pNextInGame)
    if (c->nClientId == clientId) return c;
  return nullptr;
}

// A null game answers 0 here, where ClientFindById would halt.
BOOL ClientIsInGame(KGAMEDATA* game, u32 clientId) { return game && ClientFindById(game, clientId) ? 1 : 0; }

// On success the id table stays locked and the caller must end with ClientUnlockTable; on null
// nothing is held and it must not be called. While the lock is held the record cannot leave the
// table, and so is not freed by the removal paths, which unlink it there first.
ClientRecord* ClientLockById(u32 clientId) {
  if (!gReady.load()) return nullptr;
  gTables.idLock.Enter();
  ClientRecord* c = FindByIdLocked(clientId);
  if (!c) gTables.idLock.Leave();
  return c;
}

void ClientUnlockTable() { gTables.idLock.Leave(); }

// Answers 0 when found and 1 when not, the reverse of the BOOL functions. The whole name field is
// copied, so outName needs room for CLIENT_NAME_SIZE bytes.
u32 ClientGetNameById(u32 clientId, char* outName) {
  if (!gReady.load()) return 1;
  PlatCritSectLock lock(gTables.idLock);
  ClientRecord* c = FindByIdLocked(clientId);
  if (!c) return 1;
  if (outName) std::memcpy(outName, c->szName, CLIENT_NAME_SIZE);
  return 0;
}

u32 ClientGetIdByName(const char* name) {
  if (!gReady.load() || !name) return 0;
  PlatCritSectLock lock(gTables.nameLock);
  ClientRecord* c = FindByNameLocked(name);
  return c ? c->nClientId : 0;
}

// The search ignores case, so what comes back is the spelling stored in the record, which may
// differ from the one asked for.
u32 ClientGetNameByName(const char* name, char* outName) {
  if (!gReady.load() || !name) return 1;
  PlatCritSectLock lock(gTables.nameLock);
  ClientRecord* c = FindByNameLocked(name);
  if (!c) return 1;
  if (outName) std::memcpy(outName, c->szName, CLIENT_NAME_SIZE);
  return 0;
}

// A record is linked once in the id table, so walking all its buckets counts across all games
// without locking any of them.
u32 ClientCountExpansionCharacters() {
  if (!gReady.load()) return 0;
  PlatCritSectLock lock(gTables.idLock);
  u32 n = 0;
  for (ClientRecord* head : gTables.byId)
    for (ClientRecord* c = head; c; c = c->pNextById)
      if (c->wCharFlags.load(std::memory_order_relaxed) & CHAR_FLAG_EXPANSION) ++n;
  return n;
}

BOOL ClientHasState(u32 clientId, u32 state) {
  if (!gReady.load()) return 0;
  PlatCritSectLock lock(gTables.idLock);
  ClientRecord* c = FindByIdLocked(clientId);
  return c && c->eClientState.load(std::memory_order_relaxed) == state ? 1 : 0;
}

// Hands out a handle and not the game pointer, since the game may be freed once the table lock is
// left. The caller locks the handle and must expect that to fail.
u32 ClientGetGameHandleById(u32 clientId) {
  if (!gReady.load()) return 0;
  PlatCritSectLock lock(gTables.idLock);
  // A record in the table belongs to a game that is not yet freed.
  ClientRecord* c = FindByIdLocked(clientId);
  return c ? SrvGameHandle(c->pGame) : 0;
}

ClientRecord* ClientGetFirstInGame(KGAMEDATA* game) { return game ? game->pClientList : nullptr; }
// Read the next record before removing the current one, as removal frees it.
ClientRecord* ClientGetNextInGame(ClientRecord* client) { return Need(client)->pNextInGame; }

// ---------------------------------------------------------------------------
// Player unit and target

Unit* ClientGetPlayerUnit(ClientRecord* client, BOOL trustCache) {
  Need(client);
  // A held unit, or a caller that trusts the cache, gets the stored pointer without a lookup.
  // Otherwise the unit is looked up again by type and id, and a unit that is gone clears the
  // cache, so a stale pointer is not handed out.
  if ((client->dwClientFlags & CLIENT_FLAG_UNIT_HELD) || trustCache) return client->pPlayerUnit;
  if (!client->pPlayerUnit) return nullptr;
  Unit* u = SUnitFindUnit(client->pGame, client->nPlayerUnitType, client->nPlayerUnitId);
  if (!u) client->pPlayerUnit = nullptr;
  return u;
}

void ClientSetPlayerUnit(ClientRecord* client, Unit* unit) {
  Need(client);
  if (!unit) {
    // Type and id keep their old values; ClientGetPlayerUnit tests the pointer before it uses
    // them.
    client->pPlayerUnit = nullptr;
    return;
  }
  client->nPlayerUnitType = UnitGetType(unit);
  client->nPlayerUnitId = UnitGetId(unit);
  client->pPlayerUnit = unit;
}

void ClientSetUnitHeld(ClientRecord* client) { Need(client)->dwClientFlags |= CLIENT_FLAG_UNIT_HELD; }
BOOL ClientIsUnitHeld(const ClientRecord* client) { return client && (client->dwClientFlags & CLIENT_FLAG_UNIT_HELD); }

// The target is kept as type and id, not as a pointer, so a unit removed later leaves nothing
// dangling. The flag tells whether the pair counts.
void ClientSetTarget(ClientRecord* client, Unit* unit) {
  Need(client);
  if (!unit) {
    client->dwClientFlags &= ~CLIENT_FLAG_TARGET;
    return;
  }
  client->nTargetUnitType = UnitGetType(unit);
  client->nTargetUnitId = UnitGetId(unit);
  client->dwClientFlags |= CLIENT_FLAG_TARGET;
}

// ---------------------------------------------------------------------------
// Accessors

KGAMEDATA* ClientGetGame(ClientRecord* client) { return Need(client)->pGame; }
const char* ClientGetCharName(ClientRecord* client) { return Need(client)->szName; }
void ClientGetAccount(ClientRecord* client, char* out) { KStrCopy(out, Need(client)->szAccount, CLIENT_ACCOUNT_SIZE); }
u32 ClientGetState(ClientRecord* client) { return Need(client)->eClientState.load(std::memory_order_relaxed); }
void ClientSetState(ClientRecord* client, u32 state) {
  Need(client)->eClientState.store(state, std::memory_order_relaxed);
}
u8 ClientGetAct(ClientRecord* client) { return Need(client)->nAct; }
void ClientSetAct(ClientRecord* client, u8 act) {
  if (act >= GAME_ACTS) ERROR_HALT(__LINE__);
  Need(client)->nAct = act;
}
u8 ClientGetClass(ClientRecord* client) { return Need(client)->nClass; }
void ClientSetClass(ClientRecord* client, u8 nClass) { Need(client)->nClass = nClass; }
u16 ClientGetCharFlags(ClientRecord* client) { return Need(client)->wCharFlags.load(std::memory_order_relaxed); }
void ClientSetCharFlags(ClientRecord* client, u16 flags) {
  Need(client)->wCharFlags.store(flags, std::memory_order_relaxed);
}
// Reads and writes in two steps, so changes to one client's flags must not run at the same time.
// With flags 0x24, turning bits 0x04 off leaves 0x20.
void ClientChangeCharFlags(ClientRecord* client, u16 bits, BOOL on) {
  const u16 f = ClientGetCharFlags(client);
  ClientSetCharFlags(client, static_cast<u16>(on ? (f | bits) : (f & ~bits)));
}
u16 ClientTestCharFlags(ClientRecord* client, u16 bits) { return static_cast<u16>(ClientGetCharFlags(client) & bits); }
u8 ClientGetSwitchFlag(ClientRecord* client) { return Need(client)->nSwitchFlag; }
void ClientSetSwitchFlag(ClientRecord* client, u8 on) { Need(client)->nSwitchFlag = on; }
u16 ClientGetHeaderWord(ClientRecord* client) { return Need(client)->wHeaderWord; }
void ClientSetHeaderWord(ClientRecord* client, u16 word) { Need(client)->wHeaderWord = word; }
void ClientGetHeaderTag(ClientRecord* client, char* out) {
  // Copies the whole field. A tag that fills it has no terminator, so out is not always a C
  // string.
  std::memcpy(out, Need(client)->szHeaderTag, sizeof(client->szHeaderTag));
}
void ClientSetHeaderTag(ClientRecord* client, const char* tag) {
  // Up to 4 characters, terminated when shorter.
  std::memset(Need(client)->szHeaderTag, 0, sizeof(client->szHeaderTag));
  for (u32 i = 0; tag && i < sizeof(client->szHeaderTag) && tag[i]; ++i) client->szHeaderTag[i] = tag[i];
}
void ClientGetHeaderText(ClientRecord* client, char* out) {
  KStrCopy(out, Need(client)->szHeaderText, sizeof(client->szHeaderText));
}
void ClientSetHeaderText(ClientRecord* client, const char* text) {
  KStrCopy(Need(client)->szHeaderText, text ? text : "", sizeof(client->szHeaderText));
}
void ClientGetHeaderBytes(ClientRecord* client, u8* out) {
  std::memcpy(out, Need(client)->anHeaderBytes, sizeof(client->anHeaderBytes));
}
// Bytes must point to as many bytes as the field holds; unlike the text setters, this one does not
// take null.
void ClientSetHeaderBytes(ClientRecord* client, const u8* bytes) {
  std::memcpy(Need(client)->anHeaderBytes, bytes, sizeof(client->anHeaderBytes));
}
u32 ClientGetEnterItem(ClientRecord* client) { return Need(client)->nEnterItemId; }
void ClientSetEnterItem(ClientRecord* client, u32 itemId) { Need(client)->nEnterItemId = itemId; }
u32 ClientGetEnterValue(ClientRecord* client) { return Need(client)->dwEnterValue; }
void ClientSetEnterValue(ClientRecord* client, u32 value) { Need(client)->dwEnterValue = value; }
u8* ClientGetPlayerBlock(ClientRecord* client) { return Need(client)->abPlayerBlock; }
void ClientSetSaveCheck(ClientRecord* client, u32 check) { Need(client)->dwSaveCheck = check; }
i32 ClientGetReservedId(ClientRecord*) { return -1; }
void ClientSetReservedId(ClientRecord*, i32) {}
i32 ClientGetLostExperience(ClientRecord* client) { return Need(client)->nLostExperience; }
void ClientSetLostExperience(ClientRecord* client, i32 value) {
  if (value < 0) ERROR_HALT(__LINE__);
  Need(client)->nLostExperience = value;
}

void ClientGetHotKey(ClientRecord* client, u32 slot, i16* outSkill, u8* outSide, u32* outItem) {
  // The outputs are left untouched here, so callers give them defaults first, as SendOwnPlayer
  // does.
  if (!client || slot >= CLIENT_HOT_KEYS) return;
  const ClientHotKey& k = client->aHotKeys[slot];
  if (outSkill) *outSkill = k.nSkill;
  if (outSide) *outSide = k.nSide;
  if (outItem) *outItem = k.dwItemId;
}

void ClientSetHotKey(ClientRecord* client, u32 slot, i16 skill, u8 side, u32 item) {
  // Slots come from character files: one past the sixteen is ignored.
  if (!client || slot >= CLIENT_HOT_KEYS) return;
  client->aHotKeys[slot] = ClientHotKey{skill, side, item};
}

void ClientSetArenaFlag(ClientRecord* client, BOOL on) {
  Need(client);
  if (on) {
    // The scores go out only on the change from off to on; setting the flag again sends nothing.
    if (!(client->dwClientFlags & CLIENT_FLAG_ARENA)) ArenaSendAllScores(client->pGame, client);
    client->dwClientFlags |= CLIENT_FLAG_ARENA;
  } else {
    client->dwClientFlags &= ~CLIENT_FLAG_ARENA;
  }
}
BOOL ClientGetArenaFlag(ClientRecord* client) { return (Need(client)->dwClientFlags & CLIENT_FLAG_ARENA) ? 1 : 0; }
void ClientSetHostFlag(ClientRecord* client) { Need(client)->dwClientFlags |= CLIENT_FLAG_HOST; }
BOOL ClientIsHost(ClientRecord* client) { return (Need(client)->dwClientFlags & CLIENT_FLAG_HOST) ? 1 : 0; }

// ---------------------------------------------------------------------------
// Character image


namespace {

// The record of the id in a locked game: the game is found under the
// id-table lock, which is left before the game lock is taken, and the record
// is then found again. Null (nothing locked) when either is gone.
ClientRecord* LockClientGame(u32 clientId, KGAMEDATA** outGame) {
  const u32 handle = ClientGetGameHandleById(clientId);
  if (!handle) return nullptr;
  KGAMEDATA* game = SrvLockGame(handle);
  if (!game) return nullptr;
  ClientRecord* c = ClientFindById(game, clientId);
  if (!c) {
    SrvUnlockGame(game);
    return nullptr;
  }
  *outGame = game;
  // The game stays locked on success, so each way out of the caller has to pass SrvUnlockGame.
  return c;
}

// Frees an upload that is still under way. An image that is complete, or waiting to be sent, is
// kept.
void DropPartialImage(KGAMEDATA* game, ClientRecord* c) {
  if (c->pSaveImage && !(c->dwClientFlags & (CLIENT_FLAG_UPLOAD_DONE | CLIENT_FLAG_SAVE_PENDING))) {
    MEM_POOL_FREE(game->pMemPool, c->pSaveImage);
    c->pSaveImage = nullptr;
    c->nSaveImageSize = 0;
    c->nUploadTotal = 0;
  }
}

}  // namespace

// Answers 1 when the image is complete, 0 when more is expected or the client is gone, and -1 when
// the chunk is refused. With a total of 1000, chunks of 600 and 400 give 0 and then 1; a second
// chunk of 500 exceeds the 400 left and gives -1.
i32 ClientAppendUpload(u32 clientId, const u8* data, u32 length, u32 totalSize, u32) {
  KGAMEDATA* game = nullptr;
  ClientRecord* c = LockClientGame(clientId, &game);
  if (!c) return 0;
  i32 answer = 0;
  const bool open = !(c->dwClientFlags & (CLIENT_FLAG_UPLOAD_DONE | CLIENT_FLAG_SAVE_PENDING));
  const bool first = !c->pSaveImage;
  const bool sameTotal = first || totalSize == c->nUploadTotal;
  // The order matters: the total must match the one first announced before the bytes received are
  // subtracted from it, otherwise the unsigned difference could wrap and let an oversized chunk
  // through.
  if (!open || totalSize == 0 || totalSize >= CLIENT_UPLOAD_LIMIT || !sameTotal || (length && !data) ||
      length > totalSize - (first ? 0 : c->nSaveImageSize)) {
    // One refused chunk throws away those before it, so the client has to begin the upload again.
    DropPartialImage(game, c);
    answer = -1;
  } else {
    if (first) {
      // Room for the whole total is taken with the first chunk, so later chunks are appended
      // without moving the buffer.
      c->pSaveImage = static_cast<u8*>(MEM_POOL_ALLOC(game->pMemPool, totalSize));
      c->nSaveImageSize = 0;
      c->nUploadTotal = totalSize;
    }
    if (length) std::memcpy(c->pSaveImage + c->nSaveImageSize, data, length);
    c->nSaveImageSize += length;
    if (c->nSaveImageSize == totalSize) {
      c->dwClientFlags |= CLIENT_FLAG_UPLOAD_DONE;
      // The check value is taken once, over the whole image, when the last byte has arrived.
      c->dwSaveCheck = PlrSaveFingerprint(c->pSaveImage, totalSize);
      answer = 1;
    }
  }
  SrvUnlockGame(game);
  return answer;
}

void ClientSetSaveImage(ClientRecord* client, const u8* data, u32 length) {
  Need(client);
  PoolSystem* pool = client->pGame->pMemPool;
  // A buffer of the same size is used again. Otherwise the old one is freed before the copy, so
  // data must not point into the current image.
  if (!client->pSaveImage || client->nSaveImageSize != length) {
    if (client->pSaveImage) MEM_POOL_FREE(pool, client->pSaveImage);
    // An empty image still gets one byte, so the pointer is not null and ClientIsSavePending can
    // report it.
    client->pSaveImage = static_cast<u8*>(MEM_POOL_ALLOC(pool, length ? length : 1));
  }
  if (length) std::memcpy(client->pSaveImage, data, length);
  client->nSaveImageSize = length;
}

void ClientFreeSaveImage(ClientRecord* client) {
  Need(client);
  if (client->pSaveImage) MEM_POOL_FREE(client->pGame->pMemPool, client->pSaveImage);
  client->pSaveImage = nullptr;
  // CLIENT_FLAG_UPLOAD_DONE is left as it was: once an upload is complete, ClientAppendUpload goes
  // on refusing chunks for this record.
  client->dwClientFlags &= ~CLIENT_FLAG_SAVE_PENDING;
  client->nSaveImageSize = 0;
  client->nSaveSent = 0;
  client->nSaveSendDelay = 0;
}

void ClientMarkSavePending(ClientRecord* client) {
  Need(client);
  client->dwClientFlags |= CLIENT_FLAG_SAVE_PENDING;
  client->nSaveSendDelay = 5;
  // A save marked again while one is partly sent starts over from zero.
  client->nSaveSent = 0;
}

BOOL ClientIsSavePending(ClientRecord* client) {
  // The flag alone is not enough: without an image there is nothing to send.
  return (Need(client)->dwClientFlags & CLIENT_FLAG_SAVE_PENDING) && client->pSaveImage ? 1 : 0;
}
u8* ClientGetSaveImage(ClientRecord* client) { return Need(client)->pSaveImage; }
u32 ClientGetSaveImageSize(ClientRecord* client) { return Need(client)->nSaveImageSize; }
u32 ClientGetSaveCheck(ClientRecord* client) { return Need(client)->dwSaveCheck; }

// ---------------------------------------------------------------------------
// Pings, limits, progression

void ClientRecordPing(u32 clientId, u32 clientTick, u32 extra) {
  if (KGAMEDATA* game = SrvLockGameOfClient(clientId)) {
    ClientRecord* c = ClientFindById(game, clientId);
    if (c) {
      const u32 now = SrvGetTickCount();
      // The samples form a ring, so their number must be a power of two for the mask. At clock
      // 5000, a client tick of 4900 and an extra of 20 give 80; the unsigned subtraction stays
      // right when the clock wraps.
      c->adwPingSamples[c->nPings & (CLIENT_PING_SAMPLES - 1)] = now - clientTick - extra;
      ++c->nPings;
      // Until the ring has been filled once, the average is taken over the pings counted so far.
      // The 64-bit sum keeps large samples from overflowing.
      const u32 n = c->nPings < CLIENT_PING_SAMPLES ? c->nPings : CLIENT_PING_SAMPLES;
      u64 sum = 0;
      for (u32 i = 0; i < n; ++i) sum += c->adwPingSamples[i];
      c->qwPingAverage = sum / n;
      SCmdSendPong(c);
      c->dwLastActivity = now;
    }
    SrvUnlockGame(game);
    return;
  }
  // Not bound to a game yet: the record's own game lock all the same.
  KGAMEDATA* game = nullptr;
  ClientRecord* c = LockClientGame(clientId, &game);
  if (!c) return;
  const u32 now = SrvGetTickCount();
  const u32 sample = now - clientTick - extra;
  const u64 n = c->nPings;
  // A running average over the first pings: 40 over three pings and a sample of 80 give (40 * 3 +
  // 80) / 4 = 50. Later pings are counted and answered but no longer move it.
  if (n < CLIENT_PREGAME_PINGS) c->qwPingAverage = (c->qwPingAverage * n + sample) / (n + 1);
  ++c->nPings;
  SCmdSendPong(c);
  c->dwLastActivity = now;
  SrvUnlockGame(game);
}

namespace {
ClientRecord* ClientOfPlayer(Unit* playerUnit) {
  ClientRecord* c = SUnitGetClient(playerUnit);
  if (!c) ERROR_HALT(__LINE__);
  return c;
}
// Zero marks a slot never used. With a window of 25, a stamp of frame 100 still blocks at frame
// 125 and is free at 126. Both sides are widened to signed 64 bits so the difference cannot wrap.
bool SlotFree(u32 stamp, i32 frame) {
  return stamp == 0 || static_cast<i64>(frame) - static_cast<i64>(stamp) > CLIENT_ACTION_WINDOW;
}
}  // namespace

// Takes the first free slot. When none is free the action is not recorded, so ask
// ClientIsActionLimited first.
void ClientStampAction(KGAMEDATA* game, Unit* playerUnit) {
  ClientRecord* c = ClientOfPlayer(playerUnit);
  for (u32& s : c->adwActionFrames) {
    if (SlotFree(s, game->nFrame)) {
      s = static_cast<u32>(game->nFrame);
      return;
    }
  }
}

// Limited means that all slots were stamped within the window, so the number of slots is the
// number of actions a window allows.
BOOL ClientIsActionLimited(KGAMEDATA* game, Unit* playerUnit) {
  ClientRecord* c = ClientOfPlayer(playerUnit);
  for (u32 s : c->adwActionFrames)
    if (SlotFree(s, game->nFrame)) return 0;
  return 1;
}

void ClientRaiseProgression(ClientRecord* client, u8 act, u8 difficulty) {
  const u16 flags = ClientGetCharFlags(client);
  // Difficulty and act are packed into one rising number. Difficulty 1 with act 2 is 1 * 5 + 2 = 7
  // for an expansion character and 1 * 4 + 2 = 6 for a classic one.
  const u32 perDifficulty = (flags & CHAR_FLAG_EXPANSION) ? 5 : 4;
  const u32 value = difficulty * perDifficulty + act;
  const u32 current = (flags & CHAR_PROGRESSION_MASK) >> CHAR_PROGRESSION_SHIFT;
  // Progress is not lowered: replaying an earlier act leaves the flags alone.
  if (value < current) return;
  // The value is masked after the shift, so one too large for its field cannot spill into the
  // neighbouring flags.
  ClientSetCharFlags(client, static_cast<u16>((flags & ~CHAR_PROGRESSION_MASK) |
                                              ((value << CHAR_PROGRESSION_SHIFT) & CHAR_PROGRESSION_MASK)));
}

// ---------------------------------------------------------------------------
// Removing a client's player

namespace {

// The save step of a leave: the leaving character, then, when that worked,
// every other character of the game.
void SaveBeforeRemove(KGAMEDATA* game, ClientRecord* leaving) {
  Unit* player = ClientGetPlayerUnit(leaving, 0);
  if (!player || !PlrSaveSaveCharacter(game, player, leaving->szName, 0)) return;
  for (ClientRecord* c = game->pClientList; c; c = c->pNextInGame) {
    if (c == leaving) continue;
    if (Unit* other = ClientGetPlayerUnit(c, 0)) PlrSaveSaveCharacter(game, other, c->szName, 0);
  }
}

// Everything the player unit takes part in, then the unit itself.
void RemovePlayerUnit(KGAMEDATA* game, Unit* player) {
  // Party, quests and trade come first, while the unit still has its room and its client.
  PartyLeave(game, player);
  QuestsTriggerEvent10(game, player);
  PlrTradeOnPlayerLeaving(game, player);
  // The room is fetched before the unit is removed, because it is needed again afterwards and the
  // unit can no longer be asked.
  GameRoom* room = UnitGetRoom(player);
  if (room) DungeonAddRoomPendingEntry(room, player->eType, player->dwUnitId);
  // The link to the record is cut before the removal, so nothing that runs in it reaches the
  // client through the unit.
  SUnitSetClient(player, nullptr);
  SUnitRemove(game, player);
  if (room) {
    // Null as the second room means the player goes nowhere: it leaves this room and level without
    // entering others.
    DungeonMovePlayerRoom(room, nullptr);
    DungeonMovePlayerLevel(room, nullptr);
  }
}

void LeaveViewRooms(ClientRecord* client) {
  GameRoom** rooms = nullptr;
  u32 count = 0;
  // The client is taken off the view room's whole neighbourhood, not off that room alone.
  DungeonGetAdjacentRooms(client->pViewRoom, &rooms, &count);
  for (u32 i = 0; i < count; ++i)
    if (rooms[i]) RoomRemoveClient(rooms[i], ClientRoomHandle(client));
  client->pViewRoom = nullptr;
}

}  // namespace

void ClientRemove(KGAMEDATA* game, u32 clientId, BOOL saveFirst) {
  if (!game) ERROR_HALT(__LINE__);
  // A client already removed (the host's leave took it, then its connection
  // reported the loss) has nothing left to undo.
  ClientRecord* client = ClientFindById(game, clientId);
  if (!client) return;
  // Saving comes before any unlinking, as it needs the record in the game's list and the unit in
  // the world. Only the exact value 1 asks for it.
  if (saveFirst == 1) SaveBeforeRemove(game, client);

  Unit* player = ClientGetPlayerUnit(client, 0);
  {
    // The id table goes first, so other threads can no longer reach by id a record that is about
    // to be freed. A caller still holding ClientLockById makes this wait.
    PlatCritSectLock lock(gTables.idLock);
    UnlinkFrom(&gTables.byId[IdBucket(clientId)], client, &ClientRecord::pNextById);
  }
  UnlinkFrom(&game->pClientList, client, &ClientRecord::pNextInGame);
  {
    PlatCritSectLock lock(gTables.nameLock);
    UnlinkFrom(&gTables.byName[NameBucket(client->szName)], client, &ClientRecord::pNextByName);
  }

  // Sent once the leaver is off the game's list but while its record still names the player unit,
  // whose id the message carries.
  SrvTellPlayerGone(game, client);
  if (player) {
    NpcProxyPlayerLeftGame(game, player);
    RemovePlayerUnit(game, player);
  }
  client->pPlayerUnit = nullptr;
  // The rooms hold this client's handle, so they have to let go of it before the record is freed.
  if (client->pViewRoom) LeaveViewRooms(client);

  if (client->pSaveImage) MEM_POOL_FREE(game->pMemPool, client->pSaveImage);
  ClientQueueFreeAll(client);
  MEM_POOL_FREE(game->pMemPool, client);
  if (game->nClients) --game->nClients;
}

BOOL StrIsTerminatedWithin(const char* text, i32 limit) {
  // The search stops at limit bytes, so text without a terminator is not read past them.
  if (!text || limit <= 0) return 0;
  return std::memchr(text, 0, static_cast<size_t>(limit)) ? 1 : 0;
}

// Answers 0 when the join may go on, else the code to send. Only game number 1 is accepted.
u32 SrvCheckJoinRequest(u16 gameNumber, u32 version, const char* name) {
  if (gameNumber != 1) return CLIENT_JOIN_REFUSED;
  const u32 handle = SrvGetGameHandle(gameNumber);
  KGAMEDATA* game = handle ? SrvLockGame(handle) : nullptr;
  if (!game) return CLIENT_JOIN_REFUSED;
  u32 code = 0;
  // The first check that fails decides the code: version, then room in the game, then the name.
  // The name's terminator is tested before strlen runs, which would otherwise read on past the
  // field. Names under two characters are refused.
  if (version != CLIENT_JOIN_VERSION) {
    code = CLIENT_JOIN_BAD_VERSION;
  } else if (game->nClients >= GAME_MAX_CLIENTS) {
    code = CLIENT_JOIN_FULL;
  } else if (!name || !StrIsTerminatedWithin(name, CLIENT_NAME_SIZE) || std::strlen(name) < 2) {
    code = CLIENT_JOIN_REFUSED;
  } else {
    // A name already playing in this game is refused whatever its case; the loop stops at the
    // first match.
    for (ClientRecord* c = game->pClientList; c && !code; c = c->pNextInGame)
      if (SameName(c->szName, name)) code = CLIENT_JOIN_REFUSED;
  }
  SrvUnlockGame(game);
  return code;
}

// ---------------------------------------------------------------------------
// Adding a client's player

namespace {

constexpr u32 kFlagExHasItems = 0x1;
constexpr u32 kFlagExSendItemStates = 0x200000;
constexpr u8 kIdLevelListMask = 0x5F;
constexpr u8 kSideLeft = 1;
constexpr u8 kSideRight = 0;

// The character against the game's settings: 0 or the join code.
u32 CheckCharacterForGame(KGAMEDATA* game, ClientRecord* client) {
  // The order decides which code the player sees. A dead hardcore character gets the code for
  // being dead even in a softcore game, because that test comes before the mode is compared.
  const u16 flags = ClientGetCharFlags(client);
  const bool expansion = flags & CHAR_FLAG_EXPANSION;
  const bool hardcore = flags & CHAR_FLAG_HARDCORE;
  const bool hardcoreGame = ArenaGetFlags(game) & GAME_FLAG_HARDCORE;
  if (expansion && !game->bExpansion) return CLIENT_JOIN_NOT_EXPANSION_GAME;
  if (!expansion && game->bExpansion) return CLIENT_JOIN_NEEDS_EXPANSION;
  if (hardcore && (flags & CHAR_FLAG_DIED)) return CLIENT_JOIN_DEAD_HARDCORE;
  if (hardcore && !hardcoreGame) return CLIENT_JOIN_HARDCORE;
  if (!hardcore && hardcoreGame) return CLIENT_JOIN_SOFTCORE;
  return 0;
}

void SendChangedStats(Unit* player) { StatsForEachChanged(player, player, PlrMsgSendStat); }

// What the client must know about its own player before the world is shown.
// It goes once the player exists on the client (after its 0x59), which names
// it its own first: the stats, skills and states of a unit the client does
// not have would be lost there.
void SendOwnPlayer(KGAMEDATA* game, ClientRecord* client, Unit* player) {
  ClientSendOwnUnit(client, player);
  SCmdSendDword(client, kIdLevelListMask, PlayerGetLevelListMask(player));
  SendChangedStats(player);
  // The loaded skill levels: the client's player starts with its class's.
  SCmdSendSkillList(client, player);
  if (UnitTestFlagEx(player, kFlagExHasItems)) {
    InvModeSendPlayerItems(game, player, client, nullptr);
    player->dwFlagsEx |= kFlagExSendItemStates;
  }
  for (u32 slot = 0; slot < CLIENT_HOT_KEYS; ++slot) {
    i16 skill = -1;
    u8 side = 0;
    u32 item = 0;
    ClientGetHotKey(client, slot, &skill, &side, &item);
    // An empty slot holds -1 and is skipped, and a number past the skill table names no skill and
    // is not sent.
    if (skill >= 0 && skill < sgtDataTables.nNumSkills)
      SCmdSendHotKey(client, static_cast<u8>(slot), static_cast<u16>(skill), side, item);
  }
  if (auto* data = static_cast<PlayerData*>(player->uTypeData)) {
    SCmdSendActiveSkill(client, UNIT_PLAYER, player->dwUnitId, kSideLeft, static_cast<u16>(data->nLeftSkill),
                        data->dwLeftSkillOwner);
    SCmdSendActiveSkill(client, UNIT_PLAYER, player->dwUnitId, kSideRight, static_cast<u16>(data->nRightSkill),
                        data->dwRightSkillOwner);
  }
  // A second pass, for stats that changed since the first one above.
  SendChangedStats(player);
  PlrModesSendPlayerState(game, player, client, 1);
  // Fills the client's status block with what it now knows.
  PlrMsgUpdatePlayerStatus(player, player, 1);
}

}  // namespace

// Answers 0 or a join code, and on each failure the record's player pointer is null. The held flag
// stays set until the player is placed.
u32 ClientAddPlayerToGame(ClientRecord* client, KGAMEDATA* game, BOOL loadFlag) {
  if (!client || !game) ERROR_HALT(__LINE__);
  // Held from the start, so a request for the player during the load gets the stored pointer and
  // no lookup by an id that is not set yet.
  client->dwClientFlags |= CLIENT_FLAG_UNIT_HELD;
  if (!game->bExpansion && client->nClass >= CLIENT_CLASSIC_CLASSES) {
    SrvLog(6, "[PLAYER CREATE]  ClientAddPlayerToGame()  Error Creating:%s  Error:%d=%s", client->szName,
           CLIENT_JOIN_NOT_EXPANSION_GAME, "nError");
    client->pPlayerUnit = nullptr;
    return CLIENT_JOIN_NOT_EXPANSION_GAME;
  }
  Unit* player = nullptr;
  const u32 loaded = PlrSaveLoadForClient(game, client, client->szName, loadFlag, &player);
  // A load that reports success but yields no unit counts as refused, so 0 is not returned without
  // a player.
  if (loaded != 0 || !player) {
    const u32 code = loaded ? loaded : CLIENT_JOIN_REFUSED;
    SrvLog(6, "[PLAYER LOAD]  ClientAddPlayerToGame()  Error Loading:%s  Error:%d=%s", client->szName,
           static_cast<i32>(code), "nError");
    client->pPlayerUnit = nullptr;
    return code;
  }
  ClientSetPlayerUnit(client, player);
  ClientSetUnitHeld(client);
  if (const u32 code = CheckCharacterForGame(game, client)) {
    // The refused character leaves nothing in the game.
    SUnitSetClient(player, nullptr);
    SUnitRemove(game, player);
    client->pPlayerUnit = nullptr;
    return code;
  }
  // Given only after the checks, so a refused character does not get the bonus.
  if (game->bExpansion) A5Q3ApplyResistBonus(game, player);
  return 0;
}

// ---------------------------------------------------------------------------
// Placing the player in its act

namespace {

constexpr i32 kSkillGolemFromItem = 90;
constexpr u32 kNoEnterItem = 0xFFFFFFFFu;

// A player that left with an item golem gets it summoned again.
void RestoreItemGolem(KGAMEDATA* game, ClientRecord* client, Unit* player) {
  const u32 itemId = client->nEnterItemId;
  // The id is used up before any of the checks, so a later placement does not summon the golem a
  // second time.
  client->nEnterItemId = kNoEnterItem;
  if (itemId == 0 || itemId == kNoEnterItem) return;
  Unit* item = SUnitFindUnit(game, UNIT_ITEM, itemId);
  // The item must still be in the game and the player must have the skill; otherwise the golem is
  // quietly left out.
  if (!item || !SkillsGetUnitSkill(player, kSkillGolemFromItem)) return;
  // The item takes the player's position and becomes its target before the skill starts, so the
  // skill finds it there.
  UnitSetStaticX(item, UnitGetX(player));
  UnitSetStaticY(item, UnitGetY(player));
  UnitSetTargetUnit(player, item);
  SkillsStartSkill(game, player, kSkillGolemFromItem, SkillsGetUnitSkillLevel(player, kSkillGolemFromItem), 0);
}

}  // namespace

void ClientPlacePlayerInAct(ClientRecord* client, Unit* unit, KGAMEDATA* game, GameRoom* room, i32 x, i32 y) {
  if (!client || !unit || !game) return;
  const u8 act = ClientGetAct(client);
  WorldAct* record = act < GAME_ACTS ? game->apActs[act] : nullptr;
  // The act has to exist before this call; placing does not create it.
  if (!record) ERROR_HALT(__LINE__);
  if (!room) {
    // Players entering together take squares apart, each with a way out; a
    // town crowded past that takes the entry's first free square.
    room = LevelFindEntrySquare(record, ActGetTownLevelId(record), 0, unit, &x, &y);
    if (!room) room = DungeonFindLevelEntryPosition(record, ActGetTownLevelId(record), 0, &x, &y, UnitGetSizeX(unit));
    if (!room) ERROR_HALT(__LINE__);
    // The entry room first, so the client can show where it stands.
    RoomCoords coords{};
    DungeonGetRoomCoords(room, &coords);
    SCmdSendLoadRoom(client, static_cast<u8>(DungeonGetLevelId(room)), static_cast<u16>(coords.nTileX),
                     static_cast<u16>(coords.nTileY));
  }
  // The view room is set before the player is announced below, since the client needs the rooms
  // first.
  ClientSetViewRoom(client, room);
  // A loaded character waits in the store for its act.
  if (SUnitFindUnit(game, unit->eType, unit->dwUnitId) == unit) SUnitReenterWorld(game, unit, room, x, y);
  else SUnitPlaceInWorld(unit, x, y, game, room, 0);
  // The unit is in the world now, so from here ClientGetPlayerUnit checks by id that it still
  // exists.
  client->dwClientFlags &= ~static_cast<u32>(CLIENT_FLAG_UNIT_HELD);
  // A client makes a unit only in a room it holds: its own player comes after
  // the rooms, and then all it must know of its own player.
  SCmdSendPlayerAppear(client, unit->dwUnitId, static_cast<u8>(unit->dwClassId), UnitGetPlayerData(unit)->szName,
                       static_cast<u16>(UnitGetX(unit)), static_cast<u16>(UnitGetY(unit)));
  SendOwnPlayer(game, client, unit);
  SCmdSendUnitSetPosition(client, UNIT_PLAYER, unit->dwUnitId, static_cast<u16>(x), static_cast<u16>(y), 1);
  SCmdSendAfterPlace(client);
  // Pets and golem come last, because both go by the position the player has just been given.
  PlayerPetsOnOwnerMoved(game, unit, UnitGetX(unit), UnitGetY(unit));
  RestoreItemGolem(game, client, unit);
}
