// Registry values under the maker's root: current user first, then the machine.
#pragma once

#include "Platform/PlatTypes.h"

enum : u32 {
  KREG_FLAG_USER_ONLY = 0x01,     // reads and deletes use only the current user's hive
  KREG_FLAG_SERVICE_ROOT = 0x02,  // the online service's root instead of the maker's
  KREG_FLAG_MACHINE_ONLY = 0x04,  // reads, deletes and writes use the machine hive
  KREG_FLAG_FLUSH = 0x08,         // flush the key after a write
  KREG_FLAG_ABSOLUTE = 0x10,      // no root is prefixed
  KREG_FLAG_MULTI_SZ = 0x80,      // KRegSaveData: a multi-string value instead of binary
};

BOOL KRegBuildKeyName(u32 flags, char* buffer, u32 size);
BOOL KRegLoadValue(const char* key, const char* value, u32 flags, u32* out);
BOOL KRegLoadString(const char* key, const char* value, u32 flags, char* buffer, u32 size);
BOOL KRegLoadData(const char* key, const char* value, u32 flags, u32* type, void* data, u32 size, u32* sizeOut);
BOOL KRegSaveValue(const char* key, const char* value, u32 flags, u32 number);
BOOL KRegSaveString(const char* key, const char* value, u32 flags, const char* text);
BOOL KRegSaveData(const char* key, const char* value, u32 flags, const void* data, u32 size);
BOOL KRegDeleteValue(const char* key, const char* value, u32 flags);
