/*
 * Routes a client's raw message to its handler through a table indexed by the first byte, provides
 * target and range checks for handlers, and builds the 40-byte event records sent to clients.
 * PlrMsgDispatch tests the id and whether the player may act, but leaves the exact length to the
 * handlers. The two move parsers read their fields bytewise, run the shared checks and hand back a
 * target only on success. The player's last move frame links successive moves: an accepted move
 * and a snap-back both restart the wait before another snap-back. Event records pass through
 * PlrMsgBroadcastEvent, which drops one whose first name has no end.
 */
#include "VqGame/PLAYER/PlrMsg.h"

#include <cstdlib>
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/SysTime.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "Tessel/KBytes.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/PLAYER/PlrModes.h"
#include "VqGame/PLAYER/PlrMsgItems.h"
#include "VqGame/PLAYER/PlrMsgMerc.h"
#include "VqGame/PLAYER/PlrMsgSkill.h"
#include "VqGame/QUESTS/QuestServices.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnit.h"
#include "net/SRC/VqNet.h"

namespace {

// These five ids have their own rule in the dispatcher: resurrection needs a dead player, and the
// other four skip the test of whether the player can act.
constexpr u8 kIdOverheadText = 0x14;
constexpr u8 kIdChat = 0x15;
constexpr u8 kIdSelectSkill = 0x3C;
constexpr u8 kIdResurrect = 0x41;
constexpr u8 kIdAlwaysZero43 = 0x43;

// The message is as long as the client's size table says for its bytes.
bool LengthFits(const u8* message, i32 length) {
  // The sign is tested first, because a negative length would turn into a huge unsigned one.
  return length > 0 && NetGetClientMessageSize(message, static_cast<u32>(length)) == static_cast<u32>(length);
}

// The handlers of the families still to come: the length is checked, the
// request is taken and nothing happens.
i32 NotBuiltYet(KGAMEDATA*, Unit*, const u8* message, i32 length) { return LengthFits(message, length) ? 0 : 3; }

// Ids the game keeps for the client's sake: a well-formed one is taken.
i32 TakeWhenWellFormed(KGAMEDATA*, Unit*, const u8* message, i32 length) {
  return LengthFits(message, length) ? 0 : 3;
}

// Ids refused outright, whatever they hold.
i32 Refuse(KGAMEDATA*, Unit*, const u8*, i32) { return 3; }

// Low byte first: the bytes 34 12 (hex) give 0x1234. Reading bytewise needs no alignment, and
// message fields start at odd offsets.
u16 U16At(const u8* p) { return static_cast<u16>(p[0] | p[1] << 8); }
u32 U32At(const u8* p) {
  // Each byte is widened before its shift, so a high top byte cannot run into the sign bit of an
  // int.
  return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
         static_cast<u32>(p[3]) << 24;
}

// The act of the level of the unit's room, or -1 in no room.
i32 ActOf(Unit* unit) {
  const GameRoom* room = unit ? UnitGetRoom(unit) : nullptr;
  return room ? DungeonGetActFromLevelId(DungeonGetLevelId(room)) : -1;
}

// The server's position of the player, so the client's view snaps back.
void SendSnapBack(Unit* player, ClientRecord* client) {
  SCmdSendUnitSetPosition(client, UNIT_PLAYER, player->dwUnitId, static_cast<u16>(UnitGetX(player)),
                          static_cast<u16>(UnitGetY(player)), 1);
}

// A null handler makes the dispatcher answer 3, whatever the row's flags are.
constexpr ClientMessageRow kNone = {nullptr, 0};
constexpr ClientMessageRow R(ClientMessageHandler h, u32 flags) { return {h, flags}; }
constexpr ClientMessageHandler kLater = NotBuiltYet;

}  // namespace

// The position of a row is its message id, and the hex number at a line's end is the id of the
// first row in that group. A row added or removed in the middle shifts every later id to a wrong
// handler. Too few rows still compile, leaving null handlers at the end.
const ClientMessageRow ClientMessageTable[PLRMSG_ROWS] = {
    kNone,             R(PlrMsgOnWalkToLocation, 0), R(PlrMsgOnWalkToUnit, 0), R(PlrMsgOnRunToLocation, 0),  // 0x00
    R(PlrMsgOnRunToUnit, 0),  // 0x04
    // ---- skill requests ----
    R(PlrMsgOnLeftSkillAtLocation, 0), R(PlrMsgOnLeftSkillAtUnit, 0), R(PlrMsgOnLeftSkillAtUnitInPlace, 0),  // 0x05
    R(PlrMsgOnLeftSkillAtLocationRepeat, 0), R(PlrMsgOnLeftSkillAtUnitRepeat, 0),                           // 0x08
    R(PlrMsgOnLeftSkillAtUnitInPlaceRepeat, 0), R(TakeWhenWellFormed, 0),                                   // 0x0A
    R(PlrMsgOnRightSkillAtLocation, 0), R(PlrMsgOnRightSkillAtUnit, 0), R(PlrMsgOnRightSkillAtUnitInPlace, 0),  // 0x0C
    R(PlrMsgOnRightSkillAtLocationRepeat, 0), R(PlrMsgOnRightSkillAtUnitRepeat, 0),                           // 0x0F
    R(PlrMsgOnRightSkillAtUnitInPlaceRepeat, 0), R(PlrMsgOnClearState12, 0),                                // 0x11
    // ---- end of skill requests ----
    R(PlrMsgOnInteract, 1),  // 0x13
    R(PlrMsgOnOverheadText, 0), R(PlrMsgOnChat, 0), R(PlrMsgOnInteractEx, 1), R(PlrMsgOnDropCursorItem, 1),  // 0x14
    R(PlrMsgOnPlaceCursorItem, 1), R(PlrMsgOnPickStoredItem, 1), R(PlrMsgOnEquipCursorItem, 1),
    R(PlrMsgOnEquipCursorItemInHand, 1),  // 0x18
    R(PlrMsgOnUnequipItem, 1), R(PlrMsgOnSwapEquippedItem, 1), R(PlrMsgOnSwapHandItem, 1),
    R(PlrMsgOnSwapStoredItem, 1),  // 0x1C
    R(PlrMsgOnUseStoredItem, 1), R(PlrMsgOnStackItems, 1), R(PlrMsgOnCheckCarriedItem, 1),
    R(PlrMsgOnPutInBelt, 1),  // 0x20
    R(PlrMsgOnTakeFromBelt, 1), R(PlrMsgOnSwapBeltItem, 1), R(PlrMsgOnUseBeltItem, 1),
    R(PlrMsgOnUseItemOnItem, 1),  // 0x24
    R(PlrMsgOnInsertIntoItem, 1), R(PlrMsgOnPutIntoItem, 1), R(PlrMsgOnPutIntoContainer, 1), kNone,  // 0x28
    R(Refuse, 0),      R(Refuse, 0),      R(TakeWhenWellFormed, 1), R(PlrMsgOnNpcTalk, 1),  // 0x2C
    R(PlrMsgOnNpcTalkEnd, 0), R(QuestsOnNpcMessage, 0), R(PlrMsgOnNpcBuy, 1), R(PlrMsgOnNpcSell, 1),  // 0x30
    R(PlrMsgOnNpcIdentifyAll, 1), R(PlrMsgOnNpcRepair, 1), R(PlrMsgOnNpcHire, 1), R(PlrMsgOnIdentifyItem, 1),  // 0x34
    R(PlrMsgOnNpcAction, 1), R(Refuse, 0), R(PlrMsgOnSpendStatPoints, 0), R(PlrMsgOnSpendSkillPoint, 0),  // 0x38
    R(PlrMsgOnSelectSkill, 0), R(PlrMsgOnObjectUpdate, 1), R(QuestsOnUseQuestItem, 0), R(PlrMsgOnPhrase, 0),  // 0x3C
    R(QuestsOnRequestStates, 0), R(PlrMsgOnResurrect, 1), R(TakeWhenWellFormed, 1), R(TakeWhenWellFormed, 1),  // 0x40
    R(PlrMsgOnOperateObjectWithItem, 1), R(Refuse, 1), R(PlrMsgOnMercenaryToUnit, 0),
    R(PlrMsgOnMercenaryToLocation, 0),  // 0x44
    R(PlrMsgOnVideoEnded, 1), R(PlrMsgOnWaypoint, 0), {nullptr, 1}, R(PlrMsgOnResendUnit, 0),  // 0x48
    R(PlrMsgOnItemTargetSkill, 1), R(PlrMsgOnNpcGreeted, 0), {nullptr, 1}, R(PlrMsgOnTradeAction, 1),  // 0x4C
    R(PlrMsgOnDropGold, 1), R(PlrMsgOnSetHotKey, 0), R(Refuse, 1),  R(PlrMsgOnRunSwitch, 0),  // 0x50
    R(PlrMsgOnWalkSwitch, 0), {nullptr, 1}, {nullptr, 1},    {nullptr, 1},      // 0x54
    R(PlrMsgOnSetQuestFlag, 0), R(PlrMsgOnNpcStop, 0), {nullptr, 1}, {nullptr, 1},  // 0x58
    {nullptr, 1},      R(PlrMsgOnPartyRelation, 0), R(PlrMsgOnPartyRequest, 0), R(PlrMsgOnReportPosition, 0),  // 0x5C
    R(PlrMsgOnSwitchWeapons, 1), R(PlrMsgOnMercenaryItem, 1), R(PlrMsgOnNpcResurrect, 1),  R(PlrMsgOnBeltFromInventory, 1),  // 0x60
    kNone,             kNone,                                                   // 0x64
};

i32 PlrMsgDispatch(KGAMEDATA* game, Unit* player, const u8* message, i32 length) {
  if (!message || length < 1) return 3;
  const u8 id = message[0];
  // Must come before the table is indexed: a byte can reach 255, while the last row is 101.
  if (id == 0 || id > PLRMSG_LAST_ID) return 3;
  const ClientMessageRow& row = ClientMessageTable[id];
  if (!row.pfnHandler) return 3;

  if (id == kIdResurrect) {
    // The reverse of the usual rule: only a player in the dead mode gets through, and anyone else
    // is ignored with 0.
    if (!player || player->dwMode != PLRMODE_DEAD) return 0;
  } else if (id != kIdOverheadText && id != kIdChat && id != kIdSelectSkill && id != kIdAlwaysZero43) {
    // A player who cannot act is ignored, not reported as malformed; the message's length has not
    // been looked at by then.
    if (!PlrModesCanAct(game, player, 1, 0, 0)) return 0;
  }

  // Values 0 and 1 are left untouched; only a larger one is replaced by the current time. Messages
  // dropped above do not count as activity, but one its handler later finds malformed does.
  if (game && game->dwActivitySeconds > 1) game->dwActivitySeconds = SysGetTimeSeconds();
  return row.pfnHandler(game, player, message, length);
}

BOOL PlrMsgIsStillToCome(u8 id) {
  return id != 0 && id <= PLRMSG_LAST_ID && ClientMessageTable[id].pfnHandler == NotBuiltYet ? 1 : 0;
}

// Tests a square, not a circle: with range 50, a point 50 away on both axes passes and one 51 away
// on a single axis fails. The point is cut to 16 bits first, so -1 becomes 65535.
i32 PlrMsgCheckPointRange(Unit* unit, i32 x, i32 y, i32 range) {
  if (!unit) return 1;
  const i32 dx = std::abs(UnitGetX(unit) - static_cast<i32>(static_cast<u16>(x)));
  const i32 dy = std::abs(UnitGetY(unit) - static_cast<i32>(static_cast<u16>(y)));
  return dx <= range && dy <= range ? 0 : 1;
}

i32 PlrMsgCheckSameAct(Unit* player, Unit* unit) {
  const i32 a = ActOf(player);
  // Two units in no room would both have act -1, so equality alone would wrongly place them
  // together.
  return a >= 0 && a == ActOf(unit) ? 0 : 2;
}

i32 PlrMsgCheckUnitTarget(KGAMEDATA* game, Unit* player, u32 type, u32 id, i32 range) {
  if (type >= UNIT_NONE || !player) return 1;
  Unit* target = SUnitFindUnit(game, type, id);
  if (!target) return 1;
  // An item the player carries or holds on the cursor passes at once; the act and range tests
  // below are for units out in the world.
  if (type == UNIT_ITEM && player->pInventory &&
      (INVENTORYGetCursorItem(player->pInventory) == target ||
       INVENTORYIsItemInInventory(player->pInventory, target)))
    return 0;
  // Act comes before range, so a unit in another act answers 2 however far away it is.
  if (PlrMsgCheckSameAct(player, target)) return 2;
  return PlrMsgCheckPointRange(player, UnitGetX(target), UnitGetY(target), range);
}

i32 PlrMsgParseMoveToLocation(KGAMEDATA* game, Unit* player, const u8* message, i32 length, i32* x, i32* y) {
  // Missing output pointers are a caller's error and halt; bad client bytes only produce a code,
  // with both outputs at 0.
  if (!x || !y) ERROR_HALT(__LINE__);
  *x = 0;
  *y = 0;
  // One id byte and two 16-bit coordinates: 01 2C 01 90 00 (hex) asks for x 300, y 144.
  if (length != 5 || !message) return 3;
  // The type is tested before the cast, since uTypeData is read as PlayerData only for players;
  // any other unit ends in code 2.
  auto* data = player && player->eType == UNIT_PLAYER ? static_cast<PlayerData*>(player->uTypeData) : nullptr;
  if (!data) return 2;
  const i32 px = U16At(message + 1);
  const i32 py = U16At(message + 3);
  if (PlrMsgCheckPointRange(player, px, py, PLRMSG_MOVE_RANGE)) {
    // One snap-back per period of refused moves, so a drifting client is
    // corrected without being flooded.
    if (game && game->nFrame - data->nLastMoveFrame > PLRMSG_SNAP_FRAMES && data->pClient) {
      // With the last move at frame 100, a refusal at frame 125 stays silent; one at 126 sends the
      // position and starts a new wait.
      SendSnapBack(player, data->pClient);
      data->nLastMoveFrame = game->nFrame;
    }
    return 1;
  }
  // Accepted moves restart the wait too, so a refusal shortly after a good move sends no
  // correction.
  if (game) data->nLastMoveFrame = game->nFrame;
  *x = px;
  *y = py;
  return 0;
}

i32 PlrMsgParseMoveToUnit(KGAMEDATA* game, Unit* player, const u8* message, i32 length, u32* type, u32* id) {
  if (!type || !id) ERROR_HALT(__LINE__);
  *type = 0;
  *id = 0;
  // One id byte and two 32-bit words, the unit type and then the unit id.
  if (length != 9 || !message) return 3;
  const u32 t = U32At(message + 1);
  const u32 i = U32At(message + 5);
  // Answers 2 for an unknown type; left to the target check, the same type would come back as 1.
  if (t >= UNIT_NONE) return 2;
  // The outputs stay 0 unless this check passes, so a caller cannot pick up a refused target.
  const i32 r = PlrMsgCheckUnitTarget(game, player, t, i, PLRMSG_MOVE_RANGE);
  if (r == 0) {
    *type = t;
    *id = i;
  }
  return r;
}


// ---------------------------------------------------------------------------
// Notices

namespace {

constexpr u8 kIdEvent = 0x5A;
constexpr u32 kEventSize = 40;
constexpr u8 kEventKindSlain = 6;
constexpr u8 kEventSlainByte = 4;
// The record is 8 leading bytes, a first name in bytes 8-23 and a second in 24-39, which makes the
// 40 of kEventSize.
constexpr u32 kEventName = 8;
constexpr u32 kEventSecondName = 24;
constexpr u32 kNameBytes = 16;
constexpr u32 kTypeFlagUnique = 2;

}  // namespace

void PlrMsgBroadcastEvent(KGAMEDATA* game, const u8* record) {
  if (!game || !record) ERROR_HALT(__LINE__);
  bool ends = false;
  // Looks for the zero within the name's own 16 bytes: 15 characters and a zero at byte 23 pass,
  // while 16 characters without one drop the record silently.
  for (u32 i = 0; i < kNameBytes && !ends; ++i) ends = record[kEventName + i] == 0;
  if (!ends) return;
  for (ClientRecord* c = ClientGetFirstInGame(game); c; c = c->pNextInGame)
    if (ClientGetState(c) == CLIENT_STATE_PLAYING) SCmdSendPrepared(c, record, kEventSize);
}

// The record must have room for 40 bytes. Either name may be null and then stays all zeros.
void PlrMsgBuildClientEvent(u8* record, u8 kind, const char* name, const char* account) {
  if (!record) ERROR_HALT(__LINE__);
  // Clearing first is what ends the names: strncpy copies at most 15 characters and adds no zero
  // to a longer one, so the sixteenth byte must already be 0.
  std::memset(record, 0, kEventSize);
  record[0] = kIdEvent;
  record[1] = kind;
  if (name) std::strncpy(reinterpret_cast<char*>(record + kEventName), name, kNameBytes - 1);
  if (account) std::strncpy(reinterpret_cast<char*>(record + kEventSecondName), account, kNameBytes - 1);
}

void PlrMsgAnnounceDeath(KGAMEDATA* game, Unit* victim, Unit* killer) {
  // Only a player's death can be announced; a null victim or another unit type halts.
  if (!game || !victim || victim->eType != UNIT_PLAYER) ERROR_HALT(__LINE__);
  // From here on the owner stands in for its monster, so id, type and name below are all the
  // player's.
  if (killer && killer->eType == UNIT_MONSTER)
    if (Unit* owner = AiGeneralGetOwner(game, killer); owner && owner->eType == UNIT_PLAYER) killer = owner;
  u8 m[kEventSize] = {};
  m[0] = kIdEvent;
  m[1] = kEventKindSlain;
  m[2] = kEventSlainByte;
  // Monster and object killers go by class: the receiving client names them
  // from its own tables and need not know the unit.
  u32 parameter = SUNIT_NO_ID;
  if (killer) parameter = killer->eType == UNIT_PLAYER ? killer->dwUnitId : static_cast<u32>(killer->dwClassId);
  // Starts at the odd offset 3, just after the three single bytes, and runs up to the type in byte
  // 7.
  KStore32(m + 3, parameter);
  // Tells the reader what the parameter holds: a unit id for a player, otherwise a class, or no id
  // at all when there is no killer.
  m[7] = static_cast<u8>(killer ? killer->eType : UNIT_NONE);
  std::strncpy(reinterpret_cast<char*>(m + kEventName), UnitGetPlayerData(victim)->szName, kNameBytes - 1);
  // The second name field has two uses: a player killer's name, or a 16-bit index for a monster
  // with the unique flag. For other killers it stays zero.
  if (killer && killer->eType == UNIT_PLAYER)
    std::strncpy(reinterpret_cast<char*>(m + kEventSecondName), UnitGetPlayerData(killer)->szName, kNameBytes - 1);
  else if (killer && killer->eType == UNIT_MONSTER && MonsterTestTypeFlag(killer, kTypeFlagUnique))
    KStore16(m + kEventSecondName, MonsterGetUniqueIndex(killer));
  // The victim's name was cut to 15 characters in a zeroed record, so it passes the broadcast's
  // test for an end.
  PlrMsgBroadcastEvent(game, m);
}
