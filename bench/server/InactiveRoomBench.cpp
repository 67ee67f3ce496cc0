// 1,000 maze rooms' worth of units, each of 10 monsters, 10 items and 5
// objects, released into inactive records and restored, against the same
// units removed and created fresh (the items from their save bytes).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "BenchKit.h"
#include "UnitScript.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/ITEMS/ItemStream.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitInactive.h"
#include "VqGame/UNIT/SUnitPreset.h"

namespace {

constexpr i32 kMaze = 21;
// One room is filled and emptied this many times per iteration; there are not 1,000 separate
// rooms.
constexpr i32 kRooms = 1000;
constexpr i32 kMonsters = 10, kItems = 10, kObjects = 5;
constexpr i32 kMonsterClass = 690;  // the kit's husk: back at its own square
constexpr i32 kObjectClass = 3;

// Builds the maze level once and picks the room both benchmarks use. A failure on the way leaves
// room null or itemRow at -1, which Ready reports.
struct Fixture {
  std::unique_ptr<vqsrv::UnitWorld> world;
  GameRoom* room = nullptr;
  i32 itemRow = -1;
  Fixture() {
    if (!benchkit::StartKit("bench_server")) return;
    world = std::make_unique<vqsrv::UnitWorld>();
    i32 cx = 0, cy = 0;
    if (world->BuildLevel(kMaze, &cx, &cy) <= 0) return;
    // The size test matches the layout in Fill: ten units side by side from offset 1 reach offset
    // 10, and three rows two squares apart reach offset 5, so all stay within 12 by 6.
    for (GameRoom* r = ActGetFirstRoom(world->Game()->apActs[0]); r; r = r->ptNextInAct)
      if (DungeonGetLevelId(r) == kMaze && r->tRoomCoords.nSizeGameX >= 12 && r->tRoomCoords.nSizeGameY >= 6) {
        room = r;
        break;
      }
    // The item code is four characters packed lowest byte first, with a space filling the fourth.
    itemRow = DataTablesGetItemsIndexFromCode(static_cast<u32>('c') | 'a' << 8 | 'p' << 16 | ' ' << 24);
    // Changes the loaded table row itself, so that this level's monsters are kept when the room is
    // released. It has to be set before the first release.
    if (LevelDefsRecord* defs = DataTablesGetLevelDefsRecord(kMaze)) defs->nSaveMonsters = 1;
    // The chests come back too.
    if (ObjectsRecord* row = DataTablesGetObjectsRecord(kObjectClass)) row->nRestore = 1;
  }
  bool Ready() const { return room && itemRow >= 0; }
  i32 X(i32 i) const { return room->tRoomCoords.nGameX + 1 + i; }
  i32 Y(i32 row) const { return room->tRoomCoords.nGameY + 1 + 2 * row; }
};

Fixture& Fix() {
  static Fixture* f = new Fixture;  // lives to the end of the run
  return *f;
}

// Puts monsters, items and objects on rows 0, 1 and 2, objects on every other square. The results
// aren't checked; a unit that couldn't be made shows up as a lower units_back.
void Fill(KGAMEDATA* game, Fixture& f) {
  for (i32 i = 0; i < kMonsters; ++i)
    SUnitCreate(game, UNIT_MONSTER, kMonsterClass, f.X(i), f.Y(0), f.room, SUNIT_CREATE_PLACE, 1, 0);
  for (i32 i = 0; i < kItems; ++i) SUnitCreatePreset(game, f.room, UNIT_ITEM, f.itemRow, f.X(i), f.Y(1), 3);
  for (i32 i = 0; i < kObjects; ++i) SUnitCreatePreset(game, f.room, UNIT_OBJECT, kObjectClass, f.X(2 * i), f.Y(2), 0);
}

// The units the room holds, removed.
i32 Empty(KGAMEDATA* game, GameRoom* room) {
  i32 n = 0;
  // Reads the list head afresh each time, because the unit just removed can't be asked for its
  // successor. The loop ends only because SUnitRemove takes the unit off this list.
  for (; Unit* u = *DungeonGetRoomUnitList(room); ++n) SUnitRemove(game, u);
  return n;
}

// The time a room and the units that came back a room.
void Report(benchmark::State& state, i64 units) {
  // units_back is 25 when all 10 monsters, 10 items and 5 objects return. The inverted rate turns
  // rooms per second into seconds per room, by wall time since both benchmarks use real time.
  const double rooms = static_cast<double>(state.iterations()) * kRooms;
  state.counters["units_back"] = static_cast<double>(units) / rooms;
  state.counters["rooms"] = benchmark::Counter(rooms, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Only the release and the restore are timed. The release takes the units out of the room, so what
// Empty counts afterwards is what the restore brought back; emptying also frees the squares for
// the next Fill.
void BM_InactiveRoomCycle(benchmark::State& state) {
  Fixture& f = Fix();
  if (!f.Ready()) {
    state.SkipWithError("no sample data");
    return;
  }
  KGAMEDATA* game = f.world->Game();
  i64 units = 0;
  for (auto _ : state) {
    for (i32 r = 0; r < kRooms; ++r) {
      state.PauseTiming();
      Fill(game, f);
      state.ResumeTiming();
      SUnitInactiveReleaseUnits(game, f.room);
      SUnitInactiveRestoreRoom(game, f.room);
      state.PauseTiming();
      units += Empty(game, f.room);
      state.ResumeTiming();
    }
  }
  Report(state, units);
}
BENCHMARK(BM_InactiveRoomCycle)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same units removed and made fresh: the monsters by id at their
// squares, the items from the save bytes they were written to, the objects
// as presets.
void BM_RoomUnitsRecreate(benchmark::State& state) {
  Fixture& f = Fix();
  if (!f.Ready()) {
    state.SkipWithError("no sample data");
    return;
  }
  KGAMEDATA* game = f.world->Game();
  // What is needed to make a unit again once it is gone. bytes is filled for items alone.
  struct Kept {
    u32 type, id;
    i32 cls, x, y;
    std::vector<u8> bytes;
  };
  std::vector<Kept> kept;
  i64 units = 0;
  for (auto _ : state) {
    for (i32 r = 0; r < kRooms; ++r) {
      state.PauseTiming();
      Fill(game, f);
      // Cleared while the clock is stopped, so freeing the last round's item bytes isn't counted.
      kept.clear();
      state.ResumeTiming();
      // All units are noted down before any is removed, since this walk follows links that removal
      // would break.
      for (Unit* u = *DungeonGetRoomUnitList(f.room); u; u = u->ptRoomNext) {
        Kept k{u->eType, u->dwUnitId, u->dwClassId, UnitGetX(u), UnitGetY(u), {}};
        if (u->eType == UNIT_ITEM) {
          u8 bytes[1024];
          const i32 n = ITEMSWriteToSave(u, bytes, sizeof bytes, 1, 1, 0);
          // A failed write leaves bytes empty, and the loop below then skips that item.
          k.bytes.assign(bytes, bytes + (n > 0 ? n : 0));
        }
        kept.push_back(std::move(k));
      }
      // Counted in the time, as the counterpart of the release. It must also come before the
      // respawn, which uses the monsters' old ids and squares again.
      Empty(game, f.room);
      for (const Kept& k : kept) {
        // The second spawn runs only if the first returns nothing, and differs in one argument, 5
        // in place of -1. When the first succeeds the chain falls through to the item and object
        // tests, which a monster fails.
        if (k.type == UNIT_MONSTER && !MonsterSpawnWithId(game, f.room, k.x, k.y, k.cls, 1, k.id, -1, 0x62))
          MonsterSpawnWithId(game, f.room, k.x, k.y, k.cls, 1, k.id, 5, 0x62);
        else if (k.type == UNIT_ITEM && !k.bytes.empty())
          ItemsCreateFromSave(game, f.room, k.bytes.data(), static_cast<i32>(k.bytes.size()), 1, nullptr);
        else if (k.type == UNIT_OBJECT)
          SUnitCreatePreset(game, f.room, UNIT_OBJECT, k.cls, k.x, k.y, 0);
      }
      state.PauseTiming();
      units += Empty(game, f.room);
      state.ResumeTiming();
    }
  }
  Report(state, units);
}
BENCHMARK(BM_RoomUnitsRecreate)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
