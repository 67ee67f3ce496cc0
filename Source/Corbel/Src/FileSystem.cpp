/*
 * Gives the game its file access and its folders, translating between backslash game paths and
 * host paths. Archive files go through HKFILE handles and the KFile calls, plain host files
 * through PlatFile handles, and the two kinds cannot be mixed. The Sys functions work out the
 * install, data and save folders, reading and storing choices with the KReg calls. SysGetSavePath
 * draws on most of them: it takes the stored path, else moves an old save folder over with a
 * journal to undo a partial move, else settles on the default root. The state kept here is the
 * direct-access setting and a cached answer about the expansion.
 */
#include "Corbel/Src/FileSystem.h"

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Platform/PlatError.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatFolders.h"
#include "Platform/PlatPath.h"
#include "Platform/PlatProcess.h"
#include "Tessel/KCoreOptions.h"
#include "Tessel/KReg.h"

namespace {

constexpr const char* kProductKey = "Vharune II";
constexpr const char* kMakerFolder = "Quarrow Entertainment";
// The product's folder under the Saved Games folder.
constexpr const char* kSaveFolderName = "save";
// The same under the documents folder, when there is no Saved Games folder.
constexpr const char* kDocumentsSaveFolderName = "Save";
constexpr const char* kExpansionArchive = "vqexp.yaq";

u32 gDirect = 0;
// -1 means not looked up yet, 0 absent, 1 present.
std::atomic<int> gExpansion{-1};

// The size must cover the NUL, so "abc" needs 4. A string that does not fit is not cut: out
// becomes empty and the last error is set.
bool CopyOut(const std::string& s, char* out, u32 size) {
  if (!out || size == 0) return false;
  if (s.size() + 1 > size) {
    out[0] = 0;
    PlatSetLastError(PLAT_ERROR_INSUFFICIENT_BUFFER);
    return false;
  }
  std::memcpy(out, s.c_str(), s.size() + 1);
  return true;
}

std::string WithBackslash(std::string s) {
  if (s.empty() || s.back() != '\\') s += '\\';
  return s;
}

std::string GameFolder(PlatFolder folder) { return PlatHostToGamePath(PlatGetFolder(folder)); }

// An empty result means the path could not be translated; callers check for that before touching
// the disk.
std::string Host(const std::string& gamePath) { return PlatPathToHost(gamePath.c_str()); }

bool GameExists(const std::string& gamePath) {
  std::string host = Host(gamePath);
  return !host.empty() && PlatFileExists(host.c_str());
}

bool GameIsFolder(const std::string& gamePath) {
  std::string host = Host(gamePath);
  return !host.empty() && PlatIsDirectory(host.c_str());
}

std::string DropTrailingBackslash(std::string s) {
  // A lone "\" is left as it is, so the root does not turn into an empty path.
  if (s.size() > 1 && s.back() == '\\') s.pop_back();
  return s;
}

// Whether moving the tree from -> to would have to replace a file: then it is
// not started at all, so a migration never stops half-way over a name clash.
bool TreeWouldReplace(const std::string& from, const std::string& to) {
  std::string hostTo = Host(to);
  if (hostTo.empty() || !PlatFileExists(hostTo.c_str())) return false;
  // Something already stands at the target here. Two folders can be merged, so only their contents
  // decide; a file on either side is a clash.
  if (!GameIsFolder(from)) return true;
  if (!PlatIsDirectory(hostTo.c_str())) return true;
  std::vector<PlatDirEntry> entries;
  // A source that cannot be listed counts as no clash; MoveTree meets the same failure itself and
  // reports it.
  if (!PlatListDirectory(Host(from).c_str(), &entries)) return false;
  for (const PlatDirEntry& e : entries)
    if (TreeWouldReplace(from + "\\" + e.name, to + "\\" + e.name)) return true;
  return false;
}

}  // namespace

// ---- start-up ------------------------------------------------------------------

void FileSystemStart(u32 direct, u32 seekOrder) {
  KFileSetBasePath(".\\");
  KFileEnableDirectAccess(direct);
  KFileSetIoErrorMode(KFILE_IO_STOP, nullptr);
  KFileSetSeekOrder(seekOrder);
  gDirect = direct;
  u32 bufferSize = 32768, on = 1;
  KSetOption(KOPT_AUDIO_BUFFER_SIZE, &bufferSize, 4);
  KSetOption(KOPT_HANDLE_LEAKS_TO_DEBUGGER, &on, 4);
  KSetOption(KOPT_MEMORY_LEAKS_TO_DEBUGGER, &on, 4);
}

u32 FileGetDirectAccess() { return gDirect; }

// ---- files through the archives --------------------------------------------------

u32 FileOpen(const char* name, HKFILE* out) { return KFileOpenFile(name, out); }

BOOL FileClose(HKFILE file) { return KFileCloseFile(file); }

BOOL FileReadEx(HKFILE file, void* buffer, u32 size, u32* count, KFILEOVERLAPPED* overlapped,
                KFILECOMPLETION* completion, i32 priority) {
  // The priority is raised only once the read has been accepted. Reads without an overlapped block
  // and priorities of 0 or less leave it untouched.
  BOOL ok = KFileReadFileWithCallback(file, buffer, size, count, overlapped, completion);
  // The worker keys a read's queued pieces by their destination.
  if (ok && overlapped && priority > 0) KFileSetRequestPriority(buffer, priority);
  return ok;
}

u32 FileGetSize(HKFILE file, u32* high) { return KFileGetFileSize(file, high); }

u32 FileSetPosition(HKFILE file, i32 distance, i32* high, u32 method) {
  return KFileSetFilePointer(file, distance, high, method);
}

// ---- Windows-shaped calls on host files ------------------------------------------

PlatFile* FileCreate(const char* name, u32 access, u32, void*, u32 disposition, u32, void*) {
  // The unnamed parameters have no effect. Null stands for failure here, and a path that cannot be
  // translated returns it without this function setting an error.
  std::string host = PlatPathToHost(name);
  if (host.empty()) return nullptr;
  u32 mode = 0;
  if (access & FILE_GENERIC_READ) mode |= PLAT_FILE_READ;
  if (access & FILE_GENERIC_WRITE) mode |= PLAT_FILE_WRITE;
  // Creating and emptying are separate flags: FILE_TRUNCATE_EXISTING empties without asking for
  // creation, FILE_OPEN_ALWAYS creates without emptying, and FILE_CREATE_NEW adds the exclusive
  // flag to refuse an existing file.
  switch (disposition) {
    case FILE_CREATE_NEW: mode |= PLAT_FILE_CREATE | PLAT_FILE_EXCLUSIVE; break;
    case FILE_CREATE_ALWAYS: mode |= PLAT_FILE_CREATE | PLAT_FILE_TRUNCATE; break;
    case FILE_OPEN_EXISTING: break;
    case FILE_OPEN_ALWAYS: mode |= PLAT_FILE_CREATE; break;
    case FILE_TRUNCATE_EXISTING: mode |= PLAT_FILE_TRUNCATE; break;
    default:
      PlatSetLastError(PLAT_ERROR_INVALID_PARAMETER);
      return nullptr;
  }
  return PlatFileOpen(host.c_str(), mode);
}

BOOL FileDelete(const char* name) {
  std::string host = PlatPathToHost(name);
  return !host.empty() && PlatDeleteFile(host.c_str());
}

BOOL FileCloseHandle(PlatFile* handle) {
  if (!handle) {
    PlatSetLastError(PLAT_ERROR_INVALID_HANDLE);
    return 0;
  }
  PlatFileClose(handle);
  return 1;
}

BOOL FileRead(PlatFile* handle, void* buffer, u32 size, u32* count, void* overlapped) {
  // Cleared first, so the caller reads 0 after a refused call instead of an old value.
  if (count) *count = 0;
  if (!handle || overlapped) {
    PlatSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return 0;
  }
  u32 got = 0;
  bool ok = PlatFileRead(handle, buffer, size, &got);
  // Set even when the read fails, to whatever count the read reported.
  if (count) *count = got;
  return ok;
}

BOOL FileWrite(PlatFile* handle, const void* buffer, u32 size, u32* count, void* overlapped) {
  if (count) *count = 0;
  if (!handle || overlapped) {
    PlatSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A failed write reports 0 bytes, even if part of the data may have gone out.
  if (!PlatFileWrite(handle, buffer, size)) return 0;
  if (count) *count = size;
  return 1;
}

u32 FileSeek(PlatFile* handle, i32 distance, i32* high, u32 method) {
  if (!handle || method > FILE_SEEK_END) {
    PlatSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return FILE_INVALID_POSITION;
  }
  // With a high part the two halves make one 64-bit distance, as on Windows.
  i64 d = high ? static_cast<i64>((static_cast<u64>(static_cast<u32>(*high)) << 32) | static_cast<u32>(distance))
               : static_cast<i64>(distance);
  u64 position = 0;
  // The method is cast straight to the platform's origin, so the FILE_SEEK values and
  // PlatSeekOrigin must keep the same order. As an example of the distance, a high part of -1 with
  // a low part of -10 joins to -10.
  if (!PlatFileSeek(handle, d, static_cast<PlatSeekOrigin>(method), &position)) return FILE_INVALID_POSITION;
  if (high) *high = static_cast<i32>(position >> 32);
  // As with the Windows call, the low half of a valid position can equal the failure value, and a
  // caller tells the two apart by the last error. A position of 0x100000010 returns 0x10 and puts
  // 1 in the high part.
  PlatSetLastError(PLAT_ERROR_SUCCESS);
  return static_cast<u32>(position);
}

// ---- folders and paths -------------------------------------------------------------

bool FileCreateDirectoryTree(const char* path) {
  if (!path || !*path) return false;
  std::size_t n = std::strlen(path);
  // Only parts followed by a backslash are made: "C:\a\b" creates "C:\a" but not b, and "C:\a\b\"
  // creates both. Callers that want the last folder must end the path with a backslash.
  for (std::size_t i = 1; i < n; ++i) {
    if (path[i] != '\\') continue;
    if (i >= PLAT_MAX_PATH) {
      PlatSetLastError(PLAT_ERROR_FILENAME_EXCED_RANGE);
      return false;
    }
    std::string part(path, i);
    std::string host = Host(part);
    if (host.empty()) return false;
    if (PlatIsDirectory(host.c_str())) continue;
    if (!PlatMakeDirs(host.c_str())) return false;
  }
  return true;
}

bool SysAppendBackslash(char* path, u32 size) {
  if (!path || size == 0) return false;
  std::size_t n = std::strlen(path);
  if (n && path[n - 1] == '\\') return true;
  // Needs room for the backslash and the NUL: a path of 4 characters takes a buffer of 6.
  if (n + 1 >= size) return false;
  path[n] = '\\';
  path[n + 1] = 0;
  return true;
}

bool SysGetProgramFolder(char* out, u32 size) {
  std::string exe = PlatHostToGamePath(PlatGetExecutablePath());
  if (exe.empty() || exe.size() + 1 > size) return false;
  std::size_t cut = exe.rfind('\\');
  // The backslash stays on the result; a program path without one gives an empty string.
  return CopyOut(cut == std::string::npos ? std::string() : exe.substr(0, cut + 1), out, size);
}

bool SysGetInstallPath(char* out, u32 size) {
  if (!out || size == 0) return false;
  std::string setting = PlatGetFolder(PLAT_FOLDER_INSTALL);
  // The platform's setting counts only when it differs from the program's folder and exists;
  // otherwise the stored path is tried, then the program's folder.
  bool named = setting != PlatGetFolder(PLAT_FOLDER_EXE) && PlatIsDirectory(setting.c_str());
  std::string path;
  bool store = true;
  if (named) {
    path = PlatHostToGamePath(setting);
  } else {
    std::vector<char> stored(size);
    // A stored path that no longer exists is passed over, and the program's folder replaces it in
    // the store.
    if (KRegLoadString(kProductKey, "InstallPath", 0, stored.data(), size) && stored[0] &&
        GameExists(stored.data())) {
      path = stored.data();
      store = false;
    } else {
      char program[PLAT_MAX_PATH];
      if (!SysGetProgramFolder(program, sizeof(program))) return false;
      path = program;
    }
  }
  path = WithBackslash(path);
  if (store) {
    char stored[PLAT_MAX_PATH] = {};
    // Writes only when the value is missing or different, so a normal start leaves the store
    // alone.
    if (!KRegLoadString(kProductKey, "InstallPath", 0, stored, sizeof(stored)) || path != stored)
      KRegSaveString(kProductKey, "InstallPath", 0, path.c_str());
  }
  return CopyOut(path, out, size) && SysAppendBackslash(out, size);
}

bool SysGetMakerAppDataPath(char* out, u32 size) {
  // The closing backslash is what makes FileCreateDirectoryTree create the last folder as well.
  std::string path = WithBackslash(GameFolder(PLAT_FOLDER_DATA)) + kMakerFolder + "\\";
  if (!FileCreateDirectoryTree(path.c_str())) return false;
  return CopyOut(path, out, size);
}

bool SysGetKnownSaveFolder(char* out, u32 size) {
  std::string host = PlatGetFolder(PLAT_FOLDER_DATA);
  if (host.empty() || !PlatMakeDirs(host.c_str())) return false;
  return CopyOut(PlatHostToGamePath(host), out, size);
}

bool SysGetUserDocumentsFolder(char* out, u32 size) {
  std::string host = PlatGetFolder(PLAT_FOLDER_STATE);
  if (host.empty()) return false;
  return CopyOut(WithBackslash(PlatHostToGamePath(host)), out, size);
}

bool SysGetUserSaveRoot(char* out, u32 size) {
  if (size == 0) return false;
  // A null out with a size above 0 is treated as a fatal mistake of the caller, unlike in the
  // neighbouring functions, which return false.
  if (!out) ERROR_HALT(68);
  std::vector<char> folder(size);
  if (SysGetKnownSaveFolder(folder.data(), size))
    return CopyOut(WithBackslash(folder.data()) + kSaveFolderName, out, size);
  if (!SysGetUserDocumentsFolder(folder.data(), size)) return false;
  return CopyOut(std::string(folder.data()) + kDocumentsSaveFolderName, out, size);
}

namespace {

using MoveJournal = std::vector<std::pair<std::string, std::string>>;

// SysMoveTree; every move that succeeded is noted in the journal (when given)
// so that a migration that fails in part can be undone.
u32 MoveTree(const std::string& src, const std::string& dst, MoveJournal* journal) {
  // The result is a set of bits: 1 when something could not be moved, 2 when something was, so 3
  // is a partial move and 0 a folder with nothing in it. The target's parents are made first,
  // which also lets UndoMoves bring back folders that were removed on the way.
  std::size_t cut = dst.rfind('\\');
  if (cut != std::string::npos) FileCreateDirectoryTree(dst.substr(0, cut + 1).c_str());

  std::string hostFrom = Host(src), hostTo = Host(dst);
  if (hostFrom.empty() || hostTo.empty()) return 1;
  bool fromIsFolder = PlatIsDirectory(hostFrom.c_str());
  // One rename moves a whole folder when the target is free; the merge further down is for when
  // that fails.
  bool moved = fromIsFolder ? PlatMoveFolderNoReplace(hostFrom.c_str(), hostTo.c_str())
                            : PlatMoveFileNoReplace(hostFrom.c_str(), hostTo.c_str());
  if (moved) {
    if (journal) journal->emplace_back(src, dst);
    return 2;
  }
  u32 error = PlatGetLastError();
  // A source that has vanished counts as moved if the error says it was not found, as there is
  // nothing left to carry over.
  if (!PlatFileExists(hostFrom.c_str())) return error == PLAT_ERROR_FILE_NOT_FOUND ? 2 : 1;
  if (!fromIsFolder) return 1;
  if (PlatFileExists(hostTo.c_str())) {
    if (!PlatIsDirectory(hostTo.c_str())) return 1;
  } else {
    // A folder on another volume is merged file by file like an existing one.
    if (error != PLAT_ERROR_FILE_NOT_FOUND && error != PLAT_ERROR_NOT_SAME_DEVICE) return 1;
    if (!FileCreateDirectoryTree(WithBackslash(dst).c_str())) return 1;
  }
  u32 result = 0;
  std::vector<PlatDirEntry> entries;
  if (!PlatListDirectory(hostFrom.c_str(), &entries)) return 1;
  // One failed entry does not stop the rest: results of 2 and 1 join to 3.
  for (const PlatDirEntry& e : entries) result |= MoveTree(src + "\\" + e.name, dst + "\\" + e.name, journal);
  PlatRemoveDirectory(hostFrom.c_str());  // fails quietly while something is left
  return result;
}

// Moves everything of the journal back, last move first.
void UndoMoves(const MoveJournal& journal) {
  // Runs backwards so that each step finds the tree as its move left it. A step that fails is
  // logged and the others still run.
  for (auto it = journal.rbegin(); it != journal.rend(); ++it) {
    if (MoveTree(it->second, it->first, nullptr) != 2)
      LogPrintf("Save folder: %s could not be moved back to %s", it->second.c_str(), it->first.c_str());
  }
}

}  // namespace

u32 SysMoveTree(const char* from, const char* to) {
  if (!from || !to) return 1;
  return MoveTree(from, to, nullptr);
}

bool SysGetSavePath(char* out, u32 size) {
  if (!out) return false;
  if (size == 0) return false;
  std::vector<char> buffer(size > PLAT_MAX_PATH ? size : PLAT_MAX_PATH, 0);
  std::string path;
  if (KRegLoadString(kProductKey, "NewSavePath", KREG_FLAG_USER_ONLY, buffer.data(), size)) {
    path = buffer.data();
  } else if (PlatGetLastError() == PLAT_ERROR_FILE_NOT_FOUND) {
    // Migrate an old save folder once.
    char old[PLAT_MAX_PATH] = {};
    char root[PLAT_MAX_PATH] = {};
    if (KRegLoadString(kProductKey, "Save Path", 0, old, sizeof(old))) {
      std::string oldFolder = DropTrailingBackslash(old);
      if (GameIsFolder(oldFolder) && SysGetUserSaveRoot(root, sizeof(root))) {
        // Starts as failed, so that a name clash, which skips the move, also keeps the old folder
        // in use.
        u32 moved = 1;
        MoveJournal journal;
        if (TreeWouldReplace(oldFolder, root)) {
          LogPrintf("Save folder %s not moved: %s already holds files of the same names", oldFolder.c_str(), root);
        } else {
          moved = MoveTree(oldFolder, root, &journal);
        }
        // Tests the failure bit alone: 1 and 3 go back, while 2 and 0 (an empty old folder) switch
        // to the new root.
        if (moved & 1) {
          // Something could not move: what did goes back, the old folder
          // stays in use with all its files, and the next start tries again.
          if (!journal.empty()) {
            LogPrintf("Save folder %s could not be moved whole; it stays in use", oldFolder.c_str());
            UndoMoves(journal);
          }
          path = oldFolder;
        } else {
          path = WithBackslash(root);
          KRegSaveString(kProductKey, "NewSavePath", KREG_FLAG_USER_ONLY, path.c_str());
        }
      }
    }
  }
  // A folder that has since been deleted falls back to the default root, which is then stored in
  // its place.
  if (!path.empty() && !GameExists(path)) path.clear();
  if (path.empty()) {
    char root[PLAT_MAX_PATH];
    if (!SysGetUserSaveRoot(root, sizeof(root))) return false;
    path = WithBackslash(root);
    KRegSaveString(kProductKey, "NewSavePath", KREG_FLAG_USER_ONLY, path.c_str());
  }
  // The backslash must be there before the next line, or the save folder itself would not be
  // created.
  if (!CopyOut(path, out, size) || !SysAppendBackslash(out, size)) return false;
  return FileCreateDirectoryTree(out);
}

// A negative value forgets the answer, so the next query looks at the disk again.
void SysSetExpansionInstalled(int installed) { gExpansion.store(installed < 0 ? -1 : installed ? 1 : 0); }

bool SysIsExpansionInstalled() {
  int cached = gExpansion.load();
  if (cached >= 0) return cached != 0;
  bool found = false;
  char install[PLAT_MAX_PATH];
  // The install path ends with a backslash, so the archive name can follow directly. If it is not
  // there, the bare name is tried, relative to the current folder.
  if (SysGetInstallPath(install, sizeof(install))) found = GameExists(std::string(install) + kExpansionArchive);
  if (!found) found = PlatFileExists(kExpansionArchive);
  // A negative answer is kept too: an archive added later goes unnoticed until
  // SysSetExpansionInstalled changes the cached value.
  gExpansion.store(found ? 1 : 0);
  return found;
}
