// The server's world objects as the rest of the server calls them. Until the
// object capability is built these are stand-ins: the init sets the id,
// releases, populations, operations and the default event handler do nothing
// (the handler reports its calls), lookups answer 0 or null.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct GameRoom;
struct ClientRecord;

u32 ObjectGroupsInit(KGAMEDATA* game);
void ObjectGroupsFree(KGAMEDATA* game);
void ObjectsPopulateRoom(KGAMEDATA* game, GameRoom* room);
void ObjectsInit(KGAMEDATA* game, Unit* unit, u32 id, GameRoom* room, i32 x, i32 y);
void ObjectFree(KGAMEDATA* game, Unit* unit);
Unit* ObjectsSpawnGroup(KGAMEDATA* game, GameRoom* room, i32 classId, i32 x, i32 y, u32 mode);
void ObjectsApplyPreset(KGAMEDATA* game, Unit* object, void* parameters);
i32 ObjectsOperateFromPlayer(KGAMEDATA* game, Unit* unit, u32 objectType, u32 objectId);
i32 ObjectsOperateWithItem(KGAMEDATA* game, u32 playerId, u32 objectId, u32 itemId, i32 kind);
void ObjectEndOperate(KGAMEDATA* game, Unit* object);
void ObjectEndPlayerInteraction(KGAMEDATA* game, Unit* player, Unit* object);
void ObjectsEndInteraction(KGAMEDATA* game, Unit* player);
void ObjectsPortalClosed(KGAMEDATA* game, Unit* portal);
void ObjectsTownEntered(KGAMEDATA* game, Unit* player);
void ObjectsWaypointTravel(KGAMEDATA* game, Unit* player, u32 waypointId, i32 levelId);
// The objects' default timed-event handler.
void ObjectModeRunEvent(KGAMEDATA* game, Unit* unit, i32 type, u32 arg1, u32 arg2);
void ObjectModeSendState(KGAMEDATA* game, Unit* object, ClientRecord* client);
