// The renderer's error loggers and its texture-format match.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "VqDirect3D/Src/D3DLocal.h"

namespace {

// The comma expression sets the variable while the file's statics are initialised, before any test
// runs, and yields true for ASSERT_TRUE to check.
const bool kLogToStderr = (setenv("VQ_LOG_TO_STDERR", "1", 1), true);

// Capture surrounds a single logger call, so each case is matched against its own output and not
// against lines from an earlier case.
std::string Logged(const char* message, PlatDDResult result) {
  testing::internal::CaptureStderr();
  Direct3DLogError(message, result);
  return testing::internal::GetCapturedStderr();
}

TEST(D3DLog, NamedThreeDResultsAndEverythingElseThroughTheDisplayLogger) {
  ASSERT_TRUE(kLogToStderr);
  struct C {
    PlatDDResult result;
    const char* line;
  };
  // 700 is 0x2bc, so the full result prints as 0x887602bc. 702 and 776 have no Direct3D name and
  // fall through to the DirectDraw logger, and so does the bare 0x02BC: the low code alone is not
  // enough to match.
  const C cases[] = {
      {0, "***** Direct3D error: m - D3D_OK (0x0)"},
      {PLAT_DDHRESULT(700), "***** Direct3D error: m - D3DERR_BADMAJORVERSION (0x887602bc)"},
      {PLAT_DDHRESULT(702), "***** DirectDraw error: m - < unknown > (0x887602be)"},
      {PLAT_DDHRESULT(747), "***** Direct3D error: m - D3DERR_SURFACENOTINVIDMEM (0x887602eb)"},
      {PLAT_DDHRESULT(775), "***** Direct3D error: m - D3DERR_NOCURRENTVIEWPORT (0x88760307)"},
      {PLAT_DDHRESULT(776), "***** DirectDraw error: m - < unknown > (0x88760308)"},
      {DDERR_INVALIDMODE, "***** DirectDraw error: m - DDERR_INVALIDMODE (0x88760078)"},
      {0x02BC, "***** DirectDraw error: m - < unknown > (0x2bc)"},
  };
  for (const C& c : cases) EXPECT_THAT(Logged("m", c.result), testing::HasSubstr(c.line)) << std::hex << c.result;
}

TEST(D3DLog, OnlyTheExact1555FormatSetsBitNine) {
  struct C {
    PlatD3DPixelFormat format;
    bool sets;
  };
  // Each variant spoils one property and keeps the rest: the flags, the bit count, or the order of
  // the red and blue masks.
  PlatD3DPixelFormat noAlphaFlag = PlatD3DFormat1555();
  noAlphaFlag.flags = DDPF_RGB;
  PlatD3DPixelFormat wide = PlatD3DFormat1555();
  wide.bitCount = 32;
  PlatD3DPixelFormat swapped = PlatD3DFormat1555();
  swapped.redMask = 0x001F;
  swapped.blueMask = 0x7C00;
  for (const C& c : {C{PlatD3DFormat1555(), true}, C{PlatD3DFormat565(), false}, C{noAlphaFlag, false},
                     C{wide, false}, C{swapped, false}}) {
    // Starting with another flag set shows that a match adds its bit and that a mismatch leaves
    // the word as it was.
    u32 flags = D3D_FLAG_PRIMARY;
    EXPECT_TRUE(Direct3DEnumTextureFormat(&c.format, &flags)) << "the enumeration always continues";
    EXPECT_EQ(flags, c.sets ? D3D_FLAG_PRIMARY | D3D_FLAG_1555 : D3D_FLAG_PRIMARY);
  }
}

}  // namespace
