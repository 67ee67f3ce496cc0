// Treasure classes walked into items on the ground: the no-drop weight for
// the players, picks in entry order, the walk's bound on items, gold find,
// classic games' entries, gold piles and potion codes.
#include <vector>

#include "ItemKit.h"
#include "VqCommon/DATATBLS/TreasureClass.h"
#include "VqGame/ITEMS/Treasure.h"

namespace srvtest {
namespace {

class Treasure : public ItemKit {
 protected:
  void SetUp() override {
    ItemKit::SetUp();
    UseGame({});
    m_player = SeededPlayer();
    ASSERT_NE(m_player, nullptr);
  }
  // A class of the given entries (item rows with their probabilities).
  TreasureClass Class(i32 picks, i32 noDrop, const std::vector<std::pair<const char*, u32>>& items) {
    m_entries.clear();
    u32 at = 0;
    for (const auto& [code, p] : items) {
      TreasureClassEntry e{};
      e.dwClassicStart = e.dwStart = at;
      e.wItem = static_cast<u16>(Row(code));
      m_entries.push_back(e);
      at += p;
    }
    TreasureClass tc{};
    tc.nEntries = static_cast<i32>(m_entries.size());
    tc.dwClassicTotal = tc.dwTotal = at;
    tc.nPicks = picks;
    tc.nNoDrop = noDrop;
    tc.pEntries = m_entries.data();
    return tc;
  }
  std::vector<Unit*> Drop(const TreasureClass& tc, Unit* killer = nullptr, i32 max = 64) {
    Unit* out[64];
    i32 n = -1;
    ItemsDropTreasureClass(m_game, m_player, killer, &tc, ITEM_QUALITY_NORMAL, 5, 0, out, &n, max);
    return std::vector<Unit*>(out, out + n);
  }
  std::vector<TreasureClassEntry> m_entries;
  Unit* m_player = nullptr;
};

TEST_F(Treasure, TheNoDropWeightForThePlayers) {
  struct Case {
    i32 noDrop, total, party, scaling, cap;
    i64 want;
  } cases[] = {
      {100, 100, 1, 1, 0, 100},  // one player: as the class says
      {100, 100, 3, 3, 0, 14},   // three in the party and the game
      {100, 100, 3, 3, 3, 14},   // a monster of stat 100 at 3
      {100, 100, 3, 3, 1, 100},  // ... at 1 keeps one player's weight
      {100, 100, 1, 3, 0, 33},   // one in the party, three in the game: two
      {0, 100, 8, 8, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TreasureNoDropWeight(c.noDrop, c.total, c.party, c.scaling, c.cap), c.want)
        << c.noDrop << " " << c.party << " " << c.scaling << " " << c.cap;
  // One player, nodrop 100 of 100: about half the picks drop nothing.
  const TreasureClass tc = Class(1, 100, {{"hlm", 100}});
  i32 dropped = 0;
  for (i32 i = 0; i < 1000; ++i) {
    const std::vector<Unit*> items = Drop(tc);
    dropped += static_cast<i32>(items.size());
    for (Unit* u : items) SUnitRemove(m_game, u);
  }
  EXPECT_GT(dropped, 430);
  EXPECT_LT(dropped, 570);
}

TEST_F(Treasure, NegativePicksTakeTheEntriesInOrder) {
  const TreasureClass tc = Class(-3, 1000, {{"hlm", 2}, {"shd", 1}});
  const std::vector<Unit*> items = Drop(tc);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(ITEMSGetCode(items[0]), ItemCode("hlm "));
  EXPECT_EQ(ITEMSGetCode(items[1]), ItemCode("hlm "));
  EXPECT_EQ(ITEMSGetCode(items[2]), ItemCode("shd "));
  for (Unit* u : items) EXPECT_EQ(u->dwMode, ITEM_MODE_ON_GROUND);
}

TEST_F(Treasure, AWalkStopsAtItsMaxAndTheLastGoldGetsNoGoldFind) {
  StatsSetUnitStat(m_player, STATS_LEVEL, 5, 0);
  StatsSetUnitStat(m_player, 79, 100, 0);  // gold find doubles
  const TreasureClass tc = Class(8, 0, {{"gld", 1}});
  const std::vector<Unit*> piles = Drop(tc, m_player, 6);
  ASSERT_EQ(piles.size(), 6u);
  for (size_t i = 0; i < piles.size(); ++i) {
    const i32 gold = Stat(piles[i], STATS_GOLD);
    // 5 to 29 gold at level 5, doubled by gold find but for the sixth.
    if (i < 5) EXPECT_TRUE(gold >= 10 && gold <= 58 && gold % 2 == 0) << i << " " << gold;
    else EXPECT_TRUE(gold >= 5 && gold <= 29) << gold;
  }
  // Without an out array a max of 0 means six.
  i32 n = 0;
  ItemsDropTreasureClass(m_game, m_player, nullptr, &tc, ITEM_QUALITY_NORMAL, 5, 1, nullptr, &n, 0);
  EXPECT_EQ(n, 6);
}

TEST_F(Treasure, ClassicGamesNeverTakeExpansionEntries) {
  UseGame({0, true, false});
  m_player = SeededPlayer();
  const TreasureClass* tc = DataTablesGetTreasureClassByName("Expansion Only");
  ASSERT_NE(tc, nullptr);
  for (i32 i = 0; i < 50; ++i) {
    Unit* out[8];
    i32 n = 0;
    ItemsDropTreasureClass(m_game, m_player, nullptr, tc, 0, 30, 1, out, &n, 8);
    for (i32 k = 0; k < n; ++k) EXPECT_LT(DataTablesGetItemsRecord(static_cast<i32>(out[k]->dwClassId))->nVersion, 100);
  }
}

TEST_F(Treasure, GoldPilesEarsAndPotions) {
  Unit* piles[4];
  i32 n = 0;
  ItemsDropGold(m_game, m_player, 5000, piles, &n, 4);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(Stat(piles[0], STATS_GOLD), 5000);
  EXPECT_EQ(piles[0]->dwMode, ITEM_MODE_ON_GROUND);
  EXPECT_EQ(ITEMSGetItemData(piles[0])->groundExpiry, static_cast<u32>(m_game->nFrame + 15000));
  std::snprintf(UnitGetPlayerData(m_player)->szName, PLAYER_NAME_SIZE, "Vey");
  Unit* ear = ItemsDropEar(m_game, m_player);
  ASSERT_NE(ear, nullptr);
  EXPECT_STREQ(ITEMSDataGetPlayerName(ear), "Vey");
  EXPECT_EQ(ItemsGetHealthPotionCode(m_player), ItemCode("hp1 "));
  m_game->bDifficulty = 2;
  EXPECT_EQ(ItemsGetHealthPotionCode(m_player), ItemCode("hp3 "));
  EXPECT_EQ(ItemsGetManaPotionCode(m_player), ItemCode("mp3 "));
}

}  // namespace
}  // namespace srvtest
