// The game's comings and goings as lines on screen: the real game client
// hosts game 1 and two scripted peers join it, then one leaves. The server
// tells every player in the game (0x5A), the host's own client turns each
// into a message line with the string table's text and draws it; its own
// join is the empty line. A peer hears of the other's join and leave.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CharLab.h"
#include "Corbel/Src/StringTable.h"
#include "HostedRun.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "PlayPeer.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/CORE/ClientPump.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/UI/text.h"
#include "VqTest.h"
#include "VqWin/Src/VqWinFont.h"
#include "net/SRC/Server.h"

namespace {

using playpeer::Loopback;
using playpeer::Peer;

constexpr u32 kExpansionCharacter = 0x20;
constexpr u32 kGiveUpMs = 90000;
constexpr u8 kEventId = 0x5A;
constexpr u8 kJoined = 2, kLeft = 3;
// The lines stay on screen 10 s; a few frames after the leave suffice.
constexpr u32 kFramesAfterLeave = 10;

std::set<std::u16string> gDrawn;
void RecordText(const char16_t* text, i32, i32, u32) { gDrawn.insert(text); }

u32 RosterSize() {
  u32 n = 0;
  for (RosterEntry* e = RosterNext(nullptr); e; e = RosterNext(e)) ++n;
  return n;
}

// s(id) with its one %s replaced by name.
std::u16string Formatted(u16 id, const std::string& name) {
  std::u16string s = StringTableGetString(id);
  const std::size_t at = s.find(u"%s");
  if (at != std::u16string::npos) s.replace(at, 2, std::u16string(name.begin(), name.end()));
  return s;
}

// The peer's events of the kind naming name.
u32 PeerEvents(const Peer& peer, u8 kind, const std::string& name) {
  u32 n = 0;
  for (const std::vector<u8>& m : peer.Received())
    if (m.size() == 40 && m[0] == kEventId && m[1] == kind &&
        std::string(reinterpret_cast<const char*>(m.data() + 8)) == name)
      ++n;
  return n;
}

struct Scenario {
  enum Phase { kWaitHost, kMeet, kLeave, kClosing } phase = kWaitHost;
  u32 start = 0, afterLeave = 0;
  std::unique_ptr<Peer> a, b;
  std::u16string joinedA, joinedB, leftB;
  std::vector<std::u16string> history;  // the host's, oldest first
  bool closed = false;

  std::unique_ptr<Peer> NewPeer(const std::string& name, u32 from) {
    auto p = std::make_unique<Peer>(NetServerGetPort(), Loopback(from));
    p->SetJoin(name, playpeer::kLocalVersion, vqsrv::CharHeaderOnly(1, name, kExpansionCharacter));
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
      ADD_FAILURE() << "the scenario stalled in phase " << phase;
      Close();
    }
    for (Peer* p : {a.get(), b.get()})
      if (p) p->Poll();
    switch (phase) {
      case kWaitHost:
        if (!ClientIsStarted()) return;
        a = NewPeer("BotA", 2);
        phase = kMeet;
        return;
      case kMeet:
        // BotB joins once BotA plays, so that BotA hears of it.
        if (!b && RosterSize() >= 2 && PeerEvents(*a, kJoined, "BotA")) b = NewPeer("BotB", 3);
        if (!b || RosterSize() < 3 || !PeerEvents(*a, kJoined, "BotB")) return;
        b->Leave();
        phase = kLeave;
        return;
      case kLeave:
        if (!afterLeave && RosterSize() == 2) afterLeave = 1;
        if (!afterLeave || ++afterLeave < kFramesAfterLeave) return;
        joinedA = Formatted(3641, "BotA");
        joinedB = Formatted(3641, "BotB");
        leftB = Formatted(3642, "BotB");
        for (const TextMessage* m = TextGetHistory(); m; m = m->next)
          history.insert(history.begin(), m->lineCount ? std::u16string(m->lines[0]) : std::u16string());
        Close();
        return;
      case kClosing:
        return;
    }
  }
};
Scenario* gScenario = nullptr;

void OnFrame() { gScenario->Frame(); }

TEST(HostedEvents, TheHostsClientShowsAndDrawsWhoJoinedAndWhoLeftAndAPeerHearsOfBoth) {
  vqtest::TempRoot root;
  Scenario scenario;
  gScenario = &scenario;
  gDrawn.clear();
  VqWinSetTextRecorder(RecordText);
  EXPECT_EQ(nettest::RunHostedGame(root, vqsrv::CharHeaderOnly(0, "Host", kExpansionCharacter), OnFrame, nullptr), 0);
  VqWinSetTextRecorder(nullptr);
  gScenario = nullptr;
  ASSERT_EQ(scenario.phase, Scenario::kClosing);

  // The host's own join is the empty line, then each peer's line in order.
  EXPECT_EQ(scenario.history,
            (std::vector<std::u16string>{u"", scenario.joinedA, scenario.joinedB, scenario.leftB}));
  EXPECT_NE(scenario.joinedA.find(u"BotA"), std::u16string::npos);
  EXPECT_TRUE(gDrawn.count(scenario.joinedA)) << "the join line was never drawn";
  EXPECT_TRUE(gDrawn.count(scenario.leftB)) << "the leave line was never drawn";

  ASSERT_NE(scenario.a, nullptr);
  EXPECT_EQ(PeerEvents(*scenario.a, kJoined, "BotA"), 1u) << "its own join";
  EXPECT_EQ(PeerEvents(*scenario.a, kJoined, "BotB"), 1u);
  EXPECT_EQ(PeerEvents(*scenario.a, kLeft, "BotB"), 1u);
  EXPECT_EQ(PeerEvents(*scenario.a, kJoined, "Host"), 0u) << "the host joined before BotA played";
}

}  // namespace
