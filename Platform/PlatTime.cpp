#include "Platform/PlatTime.h"

#include <atomic>
#include <chrono>
#include <ctime>

namespace {
std::atomic<PlatClockSource> gClockSource{nullptr};

u64 RealMonotonicNs() {
  using namespace std::chrono;
  return static_cast<u64>(duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count());
}
}  // namespace

void PlatSetClockSource(PlatClockSource source) { gClockSource.store(source); }

u64 PlatMonotonicNs() {
  if (PlatClockSource s = gClockSource.load()) return s() * 1000000ull;
  return RealMonotonicNs();
}

u64 PlatMonotonicMs() {
  if (PlatClockSource s = gClockSource.load()) return s();
  return RealMonotonicNs() / 1000000ull;
}

u32 PlatGetTickCount() { return static_cast<u32>(PlatMonotonicMs()); }

u64 PlatQueryPerformanceCounter() {
  if (PlatClockSource s = gClockSource.load()) return s() * (PLAT_PERF_FREQUENCY / 1000);
  return RealMonotonicNs() / (1000000000ull / PLAT_PERF_FREQUENCY);
}

u64 PlatWallSeconds() { return static_cast<u64>(std::time(nullptr)); }

void PlatGetLocalTime(PlatLocalTime* out) {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  time_t secs = ts.tv_sec;
  localtime_r(&secs, &tm);
  out->year = tm.tm_year + 1900;
  out->month = tm.tm_mon + 1;
  out->day = tm.tm_mday;
  out->hour = tm.tm_hour;
  out->minute = tm.tm_min;
  out->second = tm.tm_sec;
  out->milliseconds = static_cast<int>(ts.tv_nsec / 1000000);
  out->dayOfWeek = tm.tm_wday;
}
