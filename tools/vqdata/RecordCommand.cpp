/*
 * Converts an input script into a recording file for the game. RecordCommand scans the arguments,
 * loads the script and the optional log through ReadText, lets RecordScript combine them into a
 * Recording, and serialises that with the act seed. Writing comes last, so an error in the
 * arguments, the script or the log returns before the output file is touched.
 */
#include "RecordCommand.h"

#include <cstdio>

#include "Platform/PlatFile.h"
#include "kit/RecordWriter.h"
#include "tools/ToolArgs.h"

namespace vqdata {
namespace {

const char kHelp[] =
    "usage: vqdata record SCRIPT --out FILE [--seed N] [--aims LOG]\n"
    "Writes a recording that the game plays back with -p (copied as \"Record.dr1\" into\n"
    "the state folder) from an input script of the game (vqplay --help lists its lines):\n"
    "the window messages the script's events give, each at the game step of its time\n"
    "(the step the game run of --aims counted, else 40 ms a step: an event at MS comes\n"
    "at step MS / 40), and as the end step the one after the script's last event. Only\n"
    "the messages the game's recorder keeps are written (keys, characters, mouse moves\n"
    "and buttons, close; no wheel, no activate).\n"
    "\n"
    "  --out FILE   the recording (written only when the script is good)\n"
    "  --seed N     the act seed the game is started with on playback (default 1, as\n"
    "               vqplay's --seed)\n"
    "  --aims LOG   the --log of a vqplay run of the same script: each aim line of the\n"
    "               script moves to the point that run's aim line logged (a recording has\n"
    "               no units to aim at; a script with aim lines needs it), and each event\n"
    "               comes at the step that run's \"input MS step S\" line gives, so the\n"
    "               playback ends where that run ended\n"
    "\n"
    "A bad script prints \"vqdata: line N: why\" and writes nothing (exit status 1).\n";

// Puts the tool's name on each message; the result is returned as the command's exit status.
int Fail(const std::string& why) { return toolargs::Fail("vqdata", why); }

// The tests run left to right: the size is asked for first, so a file above 1048576 bytes is
// refused without being loaded, while one of exactly that size passes. The same limit holds for
// the aims log. On failure the caller's text is left unchanged.
bool ReadText(const std::string& path, std::string* text) {
  std::vector<u8> bytes;
  u64 size = 0;
  // The layer's own limit for a script.
  if (!PlatFileSize(path.c_str(), &size) || size > (1u << 20) || !PlatFileReadAll(path.c_str(), &bytes)) return false;
  text->assign(bytes.begin(), bytes.end());
  return true;
}

}  // namespace

int RecordCommand(const std::vector<std::string>& args) {
  if (toolargs::WantsHelp(args)) return toolargs::Help(kHelp);
  std::string script, out, aimsPath;
  // Wider than the 32-bit seed, so that the range test can see values above 4294967295 instead of
  // having them wrap.
  long long seed = 1;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--out") {
      if (!hasValue) return Fail("record: --out takes a file");
      out = args[++i];
    } else if (a == "--aims") {
      if (!hasValue) return Fail("record: --aims takes a file");
      aimsPath = args[++i];
    } else if (a == "--seed") {
      // hasValue must be tested first, since args[++i] would otherwise read past the end when
      // --seed is the last argument.
      if (!hasValue || !toolargs::Number(args[++i], 0, 0xFFFFFFFFll, &seed))
        return Fail("record: --seed takes a number from 0 to 4294967295");
    } else if (!a.empty() && a[0] == '-') {
      return Fail("record: unknown option " + a + " (vqdata record --help)");
    } else if (script.empty()) {
      script = a;
    } else {
      return Fail("record: one script only");
    }
  }
  if (script.empty() || out.empty()) return Fail("record: usage: vqdata record SCRIPT --out FILE (--help)");
  std::string text, log;
  if (!ReadText(script, &text)) return Fail(script + ": cannot be read");
  // Without --aims the log stays empty, and the run below is made from that empty text.
  if (!aimsPath.empty() && !ReadText(aimsPath, &log)) return Fail(aimsPath + ": cannot be read");
  Recording recording;
  std::string why;
  // The message in why is passed on as it stands, with no "record:" in front, unlike the argument
  // errors above.
  if (!RecordScript(text, RecordRunFromLog(log), &recording, &why)) return Fail(why);
  // The narrowing loses nothing, because the option accepts only 0 to 4294967295 and the default
  // is 1.
  const std::vector<u8> bytes = RecordFileBytes(recording, static_cast<u32>(seed));
  if (!PlatFileWriteAtomic(out.c_str(), bytes.data(), bytes.size())) return Fail("cannot write " + out);
  // Reached only after the write has succeeded, so this line also confirms that the file is in
  // place.
  std::printf("%s: %zu records, end step %u, act seed %lld\n", out.c_str(), recording.records.size(),
              recording.endFrame, seed);
  return 0;
}

}  // namespace vqdata
