// Shared helpers of the test programs: fresh persistent roots, temporary
// folders and running the built programs.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vqtest {

// A fresh temporary folder, removed with everything in it when the object dies.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return m_path; }
  std::string operator/(const std::string& name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

// Points all persistent state (settings, saves, logs, the machine store and the
// install folder) at a fresh temporary folder for the life of the object.
class TempRoot : public TempDir {
 public:
  TempRoot();
  ~TempRoot();
  std::string Install() const { return Path() + "/install"; }

 private:
  std::string m_previousRoot;
  std::string m_previousInstall;
};

struct RunResult {
  int exitCode = -1;   // the exit status, or -1 when killed by a signal
  int signal = 0;      // the signal that ended it, 0 otherwise
  bool timedOut = false;
  std::string out;
  std::string err;
};

// Runs a program (argv[0] is its path) with extra NAME=VALUE environment entries,
// in a working folder (empty: the current one), killing it after timeoutSeconds.
RunResult RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
                     const std::string& cwd = "", int timeoutSeconds = 120);

// A program started without waiting for it (posix_spawn, so tests may start
// several from threads): its standard output and error go to the files.
struct StartedProgram {
  int pid = -1;
  std::string outPath, errPath;
};
StartedProgram StartProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                            const std::string& outPath, const std::string& errPath);
// Waits for it (killing it after timeoutSeconds); out and err are the files' texts.
RunResult WaitProgram(const StartedProgram& program, int timeoutSeconds = 120);
// Sends the signal to a started program; nothing when it never started (its pid
// -1 given to kill() would signal every process of the user).
void SignalProgram(const StartedProgram& program, int signal);

// The folder holding the built programs (build/bin; VQ_PROGRAM_DIR when set).
std::string BinDir();
// The source tree.
std::string SourceDir();

std::string ReadText(const std::string& path);
// The game's daily logs of a root (state/GameLogs), all of them in name order
// (the online client's GatherhallLog.txt is not one of them).
std::string GameLogText(const std::string& root);
void WriteText(const std::string& path, const std::string& text);
bool Exists(const std::string& path);
// Copies a file, keeping its mode (so a copied program can run).
void CopyFile(const std::string& from, const std::string& to);

// A byte that the address sanitizer keeps poisoned (past a heap block's data,
// inside a freed block), for the tests of the heaps' own checks: the guard
// word a write past a block damages, the pattern that marks freed data.
#if defined(__GNUC__) || defined(__clang__)
#define VQTEST_UNCHECKED __attribute__((no_sanitize("address"), noinline))
#else
#define VQTEST_UNCHECKED
#endif
VQTEST_UNCHECKED inline void PokeUnchecked(void* block, std::size_t at, unsigned char value) {
  static_cast<volatile unsigned char*>(block)[at] = value;
}
VQTEST_UNCHECKED inline unsigned char PeekUnchecked(const void* block, std::size_t at) {
  return static_cast<const volatile unsigned char*>(block)[at];
}

}  // namespace vqtest
