// The cel builder by handle: a list built equals the kit's cel of the same
// frames byte for byte; the build's failures; raw lists; unknown handles.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kit/CelWriter.h"
#include "media/VqCMPCel.h"
#include "media/VqCMPCelList.h"

namespace {

using ::testing::HasSubstr;

// Static initialisation runs this before main, so the variable is set before a test body can log.
// The comma expression discards the result of setenv and yields true.
const bool kLogToStderr = (setenv("VQ_LOG_TO_STDERR", "1", 1), true);

// Copies the flattened bytes into a vector and hands the buffer back at once, so callers own
// nothing. The check is EXPECT because ASSERT cannot be used in a function that returns a value.
std::vector<u8> Flat(CelFile* cel) {
  u8* flat = nullptr;
  u32 size = 0;
  EXPECT_TRUE(VqCMPCelFlatten(cel, &flat, &size));
  std::vector<u8> out(flat, flat + size);
  VqCMPCelBufferFree(flat);
  return out;
}

TEST(CelListBuilder, SixteenFramesInEightDirectionsEqualTheKitsCel) {
  vqdata::CelSource source;
  std::string error;
  // Fatal on failure, since both the kit's cel and the builder's frames are made from this source.
  ASSERT_TRUE(vqdata::ParseCelSource("directions 8\nframes 2\nsize 20 14\nhotspot -10 0\nshape arrow\n", &source,
                                     &error))
      << error;
  const std::vector<u8> kit = vqdata::BuildCel(source);
  const HCELLIST list = VqCMPCelListCreate(0, 8, nullptr, 0);
  ASSERT_NE(list, 0u);
  // Frames go in direction by direction: with i = 5 the list gets direction 2, frame 1. Another
  // order would put pictures in the wrong slots and break the byte comparison below.
  for (u32 i = 0; i < 16; ++i) {
    // List frame i is frame i mod 2 of game direction i / 2: the kit's picture
    // of that sector and frame, rows a few bytes apart.
    const std::vector<u8> px = vqdata::CelSourcePixels(source, i / 2, i % 2);
    const u32 pitch = source.width + 5;
    // The gap after each row holds 0xEE, so a builder that stepped by width instead of pitch would
    // pull filler into the picture and the bytes would differ.
    std::vector<u8> padded(static_cast<std::size_t>(pitch) * source.height, 0xEE);
    // Source rows are packed and target rows are pitch bytes apart: at width 20, row 1 moves from
    // bytes 20 to 39 into bytes 25 to 44.
    for (u32 r = 0; r < source.height; ++r)
      std::copy(px.begin() + r * source.width, px.begin() + (r + 1) * source.width, padded.begin() + r * pitch);
    VqCMPCelListAddFrame(list, padded.data(), pitch, source.height, source.width, source.offsetX, source.offsetY,
                         source.flip);
  }
  CelFile* cel = nullptr;
  ASSERT_EQ(VqCMPCelListBuildCel(list, &cel), 0u);
  ASSERT_NE(cel, nullptr);
  EXPECT_EQ(cel->directions, 8u);
  EXPECT_EQ(cel->framesPerDir, 2u);
  EXPECT_EQ(Flat(cel), kit);
  VqCMPCelFileFree(cel);
  VqCMPCelListDestroy(list);
}

TEST(CelListBuilder, BuildFailuresLeaveNoCel) {
  ASSERT_TRUE(kLogToStderr);
  const u8 px[4] = {1, 2, 3, 4};
  struct Case {
    const char* what;
    u32 encoding, directions, frames;
    u32 result;
  } cases[] = {
      {"empty", 0, 8, 0, CELLIST_EMPTY},
      {"5 frames in 4 directions", 0, 4, 5, CELLIST_DIRECTIONS},
      {"8 frames, 16 directions", 0, 16, 8, CELLIST_DIRECTIONS},
      {"encoding 1 has no coder", 1, 2, 4, CELLIST_NO_CODER},
  };
  // Each row isolates one cause: 5 frames leave a remainder over 4 directions, 8 cannot fill 16,
  // and 4 frames divide evenly into 2 directions, so only the encoding can fail there.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HCELLIST list = VqCMPCelListCreate(c.encoding, c.directions, nullptr, 0);
    for (u32 i = 0; i < c.frames; ++i) VqCMPCelListAddFrame(list, px, 2, 2, 2, 0, 0, 0);
    // A non-null junk value, so the null check below proves that a failed build writes the pointer
    // itself.
    CelFile* cel = reinterpret_cast<CelFile*>(1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(VqCMPCelListBuildCel(list, &cel), c.result);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(cel, nullptr);
    if (c.result == CELLIST_NO_CODER) {
      EXPECT_THAT(log, HasSubstr("encoding 1, which has no coder"));
    }
    // The list is left as it was: one more frame where that mends it builds.
    if (c.result == CELLIST_DIRECTIONS && c.directions == 4) {
      // 5 + 3 = 8 frames over 4 directions gives 2 per direction.
      for (u32 i = 0; i < 3; ++i) VqCMPCelListAddFrame(list, px, 2, 2, 2, 0, 0, 0);
      EXPECT_EQ(VqCMPCelListBuildCel(list, &cel), 0u);
      ASSERT_NE(cel, nullptr);
      EXPECT_EQ(cel->framesPerDir, 2u);
      VqCMPCelFileFree(cel);
    }
    VqCMPCelListDestroy(list);
  }
}

TEST(CelListBuilder, ARawListKeepsThreeBytesAPixelAndItsKeyColour) {
  // The key colour is passed by address; the lists that are not raw pass null and a last argument
  // of 0.
  const u32 key = 0x00FF00FF;
  const HCELLIST list = VqCMPCelListCreate(0, 1, &key, 1);
  std::vector<u8> px;
  // 3 rows of 4 pixels at 3 bytes make 36 bytes. The largest value is 35 * 7 = 245, so nothing
  // wraps and no two bytes are equal.
  for (u32 i = 0; i < 3 * 4 * 3; ++i) px.push_back(static_cast<u8>(i * 7));
  // The pitch is in bytes, not pixels: 4 pixels * 3 = 12, which leaves no padding between rows.
  VqCMPCelListAddFrame(list, px.data(), 12, 3, 4, 2, -3, 0);
  VqCMPCelListAddFrame(list, px.data(), 12, 3, 4, 0, 0, 0);
  CelFile* cel = nullptr;
  ASSERT_EQ(VqCMPCelListBuildCel(list, &cel), 0u);
  ASSERT_NE(cel, nullptr);
  EXPECT_NE(cel->flags & CEL_FLAG_RAW24, 0u);
  EXPECT_EQ(cel->keyColor, key);
  EXPECT_EQ(cel->framesPerDir, 2u);
  const CelFrame* f = cel->frames[0];
  EXPECT_EQ(VqCMPCelGetLength(f), 36u);
  // Raw pixels must come through unchanged, so the stored frame is compared with the input
  // directly.
  EXPECT_EQ(std::vector<u8>(f->pixels, f->pixels + 36), px);
  EXPECT_EQ(VqCMPCelGetOffsetX(f), 2);
  EXPECT_EQ(VqCMPCelGetOffsetY(f), -3);
  VqCMPCelFileFree(cel);
  VqCMPCelListDestroy(list);
}

TEST(CelListBuilder, UnknownAndFreedHandlesAnswerNothingAndLog) {
  const HCELLIST list = VqCMPCelListCreate(0, 1, nullptr, 0);
  const HCELLIST other = VqCMPCelListCreate(0, 1, nullptr, 0);
  EXPECT_NE(list, other);
  VqCMPCelListDestroy(list);
  const u8 px[1] = {9};
  // Three ways to be unknown: a handle already destroyed, zero, and a number not handed out here.
  // The list behind other stays alive meanwhile.
  for (HCELLIST bad : {list, HCELLIST{0}, other + 12345}) {
    SCOPED_TRACE(bad);
    testing::internal::CaptureStderr();
    VqCMPCelListAddFrame(bad, px, 1, 1, 1, 0, 0, 0);
    CelFile* cel = reinterpret_cast<CelFile*>(1);
    // An unknown list returns 0, the same value as a successful build, so only the null cel tells
    // the two apart.
    EXPECT_EQ(VqCMPCelListBuildCel(bad, &cel), 0u);
    EXPECT_EQ(cel, nullptr);
    VqCMPCelListDestroy(bad);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_THAT(log, HasSubstr("Cel builder: frame of an unknown list"));
    EXPECT_THAT(log, HasSubstr("Cel builder: build of an unknown list"));
    EXPECT_THAT(log, HasSubstr("Cel builder: destroy of an unknown list"));
  }
  VqCMPCelListDestroy(other);
}

}  // namespace
