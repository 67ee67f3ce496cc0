// One headless game step in the town (the in-process server's step, the flush
// of its messages, the client's dispatch and step, the frame drawn 640 x 480
// into the windowed renderer); the same in the maze with 30 of the kit's
// monsters fighting the player on screen beside the open inventory; one frame of 200 of the kit's monsters in a
// maze room, each stepped (MonsterClientUpdate) and drawn (GfxDrawUnit); and
// 30 maze monsters with 200 client missiles of the effect slots, stepped and
// drawn; 30 maze monsters each running a monster skill effect on its action
// frame, with every missile they make stepped and drawn; the panel draw pass with every UI state that can be open together, the
// area title and the death screen up; a frame of 500 kit arrows flying in the
// maze room with 200 sound instances; the control panel's draws with both orb
// numbers, a belt of four potions and its pop-up; the skill tree open on a
// page of ten skills; the weather of a full sky; the open inventory with 40
// kit items; each against clearing and presenting one frame of the same
// renderer. budget_ratio is the share of the 40 ms a step lasts in play.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "ClientHarness.h"
#include "Tessel/KBytes.h"
#include "VqClient/DRAW/dWeather.h"
#include "VqClient/ENGINE/Particle.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Msg.h"
#include "VqClient/GAME/View.h"
#include "VqClient/Sound/SoundInstance.h"
#include "VqClient/Sound/SoundPlay.h"
#include "VqClient/UI/Panel.h"
#include "VqClient/UI/SkillTree.h"
#include "VqClient/UI/UIOverlays.h"
#include "VqClient/UI/UIPanels.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/SkillDescPanel.h"
#include "VqClient/UI/charpanel.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/UI/inv.h"
#include "VqClient/UI/npcmenu.h"
#include "VqClient/SKILLS/Skills.h"
#include "VqClient/SKILLS/SkillsMoveFx.h"
#include "VqClient/UNIT/UnitMode.h"
#include "VqClient/UNIT/CUnit.h"
#include "Corbel/Src/ExcelIndex.h"
#include "VqCommon/PATH/Path.h"
#include "VqClient/UNIT/Missile.h"
#include "VqClient/UNIT/UnitDraw.h"
#include "VqClient/UNIT/Monster.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonCoords.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "Corbel/Src/DataArray.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/Stats/Stats.h"
#include "Tessel/KReg.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/UI/questlog.h"
#include "VqCommon/QuestRecord/QuestRecord.h"
#include "VqWin/Src/VqWinFont.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/InProc.h"
#include "VqGame/GAME/Level.h"
#include "VqGame/MONSTER/MonsterSpawn.h"
#include "VqGame/UNIT/SUnit.h"
#include "media/VqGfx.h"

namespace {

constexpr double kStepSeconds = 0.040;
// Steps run before timing, so the town's first loads are behind.
constexpr u32 kSettleSteps = 25;

// A town session without the harness's taps: only the game's own work.
bool StartTown(vqtest::ClientHarness* h, benchmark::State& state) {
  vqtest::HarnessOptions options;
  options.seed = 7;
  options.taps = false;
  std::string why;
  if (!h->Start(options, &why)) {
    state.SkipWithError(why.c_str());
    return false;
  }
  if (h->Step(kSettleSteps) != kSettleSteps) {
    state.SkipWithError("the session ended before the town settled");
    return false;
  }
  const vqtest::HarnessFrame frame = h->Frame();
  if (frame.width != 640 || frame.height != 480) {
    state.SkipWithError("the session draws no 640 x 480 frame");
    return false;
  }
  return true;
}

template <typename Body>
void TimeSteps(benchmark::State& state, Body body) {
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state)
    if (!body()) break;
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  if (state.iterations() > 0)
    state.counters["budget_ratio"] = spent.count() / static_cast<double>(state.iterations()) / kStepSeconds;
}

void GameStep(benchmark::State& state) {
  vqtest::ClientHarness h;
  if (!StartTown(&h, state)) return;
  const u32 framesBefore = h.Frames();
  TimeSteps(state, [&] {
    if (h.Step(1) == 1) return true;
    state.SkipWithError("the session ended");
    return false;
  });
  // Each step drew its frame.
  if (state.iterations() > 0)
    state.counters["frames_per_step"] =
        static_cast<double>(h.Frames() - framesBefore) / static_cast<double>(state.iterations());
  h.Leave();
}

constexpr i32 kMazeLevel = 21;
constexpr u16 kKitClasses[] = {690, 691, 692};  // husk, thrall, gnawer

// The monsters standing in the world view, alive, left of the open
// inventory (its panel covers the right half).
u32 MonstersOnScreen() {
  i32 w = 640, hgt = 480;
  ClientGetScreenSize(&w, &hgt);
  if (GetUIState(UIStateInventory)) w /= 2;
  const i32 ox = ViewGetOriginX(), oy = ViewGetOriginY();
  u32 n = 0;
  for (Unit* head : ClientUnitTableRow(UNIT_MONSTER))
    for (Unit* u = head; u; u = u->pHashNext) {
      if (u->dwMode == MONMODE_DEATH || u->dwMode == MONMODE_DEAD) continue;
      i32 x = 0, y = 0;
      UnitGetCoords(u, &x, &y);
      DungeonGameToScreenCoords(&x, &y);
      x -= ox;
      y -= oy;
      n += x >= 0 && x < w && y >= 0 && y < hgt - 48;
    }
  return n;
}

// A step of the milestone's fight: the in-process server moves the player to
// the maze's entry and spawns 36 of the kit's monsters around it (its life
// raised so that the fight lasts the run), at least 30 of them on screen
// beside the open inventory and the control panel.
void GameStepMaze(benchmark::State& state) {
  vqtest::ClientHarness h;
  if (!StartTown(&h, state)) return;
  const u32 id = GetPlayerUnit() ? GetPlayerUnit()->dwUnitId : 0;
  if (KGAMEDATA* game = SrvLockInProcessGame()) {
    if (Unit* player = SUnitFindUnit(game, UNIT_PLAYER, id)) LevelWarpPlayer(game, player, kMazeLevel, 0);
    SrvUnlockInProcessGame(game);
  }
  h.Step(kSettleSteps);
  Unit* control = GetPlayerUnit();
  if (!control || DungeonGetLevelId(UnitGetRoom(control)) != kMazeLevel) {
    state.SkipWithError("the figure did not reach the maze");
    h.Leave();
    return;
  }
  u32 spawned = 0;
  if (KGAMEDATA* game = SrvLockInProcessGame()) {
    if (Unit* player = SUnitFindUnit(game, UNIT_PLAYER, id)) {
      StatsSetUnitStat(player, STATS_MAXHP, 1 << 28, 0);
      StatsSetUnitStat(player, STATS_HITPOINTS, 1 << 28, 0);
      // A few beyond 30, as some stray off the view's open half while they fight.
      for (u32 i = 0; spawned < 36 && i < 108; ++i)
        spawned += MonsterSpawnNearUnit(game, player, kKitClasses[i % 3], 1, 5, MONSTER_SPAWN_NO_MINIONS) != nullptr;
    }
    SrvUnlockInProcessGame(game);
  }
  h.Step(kSettleSteps);
  SetUIState(UIStateInventory, 0, 0);
  h.Step(1);
  const u32 onScreen = MonstersOnScreen();
  if (onScreen < 30) state.SkipWithError(("only " + std::to_string(onScreen) + " monsters on screen").c_str());
  u32 fewest = onScreen;
  const u32 framesBefore = h.Frames();
  TimeSteps(state, [&] {
    if (h.Step(1) != 1) {
      state.SkipWithError("the session ended");
      return false;
    }
    fewest = std::min(fewest, MonstersOnScreen());
    return true;
  });
  if (state.iterations() > 0)
    state.counters["frames_per_step"] =
        static_cast<double>(h.Frames() - framesBefore) / static_cast<double>(state.iterations());
  state.counters["spawned"] = spawned;
  state.counters["monsters_on_screen_min"] = fewest;
  state.counters["inventory_open"] = GetUIState(UIStateInventory);
  h.Leave();
}

// The session's renderer, driven while the game waits between its steps.
void ClearPresent(benchmark::State& state) {
  vqtest::ClientHarness h;
  if (!StartTown(&h, state)) return;
  TimeSteps(state, [&] {
    BeginScene(1, 0, 0, 0);
    gpGfxRenderer->EndScene();
    gpGfxRenderer->PresentFrame();
    return true;
  });
  h.Leave();
}

constexpr u32 kMonsters = 200;

void Dispatch(std::vector<u8> m) { DispatchServerMessages(m.data(), static_cast<i32>(m.size())); }

// The maze's first room loaded on the client, with its rectangle; null when
// the maze has no room.
GameRoom* MazeRoom(DungeonRect* rect) {
  WorldAct* act = ClientGetCurrentAct();
  if (!act) return nullptr;
  DrlgLevel* level = DrlgGetLevel(ActGetDrlg(act), kMazeLevel);
  if (!level) return nullptr;
  DrlgBuildLevel(level);
  const DrlgRoom* first = level->ptRoomFirst;
  if (!first) return nullptr;
  Dispatch({0x07, static_cast<u8>(first->nTileX), static_cast<u8>(first->nTileX >> 8),
            static_cast<u8>(first->nTileY), static_cast<u8>(first->nTileY >> 8), static_cast<u8>(kMazeLevel)});
  GameRoom* room = nullptr;
  for (GameRoom* r = ActGetFirstRoom(act); r && !room; r = r->ptNextInAct)
    if (DungeonGetLevelId(r) == kMazeLevel) room = r;
  if (room) DungeonGetRoomGameRect(room, rect);
  return room;
}

// 200 kit monsters introduced on a 15-wide block of the maze room's squares,
// with the shift that draws the block where the view is; false when the maze
// has no room.
bool MazeMonsters(std::vector<Unit*>* out, i32* shiftX, i32* shiftY, u32 count = kMonsters,
                  DungeonRect* roomRect = nullptr) {
  DungeonRect rect{};
  if (!MazeRoom(&rect)) return false;
  if (roomRect) *roomRect = rect;
  const i32 x0 = rect.nLeft + 2, y0 = rect.nTop + 2;
  for (u32 i = 0; i < count; ++i) {
    const u32 id = 0x70000000u + i;
    std::vector<u8> m(15, 0);
    m[0] = 0xAC;
    KStore32(&m[1], id);
    KStore16(&m[5], kKitClasses[i % 3]);
    KStore16(&m[7], static_cast<u16>(x0 + static_cast<i32>(i % 15)));
    KStore16(&m[9], static_cast<u16>(y0 + static_cast<i32>(i / 15)));
    m[11] = 100;
    m[12] = static_cast<u8>(m.size());
    m[13] = 1;  // neutral, with no pieces, modifiers, owner or stats
    Dispatch(m);
    if (Unit* u = FindClientUnit(id, UNIT_MONSTER)) out->push_back(u);
  }
  // The view stays on the controlled player in the town: the block is drawn
  // moved by the block's middle to the player, so that it fills the frame.
  Unit* player = GetPlayerUnit();
  if (!player) return false;
  i32 px = UnitGetX(player), py = UnitGetY(player), bx = x0 + 7, by = y0 + 7;
  DungeonGameToScreenCoords(&px, &py);
  DungeonGameToScreenCoords(&bx, &by);
  *shiftX = bx - px;
  *shiftY = by - py;
  return out->size() == count;
}

void MonsterFrame(benchmark::State& state) {
  vqtest::ClientHarness h;
  if (!StartTown(&h, state)) return;
  std::vector<Unit*> monsters;
  i32 ox = 0, oy = 0;
  if (!MazeMonsters(&monsters, &ox, &oy)) {
    state.SkipWithError("the maze room or its monsters were not made");
    h.Leave();
    return;
  }
  u64 drawn = 0;
  TimeSteps(state, [&] {
    BeginScene(1, 0, 0, 0);
    for (Unit* u : monsters) {
      MonsterClientUpdate(u);
      i32 x = UnitGetX(u), y = UnitGetY(u);
      DungeonGameToScreenCoords(&x, &y);
      drawn += GfxDrawUnit(u, 255, x - ox, y - oy, 0, 1) ? 1 : 0;
    }
    gpGfxRenderer->EndScene();
    gpGfxRenderer->PresentFrame();
    return true;
  });
  if (state.iterations() > 0)
    state.counters["drawn_per_frame"] = static_cast<double>(drawn) / static_cast<double>(state.iterations());
  h.Leave();
}

constexpr u32 kArrows = 500;
constexpr i32 kKitArrow = 0;

std::vector<Unit*> gLiveMissiles;
void CollectMissile(Unit* unit) { gLiveMissiles.push_back(unit); }

u32 SoundInstancesInUse() {
  u32 n = 0;
  for (u32 i = 0; i < SOUND_INSTANCE_POOL; ++i) n += SoundInstancePool()[i].inUse != 0;
  return n;
}

// 500 kit arrows kept flying across the maze room from squares of its block
// to points across it (those that hit a wall or end are replaced), the sound
// instances topped up to the pool's 200 with the arrows' travel sound, then
// one frame: the missiles' unit update (their flight and hits) and the sound
// instances' update.
void MissileFrame(benchmark::State& state) {
  vqtest::ClientHarness h;
  if (!StartTown(&h, state)) return;
  DungeonRect rect{};
  Unit* player = GetPlayerUnit();
  const MissilesRecord* row = DataTablesGetMissileRecord(kKitArrow);
  if (!MazeRoom(&rect) || !player || !row) {
    state.SkipWithError("the maze room, the player or the arrow row is missing");
    h.Leave();
    return;
  }
  const i32 w = std::max(rect.nRight - rect.nLeft - 4, 1), hgt = std::max(rect.nBottom - rect.nTop - 4, 1);
  u32 seed = 4242;
  auto next = [&seed](i32 n) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<i32>((seed >> 8) % static_cast<u32>(n));
  };
  u64 made = 0, sounds = 0, frames = 0;
  auto fill = [&] {
    gLiveMissiles.clear();
    ClientUnitRowForEach(LocalClientUnitTableRow(UNIT_MISSILE), CollectMissile);
    for (u32 n = static_cast<u32>(gLiveMissiles.size()); n < kArrows; ++n) {
      ClientMissileParams p{};
      p.flags = CLT_MISSILE_AT_POINT | CLT_MISSILE_TARGET_POINT;
      p.owner = player;
      p.missile = kKitArrow;
      p.x = rect.nLeft + 2 + next(w);
      p.y = rect.nTop + 2 + next(hgt);
      p.targetX = rect.nLeft + 2 + next(w);
      p.targetY = rect.nTop + 2 + next(hgt);
      if (p.targetX == p.x && p.targetY == p.y) ++p.targetX;
      p.level = 1;
      if (Unit* m = ClientCreateMissile(&p)) {
        gLiveMissiles.push_back(m);
        ++made;
      }
    }
    for (u32 n = SoundInstancesInUse(); n < SOUND_INSTANCE_POOL && !gLiveMissiles.empty(); ++n)
      if (!SoundPlayAtUnit(row->wTravelSound, gLiveMissiles[static_cast<u32>(next(static_cast<i32>(gLiveMissiles.size())))], 0,
                           0, 0))
        break;
  };
  fill();
  u32 now = ClientGetFrameTime();
  TimeSteps(state, [&] {
    fill();
    ClientUnitRowForEach(LocalClientUnitTableRow(UNIT_MISSILE), ClientUnitUpdate);
    sounds += SoundInstancesInUse();
    SoundUpdateInstances(++now);
    ++frames;
    return true;
  });
  if (frames > 0) {
    state.counters["arrows_made_per_frame"] = static_cast<double>(made) / static_cast<double>(frames);
    state.counters["sounds_updated_per_frame"] = static_cast<double>(sounds) / static_cast<double>(frames);
  }
  gLiveMissiles.clear();
  h.Leave();
}

constexpr u32 kEffectMonsters = 30, kEffectMissiles = 200;
// Rows 0-4 shaped as the effect slots' missiles (a trail, homing, a lit
// trail, a ring walk, an endless one), each bursting in a nova of 16; row 5
// their plain piece.
struct EffectRow {
  i16 doSlot;
  u16 sub;
};
constexpr EffectRow kEffectRows[5] = {{6, 5}, {7, 0xFFFF}, {16, 5}, {19, 5}, {23, 0xFFFF}};

// The maze room with 30 kit monsters, each with a particle following it,
// and 200 client missiles of the effect slots kept flying across the room
// (each with its particle; those that end are replaced); then one frame:
// the missiles' and monsters' updates and every monster and missile drawn.
void EffectsFrame(benchmark::State& state) {
  vqtest::ClientHarness h;
  if (!StartTown(&h, state)) return;
  std::vector<Unit*> monsters;
  i32 ox = 0, oy = 0;
  DungeonRect rect{};
  Unit* player = GetPlayerUnit();
  if (!MazeMonsters(&monsters, &ox, &oy, kEffectMonsters, &rect) || !player ||
      sgtDataTables.nNumMissiles < 6) {
    state.SkipWithError("the maze room, its monsters, the player or the missile rows are missing");
    h.Leave();
    return;
  }
  for (Unit* u : monsters)
    if (ParticleCreate(u)) ParticleSetFollowOwner(u, 1);
  std::vector<MissilesRecord> kept(sgtDataTables.ptMissiles, sgtDataTables.ptMissiles + 6);
  for (i32 i = 0; i < 6; ++i) {
    MissilesRecord* r = &sgtDataTables.ptMissiles[i];
    *r = kept[0];
    r->nCltDoFunc = i < 5 ? kEffectRows[i].doSlot : 1;
    r->nCltHitFunc = i < 5 ? 2 : 0;
    r->wCltSubMissile1 = i < 5 ? kEffectRows[i].sub : 0xFFFF;
    r->wCltSubMissile2 = r->wCltSubMissile3 = 0xFFFF;
    r->wCltHitSubMissile1 = i < 5 ? 5 : 0xFFFF;
    r->nCltParam1 = 4;
    r->nCltParam2 = 7;
    r->nCHitPar1 = 0;
    r->nCHitPar2 = 4;
    r->nParam1 = r->nParam2 = 4;
    r->nRange = static_cast<i16>(i < 5 ? 60 : 8);
    r->wTravelSound = r->wHitSound = r->wExplosionMissile = 0xFFFF;
  }
  const i32 w = std::max(rect.nRight - rect.nLeft - 4, 1), hgt = std::max(rect.nBottom - rect.nTop - 4, 1);
  u32 seed = 4242;
  auto next = [&seed](i32 n) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<i32>((seed >> 8) % static_cast<u32>(n));
  };
  u64 missiles = 0, frames = 0;
  auto fill = [&] {
    gLiveMissiles.clear();
    ClientUnitRowForEach(LocalClientUnitTableRow(UNIT_MISSILE), CollectMissile);
    for (u32 n = static_cast<u32>(gLiveMissiles.size()); n < kEffectMissiles; ++n) {
      ClientMissileParams p{};
      p.flags = CLT_MISSILE_AT_POINT | CLT_MISSILE_TARGET_POINT;
      p.owner = player;
      p.missile = next(5);
      p.x = rect.nLeft + 2 + next(w);
      p.y = rect.nTop + 2 + next(hgt);
      p.targetX = rect.nLeft + 2 + next(w);
      p.targetY = rect.nTop + 2 + next(hgt);
      if (p.targetX == p.x && p.targetY == p.y) ++p.targetX;
      p.level = 1;
      if (Unit* m = ClientCreateMissile(&p)) gLiveMissiles.push_back(m);
    }
  };
  auto draw = [&](Unit* u) {
    i32 x = UnitGetX(u), y = UnitGetY(u);
    DungeonGameToScreenCoords(&x, &y);
    GfxDrawUnit(u, 255, x - ox, y - oy, 0, 1);
  };
  fill();
  TimeSteps(state, [&] {
    fill();
    BeginScene(1, 0, 0, 0);
    ClientUnitRowForEach(LocalClientUnitTableRow(UNIT_MISSILE), ClientUnitUpdate);
    for (Unit* u : monsters) {
      MonsterClientUpdate(u);
      draw(u);
    }
    gLiveMissiles.clear();
    ClientUnitRowForEach(LocalClientUnitTableRow(UNIT_MISSILE), CollectMissile);
    for (Unit* m : gLiveMissiles) draw(m);
    missiles += gLiveMissiles.size();
    gpGfxRenderer->EndScene();
    gpGfxRenderer->PresentFrame();
    ++frames;
    return true;
  });
  if (frames > 0) state.counters["missiles_per_frame"] = static_cast<double>(missiles) / static_cast<double>(frames);
  gLiveMissiles.clear();
  std::copy(kept.begin(), kept.end(), sgtDataTables.ptMissiles);
  h.Leave();
}

// Skill slots the kit monsters run, each on a reshaped kit skill row: the
// ring of eight, falling missiles, the line across, the octagon rounds, the
// diagonal fall and the trail of standing missiles.
constexpr i16 kSkillFxSlots[] = {55, 58, 60, 90, 92, 76};
constexpr const char* kSkillFxRows[] = {"kit_bolt", "kit_aura", "kit_flare", "kit_shake", "kit_fall", "kit_trail"};
constexpr u32 kSkillFxMonsters = 30;
// A monster's action frame comes every this many frames.
constexpr u32 kSkillFxEvery = 8;

// The player's own movement skills take turns, one every this many frames,
// each ended by its finisher before the next as the server's end would.
constexpr u32 kPlayerSkillEvery = 40;

// The maze room with 30 kit monsters, each running one of the monster skill
// effects on its action frame (every eighth frame, staggered) at a point a
// few squares off, and the player in the room leaping and rushing in turn
// across it; then one frame: the missiles', monsters' and player's updates
// and every unit and missile drawn.
void SkillEffectsFrame(benchmark::State& state) {
  vqtest::ClientHarness h;
  if (!StartTown(&h, state)) return;
  std::vector<Unit*> monsters;
  i32 ox = 0, oy = 0;
  DungeonRect rect{};
  const i32 spark = ExcelIndexGetIndexFromStr(sgtDataTables.pMissilesIndex, "kit_spark", 0);
  const i32 fall = ExcelIndexGetIndexFromStr(sgtDataTables.pSkillsIndex, "kit_fall", 0);
  i32 rows[6] = {};
  bool haveRows = spark > 0 && fall > 0;
  for (u32 i = 0; i < 6 && haveRows; ++i) {
    rows[i] = ExcelIndexGetIndexFromStr(sgtDataTables.pSkillsIndex, kSkillFxRows[i], 0);
    haveRows = rows[i] > 0;
  }
  if (!haveRows || !MazeMonsters(&monsters, &ox, &oy, kSkillFxMonsters, &rect)) {
    state.SkipWithError("the maze room, its monsters or the kit's skill and missile rows are missing");
    h.Leave();
    return;
  }
  Unit* player = GetPlayerUnit();
  const i32 leap = ExcelIndexGetIndexFromStr(sgtDataTables.pSkillsIndex, "kit_leap", 0);
  const i32 rush = ExcelIndexGetIndexFromStr(sgtDataTables.pSkillsIndex, "kit_rush", 0);
  const i32 cx = (rect.nLeft + rect.nRight) / 2, cy = (rect.nTop + rect.nBottom) / 2;
  if (!player || leap <= 0 || rush <= 0 || !player->hPath) {
    state.SkipWithError("the player or the kit's leap and rush rows are missing");
    h.Leave();
    return;
  }
  ClientUnitSetPosition(player, cx, cy, 0);
  std::vector<SkillsRecord> kept;
  for (const i32 r : rows) kept.push_back(*DataTablesGetSkillsRecord(r));
  const SkillsRecord& f = *DataTablesGetSkillsRecord(fall);
  for (u32 i = 0; i < 6; ++i) {
    SkillsRecord* r = DataTablesGetSkillsRecord(rows[i]);
    if (i < 4) {
      // kit_fall's own formulas: 10, 4 and 2 and the range 1.
      r->nCltdofunc = kSkillFxSlots[i];
      r->nCltmissile = -1;
      r->nCltmissilea = r->nCltmissileb = static_cast<i16>(spark);
      r->nCltmissilec = -1;
      r->nCalc1 = f.nCltcalc2;
      r->nCalc2 = f.nCltcalc3;
      r->nCltcalc1 = f.nCltcalc2;
      r->nCltcalc2 = f.nCltcalc1;
      r->nPrgsound = 0;
    }
  }
  u64 missiles = 0, frames = 0;
  auto draw = [&](Unit* u) {
    i32 x = UnitGetX(u), y = UnitGetY(u);
    DungeonGameToScreenCoords(&x, &y);
    GfxDrawUnit(u, 255, x - ox, y - oy, 0, 1);
  };
  u64 playerStarts = 0, playerTurns = 0;
  i32 running = -1;
  auto playerTurn = [&] {
    if (running == leap) ClientLeapFinish(player, leap);
    if (running == rush) ClientChargeFinish(player, rush);
    UnitSetUsedSkill(player, nullptr);
    // Back and forth across the room's middle, six squares each way.
    const bool isLeap = playerTurns % 2 == 0;
    const i32 side = (playerTurns / 2) % 2 == 0 ? 6 : -6;
    UnitPath* path = static_cast<UnitPath*>(player->hPath);
    PathSetTargetUnit(path, nullptr);
    PathSetTargetCoords(path, cx + side, cy + side / 2);
    running = isLeap ? leap : rush;
    if (ClientSkillStart(player, running, -1, 1)) ++playerStarts;
    ++playerTurns;
  };
  TimeSteps(state, [&] {
    BeginScene(1, 0, 0, 0);
    if (frames % kPlayerSkillEvery == 0) playerTurn();
    ClientUnitRowForEach(LocalClientUnitTableRow(UNIT_MISSILE), ClientUnitUpdate);
    ClientUnitUpdate(player);
    draw(player);
    for (u32 i = 0; i < monsters.size(); ++i) {
      Unit* u = monsters[i];
      if ((frames + i) % kSkillFxEvery == 0) {
        if (UnitPath* path = static_cast<UnitPath*>(u->hPath)) {
          PathSetTargetUnit(path, nullptr);
          PathSetTargetCoords(path, UnitGetX(u) + 5, UnitGetY(u) + 3);
        }
        u->dwFlags &= ~0x40u;
        ClientSkillDo(u, rows[i % 6], 1, 0);
      }
      MonsterClientUpdate(u);
      draw(u);
    }
    gLiveMissiles.clear();
    ClientUnitRowForEach(LocalClientUnitTableRow(UNIT_MISSILE), CollectMissile);
    for (Unit* m : gLiveMissiles) draw(m);
    missiles += gLiveMissiles.size();
    gpGfxRenderer->EndScene();
    gpGfxRenderer->PresentFrame();
    ++frames;
    return true;
  });
  if (frames > 0) state.counters["missiles_per_frame"] = static_cast<double>(missiles) / static_cast<double>(frames);
  // Leaps and rushes the player began, against its turns: a refused start shows here.
  if (playerTurns > 0) state.counters["player_starts_per_turn"] = static_cast<double>(playerStarts) / playerTurns;
  if (running == leap) ClientLeapFinish(player, leap);
  if (running == rush) ClientChargeFinish(player, rush);
  UnitSetUsedSkill(player, nullptr);
  gLiveMissiles.clear();
  ViewStopShake();
  for (u32 i = 0; i < 6; ++i) *DataTablesGetSkillsRecord(rows[i]) = kept[i];
  h.Leave();
}

// Opens the states in order, each where the conflict table lets it open
// beside those already open; the controlled player then dies in the view.
void DrawUIAllOpen(benchmark::State& state) {
  vqtest::ClientHarness h;
  if (!StartTown(&h, state)) return;
  for (u32 s = 0; s < UI_STATE_COUNT; ++s) {
    u32 before[UI_STATE_COUNT];
    for (u32 k = 0; k < UI_STATE_COUNT; ++k) before[k] = GetUIState(k);
    if (before[s] || !SetUIState(s, 0, 0)) continue;
    bool closedOne = false;
    for (u32 k = 0; k < UI_STATE_COUNT; ++k) closedOne = closedOne || (before[k] && !GetUIState(k));
    if (closedOne) {
      SetUIState(s, 1, 0);
      for (u32 k = 0; k < UI_STATE_COUNT; ++k)
        if (before[k] && !GetUIState(k)) SetUIState(k, 0, 0);
    }
  }
  Unit* player = GetPlayerUnit();
  const u32 mode = player ? player->dwMode : 0;
  if (player) player->dwMode = 0;
  u32 open = 0;
  for (u32 k = 0; k < UI_STATE_COUNT; ++k) open += GetUIState(k);
  // The area title up: the town's level counts as the maze's for the passes,
  // and the first pass (untimed) starts the title and loads its picture; the
  // test clock holds it up while the passes are timed.
  GameRoom* room = GetPlayerRoom();
  DrlgLevel* level = room && room->ptDrlgRoom ? room->ptDrlgRoom->ptDrlgLevel : nullptr;
  const i32 town = level ? level->eLevelId : 0;
  if (level) level->eLevelId = 21;
  auto pass = [] {
    BeginScene(0, 0, 0, 0);
    DrawUI(ViewGetClientView());
    gpGfxRenderer->EndScene();
  };
  pass();
  if (!UIAreaTitleIsRunning()) state.SkipWithError("the area title did not start");
  TimeSteps(state, [&] {
    pass();
    return true;
  });
  state.counters["open_states"] = open;
  state.counters["area_title"] = UIAreaTitleIsRunning();
  if (level) level->eLevelId = town;
  if (player) player->dwMode = mode;
  UICloseAllPanels(1, 0);
  h.Leave();
}

// The control panel as a frame draws it, both orb numbers shown, a belt of
// four of the kit's potions (the start potions where the character has them)
// popped up with the mouse on its first slot.
void ControlPanelDraw(benchmark::State& state) {
  vqtest::ClientHarness h;
  if (!StartTown(&h, state)) return;
  Unit* player = GetPlayerUnit();
  Inventory* inventory = player ? player->pInventory : nullptr;
  const i32 row = DataTablesGetItemsIndexFromCode(ItemCode("hp1 "));
  if (!inventory || row < 0) {
    state.SkipWithError("no inventory or no potion row");
    return;
  }
  std::vector<Unit*> potions;
  for (i32 slot = 0; slot < 4; ++slot) {
    // A new character may already carry its start potions there.
    if (INVENTORYGetBeltItem(inventory, slot)) {
      BeltSetSlotFlag(slot, 1);
      continue;
    }
    Unit* it = UnitAlloc(nullptr, UNIT_ITEM, __FILE__, __LINE__);
    it->eType = UNIT_ITEM;
    it->dwUnitId = 0x7F000000u + static_cast<u32>(slot);
    it->dwClassId = static_cast<u32>(row);
    it->dwMode = 2;
    ITEMSDataInit(nullptr, it);
    ITEMSSetQuality(it, ITEM_QUALITY_NORMAL);
    StatsAllocUnitList(it, 0x40, nullptr, nullptr, __FILE__, __LINE__);
    potions.push_back(it);
    if (!INVENTORYPlaceInBelt(inventory, it, slot)) state.SkipWithError("a potion did not go into the belt");
    BeltSetSlotFlag(slot, 1);
  }
  KRegSaveValue("Vharune II", "Show HP Text", 0, 1);
  KRegSaveValue("Vharune II", "Show MP Text", 0, 1);
  CtrlPanelFree();
  CtrlPanelLoad();
  i32 w = 640, hgt = 480;
  ClientGetScreenSize(&w, &hgt);
  ClientSetMousePos(w / 2 + 30, hgt - 20);
  BeltOnHover(w / 2 + 30, hgt - 20, inventory);
  SetUIState(UIStateBelt, 0, 0);  // the belt key holds the pop-up
  TimeSteps(state, [&] {
    BeginScene(0, 0, 0, 0);
    BeltPinPopup();
    CtrlPanelDraw();
    CtrlPanelDrawOrbTexts();
    VqWinDrawHoverText();
    gpGfxRenderer->EndScene();
    return true;
  });
  state.counters["popup_shown"] = BeltIsPopupShown();
  SetUIState(UIStateBelt, 1, 0);
  for (i32 slot = 0; slot < 4; ++slot) BeltSetSlotFlag(slot, 0);
  BeltResetHover();
  BeltHidePopup();
  for (Unit* it : potions) {
    INVENTORYRemoveItem(it);
    ITEMSDataRelease(nullptr, it);
    UnitFree(it, __FILE__, __LINE__);
  }
  KRegSaveValue("Vharune II", "Show HP Text", 0, 0);
  KRegSaveValue("Vharune II", "Show MP Text", 0, 0);
  CtrlPanelFree();
  CtrlPanelLoad();
  h.Leave();
}

// The skill tree open on a page of ten learned skills with the pointer on the
// first one. The ten skills of the kit's fourth class get distinct
// descriptions placed over page 1 for the run; the rows are put back after.
// The skill under the pointer has all 17 description lines, each a value of
// the skill's own parameters, so its hover text is built every frame.
void BenchSkillTreeDraw(benchmark::State& state) {
  vqtest::ClientHarness h;
  if (!StartTown(&h, state)) return;
  Unit* unit = GetControlUnit();
  constexpr i32 kClass = 4;
  constexpr i32 kSkills = 10;
  if (!unit || !unit->pSkills || SkillsGetCountByClass(kClass) < kSkills || sgtDataTables.nNumSkillDesc <= kSkills) {
    state.SkipWithError("no controlled unit or too few class skills or descriptions");
    return;
  }
  const u32 classBefore = unit->dwClassId;
  std::vector<std::pair<SkillsRecord*, SkillsRecord>> rows;
  std::vector<std::pair<SkillDescRecord*, SkillDescRecord>> descs;
  for (i32 i = 0; i < kSkills; ++i) {
    SkillsRecord* row = DataTablesGetSkillsRecord(SkillsGetClassSkillByIndex(kClass, i));
    SkillDescRecord* d = &sgtDataTables.ptSkillDesc[i + 1];
    rows.emplace_back(row, *row);
    descs.emplace_back(d, *d);
    row->nSkilldesc = static_cast<i16>(i + 1);
    d->nSkillPage = 1;
    d->nSkillRow = static_cast<u8>(1 + i / 3);
    d->nSkillColumn = static_cast<u8>(1 + i % 3);
    SkillsAddSkill(unit, row->wSkill);
  }
  // A formula of the kit that reads the skill's first parameter pair.
  i32 formula = -1;
  for (i32 r = 0; r < sgtDataTables.nNumSkillDesc && formula < 0; ++r)
    if (sgtDataTables.ptSkillDesc[r].nLineKind[0] == 5)
      formula = sgtDataTables.ptSkillDesc[r].nCalcA[0];
  {
    SkillDescRecord* d = descs[0].first;
    SkillsRecord* row = rows[0].first;
    for (u32 line = 0; line < NUM_SKILLDESC_LINES; ++line) {
      d->nLineKind[line] = 5;
      d->wTextA[line] = static_cast<u16>(4227 + line % 3);
      d->nCalcA[line] = formula >= 0 ? formula : d->nCalcA[line];
    }
    row->nParam1 = 10;
    row->nParam2 = 1;
    SkillsSetLevel(unit, row->wSkill, 3, 0, 0, 0);
  }
  unit->dwClassId = kClass;
  SkillTreeFree();
  SkillTreeLoad();
  SkillTreeSetPage(1);
  SetUIState(UIStateSkillTree, 0, 0);
  ClientSetMousePos(SkillTreeGetColumnX(1) + 24, SkillTreeGetRowY(1) - 24);
  TimeSteps(state, [&] {
    BeginScene(0, 0, 0, 0);
    VqWinSetHoverText(nullptr, 0, 0, 0, 0);
    ::SkillTreeDraw();
    VqWinDrawHoverText();
    gpGfxRenderer->EndScene();
    return true;
  });
  state.counters["tooltip_chars"] =
      static_cast<double>(std::u16string(VqWinGetHoverText(nullptr, nullptr, nullptr, nullptr)).size());
  SetUIState(UIStateSkillTree, 1, 0);
  unit->dwClassId = classBefore;
  SkillTreeFree();
  SkillTreeLoad();
  for (auto& [row, copy] : rows) *row = copy;
  for (auto& [d, copy] : descs) *d = copy;
  h.Leave();
}

// The weather of a full sky as a frame runs it: one game frame of 256 drops,
// 512 splashes and 128 bubbles, then both draw passes into the windowed
// renderer, the town made rainy and muddy for the run.
void EnvFrame(benchmark::State& state) {
  vqtest::ClientHarness h;
  if (!StartTown(&h, state)) return;
  Unit* player = GetPlayerUnit();
  GameRoom* room = player ? UnitGetRoom(player) : nullptr;
  LevelsRecord* row = room ? DataTablesGetLevelsRecord(DungeonGetLevelId(room)) : nullptr;
  if (!row || !EnvGetParticles()) {
    state.SkipWithError("no town level or no weather");
    return;
  }
  const u8 rain = row->nRain, mud = row->nMud;
  row->nRain = row->nMud = 1;
  EnvSetWeatherState(ENV_FULL);
  i32 w = 640, hgt = 480;
  ClientGetScreenSize(&w, &hgt);
  u32 i = 0;
  auto fill = [&] {
    for (DataArray* a : {EnvGetSplashes(), EnvGetBubbles()})
      while (a->nUsedCount < a->nRecordCount) {
        const i32 x = static_cast<i32>(++i * 37 % static_cast<u32>(w)), y = static_cast<i32>(i * 53 % 300);
        if (a == EnvGetSplashes()) EnvSpawnSplash(x, y, 0, 0);
        else EnvSpawnBubble(x, y, 0, 0);
      }
  };
  EnvSetTarget(ENV_PARTICLES);
  for (int k = 0; k < 4; ++k) EnvGameFrame(1, 1);  // the sky fills
  TimeSteps(state, [&] {
    fill();
    EnvSetTarget(ENV_PARTICLES);
    BeginScene(0, 0, 0, 0);
    EnvGameFrame(1, 1);
    EnvDrawSplashes();
    EnvDrawWeather();
    gpGfxRenderer->EndScene();
    return true;
  });
  state.counters["drops"] = EnvGetParticles()->nUsedCount;
  row->nRain = rain;
  row->nMud = mud;
  h.Leave();
}


// Kit items made for a benchmark, freed when it ends.
struct MadeItems {
  std::vector<Unit*> made;
  Unit* Make(const char (&code)[5], u32 mode) {
    const i32 row = DataTablesGetItemsIndexFromCode(ItemCode(code));
    if (row < 0) return nullptr;
    Unit* it = UnitAlloc(nullptr, UNIT_ITEM, __FILE__, __LINE__);
    it->eType = UNIT_ITEM;
    it->dwUnitId = 0x7E000000u + static_cast<u32>(made.size());
    it->dwClassId = static_cast<u32>(row);
    it->dwMode = mode;
    ITEMSDataInit(nullptr, it);
    ITEMSSetQuality(it, ITEM_QUALITY_NORMAL);
    ITEMSDataSetFlags(it, 0x10, 1);
    StatsAllocUnitList(it, 0x40, nullptr, nullptr, __FILE__, __LINE__);
    // Drawn items carry a graphics record, as the client's own do.
    ClientUnitSetupGraphics(it);
    made.push_back(it);
    return it;
  }
  // Every free cell of the owner's page filled with small items.
  i32 FillPage(benchmark::State& state, Unit* owner, u8 page) {
    Inventory* inventory = owner->pInventory;
    const i32 layout = UnitGetInventoryRecordIndex(owner, page, ClientIsExpansionGame());
    i32 placed = 0;
    for (i32 y = 0; y < 4; ++y)
      for (i32 x = 0; x < 10; ++x) {
        if (INVENTORYGetItemAtCell(inventory, x, y, nullptr, nullptr, layout, page)) continue;
        Unit* it = (x + y) % 2 ? Make("hp1 ", 0) : Make("rin ", 0);
        if (!it || !INVENTORYPlaceItemInPage(inventory, it, x, y, layout, page)) {
          state.SkipWithError("a grid item did not fit");
          continue;
        }
        ITEMSDataSetPage(it, page);
        ++placed;
      }
    return placed;
  }
  ~MadeItems() {
    for (Unit* it : made) {
      INVENTORYRemoveItem(it);
      GfxFreeUnitGfx(it);
      ITEMSDataRelease(nullptr, it);
      UnitFree(it, __FILE__, __LINE__);
    }
  }
};

// The player's 40 kit items: a full grid and ten worn.
i32 FillPlayer(benchmark::State& state, MadeItems& items, Unit* player) {
  Inventory* inventory = player->pInventory;
  const struct {
    i32 location;
    char code[5];
  } worn[] = {{1, "cap "}, {2, "amu "}, {3, "bdy "}, {4, "axe "}, {5, "shd "},
              {6, "rin "}, {7, "rin "}, {8, "blt "}, {9, "bts "}, {10, "glv "}};
  for (const auto& w : worn) {
    if (INVENTORYGetItemFromBodyLoc(inventory, w.location)) continue;
    Unit* it = items.Make(w.code, 1);
    if (!it || !INVENTORYPlaceItemAtBodyLoc(inventory, it, w.location)) state.SkipWithError("a worn item did not fit");
  }
  items.FillPage(state, player, 0);
  i32 count = 0;
  for (Unit* it = INVENTORYGetFirstItem(inventory); it; it = INVENTORYGetNextItem(it))
    if (INVENTORYGetItemNodePage(it) == 1 || INVENTORYGetItemNodePage(it) == 3) ++count;
  return count;
}

void TimePanel(benchmark::State& state) {
  TimeSteps(state, [&] {
    BeginScene(0, 0, 0, 0);
    InvDrawPanel();
    gpGfxRenderer->EndScene();
    return true;
  });
}

// The open inventory with 40 kit items, a full grid and ten worn, drawn each
// frame (pictures, fills, empty slots and the gold line).
void InventoryDraw(benchmark::State& state) {
  vqtest::ClientHarness h;
  if (!StartTown(&h, state)) return;
  Unit* player = GetPlayerUnit();
  if (!player || !player->pInventory) {
    state.SkipWithError("no inventory");
    return;
  }
  {
    MadeItems items;
    const i32 count = FillPlayer(state, items, player);
    SetUIState(UIStateInventory, 0, 0);
    i32 w = 640, hgt = 480;
    ClientGetScreenSize(&w, &hgt);
    ClientSetMousePos(w - 100, 300);
    TimePanel(state);
    state.counters["items"] = count;
    SetUIState(UIStateInventory, 1, 0);
  }
  h.Leave();
}

// The quest log open on act 1's page: six entries in progress or done, the
// first one's completion animating, drawn each frame.
void QuestLogDrawBench(benchmark::State& state) {
  vqtest::ClientHarness h;
  if (!StartTown(&h, state)) return;
  QuestRecord* record = ClientGetQuestRecord();
  if (!record) {
    state.SkipWithError("no quest record");
    h.Leave();
    return;
  }
  u8 states[1 + QUEST_LOG_QUESTS] = {0x52};
  for (u32 q = 2; q <= 6; ++q) states[1 + q] = 1;
  states[1 + 1] = 13;
  QuestLogOnServerStates(states);
  QUESTRECORDSetQuestState(record, 1, 0);
  QUESTRECORDSetQuestState(record, 1, 13);
  QuestLogToggle(0);
  if (!GetUIState(UIStateQuestLog)) {
    state.SkipWithError("the quest log did not open");
    h.Leave();
    return;
  }
  ClientSetMousePos(100, 100);
  TimeSteps(state, [&] {
    // Unseen again: the completion keeps animating.
    QUESTRECORDClearQuestState(record, 1, 12);
    BeginScene(0, 0, 0, 0);
    QuestLogDraw();
    gpGfxRenderer->EndScene();
    return true;
  });
  state.counters["entries"] = QuestLogGetEntries(nullptr);
  QuestLogToggle(0);
  h.Leave();
}

// The shop open at a vendor with a full page of stock beside the same 40
// player items, drawn each frame.
void ShopDraw(benchmark::State& state) {
  vqtest::ClientHarness h;
  if (!StartTown(&h, state)) return;
  Unit* player = GetPlayerUnit();
  if (!player || !player->pInventory) {
    state.SkipWithError("no inventory");
    return;
  }
  KGAMEDATA* game = SrvLockInProcessGame();
  Unit* server = game ? SUnitFindUnit(game, UNIT_PLAYER, player->dwUnitId) : nullptr;
  u32 vendorId = 0;
  if (server) {
    const i32 x = UnitGetX(server) + 2, y = UnitGetY(server);
    GameRoom* room = RoomFindContainingPoint(UnitGetRoom(server), x, y);
    Unit* m = room ? SUnitCreate(game, UNIT_MONSTER, 148, x, y, room, SUNIT_CREATE_PLACE, 1, 0) : nullptr;
    vendorId = m ? m->dwUnitId : 0;
  }
  if (game) SrvUnlockInProcessGame(game);
  h.Step(4);
  Unit* npc = vendorId ? FindClientUnit(vendorId, UNIT_MONSTER) : nullptr;
  if (!npc || !npc->pInventory) {
    state.SkipWithError("the vendor did not reach the client");
    h.Leave();
    return;
  }
  SendCmdDD(0x13, UNIT_MONSTER, vendorId);
  for (u32 i = 0; i < 60 && NpcMenuGetInteraction()->state != NPC_STATE_MENU; ++i) h.Step(1);
  if (NpcMenuGetInteraction()->state != NPC_STATE_MENU) {
    state.SkipWithError("the vendor's menu did not open");
    h.Leave();
    return;
  }
  NpcMenuFindRow(148)->entryHandler[1]();
  h.Step(20);
  {
    MadeItems items;
    const i32 count = FillPlayer(state, items, player);
    const i32 stock = items.FillPage(state, npc, static_cast<u8>(InvGetGridPage()));
    ClientSetMousePos(100, 100);
    TimePanel(state);
    state.counters["items"] = count;
    state.counters["stock"] = stock;
    NpcShopClose();
  }
  h.Leave();
}

// A dual wielder: an axe in each hand, the panel's figures worked out each
// frame as the character panel draws them.
Unit* StartDualWielder(vqtest::ClientHarness* h, benchmark::State& state, MadeItems* items) {
  if (!StartTown(h, state)) return nullptr;
  Unit* player = GetPlayerUnit();
  if (!player || !player->pInventory) {
    state.SkipWithError("no inventory");
    return nullptr;
  }
  for (i32 location : {4, 5}) {
    if (INVENTORYGetItemFromBodyLoc(player->pInventory, location)) continue;
    Unit* axe = items->Make("axe ", 1);
    if (!axe || !INVENTORYPlaceItemAtBodyLoc(player->pInventory, axe, location)) {
      state.SkipWithError("an axe did not go into a hand");
      return nullptr;
    }
  }
  return player;
}

// Both skills' damage and attack ratings with their chances to hit, drawn
// into the frame as the character panel does each frame.
void CharPanelNumbers(benchmark::State& state) {
  vqtest::ClientHarness h;
  {
    MadeItems items;
    Unit* player = StartDualWielder(&h, state, &items);
    if (!player) return;
    i64 sum = 0;
    TimeSteps(state, [&] {
      BeginScene(0, 0, 0, 0);
      SkillDescDrawPanelSkills(player);
      sum += CharPanelCalcChanceToHit(SkillDescGetPanelAttackRating(player, 1));
      sum += CharPanelCalcChanceToHit(SkillDescGetPanelAttackRating(player, 0));
      gpGfxRenderer->EndScene();
      return true;
    });
    benchmark::DoNotOptimize(sum);
  }
  h.Leave();
}

// The panel's value rows' stats read alone, for the same character.
void CharPanelStatTotals(benchmark::State& state) {
  vqtest::ClientHarness h;
  {
    MadeItems items;
    Unit* player = StartDualWielder(&h, state, &items);
    if (!player) return;
    std::vector<i32> stats;
    for (i32 row = 0; row < CHARPANEL_VALUE_ROWS; ++row) {
      CharPanelValue v{};
      if (CharPanelGetValue(player, row, &v) && v.stat >= 0) stats.push_back(v.stat);
    }
    i64 sum = 0;
    TimeSteps(state, [&] {
      for (i32 stat : stats) sum += StatsGetUnitStat(player, stat, 0);
      return true;
    });
    benchmark::DoNotOptimize(sum);
    state.counters["rows"] = static_cast<double>(stats.size());
  }
  h.Leave();
}
}  // namespace

BENCHMARK(EnvFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(GameStep)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(GameStepMaze)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(ClearPresent)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(MonsterFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(DrawUIAllOpen)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(ControlPanelDraw)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(MissileFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(EffectsFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(SkillEffectsFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BenchSkillTreeDraw)->Name("SkillTreeDraw")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(InventoryDraw)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(QuestLogDrawBench)->Name("QuestLogDraw")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(ShopDraw)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(CharPanelNumbers)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(CharPanelStatTotals)->Unit(benchmark::kMicrosecond)->UseRealTime();
