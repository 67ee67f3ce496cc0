/*
 * Drives the room activation of one grid level from text lines and prints the resulting state as
 * text. ActivateStart creates the grid, ActivateLine applies one line to it, ActivateDump renders
 * counters and rooms, and ActivateStop frees the grid. They share an ActivateRun, whose player
 * field is the room the player is in, or null when in none. A line or a dump needs a start that
 * succeeded, as both dereference the grid unchecked.
 */
#include "ActivateProbe.h"

#include <cstdlib>
#include <sstream>
#include <vector>

#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"

namespace vqworld {

namespace {

constexpr long long kMaxRepeat = 1000000;

// The whole text must be a number: "7x" stops the parse at the x and fails. A value too big for
// strtoll comes back clamped to the type's limit, which the narrower ranges used here refuse. On
// failure out keeps its old value.
bool Number(const std::string& text, long long low, long long high, long long* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (*end || v < low || v > high) return false;
  *out = v;
  return true;
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Index 0 gives the grid's origin plus half a room, so the tile lies inside the room rather than
// on its border.
i32 CentreTile(i32 index) { return kGridOriginTile + index * kGridRoomTiles + kGridRoomTiles / 2; }

}  // namespace

bool ActivateStart(ActivateRun* run, GridSpec spec, std::string* why) {
  spec.activate = false;
  run->grid = GridCreate(spec, why);
  run->levelId = spec.levelId;
  run->player = nullptr;
  return run->grid != nullptr;
}

void ActivateStop(ActivateRun* run) {
  GridFree(run->grid);
  run->grid = nullptr;
  run->player = nullptr;
}

// Arguments are checked before any call that changes the grid, so a refused line leaves the state
// as it was.
bool ActivateLine(ActivateRun* run, const std::string& line, std::string* why) {
  const std::vector<std::string> w = Words(line);
  if (w.empty()) return *why = "an empty line", false;
  Grid* g = run->grid;
  Drlg* drlg = ActGetDrlg(g->act);
  const std::string& op = w[0];
  long long c = 0, r = 0, n = 0;
  if (op == "move" || op == "hold" || op == "release") {
    if (w.size() != 3 || !Number(w[1], 0, g->width - 1, &c) || !Number(w[2], 0, g->height - 1, &r))
      return *why = op + " takes a column 0-" + std::to_string(g->width - 1) + " and a row 0-" +
                    std::to_string(g->height - 1),
             false;
    const i32 x = CentreTile(static_cast<i32>(c)), y = CentreTile(static_cast<i32>(r));
    if (op == "move") {
      DrlgRoom* room = DrlgGetRoomAtTile(x, y, drlg, nullptr, DrlgGetLevel(drlg, run->levelId));
      // The call takes the room left and the room entered; a first move, or one after leave,
      // passes null as the room left.
      DrlgChangeActiveRoom(run->player, room);
      run->player = room;
    } else if (op == "hold") {
      DungeonHoldRoomAtTile(g->act, run->levelId, x, y, nullptr);
    } else {
      DungeonReleaseRoomAtTile(g->act, run->levelId, x, y, nullptr);
    }
    return true;
  }
  if (op == "leave" || op == "untile") {
    if (w.size() != 1) return *why = op + " takes nothing", false;
    if (op == "leave") {
      DrlgChangeActiveRoom(run->player, nullptr);
      run->player = nullptr;
      return true;
    }
    // The client releases its rooms itself: one script serves both sides.
    if (DrlgTestClient(drlg)) return true;
    // Gathered first, removed after: the walk never reads ptNextInAct from a removed room, and
    // each test sees the state before any removal.
    std::vector<GameRoom*> gone;
    for (GameRoom* room = ActGetFirstRoom(g->act); room; room = room->ptNextInAct)
      if (DungeonTestRoomCanUnTile(g->act, room)) gone.push_back(room);
    for (GameRoom* room : gone) DungeonRemoveRoom(g->act, room);
    return true;
  }
  if (op == "prebuild" || op == "idle") {
    if (w.size() != 2 || !Number(w[1], 0, kMaxRepeat, &n))
      return *why = op + " takes a count 0-" + std::to_string(kMaxRepeat), false;
    for (long long i = 0; i < n; ++i) {
      if (op == "prebuild")
        DrlgPrebuildTick(drlg);
      else
        DrlgReleaseIdleLevels(drlg);
    }
    return true;
  }
  return *why = "unknown line \"" + op + "\"", false;
}

std::string ActivateDump(const ActivateRun& run, i32 step, const std::string& line) {
  const Grid* g = run.grid;
  const Drlg* drlg = ActGetDrlg(g->act);
  // A level that is not found prints as zeros.
  const DrlgLevel* level = DrlgFindLevel(drlg, run.levelId);
  std::ostringstream out;
  out << "step " << step << ' ' << line << '\n';
  out << "level rooms " << (level ? level->nRooms : 0) << " players " << (level ? level->nPlayers : 0) << " delay "
      << (level ? level->nReleaseDelay : 0) << '\n';
  out << "counts built " << drlg->nRoomsBuilt << " released " << drlg->nRoomsReleased << '\n';
  for (i32 y = 0; y < g->height; ++y)
    for (i32 x = 0; x < g->width; ++x) {
      const DrlgRoom* room = GridDrlgRoom(g, x, y);
      // A grid position with no room gets no line, so the number of room lines can be below width
      // times height.
      if (!room) continue;
      out << "room " << x << ' ' << y << " status " << int(room->bStatus) << " refs " << room->dwActivationRefs[0]
          << ' ' << room->dwActivationRefs[1] << ' ' << room->dwActivationRefs[2] << ' '
          << room->dwActivationRefs[3] << " built " << ((room->dwFlags & DRLGROOM_TILES_BUILT) ? 1 : 0) << " game "
          << (room->ptGameRoom ? 1 : 0) << " stamp " << room->dwSeedStamp << '\n';
    }
  return out.str();
}

}  // namespace vqworld
