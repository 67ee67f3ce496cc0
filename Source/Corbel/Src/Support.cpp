/*
 * Gathers the helpers that sit between the program and the platform layer: archive files, message
 * boxes, fault texts, page memory and small block operations. Archive calls come in two kinds: the
 * handle functions halt on failure, while the whole-file loaders log and return null. Fault boxes
 * take their text from registered message sources and format it only when its conversions agree
 * with what the caller passes. The source list and the page map are shared state, each behind its
 * own lock.
 */
#include "Corbel/Src/Support.h"

#include <strings.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <string>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Platform/PlatError.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatLock.h"
#include "Platform/PlatMsgBox.h"
#include "Platform/PlatPath.h"
#include "Platform/PlatProcess.h"
#include "Platform/PlatThread.h"
#include "Platform/PlatVirtualMem.h"
#include "Tessel/KErr.h"
#include "Tessel/KMem.h"
#include "Tessel/TKList.h"

// Compared without regard to case by FileIsSignedByMaker; null makes that test fail.
const char* gSupportMakerOrganization = "Quarrow Entertainment";

namespace {

constexpr u32 kBoxStyle = PLAT_MB_ICONERROR | PLAT_MB_TASKMODAL;
constexpr u32 kFaultTextSize = 512;
constexpr u32 kFaultMessageSize = 1024;

AssertCallback gAssertCallback = nullptr;

struct TMESSAGESOURCE {
  TKLink link;
  MessageSourceProvider provider;
};

// The registry lives for the whole process; the lock is recursive, so a
// provider may look texts up itself.
struct MessageSources {
  PlatCritSect lock;
  TKList<TMESSAGESOURCE, 0> list;
  bool initialized = false;
  bool exitHandler = false;
};
MessageSources& Sources() {
  // Never deleted, so the exit handler and late callers still find it whatever the order of static
  // destruction.
  static auto* sources = new MessageSources();
  return *sources;
}

// One printf conversion: how many '*' it takes, its length modifier and a
// class for its conversion letter (letters that read the same argument type
// share one).
struct Conversion {
  int stars;
  std::string length;
  char kind;
};

// Reads the conversion after a '%'; false when it is not one a data text may use.
bool ReadConversion(const char*& p, Conversion* c) {
  // Flags are skipped without a record because they consume no argument.
  c->stars = 0;
  c->length.clear();
  while (*p && std::strchr("-+ #0'", *p)) ++p;
  auto number = [&](void) -> bool {
    if (*p == '*') {
      ++c->stars;
      ++p;
      return true;
    }
    int digits = 0;
    while (*p >= '0' && *p <= '9') {
      ++p;
      // Widths and precisions stop at three digits, so a data text cannot ask for enormous
      // padding: %999d passes, %1000d does not.
      if (++digits > 3) return false;
    }
    return true;
  };
  if (!number()) return false;
  if (*p == '.') {
    ++p;
    if (!number()) return false;
  }
  while (*p && std::strchr("hlLqjzt", *p)) c->length += *p++;
  char letter = *p;
  if (!letter) return false;
  ++p;
  switch (letter) {
    case 'd': case 'i': c->kind = 'd'; return true;
    case 'u': case 'o': case 'x': case 'X': c->kind = 'u'; return true;
    case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A': c->kind = 'f'; return true;
    case 'c': c->kind = 'c'; return true;
    case 's': c->kind = 's'; return true;
    case 'p': c->kind = 'p'; return true;
    // A positional form such as %1$s ends here as well, because the $ is read as its letter.
    default: return false;  // %n and anything unknown
  }
}

// The conversions of a format, or false when it holds one that is refused.
bool Conversions(const char* format, std::string* signature) {
  // Builds one entry per conversion, from stars, length and kind: "%*.2f %ls" gives "1f;0ls;".
  // Literal widths leave no trace, so "%5d" and "%i" both give "0d;". A lone % at the end is
  // refused.
  signature->clear();
  for (const char* p = format; *p;) {
    if (*p++ != '%') continue;
    if (*p == '%') {
      ++p;
      continue;
    }
    Conversion c;
    if (!ReadConversion(p, &c)) return false;
    *signature += std::to_string(c.stars) + c.length + c.kind + ';';
  }
  return true;
}

void Show(const char* text, u32 buttons) { PlatMessageBox(text, SUPPORT_BOX_CAPTION, kBoxStyle | buttons); }

// The fault text of an id formatted with the arguments, or the text itself
// when its conversions are not the expected ones.
void FormatFault(u32 id, const char* expected, va_list args, char* out) {
  char text[kFaultTextSize];
  MessageSourceGetText(id, text, sizeof(text));
  // The text comes from outside the code, so it may act as a format only when it reads the same
  // arguments as expected, which must itself describe what the caller passed.
  if (!expected || !FormatMatchesExpected(text, expected)) {
    std::snprintf(out, kFaultMessageSize, "%s", text);
    return;
  }
  if (std::vsnprintf(out, kFaultMessageSize, text, args) < 0) std::snprintf(out, kFaultMessageSize, "%s", text);
}

// Guards the map below, which records the span of each live block for SysPageFree.
std::mutex gPagesMutex;
std::map<void*, std::size_t>& Pages() {
  static auto* pages = new std::map<void*, std::size_t>();
  return *pages;
}

}  // namespace

// ---- programs and signatures -----------------------------------------------------

bool ProcessLaunch(const char* path) {
  if (!path || !*path) return false;
  std::string host = PlatPathToHost(path);
  return !host.empty() && PlatStartProgram(host.c_str(), nullptr, 0) != 0;
}

// Gives 4 when there is no regular file at the path and 1 when there is. FileIsSignedByMaker goes
// on only for 0, which is not among these results.
u32 FileVerifyTrust(const char* path) {
  if (!path || !*path) return 4;
  std::string host = PlatPathToHost(path);
  if (host.empty() || !PlatIsRegularFile(host.c_str())) return 4;
  return 1;
}

bool FileGetSignerOrganization(const char* path, char* buffer, u32 size) {
  // Cleared before the failure is returned, so a caller that ignores the result reads an empty
  // string.
  if (buffer && size) buffer[0] = 0;
  (void)path;
  return false;  // no file carries a signature this system reads
}

bool FileIsSignedByMaker(const char* path) {
  if (FileVerifyTrust(path) != 0) return false;
  char organization[512];
  if (!FileGetSignerOrganization(path, organization, sizeof(organization))) return false;
  return gSupportMakerOrganization && strncasecmp(organization, gSupportMakerOrganization, 512) == 0;
}

void SysGetDefaultCharacterName(char* out, u32 size) {
  if (!out || size == 0) return;
  const std::string user = PlatGetUserName();
  std::snprintf(out, size, "%s", user.empty() ? "noname" : user.c_str());
}

// ---- archive files --------------------------------------------------------------------

namespace {
// Bytes behind a loaded file, zeroed, so text parsers always find an end.
constexpr u32 kLoadSlack = 800;
// Keeps length plus slack within 0x7FFFFFFF, so the allocation size can neither wrap nor reach 2
// GiB.
constexpr u32 kLargestLoad = 0x7FFFFFFFu - kLoadSlack;
constexpr u32 kArchiveRetryMs = 100;
}  // namespace

// The archive argument is not used: the search is left to FileOpen. Silence covers only a file
// that was not found; any other error is logged even for optional files.
bool ArchiveOpenFile(HKARCHIVE, const char* path, HKFILE* out, BOOL quietIfMissing) {
  if (out) *out = nullptr;
  if (FileOpen(path, out)) return true;
  if (!(quietIfMissing && KErrGetLastError() == PLAT_ERROR_FILE_NOT_FOUND))
    LogPrintf("Error opening file: %s", path ? path : "");
  return false;
}

void ArchiveCloseFile(HKARCHIVE, HKFILE file) {
  if (!file) ERROR_HALT(__LINE__);
  FileClose(file);
}

u32 ArchiveGetFileSize(HKARCHIVE, HKFILE file, u32* high) {
  if (!file) ERROR_HALT(__LINE__);
  u32 size = FileGetSize(file, high);
  // An empty file is fatal here. LoadFile asks FileGetSize directly so that it can refuse one
  // instead.
  if (size == 0) ERROR_HALT(__LINE__);
  return size;
}

u32 ArchiveSetFilePointer(HKARCHIVE, HKFILE file, i32 distance, i32* high, u32 method) {
  if (!file) ERROR_HALT(__LINE__);
  u32 position = FileSetPosition(file, distance, high, method);
  // 0xFFFFFFFF is taken as the failure value, so a seek that fails halts instead of returning.
  if (position == 0xFFFFFFFFu) ERROR_HALT(__LINE__);
  return position;
}

void ArchiveReadFileData(HKARCHIVE, HKFILE file, void* buffer, u32 count) {
  if (!file) ERROR_HALT(__LINE__);
  u32 got = 0;
  // A short read counts as a failure, so the caller can rely on all count bytes.
  if (!FileReadEx(file, buffer, count, &got, nullptr, nullptr, 0) || got < count) ERROR_HALT(__LINE__);
}

namespace {

void* LoadFile(HKARCHIVE archive, const char* path, u32* size, BOOL quietIfMissing) {
  if (size) *size = 0;
  HKFILE file = nullptr;
  if (!ArchiveOpenFile(archive, path, &file, quietIfMissing)) return nullptr;
  // A file from data is refused, not fatal, when it is empty or cannot be read,
  // or declares 2 GiB or more: no pool block is that large.
  u32 length = FileGetSize(file, nullptr);
  if (length == 0 || length > kLargestLoad) {
    LogPrintf("Error reading file: %s is empty or too large", path);
    FileClose(file);
    return nullptr;
  }
  u8* buffer = static_cast<u8*>(MEM_ALLOC(length + kLoadSlack));
  u32 got = 0;
  // Success needs the full length; a partial file is freed below and never handed out.
  bool ok = FileReadEx(file, buffer, length, &got, nullptr, nullptr, 0) && got == length;
  FileClose(file);
  if (!ok) {
    LogPrintf("Error reading file: %s", path);
    MEM_FREE(buffer);
    return nullptr;
  }
  std::memset(buffer + length, 0, kLoadSlack);
  // The slack is left out of the reported size; the caller releases the block with MEM_FREE.
  if (size) *size = length;
  return buffer;
}

}  // namespace

void* ArchiveLoadFile(HKARCHIVE archive, const char* path, u32* size) { return LoadFile(archive, path, size, 0); }

void* ArchiveLoadOptionalFile(HKARCHIVE archive, const char* path, u32* size) {
  return LoadFile(archive, path, size, 1);
}

u32 ArchiveReadFile(const char* path, void* buffer, u32 bufferSize) {
  HKFILE file = nullptr;
  if (!ArchiveOpenFile(nullptr, path, &file, 0)) return 0;
  // Because bufferSize bytes are then read, and a short read halts, the buffer has to match the
  // file's size exactly. Only a file that cannot be opened returns 0.
  if (bufferSize < ArchiveGetFileSize(nullptr, file, nullptr)) ERROR_HALT(__LINE__);
  ArchiveReadFileData(nullptr, file, buffer, bufferSize);
  ArchiveCloseFile(nullptr, file);
  return bufferSize;
}

namespace {

// The name as given, then the install folder; the data archives are never
// looked for on removable drives.
bool ArchiveOpenSearch(const char* name, i32 priority, u32 flags, ArchiveRecord* record) {
  if (KFileOpenArchive(name, priority, flags, &record->archive)) {
    std::snprintf(record->path, sizeof(record->path), "%s", name);
    return true;
  }
  char install[PLAT_MAX_PATH];
  if (!SysGetInstallPath(install, sizeof(install))) return false;
  // Joined without a separator, so the install path has to end in one.
  std::string path = std::string(install) + name;
  // Refused rather than cut, as a shortened path would name another file.
  if (path.size() >= sizeof(record->path)) return false;
  if (!KFileOpenArchive(path.c_str(), priority, flags, &record->archive)) return false;
  std::snprintf(record->path, sizeof(record->path), "%s", path.c_str());
  return true;
}

}  // namespace

// Tries once, then again for as long as the retry callback returns true. The record returned
// belongs to the caller and goes back through ArchiveClose.
ArchiveRecord* ArchiveOpen(const char* name, BOOL ask, ArchiveRetryCallback retry, i32 priority) {
  if (!name || !*name) return nullptr;
  ArchiveRecord* record = static_cast<ArchiveRecord*>(MEM_ALLOC(sizeof(ArchiveRecord)));
  std::memset(record, 0, sizeof(*record));
  u32 flags = KFILE_ARCHIVE_WORKER_READS | (ask ? 1u : 0u);
  for (;;) {
    if (ArchiveOpenSearch(name, priority, flags, record)) return record;
    if (!retry || !retry()) break;
    // The pause keeps a callback that answers at once from turning this into a busy loop.
    PlatSleep(kArchiveRetryMs);
  }
  MEM_FREE(record);
  return nullptr;
}

void ArchiveClose(ArchiveRecord* record) {
  if (!record) return;
  if (record->archive) KFileCloseArchive(record->archive);
  MEM_FREE(record);
}

// ---- boxes -----------------------------------------------------------------------------

AssertCallback AssertSetCallback(AssertCallback callback) {
  AssertCallback previous = gAssertCallback;
  gAssertCallback = callback;
  return previous;
}

// The callback runs before the box, so it is called even when the user then chooses to abort. True
// means Retry, and the caller is expected to break; false means Ignore.
bool AssertFailedBox(const char* file, int line, const char* expression) {
  if (gAssertCallback) gAssertCallback(file, line, expression);
  char text[512];
  std::snprintf(text, sizeof(text),
                "An assertion has failed.\n\nFile:\t\t%s\nLine:\t\t%d\nExpression:\t%s\n\nAbort to exit, Retry to "
                "break, Ignore to continue",
                file ? file : "", line, expression ? expression : "");
  int answer = PlatMessageBox(text, SUPPORT_BOX_CAPTION,
                              kBoxStyle | PLAT_MB_ABORTRETRYIGNORE | PLAT_MB_SETFOREGROUND | PLAT_MB_TOPMOST);
  if (answer == PLAT_IDABORT) PlatExitProcess(-1);
  return answer == PLAT_IDRETRY;
}

void FatalMessageBox(const char* text) {
  Show(text ? text : "", PLAT_MB_OK);
  PlatExitProcess(-1);
}

int ErrorMessageBox(const char* text) {
  Show(text ? text : "", PLAT_MB_OK);
  return 1;
}

void ProcessTerminateSelf() { PlatTerminateProcess(-1); }

// ---- message sources and fault texts --------------------------------------------------------

void MessageSourceRegister(MessageSourceProvider provider) {
  MessageSources& m = Sources();
  PlatCritSectLock lock(m.lock);
  if (!m.initialized) {
    m.initialized = true;
    // Kept apart from initialized, which a shutdown clears: registering again afterwards must not
    // add a second exit handler.
    if (!m.exitHandler) {
      m.exitHandler = true;
      std::atexit(MessageSourceShutdown);
    }
  }
  TMESSAGESOURCE* record = m.list.NewNode(TKLINK_BEFORE);
  record->provider = provider;
}

void MessageSourceUnregister(MessageSourceProvider provider) {
  MessageSources& m = Sources();
  PlatCritSectLock lock(m.lock);
  // DeleteNode gives the node to go on with, so the loop never steps from a freed one. A provider
  // registered twice loses both records.
  for (TMESSAGESOURCE* r = m.list.Head(); r;) r = r->provider == provider ? m.list.DeleteNode(r) : m.list.Next(r);
}

void MessageSourceGetText(u32 id, char* buffer, u32 size) {
  if (!buffer || size == 0) return;
  buffer[0] = 0;
  MessageSources& m = Sources();
  {
    PlatCritSectLock lock(m.lock);
    if (m.initialized) {
      // The first provider to return true wins. The lock is held during the calls, so a slow
      // provider holds up other threads.
      for (TMESSAGESOURCE* r = m.list.Head(); r; r = m.list.Next(r)) {
        if (r->provider && r->provider(id, buffer, size)) {
          // Ends the text even if the provider filled the whole buffer.
          buffer[size - 1] = 0;
          return;
        }
      }
    }
  }
  // Also overwrites anything a provider wrote before it returned false.
  std::snprintf(buffer, size, "%s", "VqHell Fault error.");
}

void MessageSourceShutdown() {
  MessageSources& m = Sources();
  // Records are deleted under the lock, and sources may register again later.
  PlatCritSectLock lock(m.lock);
  while (TMESSAGESOURCE* r = m.list.Head()) m.list.DeleteNode(r);
  m.initialized = false;
}

bool FormatMatchesExpected(const char* format, const char* expected) {
  if (!format || !expected) return false;
  std::string a, b;
  // Both formats must be acceptable: two texts that hold the same refused conversion still do not
  // match.
  return Conversions(format, &a) && Conversions(expected, &b) && a == b;
}

bool FaultRetryBox(u32 id, const char* expected, ...) {
  char text[kFaultMessageSize];
  va_list ap;
  va_start(ap, expected);
  FormatFault(id, expected, ap, text);
  va_end(ap);
  // The second button, Cancel, is the default, so confirming without a choice ends the program.
  int answer = PlatMessageBox(text, SUPPORT_BOX_CAPTION, kBoxStyle | PLAT_MB_RETRYCANCEL | PLAT_MB_DEFBUTTON2);
  if (answer == PLAT_IDRETRY) return true;
  // Nothing is returned after this call, so it must not come back.
  PlatExitProcess(-1);
}

void FaultFatalBox(u32 id, const char* expected, ...) {
  char text[kFaultMessageSize];
  va_list ap;
  va_start(ap, expected);
  FormatFault(id, expected, ap, text);
  va_end(ap);
  Show(text, PLAT_MB_OK);
  PlatExitProcess(-1);
}

void ShowFaultMessage(u32 id, const char* expected, ...) {
  char text[kFaultMessageSize];
  va_list ap;
  va_start(ap, expected);
  FormatFault(id, expected, ap, text);
  va_end(ap);
  Show(text, PLAT_MB_OK);
}

// ---- low-level helpers -------------------------------------------------------------------------

void* SysPageAlloc(u32 size) {
  if (size == 0) return nullptr;
  std::size_t page = PlatPageSize();
  // Rounds up to whole pages: with pages of 4096 bytes, 5000 becomes 8192. The sum is made in
  // size_t before the division.
  std::size_t span = (static_cast<std::size_t>(size) + page - 1) / page * page;
  void* p = PlatVmReserve(span);
  if (!p) return nullptr;
  // The pages are executable as well as writable, so code may be placed in them.
  if (!PlatVmCommit(p, span, PLAT_PAGE_EXECUTE_READWRITE)) {
    PlatVmRelease(p, span);
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(gPagesMutex);
  Pages()[p] = span;
  return p;
}

void SysPageFree(void* pointer) {
  if (!pointer) return;
  std::size_t span = 0;
  {
    std::lock_guard<std::mutex> lock(gPagesMutex);
    auto it = Pages().find(pointer);
    // A pointer that SysPageAlloc did not hand out, or one already freed, is ignored.
    if (it == Pages().end()) return;
    span = it->second;
    // Erased before the release: once the pages are free, another thread may be given the same
    // address, and its new entry must not be the one removed.
    Pages().erase(it);
  }
  PlatVmRelease(pointer, span);
}

// Pitches and width are in bytes. Rows are copied with memcpy, so source and destination rows must
// not overlap.
void BlockCopyRect(void* destination, const void* source, u32 destinationPitch, u32 sourcePitch, u32 rows,
                   u32 width) {
  u8* d = static_cast<u8*>(destination);
  const u8* s = static_cast<const u8*>(source);
  for (u32 r = 0; r < rows; ++r) {
    std::memcpy(d, s, width);
    d += destinationPitch;
    s += sourcePitch;
  }
}

// True means equal, the reverse of memcmp's zero; a length of 0 compares equal.
bool BlockCompare(const void* a, const void* b, u32 length) { return std::memcmp(a, b, length) == 0; }

// Counts bits from 1 so that 0 can mean no bit set: 8 gives 4. The test is needed because
// __builtin_ctz is undefined for zero.
u32 BitScanLowest(u32 value) { return value ? static_cast<u32>(__builtin_ctz(value)) + 1 : 0; }

// The previous value is discarded. Paired with AtomicRead64, a reader sees the old or the new 64
// bits, never half of each.
void AtomicExchange64(u64* target, u64 value) { __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST); }

u64 AtomicRead64(const u64* target) { return __atomic_load_n(target, __ATOMIC_SEQ_CST); }
