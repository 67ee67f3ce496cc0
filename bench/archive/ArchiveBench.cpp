// Reading whole files out of an archive through KFile against the plain work
// underneath: a zlib-packed file against zlib's uncompress of the very same
// stored sectors, and a stored file against read() of the same bytes from the
// page cache. Both in the caller's thread (read mode 0) and through the read
// worker (read mode 1). The worker figures are meant to be taken on two cores
// (taskset -c A,B), as the game runs them. And many small files opened, read
// and closed one after another against pread of their stored sectors and
// uncompress, which shows what each open and close costs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Platform/PlatFile.h"
#include "Platform/PlatFolders.h"
#include "Platform/PlatProcess.h"
#include "Tessel/KFile.h"
#include "tools/yaq/YaqArchive.h"

namespace {

using Bytes = std::vector<u8>;
constexpr u32 kSize = 8 << 20;
constexpr u32 kSector = 4096;

// Text, records and low-entropy noise: what data archives hold.
Bytes MixedData() {
  std::mt19937 rng(3);
  static const char* kWords[] = {"the", "sword", "of", "ancient", "kings", "lies", "beneath", "a", "tower", "where",
                                 "shadow", "walks", "and", "fire", "burns", "cold"};
  Bytes d;
  while (d.size() < kSize / 2) {
    const char* w = kWords[rng() % 16];
    d.insert(d.end(), w, w + std::strlen(w));
    d.push_back(rng() % 12 ? ' ' : '\t');
  }
  while (d.size() < kSize * 7 / 8)
    for (int i = 0; i < 24; ++i) d.push_back(static_cast<u8>(i < 8 ? i : (rng() % 4 == 0 ? rng() : 0)));
  while (d.size() < kSize) d.push_back(static_cast<u8>(rng() % 16));
  d.resize(kSize);
  return d;
}

struct Fixture {
  std::string folder, zlibPath, storedPath;
  Bytes plain;
  std::vector<Bytes> sectors;  // the zlib streams as the archive stores them, mask byte dropped
  u64 storedAt = 0;            // where the stored file's bytes lie in its archive

  Fixture() : plain(MixedData()) {
    folder = PlatGetFolder(PLAT_FOLDER_TEMP) + "/vq_archive_bench_" + std::to_string(PlatGetProcessId());
    PlatMakeDirs(folder.c_str());
    zlibPath = folder + "/zlib.yaq";
    storedPath = folder + "/stored.yaq";
    yaq::SourceFile f;
    f.name = "Data\\big.bin";
    f.data = plain;
    std::string error;
    yaq::PackOptions zlib;
    yaq::PackOptions stored;
    stored.compression = yaq::Compression::None;
    if (!yaq::WriteArchive(zlibPath, {f}, zlib, nullptr, &error) ||
        !yaq::WriteArchive(storedPath, {f}, stored, nullptr, &error))
      std::abort();
    // The very sectors the archive holds, read back from its file.
    yaq::Reader reader;
    if (!reader.Open(zlibPath, &error)) std::abort();
    const yaq::Entry& e = reader.Block(static_cast<u32>(reader.Find(f.name)));
    Bytes file;
    PlatFileReadAll(zlibPath.c_str(), &file);
    const u8* base = file.data() + reader.ArchiveStart() + e.position;
    u32 count = kSize / kSector;
    for (u32 i = 0; i < count; ++i) {
      u32 from, to;
      std::memcpy(&from, base + i * 4, 4);
      std::memcpy(&to, base + i * 4 + 4, 4);
      if (base[from] != 0x02) std::abort();  // every sector of this data packs with zlib
      sectors.emplace_back(base + from + 1, base + to);
    }
    yaq::Reader storedReader;
    if (!storedReader.Open(storedPath, &error)) std::abort();
    storedAt = storedReader.ArchiveStart() + storedReader.Block(static_cast<u32>(storedReader.Find(f.name))).position;
    KFileSetIoErrorMode(KFILE_IO_STOP, nullptr);
    KFileSetDataChunkSize(16384);  // the game's setting
  }
  ~Fixture() {
    PlatDeleteFile(zlibPath.c_str());
    PlatDeleteFile(storedPath.c_str());
    PlatRemoveDirectory(folder.c_str());
  }
};

Fixture& TheFixture() {
  static Fixture f;
  return f;
}

void ReadThroughKFile(benchmark::State& state, const std::string& path, u32 flags) {
  Fixture& fx = TheFixture();
  HKARCHIVE a = nullptr;
  HKFILE f = nullptr;
  if (!KFileOpenArchive(path.c_str(), 0, flags, &a) || KFileOpenFileEx(a, "Data\\big.bin", 0, &f) != KFILE_IN_ARCHIVE) {
    state.SkipWithError("cannot open the archive");
    return;
  }
  Bytes out(kSize);
  for (auto _ : state) {
    u32 got = 0;
    KFileSetFilePointer(f, 0, nullptr, 0);
    if (!KFileReadFile(f, out.data(), kSize, &got, nullptr)) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(out.data());
  }
  if (out != fx.plain) state.SkipWithError("wrong bytes");
  state.SetBytesProcessed(state.iterations() * static_cast<i64>(kSize));
  KFileCloseFile(f);
  KFileCloseArchive(a);
}

void BM_ZlibFile_KFile(benchmark::State& state) { ReadThroughKFile(state, TheFixture().zlibPath, 0); }
BENCHMARK(BM_ZlibFile_KFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ZlibFile_KFileWorker(benchmark::State& state) {
  ReadThroughKFile(state, TheFixture().zlibPath, KFILE_ARCHIVE_WORKER_READS);
}
BENCHMARK(BM_ZlibFile_KFileWorker)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ZlibFile_PlainUncompress(benchmark::State& state) {
  Fixture& fx = TheFixture();
  Bytes out(kSize);
  for (auto _ : state) {
    for (std::size_t i = 0; i < fx.sectors.size(); ++i) {
      uLongf n = kSector;
      uncompress(out.data() + i * kSector, &n, fx.sectors[i].data(), fx.sectors[i].size());
    }
    benchmark::DoNotOptimize(out.data());
  }
  if (out != fx.plain) state.SkipWithError("wrong bytes");
  state.SetBytesProcessed(state.iterations() * static_cast<i64>(kSize));
}
BENCHMARK(BM_ZlibFile_PlainUncompress)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StoredFile_KFile(benchmark::State& state) { ReadThroughKFile(state, TheFixture().storedPath, 0); }
BENCHMARK(BM_StoredFile_KFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StoredFile_KFileWorker(benchmark::State& state) {
  ReadThroughKFile(state, TheFixture().storedPath, KFILE_ARCHIVE_WORKER_READS);
}
BENCHMARK(BM_StoredFile_KFileWorker)->Unit(benchmark::kMillisecond)->UseRealTime();

// read() of the stored bytes in pieces of the given size (the whole file at
// once, and the read worker's 16 KiB pieces).
void BM_StoredFile_PlainRead(benchmark::State& state) {
  Fixture& fx = TheFixture();
  const std::size_t piece = static_cast<std::size_t>(state.range(0));
  int fd = ::open(fx.storedPath.c_str(), O_RDONLY);
  Bytes out(kSize);
  for (auto _ : state) {
    ::lseek(fd, static_cast<off_t>(fx.storedAt), SEEK_SET);
    std::size_t done = 0;
    while (done < kSize) {
      ssize_t n = ::read(fd, out.data() + done, std::min(piece, kSize - done));
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    benchmark::DoNotOptimize(out.data());
  }
  ::close(fd);
  if (out != fx.plain) state.SkipWithError("wrong bytes");
  state.SetBytesProcessed(state.iterations() * static_cast<i64>(kSize));
}
BENCHMARK(BM_StoredFile_PlainRead)->Arg(kSize)->Arg(16384)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- many small files ----

constexpr u32 kSmallFiles = 1000;

struct SmallFile {
  std::string name;
  Bytes plain;
  u64 at = 0;         // the stored block's place in the archive file
  u32 storedSize = 0;
};

struct SmallFixture {
  std::string folder, path;
  std::vector<SmallFile> files;

  SmallFixture() {
    folder = PlatGetFolder(PLAT_FOLDER_TEMP) + "/vq_archive_bench_small_" + std::to_string(PlatGetProcessId());
    PlatMakeDirs(folder.c_str());
    path = folder + "/small.yaq";
    Bytes mixed = MixedData();
    std::mt19937 rng(11);
    std::vector<yaq::SourceFile> sources;
    for (u32 i = 0; i < kSmallFiles; ++i) {
      // 500 bytes to three sectors, from the text and the record parts of the mix.
      u32 size = 500 + rng() % (3 * kSector - 500);
      u32 from = (i % 2 ? kSize / 2 : 0) + rng() % (kSize / 4);
      yaq::SourceFile f;
      f.name = "Data\\Small\\f" + std::to_string(i) + ".bin";
      f.data.assign(mixed.begin() + from, mixed.begin() + from + size);
      sources.push_back(f);
    }
    std::string error;
    if (!yaq::WriteArchive(path, sources, yaq::PackOptions{}, nullptr, &error)) std::abort();
    yaq::Reader reader;
    if (!reader.Open(path, &error)) std::abort();
    for (const yaq::SourceFile& s : sources) {
      const yaq::Entry& e = reader.Block(static_cast<u32>(reader.Find(s.name)));
      files.push_back(SmallFile{s.name, s.data, reader.ArchiveStart() + e.position, e.storedSize});
    }
  }
  ~SmallFixture() {
    PlatDeleteFile(path.c_str());
    PlatRemoveDirectory(folder.c_str());
  }
};

SmallFixture& TheSmallFixture() {
  static SmallFixture f;
  return f;
}

void BM_SmallZlibFiles_KFile(benchmark::State& state) {
  SmallFixture& fx = TheSmallFixture();
  KFileSetIoErrorMode(KFILE_IO_STOP, nullptr);
  HKARCHIVE a = nullptr;
  if (!KFileOpenArchive(fx.path.c_str(), 0, 0, &a)) {
    state.SkipWithError("cannot open the archive");
    return;
  }
  Bytes out(3 * kSector);
  bool same = true;
  for (auto _ : state) {
    for (const SmallFile& sf : fx.files) {
      HKFILE f = nullptr;
      if (KFileOpenFileEx(a, sf.name.c_str(), 0, &f) != KFILE_IN_ARCHIVE) {
        state.SkipWithError("cannot open a file");
        break;
      }
      u32 got = 0;
      if (!KFileReadFile(f, out.data(), static_cast<u32>(sf.plain.size()), &got, nullptr)) state.SkipWithError("read failed");
      same = same && got == sf.plain.size() && std::memcmp(out.data(), sf.plain.data(), got) == 0;
      KFileCloseFile(f);
    }
    benchmark::DoNotOptimize(out.data());
  }
  if (!same) state.SkipWithError("wrong bytes");
  state.SetItemsProcessed(state.iterations() * kSmallFiles);
  KFileCloseArchive(a);
}
BENCHMARK(BM_SmallZlibFiles_KFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// One pread of each stored block (sector offsets and sectors), then the
// sectors through uncompress, or copied when the packer stored them as they are.
void BM_SmallZlibFiles_PlainUncompress(benchmark::State& state) {
  SmallFixture& fx = TheSmallFixture();
  int fd = ::open(fx.path.c_str(), O_RDONLY);
  Bytes stored(4 * kSector), out(3 * kSector);
  bool same = true;
  for (auto _ : state) {
    for (const SmallFile& sf : fx.files) {
      if (::pread(fd, stored.data(), sf.storedSize, static_cast<off_t>(sf.at)) != static_cast<ssize_t>(sf.storedSize)) {
        state.SkipWithError("read failed");
        break;
      }
      u32 size = static_cast<u32>(sf.plain.size());
      u32 count = (size + kSector - 1) / kSector;
      for (u32 i = 0; i < count; ++i) {
        u32 from, to;
        std::memcpy(&from, stored.data() + i * 4, 4);
        std::memcpy(&to, stored.data() + i * 4 + 4, 4);
        u32 want = std::min(kSector, size - i * kSector);
        if (to - from == want) {
          std::memcpy(out.data() + i * kSector, stored.data() + from, want);
        } else {
          uLongf n = want;
          uncompress(out.data() + i * kSector, &n, stored.data() + from + 1, to - from - 1);
        }
      }
      same = same && std::memcmp(out.data(), sf.plain.data(), size) == 0;
    }
    benchmark::DoNotOptimize(out.data());
  }
  ::close(fd);
  if (!same) state.SkipWithError("wrong bytes");
  state.SetItemsProcessed(state.iterations() * kSmallFiles);
}
BENCHMARK(BM_SmallZlibFiles_PlainUncompress)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
