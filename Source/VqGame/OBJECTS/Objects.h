// The server's world objects: creation and init (this module), modes and
// operation (ObjMode), containers and traps (ObjContainers), doors, portals
// and waypoints (ObjDoors), shrines, wells and gem objects (ObjShrines), the
// per-game placement record and room population (objrgn, ObjPopulate).
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct GameRoom;
struct ClientRecord;
struct ObjectsRecord;
struct ShrinesRecord;
struct PresetUnit;
struct SeedRecord;
struct ObjOperateParams;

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
// Keeps the room's preset record a monster was spawned on; anything but a
// monster with monster data is left alone.
void MonsterSetPresetRecord(Unit* unit, const PresetUnit* record);
void ObjectSetShrineRecord(Unit* unit, const ShrinesRecord* shrine);
const ShrinesRecord* ObjectGetShrineRecord(Unit* unit);
// The wide spot test of object placement: the point lies well inside the
// room's rectangle and its surroundings are free.
i32 ObjTestSpotWide(const i32 rect[4], i32 x, i32 y, i32 sizeX, GameRoom* room, i32 sizeY);

// The act's special level kept by its generator record (act index 1: the
// second act's); -1 without one.
i32 DungeonGetActSpecialLevel(KGAMEDATA* game, i32 act);

// Still stand-ins, answered by the quest scripts.
void ObjectsApplyPreset(KGAMEDATA* game, Unit* object, void* parameters);
void ObjectsPortalClosed(KGAMEDATA* game, Unit* portal);
void ObjectsTownEntered(KGAMEDATA* game, Unit* player);
void A5Q5OnPortalRemoved(KGAMEDATA* game, Unit* portal);
// The second act's quests: the quest objects' modes once the pair's portal
// left a level, the staff placed in its receptacle, and the next false-tomb
// object class (307 without the quest).
void A2Q4SetQuestObjectModes(KGAMEDATA* game, i32 levelLeft);
void A2Q6OnStaffPlaced(KGAMEDATA* game, Unit* player, Unit* object);
i32 A2Q6NextFalseTombName(KGAMEDATA* game);

// Room population (objrgn.cpp): the object groups of the room's level, or a
// theme, when the room first becomes active.
void ObjectsPopulateRoom(KGAMEDATA* game, GameRoom* room);
// A preset map's virtual object class (574..582) made real; null for any
// other class.
Unit* ObjectsCreateVirtual(KGAMEDATA* game, GameRoom* room, i32 classId, i32 x, i32 y, u32 mode);

// Containers, traps and treasure (ObjContainers.cpp).
inline constexpr i32 OBJECT_TRAP_KINDS = 10;
using ObjTrapFn = void (*)(KGAMEDATA* game, Unit* object);
extern const ObjTrapFn ObjectTrapTable[OBJECT_TRAP_KINDS];
// One roll of the act's chest treasure at the object (forced quality 0 rolls
// as usual, 4..7 make every item that quality); the first item or null.
Unit* ObjectDropTreasure(ObjOperateParams* params, i32 quality);
// The chest tier (0 A, 1 B, 2 C) of a level by its monster level.
i32 ObjectChestTier(i32 difficulty, BOOL expansion, i32 level);
Unit* ObjectDropItemByCode(KGAMEDATA* game, Unit* unit, u32 code, i32 flag);
// A gold pile of the level's monster level at a square; null when none.
Unit* ItemsDropGoldAt(KGAMEDATA* game, GameRoom* room, i32 x, i32 y);
// A random item of the level's monster level at a square; null when none.
Unit* ObjectDropRandomItemAt(KGAMEDATA* game, GameRoom* room, i32 x, i32 y);
void ObjectsArmTrap(ObjOperateParams* params, i32 kind);
// The trap kind that fires in a level (some kinds fire kind 2's trap).
i32 ObjectTrapKindFired(i32 kind, i32 level);
void ObjectDropMissileTreasure(ObjOperateParams* params);
// The object's damage to a player or monster; nothing in town rooms or out
// of reach. Variant 1 is the area form.
void ObjectDamageUnit(KGAMEDATA* game, Unit* object, Unit* target, i32 variant);

// Doors, portals and waypoints (ObjDoors.cpp).
// The door's doorway test again (client message 0x3D); an id that names no
// object does nothing.
void ObjectsRefreshDoor(KGAMEDATA* game, u32 objectId);
// Travel from a waypoint object to a level (client message 0x49).
void ObjectsWaypointTravel(KGAMEDATA* game, Unit* player, u32 waypointId, i32 levelId);

// Shrines, wells and gem objects (ObjShrines.cpp).
// The item panel's actions (2 close, 3 place the item).
void ObjectsItemPanelAction(KGAMEDATA* game, u32 playerId, u32 objectId, u32 itemId, i32 action);
// A player's interaction with an object ends.
void ObjectsReleaseInteraction(KGAMEDATA* game, Unit* player, Unit* object);
// The object's user went away.
void ObjectsResetOnUserGone(KGAMEDATA* game, Unit* object);

// Modes and operation (ObjMode.cpp).
i32 ObjectsOperateFromUnit(KGAMEDATA* game, Unit* op, u32 objectType, u32 objectId);
i32 ObjectsOperate(KGAMEDATA* game, Unit* op, u32 objectType, u32 objectId, i32* handled);
// The objects' default timed-event handler.
void ObjectsRunTimedEvent(KGAMEDATA* game, Unit* unit, i32 type, u32 arg1, u32 arg2);
void ObjectsSendStateToClient(KGAMEDATA* game, Unit* object, ClientRecord* client);
void ObjectsAreaDamage(KGAMEDATA* game, Unit* object);
// The end of mode 1's animation, scheduled by init and operate functions.
void ObjectsScheduleEvent(KGAMEDATA* game, Unit* object, i32 type, i32 delay);
