// Objects in a running single-player game: for every kit object row, an
// object the server made beside the player goes out through the server's own
// sender; after each of its announcements, operations and mode changes have
// settled, the client's object has the server's mode, selectable flag and
// footprint in the client's collision map.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CrossSideGame.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Object.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/PLAYER/PlrIntro.h"
#include "VqGame/UNIT/SUnit.h"

namespace vqtest {
namespace {

struct Seen {
  u32 mode = 0;
  bool selectable = false;
  bool blocks = false;
};

Seen Look(Unit* u) {
  Seen s;
  s.mode = u->dwMode;
  s.selectable = (u->dwFlags & 0x2) != 0;
  s.blocks = CollisionTestRect(UnitGetRoom(u), UnitGetX(u), UnitGetY(u), 1, 1,
                               static_cast<u16>(UnitGetCollisionMask(u))) != 0;
  return s;
}

std::string Say(const Seen& s) {
  return "mode " + std::to_string(s.mode) + " sel " + std::to_string(s.selectable) + " blocks " +
         std::to_string(s.blocks);
}

class ClientObjectsCrossSide : public CrossSideGame {
 protected:
  // The kit's object rows (its placeholder rows, token "NU", left out).
  static std::vector<i32> Rows() {
    std::vector<i32> rows;
    for (i32 c = 1; c < DataTablesGetObjectsCount(); ++c) {
      const ObjectsRecord* row = DataTablesGetObjectsRecord(c);
      if (std::strncmp(row->szToken, "NU", 2) != 0 && row->nSizeX > 0) rows.push_back(c);
    }
    return rows;
  }
  // An object of the class on a free square near the player, shown to the
  // player's client; its id, 0 when no square was free.
  u32 Make(i32 cls, i32 slot) {
    return OnServer([&](KGAMEDATA* game, Unit* player) -> u32 {
      if (!player) return 0;
      for (i32 tries = 0; tries < 40; ++tries) {
        const i32 x = UnitGetX(player) + 4 + (slot % 4) * 4 + tries % 5, y = UnitGetY(player) - 6 + (slot / 4) * 5 + tries / 5;
        GameRoom* room = RoomFindContainingPoint(UnitGetRoom(player), x, y);
        if (!room || CollisionTestRect(room, x - 1, y - 1, 4, 4, 0xFFFF)) continue;
        Unit* o = SUnitCreate(game, UNIT_OBJECT, cls, x, y, room, SUNIT_CREATE_PLACE, 0, SUNIT_NO_ID);
        if (!o) return 0;
        SUnitSendToClient(game, o, SUnitGetClient(player));
        return o->dwUnitId;
      }
      return 0;
    });
  }
  Seen Server(u32 id) {
    return OnServer([&](KGAMEDATA* game, Unit*) {
      Unit* o = SUnitFindUnit(game, UNIT_OBJECT, id);
      EXPECT_NE(o, nullptr);
      return o ? Look(o) : Seen{};
    });
  }
  void Operate(u32 id) {
    OnServer([&](KGAMEDATA* game, Unit* player) {
      i32 handled = 0;
      return ObjectsOperate(game, player, UNIT_OBJECT, id, &handled);
    });
  }
  // Steps until the client's object agrees with the server's (at most n
  // steps); the frames it took, -1 when they never agreed.
  i32 Settle(u32 id, i32 n, std::string* last) {
    for (i32 i = 0; i <= n; ++i) {
      Unit* c = FindClientUnit(id, UNIT_OBJECT);
      const Seen s = Server(id);
      if (c && Say(Look(c)) == Say(s)) return i;
      *last = "server " + Say(s) + ", client " + (c ? Say(Look(c)) : std::string("none"));
      m_harness.Step(1);
    }
    return -1;
  }
};

TEST_F(ClientObjectsCrossSide, EveryKitObjectAgreesAfterItsAnnouncementAndItsOperations) {
  const std::vector<i32> rows = Rows();
  ASSERT_GE(rows.size(), 6u);
  std::vector<std::pair<i32, u32>> made;
  for (size_t i = 0; i < rows.size(); ++i) {
    const u32 id = Make(rows[i], static_cast<i32>(i));
    if (id) made.push_back({rows[i], id});
  }
  ASSERT_GE(made.size(), rows.size() - 1) << "no free squares near the player";
  m_harness.Step(1);
  for (const auto& [cls, id] : made) {
    std::string last;
    EXPECT_GE(Settle(id, 2, &last), 0) << "class " << cls << " announced: " << last;
  }
  // Two operations each (a door opens, then shuts), every animation left to
  // settle on both sides.
  for (i32 round = 0; round < 2; ++round)
    for (const auto& [cls, id] : made) {
      Operate(id);
      std::string last;
      for (i32 i = 0; i < 60; ++i) m_harness.Step(1);
      EXPECT_GE(Settle(id, 1, &last), 0) << "class " << cls << " after operation " << round + 1 << ": " << last;
    }
}

// The switch (operate function 29): the server keeps a pulled switch in mode
// 1, unselectable and without its footprint; the client, shown mode 1 of one
// frame, stays there.
TEST_F(ClientObjectsCrossSide, APulledSwitchRestsInModeOneOnBothSides) {
  i32 lever = -1;
  for (i32 c : Rows())
    if (DataTablesGetObjectsRecord(c)->nOperateFn == 29) lever = c;
  ASSERT_GE(lever, 0) << "the kit has no switch";
  const u32 id = Make(lever, 0);
  ASSERT_NE(id, 0u);
  m_harness.Step(2);
  ASSERT_TRUE(Server(id).blocks);
  Operate(id);
  for (i32 step = 0; step < 40; ++step) {
    m_harness.Step(1);
    Unit* c = FindClientUnit(id, UNIT_OBJECT);
    ASSERT_NE(c, nullptr);
    const Seen server = Server(id);
    if (step < 2) continue;  // the 0x0E on its way
    ASSERT_EQ(Say(server), "mode 1 sel 0 blocks 0") << "step " << step;
    ASSERT_EQ(Say(Look(c)), Say(server)) << "step " << step;
  }
}

TEST_F(ClientObjectsCrossSide, AnOpenedCratePlaysModeOneAndRestsInTwoWithinAFrameOfTheServer) {
  i32 crate = -1;
  for (i32 c : Rows())
    if (std::strncmp(DataTablesGetObjectsRecord(c)->szToken, "CR", 2) == 0) crate = c;
  ASSERT_GE(crate, 0) << "the kit has no crate";
  const u32 id = Make(crate, 0);
  ASSERT_NE(id, 0u);
  m_harness.Step(2);
  Operate(id);
  i32 serverRest = -1, clientRest = -1;
  bool played = false;
  for (i32 step = 0; step < 60 && (serverRest < 0 || clientRest < 0); ++step) {
    m_harness.Step(1);
    Unit* c = FindClientUnit(id, UNIT_OBJECT);
    ASSERT_NE(c, nullptr);
    if (c->dwMode == 1) played = true;
    if (clientRest < 0 && c->dwMode == 2) clientRest = step;
    if (serverRest < 0 && Server(id).mode == 2) serverRest = step;
  }
  EXPECT_TRUE(played);
  ASSERT_GE(serverRest, 0);
  ASSERT_GE(clientRest, 0);
  EXPECT_LE(std::abs(clientRest - serverRest), 1) << "client " << clientRest << ", server " << serverRest;
}

}  // namespace
}  // namespace vqtest
