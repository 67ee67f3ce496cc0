/*
 * Runs skill, missile, event and client-message commands against one game world, one text line at
 * a time, and answers each line with text. Run splits the line into words, offers them to the
 * world's own unit commands, and then tries the commands here, with the longer ones in Use, Timed,
 * Radius and Frames. Watchers registered by the constructor carry results back: a skill use lands
 * in m_lastUse, while skill steps, missile hits and spawns are appended to m_log as long as Frames
 * has m_logging set. Lines share the one game, so each works on the state that earlier lines left.
 */
#include "SkillScript.h"

#include "SrvScript.h"

#include <algorithm>
#include <sstream>

#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/MISSILES/MissSpawn.h"
#include "VqGame/MISSILES/Missiles.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/SKILLS/MissileData.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/PLAYER/PlrLevel.h"
#include "VqGame/PLAYER/PlrModes.h"
#include "VqGame/SKILLS/SkillTables.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitEvent.h"
#include "VqGame/GAME/Targets.h"
#include "VqGame/PLAYER/PlrMsg.h"

namespace vqsrv {

// The counts on the tables line are literal text, while the command prints the SKILLS_*_ROWS
// constants, so this text does not follow a change in table size.
const char kSkillUsage[] =
    "  DATADIR skills [--seed S] [--difficulty D]\n"
    "      one game's skill uses on standard input (test clock, seed 1234): the\n"
    "      damage command's new, stat, state, mode, frames and show, and\n"
    "      skill NAME ID LEVEL [item CHARGES]     ok (granted by a new item)\n"
    "      hand NAME left|right ID                ok\n"
    "      use NAME ID [at X Y | on NAME2]        use R mode M mana A\n"
    "      start NAME ID LEVEL [free]             start R\n"
    "      do NAME ID LEVEL [finish F] [owned O] [from I]   do R mana A\n"
    "      aura NAME ID                           ok\n"
    "      events NAME        event TYPE FRAME A1 A2 per timed event, then end\n"
    "      frames N           F do NAME ID L R per do step, F mode NAME M per\n"
    "                         mode change, F hit ID TYPE UID r R per missile hit,\n"
    "                         F missile ID x X y Y left L per missile, F end ID per\n"
    "                         missile gone, F spawn ID row R from ID per missile a\n"
    "                         missile function makes, then frame F\n"
    "      tables                                 st 91 do 191 event 50\n"
    "      fire NAME ROW [at X Y] [aim X Y | offset DX DY | on NAME2] [vel V] [level L] [range R]\n"
    "                         missile ID row R x X y Y aim X Y vel V frames F | refused\n"
    "      nova NAME ROW      missiles N, then offset DX DY per missile\n"
    "      spread NAME ROW COUNT                  the same\n"
    "      timed NAME STATE SKILL LEVEL FRAMES [stat S V] [from NAME2]\n"
    "                         a timed state with its stat list: list EXPIRY | refused\n"
    "      radius NAME R [filter F]               units ID,... in visit order (- for none)\n"
    "      next NAME R LAST   the next unit by id after LAST: next ID count N (ID 0: none)\n"
    "      portal NAME LEVEL [class C]            a portal at NAME toward the level (class 0):\n"
    "                         portal ID ID2 | refused EVENT (0: none)\n"
    "      itemstat NAME STAT LAYER VALUE        the stat set and its event hooks: hooks N\n"
    "      trigger KIND NAME OTHER                NAME's hooks of the kind (OTHER - for none): trigger R\n"
    "      lists              list N ID,... per target list in use (lists none)\n"
    "      msg NAME HEX       a message from NAME's client through the dispatcher: result R,\n"
    "                         then s2c HEX per message to that client\n"
    "      gain NAME L        the experience of level L: level L life A/M mana A/M points S K\n"
    "      reset NAME         the attribute points given back: ok\n"
    "      a bad line answers \"error: WHY\" and changes nothing\n";

namespace {

// Bounds skill levels and also the character level that gain accepts.
constexpr i64 kMaxLevel = 255;
// The item made with this class serves only to carry a charged skill for "skill ... item".
constexpr i32 kChargeItemClass = 0;
constexpr i32 kStatChargedSkill = 204;
// The log of a whole frames line is held in memory until it is answered, so this also limits its
// size. The error text in Run repeats the number by hand.
constexpr u32 kMaxFrames = 100000;

// Callers choose low and high so that the value fits i32 or u32, because they narrow it with a
// plain cast afterwards.
bool Num(const std::string& t, i64 low, i64 high, i64* out) { return ScriptNumber(t, low, high, out); }
i32 Mana(Unit* u) { return StatsGetUnitStat(u, 8, 0); }

// A missile without a path still gets a full line, with 0 for its aim and velocity.
std::string MissileLine(Unit* m) {
  auto* path = static_cast<UnitPath*>(m->hPath);
  std::ostringstream o;
  o << "missile " << m->dwUnitId << " row " << m->dwClassId << " x " << UnitGetX(m) << " y " << UnitGetY(m) << " aim "
    << (path ? PathGetTargetX(path) : 0) << " " << (path ? PathGetTargetY(path) : 0) << " vel "
    << (path ? PathGetVelocity(path) : 0) << " frames " << MissileGetCurrentFrame(m);
  return o.str();
}

// Collects from each hash bucket and then sorts by unit id. Offsets and LogMissiles search these
// results with binary_search, so the order is a requirement as well as what keeps the output
// independent of the bucket layout.
std::vector<Unit*> AllMissiles(KGAMEDATA* game) {
  std::vector<Unit*> all;
  Unit** table = SUnitGetTable(game, UNIT_MISSILE);
  for (u32 b = 0; b < GAME_UNIT_BUCKETS; ++b)
    for (Unit* u = table[b]; u; u = SUnitGetNextInHash(u)) all.push_back(u);
  std::sort(all.begin(), all.end(), [](Unit* a, Unit* b) { return a->dwUnitId < b->dwUnitId; });
  return all;
}

// The missiles not among those before, each as its aim offset from the unit.
std::string Offsets(KGAMEDATA* game, Unit* from, const std::vector<Unit*>& before) {
  // The list in before must come from AllMissiles, taken just before the firing call: it has to be
  // sorted by id, and the search reads the ids through its pointers. With the unit at 100,100 and
  // a new missile aimed at 110,95 the line is "offset 10 -5".
  std::string lines;
  i32 n = 0;
  for (Unit* u : AllMissiles(game)) {
    auto* path = static_cast<UnitPath*>(u->hPath);
    // A missile without a path has no aim to report, so it is neither listed nor counted.
    if (!path || std::binary_search(before.begin(), before.end(), u,
                                    [](Unit* a, Unit* b) { return a->dwUnitId < b->dwUnitId; }))
      continue;
    lines += "\noffset " + std::to_string(PathGetTargetX(path) - UnitGetX(from)) + " " +
             std::to_string(PathGetTargetY(path) - UnitGetY(from));
    ++n;
  }
  return "missiles " + std::to_string(n) + lines;
}

}  // namespace

// The setters receive pointers to member structs that hold this, so the session must stay at its
// address while registered. Each setter takes one watcher and the destructor clears it
// unconditionally, so keep one session alive at a time.
SkillSession::SkillSession(const DamageOptions& options) : m_world(options) {
  m_watcher = {&SkillSession::OnUse, &SkillSession::OnDo, this};
  SkillsSetWatcher(&m_watcher);
  m_missileWatcher = {&SkillSession::OnMissileHit, nullptr, this};
  MissileSrvSetWatcher(&m_missileWatcher);
  m_spawnWatcher = {&SkillSession::OnSpawn, this};
  MissSrvSetSpawnWatcher(&m_spawnWatcher);
}

// The body runs before the members are destroyed, so the callbacks are detached before m_world
// goes away.
SkillSession::~SkillSession() {
  SkillsSetWatcher(nullptr);
  MissileSrvSetWatcher(nullptr);
  MissSrvSetSpawnWatcher(nullptr);
}

// A missile made without a source unit is logged as coming from 0.
void SkillSession::OnSpawn(void* context, Unit* source, Unit* made) {
  auto* self = static_cast<SkillSession*>(context);
  if (!self->m_logging || !made) return;
  self->m_log += std::to_string(self->m_world.Game()->nFrame) + " spawn " + std::to_string(made->dwUnitId) + " row " +
                 std::to_string(made->dwClassId) + " from " + std::to_string(source ? source->dwUnitId : 0) + "\n";
}

// Hits are kept only while Frames is running; those caused directly by another command leave no
// line.
void SkillSession::OnMissileHit(void* context, Unit* missile, Unit* unit, i32 result) {
  auto* self = static_cast<SkillSession*>(context);
  if (!self->m_logging) return;
  self->m_log += std::to_string(self->m_world.Game()->nFrame) + " hit " + std::to_string(missile->dwUnitId) + " " +
                 std::to_string(unit->eType) + " " + std::to_string(unit->dwUnitId) + " r " + std::to_string(result) +
                 "\n";
}

// Writes a line for each missile that exists now, then an end line for each id of the previous
// pass that is gone, and stores the present ids for the next pass. With alive 5,7 and missiles 7,9
// now, it logs 7 and 9, then "end 5", and leaves 7,9. A missile made and removed within one frame
// appears in neither group.
void SkillSession::LogMissiles(std::vector<u32>* alive) {
  const std::string f = std::to_string(m_world.Game()->nFrame);
  std::vector<u32> now;
  for (Unit* m : AllMissiles(m_world.Game())) {
    now.push_back(m->dwUnitId);
    m_log += f + " missile " + std::to_string(m->dwUnitId) + " x " + std::to_string(UnitGetX(m)) + " y " +
             std::to_string(UnitGetY(m)) + " left " + std::to_string(MissileGetCurrentFrame(m)) + "\n";
  }
  // The search relies on now having been filled in id order by AllMissiles.
  for (u32 id : *alive)
    if (!std::binary_search(now.begin(), now.end(), id)) m_log += f + " end " + std::to_string(id) + "\n";
  *alive = std::move(now);
}

// Not tied to m_logging, because Use reads the value right after its own request, outside Frames.
void SkillSession::OnUse(void* context, Unit*, i32, i32 result) { static_cast<SkillSession*>(context)->m_lastUse = result; }

// Steps by units that have no script name are dropped, since the line identifies the unit by name.
void SkillSession::OnDo(void* context, Unit* unit, i32 skillId, i32 level, i32 result) {
  auto* self = static_cast<SkillSession*>(context);
  if (!self->m_logging) return;
  const std::string name = self->NameOf(unit);
  if (name.empty()) return;
  std::ostringstream o;
  o << self->m_world.Game()->nFrame << " do " << name << " " << skillId << " " << level << " " << result << "\n";
  self->m_log += o.str();
}

// Finds the name by comparing the unit pointer with what each known name resolves to; an empty
// string means the script never named this unit.
std::string SkillSession::NameOf(Unit* unit) const {
  for (const std::string& n : m_world.Names())
    if (m_world.Find(n) == unit) return n;
  return "";
}

// Steps the world one frame at a time so that changes can be compared after each. Within a frame
// the watcher lines come first, in the order the callbacks fire, followed by missile and end lines
// and then mode changes. With n of 0 the answer is just the closing frame line.
std::string SkillSession::Frames(u32 n) {
  KGAMEDATA* game = m_world.Game();
  const std::vector<std::string> names = m_world.Names();
  std::map<std::string, u32> modes;
  // Records the modes before the first step, so that only later changes are reported.
  for (const std::string& name : names)
    if (Unit* u = m_world.Find(name)) modes[name] = u->dwMode;
  m_log.clear();
  m_logging = true;
  std::vector<u32> alive;
  // Missiles already in flight are counted as alive from the start; otherwise one that vanished in
  // the first frame would get no end line.
  for (Unit* m : AllMissiles(game)) alive.push_back(m->dwUnitId);
  for (u32 i = 0; i < n; ++i) {
    m_world.Frames(1);
    LogMissiles(&alive);
    for (const std::string& name : names) {
      Unit* u = m_world.Find(name);
      // Modes are compared once per frame, so a unit that passes through several modes in one
      // frame shows only the last, and one that returns to its earlier mode shows nothing.
      if (!u || modes[name] == u->dwMode) continue;
      modes[name] = u->dwMode;
      m_log += std::to_string(game->nFrame) + " mode " + name + " " + std::to_string(u->dwMode) + "\n";
    }
  }
  // Stops the watchers from writing, so commands between two frames lines add nothing to the log.
  m_logging = false;
  std::string out = m_log + "frame " + std::to_string(game->nFrame);
  m_log.clear();
  return out;
}

// Validates the words, the units and the skill before it touches the game, then requests the skill
// through the player or the monster route. The result is not a return value of either route: it
// arrives through OnUse.
std::string SkillSession::Use(const std::vector<std::string>& t) {
  KGAMEDATA* game = m_world.Game();
  i64 id = 0, x = 0, y = 0;
  Unit* u = t.size() >= 3 ? m_world.Find(t[1]) : nullptr;
  Unit* target = nullptr;
  // The word count is part of the match: "use A 5 at 10 20" is six words and "use A 5 on B" is
  // five.
  const bool at = t.size() == 6 && t[3] == "at", on = t.size() == 5 && t[3] == "on";
  if ((t.size() != 3 && !at && !on) || !Num(t[2], 0, 0xFFFF, &id) ||
      (at && (!Num(t[4], 0, INT32_MAX, &x) || !Num(t[5], 0, INT32_MAX, &y))))
    return "error: use: takes NAME ID [at X Y | on NAME2]";
  if (!u) return "error: use: no unit " + t[1];
  if (on && !(target = m_world.Find(t[4]))) return "error: use: no unit " + t[4];
  if (u->eType != UNIT_PLAYER && u->eType != UNIT_MONSTER) return "error: use: only players and monsters use skills";
  Skill* skill = u->pSkills ? SkillsGetUnitSkill(u, static_cast<i32>(id)) : nullptr;
  // A charged skill is no answer of the own-first lookup: the first record.
  for (Skill* s = u->pSkills ? SkillsGetFirstSkill(u->pSkills) : nullptr; s && !skill; s = s->pNextSkill)
    if (SkillsGetSkillId(s) == static_cast<i32>(id)) skill = s;
  if (!skill) return "error: use: " + t[1] + " has no skill " + t[2];
  const i32 mode = SkillsGetSkillMode(u, skill);
  // Cleared first, so a request that never reaches OnUse answers 0 and not the result of an
  // earlier line.
  m_lastUse = 0;
  if (u->eType == UNIT_PLAYER) {
    // As a client's request is refused: a skill without a player mode (0,
    // death) is not used.
    if (mode == 0) return "use 0 mode " + std::to_string(u->dwMode) + " mana " + std::to_string(Mana(u));
    // A target is passed on by type and id. Without one the coordinates are used, which stay 0,0
    // when no "at" was given.
    if (target)
      StartModeID(game, u, static_cast<i32>(id), static_cast<u32>(mode), target->eType, target->dwUnitId, 0);
    else
      StartModeXY(game, u, static_cast<i32>(id), static_cast<u32>(mode), static_cast<i32>(x), static_cast<i32>(y), 0);
  } else {
    // Checked before the request is filled, so a mode outside this range never reaches
    // MonsterModeSet.
    if (mode < 0 || mode > 15) return "error: use: the skill's monster mode is not 0-15";
    MonsterModeRequest r{};
    MonsterModeFillRequest(&r, static_cast<u32>(mode), u, target, static_cast<i32>(x), static_cast<i32>(y));
    // The request is filled without the skill, so the skill is set on the unit itself, and this
    // has to happen before the mode is set.
    UnitSetUsedSkill(u, skill);
    MonsterModeSet(game, &r, 0);
  }
  // Mode and mana are read after the request, so they show its effect.
  return "use " + std::to_string(m_lastUse) + " mode " + std::to_string(u->dwMode) + " mana " + std::to_string(Mana(u));
}

// Values are gathered in word order, state, skill, level, frames, but the parameter struct takes
// them in another order. For "timed A 10 52 3 250" v is 10,52,3,250, and the struct gets skill 52,
// level 3, frames 250 and, after the stat pair, state 10. Without options the source is null and
// the stat is -1.
std::string SkillSession::Timed(const std::vector<std::string>& t) {
  const char* usage = "error: timed: takes NAME STATE SKILL LEVEL FRAMES [stat S V] [from NAME2]";
  i64 v[4] = {}, stat = -1, value = 0;
  if (t.size() < 6 || !Num(t[2], 0, 0xFFFF, &v[0]) || !Num(t[3], 0, 0xFFFF, &v[1]) || !Num(t[4], 0, kMaxLevel, &v[2]) ||
      !Num(t[5], 0, INT32_MAX, &v[3]))
    return usage;
  Unit* source = nullptr;
  // Options may come in either order, and a repeated one overrides the earlier. Each branch
  // advances past its own values, three words for stat and two for from; a stat with a missing or
  // bad number falls through to the usage error.
  for (std::size_t i = 6; i < t.size();) {
    if (t[i] == "stat" && i + 2 < t.size() && Num(t[i + 1], 0, 0xFFFF, &stat) && Num(t[i + 2], INT32_MIN, INT32_MAX, &value)) {
      // Refuses a stat that has no record before anything is changed on the unit.
      if (!DataTablesGetItemStatCostRecord(static_cast<i32>(stat))) return "error: timed: no stat " + t[i + 1];
      i += 3;
    } else if (t[i] == "from" && i + 1 < t.size()) {
      if (!(source = m_world.Find(t[i + 1]))) return "error: timed: no unit " + t[i + 1];
      i += 2;
    } else {
      return usage;
    }
  }
  Unit* u = m_world.Find(t[1]);
  if (!u) return "error: timed: no unit " + t[1];
  // The initializer is positional, so it depends on the field order of TimedStateParams.
  TimedStateParams p{source, u, static_cast<i32>(v[1]), static_cast<i32>(v[2]), static_cast<i32>(v[3]),
                     static_cast<i32>(stat), static_cast<i32>(value), static_cast<i32>(v[0]), nullptr};
  StatList* list = SkillsSetUnitStateStats(&p);
  return list ? "list " + std::to_string(StatsListGetExpireFrame(list)) : "refused";
}

// Serves both radius and next, which share the unit and the radius but differ in their last words.
// The filter applies to radius alone and stays 0 when it is not given.
std::string SkillSession::Radius(const std::vector<std::string>& t) {
  KGAMEDATA* game = m_world.Game();
  const std::string& c = t[0];
  i64 radius = 0, last = 0, filter = 0;
  const bool next = c == "next";
  const bool shape = next ? t.size() == 4 && Num(t[3], 0, UINT32_MAX, &last)
                          : t.size() == 3 || (t.size() == 5 && t[3] == "filter" && Num(t[4], 0, UINT32_MAX, &filter));
  if (!shape || !Num(t[2], 0, 0xFFFF, &radius))
    return next ? "error: next: takes NAME R LAST" : "error: radius: takes NAME R [filter F]";
  Unit* u = m_world.Find(t[1]);
  if (!u) return "error: " + c + ": no unit " + t[1];
  if (next) {
    i32 count = 0;
    Unit* n = SkillsFindNextUnitById(game, u, 0, 0, static_cast<i32>(radius), 0, static_cast<u32>(last), &count);
    return "next " + std::to_string(n ? n->dwUnitId : 0) + " count " + std::to_string(count);
  }
  std::string ids;
  // The lambda captures nothing; ids reaches it as pArgument of the context. Ids are appended as
  // units are visited and not sorted, so visiting 3 and then 1 gives "units 3,1".
  SkillsForEachUnitInRadius(
      game, u, 0, 0, static_cast<i32>(radius), static_cast<u32>(filter),
      [](SkillsRadiusContext* context, Unit* unit) {
        auto* out = static_cast<std::string*>(context->pArgument);
        *out += (out->empty() ? "" : ",") + std::to_string(unit->dwUnitId);
        return 1;
      },
      &ids, 0);
  return "units " + (ids.empty() ? std::string("-") : ids);
}

// Splits on whitespace, so names cannot contain spaces. A blank line answers an empty string, and
// a refused one starts with "error: " and the command word.
std::string SkillSession::Run(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> t;
  for (std::string w; in >> w;) t.push_back(w);
  if (t.empty()) return "";
  KGAMEDATA* game = m_world.Game();
  const std::string& c = t[0];
  auto fail = [&](const std::string& why) { return "error: " + c + ": " + why; };
  // Handled before RunUnitLine, so the line gets the logging Frames of this class and is not
  // offered to the world's unit commands.
  if (c == "frames") {
    i64 n = 0;
    if (t.size() != 2 || !Num(t[1], 0, kMaxFrames, &n)) return fail("takes N (up to 100000)");
    return Frames(static_cast<u32>(n));
  }
  std::string out, why;
  // A true return means the world took the line; a filled why then turns its answer into an error.
  // False leaves the line to the commands below.
  if (m_world.RunUnitLine(t, &out, &why)) return why.empty() ? out : fail(why);
  // Unit, id and level are read here for the commands that use the NAME ID LEVEL shape. Nothing is
  // refused yet: each command checks the flags it needs, and those with other words ignore them.
  Unit* u = t.size() > 1 ? m_world.Find(t[1]) : nullptr;
  i64 id = 0, level = 0;
  // True only when the number also has a row in the skills table.
  const bool idOk = t.size() > 2 && Num(t[2], 0, 0xFFFF, &id) && DataTablesGetSkillsRecord(static_cast<i32>(id));
  const bool levelOk = t.size() > 3 && Num(t[3], 0, kMaxLevel, &level);
  // Puts the reason into why, so a caller must test it first and pass why to fail afterwards.
  // Commands that can work without a skill list check u alone.
  auto needUnit = [&]() -> bool {
    if (!u) why = t.size() > 1 ? "no unit " + t[1] : "takes NAME";
    else if (!u->pSkills) why = t[1] + " has no skills";
    return u && u->pSkills;
  };
  if (c == "tables") {
    if (t.size() != 1) return fail("takes nothing");
    return "st " + std::to_string(SKILLS_ST_ROWS) + " do " + std::to_string(SKILLS_DO_ROWS) + " event " +
           std::to_string(SKILLS_EVENT_ROWS);
  }
  if (c == "skill") {
    i64 charges = 0;
    const bool item = t.size() == 6 && t[4] == "item" && Num(t[5], 0, 255, &charges);
    // levelOk admits level 0, which start and do accept, so this command rules it out separately.
    if ((t.size() != 4 && !item) || !idOk || !levelOk || level < 1)
      return fail("takes NAME ID LEVEL [item CHARGES] (a skills row, level 1-255, charges 0-255)");
    if (!needUnit()) return fail(why);
    if (!item) {
      // Adds the skill only when the unit lacks it, so repeating the line with another level
      // changes the level and adds no second record.
      if (!SkillsGetUnitSkill(u, static_cast<i32>(id))) SkillsAddSkill(u, static_cast<i32>(id));
      SkillsSetLevel(u, static_cast<i32>(id), static_cast<i32>(level), 0, 0, 0);
      return "ok";
    }
    // The item has to exist first, because its unit id becomes the owner of the granted skill.
    Unit* granting = ItemsCreateBasic(u, kChargeItemClass, game, 0, 2, 1, 1, 1, 0, 0, 0);
    if (!granting) return fail("no item to carry the skill");
    // The layer packs the skill id above the low six bits of the level. The stat value holds the
    // same charge count in two bytes: 10 charges give (10 << 8) | 10 = 2570. The limit of 255 on
    // charges keeps the lower one from spilling into the upper.
    const i32 layer = (static_cast<i32>(id) << ITEM_SKILL_LEVEL_SHIFT) + static_cast<i32>(level & 63);
    StatsSetUnitStat(granting, kStatChargedSkill, static_cast<i32>((charges << 8) | charges), layer);
    SkillsAddItemSkill(u, static_cast<i32>(granting->dwUnitId), static_cast<i32>(id), static_cast<i32>(level),
                       static_cast<i32>(charges), 0);
    return "ok";
  }
  if (c == "hand") {
    if (t.size() != 4 || (t[2] != "left" && t[2] != "right") || !Num(t[3], 0, 0xFFFF, &id))
      return fail("takes NAME left|right ID");
    if (!needUnit()) return fail(why);
    // Unlike Use, this does not go on to scan the skill list, so a skill that the lookup does not
    // return, such as a charged one, is refused here.
    Skill* s = SkillsGetUnitSkill(u, static_cast<i32>(id));
    if (!s) return fail(t[1] + " has no skill " + t[3]);
    // The owner id comes from the record just found, so the hand refers to that record and not
    // merely to a skill number.
    if (t[2] == "left") SkillsSetLeftSkill(u, static_cast<i32>(id), SkillsGetOwnerId(s));
    else SkillsSetRightSkill(u, static_cast<i32>(id), SkillsGetOwnerId(s));
    return "ok";
  }
  if (c == "use") return Use(t);
  if (c == "start") {
    const bool free = t.size() == 5 && t[4] == "free";
    if ((t.size() != 4 && !free) || !idOk || !levelOk) return fail("takes NAME ID LEVEL [free] (a skills row)");
    if (!needUnit()) return fail(why);
    return "start " + std::to_string(SkillsStartSkill(game, u, static_cast<i32>(id), static_cast<i32>(level), free));
  }
  if (c == "do") {
    i64 opt[3] = {0, 0, 0};
    // Four fixed words plus pairs of option and value make a valid line even in length: "do A 5 1
    // finish 1" has six.
    if (t.size() < 4 || !idOk || !levelOk || t.size() % 2) return fail("takes NAME ID LEVEL [finish F] [owned O] [from I]");
    for (std::size_t i = 4; i + 1 < t.size(); i += 2) {
      // The index is the position in opt, and the call below passes the three in that same order.
      const i32 k = t[i] == "finish" ? 0 : t[i] == "owned" ? 1 : t[i] == "from" ? 2 : -1;
      if (k < 0 || !Num(t[i + 1], 0, 1, &opt[k])) return fail("takes NAME ID LEVEL [finish F] [owned O] [from I] (0 or 1)");
    }
    // Only the unit is required; a unit without a skill list may run the step too.
    if (!u) return fail(t.size() > 1 ? "no unit " + t[1] : "takes NAME");
    const i32 r = SkillsDoSkill(game, u, static_cast<i32>(id), static_cast<i32>(level), static_cast<i32>(opt[0]),
                                static_cast<i32>(opt[1]), static_cast<i32>(opt[2]));
    return "do " + std::to_string(r) + " mana " + std::to_string(Mana(u));
  }
  if (c == "aura") {
    if (t.size() != 3 || !idOk) return fail("takes NAME ID (a skills row)");
    if (!needUnit()) return fail(why);
    SkillsStartAura(game, u, static_cast<i32>(id));
    return "ok";
  }
  // Level and attribute points.
  if (c == "gain" || c == "reset") {
    i64 target = 0;
    // Both shapes demand at least two words, so t[1] exists in the message below even when no unit
    // was found.
    if (c == "gain" ? t.size() != 3 || !Num(t[2], 1, kMaxLevel, &target) : t.size() != 2)
      return fail(c == "gain" ? "takes NAME LEVEL (1-255)" : "takes NAME");
    if (!u || u->eType != UNIT_PLAYER) return fail(t[1] + " is no player");
    if (c == "reset") {
      PlrResetStatPoints(game, u);
      return "ok";
    }
    PlrGainToLevel(game, u, static_cast<i32>(target));
    auto stat = [&](i32 s) { return std::to_string(StatsGetUnitStat(u, s, 0)); };
    return "level " + stat(STATS_LEVEL) + " life " + stat(STATS_HITPOINTS) + "/" +
           std::to_string(StatsGetUnitMaxHitPoints(u)) + " mana " + stat(STATS_MANA) + "/" +
           std::to_string(StatsGetUnitMaxMana(u)) + " points " + stat(4) + " " + stat(5);
  }
  // Follows the unit's own chain of events. The arguments are printed as signed numbers, so
  // 0xFFFFFFFF shows as -1, and the closing "end" is there even when the unit has no events.
  if (c == "events") {
    if (t.size() != 2) return fail("takes NAME");
    if (!u) return fail("no unit " + t[1]);
    std::string lines;
    for (TimedEventRecord* e = u->pTimedEvents; e; e = e->pUnitNext)
      lines += "event " + std::to_string(e->nType) + " " + std::to_string(e->nFrame) + " " +
               std::to_string(static_cast<i32>(e->dwArg1)) + " " + std::to_string(static_cast<i32>(e->dwArg2)) + "\n";
    return lines + "end";
  }
  if (c == "timed") return Timed(t);
  if (c == "portal") {
    i64 level = 0, cls = 0;
    if ((t.size() != 3 && !(t.size() == 5 && t[3] == "class" && Num(t[4], 0, 0xFFFF, &cls))) ||
        !Num(t[2], 0, 0xFFFF, &level))
      return fail("takes NAME LEVEL [class C]");
    if (!u) return fail(t.size() > 1 ? "no unit " + t[1] : "takes NAME");
    // The room is an argument of the creation call, so a unit without one is turned away first.
    if (!UnitGetRoom(u)) return fail(t[1] + " stands in no room");
    // Cleared so that the number after "refused" belongs to this attempt; 0 then means that no
    // event was set.
    u->wPendingEvent = 0;
    Unit* portal = nullptr;
    if (!SkillsCreatePortalObject(game, u, UnitGetRoom(u), UnitGetX(u), UnitGetY(u), static_cast<i32>(level), &portal,
                                  static_cast<i32>(cls), 0))
      return "refused " + std::to_string(u->wPendingEvent);
    return "portal " + std::to_string(portal->dwUnitId) + " " + std::to_string(portal->dwOwnerId);
  }
  if (c == "radius" || c == "next") return Radius(t);
  // ---- hooks, target lists and client messages ----
  if (c == "itemstat") {
    i64 stat = 0, layer = 0, value = 0;
    if (t.size() != 5 || !Num(t[2], 0, 0x1FF, &stat) || !Num(t[3], 0, 0xFFFF, &layer) ||
        !Num(t[4], INT32_MIN, INT32_MAX, &value))
      return fail("takes NAME STAT LAYER VALUE");
    if (!u) return fail(t.size() > 1 ? "no unit " + t[1] : "takes NAME");
    // The stat is written first and then announced with stat and layer packed into one word: stat
    // 204 with layer 5 becomes 0xCC0005. The limit on the layer keeps it out of the stat's half.
    StatsSetUnitStat(u, static_cast<i32>(stat), static_cast<i32>(value), static_cast<i32>(layer));
    SUnitEventOnItemStat(game, u, static_cast<u32>(stat << 16 | layer), static_cast<i32>(value));
    i32 n = 0;
    // Counts all hooks on the unit, including those from earlier lines.
    for (EventHook* h = u->ptEventHooks; h; h = h->pNext) ++n;
    return "hooks " + std::to_string(n);
  }
  if (c == "trigger") {
    i64 kind = 0;
    if (t.size() != 4 || !Num(t[1], 0, 255, &kind)) return fail("takes KIND NAME OTHER");
    // The kind is the first argument here, so the unit is looked up from t[2] and the shared u is
    // not used.
    Unit* unit = m_world.Find(t[2]);
    Unit* other = t[3] == "-" ? nullptr : m_world.Find(t[3]);
    if (!unit || (!other && t[3] != "-")) return fail("no unit " + (unit ? t[3] : t[2]));
    // The hooks get a record marked as a rolled hit that landed, with the remaining fields zero,
    // so no damage amount is supplied.
    DamageRecord record{};
    record.wResultFlags = DMG_RESULT_HIT | DMG_RESULT_GETHIT;
    record.dwHitFlags = DMG_HIT_ROLLED;
    return "trigger " + std::to_string(SUnitEventTrigger(game, static_cast<i32>(kind), unit, other, &record));
  }
  if (c == "lists") {
    if (t.size() != 1) return fail("takes nothing");
    std::string lines;
    // Lists without nodes are left out, and a node without a unit prints as 0. When no list has a
    // node the answer is "lists none".
    for (i32 i = 0; i < TARGET_LISTS; ++i) {
      std::string ids;
      for (TargetListNode* n = TargetsGetList(game, i); n; n = n->pNext)
        ids += (ids.empty() ? "" : ",") + std::to_string(n->pUnit ? n->pUnit->dwUnitId : 0);
      if (!ids.empty()) lines += (lines.empty() ? "" : "\n") + ("list " + std::to_string(i) + " " + ids);
    }
    return lines.empty() ? "lists none" : lines;
  }
  if (c == "msg") {
    std::vector<u8> m;
    if (t.size() != 3 || !ScriptParseHex(t[2], 511, &m)) return fail("takes NAME HEX (whole bytes, at most 511)");
    if (!u || u->eType != UNIT_PLAYER) return fail(t.size() > 1 ? "no player " + t[1] : "takes NAME");
    ClientRecord* client = SUnitGetClient(u);
    // Takes what was already waiting for this client and drops it, so the lines after the result
    // come from this message alone.
    ScriptTakeSent(client);
    std::string lines = "result " + std::to_string(PlrMsgDispatch(game, u, m.data(), static_cast<i32>(m.size())));
    for (const std::string& l : ScriptTakeSent(client)) lines += "\n" + l;
    return lines;
  }
  // The three commands share the checks on row and owner. Nova and spread report the missiles that
  // are new since a list taken just before firing, while fire reports the single missile it made.
  if (c == "fire" || c == "nova" || c == "spread") {
    i64 row = 0;
    if (t.size() < 3 || !Num(t[2], 0, 0xFFFF, &row)) return fail("takes NAME ROW ...");
    if (!u) return fail(t.size() > 1 ? "no unit " + t[1] : "takes NAME");
    if (u->eType != UNIT_PLAYER && u->eType != UNIT_MONSTER) return fail("only players and monsters own missiles");
    const i32 missile = static_cast<i32>(row);
    if (c == "nova") {
      if (t.size() != 3) return fail("takes NAME ROW");
      const std::vector<Unit*> before = AllMissiles(game);
      SkillsFireNova(game, u, u, missile, 0, 1, 0);
      return Offsets(game, u, before);
    }
    // Starts from zeroed fields with the unit's own position as origin and level 1; the options of
    // fire then change fields and add flags.
    MissileCreateParams p{};
    p.dwFlags = MISSILE_CREATE_AT_POINT;
    p.hOwner = u;
    p.nMissile = missile;
    p.nX = UnitGetX(u);
    p.nY = UnitGetY(u);
    p.nSkillLevel = 1;
    if (c == "spread") {
      i64 count = 0;
      if (t.size() != 4 || !Num(t[3], 0, 1000, &count)) return fail("takes NAME ROW COUNT (0-1000)");
      p.dwFlags |= MISSILE_CREATE_TARGET_OFFSET;
      const std::vector<Unit*> before = AllMissiles(game);
      SkillsSpreadMissiles(game, static_cast<i32>(count), &p);
      return Offsets(game, u, before);
    }
    const char* usage = "takes NAME ROW [at X Y] [aim X Y | offset DX DY | on NAME2] [vel V] [level L] [range R]";
    // Words are applied from left to right, so a repeated "at" replaces the earlier one. An option
    // with two values advances three words and the others two, and a line that ends too early gets
    // the usage error.
    for (std::size_t i = 3; i < t.size();) {
      const std::string& w = t[i];
      i64 a = 0, b = 0;
      const bool two = w == "at" || w == "aim" || w == "offset";
      if (two) {
        if (i + 2 >= t.size() || !Num(t[i + 1], INT32_MIN, INT32_MAX, &a) || !Num(t[i + 2], INT32_MIN, INT32_MAX, &b))
          return fail(usage);
        if (w == "at") {
          p.nX = static_cast<i32>(a);
          p.nY = static_cast<i32>(b);
        } else {
          // Both options write the same two fields; the flag alone tells whether they hold a map
          // point or an offset.
          p.dwFlags |= w == "aim" ? MISSILE_CREATE_TARGET_POINT : MISSILE_CREATE_TARGET_OFFSET;
          p.nTargetX = static_cast<i32>(a);
          p.nTargetY = static_cast<i32>(b);
        }
        i += 3;
        continue;
      }
      if (i + 1 >= t.size()) return fail(usage);
      if (w == "on") {
        // Names the target by its unit and sets no flag, unlike the aim and offset options.
        if (!(p.hTarget = m_world.Find(t[i + 1]))) return fail("no unit " + t[i + 1]);
      } else if (w == "vel" && Num(t[i + 1], INT32_MIN, INT32_MAX, &a)) {
        // A velocity, like a range, is marked by a flag, so that a given 0 differs from none at
        // all. The level needs no flag because it already has a default.
        p.dwFlags |= MISSILE_CREATE_VELOCITY;
        p.nVelocity = static_cast<i32>(a);
      } else if (w == "level" && Num(t[i + 1], 0, kMaxLevel, &a)) {
        p.nSkillLevel = static_cast<i32>(a);
      } else if (w == "range" && Num(t[i + 1], INT32_MIN, INT32_MAX, &a)) {
        p.dwFlags |= MISSILE_CREATE_RANGE;
        p.nRange = static_cast<i32>(a);
      } else {
        return fail(usage);
      }
      i += 2;
    }
    Unit* m = MissilesCreateMissile(game, &p);
    return m ? MissileLine(m) : "refused";
  }
  // Reached only when RunUnitLine also declined the line.
  return fail("unknown command");
}

}  // namespace vqsrv
