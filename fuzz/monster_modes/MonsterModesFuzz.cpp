// Monster modes driven by the fuzzer's bytes: they pick the game's
// difficulty, expansion and player count, then make kit monsters and players
// near level 21's entry, set their stats and states, ask modes of every kind
// aimed at units or squares (modes from data too), change classes, remove
// monsters and run frames. Nothing may halt, and after every step each
// monster's mode lies below 16.
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "DataHost.h"
#include "MonsterScript.h"
#include "SrvScript.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/PLAYER/PlrSave.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitTarget.h"
#include "fuzz/FuzzSampleHost.h"
#include "fuzz/MonsterHold.h"
#include "kit/Kit.h"

namespace {

// The kit's melee classes, its row without enabled and a few others.
constexpr i32 kClasses[] = {690, 691, 692, 693, 0, 1, 2, 78, 110, 403, 620};
// Stats the monster code reads or sets.
constexpr i32 kStats[] = {6, 7, 12, 13, 19, 20, 21, 22, 31, 36, 37, 39, 41, 43, 45, 67, 68, 69, 74, 100};
// States the mode code tests (54 is cleared before a request, as callers do).
constexpr i32 kStateHeld = 54;
constexpr i32 kStates[] = {1, 13, 21, 22, kStateHeld};
constexpr u32 kMaxUnits = 8;
constexpr u32 kSteps = 40;

template <typename T, std::size_t N>
constexpr u32 Count(const T (&)[N]) {
  return static_cast<u32>(N);
}

struct Run {
  vqsrv::MonsterSession session;
  i32 ex = 0, ey = 0;
  std::vector<std::pair<u32, u32>> units;  // type, id

  explicit Run(const vqsrv::MonsterOptions& o) : session(o) {
    session.Run("level 21");
    std::istringstream in(session.Run("entry").front());
    std::string word;
    in >> word >> ex >> ey;
  }
  KGAMEDATA* Game() { return session.World().Game(); }
  std::string Near(vqsrv::Chooser& c) {
    // Every choice is its own statement: an input reads the same with every compiler.
    const i32 dx = static_cast<i32>(c.Next(9)) - 4;
    const i32 dy = static_cast<i32>(c.Next(9)) - 4;
    return std::to_string(ex + dx) + " " + std::to_string(ey + dy);
  }
  Unit* Pick(vqsrv::Chooser& c, u32* type, u32* id) {
    if (units.empty()) return nullptr;
    const auto& u = units[c.Next(static_cast<u32>(units.size()))];
    *type = u.first;
    *id = u.second;
    return SUnitFindUnit(Game(), u.first, u.second);
  }

  bool Check(std::string* why) {
    Unit** table = SUnitGetTable(Game(), UNIT_MONSTER);
    for (u32 b = 0; b < GAME_UNIT_BUCKETS; ++b)
      for (Unit* u = table[b]; u; u = u->pHashNext)
        if (u->dwMode >= 16) {
          *why = "monster " + std::to_string(u->dwUnitId) + " in mode " + std::to_string(u->dwMode);
          return false;
        }
    return true;
  }

  void Step(vqsrv::Chooser& c) {
    u32 type = 0, id = 0;
    Unit* unit = Pick(c, &type, &id);
    switch (c.Next(9)) {
      case 0:
        if (units.size() < kMaxUnits) {
          const bool player = c.Next(4) == 0;
          std::string line = player ? "player " : "spawn " + std::to_string(kClasses[c.Next(Count(kClasses))]) + " ";
          line += Near(c);
          if (!player && c.Next(4) == 0) line += " mode " + std::to_string(c.Next(20));
          const std::string answer = session.Run(line).front();
          std::istringstream in(answer);
          std::string word;
          u32 v = 0;
          if (player && (in >> word >> v >> id)) units.push_back({UNIT_PLAYER, id});
          else if (!player && (in >> word >> id) && word == "monster") units.push_back({UNIT_MONSTER, id});
        }
        break;
      case 1:
        if (unit) {
          const i32 stat = kStats[c.Next(Count(kStats))];
          const i32 value = static_cast<i32>(c.Next(65536));
          StatsSetUnitStat(unit, stat, value * (c.Next(2) ? 1 : 97), 0);
          const i32 max = StatsGetUnitMaxHitPoints(unit);
          if (StatsGetUnitStat(unit, 6, 0) > max) StatsSetUnitStat(unit, 6, max, 0);
        }
        break;
      case 2:
        if (unit) {
          const i32 state = kStates[c.Next(Count(kStates))];
          const u32 on = c.Next(2);
          if (state == kStateHeld && type == UNIT_MONSTER)
            FuzzHoldMonster(unit, on);
          else
            UnitSetState(unit, state, on);
        }
        break;
      case 3:
      case 4:
        if (unit && type == UNIT_MONSTER) {
          UnitSetState(unit, 54, 0);
          std::string line = "request " + std::to_string(id) + " " + std::to_string(c.Next(16));
          u32 ttype = 0, tid = 0;
          const u32 aim = c.Next(3);
          if (aim == 1 && Pick(c, &ttype, &tid)) line += " on " + std::to_string(ttype) + " " + std::to_string(tid);
          else if (aim == 2) line += " at " + Near(c);
          session.Run(line);
        }
        break;
      case 5:
        if (unit && type == UNIT_MONSTER) {
          // A mode from data: above 15 it leaves the monster neutral.
          UnitSetState(unit, 54, 0);
          MonsterModeRequest r;
          MonsterModeFillDataRequest(&r, c.Next(40), unit, nullptr, 0, 0);
          MonsterModeSet(Game(), &r, c.Next(2));
        }
        break;
      case 6:
        if (unit && type == UNIT_MONSTER)
          session.Run("class " + std::to_string(id) + " " + std::to_string(kClasses[c.Next(Count(kClasses))]));
        break;
      case 7:
        if (unit && type == UNIT_MONSTER) session.Run("remove " + std::to_string(id));
        break;
      default:
        session.Run("frames " + std::to_string(1 + c.Next(40)));
        break;
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzDataHostScope host;
  FuzzStartSampleHost("monster_modes");
  PlrSaveSetSaveSwitch(0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  vqsrv::ByteChooser chooser(data, size);
  vqsrv::MonsterOptions o;
  o.difficulty = chooser.Next(3);
  o.expansion = chooser.Next(2);
  o.players = static_cast<i32>(chooser.Next(13));
  Run run(o);
  std::string why;
  for (u32 step = 0; step < kSteps && !chooser.Done(); ++step) {
    run.Step(chooser);
    if (!run.Check(&why)) {
      std::fprintf(stderr, "monster_modes: step %u: %s\n", step, why.c_str());
      FuzzCheck(false);
    }
  }
  return 0;
}
