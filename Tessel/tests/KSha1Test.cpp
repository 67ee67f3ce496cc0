// SHA-1 against the system's sha1sum, and piecewise feeding.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "Tessel/KSha1.h"
#include "VqTest.h"

namespace {

std::string Hex(const u8* d, std::size_t n) {
  std::string s;
  // Two digits and the terminator.
  char b[3];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof(b), "%02x", d[i]);
    s += b;
  }
  return s;
}

// Feeds the data in steps of piece bytes, the last one shorter. The piece must not be 0, or the
// position would never advance; empty data makes no update call at all.
std::string Digest(const std::vector<u8>& data, std::size_t piece) {
  KSha1Context ctx;
  KSha1Init(&ctx);
  for (std::size_t pos = 0; pos < data.size(); pos += piece)
    KSha1Update(&ctx, data.data() + pos, static_cast<u32>(std::min(piece, data.size() - pos)));
  u8 digest[KSHA1_DIGEST_SIZE];
  KSha1Final(&ctx, digest);
  return Hex(digest, sizeof(digest));
}

std::string Sha1Sum(const vqtest::TempDir& dir, const std::vector<u8>& data) {
  std::string path = dir / "input.bin";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!data.empty()) std::fwrite(data.data(), 1, data.size(), f);
  std::fclose(f);
  vqtest::RunResult r = vqtest::RunProgram({"/usr/bin/sha1sum", path});
  EXPECT_EQ(r.exitCode, 0);
  // sha1sum prints the 40 hex digits first and the file name after them.
  return r.out.substr(0, 40);
}

std::vector<u8> Text(const std::string& s) { return std::vector<u8>(s.begin(), s.end()); }

TEST(KSha1, MatchesSha1sum) {
  vqtest::TempDir dir;
  std::mt19937 rng(1);
  std::vector<std::pair<std::string, std::vector<u8>>> inputs = {
      {"empty", {}},
      {"abc", Text("abc")},
      {"448 bits", Text("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")},
      {"million a", std::vector<u8>(1000000, 'a')},
  };
  // Lengths around the block and padding boundaries.
  for (std::size_t n : {1u, 55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u, 1000u, 4099u}) {
    // Padding adds one byte and an 8-byte length: 55 bytes fill a 64-byte block exactly, while 56
    // spill into a second. 119 and 120 repeat this one block later.
    std::vector<u8> v(n);
    for (auto& b : v) b = static_cast<u8>(rng());
    inputs.push_back({"random " + std::to_string(n), v});
  }
  for (const auto& [name, data] : inputs) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Digest(data, data.size() ? data.size() : 1), Sha1Sum(dir, data));
  }
  // A fixed digest keeps one check that does not depend on the system program.
  EXPECT_EQ(Digest(Text("abc"), 3), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST(KSha1, PiecewiseFeedingGivesTheSameDigest) {
  std::vector<u8> data(1000);
  std::mt19937 rng(2);
  for (auto& b : data) b = static_cast<u8>(rng());
  std::vector<u8> hundred(data.begin(), data.begin() + 100);
  EXPECT_EQ(Digest(hundred, 1), Digest(hundred, 100));
  std::string whole = Digest(data, data.size());
  // Pieces of 63 and 65 bytes shift against the 64-byte block on every call, so a partly filled
  // block has to be carried over correctly. 64 never leaves one until the end.
  for (std::size_t piece : {1u, 7u, 63u, 64u, 65u, 333u}) EXPECT_EQ(Digest(data, piece), whole) << piece;
}

}  // namespace
