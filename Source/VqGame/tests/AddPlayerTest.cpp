// Adding and removing a client's player: the join check of a hosted game,
// the bounded terminator test, and the removal of a client with or without a
// player (twice over included).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Corbel/Src/BitBuffer.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "ServerFixture.h"
#include "UnitKit.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/UNITS/Units.h"
#include "net/SRC/VqNet.h"

namespace {

class AddPlayerJoinCheck : public srvtest::ServerFixture {};

TEST_F(AddPlayerJoinCheck, CodesInTheirOrder) {
  ASSERT_EQ(SrvCheckJoinRequest(1, 14, "Anyone"), 6u);  // no game yet
  const u32 handle = Create("g");
  ASSERT_NE(handle, 0u);
  ASSERT_EQ(SrvGetGameHandle(1), handle);
  ASSERT_NE(Join(1, Connect(), "Taken"), nullptr);
  char unterminated[16];
  std::memset(unterminated, 'a', sizeof(unterminated));
  const struct {
    u16 game;
    u32 version;
    const char* name;
    u32 code;
  } kCases[] = {
      {1, 14, "Newcomer", 0},  {1, 14, "ab", 0},          {2, 14, "Newcomer", 6},  {0, 14, "Newcomer", 6},
      {1, 13, "Newcomer", 16}, {1, 15, "Newcomer", 16},   {1, 14, "a", 6},         {1, 14, "", 6},
      {1, 14, "taken", 6},     {1, 14, "TAKEN", 6},       {1, 14, unterminated, 6}, {1, 14, nullptr, 6},
      {1, 13, "a", 16},  // the version is tested before the name
  };
  for (const auto& c : kCases)
    EXPECT_EQ(SrvCheckJoinRequest(c.game, c.version, c.name), c.code)
        << c.game << " " << c.version << " " << (c.name && c.name != unterminated ? c.name : "?");
  // The game is unlocked again after every check.
  KGAMEDATA* game = SrvLockGame(handle);
  ASSERT_NE(game, nullptr);
  SrvUnlockGame(game);
}

TEST_F(AddPlayerJoinCheck, AFullGameAnswers15BeforeTheName) {
  ASSERT_NE(Create("g"), 0u);
  for (u32 i = 0; i < GAME_MAX_CLIENTS; ++i) ASSERT_NE(Join(1, Connect(), ("p" + std::to_string(i)).c_str()), nullptr);
  EXPECT_EQ(SrvCheckJoinRequest(1, 14, "Ninth"), 15u);
  EXPECT_EQ(SrvCheckJoinRequest(1, 14, "p1"), 15u);
  EXPECT_EQ(SrvCheckJoinRequest(1, 13, "Ninth"), 16u);
}

TEST(AddPlayerStrings, TerminatedWithin) {
  const char abc[] = "abc";
  const struct {
    const char* text;
    i32 limit;
    BOOL result;
  } kCases[] = {{abc, 4, 1}, {abc, 3, 0}, {abc, 16, 1}, {abc, 0, 0}, {abc, -1, 0}, {"", 1, 1}, {nullptr, 4, 0}};
  for (const auto& c : kCases) EXPECT_EQ(StrIsTerminatedWithin(c.text, c.limit), c.result) << c.limit;
}

class AddPlayerRemove : public srvtest::UnitKit {
 protected:
  void TearDown() override {
    while (m_game && m_game->pClientList) ClientRemove(m_game, m_game->pClientList->nClientId, 0);
    UnitKit::TearDown();
  }
  // A client in the state, with a placed player unless asked otherwise.
  ClientRecord* Client(u32 id, u32 state, bool withPlayer = true) {
    ClientRecord* c = ClientCreate(m_game, id, 0, ("c" + std::to_string(id)).c_str(), "");
    EXPECT_NE(c, nullptr);
    ClientSetState(c, state);
    if (withPlayer) {
      Unit* p = New(UNIT_PLAYER, 0, SUNIT_CREATE_PLACE, 1, 0, true);
      EXPECT_NE(p, nullptr);
      ClientSetPlayerUnit(c, p);
      SUnitSetClient(p, c);
    }
    return c;
  }
  // The client's queued messages, cut as its transport would, in hex.
  static std::vector<std::string> Messages(ClientRecord* c) {
    std::vector<u8> bytes;
    for (ClientMessageBlock* b = ClientQueueGetHead(c); b; b = b->pNext)
      bytes.insert(bytes.end(), b->abData, b->abData + b->nUsed);
    ClientQueueFreeAll(c);
    std::vector<std::string> out;
    u32 at = 0, size = 0;
    while (at < bytes.size() && NetGetServerMessageSize(bytes.data() + at, static_cast<u32>(bytes.size() - at), &size) &&
           size > 0 && at + size <= bytes.size()) {
      out.push_back(srvtest::Hex(bytes.data() + at, size));
      at += size;
    }
    EXPECT_EQ(at, bytes.size());
    return out;
  }
  static std::string Gone(u32 id) {
    const u8 m[] = {0x5C, static_cast<u8>(id), static_cast<u8>(id >> 8), static_cast<u8>(id >> 16),
                    static_cast<u8>(id >> 24)};
    return srvtest::Hex(m, sizeof(m));
  }
  static bool Known(u32 id, const char* name) {
    char out[CLIENT_NAME_SIZE];
    return ClientGetNameById(id, out) == 0 || ClientGetIdByName(name) != 0;
  }
};

TEST_F(AddPlayerRemove, TheOthersArePlayingAreToldAndTheUnitLeavesTheGame) {
  ClientRecord* leaving = Client(1, CLIENT_STATE_PLAYING);
  ClientRecord* playing = Client(2, CLIENT_STATE_PLAYING);
  ClientRecord* joining = Client(3, CLIENT_STATE_SETTINGS_SENT, false);
  const u32 unitId = ClientGetPlayerUnit(leaving, 0)->dwUnitId;
  ASSERT_NE(SUnitFindUnit(m_game, UNIT_PLAYER, unitId), nullptr);
  ASSERT_EQ(m_game->nClients, 3u);

  ClientRemove(m_game, 1, 0);
  EXPECT_EQ(SUnitFindUnit(m_game, UNIT_PLAYER, unitId), nullptr);
  EXPECT_EQ(ClientFindById(m_game, 1), nullptr);
  EXPECT_FALSE(Known(1, "c1"));
  EXPECT_EQ(m_game->nClients, 2u);
  EXPECT_EQ(Messages(playing), std::vector<std::string>{Gone(unitId)});
  EXPECT_TRUE(Messages(joining).empty());  // not playing yet
  // The one still playing keeps its unit.
  EXPECT_NE(SUnitFindUnit(m_game, UNIT_PLAYER, ClientGetPlayerUnit(playing, 0)->dwUnitId), nullptr);
}

TEST_F(AddPlayerRemove, AClientWithoutAPlayerIsFreedWithItsQueuedBlocks) {
  ClientRecord* c = Client(5, CLIENT_STATE_SETTINGS_SENT, false);
  ClientRecord* other = Client(6, CLIENT_STATE_PLAYING);
  // Blocks queued and a spare one: all freed, none sent (the leak check sees).
  for (int i = 0; i < 3; ++i) {
    const u8 filler[400] = {0x00};
    SCmdAppendToClient(c, filler, 1);
    SCmdAppendToClient(c, filler, sizeof(filler));
  }
  ClientQueueReleaseBlock(c, ClientQueuePopBlock(c));
  ClientRemove(m_game, 5, 1);
  EXPECT_EQ(ClientFindById(m_game, 5), nullptr);
  EXPECT_FALSE(Known(5, "c5"));
  EXPECT_TRUE(Messages(other).empty());  // no player, nobody told
  EXPECT_EQ(m_game->nClients, 1u);
}

TEST_F(AddPlayerRemove, ASecondRemovalDoesNothing) {
  Client(7, CLIENT_STATE_PLAYING);
  ClientRecord* other = Client(8, CLIENT_STATE_PLAYING);
  ClientRemove(m_game, 7, 0);
  Messages(other);
  ClientRemove(m_game, 7, 0);
  ClientRemove(m_game, 7, 1);
  ClientRemove(m_game, 12345, 1);  // never there
  EXPECT_EQ(m_game->nClients, 1u);
  EXPECT_TRUE(Messages(other).empty());
  EXPECT_EQ(ClientFindById(m_game, 8), other);
}

// ---- adding ----

std::vector<std::string> gLog;

class AddPlayerAdd : public AddPlayerRemove {
 protected:
  void TearDown() override {
    SrvSetLogSink(nullptr);
    gLog.clear();
    AddPlayerRemove::TearDown();
  }
  // A world whose game has the create flags.
  void World(u32 flags) {
    while (m_game && m_game->pClientList) ClientRemove(m_game, m_game->pClientList->nClientId, 0);
    m_world.reset();
    m_world = std::make_unique<vqsrv::UnitWorld>(vqsrv::kUnitGameSeed, flags);
    m_game = m_world->Game();
    m_square = 0;
  }
  static void Capture() {
    gLog.clear();
    SrvSetLogSink([](u32, const char* line) { gLog.push_back(line); });
  }
};

constexpr u32 kExpansion = GAME_FLAG_EXPANSION;
constexpr u32 kHardcoreGame = 0x800;

TEST_F(AddPlayerAdd, TheCharacterIsCheckedAgainstTheGame) {
  const struct {
    u32 gameFlags;
    u8 cls;
    u16 charFlags;
    u32 code;
  } kCases[] = {
      {0, 0, 0, 0},
      {kExpansion, 0, CHAR_FLAG_EXPANSION, 0},
      {kExpansion, 5, CHAR_FLAG_EXPANSION, 0},
      {kHardcoreGame, 1, CHAR_FLAG_HARDCORE, 0},
      {0, 0, CHAR_FLAG_EXPANSION, 24},                    // expansion character, classic game
      {kExpansion, 0, 0, 23},                              // classic character, expansion game
      {kHardcoreGame, 0, 0, 19},                           // softcore into hardcore
      {0, 0, CHAR_FLAG_HARDCORE, 20},                      // hardcore into softcore
      {kHardcoreGame, 0, CHAR_FLAG_HARDCORE | CHAR_FLAG_DIED, 21},  // dead, even where hardcore
      {0, 0, CHAR_FLAG_HARDCORE | CHAR_FLAG_DIED, 21},
      {kExpansion | kHardcoreGame, 0, CHAR_FLAG_EXPANSION, 19},
  };
  u32 id = 100;
  for (const auto& c : kCases) {
    World(c.gameFlags);
    ++id;
    ClientRecord* client = ClientCreate(m_game, id, c.cls, ("n" + std::to_string(id)).c_str(), "");
    ASSERT_NE(client, nullptr);
    ClientSetCharFlags(client, c.charFlags);
    EXPECT_EQ(ClientAddPlayerToGame(client, m_game, 0), c.code) << std::hex << c.gameFlags << " " << c.charFlags;
    if (c.code) {
      EXPECT_EQ(client->pPlayerUnit, nullptr);
      EXPECT_TRUE(Messages(client).empty()) << "nothing is sent before a refusal";
      EXPECT_EQ(SUnitGetTable(m_game, UNIT_PLAYER)[0], nullptr);
    } else {
      EXPECT_NE(ClientGetPlayerUnit(client, 1), nullptr);
    }
  }
}

TEST_F(AddPlayerAdd, AnExpansionClassInAClassicGameIsRefusedBeforeLoading) {
  Capture();
  for (u8 cls : {5, 6}) {
    ClientRecord* client = ClientCreate(m_game, 200u + cls, cls, "Late", "");
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(ClientAddPlayerToGame(client, m_game, 1), 24u);
    EXPECT_EQ(client->pPlayerUnit, nullptr);
    ClientRemove(m_game, 200u + cls, 0);
  }
  ASSERT_EQ(gLog.size(), 2u);
  EXPECT_EQ(gLog[0], "[PLAYER CREATE]  ClientAddPlayerToGame()  Error Creating:Late  Error:24=nError");
}

// The client learns its own player only once it has it: after the rooms
// and the player's 0x59, before its position; nothing of it comes at the add.
TEST_F(AddPlayerAdd, TheClientLearnsItsPlayerOnceItHasItThenItsKeysAndSkills) {
  i32 x = 0, y = 0, w = 0, h = 0;
  m_world->TownRect(&x, &y, &w, &h);  // makes the town's act
  ClientRecord* client = ClientCreate(m_game, 300, 0, "Keys", "");
  ASSERT_NE(client, nullptr);
  ClientSetAct(client, 0);
  const i16 beyond = static_cast<i16>(sgtDataTables.nNumSkills);
  ClientSetHotKey(client, 0, 1, 0, 0xFFFFFFFFu);
  ClientSetHotKey(client, 1, -1, 0, 0xFFFFFFFFu);     // empty
  ClientSetHotKey(client, 2, beyond, 0, 0xFFFFFFFFu);  // beyond the table
  ClientSetHotKey(client, 15, 2, 1, 0x1234);
  ASSERT_EQ(ClientAddPlayerToGame(client, m_game, 0), 0u);
  Unit* player = ClientGetPlayerUnit(client, 1);
  ASSERT_NE(player, nullptr);
  EXPECT_TRUE(Messages(client).empty()) << "the client has no player yet";
  ClientPlacePlayerInAct(client, player, m_game, nullptr, 0, 0);
  const std::vector<std::string> all = Messages(client);
  // Each run of own-stat messages (0x1D-0x1F) stands as one "stats" entry,
  // the rooms and their units before the player's own 0x59 are left out.
  std::vector<std::string> got, ids;
  bool appeared = false;
  for (const std::string& m : all) {
    const std::string id = m.substr(0, 2);
    appeared = appeared || id == "59";
    if (!appeared) continue;
    const bool stat = id == "1d" || id == "1e" || id == "1f";
    const bool item = id == "9c" || id == "9d";
    if (stat && !ids.empty() && ids.back() == "stats") continue;
    if (item && !ids.empty() && ids.back() == "items") continue;
    ids.push_back(stat ? "stats" : item ? "items" : id);
    got.push_back(m);
  }
  // 0x59 the player with its roster entry 0x75, 0x0B own unit, 0x5F level
  // mask, the changed stats, its skill list 0x94 with their levels, the
  // start items it holds, the two kept keys, both skills, the changed stats
  // again, the states the player was made with, the status message, then its
  // position and 0x7E.
  ASSERT_GE(ids.size(), 15u);
  ASSERT_EQ(std::vector<std::string>(ids.begin(), ids.begin() + 12),
            (std::vector<std::string>{"59", "75", "0b", "5f", "stats", "94", "items", "7b", "7b", "23", "23", "stats"}));
  for (size_t i = 12; i + 3 < ids.size(); ++i) EXPECT_EQ(ids[i], "a8") << i;
  EXPECT_EQ(std::vector<std::string>(ids.end() - 3, ids.end()), (std::vector<std::string>{"95", "15", "7e"}));
  got.erase(got.begin(), got.begin() + 2);
  EXPECT_EQ(got[5], "7b000100ffffffff");
  EXPECT_EQ(got[6], "7b0f028034120000");
  const u32 id = player->dwUnitId;
  char own[32];
  std::snprintf(own, sizeof(own), "0b00%02x%02x%02x%02x", id & 255, (id >> 8) & 255, (id >> 16) & 255, id >> 24);
  EXPECT_EQ(got[0], own);
  // Side 1 (the left skill) comes first.
  EXPECT_EQ(got[7].substr(12, 2), "01");
  EXPECT_EQ(got[8].substr(12, 2), "00");
}

// The kit's charstats rows: every class starts at level 1 with its
// attributes and full life (vitality + 30), stamina and mana (energy), then
// learns its vitals in the join's status message.
TEST_F(AddPlayerAdd, ANewCharacterStartsWithItsClassesStatsAndIsToldItsVitals) {
  const struct {
    u8 cls;
    i32 str, energy, dex, vit, life, stamina, mana;
  } kCases[] = {
      {0, 20, 15, 25, 20, 50, 84, 15}, {1, 10, 35, 25, 10, 40, 74, 35}, {2, 15, 25, 25, 15, 45, 79, 25},
      {3, 25, 15, 20, 25, 55, 89, 15}, {4, 30, 10, 20, 25, 55, 92, 10}, {5, 15, 20, 20, 25, 55, 84, 20},
      {6, 20, 25, 20, 20, 50, 95, 25},
  };
  World(kExpansion);
  i32 x = 0, y = 0, w = 0, h = 0;
  m_world->TownRect(&x, &y, &w, &h);  // makes the town's act
  u32 id = 500;
  for (const auto& c : kCases) {
    ClientRecord* client = ClientCreate(m_game, ++id, c.cls, ("Fresh" + std::to_string(c.cls)).c_str(), "");
    ASSERT_NE(client, nullptr);
    ClientSetCharFlags(client, CHAR_FLAG_EXPANSION);
    ClientSetAct(client, 0);
    ASSERT_EQ(ClientAddPlayerToGame(client, m_game, 0), 0u) << int{c.cls};
    Unit* p = ClientGetPlayerUnit(client, 1);
    ASSERT_NE(p, nullptr);
    ClientPlacePlayerInAct(client, p, m_game, nullptr, 0, 0);
    const struct {
      i32 stat, value;
    } kStats[] = {{0, c.str},          {1, c.energy},        {2, c.dex},           {3, c.vit},
                  {7, c.life << 8},    {6, c.life << 8},     {11, c.stamina << 8}, {10, c.stamina << 8},
                  {9, c.mana << 8},    {8, c.mana << 8},     {12, 1},              {67, 100},
                  {68, 100},           {69, 100}};
    for (const auto& s : kStats)
      EXPECT_EQ(StatsGetUnitBaseStat(p, s.stat, 0), s.value) << "class " << int{c.cls} << " stat " << s.stat;

    // One vitals message (0x18 with the percents or 0x95 without) carries
    // the whole life, mana and stamina.
    u32 vitals = 0;
    for (const std::string& m : Messages(client)) {
      const u8 kind = static_cast<u8>(std::stoul(m.substr(0, 2), nullptr, 16));
      if (kind != 0x18 && kind != 0x95) continue;
      ++vitals;
      std::vector<u8> bytes;
      for (size_t i = 0; i + 1 < m.size(); i += 2) bytes.push_back(static_cast<u8>(std::stoul(m.substr(i, 2), nullptr, 16)));
      BitBuffer bits;
      BitBufferInit(&bits, bytes.data(), static_cast<i32>(bytes.size()));
      BitBufferReadBits(&bits, 8);
      EXPECT_EQ(BitBufferReadBits(&bits, 15), static_cast<u32>(c.life)) << int{c.cls};
      EXPECT_EQ(BitBufferReadBits(&bits, 15), static_cast<u32>(c.mana)) << int{c.cls};
      EXPECT_EQ(BitBufferReadBits(&bits, 15), static_cast<u32>(c.stamina)) << int{c.cls};
    }
    EXPECT_EQ(vitals, 1u) << "class " << int{c.cls};
  }
}


// ---- placing ----

TEST_F(AddPlayerAdd, PlacingPutsThePlayerAtTheTownEntryAndShowsItsRooms) {
  i32 x = 0, y = 0, w = 0, h = 0;
  m_world->TownRect(&x, &y, &w, &h);  // makes the town's act
  // An item golem that no longer exists and an id of none: nothing is
  // started and both end as -1.
  for (u32 enterItem : {0x7777u, 0u}) {
    const u32 id = 400 + enterItem % 7;
    ClientRecord* client = ClientCreate(m_game, id, 0, ("Placed" + std::to_string(enterItem % 7)).c_str(), "");
    ASSERT_NE(client, nullptr);
    ClientSetAct(client, 0);
    ASSERT_EQ(ClientAddPlayerToGame(client, m_game, 0), 0u);
    Messages(client);
    ClientSetEnterItem(client, enterItem);
    Unit* player = ClientGetPlayerUnit(client, 1);
    ClientPlacePlayerInAct(client, player, m_game, nullptr, 0, 0);

    EXPECT_EQ(client->dwClientFlags & CLIENT_FLAG_UNIT_HELD, 0u);
    EXPECT_EQ(ClientGetEnterItem(client), 0xFFFFFFFFu);
    ASSERT_NE(UnitGetRoom(player), nullptr);
    EXPECT_EQ(client->pViewRoom, UnitGetRoom(player));
    EXPECT_EQ(DungeonGetLevelId(UnitGetRoom(player)), DungeonGetTownLevelId(0));
    EXPECT_EQ(SUnitFindUnit(m_game, UNIT_PLAYER, player->dwUnitId), player);

    const std::vector<std::string> got = Messages(client);
    ASSERT_GE(got.size(), 4u);
    // The entry room first, then the rooms around it, the position and 0x7E.
    EXPECT_EQ(got.front().substr(0, 2), "07");
    const std::string& position = got[got.size() - 2];
    EXPECT_EQ(position.substr(0, 2), "15");
    EXPECT_EQ(position.substr(position.size() - 2), "01");
    EXPECT_EQ(got.back().substr(0, 2), "7e");
    for (size_t i = 1; i + 2 < got.size(); ++i) EXPECT_NE(got[i].substr(0, 2), "15") << i;
  }
}

TEST_F(AddPlayerAdd, PlacingWithoutAClientUnitOrGameDoesNothing) {
  ClientRecord* client = Client(9, CLIENT_STATE_SETTINGS_SENT, false);
  ClientPlacePlayerInAct(nullptr, nullptr, m_game, nullptr, 0, 0);
  ClientPlacePlayerInAct(client, nullptr, m_game, nullptr, 0, 0);
  ClientPlacePlayerInAct(client, nullptr, nullptr, nullptr, 0, 0);
  EXPECT_TRUE(Messages(client).empty());
  EXPECT_EQ(client->pViewRoom, nullptr);
}

}  // namespace
