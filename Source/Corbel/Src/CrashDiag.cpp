#include "Corbel/Src/CrashDiag.h"

#include <algorithm>
#include <cstdarg>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "Platform/PlatFile.h"
#include "Platform/PlatFolders.h"
#include "Platform/PlatLock.h"
#include "Platform/PlatPath.h"
#include "Platform/PlatProcess.h"
#include "Platform/PlatSymbols.h"
#include "Platform/PlatThread.h"
#include "Tessel/KBytes.h"

namespace {

// How long another thread has to answer a snapshot request.
constexpr u32 kSnapshotWaitMs = 1000;
constexpr std::size_t kMaxFilePath = 260;

// The symbol engine is not thread-safe: one lock serialises every call into it.
PlatCritSect& DbgLock() {
  static PlatCritSect lock;
  return lock;
}
bool gDbgLoaded = false;
PlatSymbolSession* gDbgSession = nullptr;
std::string gDbgSearchPath;
std::atomic<bool> gMiniDumpEnabled{false};

void CopyText(char* out, std::size_t size, const char* text) {
  if (!out || size == 0) return;
  std::snprintf(out, size, "%s", text ? text : "");
}

const char* FileNamePart(const char* path) {
  const char* cut = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\' || *p == ':') cut = p + 1;
  return cut;
}

// Appends printf-style text to a line buffer, never past its end.
void Append(char* out, std::size_t size, std::size_t* used, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void Append(char* out, std::size_t size, std::size_t* used, const char* format, ...) {
  if (*used + 1 >= size) return;
  va_list ap;
  va_start(ap, format);
  const int n = std::vsnprintf(out + *used, size - *used, format, ap);
  va_end(ap);
  if (n < 0) return;
  *used = std::min(size - 1, *used + static_cast<std::size_t>(n));
}

// Ends a line with its newline, cutting the text when it does not fit.
void EndLine(char* out, std::size_t size, std::size_t used) {
  if (size < 2) {
    if (size) out[0] = 0;
    return;
  }
  if (used > size - 2) used = size - 2;
  out[used] = '\n';
  out[used + 1] = 0;
}

u64 Le64(const u8* p) { return static_cast<u64>(KLoad32(p)) | (static_cast<u64>(KLoad32(p + 4)) << 32); }

bool IsOwnMachinery(u32 threadId) {
  return threadId == PlatThreadCurrentId() || threadId == PlatCrashThreadId() || threadId == PlatCrashHelperThreadId();
}

bool OnCrashThread() { return PlatCrashThreadId() != 0 && PlatCrashThreadId() == PlatThreadCurrentId(); }


// The module of an address from the process's mappings, without the heap.
bool ModuleOfAddress(u64 address, char* path, std::size_t size) {
  static PlatCrashImage images[CRASH_MAX_MODULES];  // used by the crash thread alone
  const u32 n = PlatCrashListImages(images, CRASH_MAX_MODULES);
  for (u32 i = 0; i < n; ++i) {
    if (address < images[i].base || address >= images[i].end) continue;
    CopyText(path, size, images[i].path);
    return true;
  }
  return false;
}

}  // namespace

// ---- the crash thread's locks ----

bool CrashOnCrashThread() { return OnCrashThread(); }

CrashReportLock::CrashReportLock(PlatCritSect& lock) : m_lock(lock) {
  if (!OnCrashThread()) {
    m_lock.Enter();
    m_held = true;
    return;
  }
  for (u32 waited = 0; waited < 200 && !(m_held = m_lock.TryEnter()); ++waited) PlatSleep(1);
}

CrashReportLock::~CrashReportLock() {
  if (m_held) m_lock.Leave();
}

// ---- the symbol engine ----

bool DbgHelpLoad() {
  CrashReportLock lock(DbgLock());
  gDbgLoaded = true;
  return lock.Held();
}

bool DbgHelpSymInit() {
  if (!CrashHeapAnswers() || !DbgHelpLoad()) return false;
  CrashReportLock lock(DbgLock());
  if (!lock.Held()) return false;
  if (!gDbgSession) gDbgSession = PlatSymbolsOpen(gDbgSearchPath.empty() ? nullptr : gDbgSearchPath.c_str());
  return gDbgSession != nullptr;
}

bool DbgHelpGetModule(u64 address, char* imageName, u64* base) {
  if (!DbgHelpSymInit()) return false;
  CrashReportLock lock(DbgLock());
  if (!lock.Held()) return false;
  std::string path;
  u64 start = 0;
  if (!PlatSymbolsModule(gDbgSession, address, &path, &start)) return false;
  CopyText(imageName, 256, path.c_str());
  if (base) *base = start;
  return true;
}

bool DbgHelpGetSymbol(u64 address, char* name, u64* displacement) {
  if (!DbgHelpSymInit()) return false;
  CrashReportLock lock(DbgLock());
  if (!lock.Held()) return false;
  std::string symbol;
  u64 disp = 0;
  if (!PlatSymbolsSymbol(gDbgSession, address, &symbol, &disp)) return false;
  if (!PlatSymbolsHasFullSymbols(gDbgSession, address)) return false;
  CopyText(name, 512, symbol.c_str());
  if (displacement) *displacement = disp;
  return true;
}

bool DbgHelpGetLine(u64 address, char* file, u32* line) {
  if (!DbgHelpSymInit()) return false;
  CrashReportLock lock(DbgLock());
  if (!lock.Held()) return false;
  std::string src;
  u32 l = 0;
  if (!PlatSymbolsLine(gDbgSession, address, &src, &l)) return false;
  CopyText(file, 256, src.c_str());
  if (line) *line = l;
  return true;
}

void DbgHelpSetSearchPath(const char* path) {
  PlatCritSectLock lock(DbgLock());
  gDbgSearchPath = path ? path : "";
  if (gDbgSession) {
    PlatSymbolsClose(gDbgSession);
    gDbgSession = PlatSymbolsOpen(gDbgSearchPath.empty() ? nullptr : gDbgSearchPath.c_str());
  }
}

bool DbgHelpIsLoaded() {
  PlatCritSectLock lock(DbgLock());
  return gDbgLoaded;
}

void DbgHelpSymCleanup() {
  PlatCritSectLock lock(DbgLock());
  PlatSymbolsClose(gDbgSession);
  gDbgSession = nullptr;
}

// ---- threads ----

bool CrashGetThreadContext(u32 threadId, PlatCpuContext* context) {
  if (!context) return false;
  if (threadId == PlatThreadCurrentId()) {
    PlatCaptureContext(context);
    return true;
  }
  PlatThreadSnapshot snap;
  if (!PlatCaptureThread(threadId, &snap, kSnapshotWaitMs)) return false;
  *context = snap.context;
  return true;
}

bool CrashGetStackBounds(u64 stackPointer, u64* stackTop, u64* stackBase) {
  u64 top = 0, base = 0;
  if (!PlatGetStackBounds(stackPointer, &top, &base) || top <= stackPointer) return false;
  if (stackTop) *stackTop = top;
  if (stackBase) *stackBase = base;
  return true;
}

bool CrashGetThreadStack(u32 threadId, u64* stackPointer, u64* stackTop, u64* reservedSize) {
  PlatCpuContext ctx;
  if (!CrashGetThreadContext(threadId, &ctx)) return false;
  u64 top = 0, base = 0;
  if (!CrashGetStackBounds(ctx.rsp, &top, &base)) return false;
  if (stackPointer) *stackPointer = ctx.rsp;
  if (stackTop) *stackTop = top;
  if (reservedSize) *reservedSize = top - base;
  return true;
}

u32 CrashGetMainThreadId() { return PlatMainThreadId(); }

const char* CrashGetThreadName(u32 threadId) { return threadId == CrashGetMainThreadId() ? "Main Thread" : ""; }

i32 CrashGetThreadCount() {
  const std::size_t n = PlatListThreads().size();
  return n == 0 ? -1 : static_cast<i32>(n);
}

bool CrashIsDebuggerPresent() { return PlatIsDebuggerPresent(); }

void CrashTerminate(u32 exitCode) { PlatTerminateProcess(static_cast<int>(exitCode)); }

// ---- frames ----

__attribute__((noinline)) u32 CrashCaptureFrames(const PlatCpuContext* context, u32 threadId, CrashFrame* frames,
                                                 u32 skip) {
  if (!frames) return 0;
  u32 count = 0;
  if (context) {
    u64 top = 0, base = 0;
    if (!CrashGetStackBounds(context->rsp, &top, &base)) return 0;
    u64 address = context->rip, fp = context->rbp, previous = context->rsp;
    for (u32 i = 0; i < CRASH_MAX_FRAMES && count < CRASH_MAX_FRAMES; ++i) {
      if (i >= skip) {
        CrashFrame f;
        f.address = address;
        f.framePointer = fp;
        f.stackPointer = previous;
        frames[count++] = f;
      }
      if (!(fp > previous && top >= 16 && fp <= top - 16)) break;
      u8 slot[16];
      if (!PlatSafeRead(fp, slot, sizeof(slot))) break;
      const u64 savedFp = Le64(slot), returnAddress = Le64(slot + 8);
      if (savedFp % 8 != 0 || savedFp <= fp) break;
      address = returnAddress;
      previous = fp + 8;
      fp = savedFp;
    }
    return count;
  }
  u64 raw[PLAT_MAX_FRAMES];
  u32 n = 0;
  u64 sp = 0;
  if (threadId == 0 || threadId == PlatThreadCurrentId()) {
    // The capture starts in this function; its caller comes first.
    n = PlatCaptureFrames(raw, PLAT_MAX_FRAMES);
    const u64 caller = reinterpret_cast<u64>(__builtin_return_address(0));
    for (u32 i = 0; i < n && i < 4; ++i) {
      if (raw[i] != caller) continue;
      std::memmove(raw, raw + i, sizeof(u64) * (n - i));
      n -= i;
      break;
    }
    PlatCpuContext own;
    PlatCaptureContext(&own);
    sp = own.rsp;
  } else {
    PlatThreadSnapshot snap;
    if (!PlatCaptureThread(threadId, &snap, kSnapshotWaitMs)) return 0;
    n = snap.frameCount;
    std::memcpy(raw, snap.frames, sizeof(u64) * n);
    sp = snap.context.rsp;
  }
  for (u32 i = skip; i < n && count < CRASH_MAX_FRAMES; ++i) {
    CrashFrame f;
    f.address = raw[i];
    f.stackPointer = count == 0 ? sp : 0;
    frames[count++] = f;
  }
  return count;
}

bool CrashHeapAnswers() { return !OnCrashThread() || PlatCrashHeapAnswers(); }

void CrashResolveFrame(u64 address, CrashFrameInfo* info) {
  std::memset(info, 0, sizeof(*info));
  char image[256] = {0};
  u64 base = 0;
  if (!CrashHeapAnswers()) {
    // Only what the mappings tell.
    if (ModuleOfAddress(address, image, sizeof(image))) CopyText(info->module, sizeof(info->module), FileNamePart(image));
    return;
  }
  if (DbgHelpGetModule(address, image, &base)) CopyText(info->module, sizeof(info->module), FileNamePart(image));
  if (!DbgHelpGetSymbol(address, info->symbol, &info->displacement)) {
    info->symbol[0] = 0;
    info->displacement = 0;
  }
  char source[256] = {0};
  if (DbgHelpGetLine(address, source, &info->line)) CopyText(info->source, sizeof(info->source), FileNamePart(source));
}

// ---- line formats ----

void CrashFormatThreadHeader(u32 threadId, bool haveStack, u64 stackTop, u64 usedBytes, u64 reservedBytes, char* out,
                             std::size_t size) {
  std::size_t used = 0;
  out[0] = 0;
  Append(out, size, &used, "Thread 0x%08x", threadId);
  const char* name = CrashGetThreadName(threadId);
  if (name[0]) Append(out, size, &used, " \"%s\"", name);
  if (haveStack)
    Append(out, size, &used, " [Stack Base: 0x%016llX Used Space: %llu/%llu bytes]",
           static_cast<unsigned long long>(stackTop), static_cast<unsigned long long>(usedBytes),
           static_cast<unsigned long long>(reservedBytes));
  EndLine(out, size, used);
}

void CrashFormatFrameLine(const CrashFrame& frame, const CrashFrameInfo& info, bool symbols, char* out,
                          std::size_t size) {
  std::size_t used = 0;
  out[0] = 0;
  char params[128] = {0};
  if (frame.parametersValid)
    std::snprintf(params, sizeof(params), " (%016llX,%016llX,%016llX,%016llX)",
                  static_cast<unsigned long long>(frame.parameters[0]),
                  static_cast<unsigned long long>(frame.parameters[1]),
                  static_cast<unsigned long long>(frame.parameters[2]),
                  static_cast<unsigned long long>(frame.parameters[3]));
  const bool withSymbol = symbols && info.symbol[0];
  if (!withSymbol) {
    Append(out, size, &used, "DBG-ADDR<%016llX>(\"%s\")%s", static_cast<unsigned long long>(frame.address),
           info.module, params);
    EndLine(out, size, used);
    return;
  }
  Append(out, size, &used, "%016llX %s", static_cast<unsigned long long>(frame.address), info.module);
  // The module column ends where it would for the shortest address plus a name.
  constexpr std::size_t kColumn = 29;
  while (used < kColumn && used + 1 < size) out[used++] = ' ';
  out[used] = 0;
  if (info.symbol[0] || info.displacement)
    Append(out, size, &used, " %s+%llu", info.symbol, static_cast<unsigned long long>(info.displacement));
  Append(out, size, &used, "%s", params);
  if (info.source[0] || info.line) Append(out, size, &used, " (%s,%u)", info.source, info.line);
  EndLine(out, size, used);
}

void CrashFormatModuleLine(const CrashModuleRecord& m, char* out, std::size_t size) {
  char guid[64];
  std::snprintf(guid, sizeof(guid), "{%08x-%04x-%04x-%02x%02x%02x%02x%02x%02x%02x%02x}", m.guid.data1, m.guid.data2,
                m.guid.data3, m.guid.data4[0], m.guid.data4[1], m.guid.data4[2], m.guid.data4[3], m.guid.data4[4],
                m.guid.data4[5], m.guid.data4[6], m.guid.data4[7]);
  char stamp[16] = {0};
  if (m.headerStamp) std::snprintf(stamp, sizeof(stamp), " %8x", m.headerStamp);
  std::size_t used = 0;
  out[0] = 0;
  Append(out, size, &used, "DBG-MODULE<%016llX %08x \"%s\" \"%s\" %u %s %u %u%s>", static_cast<unsigned long long>(m.base),
         m.size, m.name, m.path, m.signature, guid, m.age, m.timeStamp, stamp);
  EndLine(out, size, used);
}

// ---- modules ----

bool CrashReadModuleHeaders(u64 base, CrashModuleRecord* record) {
  // The image header: magic, 64-bit class, little-endian data.
  u8 eh[64];
  if (!PlatSafeRead(base, eh, sizeof(eh))) return false;
  if (eh[0] != 0x7F || eh[1] != 'E' || eh[2] != 'L' || eh[3] != 'F' || eh[4] != 2 || eh[5] != 1) return false;
  const u64 phoff = Le64(eh + 0x20);
  const u16 phentsize = KLoad16(eh + 0x36), phnum = KLoad16(eh + 0x38);
  if (phentsize < 56 || phnum == 0 || phnum > 256) return false;

  u64 lowest = ~0ull, highest = 0;
  struct Note {
    u64 vaddr, size;
  } notes[16];
  int noteCount = 0;
  for (u16 i = 0; i < phnum; ++i) {
    u8 ph[56];
    if (!PlatSafeRead(base + phoff + static_cast<u64>(i) * phentsize, ph, sizeof(ph))) return false;
    const u32 type = KLoad32(ph);
    const u64 vaddr = Le64(ph + 16), memsz = Le64(ph + 40), filesz = Le64(ph + 32);
    if (type == 1) {  // loadable segment
      lowest = std::min(lowest, vaddr);
      highest = std::max(highest, vaddr + memsz);
    } else if (type == 4 && noteCount < 16) {  // notes
      notes[noteCount++] = {vaddr, filesz};
    }
  }
  if (lowest == ~0ull || highest <= lowest) return false;
  const u64 pageLow = lowest & ~0xFFFull;
  const u64 bias = base - pageLow;
  const u64 span = highest - pageLow;
  record->size = span > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<u32>(span);
  record->timeStamp = 0;
  record->headerStamp = 0;
  record->signature = 0;
  record->age = 0;
  std::memset(&record->guid, 0, sizeof(record->guid));

  // The build identity note names the exact build, as a debug record would.
  for (int n = 0; n < noteCount; ++n) {
    u8 buf[1024];
    const u64 size = std::min<u64>(notes[n].size, sizeof(buf));
    if (!PlatSafeRead(bias + notes[n].vaddr, buf, size)) continue;
    for (u64 at = 0; at + 12 <= size;) {
      const u32 namesz = KLoad32(buf + at), descsz = KLoad32(buf + at + 4), type = KLoad32(buf + at + 8);
      const u64 nameAt = at + 12, descAt = nameAt + ((namesz + 3) & ~3u);
      const u64 next = descAt + ((descsz + 3) & ~3u);
      if (next > size || next <= at) break;
      if (type == 3 && namesz == 4 && std::memcmp(buf + nameAt, "GNU", 4) == 0 && descsz >= 16) {
        const u8* d = buf + descAt;
        record->guid.data1 = KLoad32(d);
        record->guid.data2 = KLoad16(d + 4);
        record->guid.data3 = KLoad16(d + 6);
        std::memcpy(record->guid.data4, d + 8, 8);
        return true;
      }
      at = next;
    }
  }
  return true;
}

bool CrashAddModule(CrashModuleList* list, u64 base, const char* name) {
  if (!list || list->count >= CRASH_MAX_MODULES) return false;
  CrashModuleRecord& r = list->modules[list->count];
  std::memset(&r, 0, sizeof(r));
  r.base = base;
  CopyText(r.path, sizeof(r.path), name);
  CopyText(r.name, sizeof(r.name), FileNamePart(r.path));
  if (!CrashReadModuleHeaders(base, &r)) return false;
  ++list->count;
  return true;
}

void CrashListModules(CrashModuleList* list) {
  list->count = 0;
  // The crash thread's records are set aside; other threads take their own.
  static PlatCrashImage crashImages[CRASH_MAX_MODULES];
  std::unique_ptr<PlatCrashImage[]> own;
  if (!OnCrashThread()) own.reset(new PlatCrashImage[CRASH_MAX_MODULES]);
  PlatCrashImage* images = own ? own.get() : crashImages;
  const u32 n = PlatCrashListImages(images, CRASH_MAX_MODULES);
  for (u32 i = 0; i < n && list->count < CRASH_MAX_MODULES; ++i) CrashAddModule(list, images[i].base, images[i].path);
}

// ---- section writers ----

void CrashWriteFrames(u32 threadId, const CrashFrame* frames, u32 count, CrashLineCallback callback, void* cbContext,
                      bool symbols, bool header) {
  char line[CRASH_LINE_MAX];
  if (header) {
    u64 top = 0, base = 0;
    const u64 sp = count ? frames[0].stackPointer : 0;
    const bool haveStack = sp && CrashGetStackBounds(sp, &top, &base);
    CrashFormatThreadHeader(threadId, haveStack, top, top - sp, top - base, line, sizeof(line));
    callback(cbContext, line);
  }
  for (u32 i = 0; i < count; ++i) {
    CrashFrameInfo info;
    CrashResolveFrame(frames[i].address, &info);
    if (!symbols) info.symbol[0] = 0;
    CrashFormatFrameLine(frames[i], info, symbols, line, sizeof(line));
    callback(cbContext, line);
  }
}

void CrashDumpThreadStack(u32 threadId, const PlatCpuContext* context, CrashLineCallback callback, void* cbContext,
                          bool symbols, bool header, u32 skip) {
  static CrashFrame frames[CRASH_MAX_FRAMES];
  static PlatCritSect lock;
  CrashReportLock hold(lock);
  if (!hold.Held()) return;
  const u32 count = CrashCaptureFrames(context, threadId, frames, skip);
  if (count == 0 && header) {
    char line[CRASH_LINE_MAX];
    u64 sp = 0, top = 0, reserved = 0;
    const bool haveStack = CrashGetThreadStack(threadId, &sp, &top, &reserved);
    CrashFormatThreadHeader(threadId, haveStack, top, top - sp, reserved, line, sizeof(line));
    callback(cbContext, line);
    return;
  }
  CrashWriteFrames(threadId, frames, count, callback, cbContext, symbols, header);
}

void CrashDumpContextRegisters(const PlatCpuContext& c, CrashLineCallback callback, void* cbContext) {
  char text[CRASH_LINE_MAX];
  std::size_t used = 0;
  auto reg = [&](const char* name, u64 v) {
    Append(text, sizeof(text), &used, "%6s:0x%016llx", name, static_cast<unsigned long long>(v));
  };
  auto seg = [&](const char* name, u32 v) { Append(text, sizeof(text), &used, "%6s:0x%08x", name, v); };
  auto nl = [&]() { Append(text, sizeof(text), &used, "\n"); };
  auto flush = [&]() {
    callback(cbContext, text);
    used = 0;
    text[0] = 0;
  };
  text[0] = 0;
  if (c.flags & PLAT_CONTEXT_INTEGER) {
    reg("RAX", c.rax), reg("RBX", c.rbx), reg("RCX", c.rcx), reg("RDX", c.rdx), nl();
    reg("RSI", c.rsi), reg("RDI", c.rdi), reg("R8", c.r8), reg("R9", c.r9), nl();
    reg("R10", c.r10), reg("R11", c.r11), reg("R12", c.r12), reg("R13", c.r13), nl();
    reg("R14", c.r14), reg("R15", c.r15), nl(), nl();
    flush();
  }
  if (c.flags & PLAT_CONTEXT_CONTROL) {
    reg("RBP", c.rbp), reg("RSP", c.rsp), reg("RIP", c.rip), reg("FLG", c.rflags), nl();
    seg("CS", c.cs), seg("SS", c.ss), nl(), nl();
    flush();
  }
  if (c.flags & PLAT_CONTEXT_SEGMENTS) {
    seg("DS", c.ds), seg("ES", c.es), seg("FS", c.fs), seg("GS", c.gs), nl(), nl();
    flush();
  }
  if (c.flags & PLAT_CONTEXT_FLOATING) {
    seg("CTRL", KLoad16(c.fxsave)), seg("STAT", KLoad16(c.fxsave + 2)), nl();
    flush();
    for (int pair = 0; pair < 4; ++pair) {
      for (int k = 0; k < 2; ++k) {
        const int r = pair * 2 + k;
        const u8* st = c.fxsave + 32 + r * 16;
        Append(text, sizeof(text), &used, "%5s%d:0x%08x 0x%08x 0x%08x", "ST", r, KLoad32(st), KLoad32(st + 4), KLoad16(st + 8));
      }
      nl();
      flush();
    }
    nl();
    flush();
  }
  if (c.flags & PLAT_CONTEXT_EXTENDED) {
    for (int pair = 0; pair < 8; ++pair) {
      for (int k = 0; k < 2; ++k) {
        const int r = pair * 2 + k;
        const u8* x = c.fxsave + 160 + r * 16;
        Append(text, sizeof(text), &used, "%5s%d:0x%08x 0x%08x 0x%08x 0x%08x", "XMM", r, KLoad32(x), KLoad32(x + 4),
               KLoad32(x + 8), KLoad32(x + 12));
      }
      nl();
      flush();
    }
    nl();
    flush();
  }
}

void CrashDumpRegisters(u32 threadId, CrashLineCallback callback, void* cbContext) {
  PlatCpuContext ctx;
  if (!CrashGetThreadContext(threadId, &ctx)) return;
  CrashDumpContextRegisters(ctx, callback, cbContext);
}

void CrashDumpOtherThreads(CrashLineCallback callback, void* cbContext, u32 excludedThreadId) {
  constexpr u32 kMaxThreads = 1024;
  static u32 crashIds[kMaxThreads];
  std::unique_ptr<u32[]> own;
  if (!OnCrashThread()) own.reset(new u32[kMaxThreads]);
  u32* ids = own ? own.get() : crashIds;
  const u32 count = PlatCrashListThreads(ids, kMaxThreads);
  for (u32 i = 0; i < count; ++i) {
    const u32 id = ids[i];
    if (id == excludedThreadId || IsOwnMachinery(id)) continue;
    CrashDumpThreadStack(id, nullptr, callback, cbContext, true, true, 0);
    callback(cbContext, "\n");
  }
}

void CrashDumpModules(CrashLineCallback callback, void* cbContext) {
  static CrashModuleList crashList;
  CrashModuleList* list = OnCrashThread() ? &crashList : new CrashModuleList;
  CrashListModules(list);
  std::sort(list->modules, list->modules + list->count,
            [](const CrashModuleRecord& a, const CrashModuleRecord& b) { return a.base < b.base; });
  char line[CRASH_LINE_MAX];
  for (u32 i = 0; i < list->count; ++i) {
    CrashFormatModuleLine(list->modules[i], line, sizeof(line));
    callback(cbContext, line);
  }
  if (list != &crashList) delete list;
}

// ---- minidumps ----

void MiniDumpInit() { gMiniDumpEnabled.store(!PlatIsDebuggerPresent()); }

bool MiniDumpWrite(const char*, const char*, const void*, u32) { return false; }

void MiniDumpShutdown() { DbgHelpSymCleanup(); }

// ---- files ----

namespace {
// The files here take host paths or game paths alike (the log slots and the
// program's folder are game paths); both go through the one road to the host.
std::string HostPath(const char* path) {
  if (!path || !*path || std::strlen(path) >= kMaxFilePath) return std::string();
  return PlatPathToHost(path);
}
}  // namespace

bool CrashFileExists(const char* path) {
  const std::string host = HostPath(path);
  return !host.empty() && PlatFileExists(host.c_str());
}

void* CrashOpenTextFile(const char* path) {
  const std::string host = HostPath(path);
  return host.empty() ? nullptr : std::fopen(host.c_str(), "w");
}

bool CrashCopyFile(const char* from, const char* to) {
  const std::string a = HostPath(from), b = HostPath(to);
  return !a.empty() && !b.empty() && PlatCopyFile(a.c_str(), b.c_str(), true);
}

bool CrashGetTempFolder(char* buffer, std::size_t size) {
  const std::string folder = PlatGetFolder(PLAT_FOLDER_STATE);
  if (folder.empty() || folder.size() + 1 > size) return false;
  std::memcpy(buffer, folder.c_str(), folder.size() + 1);
  return true;
}

bool CrashCreateFolderTree(const char* path) {
  const std::string host = HostPath(path);
  if (host.empty()) return false;
  if (PlatIsDirectory(host.c_str())) return true;
  if (PlatFileExists(host.c_str())) return false;
  return PlatMakeDirs(host.c_str()) && PlatIsDirectory(host.c_str());
}

bool CrashLaunchProcess(const char* program, const char* const* args, int argCount) {
  const std::string host = HostPath(program);
  return !host.empty() && PlatStartProgram(host.c_str(), args, argCount) != 0;
}
