// The parties of a game, the relations players keep toward each other, and
// the party screen's commands over them, as the clients see them.
#include <gtest/gtest.h>

#include <algorithm>

#include "PartyKit.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/PLAYER/PartyScreen.h"
#include "VqGame/PLAYER/PlrMsg.h"
#include "VqGame/UNIT/Party.h"
#include "VqGame/UNIT/PlayerList.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

using srvtest::PartyKit;

// The tests below build parties directly through the Party functions, without the screen's
// invitations, so they check the party rules alone.
class ServerParties : public PartyKit {
 protected:
  // A party of the players, in that order.
  u16 PartyOf(std::initializer_list<Unit*> members) {
    const u16 id = PartyCreate(m_game);
    for (Unit* p : members) PartyAddMember(m_game, id, p);
    return id;
  }
};

// After 3, 4 and 5 are handed out and 4 is deleted, the next id is 6: the counter goes on instead
// of filling the gap. An old id still held somewhere therefore does not name a new party at once.
TEST_F(ServerParties, IdsStartAtThreeAndADeletedIdIsNotTakenAgainAtOnce) {
  EXPECT_EQ(PartyCreate(m_game), 3);
  EXPECT_EQ(PartyCreate(m_game), 4);
  EXPECT_EQ(PartyCreate(m_game), 5);
  PartyDelete(m_game, 4);
  EXPECT_EQ(PartyFind(m_game, 4), nullptr);
  // A missing party counts as -1, which keeps it apart from any real count.
  EXPECT_EQ(PartyCountMembers(m_game, 4), -1);
  EXPECT_EQ(PartyCreate(m_game), 6);
}

TEST_F(ServerParties, TheSecondToLastMemberLeavingDeletesThePartyAndEveryoneIsTold) {
  Unit* a = Add("Ann");
  Unit* b = Add("Bob");
  Unit* c = Add("Cid");
  // Cid is in the game but stays outside the party, so he shows that the news also reaches players
  // who are not members.
  const u16 id = PartyOf({a, b});
  EXPECT_EQ(SUnitGetPartyId(a), id);
  EXPECT_EQ(SUnitGetPartyId(c), SUNIT_NO_PARTY);
  // Every client learned both members' party (0x8D: player id, party id).
  for (Unit* p : {a, b, c}) {
    std::vector<u32> told;
    for (const auto& m : GotOf(p, 0x8D))
      if ((m[5] | m[6] << 8) == id) told.push_back(U32(m, 1));
    // The order of the two messages is not part of the rule, so the ids are sorted before
    // comparing. The comparison is still exact: a member announced twice, or not at all, fails it.
    std::sort(told.begin(), told.end());
    EXPECT_EQ(told, (std::vector<u32>{std::min(a->dwUnitId, b->dwUnitId), std::max(a->dwUnitId, b->dwUnitId)}));
  }
  // A party of two drops to one here, and a party of one is not kept, so Bob loses his party
  // although only Ann left.
  PartyLeave(m_game, a);
  EXPECT_EQ(SUnitGetPartyId(a), SUNIT_NO_PARTY);
  EXPECT_EQ(SUnitGetPartyId(b), SUNIT_NO_PARTY);
  EXPECT_EQ(PartyFind(m_game, id), nullptr);
  // Each former member's own client hears it is in no party.
  for (Unit* p : {a, b}) {
    bool none = false;
    // The party id is two bytes, low byte first, and 0xFFFF in it means no party. Only the message
    // about the receiver himself counts.
    for (const auto& m : GotOf(p, 0x8D)) none |= U32(m, 1) == p->dwUnitId && (m[5] | m[6] << 8) == 0xFFFF;
    EXPECT_TRUE(none) << p->dwUnitId;
  }
}

TEST_F(ServerParties, AddingAPlayerTwiceKeepsOneMemberRecord) {
  Unit* a = Add("Ann");
  Unit* b = Add("Bob");
  // Ann is named first and last; the second add must neither make a third record nor drop her
  // first one.
  const u16 id = PartyOf({a, b, a});
  EXPECT_EQ(PartyCountMembers(m_game, id), 2);
  EXPECT_EQ(PartyHasMember(PartyFind(m_game, id), a->dwUnitId), 1);
}

TEST_F(ServerParties, ACorpseReportsThePartyOfThePlayerItCameFrom) {
  Unit* a = Add("Ann");
  Unit* b = Add("Bob");
  const u16 id = PartyOf({a, b});
  // The corpse is a player unit of its own that was never added to the party. Its only tie to Ann
  // is the owner id in its inventory, so the party must be found through that id.
  Unit* corpse = New(UNIT_PLAYER, 0);
  ASSERT_NE(corpse, nullptr);
  if (!corpse->pInventory) INVENTORYAlloc(m_game->pMemPool, corpse);
  INVENTORYSetOwnerId(corpse->pInventory, static_cast<i32>(a->dwUnitId));
  EXPECT_EQ(PartyGetIdOfUnit(m_game, corpse), id);
}

// One way of splitting 100 gold among three party members; the last three fields are what each
// should hold afterwards.
struct GoldCase {
  const char* what;
  bool thirdInRoom;      // the third member stands in the picker's level
  i32 picker, second, third;
};

class ServerPartiesGold : public ServerParties, public ::testing::WithParamInterface<GoldCase> {};

TEST_P(ServerPartiesGold, PickedUpGoldIsSharedAmongTheLivingMembersInTheLevel) {
  const GoldCase& k = GetParam();
  Unit* a = Add("Ann");
  Unit* b = Add("Bob");
  Unit* c = Add("Cid", 1, k.thirdInRoom);
  ASSERT_TRUE(a && b && c);
  PartyOf({a, b, c});
  // With three sharers 100 / 3 gives 33 each and the odd coin goes to the picker, hence 34, 33,
  // 33. With Cid elsewhere two share, 50 each, and he gets nothing. The result is the gold that
  // found no taker, here 0.
  EXPECT_EQ(PartyShareGold(m_game, a, 100), 0);
  EXPECT_EQ(Gold(a), k.picker);
  EXPECT_EQ(Gold(b), k.second);
  EXPECT_EQ(Gold(c), k.third);
}

// The test names come from the flag because gtest allows no spaces in them, which rules out the
// descriptions in the rows.
INSTANTIATE_TEST_SUITE_P(ServerParties, ServerPartiesGold,
                         ::testing::Values(GoldCase{"three in the level", true, 34, 33, 33},
                                           GoldCase{"one elsewhere", false, 50, 50, 0}),
                         [](const auto& info) { return std::string(info.param.thirdInRoom ? "AllHere" : "OneAway"); });

TEST_F(ServerParties, GoldNobodyCanCarryIsReturned) {
  Unit* a = Add("Ann");
  Unit* b = Add("Bob");
  PartyOf({a, b});
  const i32 limit = UnitGetGoldLimit(a);
  // Room is left for 10 coins on Ann and 20 on Bob, so only 30 of the 100 can be placed.
  StatsSetUnitStat(a, STATS_GOLD, limit - 10, 0);
  StatsSetUnitStat(b, STATS_GOLD, UnitGetGoldLimit(b) - 20, 0);
  // 50 each: Bob takes 20 of his share, Ann 10 of what is left.
  EXPECT_EQ(PartyShareGold(m_game, a, 100), 70);
  EXPECT_EQ(Gold(a), limit);
}

TEST_F(ServerParties, WalksInTheLevelReachThePlayerAloneWithoutAParty) {
  Unit* a = Add("Ann");
  Unit* b = Add("Bob");
  EXPECT_EQ(PartyCountLivingInLevel(m_game, a), 1);
  PartyOf({a, b});
  EXPECT_EQ(PartyCountLivingInLevel(m_game, a), 2);
  // Bob stays in the party and in the level; the change of mode alone takes him out of the living.
  b->dwMode = 17;
  EXPECT_EQ(PartyCountLivingInLevel(m_game, a), 1);
}

// ---------------------------------------------------------------------------

class ServerPlayerList : public PartyKit {};

// Each list holds one entry per other player, and a join writes both directions. Ann and Bob have
// joined before Cid exists, so their second entry can come only from his join.
TEST_F(ServerPlayerList, AJoiningPlayerGetsAnEntryForEachOtherAndTheyOneForHim) {
  Unit* a = Add("Ann");
  Unit* b = Add("Bob");
  PlayerListJoin(m_game, a);
  PlayerListJoin(m_game, b);
  Unit* c = Add("Cid");
  PlayerListJoin(m_game, c);
  // Counts by walking the chain from the player's data, so a duplicate entry would show up as a
  // higher number.
  auto count = [](Unit* p) {
    i32 n = 0;
    for (PlayerListEntry* e = UnitGetPlayerData(p)->pRelations; e; e = e->pNext) ++n;
    return n;
  };
  EXPECT_EQ(count(c), 2);
  EXPECT_EQ(count(a), 2);
  EXPECT_EQ(count(b), 2);
  // A player has no entry for himself, so questions about himself are answered without one: no
  // relation flags, and party state 1.
  EXPECT_EQ(PlayerListFind(c, c->dwUnitId), nullptr);
  EXPECT_EQ(PlayerListGetRelation(a, a, 0xFFFF), 0u);
  EXPECT_EQ(PlayerListGetPartyState(a, a), 1u);
  // The newcomer's client learned the others' party states (0x8B).
  EXPECT_EQ(GotOf(c, 0x8B).size(), 2u);

  // Freeing works in both directions too: Cid's own chain is emptied, and the entries the others
  // keep for him go as well. Otherwise they would outlive the player they name.
  PlayerListFree(m_game, c);
  for (Unit* p : {a, b}) EXPECT_EQ(PlayerListFind(p, c->dwUnitId), nullptr);
  EXPECT_EQ(UnitGetPlayerData(c)->pRelations, nullptr);
}

TEST_F(ServerPlayerList, ACorpseIsNeverListed) {
  Unit* a = Add("Ann");
  Unit* corpse = Add("Bob");
  // State 7 is set before the adds, since it is at the add that a corpse is turned away. Both
  // directions are tried: as the one listed and as the owner of a list.
  UnitSetState(corpse, 7, 1);
  PlayerListAdd(m_game, a, corpse);
  PlayerListAdd(m_game, corpse, a);
  EXPECT_EQ(PlayerListFind(a, corpse->dwUnitId), nullptr);
  EXPECT_EQ(UnitGetPlayerData(corpse)->pRelations, nullptr);
}

TEST_F(ServerPlayerList, ChangingFlagsTellsEveryPlayerEvenWhenNothingChanged) {
  Unit* a = Add("Ann");
  Unit* b = Add("Bob");
  Unit* c = Add("Cid");
  for (Unit* p : {a, b, c}) PlayerListJoin(m_game, p);
  Drain();
  // The hostile flag is not set yet, so clearing it changes nothing, but a message must still go
  // out to all three, including Cid, whom it does not concern.
  PlayerListChangeFlags(a, b, PLAYERLIST_HOSTILE, 0);
  for (Unit* p : {a, b, c}) {
    const auto told = GotOf(p, 0x8C);
    ASSERT_EQ(told.size(), 1u);
    // Message 0x8C carries the player whose view changed at byte 1, the one it is about at byte 5
    // and the flags in two bytes at 9.
    EXPECT_EQ(U32(told[0], 1), a->dwUnitId);
    EXPECT_EQ(U32(told[0], 5), b->dwUnitId);
    EXPECT_EQ(told[0][9] | told[0][10] << 8, 0);
  }
  // The extra bit 0x10000 lies above the low 16 bits and must not be stored, so reading the flags
  // back gives the hostile flag alone. The change is also one-sided: Bob's view of Ann stays as it
  // was.
  PlayerListChangeFlags(a, b, PLAYERLIST_HOSTILE | 0x10000, 1);
  EXPECT_EQ(PlayerListGetRelation(a, b, PLAYERLIST_HOSTILE), PLAYERLIST_HOSTILE);
  EXPECT_EQ(PlayerListGetFlags(a, b), PLAYERLIST_HOSTILE);
  EXPECT_EQ(PlayerListGetRelation(b, a, PLAYERLIST_HOSTILE), 0u);
}

TEST_F(ServerPlayerList, TheValueStampsThePlayersLastValueTick) {
  Unit* a = Add("Ann");
  Unit* b = Add("Bob");
  // One join is enough here, because it makes the entries for both players.
  PlayerListJoin(m_game, b);
  // Moving the clock first keeps the new stamp apart from one made earlier in the test.
  SrvTestClockAdvance(1234);
  PlayerListSetValue(a, b, 77);
  EXPECT_EQ(PlayerListGetValue(a, b), 77u);
  // Asked about no player, the getter returns the tick at which Ann last set a value.
  EXPECT_EQ(PlayerListGetValue(a, nullptr), SrvGetTickCount());
}

// ---------------------------------------------------------------------------

class PartyScreen : public PartyKit {
 protected:
  // Sends a 0x5D command as the client would: command, argument, then the target's id with the low
  // byte first. Without a target the id is 0xDEAD. It returns the dispatcher's result, which is 0
  // even for requests that are ignored, so tests must look at the state as well.
  i32 Say(Unit* p, u8 command, Unit* t, u8 argument = 0) {
    const u32 id = t ? t->dwUnitId : 0xDEAD;
    const u8 m[7] = {0x5D, command, argument, u8(id), u8(id >> 8), u8(id >> 16), u8(id >> 24)};
    return PlrMsgDispatch(m_game, p, m, 7);
  }
  // The party notices (0x5A kind 7) the player got: {code, about id}.
  std::vector<std::pair<u8, u32>> Notices(Unit* p) {
    std::vector<std::pair<u8, u32>> out;
    for (const auto& m : GotOf(p, 0x5A))
      if (m[1] == 7) out.emplace_back(m[7], U32(m, 3));
    return out;
  }
  // Draining after the joins leaves only the effects of later commands to be read.
  void Join(std::initializer_list<Unit*> players) {
    for (Unit* p : players) PlayerListJoin(m_game, p);
    Drain();
  }
};

// The roster's leave names the leaver himself; toward oneself every other
// command does nothing.
TEST_F(PartyScreen, ALeaveNamingTheLeaverLeavesAndOtherCommandsTowardOneselfDoNothing) {
  Unit* a = Add("Ann");
  Unit* b = Add("Bob");
  Join({a, b});
  ASSERT_EQ(Say(a, PARTYSCREEN_INVITE, b), 0);
  ASSERT_EQ(Say(b, PARTYSCREEN_ACCEPT, a), 0);
  ASSERT_NE(SUnitGetPartyId(a), SUNIT_NO_PARTY);
  // These return 0 like a command that worked; that nothing happened shows only in the relation
  // and the party checked after them.
  EXPECT_EQ(Say(a, PARTYSCREEN_INVITE, a), 0);
  EXPECT_EQ(Say(a, PARTYSCREEN_HOSTILITY, a, 1), 0);
  EXPECT_EQ(PlayerListGetRelation(a, a, PLAYERLIST_HOSTILE), 0u);
  EXPECT_NE(SUnitGetPartyId(a), SUNIT_NO_PARTY);
  EXPECT_EQ(Say(a, PARTYSCREEN_LEAVE, a), 0);
  EXPECT_EQ(SUnitGetPartyId(a), SUNIT_NO_PARTY);
}

TEST_F(PartyScreen, InviteAndAcceptFormAPartyWithTheInviterFirst) {
  Unit* a = Add("Ann");
  Unit* b = Add("Bob");
  Unit* c = Add("Cid");
  Join({a, b, c});
  EXPECT_EQ(Say(a, PARTYSCREEN_INVITE, b), 0);
  // While the invitation is open the two sides differ: 4 for the one who invited, 2 for the one
  // who may accept. Accepting turns both into 1.
  EXPECT_EQ(PlayerListGetPartyState(a, b), 4u);
  EXPECT_EQ(PlayerListGetPartyState(b, a), 2u);
  EXPECT_EQ(Notices(b), (std::vector<std::pair<u8, u32>>{{5, a->dwUnitId}}));
  EXPECT_EQ(Say(b, PARTYSCREEN_ACCEPT, a), 0);
  const u16 id = SUnitGetPartyId(a);
  EXPECT_EQ(id, 3);
  EXPECT_EQ(SUnitGetPartyId(b), id);
  EXPECT_EQ(PlayerListGetPartyState(a, b), 1u);
  EXPECT_EQ(PlayerListGetPartyState(b, a), 1u);
  // Cid sees both in a party and they see Cid as one to invite.
  EXPECT_EQ(PlayerListGetPartyState(c, a), 1u);
  // The state describes the other player rather than the pair, so it need not match: Cid sees 1
  // for Ann, who has a party, while she sees 0 for him.
  EXPECT_EQ(PlayerListGetPartyState(a, c), 0u);
  bool joined = false;
  // Other notices may arrive with this one, so it is searched for by code and player. Bob, who
  // accepted, gets code 8 about Ann; Ann gets code 7 about Bob.
  for (auto [code, about] : Notices(b)) joined |= code == 8 && about == a->dwUnitId;
  EXPECT_TRUE(joined);
  bool told = false;
  for (auto [code, about] : Notices(a)) told |= code == 7 && about == b->dwUnitId;
  EXPECT_TRUE(told);

  // A third member joins the same party; the others are told.
  Say(a, PARTYSCREEN_INVITE, c);
  // Ann has a party by now, so accepting adds Cid to it instead of making a new one.
  Say(c, PARTYSCREEN_ACCEPT, a);
  EXPECT_EQ(SUnitGetPartyId(c), id);
  EXPECT_EQ(PartyCountMembers(m_game, id), 3);
  // Leaving: the others get notice 9.
  Drain();
  // The command names Ann, yet it is the sender who leaves. Two members remain, so the party lives
  // on.
  Say(c, PARTYSCREEN_LEAVE, a);
  EXPECT_EQ(SUnitGetPartyId(c), SUNIT_NO_PARTY);
  for (Unit* p : {a, b}) {
    bool left = false;
    for (auto [code, about] : Notices(p)) left |= code == 9 && about == c->dwUnitId;
    EXPECT_TRUE(left);
  }
}

TEST_F(PartyScreen, RequestsWithoutTheirStateOnlyResendTheStates) {
  Unit* a = Add("Ann");
  Unit* b = Add("Bob");
  Unit* c = Add("Cid");
  Join({a, b, c});
  // Accepting without an invitation.
  EXPECT_EQ(Say(b, PARTYSCREEN_ACCEPT, a), 0);
  EXPECT_EQ(SUnitGetPartyId(b), SUNIT_NO_PARTY);
  // The request is answered with the current state, so a client that showed an outdated one is put
  // right.
  EXPECT_EQ(GotOf(b, 0x8B).size(), 1u);
  // Inviting a player already in a party does nothing (his state is 1).
  Say(a, PARTYSCREEN_INVITE, b);
  Say(b, PARTYSCREEN_ACCEPT, a);
  // Clears the notices from forming the party, so that the empty list below proves the invitation
  // sent none.
  Drain();
  EXPECT_EQ(PlayerListGetPartyState(c, a), 1u);
  Say(c, PARTYSCREEN_INVITE, a);
  EXPECT_EQ(PlayerListGetPartyState(c, a), 1u);
  EXPECT_TRUE(Notices(a).empty());
  // Withdrawing an invitation.
  Unit* d = Add("Dan");
  // Only Dan joins; the others already have their entries, and his join adds him to their lists.
  Join({d});
  Say(c, PARTYSCREEN_INVITE, d);
  Say(c, PARTYSCREEN_CANCEL_INVITE, d);
  EXPECT_EQ(PlayerListGetPartyState(c, d), 0u);
  EXPECT_EQ(PlayerListGetPartyState(d, c), 0u);
  const auto n = Notices(d);
  ASSERT_EQ(n.size(), 2u);
  // The first notice is the invitation itself; the second, code 6, withdraws it.
  EXPECT_EQ(n[1].first, 6);
}

struct MessageCase {
  std::vector<u8> bytes;
  i32 result;
};

// A command above the table gives 2 and a wrong length gives 3. The right length depends on the
// message: 7 bytes for 0x5D, which has an argument, and 6 for 0x5E, which has none. An unknown
// player or an empty row is no error and gives 0.
TEST_F(PartyScreen, MalformedAndUnknownCommandsAreRefused) {
  Unit* a = Add("Ann");
  Unit* b = Add("Bob");
  Join({a, b});
  const u32 id = b->dwUnitId;
  const u8 i0 = u8(id), i1 = u8(id >> 8), i2 = u8(id >> 16), i3 = u8(id >> 24);
  const MessageCase cases[] = {
      {{0x5D, 10, 0, i0, i1, i2, i3}, 2},  // command above 9
      {{0x5D, 6, 0, i0, i1, i2}, 3},       // short
      {{0x5E, 10, i0, i1, i2, i3}, 2},
      {{0x5E, 6, i0, i1, i2, i3, 0}, 3},   // long
      {{0x5E, 6, 0xEF, 0xBE, 0xAD, 0xDE}, 0},  // no such player: nothing
      {{0x5D, 5, 0, i0, i1, i2, i3}, 0},   // an empty row
  };
  for (const MessageCase& k : cases)
    EXPECT_EQ(PlrMsgDispatch(m_game, a, k.bytes.data(), static_cast<i32>(k.bytes.size())), k.result)
        << int(k.bytes[0]) << " " << int(k.bytes[1]) << " " << k.bytes.size();
  EXPECT_EQ(PlayerListGetPartyState(a, b), 0u);
}

struct HostileCase {
  const char* what;
  i32 levelA, levelB;
  i32 result;
  bool hostile;
};

class PartyScreenHostility : public PartyScreen, public ::testing::WithParamInterface<HostileCase> {};

// Nine itself is enough, and one side at 8 is enough to refuse with result 3. A single declaration
// sets the flag in both directions, so a refused one must leave both clear.
TEST_P(PartyScreenHostility, HostilityNeedsLevelNineOnBothSides) {
  const HostileCase& k = GetParam();
  Unit* a = Add("Ann", k.levelA);
  Unit* b = Add("Bob", k.levelB);
  Join({a, b});
  EXPECT_EQ(Say(a, PARTYSCREEN_HOSTILITY, b, 1), k.result);
  EXPECT_EQ(PlayerListGetRelation(a, b, PLAYERLIST_HOSTILE) != 0, k.hostile);
  EXPECT_EQ(PlayerListGetRelation(b, a, PLAYERLIST_HOSTILE) != 0, k.hostile);
  EXPECT_EQ(SUnitsAreHostile(m_game, a, b) != 0, k.hostile);
}

INSTANTIATE_TEST_SUITE_P(PartyScreen, PartyScreenHostility,
                         ::testing::Values(HostileCase{"Both9", 9, 9, 0, true}, HostileCase{"Declarer8", 8, 9, 3, false},
                                           HostileCase{"Target8", 9, 8, 3, false}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(PartyScreen, PeaceIsOneSidedAndASecondDeclarationWaitsAMinute) {
  Unit* a = Add("Ann", 9);
  Unit* b = Add("Bob", 9);
  Join({a, b});
  ASSERT_EQ(Say(a, PARTYSCREEN_HOSTILITY, b, 1), 0);
  EXPECT_EQ(Notices(b), (std::vector<std::pair<u8, u32>>{{3, a->dwUnitId}}));
  // Argument 0 takes the hostility back, but only on Ann's side; Bob's flag stands until he clears
  // it himself.
  EXPECT_EQ(Say(a, PARTYSCREEN_HOSTILITY, b, 0), 0);
  EXPECT_EQ(PlayerListGetRelation(a, b, PLAYERLIST_HOSTILE), 0u);
  EXPECT_EQ(PlayerListGetRelation(b, a, PLAYERLIST_HOSTILE), PLAYERLIST_HOSTILE);
  // Only notice 4 is expected, since the read above has already taken notice 3.
  EXPECT_EQ(Notices(b), (std::vector<std::pair<u8, u32>>{{4, a->dwUnitId}}));
  Drain();
  // At 59,000 ms the declaration is still refused; another 1,001 ms makes 60,001, just past the
  // minute. The clock stood still between war and peace, so this test does not tell which of the
  // two starts the wait.
  SrvTestClockAdvance(59000);
  Say(a, PARTYSCREEN_HOSTILITY, b, 1);
  EXPECT_EQ(PlayerListGetRelation(a, b, PLAYERLIST_HOSTILE), 0u);
  bool refused = false;
  for (const auto& m : GotOf(a, 0x5A)) refused |= m[1] == 16;
  EXPECT_TRUE(refused);
  SrvTestClockAdvance(1001);
  Say(a, PARTYSCREEN_HOSTILITY, b, 1);
  EXPECT_EQ(PlayerListGetRelation(a, b, PLAYERLIST_HOSTILE), PLAYERLIST_HOSTILE);
}

TEST_F(PartyScreen, HostilityTowardAPartyReachesItsMembersOfLevelNineAndLeavesASharedParty) {
  Unit* a = Add("Ann", 9);
  Unit* b = Add("Bob", 12);
  Unit* c = Add("Cid", 9);
  Unit* d = Add("Dan", 8);
  Join({a, b, c, d});
  // The first round forms the party and the next two add to it, so all four end up together.
  for (Unit* p : {b, c, d}) {
    Say(a, PARTYSCREEN_INVITE, p);
    Say(p, PARTYSCREEN_ACCEPT, a);
  }
  const u16 id = SUnitGetPartyId(a);
  ASSERT_EQ(PartyCountMembers(m_game, id), 4);
  // Only Bob is named, but Cid, level 9 in the same party, is included. Dan at level 8 is passed
  // over instead of stopping the declaration for the rest. Ann drops out, and the three who remain
  // keep their party and its id.
  EXPECT_EQ(Say(a, PARTYSCREEN_HOSTILITY, b, 1), 0);
  EXPECT_EQ(SUnitGetPartyId(a), SUNIT_NO_PARTY);
  for (Unit* p : {b, c}) EXPECT_EQ(PlayerListGetRelation(a, p, PLAYERLIST_HOSTILE), PLAYERLIST_HOSTILE);
  EXPECT_EQ(PlayerListGetRelation(a, d, PLAYERLIST_HOSTILE), 0u);
  EXPECT_EQ(SUnitGetPartyId(b), id);
}

}  // namespace
