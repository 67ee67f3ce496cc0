/*
 * Turns SIGTERM and SIGINT into either a flag to poll or a close for a message loop. Both modes
 * install their handler through Catch, so the later call replaces the earlier one. In the second
 * mode the handler passes the signal number through gPipe to a detached thread, which calls the
 * note and then posts the close.
 */
#include "Platform/PlatStopRequest.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

#include "Platform/PlatWindow.h"
#include "Platform/PlatWindowLocal.h"

namespace {
volatile std::sig_atomic_t gStop = 0;
void OnStop(int) { gStop = 1; }

// The handler only writes to a pipe; a thread of its own posts the close,
// since nothing that takes a lock may run inside a signal handler.
int gPipe[2] = {-1, -1};
volatile std::sig_atomic_t gCloseSignals = 0;
std::atomic<PlatStopNote> gNote{nullptr};

void OnCloseSignal(int signal) {
  if (gCloseSignals != 0) {
    // Catch blocks both signals while the handler runs, so the raised one stays pending and ends
    // the process when the handler returns.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return;
  }
  gCloseSignals = 1;
  const unsigned char byte = static_cast<unsigned char>(signal);
  // write may change errno under the code that the signal interrupted.
  const int saved = errno;
  [[maybe_unused]] const ssize_t put = ::write(gPipe[1], &byte, 1);
  errno = saved;
}

void PostCloseOnSignal() {
  for (;;) {
    unsigned char byte = 0;
    const ssize_t got = ::read(gPipe[0], &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got != 1) return;
    if (PlatStopNote note = gNote.load()) note(byte);
    const PlatHwnd main = platwin::ScriptWindow();
    if (!main || !PlatPostMessage(main, PLAT_WM_CLOSE, 0, 0)) PlatPostQuitMessage(0);
  }
}

void Catch(void (*handler)(int)) {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof(sa));
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sigaddset(&sa.sa_mask, SIGTERM);
  sigaddset(&sa.sa_mask, SIGINT);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
}
}  // namespace

void PlatStopRequestInstall() {
  gStop = 0;
  Catch(OnStop);
}

bool PlatStopRequested() { return gStop != 0; }

void PlatStopRequestPostsClose(PlatStopNote note) {
  gNote = note;
  if (gPipe[0] < 0) {
    // If the pipe fails, the signal handlers stay as they were; a later call reuses the pipe and
    // its thread.
    if (::pipe2(gPipe, O_CLOEXEC) != 0) return;
    std::thread(PostCloseOnSignal).detach();
  }
  gCloseSignals = 0;
  Catch(OnCloseSignal);
}
