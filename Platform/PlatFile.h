// Host files and folders. Paths here are host paths (see PlatPath.h for the
// game-path road).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

enum : u32 {
  PLAT_FILE_READ = 0x01,
  PLAT_FILE_WRITE = 0x02,
  PLAT_FILE_CREATE = 0x04,    // create when missing
  PLAT_FILE_TRUNCATE = 0x08,  // cut to 0 bytes on open
  PLAT_FILE_EXCLUSIVE = 0x10, // fail when it exists (with CREATE)
  PLAT_FILE_APPEND = 0x20,    // every write goes to the end
};

enum PlatSeekOrigin { PLAT_SEEK_BEGIN = 0, PLAT_SEEK_CURRENT = 1, PLAT_SEEK_END = 2 };

struct PlatFile;

// Null on failure with the Windows-style last error set.
PlatFile* PlatFileOpen(const char* hostPath, u32 mode);
void PlatFileClose(PlatFile* file);
// Reads up to size bytes; *got receives the count (0 at the end). False on error.
bool PlatFileRead(PlatFile* file, void* buffer, u32 size, u32* got);
// Reads at an absolute offset without moving the file position.
bool PlatFileReadAt(PlatFile* file, u64 offset, void* buffer, u32 size, u32* got);
// Writes all bytes or fails.
bool PlatFileWrite(PlatFile* file, const void* data, u32 size);
bool PlatFileSeek(PlatFile* file, i64 distance, PlatSeekOrigin origin, u64* newPosition);
bool PlatFileGetSize(PlatFile* file, u64* size);
bool PlatFileTruncate(PlatFile* file, u64 size);
bool PlatFileFlush(PlatFile* file);
int PlatFileDescriptor(const PlatFile* file);
// Lets only the file's owner read or write it (for files holding secrets).
bool PlatFileSetOwnerOnly(PlatFile* file);

// Whole-file helpers.
bool PlatFileReadAll(const char* hostPath, std::vector<u8>* out);
// Writes a temporary file in the same folder, flushes it and renames it over
// the target, so a crash leaves either the old or the new file whole. The
// temporaries of the target that killed writers left (older than this
// process, or of a process gone) are removed first.
bool PlatFileWriteAtomic(const char* hostPath, const void* data, std::size_t size);

bool PlatFileExists(const char* hostPath);      // any kind of entry
bool PlatIsDirectory(const char* hostPath);
bool PlatIsRegularFile(const char* hostPath);
bool PlatFileSize(const char* hostPath, u64* size);
bool PlatFileModifiedTime(const char* hostPath, i64* seconds);
bool PlatDeleteFile(const char* hostPath);
bool PlatRemoveDirectory(const char* hostPath);
// Creates the folder and every missing parent.
bool PlatMakeDirs(const char* hostPath);
// Moves a file; never replaces an existing target (last error 183 then).
bool PlatMoveFileNoReplace(const char* from, const char* to);
// Moves (renames) a folder within one volume; never replaces an existing
// target (last error 183 then, 17 across volumes).
bool PlatMoveFolderNoReplace(const char* from, const char* to);
bool PlatCopyFile(const char* from, const char* to, bool failIfExists);

struct PlatDirEntry {
  std::string name;
  bool isDirectory;
  u64 size;
  i64 modified;  // seconds since 1970
};
// Lists a folder without "." and ".."; false when it cannot be opened.
bool PlatListDirectory(const char* hostPath, std::vector<PlatDirEntry>* out);

// Free bytes for the caller on the volume holding the path.
bool PlatDiskFreeBytes(const char* hostPath, u64* freeBytes);

// An advisory whole-file lock held while the object lives (across processes).
class PlatFileLock {
 public:
  explicit PlatFileLock(const char* lockPath, bool exclusive = true);
  ~PlatFileLock();
  PlatFileLock(const PlatFileLock&) = delete;
  PlatFileLock& operator=(const PlatFileLock&) = delete;
  bool Held() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
};
