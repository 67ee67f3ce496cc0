// Timed events driven by the fuzzer's bytes: each two bytes pick the next step
// of the event soak (units made and freed, events added and removed, frames
// whose handlers remove themselves or the record run next, add events and free
// their unit); after each step the manager's lists are compared with the
// plain model and no record may be left for a freed unit.
#include <cstdint>
#include <cstdio>
#include <string>

#include "DataHost.h"
#include "EventSoak.h"
#include "fuzz/FuzzSampleHost.h"
#include "kit/Kit.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzDataHostScope host;
  FuzzStartSampleHost("timed_events");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16384) return 0;
  vqsrv::ByteChooser chooser(data, size);
  const vqsrv::SoakResult r = vqsrv::RunEventChosen(chooser, 8000);
  if (r.mismatches) std::fprintf(stderr, "timed_events: %s\n", r.firstMismatch.c_str());
  FuzzCheck(r.mismatches == 0);
  return 0;
}
