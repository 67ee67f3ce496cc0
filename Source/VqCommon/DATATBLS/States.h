// States a unit can carry (curses, auras, transformations, disguises ...):
// the records, the 40 state flags, and per-flag bit arrays and lists of
// states built after every load.
#pragma once

#include <cstddef>

#include "Platform/PlatTypes.h"
#include "Tessel/KFile.h"

// states holds fewer rows than this.
inline constexpr i32 MAX_STATES = 256;

// State flags: flag n is bit n % 8 of byte n / 8 of the flag bytes.
enum StateFlag : i32 {
  STATE_FLAG_NOSEND = 0,
  STATE_FLAG_AURA = 1,
  STATE_FLAG_HIDE = 2,
  STATE_FLAG_TRANSFORM = 3,
  STATE_FLAG_PGSV = 4,
  STATE_FLAG_ACTIVE = 5,
  STATE_FLAG_REMHIT = 6,
  STATE_FLAG_CURSE = 11,
  STATE_FLAG_DISGUISE = 16,
  STATE_FLAG_NOTONDEAD = 39,
};

// states, 60 bytes a record. Links hold a row, 0xFFFF (0xFF) none.
struct StatesRecord {
  u16 wState;        // its name's value: the state number
  u16 wOverlay[4];
  u16 wCastOverlay;
  u16 wRemOverlay;
  u16 wPgsvOverlay;
  u8 abFlags[8];     // flags 0-39
  u16 wStat;
  i16 nSetFunc;
  i16 nRemFunc;
  i16 nGroup;
  u8 nColorPri;
  u8 nColorShift;
  u8 nLightR;
  u8 nLightG;
  u8 nLightB;
  u8 reserved37;
  u16 wOnSound;
  u16 wOffSound;
  u16 wItemType;     // read signed: above 0 lists the state among the item-type states
  u8 nItemTrans;
  u8 nGfxType;
  i16 nGfxClass;
  u16 wCltEvent;
  i16 nCltEventFunc;
  i16 nCltActiveFunc;
  i16 nSrvActiveFunc;
  u16 wSkill;
  u16 wMissile;
};
static_assert(sizeof(StatesRecord) == 60);
static_assert(offsetof(StatesRecord, wCastOverlay) == 10 && offsetof(StatesRecord, wPgsvOverlay) == 14 &&
              offsetof(StatesRecord, abFlags) == 16 && offsetof(StatesRecord, wStat) == 24 &&
              offsetof(StatesRecord, nGroup) == 30 && offsetof(StatesRecord, nColorPri) == 32 &&
              offsetof(StatesRecord, wOnSound) == 38 && offsetof(StatesRecord, wItemType) == 42 &&
              offsetof(StatesRecord, nItemTrans) == 44 && offsetof(StatesRecord, nGfxClass) == 46 &&
              offsetof(StatesRecord, wCltEvent) == 48 && offsetof(StatesRecord, nSrvActiveFunc) == 54 &&
              offsetof(StatesRecord, wSkill) == 56 && offsetof(StatesRecord, wMissile) == 58);

// Creates the name index, loads states and builds the flag bits and lists;
// 256 states or more, or a state whose number is not its row, end the load.
void DataTablesLoadStates(HKARCHIVE archive);
// Frees the derived data, the records and the index; all become null.
void DataTablesFreeStates();
// Sets bit s of the array for every state s with the flag.
void DataTablesBuildStateFlagBits(u32* bits, i32 flag);
// A list (room for every state) of the states with the flag, in table order.
void DataTablesBuildStateFlagList(u16** list, i16* count, i32 flag);
// The same for states whose signed 16-bit field at the offset is above 0.
void DataTablesBuildStateFieldList(u16** list, i16* count, u32 offset);
// True when the state has the flag; false outside the table.
bool DataTablesStateHasFlag(i32 state, i32 flag);

// The checks and derived data of the loader on loaded states: false with the
// row and reason when they break a rule.
bool DataTablesBuildStates(char* why, u32 whySize, i32* badRow);
