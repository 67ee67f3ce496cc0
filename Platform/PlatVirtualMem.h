// Address-space reservation and page commitment.
#pragma once

#include "Platform/PlatTypes.h"

enum : u32 {
  PLAT_PAGE_NOACCESS = 0,
  PLAT_PAGE_READWRITE = 1,
  PLAT_PAGE_EXECUTE_READWRITE = 2,
};

// The system page size (a power of two).
u32 PlatPageSize();

// Reserves size bytes of inaccessible address space aligned to alignment (a
// power of two, at least the page size); null on failure.
void* PlatVmReserve(std::size_t size, std::size_t alignment = 0);
// Makes pages inside a reservation usable (or inaccessible with PLAT_PAGE_NOACCESS).
bool PlatVmCommit(void* address, std::size_t size, u32 protection = PLAT_PAGE_READWRITE);
// Gives the pages' memory back; the range stays reserved and reads as zero once committed again.
bool PlatVmDecommit(void* address, std::size_t size);
// Releases a whole reservation made by PlatVmReserve.
bool PlatVmRelease(void* address, std::size_t size);
