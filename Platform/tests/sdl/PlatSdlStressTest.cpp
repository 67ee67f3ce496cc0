// The SDL2 backend under threads: the mixer runs on SDL's audio thread while
// another thread changes and writes the buffers it mixes and a third posts
// window messages to the loop on SDL's thread. The sanitizer suppressions
// must still report a race or a leak in our own code that SDL's audio thread
// runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Platform/PlatSound.h"
#include "Platform/PlatWindow.h"
#include "VqTest.h"

namespace {

PlatWaveFormat Mono16() { return PlatWaveFormat{PLAT_WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16}; }

PlatSoundBuffer* Looping(PlatSoundDevice* d, u32 bytes, u8 fill) {
  PlatWaveFormat f = Mono16();
  PlatSoundBufferDesc desc{PLAT_DSBCAPS_CTRLVOLUME | PLAT_DSBCAPS_CTRLPAN | PLAT_DSBCAPS_CTRLFREQUENCY, bytes, &f};
  PlatSoundBuffer* b = nullptr;
  if (d->CreateSoundBuffer(&desc, &b) != PLAT_DS_OK) return nullptr;
  void* p = nullptr;
  u32 n = 0;
  b->Lock(0, 0, &p, &n, nullptr, nullptr, PLAT_DSBLOCK_ENTIREBUFFER);
  std::memset(p, fill, n);
  b->Unlock(p, n, nullptr, 0);
  b->Play(0, 0, PLAT_DSBPLAY_LOOPING);
  return b;
}

// Waits until SDL's audio thread has taken from the buffer.
bool Played(PlatSoundBuffer* b) {
  u32 first = 0, now = 0;
  b->GetCurrentPosition(&first, nullptr);
  for (int i = 0; i < 400; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    b->GetCurrentPosition(&now, nullptr);
    if (now != first) return true;
  }
  return false;
}

TEST(PlatSdlStress, TheMixerOnSdlsThreadBufferChangesAndPostedMessagesAgree) {
  PlatLayerSetHeadless(false);
  PlatMsgReset();
  vqtest::TempRoot root;
  PlatSoundDevice* d = nullptr;
  ASSERT_EQ(PlatSoundCreateDevice(&d), PLAT_DS_OK);
  ASSERT_STREQ(PlatSoundDeviceKind(d), "sdl");
  PlatSoundBuffer* steady = Looping(d, 4096, 0x10);
  ASSERT_NE(steady, nullptr);
  ASSERT_TRUE(Played(steady)) << "SDL's audio thread never pulled the mixer";

  // One thread keeps changing what the mixer reads: controls, bytes, buffers.
  std::atomic<bool> stop{false};
  std::thread changer([&] {
    for (u32 i = 0; !stop.load(); ++i) {
      steady->SetVolume(-static_cast<i32>(i % 2000));
      steady->SetPan(static_cast<i32>(i % 20000) - 10000);
      steady->SetFrequency(11025 + i % 22050);
      void *p1 = nullptr, *p2 = nullptr;
      u32 n1 = 0, n2 = 0;
      if (steady->Lock((i * 97) % 4096, 512, &p1, &n1, &p2, &n2, 0) == PLAT_DS_OK) {
        std::memset(p1, static_cast<int>(i), n1);
        if (p2) std::memset(p2, static_cast<int>(i), n2);
        steady->Unlock(p1, n1, p2, n2);
      }
      if (PlatSoundBuffer* shortLived = Looping(d, 1024, static_cast<u8>(i))) {
        u32 play = 0, status = 0;
        shortLived->GetCurrentPosition(&play, nullptr);
        shortLived->GetStatus(&status);
        shortLived->Release();
      }
    }
  });

  // Another posts messages to the window whose loop runs on SDL's thread.
  PlatHwnd w = PlatWindowCreateEx("PlatSdlStress", "stress", PLAT_WS_POPUP, 0, 0, 0, 64, 48, PlatDefWindowProc);
  ASSERT_NE(w, 0u);
  constexpr u32 kPosts = 2000;
  std::thread poster([&] {
    for (u32 i = 0; i < kPosts; ++i) PlatPostMessage(w, PLAT_WM_USER, i, 0);
    PlatPostQuitMessage(7);
  });
  u32 next = 0;
  bool inOrder = true;
  PlatMsg m{};
  while (PlatGetMessage(&m)) {
    if (m.window == w && m.message == PLAT_WM_USER) inOrder &= m.wparam == next++;
  }
  poster.join();
  EXPECT_EQ(m.wparam, 7u);
  EXPECT_EQ(next, kPosts);
  EXPECT_TRUE(inOrder);
  EXPECT_TRUE(Played(steady)) << "the mixer stopped while the loop ran";
  stop = true;
  changer.join();
  PlatWindowDestroy(w);
  steady->Release();
  EXPECT_EQ(d->Release(), 0u);
  PlatMsgReset();
}

// ---- the suppressions ----

// A child of this program started with VQ_SUPPRESSION_PROBE makes one fault
// of its own code on SDL's audio thread before any test runs, then ends: a
// race on a plain word that the audio callback and the main thread both
// write, or a block that the callback takes and loses.
std::atomic<int> gCalls{0};
int gShared = 0;

void FaultOnTheAudioThread(bool race) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) std::_Exit(3);
  SDL_AudioSpec want{}, have{};
  want.freq = 22050;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 512;
  want.userdata = reinterpret_cast<void*>(race ? 1 : 0);
  want.callback = [](void* race, Uint8* stream, int len) {
    std::memset(stream, 0, static_cast<std::size_t>(len));
    if (race) {
      ++gShared;
    } else if (gCalls.load() == 0) {
      static char* volatile held = nullptr;
      held = static_cast<char*>(std::malloc(4321));
      held[0] = 1;
      held = nullptr;
    }
    ++gCalls;
  };
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id == 0) std::_Exit(3);
  SDL_PauseAudioDevice(id, 0);
  for (int i = 0; i < 400 && gCalls.load() < 3; ++i) {
    if (race) ++gShared;
    SDL_Delay(5);
  }
  SDL_CloseAudioDevice(id);
  std::exit(gCalls.load() ? 0 : 4);
}

const bool gProbe = [] {
  const char* probe = std::getenv("VQ_SUPPRESSION_PROBE");
  if (probe && std::strcmp(probe, "race") == 0) FaultOnTheAudioThread(true);
  if (probe && std::strcmp(probe, "leak") == 0) FaultOnTheAudioThread(false);
  return true;
}();

#if defined(VQ_SANITIZED)
vqtest::RunResult Probe(const char* kind, const std::string& options) {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (n <= 0) return {};
  self[n] = 0;
  return vqtest::RunProgram({self, "--gtest_list_tests"},
                            {std::string("VQ_SUPPRESSION_PROBE=") + kind, options}, "", 60);
}
#endif

TEST(PlatSdlStress, TheSuppressionsStillReportOurCodeOnSdlsAudioThread) {
  const std::string supp = vqtest::SourceDir() + "/scripts/sanitizers/";
#if defined(VQ_TSAN)
  vqtest::RunResult r = Probe("race", "TSAN_OPTIONS=halt_on_error=0:exitcode=66:suppressions=" + supp + "tsan.supp");
  EXPECT_EQ(r.exitCode, 66) << r.err;
  EXPECT_NE(r.err.find("WARNING: ThreadSanitizer: data race"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("PlatSdlStressTest.cpp"), std::string::npos) << r.err;
#elif defined(VQ_SANITIZED)
  vqtest::RunResult r = Probe("leak", "LSAN_OPTIONS=suppressions=" + supp + "lsan.supp");
  EXPECT_NE(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("ERROR: LeakSanitizer: detected memory leaks"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("PlatSdlStressTest.cpp"), std::string::npos) << r.err;
#else
  GTEST_SKIP() << "needs a sanitizer build";
#endif
}

}  // namespace
