// A player in a town room with its own client, which sees the player's room:
// the fixture of the tests of what a player's requests send to its client.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "UnitKit.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Level.h"
#include "VqGame/GAME/SCmd.h"
#include "net/SRC/VqNet.h"

namespace srvtest {

// The messages queued for the client, each cut by the transport's rule; the
// queue is emptied.
inline std::vector<std::vector<u8>> TakeQueuedMessages(ClientRecord* client) {
  std::vector<u8> all;
  for (ClientMessageBlock* b = ClientQueueGetHead(client); b; b = b->pNext)
    all.insert(all.end(), b->abData, b->abData + b->nUsed);
  ClientQueueFreeAll(client);
  std::vector<std::vector<u8>> out;
  for (size_t at = 0; at < all.size();) {
    u32 size = 0;
    if (!NetGetServerMessageSize(all.data() + at, static_cast<u32>(all.size() - at), &size) || !size) {
      ADD_FAILURE() << "uncut bytes at " << at;
      break;
    }
    out.emplace_back(all.begin() + static_cast<long>(at), all.begin() + static_cast<long>(at + size));
    at += size;
  }
  return out;
}

// A playing client of the player that sees the player's room.
inline ClientRecord* AttachClient(KGAMEDATA* game, Unit* player) {
  ClientRecord* client = ClientCreate(game, 2, 0, "c", "");
  if (!client) return nullptr;
  UnitGetPlayerData(player)->pClient = client;
  ClientSetPlayerUnit(client, player);
  ClientSetState(client, CLIENT_STATE_PLAYING);
  ClientSetViewRoom(client, UnitGetRoom(player));
  return client;
}
inline void DetachClient(KGAMEDATA* game, Unit* player, ClientRecord* client) {
  if (!client) return;
  LevelRemoveClientFromRooms(client->pViewRoom, client);
  ClientQueueFreeAll(client);
  UnitGetPlayerData(player)->pClient = nullptr;
  ClientUnlinkAndFree(game, client);
}

class PlayerClientKit : public UnitKit {
 protected:
  void SetUp() override {
    UnitKit::SetUp();
    m_player = New(UNIT_PLAYER, 0, SUNIT_CREATE_PLACE, 1, 0, true);
    ASSERT_NE(m_player, nullptr);
    m_client = AttachClient(m_game, m_player);
    ASSERT_NE(m_client, nullptr);
    Ids();
  }
  void TearDown() override {
    DetachClient(m_game, m_player, m_client);
    UnitKit::TearDown();
  }
  // The messages queued since the last call, each cut by the transport's rule.
  std::vector<std::vector<u8>> Messages() { return TakeQueuedMessages(m_client); }
  // The ids of the messages queued since the last call.
  std::vector<u8> Ids() {
    std::vector<u8> ids;
    for (const std::vector<u8>& m : Messages()) ids.push_back(m[0]);
    return ids;
  }

  Unit* m_player = nullptr;
  ClientRecord* m_client = nullptr;
};

}  // namespace srvtest
