// The NPC interaction in a running single-player game: a vendor the server
// spawns beside the player, the client's interact request, the server's text
// list and interaction start reaching the client's menu, the client's 0x2F
// and 0x30 carrying the server's talk into its dealings and ending it, the
// identify request answered by the server's verdict, and a server-started
// speech whose end the client reports back.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "CrossSideGame.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/UI/dialog.h"
#include "VqClient/UI/npcmenu.h"
#include "VqClient/UI/text.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/Ai/AiNpc.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/QUESTS/QuestServices.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace vqtest {
namespace {

constexpr i32 kVendor = 148;

class NpcInteractionCrossSide : public CrossSideGame {
 protected:
  void SetUp() override {
    CrossSideGame::SetUp();
    m_traceAt = m_harness.ClientTrace().size();
  }
  // A vendor on the server beside the player (0: none).
  u32 Spawn(i32 dx, i32 dy) {
    return OnServer([&](KGAMEDATA* game, Unit* player) -> u32 {
      if (!player) return 0;
      const i32 x = UnitGetX(player) + dx, y = UnitGetY(player) + dy;
      GameRoom* room = RoomFindContainingPoint(UnitGetRoom(player), x, y);
      Unit* m = room ? SUnitCreate(game, UNIT_MONSTER, kVendor, x, y, room, SUNIT_CREATE_PLACE, 1, 0) : nullptr;
      return m ? m->dwUnitId : 0;
    });
  }
  // The messages of the direction since the last call: "id hex".
  std::vector<std::string> Since(const std::string& direction) {
    std::vector<std::string> got;
    const std::string& trace = m_harness.ClientTrace();
    std::istringstream in(trace.substr(m_traceAt));
    std::string frame, dir, id, hex;
    while (in >> frame >> dir >> id >> hex)
      if (dir == direction) got.push_back(id + " " + hex);
    return got;
  }
  static bool Has(const std::vector<std::string>& got, const std::string& prefix) {
    for (const std::string& m : got)
      if (m.rfind(prefix, 0) == 0) return true;
    return false;
  }
  static std::string Hex32(u32 v) {
    char b[9];
    std::snprintf(b, sizeof(b), "%02x%02x%02x%02x", v & 0xFF, v >> 8 & 0xFF, v >> 16 & 0xFF, v >> 24);
    return b;
  }
  void Mark() { m_traceAt = m_harness.ClientTrace().size(); }
  // The client's active NPC against the server's interaction of the player.
  void ExpectSidesAgree(bool active) {
    const u32 serverNpc = OnServer([&](KGAMEDATA* game, Unit* player) -> u32 {
      Unit* npc = SUnitGetInteractUnit(game, player);
      return npc ? npc->dwUnitId : 0;
    });
    u32 clientNpc = 0;
    const u32 valid = NpcMenuGetActiveNpcId(&clientNpc);
    EXPECT_EQ(valid != 0, active);
    if (active) EXPECT_EQ(clientNpc, serverNpc);
    EXPECT_EQ(NpcMenuGetInteraction()->state != NPC_STATE_NONE, active);
  }
  // The server's side of the player's talk with the NPC: 0 not listed, 1
  // talking, 2 in its dealings.
  i32 ServerTalk(u32 npcId) {
    return OnServer([&](KGAMEDATA* game, Unit* player) -> i32 {
      Unit* npc = SUnitFindUnit(game, UNIT_MONSTER, npcId);
      if (!npc || !MonsterAIIsInteractingWith(MonsterAIGetInteractionList(npc), player)) return 0;
      return MonsterAIIsInteractionActive(npc, player) ? 2 : 1;
    });
  }
  size_t m_traceAt = 0;
};

TEST_F(NpcInteractionCrossSide, TheVendorsInteractionMenuIdentifyAndSpeechCrossBothWays) {
  const u32 npc = Spawn(2, 0);
  ASSERT_NE(npc, 0u);
  m_harness.Step(4);
  ASSERT_NE(FindClientUnit(npc, UNIT_MONSTER), nullptr) << "the client never saw the vendor";

  // The interact request: the server answers with its text list and the start.
  Mark();
  SendResetLastMessage();
  SendCmdDD(0x13, UNIT_MONSTER, npc);
  // The vendor gives the first quest: its greeting and task play first, and
  // the player skips them as Escape does.
  for (u32 i = 0; i < 80 && NpcMenuGetInteraction()->state == NPC_STATE_NONE; ++i) {
    if (TextIsSpeechActive()) TextSkipSpeech();
    m_harness.Step(1);
  }
  const auto in = Since("s2c");
  EXPECT_TRUE(Has(in, "27 2701" + Hex32(npc))) << "no text list";
  EXPECT_TRUE(Has(in, "28 2801" + Hex32(npc))) << "no interaction start";
  EXPECT_TRUE(Has(Since("c2s"), "2f 2f01000000" + Hex32(npc)));
  ASSERT_EQ(NpcMenuGetInteraction()->state, NPC_STATE_MENU);
  ExpectSidesAgree(true);
  m_harness.Step(1);
  EXPECT_EQ(ServerTalk(npc), 2) << "the client's 0x2F did not carry the talk into its dealings";
  EXPECT_NE(DialogGetCurrent(), nullptr);

  // Identify all, asked of the vendor as an identifying class (244) on both
  // sides: the server's verdict closes the wait dialog.
  auto asClass = [&](i32 cls) {
    OnServer([&](KGAMEDATA* game, Unit*) {
      if (Unit* u = SUnitFindUnit(game, UNIT_MONSTER, npc)) u->dwClassId = cls;
      return 0;
    });
  };
  asClass(244);
  Mark();
  SendResetLastMessage();
  NpcMenuGetTable()[16].entryHandler[1]();
  EXPECT_EQ(NpcMenuGetInteraction()->state, NPC_STATE_WAIT);
  for (u32 i = 0; i < 20 && NpcMenuGetInteraction()->state == NPC_STATE_WAIT; ++i) m_harness.Step(1);
  EXPECT_TRUE(Has(Since("c2s"), "34 34" + Hex32(npc)));
  EXPECT_TRUE(Has(Since("s2c"), "2a ")) << "no verdict";
  EXPECT_NE(NpcMenuGetInteraction()->state, NPC_STATE_WAIT);
  EXPECT_EQ(NpcMenuGetInteraction()->waitDialog, nullptr);
  EXPECT_EQ(NpcMenuGetInteraction()->state, NPC_STATE_ERROR) << "nothing to identify is refused";
  asClass(kVendor);

  // Leaving: the client's end reaches the server's dispatcher.
  Mark();
  NpcMenuClose();
  m_harness.Step(2);
  EXPECT_TRUE(Has(Since("c2s"), "30 3001000000" + Hex32(npc)));
  EXPECT_EQ(NpcMenuGetInteraction()->state, NPC_STATE_NONE);
  EXPECT_EQ(DialogGetOpenCount(), 0u);
  EXPECT_EQ(ServerTalk(npc), 0) << "the server still holds the talk";
  ExpectSidesAgree(false);

  // A speech the server starts for an object: its end goes back as 0x31.
  Mark();
  OnServer([&](KGAMEDATA*, Unit* player) {
    QuestsSendObjectText(SUnitGetClient(player), nullptr, 127);
    return 0;
  });
  for (u32 i = 0; i < 200 && !Has(Since("c2s"), "31 "); ++i) m_harness.Step(1);
  EXPECT_FALSE(TextIsSpeechActive());
  EXPECT_TRUE(Has(Since("c2s"), "31 31ffffffff7f000000")) << "the speech's end was not reported";
}

}  // namespace
}  // namespace vqtest
