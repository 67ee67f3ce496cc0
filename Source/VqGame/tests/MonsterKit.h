// The monster tests' world: the sample data made once per suite, and for each
// test a "vqsrv monsters" session on level 21 or another (every room active, empty)
// driven by the same lines, with the level's entry square at hand.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "MonsterScript.h"
#include "UnitKit.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/UNIT/SUnit.h"

namespace srvtest {

// On the unit tests' kit, whose death-test helper it shares.
class MonsterKit : public UnitKit {
 protected:
  void SetUp() override {
    UnitKit::SetUp();
    m_session = std::make_unique<vqsrv::MonsterSession>();
    const std::string level = std::to_string(Level());
    ASSERT_EQ(Run("level " + level).rfind("level " + level + " rooms", 0), 0u);
    std::istringstream entry(Run("entry"));
    std::string word;
    entry >> word >> m_x >> m_y;
    ASSERT_EQ(word, "entry");
  }
  void TearDown() override {
    m_session.reset();
    UnitKit::TearDown();
  }
  // The level the session builds (the town for NPC tests).
  virtual i32 Level() const { return 21; }
  KGAMEDATA* Game() { return m_session->World().Game(); }
  // A line's answers; a line of a test's own set-up must not fail.
  std::vector<std::string> Lines(const std::string& line) {
    std::vector<std::string> out = m_session->Run(line);
    for (const std::string& l : out) EXPECT_EQ(l.rfind("error", 0), std::string::npos) << line << ": " << l;
    return out;
  }
  std::string Run(const std::string& line) {
    std::vector<std::string> out = Lines(line);
    return out.empty() ? std::string() : out.front();
  }
  // A monster of the class (its Id) dx, dy squares from the entry, with its
  // class's minions when spawned through the spawn request.
  Unit* Spawn(const std::string& cls, i32 dx = 0, i32 dy = 0, bool withMinions = false) {
    const std::string at = std::to_string(m_x + dx) + " " + std::to_string(m_y + dy);
    std::istringstream in(Run(withMinions ? "spawnat " + cls + " " + at + " 4 0" : "spawn " + cls + " " + at));
    std::string word;
    u32 id = 0;
    in >> word >> id;
    return word == "monster" ? SUnitFindUnit(Game(), UNIT_MONSTER, id) : nullptr;
  }
  Unit* NewPlayer(i32 dx, i32 dy) {
    std::istringstream in(Run("player " + std::to_string(m_x + dx) + " " + std::to_string(m_y + dy)));
    std::string word;
    u32 type = 0, id = 0;
    in >> word >> type >> id;
    return SUnitFindUnit(Game(), UNIT_PLAYER, id);
  }
  static std::string Id(Unit* u) { return std::to_string(u->dwUnitId); }

  std::unique_ptr<vqsrv::MonsterSession> m_session;
  i32 m_x = 0, m_y = 0;
};

}  // namespace srvtest
