// The present's 8-bit to 32-bit conversion of an 800 x 600 frame, beside a
// per-row memcpy of the same frame already in 32 bits: the conversion should
// cost at most four times the copy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Platform/PlatDisplay.h"

namespace {

constexpr u32 kWidth = 800, kHeight = 600;

void BM_PresentConvert8To32(benchmark::State& state) {
  std::vector<u8> frame(kWidth * kHeight);
  for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<u8>(i * 31 + i / kWidth);
  u32 table[256];
  for (u32 i = 0; i < 256; ++i) table[i] = i << 16 | (255 - i);
  std::vector<u32> out(kWidth * kHeight);
  for (auto _ : state) {
    PlatDisplayConvert(frame.data(), kWidth, kHeight, kWidth, table, out.data(), kWidth);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 4);
}
BENCHMARK(BM_PresentConvert8To32);

// The same with a new palette every frame (a fade), which remakes the pair table.
void BM_PresentConvert8To32NewPalette(benchmark::State& state) {
  std::vector<u8> frame(kWidth * kHeight);
  for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<u8>(i * 31 + i / kWidth);
  u32 table[256];
  std::vector<u32> out(kWidth * kHeight);
  u32 step = 0;
  for (auto _ : state) {
    ++step;
    for (u32 i = 0; i < 256; ++i) table[i] = (i + step) << 16 | (255 - i);
    PlatDisplayConvert(frame.data(), kWidth, kHeight, kWidth, table, out.data(), kWidth);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PresentConvert8To32NewPalette);

void BM_PresentRowMemcpy32(benchmark::State& state) {
  std::vector<u32> src(kWidth * kHeight, 0x00123456);
  std::vector<u32> out(kWidth * kHeight);
  for (auto _ : state) {
    for (u32 y = 0; y < kHeight; ++y) std::memcpy(&out[y * kWidth], &src[y * kWidth], kWidth * 4);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 4);
}
BENCHMARK(BM_PresentRowMemcpy32);

}  // namespace
