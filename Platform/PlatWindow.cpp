// Windows and the message queue: one queue for the process, guarded by a
// mutex, so any thread may post while the loop thread waits. Shown windows of
// the SDL2 backend own an SDL window; the SDL thread pumps SDL's events into
// the queue each time it looks at it.
#include "Platform/PlatWindow.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "Platform/PlatError.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatFolders.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatWindowLocal.h"

namespace {

// The frame of a captioned window where SDL cannot say (the dummy driver,
// the headless backend): a thin border and a caption bar.
constexpr i32 kFrameSide = 3, kFrameTop = 26, kFrameBottom = 3;
// The headless screen.
constexpr PlatRect kHeadlessDesktop{0, 0, 1920, 1080};
// The work area ends 40 rows above the bottom of the screen; the stored rectangle of a window
// placed by default is centred in it.
constexpr PlatRect kHeadlessWorkArea{0, 0, 1920, 1040};

// One window, kept by handle in MsgState::windows and used under its mutex. PlatWindowCreate fills
// in proc alone; PlatWindowCreateEx goes on to set shown, the style, the rectangle and the SDL
// window. sdl and lockFd are plain handles that no destructor frees, so CloseWindowResources must
// run before a record is erased.
struct WindowRec {
  PlatWndProc proc = nullptr;
  // Set before PLAT_WM_DESTROY goes out, so a procedure that destroys its window again while
  // handling it gets an error instead of a second round.
  bool destroying = false;
  bool shown = false;  // made by PlatWindowCreateEx
  bool visible = false;
  bool iconic = false;
  bool zoomed = false;
  // A request for one report: PlatTrackMouseLeave sets it and TakeMouseLeaveWish clears it.
  bool leaveWish = false;
  bool layerMaximise = false;  // the next maximise SDL reports is the layer's own
  std::string className;
  u32 style = 0;
  PlatRect rect{};  // headless: the window rectangle
  SDL_Window* sdl = nullptr;
  int lockFd = -1;
  u32 frameW = 0, frameH = 0;  // the frame last shown in it (0: none yet)
  std::thread::id maker;       // the thread that made it
};

// The state the threads share. The mutex is not recursive, so neither a window procedure nor a
// function that takes the lock itself may be called with it held. Functions with Locked in their
// name expect the caller to hold it.
struct MsgState {
  std::mutex mutex;
  std::condition_variable posted;
  std::deque<PlatMsg> queue;
  std::unordered_map<PlatHwnd, WindowRec> windows;
  PlatHwnd nextHandle = 1;
  PlatHwnd scriptWindow = 0;
  // The quit is a flag and not a queued message, which lets TakeLocked hold it back until the
  // queue is empty. A second quit before then just replaces the code.
  bool quitPending = false;
  int quitCode = 0;
  // At 0 the cursor shows; one hide makes it -1, which hides it until a show brings it back to 0.
  int cursorCount = 0;
  i32 cursorX = 0, cursorY = 0;
  std::unordered_map<std::string, PlatWndClass> classes;
};

MsgState& State() {
  static MsgState* s = new MsgState;  // outlives every static destructor
  return *s;
}

// The value must be exactly 1: an unset variable, 0 or true leaves the SDL2 backend on.
// PlatLayerSetHeadless can change the choice later.
std::atomic<bool> gHeadless{[] {
  const char* v = std::getenv("VQ_HEADLESS");
  return v && std::strcmp(v, "1") == 0;
}()};

// SDL video, started once by the first shown window of the SDL2 backend.
std::atomic<bool> gSdlUp{false};
std::thread::id gSdlThread;
u32 gWakeEvent = 0;
std::string gVideoDriver;

// The thread that starts video here becomes the SDL thread, the one that polls and waits for SDL's
// events. After a failure gSdlUp stays false, so the next call tries again.
bool StartSdl() {
  if (gSdlUp) return true;
  // The hints go in before SDL_InitSubSystem so that they hold from the start. This one keeps SDL
  // from putting in its own handlers for SIGINT and SIGTERM; the one for the last window keeps its
  // closing from turning into a quit event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // The frames come as finished pictures: the window system's own surface
  // shows them; a renderer behind it (a software OpenGL, where no graphics
  // card is) would cost more than drawing them did.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    PlatSetLastError(PLAT_ERROR_NOT_SUPPORTED);
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  gVideoDriver = driver ? driver : "";
  gWakeEvent = SDL_RegisterEvents(1);
  gSdlThread = std::this_thread::get_id();
  SDL_StartTextInput();
  // Set last: a thread that sees gSdlUp true can then rely on gSdlThread and gWakeEvent having
  // their values.
  gSdlUp = true;
  return true;
}

bool OnSdlThread() { return gSdlUp && std::this_thread::get_id() == gSdlThread; }

// Wakes the SDL thread's wait from any other thread.
void WakeSdl() {
  // The event stays in SDL's queue until it is read, so a wake sent just before the SDL thread
  // starts to wait still ends that wait.
  if (!gSdlUp || OnSdlThread()) return;
  SDL_Event e{};
  e.type = gWakeEvent;
  SDL_PushEvent(&e);
}

void HandleSdlEvent(const SDL_Event& e) {
  // The wake event carries nothing. Its arrival is enough, because WaitUntil then goes round and
  // looks at the message queue.
  if (e.type == gWakeEvent) return;
  platinput::TranslateSdl(e);
}

// Moves SDL's waiting events and the due scripted events into the queue.
void Pump() {
  // Scripted events are delivered on whichever thread pumps, while SDL's own are polled on the SDL
  // thread alone.
  platinput::ScriptDeliverDue(PlatMonotonicMs());
  if (!OnSdlThread()) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleSdlEvent(e);
}

// The procedure of a live window, or null. The lock is not held while it runs.
PlatWndProc ProcOf(PlatHwnd window) {
  // The pointer is copied out under the lock, so the caller can run the procedure with the lock
  // free and the procedure can post, create or destroy in turn.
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
  // The exit code passes through intptr_t so that a negative one is sign-extended: -1 reads back
  // from wparam as -1. A peek without remove leaves the flag set, and the same quit is found
  // again.
  if (s.quitPending) {
    *msg = PlatMsg{0, PLAT_WM_QUIT, static_cast<PlatWParam>(static_cast<std::intptr_t>(s.quitCode)), 0,
                   PlatGetTickCount()};
    if (remove) s.quitPending = false;
    return true;
  }
  return false;
}

bool WaitingLocked(MsgState& s) { return !s.queue.empty() || s.quitPending; }

// Waits until a message waits or the layer clock reaches deadline (UINT64_MAX:
// no deadline). Under the test clock the main thread moves the clock to the
// next scripted event or the deadline instead of waiting.
bool WaitUntil(u64 deadline) {
  // Each round pumps first, because that is what brings SDL's events and due scripted ones into
  // the queue, then looks, and sleeps last. Waking up proves nothing by itself, so the loop checks
  // again. A deadline that has already passed still gets one pump and one look.
  MsgState& s = State();
  for (;;) {
    Pump();
    {
      std::lock_guard<std::mutex> lock(s.mutex);
      if (WaitingLocked(s)) return true;
    }
    u64 now = PlatMonotonicMs();
    if (now >= deadline) return false;
    u64 next = platinput::ScriptNextTime();
    // The sleep ends at the deadline or the next scripted event, whichever is earlier. With now
    // 1000, deadline 1500 and an event due at 1200, until is 1200 and slice 200; the next round
    // delivers the event and looks again.
    u64 until = next < deadline ? next : deadline;
    // When until is UINT64_MAX there is no time to move the clock to, so the main thread really
    // waits, even under the test clock.
    if (PlatTestClockIsMainThread() && until != UINT64_MAX) {
      PlatTestClockAdvanceTo(until);
      continue;
    }
    // Without a deadline only a message ends the wait: a post from another
    // thread wakes it.
    u64 slice = until == UINT64_MAX ? 0 : until - now;
    // SDL takes the timeout as an int. A longer wait is cut to 2147483647 ms and the loop carries
    // on with the rest.
    if (slice > 0x7FFFFFFF) slice = 0x7FFFFFFF;
    // The SDL thread must sleep inside SDL, or window input would not wake it; posts reach it
    // there through WakeSdl. Other threads sleep on the condition variable, which posts notify.
    if (OnSdlThread()) {
      SDL_Event e;
      int got = until == UINT64_MAX ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, static_cast<int>(slice));
      // The wait has already taken this event off SDL's queue, so it would be lost if it were not
      // handled here.
      if (got) HandleSdlEvent(e);
    } else {
      std::unique_lock<std::mutex> lock(s.mutex);
      if (until == UINT64_MAX) {
        // The predicate is tested under the lock before sleeping, so a message posted after the
        // check above is not missed.
        s.posted.wait(lock, [&] { return WaitingLocked(s); });
      } else {
        s.posted.wait_for(lock, std::chrono::milliseconds(slice), [&] { return WaitingLocked(s); });
      }
    }
  }
}

std::string LockPathOf(const std::string& className) {
  std::string name;
  // Characters other than letters and digits become underscores, so a class name cannot add a
  // directory to the path: Main/Wnd gives window-Main_Wnd.lock. The cast is needed because isalnum
  // is undefined for negative char values.
  for (char c : className) name += (std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
  return PlatGetFolder(PLAT_FOLDER_STATE) + "/window-" + name + ".lock";
}

// Takes the class's lock file, held while a window of the class lives; -1
// when it cannot be made (the window goes on without it) or, with *elsewhere
// set, when another process holds it.
int TakeClassLock(const std::string& className, bool* elsewhere) {
  *elsewhere = false;
  std::string path = LockPathOf(className);
  PlatMakeDirs(PlatGetFolder(PLAT_FOLDER_STATE).c_str());
  // Without O_CLOEXEC a program started from this process could inherit the descriptor and keep
  // the lock held after this process has ended.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  // LOCK_NB makes a held lock fail at once instead of blocking. EWOULDBLOCK is the one error that
  // means somebody holds it, and errno is read before close can change it.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    *elsewhere = errno == EWOULDBLOCK;
    ::close(fd);
    return -1;
  }
  return fd;
}

// True when a window of this process already holds the class's lock.
bool ClassLockedHereLocked(MsgState& s, const std::string& className) {
  // flock ties a lock to the open file and not to the process. A second open of the file here
  // would clash with the process's own lock and look like another process, so callers ask this
  // first.
  for (auto& [h, w] : s.windows)
    if (w.lockFd >= 0 && w.className == className) return true;
  return false;
}

// Tests the lock by trying to take it and gives it back at once if that works. The file is not
// created here; one that cannot be opened counts as not held.
bool ClassHeldElsewhere(const std::string& className) {
  int fd = ::open(LockPathOf(className).c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  if (!held) ::flock(fd, LOCK_UN);
  ::close(fd);
  return held;
}

// All bits of PLAT_WS_CAPTION must be set for a caption. A style without PLAT_WS_POPUP has a frame
// even with no caption bits, so style 0 is framed.
bool Framed(u32 style) { return (style & PLAT_WS_CAPTION) == PLAT_WS_CAPTION || !(style & PLAT_WS_POPUP); }

// The frame around the client area: SDL's border sizes when it knows them.
void FrameOf(u32 style, SDL_Window* like, i32* left, i32* top, i32* right, i32* bottom) {
  *left = *top = *right = *bottom = 0;
  if (!Framed(style)) return;
  *left = *right = kFrameSide;
  *top = kFrameTop;
  *bottom = kFrameBottom;
  int t = 0, l = 0, b = 0, r = 0;
  // SDL's order is top, left, bottom, right. Four zeros are taken as not known, and the constants
  // set above stay.
  if (like && SDL_GetWindowBordersSize(like, &t, &l, &b, &r) == 0 && (t || l || b || r)) {
    *left = l;
    *top = t;
    *right = r;
    *bottom = b;
  }
}

// Any SDL window, for its border sizes.
SDL_Window* AnySdlWindowLocked(MsgState& s) {
  // A window that is yet to be made has no borders to measure, so those of an existing one stand
  // in for them.
  for (auto& [h, w] : s.windows)
    if (w.sdl) return w.sdl;
  return nullptr;
}

// Windows from PlatWindowCreate are refused just like unknown handles, since they have no style,
// size or show state. The pointer may be used only while the lock is held, because another thread
// can erase the record afterwards.
WindowRec* ShownLocked(MsgState& s, PlatHwnd window) {
  auto it = s.windows.find(window);
  if (it == s.windows.end() || !it->second.shown) {
    PlatSetLastError(PLAT_ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return &it->second;
}

// Closing the descriptor also gives up the class's lock. Both fields are reset, so a second call
// does nothing.
void CloseWindowResources(WindowRec& w) {
  if (w.sdl) SDL_DestroyWindow(w.sdl);
  w.sdl = nullptr;
  if (w.lockFd >= 0) ::close(w.lockFd);
  w.lockFd = -1;
}

}  // namespace

bool PlatLayerIsHeadless() { return gHeadless.load(); }

// Asking has a side effect: unless the layer is headless, it starts SDL video, and the calling
// thread becomes the SDL thread if there was none.
bool PlatLayerFindDisplay(std::string* driver) {
  if (driver) driver->clear();
  if (PlatLayerIsHeadless()) {
    if (driver) *driver = "headless";
    return true;
  }
  if (!StartSdl()) return false;
  if (driver) *driver = gVideoDriver;
  // SDL falls back to drivers that show nothing when it finds no display;
  // they count only when asked for.
  if (gVideoDriver != "offscreen" && gVideoDriver != "dummy") return true;
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (!asked) return false;
  std::string list = asked;
  // Goes through the comma-separated list and compares whole entries. For "x11,dummy" the entries
  // start at 0 and 4; at then becomes 10, past the length of 9, and the loop ends.
  for (std::size_t at = 0; at <= list.size();) {
    std::size_t end = list.find(',', at);
    if (end == std::string::npos) end = list.size();
    if (list.compare(at, end - at, gVideoDriver) == 0) return true;
    at = end + 1;
  }
  return false;
}
// Existing windows keep the backend they were made with, as shown by their sdl pointer. The flag
// decides for windows made afterwards and for the display rectangles.
void PlatLayerSetHeadless(bool headless) { gHeadless = headless; }

namespace platwin {

SDL_Window* SdlWindowOf(PlatHwnd window) {
  MsgState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = s.windows.find(window);
  return it == s.windows.end() ? nullptr : it->second.sdl;
}

// SDL's events name a window by its ID, so the records are searched for it. 0 means that no window
// here has that ID.
PlatHwnd WindowOfSdlId(u32 sdlId) {
  MsgState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  for (auto& [h, w] : s.windows)
    if (w.sdl && SDL_GetWindowID(w.sdl) == sdlId) return h;
  return 0;
}

bool IsSdlThread() { return OnSdlThread(); }

// The SDL thread passes for any handle, even an unknown one. Another thread passes only for a
// window that it made itself and that has an SDL window.
bool IsDrawThreadOf(PlatHwnd window) {
  if (OnSdlThread()) return true;
  MsgState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = s.windows.find(window);
  return it != s.windows.end() && it->second.sdl && it->second.maker == std::this_thread::get_id();
}

PlatHwnd ScriptWindow() {
  MsgState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.scriptWindow;
}

// Answers true once for each wish and clears it, so the window has to call PlatTrackMouseLeave
// again to hear of the next leave.
bool TakeMouseLeaveWish(PlatHwnd window) {
  MsgState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = s.windows.find(window);
  if (it == s.windows.end() || !it->second.leaveWish) return false;
  it->second.leaveWish = false;
  return true;
}

// Tells the layer's own maximise from one that came from elsewhere, such as the title bar. The
// first was marked by PlatShowWindow: the mark is used up, zoomed is set and the answer is false.
// The second is undone with SDL_RestoreWindow and answered with true, and zoomed stays as it was.
bool MaximiseSeen(PlatHwnd window) {
  MsgState& s = State();
  std::unique_lock<std::mutex> lock(s.mutex);
  auto it = s.windows.find(window);
  if (it == s.windows.end()) return false;
  if (it->second.layerMaximise) {
    it->second.layerMaximise = false;
    it->second.zoomed = true;
    return false;
  }
  SDL_Window* sdl = it->second.sdl;
  lock.unlock();
  if (sdl) SDL_RestoreWindow(sdl);
  return true;
}

void SetIconic(PlatHwnd window, bool iconic) {
  MsgState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = s.windows.find(window);
  if (it != s.windows.end()) it->second.iconic = iconic;
}

// This size is what WindowToFrame and FrameToWindow scale by. Until a nonzero one has been noted
// for a window, they leave its coordinates alone.
void NoteFrameSize(SDL_Window* sdl, u32 width, u32 height) {
  if (!sdl) return;
  MsgState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  for (auto& [h, w] : s.windows)
    if (w.sdl == sdl) {
      w.frameW = width;
      w.frameH = height;
    }
}

namespace {

// The window's size and its frame's, when both are known.
bool Sizes(PlatHwnd window, int* ww, int* wh, int* fw, int* fh) {
  SDL_Window* sdl = nullptr;
  {
    MsgState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.windows.find(window);
    if (it == s.windows.end() || !it->second.sdl || !it->second.frameW || !it->second.frameH) return false;
    sdl = it->second.sdl;
    *fw = static_cast<int>(it->second.frameW);
    *fh = static_cast<int>(it->second.frameH);
  }
  SDL_GetWindowSize(sdl, ww, wh);
  return *ww > 0 && *wh > 0;
}

// Keeps a result within 0 to n - 1: with n 640, -3 gives 0 and 640 gives 639.
i32 Clamp(i64 v, int n) { return static_cast<i32>(v < 0 ? 0 : v > n - 1 ? n - 1 : v); }

}  // namespace

// Scales a point in the window to a pixel of the frame shown in it. In a window 1280 wide with a
// frame of 640, x 1279 becomes 639. The product is made in 64 bits so that it cannot overflow, and
// points outside the window land on the frame's edge.
void WindowToFrame(PlatHwnd window, i32* x, i32* y) {
  int ww, wh, fw, fh;
  if (!Sizes(window, &ww, &wh, &fw, &fh) || (ww == fw && wh == fh)) return;
  *x = Clamp(static_cast<i64>(*x) * fw / ww, fw);
  *y = Clamp(static_cast<i64>(*y) * fh / wh, fh);
}

// Aims at the middle of the frame's pixel, hence 2x + 1 over twice the size. With a frame of 640
// in a window 1280 wide, x 10 becomes 21 * 1280 / 1280 = 21, and WindowToFrame turns 21 back into
// 10. The result is not clamped.
void FrameToWindow(PlatHwnd window, i32* x, i32* y) {
  int ww, wh, fw, fh;
  if (!Sizes(window, &ww, &wh, &fw, &fh) || (ww == fw && wh == fh)) return;
  *x = static_cast<i32>((2 * static_cast<i64>(*x) + 1) * ww / (2 * fw));
  *y = static_cast<i32>((2 * static_cast<i64>(*y) + 1) * wh / (2 * fh));
}

}  // namespace platwin

bool PlatRegisterClass(const PlatWndClass* wc) {
  if (!wc || !wc->proc || !wc->className || !*wc->className) {
    PlatSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return false;
  }
  MsgState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  // emplace leaves an existing entry alone, so a second registration of a name fails and the first
  // one stays in force.
  if (!s.classes.emplace(wc->className, *wc).second) {
    PlatSetLastError(PLAT_ERROR_CLASS_ALREADY_EXISTS);
    return false;
  }
  return true;
}

bool PlatUnregisterClass(const char* className) {
  MsgState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Windows that exist are not touched: each record holds its own procedure and does not refer to
  // the class table.
  if (!className || s.classes.erase(className) == 0) {
    PlatSetLastError(PLAT_ERROR_CLASS_DOES_NOT_EXIST);
    return false;
  }
  return true;
}

bool PlatGetClassInfo(const char* className, PlatWndClass* out) {
  MsgState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = className ? s.classes.find(className) : s.classes.end();
  if (it == s.classes.end()) {
    PlatSetLastError(PLAT_ERROR_CLASS_DOES_NOT_EXIST);
    return false;
  }
  // The stored struct still has the name pointer given at registration, so the answer gets the
  // asker's own pointer in its place. With out null the call just tells whether the class exists.
  if (out) {
    *out = it->second;
    out->className = className;
  }
  return true;
}

PlatHwnd PlatWindowCreate(PlatWndProc proc) {
  if (!proc) {
    PlatSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return 0;
  }
  MsgState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  PlatHwnd h = s.nextHandle++;
  // 0 means no window and PLAT_HWND_OTHER_PROCESS is PlatFindWindow's mark for a window elsewhere,
  // so neither may become a real handle.
  if (h == 0 || h == PLAT_HWND_OTHER_PROCESS) h = s.nextHandle++;
  s.windows[h].proc = proc;
  return h;
}

// width and height are the outer size, frame included. The class's lock comes first, then the SDL
// window, then the record, and a failure on the way closes the lock's descriptor again. An SDL
// window starts hidden and appears with PlatShowWindow.
PlatHwnd PlatWindowCreateEx(const char* className, const char* title, u32 style, u32 exStyle, i32 x, i32 y, i32 width,
                            i32 height, PlatWndProc proc) {
  if (!proc || width <= 0 || height <= 0) {
    PlatSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string cls = className ? className : "";
  MsgState& s = State();
  int lockFd = -1;
  // The class's lock is taken here and kept, so that of two processes
  // starting at once only one gets its window.
  bool lockedHere;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    lockedHere = ClassLockedHereLocked(s, cls);
  }
  // A window without a class name takes no lock, and neither does one whose class is already
  // locked by a window of this process.
  if (!cls.empty() && !lockedHere) {
    bool elsewhere = false;
    lockFd = TakeClassLock(cls, &elsewhere);
    if (elsewhere) {
      PlatSetLastError(PLAT_ERROR_ALREADY_EXISTS);
      return 0;
    }
  }
  SDL_Window* sdl = nullptr;
  if (!PlatLayerIsHeadless()) {
    if (!StartSdl()) {
      if (lockFd >= 0) ::close(lockFd);
      return 0;
    }
    SDL_Window* like;
    {
      std::lock_guard<std::mutex> lock(s.mutex);
      like = AnySdlWindowLocked(s);
    }
    i32 l, t, r, b;
    FrameOf(style, like, &l, &t, &r, &b);
    // SDL sizes a window by its client area, so the frame is taken off: 800 by 600 with the
    // fallback frame gives 794 by 571. Sizes smaller than the frame end up as 1.
    i32 cw = width - l - r, ch = height - t - b;
    if (cw < 1) cw = 1;
    if (ch < 1) ch = 1;
    // PLAT_CW_USEDEFAULT in x centres the window both ways and y is then ignored. Otherwise SDL
    // wants the corner of the client area, which lies inside the frame by l and t.
    int sx = x == PLAT_CW_USEDEFAULT ? SDL_WINDOWPOS_CENTERED : x + l;
    int sy = x == PLAT_CW_USEDEFAULT ? SDL_WINDOWPOS_CENTERED : y + t;
    u32 flags = SDL_WINDOW_HIDDEN | (Framed(style) ? 0u : static_cast<u32>(SDL_WINDOW_BORDERLESS));
    if (exStyle & PLAT_WS_EX_OPENGL) {
      // SDL_CreateWindow chooses the pixel format from the OpenGL attributes, so they have to be
      // set before it.
      platgl::SetContextAttributes();
      flags |= SDL_WINDOW_OPENGL;
    }
    sdl = SDL_CreateWindow(title ? title : "", sx, sy, cw, ch, flags);
    if (!sdl) {
      if (lockFd >= 0) ::close(lockFd);
      PlatSetLastError(PLAT_ERROR_NOT_SUPPORTED);
      return 0;
    }
  }
  // PlatWindowCreate locks the mutex itself, so it has to be called outside the locked blocks.
  PlatHwnd h = PlatWindowCreate(proc);
  bool first;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    WindowRec& w = s.windows[h];
    w.shown = true;
    w.className = cls;
    w.style = style;
    w.sdl = sdl;
    w.maker = std::this_thread::get_id();
    w.lockFd = lockFd;
    // A default position is centred in the headless work area: 800 by 600 goes to x (1920 - 800) /
    // 2 = 560 and y (1040 - 600) / 2 = 220.
    i32 wx = x == PLAT_CW_USEDEFAULT ? (kHeadlessWorkArea.right - width) / 2 : x;
    i32 wy = x == PLAT_CW_USEDEFAULT ? (kHeadlessWorkArea.bottom - height) / 2 : y;
    w.rect = PlatRect{wx, wy, wx + width, wy + height};
    // The first shown window becomes the script's target. Later ones leave that alone until it is
    // destroyed, which sets scriptWindow back to 0.
    first = s.scriptWindow == 0;
    if (first) s.scriptWindow = h;
  }
  if (first) {
    // These calls run with the state lock released, and the script is loaded before it is started
    // against the present time.
    platdisplay::ReadSettings();
    PlatInputLoadScriptFromEnvironment();
    platinput::ScriptStart(h, PlatMonotonicMs());
  }
  return h;
}

PlatHwnd PlatFindWindow(const char* className) {
  if (!className || !*className) return 0;
  MsgState& s = State();
  {
    // Windows of this process are searched before the lock file is tried, because a lock held here
    // would also make that test say held.
    std::lock_guard<std::mutex> lock(s.mutex);
    for (auto& [h, w] : s.windows)
      if (w.shown && !w.destroying && w.className == className) return h;
  }
  return ClassHeldElsewhere(className) ? PLAT_HWND_OTHER_PROCESS : 0;
}

// Sends PLAT_WM_DESTROY and PLAT_WM_NCDESTROY in that order while the record still exists, so the
// procedure can use the handle in both. The SDL window, the record and the queued messages go
// afterwards.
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
  // The procedure may have been replaced while it handled PLAT_WM_DESTROY, so the last message
  // goes to the present one. If the record has gone, the earlier one is used.
  if (PlatWndProc now = ProcOf(window)) proc = now;
  proc(window, PLAT_WM_NCDESTROY, 0, 0);
  std::lock_guard<std::mutex> lock(s.mutex);
  // Looked up afresh, since the procedure ran without the lock and the record may have been
  // removed meanwhile.
  auto it = s.windows.find(window);
  if (it != s.windows.end()) {
    // Another window of the class here keeps the class's lock.
    WindowRec& gone = it->second;
    for (auto& [h, w] : s.windows) {
      if (gone.lockFd < 0) break;
      if (h != window && w.shown && w.lockFd < 0 && w.className == gone.className) {
        // The open descriptor itself changes hands, so the lock is held without a break and no
        // other process can take it in between.
        w.lockFd = gone.lockFd;
        gone.lockFd = -1;
      }
    }
    CloseWindowResources(gone);
    s.windows.erase(it);
  }
  if (s.scriptWindow == window) s.scriptWindow = 0;
  // Drops what is still queued for the window. erase returns the next position, so the iterator
  // moves on in either case.
  for (auto q = s.queue.begin(); q != s.queue.end();) q = q->window == window ? s.queue.erase(q) : q + 1;
  return true;
}

// A window being destroyed still counts until its record is erased.
bool PlatIsWindow(PlatHwnd window) { return ProcOf(window) != nullptr; }

PlatWndProc PlatWindowSetProc(PlatHwnd window, PlatWndProc proc) {
  MsgState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = s.windows.find(window);
  // A null procedure is refused because ProcOf uses null to say that there is no such window.
  if (it == s.windows.end() || !proc) {
    PlatSetLastError(it == s.windows.end() ? PLAT_ERROR_INVALID_WINDOW_HANDLE : PLAT_ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  PlatWndProc old = it->second.proc;
  it->second.proc = proc;
  return old;
}

// Returns whether the window was visible before, not whether the call worked; a bad handle also
// gives false. The flags change under the lock first, and SDL is called after it is released.
bool PlatShowWindow(PlatHwnd window, int command) {
  MsgState& s = State();
  std::unique_lock<std::mutex> lock(s.mutex);
  WindowRec* w = ShownLocked(s, window);
  if (!w) return false;
  bool was = w->visible;
  SDL_Window* sdl = w->sdl;
  switch (command) {
    case PLAT_SW_HIDE:
      w->visible = false;
      break;
    case PLAT_SW_SHOWMINIMIZED:
    case PLAT_SW_MINIMIZE:
      w->visible = true;
      w->iconic = true;
      break;
    case PLAT_SW_MAXIMIZE:
      w->visible = true;
      w->iconic = false;
      w->zoomed = true;
      // Marks the maximise as the layer's own before SDL is asked for it, so that MaximiseSeen
      // does not undo it. Without an SDL window no such report would come to use the mark up.
      w->layerMaximise = sdl != nullptr;
      break;
    case PLAT_SW_RESTORE:
    case PLAT_SW_SHOWNORMAL:
      w->visible = true;
      w->iconic = false;
      w->zoomed = false;
      break;
    // Other commands show the window and leave iconic and zoomed as they are.
    default:
      w->visible = true;
      break;
  }
  lock.unlock();
  if (sdl) {
    switch (command) {
      case PLAT_SW_HIDE:
        SDL_HideWindow(sdl);
        break;
      case PLAT_SW_SHOWMINIMIZED:
      case PLAT_SW_MINIMIZE:
        SDL_ShowWindow(sdl);
        SDL_MinimizeWindow(sdl);
        break;
      case PLAT_SW_MAXIMIZE:
        SDL_ShowWindow(sdl);
        SDL_MaximizeWindow(sdl);
        break;
      case PLAT_SW_RESTORE:
      case PLAT_SW_SHOWNORMAL:
        SDL_ShowWindow(sdl);
        SDL_RestoreWindow(sdl);
        break;
      default:
        SDL_ShowWindow(sdl);
        break;
    }
  }
  return was;
}

bool PlatIsIconic(PlatHwnd window) {
  MsgState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  WindowRec* w = ShownLocked(s, window);
  return w && w->iconic;
}

bool PlatIsZoomed(PlatHwnd window) {
  MsgState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  WindowRec* w = ShownLocked(s, window);
  return w && w->zoomed;
}

bool PlatGetWindowRect(PlatHwnd window, PlatRect* rect) {
  if (!rect) {
    PlatSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return false;
  }
  MsgState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  WindowRec* w = ShownLocked(s, window);
  if (!w) return false;
  if (!w->sdl) {
    *rect = w->rect;
    return true;
  }
  int x, y, cw, ch;
  // SDL gives the client area's place and size, and the frame is added around it. A client of 794
  // by 571 at 103, 126 with the fallback frame gives 100, 100, 900, 700.
  SDL_GetWindowPosition(w->sdl, &x, &y);
  SDL_GetWindowSize(w->sdl, &cw, &ch);
  i32 l, t, r, b;
  FrameOf(w->style, w->sdl, &l, &t, &r, &b);
  *rect = PlatRect{x - l, y - t, x + cw + r, y + ch + b};
  return true;
}

bool PlatGetClientRect(PlatHwnd window, PlatRect* rect) {
  if (!rect) {
    PlatSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return false;
  }
  MsgState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  WindowRec* w = ShownLocked(s, window);
  if (!w) return false;
  if (w->sdl) {
    int cw, ch;
    SDL_GetWindowSize(w->sdl, &cw, &ch);
    *rect = PlatRect{0, 0, cw, ch};
    return true;
  }
  i32 l, t, r, b;
  FrameOf(w->style, nullptr, &l, &t, &r, &b);
  *rect = PlatRect{0, 0, w->rect.right - w->rect.left - l - r, w->rect.bottom - w->rect.top - t - b};
  // A window smaller than its frame has an empty client area, not a negative one.
  if (rect->right < 0) rect->right = 0;
  if (rect->bottom < 0) rect->bottom = 0;
  return true;
}

bool PlatSetWindowPos(PlatHwnd window, i32 x, i32 y, i32 width, i32 height, u32 flags) {
  MsgState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  WindowRec* w = ShownLocked(s, window);
  if (!w) return false;
  // Checked before anything changes, so a call with a bad size does not move the window either.
  if (!(flags & PLAT_SWP_NOSIZE) && (width <= 0 || height <= 0)) {
    PlatSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return false;
  }
  i32 l, t, r, b;
  FrameOf(w->style, w->sdl, &l, &t, &r, &b);
  if (!(flags & PLAT_SWP_NOMOVE)) {
    // A move keeps the old width and height. It comes before the resize, which counts from the new
    // left and top.
    w->rect = PlatRect{x, y, x + w->rect.right - w->rect.left, y + w->rect.bottom - w->rect.top};
    if (w->sdl) SDL_SetWindowPosition(w->sdl, x + l, y + t);
  }
  if (!(flags & PLAT_SWP_NOSIZE)) {
    w->rect.right = w->rect.left + width;
    w->rect.bottom = w->rect.top + height;
    i32 cw = width - l - r, ch = height - t - b;
    if (w->sdl) SDL_SetWindowSize(w->sdl, cw > 0 ? cw : 1, ch > 0 ? ch : 1);
  }
  return true;
}

bool PlatAdjustWindowRectEx(PlatRect* rect, u32 style, bool, u32) {
  if (!rect) {
    PlatSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return false;
  }
  MsgState& s = State();
  SDL_Window* like;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    like = AnySdlWindowLocked(s);
  }
  i32 l, t, r, b;
  FrameOf(style, like, &l, &t, &r, &b);
  // Grows a client rectangle to the outer one: 0, 0, 640, 480 with the fallback frame becomes -3,
  // -26, 643, 483.
  rect->left -= l;
  rect->top -= t;
  rect->right += r;
  rect->bottom += b;
  return true;
}

namespace {
// Either rectangle may be null if it is not wanted. When SDL video cannot start, the headless
// screen is given instead of an error.
bool DisplayRects(int display, PlatRect* monitor, PlatRect* work) {
  // The screen is SDL's once video runs, also before the first window.
  if (PlatLayerIsHeadless() || !StartSdl()) {
    if (monitor) *monitor = kHeadlessDesktop;
    if (work) *work = kHeadlessWorkArea;
    return true;
  }
  SDL_Rect m{}, u{};
  if (SDL_GetDisplayBounds(display, &m) != 0) return false;
  // Where SDL cannot tell the usable part, the whole display counts as work area.
  if (SDL_GetDisplayUsableBounds(display, &u) != 0) u = m;
  if (monitor) *monitor = PlatRect{m.x, m.y, m.x + m.w, m.y + m.h};
  if (work) *work = PlatRect{u.x, u.y, u.x + u.w, u.y + u.h};
  return true;
}
}  // namespace

bool PlatGetDesktopRect(PlatRect* rect) { return rect && DisplayRects(0, rect, nullptr); }
bool PlatGetWorkArea(PlatRect* rect) { return rect && DisplayRects(0, nullptr, rect); }

bool PlatGetMonitorRects(PlatHwnd window, PlatRect* monitor, PlatRect* workArea) {
  SDL_Window* sdl = platwin::SdlWindowOf(window);
  // Windows without an SDL window, unknown handles and a failed lookup all fall back to display 0.
  int display = sdl ? SDL_GetWindowDisplayIndex(sdl) : 0;
  return DisplayRects(display < 0 ? 0 : display, monitor, workArea);
}

i32 PlatChangeDisplaySettings(u32, u32, u32) { return 0; }

int PlatShowCursor(bool show) {
  MsgState& s = State();
  int count;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    count = show ? ++s.cursorCount : --s.cursorCount;
  }
  // The count changes on any thread, but SDL's cursor is switched only from the SDL thread.
  if (OnSdlThread()) SDL_ShowCursor(count >= 0 ? SDL_ENABLE : SDL_DISABLE);
  return count;
}

bool PlatSetCursorPos(i32 x, i32 y) {
  MsgState& s = State();
  SDL_Window* sdl = nullptr;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.cursorX = x;
    s.cursorY = y;
    auto it = s.windows.find(s.scriptWindow);
    if (it != s.windows.end()) sdl = it->second.sdl;
  }
  if (sdl && OnSdlThread()) {
    // SDL_WarpMouseInWindow wants a point relative to the client area: with the window at 100, 50,
    // the point 110, 70 becomes 10, 20 before it is scaled to the window.
    int wx, wy;
    SDL_GetWindowPosition(sdl, &wx, &wy);
    // The program's point is a pixel of the frame drawn in the window.
    i32 px = x - wx, py = y - wy;
    platwin::FrameToWindow(s.scriptWindow, &px, &py);
    SDL_WarpMouseInWindow(sdl, px, py);
  }
  return true;
}

bool PlatGetCursorPos(i32* x, i32* y) {
  MsgState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (x) *x = s.cursorX;
  if (y) *y = s.cursorY;
  return true;
}

bool PlatTrackMouseLeave(PlatHwnd window) {
  MsgState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  WindowRec* w = ShownLocked(s, window);
  if (!w) return false;
  w->leaveWish = true;
  return true;
}

bool PlatSetFocus(PlatHwnd window) {
  SDL_Window* sdl = platwin::SdlWindowOf(window);
  if (sdl && OnSdlThread()) SDL_RaiseWindow(sdl);
  // Tells whether the handle is live, not whether the window was raised.
  return PlatIsWindow(window);
}

PlatLResult PlatDefWindowProc(PlatHwnd window, u32 message, PlatWParam wparam, PlatLParam) {
  // This is where an unhandled close request destroys the window; a procedure that keeps
  // PLAT_WM_CLOSE to itself stays open.
  if (message == PLAT_WM_CLOSE) PlatWindowDestroy(window);
  if (message == PLAT_WM_SYSCOMMAND) {
    // The low four bits of a system command are reserved for the system's own use, so they are
    // masked off: 0xF032 compares as 0xF030.
    switch (static_cast<u32>(wparam) & 0xFFF0u) {
      case PLAT_SC_MAXIMIZE:
        PlatShowWindow(window, PLAT_SW_MAXIMIZE);
        break;
      case PLAT_SC_MINIMIZE:
        PlatShowWindow(window, PLAT_SW_MINIMIZE);
        break;
      case PLAT_SC_RESTORE:
        PlatShowWindow(window, PLAT_SW_RESTORE);
        break;
      case PLAT_SC_CLOSE:
        // Posted and not destroyed here, so that the window's own procedure sees PLAT_WM_CLOSE and
        // can refuse.
        PlatPostMessage(window, PLAT_WM_CLOSE, 0, 0);
        break;
      default:
        break;
    }
  }
  return 0;
}

// Runs the procedure at once on the calling thread, past the queue. A result of 0 can come from
// the procedure or from a dead handle; the latter also sets the last error.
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
    // Window 0 is allowed: such a message belongs to no window and is left to the loop, as
    // PlatDispatchMessage ignores it.
    if (window != 0 && s.windows.find(window) == s.windows.end()) {
      PlatSetLastError(PLAT_ERROR_INVALID_WINDOW_HANDLE);
      return false;
    }
    s.queue.push_back(PlatMsg{window, message, wparam, lparam, PlatGetTickCount()});
  }
  s.posted.notify_all();
  // The condition variable does not reach an SDL thread asleep inside SDL, so it is woken
  // separately, after the message is in the queue.
  WakeSdl();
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
  WakeSdl();
}

bool PlatPeekMessage(PlatMsg* msg, bool remove) {
  if (!msg) {
    PlatSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return false;
  }
  Pump();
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
  for (;;) {
    // The lock is free between the wait and the taking, so another thread may get the message
    // first; the loop then waits again.
    WaitUntil(UINT64_MAX);
    std::lock_guard<std::mutex> lock(s.mutex);
    if (TakeLocked(s, msg, true)) break;
  }
  return msg->message != PLAT_WM_QUIT;
}

bool PlatWaitMessage(u32 timeoutMs) {
  // A timeout of 250 at time 5000 gives deadline 5250, and 0 makes a single look. The message
  // found is left in the queue.
  u64 deadline = timeoutMs == PLAT_INFINITE ? UINT64_MAX : PlatMonotonicMs() + timeoutMs;
  return WaitUntil(deadline);
}

bool PlatTranslateMessage(const PlatMsg* msg) {
  // Windows makes characters of these keys, on either backend alike; the
  // typed text brings the others.
  if (!msg || msg->message != PLAT_WM_KEYDOWN) return false;
  const u32 vk = static_cast<u32>(msg->wparam);
  if (vk != PLAT_VK_BACK && vk != PLAT_VK_TAB && vk != PLAT_VK_RETURN && vk != PLAT_VK_ESCAPE) return false;
  const u32 code = vk;
  MsgState& s = State();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    // Put at the front so that the character follows its key press at once, ahead of messages
    // already queued. It keeps the key's window and lparam.
    s.queue.push_front(PlatMsg{msg->window, PLAT_WM_CHAR, code, msg->lparam, PlatGetTickCount()});
  }
  return true;
}

PlatLResult PlatDispatchMessage(const PlatMsg* msg) {
  if (!msg || msg->window == 0) return 0;
  // The window may have been destroyed since the message was taken; it is then dropped with result
  // 0.
  PlatWndProc proc = ProcOf(msg->window);
  return proc ? proc(msg->window, msg->message, msg->wparam, msg->lparam) : 0;
}

void PlatMsgReset() {
  MsgState& s = State();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    // Resources are closed before the records are cleared, as clearing frees neither SDL windows
    // nor lock files. No destroy messages are sent. nextHandle is not reset, so an old handle does
    // not match a window made later.
    for (auto& [h, w] : s.windows) CloseWindowResources(w);
    s.queue.clear();
    s.windows.clear();
    s.scriptWindow = 0;
    s.quitPending = false;
    s.quitCode = 0;
    s.cursorCount = 0;
    s.classes.clear();
  }
  if (OnSdlThread()) {
    SDL_Event e;
    // Events still waiting in SDL may belong to the windows just destroyed, so they are read and
    // thrown away.
    while (SDL_PollEvent(&e)) {
    }
  }
  platinput::ResetState();
  PlatInputSetScript({});
}
