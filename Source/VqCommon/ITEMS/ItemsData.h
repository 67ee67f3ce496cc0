// The per-item record every item unit carries (quality, seed, flags, affixes,
// level, where it sits, its personal name and its inventory links) and the
// small accessors through which server, client and save code reach it.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqCommon/RANDOM/Seed.h"

struct Unit;
struct Inventory;
struct PoolSystem;

enum : i32 {
  ITEM_QUALITY_LOW = 1,
  ITEM_QUALITY_NORMAL = 2,
  ITEM_QUALITY_HIGH = 3,
  ITEM_QUALITY_MAGIC = 4,
  ITEM_QUALITY_SET = 5,
  ITEM_QUALITY_RARE = 6,
  ITEM_QUALITY_UNIQUE = 7,
  ITEM_QUALITY_CRAFTED = 8,
  ITEM_QUALITY_TEMPERED = 9,
};

enum : u32 {
  ITEMFLAG_IDENTIFIED = 0x10,
  ITEMFLAG_BROKEN = 0x100,
  ITEMFLAG_SOCKETED = 0x800,
  ITEMFLAG_NOT_PLAIN = 0x1000,
  ITEMFLAG_INACTIVE = 0x4000,
  ITEMFLAG_EAR = 0x10000,
  ITEMFLAG_ETHEREAL = 0x400000,
  ITEMFLAG_PERSONALIZED = 0x1000000,
  ITEMFLAG_RUNEWORD = 0x4000000,
};

inline constexpr i32 ITEM_NAME_SIZE = 16;
inline constexpr i32 ITEM_AFFIX_SLOTS = 3;

// How an item is held (InventoryNode placement).
enum : u8 {
  INV_PLACE_NONE = 0,
  INV_PLACE_PAGE = 1,
  INV_PLACE_BELT = 2,
  INV_PLACE_BODY = 3,
  INV_PLACE_SWAP = 4,
};

// The item's links into the inventory that holds it; native pointers, it
// lives only in memory.
struct InventoryNode {
  Inventory* inventory;
  Unit* prevItem;
  Unit* nextItem;
  i8 gridNumber;  // 1 + grid index, 0 in no grid
  u8 placement;
  Unit* prevInGrid;
  Unit* nextInGrid;
};

// Field order is the record's documented order: the item bit stream walks it.
struct ItemData {
  i32 quality;
  SeedRecord seed;
  i32 ownerPlayerId;
  u32 startSeed;
  u32 commandFlags;
  u32 flags;
  u32 saveExtra[2];
  i32 fileIndex;
  i32 nLevelId;
  u16 version;
  u16 rarePrefix;
  u16 rareSuffix;
  u16 autoAffix;
  u16 prefix[ITEM_AFFIX_SLOTS];
  u16 suffix[ITEM_AFFIX_SLOTS];
  u8 bodyLocation;
  u8 page;
  u8 layoutTag;
  u8 lastPage;
  u8 nameLevel;
  u8 invGfxVariant;
  char personalName[ITEM_NAME_SIZE];
  InventoryNode node;
  u32 groundExpiry;  // server: the frame an item on the ground goes, 0 never
};

// ---- creation and release ----
// Items only: a zeroed record with owner id -1 as the unit's type data.
void ITEMSDataInit(PoolSystem* pool, Unit* unit);
// Items only: takes the item out of its inventory, then frees the record.
void ITEMSDataRelease(PoolSystem* pool, Unit* unit);

// The record of an item; null for null, a non-item or an item without one.
ItemData* ITEMSGetItemData(Unit* item);

// ---- accessors (defaults for a non-item unless marked fatal) ----
i32 ITEMSGetQuality(Unit* item);  // 2
void ITEMSSetQuality(Unit* item, i32 quality);
SeedRecord* ITEMSDataGetHRand(Unit* item);  // null
void ITEMSDataResetSeed(Unit* item);
u32 ITEMSDataGetStartSeed(Unit* item);       // 0
void ITEMSDataSetStartSeed(Unit* item, u32 value);  // fatal
i32 ITEMSDataGetOwnerId(Unit* item);         // fatal
void ITEMSDataSetOwnerId(Unit* item, i32 id);  // fatal
u32 ITEMSDataTestFlags(Unit* item, u32 mask);
void ITEMSDataSetFlags(Unit* item, u32 mask, i32 on);
u32 ITEMSDataGetFlags(Unit* item);
u32 ITEMSDataTestCmdFlags(Unit* item, u32 mask);
void ITEMSDataSetCmdFlags(Unit* item, u32 mask, i32 on);
u32 ITEMSDataGetCmdFlags(Unit* item);
void ITEMSDataGetSaveExtra(Unit* item, u32* first, u32* second);
void ITEMSDataSetSaveExtra(Unit* item, u32 first, u32 second);
i32 ITEMSGetFileIndex(Unit* item);            // fatal
void ITEMSSetFileIndex(Unit* item, i32 index);  // fatal
// A stored level below 1 is repaired to 1 first; 1 for a non-item.
i32 ITEMSDataGetLevelId(Unit* item);
void ITEMSDataSetLevelId(Unit* item, i32 level);
u16 ITEMSDataGetVersion(Unit* item);           // fatal
void ITEMSDataSetVersion(Unit* item, u16 version);  // fatal
u16 ITEMSGetRarePrefix(Unit* item);
void ITEMSSetRarePrefix(Unit* item, u16 id);
u16 ITEMSGetRareSuffix(Unit* item);
void ITEMSSetRareSuffix(Unit* item, u16 id);
u16 ITEMSGetAutoAffix(Unit* item);
void ITEMSSetAutoAffix(Unit* item, u16 id);
// Slots 0..2; another slot answers 0 and sets nothing.
u16 ITEMSGetPrefix(Unit* item, i32 slot);
void ITEMSSetPrefix(Unit* item, u16 id, i32 slot);
u16 ITEMSGetSuffix(Unit* item, i32 slot);
void ITEMSSetSuffix(Unit* item, u16 id, i32 slot);
i32 ITEMSDataGetBodyLocation(Unit* item);  // 0
void ITEMSDataSetBodyLocation(Unit* item, u8 location);
u8 ITEMSDataGetPage(Unit* item);  // 0xFF
void ITEMSDataSetPage(Unit* item, u8 page);
u8 ITEMSDataGetLayoutTag(Unit* item);  // 0xFF
void ITEMSDataSetLayoutTag(Unit* item, u8 value);
u8 ITEMSDataGetLastPage(Unit* item);  // 0xFF
void ITEMSDataSetLastPage(Unit* item, u8 page);
// The names the server calls the position bytes by: the layout tag is the
// node position, the last page the swap page, which item messages carry.
void ITEMSDataSetNodePos(Unit* item, u8 value);
void ITEMSDataSetSwapPage(Unit* item, u8 page);
u8 ITEMSGetSendPage(Unit* item);
// The word compared beside the prefixes and suffixes: the automatic affix.
u16 ITEMSGetAffixWord(Unit* item);
// The owning player's id; -1 for none or a non-item.
i32 ITEMSGetOwnerId(Unit* item);
// The row's belt column (a non-item or a bad row is fatal).
i32 ITEMSGetBeltType(Unit* item);
u8 ITEMSDataGetNameLevel(Unit* item);  // 1
void ITEMSDataSetNameLevel(Unit* item, u8 level);
u8 ITEMSDataGetInvGfxVariant(Unit* item);
void ITEMSDataSetInvGfxVariant(Unit* item, u8 index);
char* ITEMSDataGetPlayerName(Unit* item);  // null
// Names come from saves and requests: at most 15 characters are kept.
void ITEMSDataSetPlayerName(Unit* item, const char* text);
i32 ITEMSIsMagicOrBetter(Unit* item);
u32 ITEMSIsEthereal(Unit* item);
// Null 0; a non-item 1; an item broken or flagged inactive 0; else 1.
i32 ITEMSIsActive(Unit* item);
// Not flagged 0x1000 and its row a plain item; a null unit is fatal.
i32 ITEMSIsPlainItem(Unit* item);
u32 ITEMSTestFlag(u32 word, u32 mask);
void ITEMSSetFlag(u32* word, u32 mask, i32 on);

// Runs the item formula code from offset with the two units; 0 when there is
// no code or the offset lies beyond it.
i32 ITEMSCalcEvaluate(Unit* first, Unit* second, i32 offset);
// The value the weapon grade line reads: the unit's level (stat 12); 0 for
// null.
i32 ITEMSGetDescTier(Unit* unit);
