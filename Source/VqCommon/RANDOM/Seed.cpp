/*
 * Advances a two-word generator state in the caller's record and shapes the new low word into
 * bounded numbers. The rolls share SeedStep, so results depend on the order and number of earlier
 * draws, and a roll that returns early leaves the sequence where it was.
 */
#include "VqCommon/RANDOM/Seed.h"

#include "Platform/PlatTime.h"

void SeedInit(SeedRecord* seed, u32 value) {
  seed->dwLow = value;
  seed->dwHigh = SEED_DEFAULT_HIGH;
}

void SeedInitDefault(SeedRecord* seed) { SeedInit(seed, 1); }

void SeedSet(SeedRecord* seed, u32 low, u32 high) {
  seed->dwLow = low;
  seed->dwHigh = high;
}

void SeedGet(const SeedRecord* seed, u32* low, u32* high) {
  if (low) *low = seed->dwLow;
  if (high) *high = seed->dwHigh;
}

u32 SeedGetLow(const SeedRecord* seed) { return seed->dwLow; }
u32 SeedGetHigh(const SeedRecord* seed) { return seed->dwHigh; }

void SeedStep(SeedRecord* seed) {
  // The sum cannot overflow 64 bits. A state of two zero words steps to itself, so it would roll 0
  // forever.
  u64 next = static_cast<u64>(seed->dwLow) * SEED_MULTIPLIER + seed->dwHigh;
  seed->dwLow = static_cast<u32>(next);
  seed->dwHigh = static_cast<u32>(next >> 32);
}

u32 SeedRoll(SeedRecord* seed, i32 n) {
  if (n <= 0) return 0;
  SeedStep(seed);
  u32 range = static_cast<u32>(n);
  // For a power of two the mask equals the remainder: with n 8, low & 7. An n of 1 yields 0 but
  // still uses a step.
  return (range & (range - 1)) == 0 ? seed->dwLow & (range - 1) : seed->dwLow % range;
}

u32 SeedRollAlt(SeedRecord* seed, i32 n) { return SeedRoll(seed, n); }

u32 SeedRandomMask(SeedRecord* seed, i32 n) {
  SeedStep(seed);
  // Only a power of two gives a full range: n 6 masks with 5 and yields 0, 1, 4 or 5.
  return seed->dwLow & (static_cast<u32>(n) - 1u);
}

i32 SeedRollRange(SeedRecord* seed, i32 base, i32 n) {
  return static_cast<i32>(static_cast<u32>(base) + SeedRoll(seed, n));
}

i32 SeedRandomBetween(SeedRecord* seed, i32 low, i32 high) {
  // high itself is never rolled: -5 and 5 give a span of 10, so -5 to 4.
  if (high <= low) return low;
  // The difference wraps as 32-bit arithmetic does; one that wraps below 1
  // rolls nothing.
  i32 span = static_cast<i32>(static_cast<u32>(high) - static_cast<u32>(low));
  return static_cast<i32>(static_cast<u32>(low) + SeedRoll(seed, span));
}

u32 SeedMixTime(u32 seconds, u32 ticks, u32 value) {
  u32 x = seconds + ticks + value;
  for (int i = 0; i < 3; ++i) x = x * 1664525u + 1013904223u;
  return x & 0x7FFFFFFFu;
}

u32 SeedMakeFromTime(u32 value) {
  return SeedMixTime(static_cast<u32>(PlatWallSeconds()), PlatGetTickCount(), value);
}
