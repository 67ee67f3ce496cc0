#include "Platform/PlatSound.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

class NullDevice;

class NullBuffer final : public PlatSoundBuffer {
 public:
  NullBuffer(NullDevice* device, const PlatSoundBufferDesc& desc);

  i32 GetCurrentPosition(u32* play, u32* write) override {
    std::lock_guard<std::mutex> hold(m_lock);
    if (play) *play = m_play;
    if (write) *write = m_play;
    return PLAT_DS_OK;
  }

  i32 Lock(u32 offset, u32 bytes, void** part1, u32* size1, void** part2, u32* size2, u32 flags) override {
    if (!part1 || !size1) return PLAT_DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> hold(m_lock);
    u32 size = static_cast<u32>(m_data.size());
    if (flags & PLAT_DSBLOCK_ENTIREBUFFER) {
      offset = 0;
      bytes = size;
    }
    if (offset >= size || bytes == 0 || bytes > size) return PLAT_DSERR_INVALIDPARAM;
    u32 first = bytes < size - offset ? bytes : size - offset;
    *part1 = m_data.data() + offset;
    *size1 = first;
    if (part2) *part2 = first < bytes ? m_data.data() : nullptr;
    if (size2) *size2 = bytes - first;
    return PLAT_DS_OK;
  }

  i32 Unlock(void*, u32, void*, u32) override { return PLAT_DS_OK; }

  i32 Play(u32, u32, u32 flags) override {
    std::lock_guard<std::mutex> hold(m_lock);
    m_playing = true;
    m_looping = (flags & PLAT_DSBPLAY_LOOPING) != 0;
    return PLAT_DS_OK;
  }

  i32 SetCurrentPosition(u32 position) override {
    std::lock_guard<std::mutex> hold(m_lock);
    if (position >= m_data.size()) return PLAT_DSERR_INVALIDPARAM;
    m_play = position;
    return PLAT_DS_OK;
  }

  i32 Stop() override {
    std::lock_guard<std::mutex> hold(m_lock);
    m_playing = false;
    return PLAT_DS_OK;
  }

  i32 SetVolume(i32 volume) override {
    if (!(m_flags & PLAT_DSBCAPS_CTRLVOLUME)) return PLAT_DSERR_CONTROLUNAVAIL;
    if (volume < PLAT_DSBVOLUME_MIN || volume > PLAT_DSBVOLUME_MAX) return PLAT_DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> hold(m_lock);
    m_volume = volume;
    return PLAT_DS_OK;
  }

  i32 SetPan(i32 pan) override {
    if (!(m_flags & PLAT_DSBCAPS_CTRLPAN)) return PLAT_DSERR_CONTROLUNAVAIL;
    if (pan < PLAT_DSBPAN_LEFT || pan > PLAT_DSBPAN_RIGHT) return PLAT_DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> hold(m_lock);
    m_pan = pan;
    return PLAT_DS_OK;
  }

  i32 GetVolume(i32* volume) override {
    if (!volume) return PLAT_DSERR_INVALIDPARAM;
    if (!(m_flags & PLAT_DSBCAPS_CTRLVOLUME)) return PLAT_DSERR_CONTROLUNAVAIL;
    std::lock_guard<std::mutex> hold(m_lock);
    *volume = m_volume;
    return PLAT_DS_OK;
  }

  i32 GetPan(i32* pan) override {
    if (!pan) return PLAT_DSERR_INVALIDPARAM;
    if (!(m_flags & PLAT_DSBCAPS_CTRLPAN)) return PLAT_DSERR_CONTROLUNAVAIL;
    std::lock_guard<std::mutex> hold(m_lock);
    *pan = m_pan;
    return PLAT_DS_OK;
  }

  i32 GetStatus(u32* status) override {
    if (!status) return PLAT_DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> hold(m_lock);
    *status = (m_playing ? u32{PLAT_DSBSTATUS_PLAYING} : 0u) | (m_playing && m_looping ? u32{PLAT_DSBSTATUS_LOOPING} : 0u);
    return PLAT_DS_OK;
  }

  u32 AddRef() override { return ++m_refs; }
  u32 Release() override;

  void Advance(u32 bytes) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_playing) return;
    u64 size = m_data.size();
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
    std::lock_guard<std::mutex> hold(m_lock);
    if (offset > m_data.size() || size > m_data.size() - offset) return false;
    std::memcpy(out, m_data.data() + offset, size);
    return true;
  }

  NullDevice* Device() const { return m_device; }

 private:
  NullDevice* m_device;
  u32 m_flags;
  std::mutex m_lock;
  std::vector<u8> m_data;
  u32 m_play = 0;
  bool m_playing = false;
  bool m_looping = false;
  i32 m_volume = 0;
  i32 m_pan = 0;
  std::atomic<u32> m_refs{1};
};

class NullDevice final : public PlatSoundDevice {
 public:
  i32 CreateSoundBuffer(const PlatSoundBufferDesc* desc, PlatSoundBuffer** out) override {
    if (!out) return PLAT_DSERR_INVALIDPARAM;
    *out = nullptr;
    if (!desc || desc->bufferBytes == 0 || !desc->format) return PLAT_DSERR_INVALIDPARAM;
    const PlatWaveFormat& f = *desc->format;
    if (f.formatTag != PLAT_WAVE_FORMAT_PCM || f.channels == 0 || f.blockAlign == 0 ||
        (f.bitsPerSample != 8 && f.bitsPerSample != 16))
      return PLAT_DSERR_BADFORMAT;
    AddRef();  // each buffer keeps its device
    ++m_buffers;
    *out = new NullBuffer(this, *desc);
    return PLAT_DS_OK;
  }
  u32 AddRef() override { return ++m_refs; }
  u32 Release() override {
    u32 left = --m_refs;
    if (left == 0) delete this;
    return left;
  }
  void BufferGone() {
    --m_buffers;
    Release();
  }
  u32 Buffers() const { return m_buffers.load(); }

 private:
  std::atomic<u32> m_refs{1};
  std::atomic<u32> m_buffers{0};
};

NullBuffer::NullBuffer(NullDevice* device, const PlatSoundBufferDesc& desc)
    : m_device(device), m_flags(desc.flags), m_data(desc.bufferBytes, 0) {}

u32 NullBuffer::Release() {
  u32 left = --m_refs;
  if (left == 0) {
    NullDevice* device = m_device;
    delete this;
    device->BufferGone();
  }
  return left;
}

NullBuffer* AsNull(PlatSoundBuffer* buffer) { return dynamic_cast<NullBuffer*>(buffer); }

}  // namespace

PlatSoundDevice* PlatSoundCreateNullDevice() { return new NullDevice; }

bool PlatSoundNullAdvance(PlatSoundBuffer* buffer, u32 bytes) {
  NullBuffer* b = AsNull(buffer);
  if (!b) return false;
  b->Advance(bytes);
  return true;
}

bool PlatSoundNullPeek(PlatSoundBuffer* buffer, u32 offset, void* out, u32 size) {
  NullBuffer* b = AsNull(buffer);
  return b && out && b->Peek(offset, out, size);
}

u32 PlatSoundNullBufferCount(PlatSoundDevice* device) {
  auto* d = dynamic_cast<NullDevice*>(device);
  return d ? d->Buffers() : 0;
}
