// The registry store: two hives (current user, local machine), each one text
// file of "[key path]" sections and "name=type:value" lines. Every write is
// atomic (temporary file and rename) under an advisory lock, so two processes
// never tear a store. Results are Windows error numbers (0 = success).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

enum PlatHive { PLAT_HKEY_CURRENT_USER = 0, PLAT_HKEY_LOCAL_MACHINE = 1 };

// Value types with their Windows numbers.
enum : u32 {
  PLAT_REG_NONE = 0,
  PLAT_REG_SZ = 1,
  PLAT_REG_EXPAND_SZ = 2,
  PLAT_REG_BINARY = 3,
  PLAT_REG_DWORD = 4,
  PLAT_REG_MULTI_SZ = 7,
  PLAT_REG_QWORD = 11,
};

// Access asked for when a key is opened.
enum : u32 {
  PLAT_KEY_READ = 0x1,
  PLAT_KEY_WRITE = 0x2,
};

struct PlatRegKey;

// Opens an existing key (2 when it does not exist). Key paths use "\" and are
// compared without case; leading and trailing "\" are ignored.
u32 PlatRegOpenKey(PlatHive hive, const char* subKey, u32 access, PlatRegKey** out);
// Opens a key, creating it when missing.
u32 PlatRegCreateKey(PlatHive hive, const char* subKey, PlatRegKey** out);
void PlatRegCloseKey(PlatRegKey* key);

// Reads a value. With data null only *size is set. A buffer too small gives 234
// with *size set to the bytes needed. type may be null. A missing value gives 2.
u32 PlatRegQueryValue(PlatRegKey* key, const char* name, u32* type, void* data, u32* size);
u32 PlatRegSetValue(PlatRegKey* key, const char* name, u32 type, const void* data, u32 size);
u32 PlatRegDeleteValue(PlatRegKey* key, const char* name);
// Values in the order they were first written; 259 after the last.
// *nameSize is in/out (characters with the terminator / characters without it).
u32 PlatRegEnumValue(PlatRegKey* key, u32 index, char* name, u32* nameSize, u32* type, void* data,
                     u32* dataSize);
// Deletes a key with its values; a key that still has subkeys is refused (5).
u32 PlatRegDeleteKey(PlatHive hive, const char* subKey);
u32 PlatRegFlushKey(PlatRegKey* key);

// The file of a hive (for tests and the settings tools).
std::string PlatRegGetStorePath(PlatHive hive);
// Drops the cached contents, so the next call reads the files again (and looks
// for stale temporaries of the stores again).
void PlatRegResetCache();

// The store file's text form, for tools and the fuzz target. A key without
// values stands as one entry with isValue false; keys come in the order of
// their folded paths, the values of a key in the order they were first named.
struct PlatRegStoreValue {
  std::string key;
  std::string name;
  u32 type = PLAT_REG_NONE;
  std::vector<u8> data;
  bool isValue = true;
};
// Reads a store file's bytes; lines that cannot be read are skipped.
void PlatRegParseStore(const void* bytes, std::size_t size, std::vector<PlatRegStoreValue>* out);
// The text the store writes for the values.
std::string PlatRegFormatStore(const std::vector<PlatRegStoreValue>& values);

// False until the store's own static state is constructed (and again once it is
// destroyed at exit): code that runs during static start-up checks it before
// reading the store.
bool PlatRegistryReady();
// Calls fn once the store is ready: at once when it already is, otherwise right
// after its static state is constructed (outside any store call). One callback.
void PlatRegistryWhenReady(void (*fn)());
// The modules the store stands on report their static state here.
enum : unsigned { PLAT_REGISTRY_PART_STORE = 1, PLAT_REGISTRY_PART_FOLDERS = 2 };
void PlatRegistryNotePart(unsigned part, bool constructed);
