// A room's preset units: the monsters, objects, room tiles and fixed items
// its map places, turned into server units the first time a game activates
// the room (objects first, monsters second, with the fixed exceptions of a
// few levels). The one-unit step also makes the kept units of a released
// room again.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct GameRoom;
struct PresetUnit;
struct Unit;

// dwFlags of every unit made from a preset; bit 25 keeps it when its room is
// released.
inline constexpr u32 SUNIT_FLAG_FROM_PRESET = 0x3000000;
// A preset record with this flag bit is never spawned.
inline constexpr u32 SUNIT_PRESET_NOT_SPAWNED = 0x1;

// Spawns the room's preset list; a null game does nothing.
void SUnitSpawnRoomPresets(KGAMEDATA* game, GameRoom* room);
// The unit of one record at the room's origin plus its offset; a monster
// takes the record's parameter list, an object runs its preset hook.
void SUnitSpawnPreset(KGAMEDATA* game, GameRoom* room, PresetUnit* preset);
// One unit made the way presets are: a monster with its pack, an object
// group for classes above 573 (573: nothing), anything else placed plainly
// (an item with quality normal and the room's level as item level). Null
// when nothing was made.
Unit* SUnitCreatePreset(KGAMEDATA* game, GameRoom* room, u32 type, i32 classId, i32 x, i32 y, u32 mode);
