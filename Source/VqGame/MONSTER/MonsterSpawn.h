// Every server monster that is not restored comes through MonsterSpawn: a
// free spot for its class near a wanted point of a room, the unit made there,
// counted in its level's region, its alignment and its class's minions.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct GameRoom;
struct RoomLogicArea;

// A room's generator rooms are its logic areas: a rectangle and a room value.
using GeneratorRoom = RoomLogicArea;

enum : u16 {
  MONSTER_SPAWN_TEST = 0x1,          // report whether a spot exists, make nothing
  MONSTER_SPAWN_NO_FAMILY_MODS = 0x2,
  MONSTER_SPAWN_FORMATION_0 = 0x4,   // family 261 minions use formation set 0
  MONSTER_SPAWN_NOT_COUNTED = 0x8,
  MONSTER_SPAWN_GIVEN_ID = 0x20,
  MONSTER_SPAWN_NO_MINIONS = 0x40,
  MONSTER_SPAWN_IGNORE_COLLISION = 0x80,
};

struct MonsterSpawnRequest {
  KGAMEDATA* pGame;
  GameRoom* pRoom;
  GeneratorRoom* pGenerator;
  i32 nClass;
  u32 nMode;
  u32 dwUnitId;
  i32 nX;
  i32 nY;
  i32 nRadius;  // rings; -1 the exact point only
  u16 wFlags;
};

// What a successful test answers in place of a unit.
inline Unit* const MONSTER_SPAWN_FITS = reinterpret_cast<Unit*>(1);

// The new unit, MONSTER_SPAWN_FITS for a successful test, or null.
Unit* MonsterSpawn(MonsterSpawnRequest* request);
// The collision mask by spawnCol.
u16 MonsterSpawnCollisionMask(i32 spawnCol);

Unit* MonsterSpawnAt(KGAMEDATA* game, GameRoom* room, i32 x, i32 y, i32 classId, u32 mode, i32 radius, u16 flags);
Unit* MonsterSpawnInGeneratorRoom(KGAMEDATA* game, GameRoom* room, GeneratorRoom* generator, i32 x, i32 y,
                                  i32 classId, u32 mode, i32 radius, u16 flags);
Unit* MonsterSpawnExact(KGAMEDATA* game, GameRoom* room, i32 x, i32 y, i32 classId, u32 mode, u16 flags);
Unit* MonsterSpawnAtUnit(KGAMEDATA* game, GeneratorRoom* generator, Unit* unit, i32 classId, u32 mode, i32 radius,
                         u16 flags);
Unit* MonsterSpawnNearUnit(KGAMEDATA* game, Unit* unit, i32 classId, u32 mode, i32 radius, u16 flags);
// The member of the class's family that the room's level uses (its monster
// list, else the walk up the family by the level's monster level); the
// class itself without a room, a level list or a row.
i32 MonsterGetLevelVariant(GameRoom* room, i32 classId);
// MonsterSpawnNearUnit with the level's member of the family; null where the
// unit's room spawns nothing.
Unit* MonsterSpawnLevelVariantNearUnit(KGAMEDATA* game, Unit* unit, i32 classId, u32 mode, i32 radius, u16 flags);
BOOL MonsterSpawnFollowersNearUnit(KGAMEDATA* game, Unit* leader, i32 classId, u32 mode, i32 radius, i32 count,
                                   u16 flags);
Unit* MonsterSpawnLeaderAt(KGAMEDATA* game, GameRoom* room, i32 x, i32 y, i32 classId, u32 mode, i32 radius,
                           BOOL keepGroup, u16 flags);
BOOL MonsterSpawnFollowersAt(KGAMEDATA* game, Unit* leader, i32 x, i32 y, i32 classId, u32 mode, i32 radius,
                             i32 count, u16 flags);

struct MonsterSpawnTemplateEntry {
  i32 nDx;
  i32 nDy;
  u32 nKind;
};
struct MonsterSpawnTemplate {
  u32 nCount;
  u32 dwFlags;  // bit 0: the class rises by one after each entry
  const MonsterSpawnTemplateEntry* pEntries;
};
extern const MonsterSpawnTemplate kMonsterClass340Group;

BOOL MonsterSpawnFromTemplate(KGAMEDATA* game, GameRoom* room, i32 x, i32 y, Unit* owner, i32 classId, u32 mode,
                              const MonsterSpawnTemplate* tmpl, u16 flags);
BOOL MonsterSpawnClass340Group(KGAMEDATA* game, GameRoom* room, Unit* unit, i32 classId, u16 flags);
BOOL MonsterSpawnRandomFromLevel(KGAMEDATA* game, GameRoom* room, i32 x, i32 y);
void MonsterSpawnClassMinions(MonsterSpawnRequest* request, Unit* unit);

// The square of a unit: its path position for players, monsters and
// missiles, its static position for the rest.
void MonsterSpawnUnitSquare(Unit* unit, i32* x, i32* y);

// The generator room a monster belongs to (null: none, or not a monster).
void MonsterSetHomeRoom(Unit* unit, GeneratorRoom* generator);
GeneratorRoom* MonsterGetHomeRoom(const Unit* unit);
