// The game server's records driven by the fuzzer's bytes: each byte run picks
// the next command of the games script (creates, joins, hostile uploads,
// appends past the cap, pings, sweeps, direct sends) and every answer is
// compared with the plain model of the tables at once.
#include <cstdint>
#include <cstdio>

#include "Corbel/Src/PacketHuffman.h"
#include "SrvScript.h"
#include "fuzz/FuzzRoot.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  HuffmanInit();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16384) return 0;
  vqsrv::ByteChooser chooser(data, size);
  const vqsrv::SoakResult r = vqsrv::RunChosen(chooser, 4000);
  if (r.mismatches) std::fprintf(stderr, "client_records: %s\n", r.firstMismatch.c_str());
  FuzzCheck(r.mismatches == 0);
  return 0;
}
