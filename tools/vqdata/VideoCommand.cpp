/*
 * Encodes a numbered test card as a video file, and decodes a video to list the number read back
 * from each frame. VideoCommand dispatches on the first word. Make collects the options in a
 * VideoCard, has the whole file built in memory and then writes it. Info opens a video, gives the
 * decoder a buffer of palette indices, and after each decoded frame converts that buffer to RGB
 * for VideoBandNumber.
 */
#include "VideoCommand.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "Platform/PlatVideo.h"
#include "kit/VideoWriter.h"

namespace vqdata {

namespace {

const char kVideoHelp[] =
    "usage: vqdata video make --out FILE --frames N --size WxH --fps F [--tone HZ]\n"
    "       vqdata video info FILE\n"
    "\n"
    "make    encodes the moving test card: N frames of W x H at F frames a\n"
    "        second, each showing its number as a band of cells along its top;\n"
    "        --tone adds a sound stream of a sine of HZ.\n"
    "info    decodes every frame and prints the size, the frame count, the\n"
    "        sound and each frame's band number.\n";

int Fail(const std::string& why) {
  std::fprintf(stderr, "vqdata: video: %s\n", why.c_str());
  return 1;
}

// Takes decimal digits up to 16777215 and leaves *out alone on failure. Text after the digits is
// refused, as in "12a", and so is a value too large for strtoul, which returns its maximum.
bool Number(const std::string& text, u32* out) {
  char* end = nullptr;
  const unsigned long v = std::strtoul(text.c_str(), &end, 10);
  if (text.empty() || *end || v > 0xFFFFFFul) return false;
  *out = static_cast<u32>(v);
  return true;
}

int Make(const std::vector<std::string>& args) {
  VideoCard card;
  std::string out;
  // An option not given leaves its member of card untouched; only --out is demanded here, and
  // BuildVideo may refuse the rest with a reason.
  for (std::size_t i = 1; i < args.size(); ++i) {
    const bool more = i + 1 < args.size();
    const std::string& a = args[i];
    if (a == "--out" && more) {
      out = args[++i];
    } else if (a == "--frames" && more) {
      if (!Number(args[++i], &card.frames)) return Fail("--frames needs a number");
    } else if (a == "--fps" && more) {
      if (!Number(args[++i], &card.fps)) return Fail("--fps needs a number");
    } else if (a == "--tone" && more) {
      if (!Number(args[++i], &card.toneHz) || card.toneHz == 0 || card.toneHz > 11000)
        return Fail("--tone needs a frequency of 1 to 11000 Hz");
    } else if (a == "--size" && more) {
      const std::string s = args[++i];
      // Splits at the first x: "320x240" gives 320 and 240, while "320x" fails because Number
      // refuses empty text.
      const std::size_t x = s.find('x');
      if (x == std::string::npos || !Number(s.substr(0, x), &card.width) || !Number(s.substr(x + 1), &card.height))
        return Fail("--size needs WxH");
    } else {
      return Fail("unknown option " + a + " (vqdata video --help)");
    }
  }
  if (out.empty()) return Fail("make: no --out FILE");
  std::vector<u8> file;
  std::string why;
  if (!BuildVideo(card, &file, &why)) return Fail("make: " + why);
  std::ofstream f(out, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  if (!f) return Fail("make: cannot write " + out);
  return 0;
}

void PrintLine(const char* line) { std::fprintf(stderr, "%s\n", line); }

int Info(const std::vector<std::string>& args) {
  if (args.size() != 2) return Fail("info: one file");
  // Set before the open, so that messages from opening are logged too, and on stderr, apart from
  // the listing on stdout.
  PlatVideoSetLog(PrintLine);
  PlatVideoHandle* v = PlatVideoOpenPath(args[1].c_str());
  if (!v) return Fail("info: " + args[1] + " is no video");
  // One byte per pixel. The decoder is handed this memory once, before the loop, so the vector
  // must not be resized while frames are decoded.
  std::vector<u8> index(static_cast<std::size_t>(v->width) * v->height);
  PlatVideoToBuffer(v, 0, 0, v->width, v->height, index.data(), 0);
  u8 palette[768];
  PlatVideoFixedPalette(palette);
  std::printf("size %ux%u frames %u\nbands", v->width, v->height, v->frames);
  std::vector<u8> rgb(index.size() * 3);
  u32 shown = 0;
  while (shown < v->frames) {
    PlatVideoDoFrame(v);
    // A frame that decodes moves frameNum on; an unchanged number means no progress, and without
    // this test the loop would not end. The status stays 0, so a shortfall shows only as "shown"
    // being below "frames".
    if (v->frameNum == shown) break;  // damage ends it
    shown = v->frameNum;
    // Each index picks three palette bytes: index 5 takes bytes 15, 16 and 17.
    for (std::size_t i = 0; i < index.size(); ++i)
      for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = palette[index[i] * 3 + c];
    std::printf(" %d", VideoBandNumber(rgb.data(), v->width, v->height, v->width * 3));
    PlatVideoNextFrame(v);
  }
  std::printf("\nshown %u\n", shown);
  PlatVideoClose(v);
  return 0;
}

}  // namespace

int VideoCommand(const std::vector<std::string>& args) {
  // Usage goes to stderr with status 1 when no words follow, but to stdout with status 0 when help
  // was asked for.
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    std::fputs(kVideoHelp, args.empty() ? stderr : stdout);
    return args.empty() ? 1 : 0;
  }
  if (args[0] == "make") return Make(args);
  if (args[0] == "info") return Info(args);
  return Fail("unknown video command \"" + args[0] + "\" (vqdata video --help)");
}

}  // namespace vqdata
