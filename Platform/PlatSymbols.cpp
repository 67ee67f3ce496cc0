/*
 * Looks up code addresses of the running process through elfutils' libdwfl. Opening a session
 * reports the modules mapped at that moment; each query then finds the module of its address
 * through ModuleOf and asks that module for its name, symbol, line or symbol table. Queries can
 * change the session, because a miss may report the modules again. They return false when nothing
 * is found and leave the output arguments untouched.
 */
#include "Platform/PlatSymbols.h"

#include <cxxabi.h>
#include <elfutils/libdwfl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "Platform/PlatTime.h"

struct PlatSymbolSession {
  Dwfl* dwfl = nullptr;
  // libdwfl keeps a pointer to these callbacks, and they point at debugPath, so both must stay in
  // place until dwfl_end.
  Dwfl_Callbacks callbacks{};
  char* debugPath = nullptr;
  u64 lastRefreshMs = 0;
};

namespace {

bool Report(PlatSymbolSession* s) {
  // The add form keeps the modules already reported; the plain begin would drop those not reported
  // again.
  dwfl_report_begin_add(s->dwfl);
  const int rc = dwfl_linux_proc_report(s->dwfl, getpid());
  dwfl_report_end(s->dwfl, nullptr, nullptr);
  // Stamped on failure too, so a failing report is not retried on every miss.
  s->lastRefreshMs = PlatMonotonicMs();
  return rc == 0;
}

// The module of an address; a miss reports the modules again (a library may
// have been loaded since), at most once a second.
Dwfl_Module* ModuleOf(PlatSymbolSession* s, u64 address) {
  if (!s || !s->dwfl || address == 0) return nullptr;
  Dwfl_Module* mod = dwfl_addrmodule(s->dwfl, address);
  // With the last report at 5000 ms, a miss at 5400 returns null at once, and one at 6000 reports
  // again.
  if (!mod && PlatMonotonicMs() - s->lastRefreshMs >= 1000) {
    Report(s);
    mod = dwfl_addrmodule(s->dwfl, address);
  }
  return mod;
}

std::string Demangle(const char* name) {
  int status = 0;
  char* plain = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  // A name that is not mangled, such as "main", fails to demangle and is returned as it stands.
  if (status != 0 || !plain) return std::string(name);
  std::string out(plain);
  std::free(plain);
  return out;
}

}  // namespace

PlatSymbolSession* PlatSymbolsOpen(const char* searchPath) {
  auto* s = new PlatSymbolSession;
  if (searchPath && *searchPath) s->debugPath = strdup(searchPath);
  s->callbacks.find_elf = dwfl_linux_proc_find_elf;
  s->callbacks.find_debuginfo = dwfl_standard_find_debuginfo;
  s->callbacks.section_address = nullptr;
  // libdwfl wants the address of a char pointer, hence the field's own address; null selects its
  // default path.
  s->callbacks.debuginfo_path = s->debugPath ? &s->debugPath : nullptr;
  s->dwfl = dwfl_begin(&s->callbacks);
  if (!s->dwfl || !Report(s)) {
    // Close copes with a half-built session, whose dwfl may still be null.
    PlatSymbolsClose(s);
    return nullptr;
  }
  return s;
}

void PlatSymbolsClose(PlatSymbolSession* s) {
  if (!s) return;
  // The session ends before the path and callbacks it refers to are freed.
  if (s->dwfl) dwfl_end(s->dwfl);
  std::free(s->debugPath);
  delete s;
}

bool PlatSymbolsModule(PlatSymbolSession* s, u64 address, std::string* path, u64* base) {
  Dwfl_Module* mod = ModuleOf(s, address);
  if (!mod) return false;
  Dwarf_Addr start = 0, end = 0;
  const char* name = dwfl_module_info(mod, nullptr, &start, &end, nullptr, nullptr, nullptr, nullptr);
  if (!name) return false;
  if (path) *path = name;
  if (base) *base = start;
  return true;
}

bool PlatSymbolsSymbol(PlatSymbolSession* s, u64 address, std::string* name, u64* displacement) {
  Dwfl_Module* mod = ModuleOf(s, address);
  if (!mod) return false;
  GElf_Off offset = 0;
  GElf_Sym sym;
  // The offset counts from the symbol's start: with a size of 0x40, offset 0x3F is accepted and
  // 0x50 refused. A symbol of size 0 states no extent, so it is accepted at any distance.
  const char* found = dwfl_module_addrinfo(mod, address, &offset, &sym, nullptr, nullptr, nullptr);
  if (!found || !*found) return false;
  // A symbol that does not reach the address is only the nearest name before
  // it, not the function that holds it.
  if (sym.st_size != 0 && offset >= sym.st_size) return false;
  if (name) *name = Demangle(found);
  if (displacement) *displacement = offset;
  return true;
}

bool PlatSymbolsLine(PlatSymbolSession* s, u64 address, std::string* file, u32* line) {
  Dwfl_Module* mod = ModuleOf(s, address);
  if (!mod) return false;
  Dwfl_Line* l = dwfl_module_getsrc(mod, address);
  if (!l) return false;
  Dwarf_Addr at = 0;
  int lineNo = 0;
  const char* src = dwfl_lineinfo(l, &at, &lineNo, nullptr, nullptr, nullptr);
  if (!src) return false;
  if (file) *file = src;
  if (line) *line = static_cast<u32>(lineNo < 0 ? 0 : lineNo);
  return true;
}

bool PlatSymbolsHasFullSymbols(PlatSymbolSession* s, u64 address) {
  Dwfl_Module* mod = ModuleOf(s, address);
  if (!mod) return false;
  GElf_Addr bias = 0;
  Elf* elf = dwfl_module_getelf(mod, &bias);
  if (!elf) return false;
  // Only SHT_SYMTAB counts; the exported names sit in a section of type SHT_DYNSYM. The load bias
  // is not needed, since only section types are read.
  for (Elf_Scn* scn = elf_nextscn(elf, nullptr); scn; scn = elf_nextscn(elf, scn)) {
    GElf_Shdr shdr;
    if (gelf_getshdr(scn, &shdr) && shdr.sh_type == SHT_SYMTAB) return true;
  }
  // The symbol table may live in a separate debug file.
  Dwarf_Addr dwBias = 0;
  return dwfl_module_getdwarf(mod, &dwBias) != nullptr;
}
