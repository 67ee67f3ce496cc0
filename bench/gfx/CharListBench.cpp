// The character list filled from a save folder of 200 characters (each
// header read, its portrait built, its stand-in image made) against reading
// the same files' bytes. Counter ratio_vs_read on the list's run compares
// the two in turns (the goal is 2 or less).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "VqGame/PLAYER/PlrSave.h"
#include "VqGame/PLAYER/PlrSave2.h"
#include "VqLaunch/Src/CharList.h"
#include "VqLaunch/Src/SaveLoad.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr u32 kSaves = 200;

struct Folder {
  std::string path;
  std::vector<std::string> names;
  bool ready = false;

  Folder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/bench_gfx_charlist.XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data())) return;
    path = std::string(buf.data()) + "/";
    PlrSaveSetFolder(path);
    for (u32 i = 0; i < kSaves; ++i) {
      char name[16];
      std::snprintf(name, sizeof(name), "Hero%c%c", 'a' + i / 26, 'a' + i % 26);
      SaveFileNewHeader(name, static_cast<u8>(i % 7), nullptr, (i & 1) ? 4u : 0u);
      if (!SaveFileWriteNew(name)) return;
      names.push_back(name);
    }
    ready = true;
  }
  ~Folder() {
    PlrSaveSetFolder("");
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

Folder& Saves() {
  static Folder f;
  return f;
}

double ListOnce() {
  const auto start = Clock::now();
  CharacterListClear();
  CharacterListLoadLocal();
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// The same folder searched and each file's bytes read, nothing built.
double ReadOnce(const Folder& f) {
  static u8 image[SAVE_IMAGE_MAX];
  const auto start = Clock::now();
  u32 total = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(f.path)) {
    const std::string stem = e.path().stem().string();
    total += PlrSaveReadFile(stem.c_str(), image, sizeof(image));
  }
  benchmark::DoNotOptimize(total);
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// List over read: the best of five batches of 10 each way, taking turns.
double RatioVsRead(const Folder& f) {
  double list = 1e30, read = 1e30;
  for (int batch = 0; batch < 5; ++batch) {
    double l = 0, r = 0;
    for (int i = 0; i < 10; ++i) l += ListOnce();
    for (int i = 0; i < 10; ++i) r += ReadOnce(f);
    list = std::min(list, l / 10);
    read = std::min(read, r / 10);
  }
  CharacterListClear();
  return list / read;
}

void CharacterListLoad(benchmark::State& state) {
  Folder& f = Saves();
  if (!f.ready) {
    state.SkipWithError("the save folder could not be made");
    return;
  }
  double total = 0;
  for (auto _ : state) total += ListOnce();
  if (CharacterListGet()->count != static_cast<i32>(kSaves)) state.SkipWithError("not every save was listed");
  CharacterListClear();
  state.counters["us_per_list"] = total / static_cast<double>(state.iterations());
  state.counters["ratio_vs_read"] = RatioVsRead(f);
}

void SaveFolderRead(benchmark::State& state) {
  Folder& f = Saves();
  if (!f.ready) {
    state.SkipWithError("the save folder could not be made");
    return;
  }
  double total = 0;
  for (auto _ : state) total += ReadOnce(f);
  state.counters["us_per_read"] = total / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK(CharacterListLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK(SaveFolderRead)->Unit(benchmark::kMicrosecond);
