// 500 missiles, one per do row 2-37 in turn (their sub-missiles live one
// frame), a frame per pass through the missile dispatch, against the same
// missiles taking only the standard step (do row 1).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "BenchKit.h"
#include "SkillScript.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MISSILES/MissMode.h"
#include "VqGame/MISSILES/Missiles.h"
#include "VqGame/UNIT/SUnit.h"

namespace {

// Times passes of MissileSrvDoDispatch over up to 500 live missiles, with do functions 2 to 37
// mixed, with the standard step alone, or with one chosen function. A fixture built once holds the
// session, the owner, the saved table rows and the aims that the benchmarks share. Run rewrites a
// block of missile rows, launches from them, times the dispatch by hand, then removes the missiles
// and puts the rows back. That order matters because the rows sit in a global table that the next
// benchmark starts from.
constexpr i32 kMissiles = 500;
constexpr i32 kFirstDoRow = 2, kLastDoRow = 37;
constexpr i32 kRows = kLastDoRow - kFirstDoRow + 1;
constexpr i32 kFramesPerFlight = 50;  // then every missile starts again
constexpr i32 kAim = 12;
constexpr i32 kScratchRow = 100;  // the table's filler rows stand in for the bench's own

using Clock = std::chrono::steady_clock;

struct DoRows {
  std::unique_ptr<vqsrv::SkillSession> session;
  Unit* owner = nullptr;
  std::vector<MissilesRecord> saved;
  std::vector<std::pair<i32, i32>> aims;
  std::vector<Unit*> missiles;
  bool ready = false;

  DoRows() {
    if (!benchkit::StartKit("bench_server")) return;
    session = std::make_unique<vqsrv::SkillSession>();
    if (session->Run("new P player 0").rfind("error", 0) == 0) return;
    session->Run("new M monster 0");
    owner = session->World().Find("P");
    i32 base = -1;
    for (i32 i = 0; i < sgptDataTables->nNumMissiles; ++i)
      if (std::strcmp(DataTablesGetMissileRecord(i)->szCelFile, "kitpoison") == 0) base = i;
    // The block takes 36 rows for the do functions and one for the sub-missile, 100 to 136, so a
    // table of 137 rows or fewer is turned down and ready stays false.
    if (base < 0 || sgptDataTables->nNumMissiles <= kScratchRow + kRows + 1) return;
    for (i32 i = 0; i <= kRows; ++i) saved.push_back(*DataTablesGetMissileRecord(kScratchRow + i));
    SeedRecord s{};
    // The fixed seed gives the mixed and step-only runs the same aims.
    SeedInit(&s, 37);
    for (i32 i = 0; i < kMissiles; ++i) {
      i32 dx = 0, dy = 0;
      // A roll over 25 values less 12 centres the aim on zero; a pair of zeros is drawn again, as
      // it gives no direction.
      while (dx == 0 && dy == 0) {
        dx = static_cast<i32>(SeedRoll(&s, 2 * kAim + 1)) - kAim;
        dy = static_cast<i32>(SeedRoll(&s, 2 * kAim + 1)) - kAim;
      }
      aims.emplace_back(dx, dy);
    }
    ready = true;
    (void)base;
  }
  // Rows kScratchRow.. get do rows 2..37 (or all 1) and share one sub-missile
  // row of range 1 that takes only the standard step.
  void SetRows(bool stepOnly) {
    i32 base = -1;
    for (i32 i = 0; i < sgptDataTables->nNumMissiles; ++i)
      if (std::strcmp(DataTablesGetMissileRecord(i)->szCelFile, "kitpoison") == 0) base = i;
    // Copied by value before the writes below, which overwrite rows of the same table.
    const MissilesRecord like = *DataTablesGetMissileRecord(base);
    const u16 sub = static_cast<u16>(kScratchRow + kRows);
    MissilesRecord* subRow = DataTablesGetMissileRecord(sub);
    *subRow = like;
    subRow->nRange = 1;
    subRow->nSrvDoFunc = 1;
    subRow->nSrvHitFunc = 0;
    subRow->wSubMissile1 = subRow->wSubMissile2 = subRow->wSubMissile3 = 0xFFFF;
    subRow->wHitSubMissile1 = subRow->wHitSubMissile2 = subRow->wHitSubMissile3 = subRow->wHitSubMissile4 = 0xFFFF;
    for (i32 i = 0; i < kRows; ++i) {
      MissilesRecord* r = DataTablesGetMissileRecord(kScratchRow + i);
      *r = like;
      r->wMissile = static_cast<u16>(kScratchRow + i);
      r->nSrvDoFunc = static_cast<i16>(stepOnly ? 1 : kFirstDoRow + i);
      r->nSrvHitFunc = 0;
      r->nRange = 400;
      r->nParam1 = 2;
      r->nParam2 = 3;
      r->nParam3 = 2;
      r->nParam4 = -1;
      r->nParam5 = 4;
      r->wSubMissile1 = r->wSubMissile2 = r->wSubMissile3 = sub;
      r->wHitSubMissile1 = r->wHitSubMissile2 = r->wHitSubMissile3 = r->wHitSubMissile4 = sub;
    }
    subRow->wMissile = sub;
  }
  // The rewritten rows carry the template's szCelFile and SetRows keeps the last match, so without
  // this the next SetRows could take an altered row as its template.
  void Restore() {
    for (i32 i = 0; i <= kRows && i < static_cast<i32>(saved.size()); ++i)
      *DataTablesGetMissileRecord(kScratchRow + i) = saved[static_cast<std::size_t>(i)];
  }
  void Launch() {
    KGAMEDATA* game = session->World().Game();
    MissilesRemoveAll(game);
    missiles.clear();
    for (i32 i = 0; i < kMissiles; ++i) {
      MissileCreateParams c{};
      c.dwFlags = MISSILE_CREATE_AT_POINT | MISSILE_CREATE_TARGET_OFFSET | MISSILE_CREATE_VELOCITY | MISSILE_CREATE_RANGE;
      c.hOwner = owner;
      // 500 missiles over 36 rows: in the mixed run functions 2 to 33 get 14 missiles each and 34
      // to 37 get 13.
      c.nMissile = kScratchRow + i % kRows;
      c.nX = UnitGetX(owner);
      c.nY = UnitGetY(owner);
      c.nTargetX = aims[static_cast<std::size_t>(i)].first;
      c.nTargetY = aims[static_cast<std::size_t>(i)].second;
      c.nVelocity = 4;
      c.nRange = 400;
      c.nSkillLevel = 1;
      missiles.push_back(MissilesCreateMissile(game, &c));
    }
  }
};

DoRows& Fixture() {
  static DoRows* f = new DoRows;  // lives to the end of the run
  return *f;
}

void Run(benchmark::State& state, bool stepOnly, i32 only = 0) {
  DoRows& f = Fixture();
  if (!f.ready) {
    state.SkipWithError("no kit rows");
    return;
  }
  f.SetRows(stepOnly);
  // Comes after SetRows, which would otherwise overwrite it; 0 keeps the rows as set. The
  // sub-missile row stays on function 1.
  if (only) for (i32 i = 0; i < kRows; ++i) DataTablesGetMissileRecord(kScratchRow + i)->nSrvDoFunc = static_cast<i16>(only);
  f.Launch();
  KGAMEDATA* game = f.session->World().Game();
  std::vector<u32> ids(f.missiles.size());
  i32 frame = 0;
  for (auto _ : state) {
    // The first flight lasts 49 passes, as the 50th relaunches before its dispatch; later flights
    // last 50. The relaunch falls outside the timed span.
    if (++frame == kFramesPerFlight) {
      f.Launch();
      frame = 0;
    }
    ++game->nFrame;  // the missile functions' bound counts per game frame
    // Ids are copied before the dispatch because a missile may be gone after it and its pointer
    // must not be read then; the lookup below goes by id and empties the slot when nothing is
    // found.
    for (std::size_t i = 0; i < f.missiles.size(); ++i) ids[i] = f.missiles[i] ? f.missiles[i]->dwUnitId : 0;
    const Clock::time_point start = Clock::now();
    for (Unit* m : f.missiles)
      if (m) MissileSrvDoDispatch(game, m);
    // Keeps the compiler from moving memory writes of the dispatch past the end time.
    benchmark::ClobberMemory();
    const Clock::time_point end = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    for (std::size_t i = 0; i < f.missiles.size(); ++i)
      if (f.missiles[i] && !SUnitFindUnit(game, UNIT_MISSILE, ids[i])) f.missiles[i] = nullptr;
  }
  // Missiles go first, while the rows they were created from still hold their values.
  MissilesRemoveAll(game);
  f.Restore();
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kMissiles);
}

void BM_MissileDoRows(benchmark::State& state) { Run(state, false); }
void BM_MissileDoStepOnly(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_MissileDoRows)->UseManualTime()->Iterations(1000);
BENCHMARK(BM_MissileDoStepOnly)->UseManualTime()->Iterations(1000);
void BM_MissileDoOneRow(benchmark::State& state) { Run(state, false, static_cast<i32>(state.range(0))); }
BENCHMARK(BM_MissileDoOneRow)->UseManualTime()->Iterations(300)->DenseRange(2, 37);

}  // namespace
