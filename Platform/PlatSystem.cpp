/*
 * Answers questions about the machine and its processes from the cpuid and rdtsc instructions,
 * sysconf, uname and text files under /proc. The functions keep no state, so each call reads the
 * values afresh. Those that fill a structure clear it first and return false on failure; the
 * others fall back to a fixed value such as 0, 1 or an empty string. The two user-space bounds
 * serve both the memory totals and the address range.
 */
#include "Platform/PlatSystem.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define PLAT_HAVE_CPUID 1
#endif

bool PlatCpuid(u32 leaf, PlatCpuidRegs* out) {
  if (!out) return false;
  *out = {};
#if PLAT_HAVE_CPUID
  // Extended leaves have a maximum of their own.
  const u32 top = __get_cpuid_max(leaf & 0x80000000u, nullptr);
  if (top == 0 || leaf > top) return false;
  __cpuid(leaf, out->eax, out->ebx, out->ecx, out->edx);
  return true;
#else
  (void)leaf;
  return false;
#endif
}

u64 PlatReadTimeStampCounter() {
#if PLAT_HAVE_CPUID
  return __rdtsc();
#else
  return 0;
#endif
}

namespace {

// Reads "Name:   value kB" lines of a /proc file into bytes.
bool ReadKbField(const char* path, const char* name, u64* out) {
  FILE* f = std::fopen(path, "r");
  if (!f) return false;
  char line[256];
  const std::size_t n = std::strlen(name);
  bool found = false;
  while (std::fgets(line, sizeof(line), f)) {
    // The colon test refuses longer names that begin with the same letters. "MemTotal:  16384 kB"
    // gives 16384 * 1024 = 16777216 bytes, as strtoull skips the blanks and stops at the unit.
    // Without a match, out keeps the caller's value.
    if (std::strncmp(line, name, n) == 0 && line[n] == ':') {
      *out = std::strtoull(line + n + 1, nullptr, 10) * 1024ull;
      found = true;
      break;
    }
  }
  std::fclose(f);
  return found;
}

// The x86-64 user address space: 47 bits less the guard page at its top.
constexpr u64 kUserSpaceTop = 0x00007FFFFFFEFFFFull;
// Both bounds are inclusive, so the size is top - bottom + 1 = 0x7FFFFFFE0000 bytes.
constexpr u64 kUserSpaceBottom = 0x10000ull;

}  // namespace

bool PlatGetMemoryStatus(PlatMemoryStatus* out) {
  if (!out) return false;
  *out = {};
  u64 total = 0, available = 0, swapTotal = 0, swapFree = 0, vmSize = 0;
  // The physical total is the one figure that must be had: without it from either source the call
  // fails. The others stay 0 when they cannot be read.
  if (!ReadKbField("/proc/meminfo", "MemTotal", &total)) {
    long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || size <= 0) return false;
    total = static_cast<u64>(pages) * static_cast<u64>(size);
  }
  if (!ReadKbField("/proc/meminfo", "MemAvailable", &available)) {
    long pages = sysconf(_SC_AVPHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    if (pages > 0 && size > 0) available = static_cast<u64>(pages) * static_cast<u64>(size);
  }
  ReadKbField("/proc/meminfo", "SwapTotal", &swapTotal);
  ReadKbField("/proc/meminfo", "SwapFree", &swapFree);
  ReadKbField("/proc/self/status", "VmSize", &vmSize);
  out->totalPhysical = total;
  out->availablePhysical = available;
  out->totalPage = total + swapTotal;
  out->availablePage = available + swapFree;
  out->totalVirtual = kUserSpaceTop - kUserSpaceBottom + 1;
  // The test keeps the unsigned subtraction from wrapping below zero.
  out->availableVirtual = vmSize < out->totalVirtual ? out->totalVirtual - vmSize : 0;
  // An address-space limit on the process bounds what it can still map.
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    // With a 4 GiB limit and 1 GiB mapped, 3 GiB of room is left; a process already at or over its
    // limit has 0. The limit can only lower the figure.
    u64 room = limit.rlim_cur > vmSize ? static_cast<u64>(limit.rlim_cur) - vmSize : 0;
    if (room < out->availableVirtual) out->availableVirtual = room;
  }
  return true;
}

bool PlatGetOsVersion(PlatOsVersion* out) {
  if (!out) return false;
  *out = {};
  utsname u{};
  if (uname(&u) != 0) return false;
  std::snprintf(out->name, sizeof(out->name), "%.63s", u.sysname);
  // A release reads "6.1.0-18-amd64": major, minor and the patch level.
  unsigned major = 0, minor = 0, build = 0;
  // One number is enough: "6.1" leaves the build at 0. In "6.1.0-18-amd64" reading stops at the
  // first dash, which also gives build 0.
  if (std::sscanf(u.release, "%u.%u.%u", &major, &minor, &build) < 1) return false;
  out->major = major;
  out->minor = minor;
  out->build = build;
  return true;
}

u32 PlatGetProcessorCount() {
  long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<u32>(n) : 1u;
}

u64 PlatGetProcessorMask() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // Process 0 means the calling thread.
  if (sched_getaffinity(0, sizeof(set), &set) != 0) return 1;
  u64 mask = 0;
  // Bit i stands for processor i, so processors 0 and 2 give 5. Processors from 64 up have no bit,
  // and if only those are allowed the result falls back to 1.
  for (int i = 0; i < 64; ++i)
    if (CPU_ISSET(i, &set)) mask |= 1ull << i;
  return mask ? mask : 1;
}

void PlatGetAddressRange(const void** lowest, const void** highest) {
  if (lowest) *lowest = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(kUserSpaceBottom));
  if (highest) *highest = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(kUserSpaceTop));
}

u32 PlatGetParentProcessId(u32 processId) {
  if (processId == 0) return 0;
  char path[64];
  std::snprintf(path, sizeof(path), "/proc/%u/stat", processId);
  FILE* f = std::fopen(path, "r");
  if (!f) return 0;
  char text[1024];
  // One byte is held back for the terminator that strrchr and sscanf rely on.
  const std::size_t n = std::fread(text, 1, sizeof(text) - 1, f);
  std::fclose(f);
  text[n] = 0;
  // "pid (name) state ppid ...": the name may hold blanks and parentheses, so
  // the fields start after the last ')'.
  const char* close = std::strrchr(text, ')');
  if (!close) return 0;
  char state = 0;
  unsigned parent = 0;
  // For "42 (a) b) S 7" the scan starts after the second ')' and yields the parent 7.
  if (std::sscanf(close + 1, " %c %u", &state, &parent) != 2) return 0;
  return parent;
}

std::string PlatGetProcessPath(u32 processId) {
  if (processId == 0) return std::string();
  char link[64];
  std::snprintf(link, sizeof(link), "/proc/%u/exe", processId);
  char target[4096];
  const ssize_t n = readlink(link, target, sizeof(target) - 1);
  if (n <= 0) return std::string();
  // readlink adds no terminator, so the length comes from its result.
  return std::string(target, static_cast<std::size_t>(n));
}
