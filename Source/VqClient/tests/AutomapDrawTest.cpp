// The automap's options and layout: the fade setting and the small map's
// skipped distance fade, the draw modes by fade and distance, the small
// map's corner and centring offset by side and view shift, and the options
// kept in the registry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include <sstream>
#include <string>

#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KReg.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/CORE/ClientModule.h"
#include "Corbel/Src/Socket.h"
#include "Corbel/Src/StartOptions.h"
#include "Corbel/Src/StringTable.h"
#include "VqClient/CORE/ClientStartFields.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/UI/Automap.h"
#include "VqClient/UI/AutomapDraw.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/PATH/Path.h"
#include "ClientTownRoom.h"
#include "WorldKit.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"
#include "VqClient/UI/ViewOrigin.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/UNITS/Units.h"
#include "VqTest.h"

namespace {

// Each test starts from default options in a full-screen map with no view shift. The mode and the
// shift are set at both ends because they outlast a single test. m_root is a member, so the
// temporary root exists before SetUp runs and is still there when TearDown shuts the automap down.
class AutomapOptions : public testing::Test {
 protected:
  void SetUp() override {
    // This has to come before AutomapInit, which reads the options back from the registry. A value
    // left there would take the place of a default.
    for (const char* v : {"AutoMapFade", "AutoMap Centers", "AutoMap Party", "AutoMap Party Names", "AutoMap Left"})
      KRegDeleteValue("Vharune II", v, 0);
    AutomapSetMode(AUTOMAP_MODE_FULL);
    AutomapInit();
    ViewSetShiftMode(0);
  }
  void TearDown() override {
    AutomapSetMode(AUTOMAP_MODE_FULL);
    AutomapShutdown();
    ViewSetShiftMode(0);
  }
  vqtest::TempRoot m_root;
};

// On the small map setting 1 is skipped. The key's step from 0 asks for 1 and gets 2, then comes
// 3, then (3 + 1) % 4 = 0, and then 2 again. On the full map the same steps give 1, 2, 3, 0, 1.
TEST_F(AutomapOptions, TheFadeKeySkipsTheDistanceFadeOnTheSmallMap) {
  struct Case {
    u32 mode;
    std::vector<u32> seen;
  };
  const Case cases[] = {{AUTOMAP_MODE_FULL, {1, 2, 3, 0, 1}}, {AUTOMAP_MODE_SMALL, {2, 3, 0, 2, 3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    AutomapSetMode(c.mode);
    // Both modes start their cycle at 0, so the lists in the cases can be compared from the first
    // step on.
    AutomapSetFade(0);
    std::vector<u32> seen;
    for (size_t i = 0; i < c.seen.size(); ++i) {
      AutomapSetFade((AutomapGetFade() + 1) % 4);  // the key's cycle
      seen.push_back(AutomapGetFade());
    }
    EXPECT_EQ(seen, c.seen);
  }
  // A stored 1 reads as 0 once the small map is in use; the registry keeps
  // the value after the rule.
  AutomapSetMode(AUTOMAP_MODE_FULL);
  AutomapSetFade(1);
  AutomapSetMode(AUTOMAP_MODE_SMALL);
  EXPECT_EQ(AutomapGetFade(), 0u);
  // Asking for 1 on the small map stores 2. The start value 99 is no fade setting, so a load that
  // wrote nothing could not pass.
  AutomapSetFade(1);
  u32 stored = 99;
  ASSERT_TRUE(KRegLoadValue("Vharune II", "AutoMapFade", 0, &stored));
  EXPECT_EQ(stored, 2u);
}

// Only setting 1 looks at the distance: 49 pixels from the centre still gives mode 0, 50 gives 1,
// 100 gives 2 and 141 gives 5. The diagonal cases pin down the measure. (400, 290) is 80 off on
// both axes and gives 2, though its offsets add up to 160, so the sum is not used. (420, 310)
// gives 5 where (420, 210) gives 2, so the larger offset alone is not used either. With general at
// 0 even the centre gives 5.
TEST_F(AutomapOptions, CellsFadeByTheSettingAndTheirDistanceFromTheCentre) {
  // Full screen 640 x 480: the centre is (320, 210).
  struct Case {
    u32 fade;
    i32 px, py;
    u32 general;
    u32 mode;
  };
  const Case cases[] = {
      {0, 320, 210, 1, 5},  {2, 0, 0, 1, 1},     {1, 320, 210, 1, 0},  {1, 369, 210, 1, 0},
      {1, 370, 210, 1, 1},  {1, 420, 210, 1, 2}, {1, 320, 280, 1, 1},  {1, 400, 290, 1, 2},
      {1, 420, 310, 1, 5},  {1, 461, 210, 1, 5}, {1, 320, 210, 0, 5},  {1, 180, 70, 1, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "fade " << c.fade << " at " << c.px << ", " << c.py);
    AutomapSetFade(c.fade);
    EXPECT_EQ(AutomapGetCellDrawMode(c.px, c.py, c.general), c.mode);
  }
  // The small map has no distance fade.
  AutomapSetMode(AUTOMAP_MODE_SMALL);
  AutomapSetFade(2);
  EXPECT_EQ(AutomapGetCellDrawMode(320, 210, 1), 1u);
}

// The offset is (197, 144) less the corner, so the right side gives 197 - 426 = -229 and 144 - 78
// = 66. The view shift outranks the side option: shift 1 puts the map at the left although left is
// 0, and shift 2 puts it at the right although left is 1.
TEST_F(AutomapOptions, TheSmallMapCentresOnItsSideAndFollowsTheViewShift) {
  struct Case {
    u32 left;
    u32 shift;
    i32 cx, cy;
  };
  // 640 x 480: at the left the corner is (0, 0), at the right (426, 78).
  const Case cases[] = {{1, 0, 197, 144}, {0, 0, 197 - 426, 144 - 78}, {0, 1, 197, 144}, {1, 2, 197 - 426, 144 - 78}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "left " << c.left << " shift " << c.shift);
    AutomapSetLeft(c.left);
    ViewSetShiftMode(c.shift);
    AutomapSetMode(AUTOMAP_MODE_SMALL);
    // The side and the shift are set before this forced request, so the offset read next belongs
    // to this case and not to the one before.
    AutomapRecenter(1);
    i32 x = 0, y = 0;
    AutomapGetCentreOffset(&x, &y);
    EXPECT_EQ(x, c.cx);
    EXPECT_EQ(y, c.cy);
    // Leaving the small map here lets the next case enter it afresh, and the checks after the loop
    // need the full-screen map, whose offset is 0, 0.
    AutomapSetMode(AUTOMAP_MODE_FULL);
  }
  ViewSetShiftMode(0);
  AutomapRecenter(1);
  // Starting from 5 shows that the zeros really come from the call.
  i32 x = 5, y = 5;
  AutomapGetCentreOffset(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  // With re-centring off only a forced request moves the offset back.
  AutomapSetCenters(0);
  // An offset away from 0 is needed here, otherwise an ignored request and an obeyed one would
  // look the same.
  AutomapSetCentreOffset(16, -32);
  AutomapRecenter(0);
  AutomapGetCentreOffset(&x, &y);
  EXPECT_EQ(x, 16);
  AutomapRecenter(1);
  AutomapGetCentreOffset(&x, &y);
  EXPECT_EQ(x, 0);
}

// With a hireling the corner lies at y 96, so the y offset drops from 144 to 48 while x stays 197.
// The third pass, again without one, shows that the map moves back up once the roster is empty.
TEST_F(AutomapOptions, TheHirelingIconsMoveTheLeftSmallMapDown) {
  Unit own{};
  own.eType = UNIT_PLAYER;
  own.dwUnitId = 1;
  SetPlayerUnit(&own);
  AutomapSetLeft(1);
  AutomapSetMode(AUTOMAP_MODE_SMALL);
  i32 x = 0, y = 0;
  for (const bool hireling : {false, true, false}) {
    SCOPED_TRACE(hireling);
    if (hireling) RosterPetsAdd(9, 1, 7, 271);
    else RosterPetsFreeAll();
    // The roster must be changed before this call, because the new offset is read straight after
    // it.
    AutomapRecenter(1);
    AutomapGetCentreOffset(&x, &y);
    EXPECT_EQ(x, 197);
    EXPECT_EQ(y, hireling ? 144 - 96 : 144) << "640 x 480: the corner goes down to y 96";
  }
  RosterPetsFreeAll();
  // own lives on this test's stack, so the global player pointer must be cleared before the
  // function returns.
  SetPlayerUnit(nullptr);
}

// Each value set here differs from its default, so an option that was not kept would show up as
// its default after the second AutomapInit. The shutdown and init pair stands for leaving the
// program and starting it again.
TEST_F(AutomapOptions, OptionsStartAtTheirDefaultsAndComeBackFromTheRegistry) {
  EXPECT_EQ(AutomapGetFade(), 0u);
  EXPECT_EQ(AutomapGetCenters(), 1u);
  EXPECT_EQ(AutomapGetParty(), 1u);
  EXPECT_EQ(AutomapGetPartyNames(), 1u);
  EXPECT_EQ(AutomapGetLeft(), 1u);
  AutomapSetFade(3);
  AutomapSetCenters(0);
  AutomapSetParty(0);
  AutomapSetPartyNames(0);
  AutomapSetLeft(0);
  AutomapShutdown();
  AutomapInit();
  EXPECT_EQ(AutomapGetFade(), 3u);
  EXPECT_EQ(AutomapGetCenters(), 0u);
  EXPECT_EQ(AutomapGetParty(), 0u);
  EXPECT_EQ(AutomapGetPartyNames(), 0u);
  EXPECT_EQ(AutomapGetLeft(), 0u);
}

// A marker means any colour other than AUTOMAP_NO_COLOUR; which colour it is does not matter here.
// Object classes 59, 60 and 267 have one and 61 has none, so neighbouring class numbers do not
// share the result. A player keeps the marker in mode 17 as well as in mode 1.
TEST_F(AutomapOptions, OnlyPlayersNpcsPetsAndPortalsGetMarkers) {
  struct Case {
    u32 type;
    i32 classId;
    u32 mode;
    bool marked;
  };
  const Case cases[] = {
      {UNIT_OBJECT, 59, 0, true},  {UNIT_OBJECT, 60, 0, true},    {UNIT_OBJECT, 267, 0, true},
      {UNIT_OBJECT, 61, 0, false}, {UNIT_MONSTER, 0, 12, false},  {UNIT_MONSTER, -1, 1, false},
      {UNIT_ITEM, 0, 0, false},    {UNIT_MISSILE, 0, 0, false},   {UNIT_PLAYER, 0, 1, true},
      {UNIT_PLAYER, 0, 17, true},
  };
  Unit own{};
  own.eType = UNIT_PLAYER;
  // The player unit is a separate one, so the units in the loop are judged as somebody else's. The
  // own unit and a null unit are checked after the loop.
  SetPlayerUnit(&own);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " class " << c.classId << " mode " << c.mode);
    Unit u{};
    u.eType = c.type;
    u.dwClassId = c.classId;
    u.dwMode = c.mode;
    EXPECT_EQ(AutomapGetUnitMarkerColor(&u) != AUTOMAP_NO_COLOUR, c.marked);
  }
  EXPECT_NE(AutomapGetUnitMarkerColor(&own), AUTOMAP_NO_COLOUR);
  EXPECT_EQ(AutomapGetUnitMarkerColor(nullptr), AUTOMAP_NO_COLOUR);
  SetPlayerUnit(nullptr);
}

// The town of the sample world drawn full screen through the recording
// renderer, the figure standing in the middle of its first room.
class AutomapDrawWorld : public vqtest::WorldKit {
 protected:
  // The world is opened once for the whole suite, so a test must leave its rooms as it found them.
  static void SetUpTestSuite() { OpenKit(true); }
  static void TearDownTestSuite() { CloseKit(); }
  void SetUp() override {
    PlatLayerSetHeadless(true);
    PlatTestClockEnable(true);
    // The recording renderer is installed under the same video mode that VqGfxInitialize is then
    // asked for, and before that call, so the drawing ends up in the log.
    vqgfxtest::InstallRenderer(VideoMode(1), vqgfxtest::RecordingRenderer());
    vqgfxtest::RecordingReset();
    ASSERT_EQ(VqGfxInitialize(nullptr, nullptr, VideoMode(1), 1), 1u);
    ClientResetSettings();
    ClientGameInit();
    ClientSetStartOptions(nullptr);
    AutomapSetMode(AUTOMAP_MODE_FULL);
    AutomapInit();
  }
  void TearDown() override {
    // The room outlives the fixture, so the figure at the head of its unit list has to be unlinked
    // before m_player is destroyed. m_room is null when a test stopped before it had a room.
    if (m_room) m_room->ptUnitFirst = m_player.ptRoomNext;
    SetPlayerUnit(nullptr);
    AutomapShutdown();
    ClientShutdown();
    VqGfxShutdown();
    vqgfxtest::ClearRenderers();
    PlatTestClockEnable(false);
  }
  GameRoom* m_room = nullptr;
  // The path and the unit are members because the room, the unit and the global player pointer
  // refer to them until TearDown.
  UnitPath m_path{};
  Unit m_player{};
};

// The password line needs a password and either a game name or a server, so "pw" alone stays
// hidden while "pw" with a server is shown. The address appears for game types 6 and 8 and not for
// type 3.
TEST_F(AutomapDrawWorld, TheTextLinesNameTheGameItsPasswordAndAHostsAddress) {
  m_room = vqtest::ClientLoadTownRoom();
  ASSERT_NE(m_room, nullptr);
  StartOptions options{};
  ClientSetStartOptions(&options);
  // The lines are built again at each call, so every question sees the options and the game type
  // as they are at that moment.
  auto has = [this](const std::u16string& part) {
    for (const std::u16string& line : AutomapGetTextLines(m_room))
      if (line.find(part) != std::u16string::npos) return true;
    return false;
  };
  // Widens byte by byte, which is right for plain ASCII text only.
  auto wide = [](const char* t) { return std::u16string(t, t + std::strlen(t)); };
  struct Case {
    const char* game;
    const char* server;
    const char* password;
    u32 type;
    bool name, secret, address;
  };
  const Case cases[] = {
      {"", "", "pw", 0, false, false, false},  // neither a game name nor a server: no password line
      {"duel", "", "pw", 3, true, true, false},
      {"", "10.0.0.1", "pw", 3, false, true, false},
      {"duel", "", "", 6, true, false, true},
      {"duel", "", "", 8, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.game << "/" << c.server << "/" << c.password << " type " << c.type);
    // The options were handed over by pointer before the loop, so writing into them here is enough
    // for the next call to see the new case.
    std::snprintf(options.gameName, sizeof(options.gameName), "%s", c.game);
    std::snprintf(options.serverIp, sizeof(options.serverIp), "%s", c.server);
    std::snprintf(startfields::Password(&options), sizeof(options.moduleText1), "%s", c.password);
    ClientGetSettings().gameType = c.type;
    EXPECT_EQ(has(wide("duel")), c.name);
    EXPECT_EQ(has(wide("pw")), c.secret);
    EXPECT_EQ(has(wide(SockGetLocalAddress())), c.address);
    EXPECT_TRUE(has(wide("v 1.14d"))) << "the version line is always there";
  }
  // The longest password the options hold is shown whole.
  std::snprintf(startfields::Password(&options), sizeof(options.moduleText1), "%s", "abcdefghijklmnopqrstuvwxyz");
  EXPECT_TRUE(has(wide(startfields::Password(&options))));
  ClientGetSettings().gameType = 0;
  // options is a local, so the pointer to it must not stay registered after the test.
  ClientSetStartOptions(nullptr);
}

// The figure goes into the middle of the room and the map is drawn once. The recorded calls are
// then split into map pieces and lines, and the lines are checked as one closed cross.
TEST_F(AutomapDrawWorld, TheTownsCellsAndTheFiguresCrossAreDrawn) {
  m_room = vqtest::ClientLoadTownRoom();
  ASSERT_NE(m_room, nullptr);
  DungeonRect r{};
  DungeonGetRoomGameRect(m_room, &r);
  const i32 gx = (r.nLeft + r.nRight) / 2, gy = (r.nTop + r.nBottom) / 2;
  m_path.hRoom = m_room;
  // Game squares become pixels in the isometric view: gx 110 and gy 100 give x = 10 * 16 = 160 and
  // y = 210 * 8 = 1680.
  m_path.nPixelX = (gx - gy) * 16;
  m_path.nPixelY = (gx + gy) * 8;
  m_player.eType = UNIT_PLAYER;
  m_player.dwMode = 1;
  m_player.hPath = &m_path;
  // The old head is kept as the next unit before the figure replaces it; TearDown relies on this
  // to restore the list.
  m_player.ptRoomNext = m_room->ptUnitFirst;
  m_room->ptUnitFirst = &m_player;
  SetPlayerUnit(&m_player);
  // The layer is chosen first because the revealed cells go into the layer in use.
  AutomapSetLevel(AutomapGetLevelLayer(DungeonGetLevelId(m_room)));
  AutomapRevealRoom(m_room, 1);
  ASSERT_GT(AutomapCountCells(), 0u);
  ViewUpdateOrigin();
  // Drops what was recorded so far, so the log holds the calls of AutomapDraw alone.
  vqgfxtest::RecordingClear();
  AutomapDraw();
  u32 pieces = 0;
  std::vector<std::vector<i32>> lines;
  for (const std::string& line : vqgfxtest::RecordingLog()) {
    if (line.find("MaxiMap") != std::string::npos) ++pieces;
    // rfind with position 0 tests for a prefix, and 9 is the length of "DrawLine " with its space,
    // which leaves the four coordinates at the front.
    if (line.rfind("DrawLine ", 0) == 0) {
      std::istringstream in(line.substr(9));
      std::vector<i32> v(4);
      in >> v[0] >> v[1] >> v[2] >> v[3];
      lines.push_back(v);
    }
  }
  EXPECT_GT(pieces, 0u);
  EXPECT_EQ(pieces, AutomapGetLastDrawnCells());
  // The cross: twelve lines joined end to start, closing on itself, within
  // 8 pixels of its point.
  ASSERT_EQ(lines.size(), 12u);
  for (size_t i = 0; i < lines.size(); ++i) {
    const auto& a = lines[i];
    const auto& b = lines[(i + 1) % lines.size()];
    EXPECT_EQ(a[2], b[0]) << i;
    EXPECT_EQ(a[3], b[1]) << i;
  }
  // The limits start far outside any screen coordinate, so the first line replaces them.
  i32 minX = 1 << 20, maxX = -(1 << 20), minY = 1 << 20, maxY = -(1 << 20);
  for (const auto& l : lines) {
    minX = std::min({minX, l[0], l[2]});
    maxX = std::max({maxX, l[0], l[2]});
    minY = std::min({minY, l[1], l[3]});
    maxY = std::max({maxY, l[1], l[3]});
  }
  EXPECT_EQ(maxX - minX, 16);
  EXPECT_EQ(maxY - minY, 8);
  // The figure's point is the view's centre on a full-screen map that is
  // not moved: the cross lies around the middle of the world view.
  i32 w = 640, h = 480;
  ClientGetScreenSize(&w, &h);
  // For 640 x 480 this expects the cross near (320, 220), with 60 pixels of leeway on each axis.
  EXPECT_NEAR((minX + maxX) / 2, w / 2, 60);
  EXPECT_NEAR((minY + maxY) / 2, (h - 40) / 2, 60);
}

}  // namespace
