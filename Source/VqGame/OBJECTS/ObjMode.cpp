#include "VqGame/OBJECTS/ObjMode.h"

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
#include "VqGame/QUESTS/QuestServices.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitMsg.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

constexpr i32 kStashClass = 267;
constexpr u32 kFlagOverheadChanged = 0x100;

ObjectData* Data(Unit* unit) { return static_cast<ObjectData*>(unit->uTypeData); }

void SetSelectable(Unit* object, bool on) {
  if (on)
    object->dwFlags |= OBJECT_FLAG_SELECTABLE;
  else
    object->dwFlags &= ~OBJECT_FLAG_SELECTABLE;
  object->dwFlags |= OBJECT_FLAG_STATE_CHANGED;
  UnitMarkChanged(object);
}

void ScheduleModeOneEnd(KGAMEDATA* game, Unit* object) {
  ObjectsScheduleEvent(game, object, 1, (ObjectGetTxt(object)->nFrameCnt[1] >> 8) + 1);
}

// ---- operate rows ----

i32 ObjOperateToggleOnce(ObjOperateParams* p) {
  Unit* o = p->pObject;
  if (o->dwMode == 0) {
    UnitSetMode(o, 1);
    SetSelectable(o, false);
    return 1;
  }
  if (o->dwMode == 1 || o->dwMode == 2) {
    UnitSetMode(o, 0);
    return 1;
  }
  return 0;
}

i32 ObjOperateToggle(ObjOperateParams* p) {
  Unit* o = p->pObject;
  if (o->dwMode > 1) return 0;
  UnitSetMode(o, o->dwMode == 0 ? 1 : 0);
  return 1;
}

i32 ObjOperateOpenOnce(ObjOperateParams* p) {
  Unit* o = p->pObject;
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
  UnitClearFootprint(o);
  SetSelectable(o, ObjectGetTxt(o)->nSelectable[1] != 0);
  return 1;
}

// ---- timed events ----

void ObjEventPeriodicDamage(KGAMEDATA* game, Unit* o) {
  if (o->dwMode == 1) UnitSetMode(o, 2);
  ObjectsAreaDamage(game, o);
  ObjectsScheduleEvent(game, o, 0, 15 + static_cast<i32>(SeedRoll(ObjRgnGetSeed(game), 35)));
}

void ObjEventOperateEnd(KGAMEDATA*, Unit* o) {
  const ObjectsRecord* row = ObjectGetTxt(o);
  if (o->dwMode != 1 || !row->nMode[2]) return;
  o->dwMode = 2;
  if (!row->nHasCollision[2] && UnitGetRoom(o)) UnitClearFootprint(o);
  // The clients hear of the new mode with the object's next state.
  o->dwFlags |= OBJECT_FLAG_STATE_CHANGED;
  UnitMarkChanged(o);
}

void ObjEventMessageExpire(KGAMEDATA* game, Unit* o) {
  ChatMessage* m = o->pOverheadMsg;
  if (!m) return;
  if (static_cast<i32>(m->dwEndFrame) <= game->nFrame) {
    ChatFreeMessage(game->pMemPool, m);
    o->pOverheadMsg = nullptr;
    UnitMarkChanged(o);
    o->dwFlags |= kFlagOverheadChanged;
  } else {
    EventAddToUnit(game, o, 6, static_cast<i32>(m->dwEndFrame), 0, 0);
  }
}

void ObjEventQuestHook(KGAMEDATA* game, Unit* o) { QuestsObjectEventHook(game, o); }

void TurnOn(KGAMEDATA* game, Unit* o) {
  UnitSetMode(o, 1);
  ScheduleModeOneEnd(game, o);
}

void ObjEventDayNight(KGAMEDATA* game, Unit* o) {
  if (o->dwClassId == 399) {
    if (o->dwMode != 0 && o->dwMode != 2) return;
    ObjectsScheduleEvent(game, o, 8, 25 + static_cast<i32>(SeedRoll(ObjRgnGetSeed(game), 250)));
    TurnOn(game, o);
    return;
  }
  const i32 period = game->apActs[0] ? EnvGetTimeOfDay(game->apActs[0], nullptr) : 0;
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
  static thread_local u32 logged[1024 / 32] = {};
  const u32 bit = static_cast<u32>(objectClass) & 1023u;
  if (logged[bit >> 5] & (1u << (bit & 31))) return;
  logged[bit >> 5] |= 1u << (bit & 31);
  LogPrintf("object class %d: its OperateFn is past the operate table, it does nothing", objectClass);
}

}  // namespace

// clang-format off
constexpr ObjOperateFn ObjectOperateTable[OBJECT_OPERATE_ROWS] = {
    nullptr,               // 0
    nullptr,               // 1 ObjOperateContainerAmbush
    nullptr,               // 2 ObjOperateShrine
    nullptr,               // 3 ObjOperateContainerSmall
    nullptr,               // 4 ObjOperateLockableContainer
    nullptr,               // 5 ObjOperateBreakable
    nullptr,               // 6 ObjOperateA1Q5Object
    nullptr,               // 7 ObjOperateExploding
    nullptr,               // 8 ObjOperateDoor
    nullptr,               // 9 ObjOperateA1Q4Stone
    nullptr,               // 10 ObjOperateA1Q4Release
    ObjOperateToggleOnce,  // 11
    nullptr,               // 12 ObjOperateA1Q4ScrollSource
    ObjOperateToggle,      // 13
    nullptr,               // 14 ObjOperateContainer
    nullptr,               // 15 ObjOperatePortal
    nullptr,               // 16 ObjOperateWarpThrough
    nullptr,               // 17 ObjOperateItemPanel
    ObjOperateOpenOnce,    // 18
    nullptr,               // 19 ObjOperateArmorDrop
    nullptr,               // 20 ObjOperateWeaponDrop
    nullptr,               // 21 ObjOperateA1Q3Object
    nullptr,               // 22 ObjOperateWell
    nullptr,               // 23 ObjOperateWaypoint
    nullptr,               // 24 ObjOperateAmuletQuestObject
    nullptr,               // 25 ObjOperateStaffReceptacle
    nullptr,               // 26 ObjOperateScrollDrop
    nullptr,               // 27 ObjOperateTeleportToTwin
    nullptr,               // 28 ObjOperateTomeContainer
    ObjOperateSwitch,      // 29
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // 30-39
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // 40-49
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // 50-59
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // 60-69
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // 70-79
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // 80-89
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // 90-99
    nullptr,                                                                                      // 100
};

constexpr ObjEventFn ObjectEventHandlerTable[OBJECT_EVENT_TYPES] = {
    ObjEventPeriodicDamage,  // 0
    ObjEventOperateEnd,      // 1
    nullptr,                 // 2 ObjEventWellRecharge
    nullptr,                 // 3 ObjEventFloorTrap
    nullptr,                 // 4 ObjEventTrapFire
    nullptr,                 // 5 ObjEventShrineReset
    ObjEventMessageExpire,   // 6
    ObjEventQuestHook,       // 7
    ObjEventDayNight,        // 8
    nullptr,                 // 9 ObjEventErupt
    nullptr,                 // 10 ObjEventDelayedDrop
    nullptr,                 // 11 ObjEventOpenLevelPortal
};
// clang-format on

i32 ObjectsOperateFromUnit(KGAMEDATA* game, Unit* op, u32 objectType, u32 objectId) {
  Unit* object = SUnitFindUnit(game, objectType, objectId);
  if (!object || object->eType != UNIT_OBJECT) return 0;
  if (op) {
    if (op->eType == UNIT_MONSTER && !ObjectGetTxt(object)->nMonsterOK) return 1;
    if (!UnitIsAdjacentToObject(op, object)) return 1;
  }
  OperateFound(game, op, object);
  return 1;
}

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
  if (RefusesPlayer(op, objectClass)) return 0;
  if (row->nOperateFn >= OBJECT_OPERATE_ROWS) {
    LogOperateFn(objectClass);
    return 0;
  }
  if (objectClass == 22 || objectClass == 121 || objectClass == 122) return 0;
  const ObjOperateFn fn = ObjectOperateTable[row->nOperateFn];
  if (!fn) return 0;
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
  if (!unit || unit->eType != UNIT_OBJECT || !unit->uTypeData) return;
  ObjectEventHandlerTable[type](game, unit);
}

void ObjectsSendStateToClient(KGAMEDATA* game, Unit* object, ClientRecord* client) {
  if (!object || !client || object->eType != UNIT_OBJECT || !object->uTypeData) return;
  const ObjectsRecord* row = ObjectGetTxt(object);
  if (object->dwFlags & OBJECT_FLAG_STATE_CHANGED) {
    SCmdSendUnitEvent12(client, UNIT_OBJECT, object->dwUnitId, 3,
                        (object->dwFlags & OBJECT_FLAG_SELECTABLE) ? 1 : 0, object->dwMode);
    ObjectData* d = Data(object);
    if (row->nSubClass & 0x4) {
      SCmdSendObjectInteract(client, d->nInteractType, d->nObjectCode1, object->dwUnitId);
    } else if (object->dwMode == 1 && (row->nSubClass & 0x1) && d->dwUser && d->pShrineTxt) {
      SCmdSendUnitSkillMessage(client, UNIT_OBJECT, object->dwUnitId, d->dwUser - 1, d->pShrineTxt->nCode, 0, 0, 0,
                               0);
    }
  }
  if (object->dwFlags & SUNIT_FLAG_PENDING_EVENT) SUnitMsgSendEventId(object, client);
  if (object->dwFlags & kFlagOverheadChanged) SUnitMsgSendOverheadMessage(object, client);
  if ((object->dwFlagsEx & UNIT_FLAGEX_UPDATE) && object->pInventory)
    InvModeSendPlayerItems(game, object, client, object->pInventory);
  SUnitMsgSendQueued(object, client);
}

// stand-in (containers): objects deal no damage yet.
void ObjectDamageUnit(KGAMEDATA*, Unit*, Unit*, i32) {}

void ObjectsAreaDamage(KGAMEDATA* game, Unit* object) {
  GameRoom* room = UnitGetRoom(object);
  if (!room) return;
  const i32 reach = ObjectGetTxt(object)->nParm[0] + 1;
  for (Unit* u = *DungeonGetRoomUnitList(room); u; u = u->ptRoomNext)
    if (u->eType == UNIT_PLAYER && u->dwMode != 17 && UnitGetDistance(u, object) <= reach)
      ObjectDamageUnit(game, object, u, 1);
}
