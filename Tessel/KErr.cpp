// The core library's error layer: the per-thread last error, error texts, the
// one routine that shows an error and decides whether the program goes on, the
// error handlers and the report of handles that were never released.
#include "Tessel/KErr.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <string>

#include "Platform/PlatDebug.h"
#include "Platform/PlatError.h"
#include "Platform/PlatLock.h"
#include "Platform/PlatMsgBox.h"
#include "Platform/PlatProcess.h"
#include "Platform/PlatRegistry.h"
#include "Tessel/KCoreOptions.h"
#include "Tessel/KMem.h"
#include "Tessel/KReg.h"
#include "Tessel/KStr.h"
#include "Tessel/TKList.h"

// A registered error handler; records live in the core heaps.
struct HANDLER {
  TKLink link;
  KErrHandler callback;
};

namespace {

constexpr u16 kOwnFacility = 0x510;
// Listed without a module, so codes of these facilities skip the system texts and end in the
// built-in one.
constexpr u16 kDefaultFacilities[] = {kOwnFacility, 0x876, 0x878};

const char* const kTexts[] = {
    "ERROR #%u (0x%08x)",
    "This application has encountered a critical error:\n\n%s\n",
    "Program:\t%s\n",
    "File:\t%s\nLine:\t%d\n",
    "Function:\t%s\n",
    "Object:\t%s\n",
    "Handle:\t%s\n",
    "Expr:\t%s\n\n",
    "\n%s\n\n",
    "Press OK to terminate the application.",
    "Do you wish to terminate the application?",
    "File:\t%s\n",
};
// Indexes into kTexts, so the two lists must change together and keep the same order.
enum {
  TEXT_UNKNOWN_ERROR,
  TEXT_CRITICAL,
  TEXT_PROGRAM,
  TEXT_FILE_LINE,
  TEXT_FUNCTION,
  TEXT_OBJECT,
  TEXT_HANDLE,
  TEXT_EXPRESSION,
  TEXT_EXTRA,
  TEXT_PRESS_OK,
  TEXT_ASK_TERMINATE,
  TEXT_FILE,
};

struct MessageSource {
  u16 facility;
  void* module;
  MessageSource* next;
};

thread_local u32 tLastError = 0;

struct FatalContext {
  const char* name = nullptr;
  i32 line = 0;
  bool set = false;
};
thread_local FatalContext tContext;

std::atomic<u32> gSuppress{0};
// Set to 1 while an error is shown; a further error from a handler or another thread then takes
// the short path in KErrDisplayError.
std::atomic<u32> gDisplaying{0};
std::atomic<KErrHostCallback> gHost{nullptr};
std::atomic<int> gDebugMemory{-1};  // -1 until read

// Guarded by the error lock.
MessageSource* gSources = nullptr;
bool gDefaultsAdded = false;

// Built on the first call, so static constructors in other files can use it. It must admit its own
// holder again: KErrDisplayError keeps it while KErrGetErrorText takes it.
PlatCritSect& ErrorLock() {
  static PlatCritSect lock;
  return lock;
}

TKList<HANDLER, offsetof(HANDLER, link)>& Handlers() {
  static TKList<HANDLER, offsetof(HANDLER, link)> list;
  return list;
}

// Called under the error lock. The defaults go to the tail, behind sources registered earlier, so
// a caller's source for the same facility is found first.
void AddDefaultSources() {
  if (gDefaultsAdded) return;
  gDefaultsAdded = true;
  MessageSource** tail = &gSources;
  while (*tail) tail = &(*tail)->next;
  for (u16 f : kDefaultFacilities) {
    auto* s = static_cast<MessageSource*>(std::malloc(sizeof(MessageSource)));
    if (!s) return;
    *s = {f, nullptr, nullptr};
    *tail = s;
    tail = &s->next;
  }
}

// Texts of a message source's module. The program's own module carries no
// message resources, so its codes fall back to the built-in texts.
bool ModuleText(void* module, u32 code, char* buffer, u32 size) {
  (void)module;
  (void)code;
  (void)buffer;
  (void)size;
  return false;
}

bool SystemText(u32 code, char* buffer, u32 size) {
  if (code > 0xFFFF) return false;
  const char* text = PlatErrorMessage(code);
  if (!text) return false;
  KStrCopy(buffer, text, size);
  return true;
}

// The executable's file name without its extension.
void ProgramTitle(const std::string& path, char* out, u32 size) {
  std::size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::size_t dot = name.rfind('.');
  // Cuts at the last dot: "/opt/Foo.bar.exe" gives "Foo.bar". A leading dot is part of the name,
  // so ".tool" stays whole.
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  KStrCopy(out, name.c_str(), size);
}

// The debugger line of an error: name, line, code and text.
void DebuggerLine(u32 code, const char* name, i32 line, const char* errorText) {
  char text[600];
  text[0] = 0;
  if (name) KStrCopy(text, name, sizeof(text));
  if (line > 0) {
    char number[16];
    KStrFormat(number, sizeof(number), "(%u)", static_cast<u32>(line));
    KStrAppend(text, number, sizeof(text));
  }
  char head[32];
  KStrFormat(head, sizeof(head), " : error %u: ", code & 0xFFFF);
  KStrAppend(text, head, sizeof(text));
  KStrAppend(text, errorText, sizeof(text));
  KStrAppend(text, "\n", sizeof(text));
  PlatDebugOutput(text);
}

// When no text is found, the fallback turns 0x85100005 into "ERROR #5 (0x85100005)": the low 16
// bits, then the whole code.
void ErrorTextOf(u32 code, char* buffer, u32 size) {
  if (!KErrGetErrorText(code, buffer, size) || !buffer[0])
    KStrFormat(buffer, size, kTexts[TEXT_UNKNOWN_ERROR], code & 0xFFFF, code);
}

// The exit path of a fatal error (or of a terminating answer).
[[noreturn]] void Terminate(u32 exitCode) {
  // Errors raised while the process shuts down are then kept off the screen; a recoverable one
  // returns at once.
  gSuppress.store(1);
  PlatTerminateProcess(static_cast<int>(exitCode));
}

// Reads the setting once and keeps it as 0 or 1. While the registry is not ready it answers 0
// without storing that, so a later call tries again.
u32 DebugMemorySetting() {
  int v = gDebugMemory.load();
  if (v >= 0) return static_cast<u32>(v);
  if (!PlatRegistryReady()) return 0;  // static start-up or exit: the store cannot be read
  // The registry read may change both last errors; they are put back so that a leak report does
  // not hide the caller's error.
  u32 saved = KErrGetLastError(), savedPlat = PlatGetLastError();
  u32 value = 0;
  KRegLoadValue("Internal", "Debug Memory", 0, &value);
  tLastError = saved;
  PlatSetLastError(savedPlat);
  gDebugMemory.store(value ? 1 : 0);
  return value ? 1 : 0;
}

}  // namespace

void KErrSetLastError(u32 code) {
  tLastError = code;
  PlatSetLastError(code);
}

u32 KErrGetLastError() { return tLastError; }

void KErrSuppressErrors(u32 flag) { gSuppress.store(flag); }

u32 KErrIsDisplaying() { return gDisplaying.load(); }

void KErrSetQuarrowErrorFunction(KErrHostCallback callback) { gHost.store(callback); }

BOOL KErrRegisterMessageSource(u16 facility, void* module, u32) {
  auto* s = static_cast<MessageSource*>(std::malloc(sizeof(MessageSource)));
  if (!s) {
    KErrSetLastError(PLAT_ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  PlatCritSectLock lock(ErrorLock());
  *s = {facility, module, gSources};
  // Goes in front, so the newest source for a facility wins over older ones and over the defaults.
  gSources = s;
  return 1;
}

BOOL KErrGetErrorText(u32 code, char* buffer, u32 size) {
  if (!buffer || !size) {
    KErrSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return 0;
  }
  PlatCritSectLock lock(ErrorLock());
  AddDefaultSources();
  // Bits 16 to 27 name the facility: 0x85100005 gives 0x510. A listed facility asks its module
  // alone; an unlisted one tries the system text. The buffer is left empty when no text is found.
  u16 facility = static_cast<u16>((code >> 16) & 0xFFF);
  const MessageSource* source = gSources;
  while (source && source->facility != facility) source = source->next;
  buffer[0] = 0;
  bool found = source ? ModuleText(source->module, code, buffer, size) : SystemText(code, buffer, size);
  return found && buffer[0] ? 1 : 0;
}

// The same handler can be registered twice and is then called twice; unregistering removes all its
// records.
BOOL KErrRegisterHandler(KErrHandler handler) {
  PlatCritSectLock lock(ErrorLock());
  HANDLER* h = Handlers().NewNode(TKLINK_AFTER, 0, KMEM_FLAG_KEEP);
  h->callback = handler;
  return 1;
}

BOOL KErrUnregisterHandler(KErrHandler handler) {
  PlatCritSectLock lock(ErrorLock());
  auto& list = Handlers();
  for (HANDLER* h = list.Head(); h;) h = h->callback == handler ? list.DeleteNode(h) : list.Next(h);
  return 1;
}

// Returns 1 when a recoverable error was handled and the program may go on, 0 when a recoverable
// error was suppressed or met another one on display. A non-recoverable error does not return.
BOOL KErrDisplayError(u32 code, const char* name, i32 line, const char* extra, BOOL recoverable, u32 exitCode) {
  // The exchange runs only when errors are not suppressed; it claims the display in one step, so
  // of two threads one gets through.
  if (gSuppress.load() || gDisplaying.exchange(1)) {
    if (recoverable) return 0;
    // A fatal error ends the program even when it cannot be shown: the caller
    // has nothing sound to go on with.
    char errorText[256];
    ErrorTextOf(code, errorText, sizeof(errorText));
    DebuggerLine(code, name, line, errorText);
    Terminate(exitCode);
  }

  // This answer stands when a host or a handler takes the message over: a recoverable error then
  // goes on, a fatal one still ends below.
  int answer = PLAT_IDNO;
  {
    PlatCritSectLock lock(ErrorLock());
    std::string program = PlatGetExecutablePath();
    char title[260];
    ProgramTitle(program, title, sizeof(title));

    char errorText[256];
    ErrorTextOf(code, errorText, sizeof(errorText));
    DebuggerLine(code, name, line, errorText);

    char message[2048];
    char part[1024];
    KStrFormat(message, sizeof(message), kTexts[TEXT_CRITICAL], errorText);
    KStrFormat(part, sizeof(part), kTexts[TEXT_PROGRAM], program.c_str());
    KStrAppend(message, part, sizeof(message));
    if (name) {
      switch (line) {
        case KERR_LINE_FUNCTION: KStrFormat(part, sizeof(part), kTexts[TEXT_FUNCTION], name); break;
        case KERR_LINE_OBJECT: KStrFormat(part, sizeof(part), kTexts[TEXT_OBJECT], name); break;
        case KERR_LINE_HANDLE: KStrFormat(part, sizeof(part), kTexts[TEXT_HANDLE], name); break;
        case KERR_LINE_FILE: KStrFormat(part, sizeof(part), kTexts[TEXT_FILE], name); break;
        default: KStrFormat(part, sizeof(part), kTexts[TEXT_FILE_LINE], name, line); break;
      }
      KStrAppend(message, part, sizeof(message));
    }
    KStrFormat(part, sizeof(part), kTexts[code == KERR_ASSERTION ? TEXT_EXPRESSION : TEXT_EXTRA], extra ? extra : "");
    KStrAppend(message, part, sizeof(message));
    KStrAppend(message, kTexts[recoverable ? TEXT_ASK_TERMINATE : TEXT_PRESS_OK], sizeof(message));

    // A host replaces the message box, yet the registered handlers still run.
    KErrHostCallback host = gHost.load();
    if (host) {
      char hostTitle[260];
      KStrFormat(hostTitle, sizeof(hostTitle), "%s %s:%i", errorText, name ? name : "", line);
      host(hostTitle, message, nullptr, 0, static_cast<u32>(line), false);
    }

    bool shown = !host;
    auto& list = Handlers();
    for (HANDLER* h = list.Head(); h;) {
      // Fetched before the call so that a handler may unregister itself. A zero return from the
      // handler ends the walk and keeps the message box away.
      HANDLER* next = list.Next(h);
      if (!h->callback(code, errorText, name, line, extra ? extra : "")) {
        shown = false;
        break;
      }
      h = next;
    }
    if (shown) {
      u32 style = PLAT_MB_ICONERROR | PLAT_MB_TASKMODAL | PLAT_MB_SETFOREGROUND | PLAT_MB_TOPMOST |
                  (recoverable ? PLAT_MB_YESNOCANCEL : PLAT_MB_OKCANCEL);
      answer = PlatMessageBox(message, title, style);
    }
  }

  // No is the answer that lets the program go on, and clearing the flag lets the next error be
  // shown. Yes and Cancel fall through to the exit.
  if (recoverable && answer == PLAT_IDNO) {
    gDisplaying.store(0);
    return 1;
  }
  // Stopping without a debugger would only turn the exit into a crash.
  if (answer == PLAT_IDCANCEL && PlatIsDebuggerPresent()) PlatDebugBreak();
  Terminate(exitCode);
}

BOOL KErrDisplayErrorFmt(u32 code, const char* name, i32 line, BOOL recoverable, u32 exitCode, const char* format,
                         ...) {
  char extra[1024];
  extra[0] = 0;
  if (format) {
    va_list ap;
    va_start(ap, format);
    KStrFormatV(extra, sizeof(extra), format, ap);
    va_end(ap);
  }
  return KErrDisplayError(code, name, line, extra, recoverable, exitCode);
}

// Keeps the pointer, not the text: name must stay valid until KErrFatal uses it on this thread.
void KErrSetContext(const char* name, i32 line) { tContext = {name, line, true}; }

void KErrFatal(const char* format, ...) {
  char text[1024];
  text[0] = 0;
  if (format) {
    va_list ap;
    va_start(ap, format);
    KStrFormatV(text, sizeof(text), format, ap);
    va_end(ap);
  }
  const char* name = nullptr;
  i32 line = 0;
  if (tContext.set) {
    name = tContext.name;
    line = tContext.line;
    // Used up here, so the place does not stick to a later error.
    tContext = {};
  }
  KErrDisplayError(KERR_FATAL_TEXT, name, line, text, 0, 1);
  Terminate(1);
}

// Silent unless the debug memory setting is on. An option then picks between one debugger line and
// the error display, where the leak counts as recoverable.
void KErrReportHandleLeak(const char* typeName, const char* detail) {
  if (!DebugMemorySetting()) return;
  char text[256];
  if (detail)
    KStrFormat(text, sizeof(text), "%s (%s)", typeName ? typeName : "", detail);
  else
    KStrFormat(text, sizeof(text), "%s", typeName ? typeName : "");
  if (KCoreGetOption(KOPT_HANDLE_LEAKS_TO_DEBUGGER)) {
    char line[320];
    KStrFormat(line, sizeof(line), "Tessel Error : handle never released -- %s\n", text);
    PlatDebugOutput(line);
    return;
  }
  KErrDisplayError(KERR_HANDLE_LEAK, text, KERR_LINE_HANDLE, nullptr, 1, 1);
}

void KErrNoteDebugMemory(u32 value) { gDebugMemory.store(value ? 1 : 0); }

// Returns the lists and the cached setting to their first state, so later use adds the defaults
// and reads the registry anew. The host callback and the suppress flag are left as they are.
BOOL KErrDestroy() {
  PlatCritSectLock lock(ErrorLock());
  auto& list = Handlers();
  for (HANDLER* h = list.Head(); h;) h = list.DeleteNode(h);
  while (MessageSource* s = gSources) {
    gSources = s->next;
    std::free(s);
  }
  gDefaultsAdded = false;
  gDebugMemory.store(-1);
  return 1;
}
