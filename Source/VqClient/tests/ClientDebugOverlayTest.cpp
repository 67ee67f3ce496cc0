// The debug overlay: which toggles show which lines, where they are printed,
// and that nothing is gathered while it is off.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "Platform/PlatTime.h"
#include "VqClient/GAME/DebugOverlay.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"

namespace {

struct Printed {
  i32 x, y;
  std::string text;
};
std::vector<Printed> gPrinted;
void NotePrint(i32 x, i32 y, const char* format, va_list args) {
  char text[256];
  std::vsnprintf(text, sizeof(text), format, args);
  gPrinted.push_back({x, y, text});
}

class ClientDebugOverlay : public testing::Test {
 protected:
  void SetUp() override {
    PlatTestClockEnable(true);
    m_table = *vqgfxtest::MemoryRenderer();
    m_table.DebugPrintf = NotePrint;
    vqgfxtest::InstallRenderer(1, &m_table);
    ASSERT_TRUE(VqGfxSelectRenderer(1));
    while (ClientDebugOverlayIsOn()) ClientToggleDebugOverlay();
    gPrinted.clear();
  }
  void TearDown() override {
    while (ClientDebugOverlayIsOn()) ClientToggleDebugOverlay();
    VqGfxClearRenderer();
    vqgfxtest::ClearRenderers();
    PlatTestClockEnable(false);
  }
  // A second of drawn frames, 40 ms apart; what the last one printed.
  std::vector<Printed> Second() {
    for (int i = 0; i < 26; ++i) {
      gPrinted.clear();
      PlatTestClockAdvanceTo(PlatTestClockNow() + 40);
      ClientDrawDebugOverlay();
    }
    return gPrinted;
  }
  static bool Has(const std::vector<Printed>& p, i32 x, i32 y, const std::string& part) {
    for (const Printed& l : p)
      if (l.x == x && l.y == y && l.text.find(part) != std::string::npos) return true;
    return false;
  }
  RendererInterface m_table{};
};

TEST_F(ClientDebugOverlay, TheLongAndTheShortOverlayShowTheirLines) {
  EXPECT_TRUE(Second().empty());  // off: nothing printed

  ClientToggleDebugOverlay();  // "/framerate"
  ASSERT_TRUE(ClientDebugOverlayShowsDetails());
  std::vector<Printed> p = Second();
  p = Second();
  // Frames 40 ms apart: 25 a second, with the one that opened the window.
  int fps = 0, skip = -1;
  ASSERT_FALSE(p.empty());
  EXPECT_EQ(std::sscanf(p[0].text.c_str(), "%d FPS  %d Skip", &fps, &skip), 2) << p[0].text;
  EXPECT_TRUE(fps == 25 || fps == 26) << fps;
  EXPECT_TRUE(Has(p, 160, 2, "Ping: "));
  EXPECT_TRUE(Has(p, 10, 16, "Phys:"));
  EXPECT_TRUE(Has(p, 160, 16, "Page:"));
  EXPECT_TRUE(Has(p, 500, 2, "Video: "));
  EXPECT_TRUE(Has(p, 10, 120, "GFX Memory->"));
  EXPECT_TRUE(Has(p, 10, 132, "COF Memory->"));
  EXPECT_TRUE(Has(p, 10, 168, "CelData Cache Memory->"));

  ClientToggleFpsOverlay();  // "/fps" after "/framerate": the short form
  EXPECT_TRUE(ClientDebugOverlayIsOn());
  EXPECT_FALSE(ClientDebugOverlayShowsDetails());
  p = Second();
  EXPECT_TRUE(Has(p, 10, 2, " FPS  "));
  EXPECT_FALSE(Has(p, 10, 120, "GFX Memory->"));

  ClientToggleFpsOverlay();  // a second "/fps": off
  EXPECT_FALSE(ClientDebugOverlayIsOn());
  EXPECT_TRUE(Second().empty());

  ClientToggleFpsOverlay();  // "/fps" alone: the short form
  EXPECT_TRUE(ClientDebugOverlayIsOn());
  EXPECT_FALSE(ClientDebugOverlayShowsDetails());
  ClientToggleDebugOverlay();  // "/framerate" hides any
  EXPECT_FALSE(ClientDebugOverlayIsOn());
}

TEST_F(ClientDebugOverlay, TheMemoryLinesCountMebibytesPlusOne) {
  ClientToggleDebugOverlay();
  const std::vector<Printed> p = Second();
  for (const Printed& l : p) {
    if (l.y != 16) continue;
    int used = 0, total = 0;
    ASSERT_EQ(std::sscanf(l.text.c_str() + 5, "%d/%dm", &used, &total), 2) << l.text;
    EXPECT_GE(total, 1);
    EXPECT_LE(used, total);
  }
}

}  // namespace
