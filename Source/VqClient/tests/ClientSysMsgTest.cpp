// The session's server messages and the transport's system messages: the
// character file handed back in chunks, join failures, the game's end, and
// the drops of messages that name what the client cannot hold.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Corbel/Src/FileSystem.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatPath.h"
#include "Platform/PlatTime.h"
#include "Tessel/KBytes.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/CORE/ClientStartFields.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/GameEnd.h"
#include "VqClient/GAME/Msg.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/UNITS/Units.h"
#include "VqTest.h"
#include "net/SRC/Client.h"

namespace {

std::vector<std::vector<u8>> gSent;
u32 Catch(const u8* bytes, u32 length) {
  gSent.emplace_back(bytes, bytes + length);
  return length;
}

void Dispatch(const std::vector<u8>& m) { DispatchServerMessages(m.data(), static_cast<i32>(m.size())); }
void System(const std::vector<u8>& m) { ClientHandleSystemMessage(m.data(), static_cast<i32>(m.size())); }

class ClientSysMsg : public testing::Test {
 protected:
  void SetUp() override {
    PlatTestClockEnable(true);
    PlatTestClockAdvanceTo(PlatTestClockNow() + 1000);
    gSent.clear();
    ClientSetTransportSend(Catch);
    SendResetLastMessage();
    ClientResetSettings();
    ClientSetStartOptions(&m_options);
    ClientGameInit();
    std::snprintf(ClientGetSettings().userName, CLIENT_NAME_SIZE, "Keeper");
  }
  void TearDown() override {
    ClientShutdown();
    ClientClearEndTimer();
    ClientSetTransportSend(nullptr);
    ClientSetStartOptions(nullptr);
    ClientResetSettings();
    PlatTestClockEnable(false);
  }
  std::string SavePath(const char* name) {
    char folder[1024];
    EXPECT_TRUE(SysGetSavePath(folder, sizeof(folder)));
    return PlatPathToHost((std::string(folder) + name + ".vqs").c_str());
  }
  StartOptions m_options{};
  vqtest::TempRoot m_root;
};

// A save image of the version and size whose status word reads status.
std::vector<u8> Image(u32 version, u32 size, u16 status) {
  std::vector<u8> b(size, 0);
  for (u32 i = 8; i < size; ++i) b[i] = static_cast<u8>(i * 13);
  KStore32(b.data(), CLIENT_SAVE_SIGNATURE);
  KStore32(b.data() + 4, version);
  KStore16(b.data() + (version <= 91 ? 24 : 36), status);
  return b;
}

std::vector<u8> Chunk(const std::vector<u8>& file, u32 at, u32 n, bool first, u32 total) {
  std::vector<u8> m = {0xB3, static_cast<u8>(n), static_cast<u8>(first ? 1 : 0), 0, 0, 0, 0};
  KStore32(m.data() + 3, total);
  m.insert(m.end(), file.begin() + at, file.begin() + at + n);
  return m;
}

// Sends the file in chunks of at most 255 bytes.
void SendFile(const std::vector<u8>& file) {
  for (u32 at = 0; at < file.size(); at += 255) {
    const u32 n = static_cast<u32>(file.size() - at < 255 ? file.size() - at : 255);
    System(Chunk(file, at, n, at == 0, static_cast<u32>(file.size())));
  }
}

TEST_F(ClientSysMsg, TheCharacterFileComesBackInChunks) {
  const std::string path = SavePath("Keeper");
  std::vector<u8> got;

  // One chunk that carries the whole file writes it at once; an old version
  // takes the status word from 24.
  const std::vector<u8> small = Image(91, 130, 0x24);
  System(Chunk(small, 0, 130, true, 130));
  ASSERT_TRUE(PlatFileReadAll(path.c_str(), &got));
  EXPECT_EQ(got, small);
  EXPECT_EQ(startfields::CharacterStatus(&m_options), 0x24);

  // A first chunk while a transfer is incomplete starts it again.
  const std::vector<u8> big = Image(96, 600, 0x20);
  const std::vector<u8> stale = Image(96, 700, 0x04);
  System(Chunk(stale, 0, 255, true, 700));
  EXPECT_EQ(ClientGetSaveFileReceived(), 255u);
  SendFile(big);
  ASSERT_TRUE(PlatFileReadAll(path.c_str(), &got));
  EXPECT_EQ(got, big);
  EXPECT_EQ(startfields::CharacterStatus(&m_options), 0x20);
  EXPECT_EQ(ClientGetSaveFileReceived(), 0u);
}

TEST_F(ClientSysMsg, ABrokenTransferIsDroppedAndKeepsTheFileThatWasThere) {
  const std::string path = SavePath("Keeper");
  const std::vector<u8> kept = Image(96, 400, 0);
  SendFile(kept);
  // Chunks are cut from a longer image, so one can run past the total.
  const std::vector<u8> file = Image(96, 600, 1);
  const struct Case {
    const char* what;
    std::vector<std::vector<u8>> chunks;
  } cases[] = {
      {"a chunk runs past the total", {Chunk(file, 0, 255, true, 400), Chunk(file, 255, 200, false, 400)}},
      {"a later chunk names another total", {Chunk(file, 0, 255, true, 400), Chunk(file, 255, 145, false, 500)}},
      {"a total of 0", {Chunk(file, 0, 0, true, 0)}},
      {"a total above 8 MiB", {Chunk(file, 0, 255, true, CLIENT_SAVE_FILE_MAX + 1)}},
      {"a chunk longer than its message", {std::vector<u8>{0xB3, 200, 1, 0x90, 1, 0, 0, 1, 2, 3}}},
      {"no signature", {[] {
         std::vector<u8> f(140, 7);
         return Chunk(f, 0, 140, true, 140);
       }()}},
      {"shorter than its version needs", {[] {
         const std::vector<u8> f = Image(92, 334, 0);
         return Chunk(f, 0, 255, true, 334);
       }(), [] {
         const std::vector<u8> f = Image(92, 334, 0);
         return Chunk(f, 255, 79, false, 334);
       }()}},
  };
  for (const Case& c : cases) {
    for (const std::vector<u8>& m : c.chunks) System(m);
    EXPECT_EQ(ClientGetSaveFileReceived(), 0u) << c.what;
    std::vector<u8> got;
    ASSERT_TRUE(PlatFileReadAll(path.c_str(), &got)) << c.what;
    EXPECT_EQ(got, kept) << c.what;
  }
}

TEST_F(ClientSysMsg, ACharacterNameThatIsAPathWritesNoFile) {
  const std::vector<u8> file = Image(96, 400, 0);
  for (const char* name : {"../Keeper", "a/b", "a\\b", ".."}) {
    std::snprintf(ClientGetSettings().userName, CLIENT_NAME_SIZE, "%s", name);
    EXPECT_FALSE(ClientWriteSaveFile(file.data(), static_cast<u32>(file.size()))) << name;
  }
  EXPECT_FALSE(PlatFileExists(SavePath("Keeper").c_str()));
}

TEST_F(ClientSysMsg, AJoinFailureEndsTheGameWithItsEndScreenCode) {
  const struct {
    u32 failure, code;
  } cases[] = {{1, 0}, {6, 5}, {7, 10}, {14, 17}, {21, 24}, {22, 9}, {23, 25}, {24, 26}, {25, 27}, {26, 28},
               {0, 9},  {27, 9}, {0xFFFFFFFF, 9}};
  for (const auto& c : cases) EXPECT_EQ(ClientJoinFailureEndCode(c.failure), c.code) << c.failure;
  System({0xB4, 22, 0, 0, 0});
  EXPECT_EQ(ClientGetEndCode(), 9u);
  EXPECT_TRUE(ClientIsGameEnding());
  // The connection messages set and clear the connected flag.
  System({0xAF, 0});
  EXPECT_EQ(ClientIsConnected(), 1u);
  System({0xB0});
  EXPECT_EQ(ClientIsConnected(), 0u);
}

TEST_F(ClientSysMsg, TheGameEndsByGameTypeAndStart) {
  const struct Case {
    u32 type;
    bool started, leave;
    u32 code;  // 0xFF: no end code
  } cases[] = {
      {2, false, false, 0xFF}, {2, true, false, 7}, {3, true, false, 7}, {0, true, false, 0xFF},
      {7, false, false, 8},    {9, true, false, 8}, {7, false, true, 0xFF},
  };
  // Types 7 and 9 upload the character at the game's start.
  SendFile(Image(96, 400, 0));
  for (const Case& c : cases) {
    ClientShutdown();
    ClientClearEndTimer();
    ClientGetSettings().gameType = c.type;
    ClientGameInit();
    ClientSetStarted(c.started ? 1 : 0);
    ClientSetLeaveRequested(c.leave ? 1 : 0);
    const u32 before = ClientGetEndCode();
    Dispatch({0x06});
    EXPECT_TRUE(ClientIsGameEnding()) << c.type;
    EXPECT_EQ(ClientIsEndTimerRunning() != 0, c.code != 0xFF) << c.type << " started " << c.started;
    EXPECT_EQ(ClientGetEndCode(), c.code != 0xFF ? c.code : before) << c.type;
  }
}

TEST_F(ClientSysMsg, SessionMessagesStoreWhatTheyCarry) {
  Dispatch({0x01, 2, 0x04, 0x00, 0x10, 0x00, 1, 1});
  EXPECT_EQ(ClientGetDifficulty(), 2);
  EXPECT_EQ(ClientIsExpansionGame(), 1);
  EXPECT_EQ(GameFlagsGet(), 0x100004u);
  ClientGetSettings().gameType = 2;
  EXPECT_EQ(ClientGetGameRulesFlag(), 1);

  // 0x02 is answered at once with 0x6B.
  Dispatch({0x02});
  ASSERT_EQ(gSent.size(), 1u);
  EXPECT_EQ(gSent[0], std::vector<u8>{0x6B});

  // 0x05 begins an act change: not started, loading.
  ClientSetStarted(1);
  Dispatch({0x05});
  EXPECT_FALSE(ClientIsStarted());
  EXPECT_TRUE(ClientIsLoading());

  // The latency answer keeps its values, the fifth the tick of reception.
  std::vector<u8> m(33, 0);
  m[0] = 0x8F;
  for (u32 i = 0; i < 8; ++i) KStore32(m.data() + 1 + 4 * i, 100 + i);
  Dispatch(m);
  u32 v[8];
  ClientGetLatencyValues(v);
  EXPECT_EQ(v[0], 100u);
  EXPECT_EQ(v[3], 103u);
  EXPECT_EQ(v[4], PlatGetTickCount());
  EXPECT_EQ(v[7], 107u);
}

TEST_F(ClientSysMsg, MessagesNamingWhatTheClientCannotHoldAreDropped) {
  // No act: the room messages are dropped; act 5 names no act.
  Dispatch({0x07, 0x30, 0, 0x30, 0, 1});
  Dispatch({0x08, 0x30, 0, 0x30, 0, 1});
  Dispatch({0x03, 5, 7, 0, 0, 0, 1, 0, 0, 0, 0, 0});
  EXPECT_EQ(ClientGetCurrentAct(), nullptr);
  // 0x04 without a controlled unit standing in a room starts nothing.
  ClientSetLoading(1);
  Dispatch({0x04});
  EXPECT_FALSE(ClientIsStarted());
  EXPECT_TRUE(ClientIsLoading());
  // A bare unit: without the tables no object could be set up.
  Unit* roomless = UnitAlloc(nullptr, UNIT_OBJECT, __FILE__, __LINE__);
  roomless->eType = UNIT_OBJECT;
  roomless->dwUnitId = 3;
  ASSERT_EQ(ClientUnitTableInsert(roomless), 1);
  SetPlayerUnit(roomless);
  Dispatch({0x04});
  EXPECT_FALSE(ClientIsStarted());
}

// The client's transport in its in-process mode, over a server that only
// hands the client what a test gives it.
class FloodingServer : public NetLocalServer {
 public:
  u32 SendToClient(u32, u32, const u8* bytes, u32 length) override {
    NetClientDefault().DeliverLocal(bytes, length);
    return length;
  }
  bool InjectLocal(const u8*, u32) override { return true; }
};

using ClientQueueBound = ClientSysMsg;

TEST_F(ClientQueueBound, AServerThatFloodsTheClientEndsTheGameAsALostConnection) {
  FloodingServer server;
  NetClientDefault().SetLocalServer(&server);
  ASSERT_EQ(NetClientStart(NET_MODE_LOCAL, nullptr), NET_CONNECT_DONE);
  // More than the queues hold, with a goodbye among them the client never reads.
  std::vector<u8> flood(NET_CLIENT_QUEUE_MAX_MESSAGES + 10, 0x00);
  flood[100] = 0x06;
  NetClientDeliverLocal(flood.data(), static_cast<u32>(flood.size()));
  ASSERT_TRUE(NetClientQueueOverflowed());
  ReceiveServerMessages();
  EXPECT_TRUE(ClientIsGameEnding());
  EXPECT_EQ(ClientGetEndCode(), CLIENT_END_CONNECTION_LOST);
  // The end is told once: the next frame's receive changes nothing.
  ReceiveServerMessages();
  EXPECT_EQ(ClientGetEndCode(), CLIENT_END_CONNECTION_LOST);
  NetClientClose();
  NetClientDefault().SetLocalServer(nullptr);
}

}  // namespace
