/*
 * Runs the gen subcommand. GenParse turns arguments into options and refuses mixes that do not go
 * together; GenRun then starts the data tables and takes one of two paths. RunDump makes one act,
 * builds and activates the level, rebuilds it if asked, and writes the text, map and picture.
 * RunCheck makes a server act per seed, follows the town's warps, builds and activates the level,
 * and passes one list of faults through the checks that suit its type. Rooms are measured in tiles
 * and the raster in game squares, five to a tile.
 */
#include "WorldGen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "Corbel/Src/LogManager.h"
#include "DataHost.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/LevelGen.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/Maze.h"
#include "VqCommon/DRLG/Outdoor.h"
#include "VqCommon/DRLG/Preset.h"
#include "VqCommon/DRLG/RoomAnim.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonCoords.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/RANDOM/Seed.h"
#include "WorldBuild.h"
#include "WorldDump.h"
#include "WorldRaster.h"
#include "media/VqCMPTileCache.h"
#include "tools/ToolArgs.h"

namespace vqworld {

// GenParse enforces the limits and option mixes told here, so a change to one needs a change to
// the other.
const char kGenUsage[] =
    "usage: vqworld DATADIR gen --level L --seed S [--side server|client]\n"
    "                           [--order list|reverse|random:N] [--rebuild] [--dump FILE]\n"
    "                           [--anim-steps N] [--map FILE] [--png FILE] [--layout-only]\n"
    "       vqworld DATADIR gen --level L (--seed S | --seeds FIRST-LAST) --check\n"
    "Makes the act of level L with seed S on the side (default server), builds\n"
    "level L and activates every room of it, in the level's room order (list),\n"
    "its reverse, or shuffled by seed N (random:N). --rebuild then removes the\n"
    "level's game rooms, frees its rooms (keeping their saved state), builds it\n"
    "again and activates every room again. The dump (standard output without\n"
    "--dump) holds:\n"
    "  side server|client                       (the only line the sides differ in)\n"
    "  level ID type T rect X Y W H rooms N      (T the level type; the rectangle in tiles)\n"
    "  room X Y W H def D file F flags G stamp S (rooms by y, then x; G in hex)\n"
    "    exit DIR X Y                            (each exit: direction 0-3, the corner\n"
    "                                             of the room or level it leads to)\n"
    "    warp ID X Y                             (each warp link: warp id, far room)\n"
    "    unit TYPE CLASS MODE X Y                (preset units, sorted; game squares\n"
    "                                             from the room's corner)\n"
    "    game seed S crc C                       (or \"game none\"; the game room's\n"
    "                                             seed (low word) and the CRC-32 of\n"
    "                                             its collision words)\n"
    "    logic N                                 (a room of more than one logic area)\n"
    "    area X0 Y0 X1 Y1 ID FILLER              (each area: tiles, x1 y1 past the end;\n"
    "                                             ids from 1 as the dump meets them)\n"
    "  outdoor flags F cells W H                 (outdoor levels, after the level line,\n"
    "  cell X Y def D flags F                     and each cell: its preset, its flags)\n"
    "  road I end X Y S start X Y hub X Y points N  (each road: its end at the border\n"
    "                                             and side, start, hub, tile points)\n"
    "  anim O M S frames N pos P                 (every animation of the level, sorted)\n"
    "  tile floor|wall|roof X Y O MAIN SUB RARITY FLAGS   (every tile, sorted;\n"
    "                                             level tiles, FLAGS in hex)\n"
    "--layout-only leaves out the unit and game lines (what a game adds).\n"
    "A run of the same level and seed gives the same dump from line 2 on for\n"
    "either side, activation order and after a rebuild.\n"
    "--anim-steps N steps the animations around the level's first room N times\n"
    "before the dump. --map FILE writes a character a square of the level's\n"
    "rectangle, rows by y: ' ' no room, '#' collision bit 0x1, '.' free, 'W' a\n"
    "warp tile; --png FILE the same a pixel a square (black, grey, light, red;\n"
    "on outdoor levels roads brown and water blue).\n"
    "\n"
    "--check makes a server act per seed and checks level L: its rooms lie\n"
    "inside the level and do not overlap, every room exit has its way back,\n"
    "every room of a maze level is reached through exits from the first, on a\n"
    "maze two rooms sharing an edge let a player's cross through exactly when\n"
    "an exit links them (on a maze no other level joins, a grid filler must\n"
    "where an exit links it and may elsewhere; where one joins, fillers may\n"
    "stay shut), an outdoor level's cells make its rooms without overlap or gap\n"
    "(blocked and preset cells aside) and every free square is reached from its\n"
    "start room or through a gate from a neighbour, every exit of an outdoor\n"
    "level's list (but between two jungle levels, which touch where the\n"
    "jungle's layout may not join them) has a passable square on its stretch\n"
    "of the outer ring (free with the squares beside it, a player's square\n"
    "inward of it), a bordered outdoor level's outer ring of squares is blocked\n"
    "but in gate cells and the pieces laid at them (the desert's opening pieces\n"
    "among them) and along the stretches shared with a\n"
    "neighbour where no border is laid (beside a preset level; every shared\n"
    "stretch of a level type without border pieces), its builder's required\n"
    "presets (the first act's feature, the desert's key presets, the fifth\n"
    "act's required rows) stand once, a room\n"
    "holds a stairs (a warp tile) exactly when the level's row names a warp,\n"
    "and, when the town leads to L, with a player in the town's warp room each\n"
    "warp into L leads to a stairs room and its way back to that room. Faults go to\n"
    "standard error, one a line with its seed; the last line says \"level L\n"
    "seeds FIRST-LAST checked N failed F\".\n"
    "\n"
    "Exit status 0 when done (every seed passing), 1 for bad arguments, 2 when\n"
    "a check fails, 255 when the program stops on a broken check or broken\n"
    "data (the log names it; VQ_LOG_TO_STDERR=1 shows it on standard error).\n";

namespace {

using toolargs::Number;

// Adds the hint at the help text to the reason; callers hand the result on as the exit status.
int Fail(const std::string& why) { return toolargs::Fail("vqworld", why + " (vqworld gen --help)"); }

WorldAct* MakeAct(i32 levelId, u32 seed, bool client) { return WorldMakeActOfLevel(levelId, seed, client); }

DrlgLevel* BuildLevel(WorldAct* act, i32 levelId) { return WorldBuildLevel(act, levelId); }

std::vector<DrlgRoom*> RoomsOf(const DrlgLevel* level) { return WorldLevelRooms(level); }

// Reorders a copy of the room pointers, so the level's own list, which the dump and the checks
// walk, keeps its order.
void ActivateAll(DrlgLevel* level, const GenOptions& o) {
  std::vector<DrlgRoom*> rooms = RoomsOf(level);
  if (o.order == GenOptions::kReverse) std::reverse(rooms.begin(), rooms.end());
  if (o.order == GenOptions::kRandom) {
    SeedRecord seed;
    SeedInit(&seed, o.orderSeed);
    // Shuffles from the end: the last of the i rooms still open swaps with one rolled among those
    // i, itself included. The rolls come only from orderSeed, so the same N and room count give
    // the same order. With one room or none the loop does not run.
    for (size_t i = rooms.size(); i > 1; --i)
      std::swap(rooms[i - 1], rooms[SeedRoll(&seed, static_cast<i32>(i))]);
  }
  WorldActivateRooms(rooms);
}

// Takes the level down and builds it again in the same act. The level pointer stays in use, but
// room pointers taken earlier do not survive, so the caller has to list and activate the rooms
// anew.
void Rebuild(WorldAct* act, DrlgLevel* level) {
  // The rooms are gathered before any is removed, so the walk does not follow the next pointer of
  // a room already gone.
  std::vector<GameRoom*> gone;
  for (GameRoom* g = ActGetFirstRoom(act); g; g = g->ptNextInAct)
    if (g->ptDrlgRoom && g->ptDrlgRoom->ptDrlgLevel == level) gone.push_back(g);
  for (GameRoom* g : gone) DungeonRemoveRoom(act, g);
  // The game rooms go first because they refer to the level rooms freed here.
  DrlgFreeLevelContents(ActGetDrlg(act)->ptMemPool, level, 1);
  DrlgBuildLevel(level);
}

// The level's row names a warp on some exit slot.
bool NamesAWarp(i32 levelId) {
  const LevelDefsRecord* defs = DataTablesGetLevelDefsRecord(levelId);
  // A level without a row counts as naming no warp; in a row, -1 marks an empty slot.
  if (!defs) return false;
  for (i32 s = 0; s < LEVEL_VIS_MAX; ++s)
    if (defs->nWarp[s] != -1) return true;
  return false;
}

// The answer comes from the room's preset units and not from its tiles: one unit of the room-tile
// type makes it a stairs room.
bool HoldsStairs(const DrlgRoom* room) {
  for (const PresetUnit* u = room->ptPresetUnits; u; u = u->ptNext)
    if (u->nUnitType == PRESETUNIT_ROOMTILE) return true;
  return false;
}

std::string CornerText(const DrlgRoom* r) { return std::to_string(r->nTileX) + " " + std::to_string(r->nTileY); }

// The built and activated level: inside its rectangle, no overlaps, exits in
// pairs, all reached from the first (maze levels), a stairs room.
void CheckRooms(const DrlgLevel* level, std::vector<std::string>* faults) {
  const std::vector<DrlgRoom*> rooms = RoomsOf(level);
  // The reachability test below starts from rooms.front(), so an empty level ends the check here
  // with a single fault.
  if (rooms.empty()) return faults->push_back("the level has no rooms");
  const DrlgRect box = DrlgLevelGetRect(level);
  // Lets an exit's far room be recognised by its address before the pointer is followed.
  const std::set<const DrlgRoom*> members(rooms.begin(), rooms.end());
  for (size_t i = 0; i < rooms.size(); ++i) {
    const DrlgRoom* r = rooms[i];
    // The far edges are exclusive: a room at x 10 of width 8 covers tiles 10 to 17 and may end at
    // 18 when the level does.
    if (r->nTileX < box.nX || r->nTileY < box.nY || r->nTileX + r->nTileWidth > box.nX + box.nWidth ||
        r->nTileY + r->nTileHeight > box.nY + box.nHeight)
      faults->push_back("room " + CornerText(r) + " lies outside the level");
    for (size_t k = i + 1; k < rooms.size(); ++k) {
      const DrlgRoom* o = rooms[k];
      // The comparisons are strict so that neighbours may touch: rooms over 0 to 8 and 8 to 16
      // share an edge without overlapping. Starting k at i + 1 reports a pair once.
      if (r->nTileX < o->nTileX + o->nTileWidth && o->nTileX < r->nTileX + r->nTileWidth &&
          r->nTileY < o->nTileY + o->nTileHeight && o->nTileY < r->nTileY + r->nTileHeight)
        faults->push_back("rooms " + CornerText(r) + " and " + CornerText(o) + " overlap");
    }
    for (const DrlgRoomExit* e = r->ptExits; e; e = e->ptNext) {
      // ptOther is read as a room only for this kind of exit, so the test has to come before the
      // cast.
      if (e->nKind != DRLGEXIT_ROOM) continue;
      const auto* other = static_cast<const DrlgRoom*>(e->ptOther);
      if (!members.count(other)) {
        faults->push_back("room " + CornerText(r) + " has an exit to a room outside the level");
        continue;
      }
      bool back = false;
      // Directions are opposite when they differ by 2, wrapped to 0-3: an exit of direction 3
      // needs one of direction (3 + 2) & 3 = 1 that points at this very room.
      for (const DrlgRoomExit* b = other->ptExits; b; b = b->ptNext)
        back |= b->ptOther == r && b->nDirection == ((e->nDirection + 2) & 3);
      if (!back)
        faults->push_back("the exit " + std::to_string(e->nDirection) + " of room " + CornerText(r) +
                          " has no way back");
    }
  }
  if (level->nDrlgType == 1) {
    // The rooms of one chamber (a preset region larger than a room) hang together.
    std::map<const void*, std::vector<const DrlgRoom*>> chambers;
    for (const DrlgRoom* r : rooms) {
      const PresetRoomData* data = PresetGetRoomData(r);
      // A room without a region is keyed by its own address and so makes a chamber of one.
      chambers[data && data->ptRegion ? static_cast<const void*>(data->ptRegion) : r].push_back(r);
    }
    // The lookup uses the same key as the loop above. It must be asked only for rooms of this
    // level, since a room unknown to the map would add an empty chamber.
    auto chamberOf = [&](const DrlgRoom* r) -> const std::vector<const DrlgRoom*>& {
      const PresetRoomData* data = PresetGetRoomData(r);
      return chambers[data && data->ptRegion ? static_cast<const void*>(data->ptRegion) : r];
    };
    std::set<const DrlgRoom*> seen;
    std::deque<const DrlgRoom*> todo;
    // Reaching one room reaches its whole chamber, even where no exit joins the chamber's rooms.
    // The insertion tells whether a room is new, so a room is queued once at most and the walk
    // ends on a maze with loops.
    auto visit = [&](const DrlgRoom* r) {
      for (const DrlgRoom* member : chamberOf(r))
        if (seen.insert(member).second) todo.push_back(member);
    };
    visit(rooms.front());
    while (!todo.empty()) {
      const DrlgRoom* r = todo.front();
      todo.pop_front();
      // Exits to other levels are passed over, which keeps seen a subset of rooms and makes the
      // two sizes comparable below.
      for (const DrlgRoomExit* e = r->ptExits; e; e = e->ptNext)
        if (e->nKind == DRLGEXIT_ROOM && members.count(static_cast<const DrlgRoom*>(e->ptOther)))
          visit(static_cast<const DrlgRoom*>(e->ptOther));
    }
    if (seen.size() != rooms.size())
      faults->push_back(std::to_string(rooms.size() - seen.size()) + " rooms are not reached from the first");
  }
  const bool stairs = std::any_of(rooms.begin(), rooms.end(), HoldsStairs);
  if (NamesAWarp(level->eLevelId) && !stairs) faults->push_back("no room holds a stairs");
  if (!NamesAWarp(level->eLevelId) && stairs) faults->push_back("a room holds a stairs but the level names no warp");
}

// A player's cross passes between two chambers that share an edge exactly
// when an exit links them. On a maze no other level touches, the fillers that
// pad its grid are its way in: a filler must let a cross through where an
// exit links it to a chamber and may elsewhere. Where a level joins the maze,
// its chambers are the way and the fillers may stay shut. A chamber larger
// than a room is the rooms of its preset region.
void CheckCrossings(const DrlgLevel* level, const LevelRaster& raster, std::vector<std::string>* faults) {
  // The same mask as kWalk in the outdoor checks, so they all ask the raster the same question
  // about a player.
  constexpr u16 kPlayer = 0x1C09;
  const std::vector<DrlgRoom*> rooms = RoomsOf(level);
  // Joined: another level of the act shares an edge with the maze's rectangle.
  bool joined = false;
  for (const DrlgLevel* other = level->ptDrlg ? level->ptDrlg->ptLevelFirst : nullptr; other && !joined;
       other = other->ptNext) {
    // A level with an empty rectangle has no edge to share.
    if (other == level || other->nTileWidth <= 0 || other->nTileHeight <= 0) continue;
    i32 gx = 0, gy = 0;
    DrlgRectGaps(DrlgLevelGetRect(level), DrlgLevelGetRect(other), 0, &gx, &gy);
    // A gap of 0 on one axis means the rectangles touch there, and a gap below 0 on the other
    // means they run beside each other for some length. Rectangles that meet only at a corner have
    // two gaps of 0 and do not count as joined.
    joined = (gx == 0 && gy < 0) || (gy == 0 && gx < 0);
  }
  auto chamber = [](const DrlgRoom* r) -> const void* {
    const PresetRoomData* data = PresetGetRoomData(r);
    return data && data->ptRegion ? static_cast<const void*>(data->ptRegion) : r;
  };
  auto filler = [](const DrlgRoom* r) { return PresetGetRoomDefId(r) == MAZE_FILLER_DEF; };
  // What is known of two chambers: linked comes from the exits, edge and the crossing from the
  // rectangles. The two rooms are the first that met under the key; they name the pair in a fault
  // and answer whether it holds a filler.
  struct Pair {
    const DrlgRoom* a;
    const DrlgRoom* b;
    bool linked = false;
    bool edge = false;
    // -1 stands for no crossing found yet; the tests look at crossX alone, so a found crossing
    // must have x at 0 or above.
    i32 crossX = -1, crossY = -1;
  };
  std::map<std::pair<const void*, const void*>, Pair> pairs;
  // Puts the two keys in address order so that (a, b) and (b, a) share one entry, and makes it at
  // the first call. The map is walked by key, so faults come out in address order and not in room
  // order.
  auto entry = [&](const DrlgRoom* a, const DrlgRoom* b) -> Pair& {
    const void* ka = chamber(a);
    const void* kb = chamber(b);
    auto key = ka < kb ? std::make_pair(ka, kb) : std::make_pair(kb, ka);
    auto it = pairs.find(key);
    if (it == pairs.end()) it = pairs.emplace(key, Pair{a, b}).first;
    return it->second;
  };
  // First pass: exits mark their chambers as linked, whether or not the rectangles touch. An exit
  // from either side is enough, since CheckRooms has looked for the way back. Exits inside a
  // chamber say nothing about crossings.
  for (const DrlgRoom* a : rooms)
    for (const DrlgRoomExit* e = a->ptExits; e; e = e->ptNext)
      if (e->nKind == DRLGEXIT_ROOM && chamber(a) != chamber(static_cast<const DrlgRoom*>(e->ptOther)))
        entry(a, static_cast<const DrlgRoom*>(e->ptOther)).linked = true;
  // Second pass: every two rooms that share an edge are searched for a crossing. Several room
  // pairs may belong to one pair of chambers, and what they find adds up in its one entry.
  for (size_t i = 0; i < rooms.size(); ++i)
    for (size_t k = i + 1; k < rooms.size(); ++k) {
      const DrlgRoom* a = rooms[i];
      const DrlgRoom* b = rooms[k];
      // Two fillers side by side are not judged, whatever lies between them.
      if (chamber(a) == chamber(b) || (filler(a) && filler(b))) continue;
      i32 gx = 0, gy = 0;
      DrlgRectGaps(DrlgRoomGetRect(a), DrlgRoomGetRect(b), 0, &gx, &gy);
      // Vertical means the shared edge runs along y with the rooms side by side in x; horizontal
      // is the reverse. Rooms that are apart or meet at a corner are neither.
      const bool vertical = gx == 0 && gy < 0, horizontal = gy == 0 && gx < 0;
      if (!vertical && !horizontal) continue;
      Pair& p = entry(a, b);
      p.edge = true;
      // The squares on either side of the shared edge.
      const DrlgRoom* second = vertical ? (a->nTileX < b->nTileX ? b : a) : (a->nTileY < b->nTileY ? b : a);
      if (vertical) {
        // With rooms at tiles 10 and 18 the edge lies at square 90: 89 is the last column of the
        // first room and 90 the first of the second. A player's cross has to fit on both, at the
        // same y.
        const i32 x = second->nTileX * 5;
        // Only the stretch both rooms have is walked: tiles 4 to 12 beside 8 to 16 give squares 40
        // to 59. The search ends once the chambers have a crossing, even one found through other
        // rooms of theirs.
        const i32 y0 = std::max(a->nTileY, b->nTileY) * 5;
        const i32 y1 = std::min(a->nTileY + a->nTileHeight, b->nTileY + b->nTileHeight) * 5;
        for (i32 y = y0; y < y1 && p.crossX < 0; ++y)
          if (raster.CrossFree(x - 1, y, kPlayer) && raster.CrossFree(x, y, kPlayer)) p.crossX = x, p.crossY = y;
      } else {
        // The same search with the axes exchanged.
        const i32 y = second->nTileY * 5;
        const i32 x0 = std::max(a->nTileX, b->nTileX) * 5;
        const i32 x1 = std::min(a->nTileX + a->nTileWidth, b->nTileX + b->nTileWidth) * 5;
        for (i32 x = x0; x < x1 && p.crossX < 0; ++x)
          if (raster.CrossFree(x, y - 1, kPlayer) && raster.CrossFree(x, y, kPlayer)) p.crossX = x, p.crossY = y;
      }
    }
  for (const auto& [key, p] : pairs) {
    // Chambers that are linked without sharing an edge have no squares to compare, so they are not
    // judged here.
    if (!p.edge) continue;
    const std::string pair = "rooms " + CornerText(p.a) + " and " + CornerText(p.b);
    // A linked pair with a filler is let off only on a joined maze; on any other it needs a
    // crossing as two chambers do.
    if (p.linked && p.crossX < 0 && !(joined && (filler(p.a) || filler(p.b))))
      faults->push_back(pair + " are linked but no cross passes between them");
    // An open way without a link is a fault only between two rooms that are both no fillers,
    // joined or not.
    if (!p.linked && p.crossX >= 0 && !filler(p.a) && !filler(p.b))
      faults->push_back(pair + " are not linked but a cross passes at square " + std::to_string(p.crossX) + " " +
                        std::to_string(p.crossY));
  }
}

// Every cell of an outdoor level not blocked or under a preset is one room of
// its rectangle; every free square is reached from the start room or
// through a gate.
void CheckOutdoor(WorldAct* act, const DrlgLevel* level, const LevelRaster& raster, std::vector<std::string>* faults) {
  const DrlgOutdoorInfo* info = OutdoorGetInfo(level);
  if (!info || !info->tCellFlagGrid.pCells) return faults->push_back("the outdoor level has no cells");
  const std::vector<DrlgRoom*> rooms = RoomsOf(level);
  size_t plain = 0;
  for (i32 y = 0; y < info->tRect.nHeight; ++y)
    for (i32 x = 0; x < info->tRect.nWidth; ++x) {
      const u32 flags = DrlgGridGet(&info->tCellFlagGrid, x, y);
      // Either flag takes the cell out of the count of cells that must make a room.
      if (flags & (OUTDOOR_CELL_PRESET | OUTDOOR_CELL_BLOCKED)) continue;
      ++plain;
      // A cell is 8 tiles wide: cell 3 of a level at tile 100 starts at tile 124.
      const i32 tx = level->nTileX + 8 * x, ty = level->nTileY + 8 * y;
      // Corner, size and kind must all match, so a room shifted by a tile counts as missing. 0
      // finds a gap and 2 a double.
      const auto n = std::count_if(rooms.begin(), rooms.end(), [&](const DrlgRoom* r) {
        return r->nKind == OUTDOOR_ROOM_KIND && r->nTileX == tx && r->nTileY == ty && r->nTileWidth == 8 &&
               r->nTileHeight == 8;
      });
      if (n != 1)
        faults->push_back("cell " + std::to_string(x) + " " + std::to_string(y) + " makes " + std::to_string(n) +
                          " rooms");
    }
  const auto outdoorRooms = static_cast<size_t>(
      std::count_if(rooms.begin(), rooms.end(), [](const DrlgRoom* r) { return r->nKind == OUTDOOR_ROOM_KIND; }));
  // The loop above looks only at open cells; the totals also catch an outdoor room that stands on
  // no open cell.
  if (outdoorRooms != plain)
    faults->push_back(std::to_string(outdoorRooms) + " outdoor rooms for " + std::to_string(plain) + " open cells");

  constexpr u16 kWalk = 0x1C09;
  i32 tx = -1, ty = -1;
  // The start comes back as a game room, and the scan below needs the rectangle of its layout
  // room.
  GameRoom* start = DrlgGetLevelStartRoom(ActGetDrlg(act), level->eLevelId, 0, &tx, &ty);
  const DrlgRoom* startRoom = start ? DungeonGetDrlgRoomUnchecked(start) : nullptr;
  if (!startRoom) return faults->push_back("the outdoor level has no start room");
  // One byte per raster square, shared by all the floods, so an area once walked is not entered
  // again.
  std::vector<u8> seen(static_cast<size_t>(raster.Width()) * static_cast<size_t>(raster.Height()), 0);
  // Squares are counted across the act while the array begins at the raster's corner. Nothing is
  // clamped, so the square must lie on the raster.
  auto index = [&](i32 x, i32 y) {
    return static_cast<size_t>(y - raster.OriginY()) * static_cast<size_t>(raster.Width()) +
           static_cast<size_t>(x - raster.OriginX());
  };
  // Floods the free squares joined to (x, y); whether any lies on the level's
  // outer ring, which is open only along a gate to a neighbour.
  auto flood = [&](i32 x0, i32 y0) {
    // Squares are marked when they are queued and not when they are taken out, so two neighbours
    // cannot queue the same one.
    std::deque<std::pair<i32, i32>> todo{{x0, y0}};
    seen[index(x0, y0)] = 1;
    bool gate = false;
    while (!todo.empty()) {
      const auto [x, y] = todo.front();
      todo.pop_front();
      // Once a ring square is met the flag stays set, but the flood runs to its end so that the
      // whole area is marked and not tried again by a later call.
      gate = gate || x == raster.OriginX() || y == raster.OriginY() || x == raster.OriginX() + raster.Width() - 1 ||
             y == raster.OriginY() + raster.Height() - 1;
      static constexpr i32 kSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
      for (const auto& d : kSteps) {
        const i32 nx = x + d[0], ny = y + d[1];
        // Free has to be asked first: the index is valid only on the raster, and the order relies
        // on Free refusing squares beyond it.
        if (!raster.Free(nx, ny, kWalk) || seen[index(nx, ny)]) continue;
        seen[index(nx, ny)] = 1;
        todo.emplace_back(nx, ny);
      }
    }
    return gate;
  };
  bool started = false;
  // Starts from the first free square of the start room, row by row. The comma expression sets
  // started whatever the flood answers, since this area needs no gate; later areas do.
  for (i32 y = startRoom->nTileY * 5; y < (startRoom->nTileY + startRoom->nTileHeight) * 5 && !started; ++y)
    for (i32 x = startRoom->nTileX * 5; x < (startRoom->nTileX + startRoom->nTileWidth) * 5 && !started; ++x)
      if (raster.Free(x, y, kWalk)) started = (flood(x, y), true);
  // Without a flooded start area the last scan would measure every area by its gates alone, so the
  // check stops here.
  if (!started) return faults->push_back("the start room " + CornerText(startRoom) + " has no free square");
  // What the start room does not reach must be reached through a gate from
  // a neighbour (a jungle pocket may open only into the branch beside).
  for (i32 y = raster.OriginY(); y < raster.OriginY() + raster.Height(); ++y)
    for (i32 x = raster.OriginX(); x < raster.OriginX() + raster.Width(); ++x)
      if (raster.Free(x, y, kWalk) && !seen[index(x, y)] && !flood(x, y))
        return faults->push_back("free square " + std::to_string(x) + " " + std::to_string(y) +
                                 " is reached neither from the start room " + CornerText(startRoom) +
                                 " nor through a gate");
}

// The presets a level's builder must stand exactly once: the first act's
// feature (or the border corner that became it), the desert's key presets,
// the fifth act's required rows (by shape either def of a pair).
std::vector<std::vector<i32>> RequiredPresets(i32 levelId) {
  // Each inner list is one requirement and its defs are alternatives. Level 112 has two: one piece
  // that is 955 or 956, and one that is 953.
  if (levelId >= 2 && levelId <= 7) return {{51, 52, 24, 25}};
  switch (levelId) {
    case 41: case 42: return {{388}};
    case 43: return {{390}};
    case 44: return {{412}};
    case 45: return {{389}};
    case 111: return {{955, 956}};
    case 112: return {{955, 956}, {953}};
    case 117: return {{955, 956}, {954}};
    default: return {};
  }
}

// The exit of the outdoor level whose level holds the tile, or null.
const DrlgRoomExit* ExitHolding(const DrlgOutdoorInfo* info, i32 tx, i32 ty) {
  // The first exit in list order that holds the tile wins; an exit without a level is passed over.
  for (const DrlgRoomExit* e = info->ptExits; e; e = e->ptNext)
    if (e->ptOther && DrlgRectContains(DrlgExitGetOtherRect(e), tx, ty)) return e;
  return nullptr;
}

// The cell where the preset covering the cell is anchored (the cell itself
// when none covers it).
std::pair<i32, i32> AnchorOf(const DrlgOutdoorInfo* info, i32 cx, i32 cy) {
  // A cell without the preset flag is its own anchor, so no search is needed.
  if (!(DrlgGridGet(&info->tCellFlagGrid, cx, cy) & OUTDOOR_CELL_PRESET)) return {cx, cy};
  // Searches up and to the left, within 16 cells and not past the grid's edge, for a piece whose
  // size reaches over the cell. With 8 tiles to a cell, a piece 24 tiles wide anchored in column 2
  // covers columns 2 to 4, so a search from column 4 finds it there.
  for (i32 ay = cy; ay >= 0 && ay > cy - 16; --ay)
    for (i32 ax = cx; ax >= 0 && ax > cx - 16; --ax) {
      const i32 def = static_cast<i32>(DrlgGridGet(&info->tPresetGrid, ax, ay));
      // A def of 0 or below names no piece and is not looked up.
      const LvlPrestRecord* row = def > 0 ? DataTablesGetLvlPrestRecord(def) : nullptr;
      if (row && ax + row->nSizeX / OUTDOOR_CELL_TILES > cx && ay + row->nSizeY / OUTDOOR_CELL_TILES > cy) return {ax, ay};
    }
  // No piece reaches this far, so the cell answers for itself.
  return {cx, cy};
}

// A gate of the border: a gate cell and the piece laid at it.
bool GateCell(const DrlgOutdoorInfo* info, i32 cx, i32 cy) {
  // The gate flag is read where the piece is anchored, so the other cells of a large gate piece
  // count as gate too.
  const auto [ax, ay] = AnchorOf(info, cx, cy);
  return (DrlgGridGet(&info->tCellFlagGrid, ax, ay) & OUTDOOR_CELL_GATE) != 0;
}

// The desert's gate: two open pieces side by side in the middle of a side it
// shares with a level of its own kind.
bool DesertOpening(const DrlgLevel* level, const DrlgOutdoorInfo* info, i32 cx, i32 cy) {
  // The def is read at the cell itself and not at an anchor. 372 and 375 are both inside the
  // range.
  const i32 def = static_cast<i32>(DrlgGridGet(&info->tPresetGrid, cx, cy));
  return DungeonGetActFromLevelId(level->eLevelId) == 1 && def >= 372 && def <= 375;
}

// Two jungle branches may touch where the jungle's layout joined neither to
// the other: the act links them all the same, and their blocks wall the side.
bool JungleTouch(const DrlgLevel* level, const DrlgRoomExit* e) {
  // Both levels need jungle defs, so a jungle branch beside another kind of level is still checked
  // for a passable stretch.
  return level->pnJungleDefs && e->ptOther && static_cast<const DrlgLevel*>(e->ptOther)->pnJungleDefs;
}

// A level whose builder laid a border: its outer ring of squares is blocked
// but in gate cells and along the stretches it shares with a neighbour where
// no border is laid (beside a preset level, or a level type without border
// pieces); its required presets stand once.
void CheckOutdoorBorder(const DrlgLevel* level, const LevelRaster& raster, std::vector<std::string>* faults) {
  const DrlgOutdoorInfo* info = OutdoorGetInfo(level);
  // CheckOutdoor runs before this and has reported a level without cells, so nothing is added
  // here.
  if (!info || !info->tCellFlagGrid.pCells) return;
  const i32 w = info->tRect.nWidth, h = info->tRect.nHeight;
  auto flags = [&](i32 x, i32 y) { return DrlgGridGet(&info->tCellFlagGrid, x, y); };
  for (const std::vector<i32>& defs : RequiredPresets(level->eLevelId)) {
    // A def counts only in a cell that has the preset flag as well, and the defs of one list add
    // up: one 955 and one 956 make 2, which is as much a fault as none.
    i32 n = 0;
    for (i32 y = 0; y < h; ++y)
      for (i32 x = 0; x < w; ++x)
        if ((flags(x, y) & OUTDOOR_CELL_PRESET) &&
            std::count(defs.begin(), defs.end(), static_cast<i32>(DrlgGridGet(&info->tPresetGrid, x, y))))
          ++n;
    if (n != 1) faults->push_back("preset " + std::to_string(defs.front()) + " stands " + std::to_string(n) + " times");
  }
  // One edge cell is enough to call the level bordered. The presets are counted before this, so
  // they are required even where no border was laid.
  bool bordered = false;
  for (i32 y = 0; y < h && !bordered; ++y)
    for (i32 x = 0; x < w && !bordered; ++x) bordered = (flags(x, y) & OUTDOOR_CELL_EDGE) != 0;
  if (!bordered) return;
  const bool borderless = OutdoorBorderClass(level, 0) < 0;
  constexpr u16 kWalk = 0x1C09;
  const i32 x0 = raster.OriginX(), y0 = raster.OriginY();
  // These are the last squares on the level, not the ones past the end.
  const i32 x1 = x0 + raster.Width() - 1, y1 = y0 + raster.Height() - 1;
  for (i32 y = y0; y <= y1; ++y)
    for (i32 x = x0; x <= x1; ++x) {
      // Only the outermost line of squares on the four sides goes on from here.
      if (x != x0 && x != x1 && y != y0 && y != y1) continue;
      if (!raster.Free(x, y, kWalk)) continue;
      const i32 cx = (x - x0) / 40, cy = (y - y0) / 40;  // 8 tiles of 5 squares a cell
      // Squares past the last whole cell have no flags to look up; if open, they can be excused
      // only through the neighbour they touch.
      const bool inGrid = cx < w && cy < h;
      if (inGrid && GateCell(info, cx, cy)) continue;
      // Steps one square out over the side the square lies on, to ask who owns the tile beyond. A
      // corner square steps out on both axes.
      const i32 ox = x == x0 ? x - 1 : x == x1 ? x + 1 : x, oy = y == y0 ? y - 1 : y == y1 ? y + 1 : y;
      i32 tx = 0, ty = 0;
      DungeonGameToTileCoordsOut(ox, oy, &tx, &ty);
      // A neighbour beyond is not enough by itself: the level type must have no border pieces, or
      // the exit carry the value 1, or the cell hold a desert opening piece.
      if (const DrlgRoomExit* e = ExitHolding(info, tx, ty))
        if (borderless || e->nValue == 1 || (inGrid && DesertOpening(level, info, cx, cy))) continue;
      // The first open square ends the check, so a wide gap gives one fault and not one for every
      // square of it.
      return faults->push_back("ring square " + std::to_string(x) + " " + std::to_string(y) + " (" +
                               std::to_string(x - x0) + " " + std::to_string(y - y0) +
                               " from the corner) is open outside a gate and an open stretch");
    }
}

// Every exit of an outdoor level's list (but where two jungle branches touch)
// has a square on its shared stretch of the level's ring that a player can
// step across from: the square and the two beside it along the side free,
// and a player's square inward of it.
void CheckExitStretches(const DrlgLevel* level, const LevelRaster& raster, std::vector<std::string>* faults) {
  const DrlgOutdoorInfo* info = OutdoorGetInfo(level);
  if (!info) return;
  constexpr u16 kWalk = 0x1C09;
  const i32 x0 = raster.OriginX(), y0 = raster.OriginY();
  const i32 x1 = x0 + raster.Width() - 1, y1 = y0 + raster.Height() - 1;
  for (const DrlgRoomExit* e = info->ptExits; e; e = e->ptNext) {
    // The null test comes first because JungleTouch and the fault text below read the level behind
    // the exit.
    if (!e->ptOther || JungleTouch(level, e)) continue;
    const DrlgRect o = DrlgExitGetOtherRect(e);
    // The neighbour's rectangle in squares with the last one included: tile 10 and width 8 give 50
    // to 89.
    const i32 ox0 = o.nX * 5, oy0 = o.nY * 5, ox1 = (o.nX + o.nWidth) * 5 - 1, oy1 = (o.nY + o.nHeight) * 5 - 1;
    // The ring square, the step along the side and the step inward.
    i32 from = 0, to = -1, fixed = 0, ax = 0, ay = 0, ix = 0, iy = 0;
    const bool along = e->nDirection == 1 || e->nDirection == 3;  // a top or bottom side runs along x
    // Picks the row or column of the ring that this side is, and the step that leads from it into
    // the level.
    switch (e->nDirection) {
      case 0: fixed = x0, ix = 1; break;
      case 1: fixed = y0, iy = 1; break;
      case 2: fixed = x1, ix = -1; break;
      case 3: fixed = y1, iy = -1; break;
      default: break;
    }
    if (along) {
      // The stretch is what both levels have of the side: squares 0 to 399 against 200 to 599
      // leave 200 to 399. If they have nothing in common, to falls below from, the loop does not
      // run and the exit is reported.
      from = std::max(x0, ox0), to = std::min(x1, ox1), ax = 1;
    } else {
      from = std::max(y0, oy0), to = std::min(y1, oy1), ay = 1;
    }
    bool passable = false;
    for (i32 k = from; k <= to && !passable; ++k) {
      const i32 x = along ? k : fixed, y = along ? fixed : k;
      // The ring square is not asked for a full cross, because one arm of it would lie outside the
      // level. Three free squares in a row and a full cross one step inward stand in for it.
      passable = raster.Free(x, y, kWalk) && raster.Free(x - ax, y - ay, kWalk) && raster.Free(x + ax, y + ay, kWalk) &&
                 raster.CrossFree(x + ix, y + iy, kWalk);
    }
    if (!passable)
      faults->push_back("the exit to level " + std::to_string(static_cast<const DrlgLevel*>(e->ptOther)->eLevelId) +
                        " (side " + std::to_string(e->nDirection) + ") has no passable square on its stretch");
  }
}

// A player's reference in each town room with an exit slot: every warp into
// the level (any warp when the level is the town) leads to a stairs room whose
// way back leads to that room.
void CheckWarps(WorldAct* act, i32 levelId, std::vector<std::string>* faults) {
  Drlg* drlg = ActGetDrlg(act);
  const i32 townId = ActGetTownLevelId(act);
  if (levelId != townId) {
    const LevelDefsRecord* defs = DataTablesGetLevelDefsRecord(townId);
    // A level the town's row does not list needs no warp from the town, so this ends without a
    // fault. When the town itself is checked, the row is not consulted.
    if (!defs || std::find(defs->nVis, defs->nVis + LEVEL_VIS_MAX, levelId) == defs->nVis + LEVEL_VIS_MAX) return;
  }
  // The town is only looked up, not built, so an act that came without one is a fault.
  DrlgLevel* town = DrlgFindLevel(drlg, townId);
  if (!town || !town->ptRoomFirst) return faults->push_back("the act has no town");
  i32 warps = 0;
  for (DrlgRoom* room : RoomsOf(town)) {
    if (!(room->dwFlags & DRLGROOM_EXIT_SLOTS)) continue;
    // Puts a player's reference into the room, coming from nowhere. The last call of the loop
    // takes it out again, so each room is tried with the reference in it alone.
    DrlgChangeActiveRoom(nullptr, room);
    // The ids are copied first, so the room's link list is not being walked while the reference
    // moves between rooms below.
    std::vector<i32> ids;
    for (const DrlgWarpLink* l = room->ptWarpLinks; l; l = l->ptNext)
      if (l->ptWarp) ids.push_back(l->ptWarp->nId);
    for (i32 id : ids) {
      i32 backId = -1;
      // Also fetches the id of the warp that leads back, which the return trip needs.
      GameRoom* far = DrlgGetWarpDestination(room, id, &backId, nullptr);
      DrlgRoom* stairs = far ? DungeonGetDrlgRoomUnchecked(far) : nullptr;
      const std::string from = "the warp " + std::to_string(id) + " of town room " + CornerText(room);
      if (!stairs) {
        faults->push_back(from + " leads nowhere");
        continue;
      }
      // When another level is checked, the town's warps to elsewhere are passed over. A warp that
      // leads nowhere is a fault before this point, as its level cannot be told.
      if (levelId != townId && DrlgRoomGetLevelId(stairs) != levelId) continue;
      ++warps;
      if (!HoldsStairs(stairs)) faults->push_back(from + " leads to room " + CornerText(stairs) + " without stairs");
      // The reference goes along through the warp before the way back is asked for, and returns
      // afterwards. No path leaves the loop body between the two moves, so the next id starts from
      // the town room again.
      DrlgChangeActiveRoom(room, stairs);
      GameRoom* home = DrlgGetWarpDestination(stairs, backId, nullptr, nullptr);
      if (!home || DungeonGetDrlgRoomUnchecked(home) != room)
        faults->push_back("the way back " + std::to_string(backId) + " from room " + CornerText(stairs) +
                          " does not lead to town room " + CornerText(room));
      DrlgChangeActiveRoom(stairs, room);
    }
    DrlgChangeActiveRoom(room, nullptr);
  }
  // Levels the town does not lead to have returned above, so a count of 0 is a fault here.
  if (warps == 0) faults->push_back("no warp of the town leads to level " + std::to_string(levelId));
}

int RunCheck(const GenOptions& o) {
  long long failed = 0;
  // The counter is wider than a seed on purpose: with a last seed of 4294967295, a 32-bit counter
  // would wrap to 0 and the loop would not end.
  for (long long s = o.first; s <= o.last; ++s) {
    WorldAct* act = MakeAct(o.level, static_cast<u32>(s), false);
    std::vector<std::string> faults;
    // The warps are followed before the level is asked for here. If they have already brought it
    // into being, BuildLevel takes it with the rooms it has.
    CheckWarps(act, o.level, &faults);
    DrlgLevel* level = BuildLevel(act, o.level);
    // GenParse refuses any order but list together with --check, so this activates in list order.
    ActivateAll(level, o);
    CheckRooms(level, &faults);
    // An empty level has been reported by CheckRooms and has no squares to test.
    if (level->ptRoomFirst) {
      const LevelRaster raster(level);
      if (level->nDrlgType == MAZE_DRLG_TYPE) CheckCrossings(level, raster, &faults);
      if (level->nDrlgType == OUTDOOR_DRLG_TYPE) {
        CheckOutdoor(act, level, raster, &faults);
        CheckOutdoorBorder(level, raster, &faults);
        CheckExitStretches(level, raster, &faults);
      }
    }
    // The faults are plain strings that hold nothing of the act, so it can go before they are
    // printed, and only one act is alive at a time.
    ActFree(act);
    for (const std::string& f : faults) std::fprintf(stderr, "vqworld: seed %lld: %s\n", s, f.c_str());
    // Seeds are counted and not faults: a seed with five faults adds one.
    if (!faults.empty()) ++failed;
  }
  std::printf("level %d seeds %lld-%lld checked %lld failed %lld\n", o.level, o.first, o.last, o.last - o.first + 1,
              failed);
  std::fflush(stdout);
  return failed ? 2 : 0;
}

bool WriteFile(const std::string& path, const void* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  // Closing before the state is read matters, since a failed write may show only when the buffer
  // is flushed.
  out.close();
  return static_cast<bool>(out);
}

// Writes the dump to the file GenRun has opened, or to standard output when the pointer is null.
int RunDump(const GenOptions& o, std::ofstream* file) {
  WorldAct* act = MakeAct(o.level, static_cast<u32>(o.first), o.client);
  DrlgLevel* level = BuildLevel(act, o.level);
  ActivateAll(level, o);
  if (o.rebuild) {
    Rebuild(act, level);
    ActivateAll(level, o);
  }
  // The steps start from the first room as it is now, after a rebuild, and come before the text so
  // that it shows their effect.
  if (DrlgRoom* first = level->ptRoomFirst)
    for (i32 i = 0; i < o.animSteps; ++i) AnimStepNearby(first);
  const std::string text = DumpLevel(level, o.layoutOnly);
  std::string mapText;
  std::vector<u8> png;
  if (!o.map.empty() || !o.png.empty()) {
    // The raster is made only when a map or picture is asked for, and once for both.
    const LevelRaster raster(level);
    if (!o.map.empty()) mapText = raster.Text();
    if (!o.png.empty()) png = raster.Png();
  }
  // The text, map and picture are complete in memory by now, so nothing below reads the level any
  // more.
  ActFree(act);
  // Both pictures are written before the dump. If one fails, a dump file named by the caller stays
  // empty, as opening it has cleared it.
  if (!o.map.empty() && !WriteFile(o.map, mapText.data(), mapText.size())) return Fail("cannot write " + o.map);
  if (!o.png.empty() && !WriteFile(o.png, png.data(), png.size())) return Fail("cannot write " + o.png);
  if (file) {
    *file << text;
    // Closing first brings the last buffered bytes into the test that follows.
    file->close();
    if (!*file) return Fail("cannot write " + o.dump);
  } else {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace

// On false, why holds the reason and the options may be partly filled. Where an option is
// repeated, the last one stands.
bool GenParse(const std::vector<std::string>& args, GenOptions* o, std::string* why) {
  // Remembers that --side was given at all, which client alone cannot tell when the value is
  // server.
  bool side = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Options with a value match only when another argument follows, so a trailing --level ends in
    // the unknown option branch.
    const bool more = i + 1 < args.size();
    long long v = 0;
    if (a == "--level" && more) {
      if (!Number(args[++i], 1, 1023, &v)) return *why = "--level takes 1-1023", false;
      o->level = static_cast<i32>(v);
    } else if (a == "--seed" && more) {
      if (!Number(args[++i], 0, 0xFFFFFFFFll, &o->first)) return *why = "--seed takes a 32-bit number", false;
      // A single seed is stored as a range of one: --seed 5 gives 5 to 5, and RunCheck needs no
      // case of its own for it.
      o->last = o->first;
      o->range = false;
    } else if (a == "--seeds" && more) {
      const std::string& range = args[++i];
      // The split is at the first dash: "1-100" gives 1 and 100. A last seed equal to the first is
      // accepted, a smaller one is not.
      const size_t dash = range.find('-');
      if (dash == std::string::npos || !Number(range.substr(0, dash), 0, 0xFFFFFFFFll, &o->first) ||
          !Number(range.substr(dash + 1), 0, 0xFFFFFFFFll, &o->last) || o->last < o->first)
        return *why = "--seeds takes FIRST-LAST", false;
      o->range = true;
    } else if (a == "--side" && more) {
      const std::string& s = args[++i];
      if (s != "server" && s != "client") return *why = "--side takes server or client", false;
      o->client = s == "client";
      side = true;
    } else if (a == "--order" && more) {
      const std::string& s = args[++i];
      if (s == "list") {
        o->order = GenOptions::kList;
      } else if (s == "reverse") {
        // Unlike random:N, the fixed orders leave orderSeed untouched, and ActivateAll reads it
        // only for the random order.
        o->order = GenOptions::kReverse;
      } else if (s.rfind("random:", 0) == 0 && Number(s.substr(7), 0, 0xFFFFFFFFll, &v)) {
        o->order = GenOptions::kRandom;
        o->orderSeed = static_cast<u32>(v);
      } else {
        return *why = "--order takes list, reverse or random:N", false;
      }
    } else if (a == "--rebuild") {
      o->rebuild = true;
    } else if (a == "--check") {
      o->check = true;
    } else if (a == "--layout-only") {
      o->layoutOnly = true;
    } else if (a == "--dump" && more) {
      o->dump = args[++i];
      if (o->dump.empty()) return *why = "--dump takes a file", false;
    } else if (a == "--anim-steps" && more) {
      if (!Number(args[++i], 0, 100000, &v)) return *why = "--anim-steps takes 0-100000", false;
      o->animSteps = static_cast<i32>(v);
    } else if (a == "--map" && more) {
      o->map = args[++i];
      if (o->map.empty()) return *why = "--map takes a file", false;
    } else if (a == "--png" && more) {
      o->png = args[++i];
      if (o->png.empty()) return *why = "--png takes a file", false;
    } else {
      return *why = "gen: unknown option " + a, false;
    }
  }
  // These two tests rely on level and first starting below 0, a value no accepted argument can
  // give them.
  if (o->level < 0) return *why = "gen needs --level L", false;
  if (o->first < 0) return *why = "gen needs --seed S or --seeds FIRST-LAST", false;
  if (o->range && !o->check) return *why = "--seeds goes with --check", false;
  // An option the check would ignore is refused instead. The flag side catches even "--side
  // server", while "--order list" and "--anim-steps 0" pass because they equal what the check does
  // anyway.
  if (o->check && (side || o->rebuild || o->layoutOnly || !o->dump.empty() || o->order != GenOptions::kList || o->animSteps ||
                   !o->map.empty() || !o->png.empty()))
    return *why = "--check takes only --level and --seed or --seeds", false;
  return true;
}

int GenRun(const std::string& dir, const GenOptions& o) {
  // The run works in dir: a relative dump path is the caller's.
  std::ofstream file;
  // The paths are rewritten below, so the run works on its own copy of the options.
  GenOptions opts = o;
  for (std::string* path : {&opts.map, &opts.png}) {
    std::error_code ec;
    if (path->empty()) continue;
    const std::filesystem::path full = std::filesystem::absolute(*path, ec);
    // If the path cannot be made absolute it stays as the caller gave it.
    if (!ec) *path = full.string();
  }
  if (!opts.dump.empty()) {
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::absolute(opts.dump, ec);
    if (!ec) opts.dump = path.string();
    // The file is opened before the tables are loaded, so a path that cannot be written ends the
    // run early. This also empties an earlier dump, even when a later step fails.
    file.open(opts.dump, std::ios::binary | std::ios::trunc);
    if (!file) return Fail("cannot write " + opts.dump);
  }
  LogSetPrefix("VqWorld");
  std::string why;
  // The working directory may change from here on, which is why the three paths are settled above.
  // A failed start returns without the closing calls at the end.
  if (!vqdata::DataHostStartWithTables(dir, "vqworld", &why)) return Fail(why);
  // A broken map ends the build through exit(): the tile files the act has
  // loaded go with the exit handlers, before the archives close.
  static const bool freeAtExit = std::atexit(VqCMPTileProjectFreeAll) == 0;
  (void)freeAtExit;
  int status = 0;
  // GenParse only bounds the number by 1023; whether the tables hold such a level can be told only
  // now. WorldMakeActOfLevel reads the level's row without testing it, so this has to come first.
  if (!DataTablesGetLevelsRecord(opts.level) || !DataTablesGetLevelDefsRecord(opts.level))
    status = Fail("no level " + std::to_string(opts.level) + " in the level tables of " + dir);
  else
    status = opts.check ? RunCheck(opts) : RunDump(opts, file.is_open() ? &file : nullptr);
  // The tile files are freed while the data host still runs, the same order the exit handler
  // keeps. Both paths have freed their acts by this point.
  VqCMPTileProjectFreeAll();
  vqdata::DataHostStopWithTables();
  return status;
}

}  // namespace vqworld
