// Interim registry values over the platform store: only the number and string
// forms start-up needs, current user first, then the machine.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Platform/PlatError.h"
#include "Platform/PlatRegistry.h"
#include "Tessel/KReg.h"

namespace {
std::string FullKey(const char* key, u32 flags) {
  if (flags & KREG_FLAG_ABSOLUTE) return key;
  return std::string((flags & KREG_FLAG_SERVICE_ROOT) ? "Software\\Gatherhall\\" : "Software\\Quarrow Entertainment\\") + key;
}

bool Read(const char* key, const char* value, u32 flags, u32* type, void* data, u32* size) {
  PlatHive order[2] = {PLAT_HKEY_CURRENT_USER, PLAT_HKEY_LOCAL_MACHINE};
  bool skip[2] = {(flags & KREG_FLAG_MACHINE_ONLY) != 0, (flags & KREG_FLAG_USER_ONLY) != 0};
  u32 err = PLAT_ERROR_CANTOPEN;
  for (int i = 0; i < 2; ++i) {
    if (skip[i]) continue;
    PlatRegKey* k = nullptr;
    err = PlatRegOpenKey(order[i], FullKey(key, flags).c_str(), PLAT_KEY_READ, &k);
    if (err != PLAT_ERROR_SUCCESS) continue;
    u32 sz = *size;
    err = PlatRegQueryValue(k, value, type, data, &sz);
    PlatRegCloseKey(k);
    if (err == PLAT_ERROR_SUCCESS) {
      *size = sz;
      return true;
    }
  }
  PlatSetLastError(err);
  return false;
}

bool Write(const char* key, const char* value, u32 flags, u32 type, const void* data, u32 size) {
  PlatHive hive = (flags & KREG_FLAG_MACHINE_ONLY) ? PLAT_HKEY_LOCAL_MACHINE : PLAT_HKEY_CURRENT_USER;
  PlatRegKey* k = nullptr;
  u32 err = PlatRegCreateKey(hive, FullKey(key, flags).c_str(), &k);
  if (err == PLAT_ERROR_SUCCESS) {
    err = PlatRegSetValue(k, value, type, data, size);
    PlatRegCloseKey(k);
  }
  if (err != PLAT_ERROR_SUCCESS) {
    PlatSetLastError(err);
    return false;
  }
  return true;
}

bool BadArgs(const char* key, const char* value) {
  if (key && *key && value && *value) return false;
  PlatSetLastError(PLAT_ERROR_INVALID_PARAMETER);
  return true;
}
}  // namespace

BOOL KRegLoadValue(const char* key, const char* value, u32 flags, u32* out) {
  if (BadArgs(key, value) || !out) return 0;
  u8 buf[256];
  u32 type = 0, size = sizeof(buf);
  if (!Read(key, value, flags, &type, buf, &size)) return 0;
  if (type == PLAT_REG_DWORD && size == 4)
    *out = buf[0] | (buf[1] << 8) | (buf[2] << 16) | (static_cast<u32>(buf[3]) << 24);
  else if (type == PLAT_REG_SZ) {
    std::string s(reinterpret_cast<char*>(buf), size);
    *out = static_cast<u32>(std::strtoul(s.c_str(), nullptr, 0));
  }
  return 1;
}

BOOL KRegLoadString(const char* key, const char* value, u32 flags, char* buffer, u32 size) {
  if (BadArgs(key, value) || !buffer || !size) return 0;
  u32 type = 0, got = size;
  if (!Read(key, value, flags, &type, buffer, &got)) return 0;
  if (type == PLAT_REG_DWORD && got == 4) {
    u8* b = reinterpret_cast<u8*>(buffer);
    u32 n = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<u32>(b[3]) << 24);
    std::snprintf(buffer, size, "%u", n);
  } else if (type == PLAT_REG_SZ) {
    buffer[got < size - 1 ? got : size - 1] = 0;
  }
  return 1;
}

BOOL KRegSaveValue(const char* key, const char* value, u32 flags, u32 number) {
  if (BadArgs(key, value)) return 0;
  u8 b[4] = {static_cast<u8>(number), static_cast<u8>(number >> 8), static_cast<u8>(number >> 16),
             static_cast<u8>(number >> 24)};
  return Write(key, value, flags, PLAT_REG_DWORD, b, 4) ? 1 : 0;
}

BOOL KRegSaveString(const char* key, const char* value, u32 flags, const char* text) {
  if (BadArgs(key, value) || !text) return 0;
  return Write(key, value, flags, PLAT_REG_SZ, text, static_cast<u32>(std::strlen(text) + 1)) ? 1 : 0;
}
