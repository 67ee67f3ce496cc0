// The server's world objects: creation and init (this module), modes and
// operation (ObjMode), the per-game placement record (objrgn). Room
// population and group placement are still stand-ins.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct GameRoom;
struct ClientRecord;
struct ObjectsRecord;
struct ShrinesRecord;
struct SeedRecord;

// Rows of the objects table; 573 and above are the populate side's virtual
// classes.
inline constexpr i32 OBJECTS_CLASSES = 573;
inline constexpr i32 OBJECT_INIT_ROWS = 80;

// Object flag-word bits.
enum : u32 {
  OBJECT_FLAG_STATE_CHANGED = 0x1,
  OBJECT_FLAG_SELECTABLE = 0x2,
  OBJECT_FLAG_ATTACKABLE = 0x4,
  OBJECT_FLAG_CLEARED_AT_INIT = 0x8,
  OBJECT_FLAG_NO_PREOPERATE = 0x80,
};

// The one argument of every init function.
struct ObjInitParams {
  KGAMEDATA* pGame;
  Unit* pUnit;
  GameRoom* pRoom;
  SeedRecord* pSeed;
  const ObjectsRecord* pRow;
  i32 nX;
  i32 nY;
};
using ObjInitFn = void (*)(ObjInitParams* params);

struct ObjectOwnerNode {
  i32 nUnitId;
  ObjectOwnerNode* pNext;
};
struct ObjectOwnerRecord {
  ObjectOwnerNode* pIds;
  i32 nOwnerId;  // -1: none
};

extern const ObjInitFn ObjectInitTable[OBJECT_INIT_ROWS];

// False (with one log line per class) for a class the objects table lacks:
// such an object is not created.
bool ObjectsClassIsValid(i32 objectClass);

// Called by the unit creator once the object's data, row, creation mode and
// position record are set, before it is placed.
void ObjectsInit(KGAMEDATA* game, Unit* unit, u32 id, GameRoom* room, i32 x, i32 y);
// Called by the unit remover: the overhead message, the owner record and the
// timed events go.
void ObjectsFree(KGAMEDATA* game, Unit* unit);
// Removes every object unit of the game.
void ObjectsRemoveAll(KGAMEDATA* game);
void ObjectsSetOwnerId(Unit* unit, i32 id);
i32 ObjectsGetOwnerId(Unit* unit);  // -1 without an owner record
// The shrine row of an effect class for the level; 0 when the class has no
// shrines (logged once per class).
i32 ObjectsPickShrine(i32 effectClass, KGAMEDATA* game, i32 levelId, GameRoom* room);
i32 ObjectGetFillMax(const ObjectsRecord* row);
i32 ObjectGetFillStep();
void ObjectConvertToParmClass(Unit* unit);
void ObjectSetShrineRecord(Unit* unit, const ShrinesRecord* shrine);
const ShrinesRecord* ObjectGetShrineRecord(Unit* unit);
// The wide spot test of object placement: the point lies well inside the
// room's rectangle and its surroundings are free.
i32 ObjTestSpotWide(const i32 rect[4], i32 x, i32 y, i32 sizeX, GameRoom* room, i32 sizeY);

// The level an act's generator keeps as its special level (stand-in: -1).
i32 DungeonGetActSpecialLevel(KGAMEDATA* game, i32 act);

// Still stand-ins: room population and the other object services.
void ObjectsPopulateRoom(KGAMEDATA* game, GameRoom* room);
Unit* ObjectsSpawnGroup(KGAMEDATA* game, GameRoom* room, i32 classId, i32 x, i32 y, u32 mode);
void ObjectsApplyPreset(KGAMEDATA* game, Unit* object, void* parameters);
i32 ObjectsOperateWithItem(KGAMEDATA* game, u32 playerId, u32 objectId, u32 itemId, i32 kind);
void ObjectEndOperate(KGAMEDATA* game, Unit* object);
void ObjectEndPlayerInteraction(KGAMEDATA* game, Unit* player, Unit* object);
void ObjectsEndInteraction(KGAMEDATA* game, Unit* player);
void ObjectsPortalClosed(KGAMEDATA* game, Unit* portal);
void ObjectsTownEntered(KGAMEDATA* game, Unit* player);
void ObjectsWaypointTravel(KGAMEDATA* game, Unit* player, u32 waypointId, i32 levelId);

// Modes and operation (ObjMode.cpp).
i32 ObjectsOperateFromUnit(KGAMEDATA* game, Unit* op, u32 objectType, u32 objectId);
i32 ObjectsOperate(KGAMEDATA* game, Unit* op, u32 objectType, u32 objectId, i32* handled);
// The objects' default timed-event handler.
void ObjectsRunTimedEvent(KGAMEDATA* game, Unit* unit, i32 type, u32 arg1, u32 arg2);
void ObjectsSendStateToClient(KGAMEDATA* game, Unit* object, ClientRecord* client);
void ObjectsAreaDamage(KGAMEDATA* game, Unit* object);
// The end of mode 1's animation, scheduled by init and operate functions.
void ObjectsScheduleEvent(KGAMEDATA* game, Unit* object, i32 type, i32 delay);
