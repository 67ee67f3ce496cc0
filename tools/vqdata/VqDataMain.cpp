// vqdata: makes the sample data of the game from the sources under data/.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "DataLoad.h"
#include "FontCommand.h"
#include "GfxCommand.h"
#include "PalCommand.h"
#include "RecordCommand.h"
#include "SoundCommand.h"
#include "VideoCommand.h"
#include "kit/Kit.h"
#include "Platform/PlatProcess.h"
#include "tools/ToolArgs.h"
#include "tools/ToolRoot.h"

namespace {

// The list is kept by hand beside the chain of comparisons in main: a new command needs a line
// here and a branch there. Second words such as "build" or "info" are not looked at in main; the
// command's own function receives them.
const char kUsage[] =
    "usage: vqdata COMMAND ARGUMENTS\n"
    "Makes the sample data of the game.\n"
    "\n"
    "  make OUTDIR [--data=DIR] [--broken=NAME] [--expansion]\n"
    "                             write the sample archives into OUTDIR\n"
    "  load DIR [--txt] [--dump FILE] [--twice]\n"
    "                             load the data tables from the sample data in DIR\n"
    "  pal build SRC --out FILE   build an act's palette tables (pal.pl2)\n"
    "  pal check FILE             check a pal.pl2 against its own palette\n"
    "  pal item NAME --out FILE   build an item palette transform (NAME.dat)\n"
    "  cel make|info|render       make, list and draw cel files (.vc6)\n"
    "  vcc make|info|decode       make, list and decode animation files (.vcc)\n"
    "  cof make|info|pack         make, list and pack composite animation files (.COF)\n"
    "  tile make|info|render      make, list and draw tile files\n"
    "  font make                  make a font's glyph cel and table (.vc6, .tbl)\n"
    "  vxd make                   make a sound driver file of a version\n"
    "  wav make|info              make and measure WAVE files\n"
    "  video make|info            make and list test card videos\n"
    "  record SCRIPT --out FILE   a recording for the game's playback (-p) from an input script\n"
    "\n"
    "\"vqdata COMMAND --help\" describes each command.\n";

// Printed by Make alone. Nothing ties this text to what MakeSampleData does, so a change to its
// sources, archives or options has to be carried over here by hand. The doubled backslashes print
// as single ones.
const char kMakeHelp[] =
    "usage: vqdata make OUTDIR [--data=DIR] [--broken=NAME] [--expansion]\n"
    "Compiles the sources under DIR (the source tree's data folder by default)\n"
    "and packs them into the archives the game opens at start-up, written into\n"
    "OUTDIR (created when missing):\n"
    "\n"
    "  strings/LANG/string.txt        data\\local\\lng\\LANG\\string.tbl in vqdata.yaq\n"
    "  strings/LANG/patchstring.txt   data\\local\\lng\\LANG\\patchstring.tbl in patch_vq.yaq\n"
    "  font/PAGE/default.map.txt      data\\local\\font\\PAGE\\default.map in vqdata.yaq\n"
    "  excel/NAME.txt                 DATA\\GLOBAL\\EXCEL\\NAME.txt in vqdata.yaq (CR LF)\n"
    "  gfx/palette/actN.txt           DATA\\GLOBAL\\palette\\actN\\pal.pl2 and pal.dat in vqdata.yaq\n"
    "  gfx/palette/act1.txt           Data\\Global\\Items\\Palette\\NAME.dat in vqdata.yaq (item palettes)\n"
    "  excel/weapons, armor, misc     DATA\\GLOBAL\\items\\NAME.vc6 in vqdata.yaq (each row's grid and ground pictures)\n"
    "  gfx/cel/NAME.txt               DATA\\GLOBAL\\GFXTEST\\NAME.vc6 in vqdata.yaq (renderer tests)\n"
    "  gfx/tile/test.txt              DATA\\GLOBAL\\GFXTEST\\test.zi1 in vqdata.yaq (act 1 colours)\n"
    "  gfx/font/NAME.txt              DATA\\LOCAL\\Font\\Latin\\NAME.vc6 and .tbl in vqdata.yaq (a font)\n"
    "  (made by the kit)              DATA\\GLOBAL\\UI\\Font\\MonsterIndicators.vc6, UI\\Launch\\Background.vc6\n"
    "                                 UI\\Cursor\\Pointer.vc6 and UI\\MENU\\endgame, endgame2, endgameok.vc6\n"
    "                                 in vqdata.yaq\n"
    "  gfx/overlay/NAME.txt           DATA\\GLOBAL\\OVERLAYS\\NAME.vc6 and .vcc in vqdata.yaq (an overlay)\n"
    "  gfx/missile/NAME.txt           DATA\\GLOBAL\\MISSILES\\NAME.vc6 and .vcc in vqdata.yaq (a missile)\n"
    "  gfx/item/NAME.txt              DATA\\GLOBAL\\items\\NAME.vc6 in vqdata.yaq (an item's ground or grid picture)\n"
    "  gfx/class/NAME.txt             DATA\\GLOBAL\\CHARS\\... .vcc and .vc6 in vqchar.yaq (a class figure)\n"
    "  gfx/monster/NAME.txt           DATA\\GLOBAL\\MONSTERS\\... .vcc, .vc6 and .COF in vqdata.yaq (a monster)\n"
    "  tiles/PATH.txt                 DATA\\GLOBAL\\Tiles\\PATH in vqdata.yaq (level tiles and their shapes)\n"
    "  files/ARCHIVE/PATH             PATH in ARCHIVE as it is (.txt files get CR LF)\n"
    "  lng/Vq.lng.txt                 Vq.LNG in OUTDIR (the language library)\n"
    "  (made by the kit)              DATA\\GLOBAL\\expfield.vq in vqdata.yaq (the path field)\n"
    "  sfx/PATH.txt                   data\\global\\sfx\\PATH.wav in vqsfx.yaq (a sound; vqdata wav --help)\n"
    "  (made by the kit)              the eight menu tracks in vqmusic.yaq (vqXmusic.yaq with --expansion)\n"
    "  (made by the kit)              the intro and act videos, the panel videos and picture in vqvideo.yaq,\n"
    "                                 the two logos in vqdata.yaq (vqdata video --help)\n"
    "\n"
    "The text tables are also compiled into their twins (as \"vqdata load --txt\"\n"
    "does, in a scratch folder), which vqdata.yaq holds beside them as\n"
    "DATA\\GLOBAL\\EXCEL\\NAME.bin, so that a start without compiling finds them\n"
    "(tables that do not compile are packed without twins, with a note why).\n"
    "\n"
    "The archives vqdata.yaq, vqsfx.yaq, vqspeech.yaq, patch_vq.yaq, vqchar.yaq and\n"
    "vqmusic.yaq are always written. Run the game with VHARUNE2_INSTALL_DIR=OUTDIR.\n"
    "\n"
    "A line \"@fill<TAB>N<TAB>cells\" of a text table adds placeholder rows made\n"
    "from its cells, each \"{n}\" the row's number, until the table holds N rows.\n"
    "A line \"@set<TAB>ROW<TAB>COLUMN<TAB>VALUE\" sets one cell of the row above it\n"
    "whose first cell is ROW (the last of that name).\n"
    "\n"
    "  --broken=NAME   pack the tables of DIR/broken/NAME in place of the sample\n"
    "                  ones of the same names (the loader's fault fixtures); its\n"
    "                  expfield.edits changes the path field, its outdoor.roles\n"
    "                  lines stand in for maps/outdoor.txt's lines of their defs;\n"
    "                  video-truncated cuts the intro video inside a page and\n"
    "                  video-notogg makes it a text file\n"
    "  --expansion     also write vqexp.yaq, vqXmusic.yaq, vqXtalk.yaq and\n"
    "                  vqXvideo.yaq (empty placeholders): the expansion counts\n"
    "                  as installed\n";

// Adds the program's name for the shared helper. Callers return the result directly as the exit
// status, so a call to it ends the command.
int Fail(const std::string& why) { return toolargs::Fail("vqdata", why); }

using toolargs::WantsHelp;

// The twins are compiled by this program's own "load --txt" in a process of
// its own: a table that fails its checks ends that process, not the make.
bool CompileTwins(const std::string& dir, const std::string& broken, std::string* error) {
  // The child is started from this program's own path, so the twins come from the same build that
  // packs them, whatever the search path holds.
  const std::string self = PlatGetExecutablePath();
  // The list starts with the command, not with a program name, and the 3 in the call below is its
  // length; change both together. The child's main strips "load" and hands LoadCommand the folder
  // and "--txt". The pointer into dir stays valid because dir outlives the wait.
  const char* args[] = {"load", dir.c_str(), "--txt"};
  u32 pid = PlatStartProgram(self.c_str(), args, 3);
  // A pid of 0 means there is nothing to wait for; -1 then keeps the result from passing as
  // success.
  int status = pid ? PlatWaitProgram(pid) : -1;
  // Only 0 is success. A child that exits with 3 leaves "vqdata load --txt ended with exit status
  // 3" in *error, which must not be null.
  if (status == 0) return true;
  *error = "vqdata load --txt ended with " + (status < 0 ? std::string("a signal") : "exit status " + std::to_string(status));
  // The reason is printed here as well as handed back in *error. With a broken set named x the
  // line reads "the text tables of the broken set x do not compile"; with none, both inserts are
  // empty.
  std::fprintf(stderr,
               "vqdata: make: the text tables%s%s do not compile into twins (%s, for the reason above): "
               "the archives hold no twins\n",
               broken.empty() ? "" : " of the broken set ", broken.c_str(), error->c_str());
  return false;
}

int Make(const std::vector<std::string>& args) {
  // Tested before the arguments are parsed, so asking for help needs no output folder and writes
  // nothing.
  if (WantsHelp(args)) {
    std::fputs(kMakeHelp, stdout);
    return 0;
  }
  // The default source folder is fixed when the program is compiled; --data replaces it, for
  // instance when the source tree has moved.
  std::string out, broken, data = VQ_DATA_SOURCE_DIR;
  bool expansion = false;
  // Values are joined to their option with "=", so each argument stands alone and the order is
  // free. Of a repeated --data or --broken the last one counts, whereas a second plain word is an
  // error.
  for (const std::string& a : args) {
    if (a == "--expansion") {
      expansion = true;
    } else if (a.rfind("--data=", 0) == 0) {
      // The rfind with position 0 is a prefix test, and 7 is the length of "--data=" (9 for
      // "--broken=" below). A bare "--data" does not match and is reported as an unknown option.
      data = a.substr(7);
    } else if (a.rfind("--broken=", 0) == 0) {
      broken = a.substr(9);
      // An empty name already stands for "no broken set", in CompileTwins and in the kit alike, so
      // "--broken=" would otherwise quietly pack the normal sample.
      if (broken.empty()) return Fail("make: --broken needs a name");
    } else if (!a.empty() && a[0] == '-') {
      return Fail("make: unknown option " + a);
    } else if (out.empty()) {
      out = a;
    } else {
      return Fail("make: one output folder only");
    }
  }
  if (out.empty()) return Fail("make: no output folder (vqdata make --help)");
  std::string error;
  // Binds the name of the broken set, so that the callback takes just a folder and a place for the
  // reason. It holds broken by reference, so it must not be used after Make returns.
  auto compile = [&broken](const std::string& dir, std::string* why) { return CompileTwins(dir, broken, why); };
  if (!vqdata::MakeSampleData(data, out, &error, broken, compile, expansion)) return Fail(error);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Runs before the arguments are looked at, so it holds for every command. The child that
  // CompileTwins starts passes through here too and makes the call for itself.
  toolroot::UseTemporaryRoot("vqdata");
  std::vector<std::string> args(argv + 1, argv + argc);
  // No command at all is an error, with the usage on stderr and status 1; a request for help below
  // prints the same text on stdout with status 0.
  if (args.empty()) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  // A copy, not a reference: the erase below shifts the remaining words down, and a reference to
  // the first element would then name the next word. Handlers get only what follows the command,
  // so "vqdata wav info a.wav" reaches WavCommand as "info" and "a.wav".
  std::string command = args[0];
  args.erase(args.begin());
  // Only the first word is compared here; "vqdata make --help" goes on to Make, which answers with
  // its own text.
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (command == "make") return Make(args);
  // CompileTwins runs this command by name in its child process, so renaming it or its --txt
  // option means changing the list there as well.
  if (command == "load") return vqdata::LoadCommand(args);
  if (command == "pal") return vqdata::PalCommand(args);
  if (command == "cel") return vqdata::CelCommand(args);
  if (command == "vcc") return vqdata::VccCommand(args);
  if (command == "cof") return vqdata::CofCommand(args);
  if (command == "tile") return vqdata::TileCommand(args);
  if (command == "font") return vqdata::FontCommand(args);
  if (command == "vxd") return vqdata::VxdCommand(args);
  if (command == "wav") return vqdata::WavCommand(args);
  if (command == "video") return vqdata::VideoCommand(args);
  if (command == "record") return vqdata::RecordCommand(args);
  // Names are compared exactly, including case, so "Wav" ends up here. In the branches above the
  // handler's return value becomes the exit status unchanged.
  return Fail("unknown command \"" + command + "\" (vqdata --help)");
}
