// The kit's fonts and front pictures: every font of the sample data has a
// table of 256 records in code order (nothing else set) and a cel whose glyph
// for a code stands on the baseline at the font's scale; the launch
// background and the pointer load and land where they are drawn; the
// program's font, driver-file and cel commands write the loaders' fixtures
// and refuse bad sources.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Tessel/KBytes.h"
#include "VqTest.h"
#include "kit/FontWriter.h"
#include "kit/Kit.h"
#include "kit/UiWriter.h"
#include "kit/VxdWriter.h"
#include "media/VqCMPCel.h"

namespace {

namespace fs = std::filesystem;

vqtest::RunResult Vqdata(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {vqtest::BinDir() + "/vqdata"};
  argv.insert(argv.end(), args.begin(), args.end());
  return vqtest::RunProgram(argv);
}

std::vector<u8> Bytes(const std::string& text) { return std::vector<u8>(text.begin(), text.end()); }

// A cel file loaded for drawing; the test fails when it does not validate.
struct Cel {
  std::vector<u8> bytes;
  CelFile* cel = nullptr;
  explicit Cel(std::vector<u8> image) : bytes(std::move(image)) {
    EXPECT_TRUE(VqCMPCelFileValidate(bytes.data(), static_cast<u32>(bytes.size()), "kit cel"))
        << VqCMPCelValidateReason();
    VqCMPCelFileCreate(bytes.data(), static_cast<u32>(bytes.size()), &cel, __FILE__, __LINE__, -1);
  }
  ~Cel() {
    if (cel) VqCMPCelFileFree(cel);
  }
  CelFrame* Frame(u32 f) const {
    CelContext ctx{};
    ctx.hCel = cel;
    ctx.nFrame = f;
    return VqCMPCelGetFrame(&ctx);
  }
};

// A frame drawn at (x, y) into a W x H buffer of zeros, palette indices as they are.
struct Canvas {
  u32 w, h;
  std::vector<u8> px;
  Canvas(u32 width, u32 height) : w(width), h(height), px(static_cast<size_t>(width) * height, 0) {}
  void Draw(CelFrame* frame, i32 x, i32 y) {
    CelContext ctx{};
    ctx.pFrame = frame;
    VqCMPCelDrawFrame(&ctx, x, y, 0, static_cast<i32>(w), px.data(), static_cast<i32>(h), static_cast<i32>(w),
                      nullptr, nullptr, nullptr);
  }
  u8 At(u32 x, u32 y) const { return px[y * w + x]; }
  // The first and last rows holding any pixel; {-1, -1} when empty.
  std::pair<int, int> Rows() const {
    int top = -1, bottom = -1;
    for (u32 y = 0; y < h; ++y)
      for (u32 x = 0; x < w; ++x)
        if (At(x, y)) {
          if (top < 0) top = static_cast<int>(y);
          bottom = static_cast<int>(y);
        }
    return {top, bottom};
  }
};

std::map<std::string, std::vector<u8>> KitFiles() {
  vqdata::Kit kit;
  std::string error;
  EXPECT_TRUE(vqdata::AddFonts(kit, fs::path(vqtest::SourceDir()) / "data", &error)) << error;
  EXPECT_TRUE(vqdata::AddUiGraphics(kit, fs::path(vqtest::SourceDir()) / "data", &error)) << error;
  return kit.Archives().at("vqdata.yaq");
}

vqdata::FontSource SourceOf(const std::string& name) {
  vqdata::FontSource s;
  std::string error;
  const std::string text = vqtest::ReadText(vqtest::SourceDir() + "/data/gfx/font/" + name + ".txt");
  EXPECT_TRUE(vqdata::ParseFontSource(text, &s, &error)) << name << ": " << error;
  return s;
}

TEST(FontKit, EveryFontHasItsTableAndGlyphCel) {
  const auto files = KitFiles();
  for (const char* name : vqdata::kFontNames) {
    SCOPED_TRACE(name);
    const std::string base = std::string(vqdata::kFontFolder) + name;
    ASSERT_TRUE(files.count(base + ".tbl") && files.count(base + ".vc6"));
    const std::vector<u8>& t = files.at(base + ".tbl");
    const vqdata::FontSource source = SourceOf(name);
    ASSERT_EQ(t.size(), 12u + 14 * 256);
    EXPECT_EQ(KLoad16(t.data() + 8), 256);
    EXPECT_EQ(t[10], source.height);
    // Only the code, the advance and the frame are set.
    for (u32 at : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 11u}) EXPECT_EQ(t[at], 0) << "header byte " << at;
    for (u32 c = 0; c < 256; ++c) {
      const u8* r = t.data() + 12 + 14 * c;
      ASSERT_EQ(KLoad16(r), c);
      ASSERT_EQ(KLoad16(r + 8), c);
      for (u32 at : {2u, 4u, 5u, 6u, 7u, 10u, 11u, 12u, 13u}) ASSERT_EQ(r[at], 0) << "code " << c << " byte " << at;
    }
    // Wide letters advance further than narrow ones; control codes not at all.
    auto advance = [&](u32 c) { return t[12 + 14 * c + 3]; };
    EXPECT_GT(advance('W'), advance('i'));
    EXPECT_GT(advance(' '), 0);
    EXPECT_EQ(advance(10), 0);
    EXPECT_GT(advance(0xE9), 0);  // accented letters have glyphs

    Cel cel(files.at(base + ".vc6"));
    ASSERT_NE(cel.cel, nullptr);
    EXPECT_EQ(cel.cel->directions, 1u);
    EXPECT_EQ(cel.cel->framesPerDir, 256u);
    EXPECT_EQ(VqCMPCelGetHeight(cel.Frame('H')), source.height);
  }
  EXPECT_TRUE(files.count(vqdata::kMonsterIndicatorsFile));
  Cel marks(files.at(vqdata::kMonsterIndicatorsFile));
  ASSERT_NE(marks.cel, nullptr);
  EXPECT_EQ(marks.cel->framesPerDir, 256u);
}

// Drawn at a baseline, capitals end on it at about the capital height,
// descenders go below it and an accent rises above the letter.
TEST(FontKit, GlyphsStandOnTheBaselineAtTheFontsScale) {
  const auto files = KitFiles();
  for (const char* name : {"Font16", "Font42", "FontFormal10", "FontExocet10", "Font8"}) {
    SCOPED_TRACE(name);
    const vqdata::FontSource source = SourceOf(name);
    const u32 cap = source.cap ? source.cap : source.height * 3 / 5;
    Cel cel(files.at(std::string(vqdata::kFontFolder) + name + ".vc6"));
    const i32 baseline = 60;
    auto rows = [&](u32 code) {
      Canvas c(120, 120);
      c.Draw(cel.Frame(code), 10, baseline);
      return c.Rows();
    };
    const auto h = rows('H');
    const int rim = source.outline ? 1 : 0;
    EXPECT_EQ(h.second, baseline + rim);
    EXPECT_NEAR(h.second - h.first + 1, static_cast<int>(cap) + 2 * rim, 2 + source.height / 10);
    EXPECT_GT(rows(source.smallCaps ? ',' : 'p').second, baseline + rim);
    EXPECT_LT(rows(0xC9).first, h.first);  // E acute
    EXPECT_EQ(rows(10).first, -1);         // a line feed draws nothing
    if (source.smallCaps) EXPECT_GT(rows('a').first, h.first);  // a small capital
    // The ink is the source's colour, the rim the outline's.
    Canvas c(120, 120);
    c.Draw(cel.Frame('H'), 10, baseline);
    bool ink = false, other = false;
    for (u8 p : c.px) {
      ink |= p == source.ink;
      other |= p && p != source.ink && p != source.outline;
    }
    EXPECT_TRUE(ink);
    EXPECT_FALSE(other);
  }
}

TEST(FontKit, FrontPicturesLoadAndLandWhereDrawn) {
  const auto files = KitFiles();
  Cel background(files.at(vqdata::kLaunchBackgroundFile));
  ASSERT_NE(background.cel, nullptr);
  EXPECT_EQ(background.cel->directions, 1u);
  ASSERT_EQ(background.cel->framesPerDir, 12u);
  for (u32 f = 0; f < 12; ++f) {
    EXPECT_EQ(VqCMPCelGetWidth(background.Frame(f)), 256u);
    EXPECT_EQ(VqCMPCelGetHeight(background.Frame(f)), 256u);
  }
  // A tile covers its square fully: its bottom row at the drawing point.
  Canvas tile(256, 300);
  tile.Draw(background.Frame(5), 0, 255);
  EXPECT_EQ(tile.Rows(), std::make_pair(0, 255));
  for (u8 p : std::vector<u8>(tile.px.begin(), tile.px.begin() + 256 * 256)) ASSERT_NE(p, 0);

  Cel pointer(files.at(vqdata::kPointerFile));
  ASSERT_NE(pointer.cel, nullptr);
  Canvas screen(64, 64);
  screen.Draw(pointer.Frame(0), 10, 12);
  EXPECT_NE(screen.At(10, 12), 0);  // the tip
  EXPECT_EQ(screen.At(9, 12), 0);
  EXPECT_EQ(screen.At(10, 11), 0);
  EXPECT_EQ(screen.Rows().first, 12);
  EXPECT_NE(screen.At(11, 20), 0);  // the arrow goes down and right
}

TEST(FontKit, ProgramWritesFontsAndDriverFixtures) {
  vqtest::TempDir dir;
  const std::string font16 = vqtest::SourceDir() + "/data/gfx/font/Font16.txt";
  ASSERT_EQ(Vqdata({"font", "make", font16, "--out", dir / "a"}).exitCode, 0);
  std::vector<u8> cel, table;
  vqdata::BuildFont(SourceOf("Font16"), &cel, &table);
  EXPECT_EQ(Bytes(vqtest::ReadText(dir / "a/Font16.tbl")), table);
  EXPECT_EQ(Bytes(vqtest::ReadText(dir / "a/Font16.vc6")), cel);

  ASSERT_EQ(Vqdata({"font", "make", font16, "--out", dir / "b", "--break", "records40"}).exitCode, 0);
  const std::vector<u8> cut = Bytes(vqtest::ReadText(dir / "b/Font16.tbl"));
  ASSERT_EQ(cut.size(), 12u + 14 * 40);
  EXPECT_EQ(KLoad16(cut.data() + 8), 40);
  EXPECT_TRUE(std::equal(cut.begin() + 10, cut.end(), table.begin() + 10));  // the count apart

  struct Vxd {
    std::vector<std::string> args;
    std::vector<u8> expect;
  };
  const Vxd vxds[] = {
      {{"4.6.0.650"}, vqdata::BuildVxd(4, 6, 650)},
      {{"4.6.0.711"}, vqdata::BuildVxd(4, 6, 711)},
      {{"4.6.0.650", "--break", "norsrc"}, vqdata::BuildVxd(4, 6, 650, "norsrc")},
      {{"4.6.0.650", "--break", "lepast"}, vqdata::BuildVxd(4, 6, 650, "lepast")},
  };
  for (const Vxd& v : vxds) {
    std::vector<std::string> args = {"vxd", "make"};
    args.insert(args.end(), v.args.begin(), v.args.end());
    args.insert(args.end(), {"--out", dir / "d.vxd"});
    vqtest::RunResult r = Vqdata(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Bytes(vqtest::ReadText(dir / "d.vxd")), v.expect) << v.args.back();
  }

  vqtest::WriteText(dir / "bad.txt", "height 16\nweigth 2\n");
  struct Refused {
    std::vector<std::string> args;
    const char* reason;
  };
  const Refused refused[] = {
      {{"font", "make", dir / "bad.txt", "--out", dir.Path()}, "bad.txt: line 2: unknown or malformed"},
      {{"font", "make", font16, "--out", dir.Path(), "--break", "records41"}, "--break takes records40"},
      {{"font", "make", dir / "none.txt", "--out", dir.Path()}, "cannot read"},
      {{"vxd", "make", "4.6.1.650", "--out", dir / "x.vxd"}, "MAJOR.MINOR.0.BUILD"},
      {{"vxd", "make", "4.6.0.650", "--out", dir / "x.vxd", "--break", "x"}, "--break takes norsrc"},
  };
  for (const Refused& f : refused) {
    vqtest::RunResult r = Vqdata(f.args);
    EXPECT_EQ(r.exitCode, 1) << f.reason;
    EXPECT_NE(r.err.find(f.reason), std::string::npos) << r.err;
  }
  EXPECT_FALSE(fs::exists(dir / "x.vxd"));
  EXPECT_EQ(Vqdata({"font", "--help"}).exitCode, 0);
  EXPECT_EQ(Vqdata({"vxd", "--help"}).exitCode, 0);
}

}  // namespace
