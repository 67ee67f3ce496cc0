// The units of the sample kit as a real run meets them, with no seam of the
// test's own: a player figure and a monster are hovered where their pictures
// are drawn and nowhere else; a server's overlay message and a monster's
// palette transform reach the unit the drawing draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/PlatTime.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/DRAW/DrawStandIns.h"
#include "VqClient/ENGINE/GfxCof.h"
#include "VqClient/ENGINE/GfxOverlay.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Msg.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/GAME/Select.h"
#include "VqClient/GAME/View.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Gfx.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Overlay.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"
#include "WorldKit.h"
#include "TownSquares.h"
#include "media/VqCMPApi.h"
#include "media/VqCMPCel.h"
#include "media/VqCMPSprite.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"

namespace {

constexpr u32 kZombie = 2;  // monstats row 2, the kit's monster figure (ZM)

// Act 0 of seed 7 with its entry room active, the kit's archives read by the
// sprite cache, a controlled player standing in the room and the recording
// renderer drawing.
class ClientKitUnits : public vqtest::WorldKit {
 protected:
  static void SetUpTestSuite() {
    OpenKit(true);
    s_char = ArchiveOpen("vqchar.yaq", 0, nullptr, 1000);
  }
  static void TearDownTestSuite() {
    if (s_char) ArchiveClose(s_char);
    s_char = nullptr;
    CloseKit();
  }
  void SetUp() override {
    ASSERT_NE(s_char, nullptr);
    PlatTestClockEnable(true);
    ClientResetSettings();
    vqgfxtest::InstallRenderer(1, vqgfxtest::RecordingRenderer());
    ASSERT_TRUE(VqGfxSelectRenderer(1));
    VqCMPInit(nullptr, 1 << 22, 65536, 512u << 20);
    ClientGameInit();
    std::vector<u8> act = {0x03, 0, 7, 0, 0, 0, 1, 0, 0, 0, 0, 0};
    DispatchServerMessages(act.data(), static_cast<i32>(act.size()));
    std::vector<u8> room = vqtest::TownRoomMessage(ClientGetCurrentAct(), 0x07);
    DispatchServerMessages(room.data(), static_cast<i32>(room.size()));
    GameRoom* r = ActGetFirstRoom(ClientGetCurrentAct());
    ASSERT_NE(r, nullptr);
    DungeonRect rect{};
    DungeonGetRoomGameRect(r, &rect);
    m_x = (rect.nLeft + rect.nRight) / 2;
    m_y = (rect.nTop + rect.nBottom) / 2;
    m_player = ClientCreatePlayer(1, 0, m_x, m_y, "Hero");
    ASSERT_NE(m_player, nullptr);
    SetPlayerUnit(m_player);
    ClientUnitGetSquare(m_player, &m_x, &m_y);
    ClearHoverUnit();
  }
  void TearDown() override {
    ClearHoverUnit();
    RosterFreeAll();
    ClientShutdown();
    VqCMPShutdown(1);
    VqGfxClearRenderer();
    vqgfxtest::ClearRenderers();
    vqgfxtest::RecordingClear();
    PlatTestClockEnable(false);
  }
  // The view centred on the controlled unit, as the world draw centres it.
  void CentreView() {
    i32 w = 640, h = 480;
    ClientGetScreenSize(&w, &h);
    ViewSetOffset(ViewGetClientView(), UnitGetPixelX(m_player) - w / 2, UnitGetPixelY(m_player) - (h - 49) / 2);
  }
  // The screen point of a unit's picture's middle: its image's frame as the
  // drawing takes it, the unit's point less the view's origin.
  bool PictureMiddle(Unit* u, i32* sx, i32* sy) {
    GfxComponentFrame f{};
    i32 frame = 0, frames = 0;
    UnitGetAnimFrame(u, &frame, &frames);
    for (u32 c = 0; c < 16; ++c) {
      if (!GfxGetComponentFrame(u, c, frame, &f)) continue;
      *sx = UnitGetPixelX(u) + f.offsetX + f.width / 2 - ViewGetOriginX();
      *sy = UnitGetPixelY(u) + f.offsetY - f.height / 2 - ViewGetOriginY();
      return true;
    }
    return false;
  }
  static ArchiveRecord* s_char;
  Unit* m_player = nullptr;
  i32 m_x = 0, m_y = 0;
};
ArchiveRecord* ClientKitUnits::s_char = nullptr;

Unit* KitMonster(u32 id, i32 x, i32 y) {
  const ClientMonsterRecord record{id, kZombie, x, y, 0, 0, 1};
  return ClientCreateMonster(&record, nullptr, nullptr, 0, 0, 0);
}

using ClientHoverByPicture = ClientKitUnits;

TEST_F(ClientHoverByPicture, AKitMonsterAndAKitFigureAreHoveredWhereTheirPicturesAre) {
  Unit* monster = KitMonster(20, m_x + 4, m_y);
  ASSERT_NE(monster, nullptr);
  Unit* other = ClientCreatePlayer(2, 0, m_x, m_y + 4, "Other");
  ASSERT_NE(other, nullptr);
  RosterSetRelation(m_player->dwUnitId, other->dwUnitId, 8);  // hostile: it may be aimed at
  CentreView();
  ClientUnitUpdateVisibility();
  for (Unit* u : {monster, other}) {
    SCOPED_TRACE(u->eType);
    i32 sx = 0, sy = 0;
    ASSERT_TRUE(PictureMiddle(u, &sx, &sy)) << "no picture of the kit's";
    ClearHoverUnit();
    ClientSetMousePos(sx, sy);
    HoverUpdate();
    EXPECT_EQ(GetHoverUnit(), u);
    // Beside the picture (and its grown box) nothing is hovered.
    ClearHoverUnit();
    ClientSetMousePos(sx, sy > 200 ? sy - 150 : sy + 150);
    HoverUpdate();
    EXPECT_NE(GetHoverUnit(), u);
  }
}

using ClientOverlayKit = ClientKitUnits;

// The server's 0x11 for a monster puts the overlay on it and the world draw
// draws the overlay's image with the unit.
TEST_F(ClientOverlayKit, AServersOverlayReachesTheDrawnUnit) {
  Unit* monster = KitMonster(21, m_x + 3, m_y);
  ASSERT_NE(monster, nullptr);
  // The kit's overlay table: a row with an image file.
  i32 overlay = -1;
  for (i32 i = 0; const OverlayRecord* row = DataTablesGetOverlayRecord(i); ++i)
    if (row->szFilename[0] && overlay < 0) overlay = i;
  ASSERT_GE(overlay, 0) << "no overlay with a picture in the kit";
  const std::vector<u8> m = {0x11, UNIT_MONSTER, 21, 0, 0, 0, static_cast<u8>(overlay), static_cast<u8>(overlay >> 8)};
  DispatchServerMessages(m.data(), static_cast<i32>(m.size()));
  ASSERT_EQ(GfxUnitHasOverlay(monster, static_cast<u32>(overlay)), 1u);
  EXPECT_EQ(GfxGetRecord(monster)->overlays->kind, static_cast<u32>(OVERLAY_KIND_ONCE));
  // Drawn with its overlays, the unit draws one image more than without.
  CentreView();
  auto images = [] {
    u32 n = 0;
    for (const std::string& line : vqgfxtest::RecordingLog()) n += line.rfind("DrawImage ", 0) == 0 ? 1 : 0;
    vqgfxtest::RecordingClear();
    return n;
  };
  vqgfxtest::RecordingClear();
  ASSERT_EQ(GfxDrawUnit(monster, 255, UnitGetPixelX(monster), UnitGetPixelY(monster), 0, 0), 1u);
  const u32 alone = images();
  ASSERT_EQ(GfxDrawUnit(monster, 255, UnitGetPixelX(monster), UnitGetPixelY(monster), 0, 1), 1u);
  EXPECT_EQ(images(), alone + 1);
  // A unit the client does not know takes nothing.
  const std::vector<u8> unknown = {0x11, UNIT_MONSTER, 99, 0, 0, 0, static_cast<u8>(overlay), 0};
  DispatchServerMessages(unknown.data(), static_cast<i32>(unknown.size()));
}

// A monster's palette transform, chosen from its rows at its creation, is
// the one its graphics record keeps for the drawing.
TEST_F(ClientOverlayKit, AMonstersPaletteTransformReachesItsGraphicsRecord) {
  MonStatsRecord* row = DataTablesGetMonStatsRecord(kZombie);
  MonStats2Record* second = DataTablesGetMonStats2Record(kZombie);
  ASSERT_NE(row, nullptr);
  ASSERT_NE(second, nullptr);
  vqtest::KeptRow<MonStatsRecord> keepRow;
  vqtest::KeptRow<MonStats2Record> keepSecond;
  keepRow.Keep(row);
  keepSecond.Keep(second);
  std::memset(second->anUtrans, 0, sizeof(second->anUtrans));
  const struct {
    u8 transLvl;
    u8 utrans;
    u32 palette;
  } cases[] = {{3, 0, 5}, {9, 0, 2}, {3, 7, 7}};
  u32 id = 30;
  for (const auto& c : cases) {
    row->nTransLvl = c.transLvl;
    second->anUtrans[ClientGetDifficulty()] = c.utrans;
    Unit* monster = KitMonster(id++, m_x + 3, m_y);
    ASSERT_NE(monster, nullptr);
    const UnitGfxRecord* record = GfxGetRecord(monster);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(GfxGetPaletteTransform(record), c.palette) << int{c.transLvl} << " " << int{c.utrans};
    EXPECT_EQ(GfxGetPaletteTransform2(record), c.palette) << int{c.transLvl} << " " << int{c.utrans};
    EXPECT_EQ(ClientUnitGetPaletteTransform2(monster), c.palette);
  }
}

}  // namespace
