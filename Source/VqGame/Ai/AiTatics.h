// The AI's tactic steps: distances in squares, scans over the units of the
// surrounding rooms, target searches, think scheduling and the steps that
// turn a think's decision into a monster mode request.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct MonsterAiControl;

// ---- distances (squares) ----
// Per axis the difference less a's footprint width (not below 0); then
// (2 x larger + smaller) / 2.
i32 AiTaticsGetUnitDistance(Unit* a, Unit* b);
// Per axis the difference less (width / 2 + 1), not below 0; combined alike.
i32 AiTaticsGetDistanceToPoint(Unit* unit, i32 x, i32 y);
// Plain differences, combined alike.
i32 AiTaticsGetPointDistance(Unit* unit, i32 x, i32 y);
// As the previous from the unit's path position; a unit without a path halts.
i32 AiTaticsGetPathDistanceToPoint(Unit* unit, i32 x, i32 y);

// ---- scans ----
// What a scan's callback keeps: the best unit and distance (0x7FFFFFFF to
// begin with), a low-threat one kept apart, a count and the kind's limits.
struct AiSearchRecord {
  Unit* pBest = nullptr;
  i32 nBestDistance = 0x7FFFFFFF;
  Unit* pLow = nullptr;
  i32 nLowDistance = 0x7FFFFFFF;
  i32 nCount = 0;
  i32 nRange = 0;             // kinds 3, 9, 12 (and 4's distance)
  Unit* pExcluded = nullptr;  // kinds 7, 11
  i32 nClass = -1;            // kind 12
  i64 nBestSquared = 0x7FFFFFFFFFFFFFFFll;
};
using AiScanCallback = i32 (*)(KGAMEDATA* game, Unit* monster, Unit* candidate, AiSearchRecord* record);
inline constexpr i32 AI_SCAN_KINDS = 13;
// The kind's own callback when it has one, else the caller's; the first
// non-zero callback answer, or 0. A kind outside the table scans nothing.
i32 AiTaticsScanUnits(KGAMEDATA* game, Unit* monster, AiSearchRecord* record, AiScanCallback callback, i32 kind);
i32 AiTaticsScanRoomUnits(KGAMEDATA* game, Unit* monster, AiSearchRecord* record, AiScanCallback callback);
i32 AiTaticsScanRoomPlayers(KGAMEDATA* game, Unit* monster, AiSearchRecord* record, AiScanCallback callback);
i32 AiTaticsScanWildUnits(KGAMEDATA* game, Unit* monster, AiSearchRecord* record, AiScanCallback callback);
i32 AiTaticsScanFollowers(KGAMEDATA* game, Unit* monster, AiSearchRecord* record, AiScanCallback callback);
// The kind table's callbacks.
i32 AiTaticsFindNearestFriendCallback(KGAMEDATA* game, Unit* monster, Unit* candidate, AiSearchRecord* record);
i32 AiTaticsFindCloseMonsterCallback(KGAMEDATA* game, Unit* monster, Unit* candidate, AiSearchRecord* record);
i32 AiTaticsFindTargetCallback(KGAMEDATA* game, Unit* monster, Unit* candidate, AiSearchRecord* record);
i32 AiTaticsFindTargetInReachCallback(KGAMEDATA* game, Unit* monster, Unit* candidate, AiSearchRecord* record);
i32 AiTaticsFindOtherTargetCallback(KGAMEDATA* game, Unit* monster, Unit* candidate, AiSearchRecord* record);
i32 AiTaticsFindNearestObjectCallback(KGAMEDATA* game, Unit* monster, Unit* candidate, AiSearchRecord* record);
i32 AiTaticsFindOwnCorpseCallback(KGAMEDATA* game, Unit* monster, Unit* candidate, AiSearchRecord* record);
i32 AiTaticsFindOpenTargetCallback(KGAMEDATA* game, Unit* monster, Unit* candidate, AiSearchRecord* record);
i32 AiTaticsCountClassCallback(KGAMEDATA* game, Unit* monster, Unit* candidate, AiSearchRecord* record);
// The nearest living monster of the searcher's family other than itself,
// by squared distance.
i32 MonsterAIFindNearestKinCallback(KGAMEDATA* game, Unit* monster, Unit* candidate, AiSearchRecord* record);

// ---- targets ----
// AiTaticsFindTarget's target when it is at most limit away, else null.
Unit* AiTaticsFindTargetWithin(KGAMEDATA* game, Unit* monster, MonsterAiControl* control, i32* distance,
                               u8* inRange, i32 limit);
// The remembered target, else the nearest out of melee reach (kind 6).
Unit* AiTaticsFindTargetInRange(KGAMEDATA* game, Unit* monster, i32* distance, u8* inRange);
// The target a monster keeps to (kind 1 player, 2 monster, 3 a search under a
// borrowed alignment, 4 missile; 0 forgets it).
void MonsterAISetRememberedTarget(Unit* monster, i32 kind, u32 id);
i32 MonsterAIGetRememberedKind(Unit* monster);
// The target the monster remembers by kind; 0 without one, and a kind whose
// unit is gone or no longer a target is forgotten.
BOOL AiTaticsGetRememberedTarget(KGAMEDATA* game, Unit* monster, BOOL clearLine, BOOL reachMode, Unit** target,
                                 i32* distance);
// 1 when the alternative is to be taken in place of the best.
BOOL AiTaticsCheckPathToTarget(KGAMEDATA* game, Unit* monster, Unit** best, i32* bestDistance, Unit* alternative,
                               i32 alternativeDistance);
// The nearest player within 15 squares (the monster itself without a room);
// close = 1 when nearer than 4.
Unit* AiTaticsFindNearestPlayer(KGAMEDATA* game, Unit* monster, BOOL* close);
// The unit that last hit the monster while it still fights and is hostile.
Unit* AiTaticsGetHostileAttacker(KGAMEDATA* game, Unit* monster);
BOOL AiTaticsIsValidTarget(KGAMEDATA* game, Unit* attacker, Unit* target);
// 1 when a collision line (mask 0x805) from the monster reaches the target's
// square or one of the two squares a step to either side of it.
BOOL AiTaticsIsApproachOpen(Unit* monster, Unit* target);
// A living player or monster, or any missile.
BOOL AiTaticsIsTargetableUnit(Unit* unit);
// The monster's last mode was get-hit (3) or 19.
BOOL AiTaticsWasJustHit(Unit* monster);
BOOL AiTaticsClassHasSkill(Unit* monster, i32 skillId);
// Hit points in percent of the maximum (100 without a maximum).
i32 AiTaticsGetLifePercent(Unit* unit);
BOOL AiTaticsNotInMeleeReach(Unit* a, Unit* b);
// Whether two units are within attack reach of each other.
BOOL UnitsAreInMeleeRange(Unit* a, Unit* b, i32 mask);
BOOL AiTaticsTestFlag(MonsterAiControl* control, u32 bits);
void AiTaticsSetFlag(MonsterAiControl* control, u32 bits, BOOL on);
void AiTaticsSetFlag32(Unit* monster, BOOL on);
// The tracked unit becomes the unit (null clears it: id -1, type 1).
void AiTaticsSetTracked(Unit* monster, Unit* unit);

// ---- think scheduling ----
// Neutral (unless already), then the next think frames on (0 counts as 1).
void AiTaticsIdle(KGAMEDATA* game, Unit* monster, i32 frames);
// Removes pending thinks and schedules one frames on (0 counts as 1).
void AiTaticsThinkAfter(KGAMEDATA* game, Unit* monster, i32 frames);
// Keeps a pending think due within frames (not this frame), else ThinkAfter.
void AiTaticsThinkWithin(KGAMEDATA* game, Unit* monster, i32 frames);

// ---- movement parameters ----
// The next walk or run request's path kind (1 is kept as 7), speed value and
// maximum distance; a distance outside -126..126 halts (the server's own
// values only).
void AiTaticsSetMoveParams(Unit* monster, i32 kind, i32 value, i32 distance);
// The same for a distance read from a class's aip column: outside -126..126
// it is clamped, said once per class.
void AiTaticsSetMoveParamsFromData(Unit* monster, i32 kind, i32 value, i32 distance);

// ---- steps: 0 when the mode request was refused ----
i32 AiTaticsModeOnUnit(KGAMEDATA* game, Unit* monster, u32 mode, Unit* unit);
i32 AiTaticsModeAtPoint(KGAMEDATA* game, Unit* monster, u32 mode, i32 x, i32 y);
i32 AiTaticsModeAtPointStep(KGAMEDATA* game, Unit* monster, u32 mode, i32 x, i32 y);
i32 AiTaticsModeAtPointFree(KGAMEDATA* game, Unit* monster, u32 mode, i32 x, i32 y);
// Mode 14 with the skill (an unknown skill id does nothing).
i32 AiTaticsSequenceSkill(KGAMEDATA* game, Unit* monster, i32 skill, Unit* unit, i32 x, i32 y);
// The skill in the mode (below 16, not death or dead) toward the unit or
// point; refused idles 10.
i32 AiTaticsUseSkill(KGAMEDATA* game, Unit* monster, u32 mode, i32 skill, Unit* unit, i32 x, i32 y);
// What a refused move does.
enum : u32 {
  AI_MOVE_FLAG_WALK_REFUSED = 0x1,  // set AI flag 0x40
  AI_MOVE_FLAG_WANDER = 0x2,        // 70 %: wander within 4, else idle 10
  AI_MOVE_FLAG_DROP_THINKS = 0x4,   // drop the pending thinks
};
// Mode 2 or 15 toward the unit, or the point without one, with the step
// limit (-1 leaves the path's).
i32 AiTaticsMove(KGAMEDATA* game, Unit* monster, Unit* unit, u32 mode, i32 x, i32 y, i32 stepLimit, u32 flags);
i32 AiTaticsWalkToUnit(KGAMEDATA* game, Unit* monster, Unit* unit, u32 flags);
// One step toward the unit; a null unit walks at the monster's own square.
i32 AiTaticsWalkStep(KGAMEDATA* game, Unit* monster, Unit* unit);
i32 AiTaticsRunToUnit(KGAMEDATA* game, Unit* monster, Unit* unit, u32 flags);
i32 AiTaticsRunToUnitQuiet(KGAMEDATA* game, Unit* monster, Unit* unit);
// With path kind 13.
i32 AiTaticsWalkToUnitDirect(KGAMEDATA* game, Unit* monster, Unit* unit, u32 flags);
i32 AiTaticsWalkToPoint(KGAMEDATA* game, Unit* monster, i32 x, i32 y);
i32 AiTaticsRunToPoint(KGAMEDATA* game, Unit* monster, i32 x, i32 y);
i32 AiTaticsWalkToPointHold(KGAMEDATA* game, Unit* monster, i32 x, i32 y);
i32 AiTaticsRunToPointHold(KGAMEDATA* game, Unit* monster, i32 x, i32 y);
i32 AiTaticsWalkToPointFree(KGAMEDATA* game, Unit* monster, i32 x, i32 y);
i32 AiTaticsWalkToUnitSteps(KGAMEDATA* game, Unit* monster, Unit* unit, i32 steps);
i32 AiTaticsRunToUnitSteps(KGAMEDATA* game, Unit* monster, Unit* unit, i32 steps);
// To the point n squares away from the unit on each axis (0 where the squares
// are equal); refused with keep drops the pending thinks.
i32 AiTaticsWalkAway(KGAMEDATA* game, Unit* monster, Unit* unit, i32 n, BOOL keep);
i32 AiTaticsRunAway(KGAMEDATA* game, Unit* monster, Unit* unit, i32 n, BOOL keep);
// A walk to a random point within range on each axis.
i32 AiTaticsWander(KGAMEDATA* game, Unit* monster, i32 range);
// Around the monster itself (the unit is not read).
i32 AiTaticsWanderNear(KGAMEDATA* game, Unit* monster, Unit* unit, i32 range);
// Around the unit (without one, a wander within 2).
i32 AiTaticsWanderNearUnit(KGAMEDATA* game, Unit* monster, Unit* unit, i32 range);
i32 AiTaticsRunNearUnit(KGAMEDATA* game, Unit* monster, Unit* unit, i32 range);
// Toward the unit with path kind 5 or 6 (even chance) and the distance.
i32 AiTaticsApproach(KGAMEDATA* game, Unit* monster, Unit* unit, i32 distance, BOOL keep);
// Along the line toward (or away from) the unit until the distance is the
// wanted one, at most maxStep squares; nothing to move makes no request.
i32 AiTaticsKeepDistance(KGAMEDATA* game, Unit* monster, u32 mode, Unit* unit, i32 maxStep, i32 wanted);
i32 AiTaticsWalkToDistance(KGAMEDATA* game, Unit* monster, Unit* unit, i32 maxStep, i32 wanted);
// The point the length along the line from the unit through the monster.
i32 AiTaticsStepAlongLine(KGAMEDATA* game, Unit* monster, Unit* unit, i32 length);
i32 AiTaticsSkillAtRandomPoint(KGAMEDATA* game, Unit* monster, i32 range, i32 skill, u32 mode);
// The point KeepDistance aims at (false when nothing is to move).
bool AiTaticsKeepDistancePoint(i32 mx, i32 my, i32 ux, i32 uy, i32 d, i32 maxStep, i32 wanted, i32* x, i32* y);

// ---- speech ----
// A text id to one player's client as message 0x27 (the monster's type and
// id, one entry of kind 3) when toOne holds and the id is 1..65535; else the
// monster's overhead message becomes the id's decimal text, shown until it
// expires.
void AiTaticsSpeak(KGAMEDATA* game, Unit* monster, Unit* player, i32 stringId, BOOL toOne);

// ---- skill switching ----
// 1 when the monster may be put into the AI state (up to 19).
BOOL AiTaticsCanEnterState(Unit* monster, i32 state);
// A skill or event takes a living monster over for the duration (frames):
// the taken-over state with the caster as its source, the caster as its path
// target, AI state 11 and a think next frame. a and b are not read. 1 when it
// was taken over; nothing changes when the monster may not switch or the
// state cannot be laid on it.
BOOL AiTaticsSwitchStateOnEvent(KGAMEDATA* game, Unit* caster, Unit* monster, i32 a, i32 b, i32 duration);
