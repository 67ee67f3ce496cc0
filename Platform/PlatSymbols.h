// Symbols of the running process: the module, function and source line of a
// code address, read from the programs' and libraries' own debug information.
#pragma once

#include <string>

#include "Platform/PlatTypes.h"

// One symbol session over the modules of this process. Not thread-safe: each
// user keeps its own session or a lock around one.
struct PlatSymbolSession;

// Opens a session over the modules loaded now (more are picked up when an
// address misses). The search path lists extra folders for separate debug
// files, separated by ":"; null uses the system's. Null on failure.
PlatSymbolSession* PlatSymbolsOpen(const char* searchPath);
void PlatSymbolsClose(PlatSymbolSession* session);

// The file of the module holding the address and its load address.
bool PlatSymbolsModule(PlatSymbolSession* session, u64 address, std::string* path, u64* base);
// The function that holds the address (demangled) and the distance from its start.
bool PlatSymbolsSymbol(PlatSymbolSession* session, u64 address, std::string* name, u64* displacement);
// The source file and line of the address, when the module has line information.
bool PlatSymbolsLine(PlatSymbolSession* session, u64 address, std::string* file, u32* line);
// Whether the module holding the address carries a full symbol table (not only
// the exported names).
bool PlatSymbolsHasFullSymbols(PlatSymbolSession* session, u64 address);
