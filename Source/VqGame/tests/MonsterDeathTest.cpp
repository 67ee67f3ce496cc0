// Monster deaths: the treasure class a monster drops by its kind and its
// killer's quests, the squares and flags that drop nothing, the corpse a death
// leaves, the stand-up as the minion class and the owner's death, the
// regeneration tick (which never kills in town), and the family-212 blast
// computed without overflow.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "MonsterKit.h"
#include "TableKeep.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/TreasureClass.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/QuestRecord/QuestRecord.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqGame/Ai/AiGeneral.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/MONSTER/MonsterDeath.h"

namespace {

using srvtest::Keep;

// Table rows of the kit's two classes. The session commands use their names, husk and thrall,
// while the tables and units use these numbers.
constexpr i32 kHusk = 690, kThrall = 691;

class MonsterDeath : public srvtest::MonsterKit {
 protected:
  MonsterData* Data(Unit* m) { return static_cast<MonsterData*>(m->uTypeData); }
  // The codes of the items a kill put on the ground (the frames' drop lines).
  std::vector<std::string> DropsOf(const std::string& kill) {
    EXPECT_EQ(Run(kill).rfind("dying", 0), 0u) << kill;
    std::vector<std::string> codes;
    for (const std::string& line : Lines("frames 1")) {
      std::istringstream in(line);
      std::string frame, word, id, code;
      in >> frame >> word >> id >> code;
      if (word == "drop") codes.push_back(code);
    }
    return codes;
  }
  // The item codes a treasure class names directly.
  // The codes the class can drop, through the classes it names.
  static std::set<std::string> CodesOf(i32 tc, i32 depth = 0) {
    std::set<std::string> out;
    const TreasureClass* t = DataTablesGetTreasureClass(static_cast<u16>(tc), 0);
    for (i32 i = 0; t && i < t->nEntries; ++i)
      if (t->pEntries[i].wFlags & TREASURE_CLASS) {
        if (depth < 4) out.merge(CodesOf(t->pEntries[i].wItem, depth + 1));
      } else if (const ItemsRecord* row = DataTablesGetItemsRecord(t->pEntries[i].wItem)) {
        std::string code;
        // The code is packed with its first character in the lowest byte and padded with blanks.
        // Blanks and zeros are left out, so that it matches the text of a drop line.
        for (i32 b = 0; b < 4; ++b)
          if (char ch = static_cast<char>(row->dwCode >> (8 * b) & 0xFF); ch != ' ' && ch) code += ch;
        out.insert(code);
      }
    return out;
  }
};

TEST_F(MonsterDeath, TheTreasureClassFollowsTheKindAndTheKillersQuest) {
  Unit* m = Spawn("husk");
  ASSERT_NE(m, nullptr);
  Unit* player = NewPlayer(2, 0);
  ASSERT_NE(player, nullptr);
  MonStatsRecord* row = DataTablesGetMonStatsRecord(kHusk);
  Keep<MonStatsRecord> keep(row);
  // Gives the four places the values 10 to 13, so the result tells which was picked: 10 plain, 11
  // champion, 12 unique, 13 the quest's.
  for (i32 k = 0; k < 4; ++k) row->wTreasureClass[0][k] = static_cast<u16>(10 + k);
  row->nTCQuestId = 3;
  // Bit 4 becomes the class's own closing bit, beside bits 1 and 15. Any of the three sends the
  // choice back to the monster's kind.
  row->nTCQuestCP = 4;
  auto* quests = reinterpret_cast<QuestRecord*>(UnitGetPlayerData(player)->pQuestData[0]);
  ASSERT_NE(quests, nullptr);
  struct Case {
    const char* what;
    u32 typeFlags;
    bool byPlayer;
    i32 questBit;  // -1: none set
    i32 want;
  } cases[] = {
      {"plain, no killer", 0, false, -1, 10},
      {"champion", 0x4, false, -1, 11},
      {"unique", 0x8, false, -1, 12},
      {"a player whose quest is open takes the fourth", 0, true, -1, 13},
      {"the quest's bit 15 closes it", 0, true, 15, 10},
      {"bit 1 too", 0x4, true, 1, 11},
      {"and the class's own bit", 0x8, true, 4, 12},
      {"another bit keeps it open", 0, true, 7, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one player, so the bit set by the case before has to be cleared first.
    for (i32 bit : {1, 4, 7, 15}) QUESTRECORDClearQuestState(quests, 3, bit);
    if (c.questBit >= 0) QUESTRECORDSetQuestState(quests, 3, c.questBit);
    Data(m)->dwTypeFlags = c.typeFlags;
    EXPECT_EQ(MonsterPickTreasureClass(Game(), m, c.byPlayer ? player : nullptr), c.want);
  }
  // A monster killer counts as its owner: a leader that owns itself is no player.
  Unit* other = Spawn("thrall", 4, 0);
  ASSERT_NE(other, nullptr);
  Data(m)->dwTypeFlags = 0;
  AiGeneralSetOwner(Game(), other, other->dwUnitId, UNIT_MONSTER, 1, 0);
  EXPECT_EQ(MonsterPickTreasureClass(Game(), m, other), 10);
  // 0xFFFF marks a missing class. The last case left only bit 7 set, so the quest is still open
  // and the fall to 10 comes from the missing class alone.
  row->wTreasureClass[0][3] = 0xFFFF;
  EXPECT_EQ(MonsterPickTreasureClass(Game(), m, player), 10) << "no fourth class";
}

TEST_F(MonsterDeath, AKillDropsFromTheKitsClassUnlessTheSquareOrFlagForbids) {
  const i32 tc = DataTablesGetMonStatsRecord(kHusk)->wTreasureClass[0][0];
  const std::set<std::string> listed = CodesOf(tc);
  ASSERT_FALSE(listed.empty());
  struct Case {
    const char* what;
    u16 square;  // collision bits under the monster
    u32 unitFlags;
    bool drops;
  } cases[] = {
      {"an open square", 0, 0, true},
      {"bit 0x800 under it", 0x800, 0, false},
      {"bit 0x1 under it", 0x1, 0, false},
      {"the no-drop flag", 0, 0x20000, false},
  };
  i32 dx = 0;
  for (const Case& c : cases) {
    // Each monster stands three squares further on, away from the corpse and the drops of the one
    // before.
    SCOPED_TRACE(c.what);
    Unit* m = Spawn("husk", dx, 0);
    dx += 3;
    ASSERT_NE(m, nullptr);
    GameRoom* room = UnitGetRoom(m);
    // The bits are set after the spawn, so that they bear on the drop and not on the placing of
    // the monster, and they are cleared again after the kill.
    if (c.square) CollisionSetFlagsAt(room, UnitGetX(m), UnitGetY(m), c.square);
    m->dwFlags |= c.unitFlags;
    const std::vector<std::string> codes = DropsOf("kill " + Id(m));
    if (c.square) CollisionClearFlagsAt(room, UnitGetX(m), UnitGetY(m), c.square);
    EXPECT_EQ(!codes.empty(), c.drops);
    for (const std::string& code : codes) EXPECT_TRUE(listed.count(code)) << code;
  }
}

TEST_F(MonsterDeath, ADeathLeavesACorpseWithoutThinksOrRegeneration) {
  Unit* m = Spawn("husk");
  ASSERT_NE(m, nullptr);
  // Type 2 is the think and type 3 the regeneration. Both lie five frames ahead, so they can only
  // be gone because the kill removed them and not because they ran.
  EventAddToUnit(Game(), m, 2, Game()->nFrame + 5, 0, 0);
  EventAddToUnit(Game(), m, 3, Game()->nFrame + 5, 0, 0);
  EXPECT_EQ(Run("kill " + Id(m)), "dying " + Id(m));
  EXPECT_EQ(m->dwMode, 0u);
  EXPECT_EQ(m->dwFlags & 0x800Cu, 0u) << "no longer attacked or hit";
  EXPECT_EQ(EventGetNextFrameOfType(m, 2), 0);
  EXPECT_EQ(EventGetNextFrameOfType(m, 3), 0);
  // Gives the dying mode, 0, time to end; the corpse then rests in mode 12, and a second kill is
  // refused.
  Lines("frames 40");
  EXPECT_EQ(m->dwMode, 12u);
  EXPECT_EQ(m_session->Run("kill " + Id(m)), std::vector<std::string>{"error: kill: the monster is dead"});
}

TEST_F(MonsterDeath, AThrallStandsUpAsAHuskAndThinksTwoFramesLater) {
  ASSERT_EQ(DataTablesGetMonStatsRecord(kThrall)->nSplEndDeath, 1);
  Unit* m = Spawn("thrall");
  ASSERT_NE(m, nullptr);
  Run("kill " + Id(m));
  u32 frames = 0;
  // Stops on the very frame the thrall stands up, since the think is checked against that frame
  // plus 2. The limit of 200 keeps a monster that never rises from hanging the test.
  while (m->dwMode == 0 && frames < 200) {
    Lines("frames 1");
    ++frames;
  }
  EXPECT_EQ(m->dwClassId, static_cast<u32>(kHusk));
  EXPECT_EQ(m->dwMode, 1u);
  EXPECT_EQ(EventGetNextFrameOfType(m, 2), Game()->nFrame + 2);
  // The husk itself stays dead.
  Run("kill " + Id(m));
  Lines("frames 40");
  EXPECT_EQ(m->dwMode, 12u);
  EXPECT_EQ(m->dwClassId, static_cast<u32>(kHusk));
}

TEST_F(MonsterDeath, SplitDeathTwoKillsTheOwner) {
  MonStatsRecord* row = DataTablesGetMonStatsRecord(kThrall);
  Keep<MonStatsRecord> keep(row);
  row->nSplEndDeath = 2;
  Unit* owner = Spawn("husk", 3, 0);
  Unit* m = Spawn("thrall");
  ASSERT_TRUE(owner && m);
  // The owner must be set before the kill, because the end of the death looks it up to find whom
  // to kill.
  AiGeneralSetOwner(Game(), m, owner->dwUnitId, UNIT_MONSTER, 0, 0);
  Run("kill " + Id(m));
  Lines("frames 40");
  EXPECT_EQ(m->dwMode, 12u);
  // The owner starts to die only when the thrall's death ends, so after 40 frames it may be still
  // dying or already dead.
  EXPECT_TRUE(owner->dwMode == 0 || owner->dwMode == 12) << owner->dwMode;
}

TEST_F(MonsterDeath, RegenerationHealsToTheMaximumAndNeverKillsInTown) {
  struct Case {
    const char* what;
    bool town;
    // Life and regeneration are in 256ths of a point: 0x400 is 4 points and 0x100 heals one per
    // tick. A life of -1 stands for the maximum less 0x80, and a wanted life of -2 for the
    // maximum.
    i32 life, regen;
    bool noRegenState;
    i32 wantLife;  // -1: dead
    bool ticking;
  } cases[] = {
      {"heals by the amount", false, 0x400, 0x100, false, 0x500, true},
      {"stops at the maximum", false, -1, 0x100, false, -2, false},
      {"state 52 holds a heal", false, 0x400, 0x100, true, 0x400, false},
      {"drains in the field", false, 0x400, -0x80, false, 0x380, true},
      {"drains to death in the field", false, 0x100, -0x200, false, -1, false},
      {"never below a point in town", true, 0x100, -0x200, false, 0x100, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Unit* m = nullptr;
    // Declared outside the branch so that the town's world lives as long as the case uses its
    // monster. It goes with its world at the end of the case, so only the field monster is removed
    // by command.
    std::unique_ptr<vqsrv::UnitWorld> town;
    if (c.town) {
      town = std::make_unique<vqsrv::UnitWorld>();
      i32 x = 0, y = 0;
      GameRoom* room = nullptr;
      ASSERT_TRUE(town->TownSquare(0, &x, &y, &room));
      m = SUnitCreate(town->Game(), UNIT_MONSTER, kHusk, x, y, room, SUNIT_CREATE_PLACE, 1, 0);
    } else {
      m = Spawn("husk", 0, 0);
    }
    ASSERT_NE(m, nullptr);
    KGAMEDATA* game = c.town ? town->Game() : Game();
    // A maximum well above the cases' figures, whatever the kit's class has.
    StatsSetUnitStat(m, STATS_MAXHP, 0x1000, 0);
    const i32 max = StatsGetUnitStat(m, STATS_MAXHP, 0);
    // With a maximum of 0x1000 the second case starts at 0xF80. Adding 0x100 would give 0x1080, so
    // the tick has to stop at the maximum.
    StatsSetUnitStat(m, STATS_HITPOINTS, c.life < 0 ? max - 0x80 : c.life, 0);
    StatsSetUnitStat(m, 74, c.regen, 0);
    if (c.noRegenState) UnitSetState(m, 52, 1);
    // With older ticks gone, an event found afterwards was scheduled by the call below. None is
    // scheduled once the monster is at its maximum, held by state 52 or dead.
    EventRemoveUnitEventsOfType(game, m, 3, 0);
    MonsterRegenTick(game, m);
    if (c.wantLife == -1) {
      EXPECT_TRUE(m->dwMode == 0 || m->dwMode == 12) << m->dwMode;
    } else {
      EXPECT_EQ(StatsGetUnitStat(m, STATS_HITPOINTS, 0), c.wantLife == -2 ? max : c.wantLife);
      EXPECT_EQ(m->dwMode, 1u);
    }
    EXPECT_EQ(EventGetNextFrameOfType(m, 3) != 0, c.ticking);
    if (!c.town) Run("remove " + Id(m));
  }
}

TEST_F(MonsterDeath, TheBlastOfAHugeLifeSaturatesInsteadOfWrapping) {
  // The base is 60 percent of the life, scaled by the percentage; the roll is added and the sum is
  // multiplied by 128. A life of 100 at 50 percent gives a base of 30, and a roll of 10 makes it
  // 40 * 128 = 5120. Results too large for 32 signed bits stop at 0x7FFFFFFF.
  struct Case {
    i64 maxLife;
    i32 percent;
    u32 roll;
    i32 want;
  } cases[] = {
      {100, 100, 0, 60 * 128},
      {100, 50, 10, (30 + 10) * 128},
      {0x7FFFFF, 100, 0, 0x7FFFFF * 60 / 100 * 128},
      {0x7FFFFFFF, 1000, 5, 0x7FFFFFFF},
      {0, 100, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maxLife);
    EXPECT_EQ(MonsterDeathBlastDamage(MonsterDeathBlastBase(c.maxLife, c.percent), c.roll), c.want);
  }
}

}  // namespace
