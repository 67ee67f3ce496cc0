// Registry values under the maker's root (or the online service's): reads look
// in the current user's hive, then the machine's; writes go to one hive.
#include "Tessel/KReg.h"

#include <cstdlib>
#include <cstring>

#include "Platform/PlatError.h"
#include "Platform/PlatRegistry.h"
#include "Tessel/KErr.h"
#include "Tessel/KStr.h"
#include "Tessel/KBytes.h"

namespace {

constexpr u32 kKeySize = 260;
constexpr u32 kValueReadSize = 256;

const char* Root(u32 flags) {
  if (flags & KREG_FLAG_ABSOLUTE) return "";
  return (flags & KREG_FLAG_SERVICE_ROOT) ? "Software\\Gatherhall\\" : "Software\\Quarrow Entertainment\\";
}

// The full key, cut at 259 characters.
void FullKey(const char* key, u32 flags, char* out) {
  KStrCopy(out, Root(flags), kKeySize);
  KStrAppend(out, key, kKeySize);
}

bool Named(const char* key, const char* value) {
  if (key && *key && value && *value) return true;
  KErrSetLastError(PLAT_ERROR_INVALID_PARAMETER);
  return false;
}

bool BadParameter() {
  KErrSetLastError(PLAT_ERROR_INVALID_PARAMETER);
  return false;
}

// Reads with the caller's buffer size: the user hive first (unless machine
// only), then the machine hive (unless user only). A failure leaves the last
// attempt's error as the thread's system last error. A value that is there but
// too large for the buffer ends the read: the user's value hides the machine's.
bool Read(const char* key, const char* value, u32 flags, u32* type, void* data, u32* size) {
  char full[kKeySize];
  FullKey(key, flags, full);
  u32 err = PLAT_ERROR_CANTOPEN;
  const PlatHive hives[2] = {PLAT_HKEY_CURRENT_USER, PLAT_HKEY_LOCAL_MACHINE};
  const bool skip[2] = {(flags & KREG_FLAG_MACHINE_ONLY) != 0, (flags & KREG_FLAG_USER_ONLY) != 0};
  for (int i = 0; i < 2; ++i) {
    if (skip[i]) continue;
    PlatRegKey* k = nullptr;
    err = PlatRegOpenKey(hives[i], full, PLAT_KEY_READ, &k);
    if (err != PLAT_ERROR_SUCCESS) continue;
    u32 got = *size;
    err = PlatRegQueryValue(k, value, type, data, &got);
    PlatRegCloseKey(k);
    if (err == PLAT_ERROR_SUCCESS) {
      *size = got;
      return true;
    }
    if (err == PLAT_ERROR_MORE_DATA) break;
  }
  PlatSetLastError(err);
  return false;
}

bool Write(const char* key, const char* value, u32 flags, u32 type, const void* data, u32 size) {
  char full[kKeySize];
  FullKey(key, flags, full);
  PlatHive hive = (flags & KREG_FLAG_MACHINE_ONLY) ? PLAT_HKEY_LOCAL_MACHINE : PLAT_HKEY_CURRENT_USER;
  PlatRegKey* k = nullptr;
  u32 err = PlatRegCreateKey(hive, full, &k);
  if (err == PLAT_ERROR_SUCCESS) {
    err = PlatRegSetValue(k, value, type, data, size);
    if (err == PLAT_ERROR_SUCCESS && (flags & KREG_FLAG_FLUSH)) err = PlatRegFlushKey(k);
    PlatRegCloseKey(k);
  }
  if (err != PLAT_ERROR_SUCCESS) {
    PlatSetLastError(err);
    return false;
  }
  return true;
}

}  // namespace

BOOL KRegBuildKeyName(u32 flags, char* buffer, u32 size) {
  if (!buffer || !size) return BadParameter();
  KStrCopy(buffer, Root(flags), size);
  return 1;
}

BOOL KRegLoadValue(const char* key, const char* value, u32 flags, u32* out) {
  if (!Named(key, value)) return 0;
  if (!out) return BadParameter();
  u8 buf[kValueReadSize + 1];
  u32 type = 0, size = kValueReadSize;
  if (!Read(key, value, flags, &type, buf, &size)) return 0;
  if (type == PLAT_REG_SZ || type == PLAT_REG_EXPAND_SZ) {
    buf[size] = 0;
    // An unsigned C literal: 0x reads hexadecimal, a leading 0 octal.
    unsigned long long n = std::strtoull(reinterpret_cast<char*>(buf), nullptr, 0);
    *out = n > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<u32>(n);
  } else if (type == PLAT_REG_DWORD && size == 4) {
    *out = KLoad32(buf);
  }
  return 1;
}

BOOL KRegLoadString(const char* key, const char* value, u32 flags, char* buffer, u32 size) {
  if (!Named(key, value)) return 0;
  if (!buffer || !size) return BadParameter();
  u32 type = 0, got = size;
  if (!Read(key, value, flags, &type, buffer, &got)) return 0;
  if (type == PLAT_REG_SZ || type == PLAT_REG_EXPAND_SZ) {
    buffer[got < size - 1 ? got : size - 1] = 0;
  } else if (type == PLAT_REG_DWORD && got == 4) {
    KStrFormat(buffer, size, "%u", KLoad32(reinterpret_cast<const u8*>(buffer)));
  }
  return 1;
}

BOOL KRegLoadData(const char* key, const char* value, u32 flags, u32* type, void* data, u32 size, u32* sizeOut) {
  if (sizeOut) *sizeOut = 0;
  if (!Named(key, value)) return 0;
  if (!type || !data || !size) return BadParameter();
  u32 got = size;
  if (!Read(key, value, flags, type, data, &got)) return 0;
  if (sizeOut) *sizeOut = got;
  return 1;
}

BOOL KRegSaveValue(const char* key, const char* value, u32 flags, u32 number) {
  if (!Named(key, value)) return 0;
  u8 b[4] = {static_cast<u8>(number), static_cast<u8>(number >> 8), static_cast<u8>(number >> 16),
             static_cast<u8>(number >> 24)};
  return Write(key, value, flags, PLAT_REG_DWORD, b, 4) ? 1 : 0;
}

BOOL KRegSaveString(const char* key, const char* value, u32 flags, const char* text) {
  if (!Named(key, value)) return 0;
  if (!text) return BadParameter();
  return Write(key, value, flags, PLAT_REG_SZ, text, static_cast<u32>(std::strlen(text) + 1)) ? 1 : 0;
}

BOOL KRegSaveData(const char* key, const char* value, u32 flags, const void* data, u32 size) {
  if (!Named(key, value)) return 0;
  if (!data && size) return BadParameter();
  u32 type = (flags & KREG_FLAG_MULTI_SZ) ? PLAT_REG_MULTI_SZ : PLAT_REG_BINARY;
  return Write(key, value, flags, type, data, size) ? 1 : 0;
}

BOOL KRegDeleteValue(const char* key, const char* value, u32 flags) {
  if (!Named(key, value)) return 0;
  char full[kKeySize];
  FullKey(key, flags, full);
  u32 hiveFlags = flags & (KREG_FLAG_USER_ONLY | KREG_FLAG_MACHINE_ONLY);
  u32 errors[2] = {PLAT_ERROR_SUCCESS, PLAT_ERROR_SUCCESS};
  bool deleted = false;
  const PlatHive hives[2] = {PLAT_HKEY_CURRENT_USER, PLAT_HKEY_LOCAL_MACHINE};
  const bool use[2] = {hiveFlags != KREG_FLAG_MACHINE_ONLY, hiveFlags != KREG_FLAG_USER_ONLY};
  for (int i = 0; i < 2; ++i) {
    if (!use[i]) continue;
    PlatRegKey* k = nullptr;
    u32 err = PlatRegOpenKey(hives[i], full, PLAT_KEY_WRITE, &k);
    if (err == PLAT_ERROR_SUCCESS) {
      err = PlatRegDeleteValue(k, value);
      PlatRegCloseKey(k);
    }
    if (err == PLAT_ERROR_SUCCESS)
      deleted = true;
    else
      errors[i] = err;
  }
  if (deleted) return 1;
  PlatSetLastError(errors[0] != PLAT_ERROR_SUCCESS ? errors[0] : errors[1]);
  return 0;
}
