/*
 * Writes symbolic stack crawls, module lists and annotated stack dumps into the logs. A fault
 * reaches ExceptionHandler through the translator that ExcLoadImageHelp installs, and sShowStack
 * then logs the modules, the stack dump and the frames through a symbol session it opens and
 * closes itself. QuickStackWalk and ExcAnnotatedStackDump use one shared session instead, counted
 * by s_DoSymInitialize and ExcSymRelease under the symbol lock. The crawl, the quick walk and the
 * shared session refuse to run until ExcLoadImageHelp has set the loaded flag. On the crash
 * thread, settings come from a value cached at start-up and module entries from a static array.
 */
#include "Corbel/Src/Exceptions.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Corbel/Src/CrashDiag.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatLock.h"
#include "Platform/PlatProcess.h"
#include "Platform/PlatSymbols.h"
#include "Platform/PlatThread.h"
#include "Tessel/KReg.h"

namespace {

constexpr const char* kProductKey = "Vharune II";
constexpr u32 kMaxCrawlFrames = 64;
constexpr u32 kMaxQuickFrames = 16;
// Failed lookups are added up over a whole walk, not counted in a row; the row of the third one is
// still written before the walk ends.
constexpr u32 kMaxSymbolMisses = 3;

std::atomic<bool> gLoaded{false};
// The lock is built on the first call, so ExcLoadImageHelp calls this once early and a later fault
// finds it ready.
PlatCritSect& SymbolLock() {
  static PlatCritSect lock;
  return lock;
}
// The shared session and its references, under the symbol lock.
PlatSymbolSession* gShared = nullptr;
int gSharedRefs = 0;
// Built by the first s_DoSymInitialize that gets that far and then kept, so later changes of the
// current folder or the environment do not reach the shared session.
char gSharedPath[4096];
bool gSharedPathBuilt = false;
// -1 means no walk is running; QuickStackWalk goes ahead only when its increment started from -1.
std::atomic<int> gQuickWalks{-1};
// "NoStackDump" as the store held it at start-up, for the crash thread.
std::atomic<u32> gNoStackDump{0};

// The crash thread's module entries are set aside: it takes no heap block.
constexpr u32 kCrashModules = 256;
ExcModule gCrashModules[kCrashModules];

// Tells static entries from heap ones by address, which is how ExcFreeModuleList knows what it may
// hand to MEM_FREE.
bool FromCrashPool(const ExcModule* m) { return m >= gCrashModules && m < gCrashModules + kCrashModules; }

// Returns a pointer into path, so the result lives only as long as path does. With "/" as
// separator, "/opt/game/bin" gives "bin", and a path ending in "/" gives an empty string.
const char* FileNamePart(const char* path, const char* separators) {
  const char* cut = path;
  for (const char* p = path; *p; ++p)
    if (std::strchr(separators, *p)) cut = p + 1;
  return cut;
}

// Cuts text that is too long and always ends it with a NUL. size must be at least 1, since size -
// 1 would wrap for 0.
void CopyCut(char* out, std::size_t size, const char* text) {
  std::size_t n = std::strlen(text);
  if (n >= size) n = size - 1;
  std::memcpy(out, text, n);
  out[n] = 0;
}

// The search path as the symbol reader takes it (":" between folders).
std::string ReaderPath(const char* path) {
  std::string s = path ? path : "";
  std::replace(s.begin(), s.end(), ';', ':');
  return s;
}

// The text goes through "%s" because the dump's character column holds raw stack bytes, and a '%'
// among them must not be taken as a format.
void LogSink(void*, const char* text) { LogAppendRaw("%s", text); }

// A dump of the main thread's stack ends where the process's argument and
// environment strings begin: their values never reach a log or a report.
u64 StackDumpEnd(u64 stackPointer, u64 bytes) {
  // Example: with the strings starting at 0x1800, a dump of 4096 bytes from 0x1000 ends at 0x1800
  // instead of 0x2000.
  const u64 end = stackPointer + bytes;
  const u64 first = PlatProcessArgumentsStart(), last = PlatProcessArgumentsEnd();
  if (first == 0 || end <= first) return end;
  if (stackPointer < first) return first;
  // Inside the block or just above it (the rest of the stack as it started).
  constexpr u64 kStartTop = 65536;
  // Returning the stack pointer itself makes the dump empty. Addresses 64 KB or more above the
  // strings belong to some other stack and get the full length.
  return stackPointer < last + kStartTop ? stackPointer : end;
}

// Symbol and displacement, or "unknown".
void SymbolOf(PlatSymbolSession* session, u64 address, std::string* name, u64* displacement) {
  *displacement = 0;
  if (!session || !PlatSymbolsSymbol(session, address, name, displacement)) *name = "unknown";
}

bool LineOf(PlatSymbolSession* session, u64 address, std::string* file, u32* line, u32* displacement) {
  // A return address may lie just past the last instruction of its line.
  for (u32 k = 0; k < 100; ++k) {
    // Keeps address - k from wrapping below zero for very small addresses.
    if (address < k) return false;
    if (session && PlatSymbolsLine(session, address - k, file, line)) {
      // The displacement is how many bytes the search stepped back, from 0 to 99, before a line
      // was found.
      if (displacement) *displacement = k;
      return true;
    }
    if (!session) return false;
  }
  return false;
}

void ExcLoadModuleSymbols(PlatSymbolSession* session) {
  // Building the list already logs every module, so the enumeration appears in the log ahead of
  // "Load symbols...".
  ExcModule* list = ExcLogModuleList();
  LogPrintf("%s", "");
  LogPrintf("Load symbols...");
  for (const ExcModule* m = list; m; m = m->next) {
    std::string path;
    u64 base = 0;
    if (PlatSymbolsModule(session, m->base, &path, &base))
      LogPrintf("Symbols Loaded for '%s'", m->name);
    else
      LogPrintf("Error (%d) loading symbols for '%s'", 126, m->name);
  }
  ExcFreeModuleList(list);
}

// The frames a crawl walks: those the thread recorded, else its frame-pointer chain.
u32 CrawlFrames(const PlatCpuContext* context, u32 threadId, const u64* frames, u32 count, CrashFrame* out,
                u32 max) {
  // Recorded frames carry addresses alone; the other fields keep their initial values, so the
  // crawl's Frame column has no recorded pointer to show for them.
  if (frames && count) {
    u32 n = 0;
    for (u32 i = 0; i < count && n < max; ++i) {
      out[n] = CrashFrame{};
      out[n++].address = frames[i];
    }
    return n;
  }
  // The capture gets a buffer of the full CRASH_MAX_FRAMES, and only then is the result cut to
  // max. Being static, the buffer takes no stack space from the faulting thread, but all calls
  // share it.
  static CrashFrame walked[CRASH_MAX_FRAMES];
  const u32 n = context ? CrashCaptureFrames(context, threadId, walked, 0) : 0;
  const u32 keep = std::min(n, max);
  std::copy(walked, walked + keep, out);
  return keep;
}

}  // namespace

bool ExcLoadImageHelp() {
  if (gLoaded.load()) return true;
  SymbolLock();
  // Installed before the probe below, so it stays in place even when the probe fails;
  // ExceptionHandler then logs one line and returns because the loaded flag is still false.
  PlatCrashSetTranslator([](const PlatFault* fault) { ExceptionHandler(fault->code, fault); });
  u32 off = 0;
  gNoStackDump.store(KRegLoadValue(kProductKey, "NoStackDump", 0, &off) ? off : 0);
  // This session only tests whether the engine can be opened at all. Each crawl opens its own, and
  // the shared one is opened on first use.
  PlatSymbolSession* probe = PlatSymbolsOpen(nullptr);
  if (!probe) {
    LogPrintf("Missing imagehlp.dll.  Can't generate better stack crawls!");
    return false;
  }
  PlatSymbolsClose(probe);
  gLoaded.store(true);
  LogPrintf("imagehlp.dll loaded for better stack crawls.");
  return true;
}

// The translator is not removed here; with the flag cleared it does no more than log that the
// engine is not loaded.
void ExcUnloadImageHelp() {
  ExcSymReleaseAll();
  gLoaded.store(false);
}

void ExceptionHandler(u32, const PlatFault* fault) {
  if (!gLoaded.load()) {
    LogPrintf("ExceptionHandler: imagehlp.dll not loaded");
    return;
  }
  if (fault) sShowStack(fault->threadId, &fault->context, fault->frames, fault->frameCount);
}

// Opens a private session for the module and crawl lines, while the annotated dump in the middle
// takes its symbols from the shared one. True means the crawl ran, even when it found no frames.
bool sShowStack(u32 threadId, const PlatCpuContext* context, const u64* frames, u32 frameCount) {
  u32 off = 0;
  // Other threads read the setting afresh on each call, so a change takes effect at once; the
  // crash thread sees the value from start-up.
  const bool crashThread = CrashOnCrashThread();
  if (crashThread)
    off = gNoStackDump.load();
  else if (!KRegLoadValue(kProductKey, "NoStackDump", 0, &off))
    off = 0;
  if (off) {
    LogPrintf("sShowStack: Stack dump turned off in registry");
    return false;
  }
  if (!gLoaded.load()) {
    LogPrintf("sShowStack: imagehlp.dll not loaded");
    return false;
  }
  // The symbol reader lives on the heap.
  if (crashThread && !PlatCrashHeapAnswers()) {
    LogPrintf("sShowStack: the heap does not answer, no stack crawl");
    return false;
  }
  char searchPath[4096];
  const char* path = ExcBuildSymbolPath(searchPath, sizeof(searchPath));
  PlatSymbolSession* session = PlatSymbolsOpen(path ? ReaderPath(path).c_str() : nullptr);
  if (!session) {
    LogPrintf("SymInitialize(): gle = %lu", 1ul);
    return false;
  }
  ExcLoadModuleSymbols(session);
  // The dump needs the instruction and stack pointers. With recorded frames but no context, the
  // crawl below is still written.
  if (context) {
    ExcModule* list = ExcLogModuleList();
    ExcAnnotatedStackDump(context->rip, context->rsp, list, nullptr, nullptr);
    ExcFreeModuleList(list);
  }
  // Flushes the module list and the dump before the crawl starts its symbol lookups, in case those
  // do not come back.
  LogFlush();

  LogPrintf("%s", "");
  LogPrintf("Stack Crawl:");
  LogPrintf("Address          Frame            Module       Return    Stack");
  static CrashFrame crawl[kMaxCrawlFrames];
  const u32 count = CrawlFrames(context, threadId, frames, frameCount, crawl, kMaxCrawlFrames);
  u32 misses = 0, written = 0;
  // Example: lookups that fail at frames 2, 5 and 7 end the crawl after frame 7, with 8 frames
  // dumped.
  for (u32 i = 0; i < count && misses < kMaxSymbolMisses; ++i) {
    const u64 pc = crawl[i].address;
    std::string symbol;
    u64 displacement = 0;
    if (!PlatSymbolsSymbol(session, pc, &symbol, &displacement)) {
      symbol = "unknown";
      displacement = 0;
      ++misses;
    }
    char module[256];
    u32 section = 0;
    u64 offset = 0;
    // Fills module with "unknown" when no image holds the address, so the row can be printed
    // either way. The section and offset are not printed.
    ExcGetLogicalAddress(pc, module, sizeof(module), &section, &offset);
    LogAppendTo(nullptr, "%016llx %016llx %-12s ", static_cast<unsigned long long>(pc),
                static_cast<unsigned long long>(crawl[i].framePointer), FileNamePart(module, "/\\"));
    std::string modulePath;
    u64 base = 0;
    if (PlatSymbolsModule(session, pc, &modulePath, &base))
      LogAppendRawTo(nullptr, "%s!", FileNamePart(modulePath.c_str(), "/"));
    LogAppendRawTo(nullptr, "%s+%04llX ", symbol.c_str(), static_cast<unsigned long long>(displacement));
    std::string file;
    u32 line = 0;
    if (LineOf(session, pc, &file, &line, nullptr)) {
      // Lines up the file names behind short symbols: "main" gets 20 spaces of padding, while a
      // symbol of 23 characters or more gets 1. The size is cast to int first so that the
      // subtraction can go negative instead of wrapping.
      const int pad = std::max(1, 24 - static_cast<int>(symbol.size()));
      LogAppendRawTo(nullptr, "%*s %s, %d", pad, "", FileNamePart(file.c_str(), "/\\"), static_cast<int>(line));
    }
    LogAppendRawTo(nullptr, "\n");
    ++written;
  }
  LogPrintf("%d frames dumped", static_cast<int>(written));
  LogFlush();
  PlatSymbolsClose(session);
  return true;
}

void ExcDumpThreadBytes(u32 threadId) {
  PlatCpuContext context;
  if (!CrashGetThreadContext(threadId, &context)) return;
  LogAppendRaw("Stack bytes:\n");
  // The difference is 0 when the stack pointer already lies in or just above the argument strings,
  // and 1024 when those strings start 0x400 bytes above it.
  const u64 stackBytes = StackDumpEnd(context.rsp, 4096) - context.rsp;
  LogQueueHexDump("ERR", "", reinterpret_cast<const void*>(context.rsp), static_cast<u32>(stackBytes), 0, 1, 0);
  LogAppendRaw("Code bytes:\n");
  LogQueueHexDump("ERR", "", reinterpret_cast<const void*>(context.rip), 32, 0, 1, 0);
}

// Each true result must be paired with one ExcSymRelease(false). The first call leaves the count
// at 2, one for the caller and one for the session itself, so the caller's release brings it to 1
// and the session stays open for the next user. ExcSymRelease(true) takes it to 0 and closes it.
bool s_DoSymInitialize() {
  if (!gLoaded.load() || !CrashHeapAnswers()) return false;
  CrashReportLock lock(SymbolLock());
  if (!lock.Held()) return false;
  if (++gSharedRefs > 1) return true;
  if (!gSharedPathBuilt) {
    // An empty string marks a path that could not be built; the session is then opened with a null
    // path, and building is not tried again.
    if (!ExcBuildSymbolPath(gSharedPath, sizeof(gSharedPath))) gSharedPath[0] = 0;
    gSharedPathBuilt = true;
  }
  gShared = PlatSymbolsOpen(gSharedPath[0] ? ReaderPath(gSharedPath).c_str() : nullptr);
  if (!gShared) {
    LogPrintf("s_DoSymInitialize(): err = %lu", 1ul);
    // Undoes the increment above, so the next call tries to open the session again instead of
    // counting on one that does not exist.
    gSharedRefs = 0;
    return false;
  }
  // The session holds one reference of its own until everything is released.
  ++gSharedRefs;
  return true;
}

// False has several causes: the lock was not obtained, there was nothing to release, or this
// release closed the session.
bool ExcSymRelease(bool all) {
  CrashReportLock lock(SymbolLock());
  if (!lock.Held()) return false;
  // Without this check a second release of everything would close a null session and a stray one
  // would drive the count below zero.
  if (gSharedRefs <= 0) return false;
  gSharedRefs = all ? 0 : gSharedRefs - 1;
  if (gSharedRefs == 0) {
    PlatSymbolsClose(gShared);
    gShared = nullptr;
    return false;
  }
  return true;
}

void ExcSymReleaseAll() { ExcSymRelease(true); }

bool QuickStackWalk(const char* logName, u32 threadId, const PlatCpuContext* context) {
  // The first caller moves the counter from -1 to 0 and walks. One that arrives meanwhile sees 0
  // or more, takes its increment back and gives up without waiting.
  if (gQuickWalks.fetch_add(1) != -1) {
    gQuickWalks.fetch_sub(1);
    return false;
  }
  bool ok = false;
  if (s_DoSymInitialize()) {
    // Static storage works here because the counter above admits one walk at a time.
    static CrashFrame frames[CRASH_MAX_FRAMES];
    const u32 count = CrashCaptureFrames(context, threadId, frames, 1);
    u32 written = 0, misses = 0;
    // Held over the whole loop so that no other thread can close gShared between two lookups.
    // ExcSymRelease below takes the same lock again on this thread.
    PlatCritSectLock lock(SymbolLock());
    for (u32 i = 0; i < count && written < kMaxQuickFrames && misses < kMaxSymbolMisses; ++i) {
      const u64 pc = frames[i].address;
      std::string symbol, modulePath = "unknown", file;
      u64 displacement = 0, base = 0;
      if (!PlatSymbolsSymbol(gShared, pc, &symbol, &displacement)) {
        symbol = "unknown";
        ++misses;
      }
      PlatSymbolsModule(gShared, pc, &modulePath, &base);
      const char* module = FileNamePart(modulePath.c_str(), "/");
      u32 line = 0;
      if (LineOf(gShared, pc, &file, &line, nullptr)) {
        // Module and symbol share 40 columns: "game" and "main" leave 32 spaces, and names that
        // fill the columns still get one.
        const int pad = std::max(1, 40 - static_cast<int>(std::strlen(module) + symbol.size()));
        LogPrintfTo(logName, "    %016llX  %s!%s+%04llX  %*s%s,%d", static_cast<unsigned long long>(pc), module,
                    symbol.c_str(), static_cast<unsigned long long>(displacement), pad, "",
                    FileNamePart(file.c_str(), "/\\"), static_cast<int>(line));
      } else {
        LogPrintfTo(logName, "    %016llX  %s!%s+%04llX", static_cast<unsigned long long>(pc), module, symbol.c_str(),
                    static_cast<unsigned long long>(displacement));
      }
      ++written;
    }
    ExcSymRelease(false);
    // The timing sums are not measured.
    LogPrintfTo(logName, "QuickStackWalk: %d entries, %lld+%lld+%lld+%lld cycles, %lld avg", static_cast<int>(written),
                0ll, 0ll, 0ll, 0ll, 0ll);
    ok = true;
  }
  gQuickWalks.fetch_sub(1);
  return ok;
}

// It must keep a stack frame of its own: if it were inlined, the one frame the walk drops would be
// the caller's.
__attribute__((noinline)) void QuickStackWalkHere(const char* logName) {
  // Without a context the walk takes the thread's own frames, which need no
  // frame pointers; the first dropped is this function.
  QuickStackWalk(logName, PlatThreadCurrentId(), nullptr);
}

char* ExcBuildSymbolPath(char* buffer, std::size_t size) {
  if (!buffer || size == 0) return nullptr;
  // The log shows the folders the environment adds by their variables' names:
  // no environment value goes into a log.
  std::string path, shown;
  char folder[1024];
  const bool haveFolder = ExcGetModuleFolder(folder, sizeof(folder));
  if (haveFolder) path += std::string(folder) + ";";
  const std::string current = PlatGetCurrentFolder();
  // The order of the test matters: folder holds no text when haveFolder is false. Letter case is
  // ignored in the comparison.
  if (!haveFolder || strcasecmp(current.c_str(), folder) != 0) path += current + ";";
  shown = path;
  for (const char* name : {"_NT_SYMBOL_PATH", "_NT_ALTERNATE_SYMBOL_PATH", "SYSTEMROOT"}) {
    const char* v = std::getenv(name);
    if (!v || !*v) continue;
    // Each value is cut to 512 characters, so one very long variable cannot fill the caller's
    // buffer by itself.
    path += std::string(v).substr(0, 512) + ";";
    shown += std::string("%") + name + "%;";
  }
  // Every part was added with a ";" behind it, so the last one goes. Example: the folders
  // "/opt/game" and "/home/u" with SYSTEMROOT=/w give "/opt/game;/home/u;/w", and the log shows
  // "/opt/game;/home/u;%SYSTEMROOT%".
  if (!path.empty()) path.pop_back();
  if (!shown.empty()) shown.pop_back();
  // A path that does not fit is refused whole, with nothing written to the buffer, since a cut one
  // could end in a wrong folder.
  if (path.empty() || path.size() + 1 > size) {
    LogPrintf("Unable to generate symbols search path");
    return nullptr;
  }
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  LogPrintf("User defined symbols path: %s", shown.c_str());
  return buffer;
}

bool ExcGetModuleFolder(char* buffer, u32 size) {
  if (!buffer || size == 0) return false;
  const std::string path = PlatGetExecutablePath();
  const std::size_t cut = path.find_last_of("\\/:");
  if (cut == std::string::npos) return false;
  // "/opt/game/bin" gives "/opt/game" without the separator, while "C:prog" gives "C:", because a
  // drive means nothing without its colon. A program directly under "/" gives an empty string and
  // true.
  const std::size_t keep = path[cut] == ':' ? cut + 1 : cut;
  if (keep + 1 > size) return false;
  std::memcpy(buffer, path.data(), keep);
  buffer[keep] = 0;
  return true;
}

ExcModule* ExcLogModuleList() {
  const std::vector<PlatMappedImage> images = PlatListMappedImages();
  if (images.empty()) {
    LogPrintf("Unable to get toolhelp snapshot");
    return nullptr;
  }
  LogPrintf("Enumerate modules...");
  ExcModule* head = nullptr;
  // tail points at the link to fill next, first head and then each entry's next, so the first
  // entry needs no special case and the order of the listing is kept.
  ExcModule** tail = &head;
  // The listing comes in ascending order of base already.
  const bool crashThread = CrashOnCrashThread();
  // Each call on the crash thread fills the static array from the start again, overwriting the
  // list before it. sShowStack therefore finishes with one list before it asks for the next.
  u32 pooled = 0;
  for (const PlatMappedImage& img : images) {
    // Modules beyond the 256th are left out of a crash-thread list, and addresses in them then
    // resolve to no module.
    if (crashThread && pooled == kCrashModules) break;
    auto* m = crashThread ? &gCrashModules[pooled++] : static_cast<ExcModule*>(MEM_ALLOC(sizeof(ExcModule)));
    CopyCut(m->path, sizeof(m->path), img.path.c_str());
    CopyCut(m->name, sizeof(m->name), FileNamePart(m->path, "/"));
    m->base = img.base;
    m->size = img.end - img.base;
    m->next = nullptr;
    *tail = m;
    tail = &m->next;
  }
  for (const ExcModule* m = head; m; m = m->next)
    LogPrintf("    Base:%016llXh  Size:%7llXh  Name:%-15.15s  Path:%s", static_cast<unsigned long long>(m->base),
              static_cast<unsigned long long>(m->size), m->name, m->path);
  return head;
}

// The end address is exclusive, so an address where one module ends and the next begins belongs to
// the second. A null list finds nothing.
const ExcModule* ExcFindModule(u64 address, const ExcModule* list) {
  for (const ExcModule* m = list; m; m = m->next)
    if (address >= m->base && address < m->base + m->size) return m;
  return nullptr;
}

void ExcFreeModuleList(ExcModule* list) {
  while (list) {
    // Read before the entry is freed, because its link goes with it.
    ExcModule* next = list->next;
    if (!FromCrashPool(list)) MEM_FREE(list);
    list = next;
  }
}

bool ExcGetLogicalAddress(u64 address, char* name, std::size_t size, u32* section, u64* offset) {
  if (section) *section = 0;
  if (offset) *offset = 0;
  for (const PlatMappedImage& img : PlatListMappedImages()) {
    if (address < img.base || address >= img.end) continue;
    // The whole path is written here; sShowStack cuts it to the file name when it prints the row.
    std::snprintf(name, size, "%s", img.path.c_str());
    // The images are mapped whole: one section spanning the module.
    if (section) *section = 1;
    if (offset) *offset = address - img.base;
    return true;
  }
  std::snprintf(name, size, "%s", "unknown");
  return false;
}

// The caller owns the list and it may be null, in which case no word is annotated. Every piece of
// text goes through sink.
void ExcAnnotatedStackDump(u64 instructionPointer, u64 stackPointer, const ExcModule* list, ExcTextSink sink,
                           void* sinkContext) {
  if (!sink) sink = LogSink;
  char text[512];
  auto emit = [&](const char* t) { sink(sinkContext, t); };
  PlatSymbolSession* session = nullptr;
  if (s_DoSymInitialize()) session = gShared;
  // Held to the end of the dump so that the session cannot be closed during it. If the lock is not
  // obtained, the dump still runs but every symbol reads "unknown".
  CrashReportLock lock(SymbolLock());
  if (!lock.Held()) session = nullptr;

  emit("\nAnnotated stack dump\n");
  {
    const ExcModule* m = ExcFindModule(instructionPointer, list);
    std::string symbol;
    u64 displacement = 0;
    SymbolOf(session, instructionPointer, &symbol, &displacement);
    std::snprintf(text, sizeof(text), "\n                     // EIP = 0x%016llX - %s - %s+%04llX\n\n",
                  static_cast<unsigned long long>(instructionPointer), m ? m->name : "unknown", symbol.c_str(),
                  static_cast<unsigned long long>(displacement));
    emit(text);
  }

  constexpr u64 kDumpBytes = 4096;
  constexpr u32 kMaxLines = 400;
  u64 at = stackPointer;
  const u64 end = StackDumpEnd(stackPointer, kDumpBytes);
  u32 lines = 0;
  while (at < end && lines < kMaxLines) {
    std::size_t used = static_cast<std::size_t>(
        std::snprintf(text, sizeof(text), "              %016llX:", static_cast<unsigned long long>(at)));
    u8 row[16];
    const u64 want = std::min<u64>(16, end - at);
    // The stack may end before the 4096 bytes do; the first row that cannot be read is marked and
    // ends the dump.
    if (!PlatSafeRead(at, row, want)) {
      std::snprintf(text + used, sizeof(text) - used, "<unreadable>\n");
      emit(text);
      break;
    }
    // Words of 8 bytes; the row ends after one that points into a module.
    u64 written = 0;
    u64 codeWord = 0;
    const ExcModule* codeModule = nullptr;
    while (written + 8 <= want) {
      u64 word = 0;
      // Builds the value from the highest byte down, as x86-64 stores the lowest first: the bytes
      // 10 20 30 and five zeros become 0x302010. The hex column keeps them in memory order.
      for (int b = 7; b >= 0; --b) word = (word << 8) | row[written + b];
      for (int b = 0; b < 8; ++b)
        used += static_cast<std::size_t>(std::snprintf(text + used, sizeof(text) - used, b == 0 ? " %02X" : "%02X",
                                                        row[written + b]));
      written += 8;
      if ((codeModule = ExcFindModule(word, list)) != nullptr) {
        codeWord = word;
        break;
      }
    }
    // A missing word would have taken 17 columns, a space and 16 digits. A full row therefore gets
    // 2 spaces and a row of 8 bytes gets 17 + 2 = 19, which keeps the character column aligned.
    const std::size_t pad = static_cast<std::size_t>(((16 - written) * 17) / 8 + 2);
    for (std::size_t i = 0; i < pad && used + 1 < sizeof(text); ++i) text[used++] = ' ';
    // The test ignores the top bit, so 0x0A and 0x8A both print as '.', which keeps line breaks
    // and other control codes out of the row.
    for (u64 i = 0; i < written && used + 1 < sizeof(text); ++i)
      text[used++] = (row[i] & 0x7F) < 0x20 ? '.' : static_cast<char>(row[i]);
    if (used + 1 < sizeof(text)) text[used++] = '\n';
    text[used] = 0;
    emit(text);
    ++lines;
    // Moves on by what was printed, not by 16: a row cut after its first word at 0x1000 is
    // followed by one at 0x1008, so no word is skipped.
    at += written ? written : want;
    if (codeModule) {
      std::string symbol;
      u64 displacement = 0;
      SymbolOf(session, codeWord, &symbol, &displacement);
      std::snprintf(text, sizeof(text), "\n                           // 0x%016llX - %s - %s+%04llX\n\n",
                    static_cast<unsigned long long>(codeWord), codeModule->name, symbol.c_str(),
                    static_cast<unsigned long long>(displacement));
      emit(text);
      // The annotation with its blank lines counts as three against kMaxLines.
      lines += 3;
    }
    // Fewer than 8 bytes were left, so no whole word could be printed and the dump is over.
    if (written == 0) break;
  }
  if (session) ExcSymRelease(false);
}
