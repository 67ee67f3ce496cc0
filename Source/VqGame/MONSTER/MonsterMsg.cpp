/*
 * Builds the packets that tell one client what one monster is doing. MonsterSendUpdates is the
 * per-client entry: it tests change bits on the unit and calls a sender for each one that is set.
 * The mode sender looks the current mode up in a table, chooses between a unit target and a point,
 * and fills a small byte buffer whose first byte identifies the layout. A skill in use takes over
 * from the mode packet. Visibility is worked out per client, so two clients can be sent different
 * forms for the same monster.
 */
#include "VqGame/MONSTER/MonsterMsg.h"

#include <algorithm>

#include "Corbel/Src/ErrorManager.h"
#include "Tessel/KBytes.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Monsters/Monsters.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/Ai/AiGeneral.h"
#include "VqGame/Ai/AiNpc.h"
#include "VqGame/ITEMS/InvMode.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/PLAYER/Pets.h"
#include "VqGame/UNIT/SUnitMsg.h"
#include "VqGame/UNIT/SUnitProxy.h"

namespace {

constexpr u32 kFlagModeChanged = 0x1;
constexpr u32 kFlagOverhead = 0x100;
constexpr u32 kFlagPendingEvent = 0x400;
constexpr u32 kFlagUniqueInfo = 0x800;
constexpr u32 kFlagHitPending = 0x8000;
constexpr u32 kFlagModeSent = 0x80000;
// These two are bits of dwFlagsEx, a separate word from dwFlags, so 0x1 here does not clash with
// kFlagModeChanged.
constexpr u32 kFlagExItemsChanged = 0x1;
constexpr u32 kFlagExPositionReset = 0x10000;
constexpr u32 kTypeFlagHitFlash = 0x100;
constexpr i32 kStatVelocity = 67;
constexpr i32 kStatLifeSent = 352;
constexpr i32 kStatStands = 328;
constexpr u8 kActionHit = 19;

UnitPath* PathOf(Unit* unit) { return static_cast<UnitPath*>(unit->hPath); }

// uTypeData is read as MonsterData only for UNIT_MONSTER; any other unit type, or a null data
// pointer, gives 0, meaning no flags set.
u32 TypeFlags(Unit* monster) {
  auto* d = monster->eType == UNIT_MONSTER ? static_cast<MonsterData*>(monster->uTypeData) : nullptr;
  return d ? d->dwTypeFlags : 0;
}

// A target counts as visible when its room is the client's view room or one of that room's
// adjacent rooms. A null target, a unit without a room or a client without a view room gives
// false.
bool Visible(ClientRecord* client, Unit* target) {
  GameRoom* room = target ? UnitGetRoom(target) : nullptr;
  if (!room || !client->pViewRoom) return false;
  GameRoom** rooms = nullptr;
  u32 count = 0;
  DungeonGetAdjacentRooms(client->pViewRoom, &rooms, &count);
  if (room == client->pViewRoom) return true;
  for (u32 i = 0; i < count; ++i)
    if (rooms[i] == room) return true;
  return false;
}

u8 LifeFraction(Unit* monster) { return static_cast<u8>(std::clamp(MonsterGetLifeFraction(monster), 0, 128)); }

// Life in 128ths less 1 when above 1, with 0x80 under the hit flash.
u8 HitLife(Unit* monster) {
  i32 life = LifeFraction(monster);
  // Full life of 128 would occupy bit 0x80 itself, so it is lowered to 127 (0x7F) and becomes 0xFF
  // with the flash. A value of 1 is left alone, so it does not turn into 0.
  if (life > 1) life -= 1;
  if (TypeFlags(monster) & kTypeFlagHitFlash) life |= 0x80;
  return static_cast<u8>(life);
}

// Path types 5 and 6 pass through unchanged only for knockback; otherwise they become 2 for a unit
// target and 1 for a point. Type 8 becomes 11 in every case.
u8 PathKind(i32 type, bool toUnit, bool knockback) {
  if (type == 8) return 11;
  if (type == 5 || type == 6) return knockback ? static_cast<u8>(type) : toUnit ? 2 : 1;
  return static_cast<u8>(type);
}

void Put16(u8* p, u32 v) { KStore16(p, static_cast<u16>(v)); }
void Put32(u8* p, u32 v) { KStore32(p, v); }

// A mercenary made again from a save joins its owner's roster before its AI
// names the owner.
bool HiredBy(KGAMEDATA* game, Unit* monster, Unit* player) {
  return AiGeneralGetOwner(game, monster) == player ||
         (player->eType == UNIT_PLAYER && PlayerPetsGetMercenary(game, player, PET_KIND_MERCENARY, 1) == monster);
}

// A vendor's stock goes only to a player whose talk became a transaction,
// with that player's own gamble stock; a hireling's items only to its owner.
void SendItems(KGAMEDATA* game, Unit* monster, ClientRecord* client) {
  Unit* player = ClientGetPlayerUnit(client, 0);
  if (!player) return;
  if (MonsterAIIsInteractionDone(monster, player)) {
    InvModeSendPlayerItems(game, monster, client, nullptr);
    // The player's own store is a second send after the shared stock, and is skipped when the
    // lookup returns null.
    if (Inventory* own = NpcProxyGetPlayerStore(game, static_cast<i32>(monster->dwClassId), player))
      InvModeSendPlayerItems(game, monster, client, own);
  } else if (MonsterGetSpecialClass(monster) != 0 && HiredBy(game, monster, player)) {
    InvModeSendPlayerItems(game, monster, client, nullptr);
  }
}

}  // namespace

// The rows by mode: DT NU WL GH A1 A2 BL SC S1 S2 S3 S4 DD KB SQ RN.
const MonsterModeMessageRow MonsterModeMessageTable[16] = {
    {0, 1, 0, 0, 8, 8},   {0, 0, 0, 0, 7, 7},   {1, 1, 1, 0, 1, 0},   {0, 0, 0, 0, 6, 6},
    {1, 1, 0, 1, 11, 10}, {1, 1, 0, 1, 17, 16}, {1, 1, 0, 0, 18, 18}, {1, 1, 0, 1, 4, 5},
    {1, 1, 0, 1, 12, 13}, {1, 1, 0, 1, 14, 15}, {1, 1, 0, 1, 26, 27}, {1, 1, 0, 1, 28, 29},
    {0, 0, 0, 0, 9, 9},   {0, 1, 1, 0, 20, 20}, {1, 1, 0, 1, 12, 13}, {1, 1, 1, 0, 23, 24},
};

// Sends only the items placed on the body, and only to the client whose player passes HiredBy.
// Special class 0 ends it early.
void MonsterSendItems(KGAMEDATA* game, Unit* monster, ClientRecord* client) {
  if (!game || !monster || !client || !monster->pInventory || MonsterGetSpecialClass(monster) == 0) return;
  Unit* player = ClientGetPlayerUnit(client, 0);
  if (!player || !HiredBy(game, monster, player)) return;
  for (Unit* item = INVENTORYGetFirstItem(monster->pInventory); item; item = INVENTORYGetNextItem(item))
    if (INVENTORYGetItemPlacement(item) == INV_PLACE_BODY) SCmdSendOwnedItem6(client, monster, item, 0);
}

// Clamping before the cast keeps the sign: 40000 becomes 32767, where a bare cast would give
// -25536.
i16 MonsterMsgSpeed(i32 velocity) { return static_cast<i16>(std::clamp(velocity, -32768, 32767)); }

void MonsterSendSkillMessage(Unit* monster, ClientRecord* client) {
  if (!monster || !client || !monster->pSkills) return;
  Skill* skill = SkillsGetUsedSkillOfList(monster->pSkills);
  UnitPath* path = PathOf(monster);
  if (!skill || !path) return;
  const u32 id = static_cast<u32>(SkillsGetSkillId(skill));
  // The level travels in one byte, so 300 is sent as 255 rather than wrapping to 44.
  const u8 level = static_cast<u8>(std::clamp(SkillsGetLevel(monster, skill, 1), 0, 255));
  Unit* target = PathGetTargetUnit(path);
  // A target this client cannot see is not named; the path's target coordinates are sent instead.
  if (target && Visible(client, target)) {
    SCmdSendSkillOnUnit(client, UNIT_MONSTER, monster->dwUnitId, target->eType, target->dwUnitId,
                        static_cast<u16>(id), level, 0, 0);
    return;
  }
  SCmdSendUnitSkillMessage(client, UNIT_MONSTER, monster->dwUnitId, id, level,
                           static_cast<u16>(PathGetTargetX(path)), static_cast<u16>(PathGetTargetY(path)), 0, 0);
}

void MonsterSendModeMessage(KGAMEDATA* game, Unit* monster, ClientRecord* client) {
  if (!client || !monster) ERROR_HALT(__LINE__);
  UnitPath* path = PathOf(monster);
  if (!path) ERROR_HALT(__LINE__);
  // The mask keeps the index inside the table's 16 rows.
  const u32 mode = monster->dwMode & 15;
  const MonsterModeMessageRow& row = MonsterModeMessageTable[mode];
  Unit* target = PathGetTargetUnit(path);
  // Clearing the target here switches everything below to the point form, including the action
  // number taken from the row.
  if (target && (!row.bTargetAllowed || !Visible(client, target))) target = nullptr;
  const bool usedSkill = monster->pSkills && SkillsGetUsedSkillOfList(monster->pSkills);
  if (mode == 14 || usedSkill) {
    MonsterSendSkillMessage(monster, client);
    return;
  }
  const i32 type = PathGetType(path);
  // In modes 2 and 15, path types 5 and 6 are always sent as a point, which PathKind then reports
  // as 1.
  if ((mode == 2 || mode == 15) && (type == 5 || type == 6)) target = nullptr;
  i32 x = row.bLastStep ? PathGetLastStepX(path) : UnitGetX(monster);
  i32 y = row.bLastStep ? PathGetLastStepY(path) : UnitGetY(monster);
  // A last step of (0, 0) is treated as no step, and the unit's own position is used.
  if (!row.bLastStep || (x == 0 && y == 0)) x = UnitGetX(monster), y = UnitGetY(monster);
  // These bytes change meaning with the mode. By default a is the step limit plus one; the switch
  // replaces it with a direction, a life value or a distance.
  u8 a = static_cast<u8>(path->nStepLimit + 1), b = 0, c = 0;
  const u8 hitClass = static_cast<u8>(monster->wLastHitWord);
  switch (mode) {
    case 0: a = PathGetDirection(path), b = hitClass; break;
    case 3: a = HitLife(monster), b = hitClass; break;
    case 6:
      a = 0;
      if (!target) x = 0, y = 0xFFFF;
      break;
    case 12: a = PathGetDirection(path); break;
    case 13: a = path->nDistance, b = LifeFraction(monster), c = hitClass; break;
    default: break;
  }
  const u32 id = monster->dwUnitId;
  const u8 action = static_cast<u8>(target ? row.nUnitAction : row.nPointAction);
  // 21 bytes fit the longest layout, 0x68; shorter ones pass their own length when sent.
  u8 m[21] = {};
  if (mode == 1) {
    m[0] = 0x6D;
    Put32(m + 1, id);
    Put16(m + 5, UnitGetX(monster));
    Put16(m + 7, UnitGetY(monster));
    m[9] = LifeFraction(monster);
    SCmdSendPrepared(client, m, 10);
    // The base stat rises by one for every mode 1 packet, so it counts sends per client, not mode
    // changes.
    StatsSetUnitStat(monster, kStatStands, StatsGetUnitBaseStat(monster, kStatStands, 0) + 1, 0);
    return;
  }
  const bool knockback = mode == 13;
  const i16 speed = MonsterMsgSpeed(StatsGetUnitStat(monster, kStatVelocity, 0));
  // Knockback uses the final byte for the life fraction, where other moves carry the path's
  // maximum distance.
  const u8 last = knockback ? b : static_cast<u8>(PathGetMaxDistance(path));
  if (row.bMoving) {
    if (target) {
      m[0] = 0x68;
      Put32(m + 1, id);
      m[5] = action;
      // With a unit target, the coordinates are the monster's current position, since the target
      // id already gives the destination.
      Put16(m + 6, UnitGetX(monster));
      Put16(m + 8, UnitGetY(monster));
      m[10] = static_cast<u8>(target->eType);
      Put32(m + 11, target->dwUnitId);
      m[15] = a;
      m[16] = knockback ? c : 0;
      m[17] = PathKind(type, true, knockback);
      Put16(m + 18, static_cast<u16>(speed));
      m[20] = last;
      SCmdSendPrepared(client, m, 21);
    } else {
      m[0] = 0x67;
      Put32(m + 1, id);
      m[5] = action;
      Put16(m + 6, x);
      Put16(m + 8, y);
      m[10] = a;
      m[11] = knockback ? c : 0;
      m[12] = PathKind(type, false, knockback);
      Put16(m + 13, static_cast<u16>(speed));
      m[15] = last;
      SCmdSendPrepared(client, m, 16);
    }
    return;
  }
  m[1] = 0;
  // The four remaining layouts share bytes 1 to 5. 0x6A and 0x6C name a unit, 0x69 and 0x6B a
  // point; 0x6C and 0x6B add the monster's current position in bytes 12 to 15.
  Put32(m + 1, id);
  m[5] = action;
  if (target) {
    m[6] = static_cast<u8>(target->eType);
    Put32(m + 7, target->dwUnitId);
    m[11] = a;
    if (row.bPositioned) {
      m[0] = 0x6C;
      Put16(m + 12, UnitGetX(monster));
      Put16(m + 14, UnitGetY(monster));
      SCmdSendPrepared(client, m, 16);
    } else {
      m[0] = 0x6A;
      SCmdSendPrepared(client, m, 12);
    }
    return;
  }
  Put16(m + 6, x);
  Put16(m + 8, y);
  m[10] = a;
  m[11] = b;
  if (row.bPositioned) {
    m[0] = 0x6B;
    Put16(m + 12, UnitGetX(monster));
    Put16(m + 14, UnitGetY(monster));
    SCmdSendPrepared(client, m, 16);
  } else {
    m[0] = 0x69;
    SCmdSendPrepared(client, m, 12);
  }
  (void)game;
}

void MonsterMsgSendHit(Unit* monster, ClientRecord* client) {
  if (!monster || !client) return;
  // The stat keeps the plain fraction while the packet carries HitLife's form: at full life 128 is
  // stored, but 127 or 0xFF is sent.
  StatsSetUnitStat(monster, kStatLifeSent, LifeFraction(monster), 0);
  u8 m[9] = {0x0C, UNIT_MONSTER};
  Put32(m + 2, monster->dwUnitId);
  m[6] = kActionHit;
  m[7] = static_cast<u8>(monster->wLastHitWord);
  m[8] = HitLife(monster);
  SCmdSendPrepared(client, m, sizeof(m));
}

void MonsterSendUpdates(KGAMEDATA* game, Unit* monster, ClientRecord* client, BOOL skipStates) {
  if (!monster || !client) return;
  // The reset position goes out before the mode message, so the client has the new place before
  // any movement that starts from it.
  if (monster->dwFlagsEx & kFlagExPositionReset)
    SCmdSendUnitSetPosition(client, UNIT_MONSTER, monster->dwUnitId, static_cast<u16>(UnitGetX(monster)),
                            static_cast<u16>(UnitGetY(monster)), 1);
  // The hPath test is required because MonsterSendModeMessage raises ERROR_HALT on a null path.
  if ((monster->dwFlags & kFlagModeChanged) && monster->hPath) MonsterSendModeMessage(game, monster, client);
  // This bit is cleared whether or not a mode message went out. The other bits are only tested
  // here, not cleared by this function itself.
  monster->dwFlags &= ~kFlagModeSent;
  SUnitMsgSendQueued(monster, client);
  if (monster->dwFlags & kFlagOverhead) SUnitMsgSendOverheadMessage(monster, client);
  if ((monster->dwFlagsEx & kFlagExItemsChanged) && monster->pInventory) SendItems(game, monster, client);
  if (monster->dwFlags & kFlagPendingEvent) SUnitMsgSendEventId(monster, client);
  if (monster->dwFlags & kFlagHitPending) MonsterMsgSendHit(monster, client);
  // skipStates holds back only this message; the rest are sent regardless.
  if (!skipStates && UnitHasStateUpdateBits(monster)) SUnitMsgSendChangedStates(monster, client);
  if (monster->dwFlags & kFlagUniqueInfo) InvModeSendMonsterModifiers(client, monster);
}
