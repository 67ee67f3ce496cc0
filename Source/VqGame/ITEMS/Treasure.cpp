/*
 * Turns treasure classes, gold amounts, item codes and ears into items lying on the ground. A
 * class walk starts in ItemsDropTreasureClass, which keeps its own stack of frames instead of
 * recursing and sends each item it picks through ItemsDropItem; that finds a free square, fills
 * the creation params and creates the item in place. Gold and ears take another path: the square
 * is found first, the item is made in cursor mode, and only then is it placed. The walk draws from
 * the dropper's seed, or the game's without a dropper, so adding, removing or reordering a roll
 * changes what follows from the same seed.
 */
#include "VqGame/ITEMS/Treasure.h"

#include <algorithm>
#include "Corbel/Src/ErrorManager.h"
#include <atomic>
#include <cmath>

#include "Corbel/Src/LogManager.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/TreasureClass.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemTypesIsA.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/ItemQuality.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/UNIT/Party.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

// Stays below the i32 limit of 2147483647, so an amount clamped to it in 64 bits can be cast back
// for the gold stat.
constexpr i32 kMaxGoldPile = 2000000000;
constexpr i32 kGoldType = 4;
constexpr u16 kNoItem = 0xFFFF;
constexpr u16 kDropMask = 0x3E01, kDropFieldMask = 0x801;
constexpr i32 kMonsterClass391 = 391;
constexpr i32 kStatGoldFind = 79;
constexpr i32 kStatPlayerCap = 100;
// Counted over a whole walk, not per class: the first ten throwable picks of a classic game are
// picked again, and from the eleventh on the item is replaced.
constexpr i32 kThrowableRefusals = 10;
constexpr i32 kMaxParty = 8;
constexpr i32 kGoldPileRoom = 32;
// Classes entered by one walk: a class that names itself with one pick
// replaces its own frame without end.
constexpr i32 kMaxClassSteps = 65536;
constexpr i32 kNoMonsterLevelFlagA = 2, kNoMonsterLevelFlagB = 6;

// One class being walked. The modifiers start as the larger of the class's own and those of the
// class that led to it, so a bonus set high in a tree reaches the items below.
struct Frame {
  const TreasureClass* tc;
  i32 picks;
  u16 mods[ITEM_DROP_MODIFIERS];
};

i64 ClampGold(i64 v) { return std::clamp<i64>(v, 0, kMaxGoldPile); }

// The result points into the unit or the game, so rolls made through it advance that owner's seed.
SeedRecord* SeedOf(KGAMEDATA* game, Unit* unit) { return unit ? &unit->tSeed : &game->tSeed; }

// For log lines only; the subtraction has meaning only while the class lies in the loaded table.
i32 ClassNumber(const TreasureClass* tc) {
  const DataTables* t = sgptDataTables;
  return t && t->ptTreasureClass ? static_cast<i32>(tc - t->ptTreasureClass) : -1;
}

// Players of the killer's party alive in its level; a killer that is no
// player (nor a monster owned by one) counts 1.
i32 PartyPlayers(KGAMEDATA* game, Unit* killer) {
  Unit* player = killer;
  if (killer && killer->eType == UNIT_MONSTER) player = AiGeneralGetOwner(game, killer);
  if (!player || player->eType != UNIT_PLAYER) return 1;
  const u16 party = PartyGetIdOfUnit(game, player);
  if (party == 0xFFFF) return 1;
  struct Count {
    KGAMEDATA* game;
    u16 party;
    i32 level;
    // A killer without a room gets level -1, and the clamp at the end lifts a count of zero to 1.
    i32 n;
  } c{game, party, UnitGetRoom(player) ? DungeonGetLevelId(UnitGetRoom(player)) : -1, 0};
  GameForEachPlayer(
      game,
      [](KGAMEDATA* g, Unit* p, void* arg) -> i32 {
        auto* k = static_cast<Count*>(arg);
        GameRoom* room = UnitGetRoom(p);
        // The killer passes the same test as the others, so a dead killer is not counted.
        if (!SUnitIsDead(p) && PartyGetIdOfUnit(g, p) == k->party && room && DungeonGetLevelId(room) == k->level)
          ++k->n;
        return 0;
      },
      &c);
  return std::clamp(c.n, 1, kMaxParty);
}

i32 SourceLevel(KGAMEDATA* game, Unit* unit) {
  GameRoom* room = unit ? UnitGetRoom(unit) : nullptr;
  i32 level = 1;
  // Monsters give their full level stat but players their base one, and other units take the
  // monster level of the area they stand in.
  if (unit && unit->eType == UNIT_MONSTER) level = StatsGetUnitStat(unit, STATS_LEVEL, 0);
  else if (unit && unit->eType == UNIT_PLAYER) level = StatsGetUnitBaseStat(unit, STATS_LEVEL, 0);
  else if (room) level = DataTablesGetLevelMonsterLevel(DungeonGetLevelId(room), game->bDifficulty, game->bExpansion);
  return std::max(level, 1);
}

// The entry whose start is the largest not above v (classic: expansion-only
// entries skipped, the last usable one past the end); null for none.
const TreasureClassEntry* PickEntry(const TreasureClass* tc, u32 v, bool expansion) {
  if (tc->nEntries <= 0 || !tc->pEntries) return nullptr;
  if (expansion) {
    // The binary search needs the entries in rising order of dwStart. With starts 0, 10 and 25 and
    // v = 12, the middle entry fits, the last does not, and entry 1 is returned.
    i32 lo = 0, hi = tc->nEntries - 1, found = -1;
    while (lo <= hi) {
      const i32 mid = (lo + hi) / 2;
      if (tc->pEntries[mid].dwStart <= v) {
        found = mid;
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    return found >= 0 ? &tc->pEntries[found] : nullptr;
  }
  // Classic starts count the usable entries only, so skipped ones must not become the result; a v
  // below the first usable start gives null.
  const TreasureClassEntry* last = nullptr;
  for (i32 i = 0; i < tc->nEntries; ++i) {
    const TreasureClassEntry* e = &tc->pEntries[i];
    if (e->wFlags & TREASURE_EXPANSION) continue;
    if (e->dwClassicStart > v) return last ? last : nullptr;
    last = e;
  }
  return last;
}

void LogOnce(std::atomic<bool>& flag, const char* text) {
  // The exchange lets exactly one caller see false, even when several threads arrive together.
  if (!flag.exchange(true)) LogPrintf("%s", text);
}

i32 GoldRow() {
  const i32 row = DataTablesGetItemsIndexFromCode(ItemCode("gld "));
  static std::atomic<bool> logged{false};
  if (row < 0) LogOnce(logged, "The items table has no gold row: no gold drops");
  return row;
}

// The room or one of its neighbours that holds the square; null for none.
GameRoom* RoomAroundHolding(GameRoom* room, i32 x, i32 y) {
  GameRoom** rooms = nullptr;
  u32 n = 0;
  DungeonGetAdjacentRooms(room, &rooms, &n);
  for (u32 i = 0; i < n; ++i) {
    const RoomCoords& c = rooms[i]->tRoomCoords;
    // The far edges are exclusive: a room at 100 with size 40 holds 100 to 139, so a square on a
    // shared border belongs to one room.
    if (x >= c.nGameX && x < c.nGameX + c.nSizeGameX && y >= c.nGameY && y < c.nGameY + c.nSizeGameY) return rooms[i];
  }
  return nullptr;
}

// Counts the item even without an array. It does not check the capacity, so the caller has to stop
// once the count reaches its maximum.
void Store(Unit** out, i32* count, Unit* item) {
  if (out) out[*count] = item;
  ++*count;
}

}  // namespace

// Shrinks the no-drop weight as if all p players had to roll nothing: the chance r becomes r to
// the power p, turned back into a weight against total. With noDrop 100, total 100 and p = 2, r is
// 0.5, q is 0.25 and the weight is 33, and 33 of 133 is about a quarter.
i64 TreasureNoDropWeight(i32 noDrop, i32 total, i32 partyPlayers, i32 scalingPlayers, i32 monsterCap) {
  if (noDrop <= 0) return std::max(noDrop, 0);
  i32 p = std::clamp(partyPlayers, 1, kMaxParty);
  // Players beyond the party count half, rounded down: a party of 2 with 7 scaling players gives 2
  // + 5 / 2 = 4.
  p = p + (scalingPlayers - p) / 2;
  // A cap of 0 means no cap, while a negative one acts as 1.
  if (monsterCap != 0) p = std::min(p, std::max(1, monsterCap));
  if (p <= 1) return noDrop;
  const double r = static_cast<double>(noDrop) / (static_cast<double>(noDrop) + total);
  const double q = std::pow(r, p);
  // With a total of 0 the ratio is 1, and the division below would be by zero.
  if (1.0 - q == 0.0) return 0;
  return static_cast<i64>(std::floor(q * total / (1.0 - q)));
}

GameRoom* ItemsFindDropCoord(GameRoom* room, WorldPoint* point, WorldPoint* out, i32 size, BOOL anyRoom) {
  if (!room || !point) return nullptr;
  // Works on a copy, so point and out may be the same variable, as the gold and ear drops pass
  // them; out is written only on success.
  WorldPoint at = *point;
  const WorldPoint origin = *point;
  GameRoom* found = anyRoom ? CollisionFindFreeCoord(room, &at, size, kDropMask, 0)
                            : CollisionFindFreeCoordWithCallback(room, &at, &origin, size, kDropMask, kDropFieldMask, 0);
  if (found && out) *out = at;
  return found;
}

Unit* ItemsDropItem(i32 classId, Unit* dropper, KGAMEDATA* game, i32 quality, i32 fileIndex, u32 createFlags) {
  if (classId < 0 || !game || !dropper) return nullptr;
  GameRoom* home = UnitGetRoom(dropper);
  if (!home) return nullptr;
  // The search starts a little away from the dropper. When no room around holds that square, it
  // starts from the dropper's own square and room instead.
  WorldPoint p{UnitGetX(dropper) + 2, UnitGetY(dropper) + 3};
  GameRoom* near = RoomAroundHolding(home, p.nX, p.nY);
  if (!near) p = {UnitGetX(dropper), UnitGetY(dropper)};
  WorldPoint at{};
  GameRoom* room = ItemsFindDropCoord(near ? near : home, &p, &at, 1, 0);
  if (!room) return nullptr;
  ItemCreateParams params{};
  params.hSource = dropper;
  params.hGame = game;
  params.nClassId = classId;
  params.wItemFormat = ItemsGetGameFormat(game);
  params.nMode = ITEM_MODE_ON_GROUND;
  params.nX = at.nX;
  params.nY = at.nY;
  params.hRoom = room;
  params.wCreateFlags = SUNIT_CREATE_PLACE;
  params.nQuality = quality;
  params.nFileIndex = fileIndex;
  params.nItemLevel = SourceLevel(game, dropper);
  params.dwCreateFlags = createFlags;
  // Added to the flags the caller passed, not in place of them.
  if (dropper->eType == UNIT_MONSTER && static_cast<i32>(dropper->dwClassId) == kMonsterClass391)
    params.dwCreateFlags |= ITEM_CREATE_FROM_391;
  Unit* item = ItemsCreateItem(game, &params, 0);
  if (item) ItemsSetGroundExpiry(item, ItemsGetGroundExpiry(game, item));
  return item;
}

void ItemsDropTreasureClassForUnit(KGAMEDATA* game, Unit* dropper, Unit* killer, i32 index, i32 quality,
                                   i32 itemLevel, BOOL ignoreNoDrop, Unit** out, i32* outCount, i32 max) {
  // Level 0 is passed on unless an expansion monster above the lowest difficulty carries neither
  // flag; only then does its own level take part in choosing the class.
  i32 level = 0;
  if (game && game->bExpansion && game->bDifficulty > 0 && dropper && dropper->eType == UNIT_MONSTER) {
    const i32 cls = static_cast<i32>(dropper->dwClassId);
    if (!DataTablesMonStatsHasFlag(cls, kNoMonsterLevelFlagA) && !DataTablesMonStatsHasFlag(cls, kNoMonsterLevelFlagB))
      level = StatsGetUnitStat(dropper, STATS_LEVEL, 0);
  }
  // The range check comes before the cast, as an index of 65536 would otherwise wrap to class 0.
  const TreasureClass* tc = index >= 0 && index <= 0xFFFF ? DataTablesGetTreasureClass(static_cast<u16>(index), level)
                                                         : nullptr;
  if (!tc) {
    if (outCount) *outCount = 0;
    return;
  }
  ItemsDropTreasureClass(game, dropper, killer, tc, quality, itemLevel, ignoreNoDrop, out, outCount, max);
}

// Walks the class tree depth first until the stack is empty or max items exist. The top frame
// spends one pick per round: it drops nothing, enters a class or makes an item. A missing game or
// class, or an array with a max of 0, halts; without an array, a max of 0 or less becomes the
// default.
void ItemsDropTreasureClass(KGAMEDATA* game, Unit* dropper, Unit* killer, const TreasureClass* treasure,
                            i32 quality, i32 itemLevel, BOOL ignoreNoDrop, Unit** out, i32* outCount, i32 max) {
  if (!game || !treasure) ERROR_HALT(__LINE__);
  if (out && max == 0) ERROR_HALT(__LINE__);
  if (!out && max <= 0) max = TREASURE_DEFAULT_MAX;
  i32 local = 0;
  i32* count = outCount ? outCount : &local;
  *count = 0;
  const bool expansion = game->bExpansion != 0;
  SeedRecord* seed = SeedOf(game, dropper);
  Frame stack[TREASURE_WALK_FRAMES];
  i32 top = 0;
  auto setFrame = [](Frame* f, const TreasureClass* tc, const u16* parentMods) {
    f->tc = tc;
    // A class with 0 picks still picks once, and negative picks count by their size.
    f->picks = std::max(1, std::abs(tc->nPicks));
    for (i32 m = 0; m < ITEM_DROP_MODIFIERS; ++m) {
      const u16 own = static_cast<u16>(std::max<i16>(tc->anQuality[m], 0));
      f->mods[m] = parentMods ? std::max(parentMods[m], own) : own;
    }
  };
  setFrame(&stack[0], treasure, nullptr);
  i32 throwableRefusals = 0, classSteps = 0;
  // For a monster the value is raised to at least 1 below, so a stat of 0 leaves the no-drop
  // weight unscaled. Only other droppers pass 0, which means no cap.
  const i32 monsterCap = dropper && dropper->eType == UNIT_MONSTER ? StatsGetUnitStat(dropper, kStatPlayerCap, 0) : 0;
  while (top >= 0) {
    Frame* f = &stack[top];
    const TreasureClass* tc = f->tc;
    const u32 total = expansion ? tc->dwTotal : tc->dwClassicTotal;
    if (f->picks <= 0 || total == 0) {
      --top;
      continue;
    }
    u32 v;
    // Negative picks walk the entries in order without rolling or a no-drop chance. With -3 picks,
    // v runs 0, 1, 2, so entries of weight 1 and 2 give the first once and the second twice; past
    // the total the class ends.
    if (tc->nPicks < 0) {
      const i32 i = std::abs(tc->nPicks) - f->picks;
      if (static_cast<u32>(i) >= total) {
        --top;
        continue;
      }
      v = static_cast<u32>(i);
    } else {
      i64 noDrop = 0;
      if (tc->nNoDrop)
        noDrop = TreasureNoDropWeight(tc->nNoDrop, static_cast<i32>(std::min<u32>(total, INT32_MAX)),
                                      PartyPlayers(game, killer), PlayerCountForScaling(game),
                                      dropper && dropper->eType == UNIT_MONSTER ? std::max(1, monsterCap) : 0);
      // No-drop takes the low end of the range. With noDrop 40 and total 60, rolls 0 to 39 drop
      // nothing and 40 to 99 become v 0 to 59.
      const i64 range = ignoreNoDrop ? total : static_cast<i64>(total) + noDrop;
      const i64 roll = range > 0 ? SeedRoll(seed, static_cast<i32>(std::min<i64>(range, INT32_MAX))) : 0;
      if (!ignoreNoDrop && roll < noDrop) {
        --f->picks;
        continue;
      }
      v = static_cast<u32>(ignoreNoDrop ? roll : roll - noDrop);
    }
    // Spent before the entry is looked at, so an entry that yields nothing still uses up its pick
    // and the loop moves towards its end.
    --f->picks;
    const TreasureClassEntry* e = PickEntry(tc, v, expansion);
    if (!e) continue;
    if (e->wFlags & TREASURE_CLASS) {
      const TreasureClass* sub = DataTablesGetTreasureClass(e->wItem, 0);
      if (!sub) continue;
      // Counted over the whole walk. Stopping here keeps the items already dropped and their
      // count.
      if (++classSteps > kMaxClassSteps) {
        LogPrintf("Treasure class %d: the walk entered %d classes and stops", ClassNumber(sub), kMaxClassSteps);
        return;
      }
      // A class entered on the last pick takes over the finished frame, so a chain of such classes
      // needs no more stack; otherwise the parent waits below with its remaining picks.
      const i32 at = f->picks > 0 ? top + 1 : top;
      if (at >= TREASURE_WALK_FRAMES) {
        LogPrintf("Treasure class %d nests %d classes deep: its walk stops", ClassNumber(sub), TREASURE_WALK_FRAMES);
        return;
      }
      // Copied because the frame being filled may be the one the modifiers come from.
      u16 parent[ITEM_DROP_MODIFIERS];
      std::copy(f->mods, f->mods + ITEM_DROP_MODIFIERS, parent);
      setFrame(&stack[at], sub, parent);
      top = at;
      continue;
    }
    if (e->wItem == kNoItem) continue;
    i32 classId = e->wItem;
    const ItemsRecord* row = DataTablesGetItemsRecord(classId);
    // Rows of version 100 and up do not drop in a classic game, and the pick is lost.
    if (!row || (!expansion && row->nVersion >= 100)) continue;
    for (i32 m = 0; m < ITEM_DROP_MODIFIERS; ++m)
      f->mods[m] = std::max<u16>(f->mods[m], static_cast<u16>(std::max<i16>(e->anMods[m], 0)));
    i32 q = quality, fileIndex = 0;
    // A named unique or set row overrides the caller's quality. The row is passed plus one, since
    // 0 asks for no particular row: row 0 goes as 1.
    if (e->wFlags & TREASURE_UNIQUE) {
      q = ITEM_QUALITY_UNIQUE;
      fileIndex = e->nRow + 1;
    } else if (e->wFlags & TREASURE_SET) {
      q = ITEM_QUALITY_SET;
      fileIndex = e->nRow + 1;
    } else if (!q) {
      q = ItemsRollDropQuality(classId, itemLevel, game, dropper, killer, f->mods);
    }
    u32 flags = 0;
    // The chance is out of 1024, so a modifier of 256 gives one in four and 1024 or more always
    // succeeds. The seed is stepped only when the modifier is not zero.
    if (f->mods[ITEM_MOD_ETHEREAL]) {
      SeedStep(seed);
      if ((SeedGetLow(seed) & 1023) < f->mods[ITEM_MOD_ETHEREAL]) flags |= ITEM_CREATE_ETHEREAL;
    }
    if (f->mods[ITEM_MOD_SOCKET]) {
      SeedStep(seed);
      if ((SeedGetLow(seed) & 1023) < f->mods[ITEM_MOD_SOCKET]) flags |= ITEM_CREATE_SOCKETS;
    }
    // Giving the pick back makes the class choose again. With negative picks the same entry comes
    // up again, so the refusal limit is what ends the repetition.
    if (!expansion && row->nType >= 0 && ITEMSIsThrowableByIndex(row->nType)) {
      if (++throwableRefusals <= kThrowableRefusals) {
        ++f->picks;
        continue;
      }
      // Quality, row and flags stay as chosen for the refused item. If the table lacks this code,
      // the index is negative and ItemsDropItem makes nothing.
      classId = DataTablesGetItemsIndexFromCode(ItemCode("lsd "));
    }
    Unit* item = ItemsDropItem(classId, dropper, game, q, fileIndex, flags);
    if (!item) continue;
    const bool gold = ITEMSIsA(item, kGoldType) != 0;
    // For plain gold entries nRow is a multiplier in 256ths: 200 gold with 512 becomes 400. Unique
    // and set entries are left out because there it names a row. The product is taken in 64 bits
    // before the clamp.
    if (gold && !(e->wFlags & (TREASURE_UNIQUE | TREASURE_SET)) && e->nRow > 0)
      StatsSetUnitStat(item, STATS_GOLD,
                       static_cast<i32>(ClampGold(static_cast<i64>(StatsGetUnitStat(item, STATS_GOLD, 0)) * e->nRow / 256)),
                       0);
    Store(out, count, item);
    if (*count >= max) return;
    if (gold) {
      // The killer's gold find and that of a killing monster's owner add up: 50 and 30 turn 200
      // gold into 200 * 180 / 100 = 360.
      i64 find = 100 + (killer ? StatsGetUnitStat(killer, kStatGoldFind, 0) : 0);
      if (killer && killer->eType == UNIT_MONSTER)
        if (Unit* owner = AiGeneralGetOwner(game, killer)) find += StatsGetUnitStat(owner, kStatGoldFind, 0);
      StatsSetUnitStat(item, STATS_GOLD,
                       static_cast<i32>(ClampGold(static_cast<i64>(StatsGetUnitStat(item, STATS_GOLD, 0)) * find / 100)),
                       0);
    }
  }
}

Unit* ItemsDropItemByCode(KGAMEDATA* game, Unit* unit, i32 quality, i32* outLevel, ItemCreateParams* outParams) {
  if (!game) ERROR_HALT(__LINE__);
  if (!unit) return nullptr;
  const i32 level = SourceLevel(game, unit);
  if (outLevel) *outLevel = level;
  i32 classId;
  // The unit's own item code comes first; a zero or blank one leads to a random class for its
  // level.
  if (unit->dwDropItemCode && !ItemCodeIsBlank(unit->dwDropItemCode)) {
    classId = DataTablesGetItemsIndexFromCode(unit->dwDropItemCode);
    if (classId < 0) {
      static std::atomic<bool> logged{false};
      LogOnce(logged, "A unit names an item code the items table lacks: it drops nothing");
      return nullptr;
    }
  } else {
    classId = ItemsPickRandomClass(std::min(level, 65), &unit->tSeed, game, 0);
    if (quality == ITEM_QUALITY_MAGIC) {
      // Magic quality needs a row that passes the bit test. After 11 further tries a weapon row is
      // taken without testing it again; a pick of -1 ends the tries, and ItemsDropItem then drops
      // nothing.
      for (i32 k = 0; k < 11 && classId >= 0 && !ITEMSTestBitfield1Bit1ByIndex(classId); ++k)
        classId = ItemsPickRandomClass(std::min(level, 65), &unit->tSeed, game, 0);
      if (classId >= 0 && !ITEMSTestBitfield1Bit1ByIndex(classId)) classId = ItemsPickWeaponClass(level, &unit->tSeed, game);
    }
  }
  Unit* item = ItemsDropItem(classId, unit, game, quality, 0, 0);
  // Read back from the finished item, so the params show what was really rolled; they stay
  // untouched when nothing dropped.
  if (item && outParams) ItemsFillCreateParamsFromItem(game, outParams, item);
  return item;
}

namespace {
// Picks one of four codes by act, two steps higher above the lowest difficulty and held at the
// last: act value 1 gives entry 1, or 3 on a higher difficulty. A unit without a room halts.
u32 PotionCode(Unit* unit, const char (*codes)[5]) {
  GameRoom* room = unit ? UnitGetRoom(unit) : nullptr;
  if (!room) ERROR_HALT(__LINE__);
  KGAMEDATA* game = unit->pGame;
  i32 tier = DungeonGetActFromLevelId(DungeonGetLevelId(room)) + (game && game->bDifficulty ? 2 : 0);
  tier = std::clamp(tier, 0, 3);
  const char* c = codes[tier];
  // The first letter goes into the lowest byte, so "hp1 " becomes 0x20317068.
  return static_cast<u32>(c[0]) | static_cast<u32>(c[1]) << 8 | static_cast<u32>(c[2]) << 16 |
         static_cast<u32>(c[3]) << 24;
}
}  // namespace

u32 ItemsGetHealthPotionCode(Unit* unit) {
  static const char kCodes[4][5] = {"hp1 ", "hp2 ", "hp3 ", "hp4 "};
  return PotionCode(unit, kCodes);
}

u32 ItemsGetManaPotionCode(Unit* unit) {
  static const char kCodes[4][5] = {"mp1 ", "mp2 ", "mp3 ", "mp4 "};
  return PotionCode(unit, kCodes);
}

// Splits the amount into piles no larger than the limit: 2147483647 gives one of 2000000000 and
// one of 147483647. It stops at the first pile that finds no square or cannot be made, and
// outCount tells how many were placed.
void ItemsDropGold(KGAMEDATA* game, Unit* unit, i32 amount, Unit** out, i32* outCount, i32 max) {
  i32 count = 0;
  const i32 goldRow = game && unit ? GoldRow() : -1;
  GameRoom* home = unit ? UnitGetRoom(unit) : nullptr;
  i64 left = amount;
  while (goldRow >= 0 && home && left > 0 && count < max) {
    WorldPoint at{UnitGetX(unit), UnitGetY(unit)};
    // The first pile uses the search tied to the starting point; later piles use the plain one.
    GameRoom* room = ItemsFindDropCoord(home, &at, &at, 1, count > 0);
    if (!room) break;
    Unit* pile = ItemsCreateBasic(unit, goldRow, game, ITEM_MODE_CURSOR, ITEM_QUALITY_NORMAL, 1, 1,
                                  SourceLevel(game, unit), 0, 0, 0);
    if (!pile) break;
    const i64 gold = std::min<i64>(left, kMaxGoldPile);
    // Set before the pile is placed, so it reaches the ground with its final amount.
    StatsSetUnitStat(pile, STATS_GOLD, static_cast<i32>(gold), 0);
    ItemsPlaceOnGround(game, 0, pile, room, at.nX, at.nY);
    left -= gold;
    if (out) out[count] = pile;
    ++count;
  }
  if (outCount) *outCount = count;
}

void ItemsDropGoldPile(KGAMEDATA* game, Unit* unit, i32 amount) {
  // An i32 amount never needs more than two piles, so this has ample room.
  Unit* piles[kGoldPileRoom];
  i32 n = 0;
  ItemsDropGold(game, unit, amount, piles, &n, kGoldPileRoom);
}

// Fills the unit up to its gold limit and drops the rest. With a limit of 10000 and 9500 held, 800
// more puts 500 in the purse and 300 on the ground; a unit at or over the limit keeps its gold and
// all of the amount drops.
void ItemsDropGoldOverflow(Unit* unit, i32 amount) {
  if (!unit || amount <= 0) return;
  const i64 limit = UnitGetGoldLimit(unit), have = StatsGetUnitStat(unit, STATS_GOLD, 0);
  i64 drop = amount;
  if (have < limit) {
    const i64 take = std::min<i64>(amount, limit - have);
    StatsSetUnitStat(unit, STATS_GOLD, static_cast<i32>(have + take), 0);
    drop = amount - take;
  }
  if (drop > 0) ItemsDropGoldPile(unit->pGame, unit, static_cast<i32>(drop));
}

Unit* ItemsDropEar(KGAMEDATA* game, Unit* player) {
  if (!game || !player || player->eType != UNIT_PLAYER) return nullptr;
  const i32 ear = DataTablesGetItemsIndexFromCode(ItemCode("ear "));
  if (ear < 0) {
    static std::atomic<bool> logged{false};
    LogOnce(logged, "The items table has no ear row: no ear drops");
    return nullptr;
  }
  GameRoom* home = UnitGetRoom(player);
  if (!home) return nullptr;
  WorldPoint at{UnitGetX(player), UnitGetY(player)};
  // The square is found before the ear is made, so a failed search leaves no unplaced item behind.
  GameRoom* room = ItemsFindDropCoord(home, &at, &at, 1, 0);
  if (!room) return nullptr;
  // The player is the source because the ear takes its details from that unit.
  Unit* item = ItemsCreateBasic(player, ear, game, ITEM_MODE_CURSOR, ITEM_QUALITY_NORMAL, 1, 1,
                                StatsGetUnitBaseStat(player, STATS_LEVEL, 0), 0, 0, 0);
  if (item) ItemsPlaceOnGround(game, 0, item, room, at.nX, at.nY);
  return item;
}
