// vqrules price and price-soak over the sample kit: the kit's claw and huge
// stack priced at its npc 154, a missing npc row answered without a halt,
// the soak's checks, and bad options refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SampleKitSuite.h"

namespace {

// Prices single items of the sample kit with the price command, then lets price-soak run over
// many. The options of a case are kept as one string, which Words cuts at the spaces before the
// command word goes in front. Prices are compared as printed text with their newline, while
// refused options are judged by exit status alone.
class PriceProbe : public vqtest::SampleKitSuite {};

// Cuts at each single space, so two in a row would give an empty word, and there is no quoting.
// "--mode 0" gives "--mode" and "0".
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find(' ', at);
    out.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    // The last word has no space after it. Without this break, end + 1 would wrap round to 0 and
    // the loop would start over without end.
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return out;
}

TEST_F(PriceProbe, PricesOneItem) {
  struct Case {
    const char* args;
    const char* price;
  };
  // The claw's 16000 in mode 0 is the base for several rows. Quest 9.1 brings it to 12500, and
  // --reduce 150 leaves 160, a hundredth, rather than nothing or less. In mode 1 an ethereal claw
  // gives 250, a quarter of 1000. 2147483647 is the largest signed 32-bit number, seen for npc 0
  // and for the stack of 500. Difficulty 7 is priced like 2.
  for (const Case& c : {
           Case{"--item clw --npc 154 --mode 0", "16000\n"},
           Case{"--item clw --npc 154 --mode 1", "1000\n"},
           Case{"--item clw --npc 154 --mode 1 --ethereal", "250\n"},
           Case{"--item clw --npc 154 --flag 0x20000 --mode 0", "1\n"},
           Case{"--item clw --npc 154 --flag 0x20000 --mode 1", "1\n"},
           Case{"--item clw --npc 154 --flag 0x20000 --mode 2", "1\n"},
           Case{"--item clw --npc 0 --mode 0", "2147483647\n"},
           Case{"--item clw --npc 0 --mode 1", "1\n"},
           Case{"--item ovr --quantity 500 --npc 154 --mode 0", "2147483647\n"},
           // A whole claw is repaired for at least 1; an unidentified one not at all.
           Case{"--item clw --npc 154 --identified --mode 3", "1\n"},
           Case{"--item clw --npc 154 --mode 3", "0\n"},
           // Quest 9 lowers npc 154's prices; bit 2 does not count.
           Case{"--item clw --npc 154 --quest 9.1 --mode 0", "12500\n"},
           Case{"--item clw --npc 154 --quest 9.2 --mode 0", "16000\n"},
           Case{"--item clw --npc 154 --reduce 150 --mode 0", "160\n"},
           Case{"--item ovr --npc 154 --difficulty 2 --mode 1", "150000\n"},
           Case{"--item ovr --npc 154 --difficulty 7 --mode 1", "150000\n"},
           Case{"--item rin --npc 154 --mode 2", "30000\n"},
           Case{"--item swd --npc 154 --level 3 --mode 2", "4343\n"},
           Case{"--item swd --npc 154 --quality 1 --identified --mode 0", "1250\n"},
       }) {
    std::vector<std::string> args = {"price"};
    for (const std::string& w : Words(c.args)) args.push_back(w);
    const vqtest::RunResult r = RunTool("vqrules", args);
    // Npc 0 must also exit with 0: a missing row still has a price.
    EXPECT_EQ(r.exitCode, 0) << c.args << ": " << r.err;
    EXPECT_EQ(r.out, c.price) << c.args;
  }
}

TEST_F(PriceProbe, RefusesBadOptions) {
  // The first two strings lack the mode and the item in turn. A quest is written as number.bit,
  // like 9.1 above, so a bare 9 is refused; 48.0 has the right form and is refused all the same.
  for (const char* bad : {"--item clw", "--mode 0", "--item zzz --mode 0", "--item clw --quality 0 --mode 0",
                          "--item clw --quest 9 --mode 0", "--item clw --quest 48.0 --mode 0",
                          "--item clw --flag x --mode 0", "--item clw --mode 0 --what"}) {
    std::vector<std::string> args = {"price"};
    for (const std::string& w : Words(bad)) args.push_back(w);
    EXPECT_EQ(RunTool("vqrules", args).exitCode, 1) << bad;
  }
  // The soak has its own options, so it gets its own loop and command word.
  for (const char* bad : {"--count -1", "--seed x", "--what"}) {
    std::vector<std::string> args = {"price-soak"};
    for (const std::string& w : Words(bad)) args.push_back(w);
    EXPECT_EQ(RunTool("vqrules", args).exitCode, 1) << bad;
  }
}

TEST_F(PriceProbe, SoakKeepsEveryPriceInRangeAndClientCopiesAlike) {
  const vqtest::RunResult r = RunTool("vqrules", {"price-soak", "--seed", "19", "--count", "3000", "--check"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The 3000 repeats --count, and the 4 modes match 0 to 3 in the single prices above.
  EXPECT_NE(r.out.find("priced 3000 items in 4 modes"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("client copies alike"), std::string::npos) << r.out;
}

}  // namespace
