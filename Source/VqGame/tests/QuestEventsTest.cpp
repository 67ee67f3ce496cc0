// Quest events that reach a unit's bound quests, forced kills, leaving with
// quest items and the binding of units.
#include "QuestKit.h"

#include <algorithm>
#include <memory>

#include "TableKeep.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqGame/ITEMS/Items.h"

namespace {

using namespace questtest;
using QuestEvents = QuestKit;

// A call answers 1 when it makes a new binding and 0 when nothing is added, both for a pair
// already bound and for an id that has no quest record.
TEST_F(QuestEvents, BindingAUnitTwiceAndToAMissingQuest) {
  Unit* m = Monster("M");
  EXPECT_EQ(QuestsNotifySpecialUnit(Game(), m, 3), 1);
  EXPECT_EQ(QuestsNotifySpecialUnit(Game(), m, 3), 0);
  EXPECT_EQ(QuestsNotifySpecialUnit(Game(), m, 77), 0);
  EXPECT_EQ(QuestsNotifySpecialUnit(Game(), m, 5), 1);
  Hear(3, QUEST_EVENT_MONSTER_KILLED);
  Hear(5, QUEST_EVENT_MONSTER_KILLED);
  // Quest 3 was bound before quest 5, so hearing 5 first pins the walk order; a single "3:8" also
  // shows that the refused second binding left no duplicate.
  QuestsTriggerEvent8(Game(), m, nullptr);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"5:8", "3:8"})) << "the most recently bound first";
}

TEST_F(QuestEvents, AnUnforcedPickupReachesOnlyAnActiveBoundQuestWhateverTheAct) {
  Unit* p = Player("P");
  Unit* item = Monster("I");  // any unit can carry a binding
  QuestsNotifySpecialUnit(Game(), item, 12);  // an act-2 quest
  Hear(12, QUEST_EVENT_ITEM_PICKUP);
  Q(12)->bActive = 0;
  QuestsTriggerEvent4(Game(), p, item);
  EXPECT_TRUE(Heard().empty());
  Q(12)->bActive = 1;
  QuestsTriggerEvent4(Game(), p, item);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"12:4"}));
}

TEST_F(QuestEvents, SomeKillsAreForcedToInactiveQuests) {
  const struct {
    u32 cls;
    bool heard;
  } cases[] = {{391, true}, {242, true}, {0, false}};
  for (const auto& c : cases) {
    Heard().clear();
    Unit* m = Monster("K" + std::to_string(c.cls));
    QuestsNotifySpecialUnit(Game(), m, 6);
    Hear(6, QUEST_EVENT_MONSTER_KILLED);
    Q(6)->bActive = 0;
    // The class is swapped just around the trigger: the monster is made and bound under its own
    // class, and gets it back before anything later looks at it.
    const u32 keep = m->dwClassId;
    m->dwClassId = c.cls;
    QuestsTriggerEvent8(Game(), m, nullptr);
    m->dwClassId = keep;
    EXPECT_EQ(!Heard().empty(), c.heard) << c.cls;
  }
  // An unbound unit's death reaches nobody.
  Heard().clear();
  QuestsTriggerEvent8(Game(), Monster("U"), nullptr);
  EXPECT_TRUE(Heard().empty());
}

TEST_F(QuestEvents, LeavingWithTwoItemsOfAQuestHearsNineTwiceThenTen) {
  Unit* p = Player("P");
  // Start items whose rows are marked for quest 5, two items in all.
  std::vector<ItemsRecord*> rows;
  for (Unit* i = INVENTORYGetFirstItem(p->pInventory); i; i = INVENTORYGetNextItem(i))
    rows.push_back(const_cast<ItemsRecord*>(ITEMSGetItemsRecord(i)));
  // Records are compared by address, since items of one class share a row. A count of 2 means that
  // marking one row marks both items.
  auto count = [&](ItemsRecord* r) { return std::count(rows.begin(), rows.end(), r); };
  std::vector<ItemsRecord*> marked;
  for (ItemsRecord* r : rows)
    if (count(r) == 2) marked = {r};
  // Fallback when no row occurs exactly twice: two rows held once each also make two items. The
  // inner loop keeps overwriting the pair, so the last partner wins, which does not matter here.
  for (ItemsRecord* r : rows)
    if (marked.empty() && count(r) == 1)
      for (ItemsRecord* o : rows)
        if (o != r && count(o) == 1) marked = {r, o};
  ASSERT_FALSE(marked.empty()) << "the kit's start items give two items to mark";
  std::vector<std::unique_ptr<srvtest::Keep<u8>>> keep;
  for (ItemsRecord* r : marked) {
    // The guards sit behind pointers so that the vector can grow without moving them.
    keep.push_back(std::make_unique<srvtest::Keep<u8>>(&r->nQuest));
    // The row holds the quest's id plus one: 6 stands for quest 5.
    r->nQuest = 6;
  }
  Hear(5, QUEST_EVENT_LEAVE_WITH_ITEM);
  Hear(5, QUEST_EVENT_PLAYER_LEAVE);
  Q(5)->bActive = 0;  // called directly, and the leave broadcast is forced
  // Each marked item gives one event 9, and event 10 follows after both.
  QuestsTriggerEvent10(Game(), p);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"5:9", "5:9", "5:10"}));
}

}  // namespace
