// Files, folders and paths of the base library. Paths are game paths ("\");
// host paths appear in their game form (PlatHostToGamePath) and reach the
// system only through PlatPathToHost.
//
// The user's folders map onto the per-user folders of the platform: the
// Saved Games folder is the user data folder, with "save" as the product's
// save folder in it; the product's folder in the documents is the state
// folder (logs, crash reports); the local application data is the user data
// folder. The install folder is the one holding the data archives.
#pragma once

#include "Platform/PlatTypes.h"
#include "Tessel/KFile.h"

struct PlatFile;

// ---- start-up ------------------------------------------------------------------

// Core-library file settings at start-up: base folder ".\", loose-file access
// by the direct option, I/O errors stop reads, the read worker's seek order,
// and the core options of audio buffers and leak reports.
void FileSystemStart(u32 direct, u32 seekOrder);
u32 FileGetDirectAccess();

// ---- files through the archives (forwarded to the core library) -----------------

u32 FileOpen(const char* name, HKFILE* out);
BOOL FileClose(HKFILE file);
// A read with an overlapped record and a completion record (either may be
// null). A positive priority makes the queued pieces of the read urgent.
BOOL FileReadEx(HKFILE file, void* buffer, u32 size, u32* count, KFILEOVERLAPPED* overlapped,
                KFILECOMPLETION* completion, i32 priority);
u32 FileGetSize(HKFILE file, u32* high);
u32 FileSetPosition(HKFILE file, i32 distance, i32* high, u32 method);

// ---- Windows-shaped calls on host files ------------------------------------------

// Access, disposition and seek values with their Windows numbers.
enum : u32 {
  FILE_GENERIC_READ = 0x80000000,
  FILE_GENERIC_WRITE = 0x40000000,
  FILE_CREATE_NEW = 1,
  FILE_CREATE_ALWAYS = 2,
  FILE_OPEN_EXISTING = 3,
  FILE_OPEN_ALWAYS = 4,
  FILE_TRUNCATE_EXISTING = 5,
  FILE_SEEK_BEGIN = 0,
  FILE_SEEK_CURRENT = 1,
  FILE_SEEK_END = 2,
};
inline constexpr u32 FILE_INVALID_POSITION = 0xFFFFFFFF;

// Opens a file by game path; null on failure (last error set). Share,
// security, flags and template are accepted and not used.
PlatFile* FileCreate(const char* name, u32 access, u32 share, void* security, u32 disposition, u32 flags,
                     void* templateFile);
BOOL FileDelete(const char* name);
BOOL FileCloseHandle(PlatFile* handle);
// The overlapped record must be null (no asynchronous host-file I/O).
BOOL FileRead(PlatFile* handle, void* buffer, u32 size, u32* count, void* overlapped);
BOOL FileWrite(PlatFile* handle, const void* buffer, u32 size, u32* count, void* overlapped);
// The low 32 bits of the new position (the high ones into *high when given),
// or FILE_INVALID_POSITION with the last error set.
u32 FileSeek(PlatFile* handle, i32 distance, i32* high, u32 method);

// ---- folders and paths (true on success; out buffers of the given size) ----------

// Creates every folder of the path before its last backslash.
bool FileCreateDirectoryTree(const char* path);
bool SysAppendBackslash(char* path, u32 size);
// The running program's folder, with a trailing backslash.
bool SysGetProgramFolder(char* out, u32 size);
// The install folder, with a trailing backslash: VHARUNE2_INSTALL_DIR when it
// names a folder other than the program's, else "InstallPath" when it names
// an existing folder, else the program's folder; the result is stored as
// "InstallPath" whenever it was not read from there.
bool SysGetInstallPath(char* out, u32 size);
// The maker's folder in the user's local application data (created), with a
// trailing backslash.
bool SysGetMakerAppDataPath(char* out, u32 size);
// The Saved Games folder (created).
bool SysGetKnownSaveFolder(char* out, u32 size);
// The product's folder in the user's documents, with a trailing backslash.
bool SysGetUserDocumentsFolder(char* out, u32 size);
// The per-user save root: the Saved Games folder + "\save", or the documents
// folder + "Save" when there is none. A null out is fatal.
bool SysGetUserSaveRoot(char* out, u32 size);
// Moves a file or folder tree; merges into an existing folder; never replaces
// a file. Result bits: 2 something moved (or nothing to move), 1 something
// failed; 0 for an empty folder.
u32 SysMoveTree(const char* from, const char* to);
// The save folder with a trailing backslash (created), migrating an old
// "Save Path" once.
bool SysGetSavePath(char* out, u32 size);
// Whether "vqexp.yaq" lies in the install folder or the current one (asked once).
bool SysIsExpansionInstalled();
// Tests: 0 or 1 stands for the expansion's presence; -1 looks again.
void SysSetExpansionInstalled(int installed);
