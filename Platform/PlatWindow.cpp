// Headless windows and the message queue: one queue for the process, guarded
// by a mutex, so any thread may post while the loop thread waits.
#include "Platform/PlatWindow.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "Platform/PlatError.h"
#include "Platform/PlatTime.h"

namespace {

struct WindowRec {
  PlatWndProc proc = nullptr;
  bool destroying = false;
};

struct MsgState {
  std::mutex mutex;
  std::condition_variable posted;
  std::deque<PlatMsg> queue;
  std::unordered_map<PlatHwnd, WindowRec> windows;
  PlatHwnd nextHandle = 1;
  bool quitPending = false;
  int quitCode = 0;
};

MsgState& State() {
  static MsgState* s = new MsgState;  // outlives every static destructor
  return *s;
}

// The procedure of a live window, or null. The lock is not held while it runs.
PlatWndProc ProcOf(PlatHwnd window) {
  MsgState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = s.windows.find(window);
  return it == s.windows.end() ? nullptr : it->second.proc;
}

// Takes the next message under the lock: posted ones first, then a pending quit.
bool TakeLocked(MsgState& s, PlatMsg* msg, bool remove) {
  if (!s.queue.empty()) {
    *msg = s.queue.front();
    if (remove) s.queue.pop_front();
    return true;
  }
  if (s.quitPending) {
    *msg = PlatMsg{0, PLAT_WM_QUIT, static_cast<PlatWParam>(static_cast<std::intptr_t>(s.quitCode)), 0,
                   PlatGetTickCount()};
    if (remove) s.quitPending = false;
    return true;
  }
  return false;
}

}  // namespace

PlatHwnd PlatWindowCreate(PlatWndProc proc) {
  if (!proc) {
    PlatSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return 0;
  }
  MsgState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  PlatHwnd h = s.nextHandle++;
  if (h == 0) h = s.nextHandle++;
  s.windows[h].proc = proc;
  return h;
}

bool PlatWindowDestroy(PlatHwnd window) {
  MsgState& s = State();
  PlatWndProc proc;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.windows.find(window);
    if (it == s.windows.end() || it->second.destroying) {
      PlatSetLastError(PLAT_ERROR_INVALID_WINDOW_HANDLE);
      return false;
    }
    it->second.destroying = true;
    proc = it->second.proc;
  }
  proc(window, PLAT_WM_DESTROY, 0, 0);
  if (PlatWndProc now = ProcOf(window)) proc = now;
  proc(window, PLAT_WM_NCDESTROY, 0, 0);
  std::lock_guard<std::mutex> lock(s.mutex);
  s.windows.erase(window);
  for (auto it = s.queue.begin(); it != s.queue.end();) it = it->window == window ? s.queue.erase(it) : it + 1;
  return true;
}

bool PlatIsWindow(PlatHwnd window) { return ProcOf(window) != nullptr; }

PlatWndProc PlatWindowSetProc(PlatHwnd window, PlatWndProc proc) {
  MsgState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = s.windows.find(window);
  if (it == s.windows.end() || !proc) {
    PlatSetLastError(it == s.windows.end() ? PLAT_ERROR_INVALID_WINDOW_HANDLE : PLAT_ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  PlatWndProc old = it->second.proc;
  it->second.proc = proc;
  return old;
}

PlatLResult PlatDefWindowProc(PlatHwnd window, u32 message, PlatWParam, PlatLParam) {
  if (message == PLAT_WM_CLOSE) PlatWindowDestroy(window);
  return 0;
}

PlatLResult PlatSendMessage(PlatHwnd window, u32 message, PlatWParam wparam, PlatLParam lparam) {
  PlatWndProc proc = ProcOf(window);
  if (!proc) {
    PlatSetLastError(PLAT_ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return proc(window, message, wparam, lparam);
}

bool PlatPostMessage(PlatHwnd window, u32 message, PlatWParam wparam, PlatLParam lparam) {
  MsgState& s = State();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (window != 0 && s.windows.find(window) == s.windows.end()) {
      PlatSetLastError(PLAT_ERROR_INVALID_WINDOW_HANDLE);
      return false;
    }
    s.queue.push_back(PlatMsg{window, message, wparam, lparam, PlatGetTickCount()});
  }
  s.posted.notify_all();
  return true;
}

void PlatPostQuitMessage(int exitCode) {
  MsgState& s = State();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.quitPending = true;
    s.quitCode = exitCode;
  }
  s.posted.notify_all();
}

bool PlatPeekMessage(PlatMsg* msg, bool remove) {
  if (!msg) {
    PlatSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return false;
  }
  MsgState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return TakeLocked(s, msg, remove);
}

bool PlatGetMessage(PlatMsg* msg) {
  if (!msg) {
    PlatSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return false;
  }
  MsgState& s = State();
  std::unique_lock<std::mutex> lock(s.mutex);
  s.posted.wait(lock, [&] { return !s.queue.empty() || s.quitPending; });
  TakeLocked(s, msg, true);
  return msg->message != PLAT_WM_QUIT;
}

bool PlatTranslateMessage(const PlatMsg*) { return false; }

PlatLResult PlatDispatchMessage(const PlatMsg* msg) {
  if (!msg || msg->window == 0) return 0;
  PlatWndProc proc = ProcOf(msg->window);
  return proc ? proc(msg->window, msg->message, msg->wparam, msg->lparam) : 0;
}

void PlatMsgReset() {
  MsgState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.queue.clear();
  s.windows.clear();
  s.quitPending = false;
  s.quitCode = 0;
}
