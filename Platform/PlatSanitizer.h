// Which sanitizer runtime the build runs under: gcc defines
// __SANITIZE_ADDRESS__ and __SANITIZE_THREAD__, clang answers __has_feature
// instead, so both compilers' builds see their sanitizer.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define PLAT_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLAT_ASAN 1
#endif
#endif

#if defined(__SANITIZE_THREAD__)
#define PLAT_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PLAT_TSAN 1
#endif
#endif
