// plat_selftest: exercises the platform layer's devices by hand.
//   plat_selftest --tone HZ [--ms MS] [--pan P] [--volume V]
// plays a sine of amplitude 8000 through the layer's sound device as a
// 22050 Hz 16-bit mono buffer and prints which device played it.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/PlatSound.h"
#include "Platform/PlatThread.h"
#include "Platform/PlatTime.h"
#include "tools/ToolRoot.h"

namespace {

// Goes to standard output for --help and to standard error behind Fail's reason. The ranges and
// defaults written here are repeated as literals in main, so change both together.
const char kUsage[] =
    "usage: plat_selftest --tone HZ [--ms MS] [--pan P] [--volume V]\n"
    "  --tone HZ     play a sine of HZ (20-11000) at amplitude 8000\n"
    "  --ms MS       for MS milliseconds (1-60000), default 1000\n"
    "  --pan P       pan from -10000 (left) to 10000 (right), default 0\n"
    "  --volume V    volume in hundredths of a decibel, -10000 to 0, default 0\n"
    "Prints \"audio sdl\" or \"audio null\" (VQ_HEADLESS=1) for the device that played it.\n";

// Status 2 marks a refused command line; PlayTone returns 1 when the device, the buffer or the
// playing fails.
int Fail(const char* why) {
  std::fprintf(stderr, "plat_selftest: %s\n%s", why, kUsage);
  return 2;
}

// Accepts only text that is a number to its last character: "12x" stops at the x and is refused,
// and so is empty text. On refusal *out keeps its value.
bool Number(const char* text, long lo, long hi, long* out) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (!*text || *end || v < lo || v > hi) return false;
  *out = v;
  return true;
}

constexpr u32 kRate = 22050;
constexpr double kAmplitude = 8000.0;
constexpr double kPi = 3.14159265358979323846;

int PlayTone(long hz, long ms, long pan, long volume) {
  PlatSoundDevice* device = nullptr;
  if (PlatSoundCreateDevice(&device) != PLAT_DS_OK) {
    std::printf("audio none\n");
    std::fprintf(stderr, "plat_selftest: no audio device\n");
    return 1;
  }
  std::printf("audio %s\n", PlatSoundDeviceKind(device));
  // Sends the device line out before the tone starts, even when standard output is a buffered
  // pipe.
  std::fflush(stdout);
  // 1000 ms gives 22050 frames; 1 ms gives 22, the fraction cut off.
  u32 frames = static_cast<u32>(static_cast<u64>(ms) * kRate / 1000);
  if (frames == 0) frames = 1;
  // One 16-bit channel: 2 bytes a frame, so 44100 bytes a second.
  PlatWaveFormat format{PLAT_WAVE_FORMAT_PCM, 1, kRate, kRate * 2, 2, 16};
  PlatSoundBufferDesc desc{PLAT_DSBCAPS_CTRLPAN | PLAT_DSBCAPS_CTRLVOLUME | PLAT_DSBCAPS_GETCURRENTPOSITION2,
                           frames * 2, &format};
  PlatSoundBuffer* buffer = nullptr;
  int rc = 0;
  if (device->CreateSoundBuffer(&desc, &buffer) != PLAT_DS_OK) {
    std::fprintf(stderr, "plat_selftest: the sound buffer could not be made\n");
    device->Release();
    return 1;
  }
  void* p = nullptr;
  u32 n = 0;
  buffer->Lock(0, 0, &p, &n, nullptr, nullptr, PLAT_DSBLOCK_ENTIREBUFFER);
  auto* samples = static_cast<u8*>(p);
  for (u32 i = 0; i < frames; ++i) {
    // The highest tone main accepts, 11000 Hz, stays just below half the rate (11025), above which
    // a sine would fold back to a lower pitch.
    long v = std::lround(kAmplitude * std::sin(2.0 * kPi * static_cast<double>(hz) * i / kRate));
    // Low byte first: the peak 8000 is 0x1F40, stored as 40 1F, and -8000 is stored as C0 E0.
    samples[i * 2] = static_cast<u8>(v & 0xFF);
    samples[i * 2 + 1] = static_cast<u8>((v >> 8) & 0xFF);
  }
  buffer->Unlock(p, n, nullptr, 0);
  buffer->SetPan(static_cast<i32>(pan));
  buffer->SetVolume(static_cast<i32>(volume));
  buffer->Play(0, 0, 0);
  // Only the "sdl" device is waited for; with another kind the buffer is released at once and the
  // result is 0.
  if (std::strcmp(PlatSoundDeviceKind(device), "sdl") == 0) {
    // Until the mixer has taken the whole buffer, then what SDL still holds.
    u64 give_up = PlatMonotonicMs() + static_cast<u64>(ms) + 5000;
    u32 status = PLAT_DSBSTATUS_PLAYING;
    // Status starts as playing, so the buffer is asked at least once. A 1000 ms tone is given up
    // after 6000 ms.
    while ((status & PLAT_DSBSTATUS_PLAYING) && PlatMonotonicMs() < give_up) {
      PlatSleep(10);
      buffer->GetStatus(&status);
    }
    if (status & PLAT_DSBSTATUS_PLAYING) {
      std::fprintf(stderr, "plat_selftest: the tone did not finish playing\n");
      rc = 1;
    }
    PlatSleep(100);
  }
  buffer->Release();
  device->Release();
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  toolroot::UseTemporaryRoot("plat_selftest");
  // -1 lies outside the range of --tone and so means it was not given. A repeated option
  // overwrites the earlier value.
  long hz = -1, ms = 1000, pan = 0, volume = 0;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // Each option but help takes the next argument whatever it is, so "--tone --help" is refused
    // as a bad value.
    if (i + 1 >= argc) return Fail(("missing value after " + a).c_str());
    const char* v = argv[++i];
    bool ok = a == "--tone"     ? Number(v, 20, 11000, &hz)
              : a == "--ms"     ? Number(v, 1, 60000, &ms)
              : a == "--pan"    ? Number(v, -10000, 10000, &pan)
              : a == "--volume" ? Number(v, -10000, 0, &volume)
                                : false;
    if (!ok) return Fail(("bad option or value: " + a + " " + v).c_str());
  }
  if (hz < 0) return Fail("--tone is needed");
  return PlayTone(hz, ms, pan, volume);
}
