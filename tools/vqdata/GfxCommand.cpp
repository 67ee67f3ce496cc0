/*
 * Makes, lists and draws the game's graphics files from the command line: cels, vcc animations,
 * tile files and cof composites. Each public command answers a help request, then hands the words
 * after the subcommand to one static function, whose return value is the exit status. The make
 * functions parse a text source, build the file image in memory and write it last. The drawing
 * functions first load a RenderTables, then the graphics file through a loader struct that keeps
 * the raw bytes beside the parsed form, and encode the drawn indices as PNG. Cels and vcc frames
 * share RenderFrame, while tiles go through the blitter's global target and colour tables.
 */
#include "GfxCommand.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Source/Corbel/Src/MemPool.h"
#include "Tessel/KBytes.h"
#include "kit/CelWriter.h"
#include "kit/CofWriter.h"
#include "kit/VccWriter.h"
#include "kit/TileWriter.h"
#include "kit/PngWriter.h"
#include "media/VqCMPCel.h"
#include "media/VqCMPColor.h"
#include "media/VqCMPTile.h"
#include "media/VqCMPVcc.h"
#include "media/GfxHash.h"
#include "media/VqGfx.h"
#include "media/VqGfxBlit.h"
#include "tools/ToolArgs.h"

namespace vqdata {

namespace {

// The ranges and defaults quoted here restate checks in CelRender and the L / 8 step in
// RenderFrame, so a change there needs a change here.
const char kCelHelp[] =
    "usage: vqdata cel make SRC --out FILE.vc6 [--break short|offset|rowends|dirs33|order]\n"
    "       vqdata cel info FILE\n"
    "       vqdata cel render FILE --dir D --frame N [--pal P.pl2] [--light L]\n"
    "                         [--table T --bg C] --out IMAGE.png\n"
    "\n"
    "make    writes the cel file of a source (data/gfx/cel/NAME.txt); --break\n"
    "        spoils it for tests: short cuts the file to 10 bytes, offset puts\n"
    "        the first frame past the end,\n"
    "        rowends gives the first frame one row end fewer than its height,\n"
    "        dirs33 announces 33 directions, order swaps the first frames of\n"
    "        directions 0 and 1 in the frame table.\n"
    "info    prints \"cel version V flags X encoding E directions D frames N\",\n"
    "        then one \"frame D F at OFFSET flip P size W H offset X Y extra E\n"
    "        length L\" line per frame table entry.\n"
    "render  draws the frame of game direction D (0-63) and frame N into a\n"
    "        W x H image: light L (0-255) through light table L / 8, and with\n"
    "        --table T colour table T blends it over background colour C (else\n"
    "        the background is 0). Without --pal the grey ramp and its tables.\n"
    "A file that is not a sound cel file gives exit 1 naming it and the reason.\n";

int Fail(const std::string& command, const std::string& why) {
  std::fprintf(stderr, "vqdata: %s: %s\n", command.c_str(), why.c_str());
  return 1;
}

// False means the file did not open or the read broke. An empty file is a success with an empty
// vector, so rejecting one is left to the parser or validator that follows.
bool ReadAll(const std::string& path, std::vector<u8>* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// The stream is closed before its state is tested, so that a failure to flush the last bytes is
// reported as well as a failure to open.
bool WriteAll(const std::string& path, const std::vector<u8>& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  f.close();
  return static_cast<bool>(f);
}

// Base 0 lets the user write 0x10 for 16, and also makes 010 mean 8. The value must fill the whole
// word, and *out keeps its old value on failure, so the caller's default survives.
bool Number(const std::string& word, long lo, long hi, long* out) {
  char* end = nullptr;
  long v = std::strtol(word.c_str(), &end, 0);
  // The empty word needs its own test: strtol gives 0 for it with *end at the terminator, which
  // would otherwise pass as a valid 0.
  if (word.empty() || *end || v < lo || v > hi) return false;
  *out = v;
  return true;
}

}  // namespace

// The palette and the 72 tables of a pal.pl2 or of the grey ramp.
struct RenderTables {
  // Owns the bytes that the pointers in table refer to. After Load it must not be resized, and a
  // copy of the struct would still point into the first one's buffer.
  std::vector<u8> pl2;
  PaletteEntry palette[256];
  // Slots that Load does not fill stay null.
  const u8* table[COLOR_TABLE_COUNT] = {};
  // Both branches leave one complete block of PL2_SIZE bytes in pl2, so the code after them need
  // not know whether it came from a file or from the grey ramp.
  bool Load(const std::string& path, std::string* why) {
    if (path.empty()) {
      PaletteEntry grey[256];
      for (u32 i = 0; i < 256; ++i) grey[i] = {static_cast<u8>(i), static_cast<u8>(i), static_cast<u8>(i), 0};
      // The built block is copied into pl2 and freed at once, which leaves the vector as the only
      // owner.
      u8* block = VqCMPBuildColorTables(grey);
      pl2.assign(block, block + PL2_SIZE);
      VqCMPFreeColorTables(block);
    } else if (!ReadAll(path, &pl2) || pl2.size() != PL2_SIZE) {
      *why = path + ": not a palette file of " + std::to_string(PL2_SIZE) + " bytes";
      return false;
    }
    // The offsets from here on are used without bounds checks. The exact size test above is what
    // keeps them inside the buffer.
    std::memcpy(palette, pl2.data() + PL2_PALETTE, sizeof(palette));
    // Each blend table is 256 x 256 = 65536 bytes, so the third begins 131072 bytes after
    // PL2_ALPHA. The light and text tables below map one index to another and take 256 bytes each.
    for (u32 t = 0; t < 3; ++t) table[COLOR_TABLE_ALPHA_A + t] = pl2.data() + PL2_ALPHA + t * 65536;
    for (u32 t = 0; t < 49; ++t) table[COLOR_TABLE_LIGHT_FIRST + t] = pl2.data() + PL2_LIGHT + t * 256;
    for (u32 c = 0; c < TEXT_COLOR_COUNT; ++c) table[COLOR_TABLE_TEXT_FIRST + c] = pl2.data() + PL2_TEXT_TABLES + c * 256;
    table[COLOR_TABLE_ADDITIVE] = pl2.data() + PL2_ADDITIVE;
    table[COLOR_TABLE_MULTIPLY] = pl2.data() + PL2_MULTIPLY;
    table[COLOR_TABLE_BRIGHTNESS] = pl2.data() + PL2_BRIGHTNESS;
    table[COLOR_TABLE_DARKEN] = pl2.data() + PL2_DARKEN;
    table[COLOR_TABLE_TEXT_COLORS] = pl2.data() + PL2_TEXT_COLORS;
    return true;
  }
};

namespace {

// A frame drawn into its own W x H rectangle as a PNG: light L through light
// table L / 8 and, with a blend table, over background colour bg.
bool RenderFrame(CelFrame* frame, const RenderTables& t, long light, long table, long bg, std::vector<u8>* png) {
  // The context carries the frame itself and no cel, which lets the vcc decoder draw frames that
  // never belonged to a CelFile.
  CelContext ctx{};
  ctx.pFrame = frame;
  const u32 fw = VqCMPCelGetWidth(frame), fh = VqCMPCelGetHeight(frame);
  // The product is taken in 64 bits so that large header values cannot wrap past the limit. The
  // limit is 67108864 pixels: 8192 x 8192 still passes.
  if (static_cast<u64>(fw) * fh > (1u << 26)) return false;
  // A frame without pixels is shown as one transparent pixel.
  const u32 w = fw && fh ? fw : 1, h = fw && fh ? fh : 1;
  // A blend table mixes the frame with what is already in the buffer, so the buffer starts as bg
  // in that case and as index 0 otherwise.
  std::vector<u8> buf(static_cast<size_t>(w) * h, table >= 0 ? static_cast<u8>(bg) : 0);
  // Light 0-255 divided by 8 selects tables 0 to 31 of the 49 loaded. The default 255 gives table
  // 31.
  const u8* mapA = t.table[COLOR_TABLE_LIGHT_FIRST + light / 8];
  // A negative table number means no blending. Otherwise the number is used directly as an index
  // into t.table, and CelRender has limited it to 0-2.
  const u8* blend = table >= 0 ? t.table[table] : nullptr;
  // The position passed cancels the frame's own offset, so the frame lands inside its rectangle.
  // With height 40 and offset Y -5 the call gets y = 40 - 1 + 5 = 44. An empty frame skips the
  // call and keeps the single background pixel.
  if (fw && fh)
    VqCMPCelDrawFrame(&ctx, -VqCMPCelGetOffsetX(frame), static_cast<i32>(h) - 1 - VqCMPCelGetOffsetY(frame), 0,
                      static_cast<i32>(w), buf.data(), static_cast<i32>(h), static_cast<i32>(w), mapA, blend, nullptr);
  *png = EncodePng(buf.data(), w, h, t.palette);
  return true;
}

// Holds a cel together with the file bytes it was created from. The destructor body runs before
// the members are destroyed, so the cel is freed while bytes still exists. A copy would free the
// same cel twice, so keep it as a local and do not copy it.
struct CelLoaded {
  std::vector<u8> bytes;
  CelFile* cel = nullptr;
  ~CelLoaded() {
    if (cel) VqCMPCelFileFree(cel);
  }
  // Validation comes before creation, so VqCMPCelFileCreate is given only bytes that have passed.
  // On failure cel stays null and the destructor has nothing to free.
  bool Load(const std::string& path, std::string* why) {
    if (!ReadAll(path, &bytes)) {
      *why = "cannot read " + path;
      return false;
    }
    if (!VqCMPCelFileValidate(bytes.data(), static_cast<u32>(bytes.size()), path.c_str())) {
      *why = path + ": " + VqCMPCelValidateReason();
      return false;
    }
    VqCMPCelFileCreate(bytes.data(), static_cast<u32>(bytes.size()), &cel, __FILE__, __LINE__, -1);
    return true;
  }
};

// Turns a text source into a cel file. Words are sorted in one pass, where a value option takes
// the next word whatever it looks like and a repeated option keeps its last value.
int CelMake(const std::vector<std::string>& args) {
  std::string source, out, spoil;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--out" && i + 1 < args.size())
      out = args[++i];
    else if (args[i] == "--break" && i + 1 < args.size())
      spoil = args[++i];
    else if (!args[i].empty() && args[i][0] == '-')
      return Fail("cel", "unknown option " + args[i]);
    else if (source.empty())
      source = args[i];
    else
      return Fail("cel", "one source only");
  }
  if (source.empty() || out.empty()) return Fail("cel", "make needs SRC and --out FILE (vqdata cel --help)");
  std::vector<u8> text;
  if (!ReadAll(source, &text)) return Fail("cel", "cannot read " + source);
  CelSource cel;
  std::string why;
  if (!ParseCelSource(std::string(text.begin(), text.end()), &cel, &why)) return Fail("cel", source + ": " + why);
  std::vector<u8> image = BuildCel(cel);
  // The finished image is spoiled in memory before the write, so an unknown --break word leaves no
  // file behind.
  if (!spoil.empty() && !BreakCel(spoil, &image)) return Fail("cel", "--break takes short, offset, rowends, dirs33 or order");
  if (!WriteAll(out, image)) return Fail("cel", "cannot write " + out);
  return 0;
}

// Prints the header and one line per frame table entry. Loading validates the whole file first, so
// a bad file gives a reason and no partial listing.
int CelInfo(const std::vector<std::string>& args) {
  if (args.size() != 1 || args[0].empty() || args[0][0] == '-') return Fail("cel", "info needs one FILE");
  CelLoaded l;
  std::string why;
  if (!l.Load(args[0], &why)) return Fail("cel", why);
  const CelFile* c = l.cel;
  // Bit 1 of the flags is masked out of the printed value: flags 0x3 are shown as 0x1.
  std::printf("cel version %d flags 0x%x encoding %u directions %u frames %u\n", c->version, c->flags & ~2u,
              c->encoding, c->directions, c->framesPerDir);
  for (u32 d = 0; d < c->directions; ++d)
    for (u32 f = 0; f < c->framesPerDir; ++f) {
      // Entries are stored direction by direction. With 8 frames per direction, direction 2 frame
      // 3 is entry 2 * 8 + 3 = 19.
      const u32 i = d * c->framesPerDir + f;
      const CelFrame* fr = c->frames[i];
      // The offset is read from the file bytes as a little-endian 32-bit number, with the table
      // starting at byte 24: entry 19 occupies bytes 100 to 103. The cast on the top byte keeps
      // the shift by 24 out of the sign bit of int.
      const u32 at = l.bytes[24 + 4 * i] | l.bytes[25 + 4 * i] << 8 | l.bytes[26 + 4 * i] << 16 |
                     static_cast<u32>(l.bytes[27 + 4 * i]) << 24;
      std::printf("frame %u %u at %u flip %u size %u %u offset %d %d extra %u length %u\n", d, f, at,
                  VqCMPCelGetFlip(fr), VqCMPCelGetWidth(fr), VqCMPCelGetHeight(fr), VqCMPCelGetOffsetX(fr),
                  VqCMPCelGetOffsetY(fr), VqCMPCelGetExtraSize(fr), VqCMPCelGetLength(fr));
    }
  return 0;
}

// Draws one frame to a PNG. The arguments are checked first, then the palette is loaded, then the
// cel, so with several mistakes the user sees the earliest of these.
int CelRender(const std::vector<std::string>& args) {
  std::string file, out, pal;
  // These defaults mean full light and no blending. A bg given without --table has no effect,
  // because RenderFrame reads it only when blending.
  long dir = 0, frame = 0, light = 255, table = -1, bg = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Without a following word a value option matches none of its branches and ends as an unknown
    // option, so args[++i] cannot run past the end.
    const bool more = i + 1 < args.size();
    if (a == "--out" && more) {
      out = args[++i];
    } else if (a == "--pal" && more) {
      pal = args[++i];
    } else if (a == "--dir" && more) {
      if (!Number(args[++i], 0, 63, &dir)) return Fail("cel", "--dir takes 0-63");
    } else if (a == "--frame" && more) {
      if (!Number(args[++i], 0, 0xFFFF, &frame)) return Fail("cel", "--frame takes a frame number");
    } else if (a == "--light" && more) {
      if (!Number(args[++i], 0, 255, &light)) return Fail("cel", "--light takes 0-255");
    } else if (a == "--table" && more) {
      if (!Number(args[++i], 0, 2, &table)) return Fail("cel", "--table takes a blend table 0-2");
    } else if (a == "--bg" && more) {
      if (!Number(args[++i], 0, 255, &bg)) return Fail("cel", "--bg takes a colour 0-255");
    } else if (!a.empty() && a[0] == '-') {
      return Fail("cel", "unknown option " + a);
    } else if (file.empty()) {
      file = a;
    } else {
      return Fail("cel", "one file only");
    }
  }
  if (file.empty() || out.empty()) return Fail("cel", "render needs FILE and --out IMAGE (vqdata cel --help)");
  RenderTables t;
  std::string why;
  if (!t.Load(pal, &why)) return Fail("cel", why);
  CelLoaded l;
  if (!l.Load(file, &why)) return Fail("cel", why);
  // The drawing routines take only frames of palette indices.
  if (l.cel->flags & CEL_FLAG_RAW24) return Fail("cel", file + ": a raw 24-bit cel has no palette frames to draw");
  // The frame number is checked against this cel here, whereas the direction is not: it is a game
  // direction of 0-63, not a file direction, and goes into the context for VqCMPCelGetFrame.
  if (static_cast<u32>(frame) >= l.cel->framesPerDir) return Fail("cel", file + ": no frame " + std::to_string(frame));
  CelContext ctx{};
  ctx.hCel = l.cel;
  ctx.nDirection = static_cast<u32>(dir);
  ctx.nFrame = static_cast<u32>(frame);
  std::vector<u8> png;
  // RenderFrame fails only on its pixel limit, which is why one fixed message is enough.
  if (!RenderFrame(VqCMPCelGetFrame(&ctx), t, light, table, bg, &png)) return Fail("cel", file + ": frame too large to render");
  if (!WriteAll(out, png)) return Fail("cel", "cannot write " + out);
  return 0;
}

}  // namespace

// The subcommand is cut off before the call, so the functions above see only their own words. The
// empty check has to come before args.begin() + 1 and args[0].
int CelCommand(const std::vector<std::string>& args) {
  if (toolargs::WantsHelp(args)) return toolargs::Help(kCelHelp);
  if (args.empty()) return Fail("cel", "make, info or render (vqdata cel --help)");
  std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "make") return CelMake(rest);
  if (args[0] == "info") return CelInfo(rest);
  if (args[0] == "render") return CelRender(rest);
  return Fail("cel", "unknown cel command \"" + args[0] + "\"");
}

namespace {

// The drawing promised for decode matches the defaults of "cel render" because VccDecode passes
// light 255 and no blend table to the same RenderFrame.
const char kVccHelp[] =
    "usage: vqdata vcc make SRC --out FILE.vcc [--coding raw|codes] [--break box|cut]\n"
    "       vqdata vcc info FILE\n"
    "       vqdata vcc decode FILE --out DIR [--pal P.pl2]\n"
    "\n"
    "make    writes the animation file of a cel source (data/gfx/cel/NAME.txt),\n"
    "        its file directions laid out as \"cel make\" lays them: --coding\n"
    "        codes (the default: pixel-code increments, equal cells where a cell\n"
    "        repeats) or raw (raw 8-bit values). A cell of more than four\n"
    "        colours keeps its four commonest, with a note on standard error.\n"
    "        --break spoils it for tests: box moves the last frame of direction 0\n"
    "        4000 pixels right, cut ends the file halfway through the last\n"
    "        direction's pixel codes.\n"
    "info    prints \"vcc version V directions N frames F flags X size S\", per\n"
    "        direction \"direction D at OFFSET size DECODED flags C codes A B C D\n"
    "        E F G box X Y W H\" and its \"frame D F size W H offset X Y coded L\"\n"
    "        lines.\n"
    "decode  decodes every direction and writes frame F of file direction D as\n"
    "        DIR/dD-fF.png, drawn as \"cel render\" draws (the grey ramp without\n"
    "        --pal).\n"
    "A file that cannot be read or decoded gives exit 1 naming it and the reason.\n";

// An animation file read whole, with its header.
struct VccLoaded {
  // The header's direction offsets count from the start of this buffer, so the two have to be kept
  // together.
  std::vector<u8> bytes;
  SpriteHeader header{};
  bool Load(const std::string& path, std::string* why) {
    if (!ReadAll(path, &bytes)) {
      *why = "cannot read " + path;
      return false;
    }
    // The size test must come first: the parser takes 32-bit lengths, and the short circuit keeps
    // a larger size from being cut down by the casts.
    if (bytes.size() >= 0xFFFFFFFFull ||
        !VqCMPParseVccHeader(bytes.data(), static_cast<u32>(bytes.size()), static_cast<u32>(bytes.size()), &header)) {
      *why = path + ": not an animation file (signature, direction count, frames or direction offsets)";
      return false;
    }
    return true;
  }
};

// Builds an animation file from the same kind of source that CelMake reads, through the same
// parser. Only the coding options and the builder differ.
int VccMake(const std::vector<std::string>& args) {
  std::string source, out, spoil, coding = "codes";
  for (size_t i = 0; i < args.size(); ++i) {
    const bool more = i + 1 < args.size();
    if (args[i] == "--out" && more)
      out = args[++i];
    else if (args[i] == "--coding" && more)
      coding = args[++i];
    else if (args[i] == "--break" && more)
      spoil = args[++i];
    else if (!args[i].empty() && args[i][0] == '-')
      return Fail("vcc", "unknown option " + args[i]);
    else if (source.empty())
      source = args[i];
    else
      return Fail("vcc", "one source only");
  }
  if (source.empty() || out.empty()) return Fail("vcc", "make needs SRC and --out FILE (vqdata vcc --help)");
  VccOptions options;
  // The coding word is checked before the source is opened, and the default "codes" goes through
  // the same lookup as a word from the user.
  if (!VccOptionsForCoding(coding, &options)) return Fail("vcc", "--coding takes raw or codes");
  std::vector<u8> text;
  if (!ReadAll(source, &text)) return Fail("vcc", "cannot read " + source);
  CelSource cel;
  std::string why;
  if (!ParseCelSource(std::string(text.begin(), text.end()), &cel, &why)) return Fail("vcc", source + ": " + why);
  std::vector<u8> file;
  u32 reduced = 0;
  // The --break word goes into the builder, unlike in CelMake, where the finished image is spoiled
  // afterwards. Any refusal comes back as text in why.
  if (!BuildVccFromCel(cel, options, spoil, &file, &reduced, &why)) return Fail("vcc", source + ": " + why);
  // Reduced cells are a note and not an error: the file is still written and the exit status stays
  // 0.
  if (reduced)
    std::fprintf(stderr, "vqdata: vcc: %s: %u cells held more than four colours and keep their four commonest\n",
                 source.c_str(), reduced);
  if (!WriteAll(out, file)) return Fail("vcc", "cannot write " + out);
  return 0;
}

// Lists the header, then reads and prints one direction at a time. When a later direction is bad,
// the lines of the earlier ones have already been printed before the failure is reported.
int VccInfo(const std::vector<std::string>& args) {
  if (args.size() != 1 || args[0].empty() || args[0][0] == '-') return Fail("vcc", "info needs one FILE");
  VccLoaded l;
  std::string why;
  if (!l.Load(args[0], &why)) return Fail("vcc", why);
  const SpriteHeader& h = l.header;
  std::printf("vcc version %u directions %u frames %u flags 0x%x size %zu\n", h.version, h.directions, h.framesPerDir,
              h.fileFlags, l.bytes.size());
  // One record with static storage is refilled for each direction, which keeps it off the stack.
  // Its contents have to be printed before the next read.
  static VccDirectionInfo info;
  for (u32 d = 0; d < h.directions; ++d) {
    const char* reason = nullptr;
    // A direction's length is the distance to the next offset, so offsets holds one entry more
    // than there are directions and the last entry closes the final direction.
    if (!VqCMPVccReadDirection(l.bytes.data() + h.offsets[d], h.offsets[d + 1] - h.offsets[d], h.framesPerDir, &info,
                               &reason))
      return Fail("vcc", args[0] + ": direction " + std::to_string(d) + ": " + reason);
    std::printf("direction %u at %u size %u flags %u codes", d, h.offsets[d], info.decodedSize, info.flags);
    for (u32 c : info.widthCodes) std::printf(" %u", c);
    // The casts match the box values to the %lld and %llu conversions, whatever 64-bit type they
    // are declared with.
    std::printf(" box %lld %lld %llu %llu\n", static_cast<long long>(info.boxLeft), static_cast<long long>(info.boxTop),
                static_cast<unsigned long long>(info.boxWidth), static_cast<unsigned long long>(info.boxHeight));
    for (u32 f = 0; f < info.frameCount; ++f) {
      const VccFrameInfo& fr = info.frames[f];
      std::printf("frame %u %u size %u %u offset %d %d coded %u\n", d, f, fr.width, fr.height, fr.offsetX, fr.offsetY,
                  fr.codedBytes);
    }
  }
  return 0;
}

// Decodes every direction into one block, then walks that block frame by frame and writes a PNG
// for each.
int VccDecode(const std::vector<std::string>& args) {
  std::string file, out, pal;
  for (size_t i = 0; i < args.size(); ++i) {
    const bool more = i + 1 < args.size();
    if (args[i] == "--out" && more)
      out = args[++i];
    else if (args[i] == "--pal" && more)
      pal = args[++i];
    else if (!args[i].empty() && args[i][0] == '-')
      return Fail("vcc", "unknown option " + args[i]);
    else if (file.empty())
      file = args[i];
    else
      return Fail("vcc", "one file only");
  }
  if (file.empty() || out.empty()) return Fail("vcc", "decode needs FILE and --out DIR (vqdata vcc --help)");
  RenderTables t;
  std::string why;
  if (!t.Load(pal, &why)) return Fail("vcc", why);
  VccLoaded l;
  if (!l.Load(file, &why)) return Fail("vcc", why);
  const SpriteHeader& h = l.header;
  // One slot more than the largest direction count. The decoder fills in where each direction
  // starts in the decoded block.
  i32 offsets[SPRITE_MAX_DIRECTIONS + 1] = {};
  u32 total = 0;
  // All directions are decoded in one call. The input starts at direction 0, so the length passed
  // is the file size less that offset.
  u8* decoded = static_cast<u8*>(VqCMPDecodeSprite(l.bytes.data() + h.offsets[0], nullptr,
                                                   static_cast<u32>(l.bytes.size() - h.offsets[0]), &h, offsets, 0,
                                                   h.directions, &total, file.c_str()));
  if (!decoded) return Fail("vcc", file + ": the directions do not decode: " + VqCMPVccLastRefusal());
  std::error_code ec;
  // The folder is made only once decoding has succeeded. A failure to create it is not tested here
  // and appears as a failed write of the first image.
  std::filesystem::create_directories(out, ec);
  // Errors inside the loops are kept in result and stop both loops, rather than returning, so that
  // the decoded block is still freed at the end.
  int result = 0;
  for (u32 d = 0; d < h.directions && result == 0; ++d) {
    // Going through u32 keeps an offset with its top bit set from being sign-extended when it
    // widens to 64 bits.
    u64 at = static_cast<u32>(offsets[d]);
    for (u32 f = 0; f < h.framesPerDir && result == 0; ++f) {
      // The header is copied out, but pixels points into the decoded block. The frame therefore
      // owns nothing and is valid only until MEM_FREE.
      CelFrame frame{};
      std::memcpy(frame.header, decoded + at, CEL_FRAME_HEADER_SIZE);
      frame.pixels = decoded + at + CEL_FRAME_HEADER_SIZE;
      std::vector<u8> png;
      const std::string name = out + "/d" + std::to_string(d) + "-f" + std::to_string(f) + ".png";
      if (!RenderFrame(&frame, t, 255, -1, 0, &png))
        result = Fail("vcc", file + ": a frame too large to render");
      else if (!WriteAll(name, png))
        result = Fail("vcc", "cannot write " + name);
      // Frames lie back to back as header, coded bytes and trailer. The next position depends on
      // this frame's length, so frames can only be reached in order.
      at += CEL_FRAME_HEADER_SIZE + static_cast<u64>(VqCMPCelGetLength(&frame)) + CEL_FRAME_TRAILER;
    }
  }
  MEM_FREE(decoded);
  return result;
}

}  // namespace

// An empty list is refused before the first word is split off as the subcommand.
int VccCommand(const std::vector<std::string>& args) {
  if (toolargs::WantsHelp(args)) return toolargs::Help(kVccHelp);
  if (args.empty()) return Fail("vcc", "make, info or decode (vqdata vcc --help)");
  std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "make") return VccMake(rest);
  if (args[0] == "info") return VccInfo(rest);
  if (args[0] == "decode") return VccDecode(rest);
  return Fail("vcc", "unknown vcc command \"" + args[0] + "\"");
}

namespace {

// The 160 x 80 floor size, the light range and its default are fixed in TileRender and must be
// kept in step with this text.
const char kTileHelp[] =
    "usage: vqdata tile make SRC [--pal FILE] --out FILE.zi1 [--break count|area|runs|v6|short]\n"
    "       vqdata tile info FILE\n"
    "       vqdata tile render FILE --tile I [--pal P.pl2] [--light L] --out IMAGE.png\n"
    "\n"
    "make    builds the tile file of a source (data/gfx/tile/test.txt); colours\n"
    "        are quantised to FILE's palette (768 bytes or PCX; the grey ramp\n"
    "        without it). --break spoils the file for tests: count sets the tile\n"
    "        count to 0x08000000, area moves the first block area past the end,\n"
    "        runs makes a wall row pass 32 columns, v6 sets version 6, short\n"
    "        sets the count to 3 and keeps the first tile record alone.\n"
    "info    prints \"tilefile version V flags X tiles N\", then per tile \"tile I\n"
    "        key O M S rarity R flags X size W H blocks B area OFF LEN\" and per\n"
    "        block \"block J at X Y cell C R format X length L\".\n"
    "render  draws tile I: a floor into 160 x 80 under a uniform light grid, any\n"
    "        other tile into the union of its blocks, at light L (0-255, default\n"
    "        255). Without --pal the grey ramp and its tables.\n"
    "A file that is not a sound tile file gives exit 1 naming it and the reason.\n";

// Keeps the file bytes next to the parsed tile file. The destructor frees the parsed form while
// bytes is still alive, and a copy of the struct would free it a second time.
struct TileLoaded {
  std::vector<u8> bytes;
  TileFile* file = nullptr;
  ~TileLoaded() {
    if (file) VqCMPTileFileFree(file, 0);
  }
  bool Load(const std::string& path, std::string* why) {
    if (!ReadAll(path, &bytes)) {
      *why = "cannot read " + path;
      return false;
    }
    // The parser writes its reason into this local buffer, so the text is joined into why before
    // the function returns.
    char reason[200];
    if (!VqCMPTileFileParseWhole(bytes.data(), static_cast<u32>(bytes.size()), &file, path.c_str(), reason,
                                 sizeof(reason))) {
      *why = path + ": " + reason;
      return false;
    }
    return true;
  }
};

// Builds a tile file from a text source. The quantiser has to be set up before the build, because
// the builder gets no palette argument.
int TileMake(const std::vector<std::string>& args) {
  std::string source, out, pal, spoil;
  for (size_t i = 0; i < args.size(); ++i) {
    const bool more = i + 1 < args.size();
    if (args[i] == "--out" && more)
      out = args[++i];
    else if (args[i] == "--pal" && more)
      pal = args[++i];
    else if (args[i] == "--break" && more)
      spoil = args[++i];
    else if (!args[i].empty() && args[i][0] == '-')
      return Fail("tile", "unknown option " + args[i]);
    else if (source.empty())
      source = args[i];
    else
      return Fail("tile", "one source only");
  }
  if (source.empty() || out.empty()) return Fail("tile", "make needs SRC and --out FILE (vqdata tile --help)");
  std::vector<u8> text;
  if (!ReadAll(source, &text)) return Fail("tile", "cannot read " + source);
  // The palette is read once here only to tell an unreadable file from one that is not a palette.
  // The bytes are dropped and the quantiser is given the path.
  if (!pal.empty()) {
    std::vector<u8> probe;
    if (!ReadAll(pal, &probe)) return Fail("tile", "cannot read " + pal);
  }
  if (!VqCMPQuantizerInit(pal.c_str(), 1, 255)) return Fail("tile", pal + ": not a palette file");
  std::vector<u8> image;
  std::string why;
  if (!BuildTileFile(std::string(text.begin(), text.end()), &image, &why)) return Fail("tile", source + ": " + why);
  // As with cels, spoiling changes the finished image in memory, so an unknown word ends the
  // command before anything is written.
  if (!spoil.empty() && !BreakTileFile(spoil, &image)) return Fail("tile", "--break takes count, area, runs, v6 or short");
  if (!WriteAll(out, image)) return Fail("tile", "cannot write " + out);
  return 0;
}

// Prints the header, each tile and each tile's blocks from a file that has passed the whole-file
// parse.
int TileInfo(const std::vector<std::string>& args) {
  if (args.size() != 1 || args[0].empty() || args[0][0] == '-') return Fail("tile", "info needs one FILE");
  TileLoaded l;
  std::string why;
  if (!l.Load(args[0], &why)) return Fail("tile", why);
  // Version and flags are taken from the first two 32-bit words of the raw file, while the tile
  // count comes from the parsed form.
  std::printf("tilefile version %u flags 0x%x tiles %u\n", KLoad32(l.bytes.data()), KLoad32(l.bytes.data() + 4),
              l.file->count);
  for (u32 i = 0; i < l.file->count; ++i) {
    const TileHandle* t = &l.file->tiles[i];
    const u32 blocks = VqCMPTileGetBlockCount(t);
    std::printf("tile %u key %u %u %u rarity %u flags 0x%x size %u %d blocks %u area %u %u\n", i,
                VqCMPTileGetOrientation(t), VqCMPTileGetMainIndex(t), VqCMPTileGetSubIndex(t), VqCMPTileGetRarity(t),
                VqCMPTileGetFlags(t), VqCMPTileGetWidth(t), VqCMPTileGetHeight(t), blocks,
                KLoad32(t->record + TILE_AREA_OFFSET), KLoad32(t->record + TILE_AREA_LENGTH));
    for (u32 k = 0; k < blocks; ++k) {
      const u8* b = VqCMPTileGetBlock(t, k);
      // Block positions are signed 16-bit values. Without the cast a stored 0xFFE0 would print as
      // 65504 instead of -32.
      std::printf("block %u at %d %d cell %u %u format 0x%04x length %u\n", k, static_cast<i16>(KLoad16(b + BLOCK_X)),
                  static_cast<i16>(KLoad16(b + BLOCK_Y)), b[BLOCK_GRID_COLUMN], b[BLOCK_GRID_ROW],
                  KLoad16(b + BLOCK_FORMAT), KLoad16(b + BLOCK_LENGTH));
    }
  }
  return 0;
}

// Draws one tile. It measures the blocks first, since they decide both the image size and which of
// two blitting paths is used, and then points the blitter at a local buffer.
int TileRender(const std::vector<std::string>& args) {
  std::string file, out, pal;
  // The -1 marks a missing --tile, because tile 0 is a valid choice and no default is offered.
  long index = -1, light = 255;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool more = i + 1 < args.size();
    if (a == "--out" && more) {
      out = args[++i];
    } else if (a == "--pal" && more) {
      pal = args[++i];
    } else if (a == "--tile" && more) {
      if (!Number(args[++i], 0, 0x7FFFFFFF, &index)) return Fail("tile", "--tile takes a tile number");
    } else if (a == "--light" && more) {
      if (!Number(args[++i], 0, 255, &light)) return Fail("tile", "--light takes 0-255");
    } else if (!a.empty() && a[0] == '-') {
      return Fail("tile", "unknown option " + a);
    } else if (file.empty()) {
      file = a;
    } else {
      return Fail("tile", "one file only");
    }
  }
  if (file.empty() || out.empty() || index < 0) return Fail("tile", "render needs FILE, --tile I and --out IMAGE");
  RenderTables t;
  std::string why;
  if (!t.Load(pal, &why)) return Fail("tile", why);
  TileLoaded l;
  if (!l.Load(file, &why)) return Fail("tile", why);
  if (static_cast<u32>(index) >= l.file->count) return Fail("tile", file + ": no tile " + std::to_string(index));
  TileHandle* tile = &l.file->tiles[index];
  // The blitter works from global state, so its callbacks and colour tables have to be in place
  // before the first blit. The tables point into t, which lives until this function returns.
  VqGfxInitBlitCallbacks();
  VqGfxStoreBlitColorTables(t.table);
  const u32 blocks = VqCMPTileGetBlockCount(tile);
  // A tile counts as a floor when it has at least one block and none of them carries the wall bit.
  // A single wall block is enough to choose the other path.
  bool floor = blocks > 0;
  i32 x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (u32 k = 0; k < blocks; ++k) {
    const u8* b = VqCMPTileGetBlock(tile, k);
    const i32 x = static_cast<i16>(KLoad16(b + BLOCK_X)), y = static_cast<i16>(KLoad16(b + BLOCK_Y));
    if (KLoad16(b + BLOCK_FORMAT) & BLOCK_FORMAT_WALL) floor = false;
    // The union of the blocks is built with every block counted as 32 x 32, and k == 0 seeds all
    // four edges. Blocks at (-32, 0) and (0, 16) give x from -32 to 32 and y from 0 to 48, an
    // image of 64 x 48.
    if (k == 0 || x < x0) x0 = x;
    if (k == 0 || y < y0) y0 = y;
    if (k == 0 || x + 32 > x1) x1 = x + 32;
    if (k == 0 || y + 32 > y1) y1 = y + 32;
  }
  const u32 w = floor ? 160 : static_cast<u32>(x1 - x0), h = floor ? 80 : static_cast<u32>(y1 - y0);
  // A tile without blocks has a zero box and is refused here. The extra 47 rows count towards the
  // limit of 700, so the tallest image is 653 rows.
  if (w == 0 || h == 0 || h + 47 > 700 || w > 4096) return Fail("tile", file + ": tile " + std::to_string(index) + " has nothing to draw within 4096 x 653");
  // The 47 rows below are the control panel's, never drawn.
  std::vector<u8> buf(static_cast<size_t>(w) * (h + 47), 0);
  // This stores a pointer to the local buffer in the blitter's global state. It has to be cleared
  // again before buf goes out of scope, as the second SetBlitTarget call does.
  SetBlitTarget(buf.data(), w, h + 47, 0);
  if (floor) {
    // The grid is 8 x 8 cells of 12 bytes, 768 in all. Only the first byte of each cell is set,
    // and giving every cell the same value makes the light uniform.
    std::vector<u8> grid(8 * 8 * 12, 0);
    for (u32 v = 0; v < 64; ++v) grid[v * 12] = static_cast<u8>(light);
    BlitFloorBlock(tile, 0, 0, grid.data());
  } else {
    // The wall path takes four light values per block. Equal ones give the same uniform light as
    // the floor grid does.
    const u32 lights[4] = {static_cast<u32>(light), static_cast<u32>(light), static_cast<u32>(light),
                           static_cast<u32>(light)};
    for (u32 k = 0; k < blocks; ++k) {
      const u8* b = VqCMPTileGetBlock(tile, k);
      // Only blocks with both the wall and the 8-bit format bit are drawn. Others still count
      // towards the image size, and their area stays index 0 unless a drawn block covers it.
      if (!(KLoad16(b + BLOCK_FORMAT) & BLOCK_FORMAT_WALL) || !(KLoad16(b + BLOCK_FORMAT) & BLOCK_FORMAT_8BIT)) continue;
      // Subtracting the box corner moves the blocks into the image: with x0 = -32 a block at -32
      // lands in column 0 and one at 0 in column 32.
      BlitTileBlock(VqCMPTileGetBlockData(tile, b), static_cast<i16>(KLoad16(b + BLOCK_X)) - x0,
                    static_cast<i16>(KLoad16(b + BLOCK_Y)) - y0, lights);
    }
  }
  SetBlitTarget(nullptr, w, h + 47, 0);
  // The height given is h and not h + 47, which leaves the undrawn rows at the bottom of the
  // buffer out of the image.
  if (!WriteAll(out, EncodePng(buf.data(), w, h, t.palette))) return Fail("tile", "cannot write " + out);
  return 0;
}

}  // namespace

// The return value of the chosen function is the exit status, and an unknown subcommand fails in
// the same way as a bad argument.
int TileCommand(const std::vector<std::string>& args) {
  if (toolargs::WantsHelp(args)) return toolargs::Help(kTileHelp);
  if (args.empty()) return Fail("tile", "make, info or render (vqdata tile --help)");
  std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "make") return TileMake(rest);
  if (args[0] == "info") return TileInfo(rest);
  if (args[0] == "render") return TileRender(rest);
  return Fail("tile", "unknown tile command \"" + args[0] + "\"");
}


namespace {

const char kCofHelp[] =
    "usage: vqdata cof make SRC --out FILE.COF\n"
    "       vqdata cof info FILE\n"
    "       vqdata cof pack FILE.COF... --out PACK\n"
    "\n"
    "make    builds a composite animation file from a source of lines \"layers HD TR\n"
    "        LG\", \"frames N\", \"directions D\", \"box L R T B\", \"shadow HD ...\" and\n"
    "        \"order LG TR HD\" (the painting order of every direction and frame).\n"
    "info    prints the header (\"layers L frames F directions D box L R T B bytes\n"
    "        N\"), a line per layer, the frame bytes and \"order D F C...\" per\n"
    "        direction and frame.\n"
    "pack    writes an act pack of the files, each named by its file name without\n"
    "        the extension (at most 7 characters).\n";

// Builds a composite animation file. There is no separate test for options here: the first word
// that is not --out with a value becomes the source, even when it starts with '-', and a second
// one is refused.
int CofMake(const std::vector<std::string>& args) {
  std::string source, out;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--out" && i + 1 < args.size()) {
      out = args[++i];
    } else if (source.empty()) {
      source = args[i];
    } else {
      return Fail("cof", "unknown argument " + args[i]);
    }
  }
  if (source.empty() || out.empty()) return Fail("cof", "make SRC --out FILE");
  std::vector<u8> text;
  if (!ReadAll(source, &text)) return Fail("cof", "cannot read " + source);
  vqdata::CofSource s;
  std::string why;
  if (!vqdata::ParseCofSource(std::string(text.begin(), text.end()), &s, &why)) return Fail("cof", source + ": " + why);
  if (!WriteAll(out, vqdata::BuildCof(s))) return Fail("cof", "cannot write " + out);
  return 0;
}

// The listing text comes complete from DescribeCof, so this function only reads the file and
// prints the result.
int CofInfo(const std::vector<std::string>& args) {
  if (args.size() != 1) return Fail("cof", "info FILE");
  std::vector<u8> bytes;
  if (!ReadAll(args[0], &bytes)) return Fail("cof", "cannot read " + args[0]);
  std::fputs(vqdata::DescribeCof(bytes).c_str(), stdout);
  return 0;
}

// Gathers the files in command line order, and --out may stand anywhere among them. All inputs are
// held in memory before the pack is written, so one unreadable file leaves no partial pack.
int CofPack(const std::vector<std::string>& args) {
  std::vector<vqdata::CofPackEntry> entries;
  std::string out;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--out" && i + 1 < args.size()) {
      out = args[++i];
      continue;
    }
    vqdata::CofPackEntry e;
    // The name is the file name without folder or extension, and it is checked before the file is
    // read. dir/ABCDEFG.COF gives the 7 characters ABCDEFG and fits, while one letter more is
    // refused.
    e.name = std::filesystem::path(args[i]).stem().string();
    if (e.name.empty() || e.name.size() > 7) return Fail("cof", args[i] + ": a pack name has 1-7 characters");
    if (!ReadAll(args[i], &e.bytes)) return Fail("cof", "cannot read " + args[i]);
    // The entry is moved so that the file's bytes are not copied. e is a fresh object in each pass
    // and is not used again afterwards.
    entries.push_back(std::move(e));
  }
  if (entries.empty() || out.empty()) return Fail("cof", "pack FILE.COF... --out PACK");
  if (!WriteAll(out, vqdata::BuildCofPack(entries))) return Fail("cof", "cannot write " + out);
  return 0;
}

}  // namespace

// Help is tested before the empty check and the dispatch, so a request for it wins over whatever
// else is on the line.
int CofCommand(const std::vector<std::string>& args) {
  if (toolargs::WantsHelp(args)) return toolargs::Help(kCofHelp);
  if (args.empty()) return Fail("cof", "make, info or pack (vqdata cof --help)");
  std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "make") return CofMake(rest);
  if (args[0] == "info") return CofInfo(rest);
  if (args[0] == "pack") return CofPack(rest);
  return Fail("cof", "unknown cof command \"" + args[0] + "\"");
}

}  // namespace vqdata
