/*
 * Keeps the states of a unit as bit arrays held by its stat list: one array says which states are
 * on, a second one which have changed since it was last cleared. Setters write the first array and
 * record real changes in the second, then mark the unit as changed. Group queries compare the
 * state words with masks from the data tables, so one pass over the words answers for a whole set
 * of states. A unit without a stat list has no arrays, and the queries then answer 0 or null.
 */
#include "VqCommon/Stats/UnitState.h"

#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/States.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"

namespace {

// Guards the word index: a state past the table's count could select a word beyond the arrays.
bool Valid(i32 state) { return state >= 0 && state < sgtDataTables.nNumStates; }

// Null for a null unit, and passes on whatever the list accessor returns, so callers test this one
// result instead of unit and list apart.
u32* Current(Unit* unit) { return unit ? StatsListGetStateBits(unit->pStatList) : nullptr; }
u32* Update(Unit* unit) { return unit ? StatsListGetStateUpdateBits(unit->pStatList) : nullptr; }

// Asks the tables about a state, with no unit involved. State 37 is bit 5 of word 1, as 37 >> 5 is
// 1 and 37 & 31 is 5. An unknown group or state gives 0.
i32 GroupBit(i32 g, i32 state) {
  const u32* group = StatesGetGroup(g);
  if (!group || !Valid(state)) return 0;
  return (group[state >> 5] >> (state & 31)) & 1u;
}

i32 InGroup(Unit* unit, i32 g) { return StatsUnitHasStateInGroup(unit, StatesGetGroup(g)); }

}  // namespace

i32 StatesGetNumStates() { return sgtDataTables.nNumStates; }
// Rounds up to whole words: 32 states need (32 + 31) / 32 = 1 word, 33 states need 2.
i32 StatesGetBlockCount() { return (sgtDataTables.nNumStates + 31) / 32; }

const u32* StatesGetGroup(i32 g) {
  if (g < 0 || g >= STATE_GROUP_COUNT) return nullptr;
  return sgtDataTables.pStatesWithFlag[g];
}

// Marks the unit as changed even if the bit already had the wanted value. StatsSetStateBit does
// the same write without that mark.
void UnitSetState(Unit* unit, i32 state, i32 set) {
  if (!Valid(state)) return;
  StatsSetStateBit(unit, state, set);
  UnitMarkChanged(unit);
}

void StatsSetStateBit(Unit* unit, i32 state, i32 set) {
  u32* cur = Current(unit);
  if (!cur || !Valid(state)) return;
  u32* upd = Update(unit);
  const i32 w = state >> 5;
  const u32 m = 1u << (state & 31);
  // Read before the write below, as it is the only way to tell a real change from a repeated set.
  const u32 old = cur[w] & m;
  if (set)
    cur[w] |= m;
  else
    cur[w] &= ~m;
  // Repeats leave no trace in the update bits. Setting a state and then clearing it does leave its
  // update bit on, though the state is back where it began.
  if ((old != 0) == (set != 0)) return;
  upd[w] |= m;
  // The flag on the unit sums up all disguise states. Clearing one drops it only if no other state
  // of the group is left, and that check works because this state's own bit was cleared above.
  if (!DataTablesStateHasFlag(state, STATE_FLAG_DISGUISE)) return;
  if (set)
    unit->dwFlagsEx |= UNIT_FLAGEX_DISGUISED;
  else if (!InGroup(unit, STATE_GROUP_DISGUISE))
    unit->dwFlagsEx &= ~UNIT_FLAGEX_DISGUISED;
}

i32 UnitHasState(Unit* unit, i32 state) {
  // Other unit types answer 0 here even if their bit is set. StatsTestStateBit has no such filter.
  if (!unit || (unit->eType != UNIT_PLAYER && unit->eType != UNIT_MONSTER && unit->eType != UNIT_MISSILE)) return 0;
  return StatsTestStateBit(unit, state) ? 1 : 0;
}

i32 StatsTestStateBit(Unit* unit, i32 state) {
  u32* cur = Current(unit);
  if (!cur || !Valid(state)) return 0;
  // Returns the masked bit, not 1: state 5 gives 32, and state 31 gives a negative number. Compare
  // with zero only; UnitHasState turns it into 0 or 1.
  return static_cast<i32>(cur[state >> 5] & (1u << (state & 31)));
}

u32* UnitGetStateBits(Unit* unit) { return Current(unit); }
u32* StatsGetUnitStateBits(Unit* unit) { return Current(unit); }
u32* StatsGetUnitStateChangeBits(Unit* unit) { return Update(unit); }

u32* UnitGetStateUpdateBits(Unit* unit) {
  // Halts on a null unit, unlike the accessors above, which return null for it. A unit without
  // state words still gets null back.
  if (!unit) ERROR_HALT(__LINE__);
  return Update(unit);
}

// Changes only the update bit and leaves the state itself alone, so a state can be flagged as
// changed without switching it.
void UnitSetStateUpdateBit(Unit* unit, i32 state, i32 set) {
  u32* upd = Update(unit);
  if (!upd || !Valid(state)) return;
  if (set)
    upd[state >> 5] |= 1u << (state & 31);
  else
    upd[state >> 5] &= ~(1u << (state & 31));
  UnitMarkChanged(unit);
}

i32 UnitTestStateUpdateBit(Unit* unit, i32 state) {
  u32* upd = Update(unit);
  if (!upd || !Valid(state)) return 0;
  return (upd[state >> 5] >> (state & 31)) & 1u;
}

void UnitClearStateUpdateBits(Unit* unit) {
  u32* upd = Update(unit);
  if (!upd) return;
  for (i32 w = 0; w < StatesGetBlockCount(); ++w) upd[w] = 0;
}

void StatesClearChanged(Unit* unit) { UnitClearStateUpdateBits(unit); }

// Goes through the listed states that are on. UnitHasState filters by unit type, so units other
// than players, monsters and missiles are left as they are.
void StatesRemoveListed(Unit* unit) {
  if (!unit) return;
  const u16* list = sgtDataTables.pCurseStates;
  for (i32 i = 0; list && i < sgtDataTables.nNumCurseStates; ++i) {
    const i32 state = list[i];
    if (!UnitHasState(unit, state)) continue;
    // Detach first, then free, so the unit does not keep a link to freed memory.
    if (StatList* l = StatsGetListWithState(unit, state)) {
      StatsRemoveListFromUnit(unit, l);
      StatsFreeNonUnitList(l);
    }
    // Runs with or without a list, since a state may be on with no stat list behind it.
    UnitSetState(unit, state, 0);
  }
}

i32 UnitHasStateUpdateBits(Unit* unit) {
  u32* upd = Update(unit);
  if (!upd) return 0;
  for (i32 w = 0; w < StatesGetBlockCount(); ++w)
    if (upd[w]) return 1;
  return 0;
}

i32 UnitIsDisguised(Unit* unit) { return unit && (unit->dwFlagsEx & UNIT_FLAGEX_DISGUISED) ? 1 : 0; }

i32 StatsUnitHasStateFlag(Unit* unit, i32 g) {
  // The unsigned cast turns a negative group into a huge number, so one comparison rejects both
  // ends of the range.
  if (!unit || static_cast<u32>(g) >= static_cast<u32>(STATE_GROUP_COUNT)) return 0;
  return InGroup(unit, g);
}

// One shared bit is enough. The mask must have StatesGetBlockCount() words, as the loop reads that
// many from it.
i32 StatsUnitHasStateInGroup(Unit* unit, const u32* group) {
  u32* cur = Current(unit);
  if (!cur || !group) return 0;
  for (i32 w = 0; w < StatesGetBlockCount(); ++w)
    if (cur[w] & group[w]) return 1;
  return 0;
}

void UnitClearStateGroup(Unit* unit, const u32* group) {
  u32* cur = Current(unit);
  if (cur && group) {
    u32* upd = Update(unit);
    for (i32 w = 0; w < StatesGetBlockCount(); ++w) {
      // Must come before the clear, which wipes the bits it records. With states 0110 and group
      // 0011, the update bits gain 0010 and the states become 0100.
      upd[w] |= cur[w] & group[w];
      cur[w] &= ~group[w];
    }
  }
  UnitMarkChanged(unit);
}

void UnitClearPgsvStates(Unit* unit) { UnitClearStateGroup(unit, StatesGetGroup(STATE_GROUP_PGSV)); }

void UnitClearStatesOnDeath(Unit* unit, i32 boss) {
  u32* cur = Current(unit);
  // The boss argument wins over the unit type. Without it, players use their own group and every
  // other type the monster one.
  i32 g = boss ? STATE_GROUP_BOSSSTAYDEATH
               : (unit && unit->eType == UNIT_PLAYER ? STATE_GROUP_PLRSTAYDEATH : STATE_GROUP_MONSTAYDEATH);
  const u32* keep = StatesGetGroup(g);
  if (cur && keep) {
    u32* upd = Update(unit);
    for (i32 w = 0; w < StatesGetBlockCount(); ++w) {
      // The group lists what survives, so the mask is inverted here: only states that are on and
      // not kept count as changed.
      upd[w] |= cur[w] & ~keep[w];
      cur[w] &= keep[w];
    }
  }
  UnitMarkChanged(unit);
}

i32 StatesStaysOnDeath(Unit* unit, i32 state) {
  // Only monsters use the monster group; a null unit or another type falls to the player group.
  // The boss group is not consulted.
  return GroupBit(unit && unit->eType == UNIT_MONSTER ? STATE_GROUP_MONSTAYDEATH : STATE_GROUP_PLRSTAYDEATH, state);
}

// From here on, each query passes a fixed group index and gives 1 if the unit has at least one
// state of that group, 0 for a null unit or one without state words.
i32 StatsUnitHasAuraState(Unit* unit) { return InGroup(unit, 1); }
i32 StatsUnitHasHideState(Unit* unit) { return InGroup(unit, 2); }
i32 StatsUnitHasPgsvState(Unit* unit) { return InGroup(unit, 4); }
i32 StatsUnitHasActiveState(Unit* unit) { return InGroup(unit, 5); }
i32 StatsUnitHasRemhitState(Unit* unit) { return InGroup(unit, 6); }
i32 StatsUnitHasDamblueState(Unit* unit) { return InGroup(unit, 7); }
i32 StatsUnitHasDamredState(Unit* unit) { return InGroup(unit, 8); }
i32 StatsUnitHasAttblueState(Unit* unit) { return InGroup(unit, 9); }
i32 StatsUnitHasAttredState(Unit* unit) { return InGroup(unit, 10); }
i32 StatsUnitHasRestrictState(Unit* unit) { return InGroup(unit, 17); }
i32 StatsUnitHasBlueState(Unit* unit) { return InGroup(unit, 18); }
i32 StatsUnitHasArmblueState(Unit* unit) { return InGroup(unit, 19); }
i32 StatsUnitHasRfblueState(Unit* unit) { return InGroup(unit, 20); }
i32 StatsUnitHasRcblueState(Unit* unit) { return InGroup(unit, 21); }
i32 StatsUnitHasRlblueState(Unit* unit) { return InGroup(unit, 22); }
i32 StatsUnitHasRpblueState(Unit* unit) { return InGroup(unit, 23); }
i32 StatsUnitHasArmredState(Unit* unit) { return InGroup(unit, 25); }
i32 StatsUnitHasRfredState(Unit* unit) { return InGroup(unit, 26); }
i32 StatsUnitHasRcredState(Unit* unit) { return InGroup(unit, 27); }
i32 StatsUnitHasRlredState(Unit* unit) { return InGroup(unit, 28); }
i32 StatsUnitHasRpredState(Unit* unit) { return InGroup(unit, 29); }
i32 StatsUnitHasExpState(Unit* unit) { return InGroup(unit, 30); }
i32 StatsUnitHasShatterState(Unit* unit) { return InGroup(unit, 31); }
i32 StatsUnitHasLifeState(Unit* unit) { return InGroup(unit, 32); }
i32 StatsUnitHasUdeadState(Unit* unit) { return InGroup(unit, 33); }
i32 StatsUnitHasGreenState(Unit* unit) { return InGroup(unit, 34); }

// These ask whether the state itself belongs to a group, whatever any unit has switched on.
i32 StatesIsAura(i32 state) { return GroupBit(1, state); }
i32 StatesIsHide(i32 state) { return GroupBit(2, state); }
i32 StatesIsPgsv(i32 state) { return GroupBit(4, state); }
// Reads the mask of group 11, while StatesRemoveListed walks the id list pCurseStates. They are
// separate table fields, so a change to one does not reach the other.
i32 StatesIsCurse(i32 state) { return GroupBit(11, state); }
i32 StatesIsCurable(i32 state) { return GroupBit(12, state); }
i32 StatesIsExp(i32 state) { return GroupBit(30, state); }
i32 StatesIsShatter(i32 state) { return GroupBit(31, state); }
