#include "WorldGen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <set>

#include "Corbel/Src/LogManager.h"
#include "DataHost.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/LevelGen.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/RANDOM/Seed.h"
#include "WorldBuild.h"
#include "WorldDump.h"
#include "media/VqCMPTileCache.h"
#include "tools/ToolArgs.h"

namespace vqworld {

const char kGenUsage[] =
    "usage: vqworld DATADIR gen --level L --seed S [--side server|client]\n"
    "                           [--order list|reverse|random:N] [--rebuild] [--dump FILE]\n"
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
    "  tile floor|wall|roof X Y O MAIN SUB RARITY FLAGS   (every tile, sorted;\n"
    "                                             level tiles, FLAGS in hex)\n"
    "A run of the same level and seed gives the same dump from line 2 on for\n"
    "either side, activation order and after a rebuild.\n"
    "\n"
    "--check makes a server act per seed and checks level L: its rooms lie\n"
    "inside the level and do not overlap, every room exit has its way back,\n"
    "every room of a maze level is reached through exits from the first, a\n"
    "room holds a stairs (a warp tile), and with a player in the town's warp\n"
    "room each warp into L leads to a stairs room and its way back to that\n"
    "room. Faults go to standard error, one a line with its seed; the last\n"
    "line says \"level L seeds FIRST-LAST checked N failed F\".\n"
    "\n"
    "Exit status 0 when done (every seed passing), 1 for bad arguments, 2 when\n"
    "a check fails, 255 when the program stops on a broken check or broken\n"
    "data (the log names it; VQ_LOG_TO_STDERR=1 shows it on standard error).\n";

namespace {

using toolargs::Number;

int Fail(const std::string& why) { return toolargs::Fail("vqworld", why + " (vqworld gen --help)"); }

WorldAct* MakeAct(i32 levelId, u32 seed, bool client) { return WorldMakeActOfLevel(levelId, seed, client); }

DrlgLevel* BuildLevel(WorldAct* act, i32 levelId) { return WorldBuildLevel(act, levelId); }

std::vector<DrlgRoom*> RoomsOf(const DrlgLevel* level) { return WorldLevelRooms(level); }

void ActivateAll(DrlgLevel* level, const GenOptions& o) {
  std::vector<DrlgRoom*> rooms = RoomsOf(level);
  if (o.order == GenOptions::kReverse) std::reverse(rooms.begin(), rooms.end());
  if (o.order == GenOptions::kRandom) {
    SeedRecord seed;
    SeedInit(&seed, o.orderSeed);
    for (size_t i = rooms.size(); i > 1; --i)
      std::swap(rooms[i - 1], rooms[SeedRoll(&seed, static_cast<i32>(i))]);
  }
  WorldActivateRooms(rooms);
}

void Rebuild(WorldAct* act, DrlgLevel* level) {
  std::vector<GameRoom*> gone;
  for (GameRoom* g = ActGetFirstRoom(act); g; g = g->ptNextInAct)
    if (g->ptDrlgRoom && g->ptDrlgRoom->ptDrlgLevel == level) gone.push_back(g);
  for (GameRoom* g : gone) DungeonRemoveRoom(act, g);
  DrlgFreeLevelContents(ActGetDrlg(act)->ptMemPool, level, 1);
  DrlgBuildLevel(level);
}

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
  if (rooms.empty()) return faults->push_back("the level has no rooms");
  const DrlgRect box = DrlgLevelGetRect(level);
  const std::set<const DrlgRoom*> members(rooms.begin(), rooms.end());
  for (size_t i = 0; i < rooms.size(); ++i) {
    const DrlgRoom* r = rooms[i];
    if (r->nTileX < box.nX || r->nTileY < box.nY || r->nTileX + r->nTileWidth > box.nX + box.nWidth ||
        r->nTileY + r->nTileHeight > box.nY + box.nHeight)
      faults->push_back("room " + CornerText(r) + " lies outside the level");
    for (size_t k = i + 1; k < rooms.size(); ++k) {
      const DrlgRoom* o = rooms[k];
      if (r->nTileX < o->nTileX + o->nTileWidth && o->nTileX < r->nTileX + r->nTileWidth &&
          r->nTileY < o->nTileY + o->nTileHeight && o->nTileY < r->nTileY + r->nTileHeight)
        faults->push_back("rooms " + CornerText(r) + " and " + CornerText(o) + " overlap");
    }
    for (const DrlgRoomExit* e = r->ptExits; e; e = e->ptNext) {
      if (e->nKind != DRLGEXIT_ROOM) continue;
      const auto* other = static_cast<const DrlgRoom*>(e->ptOther);
      if (!members.count(other)) {
        faults->push_back("room " + CornerText(r) + " has an exit to a room outside the level");
        continue;
      }
      bool back = false;
      for (const DrlgRoomExit* b = other->ptExits; b; b = b->ptNext)
        back |= b->ptOther == r && b->nDirection == ((e->nDirection + 2) & 3);
      if (!back)
        faults->push_back("the exit " + std::to_string(e->nDirection) + " of room " + CornerText(r) +
                          " has no way back");
    }
  }
  if (level->nDrlgType == 1) {
    std::set<const DrlgRoom*> seen{rooms.front()};
    std::deque<const DrlgRoom*> todo{rooms.front()};
    while (!todo.empty()) {
      const DrlgRoom* r = todo.front();
      todo.pop_front();
      for (const DrlgRoomExit* e = r->ptExits; e; e = e->ptNext)
        if (e->nKind == DRLGEXIT_ROOM && seen.insert(static_cast<const DrlgRoom*>(e->ptOther)).second)
          todo.push_back(static_cast<const DrlgRoom*>(e->ptOther));
    }
    if (seen.size() != rooms.size())
      faults->push_back(std::to_string(rooms.size() - seen.size()) + " rooms are not reached from the first");
  }
  if (std::none_of(rooms.begin(), rooms.end(), HoldsStairs)) faults->push_back("no room holds a stairs");
}

// A player's reference in each town room with an exit slot: every warp into
// the level (any warp when the level is the town) leads to a stairs room whose
// way back leads to that room.
void CheckWarps(WorldAct* act, i32 levelId, std::vector<std::string>* faults) {
  Drlg* drlg = ActGetDrlg(act);
  const i32 townId = ActGetTownLevelId(act);
  DrlgLevel* town = DrlgFindLevel(drlg, townId);
  if (!town || !town->ptRoomFirst) return faults->push_back("the act has no town");
  i32 warps = 0;
  for (DrlgRoom* room : RoomsOf(town)) {
    if (!(room->dwFlags & DRLGROOM_EXIT_SLOTS)) continue;
    DrlgChangeActiveRoom(nullptr, room);
    std::vector<i32> ids;
    for (const DrlgWarpLink* l = room->ptWarpLinks; l; l = l->ptNext)
      if (l->ptWarp) ids.push_back(l->ptWarp->nId);
    for (i32 id : ids) {
      i32 backId = -1;
      GameRoom* far = DrlgGetWarpDestination(room, id, &backId, nullptr);
      DrlgRoom* stairs = far ? DungeonGetDrlgRoomUnchecked(far) : nullptr;
      const std::string from = "the warp " + std::to_string(id) + " of town room " + CornerText(room);
      if (!stairs) {
        faults->push_back(from + " leads nowhere");
        continue;
      }
      if (levelId != townId && DrlgRoomGetLevelId(stairs) != levelId) continue;
      ++warps;
      if (!HoldsStairs(stairs)) faults->push_back(from + " leads to room " + CornerText(stairs) + " without stairs");
      DrlgChangeActiveRoom(room, stairs);
      GameRoom* home = DrlgGetWarpDestination(stairs, backId, nullptr, nullptr);
      if (!home || DungeonGetDrlgRoomUnchecked(home) != room)
        faults->push_back("the way back " + std::to_string(backId) + " from room " + CornerText(stairs) +
                          " does not lead to town room " + CornerText(room));
      DrlgChangeActiveRoom(stairs, room);
    }
    DrlgChangeActiveRoom(room, nullptr);
  }
  if (warps == 0) faults->push_back("no warp of the town leads to level " + std::to_string(levelId));
}

int RunCheck(const GenOptions& o) {
  long long failed = 0;
  for (long long s = o.first; s <= o.last; ++s) {
    WorldAct* act = MakeAct(o.level, static_cast<u32>(s), false);
    std::vector<std::string> faults;
    CheckWarps(act, o.level, &faults);
    DrlgLevel* level = BuildLevel(act, o.level);
    ActivateAll(level, o);
    CheckRooms(level, &faults);
    ActFree(act);
    for (const std::string& f : faults) std::fprintf(stderr, "vqworld: seed %lld: %s\n", s, f.c_str());
    if (!faults.empty()) ++failed;
  }
  std::printf("level %d seeds %lld-%lld checked %lld failed %lld\n", o.level, o.first, o.last, o.last - o.first + 1,
              failed);
  std::fflush(stdout);
  return failed ? 2 : 0;
}

int RunDump(const GenOptions& o, std::ofstream* file) {
  WorldAct* act = MakeAct(o.level, static_cast<u32>(o.first), o.client);
  DrlgLevel* level = BuildLevel(act, o.level);
  ActivateAll(level, o);
  if (o.rebuild) {
    Rebuild(act, level);
    ActivateAll(level, o);
  }
  const std::string text = DumpLevel(level);
  ActFree(act);
  if (file) {
    *file << text;
    file->close();
    if (!*file) return Fail("cannot write " + o.dump);
  } else {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace

bool GenParse(const std::vector<std::string>& args, GenOptions* o, std::string* why) {
  bool side = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool more = i + 1 < args.size();
    long long v = 0;
    if (a == "--level" && more) {
      if (!Number(args[++i], 1, 1023, &v)) return *why = "--level takes 1-1023", false;
      o->level = static_cast<i32>(v);
    } else if (a == "--seed" && more) {
      if (!Number(args[++i], 0, 0xFFFFFFFFll, &o->first)) return *why = "--seed takes a 32-bit number", false;
      o->last = o->first;
      o->range = false;
    } else if (a == "--seeds" && more) {
      const std::string& range = args[++i];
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
    } else if (a == "--dump" && more) {
      o->dump = args[++i];
      if (o->dump.empty()) return *why = "--dump takes a file", false;
    } else {
      return *why = "gen: unknown option " + a, false;
    }
  }
  if (o->level < 0) return *why = "gen needs --level L", false;
  if (o->first < 0) return *why = "gen needs --seed S or --seeds FIRST-LAST", false;
  if (o->range && !o->check) return *why = "--seeds goes with --check", false;
  if (o->check && (side || o->rebuild || !o->dump.empty() || o->order != GenOptions::kList))
    return *why = "--check takes only --level and --seed or --seeds", false;
  return true;
}

int GenRun(const std::string& dir, const GenOptions& o) {
  // The run works in dir: a relative dump path is the caller's.
  std::ofstream file;
  GenOptions opts = o;
  if (!opts.dump.empty()) {
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::absolute(opts.dump, ec);
    if (!ec) opts.dump = path.string();
    file.open(opts.dump, std::ios::binary | std::ios::trunc);
    if (!file) return Fail("cannot write " + opts.dump);
  }
  LogSetPrefix("VqWorld");
  std::string why;
  if (!vqdata::DataHostStartWithTables(dir, "vqworld", &why)) return Fail(why);
  // A broken map ends the build through exit(): the tile files the act has
  // loaded go with the exit handlers, before the archives close.
  static const bool freeAtExit = std::atexit(VqCMPTileProjectFreeAll) == 0;
  (void)freeAtExit;
  int status = 0;
  if (!DataTablesGetLevelsRecord(opts.level) || !DataTablesGetLevelDefsRecord(opts.level))
    status = Fail("no level " + std::to_string(opts.level) + " in the level tables of " + dir);
  else
    status = opts.check ? RunCheck(opts) : RunDump(opts, file.is_open() ? &file : nullptr);
  VqCMPTileProjectFreeAll();
  vqdata::DataHostStopWithTables();
  return status;
}

}  // namespace vqworld
