// Windows and the message queue. Window handles are small ids; a window is a
// procedure that receives its messages. Message and virtual-key numbers keep
// their Windows values, since handlers branch on them and recordings store them.
//
// Two backends share the queue. The headless one (VQ_HEADLESS=1 in the
// environment, or the test hook) keeps windows as records: messages come from
// PlatPostMessage, PlatPostQuitMessage and the input script, and nothing is
// drawn. The SDL2 backend gives shown windows a real window; SDL runs on the
// thread that made the first one, which pumps SDL's events into the queue
// whenever it looks at the queue, and a post from another thread wakes its
// wait. Windows made by PlatWindowCreate have no picture on either backend.
#pragma once

#include <cstdint>
#include <string>

#include "Platform/PlatTypes.h"

using PlatHwnd = u32;  // 0 is no window
using PlatWParam = std::uintptr_t;
using PlatLParam = std::intptr_t;
using PlatLResult = std::intptr_t;
using PlatWndProc = PlatLResult (*)(PlatHwnd window, u32 message, PlatWParam wparam, PlatLParam lparam);

// The Windows error number for a handle that names no window.
inline constexpr u32 PLAT_ERROR_INVALID_WINDOW_HANDLE = 1400;

// Window messages.
enum : u32 {
  PLAT_WM_NULL = 0x0000,
  PLAT_WM_CREATE = 0x0001,
  PLAT_WM_DESTROY = 0x0002,
  PLAT_WM_MOVE = 0x0003,
  PLAT_WM_SIZE = 0x0005,
  PLAT_WM_ACTIVATE = 0x0006,
  PLAT_WM_SETFOCUS = 0x0007,
  PLAT_WM_KILLFOCUS = 0x0008,
  PLAT_WM_ENABLE = 0x000A,
  PLAT_WM_PAINT = 0x000F,
  PLAT_WM_CLOSE = 0x0010,
  PLAT_WM_QUIT = 0x0012,
  PLAT_WM_ERASEBKGND = 0x0014,
  PLAT_WM_SHOWWINDOW = 0x0018,
  PLAT_WM_ACTIVATEAPP = 0x001C,
  PLAT_WM_SETCURSOR = 0x0020,
  PLAT_WM_NCCREATE = 0x0081,
  PLAT_WM_NCDESTROY = 0x0082,
  PLAT_WM_NCMOUSEMOVE = 0x00A0,
  PLAT_WM_KEYDOWN = 0x0100,
  PLAT_WM_KEYUP = 0x0101,
  PLAT_WM_CHAR = 0x0102,
  PLAT_WM_SYSKEYDOWN = 0x0104,
  PLAT_WM_SYSKEYUP = 0x0105,
  PLAT_WM_SYSCHAR = 0x0106,
  PLAT_WM_COMMAND = 0x0111,
  PLAT_WM_SYSCOMMAND = 0x0112,
  PLAT_WM_TIMER = 0x0113,
  PLAT_WM_MOUSEMOVE = 0x0200,
  PLAT_WM_LBUTTONDOWN = 0x0201,
  PLAT_WM_LBUTTONUP = 0x0202,
  PLAT_WM_LBUTTONDBLCLK = 0x0203,
  PLAT_WM_RBUTTONDOWN = 0x0204,
  PLAT_WM_RBUTTONUP = 0x0205,
  PLAT_WM_RBUTTONDBLCLK = 0x0206,
  PLAT_WM_MBUTTONDOWN = 0x0207,
  PLAT_WM_MBUTTONUP = 0x0208,
  PLAT_WM_MBUTTONDBLCLK = 0x0209,
  PLAT_WM_MOUSEWHEEL = 0x020A,
  PLAT_WM_MOUSELEAVE = 0x02A3,
  PLAT_WM_USER = 0x0400,
};

// Virtual keys. Digits and letters are their ASCII capitals ('0'..'9', 'A'..'Z').
enum : u32 {
  PLAT_VK_LBUTTON = 0x01,
  PLAT_VK_RBUTTON = 0x02,
  PLAT_VK_CANCEL = 0x03,
  PLAT_VK_MBUTTON = 0x04,
  PLAT_VK_BACK = 0x08,
  PLAT_VK_TAB = 0x09,
  PLAT_VK_CLEAR = 0x0C,
  PLAT_VK_RETURN = 0x0D,
  PLAT_VK_SHIFT = 0x10,
  PLAT_VK_CONTROL = 0x11,
  PLAT_VK_MENU = 0x12,  // Alt
  PLAT_VK_PAUSE = 0x13,
  PLAT_VK_CAPITAL = 0x14,
  PLAT_VK_ESCAPE = 0x1B,
  PLAT_VK_SPACE = 0x20,
  PLAT_VK_PRIOR = 0x21,  // Page Up
  PLAT_VK_NEXT = 0x22,   // Page Down
  PLAT_VK_END = 0x23,
  PLAT_VK_HOME = 0x24,
  PLAT_VK_LEFT = 0x25,
  PLAT_VK_UP = 0x26,
  PLAT_VK_RIGHT = 0x27,
  PLAT_VK_DOWN = 0x28,
  PLAT_VK_SELECT = 0x29,
  PLAT_VK_PRINT = 0x2A,
  PLAT_VK_EXECUTE = 0x2B,
  PLAT_VK_SNAPSHOT = 0x2C,  // Print Screen
  PLAT_VK_INSERT = 0x2D,
  PLAT_VK_DELETE = 0x2E,
  PLAT_VK_HELP = 0x2F,
  PLAT_VK_LWIN = 0x5B,
  PLAT_VK_RWIN = 0x5C,
  PLAT_VK_APPS = 0x5D,
  PLAT_VK_NUMPAD0 = 0x60,  // ... PLAT_VK_NUMPAD0 + 9
  PLAT_VK_MULTIPLY = 0x6A,
  PLAT_VK_ADD = 0x6B,
  PLAT_VK_SEPARATOR = 0x6C,
  PLAT_VK_SUBTRACT = 0x6D,
  PLAT_VK_DECIMAL = 0x6E,
  PLAT_VK_DIVIDE = 0x6F,
  PLAT_VK_F1 = 0x70,  // F13 to F24 follow F12
  PLAT_VK_F2 = 0x71,
  PLAT_VK_F3 = 0x72,
  PLAT_VK_F4 = 0x73,
  PLAT_VK_F5 = 0x74,
  PLAT_VK_F6 = 0x75,
  PLAT_VK_F7 = 0x76,
  PLAT_VK_F8 = 0x77,
  PLAT_VK_F9 = 0x78,
  PLAT_VK_F10 = 0x79,
  PLAT_VK_F11 = 0x7A,
  PLAT_VK_F12 = 0x7B,
  PLAT_VK_NUMLOCK = 0x90,
  PLAT_VK_SCROLL = 0x91,
  PLAT_VK_LSHIFT = 0xA0,
  PLAT_VK_RSHIFT = 0xA1,
  PLAT_VK_LCONTROL = 0xA2,
  PLAT_VK_RCONTROL = 0xA3,
  PLAT_VK_LMENU = 0xA4,
  PLAT_VK_RMENU = 0xA5,
  PLAT_VK_OEM_1 = 0xBA,  // ;:
  PLAT_VK_OEM_PLUS = 0xBB,
  PLAT_VK_OEM_COMMA = 0xBC,
  PLAT_VK_OEM_MINUS = 0xBD,
  PLAT_VK_OEM_PERIOD = 0xBE,
  PLAT_VK_OEM_2 = 0xBF,  // /?
  PLAT_VK_OEM_3 = 0xC0,  // `~
  PLAT_VK_OEM_4 = 0xDB,  // [{
  PLAT_VK_OEM_5 = 0xDC,  // \|
  PLAT_VK_OEM_6 = 0xDD,  // ]}
  PLAT_VK_OEM_7 = 0xDE,  // '"
};

struct PlatMsg {
  PlatHwnd window;
  u32 message;
  PlatWParam wparam;
  PlatLParam lparam;
  u32 time;  // tick count when it was posted
};

// Window styles, show commands, placement flags and system commands.
enum : u32 {
  PLAT_WS_OVERLAPPED = 0x00000000,
  PLAT_WS_POPUP = 0x80000000,
  PLAT_WS_CLIPSIBLINGS = 0x04000000,
  PLAT_WS_CLIPCHILDREN = 0x02000000,
  PLAT_WS_CAPTION = 0x00C00000,
  PLAT_WS_SYSMENU = 0x00080000,
  PLAT_WS_THICKFRAME = 0x00040000,
  PLAT_WS_MINIMIZEBOX = 0x00020000,
  PLAT_WS_MAXIMIZEBOX = 0x00010000,
  PLAT_WS_OVERLAPPEDWINDOW = 0x00CF0000,
  PLAT_WS_EX_TOPMOST = 0x00000008,
  PLAT_WS_EX_APPWINDOW = 0x00040000,
};
enum : int {
  PLAT_SW_HIDE = 0,
  PLAT_SW_SHOWNORMAL = 1,
  PLAT_SW_SHOWMINIMIZED = 2,
  PLAT_SW_MAXIMIZE = 3,
  PLAT_SW_SHOW = 5,
  PLAT_SW_MINIMIZE = 6,
  PLAT_SW_RESTORE = 9,
};
enum : u32 {
  PLAT_SWP_NOSIZE = 0x0001,
  PLAT_SWP_NOMOVE = 0x0002,
  PLAT_SWP_NOZORDER = 0x0004,
  PLAT_SWP_NOACTIVATE = 0x0010,
};
enum : u32 {
  PLAT_SC_MINIMIZE = 0xF020,
  PLAT_SC_MAXIMIZE = 0xF030,
  PLAT_SC_CLOSE = 0xF060,
  PLAT_SC_RESTORE = 0xF120,
};
inline constexpr i32 PLAT_CW_USEDEFAULT = static_cast<i32>(0x80000000);
// What PlatFindWindow gives for a window that another process holds.
inline constexpr PlatHwnd PLAT_HWND_OTHER_PROCESS = 0xFFFFFFFFu;

struct PlatRect {
  i32 left, top, right, bottom;
};

// The backend of the whole layer (windows, queue, display and sound device):
// headless when VQ_HEADLESS=1 was in the environment at start, else SDL2.
bool PlatLayerIsHeadless();
// Test hook: picks the backend for windows and devices made after it.
void PlatLayerSetHeadless(bool headless);
// Starts SDL's video (unless headless) and names the driver it chose in
// *driver ("x11", "wayland", ...; "headless" for the headless backend). False
// when there is no display: SDL did not start, or fell back to "offscreen" or
// "dummy" without SDL_VIDEODRIVER asking for it.
bool PlatLayerFindDisplay(std::string* driver);

// Window classes: a name with the procedure, style and icon its windows are
// made with. Registering a name twice fails (last error 1410), as does
// unregistering one that is not registered (1411) or registering without a
// name or procedure (87).
inline constexpr u32 PLAT_ERROR_CLASS_ALREADY_EXISTS = 1410;
inline constexpr u32 PLAT_ERROR_CLASS_DOES_NOT_EXIST = 1411;
enum : u32 {
  PLAT_CS_OWNDC = 0x0020,
};
struct PlatWndClass {
  u32 style;
  PlatWndProc proc;
  void* instance;
  u32 iconId;  // the program's icon resource
  const char* className;
};
bool PlatRegisterClass(const PlatWndClass* wc);
bool PlatUnregisterClass(const char* className);
// The class's record; its className points at the caller's name.
bool PlatGetClassInfo(const char* className, PlatWndClass* out);

// Creates a window that hands its messages to proc; 0 when proc is null
// (last error 87). No message is sent at creation.
PlatHwnd PlatWindowCreate(PlatWndProc proc);
// Sends WM_DESTROY and then WM_NCDESTROY to the window's procedure, after which
// the handle names no window; messages still queued for it are dropped. False
// (last error 1400) for a handle that names no window.
bool PlatWindowDestroy(PlatHwnd window);
bool PlatIsWindow(PlatHwnd window);
// Creates a top-level window of a class with a title, hidden until shown. The
// position and size are of the whole window, frame included (x may be
// PLAT_CW_USEDEFAULT); the client area is what is left inside the frame that
// PlatAdjustWindowRectEx gives for the style. A window with a class name is
// found by PlatFindWindow, also from other processes (a lock file under the
// state folder): while one lives, another process cannot make a window of
// the class (0, last error PLAT_ERROR_ALREADY_EXISTS). The first such window
// receives the scripted input.
PlatHwnd PlatWindowCreateEx(const char* className, const char* title, u32 style, u32 exStyle, i32 x, i32 y,
                            i32 width, i32 height, PlatWndProc proc);
// The window of the class: one of this process, PLAT_HWND_OTHER_PROCESS for
// one that another process holds, or 0.
PlatHwnd PlatFindWindow(const char* className);
// Shows, hides, minimises, maximises or restores; true when it was visible.
bool PlatShowWindow(PlatHwnd window, int command);
bool PlatIsIconic(PlatHwnd window);
bool PlatIsZoomed(PlatHwnd window);
// Moves and sizes the whole window (screen coordinates, frame included).
bool PlatSetWindowPos(PlatHwnd window, i32 x, i32 y, i32 width, i32 height, u32 flags);
bool PlatGetWindowRect(PlatHwnd window, PlatRect* rect);
// The client area: left and top 0, right and bottom its size.
bool PlatGetClientRect(PlatHwnd window, PlatRect* rect);
// Grows a client rectangle to the window rectangle of the style.
bool PlatAdjustWindowRectEx(PlatRect* rect, u32 style, bool menu, u32 exStyle);
// The screen and its usable part (without panels and task bars); for a window,
// the screen it is on.
bool PlatGetDesktopRect(PlatRect* rect);
bool PlatGetWorkArea(PlatRect* rect);
bool PlatGetMonitorRects(PlatHwnd window, PlatRect* monitor, PlatRect* workArea);
// Display-mode changes are not made: the answer is success (0).
i32 PlatChangeDisplaySettings(u32 width, u32 height, u32 bitsPerPixel);
// The system cursor's display count: shown while it is 0 or more. Returns the
// new count.
int PlatShowCursor(bool show);
// Moves the mouse (screen coordinates) within the window under it.
bool PlatSetCursorPos(i32 x, i32 y);
bool PlatGetCursorPos(i32* x, i32* y);
// Asks for one WM_MOUSELEAVE when the mouse next leaves the window.
bool PlatTrackMouseLeave(PlatHwnd window);
// Gives the window the keyboard focus and raises it.
bool PlatSetFocus(PlatHwnd window);
// Replaces the window's procedure; returns the previous one (null when the
// handle names no window).
PlatWndProc PlatWindowSetProc(PlatHwnd window, PlatWndProc proc);

// The system's default handling: WM_CLOSE destroys the window; WM_SYSCOMMAND
// minimises, maximises, restores or closes; everything else answers 0.
PlatLResult PlatDefWindowProc(PlatHwnd window, u32 message, PlatWParam wparam, PlatLParam lparam);
// Calls the window's procedure at once; 0 for a handle that names no window.
PlatLResult PlatSendMessage(PlatHwnd window, u32 message, PlatWParam wparam, PlatLParam lparam);

// Queues a message (any thread may post; window 0 is a message for the thread
// loop itself). False (last error 1400) for a handle that names no window.
bool PlatPostMessage(PlatHwnd window, u32 message, PlatWParam wparam, PlatLParam lparam);
// Asks the loop to end: WM_QUIT with the code as wparam comes out once every
// message posted before it has been taken.
void PlatPostQuitMessage(int exitCode);
// Looks at the next message (WM_QUIT included) without waiting; with remove
// it is taken from the queue. False when none is waiting.
bool PlatPeekMessage(PlatMsg* msg, bool remove);
// Waits for the next message and takes it: false for WM_QUIT, true otherwise.
bool PlatGetMessage(PlatMsg* msg);
// Waits up to timeoutMs for a message to wait in the queue (not taking it);
// true when one does. Under the test clock the main thread's wait moves the
// clock instead of waiting.
bool PlatWaitMessage(u32 timeoutMs);
// Turns key messages into character messages where the backend does (the
// headless backend posts its characters itself); true when it posted one.
bool PlatTranslateMessage(const PlatMsg* msg);
// Hands a message to its window's procedure; 0 for window 0 or a window that
// is gone.
PlatLResult PlatDispatchMessage(const PlatMsg* msg);
// Empties the queue and forgets a pending quit and every window (tests).
void PlatMsgReset();
