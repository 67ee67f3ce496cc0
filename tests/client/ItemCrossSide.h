// A running single-player game for the client's item requests: a request is
// built by the client's own senders, the server's dispatcher answers it, and
// the game runs until the answer reached the client, whose item copies are
// then held against the server's.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "CrossSideGame.h"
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

inline std::vector<u8> ItemCrossSideBytes(const std::string& hex) {
  std::vector<u8> b;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    b.push_back(static_cast<u8>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  return b;
}

enum Where { kCursor, kStored };

// What the client handed its transport last.
inline std::vector<u8> gItemCrossSideCaught;
inline u32 ItemCrossSideCatch(const u8* bytes, u32 length) {
  gItemCrossSideCaught.assign(bytes, bytes + length);
  return length;
}

class ItemCrossSideGame : public CrossSideGame {
 protected:
  void SetUp() override {
    CrossSideGame::SetUp();
    m_traceAt = m_harness.ClientTrace().size();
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
    gItemCrossSideCaught.clear();
    SendResetLastMessage();
    ClientSetTransportSend(ItemCrossSideCatch);
    send();
    ClientSetTransportSend(nullptr);
    EXPECT_FALSE(gItemCrossSideCaught.empty()) << "the sender sent nothing";
    if (gItemCrossSideCaught.empty()) return -1;
    return OnServer([&](KGAMEDATA* game, Unit* player) {
      return PlrMsgDispatch(game, player, gItemCrossSideCaught.data(), static_cast<i32>(gItemCrossSideCaught.size()));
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
      got.push_back(ItemCrossSideBytes(hex));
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
    if (mode == ITEM_MODE_BODY) {
      EXPECT_EQ(ITEMSDataGetBodyLocation(held), s.nBodyLocation);
    }
    if (mode == ITEM_MODE_STORED || mode == ITEM_MODE_BELT) {
      EXPECT_EQ(INVENTORYItemStaticX(held), s.wX);
      EXPECT_EQ(INVENTORYItemStaticY(held), s.wY);
    }
    if (mode == ITEM_MODE_STORED) {
      EXPECT_EQ(ITEMSDataGetPage(held), s.nPage);
    }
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
        if (item->dwMode == ITEM_MODE_BODY) {
          EXPECT_EQ(ITEMSDataGetBodyLocation(c), ITEMSDataGetBodyLocation(item));
        }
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

  std::size_t m_traceAt = 0;
};

}  // namespace vqtest
