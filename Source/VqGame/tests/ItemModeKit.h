// The item modes' tests' world: a player in a town room with his own client,
// items made onto his cursor or onto the ground beside him, and the messages
// his client was sent.
#pragma once

#include <vector>

#include "ItemKit.h"
#include "PlayerClientKit.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Level.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/ITEMS/InvMode.h"
#include "VqGame/ITEMS/Treasure.h"
#include "net/SRC/NetServerMsg.h"
#include "net/SRC/VqNet.h"

namespace srvtest {

class ItemModeKit : public ItemKit {
 protected:
  void SetUp() override {
    ItemKit::SetUp();
    UseGame({});
    m_player = SeededPlayer();
    ASSERT_NE(m_player, nullptr);
    if (!m_player->pInventory) INVENTORYAlloc(m_game->pMemPool, m_player);
    // Level 1 and some strength and dexterity, as every real player has.
    StatsSetUnitStat(m_player, kStatLevel, 1, 0);
    StatsSetUnitStat(m_player, kStatStrength, 10, 0);
    StatsSetUnitStat(m_player, kStatDexterity, 10, 0);
    m_client = Client(m_player);
    Sent();
  }
  void TearDown() override {
    for (auto [player, client] : m_clients) {
      LevelRemoveClientFromRooms(client->pViewRoom, client);
      ClientQueueFreeAll(client);
      UnitGetPlayerData(player)->pClient = nullptr;
      ClientUnlinkAndFree(m_game, client);
    }
    m_clients.clear();
    ItemKit::TearDown();
  }
  ClientRecord* Client(Unit* player) {
    ClientRecord* c = ClientCreate(m_game, 2, 0, "c", "");
    EXPECT_NE(c, nullptr);
    UnitGetPlayerData(player)->pClient = c;
    ClientSetPlayerUnit(c, player);
    ClientSetState(c, CLIENT_STATE_PLAYING);
    ClientSetViewRoom(c, UnitGetRoom(player));
    m_clients.emplace_back(player, c);
    return c;
  }
  // A new item of the code on the player's cursor.
  Unit* OnCursor(const char* code, Unit* player = nullptr) {
    Unit* p = player ? player : m_player;
    Unit* item = Make(code, 2, 10, 1, 2);
    EXPECT_NE(item, nullptr) << code;
    if (!item) return nullptr;
    ITEMSDataSetFlags(item, ITEMFLAG_IDENTIFIED, 1);
    ItemModePutOnCursor(m_game, p, item);
    InvModeClearUnitItemUpdates(p);
    return item;
  }
  // A new item of the code stored at the first free place of page 0, with
  // the quantity when one is given; its announcements and messages taken.
  Unit* Stored(const char* code, i32 quantity = -1) {
    Unit* item = OnCursor(code);
    if (!item) return nullptr;
    if (quantity >= 0) StatsSetUnitStat(item, kStatQuantity, quantity, 0);
    EXPECT_TRUE(ItemModeAutoPlaceInPage(m_game, m_player, item, 0, 0, __FILE__, __LINE__)) << code;
    InvModeClearUnitItemUpdates(m_player);
    Sent();
    return item;
  }
  // A new item of the code put into the belt at the position; its
  // announcements and messages taken.
  Unit* InBelt(const char* code, i32 position) {
    Unit* item = OnCursor(code);
    if (!item) return nullptr;
    BOOL out = 0;
    EXPECT_EQ(ItemModePutInBelt(m_game, m_player, item->dwUnitId, position, 0, &out), 1) << position;
    InvModeClearUnitItemUpdates(m_player);
    Sent();
    return item;
  }
  Unit* InBeltAt(i32 position) const { return INVENTORYGetBeltItem(m_player->pInventory, position); }
  // A new item of the code on the ground at a free square by the player.
  Unit* OnGround(const char* code) {
    Unit* item = Make(code, 2, 10, 1, 2);
    EXPECT_NE(item, nullptr) << code;
    if (!item) return nullptr;
    ITEMSDataSetFlags(item, ITEMFLAG_IDENTIFIED, 1);
    WorldPoint at{UnitGetX(m_player), UnitGetY(m_player)};
    GameRoom* room = ItemsFindDropCoord(UnitGetRoom(m_player), &at, &at, 1, 0);
    EXPECT_NE(room, nullptr);
    ItemsPlaceOnGround(m_game, 0, item, room, at.nX, at.nY);
    return item;
  }
  // The messages queued for the client since the last call.
  std::vector<std::vector<u8>> Sent(ClientRecord* client = nullptr) {
    return TakeQueuedMessages(client ? client : m_client);
  }
  // The holder's announcements to the client, as its update sends them, then
  // the marks cleared unless kept: (id, action) of each item message.
  std::vector<std::pair<u8, u8>> Announced(ClientRecord* client = nullptr, Unit* holder = nullptr, bool keep = false) {
    Unit* h = holder ? holder : m_player;
    Sent(client);
    InvModeSendPlayerItems(m_game, h, client ? client : m_client, nullptr);
    std::vector<std::pair<u8, u8>> out;
    for (const auto& m : Sent(client))
      if (m[0] == 0x9C || m[0] == 0x9D) out.emplace_back(m[0], m[NetMsgItemAction::kAction]);
    if (!keep) InvModeClearUnitItemUpdates(h);
    return out;
  }
  i32 Life() const { return StatsGetUnitStat(m_player, STATS_HITPOINTS, 0); }
  i32 MaxLife() const { return StatsGetUnitStat(m_player, STATS_MAXHP, 0); }

  static constexpr i32 kStatStrength = 0, kStatDexterity = 2, kStatLevel = 12, kStatQuantity = 70;
  Unit* m_player = nullptr;
  ClientRecord* m_client = nullptr;
  std::vector<std::pair<Unit*, ClientRecord*>> m_clients;
};

}  // namespace srvtest
