/*
 * Decides what a server missile does when it strikes a unit or, with a null unit, when it meets a
 * wall or runs out of flight. A handler reads the missile's table row and often its skill, acts
 * through the helpers at the top (blasts, sub-missiles, states, healing), then returns kEnd,
 * kDamage, both, kIgnore or 0 to say whether the missile ends and whether the struck unit still
 * takes its damage. State that must outlast one call lives in the missile's user values, which
 * hold hop counts, unit ids, end frames or flag bits depending on the handler. Where skill numbers
 * are needed the owner is usually the source, so many handlers end the missile when it has no
 * owner.
 */
#include "VqGame/MISSILES/MissHit.h"

#include <algorithm>

#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/Monsters/Monsters.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/MissileData.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MISSILES/MissDo.h"
#include "VqGame/MISSILES/MissMode.h"
#include "VqGame/MISSILES/MissSpawn.h"
#include "VqGame/MISSILES/Missiles.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/MONSTER/MonsterSpawn.h"
#include "VqGame/MONSTER/MonsterTakeOver.h"
#include "VqGame/SKILLS/SkillAssassin.h"
#include "VqGame/SKILLS/SkillBar.h"
#include "VqGame/SKILLS/SkillDruid.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitTarget.h"
#include "VqGame/QUESTS/A5Scripts.h"
#include "VqGame/QUESTS/Quests.h"

namespace {

constexpr i32 kEnd = MISSILE_HIT_END, kDamage = MISSILE_HIT_DAMAGE, kIgnore = MISSILE_HIT_IGNORE;
// Saturates instead of wrapping, so a large level-scaled sum stays at the i32 limit and keeps its
// sign.
i32 Clamp32(i64 v) { return static_cast<i32>(std::clamp<i64>(v, INT32_MIN, INT32_MAX)); }
constexpr i32 kEndDamage = kEnd | kDamage;
constexpr i32 kStatLife = 6, kStatMaxLife = 7, kStatMana = 8, kStatLevel = 12;
constexpr i32 kStatColdLength = 56, kStatColdStop = 134;
constexpr i32 kStatePassOwner = 13;
constexpr u32 kSeekerFilter = 0xA783;
// Differs from kSeekerFilter only in bit 0x100, which is clear here.
constexpr u32 kSeekerFilterDamage = 0xA683;
constexpr u32 kChainFilter = 0x88583;
constexpr u16 kWall = 0x4;
constexpr u32 kObjectType = 2;

// Gives null for a null missile; the handlers test the row before using its columns.
const MissilesRecord* RowOf(Unit* m) {
  return m ? DataTablesGetMissileRecord(static_cast<i32>(m->dwClassId)) : nullptr;
}
const SkillsRecord* SkillOf(Unit* m) { return DataTablesGetSkillsRecord(MissileGetSkill(m)); }
i32 Sub(u16 column) { return MissSrvRowOf(column); }
// The cast makes an empty column of 0xFFFF read as -1. Column value 0 passes here if it maps to a
// row, whereas SubMissiles skips 0.
bool Has(u16 column) { return static_cast<i16>(column) >= 0 && Sub(column) >= 0; }
UnitPath* PathOf(Unit* u) { return u ? static_cast<UnitPath*>(u->hPath) : nullptr; }
// Evaluates with the owner as the unit, so the owner's own values feed the formula; a missile
// without an owner stands in for it.
i32 Calc(KGAMEDATA* game, Unit* m, i32 calc) {
  Unit* owner = SUnitGetOwner(game, m);
  return SkillsEvalCalc(owner ? owner : m, calc, MissileGetSkill(m), MissileGetLevel(m));
}
i32 Level(Unit* m) { return MissileGetLevel(m); }

// "sHitPar1", or the skill column (at least 1) when below 1.
i32 RadiusOr(KGAMEDATA* game, Unit* m, i32 par, i32 calc) {
  // A par of 7 goes straight to the clamp. A par of 0 with a calc of -3, or with no skill at all,
  // gives a radius of 1 before the clamp, so a blast has some reach even with empty columns.
  if (par >= 1) return MissSrvClampRadius(par);
  const SkillsRecord* skill = SkillOf(m);
  return MissSrvClampRadius(std::max(skill ? Calc(game, m, calc) : 0, 1));
}
i32 AuraRadius(KGAMEDATA* game, Unit* m) {
  const MissilesRecord* row = RowOf(m);
  const SkillsRecord* skill = SkillOf(m);
  // The -1 is never evaluated, because RadiusOr tests the skill again before it calls Calc.
  return RadiusOr(game, m, row ? row->nSHitPar1 : 0, skill ? skill->nAurarangecalc : -1);
}

// The record applied around the missile; the number of units damaged.
i32 Explode(KGAMEDATA* game, Unit* m, DamageRecord* record, i32 radius) {
  const MissilesRecord* row = RowOf(m);
  Unit* owner = SUnitGetOwner(game, m);
  if (!row) return 0;
  // The row's flags are added to those the builder already set, not put in their place.
  record->dwHitFlags |= static_cast<u32>(row->nHitFlags);
  record->wResultFlags |= static_cast<u16>(row->nResultFlags);
  Unit* source = owner ? owner : m;
  // Counted before any damage is dealt, so units that die in the blast are still in the result.
  const i32 n = SkillsCountUnitsInRadius(game, source, UnitGetX(m), UnitGetY(m), radius, SKILLS_FILTER_HOSTILE);
  if (n > 0) SkillsDamageUnitsInRadius(game, source, UnitGetX(m), UnitGetY(m), radius, record, 0);
  return n;
}
i32 ExplodeFull(KGAMEDATA* game, Unit* m, Unit* unit, i32 radius) {
  DamageRecord record{};
  MissileSrvBuildDamage(game, SUnitGetOwner(game, m), m, unit, &record);
  return Explode(game, m, &record, radius);
}
i32 ExplodeElement(KGAMEDATA* game, Unit* m, Unit* unit, i32 radius) {
  DamageRecord record{};
  MissileSrvBuildElementDamage(game, m, unit, &record);
  return Explode(game, m, &record, radius);
}

MissileCreateParams From(KGAMEDATA* game, Unit* m, i32 row, u32 flags) {
  return MissSrvParamsFrom(game, m, row, flags);
}
Unit* AtPoint(KGAMEDATA* game, Unit* m, i32 row) { return MissSrvCreateAtPoint(game, m, row); }

// Makes a missile for each filled sub-missile column and returns the caller's result unchanged;
// only a missing row overrides it with kEnd.
i32 SubMissiles(KGAMEDATA* game, Unit* m, Unit* unit, i32 result) {
  const MissilesRecord* row = RowOf(m);
  if (!row) return kEnd;
  for (u16 column : {row->wHitSubMissile1, row->wHitSubMissile2, row->wHitSubMissile3, row->wHitSubMissile4}) {
    if (static_cast<i16>(column) <= 0 || Sub(column) < 0) continue;
    MissileCreateParams p = From(game, m, Sub(column), 0);
    Unit* made = MissSrvCreateMissile(game, &p);
    // With "sHitPar1" set, the new missile collides with the struck unit at once instead of
    // waiting for its own flight. If that collision ends it, it must be removed here, as it would
    // otherwise live on after its hit.
    if (made && row->nSHitPar1 >= 1 && unit && MissileSrvCollide(game, made, unit, 1) == MISSILE_ENDED)
      SUnitRemove(game, made);
  }
  return result;
}

// Sends sub-missiles out along a list of offsets. The table may be null only when circle is true,
// since the offsets are then computed.
i32 CircleSpray(KGAMEDATA* game, Unit* m, const MissSrvOffset* table, i32 entries, bool circle, i32 result) {
  const MissilesRecord* row = RowOf(m);
  if (!row || !Has(row->wHitSubMissile1) || !SUnitGetOwner(game, m)) return kEnd;
  // "sHitPar1" is the stride through the offsets: 4 uses entries 0, 4, 8 and so on, so a larger
  // value makes fewer missiles. The minimum of 1 keeps the loop moving when the column is 0.
  const i32 s = std::max(row->nSHitPar1, 1);
  for (i32 i = 0; i < entries; i += s) {
    const MissSrvOffset o = circle ? MissSrvCircleOffset(i) : table[i];
    MissileCreateParams p = From(game, m, Sub(row->wHitSubMissile1), MISSILE_CREATE_TARGET_OFFSET);
    p.nTargetX = o.nX;
    p.nTargetY = o.nY;
    if (Unit* made = MissSrvCreateMissile(game, &p)) {
      // Each new missile keeps its own offset in its user values. The cast through i32 keeps the
      // sign, so -3 reads back as -3.
      MissileSetUserValue1(made, static_cast<u32>(static_cast<i32>(o.nX)));
      MissileSetUserValue2(made, static_cast<u32>(static_cast<i32>(o.nY)));
    }
  }
  return result;
}

// Rows 16 and 19: the skill's aura stats in the unit's list of the target
// state, made when missing.
i32 TargetState(KGAMEDATA* game, Unit* m, Unit* unit, i32 frames) {
  const SkillsRecord* skill = SkillOf(m);
  Unit* owner = SUnitGetOwner(game, m);
  const i32 state = skill->nAuratargetstate;
  if (state < 0 || !sgptDataTables || state >= sgptDataTables->nNumStates) return kEnd;
  TimedStateParams p{};
  p.pSource = owner;
  p.pTarget = unit;
  p.nSkill = MissileGetSkill(m);
  p.nLevel = Level(m);
  p.nDuration = frames;
  p.nStat = -1;
  p.nState = state;
  StatList* list = SkillsSetUnitStateStats(&p);
  // No list from the call above can still mean the unit has one for this state, so that one is
  // looked up and its stats are set anew.
  if (!list) list = StatsGetListWithState(unit, state);
  if (!list) return 0;
  SkillsSetAuraStatsInList(list, owner, MissileGetSkill(m), Level(m));
  UnitSetStateUpdateBit(unit, state, 1);
  return 0;
}

// Carries the arguments of Seekers to Seek through the search's untyped pointer. It lives on the
// stack of Seekers, so it must not be kept after the search returns.
struct SeekerContext {
  KGAMEDATA* game;
  Unit* missile;
  i32 row;
  i32 limit;
  i32 made;
};
i32 Seek(SkillsRadiusContext* c, Unit* unit) {
  auto* s = static_cast<SeekerContext*>(c->pArgument);
  // Once the limit is reached, further units get no missile. Only missiles really created count,
  // so a failed creation does not use up a place.
  if (s->made >= s->limit) return 0;
  MissileCreateParams p = From(s->game, s->missile, s->row, MISSILE_CREATE_TARGET_POINT);
  p.nTargetX = UnitGetX(unit);
  p.nTargetY = UnitGetY(unit);
  if (MissSrvCreateMissile(s->game, &p)) ++s->made;
  return 1;
}
// Aims one sub-missile at each matching unit in the aura radius, up to the limit. Ends with damage
// whether or not any were made.
i32 Seekers(KGAMEDATA* game, Unit* m, i32 limit, u32 defaultFilter) {
  const MissilesRecord* row = RowOf(m);
  const SkillsRecord* skill = SkillOf(m);
  if (!row || !Has(row->wHitSubMissile1) || !skill || !SUnitGetOwner(game, m)) return kEnd;
  SeekerContext s{game, m, Sub(row->wHitSubMissile1), MissSrvClampCount(limit), 0};
  // The skill's own filter wins; the caller's default applies only when that column is 0.
  const u32 filter = skill->nAurafilter ? static_cast<u32>(skill->nAurafilter) : defaultFilter;
  SkillsForEachUnitInRadius(game, m, 0, 0, AuraRadius(game, m), filter, Seek, &s, 0);
  return kEndDamage;
}

// Needs a row, which the callers check first.
i32 SpreadCount(KGAMEDATA* game, Unit* m) {
  const MissilesRecord* row = RowOf(m);
  const SkillsRecord* skill = SkillOf(m);
  // The count grows with level: "sHitPar1" 3 and "sHitPar2" 2 at level 5 give 4 * 2 + 3 = 11. A
  // result below 1 falls back to the skill's calc 4, with at least 1. The sum is 64-bit and capped
  // before it is narrowed, so high levels cannot overflow it.
  const i64 n = i64{Level(m) - 1} * row->nSHitPar2 + row->nSHitPar1;
  if (n >= 1) return MissSrvClampCount(static_cast<i32>(std::min<i64>(n, MISS_COUNT_MAX)));
  return MissSrvClampCount(std::max(skill ? Calc(game, m, skill->nCalc4) : 0, 1));
}
// The caller must have checked the row and its first sub-missile column, as neither is tested
// here.
i32 Spread(KGAMEDATA* game, Unit* m, i32 count, bool wander) {
  const MissilesRecord* row = RowOf(m);
  MissileCreateParams p = From(game, m, Sub(row->wHitSubMissile1), MISSILE_CREATE_AT_POINT);
  // Creations here that set MISSILE_CREATE_AT_POINT also clear the origin unit; keep the two
  // together.
  p.hOrigin = nullptr;
  if (wander) p.pfnInit = MissSrvWanderInit;
  SkillsSpreadMissiles(game, count, &p);
  return kEnd;
}

// The result is held between 0 and the unit's maximum life: 900 + 256 with a maximum of 1000 gives
// 1000. Life already above the maximum also drops to it, even for an amount of 0.
void Heal(Unit* unit, i64 amount) {
  const i64 life = StatsGetUnitStat(unit, kStatLife, 0), most = StatsGetUnitStat(unit, kStatMaxLife, 0);
  // A negative maximum is raised to 0 because std::clamp needs its upper bound to be no lower than
  // its lower one.
  StatsSetUnitStat(unit, kStatLife, static_cast<i32>(std::clamp<i64>(life + amount, 0, std::max<i64>(most, 0))), 0);
}

// Starts the second leg of a bouncing missile with a fresh lifetime, toward a live target or else
// a stored point. MissSrvHitBounce has checked the row.
void Retarget(KGAMEDATA* game, Unit* m, Unit* target) {
  const MissilesRecord* row = RowOf(m);
  // A range of 50 with 2 more per level gives 50 + 5 * 2 = 60 frames at level 6.
  const i64 frames = i64{row->nRange} + i64{Level(m) - 1} * row->nLevRange;
  const i32 f = static_cast<i32>(std::clamp<i64>(frames, INT16_MIN, INT16_MAX));
  MissileSetTotalFrames(m, f);
  // The current frame counts down, so it must be set back to the full total; left at 0 the missile
  // would be over at once.
  MissileSetCurrentFrame(m, f);
  UnitPath* path = PathOf(m);
  if (!path) return;
  i32 d = 0;
  if (target && !SUnitIsDead(target)) {
    PathSetTargetUnit(path, target);
    // Value 5 is bits 1 and 4: hit only the path's target, and no more turning. Value 6 below is
    // bits 2 and 4: hit whatever is met, and no more turning. MissSrvHitBounce reads these bits.
    MissileSetUserValue1(m, 5);
    d = UnitGetDistance(m, target);
  } else {
    // User value 2 packs a signed offset, x in the low half and y in the high half: 0xFFFE0003
    // means 3 in x and -2 in y from the missile's place.
    const u32 v = MissileGetUserValue2(m);
    const i32 x = UnitGetX(m) + static_cast<i16>(v & 0xFFFFu), y = UnitGetY(m) + static_cast<i16>(v >> 16);
    PathSetTargetCoords(path, x, y);
    MissileSetUserValue1(m, 6);
    d = UnitGetDistanceToPoint(m, x, y);
  }
  if (d < 25) PathFindPath(path, m, 0);
  (void)game;
}

}  // namespace

// Spread installs this as the init callback of wandering missiles, so it runs on the new missile
// and not on the one that hit.
void MissSrvWanderInit(Unit* missile, void*) {
  UnitPath* path = PathOf(missile);
  if (!path) return;
  // Seeding from the target x makes the wander repeatable: missiles aimed at the same x start from
  // the same seed.
  SeedInit(&missile->tSeed, static_cast<u32>(PathGetTargetX(path)));
  PathSetType(path, 10);
  // Type and distance must be set before the path is found below, since they shape that path. The
  // distance follows the lifetime in frames, cut to 0 to 255.
  PathSetMaxDistance(path, std::clamp(MissileGetTotalFrames(missile), 0, 255));
  PathFindPath(path, missile, 0);
}

// Ends without asking for direct damage even if the blast reached nobody, unlike
// MissSrvHitExplodeOrHit.
i32 MissSrvHitExplodeElement(KGAMEDATA* game, Unit* m, Unit* unit) {
  const MissilesRecord* row = RowOf(m);
  const SkillsRecord* skill = SkillOf(m);
  if (!row) return kEnd;
  ExplodeElement(game, m, unit, RadiusOr(game, m, row->nSHitPar1, skill ? skill->nCalc1 : -1));
  return kEnd;
}

i32 MissSrvHitExplode(KGAMEDATA* game, Unit* m, Unit* unit) {
  const MissilesRecord* row = RowOf(m);
  const SkillsRecord* skill = SkillOf(m);
  if (!row) return kEnd;
  ExplodeFull(game, m, unit, RadiusOr(game, m, row->nSHitPar1, skill ? skill->nCalc1 : -1));
  return kEnd;
}

i32 MissSrvHitNova(KGAMEDATA* game, Unit* m, Unit* unit) {
  const MissilesRecord* row = RowOf(m);
  // Without a sub-missile the nova is skipped, but the hit still ends the missile and does its
  // damage.
  if (!row || !Has(row->wHitSubMissile1)) return kEndDamage;
  // The nova is centred on the struck unit, or on the missile when there is none.
  MissSrvSpawnNova(game, SUnitGetOwner(game, m), unit ? unit : m, Sub(row->wHitSubMissile1), MissileGetSkill(m),
                   Level(m), row->nSHitPar1, row->nSHitPar2, row->nSHitPar3);
  return kEndDamage;
}

i32 MissSrvHitExplodeOrHit(KGAMEDATA* game, Unit* m, Unit* unit) {
  // A blast that found hostile units takes the place of the direct hit, so damage is asked for
  // only when it found none.
  return ExplodeFull(game, m, unit, AuraRadius(game, m)) > 0 ? kEnd : kEndDamage;
}

i32 MissSrvHitExplodeAtEnd(KGAMEDATA* game, Unit* m, Unit* unit) {
  // Struck units are passed through with 0; the blast waits for the call that has no unit.
  return unit ? 0 : MissSrvHitExplodeOrHit(game, m, nullptr);
}

i32 MissSrvHitSubMissilesDamage(KGAMEDATA* game, Unit* m, Unit* unit) { return SubMissiles(game, m, unit, kEndDamage); }
i32 MissSrvHitSubMissiles(KGAMEDATA* game, Unit* m, Unit* unit) { return SubMissiles(game, m, unit, kEnd); }

i32 MissSrvHitCircleSpray(KGAMEDATA* game, Unit* m, Unit*) {
  return CircleSpray(game, m, nullptr, MISS_CIRCLE_ENTRIES, true, kEndDamage);
}
i32 MissSrvHitRingWide(KGAMEDATA* game, Unit* m, Unit*) {
  return CircleSpray(game, m, MissSrvWideRingOffsets, MISS_RING8_ENTRIES, false, kEnd);
}
i32 MissSrvHitCircleSprayAtEnd(KGAMEDATA* game, Unit* m, Unit* unit) {
  // Frames still left mean the missile is in flight, so it damages and goes on; the spray comes
  // only when the countdown has reached 0.
  if (MissileGetCurrentFrame(m) != 0) return kDamage;
  return MissSrvHitCircleSpray(game, m, unit);
}

i32 MissSrvHitSpawnMonsters(KGAMEDATA* game, Unit* m, Unit*) {
  const MissilesRecord* row = RowOf(m);
  if (!row || !sgptDataTables || row->nSHitPar1 < 0 || row->nSHitPar1 >= sgptDataTables->nNumMonStats) return kEnd;
  // Counts 0 to 15 are taken as they are, so 0 spawns nothing; a value outside that range, such as
  // -1 or 16, spawns one.
  const i32 count = row->nSHitPar2 >= 0 && row->nSHitPar2 <= 15 ? row->nSHitPar2 : 1;
  for (i32 i = 0; i < count; ++i) MonsterSpawnPack(game, UnitGetRoom(m), row->nSHitPar1, UnitGetX(m), UnitGetY(m), 1);
  return kEnd;
}

// Heals the owner's pets and party allies when "sHitPar1" is set; for other units "sHitPar2"
// chooses who is hurt. With 0 both players and monsters are hurt, with 2 only demons, and with
// other values only undead. Units that do not qualify get kIgnore, so the missile does not spend
// itself on them.
i32 MissSrvHitHealOrHurt(KGAMEDATA* game, Unit* m, Unit* unit) {
  const MissilesRecord* row = RowOf(m);
  if (!row) return kEnd;
  Unit* owner = SUnitGetOwner(game, m);
  const i32 skillId = MissileGetSkill(m);
  if (unit && row->nSHitPar1 != 0 && owner &&
      (SUnitIsOwnPetForSkill(owner, unit, skillId) || SUnitIsPartyAllyForSkill(game, owner, unit, skillId))) {
    i64 heal = 0;
    if (const SkillsRecord* skill = SkillOf(m)) {
      const i64 lo = Calc(game, m, skill->nCalc1), hi = Calc(game, m, skill->nCalc2);
      // Calc results are whole points while life is kept in 256ths: 10 to 15 points become 2560
      // plus a roll over 1280. If the high end is below the low one, the roll's range is 0.
      heal = lo * 256 + SeedRoll(&m->tSeed, static_cast<i32>(std::clamp<i64>((hi - lo) * 256, 0, INT32_MAX)));
    }
    // Without a skill, or when its calcs give nothing, the amount comes from the missile's own
    // stat range instead.
    if (heal < 1) heal = MissileSrvRollStatRange(m, 21, 22, -1);
    Heal(unit, heal);
    if (row->wProgOverlay >= 1 && row->wProgOverlay != 0xFFFF) UnitSetOverlay(unit, row->wProgOverlay, 0);
    return kEnd;
  }
  if (!unit) return kIgnore;
  const i32 par2 = row->nSHitPar2;
  if (unit->eType == UNIT_PLAYER) return par2 == 0 ? kEndDamage : kIgnore;
  if (unit->eType != UNIT_MONSTER) return kIgnore;
  if (par2 == 0) return kEndDamage;
  if (par2 == 2) return MonsterIsDemon(unit) ? kEndDamage : kIgnore;
  return MonsterIsUndead(unit) ? kEndDamage : kIgnore;
}

// Never ends the missile. The one case spared from damage is the owner while it has
// kStatePassOwner.
i32 MissSrvHitPassOwner(KGAMEDATA* game, Unit* m, Unit* unit) {
  Unit* owner = SUnitGetOwner(game, m);
  if (!unit || !owner || unit != owner) return kDamage;
  return UnitHasState(owner, kStatePassOwner) ? 0 : kDamage;
}

i32 MissSrvHitDiscFill(KGAMEDATA* game, Unit* m, Unit* unit) {
  const MissilesRecord* row = RowOf(m);
  const SkillsRecord* skill = SkillOf(m);
  if (!row || !skill) return kEnd;
  if (Has(row->wHitSubMissile1)) {
    // The missile's cold stats are cleared before the disc and the blast, which both take this
    // missile as their source, so neither can read the old values from it. This happens only when
    // there is a sub-missile to spawn.
    StatsSetUnitStat(m, kStatColdLength, 0, 0);
    StatsSetUnitStat(m, kStatColdStop, 0, 0);
    MissSrvSpawnDisc(game, m, RadiusOr(game, m, row->nSHitPar1, skill->nCalc1), Sub(row->wHitSubMissile1),
                     MissilesEvalCalc(m, SUnitGetOwner(game, m), row->nSHitCalc1, -1, 0));
  }
  ExplodeElement(game, m, unit, RadiusOr(game, m, row->nSHitPar2, skill->nCalc2));
  return kEndDamage;
}

// User value 1 steers the bounce. Bit 1 limits hits to the path's target, bit 2 marks a leg that
// may turn when its frames run out, and bit 4 says the turn has been made. A missile at 2 ignores
// units on the way out, turns through Retarget at frame 0, and comes back as 5 or 6 to end with
// damage on its next valid hit.
i32 MissSrvHitBounce(KGAMEDATA* game, Unit* m, Unit* unit) {
  const MissilesRecord* row = RowOf(m);
  if (!row || DungeonIsTownRoom(UnitGetRoom(m))) return kEnd;
  const u32 word = MissileGetUserValue1(m);
  if (!unit) {
    GameRoom* room = UnitGetRoom(m);
    // With no unit struck, the missile ends if it has already turned or stands at a wall.
    // Otherwise it goes on to the checks below, which may turn it.
    if ((word & 0x4u) || (room && CollisionGetFlagsAt(room, UnitGetX(m), UnitGetY(m), kWall))) return kEnd;
  }
  UnitPath* path = PathOf(m);
  if (word & 0x1u) {
    if (unit && (!path || unit != PathGetTargetUnit(path))) return kIgnore;
  }
  if (word & 0x2u) {
    // Before the turn units are passed over; after it, with bit 4 set, the first one met ends the
    // flight with damage.
    if (MissileGetCurrentFrame(m) > 0) return (word & 0x4u) ? kEndDamage : kIgnore;
    Unit* owner = SUnitGetOwner(game, m);
    // One turn is the limit: a missile that has turned, or has no owner, ends when its frames run
    // out.
    if ((word & 0x4u) || !owner) return kEnd;
    i32 count = 0;
    Unit* next = SkillsFindNextUnitById(game, m, 0, 0, MissSrvClampRadius(row->nParam2), 3, static_cast<u32>(-1),
                                        &count);
    Retarget(game, m, next);
    // kIgnore rather than kEnd, since Retarget has just given the missile new frames to fly.
    return kIgnore;
  }
  return kEndDamage;
}

// Each hit damages its unit and, while hops remain, creates a missile of the same class toward the
// next unit.
i32 MissSrvHitChain(KGAMEDATA* game, Unit* m, Unit* unit) {
  const MissilesRecord* row = RowOf(m);
  Unit* owner = SUnitGetOwner(game, m);
  if (!row || !owner || !unit) return kEndDamage;
  const i32 hops = static_cast<i32>(MissileGetUserValue1(m));
  // User value 1 is the number of hits left, this one included. Starting at 3, the new missiles
  // carry 2 and then 1, and the one with 1 makes no more, so the chain strikes three times.
  if (hops < 2) return kEndDamage;
  i32 count = 0;
  Unit* next = SkillsFindNextUnitById(game, m, UnitGetX(m), UnitGetY(m), AuraRadius(game, m), kChainFilter,
                                      unit->dwUnitId, &count);
  // The search can give back the unit just struck; stopping here keeps the chain from hitting it
  // again at once.
  if (!next || next == unit) return kEndDamage;
  MissileCreateParams p =
      From(game, m, static_cast<i32>(m->dwClassId), MISSILE_CREATE_AT_POINT | MISSILE_CREATE_TARGET_POINT);
  p.hOrigin = nullptr;
  p.hTarget = next;
  p.nTargetX = UnitGetX(next);
  p.nTargetY = UnitGetY(next);
  if (Unit* made = MissSrvCreateMissile(game, &p)) MissileSetUserValue1(made, static_cast<u32>(hops - 1));
  return kEndDamage;
}

i32 MissSrvHitExplodeLength(KGAMEDATA* game, Unit* m, Unit* unit) {
  const MissilesRecord* row = RowOf(m);
  const SkillsRecord* skill = SkillOf(m);
  if (!row) return kEnd;
  const i32 len = row->nSHitPar2 >= 1 ? row->nSHitPar2 : (skill ? Calc(game, m, skill->nAuralencalc) : 0);
  DamageRecord record{};
  MissileSrvBuildElementDamage(game, m, unit, &record);
  // Only a positive length replaces the one the builder put in the record. This must come before
  // Explode, which deals the record's damage.
  if (len > 0) MissileSrvSetElementLength(row->nEType, &record, len);
  return Explode(game, m, &record, AuraRadius(game, m)) > 0 ? kEnd : kEndDamage;
}

i32 MissSrvHitExplodeScatter(KGAMEDATA* game, Unit* m, Unit* unit) {
  const MissilesRecord* row = RowOf(m);
  const SkillsRecord* skill = SkillOf(m);
  if (!row || !skill || !SUnitGetOwner(game, m)) return kEnd;
  // Settled before the scatter is spawned, so the new missiles have no part in the choice between
  // blast and direct hit.
  const i32 result = ExplodeFull(game, m, unit, AuraRadius(game, m)) > 0 ? kEnd : kEndDamage;
  if (Has(row->wHitSubMissile1)) {
    // The range grows with skill level: parameters 4 and 1 at level 7 give 4 + 6 * 1 = 10.
    const i64 range = i64{skill->nParam3} + i64{Level(m) - 1} * skill->nParam4;
    MissSrvSpawnScatter(m, game, Sub(row->wHitSubMissile1), static_cast<i32>(std::clamp<i64>(range, 0, INT16_MAX)),
                        std::max(row->nSHitPar2, 1));
  }
  return result;
}

i32 MissSrvHitExplodeScatterLarge(KGAMEDATA* game, Unit* m, Unit* unit) {
  const MissilesRecord* row = RowOf(m);
  if (!row) return kEnd;
  if (unit) {
    const MonStats2Record* m2 =
        unit->eType == UNIT_MONSTER ? DataTablesGetMonStats2Record(static_cast<i32>(unit->dwClassId)) : nullptr;
    // Only large monsters set off the blast. Players, objects and smaller monsters take damage
    // while the missile flies on; a null unit skips this test and explodes.
    if (!m2 || !(m2->dwFlags & MONSTATS2_LARGE)) return kDamage;
  }
  const i32 radius = AuraRadius(game, m);
  const i32 result = ExplodeFull(game, m, unit, radius) > 0 ? kEnd : kEndDamage;
  if (Has(row->wHitSubMissile1))
    MissSrvSpawnScatter(m, game, Sub(row->wHitSubMissile1), radius, std::max(row->nSHitPar2, 1));
  return result;
}

i32 MissSrvHitDropSubMissile(KGAMEDATA* game, Unit* m, Unit*) {
  const MissilesRecord* row = RowOf(m);
  if (!row || !Has(row->wHitSubMissile1) || !SUnitGetOwner(game, m)) return kEnd;
  AtPoint(game, m, Sub(row->wHitSubMissile1));
  // Returns 0, so the missile flies on and drops another on its next call.
  return 0;
}

i32 MissSrvHitTargetState(KGAMEDATA* game, Unit* m, Unit* unit) {
  const SkillsRecord* skill = SkillOf(m);
  if (!skill || !SUnitGetOwner(game, m)) return kEnd;
  if (!unit) return 0;
  // The state lasts at least 5 frames, even if the skill's calc gives less. The missile flies on
  // unless the state is invalid.
  return TargetState(game, m, unit, std::max(Calc(game, m, skill->nCalc4), 5));
}

i32 MissSrvHitTargetStateEnd(KGAMEDATA* game, Unit* m, Unit* unit) {
  const SkillsRecord* skill = SkillOf(m);
  if (!skill || !SUnitGetOwner(game, m) || !unit) return kEnd;
  // A bad state ends the missile without damage; in other cases the struck unit gets both the
  // state and the hit.
  if (TargetState(game, m, unit, std::max(Calc(game, m, skill->nAuralencalc), 5)) == kEnd) return kEnd;
  return kEndDamage;
}

// Takes over monsters that are not yet in the skill's target state. The missile passes on after a
// success and after a failure alike.
i32 MissSrvHitMonsterEffect(KGAMEDATA* game, Unit* m, Unit* unit) {
  const SkillsRecord* skill = SkillOf(m);
  Unit* owner = SUnitGetOwner(game, m);
  if (!skill || !owner) return kEnd;
  if (!unit || unit->eType != UNIT_MONSTER) return 0;
  const i32 state = skill->nAuratargetstate;
  if (state < 0 || !sgptDataTables || state >= sgptDataTables->nNumStates) return kEnd;
  if (UnitHasState(unit, state)) return 0;
  const i64 level = MissileGetLevel(m), more = std::max<i64>(level - 1, 0);
  // There is no roll: owner level, skill level and parameter 2 together must exceed the monster's
  // level. 20 + 3 + 0 takes a level 22 monster but not a level 23 one.
  if (i64{StatsGetUnitStat(owner, 12, 0)} + level + skill->nParam2 > StatsGetUnitStat(unit, 12, 0))
    MonsterAiTakeOver(game, owner, unit, MissileGetSkill(m), Clamp32(skill->nParam3 + more * skill->nParam4),
                      Clamp32(skill->nParam5 + more * skill->nParam6));
  return 0;
}

i32 MissSrvHitStateSkill(KGAMEDATA* game, Unit* m, Unit* unit) {
  Unit* owner = SUnitGetOwner(game, m);
  if (!owner) return kEnd;
  // Only units not hostile to the owner get the state; hostile ones are passed by unharmed.
  if (unit && !SUnitsAreHostile(game, owner, unit))
    SkillsApplyStateSkill(game, unit, owner, MissileGetSkill(m), Level(m));
  return 0;
}

i32 MissSrvHitSeekers(KGAMEDATA* game, Unit* m, Unit*) {
  const MissilesRecord* row = RowOf(m);
  const SkillsRecord* skill = SkillOf(m);
  if (!row || !skill) return kEnd;
  const i32 limit = row->nSHitPar2 >= 1 ? row->nSHitPar2 : std::max(Calc(game, m, skill->nCalc1), 1);
  return Seekers(game, m, limit, kSeekerFilter);
}

i32 MissSrvHitDamageAndSeekers(KGAMEDATA* game, Unit* m, Unit* unit) {
  const MissilesRecord* row = RowOf(m);
  const SkillsRecord* skill = SkillOf(m);
  if (!row) return kEnd;
  // The damage is applied here, before the skill is needed, so a missile without a skill still
  // hurts the unit it struck.
  if (unit) {
    DamageRecord record{};
    MissileSrvBuildDamage(game, SUnitGetOwner(game, m), m, unit, &record);
    MissileSrvApplyDamage(game, m, unit, &record);
  }
  if (!skill) return kEnd;
  const i32 limit = row->nSHitPar2 >= 1 ? row->nSHitPar2 : std::max(Calc(game, m, skill->nCalc4), 1);
  // The result of Seekers is dropped because it asks for damage, which the struck unit has already
  // taken; passing it on would hit the unit twice.
  Seekers(game, m, limit, kSeekerFilterDamage);
  return kEnd;
}

i32 MissSrvHitStateStats(KGAMEDATA* game, Unit* m, Unit* unit) {
  const MissilesRecord* row = RowOf(m);
  const SkillsRecord* skill = SkillOf(m);
  Unit* owner = SUnitGetOwner(game, m);
  if (!row || !skill || !owner || !unit) return kEnd;
  const i32 state = skill->nAuratargetstate;
  if (state < 0 || !sgptDataTables || state >= sgptDataTables->nNumStates) return kEnd;
  // Units that fail the filter end the missile without the state, while a unit that gets it lets
  // the missile go on.
  if (!SkillsAuraFilterMatches(owner, unit, row->nSHitPar2 != 0 ? kSeekerFilter : 0)) return kEnd;
  TimedStateParams p{};
  p.pSource = owner;
  p.pTarget = unit;
  p.nSkill = MissileGetSkill(m);
  p.nLevel = Level(m);
  // Unlike MissSrvHitTargetState, the duration has no lower limit, and there is no fall-back to a
  // list the unit already has.
  p.nDuration = Calc(game, m, skill->nAuralencalc);
  p.nStat = -1;
  p.nState = state;
  if (StatList* list = SkillsSetUnitStateStats(&p)) SkillsSetAuraStatsInList(list, owner, p.nSkill, p.nLevel);
  return 0;
}

i32 MissSrvHitRunSkill(KGAMEDATA* game, Unit* m, Unit* unit) {
  const MissilesRecord* row = RowOf(m);
  if (!row || MissileGetSkill(m) < 1 || Level(m) < 1 || !SUnitGetOwner(game, m)) return kEnd;
  // The skill runs with the missile as its unit, so the struck unit must be made the missile's
  // target before the call.
  if (unit) UnitSetTargetUnit(m, unit);
  SkillsRunDoRow(game, m, row->nSHitPar1, MissileGetSkill(m), Level(m));
  return kEnd;
}

i32 MissSrvHitRing(KGAMEDATA* game, Unit* m, Unit* unit) {
  const MissilesRecord* row = RowOf(m);
  Unit* owner = SUnitGetOwner(game, m);
  if (!row || !Has(row->wHitSubMissile1) || !owner) return kEnd;
  MissSrvSpawnRing8(game, owner, unit ? unit : m, Sub(row->wHitSubMissile1), MissileGetSkill(m), Level(m),
                    std::max(row->nSHitPar1, 1));
  return kEndDamage;
}

i32 MissSrvHitDropTimed(KGAMEDATA* game, Unit* m, Unit*) {
  const MissilesRecord* row = RowOf(m);
  const SkillsRecord* skill = SkillOf(m);
  if (!row || !Has(row->wHitSubMissile1) || !skill || !SUnitGetOwner(game, m)) return kEnd;
  MissileCreateParams p = From(game, m, Sub(row->wHitSubMissile1), MISSILE_CREATE_AT_POINT | MISSILE_CREATE_RANGE);
  p.hOrigin = nullptr;
  // The dropped missile's lifetime is "sHitPar1" when set; otherwise the skill's calc, with at
  // least 5 frames.
  p.nRange = row->nSHitPar1 >= 1 ? row->nSHitPar1 : std::max(Calc(game, m, skill->nCalc1), 5);
  MissSrvCreateMissile(game, &p);
  return kEnd;
}

i32 MissSrvHitEnd(KGAMEDATA*, Unit*, Unit*) { return kEnd; }

i32 MissSrvHitControlledEffect(KGAMEDATA* game, Unit* m, Unit* unit) {
  const MissilesRecord* row = RowOf(m);
  const SkillsRecord* skill = SkillOf(m);
  if (!row || !skill || !SUnitGetOwner(game, m)) return kEnd;
  if (!unit || unit->eType != UNIT_MONSTER) return kEnd;
  // User value 1 holds the id of another missile, which acts as the source of the takeover. If it
  // is gone, nothing happens and this missile ends.
  Unit* source = SUnitFindUnit(game, UNIT_MISSILE, MissileGetUserValue1(m));
  if (!source) return kEnd;
  const i64 reach = i64{row->nParam1} + std::max<i64>(MissileGetLevel(m) - 1, 0) * row->nParam2;
  const i64 dx = i64{UnitGetX(source)} - UnitGetX(unit), dy = i64{UnitGetY(source)} - UnitGetY(unit);
  // Squares are compared to avoid a root. A reach of 16 takes a unit at offset 9, 13 (250 < 256)
  // but not one at 16, 0, since the limit itself is outside. The 64-bit type keeps the squares
  // from overflowing.
  if (dx * dx + dy * dy < reach * reach)
    MonsterAiTakeOver(game, source, unit, MissileGetSkill(m), skill->nParam5, skill->nParam6);
  return kEnd;
}

i32 MissSrvHitStealLife(KGAMEDATA* game, Unit* m, Unit* unit) {
  const MissilesRecord* row = RowOf(m);
  Unit* owner = SUnitGetOwner(game, m);
  if (!row || !owner || !unit) return kEnd;
  DamageRecord record{};
  const i32 v = MissileSrvBuildElementDamage(game, m, unit, &record);
  // The owner gains the value the element builder returns, before the struck unit takes its
  // damage; a negative value counts as 0.
  Heal(owner, std::max(v, 0));
  // The row's collide-kill column decides whether the missile stops at its first unit or goes on
  // draining others.
  return row->nCollideKill ? kEndDamage : kDamage;
}

i32 MissSrvHitPortal(KGAMEDATA* game, Unit* m, Unit* unit) {
  const MissilesRecord* row = RowOf(m);
  if (unit || !row) return 0;
  // Opens only when no unit was struck and user value 1 is 0. Either way it returns 0 and leaves
  // the ending to the caller.
  if (MissileGetUserValue1(m) == 0) MissSrvOpenPortal(game, m, row->nParam4);
  return 0;
}

i32 MissSrvHitUntileRoom(KGAMEDATA*, Unit* m, Unit* unit) {
  if (!unit)
    if (GameRoom* room = UnitGetRoom(m)) DungeonSetRoomUnTileAllowed(room, 1);
  return 0;
}

i32 MissSrvHitActivateObject(KGAMEDATA* game, Unit* m, Unit* unit) {
  if (unit) return 0;
  // User value 1 holds the object's id. If the object no longer exists, 0 is returned instead of
  // kEnd.
  Unit* object = SUnitFindUnit(game, kObjectType, MissileGetUserValue1(m));
  if (!object) return 0;
  if (GameRoom* room = UnitGetRoom(object)) DungeonSetRoomUnTileAllowed(room, 1);
  // Only an object still in mode 0 is started, so a second missile cannot restart it. Its room is
  // released in either case.
  if (object->dwMode == 0) {
    object->dwMode = 1;
    const ObjectsRecord* row = DataTablesGetObjectsRecord(static_cast<i32>(object->dwClassId));
    // The frame count is stored in 256ths, so 5120 makes the event due 20 frames from now. Without
    // an object record it is due on the current frame.
    EventAddToUnit(game, object, 1, game->nFrame + (row ? (row->nFrameCnt[1] >> 8) : 0), 0, 0);
  }
  return kEnd;
}

i32 MissSrvHitDropAtEnd(KGAMEDATA* game, Unit* m, Unit* unit) {
  const MissilesRecord* row = RowOf(m);
  if (unit || !row) return 0;
  if (Has(row->wHitSubMissile1))
    if (Unit* made = AtPoint(game, m, Sub(row->wHitSubMissile1))) MissileSetUserValue1(made, MissileGetUserValue1(m));
  return kEnd;
}

i32 MissSrvHitDamageOnly(KGAMEDATA*, Unit*, Unit* unit) { return unit ? kDamage : 0; }

i32 MissSrvHitSpreadWander(KGAMEDATA* game, Unit* m, Unit*) {
  const MissilesRecord* row = RowOf(m);
  if (!row || !Has(row->wHitSubMissile1) || !SUnitGetOwner(game, m)) return kEnd;
  return Spread(game, m, SpreadCount(game, m), true);
}

i32 MissSrvHitSpawnAt(KGAMEDATA* game, Unit* m, Unit*) {
  if (GameRoom* room = UnitGetRoom(m)) MonsterSpawnRandomFromLevel(game, room, UnitGetX(m), UnitGetY(m));
  return kEnd;
}

i32 MissSrvHitSkillSpread(KGAMEDATA* game, Unit* m, Unit*) {
  const MissilesRecord* row = RowOf(m);
  if (!row || !Has(row->wHitSubMissile1) || !SUnitGetOwner(game, m)) return kEnd;
  const i32 n = SpreadCount(game, m);
  // Passes a quarter of the count as well, rounded down: 10 gives 2, and 3 gives 0.
  SkillsMissileRainAt(game, m, SUnitGetOwner(game, m), Sub(row->wHitSubMissile1), n, n / 4, MissileGetSkill(m),
                      Level(m));
  return kEnd;
}

i32 MissSrvHitHealUnit(KGAMEDATA* game, Unit* m, Unit* unit) {
  const MissilesRecord* row = RowOf(m);
  const SkillsRecord* skill = SkillOf(m);
  if (!row || !unit || !skill) return kEnd;
  Unit* owner = SUnitGetOwner(game, m);
  Unit* caster = owner ? owner : m;
  const i64 lo = SkillsGetMinDamage(caster, MissileGetSkill(m), Level(m), 0);
  const i64 hi = SkillsGetMaxDamage(caster, MissileGetSkill(m), Level(m), 0);
  const i64 heal = lo + SeedRoll(&m->tSeed, static_cast<i32>(std::clamp<i64>(hi - lo, 0, INT32_MAX)));
  // Checked before Heal changes the life, so the overlay shows only on units that were hurt;
  // afterwards a fully healed unit would fail the test.
  if (StatsGetUnitStat(unit, kStatLife, 0) < StatsGetUnitStat(unit, kStatMaxLife, 0) && row->wProgOverlay > 0 &&
      row->wProgOverlay != 0xFFFF)
    UnitSetOverlay(unit, row->wProgOverlay, 0);
  Heal(unit, heal);
  return row->nCollideKill ? kEnd : 0;
}

i32 MissSrvHitSpread(KGAMEDATA* game, Unit* m, Unit*) {
  const MissilesRecord* row = RowOf(m);
  if (!row || !Has(row->wHitSubMissile1) || row->nSHitPar1 < 1) return kEnd;
  // A nonzero "sHitPar2" makes the missiles wander. The count comes from the row alone and does
  // not grow with level.
  return Spread(game, m, MissSrvClampCount(row->nSHitPar1), row->nSHitPar2 != 0);
}

i32 MissSrvHitToTargetPoint(KGAMEDATA* game, Unit* m, Unit*) {
  const MissilesRecord* row = RowOf(m);
  UnitPath* path = PathOf(m);
  if (!row || !Has(row->wHitSubMissile1)) return kEnd;
  MissileCreateParams p =
      From(game, m, Sub(row->wHitSubMissile1), MISSILE_CREATE_AT_POINT | MISSILE_CREATE_TARGET_POINT);
  p.hOrigin = nullptr;
  // The new missile inherits the point this one was flying to; without a path it is aimed at the
  // place where it starts.
  p.nTargetX = path ? PathGetTargetX(path) : UnitGetX(m);
  p.nTargetY = path ? PathGetTargetY(path) : UnitGetY(m);
  MissSrvCreateMissile(game, &p);
  return kEnd;
}

i32 MissSrvHitEarlyDamage(KGAMEDATA*, Unit* m, Unit* unit) {
  const MissilesRecord* row = RowOf(m);
  if (!unit || !row) return 0;
  const i32 elapsed = MissileGetTotalFrames(m) - MissileGetCurrentFrame(m);
  // Units are hurt only while more than "sHitPar1" frames remain. With 40 in total and a value of
  // 10, 15 left means 25 elapsed, under 30, so damage; at 10 left there is none.
  return i64{elapsed} < i64{MissileGetTotalFrames(m)} - row->nSHitPar1 ? kDamage : 0;
}

i32 MissSrvHitThreeSubMissiles(KGAMEDATA* game, Unit* m, Unit*) {
  const MissilesRecord* row = RowOf(m);
  // The first column must be filled, or the other two are not tried either.
  if (!row || !Has(row->wHitSubMissile1)) return kEnd;
  for (u16 column : {row->wHitSubMissile1, row->wHitSubMissile2, row->wHitSubMissile3}) {
    if (!Has(column)) continue;
    MissileCreateParams p = From(game, m, Sub(column), 0);
    MissSrvCreateMissile(game, &p);
  }
  return kEnd;
}

i32 MissSrvHitTimedEffect(KGAMEDATA* game, Unit* m, Unit* unit) {
  Unit* owner = SUnitGetOwner(game, m);
  if (!owner || !unit) return kEnd;
  // User value 1 holds the frame at which the effect ends: 1200 at game frame 1150 leaves 50.
  // Fewer than 10 frames left, or more than the skill's elemental length, ends the missile without
  // marking the unit.
  const i64 t = i64{static_cast<i32>(MissileGetUserValue1(m))} - game->nFrame;
  if (t < 10 || t > SkillsGetElementalLength(owner, MissileGetSkill(m), Level(m), 0)) return kEnd;
  SkillsMarkTargetWithMissile(game, owner, unit, static_cast<i32>(t), MissileGetSkill(m), Level(m));
  return kDamage;
}

i32 MissSrvHitSpawnSkillMonster(KGAMEDATA* game, Unit* m, Unit* unit) {
  if (unit) return kEnd;
  Unit* owner = SUnitGetOwner(game, m);
  if (!owner) return kEnd;
  const Skill* skill = SkillsGetSkillByIdAndOwner(owner, MissileGetSkill(m), -1);
  // The monster class is read from the owner's skill entry; a missing skill gives -1, which the
  // range test below rejects.
  const i32 classId = skill ? SkillsGetSkillVar1(skill) : -1;
  if (sgptDataTables && classId >= 0 && classId < sgptDataTables->nNumMonStats)
    MonsterSpawnPack(game, UnitGetRoom(m), classId, UnitGetX(m), UnitGetY(m), 1);
  return kEnd;
}

i32 MissSrvHitDrainMana(KGAMEDATA*, Unit* m, Unit* unit) {
  const MissilesRecord* row = RowOf(m);
  if (!unit || unit->eType != UNIT_PLAYER) return kDamage;
  if (!row || row->nSHitPar1 < 1) return kEnd;
  const i64 mana = StatsGetUnitStat(unit, kStatMana, 0);
  if (mana < 1) return kEnd;
  const i64 p = std::clamp(row->nSHitPar1, 1, 100);
  // Takes a percentage of the current mana: 15 of 1000 takes 150. When the division gives 0, as
  // for 10 percent of 3, one unit is still taken, and never more than the player has.
  const i64 d = std::clamp<i64>(mana * p / 100, 1, mana);
  StatsSetUnitStat(unit, kStatMana, static_cast<i32>(mana - d), 0);
  return kDamage;
}

i32 MissSrvHitExplodeAndDrop(KGAMEDATA* game, Unit* m, Unit*) {
  const MissilesRecord* row = RowOf(m);
  if (!row || !SUnitGetOwner(game, m)) return kEnd;
  // A null unit goes to the damage builder even when one was struck. The count is not used, so
  // there is no fall-back to a direct hit.
  ExplodeFull(game, m, nullptr, AuraRadius(game, m));
  if (Has(row->wHitSubMissile1)) AtPoint(game, m, Sub(row->wHitSubMissile1));
  return kEnd;
}

i32 MissSrvHitQuestTrigger(KGAMEDATA* game, Unit* m, Unit* unit) {
  if (unit || MissileGetUserValue1(m)) return 0;
  // User value 1 marks the trigger as done, so later calls return above and the quest check runs
  // once per missile.
  MissileSetUserValue1(m, 1);
  MissSrvQuestTrigger(game, m);
  return 0;
}

i32 MissSrvHitRandomDrop(KGAMEDATA* game, Unit* m, Unit*) {
  const MissilesRecord* row = RowOf(m);
  if (!row || !Has(row->wHitSubMissile1) || !SUnitGetOwner(game, m)) return kEnd;
  // Seeding from the missile's x makes the drop repeatable: the same x and radius give the same
  // offsets.
  SeedInit(&m->tSeed, static_cast<u32>(UnitGetX(m)));
  const i32 r = std::clamp(row->nSHitPar1, 1, MISS_RADIUS_MAX);
  MissileCreateParams p = From(game, m, Sub(row->wHitSubMissile1), MISSILE_CREATE_TARGET_POINT);
  // A span of 2r + 1 covers both sides and the centre: with r 3, rolls of 0 to 6 give x - 3 to x +
  // 3. The x roll must come before the y roll to keep the sequence.
  p.nTargetX = UnitGetX(m) - r + static_cast<i32>(SeedRollAlt(&m->tSeed, 2 * r + 1));
  p.nTargetY = UnitGetY(m) - r + static_cast<i32>(SeedRollAlt(&m->tSeed, 2 * r + 1));
  MissSrvCreateMissile(game, &p);
  return kEnd;
}

i32 MissSrvHitNovaAtMissile(KGAMEDATA* game, Unit* m, Unit*) {
  const MissilesRecord* row = RowOf(m);
  Unit* owner = SUnitGetOwner(game, m);
  if (!row || !Has(row->wHitSubMissile1) || !owner) return kEnd;
  // Centred on the missile even when a unit was struck, and with fixed last arguments where
  // MissSrvHitNova reads the row.
  MissSrvSpawnNova(game, owner, m, Sub(row->wHitSubMissile1), MissileGetSkill(m), Level(m),
                   std::max(row->nSHitPar1, 1), 2, 0);
  return kEnd;
}
