// Stat lists: every number a unit carries, kept under (stat id, layer) keys.
// A unit owns one unit list whose totals hold its own values plus those of
// every active child list (items, timed effects, auras, states), with the
// derived stats of the op rules; reads are one binary search in the totals,
// writes carry their difference up through every unit list above.
#pragma once

#include "Platform/PlatTypes.h"

// Forward declarations are enough here because the prototypes only pass pointers. StatList stays
// opaque to code that includes just this header, so its state words, flags and links are reached
// through the accessors below, as UnitState.cpp does with StatsListGetStateBits.
struct PoolSystem;
struct Unit;
struct StatList;

// Each flag is a single bit, so flags combine with | and are tested with &. The underlying type is
// fixed to u32 because STATLIST_UNIT takes bit 31, which a signed 32-bit type could not hold as a
// positive value.
enum : u32 {
  STATLIST_KEEP = 0x1,  // kept from the caller; a child with it survives death
  // The meaning depends on the list that carries it, so check STATLIST_UNIT before reading this
  // bit as an expiry mark.
  STATLIST_TIMED = 0x2,  // child: expires; unit list: some child is remove-pending
  STATLIST_REMOVE_PENDING = 0x4,
  STATLIST_OVERLAY = 0x80,
  STATLIST_OVERLAY_CHANGED = 0x100,
  STATLIST_INACTIVE = 0x2000,
  STATLIST_OWNER_OPS = 0x20000000,
  STATLIST_DAMAGE_HELD = 0x40000000,
  STATLIST_UNIT = 0x80000000,
};

// Stat ids: rows of the item-stat-cost table.
inline constexpr i32 STATS_STRENGTH = 0;
// The order is strength, energy, dexterity, vitality. These values are table rows and also the
// upper half of every key, so a constant can't be renumbered without the table changing too.
inline constexpr i32 STATS_ENERGY = 1;
inline constexpr i32 STATS_DEXTERITY = 2;
inline constexpr i32 STATS_VITALITY = 3;
// The three vitals run as pairs, with the current value on the even id and its maximum one higher:
// 6 and 7, 8 and 9, 10 and 11. Ids 4 and 5 have no constant here, so the run of attributes does
// not continue into this one.
inline constexpr i32 STATS_HITPOINTS = 6;
inline constexpr i32 STATS_MAXHP = 7;
inline constexpr i32 STATS_MANA = 8;
inline constexpr i32 STATS_MAXMANA = 9;
inline constexpr i32 STATS_STAMINA = 10;
inline constexpr i32 STATS_MAXSTAMINA = 11;
inline constexpr i32 STATS_LEVEL = 12;
inline constexpr i32 STATS_EXPERIENCE = 13;
inline constexpr i32 STATS_GOLD = 14;
inline constexpr i32 STATS_GOLDBANK = 15;
inline constexpr i32 STATS_ARMOR_PERCENT = 16;
// Op recursion gives up past this depth (the tables accept op cycles).
inline constexpr i32 STATS_MAX_OP_DEPTH = 16;
// The ids resume here. STATS_MAX_OP_DEPTH just above is a recursion limit and not a row, though it
// shares the value 16 with STATS_ARMOR_PERCENT. This pair has the maximum first, 17 before 18,
// while the damage pairs 21 and 22, 23 and 24 put the minimum first.
inline constexpr i32 STATS_MAXDAMAGE_PERCENT = 17;
inline constexpr i32 STATS_MINDAMAGE_PERCENT = 18;
inline constexpr i32 STATS_TOHIT = 19;
inline constexpr i32 STATS_TOBLOCK = 20;
inline constexpr i32 STATS_MINDAMAGE = 21;
inline constexpr i32 STATS_MAXDAMAGE = 22;
inline constexpr i32 STATS_SECONDARY_MINDAMAGE = 23;
inline constexpr i32 STATS_SECONDARY_MAXDAMAGE = 24;
inline constexpr i32 STATS_DAMAGEPERCENT = 25;
inline constexpr i32 STATS_MANA_RATE = 26;
inline constexpr i32 STATS_MANA_BONUS = 27;
inline constexpr i32 STATS_STAMINA_RECOVERY = 28;
inline constexpr i32 STATS_EXPERIENCE_GAINED = 29;
inline constexpr i32 STATS_ARMORCLASS = 31;
inline constexpr i32 STATS_ARMOR_VS_MISSILE = 32;
inline constexpr i32 STATS_ARMOR_VS_MELEE = 33;
inline constexpr i32 STATS_DAMAGE_REDUCTION = 34;
inline constexpr i32 STATS_MAGIC_DAMAGE_REDUCTION = 35;
inline constexpr i32 STATS_DAMAGE_RESIST = 36;
// From here to 46 each resistance sits on an odd id with its cap on the next even one, such as 39
// and 40 for fire. STATS_DAMAGE_RESIST at 36 is outside this pattern, and 37 is not its cap.
inline constexpr i32 STATS_MAGIC_RESIST = 37;
inline constexpr i32 STATS_MAX_MAGIC_RESIST = 38;
inline constexpr i32 STATS_FIRE_RESIST = 39;
inline constexpr i32 STATS_MAX_FIRE_RESIST = 40;
inline constexpr i32 STATS_LIGHT_RESIST = 41;
inline constexpr i32 STATS_MAX_LIGHT_RESIST = 42;
inline constexpr i32 STATS_COLD_RESIST = 43;
inline constexpr i32 STATS_MAX_COLD_RESIST = 44;
inline constexpr i32 STATS_POISON_RESIST = 45;
inline constexpr i32 STATS_MAX_POISON_RESIST = 46;
// Elemental damage runs minimum, then maximum. Cold and poison add a length as a third id, 56 and
// 59, so the step between elements is two ids at first and three later, and a fixed stride over 48
// to 59 would read the wrong stats.
inline constexpr i32 STATS_FIRE_MINDAM = 48;
inline constexpr i32 STATS_FIRE_MAXDAM = 49;
inline constexpr i32 STATS_LIGHT_MINDAM = 50;
inline constexpr i32 STATS_LIGHT_MAXDAM = 51;
inline constexpr i32 STATS_MAGIC_MINDAM = 52;
inline constexpr i32 STATS_MAGIC_MAXDAM = 53;
inline constexpr i32 STATS_COLD_MINDAM = 54;
inline constexpr i32 STATS_COLD_MAXDAM = 55;
inline constexpr i32 STATS_COLD_LENGTH = 56;
inline constexpr i32 STATS_POISON_MINDAM = 57;
inline constexpr i32 STATS_POISONMAXDAM = 58;
inline constexpr i32 STATS_POISON_LENGTH = 59;
inline constexpr i32 STATS_LIFE_DRAIN_MIN = 60;
inline constexpr i32 STATS_LIFE_DRAIN_MAX = 61;
inline constexpr i32 STATS_MANA_DRAIN_MIN = 62;
inline constexpr i32 STATS_MANA_DRAIN_MAX = 63;
inline constexpr i32 STATS_STAMINA_DRAIN_MIN = 64;
inline constexpr i32 STATS_STAMINA_DRAIN_MAX = 65;
inline constexpr i32 STATS_STUN_LENGTH = 66;
inline constexpr i32 STATS_VELOCITY = 67;
inline constexpr i32 STATS_ATTACK_RATE = 68;
inline constexpr i32 STATS_OTHER_RATE = 69;
inline constexpr i32 STATS_QUANTITY = 70;
// Another pair of current value and maximum on neighbouring ids, like the vitals at 6 to 11.
inline constexpr i32 STATS_DURABILITY = 72;
inline constexpr i32 STATS_MAXDURABILITY = 73;
inline constexpr i32 STATS_HEAL_RATE = 74;
inline constexpr i32 STATS_CLASS_SKILLS = 83;
inline constexpr i32 STATS_EXPERIENCE_BONUS = 85;
inline constexpr i32 STATS_PRICE_REDUCTION = 87;
inline constexpr i32 STATS_LIGHT_RADIUS = 89;
inline constexpr i32 STATS_LIGHT_COLOUR = 90;
inline constexpr i32 STATS_LAST_BLOCK_FRAME = 95;
inline constexpr i32 STATS_ITEM_SKILL = 97;
// Poison length has several ids: 59 beside the poison damage, this one, and
// STATS_POISON_LENGTH_RESIST at 110. They are separate keys, so a write to one does not land in
// the entry of another.
inline constexpr i32 STATS_POISON_LENGTH_ALT = 101;
inline constexpr i32 STATS_FASTER_BLOCK = 102;
// These three are not a run: 105 lies between B and C, so a loop from A to C would also touch a
// stat outside the set.
inline constexpr i32 STATS_HOLY_A = 103;
inline constexpr i32 STATS_HOLY_B = 104;
inline constexpr i32 STATS_HOLY_C = 106;
inline constexpr i32 STATS_ITEM_SINGLESKILL = 107;
inline constexpr i32 STATS_POISON_LENGTH_RESIST = 110;
inline constexpr i32 STATS_DAMAGE_FLAT = 111;
inline constexpr i32 STATS_IGNORE_DEFENSE = 115;
inline constexpr i32 STATS_DEFENSE_PIERCE = 116;
inline constexpr i32 STATS_PREVENT_HEAL = 117;
inline constexpr i32 STATS_HALF_FREEZE = 118;
inline constexpr i32 STATS_TOHIT_PERCENT = 119;
// The letters do not follow the ids: C is 120, A is 121 and B is 122. Name the constant instead of
// computing it from A.
inline constexpr i32 STATS_SPECIAL_C = 120;
inline constexpr i32 STATS_SPECIAL_A = 121;
inline constexpr i32 STATS_SPECIAL_B = 122;
inline constexpr i32 STATS_DEMON_TOHIT = 123;
inline constexpr i32 STATS_UNDEAD_TOHIT = 124;
inline constexpr i32 STATS_REPLENISHES = 125;
inline constexpr i32 STATS_ELEMENT_SKILLS = 126;
inline constexpr i32 STATS_ITEM_ALLSKILLS = 127;
inline constexpr i32 STATS_BONUS_CHANCE = 141;
// Absorb stats alternate, percentage on the even id and flat amount on the odd one after it, in
// the order fire, light, magic, cold. The resistances start with magic instead, so no single
// offset leads from a resistance to its absorb stat.
inline constexpr i32 STATS_FIRE_ABSORB_PERCENT = 142;
inline constexpr i32 STATS_FIRE_ABSORB = 143;
inline constexpr i32 STATS_LIGHT_ABSORB_PERCENT = 144;
inline constexpr i32 STATS_LIGHT_ABSORB = 145;
inline constexpr i32 STATS_MAGIC_ABSORB_PERCENT = 146;
inline constexpr i32 STATS_MAGIC_ABSORB = 147;
inline constexpr i32 STATS_COLD_ABSORB_PERCENT = 148;
inline constexpr i32 STATS_COLD_ABSORB = 149;
inline constexpr i32 STATS_INDESTRUCTIBLE = 152;
inline constexpr i32 STATS_CANNOT_BE_FROZEN = 153;
inline constexpr i32 STATS_RUN_DRAIN_CUT = 154;
// Two ids that StatsGetUnitStat159 and StatsGetUnitStat160 below carry as numbers in their names.
inline constexpr i32 STATS_THROW_MINDAMAGE = 159;
inline constexpr i32 STATS_THROW_MAXDAMAGE = 160;
inline constexpr i32 STATS_HOLD_CHANCE = 164;
inline constexpr i32 STATS_ARMOR_PERCENT_B = 171;
inline constexpr i32 STATS_ALIGNMENT = 172;
inline constexpr i32 STATS_DEATH_LOSS = 175;
inline constexpr i32 STATS_OVERLAY = 178;
inline constexpr i32 STATS_TOHIT_VS_MONTYPE = 179;
inline constexpr i32 STATS_SOURCE_LAYERS = 180;
inline constexpr i32 STATS_ARMOR_SHARE = 182;
inline constexpr i32 STATS_ITEM_ADDSKILL_TAB = 188;
inline constexpr i32 STATS_ITEM_NUMSOCKETS = 194;
// One entry per charged skill; the layer holds the skill and its level.
inline constexpr i32 STATS_CHARGED_SKILL = 204;
inline constexpr i32 STATS_ITEM_REPLENISH_DURABILITY = 252;
inline constexpr i32 STATS_ITEM_REPLENISH_QUANTITY = 253;
// This group puts the length first, then minimum and maximum, the reverse of cold and poison
// above, where the length comes last.
inline constexpr i32 STATS_ELEM11_LENGTH = 315;
inline constexpr i32 STATS_ELEM11_MIN = 316;
inline constexpr i32 STATS_ELEM11_MAX = 317;
inline constexpr i32 STATS_ITEM_POISON_COUNT = 326;
// Starts at the position sum and steps with each skill use; seeds pierce rolls.
inline constexpr i32 STATS_ACTION_SEED = 328;
// The four percentages and the four pierce stats keep the same order, so pierce is the percentage
// id plus 4: fire 329 and 333, poison 332 and 336. Magic breaks the run, with its percentage far
// off at 357.
inline constexpr i32 STATS_FIRE_PERCENT = 329;
inline constexpr i32 STATS_LIGHT_PERCENT = 330;
inline constexpr i32 STATS_COLD_PERCENT = 331;
inline constexpr i32 STATS_POISON_PERCENT = 332;
inline constexpr i32 STATS_FIRE_PIERCE = 333;
inline constexpr i32 STATS_LIGHT_PIERCE = 334;
inline constexpr i32 STATS_COLD_PIERCE = 335;
inline constexpr i32 STATS_POISON_PIERCE = 336;
inline constexpr i32 STATS_BONUS_CHANCE_FIRST = 337;
inline constexpr i32 STATS_DODGE = 338;
inline constexpr i32 STATS_AVOID = 339;
inline constexpr i32 STATS_EVADE = 340;
inline constexpr i32 STATS_ITEMTYPE_BLOCK = 348;
inline constexpr i32 STATS_LIFE_PERCENT_SENT = 352;
// Type and id go together: an id alone does not say which kind of unit it belongs to.
inline constexpr i32 STATS_UNIT_OWNER_TYPE = 353;
inline constexpr i32 STATS_UNIT_OWNER_ID = 354;
inline constexpr i32 STATS_QUEST_ITEM_DIFFICULTY = 356;
inline constexpr i32 STATS_MAGIC_PERCENT = 357;

// In memory the layer comes first; the key is (stat id << 16) | layer.
struct StatEntry {
  // With the layer in the low half, the first four bytes of an entry on a little-endian machine
  // read as the same u32 that StatEntryKey builds. Swapping the two fields would break that match.
  u16 wLayer;
  // Sixteen bits hold every id above, the largest being 357. As this is the upper half of the key,
  // ordering by key puts all layers of one stat next to each other.
  u16 wStatId;
  // Signed, so an entry can hold a penalty as well as a bonus.
  i32 nValue;
};
// Two u16 and one i32 make 8 bytes with no padding. A new or wider field stops the build here
// instead of silently changing the stride of entry arrays.
static_assert(sizeof(StatEntry) == 8);

// Stat 107 with layer 54 gives 0x006B0036. The mask keeps a negative or oversized layer out of the
// stat half: layer -1 becomes 0xFFFF, and layer 0x10000 wraps to 0, the key of the plain stat. The
// stat is cast before the shift so that the shift is unsigned.
inline constexpr u32 StatKey(i32 stat, i32 layer) {
  return (static_cast<u32>(stat) << 16) | (static_cast<u32>(layer) & 0xFFFFu);
}
// Gives the same key as StatKey for the entry's fields. No mask is needed, as wLayer is already 16
// bits wide. The cast matters: a bare u16 would be promoted to int, and an id of 0x8000 or more
// would then shift into the sign bit.
inline u32 StatEntryKey(const StatEntry& e) { return (static_cast<u32>(e.wStatId) << 16) | e.wLayer; }

using StatChangeCallback = void (*)(void* context, Unit* owner, Unit* source, u32 key, i32 oldValue, i32 newValue);
using StatRemoveCallback = void (*)(Unit* linked, i32 state, StatList* list);
using StatReportFunction = void (*)(Unit* unit, i32 stat, i32 value, void* context);

// ---- creation, linking, freeing ----
StatList* StatsAllocList(PoolSystem* pool, u32 flags, i32 expireFrame, u32 ownerType, u32 ownerId, const char* file,
                         int line);
StatList* StatsAllocUnitList(Unit* unit, u32 flags, StatChangeCallback callback, void* context, const char* file,
                             int line);
void StatsListLinkToUnit(Unit* unit, StatList* list, i32 apply);
void StatsListUnlink(StatList* list);
// Detaches the list but leaves it allocated. StatesRemoveListed in UnitState.cpp still holds the
// pointer after this call and passes it to StatsFreeNonUnitList, so a caller that stops here must
// keep or free the list itself.
void StatsRemoveListFromUnit(Unit* unit, StatList* list);
void StatsRemoveItemStats(Unit* unit, Unit* item);
i32 StatsChangeSetInactiveFlag(Unit* unit, i32 state, i32 inactive);
void StatsSetItemListActive(Unit* unit, Unit* item, i32 apply);
i32 StatsApplyItemList(Unit* unit, Unit* item);
i32 StatsUnapplyItemList(Unit* unit, Unit* item);
void StatsListFree(StatList* list);
// Call it after StatsRemoveListFromUnit when the list hangs on a unit, the order
// StatesRemoveListed uses, and don't use the pointer afterwards.
void StatsFreeNonUnitList(StatList* list);
void StatsFreeUnitList(StatList* list);
void StatsFreeUnitStats(Unit* unit);

// ---- reading ----
i32 StatsGetUnitStat(Unit* unit, i32 stat, i32 layer);
i32 StatsGetUnitStatFast(Unit* unit, i32 stat, i32 layer);
i32 StatsGetUnitStatLayer0(void* ignored, Unit* unit, i32 stat);
i32 StatsGetUnitBaseStat(Unit* unit, i32 stat, i32 layer);
i32 StatsGetUnitBonusStat(Unit* unit, i32 stat, i32 layer);
i32 StatsListGetStat(StatList* list, i32 stat, i32 layer);
i32 StatsListGetStatLayer0(StatList* list, i32 stat);
i32 StatsListGetBaseStat(StatList* list, i32 stat, i32 layer);
i32 StatsListGetBaseStatEx(StatList* list, i32 stat, i32 layer);
i32 StatsListGetBonusStat(StatList* list, i32 stat, i32 layer);
i32 StatsListGetPercentAdjusted(StatList* list, i32 statA, i32 statB, i32 withBonus);
i32 StatsGetUnitPercentAdjusted(Unit* unit, i32 statA, i32 statB, i32 withBonus);
i32 StatsGetUnitCalcStat(Unit* unit, i32 stat);
i32 StatsListGetStatByIndex(StatList* list, i32 index);
i32 StatsListGetStatCount(StatList* list);
i32 StatsGetUnitFullStatCount(Unit* unit);
i32 StatsListCopyEntries(StatList* list, StatEntry* buffer, i32 n);
i32 StatsGetUnitTotals(Unit* unit, StatEntry* buffer, i32 n);
// The layers of one stat form a closed range of keys, from StatKey(stat, 0) to StatKey(stat,
// 0xFFFF). For stat 107 that is 0x006B0000 to 0x006BFFFF.
i32 StatsListGetStatEntries(StatList* list, i32 stat, StatEntry* buffer, i32 n);
i32 StatsGetUnitStatEntries(Unit* unit, i32 stat, StatEntry* buffer, i32 n);

// ---- writing ----
void StatsListAddStat(StatList* list, i32 stat, i32 delta, i32 layer);
i32 StatsListSetStatValue(StatList* list, i32 stat, i32 value, i32 layer);
i32 StatsListSetStatValueEx(StatList* list, i32 stat, i32 value, i32 layer, Unit* source);
i32 StatsListSetStat(StatList* list, i32 stat, i32 value, i32 layer);
i32 StatsListSetStatEx(StatList* list, i32 stat, i32 value, i32 layer, Unit* source);
i32 StatsListSetStatLayer0(StatList* list, i32 stat, i32 value, i32 ignored);
void StatsSetUnitStat(Unit* unit, i32 stat, i32 value, i32 layer);
void StatsAddUnitStat(Unit* unit, i32 stat, i32 delta, i32 layer);
void StatsListAddToList(StatList* destination, StatList* source);
void StatsListClearEntries(StatList* list);

// ---- child lists and fields ----
StatList* StatsFindUnitListWithState(StatList* unitList, i32 state);
// Can return null even while the unit's state bit is set, since UnitSetState sets a bit without
// making a list. Check the result before removing or freeing it.
StatList* StatsGetListWithState(Unit* unit, i32 state);
StatList* StatsFindUnitListWithFlag(StatList* unitList, u32 flags);
StatList* StatsGetListWithFlag(Unit* unit, u32 flags);
StatList* StatsGetNextListWithFlag(StatList* list, u32 flags);
StatList* StatsGetListWithStateOrFlag(Unit* unit, i32 state, u32 flags);
StatList* StatsGetListWithStateAndFlag(Unit* unit, i32 state, u32 flags);
Unit* StatsGetUnitParentListOwner(Unit* unit, i32* applied);
u32 StatsListGetOwnerType(StatList* list);
u32 StatsListGetOwnerId(StatList* list);
void StatsListSetState(StatList* list, i32 state);
i32 StatsListGetState(StatList* list);
void StatsListSetExpireFrame(StatList* list, i32 frame);
void StatsListSetExpireFrameEx(StatList* list, i32 frame);
i32 StatsListGetExpireFrame(StatList* list);
void StatsListSetSourceType(StatList* list, u32 type);
u32 StatsListGetSourceType(StatList* list);
void StatsListSetSourceId(StatList* list, u32 id);
u32 StatsListGetSourceId(StatList* list);
void StatsListSetRemoveCallback(StatList* list, StatRemoveCallback callback);
void StatsSetOverlayChanged(Unit* unit);
i32 StatsGetOverlayChanged(Unit* unit);
void StatsClearOverlayList(Unit* unit);
i32 UnitGetAlignment(Unit* unit);
// Flags of a list (0 for null); whether it is a unit list; its parent; the
// first child of a chain (inactive != 0: the inactive one) and the next sibling.
u32 StatsListGetFlags(StatList* list);
void StatsListSetFlags(StatList* list, u32 flags, i32 set);
StatList* StatsListGetParent(StatList* list);
StatList* StatsListGetFirstChild(StatList* unitList, i32 inactive);
StatList* StatsListGetNext(StatList* list);
Unit* StatsListGetOwnerUnit(StatList* list);

// ---- fixed stats ----
i32 StatsGetUnitMaxHitPoints(Unit* unit);
i32 StatsGetUnitMaxMana(Unit* unit);
i32 StatsGetUnitMaxStamina(Unit* unit);
i32 StatsGetUnitMaxDurability(Unit* unit);
// In the ids above, 22 is STATS_MAXDAMAGE and 24 is STATS_SECONDARY_MAXDAMAGE. The next function
// has the matching minimums, 21 and 23.
i32 StatsGetUnitStat22Or24(Unit* unit, i32 alternate);
i32 StatsGetUnitStat21Or23(Unit* unit, i32 alternate);
i32 StatsGetUnitStat160(Unit* unit);
i32 StatsGetUnitStat159(Unit* unit);
// Id 31 is STATS_ARMORCLASS.
i32 StatsGetUnitStat31(Unit* unit);

// ---- sweeps and reports ----
void StatsUpdateUnitStates(Unit* unit);
void StatsUpdateTimedLists(Unit* unit, i32 frame);
void StatsRemoveListsOnDeath(Unit* unit);
void StatsClampVitals(Unit* unit);
void StatsRefreshTimeOfDayStats(Unit* unit, Unit* other);
void StatsReportModifiedStats(Unit* unit, void* context, StatReportFunction pfnChangeFunction);
void StatsReportSavedStat(Unit* unit, void* context, i32 stat, StatReportFunction pfnChangeFunction);
void StatsClearModifiedStats(Unit* unit);
// The stat changes queued for sending: the same.
void StatsFreeChangeList(Unit* unit);
// Clears the changed mark of the unit's own list (its overlay change).
void StatsClearChanged(Unit* unit);
// callback(passedOn, stat, value, layer) for each changed stat of the unit;
// nothing without a unit list.
using StatsChangedCallback = void (*)(Unit* passedOn, i32 stat, i32 value, i32 layer);
void StatsForEachChanged(Unit* unit, Unit* passedOn, StatsChangedCallback callback);
// The recorded modified keys of a unit list (count in *n), null when none.
const u32* StatsGetModifiedStats(Unit* unit, i32* n);

// The op value of a packed time-of-day source s at the time t (0..359) of
// the light cycle.
i32 StatsGetTimeOfDayValue(i32 s, i32 t);

// ---- for the unit states ----
u32* StatsListGetStateBits(StatList* list);
// Same layout as the state bits, marking states that changed. UnitState.cpp checks only the state
// words for null before it writes to both arrays, so a list that has one must have the other.
u32* StatsListGetStateUpdateBits(StatList* list);
