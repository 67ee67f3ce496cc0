// The AI command circle: where an added or pushed command goes, the search
// from the node after the current one round to it, removal and moving the
// current node, values by slot, and a full AI assignment clearing the list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UnitKit.h"
#include "VqGame/Ai/AiGeneral.h"
#include "VqGame/MONSTER/Monster.h"

namespace {

class AiCommands : public srvtest::UnitKit {
 protected:
  void SetUp() override {
    UnitKit::SetUp();
    m = New(UNIT_MONSTER, MonsterClass(), SUNIT_CREATE_PLACE, 1, 0, true);
    ASSERT_NE(m, nullptr);
  }
  AiCommand* Push(u32 id, u32 p1 = 0) {
    AiCommand record{};
    record.dwId = id;
    record.adwParams[0] = p1;
    return AiGeneralPushCommand(m_game, m, &record);
  }
  AiCommand* Add(u32 id) {
    AiCommand* n = AiGeneralAddCommand(m_game, m);
    if (n) n->dwId = id;
    return n;
  }
  // The ids from the first node round the circle, and the current one's id.
  std::string Circle() {
    std::string s;
    const AiCommand* first = AiGeneralGetFirstCommand(m);
    for (const AiCommand* n = first; n; n = n->pNext == first ? nullptr : n->pNext)
      s += (s.empty() ? "" : " ") + std::to_string(n->dwId);
    const AiCommand* at = AiGeneralGetCurrentCommand(m);
    return s + " @" + (at ? std::to_string(at->dwId) : std::string("-"));
  }
  Unit* m = nullptr;
};

TEST_F(AiCommands, TheCircleKeepsItsOrderThroughEachStep) {
  struct Step {
    const char* what;
    char op;  // a add, p push, r remove current, f find (make current), m move
    u32 id;
    i32 steps;
    const char* want;
  } steps[] = {
      {"an empty list", 'r', 0, 0, " @-"},
      {"the first add is first and current", 'a', 1, 0, "1 @1"},
      {"a second before the current one becomes first", 'a', 2, 0, "2 1 @1"},
      {"a push runs next", 'p', 3, 0, "2 3 1 @3"},
      {"find 10 with none", 'f', 10, 0, "2 3 1 @3"},
      {"find goes round from the next", 'f', 2, 0, "2 3 1 @2"},
      {"move one on", 'm', 0, 1, "2 3 1 @3"},
      {"move two back", 'm', 0, -2, "2 3 1 @1"},
      {"removing the current makes the next current", 'r', 0, 0, "2 3 @2"},
      {"removing the first moves the first", 'r', 0, 0, "3 @3"},
      {"removing the last empties both", 'r', 0, 0, " @-"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    switch (s.op) {
      case 'a': Add(s.id); break;
      case 'p': Push(s.id); break;
      case 'r': AiGeneralRemoveCurrentCommand(m_game, m); break;
      case 'f': AiGeneralFindCommand(m, s.id, 1); break;
      case 'm': AiGeneralMoveCurrent(m, s.steps, nullptr); break;
    }
    EXPECT_EQ(Circle(), s.want);
  }
}

TEST_F(AiCommands, FindingTheCurrentOnlyNodeTakesAFullCircle) {
  Push(4);
  AiCommand* home = Push(10, 77);
  Push(5);
  AiGeneralMoveCurrent(m, 0, home);
  EXPECT_EQ(AiGeneralFindCommand(m, 10, 0), home);
  EXPECT_EQ(AiGeneralFindCommand(m, 4, 0)->dwId, 4u);
  EXPECT_EQ(AiGeneralGetCurrentCommand(m), home) << "find without make-current moves nothing";
  // Find-or-add pushes a fresh node only when none exists.
  EXPECT_EQ(AiGeneralFindOrAddCommand(m_game, m, 10, 1), home);
  AiCommand* fresh = AiGeneralFindOrAddCommand(m_game, m, 7, 0);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->adwParams[0], 0u);
  EXPECT_EQ(AiGeneralGetCurrentCommand(m), fresh);
}

TEST_F(AiCommands, AFullAssignmentClearsCommandsAndValues) {
  Push(3);
  Push(4);
  MonsterAiControl* c = AiGeneralGetControl(m);
  struct Slot {
    i32 slot, set, got;
  } slots[] = {{1, 11, 11}, {2, 22, 22}, {3, 33, 33}, {0, 5, 0}, {4, 5, 0}};
  for (const Slot& s : slots) {
    AiGeneralSetValue(m, s.slot, s.set);
    EXPECT_EQ(AiGeneralGetValue(m, s.slot), s.got) << s.slot;
  }
  MonsterAIAssign(m_game, m, c, 0);
  EXPECT_EQ(AiGeneralGetCurrentCommand(m), nullptr);
  EXPECT_EQ(AiGeneralGetFirstCommand(m), nullptr);
  for (i32 slot = 1; slot <= 3; ++slot) EXPECT_EQ(AiGeneralGetValue(m, slot), 0);
  // A unit without a control does nothing and finds nothing.
  Unit* player = New(UNIT_PLAYER, 0, SUNIT_CREATE_PLACE, 1);
  AiCommand record{};
  EXPECT_EQ(AiGeneralPushCommand(m_game, player, &record), nullptr);
  EXPECT_EQ(AiGeneralFindCommand(player, 0, 1), nullptr);
}

}  // namespace
