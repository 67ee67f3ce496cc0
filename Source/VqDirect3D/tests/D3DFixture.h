// The Direct3D renderer opened on the layer's recording backend for its
// drawing tests: a 640 x 480 game screen, a grey palette, colour tables and
// a scene begun.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Platform/PlatWindow.h"
#include "VqDirect3D/Src/D3DLocal.h"
#include "GfxFixtures.h"

namespace d3dtest {

inline const bool kLogToStderr = (setenv("VQ_LOG_TO_STDERR", "1", 1), true);
inline RendererInterface* const r = &gtDirect3DRenderer;
inline constexpr u32 kMb = 1u << 20;

// A cel of one frame of colour 7, its location entries readable.
struct Cel : vqtest::GfxCel {
  using GfxCel::GfxCel;
  // Cache type and item index of a location entry (after a draw).
  std::pair<u32, u32> Entry(u32 n) const {
    const u32* w = reinterpret_cast<const u32*>(VqCMPCelGetFrameSlot(context.pFrame)->entries);
    return {w[n * 2], w[n * 2 + 1]};
  }
};

class D3DRendererTest : public testing::Test {
 protected:
  void SetUp() override { Open(0); }
  // The display at the resolution id, its tables set and a scene begun.
  void Open(u32 id) {
    ASSERT_TRUE(kLogToStderr);
    PlatLayerSetHeadless(true);
    PlatD3DDeviceInfo d = PlatD3DOpenGlDevice("test");
    d.localTextureMemory = d.textureMemory = {32 * kMb, 32 * kMb};
    PlatD3DUseTestDevices({d});
    gD3DDevice = {};
    gD3DDevice.flags = D3D_FLAG_PRIMARY | D3D_FLAG_1555;
    m_settings.perspectiveCapable = 1;
    ASSERT_EQ(r->OpenDisplay(&m_settings, &m_callbacks), 1u);
    ASSERT_EQ(r->CreateDisplay(0, id), 1u);
    for (int i = 0; i < 256; ++i) m_map[i] = static_cast<u8>(255 - i);
    for (int i = 0; i < 256; ++i) m_brighten[i] = static_cast<u8>(i == 7 ? 9 : i);
    for (int i = 0; i < 39; ++i) m_textColors[i] = static_cast<u8>(10 * i);
    for (auto& t : m_tables) t = m_map;
    m_tables[COLOR_TABLE_TEXT_COLORS] = m_textColors;
    m_tables[COLOR_TABLE_BRIGHTEN] = m_brighten;
    r->SetColorTables(m_tables);
    PaletteEntry p[256];
    for (int i = 0; i < 256; ++i) p[i] = PaletteEntry{static_cast<u8>(i), static_cast<u8>(i), static_cast<u8>(i), 0};
    r->SetPalette(p);
    ASSERT_EQ(r->BeginScene(0, 0, 0, 0), 1u);
    PlatD3DClearLog();
  }
  void TearDown() override {
    r->EndScene();
    r->Shutdown();
    PlatD3DUseDefault();
    EXPECT_EQ(PlatD3DLiveObjects(), 0u);
  }
  static size_t Count(const std::string& prefix) {
    const auto& log = PlatD3DLog();
    return static_cast<size_t>(
        std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
  }
  std::string Logged(const std::function<void()>& call) {
    testing::internal::CaptureStderr();
    call();
    return testing::internal::GetCapturedStderr();
  }
  static const std::vector<PlatD3DDrawn>& Draws() { return PlatD3DDrawnPrimitives(); }
  static float Extent(const PlatD3DDrawn& d, bool vertical, bool high) {
    float v = high ? -1e9f : 1e9f;
    for (const auto& x : d.vertices) v = high ? std::max(v, vertical ? x.y : x.x) : std::min(v, vertical ? x.y : x.x);
    return v;
  }
  FrontDisplaySettings m_settings{};
  SoftwareBlitCallbacks m_callbacks{};
  u8 m_map[256], m_brighten[256];
  u8 m_textColors[39];
  const u8* m_tables[COLOR_TABLE_COUNT] = {};
};

}  // namespace d3dtest
