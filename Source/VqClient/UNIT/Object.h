// Client objects (doors, chests, torches, shrines, portals): set-up when the
// server announces one, the frame-by-frame animation with the door's own
// opening and closing, the mode changes the server sends, light and
// footprint by mode, the day and night switch, shrine overlays and effects,
// portal data, and the small per-frame behaviours of the "ClientFn" column.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;
struct GameRoom;
struct ShrinesRecord;

// Mode message kinds (byte 6 of the object mode message).
enum : u32 { OBJECT_CLIENT_KIND_MODE = 3, OBJECT_CLIENT_KIND_SHRINE = 21 };

// One row per shrine effect code.
using ShrineClientModeFn = void (*)(Unit* object, const ShrinesRecord* shrine);
using ShrineClientOperateFn = void (*)(Unit* object, Unit* player, const ShrinesRecord* shrine);
struct ShrineClientRow {
  ShrineClientModeFn mode;
  ShrineClientOperateFn operate;
  i32 overlay1;  // -1: none
  i32 overlay2;
  i32 sound;     // sounds row, 0: none
};
inline constexpr u32 SHRINE_CLIENT_ROWS = 23;
extern const ShrineClientRow ShrineClientTable[SHRINE_CLIENT_ROWS];

// "ClientFn" 1..18; slot 0 is none. A function's answer tells the update
// whether the unit sounds step this frame.
using ObjectClientFn = i32 (*)(Unit* object);
inline constexpr u32 OBJECT_CLIENT_FN_SLOTS = 19;
extern const ObjectClientFn ObjectClientFnTable[OBJECT_CLIENT_FN_SLOTS];

// False (with a log line) for a class the objects table lacks; the caller
// drops the unit then.
bool ObjectClientInit(Unit* unit, GameRoom* room, i32 x, i32 y, i32 classId, u8 mode);
void ObjectClientInitOverlay(Unit* unit);
// The shrine record of the object byte and the row's mode function; false
// (logged) for a byte past the shrines table or an effect code past the
// client table.
bool ObjectClientShrineInit(Unit* unit);
void ObjectClientFree(Unit* unit);
// The footprint again where the object stands, when its mode has one.
void ObjectClientStampFootprint(Unit* unit);
void ObjectClientUpdate(Unit* unit);
void ObjectClientAnimate(Unit* unit);
i32 ObjectClientRunClientFn(Unit* unit);
// kind 3: the mode (b: selectable); kind 21: a shrine's operation (b: the
// operating player's id). Other kinds and modes past 7 are dropped (logged).
void ObjectClientSetModeFromMessage(u32 kind, Unit* unit, u32 b, u32 m);
void ObjectClientSetMode(Unit* unit, u32 b, u32 m);
// Server message 0x60 (7 bytes: id, flags, destination level, object id).
void ObjectClientSetPortalInfo(const u8* message);
void ObjectClientSetOwnerName(Unit* unit, const char* name);
const char* ObjectClientGetOwnerName(Unit* unit);
void ObjectClientSetLight(Unit* unit, i32 radius, u8 red, u8 green, u8 blue);
// The day and night switch of "EnvEffect" rows; true when it handled the unit.
i32 ObjectClientDoEnvironment(Unit* unit, i32 keepGraphics);
// The client's own words of an object (0 without object data).
u32 ObjectClientGetTimer(Unit* unit);
void ObjectClientSetTimer(Unit* unit, u32 value);
// The light an object holds, null for none.
struct LightRecord* ObjectClientGetLight(Unit* unit);
