// The player-mode machine: which mode may follow which, who may act, the
// starts of walks and runs (stamina, town, no-step paths, knockback), the
// frame and end events that drive a walk to its end, and the walk's position
// history.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "UnitKit.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/PLAYER/PlrModes.h"
#include "VqGame/UNIT/SUnitMode.h"

namespace {

constexpr u32 kPlace = SUNIT_CREATE_PLACE;
constexpr i32 kNow = 100;
constexpr i32 kStamina = 10;

class PlayerModes : public srvtest::UnitKit {
 protected:
  void SetUp() override {
    UnitKit::SetUp();
    m_game->nFrame = kNow;
    m_player = Player();
    ASSERT_NE(m_player, nullptr);
  }
  void TearDown() override {
    for (auto& [row, saved] : m_rows) *row = saved;
    UnitKit::TearDown();
  }
  // A player in a town room, neutral (mode 5), with the attack skill.
  Unit* Player(i32 cls = 0) {
    Unit* p = New(UNIT_PLAYER, cls, kPlace, PLRMODE_NEUTRAL, 0, true);
    if (!p) return nullptr;
    EventRemoveUnitEventsOfType(m_game, p, PLAYER_EVENT_FIRST, 0);
    EventRemoveUnitEventsOfType(m_game, p, PLAYER_EVENT_PERIODIC, 0);
    if (!SkillsGetUnitSkill(p, 0)) SkillsAddSkill(p, 0);
    StatsSetUnitStat(p, kStamina, 1000 << 8, 0);
    return p;
  }
  void Frames(i32 n) {
    for (i32 i = 0; i < n; ++i) {
      m_game->nFrame += 1;
      EventRunFrame(m_game);
    }
  }
  // The mode's end event due in `in` frames (pending while the frame is at
  // most 5 past it).
  void EndIn(Unit* u, i32 in) { EventAddToUnit(m_game, u, SUNIT_EVENT_MODE_END, m_game->nFrame + in, 0, 0); }
  void UseAttack(Unit* u) { UnitSetUsedSkill(u, SkillsGetUnitSkill(u, 0)); }
  // The attack's row with a flag set (put back after).
  void AttackRowFlag(i32 flag, bool on) {
    SkillsRecord* row = DataTablesGetSkillsRecord(0);
    ASSERT_NE(row, nullptr);
    m_rows.emplace_back(row, *row);
    if (on) row->abFlags[flag / 8] |= static_cast<u8>(1u << (flag % 8));
    else row->abFlags[flag / 8] &= static_cast<u8>(~(1u << (flag % 8)));
  }
  void CursorItem(Unit* u) {
    const i32 row = DataTablesGetItemsIndexFromCode(ItemCode("swd "));
    ASSERT_GE(row, 0);
    Unit* item = New(UNIT_ITEM, row, kPlace, ITEM_MODE_CURSOR);
    ASSERT_NE(item, nullptr);
    ItemModePutOnCursor(m_game, u, item);
    ASSERT_EQ(INVENTORYGetCursorItem(u->pInventory), item);
  }
  // A town square n steps of the fixture's walk away.
  void Square(u32 n, i32* x, i32* y) {
    GameRoom* room = nullptr;
    ASSERT_TRUE(m_world->TownSquare(n, x, y, &room));
  }

  Unit* m_player = nullptr;
  std::vector<std::pair<SkillsRecord*, SkillsRecord>> m_rows;
};

TEST_F(PlayerModes, WhichModeMayFollowWhich) {
  const struct Case {
    u32 current, requested;
    i32 cls;
    bool endPending, cursor, allowed;
  } cases[] = {
      {0, 2, 0, false, false, false},   {4, 4, 0, false, false, false},  {9, 4, 0, false, false, false},
      {17, 2, 0, false, false, false},  {4, 0, 0, false, false, true},   {9, 17, 0, false, false, true},
      {4, 1, 0, false, false, true},    {0, 5, 0, false, false, true},   {1, 2, 0, false, false, true},
      {14, 2, 0, false, false, true},   {16, 7, 0, false, false, true},  {7, 2, 0, false, false, false},
      {7, 2, 0, true, false, true},     {8, 4, 0, false, false, true},   {11, 9, 0, false, false, true},
      {12, 2, 0, true, false, true},    {12, 4, 0, false, false, false}, {13, 2, 0, false, false, false},
      {13, 2, 1, false, false, true},   {15, 2, 5, false, false, false}, {15, 2, 0, false, false, true},
      {18, 2, 0, false, false, false},  {18, 2, 0, true, false, true},   {19, 2, 0, false, false, true},
      {1, 2, 0, false, true, false},    {1, 0, 0, false, true, true},    {1, 17, 0, false, true, true},
      {5, 1, 0, false, true, false},
  };
  // One player for all (an item on its cursor stays there: those rows last).
  Unit* p = m_player;
  UseAttack(p);
  bool cursor = false;
  for (const Case& k : cases) {
    if (k.cursor && !cursor) {
      CursorItem(p);
      cursor = true;
    }
    ASSERT_EQ(k.cursor, cursor) << "cursor rows come last";
    p->dwMode = k.current;
    p->dwClassId = k.cls;
    EventRemoveUnitEventsOfType(m_game, p, SUNIT_EVENT_MODE_END, 0);
    if (k.endPending) EndIn(p, 10);
    EXPECT_EQ(PlrModesCanChangeMode(m_game, p, k.requested), k.allowed ? 1 : 0)
        << k.current << " -> " << k.requested << " class " << k.cls << (k.endPending ? " pending" : "")
        << (k.cursor ? " cursor" : "");
  }
  p->dwClassId = 0;
}

TEST_F(PlayerModes, MayActDuringAnAttackOnlyAsItsSkillAllows) {
  const struct Case {
    const char* name;
    bool interrupt, stunned, pending;
    u32 requested;
    i32 result;
  } cases[] = {
      {"a walk during an attack without interrupt", false, false, true, 2, 0},
      {"a new attack while the end is pending", false, false, true, 7, 1},
      {"a new attack long after the end", false, false, false, 7, 0},
      {"a walk during an attack with interrupt", true, false, true, 2, 1},
      {"the same, held", true, true, true, 2, 0},
      {"death always", false, false, false, 0, 1},
  };
  for (const Case& k : cases) {
    for (auto& [row, saved] : m_rows) *row = saved;
    m_rows.clear();
    AttackRowFlag(31, k.interrupt);
    Unit* p = Player();
    ASSERT_NE(p, nullptr);
    p->dwMode = PLRMODE_ATTACK1;
    UseAttack(p);
    if (k.pending) EndIn(p, 10);
    if (k.stunned) UnitSetState(p, 15, 1);
    EXPECT_EQ(PlrModesCanAct(m_game, p, k.requested, 1, -1), k.result) << k.name;
  }
  // No check of the skill: anyone alive acts; the dead and state 54 never.
  Unit* p = Player();
  p->dwMode = PLRMODE_ATTACK1;
  EXPECT_EQ(PlrModesCanAct(m_game, p, PLRMODE_WALK, 0, -1), 1);
  p->dwMode = PLRMODE_DEAD;
  EXPECT_EQ(PlrModesCanAct(m_game, p, PLRMODE_DEATH, 0, -1), 0);
  p->dwMode = PLRMODE_NEUTRAL;
  UnitSetState(p, 54, 1);
  EXPECT_EQ(PlrModesCanAct(m_game, p, PLRMODE_WALK, 0, -1), 0);
}

TEST_F(PlayerModes, WalkAndRunStarts) {
  i32 tx = 0, ty = 0;
  Square(6, &tx, &ty);
  const struct Case {
    const char* name;
    u32 mode;
    bool far, cursor, noStamina, force;
    u32 after;
  } cases[] = {
      {"a walk in town", PLRMODE_WALK, true, false, false, false, PLRMODE_TOWNWALK},
      {"a town walk asked as such", PLRMODE_TOWNWALK, true, false, false, false, PLRMODE_TOWNWALK},
      {"a run in town", PLRMODE_RUN, true, false, false, false, PLRMODE_RUN},
      {"a run without stamina walks", PLRMODE_RUN, true, false, true, false, PLRMODE_TOWNWALK},
      {"a walk with an item on the cursor", PLRMODE_WALK, true, true, false, false, PLRMODE_TOWNNEUTRAL},
      {"forced, with an item on the cursor", PLRMODE_WALK, true, true, false, true, PLRMODE_TOWNNEUTRAL},
      {"a walk to where it stands: no steps", PLRMODE_WALK, false, false, false, false, PLRMODE_TOWNNEUTRAL},
  };
  for (const Case& k : cases) {
    Unit* p = Player();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->dwMode, PLRMODE_TOWNNEUTRAL) << k.name;
    if (k.cursor) CursorItem(p);
    if (k.noStamina) StatsSetUnitStat(p, kStamina, 0, 0);
    const i32 stamina = StatsGetUnitStat(p, kStamina, 0);
    StartModeXY(m_game, p, 0, k.mode, k.far ? tx : UnitGetX(p), k.far ? ty : UnitGetY(p), k.force);
    EXPECT_EQ(p->dwMode, k.after) << k.name;
    Frames(3);
    EXPECT_EQ(StatsGetUnitStat(p, kStamina, 0), stamina) << k.name << ": runs in town are free";
  }
  // Death starts whatever the cursor holds.
  Unit* p = Player();
  CursorItem(p);
  StartModeID(m_game, p, -1, PLRMODE_DEATH, UNIT_PLAYER, UnitGetId(p), 0);
  EXPECT_EQ(p->dwMode, PLRMODE_DEATH);
  // A missing target changes nothing.
  Unit* q = Player();
  StartModeID(m_game, q, -1, PLRMODE_WALK, UNIT_MONSTER, 0xDEAD, 0);
  EXPECT_EQ(q->dwMode, PLRMODE_TOWNNEUTRAL);
}

TEST_F(PlayerModes, AWalkRunsFrameByFrameToItsEnd) {
  i32 tx = 0, ty = 0;
  Square(5, &tx, &ty);
  StartModeXY(m_game, m_player, 0, PLRMODE_WALK, tx, ty, 0);
  ASSERT_EQ(m_player->dwMode, PLRMODE_TOWNWALK);
  // It arrives where its path ends (next to a target square it cannot stand on).
  const auto* path = static_cast<const UnitPath*>(m_player->hPath);
  const i32 endX = PathGetLastStepX(path), endY = PathGetLastStepY(path);
  for (i32 f = 0; f < 200 && m_player->dwMode == PLRMODE_TOWNWALK; ++f) Frames(1);
  EXPECT_EQ(m_player->dwMode, PLRMODE_TOWNNEUTRAL);
  EXPECT_EQ(UnitGetX(m_player), endX);
  EXPECT_EQ(UnitGetY(m_player), endY);
  EXPECT_LE(std::abs(endX - tx) + std::abs(endY - ty), 2);
  // Neutral again: no frame or end event is left.
  EXPECT_EQ(EventGetNextFrameOfType(m_player, SUNIT_EVENT_MODE_END), 0);
}

TEST_F(PlayerModes, KnockbackAndGetHit) {
  Unit* other = Player();
  ASSERT_NE(other, nullptr);
  m_player->dwMode = PLRMODE_KNOCKBACK;
  const i32 x = UnitGetX(m_player), y = UnitGetY(m_player);
  StartModeID(m_game, m_player, -1, PLRMODE_KNOCKBACK, UNIT_PLAYER, UnitGetId(other), 1);
  EXPECT_EQ(m_player->dwMode, PLRMODE_KNOCKBACK);
  EXPECT_EQ(UnitGetX(m_player), x);
  EXPECT_EQ(UnitGetY(m_player), y);
  // The end of a knockback is a get hit; a get hit cannot start another.
  PlrModesEndMode(m_game, m_player, 0, 0);
  EXPECT_EQ(m_player->dwMode, PLRMODE_GETHIT);
  EXPECT_GT(EventGetNextFrameOfType(m_player, SUNIT_EVENT_MODE_END), 0);
  StartModeXY(m_game, m_player, -1, PLRMODE_BLOCK, 0, 0, 1);
  EXPECT_EQ(m_player->dwMode, PLRMODE_GETHIT);
  // Its end event brings the player back to neutral.
  const i32 end = EventGetNextFrameOfType(m_player, SUNIT_EVENT_MODE_END);
  Frames(end - m_game->nFrame);
  EXPECT_EQ(m_player->dwMode, PLRMODE_TOWNNEUTRAL);
  // A real knockback moves the player on a knockback path; a walk after it
  // takes the player's own path type again.
  i32 tx = 0, ty = 0;
  Square(3, &tx, &ty);
  StartModeXY(m_game, m_player, -1, PLRMODE_KNOCKBACK, tx, ty, 1);
  if (m_player->dwMode == PLRMODE_KNOCKBACK) {
    EXPECT_EQ(PathGetType(static_cast<UnitPath*>(m_player->hPath)), 8);
    PlrModesStartNeutral(m_game, m_player, PLRMODE_NEUTRAL, 0, 0);
  }
  StartModeXY(m_game, m_player, 0, PLRMODE_WALK, tx + 3, ty, 0);
  EXPECT_NE(PathGetType(static_cast<UnitPath*>(m_player->hPath)), 8);
  // A mode past the table is a broken invariant.
  EXPECT_HALTS(StartModeXY(m_game, m_player, -1, 20, 0, 0, 1));
  EXPECT_HALTS(StartModeXY(nullptr, m_player, -1, 1, 0, 0, 1));
  EXPECT_HALTS(StartModeXY(m_game, m_player, -1, PLRMODE_DEATH, 0, 0, 1));
}

TEST_F(PlayerModes, RunStaminaOutsideTown) {
  // A player in no room pays for every step.
  Unit* p = New(UNIT_PLAYER, 0, kPlace, PLRMODE_NEUTRAL, 0, false);
  ASSERT_NE(p, nullptr);
  const struct Case {
    i32 stamina, cut;
    i32 result, left;
  } cases[] = {
      {100, 0, 1, 60},   // 2 x RunDrain 20
      {40, 0, 0, 0},     // used up
      {100, 50, 1, 80},  // stat 154 halves the cost
      {100, 100, 1, 99}, // at least 1
  };
  for (const auto& k : cases) {
    StatsSetUnitStat(p, kStamina, k.stamina, 0);
    StatsSetUnitStat(p, 154, k.cut, 0);
    EXPECT_EQ(PlrModesDrainRunStamina(p), k.result) << k.stamina << " " << k.cut;
    EXPECT_EQ(StatsGetUnitStat(p, kStamina, 0), k.left) << k.stamina << " " << k.cut;
  }
  // In town a run is free.
  StatsSetUnitStat(m_player, kStamina, 100, 0);
  EXPECT_EQ(PlrModesDrainRunStamina(m_player), 1);
  EXPECT_EQ(StatsGetUnitStat(m_player, kStamina, 0), 100);
}

TEST_F(PlayerModes, TheWalkKeepsAShortHistory) {
  // A square some 30 away.
  i32 tx = 0, ty = 0;
  GameRoom* room = nullptr;
  for (u32 n = 1; n < 2000; ++n)
    if (m_world->TownSquare(n, &tx, &ty, &room) &&
        std::abs(tx - UnitGetX(m_player)) + std::abs(ty - UnitGetY(m_player)) >= 30)
      break;
  PlayerData* d = UnitGetPlayerData(m_player);
  StartModeXY(m_game, m_player, 0, PLRMODE_WALK, tx, ty, 0);
  ASSERT_EQ(m_player->dwMode, PLRMODE_TOWNWALK);
  // The first step is sampled; without the clock moving nothing more is.
  Frames(20);
  EXPECT_EQ(d->nRecentIndex, 1);
  u32 samples = 0;
  for (i32 f = 0; f < 400 && m_player->dwMode == PLRMODE_TOWNWALK; ++f) {
    SrvTestClockAdvance(40);
    const u8 before = d->nRecentIndex;
    const u32 prev = before == 0 ? 19 : before - 1u;
    const i64 px = static_cast<i32>(d->adwRecentPairs[prev][0]), py = static_cast<i32>(d->adwRecentPairs[prev][1]);
    Frames(1);
    if (d->nRecentIndex != before) {
      ++samples;
      const i64 dx = UnitGetX(m_player) - px, dy = UnitGetY(m_player) - py;
      EXPECT_GT(dx * dx + dy * dy, 45);
      EXPECT_EQ(static_cast<i32>(d->adwRecentPairs[before][0]), UnitGetX(m_player));
    }
  }
  EXPECT_GT(samples, 0u);
  EXPECT_LT(d->nRecentIndex, 20);
}

}  // namespace
