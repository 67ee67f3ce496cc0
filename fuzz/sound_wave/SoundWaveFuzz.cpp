// Bytes as a loaded sound row's file: the client's file check, then a start
// on a channel slot (looping, with the loop start the input picks) and a few
// sound ticks' reaping, on the headless sound layer: nothing halts or leaks,
// a refused file marks its row bad and never takes a slot.
//
// Input: one options byte (bit 0 loop, bit 1 a loop block, bits 2-7 the
// block's sample frame in thousands), then the file.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Corbel/Src/MemPool.h"
#include "Platform/PlatWindow.h"
#include "VqClient/Sound/SoundCache.h"
#include "VqClient/Sound/SoundChannels.h"
#include "VqClient/Sound/SoundHdr.h"
#include "VqClient/Sound/SoundInstance.h"
#include "fuzz/FuzzRoot.h"
#include "media/VqSound.h"
#include "media/VqSoundChannel.h"

namespace {

constexpr i32 kRow = 1;

void* Text(const std::string& text) {
  void* block = MEM_ALLOC(static_cast<u32>(text.size()) + 800);
  std::memset(block, 0, text.size() + 800);
  std::memcpy(block, text.data(), text.size());
  return block;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  PlatLayerSetHeadless(true);
  VqSoundInit(0, 0);
  if (!VqSoundIsEnabled()) std::abort();
  VqSoundStopMixerThread();  // the passes run here, in step with the input
  const std::string sounds = "Sound\tFilename\tVolume\tBlock 1\tBlock 2\tBlock 3\r\n\t\t0\t-1\t-1\t-1\r\nf\tf.wav\t255\t-1\t-1\t-1\r\n";
  const std::string environs = "Song\r\n0\r\n";
  SoundTablesLoadFrom(Text(sounds), static_cast<u32>(sounds.size()), Text(environs),
                      static_cast<u32>(environs.size()));
  SoundChannelsInit(0);
  if (!SoundChannelsReady()) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  const u8 options = data[0];
  SoundEntry* e = SoundGetEntry(kRow);
  // A copy of just the file's size, so a read past it is caught.
  const u32 length = static_cast<u32>(size - 1);
  u8* file = static_cast<u8*>(MEM_ALLOC(length ? length : 1));
  if (length) std::memcpy(file, data + 1, length);
  e->pFileBuffer = file;
  e->nFileSize = length;
  e->nLoadState = 2;
  e->bBad = 0;
  e->nStereo = 0;
  e->nLoop = options & 1;
  e->nBlock[0] = (options & 2) ? static_cast<i32>(options >> 2) * 1000 : -1;
  e->nBlockCount = (options & 2) ? 1 : 0;
  const BOOL parsed = SoundWaveParse(kRow);
  Check(parsed == !e->bBad);
  if (parsed) Check(e->pSampleData >= file && e->pSampleData + e->nSampleSize <= file + length);

  SoundInstance* in = &SoundInstancePool()[0];
  *in = SoundInstance{};
  in->inUse = 1;
  in->sound = kRow;
  in->volume = 255;
  in->flags = SOUND_FLAG_EXACT_ROW;
  SoundInstanceSetPosition(in, static_cast<float>(options) * 4.0f, 0, 640);
  SoundChannelSlot* slot = SoundChannelStart(in);
  if (!parsed) Check(slot == nullptr);
  for (int tick = 0; tick < 5; ++tick) {
    VqSoundMixerPass();
    SoundChannelsReap();
    if (in->slot) SoundChannelApply(in->slot);
  }
  SoundChannelsStopAll();
  Check(SoundChannelFindById(kRow) == nullptr);
  e->pFileBuffer = nullptr;
  e->nFileSize = 0;
  e->pSampleData = nullptr;
  e->nSampleSize = 0;
  e->nLoadState = 0;
  MEM_FREE(file);
  return 0;
}
