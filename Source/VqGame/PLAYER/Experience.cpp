/*
 * Turns a kill into experience: the credited player's mercenary is paid first, then the player
 * alone or the party near the victim. Amounts from kills go through ExpCompute for scaling, while
 * ExpGiveBack and ExpRaiseToLevel go straight to ExpGivePlayer or ExpGiveHireling. Those two write
 * the new total and start any level change by comparing it with the level passed in, so callers
 * must pass the receiver's current level. A receiver's total is unsigned 32 bit kept in a signed
 * stat, so it is read through a u32 cast before widening.
 */
#include "VqGame/PLAYER/Experience.h"

#include <algorithm>
#include <limits>

#include "Corbel/Src/LogManager.h"
#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/DATATBLS/Hireling.h"
#include "VqCommon/Monsters/Hireling.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/Ai/AiHireling.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/PLAYER/Pets.h"
#include "VqGame/PLAYER/PlrLevel.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/Party.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

constexpr i64 kMaxKillExperience = 0x7FFFFF;
constexpr i32 kLevelDifferenceCap = 10;
constexpr i32 kHighLevel = 25;
constexpr i32 kMercenaryShare = 86;
constexpr i32 kPartyBonus = 89;
constexpr i32 kHookLevelGained = 12;
constexpr u16 kEventLevelGained = 91;
constexpr u32 kListFlagCredit = 0x800;
// Used as a divisor: one scaled award to a hireling is cut to a 64th of the span between its level
// and the next.
constexpr i32 kHirelingCapShift = 64;
// 256ths by level difference 0-10: receiver above the victim, victim above.
constexpr i32 kAbove[kLevelDifferenceCap + 1] = {256, 256, 256, 256, 256, 256, 207, 159, 110, 61, 13};
constexpr i32 kBelow[kLevelDifferenceCap + 1] = {256, 256, 256, 256, 256, 256, 225, 174, 92, 38, 5};

bool IsPlayer(const Unit* u) { return u && u->eType == UNIT_PLAYER; }
bool IsMonster(const Unit* u) { return u && u->eType == UNIT_MONSTER; }

i32 Clamp32(i64 v) {
  return static_cast<i32>(std::clamp<i64>(v, std::numeric_limits<i32>::min(), std::numeric_limits<i32>::max()));
}

i32 Level(Unit* u) { return StatsGetUnitBaseStat(u, STATS_LEVEL, 0); }
// Non-players look up the maximum level under class 0.
i32 ClassOf(Unit* u) { return IsPlayer(u) ? u->dwClassId : 0; }

// The hireling row a player's hireling gives its experience factor from.
const HirelingRecord* HirelingRow(KGAMEDATA* game, Unit* owner, Unit* hireling) {
  // The monster must be among the owner's pets; otherwise there is no row, and without a row a
  // hireling earns nothing.
  const PetRecord* pet = hireling ? PlayerPetsGetPetData(owner, hireling->dwUnitId) : nullptr;
  if (!pet) return nullptr;
  return DataTablesGetHirelingRecord(game && game->bExpansion, static_cast<i32>(pet->dwHirelingId), Level(hireling));
}

// Returns 0 unless the receiver is a player's hireling with a row. If the next level lies 6400
// above the start of this one, an award of 250 is cut to 100.
i64 CapForHireling(KGAMEDATA* game, Unit* receiver, i32 level, i64 exp) {
  Unit* owner = IsMonster(receiver) ? AiGeneralGetOwner(game, receiver) : nullptr;
  if (!IsPlayer(owner)) return 0;
  const HirelingRecord* row = HirelingRow(game, owner, receiver);
  if (!row) return 0;
  return std::min(exp, (ExpCalcCubic(level + 1, row->nExpPerLvl) - ExpCalcCubic(level, row->nExpPerLvl)) / kHirelingCapShift);
}

Unit* ListOwner(KGAMEDATA* game, Unit* unit) {
  StatList* list = unit ? StatsGetListWithFlag(unit, kListFlagCredit) : nullptr;
  return list ? SUnitFindUnit(game, StatsListGetOwnerType(list), StatsListGetOwnerId(list)) : nullptr;
}

}  // namespace

// A player killer is credited directly. For a monster killer, later finds replace earlier ones:
// its owner, then the owner of the flagged stat list on the killer, then that on the victim. A
// list owner that is found but is no player still replaces the pet's owner, and the result is then
// null.
Unit* ExpFindCreditPlayer(KGAMEDATA* game, Unit* killer, Unit* victim) {
  Unit* credited = nullptr;
  if (IsPlayer(killer)) {
    credited = killer;
  } else if (IsMonster(killer)) {
    credited = AiGeneralGetOwner(game, killer);
    if (Unit* owner = ListOwner(game, killer)) credited = owner;
    if (Unit* owner = ListOwner(game, victim)) credited = owner;
  }
  return IsPlayer(credited) ? credited : nullptr;
}

void ExpAwardForKill(KGAMEDATA* game, Unit* killer, Unit* victim) {
  if (!game || !victim || (!IsPlayer(killer) && !IsMonster(killer))) return;
  const i32 worth = StatsGetUnitStat(victim, STATS_EXPERIENCE, 0);
  if (worth <= 0) return;
  Unit* player = ExpFindCreditPlayer(game, killer, victim);
  if (!player) return;
  const i32 victimLevel = StatsGetUnitStat(victim, STATS_LEVEL, 0);
  // The mercenary is paid before the player because ExpGiveHireling compares its level with the
  // owner's, which this kill may still raise. Its part is not taken out of the player's, who is
  // paid from the full worth.
  if (Unit* mercenary = PlayerPetsGetMercenary(game, player, PET_KIND_MERCENARY, 0)) {
    const i32 level = Level(mercenary);
    i64 amount = ExpCompute(worth, mercenary, level, victimLevel, game);
    // A kill by someone else brings 86/256: an amount of 1000 becomes 335.
    if (mercenary != killer) amount = amount * kMercenaryShare / 256;
    ExpGiveHireling(Clamp32(amount), mercenary, game, player, level);
  }
  const i32 level = Level(player);
  if (SUnitGetPartyId(player) != SUNIT_NO_PARTY) ExpSharePartyExp(player, worth, game, victim, level, victimLevel);
  else ExpGivePlayer(player, game, level, ExpCompute(worth, player, level, victimLevel, game));
}

// A shift outside 1 to 31 leaves the plain product. Shifting first drops low bits: with shift 10
// and ratio 1024, 8388607 becomes 8191 * 1024 = 8387584.
i64 ExpApplyRatio(i64 exp, i32 level) {
  const i32 shift = DataTablesGetExperienceRatio(0);
  const i64 ratio = DataTablesGetExperienceRatio(level);
  if (shift < 1 || shift > 31) return exp * ratio;
  // The shift goes first where the product would not fit 32 bits.
  if (exp * ratio > std::numeric_limits<u32>::max()) return (exp >> shift) * ratio;
  return (exp * ratio) >> shift;
}

i32 ExpCompute(i32 exp, Unit* receiver, i32 receiverLevel, i32 victimLevel, KGAMEDATA* game) {
  i64 e = std::min<i64>(exp, kMaxKillExperience);
  // A share that was rounded down to nothing still yields 1, and this test comes before the one
  // for the maximum level.
  if (e <= 0) return 1;
  if (static_cast<i64>(receiverLevel) >= DataTablesGetMaxLevel(ClassOf(receiver))) return 0;
  if (receiverLevel >= victimLevel) {
    // Differences beyond 10 use the last entry. A receiver 8 levels above the victim gets 110/256,
    // so 1000 becomes 429.
    e = e * kAbove[std::min<i64>(static_cast<i64>(receiverLevel) - victimLevel, kLevelDifferenceCap)] / 256;
  } else if (receiverLevel >= kHighLevel) {
    // The victim's level is above 25 here, so the division cannot be by zero. Level 30 against
    // level 40 turns 1000 into 750.
    e = e * receiverLevel / victimLevel;
  } else {
    e = e * kBelow[std::min<i64>(static_cast<i64>(victimLevel) - receiverLevel, kLevelDifferenceCap)] / 256;
  }
  e = ExpApplyRatio(e, receiverLevel);
  e += e * StatsGetUnitStat(receiver, STATS_EXPERIENCE_BONUS, 0) / 100;
  // Capping comes after the percentage bonus, so the bonus cannot lift a hireling's award over the
  // cap.
  if (!IsPlayer(receiver)) e = CapForHireling(game, receiver, receiverLevel, e);
  return Clamp32(e);
}

// A negative amount takes experience away, down to 0 at the lowest, and can change the level too.
// With a cap of 1000, 900 plus 200 stops at 1000, while an old total of 1200 plus 50 stays 1200.
void ExpGivePlayer(Unit* player, KGAMEDATA* game, i32 playerLevel, i32 exp) {
  if (!IsPlayer(player)) return;
  const i32 cls = ClassOf(player);
  const i64 old = static_cast<u32>(StatsGetUnitBaseStat(player, STATS_EXPERIENCE, 0));
  const i64 cap = DataTablesGetExperienceForLevel(cls, static_cast<i32>(DataTablesGetMaxLevel(cls)) - 1);
  i64 now = std::max<i64>(old + exp, 0);
  // Experience never passes the start of the last level; what is above it stays.
  if (now > cap) now = std::max(cap, old);
  // Records the change that really took place after the limits, not the amount asked for.
  StatsSetUnitStat(player, STATS_EXPERIENCE_GAINED, Clamp32(now - old), 0);
  StatsSetUnitStat(player, STATS_EXPERIENCE, static_cast<i32>(static_cast<u32>(now)), 0);
  const i32 level = static_cast<i32>(DataTablesGetLevelFromExperience(cls, static_cast<u32>(now)));
  if (level != playerLevel) {
    PlrApplyExperienceLevel(game, player);
    SUnitEventTrigger(game, kHookLevelGained, player, nullptr, nullptr);
  }
}

// Adds twice the amount passed in. Nothing is added once the hireling has reached its owner's
// level, or one level below the maximum.
void ExpGiveHireling(i32 exp, Unit* hireling, KGAMEDATA* game, Unit* owner, i32 hirelingLevel) {
  if (exp <= 0 || !hireling || !IsPlayer(owner)) return;
  const HirelingRecord* row = HirelingRow(game, owner, hireling);
  if (!row || hirelingLevel >= Level(owner)) return;
  const i32 max = static_cast<i32>(DataTablesGetMaxLevel(0));
  if (hirelingLevel >= max - 1) return;
  const i64 old = static_cast<u32>(StatsGetUnitBaseStat(hireling, STATS_EXPERIENCE, 0));
  const i64 now = std::min<i64>(old + 2 * static_cast<i64>(exp), std::numeric_limits<u32>::max());
  StatsSetUnitStat(hireling, STATS_EXPERIENCE, static_cast<i32>(static_cast<u32>(now)), 0);
  if (ClientRecord* client = SUnitGetClient(owner))
    SCmdSendUnitStat(client, hireling->dwUnitId, STATS_EXPERIENCE, static_cast<u32>(now));
  // One award can climb several levels; with a maximum of 99 the climb ends at 98.
  i32 level = hirelingLevel;
  while (level + 1 <= max - 1 && ExpCalcCubic(level + 1, row->nExpPerLvl) <= now) ++level;
  if (level <= hirelingLevel) return;
  MonsterAISetMercLevel(game, owner, hireling, level);
  MonsterAISendMercStats(game, owner, 1);
  SUnitSetEventId(hireling, kEventLevelGained, 0);
  SUnitEventTrigger(game, kHookLevelGained, hireling, nullptr, nullptr);
}

// Negative amounts reach a player as a loss, but ExpGiveHireling ignores them.
void ExpGiveBack(KGAMEDATA* game, Unit* unit, i32 exp) {
  if (IsPlayer(unit)) {
    ExpGivePlayer(unit, game, Level(unit), exp);
  } else if (IsMonster(unit)) {
    Unit* owner = AiGeneralGetOwner(game, unit);
    if (IsPlayer(owner)) ExpGiveHireling(exp, unit, game, owner, Level(unit));
  }
}

void ExpRaiseToLevel(KGAMEDATA* game, Unit* unit, i32 level) {
  if (IsPlayer(unit)) {
    const i32 now = Level(unit);
    if (now >= level) return;
    // Row level - 1 holds the experience at which the level starts.
    const i64 start = DataTablesGetExperienceForLevel(ClassOf(unit), level - 1);
    const i64 have = static_cast<u32>(StatsGetUnitBaseStat(unit, STATS_EXPERIENCE, 0));
    ExpGivePlayer(unit, game, now, Clamp32(start - have));
  } else if (IsMonster(unit)) {
    Unit* owner = AiGeneralGetOwner(game, unit);
    const HirelingRecord* row = IsPlayer(owner) ? HirelingRow(game, owner, unit) : nullptr;
    if (!row || Level(unit) >= static_cast<i32>(DataTablesGetMaxLevel(0))) return;
    const i64 have = static_cast<u32>(StatsGetUnitBaseStat(unit, STATS_EXPERIENCE, 0));
    ExpGiveHireling(Clamp32(ExpCalcCubic(level, row->nExpPerLvl) - have), unit, game, owner, Level(unit));
  }
}

// Members without a path are passed over because they have no position to measure. With no victim
// set, the distance test is skipped.
i32 ExpCollectPartyMember(KGAMEDATA*, Unit* member, void* context) {
  auto* share = static_cast<ExpPartyShare*>(context);
  if (!share || !IsPlayer(member) || SUnitIsDead(member) || !member->hPath) return 0;
  if (Unit* victim = share->pVictim) {
    if (!victim->hPath) return 0;
    const i64 dx = static_cast<i64>(UnitGetX(member)) - UnitGetX(victim);
    const i64 dy = static_cast<i64>(UnitGetY(member)) - UnitGetY(victim);
    // The limit itself still counts: offsets of 48 and 64 give exactly 6400 and the member joins.
    if (dx * dx + dy * dy > EXP_SHARE_DISTANCE_SQ) return 0;
  }
  if (share->nCount >= EXP_PARTY_MAX) {
    LogPrintf("[ExpSharePartyExp] more than %d party members near the kill; player %u gets no share", EXP_PARTY_MAX,
              member->dwUnitId);
    return 0;
  }
  share->apMembers[share->nCount] = member;
  // The level is kept from before the payout, so a member who levels up during it does not shift
  // the split.
  share->anLevels[share->nCount] = Level(member);
  ++share->nCount;
  return 0;
}

// With nobody collected, nothing is paid, not even to the player passed in.
void ExpApplyPartyShare(KGAMEDATA* game, Unit* player, i32 playerLevel, const ExpPartyShare* share, i32 exp,
                        i32 victimLevel) {
  if (!share || share->nCount <= 0) return;
  if (share->nCount == 1) {
    ExpGivePlayer(player, game, playerLevel, ExpCompute(exp, player, playerLevel, victimLevel, game));
    return;
  }
  // Each member after the first adds 89/256 of the worth: two members turn 1000 into 1347.
  const i64 total = exp + static_cast<i64>(share->nCount - 1) * exp * kPartyBonus / 256;
  i64 levels = 0;
  for (i32 i = 0; i < share->nCount; ++i) levels += share->anLevels[i];
  if (levels <= 0) return;
  // Higher levels take more: levels 10 and 20 split 1347 into 449 and 898. Each part is then
  // scaled for its own receiver.
  const double perLevel = static_cast<double>(total) / static_cast<double>(levels);
  for (i32 i = 0; i < share->nCount; ++i) {
    const i32 level = share->anLevels[i];
    const i64 amount = static_cast<i64>(level * perLevel);
    ExpGivePlayer(share->apMembers[i], game, level,
                  ExpCompute(Clamp32(amount), share->apMembers[i], level, victimLevel, game));
  }
}

void ExpSharePartyExp(Unit* player, i32 exp, KGAMEDATA* game, Unit* victim, i32 playerLevel, i32 victimLevel) {
  ExpPartyShare share{};
  share.pVictim = victim;
  PartyForEachMemberInLevel(game, player, ExpCollectPartyMember, &share);
  ExpApplyPartyShare(game, player, playerLevel, &share, exp, victimLevel);
}
