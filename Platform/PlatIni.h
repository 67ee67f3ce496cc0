// Reading INI files the way the Windows profile functions read them: sections
// and keys without case, values trimmed and unquoted, the first match wins.
#pragma once

#include <string>

#include "Platform/PlatTypes.h"

// The value of section/key in the INI file at hostPath, or defaultValue when the
// file, section or key is missing. Copies at most size - 1 characters and a
// terminator; returns the characters copied.
u32 PlatIniGetString(const char* section, const char* key, const char* defaultValue, char* out, u32 size,
                     const char* hostPath);

// The value read as a decimal integer (leading blanks and a sign allowed, reading
// stops at the first other character, no digits gives 0); defaultValue when the
// key is missing or its value is empty.
u32 PlatIniGetInt(const char* section, const char* key, int defaultValue, const char* hostPath);
