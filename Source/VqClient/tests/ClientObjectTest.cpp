// Client objects over the sample act's town room: announcements (0x51),
// modes (0x0E) replayed in the object's update, the animation step, doors,
// the ClientFn behaviours, day and night, and the messages the client drops.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "ClientMsgKit.h"
#include "ClientTownRoom.h"
#include "VqClient/DRAW/dLightMap.h"
#include "VqClient/ENGINE/GfxOverlay.h"
#include "VqCommon/PATH/Path.h"
#include "VqClient/GAME/HandOver.h"
#include "VqClient/UNIT/Object.h"
#include "VqClient/UNIT/UnitMode.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/ENVIRONMENT/Environment.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"

namespace {

using vqtest::Msg;

// Kit object rows.
constexpr i32 kDoor = 2;
constexpr i32 kChest = 3;
constexpr i32 kTorch = 4;
constexpr i32 kShrine = 5;
// A plain row the tests reshape.
constexpr i32 kScratch = 13;
constexpr i32 kFrame = 256;

class ClientObject : public vqtest::WorldKit {
 protected:
  static void SetUpTestSuite() { OpenKit(true); }
  static void TearDownTestSuite() { CloseKit(); }
  void SetUp() override {
    const i32 n = DataTablesGetObjectsCount();
    m_saved.assign(DataTablesGetObjectsRecord(0), DataTablesGetObjectsRecord(0) + n);
    PlatTestClockEnable(true);
    ClientResetSettings();
    ClientGameInit();
    m_room = vqtest::ClientLoadTownRoom();
    ASSERT_NE(m_room, nullptr);
    ASSERT_TRUE(vqtest::ClientFreeSquare(m_room, &m_x, &m_y));
    HandOverClear();
  }
  void TearDown() override {
    ClientShutdown();
    PlatTestClockEnable(false);
    std::copy(m_saved.begin(), m_saved.end(), DataTablesGetObjectsRecord(0));
    HandOverClear();
  }
  static ObjectsRecord* Row(i32 cls) { return DataTablesGetObjectsRecord(cls); }
  static ObjectData* Data(Unit* u) { return static_cast<ObjectData*>(u->uTypeData); }
  // The server's announcement of an object.
  Unit* Announce(u32 id, i32 cls, u8 mode = 0, u8 byte = 0, i32 dx = 0) {
    Msg(0x51).b(UNIT_OBJECT).d(id).w(static_cast<u32>(cls)).w(static_cast<u32>(m_x + dx)).w(static_cast<u32>(m_y))
        .b(mode).b(byte).send();
    return FindClientUnit(id, UNIT_OBJECT);
  }
  // The server's mode message, replayed by the object's update.
  static void Mode(Unit* u, u32 kind, u32 b, u32 mode) {
    Msg(0x0E).b(UNIT_OBJECT).d(u->dwUnitId).b(kind).b(b).d(mode).send();
  }
  static void Frames(Unit* u, i32 n) {
    for (i32 i = 0; i < n; ++i) ClientUnitUpdate(u);
  }
  // Whether the object's own collision bits stand on its square.
  static bool Blocks(Unit* u) {
    return CollisionTestRect(UnitGetRoom(u), UnitGetX(u), UnitGetY(u), 1, 1,
                             static_cast<u16>(UnitGetCollisionMask(u))) != 0;
  }
  std::vector<ObjectsRecord> m_saved;
  GameRoom* m_room = nullptr;
  i32 m_x = 0, m_y = 0;
};

TEST_F(ClientObject, AnAnnouncedObjectTakesItsModesFlagsFootprintAndByte) {
  Unit* chest = Announce(10, kChest, 0, 7);
  ASSERT_NE(chest, nullptr);
  EXPECT_EQ(chest->dwMode, 0u);
  EXPECT_TRUE(chest->dwFlags & 0x02);
  EXPECT_EQ(Data(chest)->pObjectTxt, Row(kChest));
  EXPECT_EQ(Data(chest)->nObjectCode1, 7);
  EXPECT_EQ(UnitGetRoom(chest), m_room);
  EXPECT_TRUE(Blocks(chest));
  EXPECT_EQ(chest->nFrameCount, Row(kChest)->nFrameCnt[0]);
  // Announced again, the new copy replaces the old and keeps the footprint
  // the old one's freeing lifted.
  Unit* again = Announce(10, kChest, 0, 7);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(Blocks(again));
  // Freed, its footprint goes with it.
  RemoveClientUnit(10, UNIT_OBJECT);
  EXPECT_EQ(CollisionTestRect(m_room, m_x, m_y, 1, 1, 0x400), 0);
}

TEST_F(ClientObject, TheAnimationStepFollowsTheRowsFramesAndCycling) {
  const struct Case {
    const char* what;
    i32 frames, start, cycle, speed, cls, before, after;
  } cases[] = {
      {"one frame never advances", 1, 0, 1, 128, kScratch, 0, 0},
      {"a cycle wraps to its start", 10, 2, 1, 128, kScratch, 9 * kFrame + 192, 2 * kFrame + 64},
      {"no cycle stops on its last frame", 10, 0, 0, 128, kScratch, 9 * kFrame + 200, 9 * kFrame + 200},
      {"no cycle holds at its last frame", 10, 0, 0, 512, kScratch, 8 * kFrame + 100, 9 * kFrame},
      {"before the end it adds the speed", 10, 0, 0, 128, kScratch, 3 * kFrame, 3 * kFrame + 128},
  };
  for (const Case& c : cases) {
    ObjectsRecord* row = Row(c.cls);
    row->nFrameCnt[0] = c.frames * kFrame;
    row->nStart[0] = static_cast<u8>(c.start);
    row->nCycleAnim[0] = static_cast<u8>(c.cycle);
    row->nFrameDelta[0] = static_cast<i16>(c.speed);
    row->nSync = 1;
    Unit* u = Announce(20, c.cls);
    ASSERT_NE(u, nullptr) << c.what;
    EXPECT_EQ(u->nAnimRate, c.speed) << c.what;
    u->nAnimFrame = c.before;
    ClientUnitUpdate(u);
    EXPECT_EQ(u->nAnimFrame, c.after) << c.what;
    EXPECT_EQ(u->dwMode, 0u) << c.what;
    RemoveClientUnit(20, UNIT_OBJECT);
  }
}

TEST_F(ClientObject, AnOperatedObjectRestsInModeTwoWithItsLightAndFootprint) {
  ObjectsRecord* row = Row(kScratch);
  row->nFrameCnt[1] = 3 * kFrame;
  row->nFrameDelta[1] = kFrame;
  row->nFrameCnt[2] = kFrame;
  row->nSelectable[0] = 1;
  row->nSelectable[2] = 0;
  row->nHasCollision[0] = row->nHasCollision[1] = 1;
  row->nHasCollision[2] = 0;
  row->nLit[2] = 6;
  row->nSync = 1;
  Unit* u = Announce(21, kScratch);
  ASSERT_NE(u, nullptr);
  EXPECT_TRUE(Blocks(u));
  EXPECT_EQ(ObjectClientGetLight(u), nullptr);
  Mode(u, 3, 0, 1);
  ClientUnitUpdate(u);
  EXPECT_EQ(u->dwMode, 1u);
  Frames(u, 3);
  EXPECT_EQ(u->dwMode, 2u);
  EXPECT_FALSE(u->dwFlags & 0x02);
  EXPECT_FALSE(Blocks(u));
  ASSERT_NE(ObjectClientGetLight(u), nullptr);
  EXPECT_EQ(LightGetRadius(ObjectClientGetLight(u)), 3);
}

TEST_F(ClientObject, ADoorPlaysItsOpeningAndClosingAndRestsInTwoAndZero) {
  Row(kDoor)->nFrameCnt[3] = 4 * kFrame;
  Row(kDoor)->nStart[3] = 3;
  Row(kDoor)->nFrameDelta[3] = kFrame;
  Unit* door = Announce(30, kDoor);
  ASSERT_NE(door, nullptr);
  ASSERT_TRUE(Blocks(door));
  // Opening: mode 1 at once, unselectable while it plays, open and clear at the end.
  Mode(door, 3, 1, 2);
  ClientUnitUpdate(door);
  EXPECT_EQ(door->dwMode, 1u);
  EXPECT_FALSE(door->dwFlags & 0x02);
  Frames(door, 20);
  EXPECT_EQ(door->dwMode, 2u);
  EXPECT_FALSE(Blocks(door));
  // Open, with a twelve-frame picture, it holds its frame.
  const i32 rest = door->nAnimFrame;
  Frames(door, 5);
  EXPECT_EQ(door->dwMode, 2u);
  EXPECT_EQ(door->nAnimFrame, rest);
  // Closing: mode 3 with the footprint back at once, then mode 0.
  Mode(door, 3, 1, 0);
  ClientUnitUpdate(door);
  EXPECT_EQ(door->dwMode, 3u);
  EXPECT_TRUE(Blocks(door));
  EXPECT_EQ(door->nAnimFrame, 3 * kFrame);
  Frames(door, 3);
  EXPECT_EQ(door->nAnimFrame, 0);
  EXPECT_EQ(door->dwMode, 3u);
  ClientUnitUpdate(door);
  EXPECT_EQ(door->dwMode, 0u);
  EXPECT_TRUE(Blocks(door));
  EXPECT_TRUE(door->dwFlags & 0x02);
}

TEST_F(ClientObject, BadModeMessagesAndAnnouncementsAreDropped) {
  Unit* door = Announce(40, kDoor);
  ASSERT_NE(door, nullptr);
  const struct Case {
    const char* what;
    u32 kind, mode;
  } cases[] = {{"kind 5", 5, 2}, {"kind 0", 0, 2}, {"door mode 8", 3, 8}, {"mode 0xFFFFFFFF", 3, 0xFFFFFFFFu}};
  for (const Case& c : cases) {
    Mode(door, c.kind, 1, c.mode);
    ClientUnitUpdate(door);
    EXPECT_EQ(door->dwMode, 0u) << c.what;
    EXPECT_TRUE(Blocks(door)) << c.what;
  }
  // A class past the table, a mode past 7, a shrine byte past the shrines
  // table or naming a code the client lacks: no unit.
  EXPECT_EQ(Announce(41, DataTablesGetObjectsCount()), nullptr);
  EXPECT_EQ(Announce(42, kChest, 8), nullptr);
  Row(kShrine)->nSubClass |= 1;
  EXPECT_EQ(Announce(43, kShrine, 0, static_cast<u8>(DataTablesGetShrinesCount())), nullptr);
  EXPECT_EQ(Announce(44, kShrine, 0, 255), nullptr);
  DataTablesGetShrinesRecord(1)->nCode = 23;
  EXPECT_EQ(Announce(45, kShrine, 0, 1), nullptr);
  DataTablesGetShrinesRecord(1)->nCode = 1;
  Unit* shrine = Announce(46, kShrine, 0, 1);
  ASSERT_NE(shrine, nullptr);
  EXPECT_EQ(Data(shrine)->pShrineTxt, DataTablesGetShrinesRecord(1));
  // A shrine operation by a player the client does not hold does nothing.
  Mode(shrine, 21, 99, 0);
  ClientUnitUpdate(shrine);
  // A ClientFn past the table acts as none.
  Row(kChest)->nClientFn = 19;
  Unit* chest = Announce(47, kChest);
  ASSERT_NE(chest, nullptr);
  EXPECT_EQ(ObjectClientRunClientFn(chest), 1);
  Frames(chest, 3);
  EXPECT_EQ(chest->dwMode, 0u);
}

TEST_F(ClientObject, ClientFnTwoRunsOnlyInTheLocalWalkAboutEvery64Frames) {
  ObjectsRecord* row = Row(kTorch);
  row->nFrameCnt[1] = 2 * kFrame;
  row->nFrameDelta[1] = kFrame;
  row->nSync = 1;
  // A server torch never runs it.
  Unit* served = Announce(50, kTorch);
  ASSERT_NE(served, nullptr);
  Unit* local = ClientCreateLocalUnit(kTorch, m_x + 2, m_y, UNIT_OBJECT, 0);
  ASSERT_NE(local, nullptr);
  std::vector<i32> switches;
  u32 last = local->dwMode;
  for (i32 frame = 0; frame < 640; ++frame) {
    ClientUnitsUpdateAll();
    EXPECT_EQ(served->dwMode, 0u);
    if (local->dwMode == 1 && last != 1) switches.push_back(frame);
    last = local->dwMode;
  }
  ASSERT_GE(switches.size(), 10u);
  EXPECT_LT(switches[0], 64);
  for (size_t i = 1; i < switches.size(); ++i) {
    EXPECT_GT(switches[i] - switches[i - 1], 0);
    // 64 less the phase roll, a few frames more when the roll passes the
    // next multiple of 64.
    EXPECT_LE(switches[i] - switches[i - 1], 67);
  }
}

TEST_F(ClientObject, ALampFollowsTheTimeOfDay) {
  ObjectsRecord* row = Row(kScratch);
  row->nEnvEffect = 1;
  row->nLit[0] = 0;
  row->nLit[1] = 6;
  row->nFrameCnt[1] = kFrame;
  row->nSelectable[1] = 1;
  WorldAct* act = ClientGetCurrentAct();
  // Phase 2 is the day (period 0); phases 3, 5 and 0 are periods 1, 2 and 3.
  const struct Case {
    i32 phase;
    u32 mode;
    bool lit;
  } cases[] = {{2, 0, false}, {3, 1, true}, {2, 0, false}, {5, 1, true}, {0, 1, true}, {2, 0, false}};
  EnvSetTimeOfDay(act, m_room, 2, 0, 0);
  Unit* lamp = Announce(60, kScratch);
  ASSERT_NE(lamp, nullptr);
  for (const Case& c : cases) {
    EnvSetTimeOfDay(act, m_room, c.phase, 0, 0);
    ClientObjectsRefreshTimeOfDay();
    EXPECT_EQ(lamp->dwMode, c.mode) << c.phase;
    EXPECT_EQ(ObjectClientGetLight(lamp) != nullptr, c.lit) << c.phase;
    EXPECT_EQ((lamp->dwFlags & 0x02) != 0, c.mode == 1) << c.phase;
  }
}

TEST_F(ClientObject, ShrineOverlaysShowOnlyInModeZeroAndAnOperationFiresItsMissiles) {
  Row(kShrine)->nSubClass |= 1;
  ShrinesRecord* shrine = DataTablesGetShrinesRecord(1);
  const ShrinesRecord kept = *shrine;
  shrine->nCode = 6;  // overlays 59 and 57
  Unit* u = Announce(80, kShrine, 0, 1);
  ASSERT_NE(u, nullptr);
  auto shows = [u] { return GfxUnitHasOverlay(u, 59) != 0 && GfxUnitHasOverlay(u, 57) != 0; };
  EXPECT_TRUE(shows());
  for (u32 mode : {2u, 0u, 1u}) {
    Mode(u, 3, 1, mode);
    ClientUnitUpdate(u);
    EXPECT_EQ(u->dwMode, mode);
    EXPECT_EQ(shows(), mode == 0) << mode;
  }
  // Code 21: six missiles of class 45 from the shrine to the six points
  // around it, owned by the operating player.
  Unit* player = ClientCreatePlayer(1, 0, m_x + 4, m_y, "Hero");
  ASSERT_NE(player, nullptr);
  SetPlayerUnit(player);
  shrine->nCode = 21;
  Msg(0x4D).b(UNIT_OBJECT).d(80).d(1).fixed().send();
  ClientUnitUpdate(u);
  std::vector<std::pair<i32, i32>> aims;
  static std::vector<Unit*>* seen;
  std::vector<Unit*> missiles;
  seen = &missiles;
  ClientUnitRowForEach(LocalClientUnitTableRow(UNIT_MISSILE), [](Unit* m) { seen->push_back(m); });
  for (Unit* m : missiles) {
    EXPECT_EQ(m->dwClassId, 45);
    EXPECT_EQ(m->dwOwnerId, 1u);
    auto* path = static_cast<UnitPath*>(m->hPath);
    aims.push_back({PathGetTargetX(path) - m_x, PathGetTargetY(path) - m_y});
  }
  std::sort(aims.begin(), aims.end());
  const std::vector<std::pair<i32, i32>> want = {{-6, -6}, {-6, 6}, {0, -6}, {0, 6}, {6, -6}, {6, 6}};
  EXPECT_EQ(aims, want);
  *shrine = kept;
}

TEST_F(ClientObject, TimedClientFunctionsFollowTheTick) {
  ObjectsRecord* row = Row(kScratch);
  row->nClientFn = 7;
  row->nFrameCnt[1] = kFrame;
  PlatTestClockAdvanceTo(PlatTestClockNow() + 1000);
  Unit* u = Announce(70, kScratch);
  ASSERT_NE(u, nullptr);
  // Past the timer in mode 0: mode 1 for 10 s.
  ClientUnitUpdate(u);
  EXPECT_EQ(u->dwMode, 1u);
  const u32 on = ObjectClientGetTimer(u);
  PlatTestClockAdvanceTo(PlatTestClockNow() + 9000);
  ClientUnitUpdate(u);
  EXPECT_EQ(u->dwMode, 1u);
  PlatTestClockAdvanceTo(PlatTestClockNow() + 1100);
  ClientUnitUpdate(u);
  EXPECT_EQ(u->dwMode, 0u);
  const u32 off = ObjectClientGetTimer(u) - PlatGetTickCount();
  EXPECT_GE(off, 4500u);
  EXPECT_LT(off, 7500u);
  EXPECT_NE(on, 0u);
}

}  // namespace
