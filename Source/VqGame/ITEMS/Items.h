// Items as server units: the one record every item is made from, creation
// with its base properties, re-creation from the item record and copies, the
// unit init and release, and the life of an item in the world (the ground,
// its expiry, removal, finding by code, durability wear, rune words).
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct GameRoom;
struct SeedRecord;

// What an item is made from; zero it, then fill what the caller wants. It
// lives in memory only.
struct ItemCreateParams {
  Unit* hSource;            // level, ear and personal name come from it
  SeedRecord* pSeedSource;  // the creating room's or item's seed; not read by creation
  KGAMEDATA* hGame;
  i32 nItemLevel;           // below 1 counts as 1
  i32 nClassId;             // items table row
  i32 nMode;                // item mode to create in
  i32 nX, nY;
  GameRoom* hRoom;
  u16 wCreateFlags;         // SUnitCreate flags
  u16 wItemFormat;          // 0 oldest, 1-99 classic, 100+ expansion
  i32 bRestore;             // the stored values below are used, not rolled
  i32 nQuality;             // 1-9, 0 roll it
  i32 nStoredQuantity;      // restore: gold or quantity
  u32 nDurability, nMaxDurability;
  i32 nFileIndex;           // restore: the quality row; else 1 + a wanted unique or set row
  u32 dwItemFlags;          // restore: the item flag word
  u32 nUnitSeed;            // restore or keep-seeds
  u32 nItemSeed;
  u8 nEarLevel;
  i32 nQuantity;            // wanted gold or quantity, 0 roll it
  char szName[16];
  i32 nPrefix;              // wanted magic prefix, 1-based; 0 roll; negative none
  i32 nSuffix;
  u32 dwCreateFlags;        // ITEM_CREATE_*
};

enum : u32 {
  ITEM_CREATE_FROM_391 = 0x1,
  ITEM_CREATE_NEVER_ETHEREAL = 0x2,
  ITEM_CREATE_ETHEREAL = 0x4,
  ITEM_CREATE_NO_SOCKETS = 0x8,
  ITEM_CREATE_SOCKETS = 0x10,
  ITEM_CREATE_STAFF_BY_LEVEL = 0x20,
  ITEM_CREATE_SUPERIOR_FLOOR = 0x40,
};

// Item flag bits creation and the world set beyond those of the item record.
enum : u32 {
  ITEMFLAG_NEW = 0x2000,
  ITEMFLAG_HAS_EAR_FLAG = 0x8000,
  ITEMFLAG_COPIED = 0x8000000,
};

// The unit flag bits a ground item carries.
enum : u32 {
  ITEM_UNIT_FLAGS_GROUND = 0x1002,
  ITEM_UNIT_FLAG_GROUND_LIST = 0x2000000,
};

// The item format word a game's items get: 101 in expansion games, else 2.
u16 ItemsGetGameFormat(KGAMEDATA* game);

// ---- creation ----
// The item, or null for a refused class, an expansion row in a classic game
// or a failed set-up (nothing is left behind).
Unit* ItemsCreateItem(KGAMEDATA* game, ItemCreateParams* params, BOOL keepSeeds);
// The base properties and, with quality, the quality step; 1 or the step's
// result.
i32 ItemsInitItem(KGAMEDATA* game, Unit* item, ItemCreateParams* params, BOOL withQuality);
// An unplaced, identified item of the row in the mode; null for a refused row.
Unit* ItemsCreateBasic(Unit* source, i32 classId, KGAMEDATA* game, u32 mode, i32 quality, BOOL noSockets,
                       BOOL noEthereal, i32 level, BOOL keepSeeds, u32 unitSeed, u32 itemSeed);
// An item read from one item record (message form with saveForm 0, save form
// with 1) in the room; null with a log line for a record that is cut, refused,
// names a class past the items or mode 5. *used gets the bytes read.
Unit* ItemsCreateFromSave(KGAMEDATA* game, GameRoom* room, const u8* buffer, i32 size, i32 saveForm, i32* used);
// The same with the unit id the item had, while no other item holds it (0: a
// new id).
Unit* ItemsCreateFromSaveWithId(KGAMEDATA* game, GameRoom* room, const u8* buffer, i32 size, i32 saveForm, i32* used,
                                u32 id);
// Params that re-create the item (a negative quantity is fatal).
void ItemsFillCreateParamsFromItem(KGAMEDATA* game, ItemCreateParams* params, Unit* item);
// A random item row for the level (above 65: 65): gold, armour, weapon or
// misc; -1 when the range has none.
i32 ItemsPickRandomClass(i32 level, SeedRecord* seed, KGAMEDATA* game, BOOL allowType40);
// Random eligible rows of one range (-1 none).
i32 ItemsPickArmorClass(i32 level, SeedRecord* seed, KGAMEDATA* game);
i32 ItemsPickWeaponClass(i32 level, SeedRecord* seed, KGAMEDATA* game);
i32 ItemsPickMiscClass(i32 level, SeedRecord* seed, KGAMEDATA* game, BOOL allowType40);
BOOL ItemsIsClassEligible(i32 row, i32 level, SeedRecord* seed, BOOL skipRarity, i32 wantedType);
// The item branch of SUnitCreate and of SUnitRemove.
void ItemsInitItemUnit(Unit* unit, KGAMEDATA* game, u32 id, GameRoom* room);
void ItemsFreeItemUnit(KGAMEDATA* game, Unit* item);
// Regeneration events of stats 252 and 253.
void ItemsStartRegenTimers(KGAMEDATA* game, Unit* item);

// ---- in the world ----
void ItemsPlaceOnGround(KGAMEDATA* game, BOOL announce, Unit* item, GameRoom* room, i32 x, i32 y);
// The frame an item on the ground expires at (0: never).
u32 ItemsGetGroundExpiry(KGAMEDATA* game, Unit* item);
void ItemsSetGroundExpiry(Unit* item, u32 frame);
// Removes the act's ground items whose expiry has come.
void ItemsExpireGroundItems(KGAMEDATA* game, u32 act);
// Detaches the item from every player, then removes it.
void ItemsRemoveItem(KGAMEDATA* game, Unit* item);
// Empties the game's item buckets (items in mode 6 go with their holder).
void ItemsRemoveAllItems(KGAMEDATA* game);
BOOL ItemsIsHeldBy(Unit* unit, Unit* item, struct Inventory* inventory);
Unit* ItemsFindByCode(KGAMEDATA* game, Unit* unit, u32 code);
// The level items made for the unit get (at least 1).
i32 ItemsGetSourceLevel(Unit* unit, i32 levelId);
void ItemsWearDurability(KGAMEDATA* game, Unit* owner, Unit* item);
// A copy through the item record, in the item's room; null when it cannot be
// made.
Unit* ItemsDuplicateForOwner(KGAMEDATA* game, Unit* item, BOOL withSocketed);
void ItemsRemoveRuneWord(Unit* item);
// An item nobody holds onto the ground there (mode 3, in the store).
void ItemsDropItemAt(KGAMEDATA* game, Unit* item, GameRoom* room, i32 x, i32 y);
// Marks the item with the unit id of its owner.
void ItemsSetOwnerId(Unit* item, u32 unitId);
void ItemsClearChangeMarks(KGAMEDATA* game, Unit* item);
// The change marks of every item the unit holds.
void ItemsClearHeldChanges(KGAMEDATA* game, Unit* unit);
