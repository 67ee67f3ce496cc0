// Players in town rooms, each with a playing client that sees its room: the
// fixture of the party, player-list, party-screen, chat and trade tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PlayerClientKit.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"

namespace srvtest {

class PartyKit : public UnitKit {
 protected:
  void TearDown() override {
    for (size_t i = 0; i < m_players.size(); ++i) DetachClient(m_game, m_players[i], m_clients[i]);
    UnitKit::TearDown();
  }
  // A named player of the level, in town unless asked, with his own client.
  Unit* Add(const char* name, i32 level = 1, bool inRoom = true) {
    Unit* p = New(UNIT_PLAYER, 0, SUNIT_CREATE_PLACE, 1, 0, inRoom);
    if (!p) return nullptr;
    PlayerSetName(p, name);
    StatsSetUnitStat(p, STATS_LEVEL, level, 0);
    ClientRecord* c = ClientCreate(m_game, 2 + static_cast<u32>(m_players.size()), 0, name, "");
    if (!c) return nullptr;
    UnitGetPlayerData(p)->pClient = c;
    ClientSetPlayerUnit(c, p);
    ClientSetState(c, CLIENT_STATE_PLAYING);
    if (inRoom) ClientSetViewRoom(c, UnitGetRoom(p));
    m_players.push_back(p);
    m_clients.push_back(c);
    return p;
  }
  ClientRecord* ClientOf(Unit* p) {
    for (size_t i = 0; i < m_players.size(); ++i)
      if (m_players[i] == p) return m_clients[i];
    return nullptr;
  }
  std::vector<std::vector<u8>> Got(Unit* p) { return TakeQueuedMessages(ClientOf(p)); }
  void Drain() {
    for (ClientRecord* c : m_clients) ClientQueueFreeAll(c);
  }
  // The messages of the id the player's client got since the last call.
  std::vector<std::vector<u8>> GotOf(Unit* p, u8 id) {
    std::vector<std::vector<u8>> out;
    for (std::vector<u8>& m : Got(p))
      if (m[0] == id) out.push_back(m);
    return out;
  }
  static u32 U32(const std::vector<u8>& m, size_t at) {
    u32 v = 0;
    std::memcpy(&v, m.data() + at, 4);
    return v;
  }
  static i32 Gold(Unit* p) { return StatsGetUnitStat(p, STATS_GOLD, 0); }

  std::vector<Unit*> m_players;
  std::vector<ClientRecord*> m_clients;
};

}  // namespace srvtest
