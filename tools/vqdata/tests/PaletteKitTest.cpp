// The kit's act palettes: "vqdata pal build|check", the palettes "make" packs,
// and the errors of palette sources.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "VqTest.h"
#include "kit/PaletteWriter.h"
#include "tools/yaq/YaqArchive.h"

namespace {

using ::testing::HasSubstr;

// Tests act palettes at three levels: the pal commands run as a child program, the archive that
// make writes, and the source parser called directly. Vqdata starts the built tool with the given
// arguments and a temporary VHARUNE2_ROOT, and hands back its exit code and output. The command
// tests build a good file first and derive the damaged ones from it, so a failed build ends the
// test early.
vqtest::RunResult Vqdata(const std::vector<std::string>& args) {
  // Static, so the runs of this process share one root folder, made at the first call.
  static vqtest::TempDir root;
  std::vector<std::string> argv = {vqtest::BinDir() + "/vqdata"};
  argv.insert(argv.end(), args.begin(), args.end());
  return vqtest::RunProgram(argv, {"VHARUNE2_ROOT=" + root.Path()});
}

std::string Act(int n) { return vqtest::SourceDir() + "/data/gfx/palette/act" + std::to_string(n) + ".txt"; }

TEST(PaletteKit, BuildThenCheckAndBrokenFiles) {
  vqtest::TempDir dir;
  vqtest::RunResult b = Vqdata({"pal", "build", Act(1), "--out", dir / "p.pl2"});
  ASSERT_EQ(b.exitCode, 0) << b.err;
  vqtest::RunResult ok = Vqdata({"pal", "check", dir / "p.pl2"});
  EXPECT_EQ(ok.exitCode, 0) << ok.err;
  EXPECT_EQ(ok.out, "443175 bytes, 72 tables, OK\n");

  std::string bytes = vqtest::ReadText(dir / "p.pl2");
  // An assertion, since the flips below index up to byte 443174, the last one.
  ASSERT_EQ(bytes.size(), 443175u);
  // The offsets sit at telling places: 13568 + 65536 + 3 is in the second 65536-byte transparency
  // table, and 113 * 256 starts recolour 113. Text colours are counted from 0 in steps of 256, so
  // the last byte, 3327 past 439847, belongs to number 12.
  struct Case {
    u32 offset;
    const char* table;
  } flips[] = {{5000, "light 16"}, {13568 + 65536 + 3, "transparency B"}, {341248 + 113 * 256, "unit recolour 113"},
               {439847 + 256, "text colour 1"}, {443174, "text colour 12"}};
  for (const Case& c : flips) {
    // Each round starts again from the good bytes, so exactly one byte differs, and the xor is
    // sure to change it.
    std::string flipped = bytes;
    flipped[c.offset] = static_cast<char>(flipped[c.offset] ^ 0x40);
    vqtest::WriteText(dir / "f.pl2", flipped);
    vqtest::RunResult r = Vqdata({"pal", "check", dir / "f.pl2"});
    EXPECT_EQ(r.exitCode, 1) << c.offset;
    // The verdict on a bad file goes to standard output, with exit code 1.
    EXPECT_THAT(r.out, HasSubstr("byte " + std::to_string(c.offset) + " differs (" + c.table + ")"));
  }

  // The broken sample file: one byte short.
  vqtest::RunResult cut = Vqdata({"pal", "build", Act(1), "--out", dir / "pal-short.pl2", "--cut", "443174"});
  // The number after --cut is the length kept, not the count of bytes dropped.
  ASSERT_EQ(cut.exitCode, 0) << cut.err;
  vqtest::RunResult s = Vqdata({"pal", "check", dir / "pal-short.pl2"});
  EXPECT_EQ(s.exitCode, 1);
  EXPECT_THAT(s.out, HasSubstr("443174 bytes, expected 443175"));

  // Missing operands, a file that is not there and an unknown verb all give exit 1; the build case
  // lacks its --out.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"pal"}, {"pal", "build", Act(1)}, {"pal", "check"}, {"pal", "check", dir / "missing.pl2"}, {"pal", "mix"}})
    EXPECT_EQ(Vqdata(args).exitCode, 1) << args.size();
  vqtest::RunResult help = Vqdata({"pal", "--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_THAT(help.out, HasSubstr("vqdata pal check FILE"));
}

TEST(PaletteKit, MakePacksFiveDistinctActs) {
  vqtest::TempDir out;
  vqtest::RunResult r = Vqdata({"make", out.Path()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  yaq::Reader reader;
  std::string error;
  ASSERT_TRUE(reader.Open(out / "vqdata.yaq", &error)) << error;
  std::set<std::string> palettes;
  for (int act = 1; act <= 5; ++act) {
    std::string folder = "DATA\\GLOBAL\\palette\\act" + std::to_string(act) + "\\";
    std::vector<u8> pl2, dat;
    ASSERT_TRUE(reader.Extract(folder + "pal.pl2", &pl2, &error)) << error;
    ASSERT_TRUE(reader.Extract(folder + "pal.dat", &dat, &error)) << error;
    std::string why;
    EXPECT_TRUE(vqdata::CheckPl2(pl2, &why)) << act << ": " << why;
    ASSERT_EQ(dat.size(), 768u);
    // The two files hold the same colours, four bytes an entry in pl2 and three in dat, with the
    // channels in opposite order. Entry 2 has its dat bytes 6, 7 and 8 equal to pl2 bytes 10, 9
    // and 8.
    for (u32 i = 0; i < 256; ++i) {
      ASSERT_EQ(dat[i * 3], pl2[i * 4 + 2]) << "blue first";
      ASSERT_EQ(dat[i * 3 + 1], pl2[i * 4 + 1]);
      ASSERT_EQ(dat[i * 3 + 2], pl2[i * 4]);
    }
    EXPECT_EQ(pl2[0] | pl2[1] | pl2[2], 0) << "entry 0 is black";
    // The first 1024 bytes are the 256 colours of four bytes. A set drops duplicates, so five
    // members at the end mean that no two acts share a palette.
    palettes.insert(std::string(pl2.begin(), pl2.begin() + 1024));
  }
  EXPECT_EQ(palettes.size(), 5u);
}

TEST(PaletteKit, SourcesAreCheckedLineByLine) {
  // A ramp is FIRST LAST and two colours of three numbers, eight in all. Both ends are included,
  // which is why ramps 1 to 9 and 9 to 12 clash at entry 9. Comment lines and blank lines still
  // count towards the line number.
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"ramp 0 0 1 0 0 1 0 0\n", "entry 0 must be black"},
      {"ramp 1 9 0 0 0 9 9 9\nramp 9 12 0 0 0 1 1 1\n", "line 2: entry 9 is named twice"},
      {"ramp 5 4 0 0 0 0 0 0\n", "FIRST is after LAST"},
      {"ramp 1 2 0 0 0 0 0 256\n", "numbers 0..255"},
      {"ramp 1 2 0 0 0 0 0\n", "numbers 0..255"},
      {"ramp 1 2 0 0 0 0 0 0 0\n", "more than a ramp's eight numbers"},
      {"# fine\n\nshade 1 2\n", "line 3: unknown item \"shade\""},
  };
  for (const Case& c : cases) {
    PaletteEntry p[256];
    std::string error;
    EXPECT_FALSE(vqdata::ParsePaletteSource(c.text, p, &error)) << c.text;
    EXPECT_THAT(error, HasSubstr(c.error)) << c.text;
  }
  // A ramp runs evenly from its first colour to its second; the rest stay black.
  PaletteEntry p[256];
  std::string error;
  // The source also shows that lines may end in a carriage return and newline. Entries 10 to 14
  // are four steps apart, so red climbs by 40 / 4 = 10 and blue falls by 200 / 4 = 50.
  ASSERT_TRUE(vqdata::ParsePaletteSource("ramp 10 14 0 100 200 40 100 0\r\nramp 20 20 7 8 9 1 1 1\n", p, &error))
      << error;
  const u8 red[] = {0, 10, 20, 30, 40}, blue[] = {200, 150, 100, 50, 0};
  for (u32 k = 0; k < 5; ++k) {
    EXPECT_EQ(p[10 + k].red, red[k]);
    EXPECT_EQ(p[10 + k].green, 100);
    EXPECT_EQ(p[10 + k].blue, blue[k]);
  }
  // A ramp of one entry has no steps to divide by and takes its first colour.
  EXPECT_EQ(p[20].red, 7);
  EXPECT_EQ(p[21].red | p[21].green | p[21].blue | p[9].red, 0);
}

}  // namespace
