/*
 * Builds a crowd of units from one seed, then on each tick gives some of them a new mode, advances
 * every unit's animation one step and folds the results into a hash line. Unit types, classes, the
 * units' own seeds and the mode choices are all drawn from one shared stream, so one roll added,
 * dropped or moved changes everything after it in the dump. The command wrapper parses its
 * options, loads the data tables, runs the soak and unloads the tables before it reports a failure
 * or writes the dump.
 */
#include "AnimProbe.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "Corbel/Src/LogManager.h"
#include "DataHost.h"
#include "VqCommon/DATATBLS/AnimData.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitAnim.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/Units.h"
#include "tools/ToolArgs.h"

namespace vqrules {

namespace {

// The kit's monster class whose modes 10 and 11 have one frame and none.
constexpr i32 kEdgeClass = 8;
constexpr u32 kOneFrameMode = 10;
constexpr u32 kNoFrameMode = 11;
constexpr i32 kSequenceSkill = 38;  // a player sequence
constexpr i32 kMonsterSequenceSkill = 5;  // the skeleton's sequence slot
// The last ticks hold the edge monsters in their edge modes.
constexpr i32 kEdgeTicks = 16;

// Owns the units and the object records they point at, so that the early returns of AnimSoak free
// them too.
struct Soak {
  std::vector<Unit*> units;
  std::vector<std::unique_ptr<ObjectData>> objects;
  ~Soak() {
    for (Unit* u : units) {
      // The record belongs to the objects vector, which is destroyed only after this body; the
      // pointer is cleared so that UnitFree is not handed memory the unit does not own.
      if (u->eType == UNIT_OBJECT) u->uTypeData = nullptr;
      if (u->eType == UNIT_PLAYER || u->eType == UNIT_MONSTER || u->eType == UNIT_MISSILE) {
        PathFree(nullptr, static_cast<UnitPath*>(u->hPath));
        u->hPath = nullptr;
      }
      UnitFree(u, __FILE__, __LINE__);
    }
  }
};

// One FNV-1a step, taken over a whole 64-bit value instead of a byte. Because of the multiply the
// order of the calls counts, so reordering them changes the hashes in the dump.
u64 Mix(u64 h, u64 v) {
  h ^= v;
  return h * 0x100000001B3ull;
}

// The modes a unit of the type may be put in.
u32 ModeCount(u32 type) {
  switch (type) {
    case UNIT_PLAYER: return NUM_PLAYER_MODES;
    case UNIT_MONSTER: return NUM_MONSTER_MODES_TABLE;
    case UNIT_OBJECT: return NUM_OBJECT_MODES_ANIM;
    default: return 1;
  }
}

// The attribute makes the compiler check each call's arguments against its format string.
void Line(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Line(std::string* out, const char* format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  // Cuts a line at 255 characters; a longer one would lose its newline and run into the next.
  std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  *out += buffer;
}

}  // namespace

bool AnimSoak(const AnimSoakOptions& o, std::string* dump, std::string* why) {
  dump->clear();
  // The edge units are found as size - 2 and size - 1 further down, which would wrap around with
  // fewer than two units.
  if (o.units < 2) {
    *why = "the soak needs at least 2 units (the one- and no-frame monsters)";
    return false;
  }
  SeedRecord seed;
  SeedInitDefault(&seed);
  SeedInit(&seed, o.seed);
  Soak soak;
  const i32 objectRows = DataTablesGetObjectsCount();
  const i32 missileRows = sgtDataTables.nNumMissiles;
  const i32 monsterClasses[] = {0, 1, 2, 4, 6, 9, 16, 17, kEdgeClass};
  for (i32 i = 0; i < o.units; ++i) {
    // The last two units are the edge monsters.
    const bool edge = i >= o.units - 2;
    // The edge units take no roll for type or class. With 200 units, indexes 0 to 197 are rolled
    // and 198 and 199 are fixed.
    u32 type = edge ? UNIT_MONSTER : SeedRoll(&seed, 4);
    i32 cls = 0;
    if (type == UNIT_PLAYER) cls = static_cast<i32>(SeedRoll(&seed, 7));
    // The bound of 8 leaves out the ninth entry, kEdgeClass, which is kept for the two edge units.
    if (type == UNIT_MONSTER) cls = edge ? kEdgeClass : monsterClasses[SeedRoll(&seed, 8)];
    if (type == UNIT_OBJECT) cls = objectRows > 0 ? static_cast<i32>(SeedRoll(&seed, objectRows)) : 0;
    if (type == UNIT_MISSILE) cls = missileRows > 0 ? static_cast<i32>(SeedRoll(&seed, missileRows)) : 0;
    Unit* u = UnitAlloc(nullptr, type, __FILE__, __LINE__);
    // Stored at once, so that a return further down still frees the unit.
    soak.units.push_back(u);
    u->dwUnitId = static_cast<u32>(i + 1);
    u->dwClassId = cls;
    // The unit's own seed comes from the shared stream, so it repeats from run to run as well.
    SeedInit(&u->tSeed, SeedRoll(&seed, 0x7FFFFFFF));
    StatsAllocUnitList(u, 0, nullptr, nullptr, __FILE__, __LINE__);
    StatsSetUnitStat(u, 67, 100, 0);
    StatsSetUnitStat(u, 68, 100, 0);
    StatsSetUnitStat(u, 69, 100, 0);
    if (type == UNIT_OBJECT) {
      // Each record has its own allocation, so the address in uTypeData stays valid while the
      // vector grows.
      soak.objects.emplace_back(std::make_unique<ObjectData>());
      std::memset(soak.objects.back().get(), 0, sizeof(ObjectData));
      soak.objects.back()->pObjectTxt = DataTablesGetObjectsRecord(cls);
      if (!soak.objects.back()->pObjectTxt) {
        *why = "objects row " + std::to_string(cls) + " missing";
        return false;
      }
      u->uTypeData = soak.objects.back().get();
    } else {
      // Fifty units to a row, each at a place of its own: index 120 gets 40 and 22.
      PathCreate(nullptr, nullptr, 20 + i % 50, 20 + i / 50, u, 0);
    }
    if (type == UNIT_PLAYER || type == UNIT_MONSTER) {
      u->pSkills = SkillsAllocList(nullptr, __FILE__, __LINE__);
      if (type == UNIT_PLAYER) SkillsInitPlayerSkills(u);
      UnitSetUsedSkill(u, SkillsAddSkill(u, type == UNIT_PLAYER ? kSequenceSkill : kMonsterSequenceSkill));
    }
    u->dwMode = 0xFFFFFFFF;  // every unit starts a mode below
    UnitSetMode(u, type == UNIT_OBJECT || type == UNIT_MISSILE ? 0 : 1);
  }

  u64 sequenceTicks = 0, events = 0;
  for (i32 t = 0; t < o.ticks; ++t) {
    // With 500 ticks this holds from tick 484 to 499; with 16 or fewer it holds from the first
    // tick.
    const bool edgeTime = t >= o.ticks - kEdgeTicks;
    u64 h = 0xCBF29CE484222325ull;
    u32 tickEvents = 0, inSequence = 0;
    for (std::size_t i = 0; i < soak.units.size(); ++i) {
      Unit* u = soak.units[i];
      const bool edge = i + 2 >= soak.units.size();
      if (edge && edgeTime) {
        // The second last unit gets the one-frame mode and the last one the no-frame mode; the
        // check after the loop relies on this order.
        UnitSetMode(u, i + 2 == soak.units.size() ? kOneFrameMode : kNoFrameMode);
      } else if (u->eType != UNIT_MISSILE && (SeedRoll(&seed, 97) == 0 || UnitIsAnimFinished(u))) {
        // A sequence mode now and then, else any mode of the type.
        u32 mode = SeedRoll(&seed, static_cast<i32>(ModeCount(u->eType)));
        // The roll is made for objects too, though their mode stays as it was.
        if (SeedRoll(&seed, 5) == 0) mode = u->eType == UNIT_PLAYER ? PLRMODE_SEQUENCE : u->eType == UNIT_MONSTER ? 14 : mode;
        // Keeps the edge units out of their edge modes until the last ticks: a 10 or 11 rolled
        // earlier becomes 1.
        if (edge && (mode == kOneFrameMode || mode == kNoFrameMode)) mode = 1;
        UnitSetMode(u, mode);
      }
      UnitAdvanceAnimation(u);
      // With a count of 8, frame 7 passes and frame 8 fails. The upper bound is not applied to a
      // unit in a sequence or one with no frames; a negative frame fails in any case.
      if (u->nAnimFrame < 0 || (u->nFrameCount > 0 && !u->hAnimSequence && u->nAnimFrame >= u->nFrameCount)) {
        *why = "unit " + std::to_string(i + 1) + " at frame " + std::to_string(u->nAnimFrame) + " of " +
               std::to_string(u->nFrameCount) + " on tick " + std::to_string(t);
        return false;
      }
      tickEvents += u->nAnimEvent != 0;
      inSequence += u->hAnimSequence != nullptr;
      h = Mix(h, u->dwMode);
      h = Mix(h, UnitGetAnimOrSeqMode(u));
      h = Mix(h, static_cast<u32>(u->nAnimFrame));
      h = Mix(h, static_cast<u32>(u->nFrameCount));
      h = Mix(h, u->nAnimEvent);
      h = Mix(h, static_cast<u32>(u->nSeqFrame));
      // The cast to an unsigned type of the same width keeps a negative value from being
      // sign-extended to 64 bits: a rate of -1 is mixed in as 65535.
      h = Mix(h, static_cast<u16>(u->nAnimRate));
    }
    events += tickEvents;
    sequenceTicks += inSequence;
    Line(dump, "tick %d events %u sequences %u state %016llx\n", t, tickEvents, inSequence,
         static_cast<unsigned long long>(h));
  }
  // The tick lines hold only totals and a hash, so these lines show which units differ at the end
  // of two runs. A seq of -1/-1 means that the unit is in no sequence.
  for (std::size_t i = 0; i < soak.units.size(); ++i) {
    Unit* u = soak.units[i];
    Line(dump, "unit %zu type %u class %d mode %u shown %u frame %d count %d rate %d event %u seq %d/%d\n", i + 1,
         u->eType, u->dwClassId, u->dwMode, UnitGetAnimOrSeqMode(u), u->nAnimFrame, u->nFrameCount, u->nAnimRate,
         u->nAnimEvent, u->hAnimSequence ? u->nSeqFrame : -1, u->hAnimSequence ? u->nSeqLength : -1);
  }
  const Unit* one = soak.units[soak.units.size() - 2];
  const Unit* none = soak.units[soak.units.size() - 1];
  // The last tick of any run is an edge tick, so both units must now show their edge records. A
  // run of 0 ticks never set those modes and skips the check.
  if (o.ticks > 0 && (!one->pAnimData || one->pAnimData->dwFrames != 1 || !none->pAnimData ||
                      none->pAnimData->dwFrames != 0)) {
    *why = "the kit lacks the one- and no-frame records of monster class " + std::to_string(kEdgeClass);
    return false;
  }
  Line(dump, "one-frame unit %zu frames %u; no-frame unit %zu frames %u\n", soak.units.size() - 1,
       one->pAnimData ? one->pAnimData->dwFrames : 0u, soak.units.size(),
       none->pAnimData ? none->pAnimData->dwFrames : 0u);
  Line(dump, "events %llu sequence ticks %llu\n", static_cast<unsigned long long>(events),
       static_cast<unsigned long long>(sequenceTicks));
  return true;
}

int AnimSoakCommand(const std::string& dir, const std::vector<std::string>& args) {
  auto fail = [](const std::string& why) { return toolargs::Fail("vqrules", why + " (vqrules --help)"); };
  auto number = [](const std::string& text, long long low, long long high, long long* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // The whole text must be a number, so "12x" is refused. A value too large for strtoll comes
    // back as the type's limit, which lies outside the ranges used here.
    if (*end || v < low || v > high) return false;
    *out = v;
    return true;
  };
  AnimSoakOptions o;
  std::string dumpPath;
  for (std::size_t i = 0; i < args.size(); ++i) {
    long long v = 0;
    // An option given last without its value matches no branch and is reported as unknown.
    const bool more = i + 1 < args.size();
    if (args[i] == "--seed" && more) {
      if (!number(args[++i], 0, 0xFFFFFFFFll, &v)) return fail("anim-soak: --seed takes a number");
      o.seed = static_cast<u32>(v);
    } else if (args[i] == "--units" && more) {
      if (!number(args[++i], 2, 1000000, &v)) return fail("anim-soak: --units takes 2 to 1000000");
      o.units = static_cast<i32>(v);
    } else if (args[i] == "--ticks" && more) {
      if (!number(args[++i], 0, 10000000, &v)) return fail("anim-soak: --ticks takes 0 to 10000000");
      o.ticks = static_cast<i32>(v);
    } else if (args[i] == "--dump" && more) {
      dumpPath = args[++i];
    } else {
      return fail("anim-soak: unknown option " + args[i]);
    }
  }
  std::error_code ec;
  if (!dumpPath.empty()) dumpPath = std::filesystem::absolute(dumpPath, ec).string();
  LogSetPrefix("VqRules");
  std::string why, text;
  if (!vqdata::DataHostStartWithTables(dir, "vqrules", &why)) return fail(why);
  const bool ok = AnimSoak(o, &text, &why);
  // Runs after success and failure alike. The soak's units are already freed by then, since they
  // are local to AnimSoak.
  vqdata::DataHostStopWithTables();
  if (!ok) {
    std::fprintf(stderr, "vqrules: anim-soak: %s\n", why.c_str());
    return 1;
  }
  // Without --dump the text is dropped and only the exit status tells the result.
  if (!dumpPath.empty()) {
    std::ofstream f(dumpPath, std::ios::binary);
    f << text;
    if (!f) return fail("cannot write " + dumpPath);
  }
  return 0;
}

}  // namespace vqrules
