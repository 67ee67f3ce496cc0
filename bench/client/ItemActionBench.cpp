// The item action messages (0x9C and 0x9D: items made, moved, worn and taken
// off) of the item-mode soak's first 2,000 operations through the client's
// dispatch and action table, against reading the same item streams with the
// rules' reader alone (ItemActionRead). Compare ItemActionApply with
// ItemActionRead. The rest of each operation's frame update (units gone from
// view first, changed stats after) is delivered too, untimed, so the client
// holds what each action expects as a real client would.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "BenchKit.h"
#include "CrossSideClient.h"
#include "ItemScript.h"
#include "ItemSoakClient.h"
#include "Platform/PlatTime.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/HandOver.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/ITEMS/ItemStream.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "net/SRC/NetServerMsg.h"

namespace {

bool IsAction(const std::vector<u8>& m) { return !m.empty() && (m[0] == 0x9C || m[0] == 0x9D); }

// The soak's messages as the client got them: the join, then per operation
// its frame's update.
struct SoakMessages {
  std::vector<std::vector<u8>> join;
  std::vector<std::vector<u8>> frames;   // every message, in order
  std::vector<std::vector<u8>> actions;  // 0x9C and 0x9D only
  bool ok = false;
  SoakMessages() {
    if (!benchkit::StartKit("bench_client")) return;
    PlatTestClockEnable(true);
    CrossSideResetClientSettings();
    ClientGameInit();
    bool joined = false;
    const auto onSent = [&](KGAMEDATA* game, const std::vector<std::string>& sent) {
      Unit* player = SUnitFindUnit(game, UNIT_PLAYER, itemsoak::kPlayer);
      if (!player) return;
      if (!joined && !(joined = itemsoak::Join(game, player, &join))) return;
      for (const std::string& s : itemsoak::FrameAround(game, player, sent)) {
        std::vector<u8> m = itemsoak::Bytes(s.substr(4));
        if (IsAction(m)) actions.push_back(m);
        frames.push_back(std::move(m));
      }
    };
    vqsrv::ItemModeSoak(5, 2000, nullptr, onSent, false);
    ClientShutdown();
    ok = joined && !actions.empty();
  }
};

const SoakMessages& Soak() {
  static const SoakMessages s;
  return s;
}

void Deliver(const std::vector<u8>& m) { DispatchServerMessages(m.data(), static_cast<i32>(m.size())); }

using Clock = std::chrono::steady_clock;

void BenchItemActionApply(benchmark::State& state) {
  const SoakMessages& soak = Soak();
  if (!soak.ok) return state.SkipWithError("the soak's messages could not be had");
  for (auto _ : state) {
    // The stand-ins' hand-over lines start afresh with the client.
    HandOverClear();
    CrossSideResetClientSettings();
    ClientGameInit();
    for (const std::vector<u8>& m : soak.join) Deliver(m);
    // Only the item actions count: runs of them are timed between the other
    // messages.
    Clock::duration spent{};
    for (std::size_t i = 0; i < soak.frames.size();) {
      if (!IsAction(soak.frames[i])) {
        Deliver(soak.frames[i++]);
        continue;
      }
      const Clock::time_point start = Clock::now();
      for (; i < soak.frames.size() && IsAction(soak.frames[i]); ++i) Deliver(soak.frames[i]);
      benchmark::ClobberMemory();
      spent += Clock::now() - start;
    }
    state.SetIterationTime(std::chrono::duration<double>(spent).count());
    ClientShutdown();
  }
  state.counters["messages"] = static_cast<double>(soak.actions.size());
}

void BenchItemActionRead(benchmark::State& state) {
  const SoakMessages& soak = Soak();
  if (!soak.ok) return state.SkipWithError("the soak's messages could not be had");
  for (auto _ : state) {
    for (const std::vector<u8>& m : soak.actions) {
      const u32 head = m[0] == 0x9D ? NetMsgItemAction::kOwnedStream : NetMsgItemAction::kStream;
      if (m.size() <= head) continue;
      Unit* u = UnitAlloc(nullptr, UNIT_ITEM, __FILE__, __LINE__);
      StatsAllocUnitList(u, 0, nullptr, nullptr, __FILE__, __LINE__);
      ITEMSDataInit(nullptr, u);
      UnitAllocStaticPath(u, __FILE__, __LINE__);
      i32 error = -1;
      benchmark::DoNotOptimize(ITEMSReadFromSave(u, m.data() + head, static_cast<i32>(m.size() - head), 0, nullptr,
                                                 ITEM_RECORD_VERSION, &error));
      ITEMSDataRelease(nullptr, u);
      UnitFreeStaticPath(u, __FILE__, __LINE__);
      UnitFree(u, __FILE__, __LINE__);
    }
    benchmark::ClobberMemory();
  }
  state.counters["messages"] = static_cast<double>(soak.actions.size());
}

}  // namespace

BENCHMARK(BenchItemActionApply)->Name("ItemActionApply")->UseManualTime();
BENCHMARK(BenchItemActionRead)->Name("ItemActionRead");
