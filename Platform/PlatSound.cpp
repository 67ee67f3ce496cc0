// Sound devices: one buffer type for all three kinds. The null device moves
// play positions only when a test does; the mixer device sums its playing
// buffers into 22050 Hz 16-bit stereo when asked, and the SDL device is the
// mixer with SDL's audio thread asking.
#include "Platform/PlatSound.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace {

// The kind decides two things: whether playing must first open an output, which only Sdl does, and
// which test hooks accept the device, since each of them checks for Null or Mixer.
enum class Kind { Null, Mixer, Sdl };

// The mixer divides each buffer's rate by this and SDL is asked for the same rate, so both must
// keep using this one constant or pitch shifts.
constexpr u32 kOutRate = 22050;
constexpr u32 kPrimaryBytes = 8192;  // what the primary buffer reports; it holds no sound

// A format that passes has a block of 1, 2 or 4 bytes (16-bit stereo: 2 * 16 / 8 = 4), so the
// mixer can divide by it and read whole samples. The average byte rate is not checked.
bool ValidPcm(const PlatWaveFormat& f) {
  return f.formatTag == PLAT_WAVE_FORMAT_PCM && f.channels >= 1 && f.channels <= 2 && f.blockAlign != 0 &&
         (f.bitsPerSample == 8 || f.bitsPerSample == 16) && f.blockAlign == f.channels * f.bitsPerSample / 8;
}

// SDL's audio starts once and stays up while the driver asked for stays the
// same: quitting it waits on the device-watching thread that some drivers
// leave behind (ALSA's sleeps 100 ms between checks), and closing the device
// alone already stops the sound.
struct SdlAudio {
  std::mutex lock;
  bool up = false;
  std::string wish;  // SDL_AUDIODRIVER when it started
};

// The object is allocated once and never freed, so its lock can still be taken while the program
// exits.
SdlAudio& TheSdlAudio() {
  static SdlAudio* a = new SdlAudio;  // outlives every static destructor
  return *a;
}

// Returns at once when audio is up with the same driver wish. A changed wish takes audio down and
// starts it again. The lock is held throughout, so two threads cannot start it together.
bool SdlAudioStart() {
  SdlAudio& a = TheSdlAudio();
  std::lock_guard<std::mutex> hold(a.lock);
  const char* env = std::getenv("SDL_AUDIODRIVER");
  std::string wish = env ? env : "";
  if (a.up && wish == a.wish) return true;
  if (a.up) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  // Cleared before the new start: if that fails, the next call tries again instead of reporting a
  // dead subsystem as up.
  a.up = false;
  // Audio brings up SDL's events; the signals stay the program's own.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  a.up = true;
  a.wish = wish;
  return true;
}

// Hundredths of a decibel to a gain; the bottom of the range is silence.
float Gain(i32 millibels) {
  if (millibels <= PLAT_DSBVOLUME_MIN) return 0.0f;
  if (millibels >= 0) return 1.0f;
  // Amplitude falls tenfold every 20 dB, which is 2000 hundredths: -2000 gives 10^-1 = 0.1, and
  // -600 gives about 0.5.
  return std::pow(10.0f, static_cast<float>(millibels) / 2000.0f);
}

class Device;

// Guards the profile, its flag and the write log below. It is not recursive, so code that holds it
// must not call Profile().
std::mutex gProfileLock;
bool gHasProfile = false;
PlatSoundProfile gProfile;
std::vector<PlatSoundPropertyWrite> gWrites;

// Hands out a copy, so callers can read several fields without the lock. With no profile set they
// get the default one.
PlatSoundProfile Profile() {
  std::lock_guard<std::mutex> hold(gProfileLock);
  return gHasProfile ? gProfile : PlatSoundProfile{};
}

// Applies nothing to the sound: accepted writes are only logged for tests to read back. The
// version given at construction decides which sets are accepted.
class PropertySet final : public PlatSoundPropertySet {
 public:
  explicit PropertySet(u32 version) : m_version(version) {}
  i32 QuerySupport(u32 set, u32, u32* support) override {
    if (!support) return PLAT_DSERR_INVALIDPARAM;
    *support = Supported(set) ? PLAT_KSPROPERTY_SUPPORT_GET | PLAT_KSPROPERTY_SUPPORT_SET : 0;
    return Supported(set) ? PLAT_DS_OK : PLAT_DSERR_UNSUPPORTED;
  }
  i32 Set(u32 set, u32 id, const void* data, u32 size) override {
    if (!Supported(set)) return PLAT_DSERR_UNSUPPORTED;
    // At least four bytes are needed and only the first four are logged. They are copied out
    // because the caller's data may not be aligned for a u32.
    if (!data || size < 4) return PLAT_DSERR_INVALIDPARAM;
    u32 value;
    std::memcpy(&value, data, 4);
    std::lock_guard<std::mutex> hold(gProfileLock);
    // The log grows until PlatSoundSetProfile clears it.
    gWrites.push_back({set, id, value});
    return PLAT_DS_OK;
  }
  // There is no count here: each query makes a new object with one owner, so a single Release ends
  // it.
  u32 Release() override {
    delete this;
    return 0;
  }

 private:
  // Higher versions include lower ones: version 2 takes all four sets, version 1 the two EAX1
  // sets, version 0 none.
  bool Supported(u32 set) const {
    return ((set == PLAT_SOUND_SET_EAX1_REVERB || set == PLAT_SOUND_SET_EAX1_BUFFER) && m_version >= 1) ||
           ((set == PLAT_SOUND_SET_EAX2_LISTENER || set == PLAT_SOUND_SET_EAX2_BUFFER) && m_version >= 2);
  }
  u32 m_version;
};

// Remembers a position and two distances, which the mixer does not read. It keeps no link to the
// buffer it came from, so two queries on one buffer give two objects with separate values.
class Buffer3D final : public PlatSound3DBuffer {
 public:
  explicit Buffer3D(u32 version) : m_version(version) {}
  i32 QueryInterface(PlatSoundInterface which, void** out) override {
    if (!out) return PLAT_DSERR_INVALIDPARAM;
    *out = nullptr;
    if (which != PLAT_SOUND_IID_PROPERTYSET || m_version == 0) return PLAT_DSERR_NOINTERFACE;
    *out = static_cast<PlatSoundPropertySet*>(new PropertySet(m_version));
    return PLAT_DS_OK;
  }
  i32 SetPosition(float x, float y, float z, u32) override {
    m_x = x;
    m_y = y;
    m_z = z;
    return PLAT_DS_OK;
  }
  i32 GetPosition(float* x, float* y, float* z) override {
    if (!x || !y || !z) return PLAT_DSERR_INVALIDPARAM;
    *x = m_x;
    *y = m_y;
    *z = m_z;
    return PLAT_DS_OK;
  }
  i32 SetMinDistance(float d, u32) override { return Distance(d, &m_min); }
  i32 SetMaxDistance(float d, u32) override { return Distance(d, &m_max); }
  i32 GetMinDistance(float* d) override { return Get(m_min, d); }
  i32 GetMaxDistance(float* d) override { return Get(m_max, d); }
  u32 Release() override {
    delete this;
    return 0;
  }

 private:
  static i32 Distance(float d, float* into) {
    // Written as a negated test so that NaN is refused along with zero and negative distances. The
    // minimum and maximum are not compared with each other.
    if (!(d > 0.0f)) return PLAT_DSERR_INVALIDPARAM;
    *into = d;
    return PLAT_DS_OK;
  }
  static i32 Get(float v, float* out) {
    if (!out) return PLAT_DSERR_INVALIDPARAM;
    *out = v;
    return PLAT_DS_OK;
  }
  u32 m_version;
  float m_x = 0.0f, m_y = 0.0f, m_z = 0.0f;
  float m_min = 1.0f, m_max = 1000000000.0f;
};

// A sound's bytes with its play state. The fields that change are guarded by the device's one
// recursive lock, so a mix on the audio thread sees a consistent state. Each buffer holds a
// reference on its device, which keeps that lock alive.
class Buffer final : public PlatSoundBuffer {
 public:
  Buffer(Device* device, const PlatSoundBufferDesc& desc, bool primary);

  // Both cursors report the same byte offset, and either pointer may be null.
  i32 GetCurrentPosition(u32* play, u32* write) override {
    std::lock_guard<std::recursive_mutex> hold(DeviceMutex());
    if (play) *play = m_play;
    if (write) *write = m_play;
    return PLAT_DS_OK;
  }

  // Gives the caller a region that may wrap past the buffer's end, in up to two parts. There is
  // one staging copy and one remembered offset, so a second Lock before Unlock replaces the first.
  i32 Lock(u32 offset, u32 bytes, void** part1, u32* size1, void** part2, u32* size2, u32 flags) override {
    if (!part1 || !size1) return PLAT_DSERR_INVALIDPARAM;
    std::lock_guard<std::recursive_mutex> hold(DeviceMutex());
    if (m_lost) return PLAT_DSERR_BUFFERLOST;
    u32 size = static_cast<u32>(m_data.size());
    if (flags & PLAT_DSBLOCK_ENTIREBUFFER) {
      offset = 0;
      bytes = size;
    }
    if (offset >= size || bytes == 0 || bytes > size) return PLAT_DSERR_INVALIDPARAM;
    // The bytes before the end form part one and the rest wraps to the start: with 1000 bytes,
    // offset 800 and 300 asked for, part one is 200 bytes and part two 100.
    u32 first = bytes < size - offset ? bytes : size - offset;
    // The caller writes into a copy of the region until Unlock, so the mixer
    // on the audio thread never reads bytes while they are written.
    m_staging.resize(bytes);
    // The staging copy starts with the current contents, so bytes the caller leaves alone are
    // written back unchanged.
    std::memcpy(m_staging.data(), m_data.data() + offset, first);
    if (first < bytes) std::memcpy(m_staging.data() + first, m_data.data(), bytes - first);
    m_lockOffset = offset;
    *part1 = m_staging.data();
    *size1 = first;
    if (part2) *part2 = first < bytes ? m_staging.data() + first : nullptr;
    if (size2) *size2 = bytes - first;
    return PLAT_DS_OK;
  }

  // Copies the staged bytes into the buffer. Smaller sizes than were locked are accepted, but a
  // second part must start exactly size1 bytes into the staging copy.
  i32 Unlock(void* part1, u32 size1, void* part2, u32 size2) override {
    std::lock_guard<std::recursive_mutex> hold(DeviceMutex());
    const std::size_t staged = m_staging.size();
    // The last two tests keep the copies inside the buffer: part one must end by the buffer's end,
    // and the wrapped part may not run past the lock's offset.
    if (!part1 || part1 != m_staging.data() || size1 > staged ||
        (part2 && (part2 != m_staging.data() + size1 || size2 > staged - size1)) ||
        m_lockOffset + static_cast<u64>(size1) > m_data.size() || (part2 && size2 > m_lockOffset))
      return PLAT_DSERR_INVALIDPARAM;
    std::memcpy(m_data.data() + m_lockOffset, m_staging.data(), size1);
    if (part2 && size2) std::memcpy(m_data.data(), m_staging.data() + size1, size2);
    // A whole static sound is locked once: its copy need not stay. A ring's
    // halves are locked again and again: theirs stays.
    if (staged > 65536 && staged == m_data.size()) std::vector<u8>().swap(m_staging);
    return PLAT_DS_OK;
  }

  // Starts from the current position and does not rewind. On a buffer already playing it only
  // changes the looping choice. An SDL output is opened here under the device lock, so two first
  // plays cannot both open it.
  i32 Play(u32, u32, u32 flags) override {
    std::lock_guard<std::recursive_mutex> hold(DeviceMutex());
    if (m_lost) return PLAT_DSERR_BUFFERLOST;
    if (!OwnerOutputOpen()) return PLAT_DSERR_NODRIVER;
    m_playing = true;
    m_looping = (flags & PLAT_DSBPLAY_LOOPING) != 0;
    return PLAT_DS_OK;
  }

  // Any byte offset inside the buffer is accepted. The mixer rounds it down to a whole frame:
  // offset 6 with 4-byte frames plays from frame 1.
  i32 SetCurrentPosition(u32 position) override {
    std::lock_guard<std::recursive_mutex> hold(DeviceMutex());
    if (position >= m_data.size()) return PLAT_DSERR_INVALIDPARAM;
    m_play = position;
    // A fraction left from the old position would start the new one partway into a frame.
    m_fraction = 0;
    return PLAT_DS_OK;
  }

  // The position is kept, so a later Play goes on from here.
  i32 Stop() override {
    std::lock_guard<std::recursive_mutex> hold(DeviceMutex());
    m_playing = false;
    return PLAT_DS_OK;
  }

  i32 SetVolume(i32 volume) override {
    // The flags are fixed at construction, so this check and its like below need no lock.
    if (!(m_flags & PLAT_DSBCAPS_CTRLVOLUME)) return PLAT_DSERR_CONTROLUNAVAIL;
    if (volume < PLAT_DSBVOLUME_MIN || volume > PLAT_DSBVOLUME_MAX) return PLAT_DSERR_INVALIDPARAM;
    std::lock_guard<std::recursive_mutex> hold(DeviceMutex());
    m_volume = volume;
    return PLAT_DS_OK;
  }

  i32 SetPan(i32 pan) override {
    if (!(m_flags & PLAT_DSBCAPS_CTRLPAN)) return PLAT_DSERR_CONTROLUNAVAIL;
    if (pan < PLAT_DSBPAN_LEFT || pan > PLAT_DSBPAN_RIGHT) return PLAT_DSERR_INVALIDPARAM;
    std::lock_guard<std::recursive_mutex> hold(DeviceMutex());
    m_pan = pan;
    return PLAT_DS_OK;
  }

  i32 GetVolume(i32* volume) override {
    if (!volume) return PLAT_DSERR_INVALIDPARAM;
    if (!(m_flags & PLAT_DSBCAPS_CTRLVOLUME)) return PLAT_DSERR_CONTROLUNAVAIL;
    std::lock_guard<std::recursive_mutex> hold(DeviceMutex());
    *volume = m_volume;
    return PLAT_DS_OK;
  }

  i32 GetPan(i32* pan) override {
    if (!pan) return PLAT_DSERR_INVALIDPARAM;
    if (!(m_flags & PLAT_DSBCAPS_CTRLPAN)) return PLAT_DSERR_CONTROLUNAVAIL;
    std::lock_guard<std::recursive_mutex> hold(DeviceMutex());
    *pan = m_pan;
    return PLAT_DS_OK;
  }

  // The looping choice outlives a stop, so it is reported only while the buffer plays.
  i32 GetStatus(u32* status) override {
    if (!status) return PLAT_DSERR_INVALIDPARAM;
    std::lock_guard<std::recursive_mutex> hold(DeviceMutex());
    *status = (m_playing ? u32{PLAT_DSBSTATUS_PLAYING} : 0u) | (m_playing && m_looping ? u32{PLAT_DSBSTATUS_LOOPING} : 0u) |
              (m_lost ? u32{PLAT_DSBSTATUS_BUFFERLOST} : 0u);
    return PLAT_DS_OK;
  }

  // After Lose with 2 failures, two calls return the chosen error and the third succeeds. The
  // bytes and position are untouched, and the sound stays stopped until played again.
  i32 Restore() override {
    std::lock_guard<std::recursive_mutex> hold(DeviceMutex());
    if (!m_lost) return PLAT_DS_OK;
    if (m_restoreFailures > 0) {
      --m_restoreFailures;
      return m_restoreFailure;
    }
    m_lost = false;
    return PLAT_DS_OK;
  }

  void Lose(u32 restoreFailures, i32 failure) {
    std::lock_guard<std::recursive_mutex> hold(DeviceMutex());
    m_lost = true;
    m_playing = false;
    m_restoreFailures = restoreFailures;
    m_restoreFailure = failure;
  }

  i32 GetCaps(PlatSoundBufferCaps* caps) override {
    // The caller must fill in the structure's size first; a mismatch is refused before anything is
    // written.
    if (!caps || caps->size != sizeof(PlatSoundBufferCaps)) return PLAT_DSERR_INVALIDPARAM;
    std::lock_guard<std::recursive_mutex> hold(DeviceMutex());
    *caps = PlatSoundBufferCaps{sizeof(PlatSoundBufferCaps), m_flags, static_cast<u32>(m_data.size()), 0, 0};
    return PLAT_DS_OK;
  }

  // The format is stored for GetFormat only: mixing stays at the fixed output rate in 16-bit
  // stereo.
  i32 SetFormat(const PlatWaveFormat* format) override {
    if (!m_primary) return PLAT_DSERR_INVALIDCALL;
    if (!format) return PLAT_DSERR_INVALIDPARAM;
    if (!ValidPcm(*format) || format->samplesPerSec < PLAT_DSBFREQUENCY_MIN ||
        format->samplesPerSec > PLAT_DSBFREQUENCY_MAX)
      return PLAT_DSERR_BADFORMAT;
    std::lock_guard<std::recursive_mutex> hold(DeviceMutex());
    m_format = *format;
    // Worked out here instead of taken from the caller: 22050 frames of 4 bytes give 88200.
    m_format.avgBytesPerSec = format->samplesPerSec * format->blockAlign;
    return PLAT_DS_OK;
  }

  i32 GetFormat(PlatWaveFormat* format) override {
    if (!format) return PLAT_DSERR_INVALIDPARAM;
    std::lock_guard<std::recursive_mutex> hold(DeviceMutex());
    *format = m_format;
    return PLAT_DS_OK;
  }

  i32 SetFrequency(u32 frequency) override {
    if (!(m_flags & PLAT_DSBCAPS_CTRLFREQUENCY) || m_primary) return PLAT_DSERR_CONTROLUNAVAIL;
    if (frequency != PLAT_DSBFREQUENCY_ORIGINAL &&
        (frequency < PLAT_DSBFREQUENCY_MIN || frequency > PLAT_DSBFREQUENCY_MAX))
      return PLAT_DSERR_INVALIDPARAM;
    std::lock_guard<std::recursive_mutex> hold(DeviceMutex());
    m_frequency = frequency == PLAT_DSBFREQUENCY_ORIGINAL ? m_format.samplesPerSec : frequency;
    return PLAT_DS_OK;
  }

  i32 GetFrequency(u32* frequency) override {
    if (!frequency) return PLAT_DSERR_INVALIDPARAM;
    if (!(m_flags & PLAT_DSBCAPS_CTRLFREQUENCY)) return PLAT_DSERR_CONTROLUNAVAIL;
    std::lock_guard<std::recursive_mutex> hold(DeviceMutex());
    *frequency = m_frequency;
    return PLAT_DS_OK;
  }

  // Only test profiles give 3D buffers an interface.
  i32 QueryInterface(PlatSoundInterface which, void** out) override {
    if (out) *out = nullptr;
    // One copy serves both the checks and the new object, so a profile changed meanwhile cannot
    // mix two versions.
    const PlatSoundProfile profile = Profile();
    if (!out || which != PLAT_SOUND_IID_3DBUFFER || !(m_flags & PLAT_DSBCAPS_CTRL3D) ||
        (profile.eaxVersion == 0 && profile.hw3DBuffers == 0))
      return PLAT_DSERR_NOINTERFACE;
    *out = static_cast<PlatSound3DBuffer*>(new Buffer3D(profile.eaxVersion));
    return PLAT_DS_OK;
  }

  u32 AddRef() override { return ++m_refs; }
  u32 Release() override;

  // The null device's playback: the position moves by bytes.
  void Advance(u32 bytes) {
    std::lock_guard<std::recursive_mutex> hold(DeviceMutex());
    if (!m_playing) return;
    u64 size = m_data.size();
    // Summed in 64 bits so a large step cannot wrap. With 1000 bytes at position 900, moving 300
    // lands on 200 when looping; otherwise the sound stops at 0.
    u64 next = static_cast<u64>(m_play) + bytes;
    if (m_looping) {
      m_play = static_cast<u32>(next % size);
    } else if (next >= size) {
      m_play = 0;
      m_playing = false;
    } else {
      m_play = static_cast<u32>(next);
    }
  }

  bool Peek(u32 offset, void* out, u32 size) {
    std::lock_guard<std::recursive_mutex> hold(DeviceMutex());
    // The offset is tested first, so the subtraction cannot go below zero.
    if (offset > m_data.size() || size > m_data.size() - offset) return false;
    std::memcpy(out, m_data.data() + offset, size);
    return true;
  }

  // Adds frames frames of the playing buffer into the stereo sums, moving its
  // position by its rate against the output's. The device lock is held.
  void MixInto(float* sums, u32 frames) {
    // The primary buffer takes part in the device's list but adds no sound.
    if (!m_playing || m_primary || m_data.empty()) return;
    const float volume = Gain(m_volume);
    // Panning only lowers the far side: a pan of 2000 plays left at 0.1 and right at full volume,
    // both then scaled by the volume.
    const float left = volume * (m_pan > 0 ? Gain(-m_pan) : 1.0f);
    const float right = volume * (m_pan < 0 ? Gain(m_pan) : 1.0f);
    const u32 block = m_format.blockAlign;
    // Whole frames only; bytes left over at the end are never played: 10 bytes of 4-byte frames
    // count as 2.
    const u32 count = static_cast<u32>(m_data.size()) / block;
    if (count == 0) return;
    // The step through the buffer, in frames, as 32.32 fixed point.
    const u64 step = (static_cast<u64>(m_frequency) << 32) / kOutRate;
    // The high half is the frame and the low half the fraction of one. At 11025 Hz the step is
    // half a frame, so each frame is used twice; there is no blending between neighbours.
    u64 at = (static_cast<u64>(m_play / block) << 32) | m_fraction;
    const u8* data = m_data.data();
    const bool sixteen = m_format.bitsPerSample == 16;
    const bool stereo = m_format.channels == 2;
    // At the output's own rate with no fraction, each output frame is exactly one stored frame, so
    // the faster copy gives the same result.
    if (sixteen && step == (u64{1} << 32) && (at & 0xFFFFFFFFu) == 0) {
      MixStraight(sums, frames, left, right, count, stereo);
      return;
    }
    for (u32 i = 0; i < frames; ++i) {
      u32 frame = static_cast<u32>(at >> 32);
      // A sound that does not loop ends here, and the rest of the sums keep what other buffers put
      // there.
      if (frame >= count) {
        if (!m_looping) {
          m_playing = false;
          at = 0;
          break;
        }
        // A remainder, not one subtraction, because a fast rate can step over a short buffer more
        // than once. The fraction is kept so the loop's pitch stays even.
        frame %= count;
        at = (static_cast<u64>(frame) << 32) | (at & 0xFFFFFFFFu);
      }
      const u8* p = data + static_cast<std::size_t>(frame) * block;
      float l, r;
      if (sixteen) {
        // Samples are stored low byte first. The cast restores the sign: bytes FF FF make 65535,
        // which becomes -1.
        l = static_cast<float>(static_cast<i16>(p[0] | p[1] << 8));
        r = stereo ? static_cast<float>(static_cast<i16>(p[2] | p[3] << 8)) : l;
      } else {
        // Eight-bit samples are unsigned around 128, so 0 becomes -32768 and 255 becomes 32512, on
        // the same scale as 16-bit ones.
        l = static_cast<float>((p[0] - 128) * 256);
        r = stereo ? static_cast<float>((p[1] - 128) * 256) : l;
      }
      sums[i * 2] += l * left;
      sums[i * 2 + 1] += r * right;
      at += step;
    }
    // The last step may have reached the end exactly. Settling it now keeps the saved position
    // inside the buffer and lets GetStatus report the stop at once, not one mix later.
    u32 frame = static_cast<u32>(at >> 32);
    if (m_playing && frame >= count) {
      if (m_looping) {
        frame %= count;
      } else {
        m_playing = false;
        frame = 0;
        at = 0;
      }
    }
    // Saved in bytes, as the position calls expect, with the fraction apart so the next mix
    // continues without a jump.
    m_play = frame * block;
    m_fraction = static_cast<u32>(at);
  }

  Device* Owner() const { return m_device; }

 private:
  // 16-bit samples at the output's own rate: runs of whole frames up to the
  // buffer's end, without the fixed-point step.
  void MixStraight(float* sums, u32 frames, float left, float right, u32 count, bool stereo) {
    u32 frame = m_play / m_format.blockAlign;
    u32 done = 0;
    while (done < frames) {
      if (frame >= count) {
        if (!m_looping) {
          m_playing = false;
          frame = 0;
          break;
        }
        frame = 0;
      }
      // Each run stops at the request's or the buffer's end, whichever comes first: at frame 90 of
      // 100 with 30 wanted, a looping buffer gives 10, then 20 from its start.
      const u32 n = frames - done < count - frame ? frames - done : count - frame;
      float* out = sums + static_cast<std::size_t>(done) * 2;
      if (stereo) {
        const u8* p = m_data.data() + static_cast<std::size_t>(frame) * 4;
        for (u32 i = 0; i < n; ++i, p += 4) {
          out[i * 2] += static_cast<float>(static_cast<i16>(p[0] | p[1] << 8)) * left;
          out[i * 2 + 1] += static_cast<float>(static_cast<i16>(p[2] | p[3] << 8)) * right;
        }
      } else {
        const u8* p = m_data.data() + static_cast<std::size_t>(frame) * 2;
        for (u32 i = 0; i < n; ++i, p += 2) {
          const float v = static_cast<float>(static_cast<i16>(p[0] | p[1] << 8));
          out[i * 2] += v * left;
          out[i * 2 + 1] += v * right;
        }
      }
      done += n;
      frame += n;
    }
    // Same settling as in MixInto: a buffer that ends exactly with the request is wrapped or
    // stopped now.
    if (m_playing && frame >= count) {
      if (m_looping) {
        frame = 0;
      } else {
        m_playing = false;
        frame = 0;
      }
    }
    m_play = frame * m_format.blockAlign;
    // No fraction remains, so the next mix can take this path again if the rate is unchanged.
    m_fraction = 0;
  }

 public:

 private:
  std::recursive_mutex& DeviceMutex();
  // The device's output is open (an SDL device opens it now).
  bool OwnerOutputOpen();

  Device* m_device;
  // The creation flags; they decide which controls the setters and getters allow.
  u32 m_flags;
  bool m_primary;
  std::vector<u8> m_data;
  std::vector<u8> m_staging;  // what the caller writes between Lock and Unlock
  // Where the last Lock began; Unlock takes the destination from here, as the caller only hands
  // back staging pointers.
  u32 m_lockOffset = 0;
  PlatWaveFormat m_format{};
  // A byte offset into the data, while the fraction below is in 2^-32 parts of a frame.
  u32 m_play = 0;
  u32 m_fraction = 0;
  bool m_playing = false;
  bool m_looping = false;
  bool m_lost = false;
  u32 m_restoreFailures = 0;
  i32 m_restoreFailure = PLAT_DSERR_BUFFERLOST;
  i32 m_volume = 0;
  i32 m_pan = 0;
  u32 m_frequency = 0;
  std::atomic<u32> m_refs{1};
};

// Lists its buffers by plain pointer, while each buffer holds a counted reference back. The device
// therefore outlives its buffers even if its creator lets go first, and no cycle keeps both alive.
class Device final : public PlatSoundDevice {
 public:
  explicit Device(Kind kind) : m_kind(kind) {}

  // Opens SDL's output at the primary format once something plays; false
  // when it cannot be had. A device made and given up before it played (a
  // start that tries a form the machine lacks) never opens it, so it never
  // waits for SDL's audio thread to end.
  bool OpenSdl() {
    // Repeated calls cost nothing once open. The caller holds the device lock, which guards this
    // handle.
    if (m_sdl) return true;
    if (!SdlAudioStart()) return false;
    SDL_AudioSpec want{}, have{};
    want.freq = kOutRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    // 512 frames at 22050 Hz is about 23 ms of sound for each callback.
    want.samples = 512;
    want.callback = &Device::SdlCallback;
    want.userdata = this;
    // The final 0 allows no changes to the format, so SDL converts if the hardware differs and
    // Render can count on 16-bit stereo at the asked rate.
    m_sdl = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (m_sdl == 0) return false;
    // SDL opens devices paused; the callbacks start only after this.
    SDL_PauseAudioDevice(m_sdl, 0);
    return true;
  }

  i32 CreateSoundBuffer(const PlatSoundBufferDesc* desc, PlatSoundBuffer** out) override {
    if (!out) return PLAT_DSERR_INVALIDPARAM;
    *out = nullptr;
    if (!desc) return PLAT_DSERR_INVALIDPARAM;
    if (desc->flags & PLAT_DSBCAPS_PRIMARYBUFFER) {
      if (desc->bufferBytes != 0 || desc->format) return PLAT_DSERR_INVALIDPARAM;
      std::lock_guard<std::recursive_mutex> hold(m_lock);
      // A device has one primary buffer: asking again returns the same object with one more
      // reference.
      if (m_primary) {
        m_primary->AddRef();
      } else {
        static const PlatWaveFormat kDefault{PLAT_WAVE_FORMAT_PCM, 2, kOutRate, kOutRate * 4, 4, 16};
        PlatSoundBufferDesc d{desc->flags, kPrimaryBytes, &kDefault};
        // Taken for the buffer and given back in BufferGone.
        AddRef();
        m_primary = new Buffer(this, d, true);
        m_buffers.push_back(m_primary);
      }
      *out = m_primary;
      return PLAT_DS_OK;
    }
    if (desc->bufferBytes == 0 || !desc->format) return PLAT_DSERR_INVALIDPARAM;
    if (!ValidPcm(*desc->format)) return PLAT_DSERR_BADFORMAT;
    {
      std::lock_guard<std::mutex> hold(gProfileLock);
      // Each failure uses up one of the count: with 2 set, the next two valid requests fail and
      // the third works. Primary buffers are not affected.
      if (gHasProfile && gProfile.failBuffers > 0) {
        --gProfile.failBuffers;
        return PLAT_DSERR_OUTOFMEMORY;
      }
    }
    // At least one whole frame must fit, or the mixer would have nothing to step through.
    if (desc->bufferBytes < desc->format->blockAlign) return PLAT_DSERR_INVALIDPARAM;
    AddRef();  // each buffer keeps its device
    auto* b = new Buffer(this, *desc, false);
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    m_buffers.push_back(b);
    *out = b;
    return PLAT_DS_OK;
  }

  // Only the level's range is checked; neither the window nor the level is kept.
  i32 SetCooperativeLevel(PlatHwnd, u32 level) override {
    return level >= PLAT_DSSCL_NORMAL && level <= PLAT_DSSCL_WRITEPRIMARY ? PLAT_DS_OK : PLAT_DSERR_INVALIDPARAM;
  }

  i32 GetCaps(PlatSoundCaps* caps) override {
    if (!caps || caps->size != sizeof(PlatSoundCaps)) return PLAT_DSERR_INVALIDPARAM;
    std::memset(caps, 0, sizeof(*caps));
    caps->size = sizeof(PlatSoundCaps);
    caps->flags = PLAT_DSCAPS_PRIMARYMONO | PLAT_DSCAPS_PRIMARYSTEREO | PLAT_DSCAPS_PRIMARY8BIT |
                  PLAT_DSCAPS_PRIMARY16BIT | PLAT_DSCAPS_EMULDRIVER | PLAT_DSCAPS_SECONDARYMONO |
                  PLAT_DSCAPS_SECONDARYSTEREO | PLAT_DSCAPS_SECONDARY8BIT | PLAT_DSCAPS_SECONDARY16BIT;
    caps->minSecondarySampleRate = PLAT_DSBFREQUENCY_MIN;
    caps->maxSecondarySampleRate = PLAT_DSBFREQUENCY_MAX;
    caps->primaryBuffers = 1;
    // No hardware buffers, 3D or otherwise, unless a test profile has some.
    caps->maxHw3DAllBuffers = caps->freeHw3DAllBuffers = Profile().hw3DBuffers;
    return PLAT_DS_OK;
  }

  u32 AddRef() override { return ++m_refs; }
  u32 Release() override {
    u32 left = --m_refs;
    if (left == 0) delete this;
    return left;
  }

  // Called by a buffer whose last reference went. Once it is off the list under the lock, no mix
  // can reach it.
  void BufferGone(Buffer* b) {
    {
      std::lock_guard<std::recursive_mutex> hold(m_lock);
      m_buffers.erase(std::remove(m_buffers.begin(), m_buffers.end(), b), m_buffers.end());
      if (m_primary == b) m_primary = nullptr;
    }
    // Outside the lock on purpose: this may delete the device and its mutex, and closing SDL's
    // output waits for a callback that itself takes the lock.
    Release();
  }

  u32 Buffers() {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return static_cast<u32>(m_buffers.size());
  }

  // Fills out with frames * 2 samples. The sums are a member, so their memory is reused, and they
  // are used outside the lock too, so one thread at a time may render a device.
  void Render(i16* out, u32 frames) {
    m_sums.assign(static_cast<std::size_t>(frames) * 2, 0.0f);
    {
      std::lock_guard<std::recursive_mutex> hold(m_lock);
      for (Buffer* b : m_buffers) b->MixInto(m_sums.data(), frames);
    }
    // Clamped only after all buffers are summed: 30000 plus 10000 becomes 32767 instead of
    // wrapping negative, and opposite peaks can still cancel.
    for (std::size_t i = 0; i < m_sums.size(); ++i) {
      float v = std::nearbyint(m_sums[i]);
      out[i] = static_cast<i16>(v > 32767.0f ? 32767.0f : v < -32768.0f ? -32768.0f : v);
    }
  }

  Kind GetKind() const { return m_kind; }
  std::recursive_mutex& Mutex() { return m_lock; }

 private:
  // Private, so a device can only go through Release.
  ~Device() override {
    if (m_sdl) SDL_CloseAudioDevice(m_sdl);  // waits for a running callback
  }

  static void SdlCallback(void* self, Uint8* stream, int len) {
    // SDL counts bytes and Render counts frames of 4 bytes: 2048 bytes are 512 frames.
    static_cast<Device*>(self)->Render(reinterpret_cast<i16*>(stream), static_cast<u32>(len) / 4);
  }

  Kind m_kind;
  std::recursive_mutex m_lock;
  std::vector<Buffer*> m_buffers;
  Buffer* m_primary = nullptr;
  std::vector<float> m_sums;
  SDL_AudioDeviceID m_sdl = 0;
  std::atomic<u32> m_refs{1};
};

// The description's format must not be null. It is copied, so the caller's need not last, and the
// data starts as zeros.
Buffer::Buffer(Device* device, const PlatSoundBufferDesc& desc, bool primary)
    : m_device(device),
      m_flags(desc.flags),
      m_primary(primary),
      m_data(desc.bufferBytes, 0),
      m_format(*desc.format),
      m_frequency(desc.format->samplesPerSec) {}

std::recursive_mutex& Buffer::DeviceMutex() { return m_device->Mutex(); }
// Null and mixer devices have no output to open, so they can play at once.
bool Buffer::OwnerOutputOpen() { return m_device->GetKind() != Kind::Sdl || m_device->OpenSdl(); }

u32 Buffer::Release() {
  u32 left = --m_refs;
  if (left == 0) {
    Device* device = m_device;
    // This may delete the device as well, so nothing after it may use the device or its lock.
    device->BufferGone(this);  // out of the mixer's list before it goes
    delete this;
  }
  return left;
}

// Gate for the test hooks: null, foreign buffers and buffers of other device kinds all come out as
// null.
Buffer* AsNull(PlatSoundBuffer* buffer) {
  auto* b = dynamic_cast<Buffer*>(buffer);
  return b && b->Owner()->GetKind() == Kind::Null ? b : nullptr;
}

}  // namespace

// The caller owns the one starting reference and ends it with Release.
PlatSoundDevice* PlatSoundCreateNullDevice() { return new Device(Kind::Null); }
PlatSoundDevice* PlatSoundCreateMixerDevice() { return new Device(Kind::Mixer); }

i32 PlatSoundCreateDevice(PlatSoundDevice** out) {
  if (!out) return PLAT_DSERR_INVALIDPARAM;
  *out = nullptr;
  // A profile without a device fails here before the headless check, so the failure can be tested
  // in either mode.
  if (Profile().noDevice) return PLAT_DSERR_NODRIVER;
  if (PlatLayerIsHeadless()) {
    *out = Profile().mixerDevice ? PlatSoundCreateMixerDevice() : PlatSoundCreateNullDevice();
    return PLAT_DS_OK;
  }
  // SDL's audio must be there; its output opens with the first play.
  if (!SdlAudioStart()) return PLAT_DSERR_NODRIVER;
  *out = new Device(Kind::Sdl);
  return PLAT_DS_OK;
}

const char* PlatSoundDeviceKind(PlatSoundDevice* device) {
  auto* d = dynamic_cast<Device*>(device);
  if (!d) return "";
  return d->GetKind() == Kind::Null ? "null" : d->GetKind() == Kind::Sdl ? "sdl" : "mixer";
}

const char* PlatSoundDriverName() {
  SdlAudio& a = TheSdlAudio();
  std::lock_guard<std::mutex> hold(a.lock);
  // SDL is asked only while its audio is up, with the lock held so a restart cannot happen during
  // the question.
  const char* name = a.up ? SDL_GetCurrentAudioDriver() : nullptr;
  return name ? name : "";
}

i32 PlatSoundEnumerate(PlatSoundEnumCallback callback, void* context) {
  if (!callback) return PLAT_DSERR_INVALIDPARAM;
  static const u8 kGuid[16] = {0x56, 0x51, 0x4D, 0x49, 0x58, 0x45, 0x52, 0x30,
                               0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01};
  // The callback runs on this copy with no lock held, so it may itself call the profile functions.
  // It is called exactly once.
  const PlatSoundProfile profile = Profile();
  callback(kGuid, profile.description ? profile.description : "", profile.module ? profile.module : "", context);
  return PLAT_DS_OK;
}

// Null removes the profile. Either way the write log starts empty, so a test reads only its own
// writes.
void PlatSoundSetProfile(const PlatSoundProfile* profile) {
  std::lock_guard<std::mutex> hold(gProfileLock);
  gHasProfile = profile != nullptr;
  gProfile = profile ? *profile : PlatSoundProfile{};
  gWrites.clear();
}

const char* PlatSoundWindowsFolder() {
  std::lock_guard<std::mutex> hold(gProfileLock);
  return gHasProfile ? gProfile.windowsFolder : nullptr;
}

u32 PlatSoundProfileWriteCount() {
  std::lock_guard<std::mutex> hold(gProfileLock);
  return static_cast<u32>(gWrites.size());
}

// An index past the end gives a default entry, not an error.
PlatSoundPropertyWrite PlatSoundProfileWrite(u32 index) {
  std::lock_guard<std::mutex> hold(gProfileLock);
  return index < gWrites.size() ? gWrites[index] : PlatSoundPropertyWrite{};
}

bool PlatSoundMixerRender(PlatSoundDevice* device, i16* stereo, u32 frames) {
  auto* d = dynamic_cast<Device*>(device);
  // Only a mixer device is accepted: an SDL device is rendered by its own thread. A null output is
  // allowed when no frames are asked for.
  if (!d || d->GetKind() != Kind::Mixer || (!stereo && frames)) return false;
  d->Render(stereo, frames);
  return true;
}

// True means the buffer belongs to a null device, not that it moved: a stopped one stays where it
// is.
bool PlatSoundNullAdvance(PlatSoundBuffer* buffer, u32 bytes) {
  Buffer* b = AsNull(buffer);
  if (!b) return false;
  b->Advance(bytes);
  return true;
}

bool PlatSoundNullPeek(PlatSoundBuffer* buffer, u32 offset, void* out, u32 size) {
  Buffer* b = AsNull(buffer);
  return b && out && b->Peek(offset, out, size);
}

bool PlatSoundNullLose(PlatSoundBuffer* buffer, u32 restoreFailures, i32 failure) {
  Buffer* b = AsNull(buffer);
  if (!b) return false;
  b->Lose(restoreFailures, failure);
  return true;
}

// The primary buffer counts too while it exists. Other devices, or null, give 0.
u32 PlatSoundNullBufferCount(PlatSoundDevice* device) {
  auto* d = dynamic_cast<Device*>(device);
  return d && d->GetKind() == Kind::Null ? d->Buffers() : 0;
}
