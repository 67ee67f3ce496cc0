// The relations each player of the roster holds toward the other players:
// a small list per holder of {other id, flag bits}. Directed: a's flags
// toward b say nothing of b's toward a.
#pragma once

#include "Platform/PlatTypes.h"

// 1 corpse access, 2 a permission only shown, 4 squelch, 8 hostile.
enum : u32 {
  RELATION_CORPSE = 1,
  RELATION_PERMIT = 2,
  RELATION_SQUELCH = 4,
  RELATION_HOSTILE = 8,
};

struct PlayerRelation {
  u32 otherId;
  u32 flags;
  PlayerRelation* next;
};
struct PlayerList {
  PlayerRelation* first;
};

PlayerList* PlayerListCreate();
void PlayerListFree(PlayerList* list);
// The holder's list is its roster entry's: a holder not in the roster has none.
void PlayerListAddRelation(u32 holderId, u32 otherId);
void PlayerListSetRelation(u32 holderId, u32 otherId, u32 mask, u32 on);
u32 PlayerListTestRelation(u32 holderId, u32 otherId, u32 mask);
// Clears the low 16 bits, then ORs the value in.
void PlayerListSetRelationWord(u32 holderId, u32 otherId, u32 value);
