// Unit states (curses, auras, shape-shifts ...): one bit a state in the
// unit's own stat list, with a second array of the bits changed since the
// server last told its clients, and the group questions answered through the
// states table's per-flag bit arrays.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;

// The disguise flag of a unit's second flag word.
inline constexpr u32 UNIT_FLAGEX_DISGUISED = 0x8;
inline constexpr i32 STATE_GROUP_COUNT = 40;
inline constexpr i32 STATE_GROUP_PGSV = 4;
inline constexpr i32 STATE_GROUP_PLRSTAYDEATH = 13;
inline constexpr i32 STATE_GROUP_MONSTAYDEATH = 14;
inline constexpr i32 STATE_GROUP_BOSSSTAYDEATH = 15;
inline constexpr i32 STATE_GROUP_DISGUISE = 16;

// The number of states, and of 32-bit words in one state bit array.
i32 StatesGetNumStates();
i32 StatesGetBlockCount();
// The states table's bit array of flag g, null outside 0..39 or unloaded.
const u32* StatesGetGroup(i32 g);

// Ids outside the states table are ignored by the setters and answer 0.
void UnitSetState(Unit* unit, i32 state, i32 set);
void StatsSetStateBit(Unit* unit, i32 state, i32 set);
i32 UnitHasState(Unit* unit, i32 state);
i32 StatsTestStateBit(Unit* unit, i32 state);
u32* UnitGetStateBits(Unit* unit);
u32* StatsGetUnitStateBits(Unit* unit);
u32* StatsGetUnitStateChangeBits(Unit* unit);
// A null unit is fatal.
u32* UnitGetStateUpdateBits(Unit* unit);
void UnitSetStateUpdateBit(Unit* unit, i32 state, i32 set);
i32 UnitTestStateUpdateBit(Unit* unit, i32 state);
void UnitClearStateUpdateBits(Unit* unit);
void StatesClearChanged(Unit* unit);  // the same
// Takes every state of the data tables' curse list off the unit, with the
// stat list that carries it.
void StatesRemoveListed(Unit* unit);
i32 UnitHasStateUpdateBits(Unit* unit);
i32 UnitIsDisguised(Unit* unit);

i32 StatsUnitHasStateFlag(Unit* unit, i32 g);
i32 StatsUnitHasStateInGroup(Unit* unit, const u32* group);
void UnitClearStateGroup(Unit* unit, const u32* group);
void UnitClearPgsvStates(Unit* unit);
void UnitClearStatesOnDeath(Unit* unit, i32 boss);
i32 StatesStaysOnDeath(Unit* unit, i32 state);

i32 StatsUnitHasAuraState(Unit* unit);
i32 StatsUnitHasHideState(Unit* unit);
i32 StatsUnitHasPgsvState(Unit* unit);
i32 StatsUnitHasActiveState(Unit* unit);
i32 StatsUnitHasRemhitState(Unit* unit);
i32 StatsUnitHasDamblueState(Unit* unit);
i32 StatsUnitHasDamredState(Unit* unit);
i32 StatsUnitHasAttblueState(Unit* unit);
i32 StatsUnitHasAttredState(Unit* unit);
i32 StatsUnitHasRestrictState(Unit* unit);
i32 StatsUnitHasBlueState(Unit* unit);
i32 StatsUnitHasArmblueState(Unit* unit);
i32 StatsUnitHasRfblueState(Unit* unit);
i32 StatsUnitHasRcblueState(Unit* unit);
i32 StatsUnitHasRlblueState(Unit* unit);
i32 StatsUnitHasRpblueState(Unit* unit);
i32 StatsUnitHasArmredState(Unit* unit);
i32 StatsUnitHasRfredState(Unit* unit);
i32 StatsUnitHasRcredState(Unit* unit);
i32 StatsUnitHasRlredState(Unit* unit);
i32 StatsUnitHasRpredState(Unit* unit);
i32 StatsUnitHasExpState(Unit* unit);
i32 StatsUnitHasShatterState(Unit* unit);
i32 StatsUnitHasLifeState(Unit* unit);
i32 StatsUnitHasUdeadState(Unit* unit);
i32 StatsUnitHasGreenState(Unit* unit);

i32 StatesIsAura(i32 state);
i32 StatesIsHide(i32 state);
i32 StatesIsPgsv(i32 state);
i32 StatesIsCurse(i32 state);
i32 StatesIsCurable(i32 state);
i32 StatesIsExp(i32 state);
i32 StatesIsShatter(i32 state);
