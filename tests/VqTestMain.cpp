// The main of every test program. Each test program gets a temporary
// persistent root of its own, so nothing it writes (settings, logs, the crash
// reports of its death tests, its temporary folders) reaches the user's
// folders, and programs that run side by side never meet in one root. Under
// CTest the root lies below VQ_TEST_ROOT_BASE in the build tree and is kept
// when a test failed.
#include <pthread.h>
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

// Present when the program links the core library's file worker.
void KFileStopWorker() __attribute__((weak));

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
  const char* keptBase = std::getenv("VQ_TEST_ROOT_BASE");
  const bool keepFailed = keptBase && *keptBase;
  if (!root || !*root) {
    std::string base;
    if (keepFailed) {
      base = keptBase;
      std::error_code ec;
      std::filesystem::create_directories(base, ec);
    } else {
      const char* tmp = std::getenv("TMPDIR");
      base = tmp && *tmp ? tmp : "/tmp";
    }
    std::string pattern = base + "/vqtest-root.XXXXXX";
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
    // The install folder too: the game writes there (the shared key file).
    const std::string install = gOwnRoot + "/install";
    std::error_code made;
    std::filesystem::create_directories(install, made);
    PlatSetInstallFolder(install.c_str());
    PlatRegResetCache();
    std::atexit(RemoveOwnRoot);
    // Temporary folders go below the root too: a death test's child never
    // runs the destructors that would remove the ones it made, but the
    // parent removes the root and everything under it.
    const std::string tmp = gOwnRoot + "/tmp";
    std::error_code ec;
    if (std::filesystem::create_directories(tmp, ec) || std::filesystem::is_directory(tmp, ec)) {
      setenv("TMPDIR", tmp.c_str(), 1);
    }
  }
  // Death tests fork without exec: a child forked while the file worker held
  // one of its locks would wait for it forever. The worker starts again by
  // itself at the next read.
  if (KFileStopWorker) pthread_atfork(KFileStopWorker, nullptr, nullptr);
  testing::InitGoogleMock(&argc, argv);
  const int result = RUN_ALL_TESTS();
  if (result != 0 && keepFailed && !gOwnRoot.empty() && getpid() == gOwner) {
    std::fprintf(stderr, "test: files of the failed run kept in %s\n", gOwnRoot.c_str());
    gOwnRoot.clear();
  }
  return result;
}
