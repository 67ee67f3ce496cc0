/*
 * Helpers for skills on the client: choosing units, sending missiles in patterns, reading a
 * skill's charges and timing movements out. The searches share one walk over the source's room and
 * its neighbours, where a unit has to pass ClientSkillTargetFilter before a callback may count it.
 * The patterns hand one ClientMissileParams to ClientCreateMissile again and again with a new aim
 * or place, so a record passed in comes back altered. Random choices draw on a unit's own seed and
 * move it on.
 */
#include "VqClient/SKILLS/SkillEffects.h"

#include <set>

#include "Corbel/Src/LogManager.h"
#include "VqClient/ENGINE/GfxOverlay.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/HandOver.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/GAME/Select.h"
#include "VqClient/SKILLS/Skills.h"
#include "VqClient/SKILLS/SkillsMoveFx.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/CUnitEvent.h"
#include "VqClient/UNIT/Missile.h"
#include "VqClient/UNIT/UnitMode.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/Monsters/Monsters.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"

namespace {

// Modes are numbered apart for each unit type, so 17 and 12 mean dead only together with the type.
constexpr u32 kPlayerDead = 17, kMonsterDead = 12;
constexpr i32 kStateNoSearch = 86, kStateLanded = 18, kStatAttackRate = 68;
constexpr i32 kStatThrowCount = 125, kStatNoAmmo = 157;
constexpr i32 kFlagProgressive = 2;
constexpr i32 kNoLightRow = 176;
constexpr i32 kWatchdogFrames = 50;
constexpr i32 kBodyRightArm = 4, kBodyLeftArm = 5;

// The ring's first quarter (x by entry 0..16); the rest mirrors it.
constexpr i32 kRingQuarter[17] = {30, 29, 29, 28, 27, 26, 24, 23, 21, 19, 16, 14, 11, 8, 5, 2, 0};
// A circle of radius 30 in 64 steps. The mask lets any index wrap: -16 becomes 48 and gives 0,
// while 40 gives -kRingQuarter[8] = -21.
constexpr i32 RingX(i32 i) {
  i &= 63;
  if (i <= 16) return kRingQuarter[i];
  if (i <= 32) return -kRingQuarter[32 - i];
  if (i <= 48) return -kRingQuarter[i - 32];
  return kRingQuarter[64 - i];
}

// The fixed burst: rings of eight around the first missile.
constexpr i32 kBurstRingX[8] = {20, -20, 0, 0, 14, -14, -14, 14};
constexpr i32 kBurstRingY[8] = {0, 0, 20, -20, 14, 14, -14, -14};
// Paired by index with kBurstShort: 18 and 8, under the four sign pairs and with the two
// exchanged, make eight points such as (-18, -8) and (-8, -18).
constexpr i32 kBurstLong[7] = {18, 20, 17, 20, 15, 19, 18};
constexpr i32 kBurstShort[7] = {8, 2, 11, 4, 13, 6, 9};
constexpr i32 kBurstSignX[4] = {-1, 1, 1, -1};
constexpr i32 kBurstSignY[4] = {-1, -1, 1, 1};
// Scatter aims by quadrant.
constexpr i32 kScatterX[4] = {-16, -16, 16, 16};
constexpr i32 kScatterY[4] = {-16, 16, 16, -16};

UnitPath* PathOf(Unit* unit) { return unit ? static_cast<UnitPath*>(unit->hPath) : nullptr; }
const SkillsRecord* SkillRow(i32 skill) { return skill >= 0 ? DataTablesGetSkillsRecord(skill) : nullptr; }
const MissilesRecord* MissileRow(i32 missile) {
  return missile >= 0 && missile < sgtDataTables.nNumMissiles ? DataTablesGetMissileRecord(missile) : nullptr;
}
bool MonsterFlag(const Unit* monster, i32 bit) {
  const MonStatsRecord* r = DataTablesGetMonStatsRecord(monster->dwClassId);
  return r && bit < 32 && (r->dwFlags & (1u << bit));
}

}  // namespace

// A monster stands for its owner, so a pet is in the party its owner is in. A monster without an
// owner is refused, and so are objects, missiles and items.
i32 ClientSkillIsPartyTarget(Unit* source, Unit* unit) {
  if (!unit) return 0;
  i32 id;
  if (unit->eType == UNIT_PLAYER) {
    id = static_cast<i32>(unit->dwUnitId);
  } else if (unit->eType == UNIT_MONSTER) {
    id = RosterGetPetOwnerId(unit->dwUnitId);
    if (id < 0) return 0;
  } else {
    return 0;
  }
  const i32 sourceId = source ? static_cast<i32>(source->dwUnitId) : -1;
  return RosterAreInSameParty(static_cast<u32>(id), static_cast<u32>(sourceId)) ? 1 : 0;
}

// Each rule can only refuse, and a unit passes when none does. Its type must be asked for by that
// type's own flag, so a word without type flags lets nothing through.
i32 ClientSkillTargetFilter(Unit* source, Unit* unit, u32 f) {
  if (!unit || unit->eType > UNIT_ITEM) return 0;
  switch (unit->eType) {
    case UNIT_PLAYER:
      if (!(f & SKILL_FILTER_PLAYERS)) return 0;
      break;
    case UNIT_MONSTER:
      if (!(f & SKILL_FILTER_MONSTERS)) return 0;
      break;
    case UNIT_MISSILE: {
      const MissilesRecord* r = MissileRow(unit->dwClassId);
      if (!(f & SKILL_FILTER_MISSILES) || !r || (r->dwFlags & MISSILE_EXPLOSION)) return 0;
      break;
    }
    case UNIT_OBJECT:
      if (!(f & SKILL_FILTER_OBJECTS)) return 0;
      break;
    default:
      if (!(f & SKILL_FILTER_ITEMS)) return 0;
  }
  const bool player = unit->eType == UNIT_PLAYER, monster = unit->eType == UNIT_MONSTER;
  // This flag turns the test round: with it only dead players and monsters pass, without it only
  // those that are neither dead nor in mode 0. Other types are not touched by it.
  if (f & SKILL_FILTER_DEAD) {
    if (player && unit->dwMode != kPlayerDead) return 0;
    if (monster && unit->dwMode != kMonsterDead) return 0;
  } else {
    if (player && (unit->dwMode == 0 || unit->dwMode == kPlayerDead)) return 0;
    if (monster && (unit->dwMode == 0 || unit->dwMode == kMonsterDead)) return 0;
  }
  if (monster) {
    if ((f & SKILL_FILTER_UNDEAD) && !MonsterIsUndead(unit)) return 0;
    if ((f & SKILL_FILTER_NO_BOSS) && MonsterIsBoss(DataTablesGetMonStatsRecord(unit->dwClassId), unit)) return 0;
    if ((f & SKILL_FILTER_NO_PRIME) && MonsterIsPrimeEvil(unit)) return 0;
  }
  if ((f & SKILL_FILTER_ATTACKABLE) && !(unit->dwFlags & 0x4)) return 0;
  if ((f & SKILL_FILTER_CANDIDATE) && !(unit->dwFlags & 0x8)) return 0;
  if ((f & SKILL_FILTER_NOT_TOWN) && DungeonIsTownRoom(UnitGetRoom(unit))) return 0;
  if (f & SKILL_FILTER_ALLIES) {
    if (!ClientSkillIsPartyTarget(source, unit)) return 0;
    if (monster && MonsterFlag(unit, MONSTATS_FLAG_NPC)) return 0;
  }
  if ((f & SKILL_FILTER_TARGETABLE) && (!source || !ClientUnitCanTarget(source, unit))) return 0;
  if ((f & SKILL_FILTER_IN_REACH) && (!source || !UnitIsInAttackRange(source, unit, 0))) return 0;
  if ((f & SKILL_FILTER_NOT_STATE86) && UnitHasState(unit, kStateNoSearch)) return 0;
  // The sight line needs both units in a room. A missing source fails here, as it does for the
  // targetable and reach flags.
  if (f & SKILL_FILTER_SIGHT) {
    GameRoom* room = source ? UnitGetRoom(source) : nullptr;
    if (!room || !UnitGetRoom(unit)) return 0;
    WorldPoint from{}, to{};
    ClientUnitGetSquare(source, &from.nX, &from.nY);
    ClientUnitGetSquare(unit, &to.nX, &to.nY);
    if (CollisionTraceLine(room, &from, &to, 0x4)) return 0;
  }
  return 1;
}

namespace {
// The walk of the area search; the number of units the callback counted.
i32 Walk(Unit* source, i32 x, i32 y, i32 radius, u32 flags, ClientSkillSearchFn callback, void* context,
         bool skipNoAura) {
  // A radius from a formula may come out negative: it covers nothing.
  if (!source || !callback || radius <= 0) return 0;
  GameRoom* home = UnitGetRoom(source);
  if (!home) return 0;
  // A zero in either coordinate, not just in both, moves the centre to the source's own square.
  if (x == 0 || y == 0) ClientUnitGetSquare(source, &x, &y);
  if (flags == 0) flags = SKILL_FILTER_AREA_DEFAULT;
  // Distances are compared squared, and the edge belongs to the area: for radius 10 a squared
  // distance of 100 is still in.
  ClientSkillSearchContext search{source, 0, context, radius * radius};
  GameRoom** rooms = nullptr;
  u32 count = 0;
  DungeonGetAdjacentRooms(home, &rooms, &count);
  GameRoom* only[1] = {home};
  if (!rooms || count == 0) {
    rooms = only;
    count = 1;
  }
  for (u32 i = 0; i < count; ++i) {
    GameRoom* room = rooms[i];
    if (!room || ((flags & SKILL_FILTER_SKIP_TOWN_ROOMS) && DungeonIsTownRoom(room))) continue;
    for (Unit* u = room->ptUnitFirst; u;) {
      // The callback may make units; the next one is taken first.
      Unit* next = u->ptRoomNext;
      if (u != source) {
        i32 ux, uy;
        ClientUnitGetSquare(u, &ux, &uy);
        const bool skipped = skipNoAura && u->eType == UNIT_MONSTER && MonsterFlag(u, MONSTATS_FLAG_NOAURA);
        // The callback comes last, so it sees only units that passed, and search.count then holds
        // those counted before this one. Returning 0 leaves the unit uncounted but does not end
        // the walk.
        if (!skipped && PathGetDistanceSquared(x, y, ux, uy) <= search.radiusSquared &&
            ClientSkillTargetFilter(source, u, flags) && callback(&search, u))
          ++search.count;
      }
      u = next;
    }
  }
  return search.count;
}

i32 CountEach(ClientSkillSearchContext*, Unit*) { return 1; }
// above is the smallest id greater than after, lowest the smallest among the rest, kept for when
// the round starts over.
struct NextSearch {
  u32 after;
  Unit* above;
  Unit* lowest;
};
i32 KeepNext(ClientSkillSearchContext* search, Unit* unit) {
  auto* n = static_cast<NextSearch*>(search->context);
  if (unit->dwUnitId > n->after) {
    if (!n->above || unit->dwUnitId < n->above->dwUnitId) n->above = unit;
  } else if (!n->lowest || unit->dwUnitId < n->lowest->dwUnitId) {
    n->lowest = unit;
  }
  return 1;
}
}  // namespace

void ClientSkillForEachUnitInRadius(Unit* source, i32 x, i32 y, i32 radius, u32 flags, ClientSkillSearchFn callback,
                                    void* context, BOOL skipNoAura) {
  Walk(source, x, y, radius, flags, callback, context, skipNoAura != 0);
}

i32 ClientSkillCountUnitsInRadius(Unit* source, i32 x, i32 y, i32 radius, u32 flags) {
  return Walk(source, x, y, radius, flags | SKILL_FILTER_COUNT_EXTRA, CountEach, nullptr, false);
}

// Goes round the units in id order: with ids 3, 7 and 9 in range, 7 is followed by 9, and 9 by 3
// again. A lone unit is found again after itself. Null means that no unit passed.
Unit* ClientSkillFindNextUnitInRadius(Unit* source, i32 x, i32 y, i32 radius, u32 flags, u32 afterId, i32* count) {
  NextSearch n{afterId, nullptr, nullptr};
  const u32 word = flags ? flags | SKILL_FILTER_NEXT_EXTRA : SKILL_FILTER_COUNT_EXTRA;
  const i32 passed = Walk(source, x, y, radius, word, KeepNext, &n, false);
  if (count) *count = passed;
  return n.above ? n.above : n.lowest;
}

ClientMissileParams ClientSkillMissileRecord(Unit* unit, i32 missile, i32 skill, i32 level, u32 flags) {
  ClientMissileParams p{};
  p.flags = flags;
  p.owner = p.source = unit;
  p.missile = missile;
  p.skill = skill;
  p.level = level;
  return p;
}

// The x table read 16 steps back gives y: index 0 is (30, 0), 16 is (0, 30) and 32 is (-30, 0).
void ClientSkillRingOffset(i32 index, i32* dx, i32* dy) {
  *dx = RingX(index);
  *dy = RingX(index - 16);
}

void ClientSkillSetMissileDirection(Unit* missile, u32 direction) {
  if (UnitPath* path = PathOf(missile)) PathSetDirection(path, static_cast<i32>(direction & 63));
}

void ClientSkillMissileRing(ClientMissileParams* record, ClientMissileParams* second) {
  if (!record) return;
  Unit* owner = record->owner;
  for (i32 i = 0; i < 64; ++i) {
    ClientMissileParams* use = record;
    if (second && owner) {
      // About one missile in six is taken from second: the seed's low 16 bits modulo 6 have to be
      // 0. Without an owner there is no seed to roll, and all 64 use the first record.
      SeedStep(&owner->tSeed);
      if (SeedGetLow(&owner->tSeed) % 0x10000 % 6 == 0) use = second;
    }
    ClientSkillRingOffset(i, &use->targetX, &use->targetY);
    ClientCreateMissile(use);
  }
}

void ClientSkillMissileNova(Unit* owner, Unit* centre, i32 missile, i32 second, i32 skill, i32 level, i32 velocity) {
  if (!centre) return;
  ClientMissileParams p{};
  p.flags = CLT_MISSILE_AT_POINT | CLT_MISSILE_TARGET_OFFSET;
  if (velocity != 0) {
    p.flags |= CLT_MISSILE_VELOCITY;
    p.velocity = velocity;
  }
  p.owner = owner;
  ClientUnitGetSquare(centre, &p.x, &p.y);
  p.missile = missile;
  p.skill = skill;
  p.level = level;
  if (second < 0) {
    for (i32 i = 0; i < 64; ++i) {
      // One row is shown with every other missile unlit.
      if (missile == kNoLightRow) p.flags ^= CLT_MISSILE_NO_LIGHT;
      ClientSkillRingOffset(i, &p.targetX, &p.targetY);
      ClientCreateMissile(&p);
    }
    return;
  }
  ClientMissileParams copy = p;
  copy.missile = second;
  ClientSkillMissileRing(&p, &copy);
}

// The record serves for each shot and keeps the last aim. A count below 1 makes nothing, a count
// of 1 only the shot at (14, -14).
void ClientSkillMissileBurst(i32 count, ClientMissileParams* record) {
  if (!record || count < 1) return;
  if (count > SKILL_BURST_MAX) {
    LogPrintf("A burst of %d missiles of row %d is cut to %d.", count, record->missile, SKILL_BURST_MAX);
    count = SKILL_BURST_MAX;
  }
  auto fire = [record](i32 dx, i32 dy) {
    record->targetX = dx;
    record->targetY = dy;
    ClientCreateMissile(record);
  };
  i32 left = count - 1;
  fire(14, -14);
  for (i32 j = 0; j < 7; ++j) {
    if (left == 0) return;
    for (i32 k = 0; k < 4; ++k) {
      if (left < 1) break;
      fire(kBurstSignX[k] * kBurstLong[j], kBurstSignY[k] * kBurstShort[j]);
      fire(kBurstSignX[k] * kBurstShort[j], kBurstSignY[k] * kBurstLong[j]);
      left -= 2;
    }
    fire(kBurstRingX[j], kBurstRingY[j]);
    left -= 1;
  }
}

void ClientSkillMissileScatter(Unit* seedUnit, ClientMissileParams* record, i32 range, i32 count) {
  if (!seedUnit || !record) return;
  SeedRecord* seed = &seedUnit->tSeed;
  u32 quadrant = SeedRoll(seed, 0x7FFFFFFF) & 3;
  // Kept aside because the record's own x and y are overwritten below; rolling from those would
  // let the missiles drift further with each turn.
  const i32 x0 = record->x, y0 = record->y;
  for (i32 i = 0; i < count; ++i) {
    const i32 ox = kScatterX[quadrant], oy = kScatterY[quadrant];
    // Moved on before the direction is taken from it: the aim (-16, -16) of quadrant 0 goes with
    // argument 16, and (16, -16) of quadrant 3 with 0.
    quadrant = (quadrant + 1) & 3;
    auto roll = [&]() {
      if (range <= 0) return 0;
      SeedStep(seed);
      // A roll runs from -range to range - 1: for range 5 the remainder 0 to 9 becomes -5 to 4.
      // Without a range the seed is not stepped.
      return static_cast<i32>((SeedGetLow(seed) & 0xFFFF) % static_cast<u32>(2 * range)) - range;
    };
    record->x = x0 + roll();
    record->y = y0 + roll();
    record->targetX = record->x + ox;
    record->targetY = record->y + oy;
    record->flags = (record->flags & ~(CLT_MISSILE_TARGET_OFFSET)) | CLT_MISSILE_AT_POINT | CLT_MISSILE_TARGET_POINT;
    record->callback = ClientSkillSetMissileDirection;
    record->callbackArgument = 16 * quadrant;
    ClientCreateMissile(record);
  }
}

i32 ClientSkillLobScatter(Unit* unit, i32 missile, i32 count, i32 range, i32 skill, i32 level) {
  if (!unit) return 0;
  i32 tx = 0, ty = 0;
  UnitGetTargetPoint(unit, &tx, &ty);
  if (tx == 0 || ty == 0) return 0;
  // The seed starts anew from the target's x, so what the unit rolled before has no say in the
  // scatter.
  SeedInit(&unit->tSeed, static_cast<u32>(tx));
  i32 ux, uy;
  ClientUnitGetSquare(unit, &ux, &uy);
  for (i32 i = 0; i < count; ++i) {
    const i32 px = tx + static_cast<i32>(SeedRoll(&unit->tSeed, 2 * range)) - range;
    const i32 py = ty + static_cast<i32>(SeedRoll(&unit->tSeed, 2 * range)) - range;
    // Points at a squared distance under 4 from the unit are left out, so fewer than count may
    // fly. Their rolls are used up all the same, and the result is still 1.
    if (PathGetDistanceSquared(ux, uy, px, py) < 4) continue;
    ClientCreateMissileArc(unit, missile, 0, 0, px, py, skill, level, 0);
  }
  return 1;
}

i32 ClientSkillCapCount(i32 skill, i32 count) {
  if (count <= SKILL_FX_MAX_MISSILES) return count;
  // Lives as long as the program, so a skill is logged once and not at each cast.
  static std::set<i32> logged;
  if (logged.insert(skill).second)
    LogPrintf("Skill %d asks for %d missiles at once; it makes %d.", skill, count, SKILL_FX_MAX_MISSILES);
  return SKILL_FX_MAX_MISSILES;
}

namespace {
// The charge of a progressive skill, or 0 when it has none.
i32 Charge(Unit* unit, const SkillsRecord* s) {
  // No charge shows as 0 in each case: the flag is not set, the state or stat is out of range, or
  // the unit has no list for that state.
  if (!unit || !s || !(s->abFlags[kFlagProgressive / 8] & (1u << (kFlagProgressive % 8)))) return 0;
  if (s->nAurastate < 0 || s->nAurastate >= sgtDataTables.nNumStates || s->nAurastat1 < 0) return 0;
  StatList* list = StatsGetListWithState(unit, s->nAurastate);
  return list ? StatsListGetStat(list, s->nAurastat1, 0) : 0;
}
}  // namespace

i32 ClientSkillGetCharge(Unit* unit, i32 skill) { return Charge(unit, SkillRow(skill)); }

i32 ClientSkillGetChargeMissile(Unit* unit, i32 skill) {
  const SkillsRecord* s = SkillRow(skill);
  if (!s) return -1;
  const i32 c = Charge(unit, s);
  // Having no charge counts as the first step: 0 and 1 give nCltmissilea, 2 gives nCltmissileb, 3
  // and more give nCltmissilec.
  return c < 2 ? s->nCltmissilea : c == 2 ? s->nCltmissileb : s->nCltmissilec;
}

i32 ClientSkillGetChargeCalc(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* s = SkillRow(skill);
  if (!s) return 0;
  const i32 c = Charge(unit, s);
  const i32 calc = c <= 1 ? s->nPrgcalc1 : c == 2 ? s->nPrgcalc2 : s->nPrgcalc3;
  return SkillsEvalCalc(unit, calc, skill, level);
}

namespace {
void RunFinisher(Unit* unit) {
  Skill* used = UnitGetUsedSkill(unit);
  // Once kStateLanded is set, or the skill carries flag 0x2, no finisher runs.
  if (!used || UnitHasState(unit, kStateLanded) || (SkillsGetFlags(used) & 0x2)) return;
  const i32 id = SkillsGetSkillId(used);
  const SkillsRecord* s = SkillRow(id);
  if (!s) return;
  switch (s->nSrvdofunc) {
    case 67:
      ClientChargeFinish(unit, id);
      break;
    case 76:
      ClientWhirlFinish(unit, id);
      break;
    case 77:
    case 78:
      ClientLeapFinish(unit, id);
      break;
    default:
      break;
  }
}
void WatchdogExpired(Unit* unit, i32 state, StatList*) {
  (void)state;
  if (!unit) return;
  RunFinisher(unit);
  // Whatever ended or did not, the movement's time is up: its square goes back.
  ClientSkillReleaseHeldSquare(unit);
}
}  // namespace

// No stat is set in this list; it is there for its end. Made at frame 1000 it expires at 1050, and
// its removal calls WatchdogExpired.
void ClientSkillArmWatchdog(Unit* unit) {
  if (!unit) return;
  StatList* list = StatsAllocList(nullptr, 0x6, static_cast<i32>(ClientGetGameFrame()) + kWatchdogFrames, unit->eType,
                                  unit->dwUnitId, __FILE__, __LINE__);
  if (!list) return;
  StatsListSetRemoveCallback(list, WatchdogExpired);
  StatsListLinkToUnit(unit, list, 1);
}

void ClientSkillSetAttackRate(Unit* unit, i32 value) {
  if (!unit) return;
  StatList* list = StatsAllocList(nullptr, 0x4, 0, unit->eType, unit->dwUnitId, __FILE__, __LINE__);
  if (!list) return;
  StatsListLinkToUnit(unit, list, 1);
  StatsListSetStat(list, kStatAttackRate, value, 0);
  if (unit->hPath) UnitSetAnimData(unit, __FILE__, __LINE__);
}

// percent is the share taken off, not the share kept: frame 8 with 25 becomes 75 * 8 / 100 = 6.
// The low 8 bits are a fraction and are dropped.
void ClientSkillScaleAnimFrame(Unit* unit, i32 percent) {
  if (!unit) return;
  const i32 whole = unit->nAnimFrame >> 8;
  unit->nAnimFrame = ((100 - percent) * whole / 100) << 8;
}

i32 ClientSkillStartPlainAttack(Unit* unit, Unit* target) {
  ClientModeParams p{};
  p.p[0] = 0;
  p.p[1] = -1;
  p.p[2] = target ? static_cast<i32>(target->eType) : 6;
  p.p[3] = target ? static_cast<i32>(target->dwUnitId) : -1;
  p.p[4] = 1;
  ClientUnitModeFromMessage(unit, 22, &p, 1);
  return 1;
}

i32 ClientSkillHasAmmo(Unit* unit) {
  if (!unit) return 0;
  if (unit->eType != UNIT_PLAYER) return 1;
  Unit* weapon = UnitGetWeaponForSkill(unit, 0);
  if (!weapon) return 1;
  const bool shoots = ITEMSGetShoots(weapon) != 0;
  Skill* used = UnitGetUsedSkill(unit);
  // A shooting weapon with this stat needs no ammunition, but only for skill 0 or no skill. Other
  // skills go on to the count below.
  if (shoots && (!used || SkillsGetSkillId(used) == 0) && StatsGetUnitStat(weapon, kStatNoAmmo, 0)) return 1;
  if (!unit->pInventory) return 0;
  for (const i32 loc : {kBodyRightArm, kBodyLeftArm}) {
    Unit* item = INVENTORYGetItemFromBodyLoc(unit->pInventory, loc);
    // A shooting weapon may have its ammunition in either hand. Any other weapon has to be the
    // item itself, so the other hand does not count.
    if (!item || (!shoots && item != weapon)) continue;
    // The first item that has a quantity decides, right arm first. Items of other kinds are passed
    // over, and when nothing is left the answer is 0.
    if (ITEMSIsStackable(item) || ITEMSIsThrowable(item) || StatsGetUnitStat(item, kStatThrowCount, 0))
      return ITEMSHasQuantityLeft(item) ? 1 : 0;
  }
  return 0;
}

// Returns 0 when the row, the room or the target point is missing, and a point with x or y at 0
// counts as missing.
i32 ClientSkillMissileFitsAtTarget(Unit* unit, i32 missile) {
  const MissilesRecord* r = MissileRow(missile);
  if (!r) {
    LogPrintf("The fit test asks for missile row %d, which the table lacks.", missile);
    return 0;
  }
  GameRoom* room = unit ? UnitGetRoom(unit) : nullptr;
  if (!room) return 0;
  i32 x = 0, y = 0;
  UnitGetTargetPoint(unit, &x, &y);
  if (x == 0 || y == 0) return 0;
  return CollisionTestRect(room, x, y, r->nSize, r->nSize, 0x5) ? 0 : 1;
}

i32 ClientSkillGetMeleeReach(Unit* unit) { return unit ? UnitGetMeleeRange(unit) + 4 : 4; }

// Brings a short offset to a length of at least 4: (1, 1) grows by 4 to (4, 4), (3, 2) by 2 to (6,
// 4). An offset never grows twice, since even (1, 0) reaches 16 squared in the first step. (0, 0)
// stays as it is.
void ClientSkillGrowOffset(i32* dx, i32* dy) {
  if (*dx * *dx + *dy * *dy < 4) {
    *dx *= 4;
    *dy *= 4;
  }
  if (*dx * *dx + *dy * *dy < 16) {
    *dx *= 2;
    *dy *= 2;
  }
}

// Exchanges the two parts and halves them until each lies in -1 to 1. For (8, 3) the pair a, b
// runs -8, 3, then -4, 1, then -2, 0, then -1, 0, and the result is (0, 1).
void ClientSkillTurnOffset(i32* dx, i32* dy) {
  i32 a = -*dx, b = *dy;
  while (a * a + b * b > 3) {
    a /= 2;
    b /= 2;
  }
  *dx = b;
  *dy = -a;
}

// ---- client state events ----

u32 SkillCltEventReturnFire(u32 kind, Unit* unit, Unit* missile, u32, u32 skill, u32 level) {
  // Returns 0 whenever nothing is fired. A reply needs kind 0 and a missile whose owner the unit
  // can target; it aims at the square where that owner stands now, not at the missile.
  if (kind != 0 || !unit || !missile || missile->eType != UNIT_MISSILE) return 0;
  if (!(missile->dwFlagsEx & UNIT_FLAGEX_HAS_OWNER)) return 0;
  Unit* shooter = UnitGetOwnerUnit(missile);
  if (!shooter || !ClientUnitCanTarget(unit, shooter)) return 0;
  const MissilesRecord* r = MissileRow(missile->dwClassId);
  if (!r || !(r->dwFlags & MISSILE_RETURN_FIRE)) return 0;
  const SkillsRecord* s = SkillRow(static_cast<i32>(skill));
  if (!s || !MissileRow(s->nCltmissilea)) return 0;
  ClientMissileParams p{};
  p.flags = CLT_MISSILE_TARGET_POINT;
  p.owner = unit;
  p.source = unit;
  p.missile = s->nCltmissilea;
  ClientUnitGetSquare(shooter, &p.targetX, &p.targetY);
  p.skill = static_cast<i32>(skill);
  p.level = static_cast<i32>(level);
  ClientCreateMissile(&p);
  if (s->nCltoverlaya >= 0 && GfxGetOverlayRecord(s->nCltoverlaya) && GfxGetRecord(unit))
    GfxUnitAddOverlay(unit, static_cast<u32>(s->nCltoverlaya), OVERLAY_KIND_ONCE, 0, 0, 0, 0, 0);
  return 1;
}

// Indexed by handler number. Entry 0 is null, so ClientSkillAddStateEvent refuses 0 just as it
// refuses numbers outside the table.
const SkillCltEventFunc SkillCltEventFuncTable[SKILL_CLT_EVENT_FUNCS] = {nullptr, SkillCltEventReturnFire};

ClientUnitEvent* ClientSkillAddStateEvent(Unit* unit, i32 event, i32 skill, i32 level, i32 handler, u32 valueA,
                                          u32 valueB) {
  if (!unit || handler < 0 || handler >= SKILL_CLT_EVENT_FUNCS || !SkillCltEventFuncTable[handler]) return nullptr;
  return ClientUnitAddEvent(unit, static_cast<u32>(event), static_cast<u32>(skill), static_cast<u32>(level),
                            SkillCltEventFuncTable[handler], valueA, valueB);
}
