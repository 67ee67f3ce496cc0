// The client's item requests in a running single-player game: each is built
// by the client's own senders (as its panels will call them), the server's
// dispatcher answers it, and the item announcements it brought come back
// through the client's dispatch telling where the server now holds the item.
#include <gtest/gtest.h>

#include "ItemCrossSide.h"
#include "VqGame/ITEMS/ItemBelt.h"

namespace vqtest {
namespace {

class ItemMessagesCrossSide : public ItemCrossSideGame {};

TEST_F(ItemMessagesCrossSide, GridCursorBodyAndGroundRequests) {
  const u32 ring = Give("rin ", kStored);
  const u32 cap = Give("cap ", kCursor);
  ASSERT_TRUE(cap && ring);
  // Page rules of the placement, for a player who is busy with nothing.
  EXPECT_EQ(Ask([&] { SendCmdDDDD(0x18, cap, 0, 0, 1); }), 2);
  EXPECT_EQ(Ask([&] { SendCmdDDDD(0x18, cap, 0, 0, 2); }), 3);  // no trade
  EXPECT_EQ(Ask([&] { SendCmdDDDD(0x18, cap, 6, 0, 0); }), 0);
  ExpectToldWhere(Arrived(), cap, ITEM_MODE_STORED);

  EXPECT_EQ(Ask([&] { SendCmdD(0x19, cap); }), 0);
  ExpectToldWhere(Arrived(), cap, ITEM_MODE_CURSOR);
  // With the cap held, the ring cannot be taken: a 0x5A of kind 14.
  EXPECT_EQ(Ask([&] { SendCmdD(0x19, ring); }), 2);
  bool cannot = false;
  for (const auto& m : Arrived()) cannot |= m.size() > 1 && m[0] == 0x5A && m[1] == 14;
  EXPECT_TRUE(cannot);

  EXPECT_EQ(Ask([&] { SendCmdDD(0x1A, cap, 11); }), 2);
  EXPECT_EQ(Ask([&] { SendCmdDD(0x1E, cap, 3); }), 3);
  EXPECT_EQ(Ask([&] { SendCmdDD(0x1E, cap, 5); }), 1);  // the left hand is empty
  EXPECT_EQ(Ask([&] { SendCmdDD(0x1A, cap, 1); }), 0);
  ExpectToldWhere(Arrived(), cap, ITEM_MODE_BODY);
  EXPECT_EQ(Ask([&] { SendCmdW(0x1C, 1); }), 0);
  ExpectToldWhere(Arrived(), cap, ITEM_MODE_CURSOR);

  // A second cap swapped with the worn one.
  EXPECT_EQ(Ask([&] { SendCmdDD(0x1A, cap, 1); }), 0);
  Arrived();
  const u32 other = Give("cap ", kCursor);
  EXPECT_EQ(Ask([&] { SendCmdDD(0x1D, other, 1); }), 0);
  auto got = Arrived();
  ExpectToldWhere(got, other, ITEM_MODE_BODY);
  ExpectToldWhere(got, cap, ITEM_MODE_CURSOR);
  // The cap stored again, and the ring held in its place.
  EXPECT_EQ(Ask([&] { SendCmdDDDD(0x18, cap, 6, 0, 0); }), 0);
  Arrived();
  EXPECT_EQ(Ask([&] { SendCmdD(0x19, ring); }), 0);
  ExpectToldWhere(Arrived(), ring, ITEM_MODE_CURSOR);
  EXPECT_EQ(Ask([&] { SendCmdDDDD(0x1F, ring, cap, 6, 0); }), 0);
  got = Arrived();
  ExpectToldWhere(got, ring, ITEM_MODE_STORED);
  ExpectToldWhere(got, cap, ITEM_MODE_CURSOR);

  // The cap to the ground, a dagger's hand checked, the weapon sets switched.
  EXPECT_EQ(Ask([&] { SendCmdD(0x17, cap); }), 0);
  ExpectToldWhere(Arrived(), cap, ITEM_MODE_ON_GROUND);
  const u32 dagger = Give("dag ", kCursor);
  EXPECT_EQ(Ask([&] { SendCmdDD(0x1B, dagger, 0); }), 2);
  EXPECT_EQ(Ask([&] { SendCmdDD(0x1B, cap, 4); }), 1);  // on the ground
  EXPECT_EQ(Ask([&] { SendCmdB(0x60); }), 0);
  bool switched = false;
  for (const auto& m : Arrived()) switched |= m[0] == 0x97;
  EXPECT_TRUE(switched);
}

TEST_F(ItemMessagesCrossSide, BeltStackUseAndContainerRequests) {
  // Every position of the belt holds a potion.
  std::vector<u32> belt = OnServer([&](KGAMEDATA* game, Unit* player) {
    std::vector<u32> ids;
    for (i32 p = 0; p < ItemModeBeltBoxes(INVENTORYGetItemFromBodyLoc(player->pInventory, 8)); ++p) {
      if (Unit* held = INVENTORYGetBeltItem(player->pInventory, p)) {
        ids.push_back(held->dwUnitId);
        continue;
      }
      ItemCreateParams c = Params(game, player, "hp1 ");
      Unit* potion = ItemsCreateItem(game, &c, 1);
      if (potion && ItemModePutOnCursor(game, player, potion) &&
          ItemModePutInBelt(game, player, potion->dwUnitId, p, 0, nullptr))
        ids.push_back(potion->dwUnitId);
    }
    return ids;
  });
  Arrived();
  ASSERT_GE(belt.size(), 2u);
  const u32 potion = belt[0];
  const u32 stored = Give("hp1 ", kStored);
  ASSERT_NE(stored, 0u);
  // A full belt: nothing changes.
  EXPECT_EQ(Ask([&] { SendCmdD(0x63, stored); }), 0);
  EXPECT_EQ(OnServer([&](KGAMEDATA* game, Unit*) { return SUnitFindUnit(game, UNIT_ITEM, stored)->dwMode; }),
            u32{ITEM_MODE_STORED});
  EXPECT_EQ(Ask([&] { SendCmdD(0x24, potion); }), 0);
  ExpectToldWhere(Arrived(), potion, ITEM_MODE_CURSOR);
  EXPECT_EQ(Ask([&] { SendCmdDD(0x21, potion, potion); }), 3);
  EXPECT_EQ(Ask([&] { SendCmdD(0x22, potion); }), 3);
  EXPECT_EQ(Ask([&] { SendCmdDD(0x23, potion, 16); }), 3);
  // The held potion swapped with a belted one, which then fills the free
  // position again.
  EXPECT_EQ(Ask([&] { SendCmdDD(0x25, potion, belt[1]); }), 0);
  auto got = Arrived();
  ExpectToldWhere(got, potion, ITEM_MODE_BELT);
  ExpectToldWhere(got, belt[1], ITEM_MODE_CURSOR);
  const i32 free = OnServer([&](KGAMEDATA*, Unit* player) {
    for (i32 p = 0; p < static_cast<i32>(belt.size()); ++p)
      if (!INVENTORYGetBeltItem(player->pInventory, p)) return p;
    return -1;
  });
  ASSERT_GE(free, 0);
  EXPECT_EQ(Ask([&] { SendCmdDD(0x23, belt[1], static_cast<u32>(free)); }), 0);
  ExpectToldWhere(Arrived(), belt[1], ITEM_MODE_BELT);
  // A belted potion drunk; the stored one takes its free position.
  EXPECT_EQ(Ask([&] { SendCmdDDD(0x26, potion, 0, 0); }), 0);
  Arrived();
  EXPECT_TRUE(Gone(potion));
  EXPECT_EQ(Ask([&] { SendCmdD(0x63, stored); }), 0);
  got = Arrived();
  ExpectToldWhere(got, stored, ITEM_MODE_BELT);
  bool action14 = false;
  for (const auto& m : got) action14 |= m[0] == 0x9C && m[NetMsgItemAction::kAction] == 14;
  EXPECT_TRUE(action14);

  // A stored potion drunk at the player's square.
  const u32 drink = Give("hp1 ", kStored);
  const auto [px, py] = OnServer(
      [&](KGAMEDATA*, Unit* player) { return std::pair<u32, u32>(UnitGetX(player), UnitGetY(player)); });
  EXPECT_EQ(Ask([&] { SendCmdDDD(0x20, drink, px, py); }), 0);
  Arrived();
  EXPECT_TRUE(Gone(drink));

  // A scroll from the cursor into a tome, and a ring into the cube.
  const u32 tome = Give("tbk ", kStored);
  const u32 scroll = Give("tsc ", kCursor);
  ASSERT_TRUE(scroll && tome);
  const i32 had = OnServer(
      [&](KGAMEDATA* game, Unit*) { return StatsGetUnitStat(SUnitFindUnit(game, UNIT_ITEM, tome), STATS_QUANTITY, 0); });
  EXPECT_EQ(Ask([&] { SendCmdDD(0x29, scroll, tome); }), 0);
  got = Arrived();
  EXPECT_TRUE(Gone(scroll));
  EXPECT_EQ(OnServer([&](KGAMEDATA* game, Unit*) {
              return StatsGetUnitStat(SUnitFindUnit(game, UNIT_ITEM, tome), STATS_QUANTITY, 0);
            }),
            had + 1);
  const u32 cube = Give("box ", kStored);
  const u32 ring = Give("rin ", kCursor);
  EXPECT_EQ(Ask([&] { SendCmdDD(0x2A, ring, cube); }), 0);
  got = Arrived();
  ExpectToldWhere(got, ring, ITEM_MODE_STORED);
  EXPECT_EQ(OnServer([&](KGAMEDATA* game, Unit*) { return ITEMSDataGetPage(SUnitFindUnit(game, UNIT_ITEM, ring)); }),
            3);

  // Requests that name items the player does not hold as they must be.
  EXPECT_EQ(Ask([&] { SendCmdDD(0x28, cube, ring); }), 1);  // the cube is not the cursor item
  EXPECT_EQ(Ask([&] { SendCmdDD(0x27, tome, 0x7FFFFF00u); }), 1);
}

}  // namespace
}  // namespace vqtest
