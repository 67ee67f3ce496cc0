// A client game over the kit's first town room with its level taken for a
// wild one (so searches, scatters and town checks see a fighting ground),
// the controlled player on a free square, helpers to make monsters and
// missiles there and to count the client's own missiles. The missiles
// table grows for each test; it and the skills and states tables are
// restored after it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "ClientTownRoom.h"
#include "Corbel/Src/ExcelIndex.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/HandOver.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Missile.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DATATBLS/States.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/SKILLS/MissileData.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "WorldKit.h"

namespace vqtest {

class ClientFxKit : public WorldKit {
 protected:
  static constexpr u32 kHusk = 690;
  static constexpr i32 kWildLevel = 2;
  static constexpr i32 kGrownMissiles = 700;
  static void SetUpTestSuite() { OpenKit(true); }
  static void TearDownTestSuite() { CloseKit(); }
  void SetUp() override {
    ClientGameInit();
    m_room = ClientLoadTownRoom();
    ASSERT_NE(m_room, nullptr);
    ASSERT_NE(m_room->ptDrlgRoom, nullptr);
    ASSERT_NE(m_room->ptDrlgRoom->ptDrlgLevel, nullptr);
    m_level = m_room->ptDrlgRoom->ptDrlgLevel->eLevelId;
    m_room->ptDrlgRoom->ptDrlgLevel->eLevelId = kWildLevel;
    ASSERT_TRUE(ClientFreeSquare(m_room, &m_x, &m_y)) << "no free spot in the room";
    m_player = ClientCreatePlayer(1, 0, m_x, m_y, "Hero");
    ASSERT_NE(m_player, nullptr);
    m_player->dwMode = 1;
    SetPlayerUnit(m_player);
    // The player's side (alignment 2), as the server's stats give it, so the
    // monsters are its foes.
    if (!m_player->pStatList) StatsAllocUnitList(m_player, 0, nullptr, nullptr, __FILE__, __LINE__);
    StatList* side = StatsAllocList(nullptr, 0, 0, UNIT_PLAYER, m_player->dwUnitId, __FILE__, __LINE__);
    ASSERT_NE(side, nullptr);
    StatsListSetState(side, 105);
    StatsListSetStat(side, 172, 2, 0);
    StatsListLinkToUnit(m_player, side, 1);
    // The table grows in memory to the rows the effects name by number; the
    // rows past the kit's are plain copies of its second row.
    m_keptMissiles = sgtDataTables.ptMissiles;
    m_keptMissileCount = sgtDataTables.nNumMissiles;
    ASSERT_GT(m_keptMissileCount, 1);
    m_grown.assign(m_keptMissiles, m_keptMissiles + m_keptMissileCount);
    // A kit with more rows keeps them all.
    const i32 rows = std::max(kGrownMissiles, m_keptMissileCount);
    m_grown.resize(static_cast<size_t>(rows), m_keptMissiles[1]);
    sgtDataTables.ptMissiles = m_grown.data();
    sgtDataTables.nNumMissiles = rows;
    for (i32 i = m_keptMissileCount; i < rows; ++i) Plain(i);
    m_skills.assign(sgtDataTables.ptSkills, sgtDataTables.ptSkills + sgtDataTables.nNumSkills);
    m_states.assign(sgtDataTables.ptStates, sgtDataTables.ptStates + sgtDataTables.nNumStates);
    HandOverClear();
  }
  void TearDown() override {
    if (m_room && m_level) m_room->ptDrlgRoom->ptDrlgLevel->eLevelId = m_level;
    ClientShutdown();
    if (m_keptMissiles) {
      sgtDataTables.ptMissiles = m_keptMissiles;
      sgtDataTables.nNumMissiles = m_keptMissileCount;
    }
    std::copy(m_skills.begin(), m_skills.end(), sgtDataTables.ptSkills);
    std::copy(m_states.begin(), m_states.end(), sgtDataTables.ptStates);
    HandOverClear();
  }
  // A monster beside the player, alive, hittable and a search candidate.
  Unit* Monster(u32 id, i32 dx, i32 dy = 0) {
    const ClientMonsterRecord record{id, kHusk, m_x + dx, m_y + dy, 0, 0, 1};
    Unit* u = ClientCreateMonster(&record, nullptr, nullptr, 0, 0, 0);
    if (u) {
      u->dwFlags |= 0x4 | 0x8;
      u->dwMode = 1;
    }
    return u;
  }
  // A plain row to shape: no functions, sounds, sub-missiles or lights.
  static MissilesRecord* Plain(i32 row) {
    MissilesRecord* r = &sgtDataTables.ptMissiles[row];
    r->nCltDoFunc = 1;
    r->nCltHitFunc = 0;
    r->wHitSound = r->wTravelSound = r->wExplosionMissile = r->wProgSound = 0xFFFF;
    r->wCltSubMissile1 = r->wCltSubMissile2 = r->wCltSubMissile3 = 0xFFFF;
    r->wCltHitSubMissile1 = r->wCltHitSubMissile2 = r->wCltHitSubMissile3 = r->wCltHitSubMissile4 = 0xFFFF;
    r->wHitSubMissile1 = 0xFFFF;
    r->nCltParam1 = r->nCltParam2 = r->nCltParam3 = r->nCltParam4 = r->nCltParam5 = 0;
    r->nCHitPar1 = r->nCHitPar2 = r->nCHitPar3 = 0;
    r->dwFlags |= MISSILE_TOWN;
    r->nRange = 40;
    r->nLevRange = 0;
    r->nVelLev = 0;
    r->nLight = 0;
    r->nInitSteps = 0;
    r->nCollideKill = 1;
    return r;
  }
  // The row stands where it is made.
  static void Still(MissilesRecord* r) {
    r->nVel = 0;
    r->nVelLev = 0;
  }
  // A missile of the row at the player's square aimed east, owned by the player.
  Unit* Fire(i32 row, i32 dx = 5, i32 dy = 0, i32 level = 1) {
    ClientMissileParams p{};
    p.flags = CLT_MISSILE_AT_POINT | CLT_MISSILE_TARGET_POINT;
    p.owner = m_player;
    p.missile = row;
    p.x = m_x;
    p.y = m_y;
    p.targetX = m_x + dx;
    p.targetY = m_y + dy;
    p.level = level;
    return ClientCreateMissile(&p);
  }
  // The client's own missiles by row.
  static std::map<i32, i32> Missiles() {
    std::map<i32, i32> n;
    for (Unit* u : MissileList()) ++n[u->dwClassId];
    return n;
  }
  static i32 Count(i32 row) {
    const auto n = Missiles();
    const auto it = n.find(row);
    return it == n.end() ? 0 : it->second;
  }
  static std::vector<Unit*> MissileList() {
    std::vector<Unit*> all;
    ClientUnitRow& row = LocalClientUnitTableRow(UNIT_MISSILE);
    for (Unit* head : row)
      for (Unit* u = head; u; u = u->pHashNext) all.push_back(u);
    return all;
  }
  static std::vector<Unit*> MissilesOf(i32 row) {
    std::vector<Unit*> out;
    for (Unit* u : MissileList())
      if (u->dwClassId == row) out.push_back(u);
    return out;
  }
  static bool Alive(Unit* missile, u32 id) { return FindLocalClientUnit(id, UNIT_MISSILE) == missile; }

  GameRoom* m_room = nullptr;
  Unit* m_player = nullptr;
  i32 m_x = 0, m_y = 0, m_level = 0;
  MissilesRecord* m_keptMissiles = nullptr;
  i32 m_keptMissileCount = 0;
  std::vector<MissilesRecord> m_grown;
  std::vector<SkillsRecord> m_skills;
  std::vector<StatesRecord> m_states;
};

// The kit's kit_fall row as the controlled player's skill in use, reshaped
// by each test (the tables come back after it); its formulas are the kit's.
class ClientSkillRowKit : public ClientFxKit {
 protected:
  void SetUp() override {
    ClientFxKit::SetUp();
    if (HasFatalFailure()) return;
    m_skill = ExcelIndexGetIndexFromStr(sgtDataTables.pSkillsIndex, "kit_fall", 0);
    ASSERT_GT(m_skill, 0);
    m_row = DataTablesGetSkillsRecord(m_skill);
    m_path = static_cast<UnitPath*>(m_player->hPath);
    ASSERT_NE(m_path, nullptr);
    if (!m_player->pSkills) m_player->pSkills = SkillsAllocList(nullptr, __FILE__, __LINE__);
    m_used = SkillsAddSkill(m_player, m_skill);
    ASSERT_NE(m_used, nullptr);
    UnitSetUsedSkill(m_player, m_used);
  }
  void TearDown() override {
    if (m_player) UnitSetUsedSkill(m_player, nullptr);
    ClientFxKit::TearDown();
  }

  i32 m_skill = -1;
  SkillsRecord* m_row = nullptr;
  UnitPath* m_path = nullptr;
  Skill* m_used = nullptr;
};

}  // namespace vqtest
