// A player of the kit's class figure drawn from a 12-layer composite
// (GfxDrawCompositeUnit: box, composite lookup, layer order, cel set-up and
// blend choice per layer) into the windowed software renderer, against the
// same 12 cel frames drawn by DrawImage alone. Goal: at most 1.3 times.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "BenchKit.h"
#include "Corbel/Src/AsyncData.h"
#include "Corbel/Src/Support.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KBytes.h"
#include "VqClient/DRAW/DrawStandIns.h"
#include "VqClient/ENGINE/GfxUtil.h"
#include "VqClient/ENGINE/GfxCof.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqCommon/DATATBLS/Tokens.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/UNITS/Units.h"
#include "media/VqCMPApi.h"
#include "media/VqCMPCel.h"
#include "media/VqCMPSprite.h"
#include "media/VqGfx.h"

namespace {

constexpr u32 kLayers = 12;
constexpr i32 kX = 320, kY = 300;

// All that both benchmarks draw from. The constructor returns early at the first step that fails,
// which leaves ready false and makes both of them skip.
struct UnitDrawSetup {
  Unit unit{};
  // entry.data points into this buffer, so it must not be resized once entry is filled, and the
  // struct must not be copied.
  std::vector<u8> cof;
  CofCacheEntry entry{};
  CelContext direct[kLayers] = {};
  bool ready = false;

  UnitDrawSetup() {
    if (!benchkit::StartKit("bench_client")) return;
    PlatLayerSetHeadless(true);
    if (!VqGfxInitialize(nullptr, PlatDefWindowProc, 1, 1) || !VqGfxCreateWindow(1, 0)) {
      std::fprintf(stderr, "bench_client: the windowed renderer did not start\n");
      return;
    }
    if (!ArchiveOpen("vqchar.yaq", 0, nullptr, 1000)) {
      std::fprintf(stderr, "bench_client: no vqchar.yaq\n");
      return;
    }
    AsyncDataStart(1);
    VqCMPSetCompressedData(1);
    VqCMPInit(nullptr, 8388608, 512000, 0);
    // The figure's three components four times over, legs first.
    cof.assign(CofExpectedSize(kLayers, 1, 16), 0);
    // These three bytes repeat the arguments given to CofExpectedSize, keeping the header in step
    // with the buffer's size.
    cof[0] = kLayers;
    cof[1] = 1;
    cof[2] = 16;
    // Negative values are stored as 32-bit two's complement: -32 becomes 0xFFFFFFE0.
    KStore32(&cof[8], static_cast<u32>(-32));
    KStore32(&cof[12], 32);
    KStore32(&cof[16], static_cast<u32>(-96));
    // Layer records are 9 bytes apart and start with their component: 2, 1, 0, then 2, 1, 0 again.
    for (u32 i = 0; i < kLayers; ++i) cof[COF_HEADER_SIZE + 9 * i] = static_cast<u8>(2 - i % 3);
    // The draw order starts after the 12 layer records and one more byte, 109 bytes past the
    // header.
    u8* order = &cof[COF_HEADER_SIZE + 9 * kLayers + 1];
    // Sixteen runs of 12 entries, each run the same, so the first run can stand for any of them in
    // the direct set-up below.
    for (u32 n = 0; n < 16 * kLayers; ++n) order[n] = static_cast<u8>(2 - (n % kLayers) % 3);
    std::memcpy(entry.name, "AMTNHTH", 7);
    entry.data = cof.data();
    entry.size = static_cast<u32>(cof.size());
    // Walks the mode records until a null one; the mode stays 0 if no token matches.
    u32 town = 0;
    for (u32 n = 0; const TokenRecord* r = DataTablesGetPlayerTokenRecord(n, TOKEN_KIND_MODE); ++n)
      if (r->dwToken == 0x20204E54) town = n;  // "TN  "
    unit.eType = UNIT_PLAYER;
    unit.dwMode = town;
    unit.pGfxData = GfxAllocUnitGfx();
    unit.pInventory = INVENTORYAlloc(nullptr, nullptr);  // a player is drawn by what it wears: nothing
    GfxAddComposite(GfxGetRecord(&unit), town, 0x20687468, &entry);  // "hth "
    // Sets up and loads each cel in the composite's own layer order before any timing, so the
    // direct benchmark's loop holds only the drawing.
    for (u32 i = 0; i < kLayers; ++i) {
      if (!GfxSetupUnitCel(&direct[i], &unit, nullptr, 0, 0, nullptr, order[i], static_cast<i32>(town)) ||
          !VqCMPLoadCelContext(&direct[i], 0, 0) || !direct[i].pFrame) {
        std::fprintf(stderr, "bench_client: the figure's layer %u does not load\n", i);
        return;
      }
    }
    ready = true;
  }
};

// Built once, on the first call, and shared by both benchmarks; a failed set-up is not tried
// again.
UnitDrawSetup& Scene() {
  static UnitDrawSetup s;
  return s;
}

void BenchUnitDraw(benchmark::State& state) {
  UnitDrawSetup& s = Scene();
  if (!s.ready) {
    state.SkipWithError("no figure");
    return;
  }
  for (auto _ : state) {
    BeginScene(0, 0, 0, 0);
    benchmark::DoNotOptimize(GfxDrawCompositeUnit(&s.unit, kX, kY, 255, 0, 0));
    gpGfxRenderer->EndScene();
  }
}

void BenchUnitDrawDirect(benchmark::State& state) {
  UnitDrawSetup& s = Scene();
  if (!s.ready) {
    state.SkipWithError("no figure");
    return;
  }
  for (auto _ : state) {
    BeginScene(0, 0, 0, 0);
    // Same position and the same 255 as the composite draw, but with a fixed draw mode in place of
    // a choice per layer.
    for (CelContext& c : s.direct) benchmark::DoNotOptimize(DrawImage(&c, kX, kY, 255, 5, nullptr));
    gpGfxRenderer->EndScene();
  }
}

}  // namespace

BENCHMARK(BenchUnitDraw)->Name("UnitDraw");
BENCHMARK(BenchUnitDrawDirect)->Name("UnitDrawDirect");
