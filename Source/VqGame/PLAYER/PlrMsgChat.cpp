// The players' words: overhead text (0x14), chat lines and whispers (0x15),
// spoken phrases (0x3F), and the texts the server sends every client.
#include <strings.h>

#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/Chat/Chat.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmdPlayers.h"
#include "VqGame/PLAYER/PlrModesUpkeep.h"
#include "VqGame/PLAYER/PlrMsg.h"
#include "VqGame/PLAYER/PlrTrade.h"
#include "VqGame/UNIT/PlayerList.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

// A length of 4 leaves room for the three leading bytes and a lone NUL. The upper bound covers the
// whole message, and its text is held to kTextMax separately.
constexpr i32 kOverheadMin = 4, kOverheadMax = 275;
constexpr u32 kTextMax = 255;
constexpr u32 kNameMax = 15;
constexpr u32 kFlagOverheadChanged = 0x100;
constexpr u32 kFlagEventPending = 0x400;
constexpr u32 kRelationShutOut = 4;   // the receiver ignores the speaker
constexpr u32 kRelationSquelched = 2;  // the speaker hides from the receiver
constexpr u8 kKindAll = 1, kKindWhisper = 2, kKindSystem = 4, kKindEcho = 6;
constexpr u8 kNoticeNotHere = 4, kNoticeRefused = 13;
constexpr u16 kPhraseFirst = 25, kPhraseLast = 32;

// The length of the NUL-terminated text at p within room bytes, or -1 when
// its NUL lies beyond them.
i32 TerminatedLength(const u8* p, i32 room) {
  // A negative room cast to size_t would become a huge count and let memchr run far past the
  // message.
  if (room <= 0) return -1;
  const void* end = std::memchr(p, 0, static_cast<size_t>(room));
  return end ? static_cast<i32>(static_cast<const u8*>(end) - p) : -1;
}

// strchr stops only at a NUL, so the handlers call this after TerminatedLength has found one.
bool HoldsFF(const char* text) { return std::strchr(text, '\xFF') != nullptr; }

// The record starts zeroed, so a field whose text is null stays empty and the abHead bytes not set
// here are 0. The copies stop at 15 and 255 characters.
SCmdChatRecord MakeLine(u8 kind, u8 language, u8 typeByte, u8 colour, u8 level, const char* name, const char* text) {
  SCmdChatRecord r{};
  r.abHead[1] = kind;
  r.abHead[2] = language;
  r.abHead[3] = typeByte;
  r.abHead[8] = colour;
  r.abHead[9] = level;
  if (name) std::strncpy(r.szName, name, kNameMax);
  if (text) std::strncpy(r.szText, text, kTextMax);
  return r;
}

// Sends to the clients in the playing state. Each gets its own copy because SCmdSendChat takes a
// writable record, so nothing done to one can reach the next client. A null game halts.
void SendToAll(KGAMEDATA* game, SCmdChatRecord line) {
  if (!game) ERROR_HALT(__LINE__);
  for (ClientRecord* c = ClientGetFirstInGame(game); c; c = c->pNextInGame) {
    if (ClientGetState(c) != CLIENT_STATE_PLAYING) continue;
    SCmdChatRecord copy = line;
    SCmdSendChat(c, &copy);
  }
}

// The player the unit trades with or asks to, or null.
u32 TradePartnerId(KGAMEDATA* game, Unit* unit) {
  // 0xFFFFFFFF is the answer for no partner, and KeptFrom compares against it. It also stands if
  // the lookup leaves id unset.
  if (!PlrTradeIsInteractingWithPlayer(game, unit, 1)) return 0xFFFFFFFF;
  u32 type = 0, id = 0xFFFFFFFF;
  SUnitGetInteractTarget(unit, &type, &id);
  return id;
}

// Whether a line to everyone from the sender stays away from the receiver.
bool KeptFrom(KGAMEDATA* game, Unit* sender, Unit* receiver) {
  // Speakers get their own lines back, and a client without a unit is not filtered. The two
  // relation calls swap their units because each asks from the other side. A trade closes both
  // sides to outsiders: if A trades with B, C neither hears A nor is heard by A, while A and B
  // still hear each other.
  if (!sender || !receiver || sender == receiver) return false;
  if (PlayerListGetRelation(receiver, sender, kRelationShutOut)) return true;
  if (PlayerListGetRelation(sender, receiver, kRelationSquelched)) return true;
  const u32 senderPartner = TradePartnerId(game, sender);
  if (senderPartner != 0xFFFFFFFF && senderPartner != receiver->dwUnitId) return true;
  const u32 receiverPartner = TradePartnerId(game, receiver);
  return receiverPartner != 0xFFFFFFFF && receiverPartner != sender->dwUnitId;
}

}  // namespace

// A bad length gives 3 and a missing NUL or overlong text gives 2. Empty text, or text holding
// 0xFF, is dropped with 0 and leaves the current overhead text in place.
i32 PlrMsgOnOverheadText(KGAMEDATA* game, Unit* player, const u8* message, i32 length) {
  if (!game || !player || !message || length < kOverheadMin || length > kOverheadMax) return 3;
  const i32 n = TerminatedLength(message + 3, length - 3);
  if (n < 0 || n > static_cast<i32>(kTextMax)) return 2;
  if (n == 0) return 0;
  const char* text = reinterpret_cast<const char*>(message + 3);
  if (HoldsFF(text)) return 0;
  // The old message is freed before its pointer is overwritten. If the allocation then fails, the
  // player has no overhead text and no event is queued.
  if (player->pOverheadMsg) ChatFreeMessage(player->pMemPool, player->pOverheadMsg);
  player->pOverheadMsg = ChatAllocMessage(player->pMemPool, text, static_cast<u32>(game->nFrame));
  if (!player->pOverheadMsg) return 0;
  ChatSetLanguage(player->pOverheadMsg, message[2]);
  UnitMarkChanged(player);
  player->dwFlags |= kFlagOverheadChanged;
  const i64 end = ChatGetEndFrame(player->pOverheadMsg);
  // The event falls on the next frame at the earliest: at frame 100 an end of 100 gives 101, while
  // an end of 225 stays 225.
  const i64 at = end > game->nFrame + 1 ? end : game->nFrame + 1;
  EventAddToUnit(game, player, PLRMODES_EVENT_OVERHEAD, static_cast<i32>(at), 0, 0);
  return 0;
}

i32 PlrMsgOnChat(KGAMEDATA* game, Unit* player, const u8* message, i32 length) {
  if (!game || !player || !message || length < 5) return 3;
  const i32 n = TerminatedLength(message + 3, length - 3);
  // Three leading bytes, the text and its NUL take n + 4 bytes, and the name needs at least one
  // more. For "hi", n is 2, the name starts at 6 and the length must be 7 or more.
  if (n < 0 || n > static_cast<i32>(kTextMax) || length <= n + 4) return 2;
  const i32 nameAt = 3 + n + 1;
  const i32 nameLength = TerminatedLength(message + nameAt, length - nameAt);
  if (nameLength < 0) return 2;
  const char* text = reinterpret_cast<const char*>(message + 3);
  const char* target = reinterpret_cast<const char*>(message + nameAt);
  // An empty name makes this a line to everyone.
  const bool whisper = nameLength >= 1 && nameLength <= static_cast<i32>(kNameMax);
  ClientRecord* own = SUnitGetClient(player);
  const char* senderName = own ? own->szName : UnitGetPlayerData(player)->szName;
  const i32 level = StatsGetUnitStat(player, STATS_LEVEL, 0);
  if (HoldsFF(text)) return 0;

  // The level travels in one byte, so it is clamped first: 300 is sent as 255 and -1 as 0.
  const SCmdChatRecord line = MakeLine(whisper ? kKindWhisper : kKindAll, message[2], 2, 0,
                                       static_cast<u8>(level < 0 ? 0 : level > 255 ? 255 : level), senderName, text);
  // Kept here, not beside the relay: games run side by side on workers.
  bool found = false, refused = false;
  for (ClientRecord* c = ClientGetFirstInGame(game); c; c = c->pNextInGame) {
    if (ClientGetState(c) != CLIENT_STATE_PLAYING) continue;
    Unit* receiver = ClientGetPlayerUnit(c, 0);
    if (!whisper) {
      if (KeptFrom(game, player, receiver)) continue;
    } else {
      // Names match without regard to case. A match that is shut out sets refused instead of
      // found, so the speaker can be told which of the two happened.
      if (strncasecmp(c->szName, target, sizeof(c->szName)) != 0) continue;
      if (receiver && (PlayerListGetRelation(receiver, player, kRelationShutOut) ||
                       PlayerListGetRelation(player, receiver, kRelationSquelched))) {
        refused = true;
        continue;
      }
      found = true;
    }
    SCmdChatRecord copy = line;
    SCmdSendChat(c, &copy);
  }
  // Lines to everyone need no answer, and a speaker without a client has nowhere to receive one.
  if (!whisper || !own) return 0;
  if (refused) {
    PlrTradeSendNotice(player, kNoticeRefused, target);
  } else if (!found) {
    PlrTradeSendNotice(player, kNoticeNotHere, target);
  } else {
    // The echo carries the target's name in place of the speaker's, but the speaker's own level,
    // already clamped in line.
    SCmdChatRecord echo = MakeLine(kKindEcho, message[2], 0, 0, static_cast<u8>(line.abHead[9]), target, text);
    SCmdSendChat(own, &echo);
  }
  return 0;
}

i32 PlrMsgOnPhrase(KGAMEDATA*, Unit* player, const u8* message, i32 length) {
  if (!player || !message || length != 3) return 3;
  // The phrase is two bytes, low byte first: 0x19 0x00 is 25, the first one accepted. Values
  // outside 25 to 32 are ignored with 0.
  const u16 phrase = static_cast<u16>(message[1] | message[2] << 8);
  if (phrase < kPhraseFirst || phrase > kPhraseLast) return 0;
  // An event still pending is not overwritten; the request is turned down with 1.
  if (player->dwFlags & kFlagEventPending) return 1;
  SUnitSetEventId(player, phrase, 0);
  return 0;
}

// Uses the same kind and type byte as a player's line to everyone, but with an empty name, level 0
// and a colour chosen by the caller.
void PlrMsgBroadcastText(KGAMEDATA* game, u8 colour, const char* text) {
  SendToAll(game, MakeLine(kKindAll, 0, 2, colour, 0, "", text));
}

void PlrMsgBroadcastSystemText(KGAMEDATA* game, u8 colour, const char* text) {
  SendToAll(game, MakeLine(kKindSystem, 0, 0, colour, 0, "", text));
}
