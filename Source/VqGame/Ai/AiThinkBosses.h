// Bosses that do not take the nearest target: every candidate is scored by
// how dangerous it is and the boss turns on the worst. The two bosses weigh
// the same facts a little differently, so each keeps its own score.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqGame/Ai/AiGeneral.h"

struct KGAMEDATA;
struct Unit;

// The threat boss's and the trio's score: at least 1, or 0 for a monster
// whose class is harmless (threat 1 or less) or missing. home may be null.
i32 AiThreatBossScore(Unit* monster, Unit* candidate, const AiCommand* home);
// The last boss's score of a candidate, with the same floor and zero.
i32 AiBossScoreTarget(Unit* boss, Unit* candidate, const AiCommand* home);

// Which candidates a boss may weigh: the player heading a list stands for
// its whole list.
using AiBossFilter = BOOL (*)(Unit* monster, Unit* candidate);
// Same act and within 1020 squares of the monster.
BOOL AiThreatBossSameActFilter(Unit* monster, Unit* candidate);
// Both stand in one level.
BOOL AiSameLevelFilter(Unit* monster, Unit* candidate);
// Same act and nearer than 1020 squares.
BOOL AiBossFilterCandidate(Unit* boss, Unit* candidate);
// The best-scored unit of the game's target lists (the earlier wins a tie),
// its score and how many units were scored; null when none was.
Unit* AiThreatBossChooseTarget(KGAMEDATA* game, Unit* monster, i32* score, i32* count, const AiCommand* home,
                               AiBossFilter filter);
Unit* AiBossChooseTarget(KGAMEDATA* game, Unit* boss, i32* score, i32* count, const AiCommand* home,
                         AiBossFilter filter);

// What the last boss's weights depend on, gathered by its action choice.
struct AiBossFacts {
  i32 lifePercent = 100;       // the boss's
  i32 difficulty = 0;          // the game's
  i32 bonusDifficulty = 0;     // the difficulty word of the players' bonus record
  bool targetBelow33 = false;  // the target's life
  bool targetMarked = false;   // the target carries the marked state
  bool approachOpen = true;
  i32 distance = 0;            // to the target
  i32 count = 0;               // targets scored
  i32 score = 0;               // the target's
  bool threatSkill = false;
  bool far75 = false, far100 = false, nearHome = false;
  i32 clones = 0;
};

inline constexpr i32 kBossActions = 16;
void AiBossWeightsInRange(const AiBossFacts& f, i32 w[kBossActions]);
void AiBossWeightsOpen(const AiBossFacts& f, i32 w[kBossActions]);
void AiBossWeightsBlocked(const AiBossFacts& f, i32 w[kBossActions]);
// The action whose running sum of weights first exceeds the roll (a roll out
// of the sum); weights below 0 count as 0, and 1 when the sum is 0.
i32 AiBossPickAction(const i32 w[kBossActions], i32 (*rollBelow)(void* arg, i32 n), void* arg);
// The target's right or left skill is one that strikes an area: 56 or 59,
// 51 above level 3, 27 above level 7.
BOOL AiBossTargetHasThreatSkill(Unit* target);

// The last boss's action: AI value 1 when set, else a weighted draw by its
// situation toward the target.
i32 AiBossChooseAction(KGAMEDATA* game, Unit* boss, MonsterAiControl* control, Unit* target, i32 score, i32 count,
                       const AiCommand* home);
void AiBossExecute(KGAMEDATA* game, Unit* boss, Unit* target, i32 action, const AiCommand* home);
// One clone of the boss near its target, led by the boss; none while one lives.
Unit* AiBossSpawnClone(KGAMEDATA* game, Unit* boss, Unit* target);
void AiThinkFinalBoss(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkFinalBossClone(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);

// What the threat boss's weights depend on.
struct AiThreatBossFacts {
  bool inRange = false, inMelee = false;
  bool targetLow = false, targetMarked = false;
  i32 fire = 0, lightning = 0;  // the target's resists
  bool objectUser = false, areaUser = false, far = false, veryFar = false;
  i32 distance = 0;  // unit distance to the target
  i32 count = 0, score = 0, difficulty = 0;
};
inline constexpr i32 kThreatBossActions = 17;
void AiThreatBossWeights(const AiThreatBossFacts& f, i32 w[kThreatBossActions]);
// The threat boss's action 0-16: AI value 1 when set, else a weighted draw.
i32 AiThreatBossChooseAction(KGAMEDATA* game, Unit* monster, Unit* target, i32 score, i32 count,
                             const AiCommand* home);
void AiThinkThreatBoss(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
// The guard trio: one think dispatching to its three members by class.
void AiThinkGuardTrio(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkTrioLeaper(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkTrioCaster(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkTrioThrower(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
