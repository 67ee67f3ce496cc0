// The sorceress's skill rows: channelled and wandering missiles, novas,
// walls, self states whose hooks answer attackers, a field that takes a
// share of current life, teleporting, a strike that walks the units by id,
// a trio of summons, and the trail a state drops behind a walking unit.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct StatList;
struct DamageRecord;

// ---- start rows ----
// 11: the start mana unless already channelling (state 12), then the
// channel starts with "srvmissilea".
i32 SrvStChannelledMissile(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// 12: a target unit within "aurarangecalc"; a player or monster one must be
// hostile with neither room a town room.
i32 SrvStTargetInAuraRange(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// 13: arms the strike cycle of do 29 (last struck -1, restart 1).
i32 SrvStResetTargetCycle(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// 14: the target point lies in a room that is not a town room.
i32 SrvStTargetPointOutsideTown(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);

// ---- do rows ----
i32 SrvDoWanderingMissiles(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);       // 17
i32 SrvDoSelfStateWithHooks(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);      // 18
i32 SrvDoChannelPulse(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);            // 19
i32 SrvDoLifePercentDamage(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);       // 20
i32 SrvDoRemoteInteract(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);          // 21
i32 SrvDoNova(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);                    // 22
i32 SrvDoPassiveStateWithHooks(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);   // 23
i32 SrvDoMissileWall(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);             // 24
i32 SrvDoAllyStateStats(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);          // 25
i32 SrvDoMissileWithField1(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);       // 26
i32 SrvDoTeleport(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);                // 27
i32 SrvDoPlaceMissile(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);            // 28
i32 SrvDoStrikeNextTarget(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);        // 29
i32 SrvDoSummonTrio(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);              // 144
i32 SrvDoMissileFromTarget(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);       // 151

// ---- event rows: (other) is the attacker or the missile that hit ----
i32 SrvEventReturnFire(KGAMEDATA* game, i32 kind, Unit* unit, Unit* other, DamageRecord* record, i32 skillId,
                       i32 level);  // 1
i32 SrvEventFreezeAttacker(KGAMEDATA* game, i32 kind, Unit* unit, Unit* other, DamageRecord* record, i32 skillId,
                           i32 level);  // 2
i32 SrvEventElementalRetort(KGAMEDATA* game, i32 kind, Unit* unit, Unit* other, DamageRecord* record, i32 skillId,
                            i32 level);  // 3
// 24: mana takes "calc1" % of each damage field, "calc2"/16 mana a point;
// no mana left ends the state.
i32 SrvEventManaAbsorb(KGAMEDATA* game, i32 kind, Unit* unit, Unit* other, DamageRecord* record, i32 skillId,
                       i32 level);

// ---- shared ----
// Missile init of do 17: at most 77 frames, a wandering path of its own.
void SkillsInitWanderingMissile(Unit* missile, void* index);
// End of do 18's state: its hooks dropped, then the default end.
void SkillsEndStateWithHooks(Unit* unit, i32 state, StatList* list);
// A missile of the row on the unit's square; null when either unit is
// missing or in a town room.
Unit* SkillsMissileAtUnit(KGAMEDATA* game, i32 missile, i32 skillId, i32 level, Unit* caster, Unit* unit);
// Every frame a walking unit carries state 13: when it changed squares, the
// state's skill (stats 350/351) drops its "srvmissilea" where it stands.
void SkillsDropTrailMissile(KGAMEDATA* game, Unit* unit);
