// One game's monsters driven by text commands, one answer line each (frames
// several): a level of the town's act built with every room active and
// nothing in it, monsters made at squares from the level's corner, their
// statistics, mode requests and frames, class changes and the player-count
// scaling. The tests, the check script and the fuzz target share it.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "DamageScript.h"
#include "Platform/PlatTypes.h"

namespace vqsrv {

extern const char kMonstersUsage[];

struct MonsterOptions {
  u32 seed = kUnitGameSeed;
  u32 difficulty = 0;
  bool expansion = false;
  i32 players = 0;  // 0: the game's own count
  bool noMonsters = false;  // the game as -nm makes it: nothing populates
};

// "monster ID class C x X y Y mode M ai S" for each of the game's monsters
// by id, squares from the corner of the monster's level.
std::vector<std::string> MonsterListLines(KGAMEDATA* game);
// A monster class by its row number or its Id; -1 for none.
i32 ScriptMonsterClass(const std::string& word);

class MonsterSession {
 public:
  explicit MonsterSession(const MonsterOptions& options = {});
  ~MonsterSession();
  MonsterSession(const MonsterSession&) = delete;
  MonsterSession& operator=(const MonsterSession&) = delete;
  // One command's answer lines; a bad line answers "error: WHY" and changes
  // nothing.
  std::vector<std::string> Run(const std::string& line);
  DamageWorld& World() { return m_world; }
  // The level built last (0: none) and its corner, where squares count from.
  i32 Level() const { return m_level; }
  void Corner(i32* x, i32* y) const {
    *x = m_cornerX;
    *y = m_cornerY;
  }

 private:
  bool Square(const std::string& xs, const std::string& ys, i32* x, i32* y, GameRoom** room, std::string* why);
  Unit* Monster(const std::string& id, std::string* why);
  std::string Show(Unit* monster);
  void Frames(u32 n, std::vector<std::string>* out);
  std::vector<std::string> Populate();
  std::string Region(i32 level);
  std::string Placed(Unit* monster);
  // The AI's commands (ai, assign); false when the line is none of them.
  bool RunAi(const std::vector<std::string>& t, std::vector<std::string>* out);
  // Mercenaries (hire, merclevel); false when the line is neither.
  bool RunHire(const std::vector<std::string>& t, std::vector<std::string>* out);

  DamageWorld m_world;
  i32 m_level = 0;
  i32 m_cornerX = 0, m_cornerY = 0;
  u32 m_players = 0;
  std::map<u32, u32> m_modes;  // the mode each monster was last seen in
  std::map<u32, bool> m_submerged;  // whether each was under ground when last seen
  bool m_noMonsters = false;

  // Deaths, commands, groups and talks (MonsterScriptDeath.cpp): the line's
  // answer when it is one of them.
  bool RunDeathLine(const std::vector<std::string>& t, std::vector<std::string>* out);
  // "F drop ITEMID CODE" for each item on the ground not seen before.
  void NoteDrops(std::vector<std::string>* out);
  std::set<u32> m_items;
};

}  // namespace vqsrv
