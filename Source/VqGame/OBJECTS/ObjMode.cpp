/*
 * Turns a use of a world object, or a timed event on it, into a call through one of two tables. A
 * use is looked up by unit id, checked in OperateFound and passed to the handler that the object's
 * data row names. Handlers change the object's mode and may queue event 1, which comes back
 * through ObjectsRunTimedEvent and can move the object from mode 1 to mode 2. Changes are noted as
 * flags on the unit, and ObjectsSendStateToClient later turns those flags into messages. The
 * shared steps at the end set the mode, the flags and the change mark together, so handlers should
 * prefer them to writing fields.
 */
#include "VqGame/OBJECTS/ObjMode.h"
#include "VqGame/PLAYER/PlrStash.h"

#include "VqGame/OBJECTS/ObjLocal.h"

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "VqCommon/Chat/Chat.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/ENVIRONMENT/Environment.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/ITEMS/InvMode.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/OBJECTS/objrgn.h"
#include "VqGame/QUESTS/A1Scripts.h"
#include "VqGame/QUESTS/A2Scripts.h"
#include "VqGame/QUESTS/A4Scripts.h"
#include "VqGame/QUESTS/A5Scripts.h"
#include "VqGame/QUESTS/A3Scripts.h"
#include "VqGame/QUESTS/QuestServices.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitMsg.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

// The one class a player may operate with an item on the cursor, see RefusesPlayer.
constexpr i32 kStashClass = 267;
// Set when an overhead message expires and tested in ObjectsSendStateToClient, which then sends
// the message state.
constexpr u32 kFlagOverheadChanged = 0x100;

ObjectData* Data(Unit* unit) { return ObjData(unit); }
void SetSelectable(Unit* object, bool on) { ObjSetSelectable(object, on); }
void ScheduleModeOneEnd(KGAMEDATA* game, Unit* object) { ObjScheduleModeOneEnd(game, object); }

// ---- operate rows ----

i32 ObjOperateToggleOnce(ObjOperateParams* p) {
  Unit* o = p->pObject;
  if (o->dwMode == 0) {
    UnitSetMode(o, 1);
    SetSelectable(o, false);
    return 1;
  }
  // Mode 2 is accepted as well as 1, since the end-of-animation event can move an object on from 1
  // to 2.
  if (o->dwMode == 1 || o->dwMode == 2) {
    UnitSetMode(o, 0);
    return 1;
  }
  return 0;
}

// Flips between modes 0 and 1 and queues no event, so the object stays in mode 1 until it is used
// again. An object in a higher mode refuses with 0.
i32 ObjOperateToggle(ObjOperateParams* p) {
  Unit* o = p->pObject;
  if (o->dwMode > 1) return 0;
  UnitSetMode(o, o->dwMode == 0 ? 1 : 0);
  return 1;
}

i32 ObjOperateOpenOnce(ObjOperateParams* p) {
  Unit* o = p->pObject;
  // A second use finds mode 1 and returns 0, so the end event is queued once per opening.
  if (o->dwMode != 0) return 0;
  UnitSetMode(o, 1);
  SetSelectable(o, false);
  ScheduleModeOneEnd(p->pGame, o);
  return 1;
}

i32 ObjOperateSwitch(ObjOperateParams* p) {
  Unit* o = p->pObject;
  if (o->dwMode != 0) return 0;
  UnitSetMode(o, 1);
  // The footprint goes at once and without a look at the row's collision columns, unlike in
  // ObjClearCollisionIfOpen.
  UnitClearFootprint(o);
  // The data row decides for mode 1: a nonzero column keeps the object selectable after the
  // switch, although a further use is refused above.
  SetSelectable(o, ObjectGetTxt(o)->nSelectable[1] != 0);
  return 1;
}

// ---- timed events ----

void ObjEventPeriodicDamage(KGAMEDATA* game, Unit* o) {
  // The first run after the object enters mode 1 moves it to mode 2; later runs only deal damage.
  if (o->dwMode == 1) UnitSetMode(o, 2);
  ObjectsAreaDamage(game, o);
  // Queues its own type again, which keeps the damage going. The roll gives 0 to 34, so the next
  // run is 15 to 49 frames away.
  ObjectsScheduleEvent(game, o, 0, 15 + static_cast<i32>(SeedRoll(ObjRgnGetSeed(game), 35)));
}

// Ends the mode 1 animation. The mode is checked again because the object may have changed between
// the queueing and the event, and a row without a mode 2 leaves the object in mode 1.
void ObjEventOperateEnd(KGAMEDATA*, Unit* o) {
  const ObjectsRecord* row = ObjectGetTxt(o);
  if (o->dwMode != 1 || !row->nMode[2]) return;
  // Written straight to the field and not through UnitSetMode, so the footprint, the state flag
  // and the change mark have to be handled here.
  o->dwMode = 2;
  if (!row->nHasCollision[2] && UnitGetRoom(o)) UnitClearFootprint(o);
  // The clients hear of the new mode with the object's next state.
  o->dwFlags |= OBJECT_FLAG_STATE_CHANGED;
  UnitMarkChanged(o);
}

// Removes an overhead message whose time is up. The message may end later than the frame the event
// runs on, so the end frame is compared again: an event on frame 450 for a message ending on 500
// frees nothing and is queued again for 500.
void ObjEventMessageExpire(KGAMEDATA* game, Unit* o) {
  ChatMessage* m = o->pOverheadMsg;
  if (!m) return;
  if (static_cast<i32>(m->dwEndFrame) <= game->nFrame) {
    ChatFreeMessage(game->pMemPool, m);
    // With the pointer cleared, another event of type 6 returns at the null test above and does
    // not free the message twice.
    o->pOverheadMsg = nullptr;
    UnitMarkChanged(o);
    o->dwFlags |= kFlagOverheadChanged;
  } else {
    // Takes the absolute end frame, where ObjectsScheduleEvent is given a delay from now.
    EventAddToUnit(game, o, 6, static_cast<i32>(m->dwEndFrame), 0, 0);
  }
}

void ObjEventQuestHook(KGAMEDATA* game, Unit* o) { QuestsObjectEventHook(game, o); }

// Starts mode 1 and queues its end, after which ObjEventOperateEnd may set mode 2. That is why the
// day and night event treats modes 1 and 2 alike as being on.
void TurnOn(KGAMEDATA* game, Unit* o) {
  UnitSetMode(o, 1);
  ScheduleModeOneEnd(game, o);
}

void ObjEventDayNight(KGAMEDATA* game, Unit* o) {
  // This class ignores the time of day and replays its mode 1 animation at random intervals: the
  // roll of 250 gives a next run 25 to 274 frames later.
  if (o->dwClassId == 399) {
    if (o->dwMode != 0 && o->dwMode != 2) return;
    ObjectsScheduleEvent(game, o, 8, 25 + static_cast<i32>(SeedRoll(ObjRgnGetSeed(game), 250)));
    TurnOn(game, o);
    return;
  }
  // The clock of the first act is read whatever act the object stands in. Without that act the
  // period counts as 0.
  const i32 period = game->apActs[0] ? EnvGetTimeOfDay(game->apActs[0], nullptr) : 0;
  // Period 0 switches the object off and periods 1 to 3 switch it on. Other periods leave the mode
  // alone and look again sooner, after 600 frames in place of 1000. Each branch queues event 8
  // again, or the object would stop following the clock.
  if (period == 0) {
    if (o->dwMode == 1 || o->dwMode == 2) UnitSetMode(o, 0);
    ObjectsScheduleEvent(game, o, 8, 1000);
  } else if (period >= 1 && period <= 3) {
    if (o->dwMode == 0) TurnOn(game, o);
    ObjectsScheduleEvent(game, o, 8, 1000);
  } else {
    ObjectsScheduleEvent(game, o, 8, 600);
  }
}

// Holds for players only: a null operator or a monster is not refused here. A player is refused
// while interacting with something, while busy, or with an item on the cursor unless the object is
// the stash.
bool RefusesPlayer(Unit* op, i32 objectClass) {
  if (!op || op->eType != UNIT_PLAYER) return false;
  if (SUnitGetInteractTarget(op, nullptr, nullptr)) return true;
  auto* pd = static_cast<PlayerData*>(op->uTypeData);
  if (pd && pd->nBusy != 0) return true;
  return op->pInventory && INVENTORYGetCursorItem(op->pInventory) && objectClass != kStashClass;
}

// The operation of an object already found (the entries find it once).
i32 OperateFound(KGAMEDATA* game, Unit* op, Unit* object);

void LogOperateFn(i32 objectClass) {
  // One bit per class, so each thread reports a class once. Class 267 uses word 8, bit 11; classes
  // 1024 apart share a bit, and the second of them stays silent.
  static thread_local u32 logged[1024 / 32] = {};
  const u32 bit = static_cast<u32>(objectClass) & 1023u;
  if (logged[bit >> 5] & (1u << (bit & 31))) return;
  logged[bit >> 5] |= 1u << (bit & 31);
  LogPrintf("object class %d: its OperateFn is past the operate table, it does nothing", objectClass);
}

}  // namespace

// clang-format off
constexpr ObjOperateFn ObjectOperateTable[OBJECT_OPERATE_ROWS] = {
    nullptr,                           // 0
    ObjOperateContainerAmbush,         // 1
    ObjOperateShrine,                  // 2
    ObjOperateContainerSmall,          // 3
    ObjOperateLockableContainer,       // 4
    ObjOperateBreakable,               // 5
    ObjOperateA1Q5Object,              // 6
    ObjOperateExploding,               // 7
    ObjOperateDoor,                    // 8
    ObjOperateA1Q4Stone,               // 9
    ObjOperateA1Q4Release,             // 10
    ObjOperateToggleOnce,              // 11
    ObjOperateA1Q4ScrollSource,        // 12
    ObjOperateToggle,                  // 13
    ObjOperateContainer,               // 14
    ObjOperatePortal,                  // 15
    ObjOperateWarpThrough,             // 16
    ObjOperateItemPanel,               // 17
    ObjOperateOpenOnce,                // 18
    ObjOperateArmorDrop,               // 19
    ObjOperateWeaponDrop,              // 20
    ObjOperateA1Q3Object,              // 21
    ObjOperateWell,                    // 22
    ObjOperateWaypoint,                // 23
    ObjOperateAmuletQuestObject,       // 24
    ObjOperateStaffReceptacle,         // 25
    ObjOperateScrollDrop,              // 26
    ObjOperateTeleportToTwin,          // 27
    ObjOperateTomeContainer,           // 28
    ObjOperateSwitch,                  // 29
    ObjOperateDamageOnce,              // 30
    ObjOperateBossAltar,               // 31
    PlrStashOperate,                   // 32
    ObjOperateQuestItemDrop,           // 33
    ObjOperateLevelPortalPair,         // 34
    nullptr,                           // 35
    nullptr,                           // 36
    nullptr,                           // 37
    nullptr,                           // 38
    ObjOperateQuestBoxChest,           // 39
    ObjOperateQuestScrollChest,        // 40
    ObjOperateQuestStaffChest,         // 41
    ObjOperateHiddenLevelSpeaker,      // 42
    ObjOperateLevelWarp,               // 43
    ObjOperateGateWarp,                // 44
    ObjOperateGateLever,               // 45
    ObjOperateActPortal,               // 46
    ObjOperateWarpThroughNear,         // 47
    ObjOperateEruptOrDrop,             // 48
    A4Q3OnOperateForge,                // 49
    ObjOperateWarpThroughOpened,       // 50
    ObjOperateDelayedDrop,             // 51
    A4Q2OnOperateSeal,                 // 52
    ObjOperateWayObject,               // 53
    A4Q2OnOperateSealSpawn1,           // 54
    A4Q2OnOperateSealSpawn2,           // 55
    A4Q2OnOperateSealSpawn3,           // 56
    ObjOperatePartChestHeart,          // 57
    ObjOperatePartChestEye,            // 58
    ObjOperatePartChestBrain,          // 59
    nullptr,                           // 60
    ObjOperateDoorSimple,              // 61
    ObjOperateA5Q5Marker,              // 62
    ObjOperateA5Q5Marker,              // 63
    ObjOperateA5Q5Marker,              // 64
    ObjOperateA5Q5Object1,             // 65
    ObjOperateA5Q5Object2,             // 66
    ObjOperateThawingObject,           // 67
    ObjOperateContainerRegionMonster,  // 68
    ObjOperateA5Q5Object3,             // 69
    ObjOperateA5Q6Object1,             // 70
    ObjOperateA5Q5Object4,             // 71
    ObjOperateA5Q6Object2,             // 72
    A4Q2OnOperateActFivePortal,        // 73
    nullptr,                           // 74
    nullptr,                           // 75
    nullptr,                           // 76
    nullptr,                           // 77
    nullptr,                           // 78
    nullptr,                           // 79
    nullptr,                           // 80
    nullptr,                           // 81
    nullptr,                           // 82
    nullptr,                           // 83
    nullptr,                           // 84
    nullptr,                           // 85
    nullptr,                           // 86
    nullptr,                           // 87
    nullptr,                           // 88
    nullptr,                           // 89
    nullptr,                           // 90
    nullptr,                           // 91
    nullptr,                           // 92
    nullptr,                           // 93
    nullptr,                           // 94
    nullptr,                           // 95
    nullptr,                           // 96
    nullptr,                           // 97
    nullptr,                           // 98
    nullptr,                           // 99
    nullptr,                           // 100
};

// The index is the event type given to ObjectsScheduleEvent and EventAddToUnit. The handlers above
// queue types 0, 1, 6 and 8 by number, so moving a row means changing those calls too.
constexpr ObjEventFn ObjectEventHandlerTable[OBJECT_EVENT_TYPES] = {
    ObjEventPeriodicDamage,  // 0
    ObjEventOperateEnd,      // 1
    ObjEventWellRecharge,    // 2
    ObjEventFloorTrap,       // 3
    ObjEventTrapFire,        // 4
    ObjEventShrineReset,     // 5
    ObjEventMessageExpire,   // 6
    ObjEventQuestHook,       // 7
    ObjEventDayNight,        // 8
    ObjEventErupt,           // 9
    ObjEventDelayedDrop,     // 10
    ObjEventOpenLevelPortal, // 11
};
// clang-format on

i32 ObjectsOperateFromUnit(KGAMEDATA* game, Unit* op, u32 objectType, u32 objectId) {
  // The result says whether the object was found, not whether it did anything: 0 only for a
  // missing or wrong unit, 1 even when the monster check, the distance or the handler refuses.
  Unit* object = SUnitFindUnit(game, objectType, objectId);
  if (!object || object->eType != UNIT_OBJECT) return 0;
  // Without an operating unit there is no distance to measure, so both checks are skipped.
  if (op) {
    if (op->eType == UNIT_MONSTER && !ObjectGetTxt(object)->nMonsterOK) return 1;
    if (!UnitIsAdjacentToObject(op, object)) return 1;
  }
  OperateFound(game, op, object);
  return 1;
}

// The strict entry: there is no distance or monster check, a missing object goes to ERROR_HALT,
// and the handler's own result is returned. The handled flag is set before the lookup, so it is 1
// whatever the handler returns.
i32 ObjectsOperate(KGAMEDATA* game, Unit* op, u32 objectType, u32 objectId, i32* handled) {
  if (handled) *handled = 1;
  Unit* object = SUnitFindUnit(game, objectType, objectId);
  if (!object || object->eType != UNIT_OBJECT) ERROR_HALT(__LINE__);
  return OperateFound(game, op, object);
}

namespace {

i32 OperateFound(KGAMEDATA* game, Unit* op, Unit* object) {
  const i32 objectClass = object->dwClassId;
  const ObjectsRecord* row = ObjectGetTxt(object);
  // Comes before the table lookup, so a refused player causes no report about a bad row.
  if (RefusesPlayer(op, objectClass)) return 0;
  // The row number comes from data and is checked before it indexes the table: 0 to 100 are valid,
  // anything above is logged once and does nothing.
  if (row->nOperateFn >= OBJECT_OPERATE_ROWS) {
    LogOperateFn(objectClass);
    return 0;
  }
  // These three classes do nothing when operated, even if their row names a function.
  if (objectClass == 22 || objectClass == 121 || objectClass == 122) return 0;
  const ObjOperateFn fn = ObjectOperateTable[row->nOperateFn];
  if (!fn) return 0;
  // The parameters live on this stack frame, so a handler may use the pointer only until it
  // returns.
  ObjOperateParams p{game, object, op, ObjRgnGetSeed(game), objectClass};
  return fn(&p);
}

}  // namespace

void ObjectsRunTimedEvent(KGAMEDATA* game, Unit* unit, i32 type, u32 arg1, u32 arg2) {
  // Handlers still to come (and types past the table) are only reported.
  if (type < 0 || type >= OBJECT_EVENT_TYPES || !ObjectEventHandlerTable[type]) {
    EventReportStandInCall(game, unit, type, arg1, arg2);
    return;
  }
  // Handlers use the object and its type data without testing them, so this check has to stay
  // ahead of the call.
  if (!unit || unit->eType != UNIT_OBJECT || !unit->uTypeData) return;
  ObjectEventHandlerTable[type](game, unit);
}

// Sends one client whatever the object's flags say has changed. The flags are only read here, so a
// call for another client sends the same state.
void ObjectsSendStateToClient(KGAMEDATA* game, Unit* object, ClientRecord* client) {
  if (!object || !client || object->eType != UNIT_OBJECT || !object->uTypeData) return;
  const ObjectsRecord* row = ObjectGetTxt(object);
  if (object->dwFlags & OBJECT_FLAG_STATE_CHANGED) {
    // Mode and selectable state go out first; the interaction or shrine message that follows
    // belongs to the same change.
    SCmdSendUnitEvent12(client, UNIT_OBJECT, object->dwUnitId, 3,
                        (object->dwFlags & OBJECT_FLAG_SELECTABLE) ? 1 : 0, object->dwMode);
    ObjectData* d = Data(object);
    if (row->nSubClass & 0x4) {
      SCmdSendObjectInteract(client, d->nInteractType, d->nObjectCode1, object->dwUnitId);
    } else if (object->dwMode == 1 && (row->nSubClass & 0x1) && d->dwUser && d->pShrineTxt) {
      // The stored user value is one higher than the value sent, which leaves 0 free to mean that
      // there is nothing to show.
      SCmdSendUnitSkillMessage(client, UNIT_OBJECT, object->dwUnitId, d->dwUser - 1, d->pShrineTxt->nCode, 0, 0, 0,
                               0);
    }
  }
  if (object->dwFlags & SUNIT_FLAG_PENDING_EVENT) SUnitMsgSendEventId(object, client);
  if (object->dwFlags & kFlagOverheadChanged) SUnitMsgSendOverheadMessage(object, client);
  if ((object->dwFlagsEx & UNIT_FLAGEX_UPDATE) && object->pInventory)
    InvModeSendPlayerItems(game, object, client, object->pInventory);
  // Queued messages are sent without looking at a flag, after the state they may refer to.
  SUnitMsgSendQueued(object, client);
}

void ObjectsAreaDamage(KGAMEDATA* game, Unit* object) {
  GameRoom* room = UnitGetRoom(object);
  if (!room) return;
  // One more than the row's first parameter: a parameter of 4 hits players up to distance 5.
  const i32 reach = ObjectGetTxt(object)->nParm[0] + 1;
  // Walks only the object's own room, so a player within reach but in a neighbouring room is not
  // hit. The next link is read after the damage call, which must therefore leave the unit's room
  // link intact.
  for (Unit* u = *DungeonGetRoomUnitList(room); u; u = u->ptRoomNext)
    if (u->eType == UNIT_PLAYER && u->dwMode != 17 && UnitGetDistance(u, object) <= reach)
      ObjectDamageUnit(game, object, u, 1);
}

// ---- shared steps ----

void ObjSetSelectable(Unit* object, bool on) {
  if (on)
    object->dwFlags |= OBJECT_FLAG_SELECTABLE;
  else
    object->dwFlags &= ~OBJECT_FLAG_SELECTABLE;
  // Marked even when the flag already had this value, so every call leads to a state message.
  object->dwFlags |= OBJECT_FLAG_STATE_CHANGED;
  UnitMarkChanged(object);
}

void ObjScheduleModeOneEnd(KGAMEDATA* game, Unit* object) {
  // The low 8 bits of the frame count are a fraction. A count of 5120 is 20 frames, and the added
  // one puts the event at 21, after the animation.
  ObjectsScheduleEvent(game, object, 1, (ObjectGetTxt(object)->nFrameCnt[1] >> 8) + 1);
}

void ObjSetMode(Unit* object, u32 mode) {
  UnitSetMode(object, mode);
  object->dwFlags |= OBJECT_FLAG_STATE_CHANGED;
  UnitMarkChanged(object);
}

void ObjClearCollisionIfOpen(Unit* object) {
  // Reads the column for mode 1 whatever mode the object is in, so it fits callers that are
  // opening it. An object without a room is skipped.
  if (!ObjectGetTxt(object)->nHasCollision[1] && UnitGetRoom(object)) UnitClearFootprint(object);
}

// The mode is set first, then selection is switched off so that the open object can't be picked
// again, and event 1 is queued last to finish the animation.
void ObjOpen(KGAMEDATA* game, Unit* object) {
  ObjSetMode(object, 1);
  ObjSetSelectable(object, false);
  ObjScheduleModeOneEnd(game, object);
}

void ObjLogOnce(i32 kind, i32 objectClass, const char* what) {
  // A set of class bits for each of 16 kinds. The kind is masked with 15, so a seventeenth kind
  // would share the bits of kind 0. Being per thread, it needs no lock.
  static thread_local u32 logged[16][1024 / 32] = {};
  const u32 bit = static_cast<u32>(objectClass) & 1023u;
  u32& word = logged[kind & 15][bit >> 5];
  if (word & (1u << (bit & 31))) return;
  word |= 1u << (bit & 31);
  LogPrintf("object class %d: %s", objectClass, what);
}

i32 ObjLevelOf(Unit* object) {
  // A null object is accepted and also gives 0.
  GameRoom* room = object ? UnitGetRoom(object) : nullptr;
  return room ? DungeonGetLevelId(room) : 0;
}

ClientRecord* ObjClientOf(Unit* player) {
  // The unit type is tested before the cast because the type data of other units is not a
  // PlayerData.
  if (!player || player->eType != UNIT_PLAYER || !player->uTypeData) return nullptr;
  return static_cast<PlayerData*>(player->uTypeData)->pClient;
}
