// A single-player join as the game runs it: every stat, skill and vital the
// server sends the new player's client reaches the client's player, so after
// the join the client holds the server's values.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "ClientHarness.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Host.h"

namespace vqtest {
namespace {

// The server's messages to the client before the act started (0x04), as
// "ID HEX" pairs.
std::vector<std::pair<std::string, std::string>> BeforeStart(const std::string& trace) {
  std::vector<std::pair<std::string, std::string>> out;
  std::istringstream in(trace);
  std::string frame, dir, id, hex;
  while (in >> frame >> dir >> id >> hex) {
    if (dir != "s2c") continue;
    if (id == "04") break;
    out.emplace_back(id, hex);
  }
  return out;
}

u32 Byte(const std::string& hex, u32 at) { return static_cast<u32>(std::stoul(hex.substr(2 * at, 2), nullptr, 16)); }

i32 SkillId(const Skill* skill) { return skill ? SkillsGetSkillId(skill) : -1; }

TEST(ClientJoinStats, AfterTheJoinTheClientHoldsTheServersValueOfEveryStatItWasSent) {
  ClientHarness h;
  std::string why;
  ASSERT_TRUE(h.Start({}, &why)) << why;
  Unit* client = GetPlayerUnit();
  ASSERT_NE(client, nullptr);
  Unit* server = InProcGetServerUnit(UNIT_PLAYER, client->dwUnitId);
  ASSERT_NE(server, nullptr);

  std::set<u32> stats;
  bool skills = false, vitals = false, player = false;
  for (const auto& [id, hex] : BeforeStart(h.ClientTrace())) {
    if (id == "59") player = true;
    // Nothing of the player comes before the client has it.
    if (id == "1d" || id == "1e" || id == "1f" || id == "23" || id == "95" || id == "5f" ||
        id == "94")
      EXPECT_TRUE(player) << id << " before the player's 0x59";
    if (id == "1d" || id == "1e" || id == "1f") stats.insert(Byte(hex, 1));
    skills = skills || id == "23";
    vitals = vitals || id == "95";
  }
  ASSERT_FALSE(stats.empty());
  EXPECT_TRUE(skills);
  EXPECT_TRUE(vitals);
  for (u32 stat : stats)
    EXPECT_EQ(StatsGetUnitStat(client, static_cast<i32>(stat), 0), StatsGetUnitStat(server, static_cast<i32>(stat), 0))
        << "stat " << stat;
  // The vitals message carries life, mana and stamina in whole points.
  for (i32 stat : {6, 8, 10})
    EXPECT_EQ(StatsGetUnitStat(client, stat, 0) >> 8, StatsGetUnitStat(server, stat, 0) >> 8) << "stat " << stat;
  EXPECT_EQ(SkillId(UnitGetLeftSkill(client)), SkillId(UnitGetLeftSkill(server)));
  EXPECT_EQ(SkillId(UnitGetRightSkill(client)), SkillId(UnitGetRightSkill(server)));
  EXPECT_EQ(h.Leave(), 0);
}

}  // namespace
}  // namespace vqtest
