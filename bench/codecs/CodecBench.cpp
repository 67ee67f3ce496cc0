// Sector decode throughput of the codecs, all over the same 1 MiB of mixed
// data cut into 4096-byte sectors: the dispatch's zlib path against plain
// zlib, and explode and adaptive Huffman against zlib inflate.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>

#include "Tessel/KCodecConfig.h"
#include "Tessel/KComp.h"
#include "Tessel/KHuff.h"
#include "Tessel/KImplode.h"
#include "Tessel/KMem.h"
#include "Tessel/tests/KCodecTestInputs.h"

using namespace kcodectest;

namespace {

constexpr std::size_t kSector = 4096;
// Must stay a multiple of kSector, because Corpus reads a full sector at each step; this gives 256
// sectors.
constexpr std::size_t kTotal = 1 << 20;

// Text, structured records and low-entropy noise: what data archives hold.
// Every sector shrinks under zlib, so both zlib paths decode every one.
Bytes MixedData() {
  Bytes data;
  Bytes text = TextBytes(kTotal / 2);
  data.insert(data.end(), text.begin(), text.end());
  // The fixed seed yields the same bytes on every run, which keeps results comparable.
  std::mt19937 rng(9);
  // After 524288 bytes of text, 16384 records of 24 bytes end exactly at the seven-eighths mark,
  // 917504; noise fills the rest.
  while (data.size() < kTotal * 7 / 8) {
    u8 record[24];
    // Bytes 0-7 count up the same in every record; each later byte is zero at least three times in
    // four.
    for (int i = 0; i < 24; ++i) record[i] = static_cast<u8>(i < 8 ? i : (rng() % 4 == 0 ? rng() : 0));
    data.insert(data.end(), record, record + 24);
  }
  while (data.size() < kTotal) data.push_back(static_cast<u8>(rng() % 16));
  return data;
}

// Each vector holds one coded block per sector in the same order: block i decodes to the 4096
// bytes of plain at i * kSector.
struct Corpus {
  Bytes plain;
  std::vector<Bytes> dispatchZlib;  // mask byte and zlib stream
  std::vector<Bytes> zlib;          // the bare zlib streams
  std::vector<Bytes> imploded;
  std::vector<Bytes> huffmanAdaptive;
  std::vector<Bytes> huffmanText;
  Corpus() : plain(MixedData()) {
    for (std::size_t pos = 0; pos < plain.size(); pos += kSector) {
      const u8* s = plain.data() + pos;
      Bytes z(compressBound(kSector));
      // Carries the buffer's capacity in and the stream's length out, to which z is then cut.
      uLongf zn = z.size();
      compress2(z.data(), &zn, s, kSector, Z_DEFAULT_COMPRESSION);
      z.resize(zn);
      zlib.push_back(z);
      // The leading mask byte tells the dispatch which codec to run; the zlib stream after it is
      // the one the plain path decodes.
      Bytes d = {static_cast<u8>(KCOMP_ZLIB)};
      d.insert(d.end(), z.begin(), z.end());
      dispatchZlib.push_back(d);
      imploded.push_back(Code([&](u8* out, u32* n) { return KImplodeBuffer(out, n, s, kSector, KIMPLODE_BINARY, 4096); }));
      huffmanAdaptive.push_back(Code([&](u8* out, u32* n) { return KHuffCompress(out, n, s, kSector, KHUFF_TYPE_ADAPTIVE); }));
      huffmanText.push_back(Code([&](u8* out, u32* n) { return KHuffCompress(out, n, s, kSector, KHUFF_TYPE_TEXT); }));
    }
  }
  template <typename F>
  static Bytes Code(F f) {
    // Twice a sector leaves room for a block that grows when coded. n goes in as this capacity and
    // comes back as the coded size.
    Bytes out(kSector * 2);
    u32 n = static_cast<u32>(out.size());
    // A failed coder ends the process, so no vector can end up a block short.
    if (f(out.data(), &n) != KCODEC_OK) std::abort();
    out.resize(n);
    return out;
  }
};

// Built on first use. The benchmarks call it ahead of their loops, which keeps the compression out
// of the timing.
const Corpus& TheCorpus() {
  static Corpus c;
  return c;
}

// out is reused for every sector, so after the loop it holds the last one decoded; pos must be
// that sector's offset, 255 * 4096 = 1044480.
void Finish(benchmark::State& state, const Bytes& out, std::size_t pos) {
  if (std::memcmp(out.data(), TheCorpus().plain.data() + pos, kSector) != 0) state.SkipWithError("wrong output");
}

void BM_ZlibUncompress(benchmark::State& state) {
  const Corpus& c = TheCorpus();
  Bytes out(kSector);
  for (auto _ : state) {
    for (std::size_t i = 0; i < c.zlib.size(); ++i) {
      // Set again for each sector, since uncompress replaces the capacity with the decoded length.
      uLongf n = kSector;
      uncompress(out.data(), &n, c.zlib[i].data(), c.zlib[i].size());
      benchmark::DoNotOptimize(out.data());
    }
  }
  Finish(state, out, (c.zlib.size() - 1) * kSector);
  // Counts decoded bytes, not coded ones, so throughput compares across codecs whatever their
  // compression ratio.
  state.SetBytesProcessed(state.iterations() * c.plain.size());
}
BENCHMARK(BM_ZlibUncompress);

void BM_DispatchZlib(benchmark::State& state) {
  const Corpus& c = TheCorpus();
  Bytes out(kSector);
  for (auto _ : state) {
    for (std::size_t i = 0; i < c.dispatchZlib.size(); ++i) {
      u32 n = kSector;
      // Decodes the same streams as BM_ZlibUncompress, so the gap between the two is the cost of
      // the dispatch.
      KCompDecompress(out.data(), &n, c.dispatchZlib[i].data(), static_cast<u32>(c.dispatchZlib[i].size()), nullptr);
      benchmark::DoNotOptimize(out.data());
    }
  }
  Finish(state, out, (c.zlib.size() - 1) * kSector);
  state.SetBytesProcessed(state.iterations() * c.plain.size());
}
BENCHMARK(BM_DispatchZlib);

// The state both KExplode callbacks get through param: a read position in the coded block and a
// write position in the output.
struct ExplodeIo {
  const Bytes* in;
  u32 pos;
  u8* out;
  u32 outPos;
};

// Hands out at most what is left of the block and returns the count, so it returns 0 once the
// input is used up.
u32 ExplodeRead(char* buffer, u32* size, void* param) {
  auto* io = static_cast<ExplodeIo*>(param);
  u32 n = std::min(*size, static_cast<u32>(io->in->size()) - io->pos);
  std::memcpy(buffer, io->in->data() + io->pos, n);
  io->pos += n;
  return n;
}

void ExplodeWrite(char* buffer, u32* size, void* param) {
  auto* io = static_cast<ExplodeIo*>(param);
  // Clamped to the space left in the sector; bytes beyond it are dropped.
  u32 n = std::min(*size, static_cast<u32>(kSector) - io->outPos);
  std::memcpy(io->out + io->outPos, buffer, n);
  io->outPos += n;
}

// The way the archive reader runs it: one work area kept across sectors.
void BM_Explode(benchmark::State& state) {
  const Corpus& c = TheCorpus();
  Bytes out(kSector);
  void* work = KMemAlloc(KEXPLODE_WORK_SIZE, __FILE__, __LINE__, 0);
  for (auto _ : state) {
    for (std::size_t i = 0; i < c.imploded.size(); ++i) {
      // A fresh state per sector starts both positions at 0, so each sector overwrites the one
      // before.
      ExplodeIo io{&c.imploded[i], 0, out.data(), 0};
      KExplode(ExplodeRead, ExplodeWrite, work, &io);
      benchmark::DoNotOptimize(out.data());
    }
  }
  KMemFree(work, __FILE__, __LINE__, 0);
  Finish(state, out, (c.zlib.size() - 1) * kSector);
  state.SetBytesProcessed(state.iterations() * c.plain.size());
}
BENCHMARK(BM_Explode);

// sectors must be one of TheCorpus's vectors, because the last block is checked against its plain
// data.
void HuffmanDecode(benchmark::State& state, const std::vector<Bytes>& sectors) {
  const Corpus& c = TheCorpus();
  Bytes out(kSector);
  for (auto _ : state) {
    for (const Bytes& s : sectors) {
      u32 n = kSector;
      KHuffDecompress(out.data(), &n, s.data(), static_cast<u32>(s.size()));
      benchmark::DoNotOptimize(out.data());
    }
  }
  Finish(state, out, (c.zlib.size() - 1) * kSector);
  state.SetBytesProcessed(state.iterations() * c.plain.size());
}

void BM_HuffmanAdaptiveDecode(benchmark::State& state) { HuffmanDecode(state, TheCorpus().huffmanAdaptive); }
BENCHMARK(BM_HuffmanAdaptiveDecode);

// Runs the same decoder as the adaptive benchmark; the call passes no type, so the table is chosen
// from the coded block itself.
void BM_HuffmanTextTableDecode(benchmark::State& state) { HuffmanDecode(state, TheCorpus().huffmanText); }
BENCHMARK(BM_HuffmanTextTableDecode);

}  // namespace
