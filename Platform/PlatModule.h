// Libraries a Part loads by name are built-in modules of the layer: a name
// with a table of exported symbols. Loading a name that no module has gives
// nothing (last error 126), as a missing library does; a symbol the module
// lacks gives null (last error 127).
#pragma once

#include "Platform/PlatTypes.h"

inline constexpr u32 PLAT_ERROR_MOD_NOT_FOUND = 126;
inline constexpr u32 PLAT_ERROR_PROC_NOT_FOUND = 127;

struct PlatModuleExport {
  const char* name;
  void* address;
};

struct PlatModuleTable {
  const char* name;  // matched without regard to case, as library names are
  const PlatModuleExport* exports;
  u32 count;
};

using PlatModuleHandle = const PlatModuleTable*;

// The module of the name, or null.
PlatModuleHandle PlatModuleLoad(const char* name);
// The address of an export, or null.
void* PlatModuleSymbol(PlatModuleHandle module, const char* name);
// Releases a loaded module; false for null.
bool PlatModuleFree(PlatModuleHandle module);

// Adds a built-in module of a library outside the layer (a program calls
// this once at start, before loading the name); a second table of the same
// name replaces the first.
void PlatModuleRegister(const PlatModuleTable* table);

// Test seam: a table that stands for the module of the name before the
// built-in ones until it is removed (null table removes it); a table with a
// null name hides the module, which then loads nothing.
void PlatModuleOverride(const char* name, const PlatModuleTable* table);
