/*
 * Builds small binary files for the command line: a font's glyph cel with its record table, and a
 * sound driver file carrying a chosen version. Both commands take the same path: answer a help
 * request, insist on the word make, let MakeArgs split the remaining words, check the --break
 * word, then build the bytes in memory and write them. Output is touched only after the input has
 * been accepted, so a bad source or version leaves existing files as they were.
 */
#include "FontCommand.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "kit/FontWriter.h"
#include "kit/VxdWriter.h"
#include "tools/ToolArgs.h"

namespace vqdata {

namespace {

const char kFontHelp[] =
    "usage: vqdata font make SRC --out DIR [--break records40]\n"
    "\n"
    "make    writes DIR/NAME.vc6 (the glyph cel: frame C draws code C) and\n"
    "        DIR/NAME.tbl (256 glyph records in code order) of a font source\n"
    "        (data/gfx/font/NAME.txt); DIR is created when missing. --break\n"
    "        records40 keeps only the first 40 glyph records in the table.\n";

const char kVxdHelp[] =
    "usage: vqdata vxd make MAJOR.MINOR.0.BUILD --out FILE [--break norsrc|lepast]\n"
    "\n"
    "make    writes a sound driver file whose version resource gives that\n"
    "        version. --break norsrc gives the version resource length 0,\n"
    "        lepast points the \"LE\" header offset past the end of the file.\n";

// Returns 1, the failing exit status, so a caller can report and leave in one return statement.
int Fail(const std::string& command, const std::string& why) {
  std::fprintf(stderr, "vqdata: %s: %s\n", command.c_str(), why.c_str());
  return 1;
}

// Closing before the test matters: a flush that fails at close then shows in the stream state. A
// failed open sets that state too, so it needs no check of its own.
bool WriteAll(const std::string& path, const std::vector<u8>& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  f.close();
  return static_cast<bool>(f);
}

// SRC and the options of a "make": --out and --break take a value.
bool MakeArgs(const std::string& command, const std::vector<std::string>& args, std::string* source,
              std::string* out, std::string* spoil, int* status) {
  for (size_t i = 0; i < args.size(); ++i) {
    // An option that is the last word has no value and falls through to the '-' branch: "SRC
    // --out" is reported as unknown option --out.
    const bool more = i + 1 < args.size();
    if (args[i] == "--out" && more) {
      *out = args[++i];
    } else if (args[i] == "--break" && more) {
      *spoil = args[++i];
    } else if (!args[i].empty() && args[i][0] == '-') {
      *status = Fail(command, "unknown option " + args[i]);
      return false;
    } else if (source->empty()) {
      *source = args[i];
    } else {
      *status = Fail(command, "one source only");
      return false;
    }
  }
  if (source->empty() || out->empty()) {
    *status = Fail(command, "make needs a source and --out (vqdata " + command + " --help)");
    return false;
  }
  return true;
}

}  // namespace

int FontCommand(const std::vector<std::string>& args) {
  namespace fs = std::filesystem;
  if (toolargs::WantsHelp(args)) return toolargs::Help(kFontHelp);
  if (args.empty() || args[0] != "make") return Fail("font", "make SRC --out DIR (vqdata font --help)");
  std::string source, out, spoil;
  int status = 0;
  // Skipping the first word is valid because the check above has ruled out an empty list.
  if (!MakeArgs("font", std::vector<std::string>(args.begin() + 1, args.end()), &source, &out, &spoil, &status))
    return status;
  if (!spoil.empty() && spoil != "records40") return Fail("font", "--break takes records40");
  std::ifstream in(source, std::ios::binary);
  if (!in) return Fail("font", "cannot read " + source);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  FontSource font;
  std::string why;
  if (!ParseFontSource(text, &font, &why)) return Fail("font", source + ": " + why);
  std::vector<u8> cel, table;
  BuildFont(font, &cel, &table);
  if (!spoil.empty()) BreakFontTable(spoil, &table);
  // The error_code overload does not throw. Its result is not consulted: a folder that could not
  // be made shows up as a failed write below.
  std::error_code ec;
  fs::create_directories(out, ec);
  // The stem drops folder and extension: source a/b.txt with --out d gives d/b.vc6 and d/b.tbl.
  const std::string base = (fs::path(out) / fs::path(source).stem()).string();
  if (!WriteAll(base + ".vc6", cel)) return Fail("font", "cannot write " + base + ".vc6");
  if (!WriteAll(base + ".tbl", table)) return Fail("font", "cannot write " + base + ".tbl");
  return 0;
}

int VxdCommand(const std::vector<std::string>& args) {
  if (toolargs::WantsHelp(args)) return toolargs::Help(kVxdHelp);
  if (args.empty() || args[0] != "make") return Fail("vxd", "make VERSION --out FILE (vqdata vxd --help)");
  std::string version, out, spoil;
  int status = 0;
  if (!MakeArgs("vxd", std::vector<std::string>(args.begin() + 1, args.end()), &version, &out, &spoil, &status))
    return status;
  if (!spoil.empty() && spoil != "norsrc" && spoil != "lepast") return Fail("vxd", "--break takes norsrc or lepast");
  unsigned major = 0, minor = 0, zero = 0, build = 0;
  char end = 0;
  if (std::sscanf(version.c_str(), "%u.%u.%u.%u%c", &major, &minor, &zero, &build, &end) != 4 || zero != 0 ||
      major > 255 || minor > 255 || build > 0xFFFF)
    return Fail("vxd", "the version is MAJOR.MINOR.0.BUILD (0-255, 0-255, 0, 0-65535), not \"" + version + "\"");
  if (!WriteAll(out, BuildVxd(major, minor, build, spoil))) return Fail("vxd", "cannot write " + out);
  return 0;
}

}  // namespace vqdata
