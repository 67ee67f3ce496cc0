// The fixture of the missile flight, collision and damage tests: a skill
// session, kit missile rows by name, monsters in a row and a watcher of the
// hit slots.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "DamageKit.h"
#include "SkillScript.h"
#include "TableKeep.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/MissileData.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MISSILES/MissMode.h"
#include "VqGame/MISSILES/Missiles.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitDmg.h"

namespace missiletest {

inline constexpr i32 kStatPierce = 166;
inline constexpr i32 kStatPierceCount = 328;
inline constexpr i32 kStateNextHit = 86;

inline i32 Row(const char* name) {
  for (i32 i = 0; i < sgptDataTables->nNumMissiles; ++i)
    if (std::strcmp(DataTablesGetMissileRecord(i)->szCelFile, name) == 0) return i;
  ADD_FAILURE() << "no missiles row " << name;
  return 0;
}

// A kit formula offset that reads, for the skill at level 1, as the parameter the
// field holds (its value is put back); the test then sets the parameter.
inline i32 ParamReading(Unit* caster, i32 skillId, i32* param) {
  srvtest::Keep<i32> keep(param);
  for (i32 row = 0; row < sgptDataTables->nNumSkills; ++row) {
    const SkillsRecord* r = DataTablesGetSkillsRecord(row);
    for (i32 calc : {r->nCalc1, r->nCalc2, r->nCalc3, r->nCalc4, r->nAuralencalc, r->nAurarangecalc,
                     r->nAurastatcalc1, r->nAurastatcalc2, r->nAurastatcalc3, r->nAurastatcalc4, r->nPassivecalc1,
                     r->nPassivecalc2, r->nPassivecalc3, r->nPetmax, r->nPrgcalc1, r->nPrgcalc2, r->nPrgcalc3}) {
      if (calc < 0) continue;
      bool all = true;
      for (const i32 v : {3, 7, 13, 40, 100}) {
        *param = v;
        all = all && SkillsEvalCalc(caster, calc, skillId, 1) == v;
      }
      if (all) return calc;
    }
  }
  ADD_FAILURE() << "no kit formula reads as a parameter";
  return -1;
}

// Lines of a frames answer that hold the word.
inline std::vector<std::string> With(const std::string& answer, const std::string& word) {
  std::vector<std::string> out;
  std::istringstream in(answer);
  for (std::string l; std::getline(in, l);)
    if (l.find(" " + word + " ") != std::string::npos) out.push_back(l);
  return out;
}

class MissileKit : public srvtest::SessionKit<vqsrv::SkillSession> {
 protected:
  void TearDown() override {
    MissileSrvSetWatcher(nullptr);
    SessionKit::TearDown();
  }
  // P and monsters M1.. in a row east of P, `gap` squares apart.
  void Row3(i32 gap, i32 count = 3) {
    Lines({"new P player 0"});
    for (i32 i = 1; i <= count; ++i) {
      const std::string n = "M" + std::to_string(i);
      Lines({"new " + n + " monster 0", "stat " + n + " 7 1000000", "stat " + n + " 6 1000000"});
      ASSERT_TRUE(m_session->World().MoveTo(U(n), UnitGetX(U("P")) + gap * i, UnitGetY(U("P"))));
    }
  }
  Unit* Fire(const char* row, i32 dx, i32 dy, i32 vel = -1) { return FireFrom(U("P"), row, dx, dy, vel); }
  // From the owner's square, aimed dx, dy away.
  Unit* FireFrom(Unit* p, const char* row, i32 dx, i32 dy, i32 vel = -1) {
    MissileCreateParams m{};
    m.dwFlags = MISSILE_CREATE_AT_POINT | MISSILE_CREATE_TARGET_OFFSET;
    if (vel >= 0) m.dwFlags |= MISSILE_CREATE_VELOCITY;
    m.nVelocity = vel;
    m.hOwner = p;
    m.nMissile = Row(row);
    m.nX = UnitGetX(p);
    m.nY = UnitGetY(p);
    m.nTargetX = dx;
    m.nTargetY = dy;
    m.nSkillLevel = 1;
    return MissilesCreateMissile(Game(), &m);
  }
  // Ids of the units hit, in order, from a frames answer.
  static std::vector<long long> Hits(const std::string& answer) {
    std::vector<long long> ids;
    for (const std::string& l : With(answer, "hit")) {
      std::istringstream in(l);
      std::string f, w;
      long long missile = 0, type = 0, id = 0;
      in >> f >> w >> missile >> type >> id;
      ids.push_back(id);
    }
    return ids;
  }
  bool Alive(u32 id) { return SUnitFindUnit(Game(), UNIT_MISSILE, id) != nullptr; }
  // The missiles alive after one more frame, in the order they were made.
  std::vector<Unit*> MissilesAfterAFrame() {
    std::vector<Unit*> out;
    const std::string answer = Run("frames 1");
    const std::string frame = std::to_string(Game()->nFrame);
    for (const std::string& l : With(answer, "missile")) {
      std::istringstream in(l);
      std::string f, w;
      u32 id = 0;
      in >> f >> w >> id;
      if (Unit* m = f == frame ? SUnitFindUnit(Game(), UNIT_MISSILE, id) : nullptr) out.push_back(m);
    }
    std::sort(out.begin(), out.end(), [](Unit* a, Unit* b) { return a->dwUnitId < b->dwUnitId; });
    return out;
  }
  // The unit's skill of the id made the one it uses.
  Skill* UseSkill(Unit* u, i32 skillId) {
    Skill* s = SkillsGetSkillByIdAndOwner(u, skillId, -1);
    EXPECT_NE(s, nullptr);
    UnitSetUsedSkill(u, s);
    return s;
  }
  // A seed whose next roll of 100 is at least `low` (a miss of any chance up
  // to 95) or below `high` (a hit).
  static SeedRecord SeedRolling(bool miss) {
    for (u32 v = 1;; ++v) {
      SeedRecord s{};
      SeedInit(&s, v);
      SeedRecord probe = s;
      const u32 roll = SeedRoll(&probe, 100);
      if (miss ? roll >= 95 : roll < 5) return s;
    }
  }
};

// What a hit slot did: every call, and the result it gives back.
struct HitSlot {
  i32 result = 0;
  std::vector<u32> units;  // 0 for a call without a unit
  static i32 Call(void* context, Unit*, Unit* unit, i32, i32) {
    auto* self = static_cast<HitSlot*>(context);
    self->units.push_back(unit ? unit->dwUnitId : 0);
    return self->result;
  }
};

}  // namespace missiletest
