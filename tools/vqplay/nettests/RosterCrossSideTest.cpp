// The party roster across a hosted game: the real game client hosts game 1
// and two scripted peers join it. The host's roster (the real client code,
// fed by the server's real messages) and each peer's stream of player
// messages hold every player with the server's id, name, class and level;
// a peer's leave takes it out of both. (The peers are transports alone; the
// rosters of three real clients in separate programs are vqplay_roster's.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "CharLab.h"
#include "HostedRun.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "PlayPeer.h"
#include "ServerPlayers.h"
#include "Tessel/KBytes.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/CORE/ClientPump.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/UNITS/Units.h"
#include "VqTest.h"
#include "net/SRC/NetServerMsg.h"
#include "net/SRC/Server.h"

namespace nettest {

std::ostream& operator<<(std::ostream& out, const ServerPlayer& p) {
  return out << "{" << p.id << " " << p.name << " class " << p.charClass << " level " << p.level << "}";
}

}  // namespace nettest

namespace {

using playpeer::Loopback;
using playpeer::Peer;

constexpr u32 kExpansionCharacter = 0x20;
constexpr u32 kGiveUpMs = 90000;

using Player = nettest::ServerPlayer;

using nettest::ServerPlayers;

const Player* Named(const std::vector<Player>& players, const std::string& name) {
  for (const Player& p : players)
    if (p.name == name) return &p;
  return nullptr;
}

// The host client's roster in its order.
std::vector<Player> HostRoster() {
  std::vector<Player> out;
  for (RosterEntry* e = RosterNext(nullptr); e; e = RosterNext(e))
    out.push_back({RosterGetId(e), e->name, RosterGetClass(e), RosterGetLevel(e)});
  return out;
}

// The players a peer was told of (0x5B), less those it was told left (0x5C).
std::vector<Player> PeerPlayers(const Peer& peer) {
  using L = NetMsgPlayerInfo;
  std::vector<Player> out;
  for (const std::vector<u8>& m : peer.Received()) {
    if (m[0] == L::kId && m.size() >= L::kBaseSize) {
      char name[NET_MSG_NAME_FIELD + 1] = {};
      std::memcpy(name, m.data() + L::kName, NET_MSG_NAME_FIELD);
      out.push_back({KLoad32(m.data() + L::kPlayerId), name, m[L::kClass], KLoad16(m.data() + L::kLevel)});
    } else if (m[0] == NetMsgPlayerGone::kId && m.size() >= NetMsgPlayerGone::kSize) {
      const u32 id = KLoad32(m.data() + NetMsgPlayerGone::kPlayerId);
      std::erase_if(out, [id](const Player& p) { return p.id == id; });
    }
  }
  return out;
}

bool Holds(const std::vector<Player>& players, u32 id) {
  for (const Player& p : players)
    if (p.id == id) return true;
  return false;
}

struct Scenario {
  enum Phase { kWaitHost, kMeet, kLeave, kClosing } phase = kWaitHost;
  u32 start = 0;
  std::unique_ptr<Peer> a, b;
  std::vector<Player> server, host, peerA, peerB;  // when all had met
  u32 hostId = 0;
  std::vector<Player> hostAfter, peerAAfter;  // after BotB left
  bool closed = false;

  std::unique_ptr<Peer> NewPeer(const std::string& name, u8 charClass, u32 from) {
    auto p = std::make_unique<Peer>(NetServerGetPort(), Loopback(from));
    p->SetJoin(name, playpeer::kLocalVersion, vqsrv::CharHeaderOnly(charClass, name, kExpansionCharacter));
    EXPECT_TRUE(p->Start()) << name;
    return p;
  }
  void Close() {
    if (closed) return;
    closed = true;
    phase = kClosing;
    PlatPostMessage(ClientGetMainWindow(), PLAT_WM_CLOSE, 0, 0);
  }

  void Frame() {
    if (!start) start = PlatGetTickCount();
    if (!closed && PlatGetTickCount() - start > kGiveUpMs) {
      ADD_FAILURE() << "the scenario stalled in phase " << phase << ": the host's roster holds "
                    << HostRoster().size() << ", the peers were told of " << (a ? PeerPlayers(*a).size() : 0)
                    << " and " << (b ? PeerPlayers(*b).size() : 0);
      Close();
    }
    for (Peer* p : {a.get(), b.get()})
      if (p) p->Poll();
    switch (phase) {
      case kWaitHost:
        if (!ClientIsStarted()) return;
        a = NewPeer("BotA", 1, 2);
        b = NewPeer("BotB", 3, 3);
        phase = kMeet;
        return;
      case kMeet:
        if (HostRoster().size() < 3 || PeerPlayers(*a).size() < 3 || PeerPlayers(*b).size() < 3) return;
        server = ServerPlayers();
        host = HostRoster();
        hostId = GetPlayerUnit() ? GetPlayerUnit()->dwUnitId : ROSTER_NO_ID;
        peerA = PeerPlayers(*a);
        peerB = PeerPlayers(*b);
        b->Leave();
        phase = kLeave;
        return;
      case kLeave: {
        const Player* gone = Named(server, "BotB");
        if (!gone) {
          Close();
          return;
        }
        if (Holds(HostRoster(), gone->id) || Holds(PeerPlayers(*a), gone->id)) return;
        hostAfter = HostRoster();
        peerAAfter = PeerPlayers(*a);
        Close();
        return;
      }
      case kClosing:
        return;
    }
  }
};
Scenario* gScenario = nullptr;

void OnFrame() { gScenario->Frame(); }

// The same players, whatever the order.
void ExpectSamePlayers(std::vector<Player> got, std::vector<Player> want, const char* who) {
  auto byId = [](const Player& x, const Player& y) { return x.id < y.id; };
  std::sort(got.begin(), got.end(), byId);
  std::sort(want.begin(), want.end(), byId);
  EXPECT_EQ(got, want) << who;
}

TEST(RosterCrossSide, EveryClientKnowsEveryPlayerAsTheServerHasItOwnFirstAndALeaveTakesItOut) {
  vqtest::TempRoot root;
  Scenario scenario;
  gScenario = &scenario;
  EXPECT_EQ(nettest::RunHostedGame(root, vqsrv::CharHeaderOnly(0, "Host", kExpansionCharacter), OnFrame, nullptr), 0);
  gScenario = nullptr;

  // The server's three players, with the classes their characters were made with.
  ASSERT_EQ(scenario.server.size(), 3u);
  for (const auto& [name, charClass] : {std::pair<const char*, u32>{"Host", 0}, {"BotA", 1}, {"BotB", 3}}) {
    const Player* p = Named(scenario.server, name);
    ASSERT_NE(p, nullptr) << name;
    EXPECT_EQ(p->charClass, charClass) << name;
    EXPECT_GE(p->level, 1u) << name;
  }
  const Player& host = *Named(scenario.server, "Host");
  const Player& botB = *Named(scenario.server, "BotB");

  ExpectSamePlayers(scenario.host, scenario.server, "the host's roster");
  ExpectSamePlayers(scenario.peerA, scenario.server, "BotA's players");
  ExpectSamePlayers(scenario.peerB, scenario.server, "BotB's players");
  // The host's own entry heads its roster; each peer is told of itself first.
  EXPECT_EQ(scenario.hostId, host.id);
  ASSERT_FALSE(scenario.host.empty());
  EXPECT_EQ(scenario.host.front(), host);
  ASSERT_FALSE(scenario.peerA.empty());
  EXPECT_EQ(scenario.peerA.front(), *Named(scenario.server, "BotA"));
  ASSERT_FALSE(scenario.peerB.empty());
  EXPECT_EQ(scenario.peerB.front(), botB);

  // BotB's leave (0x5C) took it out of the host's roster and BotA's list; the rest stays.
  std::vector<Player> rest = scenario.server;
  std::erase_if(rest, [&](const Player& p) { return p.id == botB.id; });
  ExpectSamePlayers(scenario.hostAfter, rest, "the host's roster after the leave");
  ExpectSamePlayers(scenario.peerAAfter, rest, "BotA's players after the leave");
  ASSERT_FALSE(scenario.hostAfter.empty());
  EXPECT_EQ(scenario.hostAfter.front(), host);
}

}  // namespace
