// The unit hit test: who may be picked at all, the selection box of a
// component's frame, and the picture, table-box and door rules. The units'
// pictures and boxes are files the codec reads, as in a real run.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "VqClient/UI/ViewOrigin.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/DRAW/DrawStandIns.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/GAME/Select.h"
#include "VqClient/UI/UIStandIn.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Gfx.h"
#include "ClientPicture.h"
#include "ClientUnitPicture.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DATATBLS/States.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/Units.h"
#include "WorldKit.h"

namespace {

constexpr i32 kClass = 0;

class ClientHitTest : public vqtest::WorldKit {
 protected:
  static void SetUpTestSuite() { OpenKit(true); }
  static void TearDownTestSuite() { CloseKit(); }
  void SetUp() override {
    m_second = DataTablesGetMonStats2Record(kClass);
    m_object = DataTablesGetObjectsRecord(kClass);
    ASSERT_NE(m_second, nullptr);
    ASSERT_NE(m_object, nullptr);
    m_keepSecond.Keep(m_second);
    m_keepObject.Keep(m_object);
    // A monster the player may aim at, an object, all shown and selectable.
    m_second->dwFlags = MONSTATS2_ALSEL;
    m_second->nTotalPieces = 1;
    m_object->nIsDoor = 0;
    m_object->nCollisionSubst = 0;
    m_object->nTotalPieces = 1;
    m_pictures = std::make_unique<vqtest::UnitPictures>(KitDir());
    m_player = Make(UNIT_PLAYER, 1);
    SetPlayerUnit(&m_player);
    ClientSetMousePos(10, 10);
  }
  void TearDown() override {
    SetPlayerUnit(nullptr);
    for (auto& u : m_units) GfxFreeUnitGfx(u.get());
    m_units.clear();
    m_pictures.reset();
    ViewSetShiftMode(0);
  }
  static Unit Make(u32 type, u32 id) {
    Unit u{};
    u.eType = type;
    u.dwUnitId = id;
    u.dwClassId = kClass;
    u.dwMode = 1;
    u.dwFlags = UNIT_FLAG_SELECTABLE;
    u.dwFlagsEx = UNIT_FLAGEX_VISIBLE;
    return u;
  }
  // A unit the fixture keeps, so its pictures go with it.
  Unit& New(u32 type, u32 id) {
    m_units.push_back(std::make_unique<Unit>(Make(type, id)));
    return *m_units.back();
  }
  // Component 1 of the unit: a frame of the size at the offset, one frame
  // long, inside a wide graphics box.
  void Picture(Unit* u, i32 width, i32 height, i32 offsetX = 0, i32 offsetY = 0) {
    ASSERT_TRUE(m_pictures->Give(u, -100, 100, -100, 100, {{1, 1, width, height, offsetX, offsetY}}));
  }
  MonStats2Record* m_second = nullptr;
  ObjectsRecord* m_object = nullptr;
  vqtest::KeptRow<MonStats2Record> m_keepSecond;
  vqtest::KeptRow<ObjectsRecord> m_keepObject;
  std::unique_ptr<vqtest::UnitPictures> m_pictures;
  std::vector<std::unique_ptr<Unit>> m_units;
  Unit m_player{};
};

TEST_F(ClientHitTest, AFramesBoxGrowsBy12AndToAtLeast32) {
  const struct Case {
    i32 width;
    i32 left, right;
  } cases[] = {{4, -14, 18}, {5, -13, 18}, {10, -12, 22}};
  u32 id = 2;
  for (const Case& c : cases) {
    Unit& m = New(UNIT_MONSTER, id++);
    ASSERT_TRUE(m_pictures->Give(&m, -100, 100, -100, 100, {{1, 1, c.width, 10, 0, 0}}));
    SelectRect r{};
    ASSERT_TRUE(UnitComponentSelectRect(&m, 1, 0, &r)) << c.width;
    EXPECT_EQ(r.right - r.left, c.width == 4 ? 32 : c.width == 5 ? 31 : 34) << c.width;
    EXPECT_EQ(r.left, c.left) << c.width;
    EXPECT_EQ(r.right, c.right) << c.width;
    // Height 10 gives 34: left alone.
    EXPECT_EQ(r.bottom, 12);
    EXPECT_EQ(r.top, -22);
  }
  Unit& m = New(UNIT_MONSTER, id++);
  ASSERT_TRUE(m_pictures->Give(&m, -100, 100, -100, 100, {{1, 1, 4, 4, 0, 0, 2}}));
  SelectRect r{};
  EXPECT_TRUE(UnitComponentSelectRect(&m, 1, 1, &r));
  EXPECT_FALSE(UnitComponentSelectRect(&m, 1, 2, &r)) << "a frame the image lacks is no picture";
  EXPECT_FALSE(UnitComponentSelectRect(&m, 2, 0, &r)) << "a component without image";
}

TEST_F(ClientHitTest, OnlyAShownSelectableUnitThePlayerMayAimAtIsPicked) {
  i32 w = 0, h = 0;
  ClientGetScreenSize(&w, &h);
  const struct Case {
    const char* what;
    u32 flags, flagsEx, monsterFlags, shift;
    i32 mouseX;
    u32 picked;
  } cases[] = {
      {"a plain monster", UNIT_FLAG_SELECTABLE, UNIT_FLAGEX_VISIBLE, MONSTATS2_ALSEL, 0, 10, 1},
      {"not shown", UNIT_FLAG_SELECTABLE, 0, MONSTATS2_ALSEL, 0, 10, 0},
      {"not selectable", 0, UNIT_FLAGEX_VISIBLE, MONSTATS2_ALSEL, 0, 10, 0},
      {"a local unit", UNIT_FLAG_SELECTABLE | UNIT_FLAG_LOCAL, UNIT_FLAGEX_VISIBLE, MONSTATS2_ALSEL, 0, 10, 0},
      {"noSel", UNIT_FLAG_SELECTABLE, UNIT_FLAGEX_VISIBLE, MONSTATS2_NOSEL, 0, 10, 0},
      {"under the left panel", UNIT_FLAG_SELECTABLE, UNIT_FLAGEX_VISIBLE, MONSTATS2_ALSEL, 2, w / 2 - 1, 0},
      {"beside the left panel", UNIT_FLAG_SELECTABLE, UNIT_FLAGEX_VISIBLE, MONSTATS2_ALSEL, 2, w / 2, 1},
      {"under the right panel", UNIT_FLAG_SELECTABLE, UNIT_FLAGEX_VISIBLE, MONSTATS2_ALSEL, 1, w / 2, 0},
      {"both panels", UNIT_FLAG_SELECTABLE, UNIT_FLAGEX_VISIBLE, MONSTATS2_ALSEL, 3, 10, 0},
      {"an attackable corpse without a corpse skill", UNIT_FLAG_ATTACKABLE, UNIT_FLAGEX_VISIBLE,
       MONSTATS2_ALSEL | MONSTATS2_CORPSESEL, 0, 10, 0},
  };
  for (const Case& c : cases) {
    Unit m = Make(UNIT_MONSTER, 2);
    m.dwFlags = c.flags;
    m.dwFlagsEx = c.flagsEx;
    m_second->dwFlags = c.monsterFlags;
    ViewSetShiftMode(c.shift);
    ClientSetMousePos(c.mouseX, 10);
    EXPECT_EQ(ClientUnitHitTest(&m, 0, 0, 0), c.picked) << c.what;
  }
}

TEST_F(ClientHitTest, ThePointMustLieOnThePictureOrTheTablesBox) {
  Unit& m = New(UNIT_MONSTER, 2);
  Picture(&m, 10, 10);
  EXPECT_EQ(ClientUnitHitTest(&m, 0, 0, 1), 1u);
  EXPECT_EQ(ClientUnitHitTest(&m, 22, 12, 1), 1u) << "the box's corner";
  EXPECT_EQ(ClientUnitHitTest(&m, 23, 0, 1), 0u);
  Unit& far = New(UNIT_MONSTER, 3);
  ASSERT_TRUE(m_pictures->Give(&far, 50, 60, 50, 60, {{1, 1, 10, 10, 0, 0}}));
  EXPECT_EQ(ClientUnitHitTest(&far, 0, 0, 1), 0u) << "outside the graphics box";

  // Without picture test: the table's box, its right and bottom edge out.
  m_second->dwFlags = MONSTATS2_ALSEL | MONSTATS2_NOGFXHITTEST;
  m_second->nHtLeft = -5;
  m_second->nHtTop = -20;
  m_second->nHtWidth = 10;
  m_second->nHtHeight = 20;
  const struct Case {
    i32 x, y;
    u32 hit;
  } cases[] = {{-5, -20, 1}, {4, -1, 1}, {5, -10, 0}, {0, 0, 0}, {-6, -10, 0}};
  for (const Case& c : cases) EXPECT_EQ(ClientUnitHitTest(&m, c.x, c.y, 1), c.hit) << c.x << "," << c.y;
}

TEST_F(ClientHitTest, DoorsItemsAndSeveralPieces) {
  Unit& door = New(UNIT_OBJECT, 3);
  ObjectData data{};
  data.pObjectTxt = m_object;
  door.uTypeData = &data;
  door.dwMode = 0;
  Picture(&door, 10, 10, 100, 0);  // the closed door's picture far from the table's box
  m_object->nIsDoor = 1;
  m_object->nLeft = -10;
  m_object->nTop = -40;
  m_object->nWidth = 20;
  m_object->nHeight = 40;
  door.dwMode = 0;
  EXPECT_EQ(ClientUnitHitTest(&door, 0, -20, 1), 0u) << "a closed door by its picture";
  EXPECT_EQ(ClientUnitHitTest(&door, 105, 0, 1), 1u);
  door.dwMode = 2;
  EXPECT_EQ(ClientUnitHitTest(&door, 0, -20, 1), 1u) << "an open door by its box";
  EXPECT_EQ(ClientUnitHitTest(&door, 105, 0, 1), 0u);

  Unit& item = New(UNIT_ITEM, 4);
  item.dwMode = 3;
  ASSERT_TRUE(m_pictures->GiveItem(&item, 10, 10));
  EXPECT_EQ(ClientUnitHitTest(&item, 0, 0, 1), 1u) << "on the floor";
  item.dwMode = 1;
  EXPECT_EQ(ClientUnitHitTest(&item, 0, 0, 1), 0u) << "carried";


  // Several pieces: any selectable component holding the point.
  m_second->nTotalPieces = 2;
  Unit& m = New(UNIT_MONSTER, 5);
  ASSERT_TRUE(m_pictures->Give(&m, -100, 100, -100, 100, {{3, 0, 10, 10, 0, 0}}));
  EXPECT_EQ(ClientUnitHitTest(&m, 0, 0, 1), 0u) << "a piece not selectable";
  Unit& both = New(UNIT_MONSTER, 6);
  ASSERT_TRUE(m_pictures->Give(&both, -100, 100, -100, 100, {{3, 0, 10, 10, 0, 0}, {7, 1, 10, 10, 0, 0}}));
  EXPECT_EQ(ClientUnitHitTest(&both, 0, 0, 1), 1u);

  // A player is always tested piece by piece, whatever the tables say.
  Unit& other = New(UNIT_PLAYER, 7);
  RosterAddPlayer(m_player.dwUnitId, 0, "Hero", 1, ROSTER_NO_PARTY, 0, "");
  RosterSetRelations(m_player.dwUnitId, other.dwUnitId, 8);  // hostile: it may be aimed at
  // The piece a single test takes (1) stands away; another holds the point.
  ASSERT_TRUE(m_pictures->Give(&other, -100, 100, -100, 100, {{1, 1, 10, 10, 100, 0}, {7, 1, 10, 10, 0, 0}}));
  EXPECT_EQ(ClientUnitHitTest(&other, 0, 0, 1), 1u);
  EXPECT_EQ(ClientUnitHitTest(&other, 50, 0, 1), 0u);
  RosterFreeAll();
}

// The graphics box and an object's table box stand on the screen point of
// the unit's square, (x - y) * 16 and (x + y) * 8, not on the map's origin.
TEST_F(ClientHitTest, TheBoxesStandOnTheUnitsSquare) {
  Unit& m = New(UNIT_MONSTER, 2);
  UnitPath path{};
  path.tGameCoord.dwX = 3u << 16;
  path.tGameCoord.dwY = 1u << 16;
  path.nPixelX = 32;
  path.nPixelY = 32;
  m.hPath = &path;
  // The picture everywhere near, the box a point (the drawing adds 16 around).
  ASSERT_TRUE(m_pictures->Give(&m, 0, 0, 0, 0, {{1, 1, 250, 250, -125, 125}}));
  const struct Case {
    i32 x, y;
    u32 hit;
  } figure[] = {{16, 16, 1}, {47, 47, 1}, {15, 32, 0}, {32, 48, 0}, {48, 32, 0}, {0, 0, 0}};
  for (const Case& c : figure) EXPECT_EQ(ClientUnitHitTest(&m, c.x, c.y, 1), c.hit) << c.x << "," << c.y;

  Unit& object = New(UNIT_OBJECT, 3);
  ObjectData data{};
  data.pObjectTxt = m_object;
  object.uTypeData = &data;
  StaticPath square{nullptr, -48, 56, 2, 5, {0, 0}, 0, 0};
  object.hPath = &square;
  m_object->nCollisionSubst = 1;
  m_object->nLeft = -10;
  m_object->nTop = -40;
  m_object->nWidth = 20;
  m_object->nHeight = 40;
  const Case table[] = {{-58, 16, 1}, {-38, 56, 1}, {-59, 30, 0}, {-48, 57, 0}, {0, -20, 0}};
  for (const Case& c : table) EXPECT_EQ(ClientUnitHitTest(&object, c.x, c.y, 1), c.hit) << c.x << "," << c.y;
}

// A shape-shifted unit is tested in the form it shows: a form whose row asks
// for the table box answers by that box, whatever its own pictures say.
TEST_F(ClientHitTest, AShapeShiftedMonsterIsTestedInItsForm) {
  ASSERT_GE(sgtDataTables.nNumDisguiseStates, 1);
  const i32 state = sgtDataTables.pDisguiseStates[0];
  StatesRecord* stateRow = DataTablesGetStatesRecord(state);
  MonStats2Record* form = DataTablesGetMonStats2Record(kClass + 1);
  ASSERT_NE(stateRow, nullptr);
  ASSERT_NE(form, nullptr);
  vqtest::KeptRow<StatesRecord> keepState;
  vqtest::KeptRow<MonStats2Record> keepForm;
  keepState.Keep(stateRow);
  keepForm.Keep(form);
  stateRow->nGfxType = 1;  // a monster form
  stateRow->nGfxClass = kClass + 1;
  form->dwFlags = MONSTATS2_NOGFXHITTEST;
  form->nHtLeft = 100;
  form->nHtTop = 100;
  form->nHtWidth = 10;
  form->nHtHeight = 10;

  Unit& m = New(UNIT_MONSTER, 2);
  Picture(&m, 10, 10);  // its own pictures hold (0, 0), not the form's box
  StatsAllocUnitList(&m, 0, nullptr, nullptr, __FILE__, __LINE__);
  ASSERT_EQ(ClientUnitHitTest(&m, 0, 0, 1), 1u);
  ASSERT_EQ(ClientUnitHitTest(&m, 105, 105, 1), 0u);
  UnitSetState(&m, state, 1);
  m.dwFlagsEx |= UNIT_FLAGEX_DISGUISED;
  EXPECT_EQ(ClientUnitHitTest(&m, 0, 0, 1), 0u);
  EXPECT_EQ(ClientUnitHitTest(&m, 105, 105, 1), 1u);
  EXPECT_EQ(ClientUnitHitTest(&m, 110, 105, 1), 0u) << "the table box's right edge is out";
  StatsFreeUnitList(m.pStatList);
}

}  // namespace
