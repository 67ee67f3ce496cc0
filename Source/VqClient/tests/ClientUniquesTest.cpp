// Unique and champion monsters over the kit's husk: which modifiers run
// their set-up, the names every client rolls alike, the champion titles,
// the resistances, the modifier line under the name, the event effects
// (death bursts, hit rings, extra shots) and message 0x57.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ClientFxKit.h"
#include "ClientSoundLevelKit.h"
#include "Corbel/Src/StringTable.h"
#include "SoundRequests.h"
#include "VqClient/UI/Hover.h"
#include "VqClient/UNIT/MonUnique.h"
#include "VqClient/UNIT/Monster.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/SuperUniques.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "VqWin/Src/VqWinFont.h"

namespace {

std::u16string Str(u16 id) {
  const char16_t* s = StringTableGetString(id);
  return s ? s : u"";
}
std::u16string NameOf(Unit* u) {
  const auto* d = static_cast<MonsterData*>(u->uTypeData);
  return d && d->wszName ? d->wszName : u"";
}

class ClientUniques : public vqtest::ClientFxKit {
 protected:
  void SetUp() override {
    ClientFxKit::SetUp();
    if (HasFatalFailure()) return;
    soundrequests::Start(2600);
  }
  void TearDown() override {
    soundrequests::Stop();
    ClientFxKit::TearDown();
  }
  // A husk with the modifiers and type flags as the server's announcement
  // gives them, and a name seed.
  Unit* Unique(u32 id, std::vector<u8> mods, u32 flags = 0x8, u32 seed = 0x1234, i32 dx = 3) {
    u8 list[CLIENT_MONSTER_MODIFIERS] = {};
    for (size_t i = 0; i < mods.size() && i < CLIENT_MONSTER_MODIFIERS; ++i) list[i] = mods[i];
    const ClientMonsterRecord record{id, kHusk, m_x + dx, m_y, flags, 0, 1};
    Unit* u = ClientCreateMonster(&record, nullptr, list, seed, 0, 0);
    EXPECT_NE(u, nullptr);
    return u;
  }
  static std::vector<std::pair<i32, i32>> SquaresOf(i32 row, Unit* owner) {
    std::vector<std::pair<i32, i32>> out;
    for (Unit* m : MissilesOf(row)) {
      if (UnitGetOwnerUnit(m) != owner) continue;
      i32 x, y;
      ClientUnitGetSquare(m, &x, &y);
      out.emplace_back(x, y);
    }
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(ClientUniques, OnlyAFirstModifierRunsTheSetUp) {
  const i32 plain = StatsGetUnitStat(Monster(10, 3), 41, 0);
  struct Case {
    std::vector<u8> mods;
    u32 flags;
    bool named;
    i32 cold;  // stat 41 after the set-up, from the plain husk's
    u32 light;
  } cases[] = {
      {{17}, 0x8, true, plain + 75, 7},
      {{0, 17}, 0x8, false, plain, 3},
      {{17}, 0x0, false, plain, 3},  // not unique: the functions refuse
      {{200, 99, 44, 43}, 0x8, true, plain, 7},  // outside the tables: only the fixed four
  };
  u32 id = 20;
  for (const Case& c : cases) {
    Unit* u = Unique(id++, c.mods, c.flags);
    ASSERT_NE(u, nullptr);
    const std::u16string classname = Str(DataTablesGetMonStatsRecord(kHusk)->wNameStr);
    EXPECT_EQ(NameOf(u) != classname, c.named) << id;
    EXPECT_EQ(StatsGetUnitStat(u, 41, 0), c.cold) << id;
    EXPECT_EQ(ClientUnitGetLightRadius(u), c.light) << id;
  }
}

TEST_F(ClientUniques, NamesFollowTheKindTheSeedAndTheFixedRows) {
  // A plain unique: prefix and suffix, sometimes an appellation, from the seed.
  std::set<std::u16string> names;
  for (u32 seed = 1; seed < 40; ++seed) {
    Unit* a = Unique(100 + seed * 2, {5}, 0x8, seed);
    Unit* b = Unique(101 + seed * 2, {5}, 0x8, seed, -3);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(NameOf(a), NameOf(b)) << "seed " << seed;
    EXPECT_FALSE(NameOf(a).empty());
    names.insert(NameOf(a));
  }
  EXPECT_GT(names.size(), 4u);
  bool appellation = false;
  for (const std::u16string& n : names) appellation |= n.find(u' ') != std::u16string::npos;
  EXPECT_TRUE(appellation) << "half the names carry an appellation";

  const std::u16string husk = Str(DataTablesGetMonStatsRecord(kHusk)->wNameStr);
  for (u16 id : {3111, 3220, 11085, 11087}) ASSERT_FALSE(Str(id).empty()) << "the kit names string " << id;
  struct Case {
    std::vector<u8> mods;
    u32 flags;
    std::u16string name;
  } cases[] = {
      {{5, 12}, 0x8, Str(3111)},                           // the fixed name replaces the rolled one
      {{37}, 0x8 | 0x4, Str(11085) + u" " + husk},         // a champion's title by its modifier
      {{16}, 0x8 | 0x4, Str(3220) + u" " + husk},
      {{5}, 0x8 | 0x4, Str(11087) + u" " + husk},          // any other modifier: the last title
      {{39}, 0x8 | 0x4, Str(11087) + u" " + husk},
  };
  u32 id = 300;
  for (const Case& c : cases) {
    Unit* u = Unique(id++, c.mods, c.flags);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(NameOf(u), c.name) << id;
  }
  // Fixed classes and super-uniques.
  Unit* u = Unique(id++, {5});
  ASSERT_NE(u, nullptr);
  u->dwClassId = 156;
  MonUniqueModFxTable[1](u, 1, 1);
  EXPECT_EQ(NameOf(u), Str(3021));
  u->dwClassId = kHusk;
  if (DataTablesGetSuperUniquesCount() > 0) {
    Unit* s = Unique(id++, {5}, 0x8 | 0x2);
    ASSERT_NE(s, nullptr);
    MonsterClientSetUniqueIndex(s, 0);
    MonUniqueModsInit(s);
    const u16 row = DataTablesGetSuperUniquesRecord(0)->wName;
    EXPECT_EQ(NameOf(s), Str(row ? row : 5382));
    // A super-unique row that is not there leaves the name alone.
    MonsterClientSetUniqueIndex(s, DataTablesGetSuperUniquesCount() + 5);
    MonUniqueModsInit(s);
    EXPECT_EQ(NameOf(s), Str(row ? row : 5382));
  }
}

TEST_F(ClientUniques, ResistancesRiseUntilTwoElementsAreImmune) {
  struct Case {
    u8 modifier;
    std::vector<std::pair<i32, i32>> before;  // stat, value
    std::vector<std::pair<i32, i32>> after;
  } cases[] = {
      {8, {{43, 70}, {39, 10}, {41, 90}, {45, 0}}, {{43, 110}, {39, 50}, {41, 130}}},
      {8, {{43, 70}, {39, 60}, {41, 90}, {45, 100}}, {{43, 110}, {39, 60}, {41, 90}}},  // two immune after fire's step
      {9, {{39, 10}}, {{39, 85}}},
      {17, {{41, 10}}, {{41, 85}}},
      {18, {{43, 10}}, {{43, 85}}},
      {23, {{45, 10}}, {{45, 85}}},
      {25, {{37, 10}}, {{37, 30}}},
      {27, {{43, 80}, {39, 10}, {41, 60}}, {{43, 80}, {39, 30}, {41, 80}}},  // 75 or more left alone
      {28, {{36, 10}, {31, 40}}, {{36, 60}, {31, 80}}},
      {17, {{39, 100}, {45, 100}, {41, 10}}, {{41, 10}}},  // already immune to two
      {28, {{39, 100}, {45, 100}, {36, 10}, {31, 40}}, {{36, 10}, {31, 80}}},
  };
  u32 id = 400;
  for (const Case& c : cases) {
    Unit* u = Monster(id++, 3);
    ASSERT_NE(u, nullptr);
    for (i32 stat : {31, 36, 37, 39, 41, 43, 45}) StatsSetUnitStat(u, stat, 0, 0);
    for (const auto& [stat, value] : c.before) StatsSetUnitStat(u, stat, value, 0);
    MonUniqueModFxTable[c.modifier](u, c.modifier, 1);
    for (const auto& [stat, value] : c.after)
      EXPECT_EQ(StatsGetUnitStat(u, stat, 0), value) << "modifier " << int(c.modifier) << " stat " << stat;
  }
}

TEST_F(ClientUniques, TheModifierLineStopsPastItsWidthAndWithinItsBuffer) {
  Unit* cold = Unique(500, {17});
  ASSERT_NE(cold, nullptr);
  char16_t text[200];
  MonsterBuildModifierText(cold, text, 200, 0);
  EXPECT_EQ(std::u16string(text), Str(3211));
  // Nine named modifiers: the line stops once it is wider than 480 pixels.
  Unit* many = Unique(501, {5, 6, 7, 8, 9, 17, 18, 25, 26});
  ASSERT_NE(many, nullptr);
  MonsterBuildModifierText(many, text, 200, 0);
  const FontId before = VqWinSetFont(6);
  const i32 width = VqWinGetTextWidth(text);
  std::u16string full;
  for (u16 id : {3205, 3206, 3207, 3208, 3209, 3211, 3210, 3212, 3214}) full += (full.empty() ? u"" : u" ") + Str(id);
  const i32 fullWidth = VqWinGetTextWidth(full.c_str());
  VqWinSetFont(before);
  if (fullWidth > 480) {
    EXPECT_LT(std::u16string(text).size(), full.size());
    // Only the last name added crossed the limit.
    const std::u16string shown(text);
    const std::u16string lessOne = shown.substr(0, shown.rfind(u' '));
    VqWinSetFont(6);
    EXPECT_LE(VqWinGetTextWidth(lessOne.c_str()), 480);
    VqWinSetFont(before);
    EXPECT_GT(width, 480);
  } else {
    EXPECT_EQ(std::u16string(text), full);
  }
  // A short buffer holds at most max - 1 characters.
  for (u32 max : {1u, 5u, 16u, 30u}) {
    MonsterBuildModifierText(many, text, max, 0);
    EXPECT_LT(std::u16string(text).size(), max) << max;
  }
}

TEST_F(ClientUniques, DeathAndHitEffectsComeOnTheirFrames) {
  for (i32 row : {82, 117, 195, 545}) Still(Plain(row));
  // Modifier 31 at death frame 4: fire on the square and its diagonals.
  Unit* burner = Unique(600, {31});
  ASSERT_NE(burner, nullptr);
  i32 x, y;
  ClientUnitGetSquare(burner, &x, &y);
  struct Step {
    u32 mode;
    i32 frame;
    i32 made;
  } steps[] = {{1, 4, 0}, {0, 3, 0}, {0, 4, 5}};
  for (const Step& s : steps) {
    burner->dwMode = s.mode;
    burner->nAnimFrame = s.frame << 8;
    MonUniqueModEventFrame(burner);
    EXPECT_EQ(static_cast<i32>(SquaresOf(82, burner).size()), s.made) << s.mode << " " << s.frame;
  }
  const std::vector<std::pair<i32, i32>> five = {{x - 1, y - 1}, {x - 1, y + 1}, {x, y}, {x + 1, y - 1}, {x + 1, y + 1}};
  EXPECT_EQ(SquaresOf(82, burner), five);
  EXPECT_EQ(vqtest::SoundsAsked().count(2458), 1u);

  // Modifier 17 when hit: a ring of eight only with the hit flag, not in GH.
  Unit* cold = Unique(601, {17});
  ASSERT_NE(cold, nullptr);
  cold->dwMode = 1;
  MonUniqueModEventGetHit(cold);
  EXPECT_TRUE(SquaresOf(195, cold).empty()) << "no hit flag";
  MonsterClientSetHitFlag(cold, 1);
  MonUniqueModEventGetHit(cold);
  EXPECT_EQ(SquaresOf(195, cold).size(), 8u);
  cold->dwMode = 3;
  MonUniqueModEventGetHit(cold);
  EXPECT_EQ(SquaresOf(195, cold).size(), 8u) << "a hit in GH rings on its frame instead";
  cold->nAnimFrame = 2 << 8;
  MonUniqueModEventFrame(cold);
  EXPECT_EQ(SquaresOf(195, cold).size(), 16u);

  // Modifier 40 pulses every frame.
  Unit* pulse = Unique(602, {40});
  ASSERT_NE(pulse, nullptr);
  MonUniqueModEventFrame(pulse);
  MonUniqueModEventFrame(pulse);
  EXPECT_EQ(SquaresOf(117, pulse).size(), 2u);
  EXPECT_EQ(SquaresOf(545, pulse).size(), 2u);
}

TEST_F(ClientUniques, ExtraShotsFlankTheAimOnceAMissile) {
  MissilesRecord* row = Plain(90);
  Still(row);
  struct Case {
    std::vector<u8> mods;
    u32 flags;
    bool noMultiShot;
    size_t missiles;
  } cases[] = {
      {{29}, 0x8, false, 3},
      {{29}, 0x0, false, 1},  // not unique
      {{29}, 0x8, true, 1},   // the row takes no extra shots
      {{5}, 0x8, false, 1},
  };
  u32 id = 700;
  for (const Case& c : cases) {
    Unit* u = Unique(id++, c.mods, c.flags);
    ASSERT_NE(u, nullptr);
    if (c.noMultiShot)
      row->dwFlags |= MISSILE_NO_MULTI_SHOT;
    else
      row->dwFlags &= ~MISSILE_NO_MULTI_SHOT;
    i32 x, y;
    ClientUnitGetSquare(u, &x, &y);
    ClientCreateMissileFromUnit(u, 90, x + 6, y, 0, 1);
    std::vector<std::pair<i32, i32>> aims;
    for (Unit* m : MissilesOf(90)) {
      if (UnitGetOwnerUnit(m) != u) continue;
      auto* path = static_cast<UnitPath*>(m->hPath);
      aims.emplace_back(PathGetTargetX(path), PathGetTargetY(path));
    }
    EXPECT_EQ(aims.size(), c.missiles) << id;
    if (c.missiles == 3) {
      std::sort(aims.begin(), aims.end());
      // Aimed east: the two flank the aim point across the line of fire.
      const std::vector<std::pair<i32, i32>> expect = {{x + 6, y - 1}, {x + 6, y}, {x + 6, y + 1}};
      EXPECT_EQ(aims, expect);
    }
    EXPECT_FALSE(MonsterClientTestTypeFlag(u, 0x80));
  }
}

}  // namespace
