/*
 * Builds the server's messages and queues them for the clients. Most senders fill a fixed layout
 * and hand it to the append routine, which copies it into the client's chain of fixed-size blocks;
 * a few take a client id and go straight to the net layer. A block is on the send queue, in the
 * hands of whoever popped it, or on the client's spare list, which is used up before a new one is
 * allocated. Vitals, monster and item messages are packed bit by bit, so the order and width of
 * their fields are the contract with the reader. Stat, gold and experience senders choose the
 * shortest form that holds the value.
 */
#include "VqGame/GAME/SCmd.h"

#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Tessel/KBytes.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/GAME/Arena.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmdMsg.h"
#include "VqGame/GAME/SCmdPlayers.h"
#include "Corbel/Src/BitBuffer.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/PLAYER/Pets.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnitTarget.h"
#include "net/SRC/NetServerMsg.h"
#include "VqCommon/COMPOSIT/Composit.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemStream.h"
#include "VqCommon/ITEMS/ItemsData.h"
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
constexpr u32 kGameListNameField = 48;
constexpr u32 kGameListNameKept = 15;
constexpr i32 kPathType5 = 5, kPathType6 = 6, kPathType8 = 8;
constexpr u8 kPathType8Sent = 11;

// The client's blocks come from the global pool.
ClientMessageBlock* NewBlock() {
  // The memory is not cleared here; SCmdAppendToClientSlow does that for new and reused blocks
  // alike. ClientQueueFreeAll gives blocks back to the same null pool.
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

// Copies a message whole into the tail block or opens a new block for it; a message is not split.
// With 20 bytes left in the tail, a message of 20 fills it and one of 21 starts the next block.
// Returns 1 when queued and 0 for a null client, a marked client or one at the block cap. A
// message longer than a block is fatal.
BOOL SCmdAppendToClientSlow(ClientRecord* client, const u8* data, u32 length) {
  if (!client) return 0;
  if (length > SCMD_BLOCK_BYTES) ERROR_HALT(__LINE__);
  // After one message was lost at the cap, later ones are refused too. The client thus never gets
  // a stream with a hole in it, and the log line is not repeated.
  if (client->dwClientFlags & CLIENT_FLAG_OUTGOING_FULL) return 0;
  ClientMessageBlock* block = client->pBlockTail;
  if (!block || block->nUsed + length > SCMD_BLOCK_BYTES) {
    if (client->nQueuedBlocks >= SCMD_MAX_QUEUED_BLOCKS) {
      OverCap(client);
      return 0;
    }
    // The spare list's link lives in the block itself, so it must be read before the block is
    // cleared below.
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

// Links a block behind the tail, or as head and tail of an empty queue. The block must be on no
// other list, as its link is overwritten. The count kept here is what the cap is tested against.
void ClientQueueAppendBlock(ClientRecord* client, ClientMessageBlock* block) {
  block->pNext = nullptr;
  if (client->pBlockTail) client->pBlockTail->pNext = block;
  else client->pBlockHead = block;
  client->pBlockTail = block;
  ++client->nQueuedBlocks;
}

// Hands the head block to the caller, or null from an empty queue. The caller then owns it and
// must push it back or release it: ClientQueueFreeAll reaches just the queued and the spare
// blocks.
ClientMessageBlock* ClientQueuePopBlock(ClientRecord* client) {
  ClientMessageBlock* b = client->pBlockHead;
  if (!b) return nullptr;
  client->pBlockHead = b->pNext;
  if (!client->pBlockHead) client->pBlockTail = nullptr;
  b->pNext = nullptr;
  --client->nQueuedBlocks;
  return b;
}

// Puts a popped block back in front, so that its messages still go out before the ones queued
// behind it. If the pop had emptied the queue, the tail is set again as well.
void ClientQueuePushBackBlock(ClientRecord* client, ClientMessageBlock* block) {
  block->pNext = client->pBlockHead;
  client->pBlockHead = block;
  if (!client->pBlockTail) client->pBlockTail = block;
  ++client->nQueuedBlocks;
}

ClientMessageBlock* ClientQueueGetHead(ClientRecord* client) { return client->pBlockHead; }
ClientMessageBlock* ClientQueueGetTail(ClientRecord* client) { return client->pBlockTail; }

// The block must already be popped: its link is reused for the spare list, and the queue count is
// not lowered here because the pop did that.
void ClientQueueReleaseBlock(ClientRecord* client, ClientMessageBlock* block) {
  block->nUsed = 0;
  block->pNext = client->pSpareBlocks;
  client->pSpareBlocks = block;
}

void ClientQueueFreeAll(ClientRecord* client) {
  // Frees both lists, reading each link before its block goes. With the pointers and the count
  // reset, a second call does nothing.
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
  // Keeps the players closest to the client's own among the rooms around its view room. The
  // client's own player is not skipped, so when it stands in one of these rooms it is listed at
  // distance 0. A missing view room or an empty room list is fatal.
  if (!client || !client->pViewRoom) ERROR_HALT(__LINE__);
  GameRoom** rooms = nullptr;
  u32 roomCount = 0;
  DungeonGetAdjacentRooms(client->pViewRoom, &rooms, &roomCount);
  if (!rooms || roomCount == 0) ERROR_HALT(__LINE__);
  // Both this return and the one for a missing player leave the stored list and its count as they
  // were.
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
      // Distance is the sum of both axis differences, so 3 across and 4 down count as 7.
      const i32 d = (x > px ? x - px : px - x) + (y > py ? y - py : py - y);
      if (n == maxCount && d >= list[n - 1].distance) continue;
      // Insertion into a list sorted by distance. While there is room the list grows; when full,
      // the last entry is overwritten. With maxCount 2 and distances 0 and 12 held, a player at 7
      // takes the place of the 12, and one at 15 was skipped above. At equal distance the player
      // found first stays ahead.
      i32 at = n < maxCount ? n++ : n - 1;
      while (at > 0 && list[at - 1].distance > d) {
        list[at] = list[at - 1];
        --at;
      }
      list[at] = Entry{u, x, y, d};
    }
  }
  for (i32 i = 0; i < n; ++i) {
    // An entry is packed as type in 1 byte, id in 4, x in 2 and y in 2, 9 bytes together. It is
    // stored in message form, so SCmdSendNearPlayers can copy the list in one piece.
    u8* e = client->aNearPlayers + i * CLIENT_NEAR_ENTRY_BYTES;
    e[0] = static_cast<u8>(UnitGetType(list[i].unit));
    KStore32(e + 1, UnitGetId(list[i].unit));
    KStore16(e + 5, static_cast<u16>(list[i].x));
    KStore16(e + 7, static_cast<u16>(list[i].y));
  }
  client->nNearPlayers = static_cast<u32>(n);
}

// Writes straight into the queue's head block instead of appending at the tail, as it fills space
// left in the block that goes out next. Without a head block or stored players nothing happens.
// The caller must have made sure that the message fits; if it does not, that is fatal.
void SCmdSendNearPlayers(ClientRecord* client) {
  if (!client || client->nNearPlayers == 0) return;
  ClientMessageBlock* head = client->pBlockHead;
  if (!head) return;
  const u32 count = client->nNearPlayers;
  const u32 size = SCMD_NEAR_PLAYERS_HEAD + CLIENT_NEAR_ENTRY_BYTES * count;
  if (head->nUsed + size > SCMD_BLOCK_BYTES) ERROR_HALT(__LINE__);
  // Layout: id, size in two bytes, count, the entries, then nine zero bytes. The size covers the
  // whole message, so the block's fill mark moves by the same number.
  u8* m = head->abData + head->nUsed;
  m[0] = kNearPlayers;
  KStore16(m + 1, static_cast<u16>(size));
  m[3] = static_cast<u8>(count);
  std::memcpy(m + 4, client->aNearPlayers, CLIENT_NEAR_ENTRY_BYTES * count);
  std::memset(m + 4 + CLIENT_NEAR_ENTRY_BYTES * count, 0, 9);
  head->nUsed += size;
}

// Works out how many entries the head block can still take, collects at most that many and writes
// them. The collection is therefore limited before the fit test in SCmdSendNearPlayers sees it.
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
  // Addressed by client id and given directly to the net layer, so it needs no client record and
  // does not wait behind queued blocks.
  const u8 m[1] = {kDisconnect};
  NetServerSendToClient(NET_SEND_NORMAL, clientId, m, sizeof(m));
}

// The name field is 48 bytes wide but at most 15 characters are kept, and the rest stays zero. The
// client count follows at offset 49 and the game number at 51. A null name leaves the field empty.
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

// Uses the framed send, where the other senders by client id use the normal one.
void SCmdSendEndGameNow(u32 clientId) {
  const u8 m[1] = {kEndGameNow};
  NetServerSendToClient(NET_SEND_FRAMED, clientId, m, sizeof(m));
}

void SCmdSendByte(ClientRecord* client, u8 id) { SCmdAppendToClient(client, &id, 1); }

void SCmdSendPong(ClientRecord* client) {
  // The bytes after the id carry nothing and go out as zero.
  u8 m[SCMD_PONG_SIZE] = {};
  m[0] = kPong;
  SCmdAppendToClient(client, m, sizeof(m));
}

// Missiles are dropped here, so callers need not sort them out. For the other types the message is
// the id, the type in one byte and the unit id in four.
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
  u8 m[SCMD_BYTE_DWORD_SIZE] = {};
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
  // The callback captures nothing and gets its values through the void pointer instead. The record
  // may live on this stack frame because it is read during the walk.
  struct Link {
    u8 kind;
    u32 ownerId, corpseId;
  } link{kind, ownerId, corpseId};
  GameForEachPlayer(
      game,
      [](KGAMEDATA*, Unit* player, void* argument) -> i32 {
        ClientRecord* client = SUnitGetClient(player);
        // A player in the game without a client is a broken invariant here, not a case to skip.
        if (!client) ERROR_HALT(__LINE__);
        const auto* l = static_cast<const Link*>(argument);
        SCmdSendCorpseLink(client, l->kind, l->ownerId, l->corpseId);
        return 0;
      },
      &link);
}

// ---------------------------------------------------------------------------
// Game, act and world

namespace {

// The builders below write fixed-size messages.
template <typename L>
using Msg = SCmdFixedMsg<L>;

// L supplies the offsets and size while the message id is passed apart, so messages of the same
// shape can share one builder.
template <typename L>
void SendTypeId(ClientRecord* client, u8 id, u32 unitType, u32 unitId) {
  Msg<L> m(id);
  m.U8(L::kType, unitType);
  m.U32(L::kUnitId, unitId);
  m.Send(client);
}

// Load and unload share this layout and differ in the id alone.
void SendRoom(ClientRecord* client, u8 id, u8 levelId, u16 tileX, u16 tileY) {
  Msg<NetMsgRoom> m(id);
  m.U16(NetMsgRoom::kTileX, tileX);
  m.U16(NetMsgRoom::kTileY, tileY);
  m.U8(NetMsgRoom::kLevel, levelId);
  m.Send(client);
}

}  // namespace

void SCmdSendGameInfo(ClientRecord* client, KGAMEDATA* game) {
  if (!client || !game) return;
  using L = NetMsgGameInfo;
  Msg<L> m(L::kId);
  m.U8(L::kDifficulty, game->bDifficulty);
  m.U32(L::kArenaFlags, ArenaGetFlags(game));
  // Expansion and ladder go out as exactly 0 or 1, whatever non-zero value the game holds.
  m.U8(L::kExpansion, game->bExpansion ? 1 : 0);
  m.U8(L::kLadder, game->bLadder ? 1 : 0);
  m.Send(client);
}

void SCmdSendActInfo(ClientRecord* client, u8 act, u32 mapSeed, u32 objectSeed, u16 townLevel) {
  using L = NetMsgActInfo;
  Msg<L> m(L::kId);
  m.U8(L::kAct, act);
  m.U32(L::kMapSeed, mapSeed);
  m.U16(L::kTownLevel, townLevel);
  m.U32(L::kObjectSeed, objectSeed);
  m.Send(client);
}

void SCmdSendLoadRoom(ClientRecord* client, u8 levelId, u16 tileX, u16 tileY) {
  SendRoom(client, NetMsgRoom::kLoadId, levelId, tileX, tileY);
}

void SCmdSendUnloadRoom(ClientRecord* client, u8 levelId, u16 tileX, u16 tileY) {
  SendRoom(client, NetMsgRoom::kUnloadId, levelId, tileX, tileY);
}

// The caller chooses the id: the own-unit and cursor-unit messages are both this type and id pair.
void SCmdSendUnitRef(ClientRecord* client, u8 id, Unit* unit) {
  SendTypeId<NetMsgUnitRef>(client, id, UnitGetType(unit), UnitGetId(unit));
}

void ClientSendOwnUnit(ClientRecord* client, Unit* unit) { SCmdSendUnitRef(client, NetMsgUnitRef::kOwnUnitId, unit); }

void SCmdSendEnvironment(ClientRecord* client, u32 a, u32 b, u8 c) {
  using L = NetMsgEnvironment;
  Msg<L> m(L::kId);
  m.U32(L::kA, a);
  m.U32(L::kB, b);
  m.U8(L::kC, c);
  m.Send(client);
}

void SCmdSendDword(ClientRecord* client, u8 id, u32 value) {
  Msg<NetMsgDword> m(id);
  m.U32(NetMsgDword::kValue, value);
  m.Send(client);
}

void SCmdSendHotKey(ClientRecord* client, u8 slot, u16 skill, u8 side, u32 itemId) {
  using L = NetMsgHotKey;
  Msg<L> m(L::kId);
  m.U8(L::kSlot, slot);
  // Skill and side share one word. The mask keeps a skill number out of the side's bit, which is
  // set for side 1 and stays clear for other values.
  m.U16(L::kSkill, (skill & L::kSkillMask) | (side == 1 ? L::kSide1Bit : 0));
  m.U32(L::kItemId, itemId);
  m.Send(client);
}

void SCmdSendAfterPlace(ClientRecord* client) { Msg<NetMsgAfterPlace>(NetMsgAfterPlace::kId).Send(client); }

void SCmdSendSwitchFlag(ClientRecord* client) { SCmdSendByte(client, NET_SMSG_SWITCH_FLAG); }

// ---------------------------------------------------------------------------
// Units, movement and skills

void SCmdSendUnitAppear(ClientRecord* client, u8 unitType, u32 unitId, u8 value, u16 x, u16 y) {
  using L = NetMsgUnitAppear;
  Msg<L> m(L::kId);
  m.U8(L::kType, unitType);
  m.U32(L::kUnitId, unitId);
  m.U8(L::kValue, value);
  m.U16(L::kX, x);
  m.U16(L::kY, y);
  m.Send(client);
}

void SCmdSendUnitEvent9(ClientRecord* client, u8 unitType, u32 unitId, u8 a, u8 b, u8 c) {
  using L = NetMsgUnitEvent9;
  Msg<L> m(L::kId);
  m.U8(L::kType, unitType);
  m.U32(L::kUnitId, unitId);
  m.U8(L::kA, a);
  m.U8(L::kB, b);
  m.U8(L::kC, c);
  m.Send(client);
}

void SCmdSendUnitModeAtPosition(ClientRecord* client, u32 unitType, u32 unitId, u8 mode, u16 x, u16 y, u8 a, u8 b) {
  // Tested on the full 32 bits, before the type is cut to a byte: 256 would otherwise go out as
  // type 0.
  if (unitType >= UNIT_NONE) ERROR_HALT(__LINE__);
  using L = NetMsgUnitModeAt;
  Msg<L> m(L::kId);
  m.U8(L::kType, unitType);
  m.U32(L::kUnitId, unitId);
  m.U8(L::kMode, mode);
  m.U16(L::kX, x);
  m.U16(L::kY, y);
  m.U8(L::kA, a);
  m.U8(L::kB, b);
  m.Send(client);
}

void SCmdSendUnitEvent12(ClientRecord* client, u8 unitType, u32 unitId, u8 a, u8 b, u32 value) {
  using L = NetMsgUnitEvent12;
  Msg<L> m(L::kId);
  m.U8(L::kType, unitType);
  m.U32(L::kUnitId, unitId);
  m.U8(L::kA, a);
  m.U8(L::kB, b);
  m.U32(L::kValue, value);
  m.Send(client);
}

void SCmdSendUnitMoveToLocation(ClientRecord* client, u32 unitType, u32 unitId, u8 kind, u16 targetX, u16 targetY,
                                u8 value, u16 x, u16 y) {
  // The same guard as for the mode message: the type still has its full width here, and a byte
  // could hide a bad one.
  if (unitType >= UNIT_NONE) ERROR_HALT(__LINE__);
  using L = NetMsgMoveToPoint;
  Msg<L> m(L::kId);
  m.U8(L::kType, unitType);
  m.U32(L::kUnitId, unitId);
  m.U8(L::kKind, kind);
  m.U16(L::kTargetX, targetX);
  m.U16(L::kTargetY, targetY);
  m.U8(L::kValue, value);
  m.U16(L::kX, x);
  m.U16(L::kY, y);
  m.Send(client);
}

void SCmdSendUnitMoveToUnit(ClientRecord* client, u8 unitType, u32 unitId, u8 kind, Unit* target, u16 x, u16 y) {
  using L = NetMsgMoveToUnit;
  Msg<L> m(L::kId);
  m.U8(L::kType, unitType);
  m.U32(L::kUnitId, unitId);
  m.U8(L::kKind, kind);
  m.U8(L::kTargetType, UnitGetType(target));
  m.U32(L::kTargetId, UnitGetId(target));
  m.U16(L::kX, x);
  m.U16(L::kY, y);
  m.Send(client);
}

void SCmdSendUnitValue(ClientRecord* client, u8 unitType, u32 unitId, u16 value) {
  using L = NetMsgUnitValue;
  Msg<L> m(L::kId);
  m.U8(L::kType, unitType);
  m.U32(L::kUnitId, unitId);
  m.U16(L::kValue, value);
  m.Send(client);
}

void SCmdSendUnitSetPosition(ClientRecord* client, u8 unitType, u32 unitId, u16 x, u16 y, u8 flag) {
  using L = NetMsgSetPosition;
  Msg<L> m(L::kId);
  m.U8(L::kType, unitType);
  m.U32(L::kUnitId, unitId);
  m.U16(L::kX, x);
  m.U16(L::kY, y);
  m.U8(L::kFlag, flag);
  m.Send(client);
}

void SCmdSendObjectAppear(ClientRecord* client, u8 unitType, u32 unitId, u16 objectClass, u16 x, u16 y, u8 a, u8 b) {
  using L = NetMsgObjectAppear;
  if (!client) return;
  // A null client is ignored, but a unit that the client's game does not hold is fatal. The unit
  // must therefore be registered in the game before it is announced.
  if (!client->pGame || !SUnitFindUnit(client->pGame, unitType, unitId)) ERROR_HALT(__LINE__);
  Msg<L> m(L::kId);
  m.U8(L::kType, unitType);
  m.U32(L::kUnitId, unitId);
  m.U16(L::kClass, objectClass);
  m.U16(L::kX, x);
  m.U16(L::kY, y);
  m.U8(L::kA, a);
  m.U8(L::kB, b);
  m.Send(client);
}

void SCmdSendObjectInteract(ClientRecord* client, u8 kind, u8 data, u32 objectId) {
  using L = NetMsgObjectInteract;
  Msg<L> m(L::kId);
  m.U8(L::kKind, kind);
  m.U8(L::kData, data);
  m.U32(L::kObjectId, objectId);
  m.Send(client);
}

void SCmdSendUnitLink(ClientRecord* client, u8 value, Unit* first, Unit* second) {
  using L = NetMsgUnitLink;
  Msg<L> m(L::kId);
  m.U8(L::kByte, value);
  m.U32(L::kFirstId, UnitGetId(first));
  m.U32(L::kSecondId, UnitGetId(second));
  m.Send(client);
}

void SCmdSendUnitWord(ClientRecord* client, u32 unitId, u16 value) {
  using L = NetMsgUnitIdWord;
  Msg<L> m(L::kId);
  m.U32(L::kUnitId, unitId);
  m.U16(L::kValue, value);
  m.Send(client);
}

// The short form of a pair. Its fields lie at the same offsets as in the Ex form, which has an id
// and size of its own and adds two words at the end. A moved offset changes both messages.
void SCmdSendMonsterAtPoint(ClientRecord* client, u32 monsterId, u8 value, u16 x, u16 y, u8 a, u8 b) {
  using L = NetMsgMonsterAtPoint;
  u8 m[L::kSize] = {L::kId};
  KStore32(m + L::kMonsterId, monsterId);
  m[L::kByte] = value;
  KStore16(m + L::kX, x);
  KStore16(m + L::kY, y);
  m[L::kA] = a;
  m[L::kB] = b;
  SCmdAppendToClient(client, m, sizeof(m));
}

void SCmdSendMonsterAtPointEx(ClientRecord* client, u32 monsterId, u8 value, u16 x, u16 y, u8 a, u8 b, u16 c, u16 d) {
  using L = NetMsgMonsterAtPoint;
  u8 m[L::kExSize] = {L::kExId};
  KStore32(m + L::kMonsterId, monsterId);
  m[L::kByte] = value;
  KStore16(m + L::kX, x);
  KStore16(m + L::kY, y);
  m[L::kA] = a;
  m[L::kB] = b;
  KStore16(m + L::kExA, c);
  KStore16(m + L::kExB, d);
  SCmdAppendToClient(client, m, sizeof(m));
}

// Paired with its Ex form in the same way as the point messages, with a target's id in place of
// the coordinates.
void SCmdSendMonsterAtUnit(ClientRecord* client, u32 monsterId, u8 a, u8 b, u32 targetId, u8 c) {
  using L = NetMsgMonsterAtUnit;
  u8 m[L::kSize] = {L::kId};
  KStore32(m + L::kMonsterId, monsterId);
  m[L::kA] = a;
  m[L::kB] = b;
  KStore32(m + L::kTargetId, targetId);
  m[L::kC] = c;
  SCmdAppendToClient(client, m, sizeof(m));
}

void SCmdSendMonsterAtUnitEx(ClientRecord* client, u32 monsterId, u8 a, u8 b, u32 targetId, u8 c, u16 d, u16 e) {
  using L = NetMsgMonsterAtUnit;
  u8 m[L::kExSize] = {L::kExId};
  KStore32(m + L::kMonsterId, monsterId);
  m[L::kA] = a;
  m[L::kB] = b;
  KStore32(m + L::kTargetId, targetId);
  m[L::kC] = c;
  KStore16(m + L::kExA, d);
  KStore16(m + L::kExB, e);
  SCmdAppendToClient(client, m, sizeof(m));
}

void SCmdSendMonsterPosition(ClientRecord* client, u32 monsterId, u16 x, u16 y, u8 value) {
  using L = NetMsgMonsterPosition;
  Msg<L> m(L::kId);
  m.U32(L::kMonsterId, monsterId);
  m.U16(L::kX, x);
  m.U16(L::kY, y);
  m.U8(L::kByte, value);
  m.Send(client);
}

void SCmdSendSkillItemInfo(ClientRecord* client, u8 unitType, u32 unitId, u16 word, u8 value, BOOL hasState7) {
  using L = NetMsgSkillItemInfo;
  Msg<L> m(L::kId);
  m.U8(L::kType, unitType);
  m.U32(L::kUnitId, unitId);
  m.U16(L::kWord, word);
  m.U8(L::kByte, value);
  m.U8(L::kState7, hasState7 ? 1 : 0);
  m.Send(client);
}

void SCmdSendActiveSkill(ClientRecord* client, u8 unitType, u32 unitId, u8 side, u16 skill, u32 itemId) {
  using L = NetMsgActiveSkill;
  Msg<L> m(L::kId);
  m.U8(L::kType, unitType);
  m.U32(L::kUnitId, unitId);
  // Any non-zero side is sent as 1, unlike the hot key message, where 1 alone sets the bit.
  m.U8(L::kSide, side ? 1 : 0);
  m.U16(L::kSkill, skill);
  m.U32(L::kItemId, itemId);
  m.Send(client);
}

// Both ids share this layout and alt picks between them. SCmdSendSkillOnUnit also comes here when
// the client cannot see the target, and hands on its own alt.
void SCmdSendUnitSkillMessage(ClientRecord* client, u8 unitType, u32 unitId, u32 skill, u8 value, u16 x, u16 y,
                              u16 word, BOOL alt) {
  using L = NetMsgSkillAtPoint;
  Msg<L> m(alt ? L::kAltId : L::kId);
  m.U8(L::kType, unitType);
  m.U32(L::kUnitId, unitId);
  m.U32(L::kSkill, skill);
  m.U8(L::kByte, value);
  m.U16(L::kX, x);
  m.U16(L::kY, y);
  m.U16(L::kWord, word);
  m.Send(client);
}

void SCmdSendUnitSkillState(ClientRecord* client, u8 unitType, u16 a, u16 b, u8 c, u32 d, u8 e, u32 f, u32 g, u32 h) {
  using L = NetMsgUnitSkillState;
  Msg<L> m(L::kId);
  m.U8(L::kType, unitType);
  m.U16(L::kA, a);
  m.U16(L::kB, b);
  m.U8(L::kC, c);
  m.U32(L::kD, d);
  m.U8(L::kE, e);
  m.U32(L::kF, f);
  m.U32(L::kG, g);
  m.U32(L::kH, h);
  m.Send(client);
}

void SCmdSendUnitState16(ClientRecord* client, u16 value) {
  Msg<NetMsgUnitState16> m(NetMsgUnitState16::kId);
  m.U16(NetMsgUnitState16::kValue, value);
  m.Send(client);
}

void SCmdSendUnitStateWord(ClientRecord* client, u8 unitType, u32 unitId, u16 value) {
  using L = NetMsgUnitWord;
  Msg<L> m(L::kStateWordId);
  m.U8(L::kType, unitType);
  m.U32(L::kUnitId, unitId);
  m.U16(L::kValue, value);
  m.Send(client);
}

void SCmdSendUnitStateByte(ClientRecord* client, u8 id, u8 unitType, u32 unitId, u8 value) {
  using L = NetMsgUnitStateByte;
  // Three messages share this shape. Another id would put a message of the wrong layout on the
  // wire, so it is fatal before anything is built.
  if (id != L::kAId && id != L::kBId && id != L::kExId) ERROR_HALT(__LINE__);
  Msg<L> m(id);
  m.U8(L::kType, unitType);
  m.U32(L::kUnitId, unitId);
  m.U8(L::kValue, value);
  m.Send(client);
}

// For a message the caller has already built, id included. The bytes are copied into the queue, so
// the buffer may be reused afterwards. A null or empty message is fatal.
void SCmdSendPrepared(ClientRecord* client, const u8* message, u32 length) {
  if (!message || !length) ERROR_HALT(__LINE__);
  SCmdAppendToClient(client, message, length);
}

namespace {

// Tells which units may have their hPath read as a UnitPath. The two functions below cast it for
// these three types and use the plain position for the others.
bool IsMover(const Unit* unit) {
  const u32 t = UnitGetType(unit);
  return t == UNIT_PLAYER || t == UNIT_MONSTER || t == UNIT_MISSILE;
}

// Gives a moving unit's path target, not where it stands now; objects and items give their own
// position.
i32 TargetPointX(const Unit* u) {
  return IsMover(u) ? PathGetTargetX(static_cast<const UnitPath*>(u->hPath)) : UnitGetX(u);
}
i32 TargetPointY(const Unit* u) {
  return IsMover(u) ? PathGetTargetY(static_cast<const UnitPath*>(u->hPath)) : UnitGetY(u);
}

// Starts from the room the player stands in, not from the client's stored view room, so the answer
// can run ahead of the view within a frame. A player without a room sees nothing.
bool SeesRoom(ClientRecord* client, GameRoom* room) {
  GameRoom* here = UnitGetRoom(ClientGetPlayerUnit(client, 0));
  if (!here) return false;
  GameRoom** rooms = nullptr;
  u32 count = 0;
  DungeonGetAdjacentRooms(here, &rooms, &count);
  for (u32 i = 0; i < count; ++i)
    if (rooms[i] == room) return true;
  return false;
}

struct MonsterPath {
  const UnitPath* path;
  i32 type;
  i16 velocity;
  u8 distance;
};

// Gathers what both kinds of move message need from the path and the stats. A monster without a
// path is fatal, so this must not be called for one that cannot move.
MonsterPath PathOfMonster(Unit* monster) {
  if (!monster || !monster->hPath) ERROR_HALT(__LINE__);
  MonsterPath m{static_cast<const UnitPath*>(monster->hPath), 0, 0, 0};
  m.type = PathGetType(m.path);
  i32 v = StatsGetUnitStat(monster, STATS_VELOCITY, 0);
  // Held within 16 signed bits, since a plain cast would wrap: 40000 goes out as 32767 and not as
  // a negative speed.
  v = v < -32768 ? -32768 : (v > 32767 ? 32767 : v);
  m.velocity = static_cast<i16>(v);
  m.distance = static_cast<u8>(PathGetMaxDistance(m.path));
  return m;
}

// Types 8 and, outside the Ex forms, 5 and 6 travel as the client knows them.
u8 SentPathType(i32 type, bool plain, u8 folded) {
  // Type 8 becomes 11 in each form. Types 5 and 6 become the folded value in a plain message, 1
  // for a move to a point and 2 for a move to a unit, but stay 5 and 6 in an Ex message. Other
  // types pass unchanged.
  if (type == kPathType8) return kPathType8Sent;
  if (plain && (type == kPathType5 || type == kPathType6)) return folded;
  return static_cast<u8>(type);
}

void SendMoveToPoint(ClientRecord* client, Unit* monster, u8 kind, u16 x, u16 y, u8 value, bool plain, u8 extra,
                     u8 distance) {
  using L = NetMsgMonsterMoveToPoint;
  const MonsterPath p = PathOfMonster(monster);
  // In the plain form a path of type 5 or 6 is announced as folded type 1, with the path's last
  // step as target instead of the point the caller gave. The test must match the one in
  // SentPathType, or type and target would disagree.
  if (plain && (p.type == kPathType5 || p.type == kPathType6)) {
    x = static_cast<u16>(PathGetLastStepX(p.path));
    y = static_cast<u16>(PathGetLastStepY(p.path));
  }
  Msg<L> m(L::kId);
  m.U32(L::kMonsterId, UnitGetId(monster));
  m.U8(L::kKind, kind);
  m.U16(L::kTargetX, x);
  m.U16(L::kTargetY, y);
  m.U8(L::kByte, value);
  m.U8(L::kExtra, plain ? 0 : extra);
  m.U8(L::kPathType, SentPathType(p.type, plain, 1));
  m.U16(L::kVelocity, static_cast<u16>(p.velocity));
  // A plain message takes the distance from the path and sends extra as 0; the Ex form sends the
  // caller's values for both.
  m.U8(L::kDistance, plain ? p.distance : distance);
  m.Send(client);
}

void SendMoveToUnit(ClientRecord* client, Unit* monster, u8 kind, u8 value, u32 targetId, u8 value2, bool plain,
                    u8 extra, u8 distance) {
  using L = NetMsgMonsterMoveToUnit;
  const MonsterPath p = PathOfMonster(monster);
  Msg<L> m(L::kId);
  m.U32(L::kMonsterId, UnitGetId(monster));
  m.U8(L::kKind, kind);
  // The position comes from the path, while the target goes by id alone. There is no swap of
  // coordinates for types 5 and 6 here; just the type is folded, to 2.
  m.U16(L::kX, static_cast<u16>(PathGetX(p.path)));
  m.U16(L::kY, static_cast<u16>(PathGetY(p.path)));
  m.U8(L::kByte, value);
  m.U32(L::kTargetId, targetId);
  m.U8(L::kByte2, value2);
  m.U8(L::kExtra, plain ? 0 : extra);
  m.U8(L::kPathType, SentPathType(p.type, plain, 2));
  m.U16(L::kVelocity, static_cast<u16>(p.velocity));
  m.U8(L::kDistance, plain ? p.distance : distance);
  m.Send(client);
}

}  // namespace

// Sends a skill aimed at a unit. If the target stands in a room outside the rooms around the
// client's player, the message is turned into the point form with the target's coordinates,
// because the client may not know that unit's id. A target without a room goes out by id as usual.
void SCmdSendSkillOnUnit(ClientRecord* client, u32 unitType, u32 unitId, u32 targetType, u32 targetId, u16 skill,
                         u8 value, u16 word, BOOL alt) {
  if (!client) return;
  Unit* target = client->pGame ? SUnitFindUnit(client->pGame, targetType, targetId) : nullptr;
  GameRoom* room = UnitGetRoom(target);
  if (room && !SeesRoom(client, room)) {
    SCmdSendUnitSkillMessage(client, static_cast<u8>(unitType), unitId, skill, value,
                             static_cast<u16>(TargetPointX(target)), static_cast<u16>(TargetPointY(target)), word, alt);
    return;
  }
  using L = NetMsgSkillOnUnit;
  Msg<L> m(alt ? L::kAltId : L::kId);
  m.U8(L::kType, unitType);
  m.U32(L::kUnitId, unitId);
  m.U16(L::kSkill, skill);
  m.U8(L::kByte, value);
  m.U8(L::kTargetType, targetType);
  m.U32(L::kTargetId, targetId);
  m.U16(L::kWord, word);
  m.Send(client);
}

void SCmdSendMonsterMoveToPoint(ClientRecord* client, Unit* monster, u8 kind, u16 targetX, u16 targetY, u8 value) {
  SendMoveToPoint(client, monster, kind, targetX, targetY, value, true, 0, 0);
}
// The Ex form keeps path types 5 and 6 and the caller's point as they are, and sends the caller's
// extra and distance.
void SCmdSendMonsterMoveToPointEx(ClientRecord* client, Unit* monster, u8 kind, u16 targetX, u16 targetY, u8 value,
                                  u8 extra, u8 distance) {
  SendMoveToPoint(client, monster, kind, targetX, targetY, value, false, extra, distance);
}
void SCmdSendMonsterMoveToUnit(ClientRecord* client, Unit* monster, u8 kind, u8 value, u32 targetId, u8 value2) {
  SendMoveToUnit(client, monster, kind, value, targetId, value2, true, 0, 0);
}
void SCmdSendMonsterMoveToUnitEx(ClientRecord* client, Unit* monster, u8 kind, u8 value, u32 targetId, u8 value2,
                                 u8 extra, u8 distance) {
  SendMoveToUnit(client, monster, kind, value, targetId, value2, false, extra, distance);
}

void SCmdSendPlayerAppear(ClientRecord* client, u32 playerId, u8 playerClass, const char* name, u16 x, u16 y) {
  using L = NetMsgPlayerAppear;
  Msg<L> m(L::kId);
  m.U32(L::kPlayerId, playerId);
  m.U8(L::kClass, playerClass);
  // Copies at most one character less than the field holds, so the last byte of the name field is
  // never written. A null name writes nothing.
  for (u32 i = 0; name && i + 1 < NET_MSG_NAME_FIELD && name[i]; ++i) m.U8(L::kName + i, static_cast<u8>(name[i]));
  m.U16(L::kX, x);
  m.U16(L::kY, y);
  m.Send(client);
  // The receiver learns the new player's roster entry too.
  Unit* receiver = client ? ClientGetPlayerUnit(client, 0) : nullptr;
  Unit* player = receiver ? SUnitFindUnit(SUnitGetGame(receiver), UNIT_PLAYER, playerId) : nullptr;
  // Comes after the appear message, so the client has the player before its roster entry. It is
  // skipped when the client has no player or the new player is not found in the game.
  if (receiver && player) SCmdSendRosterUpdate(receiver, player);
}

// Picks the id and size by value: 200 goes in the byte form, 300 in the word form, 70000 in the
// dword form. The limits are strict, so 255 already takes the word form and 65535 the dword form.
// Stat 255 is fatal.
void SCmdSendOwnStat(ClientRecord* client, u8 stat, u32 value) {
  using L = NetMsgOwnStat;
  u8 m[L::kDwordSize] = {};
  u32 size = L::kDwordSize;
  m[0] = L::kDwordId;
  if (stat == 0xFF) ERROR_HALT(__LINE__);
  if (value < 0xFF) {
    m[0] = L::kByteId;
    size = L::kByteSize;
    m[L::kValue] = static_cast<u8>(value);
  } else if (value < 0xFFFF) {
    m[0] = L::kWordId;
    size = L::kWordSize;
    KStore16(m + L::kValue, static_cast<u16>(value));
  } else {
    KStore32(m + L::kValue, value);
  }
  // The stat byte and the value begin at the same offsets in the three forms, so one buffer serves
  // them and just the sent length differs.
  m[L::kStat] = stat;
  SCmdAppendToClient(client, m, size);
}

namespace {
constexpr u8 kVitalsFullId = 0x18, kVitalsId = 0x95, kStaminaId = 0x96;
// Sizes in whole bytes from the bit counts: the full message is 8 + 45 + 14 + 48 = 115 bits and
// needs 15 bytes, the vitals 8 + 45 + 48 = 101 bits and 13 bytes, the stamina 8 + 15 + 48 = 71
// bits and 9 bytes. A changed field width means a changed size here.
constexpr u32 kVitalsFullSize = 15, kVitalsSize = 13, kStaminaSize = 9;
constexpr u8 kGoldGainId = 0x19, kExpByteId = 0x1A, kExpWordId = 0x1B, kExpTotalId = 0x1C;

// The id and the bit-packed fields, low bits first; what the last byte does
// not fill stays 0.
struct Packed {
  // Sized for the longest of the three messages. The bit buffer writes into this array, so the
  // object must stay in place while it is being filled.
  u8 b[kVitalsFullSize] = {};
  BitBuffer bits;
  explicit Packed(u8 id) {
    BitBufferInit(&bits, b, static_cast<i32>(sizeof(b)));
    BitBufferWrite(&bits, id, 8);
  }
  // Masks the value to n bits, so a larger one loses its top bits and cannot spill into the next
  // field: with n of 7, 130 becomes 2. n must stay below 32 because of the shift. Returns the
  // object itself, so chained calls fill one buffer in order.
  Packed& Put(u32 value, i32 n) {
    BitBufferWrite(&bits, value & ((1u << n) - 1), n);
    return *this;
  }
  // The common tail of the three messages: 48 bits of position and offsets.
  Packed& Place(u16 x, u16 y, u8 dx, u8 dy) { return Put(x, 16).Put(y, 16).Put(dx, 8).Put(dy, 8); }
};
}  // namespace

void SCmdSendPlayerVitalsFull(ClientRecord* client, u16 life, u16 mana, u16 stamina, u8 lifePercent, u8 manaPercent,
                              u16 x, u16 y, u8 dx, u8 dy) {
  Packed m(kVitalsFullId);
  m.Put(life, 15).Put(mana, 15).Put(stamina, 15).Put(lifePercent, 7).Put(manaPercent, 7).Place(x, y, dx, dy);
  SCmdAppendToClient(client, m.b, kVitalsFullSize);
}

void SCmdSendPlayerVitals(ClientRecord* client, u16 life, u16 mana, u16 stamina, u16 x, u16 y, u8 dx, u8 dy) {
  Packed m(kVitalsId);
  m.Put(life, 15).Put(mana, 15).Put(stamina, 15).Place(x, y, dx, dy);
  SCmdAppendToClient(client, m.b, kVitalsSize);
}

void SCmdSendPlayerStamina(ClientRecord* client, u16 stamina, u16 x, u16 y, u8 dx, u8 dy) {
  Packed m(kStaminaId);
  m.Put(stamina, 15).Place(x, y, dx, dy);
  SCmdAppendToClient(client, m.b, kStaminaSize);
}

// A gain of 1 to 254 goes out as one byte: from 100 to 150 sends 50. A loss, no change or a larger
// gain sends the new total as a stat instead, since the short form can only add.
void SCmdSendOwnGold(ClientRecord* client, u32 gold, u32 previous) {
  const u32 gain = gold - previous;
  if (gold > previous && gain <= 254) {
    const u8 m[2] = {kGoldGainId, static_cast<u8>(gain)};
    SCmdAppendToClient(client, m, sizeof(m));
    return;
  }
  SCmdSendOwnStat(client, STATS_GOLD, gold);
}

// Sends the gain in one byte below 255 and in two up to 65534, else the new total. The subtraction
// is unsigned, so a loss also leads to the total: from 1000 to 900 the difference wraps to
// 4294967196. No change is sent as a gain of 0.
void SCmdSendOwnExperience(ClientRecord* client, u32 experience, u32 previous) {
  const u32 d = experience - previous;
  u8 m[5] = {};
  u32 size = 0;
  if (d < 255) {
    m[0] = kExpByteId;
    m[1] = static_cast<u8>(d);
    size = 2;
  } else if (d <= 65534) {
    m[0] = kExpWordId;
    KStore16(m + 1, static_cast<u16>(d));
    size = 3;
  } else {
    m[0] = kExpTotalId;
    KStore32(m + 1, experience);
    size = 5;
  }
  SCmdAppendToClient(client, m, size);
}

void SCmdSendUnitStat(ClientRecord* client, u32 unitId, u8 stat, u32 value) {
  using L = NetMsgUnitStat;
  Msg<L> m(L::kId);
  m.U32(L::kUnitId, unitId);
  m.U8(L::kStat, stat);
  m.U32(L::kValue, value);
  m.Send(client);
}

void SCmdSendObjectOwner(KGAMEDATA* game, ClientRecord* client, u32 objectId, u32 linkedId) {
  using L = NetMsgObjectOwner;
  if (!game || !client) return;
  Unit* object = SUnitFindUnit(game, UNIT_OBJECT, objectId);
  Unit* owner = object ? SUnitGetOwner(game, object) : nullptr;
  // Nothing is sent unless the object exists and a player owns it.
  if (!owner || UnitGetType(owner) != UNIT_PLAYER) return;
  Msg<L> m(L::kId);
  m.U32(L::kOwnerId, UnitGetId(owner));
  std::memcpy(m.b + L::kOwnerName, UnitGetPlayerData(owner)->szName, PLAYER_NAME_SIZE);
  // The whole name field is copied whatever it holds, so the last byte is forced to zero to end
  // the string.
  m.b[L::kOwnerName + PLAYER_NAME_SIZE - 1] = 0;
  m.U32(L::kObjectId, objectId);
  m.U32(L::kLinkedId, linkedId);
  m.Send(client);
}

namespace {

// Levels travel in one byte. Holding them at the ends avoids a wrap: 300 is sent as 255 and -2 as
// 0.
u8 ClampByte(i32 v) { return static_cast<u8>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// Null when the monster has no owner or when the owner is not a player.
ClientRecord* OwnerClient(Unit* monster) {
  Unit* owner = AiGeneralGetOwner(monster->pGame, monster);
  return owner && UnitGetType(owner) == UNIT_PLAYER ? UnitGetPlayerData(owner)->pClient : nullptr;
}

}  // namespace

void SCmdSendSkillLevel(ClientRecord* client, Unit* unit, i32 skill, i32 baseLevel, u8 flag) {
  using L = NetMsgSkillLevel;
  if (!unit) ERROR_HALT(__LINE__);
  // A caller may leave out the client for a monster: the message then goes to the player who owns
  // it. Without one nothing is sent.
  if (!client && UnitGetType(unit) == UNIT_MONSTER) client = OwnerClient(unit);
  if (!client) return;
  Msg<L> m(L::kId);
  m.U8(L::kType, UnitGetType(unit));
  m.U8(L::kFlag, flag);
  m.U32(L::kUnitId, UnitGetId(unit));
  m.U16(L::kSkill, static_cast<u32>(skill));
  m.U8(L::kBase, ClampByte(baseLevel));
  // The second level is the base plus the unit's bonus, held to a byte after the sum: base 20 with
  // a bonus of 3 sends 20 and 23.
  m.U8(L::kLevel, ClampByte(baseLevel + SkillsGetUnitBonusLevels(unit, skill)));
  m.Send(client);
}

void SCmdSendSkillList(ClientRecord* client, Unit* unit) {
  using L = NetMsgSkillList;
  if (!unit) ERROR_HALT(__LINE__);
  if (!client) return;
  SkillList* list = unit->pSkills;
  u32 count = 0;
  // Counted first because the message length depends on it. The count is sent in one byte, so 256
  // skills or more are fatal.
  for (Skill* s = SkillsGetFirstSkill(list); s; s = s->pNextSkill)
    if (++count >= 256) ERROR_HALT(__LINE__);
  // The size rule reads 9 bytes before it tells the size: an empty list of 6
  // would be cut as malformed, so none is sent.
  if (!count) return;
  PoolSystem* pool = unit->pGame ? unit->pGame->pMemPool : nullptr;
  const u32 length = L::kEntries + L::kEntrySize * count;
  // Taken from the game's pool when the unit has a game, else from the null pool. The append
  // copies the bytes, so the buffer goes back to that same pool right after it.
  u8* m = static_cast<u8*>(MEM_POOL_ALLOC_ZERO(pool, length));
  m[0] = L::kId;
  m[L::kCount] = static_cast<u8>(count);
  KStore32(m + L::kUnitId, UnitGetId(unit));
  u8* e = m + L::kEntries;
  for (Skill* s = SkillsGetFirstSkill(list); s; s = s->pNextSkill, e += L::kEntrySize) {
    KStore16(e, static_cast<u16>(SkillsGetSkillId(s, __FILE__, __LINE__)));
    e[2] = ClampByte(SkillsGetLevel(unit, s, 0));
  }
  SCmdAppendToClient(client, m, length);
  MEM_POOL_FREE(pool, m);
}

namespace {

// Nine bits all set end the stat list, so stat id 511 can never be sent as a stat.
constexpr i32 kStatEndMark = 0x1FF;
constexpr i32 kStatIdBits = 9;
constexpr u32 kSentStatList = 0x40;
constexpr i32 kSentStatEntries = 16;
constexpr u32 kFlagSpecial = 0x200;  // first flag word
// The order is part of the message: one bit goes out for each flag in this sequence, and the
// reader has nothing but the position to tell them apart.
constexpr u32 kSentTypeFlags[] = {0x04, 0x08, 0x02, 0x10, 0x40};
constexpr u32 kTypeFlagUnique = 0x02;
constexpr u32 kLinkBitsCleared = 0x70000000;
// The length byte counts the header too: the stream stops where it still fits.
constexpr u32 kMonsterStreamMax =
    NetMsgMonsterAppear::kStreamMax < 255 - NetMsgMonsterAppear::kStream ? NetMsgMonsterAppear::kStreamMax
                                                                          : 255 - NetMsgMonsterAppear::kStream;

// Finished bytes plus the bits begun in the current one: 3 bytes and 5 bits make 29.
i32 BitsUsed(const BitBuffer& b) { return b.nBytesDone * 8 + b.nBit; }

// The number of bits up to the highest one set: 0 gives 0, 4 gives 3.
i32 BitLength(u32 v) {
  i32 n = 0;
  for (; v; v >>= 1) ++n;
  return n;
}

// Component i takes as many bits as its class's highest choice needs.
i32 ComponentBits(const MonStats2Record* row, i32 i) {
  const u32 choices = row->anVariantCount[i];
  // The highest choice is one less than the count: 3 choices need 2 bits for the value 2, 5
  // choices need 3 bits for the value 4. Fewer than 3 choices still take one bit, so each
  // component has a field.
  return choices < 3 ? 1 : BitLength(choices - 1);
}

bool SentMode(u32 mode) { return mode == 0 || mode == 8 || mode == 9 || mode == 12; }

// Gives the owner when this monster is that player's mercenary, and null for other pets.
Unit* PlayerOwningPet(Unit* monster) {
  Unit* owner = AiGeneralGetOwner(monster->pGame, monster);
  if (!owner || UnitGetType(owner) != UNIT_PLAYER) return nullptr;
  return PlayerPetsFindByType(owner, monster->dwUnitId) == PET_KIND_MERCENARY ? owner : nullptr;
}

// The stats the client is told: each keeps room for the end mark after it.
void WriteMonsterStats(BitBuffer* b, Unit* monster) {
  StatList* list = StatsGetListWithStateAndFlag(monster, 0, kSentStatList);
  // No list is told by a single zero bit. A written list starts with a one bit, then repeats id,
  // parameter and value, and closes with the end mark.
  if (!list) {
    BitBufferWrite(b, 0, 1);
    return;
  }
  StatEntry entries[kSentStatEntries];
  const i32 n = StatsListCopyEntries(list, entries, kSentStatEntries);
  bool any = false;
  for (i32 i = 0; i < n; ++i) {
    const ItemStatCostRecord* row = DataTablesGetItemStatCostRecord(entries[i].wStatId);
    // Skips stats that are not marked for sending to others or have no width. The reader takes its
    // widths from the same table, so a stat without one could not be read back.
    if (!row || !(row->dwFlags & STAT_FLAG_SEND_OTHER) || !row->nSendBits) continue;
    if (row->nSendBits > 32 || row->nSendParamBits > 32) continue;  // no reader takes wider fields
    // Counts the end mark with each stat though it is written once, so there is room to close the
    // list after any of them. A first stat with 8 value bits and no parameter asks for 1 + 9 + 8 +
    // 9 = 27 bits and writes 18. The first stat that does not fit ends the list.
    const i32 need = (any ? 0 : 1) + kStatIdBits + row->nSendParamBits + row->nSendBits + kStatIdBits;
    if (BitsUsed(*b) + need > b->nLength) break;
    if (!any) BitBufferWrite(b, 1, 1);
    any = true;
    BitBufferWrite(b, entries[i].wStatId, kStatIdBits);
    if (row->nSendParamBits) BitBufferWrite(b, entries[i].wLayer, row->nSendParamBits);
    BitBufferWrite(b, static_cast<u32>(entries[i].nValue), row->nSendBits);
  }
  if (any) BitBufferWrite(b, kStatEndMark, kStatIdBits);
  else BitBufferWrite(b, 0, 2);
}

}  // namespace

// Describes a monster as a fixed head followed by a bit stream: mode, components, special data,
// owner and stats, in that order. The reader walks it by the same widths, so a field added or
// moved here shifts what follows. A null client or a unit that is no monster is ignored.
void SCmdSendMonsterAppear(ClientRecord* client, Unit* monster) {
  using L = NetMsgMonsterAppear;
  if (!client || !monster || UnitGetType(monster) != UNIT_MONSTER) return;
  u8 m[L::kStream + kMonsterStreamMax] = {L::kId};
  KStore32(m + L::kMonsterId, UnitGetId(monster));
  KStore16(m + L::kClass, static_cast<u16>(monster->dwClassId));
  KStore16(m + L::kX, static_cast<u16>(UnitGetX(monster)));
  KStore16(m + L::kY, static_cast<u16>(UnitGetY(monster)));
  m[L::kLife] = static_cast<u8>(MonsterGetLifeFraction(monster));
  BitBuffer b;
  BitBufferInit(&b, m + L::kStream, static_cast<i32>(kMonsterStreamMax));

  // Modes 0, 8, 9 and 12 go out as they are and others as 1, so the monster never appears in the
  // middle of another action.
  BitBufferWrite(&b, SentMode(monster->dwMode) ? monster->dwMode : 1, 4);

  // A class without a second-table row has no choices: the client would make
  // no monster of components it cannot size, so none are sent.
  const MonStats2Record* row2 = DataTablesGetMonStats2Record(monster->dwClassId);
  const bool components = row2 && MonsterHasComponents(monster);
  BitBufferWrite(&b, components ? 1 : 0, 1);
  if (components) {
    const u8* c = MonsterGetComponents(monster);
    for (i32 i = 0; i < NUM_COMPONENTS; ++i) {
      const i32 bits = ComponentBits(row2, i);
      // The mask keeps a component within its own width, so a value out of range cannot run into
      // the next one's bits.
      BitBufferWrite(&b, c[i] & ((1u << bits) - 1), bits);
    }
  }

  const bool special = MonsterIsSpecial(monster) || (monster->dwFlags & kFlagSpecial);
  BitBufferWrite(&b, special ? 1 : 0, 1);
  if (special) {
    for (u32 flag : kSentTypeFlags) BitBufferWrite(&b, MonsterTestTypeFlag(monster, flag) ? 1 : 0, 1);
    // The index is present only when the unique flag was sent as set just before; the reader
    // learns from that bit whether to expect it.
    if (MonsterTestTypeFlag(monster, kTypeFlagUnique)) BitBufferWrite(&b, MonsterGetUniqueIndex(monster), 16);
    if (const u8* mods = MonsterGetUniqueModifiers(monster))
      for (u32 i = 0; i < MONSTER_MODIFIER_SLOTS && mods[i]; ++i) BitBufferWrite(&b, mods[i], 8);
    // The zero byte ends the modifiers, which is why the loop stops at the first zero slot: slots
    // 3, 7, 0 send 3, 7, 0. It is written even when there are no modifiers.
    BitBufferWrite(&b, 0, 8);
    BitBufferWrite(&b, MonsterGetDataWord(monster), 16);
    Unit* owner = PlayerOwningPet(monster);
    BitBufferWrite(&b, owner ? 1 : 0, 1);
    // The id follows a one bit, so a monster that is nobody's mercenary costs a single bit here.
    if (owner) BitBufferWrite(&b, UnitGetId(owner), 32);
  }

  // An owner reference naming a player.
  const bool owned = (monster->dwFlagsEx & UNIT_FLAGEX_HAS_OWNER) && monster->dwOwnerType == UNIT_PLAYER;
  BitBufferWrite(&b, owned ? 1 : 0, 1);
  // Bits 28 to 30 of the owner's id are cleared before it is written.
  if (owned) BitBufferWrite(&b, monster->dwOwnerId & ~kLinkBitsCleared, 31);

  WriteMonsterStats(&b, monster);

  // The length covers the head and the stream rounded up to whole bytes. It must fit the one
  // length byte, which the limit on the stream assures.
  const u32 length = L::kStream + static_cast<u32>(BitBufferGetBytesUsed(&b));
  m[L::kLength] = static_cast<u8>(length);
  SCmdAppendToClient(client, m, length);
}

// ---------------------------------------------------------------------------
// Items

namespace {

constexpr u32 kExtraNoSocketed = 0x20;
constexpr u32 kExtraSocketed = 0x08;
constexpr u8 kActionSocketed = 19;
constexpr i32 kKindWithdrawn = 57;

// Writes the item's record with the extra flags on it, then puts the flag
// word back; the bytes written.
i32 WriteItemRecord(Unit* item, u8* out, u32 extraFlags, i32 writeOption) {
  // The whole word is kept because clearing just the extra flags would lose one the item already
  // had: with 0x18 kept and 0x08 extra, that would leave 0x10. So after writing, all flags are
  // cleared and the kept ones set again.
  const u32 kept = ITEMSDataGetFlags(item);
  ITEMSDataSetFlags(item, extraFlags, 1);
  const i32 n = ITEMSWriteToSave(item, out, static_cast<i32>(NetMsgItemAction::kRecordMax), 0, 0, writeOption);
  ITEMSDataSetFlags(item, 0xFFFFFFFFu, 0);
  ITEMSDataSetFlags(item, kept, 1);
  return n;
}

void SendSocketed(ClientRecord* client, Unit* item, u32 extraFlags, i32 writeOption) {
  // Sends the items held by an item, each naming that item as its owner. SCmdSendOwnedItem calls
  // back here for each of them, so deeper contents follow too, until an item holds nothing. The
  // no-socketed flag stops this at the first level.
  if (!item->pInventory || (extraFlags & kExtraNoSocketed)) return;
  for (Unit* s = INVENTORYGetFirstItem(item->pInventory); s; s = INVENTORYGetNextItem(s))
    SCmdSendOwnedItem(client, item, s, kActionSocketed, extraFlags | kExtraSocketed, writeOption);
}

// Some item messages carry no owner, so the receiver takes them as its own. This makes sure that
// the unit really belongs to the client being told.
void NeedOwnersClient(ClientRecord* client, Unit* unit) {
  if (!client || !unit || SUnitGetClient(unit) != client) ERROR_HALT(__LINE__);
}

// The item's send page for the length of one send.
struct SendPage {
  // Changes the item's page when made and puts it back when it goes out of scope, on any way out
  // of the function. The record must be written within that scope, and the item must outlive it.
  Unit* item;
  u8 page;
  explicit SendPage(Unit* i) : item(i), page(ITEMSDataGetPage(i)) { ITEMSDataSetPage(i, ITEMSGetSendPage(i)); }
  ~SendPage() { ITEMSDataSetPage(item, page); }
};

// Compact number of 0x3E: 8, 16 or 32 bits behind one or two marks.
void WriteCompact(BitBuffer* b, u32 v) {
  // 200 takes 9 bits, 300 takes 18 and 70000 takes 34. The marks come first, so the reader knows
  // the width before it reads the number.
  if (v < 256) {
    BitBufferWrite(b, 0, 1);
    BitBufferWrite(b, v, 8);
  } else if (v < 65536) {
    BitBufferWrite(b, 1, 1);
    BitBufferWrite(b, 0, 1);
    BitBufferWrite(b, v, 16);
  } else {
    BitBufferWrite(b, 1, 1);
    BitBufferWrite(b, 1, 1);
    BitBufferWrite(b, v, 32);
  }
}

}  // namespace

// Sends an item that the client's own player holds or sees, without an owner field. The record is
// written behind the space for the head, whose length is known only afterwards. An empty record or
// one over the message limit is fatal. The item's own contents follow as separate messages.
void SCmdSendItem(ClientRecord* client, Unit* item, u8 action, u32 extraFlags, i32 writeOption) {
  using L = NetMsgItemAction;
  Unit* player = client ? ClientGetPlayerUnit(client, 0) : nullptr;
  if (!player || !item) ERROR_HALT(__LINE__);
  u8 m[L::kMaxSize] = {};
  const i32 n = WriteItemRecord(item, m + L::kStream, extraFlags, writeOption);
  const u32 length = static_cast<u32>(n) + L::kStream;
  if (n <= 0 || length > L::kMaxSize) ERROR_HALT(__LINE__);
  m[0] = L::kId;
  m[L::kAction] = action;
  m[L::kLength] = static_cast<u8>(length);
  m[L::kComponent] = static_cast<u8>(UnitGetItemComponent(player, item));
  KStore32(m + L::kItemId, UnitGetId(item));
  SCmdAppendToClient(client, m, length);
  SendSocketed(client, item, extraFlags, writeOption);
}

// The same message with the owner's type and id in the head, so its record starts at a later
// offset. The component is looked up on the owner given, which need not be the client's player and
// may itself be an item.
void SCmdSendOwnedItem(ClientRecord* client, Unit* owner, Unit* item, u8 action, u32 extraFlags, i32 writeOption) {
  using L = NetMsgItemAction;
  if (!client || !owner || !item) ERROR_HALT(__LINE__);
  u8 m[L::kMaxSize] = {};
  const i32 n = WriteItemRecord(item, m + L::kOwnedStream, extraFlags, writeOption);
  const u32 length = static_cast<u32>(n) + L::kOwnedStream;
  if (n <= 0 || length > L::kMaxSize) ERROR_HALT(__LINE__);
  m[0] = L::kOwnedId;
  m[L::kAction] = action;
  m[L::kLength] = static_cast<u8>(length);
  m[L::kComponent] = static_cast<u8>(UnitGetItemComponent(owner, item));
  KStore32(m + L::kItemId, UnitGetId(item));
  m[L::kOwnerType] = static_cast<u8>(UnitGetType(owner));
  KStore32(m + L::kOwnerId, UnitGetId(owner));
  SCmdAppendToClient(client, m, length);
  SendSocketed(client, item, extraFlags, writeOption);
}

void SCmdSendItemAppear(ClientRecord* client, Unit*, Unit* item, u32 extraFlags) {
  SCmdSendItem(client, item, 0, extraFlags, 0);
}

void SCmdSendItemDropped(ClientRecord* client, Unit* unit, Unit* item, u32 extraFlags) {
  NeedOwnersClient(client, unit);
  // Done before the send, so the record is written with the item's position already reset to 0, 0
  // in its room.
  UnitSetStaticPosition(item, UnitGetRoom(item), 0, 0);
  SCmdSendItem(client, item, 1, extraFlags, 0);
}

// Makes one sender for each action code. The owner check stands in front because these messages do
// not name the owner.
#define SCMD_OWNERS_ACTION(Name, action)                                        \
  void Name(ClientRecord* client, Unit* unit, Unit* item, u32 extraFlags) {   \
    NeedOwnersClient(client, unit);                                             \
    SCmdSendItem(client, item, action, extraFlags, 0);                          \
  }
SCMD_OWNERS_ACTION(SCmdSendItemAction2, 2)
SCMD_OWNERS_ACTION(SCmdSendItemAction3, 3)
SCMD_OWNERS_ACTION(SCmdSendItemAction4, 4)
SCMD_OWNERS_ACTION(SCmdSendItemAction10, 10)
SCMD_OWNERS_ACTION(SCmdSendItemAction13, 13)
SCMD_OWNERS_ACTION(SCmdSendItemAction14, 14)
#undef SCMD_OWNERS_ACTION

void SCmdSendItemAction15(ClientRecord* client, Unit*, Unit* item, u32 extraFlags) {
  // Without the owner check, and the unit given is not used: this action may go to a client that
  // does not own the item.
  SCmdSendItem(client, item, 15, extraFlags, 0);
}
void SCmdSendItemAction16(ClientRecord* client, Unit*, Unit* item, u32 extraFlags) {
  SCmdSendItem(client, item, 16, extraFlags, 0);
}
void SCmdSendItemAction18(ClientRecord* client, Unit*, Unit* item) { SCmdSendItem(client, item, 18, 0, 0); }

void SCmdSendItemByKind(ClientRecord* client, Unit* item, i32 kind) {
  if (kind == kKindWithdrawn) {
    // The page must be the send page while the record is written. The object restores it when this
    // branch returns.
    SendPage page(item);
    SCmdSendItem(client, item, 12, 0, 0);
    return;
  }
  // A magic or better item that is not identified is written with option 1, other items with
  // option 0.
  const bool hidden = ITEMSIsMagicOrBetter(item) && !ITEMSDataTestFlags(item, ITEMFLAG_IDENTIFIED);
  SCmdSendItem(client, item, 11, 0, hidden ? 1 : 0);
}

// Names the owner in the message and still insists on the owner's client. The send page is in
// force for the send and is put back on return.
void SCmdSendItemUpdate(ClientRecord* client, Unit* unit, Unit* item, u32 extraFlags) {
  NeedOwnersClient(client, unit);
  SendPage page(item);
  SCmdSendOwnedItem(client, unit, item, 5, extraFlags, 0);
}

// Makes senders that name the owner. They need no owner check, so they can tell a client about
// another unit's item.
#define SCMD_OWNED_ACTION(Name, action)                                       \
  void Name(ClientRecord* client, Unit* unit, Unit* item, u32 extraFlags) { \
    SCmdSendOwnedItem(client, unit, item, action, extraFlags, 0);             \
  }
SCMD_OWNED_ACTION(SCmdSendOwnedItem6, 6)
SCMD_OWNED_ACTION(SCmdSendOwnedItem7, 7)
SCMD_OWNED_ACTION(SCmdSendOwnedItem8, 8)
SCMD_OWNED_ACTION(SCmdSendOwnedItem9, 9)
SCMD_OWNED_ACTION(SCmdSendOwnedItem17, 17)
SCMD_OWNED_ACTION(SCmdSendOwnedItem20, 20)
SCMD_OWNED_ACTION(SCmdSendOwnedItem21, 21)
SCMD_OWNED_ACTION(SCmdSendOwnedItem22, 22)
SCMD_OWNED_ACTION(SCmdSendOwnedItem23, 23)
#undef SCMD_OWNED_ACTION

void SCmdSendItemStat(ClientRecord* client, Unit* unit, u32 flag, i32 stat, u32 value, u32 parameter) {
  using L = NetMsgItemStat;
  u8 m[L::kMaxSize] = {};
  BitBuffer b;
  // The fields are an id, one flag bit, nine stat bits, a value and a parameter. At its widest
  // this takes 34 + 1 + 9 + 34 + 17 = 95 bits, or 12 bytes.
  BitBufferInit(&b, m + L::kStream, static_cast<i32>(L::kMaxSize - L::kStream));
  // Without a unit the id goes out as all ones, which takes the 34-bit form.
  WriteCompact(&b, unit ? UnitGetId(unit) : 0xFFFFFFFFu);
  BitBufferWrite(&b, flag & 1, 1);
  BitBufferWrite(&b, static_cast<u32>(stat) & 0x1FF, 9);
  WriteCompact(&b, value);
  // The parameter has a single mark bit and no 32-bit form: 8 bits below 256, else its low 16
  // bits.
  if (parameter < 256) {
    BitBufferWrite(&b, 0, 1);
    BitBufferWrite(&b, parameter, 8);
  } else {
    BitBufferWrite(&b, 1, 1);
    BitBufferWrite(&b, parameter & 0xFFFF, 16);
  }
  const u32 length = static_cast<u32>(BitBufferGetBytesUsed(&b)) + L::kStream;
  m[0] = L::kId;
  m[L::kLength] = static_cast<u8>(length);
  // The transport cuts the message at its length byte: that much is sent.
  SCmdAppendToClient(client, m, length);
}

void SCmdSendItemEvent(ClientRecord* client, Unit* unit, u8 code, BOOL alt, u16 value) {
  using L = NetMsgItemEvent;
  Msg<L> m(L::kId);
  // With alt set, 0xFF takes the place of code, and the caller's code is not sent.
  m.U8(L::kCode, alt ? 0xFF : code);
  m.U32(L::kUnitId, unit ? UnitGetId(unit) : 0);
  m.U16(L::kValue, value);
  m.Send(client);
}

void SCmdSendCursorUnit(ClientRecord* client, Unit* unit) { SCmdSendUnitRef(client, 0x42, unit); }

// Shares its layout with the message below but fills just type and id, not the value byte.
void SCmdSendUnitFlag47(ClientRecord* client, Unit* unit) {
  using L = NetMsgUnitFlag;
  Msg<L> m(L::kCheckId);
  m.U8(L::kType, UnitGetType(unit));
  m.U32(L::kUnitId, UnitGetId(unit));
  m.Send(client);
}

void SCmdSendUnitFlag48(ClientRecord* client, Unit* unit, u8 value) {
  using L = NetMsgUnitFlag;
  Msg<L> m(L::kRefreshId);
  m.U8(L::kType, UnitGetType(unit));
  m.U8(L::kValue, value);
  m.U32(L::kUnitId, UnitGetId(unit));
  m.Send(client);
}

void SCmdSendInventoryInfo(ClientRecord* client, u32 word, u8 value, const u16 values[4]) {
  using L = NetMsgInventoryInfo;
  Msg<L> m(L::kId);
  m.U32(L::kWord, word);
  m.U8(L::kByte, value);
  // A null array sends four zeros, so the message keeps its size.
  for (u32 i = 0; i < 4; ++i) m.U16(L::kValues + 2 * i, values ? values[i] : 0);
  m.Send(client);
}

void SCmdSendItemPair(ClientRecord* client, Unit* unit, Unit* other, u32 a, u32 b) {
  using L = NetMsgItemPair;
  Msg<L> m(L::kId);
  // Each missing unit is replaced by the no-unit values, so either one may be null and the layout
  // stays the same.
  m.U8(L::kType, unit ? UnitGetType(unit) : NET_MSG_NO_UNIT_TYPE);
  m.U32(L::kUnitId, unit ? UnitGetId(unit) : NET_MSG_NO_UNIT_ID);
  m.U32(L::kOtherId, other ? UnitGetId(other) : NET_MSG_NO_UNIT_ID);
  m.U32(L::kA, a);
  m.U32(L::kB, b);
  m.Send(client);
}

namespace {
constexpr u8 kStatDropByte = 0xA1, kStatDropWord = 0xA2;

// One of 0x9E-0xA2: stat id, unit id, the value in bytes bytes.
void SendStatAs(ClientRecord* client, Unit* unit, i32 stat, u8 id, u32 value, u32 bytes) {
  using L = NetMsgStatValue;
  // The stat travels in one byte and 255 is not allowed, so anything outside 0 to 254 is fatal
  // before it could be cut.
  if (stat < 0 || stat >= 0xFF) ERROR_HALT(__LINE__);
  u8 m[L::kDwordSize] = {id, static_cast<u8>(stat)};
  KStore32(m + L::kUnitId, unit ? UnitGetId(unit) : NET_MSG_NO_UNIT_ID);
  if (bytes == 1) m[L::kValue] = static_cast<u8>(value);
  else if (bytes == 2) KStore16(m + L::kValue, static_cast<u16>(value));
  else KStore32(m + L::kValue, value);
  // The buffer is sized for the widest form, and just the head and the bytes in use are sent.
  SCmdAppendToClient(client, m, L::kValue + bytes);
}
}  // namespace

// The shortest form that holds the value: 254 goes in one byte, 255 to 65534 in two, larger values
// in four.
void SCmdSendStatValue(ClientRecord* client, Unit* unit, i32 stat, u32 value) {
  using L = NetMsgStatValue;
  if (value < 0xFF) SendStatAs(client, unit, stat, L::kByteId, value, 1);
  else if (value < 0xFFFF) SendStatAs(client, unit, stat, L::kWordId, value, 2);
  else SendStatAs(client, unit, stat, L::kDwordId, value, 4);
}

// Sends how far a stat fell: from 100 to 70 goes out as a drop of 30. A rise wraps the unsigned
// difference, so from 100 to 120 it is 4294967276 and the new value is sent in full. A drop of
// 65535 or more does the same.
void SCmdSendStatDrop(ClientRecord* client, Unit* unit, i32 stat, u32 value, u32 previous) {
  const u32 d = previous - value;
  if (d < 0xFF) SendStatAs(client, unit, stat, kStatDropByte, d, 1);
  else if (d < 0xFFFF) SendStatAs(client, unit, stat, kStatDropWord, d, 2);
  else SendStatAs(client, unit, stat, NetMsgStatValue::kDwordId, value, 4);
}
