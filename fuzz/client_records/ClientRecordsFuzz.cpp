// The game server's records driven by the fuzzer's bytes: each byte run picks
// the next command of the games script (creates, joins, hostile uploads,
// appends past the cap, pings, sweeps, direct sends) and every answer is
// compared with the plain model of the tables at once.
#include <cstdint>
#include <cstdio>

#include "Corbel/Src/PacketHuffman.h"
#include "SrvScript.h"
#include "fuzz/FuzzRoot.h"

namespace {

// Choices from the input, two bytes each; once the bytes run out the run ends.
class ByteChooser : public vqsrv::Chooser {
 public:
  ByteChooser(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  u32 Next(u32 n) override {
    u32 v = 0;
    for (int i = 0; i < 2; ++i) v = (v << 8) | (m_at < m_size ? m_data[m_at++] : 0);
    if (m_at >= m_size) m_done = true;
    return v % n;
  }
  bool Done() const override { return m_done; }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
  bool m_done = false;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  HuffmanInit();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16384) return 0;
  ByteChooser chooser(data, size);
  const vqsrv::SoakResult r = vqsrv::RunChosen(chooser, 4000);
  if (r.mismatches) std::fprintf(stderr, "client_records: %s\n", r.firstMismatch.c_str());
  FuzzCheck(r.mismatches == 0);
  return 0;
}
