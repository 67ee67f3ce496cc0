// Unit graphics helpers: the animation code tables over the kit's token
// tables, the forced blends, the on-screen test of a frame, and the flash
// over the view's halves.
#include <gtest/gtest.h>

#include <string>

#include "Corbel/Src/SysInfo.h"
#include "Platform/PlatMsgBox.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KBytes.h"
#include "Tessel/KMsg.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/ENGINE/GfxUtil.h"
#include "VqClient/UI/ViewOrigin.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/Tokens.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "VqWin/Src/VqWinMain.h"
#include "WorldKit.h"
#include "media/VqCMPCel.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"

namespace {

u32 Code(const char* text) {
  u32 v = 0x20202020;
  for (u32 i = 0; i < 4 && text[i]; ++i) v = (v & ~(0xFFu << (8 * i))) | static_cast<u32>(static_cast<u8>(text[i])) << (8 * i);
  return v;
}

class ClientGfxUtil : public vqtest::WorldKit {
 protected:
  static void SetUpTestSuite() { OpenKit(true); }
  static void TearDownTestSuite() { CloseKit(); }
};

TEST_F(ClientGfxUtil, TheCodeTablesComeFromTheTokenTables) {
  GfxUtilInit();
  EXPECT_EQ(GfxGetComponentCode(0), DataTablesGetComponentTokenRecord(0)->dwToken);
  EXPECT_EQ(GfxGetComponentCode(15), DataTablesGetComponentTokenRecord(15)->dwToken);
  EXPECT_EQ(GfxGetMonsterModeCode(0), Code("DT"));
  EXPECT_EQ(GfxGetMonsterModeCode(12), Code("DD"));
  EXPECT_EQ(GfxGetMonsterModeCode(16), 0u);
  EXPECT_EQ(GfxGetComponentCode(-1), 0u);
}

TEST_F(ClientGfxUtil, ForcedBlendsFollowTheTranslucencyStatAndTheItemRow) {
  struct Case {
    u32 type;
    i32 stat;
    i32 itemRow;
    u32 forced, blend;
  };
  ItemsRecord* row = DataTablesGetItemsRecord(0);
  ASSERT_NE(row, nullptr);
  const u8 transparent = row->nTransparent, table = row->nTranstbl;
  row->nTransparent = 1;
  row->nTranstbl = 4;
  const Case cases[] = {
      {UNIT_MONSTER, 5, -1, 1, 1},  {UNIT_MONSTER, 15, -1, 1, 1}, {UNIT_MONSTER, 16, -1, 0, 0},
      {UNIT_MONSTER, 0, -1, 0, 0},  {UNIT_PLAYER, 1, -1, 1, 1},   {UNIT_PLAYER, 40, -1, 1, 1},
      {UNIT_OBJECT, 5, -1, 0, 0},   {UNIT_MONSTER, 0, 0, 1, 4},
  };
  for (const Case& c : cases) {
    Unit u{};
    u.eType = c.type;
    StatsAllocUnitList(&u, 0, nullptr, nullptr, __FILE__, __LINE__);
    if (c.stat) StatsSetUnitStat(&u, 181, c.stat, 0);
    u32 blend = 0;
    EXPECT_EQ(GfxGetUnitTranslucency(&u, 1, &blend, c.itemRow), c.forced) << c.type << " " << c.stat;
    EXPECT_EQ(blend, c.blend) << c.type << " " << c.stat;
    StatsFreeUnitStats(&u);
  }
  row->nTransparent = transparent;
  row->nTranstbl = table;
  u32 blend = 9;
  EXPECT_EQ(GfxGetUnitTranslucency(nullptr, 1, &blend, -1), 0u);
}

class ClientGfxUtilScreen : public testing::Test {
 protected:
  static u64 Clock() { return sNow; }
  void SetUp() override {
    SysFillSystemInfo();
    PlatLayerSetHeadless(true);
    PlatMsgReset();
    PlatSetClockSource(Clock);
    vqgfxtest::InstallRenderer(1, vqgfxtest::RecordingRenderer());
    ASSERT_EQ(VqWinStartGraphics(nullptr, 1, 1, 1), 1u);
    ASSERT_EQ(VqWinInit(1, 0), 1u);
    ClientSetScreenMode(0);
  }
  void TearDown() override {
    GfxFlashStop();
    ViewSetShiftMode(0);
    VqWinShutdown();
    VqGfxShutdown();
    vqgfxtest::ClearRenderers();
    KMsgUnregisterAllWindows();
    PlatSetClockSource(nullptr);
  }
  static std::string FlashCalls() {
    std::string out;
    for (const std::string& l : vqgfxtest::RecordingLog())
      if (l.rfind("DrawFilledRectAlpha", 0) == 0) out += (out.empty() ? "" : " | ") + l;
    vqgfxtest::RecordingClear();
    return out;
  }
  static inline u64 sNow = 5000000;
};

TEST_F(ClientGfxUtilScreen, AFrameIsOnScreenWhileAnyOfItOverlapsIt) {
  // Width 20, height 30, drawn 10 left of and 5 above the point.
  CelFrame frame{};
  KStore32(frame.header + 4, 20);
  KStore32(frame.header + 8, 30);
  KStore32(frame.header + 12, static_cast<u32>(-10));
  KStore32(frame.header + 16, static_cast<u32>(-5));
  struct Case {
    i32 x, y;
    u32 wide, shown;
  };
  const Case cases[] = {
      {100, 100, 0, 1}, {650, 100, 0, 1},  {651, 100, 0, 0}, {-10, 100, 0, 1}, {-11, 100, 0, 0},
      {670, 100, 0, 0}, {680, 100, 1, 1},  {681, 100, 1, 0}, {100, 515, 0, 1}, {100, 516, 0, 0},
      {100, -25, 0, 1}, {100, -26, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GfxIsFrameOnScreen(&frame, c.x, c.y, c.wide), c.shown) << c.x << ", " << c.y << " wide " << c.wide;
  EXPECT_EQ(GfxIsFrameOnScreen(nullptr, 0, 0, 0), 0u);
}

TEST_F(ClientGfxUtilScreen, TheFlashFadesOverTheUncoveredHalf) {
  struct Case {
    u32 mode;
    const char* call;
  };
  const Case cases[] = {{0, "DrawFilledRectAlpha 0 0 640 433 0 127"},
                        {1, "DrawFilledRectAlpha 0 0 320 433 0 127"},
                        {2, "DrawFilledRectAlpha 320 0 640 433 0 127"}};
  for (const Case& c : cases) {
    ViewSetShiftMode(c.mode);
    GfxFlashStart();
    sNow += 250;
    vqgfxtest::RecordingClear();
    EXPECT_EQ(GfxFlashGetAlpha(), 127u);
    GfxFlashDraw();
    EXPECT_EQ(FlashCalls(), c.call) << c.mode;
    sNow += 250;
    GfxFlashDraw();
    EXPECT_EQ(FlashCalls(), "") << "ended at 500 ms";
    EXPECT_EQ(GfxFlashGetAlpha(), 0u);
  }
  GfxFlashStart();
  GfxFlashStop();
  GfxFlashDraw();
  EXPECT_EQ(FlashCalls(), "");
}

}  // namespace
