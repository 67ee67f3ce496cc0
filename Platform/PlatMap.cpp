/*
 * Maps a whole open file into memory for reading and keeps the address and length together in a
 * heap object. The caller owns that object until PlatFileUnmap releases both.
 */
#include "Platform/PlatMap.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include "Platform/PlatError.h"

struct PlatFileMapping {
  void* data;
  u64 size;
};

PlatFileMapping* PlatFileMapReadOnly(PlatFile* file) {
  if (!file) {
    PlatSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The size is taken once, here; later growth of the file does not show in the view.
  struct stat st;
  if (fstat(PlatFileDescriptor(file), &st) != 0) {
    PlatSetLastErrorFromErrno();
    return nullptr;
  }
  u64 size = static_cast<u64>(st.st_size);
  void* data = nullptr;
  // mmap refuses a length of 0, so an empty file keeps null data, which PlatFileUnmap then skips.
  if (size) {
    data = mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_SHARED, PlatFileDescriptor(file), 0);
    if (data == MAP_FAILED) {
      PlatSetLastErrorFromErrno();
      return nullptr;
    }
  }
  return new PlatFileMapping{data, size};
}

const u8* PlatFileMappingData(const PlatFileMapping* mapping) {
  return mapping ? static_cast<const u8*>(mapping->data) : nullptr;
}

u64 PlatFileMappingSize(const PlatFileMapping* mapping) { return mapping ? mapping->size : 0; }

void PlatFileUnmap(PlatFileMapping* mapping) {
  if (!mapping) return;
  if (mapping->data) munmap(mapping->data, static_cast<std::size_t>(mapping->size));
  delete mapping;
}
