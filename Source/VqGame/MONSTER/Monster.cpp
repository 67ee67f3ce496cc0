#include "VqGame/MONSTER/Monster.h"

#include "Corbel/Src/MemPool.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MONSTER/MonsterRegion.h"
#include "VqGame/PLAYER/PlrNpc.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitTarget.h"

// The stand-ins of the monster capability not built yet, and the small
// monster-data services beside them.
namespace {

MonsterData* DataOf(Unit* monster) {
  return monster && monster->eType == UNIT_MONSTER ? static_cast<MonsterData*>(monster->uTypeData) : nullptr;
}

}  // namespace

// stand-in (monster spawning).
void MonsterPlace(KGAMEDATA*, Unit*, i32, i32, i32) {}

void HirelingRemoveEvents(KGAMEDATA* game, Unit* monster) { MonsterStopEvents(game, monster); }

Unit* MonsterRestoreSpecial(KGAMEDATA*, GameRoom*, i32, i32, i32, u32, u16, BOOL, BOOL, u16, const u8*) {
  // stand-in (unique, champion and minion monsters).
  return nullptr;
}
// stand-in (unique, champion and minion monsters).
Unit* MonsterRestoreMinion(KGAMEDATA*, GameRoom*, i32, i32, i32, u32, const u8*) { return nullptr; }
// stand-in (monster modifiers): no modifier is added.
void MonsterUniqueAddModifier(KGAMEDATA*, Unit*, i32, i32) {}

void MonsterRegionOnRestore(KGAMEDATA* game, i32 homeRegion, i32 levelId, i32 alignment, BOOL corpse, BOOL flagged,
                            Unit* monster) {
  MonsterRegionMove(MonsterRegionsOf(game), homeRegion, levelId, corpse, flagged, alignment != 0 && !monster,
                    monster);
}
void MonsterRegionUpdateAlignment(KGAMEDATA* game, Unit* monster, i32 oldAlignment, i32 newAlignment) {
  MonsterRegionAlignmentChanged(MonsterRegionsOf(game), monster, oldAlignment, newAlignment);
}
i32 MonsterGetRegionLevel(Unit* monster) { return MonsterGetLevelId(monster); }

BOOL MonsterTestDataFlag(Unit* monster, u16 bit) {
  MonsterData* d = DataOf(monster);
  return d && (d->wDataFlags & bit) ? 1 : 0;
}

void MonsterSetDataFlags(Unit* monster, u16 bits, BOOL on) {
  MonsterData* d = DataOf(monster);
  if (!d) return;
  d->wDataFlags = static_cast<u16>(on ? d->wDataFlags | bits : d->wDataFlags & ~bits);
}

BOOL MonsterHasComponents(Unit* monster) {
  MonsterData* d = DataOf(monster);
  if (!d) return 0;
  for (u8 c : d->anComponents)
    if (c) return 1;
  return 0;
}

// stand-in (monster AI): the owner follows the owner reference.
Unit* AiGeneralGetOwner(KGAMEDATA* game, Unit* monster) {
  if (!monster || !game || !UnitTestFlagEx(monster, UNIT_FLAGEX_HAS_OWNER)) return nullptr;
  return SUnitFindUnit(game, monster->dwOwnerType, monster->dwOwnerId);
}

void AiGeneralGetOwnerRef(Unit* monster, u32* type, u32* id) {
  const bool has = monster && UnitTestFlagEx(monster, UNIT_FLAGEX_HAS_OWNER);
  if (type) *type = has ? monster->dwOwnerType : UNIT_NONE;
  if (id) *id = has ? monster->dwOwnerId : 0xFFFFFFFFu;
}

// stand-in (monster AI) for the rest of the AI block.
void AiGeneralTakeOwner(Unit*, u32* ownerId, u32*, u32*, u32*, void**) {
  if (ownerId) *ownerId = 0xFFFFFFFFu;
}
void AiGeneralRestoreOwner(KGAMEDATA*, Unit*, u32, u32, u32, u32, void*) {}
void AiGeneralClearCommands(Unit*) {}
void AiGeneralPushCommand(Unit*, void*) {}
void AiGeneralFreeCommands(KGAMEDATA*, void*) {}
i32 AiGeneralGetParam(Unit*, i32) { return 0; }
void AiGeneralSetParam(Unit*, i32, i32) {}
void* AiGeneralGetStateBlock(KGAMEDATA*, Unit*, i32, i32) { return nullptr; }
void MonsterAISendMercStats(KGAMEDATA*, Unit*, i32) {}

// stand-in (town NPC AI): the talking list is a chain of player ids.
namespace {
struct TalkNode {
  u32 dwPlayerId;
  TalkNode* pNext;
};
TalkNode** TalkList(Unit* npc) {
  auto* d = npc && npc->eType == UNIT_MONSTER ? static_cast<MonsterData*>(npc->uTypeData) : nullptr;
  return d ? reinterpret_cast<TalkNode**>(&d->pInteractingPlayers) : nullptr;
}
}  // namespace

void MonsterAIStartNpcInteraction(KGAMEDATA* game, Unit* npc, void*, Unit* player) {
  TalkNode** list = TalkList(npc);
  if (!game || !list || !player) return;
  SUnitSetInteractTarget(player, UNIT_MONSTER, npc->dwUnitId);
  for (TalkNode* n = *list; n; n = n->pNext)
    if (n->dwPlayerId == player->dwUnitId) return;
  auto* n = static_cast<TalkNode*>(MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(TalkNode)));
  n->dwPlayerId = player->dwUnitId;
  n->pNext = *list;
  *list = n;
  NpcOnInteractStart(player, npc);
}
void MonsterAIBeginTalk(KGAMEDATA*, Unit*, void*, Unit*) {}
void MonsterAIEndTalk(KGAMEDATA*, Unit*, void*, Unit*) {}
void MonsterRemoveInteractingPlayer(KGAMEDATA* game, Unit* npc, Unit* player) {
  TalkNode** list = TalkList(npc);
  if (!game || !list || !player) return;
  for (TalkNode** at = list; *at; at = &(*at)->pNext)
    if ((*at)->dwPlayerId == player->dwUnitId) {
      TalkNode* n = *at;
      *at = n->pNext;
      MEM_POOL_FREE(game->pMemPool, n);
      return;
    }
}
i32 MonsterCountInteractingPlayers(Unit* npc) {
  TalkNode** list = TalkList(npc);
  i32 count = 0;
  for (TalkNode* n = list ? *list : nullptr; n; n = n->pNext) ++count;
  return count;
}
void MonsterFreeInteractingPlayers(KGAMEDATA* game, Unit* npc) {
  TalkNode** list = TalkList(npc);
  if (!list) return;
  while (TalkNode* n = *list) {
    *list = n->pNext;
    MEM_POOL_FREE(game ? game->pMemPool : npc->pMemPool, n);
  }
}
BOOL NpcIsInConversation(KGAMEDATA*, Unit* npc) { return MonsterCountInteractingPlayers(npc) > 0 ? 1 : 0; }
BOOL NpcCheckItemAction(Unit*, Unit*) { return 0; }

// stand-in (monster AI, monster modifiers).
void MonsterDamageHook(KGAMEDATA*, Unit*, Unit*, DamageRecord*, MonsterDamageHookKind) {}

// stand-in (monster damage routine).
void MonsterDamageUnit(KGAMEDATA* game, Unit* attacker, Unit* defender, DamageRecord* record) {
  SUnitDmgApplyDamage(game, attacker, defender, 1, record);
  SUnitDmgApplyHitResult(game, attacker, defender, record);
}
