// vqrules: the seed walks, the record buffers it accepts and refuses, and the
// stat-list soak over the sample data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SampleKitSuite.h"
#include "VqTest.h"
#include "kit/Kit.h"

namespace {

// Adds nothing to the arguments. Tests of subcommands that read the sample data have to pass its
// directory as the first argument themselves.
vqtest::RunResult Vqrules(const std::vector<std::string>& args) {
  return vqtest::RunToolInScratchRoot("vqrules", args);
}

// Joins the copies without a separator, so callers pass " 00" with its blank to continue a line of
// hex bytes.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(VqRules, SeedWalks) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  // Leaving out --steps equals one step. A roll agrees with the stepped low word modulo its bound:
  // 1791398751 % 16 is 15 and % 10 is 1. A roll of 0 gives 0 and leaves the seed at 5 666, and
  // zero steps print nothing at all.
  const Case cases[] = {
      {{"seed", "1", "666", "--steps", "1"}, "1791398751 0\n"},
      {{"seed", "1", "666"}, "1791398751 0\n"},
      {{"seed", "1", "666", "--roll", "16"}, "15\n1791398751 0\n"},
      {{"seed", "1", "666", "--roll", "10"}, "1\n1791398751 0\n"},
      {{"seed", "5", "666", "--roll", "0"}, "0\n5 666\n"},
      {{"seed", "5", "666", "--steps", "0"}, ""},
  };
  for (const Case& c : cases) {
    vqtest::RunResult r = Vqrules(c.args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, c.out) << c.args.back();
  }
  // 4294967296 is 2 to the power of 32, the first value that no longer fits a 32-bit seed word.
  for (std::vector<std::string> bad : {std::vector<std::string>{"seed", "1"}, {"seed", "x", "2"},
                                       {"seed", "1", "2", "--steps", "-1"}, {"seed", "1", "2", "--what"},
                                       {"seed", "4294967296", "2"}}) {
    vqtest::RunResult r = Vqrules(bad);
    EXPECT_EQ(r.exitCode, 1) << bad.back();
    EXPECT_NE(r.err.find("vqrules:"), std::string::npos);
  }
  EXPECT_EQ(Vqrules({"--help"}).exitCode, 0);
  EXPECT_EQ(Vqrules({"seed", "--help"}).exitCode, 0);
}

class VqRulesData : public vqtest::SampleKitSuite {
 protected:
};

TEST_F(VqRulesData, RecordBytes) {
  // With no buffers given, the tool prints its defaults: 96 quest bytes, all zero, and 16 waypoint
  // bytes, of which the first four are not all zero.
  vqtest::RunResult r = Vqrules({Dir(), "record-bytes"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "quest" + Repeat(" 00", 96) + "\nwaypoint 02 01 01 00" + Repeat(" 00", 12) + "\n");

  // Buffers from files: the stored form, normalised on request.
  std::string quest(96, '\0');
  // Each quest takes two bytes, low byte first, so quest 42 starts at byte 84. Both quests get the
  // word 0x6002, that is bits 1, 13 and 14.
  quest[0] = 0x02;
  quest[1] = 0x60;
  quest[84] = 0x02;  // quest 42
  quest[85] = 0x60;
  vqtest::WriteText(File("q.bin"), quest);
  // The explicit lengths fix the size at 16 bytes, two of header and fourteen of 0xFF, none of
  // which may show up in the output.
  std::string waypoint = std::string("\x01\x01", 2) + std::string(14, '\xFF');
  vqtest::WriteText(File("w.bin"), waypoint);
  r = Vqrules({Dir(), "record-bytes", "--quest", File("q.bin"), "--normalise", "--waypoint", File("w.bin")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Normalising turns quest 0 from 0x6002 into 0x8002: bits 13 and 14 go, bit 15 comes and bit 1
  // stays. Quest 42 held the same word and keeps it. The waypoint buffer comes out equal to the
  // default record.
  EXPECT_EQ(r.out, "quest 02 80" + Repeat(" 00", 82) + " 02 60" + Repeat(" 00", 10) + "\nwaypoint 02 01 01 00" +
                       Repeat(" 00", 12) + "\n");
  // Without the switch, quest 0 comes back as stored, which shows that the change above is due to
  // normalising alone.
  r = Vqrules({Dir(), "record-bytes", "--quest", File("q.bin")});
  EXPECT_EQ(r.out, "quest 02 60" + Repeat(" 00", 82) + " 02 60" + Repeat(" 00", 10) + "\n");

  // The broken buffers are refused, never a halt.
  for (const char* file : {"quest-95.bin", "waypoint-0103.bin"}) {
    std::string path = vqtest::SourceDir() + "/data/broken/" + file;
    // The first letter of the file name picks the option, so a further file in this list must
    // start with q if it is a quest buffer.
    r = Vqrules({Dir(), "record-bytes", file[0] == 'q' ? "--quest" : "--waypoint", path});
    EXPECT_EQ(r.exitCode, 1) << file << r.err;
    EXPECT_NE(r.err.find("vqrules: refused:"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  r = Vqrules({Dir(), "record-bytes", "--quest", File("missing.bin")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(Vqrules({File("nowhere"), "record-bytes"}).exitCode, 1);
  EXPECT_EQ(Vqrules({Dir(), "unknown"}).exitCode, 1);
}

TEST_F(VqRulesData, StatsSoakChecksAndRepeats) {
  const std::string a = File("a.txt"), b = File("b.txt");
  // Only the first of the two runs is checked. Equal dumps therefore show both that the seed fixes
  // the run and that checking does not disturb it.
  vqtest::RunResult r = Vqrules({Dir(), "stats-soak", "--seed", "7", "--ops", "3000", "--check", "--dump", a});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  r = Vqrules({Dir(), "stats-soak", "--seed", "7", "--ops", "3000", "--dump", b});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::string first = vqtest::ReadText(a);
  EXPECT_EQ(first, vqtest::ReadText(b));
  EXPECT_NE(first.find("unit 0 "), std::string::npos);
  EXPECT_NE(first.find("unit 4 "), std::string::npos);
  // More seeds with fewer steps widen the coverage. Only the exit status is looked at, so --check
  // is what gives these runs a meaning.
  for (const char* seed : {"1", "2", "3"}) {
    r = Vqrules({Dir(), "stats-soak", "--seed", seed, "--ops", "1500", "--check"});
    EXPECT_EQ(r.exitCode, 0) << seed << r.err;
  }
  EXPECT_EQ(Vqrules({Dir(), "stats-soak", "--ops", "x"}).exitCode, 1);
}

}  // namespace

namespace {

TEST_F(VqRulesData, PlaceAndEquip) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  // Cells print as column then row, in a grid ten wide and four high. A 1x1 item for the player
  // goes to the last cell, 9 3, and with that cell taken to 9 2, whereas a 2x3 item starts from 0
  // 0. At 9,1 a 2x3 item would need column 10 and is refused; at 8,1 it fills columns 8 and 9 and
  // rows 1 to 3.
  const Case cases[] = {
      {{"place", "--owner", "player", "--layout", "0", "--item", "1x1"}, "9 3\n"},
      {{"place", "--owner", "player", "--layout", "0", "--item", "2x3"}, "0 0\n"},
      {{"place", "--owner", "monster", "--item", "1x1"}, "9 0\n"},
      {{"place", "--owner", "player", "--at", "9,1", "--item", "2x3"}, "refused\n"},
      {{"place", "--owner", "player", "--at", "8,1", "--item", "2x3"}, "8 1\n"},
      {{"place", "--item", "1x1", "--grid", "........../........../........../.........#"}, "9 2\n"},
      {{"place", "--item", "2x2", "--grid", "##########/#.########/##########/##########"}, "none\n"},
      {{"place", "--owner", "chest", "--item", "2x4"}, "0 0\n"},
      {{"equip", "--class", "1", "--loc5", "shd", "--item", "swd", "--location", "4"}, "1\n"},
      {{"equip", "--class", "1", "--loc5", "tsw", "--location", "4"}, "4\n"},
      {{"equip", "--loc5", "tsw", "--loc4", "swd", "--item", "dag", "--location", "4"}, "7\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {Dir()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    vqtest::RunResult r = Vqrules(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, c.out) << c.args.back();
  }
  // Among the refused input are an item of no width, an owner that is not known, a grid of other
  // characters, and a row of eleven cells where the accepted grids have ten.
  for (std::vector<std::string> bad :
       {std::vector<std::string>{"place"}, {"place", "--item", "0x1"}, {"place", "--item", "1x1", "--owner", "cow"},
        {"place", "--item", "1x1", "--grid", "ab"}, {"place", "--item", "1x1", "--grid", "..........."},
        {"equip", "--item", "zzz", "--location", "4"}, {"equip", "--location", "13"}}) {
    std::vector<std::string> args = {Dir()};
    args.insert(args.end(), bad.begin(), bad.end());
    vqtest::RunResult r = Vqrules(args);
    EXPECT_EQ(r.exitCode, 1) << bad.back();
    EXPECT_NE(r.err.find("vqrules:"), std::string::npos) << bad.back();
  }
}

TEST_F(VqRulesData, InventorySoakHoldsItsInvariants) {
  for (const char* seed : {"11", "3"}) {
    // Nothing printed is compared. The tool judges its own run under --check, and the exit status
    // carries the verdict.
    vqtest::RunResult r = Vqrules({Dir(), "inv-soak", "--seed", seed, "--ops", "20000", "--check"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
  }
}

}  // namespace
