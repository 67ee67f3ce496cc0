// The act's level layout: before any level of an act is built, its outdoor
// levels are laid on one tile plane. Chains place one level a row relative to
// an earlier one by a rule with a few random options; a validator rejects
// overlaps and the placer backtracks through the options. The third act's
// jungle has its own layout of branches and 32 x 32-tile blocks.
//
// The solvers (OutPlaceChainSolve, JungleLayoutRun) work on plain records so
// that tests and the fuzz target drive them with any sizes; the generator
// entry points read the level table and write the results into the levels.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqCommon/DRLG/DrlgRoom.h"
#include "VqCommon/RANDOM/Seed.h"

struct Drlg;
struct DrlgLevel;
struct PoolSystem;

inline constexpr i32 OUTPLACE_MAX_ROWS = 15;
// A chain that cannot satisfy its validator would backtrack for ever.
inline constexpr i32 OUTPLACE_MAX_RULE_CALLS = 100000;

struct OutPlaceChainContext;
// Writes rect[index] from rect[predecessor]; 0 when every option is tried.
using OutPlaceRule = u32 (*)(OutPlaceChainContext* ctx);
// 1 when the row just placed (i) is accepted.
using OutPlaceValidator = u32 (*)(const OutPlaceChainContext* ctx, i32 i);
// Run for each row's level once the chain holds.
using OutPlacePost = void (*)(DrlgLevel* level, i32 i, const i32* choices);

struct OutPlaceChainRow {
  OutPlaceRule pfnRule;
  i32 nLevelId;   // 0 ends the table
  i32 nPrev;      // predecessor row, -1 none
  i32 nLink;      // second link row, -1 none
};

struct OutPlaceChainContext {
  SeedRecord tSeed;  // a copy: every chain of an act starts from the same state
  DrlgRect tRect[OUTPLACE_MAX_ROWS];
  const OutPlaceChainRow* ptTable;
  i32 nChoice[OUTPLACE_MAX_ROWS];
  i32 nFirstChoice[OUTPLACE_MAX_ROWS];
  i32 nAlt[OUTPLACE_MAX_ROWS];
  i32 nFirstAlt[OUTPLACE_MAX_ROWS];
  i32 nIndex;
  i32 nLevelId;
  // The level table's offsets of each row's level (the at-offset rules).
  i32 nOffsetX[OUTPLACE_MAX_ROWS];
  i32 nOffsetY[OUTPLACE_MAX_ROWS];
  u32 dwSideValue;   // the right-of-town rule's side of its last call
  i32 nRuleCalls;
  i32 nFailedRow;    // the row being placed when the solver gave up
};

// The chain tables, by name.
enum OutPlaceChainId : i32 {
  OUTPLACE_FIRST_A,
  OUTPLACE_FIRST_B,
  OUTPLACE_SECOND_A,
  OUTPLACE_SECOND_B,
  OUTPLACE_FOURTH_A,
  OUTPLACE_FOURTH_B,
  OUTPLACE_FIFTH_A,
  OUTPLACE_FIFTH_B,
  OUTPLACE_FIFTH_C,
  OUTPLACE_CHAINS,
};
const OutPlaceChainRow* OutPlaceGetChain(i32 chain);
const char* OutPlaceChainName(i32 chain);
// Rows of the table before its end row.
i32 OutPlaceChainRows(const OutPlaceChainRow* table);

// ---- rules ----------------------------------------------------------------------------
u32 OutPlaceAtOffset(OutPlaceChainContext* ctx);
u32 OutPlaceBeside4(OutPlaceChainContext* ctx);
u32 OutPlaceBesideCentred8(OutPlaceChainContext* ctx);
u32 OutPlaceBesideAligned(OutPlaceChainContext* ctx);
u32 OutPlaceBesideResized(OutPlaceChainContext* ctx);
u32 OutPlaceBelow(OutPlaceChainContext* ctx);
u32 OutPlaceBesideTwo(OutPlaceChainContext* ctx);
u32 OutPlaceBeside8(OutPlaceChainContext* ctx);
u32 OutPlaceRightOfTown(OutPlaceChainContext* ctx);
u32 OutPlaceTallOrWideLeft(OutPlaceChainContext* ctx);
u32 OutPlaceTallOrWideAtOffset(OutPlaceChainContext* ctx);
u32 OutPlaceTallOrWideBeside(OutPlaceChainContext* ctx);

// ---- validators -----------------------------------------------------------------------
u32 OutPlaceCheckApart(const OutPlaceChainContext* ctx, i32 i);
u32 OutPlaceCheckFirstActA(const OutPlaceChainContext* ctx, i32 i);
u32 OutPlaceCheckFirstActB(const OutPlaceChainContext* ctx, i32 i);
// The level-1 validity table's entry (0 outside it).
u32 OutPlaceFirstTownFits(i32 prevOption, i32 option);

// ---- the solver -----------------------------------------------------------------------
// Zeroes the context, sets every option to -1 and copies the seed; sizes and
// offsets are the caller's.
void OutPlaceChainInit(OutPlaceChainContext* ctx, const OutPlaceChainRow* table, const SeedRecord& seed);
// Places every row (step 2 of the chain); 0 when the rule calls run out or
// the first row is exhausted, nFailedRow naming the row.
u32 OutPlaceChainSolve(OutPlaceChainContext* ctx, OutPlaceValidator validator);

// ---- the generator --------------------------------------------------------------------
// The outdoor flags of the first act's levels by their row's options.
void OutPlaceSetFirstActFlags(DrlgLevel* level, i32 i, const i32* choices);
// A chain from the generator's seed and the level table, its results written
// into the levels; 0 (with a log line) when it cannot be placed.
u32 OutPlaceChain(Drlg* drlg, i32 chain, OutPlaceValidator validator, OutPlacePost post);
void OutPlaceLinkTouching(Drlg* drlg, i32 first, i32 last);
void OutPlaceBuildExitLists(Drlg* drlg, i32 first, i32 last);
void OutPlaceStackCity(Drlg* drlg, const DrlgLevel* base);
// The act's layout; 0 (logged) when a chain or the jungle cannot be placed.
u32 OutPlaceLayoutAct(Drlg* drlg, i32 actNo);

// ---- the jungle -----------------------------------------------------------------------
inline constexpr i32 JUNGLE_BLOCK = 32;
inline constexpr i32 JUNGLE_BRANCHES = 3;
inline constexpr i32 JUNGLE_MAX_ATTACH = 3;
inline constexpr i32 JUNGLE_COLS = 2;
// Restarts and redraws end there instead of drawing for ever.
inline constexpr i32 JUNGLE_MAX_RESTARTS = 1000;
inline constexpr i32 JUNGLE_MAX_REDRAWS = 1000;
inline constexpr i32 JUNGLE_SPECIAL_DEF = 574;  // defs above are pocket blocks

struct JungleBranch {
  DrlgRect tRect;
  i32 nAttach;
  i32 nBranch;                        // branches attached to this one
  i32 nParent;                        // -1 for branch 0
  i32 nAttached[JUNGLE_MAX_ATTACH];
  i32 nCellX;
  i32 nCellY;
  i32* pnDefs;                        // rows x 2, row by row
  i32 nSpecials;
};

// The rectangle of a branch of size w x h attached to base by type 0..4.
DrlgRect JungleAttach(const DrlgRect& base, i32 type, i32 w, i32 h);
// The def of a block's opening bits; 0 when none fits.
i32 JungleBlockDef(u32 bits);
// Lays out the three branches of size w x h above the town from the seed
// (advanced); the branches come sorted lowest first, each with its defs
// array from the pool. 0 (with a log line) when the sizes do not fit the
// block grid or the drawing runs out of restarts.
u32 JungleLayoutRun(PoolSystem* pool, SeedRecord* seed, const DrlgRect& town, i32 w, i32 h,
                    JungleBranch out[JUNGLE_BRANCHES]);
void JungleFreeBranches(PoolSystem* pool, JungleBranch branches[JUNGLE_BRANCHES]);
// The generator's jungle: levels 76..78 get their rectangles and defs;
// answers level 78, or null when it cannot be laid out.
DrlgLevel* OutPlaceJungle(Drlg* drlg, const DrlgLevel* town);
