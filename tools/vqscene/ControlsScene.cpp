/*
 * Shows a window of test controls and prints what happens to them, each line led by the frame
 * number. RunControlsScene starts the libraries, loads the graphics, builds the controls and
 * enters the message loop, which calls PerFrame until the frame limit stops it. The callbacks
 * learn the rest from file-level state: the frame counter, the names of the controls, the progress
 * bar and the timer. The last frame is saved before the controls are torn down.
 */
#include "tools/vqscene/ControlsScene.h"

#include <cstdio>
#include <vector>

#include "Corbel/Src/LogManager.h"
#include "Platform/PlatPng.h"
#include "VqWin/Src/VqWinArchive.h"
#include "VqWin/Src/VqWinControls.h"
#include "VqWin/Src/VqWinMain.h"
#include "media/VqGfx.h"
#include "media/VqSound.h"
#include "media/VqSoundFast.h"

namespace vqscene {

namespace {

constexpr const char* kFolder = "DATA\\GLOBAL\\UI\\ControlTest\\";
constexpr i32 kEnter = 0x0D;

u32 gFrame = 0;
// Zero means no limit, and the loop then runs until something else ends it.
u32 gLastFrame = 0;
// Controls are given the address of an entry here, not its value. The order must match the list of
// names in RunControlsScene, as the entries are picked by number.
CelFile* gCels[6] = {};  // Button272, Button96, ScrollBar, Panel, Picture, Anim
ControlRecord* gProgress = nullptr;
ControlRecord* gTimer = nullptr;

void Say(const char* what) {
  std::printf("%u %s\n", gFrame, what);
  // Flushed line by line, so that a program reading through a pipe sees each event when it
  // happens.
  std::fflush(stdout);
}

struct Named {
  ControlRecord* control;
  const char* name;
};
// Lets OnClick turn a control back into a name. Only the pointer to the name is kept, so names
// have to outlive the loop, as string literals do.
std::vector<Named> gNames;

u32 OnClick(ControlRecord* c, MSGPARAMS*) {
  for (const Named& n : gNames)
    if (n.control == c) Say((std::string("click ") + n.name).c_str());
  return 1;
}

u32 OnScroll(ControlRecord* bar, MSGPARAMS*) {
  const i32 v = VqWinScrollbarGetValue(bar);
  Say(("scroll " + std::to_string(v)).c_str());
  // The scroll bar runs to 10 and the progress bar takes a fraction, so 7 becomes 0.7. The bar's
  // maximum and this divisor must change together.
  VqWinProgressBarSetValue(gProgress, static_cast<float>(v) / 10.0f);
  return 0;
}

u32 OnAnim(ControlRecord* c, MSGPARAMS*) {
  Say(("anim " + std::to_string(VqWinAnimImageGetState(c))).c_str());
  return 0;
}

// One shot: it ends itself.
u32 OnTimer(ControlRecord*, MSGPARAMS*) {
  Say("timer");
  // Given by address, like the other controls destroyed here, so gTimer itself is what the call
  // works on.
  VqWinDestroyControl(&gTimer);
  return 0;
}

void PerFrame(u32) {
  ++gFrame;
  // The counter goes up first, so a limit of 100 stops the loop in the hundredth call.
  if (gLastFrame && gFrame >= gLastFrame) VqWinStopMessageLoop();
}

// Fills the creation words in order from word 0 and leaves the rest zero. The graphic's address
// goes into word 7 after the loop, so it replaces the 0 that longer lists carry as a placeholder
// there. A list must not be longer than the word array.
ControlRecord* Make(std::initializer_list<std::uintptr_t> words, CelFile** cel = nullptr) {
  ControlCreateInfo info{};
  u32 i = 0;
  for (std::uintptr_t w : words) info.word[i++] = w;
  if (cel) info.word[7] = reinterpret_cast<std::uintptr_t>(cel);
  return VqWinCreateControl(&info);
}

std::uintptr_t Fn(WinControlClickFn fn) { return reinterpret_cast<std::uintptr_t>(VqWinClickSlot(fn)); }

ControlRecord* Button(const char* name, i32 x, i32 y, i32 w, i32 h, i32 style, i32 key) {
  // The key is word 5, the click function word 8 and the style word 11. A width above 256 takes
  // the 272-wide graphic, a smaller one the 96-wide.
  ControlRecord* b = Make({VqWIN_BUTTON, static_cast<std::uintptr_t>(x), static_cast<std::uintptr_t>(y),
                           static_cast<std::uintptr_t>(w), static_cast<std::uintptr_t>(h),
                           static_cast<std::uintptr_t>(key), 0, 0, Fn(OnClick), 0, 0, static_cast<std::uintptr_t>(style)},
                          &gCels[w > 256 ? 0 : 1]);
  // Each char is widened as it stands, so labels have to be plain ASCII.
  std::u16string label(name, name + std::char_traits<char>::length(name));
  VqWinButtonSetLabel(b, 0, label.c_str(), 0);
  gNames.push_back({b, name});
  return b;
}

}  // namespace

int SaveLastFrame(const std::string& out) {
  i32 w = 0, h = 0;
  GetScreenSize(&w, &h);
  // Three bytes per pixel and no padding between rows, which is why the PNG writer gets a row
  // length of w * 3.
  std::vector<u8> rgb(static_cast<std::size_t>(w) * h * 3);
  if (ReadFrameBuffer(rgb.data()) &&
      PlatWritePng(out.c_str(), rgb.data(), static_cast<u32>(w), static_cast<u32>(h), static_cast<u32>(w) * 3))
    return 0;
  std::fprintf(stderr, "vqscene: cannot write %s\n", out.c_str());
  return 1;
}

int RunControlsScene(u32 frames, u32 resolutionId, const std::string& out) {
  // Must be set before the message loop starts, since PerFrame reads it in every frame.
  gLastFrame = frames;
  // The windowed software renderer, as the game's menus run.
  if (!VqWinStartGraphics(nullptr, 1, 1, 1) || !VqWinInit(1, resolutionId)) {
    std::fprintf(stderr, "vqscene: the window library did not start\n");
    return 1;
  }
  VqWinStartControls();
  VqSoundInit(0, 0);
  VqSoundUiInit();
  VqSoundUiLoad(VqWIN_BUTTON_SOUND);
  const char* const names[] = {"Button272", "Button96", "ScrollBar", "Panel", "Picture", "Anim"};
  for (u32 i = 0; i < 6; ++i) {
    gCels[i] = VqWinLoadCelFile((std::string(kFolder) + names[i]).c_str(), 0);
    if (!gCels[i]) {
      std::fprintf(stderr, "vqscene: no %s%s.vc6 in the sample data\n", kFolder, names[i]);
      return 1;
    }
  }
  Make({VqWIN_IMAGE, 0, 480, 640, 480}, &gCels[4]);
  Make({VqWIN_FRAMEDIMAGE, 20, 300, 300, 200, 24, 24}, &gCels[3]);
  Button("Plain", 340, 80, 272, 35, 0, 0);
  Button("Sticky", 340, 130, 96, 32, VqWIN_BUTTON_STICKY, 0);
  Button("Toggle", 450, 130, 96, 32, VqWIN_BUTTON_TOGGLE, 0);
  // The button is built like the others and then switched off, so its name is still registered.
  VqWinSetControlEnabled(Button("Disabled", 340, 180, 272, 35, VqWIN_BUTTON_DISABLEDCEL, 0), 0);
  Button("HotKey", 340, 230, 96, 32, 0, kEnter);
  Button("Wheel", 450, 230, 96, 32, VqWIN_BUTTON_WHEELUP | VqWIN_BUTTON_WHEELDOWN, 0);
  ControlRecord* bar = Make({VqWIN_SCROLLBAR, 600, 400, 10, 100}, &gCels[2]);
  VqWinScrollbarSetMaxValue(bar, 10);
  VqWinScrollbarSetChangeCallback(bar, OnScroll);
  gProgress = Make({VqWIN_PROGRESSBAR, 340, 420, 200, 10});
  // Every state plays the same frames, quicker once open.
  static const AnimImageStateRow rows[5] = {
      {&gCels[5], nullptr, 0, 0}, {&gCels[5], nullptr, 0, 4}, {&gCels[5], nullptr, 0, 2},
      {&gCels[5], nullptr, 0, 1}, {&gCels[5], nullptr, 0, 2},
  };
  // The state rows go in as a bare address in word 9, so they are static and outlive this call.
  // Word 10 is the callback for state changes, while clicks go through OnClick like those of the
  // buttons.
  ControlRecord* anim = Make({VqWIN_ANIMIMAGE, 40, 460, 48, 48, 0, 0, 0, Fn(OnClick),
                              reinterpret_cast<std::uintptr_t>(rows), reinterpret_cast<std::uintptr_t>(OnAnim)},
                             &gCels[5]);
  gNames.push_back({anim, "Anim"});
  gTimer = Make({VqWIN_TIMER, 3, 0, 0, 0, 0, 0, 0, Fn(OnTimer)});
  VqWinMessageLoop(PerFrame);

  // The frame buffer is read while the controls still exist. The status is kept, so the teardown
  // below runs whether or not the file could be written.
  const int code = out.empty() ? 0 : SaveLastFrame(out);
  while (ControlRecord* c = VqWinGetLiveControls()) VqWinDestroyControl(&c);
  // Destroyed controls are freed before the graphics, because they were created with pointers to
  // the entries of gCels. After that the libraries stop in the reverse of the order they started
  // in.
  VqWinFreeDeadControls();
  for (CelFile*& cel : gCels) VqWinFreeCelFile(cel);
  VqSoundUiShutdown();
  VqSoundShutdown();
  VqWinStopControls();
  VqWinShutdown();
  return code;
}

}  // namespace vqscene
