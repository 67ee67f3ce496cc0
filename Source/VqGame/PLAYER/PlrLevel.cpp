/*
 * Computes a player's level, attributes, vitals and free points from its class row.
 * PlrInitStatsFromClass writes the level 1 values that later gains build on,
 * PlrApplyExperienceLevel adds the gains of levels won, and the point functions move points
 * between the free pool and an attribute, along with the vitals that depend on it. Life, mana and
 * stamina are kept in 1/256 units, and the stat writes here pass through SetClamped.
 */
#include "VqGame/PLAYER/PlrLevel.h"

#include <algorithm>
#include <utility>

#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/SCmdPlayers.h"
#include "VqGame/ITEMS/ItemEffects.h"
#include "VqGame/PLAYER/Experience.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMode.h"

const i32 StartLevelTable[PLRLEVEL_START_LEVELS] = {1, 15, 20, 26, 32};

namespace {

constexpr i32 kStatPoints = 4;
constexpr i32 kSkillPoints = 5;
constexpr i32 kStatLevelExperience = 30;
constexpr i32 kQuarterPoint = 64;  // a per-level or per-point quarter in x256 stats
constexpr u16 kEventLevelUp = 2;

const CharStatsRecord* RowOf(Unit* player) {
  if (!player || player->eType != UNIT_PLAYER) return nullptr;
  return DataTablesGetCharStatsRecord(static_cast<i32>(player->dwClassId));
}

i32 Base(Unit* u, i32 stat) { return StatsGetUnitBaseStat(u, stat, 0); }
// Stats stay within 0..i32 max, whatever the table's products.
void SetClamped(Unit* u, i32 stat, i64 value) {
  // Callers compute in i64, so a sum too large for the stat is cut here to the maximum instead of
  // wrapping; -5 becomes 0.
  StatsSetUnitStat(u, stat, static_cast<i32>(std::clamp<i64>(value, 0, INT32_MAX)), 0);
}

i32 SendRoster(KGAMEDATA*, Unit* receiver, void* player) {
  SCmdSendRosterUpdate(receiver, static_cast<Unit*>(player));
  return 0;
}

}  // namespace

void PlrInitStatsFromClass(KGAMEDATA* game, Unit* player, i32 index) {
  const CharStatsRecord* row = RowOf(player);
  if (!row) return;
  // Vitals are stored x256: nLifeAdd 30 and nVit 20 give (30 + 20) * 256 = 12800 for both current
  // and maximum life.
  const struct {
    i32 stat;
    i64 value;
  } start[] = {
      {STATS_STRENGTH, row->nStr},
      {STATS_ENERGY, row->nInt},
      {STATS_DEXTERITY, row->nDex},
      {STATS_VITALITY, row->nVit},
      {STATS_TOHIT, 0},
      {STATS_TOBLOCK, 0},
      {STATS_HITPOINTS, (i64{row->nLifeAdd} + row->nVit) * 256},
      {STATS_MAXHP, (i64{row->nLifeAdd} + row->nVit) * 256},
      {STATS_MANA, i64{row->nInt} * 256},
      {STATS_MAXMANA, i64{row->nInt} * 256},
      {STATS_STAMINA, i64{row->nStamina} * 256},
      {STATS_MAXSTAMINA, i64{row->nStamina} * 256},
      {STATS_LEVEL, 1},
      {kStatLevelExperience, DataTablesGetExperienceForLevel(static_cast<i32>(player->dwClassId), 1)},
      {68, 100},
      {67, 100},
      {69, 100},
  };
  for (const auto& s : start) SetClamped(player, s.stat, s.value);
  // An index of 7 becomes 4 and leads to level 32. A negative one passes the test for 0, and the
  // lookup below turns it into entry 0, level 1.
  index = std::min(index, PLRLEVEL_START_LEVELS - 1);
  if (index == 0) return;
  const i32 level = StartLevelTable[index >= 0 && index < PLRLEVEL_START_LEVELS ? index : 0];
  PlrGainToLevel(game, player, level);
}

void PlrGainToLevel(KGAMEDATA* game, Unit* player, i32 level) { ExpRaiseToLevel(game, player, level); }

void PlrApplyExperienceLevel(KGAMEDATA* game, Unit* player) {
  if (!player || player->eType != UNIT_PLAYER) return;
  const i32 cls = static_cast<i32>(player->dwClassId);
  // The old level has to be read before the write below, or the gain would always be 0.
  const i64 old = Base(player, STATS_LEVEL);
  const u32 experience = static_cast<u32>(Base(player, STATS_EXPERIENCE));
  // At most the class's highest level, whatever the experience says.
  const i64 now = std::min<i64>(DataTablesGetLevelFromExperience(cls, experience), DataTablesGetMaxLevel(cls));
  SetClamped(player, STATS_LEVEL, now);
  SetClamped(player, kStatLevelExperience, DataTablesGetExperienceForLevel(cls, static_cast<i32>(now)));
  const i64 gained = now - old;
  // The level and its experience stat are written even without a gain; vitals, points and the
  // event below need at least one level won.
  if (gained <= 0) return;
  if (const CharStatsRecord* row = RowOf(player)) {
    // Table values are quarter points: nLifePerLevel 6 over 2 levels adds 6 * 2 * 64 = 768, which
    // is 3 points of life.
    const i64 maxLife = Base(player, STATS_MAXHP) + i64{row->nLifePerLevel} * gained * kQuarterPoint;
    SetClamped(player, STATS_MAXHP, maxLife);
    // A player at 0 life gets the higher maximum but isn't brought back to life; others are filled
    // up.
    if (Base(player, STATS_HITPOINTS) > 0) SetClamped(player, STATS_HITPOINTS, maxLife);
    const i64 maxMana = Base(player, STATS_MAXMANA) + i64{row->nManaPerLevel} * gained * kQuarterPoint;
    SetClamped(player, STATS_MAXMANA, maxMana);
    SetClamped(player, STATS_MANA, maxMana);
    const i64 maxStamina = Base(player, STATS_MAXSTAMINA) + i64{row->nStaminaPerLevel} * gained * kQuarterPoint;
    SetClamped(player, STATS_MAXSTAMINA, maxStamina);
    SetClamped(player, STATS_STAMINA, maxStamina);
    SetClamped(player, kStatPoints, Base(player, kStatPoints) + i64{static_cast<i8>(row->nStatPerLevel)} * gained);
    SetClamped(player, kSkillPoints, Base(player, kSkillPoints) + gained);
  }
  SUnitSetEventId(player, kEventLevelUp, 0);
  if (game) {
    GameForEachPlayer(game, SendRoster, player);
    // Requirements may now be met.
    ItemModeRefreshItems(game, player, 1);
  }
}

BOOL PlrSpendStatPoint(Unit* player, i32 attribute) {
  if (!player || player->eType != UNIT_PLAYER || Base(player, kStatPoints) == 0) return 0;
  switch (attribute) {
    case PLRLEVEL_STRENGTH:
    case PLRLEVEL_DEXTERITY:
      SetClamped(player, kStatPoints, i64{Base(player, kStatPoints)} - 1);
      // The attribute number serves directly as the stat number here, so these two PLRLEVEL values
      // must match the stats they name.
      SetClamped(player, attribute, i64{Base(player, attribute)} + 1);
      UnitMarkChanged(player);
      return 1;
    case PLRLEVEL_ENERGY:
      PlrAddEnergyPoints(player, 1);
      return 1;
    case PLRLEVEL_VITALITY:
      PlrAddVitalityPoints(player, 1);
      return 1;
    default:
      return 0;
  }
}

namespace {

// Adds n x perPoint quarters to the maximum (and to the current value when
// n > 0); the current value never stays above the maximum.
void AddVital(Unit* player, i32 current, i32 maximum, i64 perPoint, i64 n) {
  const i64 delta = perPoint * n * kQuarterPoint;
  const i64 max = std::clamp<i64>(Base(player, maximum) + delta, 0, INT32_MAX);
  // With n of -2 and perPoint 8 the maximum falls by 1024, or 4 points, and the current value
  // drops only if it is now above that maximum.
  i64 cur = Base(player, current) + (n > 0 ? delta : 0);
  SetClamped(player, maximum, max);
  SetClamped(player, current, std::min(cur, max));
}

}  // namespace

void PlrAddEnergyPoints(Unit* player, i32 n) {
  const CharStatsRecord* row = RowOf(player);
  if (!row) return;
  // A negative n raises the free points: n of -5 gives back 5. Whether a point is free to spend is
  // for the caller to check, as PlrSpendStatPoint does.
  SetClamped(player, kStatPoints, i64{Base(player, kStatPoints)} - n);
  SetClamped(player, STATS_ENERGY, i64{Base(player, STATS_ENERGY)} + n);
  AddVital(player, STATS_MANA, STATS_MAXMANA, row->nManaPerMagic, n);
}

void PlrAddVitalityPoints(Unit* player, i32 n) {
  const CharStatsRecord* row = RowOf(player);
  if (!row) return;
  SetClamped(player, kStatPoints, i64{Base(player, kStatPoints)} - n);
  SetClamped(player, STATS_VITALITY, i64{Base(player, STATS_VITALITY)} + n);
  AddVital(player, STATS_HITPOINTS, STATS_MAXHP, row->nLifePerVitality, n);
  AddVital(player, STATS_STAMINA, STATS_MAXSTAMINA, row->nStaminaPerVitality, n);
}

void PlrResetStatPoints(KGAMEDATA*, Unit* player) {
  const CharStatsRecord* row = RowOf(player);
  if (!row) return;
  for (const auto& [stat, start] : {std::pair{STATS_STRENGTH, i32{row->nStr}}, std::pair{STATS_DEXTERITY, i32{row->nDex}}}) {
    // A start of 20 and a present value of 35 make d -15: the pool gains 15 and the attribute
    // returns to 20.
    const i64 d = i64{start} - Base(player, stat);
    if (d == 0) continue;
    SetClamped(player, kStatPoints, Base(player, kStatPoints) - d);
    SetClamped(player, stat, Base(player, stat) + d);
    UnitMarkChanged(player);
  }
  // n is the start minus the present value, negative for spent points, so these calls return the
  // points and also take back the mana, life and stamina they gave.
  PlrAddEnergyPoints(player, row->nInt - Base(player, STATS_ENERGY));
  PlrAddVitalityPoints(player, row->nVit - Base(player, STATS_VITALITY));
}
