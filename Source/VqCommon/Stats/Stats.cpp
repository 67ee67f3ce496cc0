/*
 * Keeps the numeric stats of units in nested lists and holds each unit list's totals up to date as
 * entries and child lists come and go. A list stores its own entries sorted by key (stat id high,
 * layer low); a unit list adds chains of child lists and a second array of totals. A write goes
 * through WriteOwn, which stores the value and hands the difference to Propagate, and that climbs
 * the parent links. Stats without op relations move by the difference, while stats with them are
 * recomputed from the chains, so a value, link or flag must be changed before Propagate runs.
 * Reads of a unit list take the stored totals. Change and remove callbacks run in the middle of
 * these steps, which is why loops work on copies or start over.
 */
#include "VqCommon/Stats/Stats.h"

#include <cstring>
#include <vector>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/ENVIRONMENT/Environment.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitMath.h"
#include "VqCommon/UNITS/Units.h"

namespace {

// Entries sorted by key with each key present once; an empty array may have a null pStat. Insert
// and Remove can reallocate, so a StatEntry pointer holds good only until the next change to the
// same array.
struct StatArray {
  StatEntry* pStat;
  i32 nCount;
  i32 nCapacity;
};

// A sorted set of keys without values; a reader looks up the current value in the list's own
// entries.
struct KeyArray {
  u32* pKeys;
  i32 nCount;
  i32 nCapacity;
};

}  // namespace

// The part shared by both kinds of list. dwFlags tells them apart: with STATLIST_UNIT set the
// memory is a StatListEx, and without it the allocation ends after pfnRemove.
struct StatList {
  // Kept so that the arrays and the list itself go back to the pool they came from.
  PoolSystem* pMemPool;
  Unit* pUnit;  // the unit this list is linked under
  u32 dwOwnerType;
  u32 dwOwnerId;
  // STATLIST_INACTIVE also says which of the parent's two chains the list belongs on, so flipping
  // it on a linked list needs an unlink and a relink.
  u32 dwFlags;
  i32 dwStateNo;
  // Either an absolute frame or a number of remaining updates, depending on the frame argument
  // given to StatsUpdateTimedLists.
  i32 dwExpireFrame;
  u32 dwSrcUnitType;
  u32 dwSrcUnitId;
  // The list's own entries. A value of zero is stored as no entry at all, so a missing key and
  // zero mean the same here.
  StatArray Stats;
  StatList* ptNext;
  StatList* ptPrev;
  StatList* ptParent;
  // Run by Unlink when an active list leaves its unit. The list is already detached by then but
  // must outlive the call, since the freeing paths go on using it.
  StatRemoveCallback pfnRemove;
};

namespace {

// A unit's own list: the common part, then what only unit lists have.
struct StatListEx : StatList {
  // Children on this chain count towards the totals; those on the inactive chain do not.
  StatList* ptFirstActive;
  StatList* ptFirstInactive;
  // The unit whose list this is, as opposed to pUnit, which is the unit it is linked under. For an
  // item's list linked to a player, pOwner is the item and pUnit the player.
  Unit* pOwner;
  // Own entries plus what the active children give, after op relations. Unlike own entries, these
  // may hold a zero for a stat whose row sets nKeepZero.
  StatArray FullStats;
  // Keys of saved stats written on a player's list since the set was last cleared.
  KeyArray tModifiedStats;
  u32* pdwStateBits;  // current words, then update words
  StatChangeCallback pfnChange;
  void* pChangeContext;
};

// Entries added per growth, so filling an empty array allocates room for 4, then 8, then 12.
constexpr i32 kGrowStep = 4;

// The flag is the type tag that makes the downcast in Ex valid, which is why the functions that
// take flags from a caller mask it out.
bool IsUnitList(const StatList* l) { return l && (l->dwFlags & STATLIST_UNIT); }
StatListEx* Ex(StatList* l) { return IsUnitList(l) ? static_cast<StatListEx*>(l) : nullptr; }

// The unsigned comparison rejects negative ids together with those past the table's end, so
// callers may pass a raw stat number and test for null.
inline const ItemStatCostRecord* Row(i32 stat) {
  const DataTables& t = sgtDataTables;
  return t.ptItemStatCost && static_cast<u32>(stat) < static_cast<u32>(t.nNumItemStatCost) ? &t.ptItemStatCost[stat]
                                                                                          : nullptr;
}
const ItemStatCostRecord* RowOfKey(u32 key) { return Row(static_cast<i32>(key >> 16)); }
// Ops 4 and 5 take their base from the unit the list is linked under, so such totals go stale
// whenever pUnit changes.
bool ReadsLinkedUnit(const ItemStatCostRecord* r) { return r && (r->nOp == 4 || r->nOp == 5); }
bool DamageRelated(const ItemStatCostRecord* r) { return r && (r->dwFlags & STAT_FLAG_DAMAGE_RELATED); }

// Add, Sub and Mul go through unsigned so that an overflow wraps around; on signed operands it
// would be undefined behaviour.
i32 Add(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) + static_cast<u32>(b)); }
i32 Sub(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) - static_cast<u32>(b)); }
i32 Mul(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) * static_cast<u32>(b)); }
// Shift counts come from table bytes: 32 and more shift everything out.
i32 ShiftRight(i32 v, u32 n) { return n >= 32 ? (v < 0 ? -1 : 0) : v >> n; }
u32 ShiftLeft(u32 v, u32 n) { return n >= 32 ? 0 : v << n; }

// ---- sorted arrays ----

// The index of the key, or -(insertion point) - 1.
i32 Find(const StatArray& a, u32 key) {
  // For keys 10, 20, 30 and a search for 25, low ends at 2 and the result is -3; the caller gets
  // the slot back as -(-3) - 1 = 2. The extra -1 keeps a miss at slot 0 distinct from a hit at
  // index 0.
  i32 low = 0, high = a.nCount;
  const i32 k = static_cast<i32>(key);
  while (low < high) {
    i32 mid = low + (high - low) / 2;
    i32 m = static_cast<i32>(StatEntryKey(a.pStat[mid]));
    if (m == k) return mid;
    if (m < k)
      low = mid + 1;
    else
      high = mid;
  }
  return -low - 1;
}

// The entry's key as one little-endian word: layer low, stat id high.
inline i32 RawKey(const StatEntry* e) {
  // Depends on StatEntry starting with the 16-bit layer followed by the 16-bit stat id. Reordering
  // those fields would break Lookup, though Find would still work through StatEntryKey.
  u32 k;
  std::memcpy(&k, e, 4);
  return static_cast<i32>(k);
}

// The read path: a branch-free halving search for the entry of a key.
inline const StatEntry* Lookup(const StatArray& a, u32 key) {
  i32 n = a.nCount;
  if (n <= 0) return nullptr;
  const StatEntry* base = a.pStat;
  const i32 k = static_cast<i32>(key);
  while (n > 1) {
    const i32 half = n >> 1;
    // Moves base forward only while the probed key is not above the wanted one, so base ends on
    // the last entry not greater than k, or on the first entry if all are greater. The final
    // comparison decides between hit and miss.
    base = RawKey(base + half) <= k ? base + half : base;
    n -= half;
  }
  return RawKey(base) == k ? base : nullptr;
}

inline i32 Value(const StatArray& a, u32 key) {
  const StatEntry* e = Lookup(a, key);
  return e ? e->nValue : 0;
}

// Returns the existing entry untouched, or a new one with value 0 placed in key order. The caller
// fills in the value before anything else touches the array.
StatEntry* Insert(PoolSystem* pool, StatArray& a, u32 key) {
  i32 i = Find(a, key);
  if (i >= 0) return &a.pStat[i];
  i = -i - 1;
  if (a.nCount >= a.nCapacity) {
    a.nCapacity += kGrowStep;
    a.pStat = static_cast<StatEntry*>(
        MEM_POOL_REALLOC(pool, a.pStat, static_cast<u32>(a.nCapacity) * sizeof(StatEntry)));
  }
  std::memmove(a.pStat + i + 1, a.pStat + i, static_cast<std::size_t>(a.nCount - i) * sizeof(StatEntry));
  ++a.nCount;
  a.pStat[i] = {static_cast<u16>(key & 0xFFFF), static_cast<u16>(key >> 16), 0};
  return &a.pStat[i];
}

void Remove(PoolSystem* pool, StatArray& a, u32 key) {
  i32 i = Find(a, key);
  if (i < 0) return;
  std::memmove(a.pStat + i, a.pStat + i + 1, static_cast<std::size_t>(a.nCount - i - 1) * sizeof(StatEntry));
  --a.nCount;
  // Gives back one step only when more than 8 slots are spare, so a stat that keeps coming and
  // going does not reallocate each time. With capacity 12 and 3 entries left, 9 are spare and
  // capacity becomes 8; it cannot shrink to 0 this way.
  if (a.nCapacity - a.nCount > 8) {
    a.nCapacity -= kGrowStep;
    a.pStat = static_cast<StatEntry*>(
        MEM_POOL_REALLOC(pool, a.pStat, static_cast<u32>(a.nCapacity) * sizeof(StatEntry)));
  }
}

void FreeArray(PoolSystem* pool, StatArray& a) {
  if (a.pStat) MEM_POOL_FREE(pool, a.pStat);
  // Resets pointer and counts together, so the array can be freed again or filled afresh.
  a = {};
}

// Adds the key in order and returns early on a duplicate, so a stat written many times is reported
// once.
void RecordModified(StatListEx* l, u32 key) {
  KeyArray& a = l->tModifiedStats;
  i32 low = 0, high = a.nCount;
  while (low < high) {
    i32 mid = low + (high - low) / 2;
    if (static_cast<i32>(a.pKeys[mid]) == static_cast<i32>(key)) return;
    if (static_cast<i32>(a.pKeys[mid]) < static_cast<i32>(key))
      low = mid + 1;
    else
      high = mid;
  }
  if (a.nCount >= a.nCapacity) {
    a.nCapacity += kGrowStep;
    a.pKeys = static_cast<u32*>(MEM_POOL_REALLOC(l->pMemPool, a.pKeys, static_cast<u32>(a.nCapacity) * 4));
  }
  std::memmove(a.pKeys + low + 1, a.pKeys + low, static_cast<std::size_t>(a.nCount - low) * 4);
  a.pKeys[low] = key;
  ++a.nCount;
}

bool HasModified(const StatListEx* l, u32 key) {
  for (i32 i = 0; i < l->tModifiedStats.nCount; ++i)
    if (l->tModifiedStats.pKeys[i] == key) return true;
  return false;
}

// ---- reading ----

bool OwnerIsPlayerOrMonster(const Unit* u) { return u && (u->eType == UNIT_PLAYER || u->eType == UNIT_MONSTER); }
bool TypeIsPlayerOrMonster(u32 t) { return t == UNIT_PLAYER || t == UNIT_MONSTER; }

// The floor applies to unit lists owned by a player or monster and is worked out on each read. The
// stored totals stay as computed, so code that reads the arrays directly sees the value without
// it.
inline i32 ApplyFmin(StatList* l, const ItemStatCostRecord* row, i32 v) {
  if (!(row->dwFlags & STAT_FLAG_FMIN)) return v;
  StatListEx* x = Ex(l);
  if (!x || !OwnerIsPlayerOrMonster(x->pOwner)) return v;
  if (v < row->nMinAccr) return static_cast<i32>(ShiftLeft(static_cast<u32>(row->nMinAccr), row->nValShift));
  return v;
}

// Totals of a unit list, own entries of any other, with the fmin rule.
i32 ReadValue(StatList* l, u32 key, const ItemStatCostRecord* row) {
  StatListEx* x = Ex(l);
  return ApplyFmin(l, row, Value(x ? x->FullStats : l->Stats, key));
}

// Reads own entries even on a unit list, leaving out children and op results; ReadValue is the
// counterpart that includes them.
i32 ReadOwn(StatList* l, u32 key, const ItemStatCostRecord* row) { return ApplyFmin(l, row, Value(l->Stats, key)); }

// ---- op recursion ----

// Depth of the op recursion and whether the current outermost call has
// already said it gave up.
thread_local i32 gOpDepth = 0;
// Cleared when an outermost call begins, which limits the log to one line per outermost call
// however many branches hit the limit.
thread_local bool gOpLogged = false;

// Counts nesting for as long as the object lives, so every return path of CalcStatValue and
// RecalcStat lowers the depth again. Both share the counter because they call into each other.
struct OpDepth {
  OpDepth() {
    if (gOpDepth++ == 0) gOpLogged = false;
  }
  ~OpDepth() { --gOpDepth; }
  OpDepth(const OpDepth&) = delete;
  OpDepth& operator=(const OpDepth&) = delete;
};

// Guards against op relations in the table that refer back to each other, which would otherwise
// recurse without end. The caller must already hold an OpDepth, so the outermost call counts as
// depth 1.
bool TooDeep(i32 stat, i32 from) {
  if (gOpDepth <= STATS_MAX_OP_DEPTH) return false;
  if (!gOpLogged) {
    gOpLogged = true;
    LogPrintf("Stats: op relations of stats %d and %d nest deeper than %d; plain sum used\n", from, stat,
              STATS_MAX_OP_DEPTH);
  }
  return true;
}

// Own value plus each active child's share, before any op. A unit child gives its totals and a
// plain child its own entries; for a plain list the own value is the whole answer.
i32 SumValue(StatList* l, u32 key, const ItemStatCostRecord* row) {
  i32 v = Value(l->Stats, key);
  StatListEx* x = Ex(l);
  if (!x) return v;
  const bool damage = DamageRelated(row);
  for (StatList* c = x->ptFirstActive; c; c = c->ptNext) {
    // A child with STATLIST_DAMAGE_HELD keeps its damage-related stats to itself while its other
    // stats still count.
    if (damage && (c->dwFlags & STATLIST_DAMAGE_HELD)) continue;
    StatListEx* cx = Ex(c);
    v = Add(v, Value(cx ? cx->FullStats : c->Stats, key));
  }
  return v;
}

void ClassRatios(const Unit* owner, i32* mana, i32* life, i32* stamina) {
  *mana = *life = *stamina = 0;
  // The outputs are zeroed beforehand, so a ratio the call leaves unwritten adds nothing in
  // CalcOps.
  UnitsGetClassRatios(owner, mana, life, stamina);
}

i32 CalcStatValue(StatList* l, u32 key, i32 from);

// Applies every op that feeds the target stat T: each table entry names a source stat, whose
// computed value s changes T. r gathers the result, while w is the amount that most percentage ops
// work on, so several percentages add up and do not compound. With w = 200 and two sources of 50
// and 25 percent, r becomes 200 + 100 + 50 = 350.
i32 CalcOps(StatList* l, u32 key, const ItemStatCostRecord* row, i32 v) {
  StatListEx* x = Ex(l);
  Unit* owner = x ? x->pOwner : nullptr;
  Unit* linked = l->pUnit;
  const i32 T = static_cast<i32>(key >> 16);
  i32 r = v, w = v;
  for (i32 k = 0; k < NUM_STAT_OP_TARGETS; ++k) {
    const StatOpTarget& e = row->aOpTargets[k];
    // The table entries are packed from the front, so the first op of 0 ends the list.
    if (e.nOp == 0) break;
    i32 s = CalcStatValue(l, StatKey(e.nStat, 0), T);
    // Ops 8 and 9 go on with s equal to 0 because they use its difference from the own value,
    // which may still be nonzero.
    if (s == 0 && e.nOp != 8 && e.nOp != 9) continue;
    const ItemStatCostRecord* base = Row(e.nOpBase);
    switch (e.nOp) {
      case 1:
        if (!owner) break;
        // On an item the percentage applies to the item's own value and leaves out what its child
        // lists give. The changed w stays in force for the entries that follow.
        if (owner->eType == UNIT_ITEM) w = Value(l->Stats, StatKey(T, 0));
        if (w != 0) r = Add(r, MathMulDiv(w, s, 100));
        break;
      case 2:
      case 3: {
        if (!TypeIsPlayerOrMonster(l->dwOwnerType) || !base) break;
        // The base is read from the stored totals, not recomputed, so its total has to be current
        // before this runs. The shift turns the stored form into whole units.
        i32 b = ShiftRight(ReadValue(l, StatKey(e.nOpBase, 0), base), base->nValShift);
        if (b <= 0) break;
        // With s = 8, b = 30 and nOpParam = 3 this gives 240 >> 3 = 30. Op 2 adds that 30 as it
        // is, while op 3 adds 30 percent of w.
        i32 p = ShiftRight(Mul(s, b), e.nOpParam);
        r = Add(r, e.nOp == 2 ? p : MathMulDiv(w, p, 100));
        break;
      }
      case 4:
      case 5: {
        // Same sum as ops 2 and 3, but the base stat belongs to the unit this list is linked
        // under. An unlinked list gets nothing from these ops.
        if (!OwnerIsPlayerOrMonster(linked) || !base) break;
        i32 b = ShiftRight(StatsGetUnitStat(linked, e.nOpBase, 0), base->nValShift);
        if (b <= 0) break;
        i32 p = ShiftRight(Mul(s, b), e.nOpParam);
        r = Add(r, e.nOp == 4 ? p : MathMulDiv(w, p, 100));
        break;
      }
      case 6:
      case 7: {
        if (!owner || !owner->pAct) break;
        i32 t = 0;
        EnvGetTimeOfDay(owner->pAct, &t);
        i32 tv = StatsGetTimeOfDayValue(s, t);
        // Op 7 takes its percentage of the running result r, not of w, so its place among the
        // entries matters.
        r = Add(r, e.nOp == 6 ? tv : MathMulDiv(r, tv, 100));
        break;
      }
      case 8:
      case 9: {
        if (!owner || owner->eType != UNIT_PLAYER) break;
        // Counts only the part of the source stat that goes beyond the list's own entry. An own
        // value of 20 and a computed 25 give d = 5; with a ratio of 4, r grows by 4 * 5 * 64 =
        // 1280.
        i32 d = Sub(s, Value(l->Stats, StatKey(e.nStat, 0)));
        if (d == 0) break;
        i32 mana, life, stamina;
        ClassRatios(owner, &mana, &life, &stamina);
        i32 ratio = e.nOp == 8 ? mana : (T == STATS_MAXSTAMINA ? stamina : life);
        r = Add(r, Mul(Mul(ratio, d), 64));
        break;
      }
      case 11:
        if (w != 0 && OwnerIsPlayerOrMonster(owner)) r = Add(r, MathMulDiv(w, s, 100));
        break;
      case 13:
        // Restricted to items and based on the own value, as op 1 is for an item; op 11 is the
        // percentage for players and monsters.
        if (!owner || owner->eType != UNIT_ITEM) break;
        w = Value(l->Stats, StatKey(T, 0));
        if (w != 0) r = Add(r, MathMulDiv(w, s, 100));
        break;
      default:
        break;
    }
  }
  return r;
}

// Computes a stat from scratch without storing anything or running callbacks. CalcOps calls back
// into it for every source stat; from is passed along only for the log line.
i32 CalcStatValue(StatList* l, u32 key, i32 from) {
  OpDepth depth;
  const ItemStatCostRecord* row = RowOfKey(key);
  if (!row) return 0;
  i32 v = SumValue(l, key, row);
  if (!row->nOpTarget || TooDeep(static_cast<i32>(key >> 16), from)) return v;
  return CalcOps(l, key, row, v);
}

// Runs after the totals have been written, so a callback that reads the stat sees the new value.
// Only unit lists with a callback and stats flagged STAT_FLAG_FCALLBACK get this far.
void CallChange(StatList* t, const ItemStatCostRecord* row, Unit* source, u32 key, i32 oldValue, i32 newValue) {
  StatListEx* x = Ex(t);
  if (x && x->pfnChange && (row->dwFlags & STAT_FLAG_FCALLBACK))
    x->pfnChange(x->pChangeContext, x->pOwner, source, key, oldValue, newValue);
}

// The cheap path for stats without op relations: the total moves by the difference and nothing is
// summed again. It is right only if the total was exact before.
void TotalsAdd(StatList* t, u32 key, i32 delta, const ItemStatCostRecord* row, Unit* source) {
  StatListEx* x = Ex(t);
  if (!x) return;
  StatEntry* e = Insert(t->pMemPool, x->FullStats, key);
  i32 oldValue = e->nValue;
  i32 newValue = Add(oldValue, delta);
  e->nValue = newValue;
  if (newValue > 0 && ReadsLinkedUnit(row)) t->dwFlags |= STATLIST_OWNER_OPS;
  // The entry pointer is dead after this removal, so the callback below works from the saved
  // numbers.
  if (newValue == 0 && !row->nKeepZero) Remove(t->pMemPool, x->FullStats, key);
  CallChange(t, row, source, key, oldValue, newValue);
}

// Stores a recomputed total. Writing the same value again changes nothing and runs no callback, so
// RecalcStat can set a stat more than once in one pass.
void TotalsSet(StatList* t, u32 key, i32 value, const ItemStatCostRecord* row, Unit* source) {
  StatListEx* x = Ex(t);
  if (!x || !row) return;
  i32 i = Find(x->FullStats, key);
  // A zero is never inserted for a missing total, even where nKeepZero is set; that flag only
  // preserves an entry that already exists.
  if (i < 0 && value == 0) return;
  StatEntry* e = Insert(t->pMemPool, x->FullStats, key);
  i32 oldValue = e->nValue;
  if (value == 0 && !row->nKeepZero) {
    Remove(t->pMemPool, x->FullStats, key);
  } else {
    e->nValue = value;
    if (ReadsLinkedUnit(row)) t->dwFlags |= STATLIST_OWNER_OPS;
  }
  if (oldValue != value) CallChange(t, row, source, key, oldValue, value);
}

// Tells whether a stat's op really takes effect on this list, in which case the stat is treated as
// absorbed by its target. A percentage on an item is, while the same op 13 on a player's list is
// not and stays visible as a total of its own.
bool OpCountsApplied(StatList* l, const ItemStatCostRecord* row) {
  switch (row->nOp) {
    case 1:
    case 12:
      return true;
    case 2:
    case 3: {
      const ItemStatCostRecord* base = Row(row->nOpBase);
      return TypeIsPlayerOrMonster(l->dwOwnerType) && base && ReadValue(l, StatKey(row->nOpBase, 0), base) > 0;
    }
    case 4:
    case 5:
      return OwnerIsPlayerOrMonster(l->pUnit) && Row(row->nOpBase) &&
             StatsGetUnitStat(l->pUnit, row->nOpBase, 0) > 0;
    case 6:
    case 7:
      return TypeIsPlayerOrMonster(l->dwOwnerType);
    case 13:
      return l->dwOwnerType == UNIT_ITEM;
    default:
      return false;
  }
}

// Recomputes one total and then those that depend on it. A stat that is no op source is simply
// stored; a source first has its targets recomputed, and its own total is stored only if none of
// them absorbed it.
i32 RecalcStat(StatList* l, u32 key, Unit* source, i32 from) {
  OpDepth depth;
  const ItemStatCostRecord* row = RowOfKey(key);
  if (!row) return 0;
  const i32 S = static_cast<i32>(key >> 16);
  if (TooDeep(S, from)) {
    // Past the limit the plain sum stands, and nothing further is walked.
    i32 v = SumValue(l, key, row);
    TotalsSet(l, key, v, row, source);
    return v;
  }
  i32 v = CalcStatValue(l, key, from);
  if (!row->nOpMember) {
    TotalsSet(l, key, v, row, source);
    return v;
  }
  // The store further down runs only for a nonzero v, so a stat that has fallen to zero is cleared
  // here.
  if (v == 0) TotalsSet(l, key, 0, row, source);
  bool keep = true;
  for (i32 k = 0; k < 3; ++k) {
    const ItemStatCostRecord* tr = Row(row->nOpStat[k]);
    // The first negative or unknown id ends the list of targets.
    if (row->nOpStat[k] < 0 || !tr) break;
    u32 tk = StatKey(row->nOpStat[k], 0);
    i32 vT = RecalcStat(l, tk, source, S);
    // A target that is itself an op source may have been computed without being stored, so the
    // returned value is written here as well.
    TotalsSet(l, tk, vT, tr, source);
    if (vT != 0 && OpCountsApplied(l, row)) keep = false;
  }
  if (keep && v != 0) {
    // Must come before the loop below: ops 2 and 3 read their base from the stored totals, and the
    // listed stats would otherwise be computed from the old value.
    TotalsSet(l, key, v, row, source);
    for (i32 k = 0; k < NUM_STAT_OP_BASE; ++k) {
      i32 d = row->anOpBaseList[k];
      const ItemStatCostRecord* dr = Row(d);
      if (d < 0 || !dr) break;
      u32 dk = StatKey(d, 0);
      TotalsSet(l, dk, RecalcStat(l, dk, source, S), dr, source);
    }
  }
  return v;
}

// ---- propagation ----

void Propagate(StatList* l, u32 key, i32 delta, Unit* source) {
  const ItemStatCostRecord* row = RowOfKey(key);
  if (delta == 0 || !row) return;
  // An inactive unit list still keeps its own totals; it only stops passing
  // them up. An inactive plain list has no totals to keep.
  if (!IsUnitList(l) && (l->dwFlags & STATLIST_INACTIVE)) return;
  const bool damage = DamageRelated(row);
  // A plain child that holds back its damage stats holds back their changes too.
  if (!IsUnitList(l) && damage && (l->dwFlags & STATLIST_DAMAGE_HELD)) return;
  // A unit list starts with its own totals, whereas a plain list has none and starts at its
  // parent.
  for (StatList* t = IsUnitList(l) ? l : l->ptParent; t; t = t->ptParent) {
    if (!row->nOpMember && !row->nOpTarget)
      TotalsAdd(t, key, delta, row, source);
    else
      RecalcStat(t, key, source, static_cast<i32>(key >> 16));
    // This level's totals are already updated at this point; the break only keeps the change from
    // its parent. An inactive unit list is thus current when it is linked as active later.
    if ((t->dwFlags & STATLIST_INACTIVE) || (damage && (t->dwFlags & STATLIST_DAMAGE_HELD))) break;
  }
}

// Writes an own value; the difference goes up. True when it changed.
bool WriteOwn(StatList* l, u32 key, i32 value, Unit* source) {
  const ItemStatCostRecord* row = RowOfKey(key);
  if (!l || !row) return false;
  i32 i = Find(l->Stats, key);
  i32 old = i >= 0 ? l->Stats.pStat[i].nValue : 0;
  // An unchanged value ends here: no key is recorded, no total moves and no callback runs.
  if (old == value) return false;
  if (value == 0)
    Remove(l->pMemPool, l->Stats, key);
  else
    Insert(l->pMemPool, l->Stats, key)->nValue = value;
  StatListEx* x = Ex(l);
  const i32 stat = static_cast<i32>(key >> 16);
  // Five stat ids are left out of the modified set even when their row is flagged as saved.
  // StatsReportSavedStat can report a stat that is not in the set.
  if (x && l->dwOwnerType == UNIT_PLAYER && (row->dwFlags & STAT_FLAG_SAVED) && stat != 6 && stat != 8 &&
      stat != 10 && stat != 13 && stat != 14)
    RecordModified(x, key);
  Propagate(l, key, Sub(value, old), source);
  return true;
}

// The entries a list gives its parent: its totals when a unit list.
std::vector<StatEntry> Given(StatList* l) {
  StatListEx* x = Ex(l);
  const StatArray& a = x ? x->FullStats : l->Stats;
  return std::vector<StatEntry>(a.pStat, a.pStat + a.nCount);
}

// Recomputes the totals whose op reads the linked unit, all of them.
void RecalcOwnerOps(StatList* l) {
  StatListEx* x = Ex(l);
  if (!x || !(l->dwFlags & STATLIST_OWNER_OPS)) return;
  // Keys are gathered before any recalculation, since RecalcStat inserts into and removes from the
  // very array being scanned.
  std::vector<u32> keys;
  for (i32 i = 0; i < x->FullStats.nCount; ++i)
    if (ReadsLinkedUnit(RowOfKey(StatEntryKey(x->FullStats.pStat[i])))) keys.push_back(StatEntryKey(x->FullStats.pStat[i]));
  for (u32 k : keys) RecalcStat(l, k, x->pOwner, static_cast<i32>(k >> 16));
}

// Unlinks; true when the remove callback ran (it may have changed any chain).
bool Unlink(StatList* l) {
  StatList* parent = l->ptParent;
  Unit* linked = l->pUnit;
  if (StatListEx* p = Ex(parent)) {
    // The heads are moved on before the sibling links are cleared, as both steps need ptNext.
    if (p->ptFirstActive == l) p->ptFirstActive = l->ptNext;
    if (p->ptFirstInactive == l) p->ptFirstInactive = l->ptNext;
  }
  if (l->ptNext) l->ptNext->ptPrev = l->ptPrev;
  if (l->ptPrev) l->ptPrev->ptNext = l->ptNext;
  l->ptNext = l->ptPrev = l->ptParent = nullptr;
  l->pUnit = nullptr;
  // An inactive list gave its parent nothing, so there is nothing to withdraw, and its remove
  // callback does not run.
  if (l->dwFlags & STATLIST_INACTIVE) return false;
  // With pUnit now null, ops 4 and 5 yield nothing, and the totals return to what the list is
  // worth on its own.
  RecalcOwnerOps(l);
  if (parent) {
    StatListEx* x = Ex(l);
    Unit* source = x ? x->pOwner : nullptr;
    const bool held = l->dwFlags & STATLIST_DAMAGE_HELD;
    for (const StatEntry& e : Given(l)) {
      u32 key = StatEntryKey(e);
      // Damage stats that were held back never reached the parent, so withdrawing them would push
      // its totals too low.
      if (held && DamageRelated(RowOfKey(key))) continue;
      Propagate(parent, key, Sub(0, e.nValue), source);
    }
  }
  if (linked && l->pfnRemove) {
    l->pfnRemove(linked, l->dwStateNo, l);
    return true;
  }
  return false;
}

// Linking a list below itself would close a loop in the parent links, and the upward walks would
// never end.
bool IsSelfOrAbove(StatList* l, StatList* p) {
  for (StatList* a = p; a; a = a->ptParent)
    if (a == l) return true;
  return false;
}

void FreeList(StatList* l);

// Frees a swept child; true when a remove callback ran.
bool SweepFree(StatList* l) {
  bool called = Unlink(l);
  FreeList(l);
  return called;
}

// Detaches and releases a list with its arrays. Plain children are freed along with it, while unit
// children belong to other units and are only cut loose.
void FreeList(StatList* l) {
  Unlink(l);
  PoolSystem* pool = l->pMemPool;
  FreeArray(pool, l->Stats);
  if (StatListEx* x = Ex(l)) {
    for (StatList** head : {&x->ptFirstActive, &x->ptFirstInactive}) {
      StatList* c = *head;
      *head = nullptr;
      while (c) {
        StatList* next = c->ptNext;
        // Clearing parent and unit first means that freeing the child sends no differences into
        // this dying list and runs no remove callback.
        c->ptParent = nullptr;
        c->pUnit = nullptr;
        c->ptNext = c->ptPrev = nullptr;
        if (!IsUnitList(c)) FreeList(c);
        c = next;
      }
    }
    FreeArray(pool, x->FullStats);
    if (x->tModifiedStats.pKeys) MEM_POOL_FREE(pool, x->tModifiedStats.pKeys);
    if (x->pdwStateBits) MEM_POOL_FREE(pool, x->pdwStateBits);
    // The unit's pointer is cleared only if it still names this list, so a newer list is left in
    // place.
    if (x->pOwner && x->pOwner->pStatList == l) x->pOwner->pStatList = nullptr;
  }
  MEM_POOL_FREE(pool, l);
}

// Searches one chain only and returns the first match from the head, which is the most recently
// linked one.
StatList* ChildWith(StatList* unitList, bool (*match)(StatList*, i32, u32), i32 state, u32 flags, bool inactive) {
  StatListEx* x = Ex(unitList);
  if (!x) return nullptr;
  for (StatList* c = inactive ? x->ptFirstInactive : x->ptFirstActive; c; c = c->ptNext)
    if (match(c, state, flags)) return c;
  return nullptr;
}

bool MatchState(StatList* c, i32 state, u32) { return c->dwStateNo == state; }
bool MatchFlags(StatList* c, i32, u32 flags) { return (c->dwFlags & flags) != 0; }
bool MatchStateAndFlags(StatList* c, i32 state, u32 flags) {
  // Flags of 0 mean that the state alone decides, unlike MatchFlags, where 0 matches nothing.
  return c->dwStateNo == state && (flags == 0 || (c->dwFlags & flags) != 0);
}

StatList* UnitList(Unit* unit) { return unit ? unit->pStatList : nullptr; }

i32 UnitRead(Unit* unit, i32 stat, i32 layer) {
  StatList* l = UnitList(unit);
  const ItemStatCostRecord* row = Row(stat);
  if (!l || !row) return 0;
  return ReadValue(l, StatKey(stat, layer), row);
}

}  // namespace

// ---- creation, linking, freeing ----

StatList* StatsAllocList(PoolSystem* pool, u32 flags, i32 expireFrame, u32 ownerType, u32 ownerId, const char* file,
                         int line) {
  auto* l = static_cast<StatList*>(MemPoolAlloc(pool, sizeof(StatList), file, line));
  std::memset(static_cast<void*>(l), 0, sizeof(StatList));
  l->pMemPool = pool;
  // A plain list never carries the unit-list bit: its fields stop short.
  l->dwFlags = flags & ~STATLIST_UNIT;
  l->dwExpireFrame = expireFrame;
  l->dwOwnerType = ownerType;
  l->dwOwnerId = ownerId;
  return l;
}

// Gives the unit a fresh list and frees any earlier one first, so remove the old list's data only
// after copying what is still needed. Of the caller's flags only STATLIST_KEEP survives, and a
// null unit halts.
StatList* StatsAllocUnitList(Unit* unit, u32 flags, StatChangeCallback callback, void* context, const char* file,
                             int line) {
  if (!unit) ERROR_HALT(__LINE__);
  StatsFreeUnitStats(unit);
  PoolSystem* pool = unit->pMemPool;
  auto* x = static_cast<StatListEx*>(MemPoolAlloc(pool, sizeof(StatListEx), file, line));
  std::memset(static_cast<void*>(x), 0, sizeof(StatListEx));
  x->pMemPool = pool;
  x->dwOwnerType = unit->eType;
  x->dwOwnerId = unit->dwUnitId;
  x->dwFlags = (flags & STATLIST_KEEP) | STATLIST_UNIT;
  x->pOwner = unit;
  x->pfnChange = callback;
  x->pChangeContext = context;
  const u32 words = static_cast<u32>(StatesGetBlockCount());
  // One block holds both halves: with 3 words it is 3 * 2 * 4 + 4 = 28 bytes. The 4 extra bytes
  // also keep the size above zero when there are no words.
  x->pdwStateBits = static_cast<u32*>(MemPoolAlloc(pool, words * 2 * 4 + 4, file, line));
  std::memset(x->pdwStateBits, 0, words * 2 * 4 + 4);
  unit->pStatList = x;
  return x;
}

// Moves a list under a unit and adds its contribution to the totals. With apply at 0 the list is
// linked all the same but holds back its damage-related stats.
void StatsListLinkToUnit(Unit* unit, StatList* list, i32 apply) {
  StatList* p = UnitList(unit);
  if (!list || !IsUnitList(p)) return;
  // Leaves any former parent first, which withdraws the old contribution and may run the remove
  // callback. If the link is then refused as circular, the list stays detached.
  Unlink(list);
  if (IsSelfOrAbove(list, p)) return;
  StatListEx* px = Ex(p);
  // StatsUpdateUnitStates skips a unit whose list lacks this flag, so a child waiting for removal
  // has to raise it on the parent.
  if (list->dwFlags & STATLIST_REMOVE_PENDING) p->dwFlags |= STATLIST_TIMED;
  StatList** head = (list->dwFlags & STATLIST_INACTIVE) ? &px->ptFirstInactive : &px->ptFirstActive;
  list->ptNext = *head;
  list->ptPrev = nullptr;
  if (*head) (*head)->ptPrev = list;
  *head = list;
  list->ptParent = p;
  list->pUnit = unit;
  if (list->dwFlags & STATLIST_INACTIVE) return;
  // Needs pUnit set, and must precede the copy below so that the parent receives values based on
  // the new unit.
  RecalcOwnerOps(list);
  // The flag is settled before anything propagates, because SumValue tests it whenever an op stat
  // is summed again.
  if (apply)
    list->dwFlags &= ~STATLIST_DAMAGE_HELD;
  else
    list->dwFlags |= STATLIST_DAMAGE_HELD;
  StatListEx* lx = Ex(list);
  Unit* source = lx ? lx->pOwner : nullptr;
  for (const StatEntry& e : Given(list)) {
    u32 key = StatEntryKey(e);
    if (!apply && DamageRelated(RowOfKey(key))) continue;
    Propagate(p, key, e.nValue, source);
  }
}

void StatsListUnlink(StatList* list) {
  if (list) Unlink(list);
}

void StatsRemoveListFromUnit(Unit*, StatList* list) { StatsListUnlink(list); }

void StatsRemoveItemStats(Unit*, Unit* item) {
  if (item) StatsListUnlink(item->pStatList);
}

// Moves the first child with the given state between the chains, looking at active children first.
// Returns 1 only if the list changed sides.
i32 StatsChangeSetInactiveFlag(Unit* unit, i32 state, i32 inactive) {
  StatList* p = UnitList(unit);
  if (!IsUnitList(p)) return 0;
  StatList* l = ChildWith(p, MatchState, state, 0, false);
  if (!l) l = ChildWith(p, MatchState, state, 0, true);
  if (!l) return 0;
  bool now = (l->dwFlags & STATLIST_INACTIVE) != 0;
  if (now == (inactive != 0)) return 0;
  // Unlinked while the old flag still stands: Unlink withdraws the contribution by that flag, and
  // linking picks the chain by the new one.
  Unlink(l);
  if (inactive)
    l->dwFlags |= STATLIST_INACTIVE;
  else
    l->dwFlags &= ~STATLIST_INACTIVE;
  StatsListLinkToUnit(unit, l, 1);
  return 1;
}

void StatsSetItemListActive(Unit* unit, Unit* item, i32 apply) {
  if (!item || !item->pStatList) return;
  StatList* l = item->pStatList;
  i32 loc = ITEMSDataGetBodyLocation(item);
  // An item in either of these two body locations gives nothing, so its list is taken off
  // whichever unit holds it.
  if (loc == 11 || loc == 12) {
    StatsListUnlink(l);
    return;
  }
  // The list already hangs under this unit, so only its damage-related share is added or withdrawn
  // and the other stats stay untouched.
  if (unit && l->ptParent && l->ptParent == unit->pStatList) {
    bool held = l->dwFlags & STATLIST_DAMAGE_HELD;
    if (apply && held)
      StatsApplyItemList(unit, item);
    else if (!apply && !held)
      StatsUnapplyItemList(unit, item);
    return;
  }
  StatsListLinkToUnit(unit, l, apply);
}

namespace {

// Moves the damage-related totals of an item list held under a unit.
void ShiftDamage(StatList* l, bool add) {
  StatListEx* x = Ex(l);
  Unit* source = x ? x->pOwner : nullptr;
  for (const StatEntry& e : Given(l)) {
    u32 key = StatEntryKey(e);
    if (DamageRelated(RowOfKey(key))) Propagate(l->ptParent, key, add ? e.nValue : Sub(0, e.nValue), source);
  }
}

}  // namespace

// Returns 1 only when held damage stats were put back. An item not yet under the unit is linked
// through StatsSetItemListActive, and the result is then 0.
i32 StatsApplyItemList(Unit* unit, Unit* item) {
  if (!unit || !item || !item->pStatList) return 0;
  StatList* l = item->pStatList;
  if (l->ptParent && l->ptParent == unit->pStatList) {
    if (!(l->dwFlags & STATLIST_DAMAGE_HELD)) return 0;
    l->dwFlags &= ~STATLIST_DAMAGE_HELD;
    if (!(l->dwFlags & STATLIST_INACTIVE)) ShiftDamage(l, true);
    return 1;
  }
  StatsSetItemListActive(unit, item, 1);
  return 0;
}

i32 StatsUnapplyItemList(Unit* unit, Unit* item) {
  if (!unit || !item || !item->pStatList) return 0;
  StatList* l = item->pStatList;
  // A list already holding its damage stats back has nothing to withdraw.
  if (l->dwFlags & STATLIST_DAMAGE_HELD) return 1;
  l->dwFlags |= STATLIST_DAMAGE_HELD;
  if (l->ptParent && !(l->dwFlags & STATLIST_INACTIVE)) ShiftDamage(l, false);
  return 1;
}

void StatsListFree(StatList* list) {
  if (list) FreeList(list);
}

void StatsFreeNonUnitList(StatList* list) {
  if (list && !IsUnitList(list)) FreeList(list);
}

void StatsFreeUnitList(StatList* list) {
  if (IsUnitList(list)) FreeList(list);
}

void StatsFreeUnitStats(Unit* unit) {
  if (!unit) return;
  StatList* l = unit->pStatList;
  if (IsUnitList(l)) FreeList(l);
  unit->pStatList = nullptr;
}

// ---- reading ----

i32 StatsGetUnitStat(Unit* unit, i32 stat, i32 layer) { return UnitRead(unit, stat, layer); }
i32 StatsGetUnitStatFast(Unit* unit, i32 stat, i32 layer) { return UnitRead(unit, stat, layer); }
i32 StatsGetUnitStatLayer0(void*, Unit* unit, i32 stat) { return UnitRead(unit, stat, 0); }

i32 StatsGetUnitBaseStat(Unit* unit, i32 stat, i32 layer) { return StatsListGetBaseStat(UnitList(unit), stat, layer); }

// The total less the own value, so 30 in total with 20 of its own gives 10.
i32 StatsGetUnitBonusStat(Unit* unit, i32 stat, i32 layer) {
  return Sub(StatsGetUnitStat(unit, stat, layer), StatsGetUnitBaseStat(unit, stat, layer));
}

i32 StatsListGetStat(StatList* list, i32 stat, i32 layer) {
  const ItemStatCostRecord* row = Row(stat);
  return list && row ? ReadValue(list, StatKey(stat, layer), row) : 0;
}

i32 StatsListGetStatLayer0(StatList* list, i32 stat) { return StatsListGetStat(list, stat, 0); }

i32 StatsListGetBaseStat(StatList* list, i32 stat, i32 layer) {
  const ItemStatCostRecord* row = Row(stat);
  return list && row ? ReadOwn(list, StatKey(stat, layer), row) : 0;
}

i32 StatsListGetBaseStatEx(StatList* list, i32 stat, i32 layer) { return StatsListGetBaseStat(list, stat, layer); }

i32 StatsListGetBonusStat(StatList* list, i32 stat, i32 layer) {
  return Sub(StatsListGetStat(list, stat, layer), StatsListGetBaseStat(list, stat, layer));
}

// Adds statB percent of statA's own value to that value; the bonus part of statA is never scaled.
// With an own value of 100, a total of 130 and 50 percent the result is 150, or 180 with the
// bonus.
i32 StatsListGetPercentAdjusted(StatList* list, i32 statA, i32 statB, i32 withBonus) {
  if (!list) return 0;
  i32 base = StatsListGetBaseStat(list, statA, 0);
  i32 pct = StatsListGetStat(list, statB, 0);
  i32 r = Add(base, MathMulDiv(base, pct, 100));
  if (withBonus) r = Add(r, Sub(StatsListGetStat(list, statA, 0), base));
  return r;
}

i32 StatsGetUnitPercentAdjusted(Unit* unit, i32 statA, i32 statB, i32 withBonus) {
  return StatsListGetPercentAdjusted(UnitList(unit), statA, statB, withBonus);
}

// Recomputes the stat from the chains and leaves the stored total as it is. The minimum applied by
// the ordinary reads is not applied here.
i32 StatsGetUnitCalcStat(Unit* unit, i32 stat) {
  StatList* l = UnitList(unit);
  if (!IsUnitList(l)) return 0;
  return CalcStatValue(l, StatKey(stat, 0), stat);
}

// Indexes own entries in key order. Those are never zero, so a result of 0 means that the index
// was out of range.
i32 StatsListGetStatByIndex(StatList* list, i32 index) {
  if (!list || index < 0 || index >= list->Stats.nCount) return 0;
  return list->Stats.pStat[index].nValue;
}

i32 StatsListGetStatCount(StatList* list) { return list ? list->Stats.nCount : 0; }

i32 StatsGetUnitFullStatCount(Unit* unit) {
  StatListEx* x = Ex(UnitList(unit));
  return x ? x->FullStats.nCount : 0;
}

namespace {

// Copies in key order and silently stops at n entries; the matching count functions tell how much
// room is needed.
i32 CopyOut(const StatArray& a, StatEntry* buffer, i32 n) {
  i32 k = a.nCount < n ? a.nCount : n;
  if (k <= 0 || !buffer) return 0;
  std::memcpy(buffer, a.pStat, static_cast<std::size_t>(k) * sizeof(StatEntry));
  return k;
}

i32 CopyStat(StatList* l, i32 stat, StatEntry* buffer, i32 n) {
  if (!l || !buffer || n <= 0) return 0;
  StatListEx* x = Ex(l);
  const StatArray& a = x ? x->FullStats : l->Stats;
  i32 i = Find(a, StatKey(stat, 0));
  // Without a layer 0 entry the search yields the slot where it would go, which is where the
  // stat's other layers begin. With only layers 2 and 7 present, copying starts at layer 2.
  if (i < 0) i = -i - 1;
  i32 k = 0;
  for (; i < a.nCount && k < n && a.pStat[i].wStatId == static_cast<u16>(stat); ++i) buffer[k++] = a.pStat[i];
  return k;
}

}  // namespace

i32 StatsListCopyEntries(StatList* list, StatEntry* buffer, i32 n) { return list ? CopyOut(list->Stats, buffer, n) : 0; }

i32 StatsGetUnitTotals(Unit* unit, StatEntry* buffer, i32 n) {
  StatListEx* x = Ex(UnitList(unit));
  return x ? CopyOut(x->FullStats, buffer, n) : 0;
}

i32 StatsListGetStatEntries(StatList* list, i32 stat, StatEntry* buffer, i32 n) {
  return CopyStat(list, stat, buffer, n);
}

i32 StatsGetUnitStatEntries(Unit* unit, i32 stat, StatEntry* buffer, i32 n) {
  return CopyStat(UnitList(unit), stat, buffer, n);
}

// ---- writing ----

void StatsListAddStat(StatList* list, i32 stat, i32 delta, i32 layer) {
  if (!list || delta == 0 || !Row(stat)) return;
  u32 key = StatKey(stat, layer);
  WriteOwn(list, key, Add(Value(list->Stats, key), delta), nullptr);
}

i32 StatsListSetStatValue(StatList* list, i32 stat, i32 value, i32 layer) {
  return StatsListSetStatValueEx(list, stat, value, layer, nullptr);
}

// source is handed to the change callback and has no part in the arithmetic. Returns 1 only if the
// own value changed.
i32 StatsListSetStatValueEx(StatList* list, i32 stat, i32 value, i32 layer, Unit* source) {
  if (!list || !Row(stat)) return 0;
  return WriteOwn(list, StatKey(stat, layer), value, source) ? 1 : 0;
}

i32 StatsListSetStat(StatList* list, i32 stat, i32 value, i32 layer) {
  return list ? StatsListSetStatValue(list, stat, value, layer) : 0;
}

i32 StatsListSetStatEx(StatList* list, i32 stat, i32 value, i32 layer, Unit* source) {
  return list ? StatsListSetStatValueEx(list, stat, value, layer, source) : 0;
}

i32 StatsListSetStatLayer0(StatList* list, i32 stat, i32 value, i32) {
  return StatsListSetStatValue(list, stat, value, 0);
}

void StatsSetUnitStat(Unit* unit, i32 stat, i32 value, i32 layer) {
  StatsListSetStatValue(UnitList(unit), stat, value, layer);
}

void StatsAddUnitStat(Unit* unit, i32 stat, i32 delta, i32 layer) {
  if (delta != 0) StatsListAddStat(UnitList(unit), stat, delta, layer);
}

void StatsListAddToList(StatList* destination, StatList* source) {
  if (!destination || !source) return;
  // Copied first because the additions can reallocate the array being read when both arguments are
  // the same list.
  std::vector<StatEntry> own(source->Stats.pStat, source->Stats.pStat + source->Stats.nCount);
  for (const StatEntry& e : own) StatsListAddStat(destination, e.wStatId, e.nValue, e.wLayer);
}

// Empties the list one entry at a time through WriteOwn, so totals above are lowered and callbacks
// run for each stat.
void StatsListClearEntries(StatList* list) {
  if (!list) return;
  while (list->Stats.nCount > 0) {
    const StatEntry e = list->Stats.pStat[0];
    if (!WriteOwn(list, StatEntryKey(e), 0, nullptr)) {
      // A stat the table no longer knows: dropped without a difference.
      Remove(list->pMemPool, list->Stats, StatEntryKey(e));
    }
  }
}

// ---- child lists and fields ----

StatList* StatsFindUnitListWithState(StatList* unitList, i32 state) {
  // State 0 is what a list carries when none was set, so it cannot be searched for.
  if (state == 0) return nullptr;
  StatList* l = ChildWith(unitList, MatchState, state, 0, false);
  return l ? l : ChildWith(unitList, MatchState, state, 0, true);
}

StatList* StatsGetListWithState(Unit* unit, i32 state) { return StatsFindUnitListWithState(UnitList(unit), state); }

// STATLIST_INACTIVE only chooses the chain to search and is masked out of the match. On its own it
// therefore finds nothing.
StatList* StatsFindUnitListWithFlag(StatList* unitList, u32 flags) {
  return ChildWith(unitList, MatchFlags, 0, flags & ~STATLIST_INACTIVE, (flags & STATLIST_INACTIVE) != 0);
}

StatList* StatsGetListWithFlag(Unit* unit, u32 flags) { return StatsFindUnitListWithFlag(UnitList(unit), flags); }

// Continues along the chain that list is on and matches flags as given, without masking. Read the
// next list before freeing the current one, as unlinking clears its ptNext.
StatList* StatsGetNextListWithFlag(StatList* list, u32 flags) {
  for (StatList* c = list ? list->ptNext : nullptr; c; c = c->ptNext)
    if (c->dwFlags & flags) return c;
  return nullptr;
}

StatList* StatsGetListWithStateOrFlag(Unit* unit, i32 state, u32 flags) {
  return state != 0 ? StatsGetListWithState(unit, state) : StatsGetListWithFlag(unit, flags);
}

StatList* StatsGetListWithStateAndFlag(Unit* unit, i32 state, u32 flags) {
  return ChildWith(UnitList(unit), MatchStateAndFlags, state, flags & ~STATLIST_INACTIVE,
                   (flags & STATLIST_INACTIVE) != 0);
}

// Finds the unit that this unit's list is linked under, such as the wearer of an item. applied
// becomes 0 when damage stats are held back or there is no parent.
Unit* StatsGetUnitParentListOwner(Unit* unit, i32* applied) {
  StatList* l = UnitList(unit);
  StatListEx* p = l ? Ex(l->ptParent) : nullptr;
  if (!p) {
    if (applied) *applied = 0;
    return nullptr;
  }
  if (applied) *applied = (l->dwFlags & STATLIST_DAMAGE_HELD) ? 0 : 1;
  return p->pOwner;
}

u32 StatsListGetOwnerType(StatList* list) { return list ? list->dwOwnerType : UNIT_NONE; }
u32 StatsListGetOwnerId(StatList* list) { return list ? list->dwOwnerId : 0xFFFFFFFFu; }
void StatsListSetState(StatList* list, i32 state) {
  if (list) list->dwStateNo = state;
}
i32 StatsListGetState(StatList* list) { return list ? list->dwStateNo : 0; }
void StatsListSetExpireFrame(StatList* list, i32 frame) {
  if (!list) return;
  list->dwExpireFrame = frame;
  // A frame of 0 or less leaves the flag as it was, so it does not cancel a timer already running.
  if (frame > 0) list->dwFlags |= STATLIST_TIMED;
}
void StatsListSetExpireFrameEx(StatList* list, i32 frame) { StatsListSetExpireFrame(list, frame); }
i32 StatsListGetExpireFrame(StatList* list) { return list ? list->dwExpireFrame : 0; }
void StatsListSetSourceType(StatList* list, u32 type) {
  if (list) list->dwSrcUnitType = type;
}
u32 StatsListGetSourceType(StatList* list) { return list ? list->dwSrcUnitType : 0; }
void StatsListSetSourceId(StatList* list, u32 id) {
  if (list) list->dwSrcUnitId = id;
}
u32 StatsListGetSourceId(StatList* list) { return list ? list->dwSrcUnitId : 0; }
void StatsListSetRemoveCallback(StatList* list, StatRemoveCallback callback) {
  if (list) list->pfnRemove = callback;
}

void StatsSetOverlayChanged(Unit* unit) {
  if (StatList* l = UnitList(unit)) l->dwFlags |= STATLIST_OVERLAY_CHANGED;
}

i32 StatsGetOverlayChanged(Unit* unit) {
  StatList* l = UnitList(unit);
  return l && (l->dwFlags & STATLIST_OVERLAY_CHANGED) ? 1 : 0;
}

// Only the entries are removed; the overlay list stays linked and can be filled again.
void StatsClearOverlayList(Unit* unit) {
  StatList* l = UnitList(unit);
  if (!l) return;
  l->dwFlags &= ~STATLIST_OVERLAY_CHANGED;
  if (StatList* o = StatsFindUnitListWithFlag(l, STATLIST_OVERLAY)) StatsListClearEntries(o);
}

i32 UnitGetAlignment(Unit* unit) {
  if (!unit) return 0;
  // Whatever is no creature sides with no one, stats or not (a client's room
  // tiles have none).
  if (unit->eType != UNIT_PLAYER && unit->eType != UNIT_MONSTER) return 2;
  if (!unit->pStatList) return 0;
  StatList* l = StatsGetListWithState(unit, 105);
  return l ? StatsListGetStat(l, STATS_ALIGNMENT, 0) : 0;
}

u32 StatsListGetFlags(StatList* list) { return list ? list->dwFlags : 0; }
// Changes bits and nothing else: no chain is switched and no total moves. Inactivity and held
// damage on a linked list should go through the functions that adjust the totals too.
void StatsListSetFlags(StatList* list, u32 flags, i32 set) {
  if (!list) return;
  // This bit decides whether a list is read as a StatListEx, so setting it on a plain list would
  // lead to reads beyond its allocation.
  flags &= ~STATLIST_UNIT;
  if (set)
    list->dwFlags |= flags;
  else
    list->dwFlags &= ~flags;
}
StatList* StatsListGetParent(StatList* list) { return list ? list->ptParent : nullptr; }
StatList* StatsListGetFirstChild(StatList* unitList, i32 inactive) {
  StatListEx* x = Ex(unitList);
  return x ? (inactive ? x->ptFirstInactive : x->ptFirstActive) : nullptr;
}
StatList* StatsListGetNext(StatList* list) { return list ? list->ptNext : nullptr; }
Unit* StatsListGetOwnerUnit(StatList* list) {
  StatListEx* x = Ex(list);
  return x ? x->pOwner : nullptr;
}

// ---- fixed stats ----

i32 StatsGetUnitMaxHitPoints(Unit* unit) { return StatsGetUnitStat(unit, STATS_MAXHP, 0); }
i32 StatsGetUnitMaxMana(Unit* unit) { return StatsGetUnitStat(unit, STATS_MAXMANA, 0); }
i32 StatsGetUnitMaxStamina(Unit* unit) { return StatsGetUnitStat(unit, STATS_MAXSTAMINA, 0); }
// A unit without an own maximum durability reports 0, whatever bonuses its total contains.
i32 StatsGetUnitMaxDurability(Unit* unit) {
  return StatsGetUnitBaseStat(unit, STATS_MAXDURABILITY, 0) != 0 ? StatsGetUnitStat(unit, STATS_MAXDURABILITY, 0) : 0;
}
i32 StatsGetUnitStat22Or24(Unit* unit, i32 alternate) { return StatsGetUnitStat(unit, alternate ? 24 : 22, 0); }
i32 StatsGetUnitStat21Or23(Unit* unit, i32 alternate) { return StatsGetUnitStat(unit, alternate ? 23 : 21, 0); }
i32 StatsGetUnitStat160(Unit* unit) { return StatsGetUnitStat(unit, 160, 0); }
i32 StatsGetUnitStat159(Unit* unit) { return StatsGetUnitStat(unit, 159, 0); }
i32 StatsGetUnitStat31(Unit* unit) { return StatsGetUnitStat(unit, 31, 0); }

// ---- sweeps ----
// Each sweep reads the next sibling before it frees a child, and starts over
// after a remove callback, which may have changed the chain.

void StatsUpdateUnitStates(Unit* unit) {
  StatListEx* x = Ex(UnitList(unit));
  if (!x || !(x->dwFlags & STATLIST_TIMED)) return;
restart:
  for (StatList* c = x->ptFirstActive; c;) {
    StatList* next = c->ptNext;
    if (c->dwFlags & STATLIST_REMOVE_PENDING) {
      if (c->dwStateNo != 0) UnitSetState(unit, c->dwStateNo, 0);
      if (!IsUnitList(c)) {
        if (SweepFree(c)) goto restart;
      }
    }
    c = next;
  }
  x->dwFlags &= ~STATLIST_TIMED;
}

// Ends timed children in one of two ways. A nonzero frame is compared with the stored frame; with
// frame 0 every call counts down by one, so a list set to 3 ends on the third call.
void StatsUpdateTimedLists(Unit* unit, i32 frame) {
  StatListEx* x = Ex(UnitList(unit));
  if (!x) return;
  // The countdown is a pass of its own, so that a restart of the loop below cannot take a second
  // step off the same list.
  if (frame == 0)
    for (StatList* c = x->ptFirstActive; c; c = c->ptNext)
      if (c->dwFlags & STATLIST_TIMED) c->dwExpireFrame = Sub(c->dwExpireFrame, 1);
restart:
  for (StatList* c = x->ptFirstActive; c;) {
    StatList* next = c->ptNext;
    bool ended = (c->dwFlags & STATLIST_TIMED) && (frame != 0 ? c->dwExpireFrame <= frame : c->dwExpireFrame <= 0);
    if (ended && !IsUnitList(c) && SweepFree(c)) goto restart;
    c = next;
  }
}

void StatsRemoveListsOnDeath(Unit* unit) {
  StatListEx* x = Ex(UnitList(unit));
  if (!x) return;
restart:
  for (StatList* c = x->ptFirstActive; c;) {
    StatList* next = c->ptNext;
    // Survivors are unit lists, lists owned by items, lists with any bit of 0x181, and those whose
    // state stays on after death.
    bool dies = !IsUnitList(c) && c->dwOwnerType != UNIT_ITEM && !(c->dwFlags & 0x181) &&
                !StatesStaysOnDeath(unit, c->dwStateNo);
    if (dies && SweepFree(c)) goto restart;
    c = next;
  }
}

// Lowers stamina, mana and hit points to their maximum and never raises them. The excess comes off
// the own value: a total of 120 with a maximum of 100 adds -20.
void StatsClampVitals(Unit* unit) {
  static constexpr i32 kPairs[3][2] = {{STATS_STAMINA, STATS_MAXSTAMINA}, {STATS_MANA, STATS_MAXMANA},
                                       {STATS_HITPOINTS, STATS_MAXHP}};
  StatList* l = UnitList(unit);
  if (!l) return;
  for (const auto& p : kPairs) {
    i32 v = StatsGetUnitStat(unit, p[0], 0), m = StatsGetUnitStat(unit, p[1], 0);
    if (v > m) StatsListAddStat(l, p[0], Sub(m, v), 0);
  }
}

// Time passes without any write, so totals built from ops 6 and 7 do not refresh themselves. The
// stats to refresh come from the other unit's totals, and the results are stored in this unit's
// totals without going further up.
void StatsRefreshTimeOfDayStats(Unit* unit, Unit* other) {
  if (!unit || (unit->eType != UNIT_PLAYER && unit->eType != UNIT_MONSTER)) return;
  StatListEx* mine = Ex(UnitList(unit));
  StatListEx* theirs = Ex(UnitList(other));
  if (!mine || !theirs) return;
  std::vector<StatEntry> totals = Given(theirs);
  for (const StatEntry& e : totals) {
    const ItemStatCostRecord* row = Row(e.wStatId);
    if (!row || (row->nOp != 6 && row->nOp != 7)) continue;
    for (i16 t : row->nOpStat) {
      const ItemStatCostRecord* tr = Row(t);
      if (t < 0 || !tr) break;
      u32 key = StatKey(t, 0);
      TotalsSet(mine, key, CalcStatValue(mine, key, e.wStatId), tr, unit);
    }
  }
}

// Reports the own value of each recorded stat, 0 for one that has since been removed. The set is
// left as it is, so the caller clears it with StatsClearModifiedStats.
void StatsReportModifiedStats(Unit* unit, void* context, StatReportFunction pfnChangeFunction) {
  StatListEx* x = Ex(UnitList(unit));
  if (!x || !context || !pfnChangeFunction) return;
  std::vector<u32> keys(x->tModifiedStats.pKeys, x->tModifiedStats.pKeys + x->tModifiedStats.nCount);
  for (u32 k : keys) pfnChangeFunction(unit, static_cast<i32>(k >> 16), Value(x->Stats, k), context);
}

// Meant to complement the report of modified stats: a stat already in the set is skipped so that
// it is not sent twice, and one without an own entry is not reported.
void StatsReportSavedStat(Unit* unit, void* context, i32 stat, StatReportFunction pfnChangeFunction) {
  StatListEx* x = Ex(UnitList(unit));
  if (!x || !pfnChangeFunction) return;
  u32 key = StatKey(stat, 0);
  if (HasModified(x, key)) return;
  i32 i = Find(x->Stats, key);
  if (i >= 0) pfnChangeFunction(unit, stat, x->Stats.pStat[i].nValue, context);
}

void StatsClearModifiedStats(Unit* unit) {
  StatListEx* x = Ex(UnitList(unit));
  if (!x) return;
  if (x->tModifiedStats.pKeys) MEM_POOL_FREE(x->pMemPool, x->tModifiedStats.pKeys);
  x->tModifiedStats = {};
}

void StatsFreeChangeList(Unit* unit) { StatsClearModifiedStats(unit); }

void StatsClearChanged(Unit* unit) {
  if (StatList* l = UnitList(unit)) l->dwFlags &= ~STATLIST_OVERLAY_CHANGED;
}

// Like StatsReportModifiedStats, but hands the callback the passedOn unit in place of the list's
// own and adds the layer. Working on a copy of the keys lets the callback write stats.
void StatsForEachChanged(Unit* unit, Unit* passedOn, StatsChangedCallback callback) {
  StatListEx* x = Ex(UnitList(unit));
  if (!x || !callback) return;
  std::vector<u32> keys(x->tModifiedStats.pKeys, x->tModifiedStats.pKeys + x->tModifiedStats.nCount);
  for (u32 k : keys) callback(passedOn, static_cast<i32>(k >> 16), Value(x->Stats, k), static_cast<i32>(k & 0xFFFF));
}

// Returns the live array, not a copy: recording another key or clearing the set may invalidate it.
// n must not be null, and an empty set gives a null pointer.
const u32* StatsGetModifiedStats(Unit* unit, i32* n) {
  StatListEx* x = Ex(UnitList(unit));
  *n = x ? x->tModifiedStats.nCount : 0;
  return x && x->tModifiedStats.nCount ? x->tModifiedStats.pKeys : nullptr;
}

// Unpacks two limits and a time from s and blends between them by the distance of t. Bits 0-1 hold
// the period, bits 2-11 the low value and bits 12-21 the high value, both stored with 256 added.
// For period 1, low 0 and high 100, t = 90 gives 100, t = 180 gives 50 and t = 270 gives 0.
i32 StatsGetTimeOfDayValue(i32 s, i32 t) {
  const u32 u = static_cast<u32>(s);
  const i32 period = static_cast<i32>(u & 3);
  const i32 low = static_cast<i32>((u >> 2) & 0x3FF) - 256;
  const i32 high = static_cast<i32>((u >> 12) & 0x3FF) - 256;
  i32 d = t - 90 * period;
  if (d < 0) d = -d;
  // Rounds the distance to the nearest multiple of 15, so the result moves in steps: 97 becomes 90
  // and 98 becomes 105.
  d = (d + 7) / 15 * 15;
  if (d < 0) d = 0;
  // Beyond 180 the distance shrinks again as the circle closes, so 300 counts as 60.
  if (d >= 359)
    d = 1;
  else if (d > 180)
    d = 360 - d;
  return high - (high - low) * d / 180;
}

u32* StatsListGetStateBits(StatList* list) {
  StatListEx* x = Ex(list);
  return x ? x->pdwStateBits : nullptr;
}

u32* StatsListGetStateUpdateBits(StatList* list) {
  StatListEx* x = Ex(list);
  // The update words follow directly after the current ones, so the block count must be the same
  // as when the list was allocated.
  return x ? x->pdwStateBits + StatesGetBlockCount() : nullptr;
}
