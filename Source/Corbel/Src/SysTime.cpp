// The time base: {seconds since 1970, tick} kept as one 64-bit value, so any
// thread reads a consistent pair without a lock.
#include "Corbel/Src/SysTime.h"

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/Support.h"
#include "Platform/PlatTime.h"

namespace {

constexpr u32 kRebaseMs = 30000;

u64 gTimeBase = 0;

u64 Pack(u32 seconds, u32 tick) { return static_cast<u64>(tick) << 32 | seconds; }
u32 Seconds(u64 pair) { return static_cast<u32>(pair); }
u32 Tick(u64 pair) { return static_cast<u32>(pair >> 32); }

void Rebase() { AtomicExchange64(&gTimeBase, Pack(static_cast<u32>(PlatWallSeconds()), PlatGetTickCount())); }

}  // namespace

void SysTimeStart() {
  const u64 probe = Pack(666, 0);
  AtomicExchange64(&gTimeBase, probe);
  if (AtomicRead64(&gTimeBase) != probe) ERROR_HALT(60);
  Rebase();
}

u32 SysGetTimeSeconds() {
  const u32 now = PlatGetTickCount();
  const u64 pair = AtomicRead64(&gTimeBase);
  // Unsigned differences stay right across the tick's wrap at 2^32.
  const u32 elapsed = now - Tick(pair);
  if (elapsed > kRebaseMs) Rebase();
  return Seconds(pair) + elapsed / 1000;
}
