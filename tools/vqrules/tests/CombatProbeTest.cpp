// vqrules muldiv: the rules' A * B / C from the command line, with its
// divide-first shortcuts, saturation and the 0 for C = 0; bad numbers are
// refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SampleKitSuite.h"
#include "VqTest.h"

namespace {

vqtest::RunResult Vqrules(const std::vector<std::string>& args) {
  return vqtest::RunToolInScratchRoot("vqrules", args);
}

TEST(CombatRulesTool, MulDivPrintsTheRulesQuotient) {
  struct Case {
    const char* a;
    const char* b;
    const char* c;
    const char* out;
  };
  const Case cases[] = {
      {"1048576", "65536", "1024", "67108864\n"},
      {"1048576", "65536", "7", "2147483647\n"},  // beyond 32 bits: saturated
      {"-1048576", "65536", "7", "-2147483648\n"},
      {"5", "5", "0", "0\n"},
      {"2000002", "10", "3", "6666670\n"},  // a large: a / c first (exact 6666673)
      {"10", "2000002", "3", "6666670\n"},  // b large: b / c first
      {"-7", "3", "2", "-10\n"},            // toward zero
  };
  for (const Case& c : cases) {
    vqtest::RunResult r = Vqrules({"muldiv", c.a, c.b, c.c});
    EXPECT_EQ(r.exitCode, 0) << c.a << " " << c.b << " " << c.c << ": " << r.err;
    EXPECT_EQ(r.out, c.out) << c.a << " " << c.b << " " << c.c;
  }
  for (std::vector<std::string> bad : {std::vector<std::string>{"muldiv", "1", "2"},
                                       {"muldiv", "1", "2", "3", "4"},
                                       {"muldiv", "1", "x", "3"},
                                       {"muldiv", "2147483648", "1", "1"}}) {
    vqtest::RunResult r = Vqrules(bad);
    EXPECT_EQ(r.exitCode, 1) << bad.size();
    EXPECT_TRUE(r.out.empty());
  }
}

}  // namespace
