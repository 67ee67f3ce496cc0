// The global operator new and delete over the core heaps. Definitions, not
// declarations: a program includes this exactly once (the core library does,
// outside the sanitizer builds).
#pragma once

#include <cstddef>
#include <new>

#include "Tessel/KMem.h"

void* operator new(std::size_t n) { return KMemOperatorNew(n); }
void* operator new[](std::size_t n) { return KMemOperatorNew(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return KMemOperatorNew(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return KMemOperatorNew(n); }
void* operator new(std::size_t n, std::align_val_t a) { return KMemOperatorNewAligned(n, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t n, std::align_val_t a) {
  return KMemOperatorNewAligned(n, static_cast<std::size_t>(a));
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return KMemOperatorNewAligned(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return KMemOperatorNewAligned(n, static_cast<std::size_t>(a));
}

void operator delete(void* p) noexcept { KMemOperatorDelete(p); }
void operator delete[](void* p) noexcept { KMemOperatorDelete(p); }
void operator delete(void* p, std::size_t) noexcept { KMemOperatorDelete(p); }
void operator delete[](void* p, std::size_t) noexcept { KMemOperatorDelete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { KMemOperatorDelete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { KMemOperatorDelete(p); }
void operator delete(void* p, std::align_val_t) noexcept { KMemOperatorDelete(p); }
void operator delete[](void* p, std::align_val_t) noexcept { KMemOperatorDelete(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { KMemOperatorDelete(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { KMemOperatorDelete(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { KMemOperatorDelete(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { KMemOperatorDelete(p); }
