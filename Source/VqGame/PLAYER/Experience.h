// Experience from kills: who is credited with a kill, how the amount is
// scaled by the level difference, the level, the experience ratio and stats,
// how a party near the victim shares it, a hireling's part, adding it with
// level changes, and experience given back from a corpse. Experience is stat
// 13 (base value), the level stat 12 (base value); a monster's stat 13 is
// what it is worth.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;

// A party shares what members within this squared distance of the victim
// earn (80 squares), at most this many of them.
inline constexpr i64 EXP_SHARE_DISTANCE_SQ = 6400;
inline constexpr i32 EXP_PARTY_MAX = 8;

// Nothing when the victim carries flag bit 26 (the kill's caller tests it).
void ExpAwardForKill(KGAMEDATA* game, Unit* killer, Unit* victim);
// The player credited with a kill by the killer, or null.
Unit* ExpFindCreditPlayer(KGAMEDATA* game, Unit* killer, Unit* victim);
i32 ExpCompute(i32 exp, Unit* receiver, i32 receiverLevel, i32 victimLevel, KGAMEDATA* game);
// exp x the level's ratio >> the shift of row 0.
i64 ExpApplyRatio(i64 exp, i32 level);
void ExpGivePlayer(Unit* player, KGAMEDATA* game, i32 playerLevel, i32 exp);
void ExpGiveHireling(i32 exp, Unit* hireling, KGAMEDATA* game, Unit* owner, i32 hirelingLevel);
// A player gets the amount unscaled; a player's monster as a hireling.
void ExpGiveBack(KGAMEDATA* game, Unit* unit, i32 exp);
// A player below the level gets what reaches its start; a player's hireling
// below the maximum what reaches its cubic amount.
void ExpRaiseToLevel(KGAMEDATA* game, Unit* unit, i32 level);

// The members of one share: the party walk collects them, then the amount
// is split by level.
struct ExpPartyShare {
  Unit* pVictim;  // null: every living member counts
  i32 nCount;
  Unit* apMembers[EXP_PARTY_MAX];
  i32 anLevels[EXP_PARTY_MAX];
};
// The party walk's callback: a living member near the victim joins; a ninth
// is skipped with a log line.
i32 ExpCollectPartyMember(KGAMEDATA* game, Unit* member, void* share);
// The collected members' shares of exp (one member: the player's unshared
// amount).
void ExpApplyPartyShare(KGAMEDATA* game, Unit* player, i32 playerLevel, const ExpPartyShare* share, i32 exp,
                        i32 victimLevel);
void ExpSharePartyExp(Unit* player, i32 exp, KGAMEDATA* game, Unit* victim, i32 playerLevel, i32 victimLevel);
