// Client item units over the kit's rows and the town room: their modes and
// places, the drop to the ground, the sounds their rows name.
#include <gtest/gtest.h>

#include <string>

#include "ClientMsgKit.h"
#include "ClientTownRoom.h"
#include "SoundRequests.h"
#include "Platform/PlatTime.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/ENGINE/GfxOverlay.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/HandOver.h"
#include "VqClient/GAME/Select.h"
#include "VqClient/Sound/ClientSound.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Item.h"
#include "VqClient/UNIT/UnitMode.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/UniqueItems.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "WorldKit.h"

namespace {

// The dwFlags bit these tests read as pickable: expected on a ground item, and clear while the
// item is dropping, on the cursor or in the belt.
constexpr u32 kPickable = 0x2;
constexpr u16 kItemMask = 0x200;

// Tests edit the sword's row in the loaded items table in place, since the sound and filter calls
// under test read that row; m_kept holds the values TearDown puts back.
class ClientItems : public vqtest::ClientMsgKit {
 protected:
  void SetUp() override {
    ClientMsgKit::SetUp();
    m_room = vqtest::ClientLoadTownRoom();
    ASSERT_NE(m_room, nullptr);
    DungeonRect r{};
    DungeonGetRoomGameRect(m_room, &r);
    // Three squares in from the room's left and top edges. Make and Footprint share this square,
    // so a placed item is looked for exactly where it was put.
    m_x = r.nLeft + 3;
    m_y = r.nTop + 3;
    // The code is padded to four characters with a space. A negative index means no such row, and
    // the assert stops SetUp before it is used to fetch one.
    m_sword = DataTablesGetItemsIndexFromCode(ItemCode("swd "));
    ASSERT_GE(m_sword, 0);
    m_row = DataTablesGetItemsRecord(m_sword);
    m_kept = *m_row;
    soundrequests::Start(1000);
  }
  // The row is restored first, before the kit is taken down, so one test's sounds or type bits do
  // not reach the next.
  void TearDown() override {
    *m_row = m_kept;
    ClientMsgKit::TearDown();
    soundrequests::Stop();
  }
  // A sword made as the server's unit message makes it, at (x, y) or carried.
  Unit* Make(u32 id, bool placed = true) {
    // The sword's row index doubles as the unit's class id. At 0, 0 the item starts stored; at
    // m_x, m_y it starts on the ground and marks its square.
    return ClientCreateUnit(id, static_cast<u32>(m_sword), placed ? m_x : 0, placed ? m_y : 0, UNIT_ITEM, 0);
  }
  // Asks the collision map about one square and not the item itself, so it is true for whatever
  // set bit 0x200 there.
  bool Footprint() const { return (CollisionGetFlagsAt(m_room, m_x, m_y, kItemMask) & kItemMask) != 0; }
  GameRoom* m_room = nullptr;
  i32 m_x = 0, m_y = 0;
  i32 m_sword = -1;
  ItemsRecord* m_row = nullptr;
  ItemsRecord m_kept{};
};

TEST_F(ClientItems, ADroppedItemLandsAfterSeventeenUpdatesAndOnlyThenMayBePicked) {
  m_row->nDropsound = 40;
  m_row->nDropsfxframe = 6;
  Unit* item = Make(7, false);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->dwMode, ITEM_CLIENT_STORED);
  ItemClientSetModeAndPage(item, m_x, m_y, ITEM_CLIENT_DROPPING, 1, 0xFF);
  EXPECT_EQ(UnitGetRoom(item), m_room);
  EXPECT_TRUE(UnitIsInRoom(m_room, item));
  EXPECT_TRUE(Footprint());
  EXPECT_EQ(soundrequests::Last(), 40) << "216 first, then the row's drop sound";
  i32 frame = 0;
  EXPECT_EQ(ItemGetDropSoundAndFrame(item, &frame), 40);
  EXPECT_EQ(frame, 6);
  // The checks come before each update, so pass 17 still sees the item dropping, and that pass's
  // own update puts it on the ground.
  for (int update = 1; update <= 17; ++update) {
    EXPECT_EQ(item->dwMode, ITEM_CLIENT_DROPPING) << update;
    EXPECT_FALSE(item->dwFlags & kPickable) << update;
    ClientUnitUpdate(item);
  }
  EXPECT_EQ(item->dwMode, ITEM_CLIENT_GROUND);
  // The flag and the overlay are looked for after one more update, the eighteenth, not right at
  // the landing.
  ClientUnitUpdate(item);
  EXPECT_TRUE(item->dwFlags & kPickable);
  EXPECT_TRUE(GfxUnitHasOverlay(item, 70)) << "the ground overlay, the kit's row 70";
}

// The item-aimed skill's filter reads the item row's type bit; a class the
// items table lacks (server bytes) passes nothing rather than halting.
TEST_F(ClientItems, TheItemAimedSkillTakesItemsWhoseRowHasTheTypeBit) {
  Unit* item = Make(9);
  ASSERT_NE(item, nullptr);
  m_row->nBitfield1 = 0;
  EXPECT_EQ(SkillItemTargetFilter(item), 0);
  m_row->nBitfield1 = 2;
  EXPECT_EQ(SkillItemTargetFilter(item), 1);
  // A value of 1 is nonzero but lacks bit 0x2, so the 0 expected here shows that the filter tests
  // that one bit.
  m_row->nBitfield1 = 1;
  EXPECT_EQ(SkillItemTargetFilter(item), 0);
  // The bit is set again so that the next 0 can come only from the class id.
  m_row->nBitfield1 = 2;
  const u32 kept = item->dwClassId;
  item->dwClassId = 0xFFFF;
  EXPECT_EQ(SkillItemTargetFilter(item), 0);
  item->dwClassId = kept;
  EXPECT_EQ(SkillItemTargetFilter(nullptr), 0);
}

// One item goes through the steps in order, so each row's result depends on the mode the row
// before it left.
TEST_F(ClientItems, ModesMovePlacesAndFootprints) {
  struct Step {
    const char* what;
    u32 mode;
    bool inRoom;
    bool footprint;
    bool pickable;
  };
  const Step steps[] = {
      {"placed by its message: on the ground", ITEM_CLIENT_GROUND, true, true, true},
      {"ground to dropping keeps the footprint", ITEM_CLIENT_DROPPING, true, true, false},
      {"dropping to ground", ITEM_CLIENT_GROUND, true, true, true},
      {"ground to cursor", ITEM_CLIENT_CURSOR, false, false, false},
      {"mode 7 changes nothing", 7, false, false, false},
      {"cursor to belt", ITEM_CLIENT_BELT, false, false, false},
  };
  Unit* item = Make(8);
  ASSERT_NE(item, nullptr);
  for (const Step& s : steps) {
    // The first row describes the state Make already gives, so no mode is set for it.
    if (&s != steps) ItemClientSetModeAndPage(item, m_x, m_y, s.mode, 1, 0);
    // Mode 7 is refused, so dwMode is not compared with it; the three checks below show the item
    // still as the cursor step left it.
    if (s.mode < 7) {
      EXPECT_EQ(item->dwMode, s.mode) << s.what;
    }
    EXPECT_EQ(UnitIsInRoom(m_room, item) != 0, s.inRoom) << s.what;
    EXPECT_EQ(Footprint(), s.footprint) << s.what;
    EXPECT_EQ((item->dwFlags & kPickable) != 0, s.pickable) << s.what;
    if (s.mode == ITEM_CLIENT_CURSOR) {
      EXPECT_EQ(soundrequests::Last(), 235);
    }
  }
}

TEST_F(ClientItems, OnlyModeMessagesOfKindTwoMoveAnItem) {
  struct Case {
    u32 kind;
    i32 ground, mode;
    u32 after;
    bool pickable;
  };
  // A fresh carried item has mode 0, so an expected 0 means the message changed nothing, except in
  // the second row, which asks for mode 0 itself.
  const Case cases[] = {
      {2, 1, 3, 3, true}, {2, 0, 0, 0, false}, {1, 1, 4, 0, false}, {7, 1, 4, 0, false},
      {2, 1, 9, 0, false},  // above 6: dropped
  };
  for (const Case& c : cases) {
    // The row's position gives ids 20 to 24, a separate unit for each case, so no case starts from
    // a mode set by another.
    Unit* item = Make(20 + static_cast<u32>(&c - cases), false);
    ASSERT_NE(item, nullptr);
    ClientModeParams p{};
    p.p[0] = c.ground;
    p.p[1] = c.mode;
    ClientUnitModeFromMessage(item, c.kind, &p, 1);
    EXPECT_EQ(item->dwMode, c.after) << c.kind << " " << c.mode;
    EXPECT_EQ((item->dwFlags & kPickable) != 0, c.pickable) << c.kind << " " << c.mode;
  }
}

TEST_F(ClientItems, SoundsComeFromTheRowsThatHaveADropSound) {
  ASSERT_GT(sgtDataTables.nNumUniqueItems, 0);
  UniqueItemsRecord* unique = &sgtDataTables.ptUniqueItems[0];
  const UniqueItemsRecord keptUnique = *unique;
  struct Case {
    const char* what;
    i16 drop, use;
    u8 frame;
    i32 quality;
    i16 uniqueDrop, uniqueUse;
    u8 uniqueFrame;
    i32 wantDrop, wantFrame, wantUse;
  };
  // The unique row counts only if it has a drop sound, and then gives the use sound too. With base
  // 40/41 at frame 6 and unique 50/51 at frame 0, the result is 50 and 51, with frame 6 taken from
  // the base row.
  const Case cases[] = {
      {"no drop sound", 0, 0, 0, ITEM_QUALITY_NORMAL, 0, 0, 0, 0, 12, 0},
      {"drop sound, frame 0 is 12", 40, 41, 0, ITEM_QUALITY_NORMAL, 0, 0, 0, 40, 12, 41},
      {"use sound without a drop sound", 0, 41, 6, ITEM_QUALITY_NORMAL, 0, 0, 0, 0, 12, 0},
      {"unique row without drop sound: the base row", 40, 41, 6, ITEM_QUALITY_UNIQUE, 0, 50, 9, 40, 6, 41},
      {"unique row, its frame 0: the base frame", 40, 41, 6, ITEM_QUALITY_UNIQUE, 50, 51, 0, 50, 6, 51},
      {"unique row's use sound 0 still counts", 40, 41, 6, ITEM_QUALITY_UNIQUE, 50, 0, 3, 50, 3, 0},
      {"unique row over a base row without", 0, 0, 0, ITEM_QUALITY_UNIQUE, 50, 51, 0, 50, 12, 51},
  };
  Unit* item = Make(9, false);
  ASSERT_NE(item, nullptr);
  // File index 0 ties the item to the first unique row, the one edited in the loop.
  ITEMSSetFileIndex(item, 0);
  for (const Case& c : cases) {
    m_row->nDropsound = c.drop;
    m_row->nUsesound = c.use;
    m_row->nDropsfxframe = c.frame;
    unique->nDropSound = c.uniqueDrop;
    unique->nUseSound = c.uniqueUse;
    unique->nDropSfxFrame = c.uniqueFrame;
    ITEMSSetQuality(item, c.quality);
    // Starts at -1, which no case expects, so a call that left the frame unwritten would fail.
    i32 frame = -1;
    EXPECT_EQ(ItemGetDropSoundAndFrame(item, &frame), c.wantDrop) << c.what;
    EXPECT_EQ(frame, c.wantFrame) << c.what;
    EXPECT_EQ(ItemGetDropSound(item), c.wantDrop) << c.what;
    EXPECT_EQ(ItemGetUseSound(item), c.wantUse) << c.what;
  }
  // The item is still of unique quality from the last case, so only the index, 1048576, can turn
  // the lookup away from the unique row. The base drop sound was left at 0 and is set to 40 next
  // to show.
  ITEMSSetFileIndex(item, 1 << 20);  // past the table: the base row
  m_row->nDropsound = 40;
  EXPECT_EQ(ItemGetDropSound(item), 40);
  *unique = keptUnique;
}

TEST_F(ClientItems, AGroundPlaceNoRoomHoldsLeavesTheItemCarried) {
  Unit* item = Make(10, false);
  ASSERT_NE(item, nullptr);
  ItemClientSetModeAndPage(item, 30000, 30000, ITEM_CLIENT_GROUND, 1, 0);
  EXPECT_NE(item->dwMode, ITEM_CLIENT_GROUND);
  EXPECT_EQ(UnitGetRoom(item), nullptr);
  // Nothing is expected of this update beyond getting through it with an item that has no room.
  ClientUnitUpdate(item);
}

TEST_F(ClientItems, ReleasingAGroundItemClearsItsSquare) {
  Make(11);
  // Without this check, the last one would also pass for an item that never marked its square.
  ASSERT_TRUE(Footprint());
  RemoveClientUnit(11, UNIT_ITEM);
  EXPECT_FALSE(Footprint());
}

}  // namespace
