// What the detection tests share: a fresh root and candidate slots, the
// tool's log lines, and the system the tool sees.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Platform/PlatWindow.h"
#include "VqTest.h"
#include "VqVidTst/Src/VidTestTool.h"
#include "VqVidTst/VidTestConfig.h"

namespace detecttest {

class DetectKit : public testing::Test {
 protected:
  void SetUp() override {
    // The enumeration windows are the headless backend's: the tests' SDL
    // driver makes no OpenGL window.
    m_wasHeadless = PlatLayerIsHeadless();
    PlatLayerSetHeadless(true);
    std::memset(gVidTestCandidates, 0, sizeof(gVidTestCandidates));
    VidTestClearLogLines();
    SetOs(4, 10.0f, u64{64} << 20);
  }
  static void SetOs(u32 kind, float version, u64 physical) {
    VidTestOs os;
    os.kind = kind;
    os.version = version;
    os.physicalBytes = physical;
    VidTestSetOs(os);
  }
  static bool Logged(const std::string& text) { return VidTestLogHas(text); }
  static std::string Log() {
    std::string all;
    for (const std::string& l : VidTestLogLines()) all += l + "\n";
    return all;
  }
  void TearDown() override { PlatLayerSetHeadless(m_wasHeadless); }
  vqtest::TempRoot m_root;
  bool m_wasHeadless = false;
};

}  // namespace detecttest
