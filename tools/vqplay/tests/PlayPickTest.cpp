// The probe's pick line: the client is told of ground items by their
// messages, and a pick asks for the last one of its code with 0x16 as a click
// on the drawn item asks; the server's handler then takes it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ItemModeKit.h"
#include "PlayKit.h"
#include "Tessel/KBytes.h"
#include "VqClient/GAME/SCmd.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/PLAYER/PlrMsg.h"

namespace srvtest {
namespace {

std::vector<std::vector<u8>> gAsked;
u32 Catch(const u8* bytes, u32 length) {
  gAsked.emplace_back(bytes, bytes + length);
  return length;
}

u32 Code(const char* text) {
  u32 code = 0;
  for (int i = 3; i >= 0; --i) code = code << 8 | static_cast<u8>(text[i]);
  return code;
}

class PlayPick : public ItemModeKit {
 protected:
  void SetUp() override {
    ItemModeKit::SetUp();
    playkit::ResetGroundItems();
    gAsked.clear();
    ClientSetTransportSend(Catch);
    SendResetLastMessage();
  }
  void TearDown() override {
    ClientSetTransportSend(nullptr);
    playkit::ResetGroundItems();
    ItemModeKit::TearDown();
  }
  // The client's side of the ground item: its announcement (as the room's
  // units are sent), as received.
  enum How { kPut, kDropped, kAppeared };
  void Tell(Unit* item, How how = kPut) {
    if (how == kDropped) SCmdSendItemAction2(m_client, m_player, item, 0);
    else if (how == kAppeared) SCmdSendItemAppear(m_client, m_player, item, 0);
    else SCmdSendItemAction3(m_client, m_player, item, 0);
    for (const std::vector<u8>& m : Sent()) playkit::NoteGroundItem(m.data(), static_cast<u32>(m.size()));
  }
};

TEST_F(PlayPick, TheLastGroundItemOfTheCodeIsAskedForAndTaken) {
  Unit* first = OnGround("hlm");
  Unit* second = OnGround("hlm");
  Unit* cap = OnGround("cap");
  ASSERT_TRUE(first && second && cap);
  Tell(first);
  Tell(second, kDropped);
  Tell(cap);

  std::string line;
  playkit::Pick(Code("hlm "), false, &line);
  EXPECT_EQ(line, "pick 4 " + std::to_string(second->dwUnitId));
  ASSERT_EQ(gAsked.size(), 1u);
  const std::vector<u8>& asked = gAsked[0];
  ASSERT_EQ(asked.size(), 13u);
  EXPECT_EQ(asked[0], 0x16);
  EXPECT_EQ(KLoad32(&asked[1]), static_cast<u32>(UNIT_ITEM));
  EXPECT_EQ(KLoad32(&asked[5]), second->dwUnitId);
  EXPECT_EQ(KLoad32(&asked[9]), 0u) << "into possession";

  // The server's handler of the click takes it; the other helm stays.
  EXPECT_EQ(PlrMsgOnInteractEx(m_game, m_player, asked.data(), static_cast<i32>(asked.size())), 0);
  EXPECT_NE(second->dwMode, static_cast<u32>(ITEM_MODE_ON_GROUND));
  EXPECT_EQ(first->dwMode, static_cast<u32>(ITEM_MODE_ON_GROUND));

  playkit::Pick(Code("cap "), true, &line);
  EXPECT_EQ(line, "pick 4 " + std::to_string(cap->dwUnitId));
  ASSERT_EQ(gAsked.size(), 2u);
  EXPECT_EQ(KLoad32(&gAsked[1][9]), 1u) << "onto the cursor";

  // A new drop appears (action 0) on the ground: it counts.
  Unit* dropped = OnGround("hlm");
  ASSERT_NE(dropped, nullptr);
  Tell(dropped, kAppeared);
  playkit::Pick(Code("hlm "), false, &line);
  EXPECT_EQ(line, "pick 4 " + std::to_string(dropped->dwUnitId));
}

TEST_F(PlayPick, NothingIsAskedForACodeNotSeenOnTheGround) {
  Unit* held = OnCursor("hlm");
  ASSERT_NE(held, nullptr);
  // Only ground announcements count: a held item's (action 0) is not one.
  SCmdSendItemAppear(m_client, m_player, held, 0);
  const std::vector<std::vector<u8>> appear = Sent();
  ASSERT_FALSE(appear.empty());
  for (const std::vector<u8>& m : appear) playkit::NoteGroundItem(m.data(), static_cast<u32>(m.size()));
  const std::vector<u8> cut = {0x9C, 3, 8};  // too short to hold a record
  playkit::NoteGroundItem(cut.data(), static_cast<u32>(cut.size()));
  std::string line;
  playkit::Pick(Code("hlm "), false, &line);
  EXPECT_EQ(line, "pick none");
  EXPECT_TRUE(gAsked.empty());
}

}  // namespace
}  // namespace srvtest
