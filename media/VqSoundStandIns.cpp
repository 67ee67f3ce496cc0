// Stand-ins for the channel, mixer and menu-music parts of the sound library:
// enough for start-up and shut-down to run their steps.
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "Platform/PlatSound.h"
#include "media/VqSoundInternal.h"

namespace {

std::mutex gMixerLock;
std::condition_variable gMixerWake;
// Held by pointer: a halt that exits with the thread running must not run
// its destructor (which would end the process).
std::thread* gMixer = nullptr;
bool gMixerStop = false;
u32 gLiveVolume = 0;

}  // namespace

void VqSoundBufferClear(PlatSoundBuffer* buffer, u32 bytes) {
  if (!buffer || bytes == 0) return;
  void *p1 = nullptr, *p2 = nullptr;
  u32 s1 = 0, s2 = 0;
  if (buffer->Lock(0, bytes, &p1, &s1, &p2, &s2, 0) != PLAT_DS_OK) return;
  if (p1) std::memset(p1, 0, s1);
  if (p2) std::memset(p2, 0, s2);
  buffer->Unlock(p1, s1, p2, s2);
}

void VqSoundStartMixerThread() {
  if (gMixer) return;
  gMixerStop = false;
  gMixer = new std::thread([] {
    std::unique_lock<std::mutex> hold(gMixerLock);
    while (!gMixerStop) gMixerWake.wait_for(hold, std::chrono::milliseconds(50));
  });
}

void VqSoundStopMixerThread() {
  if (!gMixer) return;
  {
    std::lock_guard<std::mutex> hold(gMixerLock);
    gMixerStop = true;
  }
  gMixerWake.notify_all();
  gMixer->join();
  delete gMixer;
  gMixer = nullptr;
}

bool VqSoundMixerThreadRunning() { return gMixer != nullptr; }

void VqSoundSetMasterVolume(u32 volume) { gLiveVolume = volume > 255 ? 255 : volume; }
u32 VqSoundGetLiveMasterVolume() { return gLiveVolume; }

void VqSoundCreateMusicChannel(u32) {}
void VqSoundFreeMusicChannel() {}
u32 VqSoundUiIsReady() { return 0; }
void VqSoundFadeMenuMusic() {}
void VqSoundSetMenuMusic(u32) {}

float VqSoundMillibelsToLinear(i32 millibels) {
  if (millibels <= -10000) return 0.0f;
  if (millibels >= 0) return 1.0f;
  return std::pow(10.0f, static_cast<float>(millibels) / 2000.0f);
}
