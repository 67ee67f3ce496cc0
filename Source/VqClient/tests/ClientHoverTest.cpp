// Hover selection: the unit under the cursor among the room's units by
// priority and distance, doors between, the locks, the covered screen parts
// and a freed hover unit. The units' pictures are files the codec reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/GAME/Select.h"
#include "VqClient/UI/UIStandIn.h"
#include "VqClient/UI/dialog.h"
#include "VqClient/UI/ViewOrigin.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/GAME/View.h"
#include "VqClient/DRAW/DrawStandIns.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/UNIT/Gfx.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"
#include "WorldKit.h"
#include "ClientPicture.h"
#include "ClientUnitPicture.h"

namespace {

constexpr i32 kClass = 0;
constexpr i32 kMouseX = 300, kMouseY = 200;

class ClientHover : public vqtest::WorldKit {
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
    m_second->dwFlags = MONSTATS2_ALSEL | MONSTATS2_ISATT;
    m_second->nTotalPieces = 1;
    m_object->nIsDoor = 1;
    m_object->nCollisionSubst = 0;
    m_object->nTotalPieces = 1;
    m_object->nOrientation = 0;
    m_objectData.pObjectTxt = m_object;
    m_adjacent[0] = &m_room;
    m_room.ppAdjacentRooms = m_adjacent;
    m_room.nAdjacentRooms = 1;
    m_pictures = std::make_unique<vqtest::UnitPictures>(KitDir());
    ClientUnitTablesClear();
    m_player = Add(UNIT_PLAYER, 1, 0, 0);
    SetPlayerUnit(m_player);
    ClearHoverUnit();
    HoverSetExclusionRect(nullptr);
    ClientSetMousePos(kMouseX, kMouseY);
    if (ClientView* view = ViewGetClientView()) ViewSetOffset(view, 0, 0);
  }
  void TearDown() override {
    ClearHoverUnit();
    SetPlayerUnit(nullptr);
    ClientUnitTablesClear();
    for (auto& u : m_owned) GfxFreeUnitGfx(u.get());
    m_pictures.reset();
  }
  // A picture of 10 x 10 around the mouse point wherever the unit stands
  // (far off the screen when not under the mouse), inside a graphics box of
  // the given size around its point.
  void Picture(Unit* u, bool underMouse, i32 left = -10000, i32 right = 10000, i32 top = -10000, i32 bottom = 10000,
               i32 mouseY = kMouseY) {
    const i32 dx = underMouse ? kMouseX - UnitGetPixelX(u) : 5000, dy = underMouse ? mouseY - UnitGetPixelY(u) : 5000;
    if (u->eType == UNIT_MISSILE) return;  // never hovered
    if (u->eType == UNIT_ITEM) {
      ASSERT_TRUE(m_pictures->GiveItem(u, 10, 10, dx - 5, dy + 5));
      return;
    }
    ASSERT_TRUE(m_pictures->Give(u, left, right, top, bottom, {{1, 1, 10, 10, dx - 5, dy + 5}}));
  }
  // A unit in the room at square (x, y) whose picture covers the mouse point;
  // later units come first in the room's list.
  Unit* Add(u32 type, u32 id, i32 x, i32 y, bool underMouse = true) {
    auto u = std::make_unique<Unit>();
    u->eType = type;
    u->dwUnitId = id;
    u->dwClassId = kClass;
    u->dwMode = type == UNIT_ITEM ? 3 : 1;
    u->dwFlags = UNIT_FLAG_SELECTABLE;
    u->dwFlagsEx = UNIT_FLAGEX_VISIBLE;
    const i32 px = (x - y) * 16, py = (x + y) * 8;
    if (type == UNIT_PLAYER || type == UNIT_MONSTER || type == UNIT_MISSILE) {
      auto path = std::make_unique<UnitPath>();
      path->hRoom = &m_room;
      path->nPixelX = px;
      path->nPixelY = py;
      path->tGameCoord.dwX = static_cast<u32>(x) << 16;
      path->tGameCoord.dwY = static_cast<u32>(y) << 16;
      u->hPath = path.get();
      m_paths.push_back(std::move(path));
    } else {
      auto path = std::make_unique<StaticPath>();
      *path = StaticPath{&m_room, px, py, x, y, {0, 0}, 0, 0};
      u->hPath = path.get();
      m_statics.push_back(std::move(path));
    }
    if (type == UNIT_OBJECT) u->uTypeData = &m_objectData;
    if (type == UNIT_MONSTER) u->uTypeData = &m_monsterData;
    Picture(u.get(), underMouse);
    u->ptRoomNext = m_room.ptUnitFirst;
    m_room.ptUnitFirst = u.get();
    ClientUnitTableInsert(u.get());
    m_units.push_back(u.get());
    m_owned.push_back(std::move(u));
    return m_units.back();
  }
  MonStats2Record* m_second = nullptr;
  ObjectsRecord* m_object = nullptr;
  vqtest::KeptRow<MonStats2Record> m_keepSecond;
  vqtest::KeptRow<ObjectsRecord> m_keepObject;
  ObjectData m_objectData{};
  MonsterData m_monsterData{};
  GameRoom m_room{};
  GameRoom* m_adjacent[1] = {};
  std::vector<std::unique_ptr<Unit>> m_owned;
  std::vector<std::unique_ptr<UnitPath>> m_paths;
  std::vector<std::unique_ptr<StaticPath>> m_statics;
  std::vector<Unit*> m_units;
  std::unique_ptr<vqtest::UnitPictures> m_pictures;
  Unit* m_player = nullptr;
};

TEST_F(ClientHover, AMonsterBeatsAnItemAndADyingOneLosesToIt) {
  Unit* monster = Add(UNIT_MONSTER, 2, 5, 5);
  Unit* item = Add(UNIT_ITEM, 3, 6, 6);
  HoverUpdate();
  EXPECT_EQ(GetHoverUnit(), monster);
  EXPECT_EQ(LastHoveredMonsterClass(), static_cast<u32>(kClass));
  monster->dwMode = 0;
  Picture(monster, true);  // its dying picture
  ClearHoverUnit();
  HoverUpdate();
  EXPECT_EQ(GetHoverUnit(), item);
  // Items may be switched off.
  HoverSetItemDisabled(1);
  ClearHoverUnit();
  HoverUpdate();
  EXPECT_EQ(GetHoverUnit(), monster);
  HoverSetItemDisabled(0);
}

TEST_F(ClientHover, OfTwoEqualMonstersTheNearerToThePlayerWins) {
  Unit* nearer = Add(UNIT_MONSTER, 2, 2, 2);
  Unit* farther = Add(UNIT_MONSTER, 3, 9, 9);
  // Equal monsters show one picture: tall enough to hold the mouse from both squares.
  const i32 dx = kMouseX - UnitGetPixelX(nearer), dy = kMouseY - UnitGetPixelY(nearer);
  ASSERT_EQ(UnitGetPixelX(farther), UnitGetPixelX(nearer));
  for (Unit* u : {nearer, farther})
    ASSERT_TRUE(m_pictures->Give(u, -10000, 10000, -10000, 10000, {{1, 1, 10, 130, dx - 5, dy + 5}}));
  HoverUpdate();
  EXPECT_EQ(GetHoverUnit(), nearer);
  // Missiles and the controlled unit (its picture under the mouse too) are never hovered.
  ClearHoverUnit();
  Add(UNIT_MISSILE, 4, 0, 0);
  HoverUpdate();
  EXPECT_EQ(GetHoverUnit(), nearer);
}

TEST_F(ClientHover, AClosedDoorBetweenKeepsTheHover) {
  Unit* monster = Add(UNIT_MONSTER, 2, 10, 0);
  Unit* door = Add(UNIT_OBJECT, 3, 5, 0);  // first in the list
  door->dwMode = 0;
  Picture(door, true);  // the closed door's
  HoverUpdate();
  EXPECT_EQ(GetHoverUnit(), door);
  // A closed door beside the way keeps nothing from a monster.
  static_cast<UnitPath*>(monster->hPath)->tGameCoord.dwX = 3u << 16;
  ClearHoverUnit();
  HoverUpdate();
  EXPECT_EQ(GetHoverUnit(), monster);
}

TEST_F(ClientHover, LocksAndCoveredScreenPartsHoverNothing) {
  Unit* monster = Add(UNIT_MONSTER, 2, 5, 5);
  SetHoverUnit(nullptr);
  HoverUpdate();
  EXPECT_EQ(GetHoverUnit(), nullptr) << "locked to none";
  HoverUnlock();
  HoverUpdate();
  EXPECT_EQ(GetHoverUnit(), monster);

  i32 w = 0, h = 0;
  ClientGetScreenSize(&w, &h);
  const struct Case {
    const char* what;
    i32 y;
    bool hovered;
  } cases[] = {{"above the control bar", h - 49, true}, {"on the control bar", h - 48, false}};
  for (const Case& c : cases) {
    ClearHoverUnit();
    ClientSetMousePos(kMouseX, c.y);
    Picture(monster, true, -10000, 10000, -10000, 10000, c.y);
    HoverUpdate();
    EXPECT_EQ(GetHoverUnit() != nullptr, c.hovered) << c.what;
  }
  ClientSetMousePos(kMouseX, kMouseY);
  Picture(monster, true);
  const HoverRect rect{kMouseX - 1, kMouseY - 1, kMouseX + 1, kMouseY + 1};
  HoverSetExclusionRect(&rect);
  HoverUpdate();
  EXPECT_EQ(GetHoverUnit(), nullptr) << "inside the exclusion rectangle";
  HoverSetExclusionRect(nullptr);
  HoverUpdate();
  EXPECT_EQ(GetHoverUnit(), monster);
}

TEST_F(ClientHover, ADialogKeepsTheHoverOffTheWorldUnderItUntilItCloses) {
  Unit* monster = Add(UNIT_MONSTER, 2, 5, 5);
  Picture(monster, true);
  ::UIDialog* d = DialogCreate(kMouseX, kMouseY, [] { return 1; }, nullptr, 0, 0, 1, 0, 0, 0, 0);
  HoverUpdate();
  EXPECT_EQ(GetHoverUnit(), monster) << "a dialog without lines covers nothing yet";
  DialogAddLine(d, u"Choose", 21, 0, 0, 1, nullptr, 1);
  ASSERT_LT(d->left, kMouseX);
  ASSERT_GT(d->left + d->width, kMouseX);
  HoverUpdate();
  EXPECT_EQ(GetHoverUnit(), nullptr) << "under the dialog";
  DialogClose(d);
  HoverUpdate();
  EXPECT_EQ(GetHoverUnit(), monster);
}

TEST_F(ClientHover, AFreedHoverUnitIsForgotten) {
  Unit* monster = Add(UNIT_MONSTER, 2, 5, 5);
  HoverUpdate();
  ASSERT_EQ(GetHoverUnit(), monster);
  EXPECT_EQ(UnitIsHoverDrawTarget(monster), 1u);
  // Gone from the unit tables, as a freed unit is (the test owns the record).
  ClientUnitTablesClear();
  EXPECT_EQ(GetHoverUnit(), nullptr);
  EXPECT_EQ(UnitIsHoverDrawTarget(monster), 0u);
  // Nor does a unit that can no longer be picked stay.
  Unit* other = Add(UNIT_MONSTER, 3, 5, 5);
  ClientUnitTableInsert(m_player);
  HoverUpdate();
  ASSERT_EQ(GetHoverUnit(), other);
  other->dwFlagsEx = 0;
  EXPECT_EQ(GetHoverUnit(), nullptr);
}


// The aim of a test script: onto the middle of the drawn box of the nearest
// unit of the class that is shown, where the hover then finds it.
TEST_F(ClientHover, AnAimGoesOntoTheNearestShownUnitOfTheClassAndTheHoverPicksIt) {
  // The player stands near the screen's left edge (squares to pixels: x 16 (x - y), y 8 (x + y)).
  static_cast<UnitPath*>(m_player->hPath)->tGameCoord = {1u << 16, 0};
  static_cast<UnitPath*>(m_player->hPath)->nPixelX = 16;
  static_cast<UnitPath*>(m_player->hPath)->nPixelY = 8;
  Unit* otherClass = Add(UNIT_MONSTER, 2, 2, 1, false);  // nearest, but not of the class
  otherClass->dwClassId = kClass + 1;
  Unit* offScreen = Add(UNIT_MONSTER, 3, 0, 1, false);   // pixel x -16: its middle is off the screen
  Unit* shown = Add(UNIT_MONSTER, 4, 4, 3, false);       // pixel (16, 56)
  Unit* farther = Add(UNIT_MONSTER, 5, 9, 3, false);
  for (Unit* u : {otherClass, offScreen, shown, farther}) Picture(u, false, -10, 10, -20, 0);
  SelectAim aim = SelectAimAt(UNIT_MONSTER, kClass);
  ASSERT_EQ(aim.kind, SELECT_AIM_UNIT);
  EXPECT_EQ(aim.unit, shown);
  // The middle of the box grown by 16 (its right and bottom edges out) as
  // the scan finds it every 4 pixels: rows -36 to 12.
  // On the screen, less the view's origin (the units' origin is 8 above the raw one).
  EXPECT_EQ(aim.x, 16 - ViewGetOriginX());
  EXPECT_EQ(aim.y, 56 - 12 - ViewGetOriginY());
  // What the unit drawing's box holds, its component holds too: the hover
  // finds the unit under the aimed pointer.
  ASSERT_TRUE(m_pictures->Give(shown, -10, 10, -20, 0, {{1, 1, 20, 20, -10, -12}}));
  ClientSetMousePos(aim.x, aim.y);
  HoverUpdate();
  EXPECT_EQ(GetHoverUnit(), shown);

  EXPECT_EQ(SelectAimAt(UNIT_OBJECT, kClass).kind, SELECT_AIM_NONE) << "no unit of the type";
  EXPECT_EQ(SelectAimAt(UNIT_MONSTER, kClass + 7).kind, SELECT_AIM_NONE) << "no unit of the class";
  EXPECT_EQ(SelectAimAt(UNIT_NONE, kClass).kind, SELECT_AIM_NONE);

  // A corpse is passed over; class -1 takes any class a click can pick.
  shown->dwFlags |= UNIT_FLAG_DEAD;
  EXPECT_EQ(SelectAimAt(UNIT_MONSTER, kClass).unit, farther) << "the dead one is passed over";
  for (Unit* u : {otherClass, farther}) u->dwFlags |= UNIT_FLAG_SELECTABLE;
  EXPECT_EQ(SelectAimAt(UNIT_MONSTER, -1).unit, otherClass) << "any class";
  otherClass->dwFlags &= ~UNIT_FLAG_SELECTABLE;
  EXPECT_EQ(SelectAimAt(UNIT_MONSTER, -1).unit, farther) << "any class, selectable only";
}

TEST_F(ClientHover, AnAimAtAUnitOffTheScreenGoesToTheViewsEdgeTowardIt) {
  i32 w = 0, h = 0;
  ClientGetScreenSize(&w, &h);
  // The player at square (100, 100), pixel (0, 1600), in the view's middle.
  static_cast<UnitPath*>(m_player->hPath)->tGameCoord = {100u << 16, 100u << 16};
  static_cast<UnitPath*>(m_player->hPath)->nPixelX = 0;
  static_cast<UnitPath*>(m_player->hPath)->nPixelY = 1600;
  const bool made = ViewGetClientView() == nullptr;
  if (made) ViewCreate();
  ViewUpdateOrigin();  // centred on the player
  const struct Case {
    const char* what;
    i32 x, y;  // the unit's square
    bool (*onEdge)(const SelectAim&, i32 w, i32 h);
  } cases[] = {
      {"west", 70, 130, [](const SelectAim& a, i32, i32) { return a.x == 8; }},
      {"east", 130, 70, [](const SelectAim& a, i32 w, i32) { return a.x == w - 9; }},
      {"south, below the control bar", 150, 150, [](const SelectAim& a, i32, i32 h) { return a.y == h - 49 - 9; }},
      {"north", 50, 50, [](const SelectAim& a, i32, i32) { return a.y == 8; }},
  };
  u32 id = 10;
  for (const Case& c : cases) {
    ClientUnitTablesClear();
    ClientUnitTableInsert(m_player);
    Unit* u = Add(UNIT_MONSTER, id++, c.x, c.y, false);
    Picture(u, false, -10, 10, -20, 0);
    const SelectAim aim = SelectAimAt(UNIT_MONSTER, kClass);
    ASSERT_EQ(aim.kind, SELECT_AIM_EDGE) << c.what;
    EXPECT_EQ(aim.unit, u) << c.what;
    EXPECT_TRUE(c.onEdge(aim, w, h)) << c.what << " at " << aim.x << " " << aim.y;
    // On the way from the view's middle to the middle of the unit's box.
    const i64 ux = UnitGetPixelX(u) - ViewGetOriginX(), uy = UnitGetPixelY(u) - 10 - ViewGetOriginY();
    const i64 cx = (8 + w - 9) / 2, cy = (8 + h - 58) / 2;
    const i64 cross = (aim.x - cx) * (uy - cy) - (aim.y - cy) * (ux - cx);
    EXPECT_LE(std::abs(cross), std::max(std::abs(ux - cx), std::abs(uy - cy)) * 2) << c.what;
  }
  if (made) ViewFree();
}

}  // namespace
