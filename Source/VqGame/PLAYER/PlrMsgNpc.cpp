// The handlers of a client's NPC dealings: the length and the fields are
// checked here, the NPC code checks the interaction and answers with 0x2A.
#include "Tessel/KBytes.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/PLAYER/PlrMsg.h"
#include "VqGame/PLAYER/PlrNpc.h"
#include "VqGame/UNIT/SUnit.h"

namespace {

constexpr i32 kTradeSize = 17, kIdSize = 5, kActionSize = 13;
constexpr u32 kFill = 0x80000000u;

u32 At(const u8* m, i32 offset) { return KLoad32(m + offset); }

bool Usable(KGAMEDATA* game, Unit* player, const u8* message) {
  return game && player && player->eType == UNIT_PLAYER && message;
}

}  // namespace

i32 PlrMsgOnNpcBuy(KGAMEDATA* game, Unit* player, const u8* message, i32 length) {
  if (length != kTradeSize || !Usable(game, player, message)) return 3;
  const u32 word = At(message, 9);
  NpcOnBuyRequest(game, player, At(message, 1), At(message, 5), word & 0xFFFF, (word & kFill) ? 1 : 0);
  return 0;
}

i32 PlrMsgOnNpcSell(KGAMEDATA* game, Unit* player, const u8* message, i32 length) {
  if (length != kTradeSize || !Usable(game, player, message)) return 3;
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
  NpcOnRepairRequest(game, player, At(message, 1), At(message, 5), (At(message, 13) & kFill) ? 1 : 0);
  return 0;
}

i32 PlrMsgOnIdentifyItem(KGAMEDATA* game, Unit* player, const u8* message, i32 length) {
  if (length != kIdSize || !Usable(game, player, message)) return 3;
  const u32 id = At(message, 1);
  if (!SUnitFindUnit(game, UNIT_ITEM, id)) return 2;
  if (id != NpcGetLastBoughtItem(game, player)) return 3;
  NpcOnIdentifyBoughtItem(game, player, id);
  return 0;
}

i32 PlrMsgOnNpcAction(KGAMEDATA* game, Unit* player, const u8* message, i32 length) {
  if (length != kActionSize || !Usable(game, player, message)) return 3;
  const u32 npcId = At(message, 5);
  if (const i32 r = PlrMsgCheckUnitTarget(game, player, UNIT_MONSTER, npcId, PLRMSG_MOVE_RANGE)) return r;
  NpcOnActionRequest(game, player, At(message, 1), npcId, At(message, 9));
  return 0;
}
