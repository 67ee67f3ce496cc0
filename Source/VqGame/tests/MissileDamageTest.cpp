// The missile damage record: element fields and their reported values, stat
// rolls and the target bonus, and the damage function rows.
#include "MissileKit.h"

namespace {

using namespace missiletest;
using MissileDamage = MissileKit;

TEST_F(MissileDamage, ElementDamageFillsItsFieldAndScalesTheReportedValue) {
  Lines({"new P player 0", "new M monster 0"});
  Unit* m = Fire("kitpoison", 5, 0, 0);
  ASSERT_NE(m, nullptr);
  const struct {
    i32 minStat, maxStat;
    i32 DamageRecord::*field;
    u8 eType;
    i32 scale;
  } cases[] = {
      {57, 58, &DamageRecord::nPois, 5, 25},
      {48, 49, &DamageRecord::nFire, 1, 1},
      {316, 317, &DamageRecord::nBurnDam, 11, 25},
      {54, 55, &DamageRecord::nCold, 4, 1},
  };
  MissilesRecord* row = DataTablesGetMissileRecord(Row("kitpoison"));
  srvtest::Keep<u8> keep(&row->nEType);
  for (const auto& c : cases) {
    row->nEType = c.eType;
    StatsSetUnitStat(m, c.minStat, 300, 0);
    StatsSetUnitStat(m, c.maxStat, 300, 0);
    DamageRecord r{};
    EXPECT_EQ(MissileSrvBuildElementDamage(Game(), m, U("M"), &r), 300 * c.scale) << int{c.eType};
    EXPECT_EQ(r.*c.field, 300) << int{c.eType};
  }
}

TEST_F(MissileDamage, StatRollsAndTheTargetBonusStayInRange) {
  Lines({"new P player 0", "new M monster 0"});
  Unit* m = Fire("kitpoison", 5, 0, 0);
  ASSERT_NE(m, nullptr);
  const struct {
    i32 lo, hi, pct;
    i64 wantLo, wantHi;
  } cases[] = {
      {0, 50, 0, 0, 0},                                  // a bound of 0 rolls nothing
      {40, 20, 0, 20, 40},                               // the larger is the maximum
      {100, 100, 50, 150, 150},                          // both bounds grow by the percent
      {INT32_MAX, INT32_MAX, 1000, INT32_MAX, INT32_MAX},  // clamped, never wrapped
  };
  for (const auto& c : cases) {
    StatsSetUnitStat(m, 48, c.lo, 0);
    StatsSetUnitStat(m, 49, c.hi, 0);
    StatsSetUnitStat(m, 329, c.pct, 0);
    for (i32 i = 0; i < 8; ++i) {
      const i64 v = MissileSrvRollStatRange(m, 48, 49, 329);
      EXPECT_GE(v, c.wantLo) << c.lo << " " << c.hi;
      EXPECT_LE(v, c.wantHi) << c.lo << " " << c.hi;
    }
  }
  // Base damage with a bonus of -200 % stops at -90 %.
  StatsSetUnitStat(m, 21, 1000, 0);
  StatsSetUnitStat(m, 22, 1000, 0);
  StatsSetUnitStat(m, 25, -200, 0);
  DamageRecord r{};
  MissileSrvBuildDamage(Game(), U("P"), m, U("M"), &r);
  EXPECT_EQ(r.nDam, 100);
  StatsSetUnitStat(m, 141, 1, 0);
  MissileSrvBuildDamage(Game(), U("P"), m, U("M"), &r);
  EXPECT_EQ(r.nDam, 200);
  EXPECT_TRUE(r.wResultFlags & DMG_RESULT_CRITICAL);
}

TEST_F(MissileDamage, DamageFunctionRowsEditTheRecord) {
  Lines({"new P player 0", "new M monster 0"});
  Unit* m = Fire("kitpoison", 5, 0, 0);
  ASSERT_NE(m, nullptr);
  MissilesRecord* row = DataTablesGetMissileRecord(Row("kitpoison"));
  srvtest::Keep<i32> p1(&row->nDParam1);
  // Length moves and copies.
  DamageRecord r{};
  r.nCLen = 40;
  MissileSrvDmgFuncTable[4](Game(), m, U("M"), &r);
  EXPECT_EQ(r.nFLen, 40);
  EXPECT_EQ(r.nCLen, 0);
  r = {};
  r.nCLen = 30;
  MissileSrvDmgFuncTable[10](Game(), m, U("M"), &r);
  EXPECT_EQ(r.nFLen, 30);
  EXPECT_EQ(r.nCLen, 30);
  // Scaled length: stat 56 x dParam1 / 100.
  row->nDParam1 = 50;
  StatsSetUnitStat(m, 56, 80, 0);
  r = {};
  r.nCLen = 7;
  MissileSrvDmgFuncTable[2](Game(), m, U("M"), &r);
  EXPECT_EQ(r.nFLen, 40);
  EXPECT_EQ(r.nCLen, 0);
  // Poison length without a window that fits: the poison is cleared.
  r = {};
  r.nPois = 99;
  r.nPLen = 99;
  MissileSetUserValue1(m, static_cast<u32>(Game()->nFrame + 5));
  MissileSrvDmgFuncTable[11](Game(), m, U("M"), &r);
  EXPECT_EQ(r.nPois, 0);
  EXPECT_EQ(r.nPLen, 0);
  // Clearing keeps the element's own length only.
  r = {};
  r.nDam = 5;
  r.nFire = 6;
  r.nPLen = 7;
  r.nCLen = 8;
  r.dwHitFlags = DMG_HIT_IGNORE_DEMON | DMG_HIT_ROLLED;
  MissileSrvClearOtherDamage(5, &r);
  EXPECT_EQ(r.nDam + r.nFire + r.nCLen, 0);
  EXPECT_EQ(r.nPLen, 7);
  EXPECT_EQ(r.dwHitFlags, DMG_HIT_ROLLED);
  // The table: rows 1-14 filled, the rest empty.
  for (i32 i = 0; i < MISSILE_DMG_ROWS; ++i) EXPECT_EQ(MissileSrvDmgFuncTable[i] != nullptr, i >= 1 && i <= 14) << i;
  EXPECT_EQ(MissileSrvDoFuncTable[1], &MissSrvDoStep);
}

}  // namespace
