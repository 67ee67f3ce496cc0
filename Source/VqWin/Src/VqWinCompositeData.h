// The menus' own appearance table: which graphics code and weapon class a
// character's appearance byte stands for, read from the compiled item tables
// before the game has loaded its data, and the item colour maps.
#pragma once

#include <cstddef>

#include "Platform/PlatTypes.h"

inline constexpr u32 COMPOSITE_APPEARANCE_ROWS = 255;
inline constexpr u32 COMPOSITE_FIXED_ROWS = 255;
inline constexpr u32 ITEMTYPES_RECORD_SIZE = 228;
inline constexpr u32 ITEM_RECORD_SIZE = 424;
inline constexpr u32 ITEMTYPE_WALK_DEPTH = 64;
inline constexpr u32 COMPOSITE_COLOR_MAPS = 21;
inline constexpr u32 COMPOSITE_PALETTE_SLOTS = 8;

// Offsets read from the compiled records.
inline constexpr size_t ITEMTYPE_EQUIV1_AT = 4, ITEMTYPE_EQUIV2_AT = 6;
inline constexpr size_t ITEM_CODE_AT = 0x80, ITEM_ALTGFX_AT = 0x90, ITEM_WCLASS_AT = 0xC0,
                        ITEM_2HWCLASS_AT = 0xC4, ITEM_TYPE_AT = 0x11E;

struct CompositeItemCode {
  u32 code;  // blank-padded token, 0 for row 0
  u32 weaponClass;
  u32 itemType;
};

struct CompositeItemEntry {
  u32 style;  // blank-padded token, 0 for an unfilled row
  u32 weaponClass;
  u32 itemType;
  u32 twoHandedWeaponClass;
};

// A token of up to four characters, blank-padded ("lit" -> "lit ").
u32 VqWinMakeToken(const char* text);
// Up to three characters of a token, without its blanks.
void VqWinTokenText(u32 token, char out[5]);

const CompositeItemCode& VqWinFixedItemCode(u32 row);
// Null when the row is out of the table.
const CompositeItemEntry* VqWinAppearanceRow(u32 row);
// Rows in use: 255 once built, 0 while empty.
u32 VqWinAppearanceRowCount();

// Index of the weapon-class code (1 "hth" for an unknown one).
u32 VqWinWeaponClassFromCode(u32 code);

// Builds from record images (count records each); the item records are the
// weapons, armor and misc records back to back. A walk too deep or a type
// out of the table leaves the appearance table empty, with a log line.
void VqWinCompositeBuildData(const u8* itemTypes, u32 itemTypeCount, const u8* items, u32 itemCount);
// Once per run, from DATA\GLOBAL\EXCEL; a missing table leaves it empty.
void VqWinCompositeLoadData();
// Forgets the tables so the next load reads them again (tests).
void VqWinCompositeFreeData();

// 1 when type is, or through its equivalences reaches, wanted (or wanted is 0).
u32 VqWinItemTypeIsA(u32 type, u32 wanted);
void VqWinNormalizeAppearance(u32 component, u8* appearance);
// Weapon class of a player class's hands, or 0 when the pair cannot be shown.
u32 VqWinCompositeWeaponClass(const u8* appearance, u32 playerClass);

// Loads the eight item palette files into slots 1-8; a missing one is logged
// and leaves its slot without maps.
void VqWinLoadItemPalettes();
void VqWinFreeItemPalettes();
// 256-byte colour map for a selector, or null.
const u8* VqWinGetItemColorTable(u8 selector);
// Tests: replaces one appearance row.
void VqWinSetAppearanceRow(u32 row, const CompositeItemEntry& entry);
// Tests: installs the maps of a slot (1-8) without a file; null clears it.
void VqWinSetItemPalette(u32 slot, const u8* maps);
