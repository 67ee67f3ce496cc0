/*
 * Resolves library names to tables of exports held in memory. A load asks the overrides first,
 * then the Glide module, then the registered tables, and the handle it returns is the table
 * itself. Both maps store bare pointers, so a table must outlive its entry and any handle to it.
 */
#include "Platform/PlatModule.h"

#include <strings.h>

#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include "Platform/PlatError.h"
#include "Platform/PlatGlide.h"

namespace {

// Module tables by lower-case name, for the overrides and the registered ones.
struct ModuleTables {
  std::mutex mutex;
  std::unordered_map<std::string, const PlatModuleTable*> tables;
};

// Allocated once and never deleted, so the tables stay usable while static objects are destroyed
// at exit.
ModuleTables& TheOverrides() {
  static ModuleTables* o = new ModuleTables;
  return *o;
}

// Folds only ASCII A-Z, whatever the locale: "Glide2X.DLL" becomes "glide2x.dll".
std::string Lower(const char* s) {
  std::string out;
  for (; *s; ++s) out.push_back(static_cast<char>(*s >= 'A' && *s <= 'Z' ? *s - 'A' + 'a' : *s));
  return out;
}

ModuleTables& TheRegistered() {
  static ModuleTables* r = new ModuleTables;
  return *r;
}

// The fixed modules are compared first, so registering a table under one of their names does not
// replace it.
const PlatModuleTable* BuiltIn(const char* name) {
  const PlatModuleTable* tables[] = {PlatGlideModule()};
  for (const PlatModuleTable* t : tables)
    if (strcasecmp(t->name, name) == 0) return t;
  ModuleTables& r = TheRegistered();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.tables.find(Lower(name));
  return it != r.tables.end() ? it->second : nullptr;
}

}  // namespace

PlatModuleHandle PlatModuleLoad(const char* name) {
  if (!name || !*name) {
    PlatSetLastError(PLAT_ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  {
    // The block ends the override lock before BuiltIn takes the other one, so the two are never
    // held together.
    ModuleTables& o = TheOverrides();
    std::lock_guard<std::mutex> lock(o.mutex);
    auto it = o.tables.find(Lower(name));
    if (it != o.tables.end()) {
      // A hiding entry ends the search here, without falling back to BuiltIn.
      if (!it->second->name) {
        PlatSetLastError(PLAT_ERROR_MOD_NOT_FOUND);
        return nullptr;
      }
      return it->second;
    }
  }
  if (const PlatModuleTable* t = BuiltIn(name)) return t;
  PlatSetLastError(PLAT_ERROR_MOD_NOT_FOUND);
  return nullptr;
}

void* PlatModuleSymbol(PlatModuleHandle module, const char* name) {
  if (module && name)
    for (u32 i = 0; i < module->count; ++i)
      if (std::strcmp(module->exports[i].name, name) == 0) return module->exports[i].address;
  PlatSetLastError(PLAT_ERROR_PROC_NOT_FOUND);
  return nullptr;
}

// Nothing is counted or released, so a handle still works after this call.
bool PlatModuleFree(PlatModuleHandle module) { return module != nullptr; }

void PlatModuleRegister(const PlatModuleTable* table) {
  if (!table || !table->name) return;
  ModuleTables& r = TheRegistered();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.tables[Lower(table->name)] = table;
}

void PlatModuleOverride(const char* name, const PlatModuleTable* table) {
  ModuleTables& o = TheOverrides();
  std::lock_guard<std::mutex> lock(o.mutex);
  if (table)
    o.tables[Lower(name)] = table;
  else
    o.tables.erase(Lower(name));
}
