/*
 * Builds special monsters in stages: a base monster is placed, its modifier list is filled by a
 * roll, from a table row or from a saved record, and then the setups of modifiers 1 to 4 and of
 * the list are run. Where a pack is wanted it is spawned before the setups, so that the pass over
 * the followers reaches it. Restored monsters take their saved unit id and ask for no minions.
 * Super-uniques also set a bit in the game's table of spawned rows and run hooks chosen by the
 * number in their row.
 */
#include "VqGame/MONSTER/MonsterUnique.h"

#include <algorithm>

#include "Corbel/Src/LogManager.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/SuperUniques.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/Ai/AiGeneral.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/MONSTER/MonsterPopulate.h"
#include "VqGame/MONSTER/MonsterSpecial.h"
#include "VqGame/QUESTS/QuestScripts.h"
#include "VqGame/QUESTS/QuestServices.h"

namespace {

constexpr u32 kSpawnMode = 1;
constexpr u16 kRestoreFlags = 0x62;
constexpr u32 kUnitFlagUniqueInfo = 0x800;
constexpr u16 kDataFlagUniqueInfo = 0x1;
constexpr i32 kBaseModifiers = 4;
constexpr i32 kAuraModifier = 30;
constexpr i32 kBossDeathModifier = 22;
constexpr i32 kSkippedFixedModifier = 24;
constexpr u32 kFixedListLimit = 5;
constexpr i32 kStateBoss = 118;

// A spawn call can answer with the marker MONSTER_SPAWN_FITS, which is no unit; as null it needs
// no second test and is never dereferenced.
Unit* Real(Unit* u) { return u == MONSTER_SPAWN_FITS ? nullptr : u; }

struct FollowerSetup {
  KGAMEDATA* game;
  Unit* self;
};

// Callback of the follower walk. The leader is skipped when the walk meets it, because
// SetupEverywhere has already run its setup, with 1 as the last argument instead of 0.
void SetupFollower(Unit* follower, void* argument, i32 modifier) {
  auto* s = static_cast<FollowerSetup*>(argument);
  if (follower != s->self) MonsterModifierSetup(s->game, follower, modifier, 0);
}

void SetupEverywhere(KGAMEDATA* game, Unit* monster, i32 modifier) {
  MonsterModifierSetup(game, monster, modifier, 1);
  FollowerSetup s{game, monster};
  AiGeneralForEachFollower(monster, &s, modifier, SetupFollower);
}

// The first 0 ends the list, so {5, 0, 7} holds 5 but not 7; a null list holds nothing.
bool HasModifier(Unit* monster, i32 modifier) {
  const u8* list = MonsterGetUniqueModifiers(monster);
  for (u32 i = 0; list && i < MONSTER_MODIFIER_SLOTS && list[i]; ++i)
    if (list[i] == modifier) return true;
  return false;
}

// The base monster of a unique: placed, counted, its own leader.
Unit* PlaceUnique(KGAMEDATA* game, GameRoom* room, GeneratorRoom* generator, i32 classId, i32 x, i32 y, u16 flags) {
  if (!game || !room || !DataTablesGetMonStatsRecord(classId)) return nullptr;
  if (x == 0 && y == 0 && !MonsterFindFreeSquare(game, room, generator, classId, &x, &y, 1)) return nullptr;
  // The base monster comes without minions here, as the pack is made later by
  // MonsterApplyModifiers.
  const u16 f = static_cast<u16>(flags | MONSTER_SPAWN_NO_MINIONS);
  Unit* u = Real(MonsterSpawnInGeneratorRoom(game, room, generator, x, y, classId, kSpawnMode, -1, f));
  // The same point again with 5 in place of -1; only when both tries fail is the unique given up,
  // and by then nothing has been counted or flagged.
  if (!u) u = Real(MonsterSpawnInGeneratorRoom(game, room, generator, x, y, classId, kSpawnMode, 5, f));
  if (!u) return nullptr;
  MonsterCountAsUnique(game, u);
  MonsterSetTypeFlags(u, MONSTER_TYPE_BOSS, 1);
  QuestsUniqueMonsterHook(game, u);
  AiGeneralSetOwner(game, u, u->dwUnitId, u->eType, 1, 1);
  return u;
}

// Followers of a fixed class near a super-unique.
void Followers(KGAMEDATA* game, Unit* leader, i32 classId, i32 count, i32 radius, u16 flags) {
  // A class without a monstats row is passed over silently: the followers are lost, the leader
  // stays.
  if (DataTablesGetMonStatsRecord(classId)) MonsterSpawnFollowersNearUnit(game, leader, classId, 1, radius, count, flags);
}

// The hooks of a super-unique by its row's fixed number; followers only
// when it is first made.
void SuperUniqueHooks(KGAMEDATA* game, Unit* u, i32 hcIdx, bool spawnFollowers) {
  switch (hcIdx) {
    case 6:
      UnitSetState(u, kStateBoss, 1);
      QuestsSpecialUnitHook(game, u, 5);
      MonsterAIAssignOwn(game, u, 13);
      break;
    case 10:
      if (spawnFollowers) {
        // A roll of 3 gives 2 + 3 = 5 followers of class 4; one of each class in the list below is
        // added to them.
        Followers(game, u, 4, 2 + static_cast<i32>(SeedRoll(&u->tSeed, 5)), 4, MONSTER_SPAWN_NO_MINIONS);
        for (i32 cls : {276, 382, 385, 389}) Followers(game, u, cls, 1, 4, MONSTER_SPAWN_NO_MINIONS);
      }
      break;
    case 26: case 27: case 29:
      QuestsSpecialUnitHook(game, u, 19);
      QuestsTimerHook(game, u);
      break;
    case 36: case 37: case 38: QuestsSpecialUnitHook(game, u, 23); break;
    case 39: QuestsSpecialUnitHook(game, u, 4); break;
    case 42:
      if (spawnFollowers) Followers(game, u, 453, 20, 20, 0);
      QuestsSpecialUnitHook(game, u, 31);
      QuestsTimerHook(game, u);
      UnitSetState(u, kStateBoss, 1);
      break;
    case 43: case 44: case 45:
      QuestsSpecialUnitHook(game, u, 35);
      QuestsTimerHook(game, u);
      break;
    case 60:
      // A restored unit has not been through PlaceUnique, so this makes it its own owner on that
      // path too; for a fresh spawn the call repeats the earlier one.
      AiGeneralSetOwner(game, u, u->dwUnitId, u->eType, 1, 1);
      if (spawnFollowers) Followers(game, u, 453, 20, 10, MONSTER_SPAWN_NO_MINIONS);
      QuestsSpecialUnitHook(game, u, 34);
      break;
    case 62:
      if (spawnFollowers) Followers(game, u, 381, 10, 20, MONSTER_SPAWN_NO_MINIONS);
      break;
    default: break;
  }
  // Asked for whichever case ran, default included. The test matters for a restored list, which
  // may already hold modifier 22 and must not give it a second slot.
  if (!HasModifier(u, kBossDeathModifier)) MonsterUniqueAddModifier(game, u, kBossDeathModifier, 1);
}

// The saved list into the monster's, numbers the server does not know left out.
void RestoreList(Unit* u, const u8* saved) {
  u8* list = MonsterGetUniqueModifiers(u);
  if (!list || !saved) return;
  // Clearing first drops whatever the spawn put there and leaves zeros behind the copied numbers,
  // which is what ends the list.
  std::fill(list, list + MONSTER_MODIFIER_SLOTS, 0);
  u32 n = 0;
  for (u32 i = 0; i < MONSTER_MODIFIER_SLOTS && saved[i]; ++i) {
    if (!MonUModIsKnown(saved[i])) {
      LogPrintf("[MonsterRestore] modifier %d names no monumod row the server handles; skipped", saved[i]);
      continue;
    }
    // Kept numbers close up: a saved {5, 200, 9} becomes {5, 9}, since a 0 left in the gap would
    // hide the 9 from every walk.
    list[n++] = saved[i];
  }
}

}  // namespace

// The list must be filled before the call. Each call runs every setup again, also on followers the
// monster already had, even when no minions are asked for.
void MonsterApplyModifiers(KGAMEDATA* game, Unit* monster, BOOL withMinions, i32 minimum, i32 maximum) {
  if (!game || !MonsterGetUniqueModifiers(monster)) return;
  if (withMinions) MonsterSpawnMinions(-1, minimum, maximum, monster, game);
  for (i32 m = 1; m <= kBaseModifiers; ++m) SetupEverywhere(game, monster, m);
  // The walk reads the live list, so a modifier that a setup appends behind the current slot is
  // still set up in this pass.
  const u8* list = MonsterGetUniqueModifiers(monster);
  for (u32 i = 0; i < MONSTER_MODIFIER_SLOTS && list[i]; ++i) SetupEverywhere(game, monster, list[i]);
}

void MonsterMakeChampion(KGAMEDATA* game, Unit* monster, i32 modifier) {
  // The champion test also keeps a repeated call from adding a second modifier and a second pack.
  if (!game || !MonsterGetUniqueModifiers(monster) || MonsterTestTypeFlag(monster, MONSTER_TYPE_CHAMPION)) return;
  MonsterCountAsUnique(game, monster);
  MonsterSetTypeFlags(monster, MONSTER_TYPE_BOSS | MONSTER_TYPE_CHAMPION, 1);
  MonsterAddModifier(monster, modifier);
  MonsterApplyModifiers(game, monster, 1, MONSTER_UNIQUE_MINIONS_MIN, MONSTER_UNIQUE_MINIONS_MAX);
}

void MonsterMakeUniqueInPlace(KGAMEDATA* game, Unit* monster) {
  if (!game || !MonsterGetUniqueModifiers(monster)) return;
  MonsterSetTypeFlags(monster, MONSTER_TYPE_BOSS, 1);
  MonsterCountAsUnique(game, monster);
  MonsterRollModifiers(monster, game, 1);
  MonsterApplyModifiers(game, monster, 0, 0, 0);
  monster->dwFlags |= kUnitFlagUniqueInfo;
  MonsterSetDataFlags(monster, kDataFlagUniqueInfo, 1);
}

Unit* MonsterSpawnUnique(KGAMEDATA* game, GameRoom* room, GeneratorRoom* generator, i32 classId,
                         BOOL mayBeChampion, i32 x, i32 y, u16 flags) {
  Unit* u = PlaceUnique(game, room, generator, classId, x, y, flags);
  if (!u) return nullptr;
  MonsterRollModifiers(u, game, mayBeChampion);
  MonsterApplyModifiers(game, u, 1, MONSTER_UNIQUE_MINIONS_MIN, MONSTER_UNIQUE_MINIONS_MAX);
  return u;
}

Unit* MonsterSpawnSuperUnique(KGAMEDATA* game, GameRoom* room, i32 x, i32 y, i32 row) {
  if (!game || game->bDifficulty > 2) return nullptr;
  const SuperUniquesRecord* rec = DataTablesGetSuperUniquesRecord(row);
  // The row must stay below MAX_SUPERUNIQUES because it indexes the bit table next.
  if (!rec || !DataTablesGetMonStatsRecord(rec->nClass) || row >= MAX_SUPERUNIQUES) return nullptr;
  // One bit per row: row 19 is bit 3 of byte 2. A set bit refuses the row unless nStacks is set.
  u8& bits = game->abSuperUniquesSpawned[row / 8];
  const u8 bit = static_cast<u8>(1u << (row % 8));
  if (!rec->nStacks && (bits & bit)) return nullptr;
  // Clearing the point makes PlaceUnique search for a free square, whatever the caller passed.
  if (rec->nAutoPos) x = y = 0;
  Unit* u = PlaceUnique(game, room, nullptr, rec->nClass, x, y, 0);
  if (!u) return nullptr;
  // Set only once the unit exists, so a failed placement does not use up the row.
  bits |= bit;
  MonsterSetTypeFlags(u, MONSTER_TYPE_SUPERUNIQUE, 1);
  MonsterSetUniqueIndex(u, static_cast<u16>(row));
  bool aura = false;
  // With 5 or more slots already taken, the row's fixed modifiers are left out as a whole.
  if (MonsterCountModifiers(MonsterGetUniqueModifiers(u)) < kFixedListLimit) {
    for (i32 m : rec->nMod) {
      if (m == 0) break;
      // Unlike the 0 above, which ends the row's list, 24 is only stepped over and later entries
      // still count.
      if (m == kSkippedFixedModifier) continue;
      if (MonsterAddModifier(u, m) < MONSTER_MODIFIER_SLOTS && m == kAuraModifier) aura = true;
    }
  }
  const i32 d = game->bDifficulty;
  if (d > 0) {
    u8 taken[256] = {};
    const u8* list = MonsterGetUniqueModifiers(u);
    for (u32 i = 0; i < MONSTER_MODIFIER_SLOTS && list[i]; ++i) taken[list[i]] = 1;
    // One more modifier per difficulty step, so two at difficulty 2. Each is flagged in taken at
    // once so that the next pick knows of it; no pick or a full list ends the loop.
    for (i32 i = 0; i < d; ++i) {
      const i32 pick = MonUModPickUnique(game, u, taken);
      if (!pick || MonsterAddModifier(u, pick) >= MONSTER_MODIFIER_SLOTS) break;
      taken[pick] = 1;
    }
  }
  i32 lo = rec->nMinGrp, hi = rec->nMaxGrp;
  // Both bounds grow only when neither is 0: at difficulty 2, 2 to 4 becomes 4 to 6, while 0 to 4
  // stays as it is.
  if (lo && hi) lo += d, hi += d;
  MonsterApplyModifiers(game, u, 1, lo, hi);
  // The list walk ran every setup; the aura is set up once more only where
  // the row itself brought it, as the fixed list asks.
  if (aura) MonsterModifierSetup(game, u, kAuraModifier, 1);
  // Last, as the hooks expect a finished monster; followers spawned here come after the setup pass
  // above and were not part of it.
  SuperUniqueHooks(game, u, rec->nHcIdx, true);
  return u;
}

Unit* MonsterRestoreUnique(KGAMEDATA* game, GameRoom* room, i32 x, i32 y, i32 classId, u32 unitId, u16 nameSeed,
                           BOOL champion, BOOL superUnique, u16 uniqueIndex, const u8* modifiers) {
  if (!game || !room) return nullptr;
  // One try only: if the saved point does not take the unit, the result is null, where
  // MonsterRestoreMinion goes on searching.
  Unit* u = Real(MonsterSpawnWithId(game, room, x, y, classId, kSpawnMode, unitId, -1, kRestoreFlags));
  if (!u) return nullptr;
  MonsterSetTypeFlags(u, MONSTER_TYPE_CHAMPION, champion);
  RestoreList(u, modifiers);
  MonsterApplyModifiers(game, u, 0, 0, 0);
  // The setups roll a fresh name; the saved one stands.
  MonsterSetNameSeed(u, nameSeed);
  // Any restored list holding 30 gets this second setup, super-unique or not.
  if (HasModifier(u, kAuraModifier)) MonsterModifierSetup(game, u, kAuraModifier, 1);
  if (superUnique) {
    MonsterSetTypeFlags(u, MONSTER_TYPE_SUPERUNIQUE, 1);
    MonsterSetUniqueIndex(u, uniqueIndex);
    if (const SuperUniquesRecord* rec = DataTablesGetSuperUniquesRecord(uniqueIndex))
      SuperUniqueHooks(game, u, rec->nHcIdx, false);
  }
  return u;
}

Unit* MonsterRestoreMinion(KGAMEDATA* game, GameRoom* room, i32 x, i32 y, i32 classId, u32 unitId,
                           const u8* modifiers) {
  if (!game || !room) return nullptr;
  Unit* u = Real(MonsterSpawnWithId(game, room, x, y, classId, kSpawnMode, unitId, -1, kRestoreFlags));
  // The tries widen while the saved id is kept: the exact point, then the point with 4 in place of
  // -1, then a free square of the room.
  if (!u) u = Real(MonsterSpawnWithId(game, room, x, y, classId, kSpawnMode, unitId, 4, kRestoreFlags));
  i32 fx = 0, fy = 0;
  if (!u && MonsterFindFreeSquare(game, room, nullptr, classId, &fx, &fy, 0))
    u = Real(MonsterSpawnWithId(game, room, fx, fy, classId, kSpawnMode, unitId, -1, kRestoreFlags));
  if (!u) return nullptr;
  RestoreList(u, modifiers);
  MonsterSetTypeFlags(u, MONSTER_TYPE_MINION, 1);
  // Run with 0 as last argument, as SetupFollower does, and on this unit alone; there is no walk
  // over followers.
  for (i32 m = 1; m <= kBaseModifiers; ++m) MonsterModifierSetup(game, u, m, 0);
  const u8* list = MonsterGetUniqueModifiers(u);
  for (u32 i = 0; i < MONSTER_MODIFIER_SLOTS && list[i]; ++i) MonsterModifierSetup(game, u, list[i], 0);
  return u;
}
