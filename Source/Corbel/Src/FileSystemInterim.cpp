// Interim folders: the program's folder and the install folder are the
// executable's; no expansion is installed.
#include <cstring>
#include <string>

#include "Corbel/Src/FileSystem.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatFolders.h"
#include "Platform/PlatPath.h"

namespace {
// Holds the option as given and reads back 0 until FileSystemStart has run.
u32 gDirect = 0;

// Copies the whole string with its terminator or nothing: nine characters need a size of at least
// 10. On false the buffer is left as it was, so a caller never gets a path cut short.
bool CopyOut(const std::string& s, char* out, u32 size) {
  if (!out || size == 0 || s.size() + 1 > size) return false;
  std::memcpy(out, s.c_str(), s.size() + 1);
  return true;
}
}  // namespace

void FileSystemStart(u32 direct, u32) { gDirect = direct; }
u32 FileGetDirectAccess() { return gDirect; }

bool FileCreateDirectoryTree(const char* path) {
  if (!path || !*path) return false;
  std::string p(path);
  std::size_t cut = p.rfind('\\');
  // "a\b\c.txt" creates "a\b". A path with no backslash, or only a leading one, names no folder to
  // create and counts as success.
  if (cut == std::string::npos || cut == 0) return true;
  std::string host = PlatPathToHost(p.substr(0, cut).c_str());
  return !host.empty() && PlatMakeDirs(host.c_str());
}

bool SysAppendBackslash(char* path, u32 size) {
  if (!path || size == 0) return false;
  std::size_t n = std::strlen(path);
  if (n && path[n - 1] == '\\') return true;
  // A path of 5 characters needs a size of 7, for the backslash and the moved terminator.
  if (n + 1 >= size) return false;
  path[n] = '\\';
  path[n + 1] = 0;
  return true;
}

bool SysGetProgramFolder(char* out, u32 size) {
  return CopyOut(PlatHostToGamePath(PlatGetFolder(PLAT_FOLDER_EXE)) + "\\", out, size);
}

bool SysGetInstallPath(char* out, u32 size) {
  return CopyOut(PlatHostToGamePath(PlatGetFolder(PLAT_FOLDER_INSTALL)) + "\\", out, size);
}

// False leaves the buffer unwritten, so callers must test the result before using it.
bool SysGetMakerAppDataPath(char*, u32) { return false; }
bool SysGetKnownSaveFolder(char*, u32) { return false; }
bool SysGetUserSaveRoot(char*, u32) { return false; }
u32 SysMoveTree(const char*, const char*) { return 0; }
bool SysGetSavePath(char*, u32) { return false; }
bool SysIsExpansionInstalled() { return false; }
