// Input translation and the input script. Both backends pack their messages
// here, so a key or a click means the same on either; the SDL2 backend first
// turns SDL's events into the same calls.
#include "Platform/PlatInput.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "Platform/PlatFile.h"
#include "Platform/PlatProcess.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatWindowLocal.h"

namespace {

// Keyboard, mouse and text input become Windows-style messages posted to a window, with key,
// button and pointer state kept in atomics beside them. SDL events enter through TranslateSdl,
// which looks keys up in one table, turns window points into frame pixels and calls the Post
// functions; key and button calls update the shared state before packing a message, so its flags
// agree with that state. A script is parsed into timed events held in one mutex-guarded object,
// and ScriptDeliverDue releases them once ScriptStart has given a window and a start time. Deliver
// then either pushes them into SDL's queue, to come back through TranslateSdl, or calls the Post
// functions directly.
struct KeyRow {
  int scancode;  // SDL_Scancode
  // Not unique in the table: both Shift rows carry the plain PLAT_VK_SHIFT, and SidedKey works out
  // the side later from scan and extended.
  u32 vk;
  u32 scan;  // set-1 scan code
  // Separates keys that share a scan code: 0x1C is the main Return without it and the keypad's
  // Enter with it. It ends up as bit 24 of a key message's lParam.
  bool extended;
};

// Keys by position, US layout. The first row of a virtual key is the one the
// script presses.
const KeyRow kKeys[] = {
    {SDL_SCANCODE_A, 'A', 0x1E, false},
    {SDL_SCANCODE_B, 'B', 0x30, false},
    {SDL_SCANCODE_C, 'C', 0x2E, false},
    {SDL_SCANCODE_D, 'D', 0x20, false},
    {SDL_SCANCODE_E, 'E', 0x12, false},
    {SDL_SCANCODE_F, 'F', 0x21, false},
    {SDL_SCANCODE_G, 'G', 0x22, false},
    {SDL_SCANCODE_H, 'H', 0x23, false},
    {SDL_SCANCODE_I, 'I', 0x17, false},
    {SDL_SCANCODE_J, 'J', 0x24, false},
    {SDL_SCANCODE_K, 'K', 0x25, false},
    {SDL_SCANCODE_L, 'L', 0x26, false},
    {SDL_SCANCODE_M, 'M', 0x32, false},
    {SDL_SCANCODE_N, 'N', 0x31, false},
    {SDL_SCANCODE_O, 'O', 0x18, false},
    {SDL_SCANCODE_P, 'P', 0x19, false},
    {SDL_SCANCODE_Q, 'Q', 0x10, false},
    {SDL_SCANCODE_R, 'R', 0x13, false},
    {SDL_SCANCODE_S, 'S', 0x1F, false},
    {SDL_SCANCODE_T, 'T', 0x14, false},
    {SDL_SCANCODE_U, 'U', 0x16, false},
    {SDL_SCANCODE_V, 'V', 0x2F, false},
    {SDL_SCANCODE_W, 'W', 0x11, false},
    {SDL_SCANCODE_X, 'X', 0x2D, false},
    {SDL_SCANCODE_Y, 'Y', 0x15, false},
    {SDL_SCANCODE_Z, 'Z', 0x2C, false},
    {SDL_SCANCODE_1, '1', 0x02, false},
    {SDL_SCANCODE_2, '2', 0x03, false},
    {SDL_SCANCODE_3, '3', 0x04, false},
    {SDL_SCANCODE_4, '4', 0x05, false},
    {SDL_SCANCODE_5, '5', 0x06, false},
    {SDL_SCANCODE_6, '6', 0x07, false},
    {SDL_SCANCODE_7, '7', 0x08, false},
    {SDL_SCANCODE_8, '8', 0x09, false},
    {SDL_SCANCODE_9, '9', 0x0A, false},
    {SDL_SCANCODE_0, '0', 0x0B, false},
    {SDL_SCANCODE_RETURN, PLAT_VK_RETURN, 0x1C, false},
    {SDL_SCANCODE_ESCAPE, PLAT_VK_ESCAPE, 0x01, false},
    {SDL_SCANCODE_BACKSPACE, PLAT_VK_BACK, 0x0E, false},
    {SDL_SCANCODE_TAB, PLAT_VK_TAB, 0x0F, false},
    {SDL_SCANCODE_SPACE, PLAT_VK_SPACE, 0x39, false},
    {SDL_SCANCODE_MINUS, PLAT_VK_OEM_MINUS, 0x0C, false},
    {SDL_SCANCODE_EQUALS, PLAT_VK_OEM_PLUS, 0x0D, false},
    {SDL_SCANCODE_LEFTBRACKET, PLAT_VK_OEM_4, 0x1A, false},
    {SDL_SCANCODE_RIGHTBRACKET, PLAT_VK_OEM_6, 0x1B, false},
    {SDL_SCANCODE_BACKSLASH, PLAT_VK_OEM_5, 0x2B, false},
    {SDL_SCANCODE_SEMICOLON, PLAT_VK_OEM_1, 0x27, false},
    {SDL_SCANCODE_APOSTROPHE, PLAT_VK_OEM_7, 0x28, false},
    {SDL_SCANCODE_GRAVE, PLAT_VK_OEM_3, 0x29, false},
    {SDL_SCANCODE_COMMA, PLAT_VK_OEM_COMMA, 0x33, false},
    {SDL_SCANCODE_PERIOD, PLAT_VK_OEM_PERIOD, 0x34, false},
    {SDL_SCANCODE_SLASH, PLAT_VK_OEM_2, 0x35, false},
    {SDL_SCANCODE_CAPSLOCK, PLAT_VK_CAPITAL, 0x3A, false},
    {SDL_SCANCODE_F1, PLAT_VK_F1, 0x3B, false},
    {SDL_SCANCODE_F2, PLAT_VK_F2, 0x3C, false},
    {SDL_SCANCODE_F3, PLAT_VK_F3, 0x3D, false},
    {SDL_SCANCODE_F4, PLAT_VK_F4, 0x3E, false},
    {SDL_SCANCODE_F5, PLAT_VK_F5, 0x3F, false},
    {SDL_SCANCODE_F6, PLAT_VK_F6, 0x40, false},
    {SDL_SCANCODE_F7, PLAT_VK_F7, 0x41, false},
    {SDL_SCANCODE_F8, PLAT_VK_F8, 0x42, false},
    {SDL_SCANCODE_F9, PLAT_VK_F9, 0x43, false},
    {SDL_SCANCODE_F10, PLAT_VK_F10, 0x44, false},
    {SDL_SCANCODE_F11, PLAT_VK_F11, 0x57, false},
    {SDL_SCANCODE_F12, PLAT_VK_F12, 0x58, false},
    {SDL_SCANCODE_PRINTSCREEN, PLAT_VK_SNAPSHOT, 0x37, true},
    {SDL_SCANCODE_SCROLLLOCK, PLAT_VK_SCROLL, 0x46, false},
    {SDL_SCANCODE_PAUSE, PLAT_VK_PAUSE, 0x45, false},
    {SDL_SCANCODE_INSERT, PLAT_VK_INSERT, 0x52, true},
    {SDL_SCANCODE_HOME, PLAT_VK_HOME, 0x47, true},
    {SDL_SCANCODE_PAGEUP, PLAT_VK_PRIOR, 0x49, true},
    {SDL_SCANCODE_DELETE, PLAT_VK_DELETE, 0x53, true},
    {SDL_SCANCODE_END, PLAT_VK_END, 0x4F, true},
    {SDL_SCANCODE_PAGEDOWN, PLAT_VK_NEXT, 0x51, true},
    {SDL_SCANCODE_RIGHT, PLAT_VK_RIGHT, 0x4D, true},
    {SDL_SCANCODE_LEFT, PLAT_VK_LEFT, 0x4B, true},
    {SDL_SCANCODE_DOWN, PLAT_VK_DOWN, 0x50, true},
    {SDL_SCANCODE_UP, PLAT_VK_UP, 0x48, true},
    {SDL_SCANCODE_NUMLOCKCLEAR, PLAT_VK_NUMLOCK, 0x45, true},
    {SDL_SCANCODE_KP_DIVIDE, PLAT_VK_DIVIDE, 0x35, true},
    {SDL_SCANCODE_KP_MULTIPLY, PLAT_VK_MULTIPLY, 0x37, false},
    {SDL_SCANCODE_KP_MINUS, PLAT_VK_SUBTRACT, 0x4A, false},
    {SDL_SCANCODE_KP_PLUS, PLAT_VK_ADD, 0x4E, false},
    {SDL_SCANCODE_KP_ENTER, PLAT_VK_RETURN, 0x1C, true},
    {SDL_SCANCODE_KP_1, PLAT_VK_NUMPAD0 + 1, 0x4F, false},
    {SDL_SCANCODE_KP_2, PLAT_VK_NUMPAD0 + 2, 0x50, false},
    {SDL_SCANCODE_KP_3, PLAT_VK_NUMPAD0 + 3, 0x51, false},
    {SDL_SCANCODE_KP_4, PLAT_VK_NUMPAD0 + 4, 0x4B, false},
    {SDL_SCANCODE_KP_5, PLAT_VK_NUMPAD0 + 5, 0x4C, false},
    {SDL_SCANCODE_KP_6, PLAT_VK_NUMPAD0 + 6, 0x4D, false},
    {SDL_SCANCODE_KP_7, PLAT_VK_NUMPAD0 + 7, 0x47, false},
    {SDL_SCANCODE_KP_8, PLAT_VK_NUMPAD0 + 8, 0x48, false},
    {SDL_SCANCODE_KP_9, PLAT_VK_NUMPAD0 + 9, 0x49, false},
    {SDL_SCANCODE_KP_0, PLAT_VK_NUMPAD0, 0x52, false},
    {SDL_SCANCODE_KP_PERIOD, PLAT_VK_DECIMAL, 0x53, false},
    {SDL_SCANCODE_APPLICATION, PLAT_VK_APPS, 0x5D, true},
    {SDL_SCANCODE_LCTRL, PLAT_VK_CONTROL, 0x1D, false},
    {SDL_SCANCODE_LSHIFT, PLAT_VK_SHIFT, 0x2A, false},
    {SDL_SCANCODE_LALT, PLAT_VK_MENU, 0x38, false},
    {SDL_SCANCODE_LGUI, PLAT_VK_LWIN, 0x5B, true},
    {SDL_SCANCODE_RCTRL, PLAT_VK_CONTROL, 0x1D, true},
    {SDL_SCANCODE_RSHIFT, PLAT_VK_SHIFT, 0x36, false},
    {SDL_SCANCODE_RALT, PLAT_VK_MENU, 0x38, true},
    {SDL_SCANCODE_RGUI, PLAT_VK_RWIN, 0x5C, true},
};

// Scancodes are unique in the table, so the order of rows does not matter here. Null for a key
// without a row, which TranslateSdl then ignores.
const KeyRow* RowOfScancode(int scancode) {
  for (const KeyRow& r : kKeys)
    if (r.scancode == scancode) return &r;
  return nullptr;
}

// Row order matters here: PLAT_VK_RETURN finds the main Return, not the keypad's Enter, and
// PLAT_VK_CONTROL finds the left key. Sided keys such as PLAT_VK_LSHIFT have no row and give null.
const KeyRow* RowOfKey(u32 vk) {
  for (const KeyRow& r : kKeys)
    if (r.vk == vk) return &r;
  return nullptr;
}

// Windows-1252 bytes 0x80-0x9F; 0 where the code page leaves a byte unused.
const u16 kHigh1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                           0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Key and button state: bit 7 down, bit 0 toggled by each press. Read by any
// thread, written by the thread that translates input.
std::atomic<u8> gKeys[256];
std::atomic<u32> gButtons{0};  // MK_LBUTTON, MK_RBUTTON, MK_MBUTTON
// The last pointer position, in frame pixels. Button and wheel messages take their position from
// here, so it has to be set before they are posted.
std::atomic<i32> gMouseX{0}, gMouseY{0};

// The mask keeps the index inside the 256 entries for whatever value a caller passes.
bool Down(u32 vk) { return (gKeys[vk & 0xFF].load() & 0x80) != 0; }

void SetKey(u32 vk, bool down) {
  u8 v = gKeys[vk & 0xFF].load();
  // Only a change from up to down flips the toggle, so auto-repeat leaves it alone. Starting from
  // 0, press, release, press, release gives 0x81, 0x01, 0x80, 0x00.
  if (down && !(v & 0x80)) v ^= 1;
  v = static_cast<u8>(down ? (v | 0x80) : (v & 0x7F));
  gKeys[vk & 0xFF] = v;
}

// The sided key of a plain one, from its scan code and extended bit.
u32 SidedKey(u32 vk, u32 scan, bool extended) {
  switch (vk) {
    case PLAT_VK_SHIFT:
      // The right Shift is known by its scan code 0x36, because neither Shift row is marked
      // extended; Control and Alt share one scan code per pair and differ in the extended bit.
      return scan == 0x36 ? PLAT_VK_RSHIFT : PLAT_VK_LSHIFT;
    case PLAT_VK_CONTROL:
      return extended ? PLAT_VK_RCONTROL : PLAT_VK_LCONTROL;
    case PLAT_VK_MENU:
      return extended ? PLAT_VK_RMENU : PLAT_VK_LMENU;
    default:
      // Zero means the key has no left and right form, and UpdateKeyState then sets the plain key
      // alone.
      return 0;
  }
}

// Keeps the plain Shift, Control and Alt entries in step with their sided ones. The sided key is
// stored first, then the plain key is derived from both sides.
void UpdateKeyState(u32 vk, u32 scan, bool extended, bool down) {
  u32 sided = SidedKey(vk, scan, extended);
  if (!sided) {
    SetKey(vk, down);
    return;
  }
  SetKey(sided, down);
  u32 left = vk == PLAT_VK_SHIFT ? PLAT_VK_LSHIFT : vk == PLAT_VK_CONTROL ? PLAT_VK_LCONTROL : PLAT_VK_LMENU;
  // The plain key stays down while either side is held: with both Shifts down, releasing the left
  // one leaves PLAT_VK_SHIFT down until the right one goes up too. This relies on the right key's
  // code following the left one's, as it does in Windows' numbering.
  SetKey(vk, Down(left) || Down(left + 1));
}

// The wParam of mouse messages: held buttons plus Shift and Control. It reads the state at the
// time of the call, so callers change that state first.
PlatWParam MouseKeys() {
  u32 k = gButtons.load();
  if (Down(PLAT_VK_SHIFT)) k |= PLAT_MK_SHIFT;
  if (Down(PLAT_VK_CONTROL)) k |= PLAT_MK_CONTROL;
  return k;
}

// x goes in the low 16 bits and y in the high 16. The masks keep a negative x from spilling into
// y: x = -1, y = 2 gives 0x0002FFFF.
PlatLParam PackPoint(i32 x, i32 y) {
  return static_cast<PlatLParam>((static_cast<u32>(x) & 0xFFFFu) | ((static_cast<u32>(y) & 0xFFFFu) << 16));
}

struct ScriptPointer {
  i32 x, y;
};

// The script, its clock start and where it stands.
struct Script {
  // Guards the fields below. It is released before hooks or Deliver run.
  std::mutex mutex;
  std::vector<PlatInputEvent> events;
  // Index of the first event not yet taken; equal to events.size() when the script has run out.
  std::size_t next = 0;
  PlatHwnd window = 0;
  // Event times count from here: with start at 5000, an event with atMs 200 is due at 5200.
  u64 start = 0;
  // Until ScriptStart sets this, ScriptNextTime reports no event and ScriptDeliverDue delivers
  // none.
  bool started = false;
  // Set once a script was installed by a call or the environment was looked at, so the environment
  // is read at most once and does not replace a script set earlier.
  bool loaded = false;
  // Turns an aim event's two numbers into a position; when it is null or returns false the event
  // is dropped.
  PlatInputAimHook aim = nullptr;
  PlatInputPickHook pick = nullptr;
  PlatInputGroundHook ground = nullptr;
  // Told of an event after Deliver has handled it. An aim arrives here as the move it became; pick
  // and ground events do not arrive.
  PlatInputDeliveryHook delivered = nullptr;
  // Where the script's moves put the pointer; before the first, the layer's.
  bool moved = false;
  ScriptPointer pointer{0, 0};
};

// Allocated once and never deleted, so the mutex and events stay usable while other static objects
// are being destroyed at exit.
Script& TheScript() {
  static Script* s = new Script;
  return *s;
}

// A scripted event through the backend's own road: pushed as an SDL event for
// an SDL window, packed at once for a headless one. Only the SDL events' reader
// sets the layer's pointer, keys and text; pointer is where the script's
// moves put it last.
void Deliver(PlatHwnd window, const PlatInputEvent& e, ScriptPointer pointer) {
  SDL_Window* sdl = platwin::SdlWindowOf(window);
  if (!sdl) {
    switch (e.kind) {
      case PLAT_INPUT_KEY:
      case PLAT_INPUT_KEYUP: {
        const KeyRow* r = RowOfKey(static_cast<u32>(e.a));
        // No repeat flag is passed, but PostKey still sees a key that is already down, so a second
        // "key" without a "keyup" is marked as held before.
        if (r) platinput::PostKey(window, r->vk, r->scan, r->extended, e.kind == PLAT_INPUT_KEY, false);
        break;
      }
      case PLAT_INPUT_CHAR:
        platinput::PostChar(window, static_cast<u8>(e.a));
        break;
      case PLAT_INPUT_TEXT:
        // A character for which the current mapping has no byte gives 0 and is dropped.
        if (u8 c = PlatInputCharToByte(static_cast<u32>(e.a))) platinput::PostChar(window, c);
        break;
      case PLAT_INPUT_MOVE:
        platinput::PostMouseMove(window, e.a, e.b);
        break;
      case PLAT_INPUT_LDOWN:
      case PLAT_INPUT_LUP:
        platinput::PostButton(window, 0, e.kind == PLAT_INPUT_LDOWN);
        break;
      case PLAT_INPUT_RDOWN:
      case PLAT_INPUT_RUP:
        platinput::PostButton(window, 1, e.kind == PLAT_INPUT_RDOWN);
        break;
      case PLAT_INPUT_WHEEL:
        // This route calls PostWheel itself, so notches are scaled here. The SDL route below
        // passes plain notches and TranslateSdl scales them.
        platinput::PostWheel(window, e.a * PLAT_WHEEL_DELTA);
        break;
      case PLAT_INPUT_CLOSE:
        PlatPostMessage(window, PLAT_WM_CLOSE, 0, 0);
        break;
      case PLAT_INPUT_ACTIVATE:
        PlatPostMessage(window, PLAT_WM_ACTIVATEAPP, e.a ? 1 : 0, 0);
        break;
      case PLAT_INPUT_AIM:   // resolved into a move before delivery
      case PLAT_INPUT_PICK:  // the pick hook's, never delivered
      case PLAT_INPUT_GROUND:  // the ground hook's, never delivered
        break;
    }
    return;
  }
  SDL_Event ev{};
  u32 id = SDL_GetWindowID(sdl);
  switch (e.kind) {
    case PLAT_INPUT_KEY:
    case PLAT_INPUT_KEYUP: {
      ev.type = e.kind == PLAT_INPUT_KEY ? SDL_KEYDOWN : SDL_KEYUP;
      ev.key.windowID = id;
      ev.key.state = e.kind == PLAT_INPUT_KEY ? SDL_PRESSED : SDL_RELEASED;
      // A key without a row becomes SDL_SCANCODE_UNKNOWN, which TranslateSdl finds no row for and
      // so ignores. The parser refuses such keys, but events given to PlatInputSetScript are not
      // checked.
      ev.key.keysym.scancode = static_cast<SDL_Scancode>(platinput::ScancodeOfKey(static_cast<u32>(e.a)));
      ev.key.keysym.sym = SDL_GetKeyFromScancode(ev.key.keysym.scancode);
      break;
    }
    case PLAT_INPUT_CHAR:
    case PLAT_INPUT_TEXT: {
      ev.type = SDL_TEXTINPUT;
      ev.text.windowID = id;
      // SDL carries text as UTF-8, so a Windows-1252 byte is turned into its code point first:
      // 0x80 becomes U+20AC.
      u32 cp = e.kind == PLAT_INPUT_TEXT ? static_cast<u32>(e.a) : PlatInputUnicodeOf1252(static_cast<u8>(e.a));
      char* t = ev.text.text;
      // Encodes one code point in one to three bytes; U+20AC becomes E2 82 AC. Three are enough
      // for parsed scripts, since ParseText accepts no longer sequence and the code page table
      // stays below U+FFFF.
      if (cp < 0x80) {
        t[0] = static_cast<char>(cp);
      } else if (cp < 0x800) {
        t[0] = static_cast<char>(0xC0 | (cp >> 6));
        t[1] = static_cast<char>(0x80 | (cp & 0x3F));
      } else {
        t[0] = static_cast<char>(0xE0 | (cp >> 12));
        t[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        t[2] = static_cast<char>(0x80 | (cp & 0x3F));
      }
      break;
    }
    case PLAT_INPUT_MOVE: {
      // A script names frame pixels; SDL carries window points.
      i32 x = e.a, y = e.b;
      platwin::FrameToWindow(window, &x, &y);
      ev.type = SDL_MOUSEMOTION;
      ev.motion.windowID = id;
      ev.motion.x = x;
      ev.motion.y = y;
      break;
    }
    case PLAT_INPUT_LDOWN:
    case PLAT_INPUT_LUP:
    case PLAT_INPUT_RDOWN:
    case PLAT_INPUT_RUP: {
      bool down = e.kind == PLAT_INPUT_LDOWN || e.kind == PLAT_INPUT_RDOWN;
      ev.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      ev.button.windowID = id;
      ev.button.button = e.kind == PLAT_INPUT_LDOWN || e.kind == PLAT_INPUT_LUP ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT;
      ev.button.state = down ? SDL_PRESSED : SDL_RELEASED;
      ev.button.clicks = 1;
      // Where the script last put the pointer: its motion may still wait in
      // SDL's queue, ahead of this press.
      i32 x = pointer.x, y = pointer.y;
      // Frame pixels to window points, as for a move; TranslateSdl applies the opposite conversion
      // when the event is read back.
      platwin::FrameToWindow(window, &x, &y);
      ev.button.x = x;
      ev.button.y = y;
      break;
    }
    case PLAT_INPUT_WHEEL:
      ev.type = SDL_MOUSEWHEEL;
      ev.wheel.windowID = id;
      ev.wheel.y = e.a;
      ev.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
      break;
    case PLAT_INPUT_CLOSE:
      ev.type = SDL_WINDOWEVENT;
      ev.window.windowID = id;
      ev.window.event = SDL_WINDOWEVENT_CLOSE;
      break;
    case PLAT_INPUT_ACTIVATE:
      ev.type = SDL_WINDOWEVENT;
      ev.window.windowID = id;
      ev.window.event = e.a ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
      break;
    case PLAT_INPUT_AIM:
    case PLAT_INPUT_PICK:
    case PLAT_INPUT_GROUND:
      return;
  }
  // Only queued here: the message is posted, and key and pointer state change, when the event is
  // later read and passed to TranslateSdl.
  SDL_PushEvent(&ev);
}

// Reads a decimal number of at most 9 digits with an optional minus sign.
bool Number(const char*& p, const char* end, i64* out) {
  while (p < end && (*p == ' ' || *p == '\t')) ++p;
  // The sign must touch the digits, and a minus alone fails below because no digit follows it.
  bool neg = p < end && *p == '-';
  if (neg) ++p;
  const char* first = p;
  i64 v = 0;
  while (p < end && *p >= '0' && *p <= '9' && p - first < 10) v = v * 10 + (*p++ - '0');
  // The loop takes up to ten digits so that a tenth can be seen and refused: 999999999 passes,
  // 1234567890 does not. A number must also end at a blank or the end of the line, so "12x" fails.
  if (p == first || p - first > 9 || (p < end && *p != ' ' && *p != '\t')) return false;
  *out = neg ? -v : v;
  return true;
}

// Takes the next run of characters up to a blank and moves p past it. False, with out left empty,
// when nothing but blanks remain.
bool Word(const char*& p, const char* end, std::string* out) {
  while (p < end && (*p == ' ' || *p == '\t')) ++p;
  const char* first = p;
  while (p < end && *p != ' ' && *p != '\t') ++p;
  out->assign(first, p);
  return !out->empty();
}

// Also skips a carriage return, unlike Word and Number. p is a copy, so the caller's position does
// not move.
bool AtEnd(const char* p, const char* end) {
  while (p < end && (*p == ' ' || *p == '\t' || *p == '\r')) ++p;
  return p == end;
}

// One line; false and why when it is not an event.
// "TEXT" in UTF-8 (\" and \\ escaped): one event a character.
bool ParseText(const char* p, const char* end, u32 at, std::vector<PlatInputEvent>* out, const char** why) {
  while (p < end && (*p == ' ' || *p == '\t')) ++p;
  if (p == end || *p != '"') return *why = "expected a quoted text", false;
  ++p;
  // Collected apart and appended only when the whole text is good, so a failing line adds nothing
  // to out.
  std::vector<PlatInputEvent> events;
  for (;;) {
    if (p >= end) return *why = "the text has no closing quote", false;
    u32 c = static_cast<unsigned char>(*p);
    if (c == '"') break;
    if (c == '\\') {
      if (p + 1 >= end || (p[1] != '"' && p[1] != '\\')) return *why = "bad escape in the text", false;
      // The escaped character is stored as it stands, and stepping over both bytes keeps an
      // escaped quote from ending the text.
      events.push_back(PlatInputEvent{at, PLAT_INPUT_TEXT, static_cast<i32>(p[1]), 0});
      p += 2;
      continue;
    }
    // Length from the lead byte: 0xC3 gives 2, 0xE2 gives 3. Four-byte leads and stray
    // continuation bytes give 0 and are refused, so characters above U+FFFF cannot be scripted.
    std::size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 0;
    if (n == 0 || p + n > end) return *why = "bad UTF-8 in the text", false;
    // Strips the length marker from the lead byte; each continuation byte then adds six bits. C3
    // A9 becomes 0x03 << 6 | 0x29 = 0xE9.
    if (n > 1) c &= n == 2 ? 0x1F : 0x0F;
    for (std::size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(p[k]) & 0xC0) != 0x80) return *why = "bad UTF-8 in the text", false;
      c = c << 6 | (static_cast<unsigned char>(p[k]) & 0x3F);
    }
    // Refuses control characters and overlong forms, where a character is spelled with more bytes
    // than it needs, such as C0 AF for a slash.
    if (c < 0x20 || (n == 2 && c < 0x80) || (n == 3 && c < 0x800)) return *why = "bad UTF-8 in the text", false;
    events.push_back(PlatInputEvent{at, PLAT_INPUT_TEXT, static_cast<i32>(c), 0});
    p += n;
  }
  if (!AtEnd(p + 1, end)) return *why = "too many arguments", false;
  if (events.empty()) return *why = "empty text", false;
  out->insert(out->end(), events.begin(), events.end());
  return true;
}

// CODE [cursor] (a ground line: CODE): the code's bytes packed as the item
// tables keep them, short codes padded with spaces.
bool ParsePick(const char* p, const char* end, u32 at, PlatInputKind kind, PlatInputEvent* e, const char** why) {
  std::string code, where;
  if (!Word(p, end, &code)) return *why = "missing item code", false;
  if (code.size() > 4) return *why = "an item code has at most 4 characters", false;
  for (char c : code)
    if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7E)
      return *why = "an item code is printable characters", false;
  bool cursor = false;
  // Only a pick may carry the extra word. After a ground code any further word is left for AtEnd
  // to refuse.
  if (kind == PLAT_INPUT_PICK && Word(p, end, &where)) {
    if (where != "cursor") return *why = "expected \"cursor\" or the line's end", false;
    cursor = true;
  }
  if (!AtEnd(p, end)) return *why = "too many arguments", false;
  code.resize(4, ' ');
  u32 packed = 0;
  // Runs from the last character to the first, so the first lands in the lowest byte: "ab" is
  // padded to "ab  " and packs to 0x20206261.
  for (int i = 3; i >= 0; --i) packed = packed << 8 | static_cast<unsigned char>(code[i]);
  *e = PlatInputEvent{at, kind, static_cast<i32>(packed), cursor ? 1 : 0};
  return true;
}

// Reads "at MS EVENT" and its arguments. A "text" line fills texts and leaves e alone; other
// events fill e and leave texts empty, and the caller tells them apart by that. On failure why
// points to a string literal, so it needs no freeing.
bool ParseLine(const char* p, const char* end, PlatInputEvent* e, std::vector<PlatInputEvent>* texts,
               const char** why) {
  std::string word;
  i64 at = 0, a = 0, b = 0;
  if (!Word(p, end, &word) || word != "at") return *why = "expected \"at MS EVENT\"", false;
  if (!Number(p, end, &at) || at < 0 || at > 0x7FFFFFFF) return *why = "bad time", false;
  if (!Word(p, end, &word)) return *why = "missing event", false;
  if (word == "text") return ParseText(p, end, static_cast<u32>(at), texts, why);
  if (word == "pick") return ParsePick(p, end, static_cast<u32>(at), PLAT_INPUT_PICK, e, why);
  if (word == "ground") return ParsePick(p, end, static_cast<u32>(at), PLAT_INPUT_GROUND, e, why);
  struct Kind {
    const char* name;
    PlatInputKind kind;
    // How many numbers must follow the name. AtEnd refuses anything beyond them, and an argument
    // the event does not take stays 0.
    int args;
  };
  static const Kind kinds[] = {{"key", PLAT_INPUT_KEY, 1},     {"keyup", PLAT_INPUT_KEYUP, 1},
                               {"char", PLAT_INPUT_CHAR, 1},   {"move", PLAT_INPUT_MOVE, 2},
                               {"ldown", PLAT_INPUT_LDOWN, 0}, {"lup", PLAT_INPUT_LUP, 0},
                               {"rdown", PLAT_INPUT_RDOWN, 0}, {"rup", PLAT_INPUT_RUP, 0},
                               {"wheel", PLAT_INPUT_WHEEL, 1}, {"close", PLAT_INPUT_CLOSE, 0},
                               {"activate", PLAT_INPUT_ACTIVATE, 1}, {"aim", PLAT_INPUT_AIM, 2}};
  const Kind* k = nullptr;
  for (const Kind& c : kinds)
    if (word == c.name) k = &c;
  if (!k) return *why = "unknown event", false;
  if (k->args >= 1 && !Number(p, end, &a)) return *why = "missing or bad number", false;
  if (k->args >= 2 && !Number(p, end, &b)) return *why = "missing or bad number", false;
  if (!AtEnd(p, end)) return *why = "too many arguments", false;
  switch (k->kind) {
    case PLAT_INPUT_KEY:
    case PLAT_INPUT_KEYUP:
      // A key needs a row in the table, since that is where its scan code and SDL scancode come
      // from.
      if (a < 1 || a > 254 || !RowOfKey(static_cast<u32>(a))) return *why = "unknown virtual key", false;
      break;
    case PLAT_INPUT_CHAR:
      // The bytes the code page leaves unused, such as 129 (0x81), map to 0 and are refused here.
      if (a < 1 || a > 255 || !PlatInputUnicodeOf1252(static_cast<u8>(a)))
        return *why = "not a Windows-1252 character", false;
      break;
    case PLAT_INPUT_MOVE:
      // The upper limit is the largest signed 16-bit value, so a scripted position survives
      // PackPoint without changing sign.
      if (a < 0 || a > 32767 || b < 0 || b > 32767) return *why = "position out of range", false;
      break;
    case PLAT_INPUT_WHEEL:
      // The limit keeps the scaled delta inside the signed 16 bits PostWheel packs: at Windows'
      // 120 a notch, 100 notches make 12000.
      if (a == 0 || a < -100 || a > 100) return *why = "notches out of range", false;
      break;
    case PLAT_INPUT_ACTIVATE:
      if (a != 0 && a != 1) return *why = "expected 0 or 1", false;
      break;
    case PLAT_INPUT_AIM:
      if (a < 0 || a > 5) return *why = "unit type out of range", false;
      if (b < -1 || b > 0xFFFF) return *why = "class out of range", false;  // -1: any class
      break;
    default:
      break;
  }
  *e = PlatInputEvent{static_cast<u32>(at), k->kind, static_cast<i32>(a), static_cast<i32>(b)};
  return true;
}

}  // namespace

// All or nothing: events is replaced only when every line parsed, and is untouched on failure.
// Blank lines and lines starting with # are skipped but still counted, so the number in an error
// matches the file. Null text or size 0 gives an empty script and true; events and error may both
// be null.
bool PlatInputParseScript(const char* text, std::size_t size, std::vector<PlatInputEvent>* events,
                          std::string* error) {
  std::vector<PlatInputEvent> out;
  const char* p = text;
  const char* end = text + (text ? size : 0);
  u32 line = 0;
  u32 last = 0;
  while (p < end) {
    ++line;
    const char* eol = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    if (!eol) eol = end;
    const char* q = p;
    const char* stop = eol > p && eol[-1] == '\r' ? eol - 1 : eol;  // CRLF files
    while (q < stop && (*q == ' ' || *q == '\t')) ++q;
    if (!AtEnd(q, stop) && *q != '#') {
      PlatInputEvent e{};
      const char* why = nullptr;
      // Looked for first, so that a NUL byte gets its own message instead of becoming part of a
      // word.
      if (std::memchr(q, 0, static_cast<std::size_t>(stop - q))) {
        why = "stray NUL byte";
      } else {
        std::vector<PlatInputEvent> texts;
        e.atMs = 0xFFFFFFFFu;
        const bool ok = ParseLine(q, stop, &e, &texts, &why);
        // A text line leaves e's time at the preset value, so its time is taken from the first
        // character; all characters of one text share it.
        const u32 at = texts.empty() ? e.atMs : texts.front().atMs;
        // Equal times are allowed and keep their order in the file. Delivery looks only at the
        // next event, so an earlier time placed later would be held up behind it.
        if (ok && at < last) why = "time goes back";
        if (!why) {
          last = at;
          if (texts.empty()) out.push_back(e);
          out.insert(out.end(), texts.begin(), texts.end());
        }
      }
      if (why) {
        if (error) *error = "line " + std::to_string(line) + ": " + why;
        return false;
      }
    }
    p = eol < end ? eol + 1 : end;
  }
  if (events) events->swap(out);
  return true;
}

// Does its work once; later calls return at the flag. The lock is dropped while the file is read
// and parsed, and taken again to install the events. An unset or empty variable means no script,
// while one that cannot be read or parsed ends the program with status 1.
void PlatInputLoadScriptFromEnvironment() {
  Script& s = TheScript();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.loaded) return;
    s.loaded = true;
  }
  const char* given = std::getenv("VQ_INPUT_SCRIPT");
  if (!given || !*given) return;
  // Read from the folder the program was started in, wherever it went since.
  const std::string whole = PlatPathFromStartFolder(given);
  const char* path = whole.c_str();
  std::vector<u8> bytes;
  u64 size = 0;
  // Files over 1 MiB (1048576 bytes) are refused by their size, before their content is read.
  if (!PlatFileSize(path, &size) || size > (1u << 20) || !PlatFileReadAll(path, &bytes)) {
    std::fprintf(stderr, "input script: %s: cannot be read\n", given);
    std::exit(1);
  }
  std::vector<PlatInputEvent> events;
  std::string error;
  if (!PlatInputParseScript(reinterpret_cast<const char*>(bytes.data()), bytes.size(), &events, &error)) {
    std::fprintf(stderr, "input script: %s\n", error.c_str());
    std::exit(1);
  }
  std::lock_guard<std::mutex> lock(s.mutex);
  s.events.swap(events);
  s.next = 0;
}

void PlatInputSetAimHook(PlatInputAimHook hook) {
  Script& s = TheScript();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.aim = hook;
}

void PlatInputSetPickHook(PlatInputPickHook hook) {
  Script& s = TheScript();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.pick = hook;
}

void PlatInputSetGroundHook(PlatInputGroundHook hook) {
  Script& s = TheScript();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.ground = hook;
}

void PlatInputSetDeliveryHook(PlatInputDeliveryHook hook) {
  Script& s = TheScript();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.delivered = hook;
}

// Replaces the script and rewinds it. Nothing is delivered until ScriptStart is called again,
// because started is cleared; setting loaded keeps a later environment load from replacing these
// events.
void PlatInputSetScript(const std::vector<PlatInputEvent>& events) {
  Script& s = TheScript();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.events = events;
  s.next = 0;
  s.started = false;
  s.moved = false;
  s.loaded = true;
}

i16 PlatGetKeyState(u32 vk) {
  u8 v = gKeys[vk & 0xFF].load();
  // Down gives a negative result, since 0x8000 is the sign bit of an i16; the low bit is the
  // toggle. A key held after its first press gives 0x8001.
  return static_cast<i16>((v & 0x80 ? 0x8000 : 0) | (v & 1));
}

// Reports only whether the key is down now; the low bit is not used to tell of presses since the
// last call.
i16 PlatGetAsyncKeyState(u32 vk) { return (gKeys[vk & 0xFF].load() & 0x80) ? static_cast<i16>(0x8000) : 0; }

// Changes this one entry and posts no message. Setting a plain Shift, Control or Alt does not
// touch its sided keys, nor the other way round.
void PlatInputSetKeyDown(u32 vk, bool down) { SetKey(vk, down); }

namespace {
// Null selects Windows-1252. It is atomic, so it can be changed while another thread translates
// text.
std::atomic<PlatCharMapper> gCharMapper{nullptr};
}  // namespace

void PlatInputSetCharMapper(PlatCharMapper mapper) { gCharMapper = mapper; }

u8 PlatInputCharToByte(u32 cp) {
  const PlatCharMapper m = gCharMapper.load();
  // ASCII does not go through the mapper, so a custom mapping decides only about code points from
  // 0x80 up.
  return m ? (cp < 0x80 ? static_cast<u8>(cp) : m(cp)) : PlatInputCodePage1252(cp);
}

// Gives the codes of the first row for vk, so PLAT_VK_RETURN answers as the main key, not
// extended. Either output may be null, and neither is written when the key is unknown.
bool PlatInputScanCodeOfKey(u32 vk, u32* scan, bool* extended) {
  const KeyRow* r = RowOfKey(vk);
  if (!r) return false;
  if (scan) *scan = r->scan;
  if (extended) *extended = r->extended;
  return true;
}

u8 PlatInputCodePage1252(u32 cp) {
  // These two ranges have the same numbers in Unicode and in the code page. Code point 0 also
  // returns 0, the value used for "no such character".
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<u8>(cp);
  if (cp < 0xA0) return 0;  // the C1 controls
  // Only code points from 0x100 up get here, so the zeros marking unused bytes cannot match.
  // U+2019 sits at index 18 and gives 0x92.
  for (u32 i = 0; i < 32; ++i)
    if (kHigh1252[i] == cp) return static_cast<u8>(0x80 + i);
  return 0;
}

u32 PlatInputUnicodeOf1252(u8 code) { return code >= 0x80 && code < 0xA0 ? kHigh1252[code - 0x80] : code; }

namespace platinput {

// Returns 0 for a key without a row and then leaves scan and extended as they were.
u32 KeyOfScancode(int scancode, u32* scan, bool* extended) {
  const KeyRow* r = RowOfScancode(scancode);
  if (!r) return 0;
  if (scan) *scan = r->scan;
  if (extended) *extended = r->extended;
  return r->vk;
}

int ScancodeOfKey(u32 vk) {
  const KeyRow* r = RowOfKey(vk);
  return r ? r->scancode : SDL_SCANCODE_UNKNOWN;
}

void PostKey(PlatHwnd window, u32 vk, u32 scan, bool extended, bool down, bool repeat) {
  // The system takes Print Screen's press for itself; programs see the release.
  if (vk == PLAT_VK_SNAPSHOT && down) return;
  // Has to be read before UpdateKeyState overwrites the state, or every press would look like a
  // repeat.
  bool wasDown = Down(vk) || repeat;
  UpdateKeyState(vk, scan, extended, down);
  // Read after the update, so pressing Alt counts itself. On Alt's release this is false, and the
  // test of vk in the next line still makes it a system key.
  bool alt = Down(PLAT_VK_MENU);
  bool system = alt || vk == PLAT_VK_MENU || vk == PLAT_VK_F10;
  // Builds the Windows lParam: repeat count 1, scan code in bits 16-23, extended in 24, Alt held
  // in 29, previously down in 30, release in 31. A first press of A gives 0x001E0001 and its
  // release 0xC01E0001.
  u32 l = 1u | (scan & 0xFF) << 16;
  if (extended) l |= 1u << 24;
  if (alt) l |= 1u << 29;
  if (!down || wasDown) l |= 1u << 30;
  if (!down) l |= 1u << 31;
  u32 message = system ? (down ? PLAT_WM_SYSKEYDOWN : PLAT_WM_SYSKEYUP) : (down ? PLAT_WM_KEYDOWN : PLAT_WM_KEYUP);
  PlatPostMessage(window, message, vk, static_cast<PlatLParam>(l));
  // Ctrl+A, C, N, V and X type their control characters, as Windows'
  // translation gives them; decided here, with the key state of this very press.
  if (down && !system && Down(PLAT_VK_CONTROL) && (vk == 'A' || vk == 'C' || vk == 'N' || vk == 'V' || vk == 'X'))
    PlatPostMessage(window, PLAT_WM_CHAR, vk - 0x40, static_cast<PlatLParam>(l));
}

void PostChar(PlatHwnd window, u8 code) { PlatPostMessage(window, PLAT_WM_CHAR, code, 1); }

void PostMouseMove(PlatHwnd window, i32 x, i32 y) {
  // Stored before posting, because later button and wheel messages take their position from here.
  gMouseX = x;
  gMouseY = y;
  PlatPostMessage(window, PLAT_WM_MOUSEMOVE, MouseKeys(), PackPoint(x, y));
}

void PostButton(PlatHwnd window, int button, bool down) {
  static const u32 kMk[3] = {PLAT_MK_LBUTTON, PLAT_MK_RBUTTON, PLAT_MK_MBUTTON};
  static const u32 kDown[3] = {PLAT_WM_LBUTTONDOWN, PLAT_WM_RBUTTONDOWN, PLAT_WM_MBUTTONDOWN};
  static const u32 kVk[3] = {PLAT_VK_LBUTTON, PLAT_VK_RBUTTON, PLAT_VK_MBUTTON};
  if (button < 0 || button > 2) return;
  // The button state changes before MouseKeys is read, so a press carries its own flag and a
  // release no longer does, as in Windows.
  if (down) {
    gButtons |= kMk[button];
  } else {
    gButtons &= ~kMk[button];
  }
  // Buttons are virtual keys too, so PlatGetKeyState can answer for them.
  SetKey(kVk[button], down);
  // Windows numbers each button's release message one above its press.
  PlatPostMessage(window, kDown[button] + (down ? 0 : 1), MouseKeys(), PackPoint(gMouseX, gMouseY));
}

void PostWheel(PlatHwnd window, i32 delta) {
  // The wheel's position is on the screen, as Windows gives it.
  PlatRect r{}, c{};
  i32 x = gMouseX, y = gMouseY;
  if (PlatGetWindowRect(window, &r) && PlatGetClientRect(window, &c)) {
    // Takes the side borders as equally wide and the bottom border as wide as they are; what
    // remains of the height is above the client area. For a window from (100,50) to (916,689) with
    // an 800x600 client, side is 8 and the client's corner is (108,81). If either rectangle is
    // unavailable, the client position is sent.
    i32 side = ((r.right - r.left) - c.right) / 2;
    x += r.left + side;
    y += r.bottom - side - c.bottom;
  }
  // The delta goes in the high word as a signed 16-bit value, so -120 becomes 0xFF88; the low word
  // holds the button and key flags.
  PlatWParam w = (static_cast<u32>(static_cast<u16>(static_cast<i16>(delta))) << 16) | (MouseKeys() & 0xFFFF);
  PlatPostMessage(window, PLAT_WM_MOUSEWHEEL, w, PackPoint(x, y));
}

void TranslateSdl(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      PlatHwnd w = platwin::WindowOfSdlId(e.key.windowID);
      u32 scan = 0;
      bool extended = false;
      u32 vk = KeyOfScancode(e.key.keysym.scancode, &scan, &extended);
      // Events for an unknown window or a key without a row are dropped, and the key state stays
      // as it was.
      if (w && vk) PostKey(w, vk, scan, extended, e.type == SDL_KEYDOWN, e.key.repeat != 0);
      break;
    }
    case SDL_TEXTINPUT: {
      PlatHwnd w = platwin::WindowOfSdlId(e.text.windowID);
      if (!w) break;
      const unsigned char* t = reinterpret_cast<const unsigned char*>(e.text.text);
      for (std::size_t i = 0; i < sizeof(e.text.text) && t[i];) {
        u32 cp = t[i];
        std::size_t n = cp < 0x80 ? 1 : cp < 0xE0 ? 2 : cp < 0xF0 ? 3 : 4;
        if (cp >= 0x80) {
          cp &= n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07;
          for (std::size_t k = 1; k < n; ++k) {
            if (i + k >= sizeof(e.text.text) || (t[i + k] & 0xC0) != 0x80) {
              // A broken sequence yields no character, and n is cut so that reading resumes at the
              // byte that broke it.
              cp = 0;
              n = k;
              break;
            }
            cp = cp << 6 | (t[i + k] & 0x3F);
          }
        }
        if (u8 c = cp ? PlatInputCharToByte(cp) : 0) PostChar(w, c);
        i += n;
      }
      break;
    }
    case SDL_MOUSEMOTION:
      if (PlatHwnd w = platwin::WindowOfSdlId(e.motion.windowID)) {
        i32 x = e.motion.x, y = e.motion.y;
        // SDL gives window points, while messages and the stored pointer use frame pixels.
        platwin::WindowToFrame(w, &x, &y);
        PostMouseMove(w, x, y);
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      PlatHwnd w = platwin::WindowOfSdlId(e.button.windowID);
      int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
              : e.button.button == SDL_BUTTON_MIDDLE                                      ? 2
                                                                                          : -1;
      if (!w || b < 0) break;
      i32 x = e.button.x, y = e.button.y;
      platwin::WindowToFrame(w, &x, &y);
      // PostButton takes its position from the stored pointer, so the click's own position is put
      // there first, even when no motion event came before it.
      gMouseX = x;
      gMouseY = y;
      PostButton(w, b, e.type == SDL_MOUSEBUTTONDOWN);
      break;
    }
    case SDL_MOUSEWHEEL: {
      PlatHwnd w = platwin::WindowOfSdlId(e.wheel.windowID);
      // A flipped wheel reports the opposite sign, so it is turned back. Purely horizontal
      // scrolling has y = 0 and posts nothing.
      i32 y = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      if (w && y) PostWheel(w, y * PLAT_WHEEL_DELTA);
      break;
    }
    case SDL_WINDOWEVENT: {
      PlatHwnd w = platwin::WindowOfSdlId(e.window.windowID);
      if (!w) break;
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          PlatPostMessage(w, PLAT_WM_CLOSE, 0, 0);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          PlatPostMessage(w, PLAT_WM_ACTIVATEAPP, 1, 0);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          PlatPostMessage(w, PLAT_WM_ACTIVATEAPP, 0, 0);
          break;
        case SDL_WINDOWEVENT_LEAVE:
          // Posted only when a leave notice was asked for on this window, as with Windows' mouse
          // tracking.
          if (platwin::TakeMouseLeaveWish(w)) PlatPostMessage(w, PLAT_WM_MOUSELEAVE, 0, 0);
          break;
        case SDL_WINDOWEVENT_MAXIMIZED:
          if (platwin::MaximiseSeen(w)) PlatPostMessage(w, PLAT_WM_SYSCOMMAND, PLAT_SC_MAXIMIZE, 0);
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          platwin::SetIconic(w, true);
          break;
        case SDL_WINDOWEVENT_RESTORED:
          platwin::SetIconic(w, false);
          break;
        default:
          break;
      }
      break;
    }
    default:
      break;
  }
}

// Sets the window and the zero point of event times. The place in the script is kept, so starting
// again does not replay events already taken. Clearing moved makes clicks use the layer's pointer
// until the script moves it.
void ScriptStart(PlatHwnd window, u64 now) {
  Script& s = TheScript();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.window = window;
  s.start = now;
  s.started = true;
  s.moved = false;
}

u64 ScriptNextTime() {
  Script& s = TheScript();
  std::lock_guard<std::mutex> lock(s.mutex);
  // UINT64_MAX stands for "nothing to wait for": not started, used up, or the window is gone.
  if (!s.started || s.next >= s.events.size() || !PlatIsWindow(s.window)) return UINT64_MAX;
  return s.start + s.events[s.next].atMs;
}

// Delivers all events due by now, in order. The lock is taken anew for each one, so a hook may
// itself call the script functions, and a script it installs takes effect on the next pass.
void ScriptDeliverDue(u64 now) {
  Script& s = TheScript();
  for (;;) {
    PlatInputEvent e;
    PlatHwnd w;
    PlatInputAimHook aim;
    PlatInputPickHook pick;
    PlatInputGroundHook ground;
    PlatInputDeliveryHook delivered;
    {
      std::lock_guard<std::mutex> lock(s.mutex);
      if (!s.started || s.next >= s.events.size() || s.start + s.events[s.next].atMs > now) return;
      // The event is copied and next moved on under the lock, so it is taken once, even if its
      // window turns out to be gone or its hook drops it.
      e = s.events[s.next++];
      w = s.window;
      aim = s.aim;
      pick = s.pick;
      ground = s.ground;
      delivered = s.delivered;
    }
    if (!PlatIsWindow(w)) continue;
    // The hooks read the program's state: called without the lock held.
    if (e.kind == PLAT_INPUT_PICK) {
      if (pick) pick(static_cast<u32>(e.a), e.b != 0);
      continue;
    }
    if (e.kind == PLAT_INPUT_GROUND) {
      if (ground) ground(static_cast<u32>(e.a));
      continue;
    }
    if (e.kind == PLAT_INPUT_AIM) {
      i32 x = 0, y = 0;
      if (!aim || !aim(e.a, e.b, &x, &y)) continue;
      // From here on an aim is an ordinary move: it sets the script's pointer and is delivered and
      // reported as one.
      e = PlatInputEvent{e.atMs, PLAT_INPUT_MOVE, x, y};
    }
    ScriptPointer pointer{gMouseX, gMouseY};
    {
      std::lock_guard<std::mutex> lock(s.mutex);
      if (e.kind == PLAT_INPUT_MOVE) {
        s.moved = true;
        s.pointer = ScriptPointer{e.a, e.b};
      }
      // A click right after a move needs the script's own position, because over SDL the layer's
      // pointer changes only when the queued motion is read.
      if (s.moved) pointer = s.pointer;
    }
    Deliver(w, e, pointer);
    if (delivered) delivered(e);
  }
}

// Clears keys with their toggles, buttons and the pointer. The script, its hooks and the character
// mapper are left as they are.
void ResetState() {
  for (auto& k : gKeys) k = 0;
  gButtons = 0;
  gMouseX = 0;
  gMouseY = 0;
}

}  // namespace platinput
