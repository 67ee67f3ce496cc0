// A test suite of the tools that shares one sample data kit, made under a
// temporary root before its first test and removed after its last.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VqTest.h"
#include "kit/Kit.h"

namespace vqtest {

// Runs a built tool with its services under a scratch root of the test
// program and its log on standard error.
inline RunResult RunToolInScratchRoot(const std::string& tool, const std::vector<std::string>& args) {
  static TempDir root;
  std::vector<std::string> argv = {BinDir() + "/" + tool};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(argv, {"VQ_LOG_TO_STDERR=1", "VHARUNE2_ROOT=" + root.Path()});
}

class SampleKitSuite : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_root = new TempRoot;
    std::string why;
    ASSERT_TRUE(vqdata::MakeSampleData(SourceDir() + "/data", *s_root / "s", &why)) << why;
  }
  static void TearDownTestSuite() {
    delete s_root;
    s_root = nullptr;
  }
  // The kit's folder, and a path beside it for what a test writes.
  static std::string Dir() { return *s_root / "s"; }
  static std::string File(const std::string& name) { return *s_root / name; }
  // Runs the built tool on a data folder (the kit's unless given), its
  // services under the suite's root and its log on standard error.
  static RunResult RunTool(const std::string& tool, const std::vector<std::string>& args,
                           const std::string& dir = "") {
    std::vector<std::string> argv = {BinDir() + "/" + tool, dir.empty() ? Dir() : dir};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, {"VHARUNE2_ROOT=" + *s_root / "root", "VQ_LOG_TO_STDERR=1"});
  }
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      out.push_back(text.substr(at, end - at));
      at = end + 1;
    }
    return out;
  }

 private:
  static inline TempRoot* s_root = nullptr;
};

}  // namespace vqtest
