// Sockets: the requests a host or filler refuses leave the filler on the
// cursor and the host empty; fillers going in, the rune word they spell
// formed (a ladder-only word only in a ladder game), and a host on the
// ground refused by the client's request but taken by the loader.
#include <string>

#include "ItemModeKit.h"
#include "VqCommon/DATATBLS/Sets.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemSets.h"
#include "VqGame/PLAYER/PlrMsg.h"
#include "VqGame/UNIT/SUnit.h"
#include "Tessel/KBytes.h"

namespace srvtest {
namespace {

class ItemSocket : public ItemModeKit {
 protected:
  void SetUp() override {
    ItemModeKit::SetUp();
    // The kit's gems fill sockets through their second type.
    for (const char* gem : {"gmr", "gms"}) Change(&DataTablesGetItemsRecord(Row(gem))->nType2, i16{kSocketFiller});
  }
  // A stored helm of two empty sockets.
  Unit* Host() {
    Unit* host = Stored("hlm");
    if (!host) return nullptr;
    ITEMSDataSetFlags(host, ITEMFLAG_SOCKETED, 1);
    ITEMSSetSocketCount(host, 2);
    return host;
  }
  i32 Filled(Unit* host) { return host->pInventory ? INVENTORYGetItemCount(host->pInventory) : 0; }
  static constexpr i16 kSocketFiller = 53;
};

TEST_F(ItemSocket, TheLastFillerFormsTheWordALadderOnlyOneInALadderGame) {
  struct Case {
    const char* gem;  // "gms" spells a word for every game, "gmr" a ladder-only one
    u32 ladder;
    bool word;
  } cases[] = {{"gms", 0, true}, {"gmr", 0, false}, {"gmr", 1, true}};
  for (const Case& c : cases) {
    m_game->bLadder = c.ladder;
    Unit* host = Host();
    ASSERT_NE(host, nullptr);
    for (i32 i = 0; i < 2; ++i) {
      Unit* gem = OnCursor(c.gem);
      BOOL out = 7;
      ASSERT_EQ(ItemModeInsertIntoSocket(m_game, m_player, gem->dwUnitId, host->dwUnitId, &out, 1, 1, 1, 1), 1)
          << c.gem << c.ladder;
      EXPECT_EQ(out, 0);
      EXPECT_EQ(gem->dwMode, ITEM_MODE_SOCKETED);
      EXPECT_EQ(INVENTORYGetCursorItem(m_player->pInventory), nullptr);
      EXPECT_EQ(Filled(host), i + 1);
      EXPECT_EQ(ITEMSDataTestFlags(host, ITEMFLAG_RUNEWORD) != 0, c.word && i == 1) << c.gem << c.ladder << i;
    }
    // Both sockets full: a third filler stays on the cursor.
    Unit* third = OnCursor(c.gem);
    BOOL out = 7;
    EXPECT_EQ(ItemModeInsertIntoSocket(m_game, m_player, third->dwUnitId, host->dwUnitId, &out, 1, 1, 1, 1), 0);
    EXPECT_EQ(INVENTORYGetCursorItem(m_player->pInventory), third);
    EXPECT_EQ(Filled(host), 2);
    ItemModeDropCursorItem(m_game, m_player, third);
  }
}

// A gem gives its host the modifiers of the host's kind: the kit's swords
// take the weapon ones, its helms the helm ones.
TEST_F(ItemSocket, AGemGivesItsHostTheModifiersOfTheHostsKind) {
  constexpr i32 kPoint = 256;
  struct Case {
    const char* host;
    const char* gem;
    i32 stat, gain;
  } cases[] = {
      {"swd", "gmr", STATS_MINDAMAGE, 3},
      {"swd", "gms", STATS_MAXDAMAGE, 5},
      {"hlm", "gmr", STATS_MAXHP, 10 * kPoint},
      {"hlm", "gms", STATS_MAXHP, 20 * kPoint},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.host) + " " + c.gem);
    Unit* host = Stored(c.host);
    ASSERT_NE(host, nullptr);
    ITEMSDataSetFlags(host, ITEMFLAG_SOCKETED, 1);
    ITEMSSetSocketCount(host, 1);
    const i32 before = StatsGetUnitStat(host, c.stat, 0);
    Unit* gem = OnCursor(c.gem);
    BOOL out = 0;
    ASSERT_EQ(ItemModeInsertIntoSocket(m_game, m_player, gem->dwUnitId, host->dwUnitId, &out, 1, 1, 1, 1), 1);
    EXPECT_EQ(StatsGetUnitStat(host, c.stat, 0) - before, c.gain);
  }
}

TEST_F(ItemSocket, AHostOnTheGroundIsRefusedByTheRequestButTakenByTheLoader) {
  Unit* host = OnGround("hlm");
  ASSERT_NE(host, nullptr);
  ITEMSDataSetFlags(host, ITEMFLAG_SOCKETED, 1);
  ITEMSSetSocketCount(host, 2);
  Unit* gem = OnCursor("gms");
  u8 m[9] = {0x28};
  KStore32(m + 1, gem->dwUnitId);
  KStore32(m + 5, host->dwUnitId);
  EXPECT_EQ(PlrMsgDispatch(m_game, m_player, m, sizeof m), 1);
  EXPECT_EQ(INVENTORYGetCursorItem(m_player->pInventory), gem);
  EXPECT_EQ(Filled(host), 0);
  BOOL out = 7;
  EXPECT_EQ(ItemModeInsertIntoSocket(m_game, m_player, gem->dwUnitId, host->dwUnitId, &out, 1, 1, 1, 0), 0);
  // The loader: no player, the host need not be carried.
  EXPECT_EQ(ItemModeInsertIntoSocket(m_game, nullptr, gem->dwUnitId, host->dwUnitId, &out, 0, 0, 0, 0), 1);
  EXPECT_EQ(Filled(host), 1);
  EXPECT_EQ(gem->dwMode, ITEM_MODE_SOCKETED);
  INVENTORYSetCursorItem(m_player->pInventory, nullptr);
}

TEST_F(ItemSocket, RefusedInsertionsKeepTheFillerOnTheCursor) {
  Unit* host = OnCursor("cap");
  ASSERT_NE(host, nullptr);
  ASSERT_TRUE(ItemModeAutoPlaceInPage(m_game, m_player, host, 0, 0, __FILE__, __LINE__));
  ITEMSDataSetFlags(host, ITEMFLAG_SOCKETED, 1);
  Unit* ring = OnCursor("rin");
  ASSERT_NE(ring, nullptr);
  struct Case {
    const char* what;
    u32 filler, host;
    bool hostIdentified;
    BOOL out;
  } cases[] = {
      {"a filler that is none", ring->dwUnitId, host->dwUnitId, true, 0},
      {"an unidentified host", ring->dwUnitId, host->dwUnitId, false, 0},
      {"a missing host", ring->dwUnitId, 0xFFFF0, true, 1},
      {"a missing filler", 0xFFFF0, host->dwUnitId, true, 1},
      {"the host into itself", host->dwUnitId, host->dwUnitId, true, 1},
  };
  for (const Case& c : cases) {
    ITEMSDataSetFlags(host, ITEMFLAG_IDENTIFIED, c.hostIdentified ? 1 : 0);
    BOOL out = 7;
    EXPECT_EQ(ItemModeInsertIntoSocket(m_game, m_player, c.filler, c.host, &out, 1, 1, 1, 1), 0) << c.what;
    EXPECT_EQ(out, c.out) << c.what;
    EXPECT_EQ(INVENTORYGetCursorItem(m_player->pInventory), ring) << c.what;
    EXPECT_TRUE(!host->pInventory || INVENTORYGetItemCount(host->pInventory) == 0) << c.what;
  }
}

TEST_F(ItemSocket, ABrokenWornHostTakesItsFillersEffectsUntilRestored) {
  constexpr i32 kPoint = 256;
  StatsSetUnitStat(m_player, STATS_MAXHP, 200 * kPoint, 0);
  StatsSetUnitStat(m_player, STATS_HITPOINTS, 200 * kPoint, 0);
  StatsSetUnitStat(m_player, kStatStrength, 25, 0);  // the helm's need: its fillers count
  Unit* host = OnCursor("hlm");
  ASSERT_NE(host, nullptr);
  ITEMSDataSetFlags(host, ITEMFLAG_SOCKETED, 1);
  ITEMSSetSocketCount(host, 2);
  ASSERT_TRUE(ItemModeEquipItem(m_game, m_player, host->dwUnitId, 1, 1, nullptr));
  Unit* gem = OnCursor("gms");
  StatsSetUnitStat(gem, STATS_MAXHP, 50 * kPoint, 0);
  BOOL out = 0;
  ASSERT_EQ(ItemModeInsertIntoSocket(m_game, m_player, gem->dwUnitId, host->dwUnitId, &out, 1, 1, 1, 1), 1);
  constexpr i32 kWithGem = (250 + 20) * kPoint;  // the ruby's own 50 and its helm modifier's 20
  ASSERT_EQ(MaxLife(), kWithGem);

  ItemModeBreakItem(m_game, m_player, host);
  EXPECT_TRUE(ITEMSDataTestFlags(host, ITEM_MODE_FLAG_DISABLED));
  EXPECT_EQ(MaxLife(), 200 * kPoint);
  EXPECT_EQ(m_player->wPendingEvent, 9);
  ItemModeRestoreItem(m_game, m_player, host);
  EXPECT_FALSE(ITEMSDataTestFlags(host, ITEM_MODE_FLAG_DISABLED));
  EXPECT_EQ(MaxLife(), kWithGem);
  EXPECT_EQ(Filled(host), 1);
  EXPECT_EQ(StatsGetUnitStat(host, 72, 0), StatsGetUnitMaxDurability(host));
}

// A set helm holding a gem, worn beside its set's shield: the gem counts
// once, the helm's partner life and the set's bonus list come with the
// shield, a break takes them all away and the restore gives them back.
TEST_F(ItemSocket, ASetHelmsGemAndSetBonusesFollowItsPartnerAndABreak) {
  constexpr i32 kPoint = 256, kArmorPercent = 16;
  StatsSetUnitStat(m_player, STATS_MAXHP, 200 * kPoint, 0);
  StatsSetUnitStat(m_player, STATS_HITPOINTS, 200 * kPoint, 0);
  StatsSetUnitStat(m_player, kStatStrength, 60, 0);
  StatsSetUnitStat(m_player, kStatLevel, 10, 0);
  // The named set piece as creation makes it (a seed that picks that row),
  // put on where it goes.
  auto wear = [&](const char* code, const char* name) -> Unit* {
    Unit* piece = nullptr;
    for (u32 seed = 1; seed < 200 && !piece; ++seed) {
      Unit* made = Make(code, ITEM_QUALITY_SET, 10, 1, seed);
      const SetItemsRecord* row = made ? ITEMSGetSetItemsRecord(made) : nullptr;
      if (row && std::string(row->szIndex) == name) piece = made;
      else if (made) SUnitRemove(m_game, made);
    }
    if (!piece) return nullptr;
    ITEMSDataSetFlags(piece, ITEMFLAG_IDENTIFIED, 1);
    ItemModePutOnCursor(m_game, m_player, piece);
    u8 first = 0, second = 0;
    ITEMSGetBodyLocs(piece, &first, &second);
    return ItemModeEquipItem(m_game, m_player, piece->dwUnitId, first, 1, nullptr) ? piece : nullptr;
  };
  // The set's bonus list on the player: its armor percent, -1 without one.
  auto setBonus = [&](Unit* piece) {
    const i32 set = ITEMSGetSetItemsRecord(piece)->nSet;
    for (i32 k = 0; k < SET_STATE_COUNT; ++k)
      if (StatList* l = StatsGetListWithState(m_player, SET_STATE_FIRST + k))
        if (StatsListGetBaseStatEx(l, STATS_SET_ID, 0) == set) return StatsListGetBaseStatEx(l, kArmorPercent, 0);
    return -1;
  };
  Unit* shield = wear("shd", "WardenShield");
  ASSERT_NE(shield, nullptr);
  EXPECT_EQ(setBonus(shield), 0);  // one piece earns nothing yet
  Unit* helm = wear("hlm", "WardenHelm");
  ASSERT_NE(helm, nullptr);
  ITEMSDataSetFlags(helm, ITEMFLAG_SOCKETED, 1);
  ITEMSSetSocketCount(helm, 1);
  Unit* gem = OnCursor("gms");
  BOOL out = 0;
  ASSERT_EQ(ItemModeInsertIntoSocket(m_game, m_player, gem->dwUnitId, helm->dwUnitId, &out, 1, 1, 1, 1), 1);
  constexpr i32 kPartner = 10, kGem = 20;  // the helm's first partner pair, the gem's helm modifier
  EXPECT_EQ(MaxLife(), (200 + kPartner + kGem) * kPoint);
  EXPECT_EQ(setBonus(helm), 10);

  ItemModeBreakItem(m_game, m_player, helm);
  EXPECT_EQ(MaxLife(), 200 * kPoint);
  EXPECT_EQ(setBonus(helm), -1);
  ItemModeRestoreItem(m_game, m_player, helm);
  EXPECT_EQ(MaxLife(), (200 + kPartner + kGem) * kPoint);
  EXPECT_EQ(setBonus(helm), 10);
  EXPECT_EQ(Filled(helm), 1);

  // The shield taken off: the helm alone keeps its gem but no partner life.
  ASSERT_EQ(ItemModeUnequipItem(m_game, m_player, ITEMSDataGetBodyLocation(shield), 0, &out), 1);
  EXPECT_EQ(MaxLife(), (200 + kGem) * kPoint);
  EXPECT_EQ(setBonus(helm), 0);
}

}  // namespace
}  // namespace srvtest
