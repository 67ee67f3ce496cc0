// The message recorder: what it keeps of the window messages, the file it
// writes and reads back, and the playback at the recorded game frames while
// the live input stays away from the game.
#include <gtest/gtest.h>

#include <vector>

#include "Corbel/Src/CrashReporter.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KBytes.h"
#include "Tessel/KMsg.h"
#include "Platform/PlatTime.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/CORE/ClientPump.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Record.h"
#include "VqGame/GAME/Game.h"

namespace {

struct Seen {
  u32 message;
  u32 wparam;
  u32 lparam;
  u32 frame;
};
std::vector<Seen> gSeen;

void Note(void* p) {
  MSGPARAMS* m = KMsgParams(p);
  gSeen.push_back({m->message, static_cast<u32>(m->wparam), static_cast<u32>(m->lparam), ClientGetGameFrame()});
}

const u32 kKinds[] = {PLAT_WM_MOUSEMOVE, PLAT_WM_LBUTTONDOWN, PLAT_WM_LBUTTONUP, PLAT_WM_KEYDOWN, PLAT_WM_CHAR,
                      PLAT_WM_KEYUP,     PLAT_WM_RBUTTONDOWN, PLAT_WM_RBUTTONUP};

class ClientRecorder : public testing::Test {
 protected:
  void SetUp() override {
    PlatLayerSetHeadless(true);
    PlatMsgReset();
    PlatTestClockEnable(true);
    ClientResetSettings();
    ClientGameInit();
    RecorderReset();
    PlatDeleteFile(RecorderFilePath().c_str());
    m_window = PlatWindowCreate(ClientWindowProc);
    ASSERT_NE(m_window, 0u);
    ClientSetMainWindowForTest(m_window);
    for (u32 k : kKinds) KMsgRegisterMessage(m_window, k, Note);
    KMsgRegisterMessage(m_window, PLAT_WM_CLOSE, Note);
    gSeen.clear();
    SetFrame(0);
  }
  void TearDown() override {
    RecorderReset();
    ClientShutdown();
    KMsgUnregisterAllWindows();
    ClientSetMainWindowForTest(0);
    PlatWindowDestroy(m_window);
    PlatMsgReset();
    PlatTestClockEnable(false);
    SrvSetFixedSeed(-1);
  }
  static void SetFrame(u32 frame) { ClientGetFrameState().gameFrame = frame; }
  // Records n messages, three a frame, through the window procedure.
  void Record(u32 n) {
    RecorderRequestRecord();
    RecorderStartSession();
    ASSERT_TRUE(RecorderIsRecording());
    for (u32 i = 0; i < n; ++i) {
      SetFrame(10 + i / 3);
      ClientWindowProc(m_window, kKinds[i % 8], i, 0x10000 + i);
    }
    SetFrame(10 + n / 3 + 5);
  }
  static std::vector<u8> FileBytes() {
    std::vector<u8> bytes;
    PlatFileReadAll(RecorderFilePath().c_str(), &bytes);
    return bytes;
  }
  static void WriteFile(const std::vector<u8>& bytes) {
    ASSERT_TRUE(PlatFileWriteAtomic(RecorderFilePath().c_str(), bytes.data(), bytes.size()));
  }
  // Steps the frames from the first record's on, as the game would.
  void PlayFrames(u32 from, u32 to) {
    for (u32 f = from; f <= to; ++f) {
      SetFrame(f);
      RecorderPlaybackStep();
    }
  }
  PlatHwnd m_window = 0;
};

TEST_F(ClientRecorder, ARecordingOf1200MessagesIsThreeBlocksAndPlaysAtItsFrames) {
  Record(1200);
  // Messages outside the recorded set are not kept.
  ClientWindowProc(m_window, PLAT_WM_TIMER, 1, 2);
  ClientWindowProc(m_window, PLAT_WM_PAINT, 0, 0);
  EXPECT_EQ(RecorderCountRecords(), 1200u);
  EXPECT_EQ(RecorderCountBlocks(), 3u);
  ASSERT_TRUE(RecorderWriteFile());

  const std::vector<u8> bytes = FileBytes();
  ASSERT_EQ(bytes.size(), 24u + 1200u * 16u);
  EXPECT_EQ(KLoad32(bytes.data()), 20u);
  EXPECT_EQ(KLoad32(bytes.data() + 4), 1u);
  EXPECT_EQ(KLoad32(bytes.data() + 8), 3u);
  EXPECT_EQ(KLoad32(bytes.data() + 12), 1200u);
  EXPECT_EQ(KLoad32(bytes.data() + 16), 10u + 400u + 5u);  // the frame at writing
  // Record 700: frame, message, wParam, lParam.
  const u8* r = bytes.data() + 24 + 700 * 16;
  EXPECT_EQ(KLoad32(r), 10u + 700u / 3u);
  EXPECT_EQ(KLoad32(r + 4), kKinds[700 % 8]);
  EXPECT_EQ(KLoad32(r + 8), 700u);
  EXPECT_EQ(KLoad32(r + 12), 0x10000u + 700u);

  RecorderReset();
  gSeen.clear();
  RecorderRequestPlayback();
  ASSERT_TRUE(RecorderIsPlaybackRequested());
  EXPECT_EQ(RecorderCountRecords(), 1200u);
  EXPECT_EQ(RecorderCountBlocks(), 3u);
  SetFrame(0);
  RecorderStartSession();
  ASSERT_TRUE(RecorderIsPlaying());
  PlayFrames(0, 500);
  ASSERT_EQ(gSeen.size(), 1200u);
  for (u32 i = 0; i < 1200; ++i) {
    EXPECT_EQ(gSeen[i].message, kKinds[i % 8]) << i;
    EXPECT_EQ(gSeen[i].wparam, i);
    EXPECT_EQ(gSeen[i].lparam, 0x10000u + i);
    EXPECT_EQ(gSeen[i].frame, 10u + i / 3) << i;
  }
  // The end frame of the file ends playing.
  EXPECT_FALSE(RecorderIsPlaying());
}

// A game that ends on its last input (a close) writes that input's frame as
// the end frame: the input is still replayed there, and the playback ends.
TEST_F(ClientRecorder, TheInputOfTheEndFrameItselfIsReplayed) {
  RecorderRequestRecord();
  RecorderStartSession();
  SetFrame(20);
  ClientWindowProc(m_window, PLAT_WM_LBUTTONDOWN, 1, 0x00100010);
  SetFrame(26);
  // The recorder's own entry: the window procedure would close the window.
  RecorderRecordMessage(PLAT_WM_CLOSE, 0, 0);
  ASSERT_TRUE(RecorderWriteFile());
  EXPECT_EQ(KLoad32(FileBytes().data() + 16), 26u);
  RecorderReset();
  gSeen.clear();
  RecorderRequestPlayback();
  RecorderStartSession();
  PlayFrames(0, 25);
  ASSERT_EQ(gSeen.size(), 1u);
  EXPECT_TRUE(RecorderIsPlaying());
  PlayFrames(26, 26);
  ASSERT_EQ(gSeen.size(), 2u);
  EXPECT_EQ(gSeen[1].message, static_cast<u32>(PLAT_WM_CLOSE));
  EXPECT_EQ(gSeen[1].frame, 26u);
  EXPECT_FALSE(RecorderIsPlaying());
}

int gEarlierCallbackRuns = 0;
void EarlierCallback() { ++gEarlierCallbackRuns; }

// A crash while recording leaves the same file as the session's end would,
// written through the file opened at the start, and the callback it replaced
// still runs; the session's end puts that callback back.
TEST_F(ClientRecorder, ACrashKeepsTheRecordingAndRunsTheReplacedCallback) {
  gEarlierCallbackRuns = 0;
  SetCrashCallback(EarlierCallback);
  Record(700);
  CrashCallback installed = SetCrashCallback(nullptr);
  EXPECT_EQ(installed, &RecorderOnCrash);
  SetCrashCallback(installed);

  installed();
  EXPECT_EQ(gEarlierCallbackRuns, 1);
  const std::vector<u8> crashed = FileBytes();
  ASSERT_EQ(crashed.size(), 24u + 700u * 16u);
  ASSERT_TRUE(RecorderWriteFile());
  EXPECT_EQ(crashed, FileBytes());

  RecorderEndRecording();
  EXPECT_FALSE(RecorderIsRecording());
  EXPECT_EQ(SetCrashCallback(nullptr), &EarlierCallback);
  EXPECT_FALSE(PlatFileExists((RecorderFilePath() + ".crash").c_str()));
}

TEST_F(ClientRecorder, DuringPlaybackLiveInputMissesTheGameButACloseReachesIt) {
  Record(3);
  ASSERT_TRUE(RecorderWriteFile());
  RecorderReset();
  RecorderRequestPlayback();
  RecorderStartSession();
  ASSERT_TRUE(RecorderIsPlaying());
  gSeen.clear();
  ClientWindowProc(m_window, PLAT_WM_LBUTTONDOWN, 0, 0x00100010);
  ClientWindowProc(m_window, PLAT_WM_KEYDOWN, 13, 0);
  EXPECT_TRUE(gSeen.empty());
  ClientWindowProc(m_window, PLAT_WM_CLOSE, 0, 0);
  ASSERT_EQ(gSeen.size(), 1u);
  EXPECT_EQ(gSeen[0].message, static_cast<u32>(PLAT_WM_CLOSE));
}

TEST_F(ClientRecorder, PlaybackTakesTheRecordedActSeedAndBothOptionsCancelEachOther) {
  Record(3);
  ClientSetActSeeds(0x1234ABCD, 7);
  ASSERT_TRUE(RecorderWriteFile());
  RecorderReset();
  RecorderRequestPlayback();
  EXPECT_EQ(RecorderGetActSeed(), 0x1234ABCDu);
  EXPECT_EQ(SrvGetFixedSeed(), static_cast<i32>(0x1234ABCD));

  RecorderReset();
  RecorderRequestRecord();
  RecorderRequestPlayback();
  EXPECT_FALSE(RecorderIsRecordRequested());
  EXPECT_FALSE(RecorderIsPlaybackRequested());
  RecorderReset();
  RecorderRequestPlayback();
  RecorderRequestRecord();
  EXPECT_FALSE(RecorderIsRecordRequested());
  EXPECT_FALSE(RecorderIsPlaybackRequested());
}

TEST_F(ClientRecorder, BrokenFilesTurnPlaybackOffOrPlayWhatTheyHold) {
  Record(9);
  ASSERT_TRUE(RecorderWriteFile());
  const std::vector<u8> good = FileBytes();
  struct Case {
    const char* what;
    std::vector<u8> bytes;
    bool plays;
    u32 records;
  };
  std::vector<u8> version2 = good;
  KStore32(version2.data() + 4, 2);
  std::vector<u8> blocks = good;
  KStore32(blocks.data() + 8, 2);
  std::vector<u8> cut(good.begin(), good.end() - 16 * 4 - 3);
  std::vector<u8> headerOnly(good.begin(), good.begin() + 10);
  const Case cases[] = {
      {"missing", {}, false, 0},        {"version 2", version2, false, 0}, {"two blocks for 9", blocks, false, 0},
      {"header cut", headerOnly, false, 0}, {"records cut", cut, true, 4},
  };
  for (const Case& c : cases) {
    RecorderReset();
    if (c.bytes.empty())
      PlatDeleteFile(RecorderFilePath().c_str());
    else
      WriteFile(c.bytes);
    RecorderRequestPlayback();
    EXPECT_EQ(RecorderIsPlaybackRequested(), c.plays) << c.what;
    EXPECT_EQ(RecorderCountRecords(), c.records) << c.what;
  }
  // The cut file plays its four records.
  gSeen.clear();
  RecorderStartSession();
  PlayFrames(0, 20);
  EXPECT_EQ(gSeen.size(), 4u);
}

// The header's block count decides how many blocks are read: fewer than the
// records fill play those blocks' 500 each, more would leave one empty.
TEST_F(ClientRecorder, TheHeadersBlockCountBoundsWhatIsRead) {
  Record(600);
  ASSERT_TRUE(RecorderWriteFile());
  const std::vector<u8> good = FileBytes();
  struct Case {
    u32 blocks;
    bool plays;
    u32 records;
  };
  for (const Case c : {Case{2, true, 600}, Case{1, true, 500}, Case{0, true, 0}, Case{3, false, 0}}) {
    std::vector<u8> bytes = good;
    KStore32(bytes.data() + 8, c.blocks);
    RecorderReset();
    WriteFile(bytes);
    RecorderRequestPlayback();
    EXPECT_EQ(RecorderIsPlaybackRequested() != 0, c.plays) << c.blocks;
    EXPECT_EQ(RecorderCountRecords(), c.records) << c.blocks;
  }
}

TEST_F(ClientRecorder, ARecordBehindTheCurrentFrameStopsPlayback) {
  Record(6);
  ASSERT_TRUE(RecorderWriteFile());
  RecorderReset();
  RecorderRequestPlayback();
  RecorderStartSession();
  gSeen.clear();
  // The game reaches frame 11 without having played frame 10.
  PlayFrames(11, 11);
  EXPECT_TRUE(gSeen.empty());
  EXPECT_FALSE(RecorderIsPlaying());
}

}  // namespace

namespace {

// The recorder's switches on the program's command line count as whole words
// only: other options begin with the same letters.
TEST_F(ClientRecorder, TheProgramsCommandLineAsksForRecordOrPlaybackByWholeWords) {
  Record(3);
  ASSERT_TRUE(RecorderWriteFile());
  struct Case {
    const char* line;
    bool record;
    bool playback;
  };
  const Case cases[] = {
      {"Game -w -r", true, false},
      {"Game -w -p -nm", false, true},
      {"Game\t-p", false, true},
      {"Game -realm east -rare -pal -ptest", false, false},
      {"Game -R -P", false, false},
      {"Game -r -p", false, false},  // each cancels the other
      {"", false, false},
  };
  for (const Case& c : cases) {
    RecorderReset();
    ClientApplyRecorderSwitches(c.line);
    EXPECT_EQ(RecorderIsRecordRequested() != 0, c.record) << c.line;
    EXPECT_EQ(RecorderIsPlaybackRequested() != 0, c.playback) << c.line;
  }
}

}  // namespace
