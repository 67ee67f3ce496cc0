// Eight threads create, lock, join, append to and close games while a ninth
// walks the game slots and names.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "ServerFixture.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"
#include "net/SRC/Server.h"

namespace {

class SrvGameStress : public srvtest::ServerFixture {};

TEST_F(SrvGameStress, GamesComeAndGoUnderTheWalker) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 300;
  std::atomic<bool> stop{false};
  std::atomic<u32> broken{0}, created{0};

  std::thread walker([&] {
    while (!stop.load()) {
      for (u32 id = 1; id <= GAME_MAX_ID; ++id) {
        // The slot is read without the game lock, so the game may close before the lock below is
        // taken. A null from that lock is therefore normal here and not counted as broken.
        const u32 slot = SrvPeekGameSlot(id);
        if (!slot || slot == GAME_ID_RESERVED) continue;
        KGAMEDATA* g = SrvLockGame(slot);
        if (!g) continue;
        u32 n = 0;
        for (ClientRecord* c = ClientGetFirstInGame(g); c; c = ClientGetNextInGame(c), ++n)
          if (c->pGame != g) broken.fetch_add(1);
        // Under the lock the linked list, the client count and the id must agree, whatever the
        // other threads are doing.
        if (n != g->nClients || g->wGameId != id) broken.fetch_add(1);
        SrvUnlockGame(g);
      }
      // The results change from moment to moment and are ignored. These calls are here to run the
      // name and client searches against the workers.
      SrvIsGameNameFree("t0g1");
      SrvFindGameByName("t3g2");
      ClientCountExpansionCharacters();
      ClientGetIdByName("t1p0");
      if (SrvCountGames() > GAME_MAX_ID) broken.fetch_add(1);
    }
  });

  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([&, t] {
      // Thread 0 uses 10000 to 10002 and thread 7 uses 10700 to 10702, so no two threads share a
      // client id.
      const u32 conn = 10000 + t * 100;  // client ids of this thread only
      for (int r = 0; r < kRounds; ++r) {
        // Three names in turn, so a name is used again only after the third round has closed its
        // game.
        const std::string name = "t" + std::to_string(t) + "g" + std::to_string(r % 3);
        const u32 h = SrvCreateGameRecord(name.c_str(), 1, 0, 0);
        if (!h) continue;
        created.fetch_add(1);
        KGAMEDATA* g = SrvLockGame(h);
        if (!g) {
          broken.fetch_add(1);
          continue;
        }
        for (u32 k = 0; k < 3; ++k) {
          const std::string player = "t" + std::to_string(t) + "p" + std::to_string(k);
          ClientRecord* c = ClientCreate(g, conn + k, 0, player.c_str(), "");
          if (!c) {
            broken.fetch_add(1);
            continue;
          }
          ClientSetCharFlags(c, k == 0 ? CHAR_FLAG_EXPANSION : 0);
          u8 m[200] = {1};
          for (int i = 0; i < 4; ++i) SCmdAppendToClient(c, m, sizeof(m));
        }
        SrvUnlockGame(g);
        // The connection path finds its record under the id table and takes
        // the game lock itself.
        u8 chunk[20] = {};
        // Called after the unlock because it takes the game lock itself.
        ClientAppendUpload(conn, chunk, sizeof(chunk), 40, 0);
        ClientRecordPing(conn + 1, 0, 0);
        // Only this thread removes its clients, so the record must still be there in its first
        // state.
        if (ClientHasState(conn + 2, CLIENT_STATE_CREATED) != 1) broken.fetch_add(1);
        if (r % 3 == 2) {
          for (int k = 0; k < 3; ++k)
            SrvCloseGame(SrvFindGameByName(("t" + std::to_string(t) + "g" + std::to_string(k)).c_str()));
        } else {
          // Leave the game's clients before the next round's records.
          KGAMEDATA* again = SrvLockGame(h);
          if (again) {
            // The same client ids and player names come back in the next round, while the game
            // stays open until the third.
            ClientFreeAllForGame(again);
            SrvUnlockGame(again);
          }
        }
      }
    });
  }
  for (std::thread& w : workers) w.join();
  // The walker is stopped only after the workers end, so it runs beside them throughout.
  stop.store(true);
  walker.join();
  EXPECT_EQ(broken.load(), 0u);
  EXPECT_EQ(created.load(), static_cast<u32>(kThreads * kRounds));
  // 300 rounds divide evenly by three, so each thread's last round closes its remaining games.
  EXPECT_EQ(SrvCountGames(), 0u);
}

}  // namespace
