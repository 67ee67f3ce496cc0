// The desert levels (and level 134) and the fourth act's outdoor levels:
// border, substitutions, the key preset, waypoint, shrines, scenery lists.
#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "VqCommon/DATATBLS/LevelGen.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/OutBuild.h"

namespace {

// Fills one desert or fourth-act level by running a fixed sequence of placement steps picked by
// its level id. Both entry points mark the exits first, and each later step works on the grid the
// earlier ones left, so pieces that must fit come before the scenery. Draws come from the level's
// seed, which makes the order of steps part of the result. Scattered pieces that find no room are
// dropped, while a key preset that finds none halts the build.
struct PatternEntry {
  i32 def, file, x, y;
};
// Each row is a run of five pieces two cells apart: rows 0 to 2 go across at y = 4, rows 3 and 4
// turn at (4, 4), rows 5 to 7 go down at x = 4. Exactly one piece in a row is 378 or 381, and the
// straight rows differ only in where it sits.
constexpr PatternEntry kPatterns[8][5] = {
    {{376, 1, 0, 4}, {378, -1, 2, 4}, {377, -1, 4, 4}, {377, -1, 6, 4}, {376, 2, 8, 4}},
    {{376, 1, 0, 4}, {377, -1, 2, 4}, {378, -1, 4, 4}, {377, -1, 6, 4}, {376, 2, 8, 4}},
    {{376, 1, 0, 4}, {377, -1, 2, 4}, {377, -1, 4, 4}, {378, -1, 6, 4}, {376, 2, 8, 4}},
    {{376, 2, 8, 4}, {377, -1, 6, 4}, {382, -1, 4, 4}, {381, -1, 4, 6}, {379, 2, 4, 8}},
    {{376, 2, 8, 4}, {378, -1, 6, 4}, {382, -1, 4, 4}, {380, -1, 4, 6}, {379, 2, 4, 8}},
    {{379, 1, 4, 0}, {381, -1, 4, 2}, {380, -1, 4, 4}, {380, -1, 4, 6}, {379, 2, 4, 8}},
    {{379, 1, 4, 0}, {380, -1, 4, 2}, {381, -1, 4, 4}, {380, -1, 4, 6}, {379, 2, 4, 8}},
    {{379, 1, 4, 0}, {380, -1, 4, 2}, {380, -1, 4, 4}, {381, -1, 4, 6}, {379, 2, 4, 8}},
};
constexpr PatternEntry kFixed46[] = {{384, 0, 8, 0}, {383, 2, 6, 0}, {383, 1, 4, 0}, {383, 0, 2, 0},
                                     {387, 0, 0, 0}, {385, 0, 0, 2}, {385, 1, 0, 4}, {385, 2, 0, 6},
                                     {386, 0, 0, 8}, {394, -1, 4, 4}};
constexpr i32 kGrid108[5][5] = {{836, 836, 836, 836, 836},
                                {836, 836, 861, 836, 836},
                                {836, 858, 862, 859, 836},
                                {836, 836, 860, 836, 836},
                                {836, 836, 857, 836, 836}};

// The result is ignored, so a piece without room is left out; DesertPlaceKeyPreset needs the
// answer and calls OutdoorPlaceRandom itself.
void Random(DrlgLevel* level, i32 def, i32 file = -1) { OutdoorPlaceRandom(level, def, file, 0, 15); }

void Times(DrlgLevel* level, i32 def, i32 n) {
  for (i32 k = 0; k < n; ++k) Random(level, def);
}

DrlgOutdoorInfo* Info(const DrlgLevel* level) {
  DrlgOutdoorInfo* info = OutdoorGetInfo(level);
  if (!info) ERROR_HALT(__LINE__);
  return info;
}

}  // namespace

// Only the starting point is rolled and the cyclic order stays: with n = 4 and a start of 2 the
// indexes go 2, 3, 0, 1. Each def gets its turn whether or not the one before found room.
void DesertPlaceList(DrlgLevel* level, const i32* defs, i32 n, i32 allFiles) {
  // Also keeps the modulo below from dividing by zero.
  if (n < 1) return;
  const i32 start = static_cast<i32>(SeedRoll(&level->tSeed, n));
  for (i32 k = 0; k < n; ++k) {
    const i32 def = defs[(start + k) % n];
    if (!allFiles) {
      Random(level, def);
      continue;
    }
    const LvlPrestRecord* record = DataTablesGetLvlPrestRecord(def);
    const i32 files = record ? record->nFiles : 0;
    for (i32 f = 0; f < files; ++f) Random(level, def, f);
  }
}

// The first exit to level 40 decides, and without one nothing is placed. Direction 3 puts 363 in
// the bottom left cell, every other direction puts 362 in the top right one.
void DesertPlaceTownGate(DrlgLevel* level) {
  for (const DrlgRoomExit* e = Info(level)->ptExits; e; e = e->ptNext) {
    const auto* other = static_cast<const DrlgLevel*>(e->ptOther);
    if (e->nKind != DRLGEXIT_LEVEL || !other || other->eLevelId != 40) continue;
    const DrlgRect& r = Info(level)->tRect;
    if (e->nDirection == 3)
      OutdoorPlacePreset(level, 0, r.nHeight - 1, 363, -1, 0);
    else
      OutdoorPlacePreset(level, r.nWidth - 1, 0, 362, -1, 0);
    return;
  }
}

// The types run as 2, 1, 3 here but as 1, 2, 3 in the fourth act; they share one level, so
// reordering can change the result.
void DesertApplyLvlSub(DrlgLevel* level) {
  for (i32 type : {2, 1, 3}) OutdoorApplyLvlSub(level, type, 364);
}

// Fits levels 41 to 45 only: any other id leaves def at 0 and halts. It is called ahead of the
// shrines and scenery lists, which could otherwise take its room.
void DesertPlaceKeyPreset(DrlgLevel* level) {
  i32 def = 0;
  switch (level->eLevelId) {
    case 41: case 42: def = 388; break;
    case 43: def = 390; break;
    case 44: def = 412; break;
    case 45: def = 389; break;
    default: break;
  }
  if (def == 0 || !OutdoorPlaceRandom(level, def, -1, 0, 15)) {
    LogPrintf("Outdoor level %d: its key preset %d cannot be placed", level->eLevelId, def);
    ERROR_HALT(__LINE__);
  }
}

void DesertPlacePattern(DrlgLevel* level) {
  SeedStep(&level->tSeed);
  // The mask matches the eight rows of kPatterns: a low word of 13 picks row 5, a run going down.
  for (const PatternEntry& e : kPatterns[SeedGetLow(&level->tSeed) & 7])
    OutdoorPlacePreset(level, e.x, e.y, e.def, e.file, 0);
}

void DesertPlaceFixed(DrlgLevel* level) {
  for (const PatternEntry& e : kFixed46) OutdoorPlacePreset(level, e.x, e.y, e.def, e.file, 0);
}

void sAddTheExitsAndStuff(DrlgLevel* level) {
  OutdoorMarkExits(level);
  OutdoorPlaceBorderPresets(level);
  switch (level->eLevelId) {
    case 41: {
      static constexpr i32 kList[] = {395, 411, 401, 402, 399, 398, 403};
      DesertPlaceTownGate(level);
      DesertApplyLvlSub(level);
      DesertPlaceKeyPreset(level);
      OutdoorPlaceShrines(level, 5);
      DesertPlaceList(level, kList, 7, 0);
      break;
    }
    case 42: {
      static constexpr i32 kA[] = {395, 411, 400, 398}, kB[] = {404, 405, 406, 407};
      DesertPlacePattern(level);
      DesertApplyLvlSub(level);
      DesertPlaceKeyPreset(level);
      OutdoorPlaceWaypoint(level);
      OutdoorPlaceShrines(level, 5);
      DesertPlaceList(level, kA, 4, 0);
      DesertPlaceList(level, kB, 4, 1);
      break;
    }
    case 43: {
      static constexpr i32 kA[] = {396, 397}, kB[] = {411, 399, 398, 403}, kC[] = {395};
      DesertPlacePattern(level);
      DesertApplyLvlSub(level);
      DesertPlaceKeyPreset(level);
      DesertPlaceList(level, kA, 2, 0);
      OutdoorPlaceWaypoint(level);
      OutdoorPlaceShrines(level, 5);
      DesertPlaceList(level, kB, 4, 0);
      // A list of one has nothing to rotate; the two calls together try each file of 395 twice.
      DesertPlaceList(level, kC, 1, 1);
      DesertPlaceList(level, kC, 1, 1);
      break;
    }
    case 44: {
      static constexpr i32 kA[] = {413, 408, 409, 410}, kB[] = {395, 400, 398, 404, 405}, kC[] = {411};
      DesertPlacePattern(level);
      DesertApplyLvlSub(level);
      DesertPlaceKeyPreset(level);
      DesertPlaceList(level, kA, 4, 0);
      OutdoorPlaceWaypoint(level);
      OutdoorPlaceShrines(level, 5);
      DesertPlaceList(level, kB, 5, 0);
      DesertPlaceList(level, kC, 1, 1);
      DesertPlaceList(level, kC, 1, 1);
      break;
    }
    case 45:
      DesertPlaceKeyPreset(level);
      break;
    case 46: {
      static constexpr i32 kA[] = {401, 402, 406, 407, 403}, kB[] = {392, 393};
      DesertPlaceFixed(level);
      DesertApplyLvlSub(level);
      OutdoorPlaceShrines(level, 5);
      DesertPlaceList(level, kA, 5, 0);
      DesertPlaceList(level, kB, 2, 1);
      break;
    }
    case 134: {
      static constexpr i32 kA[] = {401, 402, 406, 407, 403}, kB[] = {392, 393};
      OutdoorPlacePreset(level, 4, 4, 394, -1, 0);
      DesertApplyLvlSub(level);
      DesertPlaceList(level, kA, 5, 0);
      DesertPlaceList(level, kB, 2, 1);
      OutdoorPlaceShrines(level, 5);
      break;
    }
    default:
      break;
  }
}

void OutdoorBuildFourthAct(DrlgLevel* level) {
  const i32 id = level->eLevelId;
  OutdoorMarkExits(level);
  if (id != 108) OutdoorPlaceBorderPresets(level);
  if (id >= 104 && id <= 106) {
    const u32 flags = Info(level)->dwFlags;
    if (flags & 0x400000) OutdoorPlacePreset(level, 0, 1, 798, -1, 0);
    if (flags & 0x800000) OutdoorPlacePreset(level, 0, 4, 798, -1, 0);
    for (i32 type : {1, 2, 3}) OutdoorApplyLvlSub(level, type, 799);
    // Five consecutive defs start at a and four at b: 104 takes 812 to 816 and 828 to 831, 105
    // takes 817 to 821, 106 takes 823 to 827, and the last two share 832 to 835. Level 106 adds
    // 811 and level 105 adds 822.
    const i32 a = id == 104 ? 812 : id == 105 ? 817 : 823;
    const i32 b = id == 104 ? 828 : 832;
    if (id == 106) Random(level, 811);
    Random(level, a);
    Times(level, a + 1, 2);
    Times(level, a + 2, 2);
    Times(level, a + 3, 2);
    if (id == 105) Random(level, 822);
    Times(level, a + 4, 4);
    Random(level, b);
    Times(level, b + 1, 2);
    Times(level, b + 2, 2);
    Times(level, b + 3, 4);
  }
  // Pieces sit three cells apart and the first table index is the row: i = 7 is row 1, column 2,
  // so 861 goes to (6, 3).
  if (id == 108)
    for (i32 i = 0; i < 25; ++i) OutdoorPlacePreset(level, 3 * (i % 5), 3 * (i / 5), kGrid108[i / 5][i % 5], -1, 0);
}
