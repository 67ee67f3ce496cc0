// Unit drawing through a renderer that notes each image draw: a composite's
// layers follow its COF's order for the frame, with their blends and the
// hover light; frames the COF lacks and units off screen draw nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "Platform/PlatTime.h"
#include "Tessel/KBytes.h"
#include "VqClient/DRAW/DrawStandIns.h"
#include "VqClient/ENGINE/GfxCof.h"
#include "VqClient/ENGINE/GfxOverlay.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/GAME/Select.h"
#include "VqClient/UI/ViewOrigin.h"
#include "VqCommon/DATATBLS/Overlay.h"
#include "VqCommon/UNITS/Units.h"
#include "media/VqCMPApi.h"
#include "media/VqCMPCel.h"
#include "VqCommon/COMPOSIT/Composit.h"
#include "WorldKit.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"

namespace {

struct Draw {
  u32 component;
  u32 overlay;  // 0 for a layer
  i32 x, y;
  u32 light, blend;
  bool operator==(const Draw&) const = default;
};
std::vector<Draw> gDraws;
u32 NoteImage(CelContext* cel, i32 x, i32 y, u32 light, u32 blend, const u8*) {
  gDraws.push_back({cel->tUnitInfo.nComponent, cel->tUnitInfo.pszFileName ? cel->tUnitInfo.nOverlayId : 0, x, y, light,
                    blend});
  return 1;
}

// 3 layers (components 0, 1, 2; component 1 has its own blend 3), 8 frames,
// 16 directions; the order of (d, f) starts at (d + f) % 3. Box -30..30 x -80..8.
std::vector<u8> MakeCof() {
  std::vector<u8> b(CofExpectedSize(3, 8, 16), 0);
  b[0] = 3;
  b[1] = 8;
  b[2] = 16;
  KStore32(&b[8], static_cast<u32>(-30));
  KStore32(&b[12], 30);
  KStore32(&b[16], static_cast<u32>(-80));
  KStore32(&b[20], 8);
  for (u32 i = 0; i < 3; ++i) {
    b[COF_HEADER_SIZE + 9 * i] = static_cast<u8>(i);
    if (i == 1) {
      b[COF_HEADER_SIZE + 9 * i + 3] = 1;
      b[COF_HEADER_SIZE + 9 * i + 4] = 3;
    }
  }
  u8* order = &b[COF_HEADER_SIZE + 27 + 8];
  for (u32 d = 0; d < 16; ++d)
    for (u32 f = 0; f < 8; ++f)
      for (u32 k = 0; k < 3; ++k) order[(8 * d + f) * 3 + k] = static_cast<u8>((d + f + k) % 3);
  return b;
}

constexpr u32 Code(const char* s) {
  return static_cast<u32>(static_cast<u8>(s[0])) | static_cast<u32>(static_cast<u8>(s[1])) << 8 |
         static_cast<u32>(static_cast<u8>(s[2])) << 16 | static_cast<u32>(static_cast<u8>(s[3])) << 24;
}

// The kit's tables give the codes a layer's image is named by.
class ClientDraw : public vqtest::WorldKit {
 protected:
  static void SetUpTestSuite() { OpenKit(true); }
  static void TearDownTestSuite() { CloseKit(); }
  void SetUp() override {
    m_table = *vqgfxtest::MemoryRenderer();
    m_table.DrawImage = NoteImage;
    vqgfxtest::InstallRenderer(1, &m_table);
    ASSERT_TRUE(VqGfxSelectRenderer(1));
    // The sprite cache an overlay's picture loads through.
    VqCMPInit(nullptr, 1 << 22, 65536, 512u << 20);
    gDraws.clear();
    m_bytes = MakeCof();
    std::memset(&m_cof, 0, sizeof(m_cof));
    std::memcpy(m_cof.name, "AMNUHTH", 7);
    m_cof.data = m_bytes.data();
    m_cof.size = static_cast<u32>(m_bytes.size());
    std::memset(&m_unit, 0, sizeof(m_unit));
    m_unit.eType = UNIT_MONSTER;
    m_unit.dwMode = 1;
    m_unit.pGfxData = GfxAllocUnitGfx();
    GfxAddComposite(GfxGetRecord(&m_unit), 1, COMPOSITGetWeaponClass(&m_unit, nullptr, nullptr, -1, 0), &m_cof);
  }
  void TearDown() override {
    SelectSetHoverForTest(nullptr);
    GfxFreeUnitGfx(&m_unit);
    VqCMPShutdown(1);
    VqGfxClearRenderer();
    vqgfxtest::ClearRenderers();
  }
  RendererInterface m_table{};
  std::vector<u8> m_bytes;
  CofCacheEntry m_cof{};
  Unit m_unit{};
};

}  // namespace

TEST_F(ClientDraw, ACompositeFramePaintsItsLayersInTheOrderOfItsCof) {
  for (i32 f : {0, 3, 7}) {
    gDraws.clear();
    m_unit.nAnimFrame = f << 8;
    ASSERT_EQ(GfxDrawUnit(&m_unit, 100, 320, 240, 0, 0), 1u) << f;
    // The unit faces direction 0: the codec names the file's direction of it.
    const u32 d = VqCMPMapDirection(0, 16);
    const auto at = m_bytes.begin() + COF_HEADER_SIZE + 27 + 8 + (8 * d + static_cast<u32>(f)) * 3;
    const std::vector<u8> order(at, at + 3);
    ASSERT_EQ(gDraws.size(), 3u) << f;
    for (u32 k = 0; k < 3; ++k) {
      EXPECT_EQ(gDraws[k].component, order[k]) << f;
      // At the point against the view's origin (8 pixels above its raw point).
      EXPECT_EQ(gDraws[k].x, 320 - ViewGetOriginX());
      EXPECT_EQ(gDraws[k].y, 240 - ViewGetOriginY());
      EXPECT_EQ(gDraws[k].blend, order[k] == 1 ? 3u : 5u) << f;  // layer 1 keeps its own blend
      EXPECT_EQ(gDraws[k].light, 100u);
    }
  }
}

TEST_F(ClientDraw, AHoveredUnitIsHighlightedWithADoubledLight) {
  SelectSetHoverForTest(&m_unit);
  const struct {
    u32 light, drawn;
  } lights[] = {{100, 200}, {20, 64}, {200, 255}};
  for (const auto& l : lights) {
    gDraws.clear();
    ASSERT_EQ(GfxDrawUnit(&m_unit, l.light, 320, 240, 0, 0), 1u);
    for (const Draw& d : gDraws) {
      if (d.component == 1) continue;  // its own blend
      EXPECT_EQ(d.blend, 7u);
      EXPECT_EQ(d.light, l.drawn) << l.light;
    }
  }
  gDraws.clear();
  GfxDrawUnit(&m_unit, 100, 320, 240, 1, 0);  // a ghost is translucent, even hovered
  for (const Draw& d : gDraws) EXPECT_EQ(d.blend, 1u);
}

TEST_F(ClientDraw, FramesTheCofLacksAndUnitsOffScreenDrawNothing) {
  const struct {
    const char* what;
    i32 frame, x;
    u32 drawn;
  } cases[] = {
      {"a frame past the file's 8", 8, 320, 0},
      {"box right edge at -1", 0, -31, 0},
      {"box right edge at 0", 0, -30, 1},
  };
  for (const auto& c : cases) {
    gDraws.clear();
    m_unit.nAnimFrame = c.frame << 8;
    EXPECT_EQ(GfxDrawUnit(&m_unit, 100, c.x, 240, 0, 0), c.drawn) << c.what;
    EXPECT_EQ(gDraws.empty(), c.drawn == 0) << c.what;
  }
  Unit tile{};
  tile.eType = UNIT_ROOMTILE;
  EXPECT_EQ(GfxDrawUnit(&tile, 100, 0, 0, 0, 0), 0u);
  GfxFreeComposites(&m_unit);  // no composite: nothing, no halt
  EXPECT_EQ(GfxDrawCompositeUnit(&m_unit, 320, 240, 100, 0, 0), 0u);
}

namespace {
OverlayRecord gRows[40];
const OverlayRecord* Row(i32 id) { return id >= 0 && id < 40 ? &gRows[id] : nullptr; }
i32 NoState(Unit*, i32) { return 0; }
const OverlayWorld kRows = {Row, NoState};
}  // namespace

// The kit's one overlay picture: one direction of four frames.
constexpr const char* kAuraGlow = "auraglow";

TEST_F(ClientDraw, OverlaysDrawnBeforeTheUnitComeFirstAndTheOthersLast) {
  std::memset(gRows, 0, sizeof(gRows));
  for (i32 id : {30, 31}) {
    gRows[id].nFrames = 4;
    gRows[id].nXOffset = id - 25;  // 5 and 6
    gRows[id].nTrans = 2;
    std::snprintf(gRows[id].szFilename, sizeof(gRows[id].szFilename), "%s", kAuraGlow);
  }
  gRows[30].nPreDraw = 1;
  GfxSetOverlayWorld(&kRows);
  GfxUnitAddOverlay(&m_unit, 30, OVERLAY_KIND_LOOP, 0, 0, 0, 0, 0);
  GfxUnitAddOverlay(&m_unit, 31, OVERLAY_KIND_LOOP, 0, 0, 0, 0, 0);
  ASSERT_EQ(GfxDrawUnit(&m_unit, 100, 320, 240, 0, 1), 1u);
  ASSERT_EQ(gDraws.size(), 5u);
  EXPECT_EQ(gDraws.front().overlay, 30u);
  EXPECT_EQ(gDraws.back().overlay, 31u);
  for (size_t i = 1; i < 4; ++i) EXPECT_EQ(gDraws[i].overlay, 0u);
  // At the unit's own point (pixel 0, 0 here) plus the row's offset, in the row's blend.
  EXPECT_EQ(gDraws.back().x, 6);
  EXPECT_EQ(gDraws.back().blend, 2u);
  gDraws.clear();
  GfxDrawUnit(&m_unit, 100, 320, 240, 0, 0);  // without the flag: the layers only
  EXPECT_EQ(gDraws.size(), 3u);
  gDraws.clear();
  GfxDrawOverlayAt(&m_unit, 31, 50, 60);
  ASSERT_EQ(gDraws.size(), 1u);
  EXPECT_EQ(gDraws[0].x, 56);
  EXPECT_EQ(gDraws[0].light, 0xFFFFFF80u);
  GfxUnitRemoveAllOverlays(&m_unit);
  GfxSetOverlayWorld(nullptr);
}

// An overlay runs as many frames as its picture has, whatever its row says,
// and one whose picture is missing counts one and is never drawn: played
// once, it ends at its first steps.
TEST_F(ClientDraw, AnOverlayRunsItsPicturesFramesAndOneWithoutAPictureIsNeverDrawn) {
  std::memset(gRows, 0, sizeof(gRows));
  const struct {
    i32 id;
    const char* file;
    i32 rowFrames, frameCount;
  } cases[] = {{30, kAuraGlow, 16, 4 * 256}, {31, kAuraGlow, 2, 4 * 256}, {32, "nopicture", 12, 1}};
  for (const auto& c : cases) {
    gRows[c.id].nFrames = c.rowFrames;
    gRows[c.id].nAnimRate = 16;
    std::snprintf(gRows[c.id].szFilename, sizeof(gRows[c.id].szFilename), "%s", c.file);
  }
  GfxSetOverlayWorld(&kRows);
  for (const auto& c : cases) {
    GfxUnitAddOverlay(&m_unit, static_cast<u32>(c.id), OVERLAY_KIND_LOOP, 0, 0, 0, 0, 0);
    UnitOverlay* e = GfxGetRecord(&m_unit)->overlays;
    ASSERT_EQ(e->overlay, static_cast<u32>(c.id));
    EXPECT_EQ(e->frameCount, c.frameCount) << c.file << " " << c.rowFrames;
  }
  ASSERT_EQ(GfxDrawUnit(&m_unit, 100, 320, 240, 0, 1), 1u);
  std::vector<u32> drawn;
  for (const Draw& d : gDraws)
    if (d.overlay) drawn.push_back(d.overlay);
  EXPECT_EQ(drawn, (std::vector<u32>{31, 30}));
  GfxUnitRemoveAllOverlays(&m_unit);

  PlatTestClockEnable(true);
  const u64 start = PlatTestClockNow();
  GfxUnitAddOverlay(&m_unit, 32, OVERLAY_KIND_ONCE, 0, 0, 0, 0, 0);
  for (u32 step = 1; step <= 2; ++step) {
    PlatTestClockAdvanceTo(start + 40 * step);
    GfxUpdateUnitOverlays(&m_unit);
  }
  EXPECT_EQ(GfxUnitHasOverlay(&m_unit, 32), 0u);
  PlatTestClockEnable(false);
  GfxSetOverlayWorld(nullptr);
}
