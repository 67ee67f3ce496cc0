// The sprite cache's hit, 500 loaded unit graphics found through
// VqCMPLoadCelContext, against unordered_map lookups of the same 500 keys;
// and, for information, one decode of an 8-direction group of the walker
// against copying its decoded bytes.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "Corbel/Src/AsyncData.h"
#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/MemPool.h"
#include "Platform/PlatPath.h"
#include "Tessel/KFile.h"
#include "Tessel/KReg.h"
#include "kit/CelWriter.h"
#include "kit/VccWriter.h"
#include "media/GfxHash.h"
#include "media/VqCMPApi.h"
#include "media/VqCMPCel.h"
#include "media/VqCMPSprite.h"
#include "media/VqCMPVcc.h"

namespace {

// With 32 graphics and 500 keys, k / 32 runs from 0 to 15, so the keys stay within the 16
// directions of the files. More than 512 keys would ask for a seventeenth.
constexpr u32 kGraphics = 32, kDirections = 16, kKeys = 500;

// Packs up to four characters with the first in the lowest byte and pads the rest with spaces:
// "TR" gives 0x20205254. Characters past the fourth are ignored.
u32 Token(const char* t) {
  u32 v = 0x20202020;
  // The cast through u8 keeps a character of 0x80 or above from sign-extending into the higher
  // bytes.
  for (u32 i = 0; t[i] && i < 4; ++i) v = (v & ~(0xFFu << (8 * i))) | static_cast<u32>(static_cast<u8>(t[i])) << (8 * i);
  return v;
}

// Makes a new folder and returns its path, or an empty string when that fails. An empty TMPDIR
// counts as unset.
std::string Scratch() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/bench_sprite.XXXXXX";
  // mkdtemp writes the final name over the X's, so it needs a writable buffer with its own
  // terminating zero.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back(0);
  return mkdtemp(buf.data()) ? buf.data() : "";
}

// 32 monster graphics of 16 directions (a group each) under a scratch root,
// the cache started over them and every key loaded once.
struct Loaded {
  std::string root;
  std::vector<std::string> units;
  // Parallel to keys: entry k of both names the same frame, and pFrame here supplies the map's
  // values in CelContextHitMap.
  std::vector<CelContext> contexts;
  std::vector<std::string> keys;
  // Set last, so a failure at an earlier step leaves it false and the hit benchmarks skip.
  bool ok = false;
  Loaded() {
    root = Scratch();
    if (root.empty()) return;
    vqdata::CelSource s;
    std::string why;
    std::ifstream in(std::string(VQ_DATA_SOURCE_DIR) + "/gfx/cel/mon16.txt");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<u8> file;
    // The source is encoded once, and the loop below writes the same bytes under 32 names.
    if (!vqdata::ParseCelSource(text, &s, &why) || !vqdata::BuildVccFromCel(s, vqdata::VccOptions{}, "", &file, nullptr, &why)) {
      std::fprintf(stderr, "bench_gfx: %s\n", why.c_str());
      return;
    }
    for (u32 g = 0; g < kGraphics; ++g) {
      char unit[4];
      // Two letters, counted like digits in base 26: 0 gives AA, 25 gives AZ, 31 gives BF.
      std::snprintf(unit, sizeof(unit), "%c%c", 'A' + g / 26, 'A' + g % 26);
      units.push_back(unit);
      // The name is unit, component, style, mode and weapon class run together, as in
      // AATRlitnuhth.vcc. Its parts must agree with the tokens set in the key loop below.
      const std::filesystem::path p = std::filesystem::path(root) / "DATA/GLOBAL/MONSTERS" / unit / "TR" /
                                      (std::string(unit) + "TRlitnuhth.vcc");
      std::filesystem::create_directories(p.parent_path());
      std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }
    FileSystemStart(1, 0);
    KFileSetBasePath((PlatHostToGamePath(root) + "\\").c_str());
    AsyncDataStart(1);
    KRegSaveValue("Vharune II", "CompressedData", 0, 1);
    VqCMPSetCompressedData(1);
    VqCMPInit(nullptr, 64u << 20, 512000, 256u << 20);
    for (u32 k = 0; k < kKeys; ++k) {
      CelContext c{};
      c.tUnitInfo.eUnitType = 1;
      c.tUnitInfo.nClassId = 5;
      c.tUnitInfo.nMode = 3;
      c.tUnitInfo.dwUnitToken = Token(units[k % kGraphics].c_str());
      c.tUnitInfo.dwComponentToken = Token("TR");
      c.tUnitInfo.dwStyleToken = Token("lit");
      c.tUnitInfo.dwModeToken = Token("nu");
      c.tUnitInfo.dwWClassToken = Token("hth");
      // Directions are numbered out of 64, so the 16 in the file lie 4 apart. Key 33 has graphic 1
      // (AB) and direction 4; key 499 has graphic 19 and direction 60. No two keys share both
      // graphic and direction, so the 500 are distinct.
      c.nDirection = (k / kGraphics) * (64 / kDirections);
      c.nFrame = k % 4;
      // This first load does the slow work, leaving the timed loop in CelContextHit to ask for
      // keys loaded before.
      if (!VqCMPLoadCelContext(&c, 0, 0)) return;
      contexts.push_back(c);
      keys.push_back(units[k % kGraphics] + "TRlitnuhth/" + std::to_string(c.nDirection) + "/" + std::to_string(c.nFrame));
    }
    ok = true;
  }
  ~Loaded() {
    VqCMPShutdown(1);
    AsyncDataStop();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};

// Built by the first benchmark that asks and shared with the other, outside their timed loops.
Loaded& Graphics() {
  static Loaded* loaded = new Loaded();
  return *loaded;
}

void CelContextHit(benchmark::State& state) {
  Loaded& l = Graphics();
  if (!l.ok) return state.SkipWithError("the graphics did not load");
  // The call takes a mutable context, so the loop works on a copy and leaves the shared ones as
  // the map benchmark expects them.
  std::vector<CelContext> contexts = l.contexts;
  for (auto _ : state) {
    for (CelContext& c : contexts) {
      VqCMPLoadCelContext(&c, 0, 0);
      benchmark::DoNotOptimize(c.pFrame);
    }
  }
  // One iteration looks up 500 keys; counting them as items makes the reported rate one per
  // lookup.
  state.SetItemsProcessed(state.iterations() * kKeys);
}

void CelContextHitMap(benchmark::State& state) {
  Loaded& l = Graphics();
  if (!l.ok) return state.SkipWithError("the graphics did not load");
  std::unordered_map<std::string, CelFrame*> map;
  // Built before timing starts, from the frames that the loading step found.
  for (u32 k = 0; k < kKeys; ++k) map[l.keys[k]] = l.contexts[k].pFrame;
  const std::vector<std::string> keys = l.keys;
  for (auto _ : state) {
    for (const std::string& key : keys) {
      auto found = map.find(key);
      // The result is dereferenced without a test against end() because the map was filled from
      // this same key list.
      benchmark::DoNotOptimize(found->second);
    }
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}

// One 8-direction group of the walker: its file and header.
struct Walker {
  std::vector<u8> file;
  SpriteHeader header{};
  bool ok = false;
  Walker() {
    vqdata::CelSource s;
    std::string why;
    std::ifstream in(std::string(VQ_DATA_SOURCE_DIR) + "/gfx/cel/walker16.txt");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The chain stops at the first failing step. The header is parsed from the finished file, so
    // its offsets refer to positions in these bytes.
    ok = vqdata::ParseCelSource(text, &s, &why) && vqdata::BuildVccFromCel(s, vqdata::VccOptions{}, "", &file, nullptr, &why) &&
         VqCMPParseVccHeader(file.data(), static_cast<u32>(file.size()), static_cast<u32>(file.size()), &header);
  }
};

void VccDecode(benchmark::State& state) {
  static Walker w;
  if (!w.ok) return state.SkipWithError("the walker did not encode");
  i32 offsets[SPRITE_MAX_DIRECTIONS + 1];
  u32 total = 0;
  for (auto _ : state) {
    // Decoding starts at the first group's offset and is given the bytes from there to the end of
    // the file. The call allocates its output, so the time includes that allocation and the
    // MEM_FREE below.
    void* out = VqCMPDecodeSprite(w.file.data() + w.header.offsets[0], nullptr,
                                  static_cast<u32>(w.file.size() - w.header.offsets[0]), &w.header, offsets, 0, 8,
                                  &total, "walker16");
    benchmark::DoNotOptimize(out);
    MEM_FREE(out);
  }
  // Each pass decodes the same group, so the total left by the last one holds for them all.
  state.SetBytesProcessed(state.iterations() * total);
}

void VccDecodeMemcpy(benchmark::State& state) {
  static Walker w;
  if (!w.ok) return state.SkipWithError("the walker did not encode");
  i32 offsets[SPRITE_MAX_DIRECTIONS + 1];
  u32 total = 0;
  // Decoded once, untimed; this also yields the size needed for the destination buffer.
  void* decoded = VqCMPDecodeSprite(w.file.data() + w.header.offsets[0], nullptr,
                                    static_cast<u32>(w.file.size() - w.header.offsets[0]), &w.header, offsets, 0, 8,
                                    &total, "walker16");
  std::vector<u8> copy(total);
  for (auto _ : state) {
    std::memcpy(copy.data(), decoded, total);
    // Makes the compiler treat the copied bytes as read, so the memcpy cannot be dropped.
    benchmark::ClobberMemory();
  }
  MEM_FREE(decoded);
  state.SetBytesProcessed(state.iterations() * total);
}

}  // namespace

BENCHMARK(CelContextHit);
BENCHMARK(CelContextHitMap);
BENCHMARK(VccDecode);
BENCHMARK(VccDecodeMemcpy);
