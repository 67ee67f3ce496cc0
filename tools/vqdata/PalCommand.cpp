/*
 * Turns a text palette source into binary palette files and checks one kind of them. PalCommand
 * takes the first word as the command and hands the remaining arguments to its handler. The two
 * building handlers share one path: scan the arguments, let ReadPalette fill a 256-entry array,
 * have a kit builder turn it into bytes, and pass those to Write. The checking handler only reads.
 * No state outlives a call, and a failure at one step returns exit status 1 before the later steps
 * run.
 */
#include "PalCommand.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "kit/ItemPaletteWriter.h"
#include "kit/PaletteWriter.h"
#include "tools/ToolArgs.h"

namespace vqdata {

namespace {

// The byte and table counts in this text are typed in, while Check prints them from PL2_SIZE and
// COLOR_TABLE_COUNT, so a change to those constants must be repeated here by hand.
const char kPalHelp[] =
    "usage: vqdata pal build SRC --out FILE [--cut N]\n"
    "       vqdata pal check FILE\n"
    "       vqdata pal item NAME --out FILE [--src SRC] [--break short]\n"
    "\n"
    "build  reads a palette source (lines \"ramp FIRST LAST R G B R G B\", as in\n"
    "       data/gfx/palette/act1.txt) and writes its pal.pl2: the palette and\n"
    "       the 72 colour tables built from it. --cut N writes only the first N\n"
    "       bytes, which makes a broken file for tests.\n"
    "check  rebuilds the tables from the file's own palette and compares: prints\n"
    "       \"443175 bytes, 72 tables, OK\" and exits 0, else names the file's\n"
    "       size or the first differing byte and its table and exits 1.\n"
    "item   writes the item palette transform NAME (grey, grey2, gold, brown,\n"
    "       greybrown, invgrey, invgrey2 or invgreybrown: 21 maps of 256 bytes)\n"
    "       made from the palette source SRC (act 1's by default), as \"make\"\n"
    "       packs it; --break short keeps only its first 5000 bytes.\n";

// Returns the exit status as well as printing, so a caller can report and leave in one statement.
// File errors go through it too, not just bad arguments.
int Usage(const std::string& why) {
  std::fprintf(stderr, "vqdata: pal: %s (vqdata pal --help)\n", why.c_str());
  return 1;
}

// Binary mode keeps line-end bytes as they are, which matters because Check passes on the raw
// bytes of a pl2 file. An empty file counts as a success and gives an empty string.
bool ReadAll(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// A palette source into the palette; the exit status of a failure, else 0.
int ReadPalette(const std::string& source, PaletteEntry* palette) {
  std::string text, why;
  if (!ReadAll(source, &text)) return Usage("cannot read " + source);
  // A parse error is reported under the source's name and without the help hint, since the mistake
  // is in the file and not on the command line.
  if (!ParsePaletteSource(text, palette, &why)) {
    std::fprintf(stderr, "vqdata: pal: %s: %s\n", source.c_str(), why.c_str());
    return 1;
  }
  return 0;
}

int Write(const std::string& out, const std::vector<u8>& bytes) {
  std::ofstream f(out, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing before the test flushes the buffered bytes, so an error that shows up only then, such
  // as a full disk, is still seen. A failed open is caught by the same test.
  f.close();
  if (!f) return Usage("cannot write " + out);
  return 0;
}

int Build(const std::vector<std::string>& args) {
  std::string source, out;
  // -1 stands for no cut, because 0 is a valid request that writes an empty file.
  long cut = -1;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--out" && i + 1 < args.size()) {
      out = args[++i];
    } else if (a == "--cut" && i + 1 < args.size()) {
      char* end = nullptr;
      cut = std::strtol(args[++i].c_str(), &end, 10);
      // strtol stops at the first character that is not part of the number, so "12x" leaves end at
      // the x and is refused.
      if (*end || cut < 0) return Usage("--cut takes a byte count");
    } else if (!a.empty() && a[0] == '-') {
      return Usage("unknown option " + a);
    } else if (source.empty()) {
      source = a;
    } else {
      return Usage("one source only");
    }
  }
  if (source.empty() || out.empty()) return Usage("build needs SRC and --out FILE");
  PaletteEntry palette[256];
  if (const int failed = ReadPalette(source, palette)) return failed;
  std::vector<u8> pl2 = BuildPl2(palette);
  // An empty result is how the builder reports failure, so it must be tested before the cut, which
  // may empty the vector on purpose.
  if (pl2.empty()) return Usage("the tables cannot be built");
  // The cut only shortens: 100 keeps the first 100 bytes, while a count at or above the full size
  // leaves the file whole.
  if (cut >= 0 && static_cast<std::size_t>(cut) < pl2.size()) pl2.resize(static_cast<std::size_t>(cut));
  return Write(out, pl2);
}

int Check(const std::vector<std::string>& args) {
  if (args.size() != 1 || args[0].empty() || args[0][0] == '-') return Usage("check needs one FILE");
  std::string bytes, why;
  if (!ReadAll(args[0], &bytes)) return Usage("cannot read " + args[0]);
  std::vector<u8> file(bytes.begin(), bytes.end());
  // A mismatch is the answer the user asked for, so it goes to standard output, unlike the usage
  // and read errors; the exit status is 1 in both cases.
  if (!CheckPl2(file, &why)) {
    std::printf("%s: %s\n", args[0].c_str(), why.c_str());
    return 1;
  }
  std::printf("%u bytes, %u tables, OK\n", static_cast<unsigned>(PL2_SIZE), static_cast<unsigned>(COLOR_TABLE_COUNT));
  return 0;
}

int Item(const std::vector<std::string>& args) {
  // The default source lies under the data folder fixed at compile time; --src replaces the whole
  // path, not just the file name.
  std::string name, out, spoil, source = std::string(VQ_DATA_SOURCE_DIR) + "/gfx/palette/act1.txt";
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool more = i + 1 < args.size();
    if (a == "--out" && more)
      out = args[++i];
    else if (a == "--src" && more)
      source = args[++i];
    else if (a == "--break" && more)
      spoil = args[++i];
    else if (!a.empty() && a[0] == '-')
      return Usage("unknown option " + a);
    else if (name.empty())
      name = a;
    else
      return Usage("one NAME only");
  }
  if (name.empty() || out.empty()) return Usage("item needs NAME and --out FILE");
  if (!spoil.empty() && spoil != "short") return Usage("--break takes short");
  PaletteEntry palette[256];
  if (const int failed = ReadPalette(source, palette)) return failed;
  std::vector<u8> map = BuildItemPalette(name, palette);
  if (map.empty()) return Usage("no item palette is named \"" + name + "\"");
  // With 21 maps of 256 bytes the full size is 5376, so 5000 bytes keep 19 whole maps (4864 bytes)
  // and 136 bytes of the next.
  if (spoil == "short") map.resize(5000);
  return Write(out, map);
}

}  // namespace

int PalCommand(const std::vector<std::string>& args) {
  if (toolargs::WantsHelp(args)) return toolargs::Help(kPalHelp);
  if (args.empty()) return Usage("build, check or item");
  // Skipping the first element is valid only because the empty list was turned away above.
  std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "build") return Build(rest);
  if (args[0] == "check") return Check(rest);
  if (args[0] == "item") return Item(rest);
  return Usage("unknown pal command \"" + args[0] + "\"");
}

}  // namespace vqdata
