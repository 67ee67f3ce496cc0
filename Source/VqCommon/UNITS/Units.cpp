/*
 * Builds and frees unit records and gives the rest of the game its access to them: type-specific
 * data, remembered skills, owner links, object rows and table rows. A unit's type tag decides how
 * its untyped data pointer is read, so the helpers check the tag before they cast. Some getters
 * answer null or a neutral value for a wrong unit, while others halt, and callers depend on which
 * of the two they get. Player data and static paths have their own allocate and free calls, which
 * must run while the unit record still exists, because UnitFree releases neither. Owner changes
 * and overlays are also written into stat lists linked to the unit.
 */
#include "VqCommon/UNITS/Units.h"

#include <cstring>

#include "Corbel/Src/BitBuffer.h"
#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "Tessel/KStr.h"
#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DATATBLS/Sets.h"
#include "VqCommon/DATATBLS/States.h"
#include "VqCommon/DATATBLS/UniqueItems.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DUNGEON/DungeonLevels.h"
#include "VqCommon/QuestRecord/QuestRecord.h"
#include "VqCommon/SKILLS/MissileData.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/WayPoint/WayPoint.h"

namespace {

// The quiet lookup: a null unit, another type and a player whose data is not allocated all give
// null, so callers can treat the three alike. The type test must come before the cast, since
// uTypeData points to a different struct for each type.
PlayerData* PlayerDataOrNull(Unit* unit) {
  return unit && unit->eType == UNIT_PLAYER ? static_cast<PlayerData*>(unit->uTypeData) : nullptr;
}

// Players with their data; null for null or another type; a player without
// its data is fatal.
PlayerData* PlayerDataRequired(Unit* unit, int line) {
  // A wrong type is an ordinary answer here, while a player without data halts. The line is passed
  // in so that the halt carries the caller's position and not this helper's.
  if (!unit || unit->eType != UNIT_PLAYER) return nullptr;
  if (!unit->uTypeData) ERROR_HALT(line);
  return static_cast<PlayerData*>(unit->uTypeData);
}

// Monster counterpart of PlayerDataOrNull. UnitAlloc attaches MonsterData at creation, so a
// monster made there has its data from the start.
MonsterData* MonsterDataOrNull(Unit* unit) {
  return unit && unit->eType == UNIT_MONSTER ? static_cast<MonsterData*>(unit->uTypeData) : nullptr;
}

// Stricter than the player version: null, another type and missing data all halt. Callers
// dereference the result at once and rely on the halt not returning.
ObjectData* ObjectDataRequired(Unit* unit, int line) {
  if (!unit || unit->eType != UNIT_OBJECT || !unit->uTypeData) ERROR_HALT(line);
  return static_cast<ObjectData*>(unit->uTypeData);
}

// Only a null unit halts. The result may still be null for a unit without a skill list, so each
// caller tests it before reading a skill.
SkillList* SkillsRequired(Unit* unit, int line) {
  if (!unit) ERROR_HALT(line);
  return unit->pSkills;
}

// Reads the current left or right skill as an id and owner pair. With no skill selected the owner
// is 0xFFFFFFFF, the same "no owner" value the getters report for a non-player. The unit must not
// be null; the callers make sure of that by fetching the player data first.
void Selection(Unit* unit, bool right, i32* skill, u32* owner) {
  Skill* s = nullptr;
  if (unit->pSkills) s = right ? unit->pSkills->pRightSkill : unit->pSkills->pLeftSkill;
  *skill = SkillsGetSkillId(s);
  *owner = s ? static_cast<u32>(SkillsGetOwnerId(s)) : 0xFFFFFFFFu;
}

// Either output pointer may be null, so a caller can ask for just the skill or just the owner.
void Out(i32* skill, u32* owner, i32 s, u32 o) {
  if (skill) *skill = s;
  if (owner) *owner = o;
}

}  // namespace

// ---- creation and release ----

Unit* UnitAlloc(PoolSystem* pool, u32 type, const char* file, int line) {
  auto* unit = static_cast<Unit*>(MemPoolAlloc(pool, sizeof(Unit), file, line));
  // Zeroing the whole record is what makes the later "not yet allocated" tests on uTypeData,
  // hPath, pSkills and pStatList work.
  std::memset(static_cast<void*>(unit), 0, sizeof(Unit));
  unit->eType = type;
  // Kept in the record because the later allocations and UnitFree take the pool from the unit
  // itself.
  unit->pMemPool = pool;
  if (type == UNIT_MONSTER) {
    auto* data = static_cast<MonsterData*>(MemPoolAlloc(pool, sizeof(MonsterData), file, line));
    std::memset(static_cast<void*>(data), 0, sizeof(MonsterData));
    unit->uTypeData = data;
  }
  return unit;
}

// The order matters: stats, skills and type data are reached through the record, so they go first
// and the record itself last. Player data and a static path are not released here and must be
// freed before this call, or the only pointers to them are lost with the record.
void UnitFree(Unit* unit, const char* file, int line) {
  if (!unit) return;
  StatsFreeUnitStats(unit);
  SkillsFreeList(unit);
  if (unit->eType == UNIT_MONSTER && unit->uTypeData) {
    auto* data = static_cast<MonsterData*>(unit->uTypeData);
    // The name comes from the global pool and the monster data from the unit's pool, so they need
    // different free calls. The name goes first because its pointer lives inside the data block.
    if (data->wszName) MemFree(data->wszName, file, line);
    MemPoolFree(unit->pMemPool, data, file, line);
    unit->uTypeData = nullptr;
  }
  // Missiles own their missile record and its stream.
  if (unit->eType == UNIT_MISSILE) MissileDataFree(unit, file, line);
  // The tag may change only after the monster and missile branches have tested it. Setting type 6
  // and id -1 marks the record as dead before its memory goes back to the pool.
  unit->eType = UNIT_NONE;
  unit->dwUnitId = 0xFFFFFFFFu;
  MemPoolFree(unit->pMemPool, unit, file, line);
}

void PlayerDataAlloc(Unit* unit, const char* file, int line) {
  // Calling this twice for one unit halts instead of overwriting, and so leaking, the first block.
  // The type is not checked, so the caller must pass a player.
  if (!unit || unit->uTypeData) ERROR_HALT(__LINE__);
  auto* data = static_cast<PlayerData*>(MemPoolAlloc(unit->pMemPool, sizeof(PlayerData), file, line));
  // After this the remembered and saved skill owners are 0, not the 0xFFFFFFFF that stands for no
  // owner elsewhere; they keep 0 until a selection is stored.
  std::memset(static_cast<void*>(data), 0, sizeof(PlayerData));
  data->szName[0] = 0;
  // Each difficulty has its own quest and waypoint record. PlayerDataFree walks the same range, so
  // the two loops must change together.
  for (i32 d = 0; d < NUM_DIFFICULTIES; ++d) {
    data->pQuestData[d] = QUESTRECORDAlloc(unit->pMemPool, file, line);
    data->pWaypointData[d] = WaypointRecordAlloc(unit->pMemPool, file, line);
  }
  // A new player starts with one bit set, the one for listed level 1, and not with an empty mask.
  data->dwVisitedLevels = static_cast<u32>(DungeonGetListedLevelBit(1));
  data->dwInteractionNeighbour = 0;
  unit->uTypeData = data;
}

// The pool is a parameter here, while PlayerDataAlloc takes it from the unit. It has to be the
// same pool, since the blocks go back to where they came from.
void PlayerDataFree(PoolSystem* pool, Unit* unit, const char* file, int line) {
  if (!unit || !unit->uTypeData) ERROR_HALT(__LINE__);
  auto* data = static_cast<PlayerData*>(unit->uTypeData);
  // The quest and waypoint pointers are stored in the data block, so they are released before the
  // block is.
  for (i32 d = 0; d < NUM_DIFFICULTIES; ++d) {
    QUESTRECORDFree(pool, data->pQuestData[d], file, line);
    WaypointRecordFree(pool, data->pWaypointData[d], file, line);
  }
  MemPoolFree(pool, data, file, line);
  // Clearing the pointer lets PlayerDataAlloc run again on the unit and makes a second free halt.
  unit->uTypeData = nullptr;
}

void UnitAllocStaticPath(Unit* unit, const char* file, int line) {
  if (!unit) ERROR_HALT(__LINE__);
  // An existing path is kept, so repeated calls are harmless. The same field holds a UnitPath for
  // movers, and that is left alone too.
  if (unit->hPath) return;
  auto* path = static_cast<StaticPath*>(MemPoolAlloc(unit->pMemPool, sizeof(StaticPath), file, line));
  std::memset(static_cast<void*>(path), 0, sizeof(StaticPath));
  unit->hPath = path;
}

// Takes the pool from the unit, so it must run before UnitFree. As the field is not cleared, it
// may run only once per path.
void UnitFreeStaticPath(Unit* unit, const char* file, int line) {
  if (!unit) ERROR_HALT(__LINE__);
  // The field keeps its value: the unit is freed next.
  if (unit->hPath) MemPoolFree(unit->pMemPool, unit->hPath, file, line);
}

// ---- core accessors ----

u32 UnitGetType(const Unit* unit) { return unit ? unit->eType : UNIT_NONE; }
u32 UnitGetId(const Unit* unit) { return unit ? unit->dwUnitId : 0xFFFFFFFFu; }
i32 UnitGetClassId(const Unit* unit) { return unit ? unit->dwClassId : -1; }
u32 UnitGetMode(const Unit* unit) { return unit ? unit->dwMode : 0; }
PoolSystem* UnitGetMemoryPool(const Unit* unit) { return unit ? unit->pMemPool : nullptr; }
// True when at least one bit of the mask is set, not only when all are: mask 0x3 matches a unit
// that has just 0x1. The result is brought to 0 or 1 because a raw 0x80000000 would turn negative
// as an i32.
i32 UnitTestFlag(const Unit* unit, u32 mask) { return unit && (unit->dwFlags & mask) ? 1 : 0; }
i32 UnitTestFlagEx(const Unit* unit, u32 mask) { return unit && (unit->dwFlagsEx & mask) ? 1 : 0; }

void UnitSetFlagEx(Unit* unit, u32 mask, i32 set) {
  if (!unit) return;
  if (set)
    unit->dwFlagsEx |= mask;
  else
    unit->dwFlagsEx &= ~mask;
}

// Setting also marks the unit as changed and gives players a second bit. Clearing removes only
// UNIT_FLAGEX_UPDATE, so UNIT_FLAGEX_UPDATE_PLAYER stays set until something else clears it.
void UnitSetUpdateFlags(Unit* unit, i32 set) {
  if (!set) {
    if (unit) unit->dwFlagsEx &= ~UNIT_FLAGEX_UPDATE;
    return;
  }
  UnitMarkChanged(unit);
  unit->dwFlagsEx |= UNIT_FLAGEX_UPDATE;
  if (unit->eType == UNIT_PLAYER) unit->dwFlagsEx |= UNIT_FLAGEX_UPDATE_PLAYER;
}

// The type is enforced but the data is not: a player before PlayerDataAlloc gets null back.
// Callers that dereference directly, such as the visited-level pair, need the data to be there
// already.
PlayerData* UnitGetPlayerData(Unit* unit) {
  if (!unit || unit->eType != UNIT_PLAYER) ERROR_HALT(__LINE__);
  return static_cast<PlayerData*>(unit->uTypeData);
}

// Hands the light over to the caller and forgets it, so a second call returns null and the light
// cannot be released twice through the unit.
void* UnitDetachLight(Unit* unit) {
  if (!unit) ERROR_HALT(__LINE__);
  void* light = unit->pLight;
  unit->pLight = nullptr;
  return light;
}

void ObjectSetServerData(Unit* unit, void* data) {
  if (!unit) ERROR_HALT(__LINE__);
  unit->pObjectServerData = data;
}

void* ObjectGetServerData(Unit* unit) {
  if (!unit) ERROR_HALT(__LINE__);
  return unit->pObjectServerData;
}

// Pages 1 to 4 of a player give fixed rows whatever the class, and only page 4 depends on the
// expansion flag. Any other page gives the class's own row: class 4 gives 4, but class 5 gives 14,
// because rows 5 to 12 are used by the other cases. -1 means the unit has no inventory row.
i32 UnitGetInventoryRecordIndex(Unit* unit, u8 page, i32 expansion) {
  static constexpr i32 kClassRows[7] = {0, 1, 2, 3, 4, 14, 15};
  if (!unit) ERROR_HALT(__LINE__);
  switch (unit->eType) {
    case UNIT_PLAYER:
      switch (page) {
        case 1:
          return 6;
        case 2:
          return 7;
        case 3:
          return 9;
        case 4:
          return expansion ? 12 : 8;
        default:
          // The range test guards the seven-entry table against a class id outside 0 to 6.
          return unit->dwClassId >= 0 && unit->dwClassId < 7 ? kClassRows[unit->dwClassId] : -1;
      }
    case UNIT_MONSTER:
      return 5;
    case UNIT_OBJECT:
      return unit->dwClassId == 338 ? 10 : unit->dwClassId == 339 ? 11 : -1;
    default:
      return -1;
  }
}

// ---- player data ----

void PlayerAssertData(Unit* unit) {
  if (!unit || !unit->uTypeData || unit->eType != UNIT_PLAYER) ERROR_HALT(__LINE__);
}

void PlayerSetName(Unit* unit, const char* name) {
  PlayerAssertData(unit);
  // A null name is stored as an empty one. The size limits the copy to the 16 bytes of the field,
  // terminator included.
  KStrCopy(static_cast<PlayerData*>(unit->uTypeData)->szName, name ? name : "", PLAYER_NAME_SIZE);
}

void PlayerSetVisitedLevels(Unit* unit, u32 mask) { UnitGetPlayerData(unit)->dwVisitedLevels = mask; }
u32 PlayerGetVisitedLevels(Unit* unit) { return UnitGetPlayerData(unit)->dwVisitedLevels; }

// A player carries two separate pairs per hand: the remembered one written here and the saved one
// written by the Ex versions. Both are snapshots of the current selection, so a later skill change
// does not alter them.
void PlayerRememberRightSkill(Unit* unit) {
  if (PlayerData* d = PlayerDataRequired(unit, __LINE__)) Selection(unit, true, &d->nRightSkill, &d->dwRightSkillOwner);
}
void PlayerRememberLeftSkill(Unit* unit) {
  if (PlayerData* d = PlayerDataRequired(unit, __LINE__)) Selection(unit, false, &d->nLeftSkill, &d->dwLeftSkillOwner);
}
void PlayerRememberRightSkillEx(Unit* unit) {
  if (PlayerData* d = PlayerDataRequired(unit, __LINE__))
    Selection(unit, true, &d->nSavedRightSkill, &d->dwSavedRightOwner);
}
void PlayerRememberLeftSkillEx(Unit* unit) {
  if (PlayerData* d = PlayerDataRequired(unit, __LINE__))
    Selection(unit, false, &d->nSavedLeftSkill, &d->dwSavedLeftOwner);
}

// A unit that is not a player, or has no data yet, reports skill 0 with owner 0xFFFFFFFF and does
// not halt, unlike PlayerRememberRightSkill, which halts for a player without data.
void PlayerGetRememberedRightSkill(Unit* unit, i32* skill, u32* owner) {
  PlayerData* d = PlayerDataOrNull(unit);
  d ? Out(skill, owner, d->nRightSkill, d->dwRightSkillOwner) : Out(skill, owner, 0, 0xFFFFFFFFu);
}
void PlayerGetRememberedLeftSkill(Unit* unit, i32* skill, u32* owner) {
  PlayerData* d = PlayerDataOrNull(unit);
  d ? Out(skill, owner, d->nLeftSkill, d->dwLeftSkillOwner) : Out(skill, owner, 0, 0xFFFFFFFFu);
}
void PlayerGetSavedRightSkill(Unit* unit, i32* skill, u32* owner) {
  PlayerData* d = PlayerDataOrNull(unit);
  d ? Out(skill, owner, d->nSavedRightSkill, d->dwSavedRightOwner) : Out(skill, owner, 0, 0xFFFFFFFFu);
}
void PlayerGetSavedLeftSkill(Unit* unit, i32* skill, u32* owner) {
  PlayerData* d = PlayerDataOrNull(unit);
  d ? Out(skill, owner, d->nSavedLeftSkill, d->dwSavedLeftOwner) : Out(skill, owner, 0, 0xFFFFFFFFu);
}
void PlayerSetSavedRightSkill(Unit* unit, i32 skill, u32 owner) {
  if (PlayerData* d = PlayerDataOrNull(unit)) {
    d->nSavedRightSkill = skill;
    d->dwSavedRightOwner = owner;
  }
}
void PlayerSetSavedLeftSkill(Unit* unit, i32 skill, u32 owner) {
  if (PlayerData* d = PlayerDataOrNull(unit)) {
    d->nSavedLeftSkill = skill;
    d->dwSavedLeftOwner = owner;
  }
}

// Returns the saved pair but resets the remembered one; the saved pair stays, so a second call
// returns the same values. The item reference is shared by both hands and becomes -1 whichever
// hand is taken.
void PlayerTakeSavedRightSkill(Unit* unit, i32* skill, u32* owner) {
  PlayerData* d = PlayerDataOrNull(unit);
  if (!d) return Out(skill, owner, 0, 0xFFFFFFFFu);
  Out(skill, owner, d->nSavedRightSkill, d->dwSavedRightOwner);
  d->nRightSkill = 0;
  d->dwRightSkillOwner = 0xFFFFFFFFu;
  d->dwItemReference = 0xFFFFFFFFu;
  d->dwCleared = 0;
}

void PlayerTakeSavedLeftSkill(Unit* unit, i32* skill, u32* owner) {
  PlayerData* d = PlayerDataOrNull(unit);
  if (!d) return Out(skill, owner, 0, 0xFFFFFFFFu);
  Out(skill, owner, d->nSavedLeftSkill, d->dwSavedLeftOwner);
  d->nLeftSkill = 0;
  d->dwLeftSkillOwner = 0xFFFFFFFFu;
  d->dwItemReference = 0xFFFFFFFFu;
  d->dwCleared = 0;
}

void PlayerSetItemReference(Unit* unit, Unit* item) {
  PlayerData* d = PlayerDataOrNull(unit);
  if (!d) return;
  // Reached only for a player with data, so a wrong item type passed with a non-player unit is
  // ignored and does not halt.
  if (item && item->eType != UNIT_ITEM) ERROR_HALT(__LINE__);
  // 0 stands for no item, while the Take functions leave 0xFFFFFFFF, so a reader has two empty
  // values to handle.
  d->dwItemReference = item ? item->dwUnitId : 0;
}

u32 PlayerGetItemReference(Unit* unit) {
  PlayerAssertData(unit);
  return static_cast<PlayerData*>(unit->uTypeData)->dwItemReference;
}

void PlayerSetInteraction(Unit* unit, u32 kind, u32 type, u32 id) {
  if (PlayerData* d = PlayerDataOrNull(unit)) {
    d->dwInteractPending = 1;
    d->dwInteractKind = kind;
    d->dwInteractUnitType = type;
    d->dwInteractUnitId = id;
  }
}

void PlayerClearInteraction(Unit* unit) {
  if (PlayerData* d = PlayerDataOrNull(unit)) {
    // Type 0 is also UNIT_PLAYER and id 0 could be a real id, so dwInteractPending is the field
    // that tells a cleared interaction from one with a player.
    d->dwInteractPending = d->dwInteractKind = d->dwInteractUnitType = d->dwInteractUnitId = 0;
  }
}

u32 PlayerGetLevelListMask(Unit* unit) { return PlayerGetVisitedLevels(unit); }
void PlayerSetLevelListMask(Unit* unit, u32 mask) { PlayerSetVisitedLevels(unit, mask); }
void PlayerGetOtherRightSkill(Unit* unit, i32* skill, u32* owner) { PlayerGetSavedRightSkill(unit, skill, owner); }
void PlayerGetOtherLeftSkill(Unit* unit, i32* skill, u32* owner) { PlayerGetSavedLeftSkill(unit, skill, owner); }
void PlayerSetOtherRightSkill(Unit* unit, i32 skill, u32 owner) { PlayerSetSavedRightSkill(unit, skill, owner); }
void PlayerSetOtherLeftSkill(Unit* unit, i32 skill, u32 owner) { PlayerSetSavedLeftSkill(unit, skill, owner); }
void PlayerStoreSetRightSkill(Unit* unit) { PlayerRememberRightSkillEx(unit); }
void PlayerStoreSetLeftSkill(Unit* unit) { PlayerRememberLeftSkillEx(unit); }
void PlayerTakeSetRightSkill(Unit* unit, i32* skill, u32* owner) { PlayerTakeSavedRightSkill(unit, skill, owner); }
void PlayerTakeSetLeftSkill(Unit* unit, i32* skill, u32* owner) { PlayerTakeSavedLeftSkill(unit, skill, owner); }
void PlayerRememberWieldItem(Unit* unit, Unit* item) { PlayerSetItemReference(unit, item); }

void PlayerSetPendingInteraction(Unit* unit, u32 flag, u32 kind, u32 type, u32 id) {
  PlayerSetInteraction(unit, kind, type, id);
  // Must follow the call above, which always stores 1 in the pending field; in the other order the
  // caller's flag would be lost.
  if (PlayerData* d = PlayerDataOrNull(unit)) d->dwInteractPending = flag;
}

// ---- monster and object data ----

void MonsterSetName(Unit* unit, const char16_t* name) {
  MonsterData* d = MonsterDataOrNull(unit);
  if (!d || !name) return;
  u32 n = 0;
  while (name[n]) ++n;
  // The buffer counts the terminator: a name of 4 characters takes 5 units, 10 bytes. It comes
  // from the global pool, which is why UnitFree releases it with MemFree and not through the
  // unit's pool.
  auto* copy = static_cast<char16_t*>(MEM_ALLOC((n + 1) * sizeof(char16_t)));
  // Copying before the old name is freed keeps this correct even when the argument is the
  // monster's current name, as returned by MonsterGetName.
  std::memcpy(copy, name, (n + 1) * sizeof(char16_t));
  // The name it replaces would otherwise stay allocated for good.
  if (d->wszName) MEM_FREE(d->wszName);
  d->wszName = copy;
}

const char16_t* MonsterGetName(Unit* unit) {
  MonsterData* d = MonsterDataOrNull(unit);
  // The monster keeps ownership of this buffer. The pointer goes stale at the next MonsterSetName
  // or when the unit is freed.
  return d ? d->wszName : nullptr;
}

u8* MonsterGetComponents(Unit* unit) {
  MonsterData* d = MonsterDataOrNull(unit);
  // Points into the monster data, so writes through it change the monster itself. The array has
  // NUM_COMPONENTS entries.
  return d ? d->anComponents : nullptr;
}

const ObjectsRecord* ObjectGetTxt(Unit* unit) { return ObjectDataRequired(unit, __LINE__)->pObjectTxt; }
u32 ObjectGetParam(Unit* unit) { return ObjectDataRequired(unit, __LINE__)->dwParam; }
void ObjectSetParam(Unit* unit, u32 param) { ObjectDataRequired(unit, __LINE__)->dwParam = param; }
void ObjectSetData8(Unit* unit, u32 shrineRow) { ObjectSetParam(unit, shrineRow); }
u8 ObjectGetInteractType(Unit* unit) { return ObjectDataRequired(unit, __LINE__)->nInteractType; }
void ObjectSetInteractType(Unit* unit, u8 type) { ObjectDataRequired(unit, __LINE__)->nInteractType = type; }
i32 ObjectTestInteractType(Unit* unit, u8 mask) {
  return (ObjectDataRequired(unit, __LINE__)->nInteractType & mask) ? 1 : 0;
}

namespace {

// The objects row of an object; null for other types or an object without data.
const ObjectsRecord* ObjectRow(Unit* unit) {
  // Reads the unit without a null test, so each caller deals with null first, either by halting or
  // by returning 0.
  if (unit->eType != UNIT_OBJECT || !unit->uTypeData) return nullptr;
  return static_cast<ObjectData*>(unit->uTypeData)->pObjectTxt;
}

}  // namespace

i32 UnitIsDoor(Unit* unit) {
  if (!unit) ERROR_HALT(__LINE__);
  const ObjectsRecord* row = ObjectRow(unit);
  return row ? row->nIsDoor : 0;
}

i32 ObjectTestOrientation(Unit* unit) {
  // A null unit is a broken invariant here, never a read through null.
  if (!unit || unit->eType != UNIT_OBJECT) ERROR_HALT(__LINE__);
  const ObjectsRecord* row = ObjectRow(unit);
  return row && row->nOrientation == 1 ? 1 : 0;
}

i32 ObjectTestRowFlag(Unit* unit) {
  if (!unit) return 0;
  const ObjectsRecord* row = ObjectRow(unit);
  // Tests the lowest bit alone: a subclass of 3 gives 1 and a subclass of 2 gives 0.
  return row ? row->nSubClass & 1 : 0;
}

i32 ObjectGetNameOffset(Unit* unit) {
  if (!unit) ERROR_HALT(__LINE__);
  const ObjectsRecord* row = ObjectRow(unit);
  return row ? row->nNameOffset : 0;
}

// ---- owner and last attacker ----

void UnitSetOwner(Unit* unit, Unit* owner) {
  if (owner) return UnitSetOwnerTypeAndId(unit, owner->eType, owner->dwUnitId);
  if (!unit) return;
  unit->dwOwnerType = 0;
  unit->dwOwnerId = 0;
  if (unit->pStatList) {
    UnitSetState(unit, UNIT_OWNER_STATE, 0);
    if (StatList* l = StatsGetListWithState(unit, UNIT_OWNER_STATE)) {
      // The list is unlinked before it is freed, so the unit's stats never refer to released
      // memory.
      StatsRemoveListFromUnit(unit, l);
      StatsFreeNonUnitList(l);
    }
  }
  unit->dwFlagsEx &= ~UNIT_FLAGEX_HAS_OWNER;
}

void UnitSetOwnerRef(Unit* unit, Unit* owner) { UnitSetOwner(unit, owner); }

// Keeps the owner in two places, the record's fields and a stat list tagged with UNIT_OWNER_STATE,
// and the two must agree. A unit without stats gets only the fields and the flag.
void UnitSetOwnerTypeAndId(Unit* unit, u32 type, u32 id) {
  if (!unit) return;
  unit->dwOwnerType = type;
  unit->dwOwnerId = id;
  if (unit->pStatList) {
    UnitSetState(unit, UNIT_OWNER_STATE, 1);
    StatList* l = StatsGetListWithState(unit, UNIT_OWNER_STATE);
    // An existing owner list is reused, so changing the owner overwrites two values and does not
    // pile up lists. A new list gets its state before it is linked, which is how the lookup above
    // finds it next time.
    if (!l) {
      l = StatsAllocList(unit->pMemPool, 0, 0, unit->eType, unit->dwUnitId, __FILE__, __LINE__);
      StatsListSetState(l, UNIT_OWNER_STATE);
      StatsListLinkToUnit(unit, l, 1);
    }
    StatsListSetStatValue(l, STATS_UNIT_OWNER_TYPE, static_cast<i32>(type), 0);
    StatsListSetStatValue(l, STATS_UNIT_OWNER_ID, static_cast<i32>(id), 0);
  }
  unit->dwFlagsEx |= UNIT_FLAGEX_HAS_OWNER;
}

// Stores type and id and not a pointer, so nothing dangles when the attacker is freed first.
// Unlike the owner, this is not copied into a stat list.
void UnitSetLastAttacker(Unit* unit, Unit* attacker) {
  if (!unit) ERROR_HALT(__LINE__);
  if (attacker) {
    unit->dwLastAttackerType = attacker->eType;
    unit->dwLastAttackerId = attacker->dwUnitId;
    unit->dwFlagsEx |= UNIT_FLAGEX_HAS_ATTACKER;
  } else {
    unit->dwLastAttackerType = 0;
    unit->dwLastAttackerId = 0;
    unit->dwFlagsEx &= ~UNIT_FLAGEX_HAS_ATTACKER;
  }
}

// ---- skill shortcuts ----

Skill* UnitGetFirstSkill(Unit* unit) {
  SkillList* l = SkillsRequired(unit, __LINE__);
  return l ? l->pFirstSkill : nullptr;
}
Skill* UnitGetLeftSkill(Unit* unit) {
  SkillList* l = SkillsRequired(unit, __LINE__);
  return l ? l->pLeftSkill : nullptr;
}
Skill* UnitGetRightSkill(Unit* unit) {
  SkillList* l = SkillsRequired(unit, __LINE__);
  return l ? l->pRightSkill : nullptr;
}
void UnitSetUsedSkill(Unit* unit, Skill* skill) {
  if (SkillList* l = SkillsRequired(unit, __LINE__)) l->pUsedSkill = skill;
}
Skill* UnitGetUsedSkill(Unit* unit) {
  SkillList* l = SkillsRequired(unit, __LINE__);
  return l ? l->pUsedSkill : nullptr;
}

// Compares row addresses, not ids, so a skill matches only if its pSkillsTxt points into the same
// loaded table. An id without a row returns early; otherwise a skill with a null row would count
// as a match.
Skill* UnitFindSkillByRow(Unit* unit, i32 skillId) {
  SkillList* l = SkillsRequired(unit, __LINE__);
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!row || !l) return nullptr;
  for (Skill* s = l->pFirstSkill; s; s = s->pNextSkill)
    if (s->pSkillsTxt == row) return s;
  return nullptr;
}

// ---- overlay ----

void UnitSetOverlay(Unit* unit, i32 overlay, i32) {
  // The id may come from outside the table, so it is range-checked: with 100 overlays, 0 to 99
  // pass and 100 is ignored.
  if (!unit || overlay < 0 || overlay >= sgtDataTables.nNumOverlay) return;
  StatList* l = StatsGetListWithFlag(unit, STATLIST_OVERLAY);
  // One list per unit carries the overlay, found by its flag and created on first use. Later calls
  // overwrite its value, so a unit shows one overlay from this function at a time.
  if (!l) {
    l = StatsAllocList(unit->pMemPool, STATLIST_OVERLAY, 0, unit->eType, unit->dwUnitId, __FILE__, __LINE__);
    StatsListLinkToUnit(unit, l, 1);
  }
  StatsSetOverlayChanged(unit);
  StatsListSetStatValue(l, STATS_OVERLAY, static_cast<u16>(overlay), 0);
  UnitMarkChanged(unit);
}

// The three outputs are written before any check, so they must not be null, and every early return
// leaves them at 0. The class id is used without a type test, so the unit should be a player.
void UnitsGetClassRatios(const Unit* unit, i32* manaPerMagic, i32* lifePerVitality, i32* staminaPerVitality) {
  *manaPerMagic = *lifePerVitality = *staminaPerVitality = 0;
  if (!unit || !sgtDataTables.ptCharStats) return;
  const CharStatsRecord* row = DataTablesGetCharStatsRecord(unit->dwClassId);
  if (!row) return;
  *manaPerMagic = row->nManaPerMagic;
  *lifePerVitality = row->nLifePerVitality;
  *staminaPerVitality = row->nStaminaPerVitality;
}

namespace {

// Shared bounds check for the table lookups below. A table that is not loaded, a negative index
// and an index equal to the count all give null: with 10 rows, 9 is the last valid index.
template <typename R>
R* RowOf(R* rows, i32 count, i32 index) {
  return rows && index >= 0 && index < count ? &rows[index] : nullptr;
}

}  // namespace

StatesRecord* DataTablesGetStatesRecord(i32 state) {
  return RowOf(sgtDataTables.ptStates, sgtDataTables.nNumStates, state);
}
SetsRecord* DataTablesGetSetsRecord(i32 set) { return RowOf(sgtDataTables.ptSets, sgtDataTables.nNumSets, set); }
SetItemsRecord* DataTablesGetSetItemsRecord(i32 setItem) {
  return RowOf(sgtDataTables.ptSetItems, sgtDataTables.nNumSetItems, setItem);
}
UniqueItemsRecord* DataTablesGetUniqueItemsRecord(i32 uniqueItem) {
  return RowOf(sgtDataTables.ptUniqueItems, sgtDataTables.nNumUniqueItems, uniqueItem);
}
