// Hired mercenaries: the stats and skills a mercenary's level gives it from
// its hireling row, and the stat values its owner's client is told.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct HirelingRecord;

// What one level of a hireling row gives a mercenary; every value is worked
// in 64 bits and held within its stat's range.
struct MercLevelStats {
  i32 nExperience;      // the least experience of the level (stat 13 is raised to it)
  i32 nNextExperience;  // stat 30: the next level's, 0 at the last level
  i32 nStrength, nDexterity;
  i32 nLife;  // stats 6 and 7, in 256ths
  i32 nDefense, nToHit;
  i32 nMinDamage, nMaxDamage;  // stats 23 and 24
  i32 nResist;                 // stats 39, 41, 43 and 45
};
// The values of the row for the level (maxLevel: the last level a
// mercenary may reach, its next experience 0 from maxLevel - 1).
MercLevelStats MercLevelStatsFor(const HirelingRecord& row, i32 level, i32 maxLevel);
// The level of the row's skill slot (0..5) at the mercenary's level, capped
// at 32; 0 or less gives no skill.
i32 MercSkillLevelFor(const HirelingRecord& row, i32 slot, i32 level);

// Sets the mercenary's level (null: the player's; 0: one above the level it
// has), its stats and its skills from its hireling row. A missing row leaves
// the stats as they are. A null game or player, or a player that is none, is
// a broken invariant.
void MonsterAISetMercLevel(KGAMEDATA* game, Unit* player, Unit* mercenary, i32 level);

// The monster becomes the player's mercenary of the hireling id at the level
// (the one before is dismissed); it joins the player's target list unless
// told not to. 1 when hired, 0 for an owner that is no player (nothing
// changes then) or none at all: a player who left, whose mercenary is removed.
BOOL MonsterAIHireMercenary(KGAMEDATA* game, Unit* player, Unit* monster, i32 hirelingId, i32 level,
                            BOOL noTargetList);

// The 14 stat values of the player's mercenary, queued for its client.
inline constexpr i32 MERC_STATS_SENT = 14;
void MonsterAISendMercStats(KGAMEDATA* game, Unit* player, i32 one);

// ---- thinks ----
struct MonsterAiThinkContext;

// Follow moves of a mercenary around its owner.
enum AiHirelingMoveKind : i32 {
  AI_HIRELING_AHEAD = 0,     // to a point 8 squares ahead of the owner
  AI_HIRELING_TRAIL = 1,     // after the owner along its way
  AI_HIRELING_LOITER = 2,    // a short wander, else a wait
  AI_HIRELING_TELEPORT = 3,  // to a free square beside the owner
  AI_HIRELING_MAKE_ROOM = 4,  // away from the owner's crowd of pets
  AI_HIRELING_STEP_ASIDE = 5,
};
// One follow move (run and speed for the walking ones; distance for the
// wanders); 1 when a request was made, else 0. A move outside 0..5, or one
// that does nothing, idles 15.
i32 AiHirelingMove(KGAMEDATA* game, Unit* owner, Unit* mercenary, i32 move, BOOL run, i32 speed, i32 distance);
// The same without the idle: a pet's think goes on after a move that did
// nothing.
i32 AiHirelingMoveQuiet(KGAMEDATA* game, Unit* owner, Unit* mercenary, i32 move, BOOL run, i32 speed, i32 distance);
// The basic variant: the trail's speed is 50 + a roll below 15.
i32 AiHirelingMoveBasic(KGAMEDATA* game, Unit* owner, Unit* mercenary, i32 move, BOOL run, i32 speed,
                        i32 distance);
// Picks and makes a follow move; 0 when the mercenary is to fight (or stays
// put on a lazy think), else what the move answered.
i32 AiHirelingChooseMove(KGAMEDATA* game, Unit* mercenary, Unit* target, Unit* owner, BOOL inRange,
                         MonsterAiThinkContext* context, BOOL lazy, i32 base);
// The weighted choice over the row's skills at the mercenary's level; 1 when
// a skill or attack was started.
i32 AiHirelingChooseSkill(KGAMEDATA* game, Unit* mercenary, i32 monsterClass, i32 hirelingId, Unit* target,
                          MonsterAiThinkContext* context);
// The slot (0..5) a roll below the total weight picks, -1 for none; weights
// with their count and the default chance.
i32 AiHirelingPickSlot(const i32* weights, i32 count, i32 defaultChance, i32 roll);
// The follow think's attack decision.
void AiHirelingFight(KGAMEDATA* game, Unit* mercenary, i32 monsterClass, Unit* owner, Unit* target,
                     MonsterAiThinkContext* context);
// The fight chance of a mercenary at its AI value 1 and level.
i32 AiHirelingFightChance(i32 monsterClass, i32 value1, i32 level);

void AiThinkHireling(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkHirelingMelee(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkHirelingCaster(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkPetFollow(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkUnownedHireling(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkUnownedHirelingMelee(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
