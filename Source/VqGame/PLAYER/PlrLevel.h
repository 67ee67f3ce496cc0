// A character's level and attribute points: the attributes and vitals of a
// new character from its class (with the start level of a later act), the
// level-up that follows its experience, and attribute points spent one at a
// time or all given back.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;

inline constexpr i32 PLRLEVEL_START_LEVELS = 5;
extern const i32 StartLevelTable[PLRLEVEL_START_LEVELS];

// Attribute numbers of PlrSpendStatPoint.
enum : i32 {
  PLRLEVEL_STRENGTH = 0,
  PLRLEVEL_ENERGY = 1,
  PLRLEVEL_DEXTERITY = 2,
  PLRLEVEL_VITALITY = 3,
};

// index: the start-level index (0 stays at level 1; above 4 counts as 4).
void PlrInitStatsFromClass(KGAMEDATA* game, Unit* player, i32 index);
// The level that the experience reaches, with the gains of every level won.
void PlrApplyExperienceLevel(KGAMEDATA* game, Unit* player);
// 1 when a point was spent, 0 without points or for an attribute above 3.
BOOL PlrSpendStatPoint(Unit* player, i32 attribute);
// n may be negative: points taken back.
void PlrAddEnergyPoints(Unit* player, i32 n);
void PlrAddVitalityPoints(Unit* player, i32 n);
void PlrResetStatPoints(KGAMEDATA* game, Unit* player);
// The experience that brings the player to the level (nothing when it is
// there already).
void PlrGainToLevel(KGAMEDATA* game, Unit* player, i32 level);
