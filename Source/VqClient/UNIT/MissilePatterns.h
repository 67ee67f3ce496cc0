// The shapes client missiles make out of other missiles: rings, novas,
// showers, debris, falling rocks, trails. Unless a function says otherwise a
// new missile takes the spawning missile's owner, skill and level, and every
// roll draws from the spawning unit's own seed (a bound of 0 or less gives 0).
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;
struct MissilesRecord;
struct ClientMissileParams;
struct ClientSkillSearchContext;

// ---- shared by the missile functions ----
// The missile's row; null for a missing one.
const MissilesRecord* MissileCltRow(i32 missile);
const MissilesRecord* MissileCltRowOf(Unit* missile);
// The missile's owner, or null.
Unit* MissileCltOwner(Unit* missile);
// A sub-missile column: -1 for none.
i32 MissileCltSub(u16 value);
// The missile's two scratch values.
i32 MissileGetScratchA(Unit* missile);
i32 MissileGetScratchB(Unit* missile);
void MissileSetScratchA(Unit* missile, i32 value);
void MissileSetScratchB(Unit* missile, i32 value);
// The sub-missile and radius a skill effect stores on a missile it makes
// (0 for none).
i32 MissileGetSubMissile(Unit* missile);
i32 MissileGetRadius(Unit* missile);
void MissileSetSubMissile(Unit* missile, i32 row);
void MissileSetRadius(Unit* missile, i32 radius);
i32 MissileCltElapsed(Unit* missile);
i32 MissileCltRoll(Unit* unit, i32 n);
// A record with the spawning missile's owner, skill and level.
void MissileCltParams(ClientMissileParams* p, Unit* spawner, i32 missile, u32 flags);

// A missile of the spawner's owner, skill and level: at (x, y) with flag
// 0x0001, else from the spawner; aimed by (tx, ty) as the flags say.
Unit* MissileCltSpawn(Unit* spawner, i32 missile, u32 flags, i32 x, i32 y, i32 tx = 0, i32 ty = 0);
// The missile faces the direction (0-63), its facing frozen when asked.
void MissileCltFace(Unit* missile, i32 direction, bool freeze = false);

// ---- offset tables ----
struct MissileCltOffset {
  i32 x, y;
};
extern const MissileCltOffset kMissileRing16[16];
extern const MissileCltOffset kMissileRing8At2[8];
extern const MissileCltOffset kMissileRing8At16[8];
extern const MissileCltOffset kMissileNeighbours[8];
extern const MissileCltOffset kMissileBurst18[18];
extern const MissileCltOffset kMissileCross5[5];
extern const MissileCltOffset kMissileShards14[14];
extern const MissileCltOffset kMissileOwnerCross[4];
extern const MissileCltOffset kMissileSwirl[4];
MissileCltOffset MissileCltCircle64(i32 index);

// ---- patterns ----
void ClientMissileScatterOnDisc(Unit* unit, const i32* missiles, i32 count, i32 radius, i32 range, i32 chance);
void ClientMissileDropAtUnit(Unit* unit, i32 missile, i32 range, i32 loop);
void ClientMissileRandomBurst(Unit* unit, i32 chance, i32 count, i32 spread, i32 missile);
Unit* ClientMissileSpawnPeriodic(Unit* unit, i32 radius, i32 period, i32 missile);
void ClientMissileFallFromParams(Unit* missile);
void ClientMissileFall(Unit* missile);
Unit* ClientMissileOffsetSpawn(Unit* unit, Unit* owner, i32 missile, i32 spread);
void ClientMissileDebris(Unit* owner, Unit* unit, i32 missile, i32 n);
void ClientMissileQuakeStep(Unit* owner, Unit* unit, i32 missile, i32 elapsed, i32 intensity);
void ClientMissileRockDrop(Unit* owner, Unit* unit, i32 missile, i32 radius);
void ClientMissileRockDropStep(Unit* owner, Unit* unit, i32 missile, i32 elapsed);
Unit* ClientMissileFromUnitFacing(Unit* unit, i32 missile);
void ClientMissileCircleSpawnAt(Unit* unit, i32 x, i32 y, i32 radius, i32 missile, i32 skill, i32 level, i32 skip,
                                i32 step);
void ClientMissileCircleSpawn(Unit* unit, i32 radius, i32 missile, i32 skill, i32 level, i32 skip, i32 step);
void ClientMissileNova16(Unit* unit, i32 missile, i32 secondStep, i32 firstStep, i32 loops);
void ClientMissileNova8(Unit* owner, Unit* unit, i32 missile, i32 skill, i32 level, i32 step);
void ClientMissileBurst(Unit* unit, i32 spread, i32 velocity, i32 first, i32 second);
void ClientMissileScatterFrom(i32 spread, i32 missile, Unit* unit);
Unit* ClientMissileFromObject(u32 objectId, Unit* unit, Unit* owner);
void ClientMissileShards(i32 value, Unit* unit);
Unit* ClientMissileFallingStrike(Unit* owner, Unit* unit, i32 missile);
// A monster's fall direction (dx, dy), each -1, 0 or 1.
void MonsterGetMissileDirection(const Unit* monster, i32* dx, i32* dy);
Unit* ClientMissileSwirl(Unit* unit, Unit* owner);
Unit* ClientMissileDropNear(Unit* unit, Unit* owner);
Unit* ClientMissileBoulder(Unit* unit, i32 x, i32 y);
// 1 when the pair was made.
i32 ClientMissilePairAt(Unit* owner, i32 x, i32 y, Unit* unit);
// The area search's callback; its context is a MissileCltTargetContext.
struct MissileCltTargetContext {
  Unit* source;
  i32 missile;
  i32 made;
  i32 most;
};
i32 ClientMissileToTargetCallback(ClientSkillSearchContext* search, Unit* target);

// ---- timing ----
i32 MissileCltCountdownA(i32 elapsed);
i32 MissileCltCountdownB(i32 elapsed);
i32 MissileCltQuakeIntensity(i32 elapsed, const MissilesRecord* row);
i32 SeedRollBetween(Unit* unit, i32 lo, i32 hi);

// ---- creation callbacks (argument: the parent's id) ----
void MissileCltTrailPieceSetup(Unit* piece, u32 parentId);
void MissileCltRandomWalkSetup(Unit* missile, u32 unused);
