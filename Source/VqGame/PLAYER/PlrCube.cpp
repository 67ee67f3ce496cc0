/*
 * Turns the items on a player's cube page into the outputs of the first recipe in table order that
 * fits them. CubeItems collects the page, RecipeApplies tests the conditions on game and player,
 * and MatchInputs assigns items to inputs and records in Ref what outputs may copy. MakeItem and
 * Finish then build each output while the inputs still exist, because copies are taken from them.
 * Only after something was made does ConsumeInputs empty the cube, and PlaceMade fills it again.
 * PlrCubeFindRecipe does the same matching without changing any item.
 */
#include "VqGame/PLAYER/PlrCube.h"

#include <algorithm>
#include <ctime>
#include <vector>

#include "Corbel/Src/LogManager.h"
#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/DATATBLS/CubeMain.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/DATATBLS/ItemTypes.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemMods.h"
#include "VqCommon/ITEMS/ItemSets.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemTypesIsA.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/ITEMS/ItemEffects.h"
#include "VqGame/ITEMS/ItemGen.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/ItemPlace.h"
#include "VqGame/ITEMS/ItemQuality.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/PLAYER/PlrTrade.h"
#include "VqGame/QUESTS/A1Scripts.h"
#include "VqGame/QUESTS/QuestScripts.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

// The number of item positions MatchInputs can mark as taken. Its index tests keep a longer item
// list from writing past the array.
constexpr i32 kUsedMarks = 48;
constexpr i32 kMostOfType = 256;
constexpr i32 kStatLevel = 12, kStatQuantity = 70, kStatDurability = 72, kStatMaxDurability = 73;
constexpr i32 kStatSockets = 194, kStatQuestDifficulty = 356;
constexpr u32 kFlagRuneword = 0x4000000;
constexpr u16 kEventMade = 4;
constexpr i32 kOpQuestItems = 28;

// Rows 1-3 by output type; the first opens a portal where the quests allow.
using PortalHandler = i32 (*)(KGAMEDATA*, Unit*);
// Indexed directly by the output type, so a new portal type needs an entry here as well as a wider
// range test in PlrCubeTransmute.
const PortalHandler kPortalHandlers[4] = {nullptr, A1Q4OpenSecretPortal, A1Q4CubeStub1, A1Q4CubeStub2};

// A date set by PlrCubeSetDate; day 0 means none is set and the system clock counts.
i32 gDay = 0, gWeekday = 0;

void Today(i32* day, i32* weekday) {
  if (gDay) {
    *day = gDay;
    *weekday = gWeekday;
    return;
  }
  // Local time of the server. tm_wday starts at 0 for Sunday, so the weekday here runs from 1 for
  // Sunday to 7 for Saturday.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  *day = local.tm_mday;
  *weekday = local.tm_wday + 1;
}

// A snapshot of the stored items on the cube page, so that callers can remove items while they
// walk the result. Without a player or an inventory it is empty.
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
  // The bonus is what remains over the base: 25 with all modifiers and 10 base give 15.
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
  // One number carries both choices: op / 4 picks all, base or bonus, and op % 4 picks the
  // comparison. Op 5 gives 1 and 1, so the base value must be at most the wanted one.
  return Compare(StatOf(u, param, op / 4), value >> row->nValShift, op % 4);
}

// Conditions on the date or the player. Ops 3 to 14 become StatOp's 0 to 11; ops tested elsewhere
// pass here.
bool RecipeOp(const CubeMainRecord& r, Unit* player) {
  i32 day = 0, weekday = 0;
  switch (r.nOp) {
    // The day of the month must lie between param and value, both included: 10 and 15 accept the
    // 10th to the 15th.
    case 1: Today(&day, &weekday); return r.nParam <= day && day <= r.nValue;
    case 2: Today(&day, &weekday); return weekday == r.nValue;
    default: return r.nOp >= 3 && r.nOp <= 14 ? StatOp(player, r.nParam, r.nValue, r.nOp - 3) : true;
  }
}

// The same twelve stat tests applied to an item, shifted by 15. Op 27 instead excludes the one
// item whose file index equals the value.
bool ItemOp(const CubeMainRecord& r, Unit* item) {
  if (r.nOp >= 15 && r.nOp <= 26) return StatOp(item, r.nParam, r.nValue, r.nOp - 15);
  if (r.nOp == 27) return ITEMSGetFileIndex(item) != r.nValue;
  return true;
}

// Rows of version 100 and up need an expansion game; a missing row is refused.
bool Allowed(KGAMEDATA* game, const ItemsRecord* row) { return row && (row->nVersion < 100 || game->bExpansion); }

// Decides whether an input that names an item also accepts a higher tier of it. A cube item of the
// middle tier fits when the recipe names the normal or the middle code, but not when it names the
// top one.
bool Upgrades(const ItemsRecord* cube, u32 named) {
  const u32 code = cube->dwCode, n = cube->dwNormcode, x = cube->dwUbercode, e = cube->dwUltracode;
  if (code == n) return named == n;
  if (code == x) return named == n || named == x;
  if (code == e) return named == n || named == x || named == e;
  return false;
}

// Tests one item against one input; each flag that is set can only refuse. The recipe's item op
// and the socket test belong to the first input and are skipped for the others.
bool Passes(KGAMEDATA* game, const CubeMainRecord& r, const CubeInput& in, Unit* item, bool first) {
  const ItemsRecord* row = ITEMSGetItemsRecord(item);
  if (!row) return false;
  const u32 flags = ITEMSDataGetFlags(item);
  // An exact class is asked only if the input names a certain item. With CUBE_IN_UPG the tiers are
  // compared further down instead.
  if ((in.wFlags & CUBE_IN_ITEM) && in.wItem != CUBE_ANY_ITEM && !(in.wFlags & CUBE_IN_UPG) &&
      item->dwClassId != in.wItem)
    return false;
  if ((in.wFlags & CUBE_IN_TYPE) && !ITEMSIsA(item, in.wItem)) return false;
  const bool socketed = flags & ITEMFLAG_SOCKETED, ethereal = flags & ITEMFLAG_ETHEREAL;
  if (((in.wFlags & CUBE_IN_NOS) && socketed) || ((in.wFlags & CUBE_IN_SOCK) && !socketed)) return false;
  if (((in.wFlags & CUBE_IN_ETH) && !ethereal) || ((in.wFlags & CUBE_IN_NOE) && ethereal)) return false;
  if ((in.wFlags & CUBE_IN_NRU) && (flags & kFlagRuneword)) return false;
  // The recipe's number starts at 1 and the file index at 0, so 5 in the recipe means file index
  // 4.
  if ((in.wFlags & CUBE_IN_NAMED) && ITEMSGetFileIndex(item) != static_cast<i32>(in.wItemId) - 1) return false;
  // The tier shows in the row itself: an item belongs to the tier whose code equals its own.
  if ((in.wFlags & CUBE_IN_BAS) && row->dwNormcode != row->dwCode) return false;
  if ((in.wFlags & CUBE_IN_EXC) && row->dwUbercode != row->dwCode) return false;
  if ((in.wFlags & CUBE_IN_ELI) && row->dwUltracode != row->dwCode) return false;
  if (in.wFlags & CUBE_IN_UPG) {
    const ItemsRecord* named = DataTablesGetItemsRecord(in.wItem);
    if (!named || !Upgrades(row, named->dwCode)) return false;
  }
  if (in.nQuality && ITEMSGetQuality(item) != in.nQuality) return false;
  // A quest item that checks the difficulty counts only once made for this one.
  if (r.nOp == kOpQuestItems && row->nQuest && row->nQuestdiffcheck &&
      StatsGetUnitStat(item, kStatQuestDifficulty, 0) < game->bDifficulty)
    return false;
  if (!first) return true;
  if (!ItemOp(r, item)) return false;
  const CubeOutput& out = r.aOutputs[0];
  // An output that adds sockets to the input needs an item that can have some. Refusing here
  // leaves the item untouched and lets a later recipe match.
  if ((out.nType == CUBE_OUTPUT_USETYPE || out.nType == CUBE_OUTPUT_USEITEM) && (out.wFlags & CUBE_OUT_SOCK) &&
      ITEMSGetMaxSockets(item) <= 0)
    return false;
  return true;
}

// What an output may take from the matched input: the item to copy, the class to build (-1 for
// none) and the item level.
struct Ref {
  Unit* item = nullptr;
  i32 cls = -1;
  i32 level = 0;
};

// The row of a higher tier, or -1 when the code is blank or unknown or the game does not allow the
// item.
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
  // Without a usable higher tier the class stays as set above: the input's own for a "usetype"
  // output, -1 for a "useitem" one.
  if (up >= 0) ref->cls = up;
}

// Goes through the inputs in recipe order and marks the items each one takes, so one item does not
// serve two inputs. Refs are filled from the first input alone. They may be partly filled when the
// answer is false and must not be used then.
bool MatchInputs(KGAMEDATA* game, const CubeMainRecord& r, const std::vector<Unit*>& items, Ref refs[3]) {
  bool used[kUsedMarks] = {};
  for (i32 i = 0; i < NUM_CUBE_INPUTS; ++i) {
    const CubeInput& in = r.aInputs[i];
    if (!(in.wFlags & (CUBE_IN_ITEM | CUBE_IN_TYPE))) continue;
    i32 count = 0;
    bool stack = false;
    // A quantity of 0 asks for one item.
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
    // Single items must match the number exactly. Once a stackable item is among them the scan
    // goes on past that number, and a surplus is accepted.
    if (count != quantity && !(stack && count >= quantity)) return false;
  }
  return true;
}

// The cheap tests that do not look at single items come first, so most rows drop out before
// MatchInputs runs.
bool RecipeApplies(KGAMEDATA* game, Unit* player, const CubeMainRecord& r, i32 n) {
  if (!r.nEnabled) return false;
  if (r.nVersion >= 100 && !game->bExpansion) return false;
  if (r.nLadder && !game->bLadder) return false;
  if (r.nMinDiff > game->bDifficulty) return false;
  if (r.nClass != 0xFF && r.nClass != player->dwClassId) return false;
  // Counts items in the cube, not the quantity in a stack: a stack of 20 is one item.
  if (r.nNumInputs != n) return false;
  if (!CubeRecipeNamesKnownRows(&r)) return false;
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

// What a transmutation carries across its outputs.
struct Making {
  // Once cleared it stays cleared, so later outputs of the same transmutation go without modifiers
  // too.
  bool modsAllowed = true;
  std::vector<Unit*> returned;  // socketed items "rem" gives back
};

// The input item copied for the owner: its sockets' items too unless the
// output takes them out.
Unit* CopyInput(KGAMEDATA* game, const CubeOutput& out, const Ref& ref) {
  if (!ref.item) return nullptr;
  Unit* copy = ItemsDuplicateForOwner(game, ref.item, (out.wFlags & (CUBE_OUT_UNS | CUBE_OUT_REM)) ? 0 : 1);
  // The copy is in no inventory yet, so it gets the cursor mode until PlaceMade stores it.
  if (copy) copy->dwMode = ITEM_MODE_CURSOR;
  return copy;
}

// The class an output names, -1 for none.
i32 OutputClass(KGAMEDATA* game, const CubeOutput& out, const Ref& ref, i32 level) {
  switch (out.nType) {
    case CUBE_OUTPUT_USETYPE: return ref.cls;
    case CUBE_OUTPUT_ITEM: return out.wItem;
    case CUBE_OUTPUT_TYPE: {
      const i32 cls = PlrCubePickItemOfType(game, level, out.wItem);
      // The pick answers 0 when nothing fits, which becomes -1 here.
      return cls > 0 ? cls : -1;
    }
    default: return -1;
  }
}

// A copy of the input rebuilt on a new base item. Without an upgrade a
// "useitem" copy keeps the input's own base item.
Unit* MakeModCopy(KGAMEDATA* game, const CubeOutput& out, const Ref& ref, i32 level) {
  if (!ref.item) return nullptr;
  i32 cls = out.nType == CUBE_OUTPUT_USEITEM ? (ref.cls >= 0 ? ref.cls : static_cast<i32>(ref.item->dwClassId))
                                              : OutputClass(game, out, ref, level);
  // Checked before the copy is made, so an unknown class leaves no copy behind.
  if (cls < 0 || !DataTablesGetItemsRecord(cls)) return nullptr;
  Unit* copy = CopyInput(game, out, ref);
  if (!copy) return nullptr;
  copy->dwClassId = static_cast<u32>(cls);
  // Takes the address of the pointer, so the item to go on with is the one found in copy after the
  // call.
  if (!ItemModeChangeItemClass(game, &copy, 0, 0)) return nullptr;
  return copy;
}

// A plain copy of the input, unless the output asks for the tempered quality. That needs a name
// from both lists; if either is missing, the copy keeps its quality and the recipe's modifiers are
// not applied.
Unit* MakeUseItem(KGAMEDATA* game, const CubeOutput& out, const Ref& ref, Making* making) {
  Unit* copy = CopyInput(game, out, ref);
  if (!copy || out.nQuality != CUBE_QUALITY_TEMPERED) return copy;
  const i32 prefix = ItemGenPickRareName(copy, 1), suffix = ItemGenPickRareName(copy, 0);
  if (prefix && suffix) {
    ITEMSSetQuality(copy, CUBE_QUALITY_TEMPERED);
    ITEMSSetRarePrefix(copy, static_cast<u16>(prefix));
    ITEMSSetRareSuffix(copy, static_cast<u16>(suffix));
  } else {
    making->modsAllowed = false;
  }
  return copy;
}

Unit* MakeNewItem(KGAMEDATA* game, Unit* player, const CubeOutput& out, const Ref& ref, i32 level) {
  const i32 cls = OutputClass(game, out, ref, level);
  if (cls < 0 || !DataTablesGetItemsRecord(cls)) return nullptr;
  ItemCreateParams p{};
  p.hSource = player;
  p.hGame = game;
  p.nItemLevel = level;
  p.nClassId = cls;
  p.nMode = ITEM_MODE_CURSOR;
  // In the game's store, so that the client's item messages find it.
  p.wCreateFlags = SUNIT_CREATE_PLACE;
  p.wItemFormat = ItemsGetGameFormat(game);
  p.nQuality = out.nQuality;
  p.nFileIndex = out.wItemId;
  p.nPrefix = out.wPrefix[0];
  p.nSuffix = out.wSuffix[0];
  // "reg": the input's quality, named row and level carried over; a unique
  // not yet made in this game stays unmade.
  i32 freeUnique = -1;
  if (out.nType == CUBE_OUTPUT_USETYPE && (out.wFlags & CUBE_OUT_REG) && ref.item) {
    p.nQuality = ITEMSGetQuality(ref.item);
    // Back to the numbering that starts at 1, which the creation parameters share with the
    // recipe's item id.
    p.nFileIndex = ITEMSGetFileIndex(ref.item) + 1;
    p.nItemLevel = std::max(ITEMSDataGetLevelId(ref.item), 1);
    if (p.nQuality == CUBE_QUALITY_UNIQUE && !ItemsIsUniqueDropped(game, ITEMSGetFileIndex(ref.item)))
      freeUnique = ITEMSGetFileIndex(ref.item);
  }
  // Random sockets are left to the creation only if the output gives no number. With a number the
  // item is made without sockets, and Finish adds them.
  p.dwCreateFlags = ((out.wFlags & CUBE_OUT_SOCK) && out.nQuantity == 0 ? ITEM_CREATE_SOCKETS : ITEM_CREATE_NO_SOCKETS) |
                    ((out.wFlags & CUBE_OUT_ETH) ? ITEM_CREATE_ETHEREAL : ITEM_CREATE_NEVER_ETHEREAL);
  Unit* item = ItemsCreateItem(game, &p, 0);
  // Takes back the mark of a unique that was not marked before this creation. The marks are packed
  // 32 to a word: index 70 is bit 6 of word 2.
  if (freeUnique >= 0) game->dwUniqueDropped[freeUnique >> 5] &= ~(1u << (freeUnique & 31));
  return item;
}

// The mod flag is looked at first, so a "useitem" output that has it is rebuilt by MakeModCopy and
// not merely copied.
Unit* MakeItem(KGAMEDATA* game, Unit* player, const CubeOutput& out, const Ref& ref, i32 level, Making* making) {
  if (out.wFlags & CUBE_OUT_MOD) return MakeModCopy(game, out, ref, level);
  if (out.nType == CUBE_OUTPUT_USEITEM) return MakeUseItem(game, out, ref, making);
  return MakeNewItem(game, player, out, ref, level);
}

void ApplyModifiers(const CubeOutput& out, Unit* item) {
  SeedRecord* seed = ITEMSDataGetHRand(item);
  for (const CubeMod& m : out.aMods) {
    // A negative number marks an unused slot.
    if (m.nMod < 0) continue;
    // A chance of 0, or of 100 and more, applies the modifier without a roll. Without a seed no
    // roll is possible and a modifier with a real chance is left out.
    if (m.nModChance && m.nModChance < 100 && (!seed || static_cast<i32>(SeedRoll(seed, 100)) > m.nModChance))
      continue;
    const ItemMod mod{m.nMod, m.nModParam, m.nModMin, m.nModMax};
    ITEMMODSApplyMod(0, nullptr, item, &mod, 0, ITEM_PROPERTY_LIST_FLAGS, 0);
  }
}

// The steps that follow creation, in a fixed order: rune word off, socketed items out, modifiers
// on, then repair, recharge and sockets. The modifiers come first so that the repair fills up to
// the maximum durability they leave.
void Finish(KGAMEDATA* game, Unit* player, const CubeOutput& out, const Ref& ref, Unit* item, Making* making) {
  if (out.wFlags & (CUBE_OUT_UNS | CUBE_OUT_REM)) ItemsRemoveRuneWord(item);
  if ((out.wFlags & CUBE_OUT_REM) && ref.item && ref.item->pInventory)
    for (Unit* s = INVENTORYGetFirstItem(ref.item->pInventory); s; s = INVENTORYGetNextItem(s))
      if (Unit* back = ItemsDuplicateForOwner(game, s, 1)) {
        // Duplicates are handed back, because the originals go away together with the consumed
        // input. They wait in making until the cube has been emptied.
        back->dwMode = ITEM_MODE_CURSOR;
        making->returned.push_back(back);
      }
  if (making->modsAllowed) ApplyModifiers(out, item);
  const ItemsRecord* row = ITEMSGetItemsRecord(item);
  const i32 most = row ? row->nMaxstack : 0;
  const bool stack = ITEMSIsStackable(item) != 0;
  if (out.wFlags & CUBE_OUT_REP) {
    if (stack && out.nQuantity) StatsSetUnitStat(item, kStatQuantity, std::min<i32>(out.nQuantity, most), 0);
    // A broken item goes through the full restore; for others it is enough to raise the durability
    // to its maximum.
    if (ITEMSDataGetFlags(item) & ITEMFLAG_BROKEN) ItemModeRestoreItem(game, nullptr, item);
    else StatsSetUnitStat(item, kStatDurability, StatsGetUnitStat(item, kStatMaxDurability, 0), 0);
  }
  if (out.wFlags & CUBE_OUT_RCH) ItemModeRechargeItem(game, player, item);
  if (!(out.wFlags & CUBE_OUT_SOCK)) {
    // For an output with the socket flag the quantity means a number of sockets; for others it is
    // the stack size, cut to the item's largest stack.
    if (stack && out.nQuantity) StatsSetUnitStat(item, kStatQuantity, std::min<i32>(out.nQuantity, most), 0);
    return;
  }
  // Nothing is done without a number, or when the item already has sockets.
  if (!out.nQuantity || StatsGetUnitStat(item, kStatSockets, 0) || (ITEMSDataGetFlags(item) & ITEMFLAG_SOCKETED)) return;
  // The smallest limit wins. Asking for 4 sockets on a magic item that can hold 6 gives 3, and on
  // a set item 1.
  i32 count = std::min(static_cast<i32>(out.nQuantity), ITEMSGetMaxSockets(item));
  const i32 q = ITEMSGetQuality(item);
  if (q == CUBE_QUALITY_MAGIC || q == CUBE_QUALITY_TEMPERED) count = std::min(count, 3);
  if (q >= CUBE_QUALITY_SET && q <= CUBE_QUALITY_CRAFTED) count = std::min(count, 1);
  if (count <= 0) return;
  ITEMSDataSetFlags(item, ITEMFLAG_SOCKETED, 1);
  StatsSetUnitStat(item, kStatSockets, count, 0);
}

// Into the cube at its first free place, or out of the game.
void PlaceMade(KGAMEDATA* game, Unit* player, Unit* item) {
  ITEMSDataSetFlags(item, ITEMFLAG_IDENTIFIED, 1);
  ITEMSDataSetPage(item, CUBE_PAGE);
  if (!ItemModeAutoPlaceInPage(game, player, item, 0, CUBE_PAGE, __FILE__, __LINE__)) {
    LogPrintf("cube: a made item of class %d has no place in the cube and is destroyed", item->dwClassId);
    SUnitRemove(game, item);
    return;
  }
  // The item is in the cube by now, so the quests hear only of items the player really received.
  const u32 code = ITEMSGetCode(item);
  if (code == CubePackCode("hst")) QuestsOnCubeMadeQuestItem9(game, player);
  else if (code == CubePackCode("qf2")) QuestsOnCubeMadeQuestItem16(game, player);
}

// Removes everything on the cube page. It has to run before PlaceMade, which would otherwise find
// the cube still full and then lose its new items here.
void ConsumeInputs(KGAMEDATA* game, Unit* player) {
  for (Unit* it : CubeItems(player)) {
    ITEMSDataSetNodePos(it, CUBE_PAGE);
    // The client is told while the item still exists, since the message is built from it.
    if (ClientRecord* c = SUnitGetClient(player)) SCmdSendItemUpdate(c, player, it, ITEM_MODE_FLAG_LEAVING);
    ItemModeRemoveItem(game, player, it, 1);
  }
}

}  // namespace

// Replaces the clock for the date conditions of recipes; a day of 0 returns to the clock.
void PlrCubeSetDate(i32 dayOfMonth, i32 dayOfWeek) {
  gDay = dayOfMonth;
  gWeekday = dayOfWeek;
}

// Applies the same test as CubeItems, to an inventory that may be null. The two should be changed
// together.
i32 PlrCubeCountItems(Inventory* inventory) {
  i32 n = 0;
  for (Unit* it = inventory ? INVENTORYGetFirstItem(inventory) : nullptr; it; it = INVENTORYGetNextItem(it))
    if (it->eType == UNIT_ITEM && it->dwMode == ITEM_MODE_STORED && ITEMSDataGetPage(it) == CUBE_PAGE) ++n;
  return n;
}

BOOL PlrCubeHasItems(Unit* player) { return player && PlrCubeCountItems(player->pInventory) > 0 ? 1 : 0; }

// Gathers the spawnable rows of the type up to the given level and draws one, or answers 0 when
// none fits. Both draws use the game's seed, so each call moves it on.
i32 PlrCubePickItemOfType(KGAMEDATA* game, i32 level, i32 itemType) {
  const ItemStatsDataTblDesc* desc = DataTablesGetItemStatsTblDesc();
  const i32 n = desc ? desc->nSize : 0;
  if (!game || n <= 1) return 0;
  // The gathering stops at 256 rows, and a random start keeps it from favouring the beginning of
  // the table.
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

// The number of the first fitting recipe, or -1. A recipe found here can still make nothing in
// PlrCubeTransmute, for example if no item of the output's type is available.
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

// Carries out the first recipe that fits and then stops, even when it produces nothing. An empty
// cube or an open trade leaves everything as it is.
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
    Making making;
    for (i32 o = 0; o < NUM_CUBE_OUTPUTS; ++o) {
      const CubeOutput& out = r.aOutputs[o];
      if (out.nType == CUBE_OUTPUT_NONE) continue;
      const i32 level = OutputLevel(game, player, out, refs[o]);
      // Types from the first portal up make no item. A portal handler's non-zero answer counts as
      // a result, so the inputs are used up even if no item was made.
      if (out.nType >= CUBE_OUTPUT_PORTAL) {
        if (out.nType <= CUBE_OUTPUT_UNDERWORLD_FINALE_PORTAL) madePortal |= kPortalHandlers[out.nType](game, player) != 0;
        continue;
      }
      if (Unit* item = MakeItem(game, player, out, refs[o], level, &making)) {
        Finish(game, player, out, refs[o], item, &making);
        made.push_back(item);
      }
    }
    if (made.empty() && !madePortal) {
      // Duplicates of socketed items may exist by now; they are removed because the originals stay
      // in the cube.
      for (Unit* back : making.returned) SUnitRemove(game, back);
      return;  // the inputs stay
    }
    ConsumeInputs(game, player);
    SUnitSetEventId(player, kEventMade, 0);
    // The outputs take their places first and the returned socket items after them, so if room
    // runs short the returned ones are more likely to be lost.
    for (Unit* item : made) PlaceMade(game, player, item);
    for (Unit* back : making.returned) PlaceMade(game, player, back);
    return;
  }
}

void PlrCubeClose(KGAMEDATA* game, Unit* player) {
  if (!player) return;
  u32 type = 0, id = 0;
  // The interaction is cleared only if it is with an item; one with an NPC or another player stays
  // open.
  if (SUnitGetInteractTarget(player, &type, &id) && type == UNIT_ITEM) SUnitClearInteractTarget(player);
  if (game) ItemModeRefreshItems(game, player, 0);
  UnitSetUpdateFlags(player, 1);
}

void PlrCubeOnAction(KGAMEDATA* game, Unit* player, i32 action) {
  // Other action numbers are ignored.
  if (action == CUBE_ACTION_CLOSE) PlrCubeClose(game, player);
  else if (action == CUBE_ACTION_TRANSMUTE) PlrCubeTransmute(game, player);
}
