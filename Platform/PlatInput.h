// Input for the windows of the layer: keys, characters and the mouse packed
// into window messages as Windows packs them, the key state, and the scripted
// input of test runs.
//
// Keys are taken by position (a US layout): the virtual key and the scan code
// follow the key's place on the keyboard, not the character it types. Key
// messages carry in lParam: repeat count 1 (bits 0-15), the scan code (16-23),
// the extended-key bit (24), the Alt context bit for system keys (29), the
// previous key state (30) and the transition state (31). A key pressed while
// Alt is held, Alt itself and F10 come as WM_SYSKEYDOWN / WM_SYSKEYUP. Print
// Screen gives only its WM_KEYUP. Text comes as WM_CHAR in Windows-1252, one
// message a character; characters outside that code page are dropped. Mouse
// messages carry x | y << 16 in client pixels and the MK_* state in wParam;
// the wheel gives +-120 a notch in wParam's high word.
//
// VQ_INPUT_SCRIPT=FILE replays input from a file, a line an event:
//   at MS key VK | keyup VK | char CODE | text "UTF-8" | move X Y | ldown | lup |
//         rdown | rup | wheel NOTCHES | close | activate 0|1 | aim TYPE CLASS |
//         pick CODE [cursor] | ground CODE
// (text: each character typed in turn, as the keyboard's text input gives it;
// aim: the pointer moves to the point the aim hook gives, as a move would;
// pick: the pick hook asks for the item of CODE, one to four characters
// padded with spaces, into possession or onto the cursor; ground: the ground
// hook has the game drop an item of CODE beside the controlled unit, a test
// run's fixture)
// MS counts on the layer clock from the creation of the first shown window,
// in order; CODE is a Windows-1252 character number; blank lines and lines
// starting with '#' are skipped. Events go through the backend's own
// translation, so a script drives both backends alike.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Platform/PlatTypes.h"
#include "Platform/PlatWindow.h"

enum PlatInputKind : u32 {
  PLAT_INPUT_KEY,
  PLAT_INPUT_KEYUP,
  PLAT_INPUT_CHAR,
  PLAT_INPUT_MOVE,
  PLAT_INPUT_LDOWN,
  PLAT_INPUT_LUP,
  PLAT_INPUT_RDOWN,
  PLAT_INPUT_RUP,
  PLAT_INPUT_WHEEL,
  PLAT_INPUT_CLOSE,
  PLAT_INPUT_ACTIVATE,
  PLAT_INPUT_TEXT,  // a: the character (Unicode)
  PLAT_INPUT_AIM,   // a: the unit type, b: the class
  PLAT_INPUT_PICK,  // a: the code's four bytes, first in the low byte; b: 1 onto the cursor
  PLAT_INPUT_GROUND,  // a: the code's four bytes, as a pick's
};

struct PlatInputEvent {
  u32 atMs;
  PlatInputKind kind;
  i32 a;  // key: the virtual key; char: the code; move: x; wheel: notches; activate: 0 or 1; aim: type
  i32 b;  // move: y; aim: class; pick: 1 onto the cursor
};

// Parses a script. On failure, error holds "line N: why" and events is left
// as it was.
bool PlatInputParseScript(const char* text, std::size_t size, std::vector<PlatInputEvent>* events,
                          std::string* error);

// Loads the script named by VQ_INPUT_SCRIPT, once; a script that cannot be read
// or parsed prints "input script: line N: why" (or why it cannot be read) on
// standard error and ends the program with exit code 1. Without the variable
// there is no script.
void PlatInputLoadScriptFromEnvironment();
// Replaces the script (tests); an empty list removes it.
void PlatInputSetScript(const std::vector<PlatInputEvent>& events);
// What an aim line points at: the hook, called when the line is due, gives
// the window point (true) or none (false, and the line does nothing). The
// layer knows no units; without a hook aim lines do nothing. Null removes it.
using PlatInputAimHook = bool (*)(i32 type, i32 classId, i32* x, i32* y);
void PlatInputSetAimHook(PlatInputAimHook hook);
// What a pick line does: the hook, called when the line is due, asks for the
// item (the layer knows no items; without a hook pick lines do nothing). No
// window message comes of it. Null removes it.
using PlatInputPickHook = void (*)(u32 code, bool cursor);
void PlatInputSetPickHook(PlatInputPickHook hook);
// What a ground line does: the hook, called when the line is due, has the
// game drop the item (without a hook ground lines do nothing). No window
// message comes of it. Null removes it.
using PlatInputGroundHook = void (*)(u32 code);
void PlatInputSetGroundHook(PlatInputGroundHook hook);
// Told of each scripted event as it is delivered (an aim line as the move it
// became); null removes it.
using PlatInputDeliveryHook = void (*)(const PlatInputEvent& e);
void PlatInputSetDeliveryHook(PlatInputDeliveryHook hook);

// Mouse-message key flags.
enum : u32 {
  PLAT_MK_LBUTTON = 0x01,
  PLAT_MK_RBUTTON = 0x02,
  PLAT_MK_SHIFT = 0x04,
  PLAT_MK_CONTROL = 0x08,
  PLAT_MK_MBUTTON = 0x10,
};
inline constexpr i32 PLAT_WHEEL_DELTA = 120;

// The key's state as GetKeyState gives it: negative while it is down, bit 0
// toggled by each press. Left and right keys count for the plain ones (VK_SHIFT
// is down while either Shift is).
i16 PlatGetKeyState(u32 vk);
// The key as it is now (GetAsyncKeyState): negative while it is down, else 0.
i16 PlatGetAsyncKeyState(u32 vk);
// Typed text becomes WM_CHAR bytes of the input code page: Windows-1252, or
// what the mapper gives (0 drops the character); null restores 1252.
using PlatCharMapper = u8 (*)(u32 codePoint);
void PlatInputSetCharMapper(PlatCharMapper mapper);
// The byte a typed character gives now.
u8 PlatInputCharToByte(u32 codePoint);

// Tests: the key state a press (or release) of the key leaves.
void PlatInputSetKeyDown(u32 vk, bool down);

// The set-1 scan code and extended bit of a virtual key (the left key of a
// pair); false for a key the layer does not know.
bool PlatInputScanCodeOfKey(u32 vk, u32* scan, bool* extended);
// The Windows-1252 byte of a Unicode character; 0 when it has none.
u8 PlatInputCodePage1252(u32 codePoint);
// The Unicode character of a Windows-1252 byte; 0 for the five unused bytes.
u32 PlatInputUnicodeOf1252(u8 code);
