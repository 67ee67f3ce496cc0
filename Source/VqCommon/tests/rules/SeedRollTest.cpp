// Seeded rolls: which calls step, what they answer, and the fresh seed's mix.
#include <gtest/gtest.h>

#include "VqCommon/RANDOM/Seed.h"

namespace {

// Each roll starts from a known state, and its result is checked first. The state left behind is
// then compared with a copy stepped once or not at all, so a roll that steps twice, or steps with
// nothing to roll, fails.
TEST(SeedRoll, RollsAndWhetherTheyStep) {
  struct Case {
    const char* what;
    u32 low, high;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    i32 (*roll)(SeedRecord*);
    i32 result;
    bool steps;
  };
  // From low 1 and high 666 one step leaves the low word 1791398751. Its low four bits are 15 and
  // its remainder by 10 is 1, hence 100 + 1 = 101 and -5 + 1 = -4.
  const Case cases[] = {
      {"power of two masks", 1, 666, [](SeedRecord* s) { return static_cast<i32>(SeedRoll(s, 16)); }, 15, true},
      {"other ranges take the rest", 1, 666, [](SeedRecord* s) { return static_cast<i32>(SeedRoll(s, 10)); }, 1, true},
      {"range of one", 1, 666, [](SeedRecord* s) { return static_cast<i32>(SeedRoll(s, 1)); }, 0, true},
      {"range of 0", 5, 666, [](SeedRecord* s) { return static_cast<i32>(SeedRoll(s, 0)); }, 0, false},
      {"negative range", 5, 666, [](SeedRecord* s) { return static_cast<i32>(SeedRollAlt(s, -7)); }, 0, false},
      {"range with base", 1, 666, [](SeedRecord* s) { return SeedRollRange(s, 100, 10); }, 101, true},
      {"range with negative n", 5, 666, [](SeedRecord* s) { return SeedRollRange(s, 40, -1); }, 40, false},
      {"equal bounds", 5, 666, [](SeedRecord* s) { return SeedRandomBetween(s, 7, 7); }, 7, false},
      {"bounds the wrong way", 5, 666, [](SeedRecord* s) { return SeedRandomBetween(s, 9, 2); }, 9, false},
      {"bounds across 0", 1, 666, [](SeedRecord* s) { return SeedRandomBetween(s, -5, 5); }, -4, true},
      // The bounds' difference wraps past INT_MAX: nothing to roll.
      {"bounds too far apart", 5, 666, [](SeedRecord* s) { return SeedRandomBetween(s, -2, 0x7FFFFFFF); }, -2, false},
      {"mask of 0 keeps the word", 1, 666, [](SeedRecord* s) { return static_cast<i32>(SeedRandomMask(s, 0)); },
       1791398751, true},
  };
  for (const Case& c : cases) {
    SeedRecord s;
    SeedSet(&s, c.low, c.high);
    EXPECT_EQ(c.roll(&s), c.result) << c.what;
    SeedRecord stepped = {c.low, c.high};
    if (c.steps) SeedStep(&stepped);
    EXPECT_EQ(SeedGetLow(&s), stepped.dwLow) << c.what;
    EXPECT_EQ(SeedGetHigh(&s), stepped.dwHigh) << c.what;
  }
}

TEST(SeedRoll, StepCarriesTheHighWordOn) {
  // The whole 64-bit sum: the largest state keeps its carry exactly.
  SeedRecord s;
  // With multiplier M the sum is (2^32 - 1) * (M + 1), so the high word becomes M and the low word
  // 0xFFFFFFFF - M.
  SeedSet(&s, 0xFFFFFFFFu, 0xFFFFFFFFu);
  SeedStep(&s);
  // The ull operands keep the arithmetic in 64 bits; a 32-bit product would lose the new high
  // word.
  u64 expect = 0xFFFFFFFFull * SEED_MULTIPLIER + 0xFFFFFFFFull;
  EXPECT_EQ(SeedGetLow(&s), static_cast<u32>(expect));
  EXPECT_EQ(SeedGetHigh(&s), static_cast<u32>(expect >> 32));
  SeedInit(&s, 5);
  // Zeros match neither expected word, so SeedGet has to write both.
  u32 low = 0, high = 0;
  SeedGet(&s, &low, &high);
  EXPECT_EQ(low, 5u);
  EXPECT_EQ(high, 666u);
}

TEST(SeedRoll, FreshSeedsMixClockAndValue) {
  // Three linear steps of seconds + ticks + value, the top bit dropped.
  auto mix = [](u32 x) {
    // u32 wraps modulo 2^32. The odd multiplier makes each step one to one on the low 31 bits, so
    // sums that differ there give different seeds.
    for (int i = 0; i < 3; ++i) x = x * 1664525u + 1013904223u;
    return x & 0x7FFFFFFFu;
  };
  struct Case {
    u32 seconds, ticks, value;
  };
  // In the third case 0xFFFFFFFF + 1 wraps to 0, so it must give the same seed as the first.
  for (Case c : {Case{0, 0, 0}, Case{1700000000u, 123456u, 2}, Case{0xFFFFFFFFu, 1, 0}, Case{5, 6, 0xFFFFFFF0u}})
    EXPECT_EQ(SeedMixTime(c.seconds, c.ticks, c.value), mix(c.seconds + c.ticks + c.value)) << c.seconds;
  // A literal checks the constants independently of the lambda.
  EXPECT_EQ(SeedMixTime(0, 0, 0), 1372387049u);
  // From the clock: 31 bits, and different values give different seeds.
  u32 a = SeedMakeFromTime(2), b = SeedMakeFromTime(4);
  EXPECT_EQ(a & 0x80000000u, 0u);
  EXPECT_NE(a, b);
}

}  // namespace
