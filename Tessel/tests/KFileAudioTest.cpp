// Audio streams on the null sound device: the ring is prefilled and starts
// playing, is refilled chunk by chunk as the test moves the play position,
// reports how far playback has come, and stops at the end of the data.
#include <gtest/gtest.h>

#include <cstring>

#include "KArchiveFixture.h"
#include "Platform/PlatSound.h"
#include "Platform/PlatThread.h"
#include "Platform/PlatTime.h"
#include "Tessel/KCoreOptions.h"
#include "Tessel/KErr.h"
#include "Tessel/KFile.h"
#include "Tessel/KFileInternal.h"
#include "Tessel/KMem.h"

using namespace karchivetest;

namespace {

constexpr u32 kChunk = 16384;
constexpr u32 kNoStream = 0x85100072;

Bytes Wave(const Bytes& samples, u16 bits = 16, bool listChunk = true) {
  Bytes w;
  auto add = [&](const char* four) {
    for (int i = 0; i < 4; ++i) w.push_back(static_cast<u8>(four[i]));
  };
  auto add32 = [&](u32 v) {
    for (int i = 0; i < 4; ++i) w.push_back(static_cast<u8>(v >> (8 * i)));
  };
  auto add16 = [&](u32 v) {
    w.push_back(static_cast<u8>(v));
    w.push_back(static_cast<u8>(v >> 8));
  };
  add("RIFF");
  add32(0);
  add("WAVE");
  if (listChunk) {
    add("LIST");
    add32(6);
    add("INFO");
    w.push_back('a');
    w.push_back('b');
  }
  add("fmt ");
  add32(16);
  add16(1);
  add16(1);
  add32(22050);
  add32(22050 * bits / 8);
  add16(bits / 8);
  add16(bits);
  add("data");
  add32(static_cast<u32>(samples.size()));
  w.insert(w.end(), samples.begin(), samples.end());
  Put32(w, 4, static_cast<u32>(w.size() - 8));
  return w;
}

// Waits up to five seconds for a condition the worker makes true.
template <typename F>
bool Eventually(F condition) {
  for (u64 start = PlatMonotonicMs(); PlatMonotonicMs() - start < 5000; PlatSleep(2))
    if (condition()) return true;
  return condition();
}

class AudioStream : public ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    u32 chunk = kChunk;
    ASSERT_TRUE(KSetOption(KOPT_AUDIO_BUFFER_SIZE, &chunk, 4));
    m_device = PlatSoundCreateNullDevice();
    ASSERT_TRUE(KFileSetSoundObject(m_device));
  }
  void TearDown() override {
    KFileStopAudioStreams();
    ArchiveTest::TearDown();
    EXPECT_EQ(PlatSoundNullBufferCount(m_device), 0u);
    m_device->Release();
  }
  HKFILE OpenWave(const Bytes& samples, yaq::Compression packing = yaq::Compression::Zlib) {
    yaq::PackOptions options;
    options.compression = packing;
    std::string path = Pack(m_dir, "sound.yaq", {File("Sfx\\tune.wav", Wave(samples)), File("Sfx\\not.wav", Bytes(64, 1))},
                            options);
    EXPECT_TRUE(KFileOpenArchive(path.c_str(), 0, 0, &m_archive));
    HKFILE f = nullptr;
    EXPECT_EQ(KFileOpenFileEx(m_archive, "Sfx\\tune.wav", 0, &f), KFILE_IN_ARCHIVE);
    return f;
  }
  // The stream's own buffer, made on the device: the caller hands in its own.
  PlatSoundBuffer* MakeBuffer(u32 size) {
    PlatWaveFormat format{1, 1, 22050, 44100, 2, 16};
    PlatSoundBufferDesc desc{PLAT_DSBCAPS_CTRLVOLUME | PLAT_DSBCAPS_CTRLPAN, size, &format};
    PlatSoundBuffer* b = nullptr;
    EXPECT_EQ(m_device->CreateSoundBuffer(&desc, &b), PLAT_DS_OK);
    return b;
  }
  static bool Playing(PlatSoundBuffer* b) {
    u32 status = 0;
    return b->GetStatus(&status) == PLAT_DS_OK && (status & PLAT_DSBSTATUS_PLAYING);
  }
  static Bytes Ring(PlatSoundBuffer* b, u32 offset, u32 size) {
    Bytes out(size);
    EXPECT_TRUE(PlatSoundNullPeek(b, offset, out.data(), size));
    return out;
  }
  static u32 Played(HKFILE f) {
    u32 played = 0, size = 0;
    return KFileGetAudioStreamPosition(f, &played, &size) ? played : 0xFFFFFFFF;
  }
  PlatSoundDevice* m_device = nullptr;
  HKARCHIVE m_archive = nullptr;
};

TEST_F(AudioStream, PlaysThroughRefillsAndFinishes) {
  const Bytes samples = Pattern(100000, 1);
  HKFILE f = OpenWave(samples);
  PlatSoundBuffer* ring = MakeBuffer(4 * kChunk);
  ASSERT_TRUE(KFileOpenAudioStream(f, 4 * kChunk, 0, 0, KFILE_VOLUME_UNSET, KFILE_VOLUME_UNSET, ring));
  ASSERT_TRUE(Eventually([&] { return Playing(ring); }));
  EXPECT_EQ(Ring(ring, 0, 4 * kChunk), Bytes(samples.begin(), samples.begin() + 4 * kChunk));
  EXPECT_EQ(Played(f), 0u);
  ASSERT_TRUE(PlatSoundNullAdvance(ring, 10000));
  EXPECT_EQ(Played(f), 10000u);

  // Each chunk played is refilled with the data that follows the ring.
  ASSERT_TRUE(PlatSoundNullAdvance(ring, kChunk - 10000));
  for (u32 k = 4; k < 7; ++k) {
    u32 slot = (k % 4) * kChunk;
    u32 from = k * kChunk, n = std::min<u32>(kChunk, 100000 - from);
    Bytes want(samples.begin() + from, samples.begin() + from + n);
    want.resize(kChunk, 0);  // a short last piece is padded with silence
    ASSERT_TRUE(Eventually([&] { return Ring(ring, slot, kChunk) == want; })) << "chunk " << k;
    EXPECT_EQ(Played(f), (k - 3) * kChunk);
    ASSERT_TRUE(PlatSoundNullAdvance(ring, kChunk));
  }
  // The tail: the position follows the cursor to the end of the data, then the stream ends.
  for (u32 step = 0; step < 2; ++step) {
    ASSERT_TRUE(Eventually([&] { return Played(f) == (4 + step) * kChunk; })) << Played(f);
    ASSERT_TRUE(PlatSoundNullAdvance(ring, kChunk));
  }
  EXPECT_EQ(Played(f), 6 * kChunk);
  ASSERT_TRUE(PlatSoundNullAdvance(ring, 100000 - 6 * kChunk));
  ASSERT_TRUE(Eventually([&] { return Played(f) == 0xFFFFFFFF; }));
  EXPECT_EQ(KErrGetLastError(), kNoStream);
  EXPECT_FALSE(Playing(ring));
  KFileCloseAudioStreams(f);
  KFileCloseFile(f);
  ring->Release();
}

TEST_F(AudioStream, ShortSoundStartsOnceItIsInTheBuffer) {
  const Bytes samples = Pattern(10000, 2);
  HKFILE f = OpenWave(samples, yaq::Compression::None);
  ASSERT_TRUE(KFileOpenAudioStreamSimple(f, 65536, 0));
  // The stream made its own buffer: reach it through the device only by playing it out.
  u32 played = 1, size = 0;
  ASSERT_TRUE(Eventually([&] { return KFileGetAudioStreamPosition(f, &played, &size) && played == 0 && size == 10000; }));
  KFileCloseAudioStreams(f);
  EXPECT_FALSE(KFileGetAudioStreamPosition(f, &played, &size));
  EXPECT_EQ(KErrGetLastError(), kNoStream);

  PlatSoundBuffer* ring = MakeBuffer(65536);
  ASSERT_TRUE(KFileOpenAudioStream(f, 65536, 0, 0, 0, 0, ring));
  ASSERT_TRUE(Eventually([&] { return Playing(ring); }));
  Bytes want = samples;
  want.resize(kChunk, 0);
  EXPECT_EQ(Ring(ring, 0, kChunk), want);
  ASSERT_TRUE(PlatSoundNullAdvance(ring, 10000));
  ASSERT_TRUE(Eventually([&] { return Played(f) == 0xFFFFFFFF; }));
  EXPECT_FALSE(Playing(ring));
  KFileCloseAudioStreams(f);
  KFileCloseFile(f);
  ring->Release();
}

TEST_F(AudioStream, StartOffsetAndLooping) {
  const Bytes samples = Pattern(20000, 3);
  HKFILE f = OpenWave(samples);
  PlatSoundBuffer* ring = MakeBuffer(2 * kChunk);
  // 45000 is taken modulo the data size: playback starts 5000 bytes in.
  ASSERT_TRUE(KFileOpenAudioStream(f, 2 * kChunk, KFILE_STREAM_LOOP, 45000, KFILE_VOLUME_UNSET, KFILE_VOLUME_UNSET, ring));
  ASSERT_TRUE(Eventually([&] { return Playing(ring); }));
  EXPECT_EQ(Ring(ring, 0, 100), Bytes(samples.begin() + 5000, samples.begin() + 5100));
  EXPECT_EQ(Played(f), 5000u);
  // Round and round: it keeps playing and its position stays inside the data.
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(PlatSoundNullAdvance(ring, kChunk / 2));
    PlatSleep(20);
    u32 p = Played(f);
    EXPECT_LT(p, 20000u);
    EXPECT_TRUE(Playing(ring));
  }
  KFileCloseAudioStreams(f);
  KFileCloseFile(f);
  ring->Release();
}

// With sector-aligned reads the prefill's first piece ends on a sector end of
// the archive; the prefill fills the ring's slots and no more, playback starts
// once it is in, and the slot played first is refilled with the data after it.
TEST_F(AudioStream, SectorAlignedReadsFillTheRingAndReadOn) {
  struct Case {
    const char* what;
    u32 ringChunks;
    u32 dataSize;
    u32 start;
  };
  const Case cases[] = {
      {"two-slot ring", 2, 100000, 0},
      {"four-slot ring, start offset", 4, 150000, 5000},
      {"start just before a sector end", 2, 100000, 4096 - 58 - 10},
  };
  const u32 on = 1, off = 0;
  ASSERT_TRUE(KSetOption(KOPT_ALIGN_AUDIO_READS, &on, 4));
  // Own pages for every block: a write past the slot array faults at once.
  KMemSetDebugFlags(KMEM_DEBUG_PROTECT, KMEM_DEBUG_PROTECT);
  constexpr u32 kDataAt = 58;  // where Wave() puts the samples in the file
  constexpr u32 kSector = 4096;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes samples = Pattern(c.dataSize, c.dataSize);
    HKFILE f = OpenWave(samples, yaq::Compression::None);
    const u32 size = c.ringChunks * kChunk;
    PlatSoundBuffer* ring = MakeBuffer(size);
    ASSERT_TRUE(KFileOpenAudioStream(f, size, 0, c.start, KFILE_VOLUME_UNSET, KFILE_VOLUME_UNSET, ring));
    ASSERT_TRUE(Eventually([&] { return Playing(ring); }));
    // Slot 0 holds the data up to the first sector end, then silence; the
    // other slots one chunk of data each.
    const u32 first = (kDataAt + c.start + kChunk) / kSector * kSector - (kDataAt + c.start);
    ASSERT_LT(first, kChunk);
    Bytes want(samples.begin() + c.start, samples.begin() + c.start + first);
    want.resize(kChunk, 0);
    EXPECT_EQ(Ring(ring, 0, kChunk), want);
    u32 next = c.start + first;
    for (u32 k = 1; k < c.ringChunks; ++k, next += kChunk)
      EXPECT_EQ(Ring(ring, k * kChunk, kChunk), Bytes(samples.begin() + next, samples.begin() + next + kChunk)) << k;
    EXPECT_EQ(Played(f), c.start);
    // Slot 0 played: it is refilled with the chunk that follows the last slot.
    ASSERT_TRUE(PlatSoundNullAdvance(ring, kChunk));
    Bytes after(samples.begin() + next, samples.begin() + next + kChunk);
    ASSERT_TRUE(Eventually([&] { return Ring(ring, 0, kChunk) == after; }));
    EXPECT_EQ(Played(f), c.start + first);
    KFileCloseAudioStreams(f);
    KFileCloseFile(f);
    KFileCloseArchive(m_archive);
    ring->Release();
  }
  KMemSetDebugFlags(0, KMEM_DEBUG_PROTECT);
  ASSERT_TRUE(KSetOption(KOPT_ALIGN_AUDIO_READS, &off, 4));
}

// The worker held and stepped here, so the ring holds exactly what the
// steps queued: a looping stream whose play cursor sits in the silence after
// the data's last bytes is at the data's start, never at its end.
TEST_F(AudioStream, LoopingPositionStaysInsideTheDataStepByStep) {
  const Bytes samples = Pattern(20000, 7);
  HKFILE f = OpenWave(samples);
  PlatSoundBuffer* ring = MakeBuffer(2 * kChunk);
  KFileHoldWorker(true);
  ASSERT_TRUE(KFileOpenAudioStream(f, 2 * kChunk, KFILE_STREAM_LOOP, 0, KFILE_VOLUME_UNSET, KFILE_VOLUME_UNSET, ring));
  int served = 0;
  while (served < 10 && KFileWorkerStep()) ++served;
  EXPECT_EQ(served, 2);  // the prefill: a whole chunk, then the last 3616 bytes
  ASSERT_TRUE(Playing(ring));
  EXPECT_EQ(Ring(ring, kChunk, 20000 - kChunk), Bytes(samples.begin() + kChunk, samples.end()));
  ASSERT_TRUE(PlatSoundNullAdvance(ring, kChunk + 1000));
  EXPECT_EQ(Played(f), kChunk + 1000);
  ASSERT_TRUE(PlatSoundNullAdvance(ring, 7000));  // past the data's last byte, in the silence
  EXPECT_EQ(Played(f), 0u);
  KFileCloseAudioStreams(f);
  KFileHoldWorker(false);
  KFileCloseFile(f);
  ring->Release();
}

TEST_F(AudioStream, VolumeAndPan) {
  HKFILE f = OpenWave(Pattern(50000, 4));
  PlatSoundBuffer* ring = MakeBuffer(65536);
  ASSERT_TRUE(KFileOpenAudioStream(f, 65536, 0, 0, -500, 300, ring));
  i32 v = 0, p = 0;
  EXPECT_TRUE(KFileGetAudioStreamVolume(f, &v, &p));
  EXPECT_EQ(v, -500);
  EXPECT_EQ(p, 300);
  EXPECT_TRUE(KFileSetAudioStreamVolume(f, -1200, KFILE_VOLUME_UNSET));
  ring->GetVolume(&v);
  ring->GetPan(&p);
  EXPECT_EQ(v, -1200);
  EXPECT_EQ(p, 300);
  KFileCloseAudioStreams(f);
  KFileCloseFile(f);
  ring->Release();
}

TEST_F(AudioStream, RefusedStreams) {
  HKFILE f = OpenWave(Pattern(5000, 5));
  EXPECT_FALSE(KFileOpenAudioStream(f, 0, 0, 0, 0, 0, nullptr));
  EXPECT_EQ(KErrGetLastError(), 87u);
  HKFILE notWave = nullptr;
  ASSERT_EQ(KFileOpenFileEx(m_archive, "Sfx\\not.wav", 0, &notWave), KFILE_IN_ARCHIVE);
  EXPECT_FALSE(KFileOpenAudioStreamSimple(notWave, 65536, 0));
  EXPECT_EQ(KErrGetLastError(), 13u);
  KFileCloseFile(notWave);

  vqtest::WriteText(m_dir / "loose.wav", std::string(100, 'x'));
  HKFILE loose = nullptr;
  ASSERT_EQ(KFileOpenFileEx(nullptr, (m_dir / "loose.wav").c_str(), KFILE_SEARCH_PATH, &loose), KFILE_ON_DISK);
  EXPECT_FALSE(KFileOpenAudioStreamSimple(loose, 65536, 0));
  EXPECT_EQ(KErrGetLastError(), 0x8510006Fu);
  EXPECT_FALSE(KFileOpenAudioStreamSimple(loose, 65536, KFILE_STREAM_LOOSE_OK));
  EXPECT_EQ(KErrGetLastError(), 13u);  // allowed now, but no WAVE
  KFileCloseFile(loose);

  EXPECT_TRUE(KFileStopAudioStreams());  // forgets the sound object
  EXPECT_FALSE(KFileOpenAudioStreamSimple(f, 65536, 0));
  EXPECT_EQ(KErrGetLastError(), 0x85100071u);
  EXPECT_FALSE(KFileSetSoundObject(nullptr));
  EXPECT_EQ(KErrGetLastError(), 87u);
  KFileCloseFile(f);
}

TEST_F(AudioStream, StoppingAllStreamsFreesTheirBuffers) {
  HKFILE a = OpenWave(Pattern(80000, 6));
  ASSERT_TRUE(KFileOpenAudioStreamSimple(a, 65536, 0));
  u32 played = 0, size = 0;
  ASSERT_TRUE(Eventually([&] { return KFileGetAudioStreamPosition(a, &played, &size); }));
  EXPECT_EQ(PlatSoundNullBufferCount(m_device), 1u);
  EXPECT_TRUE(KFileStopAudioStreams());
  EXPECT_EQ(PlatSoundNullBufferCount(m_device), 0u);
  EXPECT_FALSE(KFileGetAudioStreamPosition(a, &played, &size));
  KFileCloseFile(a);
}

}  // namespace
