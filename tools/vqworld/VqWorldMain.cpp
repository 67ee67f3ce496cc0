// vqworld: builds acts and their environments over the sample data and
// prints them as canonical text.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Corbel/Src/LogManager.h"
#include "ActivateProbe.h"
#include "DataHost.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "WorldDump.h"
#include "WorldGen.h"
#include "WorldWalk.h"
#include "media/VqCMPTileCache.h"
#include "tools/ToolArgs.h"
#include "tools/ToolRoot.h"

namespace {

// Printed to standard error when there are no arguments at all, and through Help when --help names
// no known subcommand. The subcommand list and the ranges here repeat what main and the parsers
// accept, so a new option or limit has to be changed in both places.
const char kUsage[] =
    "usage: vqworld DATADIR SUBCOMMAND [options]\n"
    "Builds acts over the sample data. DATADIR is a folder made by \"vqdata make\".\n"
    "\n"
    "  DATADIR act --act A (--seed S | --seeds FIRST-LAST) [--side server|client]\n"
    "                      creates act A (0-4) for each seed and prints its\n"
    "                      act, generator, filler floor and environment lines\n"
    "  DATADIR act --act A (--seed S | --seeds FIRST-LAST) --check\n"
    "                      walks act A's surface levels from its town per seed\n"
    "  DATADIR env --act A --ticks N [--seed S]\n"
    "                      runs N server ticks of act A's environment and prints\n"
    "                      \"tick T phase P code C angle X degree D\" for every\n"
    "                      tick that reports a change\n"
    "  DATADIR activate --test-grid WxH [--level L] [--seed S] [--side server|client]\n"
    "                      --script FILE --dump FILE\n"
    "                      runs activation script lines on a test grid and\n"
    "                      dumps every room's references after each line\n"
    "  DATADIR layout --act A (--seed S | --seeds FIRST-LAST) [--check]\n"
    "                      lays out act A's levels and prints or checks them\n"
    "  DATADIR gen --level L --seed S [--side server|client] [--order list|reverse|random:N]\n"
    "              [--rebuild] [--dump FILE] [--anim-steps N] [--map FILE] [--png FILE]\n"
    "                      builds level L, activates its rooms, dumps it and draws it\n"
    "  DATADIR gen --level L (--seed S | --seeds FIRST-LAST) --check\n"
    "                      checks level L's rooms, exits, crossings, outdoor cells,\n"
    "                      stairs and town warps per seed\n"
    "  DATADIR walk --level L --seed S [--side server|client] --from entry|X,Y --to X,Y\n"
    "               [--unit player|monster[:CLASS]] [--type T] [--frames N]\n"
    "                      walks a unit on level L to a square, printing its\n"
    "                      square every frame\n"
    "  DATADIR path --level L --seed S --type T --pairs N [--unit player|monster[:CLASS]]\n"
    "               [--budget N] --check\n"
    "                      walks N seeded pairs of squares and checks where the\n"
    "                      units stood, the search work and the maps afterwards\n"
    "\n"
    "Exit status 0 when done, 1 for bad arguments or refused input (the reason\n"
    "on standard error), 2 when a check finds a fault, 255 when the program\n"
    "stops on a broken check (the log says why; VQ_LOG_TO_STDERR=1 shows it on\n"
    "standard error).\n";

// Shown for "act --help". The 0-4 range, the need for a seed and the default side are enforced by
// Parse. Exit status 2 comes from ActCheckRun, which Run hands on unchanged.
const char kActUsage[] =
    "usage: vqworld DATADIR act --act A (--seed S | --seeds FIRST-LAST) [--side server|client]\n"
    "Creates act A (0-4) once per seed and prints, per seed:\n"
    "  act A seed S side SIDE town T\n"
    "  drlg seedbase B tombs T1 T2 coin C\n"
    "  filler O M U            (or \"filler none\" for acts 3 and 4)\n"
    "  env phase P code C angle X intensity I rgb R G B cycle T\n"
    "A server act (the default) keeps its town level; a client act none.\n"
    "\n"
    "usage: vqworld DATADIR act --act A (--seed S | --seeds FIRST-LAST) --check\n"
    "Creates server act A once per seed, builds every surface level its layout\n"
    "placed (the outdoor levels and the preset levels among them) where the\n"
    "layout put it, and walks them as one plane of squares: a player stands\n"
    "where the square and its four neighbours are free, and steps to the four\n"
    "neighbours. The walk starts at the town's entry (and at the entry of a\n"
    "surface level a warp of the layout leads to). It prints per seed\n"
    "  act A seed S levels N pockets P closed-exits E\n"
    "N the levels built; P the areas of a player's squares, in the levels\n"
    "joined to the town, that the walk does not reach; E the exits of every\n"
    "outdoor level's exit list (\"out\" of vqworld layout; but between two\n"
    "jungle levels, which touch where the jungle's layout may not join them)\n"
    "across whose shared side no player's square has one beside it. A level is\n"
    "joined to the town\n"
    "through exit lists (either level's naming the other) and warps of the\n"
    "layout; the others (placed apart, reached another way) are built for\n"
    "their exits only. Standard error names the first pocket and the first\n"
    "closed exit. Exit status 2 when a seed has a pocket, a closed exit or a\n"
    "joined level without an entry.\n";

// The default seed 1 is not stored in Options: Run puts it in when no --seed was given.
const char kEnvUsage[] =
    "usage: vqworld DATADIR env --act A --ticks N [--seed S]\n"
    "Creates server act A (seed S, default 1) and runs N server ticks of its\n"
    "environment, printing \"tick T phase P code C angle X degree D\" on every\n"
    "tick that reports a change.\n";

// The defaults (level 3, seed 1, server) live in ActivateOptions and the 1-64 limit in
// ParseActivate; keep this text in step with them. The count K takes in just the lines that
// RunActivate keeps, so blank lines and # lines do not raise it.
const char kActivateUsage[] =
    "usage: vqworld DATADIR activate --test-grid WxH [--level L] [--seed S] [--side server|client]\n"
    "                               --script FILE --dump FILE\n"
    "Makes a test grid of W x H rooms (1-64 each way) as level L (default 3) of\n"
    "an act of seed S (default 1) on the side (default server), with no room\n"
    "built, and runs the script's lines, one a line (blank lines and lines\n"
    "starting with # are skipped):\n"
    "  move C R      the player's level-0 reference moves to room column C, row R\n"
    "  leave         the player's reference goes\n"
    "  hold C R      a level-1 reference on the room unless it holds one\n"
    "  release C R   drops the room's level-1 reference when it holds one\n"
    "  prebuild N    N pre-build ticks\n"
    "  untile        removes every game room the act may untile (a client grid,\n"
    "                which releases rooms itself, ignores it)\n"
    "  idle N        N idle-level release checks\n"
    "The dump gets, after the set-up (\"step 0 setup\") and after each line K:\n"
    "  step K LINE\n"
    "  level rooms N players P delay D\n"
    "  counts built B released R\n"
    "  room C R status S refs A B C D built 0|1 game 0|1 stamp X   (row by row)\n"
    "A refused line stops the run with its number; the dump holds the steps before.\n";

// Adds the help hint to the reason. The result is the process's exit status, so callers return it
// directly or, when they still have things to stop, keep it in a status variable.
int Fail(const std::string& why) { return toolargs::Fail("vqworld", why + " (vqworld --help)"); }

using toolargs::Number;

// Holds the options of "act" and "env". A value of -1 means not given, which no accepted value can
// be, as the accepted ranges start at 0. The wide type leaves room for that mark beside every
// 32-bit seed.
struct Options {
  long long act = -1;
  // An inclusive range of seeds; --seed S stores S in both, so Run needs just one loop.
  long long first = -1, last = -1;
  long long ticks = -1;
  bool client = false;
  bool check = false;
};

// Parses the options both subcommands share; false with the reason.
bool Parse(const std::string& command, const std::vector<std::string>& args, Options* o, std::string* why) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An option that takes a value is matched only if another argument follows. As the last
    // argument it falls through to the "unknown option" branch, so args[++i] never reads past the
    // end.
    const bool more = i + 1 < args.size();
    if (a == "--act" && more) {
      // The comma expression stores the reason and then returns false; the other refusals in the
      // parsers use the same form.
      if (!Number(args[++i], 0, 4, &o->act)) return *why = "--act takes 0-4", false;
    } else if (a == "--seed" && more) {
      if (!Number(args[++i], 0, 0xFFFFFFFFll, &o->first)) return *why = "--seed takes a 32-bit number", false;
      // Sets both ends, so a later --seed also replaces an earlier --seeds: "--seeds 1-9 --seed 4"
      // leaves 4 to 4.
      o->last = o->first;
    } else if (a == "--seeds" && more && command == "act") {
      const std::string& range = args[++i];
      const size_t dash = range.find('-');
      // With "5-9" the dash is at index 1, giving first 5 and last 9. The tests run left to right,
      // so the ends are compared only after both have parsed; "9-5" is refused here, and the loop
      // in Run can count upwards.
      if (dash == std::string::npos || !Number(range.substr(0, dash), 0, 0xFFFFFFFFll, &o->first) ||
          !Number(range.substr(dash + 1), 0, 0xFFFFFFFFll, &o->last) || o->last < o->first)
        return *why = "--seeds takes FIRST-LAST", false;
    } else if (a == "--side" && more && command == "act") {
      const std::string& side = args[++i];
      if (side != "server" && side != "client") return *why = "--side takes server or client", false;
      o->client = side == "client";
    } else if (a == "--check" && command == "act") {
      o->check = true;
    } else if (a == "--ticks" && more && command == "env") {
      if (!Number(args[++i], 0, 100000000ll, &o->ticks)) return *why = "--ticks takes 0-100000000", false;
    } else {
      // Options of the other subcommand land here too, since the branches above test the command:
      // "env --seeds 1-3" reports --seeds as unknown.
      return *why = command + ": unknown option " + a, false;
    }
  }
  // Required options are checked after the loop, so their order on the command line does not
  // matter. A missing seed is refused for act only, because env has a default.
  if (o->act < 0) return *why = command + " needs --act A", false;
  if (command == "act" && o->first < 0) return *why = "act needs --seed S or --seeds FIRST-LAST", false;
  if (command == "env" && o->ticks < 0) return *why = "env needs --ticks N", false;
  // Tested after the loop so that it holds whichever of --check and --side comes first.
  if (o->check && o->client) return *why = "act --check walks a server act, not --side client", false;
  return true;
}

// Options of "activate", apart from Options because level and seed have defaults here and there is
// no act number. Width and height start at -1 as the mark for a missing --test-grid.
struct ActivateOptions {
  long long width = -1, height = -1;
  long long level = 3;
  long long seed = 1;
  bool client = false;
  std::string script, dump;
};

bool ParseActivate(const std::vector<std::string>& args, ActivateOptions* o, std::string* why) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool more = i + 1 < args.size();
    if (a == "--test-grid" && more) {
      const std::string& size = args[++i];
      // "12x8" splits at index 2 into width 12 and height 8. Only a small x is looked for, so
      // "12X8" is refused.
      const size_t x = size.find('x');
      if (x == std::string::npos || !Number(size.substr(0, x), 1, 64, &o->width) ||
          !Number(size.substr(x + 1), 1, 64, &o->height))
        return *why = "--test-grid takes WxH, each 1-64", false;
    } else if (a == "--level" && more) {
      if (!Number(args[++i], 1, 1023, &o->level)) return *why = "--level takes 1-1023", false;
    } else if (a == "--seed" && more) {
      if (!Number(args[++i], 0, 0xFFFFFFFFll, &o->seed)) return *why = "--seed takes a 32-bit number", false;
    } else if (a == "--side" && more) {
      const std::string& side = args[++i];
      if (side != "server" && side != "client") return *why = "--side takes server or client", false;
      o->client = side == "client";
    } else if (a == "--script" && more) {
      o->script = args[++i];
    } else if (a == "--dump" && more) {
      o->dump = args[++i];
    } else {
      return *why = "activate: unknown option " + a, false;
    }
  }
  // Testing the width is enough: one option sets both sizes, and a height that fails to parse has
  // already returned.
  if (o->width < 0) return *why = "activate needs --test-grid WxH", false;
  // An empty file name counts as missing, the same as leaving the option out.
  if (o->script.empty() || o->dump.empty()) return *why = "activate needs --script FILE and --dump FILE", false;
  return true;
}

// Reads the whole script, then dumps the grid once after the set-up and once after each accepted
// line. Both files are opened before the data host starts, so those early returns have nothing to
// stop.
int RunActivate(const std::string& dir, const ActivateOptions& o) {
  std::ifstream in(o.script, std::ios::binary);
  if (!in) return Fail("cannot read " + o.script);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    // Binary mode keeps the carriage return of a CRLF line, which would otherwise become part of
    // the last word and of the dumped step line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Blanks in front are dropped before the # test, so an indented comment is skipped as well and
    // "  move 1 2" runs as "move 1 2". Blanks at the end stay.
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    lines.push_back(line.substr(first));
  }
  // Opening empties the dump, so this comes after the script has been read: an unreadable script
  // leaves an earlier dump untouched.
  std::ofstream out(o.dump, std::ios::binary | std::ios::trunc);
  if (!out) return Fail("cannot write " + o.dump);

  LogSetPrefix("VqWorld");
  std::string why;
  // This start without tables pairs with DataHostStop below, while Run uses the WithTables pair;
  // do not mix them. On failure the function returns without the stop calls, and the dump stays
  // empty.
  if (!vqdata::DataHostStart(dir, "vqworld", &why)) return Fail(why);
  vqworld::GridSpec spec;
  // ParseActivate has limited the sizes to 1-64, the level to 1-1023 and the seed to 32 bits, so
  // these casts lose nothing.
  spec.width = static_cast<i32>(o.width);
  spec.height = static_cast<i32>(o.height);
  spec.levelId = static_cast<i32>(o.level);
  spec.seed = static_cast<u32>(o.seed);
  spec.client = o.client ? 1 : 0;
  vqworld::ActivateRun run;
  // From here on a failure is recorded rather than returned, so that the closing steps at the end
  // run on every path.
  int status = 0;
  if (!vqworld::ActivateStart(&run, spec, &why)) {
    status = Fail(why);
  } else {
    out << vqworld::ActivateDump(run, 0, "setup");
    for (size_t k = 0; k < lines.size(); ++k) {
      if (!vqworld::ActivateLine(&run, lines[k], &why)) {
        status = Fail("script line " + std::to_string(k + 1) + ": " + why);
        // Leaves the loop, not the function: the grid still has to be stopped.
        break;
      }
      out << vqworld::ActivateDump(run, static_cast<i32>(k + 1), lines[k]);
    }
    // Reached only after a successful ActivateStart, and before the tile projects and the data
    // host go.
    vqworld::ActivateStop(&run);
  }
  // Closing flushes what is still buffered, so a write that fails only then shows in the stream
  // state tested next. An earlier failure keeps its status and is not reported over.
  out.close();
  if (!out && status == 0) status = Fail("cannot write " + o.dump);
  VqCMPTileProjectFreeAll();
  vqdata::DataHostStop();
  return status;
}

// Runs "act" and "env", the two commands that Parse handles. Parse must have accepted the options
// first: the casts and the seed loop rely on its ranges.
int Run(const std::string& dir, const std::string& command, const Options& o) {
  LogSetPrefix("VqWorld");
  std::string why;
  // The generator lays out the act's levels when the act is made: it reads the level rows.
  if (!vqdata::DataHostStartWithTables(dir, "vqworld", &why)) return Fail(why);
  const u8 actNo = static_cast<u8>(o.act);
  if (command == "act" && o.check) {
    // The check makes and frees its own act per seed. Its status, 0 or 2, is held until the same
    // two closing calls as below have run.
    const int status = vqworld::ActCheckRun(actNo, o.first, o.last);
    VqCMPTileProjectFreeAll();
    vqdata::DataHostStopWithTables();
    return status;
  }
  if (command == "act") {
    // The counter is wider than a seed on purpose: with last at 4294967295 a 32-bit counter would
    // wrap to 0 and the loop would never end.
    for (long long s = o.first; s <= o.last; ++s) {
      const u32 seed = static_cast<u32>(s);
      // A client act passes side 1 and town level 0, a server act side 0 and the act's real town
      // level.
      WorldAct* act = ActCreate(actNo, seed, o.client ? 1 : 0, nullptr, 0, nullptr,
                                o.client ? 0 : DungeonGetTownLevelId(actNo), nullptr, nullptr);
      // The text is a string of its own, taken while the act still exists. Each act is freed
      // before the next is made, so a long seed range holds one at a time.
      const std::string text = vqworld::DumpAct(act);
      std::fwrite(text.data(), 1, text.size(), stdout);
      ActFree(act);
    }
  } else {
    // Only env gets here, as main lets no other command through. Without --seed, first is still -1
    // and seed 1 is used; the side is fixed to server, and Parse refuses --side for env.
    WorldAct* act = ActCreate(actNo, o.first < 0 ? 1 : static_cast<u32>(o.first), 0, nullptr, 0, nullptr,
                              DungeonGetTownLevelId(actNo), nullptr, nullptr);
    const std::string text = vqworld::RunEnvTicks(act, static_cast<i32>(o.ticks));
    std::fwrite(text.data(), 1, text.size(), stdout);
    ActFree(act);
  }
  // Pushes the printed text out before the shared data is taken down.
  std::fflush(stdout);
  VqCMPTileProjectFreeAll();
  vqdata::DataHostStopWithTables();
  return 0;
}

}  // namespace

// Picks the subcommand and passes it the arguments after the first two. Help is answered first,
// then the subcommand's name is checked, so neither depends on the folder existing.
int main(int argc, char** argv) {
  toolroot::UseTemporaryRoot("vqworld");
  std::vector<std::string> args(argv + 1, argv + argc);
  // Calling with nothing is an error: the usage goes to standard error with status 1, unlike a
  // --help that was asked for.
  if (args.empty()) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  // Comes before any option is parsed, so "DATADIR act --help" works without --act or a seed.
  if (args.size() >= 2 && toolargs::WantsHelp(args)) {
    if (args[1] == "act") return toolargs::Help(kActUsage);
    if (args[1] == "env") return toolargs::Help(kEnvUsage);
    if (args[1] == "activate") return toolargs::Help(kActivateUsage);
    if (args[1] == "gen") return toolargs::Help(vqworld::kGenUsage);
    if (args[1] == "walk") return toolargs::Help(vqworld::kWalkUsage);
    if (args[1] == "path") return toolargs::Help(vqworld::kPathUsage);
    if (args[1] == "layout") return toolargs::Help(vqworld::kLayoutUsage);
  }
  // Catches a help request that matched no subcommand above, such as a lone --help or one beside
  // an unknown name.
  if (toolargs::WantsHelp(args)) return toolargs::Help(kUsage);
  // The list is not empty at this point, so args[0] can be named in the message.
  if (args.size() < 2) return Fail("no subcommand after " + args[0]);
  const std::string dir = args[0], command = args[1];
  // The code after the dispatch relies on this list: whatever no branch takes is treated as act or
  // env. A new subcommand needs its name here and a branch of its own below.
  if (command != "act" && command != "env" && command != "activate" && command != "gen" && command != "walk" &&
      command != "path" && command != "layout")
    return Fail("unknown subcommand \"" + command + "\"");
  std::string why;
  // With an error code, is_directory returns false for a path it cannot examine instead of
  // throwing, so the user gets the "no folder" message.
  std::error_code ec;
  // walk and path receive the folder unchecked and their options unparsed.
  if (command == "walk") return vqworld::WalkCommand(dir, std::vector<std::string>(args.begin() + 2, args.end()));
  if (command == "path") return vqworld::PathCommand(dir, std::vector<std::string>(args.begin() + 2, args.end()));
  if (command == "layout") {
    if (!std::filesystem::is_directory(dir, ec)) return Fail("no folder " + dir);
    return vqworld::LayoutCommand(dir, std::vector<std::string>(args.begin() + 2, args.end()));
  }
  if (command == "activate") {
    ActivateOptions a;
    // Options are parsed before the folder is looked at, so a bad option is the reason reported
    // when both are wrong; gen, act and env keep the same order.
    if (!ParseActivate(std::vector<std::string>(args.begin() + 2, args.end()), &a, &why)) return Fail(why);
    if (!std::filesystem::is_directory(dir, ec)) return Fail("no folder " + dir);
    return RunActivate(dir, a);
  }
  if (command == "gen") {
    vqworld::GenOptions g;
    if (!vqworld::GenParse(std::vector<std::string>(args.begin() + 2, args.end()), &g, &why)) return Fail(why);
    if (!std::filesystem::is_directory(dir, ec)) return Fail("no folder " + dir);
    return vqworld::GenRun(dir, g);
  }
  Options o;
  if (!Parse(command, std::vector<std::string>(args.begin() + 2, args.end()), &o, &why)) return Fail(why);
  if (!std::filesystem::is_directory(dir, ec)) return Fail("no folder " + dir);
  return Run(dir, command, o);
}
