// vqrules item-encode, item-decode and item-roundtrip: the record of a ring on
// the ground, random items of every kit row read back byte for byte, and the
// damaged records the reader refuses with exit status 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "SampleKitSuite.h"
#include "VqTest.h"
#include "kit/Kit.h"

namespace {

// Writes item records with item-encode and reads them back with item-decode, checking exit status,
// printed fields and refusals. Records pass from one run to the next as files, so an encode is
// asserted before its file is decoded. The arguments go through as given, which is why each call
// starts with Dir(), the data folder. item-roundtrip writes and reads within one run.
vqtest::RunResult Vqrules(const std::vector<std::string>& args) {
  return vqtest::RunToolInScratchRoot("vqrules", args);
}

// Adds nothing to the suite, which supplies Dir() and File(); it gives the tests their group name.
class ItemStreamTool : public vqtest::SampleKitSuite {
 protected:
};

TEST_F(ItemStreamTool, RingOnTheGroundInMessageForm) {
  const std::string rec = File("g.rec");
  vqtest::RunResult w = Vqrules({Dir(), "item-encode", "--code", "rin", "--quality", "2", "--identified", "--mode", "3",
                                 "--x", "100", "--y", "200", "--message", "--out", rec});
  ASSERT_EQ(w.exitCode, 0) << w.err;
  // Pins the length of the message form for this ring; a change in the layout that adds or drops a
  // byte shows up here.
  EXPECT_EQ(std::filesystem::file_size(rec), 17u);
  // The reader has to be told the form: the same file is refused below when --message is left out.
  vqtest::RunResult r = Vqrules({Dir(), "item-decode", rec, "--message"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (const char* line : {"code rin\n", "mode 3\n", "x 100\n", "y 200\n", "quality 2\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
  // Read as a save record it has no marker.
  vqtest::RunResult s = Vqrules({Dir(), "item-decode", rec});
  EXPECT_EQ(s.exitCode, 1);
  EXPECT_EQ(s.out, "refused\n");
}

TEST_F(ItemStreamTool, RandomItemsReadBackAsTheyWereWritten) {
  vqtest::RunResult r = Vqrules({Dir(), "item-roundtrip", "--seed", "3", "--count", "20000"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The whole output is compared, so the number must follow --count.
  EXPECT_EQ(r.out, "20000 items read back\n");
}

TEST_F(ItemStreamTool, DamagedRecordsAndOldVersionsAreRefused) {
  const std::string dir = File("broken");
  ASSERT_EQ(Vqrules({Dir(), "item-encode", "--broken", dir}).exitCode, 0);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // A directory is listed in no fixed order, so the names are sorted before they meet the
  // alphabetical list.
  std::sort(names.begin(), names.end());
  // The full list is compared: a new kind of damaged record has to be added here too.
  EXPECT_EQ(names, (std::vector<std::string>{"cut.rec", "marker5159.rec", "quality0.rec", "quality15.rec",
                                             "stat1fe.rec", "zero2.rec"}));
  for (const std::string& n : names) {
    vqtest::RunResult r = Vqrules({Dir(), "item-decode", dir + "/" + n});
    EXPECT_EQ(r.exitCode, 1) << n << r.out;
    // Standard output holds the bare word alone; the reason goes to standard error.
    EXPECT_EQ(r.out, "refused\n") << n;
    EXPECT_NE(r.err.find("refused"), std::string::npos) << n;
  }
  const std::string good = File("good.rec");
  ASSERT_EQ(Vqrules({Dir(), "item-encode", "--code", "swd", "--identified", "--out", good}).exitCode, 0);
  // Shows that the file itself is good, so the refusals that follow come from the version alone.
  // 71 and 97 lie just outside 72 and 96, both of which are read in the next test.
  EXPECT_EQ(Vqrules({Dir(), "item-decode", good}).exitCode, 0);
  vqtest::RunResult old = Vqrules({Dir(), "item-decode", good, "--version", "71"});
  EXPECT_EQ(old.exitCode, 1);
  EXPECT_EQ(old.out, "refused\n");
  EXPECT_NE(old.err.find("format version 71"), std::string::npos) << old.err;
  vqtest::RunResult newer = Vqrules({Dir(), "item-decode", good, "--version", "97"});
  EXPECT_EQ(newer.exitCode, 1);
  EXPECT_EQ(newer.out, "refused\n");
  EXPECT_NE(newer.err.find("format version 97"), std::string::npos) << newer.err;
}

TEST_F(ItemStreamTool, OlderLayoutsReadAsTheirVersionStoredThem) {
  // Version 95 stored durability in 8 bits; read as 96 the record is misread.
  const std::string rec = File("old95.rec");
  // 200 fits in 8 bits, which reach 255, but not in 7, which end at 127. It should come back in
  // both base 72 and base 73.
  ASSERT_EQ(Vqrules({Dir(), "item-encode", "--code", "bdy", "--identified", "--durability", "200", "--layout", "95",
                     "--out", rec})
                .exitCode,
            0);
  vqtest::RunResult r = Vqrules({Dir(), "item-decode", rec, "--version", "95"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (const char* line : {"code bdy\n", "base 72/0 200\n", "base 73/0 200\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
  EXPECT_EQ(Vqrules({Dir(), "item-decode", rec, "--version", "96"}).exitCode, 1);
  // Each layout reads back at its own version.
  for (const char* v : {"72", "80", "86", "87", "92", "93", "96"}) {
    // One file for each version, written and read with the same number.
    const std::string f = File(std::string("old") + v + ".rec");
    ASSERT_EQ(Vqrules({Dir(), "item-encode", "--code", "swd", "--identified", "--durability", "40", "--layout", v,
                       "--out", f})
                  .exitCode,
              0)
        << v;
    vqtest::RunResult d = Vqrules({Dir(), "item-decode", f, "--version", v});
    EXPECT_EQ(d.exitCode, 0) << v << d.err;
    EXPECT_NE(d.out.find("base 72/0 40\n"), std::string::npos) << v << d.out;
  }
  // Layout 71 is one below the oldest read above. The other two ask layout 90 for a quality or an
  // item that is refused with it.
  for (std::vector<std::string> bad :
       {std::vector<std::string>{Dir(), "item-encode", "--code", "rin", "--layout", "71", "--out", File("z.rec")},
        {Dir(), "item-encode", "--code", "rin", "--quality", "4", "--layout", "90", "--out", File("z.rec")},
        {Dir(), "item-encode", "--code", "isc", "--layout", "90", "--out", File("z.rec")}}) {
    vqtest::RunResult b = Vqrules(bad);
    // Entries 4 and 6 are used in the message, so a list added here needs at least seven.
    EXPECT_EQ(b.exitCode, 1) << bad[4] << " " << bad[6];
    EXPECT_NE(b.err.find("vqrules:"), std::string::npos);
  }
}

TEST_F(ItemStreamTool, RandomSeedsAndBadArguments) {
  const std::string dir = File("random");
  ASSERT_EQ(Vqrules({Dir(), "item-encode", "--random", dir, "--count", "3"}).exitCode, 0);
  // A count of 3 numbers the files 000 to 002 in both forms; the first and last of each are tried.
  for (const char* n : {"save000.rec", "save002.rec", "msg000.rec", "msg002.rec"}) {
    EXPECT_TRUE(std::filesystem::exists(dir + "/" + n)) << n;
    std::vector<std::string> args = {Dir(), "item-decode", dir + "/" + n};
    // rfind from position 0 matches only at the start, so the file's prefix decides whether the
    // message form is asked for.
    if (std::string(n).rfind("msg", 0) == 0) args.push_back("--message");
    EXPECT_EQ(Vqrules(args).exitCode, 0) << n;
  }
  // Covers an unknown code, a quality of 16, commands with nothing to work on, a file that does
  // not exist and a count that is no number.
  for (std::vector<std::string> bad :
       {std::vector<std::string>{Dir(), "item-encode", "--code", "zzz", "--out", File("z.rec")},
        {Dir(), "item-encode", "--quality", "16", "--out", File("z.rec")},
        {Dir(), "item-encode"},
        {Dir(), "item-decode"},
        {Dir(), "item-decode", File("missing.rec")},
        {Dir(), "item-roundtrip", "--count", "x"}}) {
    vqtest::RunResult r = Vqrules(bad);
    EXPECT_EQ(r.exitCode, 1) << bad.back();
    EXPECT_NE(r.err.find("vqrules:"), std::string::npos);
  }
}

}  // namespace
