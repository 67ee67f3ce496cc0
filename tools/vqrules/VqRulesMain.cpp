// vqrules: probes the shared unit rules over the sample data.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Corbel/Src/LogManager.h"
#include "DataHost.h"
#include "RulesProbe.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "tools/ToolArgs.h"
#include "tools/ToolRoot.h"

namespace {

const char kUsage[] =
    "usage: vqrules seed LOW HIGH [--steps N | --roll N]\n"
    "       vqrules DATADIR SUBCOMMAND [options]\n"
    "Probes the shared unit rules. DATADIR is a folder made by \"vqdata make\";\n"
    "its first run compiles the tables' twins there.\n"
    "\n"
    "  seed LOW HIGH [--steps N]   a \"low high\" line after each of N steps (1)\n"
    "  seed LOW HIGH --roll N      a roll in 0..N-1, then \"low high\"\n"
    "  DATADIR stats-soak [--seed N] [--ops N] [--check] [--dump FILE]\n"
    "                              random stat-list trees of players, monsters\n"
    "                              and items; --check compares every unit's\n"
    "                              totals with a rebuilt tree after each step\n"
    "  DATADIR record-bytes [--quest FILE [--normalise]] [--waypoint FILE]\n"
    "                              the stored forms of fresh quest and waypoint\n"
    "                              records, or of the buffers in the files\n"
    "\n"
    "Exit status 0 when done, 1 for bad arguments or refused input\n"
    "(\"vqrules: refused: why\" on standard error), 255 when a check of the\n"
    "program failed.\n";

int Fail(const std::string& why) { return toolargs::Fail("vqrules", why + " (vqrules --help)"); }
int Refuse(const std::string& why) { return toolargs::Fail("vqrules", "refused: " + why); }

bool Number(const std::string& text, long long low, long long high, long long* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  long long v = std::strtoll(text.c_str(), &end, 10);
  if (*end || v < low || v > high) return false;
  *out = v;
  return true;
}

int Seed(const std::vector<std::string>& args) {
  if (args.size() < 2) return Fail("seed needs LOW and HIGH");
  long long low = 0, high = 0, n = 1;
  if (!Number(args[0], 0, 0xFFFFFFFFll, &low) || !Number(args[1], 0, 0xFFFFFFFFll, &high))
    return Fail("seed: LOW and HIGH are 32-bit unsigned numbers");
  bool roll = false;
  for (std::size_t i = 2; i < args.size(); ++i) {
    if ((args[i] == "--steps" || args[i] == "--roll") && i + 1 < args.size()) {
      roll = args[i] == "--roll";
      if (!Number(args[++i], roll ? -0x80000000ll : 0, roll ? 0x7FFFFFFFll : 10000000ll, &n))
        return Fail("seed: " + args[i - 1] + " takes a number");
    } else {
      return Fail("seed: unknown option " + args[i]);
    }
  }
  std::string out = roll ? vqrules::SeedRollLines(static_cast<u32>(low), static_cast<u32>(high), static_cast<i32>(n))
                         : vqrules::SeedSteps(static_cast<u32>(low), static_cast<u32>(high), static_cast<i32>(n));
  std::fputs(out.c_str(), stdout);
  return 0;
}

bool ReadFile(const std::string& path, std::vector<u8>* bytes) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  bytes->assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return true;
}

int RecordBytes(const std::vector<std::string>& args) {
  std::string quest, waypoint;
  bool normalise = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--quest" && i + 1 < args.size()) {
      quest = args[++i];
    } else if (args[i] == "--waypoint" && i + 1 < args.size()) {
      waypoint = args[++i];
    } else if (args[i] == "--normalise") {
      normalise = true;
    } else {
      return Fail("record-bytes: unknown option " + args[i]);
    }
  }
  if (quest.empty() && waypoint.empty()) {
    std::fputs(vqrules::FreshRecordLines().c_str(), stdout);
    return 0;
  }
  std::string out, line, why;
  std::vector<u8> bytes;
  if (!quest.empty()) {
    if (!ReadFile(quest, &bytes)) return Refuse("cannot read " + quest);
    if (!vqrules::QuestBufferLine(bytes, normalise, &line, &why)) return Refuse(quest + ": " + why);
    out += line;
  }
  if (!waypoint.empty()) {
    if (!ReadFile(waypoint, &bytes)) return Refuse("cannot read " + waypoint);
    if (!vqrules::WaypointBufferLine(bytes, &line, &why)) return Refuse(waypoint + ": " + why);
    out += line;
  }
  std::fputs(out.c_str(), stdout);
  return 0;
}

int Soak(const std::string& dir, const std::vector<std::string>& args) {
  vqrules::SoakOptions o;
  std::string dump;
  for (std::size_t i = 0; i < args.size(); ++i) {
    long long v = 0;
    if (args[i] == "--seed" && i + 1 < args.size()) {
      if (!Number(args[++i], 0, 0xFFFFFFFFll, &v)) return Fail("stats-soak: --seed takes a number");
      o.seed = static_cast<u32>(v);
    } else if (args[i] == "--ops" && i + 1 < args.size()) {
      if (!Number(args[++i], 0, 100000000ll, &v)) return Fail("stats-soak: --ops takes a number");
      o.ops = static_cast<i32>(v);
    } else if (args[i] == "--check") {
      o.check = true;
    } else if (args[i] == "--dump" && i + 1 < args.size()) {
      dump = args[++i];
    } else {
      return Fail("stats-soak: unknown option " + args[i]);
    }
  }
  std::error_code ec;
  if (!dump.empty()) dump = std::filesystem::absolute(dump, ec).string();
  LogSetPrefix("VqRules");
  std::string why;
  if (!vqdata::DataHostStart(dir, "vqrules", &why)) return Fail(why);
  DataTablesSetBinOnly(vqdata::DataHostNeedsCompile(".") ? 0 : 1);
  DataTablesLoadAll(nullptr, 0, 0);
  std::string text;
  bool ok = vqrules::StatsSoak(o, &text, &why);
  DataTablesFreeAll();
  vqdata::DataHostStop();
  if (!ok) {
    std::fprintf(stderr, "vqrules: stats-soak: %s\n", why.c_str());
    return 1;
  }
  if (!dump.empty()) {
    std::ofstream f(dump, std::ios::binary);
    f << text;
    if (!f) return Fail("cannot write " + dump);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  toolroot::UseTemporaryRoot("vqrules");
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  if (toolargs::WantsHelp(args)) return toolargs::Help(kUsage);
  if (args[0] == "seed") return Seed(std::vector<std::string>(args.begin() + 1, args.end()));
  if (args.size() < 2) return Fail("no subcommand after " + args[0]);
  const std::string dir = args[0], command = args[1];
  std::vector<std::string> rest(args.begin() + 2, args.end());
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) return Fail("no folder " + dir);
  if (command == "record-bytes") return RecordBytes(rest);
  if (command == "stats-soak") return Soak(dir, rest);
  return Fail("unknown subcommand \"" + command + "\"");
}
