// Bytes give a chain's level sizes and offsets (or the jungle's branch size
// and town) and a seed; the solvers run on them directly. Every run ends
// within its bounds or reports failure; an accepted chain satisfies its
// validator row by row and places every row beside its predecessor, and an
// accepted jungle has openings that meet and at most three pockets a branch.
//
// Input: byte 0 the chain (0..8, 9 and above the jungle), bytes 1..4 the
// seed; a chain then takes four signed 16-bit words a row (width, height,
// offset x, offset y), the jungle four words (width, height, town x, town y).
#include <cstdint>
#include <cstdlib>
#include <map>
#include <utility>

#include "VqCommon/DRLG/OutPlace.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

i32 S16(const uint8_t* p) { return static_cast<i16>(p[0] | p[1] << 8); }

OutPlaceValidator ValidatorOf(i32 chain) {
  switch (chain) {
    case OUTPLACE_FIRST_A: return OutPlaceCheckFirstActA;
    case OUTPLACE_FIRST_B: return OutPlaceCheckFirstActB;
    case OUTPLACE_FIFTH_A:
    case OUTPLACE_FIFTH_B: return nullptr;
    default: return OutPlaceCheckApart;
  }
}

bool Touches(const DrlgRect& a, const DrlgRect& b) {
  const bool xs = a.nX < b.nX + b.nWidth && b.nX < a.nX + a.nWidth;
  const bool ys = a.nY < b.nY + b.nHeight && b.nY < a.nY + a.nHeight;
  return ((a.nX + a.nWidth == b.nX || b.nX + b.nWidth == a.nX) && ys) ||
         ((a.nY + a.nHeight == b.nY || b.nY + b.nHeight == a.nY) && xs);
}

void RunChain(i32 chain, const SeedRecord& seed, const uint8_t* p, size_t n) {
  const OutPlaceChainRow* table = OutPlaceGetChain(chain);
  const i32 rows = OutPlaceChainRows(table);
  if (n < static_cast<size_t>(rows) * 8) return;
  OutPlaceChainContext ctx;
  OutPlaceChainInit(&ctx, table, seed);
  for (i32 i = 0; i < rows; ++i, p += 8) {
    ctx.tRect[i] = DrlgRect{0, 0, S16(p), S16(p + 2)};
    ctx.nOffsetX[i] = S16(p + 4);
    ctx.nOffsetY[i] = S16(p + 6);
  }
  const OutPlaceValidator validator = ValidatorOf(chain);
  const u32 ok = OutPlaceChainSolve(&ctx, validator);
  Check(ctx.nRuleCalls <= OUTPLACE_MAX_RULE_CALLS);
  if (!ok) {
    Check(ctx.nFailedRow >= 0 && ctx.nFailedRow < rows);
    return;
  }
  for (i32 i = 0; i < rows; ++i) {
    if (validator) Check(validator(&ctx, i) != 0);
    const i32 prev = table[i].nPrev;
    // Rules without an overlap margin put the row against its predecessor.
    const OutPlaceRule rule = table[i].pfnRule;
    if (prev >= 0 && ctx.tRect[i].nWidth > 0 && ctx.tRect[i].nHeight > 0 && ctx.tRect[prev].nWidth > 0 &&
        ctx.tRect[prev].nHeight > 0 && (rule == OutPlaceBelow || rule == OutPlaceBesideTwo || rule == OutPlaceBeside8))
      Check(Touches(ctx.tRect[i], ctx.tRect[prev]));
  }
}

void RunJungle(SeedRecord seed, const uint8_t* p, size_t n) {
  if (n < 8) return;
  const i32 w = S16(p), h = S16(p + 2);
  const DrlgRect town{S16(p + 4), S16(p + 6), 64, 64};
  JungleBranch br[JUNGLE_BRANCHES];
  if (!JungleLayoutRun(nullptr, &seed, town, w, h, br)) {
    for (const JungleBranch& b : br) Check(b.pnDefs == nullptr);
    return;
  }
  std::map<i32, u32> openings;
  for (u32 bits = 1; bits < 256; ++bits)
    if (const i32 def = JungleBlockDef(bits)) openings[def] = bits;
  std::map<std::pair<i32, i32>, u32> blocks;
  for (const JungleBranch& b : br) {
    Check(b.nSpecials <= 3);
    for (i32 r = 0; r < h / JUNGLE_BLOCK; ++r)
      for (i32 c = 0; c < JUNGLE_COLS; ++c) {
        const i32 def = b.pnDefs[r * JUNGLE_COLS + c];
        if (def == 0) continue;
        Check(openings.count(def) != 0);
        blocks[{(b.tRect.nX - town.nX) / JUNGLE_BLOCK + c, (b.tRect.nY - town.nY) / JUNGLE_BLOCK + r}] =
            openings[def];
      }
  }
  constexpr i32 dx[4] = {0, 0, 1, -1}, dy[4] = {-1, 1, 0, 0}, opp[4] = {1, 0, 3, 2};
  constexpr u32 path[4] = {8, 4, 2, 1}, pocket[4] = {0x80, 0x40, 0x20, 0x10};
  for (const auto& [at, bits] : blocks)
    for (i32 d = 0; d < 4; ++d) {
      const auto it = blocks.find({at.first + dx[d], at.second + dy[d]});
      const u32 there = it == blocks.end() ? 0 : it->second;
      Check(((bits & path[d]) != 0) == ((there & path[opp[d]]) != 0));
      Check(((bits & pocket[d]) != 0) == ((there & pocket[opp[d]]) != 0));
    }
  JungleFreeBranches(nullptr, br);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5 || size > 5 + 8 * OUTPLACE_MAX_ROWS) return 0;
  SeedRecord seed;
  SeedInit(&seed, static_cast<u32>(data[1] | data[2] << 8 | data[3] << 16 | static_cast<u32>(data[4]) << 24));
  if (data[0] < OUTPLACE_CHAINS)
    RunChain(data[0], seed, data + 5, size - 5);
  else
    RunJungle(seed, data + 5, size - 5);
  return 0;
}
