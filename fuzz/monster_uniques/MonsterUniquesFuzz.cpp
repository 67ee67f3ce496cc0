// Uniques, champions and super-uniques driven by the fuzzer's bytes: they may
// replace the monster-modifier rows and the first super-unique rows with rows
// of their own, then make uniques and super-uniques near level 21's entry,
// make champions of any modifier number, write any modifier list and seed
// onto a monster, send it hits dealt and taken and every other modifier
// event, kill monsters and run frames. Nothing may halt, and no monster ever
// holds more than nine modifiers.
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "DataHost.h"
#include "MonsterScript.h"
#include "SrvScript.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/MonTypes.h"
#include "VqCommon/DATATBLS/SuperUniques.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/MONSTER/MonsterSpecial.h"
#include "VqGame/PLAYER/PlrSave.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "fuzz/FuzzSampleHost.h"
#include "kit/Kit.h"

namespace {

// Step draws its index below a literal 6, so this list's length and that bound must change
// together.
constexpr i32 kClasses[] = {690, 691, 692, 0, 1, 2};
// Caps the ids kept for later steps, not the monsters made: past eight, new ones still live in the
// game but are not picked.
constexpr u32 kMaxUnits = 8;
constexpr u32 kSteps = 40;
constexpr u32 kMaxRows = 64;
// SuperRows overwrites this many rows and Tables saves as many; raising it covers both.
constexpr u32 kSuperRows = 3;

// The loaded tables, put back after every input.
struct Tables {
  MonUModRecord* rows = sgtDataTables.ptMonUMod;
  i32 count = sgtDataTables.nNumMonUMod;
  SuperUniquesRecord supers[kSuperRows];
  Tables() {
    for (u32 i = 0; i < kSuperRows; ++i)
      if (SuperUniquesRecord* r = DataTablesGetSuperUniquesRecord(static_cast<i32>(i))) supers[i] = *r;
  }
  ~Tables() {
    sgtDataTables.ptMonUMod = rows;
    sgtDataTables.nNumMonUMod = count;
    for (u32 i = 0; i < kSuperRows; ++i)
      if (SuperUniquesRecord* r = DataTablesGetSuperUniquesRecord(static_cast<i32>(i))) *r = supers[i];
  }
};

// Keeps monsters as ids, not pointers, because a kill or a frame may remove one between steps.
// Pick looks the id up again each time, and Step tests the result for null.
struct Run {
  vqsrv::MonsterSession session;
  i32 ex = 0, ey = 0;
  std::vector<u32> monsters;

  explicit Run(const vqsrv::MonsterOptions& o) : session(o) {
    session.Run("level 21");
    // The answer is read as a word followed by x and y, which become the centre for Near. This has
    // to follow the "level 21" line.
    std::istringstream in(session.Run("entry").front());
    std::string word;
    in >> word >> ex >> ey;
  }
  KGAMEDATA* Game() { return session.World().Game(); }
  std::string Near(vqsrv::Chooser& c) {
    // Each offset runs from -6 to 6: with ex at 100, a draw of 0 gives 94 and a draw of 12 gives
    // 106.
    const i32 dx = static_cast<i32>(c.Next(13)) - 6;
    const i32 dy = static_cast<i32>(c.Next(13)) - 6;
    return std::to_string(ex + dx) + " " + std::to_string(ey + dy);
  }
  Unit* Pick(vqsrv::Chooser& c) {
    if (monsters.empty()) return nullptr;
    const u32 i = c.Next(static_cast<u32>(monsters.size()));
    return SUnitFindUnit(Game(), UNIT_MONSTER, monsters[i]);
  }
  void Made(const std::string& answer) {
    std::istringstream in(answer);
    std::string word;
    u32 id = 0;
    // Takes only an answer that opens with "monster" and a number, so "monster 17" stores 17; any
    // other answer adds nothing.
    if ((in >> word >> id) && word == "monster" && monsters.size() < kMaxUnits) monsters.push_back(id);
  }

  // Walks the whole monster table, not just the tracked ids, so monsters that Made never recorded
  // are checked too. Stops at the first offender and describes it in why.
  bool Check(std::string* why) {
    Unit** table = SUnitGetTable(Game(), UNIT_MONSTER);
    for (u32 b = 0; b < GAME_UNIT_BUCKETS; ++b)
      for (Unit* u = table[b]; u; u = u->pHashNext) {
        const u8* list = MonsterGetUniqueModifiers(u);
        if (list && MonsterCountModifiers(list) > MONSTER_MODIFIER_SLOTS) {
          *why = "monster " + std::to_string(u->dwUnitId) + " holds more than nine modifiers";
          return false;
        }
      }
    return true;
  }

  void Step(vqsrv::Chooser& c) {
    // Picked before the action is drawn; null while nothing is tracked or when the id no longer
    // finds a unit.
    Unit* unit = Pick(c);
    switch (c.Next(8)) {
      case 0: {
        std::string line = "unique " + std::to_string(kClasses[c.Next(6)]) + " " + Near(c);
        if (c.Next(2)) line += " champion";
        Made(session.Run(line).front());
        break;
      }
      case 1:
        // Draws 0 to 4 while SuperRows rewrites only rows 0 to 2, so loaded rows are asked for as
        // well.
        Made(session.Run("superunique " + std::to_string(c.Next(5)) + " " + Near(c)).front());
        break;
      case 2:
        if (unit) session.Run("champion " + std::to_string(unit->dwUnitId) + " " + std::to_string(c.Next(256)));
        break;
      case 3:
        if (unit) {
          u8* list = MonsterGetUniqueModifiers(unit);
          // Writes the slots directly, so repeats and numbers past the table's end can occur: with
          // ten rows loaded, 200 names none of them.
          for (u32 i = 0; list && i < MONSTER_MODIFIER_SLOTS; ++i) list[i] = static_cast<u8>(c.Next(256));
          SeedSet(&unit->tSeed, c.Next(65536) * 65536u + c.Next(65536), 666);
          MonsterSetTypeFlags(unit, c.Next(0x200), 1);
        }
        break;
      case 4:
      case 5:
        if (unit) {
          DamageRecord record{};
          // The largest draw, 65535, becomes 16776960 after the shift and still fits an i32.
          record.nDam = static_cast<i32>(c.Next(65536)) << 8;
          record.wResultFlags = static_cast<u16>(c.Next(65536));
          // The other party is a fresh pick, so it may be null or the unit itself.
          MonsterHitEvent hit{Pick(c), &record};
          // Moves the clock on by 0 to 19 without running those frames, so successive events can
          // fall on the same frame or on later ones.
          Game()->nFrame += static_cast<i32>(c.Next(20));
          MonsterModifierEvent(Game(), unit, static_cast<i32>(c.Next(6)), &hit);
          MonsterRollCritical(unit, &record, hit.pOther);
        }
        break;
      case 6:
        // The id stays in the list, so later steps may pick the killed monster while it can still
        // be found.
        if (unit) session.Run("kill " + std::to_string(unit->dwUnitId));
        break;
      default:
        session.Run("frames " + std::to_string(1 + c.Next(40)));
        break;
    }
  }
};

// Rows of the input's own: every column from the bytes.
std::vector<MonUModRecord> Rows(vqsrv::Chooser& c) {
  // At least one row, so data() points at a real record, and at most 64.
  std::vector<MonUModRecord> rows(1 + c.Next(kMaxRows));
  for (MonUModRecord& r : rows) {
    r.nVersion = static_cast<i16>(c.Next(65536));
    r.nEnabled = static_cast<u8>(c.Next(256));
    r.nXfer = static_cast<u8>(c.Next(2));
    r.nChampion = static_cast<u8>(c.Next(2));
    r.nFPick = static_cast<u8>(c.Next(5));
    // Half the draws give 0xFFFF, the rest a number from 0 to 15.
    for (u16& e : r.wExclude) e = static_cast<u16>(c.Next(2) ? 0xFFFF : c.Next(16));
    for (i16& p : r.nCPick) p = static_cast<i16>(c.Next(65536));
    for (i16& p : r.nUPick) p = static_cast<i16>(c.Next(65536));
    r.nConstants = static_cast<i32>(c.Next(65536) * 65536u + c.Next(65536));
  }
  return rows;
}

void SuperRows(vqsrv::Chooser& c) {
  for (u32 i = 0; i < kSuperRows; ++i) {
    SuperUniquesRecord* r = DataTablesGetSuperUniquesRecord(static_cast<i32>(i));
    if (!r) continue;
    for (i32& m : r->nMod) m = static_cast<i32>(c.Next(65536)) - 256;
    // The minimum and maximum are drawn separately from -100 to 65435, so either can be negative
    // and the minimum can exceed the maximum.
    r->nMinGrp = static_cast<i32>(c.Next(65536)) - 100;
    r->nMaxGrp = static_cast<i32>(c.Next(65536)) - 100;
    r->nAutoPos = static_cast<u8>(c.Next(2));
    r->nStacks = static_cast<u8>(c.Next(2));
    r->nHcIdx = static_cast<i32>(c.Next(70));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzDataHostScope host;
  FuzzStartSampleHost("monster_uniques");
  PlrSaveSetSaveSwitch(0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  // Declared first so that it is destroyed last: the loaded table and rows come back only after
  // the run is gone.
  Tables keep;
  vqsrv::ByteChooser chooser(data, size);
  vqsrv::MonsterOptions o;
  o.difficulty = chooser.Next(4);
  o.expansion = chooser.Next(2);
  // Lives outside the if and before run, because the game reads these rows through ptMonUMod until
  // the session ends. Resizing it after data() is taken would leave that pointer stale.
  std::vector<MonUModRecord> rows;
  if (chooser.Next(2)) {
    rows = Rows(chooser);
    sgtDataTables.ptMonUMod = rows.data();
    sgtDataTables.nNumMonUMod = static_cast<i32>(rows.size());
  }
  // Comes before Run is built, so the session meets the changed rows from its first command.
  if (chooser.Next(2)) SuperRows(chooser);
  Run run(o);
  std::string why;
  for (u32 step = 0; step < kSteps && !chooser.Done(); ++step) {
    run.Step(chooser);
    // Checked after each step, so the printed number is the step that broke the limit.
    if (!run.Check(&why)) {
      std::fprintf(stderr, "monster_uniques: step %u: %s\n", step, why.c_str());
      FuzzCheck(false);
    }
  }
  return 0;
}
