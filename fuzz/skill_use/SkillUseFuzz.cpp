// Skill uses driven by the fuzzer's bytes: they pick the kit's skills,
// levels, players and monsters, their stats, states, targets and frames, and
// write table values into the loaded rows (start and do rows, item effect,
// line of sight, mana columns, pulse and delay formulas, mode) before uses,
// do steps and pulses. Nothing may halt, and no use, start or do step
// raises a unit's mana.
#include <cstdint>
#include <cstdio>
#include <cstring>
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

// The kit's server skill rows and two class skills.
constexpr i32 kSkills[] = {0, 3, 9, 180, 181, 182, 183, 184, 185, 186, 187, 188, 189, 190, 191, 192};
constexpr i32 kStats[] = {0, 2, 3, 6, 7, 8, 9, 12, 21, 22, 70, 72, 73, 151};
constexpr i32 kStates[] = {1, 11, 21, 32, 114, 121};
constexpr u32 kMaxUnits = 5;
constexpr u32 kSteps = 48;

using skillfuzz::Count;
using skillfuzz::Small;

// Holds the names of the units that exist in the session, at most kMaxUnits of them. A name is
// added here once and never removed.
struct Run {
  vqsrv::SkillSession session;
  std::vector<std::string> names;

  // Before the first unit exists this gives "none", which never matches a unit made here, since
  // those are called U0, U1 and so on.
  std::string Name(vqsrv::Chooser& c) { return names.empty() ? "none" : names[c.Next(static_cast<u32>(names.size()))]; }
  std::string Skill(vqsrv::Chooser& c) { return std::to_string(kSkills[c.Next(Count(kSkills))]); }
  // Three draws in four give a level from 1 to 8; the rest range from 0 to 255, so level 0 and
  // very high levels also turn up.
  std::string Level(vqsrv::Chooser& c) { return std::to_string(c.Next(4) ? 1 + c.Next(8) : c.Next(256)); }

  // Writes straight into the loaded row, so a change stays in force for the later steps of this
  // input, and several calls can pile up on one row.
  void Table(vqsrv::Chooser& c) {
    SkillsRecord* r = DataTablesGetSkillsRecord(kSkills[c.Next(Count(kSkills))]);
    if (!r) return;
    // Formulas are taken from another row: a calc number the table holds.
    const SkillsRecord* other = DataTablesGetSkillsRecord(static_cast<i32>(c.Next(
        static_cast<u32>(sgptDataTables && sgptDataTables->nNumSkills > 0 ? sgptDataTables->nNumSkills : 1))));
    switch (c.Next(12)) {
      // Half of the draws keep the function number in a low range, here 0 to 99; the other half
      // take whatever Small gives, cast to the field's 16 bits.
      case 0: r->nSrvstfunc = static_cast<i16>(c.Next(2) ? c.Next(100) : Small(c)); break;
      case 1: r->nSrvdofunc = static_cast<i16>(c.Next(2) ? c.Next(200) : Small(c)); break;
      case 2: r->nItemEffect = static_cast<i16>(c.Next(2) ? c.Next(200) : Small(c)); break;
      case 3: r->nLineofsight = static_cast<u8>(c.Next(256)); break;
      case 4: r->nMana = static_cast<i16>(Small(c)); break;
      case 5: r->nLvlmana = static_cast<i16>(Small(c)); break;
      case 6: r->nMinmana = static_cast<i16>(Small(c)); break;
      case 7: r->nManashift = static_cast<i16>(c.Next(2) ? c.Next(40) : Small(c)); break;
      // The other row may be this same row, and then the copy changes nothing.
      case 8: if (other) r->nPerdelay = other->nPerdelay; break;
      case 9: if (other) r->nDelay = other->nDelay; break;
      case 10: r->nAnim = static_cast<u8>(c.Next(256)); break;
      // Flips one bit in the first eight flag bytes: byte 2 and bit 5 toggle 0x20 in abFlags[2].
      // Drawing the same pair again puts the bit back.
      default: r->abFlags[c.Next(8)] ^= static_cast<u8>(1u << c.Next(8)); break;
    }
  }

  // The lines that may spend mana but never give it.
  void Spend(vqsrv::Chooser&, const std::string& line) { skillfuzz::RunSpending(session, names, line, "skill_use"); }

  // Both names are drawn before the action is chosen, even for actions that use one or neither,
  // and a and b can be the same unit.
  void Step(vqsrv::Chooser& c) {
    const std::string a = Name(c), b = Name(c);
    switch (c.Next(12)) {
      case 0:
        // The name comes from the current count, so with two units the next is U2.
        if (names.size() < kMaxUnits) {
          const std::string n = "U" + std::to_string(names.size());
          const bool player = c.Next(3) != 0;
          const std::string line = "new " + n + (player ? " player " : " monster ") +
                                   std::to_string(player ? c.Next(7) : c.Next(2) ? 620 : c.Next(12)) +
                                   (c.Next(6) ? "" : " town");
          // The name is kept only when the reply starts with "unit". After a failed creation the
          // count is unchanged, and the next attempt uses the same name again.
          if (session.Run(line).rfind("unit", 0) == 0) names.push_back(n);
        }
        break;
      case 1:
        session.Run("skill " + a + " " + Skill(c) + " " + Level(c) +
                    (c.Next(3) ? "" : " item " + std::to_string(c.Next(4))));
        break;
      case 2:
        session.Run("stat " + a + " " + std::to_string(kStats[c.Next(Count(kStats))]) + " " +
                    std::to_string(c.Next(2) ? c.Next(1 << 20) : c.Next(256)));
        break;
      case 3:
        session.Run("state " + a + " " + std::to_string(kStates[c.Next(Count(kStates))]) + (c.Next(2) ? " on" : " off"));
        break;
      case 4:
        session.Run("hand " + a + (c.Next(2) ? " left " : " right ") + Skill(c));
        break;
      case 5: {
        const u32 how = c.Next(3);
        // Uses, starts and do steps go through Spend, which hands the line and the unit names to
        // the mana check. Stat lines set values freely, so they go to the session directly.
        Spend(c, "use " + a + " " + Skill(c) +
                     (how == 0   ? ""
                      : how == 1 ? " at " + std::to_string(c.Next(30000)) + " " + std::to_string(c.Next(30000))
                                 : " on " + b));
        break;
      }
      case 6:
        Spend(c, "start " + a + " " + Skill(c) + " " + Level(c) + (c.Next(2) ? " free" : ""));
        break;
      case 7:
        Spend(c, "do " + a + " " + Skill(c) + " " + Level(c) + " finish " + std::to_string(c.Next(2)) + " owned " +
                     std::to_string(c.Next(2)) + " from " + std::to_string(c.Next(2)));
        break;
      case 8:
        session.Run("aura " + a + " " + Skill(c));
        break;
      case 9:
        // Adding 1 gives 1 to 60 frames, so this step never asks for zero.
        session.Run("frames " + std::to_string(1 + c.Next(60)));
        break;
      case 10:
        session.Run("mode " + a + " " + std::to_string(c.Next(20)));
        break;
      default:
        Table(c);
        break;
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzDataHostScope host;
  FuzzStartSampleHost("skill_use");
  PlrSaveSetSaveSwitch(0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  vqsrv::ByteChooser chooser(data, size);
  // Built before the session and before Table can write to a row. The inner block destroys the
  // session first, so rows outlives every step that changes the table.
  skillfuzz::KeptRows rows(kSkills);
  {
    Run run;
    // Stops after 48 steps even if bytes are left over.
    for (u32 step = 0; step < kSteps && !chooser.Done(); ++step) run.Step(chooser);
  }
  return 0;
}
