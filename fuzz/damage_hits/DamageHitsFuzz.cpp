// Hits, deaths and upkeep driven by the fuzzer's bytes: they pick players
// and monsters, their stats, states and modes, damage records and frames,
// then roll, prepare, resolve and kill, let units regenerate and die, and
// take corpses. Nothing may halt, and after every step each player's and
// monster's life is at least 0 and has not risen above its maximum.
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "DamageScript.h"
#include "DataHost.h"
#include "SrvScript.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/PLAYER/PlrModesDeath.h"
#include "VqGame/PLAYER/PlrSave.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitTarget.h"
#include "fuzz/FuzzSampleHost.h"
#include "fuzz/MonsterHold.h"
#include "kit/Kit.h"

namespace {

// The stats the damage code reads.
// (The kit's rows 26, 27 and 29 are op stats on other rows; they stay out.)
constexpr i32 kStats[] = {0,   2,   7,   8,   9,   10,  11,  12,  13,  14,  17,  18,  19,  21,  22,  23,  24,
                          25,  28,  31,  32,  33,  34,  35,  36,  37,  38,  39,  40,  41,  42,  43,
                          44,  45,  46,  48,  49,  50,  51,  52,  53,  54,  55,  56,  57,  58,  59,  60,  61,
                          62,  63,  64,  65,  66,  74,  85,  95,  101, 102, 103, 104, 106, 110, 111, 115, 116,
                          117, 118, 119, 120, 121, 122, 123, 124, 141, 142, 143, 144, 145, 146, 147, 148, 149,
                          153, 315, 326, 329, 330, 331, 332, 333, 334, 335, 336, 337, 338, 339, 340, 352, 357};
// The states it tests or sets.
constexpr i32 kStates[] = {1, 2, 7, 11, 15, 21, 42, 47, 52, 54, 65, 66, 68, 85, 92, 100, 106, 107, 115, 131, 133};
// The record's fields as the damage command names them.
constexpr const char* kFields[] = {"dam",  "dampct", "fire",  "burndam", "blen",      "ligt",        "magc",
                                   "cold", "pois",   "plen",  "clen",    "flen",      "life",        "mana",
                                   "stam", "slen",   "absorblife", "lifedam", "reducescale", "convelem",
                                   "convpct", "hitclass", "hitclassset", "hitoverlay"};
constexpr u32 kMaxUnits = 6;
constexpr u32 kSteps = 48;

template <typename T, std::size_t N>
constexpr u32 Count(const T (&)[N]) {
  return static_cast<u32>(N);
}

i32 Value(vqsrv::Chooser& c) {
  switch (c.Next(6)) {
    case 0:
      return static_cast<i32>(c.Next(8));
    case 1:
      return static_cast<i32>(c.Next(200)) - 100;
    case 2:
      return static_cast<i32>(c.Next(65536)) * 16;
    case 3:
      return -static_cast<i32>(c.Next(65536)) * 16;
    case 4:
      return c.Next(2) ? INT32_MAX : INT32_MIN;
    default:
      return static_cast<i32>((c.Next(65536) << 16) | c.Next(65536));
  }
}

struct Run {
  vqsrv::DamageSession session;
  std::vector<std::string> names;

  std::string Name(vqsrv::Chooser& c) { return names.empty() ? "none" : names[c.Next(Count32())]; }
  u32 Count32() const { return static_cast<u32>(names.size()); }

  // Life never goes below 0 and never rises above the maximum. A maximum
  // that falls (a state's stats withdrawn) leaves life where it was: only
  // item changes keep life within the maximum, so life may stay above it
  // until it falls by itself.
  std::map<std::string, i64> lastLife;
  bool Check(std::string* why) {
    for (const std::string& n : names) {
      Unit* u = session.World().Find(n);
      if (!u) continue;
      const i64 life = StatsGetUnitStat(u, STATS_HITPOINTS, 0), max = StatsGetUnitMaxHitPoints(u);
      const auto last = lastLife.find(n);
      const bool rose = last == lastLife.end() || life > last->second;
      lastLife[n] = life;
      if (life < 0 || (rose && life > (max > 0 ? max : 0))) {
        *why = n + ": life " + std::to_string(life) + " of " + std::to_string(max);
        return false;
      }
    }
    return true;
  }

  void Step(vqsrv::Chooser& c) {
    const std::string a = Name(c), d = Name(c);
    Unit* unit = session.World().Find(a);
    switch (c.Next(12)) {
      case 0:
        if (names.size() < kMaxUnits) {
          const std::string n = "U" + std::to_string(names.size());
          const bool player = c.Next(2);
          const std::string line = "new " + n + (player ? " player " : " monster ") +
                                   std::to_string(player ? c.Next(7) : c.Next(12)) + (c.Next(8) ? "" : " town");
          if (session.Run(line).rfind("unit", 0) == 0) names.push_back(n);
        }
        break;
      case 1:
        if (unit) {
          const i32 stat = kStats[c.Next(Count(kStats))];
          StatsSetUnitStat(unit, stat, Value(c), 0);
          // Life is set within the maximum, and a new maximum holds it.
          const i32 max = StatsGetUnitMaxHitPoints(unit);
          if (StatsGetUnitStat(unit, STATS_HITPOINTS, 0) > max) StatsSetUnitStat(unit, STATS_HITPOINTS, max, 0);
        }
        break;
      case 2:
        if (unit) {
          const i32 max = StatsGetUnitMaxHitPoints(unit);
          StatsSetUnitStat(unit, STATS_HITPOINTS, max > 0 ? static_cast<i32>(c.Next(static_cast<u32>(max) + 1)) : 0, 0);
        }
        break;
      case 3: {
        const i32 state = kStates[c.Next(Count(kStates))];
        const bool on = c.Next(2);
        if (state == 54 && unit && unit->eType == UNIT_MONSTER)
          FuzzHoldMonster(unit, on);
        else
          session.Run("state " + a + " " + std::to_string(state) + (on ? " on" : " off"));
        break;
      }
      case 4:
        session.Run("mode " + a + " " + std::to_string(c.Next(20)));
        break;
      case 5:
        session.Run("frames " + std::to_string(1 + c.Next(60)));
        break;
      case 6:
        session.Run("roll " + a + " " + d + " bonus " + std::to_string(Value(c)) + " reach " +
                    std::to_string(static_cast<i32>(c.Next(9)) - 4));
        break;
      case 7: {
        std::string line = "prepare " + a + " " + d + " hitflags=" + std::to_string(c.Next(0x2000)) +
                           " result=" + std::to_string(c.Next(0x10000));
        for (u32 n = c.Next(5); n > 0; --n) {
          const char* f = kFields[c.Next(Count(kFields))];
          const std::string field = f;
          const bool byte = field == "convelem" || field == "hitclassset";
          line += " " + field + "=" + std::to_string(byte ? c.Next(14) : field == "hitclass" ? c.Next(256) : Value(c));
        }
        session.Run(line);
        break;
      }
      case 8:
        session.Run("resolve " + a + " " + d);
        break;
      case 9:
        session.Run("kill " + a + " " + d);
        break;
      case 10:
        session.Run("take " + a + " " + d);
        break;
      default:
        // A lethal hit straight from a monster or player, as the attacks do.
        session.Run("prepare " + a + " " + d + " result=1 hitflags=2 dam=" + std::to_string(c.Next(65536) * 64));
        session.Run("resolve " + a + " " + d);
        break;
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzDataHostScope host;
  FuzzStartSampleHost("damage_hits");
  // Deaths would write their saves (each synced to disk); the runs keep none.
  PlrSaveSetSaveSwitch(0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  vqsrv::ByteChooser chooser(data, size);
  Run run;
  std::string why;
  for (u32 step = 0; step < kSteps && !chooser.Done(); ++step) {
    run.Step(chooser);
    if (!run.Check(&why)) {
      std::fprintf(stderr, "damage_hits: step %u: %s\n", step, why.c_str());
      FuzzCheck(false);
    }
  }
  return 0;
}
