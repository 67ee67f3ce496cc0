/*
 * Keeps the contents of rooms that go out of play as compact records and turns them back into
 * units when the room returns. Each act has its own list of room nodes hung on the game, keyed by
 * room coordinates and holding separate lists of monster, item and other records from the game's
 * memory pool. On release, every unit found in the room is judged and then removed, stored and
 * removed, or left standing in the world under a flag. On restore, the node is unlinked first,
 * then monsters, items and the rest are replayed in that order, and each record is freed whether
 * or not its unit came back.
 */
#include "VqGame/UNIT/SUnitInactive.h"

#include <cstring>
#include <utility>
#include <vector>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/DRLG/Preset.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemStream.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/Ai/AiGeneral.h"
#include "VqGame/Ai/AiParams.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/Targets.h"
#include "VqGame/ITEMS/ItemEffects.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/QUESTS/A4Scripts.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/MONSTER/MonsterRow.h"
#include "VqGame/MONSTER/MonsterSpecial.h"
#include "VqGame/PLAYER/Pets.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitPreset.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

constexpr i32 kItemBytes = 1024;
constexpr u32 kFlagNeverStore = 0x200;
constexpr u32 kFlagAiMarkA = 0x20000;
constexpr u32 kFlagAiMarkB = 0x4000000;
constexpr u32 kFlagStoreOnRelease = 0x2000000;
constexpr u32 kFlagPet = 0x80000000;
// Same value as kFlagNeverStore but a bit of another word: this one is tested in dwFlagsEx, the
// other in dwFlags.
constexpr u32 kFlagExCarried = 0x200;
// Marker put in a monster record's aiA to say that aiB holds flag bits to set again, not a word of
// AI state.
constexpr u32 kDeadMark = 0xDEADDEAD;
// The level whose monsters a quest holds back, and the class it lets through.
constexpr i32 kGateLevel = 108;
constexpr u32 kGateClass = 243;
constexpr u32 kPlayerStayState = 7;
constexpr u32 kPlayerStayMode = 17;

// Bits of InactiveMonster::recordFlags, which belong to the record alone and are separate from the
// unit's own flags kept beside them. The two owner bits carry the leader and keep-group answers of
// AiGeneralTakeGroupState and are set only when the owner is a monster.
enum : u32 {
  REC_SPECIAL = 0x001,
  REC_SPECIAL_B = 0x002,
  REC_CORPSE = 0x004,
  REC_OWNER_A = 0x008,
  REC_OWNER_B = 0x010,
  REC_MINION = 0x020,
  REC_REGION = 0x040,
  REC_ALIGN_1 = 0x080,
  REC_ALIGN_2 = 0x100,
  REC_ALIGN_0 = 0x200,
  REC_TARGET_LIST = 0x400,
  REC_UNIQUE = 0x800,
};

// Everything kept of a stored monster. The record owns ownerCommands and presetList until a
// restore hands them to the new monster and nulls them here; whatever is still set is released by
// FreeMonster.
struct InactiveMonster {
  u32 x, y, classId, unitId, flags, flagsEx, recordFlags;
  // -1 when the monster had no owner or its owner was not a monster.
  i32 ownerId;
  AiFollowerNode* ownerCommands;
  i32 aiRow;
  i32 homeRegion;
  u16 nameWord;
  u8 modifiers[9];
  u16 uniqueIndex;
  i32 experience, maxLife, life;
  // Meaning depends on the class: the first two words of an AI state block, one AI parameter or a
  // figure piece in aiA, or kDeadMark in aiA with flag bits in aiB. SaveAiState and RestoreAiState
  // must choose by the same tests.
  u32 aiA, aiB;
  i32 storedAt;
  PresetUnitPath* presetList;  // a town monster's, taken over from its AI
  InactiveMonster* next;
};

// A variable-length record: it is allocated as the offset of bytes plus length, so its size must
// never be taken with sizeof and it cannot be copied by assignment.
struct InactiveItem {
  InactiveItem* next;
  // Game frame up to which the item may lie on the ground; 0 means it does not expire.
  i32 expiry;
  u32 unitId;  // the save bytes hold none
  u16 length;
  u8 bytes[1];  // length bytes
};

struct InactiveUnit {
  u32 x, y, type, classId, mode;
  i32 storedAt;
  u32 flags, flagsEx;
  // Filled by type: a player's unit id, or for objects either a unit id in wordA, the two halves
  // of an event frame, or the operate byte in wordB.
  u32 wordA, wordB;
  u8 state;
  u32 objectWord;
  InactiveUnit* next;
};

// One per room that has something stored, found by the room's game coordinates. New records go to
// the head of their list, so a restore meets them in the reverse of the order they were stored.
struct InactiveRoom {
  i32 x, y;
  InactiveItem* items;
  InactiveMonster* monsters;
  InactiveUnit* units;
  InactiveRoom* next;
};

// Gives the act's list head as a reference, so assigning through it changes the game's own slot.
// The index is not checked here; callers test it with ValidAct or loop over the valid acts.
InactiveRoom*& Head(KGAMEDATA* game, i32 act) {
  return reinterpret_cast<InactiveRoom*&>(game->apInactiveRooms[act]);
}

bool ValidAct(i32 act) { return act >= 0 && act < static_cast<i32>(GAME_ACTS); }

i32 RoomAct(GameRoom* room) { return DungeonGetActFromLevelId(DungeonGetLevelId(room)); }

// Finds the node of a room, or makes an empty one when create is set. The act's list runs by
// falling x, which lets the search stop early: for x 200 in a list of 300, 200, 150 it passes 300
// and 200 and stops at 150, and a new node goes in just before that. Nodes of equal x stand in no
// order of y. Returns null for an invalid act.
InactiveRoom* FindRoom(KGAMEDATA* game, i32 act, i32 x, i32 y, bool create) {
  if (!ValidAct(act)) return nullptr;
  InactiveRoom** link = &Head(game, act);
  while (*link && (*link)->x >= x) {
    if ((*link)->x == x && (*link)->y == y) return *link;
    link = &(*link)->next;
  }
  if (!create) return nullptr;
  auto* node = static_cast<InactiveRoom*>(MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(InactiveRoom)));
  node->x = x;
  node->y = y;
  node->next = *link;
  *link = node;
  return node;
}

InactiveRoom* RoomNode(KGAMEDATA* game, GameRoom* room, bool create) {
  if (!room) return nullptr;
  return FindRoom(game, RoomAct(room), room->tRoomCoords.nGameX, room->tRoomCoords.nGameY, create);
}

void UnitPosition(Unit* unit, u32* x, u32* y) {
  *x = static_cast<u32>(UnitGetX(unit));
  *y = static_cast<u32>(UnitGetY(unit));
}

// Also releases the follower list and walk list the record still owns, so a monster record must
// not be given straight to MEM_POOL_FREE.
void FreeMonster(KGAMEDATA* game, InactiveMonster* m) {
  if (m->ownerCommands) AiGeneralFreeFollowerList(game, m->ownerCommands);
  if (m->presetList) PresetFreePath(game->pMemPool, m->presetList);
  MEM_POOL_FREE(game->pMemPool, m);
}

const MonStatsRecord* MonRow(u32 classId) { return DataTablesGetMonStatsRecord(static_cast<i32>(classId)); }

bool MonFlag(u32 classId, u32 bit) {
  const MonStatsRecord* row = MonRow(classId);
  return row && (row->dwFlags & (1u << bit));
}

// ---- AI state carried through the record ----

// The two classes whose rolled figure pieces go with the record: one piece,
// or a pair that share one roll.
constexpr u32 kClassOnePiece = 311;
constexpr u32 kClassTwoPieces = 312;
constexpr i32 kPieceComponent = 10;

// The AI parameter a class keeps while stored (0: none), by its base class.
i32 KeptAiParameter(u32 classId) {
  const MonStatsRecord* row = DataTablesGetMonStatsRecord(static_cast<i32>(classId));
  if (!row) return 0;
  if (row->wBaseId == 68) return 3;
  if (row->wBaseId == 543) return 1;
  return 0;
}

// Packs the class-dependent AI state into aiA and aiB. Later steps overwrite earlier ones, so a
// state block, kept parameter or figure piece replaces the marker set first. It reads classId,
// recordFlags and uniqueIndex, which must already be filled in.
void SaveAiState(KGAMEDATA* game, Unit* monster, InactiveMonster* r) {
  if (monster->dwFlags & kFlagAiMarkB) {
    r->aiB |= 1;
    r->aiA = kDeadMark;
  }
  if (monster->dwFlags & kFlagAiMarkA) {
    r->aiA = kDeadMark;
    r->aiB |= 2;
  }
  const bool townish = MonFlag(r->classId, MONSTATS_FLAG_NPC) || MonFlag(r->classId, MONSTATS_FLAG_INTERACT) ||
                       MonFlag(r->classId, MONSTATS_FLAG_INTOWN);
  const bool keepsBlock = r->classId == 267 || r->classId == 243 ||
                          ((r->recordFlags & REC_UNIQUE) && r->uniqueIndex == 6);
  if (townish || keepsBlock) {
    auto* block = static_cast<u32*>(AiGeneralGetStateBlock(game, monster, 10, 0));
    // For a town monster a block whose first word is 0 is not worth saving; the classes in
    // keepsBlock save theirs regardless.
    if (block && (keepsBlock || block[0] != 0)) {
      r->aiA = block[0];
      r->aiB = block[1];
    }
  }
  // A town monster's walk list goes with the record, not with the unit.
  if (void** slot = townish ? AiGeneralGetParams(monster) : nullptr) {
    r->presetList = static_cast<PresetUnitPath*>(*slot);
    *slot = nullptr;
  }
  if (const i32 parameter = KeptAiParameter(r->classId)) r->aiA = static_cast<u32>(AiGeneralGetParam(monster, parameter));
  if (r->classId == kClassOnePiece || r->classId == kClassTwoPieces) {
    const MonsterData* d = MonsterDataOf(monster);
    r->aiA = d ? d->anComponents[kPieceComponent] : 0;
  }
}

// The reverse of SaveAiState on a freshly spawned monster, using the same class tests. The walk
// list moves to the new AI and leaves the record.
void RestoreAiState(KGAMEDATA* game, Unit* monster, InactiveMonster* r) {
  const bool townish = MonFlag(r->classId, MONSTATS_FLAG_NPC) || MonFlag(r->classId, MONSTATS_FLAG_INTERACT) ||
                       MonFlag(r->classId, MONSTATS_FLAG_INTOWN);
  const bool keepsBlock = r->classId == 267 || r->classId == 243 ||
                          ((r->recordFlags & REC_UNIQUE) && r->uniqueIndex == 6);
  // A town monster's block is written even from zero words, and its third word is cleared; the
  // other classes keep the block they were spawned with when nothing was saved.
  if (townish || (keepsBlock && (r->aiA || r->aiB))) {
    if (auto* block = static_cast<u32*>(AiGeneralGetStateBlock(game, monster, 10, 0))) {
      block[0] = r->aiA;
      block[1] = r->aiB;
      if (townish) block[2] = 0;
    }
  }
  if (void** slot = r->presetList ? AiGeneralGetParams(monster) : nullptr) {
    // What the new AI already holds is released before the slot is overwritten, otherwise the
    // pointer to it would be lost.
    AiGeneralFreeHandedOver(game, AiGeneralGetControl(monster));
    *slot = r->presetList;
    // The AI holds the list now; without this FreeMonster would free it a second time. If the AI
    // gave no slot, the list stays here and is freed with the record.
    r->presetList = nullptr;
  }
  if (const i32 parameter = KeptAiParameter(r->classId))
    AiGeneralSetParam(monster, parameter, static_cast<i32>(r->aiA));
  if (MonsterData* d = r->classId == kClassOnePiece || r->classId == kClassTwoPieces ? MonsterDataOf(monster) : nullptr) {
    // Both classes get the stored piece; the second also repeats it in the next component, so one
    // saved byte keeps the pair matched.
    d->anComponents[kPieceComponent] = static_cast<u8>(r->aiA);
    if (r->classId == kClassTwoPieces) d->anComponents[kPieceComponent + 1] = static_cast<u8>(r->aiA);
  }
  if (r->aiA == kDeadMark) {
    if (r->aiB & 1) monster->dwFlags |= kFlagAiMarkB;
    if (r->aiB & 2) monster->dwFlags |= kFlagAiMarkA;
  }
}

// ---- storing ----

// The frame the item on the ground was given to lie until (0: for ever).
u32 GroundExpiry(Unit* item) {
  const ItemData* d = ITEMSGetItemData(item);
  return d ? d->groundExpiry : 0;
}

// Turns a ground item into save bytes on the node and removes the unit. An item that cannot be
// written into kItemBytes is logged and removed all the same.
void StoreItem(KGAMEDATA* game, InactiveRoom* node, Unit* item) {
  u8 bytes[kItemBytes];
  const i32 n = ITEMSWriteToSave(item, bytes, kItemBytes, 1, 1, 0);
  if (n > 0) {
    auto* r = static_cast<InactiveItem*>(
        MEM_POOL_ALLOC_ZERO(game->pMemPool, offsetof(InactiveItem, bytes) + static_cast<std::size_t>(n)));
    r->expiry = static_cast<i32>(GroundExpiry(item));
    r->unitId = item->dwUnitId;
    r->length = static_cast<u16>(n);
    std::memcpy(r->bytes, bytes, static_cast<std::size_t>(n));
    r->next = node->items;
    node->items = r;
  } else {
    LogPrintf("inactive room: item %u of class %d does not fit its record and is dropped", item->dwUnitId,
              item->dwClassId);
  }
  // Contents go before their container, and only after the bytes were written, since socketed
  // items are read back from those same bytes.
  if (ITEMSHasInventory(item) && item->pInventory) SUnitRemoveInventoryItems(game, item);
  SUnitRemove(game, item);
}

// Builds a monster's record and puts it on its room's node. The unit itself is not removed; the
// caller does that or leaves it in the world. A monster without a room, or one still in a target
// list below 8, gets no record.
void StoreMonster(KGAMEDATA* game, Unit* monster) {
  if (!monster || !UnitGetRoom(monster)) return;
  GameRoom* room = UnitGetRoom(monster);
  if (monster->dwTargetList != SUNIT_NO_TARGET_LIST && monster->dwTargetList < 8) {
    // Only a dead one still in a player's group gets here: it is not kept.
    LogPrintf("inactive room: dead monster %u of class %d in target list %u is dropped", monster->dwUnitId,
              monster->dwClassId, monster->dwTargetList);
    return;
  }
  StatesRemoveListed(monster);
  EventRemoveUnitEventsOfType(game, monster, 2, 0);
  auto* r = static_cast<InactiveMonster*>(MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(InactiveMonster)));
  r->ownerId = -1;
  UnitPosition(monster, &r->x, &r->y);
  r->classId = static_cast<u32>(monster->dwClassId);
  r->storedAt = game->nFrame;
  if (MonsterAiControl* control = AiGeneralGetControl(monster)) r->aiRow = MonsterAIGetFirstField(control);
  r->nameWord = MonsterGetDataWord(monster);
  if (MonsterTestTypeFlag(monster, 0x04)) r->recordFlags |= REC_SPECIAL_B;
  if (MonsterTestTypeFlag(monster, 0x02)) {
    r->recordFlags |= REC_UNIQUE;
    r->uniqueIndex = MonsterGetUniqueIndex(monster);
  }
  // Has to follow the unique flag and index above, because SaveAiState keeps the block of unique
  // 6.
  SaveAiState(game, monster, r);
  if (MonsterTestTypeFlag(monster, 0x01)) r->recordFlags |= REC_SPECIAL;
  if (MonsterTestTypeFlag(monster, 0x10)) r->recordFlags |= REC_MINION;
  if (MonsterTestDataFlag(monster, 2)) r->recordFlags |= REC_REGION;
  // An alignment other than 0, 1 or 2 sets no bit, and a record with neither the 1 nor the 2 bit
  // is restored as alignment 0.
  switch (UnitGetAlignment(monster)) {
    case 2: r->recordFlags |= REC_ALIGN_2; break;
    case 0: r->recordFlags |= REC_ALIGN_0; break;
    case 1: r->recordFlags |= REC_ALIGN_1; break;
    default: break;
  }
  if (monster->dwTargetList != SUNIT_NO_TARGET_LIST) r->recordFlags |= REC_TARGET_LIST;
  r->experience = StatsGetUnitStat(monster, 13, 0);
  r->maxLife = StatsGetUnitMaxHitPoints(monster);
  r->life = StatsGetUnitStat(monster, 6, 0);
  r->homeRegion = MonsterGetRegionLevel(monster);
  if (const u8* mods = MonsterGetUniqueModifiers(monster)) std::memcpy(r->modifiers, mods, sizeof r->modifiers);
  if (monster->dwMode == MONMODE_DEAD || monster->dwMode == MONMODE_DEATH) r->recordFlags |= REC_CORPSE;
  u32 ownerId = SUNIT_NO_ID, ownerType = 0;
  BOOL leader = 0, keepGroup = 0;
  AiFollowerNode* followers = nullptr;
  AiGeneralTakeGroupState(monster, &ownerId, &ownerType, &leader, &keepGroup, &followers);
  // Only ties to a monster owner are kept. With any other owner, or none, the follower list taken
  // from the AI has no record to own it and is freed below.
  if (ownerId != SUNIT_NO_ID && ownerType == UNIT_MONSTER) {
    r->ownerId = static_cast<i32>(ownerId);
    r->ownerCommands = followers;
    if (leader) r->recordFlags |= REC_OWNER_A;
    if (keepGroup) r->recordFlags |= REC_OWNER_B;
  } else if (followers) {
    AiGeneralFreeFollowerList(game, followers);
  }
  r->unitId = monster->dwUnitId;
  r->flags = monster->dwFlags;
  r->flagsEx = monster->dwFlagsEx;
  InactiveRoom* node = RoomNode(game, room, true);
  r->next = node->monsters;
  node->monsters = r;
}

// Stores any kind of unit by passing monsters and items to their own functions. Only the item path
// removes the unit; for the others removal is left to the caller.
void StoreUnit(KGAMEDATA* game, Unit* unit) {
  if (unit->eType == UNIT_MONSTER) {
    StoreMonster(game, unit);
    return;
  }
  InactiveRoom* node = RoomNode(game, UnitGetRoom(unit), true);
  if (!node) return;
  if (unit->eType == UNIT_ITEM) {
    StoreItem(game, node, unit);
    return;
  }
  auto* r = static_cast<InactiveUnit*>(MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(InactiveUnit)));
  UnitPosition(unit, &r->x, &r->y);
  r->type = unit->eType;
  r->classId = static_cast<u32>(unit->dwClassId);
  if (unit->eType == UNIT_PLAYER) {
    r->wordA = unit->dwUnitId;
  } else if (unit->eType == UNIT_OBJECT) {
    const ObjectsRecord* row = ObjectGetTxt(unit);
    // An object in mode 1 whose animation does not cycle is moved on to mode 2 when its row has
    // one, so the record, and the object made from it, hold the later mode.
    if (row && unit->dwMode == 1 && row->nCycleAnim[1] == 0 && row->nMode[2] != 0) unit->dwMode = 2;
    if (ObjectTestRowFlag(unit)) {
      // The pending type 5 event's frame is split over two words: 70000 becomes wordA 1 and wordB
      // 4464, and RestoreUnit joins them as 1 * 65536 + 4464.
      const u32 frame = static_cast<u32>(EventGetNextFrameOfType(unit, 5));
      r->wordA = frame >> 16;
      r->wordB = frame & 0xFFFF;
    } else if (unit->dwClassId == 59 || unit->dwClassId == 60 || unit->dwClassId == 100) {
      r->wordA = unit->dwUnitId;
    } else {
      r->wordB = unit->nOperateByte;
    }
    if (auto* data = static_cast<ObjectData*>(unit->uTypeData)) {
      r->objectWord = data->dwParam;
      r->state = data->nObjectCode1;
    }
  }
  r->mode = unit->dwMode;
  r->storedAt = game->nFrame;
  r->flags = unit->dwFlags;
  r->flagsEx = unit->dwFlagsEx;
  r->next = node->units;
  node->units = r;
}

// Stored, and left in the world until its room comes back.
void StayInWorld(KGAMEDATA* game, Unit* unit) {
  EventRemoveUnitEventsOfType(game, unit, 1, 0);
  // Set before storing, because the record copies dwFlagsEx and the restore uses this bit to look
  // for the living unit instead of making a second one.
  unit->dwFlagsEx |= SUNIT_FLAGEX_STORED_IN_WORLD;
  StoreUnit(game, unit);
  UnitUpdateRoomFromPath(unit);
}

// True when the level saves its units or the unit carries its own store flag, which overrides the
// level. It is only the first answer; the deactivate functions can still turn it round.
bool LevelKeeps(Unit* unit) {
  const LevelDefsRecord* defs = DataTablesGetLevelDefsRecord(DungeonGetLevelId(UnitGetRoom(unit)));
  return (defs && defs->nSaveMonsters != 0) || (unit->dwFlags & kFlagStoreOnRelease);
}

// ---- restoring ----

Unit* SpawnStored(KGAMEDATA* game, GameRoom* room, const InactiveMonster* r, u32 mode, u32 spawnFlags) {
  const i32 cls = static_cast<i32>(r->classId);
  // Tries ever looser places until one works: the stored spot, the same spot with 5 in place of
  // -1, a spawn square of the room, then open ground nearby, which may lie in another room. Each
  // try passes the old unit id, since other records name their owner by id.
  Unit* m = MonsterSpawnWithId(game, room, static_cast<i32>(r->x), static_cast<i32>(r->y), cls, mode, r->unitId, -1,
                               spawnFlags);
  if (!m)
    m = MonsterSpawnWithId(game, room, static_cast<i32>(r->x), static_cast<i32>(r->y), cls, mode, r->unitId, 5,
                           spawnFlags);
  i32 x = 0, y = 0;
  if (!m && MonsterFindRoomSpawnSquare(game, room, cls, &x, &y))
    m = MonsterSpawnWithId(game, room, x, y, cls, mode, r->unitId, -1, spawnFlags);
  if (!m) {
    WorldPoint at{static_cast<i32>(r->x), static_cast<i32>(r->y)};
    GameRoom* found = nullptr;
    if (CollisionFindNearbyOpenCoord(room, &at, 1, 0x3C01, &found) && found)
      m = MonsterSpawnWithId(game, found, at.nX, at.nY, cls, mode, r->unitId, -1, spawnFlags);
  }
  return m;
}

void RestoreMonster(KGAMEDATA* game, GameRoom* room, InactiveMonster* r, bool questGate) {
  const u32 mode = (r->recordFlags & REC_CORPSE) ? MONMODE_DEAD : MONMODE_NEUTRAL;
  // Behind the quest's gate only corpses and the quest's own class come back.
  if (questGate && mode == MONMODE_NEUTRAL && r->classId != kGateClass) return;
  // The monster was never removed, so it is found by id and put back into the room; its stats and
  // AI are still its own and are not rewritten.
  if (r->flagsEx & SUNIT_FLAGEX_STORED_IN_WORLD) {
    if (Unit* m = SUnitFindUnit(game, UNIT_MONSTER, r->unitId))
      SUnitReenterWorld(game, m, room, static_cast<i32>(r->x), static_cast<i32>(r->y));
    return;
  }
  const i32 alignment = (r->recordFlags & REC_ALIGN_2) ? 2 : (r->recordFlags & REC_ALIGN_1) ? 1 : 0;
  // A monster stored out of a target list goes back into list 8 or 9 by its
  // alignment; one of alignment 0 had no list to go back to.
  if ((r->recordFlags & REC_TARGET_LIST) && alignment == 0) {
    LogPrintf("inactive room: monster %u of class %u left no target list to go back to and is dropped", r->unitId,
              r->classId);
    return;
  }
  // The region bit adds 0x08 to 0x62 and a flying class adds 0x80, so a flying monster with the
  // region bit spawns with 0xEA.
  u32 spawnFlags = (r->recordFlags & REC_REGION) ? 0x6A : 0x62;
  if (MonFlag(r->classId, MONSTATS_FLAG_FLYING)) spawnFlags |= 0x80;
  // Specials and minions come back as plain monsters of their class (their
  // own restore steps belong to the special monster layer).
  Unit* m = SpawnStored(game, room, r, mode, spawnFlags);
  if (m) {
    AiGeneralRestoreGroupState(game, m, r->ownerId < 0 ? SUNIT_NO_ID : static_cast<u32>(r->ownerId),
                               r->ownerId < 0 ? 0u : u32{UNIT_MONSTER}, (r->recordFlags & REC_OWNER_A) ? 1 : 0,
                               (r->recordFlags & REC_OWNER_B) ? 1 : 0, r->ownerCommands);
    // The list now belongs to the monster's AI, so the caller's FreeMonster must not see it. When
    // the spawn fails the list stays in the record and is freed there.
    r->ownerCommands = nullptr;
    StatsSetUnitStat(m, 13, r->experience, 0);
    StatsSetUnitStat(m, STATS_MAXHP, r->maxLife, 0);
    const u32 away = static_cast<u32>(game->nFrame) - static_cast<u32>(r->storedAt);
    // Wounds last only for a short absence: a monster away for fewer than
    // SUNIT_INACTIVE_LIFE_FRAMES frames returns with its stored life, a longer one with full life.
    StatsSetUnitStat(m, 6, away < static_cast<u32>(SUNIT_INACTIVE_LIFE_FRAMES) ? r->life : r->maxLife, 0);
    // The AI row is assigned before RestoreAiState, so the saved words are written after it and
    // not the other way round.
    if (MonsterAiControl* control = AiGeneralGetControl(m)) MonsterAIAssign(game, m, control, r->aiRow);
    RestoreAiState(game, m, r);
    SUnitSetAlignment(m, alignment, 1);
    // Alignment 0 with this bit was turned away above, so list 9 here means alignment 1.
    if (r->recordFlags & REC_TARGET_LIST) TargetsAddUnit(game, m, 0, alignment == 2 ? 8 : 9);
    if (r->flagsEx & kFlagExCarried) m->dwFlagsEx |= kFlagExCarried;
    m->dwFlags |= SUNIT_FLAG_FROM_PRESET | (r->flags & kFlagAiMarkA);
  }
  MonsterRegionOnRestore(game, r->homeRegion, DungeonGetLevelId(room), alignment, mode == MONMODE_DEAD,
                         (r->recordFlags & REC_REGION) ? 1 : 0, m);
}

// Rebuilds the item under its old unit id, then its socketed items from the bytes that follow it
// in the record. Unreadable bytes drop the item with a log line.
void RestoreItem(KGAMEDATA* game, GameRoom* room, const InactiveItem* r) {
  ItemStreamSummary s{};
  if (!ITEMSReadSaveSimple(r->bytes, r->length, 1, &s)) {
    LogPrintf("inactive room: a stored item record cannot be read and is dropped");
    return;
  }
  i32 used = 0;
  Unit* item = ItemsCreateFromSaveWithId(game, room, r->bytes, r->length, 1, &used, r->unitId);
  if (!item) return;
  const i32 soon = game->nFrame + SUNIT_INACTIVE_ITEM_FRAMES;
  // An item about to expire is given at least SUNIT_INACTIVE_ITEM_FRAMES more frames from now, so
  // it does not vanish as the player comes back. A later expiry, or 0 for none, is kept.
  ItemsSetGroundExpiry(item, static_cast<u32>(r->expiry == 0 || r->expiry >= soon ? r->expiry : soon));
  i32 at = used;
  for (i32 k = 0; k < s.nSocketedCount; ++k) {
    i32 n = 0;
    Unit* gem = at < r->length ? ItemsCreateFromSave(game, nullptr, r->bytes + at, r->length - at, 1, &n) : nullptr;
    if (!gem) {
      LogPrintf("inactive room: socketed item %d of item %u cannot be read back and is dropped", k, item->dwUnitId);
      // The length of an unreadable item is unknown, so the start of the next cannot be found and
      // the rest are given up. An item that merely has no place has been counted already, and the
      // loop goes on.
      break;
    }
    at += n;
    if (!item->pInventory) INVENTORYAlloc(game->pMemPool, item);
    gem->dwMode = ITEM_MODE_SOCKETED;
    if (!item->pInventory || INVENTORYStoreItem(item->pInventory, gem) != 1) {
      LogPrintf("inactive room: socketed item %d of item %u has no place and is dropped", k, item->dwUnitId);
      SUnitRemove(game, gem);
      continue;
    }
    ItemModeApplyItemSimple(item, gem);
  }
}

void SetObjectState(Unit* object, u8 state) {
  if (auto* data = static_cast<ObjectData*>(object->uTypeData)) data->nObjectCode1 = state;
}

// Restores an object that regains charges over time and queues its remaining refills. With 3
// charges per mode the most is 6; 2 charges stored at frame 1000, interval 100 and frame 1250 now
// give one refill to 3, mode 2 - 3 / 3 = 1, and refill events at 1350, 1450 and 1550. An object
// already at its most is left as created.
void RestoreChargeObject(KGAMEDATA* game, Unit* object, const ObjectsRecord* row, const InactiveUnit* r) {
  const i32 perMode = row->nParm[2];
  const i32 most = 2 * perMode;
  i32 charges = r->state;
  if (charges >= most) return;
  const i32 interval = row->nParm[0];
  // Guards the two divisions below, which use these values from the object's row.
  if (interval <= 0 || perMode <= 0) {
    LogPrintf("inactive room: charge object of class %u has no refill interval; left as made", r->classId);
    return;
  }
  if (r->storedAt < game->nFrame + interval) {
    i32 steps = (game->nFrame - r->storedAt) / interval;
    if (steps > 1) steps = 1;
    if (steps > 0) charges = charges + steps < most ? charges + steps : most;
    const u32 mode = static_cast<u32>(2 - charges / perMode);
    if (mode > 2) {
      UnitSetMode(object, 0);
      SetObjectState(object, static_cast<u8>(most));
      return;
    }
    UnitSetMode(object, mode);
  }
  SetObjectState(object, static_cast<u8>(charges));
  // One event for each missing charge, an interval apart, counted from the current frame and not
  // from the time of storing.
  for (i32 k = 1; k <= most - charges; ++k) EventAddToUnit(game, object, 2, game->nFrame + k * interval, 0, 0);
}

// Brings back a record that is neither monster nor item. A unit left in the world re-enters the
// room; otherwise it is created anew at its stored place and mode, and objects then get their
// saved state back by subclass.
void RestoreUnit(KGAMEDATA* game, GameRoom* room, const InactiveUnit* r) {
  if (r->flagsEx & SUNIT_FLAGEX_STORED_IN_WORLD) {
    Unit* unit = SUnitFindUnit(game, r->type, r->wordA);
    if (!unit) return;
    if (r->type == UNIT_PLAYER && r->mode != kPlayerStayMode) {
      LogPrintf("inactive room: player %u stored in mode %u, not the waiting mode; left where it is", r->wordA,
                r->mode);
      return;
    }
    SUnitReenterWorld(game, unit, room, static_cast<i32>(r->x), static_cast<i32>(r->y));
    unit->dwFlags |= SUNIT_FLAG_SERVER;
    if (r->type == UNIT_PLAYER) UnitSetMode(unit, kPlayerStayMode);
    if (r->type == UNIT_OBJECT) SetObjectState(unit, r->state);
    return;
  }
  if (r->type == UNIT_MONSTER) return;
  Unit* unit = SUnitCreatePreset(game, room, r->type, static_cast<i32>(r->classId), static_cast<i32>(r->x),
                                 static_cast<i32>(r->y), r->mode);
  if (r->type != UNIT_OBJECT) return;
  if (!unit) {
    LogPrintf("inactive room: object of class %u at %u %u cannot be made again and is dropped", r->classId, r->x,
              r->y);
    return;
  }
  const ObjectsRecord* row = ObjectGetTxt(unit);
  if (!row) return;
  if (row->nSubClass & 0x01) {
    if (r->storedAt != 0) {
      const i32 frame = static_cast<i32>((r->wordA << 16) | (r->wordB & 0xFFFF));
      // An event that fell due while the room was away is set for the next frame, since its own
      // frame has passed.
      if (frame > 0) EventAddToUnit(game, unit, 5, frame > game->nFrame ? frame : game->nFrame + 1, 0, 0);
      SetObjectState(unit, r->state);
      ObjectSetData8(unit, r->state);
      if (auto* data = static_cast<ObjectData*>(unit->uTypeData)) data->pShrineTxt = DataTablesGetShrinesRecord(r->state);
    }
  } else if (row->nSubClass & 0x20) {
    RestoreChargeObject(game, unit, row, r);
  } else {
    SetObjectState(unit, r->state);
    unit->nOperateByte = static_cast<u8>(r->wordB);
    if (r->objectWord) {
      if (auto* data = static_cast<ObjectData*>(unit->uTypeData)) data->dwParam = r->objectWord;
    }
  }
}

template <typename T>
void FreeList(KGAMEDATA* game, T* head) {
  while (head) {
    T* next = head->next;
    MEM_POOL_FREE(game->pMemPool, head);
    head = next;
  }
}

void FreeMonsters(KGAMEDATA* game, InactiveMonster* head) {
  while (head) {
    InactiveMonster* next = head->next;
    FreeMonster(game, head);
    head = next;
  }
}

}  // namespace

// Decides whether a monster is stored, removed or left in the world. The tests run in order and a
// later one overrules an earlier one, so moving them changes the result.
void SUnitInactiveDeactivateMonster(KGAMEDATA* game, Unit* monster) {
  if (!game || !monster) ERROR_HALT(__LINE__);
  GameRoom* room = UnitGetRoom(monster);
  bool keep = LevelKeeps(monster);
  const bool dead = SUnitIsDead(monster) != 0;
  // A body in the dead mode is kept only on a roll of 0. The roll uses the room's seed and is made
  // only for such a body, so extra calls here would shift the room's later rolls.
  if (monster->dwMode == MONMODE_DEAD && room && SeedRoll(&room->tSeed, 3) != 0) keep = false;
  if (dead && (StatsUnitHasUdeadState(monster) || UnitGetAlignment(monster) == 2)) keep = false;
  if (monster->dwTargetList < 8) {
    if (!dead) {
      keep = true;
      // A living monster is taken out of its player's list and reset to alignment 0 before
      // storing, because StoreMonster gives no record to one still in a list below 8.
      SUnitSetAlignment(monster, 0, 1);
      TargetsRemoveUnit(game, monster);
    } else {
      keep = false;
    }
  }
  if (dead && (monster->dwClassId == 363 || monster->dwClassId == 364)) keep = false;
  if (dead && (MonsterTestTypeFlag(monster, 0x08) || MonsterTestTypeFlag(monster, 0x10))) keep = false;
  bool stay = false;
  if (monster->dwFlags & kFlagPet) {
    keep = false;
    Unit* owner = AiGeneralGetOwner(game, monster);
    if (owner && owner->eType == UNIT_PLAYER && PlayerPetsKeepsPet(game, owner, monster)) stay = true;
  }
  if (monster->dwFlags & kFlagNeverStore) keep = false;
  const MonStats2Record* row2 = DataTablesGetMonStats2Record(monster->dwClassId);
  // The class row has the last word: 0 forbids a record and 2 demands one, even for a body or a
  // monster flagged never to be stored. A missing row counts as 0.
  if (!row2 || row2->nRestore == 0) keep = false;
  else if (row2->nRestore == 2) keep = true;
  if (!stay) {
    if (keep) StoreMonster(game, monster);
    SUnitRemove(game, monster);
    return;
  }
  // Must come before StoreMonster, which copies the flag into the record. A pet that stays is not
  // removed, whether or not it gets a record.
  monster->dwFlagsEx |= SUNIT_FLAGEX_STORED_IN_WORLD;
  if (keep) StoreMonster(game, monster);
  UnitUpdateRoomFromPath(monster);
}

// Hands over one unit by type. After this call the pointer may be dead, as most paths remove the
// unit; a null game or unit halts.
void SUnitInactiveDeactivateUnit(KGAMEDATA* game, Unit* unit) {
  if (!game || !unit) ERROR_HALT(__LINE__);
  if (unit->eType == UNIT_MONSTER) {
    SUnitInactiveDeactivateMonster(game, unit);
    return;
  }
  bool keep = LevelKeeps(unit);
  switch (unit->eType) {
    case UNIT_PLAYER:
      if (UnitHasState(unit, kPlayerStayState)) {
        StayInWorld(game, unit);
        return;
      }
      if (keep) StoreUnit(game, unit);
      SUnitRemove(game, unit);
      return;
    case UNIT_OBJECT: {
      if (unit->dwClassId == 59 || unit->dwClassId == 60) {
        StayInWorld(game, unit);
        return;
      }
      const ObjectsRecord* row = ObjectGetTxt(unit);
      // An object is stored only if its row allows it and bit 2 of its operate byte is clear. A
      // row with nRestoreVirgins set also demands mode 0, so such an object is not kept once it
      // has changed mode.
      if (!row || row->nRestore == 0 || (unit->nOperateByte & 2)) keep = false;
      if (row && row->nRestoreVirgins != 0 && unit->dwMode != 0) keep = false;
      EventRemoveUnitEventsOfType(game, unit, 1, 0);
      if (keep) StoreUnit(game, unit);
      SUnitRemove(game, unit);
      return;
    }
    case UNIT_ITEM:
      StoreUnit(game, unit);  // storing removes it
      return;
    case UNIT_ROOMTILE:
      StoreUnit(game, unit);
      SUnitRemove(game, unit);
      return;
    default:
      SUnitRemove(game, unit);
      return;
  }
}

// Empties a room by handing over its units one at a time.
void SUnitInactiveReleaseUnits(KGAMEDATA* game, GameRoom* room) {
  if (!game || !room) ERROR_HALT(__LINE__);
  // By id: handing one unit over can take others of the room with it.
  std::vector<std::pair<u32, u32>> units;
  for (Unit* u = *DungeonGetRoomUnitList(room); u; u = u->ptRoomNext) units.emplace_back(u->eType, u->dwUnitId);
  for (const auto& [type, id] : units) {
    Unit* u = SUnitFindUnit(game, type, id);
    // A unit that is gone, or has moved to another room since the list was made, is passed over.
    if (u && UnitGetRoom(u) == room) SUnitInactiveDeactivateUnit(game, u);
  }
}

// Replays and frees all that was stored for the room, and does nothing if there is no node. The
// node is taken off the act's list before any unit is made, so whatever is stored during the
// restore goes into a new node and not into the lists being walked.
void SUnitInactiveRestoreRoom(KGAMEDATA* game, GameRoom* room) {
  if (!game || !room) ERROR_HALT(__LINE__);
  const i32 act = RoomAct(room);
  if (!ValidAct(act)) return;
  InactiveRoom** link = &Head(game, act);
  while (*link && !((*link)->x == room->tRoomCoords.nGameX && (*link)->y == room->tRoomCoords.nGameY))
    link = &(*link)->next;
  InactiveRoom* node = *link;
  if (!node) return;
  *link = node->next;
  const bool questGate = DungeonGetLevelId(room) == kGateLevel && A4Q2SealsDone(game) != 0;
  for (InactiveMonster* m = node->monsters; m;) {
    InactiveMonster* next = m->next;
    RestoreMonster(game, room, m, questGate);
    FreeMonster(game, m);
    m = next;
  }
  for (InactiveItem* i = node->items; i;) {
    InactiveItem* next = i->next;
    // An item whose expiry equals the current frame still comes back; one frame later it is only
    // freed.
    if (i->expiry == 0 || i->expiry >= game->nFrame) RestoreItem(game, room, i);
    MEM_POOL_FREE(game->pMemPool, i);
    i = next;
  }
  for (InactiveUnit* u = node->units; u;) {
    InactiveUnit* next = u->next;
    RestoreUnit(game, room, u);
    MEM_POOL_FREE(game->pMemPool, u);
    u = next;
  }
  MEM_POOL_FREE(game->pMemPool, node);
}

// Drops item records past their frame without waiting for their room to return. Nodes stay in the
// list even when this leaves them empty.
void SUnitInactiveExpireItems(KGAMEDATA* game, i32 act) {
  if (!game || !ValidAct(act)) return;
  for (InactiveRoom* node = Head(game, act); node; node = node->next) {
    InactiveItem** link = &node->items;
    while (*link) {
      InactiveItem* r = *link;
      if (r->expiry != 0 && r->expiry < game->nFrame) {
        *link = r->next;
        MEM_POOL_FREE(game->pMemPool, r);
      } else {
        link = &r->next;
      }
    }
  }
}

// Frees the records of all acts and clears each head, so a second call finds nothing. The units
// left in the world are not touched.
void SUnitInactiveFreeAll(KGAMEDATA* game) {
  if (!game) return;
  for (i32 act = 0; act < static_cast<i32>(GAME_ACTS); ++act) {
    InactiveRoom* node = Head(game, act);
    while (node) {
      InactiveRoom* next = node->next;
      FreeList(game, node->units);
      FreeList(game, node->items);
      FreeMonsters(game, node->monsters);
      MEM_POOL_FREE(game->pMemPool, node);
      node = next;
    }
    Head(game, act) = nullptr;
  }
}

// Removes the first matching record in the act and stops, so duplicates need more calls. Items are
// kept in their own list, which is not searched here.
void SUnitInactiveRemoveRecord(KGAMEDATA* game, u32 type, i32 classId, i32 act) {
  if (!game || !ValidAct(act)) return;
  for (InactiveRoom* node = Head(game, act); node; node = node->next) {
    if (type == UNIT_MONSTER) {
      for (InactiveMonster** link = &node->monsters; *link; link = &(*link)->next) {
        if ((*link)->classId != static_cast<u32>(classId)) continue;
        InactiveMonster* r = *link;
        *link = r->next;
        FreeMonster(game, r);
        return;
      }
    } else {
      for (InactiveUnit** link = &node->units; *link; link = &(*link)->next) {
        // Only the low 16 bits of the class are compared here, so 0x1003B matches 59; monsters are
        // compared on the full value.
        if ((*link)->type != type || static_cast<u16>((*link)->classId) != static_cast<u16>(classId)) continue;
        InactiveUnit* r = *link;
        *link = r->next;
        MEM_POOL_FREE(game->pMemPool, r);
        return;
      }
    }
  }
}

// Looks first among the units in the world, in the room that contains the point or, failing that,
// in any room of the act. A coordinate of 0 halts, as does a null game or room.
BOOL SUnitInactiveHasDeadMonster(KGAMEDATA* game, GameRoom* room, i32 x, i32 y, i32 classId) {
  if (!game || !room || x == 0 || y == 0) ERROR_HALT(__LINE__);
  GameRoom* at = RoomFindContainingPoint(room, x, y);
  if (!at && room->ptOwnerAct) at = DungeonFindRoomInAct(room->ptOwnerAct, x, y);
  if (at)
    for (Unit* u = *DungeonGetRoomUnitList(at); u; u = u->ptRoomNext)
      if (u->eType == UNIT_MONSTER && u->dwClassId == classId && SUnitIsDead(u)) return 1;
  if (InactiveRoom* node = FindRoom(game, RoomAct(room), x, y, false))
    for (InactiveMonster* m = node->monsters; m; m = m->next)
      if (m->classId == static_cast<u32>(classId) && (m->recordFlags & REC_CORPSE)) return 1;
  return 0;
}

// Counts by walking the lists, with nothing cached; a null game or invalid act gives all zeros.
// Empty nodes still count as rooms.
SUnitInactiveCounts SUnitInactiveCount(KGAMEDATA* game, i32 act) {
  SUnitInactiveCounts c{};
  if (!game || !ValidAct(act)) return c;
  for (InactiveRoom* node = Head(game, act); node; node = node->next) {
    ++c.nRooms;
    for (InactiveMonster* m = node->monsters; m; m = m->next) ++c.nMonsters;
    for (InactiveItem* i = node->items; i; i = i->next) ++c.nItems;
    for (InactiveUnit* u = node->units; u; u = u->next) ++c.nUnits;
  }
  return c;
}
