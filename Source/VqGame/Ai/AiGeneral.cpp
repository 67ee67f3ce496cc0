#include "VqGame/Ai/AiGeneral.h"

#include "Corbel/Src/MemPool.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MONSTER/Monster.h"

MonsterAiControl* AiGeneralGetControl(Unit* monster) {
  if (!monster || monster->eType != UNIT_MONSTER || !monster->uTypeData) return nullptr;
  return static_cast<MonsterAiControl*>(static_cast<MonsterData*>(monster->uTypeData)->pAiControl);
}

void AiGeneralSetOwner(Unit* monster, Unit* owner, BOOL leader, BOOL keepGroup) {
  MonsterAiControl* c = AiGeneralGetControl(monster);
  if (!c || !owner) return;
  c->dwOwnerType = owner->eType;
  c->dwOwnerId = owner->dwUnitId;
  c->dwFlags = (c->dwFlags & ~(AI_FLAG_LEADER | AI_FLAG_KEEP_GROUP)) | (leader ? AI_FLAG_LEADER : 0) |
               (keepGroup ? AI_FLAG_KEEP_GROUP : 0);
}

void AiGeneralAddFollower(KGAMEDATA* game, Unit* leader, Unit* follower) {
  MonsterAiControl* c = AiGeneralGetControl(leader);
  if (!c || !follower || !game) return;
  auto* node = static_cast<AiFollowerNode*>(MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(AiFollowerNode)));
  node->dwUnitId = follower->dwUnitId;
  AiFollowerNode** at = reinterpret_cast<AiFollowerNode**>(&c->pFollowers);
  while (*at) at = &(*at)->pNext;
  *at = node;
}

i32 AiGeneralGetFollowers(Unit* leader, u32* ids, i32 max) {
  MonsterAiControl* c = AiGeneralGetControl(leader);
  i32 n = 0;
  for (auto* p = c ? static_cast<AiFollowerNode*>(c->pFollowers) : nullptr; p && n < max; p = p->pNext)
    ids[n++] = p->dwUnitId;
  return n;
}

void AiGeneralFreeFollowers(KGAMEDATA* game, MonsterAiControl* control) {
  if (!control || !game) return;
  auto* p = static_cast<AiFollowerNode*>(control->pFollowers);
  while (p) {
    AiFollowerNode* next = p->pNext;
    MEM_POOL_FREE(game->pMemPool, p);
    p = next;
  }
  control->pFollowers = nullptr;
}
