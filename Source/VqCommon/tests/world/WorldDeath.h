// Fatal paths of the world end the process with acts, pools and the kit's
// archives open: while one of these lives, death tests run their child in a
// fresh process whose leak check is off.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace vqtest {

class DyingChild {
 public:
  DyingChild() {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* asan = std::getenv("ASAN_OPTIONS");
    m_had = asan != nullptr;
    m_old = asan ? asan : "";
    setenv("ASAN_OPTIONS", (m_old.empty() ? std::string("detect_leaks=0") : m_old + ":detect_leaks=0").c_str(), 1);
  }
  ~DyingChild() {
    if (m_had)
      setenv("ASAN_OPTIONS", m_old.c_str(), 1);
    else
      unsetenv("ASAN_OPTIONS");
  }
  DyingChild(const DyingChild&) = delete;
  DyingChild& operator=(const DyingChild&) = delete;

 private:
  bool m_had = false;
  std::string m_old;
};

}  // namespace vqtest
