// The present's 8-bit to 32-bit conversion of an 800 x 600 frame, beside a
// per-row memcpy of the same frame already in 32 bits: the conversion should
// cost at most four times the copy. And the settings store: 300,000 values
// load and take a write alike, whether they stand in one key or in many.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/PlatDisplay.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatFolders.h"
#include "Platform/PlatRegistry.h"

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

// A user store of keys x values dword values, written as the store writes it.
bool WriteStore(u32 keys, u32 values) {
  std::vector<PlatRegStoreValue> all;
  all.reserve(static_cast<std::size_t>(keys) * values);
  for (u32 k = 0; k < keys; ++k) {
    const std::string key = "Software\\Bench\\Key" + std::to_string(k);
    for (u32 v = 0; v < values; ++v) {
      const u32 n = k * values + v;
      all.push_back({key, "Value" + std::to_string(v), PLAT_REG_DWORD,
                     {static_cast<u8>(n), static_cast<u8>(n >> 8), static_cast<u8>(n >> 16), 0}, true});
    }
  }
  const std::string text = PlatRegFormatStore(all);
  const std::string file = PlatRegGetStorePath(PLAT_HKEY_CURRENT_USER);
  PlatMakeDirs(file.substr(0, file.rfind('/')).c_str());
  PlatRegResetCache();
  return PlatFileWriteAtomic(file.c_str(), text.data(), text.size());
}

// The last value of the last key, read from a fresh cache: the whole store loads.
void BM_RegLoadManyKeys(benchmark::State& state) {
  const u32 keys = static_cast<u32>(state.range(0)), values = static_cast<u32>(state.range(1));
  if (!WriteStore(keys, values)) return state.SkipWithError("cannot write the store");
  const std::string key = "Software\\Bench\\Key" + std::to_string(keys - 1);
  const std::string name = "Value" + std::to_string(values - 1);
  for (auto _ : state) {
    PlatRegResetCache();
    PlatRegKey* k = nullptr;
    u32 data = 0, size = sizeof(data);
    if (PlatRegOpenKey(PLAT_HKEY_CURRENT_USER, key.c_str(), PLAT_KEY_READ, &k) != 0 ||
        PlatRegQueryValue(k, name.c_str(), nullptr, &data, &size) != 0) {
      PlatRegCloseKey(k);
      return state.SkipWithError("the value is not there");
    }
    PlatRegCloseKey(k);
    benchmark::DoNotOptimize(data);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * keys * values);
}
BENCHMARK(BM_RegLoadManyKeys)->Args({1, 300000})->Args({3000, 100})->Args({20000, 10})->Unit(benchmark::kMillisecond);

// One changed value written into a loaded store of the same shapes: the file
// is written whole, and read again only when someone else changed it.
void BM_RegWriteManyKeys(benchmark::State& state) {
  const u32 keys = static_cast<u32>(state.range(0)), values = static_cast<u32>(state.range(1));
  if (!WriteStore(keys, values)) return state.SkipWithError("cannot write the store");
  PlatRegKey* k = nullptr;
  if (PlatRegOpenKey(PLAT_HKEY_CURRENT_USER, "Software\\Bench\\Key0", PLAT_KEY_READ, &k) != 0)
    return state.SkipWithError("the key is not there");
  u32 n = 0;
  for (auto _ : state) {
    ++n;
    if (PlatRegSetValue(k, "Value0", PLAT_REG_DWORD, &n, sizeof(n)) != 0) {
      PlatRegCloseKey(k);
      return state.SkipWithError("the write failed");
    }
  }
  PlatRegCloseKey(k);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * keys * values);
}
BENCHMARK(BM_RegWriteManyKeys)->Args({1, 300000})->Args({3000, 100})->Args({20000, 10})->Unit(benchmark::kMillisecond);

}  // namespace
