// The server's missile hit rows: what an impact does. Each returns the
// result bits of MissMode.h (end, damage, ignore).
#pragma once

#include "Platform/PlatTypes.h"

// Declares the hit functions with one shared signature, so that MissMode.cpp can keep them in a
// table of function pointers and pick one by the number in a missile's row. The collision code
// there sets the missile as spawn source, calls the function and lets its result replace the
// default end and damage bits; the ignore bit drops the collision before a damage record is built.
// The unit is null when the missile runs out of frames or meets a wall.
struct KGAMEDATA;
struct Unit;

// Each use declares one function, and the same name must stand in the hit table for a row to reach
// it. Undefining the macro after the list keeps it away from code that includes this header.
#define VQ_MISS_HIT(name) i32 name(KGAMEDATA* game, Unit* missile, Unit* unit);
VQ_MISS_HIT(MissSrvHitExplodeElement)
VQ_MISS_HIT(MissSrvHitNova)
VQ_MISS_HIT(MissSrvHitExplodeAtEnd)
VQ_MISS_HIT(MissSrvHitSubMissilesDamage)
VQ_MISS_HIT(MissSrvHitCircleSpray)
VQ_MISS_HIT(MissSrvHitSpawnMonsters)
VQ_MISS_HIT(MissSrvHitHealOrHurt)
VQ_MISS_HIT(MissSrvHitPassOwner)
VQ_MISS_HIT(MissSrvHitDiscFill)
VQ_MISS_HIT(MissSrvHitBounce)
VQ_MISS_HIT(MissSrvHitSubMissiles)
VQ_MISS_HIT(MissSrvHitChain)
VQ_MISS_HIT(MissSrvHitExplodeLength)
VQ_MISS_HIT(MissSrvHitExplodeScatter)
VQ_MISS_HIT(MissSrvHitDropSubMissile)
VQ_MISS_HIT(MissSrvHitTargetState)
VQ_MISS_HIT(MissSrvHitMonsterEffect)
VQ_MISS_HIT(MissSrvHitStateSkill)
VQ_MISS_HIT(MissSrvHitTargetStateEnd)
VQ_MISS_HIT(MissSrvHitSeekers)
VQ_MISS_HIT(MissSrvHitStateStats)
VQ_MISS_HIT(MissSrvHitDamageAndSeekers)
VQ_MISS_HIT(MissSrvHitRunSkill)
VQ_MISS_HIT(MissSrvHitExplode)
VQ_MISS_HIT(MissSrvHitRing)
VQ_MISS_HIT(MissSrvHitDropTimed)
VQ_MISS_HIT(MissSrvHitEnd)
VQ_MISS_HIT(MissSrvHitControlledEffect)
VQ_MISS_HIT(MissSrvHitCircleSprayAtEnd)
VQ_MISS_HIT(MissSrvHitStealLife)
VQ_MISS_HIT(MissSrvHitPortal)
VQ_MISS_HIT(MissSrvHitUntileRoom)
VQ_MISS_HIT(MissSrvHitActivateObject)
VQ_MISS_HIT(MissSrvHitDropAtEnd)
VQ_MISS_HIT(MissSrvHitDamageOnly)
VQ_MISS_HIT(MissSrvHitSpreadWander)
VQ_MISS_HIT(MissSrvHitSpawnAt)
VQ_MISS_HIT(MissSrvHitSkillSpread)
VQ_MISS_HIT(MissSrvHitHealUnit)
VQ_MISS_HIT(MissSrvHitExplodeOrHit)
VQ_MISS_HIT(MissSrvHitSpread)
VQ_MISS_HIT(MissSrvHitExplodeScatterLarge)
VQ_MISS_HIT(MissSrvHitToTargetPoint)
VQ_MISS_HIT(MissSrvHitEarlyDamage)
VQ_MISS_HIT(MissSrvHitThreeSubMissiles)
VQ_MISS_HIT(MissSrvHitRingWide)
VQ_MISS_HIT(MissSrvHitTimedEffect)
VQ_MISS_HIT(MissSrvHitSpawnSkillMonster)
VQ_MISS_HIT(MissSrvHitDrainMana)
VQ_MISS_HIT(MissSrvHitExplodeAndDrop)
VQ_MISS_HIT(MissSrvHitQuestTrigger)
VQ_MISS_HIT(MissSrvHitRandomDrop)
VQ_MISS_HIT(MissSrvHitNovaAtMissile)
#undef VQ_MISS_HIT

// The pfnInit of the wandering spreads: seeded from its aim, path type 10.
void MissSrvWanderInit(Unit* missile, void* argument);
