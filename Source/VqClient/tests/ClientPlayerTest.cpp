// The client's player unit over a sample town: mode commands, position
// reports and their tolerance, clicks and requests (the local mode first,
// then the message), the unit messages and the moves outside the path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ClientTownRoom.h"
#include "Corbel/Src/BitBuffer.h"
#include "Corbel/Src/ExcelIndex.h"
#include "Platform/PlatTime.h"
#include "Tessel/KBytes.h"
#include "TownSquares.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/DRAW/dLightMap.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Msg.h"
#include "VqClient/GAME/MsgUnits.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/GAME/View.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/SKILLS/Skills.h"
#include "VqClient/UNIT/Player.h"
#include "VqClient/UNIT/UnitMode.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonCoords.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"
#include "WorldKit.h"

namespace {

// Every message the client sends, in order, one vector each. Tests clear it when they want to see
// only what comes next.
std::vector<std::vector<u8>> gSent;
// Stands in for the transport: it copies the bytes, which the sender may reuse, and reports the
// whole length as sent.
u32 Catch(const u8* bytes, u32 length) {
  gSent.emplace_back(bytes, bytes + length);
  return length;
}

// The first byte of a message is its id. The result holds copies, so it stays good after gSent is
// cleared.
std::vector<std::vector<u8>> SentWithId(u8 id) {
  std::vector<std::vector<u8>> out;
  for (const auto& m : gSent)
    if (!m.empty() && m[0] == id) out.push_back(m);
  return out;
}

// Act 0 of seed 7 with its entry room active and a controlled player in the
// middle of that room.
class PlayerWorld : public vqtest::WorldKit {
 protected:
  // Each alias of this fixture below names a suite of its own, so the kit is opened once for each
  // group of tests and its data tables are shared within the group. A test that changes a table
  // row has to put it back.
  static void SetUpTestSuite() { OpenKit(true); }
  static void TearDownTestSuite() { CloseKit(); }
  // The settings and the click state are reset first, and the catching transport is in place
  // before the player is made, so nothing is sent past gSent. The round trip is 0 unless a test
  // sets another.
  void SetUp() override {
    PlatTestClockEnable(true);
    ClientResetSettings();
    ClientGameInit();
    PlayerClickReset();
    ClientSetRoundTripMs(0);
    gSent.clear();
    ClientSetTransportSend(Catch);
    SendResetLastMessage();
    m_room = vqtest::ClientLoadTownRoom();
    ASSERT_NE(m_room, nullptr);
    DungeonRect r{};
    DungeonGetRoomGameRect(m_room, &r);
    m_rect = r;
    m_x = (r.nLeft + r.nRight) / 2;
    m_y = (r.nTop + r.nBottom) / 2;
    m_player = ClientCreatePlayer(1, 0, m_x, m_y, "Hero");
    ASSERT_NE(m_player, nullptr);
    SetPlayerUnit(m_player);
    // The middle of the room may be blocked: the player starts where it stands.
    ClientUnitGetSquare(m_player, &m_x, &m_y);
  }
  // The transport is taken away before the shutdown, so nothing sent while closing reaches gSent.
  void TearDown() override {
    ClientSetTransportSend(nullptr);
    ClientShutdown();
    PlatTestClockEnable(false);
  }
  // Where the player stands now. m_x and m_y keep the square it started on, so comparing the two
  // shows whether it moved.
  i32 X() {
    i32 x, y;
    ClientUnitGetSquare(m_player, &x, &y);
    return x;
  }
  i32 Y() {
    i32 x, y;
    ClientUnitGetSquare(m_player, &x, &y);
    return y;
  }
  // A monster of the server's numbering standing on a square of the room.
  Unit* Monster(u32 id, i32 x, i32 y) {
    // Built by hand instead of by a server message: stats, then a path that places it in the room,
    // then the client's unit table, without which messages naming its id would not find it.
    Unit* m = UnitAlloc(nullptr, UNIT_MONSTER, __FILE__, __LINE__);
    m->eType = UNIT_MONSTER;
    m->dwUnitId = id;
    StatsAllocUnitList(m, 0, nullptr, nullptr, __FILE__, __LINE__);
    PathCreate(nullptr, m_room, x, y, m, 1);
    m->dwFlags |= UNIT_FLAG_SELECTABLE;
    m->dwMode = MONMODE_NEUTRAL;
    EXPECT_EQ(ClientUnitTableInsert(m), 1);
    return m;
  }
  // The window point over a square.
  static void WindowPoint(i32 gx, i32 gy, i32* wx, i32* wy) {
    // The conversion writes into gx and gy, which are copies, so the caller's square is kept. The
    // answer holds only for the view's present origin and must be asked again after the player has
    // moved.
    i32 ox, oy;
    ViewGetOrigin(&ox, &oy);
    DungeonGameToScreenCoords(&gx, &gy);
    *wx = gx - ox;
    *wy = gy - oy;
  }
  // Hands the bytes to the client as if they had just arrived from the server.
  void Dispatch(const std::vector<u8>& m) { DispatchServerMessages(m.data(), static_cast<i32>(m.size())); }
  GameRoom* m_room = nullptr;
  DungeonRect m_rect{};
  Unit* m_player = nullptr;
  i32 m_x = 0, m_y = 0;
};

// ---- modes and reports ----

using ClientUnitMode = PlayerWorld;

// With no round trip, modes 1, 2 and 3 allow 3, 5 and 7 squares. Delay widens that: mode 2 goes
// from 5 to 6 at 180 ms, and mode 1 from 3 to 7 at 500. Kind 1 allows 10 where kind 0 allows 6,
// and kind 2 allows none.
TEST_F(ClientUnitMode, TheControlledUnitsToleranceFollowsItsModeAndTheRoundTrip) {
  struct Case {
    u32 mode;
    i32 roundTrip;
    i32 kind;
    i32 tolerance;
  };
  for (const Case& c : {Case{1, 0, 0, 3}, Case{2, 0, 0, 5}, Case{3, 0, 0, 7}, Case{2, 180, 0, 6}, Case{1, 500, 0, 7},
                        Case{2, 180, 1, 10}, Case{3, 180, 2, 0}}) {
    m_player->dwMode = c.mode;
    ClientSetRoundTripMs(c.roundTrip);
    EXPECT_EQ(ClientUnitReportTolerance(m_player, c.kind), c.tolerance) << c.mode << " " << c.roundTrip;
  }
}

// Walking at a 180 ms round trip allows 6 squares. A report within that is only noted; one beyond
// it is answered with the client's own position instead of moving the unit.
TEST_F(ClientUnitMode, AReportBeyondToleranceMakesTheControlledUnitReportItselfAndStay) {
  m_player->dwMode = PLRMODE_WALK;
  ClientSetRoundTripMs(180);
  // (0, y) is no report: not even the server position changes.
  ClientUnitSetModeFromServer(m_player, 0, m_y + 7, 0, 0, 0);
  i32 sx, sy;
  ClientUnitGetServerPosition(m_player, &sx, &sy);
  EXPECT_EQ(sx, 0);
  EXPECT_EQ(sy, 0);
  EXPECT_TRUE(gSent.empty());
  // Six squares is within 5 + 1.
  ClientUnitSetModeFromServer(m_player, m_x + 6, m_y, 0, 0, 0);
  EXPECT_TRUE(gSent.empty());
  // Seven is not: 0x5F with the client's own square, and the unit stays.
  ClientUnitSetModeFromServer(m_player, m_x + 7, m_y, 0, 0, 0);
  const auto sent = SentWithId(0x5F);
  ASSERT_EQ(sent.size(), 1u);
  // The answer is the id byte followed by x and y, 16 bits each.
  EXPECT_EQ(KLoad16(sent[0].data() + 1), m_x);
  EXPECT_EQ(KLoad16(sent[0].data() + 3), m_y);
  EXPECT_EQ(X(), m_x);
  // The server's position is stored even though the unit did not go there.
  ClientUnitGetServerPosition(m_player, &sx, &sy);
  EXPECT_EQ(sx, m_x + 7);
  // A heading point nearer than the report, within 10 squares: it stays quiet.
  gSent.clear();
  // Cleared so that a second 0x5F could go out. The report is 8 squares off and would call for
  // one; only the heading point, 1 square away, keeps it quiet.
  SendResetLastMessage();
  ClientUnitSetModeFromServer(m_player, m_x + 8, m_y, 0, m_x + 1, m_y);
  EXPECT_TRUE(SentWithId(0x5F).empty());
}

// Both coordinates are near 65535, so the sum of their squares passes 32 bits. A wrapped sum could
// make the far corner look near and carry the unit out of its room.
TEST_F(ClientUnitMode, AReportAtTheFarCornerOfThePlaneKeepsTheUnitInItsRoom) {
  // The squared distance of such a report does not fit 32 bits.
  ClientUnitSetModeFromServer(m_player, 0xFFFF, 0xFFFF, CLIENT_REPORT_TOLERANT, 0xFFFF, 0xFFFE);
  EXPECT_EQ(UnitGetRoom(m_player), m_room);
  EXPECT_EQ(X(), m_x);
  EXPECT_EQ(Y(), m_y);
}

TEST_F(ClientUnitMode, AWalkingMonsterMovesAtSixSquaresOffButNotAtFive) {
  Unit* m = Monster(40, m_x - 6, m_y - 6);
  i32 mx, my;
  // The start square is read back instead of assumed, since both distances below are counted from
  // where the monster really stands.
  ClientUnitGetSquare(m, &mx, &my);
  m->dwMode = 4;
  ClientUnitSetModeFromServer(m, mx + 5, my, 0, 0, 0);
  i32 x, y;
  ClientUnitGetSquare(m, &x, &y);
  EXPECT_EQ(x, mx);
  // One square more than the report above, which left it in place, and now it moves. Only the
  // change is checked, not the square it lands on.
  ClientUnitSetModeFromServer(m, mx + 6, my, 0, 0, 0);
  ClientUnitGetSquare(m, &x, &y);
  EXPECT_NE(x, mx);
}

// The overlay depends on the unit's type, its mode and the stored hit class together; -1 means
// none. A monster in mode 3 gets 81 for 0x21, but none for 0x20, and none in mode 1 with the same
// 0x21.
TEST_F(ClientUnitMode, TheHitClassChoosesTheOverlayOfAHitMode) {
  struct Case {
    u32 type;
    u32 mode;
    u32 hit;
    i32 overlay;
  };
  Unit* m = Monster(41, m_x - 4, m_y);
  for (const Case& c : {Case{UNIT_MONSTER, 3, 0x21, 81}, Case{UNIT_MONSTER, 3, 0x20, -1}, Case{UNIT_MONSTER, 1, 0x21, -1},
                        Case{UNIT_PLAYER, 4, 0x11, 54}, Case{UNIT_PLAYER, 19, 0x92, 113}, Case{UNIT_PLAYER, 4, 0x51, -1},
                        Case{UNIT_PLAYER, 1, 0x11, -1}}) {
    Unit* u = c.type == UNIT_PLAYER ? m_player : m;
    // The class is stored on the unit first; the lookup then takes only the unit and the mode.
    ClientUnitSetHitClass(u, c.hit);
    EXPECT_EQ(ClientUnitHitOverlayFor(u, c.mode), c.overlay) << c.type << " " << c.mode << " " << c.hit;
  }
}

// ---- the player unit ----

using ClientPlayer = PlayerWorld;

// The command is answered with 1, as taken, although the mode does not change: a return of 1 does
// not prove that the player walks.
TEST_F(ClientPlayer, ABlownBackPlayerGivenACommandWithFlag0StaysBlownBack) {
  m_player->dwMode = PLRMODE_KNOCKBACK;
  ClientModeParams p{};
  p.p[0] = m_x + 5;
  p.p[1] = m_y;
  EXPECT_EQ(PlayerClientModeFromMessage(1, m_player, &p, 0), 1);
  EXPECT_EQ(m_player->dwMode, PLRMODE_KNOCKBACK);
}

TEST_F(ClientPlayer, CommandsPlayersDoNotTakeAreRefusedIntoTheNeutralMode) {
  for (u32 command : {3u, 5u, 10u, 17u, 26u, 200u}) {
    // Set anew for each command, so that the neutral mode found afterwards comes from this refusal
    // and not from the one before.
    m_player->dwMode = PLRMODE_TOWNWALK;
    ClientModeParams p{};
    EXPECT_EQ(PlayerClientModeFromMessage(command, m_player, &p, 1), 0) << command;
    EXPECT_EQ(m_player->dwMode, PlayerNeutralMode(m_player)) << command;
  }
}

// The radius is 13 plus the stat, held between 0 and 18: 3 gives 16, 100 would give 113 and is cut
// to 18, and -50 would give -37 and is raised to 0.
TEST_F(ClientPlayer, TheLightRadiusOfStat89StaysWithinTheLightMap) {
  LightRecord* light = ClientUnitGetLight(m_player);
  ASSERT_NE(light, nullptr);
  for (auto [value, radius] : {std::pair{0, 13}, std::pair{3, 16}, std::pair{100, 18}, std::pair{-50, 0}}) {
    // The stat's id sits in the upper 16 bits of the second argument and its parameter in the
    // lower 16, here 0.
    PlayerClientStatCallback(m_player, 89u << 16, value);
    EXPECT_EQ(LightGetRadius(light), radius) << value;
    EXPECT_EQ(ClientUnitGetLightRadius(m_player), static_cast<u32>(radius)) << value;
  }
}

// Compares addresses only and never reads through its argument, so it may be asked about a light
// that has already been freed.
bool LightListed(const LightRecord* light) {
  for (const LightRecord* l = LightGetFirst(); l; l = l->next)
    if (l == light) return true;
  return false;
}

TEST_F(ClientPlayer, EveryPlayerCarriesAWhiteLightOfItsOwnTillItIsFreed) {
  // The fixture's player was made before any unit was controlled.
  Unit* other = ClientCreatePlayer(2, 1, m_x + 2, m_y, "Other");
  ASSERT_NE(other, nullptr);
  struct Case {
    Unit* unit;
    u32 kind;
  };
  // The two lights differ in kind alone: dynamic for the controlled player, plain for the other.
  // Radius, colour and owner follow the same rule for both.
  for (const Case& c : {Case{m_player, LIGHT_KIND_DYNAMIC}, Case{other, LIGHT_KIND_PLAIN}}) {
    const LightRecord* light = ClientUnitGetLight(c.unit);
    ASSERT_NE(light, nullptr) << c.unit->dwUnitId;
    EXPECT_TRUE(LightListed(light)) << c.unit->dwUnitId;
    EXPECT_EQ(light->kind, c.kind) << c.unit->dwUnitId;
    EXPECT_EQ(light->unitType, UNIT_PLAYER);
    EXPECT_EQ(light->unitId, c.unit->dwUnitId);
    EXPECT_EQ(LightGetRadius(light), 13) << c.unit->dwUnitId;
    EXPECT_EQ(ClientUnitGetLightRadius(c.unit), 13u) << c.unit->dwUnitId;
    EXPECT_EQ(std::vector<u8>({light->intensity, light->red, light->green, light->blue}),
              std::vector<u8>({255, 255, 255, 255}))
        << c.unit->dwUnitId;
  }

  // Taken before the removal, because afterwards there is no unit left to ask. From then on it is
  // only compared with the list.
  const LightRecord* otherLight = ClientUnitGetLight(other);
  RemoveClientUnit(2, UNIT_PLAYER);
  EXPECT_FALSE(LightListed(otherLight));
  EXPECT_TRUE(LightListed(ClientUnitGetLight(m_player)));
}

// The value is read as 0xRRGGBB, so 0x102030 gives 0x10, 0x20 and 0x30. Bits above the lower 24
// are ignored: 0x01FF0000 is plain red. Zero would be black and stands for white instead.
TEST_F(ClientPlayer, Stat90ColoursThePlayersLightAndZeroMakesItWhite) {
  LightRecord* light = ClientUnitGetLight(m_player);
  ASSERT_NE(light, nullptr);
  struct Case {
    i32 value;
    u8 red, green, blue;
  };
  for (const Case& c : {Case{0x102030, 0x10, 0x20, 0x30}, Case{0x7F00FF, 0x7F, 0x00, 0xFF}, Case{0, 255, 255, 255},
                        Case{0x01FF0000, 0xFF, 0x00, 0x00}}) {
    PlayerClientStatCallback(m_player, 90u << 16, c.value);
    EXPECT_EQ(std::vector<u8>({light->red, light->green, light->blue}), std::vector<u8>({c.red, c.green, c.blue}))
        << std::hex << c.value;
  }
  EXPECT_EQ(light->intensity, 255);
}

// Looks for a skill that belongs to a class other than the player's class 0, is not open to all
// (0xFF), and is not yet on the player's list.
TEST_F(ClientPlayer, AnItemSkillOfAnotherClassComesOnlyThroughStat97) {
  i32 foreign = -1;
  for (i32 s = 1; s < 400 && foreign < 0; ++s) {
    const SkillsRecord* row = DataTablesGetSkillsRecord(s);
    if (row && row->nCharclass != 0xFF && row->nCharclass != 0 && !SkillsGetSkillByIdAndOwner(m_player, s, -1))
      foreign = s;
  }
  ASSERT_GT(foreign, 0);
  // Stat 107 is tried first, while the skill is still missing. After stat 97 has added it, this
  // check could no longer tell the two apart.
  PlayerClientStatCallback(m_player, (107u << 16) | static_cast<u32>(foreign), 1);
  EXPECT_EQ(SkillsGetSkillByIdAndOwner(m_player, foreign, -1), nullptr);
  PlayerClientStatCallback(m_player, (97u << 16) | static_cast<u32>(foreign), 1);
  EXPECT_NE(SkillsGetSkillByIdAndOwner(m_player, foreign, -1), nullptr);
}

// Modes 0 and 17 must give the same footprint and size, so a player first seen as a corpse lies
// like one that died in view.
TEST_F(ClientPlayer, APlayerMadeDeadLiesAsACorpse) {
  for (u32 mode : {0u, 17u}) {
    Unit* u = UnitAlloc(nullptr, UNIT_PLAYER, __FILE__, __LINE__);
    // Ids 20 and 37, so the second player does not clash with the first, which is still in the
    // unit table.
    u = ClientUnitInit(u, 20 + mode, 0, m_x - 3, m_y - 3, UNIT_PLAYER, 0, static_cast<u8>(mode));
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(PathGetFootprintFlag(static_cast<UnitPath*>(u->hPath)), 0x8000) << mode;
    EXPECT_EQ(PathGetUnitSize(u), 5) << mode;
  }
}

// The same walk is run to its end twice, once with a request waiting and once without. In the
// first case the mode stays at walk when the arrival is flagged, leaving the next step to the
// request.
TEST_F(ClientPlayer, AWalkEndingWithARequestPendingKeepsTheWalkModeForAFrame) {
  ClientModeParams p{};
  p.p[0] = m_x + 2;
  p.p[1] = m_y;
  ASSERT_EQ(PlayerClientModeFromMessage(1, m_player, &p, 0), 1);
  const u32 walk = m_player->dwMode;
  ASSERT_EQ(walk, PlayerWalkMode(m_player));
  PlayerSetPendingInteraction(6, m_player, UNIT_MONSTER, 99);
  // Put to 0 by hand so that the loop below can see the end of the walk raise it.
  UnitGetPlayerData(m_player)->dwInteractPending = 0;
  // The 200 updates only keep a walk that never ends from hanging the test; the checks after the
  // loop catch that case.
  for (i32 i = 0; i < 200 && !UnitGetPlayerData(m_player)->dwInteractPending; ++i) ClientUnitUpdate(m_player);
  EXPECT_EQ(UnitGetPlayerData(m_player)->dwInteractPending, 1u);
  EXPECT_EQ(m_player->dwMode, walk);
  // Without a request the walk ends in the room's neutral mode.
  PlayerClearPendingInteraction(m_player);
  // Back to the starting square, so the second walk has a distance to cover as well.
  p.p[0] = m_x;
  ASSERT_EQ(PlayerClientModeFromMessage(1, m_player, &p, 0), 1);
  for (i32 i = 0; i < 200 && m_player->dwMode == walk; ++i) ClientUnitUpdate(m_player);
  EXPECT_EQ(m_player->dwMode, PlayerNeutralMode(m_player));
}

// ---- clicks ----

using ClientClick = PlayerWorld;

// A press 1 square to the right is stretched to a walk of 3, and one 2 squares to the left with
// the run flag to a run of 5, in the direction of the press.
TEST_F(ClientClick, AShortPressWalksAtLeastTheLeastDistance) {
  struct Case {
    i32 dx;
    u32 flags;
    u8 id;
    i32 reach;
  };
  // Stamina lets the run flag stand.
  StatsSetUnitStat(m_player, 10, 100 << 8, 0);
  for (const Case& c : {Case{1, 0, 0x01, 3}, Case{-2, CLICK_MOD_RUN, 0x03, 5}}) {
    gSent.clear();
    SendResetLastMessage();
    // The click, the last message and the mode are put back between the cases, so the second press
    // is not refused for what the first one left behind.
    PlayerClickFrameReset();
    m_player->dwMode = PlayerNeutralMode(m_player);
    // Read again for each case, since the reach is counted from the square the player stands on at
    // the press.
    const i32 x0 = X(), y0 = Y();
    i32 wx, wy;
    WindowPoint(x0 + c.dx, y0, &wx, &wy);
    PlayerHandleClick(0, wx, wy, c.flags);
    const auto sent = SentWithId(c.id);
    ASSERT_EQ(sent.size(), 1u) << c.dx;
    EXPECT_EQ(KLoad16(sent[0].data() + 1), x0 + (c.dx > 0 ? c.reach : -c.reach)) << c.dx;
    // The request names the path's last step, which may sidestep by one.
    EXPECT_LE(std::abs(KLoad16(sent[0].data() + 3) - y0), 1);
    // The local walk started before the request went out.
    EXPECT_TRUE(m_player->dwMode == PLRMODE_WALK || m_player->dwMode == PLRMODE_TOWNWALK || m_player->dwMode == PLRMODE_RUN);
  }
}

// 0 is the player's own square; 256 and -300 lie beyond the limit on either side.
TEST_F(ClientClick, AClickOnTheOwnSquareOrBeyond255SquaresDoesNothing) {
  for (i32 dx : {0, 256, -300}) {
    PlayerClickFrameReset();
    i32 wx, wy;
    WindowPoint(m_x + dx, m_y, &wx, &wy);
    PlayerHandleClick(0, wx, wy, 0);
  }
  EXPECT_TRUE(SentWithId(0x01).empty());
  EXPECT_EQ(m_player->dwMode, PlayerNeutralMode(m_player));
}

// The first press sends one walk. Over 14 frames at one in seven, holding adds two at most, so two
// or three walks are accepted in all.
TEST_F(ClientClick, AHeldWalkIsTakenAtMostOnceEverySevenFrames) {
  i32 wx, wy;
  WindowPoint(m_x + 8, m_y, &wx, &wy);
  PlayerHandleClick(0, wx, wy, 0);
  ASSERT_EQ(SentWithId(0x01).size(), 1u);
  for (i32 f = 0; f < 14; ++f) {
    ClientGameFrame();
    // The frame and the last message are cleared each time, so only the seven-frame rule is left
    // to hold a walk back.
    PlayerClickFrameReset();
    SendResetLastMessage();
    // The point is worked out again from the present square, since both the player and the view
    // move during the walk.
    WindowPoint(X() + 8, Y(), &wx, &wy);
    PlayerHandleClick(1, wx, wy, 0);
  }
  const size_t walks = SentWithId(0x01).size();
  EXPECT_GE(walks, 2u);
  EXPECT_LE(walks, 3u);
  // One click a frame: a second one in the same frame is refused.
  const size_t before = gSent.size();
  PlayerClickFrameReset();
  PlayerHandleClick(0, wx, wy, 0);
  PlayerHandleClick(0, wx + 40, wy, 0);
  // At most one message more, not exactly one, because the first of the two clicks may be refused
  // as well.
  EXPECT_LE(gSent.size(), before + 1);
}

// ---- skills the server will start ----

using ClientSkillUsable = PlayerWorld;

// The kit's skills by row: Attack (no town flag) and Srv Town (the town
// flag, a cast at a point).
constexpr i32 kAttack = 0;

// The usable check passes in a town, so a caller may not take its OK as leave to start. The
// refusal comes when the click tries to use the skill, before any mode is set or message sent.
TEST_F(ClientSkillUsable, TheTownRefusesAtTheStartNotInTheUsableCheck) {
  Skill* attack = SkillsGetSkillByIdAndOwner(m_player, kAttack, -1);
  ASSERT_NE(attack, nullptr);
  SkillsSetLevel(m_player, kAttack, 1, 0, 0, 0);
  EXPECT_EQ(ClientSkillCheckUsable(m_player, attack), SKILL_USE_OK) << "the rules know no towns";
  // The basic attack standing still in the town: no request, the player stands.
  m_player->dwMode = PlayerNeutralMode(m_player);
  i32 wx, wy;
  WindowPoint(m_x + 3, m_y, &wx, &wy);
  PlayerHandleClick(0, wx, wy, CLICK_MOD_STAND_STILL);
  EXPECT_TRUE(SentWithId(0x05).empty());
  // No walk takes the place of the refused attack either.
  EXPECT_TRUE(SentWithId(0x01).empty());
  EXPECT_EQ(m_player->dwMode, PlayerNeutralMode(m_player));
  EXPECT_EQ(UnitGetUsedSkill(m_player), nullptr);
}

// The click must do both halves: set the used skill and its mode locally, and send one request.
// Either alone would leave client and server apart.
TEST_F(ClientSkillUsable, ATownSkillClickStartsItsModeAndSendsTheRequest) {
  const i32 town = ExcelIndexGetIndexFromStr(sgtDataTables.pSkillsIndex, "Srv Town", 0);
  // Row 0 is Attack, so an index above 0 shows that the name was found as a skill of its own.
  ASSERT_GT(town, 0);
  SkillsSetLevel(m_player, town, 1, 0, 0, 0);
  SkillsSetRightSkill(m_player, town, -1);
  m_player->dwMode = PlayerNeutralMode(m_player);
  i32 wx, wy;
  WindowPoint(m_x + 3, m_y, &wx, &wy);
  PlayerHandleClick(3, wx, wy, 0);
  EXPECT_EQ(SentWithId(0x0C).size(), 1u) << "the right skill at the point";
  ASSERT_NE(UnitGetUsedSkill(m_player), nullptr);
  EXPECT_EQ(SkillsGetSkillId(UnitGetUsedSkill(m_player)), town);
  EXPECT_EQ(static_cast<i32>(m_player->dwMode), SkillsGetSkillMode(m_player, UnitGetUsedSkill(m_player)));
  // A second press while the mode runs sends nothing.
  gSent.clear();
  SendResetLastMessage();
  // With the frame and the last message cleared, the running mode is the only thing left that can
  // refuse the second press.
  PlayerClickFrameReset();
  PlayerHandleClick(5, wx, wy, 0);
  PlayerHandleClick(3, wx, wy, 0);
  EXPECT_TRUE(SentWithId(0x0C).empty());
}

// ---- requests ----

using ClientRequest = PlayerWorld;

// The local start comes before the message, so when it fails nothing is sent. The older pending
// interaction is dropped too, and the player will not act on it later.
TEST_F(ClientRequest, ARefusedLocalStartSendsNothingAndDropsThePending) {
  PlayerSetPendingInteraction(6, m_player, UNIT_MONSTER, 5);
  // Walking to a unit the client does not know fails locally.
  ClientRequestAction(2, m_player, UNIT_MONSTER, 12345);
  EXPECT_TRUE(gSent.empty());
  EXPECT_EQ(UnitGetPlayerData(m_player)->dwInteractKind, 0u);
  EXPECT_EQ(UnitGetPlayerData(m_player)->dwInteractPending, 0u);
}

TEST_F(ClientRequest, NoWalkToAPointIsRequestedWhileAnInteractionPends) {
  PlayerSetPendingInteraction(19, m_player, UNIT_OBJECT, 5);
  // Walk and run to a point are both held back, and the mode stays neutral, so the local half does
  // not start either.
  for (u32 action : {1u, 3u}) ClientRequestAction(action, m_player, m_x + 4, m_y);
  EXPECT_TRUE(gSent.empty());
  EXPECT_EQ(m_player->dwMode, PlayerNeutralMode(m_player));
  PlayerClearPendingInteraction(m_player);
  // The same request goes through once the interaction is cleared, which shows that nothing else
  // was holding it.
  ClientRequestAction(1, m_player, m_x + 4, m_y);
  EXPECT_EQ(SentWithId(0x01).size(), 1u);
}

// A target in range gets the skill at once (0x06) and the request is done. One out of range gets
// an approach (0x02), and the request stays pending for the arrival.
TEST_F(ClientRequest, AServerFunction19SkillIsUsedOnArrivalWithinItsRangeAndApproachedBeyondIt) {
  Skill* left = UnitGetLeftSkill(m_player);
  ASSERT_NE(left, nullptr);
  SkillsRecord* row = DataTablesGetSkillsRecord(SkillsGetSkillId(left));
  ASSERT_NE(row, nullptr);
  // The row belongs to the table all the tests share; it is changed in place and written back from
  // this copy at the end.
  const SkillsRecord saved = *row;
  row->nSrvdofunc = 19;
  row->abFlags[1] |= 1;  // InTown: usable in the town the test stands in
  // Asked after the row is changed, so it is the range the code under test will work with.
  const i32 range = PlayerSkillRange(m_player, left);
  struct Case {
    u32 id;
    i32 dx;
    u8 sent;
    bool pends;
  };
  // At least 1, so the target does not stand on the player's own square when the range is 0; range
  // + 4 is surely out of reach.
  for (const Case& c : {Case{95, std::max(range, 1), 0x06, false}, Case{96, range + 4, 0x02, true}}) {
    Unit* target = Monster(c.id, m_x + c.dx, m_y);
    // Makes sure the monster really stands on the intended side of the range, since the distance
    // is measured by the game and not taken from dx.
    ASSERT_EQ(UnitGetDistance(m_player, target) <= range, !c.pends) << "range " << range << " dx " << c.dx;
    gSent.clear();
    SendResetLastMessage();
    m_player->dwMode = PlayerNeutralMode(m_player);
    PlayerSetPendingInteraction(6, m_player, UNIT_MONSTER, c.id);
    ClientUpdatePlayerMode();
    ASSERT_FALSE(gSent.empty()) << c.dx;
    // The first message decides, as others may follow it in the same update.
    EXPECT_EQ(gSent[0][0], c.sent) << c.dx;
    EXPECT_EQ(UnitGetPlayerData(m_player)->dwInteractPending != 0, c.pends) << c.dx;
    PlayerClearPendingInteraction(m_player);
    // The first target leaves before the second comes, so it can neither block the way nor be
    // picked instead.
    RemoveClientUnit(c.id, UNIT_MONSTER);
  }
  *row = saved;
}

// 150 ms after the first request the second is dropped. Another 60 ms make 210, past the limit,
// and the third goes out. The last message is cleared each time, so only the clock can hold one
// back.
TEST_F(ClientRequest, AMonsterAskedTwiceWithin200MsHearsOnce) {
  Monster(50, m_x + 1, m_y + 1);
  ClientUnitInteract(UNIT_MONSTER, 50);
  SendResetLastMessage();
  PlatTestClockAdvanceTo(PlatTestClockNow() + 150);
  ClientUnitInteract(UNIT_MONSTER, 50);
  EXPECT_EQ(SentWithId(0x13).size(), 1u);
  SendResetLastMessage();
  PlatTestClockAdvanceTo(PlatTestClockNow() + 60);
  ClientUnitInteract(UNIT_MONSTER, 50);
  EXPECT_EQ(SentWithId(0x13).size(), 2u);
}

// ---- unit messages ----

using ClientUnitMsg = PlayerWorld;

// Builds a vitals message bit by bit. Id 0x18 takes 8 + 45 + 14 + 32 + 16 = 115 bits, hence 15
// bytes; any other id leaves out the two 7-bit fields and takes 101 bits, hence 13. The fields
// must be written in this order, as nothing marks where one begins.
std::vector<u8> Vitals(u8 id, u32 life, i32 x, i32 y) {
  const u32 size = id == 0x18 ? 15 : 13;
  std::vector<u8> m(size, 0);
  BitBuffer b;
  BitBufferInit(&b, m.data(), static_cast<i32>(size));
  BitBufferWrite(&b, id, 8);
  BitBufferWrite(&b, life, 15);
  BitBufferWrite(&b, 10, 15);
  BitBufferWrite(&b, 20, 15);
  if (id == 0x18) {
    BitBufferWrite(&b, 1, 7);
    BitBufferWrite(&b, 2, 7);
  }
  BitBufferWrite(&b, static_cast<u32>(x), 16);
  BitBufferWrite(&b, static_cast<u32>(y), 16);
  BitBufferWrite(&b, 0, 8);
  BitBufferWrite(&b, 0, 8);
  return m;
}

// Life 0 leaves a dead player dead, while 1 or more puts it on its feet in the town's neutral
// mode, whichever of the two messages brings it.
TEST_F(ClientUnitMsg, VitalsRaiseADeadPlayerOnlyWithLife) {
  struct Case {
    u8 id;
    u32 life;
    u32 mode;
  };
  for (const Case& c : {Case{0x18, 0, PLRMODE_DEAD}, Case{0x95, 1, PLRMODE_TOWNNEUTRAL}, Case{0x18, 3, PLRMODE_TOWNNEUTRAL}}) {
    m_player->dwMode = PLRMODE_DEAD;
    Dispatch(Vitals(c.id, c.life, m_x, m_y));
    EXPECT_EQ(m_player->dwMode, c.mode) << static_cast<int>(c.id) << " " << c.life;
    // The other values are taken in every case, dead or not. The 20 written by Vitals is stored as
    // 20 << 8, since this stat is kept in 256ths.
    EXPECT_EQ(StatsGetUnitStat(m_player, 10, 0), 20 << 8);
  }
}

// Unlike a signed byte, 0x80 counts as +128 and not -128. From 0x81 on 256 is taken off: 129
// becomes -127, and 255 becomes -1.
TEST(ClientUnitMsgDelta, TheHeadingDeltaByteCountsUpTo128AndDownFrom127) {
  const struct {
    u32 byte;
    i32 delta;
  } cases[] = {{0x00, 0}, {0x01, 1}, {0x7F, 127}, {0x80, 128}, {0x81, -127}, {0xFE, -2}, {0xFF, -1}};
  for (const auto& c : cases) EXPECT_EQ(ClientSignedDelta(c.byte), c.delta) << c.byte;
}

// The server's removal of a monster leaves the controlled player's own
// hireling, and only that one.
TEST_F(ClientUnitMsg, ARemovalKeepsOnlyTheControlledPlayersOwnHireling) {
  Monster(70, m_x - 3, m_y);
  Monster(71, m_x + 3, m_y);
  Monster(72, m_x, m_y + 3);
  // The two hirelings differ only in their owner, and 72 is no hireling at all, so each condition
  // for keeping a unit is tried alone.
  RosterPetsAdd(70, m_player->dwUnitId, ROSTER_PET_HIRELING, 0);
  RosterPetsAdd(71, m_player->dwUnitId + 1, ROSTER_PET_HIRELING, 0);
  for (u8 id : {70, 71, 72}) Dispatch({0x0A, UNIT_MONSTER, id, 0, 0, 0});
  EXPECT_NE(FindClientUnit(70, UNIT_MONSTER), nullptr);
  EXPECT_EQ(FindClientUnit(71, UNIT_MONSTER), nullptr) << "another player's hireling";
  EXPECT_EQ(FindClientUnit(72, UNIT_MONSTER), nullptr);
  RosterPetsFreeAll();
}

TEST_F(ClientUnitMsg, PositionListsAreCheckedAndSkipUnknownUnits) {
  Unit* a = Monster(60, m_x - 5, m_y - 5);
  Unit* b = Monster(61, m_x - 5, m_y + 5);
  auto list = [&](u8 count, std::vector<std::pair<u32, i32>> units, u32 lengthFix) {
    // A header of 4 bytes (id, 16-bit length, count), then 9 for each unit: type, 32-bit id, and x
    // and y in 16 bits each.
    std::vector<u8> m(4 + 9 * units.size(), 0);
    m[0] = 0x16;
    KStore16(m.data() + 1, static_cast<u16>(m.size() + lengthFix));
    m[3] = count;
    for (size_t i = 0; i < units.size(); ++i) {
      u8* r = m.data() + 4 + 9 * i;
      r[0] = UNIT_MONSTER;
      KStore32(r + 1, units[i].first);
      KStore16(r + 5, static_cast<u16>(m_x + units[i].second));
      KStore16(r + 7, static_cast<u16>(m_y));
    }
    return m;
  };
  // A count that disagrees with the length, or 0, is dropped.
  Dispatch(list(1, {{60, 1}, {61, 2}}, 0));
  // The first list says one unit but is 22 bytes long, where one unit would make 13. Neither list
  // may be applied even in part, so the server position of 60 still reads 0.
  Dispatch(list(0, {}, 0));
  i32 sx, sy;
  ClientUnitGetServerPosition(a, &sx, &sy);
  EXPECT_EQ(sx, 0);
  // Three records, the middle one unknown.
  Dispatch(list(3, {{60, 1}, {999, 2}, {61, 3}}, 0));
  ClientUnitGetServerPosition(a, &sx, &sy);
  EXPECT_EQ(sx, m_x + 1);
  ClientUnitGetServerPosition(b, &sx, &sy);
  // The unknown unit's 9 bytes must be stepped over. If reading stopped there or went on from the
  // wrong place, 61 would not get its own position.
  EXPECT_EQ(sx, m_x + 3);
}

// The stat counts the messages themselves: the same one sent three times, without a new target,
// still reads 1, 2 and 3.
TEST_F(ClientUnitMsg, EachMonsterWalkMessageRaisesStat328) {
  Unit* m = Monster(70, m_x - 4, m_y - 4);
  std::vector<u8> msg(10, 0);
  msg[0] = 0x6D;
  KStore32(msg.data() + 1, 70);
  KStore16(msg.data() + 5, static_cast<u16>(m_x - 4));
  KStore16(msg.data() + 7, static_cast<u16>(m_y - 4));
  msg[9] = 1;
  for (i32 i = 1; i <= 3; ++i) {
    Dispatch(msg);
    // Dispatching leaves the message in the unit's queue; its effect shows only after the replay.
    UnitMessageQueueReplay(m);
    EXPECT_EQ(StatsGetUnitBaseStat(m, 328, 0), i);
  }
}

// A monster's path type comes from the server's mode messages: one the paths
// do not know, or a skill's target id in its place, leaves the type as it was.
TEST_F(ClientUnitMsg, APathTypeThePathsDoNotKnowLeavesTheMonstersType) {
  Unit* m = Monster(72, m_x - 4, m_y - 4);
  const i32 before = PathGetType(static_cast<UnitPath*>(m->hPath));
  std::vector<u8> walk(16, 0);
  walk[0] = 0x67;
  KStore32(walk.data() + 1, 72);
  walk[5] = MONMODE_WALK;
  KStore16(walk.data() + 6, static_cast<u16>(m_x));
  KStore16(walk.data() + 8, static_cast<u16>(m_y));
  // The path type's byte in the walk message, here a number the paths do not know.
  walk[12] = 200;
  std::vector<u8> skill(16, 0);
  skill[0] = 0x4C;
  skill[1] = UNIT_MONSTER;
  KStore32(skill.data() + 2, 72);
  skill[9] = UNIT_PLAYER;
  // The low byte comes first, so the id's third byte, 1, falls on byte 12, where the walk message
  // keeps its path type. Reading it as a type would change the monster's path.
  KStore32(skill.data() + 10, 0x10000);
  for (const std::vector<u8>& msg : {walk, skill}) {
    Dispatch(msg);
    UnitMessageQueueReplay(m);
    EXPECT_EQ(PathGetType(static_cast<UnitPath*>(m->hPath)), before) << static_cast<int>(msg[0]);
  }
}

// An object class the objects table lacks, in either appearance message,
// makes nothing.
TEST_F(ClientUnitMsg, ObjectsOfClassesTheTableLacksAreNotMade) {
  // Classes count from 0, so the count itself is the first class the table lacks.
  const u32 count = static_cast<u32>(DataTablesGetObjectsCount());
  std::vector<u8> appear(14, 0);
  appear[0] = 0x51;
  appear[1] = UNIT_OBJECT;
  KStore32(appear.data() + 2, 90);
  KStore16(appear.data() + 6, static_cast<u16>(count));
  KStore16(appear.data() + 8, static_cast<u16>(m_x + 2));
  KStore16(appear.data() + 10, static_cast<u16>(m_y));
  Dispatch(appear);
  EXPECT_EQ(FindClientUnit(90, UNIT_OBJECT), nullptr);
  // This message has a single byte for the class, so the missing class can be named in it only
  // while the count is below 256.
  if (count < 256) {
    std::vector<u8> unit = {0x09, UNIT_OBJECT, 91, 0, 0, 0, static_cast<u8>(count), 0, 0, 0, 0};
    KStore16(unit.data() + 7, static_cast<u16>(m_x + 2));
    KStore16(unit.data() + 9, static_cast<u16>(m_y));
    Dispatch(unit);
    EXPECT_EQ(FindClientUnit(91, UNIT_OBJECT), nullptr);
  }
}

// Three messages fail for three reasons: a stated length (byte 12) that differs from the 13 bytes
// sent, a class of 0xFFFF, and a list of modifiers that runs to the end of the message without
// closing.
TEST_F(ClientUnitMsg, MonsterCreationsThatFailTheirChecksMakeNothing) {
  struct Case {
    std::vector<u8> bytes;
  };
  std::vector<u8> shortOne(13, 0);
  shortOne[0] = 0xAC;
  shortOne[12] = 12;
  std::vector<u8> badClass(14, 0);
  badClass[0] = 0xAC;
  KStore16(badClass.data() + 5, 0xFFFF);
  badClass[12] = 14;
  // Nine modifiers without their end.
  std::vector<u8> manyMods(30, 0xFF);
  manyMods[0] = 0xAC;
  KStore32(manyMods.data() + 1, 80);
  KStore16(manyMods.data() + 5, 1);
  KStore16(manyMods.data() + 7, static_cast<u16>(m_x));
  KStore16(manyMods.data() + 9, static_cast<u16>(m_y));
  manyMods[12] = 30;
  manyMods[13] = 0x20;  // mode 0, no components, extra data
  for (const auto& m : {shortOne, badClass, manyMods}) Dispatch(m);
  EXPECT_EQ(FindClientUnit(80, UNIT_MONSTER), nullptr);
  // The first two messages leave their id bytes at 0, so a monster wrongly made from them would be
  // found under id 0.
  EXPECT_EQ(FindClientUnit(0, UNIT_MONSTER), nullptr);
}

// ---- positions ----

using ClientSync = PlayerWorld;

TEST_F(ClientSync, ADeadMonsterDoesNotMoveAndATeleportOntoAUnitLandsBeside) {
  Unit* m = Monster(90, m_x - 5, m_y);
  i32 mx, my;
  ClientUnitGetSquare(m, &mx, &my);
  m->dwMode = MONMODE_DEAD;
  // A dead monster's position is not changed, even by a direct call with a square two further off.
  ClientUnitSetPosition(m, m_x - 7, m_y, 0);
  i32 x, y;
  ClientUnitGetSquare(m, &x, &y);
  EXPECT_EQ(x, mx);
  // The controlled player sent onto a blocked square lands on a free one
  // near it.
  i32 bx = 0, by = 0;
  // Searches for a square where the player's own pattern is blocked but fits two squares to the
  // right, so there is surely a free place close by. bx doubles as the found flag and ends both
  // loops.
  for (i32 yy = m_rect.nTop + 1; yy < m_rect.nBottom - 1 && !bx; ++yy)
    for (i32 xx = m_rect.nLeft + 1; xx < m_rect.nRight - 1 && !bx; ++xx)
      if (CollisionTestUnitSquares(m_room, xx, yy, PathGetUnitPattern(m_player), 0x1C09) &&
          !CollisionTestUnitSquares(m_room, xx + 2, yy, PathGetUnitPattern(m_player), 0x1C09)) {
        bx = xx;
        by = yy;
      }
  ASSERT_NE(bx, 0) << "the sample room holds no blocked square";
  ClientUnitSetPosition(m_player, bx, by, 0);
  ClientUnitGetSquare(m_player, &x, &y);
  EXPECT_FALSE(x == bx && y == by);
  // Landing beside is not enough: the new square has to be within 6 steps, counted along x and y
  // together.
  EXPECT_LE(std::abs(x - bx) + std::abs(y - by), 6);
}

// Going from 0 to 2 adds one to the room's count and going back takes it off again, so repeated
// changes do not make it drift. Going to 1 does not count.
TEST_F(ClientSync, AnAlignmentChangeCountsTheRoomsPlayerSide) {
  Unit* m = Monster(91, m_x - 3, m_y);
  const i32 before = DungeonGetRoomPlayerUnits(m_room);
  ClientUnitSetAlignment(m, 0, 2);
  EXPECT_EQ(DungeonGetRoomPlayerUnits(m_room), before + 1);
  ClientUnitSetAlignment(m, 2, 0);
  EXPECT_EQ(DungeonGetRoomPlayerUnits(m_room), before);
  ClientUnitSetAlignment(m, 0, 1);
  EXPECT_EQ(DungeonGetRoomPlayerUnits(m_room), before);
}

// The player is given a walking mode but no path, so a change of mode or square could come only
// from the sync call.
TEST_F(ClientSync, WithoutAnInProcessGameTheFollowChangesNothing) {
  m_player->dwMode = PLRMODE_TOWNWALK;
  ClientUnitSyncWithServer(m_player);
  EXPECT_EQ(m_player->dwMode, PLRMODE_TOWNWALK);
  EXPECT_EQ(X(), m_x);
}

}  // namespace
