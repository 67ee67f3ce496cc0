/*
 * Turns faults, unhandled exceptions and fatal error messages into a dated folder with a text
 * report and attachments, then starts a reporter program if one is set. CrashSetHandler installs
 * the filters and copies beforehand the settings the crash thread must not fetch from the store.
 * Each filter packs what it knows into a CrashInfo and hands it to the installed handler.
 * CrashHandleException writes the full report and ends the process, while CrashReportFatalError
 * writes a similar one and returns. Both close the report before the reporter program gets its
 * path, and each has an entry counter that turns away a second caller.
 */
#include "Corbel/Src/CrashReporter.h"

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StringTable.h"
#include "Platform/PlatProcess.h"
#include "Platform/PlatSystem.h"
#include "Platform/PlatThread.h"
#include "Platform/PlatTime.h"
#include "Tessel/KMem.h"
#include "Tessel/KReg.h"

#ifndef VQ_BUILD_ID
#define VQ_BUILD_ID "0000000000000000000000000000000000000000"
#endif

namespace {

constexpr const char* kProductKey = "Vharune II";
constexpr const char* kRootName = "QuarrowError";

const char* const kLanguageNames[14] = {"English",  "Spanish", "German", "French",   "Portuguese",
                                        "Italian",  "Japanese", "Korean", "Simplified Chinese",
                                        "Traditional Chinese", "Polish", "Russian", "English with Korean Chat",
                                        "Unknown"};

// Codes are matched by a linear scan, so the order of the rows does not matter. A code without a
// row gets its text from PlatCrashSignalText.
struct ExceptionNameRow {
  u32 code;
  const char* name;
};
const ExceptionNameRow kExceptionNames[] = {
    {0x80000001, "GUARD_PAGE"},
    {0x80000002, "DATATYPE_MISALIGNMENT"},
    {0x80000003, "BREAKPOINT"},
    {0x80000004, "SINGLE_STEP"},
    {0xC0000005, "ACCESS_VIOLATION"},
    {0xC0000006, "IN_PAGE_ERROR"},
    {0xC0000008, "INVALID_HANDLE"},
    {0xC000001D, "ILLEGAL_INSTRUCTION"},
    {0xC0000025, "NONCONTINUABLE_EXCEPTION"},
    {0xC0000026, "INVALID_DISPOSITION"},
    {0xC000008C, "ARRAY_BOUNDS_EXCEEDED"},
    {0xC000008D, "FLT_DENORMAL_OPERAND"},
    {0xC000008E, "FLT_DIVIDE_BY_ZERO"},
    {0xC000008F, "FLT_INEXACT_RESULT"},
    {0xC0000090, "FLT_INVALID_OPERATION"},
    {0xC0000091, "FLT_OVERFLOW"},
    {0xC0000092, "FLT_STACK_CHECK"},
    {0xC0000093, "FLT_UNDERFLOW"},
    {0xC0000094, "INT_DIVIDE_BY_ZERO"},
    {0xC0000095, "INT_OVERFLOW"},
    {0xC0000096, "PRIV_INSTRUCTION"},
    {0xC00000FD, "STACK_OVERFLOW"},
};

// Null means not installed: both filters then return 0 and no report is written.
std::atomic<CrashHandler> gHandler{nullptr};
std::atomic<void*> gUserData{nullptr};
// Callers inside CrashHandleException, counted from -1, so that fetch_add returns -1 to the first
// one alone. gFatalEntries works the same way for CrashReportFatalError.
std::atomic<int> gCrashEntries{-1};
std::atomic<CrashCallback> gCrashCallback{nullptr};
std::atomic<int> gFatalEntries{-1};
// The filter that was in place before ours, put back when the handler is removed.
std::atomic<PlatExceptionFilter> gPreviousFilter{nullptr};

// Process-wide paths, as the report reads them.
char gCrashRoot[CRASH_PATH_SIZE];
// Base folder for a reporter setting that is not an absolute path. Empty means that such a setting
// cannot be resolved.
char gReporterFolder[CRASH_PATH_SIZE];

// Settings the crash thread reads, taken from the store at start-up: the
// faulting thread may hold the store's lock.
char gReporterSetting[CRASH_PATH_SIZE];
std::atomic<int> gSystemLanguage{0};

// An id of 0 counts as no crash thread, so every caller then takes the ordinary path.
bool OnCrashThread() { return PlatCrashThreadId() != 0 && PlatCrashThreadId() == PlatThreadCurrentId(); }

// The heaps the report path takes blocks from: operator new's size classes.
void ProbeHeaps() {
  // Requests one byte less than each power of two from 16 to 1048576, that is 15, 31 and so on up
  // to 1048575. Each block is given back at once, so the probe only shows whether the heap
  // responds.
  for (u32 bits = 4; bits <= 20; ++bits) KMemOperatorDelete(KMemOperatorNew((std::size_t{1} << bits) - 1));
  for (u32 bits = 4; bits <= 20; ++bits) ::operator delete(::operator new((std::size_t{1} << bits) - 1));
}

// A path for the file calls of the crash thread: host paths as they are, game
// paths ("\" for "/") turned round; false when it does not fit.
bool CrashHostPath(const char* path, char* out, std::size_t size) {
  // Only absolute paths pass: an empty one, a relative one or one that starts with a drive letter
  // is refused. A length equal to size fails too, since the terminator needs the last byte. The
  // loop runs to n inclusive and so copies the terminator.
  const std::size_t n = std::strlen(path);
  if (n == 0 || n >= size || (path[0] != '/' && path[0] != '\\')) return false;
  for (std::size_t i = 0; i <= n; ++i) out[i] = path[i] == '\\' ? '/' : path[i];
  return true;
}

const char* Text(const char* text) { return text ? text : ""; }

// True when the text and its terminator go into a CRASH_PATH_SIZE buffer. Callers format into
// larger buffers first, so that a text that is too long is refused here and not silently cut.
bool Fits(const char* text) { return std::strlen(text) < CRASH_PATH_SIZE; }

// Recorded paths keep at most 1023 characters.
void CopyCut(char (&out)[CRASH_PATH_SIZE], const char* text) {
  std::size_t n = std::strlen(text);
  if (n >= CRASH_PATH_SIZE) n = CRASH_PATH_SIZE - 1;
  std::memcpy(out, text, n);
  out[n] = 0;
}

// Works out the root folder once and keeps it in gCrashRoot; later calls return at once. A state
// folder "/a/b" gives "/a/b/QuarrowError", and "/a/b/" gives the same. On failure gCrashRoot stays
// empty, so the next call tries again. The folder itself is not created here, only its name.
bool MakeRoot() {
  if (gCrashRoot[0]) return true;
  char temp[CRASH_PATH_SIZE];
  if (!CrashGetTempFolder(temp, sizeof(temp)) || !temp[0]) return false;
  const std::size_t n = std::strlen(temp);
  const char* separator = (temp[n - 1] == '/' || temp[n - 1] == '\\') ? "" : "/";
  char root[CRASH_PATH_SIZE + 32];
  std::snprintf(root, sizeof(root), "%s%s%s", temp, separator, kRootName);
  if (!Fits(root)) return false;
  std::memcpy(gCrashRoot, root, std::strlen(root) + 1);
  return true;
}

// Returns a pointer into path, not a copy, so it lives as long as path does. "a/b.txt" gives
// "b.txt", a path without a separator comes back whole, and one that ends in a separator gives an
// empty string.
const char* AfterLastSeparator(const char* path, const char* separators) {
  const char* cut = path;
  for (const char* p = path; *p; ++p)
    if (std::strchr(separators, *p)) cut = p + 1;
  return cut;
}

// Both lines are written in either case, so a reader of the report finds the tags even when the
// process is gone. An id of 0 stands for no process and is not looked up.
void WriteProcessLines(quenby::Report* report, const char* pathTag, const char* nameTag, u32 processId) {
  char path[CRASH_PATH_SIZE];
  if (processId != 0 && PlatCrashProcessPath(processId, path, sizeof(path))) {
    report->Printf("<%s> %s\n", pathTag, path);
    report->Printf("<%s> %s\n", nameTag, AfterLastSeparator(path, "/"));
  } else {
    report->Printf("<%s> %s\n", pathTag, "Unknown");
    report->Printf("<%s> %s\n", nameTag, "Unknown");
  }
}

// Clearing the record leaves from and locale null, which makes CrashLaunchReporter omit those two
// options. The attachments are pointers obtained from the report, so the report must outlive the
// options.
void FillOptions(const quenby::Report& report, CrashReporterOptions* options, u32 flags) {
  std::memset(options, 0, sizeof(*options));
  options->product = Text(ErrorGetProductRecord()->productName);
  options->flags = flags;
  for (u32 i = 0; i < report.AttachmentCount() && i < CRASH_MAX_ATTACHMENTS; ++i)
    options->attachments[options->attachmentCount++] = report.Attachment(i);
}

// Frames of the crashing thread as the two sections write them.
void WriteCrashFrames(quenby::Report* report, const CrashInfo* info, bool header) {
  // Static, which keeps 128 frames of 64 bytes, 8 KB, off the stack. It also means that two calls
  // must not overlap; the entry counter in CrashHandleException sees to that. Frames handed over
  // by the caller come first, then those recorded at the fault, then a walk from the fault's
  // context, and last a fresh capture of the thread.
  static CrashFrame frames[CRASH_MAX_FRAMES];
  u32 count = 0;
  if (info->frames && info->frameCount) {
    count = info->frameCount < CRASH_MAX_FRAMES ? info->frameCount : CRASH_MAX_FRAMES;
    std::memcpy(frames, info->frames, sizeof(CrashFrame) * count);
  } else if (info->fault && info->fault->frameCount) {
    // Frames the faulting thread recorded itself, from the faulting instruction out.
    for (u32 i = 0; i < info->fault->frameCount && count < CRASH_MAX_FRAMES; ++i) {
      // Only the innermost frame has a known stack pointer, the one in the fault's context. The
      // others keep 0, which CrashFrame defines as unknown.
      CrashFrame f;
      f.address = info->fault->frames[i];
      f.stackPointer = i == 0 ? info->fault->context.rsp : 0;
      frames[count++] = f;
    }
  } else if (info->fault) {
    count = CrashCaptureFrames(&info->fault->context, info->threadId, frames, 0);
  } else {
    // When the thread captures itself, this function and CrashHandleException are its two
    // innermost frames. They are dropped on top of info->skip; a skip of 1 thus drops three.
    // Another thread's stack does not hold them. A change in the call depth between the two
    // functions needs a change of this 2.
    const bool current = info->threadId == PlatThreadCurrentId();
    count = CrashCaptureFrames(nullptr, info->threadId, frames, info->skip + (current ? 2 : 0));
  }
  CrashWriteFrames(info->threadId, frames, count, CrashReportWriteLine, report, false, header);
}

}  // namespace

namespace quenby {

Report::Report() {
  m_path[0] = 0;
  m_folder[0] = 0;
  for (auto& a : m_attachments) a[0] = 0;
}

Report::~Report() { Close(); }

// Makes a new folder named after the local time, then opens the file in it. m_folder is set before
// the file is opened, because AddAttachment copies into that folder. False leaves the report
// without a file, and Printf then does nothing.
bool Report::Open(const char* fileName) {
  if (!fileName || !MakeRoot() || !PlatCrashMakeFolders(gCrashRoot)) return false;
  PlatLocalTime t;
  PlatGetLocalTime(&t);
  char dated[CRASH_PATH_SIZE + 64];
  std::snprintf(dated, sizeof(dated), "%s/%04d-%02d-%02d %02d.%02d.%02d", gCrashRoot, t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  // The folder is made here, not found: a folder that is there already belongs
  // to another report of the same second.
  constexpr int kMaxSameSecond = 1000;
  char folder[CRASH_PATH_SIZE + 96];
  bool made = false;
  // The first try uses the bare time, the second adds " (2)", and so on up to " (1000)". Only a
  // name already taken leads to another try; any other failure, such as a missing permission, ends
  // the search at once, as a new number would not help.
  for (int n = 1; n <= kMaxSameSecond && !made; ++n) {
    if (n == 1)
      std::snprintf(folder, sizeof(folder), "%s", dated);
    else
      std::snprintf(folder, sizeof(folder), "%s (%d)", dated, n);
    if (!Fits(folder)) return false;
    bool existed = false;
    made = PlatCrashMakeFolder(folder, &existed);
    if (!made && !existed) return false;
  }
  if (!made) return false;
  std::memcpy(m_folder, folder, std::strlen(folder) + 1);
  char path[2 * CRASH_PATH_SIZE];
  std::snprintf(path, sizeof(path), "%s/%s", m_folder, fileName);
  if (!Fits(path)) return false;
  std::memcpy(m_path, path, std::strlen(path) + 1);
  m_fd = PlatCrashOpenFile(m_path, false);
  return m_fd >= 0;
}

// Formats into the member m_line and writes straight to the descriptor, with no stream buffer in
// between. Lines written before a second failure have thus already left the process. As the buffer
// is shared, one report must not be written by two threads at once.
void Report::Printf(const char* format, ...) {
  if (m_fd < 0) return;
  va_list ap;
  va_start(ap, format);
  const int n = std::vsnprintf(m_line, sizeof(m_line), format, ap);
  va_end(ap);
  if (n <= 0) return;
  // vsnprintf returns the length the full text would have had, which can exceed the buffer. The
  // write is limited to what m_line really holds, without its terminator.
  const std::size_t length = static_cast<std::size_t>(n) < sizeof(m_line) ? static_cast<std::size_t>(n) : sizeof(m_line) - 1;
  PlatCrashWriteFile(m_fd, m_line, length);
}

// May be called repeatedly: the descriptor is reset to -1, so the destructor does not close it a
// second time. The path, folder and attachments stay readable afterwards, which the reporter
// launch relies on.
bool Report::Close() {
  if (m_fd >= 0) {
    PlatCrashCloseFile(m_fd);
    m_fd = -1;
  }
  return true;
}

// With copy, the file goes into the report's folder and the path of the copy is recorded; without
// it, the given path is recorded as it is. Slots are filled in order of calls, and false is
// returned once CRASH_MAX_ATTACHMENTS are taken.
bool Report::AddAttachment(const char* path, bool copy) {
  if (!path || m_attachmentCount >= CRASH_MAX_ATTACHMENTS) return false;
  char recorded[CRASH_PATH_SIZE];
  if (copy) {
    if (!m_folder[0]) return false;
    char target[2 * CRASH_PATH_SIZE];
    // The colon counts as a separator too, so "x:y.txt" is stored as "y.txt". Two sources with the
    // same file name share one target: the first copy stays and the second is not written over it.
    std::snprintf(target, sizeof(target), "%s/%s", m_folder, AfterLastSeparator(path, "/\\:"));
    char from[CRASH_PATH_SIZE];
    if (OnCrashThread()) {
      // Without the heap: the copy fails by itself when the target exists.
      if (CrashHostPath(path, from, sizeof(from))) PlatCrashCopyFile(from, target);
    } else if (!CrashFileExists(target)) {
      CrashCopyFile(path, target);
    }
    CopyCut(recorded, target);
  } else {
    if (!Fits(path)) return false;
    CopyCut(recorded, path);
  }
  std::memcpy(m_attachments[m_attachmentCount++], recorded, std::strlen(recorded) + 1);
  return true;
}

}  // namespace quenby

// Adapter from CrashLineCallback to Report. The text is passed as an argument and not as the
// format, so a percent sign in a symbol or module name is written as it stands.
void CrashReportWriteLine(void* report, const char* text) {
  static_cast<quenby::Report*>(report)->Printf("%s", text);
}

// The buffer must hold 256 bytes. The table is asked first, then the platform's signal text, and a
// code neither knows, gives "unknown exception". For example, 0xC0000094 gives
// "INT_DIVIDE_BY_ZERO".
void CrashExceptionName(u32 code, char* buffer) {
  for (const ExceptionNameRow& row : kExceptionNames) {
    if (row.code == code) {
      std::snprintf(buffer, 256, "%s", row.name);
      return;
    }
  }
  if (PlatCrashSignalText(code, buffer, 256)) return;
  std::snprintf(buffer, 256, "%s", "unknown exception");
}

// Any value outside 0 to 13 gives the last entry, "Unknown", so -1 and 14 are both allowed.
const char* CrashLanguageName(int language) {
  return (language >= 0 && language < 14) ? kLanguageNames[language] : kLanguageNames[13];
}

// Needs an open report, otherwise it does nothing. It also attaches the log files, so it takes
// attachment slots before any file its caller adds later.
void CrashWriteReportHeader(quenby::Report* report) {
  if (!report || !report->IsOpen()) return;
  const ErrorProductRecord& p = *ErrorGetProductRecord();
  report->Printf("<Application>%s\n", Text(p.applicationName));
  report->Printf("<Inspector.ProjectId>%d\n", static_cast<int>(p.projectId));
  report->Printf("<Inspector.Module>%s\n", Text(p.moduleName));
  report->Printf("<Inspector.Milestone>%s\n", Text(p.milestone));
  report->Printf("<Inspector.BuildNumber>%s\n", Text(p.buildNumber));
  report->Printf("<Inspector.Platform>%s\n", Text(p.platform));
  report->Printf("<Inspector.IssueType>%s\n", "Exception");
  report->Printf("<Inspector.Priority>%s\n", "1 - Critical");
  report->Printf("<Inspector.PrimaryAssignment>%s\n", Text(p.primaryAssignment));
  report->Printf("<Inspector.Assignments>%s\n", Text(p.assignments));

  report->Printf("<Process.UserIsAdmin> %s\n", PlatIsAdministrator() ? "TRUE" : "FALSE");
  report->Printf("<Process.Elevated> %s\n", "UNKNOWN");
  const u32 self = PlatGetProcessId();
  const u32 parent = PlatGetParentProcessId(self);
  // A parent of 0 is passed on as a grandparent of 0, so both pairs of lines then read "Unknown".
  const u32 grandParent = parent ? PlatGetParentProcessId(parent) : 0;
  WriteProcessLines(report, "Process.Path", "Process.Name", self);
  WriteProcessLines(report, "Process.ParentProcessPath", "Process.ParentProcessName", parent);
  WriteProcessLines(report, "Process.GrandParentProcessPath", "Process.GrandParentProcessName", grandParent);

  // The crash thread reads no file and no store: the languages as known.
  int game = 0;
  // On the crash thread the language is taken only if it is already known, else 0, "English", is
  // used. Other threads call StringTableGetLanguage.
  if (!OnCrashThread() || !StringTableLanguageKnown(&game)) game = OnCrashThread() ? 0 : StringTableGetLanguage();
  report->Printf("<Locale.Game> %s\n", CrashLanguageName(game));
  report->Printf("<Locale.System> %s\n",
                 CrashLanguageName(OnCrashThread() ? gSystemLanguage.load() : StringTableGetSystemLanguage()));
  report->Printf("<Game.Type> %s\n", "Client");
  report->Printf("<Game.Build> %s\n", VQ_BUILD_ID);

  // The log files opened since start-up go with the report. The queue is
  // written out first, so that the copies hold the last lines before the end.
  LogFlush();
  // Entries that LogGetFilePaths does not fill stay null and are passed over below.
  const char* logs[21] = {};
  LogGetFilePaths(logs, 21);
  for (const char* log : logs)
    if (log && log[0]) report->AddAttachment(log, true);
}

// A null or overlong folder clears the old one instead of keeping it.
void CrashSetReporterFolder(const char* folder) {
  if (!folder || !Fits(folder)) {
    gReporterFolder[0] = 0;
    return;
  }
  std::memcpy(gReporterFolder, folder, std::strlen(folder) + 1);
}

// Finds the program, builds its argument list and starts it without waiting. No setting, a
// relative setting without a folder, or a program that does not exist gives false. It uses
// std::string and std::vector, so it must not be called when the heap does not answer.
bool CrashLaunchReporter(const char* reportPath, const CrashReporterOptions* options) {
  if (!reportPath || !options) return false;
  char setting[CRASH_PATH_SIZE] = {0};
  if (OnCrashThread())
    std::memcpy(setting, gReporterSetting, sizeof(setting));
  else if (!KRegLoadString(kProductKey, CRASH_REPORTER_SETTING, 0, setting, sizeof(setting)))
    setting[0] = 0;
  if (!setting[0]) return false;
  std::string program = setting;
  // A setting of "rep" with the folder "/opt/x" becomes "/opt/x/rep"; one that starts with "/" is
  // used unchanged.
  if (program[0] != '/') {
    if (!gReporterFolder[0]) return false;
    std::string folder = gReporterFolder;
    if (folder.back() != '/' && folder.back() != '\\') folder += '/';
    program = folder + program;
  }
  if (program.size() >= CRASH_PATH_SIZE || !CrashFileExists(program.c_str())) return false;

  // Holds borrowed pointers only, so the options and reportPath must stay valid until
  // CrashLaunchProcess returns. The report path goes last, after all options.
  std::vector<const char*> args;
  if (options->flags & CRASH_FLAG_AUTO) args.push_back("-auto");
  if (options->flags & CRASH_FLAG_NOCANCEL) args.push_back("-nocancel");
  if (options->flags & CRASH_FLAG_SIMPLE) args.push_back("-simple");
  if (options->from) args.insert(args.end(), {"-from", options->from});
  if (options->locale) args.insert(args.end(), {"-locale", options->locale});
  if (options->product) args.insert(args.end(), {"-product", options->product});
  for (u32 i = 0; i < options->attachmentCount && i < CRASH_MAX_ATTACHMENTS; ++i)
    if (options->attachments[i] && options->attachments[i][0])
      args.insert(args.end(), {"-attachment", options->attachments[i]});
  args.push_back(reportPath);
  return CrashLaunchProcess(program.c_str(), args.data(), static_cast<int>(args.size()));
}

namespace {

void OnFault(const PlatFault* fault) { CrashFaultFilter(fault); }

// Translates the handler's result into the filter's: 0 stays 0, 1 becomes -1 and any other value
// becomes 1. Without a handler the result is 0.
int AskHandler(CrashInfo* info) {
  CrashHandler handler = gHandler.load();
  if (!handler) return 0;
  const int result = handler(info, gUserData.load());
  if (result == 0) return 0;
  if (result == 1) return -1;
  return 1;
}

// Without a window the report's news goes where error displays go.
// Standard error is written past its stream, whose lock another thread may hold.
void TellWhere(const char* what, const quenby::Report& report) {
  LogPrintf("%s\nCrash report: %s", what, report.Path());
  LogFlush();
  PlatCrashWriteStderr(what);
  PlatCrashWriteStderr("\nCrash report: ");
  PlatCrashWriteStderr(report.Path());
  PlatCrashWriteStderr("\n");
}

}  // namespace

void CrashSetHandler(CrashHandler handler, void* userData) {
  if (handler) {
    // The user data is stored before the handler, so that a fault which already sees the new
    // handler also finds its data.
    gUserData.store(userData);
    gHandler.store(handler);
    MiniDumpInit();
    // Worked out now, so that Open finds the root ready when a crash comes. A failure is ignored
    // here, since Open tries again.
    MakeRoot();
    if (!KRegLoadString(kProductKey, CRASH_REPORTER_SETTING, 0, gReporterSetting, sizeof(gReporterSetting)))
      gReporterSetting[0] = 0;
    gSystemLanguage.store(StringTableGetSystemLanguage());
    PlatCrashSetHeapProbe(ProbeHeaps);
    PlatExceptionFilter previous = PlatSetUnhandledExceptionFilter(CrashExceptionFilter);
    // A second installation gets our own filter back as the previous one. Storing it would lose
    // the real predecessor, and removal would then put our filter back.
    if (previous != CrashExceptionFilter) gPreviousFilter.store(previous);
    PlatCrashInstall(OnFault);
  } else {
    // Cleared first, so that a fault during the removal finds no handler and gets 0 from either
    // filter.
    gHandler.store(nullptr);
    PlatSetUnhandledExceptionFilter(gPreviousFilter.exchange(nullptr));
    PlatCrashRemove();
  }
}

// Entry for unhandled exceptions, on the thread that raised them. It has no recorded fault, so the
// report captures frames and registers live. A null exception is named as code 0.
int CrashExceptionFilter(const PlatExceptionInfo* exception) {
  if (!gHandler.load()) return 0;
  char name[256];
  char detail[512];
  CrashExceptionName(exception ? exception->code : 0, name);
  detail[0] = 0;
  CrashInfo info{name, detail, nullptr, 0, 0, PlatThreadCurrentId(), exception, nullptr};
  return AskHandler(&info);
}

// Entry for faults recorded by the platform layer. The report is about fault->threadId, which need
// not be the thread running this, and uses the context stored in the fault.
int CrashFaultFilter(const PlatFault* fault) {
  if (!gHandler.load() || !fault) return 0;
  static char name[256];
  static char detail[512];
  CrashExceptionName(fault->code, name);
  detail[0] = 0;
  CrashInfo info{name, detail, nullptr, 0, 0, fault->threadId, nullptr, fault};
  return AskHandler(&info);
}

CrashCallback SetCrashCallback(CrashCallback callback) { return gCrashCallback.exchange(callback); }

// Writes the whole report and ends the process, so it returns only when another call is already
// inside. That caller gets 2, which AskHandler turns into 1.
int CrashHandleException(CrashInfo* info, void*) {
  if (gCrashEntries.fetch_add(1) != -1) return 2;
  // Taken away first: a callback that faults itself is not run twice.
  if (CrashCallback callback = gCrashCallback.exchange(nullptr)) callback();
  ErrorSetReporting(1);
  static quenby::Report report;
  // Without a report file there is nothing to write to, so the process ends here with the same
  // exit code as after a full report.
  if (!report.Open("Crash.txt")) {
    ErrorSetReporting(0);
    gCrashEntries.fetch_sub(1);
    CrashTerminate(0xFFFFFFFFu);
  }
  CrashWriteReportHeader(&report);
  report.Printf("<Inspector.Summary:>\n%s", info->exceptionName ? info->exceptionName : "");
  if (info->detail && info->detail[0]) report.Printf(" (%s)", info->detail);
  report.Printf("\n<:Inspector.Summary>\n");

  report.Printf("<Inspector.Assertion:>\n");
  WriteCrashFrames(&report, info, true);
  report.Printf("<:Inspector.Assertion>\n");

  report.Printf("Registers:\n");
  if (info->fault)
    CrashDumpContextRegisters(info->fault->context, CrashReportWriteLine, &report);
  else
    CrashDumpRegisters(info->threadId, CrashReportWriteLine, &report);

  report.Printf("Threads:\n");
  CrashDumpOtherThreads(CrashReportWriteLine, &report, info->threadId);

  report.Printf("<Inspector.DebugModules:>\n");
  CrashDumpModules(CrashReportWriteLine, &report);
  report.Printf("<:Inspector.DebugModules>\n");

  report.Printf("<Inspector.HashBlock:>\n");
  report.Printf("DBG-OPTIONS<FunctionsOnly>\n");
  // The same frames again, this time without the thread header.
  WriteCrashFrames(&report, info, false);
  report.Printf("DBG-OPTIONS<>\n");
  char dumpPath[2048];
  std::snprintf(dumpPath, sizeof(dumpPath), "%s/Minidump.dmp", report.Folder());
  // MiniDumpWrite always gives false on this system, so no dump is attached here.
  if (MiniDumpWrite(dumpPath, "", info->fault, PlatThreadCurrentId())) report.AddAttachment(dumpPath, false);
  report.Printf("<:Inspector.HashBlock>\n");
  report.Close();

  char what[320];
  // The fault's code has precedence over the exception's, and 0 stands for neither. The text then
  // reads, for example, "ACCESS_VIOLATION (0xc0000005)".
  const u32 code = info->fault ? info->fault->code : info->exception ? info->exception->code : 0;
  std::snprintf(what, sizeof(what), "%s (0x%08x)", info->exceptionName ? info->exceptionName : "", code);
  TellWhere(what, report);

  // Starting a program takes the heap.
  if (CrashHeapAnswers()) {
    CrashReporterOptions options;
    FillOptions(report, &options, 0);
    CrashLaunchReporter(report.Path(), &options);
  }

  ErrorSetReporting(0);
  gCrashEntries.fetch_sub(1);
  CrashTerminate(0xFFFFFFFFu);
}

// Reports an error of the calling thread and lets the program go on. The result tells whether the
// reporter program was started, so false can still mean that a report was written. A call made
// while another is inside is refused with false.
bool CrashReportFatalError(const char* message, const char* const* files, u32 fileCount, u32 line, bool autoSend) {
  if (gFatalEntries.fetch_add(1) != -1) {
    ErrorSetReporting(0);
    gFatalEntries.fetch_sub(1);
    return false;
  }
  ErrorSetReporting(1);
  // A local object, unlike the static one for crashes, so each call starts with empty paths and no
  // attachments.
  quenby::Report report;
  if (!report.Open("Crash.txt")) {
    LogPrintf("%s", message ? message : "");
    std::fprintf(stderr, "%s\n", message ? message : "");
    ErrorSetReporting(0);
    gFatalEntries.fetch_sub(1);
    return false;
  }
  CrashWriteReportHeader(&report);
  report.Printf("<Inspector.Summary:>\n%s\n<:Inspector.Summary>\n", message ? message : "");
  // A line of 0 means that no line is known, and the tag is left out.
  if (line != 0) report.Printf("<Inspector.LineNumber>%u\n", line);

  report.Printf("<Inspector.Assertion:>\n");
  // The frames of this reporter and its caller are dropped: the first is the
  // code that reported the error.
  CrashDumpThreadStack(PlatThreadCurrentId(), nullptr, CrashReportWriteLine, &report, false, true, 3);
  report.Printf("<:Inspector.Assertion>\n");

  report.Printf("Registers:\n");
  CrashDumpRegisters(PlatThreadCurrentId(), CrashReportWriteLine, &report);
  report.Printf("Threads:\n");
  CrashDumpOtherThreads(CrashReportWriteLine, &report, PlatThreadCurrentId());

  // Null for files or for a single entry is allowed. The logs are attached already, so these files
  // get the slots that remain.
  for (u32 i = 0; files && i < fileCount; ++i)
    if (files[i]) report.AddAttachment(files[i], true);
  report.Close();
  TellWhere(message ? message : "", report);

  CrashReporterOptions options;
  FillOptions(report, &options, autoSend ? static_cast<u32>(CRASH_FLAG_AUTO) : 0u);
  const bool started = CrashLaunchReporter(report.Path(), &options);
  ErrorSetReporting(0);
  gFatalEntries.fetch_sub(1);
  return started;
}

// Empties the cached root, so that the next MakeRoot asks for the state folder again. Reports that
// are already open keep their own paths.
void CrashForgetRoot() { gCrashRoot[0] = 0; }

void CrashPrepareRoot() { MakeRoot(); }
