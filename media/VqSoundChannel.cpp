// Sound channels, the channel list, the WAVE parser, the level rules, the
// master volume and the mixer thread.
#include "media/VqSoundChannel.h"

#include <cmath>
#include <cstring>
#include <mutex>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Platform/PlatEvent.h"
#include "Platform/PlatThread.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "media/VqGfx.h"
#include "media/VqSound.h"
#include "media/VqSoundFast.h"
#include "media/VqSoundInternal.h"

namespace {

// Plays samples and streams through a device ring buffer per channel and works out its level from
// channel volume, master volume and occlusion. VqSoundChannelSetSample keeps a pointer into the
// caller's WAVE image and fills the ring; the mixer thread then runs VqSoundMixerPass, which
// refills half a ring at a time, moves fades on and stops what has ended. Reset clears the loop
// settings and the first fill uses them, so the order is reset, loop, sample, play. The library
// lock is held through a whole pass and while the channel list changes.
constexpr u32 kPassMs = 50;
constexpr u32 kRestoreTries = 50;
constexpr u32 kFadeStepMs = 20;

VqSoundList gChannels = nullptr;
u32 gLiveVolume = 255;
// Set by each VqSoundChannelCreate call and read again when VqSoundChannelReset rebuilds a buffer,
// so a rebuilt channel follows the latest call and not its own.
u32 gGlobalFocus = 0;
PlatThread* gMixer = nullptr;
PlatEvent* gMixerStop = nullptr;
bool gMinimised = false;

// The library's lock, or a local one while sound is off (so calls made
// then still pair their lock and unlock).
struct Hold {
  // Read once, so the mutex that was locked is the one unlocked; with null nothing is taken. It
  // has to be recursive because methods that hold it call others that lock again, as
  // VqSoundChannelSetSample does with VqSoundChannelFill.
  std::recursive_mutex* m;
  Hold() : m(VqSoundLockObject()) {
    if (m) m->lock();
  }
  ~Hold() {
    if (m) m->unlock();
  }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;
};

bool Running() { return VqSoundLockObject() != nullptr && VqSoundDeviceObject() != nullptr; }

void Need(const void* p, int line) {
  if (!p) ErrorHalt("", GetReturnAddress(), line);
}

// The top byte is widened first because shifting it as an int could reach the sign bit. The hex
// bytes 22 56 00 00 read as 22050.
u32 Le32(const u8* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<u32>(p[3]) << 24; }
u16 Le16(const u8* p) { return static_cast<u16>(p[0] | p[1] << 8); }

// A chunk with the code in the remaining bytes: its data and length, and
// *at and *left move past its header (the caller moves past its data).
const u8* FindChunk(const u8** at, u32* left, const char* code, u32* length) {
  while (*left >= 8) {
    const u8* header = *at;
    const u32 n = Le32(header + 4);
    *at += 8;
    *left -= 8;
    // A match is returned without testing its length against what is left; VqSoundParseWave does
    // that. Another chunk that overruns the image ends the search.
    if (std::memcmp(header, code, 4) == 0) {
      *length = n;
      return *at;
    }
    if (n > *left) return nullptr;
    *at += n;
    *left -= n;
  }
  return nullptr;
}

i32 Truncate(float v) { return static_cast<i32>(v); }

bool CreateBuffer(SoundChannel* c, u32 flags) {
  PlatSoundDevice* device = VqSoundDeviceObject();
  if (!device) return false;
  const PlatWaveFormat format = VqSoundMakeFormat(flags & SOUND_CHANNEL_STEREO ? 2 : 1);
  const u32 ring = flags & SOUND_CHANNEL_STEREO ? SOUND_RING_STEREO : SOUND_RING_MONO;
  u32 caps = PLAT_DSBCAPS_CTRLFREQUENCY | PLAT_DSBCAPS_CTRLVOLUME;
  if (gGlobalFocus) caps |= PLAT_DSBCAPS_GLOBALFOCUS;
  caps |= flags & SOUND_CHANNEL_3D ? PLAT_DSBCAPS_CTRL3D | PLAT_DSBCAPS_LOCHARDWARE : PLAT_DSBCAPS_CTRLPAN;
  const PlatSoundBufferDesc desc{caps, ring, &format};
  PlatSoundBuffer* buffer = nullptr;
  if (device->CreateSoundBuffer(&desc, &buffer) != PLAT_DS_OK || !buffer) return false;
  PlatSound3DBuffer* b3 = nullptr;
  PlatSoundPropertySet* eax = nullptr;
  bool ok = true;
  if (flags & SOUND_CHANNEL_3D) {
    ok = buffer->QueryInterface(PLAT_SOUND_IID_3DBUFFER, reinterpret_cast<void**>(&b3)) == PLAT_DS_OK && b3;
    if (ok && VqSoundIsEaxEnabled()) {
      const u32 set = VqSoundGetEaxVersion() == 2 ? PLAT_SOUND_SET_EAX2_BUFFER : PLAT_SOUND_SET_EAX1_BUFFER;
      u32 support = 0;
      ok = b3->QueryInterface(PLAT_SOUND_IID_PROPERTYSET, reinterpret_cast<void**>(&eax)) == PLAT_DS_OK && eax &&
           eax->QuerySupport(set, 1, &support) == PLAT_DS_OK &&
           (support & (PLAT_KSPROPERTY_SUPPORT_GET | PLAT_KSPROPERTY_SUPPORT_SET)) ==
               (PLAT_KSPROPERTY_SUPPORT_GET | PLAT_KSPROPERTY_SUPPORT_SET);
    }
  }
  if (!ok) {
    if (eax) eax->Release();
    if (b3) b3->Release();
    buffer->Release();
    return false;
  }
  c->buffer = buffer;
  c->buffer3D = b3;
  c->eax = eax;
  c->ringSize = ring;
  c->halfSize = ring / 2;
  c->flags = flags;
  c->endOffset = -1;
  return true;
}

// Clears the whole record but the flags, so the same kind of buffer can be made again. The stream
// handle is cleared too, hence VqSoundChannelFree closes a stream first and VqSoundChannelReset
// halts on one.
void Release(SoundChannel* c) {
  if (c->buffer) c->buffer->Stop();
  if (c->eax) c->eax->Release();
  if (c->buffer3D) c->buffer3D->Release();
  if (c->buffer) c->buffer->Release();
  const u32 flags = c->flags;
  std::memset(c, 0, sizeof(*c));
  c->flags = flags;
  c->endOffset = -1;
}

void Refuse(SoundChannel* c, const char* reason) {
  LogPrintf("sound sample refused: %s", reason);
  c->data = nullptr;
  c->length = 0;
  c->written = 0;
  c->played = 0;
  c->finished = 0;
  c->playing = 0;
  c->endOffset = -1;
}

// A lost buffer is restored and its channel stopped; a restore that keeps
// failing gives up after a bounded number of tries.
void Restore(SoundChannel* c) {
  u32 status = 0;
  if (c->buffer->GetStatus(&status) != PLAT_DS_OK || !(status & PLAT_DSBSTATUS_BUFFERLOST)) return;
  bool restored = false;
  for (u32 i = 0; i < kRestoreTries && !restored; ++i) {
    const i32 rc = c->buffer->Restore();
    restored = rc == PLAT_DS_OK;
    if (rc == PLAT_DSERR_BUFFERLOST) PlatSleep(10);
  }
  if (!restored) LogPrintf("sound buffer not restored after %u tries", kRestoreTries);
  // The restored memory cannot be relied on to hold the old sound, so the channel is stopped
  // rather than left to play on.
  VqSoundChannelStop(c);
}

void Advance(SoundChannel* c) {
  if (c->fading) {
    const u32 now = PlatGetTickCount();
    // Signed differences of the unsigned ticks stay right when the tick counter wraps.
    const i32 sinceStart = static_cast<i32>(now - c->fadeStart);
    const i32 toEnd = static_cast<i32>(c->fadeEnd - now);
    const i32 span = static_cast<i32>(c->fadeEnd - c->fadeStart);
    if (span > 0 && sinceStart >= 0 && toEnd >= 0) {
      const i32 from = static_cast<i32>(c->fadeFrom), to = static_cast<i32>(c->fadeTo);
      // A fade from 255 to 0 over 1000 ms stands at 255 - 63 = 192 after 250 ms. The product is
      // taken in 64 bits so that a long fade cannot overflow it.
      const i64 v = from + static_cast<i64>(to - from) * sinceStart / span;
      VqSoundChannelApplyVolume(c, static_cast<u32>(v));
    } else {
      VqSoundChannelApplyVolume(c, c->fadeTo);
      if (c->fadeTo == 0) VqSoundChannelStop(c);
      c->fading = 0;
    }
  }
  if (c->stream) {
    if (!KFileGetAudioStreamPosition(c->stream, nullptr, nullptr)) VqSoundChannelStop(c);
    return;
  }
  if (!c->playing || !c->buffer || !c->data) return;
  u32 cursor = 0;
  if (c->buffer->GetCurrentPosition(&cursor, nullptr) != PLAT_DS_OK) return;
  const u32 inRing = c->played % c->ringSize;
  // `played` counts bytes since the start, while the cursor is just a place in the ring. With a
  // ring of 8000, played 7000 and cursor 500, the cursor has wrapped and played becomes 8500. More
  // than one turn between two passes would go unnoticed.
  c->played = c->played - inRing + cursor + (cursor < inRing ? c->ringSize : 0);
  const i32 ahead = static_cast<i32>(c->written - c->played);
  if (!c->finished) {
    if (ahead < static_cast<i32>(c->halfSize)) {
      const u32 offset = c->written % c->ringSize;
      VqSoundChannelFill(c, c->written, offset, c->halfSize);
      c->endOffset = -1;
      c->newestHalf = offset != 0 ? 1 : 0;
    }
  } else if (!c->looping) {
    // The ring keeps turning after the last sample byte, so old sound would come round again. The
    // half away from the cursor is silenced once per crossing, and newestHalf notes which one was
    // done.
    if (cursor < c->halfSize && c->newestHalf == 0) {
      VqSoundBufferClear(c->buffer, c->halfSize, c->halfSize);
      c->newestHalf = 1;
    } else if (cursor >= c->halfSize && c->newestHalf == 1) {
      VqSoundBufferClear(c->buffer, 0, c->halfSize);
      c->newestHalf = 0;
    }
    if (static_cast<i32>(c->played - c->length) > 0) {
      c->buffer->Stop();
      c->playing = 0;
    }
  }
}

void MixerThread(void*) {
  // The wait on the stop event doubles as the pause between passes, so a stop need not sit out the
  // rest of the 50 ms.
  for (;;) {
    if (PlatTestClockActive()) {
      // The test clock moves only with the main thread: wait for it to pass
      // the next 50 ms while watching the stop event.
      const u64 due = PlatTestClockNow() + kPassMs;
      bool stop = false;
      while (!stop && PlatTestClockNow() < due) stop = gMixerStop->Wait(2);
      if (stop) return;
    } else if (gMixerStop->Wait(kPassMs)) {
      return;
    }
    VqSoundMixerPass();
  }
}

}  // namespace

// ---- the list ------------------------------------------------------------------

VqSoundListNode* VqSoundListPush(VqSoundList* list, std::uintptr_t value) {
  auto* n = static_cast<VqSoundListNode*>(MEM_ALLOC(sizeof(VqSoundListNode)));
  n->value = value;
  n->next = *list;
  *list = n;
  return n;
}

VqSoundListNode* VqSoundListAppend(VqSoundList* list, std::uintptr_t value) {
  auto* n = static_cast<VqSoundListNode*>(MEM_ALLOC(sizeof(VqSoundListNode)));
  n->value = value;
  n->next = nullptr;
  VqSoundListNode** at = list;
  while (*at) at = &(*at)->next;
  *at = n;
  return n;
}

// Takes out the first node with the value and leaves later duplicates; a missing value changes
// nothing. What the value points to is not freed.
void VqSoundListRemove(VqSoundList* list, std::uintptr_t value) {
  for (VqSoundListNode** at = list; *at; at = &(*at)->next) {
    if ((*at)->value != value) continue;
    VqSoundListNode* gone = *at;
    *at = gone->next;
    MEM_FREE(gone);
    return;
  }
}

u32 VqSoundListContains(VqSoundList list, std::uintptr_t value) {
  for (; list; list = list->next)
    if (list->value == value) return 1;
  return 0;
}

u32 VqSoundListCount(VqSoundList list) {
  u32 n = 0;
  for (; list; list = list->next) ++n;
  return n;
}

void VqSoundListClear(VqSoundList* list) {
  while (*list) VqSoundListRemove(list, (*list)->value);
}

// ---- WAVE images -----------------------------------------------------------------

PlatWaveFormat VqSoundMakeFormat(u32 channels) {
  const u16 block = static_cast<u16>(2 * channels);
  return PlatWaveFormat{PLAT_WAVE_FORMAT_PCM, static_cast<u16>(channels), 22050, 22050u * block, block, 16};
}

// The result points into `image` and is valid just as long. *size goes in as the image length and
// comes out as the data length; on failure it stays as it was, though `format` may already be
// filled. The format chunk must precede the data chunk, since the search only goes forward.
const u8* VqSoundParseWave(const void* image, u32* size, PlatWaveFormat* format) {
  if (!image || !size || *size < 32) return nullptr;
  const u8* p = static_cast<const u8*>(image);
  if (std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) return nullptr;
  const u8* at = p + 12;
  u32 left = *size - 12;
  u32 length = 0;
  const u8* fmt = FindChunk(&at, &left, "fmt ", &length);
  if (!fmt || length < 16 || length > left) return nullptr;
  if (format) {
    format->formatTag = Le16(fmt);
    format->channels = Le16(fmt + 2);
    format->samplesPerSec = Le32(fmt + 4);
    format->avgBytesPerSec = Le32(fmt + 8);
    format->blockAlign = Le16(fmt + 12);
    format->bitsPerSample = Le16(fmt + 14);
  }
  at += length;
  left -= length;
  const u8* data = FindChunk(&at, &left, "data", &length);
  if (!data || length > left) return nullptr;
  *size = length;
  return data;
}

// ---- channels --------------------------------------------------------------------

SoundChannel* VqSoundChannelCreate(u32 flags, u32 globalFocus) {
  gGlobalFocus = globalFocus;
  if (!Running()) return nullptr;
  if ((flags & SOUND_CHANNEL_3D) && (!VqSoundIs3dEnabled() || (flags & SOUND_CHANNEL_STEREO))) return nullptr;
  auto* c = static_cast<SoundChannel*>(MEM_ALLOC(sizeof(SoundChannel)));
  std::memset(c, 0, sizeof(*c));
  if (!CreateBuffer(c, flags)) {
    MEM_FREE(c);
    return nullptr;
  }
  // The channel joins the list once it is complete, as the mixer can reach it from then on. Its
  // volume field is 0 until a reset or a volume call sets it.
  Hold hold;
  VqSoundListPush(&gChannels, reinterpret_cast<std::uintptr_t>(c));
  return c;
}

// The lock spans the whole teardown, so no mixer pass can meet a released channel that is still
// listed.
void VqSoundChannelFree(SoundChannel* c) {
  Need(c, __LINE__);
  Hold hold;
  if (c->stream) VqSoundChannelStopStream(c);
  Release(c);
  VqSoundListRemove(&gChannels, reinterpret_cast<std::uintptr_t>(c));
  MEM_FREE(c);
}

void VqSoundChannelReset(SoundChannel* c) {
  Need(c, __LINE__);
  Hold hold;
  if (c->stream) ERROR_HALT(__LINE__);
  if (VqSoundCanReuseBuffers() && c->buffer) {
    c->data = nullptr;
    c->length = c->written = c->played = c->finished = c->looping = c->loopStart = 0;
  } else {
    const u32 flags = c->flags, logged = c->lostLogged;
    Release(c);
    c->lostLogged = logged;
    if (!CreateBuffer(c, flags)) {
      // The channel stays without a buffer: its calls then do nothing.
      if (!c->lostLogged) LogPrintf("sound channel: its buffer could not be made again");
      c->lostLogged = 1;
      return;
    }
  }
  c->buffer->SetCurrentPosition(0);
  if (c->buffer3D) {
    c->buffer3D->SetMaxDistance(100.0f, PLAT_DS3D_IMMEDIATE);
    c->buffer3D->SetMinDistance(2.0f, PLAT_DS3D_IMMEDIATE);
  }
  if (c->flags & SOUND_CHANNEL_3D)
    VqSoundChannelSetPosition(c, 0.0f, 0.0f, 0.0f);
  else
    c->buffer->SetPan(0);
  c->occlusion = 0.0f;
  c->volume = 255;
}

// After success the mixer reads from `image` at each refill, so the caller must keep it until the
// channel is reset, freed or given another sample. A refused image leaves the channel with no
// sample; without a buffer nothing changes.
u32 VqSoundChannelSetSample(SoundChannel* c, const void* image, u32 imageSize) {
  Need(c, __LINE__);
  Need(image, __LINE__);
  if (imageSize == 0) ERROR_HALT(__LINE__);
  Hold hold;
  if (!c->buffer) return 0;
  u32 size = imageSize;
  PlatWaveFormat format{};
  const u8* data = VqSoundParseWave(image, &size, &format);
  if (!data) {
    Refuse(c, "no WAVE");
    return 0;
  }
  if (size == 0) {
    Refuse(c, "empty data");
    return 0;
  }
  if (format.formatTag != PLAT_WAVE_FORMAT_PCM || format.bitsPerSample != 16) {
    Refuse(c, "not 16-bit PCM");
    return 0;
  }
  // VqSoundChannelFill takes a remainder by length - loopStart, which therefore has to be above
  // zero.
  if (c->loopStart >= size) {
    Refuse(c, "loop start at or past the data's end");
    return 0;
  }
  c->data = data;
  c->length = size;
  c->written = 0;
  c->played = 0;
  c->finished = 0;
  VqSoundChannelFill(c, 0, 0, c->ringSize);
  c->newestHalf = 1;
  // A short sample without a loop ends inside the first ring: 3000 bytes in a ring of 8000 give
  // endOffset 3000. The value -1 stands for no such end.
  c->endOffset = !c->looping && size < c->ringSize ? static_cast<i32>(size) : -1;
  return 1;
}

// Belongs before VqSoundChannelSetSample, whose first fill already decides between repeating the
// data and padding it with silence.
void VqSoundChannelSetLoop(SoundChannel* c, u32 loop) {
  Need(c, __LINE__);
  c->looping = loop;
}

void VqSoundChannelSetLoopStart(SoundChannel* c, u32 byteOffset) {
  Need(c, __LINE__);
  c->loopStart = byteOffset;
}

u32 VqSoundChannelFill(SoundChannel* c, u32 source, u32 ringOffset, u32 count) {
  Need(c, __LINE__);
  Need(c->data, __LINE__);
  if (count == 0) ERROR_HALT(__LINE__);
  Hold hold;
  if (!c->buffer) return 0;
  void *p1 = nullptr, *p2 = nullptr;
  u32 s1 = 0, s2 = 0;
  // Only the first part is written below, because the ranges asked for here, the whole ring or one
  // of its halves, do not run over the ring's end.
  if (c->buffer->Lock(ringOffset, count, &p1, &s1, &p2, &s2, 0) != PLAT_DS_OK) return 0;
  u8* out = static_cast<u8*>(p1);
  u32 left = s1;
  u32 at = source;
  u32 offset = ringOffset;
  do {
    // `source` counts on past the data's end and is folded into the loop: with length 1000 and
    // loopStart 200, byte 1300 is read from (1300 - 200) % 800 + 200 = 500.
    if (at >= c->length) at = (at - c->loopStart) % (c->length - c->loopStart) + c->loopStart;
    const u32 n = left < c->length - at ? left : c->length - at;
    std::memcpy(out, c->data + at, n);
    // Padding silence is not counted, so without a loop `written` reaches the length when the
    // sample is used up, which sets `finished` below.
    c->written += n;
    at += n;
    out += n;
    offset += n;
    left -= n;
  } while (c->looping && left > 0);
  if (left > 0) {
    u32 zero = left;
    if (c->endOffset != -1) {
      const u32 end = static_cast<u32>(c->endOffset);
      zero = offset >= end ? 0 : (end - offset < left ? end - offset : left);
    }
    std::memset(out, 0, zero);
  }
  c->buffer->Unlock(p1, s1, p2, s2);
  if (!c->looping && c->written >= c->length) c->finished = 1;
  return 1;
}

u32 VqSoundChannelPlay(SoundChannel* c) {
  Need(c, __LINE__);
  Hold hold;
  if (!c->buffer) return 0;
  c->playing = 1;
  // The device loops even for a one-shot sample, because the buffer is a ring; Advance stops it
  // once the sample's length has been played.
  return c->buffer->Play(0, 0, PLAT_DSBPLAY_LOOPING) == PLAT_DS_OK ? 1 : 0;
}

void VqSoundChannelStop(SoundChannel* c) {
  Need(c, __LINE__);
  Hold hold;
  if (c->stream) VqSoundChannelStopStream(c);
  if (c->buffer) c->buffer->Stop();
  c->playing = 0;
}

u32 VqSoundChannelIsPlaying(SoundChannel* c) {
  Need(c, __LINE__);
  return c->playing;
}

u32 VqSoundChannelIsBufferPlaying(SoundChannel* c) {
  Need(c, __LINE__);
  Hold hold;
  u32 status = 0;
  if (!c->buffer || c->buffer->GetStatus(&status) != PLAT_DS_OK) return 0;
  return status & PLAT_DSBSTATUS_PLAYING;
}

u32 VqSoundChannelHasStream(SoundChannel* c) {
  Need(c, __LINE__);
  return c->stream ? 1 : 0;
}

u32 VqSoundChannelGetVolume(SoundChannel* c) {
  Need(c, __LINE__);
  return c->volume;
}

void VqSoundChannelApplyVolume(SoundChannel* c, u32 volume) {
  Need(c, __LINE__);
  // Kept unscaled, so that a new master volume can be applied without loss and a fade starts from
  // the channel's own level.
  c->volume = volume;
  if (!c->buffer) return;
  // With volume and master both 128 and no occlusion, s is 64, which is sent as -1200 hundredths
  // of a decibel. Channels flagged for EAX under version 2 leave occlusion to the device and skip
  // the factor.
  u32 s = volume * gLiveVolume / 255;
  if (!((c->flags & SOUND_CHANNEL_EAX) && VqSoundGetEaxVersion() == 2))
    s = static_cast<u32>((1.0f - c->occlusion) * static_cast<float>(s));
  c->buffer->SetVolume(Truncate(VqSoundLinearToMillibels(255.0f, static_cast<float>(s))));
}

void VqSoundChannelSetPan(SoundChannel* c, u32 pan) {
  Need(c, __LINE__);
  if (!c->buffer) return;
  // 128 is the middle. Pan 0 gives -10000, 64 gives -595 and 255 gives 10000; above the middle the
  // distance to 255 is used and the sign is turned.
  i32 mb = 0;
  if (pan > 128)
    mb = Truncate(-VqSoundLinearToMillibels(127.0f, static_cast<float>(255 - pan)));
  else if (pan < 128)
    mb = Truncate(VqSoundLinearToMillibels(127.0f, static_cast<float>(pan)));
  c->buffer->SetPan(mb);
}

void VqSoundChannelSetPosition(SoundChannel* c, float x, float y, float z) {
  Need(c, __LINE__);
  if ((c->flags & SOUND_CHANNEL_3D) && c->buffer3D) c->buffer3D->SetPosition(x, y, z, PLAT_DS3D_IMMEDIATE);
}

void VqSoundChannelSetOcclusion(SoundChannel* c, float occlusion) {
  Need(c, __LINE__);
  // Where the EAX 2 property below is not used, the change is heard only after the next
  // VqSoundChannelApplyVolume.
  c->occlusion = occlusion;
  if (c->eax && VqSoundGetEaxVersion() == 2 && ((c->flags & SOUND_CHANNEL_EAX) || occlusion == 0.0f)) {
    const i32 v = Truncate(VqSoundLinearToMillibels(1.0f, 1.0f - occlusion));
    c->eax->Set(PLAT_SOUND_SET_EAX2_BUFFER, 7, &v, 4);
  }
}

void VqSoundChannelSetReverbMix(SoundChannel* c, float mix) {
  Need(c, __LINE__);
  if (VqSoundIsReverbOff()) mix = 0.0f;
  if (!c->eax) return;
  if (VqSoundGetEaxVersion() == 1) {
    const float v = mix != 0.0f ? -1.0f : 0.0f;
    c->eax->Set(PLAT_SOUND_SET_EAX1_BUFFER, 1, &v, 4);
  } else {
    const i32 v = Truncate(VqSoundLinearToMillibels(1.0f, mix));
    c->eax->Set(PLAT_SOUND_SET_EAX2_BUFFER, 5, &v, 4);
    c->eax->Set(PLAT_SOUND_SET_EAX2_BUFFER, 4, &v, 4);
  }
}

void VqSoundChannelFade(SoundChannel* c, u32 targetVolume, u32 durationMs) {
  Need(c, __LINE__);
  if (!Running()) return;
  Hold hold;
  // This only records the fade; Advance carries it out. It starts from the present volume, so a
  // new fade can take over from a running one.
  c->fading = 1;
  c->fadeFrom = c->volume;
  c->fadeTo = targetVolume;
  c->fadeStart = PlatGetTickCount();
  c->fadeEnd = c->fadeStart + durationMs;
}

// A running stream must be stopped first, since c->stream is overwritten. Once the stream is open
// the channel owns the file until VqSoundChannelStopStream closes it; if the stream cannot be
// opened, the file is closed here.
u32 VqSoundChannelStream(SoundChannel* c, const char* path, u32 startFrame, u32 loop) {
  Need(c, __LINE__);
  if (!path || !c->buffer) return 0;
  HKFILE file = nullptr;
  if (!FileOpen(path, &file) || !file) return 0;
  Hold hold;
  // A frame of 16-bit stereo is 4 bytes, so frame 1000 starts at byte 4000.
  if (!KFileOpenAudioStream(file, c->ringSize, loop ? u32{KFILE_STREAM_LOOP} : 0u, startFrame * 4, KFILE_VOLUME_UNSET,
                            KFILE_VOLUME_UNSET, c->buffer)) {
    FileClose(file);
    return 0;
  }
  c->stream = file;
  c->playing = 1;
  c->endOffset = -1;
  return 1;
}

void VqSoundChannelStopStream(SoundChannel* c) {
  Need(c, __LINE__);
  Hold hold;
  if (!c->stream) return;
  // The stream is closed first, while the buffer it feeds and the file it reads are still there.
  KFileCloseAudioStreams(c->stream);
  if (c->buffer) c->buffer->Stop();
  FileClose(c->stream);
  c->stream = nullptr;
  c->playing = 0;
}

u32 VqSoundChannelGetStreamPosition(SoundChannel* c) {
  Need(c, __LINE__);
  Hold hold;
  u32 played = 0;
  if (!c->stream || !KFileGetAudioStreamPosition(c->stream, &played, nullptr)) return 0;
  return played / 4;
}

u32 VqSoundChannelCount() {
  Hold hold;
  return VqSoundListCount(gChannels);
}

u32 VqSoundBufferClear(PlatSoundBuffer* buffer, u32 offset, u32 bytes) {
  Need(buffer, __LINE__);
  Hold hold;
  void *p1 = nullptr, *p2 = nullptr;
  u32 s1 = 0, s2 = 0;
  if (buffer->Lock(offset, bytes, &p1, &s1, &p2, &s2, 0) != PLAT_DS_OK) return 0;
  if (p1) std::memset(p1, 0, s1);
  if (p2) std::memset(p2, 0, s2);
  buffer->Unlock(p1, s1, p2, s2);
  return 1;
}

// ---- levels ----------------------------------------------------------------------

u32 VqSoundGetLiveMasterVolume() { return VqSoundIsEnabled() ? gLiveVolume : 0; }

void VqSoundSetMasterVolume(u32 volume) {
  if (!VqSoundLockObject() || volume == gLiveVolume) return;
  if (volume > 255) ERROR_HALT(__LINE__);
  Hold hold;
  gLiveVolume = volume;
  for (VqSoundListNode* n = gChannels; n; n = n->next) {
    auto* c = reinterpret_cast<SoundChannel*>(n->value);
    Need(c, __LINE__);
    VqSoundChannelApplyVolume(c, c->volume);
  }
}

void VqSoundFadeOut(u32 durationMs) {
  if (!Running()) return;
  if (durationMs == 0) ERROR_HALT(__LINE__);
  u32 level = gLiveVolume;
  const u32 steps = durationMs / kFadeStepMs;
  // A level of 255 over 1000 ms gives 255 / 50 = 5 a step and so 51 steps of 20 ms. The caller is
  // blocked throughout, the lock is taken only inside VqSoundSetMasterVolume, and the master
  // volume is left at 0.
  u32 step = steps ? level / steps : level;
  if (step == 0) step = 1;  // a quiet master or a short fade still ends
  while (level > 0) {
    PlatSleep(kFadeStepMs);
    level = level > step ? level - step : 0;
    VqSoundSetMasterVolume(level);
  }
}

VqSoundVolumePan VqSoundPositionToVolumePan(float x, float y, float z) {
  float d = std::sqrt(x * x + y * y + z * z);
  if (d > 100.0f) d = 100.0f;
  // Each doubling of the distance beyond 2 costs 6 dB: at distance 4 the volume is 255 / 1.995,
  // cut to 127.
  const float db = d < 2.0f ? 0.0f : 6.0f * std::log2(d / 2.0f);
  float v = 255.0f / std::pow(10.0f, db / 20.0f);
  float p = 128.0f + x * 127.0f / 1.25f;
  v = v < 0.0f ? 0.0f : v > 255.0f ? 255.0f : v;
  p = p < 0.0f ? 0.0f : p > 255.0f ? 255.0f : p;
  return {static_cast<u32>(v), static_cast<u32>(p)};
}

float VqSoundLinearToMillibels(float max, float x) {
  // This also keeps zero away from the logarithm. Half of `max` gives about -602.
  if (x <= 0.0001f) return -10000.0f;
  if (x >= max - 0.0001f) return 0.0f;
  return 2000.0f * std::log10(x / max);
}

float VqSoundMillibelsToLinear(float mB) {
  if (mB + 0.0001f > 0.0f) return 1.0f;
  if (mB - 0.0001f < -10000.0f) return 0.0f;
  return std::pow(10.0f, mB / 2000.0f);
}

// ---- the mixer ---------------------------------------------------------------------

void VqSoundMixerPass() {
  // Held for the whole pass, so another thread cannot free a channel while the list is walked.
  // Stopping a channel in Restore or Advance leaves its node in place.
  Hold hold;
  const PlatHwnd window = VqGfxGetWindow();
  const bool minimised = window && PlatIsIconic(window);
  const bool changed = minimised != gMinimised;
  gMinimised = minimised;
  if (VqSoundGetMenuMusic() && !VqSoundIsMenuMusicPlaying()) VqSoundNextMenuTrack();
  for (VqSoundListNode* n = gChannels; n; n = n->next) {
    auto* c = reinterpret_cast<SoundChannel*>(n->value);
    if (!c->buffer) continue;
    // Comes before Advance, so that a channel whose buffer was lost is stopped and not refilled.
    Restore(c);
    if (changed) VqSoundChannelApplyVolume(c, c->volume);
    Advance(c);
  }
}

void VqSoundStartMixerThread() {
  if (gMixer) ERROR_HALT(__LINE__);
  gMixerStop = new PlatEvent(true, false);
  gMixer = PlatThreadStart(MixerThread, nullptr, "sound mixer");
}

void VqSoundStopMixerThread() {
  if (!gMixer || !gMixerStop) return;
  gMixerStop->Set();
  // The thread waits on the event, so the event is deleted only after the join. The caller must
  // not hold the library lock here: a pass waiting for it could never end, and neither would the
  // join.
  PlatThreadJoin(gMixer);
  delete gMixerStop;
  gMixer = nullptr;
  gMixerStop = nullptr;
}

bool VqSoundMixerThreadRunning() { return gMixer != nullptr; }
