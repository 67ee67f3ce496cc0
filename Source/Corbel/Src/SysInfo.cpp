// The system-information record, the log header and the process queries.
#include "Corbel/Src/SysInfo.h"

#include <atomic>
#include <cstring>
#include <string>

#include "Corbel/Src/CpuInfo.h"
#include "Corbel/Src/Exceptions.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/Socket.h"
#include "Platform/PlatProcess.h"
#include "Platform/PlatSystem.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatVirtualMem.h"

namespace {

constexpr u16 kArchitectureX64 = 9;
constexpr u32 kProcessorTypeX64 = 8664;
constexpr const char* kDashes = "------------------------------------------------------";
constexpr std::size_t kComputerNameMax = 64;

SysInfoRecord gRecord{};
std::atomic<u32> gFilled{0};

// Family, model and stepping as the processor reports them for display.
void ProcessorLevel(u16* level, u16* revision) {
  *level = 0;
  *revision = 0;
  PlatCpuidRegs r;
  if (!PlatCpuid(1, &r)) return;
  u32 family = (r.eax >> 8) & 0xF;
  u32 model = (r.eax >> 4) & 0xF;
  const u32 stepping = r.eax & 0xF;
  if (family == 0xF) family += (r.eax >> 20) & 0xFF;
  if (family >= 6) model |= ((r.eax >> 16) & 0xF) << 4;
  *level = static_cast<u16>(family);
  *revision = static_cast<u16>(model << 8 | stepping);
}

}  // namespace

u32 SysOsKindFromVersion(bool isNt, u32 major, u32 minor) {
  if (!isNt) return 0;
  if (major < 5) return 1;
  if (minor == 0) return 2;
  if (minor == 1) return 3;
  return 4;
}

float SysOsVersionNumber(u32 major, u32 minor) {
  float m = static_cast<float>(minor);
  while (m > 1.0f) m /= 10.0f;
  return static_cast<float>(major) + m / 100.0f;
}

void SysFillSystemInfo() {
  SysInfoRecord r{};
  PlatOsVersion os;
  if (PlatGetOsVersion(&os)) {
    r.osKind = SysOsKindFromVersion(true, os.major, os.minor);
    r.osVersion = SysOsVersionNumber(os.major, os.minor);
  }
  PlatMemoryStatus memory;
  if (PlatGetMemoryStatus(&memory)) {
    r.totalPhysicalBytes = memory.totalPhysical;
    r.totalPhysicalMemory = memory.totalPhysical > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<u32>(memory.totalPhysical);
  }
  SysSystemInfo& s = r.systemInfo;
  s.processorArchitecture = kArchitectureX64;
  s.pageSize = PlatPageSize();
  PlatGetAddressRange(&s.minimumApplicationAddress, &s.maximumApplicationAddress);
  s.activeProcessorMask = PlatGetProcessorMask();
  s.numberOfProcessors = PlatGetProcessorCount();
  s.processorType = kProcessorTypeX64;
  s.allocationGranularity = PlatPageSize();
  ProcessorLevel(&s.processorLevel, &s.processorRevision);
  r.valid = 1;
  gRecord = r;
  gFilled.store(1, std::memory_order_release);
}

const SysInfoRecord* SysGetSystemInfo() { return gFilled.load(std::memory_order_acquire) ? &gRecord : nullptr; }

bool SysIsWindowsNT() {
  PlatOsVersion os;
  return PlatGetOsVersion(&os);
}

bool SysUseLowResolution() { return false; }

void LogWriteHeader() {
  if (!SysGetSystemInfo()) SysFillSystemInfo();
  const SysInfoRecord* info = SysGetSystemInfo();

  LogPrintf("%s", kDashes);
  PlatLocalTime t;
  PlatGetLocalTime(&t);
  LogPrintf("%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  // The system's own name: the kind's Windows names would misname this one.
  PlatOsVersion os;
  const char* osName = PlatGetOsVersion(&os) && os.name[0] ? os.name : "unknown";
  LogPrintf("%s running under %s (Version %.3f)", "Vharune II", osName, static_cast<double>(info->osVersion));
  CpuLogInfo();
  LogPrintf("Total Physical Memory: %.2fMB", static_cast<double>(info->totalPhysicalBytes) / 1048576.0);
  char path[PLAT_MAX_PATH];
  if (ExcGetModuleFolder(path, sizeof(path))) LogPrintf("Application Path: %s", path);
  LogPrintf("Local IP: %s", SockGetLocalAddress());
  std::string name = PlatGetComputerName();
  if (name.size() > kComputerNameMax) name.resize(kComputerNameMax);
  LogPrintf("Computer name: %s", name.c_str());
  LogPrintf("%s", kDashes);
  LogPrintf("%s", "");
}

u32 SysGetParentProcessId(u32 processId) { return PlatGetParentProcessId(processId); }

bool SysGetProcessPath(u32 processId, char* out, u32 size) {
  if (!out || size == 0) return false;
  const std::string path = PlatGetProcessPath(processId);
  if (path.empty() || path.size() + 1 > size) return false;
  std::memcpy(out, path.c_str(), path.size() + 1);
  return true;
}
