/*
 * Manages the record attached to a missile unit and works out what the missile hits with.
 * MissilesCalcDamage builds a damage record from the missile's row or a skill, plus a share of the
 * owner's weapon or of a source missile; MissileSetDamageStats then writes it onto the missile as
 * stats, so that missile can later be the source of another. Row numbers and formulas call each
 * other: a damage value evaluates a percentage formula, whose symbols lead through
 * MissilesGetParamByCode back to damage, so MissilesEvalCalc bounds the depth. Random formula
 * values and bonus rolls draw on unit seeds, so the number and order of calls affects later
 * results.
 */
#include "VqCommon/SKILLS/MissileData.h"

#include <cstring>
#include <vector>

#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Formula.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/Monsters/Monsters.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitMath.h"
#include "VqCommon/UNITS/Units.h"

namespace {

constexpr i32 kSourceLayerMax = 128;
constexpr i32 kItemTypeSpecialB = 57;

i32 Clamp16(i32 v) { return v < -32768 ? -32768 : v > 32767 ? 32767 : v; }
// Signed overflow is undefined in C++, so sums and products go through u32 and wrap: 2147483647 +
// 1 gives -2147483648.
i32 WrapAdd(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) + static_cast<u32>(b)); }
i32 WrapMul(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) * static_cast<u32>(b)); }
// Table shifts are masked as the 32-bit machine did.
i32 ShiftLeft(i32 v, i32 shift) { return static_cast<i32>(static_cast<u32>(v) << (shift & 31)); }
// The 64-bit product keeps large damage from overflowing before the division. Division rounds
// toward zero, where a shift by 7 would round down: -3 at n = 64 is -192 / 128 = -1, not -2.
i32 Scale128(i32 v, i32 n) { return static_cast<i32>(static_cast<i64>(v) * n / 128); }

bool IsMissile(const Unit* unit) { return unit && unit->eType == UNIT_MISSILE; }
MissileData* Data(Unit* unit) { return IsMissile(unit) ? static_cast<MissileData*>(unit->uTypeData) : nullptr; }

const MissilesRecord* UnitRow(Unit* unit) {
  return IsMissile(unit) ? DataTablesGetMissileRecord(unit->dwClassId) : nullptr;
}

// The row and level of a row-number call; null when the call answers 0.
const MissilesRecord* ResolveRow(Unit* missile, i32* missileId, i32* level) {
  // A null missile is accepted as long as the caller names a row; a unit of another type is
  // refused even then.
  if (missile && !IsMissile(missile)) return nullptr;
  if (*missileId < 0) {
    if (!missile) return nullptr;
    *missileId = missile->dwClassId;
  }
  // Id and level are written back so that the caller goes on with the resolved values. With a null
  // missile MissileGetLevel answers 0, so the level can still be 0 afterwards.
  if (*level <= 0) *level = MissileGetLevel(missile);
  return DataTablesGetMissileRecord(*missileId);
}

i32 Stat(Unit* unit, i32 stat) { return unit ? StatsGetUnitStat(unit, stat, 0) : 0; }

// Level 1 gives a itself: a = 10, b = 3 yields 22 at level 5. Level 0 is not caught and gives a -
// b, here 7.
i32 Linear(i32 a, i32 b, i32 level) { return WrapAdd(a, WrapMul(level - 1, b)); }

// v + v * p / 100 when the percentage formula gives p != 0.
i32 WithPercent(i32 v, i32 formula, Unit* missile, Unit* owner, i32 id, i32 level) {
  // The formula returns a change in percent, not a factor: v = 200 with p = 25 becomes 250. A
  // missing formula evaluates to 0 and leaves v as it is.
  const i32 p = MissilesEvalCalc(missile, owner, formula, id, level);
  return p ? WrapAdd(v, MathMulDiv(v, p, 100)) : v;
}

// Adds the level bands to the base, applies the percentage, then shifts by the row's hit shift.
// The percentage works on unshifted table units, so its rounding happens before the shift. Base 5
// plus bands 3 with 50 percent is 12, and a hit shift of 8 stores it as 3072.
i32 PhysicalDamage(Unit* missile, Unit* owner, i32 id, i32 level, bool max) {
  const MissilesRecord* r = ResolveRow(missile, &id, &level);
  if (!r) return 0;
  i32 v = max ? WrapAdd(r->nMaxDamage, SkillsCalcLevelBands(level, r->nMaxLevDam1, r->nMaxLevDam2, r->nMaxLevDam3,
                                                            r->nMaxLevDam4, r->nMaxLevDam5))
              : WrapAdd(r->nMinDamage, SkillsCalcLevelBands(level, r->nMinLevDam1, r->nMinLevDam2, r->nMinLevDam3,
                                                            r->nMinLevDam4, r->nMinLevDam5));
  v = WithPercent(v, r->nDmgSymPerCalc, missile, owner, id, level);
  return ShiftLeft(v, r->nHitShift);
}

// Same steps as PhysicalDamage with the elemental columns and their own percentage formula, but
// the hit shift is shared, so both kinds of damage of a row come out in the same scale.
i32 ElementalDamage(Unit* missile, Unit* owner, i32 id, i32 level, bool max) {
  const MissilesRecord* r = ResolveRow(missile, &id, &level);
  if (!r) return 0;
  i32 v = max ? WrapAdd(r->nEMax, SkillsCalcLevelBands(level, r->nMaxELev1, r->nMaxELev2, r->nMaxELev3, r->nMaxELev4,
                                                       r->nMaxELev5))
              : WrapAdd(r->nEMin, SkillsCalcLevelBands(level, r->nMinELev1, r->nMinELev2, r->nMinELev3, r->nMinELev4,
                                                       r->nMinELev5));
  v = WithPercent(v, r->nEDmgSymPerCalc, missile, owner, id, level);
  return ShiftLeft(v, r->nHitShift);
}

// ---- formulas ----

struct CalcContext {
  Unit* missile;
  Unit* owner;
  i32 missileId;
  i32 level;
};

// One mark per missile row, kept per thread and not cleared here, so a row can be logged once by
// each thread that meets it.
thread_local std::vector<bool> tDepthLogged;

// Formulas reach each other through the data (a damage percentage reading the
// damage it scales); past the bound the inner value is 0, logged once per row.
bool TooDeep(i32 missileId) {
  // The depth is read from the skill code instead of being counted here, because missile formulas
  // can also pass through skill parameters by way of CalcSkill.
  if (SkillsEvalCalcDepth() < SKILL_CALC_MAX_DEPTH) return false;
  if (missileId >= 0) {
    // Grows on demand and keeps earlier marks: id 5 on an empty vector makes it 6 long. A negative
    // id is not logged, since it could not index the vector.
    if (static_cast<size_t>(missileId) >= tDepthLogged.size()) tDepthLogged.resize(missileId + 1, false);
    if (!tDepthLogged[missileId]) {
      tDepthLogged[missileId] = true;
      LogPrintf("Missiles: formulas of missile %d nest deeper than %d; inner value 0\n", missileId,
                SKILL_CALC_MAX_DEPTH);
    }
  }
  return true;
}

// Closes the loop between formulas and row numbers: codes 19, 20 and 22 to 27 compute damage,
// which may evaluate another formula. The id and level in the context may still be unresolved, and
// MissilesGetParamByCode settles them on each lookup.
i32 CalcSymbol(i32 symbol, void* context) {
  auto* c = static_cast<CalcContext*>(context);
  return MissilesGetParamByCode(c->missile, c->owner, symbol, c->missileId, c->level);
}

i32 CalcMin(i32 a, i32 b, i32, void*) { return a < b ? a : b; }
i32 CalcMax(i32 a, i32 b, i32, void*) { return a > b ? a : b; }

// Random value from a to b, both included, drawn from the missile's seed. For 3 and 7 the span is
// 5, and a roll of 0..4 gives 3..7. Evaluating the same formula again draws again and may answer
// differently.
i32 CalcRand(i32 a, i32 b, i32, void* context) {
  auto* c = static_cast<CalcContext*>(context);
  if (!c || !c->missile) return 0;
  // An empty or reversed range gives a without touching the seed.
  if (a >= b) return a;
  const i64 span = static_cast<i64>(b) - a + 1;
  // The span is computed in 64 bits because b - a can exceed an i32; such a range collapses to a,
  // as SeedRoll is handed an i32.
  if (span > 0x7FFFFFFF) return a;
  return WrapAdd(a, static_cast<i32>(SeedRoll(&c->missile->tSeed, static_cast<i32>(span))));
}

// Reads a skill parameter at the owner's level in that skill. Missile id and level from the
// context play no part, so the result depends on the owner alone.
i32 CalcSkill(i32 id, i32 code, i32, void* context) {
  auto* c = static_cast<CalcContext*>(context);
  Unit* owner = c ? c->owner : nullptr;
  const i32 level = SkillsGetLevel(owner, SkillsGetUnitSkill(owner, id), 1);
  return SkillsGetParamByCode(owner, code, id, level);
}

// "miss" compiles to 4, past the table's rows: it yields 0.
const FormulaFunction kCalcFunctions[] = {
    {CalcMin, 2},
    {CalcMax, 2},
    {CalcRand, 2},
    {CalcSkill, 2},
};

// Assigns and does not add, in spite of its name, so it has to run on a zeroed record before
// MissileAddUnitDamageStats puts unit stats on top; the other way round it would wipe them.
// Elements without a length field drop the length, element 9 keeps nothing else, and numbers such
// as 0 and 10 store nothing.
void AddElement(MissileDamageRecord* r, i32 element, i32 min, i32 max, i32 length) {
  switch (element) {
    case 1: r->nElem1Min = min, r->nElem1Max = max, r->nElem1Len = length; break;
    case 2: r->nElem2Min = min, r->nElem2Max = max; break;
    case 3: r->nElem3Min = min, r->nElem3Max = max; break;
    case 4:
    case 12: r->nElem4Min = min, r->nElem4Max = max, r->nElem4Len = length; break;
    case 5: r->nElem5Min = min, r->nElem5Max = max, r->nElem5Len = length; break;
    case 6: r->nElem6Min = min, r->nElem6Max = max; break;
    case 7: r->nElem7Min = min, r->nElem7Max = max; break;
    case 8: r->nElem8Min = min, r->nElem8Max = max; break;
    case 9: r->nElem9Len = length; break;
    case 11: r->nElem11Min = min, r->nElem11Max = max, r->nElem11Len = length; break;
    default: break;
  }
}

// Adds to what is there, so the 50 that MissilesCalcDamage may already have put into nSpecialB
// survives.
void AddSpecials(MissileDamageRecord* r, Unit* unit) {
  r->nSpecialA = WrapAdd(r->nSpecialA, Stat(unit, STATS_SPECIAL_A));
  r->nSpecialB = WrapAdd(r->nSpecialB, Stat(unit, STATS_SPECIAL_B));
  r->nSpecialC = WrapAdd(r->nSpecialC, Stat(unit, STATS_SPECIAL_C));
}

// The weapon behind a missile fired by the owner's own skill.
Unit* OwnerWeapon(Unit* owner) {
  // Null is a normal answer, for example for a monster without an inventory; the caller then takes
  // the owner's plain damage stats.
  if (owner->eType == UNIT_PLAYER) return UnitGetWeaponForSkill(owner, 1);
  if (owner->eType == UNIT_MONSTER && owner->pInventory) return MonsterGetPrimaryWeapon(owner);
  return nullptr;
}

}  // namespace

// ---- the record ----

void MissileDataAlloc(Unit* unit, const char* file, int line) {
  // An existing record is left untouched, so a repeated call neither leaks it nor resets it.
  if (!IsMissile(unit) || unit->uTypeData) return;
  auto* data = static_cast<MissileData*>(MemPoolAlloc(unit->pMemPool, sizeof(MissileData), file, line));
  std::memset(static_cast<void*>(data), 0, sizeof(MissileData));
  // Zero could be the id of a real unit, so the zeroed field is replaced by the value for no
  // target.
  data->dwTargetId = 0xFFFFFFFFu;
  unit->uTypeData = data;
}

void MissileDataFree(Unit* unit, const char* file, int line) {
  MissileData* data = Data(unit);
  if (!data) return;
  // Has to come before the record is freed, because the stream is reached through the record's
  // pStream.
  MisStreamFree(unit);
  MemPoolFree(unit->pMemPool, data, file, line);
  unit->uTypeData = nullptr;
}

MissileData* MissileGetData(Unit* unit) { return Data(unit); }

i32 MissileGetSkill(Unit* unit) {
  MissileData* d = Data(unit);
  return d ? d->nSkill : 0;
}

void MissileSetSkill(Unit* unit, i32 skill) {
  // Negative skills become 0, which MissilesCalcDamage treats as no skill on the missile; 40000
  // becomes 32767 instead of wrapping to a negative number.
  if (MissileData* d = Data(unit)) d->nSkill = static_cast<i16>(skill < 0 ? 0 : skill > 32767 ? 32767 : skill);
}

i32 MissileGetLevel(Unit* unit) {
  MissileData* d = Data(unit);
  return d ? d->nLevel : 0;
}

void MissileSetLevel(Unit* unit, i32 level) {
  if (MissileData* d = Data(unit)) d->nLevel = static_cast<i16>(level);
}

i32 MissileGetTotalFrames(Unit* unit) {
  MissileData* d = Data(unit);
  return d ? d->nTotalFrames : 0;
}

void MissileSetTotalFrames(Unit* unit, i32 frames) {
  if (MissileData* d = Data(unit)) d->nTotalFrames = static_cast<i16>(Clamp16(frames));
}

i32 MissileGetCurrentFrame(Unit* unit) {
  MissileData* d = Data(unit);
  return d ? d->nCurrentFrame : 0;
}

void MissileSetCurrentFrame(Unit* unit, i32 frame) {
  if (MissileData* d = Data(unit)) d->nCurrentFrame = static_cast<i16>(Clamp16(frame));
}

i32 MissileGetRemainingFrames(Unit* unit) {
  MissileData* d = Data(unit);
  // The subtraction is done in int and is not floored: total 30 at frame 12 leaves 18, while total
  // 10 at frame 12 gives -2.
  return d ? d->nTotalFrames - d->nCurrentFrame : 0;
}

u32 MissileGetFlags(Unit* unit) {
  MissileData* d = Data(unit);
  return d ? d->dwFlags : 0;
}

void MissileSetFlags(Unit* unit, u32 flags) {
  if (MissileData* d = Data(unit)) d->dwFlags = flags;
}

i32 MissileGetValueA(Unit* unit) {
  MissileData* d = Data(unit);
  return d ? d->nValueA : -1;
}

i32 MissileGetValueB(Unit* unit) {
  MissileData* d = Data(unit);
  return d ? d->nValueB : 0;
}

i32 MissileGetValueC(Unit* unit) {
  MissileData* d = Data(unit);
  return d ? d->nValueC : 0;
}

void MissileSetValueA(Unit* unit, i32 value) {
  if (MissileData* d = Data(unit)) d->nValueA = static_cast<i16>(value);
}

void MissileSetValueB(Unit* unit, i32 value) {
  if (MissileData* d = Data(unit)) d->nValueB = static_cast<i16>(value);
}

void MissileSetValueC(Unit* unit, i32 value) {
  if (MissileData* d = Data(unit)) d->nValueC = static_cast<i16>(Clamp16(value));
}

u32 MissileGetUserValue1(Unit* unit) {
  MissileData* d = Data(unit);
  return d ? d->dwUserValue1 : 0;
}

u32 MissileGetUserValue2(Unit* unit) {
  MissileData* d = Data(unit);
  return d ? d->dwUserValue2 : 0;
}

void MissileSetUserValue1(Unit* unit, u32 value) {
  if (MissileData* d = Data(unit)) d->dwUserValue1 = value;
}

void MissileSetUserValue2(Unit* unit, u32 value) {
  if (MissileData* d = Data(unit)) d->dwUserValue2 = value;
}

void MissileSetTarget(Unit* unit, Unit* target) {
  MissileData* d = Data(unit);
  const MissilesRecord* r = UnitRow(unit);
  // For a row without the flag an earlier target is kept as it was, not cleared.
  if (!d || !r || !(r->dwFlags & MISSILE_LAST_COLLIDE)) return;
  // The target is stored as type and id, not as a pointer, so nothing dangles when that unit goes
  // away.
  d->dwTargetType = target ? target->eType : UNIT_NONE;
  d->dwTargetId = target ? target->dwUnitId : 0xFFFFFFFFu;
}

i32 MissileIsTarget(Unit* unit, Unit* target) {
  MissileData* d = Data(unit);
  const MissilesRecord* r = UnitRow(unit);
  if (!d || !target || !r || !(r->dwFlags & MISSILE_LAST_COLLIDE)) return 0;
  // Type and id must both agree, so a unit of another type with the same id does not match. A null
  // target answers 0 above, even when no target is stored.
  return d->dwTargetType == target->eType && d->dwTargetId == target->dwUnitId ? 1 : 0;
}

i32 MissileGetClassId(Unit* unit) { return IsMissile(unit) ? unit->dwClassId : 0; }

i32 MissileGetHitClass(Unit* unit) {
  const MissilesRecord* r = UnitRow(unit);
  return r ? r->nHitClass : 0;
}

void MissileSetAnimRate(Unit* unit, i32 rate) {
  // The rate lives on the unit itself, so this works for a missile that has no MissileData yet.
  if (IsMissile(unit)) unit->nAnimRate = static_cast<i16>(Clamp16(rate));
}

MissileStream* MissileGetStream(Unit* unit) {
  MissileData* d = Data(unit);
  return d ? d->pStream : nullptr;
}

// Replaces the pointer without freeing the previous stream, so call MisStreamFree first when one
// is set. The stream and its array must come from the missile's own pool, because MisStreamFree
// returns them there.
void MissileSetStream(Unit* unit, MissileStream* stream) {
  if (MissileData* d = Data(unit)) d->pStream = stream;
}

void MisStreamFree(Unit* unit) {
  MissileData* d = Data(unit);
  if (!d || !d->pStream) return;
  // The array goes first, as its address is held in the stream record. The units it points to are
  // not freed.
  if (d->pStream->ppUnits) MemPoolFree(unit->pMemPool, d->pStream->ppUnits, __FILE__, __LINE__);
  MemPoolFree(unit->pMemPool, d->pStream, __FILE__, __LINE__);
  // Clearing the pointer makes a second call harmless, such as MissileDataFree after an explicit
  // MisStreamFree.
  d->pStream = nullptr;
}

// ---- row numbers ----

i32 MissilesGetMinPhysicalDamage(Unit* missile, Unit* owner, i32 missileId, i32 level) {
  return PhysicalDamage(missile, owner, missileId, level, false);
}

i32 MissilesGetMaxPhysicalDamage(Unit* missile, Unit* owner, i32 missileId, i32 level) {
  return PhysicalDamage(missile, owner, missileId, level, true);
}

i32 MissilesGetElementalMinDamage(Unit* missile, Unit* owner, i32 missileId, i32 level) {
  return ElementalDamage(missile, owner, missileId, level, false);
}

i32 MissilesGetElementalMaxDamage(Unit* missile, Unit* owner, i32 missileId, i32 level) {
  return ElementalDamage(missile, owner, missileId, level, true);
}

i32 MissilesGetElementalLength(Unit*, Unit*, i32 missileId, i32 level) {
  const MissilesRecord* r = DataTablesGetMissileRecord(missileId);
  if (!r) return 0;
  if (level <= 0) return r->nELen;
  i32 bands;
  // Steps are counted from level 1: up to 7 at the first rate, 8 at the second, the rest at the
  // third. With rates 2, 3 and 4, level 20 adds 7 * 2 + 8 * 3 + 4 * 4 = 54 to the base length.
  if (level <= 8)
    bands = WrapMul(level - 1, r->nELevLen1);
  else if (level <= 16)
    bands = WrapAdd(WrapMul(7, r->nELevLen1), WrapMul(level - 8, r->nELevLen2));
  else
    bands = WrapAdd(WrapAdd(WrapMul(7, r->nELevLen1), WrapMul(8, r->nELevLen2)), WrapMul(level - 16, r->nELevLen3));
  return WrapAdd(r->nELen, bands);
}

i32 MissilesGetElementType(i32 missileId) {
  const MissilesRecord* r = DataTablesGetMissileRecord(missileId);
  return r ? r->nEType : 0;
}

i32 MissilesGetParamByCode(Unit* missile, Unit* owner, i32 code, i32 missileId, i32 level) {
  const MissilesRecord* r = ResolveRow(missile, &missileId, &level);
  // The id and level were resolved in place just above, so the damage calls below receive the real
  // row.
  if (!r || code < 0 || code >= MISSILES_NUM_PARAM_CODES) return 0;
  const i32 L = level;
  switch (code) {
    case 0: return r->nParam1;
    case 1: return r->nParam2;
    case 2: return r->nParam3;
    case 3: return r->nParam4;
    case 4: return r->nParam5;
    case 5: return r->nCltParam1;
    case 6: return r->nCltParam2;
    case 7: return r->nCltParam3;
    case 8: return r->nCltParam4;
    case 9: return r->nCltParam5;
    case 10: return r->nSHitPar1;
    case 11: return r->nSHitPar2;
    case 12: return r->nSHitPar3;
    case 13: return r->nCHitPar1;
    case 14: return r->nCHitPar2;
    case 15: return r->nCHitPar3;
    case 16: return r->nDParam1;
    case 17: return r->nDParam2;
    case 18: return L;
    // Codes 19, 20, 24 and 25 drop the 8 fraction bits, turning 3072 into 12; codes 22, 23, 26 and
    // 27 return the same numbers with the fraction kept.
    case 19: return MissilesGetElementalMinDamage(missile, owner, missileId, L) >> 8;
    case 20: return MissilesGetElementalMaxDamage(missile, owner, missileId, L) >> 8;
    case 21: return MissilesGetElementalLength(missile, owner, missileId, L);
    case 22: return MissilesGetElementalMinDamage(missile, owner, missileId, L);
    case 23: return MissilesGetElementalMaxDamage(missile, owner, missileId, L);
    case 24: return MissilesGetMinPhysicalDamage(missile, owner, missileId, L) >> 8;
    case 25: return MissilesGetMaxPhysicalDamage(missile, owner, missileId, L) >> 8;
    case 26: return MissilesGetMinPhysicalDamage(missile, owner, missileId, L);
    case 27: return MissilesGetMaxPhysicalDamage(missile, owner, missileId, L);
    // Multiplies by the full level, unlike Linear: range 50 with 5 per level is 65 at level 3,
    // where Linear would give 60.
    case 28: return WrapAdd(r->nRange, WrapMul(L, r->nLevRange));
    // From here to 42 the codes come in twos over one parameter pair, first the linear and then
    // the diminishing reading. Parameters without a partner, such as nParam5, have just their raw
    // code.
    case 29: return Linear(r->nParam1, r->nParam2, L);
    case 30: return SkillsGetDiminishingParam(L, r->nParam1, r->nParam2);
    case 31: return Linear(r->nParam3, r->nParam4, L);
    case 32: return SkillsGetDiminishingParam(L, r->nParam3, r->nParam4);
    case 33: return Linear(r->nCltParam1, r->nCltParam2, L);
    case 34: return SkillsGetDiminishingParam(L, r->nCltParam1, r->nCltParam2);
    case 35: return Linear(r->nCltParam3, r->nCltParam4, L);
    case 36: return SkillsGetDiminishingParam(L, r->nCltParam3, r->nCltParam4);
    case 37: return Linear(r->nSHitPar1, r->nSHitPar2, L);
    case 38: return SkillsGetDiminishingParam(L, r->nSHitPar1, r->nSHitPar2);
    case 39: return Linear(r->nCHitPar1, r->nCHitPar2, L);
    case 40: return SkillsGetDiminishingParam(L, r->nCHitPar1, r->nCHitPar2);
    case 41: return Linear(r->nDParam1, r->nDParam2, L);
    case 42: return SkillsGetDiminishingParam(L, r->nDParam1, r->nDParam2);
    default: return 0;
  }
}

// Runs one compiled formula with the symbols and functions above. A missing formula and one nested
// too deep both give 0, which WithPercent takes as no change.
i32 MissilesEvalCalc(Unit* missile, Unit* owner, i32 calc, i32 missileId, i32 level) {
  i32 length = 0;
  const u8* code = DataTablesGetMissileCode(calc, &length);
  if (!code) return 0;
  if (TooDeep(missileId)) return 0;
  // Built after the depth test and alive until return, so it brackets this evaluation together
  // with the formulas reached from inside it.
  SkillsFormulaNest nest;
  CalcContext context{missile, owner, missileId, level};
  return FormulaEvaluate(code, length, CalcSymbol, kCalcFunctions,
                         static_cast<i32>(sizeof(kCalcFunctions) / sizeof(kCalcFunctions[0])), &context);
}

// ---- damage ----

i32 MissileGetElementalPercentBonus(i32 element, Unit* unit, i32 value) {
  i32 stat;
  switch (element) {
    case 1: stat = 329; break;
    case 2: stat = 330; break;
    case 4:
    case 12: stat = 331; break;
    case 5: stat = 332; break;
    default: return 0;
  }
  const i32 percent = Stat(unit, stat);
  return percent ? MathMulDiv(value, percent, 100) : 0;
}

i32 MissileRollBonusChance(Unit* unit, Unit* item) {
  if (!unit) return 0;
  // This roll is made even when the stat is 0, so a call with a unit advances its seed at least
  // once.
  if (static_cast<i32>(SeedRoll(&unit->tSeed, 100)) < Stat(unit, STATS_BONUS_CHANCE_FIRST)) return 1;
  // A nonzero second chance settles the result either way, and the item's chance is not consulted.
  // With 10 on the first stat and 30 here, the total is 10 + 90 * 0.3 = 37 percent.
  if (const i32 chance = Stat(unit, STATS_BONUS_CHANCE))
    return static_cast<i32>(SeedRoll(&unit->tSeed, 100)) < chance ? 1 : 0;
  if (!item) return 0;
  if (const i32 chance = SkillsGetItemTypeBonus(unit, item, nullptr, 2))
    return static_cast<i32>(SeedRoll(&unit->tSeed, 100)) < chance ? 1 : 0;
  return 0;
}

// Adds a unit's elemental stats to the record. The shift brings elements 1 to 4 to the record's
// scale: an owner's whole points need 8, so 5 becomes 1280, while a source missile passes 0
// because MissileSetDamageStats stored its stats already scaled. Lengths, counts and the later
// elements are added unshifted in both cases.
void MissileAddUnitDamageStats(Unit* unit, MissileDamageRecord* r, i32 shift) {
  if (!unit || !r) return;
  auto add = [&](i32* field, i32 stat, i32 s) { *field = WrapAdd(*field, ShiftLeft(Stat(unit, stat), s)); };
  add(&r->nElem1Min, 48, shift);
  add(&r->nElem1Max, 49, shift);
  add(&r->nElem2Min, 50, shift);
  add(&r->nElem2Max, 51, shift);
  add(&r->nElem3Min, 52, shift);
  add(&r->nElem3Max, 53, shift);
  add(&r->nElem4Min, 54, shift);
  add(&r->nElem4Max, 55, shift);
  add(&r->nElem4Len, 56, 0);
  add(&r->nElem5Min, 57, 0);
  add(&r->nElem5Max, 58, 0);
  // A positive alternative length is used in place of stat 59, not on top of it.
  const i32 alt = Stat(unit, STATS_POISON_LENGTH_ALT);
  if (alt > 0)
    r->nElem5Len = WrapAdd(r->nElem5Len, alt);
  else
    add(&r->nElem5Len, 59, 0);
  add(&r->nElem5Count, STATS_ITEM_POISON_COUNT, 0);
  add(&r->nElem6Min, 60, 0);
  add(&r->nElem7Min, 62, 0);
  add(&r->nElem11Min, STATS_ELEM11_MIN, 0);
  add(&r->nElem11Max, STATS_ELEM11_MAX, 0);
  add(&r->nElem11Len, STATS_ELEM11_LENGTH, 0);
}

// Physical fields are left out because MissilesCalcDamage scales the weapon share on its own, and
// the row's physical damage is meant to stay whole. At n = 64 a field of 1280 becomes 640; n = 128
// changes nothing and returns early.
void MissileScaleDamageRecord(MissileDamageRecord* r, i32 n) {
  if (!r || n == 128) return;
  for (i32* field : {&r->nElem1Min, &r->nElem1Max, &r->nElem2Min, &r->nElem2Max, &r->nElem3Min, &r->nElem3Max,
                     &r->nElem4Min, &r->nElem4Max, &r->nElem4Len, &r->nElem5Min, &r->nElem5Max, &r->nElem5Count,
                     &r->nElem6Min, &r->nElem7Min, &r->nElem11Min, &r->nElem11Max, &r->nElem11Len})
    *field = Scale128(*field, n);
}

void MissilesCalcDamage(MissileDamageRecord* r, Unit* owner, Unit* source, Unit* missile, i32 level) {
  if (!r) return;
  // Cleared before the other checks, so a missing owner or row leaves a zero record and not stale
  // numbers.
  std::memset(static_cast<void*>(r), 0, sizeof(*r));
  const MissilesRecord* row = UnitRow(missile);
  if (!owner || !row) return;
  const i32 id = missile->dwClassId;
  // An empty or unknown Skill cell loads as 0xFFFF: none.
  const i32 rowSkill = static_cast<i16>(row->wSkill);
  const bool missileSkill = (row->dwFlags & MISSILE_MISSILE_SKILL) != 0;

  i32 src, srcMiss, physMin, physMax, element, elemMin, elemMax, elemLen;
  // The row's own damage counts when it names no skill and lacks the flag; otherwise the numbers
  // come from a skill. The cast above turns 0xFFFF into -1, which this test catches together with
  // 0.
  if (rowSkill <= 0 && !missileSkill) {
    src = row->nSrcDamage;
    srcMiss = row->nSrcMissDmg;
    physMin = MissilesGetMinPhysicalDamage(missile, owner, id, level);
    physMax = MissilesGetMaxPhysicalDamage(missile, owner, id, level);
    element = row->nEType;
    elemMin = MissilesGetElementalMinDamage(missile, owner, id, level);
    elemMax = MissilesGetElementalMaxDamage(missile, owner, id, level);
    elemLen = MissilesGetElementalLength(missile, owner, id, level);
    // Minimum and maximum each get the percentage of their own value, so the order of the two
    // lines does not matter.
    if (row->dwFlags & MISSILE_APPLY_MASTERY) {
      elemMin = WrapAdd(elemMin, MissileGetElementalPercentBonus(element, owner, elemMin));
      elemMax = WrapAdd(elemMax, MissileGetElementalPercentBonus(element, owner, elemMax));
    }
  } else {
    i32 skill = rowSkill;
    // With the flag set, a positive skill stored on the missile wins over the row's skill; without
    // one the row's skill stands.
    if (missileSkill && MissileGetSkill(missile) > 0) skill = MissileGetSkill(missile);
    // A skill without a skills row leaves the record zeroed.
    const SkillsRecord* s = DataTablesGetSkillsRecord(skill);
    if (!s) return;
    // For a skill missile the row's nSrcDamage serves as a switch: 255 turns the weapon share off,
    // and other values leave the amount to the skill. With srcMiss at 0 the source missile branch
    // further down is not taken.
    src = row->nSrcDamage == 255 ? 0 : s->nSrcDam;
    srcMiss = 0;
    physMin = SkillsGetMinDamage(owner, skill, level, 0);
    physMax = SkillsGetMaxDamage(owner, skill, level, 0);
    element = s->nEType;
    elemMin = SkillsGetElementalMinDamage(owner, skill, level, 1);
    elemMax = SkillsGetElementalMaxDamage(owner, skill, level, 1);
    elemLen = SkillsGetElementalLength(owner, skill, level, 1);
  }

  if (row->nHoly & 0x1) r->nFlags |= MISSILE_DAMAGE_HOLY_A;
  if (row->nHoly & 0x2) r->nFlags |= MISSILE_DAMAGE_HOLY_B;
  if (row->nHoly & 0x4) r->nFlags |= MISSILE_DAMAGE_HOLY_C;

  // These stay 0 when neither the owner's weapon nor a source missile contributes, leaving the
  // row's or skill's damage and the missile's own percentage.
  i32 weaponMin = 0, weaponMax = 0, bonus = 0, p18 = 0, p17 = 0;
  // The weapon share takes precedence: a source missile is considered when src is 0.
  if (src != 0) {
    r->nFlags |= MISSILE_DAMAGE_SOURCE;
    Unit* weapon = OwnerWeapon(owner);
    if (MissileRollBonusChance(owner, weapon)) r->nFlags |= MISSILE_DAMAGE_BONUS_CHANCE;
    i32 baseMin, baseMax;
    if (weapon && weapon->eType == UNIT_ITEM) {
      // The halved value also scales the elemental fields at the end, so 128 becomes 64 for both.
      if ((row->dwFlags & MISSILE_HALF_2H_SRC) && ITEMSIsTwoHanded(weapon)) src /= 2;
      i32 t = SkillsGetItemTypeBonus(owner, weapon, nullptr, 1);
      // Attribute bonuses are percentages of the attribute, added to the damage percentage: 150
      // strength with a bonus of 80 adds 120.
      if (const i32 b = ITEMSGetStrengthBonus(weapon))
        t = WrapAdd(t, MathMulDiv(Stat(owner, STATS_STRENGTH), b, 100));
      if (const i32 b = ITEMSGetDexterityBonus(weapon))
        t = WrapAdd(t, MathMulDiv(Stat(owner, STATS_DEXTERITY), b, 100));
      bonus = t;
      // Throwable comes first, so a throwable weapon uses the throw stats whatever the two-handed
      // state says.
      if (ITEMSIsThrowable(weapon)) {
        baseMin = Stat(owner, STATS_THROW_MINDAMAGE);
        baseMax = Stat(owner, STATS_THROW_MAXDAMAGE);
      } else if (INVENTORYGetTwoHandedState(owner, owner->pInventory) == 2) {
        baseMin = Stat(owner, STATS_SECONDARY_MINDAMAGE);
        baseMax = Stat(owner, STATS_SECONDARY_MAXDAMAGE);
      } else {
        baseMin = Stat(owner, STATS_MINDAMAGE);
        baseMax = Stat(owner, STATS_MAXDAMAGE);
      }
      if (ITEMSIsA(weapon, kItemTypeSpecialB)) r->nSpecialB = WrapAdd(r->nSpecialB, 50);
    } else {
      if (owner->eType == UNIT_MONSTER && MonsterGetSpecialClass(owner)) bonus = Stat(owner, STATS_DEXTERITY);
      baseMin = Stat(owner, STATS_MINDAMAGE);
      baseMax = Stat(owner, STATS_MAXDAMAGE);
    }
    // Owner stats are whole points, so they are shifted to 1/256 before scaling, which keeps the
    // fraction: 10 points at src 64 become 2560, then 1280.
    weaponMin = Scale128(ShiftLeft(baseMin, 8), src);
    weaponMax = Scale128(ShiftLeft(baseMax, 8), src);
    bonus = WrapAdd(bonus, Stat(owner, STATS_DAMAGEPERCENT));
    p18 = Stat(owner, STATS_MINDAMAGE_PERCENT);
    p17 = Stat(owner, STATS_MAXDAMAGE_PERCENT);
    AddSpecials(r, owner);
    if (Stat(owner, STATS_HOLY_A)) r->nFlags |= MISSILE_DAMAGE_HOLY_A;
    if (Stat(owner, STATS_HOLY_B)) r->nFlags |= MISSILE_DAMAGE_HOLY_B;
    if (Stat(owner, STATS_HOLY_C)) r->nFlags |= MISSILE_DAMAGE_HOLY_C;
  } else if (srcMiss != 0 && source) {
    if (MissileRollBonusChance(source, nullptr)) r->nFlags |= MISSILE_DAMAGE_BONUS_CHANCE;
    // No shift here, because the source missile's damage stats were stored in 1/256 by
    // MissileSetDamageStats; shifting again would multiply them by 256.
    weaponMin = Scale128(Stat(source, STATS_MINDAMAGE), srcMiss);
    weaponMax = Scale128(Stat(source, STATS_MAXDAMAGE), srcMiss);
    bonus = Stat(source, STATS_DAMAGEPERCENT);
    p18 = Stat(source, STATS_MINDAMAGE_PERCENT);
    p17 = Stat(source, STATS_MAXDAMAGE_PERCENT);
    AddSpecials(r, source);
  }

  // The two percentage stats are not summed; the larger one counts for minimum and maximum alike,
  // so 20 and 35 add 35.
  bonus = WrapAdd(bonus, WrapAdd(Stat(missile, STATS_DAMAGEPERCENT), p18 > p17 ? p18 : p17));
  // The percentage is stored beside the damage and not applied to it here. It is held at -90 or
  // above, so -120 is kept as -90; there is no upper limit.
  r->nBonusPercent = bonus < -90 ? -90 : bonus;
  r->nPhysMin = WrapAdd(weaponMin, physMin);
  r->nPhysMax = WrapAdd(weaponMax, physMax);
  AddElement(r, element, elemMin, elemMax, elemLen);

  if (src != 0) {
    // Comes before the elemental stats are read, so that they are read with this weapon choice in
    // effect.
    UnitActivateWeaponStats(owner, 1);
    MissileAddUnitDamageStats(owner, r, 8);
    // Scales the element set by AddElement along with the owner's stats: 1000 from the row plus
    // 600 from the owner at src 64 ends as 800.
    MissileScaleDamageRecord(r, src);
  } else if (srcMiss != 0 && source) {
    MissileAddUnitDamageStats(source, r, 0);
    MissileScaleDamageRecord(r, srcMiss);
  }
}

void MissileSetDamageStats(Unit* source, Unit* missile, const MissileDamageRecord* r, i32 level) {
  if (!IsMissile(missile) || !r) return;
  // Bits are added to the missile's existing flags; a record without them does not clear earlier
  // ones.
  u32 flags = MissileGetFlags(missile);
  if (r->nFlags & MISSILE_DAMAGE_SOURCE) flags |= MISSILEDATA_FLAG_SOURCE_DAMAGE;
  if (r->nFlags & MISSILE_DAMAGE_SPECIAL) flags |= MISSILEDATA_FLAG_SPECIAL;
  MissileSetFlags(missile, flags);

  struct Field {
    i32 stat;
    i32 value;
  };
  // The elemental numbers match those MissileAddUnitDamageStats reads, which lets this missile act
  // as a source later. A change to one list needs the same change in the other.
  const Field fields[] = {
      {STATS_LEVEL, level},
      {STATS_MINDAMAGE, r->nPhysMin},
      {STATS_MAXDAMAGE, r->nPhysMax},
      {48, r->nElem1Min},
      {49, r->nElem1Max},
      {50, r->nElem2Min},
      {51, r->nElem2Max},
      {52, r->nElem3Min},
      {53, r->nElem3Max},
      {54, r->nElem4Min},
      {55, r->nElem4Max},
      {56, r->nElem4Len},
      {57, r->nElem5Min},
      {58, r->nElem5Max},
      {59, r->nElem5Len},
      {STATS_ITEM_POISON_COUNT, r->nElem5Count},
      {60, r->nElem6Min},
      {61, r->nElem6Max},
      {62, r->nElem7Min},
      {63, r->nElem7Max},
      {64, r->nElem8Min},
      {65, r->nElem8Max},
      {66, r->nElem9Len},
      {STATS_ELEM11_MIN, r->nElem11Min},
      {STATS_ELEM11_MAX, r->nElem11Max},
      {STATS_ELEM11_LENGTH, r->nElem11Len},
      {STATS_SPECIAL_A, r->nSpecialA},
      {STATS_SPECIAL_B, r->nSpecialB},
      {STATS_SPECIAL_C, r->nSpecialC},
      {STATS_DAMAGEPERCENT, r->nBonusPercent},
  };
  // Zero values are written too, so numbers from an earlier record do not linger on the missile.
  for (const Field& f : fields) StatsSetUnitStat(missile, f.stat, f.value, 0);
  // These stats are written when their flag is set and otherwise left alone, unlike the list
  // above.
  if (r->nFlags & MISSILE_DAMAGE_HOLY_A) StatsSetUnitStat(missile, STATS_HOLY_A, 1, 0);
  if (r->nFlags & MISSILE_DAMAGE_HOLY_B) StatsSetUnitStat(missile, STATS_HOLY_B, 1, 0);
  if (r->nFlags & MISSILE_DAMAGE_HOLY_C) StatsSetUnitStat(missile, STATS_HOLY_C, 1, 0);
  if (r->nFlags & MISSILE_DAMAGE_BONUS_CHANCE) StatsSetUnitStat(missile, STATS_BONUS_CHANCE, 1, 0);

  if (!source) return;
  StatEntry layers[kSourceLayerMax];
  const i32 n = StatsGetUnitStatEntries(source, STATS_SOURCE_LAYERS, layers, kSourceLayerMax);
  // The second bound keeps the loop inside the buffer should the returned count exceed 128.
  // Entries are copied layer by layer, not summed, so each value keeps its own layer.
  for (i32 i = 0; i < n && i < kSourceLayerMax; ++i)
    StatsSetUnitStat(missile, STATS_SOURCE_LAYERS, layers[i].nValue, layers[i].wLayer);
}
