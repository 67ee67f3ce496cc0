#include "Corbel/Src/LogManager.h"

#include <strings.h>

#include <atomic>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/MemPool.h"
#include "Platform/PlatCrash.h"
#include "Platform/PlatEvent.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatLock.h"
#include "Platform/PlatMemory.h"
#include "Platform/PlatPath.h"
#include "Platform/PlatProcess.h"
#include "Platform/PlatThread.h"
#include "Platform/PlatTime.h"
#include "Tessel/KErr.h"
#include "Tessel/KMem.h"
#include "Tessel/TKList.h"

namespace {

constexpr u32 kSlotCount = 20;
constexpr u32 kNameMax = 15;
constexpr u32 kTextBuffer = 4096;
constexpr u32 kOpenLimitMs = 15000;
constexpr u32 kIdleLimitMs = 5000;
constexpr u32 kCleanupIntervalMs = 86400000;
constexpr u32 kStopDrainMs = 15000;
constexpr u32 kStopWaitMs = 30000;
constexpr u32 kFlushWaitMs = 1000;
// Six days in units of 2^32 × 100 ns, the high half of a file time.
constexpr i64 kOldLogHighDays = 1207;
constexpr u32 kLargestCopiedDump = 0x1000000;
constexpr const char* kMessageTypeName = "LogManager::Message";

enum : u32 { MESSAGE_TEXT = 1, MESSAGE_HEX_DUMP = 2 };

struct LogFileSlot {
  char name[kNameMax + 1];
  PlatFile* file;
  u32 opened;
  u32 lastWrite;
  char path[PLAT_MAX_PATH];
  u32 firstOpen;
};

// One queued message; the log name and the payload follow the record.
struct LogMessage {
  TKLink link;
  u32 size;
  u32 kind;
  u32 timestamp;
  PlatLocalTime time;

  char* Name() { return reinterpret_cast<char*>(this + 1); }
  char* Payload() { return Name() + std::strlen(Name()) + 1; }
};

// The head of a hex dump's payload; the title and (when readable) the bytes follow.
struct HexDumpHeader {
  u64 address;
  u32 length;
  u32 offsets;
  u32 unreadable;
  u32 textColumn;
};

// The writer's own stop request, so a writer that outlives a timed-out stop
// still ends.
struct WriterState {
  std::atomic<bool> stop{false};
};

PlatCritSect gQueueLock;
PlatCritSect gFileLock;

// Guarded by gQueueLock.
TKList<LogMessage, 0>& Queue() {
  static TKList<LogMessage, 0>* queue = new TKList<LogMessage, 0>();
  return *queue;
}
bool gStarted = false;
bool gStopping = false;
u32 gCount = 0;
u32 gBytes = 0;
bool gInFlight = false;

// The writer waits on this while the queue is empty, for at most 50 ms; a new
// message or the stop wakes it.
PlatEvent& Wake() {
  static PlatEvent* event = new PlatEvent(false, false);
  return *event;
}

// Guarded by gFileLock.
char gPrefixPath[PLAT_MAX_PATH];
// The log folder as a host path (with its "/"; empty: the current folder) and
// the prefix, set with the prefix path and read without a lock by the crash
// thread, which writes its lines straight to the files.
char gHostFolder[PLAT_MAX_PATH];
char gHostPrefix[PLAT_MAX_PATH];
PlatLocalTime gStartTime;
LogFileSlot gSlots[kSlotCount];
bool gCleanedOnce = false;
u32 gLastCleanup = 0;

// Start and stop run on one thread at a time.
PlatThread* gThread = nullptr;
WriterState* gWriterState = nullptr;
std::atomic<u32> gWriterThreadId{0};

const char kDashes[] = "---------------------------------------------------------------";  // 63

void WriteText(PlatFile* f, const char* text, std::size_t n) {
  if (f && n) PlatFileWrite(f, text, static_cast<u32>(n));
}
void WriteText(PlatFile* f, const std::string& s) { WriteText(f, s.data(), s.size()); }

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  char buffer[512];
  va_list ap;
  va_start(ap, format);
  int n = std::vsnprintf(buffer, sizeof(buffer), format, ap);
  va_end(ap);
  if (n < 0) return std::string();
  return std::string(buffer, static_cast<std::size_t>(n) < sizeof(buffer) ? static_cast<std::size_t>(n) : sizeof(buffer) - 1);
}

std::string ComputerName() {
  std::string name = PlatGetComputerName();
  if (name.size() > 63) name.resize(63);
  return name;
}

std::string TimeStamp(const PlatLocalTime& t) {
  return Format("%02d:%02d:%02d.%03d  ", t.hour, t.minute, t.second, t.milliseconds);
}

// Today's file of a log under the prefix path (file lock held).
std::string DailyPath(const char* name) {
  PlatLocalTime now;
  PlatGetLocalTime(&now);
  char path[PLAT_MAX_PATH];
  int n = std::snprintf(path, sizeof(path), "%s%s%02d%02d%02d.txt", gPrefixPath, name ? name : "", now.year % 100,
                        now.month, now.day);
  if (n < 0 || static_cast<std::size_t>(n) >= sizeof(path)) return std::string();
  return path;
}

void CloseSlot(LogFileSlot& slot) {
  if (slot.file) {
    PlatFileClose(slot.file);
    slot.file = nullptr;
  }
}

bool IsDefault(const char* name) { return !name || !*name; }

void WriteStartupHeader(PlatFile* f) {
  const PlatLocalTime& t = gStartTime;
  WriteText(f, Format("%s\n", kDashes));
  WriteText(f, Format("%s Realm startup at %04d-%02d-%02d %02d:%02d:%02d.%03u\n", ComputerName().c_str(), t.year,
                      t.month, t.day, t.hour, t.minute, t.second, static_cast<unsigned>(t.milliseconds)));
  WriteText(f, Format("%s\n", kDashes));
}

void WriteDateHeader(PlatFile* f) {
  PlatLocalTime t;
  PlatGetLocalTime(&t);
  WriteText(f, Format("%s\n", kDashes));
  WriteText(f, Format("%s %04d-%02d-%02d\n", ComputerName().c_str(), t.year, t.month, t.day));
  WriteText(f, Format("%s\n", kDashes));
}

void OpenSlot(LogFileSlot& slot, const char* name) {
  std::size_t length = std::strlen(name);
  if (length > kNameMax) ERROR_HALT(__LINE__);
  std::memcpy(slot.name, name, length + 1);
  std::string path = DailyPath(name);
  std::snprintf(slot.path, sizeof(slot.path), "%s", path.c_str());
  std::string host = path.empty() ? std::string() : PlatPathToHost(path.c_str());
  bool existed = !host.empty() && PlatFileExists(host.c_str());
  slot.file = host.empty() ? nullptr : PlatFileOpen(host.c_str(), PLAT_FILE_WRITE | PLAT_FILE_CREATE | PLAT_FILE_APPEND);
  slot.opened = slot.lastWrite = PlatGetTickCount();
  if (!slot.file) return;
  if (slot.firstOpen) {
    WriteStartupHeader(slot.file);
    slot.firstOpen = 0;
  } else if (!existed) {
    WriteDateHeader(slot.file);
  }
}

// The open file of a log, opening (and if need be evicting) a slot; null
// when the file cannot be opened. File lock held.
LogFileSlot* GetFile(const char* name) {
  if (!name) name = "";
  u32 now = PlatGetTickCount();
  int freeSlot = -1, closedIdle = -1, openIdle = 1;
  u32 closedIdleAge = 0, openIdleAge = 0;
  bool openIdleSet = false;
  for (u32 i = IsDefault(name) ? 0 : 1; i < kSlotCount; ++i) {
    LogFileSlot& s = gSlots[i];
    if (std::strcmp(s.name, name) == 0 && (i == 0 || s.name[0])) {
      if (!s.file) OpenSlot(s, name);
      return s.file ? &s : nullptr;
    }
    u32 age = now - s.lastWrite;
    if (!s.name[0]) {
      if (freeSlot < 0) freeSlot = static_cast<int>(i);
    } else if (!s.file) {
      if (closedIdle < 0 || age > closedIdleAge) {
        closedIdle = static_cast<int>(i);
        closedIdleAge = age;
      }
    } else if (!openIdleSet || age > openIdleAge) {
      openIdle = static_cast<int>(i);
      openIdleAge = age;
      openIdleSet = true;
    }
  }
  int pick = freeSlot >= 0 ? freeSlot : (closedIdle >= 0 ? closedIdle : openIdle);
  LogFileSlot& s = gSlots[pick];
  CloseSlot(s);
  OpenSlot(s, name);
  return s.file ? &s : nullptr;
}

void WriteTextMessage(LogMessage* m) {
  LogFileSlot* slot = GetFile(m->Name());
  if (!slot) return;
  if (m->timestamp) WriteText(slot->file, TimeStamp(m->time));
  const char* text = m->Payload();
  WriteText(slot->file, text, std::strlen(text));
  slot->lastWrite = PlatGetTickCount();
}

void WriteHexDumpMessage(LogMessage* m) {
  LogFileSlot* slot = GetFile(m->Name());
  if (!slot) return;
  HexDumpHeader h;
  std::memcpy(&h, m->Payload(), sizeof(h));
  const char* title = m->Payload() + sizeof(h);
  const u8* copied = reinterpret_cast<const u8*>(title + std::strlen(title) + 1);
  for (u32 offset = 0; offset < h.length; offset += 16) {
    u32 n = h.length - offset < 16 ? h.length - offset : 16;
    std::string row = offset == 0 ? TimeStamp(m->time) : std::string(14, ' ');
    row += title;
    row += h.offsets ? Format("%04X:", offset) : Format("%08llX:", static_cast<unsigned long long>(h.address + offset));
    u8 bytes[16];
    bool readable = true;
    if (h.unreadable)
      readable = PlatReadMemory(bytes, reinterpret_cast<const void*>(h.address + offset), n);
    else
      std::memcpy(bytes, copied + offset, n);
    if (!readable) {
      row += "<unreadable>";
    } else {
      for (u32 j = 0; j < n; ++j) {
        if (j % 4 == 0) row += ' ';
        row += Format("%02X", bytes[j]);
      }
      if (h.textColumn) {
        row.append(((16 - n) * 9) / 4 + 2, ' ');
        for (u32 j = 0; j < n; ++j) row += (bytes[j] & 0x7F) >= 0x20 ? static_cast<char>(bytes[j]) : '.';
      }
    }
    row += '\n';
    WriteText(slot->file, row);
  }
}

void CloseIdleFiles() {
  u32 now = PlatGetTickCount();
  for (LogFileSlot& s : gSlots)
    if (s.file && (now - s.opened > kOpenLimitMs || now - s.lastWrite > kIdleLimitMs)) CloseSlot(s);
}

// Days from 1601-01-01 to the date (proleptic Gregorian).
i64 DaysSince1601(int year, int month, int day) {
  int y = year - (month <= 2 ? 1 : 0);
  int era = (y >= 0 ? y : y - 399) / 400;
  int yoe = y - era * 400;
  int mp = (month + 9) % 12;
  int doy = (153 * mp + 2) / 5 + day - 1;
  int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  i64 fromEpoch = static_cast<i64>(era) * 146097 + doe - 719468;  // days from 1970-01-01
  return fromEpoch + 134774;                                      // 1601 .. 1970
}

i64 FileTime(int year, int month, int day, int hour, int minute, int second, int ms) {
  i64 t = DaysSince1601(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
  return t * 10000000 + static_cast<i64>(ms) * 10000;
}

// True when the file name is one of this program's dated logs: the prefix, a
// log name of at most 15 characters, yymmdd and ".txt"; *fileTime gets the
// date at midnight.
bool ParseDatedLog(const std::string& file, const std::string& prefix, i64* fileTime) {
  if (file.size() < prefix.size() + 10 || file.size() > prefix.size() + kNameMax + 10) return false;
  if (strncasecmp(file.c_str(), prefix.c_str(), prefix.size()) != 0) return false;
  if (strcasecmp(file.c_str() + file.size() - 4, ".txt") != 0) return false;
  const char* d = file.c_str() + file.size() - 10;
  for (int i = 0; i < 6; ++i)
    if (d[i] < '0' || d[i] > '9') return false;
  int yy = (d[0] - '0') * 10 + (d[1] - '0');
  int mm = (d[2] - '0') * 10 + (d[3] - '0');
  int dd = (d[4] - '0') * 10 + (d[5] - '0');
  if (mm < 1 || mm > 12 || dd < 1 || dd > 31) return false;
  int year = yy > 90 ? 1900 + yy : 2000 + yy;
  *fileTime = FileTime(year, mm, dd, 0, 0, 0, 0);
  return true;
}

void DailyCleanup() {
  u32 now = PlatGetTickCount();
  if (gCleanedOnce && now - gLastCleanup < kCleanupIntervalMs) return;
  gCleanedOnce = true;
  gLastCleanup = now;
  gFileLock.Leave();
  LogFlush();
  gFileLock.Enter();

  std::string prefixPath = gPrefixPath;
  std::size_t cut = prefixPath.rfind('\\');
  // No log folder: the files went to the current folder, which is never cleaned.
  if (cut == std::string::npos) return;
  std::string folder = prefixPath.substr(0, cut + 1);
  std::string prefix = prefixPath.substr(cut + 1);
  if (prefix.empty()) return;
  std::string host = PlatPathToHost(folder.c_str());
  std::vector<PlatDirEntry> entries;
  if (host.empty() || !PlatListDirectory(host.c_str(), &entries)) return;

  PlatLocalTime t;
  PlatGetLocalTime(&t);
  i64 current = FileTime(t.year, t.month, t.day, t.hour, t.minute, t.second, t.milliseconds);
  for (const PlatDirEntry& e : entries) {
    i64 fileTime = 0;
    if (e.isDirectory || !ParseDatedLog(e.name, prefix, &fileTime)) continue;
    if ((current >> 32) - (fileTime >> 32) >= kOldLogHighDays) {
      std::string path = PlatPathToHost((folder + e.name).c_str());
      if (!path.empty()) PlatDeleteFile(path.c_str());
    }
  }
}

// Writes the message at the head of the queue; false when the queue is empty.
// The head is taken under the file lock, so whoever writes (the writer, or a
// thread that flushes) writes the messages in their order.
bool WriteNextMessage() {
  PlatCritSectLock file(gFileLock);
  LogMessage* m = nullptr;
  {
    PlatCritSectLock lock(gQueueLock);
    m = Queue().Head();
    if (!m) return false;
    Queue().UnlinkNode(m);
    --gCount;
    gBytes -= m->size;
    gInFlight = true;
  }
  if (m->kind == MESSAGE_TEXT)
    WriteTextMessage(m);
  else if (m->kind == MESSAGE_HEX_DUMP)
    WriteHexDumpMessage(m);
  KMemFree(m, kMessageTypeName, KERR_LINE_OBJECT, 0);
  PlatCritSectLock lock(gQueueLock);
  gInFlight = false;
  return true;
}

void WriterThread(void* arg) {
  WriterState* state = static_cast<WriterState*>(arg);
  gWriterThreadId.store(PlatThreadCurrentId());
  bool stopSeen = false;
  u32 stopTick = 0;
  for (;;) {
    const bool stopping = state->stop.load();
    if (stopping) {
      if (!stopSeen) {
        stopSeen = true;
        stopTick = PlatGetTickCount();
      }
      // What is still queued after the drain time is dropped by the stop.
      if (PlatGetTickCount() - stopTick >= kStopDrainMs) break;
    }
    const bool wrote = WriteNextMessage();
    if (stopping) {
      if (!wrote) break;
      continue;
    }
    if (!wrote) Wake().Wait(50);
    PlatCritSectLock lock(gFileLock);
    CloseIdleFiles();
    DailyCleanup();
  }
  gWriterThreadId.store(0);
}

// Links a filled record at the tail; false (record freed) when the log
// manager does not take messages now.
void Enqueue(LogMessage* m) {
  {
    PlatCritSectLock lock(gQueueLock);
    if (gStarted && !gStopping) {
      const bool wasEmpty = Queue().IsEmpty();
      Queue().LinkNode(m, TKLINK_BEFORE);
      ++gCount;
      gBytes += m->size;
      if (wasEmpty) Wake().Set();
      return;
    }
  }
  KMemFree(m, kMessageTypeName, KERR_LINE_OBJECT, 0);
}

// VQ_LOG_TO_STDERR in the environment copies every text line to standard
// error as well, written at once on the caller's thread whether or not the
// writer runs: tests and headless runs read the log there.
bool EchoToStderr() {
  static const bool on = std::getenv("VQ_LOG_TO_STDERR") != nullptr;
  return on;
}

void Echo(const char* name, const char* text) {
  static PlatCritSect echoLock;
  PlatCritSectLock lock(echoLock);
  if (*name) std::fprintf(stderr, "[%s] ", name);
  std::fputs(text, stderr);
  std::fflush(stderr);
}

bool Accepting() {
  PlatCritSectLock lock(gQueueLock);
  return gStarted && !gStopping;
}

LogMessage* NewMessage(u32 kind, u32 timestamp, const char* name, u32 payload) {
  u32 nameLength = static_cast<u32>(std::strlen(name));
  u32 size = static_cast<u32>(sizeof(LogMessage)) + nameLength + 1 + payload;
  void* mem = KMemAlloc(size, kMessageTypeName, KERR_LINE_OBJECT, KMEM_FLAG_ZERO);
  LogMessage* m = new (mem) LogMessage();
  m->size = size;
  m->kind = kind;
  m->timestamp = timestamp;
  PlatGetLocalTime(&m->time);
  std::memcpy(m->Name(), name, nameLength + 1);
  return m;
}

LogFileSlot* FindSlot(const char* name) {
  if (IsDefault(name)) return &gSlots[0];
  for (u32 i = 1; i < kSlotCount; ++i)
    if (std::strcmp(gSlots[i].name, name) == 0) return &gSlots[i];
  return nullptr;
}

// ---- the crash thread's own road ----
// The thread that reports a fault must not wait for a lock or a heap that the
// faulting thread may hold. Its lines are formatted into a buffer of its own
// and appended straight to the log's file; before the first one the queue is
// given a short while to be written, looked at with a lock that is only tried.

constexpr u32 kCrashDrainMs = 250;

// Asked for every line, so a thread that is not the crash thread remembers
// it: the crash thread is a new thread of its own that logs only after a
// fault, and a forked child has none until it installs again, so a thread's
// "no" never turns into a "yes".
bool OnCrashThread() {
  static thread_local bool notCrash = false;
  if (notCrash) return false;
  const u32 crash = PlatCrashThreadId();
  if (crash != 0 && crash == PlatThreadCurrentId()) return true;
  notCrash = true;
  return false;
}

// Tries a lock for a while; false when it stays taken.
bool TryLockFor(PlatCritSect& lock, u32 ms) {
  const u32 start = PlatGetTickCount();
  for (;;) {
    if (lock.TryEnter()) return true;
    if (PlatGetTickCount() - start >= ms) return false;
    PlatSleep(1);
  }
}

// Waits, for a bounded time, until the writer has written what is queued. A
// writer that did not get there once is not waited for again.
void CrashDrainQueue() {
  static bool stuck = false;
  const u32 start = PlatGetTickCount();
  while (!stuck) {
    if (gQueueLock.TryEnter()) {
      const bool empty = !gStarted || (Queue().IsEmpty() && !gInFlight);
      gQueueLock.Leave();
      if (empty) return;
    }
    if (PlatGetTickCount() - start >= kCrashDrainMs) stuck = true;
    PlatSleep(1);
  }
}

void CrashWriteLine(const char* name, bool timestamp, const char* text) {
  CrashDrainQueue();
  if (!gHostPrefix[0]) return;
  PlatLocalTime now;
  PlatGetLocalTime(&now);
  char path[2 * PLAT_MAX_PATH];
  const int n = std::snprintf(path, sizeof(path), "%s%s%s%02d%02d%02d.txt", gHostFolder, gHostPrefix, name,
                              now.year % 100, now.month, now.day);
  if (n < 0 || static_cast<std::size_t>(n) >= sizeof(path)) return;
  const int fd = PlatCrashOpenFile(path, true);
  if (fd < 0) return;
  if (timestamp) {
    char stamp[32];
    std::snprintf(stamp, sizeof(stamp), "%02d:%02d:%02d.%03d  ", now.hour, now.minute, now.second, now.milliseconds);
    PlatCrashWriteFile(fd, stamp, std::strlen(stamp));
  }
  PlatCrashWriteFile(fd, text, std::strlen(text));
  PlatCrashCloseFile(fd);
}

}  // namespace

void LogGetFolder(char* out, u32 size) {
  if (!out || size == 0) return;
  out[0] = 0;
  char docs[PLAT_MAX_PATH];
  if (!SysGetUserDocumentsFolder(docs, sizeof(docs)) || !SysAppendBackslash(docs, sizeof(docs))) return;
  std::string folder = std::string(docs) + "GameLogs\\";
  if (folder.size() + 1 > size || !FileCreateDirectoryTree(folder.c_str())) return;
  std::memcpy(out, folder.c_str(), folder.size() + 1);
}

void LogSetPrefix(const char* prefix) {
  char folder[PLAT_MAX_PATH];
  LogGetFolder(folder, sizeof(folder));
  std::string hostFolder = folder[0] ? PlatPathToHost(folder) : std::string();
  if (!hostFolder.empty() && hostFolder.back() != '/') hostFolder += '/';
  PlatCritSectLock lock(gFileLock);
  if (hostFolder.size() + 1 > sizeof(gHostFolder) || (folder[0] && hostFolder.empty())) hostFolder.clear();
  std::memcpy(gHostFolder, hostFolder.c_str(), hostFolder.size() + 1);
  std::snprintf(gHostPrefix, sizeof(gHostPrefix), "%s", prefix ? prefix : "");
  int n = std::snprintf(gPrefixPath, sizeof(gPrefixPath), "%s%s", folder, prefix ? prefix : "");
  if (n < 0 || static_cast<std::size_t>(n) >= sizeof(gPrefixPath))
    std::snprintf(gPrefixPath, sizeof(gPrefixPath), "%s", prefix ? prefix : "");
}

void LogManagerStart() {
  if (gThread) return;
  {
    PlatCritSectLock lock(gFileLock);
    PlatGetLocalTime(&gStartTime);
    for (LogFileSlot& s : gSlots) {
      s.firstOpen = 1;
      s.path[0] = 0;
    }
    gCleanedOnce = false;
  }
  {
    PlatCritSectLock lock(gQueueLock);
    gStopping = false;
  }
  gWriterState = new WriterState();
  gThread = PlatThreadStart(WriterThread, gWriterState, "LogWriter");
  if (!gThread) {
    delete gWriterState;
    gWriterState = nullptr;
    return;
  }
  PlatCritSectLock lock(gQueueLock);
  gStarted = true;
}

void LogManagerStop() {
  if (!gThread) return;
  {
    PlatCritSectLock lock(gQueueLock);
    gStopping = true;
  }
  gWriterState->stop.store(true);
  Wake().Set();
  if (PlatThreadJoin(gThread, kStopWaitMs)) {
    delete gWriterState;
  } else {
    // It ends by itself once its drain time is over; its state stays with it.
    PlatThreadDetach(gThread);
  }
  gThread = nullptr;
  gWriterState = nullptr;
  {
    PlatCritSectLock lock(gQueueLock);
    while (LogMessage* m = Queue().Head()) {
      Queue().UnlinkNode(m);
      KMemFree(m, kMessageTypeName, KERR_LINE_OBJECT, 0);
    }
    gCount = 0;
    gBytes = 0;
    gStarted = false;
    gStopping = false;
  }
  PlatCritSectLock lock(gFileLock);
  for (LogFileSlot& s : gSlots) CloseSlot(s);
}

void LogFlush() {
  if (OnCrashThread()) {
    // Only what can be had without waiting on another thread's lock.
    CrashDrainQueue();
    for (LogFileSlot& s : gSlots) {
      if (!TryLockFor(gFileLock, 20)) return;
      CloseSlot(s);
      gFileLock.Leave();
    }
    return;
  }
  {
    PlatCritSectLock lock(gQueueLock);
    if (!gStarted) return;
  }
  // The flushing thread writes what is queued itself, in turn with the writer,
  // rather than waiting for the writer to be woken and scheduled; for at most
  // a second while others go on queueing.
  const u32 start = PlatGetTickCount();
  while (WriteNextMessage() && PlatGetTickCount() - start < kFlushWaitMs) {
  }
  for (LogFileSlot& s : gSlots) {
    PlatCritSectLock lock(gFileLock);
    CloseSlot(s);
  }
}

void LogQueueMessage(const char* name, BOOL timestamp, BOOL newline, const char* format, va_list args) {
  if (!format) ERROR_HALT(__LINE__);
  if (!name) name = "";
  if (std::strlen(name) > kNameMax) ERROR_HALT(__LINE__);
  if (OnCrashThread()) {
    static char line[kTextBuffer];
    if (std::vsnprintf(line, sizeof(line), format, args) < 0)
      std::snprintf(line, sizeof(line), "Bad message: format string is '%s'", format);
    std::size_t length = std::strlen(line);
    if (newline && length + 1 < sizeof(line)) {
      line[length++] = '\n';
      line[length] = 0;
    }
    if (EchoToStderr()) {
      if (*name) {
        PlatCrashWriteStderr("[");
        PlatCrashWriteStderr(name);
        PlatCrashWriteStderr("] ");
      }
      PlatCrashWriteStderr(line);
    }
    CrashWriteLine(name, timestamp != 0, line);
    return;
  }
  bool echo = EchoToStderr();
  if (!echo && !Accepting()) return;
  char text[kTextBuffer];
  int n = std::vsnprintf(text, sizeof(text), format, args);
  if (n < 0) {
    std::snprintf(text, sizeof(text), "Bad message: format string is '%s'", format);
  }
  std::size_t length = std::strlen(text);
  if (newline && length + 1 < sizeof(text)) {
    text[length++] = '\n';
    text[length] = 0;
  }
  if (echo) {
    Echo(name, text);
    if (!Accepting()) return;
  }
  LogMessage* m = NewMessage(MESSAGE_TEXT, timestamp ? 1 : 0, name, static_cast<u32>(length + 1));
  std::memcpy(m->Payload(), text, length + 1);
  Enqueue(m);
}

void LogPrintf(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  LogQueueMessage(nullptr, 1, 1, format, ap);
  va_end(ap);
}

void LogPrintfTo(const char* name, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  LogQueueMessage(name, 1, 1, format, ap);
  va_end(ap);
}

void LogAppendTo(const char* name, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  LogQueueMessage(name, 1, 0, format, ap);
  va_end(ap);
}

void LogAppendRaw(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  LogQueueMessage(nullptr, 0, 0, format, ap);
  va_end(ap);
}

void LogAppendRawTo(const char* name, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  LogQueueMessage(name, 0, 0, format, ap);
  va_end(ap);
}

void LogQueueHexDump(const char* name, const char* title, const void* address, u32 length, BOOL offsets,
                     BOOL unreadable, BOOL noText) {
  if (!name) name = "";
  if (!title) title = "";
  if (std::strlen(name) > kNameMax) ERROR_HALT(__LINE__);
  // The crash thread takes no heap block for a dump.
  if (OnCrashThread() || !Accepting()) return;
  // A dump too large to copy is read when it is written.
  if (length > kLargestCopiedDump) unreadable = 1;
  if (!unreadable && !PlatMemoryReadable(address, length)) unreadable = 1;
  u32 titleLength = static_cast<u32>(std::strlen(title));
  u32 payload = static_cast<u32>(sizeof(HexDumpHeader)) + titleLength + 1 + (unreadable ? 0 : length);
  LogMessage* m = NewMessage(MESSAGE_HEX_DUMP, 1, name, payload);
  HexDumpHeader h{reinterpret_cast<std::uintptr_t>(address), length, offsets ? 1u : 0u, unreadable ? 1u : 0u,
                  noText ? 0u : 1u};
  char* p = m->Payload();
  std::memcpy(p, &h, sizeof(h));
  std::memcpy(p + sizeof(h), title, titleLength + 1);
  if (!unreadable && length) std::memcpy(p + sizeof(h) + titleLength + 1, address, length);
  Enqueue(m);
}

void LogGetFilePaths(const char** array, u32 count) {
  if (!array) return;
  for (u32 i = 0; i < count && i < kSlotCount; ++i) array[i] = gSlots[i].path;
}

u32 LogGetFileSize(const char* name) {
  PlatCritSectLock lock(gFileLock);
  if (LogFileSlot* s = FindSlot(name)) CloseSlot(*s);
  std::string path = DailyPath(IsDefault(name) ? "" : name);
  std::string host = path.empty() ? std::string() : PlatPathToHost(path.c_str());
  u64 size = 0;
  if (host.empty() || !PlatFileSize(host.c_str(), &size)) return 0;
  return size > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<u32>(size);
}

void* LogReadRange(const char* name, u32 first, u32 last) {
  if (last < first || last - first == 0xFFFFFFFFu) return nullptr;
  u32 count = last - first;
  PlatCritSectLock lock(gFileLock);
  if (LogFileSlot* s = FindSlot(name)) CloseSlot(*s);
  std::string path = DailyPath(IsDefault(name) ? "" : name);
  std::string host = path.empty() ? std::string() : PlatPathToHost(path.c_str());
  if (host.empty()) return nullptr;
  PlatFile* f = PlatFileOpen(host.c_str(), PLAT_FILE_READ);
  if (!f) return nullptr;
  u64 size = 0;
  if (!PlatFileGetSize(f, &size) || size < last) {
    PlatFileClose(f);
    return nullptr;
  }
  u8* buffer = static_cast<u8*>(MEM_ALLOC(count + 1));
  buffer[count] = 0;
  u32 got = 0;
  bool ok = PlatFileSeek(f, first, PLAT_SEEK_BEGIN, nullptr) && (count == 0 || PlatFileRead(f, buffer, count, &got)) &&
            got == count;
  PlatFileClose(f);
  if (!ok) {
    MEM_FREE(buffer);
    return nullptr;
  }
  return buffer;
}

u64 SysGetSaveDiskFreeSpace() {
  char save[PLAT_MAX_PATH];
  if (!SysGetSavePath(save, sizeof(save))) return 0;
  std::string host = PlatPathToHost(save);
  u64 free = 0;
  if (host.empty() || !PlatDiskFreeBytes(host.c_str(), &free)) return 0;
  return free;
}
