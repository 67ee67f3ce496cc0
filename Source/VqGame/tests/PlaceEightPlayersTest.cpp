// Eight players entering one game at the town's entry take squares apart:
// no player's footprint touches another's, and every one of them can walk
// away from the crowd.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CharLab.h"
#include "SessionRun.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "WorldKit.h"

namespace {

// Drives a session host with eight peers through create, join, character upload and enter, then
// inspects where the players stand. The steps go in that order, with frames run between them by
// stepTo. Positions and paths are read straight from the game while SessionLockPlayer holds it,
// and the opened kit is shared by the whole suite.
class PlaceEightPlayers : public vqtest::WorldKit {
 protected:
  static void SetUpTestSuite() { OpenKit(true); }
  static void TearDownTestSuite() { CloseKit(); }
};

const char* const kNames[8] = {"Ann", "Bob", "Cat", "Dan", "Eve", "Fay", "Gus", "Hal"};

TEST_F(PlaceEightPlayers, EachOfEightAtOneEntryStandsApartWithAWayOut) {
  // Set before the host exists, so that the game is made under the fixed seed.
  SrvSetFixedSeed(7);
  {
    vqsrv::SessionServer host(false, 0);
    ASSERT_TRUE(host.Ok());
    std::string why;
    u32 frame = 0;
    // Runs up to frame f and does nothing if that frame is already reached.
    auto stepTo = [&](u32 f) {
      while (frame < f) {
        host.Frame();
        host.Collect(++frame, nullptr);
      }
    };
    auto send = [&](const std::string& line) {
      vqsrv::SessionStep s;
      ASSERT_TRUE(vqsrv::SessionParseLine(line, ".", &s, &why)) << why;
      ASSERT_NE(host.Send(s, &why), ~0u) << why;
    };
    send("at 1 peer 1 create Alpha 1 0 0 Ann 4");
    stepTo(3);
    // Peers count from 1 and names from 0, and peer 1 is already in as the creator.
    for (u32 p = 2; p <= 8; ++p) send("at 3 peer " + std::to_string(p) + " join 1 0 14 " + kNames[p - 1]);
    stepTo(5);
    for (u32 p = 1; p <= 8; ++p) {
      vqsrv::SessionStep up;
      up.peer = p;
      up.messages = vqsrv::SessionUploadMessages(vqsrv::CharHeaderOnly(0, kNames[p - 1], 0));
      ASSERT_NE(host.Send(up, &why), ~0u) << why;
    }
    // One after the other at the same entry, two frames apart.
    for (u32 p = 1; p <= 8; ++p) {
      // Peer 1 enters at frame 7 and peer 8 at frame 21, so each finds the earlier ones already
      // placed.
      stepTo(5 + 2 * p);
      send("at 1 peer " + std::to_string(p) + " enter");
    }
    stepTo(60);
    struct Square {
      i32 x, y;
    };
    // Kept in the order of kNames. Offsets such as 2,0 or 1,1 add up to 2 and would make two
    // crosses share a square, so 3 is the least sum allowed.
    std::vector<Square> at;
    for (const char* name : kNames) {
      KGAMEDATA* game = nullptr;
      Unit* u = vqsrv::SessionLockPlayer(name, &game);
      ASSERT_NE(u, nullptr) << name;
      at.push_back({UnitGetX(u), UnitGetY(u)});
      EXPECT_EQ(u->dwMode, static_cast<u32>(PLRMODE_TOWNNEUTRAL)) << name;
      SrvUnlockGame(game);
    }
    // Crosses of one square each way never touch.
    for (size_t i = 0; i < at.size(); ++i)
      for (size_t j = i + 1; j < at.size(); ++j)
        EXPECT_GE(std::abs(at[i].x - at[j].x) + std::abs(at[i].y - at[j].y), 3)
            << kNames[i] << " and " << kNames[j];
    // Each finds a way to some square eight away from where it stands.
    for (const char* name : kNames) {
      KGAMEDATA* game = nullptr;
      Unit* u = vqsrv::SessionLockPlayer(name, &game);
      ASSERT_NE(u, nullptr);
      auto* path = static_cast<UnitPath*>(u->hPath);
      const i32 x0 = UnitGetX(u), y0 = UnitGetY(u);
      bool out = false;
      // Tries the eight directions around the player and stops at the first that works.
      for (i32 dy = -8; dy <= 8 && !out; dy += 8)
        for (i32 dx = -8; dx <= 8 && !out; dx += 8) {
          if (!dx && !dy) continue;
          PathSetTargetCoords(path, x0 + dx, y0 + dy);
          PathFindPath(path, u, 0);
          // The last step must be the target itself, since a path may also end short of it.
          out = PathGetStepCount(path) > 0 && PathGetLastStepX(path) == x0 + dx && PathGetLastStepY(path) == y0 + dy;
          // Drops the probe's steps so that neither the next try nor the player uses them.
          PathClearSteps(path);
        }
      SrvUnlockGame(game);
      EXPECT_TRUE(out) << name << " at " << x0 << " " << y0 << " is walled in";
    }
  }
  // The block above has ended the host by now, so no game of this test sees the change.
  SrvSetFixedSeed(-1);
}

}  // namespace
