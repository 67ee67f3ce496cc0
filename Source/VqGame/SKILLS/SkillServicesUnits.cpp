// The skill services that act on the units a skill reaches: damage to one
// unit or to all around a point, the hit rolls, the searches around a skill's
// target point and through the rules library's unit finder, summoned pets,
// the immediate melee strike and items made beside a unit.
#include <algorithm>
#include <cstring>
#include <new>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/DifficultyLevels.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/Monsters/Monsters.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/Ai/AiGeneral.h"
#include "VqGame/Ai/AiTatics.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/ITEMS/Treasure.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/MONSTER/MonsterSpawn.h"
#include "VqGame/PLAYER/Pets.h"
#include "VqGame/PLAYER/PlrModes.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitMsg.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

// Read in three places: it keeps the get-hit flag off in SkillsApplyDamageToUnit, makes CanCast
// refuse, and halts SkillsCreatePet when a fresh pet carries it.
constexpr i32 kStateNoGetHit = 54;
constexpr i32 kOverrideRefusingBase = 492;
constexpr i32 kStateOverrideRefused = 143;
constexpr i32 kResultFlagsLand = 0x1;
constexpr u32 kFinderFilter = 0x583;
constexpr u32 kCorpseFilter = 0x1002;
constexpr i32 kCorpseRadius = 10;
constexpr u16 kPetSpawnFlags = 0x42;
constexpr u32 kFlagSummoned = 0x80000000u;
constexpr u32 kFlagPet = 0x20000;
constexpr u32 kFlagKilledAsReplaced = 0x4000000;
constexpr u32 kFlagExRemoveAtOnce = 0x100;
constexpr i32 kAiThinkEvent = 2;
constexpr i32 kFirstThinkDelay = 25;
constexpr i32 kItemQuality = 3;

// Rolled defence bits and the result flags they set.
constexpr struct {
  i32 bit;
  u16 flag;
} kDefence[] = {
    {DMG_AVOID_MISSILE, DMG_RESULT_AVOID},
    {DMG_AVOID_DODGE, DMG_RESULT_DODGE},
    {DMG_AVOID_TYPE_BLOCK, DMG_RESULT_TYPE_BLOCK},
    {DMG_AVOID_SHIELD, DMG_RESULT_BLOCK},
};

// The units of a finder filled around (x, y) from the room holding it.
struct Finder {
  // SkillsAllocUnitFind hands out the address of this member and SkillsFreeUnitFind casts it back
  // to the Finder, so nothing may be placed before it.
  UnitFindData data{};
  UnitFindFilter filter{};
  bool live = false;
};

// Fails only without a room, and then nothing was allocated and live is still false, so a caller
// may return without FreeFinder. After a true result the caller owns the data and must free it.
bool FillFinder(KGAMEDATA* game, Finder* f, GameRoom* room, Unit* source, u32 flags, i32 x, i32 y, i32 radius) {
  if (!room) return false;
  f->filter.dwFlags = flags;
  f->filter.pSource = source;
  f->filter.nX = x;
  f->filter.nY = y;
  f->filter.nRadius = radius;
  UnitFindAllocData(game->pMemPool, &f->data, room, x, y, radius, nullptr, &f->filter);
  f->live = true;
  UnitFindCullRange(&f->data);
  return true;
}

// Clearing live makes a second call do nothing instead of freeing the data twice.
void FreeFinder(Finder* f) {
  if (f->live) UnitFindFreeData(&f->data);
  f->live = false;
}

}  // namespace

// ---- damage ----

void SkillsApplyDamageToUnit(KGAMEDATA* game, Unit* attacker, Unit* unit, DamageRecord* record) {
  if (!game || !attacker || !unit || !record) return;
  // A missile's hit is credited to its owner from here on: the block roll, the modifiers and the
  // damage all see the owner. A missile without an owner stays the attacker.
  if (attacker->eType == UNIT_MISSILE)
    if (Unit* owner = SUnitGetOwner(game, attacker)) attacker = owner;
  // No result flags means that the hit roll landed nothing, so neither damage nor a hit result
  // follows.
  if (record->wResultFlags == 0) return;
  const i32 d = SUnitDmgRollBlock(game, attacker, unit, 1, 0);
  for (const auto& row : kDefence)
    if (d & row.bit) record->wResultFlags |= row.flag;
  // Any defence bit cancels the hit, even one that has no row in kDefence. A dodge thus adds
  // DMG_RESULT_DODGE and drops DMG_RESULT_HIT: the damage is skipped, but the hit result below
  // still runs and sees the dodge.
  if (d) record->wResultFlags &= static_cast<u16>(~DMG_RESULT_HIT);
  // This must follow the defence roll, since a blocked or dodged hit may not gain the get-hit
  // flag.
  if ((record->wResultFlags & DMG_RESULT_HIT) && !UnitHasState(unit, kStateNoGetHit))
    record->wResultFlags |= DMG_RESULT_GETHIT;
  MonsterModifiersOnHit(game, attacker, unit, record);
  // The hit bit is read again here, after the modifiers were handed the record, and not kept from
  // before that call.
  if (record->wResultFlags & DMG_RESULT_HIT) SUnitDmgApplyDamage(game, attacker, unit, 1, record);
  SUnitDmgApplyHitResult(game, attacker, unit, record);
}

i32 SkillsDamageUnitsInRadius(KGAMEDATA* game, Unit* source, i32 x, i32 y, i32 radius, DamageRecord* record,
                              u32 filter) {
  if (!record) return 1;
  struct Arg {
    const DamageRecord* record;
  } arg{record};
  SkillsForEachUnitInRadius(
      game, source, x, y, radius, filter ? filter : SKILLS_FILTER_HOSTILE,
      [](SkillsRadiusContext* c, Unit* u) {
        // Each unit gets its own copy because SkillsApplyDamageToUnit writes to the result flags.
        // With a shared record, one unit's block would clear the hit bit for the units after it.
        DamageRecord copy = *static_cast<Arg*>(c->pArgument)->record;
        SkillsApplyDamageToUnit(c->pGame, c->pSource, u, &copy);
        return 1;
      },
      &arg, 0);
  return 1;
}

// When resultFlags holds the landing bit 0x1, the flags are taken as they are and no roll is made.
// Otherwise the roll decides, and the extra flags join only a hit: with 0x20 passed in, a hit
// returns the roll's flags plus 0x20, a miss the roll's flags alone.
u16 SkillsRollHitWithFlags(KGAMEDATA* game, Unit* attacker, Unit* defender, u16 resultFlags, i32 toHit,
                           DamageRecord* result, i32 flag) {
  u16 flags = resultFlags;
  if (!(resultFlags & kResultFlagsLand)) {
    flags = SUnitDmgRollHit(game, attacker, defender, toHit, flag);
    if (flags & DMG_RESULT_HIT) flags |= resultFlags;
  }
  if (result) result->wResultFlags = flags;
  return flags;
}

// Looks the row up by skill id when the caller has none. If there is no row at all, the flags are
// 0 and an ordinary roll is still made. The to-hit value is computed only when
// SkillsRollHitWithFlags will use it.
u16 SkillsRollSkillHit(KGAMEDATA* game, Unit* attacker, Unit* defender, const SkillsRecord* row, i32 skillId,
                       i32 level, DamageRecord* result, i32 flag) {
  if (!row) row = DataTablesGetSkillsRecord(skillId);
  const u16 flags = row ? static_cast<u16>(row->nResultFlags) : 0;
  const i32 toHit = flags & kResultFlagsLand ? 0 : SkillsGetToHit(attacker, skillId, level);
  return SkillsRollHitWithFlags(game, attacker, defender, flags, toHit, result, flag);
}

// ---- around the target point ----

i32 SkillsForEachUnitAroundTarget(KGAMEDATA* game, u32 filter, Unit* source, i32 radius,
                                  SkillsTargetCallback callback, void* context) {
  // The result tells whether the search ran, not whether a unit matched: it is 1 even when the
  // callback was not called once.
  if (!game || !source || !callback) return 0;
  i32 x = 0, y = 0;
  if (!SkillsGetTargetPoint(game, source, &x, &y)) return 0;
  GameRoom* home = UnitGetRoom(source);
  GameRoom* room = home ? RoomFindContainingPoint(home, x, y) : nullptr;
  if (!room) return 0;
  // Squares are kept in 64 bits, as a radius of 50000 already gives 2,500,000,000, more than an
  // i32 holds.
  const i64 r2 = i64{radius} * radius;
  GameRoom** near = nullptr;
  u32 count = 0;
  DungeonGetAdjacentRooms(room, &near, &count);
  auto visit = [&](GameRoom* r) {
    // Filter bit 0x2000 leaves out town rooms, the target point's own room included.
    if (!r || ((filter & 0x2000) && DungeonIsTownRoom(r))) return;
    RoomCoords c{};
    DungeonGetRoomCoords(r, &c);
    // Drops rooms whose rectangle misses the square around the point before their units are
    // walked. With x 100 and radius 10, a room starting at 60 with size 30 ends at 90 and is
    // skipped, since its far edge is exclusive.
    if (i64{c.nGameX} + c.nSizeGameX <= i64{x} - radius || c.nGameX > i64{x} + radius ||
        i64{c.nGameY} + c.nSizeGameY <= i64{y} - radius || c.nGameY > i64{y} + radius)
      return;
    // The next link is read after the callback returns, so a callback must leave the visited unit
    // allocated and in this room's list.
    for (Unit* u = *DungeonGetRoomUnitList(r); u; u = u->ptRoomNext) {
      const i64 dx = i64{UnitGetX(u)} - x, dy = i64{UnitGetY(u)} - y;
      if (dx * dx + dy * dy > r2 || !SkillsAuraFilterMatches(source, u, filter)) continue;
      callback(u, context);
    }
  };
  visit(room);
  // The adjacent list may name the room itself; skipping it there keeps its units from being
  // visited twice.
  for (u32 i = 0; i < count; ++i)
    if (near[i] != room) visit(near[i]);
  return 1;
}

// ---- the unit finders ----

UnitFindData* SkillsAllocUnitFind(KGAMEDATA* game, Unit* source, i32 x, i32 y, i32 radius) {
  // The point's room is searched for starting at the source's room, so a source outside any room
  // gives null. A finder that is returned belongs to the caller and goes back through
  // SkillsFreeUnitFind.
  GameRoom* home = source ? UnitGetRoom(source) : nullptr;
  if (!game || !home) return nullptr;
  GameRoom* room = RoomFindContainingPoint(home, x, y);
  if (!room) return nullptr;
  auto* f = static_cast<Finder*>(MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(Finder)));
  if (!f) return nullptr;
  // The pool returns raw memory, so the Finder is constructed in place before FillFinder writes to
  // it.
  new (f) Finder{};
  FillFinder(game, f, room, source, kFinderFilter, x, y, radius);
  return &f->data;
}

// Takes only pointers from SkillsAllocUnitFind, with the same game, as the memory returns to that
// game's pool. The inner data is released first because it lives inside the block freed last.
void SkillsFreeUnitFind(KGAMEDATA* game, UnitFindData* finder) {
  if (!game || !finder) return;
  // The data is the finder's first member.
  auto* f = reinterpret_cast<Finder*>(finder);
  FreeFinder(f);
  MEM_POOL_FREE(game->pMemPool, f);
}

void SkillsForEachUnitNearTargetPoint(KGAMEDATA* game, Unit* source, void* argument, i32 size,
                                      void (*callback)(Unit* unit, void* argument)) {
  // A missing callback halts the program, whereas a missing game, source, room or target point
  // just ends the call without a visit.
  if (!callback) ERROR_HALT(__LINE__);
  i32 x = 0, y = 0;
  if (!game || !source || !SkillsGetTargetPoint(game, source, &x, &y) || !UnitGetRoom(source)) return;
  Finder f;
  if (!FillFinder(game, &f, RoomFindContainingPoint(UnitGetRoom(source), x, y), source, kFinderFilter, x, y, size))
    return;
  for (i32 i = 0; i < f.data.nCount; ++i) callback(f.data.phUnitsArray[i], argument);
  FreeFinder(&f);
}

void SkillsRunRangeRequest(KGAMEDATA* game, SkillsRangeRequest* r) {
  if (!r || !r->pfnCallback) ERROR_HALT(__LINE__);
  if (!game || !r->pSource || !UnitGetRoom(r->pSource)) return;
  // A radius of 0 is no empty search: it asks for the radius given by the skill's parameters at
  // this level.
  const i32 radius = r->nRadius ? r->nRadius : SkillsGetParam12ByLevel(r->nSkill, r->nLevel);
  Finder f;
  if (!FillFinder(game, &f, RoomFindContainingPoint(UnitGetRoom(r->pSource), r->nX, r->nY), r->pSource,
                  r->dwFlags, r->nX, r->nY, radius))
    return;
  for (i32 i = 0; i < f.data.nCount; ++i) r->pfnCallback(f.data.phUnitsArray[i], r->nLevel, r->nArgument);
  FreeFinder(&f);
}

void SkillsForEachUnitInSkillRange(KGAMEDATA* game, u32 flags, i32 x, i32 y, Unit* source, i32 skillId, i32 level,
                                   SkillsRangeCallback callback) {
  // The two zeros are the radius and the argument, so the skill's own radius is used and the
  // callback gets 0 as its last value.
  SkillsRangeRequest r{flags, source, skillId, x, y, 0, level, 0, callback};
  SkillsRunRangeRequest(game, &r);
}

// Returns the first usable corpse in the finder's order, which need not be the nearest. The value
// n only decides whether to search; the radius is kCorpseRadius for any n above 0.
Unit* SkillsFindCorpseNear(KGAMEDATA* game, Unit* unit, i32 n) {
  if (!game || !unit || n <= 0 || !UnitGetRoom(unit)) return nullptr;
  Finder f;
  const i32 x = UnitGetX(unit), y = UnitGetY(unit);
  if (!FillFinder(game, &f, UnitGetRoom(unit), unit, kCorpseFilter, x, y, kCorpseRadius)) return nullptr;
  Unit* found = nullptr;
  for (i32 i = 0; i < f.data.nCount && !found; ++i)
    if (MonsterIsUsableCorpseEx(f.data.phUnitsArray[i])) found = f.data.phUnitsArray[i];
  FreeFinder(&f);
  return found;
}

// ---- pets ----

namespace {

// The one summon an owner keeps linked: a monster keeps it in its own data,
// a player beside its pets. The one before is ended as the new one comes.
void ReplaceLinkedSummon(KGAMEDATA* game, Unit* owner, Unit* pet) {
  const bool player = owner->eType == UNIT_PLAYER;
  if (!player && owner->eType != UNIT_MONSTER) return;
  const u32 id = player ? PlayerPetsGetLinkedSummon(owner) : SUnitGetLinkedMonsterId(owner);
  // An id of 0 means no link, and the new pet's own id is passed over so that the pet just made is
  // not ended here. An old unit that no longer exists is not found and needs no ending.
  if (Unit* old = id && id != pet->dwUnitId ? SUnitFindUnit(game, UNIT_MONSTER, id) : nullptr) {
    if (old->dwFlagsEx & kFlagExRemoveAtOnce) {
      SUnitRemove(game, old);
    } else {
      // The mark is set before the kill, so code that runs during the death can already see it.
      old->dwFlags |= kFlagKilledAsReplaced;
      SUnitDmgKillUnit(game, old, owner, 1);
    }
  }
  // The new id is written last, so nothing that happens while the old summon ends can overwrite
  // it.
  if (player)
    PlayerPetsSetLinkedSummon(owner, pet->dwUnitId);
  else
    SUnitSetLinkedMonsterId(owner, pet->dwUnitId);
}

}  // namespace

// Spawns the monster, marks it, links it to its owner and starts its AI. Without
// PET_CREATE_AT_POINT the coordinates in the params are ignored in favour of the owner's target
// point. A failure before the spawn leaves the earlier linked summon alive, as that is replaced
// only once a new pet exists.
Unit* SkillsCreatePet(KGAMEDATA* game, PetCreateParams* p) {
  if (!game || !p || !p->hOwner) return nullptr;
  Unit* owner = p->hOwner;
  i32 x = p->nX, y = p->nY;
  if (!(p->dwFlags & PET_CREATE_AT_POINT) && !SkillsGetTargetPoint(game, owner, &x, &y)) return nullptr;
  GameRoom* home = UnitGetRoom(owner);
  GameRoom* room = home ? RoomFindContainingPoint(home, x, y) : nullptr;
  if (!room) return nullptr;
  const u32 mode = static_cast<u32>(p->nMode);
  Unit* pet = MonsterSpawnAt(game, room, x, y, p->nMonster, mode, -1, kPetSpawnFlags);
  if (!pet && !(p->dwFlags & PET_CREATE_NO_RETRY)) pet = MonsterSpawnAt(game, room, x, y, p->nMonster, mode, 4, kPetSpawnFlags);
  // MONSTER_SPAWN_FITS is a marker and not a pet, so it has to be sorted out before the first
  // access through the pointer.
  if (!pet || pet == MONSTER_SPAWN_FITS) return nullptr;
  if (!(p->dwFlags & PET_CREATE_UNMARKED)) pet->dwFlags |= kFlagSummoned;
  if (p->dwFlags & PET_CREATE_REPLACE_LINKED) ReplaceLinkedSummon(game, owner, pet);
  // The limit passed on is at least 1, even when nPetMax is 0 or negative.
  if (owner->eType == UNIT_PLAYER) PlayerPetsAddPet(game, owner, pet, p->nPetType, std::max(p->nPetMax, 1));
  pet->dwFlags |= kFlagPet;
  AiGeneralSetOwner(game, pet, owner->dwUnitId, owner->eType, 0, 0);
  if (UnitHasState(pet, kStateNoGetHit)) ERROR_HALT(__LINE__);
  if (auto* d = static_cast<MonsterData*>(pet->uTypeData)) MonsterAIAssign(game, pet, d->pAiControl, p->nAiParam);
  MonsterRescheduleEvents(game, pet);
  // Follows the reschedule so that think events queued by it are dropped as well. One think event
  // remains, 25 frames ahead: a pet made in frame 1000 gets it in frame 1025.
  EventRemoveUnitEventsOfType(game, pet, kAiThinkEvent, 0);
  EventAddToUnit(game, pet, kAiThinkEvent, game->nFrame + kFirstThinkDelay, 0, 0);
  return pet;
}

// Asks twice: the first lookup accepts row 0, the second is for monsters only and takes row 0 as
// none. A row without a monster record is refused in both, and -1 means nothing to summon.
i32 SkillsGetSummonMonster(Unit* unit, i32 skillId, i32, i32* mode) {
  if (!unit) return -1;
  const i32 row = MonsterGetSpawnInfo(unit, 0, skillId, 0, mode, nullptr, nullptr);
  if (row >= 0 && DataTablesGetMonStatsRecord(row)) return row;
  if (unit->eType != UNIT_MONSTER) return -1;
  const i32 own = MonsterGetSpawnInfo(unit, 1, skillId, 0, mode, nullptr, nullptr);
  return own > 0 && DataTablesGetMonStatsRecord(own) ? own : -1;
}

BOOL SkillsCanOverrideMonsterAi(Unit* monster, i32 row) {
  if (!monster || monster->eType != UNIT_MONSTER) return 0;
  const MonStatsRecord* stats = DataTablesGetMonStatsRecord(static_cast<i32>(monster->dwClassId));
  if (stats && stats->wBaseId == kOverrideRefusingBase && UnitHasState(monster, kStateOverrideRefused)) return 0;
  return AiTaticsCanEnterState(monster, row);
}

void SkillsDetachFromMaster(Unit* monster) {
  if (!monster || monster->eType != UNIT_MONSTER) return;
  u32 id = 0, type = 0;
  AiGeneralGetOwnerRef(monster, &id, &type);
  if (type != UNIT_MONSTER) return;
  // A monster that is its own owner leads the group, so the group is disbanded; otherwise it just
  // leaves its leader.
  if (id == monster->dwUnitId)
    AiGeneralDisband(monster);
  else
    AiGeneralLeaveLeader(monster);
}

// Takes the highest limit among the type's known skills, not their sum: formulas giving 3 and 5
// yield 5. A known skill counts for at least 1, and 0 means that the player knows none of them.
i32 SkillsGetPetMax(Unit* player, i32 type) {
  if (!player || player->eType != UNIT_PLAYER || !player->pSkills || !sgtDataTables.ptPetType) return 0;
  if (type <= 0 || type >= sgtDataTables.nNumPetType) return 0;
  const PetTypeRecord& pets = sgtDataTables.ptPetType[type];
  // The table's count is held to the array's size, so the loop cannot read past awPetSkills.
  const i32 listed = std::clamp(pets.nNumPetSkills, 0, static_cast<i32>(MAX_PET_SKILLS));
  i32 most = 0;
  for (i32 i = 0; i < listed; ++i) {
    const i32 id = pets.awPetSkills[i];
    const SkillsRecord* listedRow = DataTablesGetSkillsRecord(id);
    const i32 level = listedRow ? SkillsGetUnitSkillLevel(player, id) : 0;
    if (level <= 0) continue;
    i32 length = 0;
    const bool formula = DataTablesGetSkillCode(listedRow->nPetmax, &length) && length > 0;
    most = std::max({most, 1, formula ? SkillsEvalCalc(player, listedRow->nPetmax, id, level) : 1});
  }
  return most;
}

void SkillsRefreshPetMax(KGAMEDATA* game, Unit* player, i32 skillId) {
  if (!player || player->eType != UNIT_PLAYER || !player->pSkills) return;
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!row || !sgtDataTables.ptPetType) return;
  // The column is a signed byte in the table.
  const i32 type = static_cast<i8>(row->nPettype);
  // A stored 255 became -1 in the cast and is refused here together with 0.
  if (type <= 0 || type >= sgtDataTables.nNumPetType) return;
  // The limit is worked out over the whole pet type, because another skill of the same type may
  // allow more than this one.
  PlayerPetsSetMax(game, player, type, SkillsGetPetMax(player, type));
}

void SkillsRestartMode(Unit* unit, i32 percent) {
  if (!unit || !unit->pGame) return;
  SUnitRescheduleModeEventsByPercent(unit->pGame, unit, percent);
}

i32 SkillsStartMeleeNow(KGAMEDATA* game, Unit* unit, Unit* target) {
  if (!game || !unit || !target) ERROR_HALT(__LINE__);
  unit->dwMode = 1;
  UnitSetUsedSkill(unit, nullptr);
  if (unit->eType == UNIT_PLAYER) {
    StartModeID(game, unit, 0, PLRMODE_ATTACK1, target->eType, target->dwUnitId, 1);
  } else if (unit->eType == UNIT_MONSTER) {
    MonsterModeRequest r{};
    MonsterModeFillRequest(&r, 4, unit, target, 0, 0);
    MonsterModeSet(game, &r, 0);
  }
  return 1;
}

// ---- items ----

Unit* SkillsCreateItemNearUnit(KGAMEDATA* game, Unit* unit, u32 itemCode, i32 flag) {
  if (!game || !unit || !UnitGetRoom(unit)) return nullptr;
  i32 classId = -1;
  if (!DataTablesGetItemsRecordFromCode(itemCode, &classId) || classId < 0) return nullptr;
  WorldPoint p{UnitGetX(unit), UnitGetY(unit)};
  WorldPoint at{};
  GameRoom* room = ItemsFindDropCoord(UnitGetRoom(unit), &p, &at, 1, 0);
  if (!room) return nullptr;
  ItemCreateParams params{};
  params.hSource = unit;
  params.hGame = game;
  params.nItemLevel = ItemsGetSourceLevel(unit, 0);
  params.nClassId = classId;
  params.nQuality = kItemQuality;
  params.nMode = ITEM_MODE_ON_GROUND;
  params.nX = at.nX;
  params.nY = at.nY;
  // The room comes from the drop search together with the point, so the two match even if the free
  // spot lies outside the unit's own room.
  params.hRoom = room;
  params.wCreateFlags = SUNIT_CREATE_PLACE;
  params.wItemFormat = ItemsGetGameFormat(game);
  params.dwCreateFlags = static_cast<u32>(flag);
  return ItemsCreateItem(game, &params, 0);
}

// ---- skills cast by items and hooks ----

namespace {

constexpr i32 kFlagItemCheckStart = 33;
constexpr i32 kItemTargetSelf = 1;

bool CanCast(Unit* caster, const SkillsRecord* row) {
  return caster && caster->pGame && row && row->nItemEffect > 0 && !UnitHasState(caster, kStateNoGetHit);
}

i32 CastNow(KGAMEDATA* game, Unit* caster, const SkillsRecord* row, i32 skillId, i32 level, i32 fromItem) {
  // Bit 33 is bit 1 of byte 4. When it is set, the skill's start step must succeed before the do
  // step; when it is clear, the start step is left out.
  if ((row->abFlags[kFlagItemCheckStart / 8] >> (kFlagItemCheckStart % 8)) & 1)
    if (!SkillsStartSkill(game, caster, skillId, level, 1)) return 0;
  SkillsDoSkill(game, caster, skillId, level, 0, 1, fromItem);
  return 1;
}

}  // namespace

// Points the caster at the aim for the length of the cast, then restores the earlier target
// whether or not the cast worked. The message goes out only after a cast and names the real aim,
// which is the caster itself for a self-targeting row.
i32 SkillsCastItemSkillOnUnit(Unit* caster, i32 skillId, i32 level, Unit* target, i32 fromItem) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!target || !CanCast(caster, row)) return 0;
  KGAMEDATA* game = caster->pGame;
  auto* path = static_cast<UnitPath*>(caster->hPath);
  Unit* before = path ? PathGetTargetUnit(path) : nullptr;
  Unit* aim = row->nItemTarget == kItemTargetSelf ? caster : target;
  if (path) UnitSetTargetUnit(caster, aim);
  const i32 cast = CastNow(game, caster, row, skillId, level, fromItem);
  if (path) UnitSetTargetUnit(caster, before);
  if (cast)
    SUnitMsgQueueSkillOnUnit(caster, static_cast<u32>(skillId), static_cast<u8>(level), static_cast<u8>(aim->eType),
                             aim->dwUnitId, static_cast<u8>(fromItem));
  return cast;
}

i32 SkillsCastItemSkillAt(Unit* caster, i32 skillId, i32 level, i32 x, i32 y, i32 fromItem) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!CanCast(caster, row)) return 0;
  KGAMEDATA* game = caster->pGame;
  if (auto* path = static_cast<UnitPath*>(caster->hPath)) {
    // The unit target is cleared before the point is set, so an earlier target unit does not
    // remain beside the new point. The point stays on the path after the cast.
    UnitSetTargetUnit(caster, nullptr);
    PathSetTargetCoords(path, x, y);
  }
  const i32 cast = CastNow(game, caster, row, skillId, level, fromItem);
  if (cast)
    SUnitMsgQueueSkillAtPoint(caster, static_cast<u32>(skillId), static_cast<u8>(level), static_cast<u16>(x),
                              static_cast<u16>(y), static_cast<u8>(fromItem));
  return cast;
}
