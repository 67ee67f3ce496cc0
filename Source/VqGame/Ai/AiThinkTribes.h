// Monsters that work together: the skirmisher that obeys its master's
// orders, the tribe whose minions and casters attach to a leader, and the
// tribe whose shamans heal and whose summoners call their kin.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqGame/Ai/AiGeneral.h"
#include "VqGame/Ai/AiTatics.h"

struct KGAMEDATA;
struct Unit;

void AiThinkCommandedSkirmisher(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkOwnerBound(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkTribeCaster(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
// Value 1 (the leader's id) = -1: no leader yet.
void AiAssignNoLeader(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkTribeMinion(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkTribeShaman(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkTribeSummoner(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);

// The leader search's record: the nearest free leader within the squared limit.
struct AiTribeSearch {
  AiSearchRecord base;
  i64 nLimitSquared = 0;
  Unit* pFound = nullptr;
  i64 nFoundSquared = 0x7FFFFFFFFFFFFFFFll;
};
i32 AiFindFreeTribeMemberCallback(KGAMEDATA* game, Unit* monster, Unit* candidate, AiSearchRecord* record);
// Value 1 = the nearer of the present leader and the candidate; -1 without either.
void AiSetNearerLeader(KGAMEDATA* game, Unit* monster, Unit* candidate);

// The shaman's scan: the most wounded friend below half life within 24, the
// first within 20 without type flag 8, and the members not in state 141.
struct AiTribeScan {
  AiSearchRecord base;
  Unit* pWounded = nullptr;
  i32 nWoundedLife = 50;
  Unit* pFirst = nullptr;
  i32 nMembers = 0;
};
i32 AiScanTribeCallback(KGAMEDATA* game, Unit* monster, Unit* candidate, AiSearchRecord* record);
// Counts (in nCount) the living members of the summoning tribe's two families on side 0.
i32 AiCountTribeCallback(KGAMEDATA* game, Unit* monster, Unit* candidate, AiSearchRecord* record);
