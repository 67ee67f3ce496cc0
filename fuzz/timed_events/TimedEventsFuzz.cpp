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
#include "fuzz/FuzzRoot.h"
#include "kit/Kit.h"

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
  const std::string dir = FuzzRoot() + "/s";
  std::string error, why;
  if (!vqdata::MakeSampleData(VQ_DATA_SOURCE_DIR, dir, &error) || !vqdata::DataHostStartWithTables(dir, "fuzz", &why)) {
    std::fprintf(stderr, "timed_events: no sample data: %s%s\n", error.c_str(), why.c_str());
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16384) return 0;
  ByteChooser chooser(data, size);
  const vqsrv::SoakResult r = vqsrv::RunEventChosen(chooser, 8000);
  if (r.mismatches) std::fprintf(stderr, "timed_events: %s\n", r.firstMismatch.c_str());
  FuzzCheck(r.mismatches == 0);
  return 0;
}
