// The paladin's skill rows: the auras re-run every "perdelay" frames by the
// pulse event, each laying a short state with stats on the caster and the
// units around (some also burning, chilling or eating corpses), strikes
// with elemental damage, the sacrifice, conversion and the missiles.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct StatList;
struct DamageRecord;
struct SkillsRadiusContext;

inline constexpr i32 AURA_PULSE_STATS = 6;

// What one pulse lays on each unit it reaches.
struct AuraPulse {
  i32 nState;
  i32 nSkill;
  i32 nLevel;
  i32 nDuration;  // frames
  i32 anStats[AURA_PULSE_STATS];  // -1 after the last
  i32 anValues[AURA_PULSE_STATS];
  i32 nCount;  // units or stats changed so far
  StatList* pList;  // the last list made
  i32 nRemoveState;  // 0: none
  void (*pfnEnd)(Unit* unit, i32 state, StatList* list);  // null: the default
};

// The pulse's state and stats on the unit; 1.
i32 SkillsApplyAuraToUnit(SkillsRadiusContext* context, Unit* unit);
// Poison and the curable curses shortened to percent of what is left; 1
// when the unit carried poison or any curse.
i32 SkillsCleanseUnit(KGAMEDATA* game, Unit* unit, i32 percent);
// The caster's own aura state ends: it and state 85 cleared, skills again.
void SkillsEndOwnAura(Unit* unit, i32 state, StatList* list);
// A healing corpse near the caster eaten for calc2 life and calc3 mana
// (calc1 % of the time unless noRoll); 1 when eaten.
i32 SkillsConsumeCorpseHeal(KGAMEDATA* game, Unit* caster, Unit* corpse, i32 skillId, i32 level, i32 noRoll);
// A conversion's end: alignment, level and life given back.
void SkillsEndConversion(Unit* unit, i32 state, StatList* list);

// ---- start rows ----
i32 SrvStWeaponHit(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);         // 29
i32 SrvStElementalStrike(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);   // 35
i32 SrvStHasShield(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);         // 36
i32 SrvStCharge(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);            // 31

// ---- do rows ----
i32 SrvDoSacrificeHit(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);      // 64
i32 SrvDoCharge(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);            // 67
i32 SrvDoShieldStrike(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);      // 150
// The last frame of the run-up: the one before the first frame without an
// event, 7 when every frame has one.
i32 SkillsGetStrikeFrame(Unit* unit);
// A charge stops after this many frames of running.
inline constexpr i32 SKILLS_CHARGE_LONGEST = 250;
i32 SrvDoAura(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);              // 65
i32 SrvDoDamageAura(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);        // 66
i32 SrvDoSkillMissile(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);      // 73
i32 SrvDoConvert(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);           // 79
i32 SrvDoMissileAtTarget(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);   // 80
i32 SrvDoColdAura(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);          // 81
i32 SrvDoCorpseHealAura(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);    // 82
