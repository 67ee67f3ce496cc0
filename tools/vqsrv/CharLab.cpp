/*
 * Builds player characters inside a private game world and turns them into save images, reads such
 * images back, and lays out older or deliberately broken images byte by byte. A CharGame owns the
 * world and holds one client; NewCharacter or Load produces a player unit there, helpers change
 * its stats, items, quests or waypoints, and Write turns it into bytes. Errors travel as an empty
 * image plus a reason string or writer code. Because one CharGame may exist at a time, functions
 * that need two games put them in separate scopes, so the first is gone before the second starts.
 */
#include "CharLab.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "Corbel/Src/SysTime.h"
#include "PartyScript.h"
#include "Tessel/KBytes.h"
#include "SrvScript.h"
#include "UnitScript.h"
#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Hireling.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRequirements.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/QuestRecord/QuestRecord.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/Units.h"
#include "VqCommon/WayPoint/WayPoint.h"
#include "VqGame/GAME/Arena.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/Level.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/ITEMS/ItemEffects.h"
#include "VqGame/ITEMS/ItemEquip.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/ItemPlace.h"
#include "VqGame/PLAYER/Pets.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/PLAYER/PlrMsg.h"
#include "VqGame/PLAYER/PlrSave.h"
#include "VqGame/PLAYER/PlrSave2.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnit.h"

namespace vqsrv {

namespace {

constexpr u32 kClientId = 1;
constexpr i32 kGolemSkill = 90;
constexpr i32 kGolemClass = 291;

// Packs the kind into game flags, with the difficulty, taken modulo 3, from bit 12 up: difficulty
// 2 gives 0x2000. The game type is not part of the flags, so the CharGame constructor sets it
// separately.
u32 FlagsOf(const CharGameKind& k) {
  u32 f = static_cast<u32>(k.difficulty % 3) << 12;
  if (k.expansion) f |= GAME_FLAG_EXPANSION;
  if (k.ladder) f |= GAME_FLAG_LADDER;
  if (k.hardcore) f |= GAME_FLAG_HARDCORE;
  return f;
}

using Rng = RandomChooser;

// Makes an identified item of normal quality from a code of up to four characters, padded with
// blanks, so "swd" is looked up as "swd ". Null when the code has no table row or the unit cannot
// be made, which callers must check.
Unit* NewItem(KGAMEDATA* game, const char* code, u32 mode) {
  char c[5] = "    ";
  for (int i = 0; i < 4 && code[i]; ++i) c[i] = code[i];
  const i32 row = DataTablesGetItemsIndexFromCode(ItemCode(c));
  if (row < 0) return nullptr;
  Unit* it = SUnitCreate(game, UNIT_ITEM, row, 0, 0, nullptr, 0, mode, 0);
  if (!it) return nullptr;
  SUnitEnterStore(game, it);
  // An item may come out of creation without a stat list, so one is attached before the quality
  // and flags are set.
  if (!it->pStatList) StatsAllocUnitList(it, 0, nullptr, nullptr, __FILE__, __LINE__);
  ITEMSSetQuality(it, ITEM_QUALITY_NORMAL);
  ITEMSDataSetFlags(it, ITEMFLAG_IDENTIFIED, 1);
  return it;
}

// Random stored items on page 0 of the holder; those that find no room go.
void GiveItems(KGAMEDATA* game, Unit* holder, Rng& r, u32 n) {
  static const char* const kCodes[] = {"swd", "hp1", "rin", "bow", "dag", "shd", "glv", "gmr", "hp2", "tsw"};
  // The placement below needs an inventory, and a holder such as a new mercenary may not have one
  // yet.
  if (!holder->pInventory) INVENTORYAlloc(game->pMemPool, holder);
  const i32 layout = UnitGetInventoryRecordIndex(holder, 0, game->bExpansion ? 1 : 0);
  // One random number is drawn per item whether or not it fits, so the draws that follow do not
  // depend on how full the page was. n is therefore an upper limit on what the holder gets.
  for (u32 i = 0; i < n; ++i) {
    Unit* it = NewItem(game, kCodes[r.Next(sizeof(kCodes) / sizeof(kCodes[0]))], ITEM_MODE_STORED);
    if (it && !INVENTORYAutoPlaceItemInPage(holder->pInventory, it, layout, 0)) SUnitRemove(game, it);
  }
}

// Worn as the game wears an item: onto the cursor, then equipped through the
// item modes, only when the holder meets its needs (it goes otherwise).
void Equip(KGAMEDATA* game, Unit* holder, const char* code, i32 location) {
  Unit* it = NewItem(game, code, ITEM_MODE_CURSOR);
  if (!it) return;
  BOOL out = 0;
  if (ItemModePutOnCursor(game, holder, it) && ItemModeEquipItem(game, holder, it->dwUnitId, location, 0, &out))
    return;
  // A refused equip can leave the item on the cursor. The cursor is cleared before the unit is
  // removed, or the inventory would still point at an item that is gone.
  if (INVENTORYGetCursorItem(holder->pInventory) == it) INVENTORYSetCursorItem(holder->pInventory, nullptr);
  SUnitRemove(game, it);
}

// The worn items' strength and dexterity needs met (the drawn stats raised to
// them), and their effects brought up to the stats, as the game keeps a
// character: a start item its class's first stats cannot use is switched on.
void MeetWornNeeds(KGAMEDATA* game, Unit* p) {
  // Walks body locations 1 to 12 and skips empty ones. The check reports strength and dexterity
  // separately, so a need already met leaves its stat alone. With base dexterity 15 and a need of
  // 20 the stat becomes 20; the max keeps a higher base from being lowered. A level need is not
  // touched.
  for (i32 loc = 1; loc <= 12; ++loc) {
    Unit* it = INVENTORYGetItemFromBodyLoc(p->pInventory, loc);
    const ItemsRecord* row = it ? ITEMSGetItemsRecord(it) : nullptr;
    if (!row) continue;
    i32 str = 0, dex = 0;
    ITEMSCheckRequirements(it, p, 1, &str, &dex, nullptr);
    if (!str) StatsSetUnitStat(p, 0, std::max<i32>(StatsGetUnitBaseStat(p, 0, 0), row->nReqstr), 0);
    if (!dex) StatsSetUnitStat(p, 2, std::max<i32>(StatsGetUnitBaseStat(p, 2, 0), row->nReqdex), 0);
  }
  // Refreshed once after the loop, because raising a stat for one item can also meet the needs of
  // an item looked at earlier.
  ItemModeRefreshItems(game, p, 0);
}

// Gives decimal text: 31 becomes "31". Reason strings and fixture names such as "level1-3" are
// built with it, so changing the format renames files. Ten digits and the terminator fit the
// buffer.
std::string Hex(u32 v) {
  char b[16];
  std::snprintf(b, sizeof(b), "%u", v);
  return b;
}

bool Save(const std::string& path, const std::vector<u8>& image) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  return static_cast<bool>(f);
}

// Makes an edited image consistent again: its real length goes into the size field first, then the
// sum is made over the result. An image too short to hold the checksum field is left as it is.
void Resum(std::vector<u8>* image) {
  if (image->size() < SAVE_AT_CHECKSUM + 4) return;
  KStore32(image->data() + SAVE_AT_SIZE, static_cast<u32>(image->size()));
  PlrSaveStoreChecksum(image->data(), static_cast<u32>(image->size()));
}

}  // namespace

CharGame::CharGame(const CharGameKind& kind, const char* name, u8 nClass)
    : m_world(std::make_unique<UnitWorld>(kUnitGameSeed, FlagsOf(kind))) {
  KGAMEDATA* g = m_world->Game();
  g->bGameType = kind.type;
  // The client can be null here; Load and NewCharacter test for it instead of the constructor
  // failing.
  m_client = ClientCreate(g, kClientId, nClass, name, "");
}

// Only the world is owned. m_client is a plain pointer into it and is not freed separately.
CharGame::~CharGame() { m_world.reset(); }

KGAMEDATA* CharGame::Game() const { return m_world->Game(); }

u32 CharGame::Load(const u8* image, u32 length, Unit** out, i32* code) {
  *out = nullptr;
  // Set before the early returns, so -1 tells a caller that the reader's own code is not
  // available.
  if (code) *code = -1;
  if (!m_client) return 3;
  // Null, short, foreign or older images take the general loader, which gives a load result
  // directly. The length test stands before the two reads, so fewer than 8 bytes are not read
  // here. Other images go to the reader itself, so that its detailed code can be handed out before
  // it is turned into a load result.
  if (!image || length < 8 || KLoad32(image) != SAVE_MAGIC || KLoad32(image + SAVE_AT_VERSION) < SAVE_MIN_VERSION)
    return PlrSaveLoadCharacter(Game(), m_client, image, length, out);
  const u32 c = PlrSaveReadCharacter(Game(), m_client, image, length, out);
  if (code) *code = static_cast<i32>(c);
  return PlrSaveResultOfCode(static_cast<i32>(c));
}

// Gives the load result only: the unit lives in the second game, which is closed before the
// return, so no pointer to it may leave. 14 means the game could not be made or locked, 3 that it
// got no client.
u32 CharGame::LoadInFreshGame(const u8* image, u32 length) {
  KGAMEDATA* mine = Game();
  // The flags are rebuilt from the running game, not from the CharGameKind, which is not kept.
  const u32 flags = (static_cast<u32>(mine->bDifficulty) << 12) | (mine->bExpansion ? u32{GAME_FLAG_EXPANSION} : 0u) |
                    (mine->bLadder ? u32{GAME_FLAG_LADDER} : 0u) |
                    (ArenaTestFlag(mine, GAME_FLAG_HARDCORE) ? u32{GAME_FLAG_HARDCORE} : 0u);
  const u32 handle = SrvCreateGameRecord("fresh", mine->bGameType, flags, 0);
  KGAMEDATA* g = handle ? SrvLockGame(handle) : nullptr;
  if (!g) return 14;
  // The new game gets the same fixed seed as the unit world, so the seed is no reason for the two
  // to behave differently.
  SeedInit(&g->tSeed, kUnitGameSeed);
  g->dwInitSeed = kUnitGameSeed;
  g->bFixedSeed = 1;
  // Uses the next client id, since kClientId is already taken by this object's own client.
  ClientRecord* c = ClientCreate(g, kClientId + 1, m_client ? m_client->nClass : 0, m_client ? m_client->szName : "",
                                 "");
  Unit* unit = nullptr;
  const u32 result = c ? PlrSaveLoadCharacter(g, c, image, length, &unit) : 3;
  // The lock taken by SrvLockGame is given back before the game is closed by its handle.
  SrvUnlockGame(g);
  SrvCloseGame(handle);
  return result;
}

Unit* CharGame::NewCharacter() {
  Unit* p = nullptr;
  return m_client && PlrSaveNewCharacter(Game(), m_client, &p) == 0 ? p : nullptr;
}

// Writes into a buffer of the largest allowed size, then trims it to the bytes used. A nonzero
// writer code trims it to nothing, so an empty image is the sign of failure even for callers that
// pass no code.
std::vector<u8> CharGame::Write(Unit* player, u32* code, SaveLayout* layout) {
  std::vector<u8> image(SAVE_IMAGE_MAX);
  u32 size = 0;
  const u32 c = PlrSaveWriteCharacter(Game(), player, image.data(), SAVE_IMAGE_MAX, 0, &size, layout);
  if (code) *code = c;
  image.resize(c ? 0 : size);
  return image;
}

std::vector<u8> CharHeaderOnly(u8 nClass, const std::string& name, u32 charFlags) {
  return PlrSaveNewCharacterImage(nClass, name.c_str(), charFlags);
}

// Searches classes 0 to 6 and returns the first that has the golem skill, so the answer follows
// the loaded skill tables and is not a fixed number.
i32 CharGolemClass() {
  for (i32 c = 0; c < 7; ++c)
    for (i32 i = 0; i < SkillsGetCountByClass(c); ++i)
      if (SkillsGetClassSkillByIndex(c, i) == kGolemSkill) return c;
  return -1;
}

void CharFillRandom(CharGame& cg, Unit* p, u64 seed, const RandomCharOptions& o) {
  KGAMEDATA* game = cg.Game();
  // One generator feeds the whole character, so adding, removing or moving a draw changes
  // everything drawn after it for the same seed.
  Rng r(seed);
  const i32 cls = static_cast<i32>(p->dwClassId);
  // Levels run from 1 to 99, or from 1 to 30 when the class's highest level is below 99. The
  // experience is then set to that level's own threshold, so that level and experience agree.
  const i32 level = 1 + static_cast<i32>(r.Next(static_cast<u32>(DataTablesGetMaxLevel(cls)) < 99 ? 30 : 99));
  StatsSetUnitStat(p, 12, level, 0);
  StatsSetUnitStat(p, 13, static_cast<i32>(DataTablesGetExperienceForLevel(cls, level)), 0);
  for (i32 s : {0, 1, 2, 3}) StatsSetUnitStat(p, s, 10 + static_cast<i32>(r.Next(200)), 0);
  StatsSetUnitStat(p, 4, static_cast<i32>(r.Next(50)), 0);
  StatsSetUnitStat(p, 5, static_cast<i32>(r.Next(20)), 0);
  // These maximums are kept in 1/256 points: a draw of 0 gives 50 << 8, or 12800, and the largest
  // draw gives 549 points.
  for (i32 s : {7, 9, 11}) StatsSetUnitStat(p, s, (50 + static_cast<i32>(r.Next(500))) << 8, 0);
  // Current values 6 and 8 become half of the maximum stored one stat higher, so this must follow
  // the line that sets 7 and 9.
  for (i32 s : {6, 8}) StatsSetUnitStat(p, s, StatsGetUnitBaseStat(p, s + 1, 0) / 2, 0);
  StatsSetUnitStat(p, 10, StatsGetUnitStat(p, STATS_MAXSTAMINA, 0), 0);
  // The + 1 lets the limit itself be drawn, so a purse or stash filled to the brim is covered too.
  StatsSetUnitStat(p, 14, static_cast<i32>(r.Next(static_cast<u32>(UnitGetGoldLimit(p)) + 1)), 0);
  StatsSetUnitStat(p, 15, static_cast<i32>(r.Next(static_cast<u32>(UnitGetStashGoldLimit(p)) + 1)), 0);
  for (i32 s : {68, 67, 69}) StatsSetUnitStat(p, s, 100, 0);
  StatsSetUnitStat(p, 30, static_cast<i32>(DataTablesGetExperienceForLevel(cls, level)), 0);
  // The strength and dexterity drawn above, 10 to 209, may be too low for what the new character
  // already wears, so the needs are met after those draws.
  MeetWornNeeds(game, p);
  for (i32 i = 0; i < SkillsGetCountByClass(cls); ++i)
    if (r.Next(3) == 0) SkillsSetLevel(p, SkillsGetClassSkillByIndex(cls, i), 1 + static_cast<i32>(r.Next(20)), 0, 0, 0);
  // Only a class skill is saved: a class without the golem's has no golem.
  if (o.golem && p->pSkills && cls == CharGolemClass() && !SkillsGetUnitSkill(p, kGolemSkill))
    SkillsSetLevel(p, kGolemSkill, 1, 0, 0, 0);
  PlayerData* data = UnitGetPlayerData(p);
  for (i32 d = 0; d < NUM_DIFFICULTIES; ++d) {
    // The count is drawn once, in the loop's start, giving up to five marks for each difficulty.
    // The same mark may be drawn twice, so fewer distinct ones can result.
    for (u32 i = r.Next(6); i > 0; --i) QUESTRECORDSetQuestState(data->pQuestData[d], static_cast<i32>(r.Next(40)),
                                                                  static_cast<i32>(r.Next(16)));
    for (u32 i = r.Next(6); i > 0; --i) WaypointActivate(data->pWaypointData[d], static_cast<i32>(r.Next(40)));
  }
  GiveItems(game, p, r, o.items);
  if (r.Next(2)) Equip(game, p, "swd", 4);
  if (r.Next(2)) Equip(game, p, "shd", 5);
  if (o.corpse) {
    // The corpse is a second player unit of the same class in dead mode. It shares the player's
    // client, holds one to four tries at items of its own, and is tied to the player by its unit
    // id in the player's inventory.
    Unit* corpse = SUnitCreate(game, UNIT_PLAYER, cls, 0, 0, nullptr, 0, PLRMODE_DEAD, 0);
    if (corpse) {
      SUnitEnterStore(game, corpse);
      SUnitSetClient(corpse, cg.Client());
      if (!corpse->pInventory) INVENTORYAlloc(game->pMemPool, corpse);
      GiveItems(game, corpse, r, 1 + r.Next(4));
      INVENTORYAddCorpse(p->pInventory, corpse->dwUnitId, 0, 1);
    }
  }
  if (o.mercenary && game->bExpansion) {
    const HirelingRecord* row = DataTablesGetHirelingRecord(1, 0, 1);
    if (row) {
      Unit* merc = HirelingCreate(game, p, row->wNameFirstId, 1000 + r.Next(1000), 0, row->nClass, 0);
      if (merc) {
        HirelingSetLevel(merc, 1);
        // Experience is zeroed after the level is set, so that whatever HirelingSetLevel left
        // there does not stay.
        StatsSetUnitStat(merc, 13, 0, 0);
        GiveItems(game, merc, r, 2);
      }
    }
  }
  if (o.golem && game->bExpansion) {
    Unit* golem = PetsCreateGolem(game, p, kGolemClass);
    // No item is made without a golem to hold it. One that cannot be placed at the golem's body
    // location 0 is removed, not left lying in the game.
    Unit* it = golem ? NewItem(game, "swd", ITEM_MODE_ON_GROUND) : nullptr;
    if (it && !INVENTORYPlaceItemAtBodyLoc(golem->pInventory, it, 0)) SUnitRemove(game, it);
  }
}

// Draws a kind, class, name and options for each character, writes it, loads the bytes in a second
// game, writes again and compares. Just the first failure is put into words; later ones are only
// counted.
RoundTripResult CharRoundTrip(u64 seed, u32 count) {
  RoundTripResult res;
  Rng r(seed);
  for (u32 i = 0; i < count; ++i) {
    CharGameKind kind;
    kind.expansion = r.Next(2) != 0;
    const u8 cls = static_cast<u8>(r.Next(7));
    std::string name = "Rt";
    // Adds one to eight letters, so names are 3 to 10 characters long.
    for (u32 k = r.Next(8) + 1; k > 0; --k) name += static_cast<char>('a' + r.Next(26));
    RandomCharOptions o;
    o.items = r.Next(30);
    o.corpse = r.Next(3) == 0;
    o.mercenary = kind.expansion && r.Next(2);
    std::vector<u8> first, second;
    u32 code = 0;
    {
      // This scope ends before the second game is built, as the server's tables allow one CharGame
      // at a time. Only the bytes in first outlive it.
      CharGame a(kind, name.c_str(), cls);
      Unit* p = a.NewCharacter();
      if (!p) {
        ++res.mismatches;
        if (res.first.empty()) res.first = "character " + Hex(i) + ": no new character";
        // Leaves before count is raised: a character that could not be made is a mismatch but not
        // one of those counted as tried.
        continue;
      }
      // The fill gets a seed of its own, so however many numbers it uses, the next character's
      // draws from r stay the same.
      CharFillRandom(a, p, r.Next(0xFFFFFFFFu), o);
      first = a.Write(p, &code);
    }
    ++res.count;
    if (first.empty()) {
      ++res.mismatches;
      if (res.first.empty()) res.first = "character " + Hex(i) + ": writer code " + Hex(code);
      continue;
    }
    {
      CharGame b(kind, name.c_str(), cls);
      Unit* q = nullptr;
      i32 readCode = 0;
      const u32 result = b.Load(first.data(), static_cast<u32>(first.size()), &q, &readCode);
      // After a failed load second stays empty, so the size comparison below records the mismatch
      // without a separate count.
      if (result == 0 && q) second = b.Write(q, &code);
      if (result != 0 && res.first.empty())
        res.first = "character " + Hex(i) + ": load result " + Hex(result) + " code " + Hex(static_cast<u32>(readCode));
    }
    bool same = first.size() == second.size();
    // The time of writing may have moved on a second: taken over from the
    // first image (and the sum made again) so every other byte must agree.
    if (same && second.size() >= SAVE_AT_TIME + 4) {
      std::memcpy(second.data() + SAVE_AT_TIME, first.data() + SAVE_AT_TIME, 4);
      PlrSaveStoreChecksum(second.data(), static_cast<u32>(second.size()));
    }
    // The first difference named lies outside the checksum, which differs
    // with any other byte.
    u32 shown = static_cast<u32>(std::min(first.size(), second.size()));
    // A difference inside the checksum clears same but the search goes on, so the place reported
    // is the first one outside it. If there is none, shown stays at the shorter length; with sizes
    // 900 and 0 it is 0.
    for (u32 at = 0; at < shown; ++at) {
      if (first[at] == second[at]) continue;
      same = false;
      if (at >= SAVE_AT_CHECKSUM && at < SAVE_AT_CHECKSUM + 4) continue;
      shown = at;
      break;
    }
    if (!same) {
      ++res.mismatches;
      if (res.first.empty())
        res.first = "character " + Hex(i) + ": sizes " + Hex(static_cast<u32>(first.size())) + " and " +
                    Hex(static_cast<u32>(second.size())) + ", first difference at " + Hex(shown);
    }
  }
  return res;
}

// Slot i of levels is the class's i-th skill. Zero or negative entries leave that skill as the new
// character has it, and more entries than the class has skills are refused. The comma in the
// returns sets the reason and then yields the empty image.
std::vector<u8> CharWithSkills(u8 nClass, const std::string& name, const std::vector<i32>& levels, std::string* why) {
  CharGame g({}, name.c_str(), nClass);
  Unit* p = g.NewCharacter();
  if (!p) return *why = "no new character of class " + Hex(nClass), std::vector<u8>{};
  if (levels.size() > static_cast<size_t>(SkillsGetCountByClass(nClass)))
    return *why = "class " + Hex(nClass) + " has " + Hex(static_cast<u32>(SkillsGetCountByClass(nClass))) + " skills",
           std::vector<u8>{};
  for (size_t i = 0; i < levels.size(); ++i)
    if (levels[i] > 0) SkillsSetLevel(p, SkillsGetClassSkillByIndex(nClass, static_cast<i32>(i)), levels[i], 0, 0, 0);
  u32 code = 0;
  std::vector<u8> image = g.Write(p, &code);
  if (image.empty()) *why = "writer code " + Hex(code);
  return image;
}

std::vector<u8> CharWithGoods(u8 nClass, const std::string& name, i32 gold, const std::vector<std::string>& items,
                              bool expansion, std::string* why) {
  CharGameKind kind;
  kind.expansion = expansion;
  CharGame g(kind, name.c_str(), nClass);
  Unit* p = g.NewCharacter();
  if (!p) return *why = "no new character of class " + Hex(nClass), std::vector<u8>{};
  StatsSetUnitStat(p, STATS_GOLD, gold, 0);
  // One item that cannot be given fails the whole character, so a returned image holds the
  // complete list.
  for (size_t i = 0; i < items.size(); ++i)
    if (!PartyGiveItem(g.Game(), p, items[i], static_cast<u32>(i)))
      return *why = "no room or no kit item " + items[i], std::vector<u8>{};
  u32 code = 0;
  std::vector<u8> image = g.Write(p, &code);
  if (image.empty()) *why = "writer code " + Hex(code);
  return image;
}

std::vector<u8> CharWithQuests(u8 nClass, const std::string& name, u8 act, const std::vector<CharQuestWord>& words,
                               bool expansion, std::string* why, const std::vector<i32>& waypointLevels) {
  CharGameKind kind;
  kind.expansion = expansion;
  CharGame g(kind, name.c_str(), nClass);
  Unit* p = g.NewCharacter();
  if (!p) return *why = "no new character of class " + Hex(nClass), std::vector<u8>{};
  BitBuffer* flags = PlayerGetQuestFlags(g.Game(), p);
  if (!flags) return *why = "no quest record", std::vector<u8>{};
  // Bits are only added: a word of 0x0005 sets states 0 and 2, and clear bits leave the new
  // character's record as it was.
  for (const CharQuestWord& w : words)
    for (i32 b = 0; b < 16; ++b)
      if (w.wBits & (1u << b)) QUESTRECORDSetQuestState(flags, w.nIndex, b);
  if (!waypointLevels.empty()) {
    WaypointRecord* found = PlayerGetWaypointFlags(g.Game(), p);
    if (!found) return *why = "no waypoint record", std::vector<u8>{};
    for (i32 level : waypointLevels) {
      u16 field = 0;
      // A level without a waypoint fails the call instead of being skipped, so a wrong level
      // number does not go unnoticed.
      if (!WaypointGetIndexFromLevel(level, &field))
        return *why = "level " + std::to_string(level) + " has no waypoint", std::vector<u8>{};
      WaypointActivate(found, field);
    }
  }
  // Progression and act are kept by the client, not the player unit, and are set before the write
  // so they are in place when the image is made.
  ClientRaiseProgression(g.Client(), act, 0);
  ClientSetAct(g.Client(), act);
  u32 code = 0;
  std::vector<u8> image = g.Write(p, &code);
  if (image.empty()) *why = "writer code " + Hex(code);
  return image;
}

// Follows the order of a join: load, make sure the act exists, place the player, mark the client
// as placed, and only then run frames. The game is of the default kind whatever the image says.
// With 0 frames the character is still placed before it is written.
std::vector<u8> CharLoadStepSave(const std::vector<u8>& image, u32 frames, std::string* why) {
  if (image.size() < SAVE_HEADER_BYTES) return *why = "shorter than the header", std::vector<u8>{};
  char name[16];
  u8 nClass = 0;
  CharImageName(image, name, &nClass);
  CharGame g({}, name, nClass);
  KGAMEDATA* game = g.Game();
  ClientRecord* client = g.Client();
  Unit* p = nullptr;
  i32 code = -1;
  const u32 result = g.Load(image.data(), static_cast<u32>(image.size()), &p, &code);
  if (result != 0 || !p) return *why = "load result " + Hex(result), std::vector<u8>{};
  // The act is asked for after the load, since before it the client knows nothing of the image.
  LevelEnsureAct(game, ClientGetAct(client));
  ClientPlacePlayerInAct(client, p, game, nullptr, 0, 0);
  ClientSetState(client, CLIENT_STATE_PLACED);
  for (u32 f = 0; f < frames; ++f) {
    SrvGameFrame(game);
    // The queue is emptied after each frame, or it would grow with the number of frames.
    ClientQueueFreeAll(client);  // nobody reads what the frames send
  }
  u32 writer = 0;
  std::vector<u8> out = g.Write(p, &writer);
  if (out.empty()) *why = "writer code " + Hex(writer);
  return out;
}

std::vector<u8> CharSkillSlots(const std::vector<u8>& image) {
  const u32 stats = SAVE_HEADER_BYTES + SAVE_QUEST_SECTION + SAVE_WAYPOINT_SECTION + SAVE_INTRO_SECTION;
  if (image.size() <= stats) return {};
  const u32 version = KLoad32(image.data() + SAVE_AT_VERSION);
  u32 used = 0;
  // The stats section has no fixed length, so it is read with a callback that ignores the values,
  // just to learn how many bytes it used.
  if (PlrSaveReadStats(image.data() + stats, static_cast<u32>(image.size()) - stats, version,
                       [](void*, i32, i32, i32) {}, nullptr, &used))
    return {};
  const u32 at = stats + used, slots = image[SAVE_AT_SKILL_SLOTS];
  // Two marker bytes and one byte per slot must fit: 30 slots need 32 bytes from at. This test
  // comes first, so the marker is not read past the end.
  if (at + 2 + slots > image.size() || image[at] != 'i' || image[at + 1] != 'f') return {};
  return std::vector<u8>(image.begin() + at + 2, image.begin() + at + 2 + slots);
}

namespace {

// Values written least significant bit first, as the old item records are.
struct Bits {
  std::vector<u8> bytes;
  u32 at = 0;
  // Appends the low n bits of value at the running bit position, adding zero bytes as needed; n
  // may be at most 32. Put(5, 10) at bit 32 makes byte 4 0x05 and byte 5 0, and the next value
  // starts at bit 42. Returning the object lets a record be written as one chain.
  Bits& Put(u32 value, u32 n) {
    for (u32 i = 0; i < n; ++i, ++at) {
      if (at / 8 >= bytes.size()) bytes.push_back(0);
      if (value >> i & 1) bytes[at / 8] |= static_cast<u8>(1u << (at % 8));
    }
    return *this;
  }
};

// Takes exactly three characters and adds a blank as the fourth, lowest byte first: "hp1" becomes
// 0x20317068.
u32 OldCode(const char* c) { return static_cast<u32>(c[0] | c[1] << 8 | c[2] << 16 | ' ' << 24); }

}  // namespace

// The fields add up to 227 bits, so the record takes 29 bytes. x keeps 5 bits and y 3, so larger
// values lose their upper bits. The order and width of the calls are the format: changing one
// shifts all that follow.
std::vector<u8> CharOldFullRecord(const char* code, u32 x, u32 y, u32 sockets) {
  Bits b;
  b.Put(0x100000 | 0x10, 32).Put(5, 10).Put(OldCode(code), 32).Put(0, 5).Put(sockets, 3).Put(2, 12);
  b.Put(0, 3).Put(0, 4).Put(1, 20).Put(0, 8).Put(0, 8).Put(x, 5).Put(y, 3).Put(0, 10);
  b.Put(0x1234, 32).Put(0x5678, 32).Put(0, 8);
  return b.bytes;
}

std::vector<u8> CharOldOldestRecord(i32 oldIndex, u32 beltSlot) {
  Bits b;
  b.Put(0x10, 32).Put(0, 5).Put(0, 3).Put(2, 12).Put(static_cast<u32>(oldIndex) & 0x3FF, 10);
  b.Put(2, 3).Put(0, 4).Put(1, 20).Put(0, 8).Put(0, 8).Put(beltSlot, 5).Put(0, 3).Put(0, 10);
  b.Put(7, 32).Put(9, 32).Put(0, 8);
  // The 195 bits already fill 25 bytes; the resize holds the record to that fixed size if the
  // fields above change.
  b.bytes.resize(25, 0);
  return b.bytes;
}

std::vector<u8> CharOldImage(const CharOldOptions& o) {
  std::vector<u8> img(130, 0);
  KStore32(&img[0], SAVE_MAGIC);
  KStore32(&img[4], o.version);
  // At most 15 characters are copied, so the zero at byte 23 still ends a long name.
  std::memcpy(&img[8], o.name.c_str(), std::min<std::size_t>(o.name.size(), 15));
  KStore16(&img[24], static_cast<u16>(o.charFlags));
  KStore16(&img[28], o.skillSlots);
  KStore16(&img[30], o.statCount);
  KStore16(&img[32], o.headerSize);
  KStore16(&img[34], o.nClass);
  img[70] = o.key0, img[71] = 1, img[72] = o.key1;
  img[86] = o.left, img[87] = o.right;
  img[88] = o.act;
  KStore16(&img[89], 0x4242);
  std::memcpy(&img[91], "TAG", 3);
  std::memcpy(&img[95], "an old header text", 18);
  img[123] = 1, img[124] = 2, img[125] = 3;
  KStore32(&img[126], 0xC0FFEE);
  // Empty quest, waypoint and introduction sections of the current form.
  std::vector<u8> q(SAVE_QUEST_SECTION, 0);
  std::memcpy(q.data(), "Woo!", 4);
  KStore32(&q[4], SAVE_QUEST_VERSION);
  KStore16(&q[8], static_cast<u16>(SAVE_QUEST_SECTION));
  img.insert(img.end(), q.begin(), q.end());
  if (o.cutAfterQuests) return img;
  std::vector<u8> w(SAVE_WAYPOINT_SECTION, 0);
  w[0] = 'W', w[1] = 'S';
  KStore32(&w[2], 1);
  KStore16(&w[6], static_cast<u16>(SAVE_WAYPOINT_SECTION));
  // Three records of 24 bytes, one a difficulty, at offsets 8, 32 and 56.
  for (u32 d = 0; d < 3; ++d) KStore16(&w[8 + 24 * d], 0x102);
  img.insert(img.end(), w.begin(), w.end());
  std::vector<u8> n(SAVE_INTRO_SECTION, 0);
  KStore16(&n[0], 0x7701);
  KStore16(&n[2], static_cast<u16>(SAVE_INTRO_SECTION));
  img.insert(img.end(), n.begin(), n.end());
  img.push_back('g'), img.push_back('f');
  // Bit i of the mask says that stat i follows, and only nonzero stats do, in rising order. With
  // stats 0, 6, 7 and 12 set the mask is 0x10C1, stored as C1 10 00, and four values follow. Three
  // mask bytes leave room for 24 stats.
  u32 mask = 0;
  for (u32 i = 0; i < o.stats.size(); ++i)
    if (o.stats[i]) mask |= 1u << i;
  img.push_back(static_cast<u8>(mask)), img.push_back(static_cast<u8>(mask >> 8)), img.push_back(static_cast<u8>(mask >> 16));
  for (u32 v : o.stats)
    if (v) img.resize(img.size() + 4), KStore32(&img[img.size() - 4], v);
  img.push_back('i'), img.push_back('f');
  const i32 skills = SkillsGetCountByClass(o.nClass);
  for (i32 i = 0; i < skills; ++i) img.push_back(i == 0 ? 3 : 0);
  img.insert(img.end(), o.items.begin(), o.items.end());
  img.push_back('J'), img.push_back('M'), img.push_back(static_cast<u8>(o.corpses)), img.push_back(0);
  for (u32 c = 0; c < o.corpses; ++c) {
    // Each corpse is 12 zero bytes and an item list with a count of 0.
    img.resize(img.size() + 12, 0);
    for (u8 b : std::initializer_list<u8>{'J', 'M', 0, 0}) img.push_back(b);
  }
  // Version 71 gets this fixed block and ignores merc, so setting merc matters only for the later
  // versions.
  if (o.version == 71) {
    for (u8 b : std::initializer_list<u8>{'J', 'M', 0, 0, 0, 0, 0, 0}) img.push_back(b);
  } else {
    img.insert(img.end(), o.merc.begin(), o.merc.end());
  }
  if (o.version > 72) {
    for (u32 k = 0; k < 8; ++k) {
      const u8 key[6] = {static_cast<u8>(k == 2 ? 0x9C : 0xFF), 0, 0, 0, 0, 0};
      img.insert(img.end(), key, key + 6);
    }
    if (o.version > 81) {
      for (u32 v : {5u, 6u}) img.resize(img.size() + 4), KStore32(&img[img.size() - 4], v);
    }
  }
  return img;
}


// Fills in defaults first and replaces them only with what the image really holds, so short input
// still gives a usable name and class. name must have room for 16 bytes.
void CharImageName(const std::vector<u8>& image, char name[16], u8* nClass) {
  std::strcpy(name, "Nobody");
  *nClass = 0;
  const bool older = image.size() >= 8 && KLoad32(image.data() + SAVE_AT_VERSION) < SAVE_MIN_VERSION;
  // The older positions, 8 and 34, are the ones CharOldImage writes to.
  const u32 at = older ? 8 : SAVE_AT_NAME, classAt = older ? 34 : SAVE_AT_CLASS;
  if (image.size() >= at + 16 && image[at]) {
    std::memcpy(name, &image[at], 15);
    name[15] = 0;
  }
  // A class outside 0 to 6 stays 0, so that a game can still be made for the image and the loader
  // gets to judge it.
  if (image.size() > classAt && image[classAt] < 7) *nClass = image[classAt];
}

// Writes good images first, then older layouts, then broken ones made from the good. It stops at
// the first failure, leaving the files already written in place.
bool CharWriteFixtures(const std::string& dir, std::string* why) {
  auto put = [&](const std::string& name, const std::vector<u8>& image) {
    if (Save(dir + "/" + name + ".vqs", image)) return true;
    *why = "cannot write " + dir + "/" + name + ".vqs";
    return false;
  };
  for (u8 c = 0; c < 7; ++c) {
    if (!put("new" + Hex(c), CharHeaderOnly(c, "New" + std::string(1, static_cast<char>('a' + c)), 0))) return false;
    CharGame g({}, ("Lone" + std::string(1, static_cast<char>('a' + c))).c_str(), c);
    Unit* p = g.NewCharacter();
    const std::vector<u8> image = p ? g.Write(p) : std::vector<u8>{};
    if (image.empty()) {
      *why = "no level-1 character of class " + Hex(c);
      return false;
    }
    if (!put("level1-" + Hex(c), image)) return false;
  }
  std::vector<u8> base;
  SaveLayout baseLayout{}, expansionLayout{};
  {
    // The fixed seed repeats the same random choices on each run. baseLayout keeps where the
    // sections start, which the cuts at the end need.
    CharGame g({}, "Corpsy", 1);
    Unit* p = g.NewCharacter();
    RandomCharOptions o;
    o.corpse = true;
    if (p) CharFillRandom(g, p, 11, o);
    base = p ? g.Write(p, nullptr, &baseLayout) : std::vector<u8>{};
  }
  if (base.empty() || !put("corpse", base)) {
    // put has already given a reason when the writing failed; this one is for a character that
    // could not be made.
    if (why->empty()) *why = "no character with a corpse";
    return false;
  }
  std::vector<u8> expansion;
  {
    CharGameKind k;
    k.expansion = true;
    CharGame g(k, "Hiresy", static_cast<u8>(CharGolemClass() < 0 ? 0 : CharGolemClass()));
    Unit* p = g.NewCharacter();
    RandomCharOptions o;
    o.mercenary = true;
    o.golem = true;
    if (p) CharFillRandom(g, p, 12, o);
    expansion = p ? g.Write(p, nullptr, &expansionLayout) : std::vector<u8>{};
  }
  if (expansion.empty() || !put("expansion", expansion)) {
    if (why->empty()) *why = "no expansion character";
    return false;
  }
  // Older layouts, each with a corpse and a mercenary block.
  for (u32 version : {71u, 80u, 85u, 91u}) {
    CharOldOptions o;
    o.version = version;
    o.name = "Old" + std::to_string(version);
    o.stats[0] = 20, o.stats[12] = 3, o.stats[7] = o.stats[6] = 30 << 8;
    o.corpses = 1;
    if (version == 71) o.items = {'J', 'M', 1, 0, 'J', 'M'};
    if (version == 71) {
      const std::vector<u8> potion = CharOldFullRecord("hp1", 1, 1);
      o.items.insert(o.items.end(), potion.begin(), potion.end());
    }
    // A living mercenary of hireling 0 with 4,000 experience and no items.
    if (version > 71) o.merc = {1, 0, 0, 0, 0, 0, 7, 0, 0, 0, 2, 0, 0, 0, 0xA0, 0x0F, 0, 0, 'J', 'M', 0, 0};
    if (!put("old" + std::to_string(version), CharOldImage(o))) return false;
  }
  // A golem section claiming an item whose record is cut short.
  std::vector<u8> golem(expansion.begin(), expansion.begin() + expansionLayout.at[8]);
  SaveLayout golemLayout = expansionLayout;
  for (u8 c : {'k', 'f', '\x01', 'X', 'Q', '\x10', '\x00', '\x80'}) golem.push_back(c);
  // The broken set, each from a good image and summed again unless the sum is the fault.
  std::vector<u8> b = base;
  b[SAVE_AT_CHECKSUM] ^= 0x01;
  if (!put("checksum", b)) return false;
  b = base;
  KStore32(b.data() + SAVE_AT_SIZE, static_cast<u32>(b.size()) + 1);
  // Summed directly, because Resum would put the true size back and undo the fault.
  PlrSaveStoreChecksum(b.data(), static_cast<u32>(b.size()));
  if (!put("size", b)) return false;
  b = base;
  KStore32(b.data() + SAVE_AT_VERSION, 97);
  Resum(&b);
  if (!put("version97", b)) return false;
  b = base;
  b[SAVE_AT_CLASS] = 7;
  Resum(&b);
  if (!put("class7", b)) return false;
  b = base;
  const u32 stats = SAVE_HEADER_BYTES + SAVE_QUEST_SECTION + SAVE_WAYPOINT_SECTION + SAVE_INTRO_SECTION;
  // The id has nine bits and starts after the two marker bytes: 0xFE gives the low eight, and bit
  // 0 of the next byte the ninth. The other bits of that byte are kept.
  b[stats + 2] = 0xFE;  // the first stat id becomes 0x1FE
  b[stats + 3] = static_cast<u8>((b[stats + 3] & ~1u) | 1u);
  Resum(&b);
  if (!put("stat1fe", b)) return false;
  b = CharHeaderOnly(0, "Trailer", 0);
  b.resize(b.size() + 16, 0);
  Resum(&b);
  if (!put("trailing", b)) return false;
  b = base;
  // One byte over the largest image, with size and sum made right, so the length is the only fault
  // added.
  b.resize(SAVE_IMAGE_MAX + 1, 0);
  Resum(&b);
  if (!put("big8193", b)) return false;
  // Each section cut short, the image summed again: the fixed sections in
  // their middle, the others a few bytes in.
  static const char* const kNames[SAVE_SECTIONS] = {"quests", "waypoints", "intros", "stats", "skills",
                                                     "items",  "corpse",    "merc",   "golem"};
  static const u32 kInto[SAVE_SECTIONS] = {100, 40, 20, 3, 3, 6, 10, 6, 5};
  for (u32 s = 0; s < SAVE_SECTIONS; ++s) {
    // The mercenary cut needs the expansion image and the golem cut the handmade one; the rest use
    // base. Each must be paired with its own layout. For the golem, 5 bytes in leaves 'k', 'f', 1,
    // 'X' and 'Q'.
    std::vector<u8> image = s == 8 ? golem : s == 7 ? expansion : base;
    const u32 at = (s == 8 ? golemLayout : s == 7 ? expansionLayout : baseLayout).at[s] + kInto[s];
    // A cut point at or past the end leaves the image whole, as resize would otherwise add bytes.
    if (at < image.size()) image.resize(at);
    Resum(&image);
    if (!put(std::string("cut-") + kNames[s], image)) return false;
  }
  return true;
}

}  // namespace vqsrv
