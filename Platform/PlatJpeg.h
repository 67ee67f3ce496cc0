// JPEG files of 8-bit RGB pixels: the game's screenshots, and reading them
// back for checks. Errors of the JPEG library are caught: a bad or unwritable
// file fails the call, never the program.
#pragma once

#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

// Writes width x height pixels of 3 bytes (red, green, blue), rows from the
// top, each row starting pitch bytes after the last, as a baseline JPEG of the
// quality (1-100). The error text says why a write failed (may be null); a
// failed write leaves no file.
bool PlatWriteJpeg(const char* hostPath, const u8* rgb, u32 width, u32 height, u32 pitch, int quality,
                   std::string* error = nullptr);
// Reads a JPEG as 8-bit RGB, rows of exactly 3 x width bytes.
bool PlatReadJpeg(const char* hostPath, std::vector<u8>* rgb, u32* width, u32* height, std::string* error = nullptr);
