// vqrules anim-soak: one seed gives one dump, which ends on the kit's one-
// and no-frame records; another seed another dump; bad options are refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SampleKitSuite.h"
#include "VqTest.h"
#include "kit/Kit.h"

namespace {

// Drives the anim-soak command from outside and judges it by exit status and by the text of its
// dump files. The sample data has to be made first, since each run takes that folder as its first
// argument. Three soaks then differ only in seed and dump file, and the refused options are tried
// against the same folder.
vqtest::RunResult Vqrules(const std::vector<std::string>& args) {
  return vqtest::RunToolInScratchRoot("vqrules", args);
}

TEST(UnitAnimationSoak, RepeatsForASeedAndEndsOnTheEdgeRecords) {
  vqtest::TempRoot root;
  std::string error;
  ASSERT_TRUE(vqdata::MakeSampleData(vqtest::SourceDir() + "/data", root / "s", &error)) << error;
  const std::string dir = root / "s", a = root / "a.txt", b = root / "b.txt", c = root / "c.txt";
  vqtest::RunResult r = Vqrules({dir, "anim-soak", "--seed", "5", "--units", "300", "--ticks", "600", "--dump", a});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  r = Vqrules({dir, "anim-soak", "--seed", "5", "--units", "300", "--ticks", "600", "--dump", b});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  r = Vqrules({dir, "anim-soak", "--seed", "6", "--units", "300", "--ticks", "600", "--dump", c});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string first = vqtest::ReadText(a);
  EXPECT_EQ(first, vqtest::ReadText(b));
  EXPECT_NE(first, vqtest::ReadText(c));
  // Ticks count from 0, so a run of 600 ends on tick 599.
  EXPECT_NE(first.find("tick 599 "), std::string::npos);
  // The unit numbers here and in the next check go with --units 300 above; change one and the
  // others must follow.
  EXPECT_NE(first.find("one-frame unit 299 frames 1; no-frame unit 300 frames 0\n"), std::string::npos) << first;
  EXPECT_NE(first.find("unit 300 type 1 class 8 mode 11 shown 11 frame 0 count 0 "), std::string::npos);
  EXPECT_EQ(first.find("sequence ticks 0\n"), std::string::npos) << "some sequences ran";
  // The first list is spelled out as a vector to give the braces an element type, which the later
  // lists convert to.
  for (std::vector<std::string> bad : {std::vector<std::string>{"--units", "1"}, {"--ticks", "-1"},
                                       {"--seed", "x"}, {"--what"}}) {
    std::vector<std::string> args = {dir, "anim-soak"};
    args.insert(args.end(), bad.begin(), bad.end());
    EXPECT_EQ(Vqrules(args).exitCode, 1) << bad[0];
  }
}

}  // namespace
