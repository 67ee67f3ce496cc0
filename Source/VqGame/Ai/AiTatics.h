// The AI's shared steps that the core calls: idling, wandering, walking away,
// the movement parameters and the small tests of a monster's state.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct MonsterAiControl;

// Neutral (unless already), then the next think frames on (0 counts as 1).
void AiTaticsIdle(KGAMEDATA* game, Unit* monster, i32 frames);
// Removes pending thinks and schedules one frames on (0 counts as 1).
void AiTaticsThinkAfter(KGAMEDATA* game, Unit* monster, i32 frames);
// A walk to a random point within range on each axis; 0 when refused.
i32 AiTaticsWander(KGAMEDATA* game, Unit* monster, i32 range);
// A walk to a random point within range of the unit (without one, a wander
// within 2); 0 when refused.
i32 AiTaticsWanderNearUnit(KGAMEDATA* game, Unit* monster, Unit* unit, i32 range);
// A walk to the point n squares away from the unit on each axis; refused with
// keep drops the pending thinks. 0 when refused.
i32 AiTaticsWalkAway(KGAMEDATA* game, Unit* monster, Unit* unit, i32 n, BOOL keep);
// The next walk or run request's path kind (1 is kept as 7), speed value and
// maximum distance (-126..126).
void AiTaticsSetMoveParams(Unit* monster, i32 kind, i32 value, i32 distance);
// The monster's last mode was get-hit (3) or 19.
BOOL AiTaticsWasJustHit(Unit* monster);
// Hit points in percent of the maximum (100 without a maximum).
i32 AiTaticsGetLifePercent(Unit* unit);
// The target the monster remembers by kind; 0 without one.
BOOL AiTaticsGetRememberedTarget(KGAMEDATA* game, Unit* monster, BOOL clearLine, BOOL reachMode, Unit** target,
                                 i32* distance);
// 1 when the alternative is to be taken in place of the best.
BOOL AiTaticsCheckPathToTarget(KGAMEDATA* game, Unit* monster, Unit** best, i32* bestDistance, Unit* alternative,
                               i32 alternativeDistance);
// 1 when a collision line (mask 0x805) from the monster reaches the target's
// square or one of the two squares a step to either side of it.
BOOL AiTaticsIsApproachOpen(Unit* monster, Unit* target);
// Whether two units are within attack reach of each other.
BOOL UnitsAreInMeleeRange(Unit* a, Unit* b, i32 mask);
