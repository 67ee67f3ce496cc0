/*
 * Builds zeroed stat, state and skill rows, gives some of them the roles the tests need, and
 * points the global data-table root at them. The constructor fills the vectors, installs their
 * buffers and then runs the derive steps for stats and states. The root is shared, so two live
 * fixtures would replace each other's tables.
 */
#include "RulesTablesSupport.h"

#include <cstring>

#include "VqCommon/DATATBLS/DataTbls.h"

namespace rulestest {

namespace {

DataTables& T = sgtDataTables;

ItemStatCostRecord Row(i32 s) {
  ItemStatCostRecord r;
  std::memset(&r, 0, sizeof(r));
  r.wStat = static_cast<u16>(s);
  r.nOpBase = -1;
  // Zero would name stat 0, a real stat, so empty op fields hold -1.
  for (i16& o : r.nOpStat) o = -1;
  return r;
}

void Op(ItemStatCostRecord& r, u8 op, i16 base, i16 target, u8 param = 0) {
  r.nOp = op;
  r.nOpBase = base;
  r.nOpStat[0] = target;
  r.nOpParam = param;
}

// Flag 13 sets bit 5 of byte 1, the value 0x20.
void Flag(StatesRecord& s, i32 flag) { s.abFlags[flag / 8] |= static_cast<u8>(1u << (flag % 8)); }

}  // namespace

RulesTables::RulesTables() {
  for (i32 s = 0; s < kNumStats; ++s) m_stats.push_back(Row(s));
  for (i32 s : {0, 1, 2, 3, 6, 7, 8, 9, 10, 11, 12, 13, 14, kArmor}) m_stats[s].dwFlags |= STAT_FLAG_SAVED;
  for (i32 s : {6, 7, 8, 9, 10, 11}) m_stats[s].nValShift = 8;
  // Hit points read at least one point on players and monsters.
  m_stats[6].dwFlags |= STAT_FLAG_FMIN;
  m_stats[6].nMinAccr = 1;
  m_stats[kMinDamage].dwFlags |= STAT_FLAG_DAMAGE_RELATED;
  m_stats[kKeepZero].nKeepZero = 1;
  m_stats[kCallback].dwFlags |= STAT_FLAG_FCALLBACK;
  Op(m_stats[kArmorPercent], 1, -1, kArmor);
  Op(m_stats[kHpPerLevel], 2, kLevel, 7, 3);
  Op(m_stats[kArmorPerOwnerLevel], 4, kLevel, kArmor);
  // The two cycle rows target each other, so the op data contains a loop.
  Op(m_stats[kCycleA], 1, -1, kCycleB);
  Op(m_stats[kCycleB], 1, -1, kCycleA);

  for (i32 s = 0; s < kNumStates; ++s) {
    StatesRecord r;
    std::memset(&r, 0, sizeof(r));
    r.wState = static_cast<u16>(s);
    m_states.push_back(r);
  }
  Flag(m_states[kDisguiseA], STATE_FLAG_DISGUISE);
  Flag(m_states[kDisguiseB], STATE_FLAG_DISGUISE);
  Flag(m_states[kPlayerStays], 13);
  Flag(m_states[kMonsterStays], 14);
  Flag(m_states[kBossStays], 15);
  Flag(m_states[kCurse], STATE_FLAG_CURSE);
  Flag(m_states[kCurse], 12);

  for (i32 s = 0; s < kNumSkills; ++s) {
    SkillsRecord r;
    std::memset(&r, 0, sizeof(r));
    r.wSkill = static_cast<u16>(s);
    m_skills.push_back(r);
  }

  // Installed only after the last push_back, as a growing vector would move its rows and leave
  // these pointers stale.
  T.ptItemStatCost = m_stats.data();
  T.nNumItemStatCost = kNumStats;
  T.ptStates = m_states.data();
  T.nNumStates = kNumStates;
  T.ptSkills = m_skills.data();
  T.nNumSkills = kNumSkills;
  T.nNumOverlay = kNumOverlays;
  char why[128];
  i32 bad = -1;
  DataTablesBuildItemStatCost(why, sizeof(why));
  DataTablesBuildStates(why, sizeof(why), &bad);
}

void RulesTables::Rebuild() {
  // The pointer is cleared first so that the free step never sees m_stats; pointer and count are
  // then set again for the build.
  T.ptItemStatCost = nullptr;
  DataTablesFreeItemStatCost();
  T.ptItemStatCost = m_stats.data();
  T.nNumItemStatCost = kNumStats;
  char why[128];
  DataTablesBuildItemStatCost(why, sizeof(why));
}

RulesTables::~RulesTables() {
  // The records are ours: the loaders' free steps release only what they derived.
  T.ptItemStatCost = nullptr;
  DataTablesFreeItemStatCost();
  T.ptStates = nullptr;
  DataTablesFreeStates();
  T.ptSkills = nullptr;
  T.nNumSkills = 0;
  T.nNumOverlay = 0;
}

}  // namespace rulestest
