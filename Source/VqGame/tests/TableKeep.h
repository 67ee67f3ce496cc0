// A value of the loaded tables that a test changes, restored when the test
// ends, so the suite's other tests see the tables as loaded.
#pragma once

namespace srvtest {

template <typename T>
struct Keep {
  T* at;
  T saved;
  explicit Keep(T* p) : at(p), saved(*p) {}
  ~Keep() { *at = saved; }
  Keep(const Keep&) = delete;
  Keep& operator=(const Keep&) = delete;
};

}  // namespace srvtest
