// Using items: a belt potion used and its column packed, tomes used from the
// grid and on another item, what a tome or scroll without a books row (a
// value from a save file) does: nothing; the quest items without a use
// function, an object's key and an item transmogrified.
#include <set>
#include <string>

#include "ItemModeKit.h"
#include "Tessel/KBytes.h"
#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/DATATBLS/Hireling.h"
#include "VqCommon/QuestRecord/QuestRecord.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqGame/GAME/Level.h"
#include "VqGame/ITEMS/ItemUse.h"
#include "VqGame/PLAYER/Pets.h"
#include "VqGame/PLAYER/PlrMsg.h"

namespace srvtest {
namespace {

class ItemUse : public ItemModeKit {
 protected:
  void SetUp() override {
    ItemModeKit::SetUp();
    // Some life and mana to restore, as every real player has.
    StatsSetUnitStat(m_player, STATS_MAXHP, 50 << 8, 0);
    StatsSetUnitStat(m_player, STATS_MAXMANA, 20 << 8, 0);
  }
  static constexpr i32 kFieldLevel = 21;
  i32 Quantity(Unit* item) { return StatsGetUnitStat(item, kStatQuantity, 0); }
  i32 Charges(Unit* item) {
    Skill* s = SkillsGetSkillByIdAndOwner(m_player, ItemModeGetBookSkill(item), -1);
    return s ? SkillsGetQuantity(s) : -1;
  }
  // The ids of the messages sent since the last call.
  std::vector<u8> Ids() {
    std::vector<u8> out;
    for (const auto& m : Sent()) out.push_back(m[0]);
    return out;
  }
  static bool Has(const std::vector<u8>& ids, u8 id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }
};

TEST_F(ItemUse, ABeltPotionUsedPacksItsColumn) {
  Unit* used = InBelt("hp1", 2);
  Unit* a = InBelt("hp1", 6);
  Unit* b = InBelt("hp1", 10);
  Unit* c = InBelt("hp1", 14);
  ASSERT_TRUE(used && a && b && c);
  const u32 usedId = used->dwUnitId;
  Sent();
  BOOL out = 0;
  ASSERT_EQ(ItemModeUseBeltItem(m_game, m_player, usedId, 0, 0, &out, 0), 1);
  EXPECT_EQ(SUnitFindUnit(m_game, UNIT_ITEM, usedId), nullptr);
  EXPECT_EQ(InBeltAt(2), a);
  EXPECT_EQ(InBeltAt(6), b);
  EXPECT_EQ(InBeltAt(10), c);
  EXPECT_EQ(InBeltAt(14), nullptr);
  EXPECT_TRUE(Has(Ids(), 0x9C));

  // With the hireling option in a game without the expansion the player
  // himself drinks it.
  m_game->bExpansion = 0;
  EXPECT_EQ(ItemModeUseBeltItem(m_game, m_player, a->dwUnitId, 0, 0, &out, 1), 1);
  EXPECT_EQ(InBeltAt(2), b);
}

// In an expansion game a belt potion goes to the hireling only when it is
// of the hireling's potion types 76, 80 or 81; any other is refused there.
TEST_F(ItemUse, OnlyTheHirelingsPotionTypesAreUsedOnTheHireling) {
  ASSERT_NE(m_game->bExpansion, 0);
  const struct {
    const char* code;
    i32 used;
  } cases[] = {{"hp1", 1}, {"hp3", 1}, {"mp1", 0}, {"rvs", 0}};
  for (const auto& c : cases) {
    Unit* potion = InBelt(c.code, 0);
    ASSERT_NE(potion, nullptr) << c.code;
    const u32 id = potion->dwUnitId;
    BOOL out = 0;
    EXPECT_EQ(ItemModeUseBeltItem(m_game, m_player, id, 0, 0, &out, 1), c.used) << c.code;
    EXPECT_EQ(SUnitFindUnit(m_game, UNIT_ITEM, id) == nullptr, c.used == 1) << c.code;
    if (!c.used) ItemModeUseBeltItem(m_game, m_player, id, 0, 0, &out, 0);  // the player drinks it
    ASSERT_EQ(InBeltAt(0), nullptr) << c.code;
  }
}

// The belt request (0x26) of a player with a hireling: its u32 at 5 asks for
// the hireling, who takes the kit's potions of his types 76, 80 and 81 and
// no other; without the ask, or in a game without the expansion, the player
// drinks any potion himself.
TEST_F(ItemUse, TheBeltRequestGivesTheHirelingOnlyHisPotionTypes) {
  const HirelingRecord* row = DataTablesGetHirelingRecord(0, 0, 1);
  ASSERT_NE(row, nullptr);
  ASSERT_NE(HirelingCreate(m_game, m_player, 0, 1, 0, row->nClass, 0), nullptr);
  ASSERT_NE(PlayerPetsGetMercenary(m_game, m_player, PET_KIND_MERCENARY, 0), nullptr);
  const struct {
    const char* code;
    u32 hireling, expansion;
    bool used;
  } cases[] = {{"hp1", 1, 1, true},  {"hs1", 1, 1, true},  {"hn1", 1, 1, true}, {"mp1", 1, 1, false},
               {"rvs", 1, 1, false}, {"mp1", 0, 1, true},  {"mp1", 1, 0, true}, {"hs1", 0, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " hireling " + std::to_string(c.hireling) + " expansion " +
                 std::to_string(c.expansion));
    m_game->bExpansion = c.expansion;
    Unit* potion = InBelt(c.code, 1);
    ASSERT_NE(potion, nullptr);
    Unit* below = InBelt("hp1", 5);
    const u32 id = potion->dwUnitId;
    u8 m[13] = {0x26};
    KStore32(m + 1, id);
    KStore32(m + 5, c.hireling);
    EXPECT_EQ(PlrMsgDispatch(m_game, m_player, m, sizeof m), 0);
    EXPECT_EQ(SUnitFindUnit(m_game, UNIT_ITEM, id) == nullptr, c.used);
    EXPECT_EQ(InBeltAt(1), c.used ? below : potion);  // a used one's column packs
    EXPECT_EQ(Has(Ids(), 0x9C), c.used);
    // Empty the column for the next case.
    BOOL out = 0;
    for (Unit* left : {InBeltAt(1), InBeltAt(5)})
      if (left) ItemModeUseBeltItem(m_game, m_player, left->dwUnitId, 0, 0, &out, 0);
    ASSERT_EQ(InBeltAt(1), nullptr);
  }
}

TEST_F(ItemUse, ATomeGivesOneScrollPerUseAndAnEmptyOneNothing) {
  // A town portal tome opens its portal in the field, never in town.
  i32 x = 0, y = 0;
  ASSERT_GT(m_world->BuildLevel(kFieldLevel, &x, &y), 0);
  LevelWarpPlayer(m_game, m_player, kFieldLevel, 0);
  ASSERT_FALSE(DungeonIsTownRoom(UnitGetRoom(m_player)));
  Sent();
  Unit* tome = Stored("tbk", 2);
  ASSERT_NE(tome, nullptr);
  const i32 charges = Charges(tome);
  ASSERT_GE(charges, 2);
  BOOL out = 0;
  ASSERT_EQ(ItemModeUseStoredItem(m_game, m_player, tome->dwUnitId, 0, 0, &out), 1);
  EXPECT_EQ(Quantity(tome), 1);
  EXPECT_EQ(Charges(tome), charges - 1);
  const auto ids = Ids();
  EXPECT_TRUE(Has(ids, 0x3E));
  EXPECT_TRUE(Has(ids, 0x7C));
  EXPECT_TRUE(Has(ids, 0x22));

  StatsSetUnitStat(tome, kStatQuantity, 0, 0);
  EXPECT_EQ(ItemModeUseStoredItem(m_game, m_player, tome->dwUnitId, 0, 0, &out), 0);
  EXPECT_EQ(out, 0);
  EXPECT_TRUE(Ids().empty());

  // Used on another item, the empty tome only answers with 0x7C.
  Unit* target = Stored("rin", 0);
  EXPECT_EQ(ItemModeUseItemOnItem(m_game, m_player, target->dwUnitId, tome->dwUnitId, &out), 0);
  EXPECT_EQ(Ids(), std::vector<u8>{0x7C});
  EXPECT_NE(SUnitFindUnit(m_game, UNIT_ITEM, tome->dwUnitId), nullptr);
}

TEST_F(ItemUse, AScrollUsedOnAnItemIsUsedUp) {
  Unit* target = Stored("rin", 0);
  Unit* scroll = Stored("isc", 0);
  ASSERT_TRUE(target && scroll);
  ITEMSDataSetFlags(target, ITEMFLAG_IDENTIFIED, 0);
  const u32 id = scroll->dwUnitId;
  BOOL out = 0;
  // Read first, the scroll puts the cursor up; then it is used on the item.
  ItemModeUseStoredItem(m_game, m_player, id, 0, 0, &out);
  ASSERT_EQ(ItemModeUseItemOnItem(m_game, m_player, target->dwUnitId, id, &out), 1);
  EXPECT_EQ(SUnitFindUnit(m_game, UNIT_ITEM, id), nullptr);
  // An item used on itself, or on an item gone, is refused.
  Unit* other = Stored("isc", 0);
  EXPECT_EQ(ItemModeUseItemOnItem(m_game, m_player, other->dwUnitId, other->dwUnitId, &out), 0);
  EXPECT_EQ(ItemModeUseItemOnItem(m_game, m_player, 0xFFFF0, other->dwUnitId, &out), 0);
  EXPECT_EQ(out, 0);
  EXPECT_NE(SUnitFindUnit(m_game, UNIT_ITEM, other->dwUnitId), nullptr);
}

TEST_F(ItemUse, ATomeWithoutABooksRowIsNotUsed) {
  Unit* tome = Stored("tbk", 3);
  Unit* target = Stored("rin", 0);
  ASSERT_TRUE(tome && target);
  ITEMSSetSuffix(tome, 999, 0);
  BOOL out = 0;
  EXPECT_EQ(ItemModeUseStoredItem(m_game, m_player, tome->dwUnitId, 0, 0, &out), 0);
  EXPECT_EQ(ItemModeUseItemOnItem(m_game, m_player, target->dwUnitId, tome->dwUnitId, &out), 0);
  EXPECT_EQ(Quantity(tome), 3);
}

TEST_F(ItemUse, IdentifyingMarksOnceAndTellsTheClient) {
  Unit* ring = Stored("rin", 0);
  ASSERT_NE(ring, nullptr);
  ITEMSDataSetFlags(ring, ITEMFLAG_IDENTIFIED, 0);
  ItemModeIdentifyItem(m_game, m_player, ring);
  EXPECT_TRUE(ITEMSDataTestFlags(ring, ITEMFLAG_IDENTIFIED));
  EXPECT_FALSE(Announced().empty());
  ItemModeIdentifyItem(m_game, m_player, ring);
  EXPECT_TRUE(Announced().empty());
}

TEST_F(ItemUse, QuestItemsWorkOnlyInTheirQuestState) {
  QuestRecord* q = UnitGetPlayerData(m_player)->pQuestData[m_game->bDifficulty % 3];
  ASSERT_NE(q, nullptr);
  constexpr u16 kRefused = 19;
  struct Case {
    const char* code;
    i32 quest, bit;  // the state the item needs, -1 none
    i32 stat, gain;  // what it gives the player
  } cases[] = {{"ass", 9, 5, 5, 1}, {"xyz", 20, 5, STATS_MAXHP, 5120}, {"tr2", 37, 8, -1, 0}};
  for (const Case& c : cases) {
    // Without its state the item stays and the player hears event 19; with
    // it the item is used up once, and a second one is refused again.
    for (bool met : {false, true, false}) {
      if (met) QUESTRECORDSetQuestState(q, c.quest, c.bit);
      Unit* item = Stored(c.code);
      ASSERT_NE(item, nullptr) << c.code;
      const u32 id = item->dwUnitId;
      const i32 before = c.stat < 0 ? 0 : Stat(m_player, c.stat);
      m_player->wPendingEvent = 0;
      BOOL out = 0;
      EXPECT_EQ(ItemModeUseStoredItem(m_game, m_player, id, 0, 0, &out), 1) << c.code << met;
      EXPECT_EQ(SUnitFindUnit(m_game, UNIT_ITEM, id) == nullptr, met) << c.code << met;
      EXPECT_EQ(m_player->wPendingEvent, met ? 0 : kRefused) << c.code << met;
      if (c.stat >= 0) EXPECT_EQ(Stat(m_player, c.stat) - before, met ? c.gain : 0) << c.code << met;
      if (!met && SUnitFindUnit(m_game, UNIT_ITEM, id)) ItemModeConsumeItem(m_game, m_player, item);
    }
  }
  // "ass" and "xyz" took their state away; "tr2" marked its quest done.
  EXPECT_FALSE(QUESTRECORDGetQuestState(q, 9, 5));
  EXPECT_FALSE(QUESTRECORDGetQuestState(q, 20, 5));
  EXPECT_TRUE(QUESTRECORDGetQuestState(q, 37, 7));
}

TEST_F(ItemUse, TheResetTokenGivesBackAttributesAndIsUsedUp) {
  const CharStatsRecord* row = DataTablesGetCharStatsRecord(static_cast<i32>(m_player->dwClassId));
  ASSERT_NE(row, nullptr);
  // The class's other attributes as a character has them: a reset also
  // takes back points for an attribute below its start.
  StatsSetUnitStat(m_player, STATS_DEXTERITY, row->nDex, 0);
  StatsSetUnitStat(m_player, STATS_ENERGY, row->nInt, 0);
  StatsSetUnitStat(m_player, STATS_VITALITY, row->nVit, 0);
  StatsSetUnitStat(m_player, kStatStrength, row->nStr + 7, 0);
  StatsSetUnitStat(m_player, 4, 0, 0);
  Unit* token = Stored("toa");
  ASSERT_NE(token, nullptr);
  const u32 id = token->dwUnitId;
  BOOL out = 0;
  ASSERT_EQ(ItemModeUseStoredItem(m_game, m_player, id, 0, 0, &out), 1);
  EXPECT_EQ(SUnitFindUnit(m_game, UNIT_ITEM, id), nullptr);
  EXPECT_EQ(m_player->wPendingEvent, 2);
  EXPECT_EQ(Stat(m_player, kStatStrength), row->nStr);
  EXPECT_EQ(Stat(m_player, 4), 7);
}

TEST_F(ItemUse, AnObjectUsesOneKeyOfPage0) {
  EXPECT_EQ(ItemModeUseObjectKey(m_game, m_player), 0);
  Unit* keys = Stored("key", 2);
  ASSERT_NE(keys, nullptr);
  const u32 id = keys->dwUnitId;
  EXPECT_EQ(ItemModeUseObjectKey(m_game, m_player), 1);
  EXPECT_EQ(Quantity(keys), 1);
  EXPECT_TRUE(Has(Ids(), 0x3E));
  EXPECT_EQ(ItemModeUseObjectKey(m_game, m_player), 1);
  EXPECT_EQ(SUnitFindUnit(m_game, UNIT_ITEM, id), nullptr);
  EXPECT_EQ(ItemModeUseObjectKey(m_game, m_player), 0);
}

TEST_F(ItemUse, TransmogrifyingMakesThreeToSixKeysFromThePlayersSeed) {
  std::set<i32> seen;
  std::set<u32> keys;
  for (i32 i = 0; i < 16; ++i) {
    Unit* old = Stored("tmg");
    ASSERT_NE(old, nullptr);
    const u32 oldId = old->dwUnitId;
    SeedRecord seed = m_player->tSeed;
    const i32 expected = 3 + static_cast<i32>(SeedRoll(&seed, 4));
    ItemModeTransmogrify(m_game, m_player, old);
    EXPECT_EQ(SUnitFindUnit(m_game, UNIT_ITEM, oldId), nullptr);
    Unit* made = nullptr;
    for (Unit* it = INVENTORYGetFirstItem(m_player->pInventory); it; it = INVENTORYGetNextItem(it))
      if (static_cast<i32>(it->dwClassId) == Row("key") && !keys.count(it->dwUnitId)) made = it;
    ASSERT_NE(made, nullptr) << i;
    keys.insert(made->dwUnitId);
    EXPECT_EQ(made->dwMode, ITEM_MODE_STORED);
    EXPECT_EQ(ITEMSDataGetPage(made), 0);
    EXPECT_EQ(Quantity(made), expected);
    seen.insert(Quantity(made));
    EXPECT_FALSE(Announced().empty());
  }
  EXPECT_GE(*seen.begin(), 3);
  EXPECT_LE(*seen.rbegin(), 6);
  EXPECT_GT(seen.size(), 1u);

  // An item without the column, or one not stored, stays as it is.
  Unit* ring = Stored("rin");
  ItemModeTransmogrify(m_game, m_player, ring);
  EXPECT_EQ(ring->dwMode, ITEM_MODE_STORED);
  Unit* held = OnCursor("tmg");
  ItemModeTransmogrify(m_game, m_player, held);
  EXPECT_EQ(INVENTORYGetCursorItem(m_player->pInventory), held);

  // A table whose new item names no row keeps the old item, and never halts.
  auto* row = const_cast<ItemsRecord*>(DataTablesGetItemsRecord(Row("tmg")));
  ASSERT_NE(row, nullptr);
  const u32 kept = row->dwTMogType;
  row->dwTMogType = 0x7A7A7A7Au;  // "zzzz"
  Unit* stays = Stored("tmg");
  const u32 staysId = stays->dwUnitId;
  ItemModeTransmogrify(m_game, m_player, stays);
  row->dwTMogType = kept;
  ASSERT_EQ(SUnitFindUnit(m_game, UNIT_ITEM, staysId), stays);
  EXPECT_EQ(stays->dwMode, ITEM_MODE_STORED);
}

TEST_F(ItemUse, ATransmogrifiedItemWithoutRoomFallsBesideTheCursorItem) {
  // The old item in the cube, page 0 full, a ring on the cursor.
  Unit* old = OnCursor("tmg");
  ASSERT_NE(old, nullptr);
  ASSERT_TRUE(ItemModeAutoPlaceInPage(m_game, m_player, old, 0, 3, __FILE__, __LINE__));
  Unit* held = nullptr;
  for (i32 i = 0; i < 200 && !held; ++i) {
    Unit* ring = OnCursor("rin");
    if (!ItemModeAutoPlaceInPage(m_game, m_player, ring, 0, 0, __FILE__, __LINE__)) held = ring;
  }
  ASSERT_NE(held, nullptr);
  const i32 before = ItemCount();
  ItemModeTransmogrify(m_game, m_player, old);
  EXPECT_EQ(INVENTORYGetCursorItem(m_player->pInventory), held);
  EXPECT_EQ(ItemCount(), before);
  i32 onGround = 0;
  Unit** table = SUnitGetTable(m_game, UNIT_ITEM);
  for (u32 b = 0; b < GAME_UNIT_BUCKETS; ++b)
    for (Unit* u = table[b]; u; u = u->pHashNext)
      onGround += static_cast<i32>(u->dwClassId) == Row("key") && u->dwMode == ITEM_MODE_ON_GROUND;
  EXPECT_EQ(onGround, 1);
}

}  // namespace
}  // namespace srvtest
