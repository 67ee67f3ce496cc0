// The monster AI driven by the fuzzer's bytes: they give the maze's melee
// classes their AI numbers, aip values and skill columns, a hireling row its
// numbers and the level its turret mode, place monsters around a player,
// then assign AI states, set AI values, link followers to leaders, kill
// monsters, hire them as the player's mercenary at any level, give them
// owners that are gone or make them the player's own, run thinks and frames.
// Nothing may halt, every monster's mode stays below 16, while nobody died
// every owner is an existing unit or none and no monster whose AI is no
// longer a burrowing one stays under ground.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "DamageScript.h"
#include "DataHost.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/Units.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/DATATBLS/Hireling.h"
#include "VqGame/Ai/AiGeneral.h"
#include "VqGame/Ai/AiHireling.h"
#include "VqGame/Ai/AiTables.h"
#include "VqGame/Ai/AiThinkBurrow.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/MONSTER/MonsterRegion.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/PLAYER/PlrSave.h"
#include "VqGame/UNIT/SUnit.h"
#include "fuzz/FuzzSampleHost.h"

namespace {

constexpr i32 kLevel = 21;
constexpr i32 kFirstClass = 690;  // husk, thrall, gnawer
constexpr i32 kClasses = 3;
constexpr u32 kMaxMonsters = 12;
constexpr u32 kMaxOps = 64;
constexpr i32 kStateHeld = 54;

struct Reader {
  const uint8_t* p;
  size_t n;
  u32 Next(u32 bound) {
    u32 v = 0;
    for (int i = 0; i < 2 && n; ++i, ++p, --n) v = (v << 8) | *p;
    return bound ? v % bound : v;
  }
  i32 Signed() { return static_cast<i16>(Next(0)); }
};

bool Sane(KGAMEDATA* game, bool anyDeath, std::string* why) {
  Unit** table = SUnitGetTable(game, UNIT_MONSTER);
  for (u32 b = 0; b < GAME_UNIT_BUCKETS; ++b)
    for (Unit* u = table[b]; u; u = u->pHashNext) {
      if (u->dwMode >= 16) return *why = "monster " + std::to_string(u->dwUnitId) + " in mode 16+", false;
      const MonsterAiControl* c = AiGeneralGetControl(u);
      if (anyDeath || !c || c->dwOwnerId == 0xFFFFFFFFu) continue;
      if (!SUnitFindUnit(game, c->dwOwnerType, c->dwOwnerId)) return *why = "an owner that is gone", false;
    }
  return true;
}

// A diver whose think is no longer a burrowing one comes up at its next
// think unless another unit stands on its square. A monster that died, and
// whose corpse the bytes then thought for, is left out as the owners are.
bool NoneLeftUnderGround(KGAMEDATA* game, bool anyDeath, std::string* why) {
  if (anyDeath) return true;
  Unit** table = SUnitGetTable(game, UNIT_MONSTER);
  for (u32 b = 0; b < GAME_UNIT_BUCKETS; ++b)
    for (Unit* u = table[b]; u; u = u->pHashNext) {
      const MonsterAiControl* c = AiGeneralGetControl(u);
      if (!c || !AiIsSubmerged(u)) continue;
      const auto think = reinterpret_cast<AiThinkFn>(c->pThink);
      if (think == &AiThinkBurrower || think == &AiThinkSubmergedAmbusher) continue;
      GameRoom* room = UnitGetRoom(u);
      if (room && CollisionTestBySize(room, UnitGetX(u), UnitGetY(u), 1, 0x3C01 & ~0x1000)) continue;
      return *why = "monster " + std::to_string(u->dwUnitId) + " left under ground (think " +
                    AiFunctionName(c->pThink) + ", mode " + std::to_string(u->dwMode) + ", next think " +
                    std::to_string(EventGetNextFrameOfType(u, 2) - game->nFrame) + ")",
             false;
    }
  return true;
}

// A failed check says what failed before it stops the run.
void Check(bool ok, const std::string& why) {
  if (!ok) std::fprintf(stderr, "monster_ai: %s\n", why.c_str());
  FuzzCheck(ok);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzDataHostScope host;
  FuzzStartSampleHost("monster_ai");
  PlrSaveSetSaveSwitch(0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 2048 || !DataTablesGetMonStatsRecord(kFirstClass + kClasses - 1)) return 0;
  Reader in{data, size};
  std::vector<MonStatsRecord> saved;
  for (i32 c = 0; c < kClasses; ++c) {
    MonStatsRecord* row = DataTablesGetMonStatsRecord(kFirstClass + c);
    saved.push_back(*row);
    // AI numbers past the table alike.
    row->wAI = static_cast<u16>(in.Next(160));
    for (auto& aip : row->nAiParam) aip[0] = static_cast<i16>(in.Signed());
    // Skill columns: mostly none, else any number and any mode byte.
    for (i32 k = 0; k < 8; ++k) {
      row->wSkill[k] = in.Next(3) ? 0xFFFF : static_cast<u16>(in.Next(400));
      row->nSkillMode[k] = static_cast<u8>(in.Next(256));
    }
  }
  // One hireling row of id 0 with numbers of the bytes.
  HirelingRecord* hireRow = DataTablesGetHirelingRecord(0, 0, static_cast<i32>(in.Next(40)));
  const HirelingRecord hireSaved = hireRow ? *hireRow : HirelingRecord{};
  if (hireRow) {
    for (i32* f : {&hireRow->nExpPerLvl, &hireRow->nHp, &hireRow->nHpPerLvl, &hireRow->nDefense, &hireRow->nStr,
                   &hireRow->nStrPerLvl, &hireRow->nDmgPerLvl, &hireRow->nResistPerLvl, &hireRow->nDefaultChance})
      *f = in.Signed() * static_cast<i32>(in.Next(0x10000));
    for (i32 k = 0; k < NUM_HIRELING_SKILLS; ++k) {
      hireRow->nSkill[k] = static_cast<i32>(in.Next(420)) - 10;
      hireRow->nMode[k] = static_cast<u8>(in.Next(20));
      hireRow->nChance[k] = in.Signed();
      hireRow->nSkillLevel[k] = static_cast<u8>(in.Next(256));
      hireRow->nLvlPerLvl[k] = static_cast<u8>(in.Next(256));
    }
  }
  {
    vqsrv::DamageWorld world(vqsrv::DamageOptions{in.Next(0), 0, false});
    KGAMEDATA* game = world.Game();
    i32 cx = 0, cy = 0, x = 0, y = 0;
    std::string why;
    const bool built = world.Units().BuildLevel(kLevel, &cx, &cy) > 0;
    WorldAct* act = game->apActs[0];
    if (built && DungeonFindLevelEntryPosition(act, kLevel, 0, &x, &y, 2)) {
      if (MonsterRegion* region = MonsterRegionGetByIndex(MonsterRegionsOf(game), kLevel))
        region->nTurretMode = static_cast<i32>(in.Next(7)) - 2;
      GameRoom* room = DungeonFindRoomInAct(act, x, y);
      Unit* player = room ? world.NewPlayerAt("p", 0, x, y, room, &why) : nullptr;
      std::vector<u32> ids;
      const u32 count = in.Next(kMaxMonsters) + 1;
      for (u32 i = 0; i < count; ++i) {
        const i32 mx = x + static_cast<i32>(in.Next(21)) - 10, my = y + static_cast<i32>(in.Next(21)) - 10;
        GameRoom* at = DungeonFindRoomInAct(act, mx, my);
        const i32 cls = kFirstClass + static_cast<i32>(in.Next(kClasses));
        if (Unit* m = at ? SUnitCreate(game, UNIT_MONSTER, cls, mx, my, at, SUNIT_CREATE_PLACE, 1, 0) : nullptr)
          ids.push_back(m->dwUnitId);
      }
      bool anyDeath = false;
      auto pick = [&]() -> Unit* {
        return ids.empty() ? nullptr
                           : SUnitFindUnit(game, UNIT_MONSTER, ids[in.Next(static_cast<u32>(ids.size()))]);
      };
      for (u32 op = 0; op < kMaxOps && in.n; ++op) {
        Unit* m = pick();
        MonsterAiControl* c = AiGeneralGetControl(m);
        switch (in.Next(10)) {
          case 0:  // an AI state, as callers do: never for a monster in state 54
            if (c && !UnitHasState(m, kStateHeld)) MonsterAIAssign(game, m, c, static_cast<i32>(in.Next(20)));
            break;
          case 1:
            MonsterAISetVars(c, in.Signed(), in.Signed(), in.Signed());
            break;
          case 2:
            if (Unit* leader = pick(); leader && m && leader != m) {
              AiGeneralSetOwner(game, m, leader->dwUnitId, UNIT_MONSTER, 0, in.Next(2));
              AiGeneralSetOwner(game, leader, leader->dwUnitId, UNIT_MONSTER, 1, in.Next(2));
              AiGeneralAddFollower(game, leader, m);
            }
            break;
          case 3:
            if (m && !UnitHasState(m, kStateHeld)) {
              MonsterModeRequest r;
              MonsterModeFillRequest(&r, 0, m, nullptr, 0, 0);
              MonsterModeSet(game, &r);
              anyDeath = true;
            }
            break;
          case 4:
            if (m) {
              MonsterAiThinkContext ctx;
              MonsterAIThinkTraced(game, m, &ctx);
            }
            break;
          case 5:  // the player hires it, of a hireling id in or past the table
            if (m && player && !UnitHasState(m, kStateHeld))
              MonsterAIHireMercenary(game, player, m, static_cast<i32>(in.Next(300)), in.Signed(), in.Next(2));
            break;
          case 6:
            if (player) {
              MonsterAISetMercLevel(game, player, nullptr, in.Signed());
              MonsterAISendMercStats(game, player, 1);
            }
            break;
          case 7:  // an owner that is gone
            if (m) {
              AiGeneralSetOwner(game, m, 0x7000 + in.Next(16), in.Next(2) ? UNIT_PLAYER : UNIT_MONSTER, 0, 0);
              anyDeath = true;
            }
            break;
          case 8:  // the player's own, then its AI assigned again: doubles copy its skills
            if (m && player && c && !UnitHasState(m, kStateHeld)) {
              AiGeneralSetOwner(game, m, player->dwUnitId, UNIT_PLAYER, 0, 0);
              MonsterAIAssign(game, m, c, 0);
            }
            break;
          default:
            world.Frames(in.Next(40) + 1);
            break;
        }
        Check(Sane(game, anyDeath, &why), why);
      }
      world.Frames(100);
      Check(Sane(game, anyDeath, &why), why);
      Check(NoneLeftUnderGround(game, anyDeath, &why), why);
    }
  }
  for (i32 c = 0; c < kClasses; ++c) *DataTablesGetMonStatsRecord(kFirstClass + c) = saved[static_cast<size_t>(c)];
  if (hireRow) *hireRow = hireSaved;
  return 0;
}
