// vqrules skill: the numbers of every skill print alike on the server's and
// the client's side, for one seed and another; a skill whose formula names
// itself ends, with one log line; bad options are refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SampleKitSuite.h"
#include "VqTest.h"
#include "kit/ExcelTableWriter.h"
#include "kit/Kit.h"

namespace {

class SkillProbe : public vqtest::SampleKitSuite {
 protected:
  static vqtest::RunResult Skill(std::vector<std::string> args, const std::string& dir = "") {
    // The subcommand has to come before its options, so it goes in at the front. The list is taken
    // by value, which leaves the caller's own list as it was.
    args.insert(args.begin(), "skill");
    return RunTool("vqrules", args, dir);
  }
};

TEST_F(SkillProbe, ServerAndClientPrintAlike) {
  // The source table is parsed only for its row count, so the expected number of lines below
  // follows the table when a skill is added or dropped.
  vqdata::ExcelTableSource skills;
  std::string why;
  ASSERT_TRUE(vqdata::ParseExcelTableSource(vqtest::ReadText(vqtest::SourceDir() + "/data/excel/skills.txt"), &skills,
                                            &why))
      << why;
  for (const char* seed : {"1", "7"}) {
    vqtest::RunResult server = Skill({"--all", "--levels", "0..30", "--side", "server", "--seed", seed});
    vqtest::RunResult client = Skill({"--all", "--levels", "0..30", "--side", "client", "--seed", seed});
    ASSERT_EQ(server.exitCode, 0) << server.err;
    ASSERT_EQ(client.exitCode, 0) << client.err;
    // A plain truth check, since an equality check would print both outputs on failure, and each
    // holds 2480 lines for every skill.
    EXPECT_TRUE(server.out == client.out) << "seed " << seed;
    // Every row of the kit's table, 31 levels, 73 codes and 7 names each.
    EXPECT_EQ(Lines(server.out).size(), skills.rows.size() * 31 * 80);
  }
  vqtest::RunResult one = Skill({"--skill", "56", "--level", "5"});
  ASSERT_EQ(one.exitCode, 0) << one.err;
  const std::vector<std::string> lines = Lines(one.out);
  // Stops the test here if the count is off, because the fixed indices below reach up to 79.
  ASSERT_EQ(lines.size(), 80u);
  EXPECT_EQ(lines[0], "56 5 0 22");
  EXPECT_EQ(lines[16], "56 5 16 5");
  EXPECT_EQ(lines[73], "56 5 min 4608");
  EXPECT_EQ(lines[78], "56 5 mana 3072");
  EXPECT_EQ(lines[79], "56 5 tohit 30");
  // The rolls follow the seed.
  vqtest::RunResult a = Skill({"--skill", "65", "--level", "3", "--seed", "1"});
  vqtest::RunResult b = Skill({"--skill", "65", "--level", "3", "--seed", "7"});
  EXPECT_NE(a.out, b.out);
}

TEST_F(SkillProbe, SelfNamingFormulaEndsWithOneLogLine) {
  const std::string broken = File("broken");
  std::string why;
  // The altered data goes to a directory of its own, which is then handed to the tool in place of
  // the default one.
  ASSERT_TRUE(vqdata::MakeSampleData(vqtest::SourceDir() + "/data", broken, &why, "skills-selfcalc")) << why;
  vqtest::RunResult r = Skill({"--all", "--level", "5"}, broken);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("68 5 55 8\n"), std::string::npos);
  const std::string log = "formulas of skill 68 nest deeper";
  const std::size_t at = r.err.find(log);
  EXPECT_NE(at, std::string::npos) << r.err;
  // The search resumes one character past the first hit. If there was no first hit, at + 1 wraps
  // to 0 and this check passes, so the one above must report a missing line.
  EXPECT_EQ(r.err.find(log, at + 1), std::string::npos) << "logged once";
}

TEST_F(SkillProbe, RefusesBadOptions) {
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"--all", "--skill", "1"},
      {"--skill", "x"},
      {"--all", "--levels", "5..2"},
      {"--all", "--levels", "5"},
      {"--all", "--level", "1", "--levels", "1..2"},
      {"--all", "--class", "7"},
      {"--all", "--side", "both"},
      {"--all", "--seed", "-1"},
      {"--all", "--what"},
  };
  // The first case is an empty list, on which back() would be undefined, hence the test before the
  // label is built.
  for (const auto& args : bad) EXPECT_EQ(Skill(args).exitCode, 1) << (args.empty() ? "" : args.back());
  // This option is well formed, so the refusal has to come from the lookup of the skill and must
  // name its number.
  vqtest::RunResult r = Skill({"--skill", "9999"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("refused: no skill 9999"), std::string::npos) << r.err;
}

}  // namespace
