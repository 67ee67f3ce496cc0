/*
 * Decides where an act's levels lie and which of them join. A chain table names levels, a placing
 * rule for each and the earlier row it is placed against; OutPlaceChain loads the sizes, has
 * OutPlaceChainSolve search the rules' options with backtracking, and only then writes rectangles,
 * preset files and links to the levels. Rules and validators share one OutPlaceChainContext, where
 * the current row, the options tried and the rectangles live. The context draws from its own copy
 * of the act's seed. OutPlaceLayoutAct runs the chains for an act, and for the third act stacks
 * the city on the jungle and links levels that touch. Exit lists come after placement, since they
 * are worked out from the finished rectangles.
 */
#include "VqCommon/DRLG/OutPlace.h"

#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/Outdoor.h"
#include "VqCommon/DRLG/Preset.h"

namespace {

// ---- chain tables -----------------------------------------------------------------------

constexpr OutPlaceChainRow kFirstA[] = {{OutPlaceAtOffset, 4, -1, -1},     {OutPlaceBeside4, 3, 0, -1},
                                        {OutPlaceBesideResized, 2, 1, -1}, {OutPlaceBesideAligned, 1, 2, -1},
                                        {OutPlaceBeside4, 17, 1, -1},      {nullptr, 0, -1, -1}};
// The third value is a row of this table, not a level id: level 7 goes below row 1, which is level
// 26. That row must come earlier, because the rule reads its finished rectangle. The row with
// level 0 ends the table.
constexpr OutPlaceChainRow kFirstB[] = {{OutPlaceAtOffset, 39, -1, -1}, {OutPlaceAtOffset, 26, -1, -1},
                                        {OutPlaceBelow, 7, 1, -1},      {OutPlaceBeside4, 6, 2, -1},
                                        {OutPlaceBeside4, 5, 3, -1},    {nullptr, 0, -1, -1}};
// Level 41 must stay right after level 40, because OutPlaceChain takes level 40's preset file from
// the next row's choice.
constexpr OutPlaceChainRow kSecondA[] = {{OutPlaceAtOffset, 40, -1, -1},      {OutPlaceBesideTwo, 41, 0, -1},
                                         {OutPlaceBesideCentred8, 42, 1, -1}, {OutPlaceBesideCentred8, 43, 2, -1},
                                         {OutPlaceBesideCentred8, 44, 3, -1}, {OutPlaceBeside8, 45, 4, -1},
                                         {nullptr, 0, -1, -1}};
constexpr OutPlaceChainRow kSecondB[] = {{OutPlaceAtOffset, 46, -1, -1}, {nullptr, 0, -1, -1}};
constexpr OutPlaceChainRow kFourthA[] = {{OutPlaceAtOffset, 103, -1, -1}, {OutPlaceRightOfTown, 104, 0, -1},
                                         {OutPlaceBeside4, 105, 1, -1},   {OutPlaceBeside4, 106, 2, -1},
                                         {nullptr, 0, -1, -1}};
constexpr OutPlaceChainRow kFourthB[] = {{OutPlaceAtOffset, 108, -1, -1}, {nullptr, 0, -1, -1}};
// Level 112 reads the choice of level 111's row to learn its shape, so that row must keep a rule
// that records 0 for tall and 1 for wide.
constexpr OutPlaceChainRow kFifthA[] = {{OutPlaceAtOffset, 109, -1, -1},      {OutPlaceAtOffset, 110, 0, -1},
                                        {OutPlaceTallOrWideLeft, 111, 1, -1}, {OutPlaceTallOrWideBeside, 112, 2, -1},
                                        {nullptr, 0, -1, -1}};
constexpr OutPlaceChainRow kFifthB[] = {{OutPlaceTallOrWideAtOffset, 117, -1, -1}, {nullptr, 0, -1, -1}};
constexpr OutPlaceChainRow kFifthC[] = {{OutPlaceAtOffset, 134, -1, -1}, {OutPlaceAtOffset, 136, -1, -1},
                                        {nullptr, 0, -1, -1}};

// Indexed by the same chain number as the names below, so both arrays must keep one order.
const OutPlaceChainRow* const kChains[OUTPLACE_CHAINS] = {kFirstA,  kFirstB,  kSecondA, kSecondB, kFourthA,
                                                          kFourthB, kFifthA,  kFifthB,  kFifthC};
const char* const kChainNames[OUTPLACE_CHAINS] = {"first act A",  "first act B",  "second act A",
                                                  "second act B", "fourth act A", "fourth act B",
                                                  "fifth act A",  "fifth act B",  "fifth act C"};

// choice[p] + 4 alt[p] by choice[i] + 4 alt[i].
constexpr u8 kFirstTownFits[8][8] = {
    {1, 1, 0, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 1, 0, 1, 0, 0}, {1, 0, 0, 0, 0, 0, 1, 1},
    {0, 1, 0, 0, 0, 0, 0, 1}, {0, 1, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 1, 1, 0}, {1, 0, 0, 0, 0, 0, 1, 1},
};

// A row applies when the level's own choice equals choice and the following table row's choice
// equals next. Levels in excluded are passed over; -1 there excludes none.
struct FirstActFlagRow {
  i32 level;  // 0 any
  i32 excluded[2];
  i32 choice, next;
  u32 flags;
};
// Several rows can match and their flags add up. Level 2 with choice 2 followed by 1 matches a
// general row for 0x8 and its own row for 0x200, giving 0x208.
constexpr FirstActFlagRow kFirstActFlags[] = {
    {0, {2, 3}, 1, 0, 0x4},    {0, {2, 3}, 2, 3, 0x4},    {0, {3, 17}, 2, 1, 0x8},  {0, {3, 17}, 3, 0, 0x8},
    {0, {3, 17}, 1, 1, 0x10},  {0, {3, 17}, 3, 3, 0x10},  {2, {-1, -1}, 0, 0, 0x8}, {2, {-1, -1}, 2, 2, 0x8},
    {2, {-1, -1}, 3, 0, 0x8},  {2, {-1, -1}, 3, 2, 0x8},  {2, {-1, -1}, 0, 1, 0x400},
    {2, {-1, -1}, 1, 1, 0x400}, {2, {-1, -1}, 2, 1, 0x200}, {2, {-1, -1}, 2, 2, 0x80},
    {2, {-1, -1}, 3, 2, 0x100},
};

// Draws from the context's seed, so the number of tries in a search leaves the act's own seed
// alone.
u32 Draw(OutPlaceChainContext* ctx, i32 n) { return SeedRoll(&ctx->tSeed, n); }

// A reference, so rules can resize or move the current row through it.
DrlgRect& R(OutPlaceChainContext* ctx) { return ctx->tRect[ctx->nIndex]; }

const DrlgRect& P(const OutPlaceChainContext* ctx) {
  const i32 prev = ctx->ptTable[ctx->nIndex].nPrev;
  // A first row has no predecessor: its rules never read one.
  return ctx->tRect[prev >= 0 && prev < OUTPLACE_MAX_ROWS ? prev : ctx->nIndex];
}

void SetPos(OutPlaceChainContext* ctx, i32 x, i32 y) {
  R(ctx).nX = x;
  R(ctx).nY = y;
}

// One-part options of n: a first draw, then one on, until back at the first.
u32 NextOf(OutPlaceChainContext* ctx, i32 n) {
  const i32 i = ctx->nIndex;
  // -1 means the row has no option yet. The first draw always counts as new, whatever its value.
  if (ctx->nFirstChoice[i] == -1) {
    ctx->nChoice[i] = ctx->nFirstChoice[i] = static_cast<i32>(Draw(ctx, n));
    return 1;
  }
  // With n = 4 and a first draw of 2 the calls give 2, 3, 0, 1; the fifth comes back to 2 and
  // returns 0.
  ctx->nChoice[i] = (ctx->nChoice[i] + 1) % n;
  return ctx->nChoice[i] != ctx->nFirstChoice[i] ? 1u : 0u;
}

// Two-part options: 4 choices by 2 alternatives, all eight in turn.
u32 NextOfTwo(OutPlaceChainContext* ctx) {
  const i32 i = ctx->nIndex;
  if (ctx->nFirstChoice[i] == -1) {
    ctx->nChoice[i] = ctx->nFirstChoice[i] = static_cast<i32>(Draw(ctx, 4));
    ctx->nAlt[i] = ctx->nFirstAlt[i] = static_cast<i32>(Draw(ctx, 2));
    return 1;
  }
  // The choice moves on only when the alternative was 1: (1, 0) goes to (1, 1), then to (2, 0).
  // Both parts must match the first draw before the options count as used up.
  ctx->nChoice[i] = (ctx->nChoice[i] + ctx->nAlt[i]) % 4;
  ctx->nAlt[i] = (ctx->nAlt[i] + 1) % 2;
  return ctx->nChoice[i] != ctx->nFirstChoice[i] || ctx->nAlt[i] != ctx->nFirstAlt[i] ? 1u : 0u;
}

// Replaces the size from the level's row: 64 by 160 for 0, otherwise 160 by 64.
void TallOrWideSize(OutPlaceChainContext* ctx, i32 c) {
  R(ctx).nWidth = c == 0 ? 64 : 160;
  R(ctx).nHeight = c == 0 ? 160 : 64;
}

// Tests row i against earlier rows only, since later ones have no position yet or one left from an
// abandoned try. The predecessor is left out because the rule itself sets the row against it.
bool ApartFromEarlier(const OutPlaceChainContext* ctx, i32 i) {
  const i32 prev = ctx->ptTable[i].nPrev;
  for (i32 j = 0; j < i; ++j)
    if (j != prev && !DrlgRectsApart(ctx->tRect[i], ctx->tRect[j], 0)) return false;
  return true;
}

// Keeps the index inside the three-entry size arrays.
i32 Difficulty(const Drlg* drlg) { return drlg->bDifficulty < 3 ? drlg->bDifficulty : 2; }

// Gives the level's default place and its size for the difficulty. Returns false, with the outputs
// untouched, when the level has no row.
bool LevelRect(const Drlg* drlg, i32 id, DrlgRect* rect, i32* offX, i32* offY) {
  const LevelDefsRecord* defs = DataTablesGetLevelDefsRecord(id);
  if (!defs) return false;
  const i32 d = Difficulty(drlg);
  *rect = DrlgRect{defs->nOffsetX, defs->nOffsetY, defs->nSizeX[d], defs->nSizeY[d]};
  if (offX) *offX = defs->nOffsetX;
  if (offY) *offY = defs->nOffsetY;
  return true;
}

void SetLevelRect(DrlgLevel* level, const DrlgRect& r) {
  level->nTileX = r.nX;
  level->nTileY = r.nY;
  level->nTileWidth = r.nWidth;
  level->nTileHeight = r.nHeight;
}

void SetPresetFile(DrlgLevel* level, i32 file) {
  if (PresetLevelData* data = PresetGetLevelData(level)) data->nFileIndex = file;
}

// Each level gets its own entry, and both must be added before they are looked up and given their
// exits.
void LinkBothWays(Drlg* drlg, i32 a, i32 b) {
  DrlgAddVisInfo(drlg, a);
  DrlgAddVisInfo(drlg, b);
  DrlgVisInfoSetExit(DrlgFindVisInfo(drlg, a), b, -1, -1);
  DrlgVisInfoSetExit(DrlgFindVisInfo(drlg, b), a, -1, -1);
}

}  // namespace

const OutPlaceChainRow* OutPlaceGetChain(i32 chain) {
  return chain >= 0 && chain < OUTPLACE_CHAINS ? kChains[chain] : nullptr;
}

const char* OutPlaceChainName(i32 chain) {
  return chain >= 0 && chain < OUTPLACE_CHAINS ? kChainNames[chain] : "?";
}

// Stops at the first level id of 0, or at OUTPLACE_MAX_ROWS so that a full table is not read past
// its end.
i32 OutPlaceChainRows(const OutPlaceChainRow* table) {
  i32 n = 0;
  while (n < OUTPLACE_MAX_ROWS && table[n].nLevelId != 0) ++n;
  return n;
}

// ---- rules ------------------------------------------------------------------------------

u32 OutPlaceAtOffset(OutPlaceChainContext* ctx) {
  // The place is fixed, so this never reports its options used up and leaves the choice at -1. If
  // a validator refuses it, the solver repeats it until the call limit.
  SetPos(ctx, ctx->nOffsetX[ctx->nIndex], ctx->nOffsetY[ctx->nIndex]);
  return 1;
}

// Choices 0 to 3 are below, left, above and right. The row is slid along the shared side until it
// sticks out 16 past one corner: with the predecessor at (100, 100), 80 by 80, choice 0 gives (84,
// 180).
u32 OutPlaceBeside4(OutPlaceChainContext* ctx) {
  if (!NextOf(ctx, 4)) return 0;
  const DrlgRect p = P(ctx);
  const DrlgRect r = R(ctx);
  switch (ctx->nChoice[ctx->nIndex]) {
    case 0: SetPos(ctx, p.nX - 16, p.nY + p.nHeight); break;
    case 1: SetPos(ctx, p.nX - r.nWidth, p.nY - 16); break;
    case 2: SetPos(ctx, p.nX + p.nWidth - r.nWidth + 16, p.nY - r.nHeight); break;
    default: SetPos(ctx, p.nX + p.nWidth, p.nY + p.nHeight - r.nHeight + 16); break;
  }
  return 1;
}

// Two places on each of four sides, slid either way by half the row's own size plus 8. With the
// predecessor at x 200 and a row 80 wide, choices 0 and 1 give x 152 and 248.
u32 OutPlaceBesideCentred8(OutPlaceChainContext* ctx) {
  if (!NextOf(ctx, 8)) return 0;
  const DrlgRect p = P(ctx);
  const DrlgRect r = R(ctx);
  switch (ctx->nChoice[ctx->nIndex]) {
    case 0: SetPos(ctx, p.nX - 8 - r.nWidth / 2, p.nY + p.nHeight); break;
    case 1: SetPos(ctx, p.nX + r.nWidth / 2 + 8, p.nY + p.nHeight); break;
    case 2: SetPos(ctx, p.nX - r.nWidth, p.nY - r.nHeight / 2 - 8); break;
    case 3: SetPos(ctx, p.nX - r.nWidth, p.nY + r.nHeight / 2 + 8); break;
    case 4: SetPos(ctx, p.nX - 8 - r.nWidth / 2, p.nY - r.nHeight); break;
    case 5: SetPos(ctx, p.nX + r.nWidth / 2 + 8, p.nY - r.nHeight); break;
    case 6: SetPos(ctx, p.nX + p.nWidth, p.nY - r.nHeight / 2 - 8); break;
    default: SetPos(ctx, p.nX + p.nWidth, p.nY + r.nHeight / 2 + 8); break;
  }
  return 1;
}

// The choice picks the side, the alternative which end of it the row lines up with. To the left
// and right the row is held 8 in from the corner: beside a predecessor 96 high, a row 40 high on
// the right sits 8 or 48 down.
u32 OutPlaceBesideAligned(OutPlaceChainContext* ctx) {
  if (!NextOfTwo(ctx)) return 0;
  const DrlgRect p = P(ctx);
  const DrlgRect r = R(ctx);
  const i32 c = ctx->nChoice[ctx->nIndex];
  if (ctx->nAlt[ctx->nIndex] == 0) {
    switch (c) {
      case 0: SetPos(ctx, p.nX + p.nWidth - r.nWidth, p.nY + p.nHeight); break;
      case 1: SetPos(ctx, p.nX - r.nWidth, p.nY + p.nHeight - r.nHeight - 8); break;
      case 2: SetPos(ctx, p.nX, p.nY - r.nHeight); break;
      default: SetPos(ctx, p.nX + p.nWidth, p.nY + 8); break;
    }
  } else {
    switch (c) {
      case 0: SetPos(ctx, p.nX, p.nY + p.nHeight); break;
      case 1: SetPos(ctx, p.nX - r.nWidth, p.nY + 8); break;
      case 2: SetPos(ctx, p.nX + p.nWidth - r.nWidth, p.nY - r.nHeight); break;
      default: SetPos(ctx, p.nX + p.nWidth, p.nY + p.nHeight - r.nHeight - 8); break;
    }
  }
  return 1;
}

u32 OutPlaceBesideResized(OutPlaceChainContext* ctx) {
  if (!NextOfTwo(ctx)) return 0;
  const i32 c = ctx->nChoice[ctx->nIndex];
  // The size follows the side: above and below the row is 56 by 96, left and right 96 by 56, so
  // its long side points away from the predecessor. It must be set before R is copied below, or
  // the position would use the size of an earlier try.
  R(ctx).nWidth = c & 1 ? 96 : 56;
  R(ctx).nHeight = c & 1 ? 56 : 96;
  const DrlgRect p = P(ctx);
  const DrlgRect r = R(ctx);
  // The alternatives lie at opposite ends of the same side, each sticking out 16 past its corner.
  if (ctx->nAlt[ctx->nIndex] == 0) {
    switch (c) {
      case 0: SetPos(ctx, p.nX + p.nWidth - r.nWidth + 16, p.nY + p.nHeight); break;
      case 1: SetPos(ctx, p.nX - r.nWidth, p.nY + p.nHeight - r.nHeight + 16); break;
      case 2: SetPos(ctx, p.nX - 16, p.nY - r.nHeight); break;
      default: SetPos(ctx, p.nX + p.nWidth, p.nY - 16); break;
    }
  } else {
    switch (c) {
      case 0: SetPos(ctx, p.nX - 16, p.nY + p.nHeight); break;
      case 1: SetPos(ctx, p.nX - r.nWidth, p.nY - 16); break;
      case 2: SetPos(ctx, p.nX + p.nWidth - r.nWidth + 16, p.nY - r.nHeight); break;
      default: SetPos(ctx, p.nX + p.nWidth, p.nY + p.nHeight - r.nHeight + 16); break;
    }
  }
  return 1;
}

// Its one option: a second call has tried them all.
u32 OutPlaceBelow(OutPlaceChainContext* ctx) {
  const i32 i = ctx->nIndex;
  if (ctx->nFirstChoice[i] != -1) return 0;
  ctx->nChoice[i] = ctx->nFirstChoice[i] = 0;
  const DrlgRect p = P(ctx);
  SetPos(ctx, p.nX, p.nY + p.nHeight);
  return 1;
}

// Choice 1 is left and 2 is above. They start at 1 because OutPlaceChain uses the value as level
// 40's preset file.
u32 OutPlaceBesideTwo(OutPlaceChainContext* ctx) {
  const i32 i = ctx->nIndex;
  if (ctx->nFirstChoice[i] == -1) {
    ctx->nChoice[i] = ctx->nFirstChoice[i] = static_cast<i32>(Draw(ctx, 2)) + 1;
  } else {
    ctx->nChoice[i] = ctx->nChoice[i] == 1 ? 2 : 1;
    // Being back at the first choice means both were tried: 2, then 1, then 2 again returns 0.
    if (ctx->nChoice[i] == ctx->nFirstChoice[i]) return 0;
  }
  const DrlgRect p = P(ctx);
  const DrlgRect r = R(ctx);
  if (ctx->nChoice[i] == 1)
    SetPos(ctx, p.nX - r.nWidth, p.nY);
  else
    SetPos(ctx, p.nX, p.nY - r.nHeight);
  return 1;
}

u32 OutPlaceBeside8(OutPlaceChainContext* ctx) {
  if (!NextOf(ctx, 8)) return 0;
  const DrlgRect p = P(ctx);
  const DrlgRect r = R(ctx);
  // Two neighbouring choices share a place, so 6 and 7 both mean right. The recorded choice keeps
  // the full range of 0 to 7.
  switch (ctx->nChoice[ctx->nIndex] / 2) {
    case 0: SetPos(ctx, p.nX, p.nY + p.nHeight); break;
    case 1: SetPos(ctx, p.nX - r.nWidth, p.nY); break;
    case 2: SetPos(ctx, p.nX, p.nY - r.nHeight); break;
    default: SetPos(ctx, p.nX + p.nWidth, p.nY); break;
  }
  return 1;
}

// Always on the right, lined up with the top or the bottom by one random bit and shifted 8
// outward. It draws again on every call and never returns 0, so only the solver's call limit ends
// repeated refusals.
u32 OutPlaceRightOfTown(OutPlaceChainContext* ctx) {
  const i32 i = ctx->nIndex;
  ctx->nChoice[i] = ctx->nFirstChoice[i] = 3;
  SeedStep(&ctx->tSeed);
  const DrlgRect p = P(ctx);
  const DrlgRect r = R(ctx);
  if ((SeedGetLow(&ctx->tSeed) & 1) == 0) {
    SetPos(ctx, p.nX + p.nWidth, p.nY - 8);
    // Kept in the context because rules do not touch levels; OutPlaceChain adds it to the level's
    // flags once the whole chain has been solved.
    ctx->dwSideValue = 0x400000;
  } else {
    SetPos(ctx, p.nX + p.nWidth, p.nY + p.nHeight - r.nHeight + 8);
    ctx->dwSideValue = 0x800000;
  }
  return 1;
}

// Draws a new shape on each call and never returns 0. The recorded choice is also the shape that
// OutPlaceTallOrWideBeside reads from its predecessor.
u32 OutPlaceTallOrWideLeft(OutPlaceChainContext* ctx) {
  const i32 i = ctx->nIndex;
  const i32 c = static_cast<i32>(Draw(ctx, 2));
  ctx->nChoice[i] = ctx->nFirstChoice[i] = c;
  TallOrWideSize(ctx, c);
  const DrlgRect p = P(ctx);
  const DrlgRect r = R(ctx);
  SetPos(ctx, p.nX - r.nWidth, p.nY + p.nHeight - r.nHeight - 16);
  return 1;
}

u32 OutPlaceTallOrWideAtOffset(OutPlaceChainContext* ctx) {
  const i32 i = ctx->nIndex;
  const i32 c = static_cast<i32>(Draw(ctx, 2));
  ctx->nChoice[i] = ctx->nFirstChoice[i] = c;
  // The shape changes the size only; the top left corner stays at the level's default place.
  TallOrWideSize(ctx, c);
  SetPos(ctx, ctx->nOffsetX[i], ctx->nOffsetY[i]);
  return 1;
}

u32 OutPlaceTallOrWideBeside(OutPlaceChainContext* ctx) {
  const i32 i = ctx->nIndex;
  if (ctx->nFirstChoice[i] == -1) {
    ctx->nChoice[i] = ctx->nFirstChoice[i] = static_cast<i32>(Draw(ctx, 2));
  } else {
    ctx->nChoice[i] = 1 - ctx->nChoice[i];
    if (ctx->nChoice[i] == ctx->nFirstChoice[i]) return 0;
  }
  const i32 c = ctx->nChoice[i];
  // Set on every try, because the shape flips between the two options.
  TallOrWideSize(ctx, c);
  static constexpr i32 kDx[4] = {0, -96, -64, -160};
  static constexpr i32 kDy[4] = {-160, -64, -96, 0};
  const i32 prev = ctx->ptTable[i].nPrev;
  // The tables are indexed by own shape plus twice the predecessor's. A tall predecessor gets the
  // row above it, a wide one gets it on the left. A wide row above a tall one uses (-96, -64): -96
  // + 160 = 64, so their right edges line up.
  const i32 p = prev >= 0 && ctx->nChoice[prev] == 1 ? 1 : 0;
  const DrlgRect base = P(ctx);
  SetPos(ctx, base.nX + kDx[c + 2 * p], base.nY + kDy[c + 2 * p]);
  return 1;
}

// ---- validators -------------------------------------------------------------------------

u32 OutPlaceFirstTownFits(i32 prevOption, i32 option) {
  // Options are choice + 4 * alternative. A row that recorded neither part gives -1 - 4 = -5,
  // which is refused here instead of indexing the table.
  if (prevOption < 0 || prevOption >= 8 || option < 0 || option >= 8) return 0;
  return kFirstTownFits[prevOption][option];
}

u32 OutPlaceCheckApart(const OutPlaceChainContext* ctx, i32 i) { return ApartFromEarlier(ctx, i) ? 1u : 0u; }

// Beyond the overlap test, level 1 must suit the option its predecessor took. If level 2 has
// choice 2 and alternative 0, row 2 of the table allows only options 3 and 5, that is choice 3
// with alternative 0 or choice 1 with alternative 1.
u32 OutPlaceCheckFirstActA(const OutPlaceChainContext* ctx, i32 i) {
  if (!ApartFromEarlier(ctx, i)) return 0;
  const i32 id = ctx->ptTable[i].nLevelId;
  const i32 p = ctx->ptTable[i].nPrev;
  if (id == 1 && p >= 0)
    return OutPlaceFirstTownFits(ctx->nChoice[p] + 4 * ctx->nAlt[p], ctx->nChoice[i] + 4 * ctx->nAlt[i]);
  // Level 17 hangs on the same predecessor as level 2, so it may not take the side that row
  // already has.
  if (id == 17)
    for (i32 j = 0; j < i; ++j)
      if (ctx->ptTable[j].nPrev == p && ctx->nChoice[j] == ctx->nChoice[i]) return 0;
  return 1;
}

u32 OutPlaceCheckFirstActB(const OutPlaceChainContext* ctx, i32 i) {
  if (!ApartFromEarlier(ctx, i)) return 0;
  if (i == 0) return 1;
  // Stretches the first row's rectangle 200 upward, so later rows may neither overlap it nor lie
  // in the strip above it.
  DrlgRect above = ctx->tRect[0];
  above.nY -= 200;
  above.nHeight += 200;
  return DrlgRectsApart(ctx->tRect[i], above, 0);
}

// ---- the solver -------------------------------------------------------------------------

void OutPlaceChainInit(OutPlaceChainContext* ctx, const OutPlaceChainRow* table, const SeedRecord& seed) {
  // Clears the rectangles too, so sizes must be loaded after this call. Choices are then set to -1
  // because 0 is a real option.
  std::memset(ctx, 0, sizeof(*ctx));
  for (i32 i = 0; i < OUTPLACE_MAX_ROWS; ++i)
    ctx->nChoice[i] = ctx->nFirstChoice[i] = ctx->nAlt[i] = ctx->nFirstAlt[i] = -1;
  ctx->tSeed = seed;
  ctx->ptTable = table;
  ctx->nFailedRow = -1;
}

// A depth-first search over the rows. A rule that returns 1 offers a place; an accepted place
// moves on to the next row, a refused one asks the same rule for its next option. Once a rule has
// no more, the row before it must change. The result is left in the context's rectangles and
// choices.
u32 OutPlaceChainSolve(OutPlaceChainContext* ctx, OutPlaceValidator validator) {
  const OutPlaceChainRow* table = ctx->ptTable;
  const i32 rows = OutPlaceChainRows(table);
  i32 i = 0;
  while (i < rows) {
    // Some rules never return 0, so stepping back alone might not end the search. This limit does,
    // and notes the row it was working on.
    if (ctx->nRuleCalls >= OUTPLACE_MAX_RULE_CALLS) {
      ctx->nFailedRow = i;
      return 0;
    }
    ctx->nIndex = i;
    ctx->nLevelId = table[i].nLevelId;
    ++ctx->nRuleCalls;
    if (!table[i].pfnRule || !table[i].pfnRule(ctx)) {
      // Forgets the row's options so that it starts with a fresh draw when the search comes back.
      // Without this, its old first choice would hide places that may fit after the earlier row
      // has moved.
      ctx->nChoice[i] = ctx->nFirstChoice[i] = ctx->nAlt[i] = ctx->nFirstAlt[i] = -1;
      // With no earlier row left to change, the chain has no layout.
      if (i == 0) {
        ctx->nFailedRow = 0;
        return 0;
      }
      --i;
      continue;
    }
    // On refusal i stays the same, which makes the next pass call the same rule again.
    if (!validator || validator(ctx, i)) ++i;
  }
  return 1;
}

// ---- the generator ----------------------------------------------------------------------

void OutPlaceSetFirstActFlags(DrlgLevel* level, i32 i, const i32* choices) {
  DrlgOutdoorInfo* info = OutdoorGetInfo(level);
  // The next row's choice is read below, so the last slot is turned away. After the table's final
  // row that slot still holds -1, which matches no flag row.
  if (!info || i < 0 || i + 1 >= OUTPLACE_MAX_ROWS) return;
  const i32 id = level->eLevelId;
  for (const FirstActFlagRow& row : kFirstActFlags) {
    if (row.level != 0 && row.level != id) continue;
    if (id == row.excluded[0] || id == row.excluded[1]) continue;
    if (choices[i] == row.choice && choices[i + 1] == row.next) info->dwFlags |= row.flags;
  }
}

// Returns 0 before any level is changed if a level row is missing or no layout is found, so a
// failure leaves the levels as they were.
u32 OutPlaceChain(Drlg* drlg, i32 chain, OutPlaceValidator validator, OutPlacePost post) {
  const OutPlaceChainRow* table = OutPlaceGetChain(chain);
  if (!drlg || !table) ERROR_HALT(__LINE__);
  OutPlaceChainContext ctx;
  // The seed is copied and not written back, so a long search and a short one leave the act's seed
  // in the same state.
  OutPlaceChainInit(&ctx, table, drlg->tSeed);
  const i32 rows = OutPlaceChainRows(table);
  // All sizes are loaded before solving, since rules work from the row's own size and its
  // predecessor's.
  for (i32 i = 0; i < rows; ++i)
    if (!LevelRect(drlg, table[i].nLevelId, &ctx.tRect[i], &ctx.nOffsetX[i], &ctx.nOffsetY[i])) {
      LogPrintf("Act %d, chain %s: level %d has no level row", drlg->bActNo, OutPlaceChainName(chain),
                table[i].nLevelId);
      return 0;
    }
  if (!OutPlaceChainSolve(&ctx, validator)) {
    LogPrintf("Act %d, chain %s: no layout after %d rule calls (row %d, level %d, act seed %u)", drlg->bActNo,
              OutPlaceChainName(chain), ctx.nRuleCalls, ctx.nFailedRow,
              ctx.nFailedRow >= 0 ? table[ctx.nFailedRow].nLevelId : 0, drlg->dwActSeed);
    return 0;
  }
  for (i32 i = 0; i < rows; ++i) {
    DrlgLevel* level = DrlgGetLevel(drlg, table[i].nLevelId);
    SetLevelRect(level, ctx.tRect[i]);
    // The side on which level 1 was put doubles as its preset file number.
    if (level->nDrlgType == PRESET_DRLG_TYPE && level->eLevelId == 1) SetPresetFile(level, ctx.nChoice[i]);
    if (level->nDrlgType == PRESET_DRLG_TYPE && level->eLevelId == 40 && i + 1 < OUTPLACE_MAX_ROWS)
      SetPresetFile(level, ctx.nChoice[i + 1]);
    // Level 6 placed to the left or right decides level 27's file. Only then is the act's own seed
    // stepped; choices 0 and 2 leave both alone.
    if (level->eLevelId == 6 && (ctx.nChoice[i] == 1 || ctx.nChoice[i] == 3)) {
      SeedStep(&drlg->tSeed);
      const u32 odd = SeedGetLow(&drlg->tSeed) & 1;
      // Choice 1 gives file 1 on an odd bit and 2 on an even one; choice 3 gives 0 or 1.
      const i32 file = ctx.nChoice[i] == 1 ? (odd ? 1 : 2) : (odd ? 0 : 1);
      SetPresetFile(DrlgGetLevel(drlg, 27), file);
    }
    if (post) post(level, i, ctx.nChoice);
    // In the fifth act, number 4 here, OutPlaceLayoutAct links by touching rectangles instead of
    // by table rows.
    if (drlg->bActNo != 4) {
      if (table[i].nPrev >= 0) LinkBothWays(drlg, level->eLevelId, table[table[i].nPrev].nLevelId);
      if (table[i].nLink >= 0) LinkBothWays(drlg, level->eLevelId, table[table[i].nLink].nLevelId);
    }
    // The rule is recognised by its function pointer. The value is from its last call, which is
    // the place that was accepted.
    if (table[i].pfnRule == OutPlaceRightOfTown)
      if (DrlgOutdoorInfo* info = OutdoorGetInfo(level)) info->dwFlags |= ctx.dwSideValue;
  }
  return 1;
}

// Goes through ordered pairs, so each pass adds one direction and the swapped pair adds the other.
// Rectangles must be final first.
void OutPlaceLinkTouching(Drlg* drlg, i32 first, i32 last) {
  for (i32 a = first; a <= last; ++a)
    for (i32 b = first; b <= last; ++b) {
      if (a == b || !DataTablesGetLevelDefsRecord(a) || !DataTablesGetLevelDefsRecord(b)) continue;
      const DrlgRect ra = DrlgLevelGetRect(DrlgGetLevel(drlg, a));
      const DrlgRect rb = DrlgLevelGetRect(DrlgGetLevel(drlg, b));
      if (!DrlgRectsTouch(ra, rb, -1)) continue;
      DrlgAddVisInfo(drlg, a);
      DrlgVisInfoSetExit(DrlgFindVisInfo(drlg, a), b, -1, -1);
    }
}

void OutPlaceBuildExitLists(Drlg* drlg, i32 first, i32 last) {
  for (i32 id = first; id <= last; ++id) {
    if (DrlgGetDrlgTypeOf(id) != OUTDOOR_DRLG_TYPE) continue;
    DrlgLevel* level = DrlgGetLevel(drlg, id);
    DrlgOutdoorInfo* info = OutdoorGetInfo(level);
    if (!info) continue;
    // Frees the old list and clears the pointer before adding, so a second call does not double
    // the exits.
    DrlgFreeExitList(drlg->ptMemPool, info->ptExits);
    info->ptExits = nullptr;
    const i32* ids = DrlgGetExitLevelIds(drlg, id);
    const i32* warps = DrlgGetExitWarpIds(drlg, id);
    for (i32 s = 0; s < LEVEL_VIS_MAX; ++s) {
      // Skips empty slots, exits that carry a warp id and levels without a row. What remains are
      // exits across a shared edge.
      if (ids[s] == 0 || warps[s] != -1 || !DataTablesGetLevelDefsRecord(ids[s])) continue;
      DrlgLevel* other = DrlgGetLevel(drlg, ids[s]);
      const i32 dir = DrlgRectsSharedEdge(DrlgLevelGetRect(level), DrlgLevelGetRect(other));
      DrlgListAddLevelExit(drlg->ptMemPool, &info->ptExits, other, dir, other->nDrlgType == PRESET_DRLG_TYPE ? 1 : 0);
    }
  }
}

// Stacks 79 to 83 upward from the base, each centred on the base's width. With the base at y 500
// and heights of 64, level 79 lies at 436 and level 80 at 372. A level without a row is skipped
// and leaves no gap.
void OutPlaceStackCity(Drlg* drlg, const DrlgLevel* base) {
  const i32 d = Difficulty(drlg);
  i32 acc = 0;
  for (i32 id = 79; id <= 83; ++id) {
    const LevelDefsRecord* defs = DataTablesGetLevelDefsRecord(id);
    if (!defs) continue;
    const i32 w = defs->nSizeX[d], h = defs->nSizeY[d];
    acc -= h;
    SetLevelRect(DrlgGetLevel(drlg, id),
                 DrlgRect{base->nTileX + base->nTileWidth / 2 - w / 2, base->nTileY + acc, w, h});
  }
}

// Act numbers start at 0. Returns 0 as soon as a step fails, and 1 without doing anything for an
// unknown act.
u32 OutPlaceLayoutAct(Drlg* drlg, i32 actNo) {
  if (!drlg) ERROR_HALT(__LINE__);
  switch (actNo) {
    case 0:
      if (!OutPlaceChain(drlg, OUTPLACE_FIRST_A, OutPlaceCheckFirstActA, OutPlaceSetFirstActFlags)) return 0;
      if (!OutPlaceChain(drlg, OUTPLACE_FIRST_B, OutPlaceCheckFirstActB, OutPlaceSetFirstActFlags)) return 0;
      OutPlaceBuildExitLists(drlg, 1, 17);
      return 1;
    case 1:
      if (!OutPlaceChain(drlg, OUTPLACE_SECOND_A, OutPlaceCheckApart, nullptr)) return 0;
      if (!OutPlaceChain(drlg, OUTPLACE_SECOND_B, OutPlaceCheckApart, nullptr)) return 0;
      OutPlaceBuildExitLists(drlg, 40, 46);
      return 1;
    case 2: {
      DrlgRect town;
      if (!LevelRect(drlg, 75, &town, nullptr, nullptr)) {
        LogPrintf("Act 2: level 75 has no level row");
        return 0;
      }
      DrlgLevel* townLevel = DrlgGetLevel(drlg, 75);
      // The town needs its rectangle before OutPlaceJungle is handed the level. The city is then
      // stacked on the level that call returns, and linking waits until all of them have places.
      SetLevelRect(townLevel, town);
      const DrlgLevel* base = OutPlaceJungle(drlg, townLevel);
      if (!base) return 0;
      OutPlaceStackCity(drlg, base);
      OutPlaceLinkTouching(drlg, 75, 83);
      OutPlaceBuildExitLists(drlg, 75, 83);
      return 1;
    }
    case 3:
      if (!OutPlaceChain(drlg, OUTPLACE_FOURTH_A, OutPlaceCheckApart, nullptr)) return 0;
      if (!OutPlaceChain(drlg, OUTPLACE_FOURTH_B, OutPlaceCheckApart, nullptr)) return 0;
      OutPlaceBuildExitLists(drlg, 103, 106);
      return 1;
    case 4:
      // Without a validator every first offer is accepted, so each rule in these two chains runs
      // once and nothing is stepped back.
      if (!OutPlaceChain(drlg, OUTPLACE_FIFTH_A, nullptr, nullptr)) return 0;
      if (!OutPlaceChain(drlg, OUTPLACE_FIFTH_B, nullptr, nullptr)) return 0;
      OutPlaceLinkTouching(drlg, 111, 112);
      OutPlaceBuildExitLists(drlg, 111, 112);
      // These links are made after the exit lists of 111 and 112 were built, so they go into the
      // vis info but not into those lists.
      OutPlaceLinkTouching(drlg, 110, 111);
      OutPlaceLinkTouching(drlg, 109, 110);
      return OutPlaceChain(drlg, OUTPLACE_FIFTH_C, OutPlaceCheckApart, nullptr);
    default:
      return 1;
  }
}
