// The line engine of every item description: a unit's stat entries become
// display lines in the data's description order, by the description columns
// of their stats, and the property blocks built from it (an item's
// properties, set bonuses, a socketable's socket groups). Output buffers are
// sized in characters, terminator included, and cut there.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;
struct StatList;
struct ItemStatCostRecord;
struct GemsRecord;

// One of the seven minimum/maximum pairs folded into one line.
struct ItemDescRangePair {
  i32 first;
  i32 second;
  i32 third;
  i32 fourth;
  i32 shown;
  i32 written;
};
struct ItemDescRangePairs {
  ItemDescRangePair pair[7];
};

// Appends the lines of the unit's list of (state, flags) merged with its
// second state's list and, for an item, its socketed items' lists. Line mode
// 1 ends each line with the line end; 0 joins them as a list.
void ItemDescAppendStatLines(Unit* unit, char16_t* out, u32 size, u32 typeBonus, i32 state, i32 secondState, u32 flags,
                             u32 lineMode);
// The text of one entry into line (128 characters); false when it has none.
bool ItemDescBuildStatLine(Unit* unit, StatList* merged, i32 stat, i32 layer, i32 value, char16_t* line);
i32 ItemDescConvertStatValue(Unit* unit, i32 stat, const ItemStatCostRecord* row, i32 raw);
// Whether the stat's description group shows as one line; *showing says
// whether this stat is the member that writes it.
bool ItemDescCheckStatGroup(Unit* unit, StatList* merged, i32 stat, i32 value, const ItemStatCostRecord* row,
                            bool* showing);
void ItemDescCollectRangePairs(Unit* unit, StatList* merged, ItemDescRangePairs* pairs);
// Whether a range pair takes the stat (its text, if any, appended to out).
bool ItemDescAppendRangeLine(ItemDescRangePairs* pairs, i32 stat, char16_t* out, u32 size);
void ItemDescAppendFixedStatLines(Unit* item, char16_t* out, u32 size);

// ---- property blocks ----
// The item's properties; with a prefix, the prefix stands before the
// block's top line.
void ItemDescAppendProperties(Unit* item, char16_t* out, u32 size, u32 lineMode, const char16_t* prefix);
void ItemDescAppendSetBonusLines(Unit* viewer, Unit* item, char16_t* out, u32 size);
void ItemDescAppendFullSetBonusLines(Unit* viewer, Unit* item, char16_t* out, u32 size);
void ItemDescAppendModGroupJoined(Unit* item, const GemsRecord* gem, i32 group, char16_t* out, u32 size,
                                  const char16_t* title);
void ItemDescAppendModGroupLines(Unit* item, const GemsRecord* gem, i32 group, char16_t* out, u32 size,
                                 const char16_t* title);
// A socketable's four socket groups; empty (with a log line) for an item
// that is no socketable or lacks its rows.
void ItemDescBuildSocketableMods(Unit* item, char16_t* out, u32 size);
