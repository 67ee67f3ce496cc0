/*
 * Publishes string packing, IFF record and socket functions as one table of ordinal names and
 * addresses, which registration hands to the platform's module loader.
 */
#include "Corbel/Extras/CorbelModule.h"

#include "Corbel/Src/BitManip/StringPack.h"
#include "Corbel/Src/IFF/Iff.h"
#include "Corbel/Src/Socket.h"

namespace {

// Erases the signature so that unlike functions fit one table; a caller must cast back to the
// exact type.
template <typename F>
void* Address(F* f) {
  return reinterpret_cast<void*>(f);
}

const PlatModuleExport kExports[] = {
    {"#10102", Address(&StringPackCreate)}, {"#10103", Address(&StringPackEncode)},
    {"#10104", Address(&StringPackDecode)}, {"#10105", Address(&StringHash16)},
    {"#10193", Address(&IffCreateRecord)},  {"#10195", Address(&IffFreeRecord)},
    {"#10196", Address(&IffAddEntry)},      {"#10197", Address(&IffAddNamedEntry)},
    {"#10198", Address(&IffFindEntry)},     {"#10199", Address(&IffFindNamedEntry)},
    {"#10194", Address(&IffWriteRecord)},   {"#10192", Address(&IffReadRecord)},
    {"#10212", Address(&SockCloseSocket)},  {"#10000", Address(&CorbelModuleSockStartup)},
    {"#10001", Address(&CorbelModuleSockCleanup)},
};

// The count comes from the array, so a new export needs just its row.
const PlatModuleTable kTable = {"Corbel", kExports, sizeof(kExports) / sizeof(kExports[0])};

}  // namespace

i32 CorbelModuleSockStartup() {
  SockStartup();
  return 1;
}

i32 CorbelModuleSockCleanup() {
  SockCleanup();
  return 0;
}

const PlatModuleTable* CorbelModuleTable() { return &kTable; }

// Passes a pointer to static data, valid until the process ends.
void CorbelModuleRegister() { PlatModuleRegister(&kTable); }
