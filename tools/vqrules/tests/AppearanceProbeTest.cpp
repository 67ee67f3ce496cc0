// vqrules appearance and colormap over the sample data: one seed dumps the
// same looks twice, a graphic always names a table entry, and the colour an
// item is drawn in, by quality, socket, state and table.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "SampleKitSuite.h"
#include "VqTest.h"

namespace {

class AppearanceProbe : public vqtest::SampleKitSuite {
 protected:
  static vqtest::RunResult Run(const std::vector<std::string>& args) { return RunTool("vqrules", args); }
  static std::string Read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  }
};

TEST_F(AppearanceProbe, OneSeedDumpsTheSameLooks) {
  const std::string a = File("look-a"), b = File("look-b");
  for (const std::string& dump : {a, b}) {
    vqtest::RunResult r = Run({"appearance", "--seed", "7", "--units", "300", "--dump", dump});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "300 units\n");
  }
  const std::string text = Read(a);
  EXPECT_EQ(text, Read(b));
  // Players of every class and monsters, with worn items and coloured parts.
  for (const char* part : {"player 0 ", "player 6 ", "monster ", "  item ", "wclass 1hs"})
    EXPECT_NE(text.find(part), std::string::npos) << part;
  EXPECT_NE(text.find("  colours  "), std::string::npos);
  // Another seed dresses them otherwise; without --dump the lines go to standard output.
  vqtest::RunResult other = Run({"appearance", "--seed", "8", "--units", "300"});
  ASSERT_EQ(other.exitCode, 0) << other.err;
  EXPECT_NE(other.out, text);
  EXPECT_EQ(other.out.rfind("unit 0 player 0 ", 0), 0u);
}

TEST_F(AppearanceProbe, ColoursOfItems) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const Case cases[] = {
      {{"swd,q=4,s=1,p=3"}, "byte 165\nmap 5 5\n"},               // the suffix's colour on the body table
      {{"swd,q=4,s=1,p=3", "--inventory"}, "byte 165\nmap 6 5\n"},  // the inventory table
      {{"rin,q=7,f=3", "--inventory"}, "byte none\nmap none\n"},   // a unique without an inventory colour
      {{"hlm,g=gmr"}, "byte 70\nmap 2 6\n"},                       // the gem in the first socket
      {{"bdy", "--state", "1"}, "byte none\nmap 1 4\n"},           // a colour state leaves the byte alone
      {{"bdy"}, "byte none\nmap none\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"colormap"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    vqtest::RunResult r = Run(args);
    EXPECT_EQ(r.exitCode, 0) << c.args[0] << r.err;
    EXPECT_EQ(r.out, c.out) << c.args[0];
  }
}

TEST_F(AppearanceProbe, BadArgumentsAreRefused) {
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"colormap"}, {"colormap", "zzz"}, {"colormap", "swd,q=10"}, {"colormap", "swd,x=1"},
        {"colormap", "swd", "--seed", "1"}, {"appearance", "--units", "0"}, {"appearance", "--inventory"}}) {
    vqtest::RunResult r = Run(bad);
    EXPECT_EQ(r.exitCode, 1) << bad.back();
    EXPECT_NE(r.err.find("vqrules:"), std::string::npos) << bad.back();
  }
}

}  // namespace
