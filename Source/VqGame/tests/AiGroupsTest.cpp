// Monster groups: a leader's death promotes its first surviving follower
// with the keep-group flag or releases every follower without it; leaving a
// leader, disbanding, broadcasting to the group, the walk over followers
// that skips the gone, and the links kept while a room is inactive. The
// kit's gnawer leads two thralls and one of them leads after its kill.
#include <gtest/gtest.h>

#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "MonsterKit.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqGame/Ai/AiGeneral.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/SKILLS/SkillServices.h"

namespace {

class AiGroups : public srvtest::MonsterKit {
 protected:
  Unit* Make() { return Spawn("husk", 2 * m_made++, 0); }
  i32 m_made = 0;
  // A leader (keep-group as given) with n followers in list order.
  std::vector<Unit*> Group(i32 n, bool keep) {
    std::vector<Unit*> units{Make()};
    AiGeneralSetOwner(Game(), units[0], units[0]->dwUnitId, UNIT_MONSTER, 1, keep);
    for (i32 i = 0; i < n; ++i) units.push_back(Make());
    for (i32 i = n; i >= 1; --i) {
      AiGeneralSetOwner(Game(), units[static_cast<size_t>(i)], units[0]->dwUnitId, UNIT_MONSTER, 0, 0);
      AiGeneralAddFollower(Game(), units[0], units[static_cast<size_t>(i)]);
    }
    return units;
  }
  static u32 Owner(Unit* u) {
    u32 id = 0, type = 0;
    AiGeneralGetOwnerRef(u, &id, &type);
    return id;
  }
  static std::vector<u32> Followers(Unit* u) {
    u32 ids[16];
    return std::vector<u32>(ids, ids + AiGeneralGetFollowers(u, ids, 16));
  }
};

TEST_F(AiGroups, ALeadersDeathPromotesOrReleasesItsFollowers) {
  struct Case {
    const char* what;
    bool keep;
    bool firstGone;
  } cases[] = {{"keep-group: the first follower leads", true, false},
               {"keep-group: a gone first follower is passed over", true, true},
               {"without keep-group every follower is released", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Unit*> g = Group(3, c.keep);
    ASSERT_EQ(g.size(), 4u);
    Unit* leader = g[0];
    const u32 leaderId = leader->dwUnitId;
    if (c.firstGone) {
      SUnitRemove(Game(), g[1]);
      g.erase(g.begin() + 1);
    }
    AiGeneralOnLeaderDeath(leader);
    if (!c.keep) {
      for (size_t i = 1; i < g.size(); ++i) EXPECT_EQ(Owner(g[i]), 0xFFFFFFFFu);
      continue;
    }
    Unit* next = g[1];
    MonsterAiControl* nc = AiGeneralGetControl(next);
    EXPECT_EQ(Owner(next), next->dwUnitId);
    EXPECT_EQ(nc->dwFlags & 0x3u, 0x3u);
    EXPECT_EQ(Owner(leader), next->dwUnitId);
    std::vector<u32> want;
    for (size_t i = g.size() - 1; i >= 2; --i) want.push_back(g[i]->dwUnitId);
    want.push_back(leaderId);
    EXPECT_EQ(Followers(next), want) << "the dead leader is listed among the new one's followers";
    for (size_t i = 2; i < g.size(); ++i) EXPECT_EQ(Owner(g[i]), next->dwUnitId);
  }
}

TEST_F(AiGroups, LeavingDisbandingAndBroadcastingTouchOnlyTheGroup) {
  std::vector<Unit*> g = Group(3, false);
  Unit* leader = g[0];
  // A broadcast from a follower reaches every follower of its leader.
  AiCommand walk{};
  walk.dwId = 2;
  walk.adwParams[0] = 40;
  AiGeneralBroadcastCommand(Game(), g[2], &walk);
  for (size_t i = 1; i < g.size(); ++i) {
    AiCommand* at = AiGeneralGetCurrentCommand(g[i]);
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(at->dwId, 2u);
    EXPECT_EQ(at->adwParams[0], 40u);
  }
  EXPECT_EQ(AiGeneralGetCurrentCommand(leader), nullptr);
  AiGeneralLeaveLeader(g[2]);
  EXPECT_EQ(Owner(g[2]), 0xFFFFFFFFu);
  EXPECT_EQ(Followers(leader), (std::vector<u32>{g[1]->dwUnitId, g[3]->dwUnitId}));
  // Only a monster that owns itself disbands.
  AiGeneralDisband(g[1]);
  EXPECT_EQ(Followers(leader).size(), 2u);
  AiGeneralDisband(leader);
  EXPECT_TRUE(Followers(leader).empty());
  EXPECT_EQ(Owner(g[1]), 0xFFFFFFFFu);
  EXPECT_EQ(Owner(g[3]), 0xFFFFFFFFu);
}

// A skill's detaching: a follower leaves its leader, a leader releases all of
// its followers, a monster without a monster owner is left as it is.
TEST_F(AiGroups, DetachingFromTheMasterLeavesOrDisbands) {
  const struct {
    const char* what;
    i32 detached;  // the group member detached; -1: a monster of no group
    size_t followersLeft;
  } cases[] = {{"a follower", 2, 2}, {"the leader", 0, 0}, {"no group", -1, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Unit*> g = Group(3, false);
    Unit* alone = Make();
    SkillsDetachFromMaster(c.detached < 0 ? alone : g[static_cast<size_t>(c.detached)]);
    EXPECT_EQ(Followers(g[0]).size(), c.followersLeft);
    if (c.detached > 0) EXPECT_EQ(Owner(g[static_cast<size_t>(c.detached)]), 0xFFFFFFFFu);
    if (c.detached == 0) EXPECT_EQ(Owner(g[1]), 0xFFFFFFFFu);
    EXPECT_EQ(Owner(alone), 0xFFFFFFFFu);
  }
  SkillsDetachFromMaster(nullptr);
}

class AiGroupsDeathTest : public AiGroups {};

TEST_F(AiGroupsDeathTest, TheFollowerWalkSkipsTheGoneAndTakesNoNullCallback) {
  std::vector<Unit*> g = Group(3, false);
  SUnitRemove(Game(), g[2]);
  std::vector<u32> seen;
  AiGeneralForEachFollower(g[0], &seen, 0, [](Unit* f, void* arg, i32) {
    static_cast<std::vector<u32>*>(arg)->push_back(f->dwUnitId);
  });
  EXPECT_EQ(seen, (std::vector<u32>{g[1]->dwUnitId, g[3]->dwUnitId}));
  EXPECT_HALTS(AiGeneralForEachFollower(g[0], nullptr, 0, nullptr));
}

TEST_F(AiGroups, AnInactiveRoomTakesTheLinksAndGivesThemBack) {
  std::vector<Unit*> g = Group(2, true);
  u32 id = 0, type = 0;
  BOOL leader = 0, keep = 0;
  AiFollowerNode* list = nullptr;
  AiGeneralTakeGroupState(g[0], &id, &type, &leader, &keep, &list);
  EXPECT_EQ(id, g[0]->dwUnitId);
  EXPECT_TRUE(leader && keep);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Owner(g[0]), 0xFFFFFFFFu);
  EXPECT_TRUE(Followers(g[0]).empty());
  AiGeneralRestoreGroupState(Game(), g[0], id, type, leader, keep, list);
  EXPECT_EQ(Owner(g[0]), g[0]->dwUnitId);
  EXPECT_EQ(Followers(g[0]).size(), 2u);
  // A player owner is no group: nothing is taken.
  Unit* pet = Make();
  AiGeneralSetOwner(Game(), pet, 7, UNIT_PLAYER, 0, 0);
  AiGeneralTakeGroupState(pet, &id, &type, &leader, &keep, &list);
  EXPECT_EQ(id, 0xFFFFFFFFu);
  EXPECT_EQ(Owner(pet), 7u);
}

TEST_F(AiGroups, TheGnawerLeadsTwoThrallsAndOneLeadsAfterItsKill) {
  Unit* gnawer = Spawn("gnawer", 0, 0, true);
  ASSERT_NE(gnawer, nullptr);
  std::istringstream in(Run("group " + Id(gnawer)));
  std::vector<std::string> w{std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
  ASSERT_GE(w.size(), 10u);
  EXPECT_EQ(w[6], "0x3");
  ASSERT_EQ(w[8], "2");
  const std::string a = w[9].substr(0, w[9].find(',')), b = w[9].substr(w[9].find(',') + 1);
  for (const std::string& f : {a, b})
    EXPECT_EQ(SUnitFindUnit(Game(), UNIT_MONSTER, static_cast<u32>(std::stoul(f)))->dwClassId, 691u);
  Run("kill " + Id(gnawer));
  const std::string leads = Run("group " + a);
  EXPECT_EQ(leads.rfind("group " + a + " owner 1 " + a + " flags 0x3 followers 2 " + b + "," + Id(gnawer), 0), 0u)
      << leads;
  EXPECT_EQ(Run("group " + b).rfind("group " + b + " owner 1 " + a + " ", 0), 0u);
}

TEST_F(AiGroups, ACorpseLaidDeadAgainPromotesNoOneAnew) {
  // Each death promotes the next, so in the end a corpse leads the corpses.
  std::vector<Unit*> g = Group(2, true);
  for (Unit* m : g) Run("kill " + Id(m));
  Lines("frames 40");
  auto lists = [&] {
    std::vector<std::vector<u32>> all;
    for (Unit* m : g) all.push_back(Followers(m));
    return all;
  };
  const std::vector<std::vector<u32>> before = lists();
  for (i32 n = 0; n < 4; ++n)
    for (Unit* m : g) {
      ASSERT_EQ(m->dwMode, 12u);
      MonsterModeRequest r;
      MonsterModeFillRequest(&r, 12, m, nullptr, UnitGetX(m), UnitGetY(m));
      MonsterModeSet(Game(), &r);
    }
  EXPECT_EQ(lists(), before);
}

}  // namespace
