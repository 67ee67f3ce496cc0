// The monster AI's group links: an owner (a leader, or the monster itself
// when it leads) and a leader's list of followers.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct MonsterAiControl;

enum : u32 {
  AI_FLAG_LEADER = 0x1,
  AI_FLAG_KEEP_GROUP = 0x2,  // a new leader is promoted when the leader dies
  AI_FLAG_HAD_TARGET = 0x8,
  AI_FLAG_ALERTED = 0x10,
  AI_FLAG_REPOSITION = 0x20,
  AI_FLAG_WALK_REFUSED = 0x40,
};

struct AiFollowerNode {
  u32 dwUnitId;
  AiFollowerNode* pNext;
};

MonsterAiControl* AiGeneralGetControl(Unit* monster);
// The monster's owner becomes the unit; the leader and keep-group flags are
// set as given (a monster that owns itself leads its group).
void AiGeneralSetOwner(Unit* monster, Unit* owner, BOOL leader, BOOL keepGroup);
// Appends the follower's id to the leader's list.
void AiGeneralAddFollower(KGAMEDATA* game, Unit* leader, Unit* follower);
// The leader's followers' ids in order; returns how many (at most max).
i32 AiGeneralGetFollowers(Unit* leader, u32* ids, i32 max);
void AiGeneralFreeFollowers(KGAMEDATA* game, MonsterAiControl* control);
