// Input as the program's handlers see it: SDL events (and scripted input) in,
// the exact (message, wParam, lParam) triples out of KMsgDispatch.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/PlatInput.h"
#include "Platform/PlatWindow.h"
#include "Platform/PlatWindowLocal.h"
#include "Tessel/KMsg.h"
#include "VqTest.h"

namespace {

// One message as a handler gets it. Equality lets whole vectors be compared, so order, count and
// values are checked at once.
struct Triple {
  u32 message;
  u64 wparam;
  u64 lparam;
  bool operator==(const Triple& o) const {
    return message == o.message && wparam == o.wparam && lparam == o.lparam;
  }
};

// googletest finds this operator for its failure messages; hex keeps the bit fields of lParam
// readable.
std::ostream& operator<<(std::ostream& os, const Triple& t) {
  return os << std::hex << "{0x" << t.message << ", 0x" << t.wparam << ", 0x" << t.lparam << "}" << std::dec;
}

// Global because Record is a plain function with no context to carry. The fixture's constructor
// empties it, so it holds the messages of the current fixture.
std::vector<Triple> gSeen;

void Record(void* p) {
  MSGPARAMS* m = KMsgParams(p);
  // lParam goes through u32 before it is widened. A key release sets bit 31, and without that step
  // a signed 0xC01E0001 would be extended with ones and match no expected value.
  gSeen.push_back({m->message, static_cast<u64>(m->wparam), static_cast<u64>(static_cast<u32>(m->lparam))});
  m->useResult = 1;  // the default procedure must not close the window
  m->result = 0;
}

// The messages Record is registered for. One that is not listed never reaches gSeen, so a test can
// neither expect it nor notice it.
const u32 kWatched[] = {PLAT_WM_KEYDOWN,     PLAT_WM_KEYUP,       PLAT_WM_SYSKEYDOWN,  PLAT_WM_SYSKEYUP,
                        PLAT_WM_CHAR,        PLAT_WM_MOUSEMOVE,   PLAT_WM_LBUTTONDOWN, PLAT_WM_LBUTTONUP,
                        PLAT_WM_RBUTTONDOWN, PLAT_WM_RBUTTONUP,   PLAT_WM_MOUSEWHEEL,  PLAT_WM_CLOSE,
                        PLAT_WM_ACTIVATEAPP, PLAT_WM_MOUSELEAVE,  PLAT_WM_SYSCOMMAND};

// A caption and a frame that cannot be sized. The window size in Open and the client origin below
// rest on this style.
constexpr u32 kStyle = PLAT_WS_OVERLAPPEDWINDOW & ~PLAT_WS_THICKFRAME;

// Owns the set-up of one run on one backend. The message queue, the registrations and the headless
// switch outlive a window, so they are reset at both ends and no test inherits another's.
class PlatInputFixture {
 public:
  // The backend is chosen here because it has to be settled before Open creates the window.
  explicit PlatInputFixture(bool headless) {
    PlatLayerSetHeadless(headless);
    PlatMsgReset();
    KMsgUnregisterAllWindows();
    gSeen.clear();
  }
  ~PlatInputFixture() {
    KMsgUnregisterAllWindows();
    PlatMsgReset();
    PlatLayerSetHeadless(false);
  }
  PlatHwnd Open() {
    // The size is that of the whole window: 3 pixels of frame on each side make 640 + 6, and 26
    // above plus 3 below make 480 + 29, leaving a client area of 640 x 480.
    m_window = PlatWindowCreateEx("PlatInputTest", "input", kStyle, 0, 100, 50, 640 + 6, 480 + 29,
                                  KMsgGetWindowProc(0));
    // Registration needs the handle, so messages handled during creation itself are not recorded.
    for (u32 m : kWatched) KMsgRegisterMessage(m_window, m, Record);
    return m_window;
  }
  // Runs what waits in the queue through the loop's three steps.
  void Drain() {
    PlatMsg m{};
    // Runs until the queue is empty, so messages added while others are handled, such as the
    // character a key types, are taken in the same call.
    while (PlatPeekMessage(&m, true)) {
      PlatTranslateMessage(&m);
      PlatDispatchMessage(&m);
    }
  }
  PlatHwnd m_window = 0;
  vqtest::TempRoot m_root;
};

// SDL event makers.
SDL_Event Key(SDL_Scancode sc, bool down, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat;
  // sym and mod stay 0. The expected virtual keys therefore have to come from the scancode, and
  // the Alt, Shift and Ctrl states from key events sent earlier.
  e.key.keysym.scancode = sc;
  return e;
}
SDL_Event Text(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // SDL's text event holds a fixed buffer; snprintf keeps the copy inside it and terminated.
  std::snprintf(e.text.text, sizeof(e.text.text), "%s", utf8);
  return e;
}
SDL_Event Motion(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}
SDL_Event Button(int button, bool down, int x, int y) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = static_cast<u8>(button);
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  return e;
}
SDL_Event Wheel(int y, bool flipped = false) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = y;
  // The flipped flag leaves y as given: it is for the layer to turn the sign round, so Wheel(1,
  // true) has to come out as one notch down.
  e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
  return e;
}
SDL_Event WindowEvent(u8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

// Writes the window id into the union member that fits the event's type. The makers leave it 0
// because the tables are built before any window exists. Window events take the default branch; a
// new maker for another kind of event needs its own case here.
void Aim(SDL_Event* e, u32 id) {
  switch (e->type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      e->key.windowID = id;
      break;
    case SDL_TEXTINPUT:
      e->text.windowID = id;
      break;
    case SDL_MOUSEMOTION:
      e->motion.windowID = id;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      e->button.windowID = id;
      break;
    case SDL_MOUSEWHEEL:
      e->wheel.windowID = id;
      break;
    default:
      e->window.windowID = id;
      break;
  }
}

// One row of a table: the events pushed in order and the messages that must come out, no more and
// no fewer.
struct Case {
  const char* name;
  std::vector<SDL_Event> events;
  std::vector<Triple> want;
};

// A fresh window gets the events; what reaches its procedure is compared.
void PlayCase(const char* name, const std::vector<SDL_Event>& events, const std::vector<Triple>& want) {
  SCOPED_TRACE(name);
  // Built anew for each case, so keys or buttons left down by one are not meant to show in the
  // next; several cases end with a key still held.
  PlatInputFixture f(false);
  PlatHwnd w = f.Open();
  ASSERT_NE(w, 0u);
  u32 id = SDL_GetWindowID(platwin::SdlWindowOf(w));
  // Taken by value, since the table is const and Aim has to write the id.
  for (SDL_Event e : events) {
    Aim(&e, id);
    // SDL returns 1 when the event was queued, 0 when a filter dropped it and a negative number on
    // error.
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  // The events are all queued before the first is handled, so the button and modifier bits
  // expected below must follow the event order and not the state at the end.
  f.Drain();
  EXPECT_EQ(gSeen, want);
}

// The client area's top-left corner on the screen: the window at (100, 50)
// inside the dummy driver's default frame.
constexpr u32 kClientX = 103, kClientY = 76;

// A key's lParam has the repeat count in the low word, the scancode in bits 16 to 23, then flags:
// bit 24 extended, 29 Alt held, 30 down before, 31 released. A up is 0xC01E0001: scancode 0x1E
// with bits 30 and 31. Right arrow down, 0x014D0001, has bit 24. The release of Alt is 0xC0380001,
// without bit 29, since Alt is no longer held. A character typed by a key repeats that key's
// lParam; one from a text event has 1.
TEST(PlatInputSdl, EventsBecomeTheMessagesWindowsWouldSend) {
  // Mouse positions have x in the low word and y in the high one; the shift binds tighter than the
  // bar. The wheel puts its distance in wParam's high word as a signed 16-bit value: two notches
  // down are -240, or 0xFF10, and one is 0xFF88. Its position is on the screen, so the client
  // origin is added to the last motion's (10, 20), giving (113, 96). In the text case the UTF-8
  // bytes C3 A9 become 0xE9 and the euro sign 0x80, while the characters Windows-1252 lacks vanish
  // without spoiling the ones beside them.
  const Case cases[] = {
      {"a letter down and up",
       {Key(SDL_SCANCODE_A, true), Key(SDL_SCANCODE_A, false)},
       {{PLAT_WM_KEYDOWN, 'A', 0x001E0001}, {PLAT_WM_KEYUP, 'A', 0xC01E0001}}},
      {"a held key repeats with its previous state set",
       {Key(SDL_SCANCODE_Q, true), Key(SDL_SCANCODE_Q, true, true)},
       {{PLAT_WM_KEYDOWN, 'Q', 0x00100001}, {PLAT_WM_KEYDOWN, 'Q', 0x40100001}}},
      {"arrows and the right Ctrl are extended keys",
       {Key(SDL_SCANCODE_RIGHT, true), Key(SDL_SCANCODE_RIGHT, false), Key(SDL_SCANCODE_RCTRL, true),
        Key(SDL_SCANCODE_KP_ENTER, true)},
       {{PLAT_WM_KEYDOWN, PLAT_VK_RIGHT, 0x014D0001},
        {PLAT_WM_KEYUP, PLAT_VK_RIGHT, 0xC14D0001},
        {PLAT_WM_KEYDOWN, PLAT_VK_CONTROL, 0x011D0001},
        {PLAT_WM_KEYDOWN, PLAT_VK_RETURN, 0x011C0001},
        {PLAT_WM_CHAR, 0x0D, 0x011C0001}}},
      {"Alt combinations are system keys with the context bit",
       {Key(SDL_SCANCODE_LALT, true), Key(SDL_SCANCODE_F4, true), Key(SDL_SCANCODE_F4, false),
        Key(SDL_SCANCODE_LALT, false)},
       {{PLAT_WM_SYSKEYDOWN, PLAT_VK_MENU, 0x20380001},
        {PLAT_WM_SYSKEYDOWN, PLAT_VK_F4, 0x203E0001},
        {PLAT_WM_SYSKEYUP, PLAT_VK_F4, 0xE03E0001},
        {PLAT_WM_SYSKEYUP, PLAT_VK_MENU, 0xC0380001}}},
      {"F10 alone is a system key",
       {Key(SDL_SCANCODE_F10, true)},
       {{PLAT_WM_SYSKEYDOWN, PLAT_VK_F10, 0x00440001}}},
      {"Print Screen gives only its release",
       {Key(SDL_SCANCODE_PRINTSCREEN, true), Key(SDL_SCANCODE_PRINTSCREEN, false)},
       {{PLAT_WM_KEYUP, PLAT_VK_SNAPSHOT, 0xC1370001}}},
      {"keys that type control characters",
       {Key(SDL_SCANCODE_BACKSPACE, true), Key(SDL_SCANCODE_ESCAPE, true)},
       {{PLAT_WM_KEYDOWN, PLAT_VK_BACK, 0x000E0001},
        {PLAT_WM_CHAR, 0x08, 0x000E0001},
        {PLAT_WM_KEYDOWN, PLAT_VK_ESCAPE, 0x00010001},
        {PLAT_WM_CHAR, 0x1B, 0x00010001}}},
      {"text in Windows-1252, other characters dropped",
       {Text("a\xC3\xA9\xE2\x82\xAC"), Text("\xE6\xBC\xA2z"), Text("\xF0\x9F\x98\x80!")},
       {{PLAT_WM_CHAR, 'a', 1},
        {PLAT_WM_CHAR, 0xE9, 1},
        {PLAT_WM_CHAR, 0x80, 1},
        {PLAT_WM_CHAR, 'z', 1},
        {PLAT_WM_CHAR, '!', 1}}},
      {"mouse moves and clicks in client pixels with the button state",
       {Motion(100, 120), Button(SDL_BUTTON_LEFT, true, 5, 6), Motion(7, 8), Button(SDL_BUTTON_LEFT, false, 7, 8)},
       {{PLAT_WM_MOUSEMOVE, 0, 100 | 120 << 16},
        {PLAT_WM_LBUTTONDOWN, PLAT_MK_LBUTTON, 5 | 6 << 16},
        {PLAT_WM_MOUSEMOVE, PLAT_MK_LBUTTON, 7 | 8 << 16},
        {PLAT_WM_LBUTTONUP, 0, 7 | 8 << 16}}},
      {"Shift and Ctrl show in the mouse state",
       {Key(SDL_SCANCODE_RSHIFT, true), Key(SDL_SCANCODE_LCTRL, true), Button(SDL_BUTTON_RIGHT, true, 639, 479)},
       {{PLAT_WM_KEYDOWN, PLAT_VK_SHIFT, 0x00360001},
        {PLAT_WM_KEYDOWN, PLAT_VK_CONTROL, 0x001D0001},
        {PLAT_WM_RBUTTONDOWN, PLAT_MK_RBUTTON | PLAT_MK_SHIFT | PLAT_MK_CONTROL, 639 | 479 << 16}}},
      {"the wheel gives 120 a notch at the screen position",
       {Motion(10, 20), Wheel(1), Wheel(-2), Wheel(1, true)},
       {{PLAT_WM_MOUSEMOVE, 0, 10 | 20 << 16},
        {PLAT_WM_MOUSEWHEEL, 120u << 16, (kClientX + 10) | (kClientY + 20) << 16},
        {PLAT_WM_MOUSEWHEEL, 0xFF10u << 16, (kClientX + 10) | (kClientY + 20) << 16},
        {PLAT_WM_MOUSEWHEEL, 0xFF88u << 16, (kClientX + 10) | (kClientY + 20) << 16}}},
      {"focus, the close button and the maximise button",
       {WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED),
        WindowEvent(SDL_WINDOWEVENT_MAXIMIZED), WindowEvent(SDL_WINDOWEVENT_CLOSE)},
       {{PLAT_WM_ACTIVATEAPP, 0, 0},
        {PLAT_WM_ACTIVATEAPP, 1, 0},
        {PLAT_WM_SYSCOMMAND, PLAT_SC_MAXIMIZE, 0},
        {PLAT_WM_CLOSE, 0, 0}}},
      {"keys the layer does not know are dropped",
       {Key(SDL_SCANCODE_F20, true), Key(SDL_SCANCODE_AUDIOPLAY, true)},
       {}},
  };
  for (const Case& c : cases) PlayCase(c.name, c.events, c.want);
}

TEST(PlatInputSdl, MouseLeaveComesOnceForEachRequest) {
  PlatInputFixture f(false);
  PlatHwnd w = f.Open();
  u32 id = SDL_GetWindowID(platwin::SdlWindowOf(w));
  // Drains after each event, so a leave is handled before the next request or leave is made.
  auto leave = [&] {
    SDL_Event e = WindowEvent(SDL_WINDOWEVENT_LEAVE);
    Aim(&e, id);
    SDL_PushEvent(&e);
    f.Drain();
  };
  // No request has been made yet, so the pointer's leaving is not reported.
  leave();
  EXPECT_TRUE(gSeen.empty());
  ASSERT_TRUE(PlatTrackMouseLeave(w));
  leave();
  // The first leave used up the request; the second must add nothing until the program asks again.
  leave();
  EXPECT_EQ(gSeen, (std::vector<Triple>{{PLAT_WM_MOUSELEAVE, 0, 0}}));
}

TEST(PlatInputSdl, KeyStateFollowsBothSidesAndToggles) {
  PlatInputFixture f(false);
  PlatHwnd w = f.Open();
  u32 id = SDL_GetWindowID(platwin::SdlWindowOf(w));
  // Draining here matters: the state asked for below is the one after the event was handled, not
  // merely queued.
  auto push = [&](SDL_Event e) {
    Aim(&e, id);
    SDL_PushEvent(&e);
    f.Drain();
  };
  // The result is signed with the down flag in its top bit, so a negative value means held. The
  // lowest bit is the toggle.
  EXPECT_GE(PlatGetKeyState(PLAT_VK_SHIFT), 0);
  push(Key(SDL_SCANCODE_LSHIFT, true));
  push(Key(SDL_SCANCODE_RSHIFT, true));
  EXPECT_LT(PlatGetKeyState(PLAT_VK_SHIFT), 0);
  EXPECT_LT(PlatGetKeyState(PLAT_VK_LSHIFT), 0);
  EXPECT_LT(PlatGetKeyState(PLAT_VK_RSHIFT), 0);
  push(Key(SDL_SCANCODE_LSHIFT, false));
  EXPECT_LT(PlatGetKeyState(PLAT_VK_SHIFT), 0);  // the right one is still down
  push(Key(SDL_SCANCODE_RSHIFT, false));
  EXPECT_GE(PlatGetKeyState(PLAT_VK_SHIFT), 0);
  // The toggle bit alone is looked at, before the press and release of Caps Lock that set it.
  EXPECT_EQ(PlatGetKeyState(PLAT_VK_CAPITAL) & 1, 0);
  push(Key(SDL_SCANCODE_CAPSLOCK, true));
  push(Key(SDL_SCANCODE_CAPSLOCK, false));
  EXPECT_EQ(PlatGetKeyState(PLAT_VK_CAPITAL), 1);  // up, toggled
  // Mouse buttons have virtual keys too and share the same state.
  push(Button(SDL_BUTTON_LEFT, true, 0, 0));
  EXPECT_LT(PlatGetKeyState(PLAT_VK_LBUTTON), 0);
}

// The same script gives the same messages on both backends.
class PlatInputScript : public ::testing::TestWithParam<bool> {};

// Runs once headless and once through SDL. The script avoids whatever would differ between the
// two, so one list of expected messages serves both.
TEST_P(PlatInputScript, DrivesEitherBackendAlike) {
  PlatInputFixture f(GetParam());
  std::vector<PlatInputEvent> script;
  std::string error;
  // Keys are given as decimal virtual keys: 65 is A, 18 Alt, 115 F4, 13 Return, 8 Backspace, 9 Tab
  // and 27 Escape. Several lines share a time and must still come out in the order written.
  const std::string text =
      "# comment\n"
      "at 0 move 10 20\n"
      "\n"
      "at 5 ldown\n"
      "at 5 lup\n"
      "at 6 rdown\n"
      "at 6 rup\n"
      "at 7 key 65\n"
      "at 7 char 233\n"
      "at 7 keyup 65\n"
      "at 8 key 18\n"
      "at 8 key 115\n"
      "at 8 keyup 115\n"
      "at 8 keyup 18\n"
      "at 8 key 13\n"
      "at 8 keyup 13\n"
      "at 8 key 8\n"
      "at 8 key 9\n"
      "at 8 key 27\n"
      "at 9 wheel -1\n"
      "at 9 activate 0\n"
      "at 9 close\n";
  ASSERT_TRUE(PlatInputParseScript(text.data(), text.size(), &script, &error)) << error;
  // Set before Open, because creating the window starts the clock the times are measured from.
  PlatInputSetScript(script);
  PlatHwnd w = f.Open();
  ASSERT_NE(w, 0u);  // the script's clock starts at the window's creation
  // 24 is the length of the list below and has to change with it. The 50 rounds bound the wait, so
  // a lost message ends in a failed comparison and not in a hang.
  for (int i = 0; i < 50 && gSeen.size() < 24; ++i) {
    PlatWaitMessage(20);
    f.Drain();
  }
  // The A key brings no character by itself; the one after it comes from the char line, 233 being
  // 0xE9, with an lParam of 1. The control keys do bring theirs. The wheel line uses the position
  // of the only move, as in the SDL cases.
  const std::vector<Triple> want = {
      {PLAT_WM_MOUSEMOVE, 0, 10 | 20 << 16},
      {PLAT_WM_LBUTTONDOWN, PLAT_MK_LBUTTON, 10 | 20 << 16},
      {PLAT_WM_LBUTTONUP, 0, 10 | 20 << 16},
      {PLAT_WM_RBUTTONDOWN, PLAT_MK_RBUTTON, 10 | 20 << 16},
      {PLAT_WM_RBUTTONUP, 0, 10 | 20 << 16},
      {PLAT_WM_KEYDOWN, 'A', 0x001E0001},
      {PLAT_WM_CHAR, 0xE9, 1},
      {PLAT_WM_KEYUP, 'A', 0xC01E0001},
      {PLAT_WM_SYSKEYDOWN, PLAT_VK_MENU, 0x20380001},
      {PLAT_WM_SYSKEYDOWN, PLAT_VK_F4, 0x203E0001},
      {PLAT_WM_SYSKEYUP, PLAT_VK_F4, 0xE03E0001},
      {PLAT_WM_SYSKEYUP, PLAT_VK_MENU, 0xC0380001},
      // The keys that type a control character type it on either backend.
      {PLAT_WM_KEYDOWN, PLAT_VK_RETURN, 0x001C0001},
      {PLAT_WM_CHAR, 0x0D, 0x001C0001},
      {PLAT_WM_KEYUP, PLAT_VK_RETURN, 0xC01C0001},
      {PLAT_WM_KEYDOWN, PLAT_VK_BACK, 0x000E0001},
      {PLAT_WM_CHAR, 0x08, 0x000E0001},
      {PLAT_WM_KEYDOWN, PLAT_VK_TAB, 0x000F0001},
      {PLAT_WM_CHAR, 0x09, 0x000F0001},
      {PLAT_WM_KEYDOWN, PLAT_VK_ESCAPE, 0x00010001},
      {PLAT_WM_CHAR, 0x1B, 0x00010001},
      {PLAT_WM_MOUSEWHEEL, 0xFF88u << 16, (kClientX + 10) | (kClientY + 20) << 16},
      {PLAT_WM_ACTIVATEAPP, 0, 0},
      {PLAT_WM_CLOSE, 0, 0},
  };
  EXPECT_EQ(gSeen, want);
}

// The layer knows no units: an aim line asks the program's hook when it is
// due and moves the pointer where the hook says, as a move line would.
bool AimAtSeven(i32 type, i32 classId, i32* x, i32* y) {
  // Answers for type 1 with class 7 and leaves x and y alone otherwise. The script's second aim
  // line asks for type 2, which makes it the refused one.
  if (type != 1 || classId != 7) return false;
  *x = 40;
  *y = 50;
  return true;
}

TEST_P(PlatInputScript, AimLinesMoveWhereTheHookSays) {
  // A press in the same ms lands where the aim put the pointer, though SDL
  // may not have handled the motion yet.
  const std::string text = "at 0 aim 1 7\nat 0 ldown\nat 1 aim 2 7\nat 1 lup\n";
  // Both rows play the same script. Without a hook the pointer never moves, so the clicks land at
  // (0, 0) and their lParam is 0.
  const struct Case {
    const char* what;
    PlatInputAimHook hook;
    std::vector<Triple> want;
  } cases[] = {
      {"a point, then none: the second line does nothing", AimAtSeven,
       {{PLAT_WM_MOUSEMOVE, 0, 40 | 50 << 16},
        {PLAT_WM_LBUTTONDOWN, PLAT_MK_LBUTTON, 40 | 50 << 16},
        {PLAT_WM_LBUTTONUP, 0, 40 | 50 << 16}}},
      {"no hook: aim lines do nothing", nullptr,
       {{PLAT_WM_LBUTTONDOWN, PLAT_MK_LBUTTON, 0}, {PLAT_WM_LBUTTONUP, 0, 0}}},
  };
  for (const Case& c : cases) {
    PlatInputFixture f(GetParam());
    std::vector<PlatInputEvent> script;
    std::string error;
    ASSERT_TRUE(PlatInputParseScript(text.data(), text.size(), &script, &error)) << error;
    PlatInputSetAimHook(c.hook);
    PlatInputSetScript(script);
    ASSERT_NE(f.Open(), 0u);
    // Stops at the expected count or after 50 rounds, as the rows expect different numbers of
    // messages.
    for (int i = 0; i < 50 && gSeen.size() < c.want.size(); ++i) {
      PlatWaitMessage(20);
      f.Drain();
    }
    // The hook is not part of what the fixture resets, so it is taken out here before the next row
    // or test.
    PlatInputSetAimHook(nullptr);
    EXPECT_EQ(gSeen, c.want) << c.what;
  }
}

// What the two hooks were called with, kept global because the hooks are plain functions. The test
// clears both before it sets the hooks.
std::vector<std::pair<u32, bool>> gPicks;
void RecordPick(u32 code, bool cursor) { gPicks.emplace_back(code, cursor); }
std::vector<u32> gGrounds;
void RecordGround(u32 code) { gGrounds.push_back(code); }

// The press at 1 ms is the end marker. The other lines are due at 0, so once it has arrived they
// have had their turn, and gSeen shows that none of them became a window message.
TEST_P(PlatInputScript, PickLinesGoToTheHookAndNotToTheWindow) {
  // A short code is padded with spaces, as the item tables keep codes; a
  // ground line goes to its own hook.
  const std::string text = "at 0 pick hlm\nat 0 ground hp1\nat 0 pick 7 cursor\nat 1 ldown\n";
  PlatInputFixture f(GetParam());
  std::vector<PlatInputEvent> script;
  std::string error;
  ASSERT_TRUE(PlatInputParseScript(text.data(), text.size(), &script, &error)) << error;
  gPicks.clear();
  gGrounds.clear();
  PlatInputSetPickHook(RecordPick);
  PlatInputSetGroundHook(RecordGround);
  PlatInputSetScript(script);
  ASSERT_NE(f.Open(), 0u);
  // Waits for the first window message, which should be the press.
  for (int i = 0; i < 50 && gSeen.empty(); ++i) {
    PlatWaitMessage(20);
    f.Drain();
  }
  PlatInputSetPickHook(nullptr);
  PlatInputSetGroundHook(nullptr);
  // Codes are packed with the first character in the lowest byte: "hp1" and one space give
  // 0x20317068.
  EXPECT_EQ(gGrounds, std::vector<u32>{'h' | 'p' << 8 | '1' << 16 | ' ' << 24});
  // The flag is true for the line that ends in "cursor". The one-character code 7 takes three
  // spaces.
  const std::vector<std::pair<u32, bool>> want = {{'h' | 'l' << 8 | 'm' << 16 | ' ' << 24, false},
                                                  {'7' | ' ' << 8 | ' ' << 16 | ' ' << 24, true}};
  EXPECT_EQ(gPicks, want);
  const std::vector<Triple> onlyThePress = {{PLAT_WM_LBUTTONDOWN, PLAT_MK_LBUTTON, 0}};
  EXPECT_EQ(gSeen, onlyThePress);
}

// Makes two runs of each parameterised test above.
INSTANTIATE_TEST_SUITE_P(PlatInputScript, PlatInputScript, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           // googletest appends this to the test's name, so it must differ between
                           // the parameters and use letters and digits alone.
                           return std::string(info.param ? "Headless" : "Sdl");
                         });

TEST(PlatInputScriptText, BadLinesSayWhichAndWhy) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"at 10 move 1 2\nat 5 close\n", "line 2: time goes back"},
      {"move 1 2\n", "line 1: expected \"at MS EVENT\""},
      {"at x close\n", "line 1: bad time"},
      {"at -1 close\n", "line 1: bad time"},
      {"at 1\n", "line 1: missing event"},
      {"\n\nat 1 jump\n", "line 3: unknown event"},
      {"at 1 move 5\n", "line 1: missing or bad number"},
      {"at 1 move 5 6 7\n", "line 1: too many arguments"},
      {"at 1 close now\n", "line 1: too many arguments"},
      {"at 1 key 7\n", "line 1: unknown virtual key"},
      {"at 1 key 300\n", "line 1: unknown virtual key"},
      {"at 1 char 129\n", "line 1: not a Windows-1252 character"},
      {"at 1 char 0\n", "line 1: not a Windows-1252 character"},
      {"at 1 move 40000 1\n", "line 1: position out of range"},
      {"at 1 wheel 0\n", "line 1: notches out of range"},
      {"at 1 activate 2\n", "line 1: expected 0 or 1"},
      {"at 99999999999 close\n", "line 1: bad time"},
      {"at 1 key 6x5\n", "line 1: missing or bad number"},
      {"at 1 aim 6 0\n", "line 1: unit type out of range"},
      {"at 1 aim 1 -2\n", "line 1: class out of range"},
      {"at 1 aim 1 65536\n", "line 1: class out of range"},
      {"at 1 aim 1\n", "line 1: missing or bad number"},
      {"at 1 pick\n", "line 1: missing item code"},
      {"at 1 pick hlmxy\n", "line 1: an item code has at most 4 characters"},
      {"at 1 pick hl\x01m\n", "line 1: an item code is printable characters"},
      {"at 1 pick hlm ground\n", "line 1: expected \"cursor\" or the line's end"},
      {"at 1 pick hlm cursor now\n", "line 1: too many arguments"},
      {"at 1 ground hlm cursor\n", "line 1: too many arguments"},
      {"at 1 ground\n", "line 1: missing item code"},
  };
  for (const auto& c : cases) {
    // Starts with one event in the list, so a parser that clears or appends before it fails is
    // caught by the size check.
    std::vector<PlatInputEvent> events{{1, PLAT_INPUT_CLOSE, 0, 0}};
    std::string error;
    EXPECT_FALSE(PlatInputParseScript(c.text, std::strlen(c.text), &events, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_EQ(events.size(), 1u) << "left as it was";
  }
  std::vector<PlatInputEvent> events;
  std::string error;
  // Leading blanks, a comment, CR LF line ends and trailing blanks must all be accepted.
  const char* ok = "  # only comments\r\nat 3 key 27\r\nat 3 wheel 2   \n";
  ASSERT_TRUE(PlatInputParseScript(ok, std::strlen(ok), &events, &error)) << error;
  // The comment line gives no event, and two lines with the same time are not a step back.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, PLAT_INPUT_KEY);
  EXPECT_EQ(events[0].a, 27);
  EXPECT_EQ(events[1].atMs, 3u);
  EXPECT_EQ(events[1].a, 2);
}

TEST(PlatInputScriptText, ABadScriptEndsTheProgramAtStart) {
  vqtest::TempDir dir;
  vqtest::WriteText(dir / "s", "at 1 close\nat 2 fly\n");
  // Run in a child: the layer ends the process.
  pid_t pid = fork();
  // The child sets its own environment and backend, so the parent's stay as they were. Window
  // creation is what reads the script here.
  if (pid == 0) {
    setenv("VQ_INPUT_SCRIPT", (dir / "s").c_str(), 1);
    PlatLayerSetHeadless(true);
    PlatWindowCreateEx(nullptr, "t", PLAT_WS_POPUP, 0, 0, 0, 10, 10, PlatDefWindowProc);
    // Reached if creation returns, so a script that is let through shows as 0 and not the expected
    // 1. _exit leaves at once, without the exit handlers and stream flushes inherited from the
    // parent.
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // Rules out a child killed by a signal, for which WEXITSTATUS would mean nothing.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

}  // namespace

namespace {

// A mapper with one character, enough to tell its answer from the Windows-1252 default. 0 means
// that the code point has no byte.
u8 CyrillicZhe(u32 cp) { return cp == 0x0416 ? 0xC6 : 0; }

}  // namespace

TEST(PlatInputText, TextLinesTypeEachCharacter) {
  std::vector<PlatInputEvent> events;
  std::string error;
  // In the script itself a quote and a backslash inside the text are each written with a backslash
  // before them. The char line after it marks where the text's events must end.
  const char* ok = "at 5 text \"h\xC3\xA9 \\\"\xE2\x82\xAC\\\\\"\nat 9 char 65\n";
  ASSERT_TRUE(PlatInputParseScript(ok, std::strlen(ok), &events, &error)) << error;
  std::vector<i32> chars;
  // Each character is an event of its own with the line's time. They hold code points, so the euro
  // sign is still 0x20AC here and not the byte 0x80; no character set has been applied yet.
  for (const PlatInputEvent& e : events) {
    if (e.kind == PLAT_INPUT_TEXT) {
      EXPECT_EQ(e.atMs, 5u);
      chars.push_back(e.a);
    }
  }
  EXPECT_EQ(chars, (std::vector<i32>{'h', 0xE9, ' ', '"', 0x20AC, '\\'}));
  EXPECT_EQ(events.back().kind, PLAT_INPUT_CHAR);
  // C3 alone is a sequence cut short, and C0 A9 an overlong form of a character that fits in one
  // byte. A backslash before n is refused, as is a text with no characters.
  const struct {
    const char* text;
    const char* error;
  } bad[] = {
      {"at 1 text hello\n", "line 1: expected a quoted text"},
      {"at 1 text \"open\n", "line 1: the text has no closing quote"},
      {"at 1 text \"\xC3\"\n", "line 1: bad UTF-8 in the text"},
      {"at 1 text \"\xC0\xA9\"\n", "line 1: bad UTF-8 in the text"},
      {"at 1 text \"\\n\"\n", "line 1: bad escape in the text"},
      {"at 1 text \"\"\n", "line 1: empty text"},
      {"at 1 text \"a\" b\n", "line 1: too many arguments"},
      {"at 9 close\nat 1 text \"a\"\n", "line 2: time goes back"},
  };
  for (const auto& c : bad) {
    EXPECT_FALSE(PlatInputParseScript(c.text, std::strlen(c.text), &events, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

// Ctrl with A, C, N, V or X types the letter's place in the alphabet: A is 0x01, N 0x0E, X 0x18. B
// gives its key message and no character, so not every letter does this. The first literal is
// split before the a because a is a hex digit and would be read into the escape.
TEST(PlatInputText, TypedTextGoesThroughTheMapperAndCtrlLettersGiveControlCharacters) {
  struct Case {
    const char* name;
    PlatCharMapper mapper;
    std::vector<SDL_Event> events;
    std::vector<Triple> want;
  } cases[] = {
      {"the mapper's byte, a character it lacks dropped", CyrillicZhe,
       {Text("\xD0\x96" "a\xC3\xA9")},
       {{PLAT_WM_CHAR, 0xC6, 1}, {PLAT_WM_CHAR, 'a', 1}}},
      {"Windows-1252 without one", nullptr, {Text("\xD0\x96\xC3\xA9")}, {{PLAT_WM_CHAR, 0xE9, 1}}},
      {"Ctrl+A, C, V and X", nullptr,
       {Key(SDL_SCANCODE_LCTRL, true), Key(SDL_SCANCODE_A, true), Key(SDL_SCANCODE_C, true),
        Key(SDL_SCANCODE_V, true), Key(SDL_SCANCODE_X, true), Key(SDL_SCANCODE_B, true), Key(SDL_SCANCODE_LCTRL, false)},
       {{PLAT_WM_KEYDOWN, PLAT_VK_CONTROL, 0x001D0001},
        {PLAT_WM_KEYDOWN, 'A', 0x001E0001},
        {PLAT_WM_CHAR, 0x01, 0x001E0001},
        {PLAT_WM_KEYDOWN, 'C', 0x002E0001},
        {PLAT_WM_CHAR, 0x03, 0x002E0001},
        {PLAT_WM_KEYDOWN, 'V', 0x002F0001},
        {PLAT_WM_CHAR, 0x16, 0x002F0001},
        {PLAT_WM_KEYDOWN, 'X', 0x002D0001},
        {PLAT_WM_CHAR, 0x18, 0x002D0001},
        {PLAT_WM_KEYDOWN, 'B', 0x00300001},
        {PLAT_WM_KEYUP, PLAT_VK_CONTROL, 0xC01D0001}}},
      {"Ctrl+N, the chat's name key", nullptr,
       {Key(SDL_SCANCODE_LCTRL, true), Key(SDL_SCANCODE_N, true), Key(SDL_SCANCODE_LCTRL, false)},
       {{PLAT_WM_KEYDOWN, PLAT_VK_CONTROL, 0x001D0001},
        {PLAT_WM_KEYDOWN, 'N', 0x00310001},
        {PLAT_WM_CHAR, 0x0E, 0x00310001},
        {PLAT_WM_KEYUP, PLAT_VK_CONTROL, 0xC01D0001}}},
  };
  for (const Case& c : cases) {
    // Set before PlayCase builds its fixture and in force through the drain, where the text is
    // turned into bytes. A null mapper selects Windows-1252.
    PlatInputSetCharMapper(c.mapper);
    PlayCase(c.name, c.events, c.want);
  }
  // Back to the default for later tests, which the next line confirms with the euro sign.
  PlatInputSetCharMapper(nullptr);
  EXPECT_EQ(PlatInputCharToByte(0x20AC), 0x80);
}
