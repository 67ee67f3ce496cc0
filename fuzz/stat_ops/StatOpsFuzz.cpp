// Bytes drive stat-list operations over the sample data's tables: writes,
// child lists (timed, inactive, remove-pending, with states), item lists
// linked, applied and unlinked, owners, overlays, sweeps, deaths and units
// leaving. At the end every unit's totals equal those of a tree rebuilt from
// the same own entries, and nothing halts or touches freed memory.
//
// Input: two bytes a choice (the operation, then its unit, stat, value ...).
#include <cstdint>
#include <cstdio>
#include <string>

#include "DataHost.h"
#include "RulesProbe.h"
#include "fuzz/FuzzSampleHost.h"
#include "kit/Kit.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzDataHostScope host;
  FuzzStartSampleHost("stat_ops");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (8u << 10)) return 0;
  std::string why;
  bool ok = vqrules::StatsSoakBytes(data, size, &why);
  if (!ok) std::fprintf(stderr, "stat_ops: %s\n", why.c_str());
  FuzzCheck(ok);
  return 0;
}
