// The crash report: what a fault or a fatal error of a real program leaves in
// the state folder, the report object, and the start of the crash-report
// program with its arguments.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <memory>

#include <string>
#include <utility>
#include <vector>

#include "Corbel/Src/CrashReporter.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatThread.h"
#include "Platform/PlatTime.h"
#include "Tessel/KReg.h"
#include "VqTest.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// "YYYY-MM-DD HH.MM.SS" at the end of a path.
bool EndsInDatedName(const std::string& path) {
  const std::string shape = "dddd-dd-dd dd.dd.dd";
  if (path.size() < shape.size() + 1 || path[path.size() - shape.size() - 1] != '/') return false;
  const std::string name = path.substr(path.size() - shape.size());
  for (std::size_t i = 0; i < shape.size(); ++i)
    if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(name[i])) : name[i] != shape[i]) return false;
  return true;
}

// DBG-ADDR<16 upper-case hex digits>("module")
bool IsRawFrame(const std::string& line) {
  if (line.rfind("DBG-ADDR<", 0) != 0 || line.size() < 29 || line.substr(25, 3) != ">(\"") return false;
  for (std::size_t i = 9; i < 25; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(line[i])) || std::islower(static_cast<unsigned char>(line[i])))
      return false;
  return line.size() >= 30 && line.substr(line.size() - 2) == "\")";
}

// The dated report folders under a root's state folder.
std::vector<std::string> ReportFolders(const vqtest::TempRoot& root) {
  std::vector<PlatDirEntry> entries;
  std::vector<std::string> out;
  if (!PlatListDirectory((root.Path() + "/state/QuarrowError").c_str(), &entries)) return out;
  for (const PlatDirEntry& e : entries)
    if (e.isDirectory) out.push_back(root.Path() + "/state/QuarrowError/" + e.name);
  return out;
}

// The lines between two markers.
std::vector<std::string> Section(const std::string& text, const std::string& open, const std::string& close) {
  std::vector<std::string> lines;
  std::size_t at = text.find(open);
  const std::size_t end = text.find(close, at);
  if (at == std::string::npos || end == std::string::npos) return lines;
  at += open.size();
  while (at < end) {
    std::size_t nl = text.find('\n', at);
    if (nl == std::string::npos || nl > end) nl = end;
    if (nl > at) lines.push_back(text.substr(at, nl - at));
    at = nl + 1;
  }
  return lines;
}

// The text of the one log copy ("Vq....txt") in a report folder.
std::string OnlyLogCopy(const std::string& folder) {
  std::vector<PlatDirEntry> entries;
  PlatListDirectory(folder.c_str(), &entries);
  std::string found;
  int count = 0;
  for (const PlatDirEntry& e : entries) {
    if (e.name.rfind("Vq", 0) == 0 && e.name.size() > 4 && e.name.substr(e.name.size() - 4) == ".txt") {
      found = vqtest::ReadText(folder + "/" + e.name);
      ++count;
    }
  }
  EXPECT_EQ(count, 1) << folder;
  return found;
}

// The name of that copy.
std::string LogCopyName(const std::string& folder) {
  std::vector<PlatDirEntry> entries;
  PlatListDirectory(folder.c_str(), &entries);
  for (const PlatDirEntry& e : entries)
    if (e.name.rfind("Vq", 0) == 0) return e.name;
  return std::string();
}

vqtest::RunResult RunIn(const vqtest::TempRoot& root, const std::vector<std::string>& argv) {
  return vqtest::RunProgram(argv, {"VHARUNE2_ROOT=" + root.Path(), "VHARUNE2_INSTALL_DIR=" + root.Install()}, "", 60);
}

struct FaultCase {
  const char* kind;
  const char* summary;
  bool mainThread;  // the fault happens in the main thread
};

TEST(CrashReportProgram, AFaultLeavesOneDatedReportAndAFailureStatus) {
  const FaultCase cases[] = {
      {"null", "ACCESS_VIOLATION", true},
      {"overflow", "STACK_OVERFLOW", true},
      {"abort", "Aborted", true},
      {"worker", "ACCESS_VIOLATION", false},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.kind);
    vqtest::TempRoot root;
    const vqtest::RunResult r = RunIn(root, {vqtest::BinDir() + "/crashtest", c.kind});
    EXPECT_EQ(r.exitCode, 255) << r.err;
    const std::vector<std::string> folders = ReportFolders(root);
    ASSERT_EQ(folders.size(), 1u) << r.err;
    EXPECT_TRUE(EndsInDatedName(folders[0])) << folders[0];
    const std::string text = vqtest::ReadText(folders[0] + "/Crash.txt");
    EXPECT_THAT(r.err, HasSubstr("Crash report: " + folders[0] + "/Crash.txt"));

    EXPECT_EQ(text.rfind("<Application>Vharune II\n<Inspector.ProjectId>264\n", 0), 0u);
    EXPECT_THAT(text, HasSubstr("<Process.Name> crashtest\n"));
    EXPECT_EQ(Section(text, "<Inspector.Summary:>\n", "<:Inspector.Summary>"), std::vector<std::string>{c.summary});

    // The faulting thread's frames, raw, from the faulting code outwards.
    const std::vector<std::string> frames = Section(text, "<Inspector.Assertion:>\n", "<:Inspector.Assertion>");
    ASSERT_GE(frames.size(), 3u);
    EXPECT_EQ(frames[0].find("\"Main Thread\"") != std::string::npos, c.mainThread) << frames[0];
    // A stack that ran out may not be measurable any more.
    if (std::string(c.kind) != "overflow") {
      EXPECT_THAT(frames[0], HasSubstr("[Stack Base: 0x"));
    }
    for (std::size_t i = 1; i < frames.size(); ++i) EXPECT_TRUE(IsRawFrame(frames[i])) << frames[i];
    // The program's own code is among them (a stack may run out inside a
    // library that the program called).
    bool own = false;
    for (const std::string& f : frames) own |= f.find("(\"crashtest\")") != std::string::npos;
    EXPECT_TRUE(own);
    if (std::string(c.kind) == "null" || std::string(c.kind) == "worker") {
      EXPECT_THAT(frames[1], HasSubstr("(\"crashtest\")"));
    }

    EXPECT_THAT(text, HasSubstr("Registers:\n   RAX:0x"));
    EXPECT_THAT(text, HasSubstr("   RIP:0x"));
    EXPECT_THAT(text, HasSubstr("  XMM15:"));
    // The other thread is listed with its symbols; the crash thread is not.
    const std::size_t threads = text.find("Threads:\n");
    ASSERT_NE(threads, std::string::npos);
    const std::string others = text.substr(threads, text.find("<Inspector.DebugModules:>") - threads);
    EXPECT_THAT(others, c.mainThread ? HasSubstr("Worker(void*)+") : HasSubstr("\"Main Thread\""));
    EXPECT_THAT(others, Not(HasSubstr("CrashThreadMain")));

    // Modules in ascending order of base, the program among them.
    const std::vector<std::string> modules =
        Section(text, "<Inspector.DebugModules:>\n", "<:Inspector.DebugModules>");
    ASSERT_GT(modules.size(), 2u);
    unsigned long long previous = 0;
    bool program = false;
    for (const std::string& m : modules) {
      ASSERT_EQ(m.rfind("DBG-MODULE<", 0), 0u) << m;
      const unsigned long long base = std::stoull(m.substr(11, 16), nullptr, 16);
      EXPECT_GT(base, previous);
      previous = base;
      program |= m.find("\"crashtest\" \"" + vqtest::BinDir() + "/crashtest\"") != std::string::npos;
    }
    EXPECT_TRUE(program);

    // The hash block repeats the frames without the header; no minidump.
    std::vector<std::string> hash = Section(text, "DBG-OPTIONS<FunctionsOnly>\n", "DBG-OPTIONS<>");
    EXPECT_EQ(hash, std::vector<std::string>(frames.begin() + 1, frames.end()));
    EXPECT_THAT(text, HasSubstr("DBG-OPTIONS<>\n<:Inspector.HashBlock>\n"));
    EXPECT_FALSE(vqtest::Exists(folders[0] + "/Minidump.dmp"));

    // A copy of the log is beside the report; for a fault of the main thread
    // it holds the stack crawl that was written before the report.
    const std::string log = OnlyLogCopy(folders[0]);
    EXPECT_THAT(log, HasSubstr("imagehlp.dll loaded for better stack crawls."));
    if (c.mainThread) {
      EXPECT_THAT(log, HasSubstr("Stack Crawl:"));
      EXPECT_THAT(log, HasSubstr(" frames dumped"));
    } else {
      EXPECT_THAT(log, Not(HasSubstr("Stack Crawl:")));
    }
  }
}

// Every file under a folder, read whole.
void ReadTree(const std::string& folder, std::vector<std::pair<std::string, std::string>>* files) {
  std::vector<PlatDirEntry> entries;
  PlatListDirectory(folder.c_str(), &entries);
  for (const PlatDirEntry& e : entries) {
    const std::string path = folder + "/" + e.name;
    if (e.isDirectory)
      ReadTree(path, files);
    else
      files->emplace_back(path, vqtest::ReadText(path));
  }
}

// The pre-crash callback runs once, before the report is written, and the
// report is still whole.
TEST(CrashReportProgram, ThePreCrashCallbackRunsBeforeTheReport) {
  vqtest::TempRoot root;
  const vqtest::RunResult r = RunIn(root, {vqtest::BinDir() + "/crashtest", "callback"});
  EXPECT_EQ(r.exitCode, 255) << r.err;
  const std::size_t ran = r.err.find("crashtest: callback ran\n");
  ASSERT_NE(ran, std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("crashtest: callback ran", ran + 1), std::string::npos);
  const std::size_t report = r.err.find("Crash report: ");
  ASSERT_NE(report, std::string::npos) << r.err;
  EXPECT_LT(ran, report);
  const std::vector<std::string> folders = ReportFolders(root);
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_EQ(Section(vqtest::ReadText(folders[0] + "/Crash.txt"), "<Inspector.Summary:>\n", "<:Inspector.Summary>"),
            std::vector<std::string>{"ACCESS_VIOLATION"});
}

TEST(CrashReportProgram, NoEnvironmentValueReachesTheLogOrTheReport) {
  // The program starts with a small environment whose first value is known, so
  // the strings lie right above the stack a fault of the main thread dumps.
  // The value repeats a short piece, so that no cut into dump rows hides it.
  std::string value;
  for (int i = 0; i < 20; ++i) value += "Qz7";
  vqtest::TempRoot root;
  const vqtest::RunResult r = vqtest::RunProgram(
      {"/usr/bin/env", "-i", "VQ_KNOWN_VALUE=" + value, "VHARUNE2_ROOT=" + root.Path(),
       "VHARUNE2_INSTALL_DIR=" + root.Install(), vqtest::BinDir() + "/crashtest", "null"},
      {}, "", 60);
  EXPECT_EQ(r.exitCode, 255) << r.err;
  ASSERT_EQ(ReportFolders(root).size(), 1u) << r.err;
  std::vector<std::pair<std::string, std::string>> files;
  ReadTree(root.Path() + "/state", &files);
  bool dumped = false;
  for (const auto& [path, text] : files) {
    EXPECT_THAT(text, Not(HasSubstr("Qz7Qz7"))) << path;
    dumped |= text.find("Annotated stack dump") != std::string::npos;
  }
  EXPECT_TRUE(dumped);
  EXPECT_THAT(r.err, Not(HasSubstr("Qz7Qz7")));
}

TEST(CrashReportProgram, AFaultWhileAnotherLockIsHeldStillLeavesAWholeReport) {
  // The report must not wait for what the faulting thread holds. Before, such
  // a fault left nothing: the faulting thread waited 30 s and ended the process.
  // With a heap's lock held the crawl runs when the heaps it needs still
  // answer, and says it leaves it out when they do not: which heaps share a
  // lock with the faulting one depends on how the callers hash.
  constexpr const char* kDumped = " frames dumped";
  constexpr const char* kNoCrawl = "sShowStack: the heap does not answer, no stack crawl";
  struct Case {
    const char* kind;
    const char* summary;
    const char* logLine;  // what the log says about the stack crawl
    const char* orLine;   // or this, where either may hold
  } cases[] = {
      {"storelock", "Segmentation fault", kDumped, kDumped},
      {"loglock", "Segmentation fault", kDumped, kDumped},
      {"killreport", "Segmentation fault", kDumped, kDumped},  // sent to the report's own thread
      {"heap", "ACCESS_VIOLATION", kNoCrawl, kDumped},
      {"logheap", "ACCESS_VIOLATION", kNoCrawl, kDumped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    vqtest::TempRoot root;
    const vqtest::RunResult r = RunIn(root, {vqtest::BinDir() + "/crashtest", c.kind});
    const u64 end = PlatMonotonicMs();
    ASSERT_NE(r.exitCode, 3) << "crashtest found no free block where it corrupts one: " << r.err;
    EXPECT_EQ(r.exitCode, 255) << r.err;
    // From the fault to the end of the process (the program's start-up does not
    // count). A report that waits on the faulting thread ends only when that
    // thread gives up, 30 s on.
    const std::size_t at = r.err.find("crashtest: fault at ");
    ASSERT_NE(at, std::string::npos) << r.err;
    const u64 fault = std::stoull(r.err.substr(at + 20));
    EXPECT_LT(end - fault, 2000u) << r.err;
    const std::vector<std::string> folders = ReportFolders(root);
    ASSERT_EQ(folders.size(), 1u) << r.err;
    EXPECT_THAT(r.err, HasSubstr("Crash report: " + folders[0] + "/Crash.txt"));

    // Every section, from the header to the end of the hash block.
    const std::string text = vqtest::ReadText(folders[0] + "/Crash.txt");
    EXPECT_EQ(text.rfind("<Application>Vharune II\n", 0), 0u);
    EXPECT_THAT(text, HasSubstr("<Process.Name> crashtest\n"));
    EXPECT_EQ(Section(text, "<Inspector.Summary:>\n", "<:Inspector.Summary>"), std::vector<std::string>{c.summary});
    const std::vector<std::string> frames = Section(text, "<Inspector.Assertion:>\n", "<:Inspector.Assertion>");
    ASSERT_GE(frames.size(), 3u);
    EXPECT_THAT(frames[0], HasSubstr("\"Main Thread\""));
    for (std::size_t i = 1; i < frames.size(); ++i) EXPECT_TRUE(IsRawFrame(frames[i])) << frames[i];
    EXPECT_THAT(text, HasSubstr("Registers:\n   RAX:0x"));
    EXPECT_THAT(text, HasSubstr("Threads:\nThread 0x"));
    EXPECT_GT(Section(text, "<Inspector.DebugModules:>\n", "<:Inspector.DebugModules>").size(), 2u);
    EXPECT_EQ(Section(text, "DBG-OPTIONS<FunctionsOnly>\n", "DBG-OPTIONS<>"),
              std::vector<std::string>(frames.begin() + 1, frames.end()));
    ASSERT_GE(text.size(), 23u);
    EXPECT_EQ(text.substr(text.size() - 23), "<:Inspector.HashBlock>\n");
    // The log copy went with it, and the log itself ends with where the report is.
    EXPECT_THAT(OnlyLogCopy(folders[0]), HasSubstr("imagehlp.dll loaded for better stack crawls."));
    std::vector<PlatDirEntry> logs;
    PlatListDirectory((root.Path() + "/state/GameLogs").c_str(), &logs);
    std::string log;
    for (const PlatDirEntry& e : logs)
      if (e.name.rfind("Vq", 0) == 0 && e.name.find("HOLD") == std::string::npos)
        log += vqtest::ReadText(root.Path() + "/state/GameLogs/" + e.name);
    EXPECT_THAT(log, ::testing::AnyOf(HasSubstr(c.logLine), HasSubstr(c.orLine)));
    EXPECT_THAT(log, HasSubstr("Crash report: " + folders[0] + "/Crash.txt"));
  }
}

TEST(CrashReportProgram, AFatalHaltReportsItsLineAndNoModules) {
  struct Case {
    std::vector<std::string> argv;
    const char* summary;
    const char* line;
  } cases[] = {
      {{vqtest::BinDir() + "/crashtest", "halt"}, "[Halt] (Unrecoverable internal error 12ab34cd) failed at (77)",
       "<Inspector.LineNumber>77\n"},
      {{vqtest::BinDir() + "/Game", "-server"}, "[Halt] (Unrecoverable internal error ", "<Inspector.LineNumber>307\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argv[0]);
    vqtest::TempRoot root;
    const vqtest::RunResult r = RunIn(root, c.argv);
    EXPECT_EQ(r.exitCode, 255) << r.err;
    const std::vector<std::string> folders = ReportFolders(root);
    ASSERT_EQ(folders.size(), 1u) << r.err;
    const std::string text = vqtest::ReadText(folders[0] + "/Crash.txt");
    const std::vector<std::string> summary = Section(text, "<Inspector.Summary:>\n", "<:Inspector.Summary>");
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_THAT(summary[0], HasSubstr(c.summary));
    EXPECT_THAT(text, HasSubstr(std::string("<:Inspector.Summary>\n") + c.line + "<Inspector.Assertion:>\nThread 0x"));
    EXPECT_THAT(text, HasSubstr("Registers:\n"));
    EXPECT_THAT(text, HasSubstr("Threads:\n"));
    EXPECT_THAT(text, Not(HasSubstr("DBG-MODULE")));
    EXPECT_THAT(text, Not(HasSubstr("HashBlock")));
    // The log copy holds the error's line.
    EXPECT_THAT(OnlyLogCopy(folders[0]), HasSubstr("---finished error callback---"));
  }
}

// A stand-in crash-report program: writes each argument it receives on a line.
std::string WriteArgumentScript(const std::string& folder) {
  const std::string script = folder + "/reporter.sh";
  vqtest::WriteText(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args.tmp\"\n"
                            "mv \"$0.args.tmp\" \"$0.args\"\n");
  chmod(script.c_str(), 0755);
  return script;
}

std::vector<std::string> WaitForArguments(const std::string& script) {
  for (int i = 0; i < 500 && !vqtest::Exists(script + ".args"); ++i) PlatSleep(10);
  std::vector<std::string> args;
  const std::string text = vqtest::ReadText(script + ".args");
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t nl = text.find('\n', at);
    args.push_back(text.substr(at, nl - at));
    at = nl + 1;
  }
  return args;
}

TEST(CrashReportProgram, TheNamedReporterGetsEachArgumentAsOneWord) {
  for (const char* kind : {"halt", "null"}) {
    SCOPED_TRACE(kind);
    vqtest::TempRoot root;
    const std::string script = WriteArgumentScript(root.Path());
    ASSERT_TRUE(KRegSaveString("Vharune II", CRASH_REPORTER_SETTING, 0, script.c_str()));
    const vqtest::RunResult r = RunIn(root, {vqtest::BinDir() + "/crashtest", kind});
    EXPECT_EQ(r.exitCode, 255) << r.err;
    const std::vector<std::string> folders = ReportFolders(root);
    ASSERT_EQ(folders.size(), 1u);
    // The report path holds a blank: it still arrives as one word.
    const std::vector<std::string> expected = {"-product", "Vharune II", "-attachment",
                                               folders[0] + "/" + LogCopyName(folders[0]), folders[0] + "/Crash.txt"};
    EXPECT_EQ(WaitForArguments(script), expected);
  }
}

TEST(CrashLaunchReporter, SwitchesInOrderAndOnlyANamedExistingProgram) {
  vqtest::TempRoot root;
  const std::string script = WriteArgumentScript(root.Path());
  CrashReporterOptions options{};
  options.product = "Vharune II";
  options.locale = "deDE";
  options.from = "me@example";
  options.flags = CRASH_FLAG_AUTO | CRASH_FLAG_NOCANCEL | CRASH_FLAG_SIMPLE;
  options.attachments[0] = "/tmp/a log.txt";
  options.attachments[1] = "";  // empty ones are left out
  options.attachments[2] = "/tmp/b.txt";
  options.attachmentCount = 3;

  // No setting: nothing is started.
  EXPECT_FALSE(CrashLaunchReporter("/r/Crash.txt", &options));
  // A name relative to the reporter folder, which may end in a slash or not.
  ASSERT_TRUE(KRegSaveString("Vharune II", CRASH_REPORTER_SETTING, 0, "reporter.sh"));
  CrashSetReporterFolder((root.Path() + "/").c_str());
  ASSERT_TRUE(CrashLaunchReporter("/r/Crash.txt", &options));
  const std::vector<std::string> expected = {"-auto",    "-nocancel",     "-simple",     "-from",
                                             "me@example", "-locale",     "deDE",        "-product",
                                             "Vharune II", "-attachment", "/tmp/a log.txt", "-attachment",
                                             "/tmp/b.txt", "/r/Crash.txt"};
  EXPECT_EQ(WaitForArguments(script), expected);

  PlatDeleteFile((script + ".args").c_str());
  CrashSetReporterFolder(root.Path().c_str());
  options = CrashReporterOptions{};
  ASSERT_TRUE(CrashLaunchReporter("/r/Crash.txt", &options));
  EXPECT_EQ(WaitForArguments(script), std::vector<std::string>{"/r/Crash.txt"});

  // The program's folder as the error manager gives it, in game form.
  PlatDeleteFile((script + ".args").c_str());
  std::string gameFolder = root.Path() + "/";
  for (char& ch : gameFolder)
    if (ch == '/') ch = '\\';
  CrashSetReporterFolder(gameFolder.c_str());
  ASSERT_TRUE(CrashLaunchReporter("/r/Crash.txt", &options));
  EXPECT_EQ(WaitForArguments(script), std::vector<std::string>{"/r/Crash.txt"});

  // A named program that does not exist starts nothing.
  ASSERT_TRUE(KRegSaveString("Vharune II", CRASH_REPORTER_SETTING, 0, "missing.sh"));
  EXPECT_FALSE(CrashLaunchReporter("/r/Crash.txt", &options));
  CrashSetReporterFolder("");
}

TEST(CrashReportObject, FoldersAttachmentsAndTheirLimits) {
  vqtest::TempRoot root;
  CrashForgetRoot();
  quenby::Report report;
  EXPECT_FALSE(report.AddAttachment("/etc/hostname", true));  // no folder yet
  ASSERT_TRUE(report.Open("Crash.txt"));
  EXPECT_EQ(std::string(report.Folder()).rfind(root.Path() + "/state/QuarrowError/", 0), 0u);
  EXPECT_TRUE(EndsInDatedName(report.Folder())) << report.Folder();
  EXPECT_EQ(std::string(report.Path()), std::string(report.Folder()) + "/Crash.txt");
  report.Printf("line %d\n", 1);

  vqtest::WriteText(root.Path() + "/one.txt", "first");
  vqtest::WriteText(std::string(report.Folder()) + "/two.txt", "already there");
  vqtest::WriteText(root.Path() + "/two.txt", "second");
  ASSERT_TRUE(report.AddAttachment((root.Path() + "/one.txt").c_str(), true));
  ASSERT_TRUE(report.AddAttachment((root.Path() + "/two.txt").c_str(), true));
  EXPECT_EQ(vqtest::ReadText(std::string(report.Folder()) + "/one.txt"), "first");
  EXPECT_EQ(vqtest::ReadText(std::string(report.Folder()) + "/two.txt"), "already there");  // never replaced
  EXPECT_EQ(std::string(report.Attachment(0)), std::string(report.Folder()) + "/one.txt");
  // Without copying the path is recorded as given.
  for (int i = 2; i < 16; ++i) ASSERT_TRUE(report.AddAttachment("c:\\logs\\x.txt", false));
  EXPECT_FALSE(report.AddAttachment("/seventeenth", false));
  EXPECT_EQ(report.AttachmentCount(), 16u);
  EXPECT_STREQ(report.Attachment(2), "c:\\logs\\x.txt");
  EXPECT_TRUE(report.Close());
  EXPECT_EQ(vqtest::ReadText(report.Path()), "line 1\n");
  CrashForgetRoot();
}

TEST(CrashReportObject, ReportsOfOneSecondGetFoldersOfTheirOwn) {
  // Three reports in one second; tried again when a second ends between them.
  for (int attempt = 0; attempt < 20; ++attempt) {
    vqtest::TempRoot root;
    CrashForgetRoot();
    std::vector<std::unique_ptr<quenby::Report>> reports;
    for (int i = 0; i < 3; ++i) {
      reports.push_back(std::make_unique<quenby::Report>());
      ASSERT_TRUE(reports.back()->Open("Crash.txt"));
      reports.back()->Printf("report %d\n", i);
      reports.back()->Close();
    }
    CrashForgetRoot();
    const std::string first = reports[0]->Folder();
    if (std::string(reports[2]->Folder()).rfind(first, 0) != 0) continue;
    EXPECT_TRUE(EndsInDatedName(first)) << first;
    EXPECT_EQ(std::string(reports[1]->Folder()), first + " (2)");
    EXPECT_EQ(std::string(reports[2]->Folder()), first + " (3)");
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(vqtest::ReadText(reports[i]->Path()), "report " + std::to_string(i) + "\n");
    EXPECT_EQ(ReportFolders(root).size(), 3u);
    return;
  }
  FAIL() << "no three reports within one second";
}

TEST(CrashReportFatalError, InProcessReportWithAttachmentsAndNoLineWhenZero) {
  vqtest::TempRoot root;
  CrashForgetRoot();
  vqtest::WriteText(root.Path() + "/extra.log", "extra");
  const char* files[] = {nullptr, nullptr};
  const std::string extra = root.Path() + "/extra.log";
  files[0] = extra.c_str();
  EXPECT_FALSE(CrashReportFatalError("[Warning] (x) failed at (0)", files, 1, 0, false));  // no program named
  const std::vector<std::string> folders = ReportFolders(root);
  ASSERT_EQ(folders.size(), 1u);
  const std::string text = vqtest::ReadText(folders[0] + "/Crash.txt");
  EXPECT_THAT(text, HasSubstr("<Inspector.Summary:>\n[Warning] (x) failed at (0)\n<:Inspector.Summary>\n"
                              "<Inspector.Assertion:>\n"));
  EXPECT_THAT(text, Not(HasSubstr("LineNumber")));
  EXPECT_EQ(vqtest::ReadText(folders[0] + "/extra.log"), "extra");
  CrashForgetRoot();
}

TEST(CrashExceptionName, TableSignalsAndTheRest) {
  struct Case {
    u32 code;
    const char* name;
  } cases[] = {
      {0xC0000005, "ACCESS_VIOLATION"}, {0xC00000FD, "STACK_OVERFLOW"},   {0x80000003, "BREAKPOINT"},
      {0xC0000094, "INT_DIVIDE_BY_ZERO"}, {PLAT_EXC_SIGNAL_BASE + 6, "Aborted"}, {0x12345678, "unknown exception"},
  };
  for (const Case& c : cases) {
    char name[256];
    CrashExceptionName(c.code, name);
    EXPECT_STREQ(name, c.name);
  }
  EXPECT_STREQ(CrashLanguageName(2), "German");
  EXPECT_STREQ(CrashLanguageName(12), "English with Korean Chat");
  EXPECT_STREQ(CrashLanguageName(99), "Unknown");
}

}  // namespace
