// Server messages about items, NPCs, trade, the party roster, quests and
// texts. The client finds the unit a message names (when it names one) and
// hands the fields to the module that owns the panel or the unit kind; a
// message that fails a check is dropped with a log line.
#pragma once

#include "VqClient/GAME/Msg.h"

// Valid actions of the item messages.
bool ClientItemActionValid(u8 id, u8 action);

void ClientMsgChat(const u8* m);            // 0x26 [kind] [a] [b] [32 sender] [c] [d] name\0 text\0
void ClientMsgUnitText(const u8* m);        // 0x27 [kind] ...
void ClientMsgNpcStart(const u8* m);        // 0x28 [type] [32 npc] [value] [96 quest record]
void ClientMsgQuestRecord(const u8* m);     // 0x29 [96 quest record]
void ClientMsgNpcTransaction(const u8* m);  // 0x2A [14 outcome]
void ClientMsgItemStat(const u8* m);        // 0x3E [length] bits
void ClientMsgItemEvent(const u8* m);       // 0x3F [event] [32 item] [16 value]
void ClientMsgItemFlags(const u8* m);       // 0x40 [32 item] [32 mask] [32 on]
void ClientMsgCursorItemGone(const u8* m);  // 0x42 [type] [32 unit]
void ClientMsgCheckItems(const u8* m);      // 0x47, 0x48 [type] [-] [32 unit]
void ClientMsgNpcListEntry(const u8* m);    // 0x4E [16 a] [32 b]
void ClientMsgNpcListClear(const u8* m);    // 0x4F
void ClientMsgPanel(const u8* m);           // 0x50 [16 code] values
void ClientMsgQuestStates(const u8* m);     // 0x52 [41 states]
void ClientMsgUniqueInfo(const u8* m);      // 0x57 [32 monster] [kind] [16 name] [2 mods] [mod] [-] [16 flag]
void ClientMsgUseItemPanel(const u8* m);    // 0x58 [32 value] [action] [byte]
void ClientMsgGameEvent(const u8* m);       // 0x5A [kind] [byte] [32 value] [byte] [16 name] [16 text]
void ClientMsgRosterAdd(const u8* m);       // 0x5B [16 length] [32 player] [class] [16 name] 5 x [16] text\0 text\0
void ClientMsgRosterRemove(const u8* m);    // 0x5C [32 player]
void ClientMsgQuestEffect(const u8* m);     // 0x5D [kind] [flags] [byte] [16 signed]
void ClientMsgPartyPanel(const u8* m);      // 0x5E 37 quest availability bytes
void ClientMsgVisitedLevels(const u8* m);   // 0x5F [32 mask]
void ClientMsgPortalInfo(const u8* m);      // 0x60 [flags] [destination] [32 object]
void ClientMsgNpcEnd(const u8* m);          // 0x62 [type] [32 unit]
void ClientMsgWaypoints(const u8* m);       // 0x63 [32 object] [16 bits]
void ClientMsgArenaScore(const u8* m);      // 0x65 [32 player] [16 signed]
void ClientMsgTakeCorpse(const u8* m);      // 0x74 [flag] [32 player] [32 corpse]
void ClientMsgRosterInfo(const u8* m);      // 0x75 [32 player] [16 party] [16 level] [16 -] [16 invite]
void ClientMsgOverheadGone(const u8* m);    // 0x76 [type] [32 unit]
void ClientMsgTradeAction(const u8* m);     // 0x77 [action]
void ClientMsgTradePartner(const u8* m);    // 0x78 [16 name] [32 id]
void ClientMsgTradeGold(const u8* m);       // 0x79 [side] [32 gold]
void ClientMsgPet(const u8* m);             // 0x7A [action] [pet type] [16 class] [32 owner] [32 pet]
void ClientMsgHotkey(const u8* m);          // 0x7B [slot] [16 skill | hand << 15] [32 owner]
void ClientMsgRefreshItems(const u8* m);    // 0x7C [type] [32 unit]
void ClientMsgEquipFlag(const u8* m);       // 0x7D [type] [32 owner] [32 item] [32 mode] [32 value]
void ClientMsgRosterLife(const u8* m);      // 0x7F [kind] [16 life] [32 id] [16 value]
void ClientMsgPetInfo(const u8* m);         // 0x81 [pet type] [16 class] [32 owner] [32 pet] 2 x [32]
void ClientMsgPortalOwner(const u8* m);     // 0x82 [32 player] [16 name] [32 first] [32 second]
void ClientMsgEventFx(const u8* m);         // 0x89 [event]
void ClientMsgNpcTalk(const u8* m);         // 0x8A [type] [32 unit]
void ClientMsgInviteState(const u8* m);     // 0x8B [32 player] [state]
void ClientMsgRelation(const u8* m);        // 0x8C [32 player] [32 other] [16 relation]
void ClientMsgPartyId(const u8* m);         // 0x8D [32 player] [16 party]
void ClientMsgCorpse(const u8* m);          // 0x8E [action] [32 player] [32 corpse]
void ClientMsgRosterPosition(const u8* m);  // 0x90 [32 player] [32] [32]
void ClientMsgNpcClasses(const u8* m);      // 0x91 [-] 12 x [16 class]
void ClientMsgReapplyItems(const u8* m);    // 0x92 [type] [32 unit]
void ClientMsgWeaponSet(const u8* m);       // 0x97
void ClientMsgHireState(const u8* m);       // 0x9B [16 dead hireling name] [16 resurrect cost]
void ClientMsgItemAction(const u8* m);      // 0x9C, 0x9D [action] [length] [category] [32 item] ...
void ClientMsgRuntimeRow(const u8* m);      // 0xA6 [kind] [16 length] [16 row] [288 record]

// The rows of these messages in the dispatcher's table.
constexpr void ClientItemMessageRows(ServerMessageTableType& t) {
  t[0x26].handler = ClientMsgChat;
  t[0x27].handler = ClientMsgUnitText;
  t[0x28].handler = ClientMsgNpcStart;
  t[0x29].handler = ClientMsgQuestRecord;
  t[0x2A].handler = ClientMsgNpcTransaction;
  t[0x3E].handler = ClientMsgItemStat;
  t[0x3F].handler = ClientMsgItemEvent;
  t[0x40].handler = ClientMsgItemFlags;
  t[0x42].handler = ClientMsgCursorItemGone;
  t[0x47].handler = ClientMsgCheckItems;
  t[0x48].handler = ClientMsgCheckItems;
  t[0x4E].handler = ClientMsgNpcListEntry;
  t[0x4F].handler = ClientMsgNpcListClear;
  t[0x50].handler = ClientMsgPanel;
  t[0x52].handler = ClientMsgQuestStates;
  t[0x57].handler = ClientMsgUniqueInfo;
  t[0x58].handler = ClientMsgUseItemPanel;
  t[0x5A].handler = ClientMsgGameEvent;
  t[0x5B].handler = ClientMsgRosterAdd;
  t[0x5C].handler = ClientMsgRosterRemove;
  t[0x5D].handler = ClientMsgQuestEffect;
  t[0x5E].handler = ClientMsgPartyPanel;
  t[0x5F].handler = ClientMsgVisitedLevels;
  t[0x60].handler = ClientMsgPortalInfo;
  t[0x62].handler = ClientMsgNpcEnd;
  t[0x63].handler = ClientMsgWaypoints;
  t[0x65].handler = ClientMsgArenaScore;
  t[0x74].handler = ClientMsgTakeCorpse;
  t[0x75].handler = ClientMsgRosterInfo;
  t[0x76].handler = ClientMsgOverheadGone;
  t[0x77].handler = ClientMsgTradeAction;
  t[0x78].handler = ClientMsgTradePartner;
  t[0x79].handler = ClientMsgTradeGold;
  t[0x7A].handler = ClientMsgPet;
  t[0x7B].handler = ClientMsgHotkey;
  t[0x7C].handler = ClientMsgRefreshItems;
  t[0x7D].handler = ClientMsgEquipFlag;
  t[0x7F].handler = ClientMsgRosterLife;
  t[0x81].handler = ClientMsgPetInfo;
  t[0x82].handler = ClientMsgPortalOwner;
  t[0x89].handler = ClientMsgEventFx;
  t[0x8A].handler = ClientMsgNpcTalk;
  t[0x8B].handler = ClientMsgInviteState;
  t[0x8C].handler = ClientMsgRelation;
  t[0x8D].handler = ClientMsgPartyId;
  t[0x8E].handler = ClientMsgCorpse;
  t[0x90].handler = ClientMsgRosterPosition;
  t[0x91].handler = ClientMsgNpcClasses;
  t[0x92].handler = ClientMsgReapplyItems;
  t[0x97].handler = ClientMsgWeaponSet;
  t[0x9B].handler = ClientMsgHireState;
  t[0x9C].handler = ClientMsgItemAction;
  t[0x9D].handler = ClientMsgItemAction;
  t[0xA6].handler = ClientMsgRuntimeRow;
}
