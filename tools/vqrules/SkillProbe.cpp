/*
 * Prints skill numbers for a throwaway player built from the options. SkillProbeCommand parses the
 * arguments, loads the data tables, lets SkillProbeLines gather the whole text in a string,
 * unloads the tables and only then writes to standard output. SkillProbeLines builds a new
 * ProbeUnit for each pair of skill and level, so nothing one pair does to its unit, such as moving
 * its seed, reaches the next. A refusal is therefore reported before any line is printed.
 */
#include "SkillProbe.h"

#include <cstdio>

#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "DataHost.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "tools/ToolArgs.h"

namespace vqrules {

namespace {

// Bounds --level and both ends of --levels. The error texts spell the 1000 out, so they change
// with it.
constexpr i32 kMaxProbeLevel = 1000;

// A player of the class with fixed attributes, holding the skill at the
// level, its seed from the option; freed with its pool.
struct ProbeUnit {
  // Stays null for the client side; the allocations below are then given a null pool and the
  // destructor has no pool to destroy.
  PoolSystem* pool = nullptr;
  Unit* unit = nullptr;
  ProbeUnit(const SkillProbeOptions& o, i32 skill, i32 level) {
    if (o.server) PoolSystemCreate(&pool, "SkillProbe", 262144, 0);
    unit = UnitAlloc(pool, UNIT_PLAYER, __FILE__, __LINE__);
    unit->dwUnitId = 1;
    unit->dwClassId = o.playerClass;
    SeedInit(&unit->tSeed, o.seed);
    StatsAllocUnitList(unit, 0, nullptr, nullptr, __FILE__, __LINE__);
    // Pairs of stat id and value. The shifted entries are stored scaled by 256, so stat 6 receives
    // 50 << 8 = 12800. Changing a value can change the printed numbers.
    const i32 stats[][2] = {{0, 30}, {1, 20}, {2, 25}, {3, 40}, {12, 10}, {6, 50 << 8}, {8, 40 << 8}, {21, 3}, {22, 9}};
    for (const auto& s : stats) StatsSetUnitStat(unit, s[0], s[1], 0);
    INVENTORYAlloc(pool, unit);
    unit->pSkills = SkillsAllocList(pool, __FILE__, __LINE__);
    // A level of 0 or below is not put on the unit, yet the queries still ask for it, so --level 0
    // shows what the rules answer for a skill the player was not given.
    if (level >= 1) SkillsSetLevel(unit, skill, level, 0, 0, 0);
  }
  ~ProbeUnit() {
    // The order matters: the skill list and inventory hang off the unit and go before it, and the
    // pool goes last because the server side's parts were allocated from it.
    SkillsFreeList(unit);
    if (unit->pInventory) INVENTORYFree(unit->pInventory);
    UnitFree(unit, __FILE__, __LINE__);
    if (pool) PoolSystemDestroy(pool);
  }
  // The destructor frees raw pointers, so a copy would free them twice.
  ProbeUnit(const ProbeUnit&) = delete;
  ProbeUnit& operator=(const ProbeUnit&) = delete;
};

void Line(std::string* out, i32 skill, i32 level, const char* name, i32 value) {
  char b[96];
  std::snprintf(b, sizeof b, "%d %d %s %d\n", skill, level, name, value);
  *out += b;
}

bool ParseLevels(const std::string& text, i32* a, i32* b) {
  // Splits at the first "..": "-2..3" gives -2 and 3. Equal ends pass, a reversed range such as
  // "3..1" does not, and *a and *b are written only on success.
  const std::size_t dots = text.find("..");
  if (dots == std::string::npos) return false;
  long long x = 0, y = 0;
  if (!toolargs::Number(text.substr(0, dots), -kMaxProbeLevel, kMaxProbeLevel, &x) ||
      !toolargs::Number(text.substr(dots + 2), -kMaxProbeLevel, kMaxProbeLevel, &y) || y < x)
    return false;
  *a = static_cast<i32>(x);
  *b = static_cast<i32>(y);
  return true;
}

}  // namespace

bool SkillProbeLines(const SkillProbeOptions& o, std::string* out, std::string* why) {
  const i32 count = sgtDataTables.nNumSkills;
  if (o.skill >= count) {
    *why = "no skill " + std::to_string(o.skill) + " (the table holds " + std::to_string(count) + ")";
    return false;
  }
  // A negative skill means the whole table, rows 0 to count - 1; with an empty table the loop runs
  // zero times and the call succeeds with no text.
  const i32 first = o.skill < 0 ? 0 : o.skill, last = o.skill < 0 ? count - 1 : o.skill;
  for (i32 id = first; id <= last; ++id) {
    for (i32 level = o.firstLevel; level <= o.lastLevel; ++level) {
      ProbeUnit p(o, id, level);
      Unit* u = p.unit;
      for (i32 code = 0; code <= SKILL_CALC_MAX_CODE; ++code) {
        char b[64];
        std::snprintf(b, sizeof b, "%d %d %d %d\n", id, level, code, SkillsGetParamByCode(u, code, id, level));
        *out += b;
      }
      Line(out, id, level, "min", SkillsGetMinDamage(u, id, level, 1));
      Line(out, id, level, "max", SkillsGetMaxDamage(u, id, level, 1));
      Line(out, id, level, "emin", SkillsGetElementalMinDamage(u, id, level, 0));
      Line(out, id, level, "emax", SkillsGetElementalMaxDamage(u, id, level, 0));
      Line(out, id, level, "elen", SkillsGetElementalLength(u, id, level, 0));
      Line(out, id, level, "mana", SkillsGetManaCost(id, level));
      Line(out, id, level, "tohit", SkillsGetToHit(u, id, level));
    }
  }
  return true;
}

int SkillProbeCommand(const std::string& dir, const std::vector<std::string>& args) {
  auto fail = [](const std::string& why) { return toolargs::Fail("vqrules", why + " (vqrules --help)"); };
  SkillProbeOptions o;
  bool all = false, one = false, level = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    long long v = 0;
    const bool more = i + 1 < args.size();
    if (args[i] == "--all") {
      all = true;
    } else if (args[i] == "--skill" && more) {
      // The bound here is the fixed MAX_SKILLS; a row within it but past the loaded table is
      // refused later by SkillProbeLines, once the count is known.
      if (!toolargs::Number(args[++i], 0, MAX_SKILLS, &v)) return fail("skill: --skill takes a skill row");
      o.skill = static_cast<i32>(v);
      one = true;
    } else if (args[i] == "--level" && more) {
      if (level || !toolargs::Number(args[++i], -kMaxProbeLevel, kMaxProbeLevel, &v))
        return fail("skill: one --level or --levels, a level of -1000 to 1000");
      o.firstLevel = o.lastLevel = static_cast<i32>(v);
      level = true;
    } else if (args[i] == "--levels" && more) {
      if (level || !ParseLevels(args[++i], &o.firstLevel, &o.lastLevel))
        return fail("skill: one --level or --levels, --levels A..B with -1000 <= A <= B <= 1000");
      level = true;
    } else if (args[i] == "--class" && more) {
      if (!toolargs::Number(args[++i], 0, NUM_PLAYER_CLASSES - 1, &v)) return fail("skill: --class takes 0 to 6");
      o.playerClass = static_cast<i32>(v);
    } else if (args[i] == "--side" && more) {
      const std::string side = args[++i];
      if (side != "server" && side != "client") return fail("skill: --side takes server or client");
      o.server = side == "server";
    } else if (args[i] == "--seed" && more) {
      if (!toolargs::Number(args[++i], 0, 0xFFFFFFFFll, &v)) return fail("skill: --seed takes a number");
      o.seed = static_cast<u32>(v);
    } else {
      return fail("skill: unknown option " + args[i]);
    }
  }
  // Equal flags mean both were given or neither was, and both cases are refused.
  if (all == one) return fail("skill: give --skill ID or --all");
  LogSetPrefix("VqRules");
  std::string why, text;
  if (!vqdata::DataHostStartWithTables(dir, "vqrules", &why)) return fail(why);
  const bool ok = SkillProbeLines(o, &text, &why);
  vqdata::DataHostStopWithTables();
  if (!ok) return toolargs::Fail("vqrules", "refused: " + why);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}

}  // namespace vqrules
