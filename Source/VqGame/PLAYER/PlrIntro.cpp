/*
 * Chooses and orders the messages that show a unit to one client. SUnitSendToClient handles a unit
 * the client has to create: by unit type it sends the creation message first and then what depends
 * on it, such as stats, equipment, states and queued messages. PlrModesSendPlayerState handles a
 * player already known and sends only what the bits in dwFlags and dwFlagsEx, the state bits and
 * the modified stats report. Those flags are read here but not cleared, so one frame's flags can
 * serve several clients in turn.
 */
#include "VqGame/PLAYER/PlrIntro.h"
#include "VqGame/ITEMS/ItemMode.h"

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Tessel/KBytes.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/MISSILES/Missiles.h"
#include "VqGame/MONSTER/MonsterMsg.h"
#include "VqGame/PLAYER/PlrModes.h"
#include "VqGame/PLAYER/PlrMsg.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitMsg.h"
#include "VqGame/UNIT/SUnitTarget.h"
#include "net/SRC/NetServerMsg.h"

namespace {

constexpr i32 kStateCorpse = 7;
constexpr i32 kStateWearsEquipment = 93;
constexpr i32 kMonsterClassWithWord = 528;
constexpr i32 kMonsterSkillSlots = 8;
constexpr i32 kObjectClassWithOwner = 59;
constexpr u8 kObjectSubClassInteract = 0x2;
constexpr u32 kFlagExItemsChanged = 0x1;
constexpr u32 kFlagExCorpseTaken = 0x1000;
constexpr u32 kFlagExResync = 0x800;
constexpr u32 kFlagExForcedPosition = 0x10000;
// The kFlagEx constants are bits of dwFlagsEx and the plain kFlag ones bits of dwFlags. This one
// and kFlagExItemsChanged are both 0x1, so testing either against the other word compiles but
// gives a wrong answer.
constexpr u32 kFlagModeChanged = 0x1;
constexpr u32 kFlagOverhead = 0x100;
constexpr u32 kFlagPendingEvent = 0x400;
constexpr u32 kFlagHitPending = 0x8000;
constexpr u8 kHitCommand = 19;
// Of a player's changed stats, only these go to other players' clients in the frame update.
constexpr i32 kPublicStats[] = {67, 68, 12, 0, 2};

// Positions go out as 16 bits; higher bits are cut off.
u16 X(Unit* unit) { return static_cast<u16>(UnitGetX(unit)); }
u16 Y(Unit* unit) { return static_cast<u16>(UnitGetY(unit)); }

// A corpse tells whose it is; the owner may have left the game since.
void SendCorpseLink(KGAMEDATA* game, Unit* corpse, ClientRecord* client) {
  // Without an inventory the owner id is -1, which becomes 0xFFFFFFFF for the lookup. An owner
  // that isn't found is logged, and the link still goes out with a null owner.
  const i32 ownerId = corpse->pInventory ? INVENTORYGetOwnerId(corpse->pInventory) : -1;
  Unit* owner = SUnitFindUnit(game, UNIT_PLAYER, static_cast<u32>(ownerId));
  if (!owner)
    LogPrintf("corpse %u: its owner %d is not in the game; sent without it", UnitGetId(corpse), ownerId);
  SCmdSendUnitLink(client, (corpse->dwFlagsEx & kFlagExCorpseTaken) ? 1 : 0, owner, corpse);
}

void SendPlayer(KGAMEDATA* game, Unit* unit, ClientRecord* client) {
  SCmdSendPlayerAppear(client, UnitGetId(unit), static_cast<u8>(UnitGetClassId(unit)), UnitGetPlayerData(unit)->szName,
                       X(unit), Y(unit));
  PlrMsgSendPublicStats(unit, client);
  // Both conditions matter: a dead player without the corpse state still shows its equipment,
  // while a corpse gets the link to its owner in place of it.
  if (SUnitIsDead(unit) && UnitHasState(unit, kStateCorpse)) SendCorpseLink(game, unit, client);
  else PlayerSendEquipment(game, unit, client);
  SUnitMsgSendAllStates(unit, client);
  PlrMsgSendModeMessage(game, unit, client);
  SUnitMsgSendQueued(unit, client);
  SUnitMsgSendOverheadMessage(unit, client);
}

void SendMonster(KGAMEDATA* game, Unit* unit, ClientRecord* client) {
  // A dead monster that hides stays unknown to a client that starts seeing it.
  if (SUnitIsDead(unit) && StatsUnitHasHideState(unit)) return;
  SCmdSendMonsterAppear(client, unit);
  // The stat is rewritten at each introduction from where the monster stands now: x 40000 and y
  // 30000 sum to 70000, and the low 16 bits leave 4464.
  StatsSetUnitStat(unit, STATS_ACTION_SEED, (UnitGetX(unit) + UnitGetY(unit)) & 0xFFFF, 0);
  auto* data = static_cast<MonsterData*>(unit->uTypeData);
  // The class's word lives in the first monster code slot.
  if (UnitGetClassId(unit) == kMonsterClassWithWord && data)
    SCmdSendUnitWord(client, UnitGetId(unit), static_cast<u16>(data->adwMonsterCode[0]));
  if (const MonStatsRecord* row = DataTablesGetMonStatsRecord(UnitGetClassId(unit))) {
    // Bit i of nSendSkills selects wSkill[i]: a value of 5 picks slots 0 and 2. A selected skill
    // that the monster doesn't have is skipped.
    for (i32 i = 0; i < kMonsterSkillSlots; ++i) {
      if (!((row->nSendSkills >> i) & 1)) continue;
      Skill* skill = unit->pSkills ? SkillsGetUnitSkill(unit, row->wSkill[i]) : nullptr;
      if (skill) SCmdSendSkillLevel(client, unit, row->wSkill[i], SkillsGetLevel(unit, skill, 0), 0);
    }
  }
  SUnitMsgSendAllStates(unit, client);
  SUnitMsgSendQueued(unit, client);
  MonsterSendItems(game, unit, client);
  const i32 cls = UnitGetClassId(unit);
  // Worn items need both the state and one of these three classes; a monster of another class with
  // the state is sent without them.
  if (UnitHasState(unit, kStateWearsEquipment) && (cls == 291 || cls == 417 || cls == 418))
    PlayerSendEquipment(game, unit, client);
}

void SendObject(KGAMEDATA* game, Unit* unit, ClientRecord* client) {
  SCmdSendObjectAppear(client, UNIT_OBJECT, UnitGetId(unit), static_cast<u16>(UnitGetClassId(unit)), X(unit), Y(unit),
                       static_cast<u8>(unit->dwMode), SUnitGetOperateByte(unit));
  const ObjectsRecord* row = DataTablesGetObjectsRecord(UnitGetClassId(unit));
  if (row && (row->nSubClass & kObjectSubClassInteract)) {
    auto* data = static_cast<ObjectData*>(unit->uTypeData);
    // Without object data the code goes out as 0; the message isn't dropped.
    SCmdSendObjectInteract(client, ObjectGetInteractType(unit), data ? data->nObjectCode1 : 0, UnitGetId(unit));
  }
  if (UnitGetClassId(unit) == kObjectClassWithOwner) SCmdSendObjectOwner(game, client, UnitGetId(unit), NET_MSG_NO_UNIT_ID);
}

bool Listed(i32 stat) {
  for (i32 s : kPublicStats)
    if (s == stat) return true;
  return false;
}

// The public stats that changed, to another player's client.
void SendChangedPublicStats(Unit* player, ClientRecord* client) {
  Unit* receiver = ClientGetPlayerUnit(client, 0);
  // Skips a client without a player, the player's own client, and a client whose player unit isn't
  // linked back to it.
  if (!receiver || receiver == player || SUnitGetClient(receiver) != client) return;
  i32 n = 0;
  const u32* keys = StatsGetModifiedStats(player, &n);
  for (i32 i = 0; keys && i < n; ++i) {
    // A key packs the stat in its upper 16 bits and the layer in the lower: 0x000C0000 is stat 12,
    // layer 0. The base value of that layer is what goes out.
    const i32 stat = static_cast<i32>(keys[i] >> 16), layer = static_cast<i32>(keys[i] & 0xFFFF);
    if (Listed(stat)) PlrMsgSendStatTo(player, stat, StatsGetUnitBaseStat(player, stat, layer), receiver);
  }
}

// An item newly shown (unit flag 0x10) comes in its introduction form;
// afterwards a ground item is sent by the item modes.
void SendItem(Unit* item, ClientRecord* client) {
  constexpr u32 kIntroduce = 0x10, kDropped = 0x1000;
  if (!(item->dwFlags & kIntroduce)) {
    ItemModeSendGroundItem(item, client);
    return;
  }
  Unit* player = ClientGetPlayerUnit(client, 0);
  // The introduction messages need the receiving player, so without one nothing is sent; the
  // ground form above doesn't ask for it.
  if (!player) return;
  if (item->dwMode == ITEM_MODE_ON_GROUND && (item->dwFlags & kDropped)) SCmdSendItemAction2(client, player, item, 0);
  else SCmdSendItemAppear(client, player, item, 0);
}

}  // namespace

void SUnitSendToClient(KGAMEDATA* game, Unit* unit, ClientRecord* client) {
  // A null halts here, while PlrModesSendPlayerState just returns.
  if (!unit || !client) ERROR_HALT(__LINE__);
  switch (UnitGetType(unit)) {
    case UNIT_PLAYER:
      if (SUnitGetClient(unit) != client) SendPlayer(game, unit, client);
      break;
    case UNIT_MONSTER:
      SendMonster(game, unit, client);
      break;
    case UNIT_OBJECT:
      SendObject(game, unit, client);
      break;
    case UNIT_MISSILE:
      // The last argument is true only for a missile that has a path and a velocity other than 0.
      MissilesSendMissileToClient(client, game, unit,
                                  unit->hPath && PathGetVelocity(static_cast<UnitPath*>(unit->hPath)) != 0);
      break;
    case UNIT_ITEM:
      SendItem(unit, client);
      break;
    default:
      SCmdSendUnitAppear(client, static_cast<u8>(UnitGetType(unit)), UnitGetId(unit),
                         static_cast<u8>(UnitGetClassId(unit)), X(unit), Y(unit));
      break;
  }
}

void PlrModesSendPlayerState(KGAMEDATA* game, Unit* player, ClientRecord* client, BOOL fullState) {
  if (!player || !client) return;
  // Forced after a warp or teleport; plain to the other clients after a
  // resync (the own client already knows where it stands).
  const bool forced = player->dwFlagsEx & kFlagExForcedPosition;
  if (forced || ((player->dwFlagsEx & kFlagExResync) && ClientGetPlayerUnit(client, 0) != player))
    SCmdSendUnitSetPosition(client, static_cast<u8>(UnitGetType(player)), UnitGetId(player), X(player), Y(player),
                            forced ? 1 : 0);
  if (!fullState && (player->dwFlagsEx & kFlagExItemsChanged)) {
    InvModeSendPlayerItems(game, player, client, player->pInventory);
    SCmdSendUnitFlag47(client, player);
    SCmdSendUnitFlag48(client, player, 0);
  }
  if (player->dwFlags & kFlagModeChanged) PlrMsgSendModeMessage(game, player, client);
  SUnitMsgSendQueued(player, client);
  if (player->dwFlags & kFlagPendingEvent) SUnitMsgSendEventId(player, client);
  if (player->dwFlags & kFlagOverhead) SUnitMsgSendOverheadMessage(player, client);
  if (player->dwFlags & kFlagHitPending) {
    // The hit command of the player's mode commands, with the hit effect.
    SCmdSendUnitModeAtPosition(client, UnitGetType(player), UnitGetId(player), kHitCommand, X(player), Y(player),
                               static_cast<u8>(player->wLastHitWord), static_cast<u8>(UnitGetHitPointPercent(player)));
  }
  if (UnitHasStateUpdateBits(player)) SUnitMsgSendChangedStates(player, client);
  if (StatsGetOverlayChanged(player)) SUnitMsgSendOverlay(player, client);
  SendChangedPublicStats(player, client);
}

void PlayerSendEquipment(KGAMEDATA*, Unit* unit, ClientRecord* client) {
  // A unit without an inventory simply shows nothing, so the callers for players and monsters
  // don't check first. Items placed anywhere but on the body are passed over.
  if (!unit || !unit->pInventory || !client) return;
  for (Unit* item = INVENTORYGetFirstItem(unit->pInventory); item; item = INVENTORYGetNextItem(item))
    if (INVENTORYGetItemPlacement(item) == INV_PLACE_BODY) SCmdSendOwnedItem6(client, unit, item, 0);
}

