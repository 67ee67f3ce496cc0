// Unit graphics over the sample act and the kit's class figure: a player's
// composite for its mode from the player cache, replaced when its weapon
// class changes, drawn in its file's layer order; monster modes a class
// lacks; objects whose row does not draw them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Corbel/Src/Support.h"
#include "Platform/PlatTime.h"
#include "VqClient/ENGINE/GfxCof.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Msg.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DATATBLS/Tokens.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/UNITS/Units.h"
#include "WorldKit.h"
#include "media/VqCMPCel.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"
#include "TownSquares.h"

namespace {

constexpr u32 kHandToHand = 0x20687468;  // "hth "
constexpr u32 kOneHandSwing = 0x20736831;  // "1hs "

std::vector<u32> gComponents;
u32 NoteImage(CelContext* cel, i32, i32, u32, u32, const u8*) {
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
    gComponents.clear();
  }
  void TearDown() override {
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
