// One game's quest framework driven by text commands, one answer each:
// players loaded with their quest records, the records in list order, the
// all-states request, events raised and who heard them, units bound, timers
// and quest updates, and the quest services (items given and taken, rewards,
// free spots, monsters near a point, act travel, warps). Every record's event
// slots are heard by the session, which then hands the event to the record's
// own script.
// The tests and the fuzz target share it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "DamageScript.h"

struct QuestControl;
struct QuestEvent;
struct KGAMEDATA;

namespace vqsrv {

class QuestSession {
 public:
  explicit QuestSession(const DamageOptions& options = {});
  ~QuestSession();
  QuestSession(const QuestSession&) = delete;
  QuestSession& operator=(const QuestSession&) = delete;
  // One command and its answer (several lines for "states" and "updates"); a
  // bad line answers "error: WHY" and changes nothing.
  std::string Run(const std::string& line);
  DamageWorld& World() { return m_world; }
  // Loads a player with the 96 bytes as its quest record of the game's
  // difficulty; null with the reason.
  Unit* LoadPlayer(const std::string& name, bool newCharacter, const u8* record, std::string* why);

 private:
  static void OnEvent(QuestControl* quest, ::QuestEvent* event);
  static i32 OnTimer(::KGAMEDATA* game, QuestControl* quest);
  std::string Heard();
  std::string RunService(const std::vector<std::string>& words);

  DamageWorld m_world;
  std::vector<u32> m_heard;
  std::map<u32, i64> m_stopAfter;  // quest -> runs before the timer ends (-1 never)
  std::map<u32, i64> m_runs;
  std::string m_log;
  std::map<i32, Unit*> m_bound;  // class -> the last unit bound
  std::map<const QuestControl*, std::vector<void (*)(QuestControl*, ::QuestEvent*)>> m_scripts;
  u32 m_made = 0;
};

extern const char kQuestUsage[];

}  // namespace vqsrv
