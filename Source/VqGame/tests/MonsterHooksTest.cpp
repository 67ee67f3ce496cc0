// The hooks other monster code reaches through the AI rows: a hand-over that
// keeps the home command across an AI switch, the pack commands of the
// commanded and the alarmed fighter, and the rows that now name their own
// thinks.
#include <gtest/gtest.h>

#include <utility>

#include "AiKit.h"
#include "VqGame/Ai/AiTables.h"
#include "VqGame/Ai/AiThinkMelee.h"

namespace {

class MonsterHooks : public srvtest::AiKit {
 protected:
  // The monster's command 10 parameters, or -1 -1 without one.
  std::pair<i64, i64> Home() {
    AiCommand* c = AiGeneralFindCommand(monster, 10, 0);
    return c ? std::pair<i64, i64>{c->adwParams[0], c->adwParams[1]} : std::pair<i64, i64>{-1, -1};
  }
};

TEST_F(MonsterHooks, TheHomeCommandOutlivesTheHandOver) {
  struct Case {
    bool hadHome;
    std::pair<i64, i64> after;
  } cases[] = {{true, {5, 7}}, {false, {-1, -1}}};
  for (const Case& c : cases) {
    AiGeneralRemoveAllCommands(m_game, monster);
    if (c.hadHome) {
      AiCommand home{};
      home.dwId = 10;
      home.adwParams[0] = 5;
      home.adwParams[1] = 7;
      AiGeneralPushCommand(m_game, monster, &home);
    }
    // A full assignment clears the commands; the hand-over puts the home back.
    MonsterAiThinkContext ctx = Context(nullptr, 0, false);
    AiHandOverKeepHome(m_game, monster, &ctx);
    EXPECT_EQ(Home(), c.after) << c.hadHome;
  }
}

TEST_F(MonsterHooks, ACommandedFighterStrikesForACommandNamingAUnit) {
  Unit* near = At(2, 0);
  ASSERT_NE(near, nullptr);
  struct Case {
    const char* what;
    u32 id;
    u32 mode;
  } cases[] = {{"the unit exists", near->dwUnitId, 5}, {"the unit is gone", 99999, 4}};
  for (const Case& c : cases) {
    AiGeneralRemoveAllCommands(m_game, monster);
    AiCommand cmd{};
    cmd.dwId = 3;
    cmd.adwParams[0] = UNIT_MONSTER;
    cmd.adwParams[1] = c.id;
    AiGeneralPushCommand(m_game, monster, &cmd);
    Neutral(monster);
    MonsterAiThinkContext ctx = Context(near, 0, true);
    AiThinkCommandedMelee(m_game, monster, &ctx);
    EXPECT_EQ(monster->dwMode, c.mode) << c.what;
    EXPECT_EQ(AiGeneralGetCurrentCommand(monster), nullptr) << c.what << ": the command is used up";
  }
}

TEST_F(MonsterHooks, AnAlarmedFighterCallsItsPackOnItsTarget) {
  Unit* near = At(2, 0);
  Unit* follower = At(4, 0);
  ASSERT_NE(near, nullptr);
  ASSERT_NE(follower, nullptr);
  AiGeneralSetOwner(m_game, monster, monster->dwUnitId, monster->eType, 1, 1);
  AiGeneralSetOwner(m_game, follower, monster->dwUnitId, monster->eType, 0, 0);
  AiGeneralAddFollower(m_game, monster, follower);
  Neutral(monster);
  MonsterSetLastMode(monster, 3);
  MonsterAiThinkContext ctx = Context(near, 0, true);
  AiThinkAlarmMelee(m_game, monster, &ctx);
  AiCommand* got = AiGeneralGetCurrentCommand(follower);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->dwId, 1u);
  EXPECT_EQ(got->adwParams[0], near->eType);
  EXPECT_EQ(got->adwParams[1], near->dwUnitId);
  EXPECT_EQ(monster->dwMode, 4u);
}

TEST_F(MonsterHooks, TheMeleeFamiliesNameTheirOwnThinks) {
  for (i32 row : {4, 5, 6, 8, 11, 15, 16, 17, 20, 24, 26, 27, 29, 30, 34, 36, 39, 44, 48, 55, 70, 73, 142}) {
    const MonsterAiTableEntry& e = MonsterAiTable[row];
    EXPECT_EQ(e.pszAwaits, nullptr) << row;
    EXPECT_NE(e.pfnThink, &AiThinkDefault) << row;
    EXPECT_STREQ(AiFunctionName(reinterpret_cast<const void*>(e.pfnThink)), e.pszThink) << row;
  }
}

}  // namespace
