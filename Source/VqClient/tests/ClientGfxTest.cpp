// Unit graphics records: the composite list and its resets, and the
// geometry of unit drawing (screen box, hit test, gold variants, hover
// light, rectangles through the recording renderer).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Tessel/KBytes.h"
#include "VqClient/ENGINE/GfxCof.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/UNIT/UnitDraw.h"
#include "VqCommon/UNITS/Units.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"

namespace {

// Checks unit drawing records through real calls on zeroed units, without data tables or a window.
// The fixture's tests fill a record with composite entries and watch how lookups, removals and
// resets change the list and the ready flags. The drawing tests run box, gold and light functions
// over values on both sides of each threshold, and read rectangles back from a recording
// renderer's log. Code packs four characters with the first in the lowest byte, so weapon classes
// must be given with their padding space, as in "hth ".
constexpr u32 Code(const char* s) {
  return static_cast<u32>(static_cast<u8>(s[0])) | static_cast<u32>(static_cast<u8>(s[1])) << 8 |
         static_cast<u32>(static_cast<u8>(s[2])) << 16 | static_cast<u32>(static_cast<u8>(s[3])) << 24;
}

// A one-layer COF with the box (left, right, top, bottom).
std::vector<u8> BoxCof(i32 left, i32 right, i32 top, i32 bottom) {
  // The vector is sized for one layer, one direction and one frame and starts zeroed, so only the
  // three counts and the box differ from 0. Negative edges are stored as their two's complement
  // bits.
  std::vector<u8> b(CofExpectedSize(1, 1, 1), 0);
  b[0] = b[1] = b[2] = 1;
  KStore32(&b[8], static_cast<u32>(left));
  KStore32(&b[12], static_cast<u32>(right));
  KStore32(&b[16], static_cast<u32>(top));
  KStore32(&b[20], static_cast<u32>(bottom));
  return b;
}

class ClientGfxRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(&m_unit, 0, sizeof(m_unit));
    m_unit.eType = UNIT_PLAYER;
    m_unit.pGfxData = GfxAllocUnitGfx();
    // All four cache entries share the same bytes, so tests tell entries apart by the address of
    // the cache entry, not by its data.
    for (u32 i = 0; i < 4; ++i) m_cofs[i].data = m_bytes;
  }
  void TearDown() override { GfxFreeUnitGfx(&m_unit); }
  UnitGfxRecord* Record() { return GfxGetRecord(&m_unit); }
  // Walks from the head of the list, so the result shows the order of the entries as well as their
  // modes.
  std::vector<u32> Modes() {
    std::vector<u32> modes;
    for (CompositeEntry* e = Record()->composites; e; e = e->next) modes.push_back(e->mode);
    return modes;
  }
  Unit m_unit;
  CofCacheEntry m_cofs[4] = {};
  u8 m_bytes[64] = {};
};

}  // namespace

TEST_F(ClientGfxRecord, ANewRecordHoldsNothingAndBothPaletteTransformsAreTwo) {
  UnitGfxRecord* r = Record();
  EXPECT_EQ(r->composites, nullptr);
  EXPECT_EQ(r->overlays, nullptr);
  EXPECT_EQ(GfxGetPaletteTransform(r), 2u);
  EXPECT_EQ(GfxGetPaletteTransform2(r), 2u);
  for (u32 m = 0; m < GFX_MODE_SLOTS; ++m) EXPECT_EQ(GfxGetModeReady(&m_unit, m), 0u);
  int displacement = 0;
  GfxSetDisplacement(&m_unit, &displacement);
  EXPECT_EQ(GfxGetDisplacement(&m_unit), &displacement);
  // Setting through a null unit is ignored and the getters answer with a default, while the
  // palette transform calls below halt on a null record.
  GfxSetDisplacement(nullptr, &displacement);
  EXPECT_EQ(GfxGetDisplacement(nullptr), nullptr);
  EXPECT_EQ(GfxGetUnitType(nullptr), GFX_NO_UNIT_TYPE);
  EXPECT_EQ(GfxGetUnitClass(nullptr), -1);
  EXPECT_DEATH(GfxSetPaletteTransform(nullptr, 1), "");
  EXPECT_DEATH(GfxGetPaletteTransform2(nullptr), "");
}

TEST_F(ClientGfxRecord, EntriesAreFoundByModeAndWeaponClassNewestFirst) {
  GfxAddComposite(Record(), 1, Code("hth "), &m_cofs[0]);
  GfxAddComposite(Record(), 2, Code("hth "), &m_cofs[1]);
  GfxAddComposite(Record(), 1, Code("1hs "), &m_cofs[2]);
  EXPECT_EQ(Modes(), (std::vector<u32>{1, 2, 1}));
  EXPECT_EQ(GfxFindComposite(&m_unit, Code("hth "), 1)->cof, &m_cofs[0]);
  EXPECT_EQ(GfxFindComposite(&m_unit, Code("1hs "), 1)->cof, &m_cofs[2]);
  EXPECT_EQ(GfxFindComposite(&m_unit, Code("1hs "), 2), nullptr);
  m_unit.dwMode = 2;  // -1: the shown mode
  EXPECT_EQ(GfxFindComposite(&m_unit, Code("hth "), -1)->cof, &m_cofs[1]);
  // This lookup takes only a mode and returns the data pointer. Two entries have mode 1 and share
  // their bytes, so the check does not tell which one was found.
  EXPECT_EQ(GfxGetCompositeCof(&m_unit, 1), m_bytes);
  EXPECT_EQ(GfxGetCompositeCof(&m_unit, 5), nullptr);

  // Removal goes by cache entry: the head goes and the other mode 1 entry stays. An entry that was
  // never added halts.
  GfxRemoveComposite(Record(), &m_cofs[2]);
  EXPECT_EQ(Modes(), (std::vector<u32>{2, 1}));
  EXPECT_DEATH(GfxRemoveComposite(Record(), &m_cofs[3]), "");
  Unit bare{};
  EXPECT_DEATH(GfxFindComposite(&bare, 0, 1), "");
  EXPECT_EQ(GfxGetCompositeCof(&bare, 1), nullptr);
}

TEST_F(ClientGfxRecord, ResetsDropEntriesAndReadyFlagsByTheirRules) {
  // The list reads 12, 17, 1, 0 after these adds. Modes 0 and 17 survive the reset, in their old
  // order.
  for (u32 m : {0u, 1u, 17u, 12u}) GfxAddComposite(Record(), m, Code("hth "), &m_cofs[0]);
  GfxFreeCompositesExceptDeath(&m_unit);
  EXPECT_EQ(Modes(), (std::vector<u32>{17, 0}));

  const struct {
    u32 type;
    u32 cleared;  // ready flags cleared from slot 0
  } clears[] = {{UNIT_PLAYER, 20}, {UNIT_MONSTER, 16}, {UNIT_OBJECT, 8}};
  for (const auto& c : clears) {
    m_unit.eType = c.type;
    // Every flag is set to 1 again for each type, so a slot that reads 0 was cleared by the call
    // under test.
    GfxSetModeFlags(&m_unit, 1);
    GfxClearUnitModes(&m_unit, 16);  // a mode of 16 changes nothing
    for (u32 m = 0; m < GFX_MODE_SLOTS; ++m) EXPECT_EQ(GfxGetModeReady(&m_unit, m), 1u) << c.type << " " << m;
    GfxClearUnitModes(&m_unit, 3);
    for (u32 m = 0; m < GFX_MODE_SLOTS; ++m) EXPECT_EQ(GfxGetModeReady(&m_unit, m), m < c.cleared ? 0u : 1u) << c.type << " " << m;
  }
  m_unit.eType = UNIT_MISSILE;
  EXPECT_DEATH(GfxClearUnitModes(&m_unit, 3), "");
  EXPECT_DEATH(GfxSetupCurrentMode(&m_unit), "");
  m_unit.eType = UNIT_PLAYER;

  GfxSetModeFlags(&m_unit, 1);
  // The entries for 17 and 0 go too, although the mode given is 4. The flags are cleared only
  // below slot 16, unlike the 20 slots GfxClearUnitModes clears for a player.
  GfxResetComposites(&m_unit, 4);
  EXPECT_TRUE(Modes().empty());
  EXPECT_EQ(GfxGetModeReady(&m_unit, 15), 0u);
  EXPECT_EQ(GfxGetModeReady(&m_unit, 16), 1u);
  EXPECT_DEATH(GfxResetComposites(&m_unit, 16), "");
  // Every mode below 16 is reset by the one call.
  GfxSetModeFlags(&m_unit, 1);
  GfxResetAllComposites(&m_unit);
  for (u32 m = 0; m < GFX_MODE_SLOTS; ++m) EXPECT_EQ(GfxGetModeReady(&m_unit, m), m < 16 ? 0u : 1u) << m;
}

TEST(ClientGfxDraw, BoxesAreOnScreenAndHitWithinTheirMargins) {
  // Box 40 wide (-20..20) and 80 high (-70..10) on a 640 x 480 screen.
  const std::vector<u8> cof = BoxCof(-20, 20, -70, 10);
  // The edges are the position plus the box: x = 659 puts the left edge at 659 - 20 = 639, which
  // is already off. With the shadow, x = 678 gives 678 - 20 - 40 = 618, on screen, and 699 gives
  // 639, off.
  const struct {
    i32 x, y;
    u32 shadow, on;
  } screens[] = {
      {-21, 200, 0, 0},   // right edge at -1
      {-20, 200, 0, 1},   // right edge at 0
      {659, 200, 0, 0},   // left edge at 639 = width - 1
      {658, 200, 0, 1},
      {678, 200, 1, 1},   // the shadow reaches 40 further left
      {699, 200, 1, 0},
      {300, -10, 0, 1},   // bottom at 0
      {300, -11, 0, 0},
      {300, 549, 0, 0},   // top at 479 = height - 1
  };
  for (const auto& s : screens)
    EXPECT_EQ(GfxBoxOnScreen(cof.data(), s.x, s.y, s.shadow, 640, 480), s.on) << s.x << "," << s.y << " " << s.shadow;
  // The margin is 16 on the left and top but 15 on the right and bottom. Around x = 100 the hits
  // run from 64 to 135, and around y = 300 from 214 to 325.
  const struct {
    i32 px, py;
    u32 hit;
  } points[] = {
      {100 - 20 - 16, 300, 1}, {100 - 20 - 17, 300, 0}, {100 + 20 + 15, 300, 1}, {100 + 20 + 16, 300, 0},
      {100, 300 - 70 - 16, 1}, {100, 300 - 70 - 17, 0}, {100, 300 + 10 + 15, 1}, {100, 300 + 10 + 16, 0},
  };
  for (const auto& p : points) EXPECT_EQ(GfxBoxHit(cof.data(), 100, 300, p.px, p.py), p.hit) << p.px << "," << p.py;
}

TEST(ClientGfxDraw, GoldVariantsAndHoverLightFollowTheirThresholds) {
  const struct {
    i32 amount;
    u32 variant;
  } gold[] = {{99, 0}, {100, 1}, {499, 1}, {500, 2}, {4999, 2}, {5000, 3}};
  for (const auto& g : gold) EXPECT_EQ(GfxGoldVariant(g.amount), g.variant) << g.amount;
  // The low byte is doubled and held between 64 and 255: 20 gives 40, raised to 64, and 200 gives
  // 400, cut to 255. The upper bytes pass through, so 0xABCDEF64 changes only its 0x64 to 0xC8.
  const struct {
    u32 light, hovered;
  } lights[] = {{100, 200}, {20, 64}, {200, 255}, {0xABCDEF64, 0xABCDEFC8}};
  for (const auto& l : lights) EXPECT_EQ(GfxHoverLight(l.light), l.hovered) << l.light;
}

TEST(ClientGfxDraw, RectanglesAreFilledFromTheirCornerBySize) {
  vqgfxtest::InstallRenderer(1, vqgfxtest::RecordingRenderer());
  ASSERT_TRUE(VqGfxSelectRenderer(1));
  // The log is emptied after the renderer is selected, so the single entry expected below can only
  // come from the draws.
  vqgfxtest::RecordingReset();
  GfxDrawRectangle(10, 20, 30, 40, 7, 2);
  GfxDrawRectangle(10, 20, -1, 5, 7, 2);  // an empty rectangle draws nothing
  const std::vector<std::string>& log = vqgfxtest::RecordingLog();
  ASSERT_EQ(log.size(), 1u);
  // Width and height become far corners: 10 + 30 = 40 and 20 + 40 = 60. Only the start of the
  // entry is compared, so further text may follow.
  EXPECT_EQ(log[0].rfind("DrawFilledRect 10 20 40 60 7 2", 0), 0u) << log[0];
  VqGfxClearRenderer();
  vqgfxtest::ClearRenderers();
}

TEST(ClientGfxInit, NewUnitsGetTheirRecordAndUnknownObjectsAreNotDrawn) {
  // Neither object class id has a row to draw from, yet setup must still give the unit a record.
  // Drawing it then answers 0 instead of halting.
  const struct {
    u32 type;
    i32 classId;
  } units[] = {{UNIT_OBJECT, 99999}, {UNIT_OBJECT, -1}, {UNIT_MISSILE, 3}, {UNIT_ITEM, 0}};
  for (const auto& u : units) {
    Unit unit{};
    unit.eType = u.type;
    unit.dwClassId = u.classId;
    ClientUnitSetupGraphics(&unit);
    ASSERT_NE(GfxGetRecord(&unit), nullptr) << u.type;
    EXPECT_EQ(GfxGetRecord(&unit)->composites, nullptr) << u.type;
    if (u.type == UNIT_OBJECT) {
      EXPECT_EQ(GfxDrawUnit(&unit, 255, 100, 100, 0, 0), 0u) << u.classId;
    }
    GfxFreeUnitGfx(&unit);
    EXPECT_EQ(GfxGetRecord(&unit), nullptr);
  }
  Unit tile{};
  tile.eType = UNIT_ROOMTILE;
  EXPECT_DEATH(ClientUnitSetupGraphics(&tile), "");
}
