// What a monster's modifiers do: the setup each number runs once when the
// monster receives it, and the event rows of each modifier in its list (mode
// starts, periodic and death effects, hits dealt and taken, missiles made),
// run with the monster's unique flag.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/DifficultyLevels.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/Monsters/Monsters.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/SKILLS/MissileData.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/MISSILES/Missiles.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/ItemBelt.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/MONSTER/MonsterSpawn.h"
#include "VqGame/MONSTER/MonsterSpecial.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/SKILLS/SkillsMonster.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/Ai/AiGeneral.h"
#include "VqGame/Ai/AiTatics.h"

namespace {

// Tested once per event in MonsterModifierEvent; the result travels to the handlers as the unique
// flag, and many of them do nothing without it.
constexpr u32 kTypeFlagUnique = 0x8;
// The belt search probes positions 0 to 15.
constexpr i32 kBeltPositions = 16;
constexpr u32 kItemFlagTakenByMonster = 0x2000;

using OnHitFn = void (*)(KGAMEDATA* game, Unit* monster, Unit* defender, DamageRecord* record, BOOL unique);

// Modifier 7: a curse on the one hit, three times in four.
void CurseOnHit(KGAMEDATA* game, Unit* monster, Unit* defender, DamageRecord*, BOOL unique) {
  // Leaving before the seed is stepped means a monster without the unique flag uses up no random
  // number here.
  if (!unique) return;
  SeedStep(&monster->tSeed);
  // The low two bits take the values 0 to 3 equally often; 0 ends the attempt and 1, 2 and 3 let
  // the curse through.
  if ((SeedGetLow(&monster->tSeed) & 0x3) == 0) return;
  SkillsCurseUnitFromModifier(game, monster, defender);
}

// Modifier 24: the player it fights loses the first item of its belt to the
// ground, seven times in ten, unless it holds something on the cursor.
void TakeBeltItemOnHit(KGAMEDATA* game, Unit* monster, Unit*, DamageRecord*, BOOL unique) {
  // Rolls 0 to 29 of 100 fail, which leaves 70 winning values. The unique test stands first, so
  // other monsters do not advance their seed.
  if (!unique || SeedRoll(&monster->tSeed, 100) < 30) return;
  // The victim is the monster's current target, not the defender passed in, and the two need not
  // be the same unit.
  Unit* target = SUnitGetTargetUnit(game, monster);
  if (!target || target->eType != UNIT_PLAYER || !target->pInventory) return;
  Inventory* inv = target->pInventory;
  if (INVENTORYGetCursorItem(inv)) return;
  Unit* item = nullptr;
  // The loop condition also tests the item, so the search ends at the first filled position and
  // keeps what it found. An empty belt leaves the item null.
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
  kStatMinDamage = 21,
  kStatMaxDamage = 22,
  kStatSecondMin = 23,
  kStatSecondMax = 24,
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
  kStatMagicElemMin = 52,
  kStatMagicElemMax = 53,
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
// Equals 2147483392, the largest multiple of 256 that fits a signed 32-bit stat. It is held in 64
// bits to match the clamp in MonsterLifeBonus.
constexpr i64 kLifeCap = static_cast<i64>(0x7FFFFF) << 8;
// A resistance of this value or more counts as an immunity.
constexpr i32 kImmune = 100;
constexpr i32 kHalvedFamily = 118;
// Every delay in this code is queued under this one event type with zero arguments, so a due event
// does not say which modifier asked for it. MonsterModifierEvent runs the periodic rows of all the
// monster's modifiers, which is why most periodic handlers check the monster's mode again.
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
constexpr i32 kEventAi = 2;
constexpr i32 kBlastMissile = 117;
constexpr u32 kBlastSearch = 0x581;
constexpr i32 kDeathMissile = 155;
// The nova fires the first missile but travels at the velocity of the second.
constexpr i32 kColdNovaMissile = 194, kColdNovaSpeedOf = 119;
constexpr i32 kOwnerNovaMissile = 90, kOwnerNovaSkill = 268;
// Indexed by damage kind in Burst: physical only, with fire, with cold.
constexpr i32 kBurstMissiles[3] = {426, 427, 428};
constexpr i32 kAreaRadiusMax = 64;
constexpr u16 kResultKnockback = 0x8;
constexpr i32 kGroupMax = 256;
constexpr i32 kSecondDamageClass = 271;
constexpr i32 kStraightFirst = 63, kStraightLast = 66;
constexpr u16 kReachMask = 0x3C01;
constexpr u32 kUnitFlagRevivalBlock = 0x4000000, kUnitFlagNoDrop = 0x20000;
constexpr i32 kRevivalThink = 51;
constexpr i32 kStateGroupUndead = 33;
constexpr i32 kDeathSpawnClass = 551;
constexpr i32 kStateDeathSpawn = 104;
constexpr i32 kStateKnockbackGuard = 1;

i32 Stat(Unit* u, i32 stat) { return StatsGetUnitBaseStat(u, stat, 0); }
// Adds in 64 bits and clamps, so a large bonus stops at the 32-bit limit instead of wrapping:
// 2147483600 plus 100 is stored as 2147483647.
void Add(Unit* u, i32 stat, i64 delta) {
  const i64 v = std::clamp<i64>(static_cast<i64>(Stat(u, stat)) + delta, INT32_MIN, INT32_MAX);
  StatsSetUnitStat(u, stat, static_cast<i32>(v), 0);
}
// Held to at most 2 because the result indexes tables with three difficulty columns and offsets
// constant rows. A null game counts as 0.
i32 Difficulty(KGAMEDATA* game) { return game ? std::min<i32>(game->bDifficulty, 2) : 0; }
// Reduced to exactly 0 or 1, since LevelDamage uses it as an array index.
BOOL LevelRules(KGAMEDATA* game) { return game && (game->bGameType || game->bLadder) ? 1 : 0; }
i32 C(i32 row) { return MonUModGetConstant(row); }
const MonStatsRecord* Row(Unit* u) { return DataTablesGetMonStatsRecord(static_cast<i32>(u->dwClassId)); }
// Without a difficulty row the answer is 100, which leaves values unchanged in the callers' "times
// bonus over 100".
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
  // The lookup uses the level the monster has now, so a setup that changes the level first also
  // changes this result. A missing row gives 0, and the elemental bonuses built on it become 0
  // too.
  const MonLvlRecord* lvl = DataTablesGetMonLvlRecord(Stat(u, kStatLevel));
  if (!lvl) return 0;
  return lvl->nDM[LevelRules(game)][Difficulty(game)];
}

// Speed from the class's walking velocity; nothing without one.
void VelocitySpeed(Unit* u) {
  const MonStatsRecord* row = Row(u);
  if (!row || row->nVelocity <= 0) return;
  // Slower classes gain more. Velocity 10 gives 2048 / 10 - 128 = 76, velocity 16 gives 0 and is
  // lifted to 10, and velocity 8 gives 128 and is cut to 100.
  Add(u, kStatSpeed, std::clamp(2048 / row->nVelocity - 128, 10, 100));
}

// The level and experience change and the scaled damage and to-hit bonuses
// of the stronger kinds.
void StrongBonuses(KGAMEDATA* game, Unit* u) {
  // The level drops by one here, so callers that read LevelDamage afterwards get the row of the
  // lower level.
  Add(u, kStatLevel, -1);
  const i32 base = Stat(u, kStatExperience);
  // Takes away about two fifths. The division by 5 comes first and drops its remainder: 103 loses
  // 2 * 20 and becomes 63.
  StatsSetUnitStat(u, kStatExperience, base - 2 * (base / 5), 0);
  const i64 bonus = ChampionBonus(game);
  Add(u, kStatDamagePercent, C(11) * bonus / 100);
  Add(u, kStatToHitPercent, C(10) * bonus / 100);
}

// Counts how many of the six resistances are at 100 or above. RaiseResists uses it to stop handing
// out more.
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
    // Counted again before every stat, because the previous addition may have created an immunity.
    // The list order is therefore a priority: with modifier 8, cold 70 and fire 60 become 110 and
    // 100, and lightning is then skipped.
    if (Immunities(u) >= 2) return;
    if (Stat(u, stat) < limit) Add(u, stat, amount);
  }
}

void Resistances(Unit* u, i32 modifier, BOOL apply) {
  if (!apply) return;
  // The doubled defence does not depend on the immunity count, so it applies even when
  // RaiseResists refuses the physical bonus below.
  if (modifier == 28) StatsSetUnitStat(u, kStatDefence, Stat(u, kStatDefence) * 2, 0);
  switch (modifier) {
    case 8: RaiseResists(u, {kStatResistCold, kStatResistFire, kStatResistLightning}, 40, kImmune); break;
    // INT32_MAX as the limit means a resistance already at 100 or more is still raised, as long as
    // fewer than two immunities exist.
    case 9: RaiseResists(u, {kStatResistFire}, 75, INT32_MAX); break;
    case 17: RaiseResists(u, {kStatResistLightning}, 75, INT32_MAX); break;
    case 18: RaiseResists(u, {kStatResistCold}, 75, INT32_MAX); break;
    case 23: RaiseResists(u, {kStatResistPoison}, 75, INT32_MAX); break;
    case 25: RaiseResists(u, {kStatResistMagic}, 20, INT32_MAX); break;
    // Only values below 75 are raised, so the highest result is 74 + 20 = 94 and this modifier
    // alone cannot create an immunity.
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
  // At difficulty 1 the monster itself reads rows 29 and 32, and a minion rows 17 and 20.
  const i32 first = apply ? 28 : 16;
  // The percentage is cut to a whole number before scaling: with dm 50 and a constant of 15, 750 /
  // 100 gives 7, and a scale of 256 then makes 1792.
  Add(u, minStat, dm * C(first + d) / 100 * scale);
  Add(u, maxStat, dm * C(first + 3 + d) / 100 * scale);
}

// The aura a unique wears: a row by level (from a roll on its name seed), its
// skill at a level scaled from the monster's.
struct AuraRow {
  // The skill level is (monster level + nAdd) * nMultiply / nDivide, so nDivide must not be 0.
  i32 nMinLevel, nAdd, nMultiply, nDivide, nSkill;
};
// Rows must stay in ascending nMinLevel order, because MonsterChooseAura counts the eligible rows
// and uses that count as the range of its roll. The fixed row below is an index into this table,
// so inserting a row before it changes that choice too.
constexpr AuraRow kAuras[] = {{0, 0, 1, 6, 98},   {0, 0, 1, 6, 102},  {0, 0, 1, 5, 108}, {0, 0, 1, 7, 114},
                              {0, 0, 1, 8, 123},  {0, 0, 1, 8, 122},  {20, 0, 1, 8, 118}, {999, 0, 0, 1, 103}};
constexpr i32 kAuraFixedUnique = 37, kAuraFixedRow = 5;
constexpr i32 kAuraClass = 704, kAuraClassSkill = 123, kAuraClassLevel = 20;

void GiveAura(Unit* u) {
  i32 skill = 0, level = 0;
  // The pick depends on the name seed that modifier 1 sets, so that setup has to come first if the
  // aura is to follow the new seed.
  MonsterChooseAura(u, &skill, &level);
  SkillsAddSkillToUnit(u, skill, level, 0);
  SkillsSetActiveSkill(u, 0, skill, 0xFFFFFFFFu);
}

// The apply flag tells the monster that owns the modifier from a minion that shares it. Some cases
// use other constant rows for minions, others skip them. Numbers without a case change nothing
// here and may act through the event rows alone.
void Setup(KGAMEDATA* game, Unit* u, i32 modifier, BOOL apply) {
  const i32 d = Difficulty(game);
  const i64 bonus = ChampionBonus(game);
  switch (modifier) {
    case 1:
      // The roll covers 0 to 65535, exactly the range of the 16-bit name seed.
      if (apply) MonsterSetNameSeed(u, static_cast<u16>(SeedRoll(&u->tSeed, 0x10000)));
      break;
    case 2: {
      if (!game || game->bDifficulty > 2) break;
      // Rows 1 to 3 serve minions, 4 to 6 champions and 7 to 9 the rest, with the difficulty
      // added: a champion at difficulty 2 reads row 6.
      const i32 row = !apply ? 1 : MonsterTestTypeFlag(u, MONSTER_TYPE_CHAMPION) ? 4 : 7;
      MonsterLifeBonus(u, C(row + d));
      if (apply) StatsSetUnitStat(u, kStatRegen, 0, 0);
      break;
    }
    case 4: {
      Add(u, kStatLevel, 3);
      // Adding four times the current value makes it five times as large: 100 becomes 500.
      Add(u, kStatExperience, static_cast<i64>(Stat(u, kStatExperience)) * 4);
      break;
    }
    case 5: {
      const i64 damage = C(apply ? 15 : 14) * bonus / 100;
      // The halved family gets half the damage bonus but the full to-hit bonus below.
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
      // The row test keeps a class without a walking velocity from gaining speed.
      if (const MonStatsRecord* row = Row(u); row && row->nVelocity > 0) Add(u, kStatSpeed, 20);
      break;
    case 17:
      ElementDamage(game, u, apply, kStatLightningMin, kStatLightningMax, 1);
      Resistances(u, modifier, apply);
      break;
    case 18:
      ElementDamage(game, u, apply, kStatColdMin, kStatColdMax, 1);
      // The duration grows with level: at level 20 it adds 20 * 5 + 100 = 200.
      Add(u, kStatColdLength, static_cast<i64>(Stat(u, kStatLevel)) * 5 + 100);
      Resistances(u, modifier, apply);
      break;
    case 23:
      ElementDamage(game, u, apply, kStatPoisonMin, kStatPoisonMax, 1);
      // At level 20 this adds (100 + 150) * 2 = 500.
      Add(u, kStatPoisonLength, (static_cast<i64>(Stat(u, kStatLevel)) * 5 + 150) * 2);
      Resistances(u, modifier, apply);
      break;
    case 25:
      // This element alone is scaled by 256; the other elemental setups add the plain table
      // result.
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
      // Set, not added, so an earlier value is replaced. At 80 it stays below the 100 that counts
      // as an immunity.
      StatsSetUnitStat(u, kStatResistPhysical, 80, 0);
      StrongBonuses(game, u);
      // Read after StrongBonuses, so the damage comes from the row one level below the monster's
      // former level.
      const i64 dm = LevelDamage(game, u);
      // Minimum damage uses rows 22 to 24 and maximum damage rows 25 to 27, chosen by difficulty.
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
      // A bonus of 100 percent doubles the life: 400 becomes 800.
      MonsterLifeBonus(u, 100);
      StrongBonuses(game, u);
      Add(u, kStatSpeed, 20);
      break;
    case 30:
      if (apply) GiveAura(u);
      break;
    // Starts the cycle that Restless renews. The apply flag is not consulted, so a minion gets the
    // timer as well.
    case 41: EventAddToUnit(game, u, kEventModifier, game->nFrame + kRestlessPeriod, 0, 0); break;
    case 39: {
      if (!apply) break;
      // Minus 75 percent leaves a quarter: 1000 becomes 250.
      MonsterLifeBonus(u, -75);
      // With a champion bonus of 100 this is 300. The halved family then takes 150 as damage,
      // while to-hit keeps the full 300.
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
  // What the argument points to depends on the event kind: a MonsterHitEvent for damage dealt, the
  // new missile for a missile event, and for FireTrail a mode number stored in the pointer itself.
  // Handlers cast it without a type check, so a table row must pair each handler with the kind it
  // expects.
  KGAMEDATA* game;
  Unit* monster;
  BOOL unique;
  void* argument;
};
using EventFn = void (*)(const EventCall& call);

void Later(const EventCall& c, i32 frames) {
  EventAddToUnit(c.game, c.monster, kEventModifier, c.game->nFrame + frames, 0, 0);
}

// Covers both the death mode and the dead mode that follows, since an effect queued when death
// starts may fall due in either.
bool Dying(Unit* m) { return m->dwMode == kModeDeath || m->dwMode == kModeDead; }
void Die(KGAMEDATA* game, Unit* m) {
  MonsterModeRequest r;
  MonsterModeFillRequest(&r, kModeDeath, m, nullptr, 0, 0);
  MonsterModeSet(game, &r);
}

void CurseOnHit(const EventCall& c) {
  auto* hit = static_cast<MonsterHitEvent*>(c.argument);
  // Calls the five-parameter overload, which makes the roll; this one only unpacks the event.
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
      // Value-initialised in each pass, so fields not set below are zero and nothing carries over
      // from the previous missile.
      MissileCreateParams p{};
      p.hOwner = c.monster;
      p.hOrigin = c.monster;
      p.nMissile = missile;
      p.nX = x;
      p.nY = y;
      p.dwFlags = MISSILE_CREATE_TARGET_POINT;
      // The target is the adjacent square, so it serves to give a direction. Four sides with two
      // missiles each make eight per call.
      p.nTargetX = x + side[0];
      p.nTargetY = y + side[1];
      // Callers may pass half the monster's level, which is 0 at level 1; the floor keeps the
      // missile at level 1 or more.
      p.nSkillLevel = std::max(level, 1);
      MissilesCreateMissile(c.game, &p);
    }
}
i32 Level(Unit* u) { return Stat(u, kStatLevel); }

// Modifier 17: the charged bolts fire at most once in ten frames.
void ChargedBolts(const EventCall& c) {
  if (!c.unique) return;
  auto* d = static_cast<MonsterData*>(c.monster->uTypeData);
  // Frame 0 stands for "has not fired yet" and lets the first volley through. After a volley at
  // frame 200, a call at 205 is refused and one at 210 fires.
  if (static_cast<i64>(c.game->nFrame) - d->nModifierFrame >= kChargedBoltGap || d->nModifierFrame == 0) {
    // Both the hit and the periodic event lead here, so the stored frame is what holds them to one
    // shared limit.
    d->nModifierFrame = static_cast<i32>(c.game->nFrame);
    MonsterSetTypeFlags(c.monster, MONSTER_TYPE_CHARGED_BOLT_FIRED, 1);
    FireCross(c, kChargedBoltMissile, Level(c.monster) / 2);
  } else {
    // The flag reports the outcome of the latest attempt, so a refused attempt has to clear it.
    MonsterSetTypeFlags(c.monster, MONSTER_TYPE_CHARGED_BOLT_FIRED, 0);
  }
}
void ChargedBoltsWhenHit(const EventCall& c) {
  // A monster in get-hit mode is left out because ChargedBoltsArm queues a volley two frames after
  // that mode starts.
  if (c.monster->dwMode != kModeGetHit) ChargedBolts(c);
}
void ChargedBoltsArm(const EventCall& c) {
  if (c.unique && c.monster->dwMode == kModeGetHit) Later(c, 2);
}
void DeathArm(const EventCall& c) {
  // The effect comes four frames after death begins. The periodic handlers paired with this test
  // the mode again, so an event queued for another reason while the monster lives does not set
  // them off.
  if (c.monster->dwMode == kModeDeath) Later(c, 4);
}
void UniqueDeathArm(const EventCall& c) {
  if (c.unique) DeathArm(c);
}
void LightningArm(const EventCall& c) {
  if (c.monster->dwMode == kModeGetHit || c.monster->dwMode == kModeDeath) Later(c, 2);
}
// Has no mode check of its own: any periodic event that reaches the monster fires the cross.
void LightningCross(const EventCall& c) { FireCross(c, kLightningMissile, Level(c.monster)); }
void FireTrail(const EventCall& c) {
  // The argument is compared as a mode number, so no trail is fired when that mode is get-hit.
  if (c.argument != reinterpret_cast<void*>(static_cast<uintptr_t>(kModeGetHit)))
    FireCross(c, kTrailMissile, Level(c.monster));
}
// Modifier 21: a monster that lives on a timer ends when it falls due.
void TimedLife(const EventCall& c) {
  Unit* m = c.monster;
  if (Dying(m)) return;
  // While this state lasts the end is put off, with a new look every three frames.
  if (UnitHasState(m, kStateNoGetHit)) {
    Later(c, 3);
    return;
  }
  Die(c.game, m);
}
void Restless(const EventCall& c) {
  // Returning without queuing again is what ends the cycle once the monster dies.
  if (Dying(c.monster)) return;
  MonsterRescheduleEvents(c.game, c.monster);
  Later(c, kRestlessPeriod);
}
void Glow(const EventCall& c) {
  if (c.monster->dwMode == kModeDeath) UnitSetState(c.monster, kStateGlow, 1);
}

i32 AiParam(KGAMEDATA* game, Unit* m, i32 index) {
  // The index is one-based, like the aip names: index 1 reads the first entry. A missing row gives
  // 0.
  const MonStatsRecord* row = Row(m);
  return row ? row->nAiParam[index - 1][Difficulty(game)] : 0;
}
i32 Roll(Unit* m, i64 below) {
  // A table whose maximum lies below its minimum would give a negative range; it is raised to 0
  // before the roll.
  return static_cast<i32>(SeedRoll(&m->tSeed, static_cast<i32>(std::clamp<i64>(below, 0, INT32_MAX))));
}
// Converts whole points to the 8-bit fraction used in damage records, clamped to 32 bits: 100
// becomes 25600.
i32 Fixed(i64 points) { return static_cast<i32>(std::clamp<i64>(points * 256, INT32_MIN, INT32_MAX)); }
// A table radius kept to what an area search can cover.
i32 Radius(i64 r) { return static_cast<i32>(std::clamp<i64>(r, 0, kAreaRadiusMax)); }
void AreaHit(const EventCall& c, i32 radius, const DamageRecord& record, u32 search) {
  SUnitDmgDamageArea(c.game, c.monster, UnitGetX(c.monster), UnitGetY(c.monster), radius, &record, 0, 0, nullptr,
                     search);
}
BOOL FireAtSelf(const EventCall& c, i32 missile, i32 level) {
  // The missile starts and aims at the monster's own square. Blast handlers use the result to skip
  // their area damage when no missile was made.
  return SkillsFireMonsterMissile(c.game, c.monster, missile, std::max(level, 1), UnitGetX(c.monster),
                                  UnitGetY(c.monster));
}
void Nova(const EventCall& c, i32 missile, i32 level, i32 speedOf) {
  // The velocity is looked up for a separate missile number, so a nova can move at another
  // missile's speed.
  SkillsFireNova(c.game, c.monster, c.monster, missile, 0, std::max(level, 1),
                 DataTablesGetMissileVelocity(speedOf, std::max(level, 1)));
}

// Modifier 9's death blast: a share of the class's life by difficulty, as
// physical and fire damage around the corpse.
void FireBlast(const EventCall& c) {
  if (!Dying(c.monster) || !FireAtSelf(c, kBlastMissile, 1)) return;
  const i32 d = Difficulty(c.game);
  MonsterLevelStats stats{};
  DataTablesCalcMonsterLevelStats(static_cast<i32>(c.monster->dwClassId), LevelRules(c.game), d, Level(c.monster),
                                  MONLVL_LIFE, &stats);
  const DifficultyLevelsRecord* diff = DataTablesGetDifficultyLevelsRecord(d);
  // Without a difficulty row the percentage is 0 and the blast carries no damage.
  i64 v = static_cast<i64>(stats.nMaxHP) * (diff ? diff->nMonsterCEDamagePercent : 0) / 100;
  static constexpr i32 kShare[3][2] = {{3, 4}, {2, 3}, {1, 8}};
  // With 1000 life and 50 percent, v is 500, and the share at difficulty 0 makes it 375. The
  // Difficulty cap keeps this index inside the three rows.
  v = v * kShare[d][0] / kShare[d][1];
  // Sixty percent is certain and the rest is rolled: for 375 the base is 225 and the roll adds 0
  // to 149.
  const i64 base = v * 60 / 100;
  const i32 roll = Roll(c.monster, v - base);
  DamageRecord record{};
  // The same value goes into both fields at 64 per point, a quarter of the scale Fixed uses.
  record.nDam = record.nFire = static_cast<i32>(std::clamp<i64>((base + roll) * 64, 0, INT32_MAX));
  // The radius is 4, 5 or 6 by difficulty.
  AreaHit(c, d + 4, record, kBlastSearch);
}
void DeathMissile(const EventCall& c) {
  if (Dying(c.monster)) FireAtSelf(c, kDeathMissile, Level(c.monster));
}
void ColdNova(const EventCall& c) {
  if (c.unique && Dying(c.monster)) Nova(c, kColdNovaMissile, Level(c.monster) / 2, kColdNovaSpeedOf);
}
void FixedBlast(const EventCall& c) {
  if (!Dying(c.monster) || !FireAtSelf(c, kBlastMissile, 1)) return;
  DamageRecord record{};
  record.nDam = record.nFire = Fixed(100);
  AreaHit(c, 6, record, SKILLS_FILTER_DEFAULT);
}
// Modifier 32: the class's own fire damage around it, as far as its level
// reaches times aip3.
void FireRing(const EventCall& c) {
  if (!Dying(c.monster)) return;
  const MonStatsRecord* row = Row(c.monster);
  if (!row) return;
  const i32 d = Difficulty(c.game);
  const i32 low = row->nElMinD[0][d], high = row->nElMaxD[0][d];
  DamageRecord record{};
  // The roll adds 0 up to one less than the gap, so the table maximum itself is not reached when
  // the two differ.
  record.nFire = Fixed(low + Roll(c.monster, static_cast<i64>(high) - low));
  // Level 30 with a parameter of 3 gives 90, which Radius cuts to 64.
  AreaHit(c, Radius(static_cast<i64>(Level(c.monster)) * AiParam(c.game, c.monster, 3)), record, 0);
}
// Modifier 33: a monster that bursts when struck, its blast's element by aip1.
void BurstArm(const EventCall& c) {
  Unit* m = c.monster;
  if (m->dwMode == kModeGetHit) {
    // Being struck forces the death at once. If the monster is still in get-hit mode afterwards,
    // the change did not take and no burst is queued.
    Die(c.game, m);
    if (m->dwMode == kModeGetHit) return;
  } else if (!Dying(m)) {
    return;
  }
  // If entering death has already queued the burst for this same frame, a second event would make
  // it go off twice.
  if (EventGetNextFrameOfType(m, kEventModifier) != static_cast<i32>(c.game->nFrame) + 4) Later(c, 4);
}
void Burst(const EventCall& c) {
  Unit* m = c.monster;
  if (!Dying(m)) return;
  MonsterLevelStats stats{};
  DataTablesCalcMonsterLevelStats(static_cast<i32>(m->dwClassId), LevelRules(c.game), Difficulty(c.game), Level(m),
                                  MONLVL_ATTACK1, &stats);
  const i32 value = Fixed(stats.nA1MinD + Roll(m, static_cast<i64>(stats.nA1MaxD) - stats.nA1MinD));
  DamageRecord record{};
  record.wResultFlags = kResultKnockback;
  // Physical damage is set for every kind; fire or cold of the same size comes on top of it.
  record.nDam = value;
  const i32 kind = AiParam(c.game, m, 1);
  i32 missile = kBurstMissiles[0];
  if (kind == 1) {
    missile = kBurstMissiles[1];
    record.nFire = value;
  } else if (kind >= 2) {
    missile = kBurstMissiles[2];
    record.nCold = value;
    // The parameter has two uses: from 2 upward it selects cold and is also the cold length, so 50
    // means cold with a length of 50.
    record.nCLen = kind;
  }
  if (FireAtSelf(c, missile, 1)) AreaHit(c, Radius(AiParam(c.game, m, 4)), record, kBlastSearch);
}
// Modifier 42: a bone nova as strong as the owner's skill once the monster
// is nearly dead.
void OwnerNova(const EventCall& c) {
  if (!c.unique || !Dying(c.monster)) return;
  i32 level = 1;
  const i64 life = Stat(c.monster, kStatLife), max = Stat(c.monster, kStatMaxLife);
  // Holds at one tenth of maximum life or less, for example 300 of 3000. Otherwise, or without
  // another unit as owner, the nova stays at level 1.
  if (life * 10 <= max)
    if (Unit* owner = AiGeneralGetOwner(c.game, c.monster); owner && owner != c.monster)
      if (const i32 skill = SkillsGetUnitSkillLevel(owner, kOwnerNovaSkill); skill > 0)
        level = std::clamp(skill / 2 + 1, 1, 15);
  Nova(c, kOwnerNovaMissile, level, kOwnerNovaMissile);
}

// Modifier 14: a monster that takes the level of the area it stands in.
void AreaLevel(const EventCall& c) {
  Unit* m = c.monster;
  // The floor of 1 guards against an area that reports level 0.
  const i32 level = std::max(DataTablesGetLevelMonsterLevel(MonsterGetLevelId(m), static_cast<u8>(Difficulty(c.game)),
                                                            c.game->bExpansion != 0),
                             1);
  // This handler runs before modes, so it sets values and does not add to them; repeated runs give
  // the same result and nothing piles up.
  StatsSetUnitStat(m, kStatLevel, level, 0);
  // Level 30 gives 80, and from level 40 on the value stays at 90.
  StatsSetUnitStat(m, STATS_TOHIT, std::min(level + 50, 90), 0);
  auto set = [&](i32 minStat, i32 maxStat, i32 low, i32 high) {
    StatsSetUnitStat(m, minStat, low, 0);
    StatsSetUnitStat(m, maxStat, high, 0);
  };
  // Each listed class gets one kind of damage from the level. At level 10, class 326 gets fire 5
  // to 15 and class 327 gets 6 to 10.
  switch (m->dwClassId) {
    case 326: set(kStatFireMin, kStatFireMax, level / 2, 3 * level / 2); break;
    case 327: case 328: set(kStatMinDamage, kStatMaxDamage, level / 2 + 1, level); break;
    case 329:
      set(kStatPoisonMin, kStatPoisonMax, level, 2 * level);
      StatsSetUnitStat(m, kStatPoisonLength, 2 * level, 0);
      break;
    case 330: case 369: set(kStatLightningMin, kStatLightningMax, level / 2, 3 * level / 2); break;
    default: break;
  }
}

// Modifier 15: when one of a group dies, the whole group dies with it.
void GroupDies(const EventCall& c) {
  Unit* m = c.monster;
  if (m->dwMode != kModeDeath) return;
  Unit* owner = AiGeneralGetOwner(c.game, m);
  if (!owner || owner->eType != UNIT_MONSTER) return;
  u32 ids[kGroupMax];
  // The ids are copied out first because the loop detaches followers, which changes the group
  // being walked. At most 256 are taken.
  const i32 n = AiGeneralGetFollowers(owner, ids, kGroupMax);
  for (i32 i = 0; i < n; ++i) {
    Unit* f = SUnitFindUnit(c.game, UNIT_MONSTER, ids[i]);
    if (!f) continue;
    // Detached before being killed, so that its own death does not start the same work on the
    // group again.
    AiGeneralLeaveLeader(f);
    if (!Dying(f)) Die(c.game, f);
  }
  AiGeneralLeaveLeader(owner);
  // The owner goes last. The dying monster may be the owner itself, and the first test then keeps
  // it from being killed twice.
  if (owner != m && !Dying(owner)) Die(c.game, owner);
}

// Modifier 19: the second damage pair rides on the first.
void SecondDamage(const EventCall& c) {
  Unit* m = c.monster;
  // This class is left out here because its second damage pair goes onto its missiles in
  // SecondDamageOnMissile.
  if (static_cast<i32>(m->dwClassId) == kSecondDamageClass) return;
  Add(m, kStatMinDamage, static_cast<i64>(Stat(m, kStatSecondMin)) - 1);
  Add(m, kStatMaxDamage, static_cast<i64>(Stat(m, kStatSecondMax)) - 1);
}
void SecondDamageOnMissile(const EventCall& c) {
  auto* missile = static_cast<Unit*>(c.argument);
  if (!missile || static_cast<i32>(c.monster->dwClassId) != kSecondDamageClass) return;
  // Missile damage is written at 256 per point, so a second minimum of 5 adds 1280.
  Add(missile, kStatMinDamage, static_cast<i64>(Stat(c.monster, kStatSecondMin)) * 256);
  Add(missile, kStatMaxDamage, static_cast<i64>(Stat(c.monster, kStatSecondMax)) * 256);
}

// Modifier 27: one element at random, its damage from the level table.
void RandomElement(const EventCall& c, Unit* onto) {
  struct Group {
    // A length of -1 marks an element without a duration stat.
    i32 nMin, nMax, nLength;
  };
  static constexpr Group kGroups[5] = {{kStatFireMin, kStatFireMax, -1},
                                       {kStatLightningMin, kStatLightningMax, -1},
                                       {kStatMagicElemMin, kStatMagicElemMax, -1},
                                       {kStatColdMin, kStatColdMax, kStatColdLength},
                                       {kStatPoisonMin, kStatPoisonMax, kStatPoisonLength}};
  SeedStep(&c.monster->tSeed);
  // The roll and the table damage come from the monster even when the result is written onto a
  // missile.
  const Group& g = kGroups[SeedGetLow(&c.monster->tSeed) % 5];
  const i64 dm = LevelDamage(c.game, c.monster);
  // Rows 28 and 31 are read at every difficulty, with no offset added as ElementDamage does.
  StatsSetUnitStat(onto, g.nMin, static_cast<i32>(std::clamp<i64>(dm * C(28) / 100, INT32_MIN, INT32_MAX)), 0);
  StatsSetUnitStat(onto, g.nMax, static_cast<i32>(std::clamp<i64>(dm * C(31) / 100, INT32_MIN, INT32_MAX)), 0);
  if (g.nLength >= 0) Add(onto, g.nLength, 40);
}
void RandomElementOnMode(const EventCall& c) {
  if (c.unique) RandomElement(c, c.monster);
}
const MissilesRecord* MissileRow(Unit* missile) {
  // Returns null for a null unit or one that is not a missile, so callers need only test the row.
  return missile && missile->eType == UNIT_MISSILE ? DataTablesGetMissileRecord(static_cast<i32>(missile->dwClassId))
                                                   : nullptr;
}
void RandomElementOnMissile(const EventCall& c) {
  auto* missile = static_cast<Unit*>(c.argument);
  const MissilesRecord* row = MissileRow(missile);
  if (c.unique && row && !(row->dwFlags & MISSILE_NO_UNIQUE_MOD)) RandomElement(c, missile);
}

i32 Sign(i32 v) { return (v > 0) - (v < 0); }
// Modifier 29: two more of each missile, aimed beside the first one's aim.
void MultiShot(const EventCall& c) {
  Unit* m = c.monster;
  auto* missile = static_cast<Unit*>(c.argument);
  const MissilesRecord* row = MissileRow(missile);
  if (!c.unique || !row || (row->dwFlags & MISSILE_NO_MULTI_SHOT)) return;
  // Only missiles that belong to this very monster are multiplied.
  if (missile->dwOwnerType != UNIT_MONSTER || missile->dwOwnerId != m->dwUnitId) return;
  // The flag is up while the two extra missiles are made, so missile events they raise stop here
  // and do not multiply again.
  if (MonsterTestTypeFlag(m, MONSTER_TYPE_MULTISHOT_FIRING)) return;
  i32 tx = 0, ty = 0;
  auto* ownPath = static_cast<UnitPath*>(m->hPath);
  // The monster's own target is the first choice for the aim; the missile's path target is used
  // only when there is none.
  if (Unit* target = ownPath ? PathGetTargetUnit(ownPath) : nullptr) {
    tx = UnitGetX(target);
    ty = UnitGetY(target);
  } else if (auto* path = static_cast<UnitPath*>(missile->hPath)) {
    tx = PathGetTargetX(path);
    ty = PathGetTargetY(path);
  } else {
    return;
  }
  const i32 cls = static_cast<i32>(missile->dwClassId);
  const bool straight = cls >= kStraightFirst && cls <= kStraightLast;
  // The signs give the direction from target to monster in steps of -1, 0 or 1. Classes 63 to 66
  // get no offset, so both extra shots share the first one's aim.
  const i32 sx = straight ? 0 : Sign(UnitGetX(m) - tx), sy = straight ? 0 : Sign(UnitGetY(m) - ty);
  MonsterSetTypeFlags(m, MONSTER_TYPE_MULTISHOT_FIRING, 1);
  // Swapping the signs shifts the aim sideways. With the monster at (10, 10) and the target at
  // (15, 10), the extra shots go to (15, 9) and (15, 11).
  const i32 aims[2][2] = {{tx - sy, ty + sx}, {tx + sy, ty - sx}};
  for (const auto& aim : aims) {
    MissileCreateParams p{};
    p.dwFlags = MISSILE_CREATE_TARGET_POINT;
    p.hOwner = m;
    p.hOrigin = m;
    p.nMissile = cls;
    p.nTargetX = aim[0];
    p.nTargetY = aim[1];
    p.nSkill = MissileGetSkill(missile);
    p.nSkillLevel = MissileGetLevel(missile);
    // The first missile's flags are copied so that the extra ones behave alike; a failed creation
    // is skipped.
    if (Unit* more = MissilesCreateMissile(c.game, &p)) MissileSetFlags(more, MissileGetFlags(missile));
  }
  // Has to be cleared on the way out, or the monster's later missiles would not be multiplied.
  MonsterSetTypeFlags(m, MONSTER_TYPE_MULTISHOT_FIRING, 0);
}

// Modifier 34: a fallen pack member may rise again, at most twice.
i32 RevivalDelay(KGAMEDATA* game, Unit* m) { return AiParam(game, m, 1) * 10 + 1; }
void RevivalArm(const EventCall& c) {
  Unit* m = c.monster;
  if (m->dwMode != kModeDeath || UnitGetAlignment(m) != 0) return;
  // Pending modifier events go first, so the revival timer is the only one left under this event
  // type.
  EventRemoveUnitEventsOfType(c.game, m, kEventModifier, 0);
  // The seventh parameter is the chance in percent: 25 lets the rolls 0 to 24 through.
  if (static_cast<i32>(SeedRoll(&m->tSeed, 100)) < AiParam(c.game, m, 7)) Later(c, RevivalDelay(c.game, m));
}
void Revive(const EventCall& c) {
  Unit* m = c.monster;
  const u32* undead = StatesGetGroup(kStateGroupUndead);
  if (!Dying(m) || c.unique || (undead && StatsUnitHasStateInGroup(m, undead)) || UnitGetAlignment(m) == 2) return;
  EventRemoveUnitEventsOfType(c.game, m, kEventAi, 0);
  GameRoom* room = UnitGetRoom(m);
  // Something on the corpse's square puts the attempt off by the same delay; it does not count as
  // one of the two revivals.
  if (room && CollisionTestBySize(room, UnitGetX(m), UnitGetY(m), 1, kReachMask)) {
    Later(c, RevivalDelay(c.game, m));
    return;
  }
  const i32 revived = AiGeneralGetValue(m, 1);
  // The count is kept in the monster's AI value 1; at 2 no further revival is tried.
  if (revived >= 2 || !MonsterCorpseCanBeTargeted(m, 0) || UnitGetAlignment(m) != 0) return;
  // stand-in (skills): the revival skill is not built, so the monster stays
  // where it fell; its count and flags change as a revival's do.
  m->dwFlags &= ~(kUnitFlagRevivalBlock | kUnitFlagNoDrop);
  AiGeneralSetValue(m, 1, revived + 1);
  AiTaticsThinkAfter(c.game, m, kRevivalThink);
}

// Modifier 40: the level's member of a family rises beside it at death.
void SpawnAtDeath(const EventCall& c) {
  // Only the death mode qualifies, not the dead mode after it, so one death brings one spawn.
  if (c.monster->dwMode != kModeDeath) return;
  MonsterSpawnLevelVariantNearUnit(c.game, c.monster, kDeathSpawnClass, 1, 1, 0);
  UnitSetState(c.monster, kStateDeathSpawn, 1);
}

struct EventRow {
  // A modifier may have several rows, typically one that queues the delay and one for the periodic
  // event it leads to. Both must be present for a delayed effect to work.
  u8 nModifier;
  u8 nKind;
  EventFn pfn;
};
// Modifier 22's boss death hook is not here yet (stand-in: it does nothing).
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
    {9, MONSTER_MOD_EVENT_PERIODIC, FireBlast},
    {10, MONSTER_MOD_EVENT_MODE_STARTED, DeathArm},
    {10, MONSTER_MOD_EVENT_PERIODIC, DeathMissile},
    {14, MONSTER_MOD_EVENT_BEFORE_MODE, AreaLevel},
    {15, MONSTER_MOD_EVENT_MODE_STARTED, GroupDies},
    {18, MONSTER_MOD_EVENT_MODE_STARTED, UniqueDeathArm},
    {18, MONSTER_MOD_EVENT_PERIODIC, ColdNova},
    {19, MONSTER_MOD_EVENT_BEFORE_MODE, SecondDamage},
    {19, MONSTER_MOD_EVENT_MISSILE, SecondDamageOnMissile},
    {27, MONSTER_MOD_EVENT_BEFORE_MODE, RandomElementOnMode},
    {27, MONSTER_MOD_EVENT_MISSILE, RandomElementOnMissile},
    {29, MONSTER_MOD_EVENT_MISSILE, MultiShot},
    {31, MONSTER_MOD_EVENT_MODE_STARTED, DeathArm},
    {31, MONSTER_MOD_EVENT_PERIODIC, FixedBlast},
    {32, MONSTER_MOD_EVENT_MODE_STARTED, DeathArm},
    {32, MONSTER_MOD_EVENT_PERIODIC, FireRing},
    {33, MONSTER_MOD_EVENT_MODE_STARTED, BurstArm},
    {33, MONSTER_MOD_EVENT_PERIODIC, Burst},
    {34, MONSTER_MOD_EVENT_MODE_STARTED, RevivalArm},
    {34, MONSTER_MOD_EVENT_PERIODIC, Revive},
    {40, MONSTER_MOD_EVENT_MODE_STARTED, SpawnAtDeath},
    {42, MONSTER_MOD_EVENT_MODE_STARTED, DeathArm},
    {42, MONSTER_MOD_EVENT_PERIODIC, OwnerNova},
};

}  // namespace

void MonsterLifeBonus(Unit* monster, i32 percent) {
  if (!monster) return;
  // Works on the base stat in 64 bits, so the products below cannot wrap before the clamp.
  const i64 max = StatsGetUnitBaseStat(monster, kStatMaxLife, 0);
  i64 grown = max;
  // Large values are divided first, which drops the remainder: 1048650 at 50 percent grows by
  // 10486 * 50 = 524300. Smaller ones multiply first and lose less.
  if (max > 0x100000) grown += (max / 100) * percent;
  else if (percent > 0x10000) grown += (percent / 100) * max;
  else grown += max * percent / 100;
  // A percentage below -100 would turn the life negative; it ends at 0 instead.
  const i32 life = static_cast<i32>(std::clamp<i64>(grown, 0, kLifeCap));
  StatsSetUnitStat(monster, kStatMaxLife, life, 0);
  // Current life is set to the new maximum, so a call also fills up a wounded monster.
  StatsSetUnitStat(monster, kStatLife, life, 0);
}

void MonsterModifierSetup(KGAMEDATA* game, Unit* monster, i32 modifier, BOOL apply) {
  // Numbers MonUModIsKnown rejects leave the monster untouched.
  if (!monster || monster->eType != UNIT_MONSTER || !MonUModIsKnown(modifier)) return;
  Setup(game, monster, modifier, apply);
}

void MonsterUniqueAddModifier(KGAMEDATA* game, Unit* monster, i32 modifier, BOOL apply) {
  if (!monster || monster->eType != UNIT_MONSTER) return;
  // The count is taken before a slot is sought, so it happens even when the list turns out to be
  // full.
  if (apply) MonsterCountAsUnique(game, monster);
  // A result at or past the slot count means the modifier was not stored, and its setup is skipped
  // so that stats and list stay in step.
  if (MonsterAddModifier(monster, modifier) >= MONSTER_MODIFIER_SLOTS) return;
  MonsterModifierSetup(game, monster, modifier, apply);
}

void MonsterModifierEvent(KGAMEDATA* game, Unit* monster, i32 kind, void* argument) {
  if (!game || !monster || monster->eType != UNIT_MONSTER || !monster->uTypeData) return;
  const u8* modifiers = MonsterGetUniqueModifiers(monster);
  // A zero in the first slot means an empty list, which spares the walk over the table.
  if (!modifiers || !modifiers[0]) return;
  // The unique flag is read once, so all handlers of this event see the same value even if one of
  // them changes the monster's flags.
  const EventCall call{game, monster, MonsterTestTypeFlag(monster, kTypeFlagUnique), argument};
  // The first zero ends the list, so modifiers must sit in it without gaps. Handlers run in slot
  // order and, within a slot, in table order; a number held in two slots runs twice.
  for (u32 slot = 0; slot < MONSTER_MODIFIER_SLOTS && modifiers[slot]; ++slot)
    for (const EventRow& row : kEventRows)
      if (row.nModifier == modifiers[slot] && row.nKind == kind) row.pfn(call);
}

void MonsterModifiersOnHit(KGAMEDATA* game, Unit* attacker, Unit* defender, DamageRecord* record) {
  // Lives on the stack for this call only, so a handler must not keep a pointer to it.
  MonsterHitEvent hit{defender, record};
  MonsterModifierEvent(game, attacker, MONSTER_MOD_EVENT_DEALS_DAMAGE, &hit);
}

void MonsterRollCritical(Unit* monster, DamageRecord* record, Unit* target) {
  if (!monster || monster->eType != UNIT_MONSTER || !record) return;
  const MonStatsRecord* row = Row(monster);
  // A chance of 0 leaves before the roll and does not advance the seed. Otherwise nCrit is a
  // percentage: 5 lets the rolls 0 to 4 through.
  if (!row || row->nCrit == 0 || static_cast<i32>(SeedRoll(&monster->tSeed, 100)) >= row->nCrit) return;
  // Six damage fields are doubled, with a clamp at the 32-bit limit; durations such as the cold
  // length keep their value.
  for (i32* field : {&record->nDam, &record->nFire, &record->nLigt, &record->nMagc, &record->nCold, &record->nPois})
    *field = static_cast<i32>(std::clamp<i64>(static_cast<i64>(*field) * 2, INT32_MIN, INT32_MAX));
  if (target) UnitSetOverlay(target, kCriticalOverlay, 0);
}

void MonsterMarkKnockback(Unit* monster, DamageRecord* record) {
  // Knockback is only added to a hit already marked as causing get-hit, so it cannot turn a
  // lighter hit into one.
  if (!monster || monster->eType != UNIT_MONSTER || !record || !(record->wResultFlags & DMG_RESULT_GETHIT)) return;
  if (Dying(monster) || !MonsterIsFamily78(monster, 0) || UnitHasState(monster, kStateKnockbackGuard)) return;
  record->wResultFlags |= DMG_RESULT_KNOCKBACK;
}

// Both outputs are cleared first, so a unit that is not a monster yields skill 0 and level 0. The
// pointers themselves must be valid.
void MonsterChooseAura(Unit* monster, i32* skill, i32* level) {
  *skill = 0;
  *level = 0;
  if (!monster || monster->eType != UNIT_MONSTER) return;
  // This class skips the roll and gets a set skill and level.
  if (static_cast<i32>(monster->dwClassId) == kAuraClass) {
    *skill = kAuraClassSkill;
    *level = kAuraClassLevel;
    return;
  }
  const i32 own = std::max(Stat(monster, kStatLevel), 1);
  i32 eligible = 0;
  // Below level 20 six rows qualify, from 20 seven, and from 999 all eight. Since the rows are
  // sorted, the count is also the range of the pick.
  for (const AuraRow& r : kAuras) eligible += r.nMinLevel <= own;
  // A local seed started from the name seed gives the same pick each time for the same level, and
  // the monster's own seed is not advanced.
  SeedRecord seed{};
  SeedInit(&seed, MonsterGetNameSeed(monster));
  i32 pick = static_cast<i32>(SeedRoll(&seed, eligible));
  // This one super unique gets row 5, skill 122, whatever was rolled.
  if (MonsterGetSuperUniqueIndex(monster) == kAuraFixedUnique) pick = kAuraFixedRow;
  // The level is then worked out from the row: a level 40 monster on row 5 gets 40 * 1 / 8 = 5,
  // and a level 3 one gets 0, raised to 1.
  const AuraRow& r = kAuras[pick];
  *skill = r.nSkill;
  *level = std::clamp((r.nAdd + own) * r.nMultiply / r.nDivide, 1, 99);
}
