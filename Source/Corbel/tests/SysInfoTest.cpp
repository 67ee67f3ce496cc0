// System information, processor, the seconds clock over the tick's wrap, the
// log header and the process queries, checked against what the kernel says.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "Corbel/Src/CpuInfo.h"
#include "Corbel/Src/SysInfo.h"
#include "Corbel/Src/SysTime.h"
#include "Platform/PlatProcess.h"
#include "Platform/PlatTime.h"

namespace {

// The comma expression runs setenv while this file's globals are initialized, before any test
// body, and then yields true. The log header test captures stderr and relies on this setting.
const bool kLogToStderr = (setenv("VQ_LOG_TO_STDERR", "1", 1), true);

// The value of the first "name : value" line of a /proc text file.
std::string ProcField(const char* path, const std::string& name) {
  // A file that can't be opened makes the first getline fail, so the caller gets an empty string,
  // the same as for a field that isn't there.
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    // Only the start of the line is compared and the first match wins, so in /proc/cpuinfo the
    // answer comes from the first processor listed.
    if (line.compare(0, name.size(), name) != 0) continue;
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    // The value keeps whatever follows it: a line "MemTotal:   16384 kB" gives "16384 kB", and
    // strtoull in the caller stops at the blank.
    std::size_t start = line.find_first_not_of(" \t", colon + 1);
    return start == std::string::npos ? std::string() : line.substr(start);
  }
  return std::string();
}

struct VersionCase {
  bool nt;
  u32 major, minor;
  u32 kind;
  float version;
};

// The fraction isn't the minor number over a fixed power of ten: minors 1 and 10 both add 0.01,
// while 2 adds 0.002 and 90 adds 0.009. The kind depends on the minor number too, as 5.0, 5.1 and
// 5.2 give 2, 3 and 4.
const VersionCase kVersions[] = {
    {false, 4, 10, 0, 4.01f},  // not the NT family
    {true, 4, 0, 1, 4.0f},     {true, 5, 0, 2, 5.0f},   {true, 5, 1, 3, 5.01f}, {true, 5, 2, 4, 5.002f},
    {true, 6, 0, 2, 6.0f},     {true, 6, 10, 4, 6.01f}, {true, 6, 90, 4, 6.009f},
};

TEST(SysInfo, VersionsGiveTheirKindAndNumber) {
  for (const VersionCase& c : kVersions) {
    // Labels a failure with one number, so 6.10 shows as 610 and 5.1 as 501.
    SCOPED_TRACE(c.major * 100 + c.minor);
    EXPECT_EQ(SysOsKindFromVersion(c.nt, c.major, c.minor), c.kind);
    EXPECT_NEAR(SysOsVersionNumber(c.major, c.minor), c.version, 1e-5);
  }
}

TEST(SysInfo, TheRecordAgreesWithTheKernel) {
  EXPECT_TRUE(SysIsWindowsNT());
  EXPECT_FALSE(SysUseLowResolution());
  // The fill has to come before the get, because the checks below read the values it stores in the
  // record.
  SysFillSystemInfo();
  const SysInfoRecord* r = SysGetSystemInfo();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->valid, 1u);

  unsigned major = 0, minor = 0;
  std::ifstream release("/proc/sys/kernel/osrelease");
  std::string text;
  std::getline(release, text);
  // A release such as "6.8.0-generic" gives 6 and 8, and the rest is ignored. Both numbers must be
  // read, since the expected kind and version are computed from them.
  ASSERT_EQ(std::sscanf(text.c_str(), "%u.%u", &major, &minor), 2) << text;
  EXPECT_EQ(r->osKind, SysOsKindFromVersion(true, major, minor));
  EXPECT_NEAR(r->osVersion, SysOsVersionNumber(major, minor), 1e-6);

  // Memory: the exact total, and a 32-bit field that stops at its top.
  const u64 total = std::strtoull(ProcField("/proc/meminfo", "MemTotal").c_str(), nullptr, 10) * 1024;
  // A missing MemTotal line turns into 0 through strtoull, so this stops the test before it
  // compares against a total that was never read.
  ASSERT_GT(total, 0u);
  EXPECT_EQ(r->totalPhysicalBytes, total);
  // With 8388608 kB the total is 8589934592 bytes, whose low 32 bits are 0. The field must hold
  // 0xFFFFFFFF then, not the wrapped value.
  EXPECT_EQ(r->totalPhysicalMemory, total > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<u32>(total));

  EXPECT_EQ(r->systemInfo.numberOfProcessors, static_cast<u32>(sysconf(_SC_NPROCESSORS_ONLN)));
  EXPECT_EQ(r->systemInfo.pageSize, static_cast<u32>(sysconf(_SC_PAGESIZE)));
  EXPECT_NE(r->systemInfo.activeProcessorMask, 0u);
  EXPECT_LT(r->systemInfo.minimumApplicationAddress, r->systemInfo.maximumApplicationAddress);
  const std::string family = ProcField("/proc/cpuinfo", "cpu family");
  // Some architectures have no "cpu family" line in /proc/cpuinfo, and there the level has nothing
  // to be compared with.
  if (!family.empty()) {
    EXPECT_EQ(r->systemInfo.processorLevel, std::atoi(family.c_str()));
  }
}

TEST(CpuInfo, TheVendorAndSpeedAreThisProcessors) {
  const std::string vendor = ProcField("/proc/cpuinfo", "vendor_id");
  // A missing vendor_id line gives an empty string, which falls through to CPU_VENDOR_UNKNOWN.
  const u32 expected = vendor == "GenuineIntel"   ? CPU_VENDOR_INTEL
                       : vendor == "AuthenticAMD" ? CPU_VENDOR_AMD
                       : vendor == "CyrixInstead" ? CPU_VENDOR_CYRIX
                                                  : CPU_VENDOR_UNKNOWN;
  EXPECT_EQ(CpuGetVendor(), expected) << vendor;
  if (expected != CPU_VENDOR_INTEL) {
    EXPECT_EQ(CpuGetBrandIndex(), 0u);
  }
  const u32 mhz = CpuGetSpeedMHz();
  // The speed differs from machine to machine, so only a wide plausible range is checked.
  EXPECT_GT(mhz, 100u);
  EXPECT_LT(mhz, 20000u);
}

struct ModelCase {
  u32 vendor, type, family, model, brand;
  const char* name;
};

// For Intel the brand is looked at first, and rows with brand 0 or 9 fall back to type, family and
// model. The type matters there: family 5 model 3 is "Pentium" with type 0 but "Pentium OD486"
// with type 1.
const ModelCase kModels[] = {
    {CPU_VENDOR_CYRIX, 0, 4, 9, 0, "MediaGX"},
    {CPU_VENDOR_CYRIX, 0, 5, 3, 0, "6x86"},
    {CPU_VENDOR_CYRIX, 0, 5, 4, 0, "GXm"},
    {CPU_VENDOR_CYRIX, 1, 6, 0, 0, "{Unknown}"},  // Cyrix names need type 0
    {CPU_VENDOR_AMD, 2, 4, 0, 0, "Am486DX4 or Am5x86"},
    {CPU_VENDOR_AMD, 0, 5, 5, 0, "K5"},
    {CPU_VENDOR_AMD, 0, 5, 7, 0, "K6"},
    {CPU_VENDOR_AMD, 0, 5, 8, 0, "K6-II"},
    {CPU_VENDOR_AMD, 0, 5, 12, 0, "K6-III"},
    {CPU_VENDOR_AMD, 0, 6, 4, 0, "Athlon"},
    {CPU_VENDOR_AMD, 0, 6, 3, 0, "Duron"},
    {CPU_VENDOR_AMD, 0, 6, 6, 0, "Athlon MP, XP, or Mobile"},
    {CPU_VENDOR_AMD, 0, 6, 8, 0, "{Unknown}"},
    {CPU_VENDOR_AMD, 0, 15, 1, 0, "{Unknown}"},
    {CPU_VENDOR_INTEL, 0, 6, 11, 1, "Celeron"},
    {CPU_VENDOR_INTEL, 2, 15, 0, 4, "Pentium III"},  // a named brand wins over type and family
    {CPU_VENDOR_INTEL, 0, 6, 8, 3, "Pentium III Xeon"},
    {CPU_VENDOR_INTEL, 0, 15, 2, 8, "Pentium 4"},
    {CPU_VENDOR_INTEL, 0, 15, 2, 14, "Xeon"},
    {CPU_VENDOR_INTEL, 0, 5, 3, 0, "Pentium"},
    {CPU_VENDOR_INTEL, 0, 5, 4, 0, "Pentium MMX"},
    {CPU_VENDOR_INTEL, 0, 6, 1, 0, "Pentium Pro"},
    {CPU_VENDOR_INTEL, 0, 6, 5, 0, "Pentium II or Celeron"},
    {CPU_VENDOR_INTEL, 0, 6, 6, 0, "Celeron"},
    {CPU_VENDOR_INTEL, 0, 6, 7, 0, "Pentium III"},
    {CPU_VENDOR_INTEL, 0, 6, 10, 9, "Pentium III (no brand)"},  // 9 names no brand
    {CPU_VENDOR_INTEL, 0, 15, 0, 0, "Pentium 4 (no brand)"},
    {CPU_VENDOR_INTEL, 1, 5, 2, 0, "Pentium OD586"},
    {CPU_VENDOR_INTEL, 1, 5, 3, 0, "Pentium OD486"},
    {CPU_VENDOR_INTEL, 1, 5, 4, 0, "Pentium MMX OD586"},
    {CPU_VENDOR_INTEL, 1, 6, 9, 0, "Pentium II OD"},
    {CPU_VENDOR_INTEL, 2, 6, 9, 0, "{Unknown}"},
    {CPU_VENDOR_UNKNOWN, 0, 6, 9, 0, "{Unknown}"},
};

TEST(CpuInfo, ModelNamesFollowVendorBrandTypeFamilyAndModel) {
  for (const ModelCase& c : kModels) {
    char name[64];
    CpuGetModelName(name, sizeof(name), c.vendor, c.type, c.family, c.model, c.brand);
    EXPECT_STREQ(name, c.name) << c.vendor << " " << c.type << " " << c.family << " " << c.model << " " << c.brand;
  }
  // "K6-II" needs six bytes with its terminator, so five bytes keep four characters and still end
  // in a NUL.
  char small[5];
  CpuGetModelName(small, sizeof(small), CPU_VENDOR_AMD, 0, 5, 8, 0);
  EXPECT_STREQ(small, "K6-I");
}

// Milliseconds returned by FakeClock. They move only when the test adds to them, so the elapsed
// time is exact however slowly the test runs.
u64 gFakeMs = 0;
u64 FakeClock() { return gFakeMs; }

TEST(SysTime, SecondsFollowTheTickAcrossItsWrapAndRebaseAfterThirtySeconds) {
  PlatSetClockSource(FakeClock);
  gFakeMs = (u64{1} << 32) - 5000;  // the tick wraps 5 s from now
  u32 base = 0;
  // SysTimeStart takes its own reading of the wall clock. Equal readings on both sides of it show
  // that it saw the same second, so base is the value it stored; otherwise the start is repeated.
  for (;;) {
    const u32 before = static_cast<u32>(PlatWallSeconds());
    SysTimeStart();
    base = static_cast<u32>(PlatWallSeconds());
    if (base == before) break;  // the start did not straddle a second
  }
  // The tick is the low 32 bits of the clock: 4294967296 - 5000 = 4294962296, which is 0xFFFFEC78.
  EXPECT_EQ(PlatGetTickCount(), 0xFFFFEC78u);

  // Steps of the fake clock and the seconds expected from the base in force.
  gFakeMs += 29000;
  EXPECT_EQ(PlatGetTickCount(), 24000u);  // wrapped
  // Unsigned subtraction carries over the wrap: 24000 - 0xFFFFEC78 is 29000 modulo 2^32, so 29
  // seconds have passed.
  EXPECT_EQ(SysGetTimeSeconds(), base + 29);
  gFakeMs += 16000;  // 45 s after the base: the old base still answers...
  EXPECT_EQ(SysGetTimeSeconds(), base + 45);
  // ...and the next call counts from a fresh base: the wall clock of that
  // moment (which the fake tick does not move) and the tick then.
  const u32 wall = static_cast<u32>(PlatWallSeconds());
  gFakeMs += 7000;
  const u32 after = SysGetTimeSeconds();
  // The tick is now 7 s past the fresh base, which is no earlier than the old one. Had the old
  // base stayed in force, the answer would be base + 52, far above the upper limit checked next.
  EXPECT_GE(after, base + 7);
  EXPECT_LE(after, wall + 7 + 1);
  // The clock is switched back before the restart, so that the new base isn't taken from the fake
  // tick and later tests don't inherit it.
  PlatSetClockSource(nullptr);
  SysTimeStart();
  // The wall clock may pass into the next second between the two calls, hence the tolerance of
  // one.
  EXPECT_NEAR(static_cast<double>(SysGetTimeSeconds()), static_cast<double>(PlatWallSeconds()), 1.0);
}

TEST(SysInfo, TheLogHeaderWritesItsLinesInOrder) {
  ASSERT_TRUE(kLogToStderr);
  ::testing::internal::CaptureStderr();
  LogWriteHeader();
  const std::string err = ::testing::internal::GetCapturedStderr();
  // Lines whose values depend on the machine are given only by their opening text.
  const char* const lines[] = {
      "------------------------------------------------------\n",
      "Vharune II running under Linux (Version ",
      "Vendor:  ",
      "Version: ",
      "Speed: Approx. ",
      "Total Physical Memory: ",
      "Application Path: ",
      "Local IP: ",
      "Computer name: ",
      "------------------------------------------------------\n\n",
  };
  std::size_t at = 0;
  for (const char* line : lines) {
    const std::size_t found = err.find(line, at);
    // This must stop the test on a miss: npos + 1 is 0, and the next search would start again from
    // the top.
    ASSERT_NE(found, std::string::npos) << line << "\n" << err;
    // Each search begins past the start of the previous match, which enforces the order and keeps
    // the closing rule from matching the opening one.
    at = found + 1;
  }
  EXPECT_THAT(err, ::testing::ContainsRegex("\n[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\n"));
  EXPECT_THAT(err, ::testing::ContainsRegex("Total Physical Memory: [0-9]+\\.[0-9]{2}MB\n"));
  std::string name = PlatGetComputerName();
  // The header shows at most 64 characters of the name, and the newline in the expected text
  // proves that nothing follows them.
  EXPECT_THAT(err, ::testing::HasSubstr("Computer name: " + name.substr(0, 64) + "\n"));
}

TEST(SysInfo, ProcessQueriesFindThisProcessAndItsParent) {
  EXPECT_EQ(SysGetParentProcessId(static_cast<u32>(getpid())), static_cast<u32>(getppid()));
  char path[4096];
  ASSERT_TRUE(SysGetProcessPath(static_cast<u32>(getpid()), path, sizeof(path)));
  EXPECT_EQ(std::string(path), std::filesystem::read_symlink("/proc/self/exe").string());
  // No such process; a buffer too small.
  EXPECT_EQ(SysGetParentProcessId(0x7FFFFFF0u), 0u);
  // The id is 2147483632, far above the largest process id Linux hands out (4194304), so it can't
  // belong to a running process.
  EXPECT_FALSE(SysGetProcessPath(0x7FFFFFF0u, path, sizeof(path)));
  // A path that doesn't fit is refused rather than cut short.
  EXPECT_FALSE(SysGetProcessPath(static_cast<u32>(getpid()), path, 4));
}

}  // namespace
