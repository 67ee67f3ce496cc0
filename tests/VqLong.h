// Long checks run whole only when asked (VQ_LONG=1, as scripts/long-checks.sh
// sets it); a plain test run gives them their short form: fewer seeds or
// rounds, the same checks on each.
#pragma once

#include <cstdlib>
#include <cstring>

namespace vqtest {

inline bool LongRun() {
  const char* v = std::getenv("VQ_LONG");
  return v && std::strcmp(v, "1") == 0;
}

}  // namespace vqtest
