// Outgoing message blocks: every server message to a client is packed into
// the client's queue of 512-byte blocks, which the flush sends one block per
// transport send; sent blocks rest on a spare list for reuse. A few system
// messages go straight to the transport.
#pragma once

#include <cstring>

#include "Platform/PlatTypes.h"
#include "VqGame/GAME/Clients.h"

inline constexpr u32 SCMD_BLOCK_BYTES = 512;
// A client may have this many blocks queued (256 KiB); a message past it is
// dropped, the client marked and its connection closed.
inline constexpr u32 SCMD_MAX_QUEUED_BLOCKS = 512;
// The filler fits its message into a head block used up to this.
inline constexpr u32 SCMD_FILLER_LIMIT = 499;

struct ClientMessageBlock {
  u32 nUsed;
  u8 abData[SCMD_BLOCK_BYTES];
  ClientMessageBlock* pNext;
};

// Appends one whole message (a null client does nothing; over 512 bytes is a
// broken invariant). False when it was dropped by the outgoing cap.
BOOL SCmdAppendToClientSlow(ClientRecord* client, const u8* data, u32 length);
// Every builder appends: a message that fits the tail block is copied in
// place, the rest takes the slow road (new block, cap, checks).
inline BOOL SCmdAppendToClient(ClientRecord* client, const u8* data, u32 length) {
  ClientMessageBlock* tail = client ? client->pBlockTail : nullptr;
  if (tail && length <= SCMD_BLOCK_BYTES - tail->nUsed && !(client->dwClientFlags & CLIENT_FLAG_OUTGOING_FULL)) {
    std::memcpy(tail->abData + tail->nUsed, data, length);
    tail->nUsed += length;
    return 1;
  }
  return SCmdAppendToClientSlow(client, data, length);
}

void ClientQueueAppendBlock(ClientRecord* client, ClientMessageBlock* block);
ClientMessageBlock* ClientQueuePopBlock(ClientRecord* client);
void ClientQueuePushBackBlock(ClientRecord* client, ClientMessageBlock* block);
ClientMessageBlock* ClientQueueGetHead(ClientRecord* client);
ClientMessageBlock* ClientQueueGetTail(ClientRecord* client);
// A sent block onto the spare list, emptied.
void ClientQueueReleaseBlock(ClientRecord* client, ClientMessageBlock* block);
// Frees the queued and the spare blocks.
void ClientQueueFreeAll(ClientRecord* client);

// The position filler: the nearest players into aNearPlayers, then message
// 0x16 behind the head block's messages.
void ClientCollectNearestPlayers(ClientRecord* client, i32 maxCount);
void SCmdSendNearPlayers(ClientRecord* client);
// Both, when the head block has room for at least one entry.
void SrvAppendPlayerPositions(ClientRecord* client);

// Direct sends (one transport send each).
void SCmdSendDisconnect(u32 clientId);
void SCmdSendGameListEntry(u32 clientId, u16 clientCount, u16 gameNumber, const char* gameName);
void SCmdSendJoinFailure(u32 clientId, u32 code);
void SCmdSendEndGameNow(u32 clientId);

// Queued builders.
// The single id byte (0x00, 0x02, 0x04 the act may start, 0x05, 0x06, 0x4F).
void SCmdSendByte(ClientRecord* client, u8 id);
inline constexpr u8 SCMD_STARTACT = 0x04;
void SCmdSendPong(ClientRecord* client);
// 0x0A: the client drops the unit (unit type byte, u32 id); nothing for missiles.
void SCmdSendRemoveUnit(ClientRecord* client, u32 unitType, u32 unitId);
// 0x65: an arena value (u32 a, u16 b).
void SCmdSendArenaValue(ClientRecord* client, u32 a, u16 b);
// 0x62: a byte and a u32 (which interaction ended: unit type and id).
void SCmdSendByteDword(ClientRecord* client, u8 value, u32 word);
// 0x8E: a corpse's link to its player (a byte, a u32, a u32). The broadcast
// goes to the client of every player of the game not in state 7; a player
// without a client is a broken invariant.
void SCmdSendCorpseLink(ClientRecord* client, u8 kind, u32 ownerId, u32 corpseId);
void SCmdBroadcastCorpseLink(KGAMEDATA* game, u8 kind, u32 ownerId, u32 corpseId);
// The item messages (0x9C to the owner's client, 0x9D to anyone). Until the
// item messages are built these report each call to the stand-in reporter of
// the timed events (unit the item, type the message id, argument 1 the
// action, argument 2 the client id) and send nothing.
void SCmdSendOwnedItem6(ClientRecord* client, Unit* item);
void SCmdSendItemAction4(ClientRecord* client, Unit* item);
void SCmdSendItemAction14(ClientRecord* client, Unit* item);

// Message sizes of the builders above.
inline constexpr u32 SCMD_PONG_SIZE = 33;
inline constexpr u32 SCMD_GAME_LIST_ENTRY_SIZE = 53;
inline constexpr u32 SCMD_JOIN_FAILURE_SIZE = 5;
inline constexpr u32 SCMD_NEAR_PLAYERS_HEAD = 13;
inline constexpr u32 SCMD_REMOVE_UNIT_SIZE = 6;
inline constexpr u32 SCMD_ARENA_VALUE_SIZE = 7;
inline constexpr u32 SCMD_BYTE_DWORD_SIZE = 6;
inline constexpr u32 SCMD_CORPSE_LINK_SIZE = 10;

