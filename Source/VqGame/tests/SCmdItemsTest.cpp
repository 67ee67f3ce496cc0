// The stat and item messages: the width a value travels in, gains and drops
// as differences, the item messages with the items in their sockets, and the
// bit-packed item stat.
#include <string>
#include <vector>

#include "ItemKit.h"
#include "PlayerClientKit.h"
#include "Tessel/KBytes.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqGame/GAME/SCmd.h"
#include "net/SRC/NetServerMsg.h"

namespace srvtest {
namespace {

// The base class supplies the game, the player, his client and Messages(), which hands over what
// was queued and leaves the queue empty. The tests rely on that when they count the messages of a
// single send.
class SCmdItems : public PlayerClientKit {
 protected:
  Unit* Item(const char* code) {
    ItemCreateParams p = ItemParams(m_game, code, ITEM_QUALITY_NORMAL, 10);
    return ItemsCreateItem(m_game, &p, 0);
  }
};

// The largest value of a width is not sent in it: 254 goes as a byte but 255 as a word, 65534 as a
// word but 65535 in four bytes. The sizes follow: own stats take 2 bytes plus the value (3, 4, 6),
// and a unit's id adds 4 (7, 8, 10). For gold and drops the width is chosen by the difference
// between the last two arguments, new value first: 354 against 100 is 254.
TEST_F(SCmdItems, ValuesTravelInTheirWidth) {
  struct Case {
    const char* what;
    std::function<void()> send;
    u8 id;
    u32 size;
  } cases[] = {
      {"own 254", [&] { SCmdSendOwnStat(m_client, 12, 254); }, 0x1D, 3},
      {"own 255", [&] { SCmdSendOwnStat(m_client, 12, 255); }, 0x1E, 4},
      {"own 65534", [&] { SCmdSendOwnStat(m_client, 12, 65534); }, 0x1E, 4},
      {"own 65535", [&] { SCmdSendOwnStat(m_client, 12, 65535); }, 0x1F, 6},
      {"value 254", [&] { SCmdSendStatValue(m_client, m_player, 12, 254); }, 0x9E, 7},
      {"value 255", [&] { SCmdSendStatValue(m_client, m_player, 12, 255); }, 0x9F, 8},
      {"value 65535", [&] { SCmdSendStatValue(m_client, m_player, 12, 65535); }, 0xA0, 10},
      {"gold +254", [&] { SCmdSendOwnGold(m_client, 354, 100); }, 0x19, 2},
      {"gold +255", [&] { SCmdSendOwnGold(m_client, 355, 100); }, 0x1E, 4},
      {"experience lost", [&] { SCmdSendOwnExperience(m_client, 100, 500); }, 0x1C, 5},
      {"drop 254", [&] { SCmdSendStatDrop(m_client, m_player, 6, 100, 354); }, 0xA1, 7},
      {"drop 255", [&] { SCmdSendStatDrop(m_client, m_player, 6, 100, 355); }, 0xA2, 8},
      {"drop 65535", [&] { SCmdSendStatDrop(m_client, m_player, 6, 0, 65535); }, 0xA0, 10},
  };
  for (const Case& c : cases) {
    c.send();
    const auto m = Messages();
    ASSERT_EQ(m.size(), 1u) << c.what;
    EXPECT_EQ(m[0][0], c.id) << c.what;
    EXPECT_EQ(m[0].size(), c.size) << c.what;
  }
  // A gain of 255 no longer fits the two-byte gold message, so the general own-stat message is
  // used and has to name the stat.
  SCmdSendOwnGold(m_client, 355, 100);
  EXPECT_EQ(Messages()[0][1], 14) << "the gold stat";
  // The old value lies 65535 above the new one, too much for a word. The builder then gives up the
  // difference and sends the new value, 7, in four bytes.
  SCmdSendStatDrop(m_client, m_player, 6, 7, 65535 + 7);
  const auto total = Messages();
  EXPECT_EQ(KLoad32(total[0].data() + 6), 7u) << "the new value itself";
}

TEST_F(SCmdItems, AnItemWithTwoGemsIsFollowedByThem) {
  Unit* helm = Item("hlm");
  ASSERT_NE(helm, nullptr);
  // The gems need an inventory to be stored in, and the new helm may come without one.
  if (!helm->pInventory) INVENTORYAlloc(m_game->pMemPool, helm);
  for (i32 i = 0; i < 2; ++i) {
    Unit* gem = Item("gmr");
    ASSERT_NE(gem, nullptr);
    // The mode marks the gem as sitting in a socket; storing it does not do that in this test.
    gem->dwMode = ITEM_MODE_SOCKETED;
    ASSERT_EQ(INVENTORYStoreItem(helm->pInventory, gem), 1);
  }
  SCmdSendItemAppear(m_client, m_player, helm, 0);
  const auto m = Messages();
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[0][0], 0x9C);
  EXPECT_EQ(m[0][NetMsgItemAction::kLength], m[0].size());
  EXPECT_EQ(KLoad32(m[0].data() + NetMsgItemAction::kItemId), helm->dwUnitId);
  // Each gem's message names the helm as its owner, of type item, so a receiver can tell where it
  // belongs. The helm's own message has to come first.
  for (i32 i = 1; i <= 2; ++i) {
    EXPECT_EQ(m[i][0], 0x9D);
    EXPECT_EQ(m[i][NetMsgItemAction::kAction], 19);
    EXPECT_EQ(m[i][NetMsgItemAction::kOwnerType], UNIT_ITEM);
    EXPECT_EQ(KLoad32(m[i].data() + NetMsgItemAction::kOwnerId), helm->dwUnitId);
  }
  // With extra flag 0x20 the gems stay behind; the flags are put back.
  const u32 flags = ITEMSDataGetFlags(helm);
  SCmdSendItemAction15(m_client, m_player, helm, 0x20);
  EXPECT_EQ(Messages().size(), 1u);
  EXPECT_EQ(ITEMSDataGetFlags(helm), flags);
}

// After a two-byte head, id and length, the fields are packed in bits. Going from 5 to 300 costs
// one byte; going on to 70000 with parameter 300 costs three more. That fits a value of 8, 16 or
// 32 bits and a parameter of 8 or 16. The largest values add nothing further, so nine packed bytes
// is the most seen here.
TEST_F(SCmdItems, TheItemStatIsBitPackedByWidth) {
  Unit* helm = Item("hlm");
  ASSERT_NE(helm, nullptr);
  struct Case {
    u32 value, parameter, length;
  } cases[] = {{5, 3, 2 + 5}, {300, 3, 2 + 6}, {70000, 300, 2 + 9}, {0xFFFFFFFFu, 0xFFFF, 2 + 9}};
  for (const Case& c : cases) {
    SCmdSendItemStat(m_client, helm, 1, 72, c.value, c.parameter);
    const auto m = Messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0][0], 0x3E);
    EXPECT_EQ(m[0][1], m[0].size());
    EXPECT_EQ(m[0].size(), c.length) << c.value;
  }
}

}  // namespace
}  // namespace srvtest
