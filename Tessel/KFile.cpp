// Archive and file access: the archive list, the file search over archives
// and disk, opening, reading, seeking and loading files, and the settings.
#include "Tessel/KFile.h"

#include <zlib.h>

#include <cstring>
#include <string>

#include "Platform/PlatError.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatPath.h"
#include "Platform/PlatProcess.h"
#include "Platform/PlatSystem.h"
#include "Platform/PlatTime.h"
#include "Tessel/KArchiveConfig.h"
#include "Tessel/KArchiveCrypt.h"
#include "Tessel/KErr.h"
#include "Tessel/KFileInternal.h"
#include "Tessel/KMem.h"
#include "Tessel/KStr.h"

namespace {

constexpr u32 kReadAheadSize = 4096;
// The largest block the heaps serve; a larger request would end the process.
constexpr u64 kHeapLargest = 0x7FFFFFFF;
// From this size on a block is first weighed against the memory still free.
constexpr u64 kWeighAbove = 32u << 20;
constexpr u64 kFileTimeEpoch = 11644473600ULL;  // seconds from 1601 to 1970

// Returns 0 so that a caller can set the error and leave in one statement; the same 0 serves as
// FALSE, as "not found" and as a null count.
BOOL Fail(u32 code) {
  KErrSetLastError(code);
  return 0;
}

// Holds the file lock; Leave/Enter let a call wait outside it.
class FileLock {
 public:
  FileLock() : m_lock(KFileGlobals().lock) { m_lock.Enter(); }
  ~FileLock() {
    // A function may return after Leave without entering again, so the lock is given up here only
    // while it is still held.
    if (m_held) m_lock.Leave();
  }
  void Leave() {
    m_lock.Leave();
    m_held = false;
  }
  void Enter() {
    m_lock.Enter();
    m_held = true;
  }

 private:
  PlatCritSect& m_lock;
  bool m_held = true;
};

// A leading "/" is the host's root too: the game form of a host path starts with "\".
bool IsRooted(const char* name) {
  return name[0] == '\\' || name[0] == '/' || std::strstr(name, ":\\") != nullptr || std::strstr(name, "\\\\") != nullptr;
}

// Cuts the program's name off its host path and converts the rest: "/games/run" gives the game
// form of "/games" plus a closing backslash. A path without a slash stands for the current folder.
std::string ProgramFolder() {
  std::string exe = PlatGetExecutablePath();
  std::size_t slash = exe.rfind('/');
  std::string dir = slash == std::string::npos ? std::string(".") : exe.substr(0, slash);
  return PlatHostToGamePath(dir) + "\\";
}

// Fills the base path on first use and keeps it in the shared state, so callers must hold the file
// lock. A program folder too long for the field leaves it empty.
const char* BasePath(KFileState& g) {
  if (!g.basePath[0]) {
    std::string folder = ProgramFolder();
    if (folder.size() < PLAT_MAX_PATH) KStrCopy(g.basePath, folder.c_str(), PLAT_MAX_PATH);
  }
  return g.basePath;
}

// Relative names are joined to the current folder as it is at the time of the call, so the result
// changes when the process changes folder.
std::string MakeAbsolute(const std::string& path) {
  if (IsRooted(path.c_str())) return path;
  return PlatHostToGamePath(PlatGetCurrentFolder()) + "\\" + path;
}

bool IsExistingFile(const std::string& gamePath) {
  // The probe puts the system's last error back, so a look at the disk that finds nothing leaves
  // no trace in it.
  u32 saved = PlatGetLastError();
  bool there = false;
  std::string host = PlatPathToHost(gamePath.c_str(), 0, &there);
  bool found = there && !host.empty() && PlatIsRegularFile(host.c_str());
  PlatSetLastError(saved);
  return found;
}

// The disk look of a search: the bare name in the base folder (bit 1), then
// the path (bit 0).
bool LooseLook(KFileState& g, const char* name, u32 flags, std::string* path) {
  // For "units\a.txt" this tries "a.txt" directly in the base folder. It comes before the full
  // path, so with both bits set a file there wins over one in the subfolder.
  if (flags & KFILE_SEARCH_BARE_NAME) {
    const char* bare = std::strrchr(name, '\\');
    std::string p = MakeAbsolute(std::string(BasePath(g)) + (bare ? bare + 1 : name));
    if (IsExistingFile(p)) {
      *path = p;
      return true;
    }
  }
  if (flags & KFILE_SEARCH_PATH) {
    std::string p = IsRooted(name) ? std::string(name) : MakeAbsolute(std::string(BasePath(g)) + name);
    if (IsExistingFile(p)) {
      *path = p;
      return true;
    }
  }
  return false;
}

struct Found {
  ARCHIVEREC* tables = nullptr;  // the archive whose tables and file hold the entry
  u32 block = 0;
  std::string disk;
};

// The file search (under the file lock): KFILE_IN_ARCHIVE, KFILE_ON_DISK, or
// 0 with the error set.
u32 Search(KFileState& g, HKARCHIVE named, const char* name, u32 flags, Found* out) {
  bool diskTried = false, diskHit = false;
  // The disk is looked at once at most per search, however many archives permit it, since the
  // answer does not depend on the archive.
  auto disk = [&] {
    if (!diskTried) {
      diskTried = true;
      diskHit = LooseLook(g, name, flags, &out->disk);
    }
    return diskHit;
  };
  const bool looseAllowed = (flags & (KFILE_SEARCH_PATH | KFILE_SEARCH_BARE_NAME)) != 0;
  // With no archives open the disk is the only source, and it is used only when the flags ask for
  // it.
  if (g.archives.IsEmpty()) {
    if (looseAllowed && disk()) return KFILE_ON_DISK;
    KErrSetLastError(PLAT_ERROR_FILE_NOT_FOUND);
    return KFILE_NOT_FOUND;
  }
  for (ARCHIVEREC* a = g.archives.Head(); a; a = g.archives.Next(a)) {
    // A named search matches that one record and ignores its disable count; an unnamed search
    // skips disabled archives.
    if (named ? a != named : a->disableCount > 0) continue;
    // The disk is looked at just before the first eligible archive that permits an override.
    // Archives ahead of it that forbid one are searched first, and if all of them forbid it the
    // disk is never looked at.
    if (looseAllowed && !a->noLooseOverride && disk()) return KFILE_ON_DISK;
    // A folder view has no tables of its own. It looks its names up in the parent's with its
    // folder in front: in a view of "units" the name "a.txt" becomes "units\a.txt".
    ARCHIVEREC* tables = a->parent ? a->parent : a;
    std::string viewName;
    const char* lookup = name;
    if (a->parent) {
      viewName = std::string(a->folder) + "\\" + name;
      lookup = viewName.c_str();
    }
    i64 index = KArchiveLookup(tables, lookup, g.locale, g.platform);
    if (index < 0) continue;
    const BlockEntry& b = tables->blocks[index];
    if (!(b.flags & BLOCK_EXISTS) ||
        ((flags & KFILE_SEARCH_DIRECT) && (b.flags & (BLOCK_COMPRESSION_MASK | BLOCK_ENCRYPTED)))) {
      // An entry that is marked as not existing, or that cannot be read directly, ends the search.
      // Archives of lower priority are not asked, so such an entry hides their file of the same
      // name.
      KErrSetLastError(KFILE_ERROR_FILE_INVALID);
      return KFILE_NOT_FOUND;
    }
    // The parent rather than the view is handed out, because the block index counts in the
    // parent's table and the data lies in its file.
    out->tables = tables;
    out->block = static_cast<u32>(index);
    return KFILE_IN_ARCHIVE;
  }
  KErrSetLastError(PLAT_ERROR_FILE_NOT_FOUND);
  return KFILE_NOT_FOUND;
}

// Sizes an archived file must keep to be read at all: its stored bytes lie in
// the archive, an uncompressed file is no larger than what is stored, and a
// compressed file's offset table fits in its stored bytes.
bool EntryFits(const ARCHIVEREC* a, const BlockEntry& b) {
  // An empty file has no bytes to read, so its position and stored size do not matter.
  if (b.fileSize == 0) return true;
  // Summed in 64 bits, because two 32-bit values could wrap to a small number and pass the test.
  if (static_cast<u64>(b.dataPosition) + b.storedSize > a->archiveEnd) return false;
  if (!(b.flags & BLOCK_COMPRESSION_MASK)) return b.fileSize <= b.storedSize;
  // Sectors are rounded up and the table has one offset more than there are sectors: 10000 bytes
  // in sectors of 4096 make 3 sectors, so 4 offsets or 16 bytes must be stored.
  u64 sectors = (static_cast<u64>(b.fileSize) + a->sectorSize - 1) / a->sectorSize;
  return (sectors + 1) * 4 <= b.storedSize;
}

// Declared ahead because the two functions call each other: freeing a view or a nested archive can
// drop the last reference to the archive beneath it.
void FreeArchive(ARCHIVEREC* a);

void ReleaseArchive(ARCHIVEREC* a) {
  if (--a->refs == 0) FreeArchive(a);
}

void FreeArchive(ARCHIVEREC* a) {
  KFileState& g = KFileGlobals();
  g.archives.UnlinkNode(a);
  // The shared state must not keep a pointer to a record that is about to be freed.
  if (g.lastServedArchive == a) g.lastServedArchive = nullptr;
  KArchiveFreeTables(a);
  // A nested archive borrows the handle of the archive around it, which still reads through it, so
  // only the owner closes it.
  if (a->ownsFile && a->file) PlatFileClose(a->file);
  // Both links are copied out first, because they are still needed once the record is gone.
  FILEREC* outer = a->outerFile;
  ARCHIVEREC* parent = a->parent;
  KFileFreeRecord(a, "ARCHIVEREC");
  // A nested archive reads through its inner file's archive: it lets go only now.
  if (outer) KFileReleaseFile(outer);
  if (parent) ReleaseArchive(parent);
}

// Puts the archive before the first one whose priority is not greater.
void InsertByPriority(KFileState& g, ARCHIVEREC* a) {
  // Among equal priorities the newest comes first and is searched first: adding a 5 to 10, 5, 3
  // gives 10, new 5, 5, 3.
  ARCHIVEREC* at = g.archives.Head();
  while (at && at->priority > a->priority) at = g.archives.Next(at);
  g.archives.LinkNode(a, TKLINK_BEFORE, at);
}

// With no archive open and no setting made, names are looked for on disk by path. As soon as an
// archive is open, an unset default means archives only. The list is read here, so the file lock
// must be held.
u32 EffectiveDefaultFlags(KFileState& g) {
  if (g.defaultSearch == 0 && g.archives.IsEmpty()) return KFILE_SEARCH_PATH;
  return g.defaultSearch;
}

bool CopyOut(char* buffer, u32 size, const char* text) {
  if (!buffer || !size) return Fail(PLAT_ERROR_INVALID_PARAMETER);
  // The terminator counts, so "abc" needs 4 bytes. A buffer that is too small gets an empty string
  // and an error, not a cut-off text.
  if (KStrLength(text) + 1 > size) {
    buffer[0] = 0;
    return Fail(PLAT_ERROR_INSUFFICIENT_BUFFER);
  }
  KStrCopy(buffer, text, size);
  return true;
}

// Copies each array "(attributes)" holds into the widened block entries.
void ReadAttributes(ARCHIVEREC* a) {
  HKFILE f = nullptr;
  // The search goes through the registered list, so the archive must be in it by now. Flags of 0
  // keep the disk out, so a loose file of that name cannot stand in for the archive's own.
  if (KFileOpenFileEx(a, KARCHIVE_ATTRIBUTES_NAME, 0, &f) != KFILE_IN_ARCHIVE) return;
  u32 size = KFileGetFileSize(f, nullptr);
  u8 head[8];
  u32 got = 0;
  if (size >= 8 && KFileReadFile(f, head, 8, &got, nullptr)) {
    u32 flags = KLoad32(head + 4);
    u64 n = a->header.blockTableEntries;
    // The size must match the announced arrays exactly, each with one element per block: 100
    // blocks with flags 3 need 8 + 400 + 800 = 1208 bytes. On a mismatch nothing is copied and the
    // archive stays usable without the attributes.
    u64 expected = 8 + ((flags & 1) ? 4 * n : 0) + ((flags & 2) ? 8 * n : 0) + ((flags & 4) ? 16 * n : 0);
    u32 error = 0;
    u8* body = expected == size && size > 8
                   ? static_cast<u8*>(KFileAllocData(size - 8, __FILE__, __LINE__, 0, &error))
                   : nullptr;
    if (body) {
      if (KFileReadFile(f, body, size - 8, &got, nullptr)) {
        // The lock covers just the copying into the shared entries; the read before it took the
        // lock for itself. The arrays follow each other in the order of their flag bits, and p
        // walks through them without being reset.
        FileLock lock;
        const u8* p = body;
        if (flags & 1)
          for (u64 i = 0; i < n; ++i, p += 4) a->blocks[i].crc32 = KLoad32(p);
        if (flags & 2)
          for (u64 i = 0; i < n; ++i, p += 8) {
            a->blocks[i].fileTimeLow = KLoad32(p);
            a->blocks[i].fileTimeHigh = KLoad32(p + 4);
          }
        if (flags & 4)
          for (u64 i = 0; i < n; ++i, p += 16) std::memcpy(a->blocks[i].md5, p, 16);
      }
      KMemFree(body, __FILE__, __LINE__, 0);
    }
  }
  KFileCloseFile(f);
}

// Registers a loaded archive and starts the worker for it (under the lock).
void Register(KFileState& g, ARCHIVEREC* a) {
  InsertByPriority(g, a);
  // Archives that read in the caller's thread do not need the worker, so it is started only for
  // this mode.
  if (a->readMode == 1) KFileStartWorkerLocked();
}

// Equal counters mean an empty buffer. A change of the position must call this, or the next read
// would deliver bytes from the old place.
void ReadAheadReset(FILEREC* f) {
  f->readAheadConsumed = 0;
  f->readAheadFilled = 0;
}

void CallOpenCallback(const char* name) {
  KFileState& g = KFileGlobals();
  KFileOpenCallback callback;
  void* user;
  {
    FileLock lock;
    // The function and its user value are copied together under the lock, so they belong to each
    // other. The call itself is made after the lock is left, so the callback does not hold up
    // other threads.
    callback = g.openCallback;
    user = g.openUser;
  }
  if (callback) callback(name, user);
}

// The common body of KFileReadFile and KFileReadFileWithCallback.
BOOL Read(HKFILE f, void* buffer, u32 count, u32* outRead, KFILEOVERLAPPED* ov, KFILECOMPLETION* completion) {
  if (outRead) *outRead = 0;
  if (!f || !buffer) return Fail(PLAT_ERROR_INVALID_PARAMETER);
  // A read of nothing succeeds at once, but the event is still set, or a caller waiting on it
  // would wait for good.
  if (count == 0) {
    if (ov && ov->event) ov->event->Set();
    return 1;
  }
  FileLock lock;
  u8* out = static_cast<u8*>(buffer);
  u32 total = 0;

  if (!f->archive && !ov) {  // a loose file, read at the system position
    u64 at = 0;
    // The position of a loose file lives in the system handle, not in the record. It is read first
    // and then set to at + got, so that it moves on by exactly the bytes delivered.
    PlatFileSeek(f->file, 0, PLAT_SEEK_CURRENT, &at);
    u32 got = 0;
    KFileSystemRead(f->name, f->file, at, out, count, &got);
    PlatFileSeek(f->file, static_cast<i64>(at + got), PLAT_SEEK_BEGIN, nullptr);
    if (outRead) *outRead = got;
    return got == count ? 1 : Fail(PLAT_ERROR_HANDLE_EOF);
  }

  u32 want = count;
  u8* target = out;
  u32 length = want;
  bool intoReadAhead = false;
  if (f->archive && !ov) {
    // What an earlier small read left over is served first: with 96 bytes filled and 10 consumed,
    // a read of 100 takes the 86 left and fetches the other 14 from the moved position.
    u32 avail = f->readAheadFilled - f->readAheadConsumed;
    if (avail) {
      u32 n = avail < want ? avail : want;
      std::memcpy(out, f->readAhead + f->readAheadConsumed, n);
      f->readAheadConsumed += n;
      f->position += n;
      total += n;
      want -= n;
      out += n;
    }
    if (want == 0) {
      if (outRead) *outRead = total;
      return 1;
    }
    target = out;
    length = want;
    // A small read fills the read-ahead buffer up to the next sector boundary.
    u32 ss = f->archive->sectorSize;
    // At position 4000 with sectors of 4096 the room is 96 bytes, so a read of 10 fetches all 96
    // and the following small reads are served from memory. A read of 96 or more goes straight
    // into the caller's buffer.
    u32 room = ss - f->position % ss;
    if (room > kReadAheadSize) room = kReadAheadSize;
    if (want < room) {
      intoReadAhead = true;
      target = f->readAhead;
      length = room;
    }
  }
  // An overlapped read takes its place from its own record and neither uses nor moves the file's
  // position, so several can run on one file.
  const u32 position = ov ? ov->offset : f->position;

  u32 got = 0, fault = 0;
  // Loose files that get this far are overlapped ones, as the others were served above, and they
  // go through the queue.
  const bool worker = !f->archive || f->archive->readMode != 0;
  if (!worker || (!ov && KFileOnWorkerThread())) {
    // Served at once in this thread (a worker-thread caller never waits on itself).
    got = KFileReadNow(f, position, target, length, &fault);
    if (ov) {
      ov->internalHigh = got;
      // The completion and the event run without the lock, so the code they wake or call can use
      // the file functions from another thread as well. The bytes are in place before either one
      // is told.
      lock.Leave();
      if (completion && completion->function) completion->function(target, got, completion);
      if (ov->event) ov->event->Set();
      lock.Enter();
    }
  } else if (ov) {
    KFileQueueRead(f, position, target, length, false, ov, completion);
    // Success here means queued: the byte count given back stays 0, and the result arrives through
    // the overlapped record.
    return 1;
  } else if (completion || !KFileServeIdleLocked(f, position, target, length, &got, &fault)) {
    // Reached when the read was not served on the spot. The group carries the result back, so its
    // count and fault are read before it is released.
    READGROUP* group = KFileQueueRead(f, position, target, length, true, nullptr, completion);
    // Waiting with the lock held would shut out the other calls that need it, so it is left for
    // the wait and taken again before the shared fields are touched.
    lock.Leave();
    group->ownEvent.Wait(PLAT_INFINITE);
    lock.Enter();
    got = group->delivered;
    fault = group->fault;
    KFileReleaseGroup(group);
  }

  // A read-ahead fetch can return more than was asked for, so the count is cut to the request; the
  // surplus stays in the buffer between the two counters.
  u32 delivered = got < want ? got : want;
  if (intoReadAhead) {
    std::memcpy(out, f->readAhead, delivered);
    f->readAheadConsumed = delivered;
    f->readAheadFilled = got;
  }
  // The position moves by the bytes delivered to the caller and not by those fetched, so it keeps
  // matching the consumed counter of the read-ahead buffer.
  if (!ov) f->position += delivered;
  total += delivered;
  if (outRead) *outRead = total;
  // A short read fails even though outRead tells how much arrived. With no fault noted, the cause
  // is the end of the file.
  if (delivered < want) return Fail(fault ? fault : PLAT_ERROR_HANDLE_EOF);
  return 1;
}

// Reads the tables of a new archive record over [start, end) of its file and
// registers it; the attributes are read after the lock is left.
BOOL LoadAndRegister(KFileState& g, ARCHIVEREC* a, u32 flags, i32 priority, u32 start, u32 end, FileLock& lock,
                     HKARCHIVE* out) {
  a->readMode = (flags & KFILE_ARCHIVE_WORKER_READS) ? 1 : 0;
  a->noLooseOverride = (flags & KFILE_ARCHIVE_NO_LOOSE_OVERRIDE) ? 1 : 0;
  a->priority = priority;
  a->refs = 1;
  a->archiveStart = start;
  a->archiveEnd = end;
  if (u32 e = KArchiveLoad(a)) {
    // The record owns its file, or holds its outer file, from before this call, so freeing it also
    // cleans up what the caller opened.
    FreeArchive(a);
    return Fail(e);
  }
  Register(g, a);
  *out = a;
  // The attributes are read through the public file calls, which lock for themselves and may wait
  // for the worker, so the lock must be left first.
  lock.Leave();
  ReadAttributes(a);
  return 1;
}

}  // namespace

// ---- state ------------------------------------------------------------------------

void KFileState::Reset() {
  basePath[0] = 0;
  locale = 0;
  platform = 0;
  defaultSearch = 0;
  // Stored atomically, here and in KFileSetIoErrorMode, because the setter does not take the file
  // lock.
  __atomic_store_n(&ioMode, KFILE_IO_FATAL, __ATOMIC_RELAXED);
  __atomic_store_n(&ioCallback, nullptr, __ATOMIC_RELAXED);
  openCallback = nullptr;
  openUser = nullptr;
  sound = nullptr;
  chunkSize = 131072;
  readRate = 0;
  seekOrder = true;
  stop = false;
  current = nullptr;
  stoppingStreams = false;
  held = false;
  servedAny = false;
  lastServedTime = 0;
  lastServedKey = 0;
  lastServedArchive = nullptr;
}

KFileState& KFileGlobals() {
  // Built on the first call and never destroyed, so it can still be used while static objects are
  // being torn down.
  static KFileState* state = [] {
    auto* s = new KFileState;
    s->Reset();
    return s;
  }();
  return *state;
}

void KFileReleaseFile(FILEREC* f) {
  if (--f->refs) return;
  KFileState& g = KFileGlobals();
  g.files.UnlinkNode(f);
  if (f->file) PlatFileClose(f->file);
  // The archive is remembered because the record is freed before its reference is dropped. That
  // reference may be the last one, and would then free the tables that the record's block points
  // into.
  ARCHIVEREC* a = f->archive;
  if (a) KArchiveDropCache(a);
  if (f->sectorOffsets) KMemFree(f->sectorOffsets, __FILE__, __LINE__, 0);
  if (f->readAhead) KMemFree(f->readAhead, __FILE__, __LINE__, 0);
  if (f->diskPath) KMemFree(f->diskPath, __FILE__, __LINE__, 0);
  KFileFreeRecord(f, "FILEREC");
  if (a) ReleaseArchive(a);
}

void* KFileAllocData(u64 size, const char* name, i32 line, u32 flags, u32* error) {
  bool fits = size <= kHeapLargest;
  // Large blocks are compared with the free memory first, so that the caller gets an error code
  // instead. If the memory status cannot be had, the request goes ahead.
  if (fits && size >= kWeighAbove) {
    PlatMemoryStatus m{};
    if (PlatGetMemoryStatus(&m)) fits = size <= m.availablePage && size <= m.availableVirtual;
  }
  if (!fits) {
    *error = PLAT_ERROR_NOT_ENOUGH_MEMORY;
    return nullptr;
  }
  // A size of 0 asks for one byte, so a null result here is left to mean a refused size, with the
  // error set.
  return KMemAlloc(static_cast<u32>(size ? size : 1), name, line, flags);
}

u32 KFileReadNow(FILEREC* f, u32 position, u8* dest, u32 length, u32* fault) {
  *fault = 0;
  if (f->archive) return KArchiveReadCached(f, position, dest, length, fault);
  u32 got = 0;
  KFileSystemRead(f->name, f->file, position, dest, length, &got);
  return got;
}

// ---- archives -----------------------------------------------------------------------

BOOL KFileOpenArchive(const char* name, i32 priority, u32 flags, HKARCHIVE* out) {
  if (out) *out = nullptr;
  if (!name || !*name || !out) return Fail(PLAT_ERROR_INVALID_PARAMETER);
  KFileState& g = KFileGlobals();
  FileLock lock;
  KArchiveScrambleTable();
  std::string path;
  // A name that exists as given, seen from the current folder, is used unchanged even if the base
  // folder has one too. Only other relative names are put under the base folder.
  if (IsExistingFile(name) || IsRooted(name))
    path = name;
  else
    path = MakeAbsolute(std::string(BasePath(g)) + name);
  if (path.size() >= PLAT_MAX_PATH) return Fail(PLAT_ERROR_FILENAME_EXCED_RANGE);
  std::string host = PlatPathToHost(path.c_str());
  PlatFile* file = host.empty() ? nullptr : PlatFileOpen(host.c_str(), PLAT_FILE_READ);
  if (!file) return Fail(PlatGetLastError());
  u64 size = 0;
  // Positions inside an archive are 32-bit, so a file of 4 GB or more is refused before its tables
  // are read.
  if (!PlatFileGetSize(file, &size) || size > 0xFFFFFFFFu) {
    PlatFileClose(file);
    return Fail(PLAT_ERROR_INVALID_DATA);
  }
  auto* a = KFileNewRecord<ARCHIVEREC>("ARCHIVEREC");
  KStrCopy(a->name, path.c_str(), PLAT_MAX_PATH);
  a->file = file;
  a->ownsFile = true;
  return LoadAndRegister(g, a, flags, priority, 0, static_cast<u32>(size), lock, out);
}

BOOL KFileCloseArchive(HKARCHIVE a) {
  if (!a) return Fail(PLAT_ERROR_INVALID_PARAMETER);
  KFileState& g = KFileGlobals();
  FileLock lock;
  // The archive leaves the list at once, so searches stop finding it. Its record and tables stay
  // until the files, views and nested archives that refer to it have let go as well.
  g.archives.UnlinkNode(a);
  ReleaseArchive(a);
  return 1;
}

BOOL KFileGetArchiveName(HKARCHIVE a, char* buffer, u32 size) {
  if (!a) return Fail(PLAT_ERROR_INVALID_PARAMETER);
  FileLock lock;
  return CopyOut(buffer, size, a->name);
}

BOOL KFileGetArchivePriority(HKARCHIVE a, i32* priority) {
  if (!a || !priority) return Fail(PLAT_ERROR_INVALID_PARAMETER);
  FileLock lock;
  *priority = a->priority;
  return 1;
}

BOOL KFileEnableArchive(HKARCHIVE a, BOOL enable) {
  if (!a) return Fail(PLAT_ERROR_INVALID_PARAMETER);
  FileLock lock;
  if (enable) {
    // Disabling counts: after two calls to disable, two to enable are needed. Enabling an archive
    // that is not disabled changes nothing.
    if (a->disableCount) --a->disableCount;
  } else {
    ++a->disableCount;
  }
  return 1;
}

BOOL KFileOpenArchiveFolder(HKARCHIVE parent, const char* folder, i32 priority, u32 flags, HKARCHIVE* out) {
  if (out) *out = nullptr;
  if (!parent || !folder || !*folder || !out) return Fail(PLAT_ERROR_INVALID_PARAMETER);
  KFileState& g = KFileGlobals();
  FileLock lock;
  std::string prefix = folder;
  while (parent->parent) {  // a view of a view searches the first parent
    // The outer folder goes in front: a view of "b" made on a view of "a" gets "a\b" on the real
    // archive. Search relies on this, as it follows only one parent link.
    prefix = std::string(parent->folder) + "\\" + prefix;
    parent = parent->parent;
  }
  if (prefix.size() >= PLAT_MAX_PATH) return Fail(PLAT_ERROR_FILENAME_EXCED_RANGE);
  auto* v = KFileNewRecord<ARCHIVEREC>("ARCHIVEREC");
  KStrCopy(v->name, parent->name, PLAT_MAX_PATH);
  KStrCopy(v->folder, prefix.c_str(), PLAT_MAX_PATH);
  v->parent = parent;
  // The view keeps its parent's tables alive even if the parent's handle is closed first;
  // FreeArchive gives this reference back.
  ++parent->refs;
  v->readMode = parent->readMode;
  v->noLooseOverride = (flags & KFILE_ARCHIVE_NO_LOOSE_OVERRIDE) ? 1 : 0;
  v->priority = priority;
  v->refs = 1;
  v->sectorSize = parent->sectorSize;
  InsertByPriority(g, v);
  *out = v;
  return 1;
}

BOOL KFileOpenArchiveInArchive(HKARCHIVE outer, const char* name, i32 priority, u32 flags, HKARCHIVE* out) {
  if (out) *out = nullptr;
  if (!name || !*name || !out) return Fail(PLAT_ERROR_INVALID_PARAMETER);
  KFileState& g = KFileGlobals();
  HKFILE f = nullptr;
  u32 searchFlags;
  {
    FileLock lock;
    // The default flags hold just the two disk bits, because KFileEnableDirectAccess masks the
    // rest. The open below therefore returns a real file record and not a raw system handle.
    searchFlags = EffectiveDefaultFlags(g);
  }
  u32 where = KFileOpenFileEx(outer, name, searchFlags, &f);
  if (where == KFILE_NOT_FOUND) return 0;
  if (where == KFILE_ON_DISK) {
    // The path is copied because closing the file frees it.
    std::string path = f->diskPath;
    KFileCloseFile(f);
    return KFileOpenArchive(path.c_str(), priority, flags, out);
  }
  FileLock lock;
  const BlockEntry* b = f->block;
  // The nested archive is read as a plain range of the outer file, which works only if its bytes
  // are stored there as they are.
  if (b->flags & (BLOCK_COMPRESSION_MASK | BLOCK_ENCRYPTED)) {
    lock.Leave();
    KFileCloseFile(f);
    return Fail(KFILE_ERROR_FILE_INVALID);
  }
  auto* a = KFileNewRecord<ARCHIVEREC>("ARCHIVEREC");
  KStrCopy(a->name, f->archive->name, PLAT_MAX_PATH);
  a->file = f->archive->file;
  a->ownsFile = false;
  a->outerFile = f;  // kept open until the nested archive is freed
  // The nested archive now owns this file. Out of the list it is no longer counted as an open
  // handle when KFileDestroy reports leaks.
  g.files.UnlinkNode(f);
  // The end cannot wrap: opening the file has checked that its size is within the stored bytes and
  // that these lie inside the outer archive.
  return LoadAndRegister(g, a, flags, priority, b->dataPosition, b->dataPosition + b->fileSize, lock, out);
}

// ---- files ------------------------------------------------------------------------

u32 KFileOpenFileEx(HKARCHIVE archive, const char* name, u32 flags, HKFILE* out) {
  if (out) *out = nullptr;
  if (!name || !*name || !out) return Fail(PLAT_ERROR_INVALID_PARAMETER);
  if (KStrLength(name) >= PLAT_MAX_PATH) return Fail(PLAT_ERROR_FILENAME_EXCED_RANGE);
  KFileState& g = KFileGlobals();
  FileLock lock;
  KArchiveScrambleTable();
  Found found;
  u32 where = Search(g, archive, name, flags, &found);
  if (where == KFILE_NOT_FOUND) return 0;

  if (where == KFILE_ON_DISK) {
    std::string host = PlatPathToHost(found.disk.c_str());
    PlatFile* file = host.empty() ? nullptr : PlatFileOpen(host.c_str(), PLAT_FILE_READ);
    if (!file) return Fail(PlatGetLastError());
    // A direct open hands out the system file itself, cast to the handle type. It is not a record,
    // so it must not be given to the functions here that take one.
    if (flags & KFILE_SEARCH_DIRECT) {
      *out = reinterpret_cast<HKFILE>(file);
    } else {
      auto* f = KFileNewRecord<FILEREC>("FILEREC");
      KStrCopy(f->name, name, PLAT_MAX_PATH);
      u32 len = static_cast<u32>(found.disk.size()) + 1;
      f->diskPath = static_cast<char*>(KMemAlloc(len, __FILE__, __LINE__, 0));
      std::memcpy(f->diskPath, found.disk.c_str(), len);
      f->file = file;
      f->refs = 1;
      g.files.LinkNode(f, TKLINK_BEFORE);
      *out = f;
    }
  } else {
    ARCHIVEREC* a = found.tables;
    BlockEntry* b = &a->blocks[found.block];
    if (flags & KFILE_SEARCH_DIRECT) {
      std::string host = PlatPathToHost(a->name);
      PlatFile* file = host.empty() ? nullptr : PlatFileOpen(host.c_str(), PLAT_FILE_READ);
      if (!file) return Fail(PLAT_ERROR_FILE_NOT_FOUND);
      // The caller gets a separate handle placed at the file's first byte, so its reads do not
      // disturb the archive's own handle. Search has already refused compressed and encrypted
      // entries for this mode.
      PlatFileSeek(file, b->dataPosition, PLAT_SEEK_BEGIN, nullptr);
      *out = reinterpret_cast<HKFILE>(file);
    } else {
      // The checks and the allocation that can be refused come before the record is made, so a
      // failure up to here has nothing to undo.
      if (!EntryFits(a, *b)) return Fail(PLAT_ERROR_INVALID_DATA);
      const u32 sectors = static_cast<u32>((static_cast<u64>(b->fileSize) + a->sectorSize - 1) / a->sectorSize);
      u32* offsets = nullptr;
      if (b->flags & BLOCK_COMPRESSION_MASK) {
        u32 error = 0;
        offsets = static_cast<u32*>(KFileAllocData((static_cast<u64>(sectors) + 1) * 4, __FILE__, __LINE__, 0, &error));
        if (!offsets) return Fail(error);
      }
      auto* f = KFileNewRecord<FILEREC>("FILEREC");
      KStrCopy(f->name, name, PLAT_MAX_PATH);
      f->archive = a;
      f->block = b;
      f->key = KArchiveFileKey(name);
      if (b->flags & BLOCK_KEY_ADJUSTED)
        f->key = KArchiveAdjustKey(f->key, b->dataPosition - a->archiveStart, b->fileSize);
      f->sectorCount = sectors;
      f->sectorOffsets = offsets;
      f->readAhead = static_cast<u8*>(KMemAlloc(kReadAheadSize, __FILE__, __LINE__, 0));
      f->refs = 1;
      // The open file holds its archive, so closing the archive's handle first does not pull the
      // tables from under it.
      ++a->refs;
      g.files.LinkNode(f, TKLINK_BEFORE);
      *out = f;
    }
  }
  lock.Leave();
  CallOpenCallback(name);
  return where;
}

u32 KFileOpenFile(const char* name, HKFILE* out) {
  u32 flags;
  {
    FileLock lock;
    flags = EffectiveDefaultFlags(KFileGlobals());
  }
  return KFileOpenFileEx(nullptr, name, flags, out);
}

BOOL KFileCloseFile(HKFILE f) {
  if (!f) return Fail(PLAT_ERROR_INVALID_PARAMETER);
  KFileState& g = KFileGlobals();
  FileLock lock;
  // The handle goes out of the list right away, while the record lives on until its last reference
  // is dropped.
  g.files.UnlinkNode(f);
  KFileReleaseFile(f);
  return 1;
}

// Runs the same search as an open and returns the same codes, but makes no record and does not
// call the open callback.
u32 KFileExists(HKARCHIVE archive, const char* name, u32 flags) {
  if (!name || !*name) return Fail(PLAT_ERROR_INVALID_PARAMETER);
  KFileState& g = KFileGlobals();
  FileLock lock;
  Found found;
  return Search(g, archive, name, flags, &found);
}

u32 KFileExistsSimple(const char* name) {
  u32 flags;
  {
    FileLock lock;
    flags = EffectiveDefaultFlags(KFileGlobals());
  }
  return KFileExists(nullptr, name, flags);
}

BOOL KFileReadFile(HKFILE f, void* buffer, u32 count, u32* read, KFILEOVERLAPPED* ov) {
  return Read(f, buffer, count, read, ov, nullptr);
}

BOOL KFileReadFileWithCallback(HKFILE f, void* buffer, u32 count, u32* read, KFILEOVERLAPPED* ov,
                               KFILECOMPLETION* completion) {
  return Read(f, buffer, count, read, ov, completion);
}

u32 KFileGetFileSize(HKFILE f, u32* high) {
  if (high) *high = 0;
  if (!f) {
    // 0 is a valid size, so failure is told by 0xFFFFFFFF. A loose file can have that low half
    // too, and then the last error decides.
    KErrSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return 0xFFFFFFFF;
  }
  FileLock lock;
  if (f->archive) return f->block->fileSize;
  u64 size = 0;
  if (!PlatFileGetSize(f->file, &size)) {
    KErrSetLastError(PlatGetLastError());
    return 0xFFFFFFFF;
  }
  if (high) *high = static_cast<u32>(size >> 32);
  return static_cast<u32>(size);
}

u32 KFileSetFilePointer(HKFILE f, i32 distance, i32* high, u32 method) {
  if (!f || (high && *high != 0)) {
    KErrSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return 0xFFFFFFFF;
  }
  FileLock lock;
  if (!f->archive) {
    if (method > 2) {
      KErrSetLastError(PLAT_ERROR_INVALID_PARAMETER);
      return 0xFFFFFFFF;
    }
    // With a high part the distance is the low half of a 64-bit one, as the system reads it.
    i64 d = high ? static_cast<i64>(static_cast<u32>(distance)) : distance;
    u64 cur = 0, size = 0, base = 0;
    if (method == 1) PlatFileSeek(f->file, 0, PLAT_SEEK_CURRENT, &cur), base = cur;
    if (method == 2) PlatFileGetSize(f->file, &size), base = size;
    i64 target = static_cast<i64>(base) + d;
    // A loose file refuses a target before its start, whereas an archived one is moved to 0
    // further down.
    if (target < 0) {
      KErrSetLastError(PLAT_ERROR_NEGATIVE_SEEK);
      return 0xFFFFFFFF;
    }
    u64 now = 0;
    if (!PlatFileSeek(f->file, target, PLAT_SEEK_BEGIN, &now)) {
      KErrSetLastError(PlatGetLastError());
      return 0xFFFFFFFF;
    }
    if (high) *high = static_cast<i32>(now >> 32);
    return static_cast<u32>(now);
  }
  i64 target;
  switch (method) {
    case 0: target = distance; break;
    case 1: target = static_cast<i64>(f->position) + distance; break;
    case 2: target = static_cast<i64>(f->block->fileSize) + distance; break;
    default: return f->position;
  }
  if (target < 0) target = 0;
  // 0xFFFFFFFF is the error result, so the position stops one below it. A position past the end of
  // the file is accepted, and a read from there comes up short.
  if (target > 0xFFFFFFFE) target = 0xFFFFFFFE;
  f->position = static_cast<u32>(target);
  ReadAheadReset(f);
  return f->position;
}

BOOL KFileGetFileName(HKFILE f, char* buffer, u32 size) {
  if (!f) return Fail(PLAT_ERROR_INVALID_PARAMETER);
  FileLock lock;
  return CopyOut(buffer, size, f->name);
}

BOOL KFileGetFilePath(HKFILE f, char* buffer, u32 size) {
  if (!f) return Fail(PLAT_ERROR_INVALID_PARAMETER);
  FileLock lock;
  // An archived file has no path on disk, so the name it was opened by is returned for it.
  return CopyOut(buffer, size, f->diskPath ? f->diskPath : f->name);
}

BOOL KFileGetFileArchive(HKFILE f, HKARCHIVE* archive) {
  if (!f || !archive) return Fail(PLAT_ERROR_INVALID_PARAMETER);
  // Null for a loose file. For a file found through a folder view this is the real archive, not
  // the view.
  FileLock lock;
  *archive = f->archive;
  return 1;
}

u32 KFileGetFileCrc(HKFILE f) {
  if (!f) return Fail(PLAT_ERROR_INVALID_PARAMETER);
  FileLock lock;
  return f->archive ? f->block->crc32 : 0;
}

BOOL KFileGetFileMd5(HKFILE f, u8 digest[16]) {
  if (!f || !digest) return Fail(PLAT_ERROR_INVALID_PARAMETER);
  FileLock lock;
  if (!f->archive) return Fail(PLAT_ERROR_NOT_SUPPORTED);
  std::memcpy(digest, f->block->md5, 16);
  return 1;
}

u32 KFileGetCompressedSize(HKFILE f, u32* high) {
  if (high) *high = 0;
  if (!f) return Fail(PLAT_ERROR_INVALID_PARAMETER);
  FileLock lock;
  return f->archive ? f->block->storedSize : 0;
}

BOOL KFileGetFileTime(HKFILE f, u64* fileTime) {
  if (!f || !fileTime) return Fail(PLAT_ERROR_INVALID_PARAMETER);
  FileLock lock;
  if (f->archive) {
    *fileTime = (static_cast<u64>(f->block->fileTimeHigh) << 32) | f->block->fileTimeLow;
    return 1;
  }
  i64 seconds = 0;
  std::string host = PlatPathToHost(f->diskPath);
  if (host.empty() || !PlatFileModifiedTime(host.c_str(), &seconds)) return Fail(PlatGetLastError());
  *fileTime = (static_cast<u64>(seconds) + kFileTimeEpoch) * 10000000ULL;
  return 1;
}

BOOL KFileLoadFile(const char* name, void** buffer, u32* size, u32 extra, KFILEOVERLAPPED* ov) {
  u32 flags;
  {
    FileLock lock;
    flags = EffectiveDefaultFlags(KFileGlobals());
  }
  return KFileLoadFileEx(nullptr, name, buffer, size, extra, flags, ov);
}

BOOL KFileLoadFileEx(HKARCHIVE archive, const char* name, void** buffer, u32* size, u32 extra, u32 flags,
                     KFILEOVERLAPPED* ov) {
  if (!buffer || !name) return Fail(PLAT_ERROR_INVALID_PARAMETER);
  *buffer = nullptr;
  if (size) *size = 0;
  HKFILE f = nullptr;
  // The direct bit is removed because the calls below need a file record.
  if (!KFileOpenFileEx(archive, name, flags & ~KFILE_SEARCH_DIRECT, &f)) return 0;
  u32 high = 0;
  u32 fileSize = KFileGetFileSize(f, &high);
  u64 total = static_cast<u64>(fileSize) + extra;
  // A damaged sector table refuses the file before its size is allocated.
  u32 error = KArchiveCheckOffsets(f);
  // A high part, or the error value as the size of a loose file, means there is no length that
  // could be loaded into one block.
  if (!error && (high || (!f->archive && fileSize == 0xFFFFFFFF))) error = PLAT_ERROR_NOT_ENOUGH_MEMORY;
  u8* data = error ? nullptr : static_cast<u8*>(KFileAllocData(total, __FILE__, __LINE__, 0, &error));
  if (!data) {
    KFileCloseFile(f);
    return Fail(error);
  }
  // The extra bytes after the contents are zeroed, so with extra 1 a text file can be used as a
  // terminated string. They are not counted in the size returned.
  if (extra) std::memset(data + fileSize, 0, extra);
  u32 got = 0;
  BOOL ok = KFileReadFile(f, data, fileSize, &got, ov);
  // Fetched before the close and the free, either of which could replace the error of the read.
  error = KErrGetLastError();
  KFileCloseFile(f);
  if (!ok) {
    KMemFree(data, __FILE__, __LINE__, 0);
    return Fail(error);
  }
  *buffer = data;
  if (size) *size = fileSize;
  return 1;
}

BOOL KFileFreeFile(void* buffer) {
  if (!buffer) return Fail(PLAT_ERROR_INVALID_PARAMETER);
  return KMemFree(buffer, __FILE__, __LINE__, 0);
}

// Runs zlib's CRC-32 over the file in pieces of 4096 bytes. A failure returns 0, which is also the
// checksum of an empty file, so 0 alone does not tell the two apart.
u32 KFileComputeCrc(const char* path) {
  if (!path || !*path) return Fail(PLAT_ERROR_INVALID_PARAMETER);
  std::string host = PlatPathToHost(path);
  PlatFile* file = host.empty() ? nullptr : PlatFileOpen(host.c_str(), PLAT_FILE_READ);
  if (!file) return 0;
  uLong crc = crc32(0L, Z_NULL, 0);
  u8 piece[4096];
  bool ok = true;
  for (;;) {
    u32 got = 0;
    if (!PlatFileRead(file, piece, sizeof(piece), &got)) {
      ok = false;
      break;
    }
    if (!got) break;
    crc = crc32(crc, piece, got);
  }
  PlatFileClose(file);
  return ok ? static_cast<u32>(crc) : 0;
}

// ---- settings -----------------------------------------------------------------------

BOOL KFileSetBasePath(const char* folder) {
  if (!folder) return Fail(PLAT_ERROR_INVALID_PARAMETER);
  KFileState& g = KFileGlobals();
  FileLock lock;
  u32 len = KStrLength(folder);
  // An empty folder clears the setting, and BasePath then fills in the program's folder again at
  // the next use.
  if (len == 0) {
    g.basePath[0] = 0;
    return 1;
  }
  bool slash = folder[len - 1] == '\\';
  // The length is checked with the backslash that may be added and the terminator, so a folder
  // that does not fit is refused and the old one stays.
  if (len + (slash ? 0 : 1) > PLAT_MAX_PATH - 1) return Fail(PLAT_ERROR_BAD_PATHNAME);
  KStrCopy(g.basePath, folder, PLAT_MAX_PATH);
  if (!slash) KStrAppend(g.basePath, "\\", PLAT_MAX_PATH);
  return 1;
}

BOOL KFileGetBasePath(char* buffer, u32 size) {
  FileLock lock;
  return CopyOut(buffer, size, BasePath(KFileGlobals()));
}

BOOL KFileEnableDirectAccess(u32 flags) {
  FileLock lock;
  // Bits other than the two disk ones are dropped, so that the default can never ask for a direct
  // open.
  KFileGlobals().defaultSearch = flags & (KFILE_SEARCH_PATH | KFILE_SEARCH_BARE_NAME);
  return 1;
}

BOOL KFileSetIoErrorMode(u32 mode, KFileIoErrorCallback callback) {
  KFileState& g = KFileGlobals();
  __atomic_store_n(&g.ioMode, mode, __ATOMIC_RELAXED);
  __atomic_store_n(&g.ioCallback, callback, __ATOMIC_RELAXED);
  return 1;
}

void KFileSetLocale(u16 locale) {
  FileLock lock;
  KFileGlobals().locale = locale;
}

u16 KFileGetLocale() {
  FileLock lock;
  return KFileGlobals().locale;
}

void KFileSetPlatform(u8 platform) {
  FileLock lock;
  KFileGlobals().platform = platform;
}

KFileOpenCallback KFileSetOpenCallback(KFileOpenCallback callback, void* user) {
  KFileState& g = KFileGlobals();
  FileLock lock;
  KFileOpenCallback previous = g.openCallback;
  g.openCallback = callback;
  g.openUser = user;
  return previous;
}

// ---- life -------------------------------------------------------------------------

BOOL KFileDestroy() {
  KFileStopWorker();
  KFileState& g = KFileGlobals();
  FileLock lock;
  // Streams are reported while their file records still exist, because the report takes the name
  // from there.
  for (AUDIOSTREAM* s = g.streams.Head(); s; s = g.streams.Next(s)) KErrReportHandleLeak("AUDIOSTREAM", s->file->name);
  KFileFreeAllStreams();
  KFileCancelAll();
  KFileRunEventRecords();
  while (FILEREC* f = g.files.Head()) {
    KErrReportHandleLeak("HKFILE", f->name);
    g.files.UnlinkNode(f);
    // Setting the count to 1 makes the release free the record whatever references were left.
    // Files go before the archives because each one still gives back its reference to its archive.
    f->refs = 1;
    KFileReleaseFile(f);
  }
  while (ARCHIVEREC* a = g.archives.Head()) {
    KErrReportHandleLeak("HKARCHIVE", a->name);
    g.archives.UnlinkNode(a);
    a->refs = 1;
    ReleaseArchive(a);
  }
  if (g.audioScratch) KMemFree(g.audioScratch, __FILE__, __LINE__, 0);
  g.audioScratch = nullptr;
  g.audioScratchSize = 0;
  // Puts the settings back to their defaults last, so the state can be used again afterwards.
  g.Reset();
  return 1;
}
