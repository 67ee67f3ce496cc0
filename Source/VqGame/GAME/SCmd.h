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
// Items. 0x9C: the item with its record in message form, as the client's
// player sees it; 0x9D: the same with its owner. The extra item flags are on
// the item while its record is written; the items in its sockets follow as
// 0x9D action 19 unless the extra flags hold 0x20. A client without a player,
// or a record past 244 bytes, is a broken invariant.
void SCmdSendItem(ClientRecord* client, Unit* item, u8 action, u32 extraFlags, i32 writeOption);
void SCmdSendOwnedItem(ClientRecord* client, Unit* owner, Unit* item, u8 action, u32 extraFlags, i32 writeOption);
// The actions by name. unit is the item's owner (the client's player for a
// ground item); where the action is the owner's alone, a client that is not
// the owner's is a broken invariant.
void SCmdSendItemAppear(ClientRecord* client, Unit* unit, Unit* item, u32 extraFlags);   // 0x9C 0
void SCmdSendItemDropped(ClientRecord* client, Unit* unit, Unit* item, u32 extraFlags);  // 0x9C 1, owner's, at (0, 0)
void SCmdSendItemAction2(ClientRecord* client, Unit* unit, Unit* item, u32 extraFlags);   // owner's
void SCmdSendItemAction3(ClientRecord* client, Unit* unit, Unit* item, u32 extraFlags);   // owner's
void SCmdSendItemAction4(ClientRecord* client, Unit* unit, Unit* item, u32 extraFlags);   // owner's
void SCmdSendItemAction10(ClientRecord* client, Unit* unit, Unit* item, u32 extraFlags);  // owner's
void SCmdSendItemAction13(ClientRecord* client, Unit* unit, Unit* item, u32 extraFlags);  // owner's
void SCmdSendItemAction14(ClientRecord* client, Unit* unit, Unit* item, u32 extraFlags);  // owner's
void SCmdSendItemAction15(ClientRecord* client, Unit* unit, Unit* item, u32 extraFlags);
void SCmdSendItemAction16(ClientRecord* client, Unit* unit, Unit* item, u32 extraFlags);
void SCmdSendItemAction18(ClientRecord* client, Unit* unit, Unit* item);  // no extra flags
// 12 for kind 57 (the page switched as for action 5), else 11 (write option 1
// for an unidentified item of magic or better).
void SCmdSendItemByKind(ClientRecord* client, Unit* item, i32 kind);
// 0x9D 5 to the owner's client, with the item's send page during the send.
void SCmdSendItemUpdate(ClientRecord* client, Unit* unit, Unit* item, u32 extraFlags);
// 0x9D with the owner: 6, 7, 8, 9, 17, 20, 21, 22, 23.
void SCmdSendOwnedItem6(ClientRecord* client, Unit* unit, Unit* item, u32 extraFlags);
void SCmdSendOwnedItem7(ClientRecord* client, Unit* unit, Unit* item, u32 extraFlags);
void SCmdSendOwnedItem8(ClientRecord* client, Unit* unit, Unit* item, u32 extraFlags);
void SCmdSendOwnedItem9(ClientRecord* client, Unit* unit, Unit* item, u32 extraFlags);
void SCmdSendOwnedItem17(ClientRecord* client, Unit* unit, Unit* item, u32 extraFlags);
void SCmdSendOwnedItem20(ClientRecord* client, Unit* unit, Unit* item, u32 extraFlags);
void SCmdSendOwnedItem21(ClientRecord* client, Unit* unit, Unit* item, u32 extraFlags);
void SCmdSendOwnedItem22(ClientRecord* client, Unit* unit, Unit* item, u32 extraFlags);
void SCmdSendOwnedItem23(ClientRecord* client, Unit* unit, Unit* item, u32 extraFlags);
// 0x9E / 0x9F / 0xA0: a unit's stat by the width of its value (below 255 a
// byte, below 65535 a u16, else a u32). 0xA1 / 0xA2: the drop from previous
// as a byte or u16, else 0xA0 with the new value. A stat of 255 or more is a
// broken invariant.
void SCmdSendStatValue(ClientRecord* client, Unit* unit, i32 stat, u32 value);
void SCmdSendStatDrop(ClientRecord* client, Unit* unit, i32 stat, u32 value, u32 previous);
// 0x3E: one item stat, bit-packed (a null unit names id -1).
void SCmdSendItemStat(ClientRecord* client, Unit* unit, u32 flag, i32 stat, u32 value, u32 parameter);
// 0x3F: code (0xFF with alt), the unit's id (0 none), a u16.
void SCmdSendItemEvent(ClientRecord* client, Unit* unit, u8 code, BOOL alt, u16 value);
// 0x42: the unit whose cursor item went.
void SCmdSendCursorUnit(ClientRecord* client, Unit* unit);
// 0x47 / 0x48: type, a byte (0 for 0x47), id, four zero bytes.
void SCmdSendUnitFlag47(ClientRecord* client, Unit* unit);
void SCmdSendUnitFlag48(ClientRecord* client, Unit* unit, u8 value);
// 0x57: a u32, a byte, four u16.
void SCmdSendInventoryInfo(ClientRecord* client, u32 word, u8 value, const u16 values[4]);
// 0x7D: the unit, the other unit's id (-1 none) and two u32.
void SCmdSendItemPair(ClientRecord* client, Unit* unit, Unit* other, u32 a, u32 b);

// Game, act and world. A unit argument may be null: type 6, id -1.
// 0x01: difficulty, the arena flag word, expansion and the second rule flag.
void SCmdSendGameInfo(ClientRecord* client, KGAMEDATA* game);
// 0x03: act, map seed, the act's town level, the object-region seed.
void SCmdSendActInfo(ClientRecord* client, u8 act, u32 mapSeed, u32 objectSeed, u16 townLevel);
// 0x07 / 0x08: the client loads / unloads a room.
void SCmdSendLoadRoom(ClientRecord* client, u8 levelId, u16 tileX, u16 tileY);
void SCmdSendUnloadRoom(ClientRecord* client, u8 levelId, u16 tileX, u16 tileY);
// A unit's type and id under one of the ids 0x0B, 0x42, 0x76, 0x7C.
void SCmdSendUnitRef(ClientRecord* client, u8 id, Unit* unit);
// 0x0B: the client's own player unit.
void ClientSendOwnUnit(ClientRecord* client, Unit* unit);
// 0x53: the act's environment values.
void SCmdSendEnvironment(ClientRecord* client, u32 a, u32 b, u8 c);
// The id and a u32 (0x5F: the level-list mask).
void SCmdSendDword(ClientRecord* client, u8 id, u32 value);
// 0x7B: slot, skill in the low 12 bits with bit 15 for side 1, item id.
void SCmdSendHotKey(ClientRecord* client, u8 slot, u16 skill, u8 side, u32 itemId);
void SCmdSendAfterPlace(ClientRecord* client);  // 0x7E
void SCmdSendSwitchFlag(ClientRecord* client);  // 0x97

// Units, movement and skills. Positions are u16 game squares.
void SCmdSendUnitAppear(ClientRecord* client, u8 unitType, u32 unitId, u8 value, u16 x, u16 y);  // 0x09
void SCmdSendUnitEvent9(ClientRecord* client, u8 unitType, u32 unitId, u8 a, u8 b, u8 c);        // 0x0C
// 0x0D; a unit type of 6 or more is a broken invariant.
void SCmdSendUnitModeAtPosition(ClientRecord* client, u32 unitType, u32 unitId, u8 mode, u16 x, u16 y, u8 a, u8 b);
void SCmdSendUnitEvent12(ClientRecord* client, u8 unitType, u32 unitId, u8 a, u8 b, u32 value);  // 0x0E
// 0x0F; a unit type of 6 or more is a broken invariant.
void SCmdSendUnitMoveToLocation(ClientRecord* client, u32 unitType, u32 unitId, u8 kind, u16 targetX, u16 targetY,
                                u8 value, u16 x, u16 y);
// 0x10: toward a unit (null: type 6, id -1).
void SCmdSendUnitMoveToUnit(ClientRecord* client, u8 unitType, u32 unitId, u8 kind, Unit* target, u16 x, u16 y);
void SCmdSendUnitValue(ClientRecord* client, u8 unitType, u32 unitId, u16 value);                 // 0x11
void SCmdSendUnitSetPosition(ClientRecord* client, u8 unitType, u32 unitId, u16 x, u16 y, u8 flag);  // 0x15
// 0x51; the object must be in the client's game (a missing one is a broken
// invariant).
void SCmdSendObjectAppear(ClientRecord* client, u8 unitType, u32 unitId, u16 objectClass, u16 x, u16 y, u8 a,
                          u8 b);
void SCmdSendObjectInteract(ClientRecord* client, u8 kind, u8 data, u32 objectId);                 // 0x60
// 0x74: ids of two units, -1 for a missing one.
void SCmdSendUnitLink(ClientRecord* client, u8 value, Unit* first, Unit* second);
void SCmdSendUnitWord(ClientRecord* client, u32 unitId, u16 value);  // 0x98
// Monster movement without a path (0x69-0x6D).
void SCmdSendMonsterAtPoint(ClientRecord* client, u32 monsterId, u8 value, u16 x, u16 y, u8 a, u8 b);
void SCmdSendMonsterAtUnit(ClientRecord* client, u32 monsterId, u8 a, u8 b, u32 targetId, u8 c);
void SCmdSendMonsterAtPointEx(ClientRecord* client, u32 monsterId, u8 value, u16 x, u16 y, u8 a, u8 b, u16 c, u16 d);
void SCmdSendMonsterAtUnitEx(ClientRecord* client, u32 monsterId, u8 a, u8 b, u32 targetId, u8 c, u16 d, u16 e);
void SCmdSendMonsterPosition(ClientRecord* client, u32 monsterId, u16 x, u16 y, u8 value);
// 0x22: 1 in the last byte when the unit has state 7.
void SCmdSendSkillItemInfo(ClientRecord* client, u8 unitType, u32 unitId, u16 word, u8 value, BOOL hasState7);
// 0x23: side 1 or 0, skill, the providing item's id.
void SCmdSendActiveSkill(ClientRecord* client, u8 unitType, u32 unitId, u8 side, u16 skill, u32 itemId);
// 0x4D, or 0x9A when alt is set: a skill used at a point.
void SCmdSendUnitSkillMessage(ClientRecord* client, u8 unitType, u32 unitId, u32 skill, u8 value, u16 x, u16 y,
                              u16 word, BOOL alt);
// Unit states.
void SCmdSendUnitSkillState(ClientRecord* client, u8 unitType, u16 a, u16 b, u8 c, u32 d, u8 e, u32 f, u32 g,
                            u32 h);                                          // 0xA3
void SCmdSendUnitState16(ClientRecord* client, u16 value);                    // 0xA4
void SCmdSendUnitStateWord(ClientRecord* client, u8 unitType, u32 unitId, u16 value);  // 0xA5
// 0xA7, 0xA9 or 0xAB (any other id is a broken invariant).
void SCmdSendUnitStateByte(ClientRecord* client, u8 id, u8 unitType, u32 unitId, u8 value);
// Messages prepared whole by their caller (0x2C 8 bytes, 0x63 21, 0x73 32, any
// other): copied unchanged.
void SCmdSendPrepared(ClientRecord* client, const u8* message, u32 length);

// 0x4C (0x99 with alt): a skill used on a unit. A target that exists but
// stands outside the rooms around the client's player goes as 0x4D (0x9A)
// with the target's path target point.
void SCmdSendSkillOnUnit(ClientRecord* client, u32 unitType, u32 unitId, u32 targetType, u32 targetId, u16 skill,
                         u8 value, u16 word, BOOL alt);
// Monster movement along its path (0x67 toward a point, 0x68 toward a unit):
// the path's type (8 goes as 11; 5 and 6 as 1 or 2, a point then being the
// path's last step), the unit's velocity stat clamped to 16 bits and the
// path's maximum distance. The Ex forms take the extra byte and the distance
// byte from the caller and keep path types 5 and 6.
void SCmdSendMonsterMoveToPoint(ClientRecord* client, Unit* monster, u8 kind, u16 targetX, u16 targetY, u8 value);
void SCmdSendMonsterMoveToPointEx(ClientRecord* client, Unit* monster, u8 kind, u16 targetX, u16 targetY, u8 value,
                                  u8 extra, u8 distance);
void SCmdSendMonsterMoveToUnit(ClientRecord* client, Unit* monster, u8 kind, u8 value, u32 targetId, u8 value2);
void SCmdSendMonsterMoveToUnitEx(ClientRecord* client, Unit* monster, u8 kind, u8 value, u32 targetId, u8 value2,
                                 u8 extra, u8 distance);

// 0x82: the object's owner player (id and name), the object and a linked
// unit's id (-1 none); nothing when the object or its owner player is gone.
void SCmdSendObjectOwner(KGAMEDATA* game, ClientRecord* client, u32 objectId, u32 linkedId);
// 0x1D, 0x1E or 0x1F by the width of the value: a stat of the client's own
// player. 0x20: a stat of another unit.
void SCmdSendOwnStat(ClientRecord* client, u8 stat, u32 value);
void SCmdSendUnitStat(ClientRecord* client, u32 unitId, u8 stat, u32 value);
// The own player's status, bit-packed: life, mana and stamina in whole points
// (15 bits each), the percentages (7 bits), the position and the low bytes of
// its offset to the path's target (0x18; 0x95 without the percentages; 0x96
// the stamina alone).
void SCmdSendPlayerVitalsFull(ClientRecord* client, u16 life, u16 mana, u16 stamina, u8 lifePercent, u8 manaPercent,
                              u16 x, u16 y, u8 dx, u8 dy);
void SCmdSendPlayerVitals(ClientRecord* client, u16 life, u16 mana, u16 stamina, u16 x, u16 y, u8 dx, u8 dy);
void SCmdSendPlayerStamina(ClientRecord* client, u16 stamina, u16 x, u16 y, u8 dx, u8 dy);
// Gold: a gain of 1-254 as 0x19, else stat 14 with the new amount. Experience:
// a gain below 255 as 0x1A, up to 65534 as 0x1B, else (and any loss) the new
// total as 0x1C.
void SCmdSendOwnGold(ClientRecord* client, u32 gold, u32 previous);
void SCmdSendOwnExperience(ClientRecord* client, u32 experience, u32 previous);
// 0x21: the unit's skill with its base level and its level with bonuses.
// Without a client a monster's skill goes to its owner player's client.
void SCmdSendSkillLevel(ClientRecord* client, Unit* unit, i32 skill, i32 baseLevel, u8 flag);
// 0x94: every skill of the unit's list with its base level (256 or more is a
// broken invariant); nothing for a unit without skills.
void SCmdSendSkillList(ClientRecord* client, Unit* unit);
// 0xAC: a monster the client now sees, its appearance, kind, owner and sent
// stats packed into a bit stream (nothing for other units).
void SCmdSendMonsterAppear(ClientRecord* client, Unit* monster);

// 0x59: a player the client now sees: id, class, name, position.
void SCmdSendPlayerAppear(ClientRecord* client, u32 playerId, u8 playerClass, const char* name, u16 x, u16 y);

// Message sizes of the builders above.
inline constexpr u32 SCMD_PONG_SIZE = 33;
inline constexpr u32 SCMD_GAME_LIST_ENTRY_SIZE = 53;
inline constexpr u32 SCMD_JOIN_FAILURE_SIZE = 5;
inline constexpr u32 SCMD_NEAR_PLAYERS_HEAD = 13;
inline constexpr u32 SCMD_REMOVE_UNIT_SIZE = 6;
inline constexpr u32 SCMD_ARENA_VALUE_SIZE = 7;
// The transport cuts 0x62 at 7 bytes: a byte, a u32 and one unused byte.
inline constexpr u32 SCMD_BYTE_DWORD_SIZE = 7;
inline constexpr u32 SCMD_CORPSE_LINK_SIZE = 10;

