// The server's introduction of a missile in a running single-player game:
// for every kit row the server sends, a missile the server made goes out as
// its 0x73 through the server's own sender, reaches the client's dispatch,
// and the client's look-alike starts where the server's stood, with its
// class, owner, speed and aim, then flies beside it and hits the unit the
// server's hits on the same frame (or, like it, none).
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "CrossSideGame.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/CUnitEvent.h"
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
#include "VqGame/UNIT/SUnitEvent.h"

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

// A unit a missile hit (type, id) and the test's step it happened in.
struct Hit {
  u32 type = 0, id = 0;
  int step = 0;
  bool operator==(const Hit& o) const { return std::tie(type, id, step) == std::tie(o.type, o.id, o.step); }
};
std::ostream& operator<<(std::ostream& out, const Hit& h) {
  return out << "{" << h.type << ":" << h.id << " step " << h.step << "}";
}
int gStep = 0;
std::map<u32, std::vector<Hit>> gServerHits;         // by the server missile's id
std::map<const Unit*, std::vector<Hit>> gClientHits;  // by the client missile
// The hooks a missile's hit runs on the unit it strikes, on either side.
constexpr u32 kHitKey = 0x4854;
i32 ServerHit(KGAMEDATA*, i32, Unit* unit, Unit* missile, DamageRecord*, i32, i32) {
  if (missile) gServerHits[missile->dwUnitId].push_back({static_cast<u32>(unit->eType), unit->dwUnitId, gStep});
  return 0;
}
u32 ClientHit(u32, Unit* unit, Unit* missile, u32, u32, u32) {
  gClientHits[missile].push_back({static_cast<u32>(unit->eType), unit->dwUnitId, gStep});
  return 0;
}
void Watch(Unit* unit) {
  ClientUnitEventRemove(unit, kHitKey, 0);
  ClientUnitAddEvent(unit, 0, 0, 0, ClientHit, kHitKey, 0);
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

TEST_F(ClientMissileCrossSide, AnIntroducedMissileKeepsClassOwnerSpeedAimAndFlightSquaresAndHitsTheSameUnit) {
  const std::vector<i32> rows = SentRows();
  ASSERT_FALSE(rows.empty()) << "the kit sends no missile row";
  struct Aim {
    i32 dx, dy, level;
    bool atPlayer = false;  // through the player's square, whoever shoots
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
  // Every unit a missile may strike on the client reports the hit.
  ClientForEachMonsterUnit(Watch);
  ASSERT_NE(GetPlayerUnit(), nullptr);
  Watch(GetPlayerUnit());
  OnServer([&](KGAMEDATA* game, Unit* player) {
    std::vector<Unit*> units = {player};
    for (u32 id : ownerIds) units.push_back(SUnitFindUnit(game, UNIT_MONSTER, id));
    for (Unit* u : units)
      if (u) SUnitEventAddHook(game, u, UNIT_EVENT_MISSILE_HIT, 0, 0, ServerHit, kHitKey, 0);
    return 0;
  });
  gServerHits.clear();
  std::srand(4242);
  std::vector<Aim> aims = {{12, 0, 1}, {-9, 4, 3}, {3, -15, 7}, {-6, -6, 12}};
  for (int i = 0; i < 4; ++i) aims.push_back({std::rand() % 31 - 15, (std::rand() % 31 - 15) | 1, std::rand() % 20 + 1});
  for (i32 level : {1, 9, 20}) aims.push_back({0, 0, level, true});
  int struck = 0;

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
      // A row without client collision flies on through units on the client
      // while the server's strikes them: only its flight agrees.
      if (a.atPlayer && !row->nClientCol) continue;
      const std::vector<Unit*> before = ClientMissiles();
      i32 dx = a.dx, dy = a.dy;
      if (a.atPlayer) {
        // Twice the way from the shooter to the player: on through its square.
        const auto [ox, oy] = OnServer([&](KGAMEDATA* game, Unit* player) {
          Unit* m = SUnitFindUnit(game, UNIT_MONSTER, owner);
          return m && player ? std::pair<i32, i32>(UnitGetX(player) - UnitGetX(m), UnitGetY(player) - UnitGetY(m))
                             : std::pair<i32, i32>(0, 0);
        });
        dx = 2 * ox;
        dy = 2 * oy;
      }
      gClientHits.clear();
      gStep = 0;
      const ServerMissile s = FireAndSend(owner, cls, dx, dy, a.level);
      ASSERT_NE(s.id, 0u);
      gStep = 1;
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
        ++gStep;
        m_harness.Step(1);
      }
      EXPECT_GE(beside, 3) << "they flew apart at once";
      EXPECT_TRUE(moved);
      // The same unit struck on the same frame, or none on either side.
      const std::vector<Hit>& served = gServerHits[s.id];
      if (row->nClientCol) {
        EXPECT_EQ(gClientHits[c], served);
        if (!served.empty()) ++struck;
      }
      if (a.atPlayer) {
        EXPECT_FALSE(served.empty()) << "a missile aimed through the player hit nothing";
      }
      m_harness.Step(30);
    }
    row->dwFlags = kept;
  }
  EXPECT_GT(flown, 0) << "no sent row flies on the client";
  EXPECT_GT(struck, 0) << "no missile struck a unit";
}

}  // namespace
}  // namespace vqtest
