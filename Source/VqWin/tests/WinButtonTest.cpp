// The push button: frames in rows four apart, the label's font and place,
// the three behaviours by style under the dispatcher (with the click sound on
// the null device), the hot key, the wheel, the hover callback and the halts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Support.h"
#include "Platform/PlatPath.h"
#include "Platform/PlatSound.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KFile.h"
#include "VqTest.h"
#include "VqWin/Src/VqWinButton.h"
#include "VqWin/Src/VqWinControls.h"
#include "VqWin/Src/VqWinFont.h"
#include "VqWin/Src/VqWinState.h"
#include "WinTextFixture.h"
#include "kit/CelWriter.h"
#include "kit/WaveWriter.h"
#include "media/VqCMPCel.h"
#include "media/VqGfx.h"
#include "media/VqSound.h"
#include "media/VqSoundChannel.h"
#include "media/VqSoundFast.h"
#include "media/testing/VqGfxTestRenderers.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// Set before any test body runs; the comma operator makes the value true whatever setenv returns,
// and SetUp asserts it.
const bool kLogToStderr = (setenv("VQ_LOG_TO_STDERR", "1", 1), true);

// Every glyph is 8 wide; the large font is 12 high, the small one 10.
constexpr u8 kLargeHeight = 12, kSmallHeight = 10;

// Images and text share this one log in the order they are drawn. A test clears it just before the
// draw it wants to check.
std::vector<std::string> gDraws;
// The light value is printed as signed, so an argument with all bits set reads as -1 in the
// expected strings.
u32 DrawNote(CelContext* cel, i32 x, i32 y, u32 light, u32 mode, const u8*) {
  gDraws.push_back("image " + std::to_string(cel->nFrame) + " " + std::to_string(x) + " " + std::to_string(y) +
                   " light " + std::to_string(static_cast<i32>(light)) + " mode " + std::to_string(mode));
  return 1;
}
// Only a line's first glyph: where the line starts.
u32 GlyphNote(CelContext*, i32 x, i32 y, u32, u32 blend, u32 color) {
  // The spaces on both sides make the whole number match, so row 29 is not found in "y293". Only
  // the newest entry is compared, which is enough because the glyphs of one line come one after
  // another.
  const std::string row = " y" + std::to_string(y) + " ";
  if (!gDraws.empty() && gDraws.back().rfind("text", 0) == 0 && gDraws.back().find(row) != std::string::npos) return 1;
  gDraws.push_back("text x" + std::to_string(x) + row + "f" + std::to_string(VqWinGetFont()) + " c" +
                   std::to_string(color) + " b" + std::to_string(blend));
  return 1;
}
// Kept at namespace scope because its address is handed to the graphics layer and must stay valid
// until the renderers are cleared in TearDown.
RendererInterface gRenderer;

std::vector<std::string> gClicks;
// The control's x tells the buttons apart in the log. A message number of 0 is logged as "bare",
// which is how clicks from the hot key and the wheel arrive; m is read without a check, so the
// button must pass a message even then.
u32 Click(ControlRecord* c, MSGPARAMS* m) {
  gClicks.push_back(std::to_string(c->nX) + (m->message ? " msg " + std::to_string(m->message) : " bare"));
  return 5;
}
std::vector<i32> gHover;
i32 gHoverLock = 0;
// The lock is sampled inside the callback, since by the time the draw returns it is back at 0 and
// the test could no longer see it.
u32 Hover(ControlRecord*, MSGPARAMS* m) {
  gHover.push_back(static_cast<i32>(m->lparam));
  gHoverLock = sgtWindowData.deadChildrenLocked;
  return 0;
}

// Packs x into the low and y into the high sixteen bits: (150, 280) gives 280 * 65536 + 150 =
// 18350230. A negative x or one above 65535 would spill into y.
MSGPARAMS Message(u32 message, PlatWParam wparam, i32 x = 0, i32 y = 0) {
  MSGPARAMS m{};
  m.message = message;
  m.wparam = wparam;
  m.lparam = static_cast<PlatLParam>(static_cast<u32>(x) | static_cast<u32>(y) << 16);
  return m;
}

// Builds real controls over loose files, a headless sound device and a recording renderer. Tests
// place the cursor with Mouse, send messages through Press and Release, and then read gClicks,
// gDraws, gHover or Sounded.
class WinButton : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kLogToStderr);
    // This state is global, so without the reset the cursor position or a lock from an earlier
    // test would carry over.
    sgtWindowData = WindowData{};
    gDraws.clear();
    gClicks.clear();
    gHover.clear();
    // Loose files: the click sound from the kit's source and the two label fonts.
    vqdata::WaveSound click;
    std::string why;
    ASSERT_TRUE(vqdata::ParseWaveSource(vqtest::ReadText(vqtest::SourceDir() + "/data/sfx/cursor/button.txt"), &click,
                                        &why))
        << why;
    // A sound without samples could not be seen playing, and every check through Sounded would
    // lose its meaning.
    ASSERT_FALSE(click.samples.empty());
    std::vector<u8> wave;
    ASSERT_TRUE(vqdata::BuildWave(click, "", &wave, &why)) << why;
    const fs::path sfx = fs::path(m_root.Install()) / "data/global/sfx/cursor";
    fs::create_directories(sfx);
    vqtest::WriteText((sfx / "button.wav").string(), std::string(wave.begin(), wave.end()));
    FileSystemStart(1, 0);
    KFileSetBasePath((PlatHostToGamePath(m_root.Install()) + "\\").c_str());
    wintext::WriteFont(m_root.Install(), "FontExocet10", kLargeHeight, 8);
    wintext::WriteFont(m_root.Install(), "FontRidiculous", kSmallHeight, 8);
    // Row 1 supplies the label "Play" and row 2 the second line "Two lines"; the label tests pass
    // these row numbers as string ids.
    wintext::WriteStringTable(m_root.Install(), "string.tbl", "0\tnone\t\n1\tplay\tPlay\n2\tsecond\tTwo lines\n");
    wintext::WriteStringTable(m_root.Install(), "patchstring.tbl", "0\tpatch\tp\n");
    ASSERT_TRUE(StringTableLoad("ENG", 0));
    PlatLayerSetHeadless(true);
    VqSoundInit(0, 0);
    ASSERT_NE(VqSoundIsEnabled(), nullptr);
    // Sounded looks for a sound that is still playing. With the mixer thread stopped, none can run
    // out between the press and the check.
    VqSoundStopMixerThread();
    VqSoundUiInit();
    // Loaded up front, so a press finds the sound ready.
    ASSERT_EQ(VqSoundUiLoad(VqWIN_BUTTON_SOUND), 1u);
    gRenderer = *vqgfxtest::RecordingRenderer();
    // Only these two entries are replaced; the rest of the copied table still goes to the
    // recording renderer.
    gRenderer.DrawImage = DrawNote;
    gRenderer.DrawImageRecolored = GlyphNote;
    // The renderer has to be installed before VqGfxInitialize, which brings the graphics layer up
    // on it.
    vqgfxtest::InstallRenderer(1, &gRenderer);
    vqgfxtest::RecordingReset();
    ASSERT_EQ(VqGfxInitialize(nullptr, nullptr, 1, 1), 1u);
    // Sixteen frames leave room for every state: the highest frame that the draw cases expect is
    // 7.
    m_cel = MakeCel(16);
  }
  void TearDown() override {
    while (ControlRecord* c = VqWinGetLiveControls()) VqWinControlUnregister(c);
    // A test that stopped halfway may have left the lock set; it is cleared before the dead
    // controls are freed.
    sgtWindowData.deadChildrenLocked = 0;
    VqWinFreeDeadControls();
    // The controls hold this pointer, so they go first and the cel afterwards.
    VqCMPCelFileFree(m_cel);
    VqWinFreeFonts();
    StringTableUnload();
    VqGfxShutdown();
    vqgfxtest::ClearRenderers();
    VqSoundUiShutdown();
    VqSoundShutdown();
    KFileDestroy();
  }
  static CelFile* MakeCel(u32 frames, u32 height = 4) {
    vqdata::CelSource source;
    std::string error;
    EXPECT_TRUE(vqdata::ParseCelSource("size 4 " + std::to_string(height) + "\nframes " + std::to_string(frames) +
                                           "\nshape fill 9\n",
                                       &source, &error))
        << error;
    std::vector<u8> bytes = vqdata::BuildCel(source);
    // The cel is built in place over this block, which must therefore come from the engine's
    // allocator and outlive the call. Nothing here frees it separately; it goes with the cel in
    // TearDown.
    u8* image = static_cast<u8*>(MEM_ALLOC(static_cast<u32>(bytes.size())));
    std::copy(bytes.begin(), bytes.end(), image);
    CelFile* cel = nullptr;
    VqCMPCelFileCreate(image, static_cast<u32>(bytes.size()), &cel, __FILE__, __LINE__, -1);
    return cel;
  }
  // Through the factory, as the menus' tables make them.
  ControlRecord* Make(i32 x, i32 y, i32 w, i32 h, i32 style = 0, i32 hotKey = 0, i32 base = 0,
                      ControlMessageFn hover = nullptr, u16 labelId = 0) {
    // The words that are not set stay 0, so a default call gives a plain button without hot key,
    // label or hover callback.
    ControlCreateInfo info{};
    info.word[0] = VqWIN_BUTTON;
    info.word[1] = static_cast<std::uintptr_t>(x);
    info.word[2] = static_cast<std::uintptr_t>(y);
    info.word[3] = static_cast<std::uintptr_t>(w);
    info.word[4] = static_cast<std::uintptr_t>(h);
    info.word[5] = static_cast<std::uintptr_t>(hotKey);
    info.word[6] = labelId;
    // The address of m_cel is passed, not the cel itself, as the factory reads the cel through it.
    info.word[7] = reinterpret_cast<std::uintptr_t>(&m_cel);
    info.word[8] = reinterpret_cast<std::uintptr_t>(VqWinClickSlot(Click));
    info.word[9] = static_cast<std::uintptr_t>(base);
    info.word[10] = reinterpret_cast<std::uintptr_t>(hover);
    info.word[11] = static_cast<std::uintptr_t>(style);
    return VqWinCreateControl(&info);
  }
  // Valid only for controls made by Make: the cast does not check the type.
  static WinButtonRecord* Rec(ControlRecord* c) { return reinterpret_cast<WinButtonRecord*>(c); }
  // Draw routines take the cursor from these two fields, while a press or release carries its own
  // position in the message. Tests that need both to agree have to set both.
  static void Mouse(i32 x, i32 y) {
    sgtWindowData.mouseX = x;
    sgtWindowData.mouseY = y;
  }
  static void Press(i32 x, i32 y) {
    MSGPARAMS m = Message(PLAT_WM_LBUTTONDOWN, 1, x, y);
    VqWinOnMouseButton(&m);
  }
  static void Release(i32 x, i32 y) {
    MSGPARAMS m = Message(PLAT_WM_LBUTTONUP, 0, x, y);
    VqWinOnMouseButton(&m);
  }
  static void Draw() {
    for (ControlRecord* c = VqWinGetLiveControls(); c; c = c->pNext) c->pfDraw(c);
  }
  // Whether the click sound started since the last call.
  static bool Sounded() {
    // The state is read before everything is stopped. Because of that stop, a second call without
    // a new click gives false, and a call can also serve just to clear an earlier sound.
    const bool on = VqSoundUiIsPlaying() != 0;
    VqSoundUiStopAll();
    return on;
  }
  CelFile* m_cel = nullptr;
  vqtest::TempRoot m_root;
};

TEST_F(WinButton, TheFactoryRowSetsFramesPerImageAndTheHotKeyRoutine) {
  // The expected counts are one frame for each started 256 pixels in either direction: 272x35
  // needs 2 * 1 = 2, 600x300 needs 3 * 2 = 6, and an empty rectangle 0. Style 32 puts the disabled
  // image after the up and down ones, at twice that count: 2 for one frame, 4 for two.
  struct Case {
    i32 w, h, style, hotKey;
    i32 framesPerState, disabledOffset;
  } cases[] = {
      {272, 35, 0, 0, 2, 0}, {96, 32, 32, 0x0D, 1, 2}, {256, 512, 32, 0, 2, 4}, {600, 300, 0, 0, 6, 0}, {0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    ControlRecord* b = Make(10, 100, c.w, c.h, c.style, c.hotKey, 3);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->eType, VqWIN_BUTTON);
    EXPECT_EQ(b->dwFlags, VqWIN_FLAG_ENABLED | VqWIN_FLAG_VISIBLE);
    EXPECT_EQ(b->hCelFile, m_cel);
    EXPECT_EQ(Rec(b)->nFramesPerState, c.framesPerState);
    EXPECT_EQ(Rec(b)->nDisabledOffset, c.disabledOffset);
    EXPECT_EQ(Rec(b)->nBaseFrame, 3);
    EXPECT_EQ(Rec(b)->szLabel[0], 0);
    // The key routine is set only when a hot key was given, so other buttons take no part in key
    // handling.
    EXPECT_EQ(b->pfKeyDown != nullptr, c.hotKey != 0);
    // Resizing keeps the frames per image of the creation.
    VqWinButtonSetRect(b, 0, 50, 1000, 1000);
    EXPECT_EQ(Rec(b)->nFramesPerState, c.framesPerState);
    VqWinButtonDestroy(b);
  }
}

TEST_F(WinButton, DrawsItsImageInRowsFourFramesApart) {
  // With base frame 2, a 272 wide button shows frames 2 and 3, pressed 4 and 5, and its own
  // disabled image 6 and 7. The right piece starts 256 further on, at 356. For 256x512 the upper
  // piece is frame 2 at 300 - 255 = 45, and the lower one is frame 6, one row of four later.
  struct Case {
    const char* name;
    i32 w, h, style;
    u32 enabled;
    bool down;
    std::vector<std::string> draws;
  } cases[] = {
      {"272x35", 272, 35, 0, 1, false, {"image 2 100 300 light -1 mode 5", "image 3 356 300 light -1 mode 5"}},
      {"272x35 down", 272, 35, 0, 1, true, {"image 4 100 300 light -1 mode 5", "image 5 356 300 light -1 mode 5"}},
      {"256x512", 256, 512, 0, 1, false, {"image 2 100 45 light -1 mode 5", "image 6 100 300 light -1 mode 5"}},
      {"disabled, no image of its own", 272, 35, 0, 0, true,
       {"image 2 100 300 light -1 mode 1", "image 3 356 300 light -1 mode 1"}},
      {"disabled with its image", 272, 35, 32, 0, false,
       {"image 6 100 300 light -1 mode 5", "image 7 356 300 light -1 mode 5"}},
  };
  // The cursor must be over the button, since a pressed one shows its down frames only then.
  Mouse(150, 290);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ControlRecord* b = Make(100, 300, c.w, c.h, c.style, 0, 2);
    VqWinSetControlEnabled(b, c.enabled);
    // The first disabled case is set down as well, and still expects the up frames: being disabled
    // wins over being pressed.
    if (c.down) VqWinButtonSetDown(b, 1);
    gDraws.clear();
    b->pfDraw(b);
    EXPECT_EQ(gDraws, c.draws);
    VqWinButtonDestroy(b);
  }
  // Hidden: nothing.
  ControlRecord* b = Make(100, 300, 272, 35);
  VqWinSetControlVisible(b, 0);
  gDraws.clear();
  b->pfDraw(b);
  EXPECT_TRUE(gDraws.empty());
}

TEST_F(WinButton, TheLabelsFontAndPlaceComeFromTheHeight) {
  // Glyphs are 8 wide, so "Play" takes 32 and starts at 100 + (272 - 32) / 2 = 220. "Options"
  // takes 56, more than the 40 of its button, and stays at the left edge, 100. Being pressed moves
  // the text 2 left and 2 down. With two lines the lower one is at 300 - 7 + 4 = 297 and the upper
  // one 7 above it, at 290.
  struct Case {
    const char* name;
    i32 w, h, style;
    const char16_t* text;
    bool down;
    std::vector<std::string> lines;
  } cases[] = {
      // (35 - 12) / 2 = 11 above the bottom, 4 lower: 300 - 11 + 4.
      {"large", 272, 35, 0, u"Play", false, {"text x220 y293 f9 c0 b4"}},
      {"small 32", 96, 32, 0, u"Play", false, {"text x132 y292 f10 c0 b4"}},
      {"small 21", 96, 21, 0, u"Play", false, {"text x132 y297 f10 c0 b4"}},
      {"small 20", 96, 20, 0, u"Play", false, {"text x132 y296 f10 c0 b4"}},
      {"wider than the button", 40, 32, 0, u"Options", false, {"text x100 y292 f10 c0 b4"}},
      {"pressed", 272, 35, 0, u"Play", true, {"text x218 y295 f9 c0 b4"}},
      // q = (35 - 12) / 3 = 7: the second line ("Two lines", 72 wide) first.
      {"two lines", 272, 35, 64, u"Play", false, {"text x200 y297 f9 c0 b4", "text x220 y290 f9 c0 b4"}},
      {"two lines pressed", 272, 35, 64, u"Play", true, {"text x198 y299 f9 c0 b4", "text x218 y292 f9 c0 b4"}},
      {"no text", 272, 35, 0, u"", false, {}},
  };
  Mouse(150, 290);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ControlRecord* b = Make(100, 300, c.w, c.h, c.style);
    // Without a cel no image is drawn, so gDraws holds text entries only.
    b->hCelFile = nullptr;
    // Font 3 and colour 7 are passed deliberately: the expected lines show f9 or f10 and c0, which
    // the draw chooses itself.
    VqWinButtonSetLabel(b, 3, c.text, 7);
    // Set for every case, but only the ones with style 64 show a second line.
    VqWinButtonSetSecondLineId(b, 2);
    if (c.down) VqWinButtonSetDown(b, 1);
    gDraws.clear();
    b->pfDraw(b);
    EXPECT_EQ(gDraws, c.lines);
    // The setter's font and colour last only till the draw.
    EXPECT_EQ(Rec(b)->dwLabelColor, 0u);
    // The height alone decides: from 35 up it is font 9, below that font 10.
    EXPECT_EQ(Rec(b)->nFont, c.h >= 35 ? 9u : 10u);
    VqWinButtonDestroy(b);
  }
  // The creation's string id gives the label; the text is cut to 255 characters.
  ControlRecord* b = Make(100, 300, 272, 35, 0, 0, 0, nullptr, 1);
  EXPECT_EQ(std::u16string(Rec(b)->szLabel), u"Play");
  VqWinButtonSetLabelId(b, 9, 2, 0);
  EXPECT_EQ(std::u16string(Rec(b)->szLabel), u"Two lines");
  std::u16string longText(300, u'x');
  VqWinButtonSetLabel(b, 9, longText.c_str(), 0);
  EXPECT_EQ(std::u16string(Rec(b)->szLabel).size(), 255u);
}

TEST_F(WinButton, PlainStickyAndToggleUnderThePointer) {
  ControlRecord* plain = Make(100, 300, 100, 30);   // rows 270..299
  // Sticky and toggle buttons stand clear of the plain one, so one press reaches a single button.
  ControlRecord* sticky = Make(300, 300, 100, 30, VqWIN_BUTTON_STICKY);
  ControlRecord* toggle = Make(500, 300, 100, 30, VqWIN_BUTTON_TOGGLE | VqWIN_BUTTON_SILENT);

  // Plain: the click comes on the release over it, with the release's message.
  Press(150, 280);
  EXPECT_TRUE(Sounded());
  EXPECT_TRUE(gClicks.empty());
  EXPECT_EQ(VqWinButtonIsDown(plain), 1u);
  Release(150, 280);
  // The logged message is the release's own, which proves that the click did not come from the
  // press.
  EXPECT_THAT(gClicks, ElementsAre("100 msg " + std::to_string(PLAT_WM_LBUTTONUP)));
  EXPECT_EQ(VqWinButtonIsDown(plain), 0u);

  // Pressed, moved off (the draw follows the cursor) and released: no click;
  // moved back before the release: the click.
  for (bool back : {false, true}) {
    SCOPED_TRACE(back);
    gClicks.clear();
    Press(150, 280);
    // Row 310 is below the button's last row, 299, while x stays inside.
    Mouse(150, 310);
    Draw();
    // Only the shown state drops here. The button still counts as pressed, which is why moving
    // back can bring the click after all.
    EXPECT_EQ(Rec(plain)->bShownDown, 0);
    if (back) {
      // The far corner of the button: x runs from 100 to 199 and the rows from 270 to 299, so this
      // tests both limits.
      Mouse(199, 270);
      Draw();
    }
    // The release is sent from wherever the cursor was left, outside or back on the button.
    Release(sgtWindowData.mouseX, sgtWindowData.mouseY);
    EXPECT_EQ(gClicks.size(), back ? 1u : 0u);
    // The press ends with the release in both cases, whether or not it clicked.
    EXPECT_EQ(Rec(plain)->bDown, 0);
  }
  // Called for its side effect: it stops the sound left from the presses above, so the sticky
  // checks start silent.
  Sounded();

  // Sticky: pressed twice, one sound and one callback, on the press; releases
  // leave it down; the program lets it up.
  gClicks.clear();
  for (int i = 0; i < 2; ++i) {
    Press(350, 280);
    // The second press finds the button already down and does nothing, so only the first one
    // sounds.
    EXPECT_EQ(Sounded(), i == 0) << i;
    Release(350, 280);
  }
  EXPECT_THAT(gClicks, ElementsAre("300 msg " + std::to_string(PLAT_WM_LBUTTONDOWN)));
  EXPECT_EQ(VqWinButtonIsDown(sticky), 1u);
  Mouse(0, 0);
  Draw();
  EXPECT_EQ(VqWinButtonIsDown(sticky), 1u);  // wherever the cursor is
  // Letting it up by hand makes the next press count again; that press gives the second callback.
  VqWinButtonSetDown(sticky, 0);
  Press(350, 280);
  EXPECT_EQ(gClicks.size(), 2u);
  EXPECT_TRUE(Sounded());

  // Toggle: every press flips and calls back; silent.
  gClicks.clear();
  // Three presses take the button down, up and down, with a callback each time.
  for (u32 want : {1u, 0u, 1u}) {
    Press(550, 280);
    Release(550, 280);
    EXPECT_EQ(VqWinButtonIsDown(toggle), want);
  }
  EXPECT_EQ(gClicks.size(), 3u);
  EXPECT_FALSE(Sounded());

  // Disabled or hidden: the press falls through, nothing happens.
  VqWinSetControlEnabled(plain, 0);
  MSGPARAMS m = Message(PLAT_WM_LBUTTONDOWN, 1, 150, 280);
  Mouse(150, 280);
  // The routine is called directly because its result matters here: 0 means the press was not
  // taken.
  EXPECT_EQ(plain->pfMouseDown(plain, &m), 0u);
  VqWinSetControlEnabled(plain, 1);
  VqWinSetControlVisible(plain, 0);
  EXPECT_EQ(plain->pfMouseDown(plain, &m), 0u);
  EXPECT_FALSE(Sounded());
}

TEST_F(WinButton, TheHotKeyClicksOnceWithATwoFrameLookAndLeavesItUp) {
  ControlRecord* b = Make(100, 300, 272, 35, 0, PLAT_VK_RETURN, 0);
  // The cursor is kept off the button, so the pressed look below can only come from the key.
  Mouse(0, 0);
  MSGPARAMS enter = Message(PLAT_WM_KEYDOWN, PLAT_VK_RETURN);
  VqWinOnKeyDown(&enter);
  EXPECT_TRUE(Sounded());
  EXPECT_THAT(gClicks, ElementsAre("100 bare"));  // from the release routine
  // Two draws of the pressed frames, then the normal ones.
  std::vector<std::string> firstFrames;
  for (int i = 0; i < 3; ++i) {
    gDraws.clear();
    b->pfDraw(b);
    // Seven characters hold "image " and one digit, which is enough for the frames used here.
    firstFrames.push_back(gDraws.at(0).substr(0, 7));
  }
  // The pressed frames start at 2, after the two up frames of a 272 wide button. The third draw is
  // back at frame 0.
  EXPECT_THAT(firstFrames, ElementsAre("image 2", "image 2", "image 0"));
  // A release anywhere afterwards clicks nothing more.
  Release(600, 10);
  // The key press has already made its click, so the release must not add a second one.
  EXPECT_EQ(gClicks.size(), 1u);
  // Other keys, WM_CHAR of the same code, and a disabled button pass it on.
  for (MSGPARAMS m : {Message(PLAT_WM_KEYDOWN, PLAT_VK_SPACE), Message(PLAT_WM_CHAR, PLAT_VK_RETURN)})
    EXPECT_EQ(b->pfKeyDown(b, &m), 0u);
  VqWinSetControlEnabled(b, 0);
  EXPECT_EQ(b->pfKeyDown(b, &enter), 0u);
  EXPECT_EQ(gClicks.size(), 1u);

  // The Escape button is pressed the same way.
  VqWinSetControlEnabled(b, 1);
  // This button's hot key is Return, so Escape reaches it only through this setting.
  VqWinSetEscapeButton(b);
  MSGPARAMS escape = Message(PLAT_WM_KEYDOWN, PLAT_VK_ESCAPE);
  VqWinOnEscape(&escape);
  EXPECT_EQ(gClicks.size(), 2u);
  // No draw has followed the key press yet, so it is still marked.
  EXPECT_EQ(Rec(b)->nKeyPress, 1);
}

TEST_F(WinButton, AWheelNotchClicksEveryUpButtonOfItsDirection) {
  // Each button has its own x, since that is all the click log shows of it.
  ControlRecord* up = Make(0, 50, 10, 10, VqWIN_BUTTON_WHEELUP);
  ControlRecord* down = Make(20, 50, 10, 10, VqWIN_BUTTON_WHEELDOWN);
  ControlRecord* both = Make(40, 50, 10, 10, VqWIN_BUTTON_WHEELUP | VqWIN_BUTTON_WHEELDOWN);
  ControlRecord* held = Make(60, 50, 10, 10, VqWIN_BUTTON_WHEELUP | VqWIN_BUTTON_STICKY);
  // A button that is already down is passed over by the wheel, as is the disabled one below.
  VqWinButtonSetDown(held, 1);
  ControlRecord* off = Make(80, 50, 10, 10, VqWIN_BUTTON_WHEELUP);
  VqWinSetControlEnabled(off, 0);
  Make(100, 50, 10, 10);
  (void)up, (void)down, (void)both;
  Mouse(500, 500);  // far from all of them
  // A delta of -240 is two notches but gives each button one click only, and 60, half a notch,
  // gives none.
  struct Case {
    i32 delta;
    std::vector<std::string> clicks;
  } cases[] = {{120, {"0 bare", "40 bare"}}, {-240, {"20 bare", "40 bare"}}, {60, {}}};
  for (const Case& c : cases) {
    gClicks.clear();
    // The delta sits in the upper half of wparam; the cast to unsigned keeps the bits of a
    // negative one for the shift.
    MSGPARAMS m = Message(PLAT_WM_MOUSEWHEEL, static_cast<PlatWParam>(static_cast<u32>(c.delta) << 16));
    VqWinOnMouseWheel(&m);
    // Sorted so that the check does not depend on the order in which the controls are visited.
    std::sort(gClicks.begin(), gClicks.end());
    EXPECT_EQ(gClicks, c.clicks) << c.delta;
  }
  EXPECT_FALSE(Sounded());
}

TEST_F(WinButton, TheHoverCallbackHearsEveryFrameAndZeroUnderAModalLayer) {
  ControlRecord* b = Make(100, 300, 100, 30, 0, 0, 0, Hover);
  ControlRecord* other = Make(400, 300, 100, 30);
  // The same point comes twice on purpose: two calls with 1 show that the callback runs at each
  // draw, not only when the pointer enters.
  for (auto [x, y] : {std::pair{150, 280}, std::pair{150, 280}, std::pair{10, 10}}) {
    Mouse(x, y);
    b->pfDraw(b);
  }
  EXPECT_THAT(gHover, ElementsAre(1, 1, 0));
  // The lock is held during the callback and released after it, as the next check shows.
  EXPECT_EQ(gHoverLock, 1);
  EXPECT_EQ(sgtWindowData.deadChildrenLocked, 0);
  gHover.clear();
  // The modal layer belongs to the other button, so this one is told 0 although the cursor is over
  // it.
  VqWinSetModalLayer(other, 0);
  Mouse(150, 280);
  b->pfDraw(b);
  EXPECT_THAT(gHover, ElementsAre(0));
}

TEST_F(WinButton, WrongRecordsAndClicksOutsideTheDispatcherHalt) {
  // The temporary vector lives until the end of this statement, so its four zero words are valid
  // during the call.
  ControlRecord* image = VqWinNewControl(sizeof(ControlRecord), VqWIN_IMAGE, std::vector<std::uintptr_t>(4).data());
  EXPECT_DEATH(VqWinButtonIsDown(image), "wrong type");
  EXPECT_DEATH(VqWinButtonSetDown(nullptr, 1), "wrong type");
  // The death checks ran in child processes, so the record is intact here and is freed directly.
  MEM_FREE(image);
  ControlRecord* plain = Make(100, 300, 100, 30);
  Mouse(150, 280);
  MSGPARAMS m = Message(PLAT_WM_LBUTTONDOWN, 1, 150, 280);
  // Called without the dispatcher, the press alone goes through; it leaves the button down, ready
  // for the release.
  plain->pfMouseDown(plain, &m);
  // The release would run the click callback, and outside the dispatcher deadChildrenLocked is not
  // set, so it halts.
  EXPECT_DEATH(plain->pfMouseUp(plain, &m), "deadChildrenLocked");
}

}  // namespace
