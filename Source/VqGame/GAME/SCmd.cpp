#include "VqGame/GAME/SCmd.h"

#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Tessel/KBytes.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/UNIT/SUnit.h"
#include "net/SRC/Server.h"

namespace {

constexpr u8 kDisconnect = 0xB0;
constexpr u8 kGameListEntry = 0xB2;
constexpr u8 kJoinFailure = 0xB4;
constexpr u8 kEndGameNow = 0x06;
constexpr u8 kNearPlayers = 0x16;
constexpr u8 kPong = 0x8F;
constexpr u8 kRemoveUnit = 0x0A;
constexpr u8 kArenaValue = 0x65;
constexpr u8 kByteDword = 0x62;
constexpr u8 kCorpseLink = 0x8E;
constexpr u8 kItemAction = 0x9C;
constexpr u8 kOwnedItem = 0x9D;
constexpr u32 kGameListNameField = 48;
constexpr u32 kGameListNameKept = 15;

// The client's blocks come from the global pool.
ClientMessageBlock* NewBlock() {
  return static_cast<ClientMessageBlock*>(MEM_POOL_ALLOC(nullptr, sizeof(ClientMessageBlock)));
}

// Over the cap: the message goes, the client is marked and its connection
// closed; the flush's failed-send rule then drops it. Client 0 (in this
// process) is only marked.
void OverCap(ClientRecord* client) {
  client->dwClientFlags |= CLIENT_FLAG_OUTGOING_FULL;
  LogPrintf("[SCmdAppendToClient] client %u: more than %u blocks queued, connection closed", client->nClientId,
            SCMD_MAX_QUEUED_BLOCKS);
  if (client->nClientId != NET_LOCAL_CLIENT) NetServerCloseClient(client->nClientId);
}

}  // namespace

BOOL SCmdAppendToClientSlow(ClientRecord* client, const u8* data, u32 length) {
  if (!client) return 0;
  if (length > SCMD_BLOCK_BYTES) ERROR_HALT(__LINE__);
  if (client->dwClientFlags & CLIENT_FLAG_OUTGOING_FULL) return 0;
  ClientMessageBlock* block = client->pBlockTail;
  if (!block || block->nUsed + length > SCMD_BLOCK_BYTES) {
    if (client->nQueuedBlocks >= SCMD_MAX_QUEUED_BLOCKS) {
      OverCap(client);
      return 0;
    }
    block = client->pSpareBlocks;
    if (block) client->pSpareBlocks = block->pNext;
    else block = NewBlock();
    std::memset(block, 0, sizeof(*block));
    ClientQueueAppendBlock(client, block);
  }
  if (length) std::memcpy(block->abData + block->nUsed, data, length);
  block->nUsed += length;
  return 1;
}

void ClientQueueAppendBlock(ClientRecord* client, ClientMessageBlock* block) {
  block->pNext = nullptr;
  if (client->pBlockTail) client->pBlockTail->pNext = block;
  else client->pBlockHead = block;
  client->pBlockTail = block;
  ++client->nQueuedBlocks;
}

ClientMessageBlock* ClientQueuePopBlock(ClientRecord* client) {
  ClientMessageBlock* b = client->pBlockHead;
  if (!b) return nullptr;
  client->pBlockHead = b->pNext;
  if (!client->pBlockHead) client->pBlockTail = nullptr;
  b->pNext = nullptr;
  --client->nQueuedBlocks;
  return b;
}

void ClientQueuePushBackBlock(ClientRecord* client, ClientMessageBlock* block) {
  block->pNext = client->pBlockHead;
  client->pBlockHead = block;
  if (!client->pBlockTail) client->pBlockTail = block;
  ++client->nQueuedBlocks;
}

ClientMessageBlock* ClientQueueGetHead(ClientRecord* client) { return client->pBlockHead; }
ClientMessageBlock* ClientQueueGetTail(ClientRecord* client) { return client->pBlockTail; }

void ClientQueueReleaseBlock(ClientRecord* client, ClientMessageBlock* block) {
  block->nUsed = 0;
  block->pNext = client->pSpareBlocks;
  client->pSpareBlocks = block;
}

void ClientQueueFreeAll(ClientRecord* client) {
  for (ClientMessageBlock* list : {client->pBlockHead, client->pSpareBlocks}) {
    while (list) {
      ClientMessageBlock* next = list->pNext;
      MEM_POOL_FREE(nullptr, list);
      list = next;
    }
  }
  client->pBlockHead = client->pBlockTail = client->pSpareBlocks = nullptr;
  client->nQueuedBlocks = 0;
}

// ---------------------------------------------------------------------------
// Position filler

void ClientCollectNearestPlayers(ClientRecord* client, i32 maxCount) {
  if (!client || !client->pViewRoom) ERROR_HALT(__LINE__);
  GameRoom** rooms = nullptr;
  u32 roomCount = 0;
  DungeonGetAdjacentRooms(client->pViewRoom, &rooms, &roomCount);
  if (!rooms || roomCount == 0) ERROR_HALT(__LINE__);
  if (maxCount <= 0) return;
  if (maxCount > static_cast<i32>(CLIENT_NEAR_PLAYERS)) ERROR_HALT(__LINE__);
  Unit* player = ClientGetPlayerUnit(client, 0);
  if (!player) return;
  const i32 px = UnitGetX(player), py = UnitGetY(player);

  struct Entry {
    Unit* unit;
    i32 x, y, distance;
  };
  Entry list[CLIENT_NEAR_PLAYERS];
  i32 n = 0;
  for (u32 r = 0; r < roomCount; ++r) {
    if (!rooms[r]) continue;
    for (Unit* u = *DungeonGetRoomUnitList(rooms[r]); u; u = u->ptRoomNext) {
      if (UnitGetType(u) != UNIT_PLAYER) continue;
      const i32 x = UnitGetX(u), y = UnitGetY(u);
      const i32 d = (x > px ? x - px : px - x) + (y > py ? y - py : py - y);
      if (n == maxCount && d >= list[n - 1].distance) continue;
      i32 at = n < maxCount ? n++ : n - 1;
      while (at > 0 && list[at - 1].distance > d) {
        list[at] = list[at - 1];
        --at;
      }
      list[at] = Entry{u, x, y, d};
    }
  }
  for (i32 i = 0; i < n; ++i) {
    u8* e = client->aNearPlayers + i * CLIENT_NEAR_ENTRY_BYTES;
    e[0] = static_cast<u8>(UnitGetType(list[i].unit));
    KStore32(e + 1, UnitGetId(list[i].unit));
    KStore16(e + 5, static_cast<u16>(list[i].x));
    KStore16(e + 7, static_cast<u16>(list[i].y));
  }
  client->nNearPlayers = static_cast<u32>(n);
}

void SCmdSendNearPlayers(ClientRecord* client) {
  if (!client || client->nNearPlayers == 0) return;
  ClientMessageBlock* head = client->pBlockHead;
  if (!head) return;
  const u32 count = client->nNearPlayers;
  const u32 size = SCMD_NEAR_PLAYERS_HEAD + CLIENT_NEAR_ENTRY_BYTES * count;
  if (head->nUsed + size > SCMD_BLOCK_BYTES) ERROR_HALT(__LINE__);
  u8* m = head->abData + head->nUsed;
  m[0] = kNearPlayers;
  KStore16(m + 1, static_cast<u16>(size));
  m[3] = static_cast<u8>(count);
  std::memcpy(m + 4, client->aNearPlayers, CLIENT_NEAR_ENTRY_BYTES * count);
  std::memset(m + 4 + CLIENT_NEAR_ENTRY_BYTES * count, 0, 9);
  head->nUsed += size;
}

void SrvAppendPlayerPositions(ClientRecord* client) {
  ClientMessageBlock* head = client ? client->pBlockHead : nullptr;
  if (!head) return;
  // Signed: a head used past 499 bytes leaves no room at all.
  const i32 n = (static_cast<i32>(SCMD_FILLER_LIMIT) - static_cast<i32>(head->nUsed)) /
                static_cast<i32>(CLIENT_NEAR_ENTRY_BYTES);
  if (n <= 0) return;
  ClientCollectNearestPlayers(client, n > static_cast<i32>(CLIENT_NEAR_PLAYERS) ? CLIENT_NEAR_PLAYERS : n);
  SCmdSendNearPlayers(client);
}

// ---------------------------------------------------------------------------
// Direct sends

void SCmdSendDisconnect(u32 clientId) {
  const u8 m[1] = {kDisconnect};
  NetServerSendToClient(NET_SEND_NORMAL, clientId, m, sizeof(m));
}

void SCmdSendGameListEntry(u32 clientId, u16 clientCount, u16 gameNumber, const char* gameName) {
  u8 m[SCMD_GAME_LIST_ENTRY_SIZE] = {};
  m[0] = kGameListEntry;
  for (u32 i = 0; gameName && i < kGameListNameKept && gameName[i]; ++i) m[1 + i] = static_cast<u8>(gameName[i]);
  KStore16(m + 1 + kGameListNameField, clientCount);
  KStore16(m + 3 + kGameListNameField, gameNumber);
  NetServerSendToClient(NET_SEND_NORMAL, clientId, m, sizeof(m));
}

void SCmdSendJoinFailure(u32 clientId, u32 code) {
  u8 m[SCMD_JOIN_FAILURE_SIZE];
  m[0] = kJoinFailure;
  KStore32(m + 1, code);
  NetServerSendToClient(NET_SEND_NORMAL, clientId, m, sizeof(m));
}

void SCmdSendEndGameNow(u32 clientId) {
  const u8 m[1] = {kEndGameNow};
  NetServerSendToClient(NET_SEND_FRAMED, clientId, m, sizeof(m));
}

void SCmdSendByte(ClientRecord* client, u8 id) { SCmdAppendToClient(client, &id, 1); }

void SCmdSendPong(ClientRecord* client) {
  u8 m[SCMD_PONG_SIZE] = {};
  m[0] = kPong;
  SCmdAppendToClient(client, m, sizeof(m));
}

void SCmdSendRemoveUnit(ClientRecord* client, u32 unitType, u32 unitId) {
  if (unitType == UNIT_MISSILE) return;
  u8 m[SCMD_REMOVE_UNIT_SIZE];
  m[0] = kRemoveUnit;
  m[1] = static_cast<u8>(unitType);
  KStore32(m + 2, unitId);
  SCmdAppendToClient(client, m, sizeof(m));
}

void SCmdSendArenaValue(ClientRecord* client, u32 a, u16 b) {
  u8 m[SCMD_ARENA_VALUE_SIZE];
  m[0] = kArenaValue;
  KStore32(m + 1, a);
  KStore16(m + 5, b);
  SCmdAppendToClient(client, m, sizeof(m));
}

void SCmdSendByteDword(ClientRecord* client, u8 value, u32 word) {
  u8 m[SCMD_BYTE_DWORD_SIZE];
  m[0] = kByteDword;
  m[1] = value;
  KStore32(m + 2, word);
  SCmdAppendToClient(client, m, sizeof(m));
}

void SCmdSendCorpseLink(ClientRecord* client, u8 kind, u32 ownerId, u32 corpseId) {
  u8 m[SCMD_CORPSE_LINK_SIZE];
  m[0] = kCorpseLink;
  m[1] = kind;
  KStore32(m + 2, ownerId);
  KStore32(m + 6, corpseId);
  SCmdAppendToClient(client, m, sizeof(m));
}

void SCmdBroadcastCorpseLink(KGAMEDATA* game, u8 kind, u32 ownerId, u32 corpseId) {
  struct Link {
    u8 kind;
    u32 ownerId, corpseId;
  } link{kind, ownerId, corpseId};
  GameForEachPlayer(
      game,
      [](KGAMEDATA*, Unit* player, void* argument) -> i32 {
        ClientRecord* client = SUnitGetClient(player);
        if (!client) ERROR_HALT(__LINE__);
        const auto* l = static_cast<const Link*>(argument);
        SCmdSendCorpseLink(client, l->kind, l->ownerId, l->corpseId);
        return 0;
      },
      &link);
}

// stand-in (item messages).
namespace {
void ReportItemMessage(ClientRecord* client, Unit* item, u8 id, u32 action) {
  EventReportStandInCall(item ? item->pGame : nullptr, item, id, action, client ? client->nClientId : 0);
}
}  // namespace
void SCmdSendOwnedItem6(ClientRecord* client, Unit* item) { ReportItemMessage(client, item, kOwnedItem, 6); }
void SCmdSendItemAction4(ClientRecord* client, Unit* item) { ReportItemMessage(client, item, kItemAction, 4); }
void SCmdSendItemAction14(ClientRecord* client, Unit* item) { ReportItemMessage(client, item, kItemAction, 14); }
