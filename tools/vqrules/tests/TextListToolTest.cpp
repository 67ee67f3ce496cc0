// vqrules textlist: the list's order after adds, removes and sorts, its flat
// form both ways, the bound of eight, and bad input refused with a reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SampleKitSuite.h"

namespace {

// Puts the subcommand first. These tests need no sample data, so they are plain tests with no
// suite behind them.
vqtest::RunResult Vqrules(const std::vector<std::string>& args) {
  std::vector<std::string> all = {"textlist"};
  all.insert(all.end(), args.begin(), args.end());
  return vqtest::RunToolInScratchRoot("vqrules", all);
}

// Every byte brings its own leading blank, so the result can be appended straight to a hex string
// that does not end in one.
std::string Zeros(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += " 00";
  return s;
}

// The flat form is 34 bytes: a 16-bit count, then eight entries of 4 bytes, low byte first. Here
// the count is 3 and the entries are 2, 9 and 5, which makes 14 bytes, and 20 zeros fill the rest.
const std::string kFlat529 = "03 00 00 00 02 00 00 00 09 00 00 00 05 00" + Zeros(20);

TEST(TextListTool, PrintsTheListOrItsFlatForm) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  // An add goes to the head, so adding 5,9,2 prints 2 9 5. Export writes from the head and import
  // adds in that order, so a round trip turns the list round to 5 9 2. In an entry the value after
  // the colon precedes the number. Removing 4 from three entries of 4 drops just the newest, 4:2,
  // and after nine adds the oldest entry, 1, is not in the export.
  const Case cases[] = {
      {{"--add", "5,9,2"}, "2 9 5\n"},
      {{"--add", "5,9,2", "--sort"}, "2 5 9\n"},
      {{"--add", "5,9,2", "--export"}, kFlat529 + "\n"},
      {{"--import", kFlat529}, "5 9 2\n"},
      {{"--import", kFlat529, "--sort"}, "2 5 9\n"},
      {{"--import", std::string("0300000002000000090000000500") + std::string(40, '0')}, "5 9 2\n"},
      {{"--import", kFlat529, "--add", "7:2", "--remove", "9"}, "7 5 2\n"},
      {{"--add", "4,4:1,4:2", "--remove", "4", "--export"},
       "02 00 01 00 04 00 00 00 04 00" + Zeros(24) + "\n"},
      {{"--add", "1,2,3,4,5,6,7,8,9", "--export"},
       "08 00 00 00 09 00 00 00 08 00 00 00 07 00 00 00 06 00 00 00 05 00 00 00 04 00 00 00 03 00 00 00 02 00\n"},
      // A count past 8 imports the eight entries there are.
      {{"--import", "ff 00 00 00 01 00" + Zeros(28)}, "0 0 0 0 0 0 0 1\n"},
      {{"--add", "65535:255", "--export"}, "01 00 ff 00 ff ff" + Zeros(28) + "\n"},
      {{}, "\n"},
  };
  for (const Case& c : cases) {
    vqtest::RunResult r = Vqrules(c.args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, c.out) << (c.args.empty() ? "" : c.args[0]);
  }
}

TEST(TextListTool, BadInputIsRefusedWithAReason) {
  struct Case {
    std::vector<std::string> args;
    const char* why;
  };
  // The edges tried here are one byte too few or too many, a lone hex digit, 65536 as the first
  // number past 16 bits, an empty item between commas, and an option that ends the line without
  // its value, which is reported as unknown.
  const Case cases[] = {
      {{"--import", "03 00"}, "34 bytes; 2 were given"},
      {{"--import", kFlat529 + " 00"}, "more were given"},
      {{"--import", "zz" + Zeros(33)}, "hex bytes"},
      {{"--import", "0" + Zeros(33)}, "hex bytes"},
      {{"--import", kFlat529, "--import", kFlat529}, "once"},
      {{"--add", "65536"}, "--add takes"},
      {{"--add", "5,,2"}, "--add takes"},
      {{"--add", "5:x"}, "--add takes"},
      {{"--add", "-1"}, "--add takes"},
      {{"--remove", "x"}, "--remove takes"},
      {{"--import"}, "unknown option"},
      {{"--shuffle"}, "unknown option"},
  };
  for (const Case& c : cases) {
    vqtest::RunResult r = Vqrules(c.args);
    EXPECT_EQ(r.exitCode, 1) << c.why;
    EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
    // A refusal must leave standard output empty, so that no half result can be taken for a list.
    EXPECT_EQ(r.out, "") << c.why;
  }
  vqtest::RunResult help = Vqrules({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("textlist"), std::string::npos);
}

}  // namespace
