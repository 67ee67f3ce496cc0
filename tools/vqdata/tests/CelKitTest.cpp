// The kit's cels: every source builds a sound file whose arrows point where
// their sectors say, "vqdata cel" lists and draws them, and broken files are
// refused with exit 1.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "VqTest.h"
#include "kit/CelWriter.h"
#include "media/VqCMPCel.h"

namespace {

// The root folder is static: every run in this process shares it, and it lasts until the process
// ends.
vqtest::RunResult Vqdata(const std::vector<std::string>& args) {
  static vqtest::TempDir root;
  std::vector<std::string> argv = {vqtest::BinDir() + "/vqdata"};
  argv.insert(argv.end(), args.begin(), args.end());
  return vqtest::RunProgram(argv, {"VHARUNE2_ROOT=" + root.Path()});
}

std::string Source(const std::string& name) { return vqtest::SourceDir() + "/data/gfx/cel/" + name + ".txt"; }

vqdata::CelSource Parse(const std::string& name) {
  vqdata::CelSource s;
  std::string why;
  // A failed EXPECT doesn't stop the test, so the caller goes on with whatever s holds and may
  // report further failures.
  EXPECT_TRUE(vqdata::ParseCelSource(vqtest::ReadText(Source(name)), &s, &why)) << name << ": " << why;
  return s;
}

// Draws game direction d, frame f of a cel into its frame rectangle.
std::vector<u8> Draw(CelFile* cel, u32 d, u32 f, u32* w, u32* h) {
  CelContext c{};
  c.hCel = cel;
  c.nDirection = d;
  c.nFrame = f;
  c.pFrame = VqCMPCelGetFrame(&c);
  *w = VqCMPCelGetWidth(c.pFrame);
  *h = VqCMPCelGetHeight(c.pFrame);
  std::vector<u8> buf(*w * *h, 0);
  // The position cancels the frame's own offsets so that the frame fills the buffer exactly: size
  // 48x48 with offset -24, 0 is drawn at x = 24, y = 47.
  VqCMPCelDrawFrame(&c, -VqCMPCelGetOffsetX(c.pFrame), static_cast<i32>(*h) - 1 - VqCMPCelGetOffsetY(c.pFrame), 0,
                    static_cast<i32>(*w), buf.data(), static_cast<i32>(*h), static_cast<i32>(*w), nullptr, nullptr,
                    nullptr);
  return buf;
}

TEST(CelKit, ArrowsPointAlongTheirSectors) {
  for (const char* name : {"arrow8", "arrow16", "arrow32", "flip", "extra"}) {
    SCOPED_TRACE(name);
    vqdata::CelSource s = Parse(name);
    std::vector<u8> image = vqdata::BuildCel(s);
    // An ASSERT, so that an invalid image is never handed on to be opened and drawn.
    ASSERT_EQ(VqCMPCelFileValidate(image.data(), static_cast<u32>(image.size()), name), 1u) << VqCMPCelValidateReason();
    CelFile* cel = nullptr;
    VqCMPCelFileCreate(image.data(), static_cast<u32>(image.size()), &cel, __FILE__, __LINE__, -1);
    for (u32 d = 0; d < 64; ++d) {
      u32 w, h;
      std::vector<u8> px = Draw(cel, d, s.frames - 1, &w, &h);
      // Sums the positions of the pixels of colour 250 relative to the frame's centre, 23.5 for a
      // width of 48. Rows are counted upwards, so angles grow anticlockwise as atan2 expects.
      double sx = 0, sy = 0, n = 0;
      for (u32 y = 0; y < h; ++y)
        for (u32 x = 0; x < w; ++x)
          if (px[y * w + x] == 250) sx += x - (w - 1) / 2.0, sy += (h - 1) / 2.0 - y, n += 1;
      // Without such pixels the sums are zero and atan2 would give 0 degrees, which would pass for
      // sector 0.
      ASSERT_GT(n, 0) << "direction " << d;
      // The 64 game directions fold onto the cel's own; with 8 directions, sector 2 is expected at
      // 90 degrees.
      const double want = 360.0 * VqCMPQuantizeDirection(d, s.directions) / s.directions;
      double got = std::atan2(sy, sx) * 180.0 / M_PI;
      // Compares angles around the circle: 179 degrees below zero against 180 gives -359 + 720 =
      // 361, which wraps to 1. The 720 keeps the value positive, as fmod keeps the sign.
      double diff = std::fmod(got - want + 720.0, 360.0);
      if (diff > 180) diff -= 360;
      EXPECT_LT(std::fabs(diff), 4.0) << "direction " << d << " points at " << got << ", sector at " << want;
    }
    VqCMPCelFileFree(cel);
  }
}

TEST(CelKit, FlippedCodingDrawsTheSameAndWideRowsSplit) {
  vqdata::CelSource plain = Parse("arrow8"), flip = Parse("flip");
  std::vector<u8> a = vqdata::BuildCel(plain), b = vqdata::BuildCel(flip);
  CelFile *ca = nullptr, *cb = nullptr;
  VqCMPCelFileCreate(a.data(), static_cast<u32>(a.size()), &ca, __FILE__, __LINE__, -1);
  VqCMPCelFileCreate(b.data(), static_cast<u32>(b.size()), &cb, __FILE__, __LINE__, -1);
  // Steps of 8 through the 64 game directions give eight evenly spaced ones.
  for (u32 d = 0; d < 64; d += 8) {
    u32 w, h;
    // Both calls write w and h in an unspecified order, which is harmless as neither is read
    // afterwards.
    EXPECT_EQ(Draw(ca, d, 0, &w, &h), Draw(cb, d, 0, &w, &h)) << "direction " << d;
  }
  VqCMPCelFileFree(ca);
  VqCMPCelFileFree(cb);

  vqdata::CelSource wide = Parse("wide");
  std::vector<u8> c = vqdata::BuildCel(wide);
  CelFile* cw = nullptr;
  VqCMPCelFileCreate(c.data(), static_cast<u32>(c.size()), &cw, __FILE__, __LINE__, -1);
  for (u32 f = 0; f < 2; ++f) {
    u32 w, h;
    std::vector<u8> px = Draw(cw, 0, f, &w, &h);
    EXPECT_EQ(w, 300u);
    // The drawn pixels are checked against the source's own picture, so a fault in writing or in
    // drawing shows up here.
    EXPECT_EQ(px, vqdata::CelSourcePixels(wide, 0, f));
  }
  VqCMPCelFileFree(cw);
}

TEST(CelKit, ToolListsDrawsAndRefuses) {
  vqtest::TempDir dir;
  // The later info and render runs read this a.vc6, so nothing after it makes sense if it fails.
  vqtest::RunResult m = Vqdata({"cel", "make", Source("arrow16"), "--out", dir / "a.vc6"});
  ASSERT_EQ(m.exitCode, 0) << m.err;
  vqtest::RunResult info = Vqdata({"cel", "info", dir / "a.vc6"});
  ASSERT_EQ(info.exitCode, 0) << info.err;
  EXPECT_EQ(info.out.substr(0, info.out.find('\n')), "cel version 6 flags 0x1 encoding 0 directions 16 frames 2");
  // Numbers start at zero: the last of 16 directions and the last of 2 frames.
  EXPECT_NE(info.out.find("\nframe 15 1 at "), std::string::npos);
  EXPECT_NE(info.out.find(" flip 0 size 48 48 offset -24 0 extra 0 length "), std::string::npos);
  vqtest::RunResult r = Vqdata({"cel", "render", dir / "a.vc6", "--dir", "16", "--frame", "1", "--light", "100",
                                "--table", "1", "--bg", "30", "--out", dir / "a.png"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // Skips the first byte of the PNG signature, which isn't text.
  EXPECT_EQ(vqtest::ReadText(dir / "a.png").substr(1, 3), "PNG");

  struct Case {
    std::vector<std::string> args;
    const char* reason;
  };
  // Making a broken cel has to succeed; the refusal is expected from the commands that read it.
  ASSERT_EQ(Vqdata({"cel", "make", Source("arrow8"), "--out", dir / "cel-offset.vc6", "--break", "offset"}).exitCode, 0);
  ASSERT_EQ(Vqdata({"cel", "make", Source("arrow8"), "--out", dir / "cel-rowends.vc6", "--break", "rowends"}).exitCode, 0);
  vqtest::WriteText(dir / "bad.txt", "directions 3\nsize 4 4\nshape arrow\n");
  // A valid raw cel: one direction, one frame of 2 x 1 pixels of 3 bytes.
  std::string raw;
  // Appends v as four bytes, lowest first; the shift binds tighter than the mask.
  auto put = [&raw](u32 v) {
    for (int i = 0; i < 4; ++i) raw += static_cast<char>(v >> (8 * i) & 0xFF);
  };
  // The 28 is the byte offset of the frame, just past the seven words before it, and the final 6
  // is its data length: 2 * 1 pixels of 3 bytes.
  for (u32 v : {6u, 5u, 0u, 0u, 1u, 1u, 28u, 0u, 2u, 1u, 0u, 0u, 0u, 0u, 6u}) put(v);
  // Six pixel bytes, then the trailer that follows a frame's data.
  raw += std::string(6 + CEL_FRAME_TRAILER, '\x7F');
  vqtest::WriteText(dir / "raw.vc6", raw);
  vqtest::RunResult rawInfo = Vqdata({"cel", "info", dir / "raw.vc6"});
  EXPECT_EQ(rawInfo.exitCode, 0) << rawInfo.err;
  EXPECT_EQ(rawInfo.out.substr(0, rawInfo.out.find('\n')), "cel version 6 flags 0x5 encoding 0 directions 1 frames 1");
  const Case cases[] = {
      {{"cel", "info", dir / "cel-offset.vc6"}, "past the end"},
      {{"cel", "info", dir / "cel-rowends.vc6"}, "row ends"},
      {{"cel", "render", dir / "cel-rowends.vc6", "--dir", "0", "--frame", "0", "--out", dir / "x.png"}, "row ends"},
      {{"cel", "render", dir / "a.vc6", "--dir", "0", "--frame", "2", "--out", dir / "x.png"}, "no frame 2"},
      {{"cel", "render", dir / "raw.vc6", "--dir", "0", "--frame", "0", "--out", dir / "x.png"},
       "raw.vc6: a raw 24-bit cel has no palette frames to draw"},
      {{"cel", "info", dir / "missing.vc6"}, "cannot read"},
      {{"cel", "make", dir / "bad.txt", "--out", dir / "b.vc6"}, "line 1"},
  };
  for (const Case& c : cases) {
    vqtest::RunResult res = Vqdata(c.args);
    // Names the file in a failure message; each case needs at least three arguments for this.
    SCOPED_TRACE(c.args[2]);
    EXPECT_EQ(res.exitCode, 1);
    // The refusal must be an ordinary exit, not the end of a process killed by a signal.
    EXPECT_EQ(res.signal, 0);
    EXPECT_NE(res.err.find(c.reason), std::string::npos) << res.err;
  }
}

}  // namespace
