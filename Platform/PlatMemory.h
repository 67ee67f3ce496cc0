// Reading memory that may not be mapped, without faulting: for diagnostics
// that dump memory a caller names.
#pragma once

#include "Platform/PlatTypes.h"

// True when all size bytes at address can be read now.
bool PlatMemoryReadable(const void* address, std::size_t size);

// Copies size bytes from source; false (and nothing promised about dest) when
// any of them cannot be read.
bool PlatReadMemory(void* dest, const void* source, std::size_t size);
