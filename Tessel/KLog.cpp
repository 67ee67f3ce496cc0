// Simple text logs. Records hash into four buckets by id, each with its lock;
// a call holds its bucket's lock from the lookup until it returns, so the file
// writes of one log never overlap. Lines are built in the record's buffer:
// "committed" marks the end of the last finished line, and a status line sits
// after it until a normal line commits it or the next status line replaces it.
#include "Tessel/KLog.h"

#include <atomic>
#include <cstring>
#include <string>

#include "Platform/PlatDebug.h"
#include "Platform/PlatError.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatPath.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatVirtualMem.h"
#include "Tessel/CCritSect.h"
#include "Tessel/KCoreOptions.h"
#include "Tessel/KErr.h"
#include "Tessel/KStr.h"

namespace {

constexpr u32 kBufferSize = 65536;
constexpr u32 kWriteMark = 49152;          // a commit at or past this writes the buffer out
constexpr u32 kLineRoom = kBufferSize - kWriteMark;  // room a line always gets
constexpr i32 kMaxIndent = 128;
constexpr u32 kBucketCount = 4;

}  // namespace

struct LOGREC {
  HKLOG id;
  LOGREC* next;
  PlatFile* file;
  u32 position;
  u32 committed;
  i32 indent;
  u32 timestamps;
  char buffer[kBufferSize];
};

namespace {

struct Bucket {
  CCritSect lock;
  LOGREC* head = nullptr;
};

// One timestamp text for all logs, remade at most once per tick. Its own lock
// is taken inside a bucket's lock and never with another.
struct Timestamp {
  CCritSect lock;
  char text[64] = {};
  u32 length = 0;
  u32 tick = 0;
  bool valid = false;
};

struct LogState {
  Bucket buckets[kBucketCount];
  Timestamp stamp;
  std::atomic<u32> lastId{0};
};

LogState& State() {
  static LogState* s = new LogState;  // logs may be written from static destructors
  return *s;
}

Bucket& BucketOf(HKLOG id) { return State().buckets[id & (kBucketCount - 1)]; }

LOGREC* FindLocked(Bucket& b, HKLOG id) {
  for (LOGREC* r = b.head; r; r = r->next)
    if (r->id == id) return r;
  return nullptr;
}

std::size_t RecordBytes() {
  std::size_t page = PlatPageSize();
  return (sizeof(LOGREC) + page - 1) & ~(page - 1);
}

u32 StampText(char* out) {
  Timestamp& t = State().stamp;
  PlatCritSectLock lock(t.lock);
  u32 tick = PlatGetTickCount();
  if (!t.valid || tick != t.tick) {
    PlatLocalTime now{};
    PlatGetLocalTime(&now);
    t.length = KStrFormat(t.text, sizeof(t.text), "%u/%u %02u:%02u:%02u.%03u  ", static_cast<unsigned>(now.month),
                          static_cast<unsigned>(now.day), static_cast<unsigned>(now.hour),
                          static_cast<unsigned>(now.minute), static_cast<unsigned>(now.second),
                          static_cast<unsigned>(now.milliseconds));
    t.tick = tick;
    t.valid = true;
  }
  std::memcpy(out, t.text, t.length);
  return t.length;
}

void Append(LOGREC* r, const char* text, u32 n) {
  u32 room = kBufferSize - r->position;
  if (n > room) n = room;
  std::memcpy(r->buffer + r->position, text, n);
  r->position += n;
}

void AppendBlanks(LOGREC* r, u32 n) {
  u32 room = kBufferSize - r->position;
  if (n > room) n = room;
  std::memset(r->buffer + r->position, ' ', n);
  r->position += n;
}

// The timestamp (or as many blanks, for dump lines) and the indent.
void AppendPrefix(LOGREC* r, bool blanksForStamp) {
  if (!r->timestamps) return;
  char stamp[64];
  u32 n = StampText(stamp);
  if (blanksForStamp)
    AppendBlanks(r, n);
  else
    Append(r, stamp, n);
  i32 indent = r->indent < 0 ? 0 : (r->indent > kMaxIndent ? kMaxIndent : r->indent);
  AppendBlanks(r, static_cast<u32>(indent));
}

// Writes the finished lines to the file and keeps what follows them (a status
// line) at the front of the buffer.
void WriteOut(LOGREC* r) {
  if (r->committed) {
    PlatFileWrite(r->file, r->buffer, r->committed);
    PlatFileFlush(r->file);
    std::memmove(r->buffer, r->buffer + r->committed, r->position - r->committed);
    r->position -= r->committed;
    r->committed = 0;
  }
}

void Commit(LOGREC* r) {
  if (KCoreGetOption(KOPT_LOG_FILES) && r->position > r->committed)
    PlatDebugOutput(std::string(r->buffer + r->committed, r->position - r->committed).c_str());
  r->committed = r->position;
  if (r->position >= kWriteMark) WriteOut(r);
}

// A status line may have left less room than a line needs; it is kept by the
// line that follows, so it can be committed now.
void MakeRoom(LOGREC* r) {
  if (kBufferSize - r->position < kLineRoom) Commit(r);
}

void AppendLine(LOGREC* r, const char* format, va_list args) {
  AppendPrefix(r, false);
  u32 room = kBufferSize - r->position;
  if (room >= 3 && format) {
    // Leaves two bytes for the line end; the terminator lands on them.
    r->position += KStrFormatV(r->buffer + r->position, room - 1, format, args);
  }
  Append(r, "\r\n", 2);
}

void DumpLine(LOGREC* r, const u8* data, u32 size, u32 offset) {
  char line[128];
  u32 n = KStrFormat(line, sizeof(line), "%04x: ", offset);
  for (u32 i = 0; i < 8; ++i) {
    if (offset + i < size)
      n += KStrFormat(line + n, sizeof(line) - n, "%02x ", data[offset + i]);
    else
      n += KStrCopy(line + n, "   ", sizeof(line) - n);
    if (i == 3 || i == 7) n += KStrCopy(line + n, "  ", sizeof(line) - n);
  }
  for (u32 i = 0; i < 8; ++i) {
    char c = ' ';
    if (offset + i < size) {
      u8 b = data[offset + i];
      c = b >= 32 && b <= 126 ? static_cast<char>(b) : (b == 0 ? ' ' : '.');
    }
    line[n++] = c;
    if (i == 3) line[n++] = ' ';
  }
  line[n++] = '\r';
  line[n++] = '\n';
  AppendPrefix(r, true);
  Append(r, line, n);
}

void CloseRecord(LOGREC* r) {
  Commit(r);
  r->committed = r->position;
  WriteOut(r);
  PlatFileClose(r->file);
  PlatVmRelease(r, RecordBytes());
}

// Runs fn on the open log of the id under its bucket's lock; false when none.
template <typename Fn>
bool WithLog(HKLOG id, Fn&& fn) {
  Bucket& b = BucketOf(id);
  PlatCritSectLock lock(b.lock);
  LOGREC* r = FindLocked(b, id);
  if (!r) return false;
  fn(r);
  return true;
}

}  // namespace

BOOL KLogCreate(const char* fileName, u32, HKLOG* log) {
  if (log) *log = 0;
  if (!log || !fileName || !*fileName) {
    KErrSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return 0;
  }
  char host[PLAT_MAX_PATH * 4];
  if (!PlatPathToHost(fileName, host, sizeof(host))) return 0;
  PlatFile* file = PlatFileOpen(host, PLAT_FILE_WRITE | PLAT_FILE_CREATE | PLAT_FILE_TRUNCATE);
  if (!file) return 0;
  std::size_t bytes = RecordBytes();
  void* mem = PlatVmReserve(bytes);
  if (!mem || !PlatVmCommit(mem, bytes)) {
    if (mem) PlatVmRelease(mem, bytes);
    PlatFileClose(file);
    KErrSetLastError(PLAT_ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  auto* r = static_cast<LOGREC*>(mem);
  r->file = file;
  r->timestamps = 1;
  HKLOG id;
  do {
    id = State().lastId.fetch_add(1) + 1;
  } while (id == 0);
  r->id = id;
  Bucket& b = BucketOf(id);
  {
    PlatCritSectLock lock(b.lock);
    r->next = b.head;
    b.head = r;
  }
  *log = id;
  return 1;
}

void KLogClose(HKLOG log) {
  Bucket& b = BucketOf(log);
  PlatCritSectLock lock(b.lock);
  for (LOGREC** link = &b.head; *link; link = &(*link)->next) {
    if ((*link)->id == log) {
      LOGREC* r = *link;
      *link = r->next;
      CloseRecord(r);
      return;
    }
  }
}

void KLogWriteV(HKLOG log, const char* format, va_list args) {
  WithLog(log, [&](LOGREC* r) {
    MakeRoom(r);
    AppendLine(r, format, args);
    Commit(r);
  });
}

void KLogWrite(HKLOG log, const char* format, ...) {
  va_list args;
  va_start(args, format);
  KLogWriteV(log, format, args);
  va_end(args);
}

void KLogWriteStatus(HKLOG log, const char* format, ...) {
  va_list args;
  va_start(args, format);
  WithLog(log, [&](LOGREC* r) {
    r->position = r->committed;
    AppendLine(r, format, args);
  });
  va_end(args);
}

void KLogDump(HKLOG log, const void* data, u32 size) {
  if (!data && size) {
    KErrSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return;
  }
  const u8* bytes = static_cast<const u8*>(data);
  WithLog(log, [&](LOGREC* r) {
    // Each line is committed as it is made, so a dump of any size only ever
    // needs one line of room.
    for (u32 offset = 0; offset < size; offset += 8) {
      MakeRoom(r);
      DumpLine(r, bytes, size, offset);
      Commit(r);
      if (size - offset < 8) break;
    }
    Commit(r);
  });
}

void KLogFlush(HKLOG log) {
  WithLog(log, [](LOGREC* r) { WriteOut(r); });
}

void KLogFlushAll() {
  for (Bucket& b : State().buckets) {
    PlatCritSectLock lock(b.lock);
    for (LOGREC* r = b.head; r; r = r->next) WriteOut(r);
  }
}

i32 KLogSetIndent(HKLOG log, i32 indent) {
  i32 previous = 0;
  WithLog(log, [&](LOGREC* r) {
    previous = r->indent;
    r->indent = indent;
  });
  return previous;
}

i32 KLogChangeIndent(HKLOG log, i32 delta) {
  i32 previous = 0;
  WithLog(log, [&](LOGREC* r) {
    previous = r->indent;
    r->indent = static_cast<i32>(static_cast<u32>(r->indent) + static_cast<u32>(delta));
  });
  return previous;
}

void KLogSetTimestamps(HKLOG log, BOOL on) {
  WithLog(log, [&](LOGREC* r) { r->timestamps = on ? 1 : 0; });
}

// The bucket locks live as long as the process, so there is nothing to create.
void KLogInitialize() {}

void KLogDestroy() {
  KLogFlushAll();
  u32 leaked = 0;
  for (Bucket& b : State().buckets) {
    PlatCritSectLock lock(b.lock);
    while (LOGREC* r = b.head) {
      b.head = r->next;
      CloseRecord(r);
      ++leaked;
    }
  }
  // Reported outside the locks: the error display may itself write logs.
  for (u32 i = 0; i < leaked; ++i) KErrReportHandleLeak("HKLOG");
}
