// The window library's core: the factory's argument orders, the live and dead
// lists, input dispatch with the modal layer, the wheel, the frame's drawing
// order and the loop's pacing on the test clock.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Corbel/Src/MemPool.h"
#include "Platform/PlatThread.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "VqWin/Src/VqWinArchive.h"
#include "VqWin/Src/VqWinControls.h"
#include "VqWin/Src/VqWinMain.h"
#include "VqWin/Src/VqWinState.h"
#include "kit/CelWriter.h"
#include "media/VqCMPCel.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"

namespace {

// Callbacks append a letter and the control's tag here, so one string comparison checks both who
// was called and in what order: "d1d2" is the mouse-down of control 1, then of control 2.
std::string gTrace;
std::vector<std::string> gDraws;

void Note(const std::string& s) { gTrace += s; }

// A control of the test's own, allocated as the creators do.
ControlRecord* MakeControl(u32 type, i32 x, i32 y, i32 w, i32 h, u32 flags = VqWIN_FLAG_ENABLED | VqWIN_FLAG_VISIBLE) {
  // The 8 bytes past the record leave room for the tag, which SetTag writes there.
  auto* c = static_cast<ControlRecord*>(MEM_ALLOC(sizeof(ControlRecord) + 8));
  // Zeroing leaves the callbacks null and the tag 0, so a test sets just the routines it wants to
  // hear from.
  std::memset(c, 0, sizeof(ControlRecord) + 8);
  c->eType = type;
  c->dwFlags = flags;
  c->nX = x;
  // nY is the bottom edge, not the top, and is itself outside the control: y 50 with height 20
  // covers rows 30 to 49.
  c->nY = y;
  c->nWidth = w;
  c->nHeight = h;
  // Registering appends to the live list, so controls are dispatched and drawn in the order a test
  // makes them.
  VqWinControlRegister(c);
  return c;
}

// The index a control was given (kept in the bytes after its head).
u32 Tag(const ControlRecord* c) { return *reinterpret_cast<const u32*>(c + 1); }
// Writes just past the record, so it suits controls from MakeControl; a bare ControlRecord on the
// stack has no room for a tag.
void SetTag(ControlRecord* c, u32 tag) { *reinterpret_cast<u32*>(c + 1) = tag; }

u32 DownNote(ControlRecord* c, MSGPARAMS*) {
  // The 0 returned says the message was not consumed, which lets the dispatch go on to the next
  // control.
  Note("d" + std::to_string(Tag(c)));
  return 0;
}
u32 UpNote(ControlRecord* c, MSGPARAMS*) {
  Note("u" + std::to_string(Tag(c)));
  return 0;
}
u32 KeyNote(ControlRecord* c, MSGPARAMS*) {
  Note("k" + std::to_string(Tag(c)));
  return 0;
}
void DrawNote(ControlRecord* c) { gDraws.push_back("control " + std::to_string(Tag(c))); }
void TickNote(ControlRecord* c) { Note("t" + std::to_string(Tag(c))); }

// Packs the position as the platform does, x in the low 16 bits and y in the high 16: x 15, y 40
// becomes 0x0028000F. Both must lie in 0 to 65535, since a negative x would fill y's half with
// sign bits.
MSGPARAMS Message(u32 message, PlatWParam wparam, i32 x = 0, i32 y = 0) {
  MSGPARAMS m{};
  m.message = message;
  m.wparam = wparam;
  m.lparam = static_cast<PlatLParam>(static_cast<u32>(x) | static_cast<u32>(y) << 16);
  return m;
}

// Records the frame number and the position as text, so images, rectangles, controls and scene
// calls can be compared as one ordered list.
u32 DrawImageNote(CelContext* cel, i32 x, i32 y, u32, u32, const u8*) {
  gDraws.push_back("image " + std::to_string(cel->nFrame) + " " + std::to_string(x) + " " + std::to_string(y));
  return 1;
}
void DimNote(i32 l, i32 t, i32 r, i32 b, u8 color, u8 alpha) {
  gDraws.push_back("dim " + std::to_string(l) + " " + std::to_string(t) + " " + std::to_string(r) + " " +
                   std::to_string(b) + " " + std::to_string(color) + " " + std::to_string(alpha));
}
void ClearNote(u32) { gDraws.push_back("clear"); }
u32 EndNote() {
  gDraws.push_back("end");
  return 1;
}
void PreviewNote(u32 pass) { gDraws.push_back("previews " + std::to_string(pass)); }

// Lives outside the fixture because its address is handed to the graphics library, which goes on
// calling through it after StartGraphics has returned.
RendererInterface gRenderer;

// A cel of a few 4 x 4 frames, in a buffer the cel owns.
CelFile* MakeCel(u32 frames) {
  vqdata::CelSource source;
  std::string error;
  EXPECT_TRUE(vqdata::ParseCelSource("size 4 4\nframes " + std::to_string(frames) + "\nshape fill 9\n", &source, &error))
      << error;
  std::vector<u8> bytes = vqdata::BuildCel(source);
  // The built bytes belong to a vector that dies at the return, so they are copied into a pool
  // buffer that the cel can take over.
  u8* image = static_cast<u8*>(MEM_ALLOC(static_cast<u32>(bytes.size())));
  std::memcpy(image, bytes.data(), bytes.size());
  CelFile* cel = nullptr;
  VqCMPCelFileCreate(image, static_cast<u32>(bytes.size()), &cel, __FILE__, __LINE__, -1);
  return cel;
}

// Fixture for the tests below. The library keeps its state in globals, so SetUp puts the window
// data, loop flags, hooks and notes back to a known start, and TearDown empties both control
// lists, so that no test sees another's controls.
class WinCore : public testing::Test {
 protected:
  void SetUp() override {
    sgtWindowData = WindowData{};
    gWinLoopRunning = 1;
    gWinAppActive = 1;
    gWinOwnCursor = 0;
    gTrace.clear();
    gDraws.clear();
    VqWinSetControlHooks(nullptr);
  }
  void TearDown() override {
    while (ControlRecord* c = VqWinGetLiveControls()) VqWinControlUnregister(c);
    // The unregistered controls are now on the dead list. One still marked as inside its click
    // would stop the freeing there, and the lock would prevent it altogether, so flags and lock
    // are cleared before the free call.
    for (ControlRecord* c = VqWinGetDeadControls(); c; c = c->pNext) c->dwFlags = 0;
    sgtWindowData.deadChildrenLocked = 0;
    VqWinFreeDeadControls();
    VqWinSetControlHooks(nullptr);
    // Set just when StartGraphics got to its end, so tests without graphics skip the shutdown.
    if (m_graphics) {
      VqGfxShutdown();
      vqgfxtest::ClearRenderers();
    }
    PlatTestClockEnable(false);
  }
  // A renderer whose image, dim, clear and end calls are noted in order.
  void StartGraphics() {
    // Starts from a copy of the recording renderer and replaces four entries; the rest keep
    // recording without adding to gDraws.
    gRenderer = *vqgfxtest::RecordingRenderer();
    gRenderer.DrawImage = DrawImageNote;
    gRenderer.DrawFilledRectAlpha = DimNote;
    gRenderer.ClearScreen = ClearNote;
    gRenderer.EndScene = EndNote;
    vqgfxtest::InstallRenderer(1, &gRenderer);
    vqgfxtest::RecordingReset();
    ASSERT_EQ(VqGfxInitialize(nullptr, nullptr, 1, 1), 1u);
    m_graphics = true;
  }
  bool m_graphics = false;
};

// ---- factory -------------------------------------------------------------------------------

std::vector<std::uintptr_t> gArgs;
// A made-up address that is compared but not read through, so no record has to exist behind it.
ControlRecord* const kMade = reinterpret_cast<ControlRecord*>(0x1000);
ControlRecord* Creator(const std::uintptr_t* args, u32 count) {
  // Copies the words out, so the test can compare them after the factory call has ended.
  gArgs.assign(args, args + count);
  return kMade;
}

// One creator stands in for every type, so what differs between the cases is the words the factory
// picks and their order. Numbering the words by position makes a swapped pair show up as two
// swapped numbers.
TEST_F(WinCore, TheFactoryHandsEachCreatorItsWordsInItsOrder) {
  WinControlHooks hooks{};
  for (ControlCreator& c : hooks.create) c = Creator;
  VqWinSetControlHooks(&hooks);
  CelFile* const cel = reinterpret_cast<CelFile*>(0xCE1);
  // Word n holds 100 + n; word 8 points at the cel variable, which arrives as 0xCE1.
  struct Case {
    // Type 5, for example, expects words 2 to 5, then the cel, then word 9: 102, 103, 104, 105,
    // 0xCE1, 109.
    u32 type;
    std::vector<std::uintptr_t> words;
  } cases[] = {
      {1, {102, 103, 104, 105, 106, 107, 0xCE1, 110, 109, 112, 111}},
      {2, {102, 103, 104, 105, 0xCE1, 109, 110, 111}},
      {3, {102, 103, 104, 105, 0xCE1, 106, 109, 110, 107, 111}},
      {4, {102, 103, 104, 105, 106, 107, 0xCE1, 109, 112, 111, 110}},
      {5, {102, 103, 104, 105, 0xCE1, 109}},
      {6, {102, 103, 104, 105, 0xCE1, 109, 106, 110, 112, 107, 111}},
      {7, {102, 103, 104, 105, 110, 111}},
      {8, {102, 109}},
      {9, {102, 103, 104, 105, 109}},
      {10, {102, 103, 104, 105}},
      {12, {102, 103, 104, 105, 112, 111}},
      {13, {102, 103, 104, 105, 0xCE1, 106, 107}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    ControlCreateInfo info{};
    // Words count from 1 in the expected lists but from 0 in the array: word[1] holds 102 and is
    // word 2. The type and the cel pointer then overwrite words 1 and 8.
    for (u32 w = 0; w < 12; ++w) info.word[w] = 101 + w;
    info.word[0] = c.type;
    info.word[7] = reinterpret_cast<std::uintptr_t>(&cel);
    gArgs.clear();
    EXPECT_EQ(VqWinCreateControl(&info), kMade);
    EXPECT_EQ(gArgs, c.words);
  }
  // Without a cel variable the cel word is 0; popups and unknown types give null.
  ControlCreateInfo info{};
  info.word[0] = 5;
  EXPECT_NE(VqWinCreateControl(&info), nullptr);
  // Index 4 is where type 5 receives its cel; info was zeroed, so there is no variable to read it
  // from.
  EXPECT_EQ(gArgs[4], 0u);
  // Below the first type, the gap between 10 and 12, one past the last, and the largest 32-bit
  // value. The hooks are still installed, so an empty gArgs shows that no creator ran.
  for (std::uintptr_t type : {0u, 11u, 14u, 0xFFFFFFFFu}) {
    info.word[0] = type;
    gArgs.clear();
    EXPECT_EQ(VqWinCreateControl(&info), nullptr) << type;
    EXPECT_TRUE(gArgs.empty()) << type;
  }
  // Without the hooks the built types make their records: the video control
  // (type 9) too.
  VqWinSetControlHooks(nullptr);
  info.word[0] = VqWIN_SMACK;
  ControlRecord* video = VqWinCreateControl(&info);
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(VqWinGetControlType(video), VqWIN_SMACK);
  EXPECT_EQ(VqWinDestroyControl(&video), 1u);
}

TEST_F(WinCore, DestroyTakesTheRecordsTypeAndAlwaysClearsTheVariable) {
  ControlRecord* image = MakeControl(VqWIN_IMAGE, 0, 10, 10, 10);
  ControlRecord* button = MakeControl(VqWIN_BUTTON, 0, 10, 10, 10);
  ControlRecord* odd = MakeControl(20, 0, 10, 10, 10);
  // Destroying sets the caller's variable to null, so a second pointer is needed to find the
  // record afterwards.
  ControlRecord* keep = odd;
  EXPECT_EQ(VqWinDestroyControl(&image), 1u);
  EXPECT_EQ(image, nullptr);
  // Type 20 has no destroy routine: the result is 0 and the variable is cleared, yet the record
  // stays in the live list, behind the button. TearDown unregisters it.
  EXPECT_EQ(VqWinDestroyControl(&odd), 0u);
  EXPECT_EQ(odd, nullptr);
  EXPECT_EQ(VqWinGetLiveControls(), button);
  EXPECT_EQ(button->pNext, keep);
  ControlRecord* none = nullptr;
  EXPECT_EQ(VqWinDestroyControl(&none), 0u);
  EXPECT_EQ(VqWinDestroyControl(nullptr), 0u);
  EXPECT_EQ(VqWinGetControlType(button), VqWIN_BUTTON);
  EXPECT_EQ(VqWinGetControlType(nullptr), 0u);
}

// ---- lists and flags -----------------------------------------------------------------------

TEST_F(WinCore, UnregisterClearsEveryReferenceAndDeadControlsWaitForTheirFlags) {
  // The address is invalid but the list is empty, so it is not read through. With other controls
  // alive, an unlisted record gives 1 instead, as the second call for c[1] shows below.
  EXPECT_EQ(VqWinControlUnregister(reinterpret_cast<ControlRecord*>(0x10)), 0u);  // empty list
  ControlRecord* c[4];
  for (u32 i = 0; i < 4; ++i) c[i] = MakeControl(VqWIN_BUTTON, 0, 10, 10, 10);
  VqWinSetFocus(c[1]);
  VqWinSetEscapeButton(c[1]);
  VqWinSetModalLayer(c[1], 1);
  // VqWinSetFocus records just a request that the loop carries out later, so the current focus is
  // set by hand to check that unregistering clears both.
  sgtWindowData.focus = c[1];
  EXPECT_EQ(VqWinControlUnregister(c[1]), 1u);
  EXPECT_EQ(VqWinGetFocus(), nullptr);
  EXPECT_EQ(sgtWindowData.requestedFocus, nullptr);
  EXPECT_EQ(sgtWindowData.escapeButton, nullptr);
  EXPECT_EQ(VqWinGetModalLayer(), nullptr);
  EXPECT_EQ(sgtWindowData.dim, 0u);
  EXPECT_EQ(VqWinControlUnregister(c[1]), 1u);  // no longer in the list
  EXPECT_EQ(VqWinGetLiveControls(), c[0]);
  EXPECT_EQ(c[0]->pNext, c[2]);

  // The free list: a disabled one, an enabled one, one inside its click, one after it.
  VqWinControlUnregister(c[0]);
  VqWinControlUnregister(c[2]);
  VqWinControlUnregister(c[3]);
  // Dead controls queue in the order they were unregistered: c[1], c[0], c[2], c[3].
  c[1]->dwFlags = 0;
  c[0]->dwFlags = VqWIN_FLAG_ENABLED;
  c[2]->dwFlags = VqWIN_FLAG_ENABLED | VqWIN_FLAG_INCLICK;
  c[3]->dwFlags = 0;
  ASSERT_EQ(VqWinGetDeadControls(), c[1]);
  // While the lock is set nothing is freed, not even c[1], whose flags are all clear.
  sgtWindowData.deadChildrenLocked = 1;
  VqWinFreeDeadControls();
  EXPECT_EQ(VqWinGetDeadControls(), c[1]);
  sgtWindowData.deadChildrenLocked = 0;
  VqWinFreeDeadControls();
  // The walk freed c[1] and c[0], so being enabled does not hold a record, and stopped at c[2],
  // which is inside its click. c[3] has no flags but waits behind it. c[0] and c[1] must not be
  // read from here on.
  EXPECT_EQ(VqWinGetDeadControls(), c[2]);
  EXPECT_EQ(c[2]->pNext, c[3]);
  c[2]->dwFlags = 0;
  VqWinFreeDeadControls();
  EXPECT_EQ(VqWinGetDeadControls(), nullptr);
}

TEST_F(WinCore, FlagsAndTheirNullChecks) {
  ControlRecord* c = MakeControl(VqWIN_IMAGE, 0, 10, 10, 10, 0);
  VqWinSetControlEnabled(c, 1);
  VqWinSetControlVisible(c, 1);
  VqWinSetControlModal(c, 1);
  // Enabled is 1, visible 4 and modal 8, together 13. The visible query returns its bit, 4, rather
  // than 1.
  EXPECT_EQ(c->dwFlags, 13u);
  EXPECT_EQ(VqWinIsControlEnabled(c), 1u);
  EXPECT_EQ(VqWinIsControlVisible(c), 4u);
  VqWinSetControlEnabled(c, 0);
  VqWinSetControlModal(c, 0);
  EXPECT_EQ(c->dwFlags, 4u);
  VqWinSetControlEnabled(nullptr, 1);  // harmless
  // The check ends the process, so each call runs in a child process whose exit code and message
  // are matched.
  EXPECT_EXIT(VqWinIsControlEnabled(nullptr), testing::ExitedWithCode(255), "ptChild != NULL");
  EXPECT_EXIT(VqWinSetControlVisible(nullptr, 1), testing::ExitedWithCode(255), "ptChild != NULL");
  EXPECT_EXIT(VqWinIsControlVisible(nullptr), testing::ExitedWithCode(255), "ptChild != NULL");
}

// ---- input dispatch ------------------------------------------------------------------------

u32 gPressed = 0;
u32 PressNote(ControlRecord* b, MSGPARAMS*) {
  gPressed = Tag(b);
  return 1;
}

TEST_F(WinCore, AModalLayerFromTheThirdOfFiveTakesClicksKeysAndEscape) {
  ControlRecord* c[5];
  for (u32 i = 0; i < 5; ++i) {
    // All five share one rectangle, so a click inside it reaches every control that the modal
    // layer lets through.
    c[i] = MakeControl(VqWIN_BUTTON, 10, 50, 20, 20);  // x 10..29, y 30..49
    SetTag(c[i], i + 1);
    c[i]->pfMouseDown = DownNote;
    c[i]->pfMouseUp = UpNote;
    c[i]->pfKeyDown = KeyNote;
  }
  WinControlHooks hooks{};
  hooks.buttonPress = PressNote;
  VqWinSetControlHooks(&hooks);

  MSGPARAMS m = Message(PLAT_WM_LBUTTONDOWN, 0, 15, 40);
  VqWinOnMouseButton(&m);
  EXPECT_EQ(gTrace, "d1d2d3d4d5");
  EXPECT_EQ(VqWinIsMouseDown(), 1u);
  // The layer runs from c[2] to the end of the live list, so tags 3, 4 and 5 still hear input and
  // 1 and 2 do not.
  VqWinSetModalLayer(c[2], 0);
  // The left button's release comes last, so the mouse counts as up after the loop.
  for (u32 msg : {PLAT_WM_LBUTTONDOWN, PLAT_WM_RBUTTONDOWN, PLAT_WM_LBUTTONUP}) {
    gTrace.clear();
    m = Message(msg, 0, 15, 40);
    VqWinOnMouseButton(&m);
    EXPECT_EQ(gTrace, msg == PLAT_WM_LBUTTONUP ? "u3u4u5" : "d3d4d5") << msg;
  }
  EXPECT_EQ(VqWinIsMouseDown(), 0u);
  // The rectangle's right and bottom edges are outside it; the mouse-up goes to all.
  for (auto [x, y] : {std::pair{30, 40}, std::pair{15, 50}, std::pair{9, 40}, std::pair{15, 29}}) {
    gTrace.clear();
    m = Message(PLAT_WM_LBUTTONDOWN, 0, x, y);
    VqWinOnMouseButton(&m);
    EXPECT_EQ(gTrace, "") << x << "," << y;
  }
  // Escape presses its button only when the button is in the layer.
  VqWinSetEscapeButton(c[1]);
  gTrace.clear();
  m = Message(PLAT_WM_KEYDOWN, PLAT_VK_ESCAPE);
  VqWinOnEscape(&m);
  // The escape button, tag 2, lies before the layer, so Escape goes to the layer's controls as an
  // ordinary key.
  EXPECT_EQ(gPressed, 0u);
  EXPECT_EQ(gTrace, "k3k4k5");
  VqWinSetEscapeButton(c[3]);
  gTrace.clear();
  VqWinOnEscape(&m);
  EXPECT_EQ(gPressed, 4u);
  // Once the button is pressed, the key goes no further.
  EXPECT_EQ(gTrace, "");
  EXPECT_EQ(m.useResult, 1);
}

u32 gEditSeen = 0;
u32 EditConsumes(ControlRecord* c, MSGPARAMS*) {
  gEditSeen = Tag(c);
  // 0x100 is this test's own switch: setting it on a box makes the box consume the character.
  return c->dwFlags & 0x100 ? 1 : 0;
}
void DeselectNote(ControlRecord* c) { Note("x" + std::to_string(Tag(c))); }
// Stops the loop from inside its frame callback, so a test gets a single pass.
void StopAfterFirstFrame(u32) { VqWinStopMessageLoop(); }

TEST_F(WinCore, TheFocusComesAtTheNextPassAndItsEditBoxHearsKeysFirst) {
  PlatTestClockEnable(true);
  ControlRecord* a = MakeControl(VqWIN_EDITBOX, 0, 10, 10, 10);
  ControlRecord* b = MakeControl(VqWIN_EDITBOX, 0, 10, 10, 10);
  SetTag(a, 1);
  SetTag(b, 2);
  a->pfChar = b->pfChar = KeyNote;
  WinControlHooks hooks{};
  hooks.editBoxOnChar = EditConsumes;
  hooks.editBoxDeselect = DeselectNote;
  VqWinSetControlHooks(&hooks);
  VqWinSetFocus(a);
  VqWinSetFocus(b);  // a loses its selection
  // The second request replaces the first before any pass has run, and the box that had been asked
  // for is deselected at once.
  EXPECT_EQ(gTrace, "x1");
  EXPECT_EQ(VqWinGetFocus(), nullptr);
  VqWinMessageLoop(StopAfterFirstFrame);
  EXPECT_EQ(VqWinGetFocus(), b);
  gTrace.clear();
  MSGPARAMS m = Message(PLAT_WM_CHAR, 'a');
  VqWinOnChar(&m);
  EXPECT_EQ(gEditSeen, 2u);
  EXPECT_EQ(gTrace, "k1k2");  // not consumed: the controls in order
  b->dwFlags |= 0x100;
  gTrace.clear();
  VqWinOnChar(&m);
  EXPECT_EQ(gTrace, "");
  // A focus outside the modal layer is passed over.
  gEditSeen = 0;
  // The layer starts at b, so a, although focused, gets the key neither as an edit box nor as a
  // listed control.
  sgtWindowData.modalFirst = b;
  sgtWindowData.focus = a;
  VqWinOnChar(&m);
  EXPECT_EQ(gEditSeen, 0u);
  EXPECT_EQ(gTrace, "k2");
}

// A destroyed control's record must stay readable until the routine is done.
u32 DestroySelf(ControlRecord* c, MSGPARAMS*) {
  // A local copy takes the null that destroying writes.
  ControlRecord* self = c;
  VqWinDestroyControl(&self);
  VqWinFreeDeadControls();  // a frame inside the routine would not free it either
  c->nWidth += 1;
  return 0;
}

TEST_F(WinCore, AControlDestroyedFromItsOwnMouseDownLivesToTheFrameEnd) {
  StartGraphics();
  // Made with no flags, so neither enabled nor visible holds the record; what keeps it through the
  // free call is that its own mouse-down is still running.
  ControlRecord* c = MakeControl(VqWIN_BUTTON, 0, 20, 20, 20, 0);
  c->pfMouseDown = DestroySelf;
  MSGPARAMS m = Message(PLAT_WM_LBUTTONDOWN, 0, 5, 5);
  VqWinOnMouseButton(&m);
  EXPECT_EQ(VqWinGetLiveControls(), nullptr);
  ASSERT_EQ(VqWinGetDeadControls(), c);
  // 20 became 21, written after the destroy and the free call. The next frame frees the record,
  // after which c must not be read.
  EXPECT_EQ(c->nWidth, 21);
  VqWinDrawFrame();
  EXPECT_EQ(VqWinGetDeadControls(), nullptr);
}

std::vector<std::string> gWheel;
// A maximum of 0 means there is nothing to scroll, so the bar tagged 99 is passed over.
u32 BarMax(ControlRecord* c) { return Tag(c) == 99 ? 0 : 5; }
u32 BarWheel(MSGPARAMS*, ControlRecord* c, i32 steps) {
  gWheel.push_back("bar " + std::to_string(Tag(c)) + " " + std::to_string(steps));
  // The bar tagged 3 takes the steps; others decline, which sends the wheel on to the buttons.
  return Tag(c) == 3 ? 1 : 0;
}
u32 ButtonWheel(MSGPARAMS*, ControlRecord* c, i32 steps) {
  gWheel.push_back("button " + std::to_string(Tag(c)) + " " + std::to_string(steps));
  return 1;
}
u32 gPopup = 0;
u32 PopupActive() { return gPopup; }

TEST_F(WinCore, TheWheelGoesToTheNearerScrollBarThenToTheButtons) {
  WinControlHooks hooks{};
  hooks.scrollbarGetMaxValue = BarMax;
  hooks.scrollbarOnWheel = BarWheel;
  hooks.buttonOnWheel = ButtonWheel;
  hooks.popupIsActive = PopupActive;
  VqWinSetControlHooks(&hooks);
  ControlRecord* button = MakeControl(VqWIN_BUTTON, 0, 10, 10, 10);
  SetTag(button, 7);
  ControlRecord* far = MakeControl(VqWIN_SCROLLBAR, 500, 300, 10, 100);
  SetTag(far, 2);
  ControlRecord* nearBar = MakeControl(VqWIN_SCROLLBAR, 200, 300, 10, 100);  // rows 200..299
  SetTag(nearBar, 1);
  // This bar and the hidden one are closer to the mouse than nearBar, so each would win if its
  // maximum or its visibility were ignored.
  ControlRecord* empty = MakeControl(VqWIN_SCROLLBAR, 190, 300, 10, 100);
  SetTag(empty, 99);  // nothing to scroll
  ControlRecord* hidden = MakeControl(VqWIN_SCROLLBAR, 190, 300, 10, 100, VqWIN_FLAG_ENABLED);
  SetTag(hidden, 98);
  sgtWindowData.mouseX = 150;
  sgtWindowData.mouseY = 250;
  struct Case {
    i32 delta;
    i32 steps;
  } cases[] = {{-240, -2}, {100, 0}, {120, 1}, {-119, 0}, {360, 3}};
  for (const Case& c : cases) {
    gWheel.clear();
    // The delta travels in the high 16 bits; going through u32 first keeps the bits of a negative
    // delta, so -240 arrives as 0xFF10 there.
    MSGPARAMS m = Message(PLAT_WM_MOUSEWHEEL, static_cast<PlatWParam>(static_cast<u32>(c.delta) << 16));
    VqWinOnMouseWheel(&m);
    const std::string s = std::to_string(c.steps);
    EXPECT_EQ(gWheel, (std::vector<std::string>{"bar 1 " + s, "button 7 " + s})) << c.delta;
  }
  // A bar that takes the steps ends it; an open popup takes none.
  SetTag(nearBar, 3);
  gWheel.clear();
  MSGPARAMS m = Message(PLAT_WM_MOUSEWHEEL, static_cast<PlatWParam>(120u << 16));
  VqWinOnMouseWheel(&m);
  EXPECT_EQ(gWheel, std::vector<std::string>{"bar 3 1"});
  gPopup = 1;
  gWheel.clear();
  VqWinOnMouseWheel(&m);
  EXPECT_TRUE(gWheel.empty());
  gPopup = 0;
}

TEST_F(WinCore, TheNearerScrollBarPrefersOneBesideTheMouse) {
  sgtWindowData.mouseX = 100;
  sgtWindowData.mouseY = 100;
  // Plain stack records are enough, since the comparison takes the two bars directly and they are
  // not registered.
  ControlRecord a{}, b{};
  auto place = [](ControlRecord* s, i32 x, i32 bottom) {
    s->nX = x;
    s->nY = bottom;
    s->nWidth = 10;
    s->nHeight = 50;
  };
  // With a height of 50, a bottom of 120 covers rows 70 to 119 and so includes the mouse's row,
  // 100; a bottom of 300 covers 250 to 299 and does not. That is why a bar at x 300 can beat one
  // at x 100.
  struct Case {
    const char* what;
    i32 ax, ay, bx, by;
    char want;
  } cases[] = {
      {"both beside: the nearer on the left", 150, 120, 120, 120, 'b'},
      {"both beside, tie: b", 120, 120, 120, 130, 'b'},
      {"on it beats right of it", 95, 120, 110, 120, 'a'},
      {"only a beside", 300, 120, 100, 300, 'a'},
      {"only b beside", 50, 120, 300, 120, 'b'},
      {"neither: the smaller distance", 50, 300, 200, 120, 'b'},
      {"neither, tie: b", 80, 120, 80, 120, 'b'},
  };
  for (const Case& c : cases) {
    place(&a, c.ax, c.ay);
    place(&b, c.bx, c.by);
    EXPECT_EQ(VqWinNearerScrollbar(&a, &b), c.want == 'a' ? &a : &b) << c.what;
  }
  EXPECT_EQ(VqWinNearerScrollbar(nullptr, &b), &b);
  EXPECT_EQ(VqWinNearerScrollbar(&a, nullptr), &a);
}

// ---- frame -----------------------------------------------------------------------------------

TEST_F(WinCore, TheFrameDrawsBackgroundControlsDimModalControlsAndCursorInOrder) {
  StartGraphics();
  ASSERT_TRUE(vqgfxtest::RecordingRenderer());
  CelFile* background = MakeCel(12);
  CelFile* cursor = MakeCel(1);
  WinControlHooks hooks{};
  hooks.drawPreviews = PreviewNote;
  VqWinSetControlHooks(&hooks);
  // Registered first yet drawn last: its modal flag moves it behind the previews and the dimming.
  // The second frame, which has no modal layer, keeps that order.
  ControlRecord* modal = MakeControl(VqWIN_BUTTON, 0, 10, 10, 10, VqWIN_FLAG_MODAL);
  ControlRecord* plain = MakeControl(VqWIN_IMAGE, 0, 10, 10, 10);
  SetTag(modal, 1);
  SetTag(plain, 2);
  modal->pfDraw = plain->pfDraw = DrawNote;
  plain->pfTick = TickNote;
  VqWinSetBackground(background);
  VqWinSetCursorCel(cursor);
  VqWinSetModalLayer(modal, 1);
  VqWinSetCursorDrawn(1);
  // The cursor is expected at "0 29": x is kept from going below 0, and row 30 is passed as 29.
  sgtWindowData.mouseX = -5;
  sgtWindowData.mouseY = 30;
  VqWinDrawFrame();
  std::vector<std::string> want = {"clear"};
  // The background is a grid of four columns and three rows, each frame placed by its bottom edge.
  // Frame 9 falls in column 1, row 2, giving "image 9 256 479". The test frames are 4 x 4, so the
  // spacing does not come from their size.
  const char* rows[3] = {"256", "512", "479"};
  for (u32 f = 0; f < 12; ++f)
    want.push_back("image " + std::to_string(f) + " " + std::to_string(256 * (f % 4)) + " " + rows[f / 4]);
  for (const char* s : {"control 2", "previews 0", "previews 1", "previews 2", "dim 0 0 640 480 0 127", "control 1",
                        "image 0 0 29", "end"})
    want.push_back(s);
  EXPECT_EQ(gDraws, want);
  // The tick runs once per frame, and modal has no tick routine.
  EXPECT_EQ(gTrace, "t2");

  // Without background, dim or own cursor only the controls and previews.
  VqWinSetBackground(nullptr);
  VqWinSetModalLayer(nullptr, 0);
  VqWinSetCursorDrawn(0);
  gDraws.clear();
  VqWinDrawFrame();
  EXPECT_EQ(gDraws, (std::vector<std::string>{"clear", "control 2", "previews 0", "previews 1", "previews 2",
                                              "control 1", "end"}));
  // An override owns the screen: ticks only. A failed scene draws nothing but still frees.
  VqWinSetWindowProcOverride(PlatDefWindowProc);
  gDraws.clear();
  gTrace.clear();
  VqWinDrawFrame();
  EXPECT_TRUE(gDraws.empty());
  EXPECT_EQ(gTrace, "t2");
  VqWinSetWindowProcOverride(nullptr);
  vqgfxtest::RecordingScriptCalls(6, {true});
  // Puts plain on the dead list, so the failed frame has a record to free.
  VqWinControlUnregister(plain);
  VqWinDrawFrame();
  EXPECT_TRUE(gDraws.empty());
  EXPECT_EQ(VqWinGetDeadControls(), nullptr);
  VqWinFreeCelFile(background);
  VqWinFreeCelFile(cursor);
}

// ---- loop ----------------------------------------------------------------------------------

std::vector<u32> gFrameTicks;
u32 gStopAt = 0;
u32 gStallAt = 0xFFFFFFFF;
u32 gQuits = 0;
void NoteFrame(u32 n) {
  // The tick is noted before the stall and the stop check, so entry 0 exists when the check
  // subtracts it, and a stall shows up in the next frame's tick.
  gFrameTicks.push_back(PlatGetTickCount());
  if (n == gStallAt) PlatSleep(5000);
  // Time is measured from the loop's first frame, so the stop does not depend on what the clock
  // read at the start.
  if (PlatGetTickCount() - gFrameTicks[0] >= gStopAt) VqWinStopMessageLoop();
}
void NoteQuit() { ++gQuits; }
void QuitAtThirdFrame(u32 n) {
  gFrameTicks.push_back(n);
  // Frames count from 0, so 2 is the third.
  if (n == 2) PlatPostQuitMessage(0);
}

TEST_F(WinCore, TheLoopRuns25FramesASecondAndCatchesUpNoMoreThanASecond) {
  PlatTestClockEnable(true);
  gFrameTicks.clear();
  gStopAt = 1000;
  EXPECT_EQ(VqWinMessageLoop(NoteFrame), 0u);
  // 1000 ms at 40 ms a frame is 25 intervals, plus the frame at 0.
  ASSERT_EQ(gFrameTicks.size(), 26u);  // 0, 40, ..., 1000
  for (std::size_t i = 0; i < gFrameTicks.size(); ++i) EXPECT_EQ(gFrameTicks[i] - gFrameTicks[0], 40 * i) << i;

  // A first frame that stalls 5 s: the loop makes up at most one second of frames.
  gFrameTicks.clear();
  gStallAt = 0;
  // Leaves exactly one second of frames after the 5 s stall to be counted.
  gStopAt = 6000;
  VqWinMessageLoop(NoteFrame);
  // Put back because NoteFrame is shared with the next test, which must not stall.
  gStallAt = 0xFFFFFFFF;
  u32 afterStall = 0;
  for (u32 t : gFrameTicks)
    if (t - gFrameTicks[0] >= 5000 && t - gFrameTicks[0] < 6000) ++afterStall;
  EXPECT_GE(afterStall, 25u);
  // The second after the stall holds 25 regular frames and at most 25 made up, so 50; making up
  // the whole 5 s would add 125.
  EXPECT_LE(afterStall, 50u);
}

TEST_F(WinCore, TheQuitMessageEndsTheLoopOnceAndTheNextLoopRunsAgain) {
  PlatTestClockEnable(true);
  // Empties the message queue, so that a leftover message cannot end the loop early.
  PlatMsgReset();
  gFrameTicks.clear();
  gQuits = 0;
  VqWinSetQuitCallback(NoteQuit);
  VqWinMessageLoop(QuitAtThirdFrame);
  EXPECT_EQ(gQuits, 1u);
  EXPECT_EQ(gFrameTicks, (std::vector<u32>{0, 1, 2}));
  gFrameTicks.clear();
  gStopAt = 80;
  VqWinMessageLoop(NoteFrame);
  // Frames at 0, 40 and 80 ms. The loop runs normally although the one before ended on a quit
  // message, and this stop leaves the quit callback uncalled.
  EXPECT_EQ(gFrameTicks.size(), 3u);
  EXPECT_EQ(gQuits, 1u);
  VqWinSetQuitCallback(nullptr);
}

}  // namespace
