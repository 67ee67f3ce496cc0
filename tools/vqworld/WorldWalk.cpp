/*
 * Builds a level, puts a unit in it and drives it with the game's own path code, either along one
 * route printed frame by frame or over many random pairs with checks. RunCommand parses, loads the
 * tables and hands over to RunWalk or RunPathCheck. Both open a level, use a Walker through
 * Create, StandsFree, WalkTo and Free, and close the level last, because the unit, its path and
 * its room reference all lie in the level's act. The hooks given to WalkTo report each frame or
 * request and can end the walk.
 */
#include "WorldWalk.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "Corbel/Src/LogManager.h"
#include "DataHost.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/DrlgActivate.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "media/VqCMPTileCache.h"
#include "tools/ToolArgs.h"

namespace vqworld {

const char kWalkUsage[] =
    "usage: vqworld DATADIR walk --level L --seed S [--side server|client] --from entry|X,Y --to X,Y\n"
    "                            [--unit player|monster[:CLASS]] [--type T] [--frames N]\n"
    "Makes the act of level L (seed S, the server side by default), builds the\n"
    "level and puts a unit (a player by default; a monster of class CLASS, the\n"
    "first class when none is given) at the level entry or at square X,Y. The\n"
    "unit holds its room's level-0 reference, asks for a path to the target with\n"
    "path type T (the unit's own by default) once, as a click on the square\n"
    "does, and steps it once per frame for at most N frames (default 1000).\n"
    "Prints\n"
    "  start X Y\n"
    "  frame F X Y             (one line per frame)\n"
    "  reached | stopped\n"
    "Exit status 0 when the unit reached the target, 1 when it stopped short or\n"
    "the arguments were refused (a player never takes type 2).\n";

const char kPathUsage[] =
    "usage: vqworld DATADIR path --level L --seed S --type T --pairs N\n"
    "                            [--unit player|monster[:CLASS]] [--budget N] --check\n"
    "Builds level L of seed S with every room active and, for N pairs drawn from\n"
    "the seed (a start free for the unit, a target within 25 squares on each\n"
    "axis), puts a unit at the start and walks it to the target as \"walk\" does\n"
    "(at most 400 frames a pair; a path that stops short is asked for again).\n"
    "Checks that every square a unit stood on was\n"
    "free for it, that no request counted more search work than the budget\n"
    "(default 2000; 0 leaves the searches' own limits and checks none), and\n"
    "that once the units are gone every room's collision map holds its tile\n"
    "words again. Prints\n"
    "  pairs N found F maxexp E\n"
    "and one line per failed check; exit status 0 when every check held.\n";

namespace {

constexpr i32 kCheckFrames = 400;
constexpr i32 kPairRange = 25;

int Fail(const std::string& why) { return toolargs::Fail("vqworld", why + " (vqworld --help)"); }

using toolargs::Number;

bool Square(const std::string& text, i32* x, i32* y) {
  const size_t comma = text.find(',');
  long long a = 0, b = 0;
  if (comma == std::string::npos || !Number(text.substr(0, comma), 1, 0xFFFF, &a) ||
      !Number(text.substr(comma + 1), 1, 0xFFFF, &b))
    return false;
  *x = static_cast<i32>(a);
  *y = static_cast<i32>(b);
  return true;
}

// A value of -1 means not given, so seed 0 stays a valid seed. A negative path type in the unit
// leaves the choice of type to its path.
struct Options {
  long long level = -1;
  long long seed = -1;
  bool client = false;
  bool fromEntry = false;
  bool haveFrom = false, haveTo = false;
  i32 fromX = 0, fromY = 0, toX = 0, toY = 0;
  WalkUnit unit;
  bool monsterClassGiven = false;
  long long frames = 1000;
  long long pairs = -1;
  long long budget = PATH_EXPANSION_BUDGET;
  bool check = false;
};

// Shared by both commands: an option of the other command fails its walk test and is refused as
// unknown. Nothing here needs the data tables, so a bad command line is refused before they are
// loaded.
bool Parse(const std::string& command, const std::vector<std::string>& args, Options* o, std::string* why) {
  const bool walk = command == "walk";
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool more = i + 1 < args.size();
    if (a == "--level" && more) {
      if (!Number(args[++i], 1, 1023, &o->level)) return *why = "--level takes 1-1023", false;
    } else if (a == "--seed" && more) {
      if (!Number(args[++i], 0, 0xFFFFFFFFll, &o->seed)) return *why = "--seed takes a 32-bit number", false;
    } else if (a == "--side" && more && walk) {
      const std::string& side = args[++i];
      if (side != "server" && side != "client") return *why = "--side takes server or client", false;
      o->client = side == "client";
    } else if (a == "--from" && more && walk) {
      const std::string& from = args[++i];
      o->haveFrom = true;
      o->fromEntry = from == "entry";
      if (!o->fromEntry && !Square(from, &o->fromX, &o->fromY)) return *why = "--from takes entry or X,Y", false;
    } else if (a == "--to" && more && walk) {
      if (!Square(args[++i], &o->toX, &o->toY)) return *why = "--to takes X,Y", false;
      o->haveTo = true;
    } else if (a == "--unit" && more) {
      const std::string& unit = args[++i];
      if (unit == "player") {
        o->unit.monster = false;
      } else if (unit.rfind("monster", 0) == 0) {
        // The prefix test lets the class follow: "monster:12" has ':' at index 7 and "12" from
        // index 8. "monsters" passes the prefix test but is refused for the 's' at index 7.
        o->unit.monster = true;
        if (unit.size() > 7) {
          long long cls = 0;
          if (unit[7] != ':' || !Number(unit.substr(8), 0, 0xFFFF, &cls))
            return *why = "--unit takes player, monster or monster:CLASS", false;
          o->unit.classId = static_cast<i32>(cls);
          o->monsterClassGiven = true;
        }
      } else {
        return *why = "--unit takes player, monster or monster:CLASS", false;
      }
    } else if (a == "--type" && more) {
      long long type = 0;
      if (!Number(args[++i], 0, NUM_PATH_TYPES - 1, &type))
        return *why = "--type takes 0-" + std::to_string(NUM_PATH_TYPES - 1), false;
      o->unit.type = static_cast<i32>(type);
    } else if (a == "--frames" && more && walk) {
      if (!Number(args[++i], 1, 1000000, &o->frames)) return *why = "--frames takes 1-1000000", false;
    } else if (a == "--pairs" && more && !walk) {
      if (!Number(args[++i], 1, 10000000, &o->pairs)) return *why = "--pairs takes 1-10000000", false;
    } else if (a == "--budget" && more && !walk) {
      if (!Number(args[++i], 0, 1000000, &o->budget)) return *why = "--budget takes 0-1000000", false;
    } else if (a == "--check" && !walk) {
      o->check = true;
    } else {
      return *why = command + ": unknown option " + a, false;
    }
  }
  if (o->level < 0 || o->seed < 0) return *why = command + " needs --level L and --seed S", false;
  if (walk && (!o->haveFrom || !o->haveTo)) return *why = "walk needs --from and --to", false;
  // The path command has no default type, and --check is required although it is the only thing
  // the command does.
  if (!walk && (o->unit.type < 0 || o->pairs < 0 || !o->check))
    return *why = "path needs --type T, --pairs N and --check", false;
  if (o->unit.type >= 0) {
    const std::string refused = WalkRefusedType(o->unit, o->unit.type);
    if (!refused.empty()) return *why = refused, false;
  }
  return true;
}

// Tables loaded: the monster class must be a row, the level a level of the act.
bool CheckAgainstTables(Options* o, std::string* why) {
  if (o->unit.monster) {
    if (sgptDataTables->nNumMonStats <= 0) return *why = "the data has no monster classes", false;
    if (o->unit.classId >= sgptDataTables->nNumMonStats)
      return *why = "no monster class " + std::to_string(o->unit.classId), false;
  }
  if (!DataTablesGetLevelDefsRecord(static_cast<i32>(o->level)))
    return *why = "no level " + std::to_string(o->level) + " in the data", false;
  return true;
}

// The far edges are outside: a room at square 200 with 40 squares holds 200 to 239.
bool Holds(const GameRoom* room, i32 x, i32 y) {
  const RoomCoords& c = room->tRoomCoords;
  return x >= c.nGameX && x < c.nGameX + c.nSizeGameX && y >= c.nGameY && y < c.nGameY + c.nSizeGameY;
}

int RunWalk(const Options& o) {
  WalkLevel level;
  std::string why;
  // The rooms are not all activated here; the walk starts from one active room.
  if (!WalkOpenLevel(&level, static_cast<i32>(o.level), static_cast<u32>(o.seed), o.client, false, &why))
    return Fail(why);
  Walker walker;
  i32 x = o.fromX, y = o.fromY;
  GameRoom* room = nullptr;
  {
    // The entry search wants the unit's size: a unit of the kind without a path.
    Unit* probe = UnitAlloc(nullptr, o.unit.monster ? UNIT_MONSTER : UNIT_PLAYER, __FILE__, __LINE__);
    probe->dwClassId = o.unit.classId;
    probe->pAct = level.act;
    // The size is at least 1, so the entry search never looks for room for nothing.
    const i32 size = std::max(1, UnitGetSizeX(probe));
    UnitFree(probe, __FILE__, __LINE__);
    if (o.fromEntry) {
      // The search writes the square it found into x and y, which the start line and the unit then
      // use.
      room = DungeonFindLevelEntryPosition(level.act, static_cast<i32>(o.level), 0, &x, &y, size);
      if (!room) {
        WalkCloseLevel(&level);
        return Fail("level " + std::to_string(o.level) + " has no free entry square");
      }
    } else {
      for (DrlgRoom* r = level.level->ptRoomFirst; r && !room; r = r->ptNext) {
        // Whole division gives the tile of a square: 200 to 204 all give 40. Only the room whose
        // tiles cover the square is activated, and the loop ends with it.
        const i32 tx = x / 5, ty = y / 5;
        if (tx >= r->nTileX && tx < r->nTileX + r->nTileWidth && ty >= r->nTileY && ty < r->nTileY + r->nTileHeight)
          room = DrlgActivateRoom(r);
      }
      if (!room || !Holds(room, x, y)) {
        WalkCloseLevel(&level);
        return Fail("no room of level " + std::to_string(o.level) + " holds " + std::to_string(x) + "," +
                    std::to_string(y));
      }
    }
  }
  walker.Create(level.act, o.unit, room, x, y, o.client);
  // The test needs the unit's own footprint and block mask, so the unit is placed first and taken
  // away again when the square is not free.
  if (!walker.StandsFree()) {
    walker.Free();
    WalkCloseLevel(&level);
    return Fail("the square " + std::to_string(x) + "," + std::to_string(y) + " is not free for the unit");
  }
  std::printf("start %d %d\n", x, y);
  // The last argument allows one request only: when the steps run out before the target, the walk
  // ends as stopped.
  const bool reached = walker.WalkTo(
      o.toX, o.toY, static_cast<i32>(o.frames),
      [](i32 frame, i32 fx, i32 fy) {
        std::printf("frame %d %d %d\n", frame, fx, fy);
        return true;
      },
      nullptr, false);
  std::puts(reached ? "reached" : "stopped");
  std::fflush(stdout);
  walker.Free();
  WalkCloseLevel(&level);
  return reached ? 0 : 1;
}

int RunPathCheck(const Options& o) {
  WalkLevel level;
  std::string why;
  if (!WalkOpenLevel(&level, static_cast<i32>(o.level), static_cast<u32>(o.seed), false, true, &why))
    return Fail(why);
  if (level.rooms.empty()) {
    WalkCloseLevel(&level);
    return Fail("level " + std::to_string(o.level) + " has no room");
  }
  // The budget is a setting of the path code, not of this walk, so it is put back to the default
  // before the function returns.
  PathSetExpansionBudget(static_cast<i32>(o.budget));
  // Taken before the first unit exists; a later copy would hold a footprint and the comparison at
  // the end would be wrong.
  RoomWords tiles = WalkRoomWords(level.act);
  // The generator's sequence is fixed by the standard and the draws use plain remainders, not
  // library distributions, which may differ between libraries. The same seed therefore draws the
  // same numbers again.
  std::mt19937 random(static_cast<u32>(o.seed));
  i64 found = 0, failures = 0;
  i32 maxExpansions = 0;
  auto failed = [&](const std::string& what) {
    // All failures are counted for the exit status, but only the first 20 are printed.
    if (++failures <= 20) std::printf("%s\n", what.c_str());
  };
  for (i64 pair = 0; pair < o.pairs; ++pair) {
    // A free start: rooms at random, squares at random in them.
    Walker walker;
    i32 sx = 0, sy = 0;
    // A square that is not free frees the walker, which clears unit() and lets the loop draw
    // again. A unit left after the loop therefore stands on a free start.
    for (i32 tries = 0; tries < 10000 && !walker.unit(); ++tries) {
      GameRoom* room = level.rooms[random() % level.rooms.size()];
      const RoomCoords& c = room->tRoomCoords;
      sx = c.nGameX + static_cast<i32>(random() % static_cast<u32>(c.nSizeGameX));
      sy = c.nGameY + static_cast<i32>(random() % static_cast<u32>(c.nSizeGameY));
      walker.Create(level.act, o.unit, room, sx, sy, false);
      if (!walker.StandsFree()) walker.Free();
    }
    if (!walker.unit()) {
      failed("pair " + std::to_string(pair) + ": no free start");
      // If 10000 draws found no start, further pairs would hardly fare better. The loop ends, and
      // the map comparison and summary still run.
      break;
    }
    // The remainder by 51 runs from 0 to 50, which gives offsets from -25 to 25. The target is not
    // tested: it may be blocked or outside the level, and then the pair is just not counted as
    // found.
    const i32 tx = sx + static_cast<i32>(random() % (2 * kPairRange + 1)) - kPairRange;
    const i32 ty = sy + static_cast<i32>(random() % (2 * kPairRange + 1)) - kPairRange;
    const std::string name = "pair " + std::to_string(pair) + " " + std::to_string(sx) + "," + std::to_string(sy) +
                             " to " + std::to_string(tx) + "," + std::to_string(ty);
    const bool reached = walker.WalkTo(
        tx, ty, kCheckFrames,
        [&](i32 frame, i32 x, i32 y) {
          if (walker.StandsFree()) return true;
          failed(name + ": frame " + std::to_string(frame) + " stands on " + std::to_string(x) + "," +
                 std::to_string(y) + ", not free for it");
          return false;
        },
        [&](i32) {
          // The hook's own argument is the result of PathFindPath, not the search work, so the
          // count is read from the path code right after the request. A count equal to the budget
          // holds: 2000 passes and 2001 fails. The largest count is noted before the test, so
          // maxexp includes a failing one.
          const i32 count = PathGetLastExpansionCount();
          maxExpansions = std::max(maxExpansions, count);
          if (o.budget == 0 || count <= o.budget) return true;
          failed(name + ": a request counted " + std::to_string(count) + " expansions");
          return false;
        });
    if (reached) ++found;
    walker.Free();
  }
  // Every unit is gone: each room's words are the ones taken before the
  // first unit came.
  const RoomWords after = WalkRoomWords(level.act);
  for (const auto& [room, words] : tiles) {
    // The saved room pointer is only a key until it is found among the act's present rooms; a
    // released room must not be read for its position.
    const auto it = after.find(room);
    if (it == after.end()) {
      failed("a room of the level was released");
    } else if (it->second != words) {
      failed("the collision map of the room at " + std::to_string(room->tRoomCoords.nGameX) + "," +
             std::to_string(room->tRoomCoords.nGameY) + " differs from its tile words");
    }
  }
  PathSetExpansionBudget(PATH_EXPANSION_BUDGET);
  std::printf("pairs %lld found %lld maxexp %d\n", o.pairs, static_cast<long long>(found), maxExpansions);
  std::fflush(stdout);
  WalkCloseLevel(&level);
  // Pairs that did not reach their target are no failure; only broken checks change the status.
  return failures == 0 ? 0 : 1;
}

int RunCommand(const std::string& dir, const std::string& command, const std::vector<std::string>& args) {
  Options o;
  std::string why;
  if (!Parse(command, args, &o, &why)) return Fail(why);
  LogSetPrefix("VqWorld");
  if (!vqdata::DataHostStartWithTables(dir, "vqworld", &why)) return Fail(why);
  // From here on the status is kept instead of returned, so that the tiles and the data host are
  // released on every way out.
  int status = 0;
  if (!CheckAgainstTables(&o, &why))
    status = Fail(why);
  else
    status = command == "walk" ? RunWalk(o) : RunPathCheck(o);
  VqCMPTileProjectFreeAll();
  vqdata::DataHostStopWithTables();
  return status;
}

}  // namespace

// Returns the reason for a refusal, or an empty string when the type may be used. The range is
// tested first because the type then indexes the function table.
std::string WalkRefusedType(const WalkUnit& kind, i32 type) {
  if (type < 0 || type >= NUM_PATH_TYPES) return "no path type " + std::to_string(type);
  if (!kind.monster && type == PATH_TYPE_TOWARD) return "a player never takes path type 2";
  // A walking type needs a search function and none of the missile bits.
  if (!scpfnPathFunction[type] || (PathGetTypeBits(type) & PATH_MISSILE_MASK))
    return "path type " + std::to_string(type) + " is not a walking type";
  return {};
}

// Opens a level in an act of its own. On success the caller must end it with WalkCloseLevel; on
// failure nothing is left open. The rooms list is filled only with allActive.
bool WalkOpenLevel(WalkLevel* out, i32 levelId, u32 seed, bool client, bool allActive, std::string* why) {
  *out = {};
  const i32 actNo = DungeonGetActFromLevelId(levelId);
  if (actNo < 0 || actNo > 4) return *why = "level " + std::to_string(levelId) + " has no act", false;
  out->act = ActCreate(static_cast<u8>(actNo), seed, client ? 1 : 0, nullptr, 0, nullptr,
                       client ? 0 : DungeonGetTownLevelId(actNo), nullptr, nullptr);
  Drlg* drlg = ActGetDrlg(out->act);
  out->level = DrlgGetLevel(drlg, levelId);
  // The level may already have its rooms from the act's creation, so it is built only when it has
  // none.
  if (!out->level->ptRoomFirst) DrlgBuildLevel(out->level);
  if (!out->level->ptRoomFirst) {
    WalkCloseLevel(out);
    return *why = "level " + std::to_string(levelId) + " builds no room", false;
  }
  if (allActive)
    for (DrlgRoom* r = out->level->ptRoomFirst; r; r = r->ptNext)
      if (GameRoom* room = DrlgActivateRoom(r)) out->rooms.push_back(room);
  return true;
}

// Frees the act and with it every room the struct points to, so walkers must be freed before. The
// reset makes a second call do nothing.
void WalkCloseLevel(WalkLevel* level) {
  if (level->act) ActFree(level->act);
  *level = {};
}

// Copies the words of each active room of the act, not just of the walked level, so a footprint
// left in a neighbouring level is noticed too.
RoomWords WalkRoomWords(const WorldAct* act) {
  RoomWords words;
  for (const GameRoom* room = ActGetFirstRoom(act); room; room = room->ptNextInAct) {
    const RoomCollision* m = room->ptCollision;
    if (!m || !m->pGrid) continue;
    words[room].assign(m->pGrid, m->pGrid + m->tCoords.nSizeGameX * m->tCoords.nSizeGameY);
  }
  return words;
}

// Puts a new unit on the square, first freeing the one held before. Class, act, mode and seed are
// set before PathCreate, which receives the unit. The caller tests the square afterwards with
// StandsFree.
void Walker::Create(WorldAct* act, const WalkUnit& kind, GameRoom* room, i32 x, i32 y, bool client) {
  Free();
  m_unit = UnitAlloc(nullptr, kind.monster ? UNIT_MONSTER : UNIT_PLAYER, __FILE__, __LINE__);
  m_unit->dwClassId = kind.monster ? kind.classId : 0;
  m_unit->pAct = act;
  m_unit->dwMode = 2;  // walking: the searches may lift its footprint
  // The seed depends only on the square, so a unit started there again begins with the same one:
  // (200, 100) gives 13107300.
  SeedInit(&m_unit->tSeed, static_cast<u32>(x * 65536 + y));
  m_path = PathCreate(nullptr, room, x, y, m_unit, client ? 1 : 0);
  if (kind.type >= 0) PathSetType(m_path, kind.type);
  m_held = room;
  // Takes a reference on the start room, which FollowRoom moves along and Free gives back.
  DungeonChangeActiveRoom(nullptr, m_held);
}

// Undoes Create; without a unit it does nothing. The footprint and the room entry are removed
// while the path still exists, since both steps depend on where it says the unit stands. The path
// goes next and the unit last, with its path handle cleared in between so that it does not point
// to freed memory.
void Walker::Free() {
  if (!m_unit) return;
  if (m_held) DungeonChangeActiveRoom(m_held, nullptr);
  m_held = nullptr;
  PathRemoveUnitFootprint(m_unit, 1);
  if (m_path->hRoom) UnitRemoveFromRoom(m_unit);
  PathFree(nullptr, m_path);
  m_unit->hPath = nullptr;
  UnitFree(m_unit, __FILE__, __LINE__);
  m_unit = nullptr;
  m_path = nullptr;
}

// The unit's own footprint would block its own square, so it is lifted for the test and put back
// after it. The result is stored first so that the footprint returns in both cases. Though const,
// the method changes the room's collision map for that moment. A unit without a room does not
// stand free.
bool Walker::StandsFree() const {
  if (!m_path->hRoom) return false;
  PathRemoveUnitFootprint(m_unit, 1);
  const bool free = CollisionTestPattern(m_path->hRoom, PathGetX(m_path), PathGetY(m_path),
                                         m_path->nFootprintPattern, static_cast<u16>(m_path->nBlockMask)) == 0;
  PathAddUnitFootprint(m_unit);
  return free;
}

// Hands the reference from the old room to the new one in a single call, and only when the unit
// has changed rooms.
void Walker::FollowRoom() {
  GameRoom* now = PathGetRoom(m_path);
  if (now == m_held) return;
  DungeonChangeActiveRoom(m_held, now);
  m_held = now;
}

// Moves the unit one step per frame and returns true once it stands on the target. It returns
// false when the frames run out, a request finds no path, a hook says stop, or the steps end short
// and askAgain is off.
bool Walker::WalkTo(i32 x, i32 y, i32 frames, const FrameHook& onFrame, const RequestHook& onRequest,
                    bool askAgain) {
  bool asked = false;
  for (i32 frame = 1; frame <= frames; ++frame) {
    // Tested before any request, so a unit that starts on its target arrives without a frame or a
    // search.
    if (PathGetX(m_path) == x && PathGetY(m_path) == y) return true;
    if (!PathHasSteps(m_path)) {
      if (asked && !askAgain) return false;
      asked = true;
      // Stopped short, or not started: the speed back and a new request.
      PathSetVelocity(m_path, 0x800);
      PathSetTargetCoords(m_path, x, y);
      const i32 count = PathFindPath(m_path, m_unit, 0);
      // The hook runs before the test for an empty path, so searches that found nothing are
      // measured as well.
      if (onRequest && !onRequest(count)) return false;
      if (count == 0) return false;
    }
    PathAdvanceStep(m_unit, 1024);
    PathTurnStep(m_path);
    // The step may have crossed into another room. The reference follows before the hook, which
    // then sees the unit's new square and room together.
    FollowRoom();
    if (onFrame && !onFrame(frame, PathGetX(m_path), PathGetY(m_path))) return false;
  }
  // The test at the top of the loop does not see the move of the last frame: with frames 1, a unit
  // arriving in frame 1 is recognised only here.
  return PathGetX(m_path) == x && PathGetY(m_path) == y;
}

int WalkCommand(const std::string& dir, const std::vector<std::string>& args) {
  return RunCommand(dir, "walk", args);
}

int PathCommand(const std::string& dir, const std::vector<std::string>& args) {
  return RunCommand(dir, "path", args);
}

}  // namespace vqworld
