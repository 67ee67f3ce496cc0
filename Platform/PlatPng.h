// PNG files of 8-bit RGB pixels, for captured frames and golden images (the
// game's own screenshots are JPEG). Errors of the PNG library are caught: a
// bad or unreadable file fails the call, never the program.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

// Writes width x height pixels of 3 bytes (red, green, blue), rows from the
// top, each row starting pitch bytes after the last.
bool PlatWritePng(const char* hostPath, const u8* rgb, u32 width, u32 height, u32 pitch);

// Reads any PNG as 8-bit RGB (palette, grey and 16-bit images are converted,
// alpha dropped), rows of exactly 3 x width bytes. The error text says why a
// read failed (may be null).
bool PlatReadPng(const char* hostPath, std::vector<u8>* rgb, u32* width, u32* height, std::string* error = nullptr);
bool PlatReadPngMemory(const u8* data, std::size_t size, std::vector<u8>* rgb, u32* width, u32* height,
                       std::string* error = nullptr);

// The largest side and pixel count a read accepts.
inline constexpr u32 PLAT_PNG_MAX_SIDE = 16384;
inline constexpr u64 PLAT_PNG_MAX_PIXELS = 1ull << 25;
