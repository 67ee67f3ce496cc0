// Memory routines over the C library's; no parameter checks. A count of 0
// touches nothing, so empty ranges may come with null pointers.
#include <cstring>

#include "Tessel/KMem.h"

void KMemCopy(void* dest, const void* src, u32 count) {
  if (count) std::memcpy(dest, src, count);
}
void KMemMove(void* dest, const void* src, u32 count) {
  if (count) std::memmove(dest, src, count);
}
void KMemFill(void* dest, u32 count, u8 value) {
  if (count) std::memset(dest, value, count);
}
void KMemZero(void* dest, u32 count) {
  if (count) std::memset(dest, 0, count);
}

int KMemCompare(const void* a, const void* b, u32 count) {
  if (!count) return 0;
  int r = std::memcmp(a, b, count);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}
