/*
 * Plays one named case of test sounds through the sound layer and prints a line with the elapsed
 * milliseconds at each step, so that a recording can be matched to the log. RunSoundScene opens
 * the two archives, starts sound, runs the case and undoes this in reverse order. The cases pace
 * themselves by sleeping, so the calling thread is blocked while they play. A case returns 0, or 1
 * when something it needs is missing.
 */
#include "tools/vqscene/SoundScene.h"

#include <cstdio>
#include <cstring>

#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/Support.h"
#include "Platform/PlatSound.h"
#include "Platform/PlatThread.h"
#include "Platform/PlatTime.h"
#include "media/VqSound.h"
#include "media/VqSoundChannel.h"
#include "media/VqSoundFast.h"

namespace vqscene {

namespace {

const char kTest[] = "data\\global\\sfx\\test\\";

// The tick count at which the case began; Say subtracts it, so it must be set before a case runs.
u32 gStart = 0;

// The format must take a string first and then at most two unsigned numbers; printf ignores
// arguments that the format does not use.
void Say(const char* format, const char* what, u32 a = 0, u32 b = 0) {
  std::printf("%u ms: ", PlatGetTickCount() - gStart);
  std::printf(format, what, a, b);
  std::printf("\n");
  std::fflush(stdout);
}

// A whole test sound, freed with MemFree.
void* Load(const char* name, u32* size) {
  const std::string path = std::string(kTest) + name;
  return ArchiveLoadFile(nullptr, path.c_str(), size);
}

// Six steps of half a second, about 3 seconds in all. The first two differ in volume at pan 128,
// the other four in pan at volume 255.
int Levels() {
  u32 size = 0;
  void* image = Load("tone300.wav", &size);
  SoundChannel* c = image ? VqSoundChannelCreate(0, 0) : nullptr;
  if (!c) return 1;
  const u32 steps[][2] = {{255, 128}, {128, 128}, {255, 0}, {255, 255}, {255, 64}, {255, 192}};
  for (const auto& s : steps) {
    // The reset comes first in every step, so the sample, volume and pan are all set again before
    // playing.
    VqSoundChannelReset(c);
    if (!VqSoundChannelSetSample(c, image, size)) return 1;
    VqSoundChannelApplyVolume(c, s[0]);
    VqSoundChannelSetPan(c, s[1]);
    VqSoundChannelPlay(c);
    Say("%s volume %u pan %u", "tone300", s[0], s[1]);
    PlatSleep(500);
  }
  // The channel was given a pointer to the image, so it is freed before that memory.
  VqSoundChannelFree(c);
  MemFree(image, __FILE__, __LINE__);
  return 0;
}

// The loop flag and its start are set before the sound plays; it then repeats for 4 seconds until
// the explicit stop.
int Loop() {
  u32 size = 0;
  void* image = Load("loop.wav", &size);
  SoundChannel* c = image ? VqSoundChannelCreate(0, 0) : nullptr;
  if (!c) return 1;
  VqSoundChannelReset(c);
  VqSoundChannelSetLoop(c, 1);
  VqSoundChannelSetLoopStart(c, 40000);
  if (!VqSoundChannelSetSample(c, image, size)) return 1;
  VqSoundChannelPlay(c);
  Say("%s looping from byte %u", "loop", 40000);
  PlatSleep(4000);
  VqSoundChannelStop(c);
  Say("%s stopped", "loop");
  VqSoundChannelFree(c);
  MemFree(image, __FILE__, __LINE__);
  return 0;
}

// Sounds are loaded and played by the same full path, so both calls must build it identically. All
// six are loaded before the first one plays.
int Ui() {
  VqSoundUiInit();
  if (!VqSoundUiIsReady()) return 1;
  const char* const stereo[] = {"ui300.wav", "ui400.wav", "ui500.wav", "ui600.wav", "ui700.wav"};
  for (const char* n : stereo)
    if (!VqSoundUiLoad((std::string(kTest) + n).c_str())) return 1;
  if (!VqSoundUiLoad((std::string(kTest) + "ui800m.wav").c_str())) return 1;
  // Five at once: four stereo slots, so the fifth (700 Hz) is dropped.
  for (const char* n : stereo) VqSoundUiPlay((std::string(kTest) + n).c_str());
  Say("%s five stereo sounds", "ui");
  PlatSleep(700);
  VqSoundUiPlay((std::string(kTest) + "ui800m.wav").c_str());
  Say("%s ui800m", "ui");
  PlatSleep(700);
  VqSoundUiShutdown();
  return 0;
}

// Returns 0 in every case, so it cannot lead to the message about missing test sounds.
int Music() {
  VqSoundSetMenuMusic(1);
  Say("%s on", "music");
  PlatSleep(5000);
  VqSoundStopMenuMusic();
  Say("%s off", "music");
  return 0;
}

}  // namespace

// Keep these names in step with the choice in RunSoundScene, where a name it does not recognise
// plays the music.
bool IsSoundCase(const std::string& name) {
  return name == "levels" || name == "loop" || name == "ui" || name == "music";
}

int RunSoundScene(const std::string& soundCase) {
  ArchiveRecord* sfx = ArchiveOpen("vqsfx.yaq", 0, nullptr, 1000);
  ArchiveRecord* music = ArchiveOpen("vqmusic.yaq", 0, nullptr, 1000);
  if (!sfx || !music) {
    std::fprintf(stderr, "vqscene: cannot open vqsfx.yaq and vqmusic.yaq\n");
    ArchiveClose(music);
    ArchiveClose(sfx);
    return 1;
  }
  VqSoundInit(0, 0);
  // Stays 1 unless a case runs and succeeds, so a sound device that did not start gives a failing
  // status.
  int code = 1;
  if (!VqSoundIsEnabled()) {
    std::fprintf(stderr, "vqscene: sound did not start\n");
  } else {
    std::printf("sound device %s%s%s\n", PlatSoundDeviceKind(static_cast<PlatSoundDevice*>(VqSoundIsEnabled())),
                *PlatSoundDriverName() ? ", driver " : "", PlatSoundDriverName());
    // Read after the device has started, so its start-up time is not part of the printed times.
    gStart = PlatGetTickCount();
    code = soundCase == "levels" ? Levels() : soundCase == "loop" ? Loop() : soundCase == "ui" ? Ui() : Music();
    if (code) std::fprintf(stderr, "vqscene: the test sounds of the sample data are missing\n");
  }
  // Sound shuts down before the archives its data comes from are closed.
  VqSoundShutdown();
  ArchiveClose(music);
  ArchiveClose(sfx);
  return code;
}

}  // namespace vqscene
