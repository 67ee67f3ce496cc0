#include "MonsterScript.h"

#include <sstream>

#include "Corbel/Src/ExcelIndex.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/UNIT/SUnit.h"

namespace vqsrv {

const char kMonstersUsage[] =
    "  DATADIR monsters [--seed S] [--difficulty D] [--expansion] [--players N]\n"
    "      one game's monsters on standard input, one answer line each (test\n"
    "      clock, game seed 1234 unless given); X Y are squares from the level's\n"
    "      corner, CLASS a monstats row (or its Id where the tables were compiled\n"
    "      from text), TYPE 0 player or 1 monster:\n"
    "      level L                          level L rooms R (every room active, empty)\n"
    "      entry                            entry X Y\n"
    "      player X Y                       unit 0 ID\n"
    "      spawn CLASS X Y [mode M]         monster ID | none\n"
    "      show ID        monster ID class C mode M x X y Y life L max M level V exp E\n"
    "                     tohit T dam A B res DM MA FI LI CO PO regen G\n"
    "                     comp C0,...,C15 skills S:L,... (- for none)\n"
    "      request ID MODE [on TYPE TID | at X Y]   started M | refused M\n"
    "      frames N       F ID mode M for each change of a monster's mode, then frame F\n"
    "      remove ID, class ID C            ok | refused\n"
    "      stat TYPE ID STAT [VALUE]        ok | stat STAT V (the base value as stored,\n"
    "                                       life x 256)\n"
    "      scaling N                        players N life B exp E damage D\n"
    "      a bad line answers \"error: WHY\" and changes nothing\n";

namespace {

constexpr u32 kMaxFrames = 100000;
constexpr i32 kEntrySize = 2;
constexpr i32 kStatLife = 6, kStatMaxLife = 7, kStatLevel = 12, kStatExp = 13, kStatToHit = 19;
constexpr i32 kStatMinDamage = 21, kStatMaxDamage = 22, kStatRegen = 74;
constexpr i32 kResists[6] = {36, 37, 39, 41, 43, 45};
constexpr i32 kStateNoGetHit = 54;

bool Num(const std::string& t, i64 low, i64 high, i64* out) { return ScriptNumber(t, low, high, out); }

// A monstats row by its number or its Id; -1 for none.
i32 ClassOf(const std::string& word) {
  i64 v = 0;
  if (Num(word, 0, 0xFFFF, &v)) return DataTablesGetMonStatsRecord(static_cast<i32>(v)) ? static_cast<i32>(v) : -1;
  if (!sgptDataTables || !sgptDataTables->pMonStatsIndex) return -1;
  const i32 row = ExcelIndexGetIndexFromStr(sgptDataTables->pMonStatsIndex, word.c_str(), 0);
  return row >= 0 && DataTablesGetMonStatsRecord(row) ? row : -1;
}

i32 Base(Unit* u, i32 stat) { return StatsGetUnitBaseStat(u, stat, 0); }

}  // namespace

MonsterSession::MonsterSession(const MonsterOptions& o)
    : m_world(DamageOptions{o.seed, o.difficulty, o.expansion}) {
  if (o.players > 0) PlayerSetPlayerCount(o.players);
}

MonsterSession::~MonsterSession() { PlayerSetPlayerCount(0); }

bool MonsterSession::Square(const std::string& xs, const std::string& ys, i32* x, i32* y, GameRoom** room,
                            std::string* why) {
  i64 v[2] = {};
  if (!m_level) return *why = "no level yet (level L first)", false;
  if (!Num(xs, 0, 0xFFFF, &v[0]) || !Num(ys, 0, 0xFFFF, &v[1])) return *why = "X Y are squares 0-65535", false;
  *x = m_cornerX + static_cast<i32>(v[0]);
  *y = m_cornerY + static_cast<i32>(v[1]);
  *room = DungeonFindRoomInAct(m_world.Game()->apActs[0], *x, *y);
  if (!*room || DungeonGetLevelId(*room) != m_level) return *why = "no room of the level holds the square", false;
  return true;
}

Unit* MonsterSession::Monster(const std::string& id, std::string* why) {
  i64 v = 0;
  Unit* u = Num(id, 0, 0xFFFFFFFFll, &v) ? SUnitFindUnit(m_world.Game(), UNIT_MONSTER, static_cast<u32>(v)) : nullptr;
  if (!u) *why = "no monster " + id;
  return u;
}

std::string MonsterSession::Show(Unit* m) {
  auto* d = static_cast<MonsterData*>(m->uTypeData);
  std::ostringstream o;
  o << "monster " << m->dwUnitId << " class " << m->dwClassId << " mode " << m->dwMode << " x "
    << UnitGetX(m) - m_cornerX << " y " << UnitGetY(m) - m_cornerY << " life " << (Base(m, kStatLife) >> 8) << " max "
    << (Base(m, kStatMaxLife) >> 8) << " level " << Base(m, kStatLevel) << " exp " << Base(m, kStatExp) << " tohit "
    << StatsGetUnitStat(m, kStatToHit, 0) << " dam " << StatsGetUnitStat(m, kStatMinDamage, 0) << " "
    << StatsGetUnitStat(m, kStatMaxDamage, 0) << " res";
  for (i32 r : kResists) o << " " << Base(m, r);
  o << " regen " << Base(m, kStatRegen) << " comp ";
  for (i32 c = 0; c < NUM_COMPONENTS; ++c) o << (c ? "," : "") << static_cast<u32>(d ? d->anComponents[c] : 0);
  std::string skills;
  for (i32 s = 0; m->pSkills && sgptDataTables && s < sgptDataTables->nNumSkills; ++s)
    if (Skill* k = SkillsGetUnitSkill(m, s))
      skills += (skills.empty() ? "" : ",") + std::to_string(s) + ":" + std::to_string(SkillsGetLevel(m, k, 0));
  o << " skills " << (skills.empty() ? "-" : skills);
  return o.str();
}

void MonsterSession::Frames(u32 n, std::vector<std::string>* out) {
  KGAMEDATA* game = m_world.Game();
  for (u32 i = 0; i < n; ++i) {
    m_world.Frames(1);
    Unit** table = SUnitGetTable(game, UNIT_MONSTER);
    for (u32 b = 0; b < GAME_UNIT_BUCKETS; ++b)
      for (Unit* u = table[b]; u; u = u->pHashNext) {
        auto it = m_modes.find(u->dwUnitId);
        if (it != m_modes.end() && it->second == u->dwMode) continue;
        m_modes[u->dwUnitId] = u->dwMode;
        out->push_back(std::to_string(game->nFrame) + " " + std::to_string(u->dwUnitId) + " mode " +
                       std::to_string(u->dwMode));
      }
  }
  out->push_back("frame " + std::to_string(game->nFrame));
}

std::vector<std::string> MonsterSession::Run(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> t;
  for (std::string w; in >> w;) t.push_back(w);
  if (t.empty()) return {};
  KGAMEDATA* game = m_world.Game();
  std::string why;
  i64 v[4] = {};
  auto fail = [&](const std::string& w) { return std::vector<std::string>{"error: " + t[0] + ": " + w}; };
  const std::string& c = t[0];
  if (c == "level") {
    if (t.size() != 2 || !Num(t[1], 1, 0xFFFF, &v[0])) return fail("takes L");
    i32 x = 0, y = 0;
    const i32 rooms = m_world.Units().BuildLevel(static_cast<i32>(v[0]), &x, &y);
    if (rooms <= 0) return fail("no level " + t[1] + " with rooms in the town's act");
    m_level = static_cast<i32>(v[0]);
    m_cornerX = x;
    m_cornerY = y;
    return {"level " + t[1] + " rooms " + std::to_string(rooms)};
  }
  if (c == "entry") {
    if (t.size() != 1) return fail("takes nothing");
    if (!m_level) return fail("no level yet (level L first)");
    i32 x = 0, y = 0;
    if (!DungeonFindLevelEntryPosition(game->apActs[0], m_level, 0, &x, &y, kEntrySize))
      return fail("the level has no free entry square");
    return {"entry " + std::to_string(x - m_cornerX) + " " + std::to_string(y - m_cornerY)};
  }
  if (c == "player") {
    if (t.size() != 3) return fail("takes X Y");
    i32 x = 0, y = 0;
    GameRoom* room = nullptr;
    if (!Square(t[1], t[2], &x, &y, &room, &why)) return fail(why);
    Unit* p = m_world.NewPlayerAt("P" + std::to_string(m_players), 0, x, y, room, &why);
    if (!p) return fail(why);
    ++m_players;
    return {"unit 0 " + std::to_string(p->dwUnitId)};
  }
  if (c == "spawn") {
    if (t.size() != 4 && !(t.size() == 6 && t[4] == "mode")) return fail("takes CLASS X Y [mode M]");
    const i32 cls = ClassOf(t[1]);
    if (cls < 0) return fail("no monster class " + t[1]);
    if (t.size() == 6 && !Num(t[5], 0, 0xFFFF, &v[0])) return fail("a mode is a number up to 65535");
    i32 x = 0, y = 0;
    GameRoom* room = nullptr;
    if (!Square(t[2], t[3], &x, &y, &room, &why)) return fail(why);
    const u32 mode = t.size() == 6 ? static_cast<u32>(v[0]) : 1u;
    Unit* m = SUnitCreate(game, UNIT_MONSTER, cls, x, y, room, SUNIT_CREATE_PLACE, mode, 0);
    if (!m) return {"none"};
    m_modes[m->dwUnitId] = m->dwMode;
    return {"monster " + std::to_string(m->dwUnitId)};
  }
  if (c == "show") {
    if (t.size() != 2) return fail("takes ID");
    Unit* m = Monster(t[1], &why);
    return m ? std::vector<std::string>{Show(m)} : fail(why);
  }
  if (c == "request") {
    const bool on = t.size() == 6 && t[3] == "on", at = t.size() == 6 && t[3] == "at";
    if (t.size() != 3 && !on && !at) return fail("takes ID MODE [on TYPE TID | at X Y]");
    Unit* m = Monster(t[1], &why);
    if (!m) return fail(why);
    if (!Num(t[2], 0, 15, &v[0])) return fail("a mode is 0-15");
    Unit* target = nullptr;
    i32 x = UnitGetX(m), y = UnitGetY(m);
    if (on) {
      if (!Num(t[4], 0, 5, &v[1]) || !Num(t[5], 0, 0xFFFFFFFFll, &v[2])) return fail("on takes TYPE 0-5 and an id");
      target = SUnitFindUnit(game, static_cast<u32>(v[1]), static_cast<u32>(v[2]));
      if (!target) return fail("no unit " + t[4] + " " + t[5]);
    } else if (at) {
      GameRoom* room = nullptr;
      if (!Square(t[4], t[5], &x, &y, &room, &why)) return fail(why);
    }
    // The mode setter takes no monster in state 54 (its callers clear it).
    if (UnitHasState(m, kStateNoGetHit)) return fail("the monster is in state 54");
    MonsterModeRequest r;
    MonsterModeFillRequest(&r, static_cast<u32>(v[0]), m, target, x, y);
    const i32 started = MonsterModeSet(game, &r);
    m_modes[m->dwUnitId] = m->dwMode;
    return {std::string(started ? "started " : "refused ") + std::to_string(m->dwMode)};
  }
  if (c == "frames") {
    if (t.size() != 2 || !Num(t[1], 0, kMaxFrames, &v[0])) return fail("takes N (up to 100000)");
    std::vector<std::string> out;
    Frames(static_cast<u32>(v[0]), &out);
    return out;
  }
  if (c == "remove") {
    if (t.size() != 2) return fail("takes ID");
    if (!Num(t[1], 0, 0xFFFFFFFFll, &v[0])) return fail("an id is a number");
    Unit* m = SUnitFindUnit(game, UNIT_MONSTER, static_cast<u32>(v[0]));
    if (!m) return {"refused"};
    m_modes.erase(m->dwUnitId);
    SUnitRemove(game, m);
    return {"ok"};
  }
  if (c == "class") {
    if (t.size() != 3) return fail("takes ID C");
    Unit* m = Monster(t[1], &why);
    if (!m) return fail(why);
    const i32 cls = ClassOf(t[2]);
    if (cls < 0 && !Num(t[2], 0, 0xFFFF, &v[0])) return fail("no monster class " + t[2]);
    const i32 done = MonsterChangeClass(game, m, cls < 0 ? static_cast<i32>(v[0]) : cls, m->dwMode);
    m_modes[m->dwUnitId] = m->dwMode;
    return {done ? "ok" : "refused"};
  }
  if (c == "stat") {
    if ((t.size() != 4 && t.size() != 5) || !Num(t[1], 0, 1, &v[0]) || !Num(t[2], 0, 0xFFFFFFFFll, &v[1]) ||
        !Num(t[3], 0, 0xFFFF, &v[2]) || (t.size() == 5 && !Num(t[4], INT32_MIN, INT32_MAX, &v[3])))
      return fail("takes TYPE (0 or 1) ID STAT [VALUE]");
    Unit* u = SUnitFindUnit(game, static_cast<u32>(v[0]), static_cast<u32>(v[1]));
    if (!u) return fail("no unit " + t[1] + " " + t[2]);
    const i32 stat = static_cast<i32>(v[2]);
    if (!DataTablesGetItemStatCostRecord(stat)) return fail("no stat " + t[3]);
    if (t.size() == 4) return {"stat " + t[3] + " " + std::to_string(Base(u, stat))};
    StatsSetUnitStat(u, stat, static_cast<i32>(v[3]), 0);
    return {"ok"};
  }
  if (c == "scaling") {
    if (t.size() != 2 || !Num(t[1], 1, 255, &v[0])) return fail("takes N of 1-255");
    const i32 n = static_cast<i32>(v[0]);
    i32 life = 0, exp = 0;
    MonsterBonusForPlayers(n, &life, &exp);
    return {"players " + t[1] + " life " + std::to_string(life) + " exp " + std::to_string(exp) + " damage " +
            std::to_string(MonsterDamageBonusForPlayers(n))};
  }
  return fail("unknown command");
}

}  // namespace vqsrv
