// Skills across sessions: a point spent in one session is in the save as soon
// as the server grants it, and each later join hands the client the saved
// levels, so the tree shows the spent level and no point left; the server
// tool's dump of the save lists the levels the tree shows.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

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

// The levels the client holds for the class's skills, in the save's slot
// order (0 for one not learnt).
std::vector<int> ShownLevels(Unit* unit) {
  std::vector<int> levels;
  const i32 cls = static_cast<i32>(unit->dwClassId);
  for (i32 i = 0; i < SkillsGetCountByClass(cls); ++i) {
    Skill* own = SkillsGetSkillByIdAndOwner(unit, SkillsGetClassSkillByIndex(cls, i), -1);
    levels.push_back(own ? SkillsGetLevel(unit, own, 0) : 0);
  }
  return levels;
}

// "vqsrv DATADIR char dump SAVE"'s skill slots, as many as the class has;
// empty (with why) when the tool fails or prints none.
std::vector<int> DumpedLevels(const TempRoot& root, const std::string& save, size_t count, std::string* why) {
  const RunResult r = RunProgram({BinDir() + "/vqsrv", root.Install(), "char", "dump", save});
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("skills ", 0) != 0) continue;
    std::istringstream words(line.substr(7));
    std::vector<int> levels;
    for (int v = 0; levels.size() < count && words >> v;) levels.push_back(v);
    return levels;
  }
  *why = "exit " + std::to_string(r.exitCode) + ": " + r.out + r.err;
  return {};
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
  const std::vector<int> shown = ShownLevels(GetPlayerUnit());
  EXPECT_EQ(h.Leave(), 0);
  WriteText(path, granted);
  std::string dumpWhy;
  EXPECT_EQ(DumpedLevels(root, path, shown.size(), &dumpWhy), shown) << "the save as granted: " << dumpWhy;

  for (u32 session = 2; session <= 3; ++session) {
    ASSERT_TRUE(h.Start(o, &why)) << why;
    ASSERT_EQ(h.Step(20), 20u);
    Unit* own = GetPlayerUnit();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(Level(ServerOf(own)), start + 1) << "session " << session;
    EXPECT_EQ(Level(own), start + 1) << "session " << session << ": the client keeps the class's starting level";
    EXPECT_EQ(StatsGetUnitBaseStat(own, kStatSkillPoints, 0), 0) << "session " << session;
    const std::vector<int> tree = ShownLevels(own);
    EXPECT_EQ(h.Leave(), 0);
    std::string dumped;
    EXPECT_EQ(DumpedLevels(root, path, tree.size(), &dumped), tree) << "session " << session << ": " << dumped;
  }
}

}  // namespace
}  // namespace vqtest
