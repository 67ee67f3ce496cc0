// Seeded rolls and the shared multiply-divide of the unit rules.
#include <gtest/gtest.h>

#include <limits>

#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/UNITS/UnitMath.h"

namespace {

TEST(Seed, StepsAndRolls) {
  SeedRecord s;
  SeedInitDefault(&s);
  SeedStep(&s);
  EXPECT_EQ(SeedGetLow(&s), 1791398751u);
  EXPECT_EQ(SeedGetHigh(&s), 0u);

  // Power-of-two ranges mask, others take the remainder, each after one step.
  struct Roll {
    i32 n;
    u32 result;
  };
  for (Roll r : {Roll{16, 15}, Roll{10, 1}}) {
    SeedInitDefault(&s);
    EXPECT_EQ(SeedRoll(&s, r.n), r.result) << r.n;
    EXPECT_EQ(SeedGetLow(&s), 1791398751u);
    SeedInitDefault(&s);
    EXPECT_EQ(SeedRollAlt(&s, r.n), r.result) << r.n;
  }

  // The carry feeds the next step: the second step from (1, 666) uses high 0.
  SeedInitDefault(&s);
  SeedStep(&s);
  SeedStep(&s);
  u64 expect = static_cast<u64>(1791398751u) * SEED_MULTIPLIER;
  EXPECT_EQ(SeedGetLow(&s), static_cast<u32>(expect));
  EXPECT_EQ(SeedGetHigh(&s), static_cast<u32>(expect >> 32));

  // A mask always steps, and a mask of 0 keeps the whole word.
  SeedInitDefault(&s);
  EXPECT_EQ(SeedRandomMask(&s, 0), 1791398751u);
}

TEST(Seed, EmptyRangesDoNotStep) {
  struct Case {
    const char* what;
    i32 (*roll)(SeedRecord*);
    i32 result;
  };
  const Case cases[] = {
      {"roll of 0", [](SeedRecord* s) { return static_cast<i32>(SeedRoll(s, 0)); }, 0},
      {"roll of -3", [](SeedRecord* s) { return static_cast<i32>(SeedRoll(s, -3)); }, 0},
      {"range with negative n", [](SeedRecord* s) { return SeedRollRange(s, 40, -1); }, 40},
      {"equal bounds", [](SeedRecord* s) { return SeedRandomBetween(s, 7, 7); }, 7},
      {"bounds the wrong way", [](SeedRecord* s) { return SeedRandomBetween(s, 9, 2); }, 9},
  };
  for (const Case& c : cases) {
    SeedRecord s;
    SeedInit(&s, 5);
    EXPECT_EQ(c.roll(&s), c.result) << c.what;
    u32 low = 0, high = 0;
    SeedGet(&s, &low, &high);
    EXPECT_EQ(low, 5u) << c.what;
    EXPECT_EQ(high, 666u) << c.what;
  }
  // Non-empty ranges add their roll to the base and step once.
  SeedRecord s;
  SeedInitDefault(&s);
  EXPECT_EQ(SeedRollRange(&s, 100, 10), 101);
  SeedInitDefault(&s);
  EXPECT_EQ(SeedRandomBetween(&s, -5, 5), -4);
  SeedSet(&s, 3, 4);
  EXPECT_EQ(SeedGetLow(&s), 3u);
  EXPECT_EQ(SeedGetHigh(&s), 4u);
}

TEST(UnitMath, MulDiv) {
  constexpr i32 kMax = std::numeric_limits<i32>::max();
  constexpr i32 kMin = std::numeric_limits<i32>::min();
  struct Case {
    i32 a, b, c, result;
  };
  const Case cases[] = {
      {1048576, 65536, 1024, 67108864},  // neither factor above its limit: the product in 64 bits
      {5, 7, 0, 0},
      {150, 20, 100, 30},
      {-150, 20, 100, -30},          // toward zero
      {-7, 1, 2, -3},
      {3000000, 1000, 2, 1500000000},  // a large, c small: a / c first
      {3000001, 3, 2, 4500000},        // ... with its truncation
      {3000000, 3000, 3000000, 3000},  // a large, c large: the exact product
      {kMax, kMax, 1 << 27, kMax},     // a quotient beyond 32 bits saturates
      {kMax, kMin, 1 << 27, kMin},     // ... on both sides
      {3000000, 3000, 3, -1294967296}, // a / c first, and that times b wraps
      {3000000, -3000, 1000000, -9000},
      {40000, 60000, 100, 24000000},   // small factors whose product wraps 32 bits
      {kMin, 1, -1, kMax},             // small factors: the 64-bit quotient saturates too
      {0x20000, kMin, -1, kMax},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MathMulDiv(c.a, c.b, c.c), c.result) << c.a << " * " << c.b << " / " << c.c;
  }
  // a large, c small, and the quotient times b beyond 32 bits: it wraps.
  EXPECT_EQ(MathMulDiv(2000000, -3000, 1), static_cast<i32>(static_cast<u32>(2000000) * static_cast<u32>(-3000)));
  // b large, c small: b / c first, and that times a wraps.
  EXPECT_EQ(MathMulDiv(70000, 0x20000, 2), static_cast<i32>(70000u * 0x10000u));
}

}  // namespace
