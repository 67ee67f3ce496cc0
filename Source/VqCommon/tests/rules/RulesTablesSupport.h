// Small in-memory tables for the unit rules' tests: the rows a test needs are
// built here, run through the loaders' own derive steps and installed in the
// data-table root; the object's end takes them out again.
#pragma once

#include <vector>

#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DATATBLS/States.h"
#include "VqTest.h"

namespace rulestest {

// Stats of the fixture (beside the fixed ones of the rules: 6-12, 172, 178,
// 353, 354).
inline constexpr i32 kStrength = 0;
inline constexpr i32 kVitality = 3;
inline constexpr i32 kLevel = 12;
inline constexpr i32 kMinDamage = 21;  // damage-related
inline constexpr i32 kArmor = 31;
inline constexpr i32 kKeepZero = 150;
inline constexpr i32 kCallback = 151;  // fcallback
inline constexpr i32 kArmorPercent = 100;  // op 1 on armor
inline constexpr i32 kHpPerLevel = 101;    // op 2 on max hp, level as base, shift 3
inline constexpr i32 kArmorPerOwnerLevel = 102;  // op 4 on armor, the linked unit's level as base
inline constexpr i32 kCycleA = 200;  // op 1 on kCycleB
inline constexpr i32 kCycleB = 201;  // op 1 on kCycleA

// States of the fixture.
inline constexpr i32 kDisguiseA = 10;
inline constexpr i32 kDisguiseB = 11;
inline constexpr i32 kPlayerStays = 20;
inline constexpr i32 kMonsterStays = 21;
inline constexpr i32 kBossStays = 22;
inline constexpr i32 kCurse = 30;

inline constexpr i32 kNumStats = 360;
inline constexpr i32 kNumStates = 172;
inline constexpr i32 kNumSkills = 8;
inline constexpr i32 kNumOverlays = 3;

class RulesTables {
 public:
  RulesTables();
  ~RulesTables();
  RulesTables(const RulesTables&) = delete;
  RulesTables& operator=(const RulesTables&) = delete;

  // Rebuilds the derived op data after a test changed rows.
  void Rebuild();
  ItemStatCostRecord& Stat(i32 s) { return m_stats[s]; }

 private:
  vqtest::TempRoot m_root;
  std::vector<ItemStatCostRecord> m_stats;
  std::vector<StatesRecord> m_states;
  std::vector<SkillsRecord> m_skills;
};

}  // namespace rulestest
