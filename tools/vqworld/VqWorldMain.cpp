// vqworld: builds acts and their environments over the sample data and
// prints them as canonical text.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Corbel/Src/LogManager.h"
#include "DataHost.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "WorldDump.h"
#include "media/VqCMPTileCache.h"
#include "tools/ToolArgs.h"
#include "tools/ToolRoot.h"

namespace {

const char kUsage[] =
    "usage: vqworld DATADIR SUBCOMMAND [options]\n"
    "Builds acts over the sample data. DATADIR is a folder made by \"vqdata make\".\n"
    "\n"
    "  DATADIR act --act A (--seed S | --seeds FIRST-LAST) [--side server|client]\n"
    "                      creates act A (0-4) for each seed and prints its\n"
    "                      act, generator, filler floor and environment lines\n"
    "  DATADIR env --act A --ticks N [--seed S]\n"
    "                      runs N server ticks of act A's environment and prints\n"
    "                      \"tick T phase P code C angle X degree D\" for every\n"
    "                      tick that reports a change\n"
    "\n"
    "Exit status 0 when done, 1 for bad arguments or refused input (the reason\n"
    "on standard error), 255 when the program stops on a broken check (the log\n"
    "says why; VQ_LOG_TO_STDERR=1 shows it on standard error).\n";

const char kActUsage[] =
    "usage: vqworld DATADIR act --act A (--seed S | --seeds FIRST-LAST) [--side server|client]\n"
    "Creates act A (0-4) once per seed and prints, per seed:\n"
    "  act A seed S side SIDE town T\n"
    "  drlg seedbase B tombs T1 T2 coin C\n"
    "  filler O M U            (or \"filler none\" for acts 3 and 4)\n"
    "  env phase P code C angle X intensity I rgb R G B cycle T\n"
    "A server act (the default) keeps its town level; a client act none.\n";

const char kEnvUsage[] =
    "usage: vqworld DATADIR env --act A --ticks N [--seed S]\n"
    "Creates server act A (seed S, default 1) and runs N server ticks of its\n"
    "environment, printing \"tick T phase P code C angle X degree D\" on every\n"
    "tick that reports a change.\n";

int Fail(const std::string& why) { return toolargs::Fail("vqworld", why + " (vqworld --help)"); }

bool Number(const std::string& text, long long low, long long high, long long* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  long long v = std::strtoll(text.c_str(), &end, 10);
  if (*end || v < low || v > high) return false;
  *out = v;
  return true;
}

struct Options {
  long long act = -1;
  long long first = -1, last = -1;
  long long ticks = -1;
  bool client = false;
};

// Parses the options both subcommands share; false with the reason.
bool Parse(const std::string& command, const std::vector<std::string>& args, Options* o, std::string* why) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool more = i + 1 < args.size();
    if (a == "--act" && more) {
      if (!Number(args[++i], 0, 4, &o->act)) return *why = "--act takes 0-4", false;
    } else if (a == "--seed" && more) {
      if (!Number(args[++i], 0, 0xFFFFFFFFll, &o->first)) return *why = "--seed takes a 32-bit number", false;
      o->last = o->first;
    } else if (a == "--seeds" && more && command == "act") {
      const std::string& range = args[++i];
      const size_t dash = range.find('-');
      if (dash == std::string::npos || !Number(range.substr(0, dash), 0, 0xFFFFFFFFll, &o->first) ||
          !Number(range.substr(dash + 1), 0, 0xFFFFFFFFll, &o->last) || o->last < o->first)
        return *why = "--seeds takes FIRST-LAST", false;
    } else if (a == "--side" && more && command == "act") {
      const std::string& side = args[++i];
      if (side != "server" && side != "client") return *why = "--side takes server or client", false;
      o->client = side == "client";
    } else if (a == "--ticks" && more && command == "env") {
      if (!Number(args[++i], 0, 100000000ll, &o->ticks)) return *why = "--ticks takes 0-100000000", false;
    } else {
      return *why = command + ": unknown option " + a, false;
    }
  }
  if (o->act < 0) return *why = command + " needs --act A", false;
  if (command == "act" && o->first < 0) return *why = "act needs --seed S or --seeds FIRST-LAST", false;
  if (command == "env" && o->ticks < 0) return *why = "env needs --ticks N", false;
  return true;
}

int Run(const std::string& dir, const std::string& command, const Options& o) {
  LogSetPrefix("VqWorld");
  std::string why;
  if (!vqdata::DataHostStart(dir, "vqworld", &why)) return Fail(why);
  const u8 actNo = static_cast<u8>(o.act);
  if (command == "act") {
    for (long long s = o.first; s <= o.last; ++s) {
      const u32 seed = static_cast<u32>(s);
      WorldAct* act = ActCreate(actNo, seed, o.client ? 1 : 0, nullptr, 0, nullptr,
                                o.client ? 0 : DungeonGetTownLevelId(actNo), nullptr, nullptr);
      const std::string text = vqworld::DumpAct(act);
      std::fwrite(text.data(), 1, text.size(), stdout);
      ActFree(act);
    }
  } else {
    WorldAct* act = ActCreate(actNo, o.first < 0 ? 1 : static_cast<u32>(o.first), 0, nullptr, 0, nullptr,
                              DungeonGetTownLevelId(actNo), nullptr, nullptr);
    const std::string text = vqworld::RunEnvTicks(act, static_cast<i32>(o.ticks));
    std::fwrite(text.data(), 1, text.size(), stdout);
    ActFree(act);
  }
  std::fflush(stdout);
  VqCMPTileProjectFreeAll();
  vqdata::DataHostStop();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  toolroot::UseTemporaryRoot("vqworld");
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  if (args.size() >= 2 && toolargs::WantsHelp(args)) {
    if (args[1] == "act") return toolargs::Help(kActUsage);
    if (args[1] == "env") return toolargs::Help(kEnvUsage);
  }
  if (toolargs::WantsHelp(args)) return toolargs::Help(kUsage);
  if (args.size() < 2) return Fail("no subcommand after " + args[0]);
  const std::string dir = args[0], command = args[1];
  if (command != "act" && command != "env") return Fail("unknown subcommand \"" + command + "\"");
  Options o;
  std::string why;
  if (!Parse(command, std::vector<std::string>(args.begin() + 2, args.end()), &o, &why)) return Fail(why);
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) return Fail("no folder " + dir);
  return Run(dir, command, o);
}
