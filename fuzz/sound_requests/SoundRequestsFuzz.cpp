// Bytes as sound requests, stops, fades, moves, volume changes and releases
// of a small table's rows (plain, looping, compound, fading, solo, deferring
// and stopping rows) held by four units, with sound ticks between: nothing
// halts or leaks, every playing instance and only those own a slot that
// points back, and every handle a unit holds names an instance it holds.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Corbel/Src/MemPool.h"
#include "Platform/PlatWindow.h"
#include "VqClient/Sound/SoundCache.h"
#include "VqClient/Sound/SoundChannels.h"
#include "VqClient/Sound/SoundHdr.h"
#include "VqClient/Sound/SoundInstance.h"
#include "VqClient/Sound/SoundPlay.h"
#include "VqClient/Sound/SoundSystem.h"
#include "VqClient/UNIT/UnitSnd.h"
#include "VqCommon/UNITS/Units.h"
#include "fuzz/FuzzRoot.h"
#include "media/VqSound.h"
#include "media/VqSoundChannel.h"

namespace {

// Counts the blank row 0 as well as the eight named ones, so "a" is row 1 and "h" is row 8.
constexpr i32 kRows = 9;
constexpr u32 kUnits = 4;
// These units outlive a single input, so each run has to end with no handles left on them; the end
// of the run checks this.
Unit gUnits[kUnits];
// The sound entries point into this buffer, so it must not be resized or reassigned once they are
// set up.
std::vector<u8> gWave;

// Leaves 16 zero bytes after the text, so it is terminated, while callers pass the length without
// them. The block is not freed here.
void* Text(const std::string& text) {
  void* block = MEM_ALLOC(static_cast<u32>(text.size()) + 16);
  std::memset(block, 0, text.size() + 16);
  std::memcpy(block, text.data(), text.size());
  return block;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

// Lowest byte first, as WAVE files need: 22050 is 0x5622 and is written as 22 56 00 00.
void Put32(std::vector<u8>* v, u32 x) {
  for (int i = 0; i < 4; ++i) v->push_back(static_cast<u8>(x >> (8 * i)));
}
void Put16(std::vector<u8>* v, u32 x) {
  v->push_back(static_cast<u8>(x));
  v->push_back(static_cast<u8>(x >> 8));
}

// A mono 16-bit 22050 Hz WAVE image of frames samples.
std::vector<u8> Wave(u32 frames) {
  // The header takes 44 bytes. For 3000 frames the data is 6000 bytes, the RIFF size field holds
  // 6036 and the whole image is 6044 bytes.
  std::vector<u8> v;
  const u32 data = frames * 2;
  for (char c : std::string("RIFF")) v.push_back(static_cast<u8>(c));
  Put32(&v, 36 + data);
  for (char c : std::string("WAVEfmt ")) v.push_back(static_cast<u8>(c));
  Put32(&v, 16);
  Put16(&v, 1);
  Put16(&v, 1);
  Put32(&v, 22050);
  Put32(&v, 44100);
  Put16(&v, 2);
  Put16(&v, 16);
  for (char c : std::string("data")) v.push_back(static_cast<u8>(c));
  Put32(&v, data);
  v.resize(v.size() + data, 0x10);
  return v;
}

// Checks the links from both ends. The first loop skips instances not in use, so only the slot
// loop can catch a slot still pointing at one of those.
void CheckStates() {
  const SoundInstance* pool = SoundInstancePool();
  for (u32 i = 0; i < SOUND_INSTANCE_POOL; ++i) {
    const SoundInstance& in = pool[i];
    if (!in.inUse) continue;
    Check(in.handle != 0);
    if (in.state == SOUND_STATE_PLAYING) Check(in.slot && in.slot->instance == &in);
    else Check(in.slot == nullptr);
  }
  const SoundChannelSlot* slots = SoundChannelSlots();
  for (u32 s = 0; s < SOUND_CHANNEL_SLOTS; ++s)
    if (slots[s].instance) Check(slots[s].instance->inUse && slots[s].instance->slot == &slots[s]);
  for (Unit& u : gUnits) {
    const u32* handles = nullptr;
    const u32 n = UnitSndGetHandles(&u, &handles);
    for (u32 k = 0; k < n; ++k) {
      const SoundInstance* in = SoundFindInstance(handles[k]);
      if (!in) continue;  // the instance went; the unit lets go when it releases
      bool held = false;
      // Walks the instance's own list of units, so a handle on the unit's side must be matched by
      // a link on the instance's side.
      for (const SoundUnitLink* l = in->units; l; l = l->next) held = held || l->unit == &u;
      Check(held);
    }
  }
}

struct Reader {
  const u8* data;
  size_t size, at;
  // Gives 0 once the bytes run out, so an action cut off halfway still gets all its arguments.
  u32 Next() { return at < size ? data[at++] : 0; }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  PlatLayerSetHeadless(true);
  VqSoundInit(0, 0);
  if (!VqSoundIsEnabled()) std::abort();
  // With the thread stopped, mixing is driven by the explicit passes at the end of each input, and
  // an input gives the same result each time.
  VqSoundStopMixerThread();
  const std::string head = "Sound\tFilename\tVolume\tLoop\tFade In\tFade Out\tDefer Inst\tStop Inst\tCompound\tSolo\tFalloff\t"
                           "Priority\tBlock 1\tBlock 2\tBlock 3\r\n";
  std::string sounds = head + "\t\t0\t0\t0\t0\t0\t0\t0\t0\t1\t0\t-1\t-1\t-1\r\n";
  // Each string fills the first twelve columns; the loop below adds the three block columns. The
  // order must match the header: "d" has fade in 5 and fade out 25.
  const char* rows[kRows - 1] = {"a\ta.wav\t255\t0\t0\t0\t0\t0\t0\t0\t1\t10",  "b\tb.wav\t255\t1\t0\t0\t0\t0\t0\t0\t0\t10",
                                 "c\tc.wav\t200\t1\t0\t0\t0\t0\t10\t0\t1\t20", "d\td.wav\t255\t0\t5\t25\t0\t0\t0\t0\t2\t30",
                                 "e\te.wav\t255\t0\t0\t0\t0\t0\t0\t1\t4\t40",  "f\tf.wav\t255\t0\t0\t0\t1\t0\t0\t0\t1\t10",
                                 "g\tg.wav\t255\t0\t0\t0\t0\t1\t-1\t0\t3\t10", "h\th.wav\t0\t0\t0\t0\t0\t0\t0\t0\t1\t10"};
  for (const char* r : rows) sounds += std::string(r) + "\t-1\t-1\t-1\r\n";
  const std::string environs = "Song\r\n0\r\n";
  SoundTablesLoadFrom(Text(sounds), static_cast<u32>(sounds.size()), Text(environs),
                      static_cast<u32>(environs.size()));
  SoundCacheReset();
  SoundSetMemoryBudget(1 << 22);
  SoundChannelsInit(0);
  if (!SoundChannelsReady()) std::abort();
  gWave = Wave(3000);
  // Starts at 1 because row 0 has no sound file. All eight rows share one wave image, and the
  // buffer and size must be set before the parse, which is given only the row number.
  for (i32 row = 1; row < kRows; ++row) {
    SoundEntry* e = SoundGetEntry(row);
    if (!e) std::abort();
    e->pFileBuffer = gWave.data();
    e->nFileSize = static_cast<u32>(gWave.size());
    e->nLoadState = 2;
    if (!SoundWaveParse(row)) std::abort();
  }
  for (u32 i = 0; i < kUnits; ++i) gUnits[i].eType = UNIT_MONSTER;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  SoundInstancesInit();
  Reader r{data, size, 0};
  // Handles are never taken out, so later actions also pick those of sounds that have already
  // ended.
  std::vector<u32> handles;
  // Returns handle 0 without reading a byte while nothing has been played, which also avoids a
  // remainder by zero.
  auto pick = [&]() -> u32 { return handles.empty() ? 0 : handles[r.Next() % handles.size()]; };
  // Each pass reads at least the action byte, so the loop ends.
  while (r.at < r.size) {
    switch (r.Next() % 9) {
      case 0: {
        // Ranges from 0 to 9, taking in the blank row 0 and row 9, one past the last.
        const i32 row = static_cast<i32>(r.Next() % (kRows + 1));
        // The value 4 stands for no unit, and the sound is then played with a null unit.
        const u32 who = r.Next() % (kUnits + 1);
        const u32 delay = r.Next() % 8, flags = r.Next() % 4;
        const u32 h = SoundPlayAtUnit(row, who < kUnits ? &gUnits[who] : nullptr, delay, flags, 0);
        if (h) handles.push_back(h);
        break;
      }
      case 1: SoundStopById(pick()); break;
      case 2: {
        const u32 h = pick();
        const i32 target = static_cast<i32>(r.Next());
        // A delay is read only when there is a duration, so a fade of length 0 always has delay 0.
        const u32 duration = r.Next() % 30, delay = duration ? r.Next() % 10 : 0;
        SoundFade(h, target, delay, duration);
        break;
      }
      case 3: {
        Unit* u = &gUnits[r.Next() % kUnits];
        const u32* held = nullptr;
        const u32 n = UnitSndGetHandles(u, &held);
        // A unit without handles is skipped, since the remainder by n would divide by zero.
        if (n) SoundReleaseUnit(held[r.Next() % n], u, r.Next() & 1);
        break;
      }
      case 4: {
        // One byte covers -1024 to 1016 in steps of 8, so positions fall on both sides of the
        // origin.
        const i32 x = static_cast<i32>(r.Next() * 8) - 1024, y = static_cast<i32>(r.Next() * 8) - 1024;
        SoundSetPosition(pick(), x, y, 0);
        break;
      }
      case 5: SoundSetVolume(pick(), r.Next()); break;
      case 6: SoundStopAllWithId(static_cast<i32>(r.Next() % kRows)); break;
      case 7: UnitSndStopLoops(&gUnits[r.Next() % kUnits]); break;
      default: {
        const u32 ticks = 1 + r.Next() % 8;
        for (u32 t = 0; t < ticks; ++t) {
          SoundTick();
          // Checked after each tick, so a link broken in one tick and mended in the next is still
          // caught.
          CheckStates();
        }
        break;
      }
    }
    CheckStates();
  }
  for (int t = 0; t < 40; ++t) {
    VqSoundMixerPass();
    SoundTick();
    CheckStates();
  }
  // The units let go of their handles while the instances still exist; only then are the sounds
  // stopped and the instances freed.
  for (Unit& u : gUnits) UnitSndReleaseAll(&u, 1);
  SoundStopAll();
  for (int t = 0; t < 40; ++t) SoundTick();
  SoundInstancesFree();
  for (Unit& u : gUnits) {
    const u32* held = nullptr;
    Check(UnitSndGetHandles(&u, &held) == 0);
  }
  // With the instances freed, a slot that still points at one would dangle into the next input.
  const SoundChannelSlot* slots = SoundChannelSlots();
  for (u32 s = 0; s < SOUND_CHANNEL_SLOTS; ++s) Check(slots[s].instance == nullptr);
  return 0;
}
