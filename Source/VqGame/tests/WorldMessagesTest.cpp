// The client's remaining requests about its world and its own state, and
// the trade and party rows' first checks: lengths, ranges and what each
// changes.
#include <gtest/gtest.h>

#include "PartyKit.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqGame/Ai/AiGeneral.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/QuestRecord/QuestRecord.h"
#include "VqGame/GAME/Arena.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/PLAYER/PlrMsg.h"
#include "VqGame/UNIT/PlayerList.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

// Feeds raw message bytes to PlrMsgDispatch for a player, Ann, with Bob as the second player, and
// checks the result code and what changed. In these cases 3 answers a wrong length or a request
// that isn't allowed, 2 mostly a value out of range, and 1 a well-formed request that can't be
// met. Since one code covers several causes, many tests also check a flag, an event or a stat. The
// last test calls the travel and waypoint functions directly.
class WorldMessages : public srvtest::PartyKit {
 protected:
  void SetUp() override {
    PartyKit::SetUp();
    ann = Add("Ann");
    bob = Add("Bob");
    ASSERT_TRUE(ann && bob);
  }
  // The length handed over is the vector's own size, so the bytes a test lists also decide the
  // length being checked.
  i32 Send(Unit* p, std::vector<u8> m) { return PlrMsgDispatch(m_game, p, m.data(), static_cast<i32>(m.size())); }
  // Nine bytes: the id, then two 32-bit values, lowest byte first. 0xDEAD goes out as AD DE 00 00.
  static std::vector<u8> WithId(u8 id, u32 a, u32 b) {
    return {id, u8(a), u8(a >> 8), u8(a >> 16), u8(a >> 24), u8(b), u8(b >> 8), u8(b >> 16), u8(b >> 24)};
  }
  Unit* ann = nullptr;
  Unit* bob = nullptr;
};

struct LengthCase {
  std::vector<u8> bytes;
};

TEST_F(WorldMessages, MessagesOfAnotherLengthAreRefused) {
  // Lengths miss on both sides: 0x48 and 0x58 are one byte too long, while 0x49 and 0x4D are one
  // too short. The tests below send them at 1, 3, 9 and 3 bytes.
  const LengthCase cases[] = {
      {{0x3D, 1, 0, 0}}, {{0x44, 0, 0, 0, 0}}, {{0x48, 0}}, {{0x49, 1, 0, 0, 0, 0, 0, 0}},
      {{0x4B, 0, 0, 0, 0}}, {{0x4D, 1}}, {{0x58, 1, 0, 0}}, {{0x4F, 2, 0, 0}}, {{0x50, 0, 0, 0, 0}},
  };
  for (const LengthCase& k : cases) EXPECT_EQ(Send(ann, k.bytes), 3) << int(k.bytes[0]);
}

TEST_F(WorldMessages, AWaypointSoonAfterARelationChangeIsRefusedWithEvent19) {
  PlayerListJoin(m_game, ann);
  PlayerListSetValue(ann, bob, 1);
  // At exactly 5000 the pause still holds. The second advance brings the total to 10001, which is
  // past it.
  SrvTestClockAdvance(5000);
  EXPECT_EQ(Send(ann, WithId(0x49, 0xDEAD, 0)), 1);
  EXPECT_EQ(ann->wPendingEvent, 19);
  // Both sends return 1, so only the event tells them apart; it must be cleared or the old 19
  // would still be there.
  ann->wPendingEvent = 0;
  SrvTestClockAdvance(5001);
  // Past the pause the waypoint itself is looked at: there is none.
  EXPECT_EQ(Send(ann, WithId(0x49, 0xDEAD, 0)), 1);
  EXPECT_EQ(ann->wPendingEvent, 0);
}

TEST_F(WorldMessages, AUnitIsSentAgainOnlyForThePlayerHimselfAmongPlayers) {
  EXPECT_EQ(Send(ann, WithId(0x4B, UNIT_PLAYER, bob->dwUnitId)), 3);
  EXPECT_EQ(Send(ann, WithId(0x4B, 6, 1)), 2);
  // Taken off first, so that finding it set afterwards proves the request did it.
  ann->dwFlagsEx &= ~0x10000u;
  EXPECT_EQ(Send(ann, WithId(0x4B, UNIT_PLAYER, ann->dwUnitId)), 0);
  EXPECT_TRUE(ann->dwFlagsEx & 0x10000);
  EXPECT_EQ(Send(ann, WithId(0x4B, UNIT_MONSTER, 0xDEAD)), 1);
}

TEST_F(WorldMessages, QuestFlagsUpToFortyOneAreSet) {
  EXPECT_EQ(Send(ann, {0x58, 41, 0}), 0);
  // 41 is the last quest number taken, and its flag 12 is the one set; 42 is already out of range.
  EXPECT_TRUE(QUESTRECORDGetQuestState(PlayerGetQuestFlags(m_game, ann), 41, 12));
  EXPECT_EQ(Send(ann, {0x58, 42, 0}), 2);
}

TEST_F(WorldMessages, AVideoEndReleasesOnlyAHeldPlayer) {
  EXPECT_EQ(Send(ann, {0x48}), 2);
  UnitGetPlayerData(ann)->nBusy = 1;
  EXPECT_EQ(Send(ann, {0x48}), 0);
  EXPECT_EQ(UnitGetPlayerData(ann)->nBusy, 0);
}

TEST_F(WorldMessages, AGreetingNamesAMonsterClassOfTheTable) {
  // The class is two bytes, lowest first: FF FF is 65535, beyond the table, and 01 00 is class 1.
  EXPECT_EQ(Send(ann, {0x4D, 0xFF, 0xFF}), 2);
  EXPECT_EQ(Send(ann, {0x4D, 1, 0}), 0);
}

TEST_F(WorldMessages, WorkingAnObjectWithAnItemTakesKindsTwoAndThree) {
  Unit* object = New(UNIT_OBJECT, 0);
  ASSERT_NE(object, nullptr);
  // Builds the 17 bytes of 0x44 with the object's id at 5 to 8 and the kind at 13; the rest stays
  // zero.
  auto m = [&](u16 kind) {
    std::vector<u8> v(17, 0);
    v[0] = 0x44;
    const u32 id = object->dwUnitId;
    v[5] = u8(id), v[6] = u8(id >> 8), v[7] = u8(id >> 16), v[8] = u8(id >> 24);
    v[13] = u8(kind);
    return v;
  };
  EXPECT_EQ(Send(ann, m(4)), 2);
  EXPECT_EQ(Send(ann, m(3)), 1);  // nothing on the cursor
  EXPECT_EQ(Send(ann, m(2)), 0);
}

TEST_F(WorldMessages, APartyLockedGameRefusesThePartyScreen) {
  m_game->pArena->dwFlags |= ARENA_FLAG_PARTY_LOCKED;
  const u32 id = bob->dwUnitId;
  EXPECT_EQ(Send(ann, {0x5D, 6, 0, u8(id), u8(id >> 8), u8(id >> 16), u8(id >> 24)}), 3);
  EXPECT_EQ(Send(ann, {0x5E, 6, u8(id), u8(id >> 8), u8(id >> 16), u8(id >> 24)}), 3);
  // Neither refused request may have changed the party state between the two.
  EXPECT_EQ(PlayerListGetPartyState(ann, bob), 0u);
}

TEST_F(WorldMessages, GoldIsNotDroppedWhileTrading) {
  // 300 covers the 100 asked for, so the refusal comes from the interaction with Bob and not from
  // a lack of gold.
  StatsSetUnitStat(ann, STATS_GOLD, 300, 0);
  SUnitSetInteractTarget(ann, UNIT_PLAYER, bob->dwUnitId);
  EXPECT_EQ(Send(ann, WithId(0x50, ann->dwUnitId, 100)), 3);
  EXPECT_EQ(Gold(ann), 300);
}

TEST_F(WorldMessages, MercenaryCommandsAndTalkStopsNeedTheirUnits) {
  Unit* monster = New(UNIT_MONSTER, MonsterClass(), SUNIT_CREATE_PLACE, 1, 0, true);
  ASSERT_NE(monster, nullptr);
  // Makes 13 bytes from an id and three values. 0x59 needs 17, so its cases below are widened with
  // four zero bytes.
  auto three = [](u8 id, u32 a, u32 b, u32 c) {
    std::vector<u8> m = WithId(id, a, b);
    for (i32 i = 0; i < 4; ++i) m.push_back(u8(c >> (8 * i)));
    return m;
  };
  struct Case {
    const char* what;
    std::vector<u8> bytes;
    i32 result;
  };
  const u32 x = static_cast<u32>(UnitGetX(ann)), y = static_cast<u32>(UnitGetY(ann));
  // The two 0x47 cases differ only in distance: 51 squares away gives 1, while Ann's own square
  // gives 0 although the monster is not her mercenary.
  const Case cases[] = {
      {"a monster that is no mercenary of his", three(0x46, monster->dwUnitId, ann->dwUnitId, UNIT_PLAYER), 1},
      {"a target type of 6", three(0x46, monster->dwUnitId, 1, 6), 2},
      {"a point 51 squares away", three(0x47, monster->dwUnitId, x + 51, y), 1},
      {"a near point for no mercenary", three(0x47, monster->dwUnitId, x, y), 0},
      {"a stop for type 6", [&] { auto m = three(0x59, 6, 1, 0); m.resize(17); return m; }(), 2},
      {"a stop for a unit that is not there",
       [&] { auto m = three(0x59, UNIT_MONSTER, 0xDEAD, 0); m.resize(17); return m; }(), 1},
  };
  for (const Case& k : cases) EXPECT_EQ(Send(ann, k.bytes), k.result) << k.what;

  // A town vendor stops: its AI takes the talk and the two values.
  Unit* vendor = New(UNIT_MONSTER, 148, SUNIT_CREATE_PLACE, 1, 0, true);
  ASSERT_NE(vendor, nullptr);
  std::vector<u8> stop = three(0x59, UNIT_MONSTER, vendor->dwUnitId, 77);
  // The fourth value, 5, fills bytes 13 to 16. The 77 before it ends up in AI value 2 and the 5 in
  // value 3.
  for (u8 b : {u8(5), u8(0), u8(0), u8(0)}) stop.push_back(b);
  ASSERT_EQ(Send(ann, stop), 0);
  EXPECT_EQ(AiGeneralGetValue(vendor, 1), 40);
  EXPECT_EQ(AiGeneralGetValue(vendor, 2), 77);
  EXPECT_EQ(AiGeneralGetValue(vendor, 3), 5);
}

TEST_F(WorldMessages, TravelToLevelZeroIsTheActsTownAndTheWaypointRecordIsTheDifficultys) {
  const GameRoom* before = UnitGetRoom(ann);
  ASSERT_NE(before, nullptr);
  PlrMsgTravelToLevel(m_game, ann, 0, 0);
  // The room is read again because travelling moves the player; the earlier one only shows that
  // she was placed.
  const GameRoom* after = UnitGetRoom(ann);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(DungeonGetLevelId(after), DungeonGetTownLevelId(0));
  // The remainder keeps the index within the three records: 0 to 2 stay as they are.
  EXPECT_EQ(PlayerGetWaypointFlags(m_game, ann), UnitGetPlayerData(ann)->pWaypointData[m_game->bDifficulty % 3]);
  EXPECT_EQ(PlayerGetWaypointFlags(m_game, nullptr), nullptr);
}

}  // namespace
