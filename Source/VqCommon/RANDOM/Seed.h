// Seeded rolls: every random decision of the rules draws from a seed owned by
// the thing that decides, so server and client roll alike from equal seeds.
// The generator is a multiply-with-carry one.
#pragma once

#include "Platform/PlatTypes.h"

inline constexpr u32 SEED_MULTIPLIER = 1791398085u;
inline constexpr u32 SEED_DEFAULT_HIGH = 666;

// Embedded by value in its owner: the low word, then the high (carry) word.
struct SeedRecord {
  u32 dwLow;
  u32 dwHigh;
};
static_assert(sizeof(SeedRecord) == 8);

// low = value, high = 666.
void SeedInit(SeedRecord* seed, u32 value);
// low = 1, high = 666.
void SeedInitDefault(SeedRecord* seed);
void SeedSet(SeedRecord* seed, u32 low, u32 high);
void SeedGet(const SeedRecord* seed, u32* low, u32* high);
u32 SeedGetLow(const SeedRecord* seed);
u32 SeedGetHigh(const SeedRecord* seed);
// One step: low * multiplier + high in 64 bits; low half low, high half high.
void SeedStep(SeedRecord* seed);
// 0..n-1 after one step; 0 without a step when n <= 0.
u32 SeedRoll(SeedRecord* seed, i32 n);
u32 SeedRollAlt(SeedRecord* seed, i32 n);
// One step, then low AND (n - 1), whatever n is.
u32 SeedRandomMask(SeedRecord* seed, i32 n);
// base + SeedRoll(n); base without a step when n <= 0.
i32 SeedRollRange(SeedRecord* seed, i32 base, i32 n);
// low + SeedRoll(high - low); low without a step when high <= low.
i32 SeedRandomBetween(SeedRecord* seed, i32 low, i32 high);
// A fresh 31-bit seed value from the wall clock, the tick count and value.
u32 SeedMakeFromTime(u32 value);
// Its mixing step: seconds + ticks + value, then three linear-congruential
// steps, the top bit dropped.
u32 SeedMixTime(u32 seconds, u32 ticks, u32 value);
