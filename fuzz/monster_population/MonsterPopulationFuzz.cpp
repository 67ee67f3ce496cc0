// Room population driven by the fuzzer's bytes: they set the maze level's
// density, class count, class lists and the classes' rarities, the game's
// seed and preset numbers; the maze's first room is populated, the presets
// are spawned in it and the game runs 200 frames. Nothing may halt, every
// monster's mode stays below 16 and the region's counts stay sane.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "DataHost.h"
#include "UnitScript.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MONSTER/MonsterPopulate.h"
#include "VqGame/MONSTER/MonsterRegion.h"
#include "VqGame/PLAYER/PlrSave.h"
#include "VqGame/UNIT/SUnit.h"
#include "fuzz/FuzzSampleHost.h"
#include "kit/Kit.h"

namespace {

constexpr i32 kLevel = 21;
constexpr u32 kFrames = 200;
constexpr u32 kPresets = 8;

struct Reader {
  const uint8_t* p;
  size_t n;
  u32 Next(u32 bound) {
    u32 v = 0;
    for (int i = 0; i < 4 && n; ++i, ++p, --n) v = (v << 8) | *p;
    return bound ? v % bound : v;
  }
};

// The rows a run changes, put back after it.
struct Saved {
  LevelsRecord level;
  std::vector<MonStatsRecord> rows;
};

bool MonstersSane(KGAMEDATA* game, std::string* why) {
  Unit** table = SUnitGetTable(game, UNIT_MONSTER);
  for (u32 b = 0; b < GAME_UNIT_BUCKETS; ++b)
    for (Unit* u = table[b]; u; u = u->pHashNext)
      if (u->dwMode >= 16) {
        *why = "monster " + std::to_string(u->dwUnitId) + " in mode " + std::to_string(u->dwMode);
        return false;
      }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzDataHostScope host;
  FuzzStartSampleHost("monster_population");
  PlrSaveSetSaveSwitch(0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1024) return 0;
  LevelsRecord* level = DataTablesGetLevelsRecord(kLevel);
  if (!level) return 0;
  Reader in{data, size};
  Saved saved{*level, {}};
  const i32 classes = sgtDataTables.nNumMonStats;
  for (i32 c = 0; c < classes; ++c) saved.rows.push_back(*DataTablesGetMonStatsRecord(c));

  level->nMonDen[0] = static_cast<i32>(in.Next(0)) % 20001 - 5000;
  level->nNumMon = static_cast<u8>(in.Next(32));
  level->nRangedSpawn = static_cast<u8>(in.Next(2));
  const u32 listed = in.Next(NUM_LEVEL_MONSTERS + 1);
  for (u32 i = 0; i < NUM_LEVEL_MONSTERS; ++i) {
    // Entries past the list and numbers outside the table alike.
    level->wMon[i] = i < listed ? static_cast<u16>(in.Next(static_cast<u32>(classes) + 4)) : 0xFFFF;
    level->wUMon[i] = i < listed / 2 ? static_cast<u16>(in.Next(static_cast<u32>(classes))) : 0xFFFF;
  }
  for (i32 c = 0; c < classes && in.n; ++c) {
    MonStatsRecord* row = DataTablesGetMonStatsRecord(c);
    row->nRarity = static_cast<u8>(in.Next(256));
    if (in.Next(2)) row->dwFlags ^= 1u << MONSTATS_FLAG_ISSPAWN;
    row->nMinGrp = static_cast<u8>(in.Next(8));
    row->nMaxGrp = static_cast<u8>(in.Next(8));
  }
  const u32 seed = in.Next(0);
  std::vector<i32> presets;
  for (u32 i = 0; i < kPresets && in.n; ++i) presets.push_back(static_cast<i32>(in.Next(0)) % 2000 - 100);

  {
    vqsrv::UnitWorld world(seed);
    KGAMEDATA* game = world.Game();
    if (GameRoom* room = world.FirstRoomOfLevel(kLevel)) {
      // Held as a watching client holds it, so the frames never let it go.
      DungeonSetRoomUnTileAllowed(room, 0);
      const RoomCoords& c = room->tRoomCoords;
      for (size_t i = 0; i < presets.size(); ++i)
        MonsterSpawnPack(game, room, presets[i], c.nGameX + static_cast<i32>(i) % c.nSizeGameX,
                         c.nGameY + static_cast<i32>(i) % c.nSizeGameY, 1);
      std::string why;
      for (u32 f = 0; f < kFrames; ++f) SrvGameFrame(game);
      FuzzCheck(MonstersSane(game, &why));
      if (MonsterRegion* r = MonsterRegionOfRoom(game, room)) FuzzCheck(r->nEntries <= MONSTER_REGION_ENTRIES);
    }
  }
  *level = saved.level;
  for (i32 c = 0; c < classes; ++c) *DataTablesGetMonStatsRecord(c) = saved.rows[static_cast<size_t>(c)];
  return 0;
}
