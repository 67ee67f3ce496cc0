#include "Platform/PlatTime.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>

namespace {
std::atomic<PlatClockSource> gClockSource{nullptr};

// The test clock starts well above 0, since callers take 0 for "never".
constexpr u64 kTestClockStart = 1000;

struct TestClock {
  std::mutex mutex;
  std::condition_variable moved;
  std::atomic<bool> on{false};
  std::atomic<u64> now{kTestClockStart};
  std::thread::id main;
};

TestClock& Clock() {
  static TestClock* c = new TestClock;  // sleepers may outlive static destructors
  return *c;
}

// VQ_TEST_CLOCK=1 switches the clock on for the thread that runs the program's
// start-up, which is the main thread.
const bool gTestClockFromEnvironment = [] {
  const char* v = std::getenv("VQ_TEST_CLOCK");
  if (v && std::strcmp(v, "1") == 0) PlatTestClockEnable(true);
  return true;
}();

u64 RealMonotonicNs() {
  using namespace std::chrono;
  return static_cast<u64>(duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count());
}
}  // namespace

void PlatSetClockSource(PlatClockSource source) { gClockSource.store(source); }

void PlatTestClockEnable(bool on) {
  TestClock& c = Clock();
  {
    std::lock_guard<std::mutex> lock(c.mutex);
    c.main = std::this_thread::get_id();
    c.now = kTestClockStart;
    c.on = on;
  }
  c.moved.notify_all();  // sleepers of a clock switched off wake at once
}

bool PlatTestClockActive() { return Clock().on.load(); }

bool PlatTestClockIsMainThread() {
  TestClock& c = Clock();
  std::lock_guard<std::mutex> lock(c.mutex);
  return c.on && c.main == std::this_thread::get_id();
}

u64 PlatTestClockNow() { return Clock().now.load(); }

void PlatTestClockAdvanceTo(u64 ms) {
  TestClock& c = Clock();
  {
    std::lock_guard<std::mutex> lock(c.mutex);
    if (ms <= c.now) return;
    c.now = ms;
  }
  c.moved.notify_all();
}

void PlatTestClockSleep(u32 ms) {
  TestClock& c = Clock();
  std::unique_lock<std::mutex> lock(c.mutex);
  u64 until = c.now + ms;
  if (c.main == std::this_thread::get_id()) {
    // A yield moves the clock a millisecond, so loops that spin on the tick
    // with Sleep(0) still end.
    if (ms == 0) until = c.now + 1;
    lock.unlock();
    PlatTestClockAdvanceTo(until);
    std::this_thread::yield();  // lets the threads it woke run
    return;
  }
  c.moved.wait(lock, [&] { return !c.on || c.now >= until; });
}

u64 PlatMonotonicNs() {
  if (PlatClockSource s = gClockSource.load()) return s() * 1000000ull;
  if (Clock().on) return Clock().now * 1000000ull;
  return RealMonotonicNs();
}

u64 PlatMonotonicMs() {
  if (PlatClockSource s = gClockSource.load()) return s();
  if (Clock().on) return Clock().now;
  return RealMonotonicNs() / 1000000ull;
}

u32 PlatGetTickCount() { return static_cast<u32>(PlatMonotonicMs()); }

u64 PlatQueryPerformanceCounter() {
  if (PlatClockSource s = gClockSource.load()) return s() * (PLAT_PERF_FREQUENCY / 1000);
  if (Clock().on) return Clock().now * (PLAT_PERF_FREQUENCY / 1000);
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
