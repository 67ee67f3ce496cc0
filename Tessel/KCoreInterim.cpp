// Interim allocator, strings and error display over the C library, until the
// core heaps and the error layer exist. Only the behaviour callers rely on:
// bounded strings, zeroed blocks, fatal exhaustion, a last error.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Platform/PlatError.h"
#include "Tessel/KErr.h"
#include "Tessel/KMem.h"
#include "Tessel/KStr.h"

namespace {
// The alignment pads this header to 16 bytes, so the block that follows it starts on the same
// alignment as the header itself.
struct alignas(16) Header {
  u32 size;
  u32 magic;
};
constexpr u32 kMagic = 0x6F6D6F6D;

Header* HeaderOf(void* p) { return reinterpret_cast<Header*>(static_cast<char*>(p) - sizeof(Header)); }
}  // namespace

// Returns a pointer just past the header. Exhaustion ends the process, so a caller gets no null
// back, and a size of 0 still yields a pointer that KMemFree accepts.
void* KMemAlloc(u32 size, const char* name, i32 line, u32 flags) {
  auto* h = static_cast<Header*>(std::malloc(sizeof(Header) + size));
  if (!h) {
    std::fprintf(stderr, "out of memory: %s(%d)\n", name ? name : "", line);
    std::exit(1);
  }
  h->size = size;
  h->magic = kMagic;
  void* p = h + 1;
  if (flags & KMEM_FLAG_ZERO) std::memset(p, 0, size);
  return p;
}

BOOL KMemFree(void* ptr, const char*, i32, u32) {
  if (!ptr || HeaderOf(ptr)->magic != kMagic) {
    KErrSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return 0;
  }
  HeaderOf(ptr)->magic = 0;
  std::free(HeaderOf(ptr));
  return 1;
}

// Moves by allocating, copying and freeing. A null or unmarked pointer gets a fresh block instead.
// Growing 16 bytes to 24 with KMEM_FLAG_ZERO copies 16 and clears the last 8.
void* KMemReAlloc(void* ptr, u32 size, const char* name, i32 line, u32 flags) {
  if (!ptr || HeaderOf(ptr)->magic != kMagic) return KMemAlloc(size, name, line, flags);
  // An in-place request succeeds up to the recorded size, which stays as it was; a larger one
  // returns null and leaves the block alone.
  if (flags & KMEM_FLAG_NO_MOVE) return size <= HeaderOf(ptr)->size ? ptr : nullptr;
  u32 old = HeaderOf(ptr)->size;
  void* n = KMemAlloc(size, name, line, 0);
  std::memcpy(n, ptr, old < size ? old : size);
  if ((flags & KMEM_FLAG_ZERO) && size > old) std::memset(static_cast<char*>(n) + old, 0, size - old);
  KMemFree(ptr, name, line, 0);
  return n;
}

i32 KMemGetSize(void* ptr, const char*, i32) {
  if (!ptr || HeaderOf(ptr)->magic != kMagic) return -1;
  return static_cast<i32>(HeaderOf(ptr)->size);
}

void KMemCopy(void* dest, const void* src, u32 count) { std::memcpy(dest, src, count); }
void KMemMove(void* dest, const void* src, u32 count) { std::memmove(dest, src, count); }
void KMemFill(void* dest, u32 count, u8 value) { std::memset(dest, value, count); }
void KMemZero(void* dest, u32 count) { std::memset(dest, 0, count); }

u32 KStrLength(const char* text) {
  if (!text) {
    KErrSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return 0;
  }
  return static_cast<u32>(std::strlen(text));
}

// Copies at most size - 1 characters and then terminates: "abcdef" into a size of 4 stores "abc"
// and returns 3.
u32 KStrCopy(char* dest, const char* src, u32 size) {
  if (!dest || !src) {
    KErrSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (size == 0) return 0;
  u32 n = 0;
  while (n + 1 < size && src[n]) {
    dest[n] = src[n];
    ++n;
  }
  dest[n] = 0;
  return n;
}

u32 KStrAppend(char* dest, const char* src, u32 size) {
  if (!dest || !src) {
    KErrSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (size == 0) return 0;
  // Forces a terminator into the last byte so that strlen stays inside dest. With size 8, "abc"
  // plus "defghij" copies 4 characters and returns 7.
  if (size != KSTR_UNBOUNDED) dest[size - 1] = 0;
  u32 n = static_cast<u32>(std::strlen(dest));
  return n + KStrCopy(dest + n, src, size - n);
}

u32 KStrFormatV(char* dest, u32 size, const char* format, va_list args) {
  if (!dest || !format) {
    KErrSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (size == 0) return 0;
  int n = std::vsnprintf(dest, size == KSTR_UNBOUNDED ? static_cast<std::size_t>(-1) / 2 : size, format, args);
  if (n < 0) {
    dest[0] = 0;
    return 0;
  }
  // vsnprintf reports the untruncated length: 12 characters for a size of 8 store 7, and 7 is
  // returned.
  return static_cast<u32>(n) < size ? static_cast<u32>(n) : size - 1;
}

u32 KStrFormat(char* dest, u32 size, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  u32 n = KStrFormatV(dest, size, format, ap);
  va_end(ap);
  return n;
}

namespace {
u32 gLastError = 0;
}

void KErrSetLastError(u32 code) {
  gLastError = code;
  PlatSetLastError(code);
}

u32 KErrGetLastError() { return gLastError; }
