// The services the skill rows share: the area searches over the source's
// room and its neighbours, and the timed states with their stat lists.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct MissileCreateParams;
struct DamageRecord;
struct StatList;
struct GameRoom;

// Filter words of the area searches.
inline constexpr u32 SKILLS_FILTER_DEFAULT = 0x583;
inline constexpr u32 SKILLS_FILTER_HOSTILE = 0x8583;
inline constexpr u32 SKILLS_FILTER_HOSTILE_IN_SIGHT = 0x8783;
inline constexpr u32 SKILLS_FILTER_COUNT_BITS = 0xA783;

struct SkillsRadiusContext {
  KGAMEDATA* pGame;
  Unit* pSource;
  i32 nCount;
  i32 nRadiusSquared;
  void* pArgument;
};
using SkillsRadiusCallback = i32 (*)(SkillsRadiusContext* context, Unit* unit);

// 1 when the unit passes every test of the filter's set bits.
i32 SkillsAuraFilterMatches(Unit* source, Unit* unit, u32 filter);
// Each unit within the radius of (x, y) (0, 0: the source's position) that
// passes the filter (0: the default), in room then unit-list order.
void SkillsForEachUnitInRadius(KGAMEDATA* game, Unit* source, i32 x, i32 y, i32 radius, u32 filter,
                               SkillsRadiusCallback callback, void* argument, i32 skipNoAura);
i32 SkillsCountUnitsInRadius(KGAMEDATA* game, Unit* source, i32 x, i32 y, i32 radius, u32 filter);
// The nearest hostile unit in sight that the test (may be null) accepts.
Unit* SkillsFindNearestUnit(KGAMEDATA* game, Unit* source, i32 radius, i32 (*test)(Unit* unit));
// The passing unit of the lowest id above lastId, else of the lowest id;
// count gets how many passed.
Unit* SkillsFindNextUnitById(KGAMEDATA* game, Unit* source, i32 x, i32 y, i32 radius, u32 filter, u32 lastId,
                             i32* count);

// ---- missiles ----
// A missile standing at (x, y), or the unit's target point when both are 0;
// none more than 100 squares from the unit.
Unit* SkillsFireMissile(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level, i32 missile, i32 x, i32 y);
// 64 missiles from the origin's position along the nova table; the last.
Unit* SkillsFireNova(KGAMEDATA* game, Unit* owner, Unit* origin, i32 missile, i32 skillId, i32 level, i32 velocity);
inline constexpr i32 SKILLS_NOVA_DIRECTIONS = 64;
inline constexpr i32 SKILLS_SPREAD_MAX = 40;
// Entry i of the nova table: (trunc 30 cos, trunc 30 sin) of i * 2 pi / 64.
void SkillsGetNovaOffset(i32 i, i32* dx, i32* dy);
// The caller's record fired count times with the spread's aim offsets; a
// count above 40 is cut to 40 with a log line. The number fired.
i32 SkillsSpreadMissiles(KGAMEDATA* game, i32 count, MissileCreateParams* params);

// ---- learning and refreshing ----
// The passives again.
void SkillsRefreshUnitSkills(Unit* unit);
// A skill id of the table set to the level, then the refresh.
void SkillsAddSkillToUnit(Unit* unit, i32 skillId, i32 level, i32 flag);
// Every skill's passive state set and its passive applied.
void SkillsApplyAllPassiveStates(Unit* unit);
BOOL SkillsIsClassSkill(Unit* unit, i32 skillId);
// One level for its point cost ("skpoints", else 1) from the unspent skill
// points; the client told the base level. 1 when a point was spent.
BOOL SkillsLearnSkill(Unit* player, i32 skillId);
// Every own class skill back to level 0, its levels returned as points.
void SkillsResetAllSkills(KGAMEDATA* game, Unit* player);

// ---- damage ----
// The amount on the record's field of the element type (10: one of 1, 2, 4,
// 5 by the unit's seed, a length below 1 then 50), with its length and hit
// class; resist gets the resisting stat (-1 none), chosen the type used.
void SkillsAddElementalDamage(Unit* unit, DamageRecord* record, i32 type, i32 amount, i32 length, i32* resist,
                              i32* chosen);
// The skill's elemental damage rolled and added by its "EType"; the amount.
i32 SkillsFillElementalDamage(Unit* unit, DamageRecord* record, i32 skillId, i32 level);
// The skill's physical damage without weapon terms rolled onto the base.
void SkillsFillPhysicalDamage(Unit* unit, DamageRecord* record, i32 skillId, i32 level);
void SkillsSetElementalLength(Unit* unit, DamageRecord* record, i32 length, i32 skillId);

// ---- more timed states ----
// A timed state for "Param2" x level frames with the stat at "Param1" +
// (level - 1) x "Param3"; the end callback null: the default.
StatList* SkillsSetStateFromParams(Unit* source, Unit* target, i32 skillId, i32 level, i32 stat, i32 state,
                                   void (*endCallback)(Unit* unit, i32 state, StatList* list));
// The state for the skill's "auralencalc" frames with its aura stats.
StatList* SkillsSetAuraLengthState(KGAMEDATA* game, Unit* source, Unit* target, i32 state, i32 skillId, i32 level);
// Unless the unit is dead and the state stays on death: the state cleared,
// the animation recomputed and the passives applied again.
void SkillsEndStateDefault(Unit* unit, i32 state, StatList* list);
// Every carried state of the state's group (itself only with includeSelf)
// cleared with its list; 1 when any was. Group 0 removes nothing.
i32 SkillsRemoveStateGroup(Unit* unit, i32 state, i32 includeSelf);
// Stuns a monster that can be stunned until now + frames: state 21, mode 1.
void SkillsStunMonster(KGAMEDATA* game, Unit* monster, i32 frames);
// A list of its own with the velocity stat (68), the animation recomputed.
void SkillsSetVelocityList(Unit* unit, i32 value);

// ---- portals ----
// A portal object at (x, y) (with exactSpot, else the free spot near it) and
// its twin at the destination level's entry, each the other's owner; 1 when
// both exist. From a town only class 60 toward levels 39 and 133-136; that,
// another act or a source level above 255 is refused with the caster's unit
// event 24. Without a destination spot the first is removed again.
i32 SkillsCreatePortalObject(KGAMEDATA* game, Unit* caster, GameRoom* room, i32 x, i32 y, i32 destination,
                             Unit** portal, i32 objectClass, i32 exactSpot);
// The far end of a portal object toward the destination level's entry, each
// end the other's owner; null when the level has no entry (the caster is not
// read).
Unit* SkillsCreateDestinationPortal(KGAMEDATA* game, Unit* caster, Unit* object, i32 objectClass, i32 destination);

// ---- small services of the skill rows ----
// callback(context, source) once with the context {game, source, 0, argument}.
void SkillsApplyToSelf(KGAMEDATA* game, Unit* source, SkillsRadiusCallback callback, void* argument);
// 8.8 fixed point: a player's "WalkVelocity", a monster's "Velocity", else 1536.
i32 SkillsGetBaseWalkVelocity(Unit* unit);
// Whole squares: a monster's "Run", a player's "RunVelocity"; 0 for none.
i32 SkillsGetRunVelocity(Unit* unit);
// 1 when the missile's "Size" square around the unit's target point holds no
// collision of mask 5.
i32 SkillsCanPlaceMissile(KGAMEDATA* game, Unit* unit, i32 missile);
// Life, mana and stamina lowered to their maxima.
void SkillsClampVitals(Unit* unit);
// A short direction lengthened: x4 below squared length 4, then x2 below 16.
void SkillsScaleUpDirection(i32* dx, i32* dy);
// (dx, dy) turned to (dy, -dx) and halved while its squared length is above 3.
void SkillsPerpendicularStep(i32* dx, i32* dy);
// 1 when paid: non-players pay nothing; under state 114 from life.
i32 SkillsPayAuraMana(Unit* unit, i32 cost);

// ---- damage to units ----
// The record applied from the attacker (a missile acts for its owner) after
// the defence roll; nothing when its result flags are 0.
void SkillsApplyDamageToUnit(KGAMEDATA* game, Unit* attacker, Unit* unit, DamageRecord* record);
// Each unit within the radius passing the filter (0: hostile) gets its own
// copy of the record. 1.
i32 SkillsDamageUnitsInRadius(KGAMEDATA* game, Unit* source, i32 x, i32 y, i32 radius, DamageRecord* record,
                              u32 filter);
struct SkillsRecord;
// The hit roll of a skill; its "ResultFlags" bit 0x1 lands without a roll.
u16 SkillsRollSkillHit(KGAMEDATA* game, Unit* attacker, Unit* defender, const SkillsRecord* row, i32 skillId,
                       i32 level, DamageRecord* result, i32 flag);
u16 SkillsRollHitWithFlags(KGAMEDATA* game, Unit* attacker, Unit* defender, u16 resultFlags, i32 toHit,
                           DamageRecord* result, i32 flag);

// ---- searches around the target and the unit finders ----
using SkillsTargetCallback = i32 (*)(Unit* unit, void* context);
// callback(unit, context) for each unit within the radius of the source's
// skill target point passing the filter (the source not skipped); 0 without
// a callback, a target point or a room holding it.
i32 SkillsForEachUnitAroundTarget(KGAMEDATA* game, u32 filter, Unit* source, i32 radius,
                                  SkillsTargetCallback callback, void* context);
struct UnitFindData;
// A finder from the game's pool over the units around (x, y) with filter 0x583.
UnitFindData* SkillsAllocUnitFind(KGAMEDATA* game, Unit* source, i32 x, i32 y, i32 radius);
void SkillsFreeUnitFind(KGAMEDATA* game, UnitFindData* finder);
// callback(unit, argument) for each unit the finder returns around the
// source's skill target point, within size squares.
void SkillsForEachUnitNearTargetPoint(KGAMEDATA* game, Unit* source, void* argument, i32 size,
                                      void (*callback)(Unit* unit, void* argument));
using SkillsRangeCallback = void (*)(Unit* unit, i32 level, i32 argument);
struct SkillsRangeRequest {
  u32 dwFlags;
  Unit* pSource;
  i32 nSkill;
  i32 nX;
  i32 nY;
  i32 nRadius;  // 0: "Param1" + (level - 1) x "Param2"
  i32 nLevel;
  i32 nArgument;
  SkillsRangeCallback pfnCallback;
};
void SkillsRunRangeRequest(KGAMEDATA* game, SkillsRangeRequest* request);
void SkillsForEachUnitInSkillRange(KGAMEDATA* game, u32 flags, i32 x, i32 y, Unit* source, i32 skillId, i32 level,
                                   SkillsRangeCallback callback);
// The first usable corpse within 10 squares of the unit, or null.
Unit* SkillsFindCorpseNear(KGAMEDATA* game, Unit* unit, i32 n);

// ---- curses on single units ----
inline constexpr i32 CURSE_STATS = 6;
inline constexpr i32 CURSE_EVENTS = 3;
struct CurseContext {
  KGAMEDATA* pGame;
  Unit* pCaster;
  BOOL bAiCurse;      // the curse takes the victim's AI
  BOOL bRefreshAnim;  // a stat changes the animation rate
  i32 nSkill;
  i32 nLevel;
  i32 nDuration;  // frames
  i32 anStats[CURSE_STATS];  // -1 after the last
  i32 anValues[CURSE_STATS];
  i32 nState;
  i32 anEvents[CURSE_EVENTS];  // -1: none
  i32 anEventFuncs[CURSE_EVENTS];
};
// The skill's curse stats (their values for the caster), target state and
// hooks; no AI curse, no duration.
void SkillsFillCurseContext(CurseContext* context, KGAMEDATA* game, Unit* caster, i32 skillId, i32 level);
// A resistance cut of 0 or below against a non-special monster whose own
// value of it is 100 or more counts a fifth.
i32 SkillsAdjustCurseResist(Unit* victim, i32 stat, i32 value);
// A living player or monster with unit flags 0x2, 0x4 and 0x8, hostile to
// the caster; a monster must walk and not be of an uncursable type.
BOOL SkillsCanCurseUnit(KGAMEDATA* game, Unit* caster, Unit* victim);
// The context's curse on the unit (a callback of the searches around the
// target); 1 when laid.
i32 SkillsCurseUnit(Unit* unit, void* context);
// An AI curse's end: its hooks go, a monster gets AI row 0 back, then the
// default end.
void SkillsEndAiCurse(Unit* unit, i32 state, StatList* list);
// A monster modifier's curse on the unit it hits: skill 66 at a fifth of the
// monster's level plus 1, for 1 to 40 frames.
i32 SkillsCurseUnitFromModifier(KGAMEDATA* game, Unit* monster, Unit* target);

// ---- pets and monsters ----
enum : u32 {
  PET_CREATE_AT_POINT = 0x1,
  PET_CREATE_REPLACE_LINKED = 0x2,
  PET_CREATE_NO_RETRY = 0x4,
  PET_CREATE_UNMARKED = 0x8,
};
struct PetCreateParams {
  u32 dwFlags;
  Unit* hOwner;
  i32 nMonster;
  i32 nAiParam;
  i32 nMode;
  i32 nX;
  i32 nY;
  i32 nPetType;
  i32 nPetMax;
};
// The summoned monster spawned, made the owner's pet and given its AI; null
// when it cannot be placed.
Unit* SkillsCreatePet(KGAMEDATA* game, PetCreateParams* params);
// The skill's summon row (mode into *mode), else the monster's own spawn
// row; -1 when neither is a valid monstats row.
i32 SkillsGetSummonMonster(Unit* unit, i32 skillId, i32 level, i32* mode);
// The unit drops what it does and strikes the target with the basic attack.
i32 SkillsStartMeleeNow(KGAMEDATA* game, Unit* unit, Unit* target);
// 1 when the monster accepts the AI override row (base class 492 in state
// 143 never does).
BOOL SkillsCanOverrideMonsterAi(Unit* monster, i32 row);
// A monster owned by a monster leaves its group: a follower its leader, a
// leader (its own owner) its followers.
void SkillsDetachFromMaster(Unit* monster);
// A player's most pets of the skill's pet type: the largest "petmax" over
// the skills listed for that type (at least 1 each held above level 0, 0 for
// the rest). Nothing for a skill without a pet type or a unit not a player.
void SkillsRefreshPetMax(KGAMEDATA* game, Unit* player, i32 skillId);
// The most pets of the type the player's skills give (0: none gives any).
i32 SkillsGetPetMax(Unit* player, i32 type);
// The unit's current mode rewound so that only (100 - percent) % of the
// frames it has run count as run; its frame events and end come again.
void SkillsRestartMode(Unit* unit, i32 percent);
// An item of the code dropped near the unit at its item level; null when
// there is no such row or spot.
Unit* SkillsCreateItemNearUnit(KGAMEDATA* game, Unit* unit, u32 itemCode, i32 flag);

// ---- skills cast by items and hooks ----
// The caster uses an item-cast skill ("ItemEffect") on the unit, its own
// target restored after; the clients are told. 1 when cast.
i32 SkillsCastItemSkillOnUnit(Unit* caster, i32 skillId, i32 level, Unit* target, i32 fromItem);
// The same at a point: the caster's path target becomes it.
i32 SkillsCastItemSkillAt(Unit* caster, i32 skillId, i32 level, i32 x, i32 y, i32 fromItem);
