// A cinematic at the in-process server's word: 0x61 plays it with the game's
// interface hidden or, without the video archive, asks for the disc in the
// prompt's own pump; either way the server hears 0x48 and the game's own
// archives are open again afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Corbel/Src/Support.h"
#include "CrossSideGame.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "VqClient/ENGINE/GfxPreload.h"
#include "VqClient/GAME/Cinematic.h"
#include "VqClient/GAME/View.h"
#include "VqClient/UI/UIPanels.h"
#include "VqClient/UI/UIStates.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/SCmd.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"

namespace vqtest {
namespace {

// A file of the character archive, one of the two the cinematic closes.
constexpr const char* kCharFile = "DATA\\GLOBAL\\CHARS\\AM\\COF\\AMNUHTH.COF";
constexpr const char* kIntro = "DATA\\LOCAL\\video\\ENG\\vqintro640x292.bik";
// The input script's Escape, well after the session's first steps.
constexpr u32 kEscapeMs = 6000;

bool ArchiveHolds(const char* path) {
  HKFILE file = nullptr;
  if (!ArchiveOpenFile(nullptr, path, &file, 1)) return false;
  ArchiveCloseFile(nullptr, file);
  return true;
}

// What the video player saw while it played.
struct Video {
  std::vector<std::string> paths;
  u32 stateOpen = 0;
  u32 playing = 0;
  bool charArchiveOpen = true;
  size_t interfaceCalls = ~size_t{0};
};
Video gVideo;

// The recording renderer, but one that can show a video: the interface is
// drawn into the log while the video is up, to see it draws nothing.
u32 CutsceneMode() { return 1; }
void PlayVideo(const char* file, u32, void (*)()) {
  gVideo.paths.push_back(file ? file : "");
  gVideo.stateOpen = GetUIStateUnchecked(UIStateCinematic);
  gVideo.playing = ClientIsPlayingCinematic();
  gVideo.charArchiveOpen = ArchiveHolds(kCharFile);
  const size_t before = vqgfxtest::RecordingLog().size();
  DrawUI(ViewGetClientView());
  gVideo.interfaceCalls = vqgfxtest::RecordingLog().size() - before;
}

class ClientCinematicSession : public CrossSideGame {
 protected:
  void SetUp() override {
    gVideo = Video{};
    m_table = *vqgfxtest::RecordingRenderer();
    m_table.SetCutsceneMode = CutsceneMode;
    m_table.PlayCutscene = PlayVideo;
    vqgfxtest::InstallRenderer(VideoMode(1), &m_table);
    vqgfxtest::RecordingReset();
  }
  void TearDown() override {
    if (m_harness.Running()) CrossSideGame::TearDown();
    vqgfxtest::InstallRenderer(VideoMode(1), m_windowed);
  }
  bool Begin(const HarnessOptions& options) {
    std::string why;
    if (!m_harness.Start(options, &why)) {
      ADD_FAILURE() << why;
      return false;
    }
    m_playerId = GetPlayerUnit()->dwUnitId;
    return m_harness.Step(10) == 10;
  }
  // The server's word to play cinematic n, then the game steps on.
  void ServerPlays(u8 n) {
    OnServer([n](KGAMEDATA*, Unit* player) {
      const u8 m[2] = {0x61, n};
      return player ? SCmdAppendToClient(SUnitGetClient(player), m, sizeof m) : 0;
    });
    ASSERT_EQ(m_harness.Step(3), 3u);
  }
  // The done modes of the classes of the monsters the client holds.
  static std::vector<std::vector<u32>> MonsterPreloads() {
    static std::vector<std::vector<u32>> rows;
    rows.clear();
    ClientForEachMonsterUnit([](Unit* m) {
      const u32* done = ClientGetMonsterGfxInfo(m->dwClassId);
      rows.push_back(done ? std::vector<u32>(done, done + GFX_PRELOAD_MODES) : std::vector<u32>{});
    });
    return rows;
  }
  static bool Has(const std::string& trace, const std::string& line) {
    return trace.find(line) != std::string::npos;
  }

  RendererInterface* m_windowed = RendererModeTable[1];
  RendererInterface m_table{};
};

TEST_F(ClientCinematicSession, TheServersCinematicPlaysWithoutTheInterfaceAndIsAnswered) {
  HarnessOptions o;
  o.archives.push_back({"vqvideo.yaq", {{kIntro, std::vector<u8>(64, 0x5A)}}});
  ASSERT_TRUE(Begin(o));
  ASSERT_TRUE(ArchiveHolds(kCharFile));
  ServerPlays(1);

  ASSERT_EQ(gVideo.paths, std::vector<std::string>{kIntro});
  EXPECT_EQ(gVideo.stateOpen, 1u);
  EXPECT_EQ(gVideo.playing, 1u);
  EXPECT_FALSE(gVideo.charArchiveOpen);
  EXPECT_EQ(gVideo.interfaceCalls, 0u);
  // Afterwards: the state closed, the interface drawn again, the server told.
  EXPECT_EQ(GetUIStateUnchecked(UIStateCinematic), 0u);
  EXPECT_FALSE(ClientIsPlayingCinematic());
  const size_t before = vqgfxtest::RecordingLog().size();
  DrawUI(ViewGetClientView());
  EXPECT_GT(vqgfxtest::RecordingLog().size(), before);
  EXPECT_TRUE(Has(m_harness.ClientTrace(), " c2s 48 48\n")) << m_harness.ClientTrace();
  EXPECT_TRUE(Has(m_harness.ServerTrace(), " c2s 48 48\n"));
  EXPECT_TRUE(ArchiveHolds(kCharFile));
  EXPECT_EQ(m_harness.Step(5), 5u);
}

// No video archive: the OK/Cancel prompt runs its own pump until the input
// script's Escape cancels it; no video, but the server still hears 0x48.
TEST_F(ClientCinematicSession, WithoutTheVideoArchiveEscapeCancelsThePromptAndTheServerIsStillAnswered) {
  ASSERT_TRUE(m_harness.Script({"at " + std::to_string(kEscapeMs) + " key 27"}));
  HarnessOptions o;
  o.withoutKitFiles = {"vqvideo.yaq"};
  ASSERT_TRUE(Begin(o));
  const u32 framesBefore = m_harness.Frames();
  const size_t presentsBefore = vqgfxtest::MemoryPresentCount();
  vqgfxtest::RecordingClear();
  const std::vector<std::vector<u32>> preloaded = MonsterPreloads();
  ASSERT_FALSE(preloaded.empty()) << "no monster near the player";
  // The Escape is still to come (the layer clock counts from before the window).
  ASSERT_LT(PlatTestClockNow(), kEscapeMs);
  ServerPlays(1);

  EXPECT_TRUE(gVideo.paths.empty());
  // The prompt's frames: its picture and its two buttons' labels, drawn by
  // its own pump between two game frames.
  EXPECT_FALSE(vqgfxtest::RecordingDrawn("Data\\Global\\UI\\Bigmenu\\popupok").empty());
  EXPECT_FALSE(vqgfxtest::RecordingDrawn("Data\\Global\\UI\\Menu\\okcancelbtn").empty());
  EXPECT_GT(vqgfxtest::MemoryPresentCount() - presentsBefore, m_harness.Frames() - framesBefore);
  EXPECT_GE(PlatTestClockNow(), kEscapeMs);
  EXPECT_TRUE(Has(m_harness.ClientTrace(), " c2s 48 48\n")) << m_harness.ClientTrace();
  EXPECT_TRUE(Has(m_harness.ServerTrace(), " c2s 48 48\n"));
  EXPECT_FALSE(ClientIsPlayingCinematic());
  EXPECT_EQ(GetUIStateUnchecked(UIStateCinematic), 0u);
  EXPECT_TRUE(ArchiveHolds(kCharFile));
  // The panels took their pictures again; the units kept their graphics.
  EXPECT_EQ(MonsterPreloads(), preloaded);
  EXPECT_EQ(m_harness.Step(5), 5u);
}

}  // namespace
}  // namespace vqtest
