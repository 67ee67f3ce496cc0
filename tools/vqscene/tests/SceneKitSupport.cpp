#include "SceneKitSupport.h"

#include <gtest/gtest.h>

namespace scenetest {

// The make is the slow part: one folder serves every case of a program.
const vqtest::TempDir& SampleData() {
  static vqtest::TempDir* dir = [] {
    auto* d = new vqtest::TempDir;
    vqtest::TempDir root;
    vqtest::RunResult r =
        vqtest::RunProgram({vqtest::BinDir() + "/vqdata", "make", d->Path()}, {"VHARUNE2_ROOT=" + root.Path()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return d;
  }();
  return *dir;
}

}  // namespace scenetest
