// vqrules set-soak: a checked run over the kit's sets, seven of them worn at
// once at some point, and its refused options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SampleKitSuite.h"

namespace {

class SetSoakTool : public vqtest::SampleKitSuite {};

TEST_F(SetSoakTool, CheckedRunsPassAndReachTheSeventhSet) {
  for (const char* seed : {"17", "6"}) {
    vqtest::RunResult r = RunTool("vqrules", {"set-soak", "--seed", seed, "--ops", "1500", "--check"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("1500 steps: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("at most 7 sets worn"), std::string::npos) << r.out;
  }
}

TEST_F(SetSoakTool, BadOptionsAreRefused) {
  for (std::vector<std::string> bad : {std::vector<std::string>{"--ops", "-1"}, {"--seed", "x"}, {"--what"},
                                       {"--ops"}}) {
    std::vector<std::string> args = {"set-soak"};
    args.insert(args.end(), bad.begin(), bad.end());
    vqtest::RunResult r = RunTool("vqrules", args);
    EXPECT_EQ(r.exitCode, 1) << bad[0];
    EXPECT_NE(r.err.find("set-soak"), std::string::npos) << r.err;
  }
}

}  // namespace
