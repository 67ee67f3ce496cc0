// What each client sees of the world: rooms loaded and unloaded as its player
// walks, removals and changes of the units it sees, each sent once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ServerFixture.h"
#include "Tessel/KBytes.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonLevels.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/Level.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMove.h"
#include "VqGame/GAME/Event.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqTest.h"
#include "WorldGrid.h"
#include "WorldKit.h"
#include "media/VqCMPTileCache.h"
#include "net/SRC/VqNet.h"

namespace {

// Five rooms in a row: a room sees itself and its two neighbours.
class ViewUpdate : public srvtest::ServerFixture {
 protected:
  static void SetUpTestSuite() { vqtest::WorldKit::OpenKit(false); }
  static void TearDownTestSuite() { vqtest::WorldKit::CloseKit(); }
  void SetUp() override {
    srvtest::ServerFixture::SetUp();
    vqworld::GridSpec spec;
    spec.width = 5;
    std::string why;
    m_grid = vqworld::GridCreate(spec, &why);
    ASSERT_NE(m_grid, nullptr) << why;
    m_handle = Create("view");
    m_a = Join(1, Connect(), "a");
    m_b = Join(1, Connect(), "b");
    ASSERT_NE(m_a, nullptr);
    ASSERT_NE(m_b, nullptr);
    m_game = SrvLockGame(m_handle);
    m_game->apActs[0] = m_grid->act;
  }
  void TearDown() override {
    for (ClientRecord* c : {m_a, m_b}) LevelRemoveClientFromRooms(c->pViewRoom, c);
    SUnitRemoveAllOfType(m_game, UNIT_PLAYER);
    SUnitRemoveAllOfType(m_game, UNIT_MONSTER);
    SUnitRemoveAllOfType(m_game, UNIT_MISSILE);
    SUnitRemoveAllRoomTiles(m_game);
    m_game->apActs[0] = nullptr;  // the grid frees its act
    SrvUnlockGame(m_game);
    CloseAll();
    vqworld::GridFree(m_grid);
    srvtest::ServerFixture::TearDown();
  }
  GameRoom* Room(int x) const { return vqworld::GridRoom(m_grid, x, 0); }
  i32 TileX(int x) const { return Room(x)->tRoomCoords.nTileX; }
  // A square inside room x.
  void Square(int x, i32* gx, i32* gy) const {
    const RoomCoords& c = Room(x)->tRoomCoords;
    *gx = c.nGameX + c.nSizeGameX / 2;
    *gy = c.nGameY + c.nSizeGameY / 2;
  }
  Unit* Make(u32 type, int room, i32 classId = 0) {
    i32 x = 0, y = 0;
    Square(room, &x, &y);
    Unit* u = SUnitCreate(m_game, type, classId, x, y, Room(room), SUNIT_CREATE_PLACE, 0, 0);
    EXPECT_NE(u, nullptr);
    EXPECT_EQ(UnitGetRoom(u), Room(room));
    return u;
  }
  Unit* PlayerFor(ClientRecord* c, int room) {
    Unit* p = Make(UNIT_PLAYER, room);
    ClientSetPlayerUnit(c, p);
    return p;
  }
  void MoveTo(Unit* u, int room) {
    i32 x = 0, y = 0;
    Square(room, &x, &y);
    ASSERT_TRUE(PathSetUnitPosition(static_cast<UnitPath*>(u->hPath), 0, Room(room), x, y));
    ASSERT_EQ(UnitGetRoom(u), Room(room));
  }
  // The client's queued messages since the last call, each as its id and
  // what tells it apart: the room's tile x (0x07, 0x08), the unit id (0x09,
  // 0x0A, 0x59), the flag (0x15).
  std::vector<std::string> Sent(ClientRecord* c) {
    std::vector<std::string> out;
    for (ClientMessageBlock* b = ClientQueueGetHead(c); b; b = b->pNext) {
      for (u32 at = 0; at < b->nUsed;) {
        const u8* m = b->abData + at;
        u32 size = 0;
        if (!NetGetServerMessageSize(m, b->nUsed - at, &size) || size == 0 || size > b->nUsed - at) {
          ADD_FAILURE() << "uncut bytes at " << at;
          break;
        }
        char s[32];
        switch (m[0]) {
          case 0x07:
          case 0x08:
            std::snprintf(s, sizeof(s), "%02x %d", m[0], KLoad16(m + 1));
            break;
          case 0x09:
          case 0x0A:
            std::snprintf(s, sizeof(s), "%02x %u:%u", m[0], m[1], KLoad32(m + 2));
            break;
          case 0x59:
            std::snprintf(s, sizeof(s), "59 0:%u", KLoad32(m + 1));
            break;
          case 0x15:
            std::snprintf(s, sizeof(s), "15 %u:%u f%u", m[1], KLoad32(m + 2), m[10]);
            break;
          default:
            std::snprintf(s, sizeof(s), "%02x", m[0]);
        }
        out.push_back(s);
        at += size;
      }
    }
    ClientQueueFreeAll(c);
    return out;
  }
  std::string Load(int x) const { return "07 " + std::to_string(TileX(x)); }
  std::string Unload(int x) const { return "08 " + std::to_string(TileX(x)); }
  static std::string Ref(const char* id, const Unit* u) {
    return std::string(id) + " " + std::to_string(UnitGetType(u)) + ":" + std::to_string(UnitGetId(u));
  }
  void EndFrame() {
    LevelClearChangedUnits(m_game);
    LevelClearPendingRemovals(m_game);
  }

  vqworld::Grid* m_grid = nullptr;
  u32 m_handle = 0;
  ClientRecord* m_a = nullptr;
  ClientRecord* m_b = nullptr;
  KGAMEDATA* m_game = nullptr;
};

TEST_F(ViewUpdate, WalkingIntoANeighbourLoadsAndUnloadsOnlyTheDifference) {
  Unit* a = PlayerFor(m_a, 1);
  Unit* tile = Make(UNIT_ROOMTILE, 3, 3);
  Unit* other = Make(UNIT_PLAYER, 0);

  ClientSetViewRoom(m_a, Room(1));
  EXPECT_EQ(m_a->pViewRoom, Room(1));
  // The rooms around room 1 in their listed order, each with its units; the
  // client's own player is never introduced to it.
  std::vector<std::string> want;
  GameRoom** around = nullptr;
  u32 n = 0;
  DungeonGetAdjacentRooms(Room(1), &around, &n);
  ASSERT_EQ(n, 3u);
  for (u32 i = 0; i < n; ++i) {
    want.push_back("07 " + std::to_string(around[i]->tRoomCoords.nTileX));
    // A player's introduction: its states, its mode, its overhead text (none).
    if (around[i] == Room(0)) {
      want.push_back(Ref("59", other));
      for (const char* id : {"aa", "0d", "76"}) want.push_back(id);
    }
  }
  EXPECT_EQ(Sent(m_a), want);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(Room(r)->nNumClients, 1u) << r;
  // New units are introduced again to whoever sees them in their first
  // frame; that frame is over here.
  EndFrame();

  MoveTo(a, 2);
  ClientUpdateView(m_game, m_a);
  EXPECT_EQ(Sent(m_a), (std::vector<std::string>{Load(3), Ref("09", tile), Ref("0a", other), Unload(0)}));
  EXPECT_EQ(m_a->pViewRoom, Room(2));
  EXPECT_EQ(Room(0)->nNumClients, 0u);
  EXPECT_EQ(Room(3)->nNumClients, 1u);
  EXPECT_TRUE(ClientSeesUnit(tile, m_a));
  EXPECT_FALSE(ClientSeesUnit(other, m_a));
  EndFrame();
  // Standing still: the player is looked at again but nothing goes out.
  ClientUpdateView(m_game, m_a);
  EXPECT_EQ(Sent(m_a), std::vector<std::string>{});
  EXPECT_TRUE(a->dwFlags & UNIT_FLAG_IN_CHANGED_LIST);
}

TEST_F(ViewUpdate, ATeleportFarAwaySendsThePlayersOwnStateAgain) {
  Unit* a = PlayerFor(m_a, 0);
  ClientSetViewRoom(m_a, Room(0));
  Sent(m_a);
  a->dwFlagsEx |= 0x10000;  // forced position after a teleport
  MoveTo(a, 4);
  ClientUpdateView(m_game, m_a);
  const std::vector<std::string> got = Sent(m_a);
  std::vector<std::string> want = {Load(3), Load(4), Unload(0), Ref("15", a) + " f1", Unload(1)};
  // Rooms 3 and 4 come in the order room 4 lists them.
  GameRoom** around = nullptr;
  u32 n = 0;
  DungeonGetAdjacentRooms(Room(4), &around, &n);
  if (n == 2 && around[0] == Room(4)) std::swap(want[0], want[1]);
  EXPECT_EQ(got, want);
  for (int r = 0; r < 5; ++r) EXPECT_EQ(Room(r)->nNumClients, r >= 3 ? 1u : 0u) << r;
}

TEST_F(ViewUpdate, ARemovalSeenByTwoClientsGoesOnceToEach) {
  PlayerFor(m_a, 1);
  PlayerFor(m_b, 2);
  ClientSetViewRoom(m_a, Room(1));
  ClientSetViewRoom(m_b, Room(2));
  Sent(m_a);
  Sent(m_b);
  const struct Case {
    u32 type, id;
    int room;
    bool a, b;  // who hears of it
  } cases[] = {
      {UNIT_MONSTER, 77, 1, true, true},  // seen by both
      {UNIT_MONSTER, 78, 0, true, false},
      {UNIT_MONSTER, 79, 3, false, true},
      {UNIT_MISSILE, 80, 1, false, false},  // missiles are never removed on a client
  };
  for (const Case& k : cases) DungeonAddRoomPendingEntry(Room(k.room), k.type, k.id);
  // The client's own player leaving is not told to it.
  DungeonAddRoomPendingEntry(Room(1), UNIT_PLAYER, UnitGetId(ClientGetPlayerUnit(m_a, 0)));
  m_grid->act->bPendingEntries = 1;
  ClientUpdateView(m_game, m_a);
  ClientUpdateView(m_game, m_b);
  const std::vector<std::string> gotA = Sent(m_a), gotB = Sent(m_b);
  for (const Case& k : cases) {
    const std::string line = "0a " + std::to_string(k.type) + ":" + std::to_string(k.id);
    EXPECT_EQ(std::count(gotA.begin(), gotA.end(), line), k.a ? 1 : 0) << line;
    EXPECT_EQ(std::count(gotB.begin(), gotB.end(), line), k.b ? 1 : 0) << line;
  }
  const std::string bSeesA = "0a 0:" + std::to_string(UnitGetId(ClientGetPlayerUnit(m_a, 0)));
  EXPECT_EQ(std::count(gotA.begin(), gotA.end(), bSeesA), 0);
  EXPECT_EQ(std::count(gotB.begin(), gotB.end(), bSeesA), 1);
  EndFrame();
  EXPECT_EQ(Room(1)->ptPendingEntries, nullptr);
  EXPECT_EQ(m_grid->act->bPendingEntries, 0u);
  ClientUpdateView(m_game, m_a);
  ClientUpdateView(m_game, m_b);
  EXPECT_EQ(Sent(m_a), std::vector<std::string>{});
  EXPECT_EQ(Sent(m_b), std::vector<std::string>{});
}

TEST_F(ViewUpdate, ChangedUnitsGoToTheClientsThatSeeThemOnce) {
  Unit* a = PlayerFor(m_a, 1);
  Unit* b = PlayerFor(m_b, 3);
  ClientSetViewRoom(m_a, Room(1));
  ClientSetViewRoom(m_b, Room(3));
  Sent(m_a);
  Sent(m_b);
  EndFrame();
  // B walks into room 2, which A sees; marked to be introduced again and
  // resynced, it reaches A with its full state and its plain position, while
  // its own client gets neither.
  MoveTo(b, 2);
  b->dwFlags |= LEVEL_UNIT_FLAG_REINTRODUCE;
  b->dwFlagsEx |= 0x800;
  UnitMarkChanged(b);
  // A missile marked the same way is skipped whole.
  Unit* missile = Make(UNIT_MISSILE, 1);
  missile->dwFlags |= LEVEL_UNIT_FLAG_REINTRODUCE;
  UnitMarkChanged(missile);
  ClientUpdateView(m_game, m_a);
  EXPECT_EQ(Sent(m_a), (std::vector<std::string>{Ref("59", b), "aa", "0d", "76", Ref("15", b) + " f0"}));
  ClientUpdateView(m_game, m_b);
  const std::vector<std::string> gotB = Sent(m_b);
  EXPECT_EQ(std::count(gotB.begin(), gotB.end(), Ref("15", b) + " f0"), 0);
  EXPECT_EQ(std::count(gotB.begin(), gotB.end(), Ref("59", b)), 0);
  // Cleared at the end of the frame: the flags, the lists, the act's mark.
  b->dwFlagsEx &= ~0x800u;
  EndFrame();
  EXPECT_EQ(m_grid->act->bUnitsChanged, 0u);
  for (int r = 0; r < 5; ++r) EXPECT_EQ(Room(r)->ptChangedUnits, nullptr) << r;
  EXPECT_FALSE(b->dwFlags & UNIT_FLAG_IN_CHANGED_LIST);
  EXPECT_EQ(b->ptChangedNext, nullptr);
  // An act without changes: nothing for anyone (the players' own marks are
  // not set again until their update).
  LevelSendRoomChangesToClient(m_game, m_a->pViewRoom, m_a);
  EXPECT_EQ(Sent(m_a), std::vector<std::string>{});
  (void)a;
}

TEST_F(ViewUpdate, EnteringARoomAddsItsLevelToThePlayersList) {
  Unit* a = PlayerFor(m_a, 0);
  PlayerSetLevelListMask(a, 0);
  ClientSetViewRoom(m_a, Room(0));
  EXPECT_EQ(PlayerGetLevelListMask(a), static_cast<u32>(DungeonGetListedLevelBit(DungeonGetLevelId(Room(0)))));
  // No view: every room unloaded with all its units (the own player too,
  // as when the act changes), the client in none.
  Sent(m_a);
  ClientSetViewRoom(m_a, nullptr);
  EXPECT_EQ(Sent(m_a), (std::vector<std::string>{Ref("0a", a), Unload(0), Unload(1)}));
  EXPECT_EQ(Room(0)->nNumClients, 0u);
  EXPECT_EQ(Room(1)->nNumClients, 0u);
}

TEST_F(ViewUpdate, AUnitOutOfViewIsSentWhenTheRoomItCameFromIsUnseen) {
  Unit* a = PlayerFor(m_a, 0);
  ClientSetViewRoom(m_a, Room(0));  // sees rooms 0 and 1
  Sent(m_a);
  const struct {
    int from, to;  // -1: never moved
    bool sent;
  } cases[] = {
      {4, 3, true}, {3, 2, true}, {1, 4, false}, {0, 4, false}, {-1, 4, false},
  };
  for (const auto& k : cases) {
    Unit* u = Make(UNIT_PLAYER, k.from < 0 ? k.to : k.from);
    if (k.from >= 0) MoveTo(u, k.to);
    ClientSendUnitIfOutOfView(m_a, u);
    const std::vector<std::string> introduced{Ref("59", u), "aa", "0d", "76"};
    EXPECT_EQ(Sent(m_a), k.sent ? introduced : std::vector<std::string>{})
        << k.from << " " << k.to;
  }
  // Never the client's own player.
  MoveTo(a, 4);
  MoveTo(a, 3);
  ClientSendUnitIfOutOfView(m_a, a);
  EXPECT_EQ(Sent(m_a), std::vector<std::string>{});
  EXPECT_EXIT(
      {
        vqworld::GridCloseArchives();
        ClientSendUnitIfOutOfView(m_b, a);  // no view room
      },
      testing::ExitedWithCode(255), "");
}

TEST_F(ViewUpdate, BrokenInvariantsHalt) {
  PlayerFor(m_a, 0);
  // The halt leaves nothing open behind.
  EXPECT_EXIT(
      {
        vqworld::GridCloseArchives();
        LevelSendRemovedUnits(nullptr, m_a);
      },
      testing::ExitedWithCode(255), "");
  EXPECT_EXIT(
      {
        vqworld::GridCloseArchives();
        LevelSendRemovedUnits(Room(0), m_b);
      },
      testing::ExitedWithCode(255), "");
  EXPECT_EXIT(
      {
        vqworld::GridCloseArchives();
        RoomEnterClientView(m_game, nullptr, m_a);
      },
      testing::ExitedWithCode(255), "");
  EXPECT_EXIT(
      {
        vqworld::GridCloseArchives();
        LevelSendUnitToClient(nullptr, m_a, m_game);
      },
      testing::ExitedWithCode(255), "");
  // Nothing for a null game or client or a client without a player.
  ClientUpdateView(nullptr, m_a);
  ClientUpdateView(m_game, nullptr);
  ClientUpdateView(m_game, m_b);
  EXPECT_EQ(Sent(m_b), std::vector<std::string>{});
}

// Units moving: the merge of the old and new rooms' clients, and jumps.
class UnitMove : public ViewUpdate {
 protected:
  // A player introduced to another player's client: 0x59 and its party
  // record (0x75), then its five public stats.
  static std::vector<std::string> Intro(const Unit* u) {
    std::vector<std::string> v{Ref("59", u), "75"};
    v.insert(v.end(), 5, "20");  // its public stats, states, mode, overhead text
    for (const char* id : {"aa", "0d", "76"}) v.push_back(id);
    return v;
  }
  // A views room 0 (sees 0, 1), B views room 4 (sees 3, 4).
  void Watch() {
    UnitGetPlayerData(PlayerFor(m_a, 0))->pClient = m_a;
    UnitGetPlayerData(PlayerFor(m_b, 4))->pClient = m_b;
    ClientSetViewRoom(m_a, Room(0));
    ClientSetViewRoom(m_b, Room(4));
    Sent(m_a);
    Sent(m_b);
  }
};

TEST_F(UnitMove, TheOldAndNewRoomsClientsAreMerged) {
  Watch();
  const struct Case {
    int from, to;
    bool flag;
    const char *a, *b;  // what each is sent: "59" introduced, "0a" removed
  } cases[] = {
      {1, 3, true, "0a", "59"}, {0, 1, true, "", ""}, {2, 3, true, "", "59"},
      {1, 2, true, "0a", ""},   {1, 3, false, "", ""},
  };
  for (const Case& k : cases) {
    Unit* u = Make(UNIT_PLAYER, k.from);
    MoveTo(u, k.to);
    if (!k.flag) UnitSetCollisionFlag(u, 0);
    SUnitUpdateVisibility(m_game, u, Room(k.from));
    const auto one = [&](const char* id) {
      if (!*id) return std::vector<std::string>{};
      return std::string(id) == "59" ? Intro(u) : std::vector<std::string>{Ref(id, u)};
    };
    EXPECT_EQ(Sent(m_a), one(k.a)) << k.from << " -> " << k.to;
    EXPECT_EQ(Sent(m_b), one(k.b)) << k.from << " -> " << k.to;
    EXPECT_EQ(UnitGetCollisionFlag(u), 0) << k.from << " -> " << k.to;
  }
  // A client is never told about its own player.
  Unit* a = ClientGetPlayerUnit(m_a, 0);
  MoveTo(a, 3);
  SUnitUpdateVisibility(m_game, a, Room(0));
  EXPECT_EQ(Sent(m_a), std::vector<std::string>{});
  EXPECT_EQ(Sent(m_b), Intro(a));
}

TEST_F(UnitMove, ATeleportTellsItsOwnClientFirstAndKeepsATrail) {
  Watch();
  Unit* a = ClientGetPlayerUnit(m_a, 0);
  PlayerData* d = UnitGetPlayerData(a);
  i32 x = 0, y = 0;
  Square(3, &x, &y);
  // No room given and none around the player holds the point.
  EXPECT_EQ(SUnitTeleport(m_game, a, nullptr, x, y, 0, 0), 0);
  EXPECT_EQ(UnitGetRoom(a), Room(0));
  EXPECT_EQ(Sent(m_a), std::vector<std::string>{});

  ASSERT_EQ(SUnitTeleport(m_game, a, Room(3), x, y, 0, 0), 1);
  EXPECT_EQ(UnitGetRoom(a), Room(3));
  const std::vector<std::string> got = Sent(m_a);
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got[0], Load(3));
  EXPECT_EQ(Sent(m_b), Intro(a));
  EXPECT_TRUE(a->dwFlagsEx & SUNIT_FLAGEX_JUMPED);
  EXPECT_FALSE(a->dwFlagsEx & SUNIT_FLAGEX_JUMP_MARKED);
  EXPECT_EQ(d->nTeleportX, UnitGetX(a));
  EXPECT_EQ(d->nTeleportY, UnitGetY(a));
  EXPECT_EQ(d->nRecentIndex, 1);
  EXPECT_EQ(EventGetNextFrameOfType(a, SUNIT_TELEPORT_EVENT), m_game->nFrame + SUNIT_TELEPORT_FRAMES);
  // A marked jump sets the other mark; the 21st overwrites the first entry.
  for (int i = 1; i < 21; ++i) ASSERT_EQ(SUnitTeleport(m_game, a, Room(i % 2 ? 4 : 3), x + 40 * (i % 2), y, 0, 1), 1);
  EXPECT_TRUE(a->dwFlagsEx & SUNIT_FLAGEX_JUMP_MARKED);
  EXPECT_EQ(d->nRecentIndex, 1);
  EXPECT_EQ(static_cast<i32>(d->adwRecentPairs[0][0]), UnitGetX(a));
  // Fifty frames on the destination is forgotten.
  EXPECT_EQ(SUnitTeleportExpired(m_game, a, SUNIT_TELEPORT_EVENT, 0, 0), 1);
  EXPECT_EQ(d->nTeleportX, 0);
  EXPECT_EQ(d->nTeleportY, 0);
  EXPECT_EQ(EventGetNextFrameOfType(a, SUNIT_TELEPORT_EVENT), 0);
  Sent(m_a);
  Sent(m_b);

  // Another unit: no load message, no trail, no event.
  Unit* missile = Make(UNIT_MISSILE, 1);
  ASSERT_EQ(SUnitTeleport(m_game, missile, Room(2), x - 40, y, 1, 0), 1);
  EXPECT_EQ(EventGetNextFrameOfType(missile, SUNIT_TELEPORT_EVENT), 0);
  EXPECT_EQ(SUnitTeleportExpired(m_game, missile, SUNIT_TELEPORT_EVENT, 0, 0), 0);
  EXPECT_EQ(Sent(m_a), std::vector<std::string>{});
}

}  // namespace
