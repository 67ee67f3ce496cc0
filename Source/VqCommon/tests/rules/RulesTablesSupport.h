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
enum : i32 {
  kStrength = 0,
  kVitality = 3,
  kLevel = 12,
  kMinDamage = 21,  // damage-related
  kArmor = 31,
  kKeepZero = 150,
  kCallback = 151,  // fcallback
  kArmorPercent = 100,  // op 1 on armor
  kHpPerLevel = 101,    // op 2 on max hp, level as base, shift 3
  kArmorPerOwnerLevel = 102,  // op 4 on armor, the linked unit's level as base
  kCycleA = 200,  // op 1 on kCycleB
  kCycleB = 201,  // op 1 on kCycleA
};

// States of the fixture.
enum : i32 {
  kDisguiseA = 10,
  kDisguiseB = 11,
  kPlayerStays = 20,
  kMonsterStays = 21,
  kBossStays = 22,
  kCurse = 30,
};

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
