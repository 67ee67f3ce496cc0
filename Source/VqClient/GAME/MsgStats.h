// Server messages about unit statistics, skills and timed states. Each
// handler takes one whole message (the dispatcher has checked its length);
// a message about a unit the client does not know, or that fails a check,
// is dropped (with a log line for a check).
#pragma once

#include "Corbel/Src/BitBuffer.h"
#include "VqClient/GAME/Msg.h"

// One entry of a stat entry stream.
using ClientStatEntryFunction = void (*)(void* context, i32 stat, i32 value, i32 parameter);
// Reads entries until the end mark (511), a stat without a row or without a
// send width, or the end of the bits; returns the entries read.
u32 ClientReadStatEntries(BitBuffer* bits, ClientStatEntryFunction fn, void* context);

// The controlled player's own stats.
void ClientMsgGoldAdd(const u8* m);       // 0x19 [byte amount]
void ClientMsgExpAddByte(const u8* m);    // 0x1A [byte amount]
void ClientMsgExpAddWord(const u8* m);    // 0x1B [16 amount]
void ClientMsgExpSet(const u8* m);        // 0x1C [32 value]
void ClientMsgOwnStatByte(const u8* m);   // 0x1D [byte stat] [byte value]
void ClientMsgOwnStatWord(const u8* m);   // 0x1E [byte stat] [16 value]
void ClientMsgOwnStatDword(const u8* m);  // 0x1F [byte stat] [32 value]
// Other units' stats.
void ClientMsgPlayerStat(const u8* m);   // 0x20 [32 player] [byte stat] [32 value]
void ClientMsgMonsterStat(const u8* m);  // 0x9E-0xA2 [byte stat] [32 monster] [8/16/32 value or difference]
// Skills.
void ClientMsgSkillLevel(const u8* m);     // 0x21 [type] [remove] [32 unit] [16 skill] [base] [total]
void ClientMsgSkillQuantity(const u8* m);  // 0x22 [type] [-] [32 player] [16 skill] [quantity] [-] [skip]
void ClientMsgSkillHand(const u8* m);      // 0x23 [type] [32 player] [hand] [16 skill] [32 owner]
void ClientMsgSkillTabBonus(const u8* m);  // 0x93 [32 player] [delta] [class] [tab]
void ClientMsgSkillLevels(const u8* m);    // 0x94 [n] [32 player] n x {16 skill, base}
void ClientMsgSkillOnUnit(const u8* m);    // 0x99 [type] [32 unit] [16 skill] [level] [type] [32 target] [16 value]
void ClientMsgSkillAtPoint(const u8* m);   // 0x9A [type] [32 unit] [32 skill] [level] [16 x] [16 y] [16 value]
// 0xA3 [value] [16 skill] [16 level] [type] [32 source] [type] [32 target] [32 x] [32 y]
void ClientMsgSkillProgress(const u8* m);
void ClientMsgSkillEnd(const u8* m);  // 0xA5 [type] [32 unit] [16 skill]
// States.
void ClientMsgStateOn(const u8* m);       // 0xA7 [type] [32 unit] [state]
void ClientMsgStateStats(const u8* m);    // 0xA8 [type] [32 unit] [length] [state] stat entries
void ClientMsgStateOff(const u8* m);      // 0xA9 [type] [32 unit] [state]
void ClientMsgStates(const u8* m);        // 0xAA [type] [32 unit] [length] {state, stats?}... 255
void ClientMsgLifeFraction(const u8* m);  // 0xAB [type] [32 unit] [life in 128ths]

// The rows of these messages in the dispatcher's table.
constexpr void ClientStatMessageRows(ServerMessageTableType& t) {
  t[0x19].handler = ClientMsgGoldAdd;
  t[0x1A].handler = ClientMsgExpAddByte;
  t[0x1B].handler = ClientMsgExpAddWord;
  t[0x1C].handler = ClientMsgExpSet;
  t[0x1D].handler = ClientMsgOwnStatByte;
  t[0x1E].handler = ClientMsgOwnStatWord;
  t[0x1F].handler = ClientMsgOwnStatDword;
  t[0x20].handler = ClientMsgPlayerStat;
  t[0x21].handler = ClientMsgSkillLevel;
  t[0x22].handler = ClientMsgSkillQuantity;
  t[0x23].handler = ClientMsgSkillHand;
  t[0x93].handler = ClientMsgSkillTabBonus;
  t[0x94].handler = ClientMsgSkillLevels;
  t[0x99].handler = ClientMsgSkillOnUnit;
  t[0x9A].handler = ClientMsgSkillAtPoint;
  for (u32 id = 0x9E; id <= 0xA2; ++id) t[id].handler = ClientMsgMonsterStat;
  t[0xA3].handler = ClientMsgSkillProgress;
  t[0xA5].handler = ClientMsgSkillEnd;
  t[0xA7].handler = ClientMsgStateOn;
  t[0xA8].handler = ClientMsgStateStats;
  t[0xA9].handler = ClientMsgStateOff;
  t[0xAA].handler = ClientMsgStates;
  t[0xAB].handler = ClientMsgLifeFraction;
}
