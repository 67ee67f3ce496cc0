// vqrules find-soak: the searches agree with their models over random
// layouts in both blocks; one seed gives one dump, another seed another; bad
// options are refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SampleKitSuite.h"
#include "VqTest.h"

namespace {

class UnitSearchSoak : public vqtest::SampleKitSuite {};

TEST_F(UnitSearchSoak, AgreesWithTheModelsAndRepeatsForASeed) {
  const std::string a = File("a.txt"), b = File("b.txt"), c = File("c.txt");
  vqtest::RunResult r = RunTool("vqrules", {"find-soak", "--seed", "13", "--layouts", "400", "--check", "--dump", a});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  r = RunTool("vqrules", {"find-soak", "--seed", "13", "--layouts", "400", "--dump", b});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  r = RunTool("vqrules", {"find-soak", "--seed", "14", "--layouts", "400", "--check", "--dump", c});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string first = vqtest::ReadText(a);
  EXPECT_EQ(first, vqtest::ReadText(b));
  EXPECT_NE(first, vqtest::ReadText(c));
  // Both blocks take turns, and the last line counts no disagreement.
  EXPECT_NE(first.find("layout 398 block 21 "), std::string::npos);
  EXPECT_NE(first.find("layout 399 block 1 "), std::string::npos);
  EXPECT_NE(first.find("\nmismatches 0\n"), std::string::npos);
  EXPECT_EQ(Lines(first).size(), 401u);
}

TEST_F(UnitSearchSoak, RefusesBadOptions) {
  for (std::vector<std::string> bad : {std::vector<std::string>{"--layouts", "0"}, {"--seed", "x"}, {"--layouts"},
                                       {"--what"}}) {
    std::vector<std::string> args = {"find-soak"};
    args.insert(args.end(), bad.begin(), bad.end());
    EXPECT_EQ(RunTool("vqrules", args).exitCode, 1) << bad[0];
  }
  EXPECT_EQ(RunTool("vqrules", {"find-soak"}, File("missing")).exitCode, 1);
  const vqtest::RunResult help = vqtest::RunToolInScratchRoot("vqrules", {"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("find-soak"), std::string::npos);
}

}  // namespace
