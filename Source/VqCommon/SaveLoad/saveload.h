// The compact item save: an item reduced to an ItemSave record, bit-packed in
// at most 50 bytes (a long and a short form; an older 25-byte form is read
// too), and an inventory written as a marked list of such records.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;
struct Inventory;

inline constexpr u16 ITEMSAVE_MARKER = 0x4D4A;  // the bytes 'J' 'M'
inline constexpr i32 ITEMSAVE_PACKED_MAX = 50;
inline constexpr i32 ITEMSAVE_OLD_SIZE = 25;
// Room each entry needs before it is written.
inline constexpr i32 ITEMSAVE_ENTRY_ROOM = 72;
inline constexpr u32 ITEMSAVE_FLAG_EAR = 0x10000;
inline constexpr u32 ITEMSAVE_FLAG_COMPACT = 0x100000;
inline constexpr u32 ITEMSAVE_FLAG_SHORT = 0x200000;
// The unit flag of an item that is never saved.
inline constexpr u32 ITEMSAVE_UNIT_NOT_SAVED = 0x8000;

struct ItemSave {
  u8 bLocation;
  u8 bNumItemsAttached;
  i32 nLevelId;
  u32 dwClass;  // row of the item table
  u8 bMode;
  u8 bSpecMods;  // quality
  i32 nValue;    // gold amount or quantity
  u32 dwDurability;
  u32 dwMaxDurability;
  u32 dwX;
  u32 dwY;
  i32 nModClass;
  u32 dwFlags;
  u32 dwUnitSeed;
  u32 dwItemSeed;
  u8 bPage;
  u8 bEarLevel;
  char szPlayerName[16];
  u16 wVersion;
  u32 dwItemCode;
};

ItemSave* ItemSaveBuildRecord(ItemSave* out, Unit* item);
// Packs the record into at most size bytes (ITEMSAVE_PACKED_MAX): the bytes
// used. Fields out of their widths are the caller's broken invariants.
i32 ItemSavePackRecord(u8* destination, const ItemSave* record, i32 size);
// Reads one packed record of at most length bytes: the bytes consumed, or 0
// (with a log line) for a record that runs past them or names no item row.
i32 ItemSaveUnpackRecord(ItemSave* out, const u8* buffer, i32 length);
// One item and the items inside it as entries: the bytes written.
i32 ItemSaveWriteItem(Unit* item, u8* buffer, i32 remaining);
// The inventory as a list: the bytes written.
i32 ItemSaveWriteInventory(Inventory* inventory, u8* buffer, i32 size, i32 reserved);
