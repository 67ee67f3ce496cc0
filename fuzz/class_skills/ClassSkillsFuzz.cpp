// The class skill rows driven by the fuzzer's bytes: the kit's skill rows
// are given the start and do rows of the amazon, sorceress and paladin
// skills and any table values (calcs, aura columns, "perdelay", Params,
// summon, "petmax", missiles, hooks), then started, done, pulsed and run
// over frames with any levels, targets, points and stats. Nothing may halt,
// and no start or do step raises a unit's mana.
#include <cstdint>
#include <string>
#include <vector>

#include "DataHost.h"
#include "SkillScript.h"
#include "SrvScript.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/PLAYER/PlrSave.h"
#include "fuzz/FuzzSampleHost.h"
#include "fuzz/SkillFuzzKit.h"
#include "kit/Kit.h"

namespace {

// Table edits only these rows, the step commands name only these skills, and KeptRows is handed
// the same list, so a skill added here reaches all three.
constexpr i32 kSkills[] = {180, 181, 182, 183, 184, 185, 186, 187};
constexpr i32 kStartRows[] = {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 29, 31, 35, 36, 37};
constexpr i32 kDoRows[] = {6,  7,  8,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,  24,  25,
                           26, 27, 28, 29, 64, 65, 66, 67, 73, 79, 80, 81, 82, 144, 150, 151};
constexpr i32 kEventRows[] = {1, 2, 3, 24};
constexpr i32 kStats[] = {0, 2, 6, 7, 8, 9, 12, 21, 22, 39, 43, 67};
constexpr u32 kMaxUnits = 6;
constexpr u32 kSteps = 48;

using skillfuzz::Count;
using skillfuzz::Small;

// One input's session with the units it has accepted. The table edits go to the shared data
// tables, not into this struct, so they outlast a step and affect the ones after it.
struct Run {
  vqsrv::SkillSession session;
  std::vector<std::string> names;

  // Before the first unit exists the name is "none", which also keeps Next from being asked for a
  // choice out of zero.
  std::string Name(vqsrv::Chooser& c) { return names.empty() ? "none" : names[c.Next(static_cast<u32>(names.size()))]; }
  std::string Skill(vqsrv::Chooser& c) { return std::to_string(kSkills[c.Next(Count(kSkills))]); }
  // Three draws in four give a level from 1 to 20; the fourth gives 0 to 255, so zero and very
  // high levels occur too.
  std::string Level(vqsrv::Chooser& c) { return std::to_string(c.Next(4) ? 1 + c.Next(20) : c.Next(256)); }

  void Table(vqsrv::Chooser& c) {
    SkillsRecord* r = DataTablesGetSkillsRecord(kSkills[c.Next(Count(kSkills))]);
    if (!r) return;
    // Formulas come from another row: a calc number the table holds.
    const i32 rows = sgptDataTables && sgptDataTables->nNumSkills > 0 ? sgptDataTables->nNumSkills : 1;
    // The row count falls back to 1 when the tables are absent or empty, so Next has a range; a
    // row that isn't found leaves calc at -1.
    const SkillsRecord* o = DataTablesGetSkillsRecord(static_cast<i32>(c.Next(static_cast<u32>(rows))));
    const i32 calc = o ? (c.Next(2) ? o->nCalc1 : o->nAuralencalc) : -1;
    // Half the draws lie from -2 to 57, near plausible ids; the rest are Small's values cut to 16
    // bits. Both calc and small are drawn before the field is picked, so they use up input even
    // when the case ignores them.
    const i16 small = static_cast<i16>(c.Next(2) ? static_cast<i32>(c.Next(60)) - 2 : Small(c));
    switch (c.Next(22)) {
      case 0: r->nSrvstfunc = static_cast<i16>(kStartRows[c.Next(Count(kStartRows))]); break;
      case 1: r->nSrvdofunc = static_cast<i16>(kDoRows[c.Next(Count(kDoRows))]); break;
      case 2: r->nCalc1 = calc; break;
      case 3: r->nCalc2 = calc; break;
      case 4: r->nCalc3 = calc; break;
      case 5: r->nCalc4 = calc; break;
      case 6: r->nAuralencalc = calc; break;
      case 7: r->nAurarangecalc = calc; break;
      case 8: r->nAurastatcalc1 = calc; break;
      case 9: if (o) r->nPerdelay = o->nPerdelay; break;
      case 10: r->nAurastate = small; break;
      case 11: r->nAuratargetstate = small; break;
      case 12: r->nAurastat1 = small; break;
      case 13: r->nAurafilter = Small(c); break;
      case 14: r->nSrvmissilea = small; break;
      case 15: r->nSrvmissileb = small; break;
      // The event runs from -1 to 6: a draw of 0 wraps when 1 is taken from it, and the cast to
      // i16 makes that -1.
      case 16: r->nAuraevent1 = static_cast<i16>(c.Next(8) - 1); r->nAuraeventfunc1 = static_cast<i16>(kEventRows[c.Next(Count(kEventRows))]); break;
      case 17: r->nSummon = static_cast<i16>(Small(c)); break;
      case 18: r->nPetmax = calc; break;
      case 19: r->nPettype = static_cast<u8>(c.Next(256)); break;
      case 20: {
        i32* params[] = {&r->nParam1, &r->nParam2, &r->nParam3, &r->nParam4, &r->nParam5, &r->nParam6, &r->nParam7};
        *params[c.Next(7)] = Small(c);
        break;
      }
      default: r->nSrcDam = static_cast<u8>(c.Next(256)); break;
    }
  }

  void Spend(const std::string& line) { skillfuzz::RunSpending(session, names, line, "class_skills"); }

  void Step(vqsrv::Chooser& c) {
    const std::string a = Name(c), b = Name(c);
    // Draws 9 and 10 both fall to the default, so a table edit is twice as likely as any other
    // step.
    switch (c.Next(11)) {
      case 0:
        if (names.size() < kMaxUnits) {
          // The name is the current count, so with two units held the next is U2; if the session
          // refuses it, the next attempt uses U2 again.
          const std::string n = "U" + std::to_string(names.size());
          const bool player = c.Next(3) != 0;
          const std::string line = "new " + n + (player ? " player " : " monster ") +
                                   std::to_string(player ? c.Next(7) : c.Next(12)) + (c.Next(6) ? "" : " town");
          // Only a reply that begins with "unit" adds the name, so later steps pick among units
          // the session made.
          if (session.Run(line).rfind("unit", 0) == 0) names.push_back(n);
        }
        break;
      case 1: session.Run("skill " + a + " " + Skill(c) + " " + Level(c)); break;
      case 2:
        session.Run("stat " + a + " " + std::to_string(kStats[c.Next(Count(kStats))]) + " " +
                    std::to_string(c.Next(2) ? c.Next(1 << 20) : c.Next(256)));
        break;
      case 3: session.Run("hand " + a + (c.Next(2) ? " left " : " right ") + Skill(c)); break;
      case 4: {
        const u32 how = c.Next(3);
        // No target, a point, or a unit; b is drawn independently of a, so a unit may target
        // itself.
        Spend("use " + a + " " + Skill(c) +
              (how == 0   ? ""
               : how == 1 ? " at " + std::to_string(c.Next(30000)) + " " + std::to_string(c.Next(30000))
                          : " on " + b));
        break;
      }
      case 5: Spend("start " + a + " " + Skill(c) + " " + Level(c) + (c.Next(2) ? " free" : "")); break;
      case 6:
        Spend("do " + a + " " + Skill(c) + " " + Level(c) + " finish " + std::to_string(c.Next(2)) + " owned " +
              std::to_string(c.Next(2)) + " from " + std::to_string(c.Next(2)));
        break;
      case 7: session.Run("aura " + a + " " + Skill(c)); break;
      case 8: session.Run("frames " + std::to_string(1 + c.Next(60))); break;
      default: Table(c); break;
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzDataHostScope host;
  FuzzStartSampleHost("class_skills");
  PlrSaveSetSaveSwitch(0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  vqsrv::ByteChooser chooser(data, size);
  // Made before the first table edit and outside the inner block, so the session is destroyed
  // while this still exists; keep that order.
  skillfuzz::KeptRows rows(kSkills);
  {
    Run run;
    // Done is asked only between steps, so the input may run out in the middle of one.
    for (u32 step = 0; step < kSteps && !chooser.Done(); ++step) run.Step(chooser);
  }
  return 0;
}
