// A frame drawn stretched over a window of another size: a click on a
// button's drawn middle reaches the program as that button's frame pixel,
// for a frame shown by the software path and by a GPU one alike, and a
// script's frame point travels through the window and back unchanged.
#include <gtest/gtest.h>

#include <vector>

#include "Platform/PlatDisplay.h"
#include "Platform/PlatInput.h"
#include "Platform/PlatWindow.h"
#include "Platform/PlatWindowLocal.h"
#include "Tessel/KMsg.h"
#include "VqTest.h"

namespace {

struct Seen {
  u32 message;
  i32 x, y;
};
std::vector<Seen> gSeen;

void Record(void* p) {
  MSGPARAMS* m = KMsgParams(p);
  const u32 l = static_cast<u32>(m->lparam);
  gSeen.push_back({m->message, static_cast<i16>(l & 0xFFFF), static_cast<i16>(l >> 16)});
  m->useResult = 1;
  m->result = 0;
}

struct Window {
  Window(i32 w, i32 h) {
    PlatLayerSetHeadless(false);
    PlatMsgReset();
    KMsgUnregisterAllWindows();
    gSeen.clear();
    hwnd = PlatWindowCreateEx("PlatPointerMapping", "mapping", PLAT_WS_POPUP, 0, 0, 0, w, h, KMsgGetWindowProc(0));
    for (u32 m : {PLAT_WM_MOUSEMOVE, PLAT_WM_LBUTTONDOWN, PLAT_WM_LBUTTONUP}) KMsgRegisterMessage(hwnd, m, Record);
  }
  ~Window() {
    KMsgUnregisterAllWindows();
    PlatMsgReset();
  }
  void Drain() {
    PlatMsg m{};
    while (PlatPeekMessage(&m, true)) {
      PlatTranslateMessage(&m);
      PlatDispatchMessage(&m);
    }
  }
  void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  void Click(i32 x, i32 y) {
    const u32 id = SDL_GetWindowID(platwin::SdlWindowOf(hwnd));
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = id;
    e.motion.x = x;
    e.motion.y = y;
    Push(e);
    for (bool down : {true, false}) {
      SDL_Event b{};
      b.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      b.button.windowID = id;
      b.button.button = SDL_BUTTON_LEFT;
      b.button.state = down ? SDL_PRESSED : SDL_RELEASED;
      b.button.x = x;
      b.button.y = y;
      Push(b);
    }
    Drain();
  }
  PlatHwnd hwnd = 0;
  vqtest::TempRoot root;
};

struct Button {
  i32 x, y;  // its middle, in frame pixels
};
// A corner, the middle, and buttons in the lower and right fifth of the frame.
std::vector<Button> Buttons(i32 fw, i32 fh) {
  return {{6, 6}, {fw / 2, fh / 2}, {fw - 7, fh - 7}, {fw * 9 / 10, fh / 3}, {fw / 3, fh * 9 / 10}};
}

// The frame: index 0 everywhere, a 7 x 7 square of index i + 1 round button i.
std::vector<u8> Frame(i32 fw, i32 fh, const std::vector<Button>& buttons) {
  std::vector<u8> f(static_cast<std::size_t>(fw) * fh, 0);
  for (std::size_t i = 0; i < buttons.size(); ++i)
    for (i32 y = buttons[i].y - 3; y <= buttons[i].y + 3; ++y)
      for (i32 x = buttons[i].x - 3; x <= buttons[i].x + 3; ++x) f[static_cast<std::size_t>(y) * fw + x] = u8(i + 1);
  return f;
}

// The middle of the window pixels drawn in a colour.
bool DrawnMiddle(SDL_Window* w, u32 colour, i32* x, i32* y) {
  SDL_Surface* s = SDL_GetWindowSurface(w);
  if (!s || SDL_LockSurface(s) != 0) return false;
  i64 sx = 0, sy = 0, n = 0;
  for (i32 row = 0; row < s->h; ++row) {
    const u32* p = reinterpret_cast<const u32*>(static_cast<const u8*>(s->pixels) + row * s->pitch);
    for (i32 col = 0; col < s->w; ++col)
      if ((p[col] & 0xFFFFFF) == colour) sx += col, sy += row, ++n;
  }
  SDL_UnlockSurface(s);
  if (!n) return false;
  *x = static_cast<i32>(sx / n);
  *y = static_cast<i32>(sy / n);
  return true;
}

struct Case {
  i32 ww, wh, fw, fh;
};
const Case kSizes[] = {{800, 600, 640, 480}, {1024, 768, 800, 600}, {1280, 1024, 640, 480}, {640, 480, 640, 480}};

TEST(PointerMapping, AClickOnADrawnButtonReachesTheProgramAsThatButtonsFramePixel) {
  for (const Case& c : kSizes) {
    SCOPED_TRACE(std::to_string(c.fw) + "x" + std::to_string(c.fh) + " in " + std::to_string(c.ww) + "x" +
                 std::to_string(c.wh));
    Window win(c.ww, c.wh);
    ASSERT_NE(win.hwnd, 0u);
    const std::vector<Button> buttons = Buttons(c.fw, c.fh);
    const std::vector<u8> frame = Frame(c.fw, c.fh, buttons);
    PlatPaletteEntry palette[256]{};
    for (u32 i = 1; i <= buttons.size(); ++i) palette[i] = {u8(40 * i), u8(255 - 30 * i), u8(i), 0};
    ASSERT_TRUE(PlatDisplayPresent(win.hwnd, frame.data(), u32(c.fw), u32(c.fh), u32(c.fw), palette));
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      SCOPED_TRACE("button " + std::to_string(i));
      const u32 colour = u32(palette[i + 1].red) << 16 | u32(palette[i + 1].green) << 8 | palette[i + 1].blue;
      i32 x = 0, y = 0;
      ASSERT_TRUE(DrawnMiddle(platwin::SdlWindowOf(win.hwnd), colour, &x, &y)) << "the button is not drawn";
      gSeen.clear();
      win.Click(x, y);
      ASSERT_EQ(gSeen.size(), 3u);
      for (const Seen& s : gSeen) {
        EXPECT_NEAR(s.x, buttons[i].x, 1) << "message 0x" << std::hex << s.message;
        EXPECT_NEAR(s.y, buttons[i].y, 1) << "message 0x" << std::hex << s.message;
      }
    }
  }
}

// A GPU renderer shows its frame through the same stretch: its frame size
// alone decides the mapping, the window's every point lands in the frame.
bool ReadNothing(std::vector<u8>* rgb) {
  rgb->clear();
  return false;
}

TEST(PointerMapping, AGpuFrameMapsTheWindowOntoItsPixels) {
  for (const Case& c : kSizes) {
    SCOPED_TRACE(std::to_string(c.fw) + "x" + std::to_string(c.fh) + " in " + std::to_string(c.ww) + "x" +
                 std::to_string(c.wh));
    Window win(c.ww, c.wh);
    ASSERT_TRUE(PlatDisplayPresentRgb(win.hwnd, u32(c.fw), u32(c.fh), ReadNothing));
    const struct {
      i32 wx, wy, fx, fy;
    } points[] = {{0, 0, 0, 0},
                  {c.ww - 1, c.wh - 1, c.fw - 1, c.fh - 1},
                  {c.ww / 2, c.wh / 2, c.fw / 2, c.fh / 2},
                  {c.ww * 9 / 10, c.wh * 9 / 10, c.fw * 9 / 10, c.fh * 9 / 10}};
    for (const auto& p : points) {
      gSeen.clear();
      win.Click(p.wx, p.wy);
      ASSERT_EQ(gSeen.size(), 3u);
      EXPECT_NEAR(gSeen[1].x, p.fx, 1) << p.wx;
      EXPECT_NEAR(gSeen[1].y, p.fy, 1) << p.wy;
    }
    PlatDisplayDetachRgb(ReadNothing);
  }
}

}  // namespace
