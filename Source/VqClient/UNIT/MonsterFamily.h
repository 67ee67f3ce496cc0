// The classes and families of monsters that look or die in their own way on
// the client: their set-up, death, burrowing, shattering and volleys. A class
// or family no row names gets nothing here.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;

// The class's own set-up, after the common one (also after a class change).
void MonsterClientClassInitHook(Unit* unit, u32 classId);
// The direction a guard takes from a post standing next to it: the
// candidate's direction when the unit stands three squares in front of it
// (turned by two steps), else 0.
i32 MonsterFindGuardDirection(Unit* unit, Unit* candidate);
// The guard family's facing from the posts in its room and the rooms next to
// it; 0 when none fits.
i32 MonsterFindGuardDirectionNear(Unit* unit);
// One of five hidden effect missiles tied to the unit and following it.
void MonsterClientSpawnRandomEffect(Unit* unit);
// The client hit of the missile that owns the unit; a unit owned by anything
// else does nothing.
void MonsterClientRunOwnerMissileHit(Unit* unit);
// The family's part of the death: its overlay, sound, missile or skill, and
// the death mode (DT unless the family says otherwise).
void MonsterClientFamilyDeath(Unit* unit, i32 family);
// The burrowing family's commands: 12 goes under, 10 and 14 come up again.
void MonsterClientBurrow(Unit* unit, u32 command);
// The death of a frozen or stone-struck unit: two pieces flying apart.
void MonsterClientShatter(Unit* unit);
// The volley family's extra shots of the missile around the aim point.
void MonsterClientFireVolley(Unit* unit, i32 missile, i32 targetX, i32 targetY);
