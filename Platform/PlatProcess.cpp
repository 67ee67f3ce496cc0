/*
 * Answers questions about the running process from system calls and /proc, and starts and reaps
 * other programs. The name and folder queries fall back to a fixed text when the system gives
 * nothing. The start folder is captured by a static initializer, so later calls of
 * PlatSetCurrentFolder do not move paths resolved against it.
 */
#include "Platform/PlatProcess.h"

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Platform/PlatError.h"

extern char** environ;

std::string PlatGetExecutablePath() {
  char buf[PATH_MAX + 1];
  ssize_t n = readlink("/proc/self/exe", buf, PATH_MAX);
  if (n <= 0) return std::string("./Game");
  // readlink adds no terminator; the array's one extra byte keeps room for it.
  buf[n] = 0;
  return std::string(buf);
}

std::string PlatGetCurrentFolder() {
  char buf[PATH_MAX + 1];
  if (!getcwd(buf, sizeof(buf))) return std::string(".");
  return std::string(buf);
}

namespace {
// Taken before main runs, before any start-up step changes the folder.
const std::string gStartFolder = PlatGetCurrentFolder();
}  // namespace

std::string PlatGetStartFolder() { return gStartFolder; }

std::string PlatPathFromStartFolder(const char* hostPath) {
  if (!hostPath || !*hostPath) return std::string();
  if (hostPath[0] == '/') return hostPath;
  // Started in /srv/a, data/x becomes /srv/a/data/x.
  return gStartFolder + "/" + hostPath;
}

bool PlatSetCurrentFolder(const char* hostPath) {
  if (!hostPath) {
    PlatSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return false;
  }
  if (chdir(hostPath) != 0) {
    PlatSetLastErrorFromErrno();
    return false;
  }
  return true;
}

std::string PlatGetComputerName() {
  char buf[256] = {0};
  // The last byte stays zero, so a name cut to fit is still terminated.
  if (gethostname(buf, sizeof(buf) - 1) != 0 || !buf[0]) return std::string("localhost");
  return std::string(buf);
}

std::string PlatGetUserName() {
  if (const char* u = std::getenv("USER"); u && *u) return u;
  if (passwd* pw = getpwuid(getuid()); pw && pw->pw_name) return pw->pw_name;
  return std::string("user");
}

u32 PlatGetProcessId() { return static_cast<u32>(getpid()); }

bool PlatIsDebuggerPresent() {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return false;
  char line[256];
  bool traced = false;
  while (std::fgets(line, sizeof(line), f)) {
    if (std::strncmp(line, "TracerPid:", 10) == 0) {
      // The tracer's process id, 0 when there is none.
      traced = std::atoi(line + 10) != 0;
      break;
    }
  }
  std::fclose(f);
  return traced;
}

void PlatExitProcess(int code) { std::exit(code); }

// A parent sees only the low 8 bits: 256 gives 0 and -1 gives 255.
void PlatTerminateProcess(int code) { _exit(code & 0xFF); }

PlatNamedEvent* PlatOpenNamedEvent(const char*) {
  PlatSetLastError(PLAT_ERROR_FILE_NOT_FOUND);
  return nullptr;
}

void PlatSetNamedEvent(PlatNamedEvent*) {}

void PlatCloseNamedEvent(PlatNamedEvent*) {}

bool PlatServiceIsInstalled(const char*) {
  PlatSetLastError(PLAT_ERROR_SERVICE_DOES_NOT_EXIST);
  return false;
}

u32 PlatStartProgram(const char* hostPath, const char* const* args, int argCount) {
  if (!hostPath || argCount < 0) {
    PlatSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::vector<char*> argv;
  // By convention the first argument is the program's own path; the list must end with a null
  // pointer.
  argv.push_back(const_cast<char*>(hostPath));
  for (int i = 0; i < argCount; ++i) argv.push_back(const_cast<char*>(args[i]));
  argv.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, hostPath, nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    // posix_spawn returns its error number and need not set errno.
    PlatSetLastError(PlatErrorFromErrno(rc));
    return 0;
  }
  return static_cast<u32>(pid);
}

int PlatWaitProgram(u32 processId) {
  // waitpid reads 0 as any child of the process group, so it is refused here.
  if (processId == 0) {
    PlatSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return -1;
  }
  int status = 0;
  pid_t done;
  do {
    // This also reaps the child, which stays a zombie after its end until then.
    done = waitpid(static_cast<pid_t>(processId), &status, 0);
  } while (done < 0 && errno == EINTR);
  if (done < 0) {
    PlatSetLastError(PlatErrorFromErrno(errno));
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
