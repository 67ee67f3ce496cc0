/*
 * Runs a procedure on a named thread behind a handle shared by the new thread and its owner. Each
 * side holds one reference, and whichever drops the last deletes the handle. The owner gives up
 * its reference through one successful join or one detach, and must not use the handle afterwards.
 */
#include "Platform/PlatThread.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "Platform/PlatCrash.h"
#include "Platform/PlatEvent.h"
#include "Platform/PlatTime.h"

struct PlatThread {
  PlatThreadProc proc;
  void* arg;
  char name[16];
  PlatEvent ended{true, false};
  std::thread thread;
  std::atomic<bool> detached{false};
  std::atomic<int> refs{2};  // the thread itself and the owner
};

namespace {
void Release(PlatThread* t) {
  // fetch_sub returns the count before the decrement, so 1 marks the last holder.
  if (t->refs.fetch_sub(1) == 1) delete t;
}

void Trampoline(PlatThread* t) {
  if (t->name[0]) pthread_setname_np(pthread_self(), t->name);
  // A stack overflow in this thread must still reach the crash report.
  PlatCrashPrepareThread();
  t->proc(t->arg);
  PlatCrashReleaseThread();
  // The event lives in the handle, so it is set before this thread's reference goes; after Release
  // the handle may be gone.
  t->ended.Set();
  Release(t);
}
}  // namespace

PlatThread* PlatThreadStart(PlatThreadProc proc, void* arg, const char* name) {
  auto* t = new PlatThread;
  t->proc = proc;
  t->arg = arg;
  t->name[0] = 0;
  if (name) {
    // Linux allows 15 characters and a terminator, so longer names are cut.
    std::strncpy(t->name, name, sizeof(t->name) - 1);
    t->name[sizeof(t->name) - 1] = 0;
  }
  try {
    t->thread = std::thread(Trampoline, t);
  } catch (...) {
    // No thread started, so neither reference is in use and the handle is deleted directly.
    delete t;
    return nullptr;
  }
  return t;
}

bool PlatThreadJoin(PlatThread* t, u32 timeoutMs) {
  if (!t) return true;
  // A timeout keeps the owner's reference, so the join can be tried again.
  if (!t->ended.Wait(timeoutMs)) return false;
  if (t->thread.joinable()) t->thread.join();
  Release(t);
  return true;
}

bool PlatThreadHasEnded(const PlatThread* t) { return !t || t->ended.IsSet(); }

void PlatThreadDetach(PlatThread* t) {
  if (!t) return;
  // Destroying a std::thread that is still joinable ends the program, so it is detached before the
  // reference goes.
  if (t->thread.joinable()) t->thread.detach();
  Release(t);
}

u32 PlatThreadCurrentId() { return static_cast<u32>(syscall(SYS_gettid)); }

void PlatSleep(u32 ms) {
  if (PlatTestClockActive()) return PlatTestClockSleep(ms);
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
