// vqrules item-gen: random items of every quality, the same dump from the
// same seed on either side, and refused arguments.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "SampleKitSuite.h"

namespace {

// Runs item-gen with fixed seeds and reads the result in two ways: Counts takes the totals from
// standard output, and Read takes the dump file whole. Equal seeds must give equal bytes, also for
// the client side, and the totals and dump text then show that the run covered every quality and
// both versions. Later checks work on the first dump, held in memory.
class ItemGenTool : public vqtest::SampleKitSuite {
 protected:
  // Binary mode keeps the bytes as written, so equal strings mean equal files. A file that cannot
  // be opened gives an empty string.
  static std::string Read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  // The numbers after the line's first word.
  static std::vector<long long> Counts(const std::string& out, const std::string& word) {
    std::vector<long long> v;
    // Takes the first match anywhere in the text, not only at the start of a line.
    const size_t at = out.find(word + " ");
    if (at == std::string::npos) return v;
    // Keeps what lies between the word and the line's end. In "versions 200 0" the word has 8
    // characters and the newline is at 14, so 6 characters are cut out and read as 200 and 0. On a
    // last line without a newline the length is huge and substr stops at the end of the text.
    std::istringstream line(out.substr(at + word.size(), out.find('\n', at) - at - word.size()));
    for (long long n; line >> n;) v.push_back(n);
    return v;
  }
};

TEST_F(ItemGenTool, SameSeedSameItemsOfEveryKind) {
  const std::string a = File("gen-a"), b = File("gen-b"), c = File("gen-c");
  vqtest::RunResult first = RunTool("vqrules", {"item-gen", "--seed", "9", "--count", "3000", "--dump", a});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  vqtest::RunResult again = RunTool("vqrules", {"item-gen", "--seed", "9", "--count", "3000", "--dump", b});
  ASSERT_EQ(again.exitCode, 0) << again.err;
  vqtest::RunResult client =
      RunTool("vqrules", {"item-gen", "--seed", "9", "--count", "3000", "--side", "client", "--dump", c});
  ASSERT_EQ(client.exitCode, 0) << client.err;
  const std::string dump = Read(a);
  // Two missing dumps would both read as empty and compare equal, so this must come before the
  // comparisons.
  ASSERT_FALSE(dump.empty());
  EXPECT_EQ(dump, Read(b));
  EXPECT_EQ(dump, Read(c));
  EXPECT_EQ(first.out, again.out);

  const std::vector<long long> qualities = Counts(first.out, "qualities");
  // Stops the test before anything is indexed, as Counts returns an empty list when the word is
  // absent. Entry 0 stands for quality 1.
  ASSERT_EQ(qualities.size(), 9u) << first.out;
  for (size_t q = 0; q < qualities.size(); ++q) EXPECT_GT(qualities[q], 0) << "quality " << q + 1;
  const std::vector<long long> versions = Counts(first.out, "versions");
  ASSERT_EQ(versions.size(), 2u);
  EXPECT_GT(versions[0], 0);
  EXPECT_GT(versions[1], 0);
  for (const char* kind : {"socketed", "ethereal"}) {
    const std::vector<long long> n = Counts(first.out, kind);
    ASSERT_EQ(n.size(), 1u) << kind;
    EXPECT_GT(n[0], 0) << kind;
  }
  // Affixes, rare names and socketed gems with their stats are in the dump.
  for (const char* part : {"\n    code gm", "\n      stat ", " version 0 ", " version 100 "})
    EXPECT_NE(dump.find(part), std::string::npos) << part;
  // One line of each sort in the whole dump is enough: a quality 6 item whose rare numbers are not
  // both 0, and a quality 4 item with some prefix or suffix.
  bool named = false, affixed = false;
  for (const std::string& line : Lines(dump)) {
    if (line.find("quality 6 ") != std::string::npos && line.find("rare 0 0 ") == std::string::npos) named = true;
    if (line.find("quality 4 ") != std::string::npos && line.find("prefix 0 0 0 suffix 0 0 0") == std::string::npos)
      affixed = true;
  }
  EXPECT_TRUE(named);
  EXPECT_TRUE(affixed);
  // Another seed, other items.
  vqtest::RunResult other = RunTool("vqrules", {"item-gen", "--seed", "10", "--count", "3000", "--dump", b});
  ASSERT_EQ(other.exitCode, 0) << other.err;
  EXPECT_NE(dump, Read(b));
}

TEST_F(ItemGenTool, OneVersionAndRefusedArguments) {
  vqtest::RunResult old = RunTool("vqrules", {"item-gen", "--seed", "3", "--count", "200", "--version", "0"});
  ASSERT_EQ(old.exitCode, 0) << old.err;
  // With --version 0 all 200 items fall in the first count, so that one belongs to version 0.
  EXPECT_NE(old.out.find("versions 200 0\n"), std::string::npos) << old.out;
  for (const std::vector<std::string>& bad :
       std::vector<std::vector<std::string>>{{"item-gen", "--seed", "x"},
                                             {"item-gen", "--side", "both"},
                                             {"item-gen", "--count", "-1"},
                                             {"item-gen", "--bogus"},
                                             {"item-gen", "--dump", "/nonexistent-folder/x"}}) {
    vqtest::RunResult r = RunTool("vqrules", bad);
    EXPECT_EQ(r.exitCode, 1) << bad.back();
    EXPECT_NE(r.err.find("item-gen"), std::string::npos) << r.err;
  }
}

}  // namespace
