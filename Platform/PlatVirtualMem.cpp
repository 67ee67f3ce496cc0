/*
 * Reserves address space with mmap and then works on its pages: a new reservation is inaccessible,
 * committing opens pages with mprotect, decommitting drops their contents and closes them again,
 * and releasing unmaps the range. No record of reservations is kept, so the caller passes address
 * and size to each step. Failing calls set the layer's last error.
 */
#include "Platform/PlatVirtualMem.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "Platform/PlatError.h"

u32 PlatPageSize() {
  static const u32 size = [] {
    long p = sysconf(_SC_PAGESIZE);
    u32 v = p > 0 ? static_cast<u32>(p) : 4096;
    u32 pow2 = 1;
    while (pow2 < v) pow2 <<= 1;
    return pow2;
  }();
  return size;
}

void* PlatVmReserve(std::size_t size, std::size_t alignment) {
  if (size == 0) {
    PlatSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::size_t page = PlatPageSize();
  if (alignment < page) alignment = page;
  // mmap promises page alignment alone, so a larger span is mapped and cut to fit: with start
  // 0x11000, size 0x2000 and alignment 0x10000, aligned is 0x20000, head 0xF000 and tail 0x1000.
  std::size_t span = size + (alignment > page ? alignment : 0);
  void* base = mmap(nullptr, span, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (base == MAP_FAILED) {
    PlatSetLastError(PLAT_ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (alignment <= page) return base;
  auto start = reinterpret_cast<std::uintptr_t>(base);
  std::uintptr_t aligned = (start + alignment - 1) & ~(static_cast<std::uintptr_t>(alignment) - 1);
  std::size_t head = aligned - start;
  std::size_t tail = span - head - size;
  if (head) munmap(base, head);
  if (tail) munmap(reinterpret_cast<void*>(aligned + size), tail);
  return reinterpret_cast<void*>(aligned);
}

bool PlatVmCommit(void* address, std::size_t size, u32 protection) {
  // Values other than the two named here give read and write access.
  int prot = protection == PLAT_PAGE_NOACCESS ? PROT_NONE
             : protection == PLAT_PAGE_EXECUTE_READWRITE ? (PROT_READ | PROT_WRITE | PROT_EXEC)
                                                         : (PROT_READ | PROT_WRITE);
  if (mprotect(address, size, prot) != 0) {
    PlatSetLastError(PLAT_ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  return true;
}

bool PlatVmDecommit(void* address, std::size_t size) {
  if (madvise(address, size, MADV_DONTNEED) != 0 || mprotect(address, size, PROT_NONE) != 0) {
    PlatSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return false;
  }
  return true;
}

bool PlatVmRelease(void* address, std::size_t size) {
  if (munmap(address, size) != 0) {
    PlatSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return false;
  }
  return true;
}
