/*
 * Works out host folder paths as strings. The persistent root and the install folder are each read
 * from the environment on first use, then cached under one mutex; a setter stores its value and
 * marks it read, so the environment no longer counts. With a root set, config, data and state sit
 * directly below it; otherwise each comes from its XDG variable or a default below the home
 * folder.
 */
#include "Platform/PlatFolders.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "Platform/PlatError.h"
#include "Platform/PlatProcess.h"
#include "Platform/PlatRegistry.h"

namespace {
std::mutex gMutex;
bool gRootRead = false;
std::string gRoot;
bool gInstallRead = false;
std::string gInstall;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string Home() {
  std::string h = Env("HOME");
  return h.empty() ? std::string("/tmp") : h;
}

// Keeps a lone "/", which would otherwise become the empty string that means "not set" here.
std::string Trim(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

std::string Root() {
  std::lock_guard<std::mutex> lock(gMutex);
  if (!gRootRead) {
    gRoot = Trim(Env("VHARUNE2_ROOT"));
    gRootRead = true;
  }
  return gRoot;
}

std::string Xdg(const char* var, const char* fallback) {
  std::string base = Env(var);
  // A relative value is ignored like an unset one. With HOME=/home/u and no XDG_CONFIG_HOME, the
  // config folder is /home/u/.config/vharune2.
  if (base.empty() || base[0] != '/') base = Home() + "/" + fallback;
  return Trim(base) + "/vharune2";
}
}  // namespace

void PlatSetPersistentRoot(const char* root) {
  std::lock_guard<std::mutex> lock(gMutex);
  gRoot = root ? Trim(root) : std::string();
  gRootRead = true;
}

std::string PlatGetPersistentRoot() { return Root(); }

void PlatSetInstallFolder(const char* folder) {
  std::lock_guard<std::mutex> lock(gMutex);
  gInstall = folder ? Trim(folder) : std::string();
  gInstallRead = true;
}

std::string PlatGetFolder(PlatFolder folder) {
  std::string root = Root();
  switch (folder) {
    case PLAT_FOLDER_CONFIG: return root.empty() ? Xdg("XDG_CONFIG_HOME", ".config") : root + "/config";
    case PLAT_FOLDER_DATA: return root.empty() ? Xdg("XDG_DATA_HOME", ".local/share") : root + "/data";
    case PLAT_FOLDER_SAVE: return PlatGetFolder(PLAT_FOLDER_DATA) + "/save";
    case PLAT_FOLDER_STATE: return root.empty() ? Xdg("XDG_STATE_HOME", ".local/state") : root + "/state";
    case PLAT_FOLDER_EXE: {
      std::string exe = PlatGetExecutablePath();
      std::size_t slash = exe.rfind('/');
      // "/opt/app/run" gives "/opt/app", "/run" gives "/" and a bare name gives ".".
      return slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : exe.substr(0, slash));
    }
    case PLAT_FOLDER_INSTALL: {
      std::string install;
      {
        // The lock must end with this block: the PlatGetFolder call below takes the same
        // non-recursive mutex again through Root().
        std::lock_guard<std::mutex> lock(gMutex);
        if (!gInstallRead) {
          gInstall = Trim(Env("VHARUNE2_INSTALL_DIR"));
          gInstallRead = true;
        }
        install = gInstall;
      }
      return install.empty() ? PlatGetFolder(PLAT_FOLDER_EXE) : install;
    }
    case PLAT_FOLDER_HOME: return Trim(Home());
    case PLAT_FOLDER_TEMP: {
      std::string t = Env("TMPDIR");
      return t.empty() ? std::string("/tmp") : Trim(t);
    }
  }
  return std::string();
}

bool PlatGetFolder(PlatFolder folder, char* out, std::size_t outSize) {
  if (!out || outSize == 0) {
    PlatSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return false;
  }
  std::string s = PlatGetFolder(folder);
  // The terminator counts too, so a 10-character path needs 11 bytes. A path that does not fit
  // leaves an empty string, not a cut one.
  if (s.size() + 1 > outSize) {
    out[0] = 0;
    PlatSetLastError(PLAT_ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  std::memcpy(out, s.c_str(), s.size() + 1);
  return true;
}

namespace {
// Tells the registry store when this module's state exists (it reads the folders).
struct FoldersReadyMark {
  // As the last static here, the mark is built after the strings above and destroyed before them.
  FoldersReadyMark() { PlatRegistryNotePart(PLAT_REGISTRY_PART_FOLDERS, true); }
  ~FoldersReadyMark() { PlatRegistryNotePart(PLAT_REGISTRY_PART_FOLDERS, false); }
} gFoldersReadyMark;
}  // namespace
