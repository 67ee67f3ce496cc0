// The client's messages to the server: the repeat suppression of the game
// sender, the layouts of every sender against the transport's sizes, the
// cut texts, the connection messages and the save-file upload.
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
#include "VqClient/GAME/SCmd.h"
#include "VqClient/UI/LoadingScreen.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"
#include "VqClient/UI/UIStandIn.h"
#include "VqTest.h"
#include "net/Gh/GhClient.h"
#include "net/SRC/NetClientMsg.h"
#include "net/SRC/VqNet.h"

namespace {

// One entry for each message that reached the transport. A suppressed repeat leaves no entry, so
// the size is the count of messages really sent.
std::vector<std::vector<u8>> gSent;

// Takes the transport's place. It copies the bytes, since the pointer belongs to the sender, and
// reports the whole length as sent.
u32 Catch(const u8* bytes, u32 length) {
  gSent.emplace_back(bytes, bytes + length);
  return length;
}

class ClientSend : public testing::Test {
 protected:
  void SetUp() override {
    PlatTestClockEnable(true);
    // The test clock is moved to absolute times, so the fixture keeps the current one in m_now and
    // Advance adds to it.
    m_now = PlatTestClockNow() + 1000;
    PlatTestClockAdvanceTo(m_now);
    gSent.clear();
    ClientSetTransportSend(Catch);
    // The sender remembers its last message across tests. Without this a test's first message
    // could be taken for a repeat.
    SendResetLastMessage();
    ClientResetSettings();
    // The client is given the address of a member, so TearDown takes it back before the fixture is
    // destroyed.
    ClientSetStartOptions(&m_options);
  }
  void TearDown() override {
    ClientSetTransportSend(nullptr);
    ClientSetStartOptions(nullptr);
    ClientResetSettings();
    PlatTestClockEnable(false);
  }
  void Advance(u32 ms) {
    m_now += ms;
    PlatTestClockAdvanceTo(m_now);
  }
  StartOptions m_options{};
  u64 m_now = 0;
};

// A message is held back when it equals the last one in both bytes and length and comes within the
// window of its id. The end of a window is outside it: 0x05 is held back at 49 ms and goes out at
// 50. An id such as 0x3A has no window, and even an immediate repeat goes out.
TEST_F(ClientSend, RepeatsWithinTheirWindowGoOutOnce) {
  struct Case {
    const char* what;
    std::vector<u8> first, second;
    u32 gap;
    size_t sent;
  };
  const std::vector<u8> walk = {0x03, 1, 0, 2, 0};
  const std::vector<u8> run = {0x05, 1, 0, 2, 0};
  const std::vector<u8> stat = {0x3A, 7, 0};
  const Case cases[] = {
      {"0x03 after 100 ms", walk, walk, 100, 1},
      {"0x03 after 250 ms", walk, walk, 250, 2},
      {"0x05 after 49 ms", run, run, 49, 1},
      {"0x05 after 50 ms", run, run, 50, 2},
      {"0x3A at once", stat, stat, 0, 2},
      {"other bytes at once", walk, {0x03, 1, 0, 3, 0}, 0, 2},
      // The start of the last message is no repeat of it.
      {"a shorter prefix at once", {0x2F, 1, 2, 3, 4, 5, 6, 7, 8}, {0x2F, 1, 2, 3, 4}, 0, 2},
  };
  for (const Case& c : cases) {
    gSent.clear();
    SendResetLastMessage();
    SendToServer(c.first.data(), static_cast<u32>(c.first.size()));
    Advance(c.gap);
    SendToServer(c.second.data(), static_cast<u32>(c.second.size()));
    EXPECT_EQ(gSent.size(), c.sent) << c.what;
    // Moves past the windows used here, so a case cannot hold back a message of the next one.
    Advance(1000);
  }
}

// All three go out at the same clock time, and the third equals the first. It is still sent,
// because only the message sent last is compared, and that is now the second.
TEST_F(ClientSend, AMessageInBetweenEndsTheWindow) {
  const u8 a[5] = {0x03, 1, 0, 2, 0};
  const u8 b[5] = {0x01, 1, 0, 2, 0};
  SendToServer(a, 5);
  SendToServer(b, 5);
  SendToServer(a, 5);
  EXPECT_EQ(gSent.size(), 3u);
}

TEST_F(ClientSend, TooLongAMessageHalts) {
  // The limit itself is already too long: a message must be shorter than SCMD_MAX_MESSAGE.
  std::vector<u8> m(SCMD_MAX_MESSAGE, 0x14);
  EXPECT_DEATH(SendToServer(m.data(), SCMD_MAX_MESSAGE), "");
}

// Every id a fixed sender sends: its sender's bytes, in the transport's size
// for the id, with the fields where the layout says.
TEST_F(ClientSend, EveryFixedSenderWritesItsLayoutInTheTransportsSize) {
  for (u32 id = 1; id < 0x67; ++id) {
    const NetCMsgFamily f = NetClientMessageFamily(static_cast<u8>(id));
    // Ids without a sender are passed over, and so are chat messages, whose length depends on
    // their texts and which have a test of their own.
    if (f == NetCMsgFamily::kNone || f == NetCMsgFamily::kChat) continue;
    gSent.clear();
    SendResetLastMessage();
    const u8 i = static_cast<u8>(id);
    // The argument bytes all differ within a message, so swapped fields or a wrong width change
    // what is read back below.
    switch (f) {
      case NetCMsgFamily::kB: SendCmdB(i); break;
      case NetCMsgFamily::kW: SendCmdW(i, 0x1234); break;
      case NetCMsgFamily::kWW: SendCmdWW(i, 0x1234, 0x5678); break;
      case NetCMsgFamily::kWWW: SendCmdWWW(i, 0x1234, 0x5678, 0x9ABC); break;
      case NetCMsgFamily::kD: SendCmdD(i, 0x11223344); break;
      case NetCMsgFamily::kDD: SendCmdDD(i, 0x11223344, 0x55667788); break;
      case NetCMsgFamily::kDDD: SendCmdDDD(i, 0x11223344, 0x55667788, 0x99AABBCC); break;
      case NetCMsgFamily::kDDDD: SendCmdDDDD(i, 0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00); break;
      case NetCMsgFamily::kRosterButton: SendRosterButton(3, 7, 0x11223344); break;
      case NetCMsgFamily::kRosterAction: SendRosterAction(4, 0x11223344); break;
      // Sends nothing, so an id whose family has no case here fails the count check that follows.
      // A new fixed family needs its own case.
      default: break;
    }
    ASSERT_EQ(gSent.size(), 1u) << std::hex << id;
    const std::vector<u8>& m = gSent[0];
    EXPECT_EQ(m[0], id);
    // The length is held against two sources, the table of family sizes and the size the transport
    // works out from the bytes themselves. They must agree, as the transport finds a message's end
    // by that size.
    EXPECT_EQ(m.size(), NetClientFamilySize(f)) << std::hex << id;
    EXPECT_EQ(NetGetClientMessageSize(m.data(), static_cast<u32>(m.size())), m.size()) << std::hex << id;
    if (f == NetCMsgFamily::kW || f == NetCMsgFamily::kWW || f == NetCMsgFamily::kWWW) {
      EXPECT_EQ(KLoad16(m.data() + 1), 0x1234);
    }
    // The last field is checked along with the first, since a field of the wrong width in between
    // would shift it.
    if (f == NetCMsgFamily::kWWW) {
      EXPECT_EQ(KLoad16(m.data() + NetCMsgWWW::kC), 0x9ABC);
    }
    if (f == NetCMsgFamily::kD || f == NetCMsgFamily::kDD || f == NetCMsgFamily::kDDD || f == NetCMsgFamily::kDDDD) {
      EXPECT_EQ(KLoad32(m.data() + 1), 0x11223344u);
    }
    if (f == NetCMsgFamily::kDDDD) {
      EXPECT_EQ(KLoad32(m.data() + NetCMsgDDDD::kD), 0xDDEEFF00u);
    }
    // The button was sent with 7 as its flag, but the message carries 1: a nonzero flag is reduced
    // to one before it is written.
    if (f == NetCMsgFamily::kRosterButton) {
      EXPECT_EQ(m[NetCMsgRosterButton::kFlag], 1);
      EXPECT_EQ(KLoad32(m.data() + NetCMsgRosterButton::kPlayerId), 0x11223344u);
    }
  }
}

// The message is three single bytes, then the text and the name with a zero after each, then one
// more zero for the empty third text. "hi" to "Whisperer" takes 3 + 2 + 1 + 9 + 1 + 1 = 17 bytes.
// The longest case is cut to 255 and 15 characters and takes 276.
TEST_F(ClientSend, ChatTextsAreCutAndEndInAnEmptyThirdText) {
  struct Case {
    std::string text, name;
    size_t textLength, nameLength;
  };
  const Case cases[] = {
      {"hello", "", 5, 0},
      {"hi", "Whisperer", 2, 9},
      {std::string(300, 't'), std::string(20, 'n'), 255, 15},
  };
  for (const Case& c : cases) {
    gSent.clear();
    SendResetLastMessage();
    ChatCommand cmd{};
    cmd.id = 0x15;
    cmd.first = 2;
    cmd.second = 9;
    // The record holds at most its own sizes: fill them without their ends.
    std::memcpy(cmd.text, c.text.data(), std::min<size_t>(c.text.size(), sizeof(cmd.text)));
    // A name of 20 characters may fill the field with no zero at its end, so the sender has to
    // stop at its own limit and not look for the end of the string.
    std::memcpy(cmd.name, c.name.data(), std::min<size_t>(c.name.size(), sizeof(cmd.name)));
    SendChatCmd(&cmd);
    ASSERT_EQ(gSent.size(), 1u);
    const std::vector<u8>& m = gSent[0];
    ASSERT_EQ(m.size(), 3 + c.textLength + 1 + c.nameLength + 1 + 1);
    // Building the string from a bare pointer stops at the first zero, so this also proves that
    // the text is ended right where it was cut.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.data() + 3)), c.text.substr(0, c.textLength));
    EXPECT_EQ(m.back(), 0);
    EXPECT_EQ(NetGetClientMessageSize(m.data(), static_cast<u32>(m.size())), m.size());
  }
}

TEST_F(ClientSend, TheGameRequestCarriesTheSettings) {
  ClientSettings& s = ClientGetSettings();
  std::snprintf(s.userName, sizeof(s.userName), "Hero");
  s.characterClass = 4;
  s.gameType = 0;
  m_options.arena = 0x0102;
  startfields::SetDifficulty(&m_options, 2);
  // The three create options do not lie together in the message. Option 0 goes to byte 19, just
  // before the difficulty, while options 1 and 2 go to bytes 43 and 44.
  startfields::SetCreateOption(&m_options, 0, 7);
  startfields::SetCreateOption(&m_options, 1, 8);
  startfields::SetCreateOption(&m_options, 2, 9);
  SendGameRequest("abcdefghijklmnopqrst");  // 20 characters
  ASSERT_EQ(gSent.size(), 1u);
  const std::vector<u8>& m = gSent[0];
  ASSERT_EQ(m.size(), 46u);
  EXPECT_EQ(NetGetClientMessageSize(m.data(), 46), 46u);
  // The game name has 16 bytes with its closing zero, so 20 characters are cut to 15. The explicit
  // length makes the comparison include that zero.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.data() + 1), 16), std::string("abcdefghijklmno\0", 16));
  // The kind for game type 0, as in the table of the next test.
  EXPECT_EQ(m[17], 3);
  EXPECT_EQ(m[18], 4);
  EXPECT_EQ(m[19], 7);
  EXPECT_EQ(m[20], 2);
  EXPECT_STREQ(reinterpret_cast<const char*>(m.data() + 21), "Hero");
  EXPECT_EQ(KLoad16(m.data() + 37), 0x0102);
  // No flags in the settings: the default ones, kept in the settings.
  EXPECT_EQ(KLoad32(m.data() + 39), 0x100004u);
  EXPECT_EQ(startfields::GameFlags(&m_options), 0x100004u);
  EXPECT_EQ(m[43], 8);
  EXPECT_EQ(m[44], 9);
}

// Only types 0, 6 and 8 have a kind of their own (3, 1 and 2). The other types up to 10 get 0.
TEST_F(ClientSend, TheGameKindFollowsTheGameType) {
  const u8 kinds[11] = {3, 0, 0, 0, 0, 0, 1, 0, 2, 0, 0};
  for (u32 type = 0; type <= 10; ++type) {
    ClientGetSettings().gameType = type;
    u8 m[46];
    // Builds the 46 bytes without sending them, so neither the transport nor the repeat check
    // takes part.
    BuildGameRequest("g", m);
    EXPECT_EQ(m[NetCMsgCreate::kKind], kinds[type]) << type;
  }
}

TEST_F(ClientSend, TheJoinCarriesTokenGameAndName) {
  std::snprintf(ClientGetSettings().userName, CLIENT_NAME_SIZE, "Joiner");
  ClientGetSettings().characterClass = 2;
  // The call takes the game first and the token second, but the message has them the other way
  // round: the token at byte 1, the game at byte 5.
  SendJoinGame(0x0203, 0xA1B2C3D4);
  ASSERT_EQ(gSent.size(), 1u);
  const std::vector<u8>& m = gSent[0];
  ASSERT_EQ(m.size(), 37u);
  EXPECT_EQ(NetGetClientMessageSize(m.data(), 37), 37u);
  EXPECT_EQ(KLoad32(m.data() + 1), 0xA1B2C3D4u);
  EXPECT_EQ(KLoad16(m.data() + 5), 0x0203);
  EXPECT_EQ(m[7], 2);
  EXPECT_EQ(KLoad32(m.data() + 16), SCMD_BUILD_TOKEN);
  EXPECT_STREQ(reinterpret_cast<const char*>(m.data() + 21), "Joiner");
}

// The bot's realm join token replaces only the token word, and only while it
// is set: the edition and build stay the client's fixed words.
TEST_F(ClientSend, ARealmJoinTokenReplacesOnlyTheTokenWord) {
  std::snprintf(ClientGetSettings().userName, CLIENT_NAME_SIZE, "Ana");
  // While this is on, the token given to SendJoinGame is ignored. The setting lasts beyond one
  // send, so it is switched off again before the second join, which then carries its own token.
  SCmdSetRealmJoin(true, 0xDEADBEEF);
  SendJoinGame(5, 0x11111111);
  SCmdSetRealmJoin(false);
  SendJoinGame(5, 0x11111111);
  ASSERT_EQ(gSent.size(), 2u);
  const std::vector<u8>& realm = gSent[0];
  const std::vector<u8>& plain = gSent[1];
  EXPECT_EQ(KLoad32(realm.data() + NetCMsgJoin::kToken), 0xDEADBEEFu);
  EXPECT_EQ(KLoad32(plain.data() + NetCMsgJoin::kToken), 0x11111111u);
  // Depends on the installation the test runs on, so the expected edition is worked out here and
  // not fixed.
  const u32 edition = SysIsExpansionInstalled() ? SCMD_EDITION_EXPANSION : SCMD_EDITION_CLASSIC;
  for (const std::vector<u8>* m : {&realm, &plain}) {
    EXPECT_EQ(KLoad16(m->data() + NetCMsgJoin::kGameId), 5);
    EXPECT_EQ(KLoad32(m->data() + NetCMsgJoin::kEdition), edition);
    EXPECT_EQ(KLoad32(m->data() + NetCMsgJoin::kBuild), SCMD_BUILD_TOKEN);
    EXPECT_STREQ(reinterpret_cast<const char*>(m->data() + NetCMsgJoin::kCharName), "Ana");
  }
}

// Without an online service the version is the one a host's own join check
// takes (0 was always refused); with one, the service's.
TEST_F(ClientSend, TheJoinCarriesTheVersionOfTheServiceOrTheLocalOne) {
  // Static because the client is given a pointer to it, and the service must outlive every call
  // that may read it.
  static GhClientInterface host{};
  host.getVersionByte = []() -> u32 { return 13; };
  const struct {
    const GhClientInterface* host;
    u32 version;
  } cases[] = {{nullptr, 14}, {&host, 13}};
  for (const auto& c : cases) {
    gSent.clear();
    ClientSetHostInterface(c.host);
    SendJoinGame(1, 0);
    ASSERT_EQ(gSent.size(), 1u);
    EXPECT_EQ(KLoad32(gSent[0].data() + NetCMsgJoin::kVersion), c.version);
  }
  // The fixture does not reset the interface, so the test does, or later joins would carry this
  // service's version.
  ClientSetHostInterface(nullptr);
}

// Two leave messages in a row at the same clock time both go out, unlike the repeats above. Types
// 3, 5 and 12 count as remote and end the game on the client's side at once. Types 0 and 1 leave
// the started and connected states as they were.
TEST_F(ClientSend, LeaveGoesOutUnsuppressedAndEndsRemoteGames) {
  for (u32 type : {0u, 1u, 3u, 5u, 12u}) {
    gSent.clear();
    ClientGetSettings().gameType = type;
    ClientGameInit();
    // Both states are set first, so that the remote types have something to clear and the others
    // something to keep.
    ClientSetStarted(1);
    ClientSetConnected(1);
    SendLeaveGame();
    SendLeaveGame();
    EXPECT_EQ(gSent.size(), 2u);
    EXPECT_EQ(gSent[0], std::vector<u8>{0x69});
    const bool remote = (type >= 2 && type <= 5) || type > 9;
    EXPECT_EQ(ClientIsGameEnding(), remote ? 1 : 0) << type;
    EXPECT_EQ(ClientIsStarted(), remote ? 0 : 1) << type;
    EXPECT_EQ(ClientIsConnected(), remote ? 0u : 1u) << type;
    // Undoes ClientGameInit, so the next type starts without the ending state of this one.
    ClientShutdown();
  }
}

class ClientSendUpload : public ClientSend {
 protected:
  void SetUp() override {
    // The base goes first because it resets the settings. After the name was set, that reset would
    // wipe it, and the name must match the save file's.
    ClientSend::SetUp();
    std::snprintf(ClientGetSettings().userName, CLIENT_NAME_SIZE, "Uploader");
    char folder[1024];
    ASSERT_TRUE(SysGetSavePath(folder, sizeof(folder)));
    m_path = PlatPathToHost((std::string(folder) + "Uploader.vqs").c_str());
    ASSERT_FALSE(m_path.empty());
  }
  void Write(u32 size) {
    std::string bytes(size, 0);
    // Multiplying by 7 runs through all 256 byte values before repeating, so a lost, doubled or
    // shifted byte shows in the comparison.
    for (u32 i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7);
    PlatMakeDirs(m_path.substr(0, m_path.rfind('/')).c_str());
    vqtest::WriteText(m_path, bytes);
  }
  // As a member it is built before SetUp asks for the save folder, and removed only after
  // TearDown.
  vqtest::TempRoot m_root;
  std::string m_path;
};

// A chunk shorter than 255 bytes ends the upload. A file of 510 bytes fills two chunks exactly, so
// an empty third one must follow. The progress counts in 256ths over the full chunks: 256 when
// there were some, 0 for the file of 100 bytes that has none.
TEST_F(ClientSendUpload, TheSaveFileGoesInChunksOf255AndAShortLastOne) {
  struct Case {
    u32 size;
    std::vector<u32> chunks;
    i32 progress;
  };
  const Case cases[] = {{510, {255, 255, 0}, 256}, {100, {100}, 0}, {256, {255, 1}, 256}};
  for (const Case& c : cases) {
    Write(c.size);
    gSent.clear();
    ASSERT_EQ(SendSaveFile(0), 1);
    ASSERT_EQ(gSent.size(), c.chunks.size()) << c.size;
    u32 offset = 0;
    for (size_t i = 0; i < gSent.size(); ++i) {
      const std::vector<u8>& m = gSent[i];
      const u32 n = c.chunks[i];
      // Six bytes of header (id, chunk length and four bytes of file size), the data, and one pad
      // byte. Even the empty chunk is 7 bytes long.
      ASSERT_EQ(m.size(), 7 + n);
      EXPECT_EQ(m[0], 0x6C);
      EXPECT_EQ(m[1], n);
      // The size of the whole file, repeated in each chunk, not the size of the chunk.
      EXPECT_EQ(KLoad32(m.data() + 2), c.size);
      for (u32 k = 0; k < n; ++k) EXPECT_EQ(m[6 + k], static_cast<u8>((offset + k) * 7));
      EXPECT_EQ(m[6 + n], 0) << "the pad byte";
      EXPECT_EQ(NetGetClientMessageSize(m.data(), static_cast<u32>(m.size())), m.size());
      // Carries the position in the file over to the next chunk, so the byte check also proves
      // that the chunks join without a gap.
      offset += n;
    }
    EXPECT_EQ(UploadProgressGet(), c.progress);
  }
}

TEST_F(ClientSendUpload, TheProgressDisplayTakesEightStepsOf250MsEachCall) {
  // 300 bytes make one full chunk and a short one of 45. The display runs once before the chunks
  // and once after the full one: 2 calls of 8 steps at 250 ms are 4000 ms and 16 frames.
  Write(300);
  // Each step shows a loading frame; the pacing of those frames takes no
  // time of the test's clock.
  vqgfxtest::InstallRenderer(1, vqgfxtest::MemoryRenderer());
  vqgfxtest::MemoryReset();
  ASSERT_EQ(VqGfxInitialize(nullptr, nullptr, 1, 1), 1u);
  // Time stands still for the graphics and its sleep does nothing, so only the upload itself moves
  // the test clock.
  VqGfxSetTimeSource([] { return 0.0; }, [](u32) {});
  const u64 before = PlatTestClockNow();
  const u32 framesBefore = vqgfxtest::MemoryPresentCount();
  ASSERT_EQ(SendSaveFile(1), 1);
  // One call before the chunks and one after the one full chunk.
  EXPECT_EQ(PlatTestClockNow() - before, 2u * 2000u);
  EXPECT_EQ(vqgfxtest::MemoryPresentCount() - framesBefore, 16u);
  UILoadingScreenEnd();
  VqGfxSetTimeSource(nullptr, nullptr);
  VqGfxShutdown();
  vqgfxtest::ClearRenderers();
  UploadProgressAnimate(1, 2);
  // This is 3840 / 16 = 240: half of 256 for the first of two chunks, plus seven eighths of the
  // other half (112) at the last of the eight steps.
  EXPECT_EQ(UploadProgressGet(), (2048 + 256 * 7) / 16);
}

// Write is not called, so there is no save to open. The upload must then return 0 and send
// nothing, not even an empty chunk, and end the game without asking the program to quit.
TEST_F(ClientSendUpload, AMissingSaveFileEndsTheGameWithCode6) {
  ClientGameInit();
  ASSERT_EQ(SendSaveFile(0), 0);
  EXPECT_TRUE(gSent.empty());
  EXPECT_EQ(ClientGetEndCode(), 6u);
  EXPECT_EQ(ClientIsGameEnding(), 1);
  EXPECT_EQ(ClientGetQuitProgram(), 0u);
  ClientShutdown();
  ClientClearEndTimer();
}

}  // namespace
