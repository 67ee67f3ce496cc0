// The game table, the game ids and the creation and freeing of a game record.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>
#include "Platform/PlatSanitizer.h"

#if defined(PLAT_ASAN) || defined(PLAT_TSAN)
// The sanitizer runtimes' count of live heap bytes.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "Corbel/Src/MemPool.h"
#include "ServerFixture.h"
#include "VqGame/GAME/Arena.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"
#include "net/SRC/Server.h"

namespace {

// The three fixtures add nothing to ServerFixture; they only group the tests into lookup by handle
// and name, id allocation, and the whole life of a game. Inside this namespace GameTable means the
// fixture, so a test that needs the server's own table type writes ::GameTable.
class GameTable : public srvtest::ServerFixture {};
class GameIds : public srvtest::ServerFixture {};
class SrvGame : public srvtest::ServerFixture {};

// Reads the id under the game's lock and gives the lock back before returning, so a caller may
// close the game straight away. 0 means the handle has no live game, as when Create refused; the
// ids given out here begin at 1, so the two cannot be confused.
u16 IdOf(u32 handle) {
  KGAMEDATA* g = SrvLockGame(handle);
  if (!g) return 0;
  const u16 id = g->wGameId;
  SrvUnlockGame(g);
  return id;
}

TEST_F(GameTable, LockFindsOnlyLiveGamesAndLeavesNoLockBehind) {
  const u32 h = Create("one");
  ASSERT_NE(h, 0u);
  KGAMEDATA* g = SrvLockGame(h);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(SrvGameHandle(g), h);
  SrvUnlockGame(g);
  // With one game in the table, the next handle value belongs to nobody, so the lookup must answer
  // null and not the nearest game.
  EXPECT_EQ(SrvLockGame(h + 1), nullptr);
  SrvCloseGame(h);
  EXPECT_EQ(SrvLockGame(h), nullptr);
  // A closed handle takes no lock: another thread could close it meanwhile.
  SrvCloseGame(h);
  EXPECT_EQ(SrvCountGames(), 0u);
}

TEST_F(GameTable, RecordTakesTheCreateRequestsValues) {
  // The rows pin down how the flags are split. Bits 12 to 14 hold the difficulty: 0x302006 gives
  // 2, 0x101000 gives 1 and all bits set give 7. Bit 20 goes with expansion and version tag 101
  // (tag 2 without it), bit 21 with ladder. The arena keeps only the bits in 0x3179C7, as the row
  // with every bit set shows.
  struct Case {
    u32 flags;
    u8 arenaByte;
    u8 difficulty;
    u32 expansion, ladder;
    u16 versionTag;
    u32 arenaFlags;
  } cases[] = {
      {0x00000006, 0, 0, 0, 0, 2, 0x6},
      {0x00302006, 7, 2, 1, 1, 101, 0x302006},
      {0xFFFFFFFF, 255, 7, 1, 1, 101, 0x3179C7},
      {0x00101000, 1, 1, 1, 0, 101, 0x101000},
  };
  int n = 0;
  for (const Case& c : cases) {
    char name[16];
    // The games of earlier rows stay open and a taken name is refused, so each row needs a name of
    // its own: g0, g1 and so on.
    std::snprintf(name, sizeof(name), "g%d", n++);
    const u32 h = Create(name, c.flags, c.arenaByte);
    KGAMEDATA* g = SrvLockGame(h);
    ASSERT_NE(g, nullptr);
    EXPECT_STREQ(g->szGameName, name);
    EXPECT_EQ(g->bGameType, 1);
    EXPECT_EQ(g->bDifficulty, c.difficulty) << c.flags;
    EXPECT_EQ(g->bExpansion, c.expansion) << c.flags;
    EXPECT_EQ(g->bLadder, c.ladder) << c.flags;
    EXPECT_EQ(g->wGameVersionTag, c.versionTag) << c.flags;
    EXPECT_EQ(g->dwCreated, 1u);
    EXPECT_EQ(g->bArenaByte, c.arenaByte);
    EXPECT_EQ(ArenaGetFlags(g), c.arenaFlags) << c.flags;
    EXPECT_EQ(ArenaGetType(g), c.arenaByte);
    EXPECT_EQ(ArenaTestFlag100(g), (c.arenaFlags & 0x100) ? 1 : 0);
    EXPECT_EQ(g->pClientList, nullptr);
    EXPECT_EQ(g->nClients, 0u);
    EXPECT_GE(g->dwActivitySeconds, 2u);
    SrvUnlockGame(g);
  }
}

TEST_F(GameTable, NamesAreComparedWithoutCaseOverSixteenCharacters) {
  ASSERT_NE(Create("alpha"), 0u);
  EXPECT_EQ(Create("Alpha"), 0u);
  EXPECT_EQ(Create("ALPHA"), 0u);
  EXPECT_NE(Create("alphab"), 0u);
  EXPECT_EQ(SrvIsGameNameFree("aLpHa"), 0);
  EXPECT_EQ(SrvIsGameNameFree("beta"), 1);
  EXPECT_NE(SrvFindGameByName("ALPHAB"), 0u);
  // A mere beginning of a live name finds nothing; the whole name has to match.
  EXPECT_EQ(SrvFindGameByName("alph"), 0u);
  // Names are cut to 15 characters, so a longer request takes the cut name.
  ASSERT_NE(Create("abcdefghijklmnopq"), 0u);
  // Its first 15 characters are a to o in capitals, the same as the cut name above, so the
  // differing tail does not help it.
  EXPECT_EQ(Create("ABCDEFGHIJKLMNOxx"), 0u);
  // The three are alpha, alphab and the cut name; refused requests add nothing to the count.
  EXPECT_EQ(SrvCountGames(), 3u);
}

TEST_F(GameTable, LockOfClientNeedsTheGameToListTheClient) {
  const u32 h = Create("g");
  const u32 conn = Connect();
  // Game id 1 is the one just created, the first in a fresh table.
  ClientRecord* c = Join(1, conn, "hero");
  ASSERT_NE(c, nullptr);
  KGAMEDATA* g = SrvLockGameOfClient(conn);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(SrvGameHandle(g), h);
  // Unlisted while the connection stays bound: null, and the game unlocked
  // (the unlink below would deadlock on another thread otherwise).
  ClientUnlinkAndFree(g, c);
  SrvUnlockGame(g);
  EXPECT_EQ(SrvLockGameOfClient(conn), nullptr);
  // A connection that has joined no game has none to lock.
  EXPECT_EQ(SrvLockGameOfClient(Connect()), nullptr);
}

// EXPECT_EXIT runs its statement in a child process, so the freed arena and the cleared lock
// pointer below never reach this process. That is why g can still be unlocked normally at the end.
TEST_F(GameTable, BrokenInvariantsHalt) {
  EXPECT_EXIT(SrvUnlockGame(nullptr), testing::ExitedWithCode(255), "");
  EXPECT_EXIT(SrvSetGameTable(nullptr, this), testing::ExitedWithCode(255), "");
  // Id 3 was never reserved; a handle may be registered only under an id that SrvAllocGameId has
  // handed out.
  EXPECT_EXIT(SrvRegisterGameHandle(5, 3), testing::ExitedWithCode(255), "");
  const u32 h = Create("g");
  KGAMEDATA* g = SrvLockGame(h);
  EXPECT_EXIT(
      {
        ArenaFree(g);
        ArenaTestFlag(g, 1);
      },
      testing::ExitedWithCode(255), "");
  EXPECT_EXIT(
      {
        g->pLock = nullptr;
        SrvUnlockGame(g);
      },
      testing::ExitedWithCode(255), "");
  SrvUnlockGame(g);
}

TEST_F(GameIds, ClosedIdsComeBackOnlyAfterTheCursorGoesRound) {
  // Slot 0 stays empty so that the index equals the expected game id.
  u32 h[6] = {};
  for (int i = 1; i <= 5; ++i) {
    h[i] = Create(("g" + std::to_string(i)).c_str());
    EXPECT_EQ(IdOf(h[i]), i);
  }
  SrvCloseGame(h[2]);
  EXPECT_EQ(SrvGetGameHandle(2), 0u);
  // Id 2 is free again, yet the search goes on from the last id given, so the new games get 6 and
  // 7.
  EXPECT_EQ(IdOf(Create("g6")), 6);
  EXPECT_EQ(IdOf(Create("g7")), 7);
}

TEST_F(GameIds, AllIdsTakenRefusesAndAFreedOneIsFoundNext) {
  for (u32 i = 1; i <= GAME_MAX_ID; ++i) ASSERT_NE(Create(("g" + std::to_string(i)).c_str()), 0u) << i;
  EXPECT_EQ(SrvCountGames(), GAME_MAX_ID);
  EXPECT_EQ(Create("more"), 0u);
  // The refused request left nothing: no name, no record.
  EXPECT_EQ(SrvFindGameByName("more"), 0u);
  SrvCloseGame(SrvGetGameHandle(7));
  // Only id 7 is free, so the search has to go round the table to reach it, and the name refused
  // before is still available.
  EXPECT_EQ(IdOf(Create("more")), 7);
  EXPECT_EQ(Create("evenmore"), 0u);
}

TEST_F(GameIds, ReservedIdIsInvisibleUntilRegistered) {
  const u16 id = SrvAllocGameId();
  ASSERT_EQ(id, 1);
  EXPECT_EQ(SrvPeekGameSlot(id), GAME_ID_RESERVED);
  EXPECT_EQ(SrvGetGameHandle(id), 0u);
  EXPECT_EQ(SrvCountGames(), 0u);
  // A create skips the reserved id.
  EXPECT_EQ(IdOf(Create("g")), 2);
  // 0x1234 belongs to no game record. The id table just stores the number, which lets the reserve,
  // register and release steps be checked alone.
  SrvRegisterGameHandle(0x1234, id);
  EXPECT_EQ(SrvGetGameHandle(id), 0x1234u);
  SrvReleaseGameIdsOfHandle(0x1234);
  EXPECT_EQ(SrvGetGameHandle(id), 0u);
  EXPECT_EQ(SrvGetGameHandle(0), 0u);
  EXPECT_EQ(SrvGetGameHandle(1025), 0u);
}

TEST_F(SrvGame, FreeingAGameWithClientsBlocksAndImageLeavesNothing) {
#if defined(PLAT_ASAN) || defined(PLAT_TSAN)
  // Every pool block from the C heap, so the sanitizer's count of live heap
  // bytes sees each one (the pool's own lists would keep a leak reachable).
  MEM_FREE(MEM_ALLOC(16));  // the global pool is made on first use
  PoolSystemSetDirect(nullptr, 1);
  // The connections are made before the count is taken, so their memory is part of the baseline
  // and not mistaken for a leak.
  std::vector<u32> conns;
  for (u32 i = 0; i < GAME_MAX_CLIENTS; ++i) conns.push_back(Connect());
  // One game made and freed first: the table keeps its record memory for reuse.
  SrvCloseGame(Create("warm"));
  const size_t before = __sanitizer_get_current_allocated_bytes();
  const u32 h = Create("full");
  for (u32 i = 0; i < GAME_MAX_CLIENTS; ++i) {
    char name[8];
    std::snprintf(name, sizeof(name), "p%u", i);
    ClientRecord* c = Join(IdOf(h), conns[i], name);
    ASSERT_NE(c, nullptr);
    KGAMEDATA* g = SrvLockGame(h);
    u8 m[300] = {1};
    for (int k = 0; k < 5; ++k) SCmdAppendToClient(c, m, sizeof(m));
    // One block is popped and released while the others stay queued, so the close meets blocks in
    // both conditions.
    ClientQueueReleaseBlock(c, ClientQueuePopBlock(c));
    SrvUnlockGame(g);
    u8 image[100] = {};
    // Only 40 of 100 bytes are handed over, which leaves the upload unfinished for the close to
    // clean up.
    EXPECT_EQ(ClientAppendUpload(conns[i], image, 40, 100, 0), 0);
  }
  // Guards the equality below: if the blocks did not show in the heap count, before and after
  // would match without proving anything.
  EXPECT_GT(__sanitizer_get_current_allocated_bytes(), before + GAME_MAX_CLIENTS * 5 * sizeof(ClientMessageBlock));
  SrvCloseGame(h);
  EXPECT_EQ(__sanitizer_get_current_allocated_bytes(), before);
  EXPECT_EQ(SrvLockGame(h), nullptr);
  EXPECT_EQ(ClientGetIdByName("p0"), 0u);
  // The direct setting is global to the process, so it is turned off again for the tests that
  // follow.
  PoolSystemSetDirect(nullptr, 0);
#else
  GTEST_SKIP() << "needs a sanitizer's heap count";
#endif
}

TEST_F(SrvGame, StopForgetsTheTablesAndInitClearsTheIds) {
  const u32 h = Create("g");
  Create("h");
  // The lock and the table pointer are both taken before the stop, because afterwards neither can
  // be had from the server.
  KGAMEDATA* g = SrvLockGame(h);
  ::GameTable* table = SrvGetGameTable();
  SrvStop();
  EXPECT_EQ(ClientCreate(g, 1, 0, "x", ""), nullptr);
  EXPECT_EQ(ClientGetNameById(1, nullptr), 1u);
  EXPECT_EQ(SrvLockGame(h), nullptr);
  EXPECT_EQ(SrvCreateGameRecord("i", 1, 0, 0), 0u);
  // The table is put back before the clean-up, since lookups by handle found nothing without it.
  SrvSetGameTable(table, table);
  SrvUnlockGame(g);
  SrvCloseGame(h);
  // The handle of the second game was not kept, so it is found through its id, 2.
  SrvCloseGame(SrvGetGameHandle(2));
  SrvInit();
  EXPECT_EQ(SrvCountGames(), 0u);
  // The cursor starts at 1 again.
  EXPECT_EQ(IdOf(Create("j")), 1);
}

}  // namespace
