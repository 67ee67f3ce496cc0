// vqrules animname: weapon classes, names and paths of fresh units over the
// sample data, and the runs that form no name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SampleKitSuite.h"
#include "VqTest.h"
#include "kit/Kit.h"

namespace {

// Runs animname on lists of options and compares the whole of standard output, so a stray
// character fails a case. AnimName puts the command word in front of the options and hands the
// list to the suite's RunTool. One test walks a table of units that have a name; the other takes
// units without one and options that are refused, both of which exit with 1 and print nothing.
class CompositeClassProbe : public vqtest::SampleKitSuite {
 protected:
  static vqtest::RunResult AnimName(const std::vector<std::string>& options) {
    std::vector<std::string> args = {"animname"};
    args.insert(args.end(), options.begin(), options.end());
    return RunTool("vqrules", args);
  }
};

TEST_F(CompositeClassProbe, NamesOfHeldWeapons) {
  struct Case {
    std::vector<std::string> options;
    std::string out;
  };
  const std::vector<std::string> twoWeapons = {"--type", "0", "--class", "4", "--mode", "7", "--loc4", "swd",
                                               "--loc5", "dag"};
  // Works on a copy, so one case cannot leak options into the next. The additions go to the end,
  // and a repeated option counts by its last value: --class 6 after --class 4 gives SH, not BA.
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> o = twoWeapons;
    o.insert(o.end(), more.begin(), more.end());
    return o;
  };
  // The output is the weapon class, its number and the name. The name joins a unit code, a mode
  // code and the weapon class: BA, A1 and 1js make BAA11js. --wield 5 changes only the weapon
  // class, so the same unit ends in 1st, while --path puts the folders and .COF around the
  // unchanged name.
  const Case cases[] = {
      {twoWeapons, "1js 8 BAA11js\n"},
      {with({"--wield", "5"}), "1st 11 BAA11st\n"},
      {with({"--class", "6"}), "ht2 13 SHA1ht2\n"},
      {with({"--mode", "19"}), "1js 8 BAgh1js\n"},
      {with({"--path"}), "1js 8 DATA\\GLOBAL\\CHARS\\BA\\COF\\BAA11js.COF\n"},
      {{"--type", "0", "--class", "1", "--mode", "11", "--loc4", "bow"}, "hth 0 SOTHhth\n"},
      {{"--type", "0", "--class", "1", "--mode", "11", "--loc4", "swd"}, "1hs 2 SOTH1hs\n"},
      {{"--type", "1", "--class", "0", "--mode", "12"}, "hth 0 SKDDhth\n"},
      {{"--type", "2", "--class", "3", "--mode", "1", "--path"}, "hth 0 DATA\\GLOBAL\\OBJECTS\\CH\\COF\\CHOPhth.COF\n"},
  };
  for (const Case& c : cases) {
    vqtest::RunResult r = AnimName(c.options);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
  }
}

TEST_F(CompositeClassProbe, UnitsWithoutANamePrintNothing) {
  // Class 7 and mode 20 are one past class 6 and mode 19, which still give names in the test
  // above.
  for (std::vector<std::string> options : {std::vector<std::string>{"--type", "0", "--class", "7", "--mode", "7"},
                                           {"--type", "0", "--class", "0", "--mode", "20"},
                                           {"--type", "1", "--class", "100000", "--mode", "1"},
                                           {"--type", "2", "--class", "100000", "--mode", "1"}}) {
    vqtest::RunResult r = AnimName(options);
    // Entry 3 is the class number in each of these lists.
    EXPECT_EQ(r.exitCode, 1) << options[3];
    EXPECT_EQ(r.out, "") << options[3];
  }
  // Bad options are refused with the reason.
  for (std::vector<std::string> options : {std::vector<std::string>{"--type", "3"}, {"--wield", "6"},
                                           {"--loc4", "nope"}, {"--class", "x"}, {"--what"},
                                           {"--type", "1", "--loc4", "swd"}}) {
    vqtest::RunResult r = AnimName(options);
    // Only entry 0 may be used in the message here, as the list with --what has no other.
    EXPECT_EQ(r.exitCode, 1) << options[0];
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("vqrules"), std::string::npos) << options[0];
  }
}

}  // namespace
