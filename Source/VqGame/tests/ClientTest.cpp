// Client records: creation and freeing, the server-wide tables, uploads and pings.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ServerFixture.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/PLAYER/PlrSave2.h"
#include "VqGame/UNIT/SUnit.h"
#include "net/SRC/Server.h"

namespace {

// Named after the record, which the tests reach as ::ClientRecord.
class ClientRecord : public srvtest::ServerFixture {
 protected:
  // The game is locked for the test's body, as every caller holds it.
  void SetUp() override {
    srvtest::ServerFixture::SetUp();
    // The handle is kept beside the pointer because some tests must let the game go and lock it
    // again before they end, for instance around ClientRecordPing, which is called without the
    // lock.
    m_handle = Create("g");
    m_game = SrvLockGame(m_handle);
    ASSERT_NE(m_game, nullptr);
  }
  void TearDown() override {
    if (m_game) SrvUnlockGame(m_game);
    srvtest::ServerFixture::TearDown();
  }
  u32 m_handle = 0;
  KGAMEDATA* m_game = nullptr;
};
class ClientTables : public srvtest::ServerFixture {};
class ClientUpload : public srvtest::ServerFixture {};

TEST_F(ClientRecord, CreateFillsTheRecordAndLinksItNewestFirst) {
  ::ClientRecord* a = ClientCreate(m_game, 11, 3, "FirstNameIsLongerThan15", std::string(60, 'x').c_str());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->nClientId, 11u);
  EXPECT_EQ(a->nClass, 3);
  EXPECT_STREQ(a->szName, "FirstNameIsLong");
  EXPECT_EQ(std::strlen(a->szAccount), 49u);
  EXPECT_EQ(a->dwLastActivity, srvtest::kStartMs + 180000);
  EXPECT_EQ(a->pGame, m_game);
  EXPECT_EQ(ClientGetState(a), CLIENT_STATE_CREATED);
  // The outputs are preset to values that differ from the expected ones, so a getter that wrote
  // nothing would fail. An empty slot reads back as skill -1, side 0 and item 0xFFFFFFFF.
  for (u32 s = 0; s < CLIENT_HOT_KEYS; ++s) {
    i16 skill = 0;
    u8 side = 9;
    u32 item = 0;
    ClientGetHotKey(a, s, &skill, &side, &item);
    EXPECT_EQ(skill, -1);
    EXPECT_EQ(side, 0);
    EXPECT_EQ(item, 0xFFFFFFFFu);
  }
  EXPECT_EQ(ClientQueueGetHead(a), nullptr);
  ::ClientRecord* all[GAME_MAX_CLIENTS] = {a};
  for (u32 i = 1; i < GAME_MAX_CLIENTS; ++i) {
    all[i] = ClientCreate(m_game, 11 + i, 0, ("p" + std::to_string(i)).c_str(), "");
    ASSERT_NE(all[i], nullptr);
  }
  EXPECT_EQ(ClientCreate(m_game, 99, 0, "ninth", ""), nullptr);
  EXPECT_EQ(ClientGetIdByName("ninth"), 0u);
  EXPECT_EQ(m_game->nClients, GAME_MAX_CLIENTS);
  u32 n = 0;
  // With n clients passed, the next must be all[GAME_MAX_CLIENTS - 1 - n], so the last one made
  // comes first and a comes last. The count afterwards catches a list that ends early.
  for (::ClientRecord* c = ClientGetFirstInGame(m_game); c; c = ClientGetNextInGame(c), ++n)
    EXPECT_EQ(c, all[GAME_MAX_CLIENTS - 1 - n]);
  EXPECT_EQ(n, GAME_MAX_CLIENTS);
  EXPECT_EQ(ClientCreate(nullptr, 1, 0, "x", ""), nullptr);
}

TEST_F(ClientRecord, TemplateNumbersThatNameNoRowAreRefused) {
  // An arena game with flag 0x100 takes the class byte as a template number;
  // without the template table loaded no number names a row. (A game-lock
  // holder takes no table lock: the fixture's game is left first.)
  SrvUnlockGame(m_game);
  KGAMEDATA* arena = SrvLockGame(Create("arena", 0x100, 0));
  ASSERT_NE(arena, nullptr);
  for (u8 number : {0, 1, 255}) EXPECT_EQ(ClientCreate(arena, 1, number, "a", ""), nullptr) << int(number);
  EXPECT_EQ(arena->nClients, 0u);
  // The arena game is let go before the first one is locked again, and m_game must be held at the
  // end because TearDown unlocks it.
  SrvUnlockGame(arena);
  m_game = SrvLockGame(m_handle);
  // Other games keep the class as given.
  EXPECT_NE(ClientCreate(m_game, 1, 0, "a", ""), nullptr);
}

TEST_F(ClientRecord, UnlinkFreesAndLeavesTheOthers) {
  ::ClientRecord* a = ClientCreate(m_game, 1, 0, "a", "");
  ::ClientRecord* b = ClientCreate(m_game, 2, 0, "b", "");
  ::ClientRecord* c = ClientCreate(m_game, 3, 0, "c", "");
  // b sits in the middle of the list c, b, a, so freeing it has to join c to a. It must also
  // vanish from the game's count, the lookup by id and the server-wide tables.
  ClientUnlinkAndFree(m_game, b);
  EXPECT_EQ(m_game->nClients, 2u);
  EXPECT_EQ(ClientGetFirstInGame(m_game), c);
  EXPECT_EQ(ClientGetNextInGame(c), a);
  EXPECT_EQ(ClientFindById(m_game, 2), nullptr);
  EXPECT_EQ(ClientGetIdByName("b"), 0u);
  EXPECT_EQ(ClientGetNameById(2, nullptr), 1u);
  EXPECT_EQ(ClientGetIdByName("A"), 1u);
}

TEST_F(ClientRecord, AccessorsKeepTheirLimits) {
  ::ClientRecord* c = ClientCreate(m_game, 1, 0, "a", "");
  // Hot-key slots come from files: past 15 ignored, not written past the array.
  ClientSetHotKey(c, 15, 7, 1, 42);
  ClientSetHotKey(c, 16, 9, 1, 43);
  // Read as a signed number this slot would be -1 and pass a plain upper limit, so the comparison
  // has to be unsigned.
  ClientSetHotKey(c, 0xFFFFFFFF, 9, 1, 43);
  i16 skill = 0;
  u8 side = 0;
  u32 item = 0;
  ClientGetHotKey(c, 15, &skill, &side, &item);
  EXPECT_EQ(skill, 7);
  EXPECT_EQ(item, 42u);
  // A refused read must leave its outputs alone: 5 is neither the 7 of slot 15 nor the 9 offered
  // for slot 16.
  skill = 5;
  ClientGetHotKey(c, 16, &skill, &side, &item);
  EXPECT_EQ(skill, 5);
  ClientSetHotKey(nullptr, 0, 1, 1, 1);

  // The expected value is act + 5 * difficulty with the expansion flag and act + 4 * difficulty
  // without, acts counted from 0. Traced: 4 + 5 = 9; then 4 + 0 = 4 is lower, so 9 stays; 0 + 10 =
  // 10; 3 + 8 = 11. The steps share one record, so their order matters.
  struct Progression {
    u16 flags;
    u8 act, difficulty;
    u16 expect;
  } steps[] = {
      {CHAR_FLAG_EXPANSION, 4, 1, 9},  // act 5 of difficulty 1
      {CHAR_FLAG_EXPANSION, 4, 0, 9},  // a lower value leaves it
      {CHAR_FLAG_EXPANSION, 0, 2, 10},
      {0, 3, 2, 11},
  };
  for (const Progression& p : steps) {
    ClientSetCharFlags(c, static_cast<u16>((ClientGetCharFlags(c) & CHAR_PROGRESSION_MASK) | p.flags));
    ClientRaiseProgression(c, p.act, p.difficulty);
    EXPECT_EQ((ClientGetCharFlags(c) & CHAR_PROGRESSION_MASK) >> CHAR_PROGRESSION_SHIFT, p.expect);
    EXPECT_EQ(ClientGetCharFlags(c) & ~CHAR_PROGRESSION_MASK, p.flags);
  }
  // Header copies stay inside their fields.
  ClientSetHeaderTag(c, "LONGTAG");
  ClientSetHeaderText(c, std::string(40, 't').c_str());
  char tag[5] = {}, text[28];
  ClientGetHeaderTag(c, tag);
  ClientGetHeaderText(c, text);
  EXPECT_STREQ(tag, "LONG");
  EXPECT_EQ(std::string(text), std::string(27, 't'));
  EXPECT_EQ(c->anHeaderBytes[0], 0);  // the field after the text is untouched
  // A shorter tag has to clear the rest of the field, or "ab" over "LONG" would read back as
  // "abNG".
  ClientSetHeaderTag(c, "ab");
  ClientGetHeaderTag(c, tag);
  EXPECT_STREQ(tag, "ab");

  ClientSetLostExperience(c, 0);
  EXPECT_EXIT(ClientSetLostExperience(c, -1), testing::ExitedWithCode(255), "");
  EXPECT_EXIT(ClientSetAct(c, 5), testing::ExitedWithCode(255), "");
  EXPECT_EXIT(ClientGetState(nullptr), testing::ExitedWithCode(255), "");
  EXPECT_EXIT(ClientFindById(nullptr, 1), testing::ExitedWithCode(255), "");
}

TEST_F(ClientRecord, PlayerUnitIsLookedUpAgainUnlessHeld) {
  ::ClientRecord* c = ClientCreate(m_game, 1, 0, "a", "");
  Unit* u = UnitAlloc(nullptr, UNIT_PLAYER, __FILE__, __LINE__);
  u->dwUnitId = 77;
  ClientSetPlayerUnit(c, u);
  EXPECT_EQ(c->nPlayerUnitId, 77u);
  // Argument 1 hands out the stored pointer as it is; argument 0 looks the unit up by its id
  // unless the held flag is set. A failed lookup clears the pointer, so argument 1 gives null from
  // then on too.
  EXPECT_EQ(ClientGetPlayerUnit(c, 1), u);
  ClientSetUnitHeld(c);
  EXPECT_EQ(ClientGetPlayerUnit(c, 0), u);
  c->dwClientFlags &= ~CLIENT_FLAG_UNIT_HELD;
  // The game's unit tables hold no such unit: the pointer is forgotten.
  EXPECT_EQ(ClientGetPlayerUnit(c, 0), nullptr);
  EXPECT_EQ(c->pPlayerUnit, nullptr);
  EXPECT_EQ(ClientGetPlayerUnit(c, 1), nullptr);
  UnitFree(u, __FILE__, __LINE__);
}

TEST_F(ClientRecord, FiveActionsIn2250FramesLimitTheSixth) {
  ::ClientRecord* c = ClientCreate(m_game, 1, 0, "a", "");
  Unit* u = UnitAlloc(nullptr, UNIT_PLAYER, __FILE__, __LINE__);
  PlayerDataAlloc(u, __FILE__, __LINE__);
  u->pGame = m_game;
  SUnitSetClient(u, c);
  EXPECT_EQ(SUnitGetClient(u), c);
  m_game->nFrame = 100;
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(ClientIsActionLimited(m_game, u), 0) << i;
    ClientStampAction(m_game, u);
    m_game->nFrame += 10;
  }
  EXPECT_EQ(ClientIsActionLimited(m_game, u), 1);
  ClientStampAction(m_game, u);  // no free slot: nothing written
  // The oldest stamp, 100, is now exactly 2250 frames old and still counts. One frame later it has
  // expired and the next stamp reuses its slot, so index 0 holds 2351.
  m_game->nFrame = 100 + 2250;
  EXPECT_EQ(ClientIsActionLimited(m_game, u), 1);
  m_game->nFrame = 100 + 2251;
  EXPECT_EQ(ClientIsActionLimited(m_game, u), 0);
  ClientStampAction(m_game, u);
  EXPECT_EQ(c->adwActionFrames[0], 2351u);
  SUnitSetClient(u, nullptr);
  EXPECT_EXIT(ClientStampAction(m_game, u), testing::ExitedWithCode(255), "");
  PlayerDataFree(nullptr, u, __FILE__, __LINE__);
  UnitFree(u, __FILE__, __LINE__);
}

TEST_F(ClientRecord, PingsBeforeTheGameFoldTenSamplesThenTheRing) {
  const u32 conn = Connect();
  ::ClientRecord* c = ClientCreate(m_game, conn, 0, "a", "");
  SrvUnlockGame(m_game);
  // Not bound yet: the running mean of the first ten samples.
  for (u32 i = 0; i < 12; ++i) ClientRecordPing(conn, srvtest::kStartMs - 10 * (i + 1), 0);
  m_game = SrvLockGame(m_handle);
  // All twelve pings are counted and answered, but the last two samples, 110 and 120 ms, no longer
  // move the average.
  EXPECT_EQ(c->nPings, 12u);
  EXPECT_EQ(c->qwPingAverage, 55u);  // (10 + 20 + ... + 100) / 10
  u32 pongs = 0;
  for (ClientMessageBlock* b = ClientQueueGetHead(c); b; b = b->pNext) pongs += b->nUsed / SCMD_PONG_SIZE;
  EXPECT_EQ(pongs, 12u);
  // Bound: the sixteen-sample ring.
  NetServerSetClientData(conn, m_handle);
  c->nPings = 0;
  SrvUnlockGame(m_game);
  ClientRecordPing(conn, srvtest::kStartMs - 100, 20);
  ClientRecordPing(conn, srvtest::kStartMs - 50, 0);
  m_game = SrvLockGame(m_handle);
  EXPECT_EQ(c->nPings, 2u);
  // The last argument is taken off the measured time: 100 - 20 = 80 and 50 - 0 = 50, so the mean
  // is (80 + 50) / 2 = 65.
  EXPECT_EQ(c->qwPingAverage, 65u);
  EXPECT_EQ(c->dwLastActivity, srvtest::kStartMs);
  SrvUnlockGame(m_game);
  ClientRecordPing(Connect(), 0, 0);  // no record: nothing
  m_game = SrvLockGame(m_handle);
}

TEST_F(ClientTables, IdsSharingABucketAndNamesInAnyCaseAreFound) {
  // Ids 5, 261 and 517 leave the same remainder modulo 256, so a lookup must compare the whole id
  // and not just the bucket.
  KGAMEDATA* g = SrvLockGame(Create("g"));
  ::ClientRecord* a = ClientCreate(g, 5, 0, "abc", "");
  ::ClientRecord* b = ClientCreate(g, 5 + 256, 0, "Other", "");
  ::ClientRecord* c = ClientCreate(g, 5 + 512, 0, "third", "");
  ClientSetCharFlags(b, CHAR_FLAG_EXPANSION);
  ClientSetState(c, CLIENT_STATE_PLAYING);
  SrvUnlockGame(g);
  char name[16] = {};
  EXPECT_EQ(ClientGetNameById(5, name), 0u);
  EXPECT_STREQ(name, "abc");
  EXPECT_EQ(ClientGetNameById(5 + 256, name), 0u);
  EXPECT_STREQ(name, "Other");
  EXPECT_EQ(ClientGetNameById(6, name), 1u);
  EXPECT_EQ(ClientGetIdByName("ABC"), 5u);
  EXPECT_EQ(ClientGetIdByName("other"), 261u);
  EXPECT_EQ(ClientGetNameByName("OTHER", name), 0u);
  EXPECT_STREQ(name, "Other");
  EXPECT_EQ(ClientGetNameByName("none", name), 1u);
  EXPECT_EQ(ClientCountExpansionCharacters(), 1u);
  EXPECT_EQ(ClientHasState(517, CLIENT_STATE_PLAYING), 1);
  EXPECT_EQ(ClientHasState(5, CLIENT_STATE_PLAYING), 0);
  EXPECT_EQ(ClientHasState(6, 0), 0);
  ::ClientRecord* locked = ClientLockById(261);
  EXPECT_EQ(locked, b);
  // A successful ClientLockById returns with the client table locked, and the caller must unlock
  // it. The miss below gives null and needs no unlock.
  ClientUnlockTable();
  EXPECT_EQ(ClientLockById(262), nullptr);
  (void)a;
}

TEST_F(ClientTables, BeforeInitEveryLookupFindsNothing) {
  KGAMEDATA* g = SrvLockGame(Create("g"));
  ClientCreate(g, 5, 0, "abc", "");
  // The tables go while the game keeps its record. Lookups must then answer as for an unknown
  // client, and creation must fail although the game has room.
  ClientListsFree();
  EXPECT_EQ(ClientGetNameById(5, nullptr), 1u);
  EXPECT_EQ(ClientGetIdByName("abc"), 0u);
  EXPECT_EQ(ClientGetNameByName("abc", nullptr), 1u);
  EXPECT_EQ(ClientLockById(5), nullptr);
  EXPECT_EQ(ClientHasState(5, 0), 0);
  EXPECT_EQ(ClientCountExpansionCharacters(), 0u);
  EXPECT_EQ(ClientCreate(g, 6, 0, "x", ""), nullptr);
  ClientListsInit();
  // The game still lists its record; freeing it is the game's.
  EXPECT_EQ(g->nClients, 1u);
  SrvUnlockGame(g);
}

TEST_F(ClientUpload, RefusedChunksFreeThePartialImageAndAFreshUploadWorks) {
  ASSERT_NE(Create("g"), 0u);
  const u32 conn = Connect();
  ASSERT_NE(Join(1, conn, "up"), nullptr);
  u8 data[300];
  for (u32 i = 0; i < sizeof(data); ++i) data[i] = static_cast<u8>(i);
  // Answers are 0 for a chunk taken with more to come, 1 for the one that completes the image and
  // -1 for a refusal. A refusal drops what was held, unless the image was already complete.
  struct Step {
    u32 total, length;
    i32 answer;
    u32 held;  // bytes of the image held afterwards
  };
  // In the first case 60 of 100 bytes are held and 41 more would make 101, so the image is freed;
  // a full 100 then succeeds. The limit on the total lies between 8191, taken, and 8192, refused.
  const struct Case {
    const char* what;
    Step steps[4];
  } cases[] = {
      {"a chunk past the total", {{100, 60, 0, 60}, {100, 41, -1, 0}, {100, 100, 1, 100}}},
      {"a total of 0", {{0, 1, -1, 0}, {0, 0, -1, 0}, {10, 10, 1, 10}}},
      {"a total of 8192", {{8192, 10, -1, 0}, {8191, 10, 0, 10}}},
      {"a changed total", {{100, 50, 0, 50}, {120, 50, -1, 0}, {120, 120, 1, 120}}},
      {"a chunk after completion", {{20, 20, 1, 20}, {20, 5, -1, 20}, {30, 5, -1, 20}}},
      {"one chunk over the first", {{10, 11, -1, 0}, {10, 4, 0, 4}, {10, 6, 1, 10}}},
  };
  for (const Case& k : cases) {
    KGAMEDATA* g = SrvLockGameOfClient(conn);
    ::ClientRecord* c = ClientFindById(g, conn);
    ClientFreeSaveImage(c);
    c->dwClientFlags &= ~CLIENT_FLAG_UPLOAD_DONE;
    c->nUploadTotal = 0;
    SrvUnlockGame(g);
    for (const Step& s : k.steps) {
      // Steps left out of a case are all zero and end it. The real step with total 0 and length 0
      // expects -1, so it is not taken for the end.
      if (s.total == 0 && s.length == 0 && s.answer == 0) break;
      EXPECT_EQ(ClientAppendUpload(conn, data, s.length, s.total, 0), s.answer) << k.what;
      g = SrvLockGameOfClient(conn);
      EXPECT_EQ(ClientGetSaveImageSize(c), s.held) << k.what;
      EXPECT_EQ(ClientGetSaveImage(c) != nullptr, s.held != 0) << k.what;
      SrvUnlockGame(g);
    }
  }
  // A complete image carries its check value.
  KGAMEDATA* g = SrvLockGameOfClient(conn);
  ::ClientRecord* c = ClientFindById(g, conn);
  // This is what the last case left: both chunks were read from the start of data, so 0 to 3 is
  // followed by 0 to 5.
  const u8 image[10] = {0, 1, 2, 3, 0, 1, 2, 3, 4, 5};
  ASSERT_EQ(ClientGetSaveImageSize(c), 10u);
  EXPECT_EQ(std::memcmp(ClientGetSaveImage(c), image, 10), 0);
  EXPECT_EQ(ClientGetSaveCheck(c), PlrSaveFingerprint(image, 10));
  // An image held to send back takes no chunk.
  ClientFreeSaveImage(c);
  c->dwClientFlags &= ~CLIENT_FLAG_UPLOAD_DONE;
  ClientSetSaveImage(c, data, 50);
  // The done flag was cleared above, so it is the pending mark that gets the chunk refused. Unlike
  // a refusal during an upload, this one leaves the 50 bytes in place.
  ClientMarkSavePending(c);
  SrvUnlockGame(g);
  EXPECT_EQ(ClientAppendUpload(conn, data, 5, 100, 0), -1);
  g = SrvLockGameOfClient(conn);
  EXPECT_EQ(ClientIsSavePending(c), 1);
  EXPECT_EQ(ClientGetSaveImageSize(c), 50u);
  SrvUnlockGame(g);
  EXPECT_EQ(ClientAppendUpload(Connect(), data, 5, 100, 0), 0);
}

}  // namespace
