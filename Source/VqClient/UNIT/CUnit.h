// The client's units: the two unit tables (units the server numbered, units
// the client made itself), their creation, per-frame walk and freeing, and
// the controlled unit with the small rules the client asks about any unit.
// Units are the shared unit record taken without a pool; the client's own
// fields live in the record's client words (accessors below).
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;
struct GameRoom;
struct UnitMessageQueue;
struct LightRecord;

// Flag-word bits of client units.
enum : u32 {
  UNIT_FLAG_SELECTABLE = 0x2,
  UNIT_FLAG_ATTACKABLE = 0x4,
  UNIT_FLAG_NO_SHADOW = 0x20,
  UNIT_FLAG_DEAD = 0x10000,
  UNIT_FLAG_LOCAL = 0x200000,        // lives in the local table
  UNIT_FLAG_CLIENT_ONLY = 0x400000,  // made by the client, unknown to the server
};
// Flags-ex bit the client's visibility rule keeps: only a shown unit can be picked.
inline constexpr u32 UNIT_FLAGEX_VISIBLE = 0x80;

inline constexpr u32 CLIENT_UNIT_TYPES = 6;
inline constexpr u32 CLIENT_UNIT_BUCKETS = 128;
// One row of a table: the bucket heads of one unit type.
using ClientUnitRow = Unit* [CLIENT_UNIT_BUCKETS];
using ClientUnitFunction = void (*)(Unit* unit);

// ---- tables ----
Unit* FindClientUnit(u32 id, u32 type);
Unit* FindLocalClientUnit(u32 id, u32 type);
// The unit's owner (a missile owner among the local units); fatal for null.
Unit* UnitGetOwnerUnit(Unit* unit);
// 1 inserted, 0 when the unit's table already holds its (id, type).
i32 ClientUnitTableInsert(Unit* unit);
// The unit when it is now in its table, else null (the unit was freed).
Unit* ClientUnitInsertOrReplace(Unit* unit);
void RemoveClientUnit(u32 id, u32 type);
void RemoveLocalClientUnit(u32 id, u32 type);
void ClientUnitTablesClear();
void ClientUnitsFreeAll();
// A row may lose the unit given to fn, not its successor.
void ClientUnitRowForEach(ClientUnitRow& row, ClientUnitFunction fn);
void ClientForEachPlayerUnit(ClientUnitFunction fn);
void ClientForEachMonsterUnit(ClientUnitFunction fn);
void ClientForEachObjectUnit(ClientUnitFunction fn);
// The rows themselves (type order), for the per-frame walk and its tests.
ClientUnitRow& ClientUnitTableRow(u32 type);
ClientUnitRow& LocalClientUnitTableRow(u32 type);

// ---- lifecycle ----
Unit* ClientCreateUnit(u32 id, u32 classId, i32 x, i32 y, u32 type, u32 extra);
// name: at most 16 bytes, zero-padded; at most 15 characters are kept.
Unit* ClientCreatePlayer(u32 id, u32 classId, i32 x, i32 y, const char* name);
Unit* ClientCreateObject(u32 id, u32 classId, i32 x, i32 y, u32 type, u32 extra, u8 mode, u8 value);
// A monster as the server announces it (or a local one).
struct ClientMonsterRecord {
  u32 id;
  u32 classId;
  i32 x;
  i32 y;
  u32 typeFlags;
  u32 value;
  u32 mode;
};
// components: 16 bytes or null; modifiers: CLIENT_MONSTER_MODIFIERS bytes or
// null. Null for a class without rows in both monster tables, for a position
// no room holds, or when the table refuses the unit.
Unit* ClientCreateMonster(const ClientMonsterRecord* record, const u8* components, const u8* modifiers, u32 seedWord,
                          i32 superUnique, BOOL local);
// The client's part of a monster's data (the words the server's monster code
// keeps): the value of the announcement, the seed word, the unique name and
// the modifier list (which pModifiers points to).
inline constexpr u32 CLIENT_MONSTER_MODIFIERS = 9;
u32 ClientMonsterGetValue(Unit* monster);
u32 ClientMonsterGetSeedWord(Unit* monster);
u16 ClientMonsterGetUniqueName(Unit* monster);
void ClientMonsterSetUniqueName(Unit* monster, u16 name);
u8* ClientMonsterGetModifiers(Unit* monster);
// The palette transform a new monster takes (steps the seed of a shifted
// unique); below 30.
u8 ClientMonsterPaletteTransform(Unit* monster, u32 seedWord);
// The class's overlays and motion.
void ClientMonsterClassExtras(Unit* monster, u32 classId);
Unit* ClientCreateLocalUnit(u32 classId, i32 x, i32 y, u32 type, u32 extra);
void ClientCreateRoomPresetUnits(GameRoom* room);
Unit* ClientUnitInit(Unit* unit, u32 id, u32 classId, i32 x, i32 y, u32 type, u32 extra, u8 mode);
// The room holding (x, y); null for (0, 0) and, with a log line, for a point
// no room holds.
GameRoom* ClientFindRoomForPoint(i32 x, i32 y);
void ClientUnitsUpdateAll();
// The per-type update, then the unit's queued server messages unless the
// update removed the unit.
void ClientUnitUpdate(Unit* unit);
void ClientObjectsRefreshTimeOfDay();
void ClientUnitFree(Unit* unit);
void ClientUnitFreeItems(Unit* unit, BOOL keepShared);
// The next local id (never reset in a run); tests set it.
u32 ClientGetLocalUnitIdCounter();
void ClientSetLocalUnitIdCounter(u32 value);

// ---- client fields of the record ----
UnitMessageQueue* ClientUnitGetQueuedMessage(Unit* unit);
void ClientUnitSetQueuedMessage(Unit* unit, UnitMessageQueue* queue);
void ClientUnitSetLightRadius(Unit* unit, u32 radius);
u32 ClientUnitGetLightRadius(Unit* unit);
u32 ClientUnitGetLastRequestTick(const Unit* unit);
void ClientUnitSetLastRequestTick(Unit* unit, u32 tick);
u32 ClientUnitGetOutlineFlashCount(const Unit* unit);

// ---- the controlled unit and unit states ----
void SetPlayerUnit(Unit* unit);
Unit* GetPlayerUnit();
Unit* GetControlUnit();
u8 ClientGetControlledClass();
i32 IsPlayerDead();
GameRoom* GetPlayerRoom();
i32 ClientUnitIsDead(Unit* unit);
void ClientUnitSetDead(Unit* unit);
void ClientUnitResetDeathFlags(Unit* unit);
i32 ClientUnitLiesFlat(Unit* unit);
i32 ClientPlayerMayAct(Unit* player);
void ClientUnitFaceControlUnit(Unit* unit);
void ClientControlUnitFace(Unit* unit);
void ClientUnitFaceTarget(Unit* unit, i32 immediate);
Unit* ClientUnitGetPathTarget(Unit* unit);
void ClientUnitSetTargetById(Unit* unit, u32 id, u32 type);
i32 ClientUnitTickOutlineFlash(Unit* unit);
void ClientUnitArmOutlineFlash(Unit* unit);
void ClientUnitAddTimedOverlay(Unit* unit, i32 overlay, i32 duration);
void* ClientUnitGetGfx(Unit* unit);
void ClientUnitSetPaletteTransform(Unit* unit, u8 value);
u8 ClientUnitGetPaletteTransform(Unit* unit);
void ClientUnitSetPaletteTransform2(Unit* unit, u8 value);
u8 ClientUnitGetPaletteTransform2(Unit* unit);
// The unit's own light; freeing it also clears the handle.
void ClientUnitSetLight(Unit* unit, LightRecord* light);
LightRecord* ClientUnitGetLight(Unit* unit);
void ClientUnitFreeLight(Unit* unit);
u16 ClientPlayerGetPartyId(Unit* unit);
void RosterPetSetState(Unit* owner, Unit* unit, u32 value);
// The square of a unit: its static position's or its path's, (0, 0) without.
void ClientUnitGetSquare(const Unit* unit, i32* x, i32* y);
