// What the object modules share among themselves: the operate and event
// functions that the tables of ObjMode name, and a few small steps every
// operate function takes.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/OBJECTS/ObjMode.h"

struct KGAMEDATA;
struct Unit;
struct ObjectData;
struct ObjectsRecord;
struct GameRoom;

// ---- containers, traps and treasure (ObjContainers) ----
i32 ObjOperateContainerAmbush(ObjOperateParams* p);
i32 ObjOperateContainerSmall(ObjOperateParams* p);
i32 ObjOperateLockableContainer(ObjOperateParams* p);
i32 ObjOperateBreakable(ObjOperateParams* p);
i32 ObjOperateExploding(ObjOperateParams* p);
i32 ObjOperateContainer(ObjOperateParams* p);
i32 ObjOperateDamageOnce(ObjOperateParams* p);
i32 ObjOperateEruptOrDrop(ObjOperateParams* p);
i32 ObjOperateDelayedDrop(ObjOperateParams* p);
i32 ObjOperateContainerRegionMonster(ObjOperateParams* p);
void ObjEventFloorTrap(KGAMEDATA* game, Unit* object);
void ObjEventTrapFire(KGAMEDATA* game, Unit* object);
void ObjEventErupt(KGAMEDATA* game, Unit* object);
void ObjEventDelayedDrop(KGAMEDATA* game, Unit* object);

// ---- doors, portals and waypoints (ObjDoors) ----
i32 ObjOperateDoor(ObjOperateParams* p);
i32 ObjOperateDoorSimple(ObjOperateParams* p);
i32 ObjOperateWarpThrough(ObjOperateParams* p);
i32 ObjOperateWarpThroughNear(ObjOperateParams* p);
i32 ObjOperateWarpThroughOpened(ObjOperateParams* p);
i32 ObjOperateTeleportToTwin(ObjOperateParams* p);
i32 ObjOperatePortal(ObjOperateParams* p);
i32 ObjOperateLevelPortalPair(ObjOperateParams* p);
i32 ObjOperateActPortal(ObjOperateParams* p);
i32 ObjOperateLevelWarp(ObjOperateParams* p);
i32 ObjOperateWaypoint(ObjOperateParams* p);
i32 ObjOperateArmorDrop(ObjOperateParams* p);
i32 ObjOperateWeaponDrop(ObjOperateParams* p);
i32 ObjOperateScrollDrop(ObjOperateParams* p);
i32 ObjOperateQuestItemDrop(ObjOperateParams* p);
void ObjEventOpenLevelPortal(KGAMEDATA* game, Unit* object);

// ---- shrines, wells and gem objects (ObjShrines) ----
i32 ObjOperateShrine(ObjOperateParams* p);
i32 ObjOperateWell(ObjOperateParams* p);
i32 ObjOperateItemPanel(ObjOperateParams* p);
void ObjEventShrineReset(KGAMEDATA* game, Unit* object);
void ObjEventWellRecharge(KGAMEDATA* game, Unit* object);

// ---- shared steps ----
inline ObjectData* ObjData(Unit* unit) { return static_cast<ObjectData*>(unit->uTypeData); }
// Sets or clears the selectable flag and marks the object changed.
void ObjSetSelectable(Unit* object, bool on);
// Event type 1 at the end of mode 1's animation.
void ObjScheduleModeOneEnd(KGAMEDATA* game, Unit* object);
// A new mode, marked for the clients.
void ObjSetMode(Unit* object, u32 mode);
// The footprint leaves the collision map unless the row keeps collision in
// mode 1.
void ObjClearCollisionIfOpen(Unit* object);
// "Open": mode 1, not selectable, the end-of-animation event.
void ObjOpen(KGAMEDATA* game, Unit* object);
// A data row's fault told once per kind and class (kinds 0..15).
void ObjLogOnce(i32 kind, i32 objectClass, const char* what);
enum ObjLogKind : i32 {
  kObjLogTrapKind0 = 0,
  kObjLogNotPlayer,
  kObjLogNoWarpTile,
  kObjLogDestinationAct,
  kObjLogTeleport,
  kObjLogPotionCode,
  kObjLogGemCode,
  kObjLogSkill0,
  kObjLogWellCharges,
  kObjLogPopulateFn,
  kObjLogDensity,
  kObjLogShrineList,
};
// An item of the items row on the ground at a square of the room, made for
// the source (may be null) at the item level; null when none was made.
Unit* ObjCreateItemAt(KGAMEDATA* game, GameRoom* room, i32 row, i32 x, i32 y, Unit* source, i32 level);
// The level of the object's room, 0 without one.
i32 ObjLevelOf(Unit* object);
// The client of a player, or null.
struct ClientRecord* ObjClientOf(Unit* player);
