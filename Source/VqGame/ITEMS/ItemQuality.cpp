/*
 * Decides an item's quality and then builds the item to match. ItemsRollDropQuality rolls a drop
 * from the item ratio table and the killer's magic find. ItemsInitQuality takes a given or rolled
 * quality, bends it to the item's rules and runs that quality's set-up; a set-up that fails falls
 * back along a chain ending at normal, and ethereal, socket and automatic prefix steps follow. The
 * item's own seed is put back before each attempt, so the order and number of draws are part of
 * the result. Bits in the game record which unique rows have dropped.
 */
#include "VqGame/ITEMS/ItemQuality.h"

#include <algorithm>
#include "Corbel/Src/ErrorManager.h"
#include <atomic>

#include "Corbel/Src/LogManager.h"
#include "VqCommon/DATATBLS/Affixes.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/ItemTypes.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/QualityItems.h"
#include "VqCommon/DATATBLS/UniqueItems.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemMods.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemTypesIsA.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/ItemGen.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/MONSTER/Monster.h"

namespace {

// One bit for each unique row, 32 to a word. Rows from this number on cannot be recorded, and
// ItemsIsUniqueDropped reports them as dropped.
constexpr i32 kUniqueRows = static_cast<i32>(GAME_UNIQUE_FLAG_WORDS * 32);
constexpr i32 kMagicSource = 0, kUniqueSource = 3;
constexpr i32 kStatMagicFind = 80;

// Gives null for missing tables, a missing row or a type number outside the table;
// ItemsRollDropQuality then returns 0.
const ItemTypesRecord* TypeOfRow(const ItemsRecord* row) {
  const DataTables* t = sgptDataTables;
  if (!t || !row || row->nType < 0 || row->nType >= t->nNumItemTypes) return nullptr;
  return &t->ptItemTypes[row->nType];
}

// A ratio row the tables lack is a data fault: logged once, the item normal.
const ItemRatioRecord* Ratio(i32 classId, u16 version) {
  const ItemRatioRecord* r = DataTablesGetItemRatioRecord(classId, version);
  if (!r) {
    // One flag serves all items, so only the first missing row of the process is logged; the
    // atomic exchange keeps it to one line even if two threads get here together.
    static std::atomic<bool> logged{false};
    if (!logged.exchange(true)) LogPrintf("No item ratio row for item %d (version %u): items drop normal", classId,
                                          version);
  }
  return r;
}

i32 Div(i32 d) { return d == 0 ? 1 : d; }  // a divisor of 0 in the table counts as 1

// Sums and products are made in 64 bits and brought back to 32 here, so an extreme value stops at
// the limit instead of wrapping.
i32 Clamp32(i64 v) { return static_cast<i32>(std::clamp<i64>(v, INT32_MIN, INT32_MAX)); }

// One quality chance of the drop roll: true when the quality is taken.
bool DropChance(SeedRecord* seed, i32 base, i32 divisor, i32 minimum, i32 d, bool magicFind, i32 diminished,
                u16 modifier) {
  // The chance is held in 128ths. With base 400, divisor 2 and d 20, c is (400 - 10) * 128 =
  // 49920; a diminished magic find of 200 halves it to 24960, and a roll under 128 takes the
  // quality, about 1 in 195.
  i64 c = (static_cast<i64>(base) - d / Div(divisor)) * 128;
  if (magicFind && diminished) c = c * 100 / diminished;
  // The minimum limits what magic find can do, but the modifier comes after it and can go lower:
  // 512 halves c, and 1024 brings it to 0, which takes the quality without a draw.
  c = std::max<i64>(c, minimum);
  c = c - (c * modifier) / 1024;
  if (c <= 0) return true;
  return SeedRoll(seed, Clamp32(c)) < 128;
}

SeedRecord* DropSeed(KGAMEDATA* game, Unit* dropper) { return dropper ? &dropper->tSeed : &game->tSeed; }

void ClearAffixes(Unit* item) {
  for (i32 s = 0; s < ITEM_AFFIX_SLOTS; ++s) {
    ITEMSSetPrefix(item, 0, s);
    ITEMSSetSuffix(item, 0, s);
  }
  ITEMSSetRarePrefix(item, 0);
  ITEMSSetRareSuffix(item, 0);
}

// Id 0 stands for no affix, so callers can pass on the result of a pick that found nothing.
void ApplyAffix(Unit* item, i32 id) {
  if (id > 0)
    if (const auto* a = DataTablesGetMagicAffixRecord(id))
      ITEMMODSApplyQualityMods(kMagicSource, nullptr, item, a, 0, 0);
}

// A negative nPrefix asks for no prefix, 0 leaves the choice to the picker, and a positive value
// is handed on as the request. Without a prefix the suffix is tried even when nSuffix is negative,
// since a magic item needs at least one of the two. With neither, the 0 sends the item on to high
// quality.
BOOL SetupMagic(KGAMEDATA* game, Unit* item, ItemCreateParams* p) {
  i32 prefix = 0, suffix = 0;
  if (p->nPrefix >= 0) prefix = ItemsPickAffix(item, game, p->nPrefix > 0, 0, 1, p->nPrefix);
  if (p->nSuffix >= 0 || prefix == 0)
    suffix = ItemsPickAffix(item, game, prefix == 0 || p->nSuffix > 0, 0, 0, std::max(p->nSuffix, 0));
  if (!prefix && !suffix) return 0;
  ITEMSDataSetFlags(item, ITEMFLAG_IDENTIFIED, 0);
  if (prefix) ITEMSSetPrefix(item, static_cast<u16>(prefix), 0);
  if (suffix) ITEMSSetSuffix(item, static_cast<u16>(suffix), 0);
  ApplyAffix(item, prefix);
  ApplyAffix(item, suffix);
  ItemsAddStaffSkills(item, p);
  return 1;
}

// Naming one affix leaves the other empty; naming none tries both, and the suffix pick is told
// whether the prefix came out empty. A miss is only logged, because SetupNormal has no failure to
// report.
void SetupAlwaysMagic(KGAMEDATA* game, Unit* item, ItemCreateParams* p) {
  i32 prefix = 0, suffix = 0;
  if (p->nPrefix > 0) prefix = ItemsPickAffix(item, game, 1, 0, 1, p->nPrefix);
  else if (p->nSuffix <= 0) prefix = ItemsPickAffix(item, game, 0, 0, 1, 0);
  if (p->nSuffix > 0) suffix = ItemsPickAffix(item, game, 1, 0, 0, p->nSuffix);
  else if (p->nPrefix <= 0) suffix = ItemsPickAffix(item, game, prefix == 0, 0, 0, 0);
  if (!prefix && !suffix) {
    // The tables hold no affix for an always-magic item: a data fault.
    LogPrintf("No affix fits always-magic item %u: it stays without one", item->dwClassId);
    return;
  }
  ITEMSDataSetFlags(item, ITEMFLAG_IDENTIFIED, 0);
  if (prefix) ITEMSSetPrefix(item, static_cast<u16>(prefix), 0);
  if (suffix) ITEMSSetSuffix(item, static_cast<u16>(suffix), 0);
  ApplyAffix(item, prefix);
  ApplyAffix(item, suffix);
}

void SocketRoll(KGAMEDATA* game, Unit* item, ItemCreateParams* p);

// The book's row goes into the suffix slot; a negative row leaves the slot at the 0 that
// ClearAffixes put there.
void BooksSuffix(Unit* item) {
  const i32 row = ItemGenGetBookIndex(item, ITEMSIsA(item, 22) ? 1 : 0);
  if (row >= 0) ITEMSSetSuffix(item, static_cast<u16>(row), 0);
}

// The class id of the source unit wins; nFileIndex serves only when there is no source.
void EarFileIndex(Unit* item, ItemCreateParams* p, bool flag) {
  ITEMSSetFileIndex(item, p->hSource ? static_cast<i32>(p->hSource->dwClassId) : p->nFileIndex);
  if (flag) ITEMSDataSetFlags(item, ITEMFLAG_EAR, 1);
}

void SetupNormal(KGAMEDATA* game, Unit* item, ItemCreateParams* p) {
  // Version 0 matches the exact type. Later versions ask ITEMSIsA and the first match wins, so the
  // order of those tests matters for an item that answers to more than one.
  if (ITEMSDataGetVersion(item) == 0) {
    switch (ITEMSGetType(item)) {
      case 13: SetupAlwaysMagic(game, item, p); break;
      case 7: EarFileIndex(item, p, true); break;
      case 40: EarFileIndex(item, p, false); break;
      case 18:
      case 22: BooksSuffix(item); break;
      default:
        ItemsAddStaffSkills(item, p);
        SocketRoll(game, item, p);
        break;
    }
    return;
  }
  if (ITEMSIsA(item, 13)) SetupAlwaysMagic(game, item, p);
  else if (ITEMSIsA(item, 40)) EarFileIndex(item, p, false);
  else if (ITEMSIsA(item, 7)) EarFileIndex(item, p, true);
  else if (ITEMSIsA(item, 22) || ITEMSIsA(item, 18)) BooksSuffix(item);
  if (ITEMSGetStaffMods(item) < 7) ItemsAddStaffSkills(item, p);
}

// A ladder row needs bGameType or bLadder set on the game; other rows pass in any game.
bool LadderAllowed(KGAMEDATA* game, const UniqueItemsRecord* u) {
  return !(u->dwFlags & UNIQUE_LADDER) || game->bGameType || game->bLadder;
}

void MakeUnique(Unit* item, i32 row) {
  ITEMSSetFileIndex(item, row);
  ITEMSDataSetFlags(item, ITEMFLAG_IDENTIFIED, 0);
  ITEMMODSApplyQualityMods(kUniqueSource, nullptr, item, DataTablesGetUniqueItemsRecord(row), 0, 0);
}

// Current and maximum durability are scaled alike and stop at 255: times 5, 30 becomes 150, and 60
// becomes 255 instead of 300.
void TimesDurability(Unit* item, i32 factor) {
  for (const i32 stat : {STATS_DURABILITY, STATS_MAXDURABILITY}) {
    const i64 v = static_cast<i64>(StatsGetUnitBaseStat(item, stat, 0)) * factor;
    StatsSetUnitStat(item, stat, static_cast<i32>(std::min<i64>(v, 255)), 0);
  }
}

// Finds the unique row in one of three ways: the stored row for a restored item, the first fitting
// row for version 0, and a draw weighted by rarity for later versions. A result of 0 sends the
// item down the chain to rare.
BOOL PickUnique(KGAMEDATA* game, Unit* item, ItemCreateParams* p) {
  const DataTables* t = sgptDataTables;
  const u16 format = ITEMSDataGetVersion(item);
  const bool quest = ITEMSGetQuest(item) != 0;
  const u32 code = ITEMSGetCode(item);
  if (format == 0 && ITEMSHasDurability(item)) TimesDurability(item, 5);
  if (p->bRestore) {
    const UniqueItemsRecord* u = DataTablesGetUniqueItemsRecord(p->nFileIndex);
    if (!u) return 0;
    ITEMSSetFileIndex(item, p->nFileIndex);
    // The stored row is kept even when its code differs from the item's, but then its modifiers
    // are left off. Neither the ladder rule nor the dropped bits are asked here, so a unique that
    // has already dropped can still be restored.
    if (u->dwCode == code) MakeUnique(item, p->nFileIndex);
    return 1;
  }
  if (!t || !t->ptUniqueItems) return 0;
  if (format == 0) {
    for (i32 i = 0; i < t->nNumUniqueItems; ++i) {
      const UniqueItemsRecord* u = &t->ptUniqueItems[i];
      if (!(u->dwFlags & UNIQUE_ENABLED) || u->nVersion >= 100 || u->dwCode != code || !LadderAllowed(game, u))
        continue;
      // Quest items may repeat, so the dropped bit does not stop them.
      if (!quest && ItemsIsUniqueDropped(game, i)) continue;
      MakeUnique(item, i);
      return 1;
    }
    return 0;
  }
  const i32 level = std::max(1, p->nItemLevel);
  i32 chosen = -1;
  i64 total = 0;
  i32 candidates = 0;
  // Both passes below share this test, because the weights walked in the second have to add up to
  // the total of the first.
  auto eligible = [&](const UniqueItemsRecord* u) {
    return (u->dwFlags & UNIQUE_ENABLED) && (u->nVersion < 100 || format >= 100) && u->dwCode == code &&
           LadderAllowed(game, u) && u->nLvl <= level;
  };
  for (i32 i = 0; i < t->nNumUniqueItems && chosen < 0; ++i) {
    const UniqueItemsRecord* u = &t->ptUniqueItems[i];
    if (!eligible(u)) continue;
    // A wanted row is given as its number plus one, so 0 asks for none and 5 asks for row 4. If
    // eligible, it ends the search and no draw is made.
    if (i == p->nFileIndex - 1) chosen = i;
    total += std::max<i32>(1, u->nRarity);
    ++candidates;
  }
  if (chosen < 0 && candidates) {
    i64 r = SeedRollRange(ITEMSDataGetHRand(item), 0, static_cast<i32>(std::min<i64>(total, INT32_MAX)));
    for (i32 i = 0; i < t->nNumUniqueItems; ++i) {
      const UniqueItemsRecord* u = &t->ptUniqueItems[i];
      if (!eligible(u)) continue;
      // Each row takes a stretch of the roll as wide as its rarity. With rarities 3 and 1, rolls 0
      // to 2 drop below zero at the first row, while 3 is left at 0 there and reaches -1 at the
      // second.
      r -= std::max<i32>(1, u->nRarity);
      if (r < 0) {
        chosen = i;
        break;
      }
    }
  }
  if (chosen < 0) {
    // A unique-only item should not fall to a lower quality, so it counts as done, with the file
    // index of -1 that RunSetup gave it and no unique modifiers.
    if (ITEMSIsUniqueOnly(item)) return 1;
    ITEMSSetFileIndex(item, -1);
    return 0;
  }
  if ((!quest && ItemsIsUniqueDropped(game, chosen)) || t->ptUniqueItems[chosen].dwCode != code) {
    ITEMSSetFileIndex(item, -1);
    return 0;
  }
  ITEMSSetFileIndex(item, chosen);
  // The marking reads the row from the item's file index, so the index is set first and taken back
  // when the mark is refused.
  if (!ItemsMarkUniqueDropped(game, item)) {
    ITEMSSetFileIndex(item, -1);
    return 0;
  }
  MakeUnique(item, chosen);
  return 1;
}

void SocketRoll(KGAMEDATA* game, Unit* item, ItemCreateParams* p) {
  const ItemsRecord* row = ITEMSGetItemsRecord(item);
  if (ITEMSGetQuality(item) < ITEM_QUALITY_NORMAL || !row || !row->nHasinv || ITEMSIsStackable(item)) return;
  i32 n = ITEMSGetMaxSockets(item);
  if (n <= 0) return;
  // The difficulty caps the count: an item with room for 5 sockets gets at most 3 on difficulty 0,
  // at most 4 on 1, and up to 5 above that.
  n = std::min(n, game->bDifficulty == 0 ? 3 : game->bDifficulty == 1 ? 4 : 6);
  const u16 format = ITEMSDataGetVersion(item);
  if (format < 100 && ITEMSGetType(item) == 3) return;
  // Drawn before the create flags are read, so those flags do not shift the item's later draws.
  // The no-sockets flag is tested first and beats both the sockets flag and the stored state of a
  // restored item.
  u32 r = SeedRoll(ITEMSDataGetHRand(item), 100);
  if (p->dwCreateFlags & ITEM_CREATE_NO_SOCKETS) return;
  if (p->dwCreateFlags & ITEM_CREATE_SOCKETS) r = 0;
  // A restored item keeps the sockets it had: the roll is still drawn.
  const bool socketed = p->bRestore ? (p->dwItemFlags & ITEMFLAG_SOCKETED) != 0 : r < 33;
  if (!socketed) return;
  ITEMSDataSetFlags(item, ITEMFLAG_SOCKETED, 1);
  i32 count;
  // The count comes from the start seed, not from the roll, so the same seed and cap give the same
  // count again: start seed 1000 with a cap of 3 gives 1000 % 3 + 1 = 2.
  if (format >= 1) count = static_cast<i32>(ITEMSDataGetStartSeed(item) % static_cast<u32>(n)) + 1;
  else count = std::min(n, ITEMSGetType(item) == 37 ? 2 : 3);
  ITEMSRestoreSocketCount(item, count);
}

void EtherealRoll(Unit* item, ItemCreateParams* p) {
  if (p->dwCreateFlags & ITEM_CREATE_NEVER_ETHEREAL) return;
  const bool kind = ITEMSIsA(item, ITEMTYPE_WEAPON_TYPE) || ITEMSIsA(item, 50);
  const i32 q = ITEMSGetQuality(item);
  // These items leave before the draw, so their seed does not advance here.
  if (!kind || !ITEMSHasDurability(item) || q == ITEM_QUALITY_LOW || q == ITEM_QUALITY_SET || ITEMSGetQuest(item))
    return;
  const u32 r = SeedRoll(ITEMSDataGetHRand(item), 100);
  // A restored item is ethereal as it was stored; the roll is still drawn.
  const bool ethereal = p->bRestore ? (p->dwItemFlags & ITEMFLAG_ETHEREAL) != 0
                                    : r < 5 || (p->dwCreateFlags & ITEM_CREATE_ETHEREAL);
  if (!ethereal) return;
  ITEMMODSApplyEthereal(item);
  if (ITEMSHasDurability(item)) {
    // Half the maximum plus one, in whole numbers: 40 becomes 21, and a maximum of 1 stays 1
    // instead of falling to 0.
    const i32 m = StatsGetUnitBaseStat(item, STATS_MAXDURABILITY, 0) / 2 + 1;
    StatsSetUnitStat(item, STATS_MAXDURABILITY, m, 0);
    StatsSetUnitStat(item, STATS_DURABILITY, m, 0);
  }
}

// Runs quality q's set-up; false when it failed and the chain falls back.
bool RunSetup(KGAMEDATA* game, Unit* item, ItemCreateParams* p, i32 q) {
  switch (q) {
    case ITEM_QUALITY_LOW: return ItemsSetupLowQuality(item, game, p) != 0;
    case ITEM_QUALITY_NORMAL: SetupNormal(game, item, p); return true;
    // For high, set and unique the file index is cleared before the pick, so a pick that finds
    // nothing leaves no earlier row behind.
    case ITEM_QUALITY_HIGH: ITEMSSetFileIndex(item, -1); return ItemsSetupSuperior(item, game, p) != 0;
    case ITEM_QUALITY_MAGIC: return SetupMagic(game, item, p) != 0;
    case ITEM_QUALITY_SET: ITEMSSetFileIndex(item, -1); return ItemsPickSet(item, game, p) != 0;
    case ITEM_QUALITY_RARE:
      ITEMSSetRarePrefix(item, 0);
      ITEMSSetRareSuffix(item, 0);
      return ItemsSetupRare(item, game, p) != 0;
    case ITEM_QUALITY_UNIQUE: ITEMSSetFileIndex(item, -1); return PickUnique(game, item, p) != 0;
    case ITEM_QUALITY_CRAFTED:
      ITEMSSetRarePrefix(item, 0);
      ITEMSSetRareSuffix(item, 0);
      return ItemsSetupCrafted(item, game, p) != 0;
    case ITEM_QUALITY_TEMPERED:
      ITEMSSetRarePrefix(item, 0);
      ITEMSSetRareSuffix(item, 0);
      return ItemsPickRareNames(item) != 0;
    default: return false;
  }
}

// The quality the chain falls back to from q; 0 at the end of the chain.
i32 FallBack(i32 q) {
  // A failed unique can pass through rare, magic and high before normal; a failed set joins at
  // magic. Normal has no successor because its set-up does not fail.
  switch (q) {
    case ITEM_QUALITY_LOW:
    case ITEM_QUALITY_HIGH:
    case ITEM_QUALITY_CRAFTED:
    case ITEM_QUALITY_TEMPERED: return ITEM_QUALITY_NORMAL;
    case ITEM_QUALITY_MAGIC: return ITEM_QUALITY_HIGH;
    case ITEM_QUALITY_SET:
    case ITEM_QUALITY_RARE: return ITEM_QUALITY_MAGIC;
    case ITEM_QUALITY_UNIQUE: return ITEM_QUALITY_RARE;
    default: return 0;
  }
}

}  // namespace

// Up to 110 the value is unchanged. Above that, the part over 100 is bent toward k, so the result
// stays below k + 100. With k 250, 200 gives 100 * 250 / 350 + 100 = 171, and 300 gives 211.
i32 ItemsDiminish(i32 x, i32 k) {
  if (x < 111) return x;
  const i64 over = static_cast<i64>(x) - 100;
  return static_cast<i32>(over * k / (over + k) + 100);
}

// A monster with an owner adds the owner's magic find to its own, so a kill by a follower profits
// from its owner. Units that are neither player nor monster count as 0.
i32 ItemsGetMagicFind(Unit* unit) {
  if (!unit || (unit->eType != UNIT_PLAYER && unit->eType != UNIT_MONSTER)) return 0;
  i64 mf = StatsGetUnitStat(unit, kStatMagicFind, 0);
  if (unit->eType == UNIT_MONSTER && unit->pGame)
    if (Unit* owner = AiGeneralGetOwner(unit->pGame, unit)) mf += StatsGetUnitStat(owner, kStatMagicFind, 0);
  return Clamp32(mf);
}

// Row 70 is bit 6 of word 2. A row outside the bits counts as dropped, which stops a non-quest
// unique that could not be recorded.
BOOL ItemsIsUniqueDropped(KGAMEDATA* game, i32 row) {
  if (row < 0 || row >= kUniqueRows) return 1;
  return (game->dwUniqueDropped[row >> 5] >> (row & 31)) & 1u;
}

// Gives 0 when the item's row has already dropped. Rows without a limit succeed without being
// recorded; a quest item sets its bit but is not stopped by it.
BOOL ItemsMarkUniqueDropped(KGAMEDATA* game, Unit* item) {
  const i32 row = ITEMSGetFileIndex(item);
  const UniqueItemsRecord* u = DataTablesGetUniqueItemsRecord(row);
  if (u && (u->dwFlags & UNIQUE_NOLIMIT)) return 1;
  const bool quest = ITEMSGetQuest(item) != 0;
  if (!quest && ItemsIsUniqueDropped(game, row)) return 0;
  if (row >= 0 && row < kUniqueRows) game->dwUniqueDropped[row >> 5] |= 1u << (row & 31);
  return 1;
}

// Tries unique, set, rare, magic, high and normal in that order and stops at the first one taken,
// so each chance applies only to what the earlier ones left over. Returns 0 for an item without a
// row or a valid type.
i32 ItemsRollDropQuality(i32 classId, i32 itemLevel, KGAMEDATA* game, Unit* dropper, Unit* killer,
                         const u16* modifiers) {
  static constexpr u16 kNone[ITEM_DROP_MODIFIERS] = {};
  const u16* m = modifiers ? modifiers : kNone;
  const ItemsRecord* row = DataTablesGetItemsRecord(classId);
  const ItemTypesRecord* type = TypeOfRow(row);
  if (!row || !type) return 0;
  const i32 d = itemLevel - row->nLevel;
  // These three results are settled by the tables alone and draw nothing from the seed. Their
  // order counts: a normal-only type stays normal even if the row says unique.
  if (type->nNormal) return ITEM_QUALITY_NORMAL;
  if (row->nUnique) return ITEM_QUALITY_UNIQUE;
  if (type->nMagic && row->nQuest) return ITEM_QUALITY_UNIQUE;
  const ItemRatioRecord* r = Ratio(classId, 100);
  if (!r) return ITEM_QUALITY_NORMAL;
  SeedRecord* seed = DropSeed(game, dropper);
  const i32 mf = ItemsGetMagicFind(killer);
  // f divides the chance as a percentage, so this test keeps it at 1 or more. At -100 or less the
  // unique to magic chances are skipped and the roll starts at high quality.
  if (mf > -100) {
    const bool on = mf != 0;
    const i32 f = mf + 100;
    if (DropChance(seed, r->nUnique, r->nUniqueDivisor, r->nUniqueMin, d, on, ItemsDiminish(f, 250),
                   m[ITEM_MOD_UNIQUE]))
      return ITEM_QUALITY_UNIQUE;
    if (DropChance(seed, r->nSet, r->nSetDivisor, r->nSetMin, d, on, ItemsDiminish(f, 500), m[ITEM_MOD_SET]))
      return ITEM_QUALITY_SET;
    if (type->nRare &&
        DropChance(seed, r->nRare, r->nRareDivisor, r->nRareMin, d, on, ItemsDiminish(f, 600), m[ITEM_MOD_RARE]))
      return ITEM_QUALITY_RARE;
    if (type->nMagic) return ITEM_QUALITY_MAGIC;
    // Magic alone uses magic find undiminished: 200 counts as the full 300 percent here, where the
    // unique roll gets 211.
    if (DropChance(seed, r->nMagic, r->nMagicDivisor, r->nMagicMin, d, on, f, m[ITEM_MOD_MAGIC]))
      return ITEM_QUALITY_MAGIC;
  }
  // Magic find and the modifiers play no part from here on. When both rolls miss, low quality is
  // what remains.
  const i64 hi = (static_cast<i64>(r->nHiQuality) - d / Div(r->nHiQualityDivisor)) * 128;
  if (hi <= 0 || SeedRoll(seed, Clamp32(hi)) < 128) return ITEM_QUALITY_HIGH;
  const i64 normal = (static_cast<i64>(r->nNormal) - d / Div(r->nNormalDivisor)) * 128;
  if (normal <= 0 || SeedRoll(seed, Clamp32(normal)) < 128) return ITEM_QUALITY_NORMAL;
  return ITEM_QUALITY_LOW;
}

// Draws from the item's own seed and ignores magic find, unlike the drop roll. From version 1 on,
// a given quality is returned at once; version 0 still rolls, and ItemsInitQuality then puts the
// given quality in place of the result.
i32 ItemsRollQuality(Unit* item, ItemCreateParams* params) {
  const u16 format = ITEMSDataGetVersion(item);
  if (format >= 1 && params->nQuality) return params->nQuality;
  if (!item->pGame) ERROR_HALT(__LINE__);
  const ItemsRecord* row = ITEMSGetItemsRecord(item);
  if (!row) ERROR_HALT(__LINE__);
  const ItemRatioRecord* r = Ratio(static_cast<i32>(item->dwClassId), format >= 1 ? 100 : 0);
  if (!r) return ITEM_QUALITY_NORMAL;
  if (row->nQuest) return ITEM_QUALITY_NORMAL;
  i32 level;
  if (format >= 1) level = ITEMSGetType(item) == 52 ? 1 : std::max(1, params->nItemLevel - row->nLevel);
  else level = params->nItemLevel;
  struct Chance {
    i32 quality, base, divisor;
  };
  const Chance chances[] = {
      {ITEM_QUALITY_UNIQUE, r->nUnique, r->nUniqueDivisor}, {ITEM_QUALITY_RARE, r->nRare, r->nRareDivisor},
      {ITEM_QUALITY_SET, r->nSet, r->nSetDivisor},          {ITEM_QUALITY_MAGIC, r->nMagic, r->nMagicDivisor},
      {ITEM_QUALITY_HIGH, r->nHiQuality, r->nHiQualityDivisor}, {ITEM_QUALITY_NORMAL, r->nNormal, r->nNormalDivisor},
  };
  SeedRecord* seed = ITEMSDataGetHRand(item);
  for (const Chance& c : chances) {
    i64 v;
    if (format >= 1) {
      // Base 400, divisor 4 and level 40 give 400 - 10 = 390, and only a roll of 0 takes the
      // quality. A value of 0 or less takes it without a draw.
      v = static_cast<i64>(c.base) - level / Div(c.divisor);
      if (v <= 0) return c.quality;
    } else {
      // Version 0 leaves out the divisor for set and the qualities numbered above it, so base 400
      // and level 40 give 360. It also raises v to at least 1, so a draw is made for each quality
      // tried.
      const bool top = c.quality >= ITEM_QUALITY_SET;
      v = top ? static_cast<i64>(c.base) - level : static_cast<i64>(c.base) - level / Div(c.divisor);
      if (v <= 0) v = 1;
    }
    if (SeedRoll(seed, Clamp32(v)) == 0) return c.quality;
  }
  return (params->dwCreateFlags & ITEM_CREATE_SUPERIOR_FLOOR) ? ITEM_QUALITY_HIGH : ITEM_QUALITY_LOW;
}

i32 ItemsInitQuality(KGAMEDATA* game, Unit* item, ItemCreateParams* params) {
  if (!ITEMSGetItemData(item) || !ITEMSGetItemsRecord(item) || !params) return 0;
  const ItemsRecord* row = ITEMSGetItemsRecord(item);
  ITEMSSetAutoAffix(item, 0);
  ClearAffixes(item);
  // The quality roll draws from a copy of the seed, so that an item re-made
  // with its quality given rolls its set-up from the same state.
  SeedRecord* seed = ITEMSDataGetHRand(item);
  const SeedRecord before = *seed;
  i32 q = ItemsRollQuality(item, params);
  *seed = before;
  // The overrides run in order and a later one wins: a given quality replaces the rolled one, a
  // magic-only item is lifted to magic or, for a quest item, unique, rare turns into magic where
  // rare is not allowed, a unique row forces unique, and a normal-only item overrules them all.
  if (params->nQuality) q = params->nQuality;
  if (ITEMSIsMagicOnly(item)) q = row->nQuest ? ITEM_QUALITY_UNIQUE : std::max<i32>(q, ITEM_QUALITY_MAGIC);
  if (!ITEMSCanBeRare(item) && q == ITEM_QUALITY_RARE) q = ITEM_QUALITY_MAGIC;
  if (row->nUnique) q = ITEM_QUALITY_UNIQUE;
  if (ITEMSIsNormalOnly(item)) q = ITEM_QUALITY_NORMAL;
  if (q < ITEM_QUALITY_LOW || q > ITEM_QUALITY_TEMPERED) return 0;
  ITEMSSetQuality(item, q);
  // Each new attempt starts with cleared affixes, no file index and the first seed state, so the
  // picks and draws of the failed one do not carry over. The quality reached is written back to
  // params, where the caller can read it.
  while (!RunSetup(game, item, params, q)) {
    const u16 format = ITEMSDataGetVersion(item);
    // The extra durability outlasts the fallback: a failed set goes on to magic with double
    // durability, and a failed unique to rare with triple, each stopping at 255.
    if (q == ITEM_QUALITY_SET && format >= 1 && ITEMSHasDurability(item)) TimesDurability(item, 2);
    if (q == ITEM_QUALITY_UNIQUE && format >= 1 && ITEMSHasDurability(item)) TimesDurability(item, 3);
    q = FallBack(q);
    if (!q) break;
    ClearAffixes(item);
    ITEMSSetFileIndex(item, -1);
    *seed = before;
    ITEMSSetQuality(item, q);
    params->nQuality = q;
  }
  const u16 format = ITEMSDataGetVersion(item);
  q = ITEMSGetQuality(item);
  // Both rolls continue the item's seed from where the set-up left it, so swapping them would
  // change the outcome of each.
  if (format >= 100) EtherealRoll(item, params);
  if (q <= ITEM_QUALITY_HIGH) SocketRoll(game, item, params);
  // Set and unique items get no automatic prefix. When the pick returns 0, the slot keeps the 0
  // written at the start.
  if (format >= 100 && q != ITEM_QUALITY_SET && q != ITEM_QUALITY_UNIQUE && row->nAutoPrefix) {
    const i32 id = ItemsPickAutoAffix(item, game, 1, 0, row->nAutoPrefix, 0, 1);
    if (id) {
      ITEMSSetAutoAffix(item, static_cast<u16>(id));
      ApplyAffix(item, id);
    }
  }
  return 1;
}
