// Combat and reach rules over the sample kit: defense, block, shields, melee
// range and attack reach, adjacency to objects, the weapon a dual-wielder
// swings for its skill and the stats that follow it, hit and weapon classes,
// alignment, life percentage and the heal cost.
#include <gtest/gtest.h>

#include <deque>

#include "ItemKit.h"
#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/Units.h"

namespace {

constexpr i32 kMinDamage = 21;
constexpr i32 kMaxDamage = 22;
constexpr i32 kWeapselSkill = 70;  // rows 70..74: weapsel 1, 2, 3, 4, 0
constexpr u32 kRightFirst = 0x2000;

class CombatRules : public itemtest::ItemKit {
 protected:
  void TearDown() override {
    // The test's own position records go before the units.
    for (Unit* u : m_units)
      if (u->eType != UNIT_ITEM && u->eType != UNIT_OBJECT) u->hPath = nullptr;
    for (Unit* u : m_objects) {
      u->hPath = nullptr;
      u->uTypeData = nullptr;
    }
    if (m_tch) m_tch->nType = m_tchType;
    ItemKit::TearDown();
  }

  // A monster standing (mode 1), which shows its row's weapon class.
  Unit* Monster(i32 classId) {
    Unit* m = NewUnit(UNIT_MONSTER, classId);
    m->dwMode = 1;
    return m;
  }

  // Stands a player or monster on the centre of a square.
  void At(Unit* u, i32 x, i32 y) {
    m_paths.emplace_back();
    UnitPath* p = &m_paths.back();
    p->tGameCoord = {(static_cast<u32>(x) << 16) | 0x8000, (static_cast<u32>(y) << 16) | 0x8000};
    p->hUnit = u;
    u->hPath = p;
  }

  // An object of sx x sy squares at (x, y), its row the test's own.
  Unit* Object(i32 x, i32 y, i32 sx, i32 sy) {
    Unit* o = NewUnit(UNIT_OBJECT, 0);
    m_objectRows.emplace_back();
    m_objectRows.back().nSizeX = sx;
    m_objectRows.back().nSizeY = sy;
    m_objectData.emplace_back();
    m_objectData.back().pObjectTxt = &m_objectRows.back();
    m_statics.emplace_back();
    m_statics.back().nX = x;
    m_statics.back().nY = y;
    o->uTypeData = &m_objectData.back();
    o->hPath = &m_statics.back();
    m_objects.push_back(o);
    return o;
  }

  // An item in a body location, wielded when asked.
  Unit* Hold(Unit* owner, const char* code, i32 loc, bool wield = false) {
    Unit* item = NewItem(code);
    ITEMSDataSetBodyLocation(item, static_cast<u8>(loc));
    EXPECT_TRUE(INVENTORYPlaceItemAtBodyLoc(owner->pInventory, item, loc)) << code;
    if (wield) INVENTORYUpdateWieldOnEquip(owner->pInventory, item);
    return item;
  }

  // The unit uses the skill of that row.
  Skill* Use(Unit* u, i32 row) {
    if (!u->pSkills) u->pSkills = SkillsAllocList(nullptr, __FILE__, __LINE__);
    m_skills.emplace_back();
    Skill* s = &m_skills.back();
    s->pSkillsTxt = DataTablesGetSkillsRecord(row);
    EXPECT_NE(s->pSkillsTxt, nullptr) << row;
    s->nOwnerId = -1;
    UnitSetUsedSkill(u, s);
    return s;
  }

  // A stat list of the state with one stat, linked to the unit.
  void StateStat(Unit* u, i32 state, i32 stat, i32 value) {
    StatList* l = StatsAllocList(nullptr, 0, 0, u->eType, u->dwUnitId, __FILE__, __LINE__);
    StatsListSetState(l, state);
    StatsListSetStat(l, stat, value, 0);
    StatsListLinkToUnit(u, l, 1);
  }

  // Marks the charm "tch" a shield, so that only its exclusion keeps it out.
  void TorchAsShield() {
    m_tch = Row("tch");
    ASSERT_NE(m_tch, nullptr);
    m_tchType = m_tch->nType;
    m_tch->nType = 2;
  }

  // A class-4 player holding the sword wielded in the right arm and the club
  // in the left.
  void DualWielder() {
    m_player = NewPlayer(4);
    m_sword = Hold(m_player, "swd", 4, true);
    m_club = Hold(m_player, "clb", 5);
    ASSERT_EQ(INVENTORYGetWieldItem(m_player->pInventory), m_sword);
  }

  Unit* m_player = nullptr;
  Unit* m_sword = nullptr;
  Unit* m_club = nullptr;
  std::deque<UnitPath> m_paths;
  std::deque<StaticPath> m_statics;
  std::deque<ObjectsRecord> m_objectRows;
  std::deque<ObjectData> m_objectData;
  std::deque<Skill> m_skills;
  std::vector<Unit*> m_objects;
  ItemsRecord* m_tch = nullptr;
  i16 m_tchType = 0;
};

TEST_F(CombatRules, DefenseAddsDexterityAndPercentagesTowardZero) {
  struct Case {
    i32 armor, dex, percent171, share182;
    i32 defense;
  };
  const Case cases[] = {
      {-20, 0, 50, 0, -10},   // a positive percentage lifts a negative defense toward zero
      {20, 0, 50, 0, 30},
      {20, 9, 0, 0, 22},      // a quarter of the dexterity
      {-20, -9, 0, 0, -22},   // signed quarter toward zero
      {0, 0, 80, 0, 0},
      {100, 0, 10, 50, 165},  // 110, then half of it again
      {100, 0, 0, -50, 50},
      {-40, 0, -50, 0, -60},
      {3, 0, 33, 0, 3},       // 99 / 100 truncates
  };
  for (const Case& c : cases) {
    Unit* m = Monster(0);
    StatsSetUnitStat(m, 31, c.armor, 0);
    StatsSetUnitStat(m, 2, c.dex, 0);
    StatsSetUnitStat(m, 171, c.percent171, 0);
    StatsSetUnitStat(m, 182, c.share182, 0);
    EXPECT_EQ(UnitCalcDefense(m), c.defense) << c.armor << " " << c.dex << " " << c.percent171 << " " << c.share182;
  }
  // Both percentages count.
  Unit* m = Monster(0);
  StatsSetUnitStat(m, 31, 100, 0);
  StatsSetUnitStat(m, 171, 10, 0);
  StatsSetUnitStat(m, 16, 15, 0);
  EXPECT_EQ(UnitCalcDefense(m), 125);
}

TEST_F(CombatRules, ShieldStanceAddsItsSkillsPercentWithAShield) {
  constexpr i32 kSkill = 6;  // its calc1 is a formula of the level
  const SkillsRecord* row = DataTablesGetSkillsRecord(kSkill);
  ASSERT_NE(row, nullptr);
  struct Case {
    bool shield;
    i32 skill, level;
    bool adds;
  };
  const Case cases[] = {
      {true, kSkill, 3, true}, {false, kSkill, 3, false}, {true, kSkill, 0, false}, {true, 0, 3, false},
      {true, 9999, 3, false},  // a skill without a row
  };
  for (const Case& c : cases) {
    Unit* p = NewPlayer(0);
    if (c.shield) Hold(p, "shd", 5);
    StatsSetUnitStat(p, 2, 0, 0);
    StatsSetUnitStat(p, 31, 200, 0);
    UnitSetState(p, 101, 1);
    StatList* l = StatsAllocList(nullptr, 0, 0, p->eType, p->dwUnitId, __FILE__, __LINE__);
    StatsListSetState(l, 101);
    StatsListSetStat(l, STATS_PASSIVE_SKILL, c.skill, 0);
    StatsListSetStat(l, STATS_PASSIVE_LEVEL, c.level, 0);
    StatsListLinkToUnit(p, l, 1);
    const i32 percent = c.adds ? SkillsEvalCalc(p, row->nCalc1, kSkill, 3) : 0;
    EXPECT_EQ(UnitCalcDefense(p), 200 + percent * 200 / 100) << c.shield << " " << c.skill << " " << c.level;
  }
}

TEST_F(CombatRules, PlayersBlockOnlyWithAShieldAndNeverPast75) {
  const CharStatsRecord* amazon = DataTablesGetCharStatsRecord(0);
  ASSERT_NE(amazon, nullptr);
  const i32 factor = amazon->nBlockFactor;
  Unit* bare = NewPlayer(0);
  StatsSetUnitStat(bare, 20, 60, 0);
  EXPECT_EQ(UnitGetBlockChance(bare, 0), 0);
  Hold(bare, "swd", 4, true);
  EXPECT_EQ(UnitGetBlockChance(bare, 0), 0) << "a weapon is no shield";

  struct Case {
    i32 toBlock, dex, level, flag;
    i32 chance;
  };
  const Case cases[] = {
      {10, 0, 1, 0, 10 + factor},
      {60, 0, 1, 0, 75},                                // capped
      {20, 55, 10, 1, (55 - 15) * (20 + factor) / 20},  // by dexterity and level
      {20, 55, 0, 1, (55 - 15) * (20 + factor) / 2},    // level 0 counts as 1: capped
      {20, 5, 10, 1, (5 - 15) * (20 + factor) / 20},    // low dexterity: negative, uncapped below
  };
  for (const Case& c : cases) {
    Unit* p = NewPlayer(0);
    Hold(p, "shd", 5);
    StatsSetUnitStat(p, 20, c.toBlock, 0);
    StatsSetUnitStat(p, 2, c.dex, 0);
    StatsSetUnitStat(p, 12, c.level, 0);
    EXPECT_EQ(UnitGetBlockChance(p, c.flag), std::min(c.chance, 75)) << c.toBlock << " " << c.dex << " " << c.level;
  }
  EXPECT_EQ(UnitGetBlockChance(nullptr, 1), 0);
  Unit* object = Object(0, 0, 1, 1);
  StatsSetUnitStat(object, 20, 50, 0);
  EXPECT_EQ(UnitGetBlockChance(object, 0), 0);
}

TEST_F(CombatRules, MonsterHasShieldByClassAndShieldToken) {
  TorchAsShield();
  struct Case {
    i32 classId;
    u8 shieldVariant;  // cbguard's SH list: shd, tch, buc
    i32 shield;
  };
  const Case cases[] = {
      {243, 2, 1}, {310, 0, 1}, {333, 0, 1},  // always
      {359, 0, 0},                            // never, even with the kit's shield token
      {258, 0, 1},                            // the token names the shield, of item type 2
      {258, 1, 0},                            // "tch " is excluded
      {258, 2, 0},                            // a token naming no item
      {258, 7, 0},                            // a variant past the list
      {0, 0, 0},                              // no shield component
  };
  for (const Case& c : cases) {
    Unit* m = Monster(c.classId);
    static_cast<MonsterData*>(m->uTypeData)->anComponents[7] = c.shieldVariant;
    EXPECT_EQ(MonsterHasShield(m), c.shield) << c.classId << " " << int(c.shieldVariant);
    StatsSetUnitStat(m, 20, 90, 0);
    EXPECT_EQ(UnitGetBlockChance(m, 1), c.shield ? 75 : 0) << c.classId;
  }
  // A monster that blocks without a shield (NoShldBlock).
  Unit* blocker = Monster(261);
  StatsSetUnitStat(blocker, 20, 40, 0);
  EXPECT_EQ(MonsterHasShield(blocker), 0);
  EXPECT_EQ(UnitGetBlockChance(blocker, 0), 40);
  EXPECT_EQ(MonsterHasShield(nullptr), 0);
  EXPECT_EQ(MonsterHasShield(NewPlayer(0)), 0);
}

TEST_F(CombatRules, MeleeRangeByWeaponAndMonsterRow) {
  Unit* bare = NewPlayer(0);
  EXPECT_EQ(UnitGetMeleeRange(bare), 0);
  Unit* club = NewPlayer(0);
  Hold(club, "clb", 4, true);
  EXPECT_EQ(UnitGetMeleeRange(club), ITEMSGetRangeAdder(INVENTORYGetWieldItem(club->pInventory)));
  EXPECT_EQ(UnitGetMeleeRange(club), 1);
  struct Case {
    i32 classId;
    i32 range;
  };
  const Case cases[] = {
      {1, 2},    // the wolf's row
      {3, 0},    // 255 with a hand-to-hand class
      {261, 2},  // 255 with weapon class 6 (2ht)
      {258, 3},
      {20, 0},   // a fill row without a second row
  };
  for (const Case& c : cases) EXPECT_EQ(UnitGetMeleeRange(Monster(c.classId)), c.range) << c.classId;
  EXPECT_EQ(UnitGetMeleeRange(Object(0, 0, 1, 1)), 0);
  EXPECT_DEATH(UnitGetMeleeRange(nullptr), "");
}

TEST_F(CombatRules, AttackRangeOfTouchingFarAndFamilyTargets) {
  EXPECT_EQ(UnitIsInAttackRange(nullptr, NewPlayer(0), 0), 0);
  EXPECT_EQ(UnitIsInAttackRange(NewPlayer(0), nullptr, 0), 0);
  struct Case {
    const char* weapon;  // the attacker's, "" bare-handed (melee range 0)
    i32 target;          // monster class, -1 a player
    i32 dx, dy, extra;
    i32 reach;
  };
  // Attacker at (100, 100); every unit here is two squares wide, so the edge
  // distance of (dx, 0) is 0 up to dx = 3, then 2, 4, 6, 8, and 2 * (dx - 2)
  // from dx = 8.
  const Case cases[] = {
      {"", -1, 1, 1, 0, 1},    // touching: no line test
      {"", -1, 2, 1, 0, 1},    // edge distance 0
      {"", -1, 7, 0, 0, 0},    // 8 beyond 0 + 0 + 1
      {"", -1, 7, 0, 6, 0},    // 8 beyond 0 + 6 + 1
      {"", 0, 6, 0, 0, 0},     // an ordinary family at 6
      {"", 258, 6, 0, 0, 1},   // families 258 and 261 reach below range + 8
      {"", 261, 6, 0, 0, 1},
      {"", 258, 7, 0, 0, 0},   // 8 is not below 8
      {"clb", 258, 7, 0, 0, 1},  // the club's range adder 1 counts
      {"clb", 0, 7, 0, 0, 0},
      {"", 258, 11, 0, 0, 0},  // 18
  };
  for (const Case& c : cases) {
    Unit* a = NewPlayer(0);
    if (*c.weapon) Hold(a, c.weapon, 4, true);
    At(a, 100, 100);
    Unit* t = c.target < 0 ? NewPlayer(0) : Monster(c.target);
    At(t, 100 + c.dx, 100 + c.dy);
    EXPECT_EQ(UnitIsInAttackRange(a, t, c.extra), c.reach) << c.weapon << " " << c.target << " " << c.dx;
  }
}

TEST_F(CombatRules, AdjacencyToObjectsByTheirFootprint) {
  // An object of 3 x 2 at (50, 50): its corner is (49, 49); the box reaches
  // x 47..54 and y 47..53, the inner band y 48..52, the outer rows' columns
  // x 48..53.
  struct Case {
    i32 monster;  // -1 a player (size 2), else a monster class (1: size 3)
    i32 x, y;
    i32 adjacent;
  };
  const Case cases[] = {
      {-1, 47, 50, 1},  // edge distance 0
      {-1, 54, 50, 1},  // inner band, far column of the box
      {-1, 55, 50, 0},  // outside the box
      {-1, 46, 50, 0},
      {-1, 53, 53, 1},  // outer row beside the object's columns
      {-1, 54, 53, 0},  // outer row past them
      {1, 54, 53, 1},   // a unit wider than 2 needs only the box
      {1, 55, 53, 0},
      {-1, 50, 46, 0},
      {-1, 54, 47, 0},
  };
  for (const Case& c : cases) {
    Unit* o = Object(50, 50, 3, 2);
    Unit* u = c.monster < 0 ? NewPlayer(0) : Monster(c.monster);
    At(u, c.x, c.y);
    EXPECT_EQ(UnitIsAdjacentToObject(u, o), c.adjacent) << c.monster << " (" << c.x << ", " << c.y << ")";
  }
  // An object without a footprint: the eight squares around it (all of
  // which touch a player anyway), nothing further.
  Unit* spot = Object(20, 20, 0, 0);
  const i32 near[][3] = {{21, 21, 1}, {22, 22, 0}, {23, 20, 0}, {20, 23, 0}};
  for (const auto& n : near) {
    Unit* p = NewPlayer(0);
    At(p, n[0], n[1]);
    EXPECT_EQ(UnitIsAdjacentToObject(p, spot), n[2]) << n[0] << " " << n[1];
  }
  Unit* p = NewPlayer(0);
  At(p, 50, 50);
  Unit* m = Monster(0);
  At(m, 50, 50);
  EXPECT_EQ(UnitIsAdjacentToObject(p, m), 0) << "a monster is no object";
  EXPECT_EQ(UnitIsAdjacentToObject(p, nullptr), 0);
}

TEST_F(CombatRules, WeaponForSkillFollowsWeapsel) {
  DualWielder();
  enum Pick { kNone, kSword, kClub };
  struct Case {
    i32 row;       // 70..74: weapsel 1, 2, 3, 4, 0
    u32 flags;
    i32 frame;     // whole sequence frames
    bool server;   // created by the server (flags-ex 0x4000000)
    i32 alternate;
    Pick pick;
  };
  const Case cases[] = {
      {70, 0, 0, false, 0, kClub},   // 1: the left
      {71, 0, 0, false, 0, kSword},  // 2: the right
      {71, kRightFirst, 0, false, 0, kClub},  // unless both hold weapons and the record says so
      {72, 0, 0, false, 1, kSword},  // 3: frame 0 swings the right
      {72, 0, 3, false, 0, kClub},   // later frames without the flag: the left
      {72, 0, 3, true, 1, kClub},    // server units: odd frames the left
      {72, 0, 4, true, 1, kSword},
      {72, 0, 6, true, 1, kSword},
      {72, 0, 3, false, 1, kSword},  // other units: the left after frame 5
      {72, 0, 5, false, 1, kSword},
      {72, 0, 6, false, 1, kClub},
      {73, 0, 0, false, 0, kNone},   // 4: no weapon although two are held
      {73, 0, 0, false, 1, kNone},
      {74, 0, 0, false, 0, kSword},  // any other: the right when it is a weapon
  };
  for (const Case& c : cases) {
    Skill* s = Use(m_player, c.row);
    SkillsSetFlags(s, c.flags);
    m_player->nSeqFrame = c.frame << 8;
    UnitSetFlagEx(m_player, UNIT_FLAGEX_SERVER_UNIT, c.server);
    Unit* want = c.pick == kSword ? m_sword : c.pick == kClub ? m_club : nullptr;
    EXPECT_EQ(UnitGetWeaponForSkill(m_player, c.alternate), want)
        << "row " << c.row << " frame " << c.frame << " server " << c.server << " alternate " << c.alternate;
  }
  // An inactive choice falls back on the primary weapon.
  Use(m_player, 70);
  ITEMSDataSetFlags(m_club, ITEMFLAG_BROKEN, 1);
  EXPECT_EQ(UnitGetWeaponForSkill(m_player, 0), m_sword);
  ITEMSDataSetFlags(m_club, ITEMFLAG_BROKEN, 0);
  EXPECT_EQ(UnitGetWeaponForSkill(m_player, 0), m_club);
  // A shield in the left arm is never swung.
  Unit* guard = NewPlayer(4);
  Unit* sword = Hold(guard, "swd", 4, true);
  Hold(guard, "shd", 5);
  Use(guard, 70);
  EXPECT_EQ(UnitGetWeaponForSkill(guard, 0), sword);
}

TEST_F(CombatRules, WeaponForSkillOfOthersIsThePrimaryWeapon) {
  DualWielder();
  // Without a used skill the dual-wielder swings its primary weapon too.
  EXPECT_EQ(UnitGetWeaponForSkill(m_player, 0), m_sword);
  Unit* amazon = NewPlayer(0);
  Unit* sword = Hold(amazon, "swd", 4, true);
  Hold(amazon, "clb", 5);
  Use(amazon, 70);
  EXPECT_EQ(UnitGetWeaponForSkill(amazon, 0), sword);
  Use(amazon, 73);
  EXPECT_EQ(UnitGetWeaponForSkill(amazon, 1), sword);
  EXPECT_EQ(UnitGetWeaponForSkill(NewPlayer(0), 0), nullptr);
  EXPECT_EQ(UnitGetWeaponForSkill(Monster(417), 0), nullptr) << "no inventory";
  // A monster's primary weapon comes from its inventory.
  Unit* armed = NewOwner(UNIT_MONSTER, 417);
  EXPECT_EQ(MonsterGetPrimaryWeapon(armed), nullptr);
  Unit* blade = Hold(armed, "swd", 4, true);
  EXPECT_EQ(MonsterGetPrimaryWeapon(armed), blade);
  EXPECT_EQ(MonsterGetPrimaryWeapon(Monster(417)), nullptr);
  EXPECT_EQ(MonsterGetPrimaryWeapon(m_player), nullptr) << "players are no monsters";
  EXPECT_EQ(MonsterGetPrimaryWeapon(nullptr), nullptr);
  EXPECT_EQ(UnitGetWeaponForSkill(nullptr, 0), nullptr);
}

TEST_F(CombatRules, WeaponForSkillActivatesOnlyTheWeaponInUse) {
  DualWielder();
  StatsSetUnitStat(m_sword, kMinDamage, 5, 0);
  StatsSetUnitStat(m_sword, kMaxDamage, 9, 0);
  StatsSetUnitStat(m_sword, 31, 3, 0);
  StatsSetUnitStat(m_club, kMinDamage, 7, 0);
  StatsSetUnitStat(m_club, kMaxDamage, 11, 0);
  StatsSetUnitStat(m_club, 31, 4, 0);
  StatsListLinkToUnit(m_player, m_sword->pStatList, 1);
  StatsListLinkToUnit(m_player, m_club->pStatList, 1);
  ASSERT_EQ(StatsGetUnitStat(m_player, kMinDamage, 0), 12);
  struct Step {
    i32 row;
    i32 minDamage, maxDamage;
  };
  const Step steps[] = {
      {70, 7, 11},  // the left club in use: the wielded sword held back
      {71, 5, 9},   // the wielded sword: the other arm held back
      {73, 5, 9},   // no weapon: the wielded one applied, the other stays held
      {70, 7, 11},
      {74, 5, 9},
  };
  for (const Step& s : steps) {
    Use(m_player, s.row);
    UnitActivateWeaponStats(m_player, 0);
    EXPECT_EQ(StatsGetUnitStat(m_player, kMinDamage, 0), s.minDamage) << s.row;
    EXPECT_EQ(StatsGetUnitStat(m_player, kMaxDamage, 0), s.maxDamage) << s.row;
    EXPECT_EQ(StatsGetUnitStat(m_player, 31, 0), 7) << "other stats count from both arms";
  }
  // An Amazon is no dual-wielder: her totals stay as they are.
  Unit* amazon = NewPlayer(0);
  Unit* sword = Hold(amazon, "swd", 4, true);
  Unit* club = Hold(amazon, "clb", 5);
  StatsSetUnitStat(sword, kMinDamage, 5, 0);
  StatsSetUnitStat(club, kMinDamage, 7, 0);
  StatsListLinkToUnit(amazon, sword->pStatList, 1);
  StatsListLinkToUnit(amazon, club->pStatList, 1);
  Use(amazon, 70);
  UnitActivateWeaponStats(amazon, 0);
  EXPECT_EQ(StatsGetUnitStat(amazon, kMinDamage, 0), 12);
  // Items whose lists hang under no unit are left alone.
  Unit* loose = NewPlayer(4);
  Unit* a = Hold(loose, "swd", 4, true);
  Hold(loose, "clb", 5);
  StatsSetUnitStat(a, kMinDamage, 5, 0);
  Use(loose, 70);
  UnitActivateWeaponStats(loose, 0);
  EXPECT_EQ(StatsGetUnitParentListOwner(a, nullptr), nullptr);
  EXPECT_EQ(StatsGetUnitStat(loose, kMinDamage, 0), 0);
}

TEST_F(CombatRules, HitAndWeaponClassOfTheWeaponInUse) {
  DualWielder();
  const ItemsRecord* sword = Row("swd");
  const ItemsRecord* club = Row("clb");
  ASSERT_NE(sword->nHitClass, club->nHitClass);
  Use(m_player, 71);
  EXPECT_EQ(UnitGetHitClass(m_player), sword->nHitClass);
  Use(m_player, 70);
  EXPECT_EQ(UnitGetHitClass(m_player), club->nHitClass);
  EXPECT_EQ(UnitGetWeaponClass(m_player), 2);  // one-handed swing
  Use(m_player, 73);
  EXPECT_EQ(UnitGetHitClass(m_player), 1) << "no weapon";
  EXPECT_EQ(UnitGetWeaponClass(m_player), 0);
  Unit* archer = NewPlayer(0);
  Hold(archer, "bow", 4, true);
  EXPECT_EQ(UnitGetWeaponClass(archer), 1);
  EXPECT_EQ(UnitGetHitClass(NewPlayer(0)), 1);
  struct Case {
    i32 classId, hitClass;
  };
  for (const Case& c : {Case{258, 4}, Case{261, 5}, Case{1, 2}, Case{20, 0}})
    EXPECT_EQ(UnitGetHitClass(Monster(c.classId)), c.hitClass) << c.classId;
  EXPECT_EQ(UnitGetHitClass(Object(0, 0, 1, 1)), 0);
  EXPECT_EQ(UnitGetHitClass(nullptr), 0);
}

TEST_F(CombatRules, BeltTypeOfItemRows) {
  EXPECT_EQ(UnitGetItemBeltType(NewItem("bl3")), 3);
  EXPECT_EQ(UnitGetItemBeltType(NewItem("swd")), 0);
  EXPECT_DEATH(UnitGetItemBeltType(nullptr), "");
  Unit* p = NewPlayer(0);
  EXPECT_DEATH(UnitGetItemBeltType(p), "");
}

TEST_F(CombatRules, SameAlignmentNeverForNeutrals) {
  struct Case {
    i32 a1, a2;  // -1: no alignment list (0)
    i32 same;
  };
  const Case cases[] = {{-1, -1, 1}, {0, -1, 1}, {2, 2, 1}, {1, 1, 0}, {0, 2, 0}, {1, 0, 0}, {2, -1, 0}};
  for (const Case& c : cases) {
    Unit* u1 = Monster(0);
    Unit* u2 = Monster(0);
    if (c.a1 >= 0) StateStat(u1, UNIT_ALIGNMENT_STATE, STATS_ALIGNMENT, c.a1);
    if (c.a2 >= 0) StateStat(u2, UNIT_ALIGNMENT_STATE, STATS_ALIGNMENT, c.a2);
    EXPECT_EQ(UnitsAreSameAlignment(u1, u2), c.same) << c.a1 << " " << c.a2;
    EXPECT_EQ(UnitsAreSameAlignment(u2, u1), c.same) << c.a2 << " " << c.a1;
  }
  Unit* neutral = Monster(0);
  StateStat(neutral, UNIT_ALIGNMENT_STATE, STATS_ALIGNMENT, 1);
  EXPECT_EQ(UnitsAreSameAlignment(neutral, neutral), 1) << "a unit with itself";
  // Objects count as alignment 2.
  EXPECT_EQ(UnitsAreSameAlignment(Object(0, 0, 1, 1), Object(0, 0, 1, 1)), 1);
  EXPECT_EQ(UnitsAreSameAlignment(Object(0, 0, 1, 1), Monster(0)), 0);
  EXPECT_EQ(UnitsAreSameAlignment(nullptr, neutral), 0);
  EXPECT_EQ(UnitsAreSameAlignment(neutral, nullptr), 0);
}

TEST_F(CombatRules, LifePercentHealCostAndGoldLimits) {
  struct Life {
    i32 hp, maxHp;
    i32 percent;
  };
  const Life lives[] = {
      {50 * 256, 100 * 256, 50}, {100 * 256, 100 * 256, 100}, {50 * 256, 255, 0},  // no maximum below 256
      {256, 256, 100},           {255, 3 * 256, 0},           {150 * 256, 100 * 256, 150},
  };
  for (const Life& l : lives) {
    Unit* m = Monster(0);
    StatsSetUnitStat(m, 7, l.maxHp, 0);
    StatsSetUnitStat(m, 6, l.hp, 0);
    EXPECT_EQ(UnitGetHitPointPercent(m), l.percent) << l.hp << " / " << l.maxHp;
  }
  struct Heal {
    i32 hp, maxHp, mana, maxMana, level;
    u32 cost;
  };
  const Heal heals[] = {
      {40 * 256, 100 * 256, 50 * 256, 50 * 256, 10, 150},  // (60 + 0) * 10 / 4
      {40 * 256, 100 * 256, 20 * 256, 50 * 256, 10, 225},  // (60 + 30) * 10 / 4
      {100 * 256, 100 * 256, 50 * 256, 50 * 256, 10, 0},
      {100 * 256 - 255, 100 * 256, 50 * 256 - 255, 50 * 256, 10, 0},  // parts of a point
      {120 * 256, 100 * 256, 0, 0, 10, 0},                 // above the maximum
      {256, -256, 0, 0, 1, 0xFFFFFE >> 2},                 // compared unsigned: a huge maximum
      {256, 100 * 256, 0, 0, 0, 0},
      {256, 100 * 256, 0, 0, 4, 99},
  };
  for (const Heal& h : heals) {
    Unit* p = NewPlayer(0);
    StatsSetUnitStat(p, 7, h.maxHp, 0);
    StatsSetUnitStat(p, 6, h.hp, 0);
    StatsSetUnitStat(p, 9, h.maxMana, 0);
    StatsSetUnitStat(p, 8, h.mana, 0);
    StatsSetUnitStat(p, 12, h.level, 0);
    EXPECT_EQ(UnitGetHealCost(p), h.cost) << h.hp << " " << h.mana << " " << h.level;
  }
  Unit* p = NewPlayer(0);
  StatsSetUnitStat(p, 12, 10, 0);
  EXPECT_EQ(UnitGetGoldLimit(p), 100000);
  EXPECT_EQ(UnitGetStashGoldLimit(p), 2500000);
  EXPECT_EQ(UnitGetStashGoldLimit(nullptr), 2500000);
}

}  // namespace
