// One game's skill uses driven by text commands, one answer each: the damage
// commands' unit lines, then skills given, put in a hand, used through the
// player and monster modes, started and done directly, auras started, the
// unit's timed events listed, and every do step and mode change of the
// frames run. The tests, the benchmark and the fuzz target share it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "DamageScript.h"
#include "VqGame/MISSILES/MissMode.h"
#include "VqGame/MISSILES/MissSpawn.h"
#include "VqGame/SKILLS/Skills.h"

namespace vqsrv {

class SkillSession {
 public:
  explicit SkillSession(const DamageOptions& options = {});
  ~SkillSession();
  SkillSession(const SkillSession&) = delete;
  SkillSession& operator=(const SkillSession&) = delete;
  // One command and its answer (several lines for "frames" and "events"); a
  // bad line answers "error: WHY" and changes nothing.
  std::string Run(const std::string& line);
  DamageWorld& World() { return m_world; }

 private:
  static void OnUse(void* context, Unit* unit, i32 skillId, i32 result);
  static void OnDo(void* context, Unit* unit, i32 skillId, i32 level, i32 result);
  std::string NameOf(Unit* unit) const;
  std::string Frames(u32 n);
  std::string Use(const std::vector<std::string>& t);
  std::string Timed(const std::vector<std::string>& t);
  std::string Radius(const std::vector<std::string>& t);
  // Missile flight in the frames' log: hits as they happen, then each
  // missile's square and the missiles gone this frame.
  static void OnMissileHit(void* context, Unit* missile, Unit* unit, i32 result);
  void LogMissiles(std::vector<u32>* alive);
  MissileWatcher m_missileWatcher{};
  // Each missile a missile function makes, in the frames' log.
  static void OnSpawn(void* context, Unit* source, Unit* made);
  MissSpawnWatcher m_spawnWatcher{};

  DamageWorld m_world;
  SkillsWatcher m_watcher;
  std::vector<std::string> m_names;
  std::string m_log;
  bool m_logging = false;
  i32 m_lastUse = -1;
};

extern const char kSkillUsage[];

}  // namespace vqsrv
