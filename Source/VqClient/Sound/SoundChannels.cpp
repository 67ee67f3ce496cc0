/*
 * Plays sound instances on a fixed set of mixer channels. SoundChannelStart settles the row, has
 * the cache load it, finds a slot of the right kind and links slot and instance to each other;
 * SoundChannelApply then turns volume, settings and position into mixer calls, and
 * SoundChannelRelease or SoundChannelsReap breaks the link. The mixer mode decides which kinds of
 * channels exist, so changing it destroys and recreates them all. Nearly everything depends on
 * gChannels.ready, which is set once every slot has a channel.
 */
#include "VqClient/Sound/SoundChannels.h"

#include <atomic>
#include <cmath>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "VqClient/Sound/ClientSound.h"
#include "VqClient/Sound/SoundCache.h"
#include "VqClient/Sound/SoundHdr.h"
#include "VqClient/Sound/SoundInstance.h"
#include "VqClient/Sound/SoundSystem.h"
#include "media/VqSound.h"
#include "media/VqSoundChannel.h"

namespace {

constexpr float kPositionScale = 0.003125f;  // one unit per 320 pixels
constexpr u32 kSwitchFadeMs = 180;

// background is kept so that channels recreated after a mode change get the same value. An
// environment of -1 means none was applied yet, so the first SoundApplyEnvironment call is not
// taken for a repeat.
struct Channels {
  SoundChannelSlot slots[SOUND_CHANNEL_SLOTS];
  BOOL ready;
  u32 background;
  u32 mode;
  i32 environment = -1;
};
Channels gChannels;
std::atomic<i32> gSwitching{0};

// Mode 0 gives kind 0, mode 1 kind 2 and mode 2 kind 6. Kind 6 contains the bit of kind 2, so a
// bit test for the latter matches both, while PickSlot compares kinds exactly.
u32 MonoKind(u32 mode) { return mode == 1 ? 2u : mode == 2 ? 6u : 0u; }

// Clears slots without telling their instances, so attached instances must be released first.
// Slots without a channel are skipped, which lets a half-finished creation be undone.
void DestroySlots() {
  for (SoundChannelSlot& s : gChannels.slots) {
    if (s.channel) VqSoundChannelFree(s.channel);
    s = SoundChannelSlot{};
  }
}

// Both pointers are cleared together so that neither side keeps a stale link. The channel is not
// stopped and the instance's state is not changed here.
void Detach(SoundChannelSlot* slot) {
  if (slot->instance) slot->instance->slot = nullptr;
  slot->instance = nullptr;
}

// The row exempt from the pause ducking: interface, ambience and music.
bool DuckExempt(i32 row) {
  return (row >= 1 && row <= 15) || (row >= 52 && row <= 71) || (row >= 4657 && row <= 4698);
}

// A strict order: equal priorities are decided by the higher pool index, so two different
// instances never tie.
bool PrecedesByPriority(const SoundInstance* a, const SoundInstance* b) {
  if (a->priority != b->priority) return a->priority > b->priority;
  return SoundInstancePoolIndex(a) > SoundInstancePoolIndex(b);
}

// Prefers an idle slot of the wanted kind. Failing that, it finds the weakest attached instance
// and takes its slot only if the newcomer beats it; otherwise the result is null and nothing is
// disturbed.
SoundChannelSlot* PickSlot(SoundInstance* instance, u32 kind) {
  for (SoundChannelSlot& s : gChannels.slots)
    if (s.kind == kind && s.channel && !s.instance && !VqSoundChannelIsPlaying(s.channel)) return &s;
  SoundChannelSlot* weakest = nullptr;
  for (SoundChannelSlot& s : gChannels.slots) {
    if (s.kind != kind || !s.channel || !s.instance) continue;
    if (!weakest || SoundInstancePrecedes(weakest->instance, s.instance)) weakest = &s;
  }
  if (!weakest || !PrecedesByPriority(instance, weakest->instance)) return nullptr;
  // Saved because the release clears the slot's instance pointer.
  SoundInstance* taken = weakest->instance;
  SoundChannelRelease(weakest);
  taken->state = SOUND_STATE_FINISHED;
  return weakest;
}

}  // namespace

SoundChannelSlot* SoundChannelSlots() { return gChannels.slots; }
BOOL SoundChannelsReady() { return gChannels.ready; }
u32 SoundChannelsGetMixerMode() { return gChannels.mode; }
BOOL SoundChannelsHas3D() { return gChannels.ready && VqSoundIs3dEnabled(); }
BOOL SoundChannelsHasEax() { return gChannels.ready && VqSoundIsEaxEnabled(); }
BOOL SoundMixerIs3D() { return gChannels.ready && (gChannels.mode == 1 || gChannels.mode == 2); }
BOOL SoundMixerIsEax() { return gChannels.ready && gChannels.mode == 2; }
i32 SoundGetCurrentEnvironment() { return gChannels.environment; }

BOOL SoundChannelsCreate(u32 mode) {
  if (gChannels.ready) ERROR_HALT(__LINE__);
  if (!VqSoundIsEnabled()) return 0;
  for (u32 i = 0; i < SOUND_CHANNEL_SLOTS; ++i) {
    SoundChannelSlot& s = gChannels.slots[i];
    s = SoundChannelSlot{};
    // The first SOUND_STEREO_SLOTS slots are stereo in every mode; the rest follow the mixer mode.
    s.kind = i < SOUND_STEREO_SLOTS ? 1u : MonoKind(mode);
    s.channel = VqSoundChannelCreate(s.kind, gChannels.background);
    if (!s.channel) {
      // All or nothing: one failed channel frees those already made, and ready stays 0.
      DestroySlots();
      return 0;
    }
  }
  gChannels.mode = mode;
  // Needs the mode set just above, because SoundApplyEnvironment reads it.
  SoundApplyEnvironment(0);
  gChannels.ready = 1;
  return 1;
}

void SoundChannelsInit(u32 background) {
  gChannels.background = background;
  gChannels.environment = -1;
  u32 mode = VqSoundGetMixer();
  // A stored mode that is unknown or unsupported by the device falls back to 0.
  if ((mode == 1 && !VqSoundIs3dEnabled()) || (mode == 2 && !VqSoundIsEaxEnabled()) || mode > 2) mode = 0;
  if (!SoundChannelsCreate(mode)) {
    mode = 0;
    if (!SoundChannelsCreate(0)) return;
  }
  // Writes the setting back only when the mode in use differs from it. If even mode 0 failed, the
  // function has returned and the setting stands.
  if (mode != VqSoundGetMixer()) VqSoundSetMixer(mode);
}

void SoundChannelsDestroy() {
  if (!gChannels.ready) return;
  // Must run while ready is still 1, since it does nothing otherwise, and before the slots are
  // wiped, so that the instances lose their slot pointers.
  SoundChannelsStopAll();
  DestroySlots();
  gChannels.ready = 0;
}

BOOL SoundSetMixerMode(u32 mode) {
  // Tested before anything is destroyed, so a refused mode leaves the current channels playing.
  if ((mode == 1 && !VqSoundIs3dEnabled()) || (mode == 2 && !VqSoundIsEaxEnabled()) || mode > 2) return 0;
  SoundChannelsDestroy();
  if (!SoundChannelsCreate(mode)) return 0;
  if (mode != VqSoundGetMixer()) VqSoundSetMixer(mode);
  return 1;
}

namespace {
BOOL SwitchMixer(u32 next) {
  if (!gChannels.ready) return 0;
  // A nonzero earlier count means a switch is already under way; this call takes back its own
  // increment and gives up.
  if (gSwitching.fetch_add(1) != 0) {
    gSwitching.fetch_sub(1);
    return 0;
  }
  const u32 old = gChannels.mode;
  VqSoundFadeOut(kSwitchFadeMs);
  const BOOL ok = SoundSetMixerMode(next);
  // The failed attempt may have left no channels at all, so the former mode is built again. The
  // result still reports the failure.
  if (!ok) SoundSetMixerMode(old);
  VqSoundSetMasterVolume(255);
  gSwitching.fetch_sub(1);
  return ok;
}
}  // namespace

// From mode 2 this goes to 0, not 1, while SoundToggleEax steps between 2 and 1 and enters 2 from
// mode 0.
BOOL SoundToggle3D() { return SwitchMixer(gChannels.mode == 0 ? 1u : 0u); }
BOOL SoundToggleEax() { return SwitchMixer(gChannels.mode == 2 ? 1u : 2u); }

SoundChannelSlot* SoundChannelStart(SoundInstance* instance) {
  if (!gChannels.ready || !instance) return nullptr;
  const i32 requested = instance->sound;
  if (!SoundGetEntry(requested)) return nullptr;
  // The chosen variant is written into the instance, so later calls work on the row really played.
  if (!(instance->flags & SOUND_FLAG_EXACT_ROW)) instance->sound = SoundPickVariant(requested);
  const i32 row = instance->sound;
  SoundEntry* e = SoundGetEntry(row);
  if (!e) return nullptr;
  for (const SoundChannelSlot& s : gChannels.slots) {
    const SoundInstance* other = s.instance;
    if (!other || other->sound != row || other->stopping) continue;
    // Stops the same row from doubling up. If it began at frame 100 with priority 5, a second
    // start at frame 101 needs priority 6 or more; at frame 102 equal priority is enough.
    if (instance->startFrame - other->startFrame <= 1 && other->priority >= instance->priority) return nullptr;
  }
  SoundRecordChoice(requested, row);
  // Streamed rows bypass the cache. An async-only row merely has its load started, so this start
  // normally returns null below and a later one can succeed.
  if (!e->nStream && e->nLoadState != 2) SoundDataLoad(row, e->nAsyncOnly ? 0 : 1, 1);
  if (e->bBad || (!e->nStream && e->nLoadState != 2)) return nullptr;
  const u32 kind = e->nStereo ? 1u : MonoKind(gChannels.mode);
  // Done after the load checks, so a row that is not ready never costs another sound its slot.
  SoundChannelSlot* slot = PickSlot(instance, kind);
  if (!slot) return nullptr;
  VqSoundChannelReset(slot->channel);
  if (!e->nStream) {
    VqSoundChannelSetLoop(slot->channel, e->nLoop);
    // The loop start is given in bytes, two per 16-bit sample: a block value of 1000 becomes 2000.
    if (e->nBlockCount == 1) VqSoundChannelSetLoopStart(slot->channel, static_cast<u32>(e->nBlock[0]) * 2u);
    if (!VqSoundChannelSetSample(slot->channel, e->pFileBuffer, e->nFileSize)) return nullptr;
  }
  slot->instance = instance;
  instance->slot = slot;
  if (slot->kind & SOUND_CHANNEL_EAX) VqSoundChannelSetReverbMix(slot->channel, e->nReverb ? 1.0f : 0.0f);
  slot->lastObstruction = 0.0f;
  // The slot may hold values from its previous sound. A volume of -1 makes the following
  // SoundChannelApply see a change and set everything before playback begins.
  slot->lastVolume = -1;
  slot->lastX = slot->lastY = slot->lastZ = 0.0f;
  SoundChannelApply(slot);
  u32 played = 0;
  if (e->nStream) {
    char path[SOUND_PATH_SIZE];
    played = SoundBuildPath(row, path) &&
             VqSoundChannelStream(slot->channel, path, static_cast<u32>(instance->startOffset), e->nLoop);
  } else {
    played = VqSoundChannelPlay(slot->channel);
  }
  if (!played) {
    // The slot returns to the free ones; the instance never reached the playing state.
    Detach(slot);
    return nullptr;
  }
  instance->state = SOUND_STATE_PLAYING;
  return slot;
}

void SoundChannelApply(SoundChannelSlot* slot) {
  if (!slot || !slot->instance) ERROR_HALT(__LINE__);
  SoundInstance* in = slot->instance;
  const SoundEntry* e = SoundGetEntry(in->sound);
  if (!e) return;
  // The settings are applied one after another as percentages, with each division truncating: 200
  // at music 50 and master 80 becomes 100, then 80.
  i32 v = in->volume;
  if (e->nMusicVol) v = static_cast<i32>(VqSoundGetMusicVolume()) * v / 100;
  v = static_cast<i32>(VqSoundGetMasterVolume()) * v / 100;
  const i32 pause = static_cast<i32>(SoundGetPauseLevel());
  if (pause != 100 && !DuckExempt(in->sound)) v = pause * v / 100;
  const i32 solo = static_cast<i32>(SoundGetSoloLevel());
  if (solo != 100 && !e->nSolo) v = solo * v / 100;
  const i32 bias = static_cast<i32>(VqSoundGetPositionalBias());
  if (SoundMixerIs3D() && bias != 50) {
    // Maps the distance of the bias from 50 to a cut in fiftieths. Bias 20 gives k = -20, the
    // factor is 255 - 102 = 153, and a volume of 200 on a 3D slot becomes 120.
    const i32 k = (2 * bias - 100) / 3;
    if (k > 0) v = (255 - k * 255 / 50) * v / 255;
    if (k < 0 && (slot->kind & SOUND_CHANNEL_3D)) v = (255 + k * 255 / 50) * v / 255;
  }
  // Skips the mixer calls when nothing changed. Distance needs no test of its own because the
  // position is compared, and pause or solo changes show up in v.
  if (v == slot->lastVolume && in->obstruction == slot->lastObstruction && in->x == slot->lastX &&
      in->y == slot->lastY && in->z == slot->lastZ)
    return;
  const float minimum = SoundGetMinDistance(in->sound), maximum = SoundGetMaxDistance(in->sound);
  const float d = SoundVectorLength(in->x, in->y);
  i32 heard = v;
  // A class whose minimum reaches its maximum does not fall off.
  if (d > minimum && maximum > minimum) {
    // Falls linearly from minimum to maximum. With limits 100 and 500, a volume of 200 at distance
    // 400 gives 100 * 200 / 400 = 50, and from 500 on it is 0.
    const float scaled = (maximum - d) * static_cast<float>(v) / (maximum - minimum);
    heard = scaled <= 0.0f ? 0 : static_cast<i32>(scaled);
  }
  heard = static_cast<i32>(e->nVolume) * heard / 255;
  const float sx = in->x * kPositionScale, sy = in->y * kPositionScale, sz = in->z * kPositionScale;
  // Channels without 3D get the position as a pan and a further volume cut; 3D channels receive
  // the scaled position itself.
  if ((slot->kind & SOUND_CHANNEL_3D) == 0) {
    const VqSoundVolumePan vp = VqSoundPositionToVolumePan(sx, sy, sz);
    VqSoundChannelSetPan(slot->channel, vp.pan);
    heard = static_cast<i32>(vp.volume) * heard / 255;
  } else {
    VqSoundChannelSetPosition(slot->channel, sx, sy, sz);
  }
  VqSoundChannelSetOcclusion(slot->channel, in->obstruction);
  VqSoundChannelApplyVolume(slot->channel, static_cast<u32>(heard < 0 ? 0 : heard > 255 ? 255 : heard));
  slot->lastX = in->x;
  slot->lastY = in->y;
  slot->lastZ = in->z;
  // Stores v rather than heard, since v is what the test for changes compares.
  slot->lastVolume = v;
  slot->lastObstruction = in->obstruction;
}

void SoundChannelRelease(SoundChannelSlot* slot) {
  if (!slot) return;
  SoundInstance* in = slot->instance;
  if (slot->channel) {
    // Read before the stop and kept in the instance, which outlives its hold on the slot.
    const u32 position = VqSoundChannelGetStreamPosition(slot->channel);
    if (in) in->savedPosition = static_cast<i32>(position);
    VqSoundChannelStop(slot->channel);
  }
  if (in) in->state = SOUND_STATE_FINISHED;
  Detach(slot);
}

void SoundChannelsStopAll() {
  if (!gChannels.ready) return;
  VqSoundSetMasterVolume(0);
  for (SoundChannelSlot& s : gChannels.slots) SoundChannelRelease(&s);
  VqSoundSetMasterVolume(255);
}

void SoundChannelsReap() {
  if (!gChannels.ready) return;
  for (SoundChannelSlot& s : gChannels.slots) {
    // Looping sounds are left out: they end by an explicit release, not by running dry.
    if (!s.instance || SoundGetLoop(s.instance->sound) || VqSoundChannelIsPlaying(s.channel)) continue;
    if (VqSoundChannelHasStream(s.channel)) SoundChannelRelease(&s);
    // A streamed sound was already detached by the release above, so the instance is tested again.
    if (s.instance) s.instance->state = SOUND_STATE_FINISHED;
    Detach(&s);
  }
}

SoundChannelSlot* SoundChannelFindById(i32 row) {
  if (!gChannels.ready) return nullptr;
  SoundChannelSlot* found = nullptr;
  for (SoundChannelSlot& s : gChannels.slots) {
    if (!s.instance || s.instance->sound != row || !s.channel || !VqSoundChannelIsPlaying(s.channel)) continue;
    // Returns the playing slot that started first. The signed difference keeps the order right
    // when the frame counter wraps: a start at 0xFFFFFFF0 counts as 21 frames before one at 5.
    if (!found || static_cast<i32>(s.instance->startFrame - found->instance->startFrame) < 0) found = &s;
  }
  return found;
}

BOOL SoundChannelIsPlaying(SoundChannelSlot* slot) {
  return slot && slot->channel && VqSoundChannelIsBufferPlaying(slot->channel);
}

u32 SoundChannelGetPosition(SoundChannelSlot* slot) {
  return slot && slot->channel ? VqSoundChannelGetStreamPosition(slot->channel) : 0;
}

void SoundApplyEnvironment(i32 index) {
  if (index == gChannels.environment) return;
  const SoundEnvironEntry* r = SoundGetEnvironEntry(index);
  // Row 0 is sent in any mode as long as the device has EAX; other rows need mode 2. Values
  // divided by 1000 are stored in thousandths, so a decay time of 1490 is sent as 1.49.
  if (r && (gChannels.mode == 2 || index == 0) && VqSoundIsEaxEnabled()) {
    const EaxEnvironment env{static_cast<u32>(r->nEaxEnviron),
                             r->nEaxEnvSize / 1000.0f,
                             r->nEaxEnvDiff / 1000.0f,
                             r->nEaxRoomVol,
                             r->nEaxRoomHF,
                             r->nEaxDecayTime / 1000.0f,
                             r->nEaxDecayHF / 1000.0f,
                             r->nEaxReflect,
                             r->nEaxReflectDelay / 1000.0f,
                             r->nEaxReverb,
                             r->nEaxRevDelay / 1000.0f,
                             r->nEaxRoomRoll / 1000.0f,
                             r->nEaxAirAbsorb / 1000.0f};
    VqSoundSetEnvironment(&env);
  }
  // Recorded even if nothing was sent, so asking again for the same index returns at once.
  gChannels.environment = index;
}

BOOL SoundWaveParse(i32 row) {
  SoundEntry* e = SoundGetEntry(row);
  if (!e || e->nLoadState != 2 || !e->pFileBuffer) ERROR_HALT(__LINE__);
  // Goes in as the file size and comes back as the size of the sample data.
  u32 size = e->nFileSize;
  PlatWaveFormat format{};
  const u8* data = VqSoundParseWave(e->pFileBuffer, &size, &format);
  if (!data || format.bitsPerSample != 16 || format.samplesPerSec != 22050 ||
      (format.channels != 1 && format.channels != 2)) {
    if (!e->bBad) {
      LogPrintf("Sound row %d's file is no 16-bit 22050 Hz WAVE; it is never played.", row);
      SoundReportEvent("bad %d format", row);
    }
    // The buffer stays loaded and counted until eviction or an unload takes it; the flag alone
    // keeps the row from playing.
    e->bBad = 1;
    return 0;
  }
  e->pSampleData = data;
  e->nSampleSize = size;
  // SoundChannelStart reads this to choose between a stereo and a mono slot, so for cached rows it
  // must be set before the slot is picked.
  e->nStereo = format.channels == 2 ? 1 : 0;
  return 1;
}
