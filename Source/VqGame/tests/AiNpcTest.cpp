// Town NPCs: a talk opened by the player's 0x13 with its two messages, carried
// into its dealings by 0x2F and ended by 0x30, one node per player and the
// stages of a conversation, the release of every talker; home, the greeter's
// countdown, routes whose kinds move or never move the NPC, and the scripted
// walk's count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ItemScript.h"
#include "SrvScript.h"
#include "MonsterKit.h"
#include "VqCommon/Chat/Chat.h"
#include "VqCommon/DRLG/PresetMap.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqGame/Ai/AiGeneral.h"
#include "VqGame/Ai/AiNpc.h"
#include "VqGame/Ai/AiTatics.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/PLAYER/PlrMsg.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

// Spawn takes a class as text, so SetUp passes this number in decimal. The tests need a class that
// accepts talks and has a proxy; the husk they spawn beside it is refused on both counts.
constexpr i32 kNpcClass = 147;

// Each test gets its own NPC. The fixture, not the NPC, owns any route given to it, so the route
// has to stay alive for as long as the NPC's parameter points to it.
class AiNpc : public srvtest::MonsterKit {
 protected:
  i32 Level() const override { return 1; }
  void SetUp() override {
    MonsterKit::SetUp();
    npc = Spawn(std::to_string(kNpcClass));
    ASSERT_NE(npc, nullptr);
  }
  // The ids of the messages queued for the player's client (the queue emptied).
  static std::vector<u8> Sent(Unit* player) {
    // Each queued message comes as hex text whose first two digits are its id, so "27..." gives
    // 0x27. A player without a client gives an empty list. Tests also call this just to empty the
    // queue before the step they measure.
    std::vector<u8> ids;
    ClientRecord* client = SUnitGetClient(player);
    for (const std::string& hex : client ? vqsrv::ScriptTakeSent(client, "") : std::vector<std::string>{}) {
      // Checked apart because the parse below would accept it: "er" read as hex stops after the
      // "e" and gives id 14.
      EXPECT_EQ(hex.rfind("error", 0), std::string::npos) << hex;
      ids.push_back(static_cast<u8>(std::stoul(hex.substr(0, 2), nullptr, 16)));
    }
    return ids;
  }
  static bool Has(const std::vector<u8>& ids, u8 id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }
  NpcInteractionList* List() { return MonsterAIGetInteractionList(npc); }
  void Route(std::vector<PresetUnitPathPoint> points) {
    // The path holds only a count and a bare pointer, so the points move into the fixture first
    // and their address is taken from there. A second call replaces both, and the NPC's parameter
    // is then set to the new path.
    auto* path = new PresetUnitPath{static_cast<i32>(points.size()), nullptr};
    m_points = std::move(points);
    path->pPoints = m_points.data();
    m_route.reset(path);
    *AiGeneralGetParams(npc) = path;
  }
  void TearDown() override {
    // The NPC lets go of the route before the base class takes the world down, as the route's
    // memory belongs to this fixture. This also runs when SetUp failed, hence the test for a null
    // npc.
    if (npc && m_route) *AiGeneralGetParams(npc) = nullptr;
    MonsterKit::TearDown();
  }
  Unit* npc = nullptr;
  std::vector<PresetUnitPathPoint> m_points;
  std::unique_ptr<PresetUnitPath> m_route;
};

// A text id goes to one client as 0x27 {type, id, one text of kind 3}; any
// other speech becomes the speaker's overhead message, the id in digits.
TEST_F(AiNpc, SpeechGoesToOneClientOrOverhead) {
  Unit* player = NewPlayer(2, 0);
  ASSERT_NE(player, nullptr);
  // The text id travels in two bytes, so 65535 is the last that fits. 0 and 65536 go overhead even
  // when meant for one client, and 42 does because it isn't.
  const struct {
    i32 id;
    BOOL toOne;
    const char* overhead;  // null: a 0x27 and no overhead message
  } cases[] = {{7, 1, nullptr}, {65535, 1, nullptr}, {0, 1, "0"}, {65536, 1, "65536"}, {42, 0, "42"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " to one " << c.toOne);
    // Empties the queue so that the 0x27s counted below come from this case alone.
    Sent(player);
    AiTaticsSpeak(Game(), npc, player, c.id, c.toOne);
    std::vector<std::string> info;
    for (const std::string& hex : vqsrv::ScriptTakeSent(SUnitGetClient(player), ""))
      if (hex.rfind("27", 0) == 0) info.push_back(hex);
    if (!c.overhead) {
      ASSERT_EQ(info.size(), 1u);
      char idHex[9], textHex[5];
      const u32 id = npc->dwUnitId;
      // Numbers are laid out low byte first: a text id of 7 becomes "0700", and the unit id is
      // turned round the same way over four bytes.
      std::snprintf(idHex, sizeof(idHex), "%02x%02x%02x%02x", id & 0xFF, id >> 8 & 0xFF, id >> 16 & 0xFF, id >> 24);
      std::snprintf(textHex, sizeof(textHex), "%02x%02x", c.id & 0xFF, c.id >> 8 & 0xFF);
      // The first 12 bytes, 24 digits: the message id, the unit type, four bytes of unit id, then
      // the count 1, the kind 3 and the text id in two bytes each.
      EXPECT_EQ(info[0].substr(0, 24), std::string("2701") + idHex + "0100" + "0300" + textHex);
      EXPECT_EQ(info[0].size(), 80u) << "40 bytes";
      // Holds because the 0x27 cases lead the table, before any case has given the NPC an overhead
      // message.
      EXPECT_EQ(npc->pOverheadMsg, nullptr);
      continue;
    }
    EXPECT_TRUE(info.empty());
    ASSERT_NE(npc->pOverheadMsg, nullptr);
    char text[CHAT_TEXT_SIZE] = "";
    ChatCopyText(npc->pOverheadMsg, text);
    EXPECT_STREQ(text, c.overhead);
    EXPECT_GT(ChatGetEndFrame(npc->pOverheadMsg), Game()->nFrame);
  }
}

TEST_F(AiNpc, ThePlayersTalkOpensOnceWithItsTwoMessages) {
  Unit* player = NewPlayer(2, 0);
  ASSERT_NE(player, nullptr);
  Sent(player);
  // The player's request to talk, as the client sends it.
  u8 talk[9] = {0x13, 1, 0, 0, 0};
  // The message is its id in one byte, the unit type in four and the unit id in the last four,
  // from offset 5.
  std::memcpy(talk + 5, &npc->dwUnitId, 4);
  PlrMsgDispatch(Game(), player, talk, sizeof(talk));
  const std::vector<u8> ids = Sent(player);
  EXPECT_TRUE(Has(ids, 0x27) && Has(ids, 0x28));
  EXPECT_EQ(MonsterAICountInteractingPlayers(List()), 1);
  u32 type = 0, id = 0;
  // The talk is kept on both sides, as a node in the NPC's list and as the player's interact
  // target, so both are checked.
  ASSERT_TRUE(SUnitGetInteractTarget(player, &type, &id));
  EXPECT_EQ(type, static_cast<u32>(UNIT_MONSTER));
  EXPECT_EQ(id, npc->dwUnitId);
  // Talking twice without ending the first gives no second node.
  EXPECT_EQ(MonsterAIStartNpcInteraction(Game(), player, npc, nullptr), 1);
  // Clears the player's side only. The first refusal could rest on the target still being set; the
  // next one must come from the node left in the NPC's list.
  SUnitClearInteractTarget(player);
  EXPECT_EQ(MonsterAIStartNpcInteraction(Game(), player, npc, nullptr), 1);
  EXPECT_EQ(MonsterAICountInteractingPlayers(List()), 1);
  EXPECT_TRUE(Sent(player).empty());
}

TEST_F(AiNpc, AConversationPassesItsStagesAndEnds) {
  Unit* a = NewPlayer(2, 0);
  Unit* b = NewPlayer(0, 2);
  ASSERT_TRUE(a && b);
  Unit* husk = Spawn("husk", 3, 3);
  // A start returns 1 when refused and 0 when the talk opens.
  EXPECT_EQ(MonsterAIStartNpcInteraction(Game(), a, husk, nullptr), 1) << "no interact flag";
  ASSERT_EQ(MonsterAIStartNpcInteraction(Game(), a, npc, nullptr), 0);
  EXPECT_EQ(MonsterAIIsInteractionActive(npc, a), 0) << "talking, no transaction";
  // A player without a node reads as active, so a result of 1 alone doesn't prove that a talk
  // exists.
  EXPECT_EQ(MonsterAIIsInteractionActive(npc, b), 1) << "not listed";
  MonsterAIMarkInteractionActive(Game(), a, npc, List());
  EXPECT_EQ(MonsterAIIsInteractionActive(npc, a), 1);
  EXPECT_EQ(MonsterAIIsInteractionDone(npc, a), 0);
  MonsterAIAdvanceInteraction(npc, a);
  EXPECT_EQ(MonsterAIIsInteractionDone(npc, a), 1);
  MonsterAIEndNpcInteraction(Game(), a, npc, List());
  EXPECT_FALSE(MonsterAIIsInteractingWith(List(), a));
  u32 type = 0, id = 0;
  EXPECT_FALSE(SUnitGetInteractTarget(a, &type, &id));
  // Releasing every talker tells each one's client (0x62) and frees the nodes.
  ASSERT_EQ(MonsterAIStartNpcInteraction(Game(), a, npc, nullptr), 0);
  ASSERT_EQ(MonsterAIStartNpcInteraction(Game(), b, npc, nullptr), 0);
  // Both queues are emptied so that a 0x62 found later can only come from the release.
  Sent(a);
  Sent(b);
  i32 called = 0;
  static i32* s_called = nullptr;
  // The callback captures nothing and reaches the local count through this static pointer. It is
  // set by assignment because a static's initialiser runs once, and a repeated run of the test
  // would otherwise write to a count that is gone.
  s_called = &called;
  MonsterAIReleaseAllInteractions(Game(), npc, [](KGAMEDATA*, Unit*) { ++*s_called; }, 1);
  EXPECT_EQ(called, 2);
  EXPECT_FALSE(MonsterAIHasInteractingPlayer(List()));
  for (Unit* p : {a, b}) {
    EXPECT_TRUE(Has(Sent(p), 0x62));
    EXPECT_FALSE(SUnitGetInteractTarget(p, &type, &id));
  }
  // A dying NPC takes no talk.
  MonsterModeRequest r;
  // The earlier talk with this player was released above, so the refusal below comes from the
  // NPC's mode and not from a node still listed.
  MonsterModeFillRequest(&r, 0, npc, nullptr, 0, 0);
  MonsterModeSet(Game(), &r);
  EXPECT_EQ(MonsterAIStartNpcInteraction(Game(), a, npc, nullptr), 1);
}

// The client's 0x2F carries the talk into its dealings (stage 1) only for an
// NPC of a class with a proxy within 10 squares on both axes; its 0x30 ends
// the talk from any distance.
TEST_F(AiNpc, TheClientsTalkMessagesBeginAndEndTheDealings) {
  Unit* player = NewPlayer(2, 0);
  Unit* husk = Spawn("husk", 3, 3);
  ASSERT_TRUE(player && husk);
  auto message = [](u8 id, u32 npcId) {
    std::vector<u8> m = {id, 1, 0, 0, 0, 0, 0, 0, 0};
    std::memcpy(m.data() + 5, &npcId, 4);
    return m;
  };
  auto send = [&](const std::vector<u8>& m) { return PlrMsgDispatch(Game(), player, m.data(), static_cast<i32>(m.size())); };
  // The distance is measured from the NPC along x only. A failed assertion in here leaves the
  // lambda, not the test.
  auto standAt = [&](i32 dx) {
    ASSERT_TRUE(m_session->World().MoveTo(player, UnitGetX(npc) + dx, UnitGetY(npc)));
  };
  ASSERT_EQ(send(message(0x13, npc->dwUnitId)), 0);
  ASSERT_TRUE(MonsterAIIsInteractingWith(List(), player));
  ASSERT_EQ(MonsterAIIsInteractionActive(npc, player), 0) << "talking, no dealings yet";

  std::vector<u8> shortTalk = message(0x2F, npc->dwUnitId);
  shortTalk.pop_back();
  // The one accepted message stands last: the rows before it expect the talk to be still without
  // dealings, and nothing in the loop would take the stage back.
  const struct {
    const char* name;
    std::vector<u8> talk;
    i32 dx;
    i32 result;
  } cases[] = {
      {"8 bytes", shortTalk, 2, 3},
      {"no such unit", message(0x2F, 0xFFFFFF0u), 2, 1},
      {"a class without a proxy", message(0x2F, husk->dwUnitId), 2, 3},
      {"11 squares away", message(0x2F, npc->dwUnitId), 11, 1},
      {"10 squares away", message(0x2F, npc->dwUnitId), 10, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    standAt(c.dx);
    EXPECT_EQ(send(c.talk), c.result);
    EXPECT_EQ(MonsterAIIsInteractionActive(npc, player), c.result == 0 ? 1 : 0);
  }

  // Twice the distance at which 0x2F still works, to show that 0x30 has no such limit. The first
  // 0x30 names the husk and must leave the NPC's talk as it was.
  standAt(20);
  EXPECT_EQ(send(message(0x30, husk->dwUnitId)), 3);
  EXPECT_TRUE(MonsterAIIsInteractingWith(List(), player));
  EXPECT_EQ(send(message(0x30, npc->dwUnitId)), 0) << "no distance asked";
  EXPECT_FALSE(MonsterAIIsInteractingWith(List(), player));
  u32 type = 0, id = 0;
  EXPECT_FALSE(SUnitGetInteractTarget(player, &type, &id));
}

TEST_F(AiNpc, HomeIsTheFirstSquareAndAFarNpcHeadsBack) {
  // The first call stores the home and returns 1; the second finds it stored and returns 0.
  EXPECT_EQ(AiNpcInitHome(Game(), npc), 1);
  EXPECT_EQ(AiNpcInitHome(Game(), npc), 0);
  const AiCommand* home = AiGeneralFindCommand(npc, 10, 0);
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(static_cast<i32>(home->adwParams[0]), UnitGetX(npc));
  // The NPC still stands on its home square, within the 5 allowed, so nothing is done. Moved 8
  // squares off, it gets a walk command with the home as its goal.
  EXPECT_EQ(AiNpcReturnHome(Game(), npc, 5), 0);
  ASSERT_TRUE(m_session->World().MoveTo(npc, UnitGetX(npc) + 8, UnitGetY(npc)));
  EXPECT_EQ(AiNpcReturnHome(Game(), npc, 5), 1);
  const AiCommand* walk = AiGeneralFindCommand(npc, 4, 0);
  ASSERT_NE(walk, nullptr);
  EXPECT_EQ(walk->adwParams[0], home->adwParams[0]);
  EXPECT_EQ(walk->adwParams[2], 12u);
}

TEST_F(AiNpc, AQuestWalkerLaidDeadStaysACorpseWithoutThinks) {
  // The quest test answers "no", so the first think lays the walker dead.
  AiThinkNpcQuestWalker(Game(), npc, nullptr);
  EXPECT_EQ(npc->dwMode, 12u);
  // 0 means that no think is waiting. One left behind could act on the corpse, which is why ten
  // frames are then run before the mode is checked again.
  EXPECT_EQ(EventGetNextFrameOfType(npc, 2), 0) << "a think left for the corpse";
  Lines("frames 10");
  EXPECT_EQ(npc->dwMode, 12u) << "the corpse stood up";
}

TEST_F(AiNpc, AGreeterWhoseCountdownIsSpentGreetsAfterSixtyThinks) {
  Unit* p = NewPlayer(30, 0);
  ASSERT_NE(p, nullptr);
  AiGeneralSetValue(npc, 2, 0);
  AiThinkNpcGreeter(Game(), npc, nullptr);
  EXPECT_EQ(AiGeneralGetValue(npc, 2), 60) << "a far player starts the countdown";
  ASSERT_TRUE(m_session->World().MoveTo(p, UnitGetX(npc) + 2, UnitGetY(npc)));
  i32 thinks = 0;
  // The count already stands at 60 here, so the test on thinks lets the first pass through. Sixty
  // thinks take it from 60 to 0, and the 61st greets and sets it to 60 again, which ends the loop.
  while (AiGeneralGetValue(npc, 2) != 60 || thinks == 0) {
    AiThinkNpcGreeter(Game(), npc, nullptr);
    if (++thinks > 100) break;
  }
  EXPECT_EQ(thinks, 61) << "60 thinks to spend the count, the next greets";
}

TEST_F(AiNpc, RoutesMoveTheNpcOnlyByTheirKnownKinds) {
  struct Case {
    const char* what;
    std::vector<i32> kinds;
    bool moves;
  } cases[] = {
      {"kinds outside 1-5 never move it", {0, 6, 9}, false},
      {"walk, plain walk and walk-and-pose", {1, 3, 4}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<PresetUnitPathPoint> points;
    // The points lie 4, 5 and 6 squares along x and 2 along y from the NPC, so a walk to any of
    // them is a real move.
    for (size_t i = 0; i < c.kinds.size(); ++i)
      points.push_back({.nAction = c.kinds[i], .nX = UnitGetX(npc) + 4 + static_cast<i32>(i), .nY = UnitGetY(npc) + 2});
    Route(points);
    // Drops the commands of the case before, so that a walk command found at the end belongs to
    // this one.
    AiGeneralRemoveAllCommands(Game(), npc);
    bool moved = false;
    for (i32 i = 0; i < 60; ++i) {
      moved |= AiRunRandomCommand(Game(), npc) != 0;
      // No frames pass in this loop, so a walk would not finish by itself. The NPC is put back to
      // neutral for the next try.
      if (npc->dwMode == 2) {
        MonsterModeRequest r;
        MonsterModeFillRequest(&r, 1, npc, nullptr, 0, 0);
        MonsterModeSet(Game(), &r);
      }
    }
    EXPECT_EQ(moved, c.moves);
    EXPECT_EQ(AiGeneralFindCommand(npc, 4, 0) != nullptr, c.moves);
  }
}

TEST_F(AiNpc, AScriptedWalkOfCountTwelveMovesAtMostTwelveThinks) {
  AiCommand walk{};
  walk.dwId = 4;
  walk.adwParams[0] = static_cast<u32>(UnitGetX(npc) + 12);
  walk.adwParams[1] = static_cast<u32>(UnitGetY(npc));
  walk.adwParams[2] = 12;
  walk.adwParams[3] = 10;
  AiGeneralPushCommand(Game(), npc, &walk);
  // Counts the calls that acted. The cap of 40 turns a walk that doesn't stop into a failed check
  // instead of an endless loop.
  i32 acted = 0;
  while (AiNpcRunScript(Game(), npc) && acted < 40) ++acted;
  EXPECT_EQ(acted, 12);
  // The spent walk stays in the list with a count of 0; it is not removed.
  EXPECT_EQ(AiGeneralFindCommand(npc, 4, 0)->adwParams[2], 0u);
  // A mode outside 8-11 is dropped from command 7.
  AiCommand pose{};
  pose.dwId = 7;
  pose.adwParams[0] = 3;
  AiGeneralPushCommand(Game(), npc, &pose);
  // With only the spent walk the script had returned 0, so this 1 comes from command 7, which
  // counts as handled even though its mode 3 is cleared.
  EXPECT_EQ(AiNpcRunScript(Game(), npc), 1);
  EXPECT_EQ(AiGeneralFindCommand(npc, 7, 0)->adwParams[0], 0u);
}

}  // namespace
