// vqworld layout: an act's level layout per seed as canonical text, and its
// checks: no two levels overlap, border slots pair both ways, outdoor exits
// lie on shared sides, the jungle's lowest level comes first with the city
// stacked on its highest.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Corbel/Src/LogManager.h"
#include "DataHost.h"
#include "Platform/PlatProcess.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/OutPlace.h"
#include "VqCommon/DRLG/Outdoor.h"
#include "VqCommon/DRLG/Preset.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "WorldGen.h"
#include "media/VqCMPTileCache.h"
#include "tools/ToolArgs.h"

namespace vqworld {

const char kLayoutUsage[] =
    "usage: vqworld DATADIR layout --act A (--seed S | --seeds FIRST-LAST) [--side server|client]\n"
    "                              [--dump FILE] [--check]\n"
    "Lays out act A's levels (0-4) once per seed, without building any, and\n"
    "prints per seed (to FILE, else standard output):\n"
    "  layout act A seed S side SIDE\n"
    "  level ID rect X Y W H drlg D flags F file I   (every level the layout set)\n"
    "  slot S LEVEL WARP                            (its exit slots)\n"
    "  out DIR LEVEL VALUE                          (its outdoor exit list)\n"
    "  jungle DEFS... specials N                    (jungle levels)\n"
    "--check tests each seed and prints \"layout act A seeds F-L checked N failed M\";\n"
    "exit 2 when a seed fails.\n";

namespace {

// A value of -1 means the option was not given, which Parse tests at its end. The numbers are long
// long so that seeds up to 4294967295 fit beside that mark.
struct LayoutOptions {
  long long act = -1, first = -1, last = -1;
  bool client = false, check = false;
  std::string dump;
};

// True when a side of one rectangle lies exactly on the facing side of the other and the two
// overlap along it by at least one tile. Touching corners do not count: for 10 x 10 rectangles at
// (0, 0) and (10, 10) the x sides meet, but ys needs 10 < 10 and fails. With the second at (10, 9)
// they share one tile of side.
bool Shares(const DrlgRect& a, const DrlgRect& b) {
  const bool xs = a.nX < b.nX + b.nWidth && b.nX < a.nX + a.nWidth;
  const bool ys = a.nY < b.nY + b.nHeight && b.nY < a.nY + a.nHeight;
  return ((a.nX + a.nWidth == b.nX || b.nX + b.nWidth == a.nX) && ys) ||
         ((a.nY + a.nHeight == b.nY || b.nY + b.nHeight == a.nY) && xs);
}

// Levels without a width or a height have no place in the layout and are left out.
std::vector<DrlgLevel*> LevelsById(Drlg* drlg) {
  std::vector<DrlgLevel*> out;
  for (DrlgLevel* l = drlg->ptLevelFirst; l; l = l->ptNext)
    if (l->nTileWidth > 0 && l->nTileHeight > 0) out.push_back(l);
  // The order by id makes the text independent of the order of the level list, so dumps can be
  // compared line by line.
  std::sort(out.begin(), out.end(), [](const DrlgLevel* a, const DrlgLevel* b) { return a->eLevelId < b->eLevelId; });
  return out;
}

std::string Dump(Drlg* drlg, const std::vector<DrlgLevel*>& levels) {
  std::ostringstream s;
  for (DrlgLevel* l : levels) {
    const PresetLevelData* preset = PresetGetLevelData(l);
    s << "level " << l->eLevelId << " rect " << l->nTileX << ' ' << l->nTileY << ' ' << l->nTileWidth << ' '
      << l->nTileHeight << " drlg " << l->nDrlgType << " flags " << OutdoorGetFlags(l) << " file "
      << (preset ? preset->nFileIndex : -1) << '\n';
    // The two arrays run in parallel, and id 0 marks an empty slot. The slot number is printed
    // because used slots need not be adjacent.
    const i32* ids = DrlgGetExitLevelIds(drlg, l->eLevelId);
    const i32* warps = DrlgGetExitWarpIds(drlg, l->eLevelId);
    for (i32 k = 0; k < LEVEL_VIS_MAX; ++k)
      if (ids[k] != 0) s << "slot " << k << ' ' << ids[k] << ' ' << warps[k] << '\n';
    if (const DrlgOutdoorInfo* info = OutdoorGetInfo(l))
      for (const DrlgRoomExit* e = info->ptExits; e; e = e->ptNext)
        s << "out " << e->nDirection << ' ' << static_cast<const DrlgLevel*>(e->ptOther)->eLevelId << ' ' << e->nValue
          << '\n';
    if (l->pnJungleDefs) {
      s << "jungle";
      // One definition stands for each block of JUNGLE_BLOCK x JUNGLE_BLOCK tiles, so the length
      // of the array follows from the level's size and is stored nowhere here.
      const i32 n = (l->nTileWidth / JUNGLE_BLOCK) * (l->nTileHeight / JUNGLE_BLOCK);
      for (i32 k = 0; k < n; ++k) s << ' ' << l->pnJungleDefs[k];
      s << " specials " << l->nJungleSpecials << '\n';
    }
  }
  return s.str();
}

// The faults of one seed's layout, one line each.
std::vector<std::string> Check(Drlg* drlg, i32 actNo, const std::vector<DrlgLevel*>& levels) {
  std::vector<std::string> faults;
  // Starting b after a tests each pair once: 4 levels give 6 tests.
  for (size_t a = 0; a < levels.size(); ++a)
    for (size_t b = a + 1; b < levels.size(); ++b)
      if (!DrlgRectsApart(DrlgLevelGetRect(levels[a]), DrlgLevelGetRect(levels[b]), 0))
        faults.push_back("levels " + std::to_string(levels[a]->eLevelId) + " and " +
                         std::to_string(levels[b]->eLevelId) + " overlap");
  for (DrlgLevel* l : levels) {
    const i32* ids = DrlgGetExitLevelIds(drlg, l->eLevelId);
    const i32* warps = DrlgGetExitWarpIds(drlg, l->eLevelId);
    for (i32 k = 0; k < LEVEL_VIS_MAX; ++k) {
      // Only border slots must be answered. A slot with a warp id other than -1 is passed over,
      // and so is one whose level this layout does not hold.
      if (ids[k] == 0 || warps[k] != -1 || !DrlgFindLevel(drlg, ids[k])) continue;
      const i32* back = DrlgGetExitLevelIds(drlg, ids[k]);
      // The neighbour may answer from any of its slots; the slot numbers need not match.
      if (std::find(back, back + LEVEL_VIS_MAX, l->eLevelId) == back + LEVEL_VIS_MAX)
        faults.push_back("level " + std::to_string(l->eLevelId) + " slot to " + std::to_string(ids[k]) +
                         " is not answered");
    }
    if (const DrlgOutdoorInfo* info = OutdoorGetInfo(l))
      for (const DrlgRoomExit* e = info->ptExits; e; e = e->ptNext) {
        const auto* other = static_cast<const DrlgLevel*>(e->ptOther);
        // A negative direction is a fault whatever the rectangles are, so it is tested first.
        if (e->nDirection < 0 || !Shares(DrlgLevelGetRect(l), DrlgLevelGetRect(other)))
          faults.push_back("level " + std::to_string(l->eLevelId) + " exit to " + std::to_string(other->eLevelId) +
                           " lies on no shared side");
      }
  }
  if (actNo == 2) {
    const DrlgLevel* j[3] = {DrlgFindLevel(drlg, 76), DrlgFindLevel(drlg, 77), DrlgFindLevel(drlg, 78)};
    // Tile y grows downwards, so the lowest level has the largest nTileY; equal values pass. Rows
    // at 300, 236 and 172 hold, while 236, 300 and 172 give the fault. The null tests come first
    // because the comparisons read all three levels.
    if (!j[0] || !j[1] || !j[2] || j[0]->nTileY < j[1]->nTileY || j[1]->nTileY < j[2]->nTileY) {
      faults.push_back("level 76 is not the lowest jungle level");
    } else {
      // The top edge of the stack so far. Each city level must end exactly there and then becomes
      // the new top: with level 78 at y 172, a level 79 of height 64 must start at 108, and level
      // 80 must end at 108.
      i32 top = j[2]->nTileY;
      for (i32 id = 79; id <= 83; ++id) {
        const DrlgLevel* c = DrlgFindLevel(drlg, id);
        if (!c || c->nTileY + c->nTileHeight != top) {
          faults.push_back("city level " + std::to_string(id) + " is not stacked on the one below");
          // After a gap there is no valid top to measure the next level from, so the chain gives
          // one fault at most.
          break;
        }
        top = c->nTileY;
      }
    }
  }
  return faults;
}

// Reads the options from left to right, a later one replacing an earlier one. The comma
// expressions store the reason and return false in one statement. An option that needs a value but
// stands last fails its "more" test and ends in the unknown option branch.
bool Parse(const std::vector<std::string>& args, LayoutOptions* o, std::string* why) {
  using toolargs::Number;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool more = i + 1 < args.size();
    if (a == "--act" && more) {
      if (!Number(args[++i], 0, 4, &o->act)) return *why = "--act takes 0-4", false;
    } else if (a == "--seed" && more) {
      if (!Number(args[++i], 0, 0xFFFFFFFFll, &o->first)) return *why = "--seed takes a 32-bit number", false;
      o->last = o->first;
    } else if (a == "--seeds" && more) {
      const std::string& range = args[++i];
      // The first dash splits the range: "7-12" gives first 7 and last 12, "5-5" is a single seed,
      // and "12-7" is refused.
      const size_t dash = range.find('-');
      if (dash == std::string::npos || !Number(range.substr(0, dash), 0, 0xFFFFFFFFll, &o->first) ||
          !Number(range.substr(dash + 1), 0, 0xFFFFFFFFll, &o->last) || o->last < o->first)
        return *why = "--seeds takes FIRST-LAST", false;
    } else if (a == "--side" && more) {
      const std::string& side = args[++i];
      if (side != "server" && side != "client") return *why = "--side takes server or client", false;
      o->client = side == "client";
    } else if (a == "--dump" && more) {
      o->dump = args[++i];
    } else if (a == "--check") {
      o->check = true;
    } else {
      return *why = "layout: unknown option " + a, false;
    }
  }
  if (o->act < 0) return *why = "layout needs --act A", false;
  if (o->first < 0) return *why = "layout needs --seed S or --seeds FIRST-LAST", false;
  return true;
}

}  // namespace

int LayoutCommand(const std::string& dir, const std::vector<std::string>& args) {
  LayoutOptions o;
  std::string why;
  if (!Parse(args, &o, &why)) return toolargs::Fail("vqworld", why + " (vqworld layout --help)");
  LogSetPrefix("VqWorld");
  if (!vqdata::DataHostStartWithTables(dir, "vqworld", &why)) return toolargs::Fail("vqworld", why);
  std::ofstream file;
  if (!o.dump.empty()) {
    // The tool works in the data folder now: the path is the caller's.
    file.open(PlatPathFromStartFolder(o.dump.c_str()), std::ios::binary | std::ios::trunc);
    if (!file) return toolargs::Fail("vqworld", "cannot write " + o.dump);
  }
  const u8 actNo = static_cast<u8>(o.act);
  long long failed = 0;
  // The counter is wider than a seed: after seed 4294967295 it must reach 4294967296 to end the
  // loop, where a u32 would wrap to 0 and never stop.
  for (long long s = o.first; s <= o.last; ++s) {
    const u32 seed = static_cast<u32>(s);
    // No town built: the layout ran with the act's creation (a layout that
    // cannot hold ends the program there, naming its chain).
    WorldAct* act = ActCreate(actNo, seed, o.client ? 1 : 0, nullptr, 0, nullptr, 0, nullptr, nullptr);
    Drlg* drlg = ActGetDrlg(act);
    std::vector<std::string> faults;
    // These pointers belong to the act and end with ActFree at the foot of the loop; what is kept
    // longer, text and faults, is copied into strings.
    const std::vector<DrlgLevel*> levels = LevelsById(drlg);
    if (o.check) faults = Check(drlg, actNo, levels);
    std::string text = "layout act " + std::to_string(o.act) + " seed " + std::to_string(seed) + " side " +
                       (o.client ? "client" : "server") + "\n" + Dump(drlg, levels);
    // With --check alone the layout text is not printed, only the summary. A dump file receives it
    // either way.
    if (!o.dump.empty())
      file << text;
    else if (!o.check)
      std::fwrite(text.data(), 1, text.size(), stdout);
    for (const std::string& f : faults) std::fprintf(stderr, "vqworld: seed %u: %s\n", seed, f.c_str());
    // Counts seeds, not faults: a seed with three faults adds one.
    if (!faults.empty()) ++failed;
    ActFree(act);
  }
  if (o.check)
    std::printf("layout act %lld seeds %lld-%lld checked %lld failed %lld\n", o.act, o.first, o.last,
                o.last - o.first + 1, failed);
  std::fflush(stdout);
  VqCMPTileProjectFreeAll();
  vqdata::DataHostStopWithTables();
  if (!o.dump.empty()) {
    // Closing writes out what is still buffered, so a full disk may show only now. The stream is
    // tested after it, and a failed write outranks the result of the checks.
    file.close();
    if (!file) return toolargs::Fail("vqworld", "cannot write " + o.dump);
  }
  return failed ? (o.check ? 2 : 255) : 0;
}

}  // namespace vqworld
