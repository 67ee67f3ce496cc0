// Items as server units: their unit init and release, their ground expiry,
// removing them when a game ends, and the item set-ups that creation calls.
// Until item creation is built the init sets the id, the release, the set-ups
// and the change marks do nothing, and set-ups answer 0 (no affix, no
// quality). Removing all items is real.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct GameRoom;
struct BooksRecord;
struct ItemCreateParams;

void ItemsInitItemUnit(Unit* unit, KGAMEDATA* game, u32 id, GameRoom* room);
void ItemsFreeItemUnit(KGAMEDATA* game, Unit* item);
// The frame an item on the ground expires at (0: never).
u32 ItemsGetGroundExpiry(KGAMEDATA* game, Unit* item);
void ItemsSetGroundExpiry(Unit* item, u32 frame);
// Empties the game's item buckets (items in mode 6 go with their holder).
void ItemsRemoveAllItems(KGAMEDATA* game);

// ---- making items ----
// An unplaced item of the row in the mode (flags 0 of SUnitCreate), with its
// own stat list, identified, of the quality and item level (below 1: 1);
// null for a row outside the table. Until item creation is built the seeds,
// sockets and ethereal choice are ignored and of the base properties only the
// row's durability is set (stat 73).
Unit* ItemsCreateBasic(Unit* source, i32 classId, KGAMEDATA* game, u32 mode, i32 quality, BOOL noSockets,
                       BOOL noEthereal, i32 level, BOOL keepSeeds, u32 unitSeed, u32 itemSeed);
// The level items made for the unit get: a monster's stat 12, a player's base
// stat 12; values below 2 give 1. Until item creation is built other units
// (and none) give 1.
i32 ItemsGetSourceLevel(Unit* unit, i32 levelId);
// Gold piles of at most 2,000,000,000 (stat 14) on the ground at free squares
// next to the unit, into out (at most max); the count made into *outCount.
// Nothing without the gold row, a room or a positive amount. Until item
// creation is built the piles are placed by SUnitCreate.
void ItemsDropGold(KGAMEDATA* game, Unit* unit, i32 amount, Unit** out, i32* outCount, i32 max);

// ---- durability ----
// One durability loss of a weapon or armour piece, and breaking an item
// (stand-ins until durability: nothing wears or breaks).
void ItemsWearOnHit(KGAMEDATA* game, Unit* unit, Unit* item);
void ItemsBreak(KGAMEDATA* game, Unit* item);

// ---- what deaths drop ----
// The victim's ear on the ground next to it (a player victim, the "ear " row
// made by ItemsCreateBasic until item creation); the ear or null.
Unit* ItemsDropEar(KGAMEDATA* game, Unit* victim);
// Gold piles at the unit (ItemsDropGold until treasure drops); the piles
// made into out.
i32 ItemsDropGoldPiles(KGAMEDATA* game, Unit* unit, i32 amount, Unit** out, i32 max);
// The free ground square nearest the unit for an item, with its room; null
// when there is none.
GameRoom* ItemsFindDropCoord(KGAMEDATA* game, Unit* near, i32* x, i32* y);
// An item nobody holds onto the ground there (mode 3, in the store).
void ItemsDropItemAt(KGAMEDATA* game, Unit* item, GameRoom* room, i32 x, i32 y);
// The corpse's items back to the player (stand-in until corpse items: each
// equipped item to its own body location when free, the rest to inventory
// page 0); 1 when every item was taken, else the rest stay on the corpse.
BOOL ItemsTakeCorpseItems(KGAMEDATA* game, Unit* player, Unit* corpse);
// Marks the item with the unit id of its owner.
void ItemsSetOwnerId(Unit* item, u32 unitId);

// ---- item set-ups ----
i32 ItemsPickAffix(Unit* item, KGAMEDATA* game, BOOL must, i32 kind, BOOL prefix, i32 wanted);
i32 ItemsPickAutoAffix(Unit* item, KGAMEDATA* game, BOOL must, i32 kind, i32 group, i32 wanted, BOOL automatic);
void ItemsPickRareNames(Unit* item);
BOOL ItemsSetupLowQuality(Unit* item, KGAMEDATA* game, ItemCreateParams* params);
BOOL ItemsSetupSuperior(Unit* item, KGAMEDATA* game, ItemCreateParams* params);
BOOL ItemsSetupRare(Unit* item, KGAMEDATA* game, ItemCreateParams* params);
BOOL ItemsSetupCrafted(Unit* item, KGAMEDATA* game, ItemCreateParams* params);
BOOL ItemsPickSet(Unit* item, KGAMEDATA* game, ItemCreateParams* params);
void ItemsAddStaffSkills(Unit* item, ItemCreateParams* params);
const BooksRecord* ItemsGetBookRow(Unit* item);
void ItemsClearChangeMarks(KGAMEDATA* game, Unit* item);
// The change marks of every item the unit holds.
void ItemsClearHeldChanges(KGAMEDATA* game, Unit* unit);
