// Unit graphics over the sample act and the kit's class figure: a player's
// composite for its mode from the player cache, replaced when its weapon
// class changes, drawn in its file's layer order; monster modes a class
// lacks; objects whose row does not draw them. And the kit's units as a real
// run meets them: a figure and a monster hovered where their pictures are, a
// server's overlay, a state's ring and a monster's palette on the unit the
// drawing draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Corbel/Src/Support.h"
#include "Platform/PlatTime.h"
#include "VqClient/ENGINE/GfxCof.h"
#include "VqClient/ENGINE/GfxPreload.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/DATATBLS/Overlay.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/States.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqClient/UNIT/Gfx.h"
#include "VqClient/GAME/View.h"
#include "VqClient/GAME/Select.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/ENGINE/GfxOverlay.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/ENGINE/GfxUtil.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Msg.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/DRAW/DrawStandIns.h"
#include "VqClient/UI/ViewOrigin.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/UnitMode.h"
#include "VqClient/UNIT/UnitDraw.h"
#include "VqCommon/COMPOSIT/Composit.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DATATBLS/Tokens.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitAnim.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/Units.h"
#include "WorldKit.h"
#include "ClientPicture.h"
#include "ClientUnitPicture.h"
#include "media/VqCMPApi.h"
#include "media/VqCMPCel.h"
#include "media/VqCMPSprite.h"
#include "media/VqGfx.h"
#include "media/VqGfxGpu.h"
#include "media/testing/VqGfxTestRenderers.h"
#include "TownSquares.h"

namespace {

constexpr u32 kHandToHand = 0x20687468;  // "hth "
constexpr u32 kOneHandSwing = 0x20736831;  // "1hs "

std::vector<u32> gComponents;
std::vector<u32> gOverlays;  // the overlay rows of the drawn overlay images
u32 NoteImage(CelContext* cel, i32, i32, u32, u32, const u8*) {
  if (cel->tUnitInfo.pszFileName && !cel->hCel)
    gOverlays.push_back(cel->tUnitInfo.nOverlayId);
  else
    gComponents.push_back(cel->tUnitInfo.nComponent);
  return 1;
}

u32 ModeNumber(u32 token) {
  for (u32 n = 0; const TokenRecord* r = DataTablesGetPlayerTokenRecord(n, TOKEN_KIND_MODE); ++n)
    if (r->dwToken == token) return n;
  return 0;
}

class ClientGfxKit : public vqtest::WorldKit {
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
    ClientGameInit();
    std::vector<u8> act = {0x03, 0, 7, 0, 0, 0, 1, 0, 0, 0, 0, 0};
    DispatchServerMessages(act.data(), static_cast<i32>(act.size()));
    std::vector<u8> room = vqtest::TownRoomMessage(ClientGetCurrentAct(), 0x07);
    DispatchServerMessages(room.data(), static_cast<i32>(room.size()));
    GameRoom* r = ActGetFirstRoom(ClientGetCurrentAct());
    ASSERT_NE(r, nullptr);
    DungeonRect rect{};
    DungeonGetRoomGameRect(r, &rect);
    m_x = rect.nLeft + 2;
    m_y = rect.nTop + 2;
    m_table = *vqgfxtest::MemoryRenderer();
    m_table.DrawImage = NoteImage;
    vqgfxtest::InstallRenderer(1, &m_table);
    ASSERT_TRUE(VqGfxSelectRenderer(1));
    // The sprite cache the figure's images load through.
    VqCMPInit(nullptr, 1 << 22, 65536, 512u << 20);
    gComponents.clear();
    gOverlays.clear();
  }
  void TearDown() override {
    VqCMPShutdown(1);
    VqGfxClearRenderer();
    vqgfxtest::ClearRenderers();
    ClientShutdown();
    PlatTestClockEnable(false);
  }
  std::vector<CompositeEntry*> Entries(Unit* u) {
    std::vector<CompositeEntry*> out;
    for (CompositeEntry* e = GfxGetRecord(u)->composites; e; e = e->next) out.push_back(e);
    return out;
  }
  static ArchiveRecord* s_char;
  RendererInterface m_table{};
  i32 m_x = 0, m_y = 0;
};
ArchiveRecord* ClientGfxKit::s_char = nullptr;

constexpr u32 kZombie = 2;  // monstats row 2, the kit's monster figure (ZM)

// The units of the sample kit as a real run meets them, with no seam of the
// test's own: a controlled player standing in the room's middle, the view
// centred on it.
class ClientKitUnits : public ClientGfxKit {
 protected:
  void SetUp() override {
    ClientGfxKit::SetUp();
    GameRoom* r = ActGetFirstRoom(ClientGetCurrentAct());
    DungeonRect rect{};
    DungeonGetRoomGameRect(r, &rect);
    m_player = ClientCreatePlayer(1, 0, (rect.nLeft + rect.nRight) / 2, (rect.nTop + rect.nBottom) / 2, "Hero");
    ASSERT_NE(m_player, nullptr);
    SetPlayerUnit(m_player);
    ClientUnitGetSquare(m_player, &m_x, &m_y);
    ClearHoverUnit();
    ViewUpdateOrigin();
  }
  void TearDown() override {
    ClearHoverUnit();
    RosterFreeAll();
    ClientGfxKit::TearDown();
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
  Unit* m_player = nullptr;
};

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
  RosterAddPlayer(m_player->dwUnitId, 0, "Hero", 1, ROSTER_NO_PARTY, 0, "");
  RosterSetRelations(m_player->dwUnitId, other->dwUnitId, 8);  // hostile: it may be aimed at
  ClientUnitsUpdateVisibility();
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

// The server's 0x11 for a monster puts the overlay on it and the drawing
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
  // Drawn with its overlays, the unit draws the overlay's image too.
  ASSERT_EQ(GfxDrawUnit(monster, 255, UnitGetPixelX(monster), UnitGetPixelY(monster), 0, 0), 1u);
  EXPECT_TRUE(gOverlays.empty());
  EXPECT_FALSE(gComponents.empty()) << "the monster's own picture";
  ASSERT_EQ(GfxDrawUnit(monster, 255, UnitGetPixelX(monster), UnitGetPixelY(monster), 0, 1), 1u);
  EXPECT_EQ(gOverlays, std::vector<u32>{static_cast<u32>(overlay)});
  // A unit the client does not know takes nothing.
  const std::vector<u8> unknown = {0x11, UNIT_MONSTER, 99, 0, 0, 0, static_cast<u8>(overlay), 0};
  DispatchServerMessages(unknown.data(), static_cast<i32>(unknown.size()));
}

// What the drawing hands the renderer, in order: the unit's layers, and each
// overlay image with its point and its frame as loaded.
struct Drawn {
  bool overlay;
  u32 row;
  i32 x, y;
  CelContext cel;
};
std::vector<Drawn> gDrawn;
u32 NoteDrawn(CelContext* cel, i32 x, i32 y, u32, u32, const u8*) {
  const bool overlay = cel->tUnitInfo.pszFileName && !cel->hCel;
  if (overlay && !VqCMPLoadCelContext(cel, 0, 1)) return 0;
  gDrawn.push_back({overlay, cel->tUnitInfo.nOverlayId, x, y, *cel});
  return 1;
}

// The shield ring's state arriving from the server puts the kit's ring on the
// figure: drawn before the figure's layers, a band round the feet with
// nothing in its middle, so the figure stays seen; or the row's other
// picture; gone with the state.
TEST_F(ClientOverlayKit, TheShieldRingsStateDrawsARingRoundTheFeetUnderTheFigure) {
  i32 ring = -1, state = -1;
  for (i32 i = 0; const OverlayRecord* row = DataTablesGetOverlayRecord(i); ++i)
    if (std::strcmp(row->szFilename, "shieldring") == 0) ring = i;
  ASSERT_GE(ring, 0);
  for (i32 s = 0; s < sgtDataTables.nNumStates && state < 0; ++s)
    if (sgtDataTables.ptStates[s].wOverlay[0] == ring) state = s;
  ASSERT_GE(state, 0) << "no state wears the ring";
  const auto send = [&](u8 id) {
    const std::vector<u8> m = {id, UNIT_PLAYER, static_cast<u8>(m_player->dwUnitId), 0, 0, 0, static_cast<u8>(state)};
    DispatchServerMessages(m.data(), static_cast<i32>(m.size()));
  };
  // The ring is one of the row's two pictures, rolled at each arrival.
  send(0xA7);
  for (int i = 0; i < 64 && !GfxUnitHasOverlay(m_player, static_cast<u32>(ring)); ++i) {
    send(0xA9);
    send(0xA7);
  }
  ASSERT_TRUE(UnitHasState(m_player, state));
  ASSERT_EQ(GfxUnitHasOverlay(m_player, static_cast<u32>(ring)), 1u);
  m_table.DrawImage = NoteDrawn;
  gDrawn.clear();
  ASSERT_EQ(GfxDrawUnit(m_player, 255, UnitGetPixelX(m_player), UnitGetPixelY(m_player), 0, 1), 1u);
  ASSERT_GE(gDrawn.size(), 2u);
  const Drawn& d = gDrawn[0];
  ASSERT_TRUE(d.overlay) << "the ring is drawn before the figure";
  EXPECT_EQ(d.row, static_cast<u32>(ring));
  EXPECT_TRUE(std::none_of(gDrawn.begin() + 1, gDrawn.end(), [](const Drawn& e) { return e.overlay; }));
  ASSERT_NE(d.cel.pFrame, nullptr) << "the kit holds the ring's picture";
  const i32 w = static_cast<i32>(VqCMPCelGetWidth(d.cel.pFrame)), h = static_cast<i32>(VqCMPCelGetHeight(d.cel.pFrame));
  // Its middle on the feet: the frame's bottom row lies at y + offset y.
  const i32 left = d.x + VqCMPCelGetOffsetX(d.cel.pFrame), bottom = d.y + VqCMPCelGetOffsetY(d.cel.pFrame);
  const i32 feetX = UnitGetPixelX(m_player) - ViewGetOriginX(), feetY = UnitGetPixelY(m_player) - ViewGetOriginY();
  EXPECT_LE(std::abs(left + w / 2 - feetX), 1) << left << " + " << w;
  EXPECT_LE(std::abs(bottom - h / 2 - feetY), 1) << bottom << " - " << h;
  std::vector<u8> px(static_cast<size_t>(w) * h);
  GfxDecodeSpriteTexture(&gDrawn[0].cel, {VqCMPCelGetOffsetX(d.cel.pFrame), VqCMPCelGetOffsetY(d.cel.pFrame), w, h}, 1,
                         nullptr, 0, nullptr, px.data(), nullptr);
  const auto at = [&](i32 x, i32 y) { return px[static_cast<size_t>(y) * w + x] != 0; };
  u32 middle = 0;
  for (i32 y = h / 3; y < h - h / 3; ++y)
    for (i32 x = w / 3; x < w - w / 3; ++x) middle += at(x, y);
  EXPECT_EQ(middle, 0u) << "the ring's middle is clear";
  EXPECT_TRUE(at(w / 2, 0) && at(w / 2, h - 1) && at(0, h / 2) && at(w - 1, h / 2)) << "a band all round";
  // The row's other picture (the portal's swirl) is drawn from the kit too.
  const u32 other = static_cast<u32>(ring) + 1;
  for (int i = 0; i < 64 && !GfxUnitHasOverlay(m_player, other); ++i) {
    send(0xA9);
    send(0xA7);
  }
  ASSERT_EQ(GfxUnitHasOverlay(m_player, other), 1u);
  gDrawn.clear();
  ASSERT_EQ(GfxDrawUnit(m_player, 255, UnitGetPixelX(m_player), UnitGetPixelY(m_player), 0, 1), 1u);
  EXPECT_TRUE(std::any_of(gDrawn.begin(), gDrawn.end(),
                          [&](const Drawn& e) { return e.overlay && e.row == other && e.cel.pFrame; }));
  send(0xA9);
  EXPECT_FALSE(UnitHasState(m_player, state));
  EXPECT_EQ(GfxUnitHasOverlay(m_player, static_cast<u32>(ring)) + GfxUnitHasOverlay(m_player, other), 0u);
}

// The glow a cast puts round the figure's feet is a disc of the grey ramp,
// clear outside it: no solid block of another colour under the figure.
using FigureLayersGlow = ClientOverlayKit;

TEST_F(FigureLayersGlow, TheCastGlowRoundTheFeetIsAGreyDiscNotABlock) {
  i32 glow = -1;
  for (i32 i = 0; const OverlayRecord* row = DataTablesGetOverlayRecord(i); ++i)
    if (std::strcmp(row->szFilename, "auraglow") == 0) glow = i;
  ASSERT_GE(glow, 0);
  const std::vector<u8> m = {0x11, UNIT_PLAYER, static_cast<u8>(m_player->dwUnitId), 0, 0, 0, static_cast<u8>(glow), 0};
  DispatchServerMessages(m.data(), static_cast<i32>(m.size()));
  ASSERT_EQ(GfxUnitHasOverlay(m_player, static_cast<u32>(glow)), 1u);
  m_table.DrawImage = NoteDrawn;
  gDrawn.clear();
  ASSERT_EQ(GfxDrawUnit(m_player, 255, UnitGetPixelX(m_player), UnitGetPixelY(m_player), 0, 1), 1u);
  const auto it = std::find_if(gDrawn.begin(), gDrawn.end(), [&](const Drawn& e) { return e.overlay && e.row == static_cast<u32>(glow); });
  ASSERT_NE(it, gDrawn.end());
  ASSERT_NE(it->cel.pFrame, nullptr);
  const i32 w = static_cast<i32>(VqCMPCelGetWidth(it->cel.pFrame)), h = static_cast<i32>(VqCMPCelGetHeight(it->cel.pFrame));
  std::vector<u8> px(static_cast<size_t>(w) * h);
  GfxDecodeSpriteTexture(&it->cel, {VqCMPCelGetOffsetX(it->cel.pFrame), VqCMPCelGetOffsetY(it->cel.pFrame), w, h}, 1,
                         nullptr, 0, nullptr, px.data(), nullptr);
  const auto at = [&](i32 x, i32 y) { return px[static_cast<size_t>(y) * w + x]; };
  EXPECT_EQ(at(0, 0) | at(w - 1, 0) | at(0, h - 1) | at(w - 1, h - 1), 0) << "the corners are clear";
  EXPECT_NE(at(w / 2, h / 2), 0) << "the middle glows";
  u32 outside = 0;
  for (u8 v : px) outside += v > 31;
  EXPECT_EQ(outside, 0u) << "a colour off the grey ramp";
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

TEST_F(ClientGfxKit, APlayersCompositeIsReplacedWhenItsWeaponClassChanges) {
  Unit* p = ClientCreatePlayer(5, 0, m_x, m_y, "Hero");
  ASSERT_NE(p, nullptr);
  const u32 town = ModeNumber(0x20204E54);  // "TN"
  p->dwMode = town;
  GfxSetupCurrentMode(p);
  std::vector<CompositeEntry*> entries = Entries(p);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]->mode, town);
  EXPECT_EQ(entries[0]->weaponClass, kHandToHand);
  ASSERT_NE(entries[0]->cof, nullptr);
  EXPECT_EQ(CofCacheFind(&PlayerCofCache, "X\\AMTNhth.COF"), entries[0]->cof);
  EXPECT_EQ(GfxGetModeReady(p, town), 1u);
  const u32 memory = GfxGetCofMemory();
  GfxSetupCurrentMode(p);  // the same class again: nothing new
  EXPECT_EQ(Entries(p).size(), 1u);
  EXPECT_EQ(GfxGetCofMemory(), memory);

  // The entry was made for another weapon class: the next set-up replaces it.
  entries[0]->weaponClass = kOneHandSwing;
  GfxSetupCurrentMode(p);
  entries = Entries(p);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]->weaponClass, kHandToHand);
  EXPECT_EQ(entries[0]->mode, town);

  // Drawn at the screen's middle: the file's order, legs, torso, head.
  EXPECT_EQ(GfxDrawCompositeUnit(p, 320, 240, 255, 0, 0), 1u);
  EXPECT_EQ(gComponents, (std::vector<u32>{2, 1, 0}));
}

TEST_F(ClientGfxKit, MonsterModesTheClassLacksChangeNothingAndDeathDropsTheRest) {
  Unit m{};
  m.eType = UNIT_MONSTER;
  m.dwClassId = 0;
  m.pGfxData = GfxAllocUnitGfx();
  CofCacheEntry fake{};
  GfxAddComposite(GfxGetRecord(&m), 1, kHandToHand, &fake);
  GfxSetModeReady(&m, 1, 1);
  i32 lacking = -1;
  for (i32 mode = 0; mode < 16 && lacking < 0; ++mode)
    if (!DataTablesMonsterHasMode(0, mode)) lacking = mode;
  if (lacking >= 0) {
    GfxSetupMonsterComposite(&m, static_cast<u32>(lacking));
    EXPECT_EQ(Entries(&m).size(), 1u);
    EXPECT_EQ(GfxGetModeReady(&m, 1), 1u);
  }
  if (DataTablesMonsterHasMode(0, 12)) {
    GfxSetupMonsterComposite(&m, 12);
    for (CompositeEntry* e : Entries(&m)) EXPECT_EQ(e->mode, 12u);
    for (u32 mode = 0; mode < 16; ++mode) {
      if (mode != 12) {
        EXPECT_EQ(GfxGetModeReady(&m, mode), 0u) << mode;
      }
    }
  }
  GfxFreeUnitGfx(&m);
}

TEST_F(ClientGfxKit, AnObjectWhoseRowDoesNotDrawItIsNeverDrawn) {
  i32 hidden = -1;
  for (i32 c = 0; c < DataTablesGetObjectsCount() && hidden < 0; ++c)
    if (!DataTablesGetObjectsRecord(c)->nDraw) hidden = c;
  ASSERT_GE(hidden, 0) << "the sample objects table has no row with Draw 0";
  Unit* o = ClientCreateUnit(40, static_cast<u32>(hidden), m_x, m_y, UNIT_OBJECT, 0);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(GfxDrawUnit(o, 255, 320, 240, 0, 1), 0u);
  EXPECT_TRUE(gComponents.empty());
}

// The type token is looked up by the objects row's number: a table that
// slips a row draws one object as another, or not at all.
TEST_F(ClientGfxKit, EachKitObjectIsDrawnAsItsOwnType) {
  const struct {
    i32 cls;
    const char* token;
  } cases[] = {{2, "DR"}, {3, "CH"}, {5, "SR"}, {6, "WL"}, {7, "CR"}, {9, "TO"},
               {10, "TO"}, {59, "PP"}, {60, "PP"}, {340, "WP"}, {341, "CH"},
               {535, "SD"}, {545, "GM"}};
  u32 id = 60;
  for (const auto& c : cases) {
    const TokenRecord* type = DataTablesGetObjectTokenRecord(static_cast<u32>(c.cls), TOKEN_KIND_TYPE);
    ASSERT_NE(type, nullptr) << c.cls;
    char token[5] = {};
    std::memcpy(token, &type->dwToken, 4);
    EXPECT_EQ(std::string(token, 2), c.token) << c.cls;
    Unit* o = ClientCreateUnit(id++, static_cast<u32>(c.cls), m_x, m_y, UNIT_OBJECT, 0);
    ASSERT_NE(o, nullptr) << c.cls;
    gComponents.clear();
    EXPECT_NE(GfxDrawUnit(o, 255, 320, 240, 0, 1), 0u) << c.cls;
    EXPECT_FALSE(gComponents.empty()) << c.cls;
  }
}

// The kit figure's frames stand on their anchor 32 pixels right of their
// left edge; a component the figure lacks gives no offset.
TEST_F(ClientGfxKit, AComponentsOffsetIsThatOfTheFiguresCurrentFrame) {
  Unit* p = ClientCreatePlayer(5, 0, m_x, m_y, "Hero");
  ASSERT_NE(p, nullptr);
  p->dwMode = ModeNumber(0x20204E54);  // "TN"
  GfxSetupCurrentMode(p);
  const struct {
    u32 component;
    u32 found;
    i32 x, y;
  } cases[] = {{0, 1, -32, 0}, {1, 1, -32, 0}, {2, 1, -32, 0}, {3, 0, 99, 99}, {15, 0, 99, 99}};
  for (const auto& c : cases) {
    i32 x = 99, y = 99;
    EXPECT_EQ(GfxGetUnitCelOffset(p, c.component, &x, &y), c.found) << c.component;
    EXPECT_EQ(x, c.x) << c.component;
    EXPECT_EQ(y, c.y) << c.component;
  }
}

// Each eighth of the circle draws its own frame of the figure: the facing
// reaches the codec through the composite's direction. (Eight: the file's
// first group of directions; the others come in the background.)
// A kit monster near the player: the passes take each listed mode the class
// has from nothing to queued (every image there) to done, and only then does
// an eight-direction mode turn in eight.
TEST_F(ClientKitUnits, AKitMonsterIsPreloadedModeByModeBeforeItTurnsInEightDirections) {
  MonStats2Record* second = DataTablesGetMonStats2Record(kZombie);
  ASSERT_NE(second, nullptr);
  vqtest::KeptRow<MonStats2Record> keep;
  keep.Keep(second);
  second->anModeDirs[1] = 8;
  second->dwModes |= 1u << 14;  // never a preload mode, whatever the row says
  GfxPreloadInit();
  Unit* m = KitMonster(31, m_x, m_y);
  ASSERT_NE(m, nullptr);
  ASSERT_NE(UnitGetRoom(m), nullptr);
  AnimPreloadRow* row = GfxGetMonsterPreloadRow(kZombie);
  ASSERT_NE(row, nullptr);
  ASSERT_EQ(GfxGetUnitMode(m), 1u);
  EXPECT_EQ(GfxGetDirectionCount(UNIT_MONSTER, kZombie, 1, m), 4u);

  // The pass every 600 ms of the test clock: a second tick 599 ms on runs none.
  PlatTestClockAdvanceTo(PlatTestClockNow() + 1000);
  GfxPreloadTick(0);
  EXPECT_EQ(row->queued[1], 1u);
  EXPECT_EQ(row->done[1], 0u);
  PlatTestClockAdvanceTo(PlatTestClockNow() + 599);
  GfxPreloadTick(0);
  EXPECT_EQ(row->done[1], 0u);
  PlatTestClockAdvanceTo(PlatTestClockNow() + 1);
  GfxPreloadTick(0);
  EXPECT_EQ(row->done[1], 1u);
  EXPECT_EQ(GfxGetDirectionCount(UNIT_MONSTER, kZombie, 1, m), 8u);
  for (u32 mode = 0; mode < GFX_PRELOAD_MODES; ++mode) {
    const bool listed = mode != 14 && mode < 16 && (second->dwModes >> mode & 1u);
    if (!listed) {
      EXPECT_EQ(row->done[mode] | row->queued[mode], 0u) << mode;
    }
  }
  // A new monster of the class starts its shown mode over.
  Unit* other = KitMonster(32, m_x + 1, m_y);
  ASSERT_NE(other, nullptr);
  GfxPreloadNewMonster(other);
  EXPECT_EQ(row->done[1], 0u);
  EXPECT_EQ(row->queued[1], 1u);

  // The server's class preload: within the table it loads, past it nothing.
  const std::vector<u8> within = {0xA4, static_cast<u8>(kZombie), 0};
  DispatchServerMessages(within.data(), static_cast<i32>(within.size()));
  const i32 count = DataTablesGetMonStatsCount();
  const std::vector<u8> past = {0xA4, static_cast<u8>(count), static_cast<u8>(count >> 8)};
  DispatchServerMessages(past.data(), static_cast<i32>(past.size()));
  char path[260] = "", weaponClass[5] = "";
  ASSERT_EQ(GfxGetMonsterCofPath(kZombie, 13, path, sizeof(path), weaponClass), 1u);
  EXPECT_NE(std::string(path).find("\\COF\\"), std::string::npos) << path;
  const std::string tail = std::string("gh") + weaponClass + ".COF";
  EXPECT_EQ(std::string(path).substr(std::string(path).size() - tail.size()), tail) << path;
  EXPECT_EQ(GfxGetMonsterCofPath(count, 1, path, sizeof(path), weaponClass), 0u);
}

TEST_F(ClientGfxKit, EveryEighthOfTheCircleDrawsItsOwnFrameOfTheFigure) {
  Unit* p = ClientCreatePlayer(5, 0, m_x, m_y, "Hero");
  ASSERT_NE(p, nullptr);
  p->dwMode = ModeNumber(0x20204E54);
  GfxSetupCurrentMode(p);
  // The pixels of every layer of each drawn frame.
  static std::string pixels;
  std::vector<std::string> frames;
  m_table.DrawImage = [](CelContext* cel, i32, i32, u32, u32, const u8*) -> u32 {
    if (VqCMPLoadCelContext(cel, 0, 0) && cel->pFrame)
      pixels.append(reinterpret_cast<const char*>(VqCMPCelGetData(cel->pFrame)), VqCMPCelGetLength(cel->pFrame));
    return 1;
  };
  for (i32 facing = 0; facing < 64; facing += 8) {
    PathSetDirection(static_cast<UnitPath*>(p->hPath), facing);
    pixels.clear();
    EXPECT_EQ(GfxDrawCompositeUnit(p, 320, 240, 255, 0, 0), 1u) << facing;
    frames.push_back(pixels);
  }
  std::vector<std::string> distinct = frames;
  std::sort(distinct.begin(), distinct.end());
  EXPECT_EQ(std::unique(distinct.begin(), distinct.end()) - distinct.begin(), 8);
}

// A new weapon shows at once: a living player stands again, a dead one
// keeps lying.
TEST_F(ClientGfxKit, RestartingTheAnimationStandsALivingPlayerAndLeavesTheDead) {
  Unit* p = ClientCreatePlayer(5, 0, m_x, m_y, "Hero");
  ASSERT_NE(p, nullptr);
  const struct {
    u32 mode, after;
  } cases[] = {{PLRMODE_TOWNWALK, PLRMODE_TOWNNEUTRAL}, {PLRMODE_DEAD, PLRMODE_DEAD}};
  for (const auto& c : cases) {
    ClientUnitSetMode(p, c.mode);
    GfxRestartPlayerAnim(p);
    EXPECT_EQ(p->dwMode, c.after) << c.mode;
  }
}

// An item's picture: its top left at the point, drawn from its bottom row
// unlit (see-through when ethereal), gold piles by their variant, nothing off
// the screen or without one.
TEST_F(ClientGfxKit, AnItemIsDrawnFromItsTopLeftAndGoldByTheSizeOfThePile) {
  i32 gold = -1, other = -1;
  for (i32 c = 0; const ItemsRecord* r = DataTablesGetItemsRecord(c); ++c) {
    if (r->nType == 4 && gold < 0) gold = c;
    if (r->nType != 4 && other < 0) other = c;
  }
  ASSERT_GE(gold, 0) << "the sample items have no gold";
  ASSERT_GE(other, 0);

  struct Drawn {
    i32 x, y;
    u32 light, blend, variant;
  };
  static std::vector<Drawn> drawn;
  drawn.clear();
  m_table.DrawImage = [](CelContext* cel, i32 x, i32 y, u32 light, u32 blend, const u8*) -> u32 {
    drawn.push_back({x, y, light, blend, cel->nDirection});
    return 1;
  };
  Unit item{};
  item.eType = UNIT_ITEM;
  item.pGfxData = GfxAllocUnitGfx();
  StatsAllocUnitList(&item, 0, nullptr, nullptr, __FILE__, __LINE__);
  // The kit pictures every item row: a class past the rows has no picture.
  item.dwClassId = 0xFFFF;
  EXPECT_EQ(GfxDrawItem(&item, 10, 20), 0u) << "no picture";
  // The pictures at the items' inventory images, read as loose files.
  VqCMPShutdown(1);
  auto pictures = std::make_unique<vqtest::UnitPictures>(KitDir());
  item.dwClassId = static_cast<u32>(gold);
  ASSERT_TRUE(pictures->GiveItem(&item, 28, 56, 0, 0, 4));

  item.dwClassId = static_cast<u32>(other);
  ASSERT_TRUE(pictures->GiveItem(&item, 28, 56, 0, 0, 4));
  const struct {
    i32 y;
    u32 drawn;
  } places[] = {{20, 1}, {-112, 1}, {-113, 0}, {480, 1}, {481, 0}};  // a picture's height of slack
  for (const auto& c : places) {
    drawn.clear();
    EXPECT_EQ(GfxDrawItem(&item, 10, c.y), c.drawn) << c.y;
    ASSERT_EQ(drawn.size(), c.drawn) << c.y;
    if (c.drawn) {
      EXPECT_EQ(drawn[0].x, 10);
      EXPECT_EQ(drawn[0].y, c.y + 56);
      EXPECT_EQ(drawn[0].light, 0xFFFFFFFFu);
      EXPECT_EQ(drawn[0].blend, 5u);
      EXPECT_EQ(drawn[0].variant, 0u);
    }
  }
  // An ethereal item is drawn see-through.
  ItemData data{};
  item.uTypeData = &data;
  ITEMSDataSetFlags(&item, ITEMFLAG_ETHEREAL, 1);
  drawn.clear();
  EXPECT_EQ(GfxDrawItem(&item, 10, 20), 1u);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].blend, 1u);
  item.uTypeData = nullptr;

  item.dwClassId = static_cast<u32>(gold);
  const struct {
    i32 pieces;
    u32 variant;
  } piles[] = {{99, 0}, {100, 1}, {499, 1}, {500, 2}, {4999, 2}, {5000, 3}};
  for (const auto& c : piles) {
    StatsSetUnitStat(&item, 14, c.pieces, 0);
    drawn.clear();
    EXPECT_EQ(GfxDrawItem(&item, 10, 20), 1u) << c.pieces;
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].variant, c.variant) << c.pieces;
  }
  Unit monster{};
  monster.eType = UNIT_MONSTER;
  EXPECT_EQ(GfxDrawItem(&monster, 10, 20), 0u);

  StatsFreeUnitList(item.pStatList);
  GfxFreeUnitGfx(&item);
  pictures.reset();
  VqCMPInit(nullptr, 1 << 22, 65536, 512u << 20);
}

// What the unit graphics helpers read of a unit's loaded images: the top of
// the listed components, a frame's size, whether the unit stands on the
// screen (a composite by its box, an item by its picture) and which of its
// layers are selectable.
TEST_F(ClientGfxKit, TheHelpersReadTheTopSizeAndScreenPlaceOfAUnitsImages) {
  VqCMPShutdown(1);
  auto pictures = std::make_unique<vqtest::UnitPictures>(KitDir());
  UnitPath path{};
  path.nPixelY = 123;
  Unit m{};
  m.eType = UNIT_MONSTER;
  m.dwUnitId = 9;
  m.dwClassId = kZombie;
  m.dwMode = 1;
  m.hPath = &path;
  // Box {-20, 20, -60, 0}; component 1 selectable, 20 x 40 at (-10, -5);
  // component 4 not, 10 x 30 at (0, 12).
  ASSERT_TRUE(pictures->Give(&m, -20, 20, -60, 0, {{1, 1, 20, 40, -10, -5}, {4, 0, 10, 30, 0, 12}}));
  const i32 base = UnitGetPixelY(&m) - ViewGetOriginY();
  const struct Top {
    std::vector<u8> components;
    u32 loaded;
    i32 top;
  } tops[] = {{{1, 4}, 2, 12 + base}, {{4, 1}, 2, 12 + base}, {{1}, 1, -5 + base}, {{2, 1}, 1, -5 + base},
              {{2}, 0, 777},          {{}, 0, 777}};
  for (const Top& c : tops) {
    i32 top = 777;
    EXPECT_EQ(GfxGetUnitTop(&m, static_cast<u32>(c.components.size()), c.components.data(), &top, 0, 0), c.loaded)
        << c.components.size();
    EXPECT_EQ(top, c.top) << c.components.size();
  }
  CelContext layer{};
  ASSERT_EQ(GfxSetupUnitCel(&layer, &m, nullptr, 0, 0, nullptr, 4, -1), 1u);
  i32 w = -1, h = -1;
  EXPECT_EQ(GfxGetCelSize(&layer, &w, &h), 1u);
  EXPECT_EQ(w, 10);
  EXPECT_EQ(h, 30);
  CelContext past{};
  ASSERT_EQ(GfxSetupUnitCel(&past, &m, nullptr, 0, 5, nullptr, 4, -1), 1u);
  w = h = -1;
  EXPECT_EQ(GfxGetCelSize(&past, &w, &h), 0u) << "a frame the picture lacks";
  EXPECT_EQ(w, -1);
  EXPECT_EQ(GfxGetCelSize(nullptr, &w, &h), 0u);

  i32 other = -1;
  for (i32 c = 0; const ItemsRecord* r = DataTablesGetItemsRecord(c); ++c)
    if (r->nType != 4 && other < 0) other = c;
  ASSERT_GE(other, 0);
  Unit item{};
  item.eType = UNIT_ITEM;
  item.dwClassId = static_cast<u32>(other);
  item.pGfxData = GfxAllocUnitGfx();
  StatsAllocUnitList(&item, 0, nullptr, nullptr, __FILE__, __LINE__);
  ASSERT_TRUE(pictures->GiveItem(&item, 28, 56));
  const struct Place {
    Unit* unit;
    i32 x, y;
    u32 shown;
  } places[] = {{&m, 320, 240, 1},    {&m, -20, 240, 1},    {&m, -21, 240, 0},    {&m, 658, 240, 1},
                {&m, 659, 240, 0},    {&m, 320, 0, 1},      {&m, 320, -1, 0},     {&m, 320, 538, 1},
                {&m, 320, 539, 0},    {&item, 10, -56, 1},  {&item, 10, -57, 0},  {&item, 640, 100, 1},
                {&item, 641, 100, 0}, {&item, -28, 100, 1}, {&item, -29, 100, 0}, {&item, 10, 536, 1},
                {&item, 10, 537, 0}};
  for (const Place& c : places)
    EXPECT_EQ(GfxIsUnitOnScreen(c.unit, c.x, c.y), c.shown) << c.unit->eType << " at " << c.x << ", " << c.y;
  EXPECT_EQ(GfxIsUnitOnScreen(nullptr, 0, 0), 0u);
  // The view's origin is set so the monster's point stands at the screen's middle.
  const struct Pick {
    u32 component, selectable;
  } picks[] = {{1, 1}, {4, 0}, {2, 0}, {16, 0}};
  path.nPixelX = ViewGetOriginX() + 320;
  path.nPixelY = ViewGetOriginY() + 240;
  for (const Pick& c : picks) EXPECT_EQ(GfxIsComponentSelectable(&m, c.component), c.selectable) << c.component;
  path.nPixelY = ViewGetOriginY() - 1;  // the box's bottom above the screen
  EXPECT_EQ(GfxIsComponentSelectable(&m, 1), 0u) << "off the screen";

  StatsFreeUnitList(item.pStatList);
  GfxFreeUnitGfx(&item);
  GfxFreeUnitGfx(&m);
  pictures.reset();
  VqCMPInit(nullptr, 1 << 22, 65536, 512u << 20);
}

// Every file a real run of the first class asked the kit for, by the path the
// game's log named: the class's attacks with its start weapon class, the bolt
// skill's missile and the grid and ground pictures of the start items and the
// drops; each path formed by the game's own builders and read by its own
// loaders.
TEST_F(ClientKitUnits, EveryFileARealRunAsksForLoadsFromTheKit) {
  enum Kind { kCof, kItem, kMissile };
  const struct {
    const char* path;
    Kind kind;
    const char* name;  // the mode token, the item code
    i32 number;        // the item's mode (4 grid, 3 ground), the missile row
  } asked[] = {
      {"DATA\\GLOBAL\\CHARS\\AM\\COF\\AMA1hth.COF", kCof, "A1", 0},
      {"DATA\\GLOBAL\\CHARS\\AM\\COF\\AMA2hth.COF", kCof, "A2", 0},
      {"DATA\\GLOBAL\\CHARS\\AM\\COF\\AMKKhth.COF", kCof, "KK", 0},
      {"DATA\\GLOBAL\\MISSILES\\bolt.vcc", kMissile, "", 1},
      {"DATA\\GLOBAL\\items\\invspr.vc6", kItem, "spr", 4},
      {"DATA\\GLOBAL\\items\\invhp1.vc6", kItem, "hp1", 4},
      {"DATA\\GLOBAL\\items\\flphp1.vc6", kItem, "hp1", 3},
      {"DATA\\GLOBAL\\items\\invtsc.vc6", kItem, "tsc", 4},
      {"DATA\\GLOBAL\\items\\invibk.vc6", kItem, "ibk", 4},
      {"DATA\\GLOBAL\\items\\flpmp1.vc6", kItem, "mp1", 3},
      {"DATA\\GLOBAL\\items\\flpglv.vc6", kItem, "glv", 3},
      {"DATA\\GLOBAL\\items\\invglv.vc6", kItem, "glv", 4},
      {"DATA\\GLOBAL\\items\\flpgld.vc6", kItem, "gld", 3},
  };
  const auto token = [](const char* s) {
    u32 t = 0x20202020;
    for (u32 i = 0; i < 4 && s[i]; ++i) t = (t & ~(0xFFu << (8 * i))) | static_cast<u32>(static_cast<u8>(s[i])) << (8 * i);
    return t;
  };
  for (const auto& a : asked) {
    SCOPED_TRACE(a.path);
    char path[260] = "";
    if (a.kind == kCof) {
      u32 weapon = 0;
      ASSERT_TRUE(COMPOSITGetUnitAnimName(m_player, path, sizeof(path), &weapon, 1, 1,
                                          GfxGetUnitInventory(m_player, nullptr),
                                          static_cast<i32>(ModeNumber(token(a.name)))));
      EXPECT_STREQ(path, a.path);
      CofCache cache{};
      EXPECT_NE(CofCacheLoad(&cache, path), nullptr);
      CofCacheClear(&cache);
      continue;
    }
    Unit unit{};
    CelContext cel{};
    if (a.kind == kItem) {
      i32 row = -1;
      ASSERT_NE(DataTablesGetItemsRecordFromCode(token(a.name), &row), nullptr);
      unit.eType = UNIT_ITEM;
      unit.dwClassId = static_cast<u32>(row);
    } else {
      unit.eType = UNIT_MISSILE;
      unit.dwClassId = static_cast<u32>(a.number);
    }
    const i32 mode = a.kind == kItem ? a.number : 0;
    ASSERT_EQ(GfxSetupUnitCel(&cel, &unit, nullptr, 0, 0, nullptr, 0, mode), 1u);
    char name[260] = "";
    ASSERT_EQ(VqCMPBuildSpriteName(&cel, name), 1u);
    ASSERT_EQ(VqCMPBuildSpritePath(&cel, name, path), 1u);
    EXPECT_STREQ(path, a.path);
    EXPECT_EQ(VqCMPSpriteLoadUnit(&cel, 0, 0), 1u);
    EXPECT_NE(cel.pFrame, nullptr);
  }
}

namespace {

// The kit's figure in its town stand with one of the kit's items worn at a
// body place: each of the eight directions draws a picture of every layer
// (head, torso, legs), whatever is worn.
std::vector<u32> gLoaded;  // the components of the pictures that loaded

class FigureLayers : public ClientGfxKit {
 protected:
  // Each picture drawn is loaded, and its component noted when it loads.
  void NoteLoadedPictures() {
    m_table.DrawImage = [](CelContext* cel, i32, i32, u32, u32, const u8*) -> u32 {
      if (!cel->tUnitInfo.pszFileName && VqCMPLoadCelContext(cel, 0, 0) && cel->pFrame)
        gLoaded.push_back(cel->tUnitInfo.nComponent);
      return 1;
    };
  }
  // An item of a row worn by the player at a body place; null when it does not go there.
  static Unit* Wear(Unit* player, i32 row, i32 place, u32 id) {
    Unit* item = UnitAlloc(nullptr, UNIT_ITEM, __FILE__, __LINE__);
    item->dwUnitId = id;
    item->dwClassId = static_cast<u32>(row);
    StatsAllocUnitList(item, 0, nullptr, nullptr, __FILE__, __LINE__);
    ITEMSDataInit(nullptr, item);
    UnitAllocStaticPath(item, __FILE__, __LINE__);
    ITEMSSetQuality(item, ITEM_QUALITY_NORMAL);
    if (INVENTORYPlaceItemAtBodyLoc(player->pInventory, item, place) == 1) return item;
    Free(item);
    return nullptr;
  }
  static void TakeOff(Unit* item) {
    INVENTORYRemoveItem(item);
    Free(item);
  }
  static void Free(Unit* item) {
    ITEMSDataRelease(nullptr, item);
    UnitFreeStaticPath(item, __FILE__, __LINE__);
    UnitFree(item, __FILE__, __LINE__);
  }
};

u32 ItemCode(const char* text) {
  u32 v = 0x20202020;
  for (u32 i = 0; i < 4 && text[i]; ++i) v = (v & ~(0xFFu << (8 * i))) | static_cast<u32>(static_cast<u8>(text[i])) << (8 * i);
  return v;
}

TEST_F(FigureLayers, EachBodyPlaceWornKeepsTheHeadTorsoAndLegsInEveryDirection) {
  struct Case {
    i32 place;
    const char* code;
  } cases[] = {{1, "hlm"}, {1, "cap"}, {2, "amu"}, {3, "bdy"}, {3, "im3"}, {4, "axe"}, {5, "shd"},
               {6, "rin"}, {7, "rin"}, {8, "blt"}, {9, "bts"}, {9, "kbt"}, {10, "glv"}};
  Unit* p = ClientCreatePlayer(5, 0, m_x, m_y, "Hero");
  ASSERT_NE(p, nullptr);
  if (!p->pInventory) INVENTORYAlloc(nullptr, p);
  p->dwMode = ModeNumber(0x20204E54);  // "TN"
  NoteLoadedPictures();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " at body place " + std::to_string(c.place));
    const i32 row = DataTablesGetItemsIndexFromCode(ItemCode(c.code));
    ASSERT_GE(row, 0);
    Unit* item = Wear(p, row, c.place, 900);
    ASSERT_NE(item, nullptr);
    GfxSetupCurrentMode(p);
    for (i32 facing = 0; facing < 64; facing += 8) {
      PathSetDirection(static_cast<UnitPath*>(p->hPath), facing);
      gLoaded.clear();
      EXPECT_EQ(GfxDrawCompositeUnit(p, 320, 240, 255, 0, 0), 1u) << facing;
      std::sort(gLoaded.begin(), gLoaded.end());
      EXPECT_EQ(gLoaded, (std::vector<u32>{0, 1, 2})) << "facing " << facing;
    }
    TakeOff(item);
  }
}

// Every class is drawn, bare-handed and holding each of the kit's weapons
// (alone, and a sword beside it in the other hand), in its town, walking,
// striking and casting modes: a weapon class the figure has no files for
// would leave nothing on the screen.
TEST_F(FigureLayers, EveryClassHoldingEachKitWeaponIsDrawnInItsModes) {
  std::vector<i32> weapons{-1};
  for (i32 row = 0; const ItemsRecord* r = DataTablesGetItemsRecord(row); ++row)
    if (r->dwWclass && r->dwWclass != 0x20202020) weapons.push_back(row);
  ASSERT_GT(weapons.size(), 10u);
  const i32 sword = DataTablesGetItemsIndexFromCode(ItemCode("swd"));
  ASSERT_GE(sword, 0);
  NoteLoadedPictures();
  const u32 modes[] = {0x20204E54, 0x2020554E, 0x20204C57, 0x20203141, 0x20204353};  // TN NU WL A1 SC
  for (u32 cls = 0; cls < 7; ++cls) {
    Unit* p = ClientCreatePlayer(10 + cls, cls, m_x, m_y, "Hero");
    ASSERT_NE(p, nullptr);
    if (!p->pInventory) INVENTORYAlloc(nullptr, p);
    for (i32 row : weapons)
      for (bool pair : {false, true}) {
        if (pair && row < 0) continue;
        SCOPED_TRACE("class " + std::to_string(cls) + " holding item row " + std::to_string(row) +
                     (pair ? " and a sword" : ""));
        Unit* held = row >= 0 ? Wear(p, row, 4, 900) : nullptr;
        Unit* other = pair ? Wear(p, sword, 5, 901) : nullptr;
        EXPECT_EQ(held != nullptr, row >= 0);
        EXPECT_EQ(other != nullptr, pair);
        for (u32 mode : modes) {
          p->dwMode = ModeNumber(mode);
          GfxSetupCurrentMode(p);
          for (i32 facing : {0, 40}) {
            PathSetDirection(static_cast<UnitPath*>(p->hPath), facing);
            gLoaded.clear();
            EXPECT_EQ(GfxDrawCompositeUnit(p, 320, 240, 255, 0, 0), 1u);
            std::sort(gLoaded.begin(), gLoaded.end());
            EXPECT_EQ(gLoaded, (std::vector<u32>{0, 1, 2})) << "mode " << std::string(reinterpret_cast<char*>(&mode), 2)
                                                           << " facing " << facing;
          }
        }
        if (other) TakeOff(other);
        if (held) TakeOff(held);
      }
  }
}

}  // namespace
