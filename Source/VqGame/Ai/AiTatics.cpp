/*
 * Supplies the shared steps monster AI is built from: finding and remembering targets, moving,
 * using skills, speaking and scheduling the next think. A search walks the units of the monster's
 * room and the adjacent ones, or the followers of its leader, and hands each to a callback that
 * writes its pick into an AiSearchRecord. The move and skill helpers end in Request, which fills a
 * mode request, sets the path's step limit and applies the mode; a result of 0 means the mode was
 * refused. Several helpers then drop the queued thinks, flag the refusal, wander or idle. Random
 * choices mostly draw from the monster's own seed, so the number and order of rolls affect what it
 * does later.
 */
#include "VqGame/Ai/AiTatics.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/Chat/Chat.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/Ai/AiGeneral.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmdPlayers.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

constexpr i32 kEventAi = 2;
constexpr i32 kEventOverheadExpiry = 6;
constexpr u32 kFlagOverheadChanged = 0x100;
constexpr i32 kStatLife = 6;
constexpr u32 kModeDying = 0;
constexpr u32 kModeNeutral = 1;
constexpr u32 kModeWalk = 2;
constexpr u32 kModeDead = 12;
constexpr u32 kModeSequence = 14;
constexpr u32 kModeRun = 15;
// Exclusive upper bound on the modes Request accepts.
constexpr u32 kModes = 16;
constexpr i32 kStateWalkOnly = 60;
constexpr i32 kStateHeld = 54;
constexpr i32 kStateTakenOver = 77;
constexpr i32 kAiStateTakenOver = 11;
constexpr i32 kStateNeedsRange = 146;
constexpr i32 kStateUndead = 118;
constexpr u16 kApproachMask = 0x805;
constexpr u32 kUnitFlagTargetable = 0x4;
constexpr u32 kUnitFlagCorpse = 0x2;
constexpr u32 kTypeFlagNoSwitch = 0x400;  // monster type flag 10
// The largest i32, so a real distance compares as nearer and a "d < best" test needs no special
// first case.
constexpr i32 kFarAway = 0x7FFFFFFF;
// Compared with a strict less-than, so a unit at 48 qualifies and one at 49 does not. The player
// range below works the same way.
constexpr i32 kReachRange = 49;
constexpr i32 kPlayerRange = 15;
constexpr i32 kLeaveStep = -1;  // the path's step limit stays

UnitPath* PathOf(Unit* unit) { return unit ? static_cast<UnitPath*>(unit->hPath) : nullptr; }

i32 Sign(i32 v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// The longer axis plus half the shorter one, in integers: 6 and 3 give (12 + 3) / 2 = 7. It
// approximates a straight-line distance without a square root.
i32 Combine(i32 dx, i32 dy) { return (2 * std::max(dx, dy) + std::min(dx, dy)) / 2; }

// A null unit counts as dead, so callers need no separate null test. Players and other units
// number their death modes differently: 0 and 17 for a player, 0 and 12 for the rest.
bool IsDead(Unit* u) {
  if (!u) return true;
  if (u->eType == UNIT_PLAYER) return u->dwMode == 0 || u->dwMode == 17;
  return u->dwMode == kModeDying || u->dwMode == kModeDead;
}

// Stricter than !IsDead: objects and missiles do not pass here, whatever their mode.
bool Living(Unit* u) { return u && (u->eType == UNIT_PLAYER || u->eType == UNIT_MONSTER) && !IsDead(u); }

// Null for a unit that is not a monster, which is why players do not count as low threat below.
const MonStatsRecord* RowOf(Unit* monster) {
  auto* d = monster && monster->eType == UNIT_MONSTER ? static_cast<MonsterData*>(monster->uTypeData) : nullptr;
  return d ? d->pMonStatsTxt : nullptr;
}

// A unit without a table row is not low threat, so a player is ranked among the best targets and
// not as a fallback.
bool LowThreat(Unit* u) {
  const MonStatsRecord* row = RowOf(u);
  return row && row->nThreat < 2;
}

// Fills and carries out the request; mode 15 in state 60 is a walk, with the
// run bonus reset first.
i32 Request(KGAMEDATA* game, Unit* monster, u32 mode, Unit* unit, i32 x, i32 y, i32 stepLimit,
            Skill* skill = nullptr) {
  // Refused before anything is touched: from here on the speed bonus, the used skill and the step
  // limit can change even if the mode itself is then refused.
  if (!game || !monster || mode >= kModes) return 0;
  if (mode == kModeRun && UnitHasState(monster, kStateWalkOnly)) {
    if (MonsterModeRecord* rec = MonsterGetModeRecord(monster)) rec->nSpeedBonus = 0;
    mode = kModeWalk;
  }
  MonsterModeRequest r;
  MonsterModeFillRequest(&r, mode, monster, unit, x, y);
  // Set ahead of the mode change, so that the skill is already in place when the mode starts. A
  // null skill leaves the previously used one standing.
  if (skill) UnitSetUsedSkill(monster, skill);
  if (stepLimit != kLeaveStep)
    if (UnitPath* path = PathOf(monster)) PathSetStepLimit(path, stepLimit);
  return MonsterModeSet(game, &r);
}

// The point sent along is the unit's position at this moment. With no unit the request carries (0,
// 0) and a null unit.
i32 UnitRequest(KGAMEDATA* game, Unit* monster, u32 mode, Unit* unit, i32 stepLimit) {
  i32 x = 0, y = 0;
  if (unit) UnitGetCoords(unit, &x, &y);
  return Request(game, monster, mode, unit, x, y, stepLimit);
}

void DropThinks(KGAMEDATA* game, Unit* monster) { EventRemoveUnitEventsOfType(game, monster, kEventAi, 0); }

// A point around (x, y): each axis offset a roll of 2 x range + 1, less range.
void AroundPoint(Unit* monster, i32 range, i32* x, i32* y) {
  *x += static_cast<i32>(SeedRoll(&monster->tSeed, 2 * range + 1)) - range;
  *y += static_cast<i32>(SeedRoll(&monster->tSeed, 2 * range + 1)) - range;
}

// A move to a random point around the centre unit.
i32 AroundUnit(KGAMEDATA* game, Unit* monster, Unit* centre, i32 range, u32 mode) {
  if (!game || !monster || !centre || range <= 0) return 0;
  i32 x = 0, y = 0;
  UnitGetCoords(centre, &x, &y);
  AroundPoint(monster, range, &x, &y);
  return Request(game, monster, mode, nullptr, x, y, 1);
}

// Aims n along each axis, judged by sign alone: from (10, 10) with the unit at (13, 10) and n = 4
// the goal is (6, 10). Standing on the same spot gives signs of 0 and a goal equal to the
// monster's own position. With keep set, a refusal also removes the queued thinks.
i32 Away(KGAMEDATA* game, Unit* monster, Unit* unit, i32 n, BOOL keep, u32 mode) {
  if (!game || !monster || !unit) return 0;
  i32 mx = 0, my = 0, ux = 0, uy = 0;
  UnitGetCoords(monster, &mx, &my);
  UnitGetCoords(unit, &ux, &uy);
  // Capped because AiTaticsSetMoveParams halts the game beyond 126. It must precede the request,
  // so that the override is in place when the move starts.
  if (n > 5) AiTaticsSetMoveParams(monster, 0, 0, std::min(n, 126));
  const i32 done = Request(game, monster, mode, nullptr, mx + Sign(mx - ux) * n, my + Sign(my - uy) * n, 1);
  if (!done && keep) DropThinks(game, monster);
  return done;
}

// ---- scans ----

using RoomVisitor = bool (*)(GameRoom* room);

bool AnyRoom(GameRoom*) { return true; }
// Skips town rooms and rooms without clients, so searches through it find targets only where some
// client is present.
bool WildRoom(GameRoom* room) { return !DungeonIsTownRoom(room) && room->nNumClients > 0; }

// Carries one scan through the untyped data pointer of the room iterator. The result is -1 during
// the home pass, then 0, then the first non-zero value a callback returns.
struct RoomScan {
  KGAMEDATA* game;
  Unit* monster;
  AiSearchRecord* record;
  AiScanCallback callback;
  GameRoom* home;
  bool playersOnly;
  RoomVisitor accept;
  i32 result;
};

i32 VisitRoom(GameRoom* room, void* data) {
  auto* s = static_cast<RoomScan*>(data);
  // Once the home pass is over the home room is skipped, so a neighbour list that contains it
  // cannot offer its units twice and inflate nCount.
  if (!room || (room == s->home && s->result != -1) || !s->accept(room)) return 1;
  // The next pointer is read after the callback has run, so a callback must not take the unit out
  // of the room's list.
  for (Unit* u = *DungeonGetRoomUnitList(room); u; u = u->ptRoomNext) {
    if (s->playersOnly && u->eType != UNIT_PLAYER) continue;
    const i32 r = s->callback(s->game, s->monster, u, s->record);
    // A non-zero answer ends the whole scan and becomes its result; callbacks that look for the
    // nearest unit therefore return 0 even when they have found one.
    if (r) {
      s->result = r;
      return 0;
    }
  }
  return 1;
}

i32 ScanRooms(KGAMEDATA* game, Unit* monster, AiSearchRecord* record, AiScanCallback callback, bool playersOnly,
              RoomVisitor accept) {
  GameRoom* room = monster ? UnitGetRoom(monster) : nullptr;
  if (!game || !room || !record || !callback) return 0;
  // The home room first (result -1 marks that pass), then its neighbours.
  RoomScan s{game, monster, record, callback, room, playersOnly, accept, -1};
  // A callback that stops in the home room keeps the neighbours from being visited, so a
  // first-match search prefers the monster's own room.
  if (!VisitRoom(room, &s)) return s.result;
  // Leaves the home pass: from now on VisitRoom turns the home room away, and a scan nobody stops
  // reports 0.
  s.result = 0;
  DungeonForEachAdjacentRoom(room, &VisitRoom, &s);
  return s.result;
}

// nMode picks the units offered: 0 for units of nearby rooms, 1 for players only, 2 for rooms
// accepted by WildRoom, 3 for the leader's followers. A null callback means that the caller
// supplies one.
struct ScanKind {
  i32 nMode;
  AiScanCallback pfnCallback;
};
// Indexed by the kind number passed to AiTaticsScanUnits, so the order is fixed: a row inserted in
// the middle would shift the kinds that callers pass as plain numbers, such as 5, 6 and 7.
const ScanKind kScanKinds[AI_SCAN_KINDS] = {
    {0, nullptr},
    {0, nullptr},
    {1, nullptr},
    {0, &AiTaticsFindNearestFriendCallback},
    {0, &AiTaticsFindCloseMonsterCallback},
    {2, &AiTaticsFindTargetCallback},
    {0, &AiTaticsFindTargetInReachCallback},
    {0, &AiTaticsFindOtherTargetCallback},
    {0, &AiTaticsFindNearestObjectCallback},
    {3, &AiTaticsFindOwnCorpseCallback},
    {3, nullptr},
    {2, &AiTaticsFindOpenTargetCallback},
    {0, &AiTaticsCountClassCallback},
};

// The shared test of kinds 6, 7 and 11: a living, attackable unit other than
// the excluded one, nearer than 49.
bool Keep(KGAMEDATA* game, Unit* monster, Unit* u, AiSearchRecord* s, i32* d) {
  // The distance is written only once the unit passes these tests; after a false return from this
  // line the caller's value is unchanged.
  if (u == monster || u == s->pExcluded || !AiTaticsIsValidTarget(game, monster, u)) return false;
  *d = UnitGetDistance(monster, u);
  return *d < kReachRange;
}

// Keeps two separate winners, so a near low-threat unit cannot push out a farther real target; the
// caller weighs them afterwards. On equal distances the unit met first stays, as the comparison is
// strict.
void Rank(AiSearchRecord* s, Unit* u, i32 d, bool low) {
  if (low) {
    if (d < s->nLowDistance) s->pLow = u, s->nLowDistance = d;
  } else if (d < s->nBestDistance) {
    s->pBest = u, s->nBestDistance = d;
  }
}

}  // namespace

// ---- distances ----

i32 AiTaticsGetUnitDistance(Unit* a, Unit* b) {
  if (!a || !b) return kFarAway;
  i32 ax = 0, ay = 0, bx = 0, by = 0;
  UnitGetCoords(a, &ax, &ay);
  UnitGetCoords(b, &bx, &by);
  // Only a's size is subtracted, from both axes, so swapping the units can change the result. With
  // a at (10, 10), size 2, and b at (16, 13), the gaps are 4 and 1 and the distance is (8 + 1) / 2
  // = 4. Overlap is held at 0.
  const i32 w = UnitGetSizeX(a);
  return Combine(std::max(std::abs(ax - bx) - w, 0), std::max(std::abs(ay - by) - w, 0));
}

i32 AiTaticsGetDistanceToPoint(Unit* unit, i32 x, i32 y) {
  if (!unit) return kFarAway;
  i32 ux = 0, uy = 0;
  UnitGetCoords(unit, &ux, &uy);
  // Half the size plus one, so sizes 2 and 3 both take 2 off each axis. A point close by therefore
  // reads as 0.
  const i32 w = UnitGetSizeX(unit) / 2 + 1;
  return Combine(std::max(std::abs(ux - x) - w, 0), std::max(std::abs(uy - y) - w, 0));
}

// Measures from the unit's coordinates with no allowance for its size, unlike
// AiTaticsGetDistanceToPoint.
i32 AiTaticsGetPointDistance(Unit* unit, i32 x, i32 y) {
  if (!unit) return kFarAway;
  i32 ux = 0, uy = 0;
  UnitGetCoords(unit, &ux, &uy);
  return Combine(std::abs(ux - x), std::abs(uy - y));
}

// Reads the position held by the path and not the unit's coordinates. The unit must have a path: a
// null unit or path halts the game instead of returning the far value.
i32 AiTaticsGetPathDistanceToPoint(Unit* unit, i32 x, i32 y) {
  UnitPath* path = PathOf(unit);
  if (!path) ERROR_HALT(__LINE__);
  return Combine(std::abs(PathGetX(path) - x), std::abs(PathGetY(path) - y));
}

// ---- scans ----

i32 AiTaticsScanRoomUnits(KGAMEDATA* game, Unit* monster, AiSearchRecord* record, AiScanCallback callback) {
  return ScanRooms(game, monster, record, callback, false, &AnyRoom);
}

i32 AiTaticsScanRoomPlayers(KGAMEDATA* game, Unit* monster, AiSearchRecord* record, AiScanCallback callback) {
  return ScanRooms(game, monster, record, callback, true, &AnyRoom);
}

i32 AiTaticsScanWildUnits(KGAMEDATA* game, Unit* monster, AiSearchRecord* record, AiScanCallback callback) {
  return ScanRooms(game, monster, record, callback, false, &WildRoom);
}

// Finds the monster's leader through its control record and offers that leader's followers,
// wherever they stand; a limit on distance is the callback's business. A monster with no room, or
// whose owner id is 0xFFFFFFFF, gets 0 without a search.
i32 AiTaticsScanFollowers(KGAMEDATA* game, Unit* monster, AiSearchRecord* record, AiScanCallback callback) {
  MonsterAiControl* c = AiGeneralGetControl(monster);
  if (!game || !c || !record || !callback || !UnitGetRoom(monster) || c->dwOwnerId == 0xFFFFFFFFu) return 0;
  Unit* leader = SUnitFindUnit(game, c->dwOwnerType, c->dwOwnerId);
  if (!leader) return 0;
  // Room for 64 ids, the same limit that is passed to AiGeneralGetFollowers; the two must change
  // together.
  u32 ids[64];
  const i32 n = AiGeneralGetFollowers(leader, ids, 64);
  for (i32 i = 0; i < n; ++i) {
    Unit* f = SUnitFindUnit(game, UNIT_MONSTER, ids[i]);
    // An id may outlive its unit, so one that no longer resolves is passed over and the scan goes
    // on.
    if (!f) continue;
    if (const i32 r = callback(game, monster, f, record)) return r;
  }
  return 0;
}

i32 AiTaticsScanUnits(KGAMEDATA* game, Unit* monster, AiSearchRecord* record, AiScanCallback callback, i32 kind) {
  if (kind < 0 || kind >= AI_SCAN_KINDS) return 0;
  const ScanKind& k = kScanKinds[kind];
  // The table's callback wins over the caller's, so callers of kinds that have one pass null. If
  // both are null, the scans below return 0.
  AiScanCallback cb = k.pfnCallback ? k.pfnCallback : callback;
  switch (k.nMode) {
    case 0: return AiTaticsScanRoomUnits(game, monster, record, cb);
    case 1: return AiTaticsScanRoomPlayers(game, monster, record, cb);
    case 2: return AiTaticsScanWildUnits(game, monster, record, cb);
    default: return AiTaticsScanFollowers(game, monster, record, cb);
  }
}

// Counts the living non-hostile monsters up to and including nRange while also keeping the
// nearest, so one scan answers both "how many" and "which".
i32 AiTaticsFindNearestFriendCallback(KGAMEDATA* game, Unit* monster, Unit* u, AiSearchRecord* s) {
  if (u == monster || u->eType != UNIT_MONSTER || IsDead(u) || SUnitsAreHostile(game, monster, u)) return 0;
  const i32 d = UnitGetDistance(monster, u);
  if (d > s->nRange) return 0;
  ++s->nCount;
  if (d < s->nBestDistance) s->pBest = u, s->nBestDistance = d;
  return 0;
}

// Accepts monsters in mode 0 and stops the scan at the first one below nRange, so the pick is the
// first met, home room first, and not necessarily the nearest.
i32 AiTaticsFindCloseMonsterCallback(KGAMEDATA*, Unit* monster, Unit* u, AiSearchRecord* s) {
  if (u == monster || u->eType != UNIT_MONSTER || u->dwMode != kModeDying) return 0;
  const i32 d = UnitGetDistance(monster, u);
  if (d >= s->nRange) return 0;
  s->pBest = u;
  s->nBestDistance = d;
  return 1;
}

i32 AiTaticsFindTargetCallback(KGAMEDATA* game, Unit* monster, Unit* u, AiSearchRecord* s) {
  if (u == monster || IsDead(u)) return 0;
  // Monsters must carry the targetable flag, while players are taken without it.
  if (u->eType != UNIT_PLAYER && !(u->eType == UNIT_MONSTER && (u->dwFlags & kUnitFlagTargetable))) return 0;
  if (!SUnitsAreHostile(game, monster, u)) return 0;
  const i32 d = UnitGetDistance(monster, u);
  // An nRange of 0 stands for the default of 35. The limit is exclusive: a unit at 35 is turned
  // away.
  if (d >= (s->nRange ? s->nRange : 35)) return 0;
  Rank(s, u, d, LowThreat(u));
  return 0;
}

i32 AiTaticsFindTargetInReachCallback(KGAMEDATA* game, Unit* monster, Unit* u, AiSearchRecord* s) {
  i32 d = 0;
  // Units already in melee range are dropped, so the winners are those the monster would still
  // have to close in on or strike from afar.
  if (!Keep(game, monster, u, s, &d) || UnitsAreInMeleeRange(u, monster, 4)) return 0;
  Rank(s, u, d, LowThreat(u));
  return 0;
}

// Low-threat units are refused here and not ranked apart, so pLow stays as it was and pBest alone
// carries the answer.
i32 AiTaticsFindOtherTargetCallback(KGAMEDATA* game, Unit* monster, Unit* u, AiSearchRecord* s) {
  i32 d = 0;
  if (!Keep(game, monster, u, s, &d) || LowThreat(u) || UnitsAreInMeleeRange(u, monster, 4)) return 0;
  Rank(s, u, d, false);
  return 0;
}

// Takes doors in mode 0. Distances are compared squared in 64 bits and kept in nBestSquared, so
// read that field and not nBestDistance after the scan.
i32 AiTaticsFindNearestObjectCallback(KGAMEDATA*, Unit* monster, Unit* u, AiSearchRecord* s) {
  if (u->eType != UNIT_OBJECT || u->dwMode != 0) return 0;
  const ObjectsRecord* row = DataTablesGetObjectsRecord(static_cast<i32>(u->dwClassId));
  if (!row || !row->nIsDoor) return 0;
  const i64 d2 = MonsterAIGetDistanceSquared(monster, u);
  if (d2 < s->nBestSquared) s->pBest = u, s->nBestSquared = d2;
  return 0;
}

// Wants a dead unit with the corpse flag and without state 118. An nRange of 0 means no limit
// here, whereas AiTaticsFindTargetCallback reads it as 35.
i32 AiTaticsFindOwnCorpseCallback(KGAMEDATA*, Unit* monster, Unit* u, AiSearchRecord* s) {
  if (u->dwMode != kModeDead || !(u->dwFlags & kUnitFlagCorpse) || UnitHasState(u, kStateUndead)) return 0;
  const i32 d = UnitGetDistance(monster, u);
  if (s->nRange && d > s->nRange) return 0;
  ++s->nCount;
  if (d < s->nBestDistance) s->pBest = u, s->nBestDistance = d;
  return 0;
}

i32 AiTaticsFindOpenTargetCallback(KGAMEDATA* game, Unit* monster, Unit* u, AiSearchRecord* s) {
  if (u == monster || u == s->pExcluded || IsDead(u) || LowThreat(u)) return 0;
  if (u->eType != UNIT_PLAYER && !(u->eType == UNIT_MONSTER && (u->dwFlags & kUnitFlagTargetable))) return 0;
  if (!SUnitsAreHostile(game, monster, u)) return 0;
  const i32 d = UnitGetDistance(monster, u);
  // The approach test stands last since it can trace three collision lines; the cheap distance
  // checks spare it for units that could not win anyway.
  if (d >= kReachRange || d >= s->nBestDistance || !AiTaticsIsApproachOpen(monster, u)) return 0;
  s->pBest = u;
  s->nBestDistance = d;
  return 0;
}

// The monster itself is not left out, so it can be counted when its own class is the one asked
// for.
i32 AiTaticsCountClassCallback(KGAMEDATA*, Unit* monster, Unit* u, AiSearchRecord* s) {
  if (u->eType != UNIT_MONSTER || IsDead(u) || static_cast<i32>(u->dwClassId) != s->nClass) return 0;
  if (UnitGetDistance(monster, u) <= s->nRange) ++s->nCount;
  return 0;
}

// Kin are monsters whose table rows share wBaseId, so different classes built on one base match
// each other.
i32 MonsterAIFindNearestKinCallback(KGAMEDATA*, Unit* monster, Unit* u, AiSearchRecord* s) {
  if (u == monster || u->eType != UNIT_MONSTER || IsDead(u)) return 0;
  const MonStatsRecord* a = RowOf(monster);
  const MonStatsRecord* b = RowOf(u);
  if (!a || !b || a->wBaseId != b->wBaseId) return 0;
  const i64 d2 = MonsterAIGetDistanceSquared(monster, u);
  if (d2 < s->nBestSquared) s->pBest = u, s->nBestSquared = d2;
  return 0;
}

// ---- targets ----

Unit* AiTaticsFindTargetWithin(KGAMEDATA* game, Unit* monster, MonsterAiControl* control, i32* distance,
                               u8* inRange, i32 limit) {
  Unit* t = AiTaticsFindTarget(game, monster, control, distance, inRange);
  // When the target lies beyond the limit the result is null, but *distance and *inRange still
  // describe that target. Test the return value before using them.
  return t && *distance <= limit ? t : nullptr;
}

// Tries the remembered target first and scans only if there is none. The low-threat candidate
// replaces the best one when AiTaticsCheckPathToTarget says so, which includes the case where no
// better target was found.
Unit* AiTaticsFindTargetInRange(KGAMEDATA* game, Unit* monster, i32* distance, u8* inRange) {
  *distance = kFarAway;
  *inRange = 0;
  Unit* t = nullptr;
  i32 d = kFarAway;
  if (!AiTaticsGetRememberedTarget(game, monster, 0, 1, &t, &d)) {
    AiSearchRecord s;
    AiTaticsScanUnits(game, monster, &s, nullptr, 6);
    t = s.pBest;
    d = s.nBestDistance;
    // The check may also swap t and d for another target while returning 0, so both are passed by
    // address and read again afterwards.
    if (s.pLow && AiTaticsCheckPathToTarget(game, monster, &t, &d, s.pLow, s.nLowDistance)) {
      t = s.pLow;
      d = s.nLowDistance;
    }
  }
  if (!t) return nullptr;
  *distance = d;
  *inRange = UnitIsInAttackRange(monster, t, 0) ? 1 : 0;
  return t;
}

void MonsterAISetRememberedTarget(Unit* monster, i32 kind, u32 id) {
  MonsterAiControl* c = AiGeneralGetControl(monster);
  if (!c) return;
  // A kind outside 1 to 4 is stored as 0, and the id is then cleared too, so passing kind 0 is the
  // way to forget a target.
  c->nRememberedKind = static_cast<u8>(kind >= 1 && kind <= 4 ? kind : 0);
  c->dwRememberedId = c->nRememberedKind ? id : 0;
}

i32 MonsterAIGetRememberedKind(Unit* monster) {
  const MonsterAiControl* c = AiGeneralGetControl(monster);
  return c ? c->nRememberedKind : 0;
}

namespace {

// Kind 3: the search runs as if the monster stood on another side for once.
Unit* SearchUnderBorrowedAlignment(KGAMEDATA* game, Unit* monster, BOOL clearLine, BOOL reachMode, i32* d) {
  // Kept so that the alignment can be put back; the scans in between test hostility with the
  // borrowed value.
  const i32 own = UnitGetAlignment(monster);
  i32 borrowed = own;
  // Side 1 becomes 2 or 0 on a roll, side 0 becomes 2, and side 2 becomes 0 on a roll or stays as
  // it is.
  if (own == 1) borrowed = SeedRoll(&monster->tSeed, 2) ? 2 : 0;
  else if (own == 0) borrowed = 2;
  else if (own == 2 && SeedRoll(&monster->tSeed, 2)) borrowed = 0;
  SUnitSetAlignment(monster, borrowed, 0);
  AiSearchRecord s;
  if (reachMode) {
    AiTaticsScanUnits(game, monster, &s, nullptr, 6);
  } else {
    s.nRange = 35;
    // A required clear line turns away a candidate already in melee reach.
    AiTaticsScanUnits(game, monster, &s, nullptr, 5);
    if (clearLine && s.pBest && UnitsAreInMeleeRange(monster, s.pBest, 4)) s.pBest = nullptr;
  }
  // Must be reached on every path through this function: an early return above it would leave the
  // monster on the borrowed side.
  SUnitSetAlignment(monster, own, 0);
  *d = s.nBestDistance;
  return s.pBest;
}

}  // namespace

// Turns the stored kind and id into a unit. Kind 3 has no fixed unit and searches anew on each
// call, so its answer may differ between calls. The outputs are reset first, so a return of 0
// leaves a null target and the far distance.
BOOL AiTaticsGetRememberedTarget(KGAMEDATA* game, Unit* monster, BOOL clearLine, BOOL reachMode, Unit** target,
                                 i32* distance) {
  if (target) *target = nullptr;
  if (distance) *distance = kFarAway;
  MonsterAiControl* c = AiGeneralGetControl(monster);
  if (!game || !c || !c->nRememberedKind) return 0;
  Unit* u = nullptr;
  i32 d = kFarAway;
  // Indexed by kind; the entries for 0 and 3 are placeholders, since kind 0 has returned already
  // and kind 3 takes the other branch.
  static constexpr u32 kTypes[5] = {0, UNIT_PLAYER, UNIT_MONSTER, 0, UNIT_MISSILE};
  if (c->nRememberedKind == 3) {
    u = SearchUnderBorrowedAlignment(game, monster, clearLine, reachMode, &d);
  } else {
    u = SUnitFindUnit(game, kTypes[c->nRememberedKind], c->dwRememberedId);
    // In reach mode a remembered unit that has come into melee range is treated like one not
    // found, which also erases it from memory below.
    if (u == monster || (u && reachMode && UnitsAreInMeleeRange(u, monster, 4))) u = nullptr;
    if (u) d = UnitGetDistance(monster, u);
  }
  // Any failed lookup forgets the target, including a kind 3 search that came up empty, so the
  // next call returns at once until a new target is remembered.
  if (!u || !AiTaticsIsTargetableUnit(u)) {
    MonsterAISetRememberedTarget(monster, 0, 0);
    return 0;
  }
  if (target) *target = u;
  if (distance) *distance = d;
  return 1;
}

// Returns 1 when the caller should take the alternative and 0 when it should keep *best, which may
// have been replaced on the way. With the best at 12 behind an obstacle and the alternative at 3,
// another target at 15 becomes the new best; if the nearest other one is at 25, the answer is 1.
BOOL AiTaticsCheckPathToTarget(KGAMEDATA* game, Unit* monster, Unit** best, i32* bestDistance, Unit* alternative,
                               i32 alternativeDistance) {
  if (!best || !*best) return 1;
  // An alternative farther than 5 is not worth a detour, so the best stays without a line being
  // traced.
  if (alternativeDistance > 5 || !alternative) return 0;
  UnitPath* path = PathOf(monster);
  if (!path) return 0;
  // A clear line to the best stands for the trial path's steps.
  i32 mx = 0, my = 0, bx = 0, by = 0;
  UnitGetCoords(monster, &mx, &my);
  UnitGetCoords(*best, &bx, &by);
  if (CollisionLineIsClear(mx, my, bx, by, UnitGetRoom(monster), 0x1C01)) return 0;
  AiSearchRecord s;
  // Without the exclusion the scan could hand back the very target whose line is blocked.
  s.pExcluded = *best;
  AiTaticsScanUnits(game, monster, &s, nullptr, 7);
  if (s.pBest && s.nBestDistance < 20) {
    *best = s.pBest;
    if (bestDistance) *bestDistance = s.nBestDistance;
    return 0;
  }
  return 1;
}

namespace {
i32 QuestPlayerCallback(KGAMEDATA*, Unit* monster, Unit* u, AiSearchRecord* s) {
  if (u->eType != UNIT_PLAYER || IsDead(u)) return 0;
  // stand-in (quest framework): the quest test of the classes that ask it
  // waits for quests; every living player is taken.
  const i32 d = UnitGetDistance(monster, u);
  if (d < kPlayerRange && d < s->nBestDistance) s->pBest = u, s->nBestDistance = d;
  return 0;
}
}  // namespace

// Returns the monster itself when it has no room and null when no living player is nearer than 15,
// so callers must tell the two apart. *close is set for a player nearer than 4.
Unit* AiTaticsFindNearestPlayer(KGAMEDATA* game, Unit* monster, BOOL* close) {
  if (close) *close = 0;
  if (!monster || !UnitGetRoom(monster)) return monster;
  AiSearchRecord s;
  AiTaticsScanUnits(game, monster, &s, &QuestPlayerCallback, 2);
  if (close && s.pBest && s.nBestDistance < 4) *close = 1;
  return s.pBest;
}

Unit* AiTaticsGetHostileAttacker(KGAMEDATA* game, Unit* monster) {
  Unit* a = monster ? SUnitGetLastAttacker(game, monster) : nullptr;
  if (!a) return nullptr;
  // A living player is accepted without a hostility test; an attacking monster must also be
  // hostile.
  if (a->eType == UNIT_PLAYER) return a->dwMode != 0 && a->dwMode != 17 ? a : nullptr;
  if (a->eType == UNIT_MONSTER && !IsDead(a) && SUnitsAreHostile(game, a, monster)) return a;
  return nullptr;
}

// Not a pure test: for a target in state 146 a monster attacker rolls on the target's seed, so
// asking twice can give different answers and advances that seed.
BOOL AiTaticsIsValidTarget(KGAMEDATA* game, Unit* attacker, Unit* target) {
  if (!Living(attacker) || !Living(target)) return 0;
  GameRoom* room = UnitGetRoom(attacker);
  if (!room || DungeonIsTownRoom(room) || !(target->dwFlags & kUnitFlagTargetable)) return 0;
  if (UnitHasState(target, kStateNeedsRange)) {
    // A player attacker must always be in attack range of such a target; a monster is held to it
    // only on a roll below 80 of 100. The short circuit means that a player draws no roll.
    const bool test = attacker->eType == UNIT_PLAYER || SeedRoll(&target->tSeed, 100) < 80;
    if (test && !UnitIsInAttackRange(attacker, target, 0)) return 0;
  }
  return SUnitsAreHostile(game, attacker, target) ? 1 : 0;
}

BOOL AiTaticsIsApproachOpen(Unit* monster, Unit* target) {
  if (!monster || !target) return 0;
  i32 mx = 0, my = 0, tx = 0, ty = 0;
  UnitGetCoords(monster, &mx, &my);
  UnitGetCoords(target, &tx, &ty);
  const i32 d = UnitGetDistance(monster, target);
  // The sideways offset depends on the distance: 2 up to distance 2, 3 up to 10, 4 up to 24, and 3
  // beyond.
  const i32 step = d <= 2 ? 2 : d <= 10 ? 3 : d <= 24 ? 4 : 3;
  // Perpendicular to the line from the monster: (dy, -dx) in signs.
  const i32 px = Sign(ty - my), py = -Sign(tx - mx);
  // The target's own spot and one to each side of it; one clear line is enough. From (10, 10) to
  // (18, 10) at distance 8 the points are (18, 10), (18, 7) and (18, 13).
  const i32 points[3][2] = {{tx, ty}, {tx + px * step, ty + py * step}, {tx - px * step, ty - py * step}};
  GameRoom* room = UnitGetRoom(monster);
  for (const auto& p : points)
    if (CollisionLineIsClear(mx, my, p[0], p[1], room, kApproachMask)) return 1;
  return 0;
}

// Missiles pass without a life test, since a remembered target of kind 4 is a missile.
BOOL AiTaticsIsTargetableUnit(Unit* unit) { return Living(unit) || (unit && unit->eType == UNIT_MISSILE) ? 1 : 0; }

BOOL AiTaticsWasJustHit(Unit* monster) {
  const i32 last = MonsterGetLastMode(monster);
  return last == 3 || last == 19 ? 1 : 0;
}

BOOL AiTaticsClassHasSkill(Unit* monster, i32 skillId) {
  const MonStatsRecord* row = RowOf(monster);
  // A negative id must be stopped here: cast to u16, -1 becomes 65535 and would match a table
  // entry holding that value.
  if (!row || skillId < 0) return 0;
  for (u16 s : row->wSkill)
    if (s == static_cast<u16>(skillId)) return 1;
  return 0;
}

// A null unit or one without maximum life reads as 100, so it looks unhurt and the division is
// never by zero. The product is taken in 64 bits, as life times 100 could overflow 32. The result
// rounds down: 50 of 120 gives 41.
i32 AiTaticsGetLifePercent(Unit* unit) {
  if (!unit) return 100;
  const i64 max = StatsGetUnitStat(unit, STATS_MAXHP, 0);
  if (max <= 0) return 100;
  return static_cast<i32>(static_cast<i64>(StatsGetUnitStat(unit, kStatLife, 0)) * 100 / max);
}

// Null units give 1 here, because the melee test answers 0 for them.
BOOL AiTaticsNotInMeleeReach(Unit* a, Unit* b) { return UnitsAreInMeleeRange(a, b, 4) ? 0 : 1; }

// True if either unit can reach the other, so the order of the arguments does not matter even when
// their attack ranges differ.
BOOL UnitsAreInMeleeRange(Unit* a, Unit* b, i32) {
  if (!a || !b) return 0;
  return UnitIsInAttackRange(a, b, 0) || UnitIsInAttackRange(b, a, 0) ? 1 : 0;
}

BOOL AiTaticsTestFlag(MonsterAiControl* c, u32 bits) { return c && (c->dwFlags & bits) ? 1 : 0; }

void AiTaticsSetFlag(MonsterAiControl* c, u32 bits, BOOL on) {
  if (!c) return;
  c->dwFlags = on ? (c->dwFlags | bits) : (c->dwFlags & ~bits);
}

void AiTaticsSetFlag32(Unit* monster, BOOL on) { AiTaticsSetFlag(AiGeneralGetControl(monster), AI_FLAG_REPOSITION, on); }

void AiTaticsSetTracked(Unit* monster, Unit* unit) {
  MonsterAiControl* c = AiGeneralGetControl(monster);
  if (!c) return;
  // Without a unit the type falls back to monster and the id to 0xFFFFFFFF, the marker for nothing
  // tracked.
  c->dwTrackedType = unit ? unit->eType : UNIT_MONSTER;
  c->dwTrackedId = unit ? unit->dwUnitId : 0xFFFFFFFFu;
}

// ---- think scheduling ----

void AiTaticsThinkAfter(KGAMEDATA* game, Unit* monster, i32 frames) {
  if (!game || !monster) return;
  DropThinks(game, monster);
  EventAddToUnit(game, monster, kEventAi, game->nFrame + std::max(frames, 1), 0, 0);
}

void AiTaticsThinkWithin(KGAMEDATA* game, Unit* monster, i32 frames) {
  if (!game || !monster) return;
  const i32 next = EventGetNextFrameOfType(monster, kEventAi);
  // A think that comes sooner is kept. At frame 100 with 10 frames, one queued for 105 stays,
  // while one at 112 gives way to a new one at 110.
  if (next > game->nFrame && next < game->nFrame + frames) return;
  AiTaticsThinkAfter(game, monster, frames);
}

void AiTaticsIdle(KGAMEDATA* game, Unit* monster, i32 frames) {
  if (!game || !monster) return;
  // A monster already in neutral is not put into it again. The think is scheduled after this step,
  // so one queued by the mode change is replaced as well.
  if (monster->dwMode != kModeNeutral) Request(game, monster, kModeNeutral, monster, 0, 0, kLeaveStep);
  AiTaticsThinkAfter(game, monster, frames);
}

// ---- movement parameters ----

void AiTaticsSetMoveParams(Unit* monster, i32 kind, i32 value, i32 distance) {
  // Meant for distances chosen in code, where a value out of range is an error; distances read
  // from tables go through AiTaticsSetMoveParamsFromData.
  if (distance < -126 || distance > 126) ERROR_HALT(__LINE__);
  MonsterModeSetOverrides(monster, kind == 1 ? 7 : kind, value, distance);
}

void AiTaticsSetMoveParamsFromData(Unit* monster, i32 kind, i32 value, i32 distance) {
  if (distance < -126 || distance > 126) {
    // A table value never halts the game: it is clamped, said once per class.
    static thread_local i32 s_lastLogged = -1;
    const i32 cls = monster ? static_cast<i32>(monster->dwClassId) : -1;
    // Only the last class logged is remembered, per thread, so repeats by one class in a row stay
    // silent. A table distance of 200 is logged and becomes 126.
    if (s_lastLogged != cls) {
      LogPrintf("[AiTaticsSetMoveParams] class %d has a movement distance %d outside -126..126; it is clamped", cls,
                distance);
      s_lastLogged = cls;
    }
    distance = std::clamp(distance, -126, 126);
  }
  AiTaticsSetMoveParams(monster, kind, value, distance);
}

// ---- steps ----

i32 AiTaticsModeOnUnit(KGAMEDATA* game, Unit* monster, u32 mode, Unit* unit) {
  return UnitRequest(game, monster, mode, unit, kLeaveStep);
}

i32 AiTaticsModeAtPoint(KGAMEDATA* game, Unit* monster, u32 mode, i32 x, i32 y) {
  return Request(game, monster, mode, nullptr, x, y, kLeaveStep);
}

i32 AiTaticsModeAtPointStep(KGAMEDATA* game, Unit* monster, u32 mode, i32 x, i32 y) {
  return Request(game, monster, mode, nullptr, x, y, 1);
}

// Sets a step limit of 0, where AiTaticsModeAtPointStep sets 1 and AiTaticsModeAtPoint keeps the
// path's current one.
i32 AiTaticsModeAtPointFree(KGAMEDATA* game, Unit* monster, u32 mode, i32 x, i32 y) {
  return Request(game, monster, mode, nullptr, x, y, 0);
}

// The skill needs a table row, but the monster need not have it: when the lookup gives null, the
// sequence is still requested with the used skill unchanged. A given unit overrides x and y.
i32 AiTaticsSequenceSkill(KGAMEDATA* game, Unit* monster, i32 skill, Unit* unit, i32 x, i32 y) {
  if (!monster || !DataTablesGetSkillsRecord(skill)) return 0;
  if (unit) UnitGetCoords(unit, &x, &y);
  return Request(game, monster, kModeSequence, unit, x, y, 1, SkillsGetUnitSkill(monster, skill));
}

i32 AiTaticsUseSkill(KGAMEDATA* game, Unit* monster, u32 mode, i32 skill, Unit* unit, i32 x, i32 y) {
  if (!game || !monster || mode >= kModes) return 0;
  // A skill mode column reading death or dead would kill the monster with no
  // blow struck.
  if (mode == kModeDying || mode == kModeDead) {
    AiTaticsIdle(game, monster, 10);
    return 0;
  }
  if (unit) UnitGetCoords(unit, &x, &y);
  // A negative skill id asks for the bare mode with no skill attached.
  Skill* s = skill >= 0 ? SkillsGetUnitSkill(monster, skill) : nullptr;
  const i32 done = Request(game, monster, mode, unit, x, y, 1, s);
  // A refused mode starts no action, so the monster is idled for 10 frames to be sure it thinks
  // again.
  if (!done) AiTaticsIdle(game, monster, 10);
  return done;
}

// Any mode other than run is carried out as a walk. The flags matter only after a refusal, and the
// function returns 0 then even if the wander it falls back on succeeds.
i32 AiTaticsMove(KGAMEDATA* game, Unit* monster, Unit* unit, u32 mode, i32 x, i32 y, i32 stepLimit, u32 flags) {
  if (!game || !monster) return 0;
  if (unit) UnitGetCoords(unit, &x, &y);
  const i32 done = Request(game, monster, mode == kModeRun ? kModeRun : kModeWalk, unit, x, y, stepLimit);
  if (done) return done;
  // Comes before the wander step on purpose: the idle there queues a new think, which a later drop
  // would remove.
  if (flags & AI_MOVE_FLAG_DROP_THINKS) DropThinks(game, monster);
  if (flags & AI_MOVE_FLAG_WALK_REFUSED) AiTaticsSetFlag(AiGeneralGetControl(monster), AI_FLAG_WALK_REFUSED, 1);
  if (flags & AI_MOVE_FLAG_WANDER) {
    // Rolls below 70 of 100 wander, the rest idle for 10 frames. AiTaticsWander calls back into
    // AiTaticsMove with no flags, so a second refusal ends there.
    if (SeedRoll(&monster->tSeed, 100) < 70) AiTaticsWander(game, monster, 4);
    else AiTaticsIdle(game, monster, 10);
  }
  return 0;
}

i32 AiTaticsWalkToUnit(KGAMEDATA* game, Unit* monster, Unit* unit, u32 flags) {
  return AiTaticsMove(game, monster, unit, kModeWalk, 0, 0, 1, flags);
}

// Skips the refusal handling of AiTaticsWalkToUnit. Without a unit it asks for a walk to the
// monster's own position.
i32 AiTaticsWalkStep(KGAMEDATA* game, Unit* monster, Unit* unit) {
  i32 x = 0, y = 0;
  if (monster) UnitGetCoords(unit ? unit : monster, &x, &y);
  return Request(game, monster, kModeWalk, unit, x, y, 1);
}

i32 AiTaticsRunToUnit(KGAMEDATA* game, Unit* monster, Unit* unit, u32 flags) {
  return AiTaticsMove(game, monster, unit, kModeRun, 0, 0, 1, flags);
}

i32 AiTaticsRunToUnitQuiet(KGAMEDATA* game, Unit* monster, Unit* unit) {
  return UnitRequest(game, monster, kModeRun, unit, 1);
}

i32 AiTaticsWalkToUnitDirect(KGAMEDATA* game, Unit* monster, Unit* unit, u32 flags) {
  if (!monster) return 0;
  // The override has to be set before the move, because it is the request inside AiTaticsMove that
  // starts the walk.
  AiTaticsSetMoveParams(monster, PATH_TYPE_TOWARD_UNIT, 0, 0);
  return AiTaticsMove(game, monster, unit, kModeWalk, 0, 0, 1, flags);
}

i32 AiTaticsWalkToPoint(KGAMEDATA* game, Unit* monster, i32 x, i32 y) {
  return Request(game, monster, kModeWalk, nullptr, x, y, 1);
}

i32 AiTaticsRunToPoint(KGAMEDATA* game, Unit* monster, i32 x, i32 y) {
  return Request(game, monster, kModeRun, nullptr, x, y, 1);
}

// A refusal leaves no AI think queued, so the monster does not think again until something else
// schedules it. AiTaticsRunToPointHold works the same way.
i32 AiTaticsWalkToPointHold(KGAMEDATA* game, Unit* monster, i32 x, i32 y) {
  const i32 done = AiTaticsWalkToPoint(game, monster, x, y);
  if (!done && game && monster) DropThinks(game, monster);
  return done;
}

i32 AiTaticsRunToPointHold(KGAMEDATA* game, Unit* monster, i32 x, i32 y) {
  const i32 done = AiTaticsRunToPoint(game, monster, x, y);
  if (!done && game && monster) DropThinks(game, monster);
  return done;
}

i32 AiTaticsWalkToPointFree(KGAMEDATA* game, Unit* monster, i32 x, i32 y) {
  return Request(game, monster, kModeWalk, nullptr, x, y, 0);
}

i32 AiTaticsWalkToUnitSteps(KGAMEDATA* game, Unit* monster, Unit* unit, i32 steps) {
  // Raised to 1, so a computed count of 0 or less cannot reach the path as a limit of 0, which is
  // what the "Free" variants set.
  return UnitRequest(game, monster, kModeWalk, unit, std::max(steps, 1));
}

i32 AiTaticsRunToUnitSteps(KGAMEDATA* game, Unit* monster, Unit* unit, i32 steps) {
  return UnitRequest(game, monster, kModeRun, unit, std::max(steps, 1));
}

i32 AiTaticsWalkAway(KGAMEDATA* game, Unit* monster, Unit* unit, i32 n, BOOL keep) {
  return Away(game, monster, unit, n, keep, kModeWalk);
}

i32 AiTaticsRunAway(KGAMEDATA* game, Unit* monster, Unit* unit, i32 n, BOOL keep) {
  return Away(game, monster, unit, n, keep, kModeRun);
}

// Moves to a random offset from the monster's position. The first draw decides by its low bit
// which axis rolls first; bits 0 and 1 of the second draw turn dx and dy negative. With dx 3, dy 1
// and signs ending in binary 10, the goal is (x + 3, y - 1).
i32 AiTaticsWander(KGAMEDATA* game, Unit* monster, i32 range) {
  if (!game || !monster || range <= 0) return 0;
  SeedRecord* seed = &monster->tSeed;
  SeedStep(seed);
  const u32 order = SeedGetLow(seed);
  SeedStep(seed);
  const u32 signs = SeedGetLow(seed);
  i32 dx = 0, dy = 0;
  if (order & 1) {
    dx = static_cast<i32>(SeedRoll(seed, range));
    dy = static_cast<i32>(SeedRoll(seed, range));
  } else {
    dy = static_cast<i32>(SeedRoll(seed, range));
    dx = static_cast<i32>(SeedRoll(seed, range));
  }
  if (signs & 1) dx = -dx;
  if (signs & 2) dy = -dy;
  i32 x = 0, y = 0;
  UnitGetCoords(monster, &x, &y);
  return AiTaticsMove(game, monster, nullptr, kModeWalk, x + dx, y + dy, 1, 0);
}

i32 AiTaticsWanderNear(KGAMEDATA* game, Unit* monster, Unit*, i32 range) {
  return AroundUnit(game, monster, monster, range, kModeWalk);
}

i32 AiTaticsWanderNearUnit(KGAMEDATA* game, Unit* monster, Unit* unit, i32 range) {
  // With no unit to stay near, the monster wanders up to range 2 around itself, whatever range was
  // asked for.
  if (!unit) return AiTaticsWander(game, monster, 2);
  return AroundUnit(game, monster, unit, range, kModeWalk);
}

i32 AiTaticsRunNearUnit(KGAMEDATA* game, Unit* monster, Unit* unit, i32 range) {
  return AroundUnit(game, monster, unit, range, kModeRun);
}

// Picks the left or right side path type by a roll, so approaches to one unit vary. The distance
// must lie within -126 to 126, or AiTaticsSetMoveParams halts the game.
i32 AiTaticsApproach(KGAMEDATA* game, Unit* monster, Unit* unit, i32 distance, BOOL keep) {
  if (!game || !monster || !unit) return 0;
  const i32 kind = SeedRoll(&monster->tSeed, 2) ? PATH_TYPE_SIDE_RIGHT : PATH_TYPE_SIDE_LEFT;
  AiTaticsSetMoveParams(monster, kind, 0, distance);
  const i32 done = UnitRequest(game, monster, kModeWalk, unit, 1);
  if (!done && keep) DropThinks(game, monster);
  return done;
}

// Finds the point that brings a monster at distance d nearer to the wanted distance: toward the
// unit if too far, away if too near, by at most maxStep before rounding. A false return leaves *x
// and *y unwritten.
bool AiTaticsKeepDistancePoint(i32 mx, i32 my, i32 ux, i32 uy, i32 d, i32 maxStep, i32 wanted, i32* x, i32* y) {
  const i32 dx = ux - mx, dy = uy - my;
  const i32 sign = d > wanted ? 1 : -1;
  const i32 length = std::min(std::abs(d - wanted), maxStep);
  // Nothing to move, or no line to move along: no request.
  if (length <= 0 || (dx == 0 && dy == 0)) return false;
  const i32 ax = std::abs(dx), ay = std::abs(dy);
  // At least 1 after the test above, so the division below is always defined.
  const i32 denom = std::max(ax + ay, length);
  // Splits the length in proportion to the axes, then raises both shares until they cover it. From
  // (0, 0) to a unit at (10, 5) with d 12, wanted 6 and maxStep 4, the length is 4, the shares 2
  // and 1 become 3 and 2, and the goal is (3, 2). With wanted 20 it is (-3, -2).
  i32 cx = length * ax / denom, cy = length * ay / denom;
  while (cx + cy < length) ++cx, ++cy;
  *x = mx + sign * cx * Sign(dx);
  *y = my + sign * cy * Sign(dy);
  return true;
}

i32 AiTaticsKeepDistance(KGAMEDATA* game, Unit* monster, u32 mode, Unit* unit, i32 maxStep, i32 wanted) {
  if (!game || !monster || !unit) return 0;
  i32 mx = 0, my = 0, ux = 0, uy = 0;
  UnitGetCoords(monster, &mx, &my);
  UnitGetCoords(unit, &ux, &uy);
  i32 x = 0, y = 0;
  // Already at the wanted distance means no request and a return of 0, the same value as a refused
  // move.
  if (!AiTaticsKeepDistancePoint(mx, my, ux, uy, UnitGetDistance(monster, unit), maxStep, wanted, &x, &y)) return 0;
  return Request(game, monster, mode, nullptr, x, y, 1);
}

i32 AiTaticsWalkToDistance(KGAMEDATA* game, Unit* monster, Unit* unit, i32 maxStep, i32 wanted) {
  return AiTaticsKeepDistance(game, monster, kModeWalk, unit, maxStep, wanted);
}

// The length counts from the unit along the line to the monster. With the unit at (0, 0) and the
// monster at (10, 0), distance 10, a length of 4 leads to (4, 0) and one of 15 to (15, 0), so it
// can close in or back off.
i32 AiTaticsStepAlongLine(KGAMEDATA* game, Unit* monster, Unit* unit, i32 length) {
  if (!game || !monster || !unit) return 0;
  const i32 d = UnitGetDistance(unit, monster);
  // Also guards the divisions below.
  if (d == 0) return 0;
  i32 mx = 0, my = 0, ux = 0, uy = 0;
  UnitGetCoords(monster, &mx, &my);
  UnitGetCoords(unit, &ux, &uy);
  const i32 x = ux + static_cast<i32>(static_cast<i64>(mx - ux) * length / d);
  const i32 y = uy + static_cast<i32>(static_cast<i64>(my - uy) * length / d);
  return Request(game, monster, kModeWalk, nullptr, x, y, kLeaveStep);
}

i32 AiTaticsSkillAtRandomPoint(KGAMEDATA* game, Unit* monster, i32 range, i32 skill, u32 mode) {
  if (!game || !monster) return 0;
  i32 x = 0, y = 0;
  UnitGetCoords(monster, &x, &y);
  // A range of 0 or less uses the skill at the monster's own position and draws no rolls.
  if (range > 0) AroundPoint(monster, range, &x, &y);
  return AiTaticsUseSkill(game, monster, mode, skill, nullptr, x, y);
}

// ---- speech ----

void AiTaticsSpeak(KGAMEDATA* game, Unit* monster, Unit* player, i32 stringId, BOOL toOne) {
  if (!game || !monster) return;
  if (toOne && stringId >= 1 && stringId <= 0xFFFF) {
    ClientRecord* client = player ? SUnitGetClient(player) : nullptr;
    // A player without a client hears nothing, and there is no fallback to the overhead message.
    if (!client) return;
    // Type, id, one text, then its entry {kind, unused, text id}.
    u8 info[40] = {};
    info[0] = 0x27;
    info[1] = static_cast<u8>(UNIT_MONSTER);
    // Copied bytewise, as offset 2 in the buffer need not be aligned for a 32-bit write.
    std::memcpy(info + 2, &monster->dwUnitId, 4);
    info[6] = 1;
    info[8] = 3;
    const u16 id = static_cast<u16>(stringId);
    std::memcpy(info + 10, &id, 2);
    SCmdSendNpcInfo(client, info);
    return;
  }
  // Large enough for any 32-bit number: sign, ten digits and the terminator take 12 bytes.
  char text[16];
  std::snprintf(text, sizeof(text), "%d", stringId);
  // The old message must go back to the pool before the pointer is overwritten, or nothing would
  // be left to free it by.
  if (monster->pOverheadMsg) ChatFreeMessage(monster->pMemPool, monster->pOverheadMsg);
  monster->pOverheadMsg = ChatAllocMessage(monster->pMemPool, text, static_cast<u32>(game->nFrame));
  UnitMarkChanged(monster);
  monster->dwFlags |= kFlagOverheadChanged;
  // The allocation may yield null; then there is no end frame to read and no expiry to schedule.
  if (monster->pOverheadMsg)
    EventAddToUnit(game, monster, kEventOverheadExpiry, static_cast<i32>(ChatGetEndFrame(monster->pOverheadMsg)), 0, 0);
}

// ---- skill switching ----

BOOL AiTaticsCanEnterState(Unit* monster, i32 state) {
  if (!monster || monster->eType != UNIT_MONSTER || state < 0 || state > 19) return 0;
  if (UnitHasState(monster, kStateHeld) || !MonsterCanSwitchAI(monster)) return 0;
  auto* d = static_cast<MonsterData*>(monster->uTypeData);
  // A monster that cannot be targeted is refused unless it is dead, so this function alone does
  // not assure a living monster.
  if (!(monster->dwFlags & kUnitFlagTargetable) && !IsDead(monster)) return 0;
  if (d && (d->dwTypeFlags & kTypeFlagNoSwitch)) return 0;
  // State 19 needs no further consent; the others are also put to MonsterAICanSwitchState.
  return state == 19 ? 1 : MonsterAICanSwitchState(monster, state, 1);
}

BOOL AiTaticsSwitchStateOnEvent(KGAMEDATA* game, Unit* caster, Unit* monster, i32, i32, i32 duration) {
  // Living is asked separately because AiTaticsCanEnterState lets dead monsters through.
  if (!game || !caster || !Living(monster) || !AiTaticsCanEnterState(monster, kAiStateTakenOver)) return 0;
  MonsterAiControl* control = AiGeneralGetControl(monster);
  if (!control) return 0;
  // Without its state the override would never end: no state, no take-over.
  TimedStateParams state{caster, monster, 0, 0, std::max(duration, 0), -1, 0, kStateTakenOver, nullptr};
  if (!SkillsSetUnitStateStats(&state)) return 0;
  // From here on nothing can fail: the path is aimed at the caster, the new AI state is assigned,
  // and the think queue is reset so that the monster acts under it on the next frame.
  if (UnitPath* path = PathOf(monster)) PathSetTargetUnit(path, caster);
  MonsterAIAssign(game, monster, control, kAiStateTakenOver);
  AiTaticsThinkAfter(game, monster, 1);
  return 1;
}
