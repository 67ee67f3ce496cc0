/*
 * Serves other systems with three jobs built on one random helper. A raised monster gets its mode
 * and used skill, a unit gets a free point written to its path, and AiTrapHit takes a damage range
 * from the victim's life, has AiTrapDamageRoll scale it and applies the result as a damage record.
 * Rolls advance the seed of the unit or object passed in, so adding or reordering one changes the
 * later results.
 */
#include "VqGame/Ai/AiSkillTargets.h"

#include <algorithm>
#include <atomic>

#include "Corbel/Src/LogManager.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

constexpr i32 kModes = 16;
constexpr i32 kStatLife = 6, kStatLevel = 12, kStatDefense = 31, kStatDexterity = 2;
constexpr i32 kStateNoHit = 54;
constexpr u16 kFootprintMask = 0x3C01;
constexpr u32 kHitNoPhysical = 0x1, kHitNoLeech = 0x4;

std::atomic<bool> gSaidNoDamage{false};

// A range of 0 or less gives 0 and leaves the seed untouched, as for a level 0 unit.
i32 Roll(Unit* u, i32 n) { return n > 0 ? static_cast<i32>(SeedRoll(&u->tSeed, n)) : 0; }

}  // namespace

i32 AiGetResurrectMode(Unit* monster, BOOL flag) {
  if (!flag || !monster || monster->eType != UNIT_MONSTER) return 1;
  const MonStats2Record* row = DataTablesGetMonStats2Record(static_cast<i32>(monster->dwClassId));
  if (!row) return 1;
  if (row->wResurrectSkill < sgtDataTables.nNumSkills && monster->pSkills)
    if (Skill* s = SkillsGetUnitSkill(monster, row->wResurrectSkill)) SkillsSetUsedSkillOfList(monster->pSkills, s);
  return row->nResurrectMode < kModes ? row->nResurrectMode : 1;
}

BOOL AiPickRandomNearbyPoint(KGAMEDATA* game, Unit* unit) {
  GameRoom* room = unit ? UnitGetRoom(unit) : nullptr;
  auto* path = unit ? static_cast<UnitPath*>(unit->hPath) : nullptr;
  if (!game || !room || !path) return 0;
  for (i32 i = 0; i < 10; ++i) {
    const i32 x = UnitGetX(unit) + Roll(unit, 40) - 20, y = UnitGetY(unit) + Roll(unit, 40) - 20;
    GameRoom* at = RoomFindContainingPoint(room, x, y);
    // An unusable point costs one of the ten tries; the path's target stays as it was until a
    // point passes.
    if (!at || CollisionTestBySize(at, x, y, 1, kFootprintMask)) continue;
    PathSetTargetCoords(path, x, y);
    return 1;
  }
  return 0;
}

i32 AiTrapDamageRoll(Unit* object, i32 min, i32 max) {
  const ObjectsRecord* row = object ? DataTablesGetObjectsRecord(static_cast<i32>(object->dwClassId)) : nullptr;
  if (!row || row->nDamage == 0 || min > max) {
    // A table row of no damage deals none rather than stopping the game.
    if (!gSaidNoDamage.exchange(true))
      LogPrintf("[AiTrapDamageRoll] object class %d: no trap damage (Damage %d, %d..%d)",
                object ? static_cast<i32>(object->dwClassId) : -1, row ? row->nDamage : -1, min, max);
    return 0;
  }
  // With Damage 50 and a range of 100..400 the roll is 100..655 and the result 50..327; the
  // product is taken in 64 bits so that the cap sees its true value.
  const i64 roll = min + static_cast<i64>(Roll(object, max - min + 256));
  return static_cast<i32>(std::min<i64>(row->nDamage * roll / 100, 0x7FFFFFFF));
}

BOOL AiTrapHit(KGAMEDATA* game, Unit* object, Unit* unit, i32 kind) {
  if (!game || !object || !unit || (unit->eType != UNIT_PLAYER && unit->eType != UNIT_MONSTER)) return 0;
  GameRoom* room = UnitGetRoom(unit);
  if (!room || DungeonIsTownRoom(room) || SUnitIsDead(unit)) return 0;
  const i32 life = StatsGetUnitStat(unit, kStatLife, 0);
  // Low life still gives a valid range: life 5 gives low 1 and high 2.
  const i32 low = std::max(1, life / 32), high = std::max(low + 1, life / 8);
  const i32 level = StatsGetUnitStat(unit, kStatLevel, 0);
  const i32 v = (Roll(object, level / 4 + level)) % 256;
  // Level 40, dexterity 4, defense 20 and v 45 give 2 * (45 - 40 - 10) - 20 + 125 = 95. The floor
  // is 65, and from 100 up the hit is certain.
  const i32 chance = std::max(65, 2 * (v - level - 5 * (StatsGetUnitStat(unit, kStatDexterity, 0) / 2)) -
                                      StatsGetUnitStat(unit, kStatDefense, 0) + 125);
  if (Roll(object, 100) >= chance) return 0;
  const i32 damage = AiTrapDamageRoll(object, low, high);
  if (damage == 0) return 0;
  DamageRecord r{};
  switch (kind) {
    case 1: r.nFire = damage, r.dwHitClass = 0x20; break;
    case 2: r.nLigt = damage, r.dwHitClass = 0x40; break;
    case 3: r.nCold = damage, r.dwHitClass = 0x30; break;
    default: return 0;
  }
  r.bHitClassSet = 1;
  r.dwHitFlags = kHitNoPhysical | (UnitHasState(unit, kStateNoHit) ? 0 : kHitNoLeech);
  SUnitDmgApplyDamage(game, object, unit, 1, &r);
  return 1;
}
