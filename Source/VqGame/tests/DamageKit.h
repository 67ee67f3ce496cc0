// The damage tests' world: the sample data made once per suite, and for each
// test the damage commands' game (players with their client records and
// monsters side by side in the first room of level 21), driven by the same
// lines as "vqsrv damage" (or by a session built on them, as the skills').
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DamageScript.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "WorldKit.h"

namespace srvtest {

template <typename Session>
class SessionKit : public vqtest::WorldKit {
 protected:
  static void SetUpTestSuite() { OpenKit(true); }
  static void TearDownTestSuite() { CloseKit(); }
  void SetUp() override { Open({}); }
  void TearDown() override { m_session.reset(); }

  void Open(const vqsrv::DamageOptions& options) {
    m_session.reset();
    m_session = std::make_unique<Session>(options);
  }
  KGAMEDATA* Game() { return m_session->World().Game(); }
  // One line's answer; a line of a test's own set-up must not fail.
  std::string Run(const std::string& line) { return m_session->Run(line); }
  void Lines(const std::vector<std::string>& lines) {
    for (const std::string& l : lines) {
      const std::string answer = Run(l);
      ASSERT_EQ(answer.rfind("error", 0), std::string::npos) << l << ": " << answer;
    }
  }
  Unit* U(const std::string& name) { return m_session->World().Find(name); }
  Unit* Player(const std::string& name, i32 cls = 0) {
    Lines({"new " + name + " player " + std::to_string(cls)});
    return U(name);
  }
  Unit* Monster(const std::string& name, i32 cls = 0) {
    Lines({"new " + name + " monster " + std::to_string(cls)});
    return U(name);
  }
  static i32 Stat(Unit* u, i32 stat) { return StatsGetUnitStat(u, stat, 0); }
  static void Set(Unit* u, i32 stat, i32 value) { StatsSetUnitStat(u, stat, value, 0); }
  // The value after "word" in an answer line; -1 when absent.
  static long long Field(const std::string& line, const std::string& word) {
    std::istringstream in(line);
    for (std::string w; in >> w;)
      if (w == word) {
        std::string v;
        in >> v;
        return std::stoll(v, nullptr, 0);
      }
    return -1;
  }

  std::unique_ptr<Session> m_session;
};

class DamageKit : public SessionKit<vqsrv::DamageSession> {};

}  // namespace srvtest
