// The server's missile do rows: what a missile does each frame beyond
// straight flight. Most do their own work, then take the standard step.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;

i32 MissSrvDoTrailCalc(KGAMEDATA* game, Unit* missile);
i32 MissSrvDoMarkSquare(KGAMEDATA* game, Unit* missile);
i32 MissSrvDoLoopAnim(KGAMEDATA* game, Unit* missile);
i32 MissSrvDoTrail(KGAMEDATA* game, Unit* missile);
i32 MissSrvDoHoming(KGAMEDATA* game, Unit* missile);
i32 MissSrvDoRandomSpawn(KGAMEDATA* game, Unit* missile);
i32 MissSrvDoTrailPoint(KGAMEDATA* game, Unit* missile);
i32 MissSrvDoSkillRandomSpawn(KGAMEDATA* game, Unit* missile);
i32 MissSrvDoGuided(KGAMEDATA* game, Unit* missile);
i32 MissSrvDoTrailSquare(KGAMEDATA* game, Unit* missile);
i32 MissSrvDoSummon(KGAMEDATA* game, Unit* missile);
i32 MissSrvDoRunSkill(KGAMEDATA* game, Unit* missile);
i32 MissSrvDoRotatingEmitter(KGAMEDATA* game, Unit* missile);
i32 MissSrvDoSpiral(KGAMEDATA* game, Unit* missile);
i32 MissSrvDoSpawnAndPortal(KGAMEDATA* game, Unit* missile);
i32 MissSrvDoTreasure(KGAMEDATA* game, Unit* missile);
i32 MissSrvDoRestorePulse(KGAMEDATA* game, Unit* missile);
i32 MissSrvDoFollowOwner(KGAMEDATA* game, Unit* missile);
i32 MissSrvDoFollowOwnerTrail(KGAMEDATA* game, Unit* missile);
i32 MissSrvDoSideEmitter(KGAMEDATA* game, Unit* missile);
i32 MissSrvDoTrailLoops(KGAMEDATA* game, Unit* missile);
i32 MissSrvDoSkillRandomSpawnClear(KGAMEDATA* game, Unit* missile);
i32 MissSrvDoPeriodicPointMissile(KGAMEDATA* game, Unit* missile);
i32 MissSrvDoAreaDamage(KGAMEDATA* game, Unit* missile);
i32 MissSrvDoRandomLob(KGAMEDATA* game, Unit* missile);
i32 MissSrvDoHealOwner(KGAMEDATA* game, Unit* missile);
i32 MissSrvDoTrackedSpray(KGAMEDATA* game, Unit* missile);
i32 MissSrvDoMirrorPair(KGAMEDATA* game, Unit* missile);
i32 MissSrvDoHomingTrail(KGAMEDATA* game, Unit* missile);
i32 MissSrvDoRestoreOwnerMana(KGAMEDATA* game, Unit* missile);
i32 MissSrvDoRandomBurst(KGAMEDATA* game, Unit* missile);
i32 MissSrvDoWander(KGAMEDATA* game, Unit* missile);
i32 MissSrvDoQuestTrigger(KGAMEDATA* game, Unit* missile);
// What a quest trigger missile does once: when its quest's test passes, the
// missile's room may be released.
void MissSrvQuestTrigger(KGAMEDATA* game, Unit* missile);
i32 MissSrvDoTimedSubMissiles(KGAMEDATA* game, Unit* missile);
