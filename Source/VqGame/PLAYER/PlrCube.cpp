#include "VqGame/PLAYER/PlrCube.h"

#include <algorithm>
#include <ctime>
#include <vector>

#include "Corbel/Src/LogManager.h"
#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/DATATBLS/CubeMain.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemTypesIsA.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/ITEMS/ItemEffects.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/ItemPlace.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/PLAYER/PlrTrade.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

constexpr i32 kUsedMarks = 48;
constexpr i32 kMostOfType = 256;
constexpr i32 kStatLevel = 12, kStatQuantity = 70, kStatDurability = 72, kStatMaxDurability = 73;
constexpr i32 kStatSockets = 194;
constexpr u32 kFlagRuneword = 0x4000000;
constexpr u16 kEventMade = 4, kEventNoPortal = 20;

i32 gDay = 0, gWeekday = 0;

void Today(i32* day, i32* weekday) {
  if (gDay) {
    *day = gDay;
    *weekday = gWeekday;
    return;
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  *day = local.tm_mday;
  *weekday = local.tm_wday + 1;
}

std::vector<Unit*> CubeItems(Unit* player) {
  std::vector<Unit*> out;
  if (!player || !player->pInventory) return out;
  for (Unit* it = INVENTORYGetFirstItem(player->pInventory); it; it = INVENTORYGetNextItem(it))
    if (it->eType == UNIT_ITEM && it->dwMode == ITEM_MODE_STORED && ITEMSDataGetPage(it) == CUBE_PAGE) out.push_back(it);
  return out;
}

// 0 all modifiers, 1 base, 2 bonus.
i32 StatOf(Unit* u, i32 stat, i32 kind) {
  const i32 all = StatsGetUnitStat(u, stat, 0);
  if (kind == 0) return all;
  const i32 base = StatsGetUnitBaseStat(u, stat, 0);
  return kind == 1 ? base : all - base;
}

bool Compare(i32 have, i32 want, i32 how) {
  switch (how) {
    case 0: return have >= want;
    case 1: return have <= want;
    case 2: return have != want;
    default: return have == want;
  }
}

// A stat op on the unit: true when it holds; a param outside the stats skips
// the test, a missing stat row fails it.
bool StatOp(Unit* u, i32 param, i32 value, i32 op) {
  if (!sgptDataTables || param < 0 || param > sgptDataTables->nNumItemStatCost) return true;
  const ItemStatCostRecord* row = DataTablesGetItemStatCostRecord(param);
  if (!row) return false;
  return Compare(StatOf(u, param, op / 4), value >> row->nValShift, op % 4);
}

bool RecipeOp(const CubeMainRecord& r, Unit* player) {
  i32 day = 0, weekday = 0;
  switch (r.nOp) {
    case 1: Today(&day, &weekday); return r.nParam <= day && day <= r.nValue;
    case 2: Today(&day, &weekday); return weekday == r.nValue;
    default: return r.nOp >= 3 && r.nOp <= 14 ? StatOp(player, r.nParam, r.nValue, r.nOp - 3) : true;
  }
}

bool ItemOp(const CubeMainRecord& r, Unit* item) {
  if (r.nOp >= 15 && r.nOp <= 26) return StatOp(item, r.nParam, r.nValue, r.nOp - 15);
  if (r.nOp == 27) return ITEMSGetFileIndex(item) != r.nValue;
  return true;
}

bool Allowed(KGAMEDATA* game, const ItemsRecord* row) { return row && (row->nVersion < 100 || game->bExpansion); }

bool Upgrades(const ItemsRecord* cube, u32 named) {
  const u32 code = cube->dwCode, n = cube->dwNormcode, x = cube->dwUbercode, e = cube->dwUltracode;
  if (code == n) return named == n;
  if (code == x) return named == n || named == x;
  if (code == e) return named == n || named == x || named == e;
  return false;
}

bool Passes(KGAMEDATA* game, const CubeMainRecord& r, const CubeInput& in, Unit* item, bool first) {
  const ItemsRecord* row = ITEMSGetItemsRecord(item);
  if (!row) return false;
  const u32 flags = ITEMSDataGetFlags(item);
  if ((in.wFlags & CUBE_IN_ITEM) && in.wItem != CUBE_ANY_ITEM && !(in.wFlags & CUBE_IN_UPG) &&
      item->dwClassId != in.wItem)
    return false;
  if ((in.wFlags & CUBE_IN_TYPE) && !ITEMSIsA(item, in.wItem)) return false;
  const bool socketed = flags & ITEMFLAG_SOCKETED, ethereal = flags & ITEMFLAG_ETHEREAL;
  if (((in.wFlags & CUBE_IN_NOS) && socketed) || ((in.wFlags & CUBE_IN_SOCK) && !socketed)) return false;
  if (((in.wFlags & CUBE_IN_ETH) && !ethereal) || ((in.wFlags & CUBE_IN_NOE) && ethereal)) return false;
  if ((in.wFlags & CUBE_IN_NRU) && (flags & kFlagRuneword)) return false;
  if ((in.wFlags & CUBE_IN_NAMED) && ITEMSGetFileIndex(item) != static_cast<i32>(in.wItemId) - 1) return false;
  if ((in.wFlags & CUBE_IN_BAS) && row->dwNormcode != row->dwCode) return false;
  if ((in.wFlags & CUBE_IN_EXC) && row->dwUbercode != row->dwCode) return false;
  if ((in.wFlags & CUBE_IN_ELI) && row->dwUltracode != row->dwCode) return false;
  if (in.wFlags & CUBE_IN_UPG) {
    const ItemsRecord* named = DataTablesGetItemsRecord(in.wItem);
    if (!named || !Upgrades(row, named->dwCode)) return false;
  }
  if (in.nQuality && ITEMSGetQuality(item) != in.nQuality) return false;
  if (!first) return true;
  if (!ItemOp(r, item)) return false;
  const CubeOutput& out = r.aOutputs[0];
  if ((out.nType == CUBE_OUTPUT_USETYPE || out.nType == CUBE_OUTPUT_USEITEM) && (out.wFlags & CUBE_OUT_SOCK) &&
      ITEMSGetMaxSockets(item) <= 0)
    return false;
  return true;
}

struct Ref {
  Unit* item = nullptr;
  i32 cls = -1;
  i32 level = 0;
};

i32 UpgradeClass(KGAMEDATA* game, u32 code) {
  const i32 row = code ? DataTablesGetItemsIndexFromCode(code) : -1;
  return row >= 0 && Allowed(game, DataTablesGetItemsRecord(row)) ? row : -1;
}

void FillRef(KGAMEDATA* game, const CubeOutput& out, Unit* item, Ref* ref) {
  ref->level = ITEMSDataGetLevelId(item);
  if (out.wFlags & CUBE_OUT_MOD) ref->item = item;
  if (out.nType != CUBE_OUTPUT_USETYPE && out.nType != CUBE_OUTPUT_USEITEM) return;
  ref->item = item;
  ref->cls = out.nType == CUBE_OUTPUT_USETYPE ? static_cast<i32>(item->dwClassId) : -1;
  const ItemsRecord* row = ITEMSGetItemsRecord(item);
  i32 up = -1;
  if (row && (out.wFlags & CUBE_OUT_EXC)) up = UpgradeClass(game, row->dwUbercode);
  if (row && (out.wFlags & CUBE_OUT_ELI)) up = UpgradeClass(game, row->dwUltracode);
  if (up >= 0) ref->cls = up;
}

bool MatchInputs(KGAMEDATA* game, const CubeMainRecord& r, const std::vector<Unit*>& items, Ref refs[3]) {
  bool used[kUsedMarks] = {};
  for (i32 i = 0; i < NUM_CUBE_INPUTS; ++i) {
    const CubeInput& in = r.aInputs[i];
    if (!(in.wFlags & (CUBE_IN_ITEM | CUBE_IN_TYPE))) continue;
    i32 count = 0;
    bool stack = false;
    const i32 quantity = std::max<i32>(in.nQuantity, 1);
    for (size_t k = 0; k < items.size(); ++k) {
      if (k < kUsedMarks && used[k]) continue;
      // An input takes no more single items than it asks, so a second
      // input of the same kind finds the next one.
      if (count >= quantity && !stack) break;
      if (!Passes(game, r, in, items[k], i == 0)) continue;
      ++count;
      if (k < kUsedMarks) used[k] = true;
      stack |= ITEMSIsStackable(items[k]) != 0;
      if (i == 0)
        for (i32 o = 0; o < NUM_CUBE_OUTPUTS; ++o) FillRef(game, r.aOutputs[0], items[k], &refs[o]);
    }
    if (count != quantity && !(stack && count >= quantity)) return false;
  }
  return true;
}

bool RecipeApplies(KGAMEDATA* game, Unit* player, const CubeMainRecord& r, i32 n) {
  if (!r.nEnabled) return false;
  if (r.nVersion >= 100 && !game->bExpansion) return false;
  if (r.nLadder && !game->bLadder) return false;
  if (r.nMinDiff > game->bDifficulty) return false;
  if (r.nClass != 0xFF && r.nClass != player->dwClassId) return false;
  if (r.nNumInputs != n) return false;
  return RecipeOp(r, player);
}

i32 OutputLevel(KGAMEDATA* game, Unit* player, const CubeOutput& out, const Ref& ref) {
  i64 level = out.nLvl;
  if (!level)
    level = static_cast<i64>(StatsGetUnitStat(player, kStatLevel, 0)) * out.nPLvl / 100 +
            static_cast<i64>(ref.level) * out.nILvl / 100;
  const i64 most = std::max<i64>(DataTablesGetMaxLevel(0), 1);
  (void)game;
  return static_cast<i32>(std::clamp<i64>(level, 1, most));
}

// Portals: the first opens only where the quests allow it, which they do
// not yet; the other two make nothing.
bool OpenPortal(Unit* player, i32 type) {
  if (type == CUBE_OUTPUT_PORTAL) SUnitSetEventId(player, kEventNoPortal, 0);
  return false;
}

Unit* MakeItem(KGAMEDATA* game, Unit* player, const CubeOutput& out, const Ref& ref, i32 level) {
  if (out.nType == CUBE_OUTPUT_USEITEM) {
    if (!ref.item) return nullptr;
    Unit* copy = ItemsDuplicateForOwner(game, ref.item, (out.wFlags & (CUBE_OUT_UNS | CUBE_OUT_REM)) ? 0 : 1);
    if (copy) copy->dwMode = ITEM_MODE_CURSOR;
    return copy;
  }
  i32 cls = -1;
  if (out.nType == CUBE_OUTPUT_USETYPE) cls = ref.cls;
  else if (out.nType == CUBE_OUTPUT_ITEM) cls = out.wItem;
  else if (out.nType == CUBE_OUTPUT_TYPE) cls = PlrCubePickItemOfType(game, level, out.wItem);
  if (cls < 0 || (out.nType == CUBE_OUTPUT_TYPE && cls == 0)) return nullptr;
  ItemCreateParams p{};
  p.hSource = player;
  p.hGame = game;
  p.nItemLevel = level;
  p.nClassId = cls;
  p.nMode = ITEM_MODE_CURSOR;
  p.wItemFormat = ItemsGetGameFormat(game);
  p.nQuality = out.nQuality;
  p.nFileIndex = out.wItemId;
  p.nPrefix = out.wPrefix[0];
  p.nSuffix = out.wSuffix[0];
  p.dwCreateFlags = ((out.wFlags & CUBE_OUT_SOCK) && out.nQuantity == 0 ? ITEM_CREATE_SOCKETS : ITEM_CREATE_NO_SOCKETS) |
                    ((out.wFlags & CUBE_OUT_ETH) ? ITEM_CREATE_ETHEREAL : ITEM_CREATE_NEVER_ETHEREAL);
  return ItemsCreateItem(game, &p, 0);
}

void Finish(const CubeOutput& out, Unit* item) {
  const ItemsRecord* row = ITEMSGetItemsRecord(item);
  const i32 most = row ? row->nMaxstack : 0;
  const bool stack = ITEMSIsStackable(item) != 0;
  if (out.wFlags & CUBE_OUT_REP) {
    if (stack && out.nQuantity) StatsSetUnitStat(item, kStatQuantity, std::min<i32>(out.nQuantity, most), 0);
    if (!(ITEMSDataGetFlags(item) & ITEMFLAG_BROKEN))
      StatsSetUnitStat(item, kStatDurability, StatsGetUnitStat(item, kStatMaxDurability, 0), 0);
  }
  if (!(out.wFlags & CUBE_OUT_SOCK)) {
    if (stack && out.nQuantity) StatsSetUnitStat(item, kStatQuantity, std::min<i32>(out.nQuantity, most), 0);
    return;
  }
  if (!out.nQuantity || StatsGetUnitStat(item, kStatSockets, 0) || (ITEMSDataGetFlags(item) & ITEMFLAG_SOCKETED)) return;
  i32 count = std::min(static_cast<i32>(out.nQuantity), ITEMSGetMaxSockets(item));
  const i32 q = ITEMSGetQuality(item);
  if (q == CUBE_QUALITY_MAGIC || q == CUBE_QUALITY_TEMPERED) count = std::min(count, 3);
  if (q >= CUBE_QUALITY_SET && q <= CUBE_QUALITY_CRAFTED) count = std::min(count, 1);
  if (count <= 0) return;
  ITEMSDataSetFlags(item, ITEMFLAG_SOCKETED, 1);
  StatsSetUnitStat(item, kStatSockets, count, 0);
}

void ConsumeInputs(KGAMEDATA* game, Unit* player) {
  for (Unit* it : CubeItems(player)) {
    ITEMSDataSetNodePos(it, CUBE_PAGE);
    if (ClientRecord* c = SUnitGetClient(player)) SCmdSendItemUpdate(c, player, it, ITEM_MODE_FLAG_LEAVING);
    ItemModeRemoveItem(game, player, it, 1);
  }
}

}  // namespace

void PlrCubeSetDate(i32 dayOfMonth, i32 dayOfWeek) {
  gDay = dayOfMonth;
  gWeekday = dayOfWeek;
}

i32 PlrCubeCountItems(Inventory* inventory) {
  i32 n = 0;
  for (Unit* it = inventory ? INVENTORYGetFirstItem(inventory) : nullptr; it; it = INVENTORYGetNextItem(it))
    if (it->eType == UNIT_ITEM && it->dwMode == ITEM_MODE_STORED && ITEMSDataGetPage(it) == CUBE_PAGE) ++n;
  return n;
}

BOOL PlrCubeHasItems(Unit* player) { return player && PlrCubeCountItems(player->pInventory) > 0 ? 1 : 0; }

i32 PlrCubePickItemOfType(KGAMEDATA* game, i32 level, i32 itemType) {
  const ItemStatsDataTblDesc* desc = DataTablesGetItemStatsTblDesc();
  const i32 n = desc ? desc->nSize : 0;
  if (!game || n <= 1) return 0;
  const i32 start = static_cast<i32>(SeedRoll(&game->tSeed, n));
  const i32 stop = (start + n - 1) % n;
  std::vector<i32> found;
  for (i32 i = start; i != stop && static_cast<i32>(found.size()) < kMostOfType; i = (i + 1) % n) {
    const ItemsRecord* row = DataTablesGetItemsRecord(i);
    if (!row || !ITEMSIsAByIndex(i, itemType) || !row->nSpawnable) continue;
    if (row->nVersion >= 100 && ItemsGetGameFormat(game) < 100) continue;
    if (row->nLevel > level) continue;
    found.push_back(i);
  }
  if (found.empty()) return 0;
  return found[SeedRoll(&game->tSeed, static_cast<i32>(found.size()))];
}

i32 PlrCubeFindRecipe(KGAMEDATA* game, Unit* player) {
  const std::vector<Unit*> items = CubeItems(player);
  if (!game || items.empty()) return -1;
  const i32 n = static_cast<i32>(items.size());
  for (i32 i = 0; i < DataTablesGetCubeMainCount(); ++i) {
    const CubeMainRecord& r = *DataTablesGetCubeMainRecord(i);
    Ref refs[NUM_CUBE_OUTPUTS];
    if (RecipeApplies(game, player, r, n) && MatchInputs(game, r, items, refs)) return i;
  }
  return -1;
}

void PlrCubeTransmute(KGAMEDATA* game, Unit* player) {
  if (!game || !player || player->eType != UNIT_PLAYER) return;
  // The cube's contents are part of what a trade shows.
  if (PlrTradeHoldsRecord(player)) return;
  const std::vector<Unit*> items = CubeItems(player);
  if (items.empty()) return;
  const i32 n = static_cast<i32>(items.size());
  for (i32 i = 0; i < DataTablesGetCubeMainCount(); ++i) {
    const CubeMainRecord& r = *DataTablesGetCubeMainRecord(i);
    Ref refs[NUM_CUBE_OUTPUTS];
    if (!RecipeApplies(game, player, r, n) || !MatchInputs(game, r, items, refs)) continue;
    std::vector<Unit*> made;
    bool madePortal = false;
    for (i32 o = 0; o < NUM_CUBE_OUTPUTS; ++o) {
      const CubeOutput& out = r.aOutputs[o];
      if (out.nType == CUBE_OUTPUT_NONE) continue;
      const i32 level = OutputLevel(game, player, out, refs[o]);
      if (out.nType >= CUBE_OUTPUT_PORTAL) {
        madePortal |= OpenPortal(player, out.nType);
        continue;
      }
      if (Unit* item = MakeItem(game, player, out, refs[o], level)) {
        Finish(out, item);
        made.push_back(item);
      }
    }
    if (made.empty() && !madePortal) return;  // the inputs stay
    ConsumeInputs(game, player);
    SUnitSetEventId(player, kEventMade, 0);
    for (Unit* item : made) {
      ITEMSDataSetFlags(item, ITEMFLAG_IDENTIFIED, 1);
      ITEMSDataSetPage(item, CUBE_PAGE);
      if (!ItemModeAutoPlaceInPage(game, player, item, 0, CUBE_PAGE, __FILE__, __LINE__)) {
        LogPrintf("cube: a made item of class %d has no place in the cube and is destroyed", item->dwClassId);
        SUnitRemove(game, item);
      }
    }
    return;
  }
}

void PlrCubeClose(KGAMEDATA* game, Unit* player) {
  if (!player) return;
  u32 type = 0, id = 0;
  if (SUnitGetInteractTarget(player, &type, &id) && type == UNIT_ITEM) SUnitClearInteractTarget(player);
  if (game) ItemModeRefreshItems(game, player, 0);
  UnitSetUpdateFlags(player, 1);
}

void PlrCubeOnAction(KGAMEDATA* game, Unit* player, i32 action) {
  if (action == CUBE_ACTION_CLOSE) PlrCubeClose(game, player);
  else if (action == CUBE_ACTION_TRANSMUTE) PlrCubeTransmute(game, player);
}
