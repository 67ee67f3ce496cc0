// Stats (every number a unit or item carries) and item properties. The stat
// loader derives the op relations both ways, so the rules walk from a changed
// stat to the stats computed from it without searching; the property
// modifier slot and its parameter rule serve every item table with
// properties.
#pragma once

#include <cstddef>

#include "Platform/PlatTypes.h"
#include "Tessel/KFile.h"

// itemstatcost holds at most this many rows.
inline constexpr i32 MAX_ITEMSTATCOST_ROWS = 511;
inline constexpr i32 NUM_STAT_OP_BASE = 64;
inline constexpr i32 NUM_STAT_OP_TARGETS = 16;
inline constexpr i32 NUM_PROPERTY_SLOTS = 7;
inline constexpr i32 DEFAULT_STAT_PARAM_LEVEL_BITS = 6;

// Flag bits of a stat; STAT_FLAG_OP_* are derived.
enum : u32 {
  STAT_FLAG_SEND_OTHER = 1u << 0,
  STAT_FLAG_SIGNED = 1u << 1,
  STAT_FLAG_DAMAGE_RELATED = 1u << 2,
  STAT_FLAG_ITEM_SPECIFIC = 1u << 3,
  STAT_FLAG_DIRECT = 1u << 4,
  STAT_FLAG_OP_FEEDS = 1u << 5,    // feeds one of the three below
  STAT_FLAG_OP_STAT7 = 1u << 6,
  STAT_FLAG_OP_STAT9 = 1u << 7,
  STAT_FLAG_OP_STAT11 = 1u << 8,
  STAT_FLAG_DERIVED = STAT_FLAG_OP_FEEDS | STAT_FLAG_OP_STAT7 | STAT_FLAG_OP_STAT9 | STAT_FLAG_OP_STAT11,
  STAT_FLAG_UPDATE_ANIM_RATE = 1u << 9,
  STAT_FLAG_FMIN = 1u << 10,
  STAT_FLAG_FCALLBACK = 1u << 11,
  STAT_FLAG_SAVED = 1u << 12,
  STAT_FLAG_CSV_SIGNED = 1u << 13,
};

// One stat S that names this stat among its op stats.
struct StatOpTarget {
  i16 nOpBase;  // S's op base
  i16 nStat;    // S
  u8 nOp;       // S's op; 0 marks a free slot
  u8 nOpParam;
};
static_assert(sizeof(StatOpTarget) == 6);

// itemstatcost, 324 bytes a record; the row is the stat number.
struct ItemStatCostRecord {
  u16 wStat;
  u8 reserved2[2];
  u32 dwFlags;  // STAT_FLAG_*
  u8 nSendBits;
  u8 nSendParamBits;
  u8 nCsvBits;
  u8 nCsvParam;
  i32 nDivide;
  i32 nMultiply;
  i32 nAdd;
  u8 nValShift;
  u8 nSaveBits;
  u8 nSaveBits109;
  u8 reserved27;
  i32 nSaveAdd;
  i32 nSaveAdd109;
  i32 nSaveParamBits;
  u8 reserved40[4];
  i32 nMinAccr;
  u8 nEncode;
  u8 reserved49;
  i16 nMaxStat;
  i16 nDescPriority;
  u8 nDescFunc;
  u8 nDescVal;
  u16 wDescStrPos;
  u16 wDescStrNeg;
  u16 wDescStr2;
  i16 nDgrp;
  u8 nDgrpFunc;
  u8 nDgrpVal;
  u16 wDgrpStrPos;
  u16 wDgrpStrNeg;
  u16 wDgrpStr2;
  i16 nItemEvent[2];
  i16 nItemEventFunc[2];
  u8 nKeepZero;
  u8 nOpMember;  // derived: in an op relation as base, or with a valid op and an op stat
  u8 nOpTarget;  // derived: holds at least one op target slot
  u8 nBaseOp45;  // derived: op 4 or 5 with a stat as op base
  u8 nOp;        // 1-13, anything else 0 after loading
  u8 nOpParam;
  i16 nOpBase;
  i16 nOpStat[3];
  i16 anOpBaseList[NUM_STAT_OP_BASE];        // derived: stats with this op base, -1 free
  StatOpTarget aOpTargets[NUM_STAT_OP_TARGETS];  // derived
  u8 reserved318[2];
  i32 nStuff;  // row 0: the level bits of a stat parameter
};
static_assert(sizeof(ItemStatCostRecord) == 324);
static_assert(offsetof(ItemStatCostRecord, dwFlags) == 4 && offsetof(ItemStatCostRecord, nDivide) == 12 &&
              offsetof(ItemStatCostRecord, nValShift) == 24 && offsetof(ItemStatCostRecord, nSaveAdd) == 28 &&
              offsetof(ItemStatCostRecord, nSaveParamBits) == 36 && offsetof(ItemStatCostRecord, nMinAccr) == 44 &&
              offsetof(ItemStatCostRecord, nEncode) == 48 && offsetof(ItemStatCostRecord, nMaxStat) == 50 &&
              offsetof(ItemStatCostRecord, nDescPriority) == 52 && offsetof(ItemStatCostRecord, wDescStrPos) == 56 &&
              offsetof(ItemStatCostRecord, nDgrp) == 62 && offsetof(ItemStatCostRecord, wDgrpStrPos) == 66 &&
              offsetof(ItemStatCostRecord, nItemEvent) == 72 && offsetof(ItemStatCostRecord, nItemEventFunc) == 76 &&
              offsetof(ItemStatCostRecord, nKeepZero) == 80 && offsetof(ItemStatCostRecord, nOp) == 84 &&
              offsetof(ItemStatCostRecord, nOpBase) == 86 && offsetof(ItemStatCostRecord, nOpStat) == 88 &&
              offsetof(ItemStatCostRecord, anOpBaseList) == 94 && offsetof(ItemStatCostRecord, aOpTargets) == 222 &&
              offsetof(ItemStatCostRecord, nStuff) == 320);

// properties, 46 bytes a record; the row is the property index.
struct PropertiesRecord {
  u16 wCode;
  u8 nSet[NUM_PROPERTY_SLOTS];
  u8 reserved9;
  i16 nVal[NUM_PROPERTY_SLOTS];
  u8 nFunc[NUM_PROPERTY_SLOTS];  // handler function of the rules that applies the slot
  u8 reserved31;
  i16 nStat[NUM_PROPERTY_SLOTS];  // stat, -1 none
};
static_assert(sizeof(PropertiesRecord) == 46);
static_assert(offsetof(PropertiesRecord, nSet) == 2 && offsetof(PropertiesRecord, nVal) == 10 &&
              offsetof(PropertiesRecord, nFunc) == 24 && offsetof(PropertiesRecord, nStat) == 32);

// The unit in which item tables list properties.
struct PropertyModifier {
  i32 nProperty;  // property index, -1 none
  i32 nParam;     // the parameter rule's value
  i32 nMin;
  i32 nMax;
};
static_assert(sizeof(PropertyModifier) == 16);

// A {stat, descpriority} pair of the description-priority sort.
struct StatDescPriority {
  u16 wStat;
  i16 nPriority;
};

void DataTablesLoadItemStatCost(HKARCHIVE archive);
void DataTablesFreeItemStatCost();
void DataTablesLoadProperties(HKARCHIVE archive);
void DataTablesFreeProperties();
// The column callback of a property modifier's parameter: an empty cell 0, a
// number its value (a leading "-" negates, reading stops at a non-digit),
// else the first hit of the skill, monster type and state names; none 0.
i32 DataTablesParsePropertyParam(const char* text, void* record, u32 offset, u32 sizeOrBit, i32 row, i32 column);
// -1, 0 or 1 by descpriority as signed 16-bit numbers.
int ItemStatCostCompareDescPriority(const StatDescPriority* a, const StatDescPriority* b);
// The stat's record, null outside the table.
ItemStatCostRecord* DataTablesGetItemStatCostRecord(i32 stat);

// Derives the op relations, the parameter level bits and the
// description-priority list of the loaded stats; false with the reason when
// the table has too many rows.
bool DataTablesBuildItemStatCost(char* why, u32 whySize);
// The stats that have a description, in description order: descpriority
// ascending as signed 16-bit numbers, ties in row order; *count their number.
const u16* ItemStatCostDescOrder(i32* count);
