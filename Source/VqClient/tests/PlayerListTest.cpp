// Player relations: directed flags per holder, found through the roster.
#include <gtest/gtest.h>

#include "VqClient/GAME/Roster.h"
#include "VqClient/UNIT/PlayerList.h"

namespace {

// Checks the relation flags one player id holds toward another, which hang on the holder's roster
// entry. Flags therefore count once the holder is announced, and freeing the roster after a test
// drops them all.
class PlayerList : public testing::Test {
 protected:
  void TearDown() override { RosterFreeAll(); }
};

TEST_F(PlayerList, ARelationTakesEffectOnceItsHolderIsAnnounced) {
  RosterSetRelations(2, 3, RELATION_HOSTILE);
  EXPECT_EQ(PlayerListTestRelation(2, 3, 0xFFFF), 0u);
  RosterAddPlayer(2, 0, "Two", 10, ROSTER_NO_PARTY, 0, "");
  RosterSetRelations(2, 3, RELATION_HOSTILE | RELATION_CORPSE);
  EXPECT_EQ(PlayerListTestRelation(2, 3, 0xFFFF), RELATION_HOSTILE | RELATION_CORPSE);
  EXPECT_EQ(PlayerListTestRelation(3, 2, 0xFFFF), 0u) << "directed";
  EXPECT_EQ(PlayerListTestRelation(2, 2, 0xFFFFFFFF), 0u) << "never toward oneself";
  // Adding a relation toward oneself must leave the list as it was, with the node for id 3 alone
  // in it.
  PlayerListAddRelation(2, 2);
  EXPECT_EQ(RosterGetRelationList(2)->first->otherId, 3u);
  EXPECT_EQ(RosterGetRelationList(2)->first->next, nullptr) << "one node per other id";
}

TEST_F(PlayerList, TheWordReplacesTheLowBitsAndTheMaskSetsOrClears) {
  RosterAddPlayer(5, 0, "Five", 10, ROSTER_NO_PARTY, 0, "");
  PlayerListSetRelation(5, 6, 4, 1);
  EXPECT_EQ(PlayerListTestRelation(5, 6, 4), 0u) << "no node yet";
  PlayerListAddRelation(5, 6);
  PlayerListSetRelation(5, 6, 0x10004, 1);
  EXPECT_EQ(PlayerListTestRelation(5, 6, 0xFFFFFFFF), 0x10004u);
  // The word covers the low 16 bits: 0x10004 keeps 0x10000 while 4 gives way to 9. Clearing 8
  // afterwards leaves 0x10001.
  PlayerListSetRelationWord(5, 6, 0x9);
  EXPECT_EQ(PlayerListTestRelation(5, 6, 0xFFFFFFFF), 0x10009u) << "the high bits stay";
  PlayerListSetRelation(5, 6, 0x8, 0);
  EXPECT_EQ(PlayerListTestRelation(5, 6, 0xFFFFFFFF), 0x10001u);
  RosterRemovePlayer(5);
  EXPECT_EQ(PlayerListTestRelation(5, 6, 0xFFFFFFFF), 0u) << "freed with its entry";
  // Freeing a null list must simply return.
  PlayerListFree(nullptr);
}

}  // namespace
