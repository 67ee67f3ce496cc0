// The crash reporter: what a fault or a fatal error leaves behind for the user
// and for whoever mends the program. A report is a dated folder under the
// per-user state folder holding "Crash.txt" and copies of the log files; a
// crash-report program is started on it only when a setting names one.
#pragma once

#include <cstdio>

#include "Corbel/Src/CrashDiag.h"
#include "Platform/PlatCrash.h"
#include "Platform/PlatException.h"
#include "Platform/PlatTypes.h"

inline constexpr u32 CRASH_MAX_ATTACHMENTS = 16;
inline constexpr std::size_t CRASH_PATH_SIZE = 1024;

namespace quenby {

// One report file in its own dated folder.
class Report {
 public:
  Report();
  // Closes the file.
  virtual ~Report();
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  // Makes the dated folder "<root>/YYYY-MM-DD HH.MM.SS" and opens the named
  // file in it for writing. A second report in the same second gets the folder
  // "... (2)", the next "... (3)": no report replaces another. False when a
  // path does not fit, the folder cannot be made or the file cannot be opened.
  // Neither this nor Printf allocates or takes a lock.
  bool Open(const char* fileName);
  void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  bool IsOpen() const { return m_fd >= 0; }
  bool Close();
  // Records a file to go with the report; with copy set it is first copied into
  // the report's folder (unless a file of that name is there already). False
  // when 16 are recorded already.
  bool AddAttachment(const char* path, bool copy);

  const char* Path() const { return m_path; }
  const char* Folder() const { return m_folder; }
  u32 AttachmentCount() const { return m_attachmentCount; }
  const char* Attachment(u32 index) const { return index < m_attachmentCount ? m_attachments[index] : ""; }

 private:
  int m_fd = -1;
  char m_line[4096];  // one formatted piece on its way to the file
  char m_path[CRASH_PATH_SIZE];
  char m_folder[CRASH_PATH_SIZE];
  u32 m_attachmentCount = 0;
  char m_attachments[CRASH_MAX_ATTACHMENTS][CRASH_PATH_SIZE];
};

}  // namespace quenby

// Handed by the exception filter to the crash handler.
struct CrashInfo {
  const char* exceptionName;
  char* detail;              // 512-byte text, appended to the summary when not empty
  const CrashFrame* frames;  // frames captured already, or null
  u32 frameCount;
  u32 skip;  // frames to drop at the top when they are captured here
  u32 threadId;
  const PlatExceptionInfo* exception;  // a software exception, or null
  const PlatFault* fault;              // a fault with its register state, or null
};

// Result 0: continue the search; 1: continue execution; anything else: the
// process ends.
using CrashHandler = int (*)(CrashInfo* info, void* userData);

struct CrashReporterOptions {
  const char* product;
  const char* locale;
  const char* from;
  u32 flags;  // bit 0 "-auto", bit 1 "-nocancel", bit 2 "-simple"
  const char* attachments[CRASH_MAX_ATTACHMENTS];
  u32 attachmentCount;
};

enum : u32 {
  CRASH_FLAG_AUTO = 0x1,
  CRASH_FLAG_NOCANCEL = 0x2,
  CRASH_FLAG_SIMPLE = 0x4,
};

// The registry value of the product key that names the crash-report program
// (a host path, or one relative to the reporter folder).
inline constexpr const char* CRASH_REPORTER_SETTING = "Crash Reporter";

// A handler installs the reporter's filters of unhandled software exceptions
// and of faults (and starts the crash thread); null takes them away again.
void CrashSetHandler(CrashHandler handler, void* userData);
// Name the exception, fill a CrashInfo and ask the handler. The software
// exception's filter runs on the raising thread, the fault's on the crash thread.
int CrashExceptionFilter(const PlatExceptionInfo* exception);
int CrashFaultFilter(const PlatFault* fault);
// Runs before the crash report of a fault, on the crash thread while the
// faulting thread waits: it may touch only what stays sound in a broken
// program (descriptors opened beforehand, async-signal-safe calls).
using CrashCallback = void (*)();
// Installs the pre-crash callback (null for none) and answers the one it
// replaces; a callback that wants the old one run calls it itself.
CrashCallback SetCrashCallback(CrashCallback callback);
// The crash flow: writes the report and ends the process with exit code 0xFFFFFFFF.
int CrashHandleException(CrashInfo* info, void* userData);
// The fatal-error flow: writes the report and returns to the caller, which ends
// the process. True when the crash-report program was started.
bool CrashReportFatalError(const char* message, const char* const* files, u32 fileCount, u32 line, bool autoSend);
// The folder a relative crash-report program is found in.
void CrashSetReporterFolder(const char* folder);
// Starts the crash-report program on a report, each argument its own word.
bool CrashLaunchReporter(const char* reportPath, const CrashReporterOptions* options);
// The line callback the section writers receive: report is a quenby::Report.
void CrashReportWriteLine(void* report, const char* text);
// The text of an exception code (256 bytes).
void CrashExceptionName(u32 code, char* buffer);
// The first text of every report.
void CrashWriteReportHeader(quenby::Report* report);
// The language names of the report header (13: "Unknown").
const char* CrashLanguageName(int language);

// Forgets the report root, so that the next report finds it again (tests that
// move the state folder).
void CrashForgetRoot();
// Finds the report root now (start-up does, so that a report need not).
void CrashPrepareRoot();
