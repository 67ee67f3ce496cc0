#include "VqGame/PLAYER/PlrNpc.h"

#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/UNIT/SUnitProxy.h"

namespace {
constexpr i32 kActCaps[5] = {12, 20, 28, 36, 45};
constexpr u32 kPermanentAbove0[] = {ItemCode("hp4 "), ItemCode("hp5 "), ItemCode("mp4 "), ItemCode("mp5 ")};
}  // namespace

i32 NpcCapStoreLevel(KGAMEDATA* game, Unit* npc, i32 level) {
  if (!game || game->bDifficulty != 0) return level;
  const NpcProxy* e = NpcProxyFindForUnit(game, npc, nullptr);
  const i32 act = e ? e->nNpcAct : npc ? npc->nAct : 0;
  const i32 cap = kActCaps[act >= 0 && act < 5 ? act : 0];
  return level < cap ? level : cap;
}

i32 NpcRollStoreQuality(SeedRecord* seed, i32 itemLevel) {
  SeedStep(seed);
  const u32 r = SeedGetLow(seed) % 100;
  if (itemLevel < 5) return r > 90 ? 1 : 2;
  if (itemLevel < 10) return r > 85 ? 3 : 2;
  return r >= 75 ? 3 : 2;
}

BOOL NpcIsPermanentStoreItem(KGAMEDATA* game, Unit* npc, Unit* item) {
  if (!game || !item || item->eType != UNIT_ITEM) return 0;
  const u32 code = ITEMSGetCode(item);
  if (game->bDifficulty != 0)
    for (u32 c : kPermanentAbove0)
      if (c == code) return 1;
  const NpcProxy* e = NpcProxyFindForUnit(game, npc, nullptr);
  for (u32 i = 0; e && i < e->nStockCodes; ++i)
    if (e->pStockCodes[i] == code) return 1;
  return 0;
}

BOOL NpcCanSeeStoreItem(KGAMEDATA* game, Unit* player, Unit* npc, Unit* item, i32 withdrawn) {
  NpcProxy* e = NpcProxyFindForUnit(game, npc, nullptr);
  const NpcPlayerStore* node = e ? NpcProxyGetPlayerNode(game, e, player, 0) : nullptr;
  if (!node || !node->bGambling) return ITEMSDataTestFlags(item, ITEMFLAG_IDENTIFIED) ? 1 : 0;
  if (withdrawn) return 1;
  return node->pStore && INVENTORYIsItemInInventory(node->pStore, item) ? 1 : 0;
}
