// The quest services: free spots, monsters near a point, quest items given
// and taken, rewards for a list of players, act travel and greetings.
#include <algorithm>

#include "QuestKit.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/PLAYER/PlrTrade.h"
#include "VqGame/QUESTS/QuestServices.h"

namespace {

using namespace questtest;
using QuestServices = QuestKit;

constexpr i32 kHusk = 690;


// Every room of the act gets the bits over its whole rectangle.
void BlockAct(GameRoom* any, u16 bits) {
  for (GameRoom* r = ActGetFirstRoom(any->ptOwnerAct); r; r = r->ptNextInAct) {
    const RoomCoords& c = r->tRoomCoords;
    if (r->ptCollision)
      CollisionSetRect(r, c.nGameX + c.nSizeGameX / 2, c.nGameY + c.nSizeGameY / 2, c.nSizeGameX, c.nSizeGameY,
                       bits);
  }
}

// The player's start items are counted too, so callers compare two counts instead of expecting a
// fixed number.
i32 ItemsHeld(Unit* player) {
  i32 n = 0;
  for (Unit* i = INVENTORYGetFirstItem(player->pInventory); i; i = INVENTORYGetNextItem(i)) ++n;
  return n;
}

TEST_F(QuestServices, AFreeSpotIsClearAroundItAndAFullActGivesNone) {
  Unit* p = Player("P");
  GameRoom* room = UnitGetRoom(p);
  struct Case {
    i32 size;
    u16 mask;
  };
  for (const Case& c : {Case{1, 0x3E01}, Case{2, 0x100}, Case{3, 0x1}}) {
    i32 x = UnitGetX(p), y = UnitGetY(p);
    GameRoom* out = nullptr;
    QuestsFindFreeSpot(room, &x, &y, c.size, c.mask, &out, QUESTS_RING_LIMIT);
    ASSERT_NE(out, nullptr) << c.size;
    // The tested area grows with the size: size 1 gives h = 0 and 3 by 3 cells, size 3 gives h = 1
    // and 7 by 7 cells. The room is looked up for the same shifted point, because the spot may lie
    // near a room's edge.
    const i32 h = c.size / 2;
    EXPECT_EQ(CollisionTestRect(RoomFindContainingPoint(out, x - h, y - h), x - h, y - h, 2 * c.size + 1,
                                2 * c.size + 1, c.mask),
              0)
        << c.size;
    // The distance is the larger of the two axis offsets, which matches a search in square rings.
    EXPECT_LE(std::max(std::abs(x - UnitGetX(p)), std::abs(y - UnitGetY(p))), QUESTS_RING_LIMIT);
  }
  BlockAct(room, 0x8000);
  const i32 x0 = UnitGetX(p), y0 = UnitGetY(p);
  i32 x = x0, y = y0;
  // Starts out non-null, so the null seen afterwards must have been written by the search. The
  // coordinates, in contrast, have to keep their old values when no spot is found.
  GameRoom* out = room;
  QuestsFindFreeSpot(room, &x, &y, 1, 0x8000, &out, QUESTS_RING_LIMIT);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(x, x0);
  EXPECT_EQ(y, y0);
}

TEST_F(QuestServices, AMonsterNearAPointIsMarkedOnAskAndAnUnmadeClassGivesNull) {
  Unit* p = Player("P");
  GameRoom* room = UnitGetRoom(p);
  for (BOOL mark : {0, 1}) {
    Unit* m = QuestsSpawnMonsterNear(Game(), UnitGetX(p) + 3, UnitGetY(p) + 3, room, mark, kHusk);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->dwClassId, static_cast<u32>(kHusk));
    // Both bits must be set to count as marked; comparing with the whole mask keeps a single bit
    // from passing.
    EXPECT_EQ((m->dwFlags & 0x03000000u) == 0x03000000u, mark != 0);
  }
  // Every attempt fails for a class without a row; the search ends.
  EXPECT_EQ(QuestsSpawnMonsterNear(Game(), UnitGetX(p), UnitGetY(p), room, 1, 0xFFF0), nullptr);
  // For a first argument of 1 the number is returned unchanged; for 2 it is shifted by the count
  // of monster rows, which keeps the two ranges apart.
  EXPECT_EQ(QuestsGetPackId(1, 7), 7);
  EXPECT_EQ(QuestsGetPackId(2, 7), 7 + DataTablesGetMonStatsCount());
}

TEST_F(QuestServices, AGivenItemIsStoredDroppedOrGoneAndNothingIsLeftBehind) {
  Unit* p = Player("P");
  // An unknown code gives null even though the last argument allows dropping.
  EXPECT_EQ(QuestsGiveItem(Game(), p, ItemCode("zzz "), 0, 2, 1), nullptr);
  Unit* armour = QuestsGiveItem(Game(), p, ItemCode("swd "), 0, 2, 0);
  ASSERT_NE(armour, nullptr);
  EXPECT_EQ(armour->dwMode, static_cast<u32>(ITEM_MODE_STORED));
  EXPECT_TRUE(INVENTORYIsItemInInventory(p->pInventory, armour));
  // Checked before the comparison below, which would also hold if both values were 0.
  EXPECT_GT(Stat(armour, STATS_MAXDURABILITY), 0);
  EXPECT_EQ(Stat(armour, STATS_DURABILITY), Stat(armour, STATS_MAXDURABILITY));
  // Fill the grid, then one more without drop: nothing stays.
  u32 last = armour->dwUnitId;
  // The loop ends at the first refusal, and 200 is merely a bound that stops it if the grid never
  // fills.
  for (i32 i = 0; i < 200; ++i) {
    Unit* more = QuestsGiveItem(Game(), p, ItemCode("bdy "), 0, 2, 0);
    if (!more) break;
    last = more->dwUnitId;
  }
  const i32 held = ItemsHeld(p);
  EXPECT_EQ(QuestsGiveItem(Game(), p, ItemCode("bdy "), 0, 2, 0), nullptr);
  EXPECT_EQ(ItemsHeld(p), held);
  Unit* dropped = QuestsGiveItem(Game(), p, ItemCode("bdy "), 0, 2, 1);
  ASSERT_NE(dropped, nullptr);
  // The refused gifts lie between the last stored item and the dropped one. No id in that gap may
  // still lead to a unit, or a refused item would have been left in the game.
  for (u32 id = last + 1; id < dropped->dwUnitId; ++id) EXPECT_EQ(SUnitFindUnit(Game(), UNIT_ITEM, id), nullptr) << id;
  EXPECT_EQ(dropped->dwMode, static_cast<u32>(ITEM_MODE_ON_GROUND));
  EXPECT_LE(std::max(std::abs(UnitGetX(dropped) - UnitGetX(p)), std::abs(UnitGetY(dropped) - UnitGetY(p))),
            QUESTS_RING_LIMIT);
  EXPECT_EQ(ItemsHeld(p), held);
}

TEST_F(QuestServices, TakingACodeRemovesTheFirstStoredOneButNoneOnGridPageOne) {
  Unit* p = Player("P");
  Unit* kept = QuestsGiveItem(Game(), p, ItemCode("box "), 0, 2, 0);
  Unit* taken = QuestsGiveItem(Game(), p, ItemCode("box "), 0, 2, 0);
  ASSERT_NE(kept, nullptr);
  ASSERT_NE(taken, nullptr);
  // The ids are noted while both units exist, because the pointer to the removed item must not be
  // followed afterwards.
  const u32 keptId = kept->dwUnitId, takenId = taken->dwUnitId;
  // The first box is moved to page 1, so the removal has to pass over it and take the second.
  ITEMSDataSetPage(kept, 1);
  const i32 held = ItemsHeld(p);
  // The first call takes the second box, the next finds just the box on page 1 and leaves it, and
  // the unknown code changes nothing: one item fewer in total.
  for (const char* code : {"box ", "box ", "zzz "}) QuestsRemoveItemByCode(Game(), p, ItemCode(code));
  EXPECT_EQ(ItemsHeld(p), held - 1);
  EXPECT_EQ(SUnitFindUnit(Game(), UNIT_ITEM, takenId), nullptr);
  EXPECT_NE(SUnitFindUnit(Game(), UNIT_ITEM, keptId), nullptr);
}

TEST_F(QuestServices, RewardsMarkOnlyPlayersNotYetDoneOrRewarded) {
  Unit* fresh = Player("A");
  Unit* rewarded = Player("B");
  Unit* done = Player("C");
  constexpr i32 kIndex = 9, kEvent = 5;
  // This player has the reward pending but the quest not completed, so each of the two flags is
  // tested by itself as a reason to skip a player.
  QUESTRECORDSetQuestState(Flags(rewarded), kIndex, QUEST_FLAG_REWARD_PENDING);
  QUESTRECORDSetQuestState(Flags(done), kIndex, QUEST_FLAG_COMPLETED);
  QuestPlayerList list{};
  for (Unit* u : {fresh, rewarded, done}) QuestsPlayerListAdd(&list, u->dwUnitId);
  QuestsPlayerListAdd(&list, 0xABCDEF);  // gone
  QuestsGrantToPlayers(Game(), &list, kIndex, kEvent);
  struct Want {
    Unit* player;
    bool changed, pending, event;
  };
  // The rewarded player still shows the pending flag because it was set above; the missing changed
  // flag and event prove that the grant left that player alone.
  for (const Want& w : {Want{fresh, true, true, true}, Want{rewarded, false, true, false}, Want{done, false, false, false}}) {
    EXPECT_EQ(QUESTRECORDGetQuestState(Flags(w.player), kIndex, QUEST_FLAG_CHANGED) != 0, w.changed);
    EXPECT_EQ(QUESTRECORDGetQuestState(Flags(w.player), kIndex, QUEST_FLAG_REWARD_PENDING) != 0, w.pending);
    EXPECT_EQ(w.player->wPendingEvent == kEvent, w.event) << w.player->dwUnitId;
  }
}

// The travel tests call the travel service directly with a made-up NPC, then read the player's
// queue, quest flags and quest states to see what it did.
class QuestTravel : public HookKit {
 protected:
  // The NPC lives on the stack with just its type and class filled in, so the class is what tells
  // one traveller from another.
  void Travel(Unit* p, u32 npcClass) {
    Unit npc{};
    npc.eType = UNIT_MONSTER;
    npc.dwClassId = npcClass;
    QuestsNpcTravel(Game(), p, &npc, 1, 40);
  }
  static std::vector<u8> Ids(const std::vector<std::vector<u8>>& messages) {
    std::vector<u8> ids;
    for (const auto& m : messages) ids.push_back(m[0]);
    return ids;
  }
};

TEST_F(QuestTravel, LeavingTheFirstActMarksItOnceAndAlwaysReachesItsHooks) {
  Unit* p = Player("P");
  // Empties the queue of what creating the player sent, so that the exact lists below hold only
  // what the travel caused.
  Sent(p);
  Hear(6, QUEST_EVENT_CHANGE_LEVEL);
  Travel(p, 155);
  const auto first = Sent(p);
  // The record, the act mark, and the captive's quest closed on the way.
  EXPECT_EQ(Ids(first), (std::vector<u8>{0x28, 0x61, 0x5D}));
  // The second byte of the 0x5D message is the quest's id, here 4, whose state is checked further
  // down.
  EXPECT_EQ(first[2][1], 4);
  EXPECT_EQ(first[1], (std::vector<u8>{0x61, 2}));
  EXPECT_TRUE(QUESTRECORDGetQuestState(Flags(p), QUESTS_ACT1_DONE, QUEST_FLAG_COMPLETED));
  EXPECT_TRUE(QUESTRECORDGetQuestState(Flags(p), QUESTS_ACT1_DONE, QUEST_FLAG_CHANGED));
  // Quest 6 was listening during the first journey but heard nothing, as its flags were not yet
  // set.
  EXPECT_TRUE(Heard().empty());
  EXPECT_EQ(Q(4)->nState, 7) << "the captive's quest ends on the way to the next act";
  EXPECT_EQ(Q(4)->nShownState, 5);
  // Again, having left before, with quest 6 done and changed: no message,
  // but quest 6 hears event 3 and the travel hook runs.
  QUESTRECORDSetQuestState(Flags(p), 6, QUEST_FLAG_COMPLETED);
  QUESTRECORDSetQuestState(Flags(p), 6, QUEST_FLAG_CHANGED);
  Travel(p, 155);
  EXPECT_TRUE(Sent(p).empty());
  EXPECT_EQ(Heard(), (std::vector<std::string>{"6:3"}));
  EXPECT_EQ(Q(4)->nState, 7);
}

TEST_F(QuestTravel, TheOtherNpcsMarkTheirActsAndTheExpansionOneNeedsTheExpansion) {
  Unit* p = Player("P");
  Sent(p);
  // Refused without a message or a mark, since the expansion flag is not set yet; the same call
  // succeeds below once it is.
  Travel(p, 367);  // a classic game
  EXPECT_TRUE(Sent(p).empty());
  EXPECT_FALSE(QUESTRECORDGetQuestState(Flags(p), QUESTS_ACT4_DONE, QUEST_FLAG_COMPLETED));
  Travel(p, 210);
  EXPECT_EQ(Ids(Sent(p)), (std::vector<u8>{0x28, 0x61}));
  for (i32 index : {10, QUESTS_ACT2_DONE})
    EXPECT_TRUE(QUESTRECORDGetQuestState(Flags(p), index, QUEST_FLAG_COMPLETED)) << index;
  Travel(p, 148);  // not a travel NPC
  EXPECT_TRUE(Sent(p).empty());
  Game()->bExpansion = 1;
  Travel(p, 367);
  // The mark was sent for this act change already: only the record.
  EXPECT_EQ(Ids(Sent(p)), (std::vector<u8>{0x28}));
  EXPECT_TRUE(QUESTRECORDGetQuestState(Flags(p), QUESTS_ACT4_DONE, QUEST_FLAG_COMPLETED));
}

TEST_F(QuestTravel, GreetingsAreSentOnlyForMetNpcsOfAnActThatHasThem) {
  Unit* p = Player("P");
  Sent(p);
  QuestsSendActIntros(Game(), p, 0);
  // Marking act 3 has no visible effect: the send that follows stays silent, just like the one for
  // act 0 before any of its NPCs were marked.
  QuestsMarkActIntros(Game(), p, 3);
  QuestsSendActIntros(Game(), p, 3);
  EXPECT_TRUE(Sent(p).empty());
  Travel(p, 155);  // marks act 0's NPCs
  Sent(p);
  QuestsSendActIntros(Game(), p, 0);
  const auto sent = Sent(p);
  ASSERT_EQ(sent.size(), 1u);
  const std::vector<u8>& m = sent[0];
  // Two leading bytes, the second being the act, and then twelve class ids of two bytes each: 2 +
  // 12 * 2 = 26.
  ASSERT_EQ(m.size(), 26u);
  EXPECT_EQ(m[1], 0);
  const std::vector<i32> want = {148, 154, 150, 147, 155, 265, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  // The low byte comes first: class 265 arrives as 9, 1, since 9 + 1 * 256 = 265. Places without
  // an NPC hold 0xFFFF.
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(m[2 + 2 * i] | m[3 + 2 * i] << 8, want[i]) << i;
  QuestsSendActIntros(Game(), p, 1);
  EXPECT_TRUE(Sent(p).empty());
}

TEST_F(QuestTravel, NoticesClientEventsAndObjectTexts) {
  Unit* a = Player("A");
  Unit* b = Player("B");
  Sent(a), Sent(b);
  // The event is stored in the quest system and also sent to both players, each of whom gets the
  // record and then the event message.
  QuestsSetClientEvent(Game(), 12);
  EXPECT_EQ(QuestsGetSystem(Game())->nClientEvent, 12);
  for (Unit* p : {a, b}) {
    const auto sent = Sent(p);
    ASSERT_EQ(Ids(sent), (std::vector<u8>{0x28, 0x89})) << p->dwUnitId;
    EXPECT_EQ(sent[1], (std::vector<u8>{0x89, 12}));
  }
  QuestsSendNotice(a, 5);
  QuestsSendClosed(a, 5, 0);
  // This call adds no message, so three calls leave two in the queue.
  QuestsSendClosed(a, 5, 3);  // the player stands in a lower act
  EXPECT_EQ(Sent(a), (std::vector<std::vector<u8>>{{0x5D, 5, 2, 0, 0, 0}, {0x5D, 5, 0, 12, 0, 0}}));
  // With no unit given, the four id bytes are all 0xFF. The text id ends the compared part, low
  // byte first: 0x1234 is sent as 0x34, 0x12.
  QuestsSendObjectText(SUnitGetClient(a), nullptr, 0x1234);
  const auto text = Sent(a);
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(std::vector<u8>(text[0].begin(), text[0].begin() + 12),
            (std::vector<u8>{0x27, 2, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0x34, 0x12}));
}

}  // namespace
