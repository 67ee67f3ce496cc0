/*
 * Runs text commands on one game's monsters and returns the answer lines. Run splits a line into
 * words, offers them to RunDeathLine, RunAi and RunHire in that order, and matches the remaining
 * commands itself. Commands that name squares need a level built first, because Square adds that
 * level's corner to X and Y and checks the room found there. m_modes holds the mode last noted for
 * a monster id; commands that make or move a monster update it, so Frames reports just what
 * changed afterwards. The player count and the no-monsters switch are set without naming a game,
 * so the destructor puts both back to 0.
 */
#include "MonsterScript.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "Corbel/Src/ExcelIndex.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/SuperUniques.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/PresetMap.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/Ai/AiGeneral.h"
#include "VqGame/Ai/AiThinkBurrow.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/Host.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/MONSTER/MonsterMsg.h"
#include "VqGame/MONSTER/MonsterPopulate.h"
#include "VqGame/MONSTER/MonsterRegion.h"
#include "VqGame/MONSTER/MonsterSpawn.h"
#include "VqGame/MONSTER/MonsterSpecial.h"
#include "VqGame/MONSTER/MonsterUnique.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/UNIT/SUnit.h"

namespace vqsrv {

// Help text alone: the limits it quotes are enforced by the checks in Run and its helpers, so a
// changed limit has to be changed in both places.
const char kMonstersUsage[] =
    "  DATADIR monsters [--seed S] [--difficulty D] [--expansion] [--players N]\n"
    "                   [--nomonsters]\n"
    "      one game's monsters on standard input, one answer line each (test\n"
    "      clock, game seed 1234 unless given); X Y are squares from the level's\n"
    "      corner, CLASS a monstats row (or its Id where the tables were compiled\n"
    "      from text), TYPE 0 player or 1 monster:\n"
    "      level L                          level L rooms R (every room active, empty)\n"
    "      level L populate                 level L rooms R monsters M (every room\n"
    "                                       activated as the game does, populated)\n"
    "      region L       region L classes C:R,... den D umin A umax B rooms ACT POP\n"
    "                     total T living N killed K wanderers W turret M (-1 unset)\n"
    "      spawnat CLASS X Y RADIUS FLAGS   monster ID x X y Y | fits | none (the\n"
    "                                       spawn request; flag 0x1 only tests)\n"
    "      pack N X Y                       monster ID x X y Y | none (preset number N)\n"
    "      list           monster ID class C x X y Y mode M ai S for each by id, end\n"
    "      think ID       think ID target TYPE TID dist D inrange F (- - without a\n"
    "                     target) | skipped pre|search|post|rows\n"
    "      msg ID                           msg HEX (its mode's message to a client)\n"
    "      params ID      params ID N X:Y:ACTION,... (its AI's handed-over list)\n"
    "      entry                            entry X Y\n"
    "      player X Y                       unit 0 ID\n"
    "      spawn CLASS X Y [mode M]         monster ID | none\n"
    "      unique CLASS X Y [champion]      monster ID flags 0xF mods M,... minions N |\n"
    "                                       none (a unique with its pack)\n"
    "      superunique ROW X Y              the same for the super-unique row\n"
    "      champion ID MOD                  ok | refused (already one, or MOD unknown)\n"
    "      mods ID        mods ID flags 0xF seed S index U list M,... (- for none)\n"
    "      show ID        monster ID class C mode M x X y Y life L max M level V exp E\n"
    "                     tohit T dam A B res DM MA FI LI CO PO regen G\n"
    "                     comp C0,...,C15 skills S:L,... (- for none)\n"
    "      request ID MODE [on TYPE TID | at X Y]   started M | refused M\n"
    "      frames N       F ID mode M [on TYPE TID] for each change of a monster's\n"
    "                     mode (the unit a strike or skill aims at), F ID\n"
    "                     submerged|emerged when it dives or comes up, then frame F\n"
    "      remove ID, class ID C            ok | refused\n"
    "      stat TYPE ID STAT [VALUE]        ok | stat STAT V (the base value as stored,\n"
    "                                       life x 256)\n"
    "      scaling N                        players N life B exp E damage D\n"
    "      kill ID [by TYPE TID]            dying ID (mode 0 asked; the items its drop\n"
    "                                       left show as F drop ITEMID CODE in frames)\n"
    "      command ID C P1 P2 P3 P4         ok (pushed as its current AI command)\n"
    "      group ID       group ID owner TYPE OID flags 0xF followers N ID,... (- none)\n"
    "                     commands C:P1:P2:P3:P4,... from the current one\n"
    "      talk PLAYERID NPCID              started | nothing, then sent HEX for each\n"
    "                                       message to the player's client, and end\n"
    "      ai ID          ai ID state S row R search M think NAME values V1 V2 V3\n"
    "                     flags 0xF owner TYPE OID followers N commands C1,... (- none)\n"
    "      assign ID STATE                  ok | refused (an AI state 0-17)\n"
    "      hire PLAYERID ID HIRELING LEVEL  ok | refused (the monster becomes the\n"
    "                                       player's mercenary of the hireling id)\n"
    "      merclevel PLAYERID [LEVEL]       merc ID level L stats S:V,... (its level set,\n"
    "                                       one up without LEVEL; the values its\n"
    "                                       owner's client is sent)\n"
    "      pet PLAYERID CLASS               ok ID | refused (a pet of the class beside\n"
    "                                       the player, made as a summoning skill\n"
    "                                       makes one, thinking by its class's AI)\n"
    "      a bad line answers \"error: WHY\" and changes nothing\n";

namespace {

// Bounds one frames command; the usage text and the error answer spell the number out.
constexpr u32 kMaxFrames = 100000;
constexpr i32 kEntrySize = 2;
constexpr i32 kStatLife = 6, kStatMaxLife = 7, kStatLevel = 12, kStatExp = 13, kStatToHit = 19;
constexpr i32 kStatMinDamage = 21, kStatMaxDamage = 22, kStatRegen = 74;
// The order here is the order of the six numbers after "res" in a show line.
constexpr i32 kResists[6] = {36, 37, 39, 41, 43, 45};
// The same state number that makes assign refuse in RunAi; request checks it before setting a
// mode.
constexpr i32 kStateNoGetHit = 54;
constexpr u32 kRecordingClient = 100;  // above the world's players' 2-9

bool Num(const std::string& t, i64 low, i64 high, i64* out) { return ScriptNumber(t, low, high, out); }

// A monstats row by its number or its Id; -1 for none.
i32 ClassOf(const std::string& word) {
  i64 v = 0;
  // A word that parses as a number is final: when no such row exists the answer is -1, and the
  // word is not tried as an Id.
  if (Num(word, 0, 0xFFFF, &v)) return DataTablesGetMonStatsRecord(static_cast<i32>(v)) ? static_cast<i32>(v) : -1;
  // Ids can be looked up only where the tables carry an index; without one, classes have to be
  // given by number.
  if (!sgptDataTables || !sgptDataTables->pMonStatsIndex) return -1;
  // The row found by name is checked for a record too, so a caller that gets 0 or more can rely on
  // the row existing.
  const i32 row = ExcelIndexGetIndexFromStr(sgptDataTables->pMonStatsIndex, word.c_str(), 0);
  return row >= 0 && DataTablesGetMonStatsRecord(row) ? row : -1;
}

i32 Base(Unit* u, i32 stat) { return StatsGetUnitBaseStat(u, stat, 0); }

// Prints lower-case digits, unlike the flags of the ai command: 0xAB comes out as 0xab here.
std::string HexFlags(u32 v) {
  char b[16];
  std::snprintf(b, sizeof(b), "0x%x", v);
  return b;
}

// The modifier list as M,... (- for none).
std::string ModList(Unit* m) {
  // The list ends at its first zero or after MONSTER_MODIFIER_SLOTS entries, whichever comes
  // first: 5, 9, 0, 3 prints as "5,9". A null list prints as "-".
  const u8* l = MonsterGetUniqueModifiers(m);
  std::string out;
  for (u32 i = 0; l && i < MONSTER_MODIFIER_SLOTS && l[i]; ++i) out += (out.empty() ? "" : ",") + std::to_string(l[i]);
  return out.empty() ? "-" : out;
}

u32 TypeFlags(Unit* m) {
  const auto* d = static_cast<const MonsterData*>(m->uTypeData);
  // A monster without type data counts as having no flags.
  return d ? d->dwTypeFlags : 0;
}

// "monster ID flags 0xF mods M,... minions N" of a unique just made.
std::string UniqueLine(Unit* m) {
  u32 ids[64];
  const i32 followers = AiGeneralGetFollowers(m, ids, 64);
  return "monster " + std::to_string(m->dwUnitId) + " flags " + HexFlags(TypeFlags(m)) + " mods " + ModList(m) +
         " minions " + std::to_string(followers);
}

// The corner square of the room's level; 0 0 without one.
void LevelCorner(GameRoom* room, i32* x, i32* y) {
  *x = *y = 0;
  // Any link of this chain may be missing; the corner then stays 0 0 and the caller's squares come
  // out as the game's own coordinates.
  WorldAct* act = room ? room->ptOwnerAct : nullptr;
  DrlgLevel* level = act ? DrlgGetLevel(ActGetDrlg(act), DungeonGetLevelId(room)) : nullptr;
  // The level's position is in tiles of five squares a side, so tile 200 starts at square 1000.
  if (!level) return;
  *x = level->nTileX * 5;
  *y = level->nTileY * 5;
}

// Gathers the pointers first and sorts them afterwards. They point at live units, so the list must
// not be kept across anything that removes one.
std::vector<Unit*> MonstersById(KGAMEDATA* game) {
  std::vector<Unit*> all;
  Unit** table = SUnitGetTable(game, UNIT_MONSTER);
  for (u32 b = 0; b < GAME_UNIT_BUCKETS; ++b)
    for (Unit* u = table[b]; u; u = u->pHashNext) all.push_back(u);
  // The table is ordered by bucket; sorting by id makes the answers independent of the hashing.
  std::sort(all.begin(), all.end(), [](Unit* a, Unit* b) { return a->dwUnitId < b->dwUnitId; });
  return all;
}

}  // namespace

// Lets RunHire in the AI commands read a class word by the same rules, as ClassOf is local to this
// file.
i32 ScriptMonsterClass(const std::string& word) { return ClassOf(word); }

std::vector<std::string> MonsterListLines(KGAMEDATA* game) {
  std::vector<std::string> out;
  // No game gives an empty list. The closing "end" is added by Run and is not part of these lines.
  if (!game) return out;
  for (Unit* m : MonstersById(game)) {
    // The corner is that of the level the monster stands in, not the session's level, so a monster
    // elsewhere still shows squares relative to its own level.
    i32 cx = 0, cy = 0;
    LevelCorner(UnitGetRoom(m), &cx, &cy);
    const MonsterAiControl* ai = AiGeneralGetControl(m);
    out.push_back("monster " + std::to_string(m->dwUnitId) + " class " + std::to_string(m->dwClassId) + " x " +
                  std::to_string(UnitGetX(m) - cx) + " y " + std::to_string(UnitGetY(m) - cy) + " mode " +
                  std::to_string(m->dwMode) + " ai " + (ai ? std::to_string(ai->nState) : std::string("-")));
  }
  return out;
}

MonsterSession::MonsterSession(const MonsterOptions& o)
    : m_world(DamageOptions{o.seed, o.difficulty, o.expansion}), m_noMonsters(o.noMonsters) {
  // 0 players means the option was not given, and the count is left as it is.
  if (o.players > 0) PlayerSetPlayerCount(o.players);
  SrvSetNoMonsters(m_noMonsters ? 1 : 0);
}

// Both settings outlast the session unless cleared, and would otherwise carry over to the next one
// made in this process.
MonsterSession::~MonsterSession() {
  PlayerSetPlayerCount(0);
  SrvSetNoMonsters(0);
}

std::vector<std::string> MonsterSession::Populate() {
  KGAMEDATA* game = m_world.Game();
  u32 rooms = 0;
  // Walks every room of the first act and activates those of the session's level; activation is
  // what fills them with monsters.
  for (GameRoom* r = ActGetFirstRoom(game->apActs[0]); r; r = r->ptNextInAct) {
    if (DungeonGetLevelId(r) != m_level) continue;
    SrvActivateRoom(game, r);
    ++rooms;
  }
  u32 monsters = 0;
  // Counted after all the rooms are active, so each monster is judged by the room it ended up in.
  // Monsters of other levels are noted in m_modes but left out of the count.
  for (Unit* m : MonstersById(game)) {
    GameRoom* room = UnitGetRoom(m);
    if (room && DungeonGetLevelId(room) == m_level) ++monsters;
    // emplace leaves an existing entry alone, so a mode change not yet reported for an older
    // monster still shows in the next frames command.
    m_modes.emplace(m->dwUnitId, m->dwMode);
  }
  return {"level " + std::to_string(m_level) + " rooms " + std::to_string(rooms) + " monsters " +
          std::to_string(monsters)};
}

std::string MonsterSession::Region(i32 level) {
  const MonsterRegion* r = MonsterRegionGetByIndex(MonsterRegionsOf(m_world.Game()), level);
  // The empty string stands for "no region"; Run turns it into an error line.
  if (!r) return {};
  std::string classes;
  // Bounded by the array size as well as by the stored count, so a larger count cannot read past
  // the entries.
  for (i32 i = 0; i < r->nEntries && i < MONSTER_REGION_ENTRIES; ++i)
    classes += (i ? "," : "") + std::to_string(r->aEntries[i].nClass) + ":" + std::to_string(r->aEntries[i].nRarity);
  std::ostringstream o;
  // The casts make the two values print as numbers; a byte-sized field would go into the stream as
  // a character.
  o << "region " << level << " classes " << (classes.empty() ? "-" : classes) << " den " << r->nMonDen << " umin "
    << static_cast<u32>(r->nMonUMin) << " umax " << static_cast<u32>(r->nMonUMax) << " rooms " << r->nActivatedRooms
    << " " << r->nPopulatedRooms << " total " << r->nRoomTotal << " living " << r->nLiving << " killed " << r->nKilled
    << " wanderers " << r->nWanderers << " turret " << r->nTurretMode;
  return o.str();
}

std::string MonsterSession::Placed(Unit* m) {
  // Noting the mode here keeps the next frames command from reporting the mode the monster was
  // made in.
  m_modes[m->dwUnitId] = m->dwMode;
  return "monster " + std::to_string(m->dwUnitId) + " x " + std::to_string(UnitGetX(m) - m_cornerX) + " y " +
         std::to_string(UnitGetY(m) - m_cornerY);
}

bool MonsterSession::Square(const std::string& xs, const std::string& ys, i32* x, i32* y, GameRoom** room,
                            std::string* why) {
  i64 v[2] = {};
  // m_level stays 0 until a level command succeeds, and without it there is no corner to measure
  // from.
  if (!m_level) return *why = "no level yet (level L first)", false;
  // X and Y are offsets from the corner: with the corner at 1000, X 12 means square 1012. Negative
  // offsets are turned down, so nothing left of or above the corner can be named.
  if (!Num(xs, 0, 0xFFFF, &v[0]) || !Num(ys, 0, 0xFFFF, &v[1])) return *why = "X Y are squares 0-65535", false;
  *x = m_cornerX + static_cast<i32>(v[0]);
  *y = m_cornerY + static_cast<i32>(v[1]);
  *room = DungeonFindRoomInAct(m_world.Game()->apActs[0], *x, *y);
  // The search covers the whole act and may find a room of a neighbouring level, so finding a room
  // is not enough.
  if (!*room || DungeonGetLevelId(*room) != m_level) return *why = "no room of the level holds the square", false;
  return true;
}

Unit* MonsterSession::Monster(const std::string& id, std::string* why) {
  i64 v = 0;
  // A word that is no number and an id that no monster has give the same null and the same
  // message.
  Unit* u = Num(id, 0, 0xFFFFFFFFll, &v) ? SUnitFindUnit(m_world.Game(), UNIT_MONSTER, static_cast<u32>(v)) : nullptr;
  if (!u) *why = "no monster " + id;
  return u;
}

std::string MonsterSession::Show(Unit* m) {
  auto* d = static_cast<MonsterData*>(m->uTypeData);
  std::ostringstream o;
  // Life is stored times 256, so a stored 2560 shows as 10. Life, level, experience, resistances
  // and regeneration are base values, while to-hit and damage are read through StatsGetUnitStat.
  o << "monster " << m->dwUnitId << " class " << m->dwClassId << " mode " << m->dwMode << " x "
    << UnitGetX(m) - m_cornerX << " y " << UnitGetY(m) - m_cornerY << " life " << (Base(m, kStatLife) >> 8) << " max "
    << (Base(m, kStatMaxLife) >> 8) << " level " << Base(m, kStatLevel) << " exp " << Base(m, kStatExp) << " tohit "
    << StatsGetUnitStat(m, kStatToHit, 0) << " dam " << StatsGetUnitStat(m, kStatMinDamage, 0) << " "
    << StatsGetUnitStat(m, kStatMaxDamage, 0) << " res";
  for (i32 r : kResists) o << " " << Base(m, r);
  o << " regen " << Base(m, kStatRegen) << " comp ";
  // Without type data the components still print, as zeros, so the line keeps its number of
  // fields.
  for (i32 c = 0; c < NUM_COMPONENTS; ++c) o << (c ? "," : "") << static_cast<u32>(d ? d->anComponents[c] : 0);
  std::string skills;
  // Tries every skill row and lists those the monster has with their levels, as in "12:3,40:1". A
  // monster with no skill list skips the loop.
  for (i32 s = 0; m->pSkills && sgptDataTables && s < sgptDataTables->nNumSkills; ++s)
    if (Skill* k = SkillsGetUnitSkill(m, s))
      skills += (skills.empty() ? "" : ",") + std::to_string(s) + ":" + std::to_string(SkillsGetLevel(m, k, 0));
  o << " skills " << (skills.empty() ? "-" : skills);
  return o.str();
}

namespace {

// " on TYPE TID" for a strike or skill aimed at a unit, so a cast shows whom
// it was for; nothing for the other modes.
std::string AimedAt(Unit* m) {
  // One bit for each mode that aims at a unit: mode 4 is in the mask, while mode 1 is not and
  // yields nothing.
  constexpr u32 kAimedModes = 1u << 4 | 1u << 5 | 1u << 7 | 1u << 8 | 1u << 9 | 1u << 10 | 1u << 11 | 1u << 14;
  const auto* path = static_cast<const UnitPath*>(m->hPath);
  // The mode is tested against 16 before it is used as a shift count, as shifting a 32-bit value
  // by 32 or more is undefined.
  if (m->dwMode >= 16 || !(kAimedModes & (1u << m->dwMode)) || !path || !PathGetTargetUnit(path)) return "";
  u32 type = 0, id = 0;
  PathGetTargetTypeAndId(path, &type, &id);
  return " on " + std::to_string(type) + " " + std::to_string(id);
}

}  // namespace

void MonsterSession::Frames(u32 n, std::vector<std::string>* out) {
  KGAMEDATA* game = m_world.Game();
  for (u32 i = 0; i < n; ++i) {
    // Steps one frame at a time, so each change carries its own frame number. If a mode changes
    // twice within a frame, just the last one is seen.
    m_world.Frames(1);
    // Drops are written ahead of the mode changes found in the same frame.
    NoteDrops(out);
    Unit** table = SUnitGetTable(game, UNIT_MONSTER);
    // Lines within one frame follow the order of the unit table, not that of the ids.
    for (u32 b = 0; b < GAME_UNIT_BUCKETS; ++b)
      for (Unit* u = table[b]; u; u = u->pHashNext) {
        const bool under = AiIsSubmerged(u) != 0;
        auto dive = m_submerged.find(u->dwUnitId);
        // An id not seen before counts as above ground, so a monster first met under ground prints
        // "submerged" and one first met above prints nothing.
        const bool was = dive != m_submerged.end() && dive->second;
        if (under != was) {
          m_submerged[u->dwUnitId] = under;
          out->push_back(std::to_string(game->nFrame) + " " + std::to_string(u->dwUnitId) +
                         (under ? " submerged" : " emerged"));
        }
        auto it = m_modes.find(u->dwUnitId);
        // A monster with no entry yet is reported as well, which is how those spawned during the
        // frames first show up. One going from mode 1 to 4 at frame 120 prints "120 ID mode 4",
        // followed by its target if it has one.
        if (it != m_modes.end() && it->second == u->dwMode) continue;
        m_modes[u->dwUnitId] = u->dwMode;
        out->push_back(std::to_string(game->nFrame) + " " + std::to_string(u->dwUnitId) + " mode " +
                       std::to_string(u->dwMode) + AimedAt(u));
      }
  }
  // Written even for "frames 0", which makes that a way to ask for the current frame number.
  out->push_back("frame " + std::to_string(game->nFrame));
}

std::vector<std::string> MonsterSession::Run(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> t;
  for (std::string w; in >> w;) t.push_back(w);
  // A blank line gets no answer at all, not even an error.
  if (t.empty()) return {};
  // The handlers for other command groups come first; each returns false for a word that is not
  // its own, leaving the words to the next.
  if (std::vector<std::string> own; RunDeathLine(t, &own)) return own;
  KGAMEDATA* game = m_world.Game();
  std::string why;
  // Shared scratch for the numbers of whichever command matches; the slots start at 0.
  i64 v[4] = {};
  auto fail = [&](const std::string& w) { return std::vector<std::string>{"error: " + t[0] + ": " + w}; };
  const std::string& c = t[0];
  if (std::vector<std::string> ai; RunAi(t, &ai)) return ai;
  if (std::vector<std::string> hire; RunHire(t, &hire)) return hire;
  if (c == "level") {
    // Three words are accepted only when the third is "populate"; anything else there is an error.
    const bool populate = t.size() == 3 && t[2] == "populate";
    if ((t.size() != 2 && !populate) || !Num(t[1], 1, 0xFFFF, &v[0])) return fail("takes L [populate]");
    i32 x = 0, y = 0;
    // The session's level and corner are set after the build has succeeded, so a failed level
    // command leaves the former ones in use for later squares.
    const i32 rooms = m_world.Units().BuildLevel(static_cast<i32>(v[0]), &x, &y);
    if (rooms <= 0) return fail("no level " + t[1] + " with rooms in the town's act");
    m_level = static_cast<i32>(v[0]);
    m_cornerX = x;
    m_cornerY = y;
    if (populate) return Populate();
    return {"level " + t[1] + " rooms " + std::to_string(rooms)};
  }
  // Needs no level command first, as the region is looked up by its number in the game.
  if (c == "region") {
    if (t.size() != 2 || !Num(t[1], 0, 0xFFFF, &v[0])) return fail("takes L");
    const std::string r = Region(static_cast<i32>(v[0]));
    return r.empty() ? fail("no region of level " + t[1]) : std::vector<std::string>{r};
  }
  if (c == "spawnat") {
    if (t.size() != 6) return fail("takes CLASS X Y RADIUS FLAGS");
    const i32 cls = ClassOf(t[1]);
    if (cls < 0) return fail("no monster class " + t[1]);
    if (!Num(t[4], -1, 64, &v[0])) return fail("a radius is -1-64");
    if (!Num(t[5], 0, 0xFFFF, &v[1])) return fail("flags are a number up to 0xFFFF");
    i32 x = 0, y = 0;
    GameRoom* room = nullptr;
    if (!Square(t[2], t[3], &x, &y, &room, &why)) return fail(why);
    Unit* m = MonsterSpawnAt(game, room, x, y, cls, 1, static_cast<i32>(v[0]), static_cast<u16>(v[1]));
    // MONSTER_SPAWN_FITS is a marker and not a monster, so it must be ruled out before Placed
    // reads through the pointer.
    if (m == MONSTER_SPAWN_FITS) return {"fits"};
    return {m ? Placed(m) : "none"};
  }
  if (c == "pack") {
    if (t.size() != 4 || !Num(t[1], 0, 0xFFFF, &v[0])) return fail("takes N X Y (N up to 65535)");
    i32 x = 0, y = 0;
    GameRoom* room = nullptr;
    if (!Square(t[2], t[3], &x, &y, &room, &why)) return fail(why);
    Unit* m = MonsterSpawnPack(game, room, static_cast<i32>(v[0]), x, y, 1);
    return {m ? Placed(m) : "none"};
  }
  if (c == "list") {
    if (t.size() != 1) return fail("takes nothing");
    std::vector<std::string> out = MonsterListLines(game);
    out.push_back("end");
    return out;
  }
  if (c == "think") {
    if (t.size() != 2) return fail("takes ID");
    Unit* m = Monster(t[1], &why);
    if (!m) return fail(why);
    MonsterAiThinkContext context{};
    // Runs one think now, outside the frame loop, and fills the context with the target, distance
    // and range result that the answer prints.
    const AiThinkOutcome r = MonsterAIThinkTraced(game, m, &context);
    // The think may have started a new mode. It is noted before the skip answers, so every outcome
    // leaves m_modes up to date.
    m_modes[m->dwUnitId] = m->dwMode;
    if (r == AI_THINK_SKIPPED_PRE) return {"skipped pre"};
    if (r == AI_THINK_SKIPPED_SEARCH) return {"skipped search"};
    if (r == AI_THINK_SKIPPED_POST) return {"skipped post"};
    if (r == AI_THINK_NO_ROWS) return {"skipped rows"};
    Unit* target = context.pTarget;
    return {"think " + t[1] + " target " +
            (target ? std::to_string(target->eType) + " " + std::to_string(target->dwUnitId) : std::string("- -")) +
            " dist " + std::to_string(context.nDistance) + " inrange " + std::to_string(context.bInRange)};
  }
  if (c == "msg") {
    if (t.size() != 2) return fail("takes ID");
    Unit* m = Monster(t[1], &why);
    if (!m) return fail(why);
    // A client of its own that sees the monster's room records what is sent.
    ClientRecord* client = ClientCreate(game, kRecordingClient, 0, "recorder", "");
    if (!client) return fail("no client record");
    client->pViewRoom = UnitGetRoom(m);
    MonsterSendModeMessage(game, m, client);
    std::string hex;
    // The queue is a chain of blocks; the first nUsed bytes of each are joined in order, two
    // digits a byte, so 0x0A gives "0a".
    for (ClientMessageBlock* b = ClientQueueGetHead(client); b; b = b->pNext)
      for (u32 i = 0; i < b->nUsed; ++i) {
        char h[3];
        std::snprintf(h, sizeof(h), "%02x", b->abData[i]);
        hex += h;
      }
    // The recorder exists for this one command: its room is cleared and its queue freed before it
    // is unlinked, and the text has already been copied out.
    client->pViewRoom = nullptr;
    ClientQueueFreeAll(client);
    ClientUnlinkAndFree(game, client);
    return {"msg " + (hex.empty() ? std::string("-") : hex)};
  }
  if (c == "params") {
    if (t.size() != 2) return fail("takes ID");
    Unit* m = Monster(t[1], &why);
    if (!m) return fail(why);
    void** slot = AiGeneralGetParams(m);
    // Both the slot and what it holds may be null, and either case answers with 0 points and "-".
    const auto* path = slot ? static_cast<const PresetUnitPath*>(*slot) : nullptr;
    std::string points;
    // Points are stored as game squares and shown from the session's corner: with the corner at
    // 1000 2000, a point at 1010 2005 with action 1 prints "10:5:1".
    for (i32 k = 0; path && k < path->nPoints; ++k)
      points += (k ? "," : "") + std::to_string(path->pPoints[k].nX - m_cornerX) + ":" +
                std::to_string(path->pPoints[k].nY - m_cornerY) + ":" + std::to_string(path->pPoints[k].nAction);
    return {"params " + t[1] + " " + std::to_string(path ? path->nPoints : 0) + " " +
            (points.empty() ? "-" : points)};
  }
  if (c == "entry") {
    if (t.size() != 1) return fail("takes nothing");
    if (!m_level) return fail("no level yet (level L first)");
    i32 x = 0, y = 0;
    // Finds a free spot for a unit of size kEntrySize; the square is shown from the corner, so it
    // can be fed straight back to the player or spawn command.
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
    // Counted after success, so a failed attempt does not use up a name: the players are P0, P1
    // and so on.
    ++m_players;
    return {"unit 0 " + std::to_string(p->dwUnitId)};
  }
  if (c == "spawn") {
    if (t.size() != 4 && !(t.size() == 6 && t[4] == "mode")) return fail("takes CLASS X Y [mode M]");
    const i32 cls = ClassOf(t[1]);
    if (cls < 0) return fail("no monster class " + t[1]);
    // The word after "mode" is checked before the square is looked up, and nothing is created
    // until both are good.
    if (t.size() == 6 && !Num(t[5], 0, 0xFFFF, &v[0])) return fail("a mode is a number up to 65535");
    i32 x = 0, y = 0;
    GameRoom* room = nullptr;
    if (!Square(t[2], t[3], &x, &y, &room, &why)) return fail(why);
    // Mode 1 is what a monster gets when none is given.
    const u32 mode = t.size() == 6 ? static_cast<u32>(v[0]) : 1u;
    Unit* m = SUnitCreate(game, UNIT_MONSTER, cls, x, y, room, SUNIT_CREATE_PLACE, mode, 0);
    if (!m) return {"none"};
    // Takes the mode the unit really has, which need not be the one asked for.
    m_modes[m->dwUnitId] = m->dwMode;
    return {"monster " + std::to_string(m->dwUnitId)};
  }
  if (c == "unique" || c == "superunique") {
    // The champion word belongs to unique alone; after superunique a fifth word falls through to
    // the usage error.
    const bool champion = c == "unique" && t.size() == 5 && t[4] == "champion";
    if (t.size() != 4 && !champion) return fail(c == "unique" ? "takes CLASS X Y [champion]" : "takes ROW X Y");
    i32 cls = -1;
    // The class is assigned inside the test, and superunique never gets that far, so its cls stays
    // -1 and is not used.
    if (c == "unique" && (cls = ClassOf(t[1])) < 0) return fail("no monster class " + t[1]);
    if (c == "superunique" && !Num(t[1], 0, MAX_SUPERUNIQUES - 1, &v[0])) return fail("a row is 0-511");
    i32 x = 0, y = 0;
    GameRoom* room = nullptr;
    if (!Square(t[2], t[3], &x, &y, &room, &why)) return fail(why);
    Unit* m = c == "unique" ? MonsterSpawnUnique(game, room, nullptr, cls, champion, x, y, 0)
                            : MonsterSpawnSuperUnique(game, room, x, y, static_cast<i32>(v[0]));
    if (!m) return {"none"};
    // Only the leader's mode is noted, so its minions appear in the next frames command as newly
    // seen monsters.
    m_modes[m->dwUnitId] = m->dwMode;
    return {UniqueLine(m)};
  }
  if (c == "champion") {
    if (t.size() != 3 || !Num(t[2], 0, 0xFF, &v[0])) return fail("takes ID MOD (MOD up to 255)");
    Unit* m = Monster(t[1], &why);
    if (!m) return fail(why);
    // Both grounds for refusal are checked before anything is changed, so "refused" leaves the
    // monster as it was.
    if (MonsterTestTypeFlag(m, MONSTER_TYPE_CHAMPION) || !MonUModIsKnown(static_cast<i32>(v[0]))) return {"refused"};
    MonsterMakeChampion(game, m, static_cast<i32>(v[0]));
    return {"ok"};
  }
  if (c == "mods") {
    if (t.size() != 2) return fail("takes ID");
    Unit* m = Monster(t[1], &why);
    if (!m) return fail(why);
    return {"mods " + t[1] + " flags " + HexFlags(TypeFlags(m)) + " seed " + std::to_string(MonsterGetNameSeed(m)) +
            " index " + std::to_string(MonsterGetUniqueIndex(m)) + " list " + ModList(m)};
  }
  if (c == "show") {
    if (t.size() != 2) return fail("takes ID");
    Unit* m = Monster(t[1], &why);
    return m ? std::vector<std::string>{Show(m)} : fail(why);
  }
  if (c == "request") {
    // Both long forms have six words and differ in the fourth; a line of any other shape gets the
    // usage error.
    const bool on = t.size() == 6 && t[3] == "on", at = t.size() == 6 && t[3] == "at";
    if (t.size() != 3 && !on && !at) return fail("takes ID MODE [on TYPE TID | at X Y]");
    Unit* m = Monster(t[1], &why);
    if (!m) return fail(why);
    if (!Num(t[2], 0, 15, &v[0])) return fail("a mode is 0-15");
    Unit* target = nullptr;
    // The monster's own square is the default, and it is what goes into the request for the plain
    // form and for "on".
    i32 x = UnitGetX(m), y = UnitGetY(m);
    if (on) {
      if (!Num(t[4], 0, 5, &v[1]) || !Num(t[5], 0, 0xFFFFFFFFll, &v[2])) return fail("on takes TYPE 0-5 and an id");
      // TYPE picks the unit table, so the target can be a player, a monster or another kind of
      // unit with that id.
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
    // Prints the mode after the call, so a refusal shows the mode the monster is still in and not
    // the one asked for.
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
    // An id with no monster answers "refused" here, where most commands give an error; only a word
    // that is no number is one.
    if (!m) return {"refused"};
    // The entry goes first because the id is read from the unit, which must not be touched after
    // its removal. It also keeps a stale mode from being matched to the id later.
    m_modes.erase(m->dwUnitId);
    SUnitRemove(game, m);
    return {"ok"};
  }
  if (c == "class") {
    if (t.size() != 3) return fail("takes ID C");
    Unit* m = Monster(t[1], &why);
    if (!m) return fail(why);
    const i32 cls = ClassOf(t[2]);
    // A number without a monstats row is still passed on, so MonsterChangeClass itself decides
    // about it; an unknown Id is an error. The current mode is handed over with the new class.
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
    // The stat must have a row before it is read or set; the number alone may be up to 65535.
    if (!DataTablesGetItemStatCostRecord(stat)) return fail("no stat " + t[3]);
    // The value is shown as stored, without the shift the show command applies: 10 life reads as
    // 2560, and setting it takes 2560 too.
    if (t.size() == 4) return {"stat " + t[3] + " " + std::to_string(Base(u, stat))};
    StatsSetUnitStat(u, stat, static_cast<i32>(v[3]), 0);
    return {"ok"};
  }
  if (c == "scaling") {
    if (t.size() != 2 || !Num(t[1], 1, 255, &v[0])) return fail("takes N of 1-255");
    const i32 n = static_cast<i32>(v[0]);
    i32 life = 0, exp = 0;
    // N is passed to the formulas directly, so the command shows the bonuses for any count without
    // changing the one the session was made with.
    MonsterBonusForPlayers(n, &life, &exp);
    return {"players " + t[1] + " life " + std::to_string(life) + " exp " + std::to_string(exp) + " damage " +
            std::to_string(MonsterDamageBonusForPlayers(n))};
  }
  // Reached when neither the handlers above nor any test here knew the first word.
  return fail("unknown command");
}

}  // namespace vqsrv
