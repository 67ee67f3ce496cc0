// Missile and skill table values written by the fuzzer's bytes into the
// loaded rows (do and hit rows, sub-missiles and hit sub-missiles, their
// parameters and ranges, the summon, pet type and pet maximum and the curse
// columns of the skills), then missiles fired and stepped and the
// necromancer's start and do rows cast on the server's game. Nothing may
// halt, and no missile function makes more than the frame's bound.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "DataHost.h"
#include "SkillScript.h"
#include "SrvScript.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqGame/MISSILES/MissSpawn.h"
#include "VqGame/PLAYER/PlrSave.h"
#include "fuzz/FuzzSampleHost.h"

namespace {

// Each skill id the run casts or rewrites comes from this list, and Rows saves just these skill
// rows. An id written from elsewhere would keep its changes into the next input.
constexpr i32 kSkills[] = {0, 180, 181, 182, 183, 184, 185, 186, 187, 188, 189, 190, 191, 192};
// The necromancer's and the shared summon and corpse rows.
constexpr i16 kStartRows[] = {15, 16, 17, 18, 19, 20, 21};
// SkillTable takes a do row from here in two draws of three and any 16-bit number in the third, so
// unlisted functions are reached too.
constexpr i16 kDoRows[] = {30, 31, 32, 55, 56, 57, 58, 59, 60, 61, 62, 63};
constexpr i32 kStats[] = {6, 7, 8, 12, 150, 349};
// Bounds the names handed out, not the units still alive: a name stays in the list once it is
// added.
constexpr u32 kMaxUnits = 6;
constexpr u32 kSteps = 64;

// The length is deduced from the array type, so passing a pointer fails to compile instead of
// giving a wrong bound.
template <typename T, std::size_t N>
constexpr u32 Count(const T (&)[N]) {
  return static_cast<u32>(N);
}

// Mixes four spreads: 0 to 11, -200 to 199, the two 16-bit extremes, and the whole signed 16-bit
// range (a draw of 0 gives -32768, 65535 gives 32767). Every result fits an i16, so the narrowing
// casts at the callers keep the value.
i32 Small(vqsrv::Chooser& c) {
  switch (c.Next(4)) {
    case 0: return static_cast<i32>(c.Next(12));
    case 1: return static_cast<i32>(c.Next(400)) - 200;
    case 2: return c.Next(2) ? 32767 : -32768;
    default: return static_cast<i32>(c.Next(65536)) - 32768;
  }
}

// Never below 1, even with no tables loaded, so the count can serve as a draw's bound and n - 1 is
// never negative.
i32 Missiles() { return sgptDataTables && sgptDataTables->nNumMissiles > 0 ? sgptDataTables->nNumMissiles : 1; }
i32 Skills() { return sgptDataTables && sgptDataTables->nNumSkills > 0 ? sgptDataTables->nNumSkills : 1; }

// A missile row: mostly the kit's last rows, where its own missiles live.
i32 MissileRow(vqsrv::Chooser& c) {
  // Three draws in four count back from the last row: with 700 rows they give 636 to 699. The min
  // keeps a table shorter than 64 rows from yielding a negative index.
  const i32 n = Missiles();
  return c.Next(4) ? n - 1 - static_cast<i32>(c.Next(static_cast<u32>(std::min(n, 64)))) : static_cast<i32>(c.Next(static_cast<u32>(n)));
}

// The last case may name a row past the end of the table, on purpose.
u16 SubColumn(vqsrv::Chooser& c) {
  switch (c.Next(3)) {
    case 0: return 0xFFFF;
    case 1: return static_cast<u16>(MissileRow(c));
    default: return static_cast<u16>(c.Next(65536));
  }
}

constexpr u16 MissilesRecord::*kSubs[] = {&MissilesRecord::wSubMissile1, &MissilesRecord::wSubMissile2,
                                          &MissilesRecord::wSubMissile3};
constexpr u16 MissilesRecord::*kHitSubs[] = {&MissilesRecord::wHitSubMissile1, &MissilesRecord::wHitSubMissile2,
                                             &MissilesRecord::wHitSubMissile3, &MissilesRecord::wHitSubMissile4};
constexpr i32 MissilesRecord::*kParams[] = {&MissilesRecord::nParam1, &MissilesRecord::nParam2, &MissilesRecord::nParam3,
                                            &MissilesRecord::nParam4, &MissilesRecord::nParam5};
constexpr i32 MissilesRecord::*kHitPars[] = {&MissilesRecord::nSHitPar1, &MissilesRecord::nSHitPar2,
                                             &MissilesRecord::nSHitPar3};
constexpr i32 SkillsRecord::*kSkillParams[] = {&SkillsRecord::nParam1, &SkillsRecord::nParam2, &SkillsRecord::nParam3,
                                               &SkillsRecord::nParam4, &SkillsRecord::nParam5, &SkillsRecord::nParam6,
                                               &SkillsRecord::nParam7, &SkillsRecord::nParam8};
constexpr i32 SkillsRecord::*kCalcs[] = {&SkillsRecord::nCalc1, &SkillsRecord::nCalc2, &SkillsRecord::nCalc3,
                                         &SkillsRecord::nCalc4};
constexpr i16 SkillsRecord::*kAuraStats[] = {&SkillsRecord::nAurastat1, &SkillsRecord::nAurastat2,
                                             &SkillsRecord::nAurastat3, &SkillsRecord::nAurastat4,
                                             &SkillsRecord::nAurastat5, &SkillsRecord::nAurastat6};

// Returns a reference to one column of the row, chosen by a draw, so that callers can assign
// straight through it.
template <typename R, typename F, std::size_t N>
F& Pick(vqsrv::Chooser& c, R* r, F R::*const (&fields)[N]) {
  return r->*fields[c.Next(static_cast<u32>(N))];
}

// The rows a run writes, put back after each input.
struct Rows {
  std::vector<MissilesRecord> missiles;
  std::vector<SkillsRecord> skills;
  // Copies whole records and skips ids without a row. The destructor walks the same ids with the
  // same skip, which is what keeps each copy matched to its own row.
  Rows() {
    for (i32 i = 0; i < Missiles(); ++i)
      if (const MissilesRecord* r = DataTablesGetMissileRecord(i)) missiles.push_back(*r);
    for (i32 id : kSkills)
      if (const SkillsRecord* r = DataTablesGetSkillsRecord(id)) skills.push_back(*r);
  }
  ~Rows() {
    std::size_t m = 0, s = 0;
    for (i32 i = 0; i < Missiles() && m < missiles.size(); ++i)
      if (MissilesRecord* r = DataTablesGetMissileRecord(i)) *r = missiles[m++];
    for (i32 id : kSkills)
      if (SkillsRecord* r = DataTablesGetSkillsRecord(id); r && s < skills.size()) *r = skills[s++];
  }
};

struct Run {
  vqsrv::SkillSession session;
  std::vector<std::string> names;

  // With no unit made yet the answer is "none", which never matches a made unit, as those are
  // called U0, U1 and so on.
  std::string Name(vqsrv::Chooser& c) { return names.empty() ? "none" : names[c.Next(static_cast<u32>(names.size()))]; }
  std::string Skill(vqsrv::Chooser& c) { return std::to_string(kSkills[c.Next(Count(kSkills))]); }
  // Mostly 1 to 20, but one draw in four spans 0 to 255, so level zero and very high levels occur.
  std::string Level(vqsrv::Chooser& c) { return std::to_string(c.Next(4) ? 1 + c.Next(20) : c.Next(256)); }

  void MissileTable(vqsrv::Chooser& c) {
    MissilesRecord* r = DataTablesGetMissileRecord(MissileRow(c));
    if (!r) return;
    switch (c.Next(9)) {
      case 0: r->nSrvDoFunc = static_cast<i16>(c.Next(2) ? c.Next(40) : Small(c)); break;
      case 1: r->nSrvHitFunc = static_cast<i16>(c.Next(2) ? c.Next(62) : Small(c)); break;
      // The right side of an assignment is evaluated first, so the value is drawn before the
      // column. Splitting this into two statements the other way round would change what a stored
      // input does.
      case 2: Pick(c, r, kSubs) = SubColumn(c); break;
      case 3: Pick(c, r, kHitSubs) = SubColumn(c); break;
      case 4: Pick(c, r, kParams) = Small(c); break;
      case 5: Pick(c, r, kHitPars) = Small(c); break;
      case 6: r->nRange = static_cast<i16>(c.Next(2) ? c.Next(60) : Small(c)); break;
      // Flips a single flag and leaves the other 31 alone; drawing the same bit again restores it.
      case 7: r->dwFlags ^= 1u << c.Next(32); break;
      // The distance from row 0 is the row's own index, so the missile names itself as both its
      // sub-missile and its hit sub-missile: row 5 stores 5 in both. This is the case that tests
      // runaway spawning.
      default: r->wSubMissile1 = r->wHitSubMissile1 = static_cast<u16>(r - DataTablesGetMissileRecord(0)); break;
    }
  }

  void SkillTable(vqsrv::Chooser& c) {
    SkillsRecord* r = DataTablesGetSkillsRecord(kSkills[c.Next(Count(kSkills))]);
    if (!r) return;
    // Formulas are taken from another row: a calc number the table holds.
    const SkillsRecord* other = DataTablesGetSkillsRecord(static_cast<i32>(c.Next(static_cast<u32>(Skills()))));
    switch (c.Next(14)) {
      case 0: r->nSrvstfunc = c.Next(3) ? kStartRows[c.Next(Count(kStartRows))] : static_cast<i16>(Small(c)); break;
      case 1: r->nSrvdofunc = c.Next(3) ? kDoRows[c.Next(Count(kDoRows))] : static_cast<i16>(Small(c)); break;
      case 2: r->nSummon = static_cast<i16>(c.Next(2) ? c.Next(16) : Small(c)); break;
      case 3: r->nPettype = static_cast<u8>(c.Next(256)); break;
      // The other row can be absent, hence the check here and in the other copying cases. It can
      // also be this same row, which changes nothing.
      case 4: if (other) r->nPetmax = other->nPetmax; break;
      case 5: Pick(c, r, kSkillParams) = Small(c); break;
      case 6: r->nSrvmissilea = static_cast<i16>(c.Next(2) ? MissileRow(c) : Small(c)); break;
      case 7: if (other) Pick(c, r, kCalcs) = other->*kCalcs[c.Next(Count(kCalcs))]; break;
      case 8: r->nAuratargetstate = static_cast<i16>(c.Next(2) ? c.Next(200) : Small(c)); break;
      case 9: Pick(c, r, kAuraStats) = static_cast<i16>(c.Next(2) ? c.Next(360) : Small(c)); break;
      case 10: if (other) r->nAurarangecalc = other->nAurarangecalc; break;
      case 11: if (other) r->nAuralencalc = other->nAuralencalc; break;
      case 12: r->nEType = static_cast<u8>(c.Next(16)); break;
      default: r->nSumumod = static_cast<u8>(c.Next(64)); break;
    }
  }

  void Step(vqsrv::Chooser& c) {
    // Both names are drawn before the action, even for actions that use neither, and they may be
    // the same unit.
    const std::string a = Name(c), b = Name(c);
    switch (c.Next(11)) {
      case 0:
        if (names.size() < kMaxUnits) {
          const std::string n = "U" + std::to_string(names.size());
          const bool player = c.Next(3) == 0;
          const std::string line =
              "new " + n + (player ? " player " : " monster ") + std::to_string(player ? c.Next(7) : c.Next(12));
          // The name is kept only if the reply starts with "unit". After a refusal the list has
          // not grown, so the next attempt uses the same name again.
          if (session.Run(line).rfind("unit", 0) == 0) names.push_back(n);
        }
        break;
      case 1: MissileTable(c); break;
      case 2: SkillTable(c); break;
      case 3: {
        std::string line = "fire " + a + " " + std::to_string(MissileRow(c));
        // Aims either at a unit or at an offset of -10 to 10 on both axes.
        if (c.Next(2)) line += " on " + b;
        else line += " offset " + std::to_string(static_cast<i32>(c.Next(21)) - 10) + " " +
                     std::to_string(static_cast<i32>(c.Next(21)) - 10);
        if (c.Next(2)) line += " level " + Level(c);
        if (c.Next(2)) line += " range " + std::to_string(c.Next(80));
        session.Run(line);
        break;
      }
      case 4: session.Run("frames " + std::to_string(1 + c.Next(40))); break;
      case 5:
        // The skill and level are drawn anew for the second command, so the do row may run for
        // another skill than the one just given.
        session.Run("skill " + a + " " + Skill(c) + " " + Level(c));
        session.Run("do " + a + " " + Skill(c) + " " + Level(c) + " finish " + std::to_string(c.Next(2)));
        break;
      case 6: session.Run("start " + a + " " + Skill(c) + " " + Level(c) + " free"); break;
      case 7:
        session.Run("skill " + a + " " + Skill(c) + " " + Level(c));
        session.Run("use " + a + " " + Skill(c) + " on " + b);
        break;
      case 8:
        session.Run("stat " + a + " " + std::to_string(kStats[c.Next(Count(kStats))]) + " " +
                    std::to_string(c.Next(2) ? c.Next(1 << 20) : c.Next(256)));
        break;
      case 9: session.Run("mode " + a + " " + std::to_string(c.Next(2) ? 12 : c.Next(16))); break;
      default: session.Run("frames 1"); break;
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzDataHostScope host;
  FuzzStartSampleHost("missile_rows");
  PlrSaveSetSaveSwitch(0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Oversized inputs leave before any row is copied or changed.
  if (size > 4096) return 0;
  vqsrv::ByteChooser chooser(data, size);
  // Declared outside the inner block so that it outlives the session: the changed rows are put
  // back only after the game that reads them is gone.
  Rows rows;
  {
    Run run;
    // Ends after 64 steps or when the bytes run out, whichever comes first.
    for (u32 step = 0; step < kSteps && !chooser.Done(); ++step) run.Step(chooser);
    // Gives missiles and skills begun by the last steps time to act while the altered rows are
    // still in place.
    run.session.Run("frames 30");
  }
  return 0;
}
