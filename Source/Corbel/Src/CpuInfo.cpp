// The processor's vendor, model name, brand and speed.
#include "Corbel/Src/CpuInfo.h"

#include <cstring>

#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/SysInfo.h"
#include "Platform/PlatSystem.h"
#include "Platform/PlatThread.h"
#include "Platform/PlatTime.h"
#include "Tessel/KStr.h"

namespace {

// Vendor names by vendor number, and the identification strings of 1 to 3.
const char* const kVendorNames[] = {"Unknown", "Intel", "AMD", "Cyrix"};
const char* const kVendorStrings[] = {nullptr, "GenuineIntel", "AuthenticAMD", "CyrixInstead"};

constexpr int kAny = -1;
constexpr int kOtherBrand = -2;  // an Intel brand index without a name of its own
constexpr u32 kModelMax = 0xFFFFFFFFu;

// One row of the model names: the first row that matches names the model.
struct ModelRule {
  u32 vendor;
  int brand;  // kAny, kOtherBrand or the index
  int type;   // kAny or the type
  int family; // kAny or the family
  u32 modelLow, modelHigh;
  const char* name;
};

const ModelRule kModelRules[] = {
    {CPU_VENDOR_CYRIX, kAny, 0, 4, 0, kModelMax, "MediaGX"},
    {CPU_VENDOR_CYRIX, kAny, 0, 5, 0, 3, "6x86"},
    {CPU_VENDOR_CYRIX, kAny, 0, 5, 4, kModelMax, "GXm"},
    {CPU_VENDOR_CYRIX, kAny, 0, 6, 0, kModelMax, "6x86MX"},
    {CPU_VENDOR_AMD, kAny, kAny, 4, 0, kModelMax, "Am486DX4 or Am5x86"},
    {CPU_VENDOR_AMD, kAny, kAny, 5, 0, 5, "K5"},
    {CPU_VENDOR_AMD, kAny, kAny, 5, 6, 7, "K6"},
    {CPU_VENDOR_AMD, kAny, kAny, 5, 8, 8, "K6-II"},
    {CPU_VENDOR_AMD, kAny, kAny, 5, 9, kModelMax, "K6-III"},
    {CPU_VENDOR_AMD, kAny, kAny, 6, 0, 2, "Athlon"},
    {CPU_VENDOR_AMD, kAny, kAny, 6, 3, 3, "Duron"},
    {CPU_VENDOR_AMD, kAny, kAny, 6, 4, 5, "Athlon"},
    {CPU_VENDOR_AMD, kAny, kAny, 6, 6, 6, "Athlon MP, XP, or Mobile"},
    {CPU_VENDOR_AMD, kAny, kAny, 6, 7, 7, "Duron Mobile"},
    {CPU_VENDOR_INTEL, 1, kAny, kAny, 0, kModelMax, "Celeron"},
    {CPU_VENDOR_INTEL, 2, kAny, kAny, 0, kModelMax, "Pentium III"},
    {CPU_VENDOR_INTEL, 4, kAny, kAny, 0, kModelMax, "Pentium III"},
    {CPU_VENDOR_INTEL, 3, kAny, kAny, 0, kModelMax, "Pentium III Xeon"},
    {CPU_VENDOR_INTEL, 8, kAny, kAny, 0, kModelMax, "Pentium 4"},
    {CPU_VENDOR_INTEL, 14, kAny, kAny, 0, kModelMax, "Xeon"},
    {CPU_VENDOR_INTEL, kOtherBrand, 0, 5, 0, 3, "Pentium"},
    {CPU_VENDOR_INTEL, kOtherBrand, 0, 5, 4, kModelMax, "Pentium MMX"},
    {CPU_VENDOR_INTEL, kOtherBrand, 0, 6, 0, 2, "Pentium Pro"},
    {CPU_VENDOR_INTEL, kOtherBrand, 0, 6, 3, 4, "Pentium II"},
    {CPU_VENDOR_INTEL, kOtherBrand, 0, 6, 5, 5, "Pentium II or Celeron"},
    {CPU_VENDOR_INTEL, kOtherBrand, 0, 6, 6, 6, "Celeron"},
    {CPU_VENDOR_INTEL, kOtherBrand, 0, 6, 7, 7, "Pentium III"},
    {CPU_VENDOR_INTEL, kOtherBrand, 0, 6, 8, kModelMax, "Pentium III (no brand)"},
    {CPU_VENDOR_INTEL, kOtherBrand, 0, 15, 0, kModelMax, "Pentium 4 (no brand)"},
    {CPU_VENDOR_INTEL, kOtherBrand, 1, 5, 0, 2, "Pentium OD586"},
    {CPU_VENDOR_INTEL, kOtherBrand, 1, 5, 3, 3, "Pentium OD486"},
    {CPU_VENDOR_INTEL, kOtherBrand, 1, 5, 4, kModelMax, "Pentium MMX OD586"},
    {CPU_VENDOR_INTEL, kOtherBrand, 1, 6, 0, kModelMax, "Pentium II OD"},
};

bool NamedIntelBrand(u32 brand) {
  return brand == 1 || brand == 2 || brand == 3 || brand == 4 || brand == 8 || brand == 14;
}

bool Matches(const ModelRule& r, u32 vendor, u32 type, u32 family, u32 model, u32 brand) {
  if (r.vendor != vendor) return false;
  if (r.brand == kOtherBrand ? NamedIntelBrand(brand) : (r.brand != kAny && static_cast<u32>(r.brand) != brand))
    return false;
  if (r.type != kAny && static_cast<u32>(r.type) != type) return false;
  if (r.family != kAny && static_cast<u32>(r.family) != family) return false;
  return model >= r.modelLow && model <= r.modelHigh;
}

// Type, family and model of leaf 1 as the model names count them.
struct Signature {
  u32 stepping, model, family, type;
};
Signature ReadSignature() {
  PlatCpuidRegs r;
  if (!PlatCpuid(1, &r)) return {};
  return {r.eax & 0xF, (r.eax >> 4) & 0xF, (r.eax >> 8) & 0xF, (r.eax >> 12) & 0x3};
}

}  // namespace

u32 CpuGetVendor() {
  PlatCpuidRegs r;
  if (!PlatCpuid(0, &r)) return CPU_VENDOR_UNKNOWN;
  char vendor[13];
  std::memcpy(vendor, &r.ebx, 4);
  std::memcpy(vendor + 4, &r.edx, 4);
  std::memcpy(vendor + 8, &r.ecx, 4);
  vendor[12] = 0;
  for (u32 v = CPU_VENDOR_INTEL; v <= CPU_VENDOR_CYRIX; ++v)
    if (std::strcmp(vendor, kVendorStrings[v]) == 0) return v;
  return CPU_VENDOR_UNKNOWN;
}

void CpuGetModelName(char* out, u32 size, u32 vendor, u32 type, u32 family, u32 model, u32 brand) {
  if (!out || size == 0) return;
  const char* name = "{Unknown}";
  for (const ModelRule& r : kModelRules) {
    if (Matches(r, vendor, type, family, model, brand)) {
      name = r.name;
      break;
    }
  }
  KStrCopy(out, name, size);
}

u32 CpuGetBrandIndex() {
  if (CpuGetVendor() != CPU_VENDOR_INTEL) return 0;
  const Signature s = ReadSignature();
  if (s.family < 7 && !(s.family == 6 && s.model >= 8)) return 0;
  PlatCpuidRegs r;
  if (!PlatCpuid(1, &r)) return 0;
  return r.ebx & 0xFF;
}

u32 CpuGetSpeedMHz() {
  const u32 tick0 = PlatGetTickCount();
  const u64 perf0 = PlatQueryPerformanceCounter();
  const u64 stamp0 = PlatReadTimeStampCounter();
  while (PlatGetTickCount() - tick0 < 10) PlatSleep(0);
  const u64 perf1 = PlatQueryPerformanceCounter();
  const u64 stamp1 = PlatReadTimeStampCounter();
  if (perf1 <= perf0) return 0;
  return static_cast<u32>((stamp1 - stamp0) * PLAT_PERF_FREQUENCY / (perf1 - perf0) / 1000000u);
}

void CpuLogInfo() {
  if (!SysGetSystemInfo()) SysFillSystemInfo();
  const u16 level = SysGetSystemInfo()->systemInfo.processorLevel;
  if (level == 3) {
    LogPrintf("Intel 386");
    return;
  }
  if (level == 4) {
    LogPrintf("Intel 486");
    return;
  }
  const Signature s = ReadSignature();
  const u32 brand = CpuGetBrandIndex() & 0xFF;
  const u32 vendor = CpuGetVendor();
  char name[64];
  CpuGetModelName(name, sizeof(name), vendor, s.type, s.family, s.model, brand);
  LogPrintf("Vendor:  %s", kVendorNames[vendor]);
  LogPrintf("Version: %s (Type %X, Family %X, Model %X, Stepping %X, Brand %X)", name, s.type, s.family, s.model,
            s.stepping, brand);
  LogPrintf("Speed: Approx. %d MHz", static_cast<int>(CpuGetSpeedMHz()));
}
