// The compact item save over the sample data: records packed as the kit's own
// writer packs them, the three forms read back, the records the reader
// refuses, and a whole inventory written as a list and read back field for
// field.
#include <cstring>
#include <string>
#include <vector>

#include "ItemKit.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/SaveLoad/saveload.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "kit/LegacyWriter.h"

namespace {

namespace legacy = vqdata::legacy;

// Tests the compact item record in both directions. Record makes a blank record for an item code,
// Fields hands its values to the kit's own writer, and Expected works out what the reader should
// give back once widths and forms have dropped or changed some values. ExpectSame then compares
// field by field. The single-record tests use those bytes for round trips, old records and
// refusals, while the inventory tests walk the written list entry by entry with the same helpers.
class ItemSaveCompact : public itemtest::ItemKit {
 protected:
  // The record as the reader gives it back after packing.
  ItemSave Expected(ItemSave b) {
    // The item's row picks the form: a set nCompactsave means short, and a class without a row is
    // expected to use the long form.
    const ItemsRecord* row = DataTablesGetItemsRecord(static_cast<i32>(b.dwClass));
    const bool shortForm = row && row->nCompactsave;
    // A coordinate too large for its field becomes 0 instead of losing its high bits: x 40 gives
    // 0, not 40 & 31 = 8. Since b is a copy, the caller's record keeps its value.
    if (b.dwX >= 32) b.dwX = 0;
    if (b.dwY >= 8) b.dwY = 0;
    ItemSave e{};
    e.dwFlags = b.dwFlags | ITEMSAVE_FLAG_COMPACT | (shortForm ? ITEMSAVE_FLAG_SHORT : 0);
    e.wVersion = b.wVersion;
    e.bLocation = b.bLocation;
    e.bMode = b.bMode;
    e.dwX = b.dwX;
    e.dwY = b.dwY;
    e.bPage = b.bPage;
    e.dwClass = b.dwClass;
    e.dwItemCode = b.dwItemCode;
    // The short form carries no level, quality, value, durability or seeds, so those stay zero
    // from the initializer, except the level id, which comes back as 1. The class, level and name
    // of an ear survive only under the ear flag.
    if (shortForm) {
      e.nLevelId = 1;
      if (b.dwFlags & ITEMSAVE_FLAG_EAR) {
        // An ear keeps three bits of the class, so the result lies in 0..7, while the long form
        // below returns nModClass whole and with its sign.
        e.nModClass = b.nModClass & 7;
        e.bEarLevel = b.bEarLevel;
        std::memcpy(e.szPlayerName, b.szPlayerName, sizeof(e.szPlayerName));
      }
      return e;
    }
    e.bNumItemsAttached = b.bNumItemsAttached;
    e.nLevelId = b.nLevelId;
    e.bSpecMods = b.bSpecMods;
    // Read back as a signed number of its 20 bits.
    e.nValue = b.nValue >= (1 << 19) ? b.nValue - (1 << 20) : b.nValue;
    // The low byte alone survives, so the sword's 300 comes back as 300 - 256 = 44.
    e.dwDurability = b.dwDurability & 0xFF;
    e.dwMaxDurability = b.dwMaxDurability & 0xFF;
    e.nModClass = b.nModClass;
    e.dwUnitSeed = b.dwUnitSeed;
    e.dwItemSeed = b.dwItemSeed;
    return e;
  }
  // Uses EXPECT rather than ASSERT, so one run reports all the fields that differ, with the macro
  // adding the field's name to the message. A new ItemSave field needs a line here and in
  // Expected, or a loss of it goes unnoticed.
  static void ExpectSame(const ItemSave& a, const ItemSave& b, const std::string& what) {
#define VQ_FIELD(f) EXPECT_EQ(a.f, b.f) << what << ": " #f
    VQ_FIELD(bLocation);
    VQ_FIELD(bNumItemsAttached);
    VQ_FIELD(nLevelId);
    VQ_FIELD(dwClass);
    VQ_FIELD(bMode);
    VQ_FIELD(bSpecMods);
    VQ_FIELD(nValue);
    VQ_FIELD(dwDurability);
    VQ_FIELD(dwMaxDurability);
    VQ_FIELD(dwX);
    VQ_FIELD(dwY);
    VQ_FIELD(nModClass);
    VQ_FIELD(dwFlags);
    VQ_FIELD(dwUnitSeed);
    VQ_FIELD(dwItemSeed);
    VQ_FIELD(bPage);
    VQ_FIELD(bEarLevel);
    VQ_FIELD(wVersion);
    VQ_FIELD(dwItemCode);
#undef VQ_FIELD
    // Compares 16 bytes by explicit length, because a full name has no terminating zero within
    // them and bytes after an early zero must match too.
    EXPECT_EQ(std::string(a.szPlayerName, 16), std::string(b.szPlayerName, 16)) << what;
  }
  // Pads the code with spaces to four characters, so "swd" is looked up as "swd ". Everything but
  // the code and its class stays zero for the test to fill in.
  ItemSave Record(const char* code) {
    ItemSave r{};
    char c[5] = "    ";
    for (int i = 0; i < 4 && code[i]; ++i) c[i] = code[i];
    r.dwItemCode = ItemCode(c);
    r.dwClass = static_cast<u32>(DataTablesGetItemsIndexFromCode(r.dwItemCode));
    return r;
  }
  // Translates a record into the writer's input. The coordinate rule is applied here, before
  // writing, and the u8 casts cut durability to its low byte just as Expected does. The old index
  // is not set, so the result suits the long and short writers but not OldRecord.
  static legacy::Item Fields(const ItemSave& r) {
    legacy::Item i;
    i.flags = r.dwFlags;
    i.version = r.wVersion;
    i.code = r.dwItemCode;
    i.location = r.bLocation;
    i.attached = r.bNumItemsAttached;
    i.levelId = static_cast<u16>(r.nLevelId);
    i.mode = r.bMode;
    i.quality = r.bSpecMods;
    i.value = r.nValue;
    i.durability = static_cast<u8>(r.dwDurability);
    i.maxDurability = static_cast<u8>(r.dwMaxDurability);
    i.x = static_cast<u8>(r.dwX < 32 ? r.dwX : 0);
    i.y = static_cast<u8>(r.dwY < 8 ? r.dwY : 0);
    i.modClass = r.nModClass;
    i.unitSeed = r.dwUnitSeed;
    i.itemSeed = r.dwItemSeed;
    i.page = r.bPage;
    i.earLevel = r.bEarLevel;
    // The length is bounded at 16 since a name may fill its field without a terminating zero.
    i.earName = std::string(r.szPlayerName, strnlen(r.szPlayerName, 16));
    return i;
  }
};

// Packing is compared byte for byte with the kit writer's output, and the reader is then fed the
// writer's bytes, not the packer's. Matching mistakes in packing and unpacking therefore can't
// cancel out.
TEST_F(ItemSaveCompact, RecordsPackAsTheKitWriterPacksThemAndReadBack) {
  ItemSave sword = Record("swd");
  sword.dwFlags = ITEMFLAG_IDENTIFIED;
  sword.wVersion = 101;
  sword.bLocation = 4;
  sword.bNumItemsAttached = 2;
  // The largest level id the packer accepts; 4096 halts it, as the last test shows. The scroll's
  // version 1023 and location 31 sit at their limits in the same way.
  sword.nLevelId = 4095;
  sword.bMode = 1;
  sword.bSpecMods = 7;
  // All 20 bits set. As 1048575 is at least 524288, Expected subtracts 1048576 and the value reads
  // back as -1.
  sword.nValue = (1 << 20) - 1;
  sword.dwDurability = 300;  // 8 bits are kept
  sword.dwMaxDurability = 250;
  sword.dwX = 3;
  sword.dwY = 9;  // saved as 0
  // The low end of a signed 10-bit range, whose high end is the 511 that the packer still accepts.
  sword.nModClass = -512;
  sword.dwUnitSeed = 0xDEADBEEF;
  sword.dwItemSeed = 0x12345678;
  sword.bPage = 0xFF;
  ItemSave scroll = Record("isc");
  scroll.wVersion = 1023;
  scroll.bLocation = 31;
  scroll.bMode = 7;
  scroll.dwX = 40;  // saved as 0
  scroll.dwY = 7;
  scroll.bPage = 2;
  ItemSave ear = Record("ear");
  ear.dwFlags = ITEMSAVE_FLAG_EAR;
  ear.nModClass = 5;
  ear.bEarLevel = 99;
  // Exactly 16 characters, so the copy leaves out the literal's terminating zero and the name
  // fills its field.
  std::memcpy(ear.szPlayerName, "Threnody-Vale-15", 16);
  struct Case {
    const char* what;
    ItemSave record;
    bool shortForm;
    i32 bytes;
  };
  const Case cases[] = {
      {"long sword", sword, false, 29},  // 227 bits
      {"short scroll", scroll, true, 13},  // 98 bits
      {"short ear", ear, true, 24},  // 189 bits
  };
  for (const Case& c : cases) {
    u8 packed[ITEMSAVE_PACKED_MAX] = {};
    const i32 n = ItemSavePackRecord(packed, &c.record, ITEMSAVE_PACKED_MAX);
    EXPECT_EQ(n, c.bytes) << c.what;
    const std::vector<u8> want = c.shortForm ? legacy::ShortRecord(Fields(c.record)) : legacy::LongRecord(Fields(c.record));
    EXPECT_EQ(std::vector<u8>(packed, packed + n), want) << c.what;
    ItemSave back;
    EXPECT_EQ(ItemSaveUnpackRecord(&back, want.data(), static_cast<i32>(want.size())), c.bytes) << c.what;
    ExpectSame(back, Expected(c.record), c.what);
  }
}

// An old record names its item by an old index instead of a code. The reader must map that index
// to a row and fill in both class and code from it, and the version reads as 0. Negative value and
// class numbers show that signs survive.
TEST_F(ItemSaveCompact, OldRecordsReadThroughTheOldIndexMap) {
  legacy::Item potion;
  potion.location = 2;
  potion.attached = 1;
  potion.levelId = 77;
  potion.oldIndex = 3;
  potion.mode = 2;
  potion.quality = 4;
  potion.value = -5;
  potion.durability = 10;
  potion.maxDurability = 20;
  potion.x = 9;
  potion.y = 3;
  potion.modClass = -3;
  potion.unitSeed = 0xAAAA5555;
  potion.itemSeed = 42;
  potion.page = 1;
  const std::vector<u8> bytes = legacy::OldRecord(potion);
  ASSERT_EQ(bytes.size(), 25u);
  ItemSave r;
  ASSERT_EQ(ItemSaveUnpackRecord(&r, bytes.data(), 25), 25);
  const i32 row = DataTablesGetItemIndexFromOldIndex(3);
  EXPECT_EQ(r.dwClass, static_cast<u32>(row));
  EXPECT_EQ(r.dwItemCode, DataTablesGetItemsRecord(row)->dwCode);
  EXPECT_EQ(r.wVersion, 0);
  EXPECT_EQ(r.nValue, -5);
  EXPECT_EQ(r.nModClass, -3);
  EXPECT_EQ(r.nLevelId, 77);
  EXPECT_EQ(r.dwX, 9u);
  EXPECT_EQ(r.dwY, 3u);
  EXPECT_EQ(r.dwUnitSeed, 0xAAAA5555u);
  EXPECT_EQ(r.bPage, 1);

  // An old ear's name ends at its first zero.
  legacy::Item ear;
  ear.flags = ITEMSAVE_FLAG_EAR;
  ear.location = 0;
  ear.x = 1;
  ear.y = 2;
  ear.modClass = 4;
  ear.earLevel = 30;
  ear.earName = "Mira";
  const std::vector<u8> earBytes = legacy::OldRecord(ear);
  ASSERT_EQ(ItemSaveUnpackRecord(&r, earBytes.data(), 25), 25);
  EXPECT_STREQ(r.szPlayerName, "Mira");
  // The test gives this ear its flag but no old index, and still expects the ear's code. Its level
  // id is 1, as in short records.
  EXPECT_EQ(r.dwItemCode, ItemCode("ear "));
  EXPECT_EQ(r.nLevelId, 1);
  EXPECT_EQ(r.bEarLevel, 30);
  EXPECT_EQ(r.nModClass, 4);
}

// A refusal is a return of 0. The first five cases claim too few bytes for their record, while the
// last two have their full length and fail on the item they name.
TEST_F(ItemSaveCompact, RecordsThatRunPastTheirBytesOrNameNoRowAreRefused) {
  ItemSave sword = Record("swd");
  sword.nLevelId = 3;
  const std::vector<u8> longBytes = legacy::LongRecord(Fields(sword));
  const std::vector<u8> shortBytes = legacy::ShortRecord(Fields(Record("isc")));
  legacy::Item old;
  old.oldIndex = 3;
  const std::vector<u8> oldBytes = legacy::OldRecord(old);
  legacy::Item noRow;
  noRow.oldIndex = 1000;
  legacy::Item unknown;
  unknown.code = legacy::Code("zz9 ");
  struct Case {
    const char* what;
    std::vector<u8> bytes;
    // Passed apart from the buffer, which still holds the whole record, so the reader has to go by
    // this number and not by what lies behind it.
    i32 length;
  };
  const Case cases[] = {
      {"long, one byte short", longBytes, static_cast<i32>(longBytes.size()) - 1},
      {"short, one byte short", shortBytes, static_cast<i32>(shortBytes.size()) - 1},
      {"only the flags", longBytes, 4},
      {"nothing", longBytes, 0},
      {"old, one byte short", oldBytes, 24},
      {"old index without a row", legacy::OldRecord(noRow), 25},
      {"unknown code", legacy::LongRecord(unknown), 29},
  };
  for (const Case& c : cases) {
    ItemSave r;
    EXPECT_EQ(ItemSaveUnpackRecord(&r, c.bytes.data(), c.length), 0) << c.what;
  }
}

TEST_F(ItemSaveCompact, AWholeInventoryReadsBackFieldForField) {
  Unit* p = NewPlayer();
  Inventory* inv = p->pInventory;
  u32 seed = 1000;
  // Gives successive items different seeds, levels and stat 72, so that swapped entries show up.
  // The helm, made first, gets init seed 1001, start seed 7007, level 1001 and 1001 % 200 = 1.
  auto item = [&](const char* code) {
    Unit* it = NewItem(code);
    it->dwInitSeed = ++seed;
    ITEMSDataSetStartSeed(it, seed * 7);
    ITEMSDataSetLevelId(it, static_cast<i32>(seed % 4096));
    StatsSetUnitStat(it, 72, static_cast<i32>(seed % 200), 0);
    StatsSetUnitStat(it, 73, 200, 0);
    return it;
  };
  struct Worn {
    const char* code;
    i32 location;
  };
  const Worn worn[] = {{"hlm", 1}, {"bdy", 3}, {"shd", 5}, {"swd", 4}, {"blt", 8}, {"bts", 9}};
  std::vector<Unit*> placed;
  Unit* helm = nullptr;
  for (const Worn& w : worn) {
    Unit* it = item(w.code);
    ITEMSDataSetBodyLocation(it, static_cast<u8>(w.location));
    it->dwMode = 1;
    ASSERT_EQ(INVENTORYPlaceItemAtBodyLoc(inv, it, w.location), 1) << w.code;
    if (w.location == 1) helm = it;
    placed.push_back(it);
  }
  // The helm carries a gem in its own inventory.
  Unit* gem = item("gmr");
  // Must come before the store, which puts the gem into helm->pInventory.
  INVENTORYAlloc(nullptr, helm);
  ASSERT_EQ(INVENTORYStoreItem(helm->pInventory, gem), 1);
  for (i32 s = 0; s < 4; ++s) ASSERT_EQ(INVENTORYPlaceInBelt(inv, item("hp1"), s), 1);
  const char* pack[] = {"isc", "tsc", "mp1", "hp2", "gms"};
  for (i32 k = 0; k < 5; ++k) ASSERT_EQ(INVENTORYPlaceItemInPage(inv, item(pack[k]), k, 0, 0, 0), 1) << pack[k];
  Unit* skipped = item("hp3");
  ASSERT_EQ(INVENTORYPlaceItemInPage(inv, skipped, 6, 0, 0, 0), 1);
  skipped->dwFlags |= ITEMSAVE_UNIT_NOT_SAVED;
  Unit* cursor = item("ssc");
  INVENTORYSetCursorItem(inv, cursor);

  // What the list must hold, in its order: the list without the arm items,
  // the right arm then the left, the cursor; the gem after its helm.
  std::vector<Unit*> want;
  Unit* right = INVENTORYGetItemFromBodyLoc(inv, 4);
  Unit* left = INVENTORYGetItemFromBodyLoc(inv, 5);
  i32 listed = 0;
  for (Unit* it = INVENTORYGetFirstItem(inv); it; it = INVENTORYGetNextItem(it)) {
    if (it == skipped) continue;
    // Counts the arm items before they are set aside, because the header includes them although
    // they are written later.
    ++listed;
    if (it == right || it == left) continue;
    want.push_back(it);
    if (it == helm) want.push_back(gem);
  }
  want.push_back(right);
  want.push_back(left);
  want.push_back(cursor);

  std::vector<u8> buf(8192);
  const i32 n = ItemSaveWriteInventory(inv, buf.data(), static_cast<i32>(buf.size()), 0);
  ASSERT_GT(n, 4);
  EXPECT_EQ(buf[0], 'J');
  EXPECT_EQ(buf[1], 'M');
  // The count is a little-endian 16-bit number of listed items plus the cursor. The gem has an
  // entry of its own but is not counted, so the list holds one entry more than the header says.
  EXPECT_EQ(buf[2] | buf[3] << 8, listed + 1);
  i32 at = 4;
  for (size_t k = 0; k < want.size(); ++k) {
    ASSERT_LT(at + 2, n) << k;
    EXPECT_EQ(buf[at], 'J') << k;
    EXPECT_EQ(buf[at + 1], 'M') << k;
    at += 2;
    ItemSave back, built;
    const i32 used = ItemSaveUnpackRecord(&back, buf.data() + at, n - at);
    // Stops the test here, since without a length the start of the next entry is unknown.
    ASSERT_GT(used, 0) << k;
    at += used;
    // The expectation is built from the live unit, so the check covers the whole path from unit to
    // bytes and back.
    ItemSaveBuildRecord(&built, want[k]);
    ExpectSame(back, Expected(built), std::string("entry ") + std::to_string(k));
  }
  // The entries must use up the written length exactly, with nothing left behind the cursor's.
  EXPECT_EQ(at, n);
}

TEST_F(ItemSaveCompact, AnInventoryWithOnlyACursorItemWritesOneEntry) {
  Unit* p = NewPlayer();
  Unit* cursor = NewItem("isc");
  INVENTORYSetCursorItem(p->pInventory, cursor);
  std::vector<u8> buf(256);
  const i32 n = ItemSaveWriteInventory(p->pInventory, buf.data(), 256, 0);
  // Header 4, entry mark 2 and the 13 bytes of a short record make 19.
  EXPECT_EQ(n, 4 + 2 + 13);
  EXPECT_EQ(buf[2], 1);
  EXPECT_EQ(buf[3], 0);
  // Without an inventory just the header is written. The buffer still holds the count 1 from
  // before, so the zero must really be stored.
  EXPECT_EQ(ItemSaveWriteInventory(nullptr, buf.data(), 256, 0), 4);
  EXPECT_EQ(buf[2] | buf[3], 0);
}

// Each case puts one field at the first value past its limit. The text is matched as a pattern
// against the halt message, so rewording the packer's check breaks the case.
TEST_F(ItemSaveCompact, FieldsOutOfTheirWidthsAreBrokenInvariants) {
  struct Case {
    const char* what;
    void (*set)(ItemSave&);
  };
  const Case cases[] = {
      {"ptItemSave->bLocation < 32", [](ItemSave& r) { r.bLocation = 32; }},
      {"ptItemSave->wVersion < 1024", [](ItemSave& r) { r.wVersion = 1024; }},
      {"ptItemSave->nLevelId < 4096", [](ItemSave& r) { r.nLevelId = 4096; }},
      {"ptItemSave->nModClass < 512", [](ItemSave& r) { r.nModClass = 512; }},
  };
  for (const Case& c : cases) {
    // A fresh record per case keeps the earlier case's bad field from triggering the halt.
    ItemSave r = Record("swd");
    c.set(r);
    u8 out[ITEMSAVE_PACKED_MAX];
    // The kit's open tables make the sanitizer's leak check change the exit code.
    EXPECT_DEATH(ItemSavePackRecord(out, &r, ITEMSAVE_PACKED_MAX), c.what);
  }
}

}  // namespace
