/*
 * Turns items into bit-packed save records and reads such records back. Writing an inventory puts
 * down a header with a count, then passes each item through a plain record to the packer, which
 * picks a short or a long layout. Unpacking chooses the layout from the flags, which come first,
 * and also accepts an older fixed-size form. Field order and widths are a contract between the two
 * directions, so both must change together. Bad values while writing are fatal, while bad input
 * while reading is logged or simply yields 0.
 */
#include "VqCommon/SaveLoad/saveload.h"

#include <cstring>

#include "Corbel/Src/BitBuffer.h"
#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"

namespace {

constexpr const char* kSource = "VqCommon/SaveLoad/saveload";
constexpr i32 kTypeGold = 4;
constexpr i32 kTypeEar = 7;
constexpr i32 kStatGold = 14;
constexpr i32 kStatQuantity = 70;
constexpr i32 kStatDurability = 72;
constexpr i32 kStatMaxDurability = 73;
constexpr i32 kNameChars = 16;

[[noreturn]] void Broken(const char* what, int line) { ErrorHaltWithReason(what, kSource, GetReturnAddress(), line); }

void Check(bool ok, const char* what, int line) {
  if (!ok) Broken(what, line);
}

// Fields gather in a word and go to the bit buffer 32 bits at a time: the
// same bits as field by field, at a fraction of the calls.
struct Writer {
  BitBuffer b;
  u64 acc = 0;
  i32 have = 0;
  // The width must be 1 to 32. At most 31 bits wait between calls, so even a full word fits in the
  // 64-bit store. With 30 waiting, a 5-bit field makes 35: 32 go out and 3 stay.
  void Put(u32 v, i32 n) {
    // The full width is handled apart because shifting a 32-bit one by 32 is undefined.
    const u64 masked = n == 32 ? v : v & ((u32{1} << n) - 1);
    acc |= masked << have;
    have += n;
    if (have >= 32) {
      BitBufferWrite(&b, static_cast<u32>(acc), 32);
      acc >>= 32;
      have -= 32;
    }
  }
  // Writes the last partial word; without this call up to 31 bits would be lost. It must come
  // after the last field.
  i32 Finish() {
    if (have) BitBufferWrite(&b, static_cast<u32>(acc), have);
    have = 0;
    return BitBufferGetBytesUsed(&b);
  }
};

// Fields read from a zero-padded copy of at most 50 bytes; a field that runs
// past them marks the record as short.
struct Reader {
  // The eight spare bytes let Get load a whole 64-bit word at any position up to the limit without
  // leaving the array.
  u8 bytes[ITEMSAVE_PACKED_MAX + 8] = {};
  i64 pos = 0;
  i64 limit = 0;
  bool overflow = false;
  Reader(const u8* from, i32 n) {
    std::memcpy(bytes, from, static_cast<size_t>(n));
    limit = i64{n} * 8;
  }
  u32 Get(i32 n) {
    if (pos + n > limit) {
      overflow = true;
      // Moving to the limit makes every later read fail too, so callers can read all fields and
      // test overflow once at the end.
      pos = limit;
      return 0;
    }
    u64 w;
    std::memcpy(&w, bytes + (pos >> 3), 8);
    // At most 7 bits are shifted away, leaving 57, enough for a 32-bit field. The load relies on
    // little-endian byte order.
    w >>= (pos & 7);
    pos += n;
    return n == 32 ? static_cast<u32>(w) : static_cast<u32>(w & ((u64{1} << n) - 1));
  }
  i32 Signed(i32 n) {
    const u32 v = Get(n);
    // Copies the field's top bit upward: in 10 bits, 0x3FF becomes -1 and 0x200 becomes -512. The
    // width must stay below 32.
    return (v & (u32{1} << (n - 1))) ? static_cast<i32>(v | ~((u32{1} << n) - 1)) : static_cast<i32>(v);
  }
  // A byte begun counts as used, so 98 bits make 13 bytes.
  i32 Used() const { return static_cast<i32>((pos + 7) / 8); }
};

// The fields the long and the old form share, before and after the old
// form's item index.
void ReadHead(Reader& b, ItemSave& r) {
  r.bLocation = static_cast<u8>(b.Get(5));
  r.bNumItemsAttached = static_cast<u8>(b.Get(3));
  r.nLevelId = static_cast<i32>(b.Get(12));
}

// These fields follow the order in which ItemSavePackRecord writes the end of its long layout.
void ReadBody(Reader& b, ItemSave& r) {
  r.bMode = static_cast<u8>(b.Get(3));
  r.bSpecMods = static_cast<u8>(b.Get(4));
  r.nValue = b.Signed(20);
  r.dwDurability = b.Get(8);
  r.dwMaxDurability = b.Get(8);
  r.dwX = b.Get(5);
  r.dwY = b.Get(3);
  r.nModClass = b.Signed(10);
  r.dwUnitSeed = b.Get(32);
  r.dwItemSeed = b.Get(32);
  r.bPage = static_cast<u8>(b.Get(8));
}

void PutName(Writer& w, const char* name) {
  // All 16 characters are written whatever the name's length, 112 bits in total, so the array must
  // be filled with zeros past the name. The top bit of each character is dropped.
  for (i32 i = 0; i < kNameChars; ++i) w.Put(static_cast<u8>(name[i]) & 0x7F, 7);
}

Unit* FindById(Inventory* inv, i32 id) {
  for (Unit* it = INVENTORYGetFirstItem(inv); it; it = INVENTORYGetNextItem(it))
    if (static_cast<i32>(it->dwUnitId) == id) return it;
  return nullptr;
}

}  // namespace

ItemSave* ItemSaveBuildRecord(ItemSave* out, Unit* item) {
  // Fields not set below, such as the position of an item without a path, are saved as 0.
  std::memset(out, 0, sizeof(*out));
  out->bLocation = static_cast<u8>(ITEMSDataGetBodyLocation(item));
  if (ITEMSHasInventory(item) && item->pInventory)
    out->bNumItemsAttached = static_cast<u8>(INVENTORYGetItemCount(item->pInventory));
  out->wVersion = ITEMSDataGetVersion(item);
  out->dwItemCode = ITEMSGetCode(item);
  out->nLevelId = ITEMSDataGetLevelId(item);
  out->dwClass = static_cast<u32>(item->dwClassId);
  out->bMode = static_cast<u8>(item->dwMode);
  out->bSpecMods = static_cast<u8>(ITEMSGetQuality(item));
  // Gold keeps its amount in another stat than the quantity of other items, and both share one
  // field of the record.
  const i32 quantity = StatsGetUnitStat(item, ITEMSIsA(item, kTypeGold) ? kStatGold : kStatQuantity, 0);
  Check(quantity >= 0, "nQuantity >= 0", __LINE__);
  out->nValue = quantity;
  out->dwDurability = static_cast<u32>(StatsGetUnitStat(item, kStatDurability, 0));
  out->dwMaxDurability = static_cast<u32>(StatsGetUnitStat(item, kStatMaxDurability, 0));
  if (item->hPath) {
    out->dwX = static_cast<u32>(UnitGetX(item));
    out->dwY = static_cast<u32>(UnitGetY(item));
  }
  out->nModClass = ITEMSGetFileIndex(item);
  out->dwUnitSeed = item->dwInitSeed;
  out->dwItemSeed = ITEMSDataGetStartSeed(item);
  out->dwFlags = ITEMSDataGetFlags(item);
  out->bPage = ITEMSDataGetPage(item);
  if (ITEMSIsA(item, kTypeEar)) {
    // Copying one character less than the field holds leaves the last zero in place as the
    // terminator.
    if (const char* name = ITEMSDataGetPlayerName(item)) std::strncpy(out->szPlayerName, name, kNameChars - 1);
    out->bEarLevel = ITEMSDataGetNameLevel(item);
  }
  return out;
}

i32 ItemSavePackRecord(u8* destination, const ItemSave* record, i32 size) {
  // Flags and position are adjusted on a copy, so the caller's record stays as built.
  ItemSave r = *record;
  if (size > ITEMSAVE_PACKED_MAX) size = ITEMSAVE_PACKED_MAX;
  Writer w;
  BitBufferInit(&w.b, destination, size);
  const ItemsRecord* row = DataTablesGetItemsRecord(static_cast<i32>(r.dwClass));
  if (row && row->nCompactsave) r.dwFlags |= ITEMSAVE_FLAG_SHORT;
  r.dwFlags |= ITEMSAVE_FLAG_COMPACT;
  // Only 5 and 3 bits are kept for the position. One that does not fit is saved as 0 and not cut:
  // x of 40 becomes 0, where cutting would give 8.
  if (r.dwX >= 32) r.dwX = 0;
  if (r.dwY >= 8) r.dwY = 0;
  // Values too wide for their fields stop the program here, since Put would silently drop their
  // upper bits.
  Check(r.wVersion < 1024, "ptItemSave->wVersion < 1024", __LINE__);
  Check(r.bLocation < 32, "ptItemSave->bLocation < 32", __LINE__);
  Check(r.bMode < 8, "ptItemSave->bMode < 8", __LINE__);
  w.Put(r.dwFlags, 32);
  w.Put(r.wVersion, 10);
  // The short layout leaves out level, quality, quantity, durability and seeds. It takes 98 bits
  // or 13 bytes, an ear 189 bits or 24 bytes, and the long layout 227 bits or 29 bytes.
  if (r.dwFlags & ITEMSAVE_FLAG_SHORT) {
    w.Put(r.bLocation, 5);
    w.Put(r.bMode, 3);
    w.Put(r.dwX, 5);
    w.Put(r.dwY, 3);
    w.Put(r.bPage, 8);
    if (r.dwFlags & ITEMSAVE_FLAG_EAR) {
      w.Put(static_cast<u32>(r.nModClass), 3);
      w.Put(r.bEarLevel, 8);
      PutName(w, r.szPlayerName);
    } else {
      w.Put(r.dwItemCode, 32);
    }
  } else {
    Check(r.bNumItemsAttached < 8, "ptItemSave->bNumItemsAttached < 8", __LINE__);
    Check(r.nLevelId >= 0 && r.nLevelId < 4096, "ptItemSave->nLevelId < 4096", __LINE__);
    Check(r.bSpecMods < 16, "ptItemSave->bSpecMods < 16", __LINE__);
    Check(r.nValue >= 0 && r.nValue < (1 << 20), "ptItemSave->nValue < (1 << 20)", __LINE__);
    Check(r.nModClass >= -512 && r.nModClass < 512, "ptItemSave->nModClass < 512", __LINE__);
    Check(r.dwItemCode != 0, "ptItemSave->dwItemCode", __LINE__);
    w.Put(r.dwItemCode, 32);
    w.Put(r.bLocation, 5);
    w.Put(r.bNumItemsAttached, 3);
    w.Put(static_cast<u32>(r.nLevelId), 12);
    w.Put(r.bMode, 3);
    w.Put(r.bSpecMods, 4);
    w.Put(static_cast<u32>(r.nValue), 20);
    w.Put(r.dwDurability, 8);
    w.Put(r.dwMaxDurability, 8);
    w.Put(r.dwX, 5);
    w.Put(r.dwY, 3);
    // Negative values go out as the low 10 bits and are restored by Signed when read.
    w.Put(static_cast<u32>(r.nModClass), 10);
    w.Put(r.dwUnitSeed, 32);
    w.Put(r.dwItemSeed, 32);
    w.Put(r.bPage, 8);
  }
  const i32 used = w.Finish();
  // Tested after Finish because the last partial word can itself overflow the buffer.
  Check(!w.b.bOverflow, "Out of memory in save buffer.\n", __LINE__);
  return used;
}

// Returns the bytes consumed, so a caller can step to what follows, or 0 on failure. After a
// failure the record may be partly filled and must not be used.
i32 ItemSaveUnpackRecord(ItemSave* out, const u8* buffer, i32 length) {
  std::memset(out, 0, sizeof(*out));
  if (!buffer || length <= 0) return 0;
  const i32 n = length < ITEMSAVE_PACKED_MAX ? length : ITEMSAVE_PACKED_MAX;
  Reader b(buffer, n);
  ItemSave& r = *out;
  r.dwFlags = b.Get(32);
  i32 used = 0;
  if (r.dwFlags & ITEMSAVE_FLAG_COMPACT) {
    r.wVersion = static_cast<u16>(b.Get(10));
    if (r.dwFlags & ITEMSAVE_FLAG_SHORT) {
      // The short layout stores no level, so it is set to 1.
      r.nLevelId = 1;
      r.bLocation = static_cast<u8>(b.Get(5));
      r.bMode = static_cast<u8>(b.Get(3));
      r.dwX = b.Get(5);
      r.dwY = b.Get(3);
      r.bPage = static_cast<u8>(b.Get(8));
      if (r.dwFlags & ITEMSAVE_FLAG_EAR) {
        r.nModClass = static_cast<i32>(b.Get(3));
        r.bEarLevel = static_cast<u8>(b.Get(8));
        for (i32 i = 0; i < kNameChars; ++i) r.szPlayerName[i] = static_cast<char>(b.Get(7));
        // An ear stores no item code; its flag implies it.
        r.dwItemCode = ItemCode("ear ");
      } else {
        r.dwItemCode = b.Get(32);
      }
    } else {
      r.dwItemCode = b.Get(32);
      ReadHead(b, r);
      ReadBody(b, r);
    }
    // One test covers all the reads above, and it comes before the code lookup because a short
    // record yields zeros.
    if (b.overflow) {
      LogPrintf("Item save: a packed record runs past its %d bytes", length);
      return 0;
    }
    i32 row = 0;
    if (!DataTablesGetItemsRecordFromCode(r.dwItemCode, &row)) {
      LogPrintf("Item save: a packed record names the unknown item code 0x%08X", r.dwItemCode);
      return 0;
    }
    // The class is not stored in the packed form; it is found from the item code in the current
    // tables.
    r.dwClass = static_cast<u32>(row);
    used = b.Used();
  } else {
    if (length < ITEMSAVE_OLD_SIZE) {
      LogPrintf("Item save: an old record needs %d bytes, %d given", ITEMSAVE_OLD_SIZE, length);
      return 0;
    }
    r.wVersion = 0;
    if (r.dwFlags & ITEMSAVE_FLAG_EAR) {
      r.bLocation = static_cast<u8>(b.Get(5));
      r.nLevelId = 1;
      // Ten bits are read and dropped so that the fields after them line up.
      b.Get(10);
      r.bMode = static_cast<u8>(b.Get(3));
      r.dwX = b.Get(5);
      r.dwY = b.Get(3);
      r.nModClass = b.Signed(10);
      r.bPage = static_cast<u8>(b.Get(8));
      r.bEarLevel = static_cast<u8>(b.Get(8));
      for (i32 i = 0; i < kNameChars; ++i) {
        const char c = static_cast<char>(b.Get(7));
        // The rest of the name stays unread, which does no harm: nothing follows it, and the old
        // form's size is fixed.
        if (!c) break;
        r.szPlayerName[i] = c;
      }
      r.dwItemCode = ItemCode("ear ");
      i32 row = 0;
      if (DataTablesGetItemsRecordFromCode(r.dwItemCode, &row)) r.dwClass = static_cast<u32>(row);
    } else {
      ReadHead(b, r);
      const i32 old = static_cast<i32>(b.Get(10));
      ReadBody(b, r);
      // The old form names its item by an index from an older numbering, which is translated
      // before the row and its code can be found.
      const i32 current = DataTablesGetItemIndexFromOldIndex(old);
      const ItemsRecord* row = current >= 0 ? DataTablesGetItemsRecord(current) : nullptr;
      if (!row) {
        LogPrintf("Item save: an old record's item index %d has no row", old);
        std::memset(out, 0, sizeof(*out));
        return 0;
      }
      r.dwClass = static_cast<u32>(current);
      r.dwItemCode = row->dwCode;
    }
    used = ITEMSAVE_OLD_SIZE;
  }
  return used;
}

i32 ItemSaveWriteItem(Unit* item, u8* buffer, i32 remaining) {
  if (item->dwFlags & ITEMSAVE_UNIT_NOT_SAVED) return 0;
  // Room for a whole entry is demanded up front because the packer is given its maximum size, not
  // what remains.
  Check(remaining >= ITEMSAVE_ENTRY_ROOM, "Out of memory in save buffer.\n", __LINE__);
  ItemSave r;
  ItemSaveBuildRecord(&r, item);
  i32 at = 0;
  // The marker is written byte by byte, low byte first, in front of every record.
  buffer[at++] = static_cast<u8>(ITEMSAVE_MARKER & 0xFF);
  buffer[at++] = static_cast<u8>(ITEMSAVE_MARKER >> 8);
  at += ItemSavePackRecord(buffer + at, &r, ITEMSAVE_PACKED_MAX);
  // Contained items follow their holder directly, each with its own marker. The holder's record
  // carries their number.
  if (r.bNumItemsAttached > 0 && item->pInventory) {
    for (Unit* inner = INVENTORYGetFirstItem(item->pInventory); inner; inner = INVENTORYGetNextItem(inner)) {
      Check(remaining - at >= ITEMSAVE_ENTRY_ROOM, "Out of memory in save buffer.\n", __LINE__);
      ItemSave s;
      ItemSaveBuildRecord(&s, inner);
      buffer[at++] = static_cast<u8>(ITEMSAVE_MARKER & 0xFF);
      buffer[at++] = static_cast<u8>(ITEMSAVE_MARKER >> 8);
      at += ItemSavePackRecord(buffer + at, &s, ITEMSAVE_PACKED_MAX);
    }
  }
  return at;
}

i32 ItemSaveWriteInventory(Inventory* inventory, u8* buffer, i32 size, i32) {
  Check(size >= 4, "Out of memory in save buffer.\n", __LINE__);
  buffer[0] = static_cast<u8>(ITEMSAVE_MARKER & 0xFF);
  buffer[1] = static_cast<u8>(ITEMSAVE_MARKER >> 8);
  buffer[2] = buffer[3] = 0;
  // A missing inventory still yields a valid header with a count of 0.
  if (!inventory) return 4;
  Unit* cursor = INVENTORYGetCursorItem(inventory);
  Unit* right = INVENTORYGetItemFromBodyLoc(inventory, 4);
  Unit* left = INVENTORYGetItemFromBodyLoc(inventory, 5);
  // The count skips the same items that ItemSaveWriteItem leaves out, so it matches the records
  // written. Items inside others are not included.
  u32 count = 0;
  for (Unit* it = INVENTORYGetFirstItem(inventory); it; it = INVENTORYGetNextItem(it))
    if (!(it->dwFlags & ITEMSAVE_UNIT_NOT_SAVED)) ++count;
  if (cursor && !(cursor->dwFlags & ITEMSAVE_UNIT_NOT_SAVED)) ++count;
  buffer[2] = static_cast<u8>(count);
  // The count is stored low byte first: 300 is written as 44, then 1.
  buffer[3] = static_cast<u8>(count >> 8);
  i32 at = 4;
  auto write = [&](Unit* it) {
    // Null is accepted, so empty hands and an empty cursor need no test.
    if (it) at += ItemSaveWriteItem(it, buffer + at, size - at);
  };
  for (Unit* it = INVENTORYGetFirstItem(inventory); it; it = INVENTORYGetNextItem(it)) {
    if (!it) Broken("hItem", __LINE__);
    // Hand items are held back so that they come after the rest of the chain.
    if (it == right || it == left) continue;
    write(it);
  }
  // The hand with the wielded item is written first. If there is no wielded item, or it is not the
  // one at location 5, location 4 goes first.
  Unit* active = inventory->wieldItemId != -1 ? FindById(inventory, inventory->wieldItemId) : nullptr;
  if (active && active == left) {
    write(left);
    write(right);
  } else {
    write(right);
    write(left);
  }
  write(cursor);
  return at;
}
