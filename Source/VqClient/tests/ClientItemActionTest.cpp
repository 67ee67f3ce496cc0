// The item actions and the item state messages on the client, over item
// records in message form of the kit's rows: where each action leaves the
// client's copy, what it tells the cursor, the panels and the server, the
// disagreements it refuses, and the pending mark.
#include <gtest/gtest.h>

#include "ClientMsgKit.h"
#include "ClientTownRoom.h"
#include "ItemRecordKit.h"
#include "SoundRequests.h"
#include "Corbel/Src/BitBuffer.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/Sound/ClientSound.h"
#include "VqClient/UI/Panel.h"
#include "VqClient/UI/npcmenu.h"
#include "VqClient/UI/stashcube.h"
#include "VqCommon/QuestRecord/QuestRecord.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UNIT/Item.h"
#include "VqClient/UNIT/ItemAction.h"
#include "VqClient/UNIT/ItemPending.h"
#include "net/SRC/NetClientMsg.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemStream.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"

namespace vqtest {
namespace {

constexpr u32 kIdentified = ITEMFLAG_IDENTIFIED;

std::vector<std::vector<u8>> gSent;
u32 Catch(const u8* bytes, u32 length) {
  gSent.emplace_back(bytes, bytes + length);
  return length;
}

// Where the record puts the item.
struct Place {
  const char* code;
  u8 mode;
  u8 page = ITEM_NO_PAGE;
  u8 body = 0;
  i32 x = 0, y = 0;
  u32 flags = 0;
  bool identified = true;  // item flag 0x10
};

std::vector<u8> Record(const Place& p) {
  std::vector<u8> r = ItemRecord(p.code, p.mode, p.page, p.body, p.x, p.y, (p.identified ? kIdentified : 0) | p.flags);
  EXPECT_FALSE(r.empty()) << p.code;
  return r;
}

Msg Wrap(const std::vector<u8>& bytes) {
  Msg m(bytes[0]);
  m.bytes = bytes;
  return m;
}
Msg Ground(u8 action, u32 id, const Place& p) { return Wrap(ItemActionMessage(action, id, 0xFF, 0, Record(p))); }
Msg Owned(u8 action, u32 id, u32 ownerType, u32 ownerId, const Place& p, u8 component = 0) {
  return Wrap(ItemActionMessage(action, id, ownerType, ownerId, Record(p), component));
}

class ClientItemAction : public ClientMsgKit {
 protected:
  void SetUp() override {
    ClientMsgKit::SetUp();
    gSent.clear();
    SendResetLastMessage();
    ClientSetTransportSend(Catch);
    soundrequests::Start(1000);
    ASSERT_NE(m_player->pInventory, nullptr);
  }
  void TearDown() override {
    ClientSetTransportSend(nullptr);
    soundrequests::Stop();
    ClientMsgKit::TearDown();
  }
  Inventory* Inv() const { return m_player->pInventory; }
  static Unit* Item(u32 id) { return FindClientUnit(id, UNIT_ITEM); }
  // Where a held item is: mode, page, cell or body location.
  static std::string Where(u32 id) {
    Unit* it = Item(id);
    if (!it) return "gone";
    return "mode " + std::to_string(it->dwMode) + " page " + std::to_string(ITEMSDataGetPage(it)) + " at " +
           std::to_string(INVENTORYItemStaticX(it)) + "," + std::to_string(INVENTORYItemStaticY(it)) + " body " +
           std::to_string(ITEMSDataGetBodyLocation(it));
  }
  u32 SentOf(u8 id) const {
    u32 n = 0;
    for (const auto& m : gSent) n += !m.empty() && m[0] == id;
    return n;
  }
  // An item on the player's cursor, as action 18 puts it there.
  Unit* OnCursor(u32 id, const char* code = "hp1") {
    Ground(18, id, {code, ITEM_CLIENT_CURSOR}).send();
    return Item(id);
  }
};

TEST_F(ClientItemAction, TheTableTakesEachActionFromItsOwnMessageOnly) {
  const struct Case {
    const char* what;
    Msg message;
  } cases[] = {
      {"action 30 in 0x9C", Ground(30, 60, {"hp1", ITEM_CLIENT_CURSOR})},
      {"action 30 in 0x9D", Owned(30, 60, UNIT_PLAYER, 1, {"hp1", ITEM_CLIENT_CURSOR})},
      {"action 6 in 0x9C", Ground(6, 60, {"hlm", ITEM_CLIENT_BODY, ITEM_NO_PAGE, 1})},
      {"action 4 in 0x9D", Owned(4, 60, UNIT_PLAYER, 1, {"hp1", ITEM_CLIENT_STORED, 0})},
      {"a record cut short", Ground(18, 60, {"hp1", ITEM_CLIENT_CURSOR}).to(12)},
  };
  for (const Case& c : cases) {
    Msg m = c.message;
    m.bytes[2] = static_cast<u8>(m.bytes.size());
    m.send();
    EXPECT_EQ(Item(60), nullptr) << c.what;
    EXPECT_EQ(GetCursorItem(), nullptr) << c.what;
  }
}

TEST_F(ClientItemAction, ARebuiltItemIsANewUnitAndTheCursorFollowsIt) {
  Unit* first = OnCursor(60);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetCursorItem(), first);
  EXPECT_EQ(INVENTORYGetCursorItem(Inv()), first);
  // The same id again: the old unit goes, the cursor shows the new one.
  Ground(18, 60, {"hp1", ITEM_CLIENT_CURSOR, ITEM_NO_PAGE, 0, 0, 0, ITEM_HEADER_REBUILD}).send();
  Unit* second = Item(60);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetCursorItem(), second);
  EXPECT_EQ(INVENTORYGetCursorItem(Inv()), second);
}

TEST_F(ClientItemAction, TwoItemsNeverShareTheCursorNorAnItemTwoPlaces) {
  // A second item on the cursor takes the first one off it; a stored item
  // put on the cursor leaves its page (the server never asks for either, the
  // bytes may).
  Unit* first = OnCursor(66);
  Ground(4, 67, {"hp1", ITEM_CLIENT_STORED, 0, 0, 1, 0}).send();
  Unit* stored = Item(67);
  Ground(1, 68, {"hp1", ITEM_CLIENT_CURSOR}).send();
  EXPECT_EQ(INVENTORYGetCursorItem(Inv()), Item(68));
  EXPECT_EQ(INVENTORYGetItemNode(first)->inventory, nullptr);
  ItemActionPutOnCursor(Inv(), stored);
  EXPECT_EQ(INVENTORYGetCursorItem(Inv()), stored);
  EXPECT_EQ(INVENTORYGetItemPlacement(stored), 0);
  EXPECT_EQ(INVENTORYGetItemCount(Inv()), 0);
  // A worn helm told to go into the belt (which refuses it) leaves the body
  // first: the body grid never keeps a cell for an item gone.
  Owned(6, 69, UNIT_PLAYER, 1, {"hlm", ITEM_CLIENT_BODY, ITEM_NO_PAGE, 1}).send();
  ASSERT_EQ(INVENTORYGetItemFromBodyLoc(Inv(), 1), Item(69));
  Ground(14, 69, {"hlm", ITEM_CLIENT_BELT, ITEM_NO_PAGE, 0, 3, 0}).send();
  Ground(18, 69, {"hlm", ITEM_CLIENT_CURSOR}).send();
  EXPECT_EQ(INVENTORYGetItemFromBodyLoc(Inv(), 1), nullptr);
}

TEST_F(ClientItemAction, TheNewItemNoticeGoesOnlyWhereAskedForAndForAnItemTheServerMade) {
  const struct Case {
    const char* what;
    Msg message;
    u32 notices;
  } cases[] = {
      {"action 4 with 0x2", Ground(4, 61, {"hp1", ITEM_CLIENT_STORED, 0, 0, 1, 1, ITEM_HEADER_NEW, false}), 1},
      {"action 4 with 0x2 and 0x10", Ground(4, 62, {"hp1", ITEM_CLIENT_STORED, 0, 0, 2, 1, ITEM_HEADER_NEW}), 0},
      {"action 4 without 0x2", Ground(4, 63, {"hp1", ITEM_CLIENT_STORED, 0, 0, 3, 1, 0, false}), 0},
      {"action 18 with 0x2",
       Ground(18, 64, {"hp1", ITEM_CLIENT_CURSOR, ITEM_NO_PAGE, 0, 0, 0, ITEM_HEADER_NEW, false}), 0},
      {"action 6 for the player",
       Owned(6, 65, UNIT_PLAYER, 1, {"hlm", 1, ITEM_NO_PAGE, 1, 0, 0, ITEM_HEADER_NEW, false}), 1},
  };
  for (const Case& c : cases) {
    gSent.clear();
    SendResetLastMessage();
    c.message.send();
    EXPECT_EQ(SentOf(0x37), c.notices) << c.what;
    if (c.notices) {
      ASSERT_EQ(gSent.back().size(), 5u) << c.what;
      EXPECT_EQ(KLoad32(gSent.back().data() + 1), KLoad32(c.message.bytes.data() + 4)) << c.what;
    }
    // The notice bit does not stay on the client's copy.
    if (Unit* it = Item(KLoad32(c.message.bytes.data() + 4))) {
      EXPECT_FALSE(ITEMSDataTestFlags(it, ITEM_HEADER_NEW)) << c.what;
    }
  }
}

TEST_F(ClientItemAction, StoringInThePlayersPagesSoundsOrClearsTheCursor) {
  Unit* held = OnCursor(70);
  const i32 before = soundrequests::Last();
  // Page 1 plays the drop sound (none for a row without one) and leaves the cursor.
  Ground(4, 71, {"hp1", ITEM_CLIENT_STORED, 1, 0, 0, 0}).send();
  EXPECT_EQ(Where(71), "mode 0 page 1 at 0,0 body 0");
  EXPECT_EQ(GetCursorItem(), held);
  const i32 drop = ItemGetDropSound(Item(71));
  EXPECT_EQ(soundrequests::Last(), drop > 0 ? drop : before);
  // Page 0 clears it.
  Ground(4, 72, {"hp1", ITEM_CLIENT_STORED, 0, 0, 2, 1}).send();
  EXPECT_EQ(Where(72), "mode 0 page 0 at 2,1 body 0");
  EXPECT_EQ(GetCursorItem(), nullptr);
  EXPECT_TRUE(INVENTORYIsItemInInventory(Inv(), Item(72)));
}

class ClientItemGround : public ClientItemAction {};

TEST_F(ClientItemGround, ThePlayersPagesBeltAndCursor) {
  // Into the belt (action 14), the slot flagged and the answer told.
  Given();
  Ground(14, 80, {"hp1", ITEM_CLIENT_BELT, ITEM_NO_PAGE, 0, 3, 0}).send();
  EXPECT_EQ(Where(80), "mode 2 page 255 at 3,0 body 0");
  EXPECT_EQ(INVENTORYGetBeltItem(Inv(), 3), Item(80));
  EXPECT_EQ(Given(), "NpcTradeOnItemAnswer 0 80");
  // The slot is flagged: its use key now asks the server to use the potion.
  BeltUseSlotKey(3);
  EXPECT_EQ(SentOf(0x26), 1u);
  // Out of the belt to the cursor (action 16, the item in mode 2).
  Ground(16, 80, {"hp1", ITEM_CLIENT_CURSOR}).send();
  EXPECT_EQ(GetCursorItem(), Item(80));
  EXPECT_EQ(INVENTORYGetBeltItem(Inv(), 3), nullptr);
  // Onto page 0 (action 13 from the cursor), the cursor left alone.
  Ground(13, 80, {"hp1", ITEM_CLIENT_STORED, 0, 0, 4, 2}).send();
  EXPECT_EQ(Where(80), "mode 0 page 0 at 4,2 body 0");
  // Back to the cursor (action 13 from the page).
  Ground(13, 80, {"hp1", ITEM_CLIENT_CURSOR}).send();
  EXPECT_EQ(Item(80)->dwMode, ITEM_CLIENT_CURSOR);
  EXPECT_FALSE(INVENTORYIsItemInInventory(Inv(), Item(80)) && INVENTORYGetItemNodePage(Item(80)) == 1);
  EXPECT_EQ(GetCursorItem(), Item(80));
}

TEST_F(ClientItemGround, EdgesOfTheGroundActions) {
  // Action 4 with page 0xFF changes mode and flags and stores nowhere.
  OnCursor(81);
  Ground(4, 81, {"hp1", ITEM_CLIENT_STORED, ITEM_NO_PAGE, 0, 0, 0, 0x4000}).send();
  EXPECT_EQ(Item(81)->dwMode, ITEM_CLIENT_STORED);
  EXPECT_TRUE(ITEMSDataTestFlags(Item(81), 0x4000));
  EXPECT_EQ(INVENTORYGetItemPlacement(Item(81)), 0);
  // Action 15 with 0x20: the belt item is used up, the cursor empty.
  Ground(14, 82, {"hp1", ITEM_CLIENT_BELT, ITEM_NO_PAGE, 0, 1, 0}).send();
  ASSERT_NE(Item(82), nullptr);
  OnCursor(83);
  Ground(15, 82, {"hp1", ITEM_CLIENT_CURSOR, ITEM_NO_PAGE, 0, 1, 0, ITEM_HEADER_GONE}).send();
  EXPECT_EQ(Item(82), nullptr);
  EXPECT_EQ(GetCursorItem(), nullptr);
  EXPECT_EQ(INVENTORYGetBeltItem(Inv(), 1), nullptr);
  // Action 16 for an item neither in the belt nor on the cursor: nothing.
  Ground(4, 84, {"hp1", ITEM_CLIENT_STORED, 0, 0, 0, 0}).send();
  const std::string before = Where(84);
  Ground(16, 84, {"hp1", ITEM_CLIENT_BELT, ITEM_NO_PAGE, 0, 2, 0}).send();
  EXPECT_EQ(Where(84), before);
  // Action 10 re-reads the item in place: with 0x8 the cursor stays and
  // its item's mark goes.
  Unit* marked = OnCursor(85);
  ItemSetPending(marked);
  Ground(10, 85, {"hp1", ITEM_CLIENT_CURSOR, ITEM_NO_PAGE, 0, 0, 0, ITEM_HEADER_KEEP_CURSOR}).send();
  EXPECT_EQ(GetCursorItem(), Item(85));
  EXPECT_FALSE(ItemIsPending(Item(85)));
}

// Only a quest item's code stored in page 3 plays the cube's animation and
// marks the quest bit. The kit has no row of that code: a potion's row
// carries it while the record is read.
TEST_F(ClientItemGround, AQuestItemStoredInPageThreeTellsTheInventory) {
  ItemsRecord* row = DataTablesGetItemsRecord(DataTablesGetItemsIndexFromCode(ItemCode("hp1 ")));
  ASSERT_NE(row, nullptr);
  const u32 code = row->dwCode;
  const struct Case {
    bool quest;
    u8 page;
    bool told;
  } cases[] = {{true, 3, true}, {true, 0, false}, {false, 3, false}};
  ASSERT_NE(ClientGetQuestRecord(), nullptr);
  u32 id = 200;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.quest ? "quest code" : "potion") << " into page " << int(c.page));
    const i32 x = 2 * static_cast<i32>(id - 200);
    const Msg m = Ground(4, id, {"hp1", ITEM_CLIENT_STORED, c.page, 0, x, 0});
    if (c.quest) row->dwCode = ItemCode("hst ");
    Given();
    m.send();
    row->dwCode = code;
    EXPECT_EQ(Where(id), "mode 0 page " + std::to_string(c.page) + " at " + std::to_string(x) + ",0 body 0");
    EXPECT_EQ(CubeAnimIsPlaying() != 0, c.told);
    EXPECT_EQ(QUESTRECORDGetQuestState(ClientGetQuestRecord(), 10, 11) != 0, c.told);
    StashCubeReset();
    QUESTRECORDClearQuestState(ClientGetQuestRecord(), 10, 11);
    ++id;
  }
}

TEST_F(ClientItemGround, DisagreementsAreRefusedAndChangeNothing) {
  const struct Case {
    const char* what;
    Msg message;
  } cases[] = {
      {"action 1 for an item already held", Ground(1, 90, {"hp1", ITEM_CLIENT_CURSOR})},
      {"action 3 for an item in a page", Ground(3, 91, {"hp1", ITEM_CLIENT_GROUND, ITEM_NO_PAGE, 0, 0, 0})},
      {"action 13 into a page from the cursor of an item never made",
       Ground(13, 92, {"hp1", ITEM_CLIENT_STORED, 0, 0, 0, 0})},
  };
  Ground(4, 91, {"hp1", ITEM_CLIENT_STORED, 0, 0, 5, 0}).send();
  Unit* held = OnCursor(90);
  const std::string page = Where(91);
  for (const Case& c : cases) {
    c.message.send();
    EXPECT_EQ(GetCursorItem(), held) << c.what;
    EXPECT_EQ(Where(91), page) << c.what;
    EXPECT_EQ(Item(92), nullptr) << c.what;
  }
}

TEST_F(ClientItemGround, OnTheGroundDroppingAndTakenOffTheBody) {
  GameRoom* room = ClientLoadTownRoom();
  ASSERT_NE(room, nullptr);
  DungeonRect r{};
  DungeonGetRoomGameRect(room, &r);
  const i32 x = r.nLeft + 3, y = r.nTop + 3;
  // Action 0 with 0x2000 drops over 17 updates, pickable all along;
  // without it the item lies still at once.
  Ground(0, 180, {"swd", ITEM_CLIENT_GROUND, ITEM_NO_PAGE, 0, x, y, 0x2000}).send();
  Ground(0, 181, {"swd", ITEM_CLIENT_GROUND, ITEM_NO_PAGE, 0, x + 2, y}).send();
  ASSERT_NE(Item(180), nullptr);
  EXPECT_EQ(Item(180)->dwMode, ITEM_CLIENT_DROPPING);
  EXPECT_EQ(Item(181)->dwMode, ITEM_CLIENT_GROUND);
  int updates = 0;
  while (Item(180)->dwMode == ITEM_CLIENT_DROPPING && updates < 40) {
    EXPECT_TRUE(Item(180)->dwFlags & UNIT_FLAG_SELECTABLE) << updates;
    ItemClientUpdate(Item(180));
    ++updates;
  }
  EXPECT_EQ(updates, 17);
  // Action 2 for the cursor's item: the cursor empties, the item drops.
  OnCursor(182, "swd");
  Ground(2, 182, {"swd", ITEM_CLIENT_GROUND, ITEM_NO_PAGE, 0, x, y + 2}).send();
  EXPECT_EQ(GetCursorItem(), nullptr);
  EXPECT_EQ(Item(182)->dwMode, ITEM_CLIENT_DROPPING);
  EXPECT_EQ(UnitGetRoom(Item(182)), room);
  // Action 3 for a worn item: taken off the player before the ground copy.
  Owned(6, 183, UNIT_PLAYER, 1, {"hlm", ITEM_CLIENT_BODY, ITEM_NO_PAGE, 1}).send();
  ASSERT_EQ(INVENTORYGetItemFromBodyLoc(Inv(), 1), Item(183));
  Ground(3, 183, {"hlm", ITEM_CLIENT_GROUND, ITEM_NO_PAGE, 0, x + 2, y + 2}).send();
  EXPECT_EQ(INVENTORYGetItemFromBodyLoc(Inv(), 1), nullptr);
  ASSERT_NE(Item(183), nullptr);
  EXPECT_EQ(Item(183)->dwMode, ITEM_CLIENT_GROUND);
  EXPECT_FALSE(INVENTORYIsItemInInventory(Inv(), Item(183)));
}

class ClientItemOwner : public ClientItemAction {};

TEST_F(ClientItemOwner, EquipSwapAndUnequipOnThePlayer) {
  OnCursor(100, "hlm");
  Owned(6, 100, UNIT_PLAYER, 1, {"hlm", ITEM_CLIENT_BODY, ITEM_NO_PAGE, 1}).send();
  EXPECT_EQ(Where(100), "mode 1 page 255 at 1,0 body 1");
  EXPECT_EQ(INVENTORYGetItemFromBodyLoc(Inv(), 1), Item(100));
  EXPECT_EQ(GetCursorItem(), nullptr);
  // Action 8: the worn helm to the cursor.
  Owned(8, 100, UNIT_PLAYER, 1, {"hlm", ITEM_CLIENT_CURSOR, ITEM_NO_PAGE, 1}).send();
  EXPECT_EQ(INVENTORYGetItemFromBodyLoc(Inv(), 1), nullptr);
  EXPECT_EQ(GetCursorItem(), Item(100));
  EXPECT_EQ(ITEMSDataGetBodyLocation(Item(100)), 0);
  // Action 9 with 0x40: from the cursor onto the body.
  Owned(9, 100, UNIT_PLAYER, 1, {"hlm", ITEM_CLIENT_BODY, ITEM_NO_PAGE, 1, 0, 0, ITEM_HEADER_TO_BODY}).send();
  EXPECT_EQ(INVENTORYGetItemFromBodyLoc(Inv(), 1), Item(100));
  // Action 17: into page 0.
  Owned(17, 100, UNIT_PLAYER, 1, {"hlm", ITEM_CLIENT_STORED, 0, 1, 3, 0}).send();
  EXPECT_EQ(INVENTORYGetItemFromBodyLoc(Inv(), 1), nullptr);
  EXPECT_EQ(Where(100), "mode 0 page 0 at 3,0 body 0");
  // Action 20: from the page onto the body.
  Owned(20, 100, UNIT_PLAYER, 1, {"hlm", ITEM_CLIENT_BODY, ITEM_NO_PAGE, 1}).send();
  EXPECT_EQ(INVENTORYGetItemFromBodyLoc(Inv(), 1), Item(100));
  EXPECT_EQ(Item(100)->dwMode, ITEM_CLIENT_BODY);
}

TEST_F(ClientItemOwner, EdgesOfTheOwnerActions) {
  // Action 5 with 0x20 from page 1: the pick-up sound, the cursor kept;
  // from page 0: the cursor emptied; the trade told the message's id.
  Ground(4, 110, {"hp1", ITEM_CLIENT_STORED, 1, 0, 0, 0}).send();
  Ground(4, 111, {"hp1", ITEM_CLIENT_STORED, 0, 0, 0, 0}).send();
  Unit* held = OnCursor(112);
  Given();
  Owned(5, 110, UNIT_PLAYER, 1, {"hp1", ITEM_CLIENT_STORED, 1, 0, 0, 0, ITEM_HEADER_GONE}).send();
  EXPECT_EQ(Item(110), nullptr);
  EXPECT_EQ(GetCursorItem(), held);
  EXPECT_EQ(soundrequests::Last(), 1);
  Owned(5, 111, UNIT_PLAYER, 1, {"hp1", ITEM_CLIENT_STORED, 0, 0, 0, 0, ITEM_HEADER_GONE}).send();
  EXPECT_EQ(Item(111), nullptr);
  EXPECT_EQ(GetCursorItem(), nullptr);
  EXPECT_EQ(Given(), "NpcTradeOnItemAnswer 1 110 | NpcTradeOnItemAnswer 1 111");
  // Action 7 naming body location 6 does nothing after the mode refresh.
  Owned(6, 113, UNIT_PLAYER, 1, {"swd", ITEM_CLIENT_BODY, ITEM_NO_PAGE, 4}).send();
  Owned(7, 114, UNIT_PLAYER, 1, {"shd", ITEM_CLIENT_BODY, ITEM_NO_PAGE, 6}).send();
  EXPECT_EQ(Item(114), nullptr);
  EXPECT_EQ(INVENTORYGetItemFromBodyLoc(Inv(), 4), Item(113));
  // Action 9 with neither 0x40 nor 0x80 does nothing.
  Owned(9, 113, UNIT_PLAYER, 1, {"swd", ITEM_CLIENT_CURSOR, ITEM_NO_PAGE, 4}).send();
  EXPECT_EQ(INVENTORYGetItemFromBodyLoc(Inv(), 4), Item(113));
  // Action 23 without 0x1 is refused.
  Owned(23, 115, UNIT_PLAYER, 1, {"swd", ITEM_CLIENT_BODY, ITEM_NO_PAGE, 4}).send();
  EXPECT_EQ(INVENTORYGetItemFromBodyLoc(Inv(), 4), Item(113));
  EXPECT_EQ(Item(115), nullptr);
  // With it the body item is replaced.
  Owned(23, 115, UNIT_PLAYER, 1, {"swd", ITEM_CLIENT_BODY, ITEM_NO_PAGE, 4, 0, 0, ITEM_HEADER_REBUILD}).send();
  EXPECT_EQ(Item(113), nullptr);
  EXPECT_EQ(INVENTORYGetItemFromBodyLoc(Inv(), 4), Item(115));
}

TEST_F(ClientItemOwner, AMonstersItemAndAGemInASocket) {
  Unit* monster = MakeUnit(UNIT_MONSTER, 40);
  INVENTORYAlloc(nullptr, monster);
  Unit* held = OnCursor(120);
  Owned(6, 121, UNIT_MONSTER, 40, {"hlm", ITEM_CLIENT_BODY, ITEM_NO_PAGE, 1}).send();
  EXPECT_EQ(INVENTORYGetItemFromBodyLoc(monster->pInventory, 1), Item(121));
  EXPECT_EQ(GetCursorItem(), held);
  // Action 8 on a monster: its item's unit goes, the cursor stays.
  Owned(8, 121, UNIT_MONSTER, 40, {"hlm", ITEM_CLIENT_CURSOR, ITEM_NO_PAGE, 1}).send();
  EXPECT_EQ(Item(121), nullptr);
  EXPECT_EQ(INVENTORYGetItemFromBodyLoc(monster->pInventory, 1), nullptr);
  EXPECT_EQ(GetCursorItem(), held);
  INVENTORYFree(monster->pInventory);
  monster->pInventory = nullptr;
  // Action 19: a gem into the next socket of a held item.
  Ground(4, 122, {"swd", ITEM_CLIENT_STORED, 0, 0, 0, 0}).send();
  Unit* host = Item(122);
  ASSERT_NE(host, nullptr);
  if (!host->pInventory) INVENTORYAlloc(nullptr, host);
  Owned(19, 123, UNIT_ITEM, 122, {"gmr", 6, ITEM_NO_PAGE, 0, 0, 0, ITEM_HEADER_KEEP_CURSOR}).send();
  EXPECT_TRUE(INVENTORYIsItemInInventory(host->pInventory, Item(123)));
  EXPECT_EQ(INVENTORYGetItemCount(host->pInventory), 1);
  // The gem in item-use state on the cursor, then its host made again into
  // page 1 (which leaves the cursor alone): the gem goes with the old host
  // and the cursor lets go of it.
  Msg(0x3F).b(1).d(123).w(0).send();
  ASSERT_EQ(GetCursorItem(), Item(123));
  Ground(4, 122, {"swd", ITEM_CLIENT_STORED, 1, 0, 0, 0, ITEM_HEADER_REBUILD}).send();
  EXPECT_EQ(Item(123), nullptr);
  EXPECT_NE(Item(122), nullptr);
  EXPECT_EQ(GetCursorItem(), nullptr);
}

// The second weapon set's arms hold their items without applying their
// stats; 0x92 withdraws the first set's and leaves the second's alone.
TEST_F(ClientItemOwner, TheSecondSetsArmsHoldTheirItemsWithoutTheirStats) {
  const auto stats = [&] {
    std::vector<i32> v;
    for (i32 s = 0; DataTablesGetItemStatCostRecord(s); ++s) v.push_back(StatsGetUnitStat(m_player, s, 0));
    return v;
  };
  // Strong and seasoned enough for the kit's arms.
  for (i32 stat : {0, 2}) StatsSetUnitStat(m_player, stat, 200, 0);
  StatsSetUnitStat(m_player, 12, 90, 0);
  const std::vector<i32> bare = stats();
  const struct Case {
    const char* code;
    u8 location;
    bool applied;
  } cases[] = {{"swd", 11, false}, {"shd", 12, false}, {"swd", 4, true}, {"shd", 5, true}};
  u32 id = 190;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << " at " << int(c.location));
    // Held in the grid first, with some strength of its own.
    Ground(4, id, {c.code, ITEM_CLIENT_STORED, 0, 0, 2 * static_cast<i32>(id - 190), 0}).send();
    ASSERT_NE(Item(id), nullptr);
    StatsSetUnitStat(Item(id), 0, 5, 0);
    const std::vector<i32> before = stats();
    Owned(6, id, UNIT_PLAYER, 1, {c.code, ITEM_CLIENT_BODY, ITEM_NO_PAGE, c.location}).send();
    ASSERT_NE(Item(id), nullptr);
    EXPECT_EQ(INVENTORYGetItemFromBodyLoc(Inv(), c.location), Item(id));
    EXPECT_EQ(Where(id), "mode 1 page 255 at " + std::to_string(c.location) + ",0 body " + std::to_string(c.location));
    EXPECT_EQ(stats() != before, c.applied);
    ++id;
  }
  Msg(0x92).b(UNIT_PLAYER).d(1).send();
  EXPECT_EQ(stats(), bare);
  for (u32 i = 190; i < id; ++i) EXPECT_NE(Item(i), nullptr) << i;
}

TEST_F(ClientItemOwner, ARefusedBeltSlotLeavesTheGameButFinishesTheAction) {
  Given();
  // A helm has no place in the belt: the client cannot hold what the server
  // says it holds.
  Owned(21, 130, UNIT_PLAYER, 1, {"hlm", ITEM_CLIENT_BELT, ITEM_NO_PAGE, 0, 3, 0}).send();
  EXPECT_TRUE(ClientIsGameEnding());
  EXPECT_EQ(SentOf(NET_CMSG_LEAVE), 1u);
  ASSERT_NE(Item(130), nullptr);
  EXPECT_EQ(Given(), "");
  EXPECT_FALSE(ItemIsPending(Item(130)));
}

class ClientItemPending : public ClientItemAction {};

TEST_F(ClientItemPending, TheMarkLastsUntilTheAnswerOrTwelveUpdates) {
  Ground(4, 140, {"hp1", ITEM_CLIENT_STORED, 0, 0, 0, 0}).send();
  Unit* it = Item(140);
  ItemSetPending(it);
  ItemSetPending(it);  // a second mark keeps the first
  for (int update = 1; update < ITEM_PENDING_UPDATES; ++update) {
    ClientUnitUpdate(it);
    ASSERT_TRUE(ItemIsPending(it)) << update;
  }
  ClientUnitUpdate(it);
  EXPECT_FALSE(ItemIsPending(it));
  EXPECT_FALSE(UnitHasState(it, ITEM_PENDING_STATE));
  // An answer removes it at once; 0x7C does too.
  ItemSetPending(it);
  Ground(13, 140, {"hp1", ITEM_CLIENT_CURSOR}).send();
  EXPECT_FALSE(ItemIsPending(it));
  ItemSetPending(it);
  Msg(0x7C).b(UNIT_ITEM).d(140).send();
  EXPECT_FALSE(ItemIsPending(it));
  // While the player carries the state every item counts as pending.
  UnitSetState(m_player, ITEM_PENDING_STATE, 1);
  EXPECT_TRUE(ItemIsPending(it));
  UnitSetState(m_player, ITEM_PENDING_STATE, 0);
}

// 0x3E as the server packs it: 8-bit widths but for a 16-bit parameter.
Msg ItemStat(u32 id, u32 set, u32 stat, u32 value, u32 param) {
  std::vector<u8> bits(32, 0);
  BitBuffer b;
  BitBufferInit(&b, bits.data(), 32);
  const auto sized = [&](u32 v) {
    if (v < 256) {
      BitBufferWrite(&b, 0, 1);
      BitBufferWrite(&b, v, 8);
    } else {
      BitBufferWrite(&b, 1, 2);
      BitBufferWrite(&b, v, 16);
    }
  };
  sized(id);
  BitBufferWrite(&b, set, 1);
  BitBufferWrite(&b, stat, 9);
  sized(value);
  BitBufferWrite(&b, 1, 1);
  BitBufferWrite(&b, param, 16);
  bits.resize(static_cast<size_t>(BitBufferGetBytesUsed(&b)));
  Msg m(0x3E);
  m.b(static_cast<u32>(2 + bits.size()));
  m.bytes.insert(m.bytes.end(), bits.begin(), bits.end());
  return m;
}

TEST_F(ClientItemPending, ChargesAndTheOtherItemStats) {
  Ground(4, 150, {"swd", ITEM_CLIENT_STORED, 0, 0, 0, 0}).send();
  Unit* wand = Item(150);
  StatList* base = StatsGetListWithFlag(wand, 0x40);
  if (!base) {
    base = StatsAllocList(nullptr, 0x40, 0, UNIT_ITEM, 150, __FILE__, __LINE__);
    StatsListLinkToUnit(wand, base, 1);
  }
  const i32 bits = 6, skill = 9, level = 3;
  const i32 key = (skill << bits) + level;
  const struct Case {
    const char* what;
    i32 before, sent, after;
  } cases[] = {
      {"the low 8 bits of 300, capped at the maximum", 10 * 256 + 3, 300, 10 * 256 + 10},
      {"a charge count below the maximum", 10 * 256 + 3, 4, 10 * 256 + 4},
      {"maximum 0 changes nothing", 0 * 256 + 3, 5, 0 * 256 + 3},
  };
  for (const Case& c : cases) {
    StatsListSetStat(base, 204, c.before, key);
    ItemStat(150, 1, 204, static_cast<u32>(c.sent), static_cast<u32>(key)).send();
    EXPECT_EQ(StatsListGetBaseStatEx(base, 204, key), c.after) << c.what;
  }
  // A host's charges message reaches the charged item in its socket.
  Ground(4, 151, {"swd", ITEM_CLIENT_STORED, 0, 2, 0, 0}).send();
  Unit* host = Item(151);
  ASSERT_NE(host, nullptr);
  if (!host->pInventory) INVENTORYAlloc(nullptr, host);
  Owned(19, 152, UNIT_ITEM, 151, {"gmr", 6, ITEM_NO_PAGE, 0, 0, 0, ITEM_HEADER_KEEP_CURSOR}).send();
  Unit* gem = Item(152);
  ASSERT_NE(gem, nullptr);
  ASSERT_TRUE(INVENTORYIsItemInInventory(host->pInventory, gem));
  StatList* inner = StatsGetListWithFlag(gem, 0x40);
  if (!inner) {
    inner = StatsAllocList(nullptr, 0x40, 0, UNIT_ITEM, 152, __FILE__, __LINE__);
    StatsListLinkToUnit(gem, inner, 1);
  }
  StatsListSetStat(inner, 204, 10 * 256 + 3, key);
  ItemStat(151, 1, 204, 7, static_cast<u32>(key)).send();
  EXPECT_EQ(StatsListGetBaseStatEx(inner, 204, key), 10 * 256 + 7) << "the socketed item's";
  // Stat 70 above 0 clears flags 0x4 and 0x4000; stat 0 is simply set.
  ITEMSDataSetFlags(wand, 0x4 | 0x4000, 1);
  ItemStat(150, 1, 70, 3, 0).send();
  EXPECT_FALSE(ITEMSDataTestFlags(wand, 0x4 | 0x4000));
  ItemStat(150, 1, 0, 7, 0).send();
  EXPECT_EQ(StatsGetUnitStat(wand, 0, 0), 7);
}

TEST_F(ClientItemPending, TheUseCursorFlagsAndTheCursorItemsEnd) {
  Ground(4, 160, {"isc", ITEM_CLIENT_STORED, 0, 0, 0, 0}).send();
  Unit* scroll = Item(160);
  // Kind 2 with the inventory closed opens it and starts the use state.
  SetUIState(1, 1, 0);
  ASSERT_EQ(GetUIState(1), 0u);
  Msg(0x3F).b(2).d(160).w(0xFFFF).send();
  EXPECT_NE(GetUIState(1), 0u);
  EXPECT_EQ(CursorGetState(), CURSOR_TRADE_ITEM);
  EXPECT_EQ(GetCursorItem(), scroll);
  EXPECT_TRUE(ITEMSDataTestFlags(scroll, 0x4));
  // Kind 0xFF cancels: the flag and mark go, the cursor is empty.
  ItemSetPending(scroll);
  Msg(0x3F).b(0xFF).d(160).w(0xFFFF).send();
  EXPECT_FALSE(ITEMSDataTestFlags(scroll, 0x4));
  EXPECT_FALSE(ItemIsPending(scroll));
  EXPECT_EQ(GetCursorItem(), nullptr);
  // 0x40 sets and clears bits.
  Msg(0x40).d(160).d(0x30).d(1).send();
  EXPECT_EQ(ITEMSDataTestFlags(scroll, 0x30), 0x30u);
  Msg(0x40).d(160).d(0x10).d(0).send();
  EXPECT_EQ(ITEMSDataTestFlags(scroll, 0x30), 0x20u);
  // 0x42: the player's cursor item goes, the trade is told.
  OnCursor(161);
  Given();
  Msg(0x42).b(UNIT_PLAYER).d(1).send();
  EXPECT_EQ(Item(161), nullptr);
  EXPECT_EQ(GetCursorItem(), nullptr);
  EXPECT_EQ(Given(), "NpcTradeOnItemAnswer 1 161");
}

TEST_F(ClientItemPending, WithheldStatsAndTheStrip) {
  Owned(6, 170, UNIT_PLAYER, 1, {"hlm", ITEM_CLIENT_BODY, ITEM_NO_PAGE, 1}).send();
  Owned(6, 171, UNIT_PLAYER, 1, {"swd", ITEM_CLIENT_BODY, ITEM_NO_PAGE, 11}).send();
  Ground(4, 172, {"hp1", ITEM_CLIENT_STORED, 0, 0, 0, 0}).send();
  Unit* helm = Item(170);
  ASSERT_NE(helm, nullptr);
  // 0x7D: kind 0x300 nothing, 0x100 withholds, 0x200 restores.
  Msg(0x7D).b(UNIT_PLAYER).d(1).d(170).d(0x300).d(1).send();
  EXPECT_FALSE(ITEMSDataTestFlags(helm, 0x100));
  Msg(0x7D).b(UNIT_PLAYER).d(1).d(170).d(0x100).d(1).send();
  EXPECT_TRUE(ITEMSDataTestFlags(helm, 0x100));
  Msg(0x7D).b(UNIT_PLAYER).d(1).d(170).d(0x200).d(0).send();
  EXPECT_FALSE(ITEMSDataTestFlags(helm, 0x100));
  // 0x92 empties the lists; the units stay.
  Msg(0x92).b(UNIT_PLAYER).d(1).send();
  EXPECT_EQ(INVENTORYGetItemFromBodyLoc(Inv(), 1), nullptr);
  EXPECT_EQ(INVENTORYGetItemCount(Inv()), 0);
  for (u32 id : {170u, 171u, 172u}) EXPECT_NE(Item(id), nullptr) << id;
}

}  // namespace
}  // namespace vqtest
