// vqhall: the local service's accounts and tickets, kept in STATEDIR, its
// online half and its realm server.
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <filesystem>

#include "DataHost.h"
#include "Platform/PlatRandom.h"
#include "Platform/PlatSocket.h"
#include "Platform/PlatStopRequest.h"
#include "Platform/PlatThread.h"
#include "Tessel/KReg.h"
#include "net/Gh/GhSend.h"
#include "net/Hall/HallGameHost.h"
#include "net/Hall/HallOnline.h"
#include "net/Hall/HallRealm.h"
#include "net/Hall/HallStore.h"
#include "net/Hall/HallTicket.h"
#include "Tessel/KBytes.h"
#include "VqGame/PLAYER/PlrSave2.h"
#include "tools/ToolArgs.h"

namespace {

// Goes to standard output when help is asked for, and to standard error when the program is run
// with no arguments.
const char kUsage[] =
    "usage: vqhall STATEDIR COMMAND ARGUMENTS\n"
    "The local service's state: one database, STATEDIR/hall.db, and the\n"
    "ticket secret, STATEDIR/secret (both readable by their owner only).\n"
    "\n"
    "  account add NAME       a new account; its password is read from standard input\n"
    "  account passwd NAME    a new password for it, from standard input\n"
    "  account del NAME       removes the account\n"
    "  account list           one account name a line\n"
    "  ticket ACCOUNT         a logon ticket for the account, good for 300 s, in hex\n"
    "  init [--port P] [--ad] writes news.txt, realm-messages.txt and files/ (kept when present);\n"
    "                         --ad adds the banner picture ads/banner.pcx, served as the ad;\n"
    "                         the realm Local gains 40 characters over its four ladders\n"
    "  ladder CATEGORY [REALM] the ladder's ranking, \"RANK NAME CLASS LEVEL EXP\" a line\n"
    "  profile ACCOUNT        the account's sex, location and description, a line each\n"
    "  serve [options]        the online half and the realm server, until SIGTERM or SIGINT\n"
    "\n"
    "A name is 2 to 15 letters, digits, '-', '_' or '.'; a password 1 to 31\n"
    "printable characters, the first line of standard input. Passwords never\n"
    "appear on the command line, in a file or in any output.\n";

const char kServeHelp[] =
    "usage: vqhall STATEDIR serve [options]\n"
    "Serves the online half and the realm on 127.0.0.1 from STATEDIR's store.\n"
    "Prints \"online port N\" (with --port), \"realm port N\" and \"game port N\" (when it\n"
    "hosts the realm's games) once they listen; SIGTERM or SIGINT ends it cleanly\n"
    "(exit 0), every player of its games saved. Each request it\n"
    "drops (malformed, of an unknown id, with a bad ticket or naming something\n"
    "outside the store) gives one line on standard error naming the peer; the\n"
    "tenth from one connection closes it.\n"
    "\n"
    "  --realm-port R     the realm server's port (6113; 0 picks a free port)\n"
    "  --port P           serves the online half (messages and downloads) on port P\n"
    "                     (6112 is the game's default; 0 picks a free port)\n"
    "  --realm-password W the realm password logons prove (eight lower-case letters;\n"
    "                     lanterns)\n"
    "  --version-reply CODE[:FILE]  the version check's answer (0x000; FILE the\n"
    "                     text it names, a patch archive for 0x100)\n"
    "  --game-port G      hosts the realm's games on the game address, port G (0 picks\n"
    "                     a free port); needs --data\n"
    "  --data DIR         the game's data folder for the realm's games\n"
    "  --settings         points the game at this service: writes GATHERHALLIP and\n"
    "                     GATHERHALLPORT into the user's settings once it listens\n"
    "  --bind ADDR        listen on ADDR, only within 127.0.0.0/8 (127.0.0.1)\n"
    "  --realm NAME       a realm served (Local); repeat it for more, the first one's\n"
    "                     games are hosted\n"
    "  --game-address A   the address join replies give (127.0.0.3)\n"
    "  --games N          games open at once (16); creations past it wait in line\n"
    "  --clients N        realm connections at once, 1 to 64 (64)\n"
    "  --replies FILE     answers of its own for some requests, a line each:\n"
    "                     \"ID status N\", \"ID drop\", \"ID silent\" or \"ID hex BYTES\"\n"
    "                     (ID the request id in hex)\n";

// Puts the program's name to the message. The commands return its result, which main hands on as
// the exit status.
int Fail(const std::string& why) { return toolargs::Fail("vqhall", why); }

// False only when there is no line to read at all. An empty line counts as read and gives an empty
// password, which is left to the store to judge.
bool ReadPassword(std::string* password) {
  if (!std::getline(std::cin, *password)) return false;
  // getline removes the line feed only. Without this, input with CR LF ends would store a password
  // with a CR at its end, which the same password typed elsewhere would not match.
  if (!password->empty() && password->back() == '\r') password->pop_back();
  return true;
}

// "list" is handled first because it alone takes no name; the other commands need exactly one.
int Account(HallStore& store, const std::vector<std::string>& args) {
  if (args.empty()) return Fail("account: add, passwd, del or list");
  const std::string& what = args[0];
  std::string error;
  if (what == "list") {
    if (args.size() != 1) return Fail("account list takes no name");
    for (const std::string& name : store.ListAccounts()) std::cout << name << "\n";
    return 0;
  }
  if (args.size() != 2) return Fail("account " + what + ": one NAME");
  const std::string& name = args[1];
  if (what == "add" || what == "passwd") {
    std::string password;
    if (!ReadPassword(&password)) return Fail("account " + what + ": no password on standard input");
    const bool ok = what == "add" ? store.AddAccount(name, password, &error) : store.SetPassword(name, password, &error);
    // The size stays the same, so the zeros overwrite the characters in place. It comes before the
    // result is looked at, so success and failure both pass through it.
    password.assign(password.size(), '\0');
    return ok ? 0 : Fail(error);
  }
  if (what == "del") return store.DeleteAccount(name, &error) ? 0 : Fail(error);
  return Fail("account: unknown command " + what);
}

// Looks the account up before touching the secret, so an unknown name fails without the secret
// being loaded. The ticket takes the id and name from the stored account, not from the argument.
int Ticket(HallStore& store, const std::string& stateDir, const std::vector<std::string>& args) {
  if (args.size() != 1) return Fail("ticket: one ACCOUNT");
  HallAccount account;
  if (!store.FindAccount(args[0], &account)) return Fail("no account " + args[0]);
  u8 secret[32];
  std::string error;
  if (!HallLoadSecret(stateDir, secret, &error)) return Fail(error);
  u32 clientKey = 0;
  // A fresh random key goes into each ticket, beside the current time in seconds.
  PlatRandomBytes(&clientKey, sizeof(clientKey));
  const HallTicket t = HallMakeTicket(secret, account.id, account.name, static_cast<u32>(std::time(nullptr)),
                                      clientKey, 0);
  std::cout << HallTicketToHex(t) << "\n";
  return 0;
}

bool Loopback(const std::string& text, u32* address) {
  return PlatSocketParseDotted(text.c_str(), address) && (*address & 0xFF) == 127;
}

// Names of the seeded characters: two syllables, each pair once.
const char* const kFirst[] = {"Al", "Bren", "Cor", "Dar", "El", "Fen", "Gar", "Hal"};
// The first syllable changes fastest: character 0 is Aldra, 9 is Brenwyn (9 % 8 = 1, 9 / 8 = 1)
// and 39 is Halros. Eight times five gives just the 40 names SeedLadder needs; raising its count
// means adding syllables, or kSecond is read past its end.
const char* const kSecond[] = {"dra", "wyn", "mak", "ith", "ros"};

// Forty characters of no account, spread over the seven classes and the four
// ladders, some of the hardcore ones dead; those already there are kept.
bool SeedLadder(HallStore& store, std::string* error) {
  const std::string realm = "Local";
  // Account id 0 stands for "no account" here, in the listing as well as in the two writes below.
  std::vector<std::string> have = store.ListCharacters(realm, 0);
  for (u32 i = 0; i < 40; ++i) {
    const std::string name = std::string(kFirst[i % 8]) + kSecond[i / 8];
    bool exists = false;
    for (const std::string& h : have) exists = exists || h == name;
    // Leaves a character already there untouched, so a second init does not reset its level or
    // experience.
    if (exists) continue;
    // i % 4 picks the ladder: 0 hardcore, 1 hardcore expansion, 2 neither, 3 expansion only. Each
    // gets ten of the forty.
    const bool hardcore = (i % 4) < 2, expansion = (i % 2) == 1;
    // Classes 5 and 6 go to expansion characters only; the others stay within 0 to 4.
    const u8 nClass = static_cast<u8>(expansion ? i % 7 : i % 5);
    u32 flags = SAVE_CHAR_LADDER | (hardcore ? SAVE_CHAR_HARDCORE : 0) | (expansion ? SAVE_CHAR_EXPANSION : 0);
    if (hardcore && i % 3 == 0) flags |= SAVE_CHAR_DIED;
    // Runs within 1 to 99, so it fits the single byte it is stored in. As 37 and 99 share no
    // factor, the forty levels all differ: 1, 38, 75, 13 and so on.
    const u32 level = 1 + (i * 37) % 99;
    // Bits 8 to 11 hold the count, a tenth of the level: level 75 gives 7.
    flags |= ((level / 10) % 16) << 8;  // acts completed
    std::vector<u8> image = PlrSaveNewCharacterImage(nClass, name.c_str(), flags);
    // The flags and the level are patched into the finished image, so the checksum has to be
    // stored after both; any later change to the bytes would make it wrong.
    KStore32(image.data() + SAVE_AT_CHAR_FLAGS, flags);
    image[SAVE_AT_LEVEL] = static_cast<u8>(level);
    PlrSaveStoreChecksum(image.data(), static_cast<u32>(image.size()));
    // Grows with the level, so the ranking follows it: level 75 of character 2 gives 421875002.
    // The cast comes first so that the whole product is computed in 64 bits.
    const u64 experience = static_cast<u64>(level) * level * level * 1000 + i;
    // The experience is set only once the character is saved. The first failure ends the seeding
    // and leaves its reason in error.
    if (!store.SaveCharacter(realm, 0, name, image, error) || !store.SetExperience(realm, 0, name, experience, error))
      return false;
  }
  return true;
}

int Ladder(HallStore& store, const std::vector<std::string>& args) {
  // Number limits the range to 0 to 34, and HallLadderCategoryValid then turns away the gaps
  // within it, such as 8.
  long long category = 0;
  if (args.empty() || args.size() > 2 || !toolargs::Number(args[0], 0, 34, &category) ||
      !HallLadderCategoryValid(static_cast<u32>(category)))
    return Fail("ladder: one CATEGORY (0-7, 9-16, 19-34) and a REALM (Local)");
  static const char* const kClass[] = {"ama", "sor", "nec", "pal", "bar", "dru", "asn"};
  const std::vector<HallLadderEntry> ladder =
      HallLadder(store, args.size() == 2 ? args[1] : "Local", static_cast<u32>(category));
  for (std::size_t i = 0; i < ladder.size(); ++i) {
    const HallLadderEntry& e = ladder[i];
    // The low four bits of the flags are the class, and % 7 keeps any of their 16 values inside
    // the name table. Bits 16 to 23 are the level. Ranks count from 1.
    std::printf("%zu %s %s %u %llu\n", i + 1, e.name.c_str(), kClass[(e.flags & 15) % 7], (e.flags >> 16) & 0xFF,
                static_cast<unsigned long long>(e.experience));
  }
  return 0;
}

// Prints exactly three lines in a fixed order. A reader tells the fields apart by position alone,
// so a line is printed whatever GetProfile returns.
int Profile(HallStore& store, const std::vector<std::string>& args) {
  if (args.size() != 1) return Fail("profile: one ACCOUNT");
  HallAccount account;
  if (!store.FindAccount(args[0], &account)) return Fail("no account " + args[0]);
  for (const char* key : {"profile\\sex", "profile\\location", "profile\\description"}) {
    std::string value;
    store.GetProfile(account.id, key, &value);
    std::cout << value << "\n";
  }
  return 0;
}

// main calls this without an open store, so it opens its own, after HallOnlineInit has written the
// online half's files.
int Init(const std::string& stateDir, const std::vector<std::string>& args) {
  long long port = 6112;
  bool ad = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // A --port with nothing after it fails this test and falls through to the general error.
    if (args[i] == "--port" && i + 1 < args.size()) {
      // Port 0 is refused here, while serve takes it as a request for a free port.
      if (!toolargs::Number(args[++i], 1, 65535, &port)) return Fail("init: --port takes a port, 1 to 65535");
    } else if (args[i] == "--ad") {
      ad = true;
    } else {
      return Fail("init: only --port P and --ad");
    }
  }
  std::string error;
  if (!HallOnlineInit(stateDir, static_cast<u16>(port), &error)) return Fail("init: " + error);
  HallStore store;
  if (!store.Open(stateDir, &error) || !SeedLadder(store, &error)) return Fail("init: " + error);
  // The condition groups as (!ad || banner added), so without --ad the banner step is not run and
  // the result is 0.
  return !ad || HallOnlineAddBanner(stateDir, &error) ? 0 : Fail("init: " + error);
}

// Reads the options, loads the secret and the messages, then starts the data host, the games, the
// realm server and the online half in that order. Ports are printed only after all of them are up,
// and a start that fails first stops what was started before it.
int Serve(HallStore& store, const std::string& stateDir, const std::vector<std::string>& args) {
  if (toolargs::WantsHelp(args)) return toolargs::Help(kServeHelp);
  // The game host and the realm server are given this object's address, as the online server is
  // given that of "online". Both must be declared before the servers so that they outlive them.
  HallRealmShared shared;
  shared.store = &store;
  HallRealmOptions options;
  options.port = 6113;
  HallOnlineShared online;
  online.store = &store;
  online.stateDir = stateDir;
  // Emptied so that an empty list means "no --realm given"; the default name is put in after the
  // options are read.
  online.realms.clear();
  HallOnlineOptions onlineOptions;
  onlineOptions.port = 6112;
  // Needed because 0 is a valid --port value, so the number cannot tell whether the option was
  // given.
  bool portGiven = false;
  Loopback("127.0.0.3", &shared.gameAddress);
  bool writeSettings = false;
  // -1 means no games are hosted. 0 already asks for a free port, so the tests below are for >= 0.
  long long gamePort = -1;
  std::string dataDir;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // The one option without a value, so it must be dealt with before the next argument is taken
    // as one.
    if (a == "--settings") {
      writeSettings = true;
      continue;
    }
    // Reached for a last argument with no partner, before its name is checked: one starting with
    // "--" is told it needs a value, anything else is unknown.
    if (i + 1 >= args.size()) return Fail("serve: " + a + (a.rfind("--", 0) == 0 ? " needs a value" : ": unknown argument"));
    const std::string& v = args[++i];
    long long n = 0;
    if (a == "--realm-port" || a == "--port" || a == "--game-port") {
      if (!toolargs::Number(v, 0, 65535, &n)) return Fail("serve: " + a + " takes a port, 0 to 65535");
      if (a == "--realm-port") options.port = static_cast<u16>(n);
      // The comma joins both assignments under the one if.
      if (a == "--port") onlineOptions.port = static_cast<u16>(n), portGiven = true;
      if (a == "--game-port") gamePort = n;
    } else if (a == "--data") {
      std::error_code ec;
      if (!std::filesystem::is_directory(v, ec)) return Fail("serve: --data takes the game's data folder");
      // Made absolute while the starting folder is still current, as the data host later enters
      // the data folder and a relative path would then point elsewhere.
      dataDir = std::filesystem::absolute(v, ec).string();
    } else if (a == "--bind") {
      if (!Loopback(v, &options.bindAddress)) return Fail("serve: --bind takes an address within 127.0.0.0/8");
    } else if (a == "--game-address") {
      if (!Loopback(v, &shared.gameAddress)) return Fail("serve: --game-address takes an address within 127.0.0.0/8");
    } else if (a == "--realm") {
      if (v.empty() || v.size() > 31) return Fail("serve: a realm name is 1 to 31 characters");
      // Must come before the push below: the list is empty only at the first --realm, and that
      // first realm is the one whose games are hosted.
      if (online.realms.empty()) shared.realm = v;
      online.realms.push_back(v);
      shared.realms.push_back(v);
    } else if (a == "--realm-password") {
      bool letters = v.size() == 8;
      for (char c : v) letters = letters && c >= 'a' && c <= 'z';
      if (!letters) return Fail("serve: a realm password is eight lower-case letters");
      online.realmPassword = v;
    } else if (a == "--version-reply") {
      // Only the first colon splits, so FILE may hold more of them. Without a colon the whole
      // value is the code and the file stays empty.
      const size_t colon = v.find(':');
      const std::string code = v.substr(0, colon);
      char* end = nullptr;
      // Base 0 takes the base from the prefix, so 0x100 and 256 mean the same. Anything left after
      // the number makes *end non-zero and is refused.
      const unsigned long c = std::strtoul(code.c_str(), &end, 0);
      // The upper bound matters where long has 64 bits, as the code is cut to 32 bits below.
      if (code.empty() || *end || c > 0xFFFFFFFFul) return Fail("serve: --version-reply takes CODE[:FILE]");
      online.versionCode = static_cast<u32>(c);
      online.versionFile = colon == std::string::npos ? "" : v.substr(colon + 1);
      if (online.versionFile.size() > 254) return Fail("serve: --version-reply's FILE is at most 254 characters");
    } else if (a == "--games") {
      if (!toolargs::Number(v, 1, 1024, &n)) return Fail("serve: --games takes 1 to 1024");
      shared.maxGames = static_cast<u32>(n);
    } else if (a == "--clients") {
      if (!toolargs::Number(v, 1, HALL_MAX_CLIENTS, &n)) return Fail("serve: --clients takes 1 to 64");
      options.maxClients = static_cast<u32>(n);
    } else if (a == "--replies") {
      std::ifstream in(v);
      if (!in) return Fail("serve: cannot read " + v);
      std::stringstream text;
      text << in.rdbuf();
      std::string error;
      if (!HallParseReplyRules(text.str(), &shared.rules, &error)) return Fail("serve: " + v + ": " + error);
    } else {
      return Fail("serve: unknown argument " + a);
    }
  }
  std::string error;
  if (!HallLoadSecret(stateDir, shared.secret, &error)) return Fail(error);
  if (!HallLoadRealmMessages(stateDir, &shared.messages, &error)) return Fail("serve: " + error);
  if (online.realms.empty()) online.realms.push_back(shared.realm);
  // Both halves work with the same secret, so a ticket made with it can be checked by either.
  std::memcpy(online.secret, shared.secret, sizeof(online.secret));
  online.realmAddress = options.bindAddress;
  onlineOptions.bindAddress = options.bindAddress;
  // A warning, not an error: the realm is still served. Setting gamePort back to -1 makes each
  // later step skip the games.
  if (gamePort >= 0 && dataDir.empty()) {
    std::fprintf(stderr, "vqhall: realm games need the game's data (--data DIR); --game-port is ignored\n");
    gamePort = -1;
  }
  // Comes before anything is started, so that a stop asked for during start-up is seen by the wait
  // loop and still ends in an orderly stop.
  PlatStopRequestInstall();
  // The data host enters the data folder: the store is open and the secret read.
  if (gamePort >= 0 && !vqdata::DataHostStartWithTables(dataDir, "vqhall", &error)) return Fail("serve: " + error);
  HallGameHost games(&shared);
  if (gamePort >= 0) {
    HallGameHostOptions o;
    o.port = static_cast<u16>(gamePort);
    if (!games.Start(o, &error)) {
      // The data host is already running by now, so each failing path from here on has to stop it
      // too.
      vqdata::DataHostStopWithTables();
      return Fail("serve: " + error);
    }
  }
  // Started after the games, since clients may connect as soon as it listens.
  HallRealmServer server(&shared);
  if (!server.Start(options, &error)) {
    games.Stop();
    if (gamePort >= 0) vqdata::DataHostStopWithTables();
    return Fail("serve: " + error);
  }
  // The port really bound, which differs from the option when that was 0. It has to be set before
  // the online half starts, as that half reads it from the shared state.
  online.realmPort = server.Port();
  HallOnlineServer onlineServer(&online);
  // Stops in the reverse order of starting. The data host goes last because the games run on its
  // data.
  auto stopAll = [&] {
    onlineServer.Stop();
    server.Stop();
    games.Stop();
    if (gamePort >= 0) vqdata::DataHostStopWithTables();
  };
  if (!portGiven) {
    // Without --port the online half does not run, so there is no address or port to write into
    // the settings.
    if (writeSettings) {
      stopAll();
      return Fail("serve: --settings needs --port");
    }
  } else if (onlineServer.Start(onlineOptions, &error)) {
    std::printf("online port %u\n", onlineServer.Port());
    if (writeSettings) {
      char dotted[20];
      u32 bound = onlineOptions.bindAddress;
      // A bind address of 0 is no address a game could connect to, so the loopback address is
      // written in its place.
      if (!bound) PlatSocketParseDotted("127.0.0.1", &bound);
      PlatSocketFormatDotted(bound, dotted, sizeof(dotted));
      // Written only now that the online half listens, so the port is the real one even for --port
      // 0. If the address cannot be written, the port is not tried; either failure stops
      // everything.
      if (!KRegSaveString(GH_PRODUCT_KEY, "GATHERHALLIP", 0, dotted) ||
          !KRegSaveValue(GH_PRODUCT_KEY, "GATHERHALLPORT", 0, onlineServer.Port())) {
        stopAll();
        return Fail("serve: the settings could not be written");
      }
    }
  } else {
    stopAll();
    return Fail("serve: " + error);
  }
  std::printf("realm port %u\n", server.Port());
  if (gamePort >= 0) std::printf("game port %u\n", games.Port());
  // Output to a pipe is held back in a buffer. Without the flush, a program waiting for the port
  // lines would see nothing while the loop below runs.
  std::fflush(stdout);
  while (!PlatStopRequested()) PlatSleep(50);
  stopAll();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // Help anywhere on the command line prints the general usage, except when the command is serve,
  // which has a help text of its own.
  if (args.empty() || (toolargs::WantsHelp(args) && !(args.size() >= 2 && args[1] == "serve"))) {
    std::fputs(kUsage, args.empty() ? stderr : stdout);
    return args.empty() ? 1 : 0;
  }
  if (args.size() < 2) return Fail("a STATEDIR and a COMMAND");
  const std::string& stateDir = args[0];
  const std::string& command = args[1];
  const std::vector<std::string> rest(args.begin() + 2, args.end());
  // Checked before a store is opened, so a mistyped command does not touch the state folder.
  if (command != "account" && command != "ticket" && command != "serve" && command != "init" && command != "ladder" &&
      command != "profile")
    return Fail("unknown command " + command);
  if (command == "init") return Init(stateDir, rest);
  // Answered before the store is opened, so serve's help does not depend on a usable STATEDIR.
  if (command == "serve" && toolargs::WantsHelp(rest)) return toolargs::Help(kServeHelp);
  HallStore store;
  std::string error;
  if (!store.Open(stateDir, &error)) return Fail(error);
  if (command == "serve") return Serve(store, stateDir, rest);
  if (command == "ladder") return Ladder(store, rest);
  if (command == "profile") return Profile(store, rest);
  // Only account and ticket can get this far, because of the name check above. A command added to
  // that check but not dispatched before this line would run as ticket.
  return command == "account" ? Account(store, rest) : Ticket(store, stateDir, rest);
}
