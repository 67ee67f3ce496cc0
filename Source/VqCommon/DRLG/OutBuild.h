// The per-act outdoor builders that OutdoorBuildLevel runs (step 4 of the
// build, installed with OutdoorSetActBuilder), and the pieces of them the
// tests drive one at a time. Coordinates are cells unless said otherwise;
// every random choice comes from the level's seed.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqCommon/DRLG/Outdoor.h"

struct DrlgLevel;

// Layout flags of the first act's levels (the act layout sets them).
enum : u32 {
  WILD_CORNER_TOP_LEFT = 0x80,    // def 3 file 1 at (0, 0)
  WILD_CORNER_TOP_RIGHT = 0x100,  // def 3 file 2 at (W - 7, 0)
  WILD_CORNER_LEFT = 0x200,       // def 2 file 1 at (0, 1)
  WILD_CORNER_LOW_LEFT = 0x400,   // def 2 file 1 at (0, H - 6)
};

// Installs every act's builder below.
void OutdoorInstallActBuilders();

// ---- the first act ------------------------------------------------------------------
void OutdoorBuildWilderness(DrlgLevel* level);
void WildPlaceFeatures(DrlgLevel* level);
void WildPlaceCornerPresets(DrlgLevel* level);
u32 WildRiverColumnsFree(DrlgLevel* level, i32 column);
void WildPlaceRiver(DrlgLevel* level, i32 column);
void WildPlaceBridge(DrlgLevel* level, i32 column);
void WildFindBridgeCell(DrlgLevel* level, i32 column, i32* x, i32* y);
u32 WildReplaceBorderCorner(DrlgLevel* level, i32 x, i32 y);
void WildPlacePair(DrlgLevel* level, i32 def, i32 extra);
void WildPlaceLevelPresets(DrlgLevel* level);
// The river preset's file over a cell of the river column (0 left, 1 right).
i32 WildRiverFile(i32 def, u32 cellFlags, i32 right);

// ---- the first act's roads ----------------------------------------------------------
inline constexpr i32 WILD_ROAD_NODES = 900;
// The road search's steps at most, a road.
inline constexpr u32 WILD_ROAD_STEPS = 1u << 20;
void WildBuildRoads(DrlgLevel* level);
void WildCollectRoadEnds(DrlgLevel* level);
DrlgOutdoorPoint WildStepInward(const DrlgLevel* level, DrlgOutdoorPoint p);
void WildFindHub(DrlgLevel* level);
// The cell path of road i from its start to its hub into its chain (hub
// first); 0 when none is found within the search's bounds.
u32 WildFindRoadPath(DrlgLevel* level, i32 road);
void WildRoadToTiles(DrlgLevel* level, i32 road);

// ---- the second and fourth acts -----------------------------------------------------
void sAddTheExitsAndStuff(DrlgLevel* level);
void OutdoorBuildFourthAct(DrlgLevel* level);
void DesertPlaceTownGate(DrlgLevel* level);
void DesertApplyLvlSub(DrlgLevel* level);
void DesertPlaceKeyPreset(DrlgLevel* level);
void DesertPlacePattern(DrlgLevel* level);
void DesertPlaceFixed(DrlgLevel* level);
// n defs from a rolled start, cyclically; with allFiles every file of each.
void DesertPlaceList(DrlgLevel* level, const i32* defs, i32 n, i32 allFiles);

// ---- the third act ------------------------------------------------------------------
void OutdoorBuildThirdAct(DrlgLevel* level);
void JunglePlaceBlocks(DrlgLevel* level);
void CityPlaceWalls(DrlgLevel* level);
void CityPlaceLevel(DrlgLevel* level);
// Scatters defs first..last over every cell in a shuffled order; max > 0 stops there.
void JungleFillRandom(DrlgLevel* level, i32 first, i32 last, i32 max);
void ThirdActPlaceLevel83(DrlgLevel* level);

// ---- the fifth act ------------------------------------------------------------------
void OutdoorBuildFifthAct(DrlgLevel* level);
void FifthPlaceBorderPresets(DrlgLevel* level);
// Follows the right and bottom border pieces, replacing each by its twin; a
// cell without a border piece or off the grid ends it with a log line.
void FifthReplaceBorderChain(DrlgLevel* level);
void FifthPlaceExitPresets(DrlgLevel* level);
void FifthPlaceFixed(DrlgLevel* level);
void FifthPlaceLevel111(DrlgLevel* level);
void FifthApplyLvlSub(DrlgLevel* level);
// The def of a substitution pattern cell; -5 lets every cell pass, a kind or
// offset without a row gives -6 (logged), which fits no cell.
i32 FifthSubDefMap(DrlgLevel* level, i32 kind, i32 offset);
u32 FifthSubCellTest(DrlgLevel* level, i32 x, i32 y, i32 current, i32 kind, i32 offset);
void FifthReplaceLevel111(DrlgLevel* level);
void FifthPlaceLevelTable(DrlgLevel* level);
void FifthPlaceRow110(DrlgLevel* level);
