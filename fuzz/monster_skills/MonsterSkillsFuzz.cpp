// Monster skill modes driven by the fuzzer's bytes: they pick kit monsters
// and players, the start and do rows of the monsters' and the weapon-strike
// class's skills, targets, corpses and frames, and write skill, monster and
// monster-graphics table values (spawn, spawn offsets, family links,
// channel frames, params, calcs, missiles, states) into the loaded rows
// before starts, do steps and frames. Nothing may halt, and no unit may be
// left naming a freed unit as its owner.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "DataHost.h"
#include "SkillScript.h"
#include "SrvScript.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/PLAYER/PlrSave.h"
#include "VqGame/UNIT/SUnit.h"
#include "fuzz/FuzzSampleHost.h"
#include "kit/Kit.h"

namespace {

// The only skill rows SkillTable writes and the only ones Rows saves, so an id added here is both
// fuzzed and put back.
constexpr i32 kSkills[] = {180, 181, 182, 183};
// Numbers SkillTable may put in a row's nSrvstfunc; kDos serves nSrvdofunc in the same way. The
// two are drawn separately, so a row can pair any start here with any do there.
constexpr i16 kStarts[] = {32, 33, 34, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 59, 61, 62, 63, 64};
constexpr i16 kDos[] = {9,  68, 69, 70, 71, 72, 74, 75, 76, 77, 78, 83, 84, 85, 86, 87, 88, 89, 90, 91,
                        92, 93, 94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111,
                        112, 125, 126, 127, 128, 129, 130, 131, 132, 134, 135, 136, 137, 138, 139, 140, 141,
                        148, 149, 152};
// MonsterTable draws its row below this bound and Rows saves the same range; a write outside it
// would carry over into later inputs.
constexpr i32 kMonsterRows = 16;
constexpr u32 kMaxUnits = 6;
constexpr u32 kSteps = 48;

template <typename T, std::size_t N>
constexpr u32 Count(const T (&)[N]) {
  return static_cast<u32>(N);
}

// Mixes ordinary and extreme numbers: 0 to 11, -200 to 199, one of the two signed 16-bit limits,
// or any signed 16-bit value. Stored in a u16 column the negatives wrap, so -1 becomes 65535.
i32 Small(vqsrv::Chooser& c) {
  switch (c.Next(4)) {
    case 0: return static_cast<i32>(c.Next(12));
    case 1: return static_cast<i32>(c.Next(400)) - 200;
    case 2: return c.Next(2) ? 32767 : -32768;
    default: return static_cast<i32>(c.Next(65536)) - 32768;
  }
}

// The rows the run writes, put back after each input.
struct Rows {
  std::vector<SkillsRecord> skills;
  std::vector<MonStatsRecord> monsters;
  std::vector<MonStats2Record> graphics;
  // Only rows that exist are copied, packed without gaps: if 181 had no row, the copy of 182 would
  // sit at index 1.
  Rows() {
    for (i32 id : kSkills)
      if (const SkillsRecord* r = DataTablesGetSkillsRecord(id)) skills.push_back(*r);
    for (i32 i = 0; i < kMonsterRows; ++i) {
      if (const MonStatsRecord* m = DataTablesGetMonStatsRecord(i)) monsters.push_back(*m);
      if (const MonStats2Record* g = DataTablesGetMonStats2Record(static_cast<u32>(i))) graphics.push_back(*g);
    }
  }
  // Walks the ids in the constructor's order with the same null tests and steps an index only for
  // a row that exists, so each copy returns to the row it came from. Changing one loop without the
  // other would shift copies onto the wrong rows.
  ~Rows() {
    std::size_t s = 0, m = 0, g = 0;
    for (i32 id : kSkills)
      if (SkillsRecord* r = DataTablesGetSkillsRecord(id)) *r = skills[s++];
    for (i32 i = 0; i < kMonsterRows; ++i) {
      if (MonStatsRecord* r = DataTablesGetMonStatsRecord(i)) *r = monsters[m++];
      if (MonStats2Record* r = DataTablesGetMonStats2Record(static_cast<u32>(i))) *r = graphics[g++];
    }
  }
};

// Holds one input's game and the names of the units made in it. Step turns draws into a script
// line for the session or a direct table write, then has CheckOwners walk the game's units.
struct Run {
  vqsrv::SkillSession session;
  std::vector<std::string> names;

  // With no units yet it answers "none" without drawing, which keeps the bound given to Next above
  // 0.
  std::string Name(vqsrv::Chooser& c) { return names.empty() ? "none" : names[c.Next(static_cast<u32>(names.size()))]; }
  std::string Skill(vqsrv::Chooser& c) { return std::to_string(kSkills[c.Next(Count(kSkills))]); }
  // Three draws in four give a level of 1 to 8; the fourth gives 0 to 255, so level 0 and very
  // high levels come up too.
  std::string Level(vqsrv::Chooser& c) { return std::to_string(c.Next(4) ? 1 + c.Next(8) : c.Next(256)); }

  void SkillTable(vqsrv::Chooser& c) {
    SkillsRecord* r = DataTablesGetSkillsRecord(kSkills[c.Next(Count(kSkills))]);
    if (!r) return;
    // Falls back to 1 when no skill count is loaded, so the draw below has a bound above 0 and
    // asks for row 0.
    const i32 rows = sgptDataTables && sgptDataTables->nNumSkills > 0 ? sgptDataTables->nNumSkills : 1;
    const SkillsRecord* other = DataTablesGetSkillsRecord(static_cast<i32>(c.Next(static_cast<u32>(rows))));
    switch (c.Next(12)) {
      case 0: r->nSrvstfunc = kStarts[c.Next(Count(kStarts))]; break;
      case 1: r->nSrvdofunc = kDos[c.Next(Count(kDos))]; break;
      // A draw of 1 takes a number below 40, a draw of 0 takes Small with its negatives and
      // limits. The two state columns split the same way at 200.
      case 2: r->nSrvmissilea = static_cast<i16>(c.Next(2) ? c.Next(40) : Small(c)); break;
      case 3: r->nAurastate = static_cast<i16>(c.Next(2) ? c.Next(200) : Small(c)); break;
      case 4: r->nAuratargetstate = static_cast<i16>(c.Next(2) ? c.Next(200) : Small(c)); break;
      case 5: r->nSrvoverlay = static_cast<i16>(Small(c)); break;
      case 6: r->nParam1 = Small(c); break;
      case 7: r->nParam2 = Small(c); break;
      case 8: r->nParam3 = Small(c); break;
      // Calcs are copied from another loaded row instead of drawn, so they stay values that some
      // row already holds.
      case 9:
        if (other) {
          r->nCalc1 = other->nCalc1;
          r->nCalc2 = other->nCalc2;
          r->nAurarangecalc = other->nAurarangecalc;
        }
        break;
      case 10: r->nSrvmissileb = static_cast<i16>(Small(c)); break;
      // Toggles one of 64 flag bits: draws of 3 and 5 flip 0x20 in byte 3, and the same draws
      // later flip it back.
      default: r->abFlags[c.Next(8)] ^= static_cast<u8>(1u << c.Next(8)); break;
    }
  }

  void MonsterTable(vqsrv::Chooser& c) {
    const i32 row = static_cast<i32>(c.Next(kMonsterRows));
    MonStatsRecord* m = DataTablesGetMonStatsRecord(row);
    MonStats2Record* g = DataTablesGetMonStats2Record(static_cast<u32>(row));
    switch (c.Next(6)) {
      case 0: if (m) m->wSpawn = static_cast<u16>(c.Next(2) ? c.Next(kMonsterRows) : Small(c)); break;
      case 1: if (m) { m->nSpawnX = static_cast<u8>(c.Next(256)); m->nSpawnY = static_cast<u8>(c.Next(256)); } break;
      case 2: if (m) m->wBaseId = static_cast<u16>(c.Next(2) ? c.Next(600) : Small(c)); break;
      // The link may close a loop: a draw below kMonsterRows can make row 3 name itself, or two
      // rows name each other.
      case 3: if (m) m->wNextInClass = static_cast<u16>(c.Next(2) ? c.Next(kMonsterRows) : Small(c)); break;
      case 4: if (g) { g->nInfernoAnim = static_cast<u8>(c.Next(256)); g->nInfernoLen = static_cast<u8>(c.Next(256)); } break;
      default: if (m) m->nSpawnMode = static_cast<u8>(c.Next(256)); break;
    }
  }

  // Every unit that names an owner names a unit of the game.
  void CheckOwners() {
    KGAMEDATA* game = session.World().Game();
    for (u32 type : {u32{UNIT_PLAYER}, u32{UNIT_MONSTER}}) {
      Unit** table = SUnitGetTable(game, type);
      for (u32 b = 0; b < GAME_UNIT_BUCKETS; ++b)
        for (Unit* u = table[b]; u; u = SUnitGetNextInHash(u)) {
          // Only owners that are players or monsters are looked up; units without the owner flag
          // or with another owner type are passed over.
          if (!(u->dwFlagsEx & UNIT_FLAGEX_HAS_OWNER) || u->dwOwnerType > UNIT_MISSILE) continue;
          if (u->dwOwnerType != UNIT_PLAYER && u->dwOwnerType != UNIT_MONSTER) continue;
          // A unit keeps its owner's type and id, so a freed owner shows as a failed lookup. Units
          // with 0x04000000 set in dwFlags are let through even then.
          if (!SUnitFindUnit(game, u->dwOwnerType, u->dwOwnerId) && (u->dwFlags & 0x04000000) == 0) {
            std::fprintf(stderr, "monster_skills: unit %u names a freed owner %u\n", u->dwUnitId, u->dwOwnerId);
            FuzzCheck(false);
          }
        }
    }
  }

  void Step(vqsrv::Chooser& c) {
    // Both names are drawn before the action, so even a step that uses neither spends their draws.
    const std::string a = Name(c), b = Name(c);
    switch (c.Next(12)) {
      case 0:
        if (names.size() < kMaxUnits) {
          // The name comes from the count, so the third unit is U2. It joins the list only if the
          // answer begins with "unit"; after a refusal the same name is tried again.
          const std::string n = "U" + std::to_string(names.size());
          const bool player = c.Next(3) == 0;
          const std::string line =
              "new " + n + (player ? " player " : " monster ") + std::to_string(player ? c.Next(7) : c.Next(12));
          if (session.Run(line).rfind("unit", 0) == 0) names.push_back(n);
        }
        break;
      case 1: session.Run("skill " + a + " " + Skill(c) + " " + Level(c)); break;
      case 2: session.Run("use " + a + " " + Skill(c) + " on " + b); break;
      case 3: session.Run("start " + a + " " + Skill(c) + " " + Level(c) + " free"); break;
      case 4: session.Run("do " + a + " " + Skill(c) + " " + Level(c) + " finish 0 owned 1 from 0"); break;
      case 5: session.Run("frames " + std::to_string(1 + c.Next(40))); break;
      case 6: session.Run("mode " + a + " " + std::to_string(c.Next(2) ? 12 : c.Next(16))); break;
      case 7: session.Run("stat " + a + " " + std::to_string(c.Next(2) ? 6 : 131) + " " + std::to_string(c.Next(1 << 16))); break;
      case 8: session.Run("use " + a + " " + Skill(c) + " at " + std::to_string(c.Next(30000)) + " " + std::to_string(c.Next(30000))); break;
      case 9: MonsterTable(c); break;
      // Draws 10 and 11 both land here, so skill rows are changed twice as often as monster rows.
      default: SkillTable(c); break;
    }
    CheckOwners();
  }
};

}  // namespace

// libFuzzer calls this once and then feeds many inputs to the same process, which is why each
// input has to undo its table writes.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzDataHostScope host;
  FuzzStartSampleHost("monster_skills");
  PlrSaveSetSaveSwitch(0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  vqsrv::ByteChooser chooser(data, size);
  // Declared outside the block that holds Run, so the session is torn down while the changed rows
  // are still in place and the saved ones return only afterwards.
  Rows rows;
  {
    Run run;
    // Stops at 48 steps or when the bytes run out, whichever comes first.
    for (u32 step = 0; step < kSteps && !chooser.Done(); ++step) run.Step(chooser);
  }
  return 0;
}
