// Fixed-width names used across the whole program.
#pragma once

#include <cstddef>
#include <cstdint>

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
using i8 = std::int8_t;
using i16 = std::int16_t;
using i32 = std::int32_t;
using i64 = std::int64_t;

// Windows-style truth value: nonzero is true. Kept because many results are
// documented as 0/1 words rather than bool.
using BOOL = int;

// Wait without limit.
inline constexpr u32 PLAT_INFINITE = 0xFFFFFFFFu;

// Longest game or host path, including the terminator.
inline constexpr std::size_t PLAT_MAX_PATH = 260;
