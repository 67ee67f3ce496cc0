// Items, NPCs, trade, the roster, quests and texts: the fields of each
// message are checked and handed to the module that owns them.
#include "VqClient/GAME/MsgItems.h"

#include <cstring>

#include "Corbel/Src/BitBuffer.h"
#include "Corbel/Src/LogManager.h"
#include "Tessel/KBytes.h"
#include "VqClient/GAME/ClientEvents.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/HandOver.h"
#include "VqClient/UNIT/ItemAction.h"
#include "VqClient/UNIT/ItemEquip.h"
#include "VqClient/UNIT/ItemPending.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/UI/spellsel.h"
#include "VqClient/UI/inv.h"
#include "VqClient/UI/ScrollText.h"
#include "VqClient/UI/npcmenu.h"
#include "VqClient/UI/npcshop.h"
#include "VqClient/UI/text.h"
#include "VqClient/UI/trade.h"
#include "VqClient/UI/questlog.h"
#include "VqClient/UI/uiactions.h"
#include "VqClient/UI/useitem.h"
#include "VqClient/UI/waypoints.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/MonUnique.h"
#include "VqClient/UNIT/Monster.h"
#include "VqClient/UNIT/Object.h"
#include "VqClient/UNIT/Player.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/UNITS/Units.h"
#include "net/SRC/NetServerMsg.h"

namespace {

// An id with this value in ClientMsgPortalOwner means no portal: it is not looked up among the
// units.
constexpr u32 kNone = 0xFFFFFFFFu;
// Upper bound of an item message and size of the copy ClientMsgItemAction takes. The length is a
// single byte, so without the check lengths 253 to 255 would overrun that copy.
constexpr u32 kItemMessageMax = 252;
// Six bytes in front (id, kind, 16-bit length, 16-bit row) and the 288-byte record: 6 + 288 = 294.
constexpr u32 kRuntimeRowMessage = 294;
constexpr u32 kRuntimeRowSlack = 1024;
constexpr u32 kNpcClassSlots = 12;
constexpr u32 kMonsterTypeFlagChampionLike = 4;
constexpr u32 kMonsterTypeFlagUnique = 8;

// A 16-byte name field as at most 15 characters and a terminator.
void CopyName(char (&out)[16], const u8* field) {
  // Takes 15 bytes whatever they hold, so the field needs no terminator; a shorter name keeps its
  // own zero and ends there.
  std::memcpy(out, field, 15);
  out[15] = 0;
}

// A zero-terminated text that starts at `at` and must end before `end`;
// its length, or -1 when it runs on.
i32 TextWithin(const u8* m, u32 at, u32 end) {
  // An empty text gives 0, so callers test for a negative result. With `at` equal to `end` the
  // loop does not run and the answer is -1.
  for (u32 i = at; i < end; ++i)
    if (m[i] == 0) return static_cast<i32>(i - at);
  return -1;
}

// The type byte stands at `at` and the 32-bit id right behind it. Messages with a byte between the
// two cannot use this.
Unit* UnitAt(const u8* m, u32 at) { return FindClientUnit(KLoad32(m + at + 1), m[at]); }

// Reads a width coded as 0 (8 bits), 10 (16 bits) or 11 (32 bits).
u32 ReadSized(BitBuffer* b) {
  // With the width code the three forms take 9, 18 and 34 bits.
  if (!BitBufferReadBits(b, 1)) return BitBufferReadBits(b, 8);
  return BitBufferReadBits(b, 1) ? BitBufferReadBits(b, 32) : BitBufferReadBits(b, 16);
}

}  // namespace

// The two lists share no action and together cover 0 to 23, so each action belongs to one id: 17
// passes with 0x9D and fails with 0x9C. Any other id gives false.
bool ClientItemActionValid(u8 id, u8 action) {
  static constexpr u8 kOnGround[] = {0, 1, 2, 3, 4, 10, 11, 12, 13, 14, 15, 16, 18};
  static constexpr u8 kOwned[] = {5, 6, 7, 8, 9, 17, 19, 20, 21, 22, 23};
  if (id == 0x9C) {
    for (u8 a : kOnGround)
      if (a == action) return true;
  } else if (id == 0x9D) {
    for (u8 a : kOwned)
      if (a == action) return true;
  }
  return false;
}

void ClientMsgChat(const u8* m) {
  // The record starts zeroed, so the capped copies below write no terminator of their own.
  ChatRecord r{};
  r.id = m[0];
  r.kind = m[1];
  r.a = m[2];
  r.b = m[3];
  r.senderId = KLoad32(m + 4);
  r.c = m[8];
  r.d = m[9];
  // The length rule has found both terminators within the message.
  const size_t name = std::strlen(reinterpret_cast<const char*>(m + 10));
  std::memcpy(r.name, m + 10, name < 15 ? name : 15);
  // Steps over the full name, not the part that was copied: a name of 20 characters is cut to 15,
  // yet the text is still found at byte 31.
  const u8* text = m + 10 + name + 1;
  const size_t n = std::strlen(reinterpret_cast<const char*>(text));
  std::memcpy(r.text, text, n < 255 ? n : 255);
  TextOnChatMessage(&r);
}

// The handlers that pass `m` on whole leave the id byte in front, so the receiver counts its
// offsets from that byte.
void ClientMsgUnitText(const u8* m) { TextOnSpeechMessage(m); }
void ClientMsgNpcStart(const u8* m) { NpcMenuOnInteractionMessage(m); }
void ClientMsgQuestRecord(const u8* m) { ClientSetGameQuestRecord(m); }
void ClientMsgNpcTransaction(const u8* m) { NpcShopOnTransactionMessage(m); }

void ClientMsgItemStat(const u8* m) {
  // The length counts the id byte and itself. Below 2 the unsigned subtraction further down would
  // wrap to a huge copy size; at most 253 bytes reach the buffer.
  const u32 length = m[1];
  if (length < 2) return;
  u8 bytes[256];
  std::memcpy(bytes, m + 2, length - 2);
  BitBuffer b;
  BitBufferInit(&b, bytes, static_cast<i32>(length - 2));
  const u32 item = ReadSized(&b);
  const u32 set = BitBufferReadBits(&b, 1);
  const i32 stat = static_cast<i32>(BitBufferReadBits(&b, 9));
  const i32 value = static_cast<i32>(ReadSized(&b));
  // The parameter has a single width bit, 0 for 8 bits and 1 for 16, so ReadSized does not fit
  // here.
  const i32 parameter =
      static_cast<i32>(BitBufferReadBits(&b, 1) ? BitBufferReadBits(&b, 16) : BitBufferReadBits(&b, 8));
  // One test after the last read covers all the fields, and nothing is handed over before it: a
  // message that is cut short changes no item.
  if (b.bOverflow) {
    LogPrintf("Server message 0x3E ends inside its fields; it is dropped.");
    return;
  }
  ItemOnStatMessage(item, set, stat, value, parameter);
}

void ClientMsgItemEvent(const u8* m) { ItemOnUseCursorMessage(m); }
void ClientMsgItemFlags(const u8* m) { ItemOnFlagsMessage(m); }
void ClientMsgCursorItemGone(const u8* m) { ItemOnCursorItemGone(m); }

void ClientMsgCheckItems(const u8* m) {
  // The id starts at byte 3 because byte 2 lies between it and the type, which rules out UnitAt.
  if (Unit* unit = FindClientUnit(KLoad32(m + 3), m[1])) ItemRecheckUnit(unit);
}

void ClientMsgNpcListEntry(const u8* m) { NpcHireAddOffer(KLoad16(m + 1), KLoad32(m + 3)); }
void ClientMsgNpcListClear(const u8*) { NpcHireClearOffers(); }

void ClientMsgPanel(const u8* m) { ClientOnUiAction(m); }

void ClientMsgQuestStates(const u8* m) { QuestLogOnServerStates(m); }

void ClientMsgUniqueInfo(const u8* m) {
  const u32 id = KLoad32(m + 1);
  if (m[5] != UNIT_MONSTER) {
    LogPrintf("Server message 0x57 names unit %u of type %u, which is no monster; it is dropped.", id, m[5]);
    return;
  }
  Unit* monster = FindClientUnit(id, UNIT_MONSTER);
  // The type data is tested along with the unit because the flags below are written straight into
  // it.
  if (!monster || !monster->uTypeData) {
    LogPrintf("Server message 0x57 names monster %u, which the client does not know; it is dropped.", id);
    return;
  }
  auto* data = static_cast<MonsterData*>(monster->uTypeData);
  // The same 16-bit value serves as unique name and as name seed.
  ClientMonsterSetUniqueName(monster, KLoad16(m + 6));
  MonsterClientSetNameSeed(monster, KLoad16(m + 6));
  u8* mods = ClientMonsterGetModifiers(monster);
  mods[0] = m[8];
  mods[1] = m[9];
  mods[2] = m[10];
  // Flags are added here and not cleared, so a zero word at 12 leaves a champion-like flag set
  // earlier in place.
  if (KLoad16(m + 12) != 0) data->dwTypeFlags |= kMonsterTypeFlagChampionLike;
  data->dwTypeFlags |= kMonsterTypeFlagUnique;
  // Runs last, when the name, the three modifiers and the flags are on the unit, since it is given
  // nothing but the monster.
  MonUniqueModsInit(monster);
}

void ClientMsgUseItemPanel(const u8* m) {
  // Leaves 0, 1, 4, 5, 6 and 7 as actions.
  if (m[5] > 7 || m[5] == 2 || m[5] == 3) {
    LogPrintf("Server message 0x58 names use action %u, which is none; it is dropped.", m[5]);
    return;
  }
  ItemUseOnServerMessage(KLoad32(m + 1), m[5], m[6]);
}

void ClientMsgGameEvent(const u8* m) {
  u8 copy[40];
  std::memcpy(copy, m, sizeof(copy));
  // The name field covers bytes 8 to 23. Ending it needs a writable copy, as the message itself is
  // const.
  copy[8 + 15] = 0;
  TextOnEventMessage(copy);
}

void ClientMsgRosterAdd(const u8* m) {
  const u32 length = KLoad16(m + 1);
  // The fixed part is 34 bytes, and the second search starts behind the first terminator. With
  // length 40 and a zero at 36, `first` is 2 and the second text starts at 37. If the first text
  // ends on the last byte, no room is left for the second and the message is dropped.
  const i32 first = length >= 34 ? TextWithin(m, 34, length) : -1;
  const i32 second = first >= 0 ? TextWithin(m, 34 + first + 1, length) : -1;
  if (second < 0) {
    LogPrintf("Server message 0x5B has texts that do not end within its %u bytes; it is dropped.", length);
    return;
  }
  const u32 id = KLoad32(m + 3);
  if (id == ROSTER_NO_ID) {
    LogPrintf("Server message 0x5B announces player id -1; it is dropped.");
    return;
  }
  char name[16];
  CopyName(name, m + 8);
  RosterAddPlayer(id, m[7], name, KLoad16(m + 24), KLoad16(m + 26), KLoad16(m + 30),
                  reinterpret_cast<const char*>(m + 34));
}

void ClientMsgRosterRemove(const u8* m) {
  const u32 id = KLoad32(m + 1);
  if (id == ROSTER_NO_ID) {
    LogPrintf("Server message 0x5C removes player id -1; it is dropped.");
    return;
  }
  RosterRemovePlayer(id);
}
void ClientMsgQuestEffect(const u8* m) { QuestLogOnServerEvent(m); }
void ClientMsgPartyPanel(const u8* m) { ClientSetQuestState(m); }

void ClientMsgVisitedLevels(const u8* m) {
  // The message names no unit, so the mask goes to the controlled one. It has to be a player with
  // its data present before UnitGetPlayerData is used.
  Unit* control = GetPlayerUnit();
  if (!control || control->eType != UNIT_PLAYER || !control->uTypeData) {
    LogPrintf("Server message 0x5F came without a controlled player; it is dropped.");
    return;
  }
  // The new mask replaces the old one; bits are not merged.
  UnitGetPlayerData(control)->dwVisitedLevels = KLoad32(m + 1);
}

void ClientMsgPortalInfo(const u8* m) {
  if (!GetPlayerUnit()) {
    LogPrintf("Server message 0x60 came without a controlled unit; it is dropped.");
    return;
  }
  ObjectClientSetPortalInfo(m);
}

void ClientMsgNpcEnd(const u8* m) { NpcMenuOnEndMessage(m); }
void ClientMsgWaypoints(const u8* m) { WaypointOnServerOpen(m); }
// The score is signed: 0xFFFF arrives as -1.
void ClientMsgArenaScore(const u8* m) { RosterSetScore(KLoad32(m + 1), static_cast<i16>(KLoad16(m + 5))); }

void ClientMsgTakeCorpse(const u8* m) {
  if (m[1]) PlayerClientTakeCorpse(KLoad32(m + 2), KLoad32(m + 6));
}

void ClientMsgRosterInfo(const u8* m) {
  // The word at byte 9 is skipped.
  RosterUpdatePlayer(KLoad32(m + 1), KLoad16(m + 5), KLoad16(m + 7), KLoad16(m + 11));
}

void ClientMsgOverheadGone(const u8* m) { TextOnClearOverheadMessage(m[1], KLoad32(m + 2)); }
void ClientMsgTradeAction(const u8* m) { TradeOnServerAction(m[1]); }

void ClientMsgTradePartner(const u8* m) {
  char name[16];
  CopyName(name, m + 1);
  TradeOnPartnerInfo(name, KLoad32(m + 17));
}

void ClientMsgTradeGold(const u8* m) { TradeOnGoldMessage(m[1], KLoad32(m + 2)); }

void ClientMsgPet(const u8* m) {
  // The pet id comes after the owner id in the message but is passed first.
  if (m[1])
    RosterPetsAdd(KLoad32(m + 9), KLoad32(m + 5), m[2], KLoad16(m + 3));
  else
    RosterPetsRemove(KLoad32(m + 9));
}

void ClientMsgHotkey(const u8* m) {
  const u16 field = KLoad16(m + 2);
  // The low 12 bits are the skill and the top bit the hand; bits 12 to 14 are ignored. 0x8024
  // gives skill 36 and hand 1. A skill without a table row is stored as -1.
  const i32 skill = field & 0xFFF;
  SkillHotkeySet(m[1], DataTablesGetSkillsRecord(skill) ? skill : -1, field >> 15, static_cast<i32>(KLoad32(m + 4)));
}

void ClientMsgRefreshItems(const u8* m) { ItemOnPendingClearMessage(m); }
void ClientMsgEquipFlag(const u8* m) { ItemOnSuppressMessage(m); }

void ClientMsgRosterLife(const u8* m) {
  // Both kinds share one layout; byte 1 decides whether the id is looked for among the players or
  // the pets.
  if (m[1])
    RosterSetLifeAndArea(KLoad32(m + 4), KLoad16(m + 2), KLoad16(m + 8));
  else
    RosterPetsSetLifeAndArea(KLoad32(m + 4), KLoad16(m + 2), KLoad16(m + 8));
}

void ClientMsgPetInfo(const u8* m) {
  RosterPetsAddHireling(KLoad32(m + 8), KLoad32(m + 4), m[1], KLoad16(m + 2), KLoad32(m + 12), KLoad32(m + 16));
}

void ClientMsgPortalOwner(const u8* m) {
  char name[16];
  CopyName(name, m + 5);
  const u32 first = KLoad32(m + 21), second = KLoad32(m + 25);
  // Either portal may be absent or not known to this client; the other still gets its owner's
  // name.
  for (u32 id : {first, second})
    if (Unit* portal = id == kNone ? nullptr : FindClientUnit(id, UNIT_OBJECT)) ObjectClientSetOwnerName(portal, name);
  // Goes by the second id alone and does not ask whether the client holds the portal units.
  if (second != kNone) RosterSetPortals(KLoad32(m + 1), first, second);
}

void ClientMsgEventFx(const u8* m) {
  // Valid events run from 0 to CLIENT_EVENT_FX_SLOTS - 1.
  if (m[1] >= CLIENT_EVENT_FX_SLOTS) {
    LogPrintf("Server message 0x89 names event %u, which is none; it is dropped.", m[1]);
    return;
  }
  RunClientEventFx(m[1]);
}

void ClientMsgNpcTalk(const u8* m) { NpcMenuOnQuestMarker(m); }
void ClientMsgInviteState(const u8* m) { RosterSetPartyState(KLoad32(m + 1), m[5]); }
void ClientMsgRelation(const u8* m) { RosterSetRelations(KLoad32(m + 1), KLoad32(m + 5), KLoad16(m + 9)); }
void ClientMsgPartyId(const u8* m) { RosterSetPartyId(KLoad32(m + 1), KLoad16(m + 5)); }

void ClientMsgCorpse(const u8* m) {
  if (m[1])
    RosterAddCorpseId(KLoad32(m + 2), KLoad32(m + 6));
  else
    RosterRemoveCorpseId(KLoad32(m + 2), KLoad32(m + 6));
}

void ClientMsgRosterPosition(const u8* m) { RosterSetMapPosition(KLoad32(m + 1), KLoad32(m + 5), KLoad32(m + 9)); }

void ClientMsgNpcClasses(const u8* m) {
  u16 classes[kNpcClassSlots];
  u32 n = 0;
  for (u32 i = 0; i < kNpcClassSlots; ++i) {
    const u16 c = KLoad16(m + 2 + 2 * i);
    // Slots without a monster row are left out and the rest close up in order: with 5, an unknown
    // class and 9, the list is 5, 9 and `n` counts 2. `n` may be 0.
    if (c < DataTablesGetMonStatsCount()) classes[n++] = c;
  }
  NpcMenuMarkClasses(classes, n);
}

void ClientMsgReapplyItems(const u8* m) {
  if (Unit* unit = UnitAt(m, 1)) ItemOnStripMessage(unit);
}

void ClientMsgWeaponSet(const u8*) {
  // Outside an expansion game the message is ignored without a log line.
  if (ClientIsExpansionGame()) InvToggleWeaponSet();
}

void ClientMsgHireState(const u8* m) { NpcMenuOnResurrectInfo(m); }

void ClientMsgItemAction(const u8* m) {
  const u32 length = m[2];
  // The two ids have headers of different length, so each has its own minimum.
  const u32 least = m[0] == 0x9C ? 8 : 13;
  if (length < least || length > kItemMessageMax) {
    LogPrintf("Server message 0x%02x is %u bytes, outside %u to %u; it is dropped.", m[0], length, least,
              kItemMessageMax);
    return;
  }
  if (!ClientItemActionValid(m[0], m[1])) {
    LogPrintf("Server message 0x%02x names item action %u, which it does not carry; it is dropped.", m[0], m[1]);
    return;
  }
  u8 copy[kItemMessageMax];
  // Bytes past `length` stay unset, and the copy ends with this call, so the dispatch must neither
  // read beyond the length nor keep the pointer.
  std::memcpy(copy, m, length);
  ItemActionDispatch(copy);
}

void ClientMsgRuntimeRow(const u8* m) {
  const u32 length = KLoad16(m + 2);
  if (length != kRuntimeRowMessage) {
    LogPrintf("Server message 0xA6 is %u bytes where a row takes %u; it is dropped.", length, kRuntimeRowMessage);
    return;
  }
  const u32 row = KLoad16(m + 4);
  const ItemStatsDataTblDesc* items = DataTablesGetItemStatsTblDesc();
  // A missing table or a size that is not positive counts as 0 rows, which still lets rows 0 to
  // 1024 through.
  const u32 count = items && items->nSize > 0 ? static_cast<u32>(items->nSize) : 0;
  if (row > count + kRuntimeRowSlack) {
    LogPrintf("Server message 0xA6 names row %u, beyond the %u the item table allows; it is dropped.", row,
              count + kRuntimeRowSlack);
    return;
  }
  // Kind 0 stores the record, which starts at byte 6; any other kind passes the checks and changes
  // nothing.
  if (m[1] == 0) DataTablesSetRuntimeRow(row, m + 6);
}
