// A hosted game over loopback: the real game client hosts game 1 (its own
// player and LocalServerThread), scripted peers join it, see each other and
// walk; the version and the ninth player are refused with their codes; the
// host's close ends the server thread in time.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CharLab.h"
#include "HostedRun.h"
#include "Platform/PlatSocket.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "PlayPeer.h"
#include "Tessel/KBytes.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/CORE/ClientPump.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/GameEnd.h"
#include "VqClient/GAME/Msg.h"
#include "VqTest.h"
#include "net/SRC/NetServerMsg.h"
#include "net/SRC/Server.h"

namespace {

using playpeer::Loopback;
using playpeer::Peer;

constexpr u32 kExpansionCharacter = 0x20;
constexpr u32 kGiveUpMs = 90000;
constexpr u32 kGameFull = 15, kWrongVersion = 16;

std::vector<u8> Character(const std::string& name) {
  return vqsrv::CharHeaderOnly(0, name, kExpansionCharacter);
}

// What the frame hook drives, one step after another.
struct Scenario {
  enum Phase { kWaitHost, kMeet, kWalk, kWrongVersionJoin, kFill, kClosing } phase = kWaitHost;
  u32 start = 0;
  std::unique_ptr<Peer> a, b, old;
  std::vector<std::unique_ptr<Peer>> fillers;
  u32 refusedFiller = 0;  // 1-based index of the filler refused, 0 none
  u32 aId = 0, bId = 0;
  bool walked = false;
  std::vector<std::pair<u32, std::string>> events;  // tick, event
  bool closed = false;

  std::unique_ptr<Peer> NewPeer(const std::string& name, u32 version, u32 from) {
    auto p = std::make_unique<Peer>(NetServerGetPort(), Loopback(from));
    p->SetJoin(name, version, Character(name));
    EXPECT_TRUE(p->Start()) << name;
    return p;
  }
  void PollAll() {
    for (Peer* p : {a.get(), b.get(), old.get()})
      if (p) p->Poll();
    for (auto& f : fillers) f->Poll();
  }
  // A move of the unit reached the peer (0x0F names the unit at offset 2).
  static bool SawMove(const Peer& p, u32 unitId) {
    for (const std::vector<u8>& m : p.Received())
      if (m[0] == NetMsgMoveToPoint::kId && m.size() >= NetMsgMoveToPoint::kSize &&
          KLoad32(m.data() + NetMsgMoveToPoint::kUnitId) == unitId)
        return true;
    return false;
  }
  void Close() {
    if (closed) return;
    closed = true;
    phase = kClosing;
    PlatPostMessage(ClientGetMainWindow(), PLAT_WM_CLOSE, 0, 0);
  }

  void Frame() {
    if (!start) start = PlatGetTickCount();
    if (PlatGetTickCount() - start > kGiveUpMs) {
      ADD_FAILURE() << "the scenario stalled in phase " << phase;
      Close();
    }
    PollAll();
    switch (phase) {
      case kWaitHost:
        if (!ClientIsStarted()) return;
        a = NewPeer("BotA", playpeer::kLocalVersion, 2);
        b = NewPeer("BotB", playpeer::kLocalVersion, 3);
        phase = kMeet;
        return;
      case kMeet: {
        u16 ax = 0, ay = 0, bx = 0, by = 0;
        if (!a->SawPlayer("BotB") || !b->SawPlayer("BotA")) return;
        if (!a->SawPlayer("BotA", &aId, &ax, &ay) || !b->SawPlayer("BotB", &bId, &bx, &by)) return;
        a->Walk(static_cast<u16>(ax + 4), ay);
        b->Walk(bx, static_cast<u16>(by + 4));
        phase = kWalk;
        return;
      }
      case kWalk:
        if (!SawMove(*a, bId) || !SawMove(*b, aId)) return;
        walked = true;
        old = NewPeer("Oldversion", playpeer::kLocalVersion - 1, 4);
        phase = kWrongVersionJoin;
        return;
      case kWrongVersionJoin:
        if (!old->JoinFailure()) return;
        phase = kFill;
        return;
      case kFill: {
        // One more player at a time, until one is refused.
        if (!fillers.empty()) {
          Peer& last = *fillers.back();
          if (last.JoinFailure()) {
            refusedFiller = static_cast<u32>(fillers.size());
            Close();
            return;
          }
          if (!last.First(0x02)) return;
        }
        if (fillers.size() >= 8) {
          ADD_FAILURE() << "eight more players joined";
          Close();
          return;
        }
        const std::string name = std::string("Filler") + static_cast<char>('a' + fillers.size());
        fillers.push_back(NewPeer(name, playpeer::kLocalVersion, 10 + static_cast<u32>(fillers.size())));
        return;
      }
      case kClosing:
        return;
    }
  }
};
Scenario* gScenario = nullptr;

void OnFrame() { gScenario->Frame(); }
void OnEvent(const char* line) { gScenario->events.emplace_back(PlatGetTickCount(), line); }

u32 EventTick(const Scenario& s, const std::string& event) {
  for (const auto& [tick, text] : s.events)
    if (text == event) return tick;
  return 0;
}

bool HasEvent(const Scenario& s, const std::string& event) { return EventTick(s, event) != 0; }

TEST(HostedGame, PlayersJoinSeeEachOtherWalkAndTheFullGameAndOldVersionsAreRefused) {
  vqtest::TempRoot root;
  Scenario scenario;
  gScenario = &scenario;
  EXPECT_EQ(nettest::RunHostedGame(root, Character("Host"), OnFrame, OnEvent), 0);

  ASSERT_TRUE(scenario.a && scenario.b);
  EXPECT_TRUE(scenario.a->SawPlayer("Host"));
  EXPECT_TRUE(scenario.walked) << "the peers saw each other: " << scenario.a->SawPlayer("BotB") << " "
                               << scenario.b->SawPlayer("BotA");
  ASSERT_TRUE(scenario.old);
  EXPECT_EQ(scenario.old->JoinFailure(), kWrongVersion);
  // The host and the two peers, then five more fill the game: the sixth is the ninth player.
  EXPECT_EQ(scenario.refusedFiller, 6u);
  if (scenario.refusedFiller) {
    EXPECT_EQ(scenario.fillers[scenario.refusedFiller - 1]->JoinFailure(), kGameFull);
  }
  // The codes the refused players' clients end with.
  EXPECT_EQ(ClientJoinFailureEndCode(kGameFull), 18u);
  EXPECT_EQ(ClientJoinFailureEndCode(kWrongVersion), 19u);

  // The close ends the server thread before the leave state: nothing of the
  // server is taken down while it runs.
  const u32 ending = EventTick(scenario, "ending"), leave = EventTick(scenario, "state 6");
  ASSERT_NE(ending, 0u);
  ASSERT_NE(leave, 0u);
  EXPECT_LT(leave - ending, CLIENT_SERVER_THREAD_WAIT_MS);
  EXPECT_FALSE(HasEvent(scenario, "server thread still running"));
  EXPECT_FALSE(ClientIsLocalServerThreadRunning());
  gScenario = nullptr;
}

}  // namespace
