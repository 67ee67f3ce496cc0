/*
 * Makes, repairs, inspects and test-loads character images from the command line, and turns each
 * outcome into an exit status. RunChar picks a handler by the first argument and passes it the
 * whole argument list; the handler parses its own options, then reads or builds the image as a
 * byte vector. The save format and the game itself are left to the Char functions, CharGame and
 * the PlrSave calls. Reports go to stdout, while Bad and Refused print the reason for a failure to
 * stderr and supply statuses 1 and 2. The handlers share no state, so each run stands by itself.
 */
#include "CharTool.h"

#include "CharLab.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "Corbel/Src/SysTime.h"
#include "Tessel/KBytes.h"
#include "VqGame/PLAYER/PlrSave.h"
#include "VqGame/PLAYER/PlrSave2.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"

namespace vqsrv {

namespace {

// Returns the exit status as well as printing, so a handler can leave with "return Bad(...)".
// Besides bad arguments it serves for files that cannot be read or written.
int Bad(const std::string& why) {
  std::fprintf(stderr, "vqsrv: char: %s (vqsrv --help)\n", why.c_str());
  return 1;
}

// For input that was understood but that the save code or a size check turned down. It leaves out
// the help hint, since other arguments would not cure the image.
int Refused(const std::string& why) {
  std::fprintf(stderr, "vqsrv: char: %s\n", why.c_str());
  return 2;
}

// False means only that the file did not open. An empty file gives true and an empty vector, so
// callers check the length before they index into the image.
bool ReadImage(const std::string& path, std::vector<u8>* out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  // Stream buffer iterators copy the raw bytes; formatted reads with >> would drop those that look
  // like white space.
  out->assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return true;
}

// Replaces the file whole: with trunc, a shorter image leaves no tail of the old one behind.
bool WriteImage(const std::string& path, const std::vector<u8>& image) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  return static_cast<bool>(f);
}

// "L,L,..." into levels 0..255; false for anything else.
bool Levels(const std::string& text, std::vector<i32>* out) {
  out->clear();
  size_t at = 0;
  // The test is <= so that the empty piece after a trailing comma is still seen and refused. For
  // "1,2," the third pass starts at 4, the size of the text, and finds nothing there. Without a
  // trailing comma, the last piece sets at to size + 1, which ends the loop.
  while (at <= text.size()) {
    const size_t comma = std::min(text.find(',', at), text.size());
    const std::string one = text.substr(at, comma - at);
    char* end = nullptr;
    // An empty piece becomes -1 and so fails the range test first; end is still null then, and
    // *end must not be reached.
    const long v = one.empty() ? -1 : std::strtol(one.c_str(), &end, 10);
    if (v < 0 || v > 255 || *end) return false;
    out->push_back(static_cast<i32>(v));
    at = comma + 1;
  }
  return !out->empty();
}

// "Q:HEX[,Q:HEX...]": quest indexes 0-40, each with its 16 bits.
bool QuestWords(const std::string& text, std::vector<CharQuestWord>* out) {
  // Words are appended to out, which is not cleared, so a second --quests adds to the first.
  // Levels does clear its list, so there the last option wins.
  std::stringstream list(text);
  for (std::string word; std::getline(list, word, ',');) {
    const std::size_t colon = word.find(':');
    // Both sides of the colon must hold something, and at most four characters may follow it,
    // which keeps the value within the u16 it is cast to. "3:1F" gives quest 3 with bits 0x001F;
    // "3:", ":1F" and "3:12345" are refused.
    if (colon == std::string::npos || colon == 0 || colon + 1 == word.size() || word.size() - colon - 1 > 4) return false;
    char* end = nullptr;
    const long q = std::strtol(word.c_str(), &end, 10);
    // The number must end exactly at the colon, so "3x:1F" fails although strtol would read the 3.
    if (end != word.c_str() + colon || q < 0 || q > 40) return false;
    const unsigned long bits = std::strtoul(word.c_str() + colon + 1, &end, 16);
    // strtoul accepts a sign and would wrap a negative value round to a huge one, so signs are
    // turned away by hand.
    if (*end || word[colon + 1] == '-' || word[colon + 1] == '+') return false;
    out->push_back(CharQuestWord{static_cast<i32>(q), static_cast<u16>(bits)});
  }
  return !out->empty();
}

// Collects the options first and checks how they combine afterwards, so their order on the command
// line does not matter. The with... flags record which kind of image was asked for, even if the
// value given was zero or an empty list. One builder is then chosen from them.
int New(const std::vector<std::string>& a) {
  long cls = -1;
  std::string name, out;
  u32 flags = SAVE_CHAR_NEW;
  std::vector<i32> skills;
  bool withSkills = false;
  unsigned long long gold = 0;
  std::vector<std::string> items;
  bool withGoods = false;
  long act = 0;
  std::vector<CharQuestWord> words;
  std::vector<i32> waypoints;
  bool withQuests = false;
  for (std::size_t i = 1; i < a.size(); ++i) {
    // An option that takes a value matches only when another argument follows. As the last
    // argument it falls through to the unknown option error, so a[++i] stays within the list.
    const bool more = i + 1 < a.size();
    if (a[i] == "--class" && more) {
      char* end = nullptr;
      cls = std::strtol(a[++i].c_str(), &end, 10);
      if (*end || cls < 0 || cls > 6) return Bad("--class takes 0 to 6");
    } else if (a[i] == "--name" && more) {
      name = a[++i];
    } else if (a[i] == "--out" && more) {
      out = a[++i];
    } else if (a[i] == "--expansion") {
      flags |= SAVE_CHAR_EXPANSION;
    } else if (a[i] == "--hardcore") {
      flags |= SAVE_CHAR_HARDCORE;
    } else if (a[i] == "--ladder") {
      flags |= SAVE_CHAR_LADDER;
    } else if (a[i] == "--skills" && more) {
      if (!Levels(a[++i], &skills)) return Bad("--skills takes levels 0 to 255 split by commas");
      withSkills = true;
    } else if (a[i] == "--gold" && more) {
      char* end = nullptr;
      const std::string& text = a[++i];
      gold = std::strtoull(text.c_str(), &end, 10);
      // The upper bound is the largest i32, which the cast for CharWithGoods relies on. It also
      // catches "-1", which strtoull wraps round to 18446744073709551615.
      if (text.empty() || *end || gold > 0x7FFFFFFF) return Bad("--gold takes a number");
      withGoods = true;
    } else if (a[i] == "--act" && more) {
      char* end = nullptr;
      act = std::strtol(a[++i].c_str(), &end, 10);
      // i already points at the value here, not at the option. An empty value needs its own test
      // because strtol reads it as 0 with nothing left over.
      if (a[i].empty() || *end || act < 0 || act > 4) return Bad("--act takes 0 to 4");
      withQuests = true;
    } else if (a[i] == "--quests" && more) {
      if (!QuestWords(a[++i], &words)) return Bad("--quests takes Q:HEX words split by commas, Q 0 to 40, HEX up to FFFF");
      withQuests = true;
    } else if (a[i] == "--waypoints" && more) {
      if (!Levels(a[++i], &waypoints)) return Bad("--waypoints takes level ids 0 to 255 split by commas");
      withQuests = true;
    } else if (a[i] == "--items" && more) {
      std::stringstream list(a[++i]);
      for (std::string code; std::getline(list, code, ',');) {
        if (code.empty() || code.size() > 4) return Bad("--items takes item codes split by commas");
        items.push_back(code);
      }
      withGoods = true;
    } else {
      return Bad("new: unknown option " + a[i]);
    }
  }
  // cls is still -1 if --class was not given, which tells a missing class from class 0.
  if (cls < 0 || out.empty()) return Bad("new needs --class C, --name N and --out F");
  if (name.empty() || name.size() > 15) return Bad("--name takes 1 to 15 characters");
  const bool expansion = (flags & SAVE_CHAR_EXPANSION) != 0;
  // flags still equals its starting value only if none of --expansion, --hardcore and --ladder was
  // given. CharWithSkills takes no flags, so they would otherwise be dropped without a word.
  if (withSkills && flags != SAVE_CHAR_NEW)
    return Bad("--skills makes a plain character of a classic game");
  // Expansion is the one flag let through, because CharWithGoods and CharWithQuests take it as an
  // argument; hardcore or ladder leaves a bit set and is refused.
  if (withGoods && (flags & ~(SAVE_CHAR_NEW | SAVE_CHAR_EXPANSION)))
    return Bad("--gold and --items make a plain character, of a classic or an expansion game");
  if (withSkills && withGoods) return Bad("--skills goes without --gold and --items");
  if (withQuests && (withSkills || withGoods || (flags & ~(SAVE_CHAR_NEW | SAVE_CHAR_EXPANSION))))
    return Bad("--act, --quests and --waypoints make a plain character, of a classic or an expansion game");
  std::string why;
  // The checks above leave at most one of the three flags set, so the order of the tests does not
  // change the result. With none set, a header-only image is made, and it alone receives the
  // hardcore and ladder flags. An empty image means failure, with the reason in why.
  const std::vector<u8> image = withQuests   ? CharWithQuests(static_cast<u8>(cls), name, static_cast<u8>(act), words, expansion, &why, waypoints)
                                : withGoods  ? CharWithGoods(static_cast<u8>(cls), name, static_cast<i32>(gold), items, expansion, &why)
                                : withSkills ? CharWithSkills(static_cast<u8>(cls), name, skills, &why)
                                             : CharHeaderOnly(static_cast<u8>(cls), name, flags & ~SAVE_CHAR_NEW);
  if (image.empty()) return Refused(why);
  if (!WriteImage(out, image)) return Bad("cannot write " + out);
  return 0;
}

// Rewrites the size and the checksum of an image in place, for a file that was edited by hand. The
// rest of the bytes are not examined, so success does not mean that the image would load.
int Resum(const std::vector<std::string>& a) {
  if (a.size() != 2) return Bad("resum F");
  std::vector<u8> image;
  if (!ReadImage(a[1], &image)) return Bad("cannot read " + a[1]);
  // Both fields are about to be written into the vector, so it must reach past the end of the
  // checksum.
  if (image.size() < SAVE_AT_CHECKSUM + 4) return Refused(a[1] + ": too short for a size and a checksum");
  if (image.size() > SAVE_IMAGE_MAX) return Refused(a[1] + ": longer than 8192 bytes");
  // The size goes in before the checksum, because the sum is taken over the image that contains
  // it; the other way round, the stored sum would be stale.
  KStore32(&image[SAVE_AT_SIZE], static_cast<u32>(image.size()));
  PlrSaveStoreChecksum(image.data(), static_cast<u32>(image.size()));
  if (!WriteImage(a[1], image)) return Bad("cannot write " + a[1]);
  return 0;
}

int Dump(const std::vector<std::string>& a) {
  if (a.size() != 2) return Bad("dump F");
  std::vector<u8> image;
  if (!ReadImage(a[1], &image)) return Bad("cannot read " + a[1]);
  // SaveHeaderRead gets a bare pointer and no length, so the whole header must be there
  // beforehand.
  if (image.size() < SAVE_HEADER_BYTES) return Refused(a[1] + ": shorter than the header");
  SaveHeader h;
  SaveHeaderRead(image.data(), &h);
  // Summed over the bytes really in the file, not over the size its header claims. A wrong sum is
  // only reported as checksum-ok 0; the exit status stays 0.
  const u32 sum = PlrSaveChecksum(image.data(), static_cast<u32>(image.size()));
  std::printf("bytes %zu\nmagic 0x%08X\nversion %u\nsize %u\nchecksum 0x%08X\nchecksum-ok %u\n", image.size(), h.dwMagic,
              h.dwVersion, h.dwSize, h.dwChecksum, sum == h.dwChecksum ? 1u : 0u);
  std::printf("flags %u\nname %s\ncharflags 0x%04X\nclass %u\nlevel %u\nskillslots %u\nenter %u\n", h.dwFlags, h.szName,
              h.dwCharFlags, h.nClass, h.nLevel, h.nSkillSlots, h.dwEnterValue);
  std::printf("acts 0x%02X 0x%02X 0x%02X\nmapseed %u\n", h.abLastAct[0], h.abLastAct[1], h.abLastAct[2], h.dwMapSeed);
  std::printf("mercflags 0x%08X\nmercseed %u\nmercname %u\nhireling %u\nmercexp %u\nheaderbyte %u\n", h.dwMercFlags,
              h.dwMercSeed, h.wMercNameIndex, h.wHirelingId, h.dwMercExperience, h.bHeaderByte);
  // No slots means no skills line at all, so a reader of this output must treat the line as
  // optional.
  const std::vector<u8> slots = CharSkillSlots(image);
  if (!slots.empty()) {
    std::printf("skills");
    for (u8 v : slots) std::printf(" %u", v);
    std::printf("\n");
  }
  return 0;
}

// Loads a character, runs the game for some frames, saves it again and compares the skills. Status
// 2 covers both a refused image and skills that changed on the way. The input file is written to
// only if --out names it.
int Step(const std::vector<std::string>& a) {
  if (a.size() < 2) return Bad("step F [--frames N] [--out G]");
  unsigned long long frames = 100;
  std::string out;
  for (std::size_t i = 2; i < a.size(); ++i) {
    const bool more = i + 1 < a.size();
    if (a[i] == "--frames" && more) {
      char* end = nullptr;
      frames = std::strtoull(a[++i].c_str(), &end, 10);
      // strtoull would take a minus sign and wrap the value, hence the look at the first
      // character. The limit also makes the later cast to u32 exact.
      if (*end || a[i].empty() || a[i][0] == '-' || frames > 100000) return Bad("--frames takes 0 to 100000");
    } else if (a[i] == "--out" && more) {
      out = a[++i];
    } else {
      return Bad("step: unknown option " + a[i]);
    }
  }
  std::vector<u8> image;
  if (!ReadImage(a[1], &image)) return Bad("cannot read " + a[1]);
  if (image.size() > SAVE_IMAGE_MAX) image.resize(SAVE_IMAGE_MAX);
  std::string why;
  const std::vector<u8> after = CharLoadStepSave(image, static_cast<u32>(frames), &why);
  if (after.empty()) return Refused(a[1] + ": " + why);
  // Written before the comparison, so the saved image can be studied even when the skills turn out
  // to differ.
  if (!out.empty() && !WriteImage(out, after)) return Bad("cannot write " + out);
  const std::vector<u8> before = CharSkillSlots(image), now = CharSkillSlots(after);
  auto print = [](const char* label, const std::vector<u8>& v) {
    std::printf("%s", label);
    for (u8 b : v) std::printf(" %u", b);
    std::printf("\n");
  };
  print("skills-loaded", before);
  print("skills-saved", now);
  // An older layout's skills sit elsewhere: only the current one is compared.
  const bool older = KLoad32(image.data() + SAVE_AT_VERSION) < SAVE_MIN_VERSION;
  std::printf("frames %llu\nskills-equal %u\n", frames, older || before == now ? 1u : 0u);
  return older || before == now ? 0 : 2;
}

// Parses a whole decimal number no greater than top. Text too large for the type needs no errno
// test: strtoull then gives its largest value, which exceeds the limits passed in this file. out
// may be changed even when the result is false, so callers use it only after true.
bool Count(const std::string& text, unsigned long long top, unsigned long long* out) {
  if (text.empty() || text.size() > 20) return false;
  char* end = nullptr;
  *out = std::strtoull(text.c_str(), &end, 10);
  return *end == 0 && text[0] != '-' && *out <= top;
}

// Tries to load the image into a game of the chosen kind and prints the result, without writing a
// file. Options left out keep the defaults of CharGameKind.
int Check(const std::vector<std::string>& a) {
  if (a.size() < 2) return Bad("check F [--type T] [--expansion] [--hardcore] [--difficulty D]");
  CharGameKind kind;
  for (std::size_t i = 2; i < a.size(); ++i) {
    unsigned long long v = 0;
    const bool more = i + 1 < a.size();
    if (a[i] == "--type" && more) {
      if (!Count(a[++i], 255, &v)) return Bad("--type takes 0 to 255");
      kind.type = static_cast<u8>(v);
    } else if (a[i] == "--difficulty" && more) {
      if (!Count(a[++i], 2, &v)) return Bad("--difficulty takes 0 to 2");
      kind.difficulty = static_cast<u8>(v);
    } else if (a[i] == "--expansion") {
      kind.expansion = true;
    } else if (a[i] == "--hardcore") {
      kind.hardcore = true;
    } else {
      return Bad("check: unknown option " + a[i]);
    }
  }
  std::vector<u8> image;
  if (!ReadImage(a[1], &image)) return Bad("cannot read " + a[1]);
  // As a save file is read: at most one image's worth.
  if (image.size() > SAVE_IMAGE_MAX) image.resize(SAVE_IMAGE_MAX);
  char name[16];
  u8 cls = 0;
  // The game is set up with the name and class found in the image, so that the load meets a client
  // matching the character.
  CharImageName(image, name, &cls);
  CharGame game(kind, name, cls);
  Unit* unit = nullptr;
  i32 code = -1;
  const u32 result = game.Load(image.data(), static_cast<u32>(image.size()), &unit, &code);
  if (result == 0) {
    std::printf("ok\n");
    return 0;
  }
  std::printf("result %u code %d\n", result, code);
  return 2;
}

int Items(const std::vector<std::string>& a) {
  if (a.size() != 2) return Bad("items F");
  std::vector<u8> image;
  if (!ReadImage(a[1], &image)) return Bad("cannot read " + a[1]);
  if (image.size() > SAVE_IMAGE_MAX) image.resize(SAVE_IMAGE_MAX);
  if (image.size() < SAVE_HEADER_BYTES) return Refused(a[1] + ": shorter than the header");
  SaveHeader h;
  SaveHeaderRead(image.data(), &h);
  // The name field may fill all its bytes, so it is ended by hand before it is used as a C string.
  h.szName[15] = 0;
  // Read in a game of the character's kind: an expansion game takes only an
  // expansion character.
  CharGameKind kind;
  kind.expansion = (h.dwCharFlags & SAVE_CHAR_EXPANSION) != 0;
  // An empty name is replaced and a class of 7 or more becomes 0, so a damaged header still gives
  // CharGame usable values; the load then decides about the image.
  CharGame game(kind, h.szName[0] ? h.szName : "Nobody", h.nClass < 7 ? h.nClass : 0);
  Unit* unit = nullptr;
  i32 code = -1;
  // A result of 0 without a unit is refused too, since the listing below reads the unit's
  // inventory.
  if (const u32 result = game.Load(image.data(), static_cast<u32>(image.size()), &unit, &code); result || !unit)
    return Refused(a[1] + ": load result " + std::to_string(result) + " code " + std::to_string(code));
  for (Unit* i = INVENTORYGetFirstItem(unit->pInventory); i; i = INVENTORYGetNextItem(i)) {
    const u32 c = ITEMSGetCode(i);
    // The code holds its first letter in the lowest byte: 0x20706163 unpacks to 'c', 'a', 'p' and
    // a blank. The loop below then trims blanks from the end, which prints "cap".
    char text[5] = {char(c), char(c >> 8), char(c >> 16), char(c >> 24), 0};
    for (i32 k = 3; k >= 0 && text[k] == ' '; --k) text[k] = 0;
    std::printf("item %s q %d seed %u page %u\n", text, ITEMSGetQuality(i), i->dwInitSeed, ITEMSDataGetPage(i));
  }
  std::printf("gold %d stash %d\n", StatsGetUnitStat(unit, STATS_GOLD, 0), StatsGetUnitStat(unit, STATS_GOLD + 1, 0));
  return 0;
}

int Fixtures(const std::vector<std::string>& a) {
  if (a.size() != 2) return Bad("fixtures DIR");
  std::error_code ec;
  // The error_code overload does not throw when the folder cannot be made; the exit status follows
  // from CharWriteFixtures alone.
  std::filesystem::create_directories(a[1], ec);
  std::string why;
  if (!CharWriteFixtures(a[1], &why)) {
    std::fprintf(stderr, "vqsrv: char: %s\n", why.c_str());
    return 1;
  }
  return 0;
}

// Prints one JSON object on a single line; "first" appears only when there is a text for it. Both
// options are required, so each run can be repeated from its command line.
int RoundTrip(const std::vector<std::string>& a) {
  unsigned long long seed = 0, count = 0;
  bool haveSeed = false, haveCount = false;
  for (std::size_t i = 1; i < a.size(); ++i) {
    const bool more = i + 1 < a.size();
    if (a[i] == "--seed" && more) {
      if (!Count(a[++i], 0xFFFFFFFFull, &seed)) return Bad("--seed takes a number");
      haveSeed = true;
    } else if (a[i] == "--count" && more) {
      if (!Count(a[++i], 1000000, &count)) return Bad("--count takes up to 1000000");
      haveCount = true;
    } else {
      return Bad("roundtrip: unknown option " + a[i]);
    }
  }
  if (!haveSeed || !haveCount) return Bad("roundtrip needs --seed S and --count N");
  const RoundTripResult r = CharRoundTrip(seed, static_cast<u32>(count));
  std::printf("{\"count\": %u, \"mismatches\": %u", r.count, r.mismatches);
  if (!r.first.empty()) std::printf(", \"first\": \"%s\"", r.first.c_str());
  std::printf("}\n");
  return r.mismatches ? 2 : 0;
}

}  // namespace

// Mirrors how the handlers read their arguments: a leading file or folder at index 1, or the value
// after --out. "roundtrip" takes no path and gives false. A new command or option with a path
// needs an entry here too, or its relative path would be looked up from the changed folder.
bool CharArgIsPath(const std::vector<std::string>& args, std::size_t i) {
  if (args.empty() || i == 0 || i >= args.size()) return false;
  if (args[0] == "new") return args[i - 1] == "--out";
  if (args[0] == "step") return i == 1 || args[i - 1] == "--out";
  return (args[0] == "resum" || args[0] == "dump" || args[0] == "check" || args[0] == "fixtures" ||
          args[0] == "items") &&
         i == 1;
}

// args[0] stays in the list, so handlers find their first own argument at index 1.
int RunChar(const std::vector<std::string>& args) {
  if (args.empty()) return Bad("no char command");
  if (args[0] == "new") return New(args);
  if (args[0] == "resum") return Resum(args);
  if (args[0] == "dump") return Dump(args);
  if (args[0] == "check") return Check(args);
  if (args[0] == "fixtures") return Fixtures(args);
  if (args[0] == "items") return Items(args);
  if (args[0] == "roundtrip") return RoundTrip(args);
  if (args[0] == "step") return Step(args);
  return Bad("unknown char command \"" + args[0] + "\"");
}

}  // namespace vqsrv
