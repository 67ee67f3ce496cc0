// The harness's server commands: monsters spawned beside the controlled unit
// and asked for a mode on the in-process server's game.
#include <sstream>

#include "Corbel/Src/ExcelIndex.h"
#include "PlayKit.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DATATBLS/States.h"
#include "VqCommon/DATATBLS/SuperUniques.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/QuestRecord/QuestRecord.h"
#include "VqCommon/WayPoint/WayPoint.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/InProc.h"
#include "VqGame/Ai/AiHireling.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/MONSTER/MonsterUnique.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/PLAYER/Experience.h"
#include "VqGame/PLAYER/Pets.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/PLAYER/PlrMsg.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitDmg.h"

namespace playkit {
namespace {

// Unit id behind the word last in request, state and stat: the newest monster made by spawn, pet,
// hire, unique or superunique. It is kept as an id and looked up again for each command, so a
// monster that has since left the game gives an error answer and no stale pointer.
u32 gLastSpawned = 0;

// The whole token must be one integer from low to high. The eof test refuses trailing characters:
// 12x reads as 12 but stops before the x. A number too large for i64 fails the read itself. On
// failure the caller keeps its old value.
bool Number(const std::string& t, i64 low, i64 high, i64* out) {
  std::istringstream in(t);
  i64 v = 0;
  if (!(in >> v) || !in.eof() || v < low || v > high) return false;
  *out = v;
  return true;
}

// Takes a class number or a MonStats index name and returns a row that has a record, else -1. A
// number up to 65535 is settled by its record alone; a larger one, such as 70000, is looked up as
// a name.
i32 ClassOf(const std::string& word) {
  i64 v = 0;
  if (Number(word, 0, 0xFFFF, &v)) return DataTablesGetMonStatsRecord(static_cast<i32>(v)) ? static_cast<i32>(v) : -1;
  if (!sgptDataTables || !sgptDataTables->pMonStatsIndex) return -1;
  const i32 row = ExcelIndexGetIndexFromStr(sgptDataTables->pMonStatsIndex, word.c_str(), 0);
  return row >= 0 && DataTablesGetMonStatsRecord(row) ? row : -1;
}

// Carries out one split line with the game locked; t must hold at least one word, which
// ServerCommand sees to. The answer tells the outcomes apart: error: for a line that can't be
// carried out, none for several calls that give nothing back, refused where the server code turned
// the request down.
std::string Run(KGAMEDATA* game, const std::vector<std::string>& t) {
  Unit* client = GetPlayerUnit();
  // The client and the server hold separate units for the same player. The client's gives only the
  // id; the changes below go to the server's unit.
  Unit* player = client ? SUnitFindUnit(game, UNIT_PLAYER, client->dwUnitId) : nullptr;
  if (!player) return "error: no controlled unit on the server";
  i64 v[3] = {};
  if (t[0] == "spawn") {
    if (t.size() != 4) return "error: spawn takes CLASS X Y";
    const i32 cls = ClassOf(t[1]);
    if (cls < 0) return "error: no monster class " + t[1];
    if (!Number(t[2], -200, 200, &v[0]) || !Number(t[3], -200, 200, &v[1])) return "error: X Y are offsets up to 200";
    // Offsets count from the player's place on the server: with the player at x 5000, -3 gives
    // 4997.
    const i32 x = UnitGetX(player) + static_cast<i32>(v[0]), y = UnitGetY(player) + static_cast<i32>(v[1]);
    // The point can lie outside the player's own room, and the unit is created with the room that
    // holds it.
    GameRoom* room = RoomFindContainingPoint(UnitGetRoom(player), x, y);
    if (!room) return "error: no room holds " + std::to_string(x) + " " + std::to_string(y);
    Unit* m = SUnitCreate(game, UNIT_MONSTER, cls, x, y, room, SUNIT_CREATE_PLACE, 1, 0);
    if (!m) return "none";
    gLastSpawned = m->dwUnitId;
    return "monster " + std::to_string(m->dwUnitId);
  }
  if (t[0] == "pet" || t[0] == "hire") {
    // A pet made as a class skill makes one, or a monster of the class
    // beside the player hired as its mercenary of the hireling id and level.
    const bool pet = t[0] == "pet";
    if (pet ? t.size() != 2 : t.size() != 4)
      return pet ? "error: pet takes CLASS" : "error: hire takes CLASS HIRELING LEVEL";
    const i32 cls = ClassOf(t[1]);
    if (cls < 0) return "error: no monster class " + t[1];
    if (!pet && (!Number(t[2], 0, 0xFFFE, &v[0]) || !Number(t[3], 1, 255, &v[1])))
      return "error: a hireling id is 0-65534 and a level 1-255";
    const i32 x = UnitGetX(player) + 1, y = UnitGetY(player) + 1;
    Unit* m = nullptr;
    if (pet) {
      PetCreateParams p{};
      p.dwFlags = PET_CREATE_AT_POINT;
      p.hOwner = player;
      p.nMonster = cls;
      p.nMode = 1;
      p.nX = x;
      p.nY = y;
      p.nPetType = 1;  // single
      p.nPetMax = 8;
      m = SkillsCreatePet(game, &p);
    } else if (GameRoom* room = RoomFindContainingPoint(UnitGetRoom(player), x, y)) {
      m = SUnitCreate(game, UNIT_MONSTER, cls, x, y, room, SUNIT_CREATE_PLACE, 1, 0);
      // The monster has to exist before it can be hired. A refusal returns before gLastSpawned is
      // set, so last still names the earlier monster.
      if (m && !MonsterAIHireMercenary(game, player, m, static_cast<i32>(v[0]), static_cast<i32>(v[1]), 0))
        return "refused";
    }
    if (!m) return "none";
    gLastSpawned = m->dwUnitId;
    return (pet ? "pet " : "merc ") + std::to_string(m->dwUnitId);
  }
  if (t[0] == "object") {
    if (t.size() != 4 && t.size() != 5) return "error: object takes CLASS X Y [PARAM]";
    // -1 means no parameter was given, since 0 is a valid one and is written.
    i64 cls = 0, param = -1;
    if (!Number(t[1], 0, DataTablesGetObjectsCount() - 1, &cls)) return "error: no object class " + t[1];
    if (!Number(t[2], -200, 200, &v[0]) || !Number(t[3], -200, 200, &v[1])) return "error: X Y are offsets up to 200";
    if (t.size() == 5 && !Number(t[4], 0, 255, &param)) return "error: a parameter is 0-255";
    const i32 x = UnitGetX(player) + static_cast<i32>(v[0]), y = UnitGetY(player) + static_cast<i32>(v[1]);
    GameRoom* room = RoomFindContainingPoint(UnitGetRoom(player), x, y);
    if (!room) return "error: no room holds " + std::to_string(x) + " " + std::to_string(y);
    Unit* o = SUnitCreate(game, UNIT_OBJECT, static_cast<i32>(cls), x, y, room, SUNIT_CREATE_PLACE, 0, 0);
    if (!o) return "none";
    if (param >= 0) {
      // The parameter byte: a container's trap and lock, a shrine's row.
      static_cast<ObjectData*>(o->uTypeData)->nObjectCode1 = static_cast<u8>(param);
      // Only a class with a shrine function takes the byte as a shrines row as well: a parameter
      // of 5 then stores 5 in nObjectCode1 and gives the object the record of row 5.
      if (DataTablesGetObjectsRecord(static_cast<i32>(cls))->nShrineFunction)
        ObjectSetShrineRecord(o, DataTablesGetShrinesRecord(static_cast<i32>(param)));
    }
    // Leaves gLastSpawned alone, because last is looked up among monsters only.
    return "object " + std::to_string(o->dwUnitId);
  }
  if (t[0] == "unique" || t[0] == "superunique") {
    const bool unique = t[0] == "unique";
    if (t.size() != 4) return unique ? "error: unique takes CLASS X Y" : "error: superunique takes ROW X Y";
    // A superunique is named by its row, so cls is an unused 0 there; the row goes to v[2], as
    // v[0] and v[1] take the offsets.
    const i32 cls = unique ? ClassOf(t[1]) : 0;
    if (unique && cls < 0) return "error: no monster class " + t[1];
    if (!unique && !Number(t[1], 0, MAX_SUPERUNIQUES - 1, &v[2])) return "error: a row is 0-511";
    if (!Number(t[2], -200, 200, &v[0]) || !Number(t[3], -200, 200, &v[1])) return "error: X Y are offsets up to 200";
    const i32 x = UnitGetX(player) + static_cast<i32>(v[0]), y = UnitGetY(player) + static_cast<i32>(v[1]);
    GameRoom* room = RoomFindContainingPoint(UnitGetRoom(player), x, y);
    if (!room) return "error: no room holds " + std::to_string(x) + " " + std::to_string(y);
    Unit* m = unique ? MonsterSpawnUnique(game, room, nullptr, cls, 0, x, y, 0)
                     : MonsterSpawnSuperUnique(game, room, x, y, static_cast<i32>(v[2]));
    if (!m) return "none";
    gLastSpawned = m->dwUnitId;
    return "monster " + std::to_string(m->dwUnitId);
  }
  if (t[0] == "request") {
    if (t.size() != 6 || t[3] != "on") return "error: request takes ID MODE on TYPE TID";
    const bool last = t[1] == "last";
    if (!last && !Number(t[1], 0, 0xFFFFFFFFll, &v[0])) return "error: an id is a number or last";
    Unit* m = SUnitFindUnit(game, UNIT_MONSTER, last ? gLastSpawned : static_cast<u32>(v[0]));
    if (!m) return "error: no monster " + t[1];
    if (!Number(t[2], 0, 15, &v[1])) return "error: a mode is 0-15";
    Unit* target = nullptr;
    // With player as the id the type word isn't read, so any word can stand in t[4].
    if (t[5] == "player") {
      target = player;
    } else {
      if (!Number(t[4], 0, 5, &v[2])) return "error: a type is 0-5";
      i64 id = 0;
      if (!Number(t[5], 0, 0xFFFFFFFFll, &id)) return "error: an id is a number or player";
      target = SUnitFindUnit(game, static_cast<u32>(v[2]), static_cast<u32>(id));
    }
    if (!target) return "error: no unit " + t[4] + " " + t[5];
    MonsterModeRequest r;
    MonsterModeFillRequest(&r, static_cast<u32>(v[1]), m, target, UnitGetX(target), UnitGetY(target));
    // dwMode is read after the call, so a refused answer shows the mode the monster is in and not
    // the one asked for.
    const i32 started = MonsterModeSet(game, &r);
    return std::string(started ? "started " : "refused ") + std::to_string(m->dwMode);
  }
  if (t[0] == "waypoint") {
    // A character that found that level's waypoint in an earlier game.
    u16 field = 0;
    if (t.size() != 2 || !Number(t[1], 1, 0xFFFF, &v[0])) return "error: waypoint takes a level id";
    // The waypoint record is indexed by field, not by level id, so the level is translated first;
    // the answer prints the field.
    if (!WaypointGetIndexFromLevel(static_cast<i32>(v[0]), &field)) return "error: level " + t[1] + " has no waypoint";
    WaypointRecord* record = PlayerGetWaypointFlags(game, player);
    if (!record) return "error: the controlled unit has no waypoint record";
    WaypointActivate(record, field);
    return "waypoint " + std::to_string(field) + " lit";
  }
  if (t[0] == "state" || t[0] == "stat") {
    // A state put on or taken off through the unit's stat lists, as the
    // server's skills do; the game's step sends the changed states.
    const bool stat = t[0] == "stat";
    // stat has five words and puts its state on by itself; state has four and must end in on or
    // off.
    if (stat ? t.size() != 5 : (t.size() != 4 || (t[3] != "on" && t[3] != "off")))
      return stat ? "error: stat takes TARGET STATE STAT VALUE" : "error: state takes TARGET STATE on|off";
    Unit* target = t[1] == "player" ? player : t[1] == "last" ? SUnitFindUnit(game, UNIT_MONSTER, gLastSpawned) : nullptr;
    if (!target) return "error: a target is player or last";
    if (!Number(t[2], 0, StatesGetNumStates() - 1, &v[0])) return "error: no state " + t[2];
    const i32 state = static_cast<i32>(v[0]);
    // A list already carrying the state is reused: a second stat command for the same state sets
    // its value in the list of the first instead of linking another.
    StatList* list = StatsGetListWithState(target, state);
    if (stat || t[3] == "on") {
      // Checked before a list is allocated, so a bad number leaves the unit as it was. Both limits
      // of VALUE fit the cast to i32.
      if (stat && (!Number(t[3], 0, 0x1FF, &v[1]) || !Number(t[4], -0x7FFFFFFFll, 0x7FFFFFFFll, &v[2])))
        return "error: STAT is 0-511 and VALUE a 32-bit number";
      if (!list) {
        list = StatsAllocList(target->pMemPool, 0, 0, UnitGetType(target), UnitGetId(target), __FILE__, __LINE__);
        if (!list) return "none";
        StatsListSetState(list, state);
        StatsListLinkToUnit(target, list, 1);
      }
      if (stat) StatsListSetStatValue(list, static_cast<i32>(v[1]), static_cast<i32>(v[2]), 0);
      // Set again, so that the state goes out with its stats.
      UnitSetState(target, state, 0);
      UnitSetState(target, state, 1);
      return "on " + t[2];
    }
    // The list is taken off the unit before it is freed, or the unit would keep a pointer to freed
    // memory. The state is cleared below even when no list carried it.
    if (list) {
      StatsRemoveListFromUnit(target, list);
      StatsFreeNonUnitList(list);
    }
    UnitSetState(target, state, 0);
    return "off " + t[2];
  }
  if (t[0] == "level") {
    // A character grown in earlier games: the server's level, as rules that
    // ask for one read it.
    if (t.size() != 2 || !Number(t[1], 1, 99, &v[0])) return "error: level takes 1-99";
    // Writes stat 12 directly and does nothing else, where xp goes through the experience code.
    StatsSetUnitStat(player, 12, static_cast<i32>(v[0]), 0);
    return "level " + t[1];
  }
  if (t[0] == "xp") {
    // The experience that reaches level L, given as kills give it, so the
    // level-ups, their points and their messages follow.
    if (t.size() != 2 || !Number(t[1], 1, 99, &v[0])) return "error: xp takes a level 1-99";
    ExpRaiseToLevel(game, player, static_cast<i32>(v[0]));
    // Read back from the unit, so the answer shows the level it has now, whatever was asked.
    return "xp level " + std::to_string(StatsGetUnitBaseStat(player, 12, 0));
  }
  if (t[0] == "kill") {
    // The player's mercenary dies as a blow would end it, its owner told.
    if (t.size() != 2 || t[1] != "merc") return "error: kill takes merc";
    Unit* merc = PlayerPetsGetMercenary(game, player, PET_KIND_MERCENARY, 0);
    if (!merc) return "none";
    const u32 id = merc->dwUnitId;
    SUnitDmgKillUnit(game, merc, nullptr, 1);
    // A row that is not killable keeps it standing.
    if (merc->dwMode != MONMODE_DEATH && merc->dwMode != MONMODE_DEAD) return "refused " + std::to_string(id);
    return "killed " + std::to_string(id);
  }
  if (t[0] == "quest") {
    // A quest step done in earlier games: the bit of the player's quest flags
    // that the next talk's record carries to the client.
    if (t.size() != 3 || !Number(t[1], 0, 40, &v[0]) || !Number(t[2], 0, 15, &v[1]))
      return "error: quest takes a quest 0-40 and a bit 0-15";
    auto* record = reinterpret_cast<QuestRecord*>(PlayerGetQuestFlags(game, player));
    if (!record) return "none";
    QUESTRECORDSetQuestState(record, static_cast<i32>(v[0]), static_cast<i32>(v[1]));
    return "quest " + t[1] + " bit " + t[2];
  }
  if (t[0] == "cinematic") {
    // What an act change sends: the client plays the video and answers 0x48.
    if (t.size() != 2 || !Number(t[1], 0, 255, &v[0])) return "error: cinematic takes a number 0-255";
    ClientRecord* record = SUnitGetClient(player);
    if (!record) return "error: the controlled unit has no client";
    const u8 m[2] = {0x61, static_cast<u8>(v[0])};
    SCmdAppendToClient(record, m, sizeof m);
    return "sent 0x61 " + t[1];
  }
  return "error: no command " + t[0];
}

}  // namespace

// Splits the line at blanks, then holds the game's lock around the whole of Run. Run returns from
// many places, so locking here gives one unlock for all of them. The answer is a string with ids
// in it, so no unit pointer outlives the lock. An empty line is answered before the lock is taken.
std::string ServerCommand(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> t;
  for (std::string w; in >> w;) t.push_back(w);
  if (t.empty()) return "error: an empty line";
  KGAMEDATA* game = SrvLockInProcessGame();
  if (!game) return "error: no in-process game";
  const std::string answer = Run(game, t);
  SrvUnlockInProcessGame(game);
  return answer;
}

}  // namespace playkit
