// The party roster from the server's messages: announcements and their name
// reuse, pending corpse ids, updates by id, the panel's order, the own
// player's relation and party actions, pets and hirelings, and the messages
// a bad server sends that are dropped.
#include <cstring>
#include <string>
#include <vector>

#include "ClientMsgKit.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/UNIT/PlayerList.h"
#include "VqMulti/Chat/ChatIgnoreList.h"

namespace {

using vqtest::Msg;

// Sends hand-built server messages into the client and checks the roster, relation and pet records
// they leave. Announce brings a player in; later messages reach that entry by player id or, for
// some kinds, by a corpse id. Player actions run the other way: Catch stands in for the transport
// and appends their bytes to gSent, which Sent() hands over and empties. Id 1 is the own player,
// and without its announcement there is no own entry. Game flags and the roster outlive a test, so
// the teardown resets both.
std::vector<std::vector<u8>> gSent;
u32 Catch(const u8* bytes, u32 length) {
  // Copies the bytes, since the sender's buffer need not outlive the call, and reports the whole
  // length as sent.
  gSent.emplace_back(bytes, bytes + length);
  return length;
}

// Message 0x5B: id, class, name, level, party, party state, tag.
Msg Announce(u32 id, const char* name, u16 level = 10, u16 party = ROSTER_NO_PARTY, u16 state = 0,
             const char* tag = "", u8 charClass = 1) {
  Msg m(0x5B);
  m.w(0).d(id).b(charClass);
  // The name field is 16 bytes wide. A name of 16 or more characters fills it without a
  // terminating zero, which the test of bad messages relies on.
  const size_t n = std::strlen(name) < 16 ? std::strlen(name) : 16;
  m.bytes.insert(m.bytes.end(), name, name + n);
  m.zeros(static_cast<u32>(16 - n));
  m.w(level).w(party).w(0).w(state).w(0).s(tag).s("");
  // The length can be filled in only now, because the tag makes the size vary; it goes low byte
  // first.
  m.bytes[1] = static_cast<u8>(m.bytes.size());
  m.bytes[2] = static_cast<u8>(m.bytes.size() >> 8);
  return m;
}

class Roster : public vqtest::ClientMsgKit {
 protected:
  void SetUp() override {
    ClientMsgKit::SetUp();
    ClientSetTransportSend(Catch);
    SendResetLastMessage();
    gSent.clear();
    GameFlagsSet(4);
  }
  void TearDown() override {
    RosterFreeAll();
    RosterPetsFreeAll();
    ClientSetTransportSend(nullptr);
    // Takes back bit 2, which the sorting test sets, so that the next test sorts by name again.
    GameFlagsSet(4);
    ClientMsgKit::TearDown();
  }
  // The roster's ids in order.
  static std::vector<u32> Order() {
    std::vector<u32> ids;
    for (RosterEntry* e = RosterNext(nullptr); e; e = RosterNext(e)) ids.push_back(e->id);
    return ids;
  }
  // Each call returns what was sent since the one before and leaves gSent empty.
  static std::vector<std::vector<u8>> Sent() { return std::exchange(gSent, {}); }
  // Resets the sender's record of its last message; the caught bytes stay in gSent until Sent()
  // takes them.
  static void Clear() { SendResetLastMessage(); }
};

TEST_F(Roster, AnAnnouncementWithAKnownNameReusesItsEntry) {
  Announce(1, "Hero").send();
  Announce(5, "Ann", 12, ROSTER_NO_PARTY, 0, "AB").send();
  // The holder comes first: player 5 gets the flag toward player 1.
  Msg(0x8C).d(5).d(1).w(RELATION_CORPSE).send();
  Msg(0x8E).b(1).d(5).d(300).send();
  RosterEntry* ann = RosterFind(5);
  ASSERT_NE(ann, nullptr);
  EXPECT_STREQ(RosterGetDisplayName(ann), "Ann {AB}");
  // The name decides: the entry keeps its address, corpse and relations, while the id, level and
  // tag come from the new message. Id 5 then finds nothing.
  Announce(9, "Ann", 13).send();
  EXPECT_EQ(RosterFind(9), ann);
  EXPECT_EQ(RosterFind(5), nullptr);
  EXPECT_EQ(RosterFind(300), ann) << "the corpse stays";
  EXPECT_EQ(PlayerListTestRelation(9, 1, RELATION_CORPSE), RELATION_CORPSE) << "the relations stay";
  EXPECT_STREQ(RosterGetDisplayName(ann), "Ann") << "no tag now";
  EXPECT_EQ(RosterGetLevel(ann), 13u);
  EXPECT_EQ(Order(), (std::vector<u32>{1, 9}));
}

TEST_F(Roster, CorpseIdsWaitForTheirPlayer) {
  // The first byte is 1 to add and 0 to remove, followed by the player's id and the corpse's. No
  // player 12 exists yet, so the ids have to be held until he is announced.
  Msg(0x8E).b(1).d(12).d(100).send();
  Msg(0x8E).b(1).d(12).d(101).send();
  Msg(0x8E).b(1).d(12).d(101).send();
  EXPECT_EQ(RosterFind(100), nullptr) << "the pending list is not searched";
  Announce(12, "Late").send();
  RosterEntry* late = RosterFind(12);
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(RosterFind(100), late);
  EXPECT_EQ(RosterFind(101), late);
  ASSERT_NE(late->corpseIds, nullptr);
  ASSERT_NE(late->corpseIds->next, nullptr);
  EXPECT_EQ(late->corpseIds->next->next, nullptr) << "a corpse id once";
  // By corpse id: 0x75 changes nothing, the other updates reach the player.
  Msg(0x75).d(100).w(4).w(30).w(0).w(2).send();
  EXPECT_EQ(RosterGetLevel(late), 10u);
  EXPECT_EQ(late->partyId, ROSTER_NO_PARTY);
  // The score is a signed 16-bit value, so 0xFFFE reads as -2.
  Msg(0x65).d(101).w(0xFFFE).send();
  EXPECT_EQ(RosterGetScore(late), -2);
  Msg(0x8E).b(0).d(12).d(100).send();
  EXPECT_EQ(RosterFind(100), nullptr);
  EXPECT_EQ(RosterFind(101), late);
}

TEST_F(Roster, UpdatesByIdAndThePortalsOfASecondIdOfMinusOne) {
  Announce(4, "Four").send();
  RosterEntry* e = RosterFind(4);
  Msg(0x75).d(4).w(7).w(30).w(0).w(3).send();
  EXPECT_EQ(e->partyId, 7u);
  EXPECT_EQ(RosterGetLevel(e), 30u);
  EXPECT_EQ(RosterGetPartyState(e), 3u);
  // A leading 1 addresses a player and a leading 0 a pet. Life comes before the id, the area after
  // it.
  Msg(0x7F).b(1).w(55).d(4).w(21).send();
  EXPECT_EQ(RosterGetLife(4), 55u);
  EXPECT_EQ(RosterGetArea(e), 21u);
  Msg(0xAB).b(UNIT_PLAYER).d(1).b(64).send();  // the own player's life is not the roster's
  Msg(0x90).d(4).d(111).d(222).send();
  u32 x = 0, y = 0;
  RosterGetMapPosition(e, &x, &y);
  EXPECT_EQ(x, 111u);
  EXPECT_EQ(y, 222u);
  Msg(0x82).d(4).zeros(16).d(70).d(71).send();
  EXPECT_STREQ(RosterGetPortalOwnerName(71), "Four");
  // A second id of 0xFFFFFFFF must leave both portal ids alone: 80 is not stored, and 70 and 71
  // remain.
  Msg(0x82).d(4).zeros(16).d(80).d(0xFFFFFFFF).send();
  EXPECT_EQ(e->portalId1, 70u);
  EXPECT_EQ(e->portalId2, 71u);
  Msg(0x8B).d(4).b(2).send();
  EXPECT_EQ(RosterGetPartyState(e), 2u);
  Msg(0x8D).d(4).w(9).send();
  EXPECT_EQ(e->partyId, 9u);
  Msg(0x5C).d(4).send();
  EXPECT_EQ(RosterFind(4), nullptr);
}

TEST_F(Roster, TheOwnPartyLeadsAndEachGroupSortsByNameOrScore) {
  struct Player {
    u32 id;
    const char* name;
    u16 party;
    i16 score;
  };
  const Player players[] = {{1, "Hero", ROSTER_NO_PARTY, 0}, {2, "Cid", 5, 3},   {3, "Bea", 5, 9},
                            {4, "Abe", ROSTER_NO_PARTY, 1},  {5, "Dan", 2, 9},   {6, "Eve", 5, 3}};
  for (const Player& p : players) {
    Announce(p.id, p.name, 10, p.party).send();
    Msg(0x65).d(p.id).w(static_cast<u16>(p.score)).send();
  }
  // Without a party the own entry is first; parties by id, the no-party group last.
  EXPECT_EQ(Order(), (std::vector<u32>{1, 5, 3, 2, 6, 4}));
  // In party 5: that party first, the own entry at its head.
  Msg(0x8D).d(1).w(5).send();
  // Party 5 gives Hero, then Bea, Cid and Eve by name; Dan's party 2 follows, and Abe, who has no
  // party, comes last.
  EXPECT_EQ(Order(), (std::vector<u32>{1, 3, 2, 6, 5, 4}));
  // By score, highest first; equal scores keep their order (Cid before Eve).
  GameFlagsSet(4 | 2);
  // Repeats a score already held, so that the list is checked after an update under the new rule.
  // Bea has 9, Cid and Eve 3 each, which gives the same order as the names.
  Msg(0x65).d(1).w(0).send();
  EXPECT_EQ(Order(), (std::vector<u32>{1, 3, 2, 6, 5, 4}));
  Msg(0x65).d(6).w(3).send();
  EXPECT_EQ(Order(), (std::vector<u32>{1, 3, 2, 6, 5, 4}));
  // Cid falls to 2, below Eve's 3, and the two change places. Hero stays at the head with a score
  // of 0.
  Msg(0x65).d(2).w(2).send();
  EXPECT_EQ(Order(), (std::vector<u32>{1, 3, 6, 2, 5, 4}));
}

TEST_F(Roster, TheOwnRelationTogglesSendTheirKinds) {
  Announce(1, "Hero", 10, 3).send();
  // Level 8 is just below the limit for hostility and High's 9 is just on it. Low also shares
  // Hero's party, which the last hostility check needs.
  Announce(2, "Low", 8, 3).send();
  Announce(3, "High", 9, 4).send();
  RosterEntry* low = RosterFind(2);
  RosterEntry* high = RosterFind(3);
  Sent();
  RosterToggleFlag1(low);
  Clear();
  RosterToggleFlag2(low);
  Clear();
  RosterToggleFlag1(low);
  // After the id byte come the kind, on or off, and the player's id low byte first. The third
  // message carries 0 because flag 1 was already on, and flag 2 is left as it was.
  EXPECT_EQ(Sent(), (std::vector<std::vector<u8>>{{0x5D, 1, 1, 2, 0, 0, 0}, {0x5D, 2, 1, 2, 0, 0, 0},
                                                 {0x5D, 1, 0, 2, 0, 0, 0}}));
  EXPECT_EQ(RosterOwnRelation2(low), 2u);
  EXPECT_EQ(RosterOwnRelation1(low), 0u);
  // Hostility below level 9 does nothing.
  RosterToggleHostile(low);
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(RosterOwnIsHostileTo(low), 0u);
  RosterToggleHostile(high);
  EXPECT_EQ(Sent(), (std::vector<std::vector<u8>>{{0x5D, 4, 1, 3, 0, 0, 0}}));
  EXPECT_EQ(RosterOwnIsHostileTo(high), 1u);
  // Hostility is directed: Hero's declaration does not make High hostile in return.
  EXPECT_EQ(RosterPlayersAreHostile(1, 3), 1);
  EXPECT_EQ(RosterPlayersAreHostile(3, 1), 0);
  // Toward a member of the own party: the own entry leaves it locally.
  EXPECT_EQ(RosterAreInSameParty(1, 2), 1);
  RosterEntry* own = RosterGetOwnEntry();
  // Raised by hand so that the level no longer stops the declaration and the effect on the shared
  // party shows.
  low->level = 9;
  Clear();
  RosterToggleHostile(low);
  EXPECT_EQ(own->partyId, ROSTER_NO_PARTY);
  EXPECT_EQ(RosterGetPartyState(own), 1u);
  // The one message is the declaration of hostility itself.
  EXPECT_EQ(Sent().size(), 1u) << "leaving locally sends nothing";
  // Squelch puts the display name on the ignore list.
  Clear();
  RosterToggleSquelch(high);
  EXPECT_EQ(RosterMayShowChatFrom(3), 0);
  ChatIgnoreList* list = ChatGetIgnoreList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->IsIgnored("High"), 1u);
  Clear();
  RosterToggleSquelch(high);
  EXPECT_EQ(list->IsIgnored("High"), 0u);
  EXPECT_EQ(RosterMayShowChatFrom(3), 1);
}

TEST_F(Roster, ThePartyButtonFollowsThePartyState) {
  Announce(1, "Hero").send();
  Announce(7, "Mate").send();
  RosterEntry* mate = RosterFind(7);
  struct Step {
    u32 state;
    std::vector<u8> sent;
    u32 after;
  };
  // The second byte is the action and the rest the player's id. State 0 sends 6 and becomes 4;
  // pressing again sends 7 and returns to 0. State 1 sends nothing, and the unhandled state 6
  // sends action 0 and stays.
  const Step steps[] = {{0, {0x5E, 6, 7, 0, 0, 0}, 4}, {4, {0x5E, 7, 7, 0, 0, 0}, 0}, {2, {0x5E, 8, 7, 0, 0, 0}, 1},
                        {3, {0x5E, 9, 7, 0, 0, 0}, 1}, {1, {}, 1},                     {6, {0x5E, 0, 7, 0, 0, 0}, 6}};
  for (const Step& s : steps) {
    // Written straight into the entry, so each row starts from its own state whatever the row
    // before left.
    mate->partyState = s.state;
    Sent();
    Clear();
    RosterPartyButton(mate);
    const std::vector<std::vector<u8>> sent = Sent();
    if (s.sent.empty()) EXPECT_TRUE(sent.empty()) << s.state;
    else EXPECT_EQ(sent, (std::vector<std::vector<u8>>{s.sent})) << s.state;
    EXPECT_EQ(mate->partyState, s.after) << s.state;
  }
  RosterPartyButton(nullptr);
  Clear();
  RosterLeavePartyAndNotify();
  // Leaving sends action 9 with the own id, 1, where the button sends the other player's.
  EXPECT_EQ(Sent(), (std::vector<std::vector<u8>>{{0x5E, 9, 1, 0, 0, 0}}));
}

TEST_F(Roster, TheOwnHirelingStaysMarkedDeadAndComesBackAtFullLife) {
  Announce(1, "Hero").send();
  Msg(0x81).b(ROSTER_PET_HIRELING).w(300).d(1).d(40).d(0xA).d(0xB).send();
  EXPECT_EQ(RosterPetGetHirelingInfo(40)[0], 0xAu);
  EXPECT_EQ(RosterPetGetHirelingInfo(40)[1], 0xBu);
  Msg(0x7F).b(0).w(250).d(40).w(3).send();
  EXPECT_EQ(RosterPetGetLifePercent(40), 100u) << "at most 100";
  Msg(0x7F).b(0).w(30).d(40).w(3).send();
  EXPECT_EQ(RosterPetGetLifePercent(40), 30u);
  Msg(0x7A).b(0).b(0).w(0).d(0).d(40).send();
  // The last argument decides whether a dead pet counts: with 0 the hireling is not found, with 1
  // it is. The count still includes it.
  EXPECT_EQ(RosterFindPetId(m_player, ROSTER_PET_HIRELING, 0), ROSTER_NO_ID);
  EXPECT_EQ(RosterFindPetId(m_player, ROSTER_PET_HIRELING, 1), 40u);
  EXPECT_EQ(RosterCountPets(m_player, ROSTER_PET_HIRELING), 1u);
  Msg(0x7A).b(1).b(ROSTER_PET_HIRELING).w(300).d(1).d(40).send();
  EXPECT_EQ(RosterFindPetId(m_player, ROSTER_PET_HIRELING, 0), 40u);
  // Entering again resets life, or the 30 from before its death would remain.
  EXPECT_EQ(RosterPetGetLifePercent(40), 100u) << "entered afresh";
  // Another player's pet goes at once; an unknown unit is nobody's pet.
  Msg(0x7A).b(1).b(3).w(5).d(2).d(41).send();
  EXPECT_EQ(RosterGetPetOwnerId(41), 2);
  Msg(0x7A).b(0).b(0).w(0).d(0).d(41).send();
  EXPECT_EQ(RosterGetPetOwnerId(41), -1);
  Unit stray{};
  stray.eType = UNIT_MONSTER;
  stray.dwUnitId = 99;
  // A unit without a known owner counts as hostile, and so does null.
  EXPECT_EQ(RosterPetOwnerIsHostile(&stray), 1);
  EXPECT_EQ(RosterPetIsHostile(m_player, nullptr), 1);
}

TEST_F(Roster, ABadServerCannotHaltTheClient) {
  Announce(0xFFFFFFFF, "Ghost").send();
  Msg(0x5C).d(0xFFFFFFFF).send();
  // Whether the announcement is refused or the removal takes the entry out, the roster must end up
  // empty.
  EXPECT_EQ(RosterNext(nullptr), nullptr);
  // A name of 16 bytes without its end is cut to 15.
  Announce(3, "ABCDEFGHIJKLMNOP", 10, ROSTER_NO_PARTY, 0, "LONGTAG").send();
  ASSERT_NE(RosterFind(3), nullptr);
  EXPECT_STREQ(RosterFind(3)->name, "ABCDEFGHIJKLMNO");
  // The tag is cut to three characters, as LONGTAG shows.
  EXPECT_STREQ(RosterGetDisplayName(RosterFind(3)), "ABCDEFGHIJKLMNO {LON}");
  // Without an own entry: no own entry, nothing to leave, a pet's owner is hostile.
  EXPECT_EQ(RosterGetOwnEntry(), nullptr);
  RosterLeaveParty();
  Msg(0x7A).b(1).b(3).w(5).d(3).d(41).send();
  Unit pet{};
  pet.eType = UNIT_MONSTER;
  pet.dwUnitId = 41;
  SetPlayerUnit(nullptr);
  // With no own player to compare against, the owner counts as hostile.
  EXPECT_EQ(RosterPetOwnerIsHostile(&pet), 1);
  SetPlayerUnit(m_player);
  // An unnamed player without an entry is an empty name.
  Unit nameless{};
  nameless.eType = UNIT_PLAYER;
  nameless.dwUnitId = 77;
  EXPECT_STREQ(RosterGetUnitName(&nameless), "");
  // Hero was not announced in this test, so his name has to come from somewhere other than a
  // roster entry.
  EXPECT_STREQ(RosterGetUnitName(m_player), "Hero");
}

}  // namespace
