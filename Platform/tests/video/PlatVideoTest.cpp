/*
 * Checks the video player against films the tests build themselves, whose frames carry their own
 * number in a band that can be read back from the decoded pixels. The bytes go from the card
 * builder to an open call, a destination buffer is set, and frames are then decoded and stepped
 * while the tests compare bands, log lines and handle counters. The fixture puts a test clock and
 * a log hook in place around each test, so due times are exact and messages can be searched. Panel
 * videos open from memory and write to a buffer set beforehand; the movie opens from a position
 * inside a file and is copied out on request.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/PlatFile.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatVideo.h"
#include "VqTest.h"
#include "kit/VideoWriter.h"

namespace {

// Global because the log hook is a plain function with no context argument. Tests that open
// several videos clear it between cases, or an earlier case's line could satisfy a later check.
std::vector<std::string> gLines;
void Collect(const char* line) { gLines.emplace_back(line); }

class PlatVideo : public ::testing::Test {
 protected:
  void SetUp() override {
    gLines.clear();
    PlatVideoSetLog(Collect);
    PlatTestClockEnable(true);
  }
  // Both hooks are process-wide, so they are undone here; otherwise later tests would run on the
  // test clock and keep adding to gLines.
  void TearDown() override {
    PlatTestClockEnable(false);
    PlatVideoSetLog(nullptr);
  }
  // Matches any part of a line, so a check may name just the start of a message, as the damage
  // test does without giving the frame number.
  static bool Logged(const std::string& text) {
    for (const std::string& l : gLines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
};

// Uses EXPECT because gtest's ASSERT macros need a function returning void. After a failed build
// the test therefore goes on with whatever bytes came back, and the open that follows fails too.
std::vector<u8> Card(const vqdata::VideoCard& card) {
  std::vector<u8> file;
  std::string why;
  EXPECT_TRUE(vqdata::BuildVideo(card, &file, &why)) << why;
  return file;
}

// The band of an 8-bit picture in the fixed palette.
int Band(const std::vector<u8>& index, u32 w, u32 h) {
  // 256 entries of three bytes. The indices are turned back into packed RGB, with a row pitch of w
  // * 3, because the band reader takes colours and not palette indices.
  u8 palette[768];
  PlatVideoFixedPalette(palette);
  std::vector<u8> rgb(index.size() * 3);
  for (std::size_t i = 0; i < index.size(); ++i) std::memcpy(&rgb[i * 3], &palette[index[i] * 3], 3);
  return vqdata::VideoBandNumber(rgb.data(), w, h, w * 3);
}

// Plays a panel video to its end as a renderer does, returning each frame's band.
std::vector<int> PlayAll(PlatVideoHandle* v) {
  // One byte a pixel, so the pitch passed below equals the width. The buffer is handed over before
  // the first frame is decoded and must live until the last one.
  std::vector<u8> buffer(static_cast<std::size_t>(v->width) * v->height);
  PlatVideoToBuffer(v, 0, 0, v->width, v->height, buffer.data(), 0);
  std::vector<int> bands;
  for (u32 guard = 0; guard < 10000; ++guard) {
    // A band is recorded just when frameNum moved. A call that delivers no new frame leaves the
    // old picture in the buffer, and reading it again would add a false repeat.
    const u32 before = v->frameNum;
    PlatVideoDoFrame(v);
    if (v->frameNum != before) bands.push_back(Band(buffer, v->width, v->height));
    if (v->frameNum == v->frames) break;
    PlatVideoNextFrame(v);
  }
  return bands;
}

// Gives 0 to n - 1. Comparing a whole vector with it catches a dropped, repeated or swapped frame
// in one check.
std::vector<int> Count(u32 n) {
  std::vector<int> out;
  for (u32 i = 0; i < n; ++i) out.push_back(static_cast<int>(i));
  return out;
}

TEST_F(PlatVideo, EveryFrameDecodesWithItsNumberInTheBand) {
  struct Case {
    vqdata::VideoCard card;
  };
  // The fields are width, height, frames, frames a second and tone in hertz, with 0 for no sound.
  // 146 rows are nine blocks of 16 and two rows more, so the last block is partly outside the
  // picture.
  const Case cases[] = {
      {{468, 60, 25, 25, 0}},   // a panel
      {{640, 146, 12, 25, 0}},  // the low set's height, not a multiple of 16
      {{97, 41, 9, 10, 0}},     // odd sizes both ways
      {{200, 48, 30, 30, 440}}, // with a sound stream beside it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.card.width) + "x" + std::to_string(c.card.height));
    const std::vector<u8> file = Card(c.card);
    gLines.clear();
    PlatVideoHandle* v = PlatVideoOpen("card", file.data(), file.size());
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->width, c.card.width);
    EXPECT_EQ(v->height, c.card.height);
    EXPECT_EQ(v->frames, c.card.frames);
    EXPECT_TRUE(Logged("Video: open card frames " + std::to_string(c.card.frames) + " " +
                       std::to_string(c.card.width) + "x" + std::to_string(c.card.height)));
    EXPECT_EQ(PlayAll(v), Count(c.card.frames));
    PlatVideoClose(v);
  }
}

TEST_F(PlatVideo, FramesComeAtTheirDueTicksAndNoneIsDropped) {
  // 1000 / 25 gives the 40 ms, so frame 1 is due at start + 40 and frame 2 at start + 80. The wait
  // is therefore tried one tick early, at 39, and again at exactly 40.
  const std::vector<u8> file = Card({96, 48, 10, 25, 0});  // 40 ms a frame
  PlatVideoHandle* v = PlatVideoOpen("clock", file.data(), file.size());
  ASSERT_NE(v, nullptr);
  std::vector<u8> buffer(96 * 48);
  PlatVideoToBuffer(v, 0, 0, 96, 48, buffer.data(), 0);
  const u64 start = PlatTestClockNow();
  EXPECT_EQ(PlatVideoWait(v), 0u);  // frame 0 is due at the open
  PlatVideoDoFrame(v);
  EXPECT_EQ(PlatVideoWait(v), 1u);  // shown, until next-frame
  PlatVideoNextFrame(v);
  PlatTestClockAdvanceTo(start + 39);
  EXPECT_EQ(PlatVideoWait(v), 1u);
  PlatTestClockAdvanceTo(start + 40);
  EXPECT_EQ(PlatVideoWait(v), 0u);
  PlatVideoDoFrame(v);
  EXPECT_EQ(Band(buffer, 96, 48), 1);
  PlatVideoNextFrame(v);
  // Far late: the next frame is frame 2, not the one the clock has reached.
  PlatTestClockAdvanceTo(start + 300);
  // At start + 300 the clock stands in frame 7's time (280 to 319), yet stepping goes on by one.
  // frameNum counts frames already decoded, so it reads 3 once frame 2 is shown.
  EXPECT_EQ(PlatVideoWait(v), 0u);
  PlatVideoDoFrame(v);
  EXPECT_EQ(v->frameNum, 3u);
  EXPECT_EQ(Band(buffer, 96, 48), 2);
  PlatVideoClose(v);
}

// newPalette is set by the open and cleared by the first decoded frame. Opening the same bytes
// twice shows that neither the flag nor the position carries over from the closed handle.
TEST_F(PlatVideo, AReopenStartsAtFrameZeroWithTheFixedPaletteNewOnce) {
  const std::vector<u8> file = Card({96, 48, 4, 25, 0});
  for (int open = 0; open < 2; ++open) {
    PlatVideoHandle* v = PlatVideoOpen("again", file.data(), file.size());
    ASSERT_NE(v, nullptr);
    std::vector<u8> buffer(96 * 48);
    PlatVideoToBuffer(v, 0, 0, 96, 48, buffer.data(), 0);
    EXPECT_EQ(v->newPalette, 1u);
    PlatVideoDoFrame(v);
    EXPECT_EQ(v->newPalette, 0u);
    EXPECT_EQ(Band(buffer, 96, 48), 0);
    u8 fixed[768];
    PlatVideoFixedPalette(fixed);
    EXPECT_EQ(std::memcmp(v->palette, fixed, 768), 0);
    PlatVideoNextFrame(v);
    PlatVideoDoFrame(v);
    EXPECT_EQ(v->newPalette, 0u);
    PlatVideoClose(v);
  }
}

TEST_F(PlatVideo, BytesThatAreNoVideoAreRefusedAndLogged) {
  const std::vector<u8> good = Card({32, 16, 2, 25, 0});
  std::vector<u8> headersOnly(good.begin(), good.begin() + 58);  // the first page alone, cut
  std::vector<u8> noise(4096);
  // Neighbouring bytes always differ by 131 modulo 256, so the "gg" of an Ogg page mark, which
  // needs a difference of 0, can't occur by chance.
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<u8>(i * 131 + 7);
  const std::string text = "this is not a video file\n";
  struct Case {
    const char* name;
    std::vector<u8> bytes;
    const char* why;
  };
  const Case cases[] = {
      {"empty", {}, "(empty file)"},
      {"text", std::vector<u8>(text.begin(), text.end()), "(not an Ogg stream)"},
      {"noise", noise, "(not an Ogg stream)"},
      {"cut", headersOnly, "(not an Ogg stream)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gLines.clear();
    // The empty vector may give a null data pointer, so that case must be refused on its size
    // alone.
    EXPECT_EQ(PlatVideoOpen(c.name, c.bytes.data(), c.bytes.size()), nullptr);
    EXPECT_TRUE(Logged(std::string("Video: refused ") + c.name + " " + c.why)) << (gLines.empty() ? "" : gLines[0]);
  }
}

// The byte offsets of the file's pages.
std::vector<std::size_t> Pages(const std::vector<u8>& file) {
  std::vector<std::size_t> at;
  // Writing the bound as i + 4 <= size keeps a file shorter than four bytes from wrapping the
  // unsigned subtraction. The search looks at raw bytes, so the mark inside a page's data would
  // count as well.
  for (std::size_t i = 0; i + 4 <= file.size(); ++i)
    if (std::memcmp(&file[i], "OggS", 4) == 0) at.push_back(i);
  return at;
}

TEST_F(PlatVideo, DamageEndsTheVideoAtTheLastWholeFrame) {
  const vqdata::VideoCard card{160, 48, 60, 25, 0};
  const std::vector<u8> file = Card(card);
  const std::vector<std::size_t> pages = Pages(file);
  // With at least seven pages the middle index is 3 or more, which leaves pages on both sides of
  // the damage.
  ASSERT_GT(pages.size(), 6u);
  const std::size_t middle = pages[pages.size() / 2];
  std::vector<u8> cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(middle + 40));
  std::vector<u8> spoiled = file;
  // An exclusive or with a nonzero value changes the byte whatever it held, so the damage doesn't
  // depend on the encoder's output.
  spoiled[middle + 60] ^= 0x5A;  // the page's checksum no longer holds
  struct Case {
    const char* name;
    const std::vector<u8>* bytes;
    bool logsDamage;
  };
  const Case cases[] = {{"cut", &cut, false}, {"spoiled", &spoiled, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gLines.clear();
    PlatVideoHandle* v = PlatVideoOpen(c.name, c.bytes->data(), c.bytes->size());
    ASSERT_NE(v, nullptr);
    const std::vector<int> bands = PlayAll(v);
    // Some frames play, fewer than all, each whole and in order.
    EXPECT_GT(bands.size(), 0u);
    EXPECT_LT(bands.size(), card.frames);
    EXPECT_EQ(bands, Count(static_cast<u32>(bands.size())));
    // frameNum meets frames although fewer frames than the card's were shown. Callers that loop
    // until the two are equal, as PlayAll does, thus stop at the damage as well.
    EXPECT_EQ(v->frameNum, v->frames);
    if (c.logsDamage) {
      EXPECT_TRUE(Logged(std::string("Video: ") + c.name + " damaged at frame"));
    }
    PlatVideoClose(v);
  }
}

TEST_F(PlatVideo, ColourRules) {
  struct Yuv {
    u8 y, cb, cr;
    u8 r, g, b;
  };
  // Luma runs from 16 to 235: 126 gives (126 - 16) * 255 / 219, about 128. Sums beyond a byte must
  // clamp and not wrap: luma 255 alone already comes to about 278.
  const Yuv conversions[] = {
      {16, 128, 128, 0, 0, 0},        // limited-range black
      {235, 128, 128, 255, 255, 255}, // limited-range white
      {126, 128, 128, 128, 128, 128}, // mid grey
      {81, 90, 240, 255, 0, 0},       // BT.601 red
      {145, 54, 34, 0, 255, 0},       // green
      {41, 240, 110, 0, 0, 255},      // blue
      {0, 0, 0, 0, 135, 0},           // out of range clamps
      {255, 255, 128, 255, 229, 255}, // the highest sum, blue's
      {0, 0, 128, 0, 32, 0},          // the lowest sum, blue's
      {255, 128, 255, 255, 175, 255}, // red's highest
  };
  for (const Yuv& c : conversions) {
    u8 r, g, b;
    PlatVideoYCbCrToRgb(c.y, c.cb, c.cr, &r, &g, &b);
    SCOPED_TRACE(std::to_string(c.y) + "," + std::to_string(c.cb) + "," + std::to_string(c.cr));
    EXPECT_NEAR(r, c.r, 2);
    EXPECT_NEAR(g, c.g, 2);
    EXPECT_NEAR(b, c.b, 2);
  }
  u8 palette[768];
  PlatVideoFixedPalette(palette);
  struct Entry {
    u32 index;
    u8 r, g, b;
  };
  // The first 216 entries are a 6 x 6 x 6 cube in steps of 51, indexed 36 * red + 6 * green +
  // blue, so 215 is 5, 5, 5 or white. Greys follow from 216, black, to 255, white.
  const Entry entries[] = {{0, 0, 0, 0},         {5, 0, 0, 255},   {6, 0, 51, 0},    {36, 51, 0, 0},
                           {215, 255, 255, 255}, {216, 0, 0, 0},   {255, 255, 255, 255}};
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.index);
    EXPECT_EQ(palette[e.index * 3], e.r);
    EXPECT_EQ(palette[e.index * 3 + 1], e.g);
    EXPECT_EQ(palette[e.index * 3 + 2], e.b);
  }
  struct Near {
    u8 r, g, b;
    u8 index;
  };
  // 102, 153, 204 are cube steps 2, 3, 4, hence 72 + 18 + 4 = 94. Black is in the palette at both
  // 0 and 216, and the lower index must win.
  const Near nearest[] = {{0, 0, 0, 0}, {255, 0, 0, 180}, {250, 5, 5, 180}, {102, 153, 204, 2 * 36 + 3 * 6 + 4},
                          {20, 20, 20, 216 + 3}};  // a dark grey is nearer a grey than the cube's black
  for (const Near& n : nearest) {
    SCOPED_TRACE(std::to_string(n.r) + "," + std::to_string(n.g) + "," + std::to_string(n.b));
    EXPECT_EQ(PlatVideoNearestIndex(n.r, n.g, n.b), n.index);
  }
}

TEST_F(PlatVideo, PanelBufferIsClippedAndTakesFiveFiveFive) {
  const std::vector<u8> file = Card({96, 48, 1, 25, 0});
  PlatVideoHandle* v = PlatVideoOpen("clip", file.data(), file.size());
  ASSERT_NE(v, nullptr);
  // A 40 x 20 buffer with the picture at (30, 2): only a 10 x 18 corner fits.
  std::vector<u16> small(40 * 20 + 8, 0xBEEF);
  // The pitch is in bytes, so 40 pixels of two bytes make 80. Eight extra words behind the 20 rows
  // catch writes past the end.
  PlatVideoToBuffer(v, 30, 2, 40 * 2, 20, small.data(), PLAT_VIDEO_BUFFER_555);
  PlatVideoDoFrame(v);
  for (u32 y = 0; y < 20; ++y)
    for (u32 x = 0; x < 40; ++x) {
      const bool inside = x >= 30 && y >= 2;
      if (inside) {
        // The fill 0xBEEF has its top bit set and a 555 pixel has it clear, so this bit alone
        // shows whether the pixel was written.
        EXPECT_EQ(small[y * 40 + x] & 0x8000, 0) << x << "," << y;
      } else {
        EXPECT_EQ(small[y * 40 + x], 0xBEEF) << x << "," << y;
      }
    }
  for (std::size_t i = 40 * 20; i < small.size(); ++i) EXPECT_EQ(small[i], 0xBEEF);
  // The bars' first colour (yellow) below the band (12 rows) at the picture's left.
  const u16 yellow = small[19 * 40 + 31];
  // Red is in bits 10 to 14, green in 5 to 9, blue in 0 to 4. The sample is picture pixel (1, 17),
  // from 31 - 30 and 19 - 2. The margin of two steps allows for loss in the coding.
  EXPECT_GE((yellow >> 10) & 31, 29);
  EXPECT_GE((yellow >> 5) & 31, 29);
  EXPECT_LE(yellow & 31, 2);
  PlatVideoClose(v);
}

// Correlates the first channel with a cosine and a sine at hz, so the tone's phase doesn't matter.
// Dividing by the number of sample frames makes levels independent of length; the input must not
// be empty.
double ToneLevel(const std::vector<i16>& s, u32 channels, u32 rate, double hz) {
  double re = 0, im = 0;
  const std::size_t n = s.size() / channels;
  for (std::size_t i = 0; i < n; ++i) {
    const double a = 2 * M_PI * hz * static_cast<double>(i) / rate;
    re += s[i * channels] * std::cos(a);
    im += s[i * channels] * std::sin(a);
  }
  return std::sqrt(re * re + im * im) / static_cast<double>(n);
}

TEST_F(PlatVideo, MovieReadsInPlaceCopiesEveryFormatAndDecodesItsTone) {
  vqtest::TempDir dir;
  const vqdata::VideoCard card{96, 40, 8, 25, 440};
  const std::vector<u8> movie = Card(card);
  const std::vector<u8> after = Card({32, 16, 3, 25, 0});  // the next file of an archive
  // The movie sits between 100 filler bytes and a second video. The open has to start at the
  // file's current position and stop at its own stream's end, giving 8 frames and not 8 + 3.
  std::vector<u8> file(100, 0x11);
  file.insert(file.end(), movie.begin(), movie.end());
  file.insert(file.end(), after.begin(), after.end());
  const std::string path = (dir / "archive.bin").c_str();
  ASSERT_TRUE(PlatFileWriteAtomic(path.c_str(), file.data(), file.size()));
  PlatFile* f = PlatFileOpen(path.c_str(), PLAT_FILE_READ);
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(PlatFileSeek(f, 100, PLAT_SEEK_BEGIN, nullptr));
  PlatVideoHandle* m = PlatMovieOpen(f, PLAT_MOVIE_DOUBLE_ROWS | 0x00800000, "movie");
  // Closed before any frame is decoded, and before the null check so that a failed open doesn't
  // leave it open. The movie must not depend on the caller's file afterwards.
  PlatFileClose(f);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->frames, card.frames);
  EXPECT_EQ(m->width, 96u);
  EXPECT_EQ(m->height, 80u);  // rows doubled
  EXPECT_TRUE(Logged("Video: open movie frames 8 96x40"));
  u32 rate = 0, channels = 0;
  const std::vector<i16>& sound = PlatMovieSound(m, &rate, &channels);
  EXPECT_EQ(rate, 22050u);
  EXPECT_EQ(channels, 1u);
  // 8 frames at 25 a second last 0.32 s, or 7056 samples. The codec may add or trim some at the
  // ends, hence the wide margin.
  EXPECT_NEAR(static_cast<double>(sound.size()), card.frames * 22050.0 / 25, 2048);
  // Comparing with a frequency that isn't in the card keeps the check independent of the decoded
  // volume.
  EXPECT_GT(ToneLevel(sound, 1, 22050, 440), 10 * ToneLevel(sound, 1, 22050, 1000));
  PlatMovieDoFrame(m);
  struct Format {
    u32 flags, bpp;
  };
  const Format formats[] = {{PLAT_MOVIE_COPY_32, 4}, {PLAT_MOVIE_COPY_24, 3}, {PLAT_MOVIE_COPY_565, 2},
                            {PLAT_MOVIE_COPY_555, 2}};
  for (const Format& fmt : formats) {
    SCOPED_TRACE(fmt.flags);
    // A 100 x 60 surface with the picture at (8, 4): rows 4-63 would be needed,
    // so the last four rows are clipped; the guard after the surface stays.
    const u32 pitch = 100 * fmt.bpp, rows = 60;
    std::vector<u8> surface(static_cast<std::size_t>(pitch) * rows + 64, 0xA5);
    PlatMovieCopyToBuffer(m, surface.data(), pitch, rows, 8, 4, fmt.flags);
    for (std::size_t i = static_cast<std::size_t>(pitch) * rows; i < surface.size(); ++i) ASSERT_EQ(surface[i], 0xA5);
    // Left of the picture untouched, the rows doubled.
    EXPECT_EQ(surface[static_cast<std::size_t>(10) * pitch], 0xA5);
    // Surface rows 30 and 31 are picture rows 26 and 27, both made from source row 13. At x = 8
    // just 92 of the 96 columns fit, so comparing 88 stays inside the row.
    EXPECT_EQ(std::memcmp(&surface[static_cast<std::size_t>(30) * pitch + 8 * fmt.bpp],
                          &surface[static_cast<std::size_t>(31) * pitch + 8 * fmt.bpp], 88 * fmt.bpp),
              0);
  }
  // 32-bit: the bars' yellow as blue, green, red, 0.
  std::vector<u8> surface(96 * 4 * 80);
  PlatMovieCopyToBuffer(m, surface.data(), 96 * 4, 80, 0, 0, PLAT_MOVIE_COPY_32);
  const u8* px = &surface[static_cast<std::size_t>(70) * 96 * 4];
  EXPECT_LE(px[0], 12);
  EXPECT_GE(px[1], 240);
  EXPECT_GE(px[2], 240);
  EXPECT_EQ(px[3], 0);
  // Starts at 1 because frame 0 was already decoded before the copies.
  u32 shown = 1;
  for (u32 guard = 0; guard < 1000 && m->frameNum != m->frames; ++guard) {
    // The step comes before the wait, since a shown frame keeps the wait nonzero until then.
    // Sleeping on the test clock lets the next due time arrive.
    PlatMovieNextFrame(m);
    while (PlatMovieWait(m)) PlatTestClockSleep(1);
    PlatMovieDoFrame(m);
    shown = m->frameNum;
  }
  EXPECT_EQ(shown, card.frames);
  PlatMovieClose(m);
}

}  // namespace
