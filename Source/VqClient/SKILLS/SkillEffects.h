// The toolbox the client's skill and missile effects share: unit searches
// around a point with a filter word, the standard missile patterns (the ring
// of 64, the fixed burst, scatters), the choice of missile and formula by a
// progression charge, the watchdog that finishes a movement skill, the
// attack-rate list, small checks and the client state events that let a
// state fire back at missiles. Nothing here sends to the server.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqClient/UNIT/Missile.h"

struct Unit;
struct ClientUnitEvent;

// Filter word bits (a unit passes only when every set bit's condition holds).
enum : u32 {
  SKILL_FILTER_PLAYERS = 0x00001,
  SKILL_FILTER_MONSTERS = 0x00002,
  SKILL_FILTER_UNDEAD = 0x00004,
  SKILL_FILTER_MISSILES = 0x00008,
  SKILL_FILTER_OBJECTS = 0x00010,
  SKILL_FILTER_ITEMS = 0x00020,
  SKILL_FILTER_ATTACKABLE = 0x00080,
  SKILL_FILTER_NOT_TOWN = 0x00100,
  SKILL_FILTER_SIGHT = 0x00200,
  SKILL_FILTER_CANDIDATE = 0x00400,
  SKILL_FILTER_DEAD = 0x01000,
  SKILL_FILTER_SKIP_TOWN_ROOMS = 0x02000,
  SKILL_FILTER_NO_BOSS = 0x04000,
  SKILL_FILTER_TARGETABLE = 0x08000,
  SKILL_FILTER_ALLIES = 0x10000,
  SKILL_FILTER_IN_REACH = 0x20000,
  SKILL_FILTER_NO_PRIME = 0x40000,
  SKILL_FILTER_NOT_STATE86 = 0x80000,
};
inline constexpr u32 SKILL_FILTER_AREA_DEFAULT = 0x583;
inline constexpr u32 SKILL_FILTER_COUNT_EXTRA = 0xA783;
inline constexpr u32 SKILL_FILTER_NEXT_EXTRA = 0xA280;
inline constexpr i32 SKILL_BURST_MAX = 41;

// What a search callback receives with each passing unit.
struct ClientSkillSearchContext {
  Unit* source;
  i32 count;
  void* context;
  i32 radiusSquared;
};
using ClientSkillSearchFn = i32 (*)(ClientSkillSearchContext* search, Unit* unit);

i32 ClientSkillTargetFilter(Unit* source, Unit* unit, u32 flags);
i32 ClientSkillIsPartyTarget(Unit* source, Unit* unit);
// A 0 coordinate takes the source's square; flags 0 take the area default.
void ClientSkillForEachUnitInRadius(Unit* source, i32 x, i32 y, i32 radius, u32 flags, ClientSkillSearchFn callback,
                                    void* context, BOOL skipNoAura);
i32 ClientSkillCountUnitsInRadius(Unit* source, i32 x, i32 y, i32 radius, u32 flags);
// The passing unit with the next id above `afterId`, else the lowest; the
// number passing goes to `count` when given.
Unit* ClientSkillFindNextUnitInRadius(Unit* source, i32 x, i32 y, i32 radius, u32 flags, u32 afterId, i32* count);

// A missile record owned by and starting from the unit.
ClientMissileParams ClientSkillMissileRecord(Unit* unit, i32 missile, i32 skill, i32 level, u32 flags);

// The 64 aim offsets of the ring (30 squares out).
void ClientSkillRingOffset(i32 index, i32* dx, i32* dy);
void ClientSkillMissileNova(Unit* owner, Unit* centre, i32 missile, i32 second, i32 skill, i32 level, i32 velocity);
void ClientSkillMissileRing(ClientMissileParams* record, ClientMissileParams* second);
// Fills the record's aim for each missile; a count above the cap makes the cap (logged).
void ClientSkillMissileBurst(i32 count, ClientMissileParams* record);
void ClientSkillMissileScatter(Unit* seedUnit, ClientMissileParams* record, i32 range, i32 count);
i32 ClientSkillLobScatter(Unit* unit, i32 missile, i32 count, i32 range, i32 skill, i32 level);
// A creation callback: the new missile faces the argument's direction.
void ClientSkillSetMissileDirection(Unit* missile, u32 direction);

// The most missiles one effect makes in a call, whatever its formula says;
// the first cut of each skill is logged.
inline constexpr i32 SKILL_FX_MAX_MISSILES = 64;
i32 ClientSkillCapCount(i32 skill, i32 count);

// The progression charge the unit holds for the skill (0 for none).
i32 ClientSkillGetCharge(Unit* unit, i32 skill);
i32 ClientSkillGetChargeMissile(Unit* unit, i32 skill);
i32 ClientSkillGetChargeCalc(Unit* unit, i32 skill, i32 level);

void ClientSkillArmWatchdog(Unit* unit);
void ClientSkillSetAttackRate(Unit* unit, i32 value);
void ClientSkillScaleAnimFrame(Unit* unit, i32 percent);
i32 ClientSkillStartPlainAttack(Unit* unit, Unit* target);
i32 ClientSkillHasAmmo(Unit* unit);
// 0 (logged) for a missile the table lacks.
i32 ClientSkillMissileFitsAtTarget(Unit* unit, i32 missile);
i32 ClientSkillGetMeleeReach(Unit* unit);
void ClientSkillGrowOffset(i32* dx, i32* dy);
void ClientSkillTurnOffset(i32* dx, i32* dy);

// ---- client state events ----
using SkillCltEventFunc = u32 (*)(u32 kind, Unit* unit, Unit* other, u32 argument, u32 skill, u32 level);
inline constexpr i32 SKILL_CLT_EVENT_FUNCS = 2;
extern const SkillCltEventFunc SkillCltEventFuncTable[SKILL_CLT_EVENT_FUNCS];
ClientUnitEvent* ClientSkillAddStateEvent(Unit* unit, i32 event, i32 skill, i32 level, i32 handler, u32 valueA,
                                          u32 valueB);
u32 SkillCltEventReturnFire(u32 kind, Unit* unit, Unit* missile, u32 ignored, u32 skill, u32 level);
