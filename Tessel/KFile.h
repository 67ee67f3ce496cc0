// Archive and file access: archives opened into one list by priority, files
// opened by name from one archive or all of them (or from disk, standing in
// for archived ones), read, sought and measured; reads queued to the read
// worker; audio streams fed from archives into sound buffers.
//
// Unless stated, a call returns non-zero on success and 0 on failure with the
// core last error set (KErr.h); a missing argument is error 87. The library
// trusts its handles: each must come from the matching open and not be closed.
#pragma once

#include <cstdint>

#include "Platform/PlatEvent.h"
#include "Platform/PlatTypes.h"

class PlatSoundBuffer;
class PlatSoundDevice;
struct ARCHIVEREC;
struct FILEREC;
using HKARCHIVE = ARCHIVEREC*;
using HKFILE = FILEREC*;

// Open-archive flags.
enum : u32 {
  KFILE_ARCHIVE_WORKER_READS = 0x2,      // reads of the archive's files go through the read worker
  KFILE_ARCHIVE_NO_LOOSE_OVERRIDE = 0x4,  // loose files never stand in for its files
};

// Search flags of a file open.
enum : u32 {
  KFILE_SEARCH_PATH = 0x1,       // a loose file by its path (relative paths from the base folder)
  KFILE_SEARCH_BARE_NAME = 0x2,  // a loose file by its bare name in the base folder
  KFILE_SEARCH_DIRECT = 0x4,     // hand out a PlatFile* (closed with PlatFileClose) instead of an HKFILE
};

// Results of KFileOpenFileEx and KFileExists.
enum : u32 {
  KFILE_NOT_FOUND = 0,
  KFILE_IN_ARCHIVE = 1,
  KFILE_ON_DISK = 2,
};

// Audio stream flags.
enum : u32 {
  KFILE_STREAM_LOOSE_OK = 0x1,     // a loose file may be streamed
  KFILE_STREAM_FREQUENCY = 0x20,   // the buffer gets a frequency control
  KFILE_STREAM_PAN = 0x40,         // the buffer gets a pan control
  KFILE_STREAM_LOOP = 0x40000,     // the stream starts again at its end
};

// Volume or pan left as it is.
inline constexpr i32 KFILE_VOLUME_UNSET = 0x7FFFFFFF;

// An overlapped read: the position to read at and the event set when it is
// done, laid out as the system's record (position at its third word, event at
// its fifth). When the read completes, internalHigh holds the bytes delivered.
struct KFILEOVERLAPPED {
  std::uintptr_t internal;
  std::uintptr_t internalHigh;
  u32 offset;
  u32 offsetHigh;
  PlatEvent* event;
};

// A completion record: callers put it first in a record of their own. After
// the last piece of a read the worker (or, for a read served at once, the
// caller's thread) calls function with the start of the caller's destination,
// the bytes delivered from there, and the record.
struct KFILECOMPLETION;
using KFileCompletionFn = void (*)(void* ownerTag, u32 bytes, KFILECOMPLETION* record);
struct KFILECOMPLETION {
  KFileCompletionFn function;
};

// The I/O error callback (mode 1): returns non-zero to retry the read. It must
// not call back into this library.
using KFileIoErrorCallback = BOOL (*)(const char* name, u32 error, u32 retry);
// Called after every successful file open, outside the library's lock.
using KFileOpenCallback = void (*)(const char* name, void* user);

// I/O error modes.
enum : u32 {
  KFILE_IO_STOP = 0,      // a failing read stops at once
  KFILE_IO_CALLBACK = 1,  // the callback decides whether to retry
  KFILE_IO_FATAL = 2,     // the error is shown as fatal (the initial mode)
};

// ---- archives -----------------------------------------------------------------

// Opens an archive and registers it in the list (descending priority; the one
// opened last first among equals). Fails with the system's code when the file
// cannot be opened, 0x8510006C when it holds no archive header, 13 when the
// header or its tables are damaged (a sector shift of 23 or more, a hash
// table count that is not a power of two, tables that overflow or do not lie
// in the file, slots naming blocks that do not exist).
BOOL KFileOpenArchive(const char* name, i32 priority, u32 flags, HKARCHIVE* out);
// Takes the archive out of the list at once; files opened from it still read.
BOOL KFileCloseArchive(HKARCHIVE archive);
BOOL KFileGetArchiveName(HKARCHIVE archive, char* buffer, u32 size);
BOOL KFileGetArchivePriority(HKARCHIVE archive, i32* priority);
// Disabling adds 1, enabling takes 1 from the disable count; searches over all
// archives pass over archives whose count is above 0.
BOOL KFileEnableArchive(HKARCHIVE archive, BOOL enable);
// A view of the parent whose lookups put the folder and "\" before each name.
BOOL KFileOpenArchiveFolder(HKARCHIVE parent, const char* folder, i32 priority, u32 flags, HKARCHIVE* out);
// Opens a file (default search flags) as an archive: an archived file stored
// plainly is read in place from the outer archive (else error 1006), a loose
// file is opened as an ordinary archive.
BOOL KFileOpenArchiveInArchive(HKARCHIVE archive, const char* name, i32 priority, u32 flags, HKARCHIVE* out);

// ---- files --------------------------------------------------------------------

// Finds and opens a file: KFILE_IN_ARCHIVE or KFILE_ON_DISK, 0 on failure
// (2 not found; 1006 an entry without its exists flag, or direct access to a
// packed or enciphered file; 13 an entry whose sizes do not fit the archive).
u32 KFileOpenFileEx(HKARCHIVE archive, const char* name, u32 searchFlags, HKFILE* out);
// KFileOpenFileEx over all archives with the default search flags.
u32 KFileOpenFile(const char* name, HKFILE* out);
BOOL KFileCloseFile(HKFILE file);
// The search of KFileOpenFileEx without opening.
u32 KFileExists(HKARCHIVE archive, const char* name, u32 searchFlags);
u32 KFileExistsSimple(const char* name);

// Reads at the file's position (or at the overlapped record's); true only when
// every byte asked for arrived, or the read was queued (with an overlapped
// record). Fewer bytes set error 38; a damaged sector fails the read with
// 0x85100083 and a damaged sector offset table with 13 (no bytes of a damaged
// sector are delivered).
BOOL KFileReadFile(HKFILE file, void* buffer, u32 count, u32* read, KFILEOVERLAPPED* overlapped);
BOOL KFileReadFileWithCallback(HKFILE file, void* buffer, u32 count, u32* read, KFILEOVERLAPPED* overlapped,
                               KFILECOMPLETION* completion);
u32 KFileGetFileSize(HKFILE file, u32* high);
// Method 0 from the start, 1 from the position, 2 from the end; the high part
// must be null or point to 0. The new position, or 0xFFFFFFFF on error.
u32 KFileSetFilePointer(HKFILE file, i32 distance, i32* high, u32 method);
BOOL KFileGetFileName(HKFILE file, char* buffer, u32 size);
BOOL KFileGetFilePath(HKFILE file, char* buffer, u32 size);
BOOL KFileGetFileArchive(HKFILE file, HKARCHIVE* archive);
u32 KFileGetFileCrc(HKFILE file);
BOOL KFileGetFileMd5(HKFILE file, u8 digest[16]);
u32 KFileGetCompressedSize(HKFILE file, u32* high);
// A Windows file time (100 ns since 1601).
BOOL KFileGetFileTime(HKFILE file, u64* fileTime);

// Loads a whole file into a new core-heap block of its size + extra bytes (the
// extra bytes zeroed), freed with KFileFreeFile. Sizes that do not fit 32 bits
// are error 8. With an overlapped record the buffer is handed out while the
// read still runs.
BOOL KFileLoadFile(const char* name, void** buffer, u32* size, u32 extra, KFILEOVERLAPPED* overlapped);
BOOL KFileLoadFileEx(HKARCHIVE archive, const char* name, void** buffer, u32* size, u32 extra, u32 searchFlags,
                     KFILEOVERLAPPED* overlapped);
BOOL KFileFreeFile(void* buffer);
// The standard CRC-32 of a file on disk; 0 when it cannot be read.
u32 KFileComputeCrc(const char* path);

// ---- settings -----------------------------------------------------------------

// The base folder: empty clears it (the program's folder on next use); a
// folder longer than 259 bytes with its "\" is error 161.
BOOL KFileSetBasePath(const char* folder);
BOOL KFileGetBasePath(char* buffer, u32 size);
// Sets the default search flags (bits 0 and 1).
BOOL KFileEnableDirectAccess(u32 flags);
BOOL KFileSetIoErrorMode(u32 mode, KFileIoErrorCallback callback);
void KFileSetLocale(u16 locale);
u16 KFileGetLocale();
void KFileSetPlatform(u8 platform);
// Returns the previous callback.
KFileOpenCallback KFileSetOpenCallback(KFileOpenCallback callback, void* user);

// ---- the read worker ------------------------------------------------------------

void KFileCancelRequests(void* ownerTag);
// True when a queued request was removed.
BOOL KFileCancelRequestsEx(void* ownerTag);
// Makes the queued requests of the tag urgent (priority above 0) or not.
void KFileSetRequestPriority(void* ownerTag, i32 priority);
// A power of two (else error 87).
void KFileSetDataChunkSize(u32 size);
// Bytes per second of paced reads; 0 = no pacing.
void KFileSetReadRate(u32 bytesPerSecond);
void KFileSetSeekOrder(BOOL on);
u32 KFileStartReadWorker(u32* threadId, void** threadHandle);

// ---- audio streams ----------------------------------------------------------------

BOOL KFileSetSoundObject(PlatSoundDevice* device);
// Streams a RIFF WAVE file through a looping sound buffer (the caller's, or
// one made from the sound object). 13 for a file that is no usable WAVE,
// 0x8510006F for a loose file without permission, 0x85100071 without sound object.
BOOL KFileOpenAudioStream(HKFILE file, u32 bufferSize, u32 flags, u32 startOffset, i32 volume, i32 pan,
                          PlatSoundBuffer* buffer);
BOOL KFileOpenAudioStreamSimple(HKFILE file, u32 bufferSize, u32 flags);
// 0x85100072 when the file has no stream or its stream has finished.
BOOL KFileGetAudioStreamPosition(HKFILE file, u32* played, u32* dataSize);
BOOL KFileGetAudioStreamVolume(HKFILE file, i32* volume, i32* pan);
BOOL KFileSetAudioStreamVolume(HKFILE file, i32 volume, i32 pan);
BOOL KFileCloseAudioStreams(HKFILE file);
BOOL KFileStopAudioStreams();

// ---- life -------------------------------------------------------------------------

// Stops the read worker, reports still-open files, archives and streams as
// leaks (KErrReportHandleLeak), frees everything and restores the initial
// settings. The game does not call it; tests do, to start afresh.
BOOL KFileDestroy();
