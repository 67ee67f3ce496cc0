// Player relations, found through the roster.
#include "VqClient/UNIT/PlayerList.h"

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqClient/GAME/Roster.h"

namespace {

// Keeps singly linked relation lists that are looked up through the roster by holder id. Adding
// comes first: setting or testing a pair without a node changes nothing or answers 0.
PlayerRelation* Find(u32 holderId, u32 otherId) {
  PlayerList* list = RosterGetRelationList(holderId);
  if (!list) return nullptr;
  for (PlayerRelation* r = list->first; r; r = r->next)
    if (r->otherId == otherId) return r;
  return nullptr;
}

}  // namespace

PlayerList* PlayerListCreate() {
  auto* list = static_cast<PlayerList*>(MEM_ALLOC(sizeof(PlayerList)));
  if (!list) ERROR_HALT(__LINE__);
  list->first = nullptr;
  return list;
}

void PlayerListFree(PlayerList* list) {
  if (!list) return;
  // The next pointer is read before its node is freed.
  for (PlayerRelation* r = list->first; r;) {
    PlayerRelation* next = r->next;
    MEM_FREE(r);
    r = next;
  }
  MEM_FREE(list);
}

void PlayerListAddRelation(u32 holderId, u32 otherId) {
  PlayerList* list = RosterGetRelationList(holderId);
  // No one holds a relation to himself, and a second add keeps the existing node with its flags.
  if (!list || holderId == otherId || Find(holderId, otherId)) return;
  auto* node = static_cast<PlayerRelation*>(MEM_ALLOC(sizeof(PlayerRelation)));
  if (!node) ERROR_HALT(__LINE__);
  *node = PlayerRelation{otherId, 0, list->first};
  // New nodes go to the front and start with no flags set.
  list->first = node;
}

void PlayerListSetRelation(u32 holderId, u32 otherId, u32 mask, u32 on) {
  if (PlayerRelation* r = Find(holderId, otherId)) r->flags = on ? r->flags | mask : r->flags & ~mask;
}

u32 PlayerListTestRelation(u32 holderId, u32 otherId, u32 mask) {
  if (holderId == otherId) return 0;
  const PlayerRelation* r = Find(holderId, otherId);
  return r ? r->flags & mask : 0;
}

void PlayerListSetRelationWord(u32 holderId, u32 otherId, u32 value) {
  // Flags 0x00010008 with value 2 become 0x00010002. The value is not masked, so callers must keep
  // it within 16 bits to leave the upper half alone.
  if (PlayerRelation* r = Find(holderId, otherId)) r->flags = (r->flags & 0xFFFF0000u) | value;
}
