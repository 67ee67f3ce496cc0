/*
 * Carries news from one thread to another through two static objects, each with its own lock: one
 * holds the status code, its text and a linked list of messages, the other the log file. Posting
 * fills a new node before taking the lock and appends it at the tail; popping unlinks the head
 * under the lock and copies it out afterwards. Advertisement records hold pointers to pool memory,
 * so a node either hands them on with its bytes or frees them when dropped. The IfNone setters
 * leave a recorded status alone, which keeps the first cause until it is taken or reset.
 */
#include "net/Gh/GhMessQueue.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Platform/PlatLock.h"
#include "Tessel/KLog.h"

namespace {

struct GhQueuedMessage {
  u32 kind;
  u8 data[GH_MESSAGE_DATA];
  u32 length;
  GhQueuedMessage* next;
};

struct StatusState {
  PlatCritSect lock;
  u32 code = 0;
  char text[GH_STATUS_TEXT] = {};
  GhQueuedMessage* head = nullptr;
  GhQueuedMessage* tail = nullptr;
};

// Built on first use, so a caller that runs during static initialisation still finds a constructed
// lock.
StatusState& State() {
  static StatusState state;
  return state;
}

// The log is closed when the program ends (the core library's logs outlive
// every static).
struct LogState {
  PlatCritSect lock;
  HKLOG log = 0;
  std::string path;
  ~LogState() {
    if (log) KLogClose(log);
  }
};

LogState& Log() {
  static LogState state;
  return state;
}

// Needs l.lock held. The path is built once and kept for every reopening; when creating the file
// fails, log stays 0 and the next call tries again.
void OpenLogLocked(LogState& l) {
  if (l.log) return;
  if (l.path.empty()) {
    char folder[260];
    LogGetFolder(folder, sizeof(folder));
    l.path = std::string(folder) + "GatherhallLog.txt";
  }
  HKLOG log = 0;
  if (KLogCreate(l.path.c_str(), 0, &log)) l.log = log;
}

void CloseLogLocked(LogState& l) {
  if (l.log) KLogClose(l.log);
  l.log = 0;
}

// A record nobody will read still owns its copies.
void DropNode(GhQueuedMessage* node) {
  if (node->kind == GH_MESSAGE_AD_RECORD && node->length == sizeof(GhAdRecord)) {
    // Copied out first because the data starts 4 bytes into the node, where the record's pointers
    // need not be aligned.
    GhAdRecord record;
    std::memcpy(&record, node->data, sizeof(record));
    GhFreeAdRecord(&record);
  }
  delete node;
}

char* CopyText(const char* text) {
  if (!text || !text[0]) return nullptr;
  const u32 n = static_cast<u32>(std::strlen(text)) + 1;
  auto* copy = static_cast<char*>(MEM_ALLOC(n));
  std::memcpy(copy, text, n);
  return copy;
}

}  // namespace

void GhPostAdRecord(u32 adId, u32 extension, const char* fileName, const char* link, const u8* data, u32 size) {
  GhAdRecord record{adId, extension, CopyText(fileName), CopyText(link), nullptr, 0};
  if (data && size) {
    record.data = static_cast<u8*>(MEM_ALLOC(size));
    std::memcpy(record.data, data, size);
    record.size = size;
  }
  // The node takes the record's bytes, pointers included, so the copies now belong to the queue
  // and are not freed here.
  GhPostMessage(GH_MESSAGE_AD_RECORD, &record, sizeof(record));
}

void GhFreeAdRecord(GhAdRecord* record) {
  if (!record) return;
  if (record->fileName) MEM_FREE(record->fileName);
  if (record->link) MEM_FREE(record->link);
  if (record->data) MEM_FREE(record->data);
  *record = GhAdRecord{};
}

void GhStatusInit() {
  GhClearMessages();
  StatusState& s = State();
  PlatCritSectLock hold(s.lock);
  s.code = 0;
  s.text[0] = 0;
}

void GhStatusShutdown() { GhClearMessages(); }

void GhPostMessage(u32 kind, const void* data, u32 length) {
  auto* node = new GhQueuedMessage{};
  node->kind = kind;
  if (length > GH_MESSAGE_DATA) length = GH_MESSAGE_DATA;
  if (length && data) std::memcpy(node->data, data, length);
  else length = 0;  // an empty text: the first byte stays 0
  node->length = length;
  StatusState& s = State();
  PlatCritSectLock hold(s.lock);
  if (s.tail) s.tail->next = node;
  else s.head = node;
  s.tail = node;
}

void GhPostText(u32 kind, const char* text) {
  const char* t = text ? text : "";
  u32 length = static_cast<u32>(std::strlen(t));
  // Leaves room for the end byte: 300 characters are cut to 287 and posted with length 288.
  if (length > GH_MESSAGE_DATA - 1) length = GH_MESSAGE_DATA - 1;
  u8 data[GH_MESSAGE_DATA] = {};
  std::memcpy(data, t, length);
  GhPostMessage(kind, data, length + 1);
}

u32 GhPopMessage(u32* kind, u8* buffer) {
  StatusState& s = State();
  GhQueuedMessage* node;
  {
    PlatCritSectLock hold(s.lock);
    node = s.head;
    if (!node) return 0;
    s.head = node->next;
    if (!s.head) s.tail = nullptr;
  }
  if (kind) *kind = node->kind;
  const u32 length = node->length;
  if (buffer) {
    std::memcpy(buffer, node->data, GH_MESSAGE_DATA);
    // No DropNode here: the caller's buffer now holds the record's pointers and owns the copies.
    delete node;
  } else {
    DropNode(node);
  }
  return length;
}

void GhClearMessages() {
  StatusState& s = State();
  PlatCritSectLock hold(s.lock);
  while (s.head) {
    GhQueuedMessage* next = s.head->next;
    DropNode(s.head);
    s.head = next;
  }
  s.tail = nullptr;
}

void GhSetStatus(u32 code) {
  StatusState& s = State();
  PlatCritSectLock hold(s.lock);
  s.code = code;
}

void GhSetStatusIfNone(u32 code) {
  StatusState& s = State();
  PlatCritSectLock hold(s.lock);
  if (!s.code) s.code = code;
}

void GhSetStatusTextIfNone(u32 code, const char* text) {
  StatusState& s = State();
  PlatCritSectLock hold(s.lock);
  if (s.code) return;
  s.code = code;
  std::snprintf(s.text, sizeof(s.text), "%s", text ? text : "");
}

void GhPeekStatus(GhStatusRecord* out) {
  if (!out) ERROR_HALT(__LINE__);
  StatusState& s = State();
  PlatCritSectLock hold(s.lock);
  out->code = s.code;
  out->text = s.code == GH_STATUS_REFUSED_REASON ? s.text : nullptr;
}

u32 GhTakeStatus(GhStatusRecord* out) {
  if (!out) ERROR_HALT(__LINE__);
  StatusState& s = State();
  PlatCritSectLock hold(s.lock);
  // GhPeekStatus enters the same lock again, so it must be one its owner can take twice. Only the
  // code is cleared; the text stays in place for the pointer in out.
  GhPeekStatus(out);
  s.code = 0;
  return 1;
}

void GhLogPrintf(const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  LogState& l = Log();
  PlatCritSectLock hold(l.lock);
  OpenLogLocked(l);
  if (!l.log) return;
  // Passed through "%s" because a percent sign in the finished line would otherwise be read as a
  // format.
  KLogWrite(l.log, "%s", line);
  // Few lines: each is on disk at once, for whoever follows the connect.
  KLogFlush(l.log);
}

u32 GhLogControl(u32 operation, u32 value) {
  LogState& l = Log();
  PlatCritSectLock hold(l.lock);
  if (operation == 1) {
    CloseLogLocked(l);
    OpenLogLocked(l);
    return 1;
  }
  if (operation == 2) {
    OpenLogLocked(l);
    if (l.log) KLogChangeIndent(l.log, static_cast<i32>(value));
  }
  return 0;
}

void GhDebugTrace(const char*, ...) {}

const char* GhLogPath() {
  LogState& l = Log();
  PlatCritSectLock hold(l.lock);
  OpenLogLocked(l);
  // The path is set before the file is opened and never changes afterwards, so the pointer
  // outlives the lock and is valid even when the log could not be created.
  return l.path.c_str();
}
