// Two peers of one hosted game driven by the fuzzer's bytes: each two bytes
// pick the next step (frames, walks, runs, moves toward units, interactions,
// position reports, gait switches, warps and raw bytes cut into messages);
// nothing may halt, and after every frame each unit of the store stands in a
// room of its own act.
#include <cstdint>
#include <cstdio>
#include <string>

#include "DataHost.h"
#include "SessionChosen.h"
#include "fuzz/FuzzSampleHost.h"
#include "kit/Kit.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzDataHostScope host;
  FuzzStartSampleHost("player_session");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  vqsrv::ByteChooser chooser(data, size);
  std::string fault;
  const bool ok = vqsrv::RunChosenSession(chooser, 400, &fault);
  if (!ok) std::fprintf(stderr, "player_session: %s\n", fault.c_str());
  FuzzCheck(ok);
  return 0;
}
