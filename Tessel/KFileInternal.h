// The records and the library-wide state shared by the archive reader, the
// file calls, the read worker, the audio streams and the signature checks.
// Private to the core library.
#pragma once

#include <new>

#include "Platform/PlatEvent.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatLock.h"
#include "Platform/PlatThread.h"
#include "Platform/PlatTypes.h"
#include "Tessel/KErr.h"
#include "Tessel/KFile.h"
#include "Tessel/KMem.h"
#include "Tessel/TKList.h"
#include "Tessel/KBytes.h"

// ---- the archive layout ------------------------------------------------------------

inline constexpr u32 KARCHIVE_HEADER_SIZE = 32;
inline constexpr u32 KARCHIVE_HASH_ENTRY_SIZE = 16;
inline constexpr u32 KARCHIVE_BLOCK_ENTRY_SIZE = 16;
inline constexpr u32 KARCHIVE_SEARCH_STEP = 512;
inline constexpr u32 KARCHIVE_SEARCH_WINDOW = 4096;
// Sectors of at most 16 MiB: one sector is held whole by the cache and by
// every decode, and an archive's sizes stay within what its bytes can describe.
inline constexpr u32 KARCHIVE_MAX_SECTOR_SHIFT = 15;

// Block flags.
enum : u32 {
  BLOCK_IMPLODED = 0x00000100,
  BLOCK_COMPRESSED = 0x00000200,
  BLOCK_COMPRESSION_MASK = 0x0000FF00,
  BLOCK_ENCRYPTED = 0x00010000,
  BLOCK_KEY_ADJUSTED = 0x00020000,
  BLOCK_EXISTS = 0x80000000,
};

// Windows error numbers of this module that the platform layer does not name.
inline constexpr u32 KFILE_ERROR_FILE_INVALID = 1006;
inline constexpr u32 KFILE_ERROR_NOT_AUTHENTICATED = 1244;

inline constexpr u32 HASH_SLOT_EMPTY = 0xFFFFFFFF;
inline constexpr u32 HASH_SLOT_DELETED = 0xFFFFFFFE;

// The 32-byte header at the archive start (read field by field, little-endian).
struct ArchiveHeader {
  u8 magic[4];
  u32 headerSize;
  u32 archiveSize;
  u16 formatVersion;
  u16 sectorShift;
  u32 hashTableOffset;
  u32 blockTableOffset;
  u32 hashTableEntries;
  u32 blockTableEntries;
};
static_assert(sizeof(ArchiveHeader) == KARCHIVE_HEADER_SIZE, "the archive header is 32 bytes");

struct HashEntry {
  u32 checkA;
  u32 checkB;
  u16 locale;
  u8 platform;
  u8 reserved;
  u32 blockIndex;
};
static_assert(sizeof(HashEntry) == KARCHIVE_HASH_ENTRY_SIZE, "a hash entry is 16 bytes");

// A block entry widened in memory: the 16 stored bytes, then the extras of
// "(attributes)".
struct BlockEntry {
  u32 dataPosition;  // absolute in the archive's file once opened (0 stays 0)
  u32 storedSize;
  u32 fileSize;
  u32 flags;
  u32 fileTimeLow;
  u32 fileTimeHigh;
  u32 crc32;
  u8 md5[16];
};
static_assert(sizeof(BlockEntry) == 44, "a widened block entry is 44 bytes");


// ---- records ----------------------------------------------------------------------

struct FILEREC;
struct AUDIOSTREAM;
struct REQUEST;

struct ARCHIVEREC {
  TKLink link;
  char name[PLAT_MAX_PATH];
  PlatFile* file;  // the system file; shared with the outer archive when nested
  u32 readMode;    // 0 caller's thread, 1 read worker, 2 switched to the worker by a stream
  u32 noLooseOverride;
  i32 priority;
  // The one-sector cache: owner, position of the sector in that file, valid bytes.
  FILEREC* cacheOwner;
  u32 cachePosition;
  u32 sectorSize;
  u8* sectorBuffer;
  u32 sectorBufferSize;  // allocated as needed, at most one sector
  u32 cacheValid;
  u32 archiveStart;
  u32 archiveEnd;
  ArchiveHeader header;
  BlockEntry* blocks;
  HashEntry* hashes;
  u32 refs;
  FILEREC* outerFile;
  ARCHIVEREC* parent;
  char folder[PLAT_MAX_PATH];
  u32 disableCount;
  bool ownsFile;
  // Guards the sector cache and the offset tables of its files for every read,
  // taken after the file lock: the worker reads without the file lock.
  PlatCritSect cacheLock;
};

struct FILEREC {
  TKLink link;
  char name[PLAT_MAX_PATH];
  char* diskPath;
  PlatFile* file;  // a loose file's system file, else null
  ARCHIVEREC* archive;
  BlockEntry* block;
  u32 key;
  u32 position;
  u32 sectorCount;
  u32* sectorOffsets;
  bool offsetsLoaded;
  bool offsetsBad;
  u32 audioStream;
  u8* readAhead;
  u32 readAheadConsumed;
  u32 readAheadFilled;
  u32 refs;
};

// The shared outcome of one queued read: its pieces report here, and the
// event and completion run once every piece is served or cancelled.
struct READGROUP {
  u32 refs;      // the finisher's, and the waiting caller's for a synchronous read
  u32 pending;   // pieces neither served nor cancelled
  u32 delivered; // bytes of the leading pieces that arrived whole, and of the first short one
  u32 fault;     // the first damage code a piece met
  bool broken;   // a piece came short: later pieces add nothing
  bool cancelled;
  u8* ownerTag;
  KFILEOVERLAPPED* overlapped;
  PlatEvent* event;
  KFILECOMPLETION* completion;
  // The last of its pieces in the queue: the pieces of a read stand together
  // and leave it from the front (or all at once), so the worker can step over
  // the ones that cannot be served yet.
  REQUEST* lastQueued;
  PlatEvent ownEvent{true, false};
};

struct REQUEST {
  TKLink link;
  READGROUP* group;
  FILEREC* file;
  u32 position;
  u32 sortKey;
  u32 deadline;
  u32 urgent;
  u8* dest;
  u8* ownerTag;
  PlatSoundBuffer* soundBuffer;
  u32 soundOffset;
  AUDIOSTREAM* stream;
  u32 length;
  u32 deleteWhenDone;
  u32 bytesRead;
  u32 fault;
};

struct EVENTREC {
  TKLink link;
  READGROUP* group;
};

struct AUDIOSTREAM {
  TKLink link;
  FILEREC* file;
  u32 writePosition;
  u32 avgBytesPerSec;
  u32 loop;
  u32 state;  // 0 new, 1 prefilling, 2 playing, 3 playing the tail, 4 finished
  u32 silenceWritten;
  u32 dataPosition;
  u32 dataSize;
  u32 startOffset;
  u32 bytesPlayed;
  u32 bytesWritten;
  u32 prefillBytes;  // data bytes the prefill queued: playback starts once they are in
  i32 volume;
  i32 pan;
  PlatSoundBuffer* buffer;
  u32 bufferSize;
  bool ownsBuffer;
  u8 silence;
  u32 chunk;
  u32 refs;
  // Which data each chunk slot of the ring holds, so the play cursor maps back
  // to a place in the data: the data offset and the bytes of data in the slot.
  struct Slot {
    u32 offset;
    u32 length;
  };
  Slot* slots;
  u32 slotCount;
  u32 lastCursor;
  u64 ringPlayed;
};

enum : u32 {
  STREAM_NEW = 0,
  STREAM_PREFILL = 1,
  STREAM_PLAYING = 2,
  STREAM_TAIL = 3,
  STREAM_FINISHED = 4,
};

// ---- library-wide state --------------------------------------------------------------

struct KFileState {
  PlatCritSect lock;  // the file lock
  TKList<ARCHIVEREC> archives;
  TKList<FILEREC> files;
  char basePath[PLAT_MAX_PATH] = {};
  u16 locale = 0;
  u8 platform = 0;
  u32 defaultSearch = 0;
  u32 ioMode = KFILE_IO_FATAL;
  KFileIoErrorCallback ioCallback = nullptr;
  KFileOpenCallback openCallback = nullptr;
  void* openUser = nullptr;

  // The read worker.
  PlatSoundDevice* sound = nullptr;
  u32 chunkSize = 131072;
  u32 readRate = 0;
  bool seekOrder = true;
  u8* audioScratch = nullptr;
  u32 audioScratchSize = 0;
  PlatThread* worker = nullptr;
  PlatEvent wake{false, false};
  bool stop = false;
  REQUEST* current = nullptr;
  bool stoppingStreams = false;
  bool held = false;  // the worker thread idles: KFileWorkerStep runs the cycles
  TKList<REQUEST> requests;
  TKList<EVENTREC> events;
  TKList<AUDIOSTREAM> streams;
  bool servedAny = false;
  u32 lastServedTime = 0;
  u32 lastServedKey = 0;
  ARCHIVEREC* lastServedArchive = nullptr;

  void Reset();
};

// Never destroyed: the worker and exit-time callers may outlive static destructors.
KFileState& KFileGlobals();

// Records from the core heaps, zero-filled and named by type.
template <typename T>
T* KFileNewRecord(const char* typeName) {
  void* mem = KMemAlloc(sizeof(T), typeName, KERR_LINE_OBJECT, KMEM_FLAG_ZERO);
  return new (mem) T();
}

template <typename T>
void KFileFreeRecord(T* record, const char* typeName) {
  record->~T();
  KMemFree(record, typeName, KERR_LINE_OBJECT, 0);
}

// ---- archive reading (KArchive.cpp) ----------------------------------------------------

// Fills the record's header and tables from its file (header search from the
// archive start it holds). 0 or the error code.
u32 KArchiveLoad(ARCHIVEREC* archive);
void KArchiveFreeTables(ARCHIVEREC* archive);
// The block index of a name, or -1.
i64 KArchiveLookup(const ARCHIVEREC* archive, const char* name, u16 locale, u8 platform);
// Reads n bytes at p of an archived file through the sector cache; fault gets
// 0, 13 (damaged offset table) or 0x85100083 (damaged sector). Takes the
// archive's cache lock.
u32 KArchiveReadCached(FILEREC* file, u32 p, u8* dest, u32 n, u32* fault);
// Empties the archive's sector cache (under its cache lock).
void KArchiveDropCache(ARCHIVEREC* archive);
// Loads and checks a compressed file's sector offset table (under the cache
// lock): 0, or 13 when it is damaged or cannot be read. Other files pass.
u32 KArchiveCheckOffsets(FILEREC* file);
// A system read through the I/O error policy: the bytes that arrived, false
// when the read failed.
bool KFileSystemRead(const char* name, PlatFile* file, u64 offset, void* buffer, u32 size, u32* got);

// ---- shared helpers (KFile.cpp, KFileWorker.cpp, KFileAudio.cpp) -------------------------

// A block whose size a file declared, from the caller's heap. Where
// KMemAlloc would end the process (a size the heaps cannot serve, or more
// than the system has free), null with *error set to 8 (not enough memory),
// so the file is refused and the program goes on.
void* KFileAllocData(u64 size, const char* name, i32 line, u32 flags, u32* error);

void KFileReleaseFile(FILEREC* file);  // under the file lock
// Reads bytes of a file at a position in the calling thread (loose or
// archived); the file lock need not be held.
u32 KFileReadNow(FILEREC* file, u32 position, u8* dest, u32 length, u32* fault);
// Queues a read in chunk-sized pieces (under the file lock). For a
// synchronous read the group carries an extra reference for the caller.
READGROUP* KFileQueueRead(FILEREC* file, u32 position, u8* dest, u32 length, bool synchronous,
                          KFILEOVERLAPPED* overlapped, KFILECOMPLETION* completion);
void KFileReleaseGroup(READGROUP* group);  // under the file lock
// A synchronous read of at most one chunk while the worker has nothing queued,
// running or held and no stream playing: the worker would serve it next and
// alone (urgent reads skip the pacing), so it is served at once in the calling
// thread with the worker's bookkeeping, without the round trip. False, and
// nothing done, otherwise (under the file lock).
bool KFileServeIdleLocked(FILEREC* file, u32 position, u8* dest, u32 length, u32* got, u32* fault);
bool KFileStartWorkerLocked();
void KFileWakeWorker();
bool KFileOnWorkerThread();
void KFileStopWorker();
// For tests and fuzz targets that drive the worker step by step, so that what
// runs does not depend on timing: while held, the worker thread serves
// nothing; each KFileWorkerStep runs one cycle in the calling thread (events,
// the audio pump, then one request served, unpaced) and says whether it
// served one. A synchronous read of a worker archive waits until released.
void KFileHoldWorker(bool hold);
bool KFileWorkerStep();
// Cancels queued requests of a tag or of a sound buffer (under the file lock).
bool KFileCancelMatching(void* ownerTag, PlatSoundBuffer* buffer);
// Cancels every queued request (at shut-down).
void KFileCancelAll();
// Sets and frees the pending event records (under the file lock).
void KFileRunEventRecords();
// The stream pump and the copy of a served audio piece (under the file lock).
void KFileAudioPump(u32 now);
void KFileAudioPieceDone(REQUEST* request, const u8* data);
void KFileReleaseStream(AUDIOSTREAM* stream);
void KFileFreeAllStreams();
