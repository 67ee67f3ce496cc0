// Ground shadows and health outlines of the kit's units: which layers are
// drawn through the renderer's shadow and outline draws, where, and in which
// colour a monster's remaining life shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "Corbel/Src/Support.h"
#include "Platform/PlatTime.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/CORE/ClientPump.h"
#include "VqClient/ENGINE/GfxCof.h"
#include "VqClient/ENGINE/GfxShadow.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Msg.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/UI/ViewOrigin.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"
#include "VqTest.h"
#include "VqWin/Src/VqWinPalette.h"
#include "WorldKit.h"
#include "ClientTownRoom.h"
#include "media/VqCMPApi.h"
#include "media/VqCMPCel.h"
#include "media/VqCMPSprite.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"

namespace {

constexpr i32 kZombie = 2;  // the kit's monster figure, every layer casting a shadow

struct Draw {
  char kind;  // 'i' image, 's' shadow, 'o' outline
  u32 component;
  i32 x, y;
  u8 colour;
};
std::vector<Draw> gDraws;
// Like a renderer, the image draw loads the image through the sprite cache.
u32 NoteImage(CelContext* c, i32 x, i32 y, u32, u32, const u8*) {
  VqCMPLoadCelContext(c, 0, 0);
  gDraws.push_back({'i', c->tUnitInfo.nComponent, x, y, 0});
  return 1;
}
void NoteShadow(CelContext* c, i32 x, i32 y) { gDraws.push_back({'s', c->tUnitInfo.nComponent, x, y, 0}); }
void NoteOutline(CelContext* c, i32 x, i32 y, u8 colour) {
  gDraws.push_back({'o', c->tUnitInfo.nComponent, x, y, colour});
}
size_t Count(char kind) {
  size_t n = 0;
  for (const Draw& d : gDraws) n += d.kind == kind;
  return n;
}

class GfxShadows : public vqtest::WorldKit {
 protected:
  static void SetUpTestSuite() { OpenKit(true); }
  static void TearDownTestSuite() { CloseKit(); }
  void SetUp() override {
    PlatTestClockEnable(true);
    ClientResetSettings();
    ClientGameInit();
    GameRoom* r = vqtest::ClientLoadTownRoom();
    ASSERT_NE(r, nullptr);
    DungeonRect rect{};
    DungeonGetRoomGameRect(r, &rect);
    m_x = (rect.nLeft + rect.nRight) / 2;
    m_y = (rect.nTop + rect.nBottom) / 2;
    m_table = *vqgfxtest::MemoryRenderer();
    m_table.DrawImage = NoteImage;
    m_table.DrawShadow = NoteShadow;
    m_table.DrawImageOutline = NoteOutline;
    vqgfxtest::InstallRenderer(1, &m_table);
    ASSERT_TRUE(VqGfxSelectRenderer(1));
    VqCMPInit(nullptr, 1 << 22, 65536, 512u << 20);
    m_player = ClientCreatePlayer(1, 0, m_x, m_y, "Hero");
    ASSERT_NE(m_player, nullptr);
    SetPlayerUnit(m_player);
    ViewUpdateOrigin();
    gDraws.clear();
  }
  void TearDown() override {
    VqCMPShutdown(1);
    VqGfxClearRenderer();
    vqgfxtest::ClearRenderers();
    RosterFreeAll();
    ClientShutdown();
    PlatTestClockEnable(false);
  }
  Unit* Monster() {
    const ClientMonsterRecord record{m_nextId++, kZombie, m_x + 2, m_y, 0, 0, 1};
    Unit* unit = ClientCreateMonster(&record, nullptr, nullptr, 0, 0, 0);
    // Its images are in the sprite cache once it has been drawn.
    if (unit) GfxDrawUnit(unit, 255, UnitGetPixelX(unit), UnitGetPixelY(unit), 0, 0);
    gDraws.clear();
    return unit;
  }
  RendererInterface m_table{};
  Unit* m_player = nullptr;
  i32 m_x = 0, m_y = 0;
  u32 m_nextId = 40;
};

TEST_F(GfxShadows, AMonstersLifeShowsInItsOutlineColour) {
  Unit* monster = Monster();
  ASSERT_NE(monster, nullptr);
  const u8 green = VqWinGetNearestPaletteIndex(0, 192, 0), yellow = VqWinGetNearestPaletteIndex(224, 224, 0),
           red = VqWinGetNearestPaletteIndex(224, 0, 0), blue = VqWinGetNearestPaletteIndex(0, 0, 192);
  StatsSetUnitStat(monster, STATS_MAXHP, 100 << 8, 0);
  const struct {
    i32 life;
    u8 colour;
  } cases[] = {{32, red}, {33, yellow}, {65, yellow}, {66, green}, {100, green}, {0, red}};
  for (const auto& c : cases) {
    StatsSetUnitStat(monster, 6, c.life << 8, 0);
    EXPECT_EQ(GfxGetHealthColor(monster), c.colour) << c.life;
  }
  StatsSetUnitStat(monster, STATS_MAXHP, 0, 0);
  EXPECT_EQ(GfxGetHealthColor(monster), green);
  EXPECT_EQ(GfxGetHealthColor(m_player), green);
  // An NPC one talks to is blue whatever its life.
  MonStatsRecord* row = DataTablesGetMonStatsRecord(kZombie);
  vqtest::KeptRow<MonStatsRecord> keep;
  keep.Keep(row);
  row->dwFlags |= 1u << MONSTATS_FLAG_INTERACT;
  StatsSetUnitStat(monster, STATS_MAXHP, 100 << 8, 0);
  StatsSetUnitStat(monster, 6, 10 << 8, 0);
  EXPECT_EQ(GfxGetHealthColor(monster), blue);
}

TEST_F(GfxShadows, EveryShadowLayerIsDrawnAsAShadowBesideTheUnit) {
  Unit* monster = Monster();
  ASSERT_NE(monster, nullptr);
  ASSERT_EQ(GfxDrawUnitShadow(monster), 1u);
  ASSERT_GT(Count('s'), 0u);
  EXPECT_EQ(Count('i'), 0u);
  // A standing unit's shadow falls at its picture's point, one shadow a layer.
  GfxDrawUnit(monster, 255, UnitGetPixelX(monster), UnitGetPixelY(monster), 0, 0);
  const Draw shadow = gDraws.front(), image = gDraws.back();
  ASSERT_EQ(image.kind, 'i');
  EXPECT_EQ(shadow.x, image.x);
  EXPECT_EQ(shadow.y, image.y);
  EXPECT_EQ(Count('s'), Count('i'));

  // State 146 and the unit flag take the shadow away.
  gDraws.clear();
  UnitSetState(monster, 146, 1);
  EXPECT_EQ(GfxDrawUnitShadow(monster), 0u);
  UnitSetState(monster, 146, 0);
  monster->dwFlags |= 1u << 5;
  EXPECT_EQ(GfxDrawUnitShadow(monster), 0u);
  EXPECT_EQ(Count('s'), 0u);
}

// The outline flash armed by a mode change outlines the unit for three draws,
// before its picture, in its life's colour.
TEST_F(GfxShadows, TheOutlineFlashOutlinesTheNextThreeDraws) {
  Unit* monster = Monster();
  ASSERT_NE(monster, nullptr);
  StatsSetUnitStat(monster, STATS_MAXHP, 100 << 8, 0);
  StatsSetUnitStat(monster, 6, 20 << 8, 0);
  UnitSetState(monster, 146, 1);  // no shadow, still an outline
  ClientUnitArmOutlineFlash(monster);
  for (int draw = 0; draw < 4; ++draw) {
    gDraws.clear();
    GfxDrawUnit(monster, 255, UnitGetPixelX(monster), UnitGetPixelY(monster), 0, 0);
    if (draw < 3) {
      ASSERT_GT(Count('o'), 0u) << draw;
      EXPECT_EQ(gDraws.front().kind, 'o');
      EXPECT_EQ(gDraws.front().colour, VqWinGetNearestPaletteIndex(224, 0, 0));
    } else {
      EXPECT_EQ(Count('o'), 0u);
    }
  }
}

// With a renderer that draws in perspective, the controlled player's shadow
// is drawn flat, 8 pixels above its flat point, and the perspective is on
// again after the draw, whether the shadow was drawn or not.
TEST_F(GfxShadows, ThePlayersShadowIsDrawnFlatAndHigherAndThePerspectiveComesBack) {
  // The flat shadow of the player, once its pictures are loaded.
  struct CharArchive {
    ArchiveRecord* record = ArchiveOpen("vqchar.yaq", 0, nullptr, 1000);
    ~CharArchive() { ArchiveClose(record); }
  } chars;
  ASSERT_NE(chars.record, nullptr);
  GfxDrawUnit(m_player, 255, UnitGetPixelX(m_player), UnitGetPixelY(m_player), 0, 0);
  gDraws.clear();
  ASSERT_EQ(GfxDrawUnitShadow(m_player), 1u);
  ASSERT_GT(Count('s'), 0u);
  const Draw flat = gDraws.front();

  vqgfxtest::InstallRenderer(5, &m_table);
  ASSERT_NE(VqGfxInitialize(nullptr, ClientWindowProc, 5, 1), 0u);
  VqGfxSetPerspectiveCapable(1);
  VqGfxSetPerspective(1);
  ASSERT_EQ(VqGfxIsPerspectiveOn(), 1u);
  gDraws.clear();
  EXPECT_EQ(GfxDrawUnitShadow(m_player), 1u);
  ASSERT_GT(Count('s'), 0u);
  EXPECT_EQ(gDraws.front().x, flat.x);
  EXPECT_EQ(gDraws.front().y, flat.y - 8);
  EXPECT_EQ(VqGfxIsPerspectiveOn(), 1u);

  // A player of a class the kit draws no figure for throws no shadow, and the
  // perspective still comes back.
  Unit* fresh = ClientCreatePlayer(2, 1, m_x + 1, m_y, "Other");
  ASSERT_NE(fresh, nullptr);
  SetPlayerUnit(fresh);
  gDraws.clear();
  EXPECT_EQ(GfxDrawUnitShadow(fresh), 0u);
  EXPECT_EQ(Count('s'), 0u);
  EXPECT_EQ(VqGfxIsPerspectiveOn(), 1u);
  VqGfxSetPerspective(0);
  VqGfxSetPerspectiveCapable(0);
  VqGfxShutdown();
  ASSERT_TRUE(VqGfxSelectRenderer(1));
}

}  // namespace
