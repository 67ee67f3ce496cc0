// The client's item requests in a running single-player game: each is built
// by the client's own senders (as its panels will call them), the server's
// dispatcher answers it, and the item announcements it brought come back
// through the client's dispatch telling where the server now holds the item.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ClientHarness.h"
#include "Tessel/KBytes.h"
#include "VqClient/GAME/HandOver.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/tests/crossside/ItemPlaceExpect.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemStream.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/InProc.h"
#include "VqGame/ITEMS/ItemBelt.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/ItemPlace.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/PLAYER/PlrMsg.h"
#include "VqGame/UNIT/SUnit.h"
#include "net/SRC/NetServerMsg.h"

namespace vqtest {
namespace {

// What the client handed its transport last.
std::vector<u8> gCaught;
u32 Catch(const u8* bytes, u32 length) {
  gCaught.assign(bytes, bytes + length);
  return length;
}

std::vector<u8> Bytes(const std::string& hex) {
  std::vector<u8> b;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    b.push_back(static_cast<u8>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  return b;
}

enum Where { kCursor, kStored };

class ItemMessagesCrossSide : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(m_harness.Start({}, &why)) << why;
    Unit* own = GetPlayerUnit();
    ASSERT_NE(own, nullptr);
    m_playerId = own->dwUnitId;
    m_traceAt = m_harness.ClientTrace().size();
  }
  void TearDown() override {
    ClientSetTransportSend(nullptr);
    EXPECT_EQ(m_harness.Leave(), 0);
  }

  // f(game, player) on the in-process server, between two client frames.
  template <typename F>
  auto OnServer(F f) {
    KGAMEDATA* game = SrvLockInProcessGame();
    Unit* player = game ? SUnitFindUnit(game, UNIT_PLAYER, m_playerId) : nullptr;
    EXPECT_NE(player, nullptr);
    auto r = f(game, player);
    if (game) SrvUnlockInProcessGame(game);
    return r;
  }
  // A new identified item of the code with the server's player, announced to
  // his client; its id (0 when it could not be made or placed).
  static ItemCreateParams Params(KGAMEDATA* game, Unit* player, const char (&code)[5]) {
    ItemCreateParams p{};
    p.hGame = game;
    p.hSource = player;
    p.nClassId = DataTablesGetItemsIndexFromCode(ItemCode(code));
    p.nMode = ITEM_MODE_CURSOR;
    p.wCreateFlags = SUNIT_CREATE_PLACE;
    p.wItemFormat = ItemsGetGameFormat(game);
    p.nQuality = 2;
    p.nItemLevel = 1;
    p.nUnitSeed = 7;
    p.nItemSeed = 9;
    return p;
  }
  u32 Give(const char (&code)[5], Where where) {
    const u32 id = OnServer([&](KGAMEDATA* game, Unit* player) -> u32 {
      ItemCreateParams p = Params(game, player, code);
      Unit* item = p.nClassId >= 0 ? ItemsCreateItem(game, &p, 1) : nullptr;
      if (!item) return 0;
      ITEMSDataSetFlags(item, ITEMFLAG_IDENTIFIED, 1);
      if (!ItemModePutOnCursor(game, player, item)) return 0;
      if (where == kStored && !ItemModeAutoPlaceInPage(game, player, item, 0, 0, __FILE__, __LINE__)) return 0;
      return item->dwUnitId;
    });
    EXPECT_NE(id, 0u) << code;
    Arrived();
    return id;
  }
  // The request the sender builds, answered by the server's dispatcher.
  i32 Ask(const std::function<void()>& send) {
    gCaught.clear();
    SendResetLastMessage();
    ClientSetTransportSend(Catch);
    send();
    ClientSetTransportSend(nullptr);
    EXPECT_FALSE(gCaught.empty()) << "the sender sent nothing";
    if (gCaught.empty()) return -1;
    return OnServer([&](KGAMEDATA* game, Unit* player) {
      return PlrMsgDispatch(game, player, gCaught.data(), static_cast<i32>(gCaught.size()));
    });
  }
  // Runs the game until the server's answer reached the client; the messages
  // it got meanwhile.
  std::vector<std::vector<u8>> Arrived() {
    HandOverClear();
    m_harness.Step(2);
    std::vector<std::vector<u8>> got;
    const std::string& trace = m_harness.ClientTrace();
    std::istringstream in(trace.substr(m_traceAt));
    m_traceAt = trace.size();
    std::string frame, dir, id, hex;
    while (in >> frame >> dir >> id >> hex) {
      if (dir != "s2c") continue;
      got.push_back(Bytes(hex));
      const std::vector<u8>& m = got.back();
    }
    return got;
  }
  // The last announcement of the item among the messages, read by the rules'
  // reader, against where the server holds it.
  void ExpectToldWhere(const std::vector<std::vector<u8>>& got, u32 id, u32 mode) {
    const std::vector<u8>* last = nullptr;
    for (const std::vector<u8>& m : got)
      if (m.size() > NetMsgItemAction::kStream && (m[0] == 0x9C || m[0] == 0x9D) &&
          KLoad32(m.data() + NetMsgItemAction::kItemId) == id)
        last = &m;
    ASSERT_NE(last, nullptr) << "nothing told of item " << id;
    const std::vector<u8>& m = *last;
    const u32 head = m[0] == 0x9D ? NetMsgItemAction::kOwnedStream : NetMsgItemAction::kStream;
    ItemStreamSummary s{};
    ASSERT_TRUE(ITEMSReadSummary(m.data() + head, static_cast<i32>(m.size() - head), 0, &s, ITEM_RECORD_VERSION));
    OnServer([&](KGAMEDATA* game, Unit*) {
      Unit* item = SUnitFindUnit(game, UNIT_ITEM, id);
      EXPECT_NE(item, nullptr);
      if (!item) return 0;
      EXPECT_EQ(item->dwMode, mode);
      ExpectRecordTellsPlace(s, item);
      return 0;
    });
    // The client's own copy went where the server holds the item.
    Unit* held = FindClientUnit(id, UNIT_ITEM);
    ASSERT_NE(held, nullptr) << "the client holds no item " << id;
    // On the ground the client's copy may still be falling (mode 5).
    if (mode == ITEM_MODE_ON_GROUND)
      EXPECT_TRUE(held->dwMode == mode || held->dwMode == 5) << held->dwMode;
    else
      EXPECT_EQ(held->dwMode, mode);
    if (mode == ITEM_MODE_BODY) EXPECT_EQ(ITEMSDataGetBodyLocation(held), s.nBodyLocation);
    if (mode == ITEM_MODE_STORED || mode == ITEM_MODE_BELT) {
      EXPECT_EQ(INVENTORYItemStaticX(held), s.wX);
      EXPECT_EQ(INVENTORYItemStaticY(held), s.wY);
    }
    if (mode == ITEM_MODE_STORED) EXPECT_EQ(ITEMSDataGetPage(held), s.nPage);
    ExpectEveryItemAgrees();
  }
  // Every item the client holds is the server's item of that id, in the same
  // mode, place and holder.
  void ExpectEveryItemAgrees() {
    static std::vector<Unit*> held;
    held.clear();
    ClientUnitRowForEach(ClientUnitTableRow(UNIT_ITEM), [](Unit* u) { held.push_back(u); });
    OnServer([&](KGAMEDATA* game, Unit*) {
      for (Unit* c : held) {
        Unit* item = SUnitFindUnit(game, UNIT_ITEM, c->dwUnitId);
        EXPECT_NE(item, nullptr) << "the client holds item " << c->dwUnitId << ", the server none";
        if (!item) continue;
        SCOPED_TRACE("item " + std::to_string(c->dwUnitId));
        if (item->dwMode == ITEM_MODE_ON_GROUND)
          EXPECT_TRUE(c->dwMode == item->dwMode || c->dwMode == 5) << c->dwMode;
        else
          EXPECT_EQ(c->dwMode, item->dwMode);
        if (item->dwMode == ITEM_MODE_BODY) EXPECT_EQ(ITEMSDataGetBodyLocation(c), ITEMSDataGetBodyLocation(item));
        if (item->dwMode == ITEM_MODE_STORED || item->dwMode == ITEM_MODE_BELT) {
          EXPECT_EQ(INVENTORYItemStaticX(c), INVENTORYItemStaticX(item));
          EXPECT_EQ(INVENTORYItemStaticY(c), INVENTORYItemStaticY(item));
        }
        const auto holder = [](Unit* u) -> i64 {
          InventoryNode* n = INVENTORYGetItemNode(u);
          return n && INVENTORYIsValid(n->inventory) && n->inventory->owner ? n->inventory->owner->dwUnitId : -1;
        };
        EXPECT_EQ(holder(c), holder(item));
      }
      return 0;
    });
  }
  // Gone on the server, and the client's copy with it.
  bool Gone(u32 id) {
    return OnServer([&](KGAMEDATA* game, Unit*) { return SUnitFindUnit(game, UNIT_ITEM, id) == nullptr; }) &&
           !FindClientUnit(id, UNIT_ITEM);
  }

  ClientHarness m_harness;
  u32 m_playerId = 0;
  std::size_t m_traceAt = 0;
};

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
