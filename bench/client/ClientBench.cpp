// The per-frame update of 300 walking players and monsters in one act
// against an empty call per unit in the same order.
//
// The game-message sender (the repeat window, the compare with the last
// message, its copy and the hand-over) against what it cannot do without:
// a copy into the 512-byte last message and a store of the tick. And the
// client unit table's lookup against a hash map of the same units. And the
// per-frame hover search over 150 units in the 9 rooms around the player
// against the graphics box test of each of them alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <random>
#include <unordered_map>
#include <vector>

#include "BenchKit.h"
#include "Platform/PlatTime.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Msg.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/GAME/Select.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/UNIT/Gfx.h"
#include "VqClient/tests/ClientUnitPicture.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/PATH/Path.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Player.h"
#include "VqClient/UNIT/UnitMode.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/DrlgRoom.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"

namespace {

u32 Taken(const u8*, u32 length) { return length; }

// A monster's walk mode.
constexpr u32 kMonsterWalk = 2;

// Same id and length as the last message, its last byte changed: the
// compare runs all the way and the message goes out.
void BenchSendToServer(benchmark::State& state) {
  const u32 length = static_cast<u32>(state.range(0));
  ClientSetTransportSend(Taken);
  SendResetLastMessage();
  u8 m[64] = {0x2F};
  u8 n = 0;
  for (auto _ : state) {
    m[length - 1] = ++n;
    ::SendToServer(m, length);
    benchmark::ClobberMemory();
  }
  ClientSetTransportSend(nullptr);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * length);
}

u8 gLast[512];
u32 gTick;

void BenchSendMemcpy(benchmark::State& state) {
  const u32 length = static_cast<u32>(state.range(0));
  u8 m[64] = {0x2F};
  u8 n = 0;
  for (auto _ : state) {
    m[length - 1] = ++n;
    std::memcpy(gLast, m, length);
    gTick = PlatGetTickCount();
    benchmark::DoNotOptimize(gLast);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * length);
}

// 2000 units of the six types with random ids, and the (id, type) pairs
// looked up in a shuffled order (every one is found).
struct UnitSet {
  std::vector<Unit*> units;
  std::vector<std::pair<u32, u32>> keys;
  UnitSet() {
    std::mt19937 rng(57);
    ClientUnitTablesClear();
    while (units.size() < 2000) {
      const u32 type = static_cast<u32>(rng() % 6);
      Unit* u = UnitAlloc(nullptr, type, __FILE__, __LINE__);
      u->eType = type;
      u->dwUnitId = rng();
      if (!ClientUnitTableInsert(u)) {
        UnitFree(u, __FILE__, __LINE__);
        continue;
      }
      units.push_back(u);
      keys.emplace_back(u->dwUnitId, u->eType);
    }
    std::shuffle(keys.begin(), keys.end(), rng);
  }
  ~UnitSet() { ClientUnitsFreeAll(); }
};

void BenchFindClientUnit(benchmark::State& state) {
  UnitSet set;
  size_t i = 0;
  for (auto _ : state) {
    const auto& k = set.keys[i];
    benchmark::DoNotOptimize(FindClientUnit(k.first, k.second));
    if (++i == set.keys.size()) i = 0;
  }
}

void BenchFindClientUnitMap(benchmark::State& state) {
  UnitSet set;
  std::unordered_map<u64, Unit*> map;
  for (Unit* u : set.units) map[(static_cast<u64>(u->eType) << 32) | u->dwUnitId] = u;
  size_t i = 0;
  for (auto _ : state) {
    const auto& k = set.keys[i];
    const auto it = map.find((static_cast<u64>(k.second) << 32) | k.first);
    benchmark::DoNotOptimize(it == map.end() ? nullptr : it->second);
    if (++i == set.keys.size()) i = 0;
  }
}

// Act 0 of seed 7 with its entry room, 150 players and 150 monsters standing
// in rows across it; each walks to the room's other side and back.
struct WalkingUnits {
  bool ok = false;
  std::vector<Unit*> units;
  DungeonRect rect{};
  WalkingUnits() {
    if (!benchkit::StartKit("bench_client")) return;
    PlatTestClockEnable(true);
    ClientResetSettings();
    ClientGameInit();
    ClientSetTransportSend(Taken);
    u8 act[] = {0x03, 0, 7, 0, 0, 0, 1, 0, 0, 0, 0, 0};
    DispatchServerMessages(act, sizeof(act));
    if (!ClientGetCurrentAct()) return;
    // The room past the town's corner row and column, where the act's layout put the town.
    const DrlgRect town = DrlgLevelGetRect(DrlgGetLevel(ActGetDrlg(ClientGetCurrentAct()), 1));
    const i32 tx = town.nX + 8, ty = town.nY + 8;
    u8 room[] = {0x07, static_cast<u8>(tx), static_cast<u8>(tx >> 8), static_cast<u8>(ty), static_cast<u8>(ty >> 8), 1};
    DispatchServerMessages(room, sizeof(room));
    GameRoom* r = ClientGetCurrentAct() ? ActGetFirstRoom(ClientGetCurrentAct()) : nullptr;
    if (!r) return;
    DungeonGetRoomGameRect(r, &rect);
    const i32 width = rect.nRight - rect.nLeft - 2;
    for (u32 i = 0; i < 300; ++i) {
      const i32 x = rect.nLeft + 1 + static_cast<i32>(i * 3) % width;
      const i32 y = rect.nTop + 1 + static_cast<i32>(i * 3) / width;
      Unit* u = nullptr;
      if (i % 2 == 0) {
        u = ClientCreatePlayer(100 + i, 0, x, y, "P");
      } else {
        u = UnitAlloc(nullptr, UNIT_MONSTER, __FILE__, __LINE__);
        u->eType = UNIT_MONSTER;
        u->dwUnitId = 100 + i;
        StatsAllocUnitList(u, 0, nullptr, nullptr, __FILE__, __LINE__);
        PathCreate(nullptr, r, x, y, u, 1);
        u->dwMode = MONMODE_NEUTRAL;
        if (!ClientUnitTableInsert(u)) u = nullptr;
      }
      if (u) units.push_back(u);
    }
    if (!units.empty()) SetPlayerUnit(units[0]);
    ok = units.size() == 300;
  }
  ~WalkingUnits() {
    ClientSetTransportSend(nullptr);
    ClientShutdown();
    PlatTestClockEnable(false);
  }
  // Units that stand get a walk to the far side of the room.
  void KeepWalking() {
    for (Unit* u : units) {
      const bool walking = u->eType == UNIT_PLAYER ? u->dwMode == PLRMODE_TOWNWALK || u->dwMode == PLRMODE_WALK
                                                   : u->dwMode == kMonsterWalk;
      if (walking) continue;
      i32 x, y;
      ClientUnitGetSquare(u, &x, &y);
      const i32 to = x < (rect.nLeft + rect.nRight) / 2 ? rect.nRight - 2 : rect.nLeft + 1;
      ClientModeParams p{};
      p.p[0] = to;
      p.p[1] = y;
      if (u->eType == UNIT_PLAYER) {
        PlayerClientModeFromMessage(1, u, &p, 1);
      } else if (ClientUnitPathToPoint(u, to, y)) {
        ClientUnitSetModeQuiet(u, kMonsterWalk);
      }
    }
  }
};

void Nothing(Unit* unit) { benchmark::DoNotOptimize(unit); }

void BenchUnitsUpdateAll(benchmark::State& state) {
  WalkingUnits set;
  if (!set.ok) {
    state.SkipWithError("no act with 300 units");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    set.KeepWalking();
    state.ResumeTiming();
    ClientUnitsUpdateAll();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 300);
}

// The rows of the update in its order, with an empty call per unit.
void BenchUnitsUpdateEmpty(benchmark::State& state) {
  WalkingUnits set;
  if (!set.ok) {
    state.SkipWithError("no act with 300 units");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    set.KeepWalking();
    state.ResumeTiming();
    ClientUnitRowForEach(ClientUnitTableRow(UNIT_MISSILE), Nothing);
    ClientUnitRowForEach(LocalClientUnitTableRow(UNIT_MISSILE), Nothing);
    ClientUnitRowForEach(LocalClientUnitTableRow(UNIT_OBJECT), Nothing);
    for (u32 type : {UNIT_PLAYER, UNIT_MONSTER, UNIT_OBJECT, UNIT_ITEM})
      ClientUnitRowForEach(ClientUnitTableRow(type), Nothing);
    ClientUnitRowForEach(LocalClientUnitTableRow(UNIT_MONSTER), Nothing);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 300);
}

// 150 monsters spread over the 9 rooms around the player (24 x 24 squares),
// every one pickable, with boxes and pictures of a unit's size (files the
// codec reads): a few hold the mouse point.
struct HoverScene {
  std::string folder;
  std::unique_ptr<vqtest::UnitPictures> pictures;
  GameRoom rooms[9] = {};
  GameRoom* adjacent[9] = {};
  UnitPath playerPath{};
  Unit player{};
  std::vector<Unit> units = std::vector<Unit>(150);
  std::vector<UnitPath> paths = std::vector<UnitPath>(150);
  MonStats2Record* second = nullptr;
  MonStats2Record kept{};
  HoverScene() {
    if (!benchkit::StartKit("bench_client")) std::abort();
    second = DataTablesGetMonStats2Record(0);
    if (!second) std::abort();
    kept = *second;
    second->dwFlags = MONSTATS2_ALSEL;
    second->nTotalPieces = 1;
    for (u32 r = 0; r < 9; ++r) adjacent[r] = &rooms[r];
    for (GameRoom& room : rooms) {
      room.ppAdjacentRooms = adjacent;
      room.nAdjacentRooms = 9;
    }
    player.eType = UNIT_PLAYER;
    player.dwUnitId = 1;
    player.dwMode = 1;
    playerPath.hRoom = &rooms[0];
    player.hPath = &playerPath;
    SetPlayerUnit(&player);
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/bench_client_pictures.XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data())) std::abort();
    folder = buf.data();
    pictures = std::make_unique<vqtest::UnitPictures>(folder);
    for (u32 i = 0; i < units.size(); ++i) {
      Unit& u = units[i];
      u.eType = UNIT_MONSTER;
      u.dwUnitId = 100 + i;
      u.dwMode = 1;
      u.dwFlags = UNIT_FLAG_SELECTABLE;
      u.dwFlagsEx = UNIT_FLAGEX_VISIBLE;
      const i32 x = static_cast<i32>(i * 7 % 24), y = static_cast<i32>(i * 11 % 24);
      GameRoom* room = &rooms[i % 9];
      paths[i].hRoom = room;
      paths[i].nPixelX = (x - y) * 16;
      paths[i].nPixelY = (x + y) * 8;
      paths[i].tGameCoord.dwX = static_cast<u32>(x) << 16;
      paths[i].tGameCoord.dwY = static_cast<u32>(y) << 16;
      u.hPath = &paths[i];
      u.ptRoomNext = room->ptUnitFirst;
      room->ptUnitFirst = &u;
      ClientUnitTableInsert(&u);
      if (!pictures->Give(&u, -40, 40, -100, 0, {{1, 1, 60, 90, -30, 0}})) std::abort();
    }
    ClientSetMousePos(60, 200);
  }
  ~HoverScene() {
    ClearHoverUnit();
    SetPlayerUnit(nullptr);
    ClientUnitTablesClear();
    for (Unit& u : units) GfxFreeUnitGfx(&u);
    pictures.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    *second = kept;
  }
};

void BenchHoverUpdate(benchmark::State& state) {
  HoverScene scene;
  for (auto _ : state) {
    ClearHoverUnit();
    HoverUpdate();
    benchmark::DoNotOptimize(GetHoverUnit());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 150);
}

void BenchHoverBoxOnly(benchmark::State& state) {
  HoverScene scene;
  for (auto _ : state) {
    u32 hits = 0;
    for (GameRoom* room : scene.adjacent)
      for (Unit* u = room->ptUnitFirst; u; u = u->ptRoomNext) {
        const UnitPath* p = static_cast<const UnitPath*>(u->hPath);
        hits += GfxUnitHitTest(u, p->nPixelX, p->nPixelY, 60, 200);
      }
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 150);
}

BENCHMARK(BenchSendToServer)->Name("SendToServer")->Arg(5)->Arg(9)->Arg(46);
BENCHMARK(BenchSendMemcpy)->Name("SendMemcpy")->Arg(5)->Arg(9)->Arg(46);
BENCHMARK(BenchFindClientUnit)->Name("FindClientUnit");
BENCHMARK(BenchFindClientUnitMap)->Name("FindClientUnitMap");
BENCHMARK(BenchHoverUpdate)->Name("HoverUpdate");
BENCHMARK(BenchHoverBoxOnly)->Name("HoverBoxOnly");

BENCHMARK(BenchUnitsUpdateAll)->Name("UnitsUpdateAll");
BENCHMARK(BenchUnitsUpdateEmpty)->Name("UnitsUpdateEmpty");

}  // namespace
