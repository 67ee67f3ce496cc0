// The kit's videos: each file where the game looks for it, of its size and
// length, its frames numbered in their bands, the tone where one belongs; the
// two broken sets spoil the intro.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Platform/PlatFile.h"
#include "Platform/PlatVideo.h"
#include "kit/Kit.h"
#include "kit/VideoWriter.h"

namespace {

// Builds the kit in memory, takes single videos out of its archives and plays them through the
// platform's video layer, so the writer and the player are checked against each other. File finds
// the bytes and Bands plays a video to its end, turning each frame back into the number drawn in
// it; the tests compare those numbers with a plain count from 0. The sound test goes through a
// file on disk instead, and the last test calls the video builder directly with bad cards.
const char kIntro[] = "DATA\\LOCAL\\video\\ENG\\vqintro640x292.bik";

// A missing archive or name gives a shared empty vector instead of a failure here, so callers
// notice it by the video not opening. Otherwise the reference points into the kit, which must
// outlive it.
const std::vector<u8>& File(const vqdata::Kit& kit, const std::string& archive, const std::string& name) {
  static const std::vector<u8> kNone;
  const auto a = kit.Archives().find(archive);
  if (a == kit.Archives().end()) return kNone;
  const auto f = a->second.find(name);
  return f == a->second.end() ? kNone : f->second;
}

// Every frame's band read through the fixed palette.
std::vector<int> Bands(PlatVideoHandle* v) {
  std::vector<u8> index(static_cast<std::size_t>(v->width) * v->height), rgb(index.size() * 3);
  PlatVideoToBuffer(v, 0, 0, v->width, v->height, index.data(), 0);
  u8 palette[768];
  PlatVideoFixedPalette(palette);
  std::vector<int> bands;
  while (v->frameNum < v->frames) {
    const u32 before = v->frameNum;
    PlatVideoDoFrame(v);
    // A decode that leaves the frame number where it was means no more frames can be had. Without
    // this break a cut file would keep the loop running forever.
    if (v->frameNum == before) break;
    for (std::size_t i = 0; i < index.size(); ++i)
      for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = palette[index[i] * 3 + c];
    // The rows are packed without padding, so the pitch is three bytes per pixel: 1920 for a width
    // of 640.
    bands.push_back(vqdata::VideoBandNumber(rgb.data(), v->width, v->height, v->width * 3));
    PlatVideoNextFrame(v);
  }
  return bands;
}

TEST(VideoKit, EachVideoWhereTheGameLooksForIt) {
  vqdata::Kit kit;
  std::string error;
  ASSERT_TRUE(vqdata::AddVideos(kit, &error)) << error;
  struct Case {
    const char* archive;
    const char* name;
    u32 width, height, frames;
  } cases[] = {
      {"vqvideo.yaq", kIntro, 640, 292, 75},
      {"vqvideo.yaq", "DATA\\LOCAL\\video\\ENG\\vqintro640x146.bik", 640, 146, 75},
      {"vqvideo.yaq", "DATA\\LOCAL\\video\\ENG\\Act02start640x292.bik", 640, 292, 50},
      {"vqvideo.yaq", "DATA\\LOCAL\\video\\ENG\\Act04end640x146.bik", 640, 146, 50},
      {"vqdata.yaq", "Data\\Local\\Video\\publisherlogo640x480.bik", 640, 480, 25},
      {"vqdata.yaq", "Data\\Local\\Video\\studiologo640x480.bik", 640, 480, 25},
      {"vqvideo.yaq", "DATA\\LOCAL\\video\\panel0.smk", 468, 60, 25},
      {"vqvideo.yaq", "DATA\\LOCAL\\video\\panel1.smk", 468, 60, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<u8>& bytes = File(kit, c.archive, c.name);
    PlatVideoHandle* v = PlatVideoOpen(c.name, bytes.data(), bytes.size());
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->width, c.width);
    EXPECT_EQ(v->height, c.height);
    EXPECT_EQ(v->frames, c.frames);
    std::vector<int> want;
    // Comparing the whole list catches lost, repeated and swapped frames alike: 25 frames must
    // read 0 to 24.
    for (u32 k = 0; k < c.frames; ++k) want.push_back(static_cast<int>(k));
    EXPECT_EQ(Bands(v), want);
    PlatVideoClose(v);
  }
  EXPECT_FALSE(File(kit, "vqvideo.yaq", "DATA\\LOCAL\\video\\panel.pcx").empty());
}

TEST(VideoKit, TheIntroCarriesA440HzTone) {
  vqdata::Kit kit;
  std::string error;
  ASSERT_TRUE(vqdata::AddVideos(kit, &error)) << error;
  const std::vector<u8>& bytes = File(kit, "vqvideo.yaq", kIntro);
  const std::string path = testing::TempDir() + "/intro.ogv";
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  PlatFile* file = PlatFileOpen(path.c_str(), PLAT_FILE_READ);
  ASSERT_NE(file, nullptr);
  PlatVideoHandle* m = PlatMovieOpen(file, 0, "intro");
  // The movie is used after this, so it must not depend on the caller's handle staying open.
  PlatFileClose(file);
  ASSERT_NE(m, nullptr);
  u32 rate = 0, channels = 0;
  const std::vector<i16>& pcm = PlatMovieSound(m, &rate, &channels);
  ASSERT_EQ(rate, 22050u);
  ASSERT_FALSE(pcm.empty());
  // Correlates the first channel with a cosine and a sine of the given pitch. Joining both sums
  // makes the result independent of the tone's phase, and dividing by the sample count makes it
  // independent of the length.
  auto level = [&](double hz) {
    double re = 0, im = 0;
    const std::size_t n = pcm.size() / channels;
    for (std::size_t i = 0; i < n; ++i) {
      re += pcm[i * channels] * std::cos(2 * M_PI * hz * static_cast<double>(i) / rate);
      im += pcm[i * channels] * std::sin(2 * M_PI * hz * static_cast<double>(i) / rate);
    }
    return std::sqrt(re * re + im * im) / static_cast<double>(n);
  };
  EXPECT_GT(level(440), 20 * level(660));
  // Three seconds are 66150 samples per channel; the margin of 4096 is just under a fifth of a
  // second.
  EXPECT_NEAR(static_cast<double>(pcm.size() / channels), 3.0 * 22050, 4096);
  PlatMovieClose(m);
  std::remove(path.c_str());
}

TEST(VideoKit, TheBrokenSetsSpoilTheIntro) {
  struct Case {
    const char* set;
    bool opens;
  } cases[] = {{"video-truncated", true}, {"video-notogg", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    vqdata::Kit kit;
    // The broken set must be chosen before AddVideos, which still reports success.
    kit.SetBroken(c.set);
    std::string error;
    ASSERT_TRUE(vqdata::AddVideos(kit, &error)) << error;
    const std::vector<u8>& bytes = File(kit, "vqvideo.yaq", kIntro);
    PlatVideoHandle* v = PlatVideoOpen(c.set, bytes.data(), bytes.size());
    EXPECT_EQ(v != nullptr, c.opens);
    if (!v) continue;
    // Cut inside a page: fewer frames, each whole and in order.
    const std::vector<int> bands = Bands(v);
    EXPECT_GT(bands.size(), 10u);
    EXPECT_LT(bands.size(), 75u);
    for (std::size_t k = 0; k < bands.size(); ++k) EXPECT_EQ(bands[k], static_cast<int>(k));
    PlatVideoClose(v);
  }
}

TEST(VideoKit, TheCardRefusesWhatItCannotNumber) {
  struct Case {
    vqdata::VideoCard card;
    const char* why;
  } cases[] = {
      {{8, 60, 5, 25, 0}, "size"},
      {{468, 60, 0, 25, 0}, "frame count"},
      {{468, 60, 4096, 25, 0}, "frame count"},
      {{468, 60, 5, 0, 0}, "frame rate"},
  };
  // The rows spoil one value each: a width of 8, a count of 0 or 4096 frames, a rate of 0. The
  // reason need only contain the words given.
  for (const Case& c : cases) {
    std::vector<u8> file;
    std::string why;
    EXPECT_FALSE(vqdata::BuildVideo(c.card, &file, &why));
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
  }
}

}  // namespace
