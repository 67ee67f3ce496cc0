/*
 * Binds AI numbers and AI states to a search mode and up to three callbacks, and turns these
 * constants into the writable rows the AI works with. The two const tables are the source; the
 * first request for a row copies both into one shared static, and later requests return pointers
 * into that copy. A separate list turns a callback's address back into its name. The hand-over
 * functions at the end reassign a monster to the state stored in its control record, and one of
 * them carries the home command across.
 */
#include "VqGame/Ai/AiTables.h"

#include <array>

#include "VqCommon/Stats/UnitState.h"
#include "VqGame/Ai/AiHireling.h"
#include "VqGame/Ai/AiNpc.h"
#include "VqGame/Ai/AiThinkBosses.h"
#include "VqGame/Ai/AiThinkBurrow.h"
#include "VqGame/Ai/AiThinkDance.h"
#include "VqGame/Ai/AiThinkDoubles.h"
#include "VqGame/Ai/AiThinkFighters.h"
#include "VqGame/Ai/AiThinkGroups.h"
#include "VqGame/Ai/AiTatics.h"
#include "VqGame/Ai/AiThinkLeashed.h"
#include "VqGame/Ai/AiThinkMelee.h"
#include "VqGame/Ai/AiThinkPets.h"
#include "VqGame/Ai/AiThinkPhases.h"
#include "VqGame/Ai/AiThinkQuest.h"
#include "VqGame/Ai/AiThinkSentries.h"
#include "VqGame/Ai/AiThinkRanged.h"
#include "VqGame/Ai/AiThinkRetreat.h"
#include "VqGame/Ai/AiThinkSkills.h"
#include "VqGame/Ai/AiThinkSpawners.h"
#include "VqGame/Ai/AiThinkSupport.h"
#include "VqGame/Ai/AiThinkTribes.h"
#include "VqGame/MONSTER/Monster.h"

// {search, on-assign, think, hand-over, the row's think, what brings it}
const MonsterAiTableEntry MonsterAiTable[AI_TABLE_ROWS] = {
    {0, nullptr, &AiThinkNone, nullptr, "AiThinkNone", nullptr},  // 0
    {0, nullptr, &AiThinkDefault, nullptr, "AiThinkDefault", nullptr},  // 1
    {1, nullptr, &AiThinkMeleeOrIdle, nullptr, "AiThinkMeleeOrIdle", nullptr},  // 2
    {1, nullptr, &AiThinkRunAtTarget, nullptr, "AiThinkRunAtTarget", nullptr},  // 3
    {1, nullptr, &AiThinkCautiousMelee, nullptr, "AiThinkCautiousMelee", nullptr},  // 4
    {1, nullptr, &AiThinkLungeMelee, nullptr, "AiThinkLungeMelee", nullptr},  // 5
    {1, nullptr, &AiThinkScatterOnAllyDeath, nullptr, "AiThinkScatterOnAllyDeath", nullptr},  // 6
    {1, nullptr, &AiThinkWoundedApproach, nullptr, "AiThinkWoundedApproach", nullptr},  // 7
    {1, nullptr, &AiThinkChargeUpMelee, nullptr, "AiThinkChargeUpMelee", nullptr},  // 8
    {1, nullptr, &AiThinkStepInMelee, nullptr, "AiThinkStepInMelee", nullptr},  // 9
    {1, nullptr, &AiThinkPackRunner, nullptr, "AiThinkPackRunner", nullptr},  // 10
    {1, nullptr, &AiThinkSprintMelee, nullptr, "AiThinkSprintMelee", nullptr},  // 11
    {1, nullptr, &AiThinkBasicMelee, nullptr, "AiThinkBasicMelee", nullptr},  // 12
    {1, nullptr, &AiThinkCorpseCaster, nullptr, "AiThinkCorpseCaster", nullptr},  // 13
    {1, nullptr, &AiThinkCommandedMelee, nullptr, "AiThinkCommandedMelee", nullptr},  // 14
    {4, nullptr, &AiThinkSkillPhases, &AiHandOverCastOnce, "AiThinkSkillPhases", nullptr},  // 15
    {1, nullptr, &AiThinkMeleeStateSkill, nullptr, "AiThinkMeleeStateSkill", nullptr},  // 16
    {1, nullptr, &AiThinkMeleeCloseSkill, nullptr, "AiThinkMeleeCloseSkill", nullptr},  // 17
    {1, nullptr, &AiThinkFollowKin, nullptr, "AiThinkFollowKin", nullptr},  // 18
    {1, nullptr, &AiThinkBasicMelee, nullptr, "AiThinkBasicMelee", nullptr},  // 19
    {1, nullptr, &AiThinkLeaderCharge, nullptr, "AiThinkLeaderCharge", nullptr},  // 20
    {1, nullptr, &AiThinkTerritorialMelee, nullptr, "AiThinkTerritorialMelee", nullptr},  // 21
    {1, nullptr, &AiThinkHealerRaiser, nullptr, "AiThinkHealerRaiser", nullptr},  // 22
    {1, nullptr, &AiThinkBurrower, nullptr, "AiThinkBurrower", nullptr},  // 23
    {1, nullptr, &AiThinkHitAndRun, nullptr, "AiThinkHitAndRun", nullptr},  // 24
    {1, nullptr, &AiThinkGroupDance, nullptr, "AiThinkGroupDance", nullptr},  // 25
    {1, nullptr, &AiThinkSkirmisher, nullptr, "AiThinkSkirmisher", nullptr},  // 26
    {1, nullptr, &AiThinkBurstSkill, nullptr, "AiThinkBurstSkill", nullptr},  // 27
    {1, nullptr, &AiThinkRangedSkillUser, nullptr, "AiThinkRangedSkillUser", nullptr},  // 28
    {1, nullptr, &AiThinkStatPhases, &AiHandOverStatPhases, "AiThinkStatPhases", nullptr},  // 29
    {1, nullptr, &AiThinkHitAndBackOff, nullptr, "AiThinkHitAndBackOff", nullptr},  // 30
    {0, nullptr, &AiThinkNpcQuestWalker, nullptr, "AiThinkNpcQuestWalker", nullptr},  // 31
    {0, nullptr, &AiThinkTownNpc, nullptr, "AiThinkTownNpc", nullptr},  // 32
    {1, nullptr, &AiThinkScatterSkill, nullptr, "AiThinkScatterSkill", nullptr},  // 33
    {1, nullptr, &AiThinkMeleeSkillWalker, nullptr, "AiThinkMeleeSkillWalker", nullptr},  // 34
    {1, nullptr, &AiThinkRangedKeeper, nullptr, "AiThinkRangedKeeper", nullptr},  // 35
    {1, nullptr, &AiThinkRunningSkillUser, nullptr, "AiThinkRunningSkillUser", nullptr},  // 36
    {1, nullptr, &AiThinkKeepDistance, nullptr, "AiThinkKeepDistance", nullptr},  // 37
    {1, nullptr, &AiThinkAlternateStrike, nullptr, "AiThinkAlternateStrike", nullptr},  // 38
    {1, nullptr, &AiThinkMeleeTwoSkills, nullptr, "AiThinkMeleeTwoSkills", nullptr},  // 39
    {1, nullptr, &AiThinkSuicideSkill, nullptr, "AiThinkSuicideSkill", nullptr},  // 40
    {0, nullptr, &AiThinkNpcWanderer, nullptr, "AiThinkNpcWanderer", nullptr},  // 41
    {0, nullptr, &AiThinkIdleSkillBurst, nullptr, "AiThinkIdleSkillBurst", nullptr},  // 42
    {1, &AiAssignSpawnTimer, &AiThinkSpawnerA, nullptr, "AiThinkSpawnerA", nullptr},  // 43
    {1, nullptr, &AiThinkAuraMelee, nullptr, "AiThinkAuraMelee", nullptr},  // 44
    {1, &AiAssignSpawnTimer, &AiThinkSpawnerB, nullptr, "AiThinkSpawnerB", nullptr},  // 45
    {1, nullptr, &AiThinkKamikaze, nullptr, "AiThinkKamikaze", nullptr},  // 46
    {1, nullptr, &AiThinkSidestepMelee, nullptr, "AiThinkSidestepMelee", nullptr},  // 47
    {1, nullptr, &AiThinkQuestFearRunner, nullptr, "AiThinkQuestFearRunner", nullptr},  // 48
    {1, nullptr, &AiThinkPackHealerLeaper, nullptr, "AiThinkPackHealerLeaper", nullptr},  // 49
    {1, nullptr, &AiThinkMultiSkillCaster, nullptr, "AiThinkMultiSkillCaster", nullptr},  // 50
    {1, nullptr, &AiThinkThreatBoss, &AiHandOverKeepHome, "AiThinkThreatBoss", nullptr},  // 51
    {5, nullptr, &AiThinkSubmergedAmbusher, &AiHandOverSubmerge, "AiThinkSubmergedAmbusher", nullptr},  // 52
    {1, nullptr, &AiThinkElementalCaster, nullptr, "AiThinkElementalCaster", nullptr},  // 53
    {0, nullptr, &AiThinkNpcGreeter, nullptr, "AiThinkNpcGreeter", nullptr},  // 54
    {1, nullptr, &AiThinkSkillThenMelee, nullptr, "AiThinkSkillThenMelee", nullptr},  // 55
    {2, nullptr, &AiThinkBoundMinion, nullptr, "AiThinkBoundMinion", nullptr},  // 56
    {2, nullptr, &AiThinkTwoPhaseCaster, nullptr, "AiThinkTwoPhaseCaster", nullptr},  // 57
    {0, nullptr, &AiThinkTownGuardGreeter, nullptr, "AiThinkTownGuardGreeter", nullptr},  // 58
    {1, &AiAssignClearValue3, &AiThinkLeashedFighter, nullptr, "AiThinkLeashedFighter", nullptr},  // 59
    {0, nullptr, &AiThinkUnownedHireling, nullptr, "AiThinkUnownedHireling", nullptr},  // 60
    {0, nullptr, &AiThinkPetFollow, &AiHandOverReassign, "AiThinkPetFollow", nullptr},  // 61
    {1, nullptr, &AiThinkGuardStrike, nullptr, "AiThinkGuardStrike", nullptr},  // 62
    {1, nullptr, &AiThinkAlignedTurret, nullptr, "AiThinkAlignedTurret", nullptr},  // 63
    {1, nullptr, &AiThinkRangedKiter, nullptr, "AiThinkRangedKiter", nullptr},  // 64
    {1, nullptr, &AiThinkMinionMaster, &AiHandOverClearState12, "AiThinkMinionMaster", nullptr},  // 65
    {0, nullptr, &AiThinkEggLayer, nullptr, "AiThinkEggLayer", nullptr},  // 66
    {0, nullptr, &AiThinkHireling, nullptr, "AiThinkHireling", nullptr},  // 67
    {1, nullptr, &AiThinkDirectionalSpawner, nullptr, "AiThinkDirectionalSpawner", nullptr},  // 68
    {1, nullptr, &AiThinkWakeThenMelee, nullptr, "AiThinkWakeThenMelee", nullptr},  // 69
    {1, nullptr, &AiThinkWaryMelee, nullptr, "AiThinkWaryMelee", nullptr},  // 70
    {1, nullptr, &AiThinkCorpseEater, nullptr, "AiThinkCorpseEater", nullptr},  // 71
    {1, nullptr, &AiThinkDirectMelee, nullptr, "AiThinkDirectMelee", nullptr},  // 72
    {1, nullptr, &AiThinkBuffAndCharge, nullptr, "AiThinkBuffAndCharge", nullptr},  // 73
    {1, nullptr, &AiThinkKinGuard, nullptr, "AiThinkKinGuard", nullptr},  // 74
    {1, nullptr, &AiThinkAlarmMelee, nullptr, "AiThinkAlarmMelee", nullptr},  // 75
    {1, nullptr, &AiThinkBirthSpawner, nullptr, "AiThinkBirthSpawner", nullptr},  // 76
    {2, nullptr, &AiThinkLimitedStrikes, nullptr, "AiThinkLimitedStrikes", nullptr},  // 77
    {1, nullptr, &AiThinkColumnTurret, nullptr, "AiThinkColumnTurret", nullptr},  // 78
    {1, nullptr, &AiThinkRowTurret, nullptr, "AiThinkRowTurret", nullptr},  // 79
    {2, nullptr, &AiThinkLimitedShots, nullptr, "AiThinkLimitedShots", nullptr},  // 80
    {0, nullptr, &AiThinkNpcQuestStation, nullptr, "AiThinkNpcQuestStation", nullptr},  // 81
    {1, nullptr, &AiThinkSpawnerLimited, nullptr, "AiThinkSpawnerLimited", nullptr},  // 82
    {0, nullptr, &AiThinkSpawnerSkill, nullptr, "AiThinkSpawnerSkill", nullptr},  // 83
    {0, &AiAssignLifetime, &AiThinkTimedExpire, nullptr, "AiThinkTimedExpire", nullptr},  // 84
    {1, nullptr, &AiThinkHealerCaster, nullptr, "AiThinkHealerCaster", nullptr},  // 85
    {2, nullptr, &AiThinkTimedShooter, nullptr, "AiThinkTimedShooter", nullptr},  // 86
    {1, nullptr, &AiThinkMeleeWhenClose, nullptr, "AiThinkMeleeWhenClose", nullptr},  // 87
    {1, nullptr, &AiThinkStrikeThenDie, nullptr, "AiThinkStrikeThenDie", nullptr},  // 88
    {1, nullptr, &AiThinkLevelledSkillMelee, nullptr, "AiThinkLevelledSkillMelee", nullptr},  // 89
    {1, nullptr, &AiThinkPlainMelee, nullptr, "AiThinkPlainMelee", nullptr},  // 90
    {1, nullptr, &AiThinkQuestWalker, nullptr, "AiThinkQuestWalker", nullptr},  // 91
    {1, nullptr, &AiThinkLimitedShots, nullptr, "AiThinkLimitedShots", nullptr},  // 92
    {1, nullptr, &AiThinkSkillAttackPhases, nullptr, "AiThinkSkillAttackPhases", nullptr},  // 93
    {1, nullptr, &AiThinkCircleCaster, nullptr, "AiThinkCircleCaster", nullptr},  // 94
    {1, nullptr, &AiThinkKiterWithKin, nullptr, "AiThinkKiterWithKin", nullptr},  // 95
    {1, nullptr, &AiThinkCommandedSkirmisher, nullptr, "AiThinkCommandedSkirmisher", nullptr},  // 96
    {1, nullptr, &AiThinkSingleStrike, nullptr, "AiThinkSingleStrike", nullptr},  // 97
    {1, nullptr, &AiThinkWoundedCharger, nullptr, "AiThinkWoundedCharger", nullptr},  // 98
    {1, nullptr, &AiThinkCornerFighter, nullptr, "AiThinkCornerFighter", nullptr},  // 99
    {0, nullptr, &AiThinkDefault, nullptr, "AiThinkDefault", nullptr},  // 100
    {0, &AiAssignTrapTimer, &AiThinkChargedSentry, nullptr, "AiThinkChargedSentry", nullptr},  // 101
    {0, &AiAssignDecoy, &AiThinkDecoyPatrol, nullptr, "AiThinkDecoyPatrol", nullptr},  // 102
    {0, nullptr, &AiThinkOwnerAreaCaster, nullptr, "AiThinkOwnerAreaCaster", nullptr},  // 103
    {0, &AiAssignTrapTimer, &AiThinkSkillTargetSentry, nullptr, "AiThinkSkillTargetSentry", nullptr},  // 104
    {2, &AiAssignMimicLevel, &AiThinkOwnerMimic, nullptr, "AiThinkOwnerMimic", nullptr},  // 105
    {2, &AiAssignDoubleWithSkills, &AiThinkSkillfulDouble, nullptr, "AiThinkSkillfulDouble", nullptr},  // 106
    {2, &AiAssignChargedPet, &AiThinkChargedPet, nullptr, "AiThinkChargedPet", nullptr},  // 107
    {0, nullptr, &AiThinkRecallPet, nullptr, "AiThinkRecallPet", nullptr},  // 108
    {0, nullptr, &AiThinkTeleportingPet, nullptr, "AiThinkTeleportingPet", nullptr},  // 109
    {2, &AiAssignPetReset, &AiThinkRangedPet, nullptr, "AiThinkRangedPet", nullptr},  // 110
    {2, &AiAssignPetReset, &AiThinkCorpseEaterPet, nullptr, "AiThinkCorpseEaterPet", nullptr},  // 111
    {0, nullptr, &AiThinkMeleePet, nullptr, "AiThinkMeleePet", nullptr},  // 112
    {1, &AiAssignNoLeader, &AiThinkOwnerBound, nullptr, "AiThinkOwnerBound", nullptr},  // 113
    {1, nullptr, &AiThinkApproachCaster, nullptr, "AiThinkApproachCaster", nullptr},  // 114
    {1, &AiAssignNoLeader, &AiThinkTribeCaster, nullptr, "AiThinkTribeCaster", nullptr},  // 115
    {1, nullptr, &AiThinkCommandedStriker, nullptr, "AiThinkCommandedStriker", nullptr},  // 116
    {1, nullptr, &AiThinkDelayedSuicide, nullptr, "AiThinkDelayedSuicide", nullptr},  // 117
    {1, nullptr, &AiThinkSupportCasterA, nullptr, "AiThinkSupportCasterA", nullptr},  // 118
    {1, nullptr, &AiThinkSupportCasterB, nullptr, "AiThinkSupportCasterB", nullptr},  // 119
    {1, nullptr, &AiThinkTribeShaman, nullptr, "AiThinkTribeShaman", nullptr},  // 120
    {1, &AiAssignSpawnTimer, &AiThinkTribeSummoner, nullptr, "AiThinkTribeSummoner", nullptr},  // 121
    {1, &AiAssignNoLeader, &AiThinkTribeMinion, nullptr, "AiThinkTribeMinion", nullptr},  // 122
    {1, nullptr, &AiThinkRandomStrike, nullptr, "AiThinkRandomStrike", nullptr},  // 123
    {1, nullptr, &AiThinkSkillLevelRange, nullptr, "AiThinkSkillLevelRange", nullptr},  // 124
    {1, nullptr, &AiThinkStepStrike, nullptr, "AiThinkStepStrike", nullptr},  // 125
    {1, nullptr, &AiThinkRandomSkillBombard, nullptr, "AiThinkRandomSkillBombard", nullptr},  // 126
    {2, &AiAssignNone, &AiThinkPatroller, nullptr, "AiThinkPatroller", nullptr},  // 127
    {2, &AiAssignNone, &AiThinkTribeChief, &AiHandOverReassign, "AiThinkTribeChief", nullptr},  // 128
    {1, &AiAssignSpawnClass, &AiThinkRegionSpawner, nullptr, "AiThinkRegionSpawner", nullptr},  // 129
    {1, nullptr, &AiThinkSkillOrMelee, nullptr, "AiThinkSkillOrMelee", nullptr},  // 130
    {2, nullptr, &AiThinkCaptive, nullptr, "AiThinkCaptive", nullptr},  // 131
    {0, nullptr, &AiThinkQuestRoomCaster, nullptr, "AiThinkQuestRoomCaster", nullptr},  // 132
    {2, nullptr, &AiThinkGuardTrio, nullptr, "AiThinkGuardTrio", nullptr},  // 133
    {2, &AiAssignNone, &AiThinkSuperUniqueSummoner, nullptr, "AiThinkSuperUniqueSummoner", nullptr},  // 134
    {0, nullptr, &AiThinkFinalBoss, &AiHandOverKeepHome, "AiThinkFinalBoss", nullptr},  // 135
    {1, nullptr, &AiThinkCompanion, nullptr, "AiThinkCompanion", nullptr},  // 136
    {1, nullptr, &AiThinkSkillGuard, nullptr, "AiThinkSkillGuard", nullptr},  // 137
    {1, nullptr, &AiThinkExitSeeker, nullptr, "AiThinkExitSeeker", nullptr},  // 138
    {1, nullptr, &AiThinkShortLivedMinion, nullptr, "AiThinkShortLivedMinion", nullptr},  // 139
    {0, nullptr, &AiThinkFinalBossClone, &AiHandOverKeepHome, "AiThinkFinalBossClone", nullptr},  // 140
    {1, nullptr, &AiThinkPacedMelee, nullptr, "AiThinkPacedMelee", nullptr},  // 141
    {1, nullptr, &AiThinkMeleeStateSkillCooldown, nullptr, "AiThinkMeleeStateSkillCooldown", nullptr},  // 142
    {2, &AiAssignDouble, &AiThinkSkillfulDouble, nullptr, "AiThinkSkillfulDouble", nullptr},  // 143
    {1, nullptr, &AiThinkBuffSkillThenMelee, nullptr, "AiThinkBuffSkillThenMelee", nullptr},  // 144
    {1, nullptr, &AiThinkFinalBossIdle, &AiHandOverKeepHome, "AiThinkFinalBossIdle", nullptr},  // 145
    {1, nullptr, &AiThinkNone, nullptr, "AiThinkNone", nullptr},  // 146
    {1, nullptr, &AiThinkNone, &AiHandOverKeepHome, "AiThinkNone", nullptr},  // 147
};

// The position in the list is the AI state, so a row put in the middle gives each later state
// another behaviour; the numbers behind the rows bind nothing. AI_STATES fixes the size: too many
// rows fail to compile, too few leave zeroed rows at the end without a warning. Some states repeat
// a class row: state 4 has the same search mode and functions as class row 61, and state 7 the
// same as row 67. States 10 and 17 share one think and differ only in search mode, 1 against 2.
const MonsterAiTableEntry MonsterAiOverrideTable[AI_STATES] = {
    {0, nullptr, nullptr, nullptr, nullptr, nullptr},  // 0: state 0 takes the class row
    {0, nullptr, &AiThinkDefault, nullptr, "AiThinkDefault", nullptr},  // 1
    {1, nullptr, &AiThinkHoldBack, nullptr, "AiThinkHoldBack", nullptr},  // 2
    {1, &AiAssignFormationOffset, &AiThinkFormation, nullptr, "AiThinkFormation", nullptr},  // 3
    {0, nullptr, &AiThinkPetFollow, &AiHandOverReassign, "AiThinkPetFollow", nullptr},  // 4
    {0, nullptr, &AiThinkUnownedHireling, nullptr, "AiThinkUnownedHireling", nullptr},  // 5
    {0, nullptr, &AiThinkUnownedHirelingMelee, nullptr, "AiThinkUnownedHirelingMelee", nullptr},  // 6
    {0, nullptr, &AiThinkHireling, nullptr, "AiThinkHireling", nullptr},  // 7
    {1, nullptr, &AiThinkGuardStrike, nullptr, "AiThinkGuardStrike", nullptr},  // 8
    {1, nullptr, &AiThinkLeaveGroup, nullptr, "AiThinkLeaveGroup", nullptr},  // 9
    {1, nullptr, &AiThinkSkillInduced, nullptr, "AiThinkSkillInduced", nullptr},  // 10
    {1, &AiAssignRememberPathTarget, &AiThinkFlee, nullptr, "AiThinkFlee", nullptr},  // 11
    {0, nullptr, &AiThinkChasePathTarget, nullptr, "AiThinkChasePathTarget", nullptr},  // 12
    {1, nullptr, &AiThinkGuardPost, nullptr, "AiThinkGuardPost", nullptr},  // 13
    {1, nullptr, &AiThinkSecondAttack, nullptr, "AiThinkSecondAttack", nullptr},  // 14
    {1, nullptr, &AiThinkDelayedSuicide, nullptr, "AiThinkDelayedSuicide", nullptr},  // 15
    {1, &AiAssignPickSkill, &AiThinkSummonedTribeCaster, nullptr, "AiThinkSummonedTribeCaster", nullptr},  // 16
    {2, nullptr, &AiThinkSkillInduced, nullptr, "AiThinkSkillInduced", nullptr},  // 17
};

namespace {

// A unit state, tested with UnitHasState. It has nothing to do with AI state 12, the override row
// that chases the path target.
constexpr i32 kStateSwitchHold = 12;
// The id of an AI command, not an AI state. Both searches and the command pushed back must use the
// same id, or a home that was restored would not be found at the next switch.
constexpr u32 kCommandHome = 10;

// The rows MonsterAIGetRow hands out: the tables' functions, writable so that
// tests can give a row functions of their own.
struct Rows {
  // Indexed like MonsterAiTable: rows[61] starts with search mode 0, no on-assign,
  // AiThinkPetFollow and AiHandOverReassign.
  std::array<MonsterAiRow, AI_TABLE_ROWS> rows;
  // Entry 0 is there so that a state can be the index without an offset; it keeps the null think
  // of its table row.
  std::array<MonsterAiRow, AI_STATES> overrides;
  // Fills both arrays before anyone can get a pointer to a row. The loops index without a bounds
  // check and rely on tables and arrays being declared with the same two constants, so a table
  // that grows with its constant needs no change here.
  Rows() {
    for (i32 i = 0; i < AI_TABLE_ROWS; ++i) rows[i] = RowOf(MonsterAiTable[i]);
    for (i32 i = 0; i < AI_STATES; ++i) overrides[i] = RowOf(MonsterAiOverrideTable[i]);
  }
  // Takes the four fields the AI runs on and leaves out the two texts. The braces fill
  // MonsterAiRow by position, so a new order of its members has to be followed here; the callbacks
  // share one type in the table, and a swap of two could go unnoticed. A null think is passed on
  // as null and not replaced by AiThinkDefault, so the code that calls through a row has to handle
  // it.
  static MonsterAiRow RowOf(const MonsterAiTableEntry& e) {
    return {e.nSearchMode, e.pfnOnAssign, e.pfnThink, e.pfnHandOver};
  }
};
// Built at the first call instead of at program start, so static initialisers elsewhere can
// already ask for a row. C++ runs the construction once even if several threads arrive together,
// but later writes to a row take no lock and belong where no other thread is reading it. The rows
// are not copied from the tables a second time: a test that replaces a function has to put the old
// one back, or the change lasts until the program ends.
Rows& TheRows() {
  static Rows r;
  return r;
}

struct Named {
  const void* function;
  const char* name;
};
// One argument gives both halves of an entry: AI_NAMED(AiThinkFlee) becomes the address of
// AiThinkFlee and the text "AiThinkFlee", so a rename cannot leave the two apart. The argument has
// to be the bare function name, because whatever is written there ends up in the text.
#define AI_NAMED(f) {reinterpret_cast<const void*>(&f), #f}
// The list is independent of the tables: a function added to a table is reported as "?" until it
// gets an entry here too. Unlike pszThink it also covers on-assign and hand-over functions. The
// key is the function, not the row, so AiThinkLimitedShots needs one entry although class rows 80
// and 92 both use it.
const Named kNamed[] = {
    AI_NAMED(AiThinkNone),          AI_NAMED(AiThinkDefault),         AI_NAMED(AiHandOverReassign),
    AI_NAMED(AiHandOverKeepHome),   AI_NAMED(AiThinkFinalBossIdle),   AI_NAMED(AiThinkMeleeOrIdle),
    AI_NAMED(AiThinkFinalBoss), AI_NAMED(AiThinkFinalBossClone), AI_NAMED(AiThinkThreatBoss), AI_NAMED(AiThinkGuardTrio),
    AI_NAMED(AiThinkHoldBack), AI_NAMED(AiThinkSkillInduced), AI_NAMED(AiThinkFlee), AI_NAMED(AiThinkCommandedStriker), AI_NAMED(AiThinkFormation), AI_NAMED(AiThinkLeaveGroup), AI_NAMED(AiAssignFormationOffset), AI_NAMED(AiThinkSecondAttack), AI_NAMED(AiThinkDelayedSuicide),
    AI_NAMED(AiThinkRunAtTarget),   AI_NAMED(AiThinkWoundedApproach), AI_NAMED(AiThinkStepInMelee),
    AI_NAMED(AiThinkPackRunner),    AI_NAMED(AiThinkBasicMelee),      AI_NAMED(AiThinkCommandedMelee),
    AI_NAMED(AiThinkFollowKin),     AI_NAMED(AiThinkTerritorialMelee), AI_NAMED(AiThinkAlternateStrike),
    AI_NAMED(AiThinkSidestepMelee), AI_NAMED(AiThinkWakeThenMelee),   AI_NAMED(AiThinkDirectMelee),
    AI_NAMED(AiThinkAlarmMelee),    AI_NAMED(AiThinkMeleeWhenClose),
    AI_NAMED(AiThinkTownNpc),       AI_NAMED(AiThinkNpcWanderer),     AI_NAMED(AiThinkNpcGreeter),
    AI_NAMED(AiThinkTownGuardGreeter), AI_NAMED(AiThinkGuardStrike),  AI_NAMED(AiThinkNpcQuestStation),
    AI_NAMED(AiThinkNpcQuestWalker),  AI_NAMED(AiThinkCautiousMelee),   AI_NAMED(AiThinkLungeMelee),
    AI_NAMED(AiThinkScatterOnAllyDeath), AI_NAMED(AiThinkChargeUpMelee), AI_NAMED(AiThinkSprintMelee),
    AI_NAMED(AiThinkLeaderCharge),    AI_NAMED(AiThinkHitAndRun),       AI_NAMED(AiThinkSkirmisher),
    AI_NAMED(AiThinkBurstSkill),      AI_NAMED(AiThinkStatPhases),      AI_NAMED(AiHandOverStatPhases),
    AI_NAMED(AiThinkHitAndBackOff),   AI_NAMED(AiThinkQuestFearRunner), AI_NAMED(AiThinkWaryMelee),
    AI_NAMED(AiThinkSkillPhases),     AI_NAMED(AiHandOverCastOnce),     AI_NAMED(AiThinkMeleeStateSkill),
    AI_NAMED(AiThinkMeleeStateSkillCooldown), AI_NAMED(AiThinkMeleeCloseSkill), AI_NAMED(AiThinkMeleeSkillWalker),
    AI_NAMED(AiThinkRunningSkillUser), AI_NAMED(AiThinkMeleeTwoSkills), AI_NAMED(AiThinkAuraMelee),
    AI_NAMED(AiThinkBuffAndCharge),   AI_NAMED(AiThinkSkillThenMelee),   AI_NAMED(AiThinkLeashedFighter),
    AI_NAMED(AiThinkBuffSkillThenMelee), AI_NAMED(AiThinkRangedSkillUser), AI_NAMED(AiThinkScatterSkill),
    AI_NAMED(AiThinkRangedKeeper), AI_NAMED(AiThinkKeepDistance), AI_NAMED(AiThinkMultiSkillCaster),
    AI_NAMED(AiThinkElementalCaster), AI_NAMED(AiThinkTwoPhaseCaster), AI_NAMED(AiThinkAlignedTurret),
    AI_NAMED(AiThinkRangedKiter), AI_NAMED(AiThinkColumnTurret), AI_NAMED(AiThinkRowTurret),
    AI_NAMED(AiAssignSpawnTimer), AI_NAMED(AiThinkSpawnerA), AI_NAMED(AiThinkSpawnerB), AI_NAMED(AiThinkEggLayer),
    AI_NAMED(AiThinkBirthSpawner), AI_NAMED(AiThinkDirectionalSpawner), AI_NAMED(AiThinkSuicideSkill),
    AI_NAMED(AiThinkKamikaze), AI_NAMED(AiThinkLimitedStrikes), AI_NAMED(AiThinkLimitedShots),
    AI_NAMED(AiThinkBurrower), AI_NAMED(AiThinkSubmergedAmbusher), AI_NAMED(AiHandOverSubmerge),
    AI_NAMED(AiThinkHealerRaiser), AI_NAMED(AiThinkPackHealerLeaper), AI_NAMED(AiThinkBoundMinion),
    AI_NAMED(AiThinkCorpseEater), AI_NAMED(AiThinkGroupDance), AI_NAMED(AiThinkCorpseCaster),
    AI_NAMED(AiThinkMinionMaster), AI_NAMED(AiHandOverClearState12), AI_NAMED(AiThinkKinGuard),
    AI_NAMED(AiAssignClearValue3), AI_NAMED(AiAssignRememberPathTarget), AI_NAMED(AiThinkChasePathTarget),
    AI_NAMED(AiThinkGuardPost), AI_NAMED(AiAssignPickSkill), AI_NAMED(AiThinkSummonedTribeCaster),
    AI_NAMED(AiThinkCommandedSkirmisher), AI_NAMED(AiAssignNoLeader), AI_NAMED(AiThinkOwnerBound),
    AI_NAMED(AiThinkTribeCaster), AI_NAMED(AiThinkTribeMinion), AI_NAMED(AiThinkTribeShaman),
    AI_NAMED(AiThinkTribeSummoner), AI_NAMED(AiThinkPlainMelee), AI_NAMED(AiThinkSingleStrike),
    AI_NAMED(AiThinkWoundedCharger), AI_NAMED(AiThinkRandomStrike), AI_NAMED(AiThinkSkillLevelRange),
    AI_NAMED(AiThinkStepStrike), AI_NAMED(AiThinkLevelledSkillMelee), AI_NAMED(AiThinkSkillAttackPhases),
    AI_NAMED(AiThinkApproachCaster), AI_NAMED(AiThinkKiterWithKin), AI_NAMED(AiThinkCircleCaster),
    AI_NAMED(AiAssignLifetime), AI_NAMED(AiThinkTimedExpire), AI_NAMED(AiThinkSpawnerLimited),
    AI_NAMED(AiThinkSupportCasterA), AI_NAMED(AiThinkSupportCasterB), AI_NAMED(AiThinkSpawnerSkill),
    AI_NAMED(AiAssignSpawnClass), AI_NAMED(AiThinkRegionSpawner), AI_NAMED(AiThinkHealerCaster),
    AI_NAMED(AiThinkHireling), AI_NAMED(AiThinkPetFollow), AI_NAMED(AiThinkUnownedHireling),
    AI_NAMED(AiThinkUnownedHirelingMelee), AI_NAMED(AiAssignChargedPet), AI_NAMED(AiThinkChargedPet),
    AI_NAMED(AiThinkRecallPet), AI_NAMED(AiThinkTeleportingPet), AI_NAMED(AiAssignPetReset),
    AI_NAMED(AiThinkRangedPet), AI_NAMED(AiThinkCorpseEaterPet), AI_NAMED(AiThinkMeleePet),
    AI_NAMED(AiThinkIdleSkillBurst), AI_NAMED(AiThinkTimedShooter), AI_NAMED(AiAssignTrapTimer),
    AI_NAMED(AiThinkChargedSentry), AI_NAMED(AiAssignDecoy), AI_NAMED(AiThinkDecoyPatrol),
    AI_NAMED(AiThinkOwnerAreaCaster), AI_NAMED(AiThinkSkillTargetSentry), AI_NAMED(AiThinkShortLivedMinion),
    AI_NAMED(AiThinkPacedMelee), AI_NAMED(AiAssignMimicLevel), AI_NAMED(AiThinkOwnerMimic),
    AI_NAMED(AiAssignNone), AI_NAMED(AiThinkStrikeThenDie), AI_NAMED(AiThinkQuestWalker),
    AI_NAMED(AiThinkCornerFighter), AI_NAMED(AiThinkRandomSkillBombard), AI_NAMED(AiThinkPatroller),
    AI_NAMED(AiThinkTribeChief), AI_NAMED(AiThinkSkillOrMelee), AI_NAMED(AiThinkCaptive),
    AI_NAMED(AiThinkQuestRoomCaster), AI_NAMED(AiThinkSuperUniqueSummoner), AI_NAMED(AiThinkCompanion),
    AI_NAMED(AiThinkSkillGuard), AI_NAMED(AiThinkExitSeeker), AI_NAMED(AiAssignDoubleWithSkills),
    AI_NAMED(AiAssignDouble), AI_NAMED(AiThinkSkillfulDouble),
};
#undef AI_NAMED

}  // namespace

// The pointer leads into the shared rows, so a change made through it is seen by everyone who asks
// for that number later, while MonsterAiTable stays as it was. It remains valid until the program
// ends and must not be freed. Number 0 is a real row, AiThinkNone; -1 and 148 give null, which the
// caller has to test. The lower bound matters because the number is signed, and a negative one
// would turn into a huge array index.
MonsterAiRow* MonsterAITableRow(i32 aiNumber) {
  return aiNumber >= 0 && aiNumber < AI_TABLE_ROWS ? &TheRows().rows[aiNumber] : nullptr;
}

// The same lookup for states 0 to 17; 18 gives null. State 0 passes the check and returns a real
// pointer to a row whose think is null, so a non-null result alone does not mean that there is an
// override. The caller has to settle state 0 first and take the class row for it. State 11 gives
// search mode 1, AiAssignRememberPathTarget and AiThinkFlee.
MonsterAiRow* MonsterAIOverrideRow(i32 state) {
  return state >= 0 && state < AI_STATES ? &TheRows().overrides[state] : nullptr;
}

// Compares addresses from the start of the list, so the cost grows with its length. The result can
// be printed without a test: a null or unlisted address, such as a test's own function in a row,
// ends in "?". The text is a string literal that the caller does not own.
const char* AiFunctionName(const void* function) {
  for (const Named& n : kNamed)
    if (n.function == function) return n.name;
  return "?";
}

// The empty body is the whole behaviour: it starts no mode and asks for no idle, so nothing in it
// leads to another think. Being a real function, it gives row 145 something to call and a name of
// its own. That row pairs it with AiHandOverKeepHome, which takes the home along when the monster
// leaves this rest.
void AiThinkFinalBossIdle(KGAMEDATA*, Unit*, MonsterAiThinkContext*) {}

// Only reads nState, so whoever wants the switch has to store the new state in the control record
// before this runs. With 11 stored, MonsterAIAssign gets 11, the number of the flee row in the
// override table; a stored 0 stands for the class row. If the game, monster, context or control is
// missing, nothing happens, not even the idle. It has the signature of a think, so it can fill a
// row's hand-over slot and can also be called directly, as AiHandOverKeepHome does.
void AiHandOverReassign(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  if (!game || !monster || !ctx || !ctx->pControl) return;
  // Cleared before the assignment, so that MonsterAIAssign and whatever it runs see the unit
  // without this state. The test keeps UnitSetState from being called for a unit that does not
  // have it.
  if (UnitHasState(monster, kStateSwitchHold)) UnitSetState(monster, kStateSwitchHold, 0);
  MonsterAIAssign(game, monster, ctx->pControl, ctx->pControl->nState);
  // Comes after the assignment, so that the idle follows the switch and does not precede it. It is
  // the one follow-up action this function gives the monster.
  AiTaticsIdle(game, monster, 1);
}

// Wraps AiHandOverReassign between two searches for the home command. A home that outlives the
// switch, or a new one set during it, is left alone, and a monster that had none before gets none
// here. With a null monster the inner call returns at once. With a null game or context it changes
// nothing, so the second search finds the home again and no push is tried.
void AiHandOverKeepHome(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  // The home survives the switch: a home command lost by it comes back with
  // the same square.
  const AiCommand* home = monster ? AiGeneralFindCommand(monster, kCommandHome, 0) : nullptr;
  // A copy by value, because the switch may remove the command that home points to. After the
  // switch the pointer only answers whether there was a home and is not read through again.
  AiCommand kept{};
  if (home) kept = *home;
  AiHandOverReassign(game, monster, ctx);
  // Both conditions are needed. Without the first, a monster that had no home would be given one
  // at 0, 0 from the zeroed copy; without the second, a home that survived would be there twice.
  if (home && !AiGeneralFindCommand(monster, kCommandHome, 0)) {
    // Starts from zero instead of pushing kept itself, so only the id and the two coordinates are
    // carried over and anything else the old command held stays behind. A home at 120, 85 comes
    // back as id 10 with parameters 120 and 85 and its other members zero.
    AiCommand again{};
    again.dwId = kCommandHome;
    again.adwParams[0] = kept.adwParams[0];
    again.adwParams[1] = kept.adwParams[1];
    AiGeneralPushCommand(game, monster, &again);
  }
}
