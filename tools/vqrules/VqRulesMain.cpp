// vqrules: probes the shared unit rules over the sample data.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Corbel/Src/LogManager.h"
#include "CompositProbe.h"
#include "DataHost.h"
#include "AnimProbe.h"
#include "AppearanceProbe.h"
#include "CombatProbe.h"
#include "InventoryProbe.h"
#include "PriceProbe.h"
#include "ItemGenProbe.h"
#include "ItemStreamProbe.h"
#include "RulesProbe.h"
#include "SetProbe.h"
#include "TextListProbe.h"
#include "SkillProbe.h"
#include "SearchProbe.h"
#include "tools/ToolArgs.h"
#include "tools/ToolRoot.h"

namespace {

// Goes to standard error when no argument is given and through toolargs::Help when help is asked
// for. The ranges and defaults quoted in it are plain text, so a changed limit in an option parser
// has to be changed here by hand as well.
const char kUsage[] =
    "usage: vqrules seed LOW HIGH [--steps N | --roll N]\n"
    "       vqrules textlist [--import HEX] [--add ID[:KIND],...] [--remove ID]\n"
    "                        [--sort] [--export]\n"
    "       vqrules muldiv A B C\n"
    "       vqrules DATADIR SUBCOMMAND [options]\n"
    "Probes the shared unit rules. DATADIR is a folder made by \"vqdata make\";\n"
    "its first run compiles the tables' twins there.\n"
    "\n"
    "  seed LOW HIGH [--steps N]   a \"low high\" line after each of N steps (1)\n"
    "  seed LOW HIGH --roll N      a roll in 0..N-1, then \"low high\"\n"
    "  textlist ...                a text list: the flat form HEX (34 bytes as\n"
    "                              printed) imported, ids added (kind 0 unless\n"
    "                              given) and removed, sorted; prints the ids\n"
    "                              front to back, or with --export the flat\n"
    "                              form as 34 hex bytes\n"
    "  muldiv A B C                A * B / C of signed 32-bit numbers as the\n"
    "                              rules take it (0 for C = 0)\n"
    "  DATADIR stats-soak [--seed N] [--ops N] [--check] [--dump FILE]\n"
    "                              random stat-list trees of players, monsters\n"
    "                              and items; --check compares every unit's\n"
    "                              totals with a rebuilt tree after each step\n"
    "  DATADIR record-bytes [--quest FILE [--normalise]] [--waypoint FILE]\n"
    "                              the stored forms of fresh quest and waypoint\n"
    "                              records, or of the buffers in the files\n"
    "  DATADIR place [--owner player|monster|chest] [--layout ROW] --item WxH\n"
    "              [--grid ROWS] [--at X,Y]\n"
    "                              where page 0 takes an item of that size:\n"
    "                              \"X Y\", or \"none\"; with --at, \"X Y\" when it\n"
    "                              is placed there, else \"refused\". ROWS fill the\n"
    "                              page first: rows of '.' and '#' joined by '/'\n"
    "  DATADIR equip [--class N] [--locL CODE ...] [--item CODE] --location L\n"
    "                              the equip test's code (0-7) for a player with\n"
    "                              strength and dexterity 100 at level 99\n"
    "  DATADIR inv-soak [--seed N] [--ops N] [--check]\n"
    "                              random inventory operations; --check checks\n"
    "                              every inventory after each step\n"
    "  DATADIR item-encode --code C [--quality Q] [--identified] [--mode M]\n"
    "              [--x X] [--y Y] [--message] [--version V] [--durability D]\n"
    "              [--layout F] --out FILE\n"
    "                              the record of an item of code C (save form\n"
    "                              unless --message; V its own version field; D\n"
    "                              the durability of armour and weapons), with\n"
    "                              --layout as format version F (72-96) stored\n"
    "                              it (quality 1-3, no sockets or stat lists)\n"
    "  DATADIR item-encode --random DIR [--seed S] [--count N]\n"
    "                              N random items' records in both forms\n"
    "  DATADIR item-encode --broken DIR\n"
    "                              damaged records the reader refuses\n"
    "  DATADIR item-decode FILE [--message] [--version V]\n"
    "                              \"name value\" lines of the item the record\n"
    "                              holds, read as data of format version V (96;\n"
    "                              72 is the oldest read); \"refused\" and exit 1\n"
    "                              when it is refused\n"
    "  DATADIR item-roundtrip [--seed S] [--count N]\n"
    "                              random items of every row written, read into\n"
    "                              new units and written again byte for byte\n"
    "  DATADIR animname [--type T] [--class N] [--mode M] [--locL CODE ...]\n"
    "              [--wield L] [--path]\n"
    "                              \"CODE NUMBER NAME\": the weapon class, its\n"
    "                              number and the animation name (with --path\n"
    "                              the composite file's path) of a fresh unit of\n"
    "                              type T (0 player, 1 monster, 2 object) holding\n"
    "                              the items, the one at L wielded; exit 1 when\n"
    "                              it forms no name\n"
    "  DATADIR anim-soak [--seed S] [--units N] [--ticks T] [--dump FILE]\n"
    "                              units changing modes and advancing their\n"
    "                              animations; FILE gets each tick's digest of\n"
    "                              modes, frames, events and sequence positions\n"
    "  DATADIR price --item CODE [--quality Q] [--identified] [--ethereal]\n"
    "              [--quantity N] [--flag F] [--npc CLASS] [--difficulty D]\n"
    "              [--quest Q.B] [--level L] [--reduce R] --mode M\n"
    "                              the price of a new item of CODE (quality 2,\n"
    "                              quantity 1) in mode M (0 buy, 1 sell, 2 gamble,\n"
    "                              3 repair) for a player of level L (1) with\n"
    "                              price reduction R (0) and quest bit Q.B, at\n"
    "                              the NPC of monster class CLASS (-1: none)\n"
    "  DATADIR price-soak [--seed S] [--count N] [--check]\n"
    "                              N random items priced in every mode; --check\n"
    "                              checks each price's range and that the\n"
    "                              client's copy prices alike\n"
    "  DATADIR item-gen --seed S --count N [--version V] [--side server|client]\n"
    "              [--dump F]\n"
    "                              N random items of every quality with their\n"
    "                              affixes, sockets and rune words; counts on\n"
    "                              standard output, F gets every item's stats\n"
    "  DATADIR set-soak [--seed S] [--ops N] [--check]\n"
    "                              set items put on, taken off, broken, mended\n"
    "                              and swapped on a player; --check checks the\n"
    "                              partner and bonus lists and the totals after\n"
    "                              each step\n"
    "  DATADIR skill (--skill ID | --all) [--level L | --levels A..B] [--class C]\n"
    "              [--side server|client] [--seed S]\n"
    "                              \"SKILL LEVEL CODE VALUE\" for the formula codes\n"
    "                              0..72, then \"SKILL LEVEL NAME VALUE\" for min,\n"
    "                              max, emin, emax (no element bonus), elen, mana\n"
    "                              and tohit of a player of class C (0) holding\n"
    "                              the skill at the level (1), seeded with S (1)\n"
    "  DATADIR find-soak [--seed S] [--layouts N] [--check] [--dump FILE]\n"
    "                              random units in a 3 x 3 block of rooms on\n"
    "                              level 21 and on the town level 1; unit\n"
    "                              searches, distances and line tests against\n"
    "                              brute-force models; --check exits 1 on the\n"
    "                              first disagreement; FILE gets a line per layout\n"
    "  DATADIR appearance [--seed S] [--units N] [--dump FILE]\n"
    "                              N random players of every class and monsters\n"
    "                              put on random kit items; per unit its weapon\n"
    "                              class, the graphics and colours arrays in hex\n"
    "                              and each worn item's code, component and\n"
    "                              colour byte (to FILE with --dump)\n"
    "  DATADIR colormap ITEMSPEC [--state S] [--inventory]\n"
    "                              the colour byte and the map (table, colour) an\n"
    "                              item is drawn with, on a unit in state S and\n"
    "                              in the inventory when asked; ITEMSPEC is\n"
    "                              CODE[,q=QUALITY][,f=ROW][,p=PREFIX][,s=SUFFIX]\n"
    "                              [,a=AUTOMATIC][,g=GEM] (affixes by table id)\n"
    "\n"
    "Exit status 0 when done, 1 for bad arguments or refused input\n"
    "(\"vqrules: refused: why\" on standard error), 255 when a check of the\n"
    "program failed.\n";

// For bad arguments and failed set-up: the message ends with a pointer to the help text. The
// result is the exit status, so callers return it directly.
int Fail(const std::string& why) { return toolargs::Fail("vqrules", why + " (vqrules --help)"); }
// For input that was understood but turned down. It carries the "refused: " mark that the usage
// text promises, and no help pointer.
int Refuse(const std::string& why) { return toolargs::Fail("vqrules", "refused: " + why); }

using toolargs::Number;

// Works from the two seed words alone, with no data folder. Without an option it takes one step,
// because n starts at 1 and roll at false. When --steps and --roll are both given or repeated, the
// last one decides both the mode and n.
int Seed(const std::vector<std::string>& args) {
  if (args.size() < 2) return Fail("seed needs LOW and HIGH");
  long long low = 0, high = 0, n = 1;
  if (!Number(args[0], 0, 0xFFFFFFFFll, &low) || !Number(args[1], 0, 0xFFFFFFFFll, &high))
    return Fail("seed: LOW and HIGH are 32-bit unsigned numbers");
  bool roll = false;
  for (std::size_t i = 2; i < args.size(); ++i) {
    if ((args[i] == "--steps" || args[i] == "--roll") && i + 1 < args.size()) {
      roll = args[i] == "--roll";
      // The range depends on the option just read: --roll takes a signed 32-bit number, zero and
      // negatives included, while --steps takes 0 to 10000000. ++i has already moved on to the
      // value, which is why the error names args[i - 1].
      if (!Number(args[++i], roll ? -0x80000000ll : 0, roll ? 0x7FFFFFFFll : 10000000ll, &n))
        return Fail("seed: " + args[i - 1] + " takes a number");
    } else {
      return Fail("seed: unknown option " + args[i]);
    }
  }
  // The checks above kept low and high within 32 unsigned bits and n within 32 signed bits, so
  // these casts lose nothing.
  std::string out = roll ? vqrules::SeedRollLines(static_cast<u32>(low), static_cast<u32>(high), static_cast<i32>(n))
                         : vqrules::SeedSteps(static_cast<u32>(low), static_cast<u32>(high), static_cast<i32>(n));
  std::fputs(out.c_str(), stdout);
  return 0;
}

// Replaces *bytes with the file's contents, read in binary so that no byte is translated. False
// means the file could not be opened, and *bytes is then left as it was; an empty file gives true
// and no bytes.
bool ReadFile(const std::string& path, std::vector<u8>* bytes) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  bytes->assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return true;
}

// Prints the stored forms of fresh records when no file is named, otherwise the lines of the named
// files, quest before waypoint whatever order the options came in. It takes no folder and loads no
// tables.
int RecordBytes(const std::vector<std::string>& args) {
  std::string quest, waypoint;
  bool normalise = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--quest" && i + 1 < args.size()) {
      quest = args[++i];
    } else if (args[i] == "--waypoint" && i + 1 < args.size()) {
      waypoint = args[++i];
    } else if (args[i] == "--normalise") {
      // Only the quest buffer is affected; with --waypoint alone, or with no file, the flag is
      // accepted and changes nothing.
      normalise = true;
    } else {
      return Fail("record-bytes: unknown option " + args[i]);
    }
  }
  if (quest.empty() && waypoint.empty()) {
    std::fputs(vqrules::FreshRecordLines().c_str(), stdout);
    return 0;
  }
  // Lines are gathered in out and printed at the end, so when the waypoint file is refused the
  // quest line is not printed either.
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

// Parses the stats-soak options and runs the soak with the tables loaded. It loads and unloads
// them itself because WithTables prints its text on standard output, while this text is meant for
// the dump file and is dropped when --dump is absent.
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
  // Resolved against the current folder before the data host starts, so a change of working folder
  // after this point cannot move the dump.
  if (!dump.empty()) dump = std::filesystem::absolute(dump, ec).string();
  LogSetPrefix("VqRules");
  std::string why;
  if (!vqdata::DataHostStartWithTables(dir, "vqrules", &why)) return Fail(why);
  std::string text;
  bool ok = vqrules::StatsSoak(o, &text, &why);
  // Comes before the test of ok so that the tables are released on both outcomes. text and why are
  // local strings and stay valid after it.
  vqdata::DataHostStopWithTables();
  if (!ok) {
    std::fprintf(stderr, "vqrules: stats-soak: %s\n", why.c_str());
    return 1;
  }
  // Reached only when the soak passed, so a failed run leaves an existing dump file untouched.
  if (!dump.empty()) {
    std::ofstream f(dump, std::ios::binary);
    f << text;
    // A file that fails to open leaves the stream in a failed state and the insertion then does
    // nothing, so this one test catches a failed open too.
    if (!f) return Fail("cannot write " + dump);
  }
  return 0;
}

// Runs fn with the tables of dir loaded.
template <typename Fn>
int WithTables(const std::string& dir, const char* command, Fn fn) {
  // fn is called with two string pointers, out and why, and returns true with the text to print in
  // out, or false with the reason in why. command only labels the error line. The callers parse
  // their arguments before coming here, so a mistyped option is reported without loading the
  // tables.
  LogSetPrefix("VqRules");
  std::string why;
  if (!vqdata::DataHostStartWithTables(dir, "vqrules", &why)) return Fail(why);
  std::string out;
  const bool ok = fn(&out, &why);
  vqdata::DataHostStopWithTables();
  if (!ok) {
    std::fprintf(stderr, "vqrules: %s: %s\n", command, why.c_str());
    return 1;
  }
  // Printed only after success; anything fn put into out before failing is dropped.
  std::fputs(out.c_str(), stdout);
  return 0;
}

// Reads two numbers of 0 to 255 around the first separator: "2x3" with 'x' gives 2 and 3. Without
// a separator it is false and neither output is written; when only the second number is bad, *a
// may already be set, so use the values only on true.
bool Pair(const std::string& text, char sep, long long* a, long long* b) {
  const std::size_t at = text.find(sep);
  return at != std::string::npos && Number(text.substr(0, at), 0, 255, a) && Number(text.substr(at + 1), 0, 255, b);
}

// Checks the form of the options, while PlaceLine does the placing once the tables are loaded. A
// repeated option replaces its earlier value.
int Place(const std::string& dir, const std::vector<std::string>& args) {
  vqrules::PlaceOptions o;
  bool sized = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    long long a = 0, b = 0;
    const bool more = i + 1 < args.size();
    if (args[i] == "--owner" && more) {
      o.owner = args[++i];
      if (o.owner != "player" && o.owner != "monster" && o.owner != "chest")
        return Fail("place: --owner is player, monster or chest");
    } else if (args[i] == "--layout" && more) {
      if (!Number(args[++i], 0, 15, &a)) return Fail("place: --layout takes a row 0-15");
      o.layout = static_cast<i32>(a);
    } else if (args[i] == "--item" && more) {
      // Pair lets 0 through, which suits a position but not a size, so "0x2" is refused here.
      if (!Pair(args[++i], 'x', &a, &b) || a < 1 || b < 1) return Fail("place: --item takes WxH");
      o.width = static_cast<i32>(a), o.height = static_cast<i32>(b), sized = true;
    } else if (args[i] == "--at" && more) {
      if (!Pair(args[++i], ',', &a, &b)) return Fail("place: --at takes X,Y");
      o.at = true, o.x = static_cast<i32>(a), o.y = static_cast<i32>(b);
    } else if (args[i] == "--grid" && more) {
      const std::string rows = args[++i];
      // A second --grid starts over instead of adding rows.
      o.grid.clear();
      std::size_t start = 0;
      // The step at k == rows.size() closes the last row, which has no '/' after it: "..#/.#."
      // gives "..#" at k = 3 and ".#." at k = 7. Row lengths and characters are not looked at
      // here.
      for (std::size_t k = 0; k <= rows.size(); ++k)
        if (k == rows.size() || rows[k] == '/') {
          o.grid.push_back(rows.substr(start, k - start));
          start = k + 1;
        }
    } else {
      return Fail("place: unknown option " + args[i]);
    }
  }
  if (!sized) return Fail("place needs --item WxH");
  // The newline is added here, once PlaceLine has succeeded. Capturing o by reference works
  // because WithTables calls the lambda before it returns.
  return WithTables(dir, "place", [&](std::string* out, std::string* why) {
    if (!vqrules::PlaceLine(o, out, why)) return false;
    *out += "\n";
    return true;
  });
}

// Collects a player class, worn items by body location, the item to test and the target location.
// Item codes are passed on as typed; EquipLine gets them with the tables loaded.
int Equip(const std::string& dir, const std::vector<std::string>& args) {
  vqrules::EquipOptions o;
  bool located = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    long long a = 0;
    const bool more = i + 1 < args.size();
    if (args[i] == "--class" && more) {
      if (!Number(args[++i], 0, 6, &a)) return Fail("equip: --class takes 0-6");
      o.classId = static_cast<i32>(a);
    } else if (args[i] == "--item" && more) {
      o.item = args[++i];
    } else if (args[i] == "--location" && more) {
      if (!Number(args[++i], 0, 12, &a)) return Fail("equip: --location takes 0-12");
      o.location = static_cast<i32>(a);
      // Location 0 is a valid value, so a flag and not the number records that the option was
      // given.
      located = true;
    } else if (args[i].rfind("--loc", 0) == 0 && more && Number(args[i].substr(5), 1, 12, &a)) {
      // The digits after "--loc" are the body location: "--loc4 CODE" puts CODE into o.body[4].
      // The prefix is tested first, so substr(5) never starts past the end of the text, and Number
      // holds the index to 1 to 12. "--location" with a value is taken by the branch above.
      o.body[a] = args[++i];
    } else {
      return Fail("equip: unknown option " + args[i]);
    }
  }
  if (!located) return Fail("equip needs --location L");
  return WithTables(dir, "equip", [&](std::string* out, std::string* why) {
    if (!vqrules::EquipLine(o, out, why)) return false;
    *out += "\n";
    return true;
  });
}

// Success prints nothing: the lambda ignores the output string and WithTables then writes an empty
// text. A failure comes back through why and ends up on standard error with the label inv-soak.
int InvSoak(const std::string& dir, const std::vector<std::string>& args) {
  vqrules::InvSoakOptions o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    long long v = 0;
    if (args[i] == "--seed" && i + 1 < args.size()) {
      if (!Number(args[++i], 0, 0xFFFFFFFFll, &v)) return Fail("inv-soak: --seed takes a number");
      o.seed = static_cast<u32>(v);
    } else if (args[i] == "--ops" && i + 1 < args.size()) {
      if (!Number(args[++i], 0, 100000000ll, &v)) return Fail("inv-soak: --ops takes a number");
      o.ops = static_cast<i32>(v);
    } else if (args[i] == "--check") {
      o.check = true;
    } else {
      return Fail("inv-soak: unknown option " + args[i]);
    }
  }
  return WithTables(dir, "inv-soak",
                    [&](std::string*, std::string* why) { return vqrules::InventorySoak(o, why); });
}

}  // namespace

// Dispatches on the first argument for the commands that need no data, and on the second for the
// rest, where the first is the data folder. Each branch returns the exit status of its command.
int main(int argc, char** argv) {
  toolroot::UseTemporaryRoot("vqrules");
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  // Asked with the full argument list before any dispatch, so when it matches, no subcommand runs
  // and no data folder is needed.
  if (toolargs::WantsHelp(args)) return toolargs::Help(kUsage);
  // The names seed, textlist and muldiv are compared before the folder test, so a data folder
  // called "seed" has to be written "./seed".
  if (args[0] == "seed") return Seed(std::vector<std::string>(args.begin() + 1, args.end()));
  if (args[0] == "textlist") return vqrules::TextListCommand(std::vector<std::string>(args.begin() + 1, args.end()));
  if (args[0] == "muldiv") {
    std::string out, why;
    if (!vqrules::MulDivLine(std::vector<std::string>(args.begin() + 1, args.end()), &out, &why)) return Fail(why);
    std::fputs(out.c_str(), stdout);
    return 0;
  }
  // From here on the first argument is a folder and the second a subcommand. This check also makes
  // args[1] and begin() + 2 below valid.
  if (args.size() < 2) return Fail("no subcommand after " + args[0]);
  const std::string dir = args[0], command = args[1];
  std::vector<std::string> rest(args.begin() + 2, args.end());
  std::error_code ec;
  // The error_code form does not throw: a missing path, or one that cannot be examined, gives
  // false and ends in the same message.
  if (!std::filesystem::is_directory(dir, ec)) return Fail("no folder " + dir);
  // The one folder command that is not handed dir, yet the folder must exist for it to be reached.
  if (command == "record-bytes") return RecordBytes(rest);
  if (command == "stats-soak") return Soak(dir, rest);
  if (command == "place") return Place(dir, rest);
  if (command == "equip") return Equip(dir, rest);
  if (command == "inv-soak") return InvSoak(dir, rest);
  // One function serves three subcommands, so the name goes along to tell them apart. The price
  // and appearance pairs below are handled the same way.
  if (command == "item-encode" || command == "item-decode" || command == "item-roundtrip")
    return vqrules::ItemStreamCommand(dir, command, rest);
  if (command == "animname") {
    vqrules::AnimNameOptions o;
    std::string why;
    // The subcommand name is put in front of the parser's reason here, so the message reads like
    // those of the other commands.
    if (!vqrules::ParseAnimNameArgs(rest, &o, &why)) return Fail("animname: " + why);
    return WithTables(dir, "animname", [&](std::string* out, std::string* w) { return vqrules::AnimNameLine(o, out, w); });
  }
  if (command == "anim-soak") return vqrules::AnimSoakCommand(dir, rest);
  if (command == "price" || command == "price-soak") return vqrules::PriceCommand(dir, command, rest);
  if (command == "item-gen") return vqrules::ItemGenCommand(dir, rest);
  if (command == "set-soak") return vqrules::SetSoakCommand(dir, rest);
  if (command == "skill") return vqrules::SkillProbeCommand(dir, rest);
  if (command == "find-soak") return vqrules::FindSoakCommand(dir, rest);
  if (command == "appearance" || command == "colormap") return vqrules::AppearanceCommand(dir, command, rest);
  return Fail("unknown subcommand \"" + command + "\"");
}
