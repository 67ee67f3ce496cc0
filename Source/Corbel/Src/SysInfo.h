// What the base library knows about the machine: the system-information
// record, the header that opens each run in the default log, and two process
// queries of the crash report.
#pragma once

#include "Platform/PlatTypes.h"

// The system's processor and address-space facts, field for field as the
// Windows system query gives them.
struct SysSystemInfo {
  u16 processorArchitecture;  // 9: x86-64
  u32 pageSize;
  const void* minimumApplicationAddress;
  const void* maximumApplicationAddress;
  u64 activeProcessorMask;
  u32 numberOfProcessors;
  u32 processorType;          // 8664: x86-64
  u32 allocationGranularity;
  u16 processorLevel;         // the processor family
  u16 processorRevision;      // model << 8 | stepping
};

// Filled once by SysFillSystemInfo.
struct SysInfoRecord {
  u32 valid;
  // 0 not the NT family; 1 NT before version 5; from version 5: 2 for minor 0,
  // 3 for minor 1, 4 for minor 2 or more.
  u32 osKind;
  float osVersion;
  // Clamped to 0xFFFFFFFF: budgets taken from it never wrap on large machines.
  u32 totalPhysicalMemory;
  // The exact total, for the log.
  u64 totalPhysicalBytes;
  SysSystemInfo systemInfo;
};

void SysFillSystemInfo();
// The record, or null until it is filled.
const SysInfoRecord* SysGetSystemInfo();

// The kind and version number of a system version (the record's rules).
u32 SysOsKindFromVersion(bool isNt, u32 major, u32 minor);
float SysOsVersionNumber(u32 major, u32 minor);

// The system is of the NT family (the Linux kernel counts as one).
bool SysIsWindowsNT();
// Always false.
bool SysUseLowResolution();

// The header of a run in the default log.
void LogWriteHeader();

// The parent of a process (0 when not found) and the path of its program.
u32 SysGetParentProcessId(u32 processId);
bool SysGetProcessPath(u32 processId, char* out, u32 size);
