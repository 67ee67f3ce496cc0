// The machine and its processes: processor identification, the time-stamp
// counter, memory totals, the kernel's version and other processes' records.
#pragma once

#include <string>

#include "Platform/PlatTypes.h"

// The four result registers of the processor identification instruction.
struct PlatCpuidRegs {
  u32 eax, ebx, ecx, edx;
};
// Runs the identification leaf; false when the processor lacks it.
bool PlatCpuid(u32 leaf, PlatCpuidRegs* out);

// The processor's time-stamp counter (0 where there is none).
u64 PlatReadTimeStampCounter();

// Memory totals in bytes, 64-bit as the kernel reports them. "Page" is memory
// plus swap; "virtual" is the user address space of the process.
struct PlatMemoryStatus {
  u64 totalPhysical;
  u64 availablePhysical;
  u64 totalPage;
  u64 availablePage;
  u64 totalVirtual;
  u64 availableVirtual;
};
bool PlatGetMemoryStatus(PlatMemoryStatus* out);

// The kernel's name ("Linux") and version numbers from its release text.
struct PlatOsVersion {
  char name[64];
  u32 major;
  u32 minor;
  u32 build;
};
bool PlatGetOsVersion(PlatOsVersion* out);

// Processors the system has online (at least 1), and the mask of the first 64
// of them that this process may run on.
u32 PlatGetProcessorCount();
u64 PlatGetProcessorMask();

// The lowest and highest address a program may use.
void PlatGetAddressRange(const void** lowest, const void** highest);

// The parent of a process (0 when the process is not listed) and the full host
// path of its executable (empty when it cannot be read).
u32 PlatGetParentProcessId(u32 processId);
std::string PlatGetProcessPath(u32 processId);
