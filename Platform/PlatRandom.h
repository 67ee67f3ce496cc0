// Random bytes from the system's entropy source (for key generation).
#pragma once

#include <cstddef>

#include "Platform/PlatTypes.h"

// Fills the buffer; false with the last error set when the source fails.
bool PlatRandomBytes(void* buffer, std::size_t size);
