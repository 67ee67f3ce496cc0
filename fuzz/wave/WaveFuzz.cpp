// WAVE images through the parser, then as a channel's sample on the null
// device with the mixer's passes over it. The RIFF size field, which the
// parser does not read, picks the channel (bit 0 stereo), looping (bit 1)
// and the loop start (the bits above, in bytes).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Platform/PlatSound.h"
#include "Platform/PlatWindow.h"
#include "fuzz/FuzzRoot.h"
#include "media/VqSound.h"
#include "media/VqSoundChannel.h"

namespace {
SoundChannel* gMono = nullptr;
SoundChannel* gStereo = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  PlatLayerSetHeadless(true);
  VqSoundInit(0, 0);
  if (!VqSoundIsEnabled()) std::abort();
  VqSoundStopMixerThread();  // the passes run here, in step with the input
  gMono = VqSoundChannelCreate(0, 0);
  gStereo = VqSoundChannelCreate(SOUND_CHANNEL_STEREO, 0);
  if (!gMono || !gStereo) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;
  // A copy of just the input's size, so a read past it is caught.
  std::vector<uint8_t> image(data, data + size);
  u32 length = static_cast<u32>(size);
  PlatWaveFormat format{};
  const u8* pcm = VqSoundParseWave(image.data(), &length, &format);
  if (pcm && (pcm < image.data() || pcm > image.data() + size || length > image.data() + size - pcm)) std::abort();
  u32 options = 0;
  if (size >= 8) std::memcpy(&options, data + 4, 4);
  SoundChannel* c = options & 1 ? gStereo : gMono;
  VqSoundChannelReset(c);
  VqSoundChannelSetLoop(c, (options >> 1) & 1);
  VqSoundChannelSetLoopStart(c, options >> 2);
  const u32 taken = VqSoundChannelSetSample(c, image.data(), static_cast<u32>(size));
  if (taken != (c->data != nullptr)) std::abort();
  if (taken) VqSoundChannelPlay(c);
  for (int pass = 0; pass < 20; ++pass) {
    PlatSoundNullAdvance(c->buffer, 1 + (options >> 7) % 70000);
    VqSoundMixerPass();
  }
  VqSoundChannelStop(c);
  return 0;
}
