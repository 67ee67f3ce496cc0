// What a client missile does when it hits, one slot per "pCltHitFunc": most
// spawn sub-missiles (rings, novas, chains, showers), some paint an overlay
// on the target, some refuse certain targets. A result of 0 stops the hit
// there and the missile flies on; any other lets the default hit go on.
#include <cstdlib>

#include "VqClient/DRAW/dLightMap.h"
#include "VqClient/ENGINE/GfxOverlay.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/ENGINE/Particle.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/GAME/View.h"
#include "VqClient/SKILLS/SkillEffects.h"
#include "VqClient/SKILLS/Skills.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Missile.h"
#include "VqClient/UNIT/MissilePatterns.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/Monsters/Monsters.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/MissileData.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/UNITS/UnitAnim.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"

namespace {

using Row = const MissilesRecord;

// A null unit gives a null path, so callers can test the path alone.
UnitPath* PathOf(Unit* unit) { return unit ? static_cast<UnitPath*>(unit->hPath) : nullptr; }
// Draws from the missile's own seed and moves it on, so adding, dropping or reordering rolls
// changes the ones that follow on that missile. Gives 0 when n is 0 or less.
i32 Roll(Unit* m, i32 n) { return MissileCltRoll(m, n); }
i32 AtLeast(i32 v, i32 least) { return v < least ? least : v; }
// Any k other than 1 or 2 reads the third parameter.
i32 H(Row* r, i32 k) { return k == 1 ? r->nCHitPar1 : k == 2 ? r->nCHitPar2 : r->nCHitPar3; }
// k must be 1 to 4, as it indexes the local array unchecked. An empty column (0xFFFF) comes back
// as -1, so callers test for >= 0 and row 0 counts as a real row.
i32 HSub(Row* r, i32 k) {
  const u16 v[4] = {r->wCltHitSubMissile1, r->wCltHitSubMissile2, r->wCltHitSubMissile3, r->wCltHitSubMissile4};
  return MissileCltSub(v[k - 1]);
}
i32 SkillOf(Unit* m) { return MissileGetSkill(m); }
i32 Level(Unit* m) { return MissileGetLevel(m); }
void Square(Unit* u, i32* x, i32* y) { ClientUnitGetSquare(u, x, y); }
Unit* FromUnit(Unit* m, i32 missile) { return ClientCreateMissileFromUnit(m, missile, 0, 0, SkillOf(m), Level(m)); }
// Does nothing for a null unit, a negative overlay, a unit with no graphics record or an overlay
// with no record, so callers need not test these first.
void Overlay(Unit* unit, i32 overlay, u32 kind) {
  if (unit && overlay >= 0 && GfxGetRecord(unit) && GfxGetOverlayRecord(overlay))
    GfxUnitAddOverlay(unit, static_cast<u32>(overlay), kind, 0, 0, 0, 0, 0);
}
enum class Calc { One, Four, AuraRange };
// Evaluated for the owner, with the missile's skill and level. Without a skill row or an owner the
// result is 0, which is why callers put a floor under it with AtLeast.
i32 SkillFormula(Unit* m, Calc which) {
  const SkillsRecord* s = DataTablesGetSkillsRecord(SkillOf(m));
  Unit* owner = MissileCltOwner(m);
  if (!s || !owner) return 0;
  const i32 calc = which == Calc::One ? s->nCalc1 : which == Calc::Four ? s->nCalc4 : s->nAurarangecalc;
  return SkillsEvalCalc(owner, calc, SkillOf(m), Level(m));
}
bool HasSkill(Unit* m) { return DataTablesGetSkillsRecord(SkillOf(m)) != nullptr; }
// A row, or a random one up to `last` when that is larger.
i32 RowOrBetween(Unit* m, i32 first, i32 last) { return last > first ? SeedRollBetween(m, first, last) : first; }

// Every H1-th entry of a ring as offsets from the missile; each new missile
// keeps its offset.
template <typename Entry>
i32 RingOf(Unit* m, Row* r, i32 entries, Entry entry) {
  // With no sub-missile or no owner nothing is made, yet the hit still goes on.
  if (HSub(r, 1) < 0 || !MissileCltOwner(m)) return 1;
  // A step of 0 would never end this loop, hence the floor of 1. With H1 = 4, the ring of 64 gives
  // entries 0, 4, ... 60, which is 16 missiles.
  for (i32 i = 0; i < entries; i += AtLeast(H(r, 1), 1)) {
    const MissileCltOffset o = entry(i);
    ClientMissileParams p;
    MissileCltParams(&p, m, HSub(r, 1), CLT_MISSILE_TARGET_OFFSET);
    p.targetX = o.x;
    p.targetY = o.y;
    if (Unit* made = ClientCreateMissile(&p)) {
      MissileSetScratchA(made, o.x);
      MissileSetScratchB(made, o.y);
    }
  }
  return 1;
}
// 4 and 30: the ring of 64.
i32 Ring64(Unit* m, Row* r) { return RingOf(m, r, 64, MissileCltCircle64); }

// ---- slots ----

i32 Hit1(Unit* m, Unit*) {
  Row* r = MissileCltRowOf(m);
  // The column switches the effect on, while the disc is filled with row 265. H1 is the radius,
  // and a positive H2 keeps about one square in H2.
  if (HSub(r, 1) >= 0) ClientMissileCircleSpawn(m, H(r, 1), 265, SkillOf(m), Level(m), H(r, 2), 1);
  return 1;
}

i32 Hit2(Unit* m, Unit*) {
  Row* r = MissileCltRowOf(m);
  // The parameters are not in ring order: H1 is the step of the second ring, H2 the step of the
  // first, and H3 the loop count.
  if (HSub(r, 1) >= 0) ClientMissileNova16(m, HSub(r, 1), H(r, 1), H(r, 2), H(r, 3));
  return 1;
}

i32 Hit3(Unit* m, Unit*) {
  Row* r = MissileCltRowOf(m);
  if (HSub(r, 1) >= 0) FromUnit(m, HSub(r, 1));
  // Columns 2 and 3 give a span of rows. With 40 and 43 one of 40 to 43 is picked; with 40 and an
  // empty third column (-1) it is 40, with no roll spent.
  if (HSub(r, 2) >= 0)
    if (Unit* made = FromUnit(m, RowOrBetween(m, HSub(r, 2), HSub(r, 3)))) made->dwFlags |= UNIT_FLAG_DEAD;
  return 1;
}

i32 Hit4(Unit* m, Unit*) { return Ring64(m, MissileCltRowOf(m)); }

// Sorts the target before anything is spawned. Friends of the owner take the overlay and end the
// slot early, targets of the wrong kind are refused with 0, and what is left gets the sub-missile.
i32 Hit9(Unit* m, Unit* target) {
  Row* r = MissileCltRowOf(m);
  if (!target) return 1;
  Unit* owner = MissileCltOwner(m);
  // H1 switches on the friend test. It must run before the kind tests below, which would otherwise
  // refuse a party member or a living pet.
  if (H(r, 1) && owner) {
    const bool pet = target->eType == UNIT_MONSTER &&
                     RosterGetPetOwnerId(target->dwUnitId) == static_cast<i32>(owner->dwUnitId);
    if (pet || ClientSkillIsPartyTarget(owner, target)) {
      if (MissileCltSub(r->wProgOverlay) >= 1) Overlay(target, r->wProgOverlay, OVERLAY_KIND_ONCE);
      return 1;
    }
  }
  if (target->eType == UNIT_PLAYER) {
    // Players pass when H2 is 0; any other value refuses them.
    if (H(r, 2) != 0) return 0;
  } else if (target->eType == UNIT_MONSTER) {
    // H2 = 2 accepts demons alone. Every other value, 0 included, accepts undead alone.
    if (H(r, 2) == 2 ? !MonsterIsDemon(target) : !MonsterIsUndead(target)) return 0;
  } else {
    // Units that are neither players nor monsters are refused whatever the parameters say.
    return 0;
  }
  if (HSub(r, 1) >= 0) {
    i32 x, y;
    Square(m, &x, &y);
    // With flags 0 the helper ignores x and y and keeps the missile's own square, which is the
    // same square here. The column again acts as a switch, as the row made is 204.
    MissileCltSpawn(m, 204, 0, x, y);
  }
  return 1;
}

i32 Hit10(Unit* m, Unit* target) {
  Row* r = MissileCltRowOf(m);
  // The test is >= 1, so overlay 0 counts as none here, just like an empty column.
  if (target && MissileCltSub(r->wProgOverlay) >= 1) Overlay(target, r->wProgOverlay, OVERLAY_KIND_ONCE);
  return 1;
}

i32 Hit12(Unit* m, Unit*) {
  Row* r = MissileCltRowOf(m);
  if (!HasSkill(m)) return 1;
  i32 rows[3];
  i32 n = 0;
  // Stops at the first empty column, so a gap hides what follows: 10, empty, 12 gives the single
  // row 10.
  for (i32 k = 1; k <= 3 && HSub(r, k) >= 0; ++k) rows[n++] = HSub(r, k);
  if (n == 0) return 1;
  // The row's own radius wins; otherwise the skill's formula gives it, raised to at least 1.
  const i32 radius = H(r, 1) >= 1 ? H(r, 1) : AtLeast(SkillFormula(m, Calc::One), 1);
  i32 range = MissilesEvalCalc(m, MissileCltOwner(m), r->nSHitCalc1, m->dwClassId, Level(m));
  // Fallback when the formula gives nothing: the base range plus a share for each level after the
  // first. nRange 50 and nLevRange 5 at level 4 give 50 + 5 * 3 = 65.
  if (range < 1) range = r->nRange + r->nLevRange * (Level(m) - 1);
  // H2 is the chance in percent that a square of the disc gets a missile.
  ClientMissileScatterOnDisc(m, rows, n, radius, range, H(r, 2));
  return 1;
}

// A flight in two legs, with its state kept as bits in scratch A. While 0x2 is set without 0x4,
// hits are ignored until the countdown reaches 0; then the frames are restarted and the missile is
// aimed anew. Bit 0x1 ties it to the path's target unit, and 0x4 marks the second leg.
i32 Hit13(Unit* m, Unit* target) {
  Row* r = MissileCltRowOf(m);
  Unit* owner = MissileCltOwner(m);
  // With no owner, a dead owner or a missile in town there is no second leg: the hit goes on and
  // the state is not looked at.
  if (!owner || ClientUnitIsDead(owner) || DungeonIsTownRoom(UnitGetRoom(m))) return 1;
  const i32 a = MissileGetScratchA(m);
  UnitPath* path = PathOf(m);
  if (!target && (a & 0x4)) return 1;
  // A missile tied to one unit passes through every other unit it meets.
  if ((a & 0x1) && target && path && target != PathGetTargetUnit(path)) return 0;
  if (a & 0x2) {
    // The current frame counts down, so above 0 the leg is still being flown. The first leg
    // refuses the hit, the second accepts it.
    if (MissileGetCurrentFrame(m) > 0) return (a & 0x4) ? 1 : 0;
    i32 x, y;
    Square(m, &x, &y);
    Unit* next = ClientSkillFindNextUnitInRadius(owner, x, y, r->nParam2, 3, target ? target->dwUnitId : 0, nullptr);
    // A dead unit is no use as an aim, so the missile falls back to the stored offset.
    if (next && ClientUnitIsDead(next)) next = nullptr;
    const i32 frames = r->nRange + r->nLevRange * (Level(m) - 1);
    // Both counters are set because the current frame counts down from the total; setting one
    // alone would upset the elapsed time.
    MissileSetTotalFrames(m, frames);
    MissileSetCurrentFrame(m, frames);
    if (path) {
      i32 tx, ty;
      if (next) {
        PathSetTargetUnit(path, next);
        // 5 is 0x1 | 0x4: second leg, tied to the unit just given to the path.
        MissileSetScratchA(m, 5);
        Square(next, &tx, &ty);
      } else {
        // Scratch B packs two signed 16-bit offsets, x in the low half and y in the high half. The
        // casts bring the sign back: 0xFFFE0003 means x + 3 and y - 2.
        const u32 b = static_cast<u32>(MissileGetScratchB(m));
        tx = x + static_cast<i16>(b & 0xFFFF);
        ty = y + static_cast<i16>(b >> 16);
        // The old target unit is cleared before the point is set, so that the path aims at the
        // square. State 6 is 0x2 | 0x4, a second leg tied to no unit.
        PathSetTargetUnit(path, nullptr);
        PathSetTargetCoords(path, tx, ty);
        MissileSetScratchA(m, 6);
      }
      // The path is worked out again just for an aim nearer than 25.
      if (UnitGetDistanceToPoint(m, tx, ty) < 25) PathFindPath(path, m, 0);
    }
    return (MissileGetScratchA(m) & 0x4) ? 1 : 0;
  }
  return 1;
}

i32 Hit14(Unit* m, Unit*) {
  Row* r = MissileCltRowOf(m);
  if (HSub(r, 1) >= 0) FromUnit(m, HSub(r, 1));
  if (HSub(r, 2) >= 0) {
    // Spread patterns: directions of the neighbour table.
    static constexpr i32 kSpread[3][4] = {{0, 1, 4, 5}, {0, 2, 4, 6}, {0, 3, 5, -1}};
    // One of three patterns, turned as a whole by 0 to 7 directions. Pattern {0, 2, 4, 6} with
    // turn 3 gives directions 3, 5, 7 and 1, as & 7 wraps the sum.
    const i32* pattern = kSpread[Roll(m, 3)];
    const i32 turn = Roll(m, 0x7FFFFFFF) & 7;
    i32 x, y;
    Square(m, &x, &y);
    // The -1 in the third pattern ends the loop, so that one makes three missiles instead of four.
    for (i32 i = 0; i < 4 && pattern[i] >= 0; ++i) {
      const MissileCltOffset& o = kMissileNeighbours[(pattern[i] + turn) & 7];
      if (Unit* made = FromUnit(m, HSub(r, 2)))
        if (UnitPath* path = PathOf(made)) PathFaceCoords(path, x + o.x, y + o.y, 1);
    }
  }
  return 1;
}

// One link of a chain: the missile that hits makes a copy of its own row, aimed at another unit
// near the square of the hit.
i32 Hit16(Unit* m, Unit* target) {
  Row* r = MissileCltRowOf(m);
  Unit* owner = MissileCltOwner(m);
  if (!owner || !target) return 1;
  if (MissileCltSub(r->wProgOverlay) > 0) Overlay(target, r->wProgOverlay, OVERLAY_KIND_ONCE);
  const i32 n = MissileGetScratchA(m);
  // Scratch A is the number of hits left, this one included. Each copy gets one less, so a missile
  // that starts with 3 leads to copies with 2 and 1, and the last makes none.
  if (n <= 1) return 1;
  const i32 reach = H(r, 1) >= 1 ? H(r, 1) : AtLeast(SkillFormula(m, Calc::AuraRange), 1);
  i32 x, y;
  Square(m, &x, &y);
  Unit* next = ClientSkillFindNextUnitInRadius(owner, x, y, reach, 0x88583, target->dwUnitId, nullptr);
  // The search may find nothing; the chain then ends and the hit itself still goes on.
  if (!next || next == target) return 1;
  ClientMissileParams p;
  MissileCltParams(&p, m, m->dwClassId, CLT_MISSILE_AT_POINT | CLT_MISSILE_TARGET_POINT);
  Square(next, &p.targetX, &p.targetY);
  p.target = next;
  if (Unit* made = ClientCreateMissile(&p)) {
    MissileSetScratchA(made, n - 1);
    MissileSetTarget(made, target);
  }
  return 1;
}

i32 Hit18(Unit* m, Unit*) {
  Row* r = MissileCltRowOf(m);
  if (!HasSkill(m)) return 1;
  const SkillsRecord* s = DataTablesGetSkillsRecord(SkillOf(m));
  i32 x, y;
  Square(m, &x, &y);
  if (HSub(r, 1) >= 0)
    for (i32 i = 0; i < H(r, 1); ++i) {
      // Past five missiles the cross is used again from its centre: H1 = 7 takes entries 0 to 4,
      // then 0 and 1.
      const MissileCltOffset& o = kMissileCross5[i % 5];
      MissileCltSpawn(m, HSub(r, 1), CLT_MISSILE_AT_POINT | CLT_MISSILE_NO_LIGHT, x + o.x, y + o.y);
    }
  // Declared out here because the burst pieces further down use the same range.
  i32 range = 0;
  if (HSub(r, 2) >= 0) {
    // Comes from the skill row and not from the missile's: nParam3 10 and nParam4 5 at level 3
    // give 10 + 2 * 5 = 20.
    range = Level(m) <= 0 ? 0 : s->nParam3 + (Level(m) - 1) * s->nParam4;
    ClientMissileParams p;
    MissileCltParams(&p, m, HSub(r, 2), CLT_MISSILE_AT_POINT | CLT_MISSILE_RANGE);
    p.range = range;
    if (Unit* made = ClientCreateMissile(&p))
      if (LightRecord* light = MissileCltGetLight(made)) LightSetRadius(light, 12);
  }
  // Runs on across both columns, so the second lot takes up the pattern where the first stopped.
  // With H2 = 10 and H3 = 12, column 3 uses entries 0 to 9 and column 4 uses 10 to 17, then 0 to
  // 3.
  i32 index = 0;
  for (const i32 k : {3, 4}) {
    if (HSub(r, k) < 0) continue;
    const i32 count = k == 3 ? H(r, 2) : H(r, 3);
    for (i32 i = 0; i < count; ++i, ++index) {
      const MissileCltOffset& o = kMissileBurst18[index % 18];
      ClientMissileParams p;
      MissileCltParams(&p, m, HSub(r, k), CLT_MISSILE_AT_POINT | CLT_MISSILE_RANGE | CLT_MISSILE_NO_LIGHT);
      p.x = x + o.x;
      p.y = y + o.y;
      p.range = range;
      ClientCreateMissile(&p);
    }
  }
  return 1;
}

i32 Hit19(Unit* m, Unit*) {
  Row* r = MissileCltRowOf(m);
  if (HSub(r, 1) >= 0) FromUnit(m, RowOrBetween(m, HSub(r, 1), HSub(r, 2)));
  return 1;
}

i32 Hit24(Unit* m, Unit* target) {
  Row* r = MissileCltRowOf(m);
  if (!target || HSub(r, 1) < 0) return 1;
  FromUnit(m, HSub(r, 1));
  // Refusing the hit after spawning lets the missile fly on through the unit and leave a
  // sub-missile at the next one too.
  return 0;
}

// Shared by slots 25 and 26: sends one sub-missile at each unit found around the hit, up to
// `most`. The second form has another gate column, another formula for the count and another
// search mask.
i32 Chain(Unit* m, bool second) {
  Row* r = MissileCltRowOf(m);
  Unit* owner = MissileCltOwner(m);
  const i32 gate = second ? MissileCltSub(r->wHitSubMissile1) : HSub(r, 1);
  if (gate < 0 || HSub(r, 1) < 0 || !HasSkill(m) || !owner) return 1;
  // Scratch A and B hold the id and type of a unit. Once that unit can't be found the hit is
  // refused.
  if (second && !FindClientUnit(static_cast<u32>(MissileGetScratchA(m)), static_cast<u32>(MissileGetScratchB(m))))
    return 0;
  const SkillsRecord* s = DataTablesGetSkillsRecord(SkillOf(m));
  const i32 radius = H(r, 1) >= 1 ? H(r, 1) : AtLeast(SkillFormula(m, Calc::AuraRange), 1);
  const i32 most = H(r, 2) >= 1 ? H(r, 2) : AtLeast(SkillFormula(m, second ? Calc::Four : Calc::One), 1);
  // The first form searches with the skill's own filter, or 0xA783 when that is 0. The second just
  // asks whether the filter is set.
  const u32 mask = second ? (s->nAurafilter ? 0xA683u : 0u) : (s->nAurafilter ? static_cast<u32>(s->nAurafilter) : 0xA783u);
  // The callback counts in this record and makes nothing more once `most` is reached. It lives on
  // the stack, so it is good for this one search.
  MissileCltTargetContext c{m, HSub(r, 1), 0, most};
  i32 x, y;
  Square(m, &x, &y);
  ClientSkillForEachUnitInRadius(owner, x, y, radius, mask, ClientMissileToTargetCallback, &c, second ? 0 : 1);
  return 1;
}
i32 Hit25(Unit* m, Unit*) { return Chain(m, false); }
i32 Hit26(Unit* m, Unit*) { return Chain(m, true); }

i32 Hit28(Unit* m, Unit* target) {
  Row* r = MissileCltRowOf(m);
  Unit* owner = MissileCltOwner(m);
  if (HSub(r, 1) < 0 || !owner) return 1;
  // The nova opens around the unit that was hit, or around the missile itself when it hit none.
  ClientMissileNova8(owner, target ? target : m, HSub(r, 1), SkillOf(m), Level(m), AtLeast(H(r, 1), 1));
  return 1;
}

i32 Hit29(Unit* m, Unit*) {
  Row* r = MissileCltRowOf(m);
  if (HSub(r, 1) < 0 || !MissileCltOwner(m) || !HasSkill(m)) return 1;
  // Any value but 0 in H1 wins, even a negative one, which then leaves the range flag off below.
  // With H1 = 0 a formula result of 3 is raised to 5.
  const i32 range = H(r, 1) != 0 ? H(r, 1) : AtLeast(SkillFormula(m, Calc::One), 5);
  ClientMissileParams p;
  MissileCltParams(&p, m, HSub(r, 1), CLT_MISSILE_AT_POINT | (range > 0 ? static_cast<u32>(CLT_MISSILE_RANGE) : 0u));
  p.range = range;
  if (Unit* made = ClientCreateMissile(&p)) MissileCltFace(made, UnitGetDirection(m));
  return 1;
}

i32 Hit30(Unit* m, Unit*) { return Ring64(m, MissileCltRowOf(m)); }

i32 Hit31(Unit* m, Unit* target) {
  if (target) return 0;
  const i32 own = m->dwClassId;
  // The row made depends on the missile's own class; for other classes nothing is spawned and the
  // hit goes on.
  const i32 row = own == 272 ? 344 : (own == 273 || own == 274 || own == 417) ? 345 : -1;
  if (row < 0) return 1;
  i32 x, y;
  Square(m, &x, &y);
  if (Unit* made = ClientCreateMissileAtPoint(MissileCltOwner(m), row, x, y, SkillOf(m), Level(m))) {
    MissileCltFace(made, UnitGetDirection(m));
    UnitSetAnimSpeed(made, 128);
  }
  return 1;
}

i32 Hit32(Unit* m, Unit* target) {
  Row* r = MissileCltRowOf(m);
  if (HSub(r, 1) >= 0) FromUnit(m, HSub(r, 1));
  if (HSub(r, 2) >= 0) ClientMissileCircleSpawn(m, H(r, 1), HSub(r, 2), SkillOf(m), Level(m), H(r, 2), 1);
  if (target) Overlay(target, 151, OVERLAY_KIND_ONCE);
  // This overlay goes on the owner, not the target, and needs a unit to have been hit.
  if (Unit* owner = MissileCltOwner(m); owner && target && MissileCltSub(r->wProgOverlay) >= 1)
    Overlay(owner, r->wProgOverlay, OVERLAY_KIND_ONCE);
  return 1;
}

i32 Hit33(Unit* m, Unit*) {
  Row* r = MissileCltRowOf(m);
  if (HSub(r, 1) < 0 || !MissileCltOwner(m)) return 1;
  // Whoever made the missile left the number of pieces in scratch A; 0 or less makes none.
  const i32 n = MissileGetScratchA(m);
  const i32 s = AtLeast(H(r, 1), 3);
  for (i32 i = 0; i < n; ++i) {
    ClientMissileParams p;
    MissileCltParams(&p, m, HSub(r, 1), CLT_MISSILE_TARGET_OFFSET | CLT_MISSILE_ARC);
    p.level = Roll(m, 5) + 1;
    // Offsets run from -s to s on each axis: with s = 3 the roll is 0 to 6, less 3.
    p.targetX = Roll(m, 2 * s + 1) - s;
    p.targetY = Roll(m, 2 * s + 1) - s;
    // A piece aimed at its own square has nowhere to go, so x is moved by 1 to s.
    if (p.targetX == 0 && p.targetY == 0) p.targetX = Roll(m, s) + 1;
    ClientCreateMissile(&p);
  }
  return 1;
}

i32 Hit34(Unit* m, Unit*) {
  if (Unit* owner = MissileCltOwner(m)) owner->dwFlagsEx |= 0x40000;
  return 1;
}

i32 Hit36(Unit* m, Unit* target) {
  Row* r = MissileCltRowOf(m);
  if (target) return 0;
  i32 x, y;
  Square(m, &x, &y);
  GameRoom* room = UnitGetRoom(m);
  // Where the collision test finds the spot blocked, nothing is scattered.
  if (!room || CollisionTestBySize(room, x, y, 3, 0x1)) return 1;
  static constexpr i32 kRows[3] = {69, 104, 105};
  // The range of 25 is varied by the scatter to 13 to 37 frames, and each square has a 75 percent
  // chance.
  ClientMissileScatterOnDisc(m, kRows, 3, r->nParam1, 25, 75);
  return 1;
}

i32 Hit37(Unit* m, Unit* target) {
  if (target) return 0;
  // Starting the seed from the value in scratch B makes the aims depend on that value and the
  // square, not on earlier rolls.
  SeedInit(&m->tSeed, static_cast<u32>(MissileGetScratchB(m)));
  // With n = 3 the loop below gives up after 16 tries. Each aim lies -10 to 9 squares away on each
  // axis.
  const i32 n = MissileGetScratchA(m);
  i32 x, y;
  Square(m, &x, &y);
  // Aims on the square itself are skipped and not counted; the tries are bounded.
  for (i32 made = 0, tries = 0; made < n && tries < 4 * n + 4; ++tries) {
    const i32 tx = x + Roll(m, 20) - 10, ty = y + Roll(m, 20) - 10;
    if (tx == x && ty == y) continue;
    MissileCltSpawn(m, 349, CLT_MISSILE_AT_POINT | CLT_MISSILE_TARGET_POINT, x, y, tx, ty);
    ++made;
  }
  return 1;
}

i32 Hit38(Unit* m, Unit* target) {
  if (target) return 0;
  // Scratch A is the id of another missile, the one to aim at. If it is gone, nothing is made and
  // the hit goes on.
  Unit* other = FindLocalClientUnit(static_cast<u32>(MissileGetScratchA(m)), UNIT_MISSILE);
  if (!other) return 1;
  i32 x, y, tx, ty;
  Square(m, &x, &y);
  Square(other, &tx, &ty);
  ClientMissileParams p;
  MissileCltParams(&p, m, 352, CLT_MISSILE_AT_POINT | CLT_MISSILE_TARGET_POINT | CLT_MISSILE_RANGE |
                                   CLT_MISSILE_RANDOM_FACING);
  // The frames the other missile still has left, since the current frame counts down.
  p.range = MissileGetCurrentFrame(other);
  p.targetX = tx;
  p.targetY = ty;
  // The id is handed on, so the new missile can find the same other missile.
  if (Unit* made = ClientCreateMissile(&p)) MissileSetScratchA(made, static_cast<i32>(other->dwUnitId));
  return 1;
}

i32 Hit39(Unit* m, Unit*) {
  if (Roll(m, 0x7FFFFFFF) & 1) return 1;
  // The first roll above drops half of the hits. The rest use one of the two rows after the
  // missile's own: class 100 gives 101 or 102.
  if (Unit* made = FromUnit(m, m->dwClassId + 1 + (Roll(m, 0x7FFFFFFF) & 1))) MissileCltFace(made, UnitGetDirection(m), true);
  return 1;
}

i32 Hit41(Unit* m, Unit* target) {
  if (target) return 0;
  ClientSkillLobScatter(m, 365, 3, 6, SkillOf(m), Level(m));
  FromUnit(m, 366);
  return 1;
}

i32 Hit42(Unit* m, Unit*) {
  if (!MissileCltOwner(m)) return 1;
  i32 x, y;
  Square(m, &x, &y);
  if (Unit* made = MissileCltSpawn(m, 375, 0, x, y)) MissileSetScratchA(made, MissileGetScratchA(m));
  return 1;
}

i32 Hit43(Unit* m, Unit*) {
  // The range below is read from row 373 although row 376 is created, so both the row and the
  // owner must be there.
  Row* r373 = MissileCltRow(373);
  if (!MissileCltOwner(m) || !r373) return 1;
  ClientMissileParams p;
  MissileCltParams(&p, m, 376, CLT_MISSILE_AT_POINT | CLT_MISSILE_VELOCITY | CLT_MISSILE_RANGE);
  p.range = r373->nRange;
  if (Unit* made = ClientCreateMissile(&p)) {
    MissileSetScratchA(made, MissileGetScratchA(m));
    // 10 to 44, the same spread that ClientMissileShards gives its shards.
    MissileSetScratchB(made, Roll(m, 35) + 10);
  }
  return 1;
}

i32 Hit44(Unit* m, Unit* target) {
  Row* r = MissileCltRowOf(m);
  if (target) return 0;
  if (HSub(r, 1) >= 0)
    if (Unit* made = FromUnit(m, HSub(r, 1))) {
      MissileCltFace(made, UnitGetDirection(m), true);
      MissileSetScratchA(made, MissileGetScratchA(m));
    }
  return 1;
}

ClientMissileParams BurstRecord(Unit* m, i32 missile) {
  ClientMissileParams p;
  MissileCltParams(&p, m, missile, CLT_MISSILE_AT_POINT | CLT_MISSILE_TARGET_OFFSET);
  return p;
}

i32 Hit46(Unit* m, Unit*) {
  Row* r = MissileCltRowOf(m);
  // This reads wHitSubMissile1, not the client column that HSub reads.
  const i32 row = MissileCltSub(r->wHitSubMissile1);
  if (row < 0 || !MissileCltOwner(m)) return 1;
  // H1 plus H2 for each level after the first: 5 and 2 at level 4 give 5 + 3 * 2 = 11. A result
  // below 1 falls back to the skill's formula.
  i32 count = H(r, 1) + (Level(m) - 1) * H(r, 2);
  if (count < 1) count = AtLeast(SkillFormula(m, Calc::Four), 1);
  ClientMissileParams p = BurstRecord(m, row);
  // Gives each piece its own seed and a wandering path.
  p.callback = MissileCltRandomWalkSetup;
  ClientSkillMissileBurst(count, &p);
  return 1;
}

i32 Hit47(Unit* m, Unit*) {
  Row* r = MissileCltRowOf(m);
  if (HSub(r, 1) < 0 || !MissileCltOwner(m)) return 1;
  i32 n = H(r, 1) + (Level(m) - 1) * H(r, 2);
  if (n < 1) n = AtLeast(SkillFormula(m, Calc::Four), 1);
  ClientSkillLobScatter(m, HSub(r, 1), n, n / 4, SkillOf(m), Level(m));
  if (HSub(r, 2) >= 0) {
    i32 x, y;
    Square(m, &x, &y);
    ClientCreateMissileFromUnit(m, HSub(r, 2), x, y, SkillOf(m), Level(m));
  }
  return 1;
}

i32 Hit48(Unit* m, Unit*) {
  FromUnit(m, 88);
  i32 x, y;
  Square(m, &x, &y);
  for (const MissileCltOffset& o : kMissileNeighbours) {
    if (Unit* made = FromUnit(m, 89))
      if (UnitPath* path = PathOf(made)) PathFaceCoords(path, x + o.x, y + o.y, 1);
    ClientMissileParams p;
    MissileCltParams(&p, m, 417, CLT_MISSILE_TARGET_POINT);
    p.targetX = x + o.x;
    p.targetY = y + o.y;
    // Made whether or not the row 89 missile above came into being, as the two are independent.
    Unit* made = ClientCreateMissile(&p);
    if (!made) continue;
    const i32 total = MissileGetTotalFrames(made);
    // Takes off a random part, at most just under half, so the pieces do not all end together. A
    // total of 40 gives 21 to 40; a total of 1 rolls nothing and stays 1.
    const i32 frames = AtLeast(total - Roll(m, total / 2), 1);
    MissileSetTotalFrames(made, frames);
    MissileSetCurrentFrame(made, frames);
    // A random speed below the missile's own, so the pieces spread out unevenly.
    if (UnitPath* path = PathOf(made)) PathSetVelocity(path, Roll(m, PathGetVelocity(path)));
    ParticleStartArc(made, frames, 30);
  }
  return 1;
}

i32 Hit50(Unit* m, Unit*) {
  Row* r = MissileCltRowOf(m);
  // No column test is needed, because the burst checks each of the two rows for itself.
  ClientMissileBurst(m, H(r, 1), H(r, 2), HSub(r, 1), HSub(r, 2));
  return 1;
}

i32 Hit51(Unit* m, Unit*) {
  Row* r = MissileCltRowOf(m);
  if (HSub(r, 1) < 0 || H(r, 1) < 1) return 1;
  ClientMissileParams p = BurstRecord(m, HSub(r, 1));
  // The random walk of the burst's pieces is the skill effects' to give.
  ClientSkillMissileBurst(H(r, 1), &p);
  return 1;
}

i32 Hit52(Unit* m, Unit* target) {
  Row* r = MissileCltRowOf(m);
  // Of the units, just monsters whose class passes the flag test take the hit. A hit on no unit
  // goes through.
  if (target && (target->eType != UNIT_MONSTER || !MonsterTestStats2Flag(target->dwClassId, 11))) return 0;
  if (HSub(r, 1) >= 0) {
    i32 x, y;
    Square(m, &x, &y);
    ClientCreateMissileAtPoint(MissileCltOwner(m), HSub(r, 1), x, y, SkillOf(m), Level(m));
  }
  ClientMissileBurst(m, H(r, 1), H(r, 2), HSub(r, 2), HSub(r, 3));
  return 1;
}

i32 Hit53(Unit* m, Unit*) {
  Row* r = MissileCltRowOf(m);
  if (HSub(r, 1) < 0) return 1;
  UnitPath* path = PathOf(m);
  i32 x, y;
  Square(m, &x, &y);
  // Carries on toward the point the old missile was aimed at; without a path the aim is its own
  // square.
  const i32 tx = path ? PathGetTargetX(path) : x, ty = path ? PathGetTargetY(path) : y;
  if (Unit* made = MissileCltSpawn(m, HSub(r, 1), CLT_MISSILE_AT_POINT | CLT_MISSILE_TARGET_POINT, x, y, tx, ty)) {
    ParticleSetBounce(made, H(r, 1), H(r, 2));
    ParticleStartArc(made, AtLeast(H(r, 3), 1), 0);
    ParticleClearTimed(made);
  }
  return 1;
}

i32 Hit54(Unit* m, Unit* target) {
  Row* r = MissileCltRowOf(m);
  // Tested before the target, so a row with no sub-missile never refuses a unit.
  if (HSub(r, 1) < 0) return 1;
  if (target) return 0;
  ClientMissileFromUnitFacing(m, HSub(r, 1));
  return 1;
}

i32 Hit55(Unit* m, Unit*) {
  Row* r = MissileCltRowOf(m);
  if (!MissileCltOwner(m)) return 1;
  i32 x, y;
  Square(m, &x, &y);
  // Each column is tested by itself, so an empty one does not hide those after it, unlike in
  // Hit12.
  for (i32 k = 1; k <= 3; ++k)
    if (HSub(r, k) >= 0) MissileCltSpawn(m, HSub(r, k), 0, x, y);
  return 1;
}

i32 Hit56(Unit* m, Unit*) {
  Row* r = MissileCltRowOf(m);
  if (HSub(r, 1) < 0 || !MissileCltOwner(m)) return 1;
  i32 x, y;
  Square(m, &x, &y);
  if (Unit* made = MissileCltSpawn(m, HSub(r, 1), 0, x, y)) MissileCltFace(made, UnitGetDirection(m));
  return 1;
}

i32 Hit57(Unit* m, Unit* target) {
  Row* r = MissileCltRowOf(m);
  if (HSub(r, 1) < 0) return 1;
  if (target) return 0;
  ClientMissileCircleSpawn(m, H(r, 1), HSub(r, 1), SkillOf(m), Level(m), H(r, 2), 1);
  return 1;
}

i32 Hit60(Unit* m, Unit*) {
  Row* r = MissileCltRowOf(m);
  i32 x, y;
  Square(m, &x, &y);
  if (HSub(r, 1) >= 0) MissileCltSpawn(m, HSub(r, 1), 0, x, y);
  // The second missile is lifted to height H1, provided it gets a particle record.
  if (HSub(r, 2) >= 0)
    if (Unit* made = MissileCltSpawn(m, HSub(r, 2), 0, x, y); made && ParticleCreate(made))
      ParticleSetPosition(made, 0, 0, H(r, 1));
  return 1;
}

i32 Hit61(Unit*, Unit* target) {
  if (target) return 0;
  ViewStopShake();
  return 1;
}

i32 Hit62(Unit* m, Unit*) {
  Row* r = MissileCltRowOf(m);
  if (HSub(r, 1) < 0 || !MissileCltOwner(m)) return 1;
  i32 x, y;
  Square(m, &x, &y);
  // Seeding from x makes the aim repeat for the same square.
  SeedInit(&m->tSeed, static_cast<u32>(x));
  // The aim is a point within k squares on each axis; with k = 3 the offset is -3 to 3.
  const i32 k = AtLeast(H(r, 1), 1);
  MissileCltSpawn(m, HSub(r, 1), CLT_MISSILE_AT_POINT | CLT_MISSILE_TARGET_POINT, x, y, x - k + Roll(m, 2 * k + 1),
        y - k + Roll(m, 2 * k + 1));
  return 1;
}

i32 Hit63(Unit* m, Unit*) {
  Row* r = MissileCltRowOf(m);
  // The first ring has step 2, so 8 missiles. The floor of 1 matters for the second ring, since
  // the nova leaves that ring out for a step of 0.
  if (HSub(r, 1) >= 0) ClientMissileNova16(m, HSub(r, 1), AtLeast(H(r, 1), 1), 2, 0);
  return 1;
}

i32 Hit64(Unit* m, Unit*) {
  // H1 = 2 leaves the four straight directions: (16, 0), (0, 16), (-16, 0) and (0, -16).
  return RingOf(m, MissileCltRowOf(m), 8, [](i32 i) { return kMissileRing8At16[i]; });
}

// A slot whose row went missing lets the default hit go on.
template <i32 (*F)(Unit*, Unit*)>
i32 Guarded(Unit* m, Unit* target) {
  // This test lets the Hit functions use their row without checking it, so a new slot that reads
  // the row belongs behind it.
  return MissileCltRowOf(m) ? F(m, target) : 1;
}

struct HitTable {
  // Slots that MakeHitTable does not fill stay null, so a slot must be tested before it is called.
  MissileCltHitFunc slot[CLT_MISSILE_HIT_SLOTS] = {};
};
constexpr HitTable MakeHitTable() {
  HitTable t;
  t.slot[1] = Guarded<Hit1>;
  t.slot[2] = Guarded<Hit2>;
  t.slot[3] = Guarded<Hit3>;
  t.slot[4] = Guarded<Hit4>;
  t.slot[9] = Guarded<Hit9>;
  t.slot[10] = Guarded<Hit10>;
  t.slot[12] = Guarded<Hit12>;
  t.slot[13] = Guarded<Hit13>;
  t.slot[14] = Guarded<Hit14>;
  t.slot[16] = Guarded<Hit16>;
  t.slot[18] = Guarded<Hit18>;
  t.slot[19] = Guarded<Hit19>;
  t.slot[24] = Guarded<Hit24>;
  t.slot[25] = Guarded<Hit25>;
  t.slot[26] = Guarded<Hit26>;
  t.slot[28] = Guarded<Hit28>;
  t.slot[29] = Guarded<Hit29>;
  t.slot[30] = Guarded<Hit30>;
  t.slot[31] = Guarded<Hit31>;
  t.slot[32] = Guarded<Hit32>;
  t.slot[33] = Guarded<Hit33>;
  t.slot[34] = Guarded<Hit34>;
  t.slot[36] = Guarded<Hit36>;
  t.slot[37] = Guarded<Hit37>;
  t.slot[38] = Guarded<Hit38>;
  t.slot[39] = Guarded<Hit39>;
  // Stored without Guarded, so no row test runs ahead of it.
  t.slot[40] = MissileCltHit40;
  t.slot[41] = Guarded<Hit41>;
  t.slot[42] = Guarded<Hit42>;
  t.slot[43] = Guarded<Hit43>;
  t.slot[44] = Guarded<Hit44>;
  t.slot[46] = Guarded<Hit46>;
  t.slot[47] = Guarded<Hit47>;
  t.slot[48] = Guarded<Hit48>;
  t.slot[50] = Guarded<Hit50>;
  t.slot[51] = Guarded<Hit51>;
  t.slot[52] = Guarded<Hit52>;
  t.slot[53] = Guarded<Hit53>;
  t.slot[54] = Guarded<Hit54>;
  t.slot[55] = Guarded<Hit55>;
  t.slot[56] = Guarded<Hit56>;
  t.slot[57] = Guarded<Hit57>;
  t.slot[60] = Guarded<Hit60>;
  t.slot[61] = Guarded<Hit61>;
  t.slot[62] = Guarded<Hit62>;
  t.slot[63] = Guarded<Hit63>;
  t.slot[64] = Guarded<Hit64>;
  return t;
}
constexpr HitTable kHitTable = MakeHitTable();

}  // namespace

// A reference exports the private table without a copy and keeps its length in the type.
const MissileCltHitFunc (&MissileCltHitFuncTable)[CLT_MISSILE_HIT_SLOTS] = kHitTable.slot;
