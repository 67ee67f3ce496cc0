// The announcements of item changes: who gets which message for an item's
// marks, the marks cleared after the update, an item freed once announced,
// and the two monster senders.
#include <cstring>
#include <functional>
#include <string>

#include "ItemModeKit.h"
#include "Tessel/KBytes.h"

namespace srvtest {
namespace {

// Puts marks on items, by hand or through inventory moves, and compares the messages queued for
// each client with the expected bytes. A marked item waits on its player's inventory list, a send
// turns its marks into messages for one client, and InvModeClearUnitItemUpdates then wipes the
// marks and frees the items that were removed. The sends leave the marks in place, so both clients
// must be served before the clear. Reading a client's queue also empties it, which is why many
// tests read it once and drop the result before the send they measure. The fixture adds to the kit
// a second player's client, for what onlookers are told.
class InvMode : public ItemModeKit {
 protected:
  // The client of a second player, who sees the first one's items.
  ClientRecord* OtherPlayersClient() {
    Unit* other = SeededPlayer();
    if (!other) return nullptr;
    // The inventory is made only when the seeded player lacks one, because a later test puts an
    // item on this player's cursor and into his belt.
    if (!other->pInventory) INVENTORYAlloc(m_game->pMemPool, other);
    return Client(other);
  }
};

TEST_F(InvMode, TheOwnerAndTheOthersGetTheirOwnMessage) {
  ClientRecord* otherClient = OtherPlayersClient();
  ASSERT_NE(otherClient, nullptr);
  struct Case {
    u32 cmd, itemFlags;
    // Each pair is a message id and its action, in sending order. An empty list means that the
    // client must get no item message.
    std::vector<std::pair<u8, u8>> owner, others;
  } cases[] = {
      // The item is stored: the pick-up's cursor message is passed over.
      {ITEM_CMD_PICKED_UP | ITEM_CMD_EQUIPPED, 0, {{0x9D, 6}}, {{0x9D, 6}}},
      {ITEM_CMD_PLACED, 0, {{0x9C, 4}}, {}},
      {ITEM_CMD_SWITCHED, 0, {{0x9D, 23}}, {{0x9D, 23}}},
      // Stored, so the cursor's message is passed over for the owner too.
      {ITEM_CMD_ON_CURSOR | ITEM_CMD_HAND_TO_PAGE, 0, {{0x9D, 17}}, {{0x9D, 17}}},
      {0, ITEM_MODE_FLAG_CHANGED, {{0x9D, 21}}, {}},
      {0, ITEM_MODE_FLAG_CHANGED | ITEM_MODE_FLAG_SWAP_SENT, {}, {}},
  };
  for (const Case& c : cases) {
    Unit* item = OnCursor("cap");
    ASSERT_TRUE(ItemModeAutoPlaceInPage(m_game, m_player, item, 0, 0, __FILE__, __LINE__));
    // Placing the cap leaves marks of its own. They are cleared here so that the case sees just
    // the flags set by hand below.
    InvModeClearUnitItemUpdates(m_player);
    ITEMSDataSetCmdFlags(item, c.cmd, 1);
    ITEMSDataSetFlags(item, c.itemFlags, 1);
    // The clear above also emptied the pending list, so the cap has to be listed again or the
    // update would not come across its new marks.
    INVENTORYAddItemIdToList(m_player->pInventory, item);
    // The other client is asked first, with the marks kept, because the owner's call below ends
    // with them cleared. In the reverse order the other client would have nothing left to be told.
    EXPECT_EQ(Announced(otherClient, m_player, true), c.others) << std::hex << c.cmd;
    EXPECT_EQ(Announced(), c.owner) << std::hex << c.cmd;
    // The clear must take the command marks, the change flags and the list entry together.
    // Anything left would be announced again by the next update.
    EXPECT_EQ(ITEMSDataGetCmdFlags(item), 0u);
    EXPECT_FALSE(ITEMSDataTestFlags(item, ITEM_MODE_FLAG_CHANGED | ITEM_MODE_FLAG_SWAP_SENT));
    EXPECT_EQ(INVENTORYGetFirstDeltaNode(m_player->pInventory), nullptr);
  }
}

TEST_F(InvMode, ABrokenItemIsToldByItsOwnerAndItself) {
  ClientRecord* otherClient = OtherPlayersClient();
  ASSERT_NE(otherClient, nullptr);
  struct Case {
    bool worn;
    u32 flag;
    // Onlookers see worn items only, so the cap lying in the grid is reported to its owner alone.
    bool othersToo;
  } cases[] = {{true, ITEM_MODE_FLAG_DISABLED, true},
               {true, ITEM_MODE_FLAG_RESTORED, true},
               {false, ITEM_MODE_FLAG_DISABLED, false}};
  for (const Case& c : cases) {
    Unit* item = OnCursor("cap");
    ASSERT_TRUE(c.worn ? ItemModeEquipItem(m_game, m_player, item->dwUnitId, 1, 1, nullptr)
                       : ItemModeAutoPlaceInPage(m_game, m_player, item, 0, 0, __FILE__, __LINE__));
    InvModeClearUnitItemUpdates(m_player);
    ITEMSDataSetFlags(item, c.flag, 1);
    INVENTORYAddItemIdToList(m_player->pInventory, item);
    // Both clients are served from the same marks, and the single clear follows the loop.
    for (ClientRecord* client : {otherClient, m_client}) {
      Sent(client);
      InvModeSendPlayerItems(m_game, m_player, client, nullptr);
      const auto m = Sent(client);
      if (client == otherClient && !c.othersToo) {
        EXPECT_TRUE(m.empty()) << std::hex << c.flag;
        continue;
      }
      ASSERT_EQ(m.size(), 1u) << std::hex << c.flag;
      ASSERT_EQ(m[0].size(), NetMsgItemPair::kSize);
      EXPECT_EQ(m[0][0], NetMsgItemPair::kId);
      EXPECT_EQ(m[0][NetMsgItemPair::kType], UNIT_PLAYER);
      // The message names the player by type and id, then the item by its own id. The flag itself
      // travels as the first value, so disabled and restored differ in that field alone.
      EXPECT_EQ(KLoad32(&m[0][NetMsgItemPair::kUnitId]), m_player->dwUnitId);
      EXPECT_EQ(KLoad32(&m[0][NetMsgItemPair::kOtherId]), item->dwUnitId);
      EXPECT_EQ(KLoad32(&m[0][NetMsgItemPair::kA]), c.flag);
      EXPECT_EQ(KLoad32(&m[0][NetMsgItemPair::kB]), 1u);
    }
    InvModeClearUnitItemUpdates(m_player);
    EXPECT_FALSE(ITEMSDataTestFlags(item, ITEM_MODE_FLAG_RESTORED)) << "cleared once told";
    // The head must be free again, since the next worn case equips another cap at the same body
    // location. The clear that follows frees the removed cap.
    ItemModeRemoveAnyItem(m_game, m_player, item);
    InvModeClearUnitItemUpdates(m_player);
  }
}

TEST_F(InvMode, AMonstersModifiersGoOnlyWithItsList) {
  Unit* monster = New(UNIT_MONSTER, 0, SUNIT_CREATE_PLACE, 1, 0, true);
  ASSERT_NE(monster, nullptr);
  auto* data = static_cast<MonsterData*>(monster->uTypeData);
  u8 mods[3] = {0x21, 0x43, 0x65};
  // The monster borrows a local array as its modifier list, so the old pointer and flags are kept
  // to be put back.
  void* const had = data->pModifiers;
  const u16 hadFlags = data->wDataFlags;
  data->pModifiers = mods;
  data->wUniqueIndex = 0x1234;
  data->dwTypeFlags = 0x4;
  // The list is already in place while bit 0x1 is off, so the empty result shows that the flag
  // decides, not a missing pointer.
  data->wDataFlags = static_cast<u16>(hadFlags & ~0x1);
  Sent();
  InvModeSendMonsterModifiers(m_client, monster);
  EXPECT_TRUE(Sent().empty()) << "without data flag 0x1";
  data->wDataFlags = static_cast<u16>(hadFlags | 0x1);
  InvModeSendMonsterModifiers(m_client, monster);
  const auto m = Sent();
  // Restored before the first assertion that can leave the test. An early return would otherwise
  // leave the monster pointing at an array that no longer exists.
  data->pModifiers = had;
  data->wDataFlags = hadFlags;
  ASSERT_EQ(m.size(), 1u);
  // Fourteen bytes: the id 0x57, four for the unit id, then 1, the unique index 0x1234 low byte
  // first as 0x34 0x12, the three modifiers in list order, and a closing 0, 1, 0.
  const std::vector<u8> want = {0x57, 0, 0, 0, 0, 1, 0x34, 0x12, 0x21, 0x43, 0x65, 0, 1, 0};
  std::vector<u8> got = m[0];
  ASSERT_EQ(got.size(), want.size());
  // The unit id differs from run to run, so it is blanked in the copy and checked apart against
  // the untouched message.
  std::memcpy(&got[1], "\0\0\0\0", 4);
  EXPECT_EQ(KLoad32(&m[0][1]), monster->dwUnitId);
  EXPECT_EQ(got, want);
}

TEST_F(InvMode, AnItemMarkedToBeFreedGoesAfterItsMessage) {
  Unit* item = OnCursor("cap");
  ASSERT_TRUE(ItemModeEquipItem(m_game, m_player, item->dwUnitId, 1, 1, nullptr));
  InvModeClearUnitItemUpdates(m_player);
  // The id is saved because the item's memory is gone after the clear, when only a lookup by id
  // can still be made.
  const u32 id = item->dwUnitId;
  ItemModeRemoveAnyItem(m_game, m_player, item);
  // Removal takes the item off the player but keeps it pending, so that its last message can still
  // name it.
  EXPECT_TRUE(InvModeUnitHasPendingItems(m_player));
  InvModeSendPlayerItems(m_game, m_player, m_client, nullptr);
  EXPECT_NE(SUnitFindUnit(m_game, UNIT_ITEM, id), nullptr) << "sent, not yet freed";
  InvModeClearUnitItemUpdates(m_player);
  EXPECT_EQ(SUnitFindUnit(m_game, UNIT_ITEM, id), nullptr);
  EXPECT_FALSE(InvModeUnitHasPendingItems(m_player));
}

TEST_F(InvMode, APickUpMovedOnBeforeTheUpdateIsAnnouncedWhereTheItemIs) {
  // Each case picks a potion up onto the cursor, then makes its second move
  // (or none) before the update; the place the item holds must survive it.
  struct Case {
    const char* what;
    // Returns whether the move succeeded. The mode reached is checked separately, against the
    // case's own.
    std::function<bool(Unit*)> move;
    std::vector<std::pair<u8, u8>> owner;
    i32 mode, x, y;  // x, y: belt position or cell; -1: the ground square before the update
  } cases[] = {
      {"kept on the cursor", [](Unit*) { return true; }, {{0x9C, 1}}, ITEM_MODE_CURSOR, 0, 0},
      {"belted", [&](Unit* i) { return ItemModePutInBelt(m_game, m_player, i->dwUnitId, 5, 0, nullptr) == 1; },
       {{0x9C, 14}}, ITEM_MODE_BELT, 5, 0},
      {"placed in the grid",
       [&](Unit* i) {
         ITEMSDataSetPage(i, 0);
         return ItemModePlaceItemInInventory(__FILE__, __LINE__, m_game, m_player, i->dwUnitId, 2, 1, 0, 1,
                                             nullptr) == 1;
       },
       {{0x9C, 4}}, ITEM_MODE_STORED, 2, 1},
      {"dropped again", [&](Unit* i) { ItemModeDropToGround(m_game, m_player, i->dwUnitId); return true; }, {},
       ITEM_MODE_ON_GROUND, -1, -1},
  };
  for (const Case& c : cases) {
    Unit* item = OnGround("hp1");
    ASSERT_NE(item, nullptr);
    BOOL out = 0;
    ItemModePickUpToCursor(m_game, m_player, item->dwUnitId, &out);
    ASSERT_EQ(item->dwMode, ITEM_MODE_CURSOR) << c.what;
    ASSERT_TRUE(c.move(item)) << c.what;
    ASSERT_EQ(static_cast<i32>(item->dwMode), c.mode) << c.what;
    // The ground square is read before the update. Read afterwards, it would agree with itself
    // even if the update had moved the potion.
    const i32 x = c.x < 0 ? UnitGetX(item) : c.x, y = c.y < 0 ? UnitGetY(item) : c.y;
    // The pick-up's own message, action 1, is expected only while the potion stays on the cursor.
    // A later move replaces it, as with 14 for the belt, and a drop leaves nothing to tell the
    // owner.
    EXPECT_EQ(Announced(), c.owner) << c.what;
    if (c.mode == ITEM_MODE_ON_GROUND) {
      EXPECT_EQ(UnitGetX(item), x) << c.what;
      EXPECT_EQ(UnitGetY(item), y) << c.what;
      continue;
    }
    // The belt and the grid share these coordinates: belt position 5 reads back as 5, 0 and the
    // grid cell as 2, 1. An update acting on the outdated pick-up would overwrite them.
    EXPECT_EQ(INVENTORYItemStaticX(item), x) << c.what;
    EXPECT_EQ(INVENTORYItemStaticY(item), y) << c.what;
    // Out of the way of the next case.
    if (item->dwMode == ITEM_MODE_BELT) ItemModeRemoveBeltItem(m_game, m_player, item);
    else ItemModeRemoveAnyItem(m_game, m_player, item);
    // Clears the marks left by the removal and frees the potion, so the next case starts with an
    // empty list and queue.
    InvModeClearUnitItemUpdates(m_player);
    Sent();
  }
}

TEST_F(InvMode, AMoveToTheCursorCarriedOnBeforeTheUpdateIsAnnouncedWhereTheItemIs) {
  ClientRecord* otherClient = OtherPlayersClient();
  ASSERT_NE(otherClient, nullptr);
  BOOL out = 0;
  // Each first move leaves its item on the cursor with its own mark; `extra`
  // gathers what else it made, to be cleared away after the case.
  std::vector<Unit*> extra;
  // Leaves a helm on the head with no marks and no queued messages, so what follows comes from
  // taking it off or swapping it.
  const auto worn = [&](const char* code) {
    Unit* helm = OnCursor(code);
    EXPECT_TRUE(helm && ItemModeEquipItem(m_game, m_player, helm->dwUnitId, 1, 1, nullptr));
    InvModeClearUnitItemUpdates(m_player);
    Sent();
    return helm;
  };
  struct First {
    const char* what;
    bool potion;  // else a helm, worn on the head first
    std::function<Unit*()> move;
    std::pair<u8, u8> kept;  // the owner's message while it stays on the cursor
    // Holds for every later move as well: a cap taken off and then stored or dropped must still be
    // reported to others as leaving the body, with action 8 or 9.
    std::vector<std::pair<u8, u8>> others;
  } firsts[] = {
      {"taken from the grid", true,
       [&] {
         Unit* i = Stored("hp1");
         EXPECT_EQ(ItemModeTakeStoredItem(m_game, m_player, i->dwUnitId, &out, 1, 0, nullptr, 0), 1);
         return i;
       },
       {0x9D, 5}, {}},
      {"taken from the belt", true,
       [&] {
         Unit* i = InBelt("hp1", 5);
         EXPECT_EQ(ItemModeTakeFromBelt(m_game, m_player, i->dwUnitId, &out), 1);
         return i;
       },
       {0x9C, 15}, {}},
      {"swapped out of the grid", true,
       [&] {
         Unit* i = Stored("hp1");
         Unit* in = OnCursor("hp1");
         // The incoming potion takes the old one's cell and stays there, so it is noted for the
         // cleanup.
         extra.push_back(in);
         EXPECT_EQ(ItemModeSwapStoredItem(m_game, m_player, in->dwUnitId, i->dwUnitId, INVENTORYItemStaticX(i),
                                          INVENTORYItemStaticY(i), &out),
                   1);
         return i;
       },
       {0x9C, 13}, {}},
      {"swapped out of the belt", true,
       [&] {
         Unit* i = InBelt("hp1", 5);
         Unit* in = OnCursor("hp1");
         // The incoming potion now fills belt position 5, which is why the later belt move uses
         // position 6.
         extra.push_back(in);
         EXPECT_EQ(ItemModeSwapBeltItem(m_game, m_player, in->dwUnitId, i->dwUnitId, &out), 1);
         return i;
       },
       {0x9C, 16}, {}},
      {"made on the cursor", true,
       [&] {
         Unit* i = Make("hp1", 2, 10, 1, 2);
         EXPECT_EQ(ItemModePutOnCursor(m_game, m_player, i), 1);
         return i;
       },
       {0x9C, 18}, {}},
      {"taken off", false,
       [&] {
         Unit* i = worn("cap");
         EXPECT_EQ(ItemModeUnequipItem(m_game, m_player, 1, 0, &out), 1);
         return i;
       },
       {0x9D, 8}, {{0x9D, 8}}},
      {"swapped off", false,
       [&] {
         Unit* i = worn("cap");
         Unit* in = OnCursor("cap");
         extra.push_back(in);
         EXPECT_EQ(ItemModeSwapEquippedItem(m_game, m_player, in->dwUnitId, 1, 1, &out), 1);
         return i;
       },
       {0x9D, 9}, {{0x9D, 9}}},
  };
  struct Later {
    const char* what;
    bool potionOnly;
    std::function<bool(Unit*)> move;
    i32 mode, x, y;  // x, y: belt position or cell; -1: the ground square it lies on
    std::vector<std::pair<u8, u8>> owner;  // empty: the first move's own message
  } laters[] = {
      {"kept on the cursor", false, [](Unit*) { return true; }, ITEM_MODE_CURSOR, 0, 0, {}},
      {"belted", true,
       [&](Unit* i) { return ItemModePutInBelt(m_game, m_player, i->dwUnitId, 6, 0, nullptr) == 1; }, ITEM_MODE_BELT,
       6, 0, {{0x9C, 14}}},
      {"placed in the grid",
       false,
       [&](Unit* i) {
         ITEMSDataSetPage(i, 0);
         return ItemModePlaceItemInInventory(__FILE__, __LINE__, m_game, m_player, i->dwUnitId, 6, 1, 0, 1,
                                             nullptr) == 1;
       },
       ITEM_MODE_STORED, 6, 1, {{0x9C, 4}}},
      {"dropped", false, [&](Unit* i) { ItemModeDropToGround(m_game, m_player, i->dwUnitId); return true; },
       ITEM_MODE_ON_GROUND, -1, -1, {}},
  };
  // Seven first moves meet four later ones. The two helm moves skip the belt, which gives 5 * 4 +
  // 2 * 3 = 26 pairs.
  for (const First& f : firsts) {
    for (const Later& l : laters) {
      if (l.potionOnly && !f.potion) continue;
      const std::string what = std::string(f.what) + ", then " + l.what;
      // Emptied before the first move, because that move fills it through its captured reference.
      extra.clear();
      Unit* item = f.move();
      ASSERT_NE(item, nullptr) << what;
      ASSERT_EQ(item->dwMode, ITEM_MODE_CURSOR) << what;
      ASSERT_TRUE(l.move(item)) << what;
      ASSERT_EQ(static_cast<i32>(item->dwMode), l.mode) << what;
      const i32 x = l.x < 0 ? UnitGetX(item) : l.x, y = l.y < 0 ? UnitGetY(item) : l.y;
      // The item's own messages, as the owner's update and another's send them.
      for (ClientRecord* c : {m_client, otherClient}) {
        Sent(c);
        // Called for the one item directly, not through the player's list, so messages about the
        // swapped-in item do not mix with the result.
        InvModeSendItemAction(c, m_player, item);
        std::vector<std::pair<u8, u8>> got;
        for (const auto& m : Sent(c))
          if (m[0] == 0x9C || m[0] == 0x9D) got.emplace_back(m[0], m[NetMsgItemAction::kAction]);
        std::vector<std::pair<u8, u8>> want = c == otherClient ? f.others : l.owner;
        // An empty owner list stands for the first move's message only on the cursor. Taken from
        // the grid and kept, the potion gives 0x9D with action 5; taken and dropped, it gives no
        // message at all.
        if (c == m_client && l.mode == ITEM_MODE_CURSOR) want = {f.kept};
        EXPECT_EQ(got, want) << what << (c == otherClient ? " (another's client)" : "");
      }
      if (l.mode == ITEM_MODE_ON_GROUND) {
        EXPECT_EQ(UnitGetX(item), x) << what;
        EXPECT_EQ(UnitGetY(item), y) << what;
      } else if (l.mode != ITEM_MODE_CURSOR) {
        EXPECT_EQ(INVENTORYItemStaticX(item), x) << what;
        EXPECT_EQ(INVENTORYItemStaticY(item), y) << what;
      }
      InvModeClearUnitItemUpdates(m_player);
      // The cursor's item first: nothing comes off the body onto a full cursor.
      extra.insert(extra.begin(), item);
      // After "swapped off, kept on the cursor" the list is the old cap, then the worn one.
      // Removing the first empties the cursor, and the second can then be taken off onto it.
      for (Unit* i : extra) {
        if (i->dwMode == ITEM_MODE_BODY && ItemModeUnequipItem(m_game, m_player, 1, 0, &out) != 1)
          ADD_FAILURE() << what << ": the head keeps its cap";
        // Tested anew rather than as an else of the step above: a cap just taken off is now in
        // cursor mode and must still be removed. Dropped items belong to no inventory and are left
        // lying.
        if (i->dwMode == ITEM_MODE_BELT) ItemModeRemoveBeltItem(m_game, m_player, i);
        else if (i->dwMode != ITEM_MODE_ON_GROUND) ItemModeRemoveAnyItem(m_game, m_player, i);
      }
      InvModeClearUnitItemUpdates(m_player);
      Sent();
      Sent(otherClient);
    }
  }
}

TEST_F(InvMode, AnItemTakenThenHandedToAnotherIsNotPlacedAmongTheFirstHoldersItems) {
  ClientRecord* otherClient = OtherPlayersClient();
  ASSERT_NE(otherClient, nullptr);
  Unit* other = ClientGetPlayerUnit(otherClient, 0);
  Unit* potion = Stored("hp1");
  ASSERT_NE(potion, nullptr);
  BOOL out = 0;
  // Taken from the first player's grid, then onto the other's cursor and into
  // his belt, all before the update.
  ASSERT_EQ(ItemModeTakeStoredItem(m_game, m_player, potion->dwUnitId, &out, 1, 0, nullptr, 0), 1);
  // The take left the potion as the first player's cursor item. That link is cut by hand before
  // the other player receives it, or both would hold it.
  INVENTORYSetCursorItem(m_player->pInventory, nullptr);
  ASSERT_EQ(ItemModePutOnCursor(m_game, other, potion), 1);
  ASSERT_EQ(ItemModePutInBelt(m_game, other, potion->dwUnitId, 6, 0, nullptr), 1);
  // The first player's list still names it, with the other's belt mark.
  EXPECT_EQ(Announced(nullptr, nullptr, true), (std::vector<std::pair<u8, u8>>{}));
  // The belt message must come from the new holder's update, and the first player's must stay
  // silent although both can reach the same marks.
  EXPECT_EQ(Announced(otherClient, other), (std::vector<std::pair<u8, u8>>{{0x9C, 14}}));
  InvModeClearUnitItemUpdates(m_player);
  // Clearing the first player's outdated entry must not touch the place the potion now has in the
  // other's belt.
  EXPECT_EQ(INVENTORYItemStaticX(potion), 6);
}

TEST_F(InvMode, AMonstersLifeIsSentAsAFractionOf128) {
  // A class whose row brings no skills, whose states would add to the life.
  Unit* monster = New(UNIT_MONSTER, PlainMonsterClass(), SUNIT_CREATE_PLACE, 1, 0, true);
  ASSERT_NE(monster, nullptr);
  struct Case {
    i32 life, max;
    u32 typeFlags;
    u8 sent;
  } cases[] = {{50 * 256, 100 * 256, 0, 63}, {100 * 256, 100 * 256, 0x100, 127 | 0x80}, {1, 200, 0, 127}};
  for (const Case& c : cases) {
    StatsSetUnitStat(monster, STATS_MAXHP, c.max, 0);
    StatsSetUnitStat(monster, STATS_HITPOINTS, c.life, 0);
    static_cast<MonsterData*>(monster->uTypeData)->dwTypeFlags = c.typeFlags;
    Sent();
    InvModeSendMonsterLife(m_client, monster);
    const auto m = Sent();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0][0], 0x0C);
    // Nine bytes in all, with the life in the last one.
    EXPECT_EQ(m[0].size(), 9u);
    EXPECT_EQ(m[0][8], c.sent) << c.life << "/" << c.max;
  }
}

}  // namespace
}  // namespace srvtest
