// Unique and champion monsters: names, lights, resistances and the effects
// of their modifiers. Modifier numbers come from the server; a number beyond
// the tables selects nothing.
#include "VqClient/UNIT/MonUnique.h"

#include <cstring>

#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StringTable.h"
#include "VqClient/DRAW/dLightMap.h"
#include "VqClient/ENGINE/GfxOverlay.h"
#include "VqClient/GAME/ClientEvents.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/SKILLS/SkillEffects.h"
#include "VqClient/SKILLS/SkillsClassFx.h"
#include "VqClient/Sound/SoundPlay.h"
#include "VqClient/UI/invtext.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Missile.h"
#include "VqClient/UNIT/Monster.h"
#include "VqClient/UNIT/Critter.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/SuperUniques.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/MissileData.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitAnim.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/Units.h"

namespace {

// Turns a monster's modifier numbers into what the player sees and hears. Setting up a monster
// runs functions from one table, which fix its name, light, stats and counters; later events run
// functions from a second table, which make missiles, overlays and sounds. Both tables are indexed
// by modifier number and share one signature, so a function can serve several modifiers and tell
// them apart by its second argument. The third argument says whether the monster carries the
// unique flag, and functions that ignore it act for other monsters too. In the missile event the
// first argument is the new missile, not the monster.
constexpr u32 kTypeSuperUnique = 0x2, kTypeChampion = 0x4, kTypeUnique = 0x8, kTypeShots = 0x80, kTypeHit = 0x100;
constexpr i32 kStatLevel = 12;
constexpr i32 kNameChars = 128;
constexpr u32 kModeGetHit = 3, kModeSequence = 14;

// Doubles as the test for being a monster: null for a missing unit and for a unit of another type,
// so callers check the result before they touch monster fields.
MonsterData* Data(Unit* unit) {
  return unit && unit->eType == UNIT_MONSTER ? static_cast<MonsterData*>(unit->uTypeData) : nullptr;
}
bool Has(Unit* unit, u32 flags) { return MonsterClientTestTypeFlag(unit, flags) != 0; }

// Gives empty text, never null, for a missing string, so the result can go straight into a name or
// a template. The id is cut to 16 bits.
const char16_t* Str(u32 id) {
  const char16_t* s = StringTableGetString(static_cast<u16>(id));
  return s ? s : u"";
}

i32 Frame(Unit* unit) {
  i32 frame = 0, count = 0;
  UnitGetAnimFrame(unit, &frame, &count);
  return frame;
}
// The frame must match exactly, so an effect tied to it is made at one point of the animation and
// not through the whole of it.
bool DyingAt(Unit* unit, i32 frame) { return unit->dwMode == 0 && Frame(unit) == frame; }
i32 Level(Unit* unit) { return StatsGetUnitStat(unit, kStatLevel, 0); }

void Square(Unit* unit, i32* x, i32* y) { ClientUnitGetSquare(unit, x, y); }

// The unit's square and its four diagonal neighbours.
void OnFive(Unit* unit, i32 missile) {
  // The two arrays are read in pairs. A unit at (100, 50) gives (100, 50), (99, 49), (101, 49),
  // (99, 51) and (101, 51).
  static constexpr i32 kDx[5] = {0, -1, 1, -1, 1}, kDy[5] = {0, -1, -1, 1, 1};
  i32 x, y;
  Square(unit, &x, &y);
  for (i32 i = 0; i < 5; ++i) ClientCreateMissileAtPoint(unit, missile, x + kDx[i], y + kDy[i], 0, 1);
}
void FromUnitAtItsSquare(Unit* unit, i32 missile, i32 level) {
  i32 x, y;
  Square(unit, &x, &y);
  ClientCreateMissileFromUnit(unit, missile, x, y, 0, level);
}
void Sound(Unit* unit, i32 row) { SoundPlayAtUnit(row, unit, 0, 0, 0); }

// Copies at most 127 characters into a zeroed buffer, so the text is always terminated and a
// longer name is cut. A null name becomes an empty one.
void SetName(Unit* unit, const char16_t* name) {
  char16_t kept[kNameChars];
  std::memset(kept, 0, sizeof(kept));
  for (i32 i = 0; i < kNameChars - 1 && name && name[i]; ++i) kept[i] = name[i];
  MonsterSetName(unit, kept);
}

// The argument list ends at the first null, so leaving out c gives a two-part list. The buffer
// behind out must hold kNameChars characters, because that size is passed on whatever its real
// length.
void Format(char16_t* out, u32 format, const char16_t* a, const char16_t* b, const char16_t* c = nullptr) {
  const char16_t* args[4] = {a, b, c, nullptr};
  TextFormatTemplate(out, kNameChars, Str(format), args);
}

// ---- set-up functions ----

constexpr struct {
  // The last row must stay last: ChampionTitle never compares against it but returns it when
  // nothing else matches.
  i32 modifier;
  u16 title;
} kChampionTitles[5] = {{16, 3220}, {36, 11084}, {37, 11085}, {38, 11086}, {39, 11087}};

// Walks the monster's slots first and the titles second, so the earliest slot with a title wins:
// slots 5, 37, 16 give 11085, from 37. Modifier 39, no match and a missing list all end at the
// last title, 11087.
u16 ChampionTitle(Unit* unit) {
  const u8* mods = MonsterClientGetModifiers(unit);
  for (u32 i = 0; mods && i < CLIENT_MONSTER_MODIFIERS; ++i)
    for (i32 t = 0; t < 4; ++t)
      if (mods[i] != 0 && mods[i] == kChampionTitles[t].modifier) return kChampionTitles[t].title;
  return kChampionTitles[4].title;
}

// Classes whose uniques carry one fixed name.
constexpr struct {
  // Classes may share a string: 243, 333 and 705 all give 3060. Each class should appear once,
  // since the search stops at its first match.
  u32 classId;
  u16 name;
} kFixedNames[] = {{156, 3021}, {211, 3054}, {242, 3062}, {243, 3060}, {256, 1014},  {333, 3060}, {544, 3061},
                   {704, 3062}, {705, 3060}, {706, 1014}, {707, 11154}, {708, 3054}, {709, 3061}};

// Tries the sources in a fixed order: super unique row, champion title, modifier 12, fixed class
// name, then a rolled name. Super uniques and champions need the unique flag as well, or nothing
// is set. Set-up may call this more than once for a monster; the seed is set afresh before a
// rolled name, so a repeat gives the same one.
void Name(Unit* unit, i32 modifier, BOOL unique) {
  MonsterData* d = Data(unit);
  if (!d || !unique) return;
  char16_t name[kNameChars] = {};
  if (d->dwTypeFlags & kTypeSuperUnique) {
    // The index is read as a signed 16-bit number, so 0xFFFF asks for row -1. With no row the
    // present name stays.
    const SuperUniquesRecord* row = DataTablesGetSuperUniquesRecord(static_cast<i16>(d->wUniqueIndex));
    if (!row) return;
    SetName(unit, Str(row->wName ? row->wName : 5382));
    return;
  }
  if (d->dwTypeFlags & kTypeChampion) {
    const MonStatsRecord* row = DataTablesGetMonStatsRecord(unit->dwClassId);
    Format(name, 11072, Str(ChampionTitle(unit)), row ? Str(row->wNameStr) : u"");
    SetName(unit, name);
    return;
  }
  // Every client rolls the same name from the server's seed.
  SeedInit(&unit->tSeed, d->wNameSeed);
  // Tested after the seed is set, so later draws from the unit's seed start from the same state
  // whether or not the name was rolled.
  if (modifier == 12) {
    SetName(unit, Str(3111));
    return;
  }
  for (const auto& fixed : kFixedNames) {
    if (fixed.classId == static_cast<u32>(unit->dwClassId)) {
      SetName(unit, Str(fixed.name));
      return;
    }
  }
  const char16_t* suffix = DataTablesGetUniqueSuffix(unit);
  const char16_t* prefix = DataTablesGetUniquePrefix(unit);
  Format(name, 1721, prefix, suffix);
  // A roll below 50 swaps the short name for one with an appellation, with suffix and prefix
  // fetched again. Keep the order of these calls: one more draw from this seed before the roll
  // could change the name.
  if (SeedRollAlt(&unit->tSeed, 100) < 50) {
    const char16_t* appellation = DataTablesGetUniqueAppellation(unit);
    suffix = DataTablesGetUniqueSuffix(unit);
    prefix = DataTablesGetUniquePrefix(unit);
    Format(name, 1722, prefix, suffix, appellation);
  }
  SetName(unit, name);
}

// Uses the colour from the class's row, or white without a row. Champions ignore it and take a
// colour from the unit's seed.
void Light(Unit* unit, i32, BOOL unique) {
  MonsterData* d = Data(unit);
  const MonStats2Record* row2 = d ? DataTablesGetMonStats2Record(unit->dwClassId) : nullptr;
  if (!d || !unique) return;
  u8 r = row2 ? row2->nLightR : 255, g = row2 ? row2->nLightG : 255, b = row2 ? row2->nLightB : 255;
  if (d->dwTypeFlags & kTypeChampion) {
    u32 rolls[3];
    // Each draw gives one channel from its low byte, the first going to blue and the last to red.
    // Low words 0x110, 0x220 and 0x330 give blue 0x10, green 0x20 and red 0x30.
    for (u32& roll : rolls) {
      SeedStep(&unit->tSeed);
      roll = unit->tSeed.dwLow;
    }
    r = static_cast<u8>(rolls[2]);
    g = static_cast<u8>(rolls[1]);
    b = static_cast<u8>(rolls[0]);
  }
  // The old light has to go before its pointer is overwritten, or nothing here could free it any
  // more.
  if (d->pLight) LightFree(static_cast<LightRecord*>(d->pLight));
  LightRecord* light = LightCreate(unit, LIGHT_KIND_PLAIN, 7, 255, r, g, b);
  d->pLight = light;
  ClientUnitSetLightRadius(unit, light ? static_cast<u32>(LightGetRadius(light)) : 0);
}

// Raises resistances but never takes a monster from fewer than two immunities to more than two, an
// immunity being a value of 100 or more in one of six stats. A monster that already has two gets
// no increase.
void Resist(Unit* unit, i32 modifier, BOOL unique) {
  if (!Data(unit) || !unique) return;
  // Comes before the immunity count, so modifier 28 doubles this stat even when the resistance
  // part is refused.
  if (modifier == 28) StatsSetUnitStat(unit, 31, StatsGetUnitStat(unit, 31, 0) * 2, 0);
  i32 immune = 0;
  for (i32 stat : {39, 41, 43, 45, 36, 37})
    if (StatsGetUnitStat(unit, stat, 0) >= 100) ++immune;
  if (immune >= 2) return;
  auto add = [unit](i32 stat, i32 amount) { StatsSetUnitStat(unit, stat, StatsGetUnitStat(unit, stat, 0) + amount, 0); };
  // Three elements in turn, each while fewer than two are immune.
  auto spread = [&](i32 amount, i32 limit) {
    // The order decides who gains when the limit is near. With amount 40, limit 100 and values 70,
    // 60 and 50 for 43, 39 and 41, the first reaches 110 and the second 100; that makes two
    // immunities, so 41 stays at 50.
    for (i32 stat : {43, 39, 41}) {
      if (immune >= 2) return;
      if (StatsGetUnitStat(unit, stat, 0) >= limit) continue;
      add(stat, amount);
      if (StatsGetUnitStat(unit, stat, 0) >= 100) ++immune;
    }
  };
  // Modifier 27 cannot create an immunity: it skips values of 75 and up, so the highest result is
  // 94. The single additions can, as 30 + 75 = 105, but at most one each.
  switch (modifier) {
    case 8: spread(40, 100); break;
    case 27: spread(20, 75); break;
    case 9: add(39, 75); break;
    case 17: add(41, 75); break;
    case 18: add(43, 75); break;
    case 23: add(45, 75); break;
    case 25: add(37, 20); break;
    case 28: add(36, 50); break;
    default: break;
  }
}

// Starts the count that CorpseSpawn checks against its limit; both belong to modifier 11.
void SpawnReset(Unit* unit, i32, BOOL) {
  if (MonsterData* d = Data(unit)) d->nSpawnCounter = 0;
}

void Skill184(Unit* unit, i32, BOOL unique) {
  if (!Data(unit) || !unique || !unit->pSkills) return;
  SkillsSetLevel(unit, 184, 1, 1, 0, 0);
  SkillsSetSkillMode(SkillsGetSkillByIdAndOwner(unit, 184, -1), 4);
}

// ---- event functions ----

// Two wandering missiles toward each of the four neighbours.
void Ring(Unit* unit, i32 level, i32 missile) {
  // Missile 195 needs the kTypeHit flag on the monster; other missiles are made without it.
  if (missile == 195 && !Has(unit, kTypeHit)) return;
  static constexpr i32 kDx[4] = {0, 1, 0, -1}, kDy[4] = {-1, 0, 1, 0};
  ClientMissileParams p{};
  p.flags = CLT_MISSILE_AT_POINT | CLT_MISSILE_TARGET_POINT;
  Square(unit, &p.x, &p.y);
  p.owner = unit;
  p.missile = missile;
  // Callers may pass half the monster's level, which is 0 for level 1, so the level is raised to
  // at least 1.
  p.level = level < 1 ? 1 : level;
  if (missile != 321) p.callback = ClientSkillRandomWalkFromTarget;
  for (i32 i = 0; i < 4; ++i) {
    p.targetX = p.x + kDx[i];
    p.targetY = p.y + kDy[i];
    // The two missiles of a pair share start and target and differ only in the callback's
    // argument, 0 or 1. Four targets make eight missiles.
    for (u32 k = 0; k < 2; ++k) {
      p.callbackArgument = k;
      ClientCreateMissile(&p);
    }
  }
}

void DeathBurst(Unit* unit, i32, BOOL unique) {
  if (!unique || !DyingAt(unit, 4)) return;
  OnFive(unit, 82);
  Sound(unit, 2458);
}
void DeathBurst2(Unit* unit, i32, BOOL unique) {
  if (!unique || !DyingAt(unit, 4)) return;
  OnFive(unit, 117);
  OnFive(unit, 82);
  Sound(unit, 2458);
}
// Tests neither mode nor unique flag, so the effect is made at each frame event.
void Pulse(Unit* unit, i32, BOOL) { MonUniqueModEvPulseBurst(unit); }

i32 Velocity(i32 missile) {
  const MissilesRecord* row = DataTablesGetMissileRecord(missile);
  return row ? row->nVel : 0;
}
// Modifier 42 makes its nova at each frame event while the monster is dying, so it stands before
// the frame test; 10 and 18 act on frame 4 only. Of the three, only 18 needs the unique flag.
void DeathMissile(Unit* unit, i32 modifier, BOOL unique) {
  if (modifier == 18 && !unique) return;
  if (modifier == 42 && unit->dwMode == 0) ClientSkillMissileNova(unit, unit, 90, -1, 0, Level(unit), Velocity(90));
  if (!DyingAt(unit, 4)) return;
  if (modifier == 10) FromUnitAtItsSquare(unit, 155, Level(unit));
  if (modifier == 18) ClientSkillMissileNova(unit, unit, 194, -1, 0, Level(unit), Velocity(119));
}
// Works in two stages: on frame 13 of dying the overlays are replaced, and once the monster is
// dead each frame event has a 1 in 100 chance to spawn.
void CorpseSpawn(Unit* unit, i32, BOOL) {
  MonsterData* d = Data(unit);
  if (!d) return;
  if (DyingAt(unit, 13)) {
    GfxUnitRemoveAllOverlays(unit);
    GfxUnitAddOverlay(unit, 52, 5, 0, 0, 0, 0, 0);
    GfxUnitAddOverlay(unit, 156, 5, 0, 0, 0, 0, 0);
    unit->nAnimEvent = 0;
  } else if (unit->dwMode == MONMODE_DEAD && SeedRoll(&unit->tSeed, 100) == 0 && d->nSpawnCounter < 100) {
    // The counter goes up by 4 whatever the call makes, and is tested before the addition: it runs
    // 0, 4, up to 96, so a corpse spawns at most 25 times. The seed is rolled before that test, so
    // it keeps moving after the limit is reached.
    ClientSpawnMonstersNear(unit, 227, 4);
    d->nSpawnCounter += 4;
  }
}
void HitRingFrame(Unit* unit, i32, BOOL unique) {
  if (unique && unit->dwMode == kModeGetHit && Frame(unit) == 2) Ring(unit, Level(unit) / 2, 195);
}
// Answers hits that leave the monster out of its get-hit mode. HitRingFrame answers the others on
// frame 2 of that mode, so under modifier 17 the two do not both respond to the same moment.
void HitRing(Unit* unit, i32, BOOL unique) {
  if (unique && unit->dwMode != kModeGetHit) Ring(unit, Level(unit) / 2, 195);
}
// Unlike the other two ring functions it works without the unique flag, also while dying, and
// passes the full level.
void HitRing2(Unit* unit, i32, BOOL) {
  if ((unit->dwMode == kModeGetHit || unit->dwMode == 0) && Frame(unit) == 2) Ring(unit, Level(unit), 225);
}
void DeathMissile42(Unit* unit, i32, BOOL) {
  if (DyingAt(unit, 4)) FromUnitAtItsSquare(unit, 42, 1);
}
// The first AI parameter for the difficulty picks the extra missile: 1 adds 427, 2 or more adds
// 428, and 0 or a missing row adds none. Missile 426 is made in each case. A difficulty beyond the
// three columns reads the first.
void DeathPair(Unit* unit, i32, BOOL) {
  if (!DyingAt(unit, 4)) return;
  const MonStatsRecord* row = DataTablesGetMonStatsRecord(unit->dwClassId);
  const u32 d = ClientGetDifficulty() < 3 ? ClientGetDifficulty() : 0;
  const i32 aip1 = row ? row->nAiParam[0][d] : 0;
  if (aip1 == 1) FromUnitAtItsSquare(unit, 427, 1);
  if (aip1 >= 2) FromUnitAtItsSquare(unit, 428, 1);
  FromUnitAtItsSquare(unit, 426, 1);
}

// The act bosses' deaths by class, once their death mode ends (one at the
// end of its sequence).
void BossDeath(Unit* unit, i32, BOOL) {
  static constexpr struct {
    u32 classId;
    void (*fx)(Unit*);
  } kBosses[] = {{45, BossDeathFx45},   {156, BossDeathFx156}, {211, BossDeathFx211}, {229, BossDeathFx229},
                 {242, BossDeathFx242}, {243, BossDeathFx243}, {256, BossDeathFx256}, {267, BossDeathFx267},
                 {284, BossDeathFx284}, {366, BossDeathFx366}, {479, BossDeathFx479}, {540, BossDeathFx540},
                 {541, BossDeathFx540}, {542, BossDeathFx540}, {544, BossDeathFx544}};
  // Class 284 is matched against its sequence mode instead of the death mode; any other mode
  // ending does nothing.
  const u32 mode = unit->dwClassId == 284 ? kModeSequence : MONMODE_DEATH;
  if (unit->dwMode != mode) return;
  for (const auto& boss : kBosses)
    if (boss.classId == unit->dwClassId) return boss.fx(unit);
}

// Adds two missiles aimed one square to either side of the original's aim point, with the same
// skill and level. It is given the missile and finds the monster through it.
void MultiShot(Unit* missile, i32, BOOL unique) {
  if (!unique || !missile) return;
  Unit* owner = UnitGetOwnerUnit(missile);
  const MissilesRecord* row = DataTablesGetMissileRecord(missile->dwClassId);
  // The owner check must come first: it rejects a missing or non-monster owner before the flag
  // test and the path access use it.
  if (!Data(owner) || !row || (row->dwFlags & MISSILE_NO_MULTI_SHOT) || Has(owner, kTypeShots)) return;
  auto* ownerPath = static_cast<UnitPath*>(owner->hPath);
  auto* path = static_cast<UnitPath*>(missile->hPath);
  i32 ax = PathGetTargetX(path), ay = PathGetTargetY(path);
  // The square of the owner's current target, if it has one, replaces the missile's own aim point.
  if (Unit* target = ownerPath ? PathGetTargetUnit(ownerPath) : nullptr) Square(target, &ax, &ay);
  i32 ox, oy;
  Square(owner, &ox, &oy);
  auto sign = [](i32 v) { return (v > 0) - (v < 0); };
  // Only the signs are kept, and swapping them below turns the line of fire by a right angle.
  // Owner at (10, 10) and aim at (15, 10) give dx = -1, dy = 0, so the extra shots go to (15, 9)
  // and (15, 11).
  i32 dx = sign(ox - ax), dy = sign(oy - ay);
  // For these classes both extra missiles aim at the same point as the original.
  if (missile->dwClassId >= 63 && missile->dwClassId <= 66) dx = dy = 0;
  const i32 skill = MissileGetSkill(missile), level = MissileGetLevel(missile);
  // The extra missiles must not shoot again.
  MonsterClientSetTypeFlag(owner, kTypeShots, 1);
  ClientCreateMissileFromUnit(owner, missile->dwClassId, ax - dy, ay + dx, skill, level);
  ClientCreateMissileFromUnit(owner, missile->dwClassId, ax + dy, ay - dx, skill, level);
  // Must be reached on each path that set the flag. Left set, it would stop this monster's later
  // missiles from getting extra shots.
  MonsterClientSetTypeFlag(owner, kTypeShots, 0);
}

}  // namespace

// clang-format off
const MonUniqueModFunc MonUniqueModFxTable[MON_UNIQUE_MOD_FX_SLOTS] = {
    nullptr, Name,       nullptr,   Light,      nullptr,   // 0-4: 1 the name, 3 the light
    nullptr, nullptr,    nullptr,   Resist,     Resist,    // 5-9: 8, 9 resistances
    nullptr, SpawnReset, Name,      nullptr,    nullptr,   // 10-14: 11 the spawn counter, 12 the fixed name
    nullptr, Name,       Resist,    Resist,     nullptr,   // 15-19: 16 the champion's name, 17, 18 resistances
    nullptr, nullptr,    nullptr,   Resist,     nullptr,   // 20-24: 23 resistance
    Resist,  Skill184,   Resist,    Resist,     nullptr,   // 25-29: 25, 27, 28 resistances, 26 the skill
    nullptr, nullptr,    nullptr,   nullptr,    nullptr,   // 30-34
    nullptr, Name,       Name,      Name,       Name,      // 35-39: the champions' names
    nullptr, nullptr,    nullptr,   nullptr,               // 40-43
};

// Per row: mode start, after mode, per frame, get hit, missile created.
const MonUniqueModFunc MonUniqueModEventTable[MON_UNIQUE_MOD_EVENT_ROWS][NUM_MON_UNIQUE_EVENTS] = {
    {}, {}, {}, {}, {}, {}, {}, {}, {},                        // 0-8
    {nullptr, nullptr, DeathBurst2, nullptr, nullptr},         // 9 fire and flame at death
    {nullptr, nullptr, DeathMissile, nullptr, nullptr},        // 10 a bolt at death
    {nullptr, nullptr, CorpseSpawn, nullptr, nullptr},         // 11 the corpse breeds
    {}, {}, {}, {}, {},                                        // 12-16
    {nullptr, nullptr, HitRingFrame, HitRing, nullptr},        // 17 a cold ring when hit
    {nullptr, nullptr, DeathMissile, nullptr, nullptr},        // 18 a ring at death
    {},                                                        // 19
    {nullptr, nullptr, HitRing2, nullptr, nullptr},            // 20 a ring when hit or dying
    {},                                                        // 21
    {nullptr, BossDeath, nullptr, nullptr, nullptr},           // 22 the act bosses' deaths
    {HitRingFrame, nullptr, nullptr, nullptr, nullptr},        // 23 a ring as a hit starts
    {}, {}, {}, {}, {},                                        // 24-28
    {nullptr, nullptr, nullptr, nullptr, MultiShot},           // 29 two extra shots
    {},                                                        // 30
    {nullptr, nullptr, DeathBurst, nullptr, nullptr},          // 31 flame at death
    {nullptr, nullptr, DeathMissile42, nullptr, nullptr},      // 32 a missile at death
    {nullptr, nullptr, DeathPair, nullptr, nullptr},           // 33 two missiles at death
    {}, {}, {}, {}, {}, {},                                    // 34-39
    {nullptr, nullptr, Pulse, nullptr, nullptr},               // 40 a pulse every frame
    {},                                                        // 41
    {nullptr, nullptr, DeathMissile, nullptr, nullptr},        // 42 a ring every dying frame
};

// Indexed by modifier number, with 0 where there is no string. The ids do not follow the numbers:
// 17 gives 3211 and 18 gives 3210.
const u16 MonUniqueModNameTable[MON_UNIQUE_MOD_FX_SLOTS] = {
    0,    0,    0,    0,    0,    3205, 3206, 3207, 3208, 3209,  // 0-9
    0,    0,    0,    0,    0,    0,    0,    3211, 3210, 0,     // 10-19
    0,    0,    0,    0,    3217, 3212, 3214, 3213, 3215, 3216,  // 20-29
    3218, 0,    0,    0,    0,    0,    0,    0,    0,    0,     // 30-39
    0,    0,    0,    0,                                         // 40-43
};
// clang-format on

void MonUniqueModsInit(Unit* unit) {
  // Does nothing when the first slot is empty, even if later ones are filled. Resist adds to the
  // present stats, so a second run on the same monster would raise them again.
  const u8* mods = MonsterClientGetModifiers(unit);
  if (!mods || mods[0] == 0) return;
  const BOOL unique = Has(unit, kTypeUnique);
  // Modifiers 1 to 4 are applied without being listed, which is how name and light get set. They
  // run before the monster's own modifiers, so a listed 12 can replace the name.
  for (i32 m = 1; m <= 4; ++m)
    if (MonUniqueModFxTable[m]) MonUniqueModFxTable[m](unit, m, unique);
  for (u32 i = 0; i < CLIENT_MONSTER_MODIFIERS; ++i) {
    const i32 m = mods[i];
    if (m < MON_UNIQUE_MOD_FX_SLOTS && MonUniqueModFxTable[m]) MonUniqueModFxTable[m](unit, m, unique);
  }
}

// Slots run in order, so several modifiers can answer one event. Empty slots reach row 0, which
// has no functions, and numbers past the table are skipped.
void MonUniqueModEvent(Unit* unit, Unit* other, i32 event) {
  if (event < 0 || event >= NUM_MON_UNIQUE_EVENTS) return;
  const u8* mods = MonsterClientGetModifiers(unit);
  if (!mods) return;
  // Only the handler's first argument changes here; the modifiers and the unique flag still come
  // from the monster that fired.
  Unit* target = event == MON_UNIQUE_EVENT_MISSILE ? other : unit;
  if (!target) return;
  const BOOL unique = Has(unit, kTypeUnique);
  for (u32 i = 0; i < CLIENT_MONSTER_MODIFIERS; ++i) {
    const i32 m = mods[i];
    if (m < MON_UNIQUE_MOD_EVENT_ROWS && MonUniqueModEventTable[m][event])
      MonUniqueModEventTable[m][event](target, m, unique);
  }
}

void MonUniqueModEventModeStart(Unit* unit) { MonUniqueModEvent(unit, nullptr, MON_UNIQUE_EVENT_MODE_START); }
void MonUniqueModEventAfterMode(Unit* unit) { MonUniqueModEvent(unit, nullptr, MON_UNIQUE_EVENT_AFTER_MODE); }
void MonUniqueModEventFrame(Unit* unit) { MonUniqueModEvent(unit, nullptr, MON_UNIQUE_EVENT_FRAME); }
void MonUniqueModEventGetHit(Unit* unit) { MonUniqueModEvent(unit, nullptr, MON_UNIQUE_EVENT_GET_HIT); }

// Also reached for missiles that MultiShot makes, if their creation reports them here; the
// kTypeShots flag is what ends that chain.
void MonsterClientOnMissile(Unit* owner, Unit* missile) {
  if (owner && owner->eType == UNIT_MONSTER) MonUniqueModEvent(owner, missile, MON_UNIQUE_EVENT_MISSILE);
}

// Checks neither mode nor modifier, so the caller decides when it happens. Each call makes both
// missiles on the unit's square and plays the sound once.
void MonUniqueModEvPulseBurst(Unit* unit) {
  if (!unit) return;
  i32 x, y;
  Square(unit, &x, &y);
  ClientCreateMissileAtPoint(unit, 117, x, y, 0, 1);
  ClientCreateMissileAtPoint(unit, 545, x, y, 0, 1);
  Sound(unit, 2458);
}
