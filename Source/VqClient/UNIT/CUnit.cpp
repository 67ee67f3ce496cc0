// Client units: creation at a position of the client's act, the per-frame
// walk, freeing, and the client fields kept in the record's client words.
#include "VqClient/UNIT/Missile.h"
#include "VqClient/ENGINE/Particle.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Critter.h"
#include "VqClient/UNIT/CUnitEvent.h"
#include "VqClient/UNIT/Monster.h"
#include "VqClient/UNIT/Object.h"

#include <cstdio>
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "VqClient/ENGINE/GfxOverlay.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/GAME/Msg.h"
#include "VqClient/UI/inv.h"
#include "VqClient/UNIT/Item.h"
#include "VqClient/UNIT/Player.h"
#include "VqClient/UNIT/UnitMode.h"
#include "VqClient/UNIT/UnitDraw.h"
#include "VqClient/UNIT/UnitSnd.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/ENVIRONMENT/Environment.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqClient/UI/text.h"
#include "VqCommon/UNITS/Units.h"

namespace {

// The client's fields in the record's client words.
constexpr u32 kOutlineFlashWord = 0;
// An index into adwReserved2, like the flash word above; the two must stay different or the light
// radius and the flash count would overwrite each other.
constexpr u32 kLightRadiusWord = 1;

// Raised before use, so the first local unit gets id 2 unless ClientSetLocalUnitIdCounter has
// changed it.
u32 gLocalUnitIdCounter = 1;
// Minus one until ClientObjectsRefreshTimeOfDay has seen a period.
i32 gLastTimeOfDay = -1;

// These types own a UnitPath. ForgetFreedTarget and ClientUnitFree depend on this test to cast and
// free hPath as the right kind.
bool IsMover(u32 type) { return type == UNIT_PLAYER || type == UNIT_MONSTER || type == UNIT_MISSILE; }

// Steps the room's own seed once and seeds the unit with the new low word.
void SeedFromRoom(Unit* unit, GameRoom* room) {
  // The step changes the room's seed for good, so units made one after another in a room start
  // from different values.
  SeedStep(&room->tSeed);
  unit->dwInitSeed = room->tSeed.dwLow;
  SeedInit(&unit->tSeed, unit->dwInitSeed);
}

// Steps 1 and 2 of the set-up: the words every unit gets and its room.
// False when the position lies in no room (the unit is not made then).
bool BeginUnit(Unit* unit, u32 id, u32 classId, i32 x, i32 y, u32 type, GameRoom** room) {
  if (ClientIsExpansionGame())
    unit->dwFlagsEx |= UNIT_FLAGEX_EXPANSION;
  else
    unit->dwFlagsEx &= ~UNIT_FLAGEX_EXPANSION;
  unit->eType = type;
  unit->dwClassId = static_cast<i32>(classId);
  unit->dwUnitId = id;
  unit->dwLastMessageTick = 0;
  unit->pMemPool = nullptr;
  *room = nullptr;
  // The point 0, 0 means no position: the set-up succeeds with a null room and leaves the act
  // fields alone.
  if (x == 0 && y == 0) return true;
  *room = ClientFindRoomForPoint(x, y);
  // The caller still owns the unit after this failure and gives it back with DropUnmade.
  if (!*room) return false;
  unit->nAct = static_cast<u8>(DungeonGetActFromLevelId(DungeonGetLevelId(*room)));
  unit->pAct = ClientGetCurrentAct();
  return true;
}


// A unit whose set-up failed before it reached a table.
void DropUnmade(Unit* unit) { UnitFree(unit, __FILE__, __LINE__); }

void UpdateRow(ClientUnitRow& row) { ClientUnitRowForEach(row, ClientUnitUpdate); }

// Local units: the update, then an object's ClientFn when it is still there.
void UpdateLocalUnit(Unit* unit) {
  // Copied before the update, because the update may free the unit and its fields could not be
  // read afterwards.
  const u32 id = unit->dwUnitId, type = unit->eType;
  ClientUnitUpdate(unit);
  // The lookup by id shows whether the unit survived. Comparing the pointers also rules out
  // another unit that has taken over the same id.
  if (type == UNIT_MONSTER && FindLocalClientUnit(id, type) == unit) CritterTimerStep(unit);
  if (type != UNIT_OBJECT) return;
  // Looked up again because the object may have gone during its update, and its ClientFn needs the
  // type data.
  if (Unit* still = FindLocalClientUnit(id, type); still == unit && unit->uTypeData) ObjectClientRunClientFn(unit);
}

}  // namespace

u32 ClientGetLocalUnitIdCounter() { return gLocalUnitIdCounter; }
void ClientSetLocalUnitIdCounter(u32 value) { gLocalUnitIdCounter = value; }

GameRoom* ClientFindRoomForPoint(i32 x, i32 y) {
  if (x == 0 && y == 0) return nullptr;
  GameRoom* room = nullptr;
  Unit* control = GetPlayerUnit();
  // Starts from the controlled unit's room and searches the whole act only if that finds nothing.
  if (GameRoom* near = control ? UnitGetRoom(control) : nullptr) room = RoomFindContainingPoint(near, x, y);
  WorldAct* act = ClientGetCurrentAct();
  if (!room && act) room = DungeonFindRoomInAct(act, x, y);
  if (!room) {
    // The server named a point the client's act does not hold.
    char text[512];
    std::snprintf(text, sizeof(text),
                  "Unable to find room for unit...  hControlUnit:%8x  hUnitRoom:%8x  ghAct:%8x  nX:%d  nY:%d",
                  static_cast<u32>(reinterpret_cast<uintptr_t>(control)),
                  static_cast<u32>(reinterpret_cast<uintptr_t>(control ? UnitGetRoom(control) : nullptr)),
                  static_cast<u32>(reinterpret_cast<uintptr_t>(act)), x, y);
    LogPrintf("%s; the unit is not made.", text);
  }
  // Null after a failed search has been logged; the point 0, 0 returned null earlier without a log
  // line. Callers for which 0, 0 is valid test it themselves first, as BeginUnit does.
  return room;
}

Unit* ClientUnitInit(Unit* unit, u32 id, u32 classId, i32 x, i32 y, u32 type, u32 extra, u8 mode) {
  // Monsters need the fuller record that ClientCreateMonster takes, so reaching this with one is a
  // caller's error.
  if (type == UNIT_MONSTER || type >= CLIENT_UNIT_TYPES) ERROR_HALT(__LINE__);
  GameRoom* room = nullptr;
  // Takes over the allocated unit: when the set-up fails the unit is freed here, and the caller
  // must use the returned pointer alone.
  if (!BeginUnit(unit, id, classId, x, y, type, &room)) {
    DropUnmade(unit);
    return nullptr;
  }
  // Gives units without a room a defined seed; with a room, SeedFromRoom replaces it.
  SeedInitDefault(&unit->tSeed);
  if (type == UNIT_ITEM) ITEMSDataInit(nullptr, unit);
  if (room) SeedFromRoom(unit, room);
  (void)extra;
  switch (type) {
    case UNIT_PLAYER:
      PlayerClientInit(unit, room, x, y, mode);
      break;
    case UNIT_OBJECT:
      UnitAllocStaticPath(unit, __FILE__, __LINE__);
      if (!ObjectClientInit(unit, room, x, y, static_cast<i32>(classId), mode)) {
        // Undone in reverse order: the object's data, its static path, then the unit record. The
        // unit is in no table yet, so nothing has to be taken out.
        ObjectClientFree(unit);
        UnitFreeStaticPath(unit, __FILE__, __LINE__);
        DropUnmade(unit);
        return nullptr;
      }
      break;
    case UNIT_ITEM:
      UnitAllocStaticPath(unit, __FILE__, __LINE__);
      // The unit message carries no mode: a placed item lies on the ground.
      ItemClientInit(unit, room, x, y, mode ? mode : room ? ITEM_CLIENT_GROUND : ITEM_CLIENT_STORED, 1);
      break;
    case UNIT_MISSILE:
      MissileClientInit(unit, room, x, y);
      break;
    case UNIT_ROOMTILE:
      UnitAllocStaticPath(unit, __FILE__, __LINE__);
      unit->dwFlags |= UNIT_FLAG_SELECTABLE | UNIT_FLAG_NO_SHADOW;
      if (room) {
        UnitSetStaticPosition(unit, room, x, y);
        UnitAddToRoom(unit, room);
      }
      // Room tiles leave here and skip the graphics set-up that the other types go through below.
      return ClientUnitInsertOrReplace(unit);
    default:
      break;
  }
  if (type == UNIT_PLAYER) UnitSetAnimData(unit, __FILE__, __LINE__);
  ClientUnitSetupGraphics(unit);
  if (type == UNIT_OBJECT) ObjectClientInitOverlay(unit);
  Unit* kept = ClientUnitInsertOrReplace(unit);
  // A stale copy the announcement replaced took the footprint they share.
  if (kept && type == UNIT_OBJECT) ObjectClientStampFootprint(kept);
  return kept;
}

Unit* ClientCreateUnit(u32 id, u32 classId, i32 x, i32 y, u32 type, u32 extra) {
  Unit* unit = UnitAlloc(nullptr, type, __FILE__, __LINE__);
  return unit ? ClientUnitInit(unit, id, classId, x, y, type, extra, 0) : nullptr;
}

Unit* ClientCreateObject(u32 id, u32 classId, i32 x, i32 y, u32 type, u32 extra, u8 mode, u8 value) {
  Unit* unit = UnitAlloc(nullptr, type, __FILE__, __LINE__);
  if (!unit) return nullptr;
  // From here on the unit may be null or a different one, so the allocated pointer is overwritten.
  unit = ClientUnitInit(unit, id, classId, x, y, type, extra, mode);
  if (!unit || type != UNIT_OBJECT || !unit->uTypeData) return unit;
  // The portals' set-up chose their destination; every other object keeps
  // the announcement's byte.
  ObjectData* data = static_cast<ObjectData*>(unit->uTypeData);
  // Classes 59 and 60 keep the code their set-up wrote; the byte would overwrite it.
  if (classId != 59 && classId != 60) data->nObjectCode1 = value;
  if ((data->pObjectTxt->nSubClass & 0x1) && !ObjectClientShrineInit(unit)) {
    // By now the unit is in the table, so it is removed through the table and not with DropUnmade.
    RemoveClientUnit(unit->dwUnitId, UNIT_OBJECT);
    return nullptr;
  }
  return unit;
}

Unit* ClientCreatePlayer(u32 id, u32 classId, i32 x, i32 y, const char* name) {
  Unit* unit = UnitAlloc(nullptr, UNIT_PLAYER, __FILE__, __LINE__);
  if (!unit) return nullptr;
  GameRoom* room = nullptr;
  if (!BeginUnit(unit, id, classId, x, y, UNIT_PLAYER, &room)) {
    DropUnmade(unit);
    return nullptr;
  }
  if (room) SeedFromRoom(unit, room);
  // Announced players start in the town stand whatever room they are in.
  PlayerClientInit(unit, room, x, y, PLRMODE_TOWNNEUTRAL);
  UnitSetAnimData(unit, __FILE__, __LINE__);
  ClientUnitSetupGraphics(unit);
  unit = ClientUnitInsertOrReplace(unit);
  if (unit) {
    // Runs after the insert, so the unit registered and named is the one the table kept.
    CritterPlayerAdd(unit);
    char kept[PLAYER_NAME_SIZE] = {};
    // Copies at most PLAYER_NAME_SIZE - 1 characters into a zeroed buffer, so a longer name is cut
    // and the last byte stays the terminator. A null name gives an empty one.
    if (name) std::memcpy(kept, name, strnlen(name, PLAYER_NAME_SIZE - 1));
    PlayerSetName(unit, kept);
  }
  return unit;
}

Unit* ClientCreateLocalUnit(u32 classId, i32 x, i32 y, u32 type, u32 extra) {
  ++gLocalUnitIdCounter;
  // Id 0xFFFFFFFF is not handed out: after 0xFFFFFFFE the next local unit gets 0 and the one after
  // it 1.
  if (gLocalUnitIdCounter == 0xFFFFFFFFu) gLocalUnitIdCounter = 0;
  const u32 id = gLocalUnitIdCounter;
  if (type == UNIT_MONSTER) {
    const ClientMonsterRecord record{id, classId, x, y, 0, 0, 1};
    // The last argument marks the monster as local; the other branch sets the same two flags
    // itself.
    return ClientCreateMonster(&record, nullptr, nullptr, 0, 0, 1);
  }
  // ClientUnitInit halts on such a type; here it merely yields no unit.
  if (type >= CLIENT_UNIT_TYPES) return nullptr;
  Unit* unit = UnitAlloc(nullptr, type, __FILE__, __LINE__);
  if (!unit) return nullptr;
  // Set before ClientUnitInit, which also inserts the unit and is given no other sign that it is
  // local.
  unit->dwFlags |= UNIT_FLAG_LOCAL | UNIT_FLAG_CLIENT_ONLY;
  return ClientUnitInit(unit, id, classId, x, y, type, extra, 0);
}

void ClientCreateRoomPresetUnits(GameRoom*) {
  // The room's preset list on the client comes with the room units.
}

// Missiles go first, from both tables, then local objects, the announced units by type, and local
// monsters. The match with the server comes last, so it corrects the positions and modes this
// frame's updates have produced.
void ClientUnitsUpdateAll() {
  UpdateRow(ClientUnitTableRow(UNIT_MISSILE));
  ClientUnitRowForEach(LocalClientUnitTableRow(UNIT_MISSILE), UpdateLocalUnit);
  ClientUnitRowForEach(LocalClientUnitTableRow(UNIT_OBJECT), UpdateLocalUnit);
  for (u32 type : {UNIT_PLAYER, UNIT_MONSTER, UNIT_OBJECT, UNIT_ITEM}) UpdateRow(ClientUnitTableRow(type));
  ClientUnitRowForEach(LocalClientUnitTableRow(UNIT_MONSTER), UpdateLocalUnit);
  // The frame's stat-change records come with the stat messages.
  if (ClientGetGameType() == 0) {
    // ClientUnitSyncWithServer halts in any other game type, so the test around these calls is
    // required.
    ClientForEachPlayerUnit(ClientUnitSyncWithServer);
    ClientForEachMonsterUnit(ClientUnitSyncWithServer);
  }
}

void ClientObjectsRefreshTimeOfDay() {
  WorldAct* act = ClientGetCurrentAct();
  if (!act) return;
  const i32 period = EnvGetTimeOfDay(act, nullptr);
  // Called repeatedly, this does its work once per period: both object tables are walked only when
  // the period differs from the last one seen.
  if (period == gLastTimeOfDay) return;
  gLastTimeOfDay = period;
  auto check = [](Unit* u) {
    if (u->eType != UNIT_OBJECT) ERROR_HALT(__LINE__);
    // Objects without type data are passed over.
    if (u->uTypeData) ObjectClientDoEnvironment(u, 0);
  };
  ClientUnitRowForEach(ClientUnitTableRow(UNIT_OBJECT), check);
  ClientUnitRowForEach(LocalClientUnitTableRow(UNIT_OBJECT), check);
}

namespace {

// The row walk hands its callback a unit and nothing else, so the unit being freed is passed
// through this variable. It is null again once the walks are done.
Unit* gFreeing = nullptr;  // the unit ClientUnitFree is freeing

void ForgetFreedTarget(Unit* u) {
  // The unit itself is passed over because its own path is about to be freed. Static types are
  // ruled out before hPath is cast.
  if (u == gFreeing || !IsMover(u->eType) || !u->hPath) return;
  UnitPath* path = static_cast<UnitPath*>(u->hPath);
  if (PathGetTargetUnit(path) == gFreeing) PathSetTargetUnit(path, nullptr);
}

}  // namespace

void ClientUnitFree(Unit* unit) {
  if (!unit) return;
  // A path aimed at the unit would read it after it is freed.
  gFreeing = unit;
  // Other types have no UnitPath and so cannot aim at a unit; both the announced and the local
  // tables are walked.
  for (u32 type : {UNIT_PLAYER, UNIT_MONSTER, UNIT_MISSILE}) {
    ClientUnitRowForEach(ClientUnitTableRow(type), ForgetFreedTarget);
    ClientUnitRowForEach(LocalClientUnitTableRow(type), ForgetFreedTarget);
  }
  gFreeing = nullptr;
  // What hangs on the unit goes first, while the record can still be read: light, particles,
  // events, sound, graphics and text. Then come the type's own data, the path and the queue, and
  // the record last.
  ClientUnitFreeLight(unit);
  ParticleFree(unit);
  ClientUnitEventFreeAll(unit);
  UnitSndFreeUnit(unit);
  GfxFreeUnitGfx(unit);
  TextFreeOverheadMessage(unit->pOverheadMsg);
  unit->pOverheadMsg = nullptr;
  switch (unit->eType) {
    case UNIT_PLAYER:
      CritterPlayerRemove(unit);
      PlayerClientFree(unit);
      break;
    case UNIT_MONSTER:
      MonsterClientFree(unit);
      // Items go before the inventory that holds them.
      ClientUnitFreeItems(unit, 0);
      UnitRemoveFromWorld(unit);
      if (unit->pInventory) INVENTORYFree(unit->pInventory);
      unit->pInventory = nullptr;
      break;
    case UNIT_MISSILE:
      MissileClientFree(unit);
      if (unit->hPath) UnitRemoveFromWorld(unit);
      break;
    case UNIT_OBJECT:
      ObjectClientFree(unit);
      if (unit->hPath) UnitRemoveFromWorld(unit);
      break;
    case UNIT_ITEM:
      // The inventory's hover must not outlive the item.
      InvForgetItem(unit);
      ItemClientFree(unit);
      UnitRemoveFromWorld(unit);
      // Released after the item has left the world, and only if its data is still there.
      if (unit->uTypeData) ITEMSDataRelease(nullptr, unit);
      break;
    default:
      if (unit->hPath) UnitRemoveFromWorld(unit);
      break;
  }
  // Reached after the unit has been taken out of the world. The type decides how the path is
  // freed, so eType must be intact up to this point.
  if (unit->hPath) {
    if (IsMover(unit->eType))
      PathFree(nullptr, static_cast<UnitPath*>(unit->hPath));
    else
      UnitFreeStaticPath(unit, __FILE__, __LINE__);
    unit->hPath = nullptr;
  }
  UnitMessageQueueFree(unit);
  // Must come before the record is freed: SetPlayerUnit also frees the panels that belong to the
  // controlled unit. The class it remembered stays.
  if (unit == GetPlayerUnit()) SetPlayerUnit(nullptr);
  UnitFree(unit, __FILE__, __LINE__);
}

void ClientUnitFreeItems(Unit* unit, BOOL) {
  if (!unit) ERROR_HALT(__LINE__);
  // Inventories on the client come with the item messages.
}

UnitMessageQueue* ClientUnitGetQueuedMessage(Unit* unit) {
  if (!unit) ERROR_HALT(__LINE__);
  // The client's queue takes the word the server keeps its own list in.
  return reinterpret_cast<UnitMessageQueue*>(unit->pFirstQueuedMsg);
}

void ClientUnitSetQueuedMessage(Unit* unit, UnitMessageQueue* queue) {
  if (!unit) ERROR_HALT(__LINE__);
  // Replaces the head of the list and frees nothing. ClientUnitGetQueuedMessage casts the word
  // back to the same type.
  unit->pFirstQueuedMsg = reinterpret_cast<SUnitQueuedMsg*>(queue);
}

void ClientUnitSetLightRadius(Unit* unit, u32 radius) {
  if (!unit) ERROR_HALT(__LINE__);
  // Kept in the unit record, so the value lasts as long as the unit and needs no freeing of its
  // own.
  unit->adwReserved2[kLightRadiusWord] = radius;
}

u32 ClientUnitGetLightRadius(Unit* unit) {
  if (!unit) ERROR_HALT(__LINE__);
  return unit->adwReserved2[kLightRadiusWord];
}

// A null unit reads as tick 0, the same as one freshly set up by BeginUnit.
u32 ClientUnitGetLastRequestTick(const Unit* unit) { return unit ? unit->dwLastMessageTick : 0; }
void ClientUnitSetLastRequestTick(Unit* unit, u32 tick) {
  if (unit) unit->dwLastMessageTick = tick;
}
u32 ClientUnitGetOutlineFlashCount(const Unit* unit) { return unit ? unit->adwReserved2[kOutlineFlashWord] : 0; }

// ---- outline flash (here for the client words) ----

i32 ClientUnitTickOutlineFlash(Unit* unit) {
  if (!unit) ERROR_HALT(__LINE__);
  u32& count = unit->adwReserved2[kOutlineFlashWord];
  if (count == 0) return 0;
  --count;
  // The count has already gone down, so state 143 hides the flash without prolonging it. An armed
  // unit gives 1, 1, 1 and then 0; if it has the state during the second call, the result is 1, 0,
  // 1, 0.
  return UnitHasState(unit, 143) ? 0 : 1;
}

void ClientUnitArmOutlineFlash(Unit* unit) {
  if (!unit) ERROR_HALT(__LINE__);
  // Sets the count instead of adding to it: arming again with 2 left gives 3, not 5.
  unit->adwReserved2[kOutlineFlashWord] = 3;
}
