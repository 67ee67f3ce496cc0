// vqsrv: drives the game server's tables with text commands and soaks them.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Corbel/Src/LogManager.h"
#include "DataHost.h"
#include "VqGame/PLAYER/PlrSave.h"
#include "VqGame/QUESTS/Quests.h"
#include "CharTool.h"
#include "DamageScript.h"
#include "MonsterScript.h"
#include "RoomsScript.h"
#include "ObjectScript.h"
#include "SkillScript.h"
#include "QuestScript.h"
#include "MissileSoak.h"
#include "EventSoak.h"
#include "SessionRun.h"
#include "SrvScript.h"
#include "UnitScript.h"
#include "ItemScript.h"
#include "NpcScript.h"
#include "PartyScript.h"
#include "OutsideHostScript.h"
#include "CubeSoak.h"
#include "WalkSoak.h"
#include "BusyGames.h"
#include "tools/ToolArgs.h"
#include "Corbel/Src/ExcelIndex.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "tools/ToolRoot.h"

namespace {

// Runs one subcommand of a command-line tool over a data folder and returns its result as the exit
// status. main checks the command name, parses the options of the script-style commands, starts
// the data host, calls one runner and stops the host. Script and RunLines feed standard input to a
// session line by line, while the soak and bench runners parse their own options after the host is
// up and print one JSON line. Relative paths must be made absolute before the host starts, because
// starting it moves the working folder. Sessions live inside their runner, so they are gone before
// the host stops.
const char kUsageHead[] =
    "usage: vqsrv DATADIR SUBCOMMAND [options]\n"
    "Drives the game server's game table, client records and outgoing blocks\n"
    "over peers without sockets (from 127.0.0.2, no address limit, bans off),\n"
    "and one game's units and timed events; the clock starts at 1000000 ms.\n"
    "DATADIR is a folder made by \"vqdata make\".\n"
    "\n"
    "  DATADIR games [--srvthreads N] [--nosave] [--savedir D]\n"
    "                    commands on standard input, one answer line each; N\n"
    "                    scheduler workers run the games (0, the default: none);\n"
    "                    --nosave: local games write no save file; --savedir: the\n"
    "                    save files' folder (default: the save folder of the root)\n"
    "      create NAME [type T] [arena FLAGS BYTE]\n"
    "                                       game ID | refused name | refused ids\n"
    "                                       (type 1 unless given)\n"
    "      frame [N]                        frame F: N steps of 40 ms, each the pump,\n"
    "                                       the frame pass and a flush after a frame;\n"
    "                                       F counts the passes that ran games\n"
    "      flush [force]                    flushed N (the games walked, 0 within 40 ms)\n"
    "      sched N                          ok: N scheduler buckets and workers (0 none)\n"
    "      shutdown                         ok: every game ended\n"
    "      connect                          conn N\n"
    "      join ID CONN NAME [class C]      ok | refused (binds the connection)\n"
    "      leave CONN, close ID             ok | refused\n"
    "      list                             game ID NAME clients K, its client CONN NAME\n"
    "                                       lines in list order, then end\n"
    "      append CONN LEN, blocks CONN     blocks U1 U2 ... | dropped\n"
    "      upload CONN TOTAL LEN            partial N | complete | refused\n"
    "      ping CONN TICK EXTRA             ping N avg A\n"
    "      tick MS                          now T\n"
    "      sweep                            closed N (connections without a record)\n"
    "      peer CONN                        open | closed\n"
    "      disconnect CONN, joinfail CONN CODE, endgame CONN,\n"
    "      listentry CONN CLIENTS NUMBER NAME   ok (sent straight to the peer)\n"
    "      sent CONN                        the peer's new messages in hex, then end\n"
    "      newchar CONN                     unit 0 ID (a new character of its class)\n"
    "      save CONN                        saved BYTES | none (the image written) |\n"
    "                                       failed (the log says why)\n"
    "      loadchar CONN FILE               ok | result R (FILE's image loaded)\n"
    "    Empty lines and lines starting with # are skipped.\n"
    ;
// Closes the help text, after the sections that the other sources supply. The exit status
// paragraph has to stay last, so the text of a new subcommand goes above it.
const char kUsageTail[] =
    "  DATADIR soak --seed S --ops N [--threads T] [--dump FILE]\n"
    "      random commands checked on a plain model; prints a JSON line with\n"
    "      ops and mismatches; --dump writes every command and answer\n"
    "  DATADIR units     one game's units on standard input (game seed 1234,\n"
    "                    act 0 made when a command first needs a room):\n"
    "      new TYPE CLASS [at X Y [in town]] [mode M] [id N]\n"
    "                      unit TYPE ID seed INIT [item ISEED] | refused; \"at\"\n"
    "                      places it in the town room holding the square (\"in\n"
    "                      town\": X Y from the town's corner), \"id\" gives a\n"
    "                      monster its id\n"
    "      find TYPE ID                   found TYPE ID CLASS MODE | none\n"
    "      remove TYPE ID                 ok | none\n"
    "      counter TYPE N                 ok (the type's last id handed out)\n"
    "      event TYPE ID ETYPE FRAME A1 A2  ok | none (FRAME -1: every frame)\n"
    "      frames N                       run F TYPE ID ETYPE A1 A2 per event run,\n"
    "                                     in run order, then frame F\n"
    "      owner TYPE ID OTYPE OID, align TYPE ID V   ok | none\n"
    "      hostile T1 I1 T2 I2, allies T1 I1 T2 I2    0 | 1 | none\n"
    "      kill KTYPE KID VTYPE VID       score ID S for each player, by id\n"
    "                                     (KTYPE 6: killed by nothing)\n"
    "      town                           town X Y W H (the town's squares)\n"
    "  DATADIR items [--difficulty D] [--classic] [--ladder]\n"
    "                    one game's items on standard input (test clock, game\n"
    "                    seed 1234; an expansion game unless --classic); an item\n"
    "                    line is \"item ID CODE q Q file F pre A,B,C suf A,B,C auto N\n"
    "                    sock N eth 0|1 ident 0|1 dur D/M qty N gold N\"\n"
    "      player CLASS [level L] [mf N]  unit 0 ID (in the town, with a client)\n"
    "      create CODE [quality Q] [level L] [seeds U I] [file N] [quantity N] [cflags F]\n"
    "                                     an item line | refused\n"
    "      show ID, copy ID, recreate ID  item lines (recreate: from its creation record)\n"
    "      record ID                      record HEX (the save form)\n"
    "      msg ID ACTION                  s2c HEX per message the action's builder appends\n"
    "      stat ID STAT VALUE PARAM       s2c HEX (the 0x3E)\n"
    "      ground ID [X Y]                expires F (default: a free square by the player)\n"
    "      frames N                       gone ID per expired item, then frame F\n"
    "      drop TC [level L] [killer ID] [players N] [quality Q] [max N] [sweep]\n"
    "                                     drop N, then an item line each (at the player);\n"
    "                                     TC a class name (in double quotes with spaces) or number;\n"
    "                                     the game holds N players (1 default) while it drops;\n"
    "                                     sweep: the items are removed once listed\n"
    "      drop ID                        the player's cursor item to the ground\n"
    "      pick ID [cursor], place ID X Y PAGE, autoplace ID PAGE, take ID,\n"
    "      swap CURSOR STORED X Y, cube ID BOX, equip ID LOC, inhand ID LOC,\n"
    "      unequip LOC, swapeq ID LOC, swaphand ID LOC, switch,\n"
    "      belt ID POS, unbelt ID, swapbelt CURSOR BELT, beltfrom ID, stack ID TARGET,\n"
    "      tome SCROLL TOME, use ID [X Y], usebelt ID [merc], useon TARGET USED,\n"
    "      identify ID, transmog ID, socket FILLER HOST, wear ID, break ID,\n"
    "      restore ID, recharge ID\n"
    "                                     the player's item modes: ok | refused out 0|1\n"
    "      corpse                         ok | refused out 0: the player's corpse takes his\n"
    "                                     items, as his death does\n"
    "      takeback                       result R: the player takes back his last corpse's items\n"
    "      skill ID                       skill ID charges N|none (the player's own)\n"
    "      msg HEX                        result R, then s2c HEX per message: a client\n"
    "                                     message through the dispatcher for the player\n"
    "      where ID                       at MODE page P x X y Y loc L flags 0xF cmd 0xC | none\n"
    "      vital STAT                     stat STAT V (the player's)\n"
    "      sent                           s2c HEX per message the player's client got\n"
    "                                     since the last sent (after his item update)\n"
    "      check                          ok | bad WHY (every held item in one place)\n"
    "      roll CODE LEVEL [mf N] [mods M R S U]  quality Q (the drop roll)\n"
    "      class LEVEL SEED               class ROW CODE (a random row by level)\n"
    "      a bad line answers \"error: WHY\"\n"
    "  DATADIR item-soak --seed S --count N\n"
    "      random items over every row, qualities 0-9, formats 2 and 101, kept seeds\n"
    "      and restore, each made again from its record and its creation record; a\n"
    "      JSON line with count, mismatches and qualities (counts of 1-9)\n"
    "  DATADIR item-mode-soak --seed S --ops N [--messages]\n"
    "      random item-mode commands of a player and every kit item (missing ids,\n"
    "      wrong modes, other kinds' ids); after each every item in one place, his\n"
    "      stats as his base and applied items give them, a refusal changing nothing;\n"
    "      --messages: each command a client message asks for goes as that message\n"
    "      through the dispatcher (a nonzero result is a refusal);\n"
    "      a JSON line with ops, refused and mismatches\n"
    "  DATADIR char new --class C --name N [--expansion] [--hardcore] [--ladder] --out F\n"
    "      a header-only new character of class 0-6\n"
    "  DATADIR char new --class C --name N --skills L1,L2,... --out F\n"
    "      a whole level-1 character whose first class skills have those levels\n"
    "  DATADIR char new --class C --name N [--act A] [--quests Q:HEX,...] [--waypoints L,...] [--expansion] --out F\n"
    "      a whole level-1 character that reached act A (0-4) with the 16 bits\n"
    "      HEX of each quest index Q (0-40) set as given and the waypoints of\n"
    "      the levels L found (of an expansion game with --expansion)\n"
    "  DATADIR char new --class C --name N [--gold G] [--items CODE,...] [--expansion] --out F\n"
    "      a whole level-1 character with the gold and the kit's items in its grid\n"
    "      (of an expansion game with --expansion)\n"
    "  DATADIR char items F     \"item CODE q Q seed S page P\" per item, then \"gold G\n"
    "      stash T\"\n"
    "  DATADIR char resum F     the image's size and checksum computed again\n"
    "  DATADIR char dump F      the header's fields, one \"name value\" line each, and\n"
    "      \"skills L1 L2 ...\" (the skill section's slots) when the image holds it\n"
    "  DATADIR char step F [--frames N] [--out G]\n"
    "      loads F as a joining client's character in a fresh game, puts it in\n"
    "      its town, runs N game frames (100) and saves it (to G); prints the\n"
    "      skill slots loaded and saved and skills-equal 1 (exit 0) or 0 (exit 2)\n"
    "  DATADIR char check F [--type T] [--expansion] [--hardcore] [--difficulty D]\n"
    "      loads F (at most 8192 bytes) in a fresh game of that kind: ok, or\n"
    "      result R code C (C the reader's code, -1 when it did not run)\n"
    "  DATADIR char fixtures DIR  good and broken images as DIR/NAME.vqs\n"
    "  DATADIR char roundtrip --seed S --count N\n"
    "      random characters written, loaded into a fresh game and written again;\n"
    "      a JSON line with count and mismatches (bytes 48-51 aside)\n"
    "      char: exit 2 for an image refused\n"
    "  DATADIR event-soak --seed S --ops N [--dump FILE]\n"
    "      random event adds, removals and frames with acting handlers checked\n"
    "      on a plain model; a JSON line with ops and mismatches\n"
    "  DATADIR missile-soak --seed S --count N\n"
    "      N missiles of random kit rows (velocity 1-12, range 5-60, aim within\n"
    "      30 squares) flown one at a time from a player in the damage room;\n"
    "      every frame's square against the line of the path's steps; a JSON\n"
    "      line with count, off_line (more than 1 square from the line),\n"
    "      wrong_end (ended elsewhere than at its range, the line's first\n"
    "      blocked square or the rooms' edge) and frames; exit 0 only at 0\n"
    "  DATADIR walk-soak --seed S --count N [--log FILE]\n"
    "      one player in the town walks by 0x01 to N random squares within 30\n"
    "      of it that the movement's search reaches (its path ends on the\n"
    "      square, or near enough for the search, beside a free square; --targets\n"
    "      is the same as --count); a JSON line with targets,\n"
    "      late (arrived later than its path's frames + 2), wrong (not on the\n"
    "      square or not standing after), history (an entry too close to or\n"
    "      too soon after the one before) and frames; --log writes the act's\n"
    "      map seed and each counted walk (start, target, end)\n"
    "  DATADIR bench --games G --players P --threads T --seconds S [--level L]\n"
    "                [--spawn CLASS:N[,CLASS:N...]]\n"
    "      G games of P players each, on the machine's clock, run by T scheduler\n"
    "      workers (0: the frame pass); with --level the players are first moved\n"
    "      from their towns to level L's entry; every 10 frames each player walks or\n"
    "      runs to a random reachable square, pings and reports its position;\n"
    "      a JSON line with games, frames, frames_per_core_second (game frames\n"
    "      per CPU second of the server's threads), min_game_fps and\n"
    "      realtime_ok (every game ran at 24.5 frames a second or more); with\n"
    "      workers the same games run by the frame pass first for as long, and\n"
    "      the line adds serial_frames_per_core_second and workers_vs_serial;\n"
    "      last monsters, the monsters in the games at the end, and\n"
    "      monster_hits, the monsters' hits landed on players\n"
    "\n"
    "Exit status 0 when done (soak, item-soak, item-mode-soak and store-soak: no mismatch, walk-soak: no fault), 1 for bad arguments or script\n"
    "lines (\"vqsrv: line N: why\"), 255 when a check of the program failed.\n";

// Joins the help text in reading order: the head ends with the games commands, the sections of the
// other sources follow, and the tail closes with the exit status. Converting the head to
// std::string first makes each + a string join; two character arrays cannot be added.
std::string Usage() {
  return std::string(kUsageHead) + vqsrv::kSessionUsage + vqsrv::kDamageUsage + vqsrv::kSkillUsage + vqsrv::kQuestUsage +
         vqsrv::kMonstersUsage + vqsrv::kRoomsUsage + vqsrv::kNpcUsage + vqsrv::kObjectsUsage + vqsrv::kPartyUsage + vqsrv::kCubeSoakUsage + vqsrv::kOutsideHostUsage + kUsageTail;
}

// Adds the pointer to the help to a reason. Most callers return the value straight out as the exit
// status; the session branch of main calls it for the message and keeps its own status.
int Fail(const std::string& why) { return toolargs::Fail("vqsrv", why + " (vqsrv --help)"); }

// Parses a whole word as a decimal number from 0 to max. On failure *out is left alone, so a
// caller's default survives a refused word; callers with a lower bound above 0 test that
// themselves.
bool Number(const std::string& text, unsigned long long max, unsigned long long* out) {
  // strtoull reads "" as 0 with nothing left over, and reads "-1" as a huge wrapped value rather
  // than an error, so both are turned away before the call.
  if (text.empty() || text[0] == '-') return false;
  char* end = nullptr;
  // Base 10 is fixed, so "010" is ten, and "0x10" stops at the x and is refused by the test of
  // *end.
  const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
  // *end is the first character not read: "12x" leaves "x" and fails. A number too large for the
  // type comes back as the type's largest value, which is above the limits used in this source (at
  // most 0xFFFFFFFF), so overflow needs no errno test.
  if (*end || v > max) return false;
  *out = v;
  // Zero passes whenever the text is valid, so callers that need at least 1 add their own test of
  // the result.
  return true;
}

// Feeds standard input to a new Session and prints its answers, stopping with status 1 at the
// first line that Run refuses; RunLines instead goes on after a bad line. The worker count comes
// before the constructor's arguments, so a session that takes arguments needs a 0 in front:
// Script<PartySession>(0, seed).
template <typename Session, typename... Args>
int Script(u32 workers = 0, Args&&... args) {
  // The session is a local, so its destructor has run by the time main stops the data host. Keep
  // it that way: a session's world stands on the tables the host loaded.
  Session session(std::forward<Args>(args)...);
  // The branch is compiled for GamesSession alone, so other session types need no StartWorkers
  // member. For them the worker count is ignored.
  if constexpr (std::is_same_v<Session, vqsrv::GamesSession>) session.StartWorkers(workers);
  std::string line, why;
  std::vector<std::string> out;
  for (u32 n = 1; std::getline(std::cin, line); ++n) {
    // getline removes the "\n" but leaves the "\r" of a script with CRLF line ends, which would
    // otherwise become part of the last word. A line holding just "\r" turns empty and is skipped
    // below.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The first character that is no blank decides, so an indented "#" is a comment as well. Run
    // still gets the line with its leading blanks.
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    // The vector is reused from line to line; emptying it keeps the answers of the last command
    // from being printed again.
    out.clear();
    if (!session.Run(line, &out, &why)) {
      // Answers already printed are pushed out before the error goes to stderr, so they come first
      // when both streams end in the same place. Whatever the refused line left in out is dropped.
      std::fflush(stdout);
      std::fprintf(stderr, "vqsrv: line %u: %s\n", n, why.c_str());
      return 1;
    }
    // One command may give no line, one line or several; they go out in the order Run added them.
    for (const std::string& s : out) std::printf("%s\n", s.c_str());
  }
  std::fflush(stdout);
  return 0;
}

// A soak's JSON line, its dump and its exit status.
int Report(const char* name, const vqsrv::SoakResult& r, const std::string& dump) {
  // The dump is written before the JSON line, so a dump that cannot be written ends the command
  // with a reason and no result line. A stream that did not open fails the write too, so the one
  // test after it covers both cases.
  if (!dump.empty()) {
    std::ofstream f(dump, std::ios::binary);
    f << r.log;
    if (!f) return Fail("cannot write " + dump);
  }
  // The casts give %llu the exact type it expects, whatever integer type the result's fields have.
  std::printf("{\"ops\": %llu, \"mismatches\": %llu}\n", static_cast<unsigned long long>(r.ops),
              static_cast<unsigned long long>(r.mismatches));
  // The first mismatch goes to stderr, which leaves standard output with the JSON line alone for a
  // program that reads it.
  if (r.mismatches) std::fprintf(stderr, "vqsrv: %s: first mismatch: %s\n", name, r.firstMismatch.c_str());
  std::fflush(stdout);
  // A mismatch gives 1 for the soaks that come through here (soak and event-soak); the item,
  // trade, cube and store soaks return 255 for the same finding.
  return r.mismatches ? 1 : 0;
}

// A soak's options: --seed and --ops (both needed), --dump, and --threads
// where the soak takes it (0 when it does not). Empty when they parse, else
// the reason.
struct SoakArgs {
  u32 seed = 0, ops = 0, threads = 1;
  std::string dump;
};
// Options may stand in any order, and a repeated one replaces the earlier value. On an error *out
// may be partly filled, so callers look at the returned reason before they use it.
std::string ParseSoakArgs(const std::string& name, const std::vector<std::string>& args, bool threads,
                          SoakArgs* out) {
  bool haveSeed = false, haveOps = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    unsigned long long v = 0;
    // An option standing last has no value, so it matches none of the branches below and ends as
    // unknown: "--ops 10 --seed" answers "unknown option --seed". The ++i in each branch steps
    // over the value, so it is not read as an option itself.
    const bool more = i + 1 < args.size();
    if (args[i] == "--seed" && more) {
      if (!Number(args[++i], 0xFFFFFFFFull, &v)) return name + ": --seed takes a number";
      out->seed = static_cast<u32>(v);
      haveSeed = true;
    } else if (args[i] == "--ops" && more) {
      // 0 is accepted here: it counts as given, and the test at the end looks at the flags rather
      // than the values.
      if (!Number(args[++i], 100000000ull, &v)) return name + ": --ops takes a number up to 100000000";
      out->ops = static_cast<u32>(v);
      haveOps = true;
    } else if (threads && args[i] == "--threads" && more) {
      // Number has no lower bound, so 0 needs its own test. When the caller passes threads as
      // false this branch is closed and --threads falls through to the unknown options.
      if (!Number(args[++i], 64, &v) || v == 0) return name + ": --threads takes 1 to 64";
      out->threads = static_cast<u32>(v);
    } else if (args[i] == "--dump" && more) {
      out->dump = args[++i];
    } else {
      return name + ": unknown option " + args[i];
    }
  }
  // The flags tell "given as 0" from "not given", since 0 is a legal seed and a legal number of
  // ops. An empty string stands for success.
  return haveSeed && haveOps ? "" : name + " needs --seed S and --ops N";
}

// Passes false for threads, so event-soak refuses --threads. The log is kept just when --dump
// named a file, as Report has no other use for it.
int EventSoak(const std::vector<std::string>& args) {
  SoakArgs a;
  const std::string why = ParseSoakArgs("event-soak", args, false, &a);
  if (!why.empty()) return Fail(why);
  vqsrv::EventSoakOptions o;
  o.seed = a.seed;
  o.ops = a.ops;
  o.keepLog = !a.dump.empty();
  return Report("event-soak", vqsrv::RunEventSoak(o), a.dump);
}

// Parses the options, runs the walks and prints the counts, with the first fault on stderr. Its
// options are read here, after the data host has started; the --log path is already absolute
// because main rewrote it beforehand.
int WalkSoak(const std::vector<std::string>& args) {
  unsigned long long seed = 0, targets = 0;
  bool haveSeed = false, haveTargets = false;
  std::string logPath;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const bool more = i + 1 < args.size();
    if (args[i] == "--seed" && more) {
      if (!Number(args[++i], 0xFFFFFFFFull, &seed)) return Fail("walk-soak: --seed takes a number");
      haveSeed = true;
    } else if ((args[i] == "--count" || args[i] == "--targets") && more) {
      // --count and --targets fill the same variable, so the later of the two wins. 0 is refused,
      // since the exit status compares the walks done with this number.
      if (!Number(args[++i], 1000000ull, &targets) || targets == 0)
        return Fail("walk-soak: --count takes 1 to 1000000");
      haveTargets = true;
    } else if (args[i] == "--log" && more) {
      logPath = args[++i];
    } else {
      return Fail("walk-soak: unknown option " + args[i]);
    }
  }
  if (!haveSeed || !haveTargets) return Fail("walk-soak needs --seed S and --count N");
  std::FILE* log = nullptr;
  // The log is opened before the soak, so a bad path ends the command before a long run. Without
  // --log the pointer stays null and is passed on as null.
  if (!logPath.empty() && !(log = std::fopen(logPath.c_str(), "w"))) return Fail("walk-soak: cannot write " + logPath);
  vqsrv::WalkSoakResult r;
  std::string why;
  const bool ran = vqsrv::RunWalkSoak(static_cast<u32>(seed), static_cast<u32>(targets), &r, &why, log);
  // The log is closed before the run's own result is looked at, so it is closed whether or not the
  // run succeeded. fclose writes out what is still buffered, so a full disk can show up here
  // first; that error is then reported ahead of why.
  if (log && std::fclose(log) != 0) return Fail("walk-soak: cannot write " + logPath);
  // False means that the soak could not do its work; faults in single walks are counted in r
  // instead. No JSON line is printed in this case.
  if (!ran) return Fail(why);
  std::printf("{\"targets\": %llu, \"late\": %llu, \"wrong\": %llu, \"history\": %llu, \"frames\": %llu}\n",
              static_cast<unsigned long long>(r.targets), static_cast<unsigned long long>(r.late),
              static_cast<unsigned long long>(r.wrong), static_cast<unsigned long long>(r.history),
              static_cast<unsigned long long>(r.frames));
  std::fflush(stdout);
  if (!r.first.empty()) std::fprintf(stderr, "vqsrv: walk-soak: first fault: %s\n", r.first.c_str());
  // Doing fewer walks than asked is a failure as well: with 100 asked and 98 done the status is 1
  // even if late, wrong and history are all 0.
  return r.late || r.wrong || r.history || r.targets < targets ? 1 : 0;
}

// Has the shape of WalkSoak without a log: seed and count are both required, the counts go to
// standard output and the first fault to stderr.
int MissileSoakCommand(const std::vector<std::string>& args) {
  unsigned long long seed = 0, count = 0;
  bool haveSeed = false, haveCount = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const bool more = i + 1 < args.size();
    if (args[i] == "--seed" && more) {
      if (!Number(args[++i], 0xFFFFFFFFull, &seed)) return Fail("missile-soak: --seed takes a number");
      haveSeed = true;
    } else if (args[i] == "--count" && more) {
      // The limit is 1000000, so the later cast to u32 loses nothing.
      if (!Number(args[++i], 1000000ull, &count) || count == 0) return Fail("missile-soak: --count takes 1 to 1000000");
      haveCount = true;
    } else {
      return Fail("missile-soak: unknown option " + args[i]);
    }
  }
  if (!haveSeed || !haveCount) return Fail("missile-soak needs --seed S and --count N");
  vqsrv::MissileSoakResult r;
  std::string why;
  // A false return is a run that could not be carried out and ends through Fail with no JSON line.
  // Missiles that flew wrong are counted in r and show in the line below.
  if (!vqsrv::RunMissileSoak(static_cast<u32>(seed), static_cast<u32>(count), &r, &why)) return Fail(why);
  std::printf("{\"count\": %llu, \"off_line\": %llu, \"wrong_end\": %llu, \"frames\": %llu}\n",
              static_cast<unsigned long long>(r.count), static_cast<unsigned long long>(r.offLine),
              static_cast<unsigned long long>(r.wrongEnd), static_cast<unsigned long long>(r.frames));
  std::fflush(stdout);
  if (!r.first.empty()) std::fprintf(stderr, "vqsrv: missile-soak: first fault: %s\n", r.first.c_str());
  // frames is there to be read and has no part in the status; one missile off its line or ended in
  // the wrong place is enough for 1.
  return r.offLine || r.wrongEnd ? 1 : 0;
}

// CLASS:N[,CLASS:N...]: each class a monstats row or its Id, N 1-64.
bool SpawnList(const std::string& text, std::vector<std::pair<i32, u32>>* out, std::string* why) {
  // at is the start of the current item. For "5:2,7:1" the comma is at 3, so the first item is
  // "5:2" and at becomes 4; the second search finds no comma, the item is "7:1", and at becomes 8,
  // past the length of 7.
  std::size_t at = 0;
  // The test is <= so that an empty last item is seen: "5:2," leaves at equal to the length, the
  // item is "" and the list is refused. With < a trailing comma would pass unnoticed.
  while (at <= text.size()) {
    // find gives npos when no comma is left; min turns that into the end of the text, which makes
    // the last item like the others and lets at move past the end.
    const std::size_t comma = std::min(text.find(',', at), text.size());
    const std::string item = text.substr(at, comma - at);
    const std::size_t colon = item.find(':');
    unsigned long long n = 0;
    // The return below uses the comma operator: the reason is stored first, and false is the value
    // returned. The parsers further down use the same form.
    if (colon == std::string::npos || !Number(item.substr(colon + 1), 64, &n) || n < 1)
      return *why = "\"" + item + "\" is not CLASS:N with N 1-64", false;
    const std::string name = item.substr(0, colon);
    // A name that reads as a number up to 65535 is taken as a row and is not looked up as an Id;
    // other text goes through the monstats index. Both ways need the loaded tables, so this can
    // run only after main has started the data host.
    unsigned long long row = 0;
    i32 cls = -1;
    if (Number(name, 0xFFFF, &row)) cls = DataTablesGetMonStatsRecord(static_cast<i32>(row)) ? static_cast<i32>(row) : -1;
    else if (sgptDataTables && sgptDataTables->pMonStatsIndex)
      cls = ExcelIndexGetIndexFromStr(sgptDataTables->pMonStatsIndex, name.c_str(), 0);
    // Catches a failed lookup of either kind, and also an index answer that has no record behind
    // it. A class that gets into the list therefore has a record.
    if (cls < 0 || !DataTablesGetMonStatsRecord(cls)) return *why = "no monster class " + name, false;
    out->push_back({cls, static_cast<u32>(n)});
    // After the last item comma is the text's length, so this goes one past it and ends the loop.
    at = comma + 1;
  }
  return !out->empty() || (*why = "no class given", false);
}

// Fills the options from a small table, runs the games (twice when there are workers) and prints
// the figures on one JSON line. Progress messages go to stderr, so standard output holds just that
// line.
int Bench(const std::vector<std::string>& args) {
  vqsrv::BusyOptions o;
  o.realClock = true;
  // Held apart because the option table writes through u32 pointers while o.level is filled by a
  // cast to i32. 0 stands for "not given", which works because the table's lower bound for --level
  // is 1.
  u32 level = 0;
  // Each row ties an option to the variable it fills and its allowed range, so a new numeric
  // option needs just a new row. The pointers lead into o and level, which have to be declared
  // before the table and outlive the loop.
  struct Opt {
    const char* name;
    u32* to;
    unsigned long long min, max;
  } opts[] = {{"--games", &o.games, 1, 4096}, {"--players", &o.players, 1, 8}, {"--threads", &o.threads, 0, 32},
              {"--seconds", &o.seconds, 1, 3600}, {"--level", &level, 1, 4095}};
  for (std::size_t i = 0; i < args.size(); ++i) {
    // Its value is a list, not a number, so it cannot be a row of the table. Several --spawn
    // options add to the same list, since SpawnList appends.
    if (args[i] == "--spawn" && i + 1 < args.size()) {
      std::string why;
      if (!SpawnList(args[++i], &o.spawn, &why)) return Fail("bench: --spawn: " + why);
      continue;
    }
    // hit stays null for an unknown name and also for a known option with no value after it, so
    // "--games" as the last word is reported as unknown.
    const Opt* hit = nullptr;
    for (const Opt& k : opts)
      if (args[i] == k.name && i + 1 < args.size()) hit = &k;
    unsigned long long v = 0;
    if (!hit) return Fail("bench: unknown option " + args[i]);
    // Number checks the upper bound alone; the row's lower bound is compared here. The message
    // names both: "--players 9" answers that it takes 1 to 8.
    if (!Number(args[++i], hit->max, &v) || v < hit->min)
      return Fail(std::string("bench: ") + hit->name + " takes " + std::to_string(hit->min) + " to " +
                  std::to_string(hit->max));
    *hit->to = static_cast<u32>(v);
  }
  // Without --level the field keeps the default of BusyOptions, and the players stay in their
  // towns.
  if (level) o.level = static_cast<i32>(level);
  vqsrv::BusyResult r, serial;
  std::string why;
  // With workers, the same games run by the frame pass first: the ratio of
  // the two figures says what the workers cost.
  if (o.threads) {
    // The copy is made after the options are parsed, so both runs have the same games, players,
    // seconds, level and spawns and differ in threads alone. That is what makes their ratio mean
    // something.
    vqsrv::BusyOptions pass = o;
    pass.threads = 0;
    std::fprintf(stderr, "vqsrv: bench: the frame pass: setting up %u games of %u players\n", o.games, o.players);
    if (!vqsrv::RunBusyGames(pass, &serial, &why)) return Fail(why);
  }
  std::fprintf(stderr, "vqsrv: bench: setting up %u games of %u players\n", o.games, o.players);
  if (!vqsrv::RunBusyGames(o, &r, &why)) return Fail(why);
  // A run that measured no CPU time gives 0 instead of a division by zero. The ratio further down
  // relies on this and tests the serial figure for 0 before it divides.
  auto perCore = [](const vqsrv::BusyResult& b) { return b.serverCpuSeconds > 0 ? b.frames / b.serverCpuSeconds : 0; };
  // A step of 40 ms makes 25 frames a second, so the limit of 24.5 leaves half a frame of slack: a
  // slowest game at 24.6 gives true, one at 24.4 gives false.
  std::printf("{\"games\": %u, \"frames\": %llu, \"frames_per_core_second\": %.1f, \"min_game_fps\": %.2f, "
              "\"realtime_ok\": %s",
              o.games, static_cast<unsigned long long>(r.frames), perCore(r), r.minGameFps,
              r.minGameFps >= 24.5 ? "true" : "false");
  // Printed only when there were workers, because serial is not filled otherwise. With 900 frames
  // per CPU second under workers and 1000 under the frame pass the ratio is 0.900; below 1 the
  // workers cost CPU time.
  if (o.threads)
    std::printf(", \"serial_frames_per_core_second\": %.1f, \"workers_vs_serial\": %.3f", perCore(serial),
                perCore(serial) > 0 ? perCore(r) / perCore(serial) : 0.0);
  std::printf(", \"monsters\": %llu, \"monster_hits\": %llu", static_cast<unsigned long long>(r.monsters),
              static_cast<unsigned long long>(r.monsterHits));
  // The key appears only when --spawn was given, so a reader of the line must not count on it.
  if (!o.spawn.empty()) std::printf(", \"spawned\": %llu", static_cast<unsigned long long>(r.spawned));
  std::printf("}\n");
  std::fflush(stdout);
  // The figures do not change the status: a run with realtime_ok false still exits 0, and a caller
  // that cares has to read the line.
  return 0;
}

// The two overloads let RunLines serve sessions whose Run returns one string as well as those
// whose Run returns a list; the compiler picks by the return type.
void PrintAnswer(const std::string& answer) { std::printf("%s\n", answer.c_str()); }
// An empty list prints nothing at all, not an empty line.
void PrintAnswer(const std::vector<std::string>& answers) {
  for (const std::string& a : answers) PrintAnswer(a);
}

// A session's commands from standard input: every line answers (some with
// several lines), a bad one with "error: WHY"; blank lines and "#" comments
// are skipped.
template <typename Session>
int RunLines(Session& session) {
  std::string line;
  // Unlike Script, no line is counted and no answer ends the loop: a bad line's "error: WHY" is an
  // answer like the others, and the next command still runs.
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    PrintAnswer(session.Run(line));
  }
  std::fflush(stdout);
  // The status is 0 even when some lines answered with an error, so a caller finds failures in the
  // output and not in the exit status.
  return 0;
}

// The session is built from options that main parsed before the data host started, and it is
// destroyed on return, before main stops the host. The runners below keep the same order.
int Damage(const vqsrv::DamageOptions& options) {
  vqsrv::DamageSession session(options);
  return RunLines(session);
}

int Skills(const vqsrv::DamageOptions& options) {
  vqsrv::SkillSession session(options);
  return RunLines(session);
}

// quests: the damage options, --type T and --debug.
struct QuestOptions {
  vqsrv::DamageOptions damage;
  // -1 stands for "not given", since 0 is a type that can be asked for. The signed 64-bit field
  // holds both that mark and the range 0-255.
  i64 type = -1;
  bool debug = false;
};

// Sets the quest debug switch, makes the session's game and then hands over to the common line
// loop.
int Quests(const QuestOptions& options) {
  // Set both ways, and before the session exists, so the switch already has its value while the
  // session sets up its game.
  QuestsSetDebug(options.debug ? 1 : 0);
  vqsrv::QuestSession session(options.damage);
  // The type is written straight into the finished game, because the session's constructor takes
  // the damage options alone. It happens before the first command is read. The parser allows
  // 0-255, so the cast to u8 keeps the value.
  if (options.type >= 0) session.World().Game()->bGameType = static_cast<u8>(options.type);
  return RunLines(session);
}

int Monsters(const vqsrv::MonsterOptions& options) {
  vqsrv::MonsterSession session(options);
  return RunLines(session);
}

// Takes the same options as monsters, which is why main fills one MonsterOptions for both
// commands.
int Rooms(const vqsrv::MonsterOptions& options) {
  vqsrv::RoomsSession session(options);
  return RunLines(session);
}

// Declared ahead because ParseMonsters and ParseQuests hand it the options they do not know. The
// default for command belongs here alone; C++ does not allow the definition below to repeat it.
bool ParseDamage(const std::vector<std::string>& args, vqsrv::DamageOptions* o, std::string* why,
                 const char* command = "damage");

// The damage options, --players and --nomonsters.
bool ParseMonsters(const std::vector<std::string>& args, vqsrv::MonsterOptions* o, std::string* why) {
  // Collects the words that are not handled here. ParseDamage then takes or refuses them, so an
  // unknown option is reported in one place.
  std::vector<std::string> rest;
  for (std::size_t i = 0; i < args.size(); ++i) {
    unsigned long long v = 0;
    if (args[i] == "--nomonsters") {
      o->noMonsters = true;
      continue;
    }
    // A --players with no value after it is passed along too, and ParseDamage then answers that it
    // is unknown.
    if (args[i] != "--players" || i + 1 >= args.size()) {
      rest.push_back(args[i]);
      continue;
    }
    // The value is consumed here and never reaches rest; otherwise ParseDamage would see a bare
    // number and refuse it.
    if (!Number(args[++i], 255, &v) || v == 0) return *why = "monsters: --players takes 1-255", false;
    o->players = static_cast<i32>(v);
  }
  // A DamageOptions of its own receives the shared options, and its three fields are copied over.
  // They are copied even when no option set them, so the defaults of DamageOptions replace those
  // of MonsterOptions.
  vqsrv::DamageOptions d;
  if (!ParseDamage(rest, &d, why, "monsters")) return false;
  o->seed = d.seed;
  o->difficulty = d.difficulty;
  o->expansion = d.expansion;
  return true;
}

// Takes --debug and --type for itself and passes the rest on to ParseDamage, which writes into
// o->damage directly.
bool ParseQuests(const std::vector<std::string>& args, QuestOptions* o, std::string* why) {
  std::vector<std::string> rest;
  for (std::size_t i = 0; i < args.size(); ++i) {
    unsigned long long v = 0;
    if (args[i] == "--debug") {
      o->debug = true;
    } else if (args[i] == "--type" && i + 1 < args.size()) {
      // 0 is allowed, in contrast to --players above, so no second test follows.
      if (!Number(args[++i], 255, &v)) return *why = "quests: --type takes 0-255", false;
      o->type = static_cast<i64>(v);
    } else {
      rest.push_back(args[i]);
    }
  }
  return ParseDamage(rest, &o->damage, why, "quests");
}

// Options that are not named keep the value already in *o, so the caller's defaults hold. After a
// failure *o may be half filled; main ends the program in that case and does not use it.
bool ParseDamage(const std::vector<std::string>& args, vqsrv::DamageOptions* o, std::string* why,
                 const char* command) {
  // A std::string, because name + "..." could not join a plain char pointer to a literal.
  const std::string name = command;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const bool more = i + 1 < args.size();
    unsigned long long v = 0;
    if (args[i] == "--seed" && more) {
      if (!Number(args[++i], 0xFFFFFFFFull, &v)) return *why = name + ": --seed takes a number", false;
      o->seed = static_cast<u32>(v);
    } else if (args[i] == "--difficulty" && more) {
      if (!Number(args[++i], 2, &v)) return *why = name + ": --difficulty takes 0-2", false;
      o->difficulty = static_cast<u32>(v);
    } else if (args[i] == "--expansion") {
      o->expansion = true;
    } else {
      return *why = name + ": unknown option " + args[i], false;
    }
  }
  return true;
}

// The one user of ParseSoakArgs that allows --threads. It leads to the same Report as event-soak,
// so the output and the exit status have the same form.
int Soak(const std::vector<std::string>& args) {
  SoakArgs a;
  const std::string why = ParseSoakArgs("soak", args, true, &a);
  if (!why.empty()) return Fail(why);
  vqsrv::SoakOptions o;
  o.seed = a.seed;
  o.ops = a.ops;
  o.threads = a.threads;
  o.keepLog = !a.dump.empty();
  return Report("soak", vqsrv::RunSoak(o), a.dump);
}

// The session's options, with its paths made absolute before the data host
// moves the working folder.
bool ParseSession(const std::vector<std::string>& args, vqsrv::SessionOptions* o, std::string* why) {
  std::error_code ec;
  // This overload of absolute does not throw. If it fails it gives an empty path, which the test
  // after the loop refuses for --script and --trace.
  auto path = [&](const std::string& p) { return std::filesystem::absolute(p, ec).string(); };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const bool more = i + 1 < args.size();
    unsigned long long v = 0;
    if (args[i] == "--script" && more) {
      o->script = path(args[++i]);
    } else if (args[i] == "--trace" && more) {
      o->trace = path(args[++i]);
    } else if (args[i] == "--level-dump" && more) {
      o->levelDump = path(args[++i]);
    } else if (args[i] == "--positions" && more) {
      o->positions = path(args[++i]);
    } else if (args[i] == "--monsters" && more) {
      o->monsters = path(args[++i]);
    } else if (args[i] == "--seed" && more) {
      // The limit is the largest i32, so the cast below cannot turn the seed negative.
      if (!Number(args[++i], 0x7FFFFFFF, &v)) return *why = "--seed takes 0 to 2147483647", false;
      o->seed = static_cast<i32>(v);
    } else if (args[i] == "--frames" && more) {
      if (!Number(args[++i], 1000000, &v) || v == 0) return *why = "--frames takes 1 to 1000000", false;
      o->frames = static_cast<u32>(v);
    } else if (args[i] == "--srvthreads" && more) {
      if (!Number(args[++i], 32, &v)) return *why = "--srvthreads takes 0 to 32", false;
      o->srvThreads = static_cast<u32>(v);
    } else if (args[i] == "--transport" && more) {
      const std::string t = args[++i];
      // The word is checked before it becomes a flag; otherwise a misspelled transport would
      // quietly mean harness.
      if (t != "harness" && t != "tcp") return *why = "--transport is harness or tcp", false;
      o->tcp = t == "tcp";
    } else {
      return *why = "session: unknown option " + args[i], false;
    }
  }
  // Tested after the loop, so the two may stand anywhere among the options. The other paths are
  // optional.
  if (o->script.empty() || o->trace.empty()) return *why = "session needs --script F and --trace T", false;
  return true;
}

int ItemSoakCommand(const std::vector<std::string>& args) {
  unsigned long long seed = 0, count = 0;
  bool haveSeed = false, haveCount = false;
  // Reads the words in pairs of option and value. A last word without a partner is not visited:
  // "--seed 5 --count" has three words, the loop sees the first pair, and the test of the odd size
  // below refuses the rest. A value out of range fails the same condition as an unknown option, so
  // both get the same message.
  for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
    if (args[i] == "--seed" && Number(args[i + 1], 0xFFFFFFFFull, &seed)) haveSeed = true;
    else if (args[i] == "--count" && Number(args[i + 1], 100000000ull, &count)) haveCount = true;
    else return Fail("item-soak takes --seed S --count N");
  }
  if (!haveSeed || !haveCount || args.size() % 2) return Fail("item-soak takes --seed S --count N");
  const vqsrv::ItemSoakResult r = vqsrv::ItemSoak(static_cast<u32>(seed), count);
  std::printf("{\"count\": %llu, \"mismatches\": %llu, \"qualities\": [", static_cast<unsigned long long>(r.count),
              static_cast<unsigned long long>(r.mismatches));
  // Starts at 1, so the first number in the list belongs to quality 1 and the slot for quality 0
  // is not shown.
  for (int q = 1; q <= 9; ++q) std::printf("%s%llu", q > 1 ? ", " : "", static_cast<unsigned long long>(r.qualities[q]));
  std::printf("]}\n");
  if (!r.firstMismatch.empty()) std::fprintf(stderr, "vqsrv: first mismatch: %s\n", r.firstMismatch.c_str());
  // 255 marks a failed check, which a caller can tell from the 1 of bad arguments.
  return r.mismatches ? 255 : 0;
}

// Parses in pairs like item-soak. The --dump path arrives absolute, since main rewrites the word
// after --dump before the data host moves the folder.
int TradeSoakCommand(const std::vector<std::string>& args) {
  unsigned long long seed = 0, ops = 0;
  bool haveSeed = false, haveOps = false;
  std::string dump;
  for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
    if (args[i] == "--seed" && Number(args[i + 1], 0xFFFFFFFFull, &seed)) haveSeed = true;
    else if (args[i] == "--ops" && Number(args[i + 1], 100000000ull, &ops)) haveOps = true;
    else if (args[i] == "--dump") dump = args[i + 1];
    else return Fail("trade-soak takes --seed S --ops N [--dump FILE]");
  }
  if (!haveSeed || !haveOps || args.size() % 2) return Fail("trade-soak takes --seed S --ops N [--dump FILE]");
  const vqsrv::TradeSoakResult r = vqsrv::PartyTradeSoak(static_cast<u32>(seed), ops);
  if (!dump.empty()) {
    std::ofstream f(dump, std::ios::binary);
    f << r.log;
  }
  std::printf("{\"ops\": %llu, \"exchanges\": %llu, \"resets\": %llu, \"mismatches\": %llu}\n",
              static_cast<unsigned long long>(r.ops), static_cast<unsigned long long>(r.exchanges),
              static_cast<unsigned long long>(r.resets), static_cast<unsigned long long>(r.mismatches));
  if (!r.firstMismatch.empty()) std::fprintf(stderr, "vqsrv: first mismatch: %s\n", r.firstMismatch.c_str());
  return r.mismatches ? 255 : 0;
}

int ItemModeSoakCommand(const std::vector<std::string>& args) {
  unsigned long long seed = 0, ops = 0;
  bool haveSeed = false, haveOps = false;
  // A copy, because the flag below is taken out of the list before the pairs are read.
  std::vector<std::string> rest = args;
  // --messages has no value and would shift the pairs after it: "--messages --seed 5 --ops 9" is
  // five words, and without the flag it is two clean pairs. One occurrence is removed; a second
  // one is refused by the pair loop or the size test.
  const auto flag = std::find(rest.begin(), rest.end(), "--messages");
  const bool messages = flag != rest.end();
  if (messages) rest.erase(flag);
  for (std::size_t i = 0; i + 1 < rest.size(); i += 2) {
    if (rest[i] == "--seed" && Number(rest[i + 1], 0xFFFFFFFFull, &seed)) haveSeed = true;
    else if (rest[i] == "--ops" && Number(rest[i + 1], 100000000ull, &ops)) haveOps = true;
    else return Fail("item-mode-soak takes --seed S --ops N [--messages]");
  }
  if (!haveSeed || !haveOps || rest.size() % 2) return Fail("item-mode-soak takes --seed S --ops N [--messages]");
  // messages chooses whether commands go to the player as client messages through the dispatcher.
  const vqsrv::ItemModeSoakResult r = vqsrv::ItemModeSoak(static_cast<u32>(seed), ops, nullptr, {}, messages);
  std::printf("{\"ops\": %llu, \"refused\": %llu, \"mismatches\": %llu}\n", static_cast<unsigned long long>(r.ops),
              static_cast<unsigned long long>(r.refused), static_cast<unsigned long long>(r.mismatches));
  if (!r.firstMismatch.empty()) std::fprintf(stderr, "vqsrv: first mismatch: %s\n", r.firstMismatch.c_str());
  // Refusals are a normal outcome of random commands and are just printed; mismatches alone decide
  // the status.
  return r.mismatches ? 255 : 0;
}

int CubeSoakCommand(const std::vector<std::string>& args) {
  unsigned long long seed = 0, ops = 0;
  bool haveSeed = false, haveOps = false;
  // The same reading in pairs as item-soak; the odd size is refused after the loop.
  for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
    if (args[i] == "--seed" && Number(args[i + 1], 0xFFFFFFFFull, &seed)) haveSeed = true;
    else if (args[i] == "--ops" && Number(args[i + 1], 100000000ull, &ops)) haveOps = true;
    else return Fail("cube-soak takes --seed S --ops N");
  }
  if (!haveSeed || !haveOps || args.size() % 2) return Fail("cube-soak takes --seed S --ops N");
  const vqsrv::CubeSoakResult r = vqsrv::CubeSoak(static_cast<u32>(seed), ops);
  using ull = unsigned long long;
  // made and destroyed show how much the run really did: a run with 0 mismatches that made nothing
  // has tested little.
  std::printf("{\"ops\": %llu, \"made\": %llu, \"destroyed\": %llu, \"mismatches\": %llu}\n", static_cast<ull>(r.ops),
              static_cast<ull>(r.made), static_cast<ull>(r.destroyed), static_cast<ull>(r.mismatches));
  if (!r.firstMismatch.empty()) std::fprintf(stderr, "vqsrv: first mismatch: %s\n", r.firstMismatch.c_str());
  return r.mismatches ? 255 : 0;
}

// ---- the town vendors ----
int StoreSoakCommand(const std::vector<std::string>& args) {
  unsigned long long seed = 0, ops = 0;
  bool haveSeed = false, haveOps = false;
  // The same reading in pairs again. 0 ops is accepted, because the flags and not the values are
  // tested below.
  for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
    if (args[i] == "--seed" && Number(args[i + 1], 0xFFFFFFFFull, &seed)) haveSeed = true;
    else if (args[i] == "--ops" && Number(args[i + 1], 100000000ull, &ops)) haveOps = true;
    else return Fail("store-soak takes --seed S --ops N");
  }
  if (!haveSeed || !haveOps || args.size() % 2) return Fail("store-soak takes --seed S --ops N");
  const vqsrv::NpcSoakResult r = vqsrv::NpcStoreSoak(static_cast<u32>(seed), ops);
  using ull = unsigned long long;
  // refused, bought, sold and repaired tell how the ops turned out; they do not touch the exit
  // status.
  std::printf("{\"ops\": %llu, \"refused\": %llu, \"bought\": %llu, \"sold\": %llu, \"repaired\": %llu, "
              "\"mismatches\": %llu}\n",
              static_cast<ull>(r.ops), static_cast<ull>(r.refused), static_cast<ull>(r.bought), static_cast<ull>(r.sold),
              static_cast<ull>(r.repaired), static_cast<ull>(r.mismatches));
  if (!r.firstMismatch.empty()) std::fprintf(stderr, "vqsrv: first mismatch: %s\n", r.firstMismatch.c_str());
  return r.mismatches ? 255 : 0;
}

bool ParseNpcKind(const std::vector<std::string>& rest, vqsrv::NpcGameKind* kind, std::string* why) {
  for (std::size_t i = 0; i < rest.size(); ++i) {
    unsigned long long v = 0;
    // Number is part of the condition, so "--difficulty 3" falls through to the last branch and
    // the message names --difficulty rather than the 3. The index moves over the value only once
    // it was accepted.
    if (rest[i] == "--difficulty" && i + 1 < rest.size() && Number(rest[i + 1], 2, &v)) {
      kind->difficulty = static_cast<u8>(v);
      ++i;
    } else if (rest[i] == "--classic") {
      kind->classic = true;
    } else {
      return *why = "npc takes [--difficulty 0-2] [--classic], not " + rest[i], false;
    }
  }
  return true;
}
// ---- end of the town vendors ----

}  // namespace

// Works in a fixed order: command name, options, absolute paths, data host, runner, host stopped.
// Errors found before the host starts can simply return; after that a runner has to come back here
// so that the host is stopped.
int main(int argc, char** argv) {
  toolroot::UseTemporaryRoot("vqsrv");
  std::vector<std::string> args(argv + 1, argv + argc);
  // Without arguments the help goes to stderr with status 1, as an error. A request for help is
  // answered separately by toolargs::Help.
  if (args.empty()) {
    std::fputs(Usage().c_str(), stderr);
    return 1;
  }
  // Tested before the number of words, so "vqsrv --help" works with neither a folder nor a
  // subcommand.
  if (toolargs::WantsHelp(args)) return toolargs::Help(Usage().c_str());
  if (args.size() < 2) return Fail("no subcommand after " + args[0]);
  const std::string dir = args[0], command = args[1];
  std::vector<std::string> rest(args.begin() + 2, args.end());
  std::error_code ec;
  // With the error_code overload a missing or unreadable folder gives false instead of an
  // exception, and so ends with a plain message.
  if (!std::filesystem::is_directory(dir, ec)) return Fail("no folder " + dir);
  // These three share the rule further down that no words may be left once their own options are
  // taken out. Other commands that read standard input check their words in their own blocks.
  const bool script = command == "games" || command == "units" || command == "items";
  // Keep this list in step with the dispatch at the end. The last else there runs event-soak, so a
  // name accepted here without a branch of its own would start that soak instead of failing.
  if (!script && command != "soak" && command != "event-soak" && command != "char" && command != "session" &&
      command != "walk-soak" && command != "bench" && command != "damage" && command != "item-soak" &&
      command != "item-mode-soak" && command != "skills" && command != "monsters" && command != "rooms" && command != "npc" &&
      command != "store-soak" && command != "quests" && command != "missile-soak" && command != "objects" &&
      command != "party" && command != "trade-soak" && command != "cube-soak" && command != "cube" &&
      command != "outside-host")
    return Fail("unknown subcommand \"" + command + "\"");
  u32 workers = 0;
  std::string saveDir;
  bool noSave = false;
  if (command == "games") {
    // Gathers the words that are no option of games. They replace rest after the loop and are
    // refused by the shared test on script commands.
    std::vector<std::string> left;
    for (std::size_t i = 0; i < rest.size(); ++i) {
      const bool more = i + 1 < rest.size();
      if (rest[i] == "--srvthreads" && more) {
        unsigned long long v = 0;
        if (!Number(rest[++i], 32, &v)) return Fail("--srvthreads takes 0 to 32");
        workers = static_cast<u32>(v);
      } else if (rest[i] == "--savedir" && more) {
        std::error_code e;
        saveDir = std::filesystem::absolute(rest[++i], e).string();
        // The folder has to exist already; it is not made here. The message shows the path as
        // typed, not the absolute one.
        if (!std::filesystem::is_directory(saveDir, e)) return Fail("no folder " + rest[i]);
      } else if (rest[i] == "--nosave") {
        noSave = true;
      } else {
        left.push_back(rest[i]);
      }
    }
    rest.swap(left);
  }
  vqsrv::ItemGameKind itemKind;
  if (command == "items") {
    for (std::size_t i = 0; i < rest.size(); ++i) {
      unsigned long long v = 0;
      // A difficulty out of range fails the whole condition and ends in the last branch, as in
      // ParseNpcKind.
      if (rest[i] == "--difficulty" && i + 1 < rest.size() && Number(rest[i + 1], 2, &v)) {
        itemKind.difficulty = static_cast<u8>(v);
        ++i;
      } else if (rest[i] == "--classic") {
        itemKind.classic = true;
      } else if (rest[i] == "--ladder") {
        itemKind.ladder = true;
      } else {
        return Fail("items takes [--difficulty 0-2] [--classic] [--ladder], not " + rest[i]);
      }
    }
    // The words were all understood, so the list is emptied; otherwise the test below would take
    // them for stray arguments.
    rest.clear();
  }
  if (script && !rest.empty()) return Fail(command + " takes its commands on standard input");
  // The dump's and the log's paths are taken before the data host changes the folder.
  for (std::size_t i = 0; i + 1 < rest.size(); ++i)
    if (rest[i] == "--dump" || (command == "walk-soak" && rest[i] == "--log"))
      rest[i + 1] = std::filesystem::absolute(rest[i + 1], ec).string();
  // CharArgIsPath decides which words of a char command are file names. They are made absolute
  // here because RunChar works after the data host has moved the folder.
  if (command == "char")
    for (std::size_t i = 0; i < rest.size(); ++i)
      if (vqsrv::CharArgIsPath(rest, i)) rest[i] = std::filesystem::absolute(rest[i], ec).string();
  vqsrv::DamageOptions damage;
  // Parsed ahead of the data host, so a bad option ends the program without loading the tables.
  // damage and skills share the options, and the command's name is passed on for the messages.
  if (command == "damage" || command == "skills") {
    std::string why;
    if (!ParseDamage(rest, &damage, &why, command.c_str())) return Fail(why);
  }
  QuestOptions quests;
  if (command == "quests") {
    std::string why;
    if (!ParseQuests(rest, &quests, &why)) return Fail(why);
  }
  vqsrv::MonsterOptions monsters;
  if (command == "monsters" || command == "rooms") {
    std::string why;
    if (!ParseMonsters(rest, &monsters, &why)) return Fail(why);
  }
  vqsrv::NpcGameKind npcKind;
  if (command == "npc") {
    std::string why;
    if (!ParseNpcKind(rest, &npcKind, &why)) return Fail(why);
    // Emptied once understood, although npc does not come under the script test above; its session
    // takes npcKind and no words.
    rest.clear();
  }
  // objects
  vqsrv::DamageOptions objects;
  if (command == "objects") {
    std::string why;
    if (!ParseDamage(rest, &objects, &why, "objects")) return Fail(why);
  }
  unsigned long long partySeed = vqsrv::kUnitGameSeed;
  if (command == "party") {
    // There is one option, so the whole list is matched at once. A wrong word, a bad number or an
    // extra argument leaves rest as it was, and the next line refuses it.
    if (rest.size() == 2 && rest[0] == "--seed" && Number(rest[1], 0xFFFFFFFFull, &partySeed)) rest.clear();
    if (!rest.empty()) return Fail("party takes [--seed S] and its commands on standard input");
  }
  unsigned long long cubeSeed = vqsrv::kUnitGameSeed, cubeDay = 3, cubeWeekday = 2;
  if (command == "cube") {
    for (std::size_t i = 0; i + 1 < rest.size(); i += 2) {
      unsigned long long month = 0;
      // A good seed goes on to the next pair. A bad one falls through to the date test, does not
      // match --date and is refused there.
      if (rest[i] == "--seed" && Number(rest[i + 1], 0xFFFFFFFFull, &cubeSeed)) continue;
      const std::string& d = rest[i + 1];
      // a and b are the two dashes. Without a first dash b is npos as well, so the test of b alone
      // covers both. For "12-6-3" a is 2 and b is 4, which gives day 12, month 6 and weekday 3.
      const std::size_t a = d.find('-'), b = a == std::string::npos ? a : d.find('-', a + 1);
      // The parts are read left to right and the ranges are 1-31, 1-12 and 1-7. Number refuses an
      // empty part, so "12--3" fails at the month. A fourth part fails too, since the text after
      // the second dash would still hold a dash.
      if (rest[i] == "--date" && b != std::string::npos && Number(d.substr(0, a), 31, &cubeDay) && cubeDay >= 1 &&
          Number(d.substr(a + 1, b - a - 1), 12, &month) && month >= 1 && Number(d.substr(b + 1), 7, &cubeWeekday) &&
          cubeWeekday >= 1)
        continue;
      return Fail("cube takes [--seed S] [--date D-M-W] and its commands on standard input");
    }
    // Catches the last word without a partner, which the loop does not visit.
    if (rest.size() % 2) return Fail("cube takes [--seed S] [--date D-M-W] and its commands on standard input");
    rest.clear();
  }
  std::string hostSaves;
  if (command == "outside-host") {
    // --saves is required, so exactly two words are expected, and anything else gets the same
    // message.
    if (rest.size() != 2 || rest[0] != "--saves") return Fail("outside-host takes --saves DIR and its commands on standard input");
    // Made absolute while the working folder is still the one the user typed the path in.
    hostSaves = std::filesystem::absolute(rest[1], ec).string();
    if (!std::filesystem::is_directory(hostSaves, ec)) return Fail("no folder " + rest[1]);
    rest.clear();
  }
  vqsrv::SessionOptions session;
  if (command == "session") {
    std::string why;
    if (!ParseSession(rest, &session, &why)) return Fail(why);
  }
  // Taken before the data host moves the working folder. The games scripts and the session runner
  // both get it, since the current folder is a different one by the time they run.
  const std::string here = std::filesystem::current_path(ec).string();
  vqsrv::GamesSetScriptFolder(here);
  LogSetPrefix("VqSrv");
  std::string why;
  // A failed start returns at once, without the stop call at the end.
  if (!vqdata::DataHostStartWithTables(dir, "vqsrv", &why)) return Fail(why);
  int rc;
  if (command == "games") {
    // The save folder and the switch are set before the session exists, so they already hold when
    // the first command makes a game.
    PlrSaveSetFolder(saveDir);
    PlrSaveSetSaveSwitch(noSave ? 0 : 1);
    // The worker count matters for this command alone; the other Script calls that pass arguments
    // put a 0 in its place.
    rc = Script<vqsrv::GamesSession>(workers);
  }
  else if (command == "units") rc = Script<vqsrv::UnitsSession>();
  else if (command == "items") rc = Script<vqsrv::ItemsSession>(0, itemKind);
  else if (command == "item-soak") rc = ItemSoakCommand(rest);
  else if (command == "item-mode-soak") rc = ItemModeSoakCommand(rest);
  else if (command == "soak") rc = Soak(rest);
  else if (command == "walk-soak") rc = WalkSoak(rest);
  else if (command == "bench") rc = Bench(rest);
  else if (command == "damage") rc = Damage(damage);
  else if (command == "skills") rc = Skills(damage);
  else if (command == "monsters") rc = Monsters(monsters);
  else if (command == "rooms") rc = Rooms(monsters);
  else if (command == "npc") rc = Script<vqsrv::NpcSession>(0, npcKind);
  else if (command == "store-soak") rc = StoreSoakCommand(rest);
  else if (command == "quests") rc = Quests(quests);
  else if (command == "missile-soak") rc = MissileSoakCommand(rest);
  else if (command == "objects") rc = Script<vqsrv::ObjectsSession>(0, objects.seed, static_cast<u8>(objects.difficulty));
  else if (command == "char") rc = vqsrv::RunChar(rest);
  else if (command == "trade-soak") rc = TradeSoakCommand(rest);
  else if (command == "cube-soak") rc = CubeSoakCommand(rest);
  else if (command == "cube")
    rc = Script<vqsrv::CubeSession>(0, static_cast<u32>(cubeSeed), static_cast<i32>(cubeDay), static_cast<i32>(cubeWeekday));
  else if (command == "party") rc = Script<vqsrv::PartySession>(0, static_cast<u32>(partySeed));
  else if (command == "outside-host") rc = Script<vqsrv::OutsideHostSession>(0, hostSaves);
  else if (command == "session") {
    // rc is kept as the exit status. Fail is called just to print the reason, and its return value
    // is dropped.
    rc = vqsrv::RunSession(session, here, &why);
    if (rc) Fail(why);
  }
  else rc = EventSoak(rest);
  // Reached after failed runs too, because runners return their status instead of ending the
  // process. The sessions are destroyed by now, so no world still stands on the tables.
  vqdata::DataHostStopWithTables();
  return rc;
}
