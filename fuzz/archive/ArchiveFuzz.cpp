// Opens arbitrary bytes as an archive and reads every entry it can name: the
// files "(names)" lists, the special files and a few fixed names, whole, in
// small pieces and after seeks, in the caller's thread or through the read
// worker; streams what looks like a WAVE, stepping the worker itself so that
// every run of an input takes the same path; and checks both signatures.
// Nothing may crash, hang or read outside what it was given.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/PlatFile.h"
#include "Platform/PlatResource.h"
#include "Platform/PlatSound.h"
#include "Tessel/KArchiveConfig.h"
#include "Tessel/KCoreOptions.h"
#include "Tessel/KErr.h"
#include "Tessel/KFile.h"
#include "Tessel/KFileInternal.h"
#include "Tessel/KSign.h"
#include "fuzz/FuzzRoot.h"

namespace {

// Reads are bounded so that a huge declared size costs nothing.
constexpr u32 kReadLimit = 1 << 20;
constexpr u32 kAudioChunk = 4096;

PlatSoundDevice* gSound = nullptr;

const char* const kFixedNames[] = {
    KARCHIVE_ATTRIBUTES_NAME, KARCHIVE_SIGNATURE_NAME, "a.bin", "Data\\x.txt", "Sfx\\tune.wav", "empty",
};

const std::string& Path() {
  static const std::string path = FuzzRoot() + "/archive.yaq";
  return path;
}

void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  KFileSetIoErrorMode(KFILE_IO_STOP, nullptr);
  u32 chunk = kAudioChunk;
  KSetOption(KOPT_AUDIO_BUFFER_SIZE, &chunk, 4);
  gSound = PlatSoundCreateNullDevice();
  KFileSetSoundObject(gSound);
  // A weak-signature key, so the weak check runs to its end (512 bits, exponent 3).
  std::vector<u8> blob(20 + 64, 0x5B);
  const u8 head[20] = {0x06, 0x02, 0, 0, 0x00, 0x24, 0, 0, 'R', 'S', 'A', '1', 0x00, 0x02, 0, 0, 3, 0, 0, 0};
  std::memcpy(blob.data(), head, 20);
  blob.back() = 0xC5;
  PlatResourceAdd(KSIGN_WEAK_RESOURCE_TYPE, KSIGN_WEAK_RESOURCE_NAME, blob.data(), static_cast<u32>(blob.size()));
}

// Plays the file through a ring of our own with the worker held: each step
// serves what the pump queued, then the play cursor moves on, through the
// prefill, the refills, the silent tail and the end (or round again, looping).
// The choice bits pick sector-aligned reads, the ring's size, looping and a
// start offset.
void Stream(HKFILE f, u32 choice) {
  const u32 align = choice & 1;
  KSetOption(KOPT_ALIGN_AUDIO_READS, &align, 4);
  const u32 ringSize = kAudioChunk * (2 + ((choice >> 1) & 3));
  PlatWaveFormat format{1, 1, 22050, 44100, 2, 16};
  PlatSoundBufferDesc desc{PLAT_DSBCAPS_CTRLVOLUME | PLAT_DSBCAPS_CTRLPAN, ringSize, &format};
  PlatSoundBuffer* ring = nullptr;
  if (gSound->CreateSoundBuffer(&desc, &ring) != PLAT_DS_OK || !ring) std::abort();
  KFileHoldWorker(true);
  const u32 flags = (choice & 8) ? u32{KFILE_STREAM_LOOP} : 0u;
  const u32 start = (choice & 16) ? 1000 + choice * 37 : 0;
  if (KFileOpenAudioStream(f, ringSize, flags, start, KFILE_VOLUME_UNSET, KFILE_VOLUME_UNSET, ring)) {
    for (u32 step = 0; step < 48; ++step) {
      for (int served = 0; served < 64 && KFileWorkerStep(); ++served) {
      }
      u32 played = 0, dataSize = 0;
      if (!KFileGetAudioStreamPosition(f, &played, &dataSize)) break;
      if (played > dataSize) std::abort();
      PlatSoundNullAdvance(ring, kAudioChunk / 2 + step * 997 % kAudioChunk);
    }
    KFileCloseAudioStreams(f);
  }
  KFileHoldWorker(false);
  ring->Release();
}

void ReadEntry(HKARCHIVE a, const std::string& name, u32 choice) {
  HKFILE f = nullptr;
  if (KFileOpenFileEx(a, name.c_str(), 0, &f) != KFILE_IN_ARCHIVE) return;
  u32 size = KFileGetFileSize(f, nullptr);
  static std::vector<u8> buf(65536);
  // Whole, in big pieces.
  u32 total = 0, got = 0;
  bool wave = false;
  while (total < kReadLimit && KFileReadFile(f, buf.data(), static_cast<u32>(buf.size()), &got, nullptr)) {
    if (total == 0) wave = std::memcmp(buf.data(), "RIFF", 4) == 0;
    total += got;
  }
  if (total == 0 && got >= 4) wave = std::memcmp(buf.data(), "RIFF", 4) == 0;
  total += got;
  if (total > size) std::abort();
  // Small pieces from a sector's middle, and a seek from the end.
  KFileSetFilePointer(f, 700, nullptr, 0);
  for (int i = 0; i < 8; ++i)
    if (!KFileReadFile(f, buf.data(), 333, &got, nullptr)) break;
  KFileSetFilePointer(f, -5000, nullptr, 2);
  KFileReadFile(f, buf.data(), 6000, &got, nullptr);
  if (got > 6000) std::abort();
  KFileGetFileCrc(f);
  if (wave) Stream(f, choice);
  KFileCloseFile(f);
}

std::vector<std::string> NamesOf(HKARCHIVE a) {
  std::vector<std::string> names;
  HKFILE f = nullptr;
  if (KFileOpenFileEx(a, KARCHIVE_NAMES_NAME, 0, &f) != KFILE_IN_ARCHIVE) return names;
  std::vector<char> text(16384);
  u32 got = 0;
  KFileReadFile(f, text.data(), static_cast<u32>(text.size()), &got, nullptr);
  KFileCloseFile(f);
  std::string cur;
  for (u32 i = 0; i < got && names.size() < 64; ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n' || c == 0) {
      if (!cur.empty()) names.push_back(cur);
      cur.clear();
    } else if (cur.size() < 300) {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) names.push_back(cur);
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (4u << 20)) return 0;
  Setup();
  {
    PlatFile* out = PlatFileOpen(Path().c_str(), PLAT_FILE_WRITE | PLAT_FILE_CREATE | PLAT_FILE_TRUNCATE);
    if (!out) return 0;
    bool ok = size == 0 || PlatFileWrite(out, data, static_cast<u32>(size));
    PlatFileClose(out);
    if (!ok) return 0;
  }
  // The low bits of the size pick the road reads take.
  u32 flags = (size & 1) ? u32{KFILE_ARCHIVE_WORKER_READS} : 0u;
  KFileSetDataChunkSize((size & 2) ? 4096 : 131072);
  HKARCHIVE a = nullptr;
  if (KFileOpenArchive(Path().c_str(), 0, flags, &a)) {
    std::vector<std::string> names = NamesOf(a);
    for (const char* n : kFixedNames) names.push_back(n);
    for (const std::string& n : names) ReadEntry(a, n, static_cast<u32>(size >> 2));
    u32 result = 0;
    KFileVerifyArchiveSignature(a, &result, nullptr, 0, nullptr, 0);
    KFileAuthenticateArchive(a, &result);
    KFileCloseArchive(a);
  }
  return 0;
}
