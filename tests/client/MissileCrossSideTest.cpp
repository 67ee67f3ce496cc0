// The server's introduction of a missile in a running single-player game:
// for every kit row the server sends, a missile the server made goes out as
// its 0x73 through the server's own sender, reaches the client's dispatch,
// and the client's look-alike starts where the server's stood, with its
// class, owner, speed and aim, then flies beside it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CrossSideGame.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Missile.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/SKILLS/MissileData.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/InProc.h"
#include "VqGame/MISSILES/Missiles.h"
#include "VqGame/PLAYER/PlrIntro.h"
#include "VqGame/UNIT/SUnit.h"

namespace vqtest {
namespace {

std::vector<Unit*> gClientMissiles;
void Collect(Unit* unit) { gClientMissiles.push_back(unit); }

std::vector<Unit*> ClientMissiles() {
  gClientMissiles.clear();
  ClientUnitRowForEach(LocalClientUnitTableRow(UNIT_MISSILE), Collect);
  ClientUnitRowForEach(ClientUnitTableRow(UNIT_MISSILE), Collect);
  return gClientMissiles;
}

struct ServerMissile {
  u32 id = 0;
  i32 x = 0, y = 0, targetX = 0, targetY = 0, velocity = 0, frame = 0, level = 0;
  u32 ownerType = 0, ownerId = 0;
};

class ClientMissileCrossSide : public CrossSideGame {
 protected:
  // The kit rows the server introduces to its clients.
  static std::vector<i32> SentRows() {
    std::vector<i32> rows;
    for (i32 i = 0; i < sgtDataTables.nNumMissiles; ++i) {
      const MissilesRecord* row = DataTablesGetMissileRecord(i);
      if (row && (row->dwFlags & MISSILE_CLIENT_SEND)) rows.push_back(i);
    }
    return rows;
  }
  // A kit monster on the server at an offset from the player (0: none).
  u32 Spawn(i32 cls, i32 dx, i32 dy) {
    return OnServer([&](KGAMEDATA* game, Unit* player) -> u32 {
      if (!player) return 0;
      const i32 x = UnitGetX(player) + dx, y = UnitGetY(player) + dy;
      GameRoom* room = RoomFindContainingPoint(UnitGetRoom(player), x, y);
      Unit* m = room ? SUnitCreate(game, UNIT_MONSTER, cls, x, y, room, SUNIT_CREATE_PLACE, 1, 0) : nullptr;
      return m ? m->dwUnitId : 0;
    });
  }
  // A missile of the row the monster fires at an offset, sent to the player's
  // client as the server introduces one; what the server holds of it as sent.
  // (A player's missile in the town ends on the server at once.)
  ServerMissile FireAndSend(u32 ownerId, i32 cls, i32 dx, i32 dy, i32 level) {
    return OnServer([&](KGAMEDATA* game, Unit* player) {
      ServerMissile s;
      Unit* owner = SUnitFindUnit(game, UNIT_MONSTER, ownerId);
      EXPECT_NE(owner, nullptr);
      if (!player || !owner) return s;
      MissileCreateParams p{};
      p.dwFlags = MISSILE_CREATE_AT_POINT | MISSILE_CREATE_TARGET_OFFSET;
      p.hOwner = owner;
      p.nMissile = cls;
      p.nX = UnitGetX(owner);
      p.nY = UnitGetY(owner);
      p.nTargetX = dx;
      p.nTargetY = dy;
      p.nSkillLevel = level;
      Unit* m = MissilesCreateMissile(game, &p);
      EXPECT_NE(m, nullptr) << "class " << cls;
      if (!m) return s;
      auto* path = static_cast<UnitPath*>(m->hPath);
      s.id = m->dwUnitId;
      s.x = UnitGetX(m);
      s.y = UnitGetY(m);
      s.targetX = PathGetTargetX(path);
      s.targetY = PathGetTargetY(path);
      s.velocity = PathGetVelocity(path);
      s.frame = MissileGetCurrentFrame(m);
      s.level = MissileGetLevel(m);
      s.ownerType = m->dwOwnerType;
      s.ownerId = m->dwOwnerId;
      SUnitSendToClient(game, m, SUnitGetClient(player));
      return s;
    });
  }
};

TEST_F(ClientMissileCrossSide, AnIntroducedMissileKeepsClassOwnerSpeedAimAndFlightSquares) {
  const std::vector<i32> rows = SentRows();
  ASSERT_FALSE(rows.empty()) << "the kit sends no missile row";
  struct Aim {
    i32 dx, dy, level;
  };
  // Aims across the directions, near and far, at a few levels (speed grows
  // with the level on some rows).
  // Owners of the kit's monster classes on squares around the player.
  struct Owner {
    i32 cls, dx, dy;
  };
  const Owner owners[] = {{690, 5, 0}, {691, -4, 3}, {692, 2, -5}};
  std::vector<u32> ownerIds;
  for (const Owner& o : owners) {
    const u32 id = Spawn(o.cls, o.dx, o.dy);
    if (id) ownerIds.push_back(id);
  }
  ASSERT_FALSE(ownerIds.empty()) << "no monster could stand beside the player";
  m_harness.Step(2);
  std::srand(4242);
  std::vector<Aim> aims = {{12, 0, 1}, {-9, 4, 3}, {3, -15, 7}, {-6, -6, 12}};
  for (int i = 0; i < 4; ++i) aims.push_back({std::rand() % 31 - 15, (std::rand() % 31 - 15) | 1, std::rand() % 20 + 1});

  int flown = 0;
  for (const i32 cls : rows) {
    // The session stands in the town, where both sides end a missile of a row
    // without the town flag on its first frame.
    MissilesRecord* row = DataTablesGetMissileRecord(cls);
    const u32 kept = row->dwFlags;
    row->dwFlags |= MISSILE_TOWN;
    for (std::size_t k = 0; k < aims.size(); ++k) {
      const Aim& a = aims[k];
      const u32 owner = ownerIds[static_cast<std::size_t>(std::rand()) % ownerIds.size()];
      SCOPED_TRACE("owner " + std::to_string(owner) + " " +"class " + std::to_string(cls) + " aim " + std::to_string(a.dx) + "," + std::to_string(a.dy) +
                   " level " + std::to_string(a.level));
      const std::vector<Unit*> before = ClientMissiles();
      const ServerMissile s = FireAndSend(owner, cls, a.dx, a.dy, a.level);
      ASSERT_NE(s.id, 0u);
      m_harness.Step(1);
      Unit* c = nullptr;
      for (Unit* u : ClientMissiles()) {
        bool old = false;
        for (Unit* b : before) old |= b == u;
        if (!old && u->dwClassId == cls) c = u;
      }
      ASSERT_NE(c, nullptr) << "the 0x73 made no client missile";
      EXPECT_EQ(c->dwOwnerType, s.ownerType);
      EXPECT_EQ(c->dwOwnerId, s.ownerId);
      EXPECT_EQ(MissileGetLevel(c), s.level);
      auto* path = static_cast<UnitPath*>(c->hPath);
      ASSERT_NE(path, nullptr);
      EXPECT_EQ(PathGetVelocity(path), s.velocity);
      EXPECT_EQ(PathGetTargetX(path), s.targetX);
      EXPECT_EQ(PathGetTargetY(path), s.targetY);
      // Side by side until either ends: the same square each frame, the
      // client's moving (for rows whose client frame function exists).
      const i32 slot = row->nCltDoFunc;
      if (slot < 1 || slot >= CLT_MISSILE_DO_SLOTS || !MissileCltDoFuncTable[slot]) {
        // Standing where the message put it.
        EXPECT_EQ(UnitGetX(c), s.x);
        EXPECT_EQ(UnitGetY(c), s.y);
        m_harness.Step(30);
        continue;
      }
      ++flown;
      const i32 startX = UnitGetX(c), startY = UnitGetY(c);
      int beside = 0;
      bool moved = false;
      for (int f = 0; f < 40; ++f) {
        bool live = false;
        for (Unit* u : ClientMissiles()) live |= u == c;
        const bool served = OnServer([&](KGAMEDATA* game, Unit*) {
          Unit* m = SUnitFindUnit(game, UNIT_MISSILE, s.id);
          if (m && live) {
            ++beside;
            moved |= UnitGetX(c) != startX || UnitGetY(c) != startY;
            EXPECT_EQ(UnitGetX(c), UnitGetX(m)) << "frame " << f;
            EXPECT_EQ(UnitGetY(c), UnitGetY(m)) << "frame " << f;
          }
          return m != nullptr;
        });
        if (!live || !served) {
          EXPECT_EQ(live, served) << "one side's missile ended first, frame " << f;
          break;
        }
        m_harness.Step(1);
      }
      EXPECT_GE(beside, 3) << "they flew apart at once";
      EXPECT_TRUE(moved);
      m_harness.Step(30);
    }
    row->dwFlags = kept;
  }
  EXPECT_GT(flown, 0) << "no sent row flies on the client";
}

}  // namespace
}  // namespace vqtest
