// The builders that tell a client about other players, chat and notices,
// the party roster and members' whereabouts, trade, pets, NPC dealings and
// quests. Most values are decided by the senders; the "prepared" messages
// are written whole by them and only checked and appended here.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct ClientRecord;

// A chat line as the chat code fills it: ten head bytes (kinds and a u32),
// the speaker's name, the text and a flag cleared before it is sent.
struct SCmdChatRecord {
  u8 abHead[10];
  char szName[16];
  char szText[256];
  u8 bFlag;
};

// ---- players, chat and notices ----
void SCmdSendChat(ClientRecord* client, SCmdChatRecord* record);
// 40 bytes; the name from byte 8 must end within 16 bytes.
void SCmdSendNotice(ClientRecord* client, const u8* message);
// 0x5B, then the player's pets.
void SCmdSendPlayerInfo(ClientRecord* client, Unit* player, ClientRecord* subjectClient);
void SCmdSendPlayerGone(ClientRecord* client, u32 playerId);
// 0x75 to the receiver's client.
void SCmdSendRosterUpdate(Unit* receiver, Unit* player);
void SCmdSendPlayerByte(ClientRecord* client, u32 value, u8 byte);
void SCmdSendRelation(ClientRecord* client, u32 a, u32 b, u16 word);
void SCmdBroadcastRelation(KGAMEDATA* game, u32 a, u32 b, u16 word);
void SCmdSendPartyId(ClientRecord* client, u32 playerId, u16 partyId);
void SCmdBroadcastPartyId(KGAMEDATA* game, u32 playerId, u16 partyId);

// ---- parties ----
// 0x7F when worth sending to the receiving client's player, and 0x90 for a
// player member more than 50 squares away.
void SCmdSendPartyMemberUpdate(ClientRecord* client, Unit* member);
// Drops the unit's per-receiver records (its removal) and a game's all.
void SCmdPartyRecordsForget(KGAMEDATA* game, Unit* unit);
void SCmdPartyRecordsFreeGame(KGAMEDATA* game);

// ---- trade and pets ----
void SCmdSendTradeAction(ClientRecord* client, u8 code);
void SCmdSendTradeRecord(ClientRecord* client, const u8* message);  // 21 bytes
void SCmdSendTradeValue(ClientRecord* client, u32 value, u8 code);
void SCmdSendPetInfo(ClientRecord* client, u8 kind, u8 a, u32 b, u32 c, u16 d);
void SCmdSendPetDetails(ClientRecord* client, u8 a, u32 b, u32 c, u16 d, u32 e, u32 f);
void SCmdSendPetEvent(ClientRecord* client, u16 value16, u32 value32);

// ---- NPCs, quests ----
// 0x2A: a is the result, b the gold, c the item or unit id, d the kind.
void SCmdSendNpcResult(ClientRecord* client, u8 a, u32 b, u32 c, u8 d);
// 0x28 with the 96 bytes of the player's quest-flag record.
void SCmdSendQuestInfo(ClientRecord* client, u8 a, u32 b, const u8* questRecord, u8 c);
void SCmdSendQuestByte(ClientRecord* client, u8 value);
// The prepared messages: each checks its id and appends its fixed size.
void SCmdSendNpcInfo(ClientRecord* client, const u8* message);      // 0x27, 40
void SCmdSendRecord97(ClientRecord* client, const u8* message);     // 0x29
void SCmdSendNpcRecord7(ClientRecord* client, const u8* message);   // 0x4E
void SCmdSendRecord15(ClientRecord* client, const u8* message);     // 0x50
void SCmdSendRecord42(ClientRecord* client, const u8* message);     // 0x52
void SCmdSendRecord7(ClientRecord* client, const u8* message);      // 0x58
void SCmdSendQuestState(ClientRecord* client, const u8* message);   // 0x5D
void SCmdSendRecord38(ClientRecord* client, const u8* message);     // 0x5E
void SCmdSendRecord2(ClientRecord* client, const u8* message);      // 0x89
void SCmdSendRecord6(ClientRecord* client, const u8* message);      // 0x8A
void SCmdSendRecord26(ClientRecord* client, const u8* message);     // 0x91
