// The draw list's unit drawing under perspective, over the kit's town room:
// each unit's pictures land where the renderer projects its precise position,
// with the sprite scale the projection set, and that scale holds for that unit
// only; with perspective off nothing is projected.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClientMsgKit.h"
#include "ClientTownRoom.h"
#include "Corbel/Src/Support.h"
#include "VqClient/CORE/ClientPump.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/UI/ViewOrigin.h"
#include "VqClient/UNIT/Missile.h"
#include "VqClient/UNIT/UnitDraw.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "media/VqCMPApi.h"
#include "media/VqCMPCel.h"
#include "media/VqCMPSprite.h"
#include "media/VqGfx.h"
#include "media/VqGfxGpu.h"
#include "media/testing/VqGfxTestRenderers.h"

namespace {

using vqtest::Msg;

constexpr i32 kZombie = 2;  // the kit's monster figure
constexpr i32 kCrate = 7;  // an object the kit draws
constexpr i32 kArrow = 0;
constexpr VideoMode kHardware = 5;

// A renderer's calls as far as these tests read them.
struct Call {
  std::string slot;
  i32 x = 0, y = 0;
  i32 scale = 0;  // the sprite scale at an image draw
  u32 large = 0;
  i32 outX = 0, outY = 0;  // the projection's answer
};
std::vector<Call> gCalls;
GfxPerspective gView;
i32 gDepth[GFX_DEPTH_ENTRIES];

// Like a renderer, the image draws load the image through the sprite cache.
u32 NoteImage(CelContext* c, i32 x, i32 y, u32, u32, const u8*) {
  VqCMPLoadCelContext(c, 0, 0);
  gCalls.push_back({"DrawImage", x, y, gView.spriteScale});
  return 1;
}
u32 NoteImageFlat(CelContext* c, i32 x, i32 y, u32, u32, u32, const u8*) {
  VqCMPLoadCelContext(c, 0, 0);
  gCalls.push_back({"DrawImagePerspective", x, y, gView.spriteScale});
  return 1;
}
void NoteCentre(i32 x, i32 y) {
  gView.centerX = x;
  gView.centerY = y;
}
i32 NoteProjection(i32 x, i32 y, i32, i32* sx, i32* sy, u32 large) {
  const i32 answer = GfxPerspectiveProjectScaled(&gView, x, y, sx, sy, large);
  gCalls.push_back({"PerspectiveProjectScaled", x, y, 0, large, *sx, *sy});
  return answer;
}
void NoteReset() {
  gView.spriteScale = 256;
  gCalls.push_back({"PerspectiveResetScale"});
}

class ClientUnitDrawPerspective : public vqtest::WorldKit {
 protected:
  static void SetUpTestSuite() { OpenKit(true); }
  static void TearDownTestSuite() { CloseKit(); }
  void SetUp() override {
    const i32 n = DataTablesGetObjectsCount();
    m_objects.assign(DataTablesGetObjectsRecord(0), DataTablesGetObjectsRecord(0) + n);
    m_arrow = *DataTablesGetMissileRecord(kArrow);
    PlatTestClockEnable(true);
    ClientResetSettings();
    ClientGameInit();
    GameRoom* room = vqtest::ClientLoadTownRoom();
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(vqtest::ClientFreeSquare(room, &m_x, &m_y));
    gView = GfxPerspective{};
    gView.table = gDepth;
    gView.width = 640;
    gView.height = 480;
    GfxPerspectiveBuildTable(&gView);
    m_table = *vqgfxtest::MemoryRenderer();
    m_table.DrawImage = NoteImage;
    m_table.DrawImagePerspective = NoteImageFlat;
    m_table.PerspectiveSetCenter = NoteCentre;
    m_table.PerspectiveProjectScaled = NoteProjection;
    m_table.PerspectiveResetScale = NoteReset;
    vqgfxtest::InstallRenderer(1, &m_table);
    vqgfxtest::InstallRenderer(kHardware, &m_table);
    ASSERT_TRUE(VqGfxSelectRenderer(1));
    VqCMPInit(nullptr, 1 << 22, 65536, 512u << 20);
    // The player's figure is drawn from the characters' archive.
    m_chars = ArchiveOpen("vqchar.yaq", 0, nullptr, 1000);
    ASSERT_NE(m_chars, nullptr);
    m_player = ClientCreatePlayer(1, 0, m_x, m_y, "Hero");
    ASSERT_NE(m_player, nullptr);
    SetPlayerUnit(m_player);
    ViewUpdateOrigin();
    gCalls.clear();
  }
  void TearDown() override {
    Perspective(false);
    VqCMPShutdown(1);
    if (m_chars) ArchiveClose(m_chars);
    VqGfxClearRenderer();
    vqgfxtest::ClearRenderers();
    RosterFreeAll();
    ClientShutdown();
    PlatTestClockEnable(false);
    std::copy(m_objects.begin(), m_objects.end(), DataTablesGetObjectsRecord(0));
    *DataTablesGetMissileRecord(kArrow) = m_arrow;
  }
  // The hardware mode with perspective about the controlled player, or the
  // windowed software mode without.
  void Perspective(bool on) {
    if (on) {
      ASSERT_NE(VqGfxInitialize(nullptr, ClientWindowProc, kHardware, 1), 0u);
      VqGfxSetPerspectiveCapable(1);
      VqGfxSetPerspective(1);
      ASSERT_EQ(VqGfxIsPerspectiveOn(), 1u);
      PerspectiveSetCenter(static_cast<i32>(UnitGetPreciseX(m_player)), static_cast<i32>(UnitGetPreciseY(m_player)));
    } else if (VqGfxGetVideoMode() == kHardware) {
      VqGfxSetPerspective(0);
      VqGfxSetPerspectiveCapable(0);
      VqGfxShutdown();
      ASSERT_TRUE(VqGfxSelectRenderer(1));
    }
    gCalls.clear();
  }
  Unit* Monster(i32 dx, i32 dy) {
    const ClientMonsterRecord record{m_nextId++, kZombie, m_x + dx, m_y + dy, 0, 0, 1};
    return ClientCreateMonster(&record, nullptr, nullptr, 0, 0, 0);
  }
  Unit* Crate(i32 dx, i32 dy) {
    const u32 id = m_nextId++;
    Msg(0x51).b(UNIT_OBJECT).d(id).w(static_cast<u32>(kCrate)).w(static_cast<u32>(m_x + dx))
        .w(static_cast<u32>(m_y + dy)).b(0).b(0).send();
    return FindClientUnit(id, UNIT_OBJECT);
  }
  Unit* Arrow(i32 dx, i32 dy) {
    ClientMissileParams p{};
    p.flags = CLT_MISSILE_AT_POINT | CLT_MISSILE_TARGET_POINT;
    p.owner = m_player;
    p.missile = kArrow;
    p.x = m_x + dx;
    p.y = m_y + dy;
    p.targetX = m_x + dx + 6;
    p.targetY = m_y + dy;
    p.level = 1;
    return ClientCreateMissile(&p);
  }
  static std::vector<Call> Images() {
    std::vector<Call> out;
    for (const Call& c : gCalls)
      if (c.slot.rfind("DrawImage", 0) == 0) out.push_back(c);
    return out;
  }
  std::vector<ObjectsRecord> m_objects;
  MissilesRecord m_arrow{};
  RendererInterface m_table{};
  ArchiveRecord* m_chars = nullptr;
  Unit* m_player = nullptr;
  i32 m_x = 0, m_y = 0;
  u32 m_nextId = 0x100;
};

// Every picture of the unit is at the projection of its precise position
// (moved only by the object's row offsets and the missile's row offsets), at
// the projection's sprite scale; the scale is back at 256 after the unit.
TEST_F(ClientUnitDrawPerspective, UnitsLandWhereTheRendererProjectsTheirPreciseSpot) {
  MissilesRecord* arrow = DataTablesGetMissileRecord(kArrow);
  arrow->nXOffset = 3;
  arrow->nYOffset = -5;
  arrow->nZOffset = 9;
  ObjectsRecord* crate = DataTablesGetObjectsRecord(kCrate);
  crate->nXoffset = 7;
  crate->nYoffset = -4;
  struct Case {
    const char* name;
    Unit* unit;
    u8 crateFlag;  // the crate's "OrderFlag" of its mode
    i32 dx, dy;    // the pictures' offset from the projected point
  } cases[] = {
      {"monster", Monster(3, 1), 0, 0, 0},
      {"controlled player", m_player, 0, 0, 0},
      {"object", Crate(-2, 3), 0, 7, -4},
      {"object lying flat", Crate(2, -3), 2, 7, -4},
      {"missile", Arrow(-2, -3), 0, 3, 4},
  };
  Perspective(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.unit, nullptr);
    crate->nOrderFlag[0] = c.crateFlag;
    gCalls.clear();
    ASSERT_EQ(DrawListDrawUnit(c.unit, 255, 0), 1u);
    ASSERT_FALSE(gCalls.empty());
    const Call projection = gCalls.front();
    ASSERT_EQ(projection.slot, "PerspectiveProjectScaled");
    EXPECT_EQ(projection.x, static_cast<i32>(UnitGetPreciseX(c.unit)));
    EXPECT_EQ(projection.y, static_cast<i32>(UnitGetPreciseY(c.unit)));
    EXPECT_EQ(projection.large, 0u);
    GfxPerspective again = gView;
    i32 sx = 0, sy = 0;
    GfxPerspectiveProjectScaled(&again, projection.x, projection.y, &sx, &sy, 0);
    const i32 scale = again.spriteScale;
    ASSERT_NE(scale, 256) << "the projection sets a scale of its own";
    const std::vector<Call> images = Images();
    ASSERT_FALSE(images.empty());
    for (const Call& i : images) {
      EXPECT_EQ(i.slot, "DrawImage");
      EXPECT_EQ(i.x, sx + c.dx);
      EXPECT_EQ(i.y, sy + c.dy);
      EXPECT_EQ(i.scale, scale);
    }
    // The pixel position lands elsewhere, so the test tells the two apart.
    const i32 pixelX = UnitGetPixelX(c.unit) - ViewGetOriginX(), pixelY = UnitGetPixelY(c.unit) - ViewGetOriginY();
    EXPECT_TRUE(sx != pixelX || sy != pixelY);
    EXPECT_EQ(gCalls.back().slot, "PerspectiveResetScale");
    EXPECT_EQ(gView.spriteScale, 256);
  }
  EXPECT_EQ(VqGfxIsPerspectiveOn(), 1u) << "the player's flat draw turns it back on";
}

// The scale is reset after each unit, also one that is not drawn once
// projected, so the next picture (a wall, another unit's) is at 256.
TEST_F(ClientUnitDrawPerspective, TheProjectionsScaleHoldsForThatUnitsPicturesOnly) {
  Unit* monster = Monster(3, 1);
  Unit* lost = Arrow(1, 2);
  ASSERT_NE(monster, nullptr);
  ASSERT_NE(lost, nullptr);
  Perspective(true);
  ASSERT_EQ(DrawListDrawUnit(monster, 255, 0), 1u);
  CelContext context{};
  DrawImage(&context, 10, 20, 255, 5, nullptr);
  EXPECT_EQ(Images().back().scale, 256);

  // A missile whose row is gone is not drawn, yet its projection's scale goes.
  const u32 cls = lost->dwClassId;
  lost->dwClassId = 0xFFFF;
  gCalls.clear();
  EXPECT_EQ(DrawListDrawUnit(lost, 255, 0), 0u);
  lost->dwClassId = cls;
  EXPECT_TRUE(Images().empty());
  ASSERT_FALSE(gCalls.empty());
  EXPECT_EQ(gCalls.front().slot, "PerspectiveProjectScaled");
  EXPECT_EQ(gCalls.back().slot, "PerspectiveResetScale");
  EXPECT_EQ(gView.spriteScale, 256);

  // A unit outside the projection's range is neither projected nor drawn.
  PerspectiveSetCenter(static_cast<i32>(UnitGetPreciseX(monster)) + 51 * 65536,
                       static_cast<i32>(UnitGetPreciseY(monster)));
  gCalls.clear();
  EXPECT_EQ(DrawListDrawUnit(monster, 255, 0), 0u);
  EXPECT_TRUE(gCalls.empty());
}

// Without perspective the units draw at their pixel position less the view
// origin, and no perspective call reaches the renderer (the software modes'
// wrappers would halt).
TEST_F(ClientUnitDrawPerspective, WithPerspectiveOffUnitsDrawAtTheirPixelSpot) {
  const struct {
    const char* name;
    Unit* unit;
  } cases[] = {{"monster", Monster(3, 1)}, {"controlled player", m_player}, {"object", Crate(-2, 3)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.unit, nullptr);
    gCalls.clear();
    ASSERT_EQ(DrawListDrawUnit(c.unit, 255, 0), 1u);
    const std::vector<Call> images = Images();
    for (const Call& call : gCalls) EXPECT_NE(call.slot.rfind("Perspective", 0), 0u) << call.slot;
    const ObjectsRecord* row = c.unit->eType == UNIT_OBJECT ? DataTablesGetObjectsRecord(kCrate) : nullptr;
    for (const Call& i : images) {
      EXPECT_EQ(i.x, UnitGetPixelX(c.unit) - ViewGetOriginX() + (row ? row->nXoffset : 0));
      EXPECT_EQ(i.y, UnitGetPixelY(c.unit) - ViewGetOriginY() + (row ? row->nYoffset : 0));
    }
  }
}

}  // namespace
