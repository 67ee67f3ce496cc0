/*
 * Makes and removes the tests' temporary folders, runs child programs and gathers what they print,
 * and reads, writes and edits the texts the tests compare. A child runs in one of two ways.
 * RunProgram forks, reads both output pipes while the child works and returns its result;
 * StartProgram returns at once with a pid, and WaitProgram later reaps that child and reads its
 * two output files. Both ways fill a RunResult, whose exitCode stays -1 when a signal ended the
 * child.
 */
#include "VqTest.h"

#include "LauncherLog.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

#include "Platform/PlatFolders.h"
#include "Platform/PlatRegistry.h"

namespace vqtest {

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/vqtest.XXXXXX";
  // mkdtemp writes the chosen name over the X's, so it needs a writable, zero-terminated copy.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back(0);
  if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
  m_path = buf.data();
}

TempDir::~TempDir() {
  std::error_code ec;
  // With ec a failed removal is not thrown; an exception leaving a destructor would end the
  // program.
  std::filesystem::remove_all(m_path, ec);
}

// The old folders are read here, before the body replaces them. The TempDir base is already built,
// so Install() has a path.
TempRoot::TempRoot() : m_previousRoot(PlatGetPersistentRoot()), m_previousInstall(PlatGetFolder(PLAT_FOLDER_INSTALL)) {
  std::filesystem::create_directories(Install());
  PlatSetPersistentRoot(Path().c_str());
  PlatSetInstallFolder(Install().c_str());
  PlatRegResetCache();
}

// This body runs before ~TempDir, so the platform has left the folder when it is deleted. Nested
// roots must die in reverse order, since each restores what it found.
TempRoot::~TempRoot() {
  // Back to the root the program had, never to the user's own folders.
  PlatSetPersistentRoot(m_previousRoot.c_str());
  PlatSetInstallFolder(m_previousInstall.c_str());
  PlatRegResetCache();
}

namespace {
void Drain(int fd, std::string* into) {
  char buf[4096];
  ssize_t n = read(fd, buf, sizeof(buf));
  if (n > 0) into->append(buf, static_cast<std::size_t>(n));
}
}  // namespace

RunResult RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                     const std::string& cwd, int timeoutSeconds) {
  RunResult r;
  int outPipe[2], errPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) throw std::runtime_error("pipe failed");
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    close(outPipe[0]);
    close(errPipe[0]);
    close(outPipe[1]);
    close(errPipe[1]);
    // The folder changes before execv, so a relative argv[0] is looked up from cwd. A failure here
    // shows as exit code 126, a failed execv as 127; _exit keeps the forked copy from running the
    // parent's exit handlers.
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    // putenv keeps the pointer itself, hence the copy.
    for (const std::string& e : env) putenv(strdup(e.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  // While the parent held a write end, its reads would never reach end of file.
  close(outPipe[1]);
  close(errPipe[1]);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  bool outOpen = true, errOpen = true;
  // Both pipes are served together: a child blocked on a full error pipe would never finish the
  // output being waited for.
  while (outOpen || errOpen) {
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    // Waking every 100 ms lets the deadline be checked even when the child prints nothing.
    int n = poll(fds, 2, 100);
    if (n > 0) {
      for (int i = 0; i < 2; ++i) {
        // A closed pipe may report only POLLHUP; the read then returns 0 and marks that stream as
        // ended.
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        std::string* into = i == 0 ? &r.out : &r.err;
        char buf[4096];
        ssize_t got = read(fds[i].fd, buf, sizeof(buf));
        if (got > 0)
          into->append(buf, static_cast<std::size_t>(got));
        else
          (i == 0 ? outOpen : errOpen) = false;
      }
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      r.timedOut = true;
      break;
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  Drain(outPipe[0], &r.out);
  Drain(errPipe[0], &r.err);
  close(outPipe[0]);
  close(errPipe[0]);
  // For example, exit(3) gives exitCode 3 and signal 0, while SIGKILL gives exitCode -1 and signal
  // 9.
  if (WIFEXITED(status)) {
    r.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    r.signal = WTERMSIG(status);
  }
  return r;
}

StartedProgram StartProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                            const std::string& outPath, const std::string& errPath) {
  StartedProgram p;
  p.outPath = outPath;
  p.errPath = errPath;
  std::vector<std::string> vars;
  // The child's environment is built in a local list, so the parent's own stays unchanged for
  // other threads.
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    bool replaced = false;
    for (const std::string& x : env) {
      // The comparison includes the equals sign: VQ_LONG=1 replaces VQ_LONG=0 but leaves
      // VQ_LONGER=0.
      const std::size_t eq = x.find('=');
      replaced |= eq != std::string::npos && v.compare(0, eq + 1, x, 0, eq + 1) == 0;
    }
    if (!replaced) vars.push_back(v);
  }
  vars.insert(vars.end(), env.begin(), env.end());
  std::vector<char*> envp, args;
  // Pointers are taken only once vars is complete, as growing it could move the strings.
  for (std::string& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  // On failure pid stays -1, which SignalProgram and WaitProgram take as never started.
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data()) == 0) p.pid = pid;
  posix_spawn_file_actions_destroy(&actions);
  return p;
}

void SignalProgram(const StartedProgram& program, int signal) {
  if (program.pid > 0) kill(program.pid, signal);
}

RunResult WaitProgram(const StartedProgram& program, int timeoutSeconds) {
  RunResult r;
  if (program.pid <= 0) return r;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  int status = 0;
  // WNOHANG returns 0 while the child still runs, so the deadline is tested about every 10 ms.
  while (waitpid(program.pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(program.pid, SIGKILL);
      waitpid(program.pid, &status, 0);
      r.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (WIFEXITED(status)) {
    r.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    r.signal = WTERMSIG(status);
  }
  r.out = ReadText(program.outPath);
  r.err = ReadText(program.errPath);
  return r;
}

std::string BinDir() {
  // VQ_PROGRAM_DIR puts other programs (the release build's) in place of the build's own.
  if (const char* p = std::getenv("VQ_PROGRAM_DIR"); p && *p) return p;
  const char* d = std::getenv("VQ_BIN_DIR");
  return d ? std::string(d) : std::string("build/bin");
}

std::string SourceDir() {
  const char* d = std::getenv("VQ_SOURCE_DIR");
  return d ? std::string(d) : std::string(".");
}

// A file that can't be opened gives an empty text.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string GameLogText(const std::string& root) {
  std::vector<std::string> names;
  std::error_code ec;
  // The online client's own log grows beside them and is not a daily log.
  for (const auto& e : std::filesystem::directory_iterator(root + "/state/GameLogs", ec))
    if (e.path().filename() != "GatherhallLog.txt") names.push_back(e.path().string());
  // Directory iteration has no promised order. A missing folder leaves the list, and so the log,
  // empty.
  std::sort(names.begin(), names.end());
  std::string log;
  for (const std::string& n : names) log += ReadText(n);
  return log;
}

std::string LauncherScreens(const std::string& log) {
  std::string screens;
  for (std::size_t at = log.find("Launcher: screen "); at != std::string::npos;
       at = log.find("Launcher: screen ", at + 1)) {
    const std::size_t from = at + std::strlen("Launcher: screen ");
    // The name alone: a screen may say more after it ("cinematics level 3").
    const std::size_t end = std::min(log.find('\n', from), log.find(' ', from));
    screens += (screens.empty() ? "" : " ") + log.substr(from, end - from);
  }
  return screens;
}

std::string PastTheMovies(const std::string& script) {
  // Each skip lands well inside its movie on the test clock: the logos run
  // 1 s each and the introduction 3 s.
  std::string out = "at 300 key 27\nat 310 keyup 27\nat 900 key 27\nat 910 keyup 27\n"
                    "at 1300 key 27\nat 1310 keyup 27\n";
  std::istringstream lines(script);
  for (std::string line; std::getline(lines, line);) {
    // "at 200 key 13" becomes "at 1700 key 13"; lines without the prefix pass unchanged. stoul
    // throws if no number follows "at ".
    if (line.rfind("at ", 0) == 0) {
      std::size_t end = 0;
      const unsigned long at = std::stoul(line.substr(3), &end);
      line = "at " + std::to_string(at + kPastTheMoviesMs) + line.substr(3 + end);
    }
    out += line + "\n";
  }
  return out;
}

void WriteText(const std::string& path, const std::string& text) {
  std::filesystem::path p(path);
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

void CopyFile(const std::string& from, const std::string& to) {
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
  // Set explicitly, so a target that already existed also ends with the source's mode.
  std::filesystem::permissions(to, std::filesystem::status(from).permissions());
}

}  // namespace vqtest
