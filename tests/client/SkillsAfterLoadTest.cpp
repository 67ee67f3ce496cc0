// Skills across sessions: a point spent in one session is in the save as soon
// as the server grants it, and each later join hands the client the saved
// levels, so the tree shows the spent level and no point left.
#include <gtest/gtest.h>

#include <string>

#include "ClientHarness.h"
#include "Corbel/Src/ExcelIndex.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/InProc.h"
#include "VqTest.h"

namespace vqtest {
namespace {

constexpr i32 kStatSkillPoints = 5;
constexpr u8 kMsgSpendPoint = 0x3B;

// The first class's bolt in the kit.
i32 Bolt() { return ExcelIndexGetIndexFromStr(sgtDataTables.pSkillsIndex, "kit_bolt", 0); }

i32 Level(Unit* unit) {
  if (!unit) return -1;
  Skill* own = SkillsGetSkillByIdAndOwner(unit, Bolt(), -1);
  return own ? SkillsGetLevel(unit, own, 0) : 0;
}

Unit* ServerOf(Unit* client) { return client ? InProcGetServerUnit(UNIT_PLAYER, client->dwUnitId) : nullptr; }

// Steps until the client's player holds the bolt at the level with the
// points left (at most 100 steps).
bool StepUntil(ClientHarness& h, i32 level, i32 points) {
  for (u32 i = 0; i < 100; ++i) {
    Unit* own = GetPlayerUnit();
    if (Level(own) == level && StatsGetUnitBaseStat(own, kStatSkillPoints, 0) == points) return true;
    if (h.Step(1) != 1) return false;
  }
  return false;
}


TEST(SkillsAfterLoad, ASpentPointIsSavedAtTheGrantAndEveryLaterJoinShowsTheSavedLevel) {
  TempRoot root;
  HarnessOptions o;
  o.root = &root;
  o.name = "Keeper";
  o.seed = 7;
  ClientHarness h;
  std::string why;
  ASSERT_TRUE(h.Start(o, &why)) << why;
  ASSERT_EQ(h.Step(20), 20u);
  const i32 start = Level(ServerOf(GetPlayerUnit()));
  ASSERT_GE(start, 0);
  ASSERT_EQ(Level(GetPlayerUnit()), start);
  const std::string path = root / ("data/save/" + o.name + ".vqs");
  const std::string fresh = Exists(path) ? ReadText(path) : std::string();

  ASSERT_TRUE(h.GrantPoints(0, 1));
  ASSERT_TRUE(StepUntil(h, start, 1)) << "the point never reached the client";
  SendCmdW(kMsgSpendPoint, static_cast<u16>(Bolt()));
  ASSERT_TRUE(StepUntil(h, start + 1, 0)) << "the server never granted the point: start " << start << ", server "
                                          << Level(ServerOf(GetPlayerUnit())) << ", client " << Level(GetPlayerUnit())
                                          << ", points " << StatsGetUnitBaseStat(GetPlayerUnit(), kStatSkillPoints, 0);
  EXPECT_EQ(Level(ServerOf(GetPlayerUnit())), start + 1);
  // What a game that ends here without its leave would keep.
  const std::string granted = ReadText(path);
  ASSERT_FALSE(granted.empty()) << "no save at " << path;
  EXPECT_NE(granted, fresh) << "the grant wrote no save";
  EXPECT_EQ(h.Leave(), 0);
  WriteText(path, granted);

  for (u32 session = 2; session <= 3; ++session) {
    ASSERT_TRUE(h.Start(o, &why)) << why;
    ASSERT_EQ(h.Step(20), 20u);
    Unit* own = GetPlayerUnit();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(Level(ServerOf(own)), start + 1) << "session " << session;
    EXPECT_EQ(Level(own), start + 1) << "session " << session << ": the client keeps the class's starting level";
    EXPECT_EQ(StatsGetUnitBaseStat(own, kStatSkillPoints, 0), 0) << "session " << session;
    EXPECT_EQ(h.Leave(), 0);
  }
}

}  // namespace
}  // namespace vqtest
