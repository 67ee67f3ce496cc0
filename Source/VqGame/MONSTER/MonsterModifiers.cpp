// What a monster's modifiers do: the setup each number runs once when the
// monster receives it, and the on-hit row of each modifier in its list, run
// with the monster's unique flag.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/DifficultyLevels.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/MISSILES/Missiles.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/ItemBelt.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/MONSTER/MonsterSpecial.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/Ai/AiGeneral.h"

namespace {

constexpr u32 kTypeFlagUnique = 0x8;
constexpr i32 kBeltPositions = 16;
constexpr u32 kItemFlagTakenByMonster = 0x2000;

using OnHitFn = void (*)(KGAMEDATA* game, Unit* monster, Unit* defender, DamageRecord* record, BOOL unique);

// Modifier 7: a curse on the one hit, three times in four.
void CurseOnHit(KGAMEDATA* game, Unit* monster, Unit* defender, DamageRecord*, BOOL unique) {
  if (!unique) return;
  SeedStep(&monster->tSeed);
  if ((SeedGetLow(&monster->tSeed) & 0x3) == 0) return;
  SkillsCurseUnitFromModifier(game, monster, defender);
}

// Modifier 24: the player it fights loses the first item of its belt to the
// ground, seven times in ten, unless it holds something on the cursor.
void TakeBeltItemOnHit(KGAMEDATA* game, Unit* monster, Unit*, DamageRecord*, BOOL unique) {
  if (!unique || SeedRoll(&monster->tSeed, 100) < 30) return;
  Unit* target = SUnitGetTargetUnit(game, monster);
  if (!target || target->eType != UNIT_PLAYER || !target->pInventory) return;
  Inventory* inv = target->pInventory;
  if (INVENTORYGetCursorItem(inv)) return;
  Unit* item = nullptr;
  for (i32 position = 0; position < kBeltPositions && !item; ++position) item = INVENTORYGetBeltItem(inv, position);
  if (!item || item->dwMode != ITEM_MODE_BELT) return;
  // With no free square near the player the item stays in the belt.
  ItemModeDropBeltItem(game, target, item, kItemFlagTakenByMonster);
}

// ---- setups ----

enum : i32 {
  kStatLife = 6,
  kStatMaxLife = 7,
  kStatLevel = 12,
  kStatExperience = 13,
  kStatArmorPercent = 16,
  kStatDamagePercent = 25,
  kStatDefence = 31,
  kStatResistPhysical = 36,
  kStatResistMagic = 37,
  kStatResistFire = 39,
  kStatResistLightning = 41,
  kStatResistCold = 43,
  kStatResistPoison = 45,
  kStatFireMin = 48,
  kStatFireMax = 49,
  kStatLightningMin = 50,
  kStatLightningMax = 51,
  kStatColdMin = 54,
  kStatColdMax = 55,
  kStatColdLength = 56,
  kStatPoisonMin = 57,
  kStatPoisonMax = 58,
  kStatPoisonLength = 59,
  kStatMagicMin = 62,
  kStatMagicMax = 63,
  kStatSpeed = 67,
  kStatRegen = 74,
  kStatToHitPercent = 119,
};
constexpr i64 kLifeCap = static_cast<i64>(0x7FFFFF) << 8;
constexpr i32 kImmune = 100;
constexpr i32 kHalvedFamily = 118;
constexpr i32 kEventModifier = 7;
constexpr i32 kRestlessPeriod = 75;
constexpr i32 kChargedBoltGap = 10;
constexpr i32 kChargedBoltMissile = 195;
constexpr i32 kLightningMissile = 225;
constexpr i32 kTrailMissile = 321;
constexpr u32 kModeDeath = 0, kModeGetHit = 3, kModeDead = 12;
constexpr i32 kStateNoGetHit = 54;
constexpr i32 kStateGlow = 107;
constexpr i32 kCriticalOverlay = 54;

i32 Stat(Unit* u, i32 stat) { return StatsGetUnitBaseStat(u, stat, 0); }
void Add(Unit* u, i32 stat, i64 delta) {
  const i64 v = std::clamp<i64>(static_cast<i64>(Stat(u, stat)) + delta, INT32_MIN, INT32_MAX);
  StatsSetUnitStat(u, stat, static_cast<i32>(v), 0);
}
i32 Difficulty(KGAMEDATA* game) { return game ? std::min<i32>(game->bDifficulty, 2) : 0; }
i32 C(i32 row) { return MonUModGetConstant(row); }
const MonStatsRecord* Row(Unit* u) { return DataTablesGetMonStatsRecord(static_cast<i32>(u->dwClassId)); }
i32 ChampionBonus(KGAMEDATA* game) {
  const DifficultyLevelsRecord* d = DataTablesGetDifficultyLevelsRecord(Difficulty(game));
  return d ? d->nChampionDamageBonus : 100;
}
bool Halved(Unit* u) {
  const MonStatsRecord* row = Row(u);
  return row && row->wBaseId == kHalvedFamily;
}
// The damage value of the monster-level table for the monster's level.
i64 LevelDamage(KGAMEDATA* game, Unit* u) {
  const MonLvlRecord* lvl = DataTablesGetMonLvlRecord(Stat(u, kStatLevel));
  if (!lvl) return 0;
  const i32 rules = game && (game->bGameType || game->bLadder) ? 1 : 0;
  return lvl->nDM[rules][Difficulty(game)];
}

// Speed from the class's walking velocity; nothing without one.
void VelocitySpeed(Unit* u) {
  const MonStatsRecord* row = Row(u);
  if (!row || row->nVelocity <= 0) return;
  Add(u, kStatSpeed, std::clamp(2048 / row->nVelocity - 128, 10, 100));
}

// The level and experience change and the scaled damage and to-hit bonuses
// of the stronger kinds.
void StrongBonuses(KGAMEDATA* game, Unit* u) {
  Add(u, kStatLevel, -1);
  const i32 base = Stat(u, kStatExperience);
  StatsSetUnitStat(u, kStatExperience, base - 2 * (base / 5), 0);
  const i64 bonus = ChampionBonus(game);
  Add(u, kStatDamagePercent, C(11) * bonus / 100);
  Add(u, kStatToHitPercent, C(10) * bonus / 100);
}

i32 Immunities(Unit* u) {
  static constexpr i32 kResists[] = {kStatResistFire,   kStatResistLightning, kStatResistCold,
                                     kStatResistPoison, kStatResistPhysical,  kStatResistMagic};
  i32 n = 0;
  for (i32 stat : kResists) n += Stat(u, stat) >= kImmune;
  return n;
}

// Adds to each resistance below the limit while fewer than two immunities exist.
void RaiseResists(Unit* u, std::initializer_list<i32> stats, i32 amount, i32 limit) {
  for (i32 stat : stats) {
    if (Immunities(u) >= 2) return;
    if (Stat(u, stat) < limit) Add(u, stat, amount);
  }
}

void Resistances(Unit* u, i32 modifier, BOOL apply) {
  if (!apply) return;
  if (modifier == 28) StatsSetUnitStat(u, kStatDefence, Stat(u, kStatDefence) * 2, 0);
  switch (modifier) {
    case 8: RaiseResists(u, {kStatResistCold, kStatResistFire, kStatResistLightning}, 40, kImmune); break;
    case 9: RaiseResists(u, {kStatResistFire}, 75, INT32_MAX); break;
    case 17: RaiseResists(u, {kStatResistLightning}, 75, INT32_MAX); break;
    case 18: RaiseResists(u, {kStatResistCold}, 75, INT32_MAX); break;
    case 23: RaiseResists(u, {kStatResistPoison}, 75, INT32_MAX); break;
    case 25: RaiseResists(u, {kStatResistMagic}, 20, INT32_MAX); break;
    case 27: RaiseResists(u, {kStatResistCold, kStatResistFire, kStatResistLightning}, 20, 75); break;
    case 28: RaiseResists(u, {kStatResistPhysical}, 50, INT32_MAX); break;
    default: break;
  }
}

// Elemental damage from the level table: rows first + d (min) and first + 3 + d
// (max) for the monster itself, 12 rows lower for a minion.
void ElementDamage(KGAMEDATA* game, Unit* u, BOOL apply, i32 minStat, i32 maxStat, i32 scale) {
  const i32 d = Difficulty(game);
  const i64 dm = LevelDamage(game, u);
  const i32 first = apply ? 28 : 16;
  Add(u, minStat, dm * C(first + d) / 100 * scale);
  Add(u, maxStat, dm * C(first + 3 + d) / 100 * scale);
}

void Setup(KGAMEDATA* game, Unit* u, i32 modifier, BOOL apply) {
  const i32 d = Difficulty(game);
  const i64 bonus = ChampionBonus(game);
  switch (modifier) {
    case 1:
      if (apply) MonsterSetNameSeed(u, static_cast<u16>(SeedRoll(&u->tSeed, 0x10000)));
      break;
    case 2: {
      if (!game || game->bDifficulty > 2) break;
      const i32 row = !apply ? 1 : MonsterTestTypeFlag(u, MONSTER_TYPE_CHAMPION) ? 4 : 7;
      MonsterLifeBonus(u, C(row + d));
      if (apply) StatsSetUnitStat(u, kStatRegen, 0, 0);
      break;
    }
    case 4: {
      Add(u, kStatLevel, 3);
      Add(u, kStatExperience, static_cast<i64>(Stat(u, kStatExperience)) * 4);
      break;
    }
    case 5: {
      const i64 damage = C(apply ? 15 : 14) * bonus / 100;
      Add(u, kStatDamagePercent, Halved(u) ? damage / 2 : damage);
      Add(u, kStatToHitPercent, C(apply ? 13 : 12) * bonus / 100);
      break;
    }
    case 6: VelocitySpeed(u); break;
    case 8: case 27: case 28: Resistances(u, modifier, apply); break;
    case 9:
      ElementDamage(game, u, apply, kStatFireMin, kStatFireMax, 1);
      Resistances(u, modifier, apply);
      break;
    case 16:
      if (!apply) break;
      StrongBonuses(game, u);
      if (const MonStatsRecord* row = Row(u); row && row->nVelocity > 0) Add(u, kStatSpeed, 20);
      break;
    case 17:
      ElementDamage(game, u, apply, kStatLightningMin, kStatLightningMax, 1);
      Resistances(u, modifier, apply);
      break;
    case 18:
      ElementDamage(game, u, apply, kStatColdMin, kStatColdMax, 1);
      Add(u, kStatColdLength, static_cast<i64>(Stat(u, kStatLevel)) * 5 + 100);
      Resistances(u, modifier, apply);
      break;
    case 23:
      ElementDamage(game, u, apply, kStatPoisonMin, kStatPoisonMax, 1);
      Add(u, kStatPoisonLength, (static_cast<i64>(Stat(u, kStatLevel)) * 5 + 150) * 2);
      Resistances(u, modifier, apply);
      break;
    case 25:
      ElementDamage(game, u, apply, kStatMagicMin, kStatMagicMax, 256);
      Resistances(u, modifier, apply);
      break;
    case 26:
      // stand-in (monster skills): the charge skill comes with the skill-using thinks.
      if (apply)
        if (MonsterAiControl* c = AiGeneralGetControl(u)) c->dwFlags |= AI_FLAG_REPOSITION;
      break;
    case 36: {
      if (!apply) break;
      MonsterSetTypeFlags(u, MONSTER_TYPE_POSSESSED, 1);
      StatsSetUnitStat(u, kStatResistPhysical, 80, 0);
      StrongBonuses(game, u);
      const i64 dm = LevelDamage(game, u);
      Add(u, kStatColdMin, dm * C(22 + d) / 100);
      Add(u, kStatColdMax, dm * C(25 + d) / 100);
      Add(u, kStatColdLength, 150);
      break;
    }
    case 37:
      if (!apply) break;
      StatsSetUnitStat(u, kStatArmorPercent, -70, 0);
      StrongBonuses(game, u);
      VelocitySpeed(u);
      break;
    case 38:
      if (!apply) break;
      MonsterSetTypeFlags(u, MONSTER_TYPE_GHOSTLY, 1);
      MonsterLifeBonus(u, 100);
      StrongBonuses(game, u);
      Add(u, kStatSpeed, 20);
      break;
    case 41: EventAddToUnit(game, u, kEventModifier, game->nFrame + kRestlessPeriod, 0, 0); break;
    case 39: {
      if (!apply) break;
      MonsterLifeBonus(u, -75);
      const i64 v = 300 * bonus / 100;
      Add(u, kStatDamagePercent, Halved(u) ? v / 2 : v);
      Add(u, kStatToHitPercent, v);
      break;
    }
    default: break;
  }
}


// ---- events ----

struct EventCall {
  KGAMEDATA* game;
  Unit* monster;
  BOOL unique;
  void* argument;
};
using EventFn = void (*)(const EventCall& call);

void Later(const EventCall& c, i32 frames) {
  EventAddToUnit(c.game, c.monster, kEventModifier, c.game->nFrame + frames, 0, 0);
}

void CurseOnHit(const EventCall& c) {
  auto* hit = static_cast<MonsterHitEvent*>(c.argument);
  if (c.unique && hit) CurseOnHit(c.game, c.monster, hit->pOther, hit->pRecord, c.unique);
}
void TakeBeltItem(const EventCall& c) {
  auto* hit = static_cast<MonsterHitEvent*>(c.argument);
  if (c.unique && hit) TakeBeltItemOnHit(c.game, c.monster, hit->pOther, hit->pRecord, c.unique);
}

// Missile m fired twice toward each of the four squares beside the monster.
void FireCross(const EventCall& c, i32 missile, i32 level) {
  static constexpr i32 kSides[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  const i32 x = UnitGetX(c.monster), y = UnitGetY(c.monster);
  for (const auto& side : kSides)
    for (i32 twice = 0; twice < 2; ++twice) {
      MissileCreateParams p{};
      p.hOwner = c.monster;
      p.hOrigin = c.monster;
      p.nMissile = missile;
      p.nX = x;
      p.nY = y;
      p.nTargetX = x + side[0];
      p.nTargetY = y + side[1];
      p.nSkillLevel = std::max(level, 1);
      MissilesCreateMissile(c.game, &p);
    }
}
i32 Level(Unit* u) { return Stat(u, kStatLevel); }

// Modifier 17: the charged bolts fire at most once in ten frames.
void ChargedBolts(const EventCall& c) {
  if (!c.unique) return;
  auto* d = static_cast<MonsterData*>(c.monster->uTypeData);
  if (static_cast<i64>(c.game->nFrame) - d->nModifierFrame >= kChargedBoltGap || d->nModifierFrame == 0) {
    d->nModifierFrame = static_cast<i32>(c.game->nFrame);
    MonsterSetTypeFlags(c.monster, MONSTER_TYPE_CHARGED_BOLT_FIRED, 1);
    FireCross(c, kChargedBoltMissile, Level(c.monster) / 2);
  } else {
    MonsterSetTypeFlags(c.monster, MONSTER_TYPE_CHARGED_BOLT_FIRED, 0);
  }
}
void ChargedBoltsWhenHit(const EventCall& c) {
  if (c.monster->dwMode != kModeGetHit) ChargedBolts(c);
}
void ChargedBoltsArm(const EventCall& c) {
  if (c.unique && c.monster->dwMode == kModeGetHit) Later(c, 2);
}
void DeathArm(const EventCall& c) {
  if (c.monster->dwMode == kModeDeath) Later(c, 4);
}
void UniqueDeathArm(const EventCall& c) {
  if (c.unique) DeathArm(c);
}
void LightningArm(const EventCall& c) {
  if (c.monster->dwMode == kModeGetHit || c.monster->dwMode == kModeDeath) Later(c, 2);
}
void LightningCross(const EventCall& c) { FireCross(c, kLightningMissile, Level(c.monster)); }
void FireTrail(const EventCall& c) {
  if (c.argument != reinterpret_cast<void*>(static_cast<uintptr_t>(kModeGetHit)))
    FireCross(c, kTrailMissile, Level(c.monster));
}
// Modifier 21: a monster that lives on a timer ends when it falls due.
void TimedLife(const EventCall& c) {
  Unit* m = c.monster;
  if (m->dwMode == kModeDeath || m->dwMode == kModeDead) return;
  if (UnitHasState(m, kStateNoGetHit)) {
    Later(c, 3);
    return;
  }
  MonsterModeRequest r;
  MonsterModeFillRequest(&r, kModeDeath, m, nullptr, 0, 0);
  MonsterModeSet(c.game, &r);
}
void Restless(const EventCall& c) {
  if (c.monster->dwMode == kModeDeath || c.monster->dwMode == kModeDead) return;
  MonsterRescheduleEvents(c.game, c.monster);
  Later(c, kRestlessPeriod);
}
void Glow(const EventCall& c) {
  if (c.monster->dwMode == kModeDeath) UnitSetState(c.monster, kStateGlow, 1);
}

struct EventRow {
  u8 nModifier;
  u8 nKind;
  EventFn pfn;
};
// Modifier 22's boss death hook and the death effects of 9, 10, 18, 31, 32,
// 33 and 42 are not here yet (stand-in: their events arm nothing).
constexpr EventRow kEventRows[] = {
    {7, MONSTER_MOD_EVENT_DEALS_DAMAGE, CurseOnHit},
    {24, MONSTER_MOD_EVENT_DEALS_DAMAGE, TakeBeltItem},
    {17, MONSTER_MOD_EVENT_MODE_STARTED, ChargedBoltsArm},
    {17, MONSTER_MOD_EVENT_PERIODIC, ChargedBolts},
    {17, MONSTER_MOD_EVENT_HIT_RESOLVED, ChargedBoltsWhenHit},
    {20, MONSTER_MOD_EVENT_MODE_STARTED, LightningArm},
    {20, MONSTER_MOD_EVENT_PERIODIC, LightningCross},
    {21, MONSTER_MOD_EVENT_PERIODIC, TimedLife},
    {23, MONSTER_MOD_EVENT_BEFORE_MODE, FireTrail},
    {35, MONSTER_MOD_EVENT_MODE_STARTED, Glow},
    {41, MONSTER_MOD_EVENT_PERIODIC, Restless},
    {9, MONSTER_MOD_EVENT_MODE_STARTED, UniqueDeathArm},
    {18, MONSTER_MOD_EVENT_MODE_STARTED, UniqueDeathArm},
};

}  // namespace

void MonsterLifeBonus(Unit* monster, i32 percent) {
  if (!monster) return;
  const i64 max = StatsGetUnitBaseStat(monster, kStatMaxLife, 0);
  i64 grown = max;
  if (max > 0x100000) grown += (max / 100) * percent;
  else if (percent > 0x10000) grown += (percent / 100) * max;
  else grown += max * percent / 100;
  const i32 life = static_cast<i32>(std::clamp<i64>(grown, 0, kLifeCap));
  StatsSetUnitStat(monster, kStatMaxLife, life, 0);
  StatsSetUnitStat(monster, kStatLife, life, 0);
}

void MonsterModifierSetup(KGAMEDATA* game, Unit* monster, i32 modifier, BOOL apply) {
  if (!monster || monster->eType != UNIT_MONSTER || !MonUModIsKnown(modifier)) return;
  Setup(game, monster, modifier, apply);
}

void MonsterUniqueAddModifier(KGAMEDATA* game, Unit* monster, i32 modifier, BOOL apply) {
  if (!monster || monster->eType != UNIT_MONSTER) return;
  if (apply) MonsterCountAsUnique(game, monster);
  if (MonsterAddModifier(monster, modifier) >= MONSTER_MODIFIER_SLOTS) return;
  MonsterModifierSetup(game, monster, modifier, apply);
}

void MonsterModifierEvent(KGAMEDATA* game, Unit* monster, i32 kind, void* argument) {
  if (!game || !monster || monster->eType != UNIT_MONSTER || !monster->uTypeData) return;
  const u8* modifiers = MonsterGetUniqueModifiers(monster);
  if (!modifiers || !modifiers[0]) return;
  const EventCall call{game, monster, MonsterTestTypeFlag(monster, kTypeFlagUnique), argument};
  for (u32 slot = 0; slot < MONSTER_MODIFIER_SLOTS && modifiers[slot]; ++slot)
    for (const EventRow& row : kEventRows)
      if (row.nModifier == modifiers[slot] && row.nKind == kind) row.pfn(call);
}

void MonsterModifiersOnHit(KGAMEDATA* game, Unit* attacker, Unit* defender, DamageRecord* record) {
  MonsterHitEvent hit{defender, record};
  MonsterModifierEvent(game, attacker, MONSTER_MOD_EVENT_DEALS_DAMAGE, &hit);
}

void MonsterRollCritical(Unit* monster, DamageRecord* record, Unit* target) {
  if (!monster || monster->eType != UNIT_MONSTER || !record) return;
  const MonStatsRecord* row = Row(monster);
  if (!row || row->nCrit == 0 || static_cast<i32>(SeedRoll(&monster->tSeed, 100)) >= row->nCrit) return;
  for (i32* field : {&record->nDam, &record->nFire, &record->nLigt, &record->nMagc, &record->nCold, &record->nPois})
    *field = static_cast<i32>(std::clamp<i64>(static_cast<i64>(*field) * 2, INT32_MIN, INT32_MAX));
  if (target) UnitSetOverlay(target, kCriticalOverlay, 0);
}
