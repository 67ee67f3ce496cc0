/*
 * Fills a StartOptions from Vq.ini and then from the command line, both driven by one table that
 * ties an INI section and key, a switch word, a value type and a field together. OptionsLoad finds
 * the INI path and passes on to OptionsLoadFrom, which clears the structure, reads the INI and
 * then lets the switches overwrite it. The parser cuts the command line at dashes, matches each
 * piece against the table and stores the value by the row's type. The help walks the same table
 * beside a parallel array of descriptions, so a row added to one needs its line in the other.
 */
#include "Exe/Options.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/LogManager.h"
#include "Platform/PlatIni.h"
#include "Platform/PlatPath.h"
#include "VqMulti/Chat/ChatIgnoreList.h"

namespace {

// Offset of a row that has no field behind it; StoreInt and StoreText drop the value for such a
// row.
constexpr int kNoField = -1;
// One byte more than the longest word, for the terminator. The word, value and raw buffers all
// have this size.
constexpr int kWordSize = OPTION_WORD_MAX + 1;

// Expands to two initializers, the field's byte offset and its width, so a row follows its field
// when the type or position in StartOptions changes.
#define OPT_FIELD(f) static_cast<int>(offsetof(StartOptions, f)), static_cast<int>(sizeof(StartOptions::f))

// Several words may share a key and field, as w, window and windowed do; such rows need the same
// default, because the INI pass stores each in turn and the last one stays. Switch words are
// written in lower case, since the parser lowers its input before it compares. The last column is
// the value used when the INI has no such key.
const OptionRow kOptionTable[OPTION_ROW_COUNT] = {
    {"DEBUG", "CRASHAPP", "crash", OPTION_FLAG, OPT_FIELD(crashApp), 0},
    {"VIDEO", "WINDOW", "w", OPTION_FLAG, OPT_FIELD(window), 0},
    {"VIDEO", "WINDOW", "window", OPTION_FLAG, OPT_FIELD(window), 0},
    {"VIDEO", "WINDOW", "windowed", OPTION_FLAG, OPT_FIELD(window), 0},
    {"VIDEO", "ASPECT", "nofixaspect", OPTION_FLAG, OPT_FIELD(aspect), 0},
    {"VIDEO", "3DFX", "3dfx", OPTION_FLAG, OPT_FIELD(glide), 0},
    {"VIDEO", "OPENGL", "opengl", OPTION_FLAG, OPT_FIELD(openGl), 0},
    {"VIDEO", "D3D", "d3d", OPTION_FLAG, OPT_FIELD(d3d), 0},
    {"VIDEO", "RAVE", "rave", OPTION_FLAG, OPT_FIELD(rave), 0},
    {"VIDEO", "PERSPECTIVE", "per", OPTION_FLAG, OPT_FIELD(perspective), 0},
    {"VIDEO", "QUALITY", "lq", OPTION_FLAG, OPT_FIELD(quality), 0},
    {"VIDEO", "GAMMA", "gamma", OPTION_INT, OPT_FIELD(gamma), 0},
    {"VIDEO", "VSYNC", "vsync", OPTION_FLAG, OPT_FIELD(vsync), 0},
    {"VIDEO", "FRAMERATE", "fr", OPTION_INT, OPT_FIELD(frameRate), 0},
    {"NETWORK", "SERVERIP", "s", OPTION_TEXT, OPT_FIELD(serverIp), 0},
    {"NETWORK", "GAMETYPE", "gametype", OPTION_INT, OPT_FIELD(gameType), 0},
    {"NETWORK", "ARENA", "arena", OPTION_INT, OPT_FIELD(arena), 0},
    {"NETWORK", "JOINID", "joinid", OPTION_INT, OPT_FIELD(joinId), 0},
    {"NETWORK", "GAMENAME", "gamename", OPTION_TEXT, OPT_FIELD(gameName), 0},
    {"NETWORK", "GATHERHALLIP", "gh", OPTION_TEXT, OPT_FIELD(gatherhallIp), 0},
    {"NETWORK", "MCPIP", "mcpip", OPTION_TEXT, OPT_FIELD(mcpIp), 0},
    {"CHARACTER", "AMAZON", "ama", OPTION_FLAG, OPT_FIELD(amazon), 1},
    {"CHARACTER", "PALADIN", "pal", OPTION_FLAG, OPT_FIELD(paladin), 0},
    {"CHARACTER", "SORCERESS", "sor", OPTION_FLAG, OPT_FIELD(sorceress), 0},
    {"CHARACTER", "NECROMANCER", "nec", OPTION_FLAG, OPT_FIELD(necromancer), 0},
    {"CHARACTER", "BARBARIAN", "bar", OPTION_FLAG, OPT_FIELD(barbarian), 0},
    {"CHARACTER", "INVINCIBLE", "i", OPTION_FLAG, OPT_FIELD(invincible), 0},
    {"CHARACTER", "NAME", "name", OPTION_TEXT, OPT_FIELD(name), 0},
    {"CHARACTER", "REALM", "realm", OPTION_TEXT, OPT_FIELD(realm), 0},
    {"CHARACTER", "CTEMP", "ctemp", OPTION_INT, OPT_FIELD(cTemp), 0},
    {"MONSTER", "NOMONSTERS", "nm", OPTION_FLAG, OPT_FIELD(noMonsters), 0},
    {"MONSTER", "MONSTERCLASS", "m", OPTION_INT, OPT_FIELD(monsterClass), 0},
    {"MONSTER", "MONSTERINFO", "minfo", OPTION_FLAG, OPT_FIELD(monsterInfo), 0},
    {"MONSTER", "MONSTERDEBUG", "md", OPTION_INT, OPT_FIELD(monsterDebug), 0},
    {"ITEM", "RARE", "rare", OPTION_FLAG, OPT_FIELD(rare), 0},
    {"ITEM", "UNIQUE", "unique", OPTION_FLAG, OPT_FIELD(unique), 0},
    {"INTERFACE", "ACT", "act", OPTION_INT, OPT_FIELD(act), 1},
    {"DEBUG", "LOG", "log", OPTION_FLAG, OPT_FIELD(log), 0},
    {"DEBUG", "MSGLOG", "msglog", OPTION_FLAG, OPT_FIELD(msgLog), 0},
    {"DEBUG", "SAFEMODE", "safe", OPTION_FLAG, OPT_FIELD(safeMode), 0},
    {"DEBUG", "NOSAVE", "nosave", OPTION_FLAG, OPT_FIELD(noSave), 0},
    {"DEBUG", "SEED", "seed", OPTION_INT, OPT_FIELD(seed), 0},
    {"NETWORK", "NOPK", "nopk", OPTION_FLAG, OPT_FIELD(noPk), 0},
    {"DEBUG", "CHEATS", "cheats", OPTION_FLAG, OPT_FIELD(cheats), 0},
    {"DEBUG", "TEEN", "teen", OPTION_FLAG, OPT_FIELD(teen), 0},
    {"DEBUG", "NOSOUND", "ns", OPTION_FLAG, OPT_FIELD(noSound), 0},
    {"FILEIO", "NOPREDLOAD", "npl", OPTION_FLAG, OPT_FIELD(noPredLoad), 0},
    {"FILEIO", "DIRECT", "direct", OPTION_FLAG, OPT_FIELD(direct), 0},
    {"FILEIO", "LOWEND", "lem", OPTION_FLAG, OPT_FIELD(lowEnd), 0},
    {"DEBUG", "QuEsTs", "questall", OPTION_FLAG, OPT_FIELD(quests), 0},
    // COMINT keeps its row, but no outside value ever reaches the pointer field.
    {"NETWORK", "COMINT", "comint", OPTION_INT, kNoField, 0, 0},
    {"NETWORK", "SKIPTOGATHERHALL", "skiptogatherhall", OPTION_FLAG, OPT_FIELD(skipToGatherhall), 0},
    {"NETWORK", "OPENC", "openc", OPTION_FLAG, OPT_FIELD(openC), 0},
    {"FILEIO", "NOCOMPRESS", "nocompress", OPTION_FLAG, OPT_FIELD(noCompress), 0},
    {"TXT", "TXT", "txt", OPTION_FLAG, OPT_FIELD(txt), 0},
    {"BUILD", "BUILD", "build", OPTION_FLAG, OPT_FIELD(build), 0},
    {"DEBUG", "NOSOUND", "nosound", OPTION_FLAG, OPT_FIELD(noSound), 0},
    {"DEBUG", "SOUNDBKG", "sndbkg", OPTION_FLAG, OPT_FIELD(soundBkg), 0},
    {"DEBUG", "SRVTHREADS", "srvthreads", OPTION_INT, OPT_FIELD(srvThreads), 0},
};

#undef OPT_FIELD

// What each row of the option table does, for the help text (same order).
const char* const kOptionHelp[OPTION_ROW_COUNT] = {
    "faults at once (tries the crash report)",
    "runs in a window",
    "runs in a window",
    "runs in a window",
    "drops the fixed aspect ratio",
    "picks the Glide renderer",
    "asks for OpenGL (no renderer of its own: ignored)",
    "picks the Direct3D renderer",
    "kept for the INI file; nothing reads it",
    "turns the perspective view on (hardware renderers)",
    "toggles the light quality",
    "sets the gamma",
    "waits for the vertical retrace",
    "the frame-rate setting of the client",
    "the address of the game server to join",
    "the type of the game to start or join",
    "the arena setting of the game",
    "the id of the game to join",
    "the name of the game to start or join",
    "the address of the online service",
    "the address of the realm server",
    "a character of the first class",
    "a character of the second class",
    "a character of the third class",
    "a character of the fourth class",
    "a character of the fifth class",
    "an invincible character",
    "the character's name",
    "the realm of the character",
    "the character template",
    "no monsters",
    "the monster class to test",
    "shows monster information",
    "the monster debug level",
    "rare items",
    "unique items",
    "the act to start in",
    "writes the game log",
    "writes the message log",
    "safe mode",
    "saves no characters",
    "the seed of the game",
    "no player killing",
    "cheats",
    "the teen mode",
    "no sound",
    "no predictive loading",
    "reads loose files before the archives",
    "the low-end mode",
    "every quest",
    "a host's table of operations (never taken from outside)",
    "skips to the online service",
    "open characters",
    "no frame compression",
    "compiles the data tables from their texts",
    "the build mode",
    "no sound",
    "sound while in the background",
    "runs the served games on N scheduler threads (0, the default: on the frame)",
};

// Help text only: the words that really pick a mode are in ModeParseCommandLine's own list, so a
// change there has to be repeated here. That function skips the client mode, hence no row for it.
const char* const kModeHelp[][2] = {
    {"launcher", "the front-end menus (the default)"},
    {"multiplayer", "the online lobby"},
    {"expand", "the game client of the expansion"},
    {"server", "the server mode (no module: ends in a fatal error)"},
    {"modstate0", "start-up and shut-down only"},
};

// The caller must rule out kNoField first, as an offset of -1 would point before the structure.
u8* FieldOf(StartOptions* options, const OptionRow& row) {
  return reinterpret_cast<u8*>(options) + row.offset;
}

// An integer keeps the low bytes of its value when the field is narrower.
void StoreInt(StartOptions* options, const OptionRow& row, u32 value) {
  if (row.offset == kNoField) return;
  u8* f = FieldOf(options, row);
  // The width picks how much is written, so a narrow field never spills into its neighbour: 300
  // stored in a one-byte field becomes 44. The copies go through memcpy because f is a plain byte
  // pointer with no type of its own.
  switch (row.width) {
    case 1: *f = static_cast<u8>(value); break;
    case 2: { u16 v = static_cast<u16>(value); std::memcpy(f, &v, 2); break; }
    default: std::memcpy(f, &value, 4); break;
  }
}

void StoreText(StartOptions* options, const OptionRow& row, const char* text) {
  if (row.offset == kNoField) return;
  char* f = reinterpret_cast<char*>(FieldOf(options, row));
  // Text too long for the field is cut to width - 1 characters. Shorter text is padded with zeros,
  // so nothing of a longer INI value remains behind a switch's value.
  std::strncpy(f, text, row.width - 1);
  f[row.width - 1] = 0;
}

// The colon counts as a blank, so "-seed:5" and "-seed 5" mean the same. It also ends a value:
// "host:4000" is kept as "host".
bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == ':'; }

// The file name is appended with no separator between, so the folder text has to end in one. An
// unknown program folder gives an empty path.
std::string IniPath() {
  char folder[PLAT_MAX_PATH];
  if (!SysGetProgramFolder(folder, sizeof(folder))) return std::string();
  return PlatPathToHost((std::string(folder) + "Vq.ini").c_str());
}

}  // namespace

const OptionRow* OptionsGetTable() { return kOptionTable; }

// Compares whole arguments in their exact case, before main joins them into one text, so an "-h"
// inside a longer argument does not count.
bool OptionsWantHelp(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (argv[i] && (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0 ||
                    std::strcmp(argv[i], "-?") == 0))
      return true;
  return false;
}

void OptionsPrintHelp(std::FILE* out) {
  std::fputs("usage: Game [-MODE] [-SWITCH [VALUE]]...\n"
             "Starts the game. A switch is a dash, its word (any case) and its value;\n"
             "the same settings come first from Vq.ini beside the program, as KEY=VALUE\n"
             "lines under [SECTION].\n\nStart modes:\n",
             out);
  for (const auto& m : kModeHelp) std::fprintf(out, "  -%-18s %s\n", m[0], m[1]);
  std::fputs("\nSwitches:\n", out);
  // Indexed by the row's type, so the order must follow the numeric values of OPTION_FLAG,
  // OPTION_INT and OPTION_TEXT.
  static const char* const kTypes[] = {"", " N", " TEXT"};
  for (int i = 0; i < OPTION_ROW_COUNT; ++i) {
    const OptionRow& r = kOptionTable[i];
    const std::string word = std::string(r.switchWord) + kTypes[r.type];
    const std::string ini = std::string("[") + r.section + "] " + r.key;
    // The widths are minimums: a longer entry pushes its line to the right and is not cut. The
    // widest INI entry, "[NETWORK] SKIPTOGATHERHALL", fills its 26 columns exactly.
    std::fprintf(out, "  -%-18s %-26s %s\n", word.c_str(), ini.c_str(), kOptionHelp[i]);
  }
  std::fputs("\nSwitches of the game client (each a word of its own):\n"
             "  -r                 records the player's input into Record.dr1 in the state folder\n"
             "                     as the game ends\n"
             "  -p                 plays Record.dr1 back at its game frames, on its act seed; live\n"
             "                     input does not reach the game (the close still does)\n",
             out);
  std::fputs("\nThe data archives come from the install folder (the program's folder, or\n"
             "VHARUNE2_INSTALL_DIR); \"vqdata make DIR\" writes the sample ones. Settings,\n"
             "saves, logs and crash reports go below VHARUNE2_ROOT when it is set.\n",
             out);
}

// Matches the whole word in exact case, so callers pass lower case. The first matching row wins.
int OptionsFindRow(const char* word) {
  for (int i = 0; i < OPTION_ROW_COUNT; ++i)
    if (std::strcmp(kOptionTable[i].switchWord, word) == 0) return i;
  return -1;
}

// Keeps the first run of characters between separators and works in place: ": 5 7" becomes "5". A
// text value therefore cannot hold a blank. A value of separators alone becomes empty.
void OptionsTrimValue(char* value) {
  char* p = value;
  while (*p && IsSeparator(*p)) ++p;
  char* e = p;
  while (*e && !IsSeparator(*e)) ++e;
  std::size_t n = static_cast<std::size_t>(e - p);
  // Source and target overlap whenever leading separators were skipped, which memcpy does not
  // allow.
  std::memmove(value, p, n);
  value[n] = 0;
}

// Splits the text after a dash into a switch word and its value, and returns the table row, -1 for
// no match, or OPTION_WORD_TOO_LONG. Both buffers must hold kWordSize bytes. For "seed5 -act2" the
// raw word is "seed5 "; the tries "seed5 " and "seed5" fail, "seed" matches, and the value is "5".
int OptionsFindSwitch(char* word, const char* text, char* value) {
  // The raw word runs to the next dash; it must fit the switch buffers.
  std::size_t n = 0;
  // Any dash ends the word, with or without a blank before it, so a value cannot contain one:
  // "name a-b" gives the name "a". Value and trailing blanks count towards the length limit too.
  while (text[n] && text[n] != '-') {
    // Input refused with its reason, not a broken invariant.
    if (n + 1 >= static_cast<std::size_t>(kWordSize)) {
      word[0] = value[0] = 0;
      return OPTION_WORD_TOO_LONG;
    }
    ++n;
  }
  char raw[kWordSize];
  std::memcpy(raw, text, n);
  raw[n] = 0;
  // Only the copy used for the search is lowered; raw keeps the case, so "-NAME Foo" still yields
  // "Foo".
  std::memcpy(word, raw, n + 1);
  for (char* p = word; *p; ++p)
    if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');

  int row = -1;
  std::size_t k = n;
  // Shortens the word from its end until a row matches, so the longest switch wins: "md3" finds
  // "md" with value 3 before "m" could take "d3" as its value.
  for (; k >= 1; --k) {
    word[k] = 0;
    row = OptionsFindRow(word);
    if (row >= 0) break;
  }
  if (row < 0) {
    value[0] = 0;
    return -1;
  }
  // Lowering changes no lengths, so the first k characters of raw are the matched switch and the
  // rest, terminator included, is the value.
  std::memcpy(value, raw + k, n - k + 1);
  OptionsTrimValue(value);
  return row;
}

// Later switches overwrite earlier ones. On false, the switches before the overlong word are
// already stored, and *badWord points into commandLine itself, so it lives no longer than that
// text.
bool OptionsParseCommandLine(const char* commandLine, StartOptions* options, const char** badWord) {
  if (!commandLine) return true;
  std::size_t n = std::strlen(commandLine);
  for (std::size_t i = 0; i < n; ++i) {
    // A dash at the very end has no word after it and is passed over.
    if (commandLine[i] != '-' || i + 1 >= n) continue;
    char word[kWordSize];
    char value[kWordSize];
    int row = OptionsFindSwitch(word, commandLine + i + 1, value);
    if (row == OPTION_WORD_TOO_LONG) {
      if (badWord) *badWord = commandLine + i + 1;
      return false;
    }
    // An unknown word is no error: the client's own "-r" and "-p" have no row here and pass this
    // way.
    if (row < 0) continue;
    const OptionRow& r = kOptionTable[row];
    switch (r.type) {
      // The value of a flag is ignored, so "-w 0" still turns the window on; a switch can set a
      // flag but not clear it.
      case OPTION_FLAG: StoreInt(options, r, 1); break;
      // A value that does not start with a number counts as 0, so a bare "-act" replaces the
      // default 1 by 0.
      case OPTION_INT: StoreInt(options, r, static_cast<u32>(std::atoi(value))); break;
      case OPTION_TEXT: StoreText(options, r, value); break;
    }
  }
  return true;
}

// Writes each row that has a field, found in the INI or not, so it has to run before the command
// line or it would undo the switches.
void OptionsReadIniFrom(StartOptions* options, const char* iniHostPath) {
  for (const OptionRow& r : kOptionTable) {
    switch (r.type) {
      case OPTION_FLAG:
        // Any nonzero number becomes 1. A 0 in the INI clears a flag whose default is on, such as
        // AMAZON.
        StoreInt(options, r, PlatIniGetInt(r.section, r.key, r.defaultValue, iniHostPath) != 0 ? 1 : 0);
        break;
      case OPTION_INT:
        StoreInt(options, r, PlatIniGetInt(r.section, r.key, r.defaultValue, iniHostPath));
        break;
      case OPTION_TEXT: {
        char text[OPTION_TEXT_SIZE];
        // Text rows fall back to an empty string; their default column is not used.
        PlatIniGetString(r.section, r.key, "", text, sizeof(text), iniHostPath);
        StoreText(options, r, text);
        break;
      }
    }
  }
}

void OptionsReadIni(StartOptions* options) { OptionsReadIniFrom(options, IniPath().c_str()); }

bool OptionsLoadFrom(StartOptions* options, const char* commandLine, const char* iniHostPath) {
  // Also nulls the comInt pointer, which neither the INI nor a switch can fill.
  std::memset(options, 0, sizeof(*options));
  OptionsReadIniFrom(options, iniHostPath);
  // Made before the parse can fail, so the list exists on a false return too; GameMain frees it in
  // that case.
  ChatCreateIgnoreList();
  const char* bad = nullptr;
  if (OptionsParseCommandLine(commandLine, options, &bad)) return true;
  // The overlong word has no terminator of its own and runs on into the rest of the command line,
  // so the message quotes at most 40 characters.
  const std::string start(bad, strnlen(bad, 40));
  LogPrintf("Start-up refused: a word of the command line is longer than %d characters (\"%s...\").",
            OPTION_WORD_MAX, start.c_str());
  std::fprintf(stderr, "Vharune II: a word of the command line is longer than %d characters: \"%s...\"\n",
               OPTION_WORD_MAX, start.c_str());
  return false;
}

bool OptionsLoad(StartOptions* options, const char* commandLine) {
  return OptionsLoadFrom(options, commandLine, IniPath().c_str());
}
