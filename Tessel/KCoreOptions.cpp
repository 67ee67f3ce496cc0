/*
 * Keeps one atomic word for each option id, so threads can set and read options without a lock;
 * relaxed order means a new value publishes no other memory with it.
 */
#include "Tessel/KCoreOptions.h"

#include <atomic>
#include <cstring>

#include "Platform/PlatError.h"
#include "Tessel/KErr.h"

namespace {
constexpr u32 kFirst = 1, kLast = 5;
std::atomic<u32> gOptions[kLast + 1];
}  // namespace

BOOL KSetOption(u32 id, const void* value, u32 size) {
  if (!value || size != 4) {
    KErrSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (id < kFirst || id > kLast) return 1;
  u32 v;
  std::memcpy(&v, value, 4);
  // A power of two shares no bit with its predecessor: 4096 & 4095 is 0 and passes, 3000 & 2999 is
  // not and fails.
  if (id == KOPT_AUDIO_BUFFER_SIZE && (v == 0 || (v & (v - 1)) != 0)) {
    KErrSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return 0;
  }
  gOptions[id].store(v, std::memory_order_relaxed);
  return 1;
}

BOOL KGetOption(u32 id, void* value, u32* size) {
  if (!value || !size || *size < 4 || id < kFirst || id > kLast) {
    KErrSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return 0;
  }
  u32 v = gOptions[id].load(std::memory_order_relaxed);
  std::memcpy(value, &v, 4);
  *size = 4;
  return 1;
}

u32 KCoreGetOption(u32 id) {
  if (id < kFirst || id > kLast) return 0;
  return gOptions[id].load(std::memory_order_relaxed);
}
