// The AI tests' world: the first maze level built with its rooms active, a
// husk (the kit's plain melee class) at the level's entry and, on asking,
// more monsters at squares from it. The husk's class row is restored after
// each test.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "Corbel/Src/ExcelIndex.h"
#include "TableKeep.h"
#include "UnitKit.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/Ai/AiGeneral.h"
#include "VqGame/Ai/AiTatics.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/UNIT/SUnitMove.h"

namespace srvtest {

class AiKit : public UnitKit {
 protected:
  static constexpr i32 kMaze = 21;
  void SetUp() override {
    UnitKit::SetUp();
    cls = ExcelIndexGetIndexFromStr(sgptDataTables->pMonStatsIndex, "husk", 0);
    ASSERT_GE(cls, 0);
    row = DataTablesGetMonStatsRecord(cls);
    keep = std::make_unique<Keep<MonStatsRecord>>(row);
    i32 cx = 0, cy = 0;
    ASSERT_GT(m_world->BuildLevel(kMaze, &cx, &cy), 0);
    ASSERT_TRUE(DungeonFindLevelEntryPosition(m_game->apActs[0], kMaze, 0, &x, &y, 2));
    monster = At(0, 0);
    ASSERT_NE(monster, nullptr);
    control = AiGeneralGetControl(monster);
  }
  void TearDown() override {
    keep.reset();
    UnitKit::TearDown();
  }
  // A husk dx, dy squares from the first; null when no room holds it.
  Unit* At(i32 dx, i32 dy, i32 classId = -1) {
    GameRoom* room = DungeonFindRoomInAct(m_game->apActs[0], x + dx, y + dy);
    if (!room) return nullptr;
    return SUnitCreate(m_game, UNIT_MONSTER, classId < 0 ? cls : classId, x + dx, y + dy, room,
                       SUNIT_CREATE_PLACE, 1, 0);
  }
  // The husk's aip values (1-based) on every difficulty.
  void Aip(i32 index, i32 value) {
    for (i32 d = 0; d < 3; ++d) row->nAiParam[index - 1][d] = static_cast<i16>(value);
  }
  // The frames until the monster's next think, -1 for none.
  i32 NextThink(Unit* u) const {
    const i32 f = EventGetNextFrameOfType(u, 2);
    return f ? f - m_game->nFrame : -1;
  }
  void ClearThinks(Unit* u) { EventRemoveUnitEventsOfType(m_game, u, 2, 0); }
  // Back to neutral without a think of its own.
  void Neutral(Unit* u) {
    MonsterModeRequest r;
    MonsterModeFillRequest(&r, 1, u, u, 0, 0);
    MonsterModeSet(m_game, &r);
    ClearThinks(u);
  }
  // A player dx, dy squares from the first monster; null when no room holds it.
  Unit* PlayerAt(i32 dx, i32 dy) {
    GameRoom* room = DungeonFindRoomInAct(m_game->apActs[0], x + dx, y + dy);
    return room ? SUnitCreate(m_game, UNIT_PLAYER, 0, x + dx, y + dy, room, SUNIT_CREATE_PLACE, 1, 0) : nullptr;
  }
  // A player dy squares below the first monster, which it then owns.
  Unit* OwnerOfFirst(i32 dy) {
    Unit* p = PlayerAt(0, dy);
    if (p) AiGeneralSetOwner(m_game, monster, p->dwUnitId, UNIT_PLAYER, 0, 0);
    return p;
  }
  // Puts the unit where its think distance to the other is the given one,
  // searching the rows beside the first monster's square; false when no
  // square of the level is so far.
  bool PlaceAtDistance(Unit* u, Unit* from, i32 distance) {
    for (i32 dy = -distance; dy <= distance; dy += 3)
      for (i32 sign : {1, -1})
        for (i32 n = 0; n <= distance + 4; ++n) {
          const i32 px = x + sign * n, py = y + dy;
          if (!DungeonFindRoomInAct(m_game->apActs[0], px, py)) continue;
          if (!SUnitTeleport(m_game, u, nullptr, px, py, 1, 0)) continue;
          if (AiTaticsGetUnitDistance(u, from) == distance) return true;
        }
    return false;
  }
  MonsterAiThinkContext Context(Unit* target, i32 distance, bool inReach) const {
    MonsterAiThinkContext c{};
    c.pControl = control;
    c.pTarget = target;
    c.nDistance = distance;
    c.bInRange = inReach ? 1 : 0;
    c.pMonStats = row;
    c.pMonStats2 = DataTablesGetMonStats2Record(cls);
    return c;
  }

  i32 cls = -1;
  MonStatsRecord* row = nullptr;
  std::unique_ptr<Keep<MonStatsRecord>> keep;
  i32 x = 0, y = 0;
  Unit* monster = nullptr;
  MonsterAiControl* control = nullptr;
};

// One step of the generator as the tests see it, then a roll out of n: the
// model the thinks' rolls are checked against.
struct SeedModel {
  u32 low, high;
  u32 Below(u32 n) {
    const u64 v = static_cast<u64>(low) * 1791398085u + high;
    low = static_cast<u32>(v);
    high = static_cast<u32>(v >> 32);
    return low % n;
  }
};

// The think tests' two targets: one beside the husk (distance 0, in reach)
// and one a few squares off; a think runs from neutral with the context of
// the one its distance names.
class AiThinkKit : public AiKit {
 protected:
  void SetUp() override {
    AiKit::SetUp();
    if (HasFatalFailure()) return;
    near = At(2, 0);
    far = At(FarSquares(), 0);
    ASSERT_NE(near, nullptr);
    ASSERT_NE(far, nullptr);
  }
  virtual i32 FarSquares() const { return 8; }
  // The low word of a seed whose draws (from high word 666) pass the test.
  static u32 SeedWhere(const std::function<bool(SeedModel&)>& wanted) {
    for (u32 v = 1; v < 100000; ++v) {
      SeedModel s{v, 666};
      if (wanted(s)) return v;
    }
    ADD_FAILURE() << "no seed found";
    return 1;
  }
  void Think(AiThinkFn think, bool inReach, i32 distance) {
    Neutral(monster);
    MonsterAiThinkContext c = Context(distance == 0 ? near : far, distance, inReach);
    think(m_game, monster, &c);
  }
  // A think from the monster's present mode.
  void ThinkAsIs(AiThinkFn think, Unit* target, i32 distance, bool inReach) {
    ClearThinks(monster);
    MonsterAiThinkContext c = Context(target, distance, inReach);
    think(m_game, monster, &c);
  }
  // No skills and every aip 0: each test gives what its case needs.
  void Blank() {
    for (u16& s : row->wSkill) s = 0xFFFF;
    for (i32 i = 0; i < 8; ++i) Aip(i + 1, 0);
  }
  // A kit skill any class may be given for a column.
  static i32 KitSkill() { return ExcelIndexGetIndexFromStr(sgptDataTables->pSkillsIndex, "Ama Aura", 0); }
  static void LifePercent(Unit* u, i32 percent) {
    const i32 max = StatsGetUnitBaseStat(u, 7, 0);
    StatsSetUnitStat(u, 6, static_cast<i32>(static_cast<i64>(max) * percent / 100), 0);
  }
  void Values(i32 a, i32 b, i32 c) {
    control->anValues[0] = a;
    control->anValues[1] = b;
    control->anValues[2] = c;
  }
  Unit* near = nullptr;
  Unit* far = nullptr;
};

}  // namespace srvtest
