// vqscene: starts the graphics front with a renderer, opens the main window
// over the sample data of a folder, draws a scene and writes the last frame as
// a PNG (and, on request, the frame as drawn).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/Support.h"
#include "Platform/PlatGl.h"
#include "Platform/PlatPng.h"
#include "Platform/PlatProcess.h"
#include "Platform/PlatWindow.h"
#include "VqWin/Src/VqWinPalette.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"
#include "tools/vqscene/VqScenes.h"
#include "Tessel/KReg.h"
#include "VqDDraw/Src/DDraw.h"
#include "VqDDraw/Src/Raster.h"
#include "VqDirect3D/Src/Direct3D.h"
#include "VqVidTst/VidTestConfig.h"
#include "tools/ToolRoot.h"
#include "tools/vqdata/DataHost.h"
#include "tools/vqscene/ClassScene.h"
#include "tools/vqscene/CompareScene.h"
#include "tools/vqscene/DrawList.h"
#include "tools/vqscene/ControlsScene.h"
#include "tools/vqscene/EntryScene.h"
#include "tools/vqscene/LevelScene.h"
#include "tools/vqscene/SoundScene.h"
#include "tools/vqscene/TextScene.h"
#include "tools/vqscene/VideoScene.h"
#include "Corbel/Src/AsyncData.h"
#include "media/VqCMPApi.h"
#include "tools/vqworld/WorldBuild.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "media/VqCMPTileCache.h"

namespace {

// Printed with fputs, not printf, so percent signs such as those in "70 % plain" stay literal. The
// text repeats numbers that live in code: the 30 x 30 palette cells are drawn by DrawPaletteCells,
// and the limits of --font and --act are those passed to Number in main. A change on one side
// needs the same change here.
const char kHelp[] =
    "usage: vqscene DIR --scene palette --act A|--loading-palette --out FILE\n"
    "               [--renderer mem|rec|gdi|ddraw|glide|d3d]\n"
    "       vqscene DIR --scene prims|sprites:N|tiles|shadows|alpha|lens [--act A]\n"
    "               [--out FILE] [--dump-index FILE] [--draw-list FILE] [--seed S]\n"
    "               [--res ID] [--frames N] [--open-fails N] [--renderer R]\n"
    "       vqscene DIR --scene level --level L --seed S [--x X --y Y] [options]\n"
    "       vqscene DIR --scene class --mode M [--nocompress] [options]\n"
    "       vqscene DIR --scene text --font ID --text T [options]\n"
    "       vqscene DIR --scene sound --case levels|loop|ui|music\n"
    "       vqscene DIR --scene controls [--frames N] [--res ID] [--out FILE]\n"
    "       vqscene DIR --scene entry [--frames N] [--out FILE]\n"
    "       vqscene DIR --scene video --file NAME [--frames N] [options]\n"
    "       vqscene DIR --scene debugtext [options]\n"
    "       vqscene DIR --video-config\n"
    "       vqscene compare GPU.png GDI.png --palette G.idx [--mask L,T,W,H]...\n"
    "               [--draw-list L.txt --renderer glide|d3d] [--diff D.png]\n"
    "Starts the graphics front with a renderer, opens the main window and draws\n"
    "a scene over the sample data in DIR (as \"vqdata make DIR\" writes it; its\n"
    "archives are opened there and loose files there stand in for the archived\n"
    "ones), then writes the last frame as a PNG.\n"
    "\n"
    "  --scene palette  loads the palette of act index A (0-4 are acts 1-5, any\n"
    "                   other gives act 1) and draws the 256 colours as cells of\n"
    "                   30 x 30 pixels, 16 a row, the rest of the frame colour 0\n"
    "  --scene prims    every pixel (x, y) 1 + (7x + 13y) mod 250 as a dot of size\n"
    "                   1, the lens at (100, 100), a filled rectangle (0, 300, 640,\n"
    "                   480) of 251, a solid fill (-10, -10, 5, 5) of 252, a dot of\n"
    "                   size 3 at (20, 20) of 253, lines (30, 10)-(34, 12) and\n"
    "                   (40, 10)-(43, 13) of 254, the frames (50, 10, 60, 15) and\n"
    "                   diamond (200, 10, 264, 42) of 255, and colour 30 over (40k,\n"
    "                   200)-(40k + 40, 240) at alphas 0, 1, 63, 64, 127, 128, 191,\n"
    "                   192, 255 for k = 0-8 (made for 640 x 480)\n"
    "  --scene sprites:N  N arrows of DATA\\GLOBAL\\GFXTEST\\arrow16.vc6 at places,\n"
    "                   directions and frames from the seed over x in [-40, W + 40),\n"
    "                   y in [0, H + 80): 70 % plain, 20 % lit at 128, 10 % blended\n"
    "                   with mode 1; every tenth over its shadow (blended shadows)\n"
    "  --scene tiles    every tile of DATA\\GLOBAL\\GFXTEST\\test.zi1 in a grid, in\n"
    "                   three bands with view shifts 0, 1 and 2\n"
    "  --scene shadows  arrows over their shadows, blended on the left half only\n"
    "  --scene alpha    fills of every blend mode and translucent fills over stripes\n"
    "  --scene lens     lenses over a grid pattern\n"
    "  --scene level    level L of the sample world: the act of L made with seed S,\n"
    "                   L built and its rooms activated as \"vqworld gen\" does, its\n"
    "                   floors drawn by DrawFloorBlock, then its walls from the back\n"
    "                   to the front by DrawTile, all at full light, at the tiles'\n"
    "                   isometric places (160 x 80 a tile); the middle of tile (X, Y)\n"
    "                   of the level lies at the middle of the frame above its\n"
    "                   bottom 47 rows (default: the level's first warp tile, without\n"
    "                   one the middle of its first room); --renderer gdi or ddraw\n"
    "  --scene class    the first player class in mode M (a token of the player\n"
    "                   modes): its legs, torso and head drawn through the sprite\n"
    "                   cache at one place in each cell of a 4 x 4 grid, the figure\n"
    "                   in cell i (rows from the top) facing game direction 4i;\n"
    "                   frame 0 of the mode, or with --frames N frame k drawn k-th\n"
    "                   (frames past N repeat the last)\n"
    "  --scene text     text T in font ID (0-13) over a blue ground: drawn by\n"
    "                   VqWinDrawText at (20, 460) (its first line there, the\n"
    "                   others above it), its lines centred in their block at\n"
    "                   (20, 340), framed at (20, 230) and as the centred hover\n"
    "                   text at (W / 2, 120), in\n"
    "                   text colour 0. In T \\n is a line feed, \\xHH the code HH\n"
    "                   (\\xFF then c and a digit switches the colour), \\\\ a\n"
    "                   backslash; other characters are read as UTF-8\n"
    "  --scene sound    plays test sounds of vqsfx.yaq and vqmusic.yaq on the\n"
    "                   sound device (SDL's output; the null device with\n"
    "                   VQ_HEADLESS=1) and prints what starts when; --case levels:\n"
    "                   tone300 at (volume, pan) (255, 128), (128, 128), (255, 0),\n"
    "                   (255, 255), (255, 64), (255, 192), 500 ms apart; loop:\n"
    "                   loop.wav looping from byte 40000 for 4 s; ui: the five\n"
    "                   stereo interface sounds at once (the fifth finds no free\n"
    "                   channel), then ui800m; music: 5 s of menu music. No frame\n"
    "                   is drawn. SDL_AUDIODRIVER=disk records the output to\n"
    "                   SDL_DISKAUDIOFILE (16-bit stereo 22050 Hz; vqdata wav info\n"
    "                   --raw measures it)\n"
      "  --scene controls the window library's controls on its menu loop: the\n"
    "                   Picture image (0, 480, 640 x 480), the Panel framed (20,\n"
    "                   300, 300 x 200, edges 24), buttons Plain (340, 80, 272 x\n"
    "                   35), Sticky (340, 130, 96 x 32, sticky), Toggle (450, 130,\n"
    "                   toggle), Disabled (340, 180, 272 x 35, disabled image, off),\n"
    "                   HotKey (340, 230, Enter) and Wheel (450, 230, both wheel\n"
    "                   directions), a scroll bar (600, 400, 10 x 100, maximum 10)\n"
    "                   setting the progress bar (340, 420, 200 x 10) to value / 10,\n"
    "                   an animated image at (40, 460) and a 3 s one-shot timer\n"
    "                   (positions are x and bottom y). Runs till the window closes\n"
    "                   or --frames N have passed, printing \"F click NAME\", \"F\n"
    "                   scroll V\", \"F anim STATE\" and \"F timer\" (F the frame);\n"
    "                   VQ_INPUT_SCRIPT drives it, VQ_TEST_CLOCK=1 makes it repeat\n"
    "  --scene entry    edit boxes Name, Pass (password, 13 characters) and Digits\n"
    "                   (digits only), Tab-linked in a ring, and the multi-line\n"
    "                   Note; the text boxes Log (40 lines, a scroll bar) and Pick\n"
    "                   (selectable, two columns); the list Menu (hot keys 1-6)\n"
    "                   and the account list Accounts, at 800 x 600. Prints \"0\n"
    "                   lines Log N top T\", then \"F change NAME \"TEXT\"\" (Pass:\n"
    "                   its length), \"F enter NAME \"TEXT\"\", \"F escape NAME\",\n"
    "                   \"F top Log T\", \"F select Pick I\", \"F list Menu I\", \"F\n"
    "                   run Menu I\" and \"F account \"NAME\"\"\n"
    "  --scene video    panel video NAME (a file of vqvideo.yaq, such as\n"
    "                   DATA\\LOCAL\\video\\panel1.smk) in the middle of the frame\n"
    "                   on the test clock: frame k of the scene shows picture k\n"
    "                   (past the video's end the panel is no longer drawn);\n"
    "                   Direct3D draws panels at the menu resolution, --res 1\n"
    "  --scene debugtext  the renderer's debug text: \"ab\" and \"cd\" split by a\n"
    "                   line feed at (10, 20), \"AB\" at (W - 4, 60) and (W - 6,\n"
    "                   80), \"xyz\" at (-5, 100), a byte outside the font at (0,\n"
    "                   120), 42 through the format at (1, 140), the printable\n"
    "                   characters at (20, 160) and 700 x at (0, 200)\n"
  "  --nocompress     the class's cel files (\".vc6\") in place of its animation\n"
    "                   files (\".vcc\"), as the setting \"CompressedData\" 0 gives\n"
    "  --act A          the act index of the palette (0-255; default 0 but for the\n"
    "                   palette scene, which needs it)\n"
    "  --loading-palette  the loading screen's palette in place of an act's\n"
    "  --out FILE       the PNG of the last frame as the renderer reads it back\n"
    "  --dump-index F   the last frame as drawn: u32 width, u32 height, the 1024\n"
    "                   palette bytes last given to SetPalette, then the 8-bit\n"
    "                   pixels, read before the frame ends (little-endian)\n"
    "  --draw-list F    the last frame's draw list: a line \"KIND LEFT TOP RIGHT\n"
    "                   BOTTOM VALUE\" for each fill (FillRectSolid, DrawDot), rect\n"
    "                   (DrawFilledRect, VALUE its blend), alpha (DrawFilledRectAlpha,\n"
    "                   VALUE its alpha), lens (DrawRawBlock) and each 8-bit block\n"
    "                   of a drawn tile (wall) or floor (floor), boxes as given\n"
    "                   (right and bottom exclusive); not with glide or d3d\n"
    "  --seed S         the sprites' seed (default 1), the level scene's act seed\n"
    "  --renderer R     mem: the memory renderer (default); rec: the recording\n"
    "                   renderer, whose call log goes to standard output; gdi: the\n"
    "                   windowed software renderer; ddraw: the full-screen one,\n"
    "                   which draws as many more frames as it has buffers behind the\n"
    "                   screen, so the frame read back is of the same scene;\n"
    "                   glide: the Glide renderer on OpenGL 3.3 (SDL_VIDEODRIVER=\n"
    "                   offscreen runs it without a display), which likewise draws\n"
    "                   one more frame; it has no --dump-index; d3d: the Direct3D\n"
    "                   renderer on OpenGL 3.3, likewise (it draws no lens)\n"
    "  --video-config   prints the video configuration as the Direct3D renderer\n"
    "                   reads it (\"Render R\", \"DeviceName \"N\"\", \"dwFlags 0xF\",\n"
    "                   \"GUID none|HEX\") and the five candidate slots as the video\n"
    "                   test reads them (\"slot S recommend R flags 0xF name \"N\"\")\n"
    "  --perspective    the perspective projection on (glide, d3d), about the middle of\n"
    "                   the level scene's view\n"
    "  --res ID         the resolution id of the window (default 0: 640 x 480)\n"
    "  --frames N       frames drawn (default 1)\n"
    "  --open-fails N   the first N display opens of the renderer fail (mem, rec)\n"
    "\n"
    "The settings \"Gamma\" and \"Contrast\" under \"Vharune II\" reach the renderer.\n"
    "VQ_FRAME_DUMP=DIR writes every presented frame as a PNG as well;\n"
    "VQ_LOG_TO_STDERR=1 shows the log on standard error.\n"
    "\n"
    "compare: whether a GPU frame agrees with the GDI frame of the same scene:\n"
    "each GPU pixel is replaced by the nearest colour of the palette in G.idx\n"
    "(a --dump-index file of the GDI run), then pixels differing by more than 16\n"
    "in a channel are counted, outside the --mask rectangles (left, top, width,\n"
    "height) and, with --draw-list (a --draw-list file of the GDI run) and the\n"
    "GPU run's --renderer, outside the pixels where the renderers' own rules\n"
    "draw differently, each printed first as \"rule NAME: N pixels\": lens (no\n"
    "lens on the GPU), alpha steps (an alpha the software rounds to its blend\n"
    "steps by more than 4), table blends (fills of blend 3, 4, 6: tables in\n"
    "software, opaque on the GPU), panel rows (tile blocks in the bottom 47\n"
    "rows, which the software blitters never draw) and, for glide, fill edge\n"
    "(fills reaching the last column or row, which only Glide fills). Prints\n"
    "\"N of M pixels differ (S %) within (l, t) - (r, b)\"; exit\n"
    "0 when at most 0.5 % differ, 1 otherwise (with --diff the differing pixels\n"
    "red over a dimmed copy of the GPU frame), 2 for a usage or file error.\n"
    "\n"
    "Exit status 0 when the frame was written, 1 for a usage or set-up error or\n"
    "when the front or its window could not start (one copy of the game per\n"
    "state root), 255 when a check of the program failed.\n";

// The tile data cache of the level scene, as large as the client's.
constexpr u32 kTileCacheBytes = 6291456;
// The sprite and header caches of the class scene, as the window library sizes them.
constexpr u32 kSpriteCacheBytes = 8388608;
// 512000 bytes are 500 x 1024, beside 8 x 1048576 for the sprite cache and 6 x 1048576 for the
// tile cache. Both codec sizes are handed to VqCMPInit in one call.
constexpr u32 kHeaderCacheBytes = 512000;

// The archive of the class scene, and also the mark that the class graphics were started: null
// before the open, after a failed open and again after StopClassGraphics.
ArchiveRecord* gChar = nullptr;

// The codec's caches, the background loader and the class's archive; once.
void StopClassGraphics() {
  // The function is reached twice in a complete run, once from main's tear-down and once as an
  // exit handler. The null test turns the second call into a no-op; without it the codec would be
  // shut down and the archive closed a second time.
  if (!gChar) return;
  // The stop runs against the order of the start in main, which opens the archive, then starts the
  // loader, then the codec. The archive closes last, after the parts started on top of it are
  // gone.
  VqCMPShutdown(1);
  AsyncDataStop();
  ArchiveClose(gChar);
  // Clearing the pointer is what makes a later call return at once.
  gChar = nullptr;
}

// Expects a started data host, since main calls it between DataHostStart and DataHostStop. Every
// value has a preset default, and no load result is checked except the GUID's, so a folder without
// these settings prints zeros, an empty name and "none".
void PrintVideoConfig() {
  constexpr const char* kKey = "Vharune II\\VideoConfig";
  u32 render = 0, flags = 0, type = 0, read = 0;
  char name[256] = {};
  u8 guid[16] = {};
  KRegLoadValue(kKey, "Render", 0, &render);
  KRegLoadString(kKey, "DeviceName", 0, name, sizeof(name));
  // Forces an end within the 256 bytes, so the %s below stops inside the buffer even when a stored
  // name fills it completely.
  name[255] = 0;
  KRegLoadValue(kKey, "dwFlags", 0, &flags);
  // As the renderer reads it: no GUID for the primary driver (bit 0).
  const bool hasGuid = !(flags & 1) && KRegLoadData(kKey, "GUID", 0, &type, guid, sizeof(guid), &read) && read == sizeof(guid);
  std::printf("Render %u\nDeviceName \"%s\"\ndwFlags 0x%X\nGUID ", render, name, flags);
  // The GUID prints as 32 hexadecimal digits without separators, in stored byte order. A stored
  // value that is not 16 bytes long counts as none, because the length read must equal the array's
  // size.
  if (hasGuid)
    for (u8 b : guid) std::printf("%02X", b);
  else
    std::printf("none");
  std::printf("\n");
  // Fills gVidTestCandidates, so it has to come before the loop that prints the slots.
  VidTestLoadRecommendations();
  for (u32 i = 0; i < kVidTestSlots; ++i) {
    const VidTestCandidate& c = gVidTestCandidates[i];
    // The precision .255 bounds the print at 255 characters, so a name without a terminator in
    // that span cannot run the print on further.
    std::printf("slot %u recommend %d flags 0x%X name \"%.255s\"\n", i, c.recommend, c.flags, c.name);
  }
}

// Returns the exit status so that a caller can report and leave in one statement, "return
// Usage(...)". It also serves set-up errors such as a missing folder, not just wrong options.
int Usage(const std::string& why) {
  std::fprintf(stderr, "vqscene: %s (vqscene --help)\n", why.c_str());
  return 1;
}

// A whole number within [low, high].
bool Number(const std::string& text, long low, long high, long* out) {
  // Without this test an empty text would pass as 0 wherever 0 is in range: strtol converts
  // nothing, leaves end at the terminator and returns 0.
  if (text.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  // A non-zero *end means characters were left over: "12x" stops at the x and is refused, while
  // "12" ends at the terminator. On refusal *out keeps its value, so the defaults in main survive.
  // Both bounds belong to the range: --font takes 0 and 13 but not 14.
  if (*end || v < low || v > high) return false;
  *out = v;
  return true;
}

// Window messages are taken between frames, as the game's loops do.
void PumpMessages() {
  PlatMsg msg{};
  while (PlatPeekMessage(&msg, true)) {
    // A quit message is dropped rather than ending the run. The frame count alone decides when the
    // drawing loop in main stops, so the output files do not depend on it.
    if (msg.message == PLAT_WM_QUIT) continue;
    PlatTranslateMessage(&msg);
    PlatDispatchMessage(&msg);
  }
}

void DrawPaletteCells() {
  // The cells cover only 480 x 480 pixels, so the clear is what gives the rest of a 640 x 480
  // frame colour 0.
  ClearScreen(0);
  for (u32 i = 0; i < 256; ++i) {
    // The column is i mod 16 and the row i / 16. Colour 37 gives column 5 and row 2, so its cell
    // starts at (150, 60); colour 255 starts at (450, 450) and ends at 480 on both axes.
    i32 x = static_cast<i32>(30 * (i % 16)), y = static_cast<i32>(30 * (i / 16));
    GfxRect cell{x, y, x + 30, y + 30};
    FillRectSolid(&cell, static_cast<u8>(i));
  }
}

// The scene of --scene: a name, and for sprites the count.
struct Scene {
  // ParseScene stores just "sprites" here for "sprites:N", so main compares plain names. An unset
  // scene never reaches the drawing loop, because main leaves when ParseScene fails.
  std::string name;
  u32 count = 0;
};

// Accepts only whole names, and the empty text fails as well. The sound, entry and controls scenes
// are absent on purpose of the flow: main runs them and returns before it gets here, so adding
// them to this table alone would make a scene that draws nothing.
bool ParseScene(const std::string& text, Scene* out) {
  static const char* const kNames[] = {"palette", "prims", "tiles", "shadows", "alpha", "lens", "level", "class",
                                       "text", "video", "debugtext"};
  for (const char* n : kNames)
    if (text == n) {
      out->name = n;
      return true;
    }
  long count = 0;
  // rfind with position 0 looks only at the start, making it a prefix test, and substr(8) skips
  // the eight characters of "sprites:". "sprites:250" gives the count 250 and "sprites:0" is
  // allowed, but a bare "sprites" or "sprites:" is refused.
  if (text.rfind("sprites:", 0) == 0 && Number(text.substr(8), 0, 1000000, &count)) {
    out->name = "sprites";
    out->count = static_cast<u32>(count);
    return true;
  }
  return false;
}

void Store32(std::string* out, u32 v) {
  // Writes the low byte first whatever the machine's own byte order: 640, which is 0x280, becomes
  // the bytes 80 02 00 00.
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The frame as drawn, before the frame ends: the software renderers' frame
// buffer or the memory renderer's frame.
bool DumpFrame(const std::string& path, bool software) {
  // The two kinds of renderer keep their pixels in different places, and the width and height
  // below must come from the same source as the pointer. The caller has to run this between
  // BeginScene and VqGfxEndFrame of the frame it wants.
  const u8* pixels = software ? gpFrameBuffer : vqgfxtest::MemoryFrame();
  const i32 w = software ? gnBufferWidth : vqgfxtest::MemoryWidth();
  const i32 h = software ? gnBufferHeight : vqgfxtest::MemoryHeight();
  // No frame means false before any file is opened, so an existing file at the path is left as it
  // was.
  if (!pixels || w <= 0 || h <= 0) return false;
  std::string bytes;
  Store32(&bytes, static_cast<u32>(w));
  Store32(&bytes, static_cast<u32>(h));
  const PaletteEntry* palette = VqGfxGetKeptPalette();
  // 1024 bytes are 256 palette entries of 4 bytes. They are copied as they lie in memory, so the
  // layout of PaletteEntry is part of the file format.
  bytes.append(reinterpret_cast<const char*>(palette), 1024);
  // Copies the rows in one run, which relies on them lying directly after one another, w bytes
  // each. A 640 x 480 frame makes a file of 8 + 1024 + 307200 = 308232 bytes. The cast comes
  // before the multiplication, so the product is formed in size_t.
  bytes.append(reinterpret_cast<const char*>(pixels), static_cast<std::size_t>(w) * h);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose stands first so that it runs even after a short write. Its result counts because
  // buffered bytes may reach the disk only at the close, and a full disk can show up there.
  return std::fclose(f) == 0 && ok;
}

}  // namespace

// Parses the options, checks that they fit together, starts the data host, prepares the scene,
// installs a renderer, draws the frames and tears down again. Nearly all option checks come before
// the host starts, so a wrong command line costs no start-up. Paths that return early after that
// leave the clean-up to the exit handlers registered along the way.
int main(int argc, char** argv) {
  // The comparison has its own options and needs neither a data folder nor a state root, so it
  // branches off before both. It receives the arguments that follow the word "compare".
  if (argc >= 2 && std::string(argv[1]) == "compare") return vqscene::RunCompare(argc - 2, argv + 2);
  toolroot::UseTemporaryRoot("vqscene");
  namespace fs = std::filesystem;
  std::string dir, sceneText, out, dump, drawList, renderer = "mem", modeToken, textArg, soundCase, videoFile;
  bool hasText = false;
  // -1 lies outside the range that --font accepts and therefore means "not given". The act and the
  // level use the same mark, and the checks after the parsing depend on it.
  long fontId = -1;
  bool nocompress = false;
  bool loadingPalette = false;
  long act = -1, res = 0, frames = 1, openFails = 0, levelId = -1, tileX = 0, tileY = 0;
  bool hasX = false, hasY = false, hasFrames = false, perspective = false, videoConfig = false;
  u64 seed = 1;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the following argument and moves i past it, so the loop does not read the value as an
    // option. That also lets values start with a minus sign, as in "--x -5". At the end of the
    // arguments it returns false and leaves the target alone.
    auto value = [&](std::string* into) {
      if (i + 1 >= argc) return false;
      *into = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    } else if (a == "--scene") {
      if (!value(&sceneText)) return Usage("--scene needs a name");
    } else if (a == "--out") {
      if (!value(&out)) return Usage("--out needs a file");
    } else if (a == "--dump-index") {
      if (!value(&dump)) return Usage("--dump-index needs a file");
    } else if (a == "--draw-list") {
      if (!value(&drawList)) return Usage("--draw-list needs a file");
    } else if (a == "--renderer") {
      if (!value(&renderer) || (renderer != "mem" && renderer != "rec" && renderer != "gdi" && renderer != "ddraw" &&
                                renderer != "glide" && renderer != "d3d"))
        return Usage("--renderer is mem, rec, gdi, ddraw, glide or d3d");
    } else if (a == "--video-config") {
      videoConfig = true;
    } else if (a == "--perspective") {
      perspective = true;
    } else if (a == "--act") {
      if (!value(&v) || !Number(v, 0, 255, &act)) return Usage("--act needs an index 0-255");
    } else if (a == "--loading-palette") {
      loadingPalette = true;
    } else if (a == "--seed") {
      char* end = nullptr;
      // The comma expression stores the number and then tests the leftover, so "12x" is refused. A
      // leading minus is refused separately because strtoull accepts it and wraps: "-1" would
      // become 18446744073709551615.
      if (!value(&v) || v.empty() || v[0] == '-' || (seed = std::strtoull(v.c_str(), &end, 10), *end))
        return Usage("--seed needs a whole number");
    } else if (a == "--res") {
      if (!value(&v) || !Number(v, 0, 0x7FFFFFFF, &res)) return Usage("--res needs a resolution id");
    } else if (a == "--frames") {
      if (!value(&v) || !Number(v, 1, 1000000, &frames)) return Usage("--frames needs a count of 1 or more");
      hasFrames = true;
    } else if (a == "--mode") {
      if (!value(&modeToken) || modeToken.empty()) return Usage("--mode needs a mode token");
    } else if (a == "--font") {
      if (!value(&v) || !Number(v, 0, 13, &fontId)) return Usage("--font needs a font id 0-13");
    } else if (a == "--text") {
      if (!value(&textArg)) return Usage("--text needs a text");
      // Kept apart from textArg so that an empty --text still counts as given. The mode and file
      // options refuse empty values instead, because for them an empty string is the mark for "not
      // given".
      hasText = true;
    } else if (a == "--case") {
      if (!value(&soundCase) || !vqscene::IsSoundCase(soundCase)) return Usage("--case is levels, loop, ui or music");
    } else if (a == "--file") {
      if (!value(&videoFile) || videoFile.empty()) return Usage("--file needs a video name");
    } else if (a == "--nocompress") {
      nocompress = true;
    } else if (a == "--level") {
      if (!value(&v) || !Number(v, 1, 1023, &levelId)) return Usage("--level needs a level 1-1023");
    } else if (a == "--x" || a == "--y") {
      // One branch serves both coordinates, and the has-flag is set only after the number was
      // accepted. Whether both were given, and with the right scene, is checked after the parsing.
      long* into = a == "--x" ? &tileX : &tileY;
      if (!value(&v) || !Number(v, -1000000, 1000000, into)) return Usage(a + " needs a tile of the level");
      (a == "--x" ? hasX : hasY) = true;
    } else if (a == "--open-fails") {
      if (!value(&v) || !Number(v, 0, 1000, &openFails)) return Usage("--open-fails needs a count");
    } else if (!a.empty() && a[0] == '-') {
      return Usage("unknown option " + a);
    } else if (dir.empty()) {
      dir = a;
    } else {
      return Usage("one folder only");
    }
  }
  if (dir.empty()) return Usage("no folder");
  std::string why;
  // Handled before any scene check, since this request has no scene and would otherwise fail in
  // ParseScene. It opens no window and starts no renderer.
  if (videoConfig) {
    if (!sceneText.empty()) return Usage("--video-config goes alone");
    if (!vqdata::DataHostStart(dir, "vqscene", &why)) return Usage(why);
    PrintVideoConfig();
    vqdata::DataHostStop();
    return 0;
  }
  // Comparing the two conditions with != catches both mistakes at once: the scene without its
  // option and the option without its scene. The message is then chosen by which of the two is
  // missing. The level, class, text and video checks below follow the same pattern.
  if ((sceneText == "sound") != !soundCase.empty())
    return Usage(soundCase.empty() ? "the sound scene needs --case" : "--case goes with the sound scene");
  if (sceneText == "sound") {
    LogSetPrefix("VqScene");
    if (!vqdata::DataHostStart(dir, "vqscene", &why)) return Usage(why);
    const int code = vqscene::RunSoundScene(soundCase);
    vqdata::DataHostStop();
    LogFlush();
    return code;
  }
  if (sceneText == "entry") {
    LogSetPrefix("VqScene");
    std::error_code ec;
    // Made absolute before the host starts, so the file lands relative to the folder the program
    // was called from, even if the working folder changes later.
    if (!out.empty()) out = fs::absolute(out, ec).string();
    if (!vqdata::DataHostStart(dir, "vqscene", &why)) return Usage(why);
    // 0 stands for "no --frames given". The plain value could not tell, because frames defaults to
    // 1, and 0 cannot come from the user since the option's range begins at 1.
    const int code = vqscene::RunEntryScene(hasFrames ? static_cast<u32>(frames) : 0, out);
    vqdata::DataHostStop();
    LogFlush();
    return code;
  }
  if (sceneText == "controls") {
    LogSetPrefix("VqScene");
    std::error_code ec;
    if (!out.empty()) out = fs::absolute(out, ec).string();
    if (!vqdata::DataHostStart(dir, "vqscene", &why)) return Usage(why);
    const int code = vqscene::RunControlsScene(hasFrames ? static_cast<u32>(frames) : 0, static_cast<u32>(res), out);
    vqdata::DataHostStop();
    LogFlush();
    return code;
  }
  Scene scene;
  if (!ParseScene(sceneText, &scene)) return Usage(sceneText.empty() ? "no scene" : "unknown scene " + sceneText);
  if (loadingPalette && act >= 0) return Usage("--loading-palette or --act, not both");
  // Must stay ahead of the line that turns a missing act into 0; after it, act < 0 could no longer
  // show that the option was left out.
  if (scene.name == "palette" && act < 0 && !loadingPalette) return Usage("the palette scene needs --act");
  const bool level = scene.name == "level";
  if (level != (levelId >= 0)) return Usage(level ? "the level scene needs --level" : "--level goes with the level scene");
  // Allows both coordinates or neither. LevelViewOf below therefore gets two pointers or two
  // nulls, never a mix.
  if ((hasX || hasY) && !(level && hasX && hasY)) return Usage("--x and --y go together with the level scene");
  // --seed is parsed as 64 bits for the sprites, but the level scene narrows it to u32. Without
  // this check 4294967297 would silently build the same world as seed 1.
  if (level && seed > 0xFFFFFFFFull) return Usage("the level scene's --seed is a 32-bit number");
  const bool figure = scene.name == "class";
  if (figure != !modeToken.empty()) return Usage(figure ? "the class scene needs --mode" : "--mode goes with the class scene");
  if (nocompress && !figure) return Usage("--nocompress goes with the class scene");
  const bool text = scene.name == "text";
  if (text != (fontId >= 0) || text != hasText)
    return Usage(text ? "the text scene needs --font and --text" : "--font and --text go with the text scene");
  const bool video = scene.name == "video";
  if (video != !videoFile.empty()) return Usage(video ? "the video scene needs --file" : "--file goes with the video scene");
  std::u16string sceneText16;
  // The short circuit matters: the escapes are parsed only for the text scene, and a malformed one
  // stops the run here with the parser's reason.
  if (text && !vqscene::ParseSceneText(textArg, &sceneText16, &why)) return Usage(why);
  if (act < 0) act = 0;
  // Some output must be asked for. The palette scene insists on --out; the other scenes reaching
  // this line are content with --dump-index or --draw-list alone.
  if (out.empty() && (scene.name == "palette" || (dump.empty() && drawList.empty()))) return Usage("no --out file");
  const bool d3d = renderer == "d3d";
  // What holds for the Glide renderer holds for the other OpenGL one.
  const bool glide = renderer == "glide" || d3d;
  // Names the renderers whose frame DumpFrame reads from gpFrameBuffer. Those are also installed
  // by the library itself, so no test renderer is put in their place below.
  const bool software = renderer == "gdi" || renderer == "ddraw";
  if ((software || glide) && openFails) return Usage("--open-fails goes with the mem and rec renderers");
  if (glide && !dump.empty()) return Usage("--dump-index needs an 8-bit frame: the glide renderer has none");
  // The compare masks a GPU frame by the software run's list.
  if (glide && !drawList.empty()) return Usage("--draw-list records the gdi, ddraw, mem and rec renderers");
  if (perspective && !glide) return Usage("--perspective goes with the glide and d3d renderers");
  // The memory and recording renderers draw no tiles: the picture would be black.
  if (level && !software && !glide) return Usage("the level scene draws through --renderer gdi, ddraw, glide or d3d");
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return Usage("no folder " + dir);
  if (!out.empty()) out = fs::absolute(out, ec).string();
  if (!dump.empty()) dump = fs::absolute(dump, ec).string();
  if (!drawList.empty()) drawList = fs::absolute(drawList, ec).string();
  LogSetPrefix("VqScene");
  const bool tables = level || figure;
  // The level and class scenes need the data tables on top of the plain host. The same flag picks
  // the matching stop at the end of main, so the two choices have to stay paired.
  if (!(tables ? vqdata::DataHostStartWithTables(dir, "vqscene", &why) : vqdata::DataHostStart(dir, "vqscene", &why)))
    return Usage(why);
  // The level's tile files go with the exit handlers, before the archives close.
  static const bool freeAtExit = std::atexit(VqCMPTileProjectFreeAll) == 0;
  (void)freeAtExit;
  WorldAct* world = nullptr;
  vqscene::LevelView levelView;
  if (level) {
    // Both tables are asked before anything is built, so an unknown level ends with a message
    // instead of reaching the world building with a number that has no record.
    if (!DataTablesGetLevelsRecord(static_cast<i32>(levelId)) || !DataTablesGetLevelDefsRecord(static_cast<i32>(levelId)))
      return Usage("no level " + std::to_string(levelId) + " in the level tables of " + dir);
    VqCMPStartTileCache(nullptr, kTileCacheBytes);
    // The steps build on each other: the act comes first, the level is built inside it, its rooms
    // are activated, and only then is the view taken from the finished level. world stays null for
    // other scenes, which is what the tear-down tests.
    world = vqworld::WorldMakeActOfLevel(static_cast<i32>(levelId), static_cast<u32>(seed), false);
    DrlgLevel* built = vqworld::WorldBuildLevel(world, static_cast<i32>(levelId));
    vqworld::WorldActivateRooms(vqworld::WorldLevelRooms(built));
    const i32 x = static_cast<i32>(tileX), y = static_cast<i32>(tileY);
    // Null coordinates ask for the default place, the one the help text describes for a level
    // without --x and --y.
    levelView = vqscene::LevelViewOf(built, hasX ? &x : nullptr, hasY ? &y : nullptr);
  }
  // The class's graphics through the codec's caches, started as the window
  // library's graphics start-up starts them.
  vqscene::ClassView classView;
  if (figure) {
    // Registering StopClassGraphics directly after the successful open covers the early returns
    // below, such as an unknown mode token. It is not registered when the open fails, as there is
    // nothing to stop.
    gChar = ArchiveOpen("vqchar.yaq", 0, nullptr, 1000);
    if (!gChar) return Usage("cannot open vqchar.yaq in " + dir);
    std::atexit(StopClassGraphics);
    AsyncDataStart(1);
    VqCMPSetCompressedData(nocompress ? 0 : 1);
    VqCMPInit(nullptr, kSpriteCacheBytes, kHeaderCacheBytes, 0);
    if (!vqscene::ClassViewOf(modeToken, &classView, &why)) return Usage(why);
  }
  if (video) {
    // StopVideoScene is both an exit handler and part of the normal tear-down. It resets its
    // opened flag and its archive pointer, so the second call neither closes the video nor the
    // archive again.
    if (!vqscene::StartVideoScene(&why)) return Usage(why + " in " + dir);
    std::atexit(vqscene::StopVideoScene);
  }
  vqscene::Assets assets;
  const bool needsAssets = scene.name == "sprites" || scene.name == "tiles" || scene.name == "shadows";
  // The short circuit keeps the other scenes independent of the test graphics: a data folder
  // without them can still draw a palette or a text.
  if (needsAssets && !vqscene::LoadAssets(&assets, &why)) return Usage("the test graphics: " + why);

  const bool recording = renderer == "rec";
  // The mode is also the index into RendererModeTable. d3d has to be tested before glide, because
  // the glide flag is true for both OpenGL renderers; the other way round d3d would get mode 4.
  // The gdi, mem and rec renderers share mode 1.
  const VideoMode mode = renderer == "ddraw" ? 3 : d3d ? 6 : glide ? 4 : 1;
  const u32 windowed = renderer == "ddraw" || glide ? 0 : 1;
  // A request for failing opens installs the recording renderer even under the name mem, since it
  // is the one that takes the number of failures. Its log is printed only for rec, because finish
  // looks at the recording flag.
  if (recording || openFails) {
    vqgfxtest::RecordingReset(static_cast<u32>(openFails));
    vqgfxtest::InstallRenderer(mode, vqgfxtest::RecordingRenderer());
  } else if (d3d) {
    vqgfxtest::InstallRenderer(6, &gtDirect3DRenderer);
  } else if (!software && !glide) {
    vqgfxtest::MemoryReset();
    vqgfxtest::InstallRenderer(mode, vqgfxtest::MemoryRenderer());
  }
  // Wraps whatever renderer the slot holds by now, so it has to follow the installs above; an
  // install done afterwards would replace the wrapper and the list would stay empty.
  if (!drawList.empty()) {
    if (!RendererModeTable[mode]) return Usage("the renderer has no table to record");
    RendererModeTable[mode] = vqscene::DrawListWrap(RendererModeTable[mode]);
  }
  // The common way out once a renderer is chosen: it prints the recorded calls and flushes the log
  // on failures too, so a run with failing opens still shows what was called.
  auto finish = [&](int code) {
    if (recording) std::fputs(vqgfxtest::RecordingText().c_str(), stdout);
    LogFlush();
    return code;
  };
  if (!VqGfxInitialize(nullptr, PlatDefWindowProc, mode, windowed)) {
    if (glide)
      std::fprintf(stderr, "vqscene: the %s renderer did not start: %s\n", renderer.c_str(), PlatGlProbeLine().c_str());
    else
      std::fprintf(stderr, "vqscene: the graphics front did not start\n");
    return finish(1);
  }
  // The front is already running here, so a failed window has to shut it down before leaving,
  // unlike the failed initialisation above.
  if (!VqGfxCreateWindow(windowed, static_cast<u32>(res))) {
    VqGfxShutdown();
    std::fprintf(stderr, "vqscene: the main window did not open\n");
    return finish(1);
  }
  if (perspective) {
    VqGfxSetPerspective(1);
    // Only the level scene has a view of its own to centre on; for other scenes the projection
    // keeps the centre it has.
    if (level) vqscene::LevelSetPerspectiveCentre(levelView);
  }
  if (loadingPalette)
    VqWinLoadPalette("DATA\\GLOBAL\\Palette\\Loading\\pal.dat", "DATA\\GLOBAL\\Palette\\Loading\\pal.pl2");
  else
    VqWinLoadActPalette(static_cast<u8>(act));
  if (text) vqscene::StartTextScene();
  i32 w = 0, h = 0;
  // Asked after the window is open, because --res decides the size. The sprite plan, the scenes
  // and the PNG buffer all use these two values.
  GetScreenSize(&w, &h);
  // The plan is made once, before the loop, so each turn draws the same sprites. That keeps a
  // frame read back late identical to the one drawn last.
  const std::vector<vqscene::Sprite> plan =
      scene.name == "sprites" ? vqscene::SpritePlan(scene.count, seed, w, h) : std::vector<vqscene::Sprite>{};
  // The full-screen renderer reads back the buffer behind the screen, as many
  // frames late as the chain has buffers there.
  const long total =
      frames + (renderer == "ddraw" ? static_cast<long>(DDrawBackBufferCount()) : 0) + (glide ? 1 : 0);
  // With --renderer glide --frames 3 the total is 4: turns 0 to 2 draw the wanted frames and turn
  // 3 repeats the last one for the late read-back. Write failures inside the loop are only noted
  // in code, so the remaining outputs and the tear-down still happen.
  int code = 0;
  for (long f = 0; f < total; ++f) {
    PumpMessages();
    // A turn that is skipped, here or when BeginScene refuses, still counts towards the total, so
    // the loop ends after a fixed number of turns.
    if (VqGfxUpdateMinimized()) continue;
    if (!BeginScene(0, 0, 0, 0)) continue;
    if (scene.name == "palette") DrawPaletteCells();
    if (scene.name == "prims") vqscene::DrawPrims(w, h);
    if (scene.name == "sprites") vqscene::DrawSprites(assets, plan);
    if (scene.name == "tiles") vqscene::DrawTiles(assets, w, h);
    if (scene.name == "shadows") vqscene::DrawShadows(assets, w, h);
    if (scene.name == "alpha") vqscene::DrawAlphaFills(w, h);
    if (scene.name == "lens") vqscene::DrawLenses(w, h);
    if (level) vqscene::DrawLevel(levelView, w, h, perspective);
    if (text) vqscene::DrawTextScene(sceneText16, static_cast<u32>(fontId), w, h);
    // The extra turns repeat the last wanted frame number. For --frames 3 the numbers run 0, 1, 2,
    // 2, and the repeated 2 asks the test clock for the same time again instead of stepping it to
    // the next picture.
    if (video) vqscene::DrawVideoScene(videoFile, static_cast<u32>(f < frames ? f : frames - 1), w, h);
    if (scene.name == "debugtext") vqscene::DrawDebugTextScene(w, h);
    if (figure) vqscene::DrawClass(&classView, static_cast<u32>(f < frames ? f : frames - 1), w, h);
    // Has to stand after the scene's drawing and before VqGfxEndFrame, as the dump is the frame as
    // drawn and not as presented.
    if (f == total - 1 && !dump.empty() && !DumpFrame(dump, software)) {
      std::fprintf(stderr, "vqscene: cannot write %s\n", dump.c_str());
      code = 1;
    }
    if (f == total - 1 && !drawList.empty() && !vqscene::DrawListWrite(drawList, vqscene::DrawListEntries())) {
      std::fprintf(stderr, "vqscene: cannot write %s\n", drawList.c_str());
      code = 1;
    }
    VqGfxEndFrame();
  }
  if (!out.empty()) {
    // ReadFrameBuffer is given no size, so the buffer must hold the whole frame at 3 bytes a
    // pixel: 921600 bytes for 640 x 480. The same 3 x w is the row length handed to the PNG
    // writer. This runs after the last frame has ended but while the window still exists.
    std::vector<u8> rgb(static_cast<std::size_t>(w) * h * 3);
    if (!ReadFrameBuffer(rgb.data())) {
      std::fprintf(stderr, "vqscene: the frame could not be read\n");
      code = 1;
    } else if (!PlatWritePng(out.c_str(), rgb.data(), static_cast<u32>(w), static_cast<u32>(h),
                             static_cast<u32>(w) * 3)) {
      std::fprintf(stderr, "vqscene: cannot write %s\n", out.c_str());
      code = 1;
    }
  }
  // The scene's own parts stop first, then the window, then the front, against the order of the
  // start.
  if (text) vqscene::StopTextScene();
  if (video) vqscene::StopVideoScene();
  VqGfxDestroyWindow();
  VqGfxShutdown();
  // The act is freed before the tile cache it was built over is shut down, and both go before the
  // data host and its tables stop below.
  if (world) {
    ActFree(world);
    VqCMPTileShutdown(1);
  }
  // Closes vqchar.yaq while the data host is still running. The exit handler registered for the
  // same function then finds nothing left to do.
  if (figure) StopClassGraphics();
  if (tables) {
    vqdata::DataHostStopWithTables();
  } else {
    vqdata::DataHostStop();
  }
  // The status is 1 when a dump, the draw list or the PNG failed, even though the run went through
  // to the end, and 0 otherwise.
  return finish(code);
}
