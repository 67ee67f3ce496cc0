// Throughput of the packet code on a stream of typical server messages, beside
// zlib inflating the same bytes: once as one deflate stream (zlib's best case)
// and once frame by frame, the way the transport would have to use it.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <vector>

#include "Corbel/Src/PacketHuffman.h"

namespace {

using Bytes = std::vector<u8>;

// Field kinds of a message template: t unit type, i unit id (u32) of a unit in
// view, x map coordinate (u16) near the player, b small byte, s stat value
// (u16), r any byte, z zero byte.
struct Template {
  u8 id;
  const char* fields;
  int weight;
};

const Template kTemplates[] = {
    {0x0F, "tixxbxx", 30},        // unit moves to a point
    {0x10, "tibtixx", 10},        // unit moves to a unit
    {0x15, "tixxb", 12},          // unit position
    {0x1D, "bb", 8},              // stat update, small
    {0x1E, "bs", 8},              // stat update, 16-bit
    {0x95, "ssrrb", 10},          // life and mana
    {0x4D, "tibzzbbbxz", 8},      // unit mode change
    {0x51, "ibsxxbb", 5},         // object appears
    {0x6D, "ixxr", 6},            // missile position
    {0x8F, "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz", 1},  // ping
    {0x9C, "bbiirrrrrrrrrrrrrrrrbb", 2},           // item description
    {0x02, "", 4},                // one-byte notices
};

void PutField(Bytes& out, char kind, std::mt19937& rng) {
  auto put16 = [&](u32 v) {
    out.push_back(static_cast<u8>(v));
    out.push_back(static_cast<u8>(v >> 8));
  };
  switch (kind) {
    case 't': out.push_back(static_cast<u8>(rng() % 5)); break;
    case 'i': {
      // The few dozen units in view come up again and again.
      const u32 v = 1 + (rng() % 40) * 7;
      put16(v);
      put16(0);
      break;
    }
    case 'x': put16(5100 + rng() % 120); break;
    case 'b': out.push_back(static_cast<u8>(rng() % 20)); break;
    case 's': put16(rng() % 800); break;
    case 'r': out.push_back(static_cast<u8>(rng())); break;
    default: out.push_back(0); break;
  }
}

// Frames of up to 516 plain bytes, each holding the messages of one send.
std::vector<Bytes> MakeFrames(size_t totalBytes) {
  std::mt19937 rng(2024);
  int weightSum = 0;
  for (const Template& t : kTemplates) weightSum += t.weight;
  std::vector<Bytes> frames;
  size_t total = 0;
  while (total < totalBytes) {
    Bytes frame;
    const int messages = 1 + static_cast<int>(rng() % 12);
    for (int m = 0; m < messages; ++m) {
      int pick = static_cast<int>(rng() % static_cast<u32>(weightSum));
      const Template* t = kTemplates;
      while (pick >= t->weight) pick -= (t++)->weight;
      Bytes msg = {t->id};
      for (const char* f = t->fields; *f; ++f) PutField(msg, *f, rng);
      if (frame.size() + msg.size() > 516) break;
      frame.insert(frame.end(), msg.begin(), msg.end());
    }
    total += frame.size();
    frames.push_back(std::move(frame));
  }
  return frames;
}

struct Corpus {
  std::vector<Bytes> plain;
  std::vector<Bytes> coded;
  std::vector<Bytes> deflatedFrames;  // raw deflate, one per frame
  Bytes stream;                       // every frame back to back
  Bytes deflatedStream;
  size_t plainBytes = 0;
  size_t codedBytes = 0;
  size_t deflatedFrameBytes = 0;

  Corpus() {
    HuffmanInit();
    plain = MakeFrames(1 << 20);
    for (const Bytes& f : plain) {
      Bytes c(1032);
      c.resize(HuffmanEncode(c.data(), 1032, f.data(), static_cast<u32>(f.size())));
      codedBytes += c.size();
      coded.push_back(std::move(c));
      plainBytes += f.size();
      stream.insert(stream.end(), f.begin(), f.end());

      z_stream z{};
      deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
      Bytes d(deflateBound(&z, static_cast<uLong>(f.size())));
      z.next_in = const_cast<u8*>(f.data());
      z.avail_in = static_cast<uInt>(f.size());
      z.next_out = d.data();
      z.avail_out = static_cast<uInt>(d.size());
      deflate(&z, Z_FINISH);
      d.resize(z.total_out);
      deflateEnd(&z);
      deflatedFrameBytes += d.size();
      deflatedFrames.push_back(std::move(d));
    }
    uLongf size = compressBound(static_cast<uLong>(stream.size()));
    deflatedStream.resize(size);
    compress2(deflatedStream.data(), &size, stream.data(), static_cast<uLong>(stream.size()), Z_DEFAULT_COMPRESSION);
    deflatedStream.resize(size);
  }
};

const Corpus& TheCorpus() {
  static const Corpus corpus;
  return corpus;
}

void Report(benchmark::State& state, const Corpus& c, size_t coded) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.plainBytes));
  state.counters["frames"] = static_cast<double>(c.plain.size());
  state.counters["ratio"] = static_cast<double>(coded) / static_cast<double>(c.plainBytes);
}

void BM_HuffmanDecode(benchmark::State& state) {
  const Corpus& c = TheCorpus();
  u8 out[1032];
  bool same = true;
  for (auto _ : state) {
    for (std::size_t i = 0; i < c.coded.size(); ++i) {
      const Bytes& f = c.coded[i];
      const u32 n = HuffmanDecode(out, sizeof(out), f.data(), static_cast<u32>(f.size()));
      // Each frame must come back as it was sent; the compare costs about 1%.
      same = same && n == c.plain[i].size() && std::memcmp(out, c.plain[i].data(), n) == 0;
      benchmark::DoNotOptimize(out[0]);
    }
  }
  if (!same) state.SkipWithError("decoded bytes differ from the frames sent");
  Report(state, c, c.codedBytes);
}

void BM_HuffmanEncode(benchmark::State& state) {
  const Corpus& c = TheCorpus();
  u8 out[1032];
  for (auto _ : state) {
    for (const Bytes& f : c.plain) {
      const u32 n = HuffmanEncode(out, sizeof(out), f.data(), static_cast<u32>(f.size()));
      benchmark::DoNotOptimize(n);
      benchmark::DoNotOptimize(out[0]);
    }
  }
  Report(state, c, c.codedBytes);
}

void BM_ZlibInflateStream(benchmark::State& state) {
  const Corpus& c = TheCorpus();
  Bytes out(c.stream.size());
  for (auto _ : state) {
    uLongf size = static_cast<uLongf>(out.size());
    const int rc = uncompress(out.data(), &size, c.deflatedStream.data(), static_cast<uLong>(c.deflatedStream.size()));
    benchmark::DoNotOptimize(rc);
    benchmark::DoNotOptimize(out[0]);
  }
  if (out != c.stream) state.SkipWithError("inflated bytes differ from the frames sent");
  Report(state, c, c.deflatedStream.size());
}

void BM_ZlibInflateFrames(benchmark::State& state) {
  const Corpus& c = TheCorpus();
  u8 out[1032];
  z_stream z{};
  inflateInit2(&z, -15);
  bool same = true;
  for (auto _ : state) {
    for (std::size_t i = 0; i < c.deflatedFrames.size(); ++i) {
      const Bytes& f = c.deflatedFrames[i];
      inflateReset(&z);
      z.next_in = const_cast<u8*>(f.data());
      z.avail_in = static_cast<uInt>(f.size());
      z.next_out = out;
      z.avail_out = sizeof(out);
      const int rc = inflate(&z, Z_FINISH);
      // The same check as the packet decoder's, so the two stay comparable.
      same = same && rc == Z_STREAM_END && z.total_out == c.plain[i].size() &&
             std::memcmp(out, c.plain[i].data(), z.total_out) == 0;
      benchmark::DoNotOptimize(out[0]);
    }
  }
  inflateEnd(&z);
  if (!same) state.SkipWithError("inflated bytes differ from the frames sent");
  Report(state, c, c.deflatedFrameBytes);
}

BENCHMARK(BM_HuffmanDecode);
BENCHMARK(BM_HuffmanEncode);
BENCHMARK(BM_ZlibInflateStream);
BENCHMARK(BM_ZlibInflateFrames);

}  // namespace
