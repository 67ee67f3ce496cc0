// Resources of the program's own module, looked up by type and name as the
// resource functions of the original platform do. Nothing is built in: a
// module (or a test) adds what it carries.
#pragma once

#include "Platform/PlatTypes.h"

// Adds (or replaces) a resource; the bytes are copied.
void PlatResourceAdd(const char* type, const char* name, const void* data, u32 size);
void PlatResourceRemove(const char* type, const char* name);
// Finds a resource; type and name are compared without case. The bytes stay
// valid until the resource is removed or replaced. False (last error 1813)
// when there is none.
bool PlatResourceFind(const char* type, const char* name, const void** data, u32* size);

inline constexpr u32 PLAT_ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;
