// The handlers of a client's NPC dealings: the length and the fields are
// checked here, the NPC code checks the interaction and answers with 0x2A.
#include "Tessel/KBytes.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/Ai/AiNpc.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqGame/Ai/AiGeneral.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/PLAYER/Pets.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/GAME/Arena.h"
#include "VqGame/PLAYER/PartyScreen.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/PLAYER/PlrTrade.h"
#include "VqGame/PLAYER/PlrMsg.h"
#include "VqGame/PLAYER/PlrNpc.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitProxy.h"

namespace {

// Exact message lengths, leading byte included: 17 is four 32-bit fields, 13 three, 9 two and 5
// one. The handlers compare for equality, so later reads at fixed offsets stay inside the message.
constexpr i32 kTradeSize = 17, kIdSize = 5, kActionSize = 13, kTalkSize = 9;
// The top bit of a trade field is a flag that travels with the value below it.
constexpr u32 kFill = 0x80000000u;

u32 At(const u8* m, i32 offset) { return KLoad32(m + offset); }

// Each handler tests the length and this before it reads a field or uses the player.
bool Usable(KGAMEDATA* game, Unit* player, const u8* message) {
  return game && player && player->eType == UNIT_PLAYER && message;
}

// The NPC a talk message names: 1 none, 3 no NPC of a class with a proxy,
// 2 in another act; within range on both axes when range is not negative.
i32 TalkingNpc(KGAMEDATA* game, Unit* player, const u8* message, i32 range, Unit** npc) {
  *npc = SUnitFindUnit(game, UNIT_MONSTER, At(message, 5));
  // Of the fields in a talk message only the id at offset 5 is read here; the lookup is fixed to
  // monsters.
  if (!*npc) return 1;
  if (!NpcProxyFindForUnit(game, *npc, nullptr)) return 3;
  if (const i32 r = PlrMsgCheckSameAct(player, *npc)) return r;
  // Range is checked last, after the act, and a negative range skips it.
  return range < 0 ? 0 : PlrMsgCheckPointRange(player, UnitGetX(*npc), UnitGetY(*npc), range);
}

}  // namespace

i32 PlrMsgOnNpcTalk(KGAMEDATA* game, Unit* player, const u8* message, i32 length) {
  if (length != kTalkSize || !Usable(game, player, message)) return 3;
  Unit* npc = nullptr;
  if (const i32 r = TalkingNpc(game, player, message, PLRMSG_NPC_TALK_RANGE, &npc)) return r;
  MonsterAIMarkInteractionActive(game, player, npc, MonsterAIGetInteractionList(npc));
  return 0;
}

i32 PlrMsgOnNpcTalkEnd(KGAMEDATA* game, Unit* player, const u8* message, i32 length) {
  if (length != kTalkSize || !Usable(game, player, message)) return 3;
  Unit* npc = nullptr;
  // Ending a talk passes no range, so a player who has moved away from the NPC can still close the
  // interaction.
  if (const i32 r = TalkingNpc(game, player, message, -1, &npc)) return r;
  MonsterAIEndNpcInteraction(game, player, npc, MonsterAIGetInteractionList(npc));
  return 0;
}

i32 PlrMsgOnNpcBuy(KGAMEDATA* game, Unit* player, const u8* message, i32 length) {
  if (length != kTradeSize || !Usable(game, player, message)) return 3;
  // The word packs two values: 0x80000002 passes 2 with the fill flag set, 0x00000002 passes 2
  // without it.
  const u32 word = At(message, 9);
  NpcOnBuyRequest(game, player, At(message, 1), At(message, 5), word & 0xFFFF, (word & kFill) ? 1 : 0);
  return 0;
}

i32 PlrMsgOnNpcSell(KGAMEDATA* game, Unit* player, const u8* message, i32 length) {
  if (length != kTradeSize || !Usable(game, player, message)) return 3;
  // Only the low half of the field at 9 is passed on; the upper half and the field at 13 are
  // ignored.
  NpcOnSellRequest(game, player, At(message, 1), At(message, 5), KLoad16(message + 9));
  return 0;
}

i32 PlrMsgOnNpcIdentifyAll(KGAMEDATA* game, Unit* player, const u8* message, i32 length) {
  if (length != kIdSize || !Usable(game, player, message)) return 3;
  NpcOnIdentifyAllRequest(game, player, At(message, 1));
  return 0;
}

i32 PlrMsgOnNpcRepair(KGAMEDATA* game, Unit* player, const u8* message, i32 length) {
  if (length != kTradeSize || !Usable(game, player, message)) return 3;
  // Here the flag sits in the field at offset 13, unlike in the buy message.
  NpcOnRepairRequest(game, player, At(message, 1), At(message, 5), (At(message, 13) & kFill) ? 1 : 0);
  return 0;
}

i32 PlrMsgOnIdentifyItem(KGAMEDATA* game, Unit* player, const u8* message, i32 length) {
  if (length != kIdSize || !Usable(game, player, message)) return 3;
  const u32 id = At(message, 1);
  if (!SUnitFindUnit(game, UNIT_ITEM, id)) return 2;
  // An existing item is not enough: it must be the one this player bought last, so the message
  // can't identify some other item.
  if (id != NpcGetLastBoughtItem(game, player)) return 3;
  NpcOnIdentifyBoughtItem(game, player, id);
  return 0;
}

i32 PlrMsgOnNpcHire(KGAMEDATA* game, Unit* player, const u8* message, i32 length) {
  if (length != kTalkSize || !Usable(game, player, message)) return 3;
  // The second field is cut to 16 bits before it is handed on.
  NpcOnHireRequest(game, player, At(message, 1), At(message, 5) & 0xFFFF);
  return 0;
}

i32 PlrMsgOnNpcResurrect(KGAMEDATA* game, Unit* player, const u8* message, i32 length) {
  // Reviving a mercenary exists only in expansion games; elsewhere the message is a bad request.
  if (length != kIdSize || !Usable(game, player, message) || !game->bExpansion) return 3;
  NpcOnResurrectRequest(game, player, At(message, 1));
  return 0;
}

i32 PlrMsgOnNpcAction(KGAMEDATA* game, Unit* player, const u8* message, i32 length) {
  if (length != kActionSize || !Usable(game, player, message)) return 3;
  const u32 npcId = At(message, 5);
  // The NPC must pass the common target check first, and its code goes back to the caller
  // unchanged.
  if (const i32 r = PlrMsgCheckUnitTarget(game, player, UNIT_MONSTER, npcId, PLRMSG_MOVE_RANGE)) return r;
  NpcOnActionRequest(game, player, At(message, 1), npcId, At(message, 9));
  return 0;
}

// ---- trade and party ----

i32 PlrMsgOnTradeAction(KGAMEDATA* game, Unit* player, const u8* message, i32 length) {
  if (length != 7 || !Usable(game, player, message)) return 3;
  // The argument comes as two 16-bit halves, high half first: halves of 1 and 2 make 0x00010002.
  const u32 argument = static_cast<u32>(KLoad16(message + 3)) << 16 | KLoad16(message + 5);
  PlrTradeOnAction(game, player, KLoad16(message + 1), argument);
  return 0;
}

i32 PlrMsgOnDropGold(KGAMEDATA* game, Unit* player, const u8* message, i32 length) {
  if (length != 9 || !Usable(game, player, message)) return 3;
  // Being busy alone doesn't stop the drop, only being busy in a trade with another player.
  if (PlayerIsBusy(player) && PlrTradeIsInteractingWithPlayer(game, player, 1)) return 3;
  // Gold on the ground while a snapshot stands for his purse would be had twice.
  if (PlrTradeHoldsRecord(player)) return 3;
  return PlayerDropGold(game, player, At(message, 1), static_cast<i32>(At(message, 5))) ? 0 : 3;
}

i32 PlrMsgOnPartyRelation(KGAMEDATA* game, Unit* player, const u8* message, i32 length) {
  // Party changes are refused outright while the arena has the parties locked.
  if (length != 7 || !Usable(game, player, message) || ArenaIsPartyLocked(game)) return 3;
  // PARTYSCREEN_LEAVE is the highest action accepted, so a new action numbered above it needs this
  // limit raised here and in PlrMsgOnPartyRequest.
  if (message[1] > PARTYSCREEN_LEAVE) return 2;
  return PartyScreenDispatch(game, player, message[1], At(message, 3), message[2]);
}

i32 PlrMsgOnPartyRequest(KGAMEDATA* game, Unit* player, const u8* message, i32 length) {
  if (length != 6 || !Usable(game, player, message) || ArenaIsPartyLocked(game)) return 3;
  if (message[1] > PARTYSCREEN_LEAVE) return 2;
  // Unlike the relation message, this one carries no extra byte, passes 0 for it, and answers 0
  // whatever the dispatch returns.
  PartyScreenDispatch(game, player, message[1], At(message, 2), 0);
  return 0;
}

// ---- the mercenary and a monster stopped for a talk ----

namespace {

constexpr i32 kMercenaryKind = 7;
constexpr u32 kCommandToUnit = 12, kCommandToPoint = 13;
constexpr u16 kMercenaryEvent = 15;
constexpr i32 kEventAi = 2;
constexpr i32 kTalkParam = 40;

// The player's hired mercenary told to go to the unit or the point: 1 when
// the id names no mercenary of his.
i32 CommandMercenary(KGAMEDATA* game, Unit* player, u32 mercenaryId, u32 command, u32 first, u32 second) {
  Unit* mercenary = SUnitFindUnit(game, UNIT_MONSTER, mercenaryId);
  // The id comes from the client, so the unit found must be the very mercenary this player owns;
  // another player's gives 1.
  if (!mercenary || PlayerPetsGetMercenary(game, player, kMercenaryKind, 0) != mercenary) return 1;
  // Old commands go first, so the mercenary follows the newest order instead of finishing a queue.
  AiGeneralRemoveAllCommands(game, mercenary);
  AiCommand record{};
  record.dwId = command;
  // For a unit the two parameters are its id and then its type; for a point they are x and then y.
  record.adwParams[0] = first;
  record.adwParams[1] = second;
  AiGeneralPushCommand(game, mercenary, &record);
  SUnitSetEventId(mercenary, kMercenaryEvent, player->dwUnitId);
  return 0;
}

}  // namespace

i32 PlrMsgOnMercenaryToUnit(KGAMEDATA* game, Unit* player, const u8* message, i32 length) {
  if (length != kActionSize || !Usable(game, player, message)) return 3;
  // The target's id comes before its type in this message, the reverse of the order in
  // PlrMsgOnNpcStop.
  const u32 type = At(message, 9), target = At(message, 5);
  if (type >= UNIT_NONE) return 2;
  if (const i32 r = PlrMsgCheckUnitTarget(game, player, type, target, PLRMSG_MOVE_RANGE)) return r;
  return CommandMercenary(game, player, At(message, 1), kCommandToUnit, target, type);
}

i32 PlrMsgOnMercenaryToLocation(KGAMEDATA* game, Unit* player, const u8* message, i32 length) {
  if (length != kActionSize || !Usable(game, player, message)) return 3;
  const u16 x = KLoad16(message + 5), y = KLoad16(message + 9);
  if (const i32 r = PlrMsgCheckPointRange(player, x, y, PLRMSG_MOVE_RANGE)) return r;
  // The result is not passed on, so an id that is not the player's mercenary still answers 0,
  // while the unit form returns 1.
  CommandMercenary(game, player, At(message, 1), kCommandToPoint, x, y);
  return 0;
}

i32 PlrMsgOnNpcStop(KGAMEDATA* game, Unit* player, const u8* message, i32 length) {
  if (length != kTradeSize || !Usable(game, player, message)) return 3;
  const u32 type = At(message, 1);
  if (type >= UNIT_NONE) return 2;
  Unit* npc = SUnitFindUnit(game, type, At(message, 5));
  // The type field may name other kinds of unit, but only a monster within range can be stopped.
  if (!npc || npc->eType != UNIT_MONSTER || UnitGetEdgeDistance(player, npc) > PLRMSG_MOVE_RANGE) return 1;
  const MonStatsRecord* row = DataTablesGetMonStatsRecord(UnitGetClassId(npc));
  const u32 both = (1u << MONSTATS_FLAG_NPC) | (1u << MONSTATS_FLAG_INTERACT);
  // Both flags are required, as ordinary monsters must not be halted by a message.
  if (!row || (row->dwFlags & both) != both) return 1;
  if (npc->hPath) PathClearSteps(static_cast<UnitPath*>(npc->hPath));
  // The pending AI event is replaced by one for the next frame. The values set below are in place
  // before it runs.
  EventRemoveUnitEventsOfType(game, npc, kEventAi, 0);
  EventAddToUnit(game, npc, kEventAi, game->nFrame + 1, 0, 0);
  AiGeneralSetValue(npc, 1, kTalkParam);
  // The last two message fields are stored as they come, in slots 2 and 3, next to the talk
  // parameter in slot 1.
  AiGeneralSetValue(npc, 2, static_cast<i32>(At(message, 9)));
  AiGeneralSetValue(npc, 3, static_cast<i32>(At(message, 13)));
  return 0;
}
