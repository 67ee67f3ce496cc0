// 10,000 kills of a level-8 monster through the quest events with the first
// act's scripts heard, 10,000 kills of the lair boss bound to the second
// act's quest (its level counted as the second act's), 10,000 kills of a
// prisoner camp's guard bound to the fifth act's camps quest (its level
// counted as the fifth act's), 10,000 kills of a monster bound to the third
// act's way quest (its level counted as the third act's), 10,000 kills of a
// monster bound to the fifth act's trial in level 120 (the fixture's level so
// counted), against the same events over records whose slots are empty.
#include <benchmark/benchmark.h>

#include <memory>

#include "BenchKit.h"
#include "DamageScript.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MONSTER/MonsterRegion.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/QUESTS/QuestServices.h"
#include "VqGame/QUESTS/Quests.h"

namespace {

constexpr int kKills = 10000;

struct QuestFixture {
  std::unique_ptr<vqsrv::DamageSession> session;
  Unit* monster = nullptr;
  Unit* player = nullptr;
  MonsterRegion* region = nullptr;
  bool ready = false;

  explicit QuestFixture(bool scripts, i32 quest = 1, const char* monsterLine = "new M monster 0") {
    if (!benchkit::StartKit("bench_server")) return;
    session = std::make_unique<vqsrv::DamageSession>();
    for (const char* line : {"new P player 0", monsterLine})
      if (session->Run(line).rfind("error", 0) == 0) return;
    KGAMEDATA* game = session->World().Game();
    QuestsCreateAll(game);
    monster = session->World().Find("M");
    player = session->World().Find("P");
    if (!monster || !player) return;
    QuestsPlayerLoaded(game, player, 1);
    if (!scripts)
      for (QuestControl* q = QuestsGetSystem(game)->pFirst; q; q = q->pNext)
        for (QuestEventCallback& slot : q->apfnEvents) slot = nullptr;
    QuestsNotifySpecialUnit(game, monster, quest);
    // The killer holds the lair's reward, so no kill leaves items behind.
    if (quest == 8 && !QuestsGiveItem(game, player, 0x20737361, 1, 2, 0)) return;  // "ass "
    region = MonsterRegionGetByIndex(MonsterRegionsOf(game), 8);
    // The level never clears: every kill counts down the same way.
    if (region) region->nLiving = 1 << 30;
    ready = region != nullptr;
  }
};

QuestFixture& Fixture(bool scripts) {
  static QuestFixture* with = new QuestFixture(true);  // live to the end of the run
  static QuestFixture* without = new QuestFixture(false);
  return scripts ? *with : *without;
}

// The lair boss's game: the fixture's level stands in the second act, as
// the lair does, so its scripts hear the kills.
QuestFixture& LairFixture() {
  static QuestFixture* lair = [] {
    LevelsRecord* level = DataTablesGetLevelsRecord(21);
    if (level) level->nAct = 1;
    auto* f = new QuestFixture(true, 8);
    return f;
  }();
  return *lair;
}

// The guards' game: the fixture's level stands in the fifth act while the
// benchmark runs.
constexpr i32 kGuardsLevel = 21;
QuestFixture& GuardsFixture() {
  static QuestFixture* guards = new QuestFixture(true, 32, "new M monster 434");
  return *guards;
}

// The way's game: the fixture's level stands in the third act while the
// benchmark runs; after the first kills every guardian is counted and no
// part or box is due.
QuestFixture& WayFixture() {
  static QuestFixture* way = new QuestFixture(true, 19);
  return *way;
}

// The trial's game: a monster of the trial's level bound to its quest, the
// fixture's level counted as level 120 of the fifth act.
QuestFixture& TrialFixture() {
  static QuestFixture* trial = [] {
    auto* f = new QuestFixture(true, 35, "new M monster 0");
    if (f->ready) UnitGetRoom(f->monster)->ptDrlgRoom->ptDrlgLevel->eLevelId = 120;
    return f;
  }();
  return *trial;
}

void Kills(benchmark::State& state, QuestFixture& f) {
  if (!f.ready) {
    state.SkipWithError("no game with a level-8 region");
    return;
  }
  KGAMEDATA* game = f.session->World().Game();
  for (auto _ : state) {
    f.region->nKilled = 0;
    for (int i = 0; i < kKills; ++i) {
      f.region->nKilled += 1;
      QuestsTriggerEvent8(game, f.monster, f.player);
    }
    benchmark::DoNotOptimize(f.region->nKilled);
  }
  state.SetItemsProcessed(state.iterations() * kKills);
}

void BM_QuestEventsAct1(benchmark::State& state) { Kills(state, Fixture(true)); }
void BM_QuestEventsAct2(benchmark::State& state) { Kills(state, LairFixture()); }
void BM_QuestEventsAct5(benchmark::State& state) {
  LevelsRecord* level = DataTablesGetLevelsRecord(kGuardsLevel);
  const u8 act = level ? level->nAct : 0;
  if (level) level->nAct = 4;
  Kills(state, GuardsFixture());
  if (level) level->nAct = act;
}
void BM_QuestEventsAct3(benchmark::State& state) {
  LevelsRecord* level = DataTablesGetLevelsRecord(kGuardsLevel);
  const u8 act = level ? level->nAct : 0;
  if (level) level->nAct = 2;
  Kills(state, WayFixture());
  if (level) level->nAct = act;
}
void BM_QuestEventsAct5b(benchmark::State& state) {
  LevelsRecord* level = DataTablesGetLevelsRecord(kGuardsLevel);
  const u8 act = level ? level->nAct : 0;
  if (level) level->nAct = 4;
  Kills(state, TrialFixture());
  if (level) level->nAct = act;
}
void BM_QuestEventsNone(benchmark::State& state) { Kills(state, Fixture(false)); }

}  // namespace

BENCHMARK(BM_QuestEventsAct1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuestEventsAct2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuestEventsAct3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuestEventsAct5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuestEventsAct5b)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuestEventsNone)->Unit(benchmark::kMicrosecond);
