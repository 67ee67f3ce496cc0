/*
 * Builds the server's messages about players, chat, parties, trade, pets, NPCs and quests, and
 * appends each to the client's outgoing queue. Fixed-size messages are filled through
 * SCmdFixedMsg, those with trailing text are assembled in a zeroed local buffer, and prepared ones
 * are checked for their id and copied unchanged. Party member updates alone keep state between
 * calls: gRecords remembers, per game, member and receiver, what was last seen, so that small life
 * changes are held back. Those records last until SCmdPartyRecordsForget or
 * SCmdPartyRecordsFreeGame drops them, so both must be called as units and games go away.
 */
#include "VqGame/GAME/SCmdPlayers.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "Tessel/KBytes.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/GAME/SCmdMsg.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/PLAYER/Pets.h"
#include "VqGame/UNIT/Party.h"
#include "VqGame/UNIT/PlayerList.h"
#include "VqGame/UNIT/SUnit.h"
#include "net/SRC/NetServerMsg.h"

namespace {

constexpr i32 kStatLevel = 12;
constexpr u16 kNoParty = 0xFFFF;
constexpr i32 kFarSquares = 50;
constexpr u32 kNoticeSize = 40, kNoticeName = 8;
constexpr u32 kTradeRecordSize = 21;
// A life change of 8 is still small; 9 is sent at once.
constexpr u32 kSmallLifeStep = 8;
constexpr u8 kCountedChangesToSend = 7;

template <typename L>
using Msg = SCmdFixedMsg<L>;

// A prepared message: its id must be the builder's, its size the id's own.
void SendPrepared(ClientRecord* client, const u8* message, u8 id) {
  // A wrong id halts, because the id alone decides how many bytes are read from the caller's
  // buffer below.
  if (!message || message[0] != id) ERROR_HALT(__LINE__);
  const i32 size = NetServerRuleSize(id);
  // An id without a positive size in the rule table cannot go this way. The caller's buffer must
  // hold at least the size found.
  if (size <= 0) ERROR_HALT(__LINE__);
  SCmdAppendToClient(client, message, static_cast<u32>(size));
}

// Copies at most limit - 1 characters plus a terminator and returns the bytes written, terminator
// included: "abc" with limit 16 gives 4. A null source writes an empty string and returns 1. The
// limit must be at least 1, as the terminator is written in any case.
u32 CopyTerminated(u8* to, const char* from, u32 limit) {
  u32 n = 0;
  for (; from && n + 1 < limit && from[n]; ++n) to[n] = static_cast<u8>(from[n]);
  to[n] = 0;
  return n + 1;
}

// Runs send for the client of each player that GameForEachPlayer visits. The callback captures
// nothing, so the callable travels as the address of the local copy through the void argument.
template <typename Send>
void ForEachPlayerClient(KGAMEDATA* game, Send send) {
  GameForEachPlayer(
      game,
      [](KGAMEDATA*, Unit* player, void* argument) -> i32 {
        ClientRecord* client = SUnitGetClient(player);
        // A visited player without a client is a broken invariant here, whereas
        // SCmdSendRosterUpdate quietly returns for one.
        if (!client) ERROR_HALT(__LINE__);
        (*static_cast<Send*>(argument))(client);
        return 0;
      },
      &send);
}

// ---- the party members' per-receiver records ----
struct ReceiverRecord {
  u32 dwReceiverId;
  // The life at the last comparison, which moves on even when no message was sent.
  i32 nLife;
  // The dungeon level id the member was in, not its character level. It stays -1 for monsters,
  // whose level is not compared.
  i32 nLevel;
  // Small life changes since the last send; it goes back to 0 with every send.
  u8 nCount;
};
// Kept beside the units, by game and member: the shared unit record stays as
// both sides lay it out.
struct MemberKey {
  u32 type, id;
  bool operator==(const MemberKey& o) const { return type == o.type && id == o.id; }
};
struct MemberKeyHash {
  // Puts the type above the 32 id bits, which needs a 64-bit size_t: type 1 with id 5 becomes
  // 0x100000005, so no two keys share a value.
  size_t operator()(const MemberKey& k) const { return (static_cast<size_t>(k.type) << 32) ^ k.id; }
};
using MemberRecords = std::unordered_map<MemberKey, std::unordered_map<u32, ReceiverRecord>, MemberKeyHash>;
// Guards the shape of gRecords, which all games share: take it for every lookup, insertion and
// erasure.
std::mutex gRecordsLock;
std::unordered_map<const KGAMEDATA*, MemberRecords> gRecords;

// Finds or creates the record, with made telling which. The pointer survives later insertions and
// rehashes, since unordered_map keeps its elements in place, and is valid until the record is
// erased.
ReceiverRecord* RecordFor(KGAMEDATA* game, Unit* member, u32 receiverId, bool* made) {
  std::lock_guard<std::mutex> lock(gRecordsLock);
  auto& byReceiver = gRecords[game][MemberKey{member->eType, member->dwUnitId}];
  // An existing record is left as it is; a new one starts with life and level at -1, values that
  // mark nothing sent yet.
  auto [it, inserted] = byReceiver.try_emplace(receiverId, ReceiverRecord{receiverId, -1, -1, 0});
  *made = inserted;
  return &it->second;
}

// Whether the life change is worth a message.
bool LifeWorthSending(ReceiverRecord* r, i32 life) {
  // An unchanged life does not count towards the seven.
  if (life == r->nLife) return false;
  const i32 change = life > r->nLife ? life - r->nLife : r->nLife - life;
  // Stored before the size is judged, so a change is measured from the previous update and not
  // from the last message. A fall from 50 to 41 is 9 and sends at once; falling one point per
  // update from 50 sends on the seventh update, at 43.
  r->nLife = life;
  if (static_cast<u32>(change) > kSmallLifeStep) {
    r->nCount = 0;
    return true;
  }
  if (++r->nCount >= kCountedChangesToSend) {
    r->nCount = 0;
    return true;
  }
  return false;
}

// Decides whether the receiver is to be told about the member, and updates the record while doing
// so. Call it once per update and send when it returns true: a second call with the same values
// returns false.
bool PartyMemberChanged(KGAMEDATA* game, Unit* receiver, Unit* member, i32 life, i32 level) {
  if (member->eType == UNIT_PLAYER) {
    const u16 party = PartyGetIdOfUnit(game, member);
    // The no-party test is needed because two players without a party both hold 0xFFFF and would
    // compare as equal.
    if (party == kNoParty || PartyGetIdOfUnit(game, receiver) != party) return false;
    bool made = false;
    ReceiverRecord* r = RecordFor(game, member, receiver->dwUnitId, &made);
    // A first sight or a change of level is sent whatever the life did, and the small changes
    // start counting anew.
    if (made || level != r->nLevel) {
      r->nLife = life;
      r->nLevel = level;
      r->nCount = 0;
      return true;
    }
    return LifeWorthSending(r, life);
  }
  if (member->eType == UNIT_MONSTER) {
    // A monster is reported to its owner alone.
    if (AiGeneralGetOwner(game, member) != receiver) return false;
    bool made = false;
    ReceiverRecord* r = RecordFor(game, member, receiver->dwUnitId, &made);
    if (made) r->nLife = -1;
    // From -1, a first life of 8 or more is a change above 8 and goes out at once. The level
    // travels in the message but does not trigger one for a monster.
    return LifeWorthSending(r, life);
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Players, chat and notices

void SCmdSendChat(ClientRecord* client, SCmdChatRecord* record) {
  if (!record) ERROR_HALT(__LINE__);
  // strnlen stops at the end of the field, so a text without a terminator is not read past it.
  const size_t textLength = strnlen(record->szText, sizeof(record->szText));
  if (textLength > NetMsgChat::kTextMax) ERROR_HALT(__LINE__);
  // This changes the caller's own record, whose flag comes back cleared.
  if (record->bFlag) record->bFlag = 0;
  u8 m[NetMsgChat::kName + NET_MSG_NAME_FIELD + NetMsgChat::kTextMax + 1] = {};
  std::memcpy(m, record->abHead, NetMsgChat::kName);
  // Set after the head is copied, so the id holds whatever the record's first byte was.
  m[0] = NetMsgChat::kId;
  u32 at = NetMsgChat::kName;
  at += CopyTerminated(m + at, record->szName, NET_MSG_NAME_FIELD);
  // The text starts right behind the name's terminator, not at a fixed offset: a name of 3 and a
  // text of 5 characters take 4 + 6 bytes after the head.
  at += CopyTerminated(m + at, record->szText, NetMsgChat::kTextMax + 1);
  SCmdAppendToClient(client, m, at);
}

void SCmdSendNotice(ClientRecord* client, const u8* message) {
  // The name must end within its own field. The buffer must hold all 40 bytes, as that many are
  // copied whatever the name's length.
  if (!message || !std::memchr(message + kNoticeName, 0, NET_MSG_NAME_FIELD)) ERROR_HALT(__LINE__);
  if (message[0] != 0x5A) ERROR_HALT(__LINE__);
  SCmdAppendToClient(client, message, kNoticeSize);
}

// Describes player to client; the header word, tag and text come from subjectClient.
void SCmdSendPlayerInfo(ClientRecord* client, Unit* player, ClientRecord* subjectClient) {
  using L = NetMsgPlayerInfo;
  if (!player || !subjectClient) ERROR_HALT(__LINE__);
  u8 m[L::kBaseSize + L::kTagMax + L::kTextMax] = {};
  m[0] = L::kId;
  KStore32(m + L::kPlayerId, player->dwUnitId);
  m[L::kClass] = static_cast<u8>(player->dwClassId);
  // Other unit types have no player data to read, so their name stays zeroed.
  if (player->eType == UNIT_PLAYER) CopyTerminated(m + L::kName, UnitGetPlayerData(player)->szName, NET_MSG_NAME_FIELD);
  KStore16(m + L::kLevel, static_cast<u16>(StatsGetUnitStat(player, kStatLevel, 0)));
  KStore16(m + L::kPartyId, PartyGetIdOfUnit(SUnitGetGame(player), player));
  KStore16(m + L::kHeaderWord, ClientGetHeaderWord(subjectClient));
  char tag[4] = {}, text[28] = {};
  ClientGetHeaderTag(subjectClient, tag);
  ClientGetHeaderText(subjectClient, text);
  u32 at = L::kTag;
  at += CopyTerminated(m + at, tag, L::kTagMax + 1);
  at += CopyTerminated(m + at, text, L::kTextMax + 1);
  // The length can be stored only now, when both strings have been written and the end is known.
  KStore16(m + L::kLength, static_cast<u16>(at));
  SCmdAppendToClient(client, m, at);
  // Called after the append, so anything it queues for this client lands behind the player's own
  // message.
  if (player->eType == UNIT_PLAYER) PlayerPetsSendRosterToClient(client, player);
}

void SCmdSendPlayerGone(ClientRecord* client, u32 playerId) {
  Msg<NetMsgPlayerGone> m(NetMsgPlayerGone::kId);
  m.U32(NetMsgPlayerGone::kPlayerId, playerId);
  m.Send(client);
}

void SCmdSendRosterUpdate(Unit* receiver, Unit* player) {
  using L = NetMsgRoster;
  if (!receiver || !player) ERROR_HALT(__LINE__);
  ClientRecord* client = SUnitGetClient(receiver);
  if (!client) return;
  Msg<L> m(L::kId);
  m.U32(L::kPlayerId, player->dwUnitId);
  m.U16(L::kPartyId, PartyGetIdOfUnit(SUnitGetGame(player), player));
  m.U16(L::kLevel, static_cast<u32>(StatsGetUnitStat(player, kStatLevel, 0)));
  // The relation is asked both ways, first the receiver's to the player, then the player's to the
  // receiver; swapping the arguments swaps the meaning of the two fields.
  m.U16(L::kRelationA, PlayerListGetRelation(receiver, player, 0xFFFF));
  m.U16(L::kRelationB, PlayerListGetRelation(player, receiver, 0xFFFF));
  m.Send(client);
}

void SCmdSendPlayerByte(ClientRecord* client, u32 value, u8 byte) {
  Msg<NetMsgPlayerByte> m(NetMsgPlayerByte::kId);
  m.U32(NetMsgPlayerByte::kValue, value);
  m.U8(NetMsgPlayerByte::kByte, byte);
  m.Send(client);
}

void SCmdSendRelation(ClientRecord* client, u32 a, u32 b, u16 word) {
  Msg<NetMsgRelation> m(NetMsgRelation::kId);
  m.U32(NetMsgRelation::kA, a);
  m.U32(NetMsgRelation::kB, b);
  m.U16(NetMsgRelation::kWord, word);
  m.Send(client);
}

void SCmdBroadcastRelation(KGAMEDATA* game, u32 a, u32 b, u16 word) {
  // Each client gets a and b in the same order, whoever it belongs to.
  ForEachPlayerClient(game, [&](ClientRecord* c) { SCmdSendRelation(c, a, b, word); });
}

void SCmdSendPartyId(ClientRecord* client, u32 playerId, u16 partyId) {
  Msg<NetMsgPartyId> m(NetMsgPartyId::kId);
  m.U32(NetMsgPartyId::kPlayerId, playerId);
  m.U16(NetMsgPartyId::kPartyId, partyId);
  m.Send(client);
}

void SCmdBroadcastPartyId(KGAMEDATA* game, u32 playerId, u16 partyId) {
  ForEachPlayerClient(game, [&](ClientRecord* c) { SCmdSendPartyId(c, playerId, partyId); });
}

// ---------------------------------------------------------------------------
// Parties

void SCmdSendPartyMemberUpdate(ClientRecord* client, Unit* member) {
  // Sends up to two independent messages: the member's status when PartyMemberChanged finds it
  // worth it, and its position when it is far away.
  if (!member) ERROR_HALT(__LINE__);
  Unit* receiver = ClientGetPlayerUnit(client, 0);
  KGAMEDATA* game = SUnitGetGame(member);
  if (!receiver || !game) return;
  const i32 life = UnitGetHitPointPercent(member);
  GameRoom* room = UnitGetRoom(member);
  // A member without a room counts as level 0, so a player losing or regaining its room is a level
  // change and is sent.
  const i32 level = room ? DungeonGetLevelId(room) : 0;
  if (PartyMemberChanged(game, receiver, member, life, level)) {
    using L = NetMsgPartyMember;
    Msg<L> m(L::kId);
    m.U8(L::kIsPlayer, member->eType == UNIT_PLAYER ? 1 : 0);
    // Clamped to the u16 field, so -5 goes as 0 and 70000 as 65535; the record keeps the unclamped
    // value.
    m.U16(L::kLife, static_cast<u32>(life < 0 ? 0 : life > 0xFFFF ? 0xFFFF : life));
    m.U32(L::kMemberId, member->dwUnitId);
    m.U16(L::kLevel, static_cast<u32>(level));
    m.Send(client);
  }
  // Not held back by the records: a player more than 50 away has its position sent on every call,
  // at exactly 50 not at all.
  if (member->eType == UNIT_PLAYER && UnitGetDistance(member, receiver) > kFarSquares) {
    using L = NetMsgPartyMemberPos;
    Msg<L> m(L::kId);
    m.U32(L::kMemberId, member->dwUnitId);
    m.U32(L::kX, static_cast<u32>(UnitGetX(member)));
    m.U32(L::kY, static_cast<u32>(UnitGetY(member)));
    m.Send(client);
  }
}

// Without this, a later unit with the same type and id would inherit the old life, level and
// count, and its first update could be held back.
void SCmdPartyRecordsForget(KGAMEDATA* game, Unit* unit) {
  if (!game || !unit) return;
  std::lock_guard<std::mutex> lock(gRecordsLock);
  auto g = gRecords.find(game);
  if (g == gRecords.end()) return;
  g->second.erase(MemberKey{unit->eType, unit->dwUnitId});
  // Receivers are players, so a player is also removed from the records other members keep about
  // it.
  if (unit->eType == UNIT_PLAYER)
    for (auto& [key, byReceiver] : g->second) byReceiver.erase(unit->dwUnitId);
}

void SCmdPartyRecordsFreeGame(KGAMEDATA* game) {
  std::lock_guard<std::mutex> lock(gRecordsLock);
  // Games are keyed by address, so a new game allocated at the same place would otherwise find the
  // old one's records. An unknown game does nothing.
  gRecords.erase(game);
}

// ---------------------------------------------------------------------------
// Trade and pets

void SCmdSendTradeAction(ClientRecord* client, u8 code) {
  Msg<NetMsgTradeAction> m(NetMsgTradeAction::kId);
  m.U8(NetMsgTradeAction::kCode, code);
  m.Send(client);
}

void SCmdSendTradeRecord(ClientRecord* client, const u8* message) {
  // Only the id is checked; the caller's buffer must hold all 21 bytes.
  if (!message || message[0] != 0x78) ERROR_HALT(__LINE__);
  SCmdAppendToClient(client, message, kTradeRecordSize);
}

void SCmdSendTradeValue(ClientRecord* client, u32 value, u8 code) {
  Msg<NetMsgTradeValue> m(NetMsgTradeValue::kId);
  m.U8(NetMsgTradeValue::kCode, code);
  m.U32(NetMsgTradeValue::kValue, value);
  m.Send(client);
}

void SCmdSendPetInfo(ClientRecord* client, u8 kind, u8 a, u32 b, u32 c, u16 d) {
  using L = NetMsgPetInfo;
  // The stores go to the layout's offsets, so neither their order nor that of the parameters
  // decides the order on the wire.
  Msg<L> m(L::kId);
  m.U8(L::kKind, kind);
  m.U8(L::kA, a);
  m.U16(L::kD, d);
  m.U32(L::kC, c);
  m.U32(L::kB, b);
  m.Send(client);
}

void SCmdSendPetDetails(ClientRecord* client, u8 a, u32 b, u32 c, u16 d, u32 e, u32 f) {
  using L = NetMsgPetDetails;
  Msg<L> m(L::kId);
  m.U8(L::kA, a);
  m.U16(L::kD, d);
  m.U32(L::kC, c);
  m.U32(L::kB, b);
  m.U32(L::kE, e);
  m.U32(L::kF, f);
  m.Send(client);
}

void SCmdSendPetEvent(ClientRecord* client, u16 value16, u32 value32) {
  Msg<NetMsgPetEvent> m(NetMsgPetEvent::kId);
  m.U16(NetMsgPetEvent::kWord, value16);
  m.U32(NetMsgPetEvent::kValue, value32);
  m.Send(client);
}

// ---------------------------------------------------------------------------
// NPCs and quests

void SCmdSendNpcResult(ClientRecord* client, u8 a, u32 b, u32 c, u8 d) {
  using L = NetMsgNpcResult;
  Msg<L> m(L::kId);
  // The single letters map as a to the result, b to the gold, c to the unit id and d to the kind.
  m.U8(L::kKind, d);
  m.U8(L::kResult, a);
  m.U32(L::kUnitId, c);
  m.U32(L::kGold, b);
  m.Send(client);
}

void SCmdSendQuestInfo(ClientRecord* client, u8 a, u32 b, const u8* questRecord, u8 c) {
  using L = NetMsgQuestInfo;
  if (!questRecord) ERROR_HALT(__LINE__);
  Msg<L> m(L::kId);
  m.U8(L::kA, a);
  m.U32(L::kB, b);
  m.U8(L::kC, c);
  // Copies a fixed kRecordSize bytes, so questRecord must point to at least that many.
  std::memcpy(m.b + L::kRecord, questRecord, L::kRecordSize);
  m.Send(client);
}

void SCmdSendQuestByte(ClientRecord* client, u8 value) {
  Msg<NetMsgQuestByte> m(NetMsgQuestByte::kId);
  m.U8(NetMsgQuestByte::kValue, value);
  m.Send(client);
}

// Each of these wrappers pins one id, and SendPrepared halts on any other. The byte count comes
// from the rule table, not from the number in a function's name.
void SCmdSendNpcInfo(ClientRecord* client, const u8* message) { SendPrepared(client, message, 0x27); }
void SCmdSendRecord97(ClientRecord* client, const u8* message) { SendPrepared(client, message, 0x29); }
void SCmdSendNpcRecord7(ClientRecord* client, const u8* message) { SendPrepared(client, message, 0x4E); }
void SCmdSendRecord15(ClientRecord* client, const u8* message) { SendPrepared(client, message, 0x50); }
void SCmdSendRecord42(ClientRecord* client, const u8* message) { SendPrepared(client, message, 0x52); }
void SCmdSendRecord7(ClientRecord* client, const u8* message) { SendPrepared(client, message, 0x58); }
void SCmdSendQuestState(ClientRecord* client, const u8* message) { SendPrepared(client, message, 0x5D); }
void SCmdSendRecord38(ClientRecord* client, const u8* message) { SendPrepared(client, message, 0x5E); }
void SCmdSendRecord2(ClientRecord* client, const u8* message) { SendPrepared(client, message, 0x89); }
void SCmdSendRecord6(ClientRecord* client, const u8* message) { SendPrepared(client, message, 0x8A); }
void SCmdSendRecord26(ClientRecord* client, const u8* message) { SendPrepared(client, message, 0x91); }
