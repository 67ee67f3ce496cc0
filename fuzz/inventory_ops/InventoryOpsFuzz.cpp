// Bytes drive inventory operations over the sample data's tables: placing in
// any page, cell, body location or belt slot with any layout row, automatic
// placement, removal, the cursor, equipping, swaps, storing into socketed
// items, emptying and the trade check, on players, a monster, a chest and
// socketed items. After every step each inventory's invariants hold, no item
// is held twice, and nothing halts or touches freed memory.
//
// Input: one byte a choice (the operation, then its owner, item, cells ...).
#include <cstdint>
#include <cstdio>
#include <string>

#include "DataHost.h"
#include "InventoryProbe.h"
#include "fuzz/FuzzSampleHost.h"
#include "kit/Kit.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzDataHostScope host;
  FuzzStartSampleHost("inventory_ops");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (8u << 10)) return 0;
  std::string why;
  bool ok = vqrules::InventoryOpsBytes(data, size, &why);
  if (!ok) std::fprintf(stderr, "inventory_ops: %s\n", why.c_str());
  FuzzCheck(ok);
  return 0;
}
