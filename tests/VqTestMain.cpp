// The main of every test program. A test program run by hand, outside CTest,
// gets a temporary persistent root of its own, so nothing it writes (settings,
// logs, the crash reports of its death tests) reaches the user's folders.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "Platform/PlatFolders.h"
#include "Platform/PlatRegistry.h"

namespace {

std::string gOwnRoot;
pid_t gOwner = 0;

void RemoveOwnRoot() {
  // Death tests fork: only the process that made the folder removes it.
  if (gOwnRoot.empty() || getpid() != gOwner) return;
  std::error_code ec;
  std::filesystem::remove_all(gOwnRoot, ec);
}

}  // namespace

int main(int argc, char** argv) {
  const char* root = std::getenv("VHARUNE2_ROOT");
  if (!root || !*root) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vqtest-root.XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data())) {
      std::perror("test: no temporary folder for the persistent root");
      return 1;
    }
    gOwnRoot = buf.data();
    gOwner = getpid();
    setenv("VHARUNE2_ROOT", gOwnRoot.c_str(), 1);  // for the programs the tests start
    // The heaps read their settings before main, so the folders may be known already.
    PlatSetPersistentRoot(gOwnRoot.c_str());
    PlatRegResetCache();
    std::atexit(RemoveOwnRoot);
  }
  testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
