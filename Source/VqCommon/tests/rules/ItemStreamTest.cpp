// The item record over the sample data: field widths of the edge cases, what
// the message form withholds, the stat lists, and the records the reader
// refuses (damaged ones made by splicing bits into good records).
#include <functional>

#include "Corbel/Src/BitBuffer.h"
#include "ItemKit.h"
#include "VqCommon/DATATBLS/Affixes.h"
#include "VqCommon/DATATBLS/Gems.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/DATATBLS/QualityItems.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemStream.h"
#include "VqCommon/UNITS/UnitPosition.h"

namespace {

// Holds the trimmed bytes together with the exact number of bits written. The tests need both,
// because a field that is one bit too wide can vanish in the padding of the last byte.
struct Record {
  std::vector<u8> bytes;
  i32 bits = 0;
};

// Shared helpers for the three test groups below. Items are written through Write and read back
// through Read into a fresh unit, so nothing left on the original can make a comparison pass.
class ItemStreamTest : public itemtest::ItemKit {
 protected:
  // Writes into a buffer larger than the records need, then cuts it to the used bytes, so that
  // Read gets the true length as its limit. The flag save picks the save form, otherwise the
  // message form is written.
  Record Write(Unit* item, bool save, bool baseOnly = false) {
    Record r;
    r.bytes.resize(4096);
    BitBuffer b;
    BitBufferInit(&b, r.bytes.data(), 4096);
    ITEMSWriteRecord(item, &b, save ? 1 : 0, 1, baseOnly ? 1 : 0);
    // Whole bytes done plus the bits begun in the next one: the plain ring's 134 bits are 16 * 8 +
    // 6 and fill 17 bytes.
    r.bits = b.nBytesDone * 8 + b.nBit;
    r.bytes.resize(static_cast<std::size_t>(BitBufferGetBytesUsed(&b)));
    return r;
  }
  // An item unit of class 0 with item data and a static path but no content. Both must exist
  // before a read, which stores fields and a position in them.
  Unit* Blank() {
    Unit* u = NewUnit(UNIT_ITEM, 0);
    ITEMSDataInit(nullptr, u);
    UnitAllocStaticPath(u, __FILE__, __LINE__);
    return u;
  }
  // The error output of reading the bytes into a fresh unit (kept in *out).
  i32 Read(const std::vector<u8>& bytes, bool save, Unit** out = nullptr, i32 version = 96, i32* used = nullptr,
           i32* sockets = nullptr) {
    Unit* u = Blank();
    // Starts at a value the tests never expect, so a reader that leaves the error output unset
    // fails the checks for 0 and for 1 alike.
    i32 error = -1;
    const i32 n = ITEMSReadFromSave(u, bytes.data(), static_cast<i32>(bytes.size()), save ? 1 : 0, sockets, version,
                                    &error);
    // The reader's return value is the number of bytes it consumed. It is separate from the error,
    // which is what this helper returns.
    if (used) *used = n;
    if (out) *out = u;
    return error;
  }
  // Mode 3 puts the ring on the ground and mode 0 in an inventory cell. The mode decides which
  // position fields the record carries, and with them its length.
  Unit* Ring(u32 mode = 3) {
    Unit* it = NewItem("rin");
    it->dwMode = mode;
    return it;
  }
  // Allocates a list for the item, links it and then gives it its state. The tests use flags 0x40
  // with state 0 for the item's own list, and 0x2040 with states from 165 on for set bonuses.
  StatList* List(Unit* item, u32 flags, i32 state) {
    StatList* l = StatsAllocList(nullptr, flags, 0, UNIT_ITEM, item->dwUnitId, __FILE__, __LINE__);
    StatsListLinkToUnit(item, l, 1);
    StatsListSetState(l, state);
    return l;
  }
};

// The first bits of a record, then fields of its own.
std::vector<u8> Splice(const std::vector<u8>& from, i32 bits, const std::vector<std::pair<u32, i32>>& tail) {
  // The 64 spare bytes are the room for the tail. The longest one here, the ear with 20 letters,
  // needs 234 bits or 30 bytes.
  std::vector<u8> out(from.size() + 64);
  BitBuffer src, dst;
  BitBufferInit(&src, const_cast<u8*>(from.data()), static_cast<i32>(from.size()));
  BitBufferInit(&dst, out.data(), static_cast<i32>(out.size()));
  // Copies in pieces of at most 32 bits, since one read returns a single u32. With bits at 0
  // nothing is copied and the record is built from the tail alone.
  for (i32 left = bits; left > 0; left -= 32) {
    const i32 n = left < 32 ? left : 32;
    BitBufferWrite(&dst, BitBufferReadBits(&src, n), n);
  }
  for (const auto& [v, n] : tail) BitBufferWrite(&dst, v, n);
  out.resize(static_cast<std::size_t>(BitBufferGetBytesUsed(&dst)));
  return out;
}

// The record with n bits at bit `at` replaced by value.
std::vector<u8> Patch(const Record& r, i32 at, u32 value, i32 n) {
  // Works on a copy and keeps the length, so the fields after the patch stay where they were. The
  // caller must keep at + n inside the record.
  std::vector<u8> out = r.bytes;
  for (i32 k = 0; k < n; ++k) {
    const i32 bit = at + k;
    // Bits count from the lowest of each byte, as in the bit buffer: bit 76 is byte 9, mask 1 <<
    // 4.
    const u8 mask = static_cast<u8>(1u << (bit & 7));
    out[bit >> 3] = static_cast<u8>((value >> k) & 1 ? out[bit >> 3] | mask : out[bit >> 3] & ~mask);
  }
  return out;
}

// The three empty classes only give the test groups names of their own; the helpers are the same.
class ItemStreamLayout : public ItemStreamTest {};
class ItemStreamLists : public ItemStreamTest {};
class ItemStreamRefusals : public ItemStreamTest {};

TEST_F(ItemStreamLayout, FieldWidthsOfTheEdgeCases) {
  // One item to build, the length its message form must have, and a check that gets the original
  // as well as the unit read back. The original matters where writing changes it, as with level 0.
  struct Case {
    const char* name;
    std::function<Unit*()> make;
    i32 bits;  // message form, -1 unchecked
    std::function<void(Unit* original, Unit* read)> check;
  };
  const Case cases[] = {
      {"ring on the ground", [&] { return Ring(); }, 134,
       [](Unit*, Unit* r) { EXPECT_EQ(UnitGetX(r), 0); }},
      {"ring in cell (12, 3)",
       [&] {
         // In a cell the 32 position bits of the ground form give way to 15 bits, so the record
         // shrinks from 134 to 117.
         Unit* it = Ring(0);
         UnitSetStaticX(it, 12);
         UnitSetStaticY(it, 3);
         ITEMSDataSetPage(it, 4);
         ITEMSDataSetBodyLocation(it, 9);
         return it;
       },
       134 - 32 + 15,
       [](Unit*, Unit* r) {
         EXPECT_EQ(UnitGetX(r), 12);
         EXPECT_EQ(UnitGetY(r), 3);
         EXPECT_EQ(ITEMSDataGetPage(r), 4);
         EXPECT_EQ(ITEMSDataGetBodyLocation(r), 9);
       }},
      {"cell x 20 and no page",
       [&] {
         Unit* it = Ring(0);
         // A cell x of 20 comes back as 15: it is held at the largest value of four bits. Plain
         // truncation would give 4 and move the item to a wrong but believable cell.
         UnitSetStaticX(it, 20);
         ITEMSDataSetPage(it, 0xFF);
         return it;
       },
       -1,
       [](Unit*, Unit* r) {
         EXPECT_EQ(UnitGetX(r), 15);
         EXPECT_EQ(ITEMSDataGetPage(r), 0xFF);
       }},
      {"level 0",
       [&] {
         Unit* it = Ring();
         // Set in the data directly to get a 0 into the record's source. The check expects the
         // original to hold 1 afterwards too, not just the copy.
         ITEMSGetItemData(it)->nLevelId = 0;
         return it;
       },
       134,
       [](Unit* o, Unit* r) {
         EXPECT_EQ(ITEMSGetItemData(o)->nLevelId, 1);
         EXPECT_EQ(ITEMSGetItemData(r)->nLevelId, 1);
       }},
      {"level 120",
       [&] {
         Unit* it = Ring();
         ITEMSDataSetLevelId(it, 120);
         return it;
       },
       134, [](Unit*, Unit* r) { EXPECT_EQ(ITEMSGetItemData(r)->nLevelId, 99); }},
      {"gold 4095",
       [&] {
         Unit* it = NewItem("gld");
         it->dwMode = 3;
         // 4095 is the largest number of 12 bits. The next case is one higher, and the amount then
         // takes 33 bits instead of 13, for totals of 156 and 176.
         StatsSetUnitStat(it, 14, 4095, 0);
         return it;
       },
       134 + 13 + 9, [](Unit*, Unit* r) { EXPECT_EQ(StatsGetUnitStat(r, 14, 0), 4095); }},
      {"gold 4096",
       [&] {
         Unit* it = NewItem("gld");
         it->dwMode = 3;
         StatsSetUnitStat(it, 14, 4096, 0);
         return it;
       },
       134 + 33 + 9, [](Unit*, Unit* r) { EXPECT_EQ(StatsGetUnitStat(r, 14, 0), 4096); }},
      {"ear: no code in its compact body",
       [&] {
         Unit* it = NewItem("ear");
         it->dwMode = 3;
         // The ear flag selects a body with a file index in 3 bits, a level in 7 and the name in 7
         // bits for each character. "Abc" takes four of them with its terminator, which brings the
         // record to 115 bits.
         ITEMSDataSetFlags(it, ITEMFLAG_EAR, 1);
         ITEMSSetFileIndex(it, 5);
         ITEMSDataSetNameLevel(it, 77);
         ITEMSDataSetPlayerName(it, "Abc");
         return it;
       },
       32 + 10 + 3 + 32 + 3 + 7 + 4 * 7,
       [](Unit* o, Unit* r) {
         EXPECT_EQ(r->dwClassId, o->dwClassId);
         EXPECT_STREQ(ITEMSDataGetPlayerName(r), "Abc");
         EXPECT_EQ(ITEMSDataGetNameLevel(r), 77);
         EXPECT_EQ(ITEMSGetFileIndex(r), 5);
       }},
      {"compact scroll with a quest difficulty",
       [&] {
         // Changes the loaded item row before the item is made. Against the 109 bits of an
         // ordinary compact scroll, the quest row adds the 2 bits that carry stat 356.
         Row("isc")->nQuest = Row("isc")->nQuestdiffcheck = 1;
         Unit* it = NewItem("isc");
         it->dwMode = 3;
         StatsListSetStat(List(it, 0x40, 0), 356, 2, 0);
         return it;
       },
       32 + 10 + 3 + 32 + 32 + 2,
       [](Unit*, Unit* r) {
         EXPECT_EQ(StatsGetUnitStat(r, 356, 0), 2);
         EXPECT_EQ(ITEMSGetSuffix(r, 0), 1);
         EXPECT_EQ(ITEMSGetQuality(r), ITEM_QUALITY_NORMAL);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Unit* it = c.make();
    const Record m = Write(it, false);
    if (c.bits >= 0) {
      EXPECT_EQ(m.bits, c.bits);
    }
    Unit* read = nullptr;
    // Stops the test on a failed read, since the checks that follow would look at a half-filled
    // unit.
    ASSERT_EQ(Read(m.bytes, false, &read), 0);
    EXPECT_EQ(read->dwClassId, it->dwClassId);
    EXPECT_TRUE(ITEMSDataGetFlags(read) & ITEMFLAG_WAS_READ);
    c.check(it, read);
    // The save form reads back to the same bytes.
    const Record s = Write(it, true);
    ASSERT_EQ(Read(s.bytes, true, &read), 0);
    // Writing the copy again and comparing bytes covers the fields that no check names: a value
    // lost in reading changes the second record.
    EXPECT_EQ(Write(read, true).bytes, s.bytes);
    ItemStreamSummary sum{};
    // The summary reader must agree with the full reader on class and mode although it fills no
    // unit.
    ASSERT_EQ(ITEMSReadSaveSimple(s.bytes.data(), static_cast<i32>(s.bytes.size()), 1, &sum), 1);
    EXPECT_EQ(sum.nItemIndex, it->dwClassId);
    EXPECT_EQ(sum.nMode, it->dwMode);
  }
  // The ring's 134 bits are 17 bytes, and a buffer one byte short holds none.
  std::vector<u8> buf(17);
  EXPECT_EQ(ITEMSWriteToSave(Ring(), buf.data(), 17, 0, 0, 0), 17);
  // Only the stated size is one byte smaller; the vector still has 17. The answer is 0, not the 16
  // bytes that would have fitted.
  EXPECT_EQ(ITEMSWriteToSave(Ring(), buf.data(), 16, 0, 0, 0), 0);
}

TEST_F(ItemStreamLayout, MessageFormWithholdsWhatAnUnidentifiedItemHides) {
  // The socket count has a width of its own, so withholding it shows.
  ASSERT_GT(DataTablesGetItemStatCostRecord(194)->nSaveBits, 0);
  // A socketed magic sword: identified, then not.
  Unit* sword = NewItem("swd");
  ITEMSSetQuality(sword, ITEM_QUALITY_MAGIC);
  ITEMSDataSetLevelId(sword, 30);
  // Restoring the count also sets the socketed flag, which the hidden form below must drop again.
  ITEMSRestoreSocketCount(sword, 2);
  // Suffixes and prefixes share one array with ids from 1, as 0 means no affix. The first prefix
  // follows the last suffix: with 10 suffix rows its id would be 11.
  const u16 prefix = static_cast<u16>(DataTablesGetMagicItemModsTblDesc()->ptPrefixes -
                                      DataTablesGetMagicItemModsTblDesc()->ptSuffixes + 1);
  ITEMSSetPrefix(sword, prefix, 0);
  ITEMSSetSuffix(sword, 1, 0);
  StatsListSetStat(List(sword, 0x40, 0), 19, 25, 0);
  Unit* read = nullptr;
  ASSERT_EQ(Read(Write(sword, false).bytes, false, &read), 0);
  EXPECT_EQ(ITEMSGetPrefix(read, 0), prefix);
  EXPECT_EQ(ITEMSGetSuffix(read, 0), 1);
  EXPECT_EQ(ITEMSGetSocketCount(read), 2);
  EXPECT_EQ(StatsGetUnitStat(read, 19, 0), 25);

  ITEMSDataSetFlags(sword, ITEMFLAG_IDENTIFIED, 0);
  // Kept for the length comparison further down, which needs the record written while the socketed
  // flag was still set.
  const Record hidden = Write(sword, false);
  ASSERT_EQ(Read(hidden.bytes, false, &read), 0);
  EXPECT_FALSE(ITEMSDataGetFlags(read) & ITEMFLAG_SOCKETED);
  EXPECT_EQ(ITEMSGetPrefix(read, 0) + ITEMSGetSuffix(read, 0), 0);
  // The stat list must be gone altogether; an empty list in its place would already tell that
  // something is hidden.
  EXPECT_EQ(StatsListGetFirstChild(read->pStatList, 0), nullptr);
  EXPECT_EQ(StatsGetUnitStat(read, 19, 0), 0);
  // Neither the socketed bit nor the count it withholds goes out.
  ITEMSDataSetFlags(sword, ITEMFLAG_SOCKETED, 0);
  EXPECT_EQ(hidden.bits, Write(sword, false).bits);

  // An unidentified rare item: no name words, its affix ids all the same.
  Unit* rare = NewItem("rin");
  ITEMSSetQuality(rare, ITEM_QUALITY_RARE);
  ITEMSDataSetFlags(rare, ITEMFLAG_IDENTIFIED, 0);
  // Two different numbers, so that a swap of the name words shows. The affixes below sit in slots
  // 2 and 1 and not in slot 0, so a reader that packs them together fails.
  ITEMSSetRarePrefix(rare, 7);
  ITEMSSetRareSuffix(rare, 9);
  ITEMSSetPrefix(rare, prefix, 2);
  ITEMSSetSuffix(rare, 1, 1);
  ASSERT_EQ(Read(Write(rare, false).bytes, false, &read), 0);
  EXPECT_EQ(ITEMSGetRarePrefix(read) + ITEMSGetRareSuffix(read), 0);
  EXPECT_EQ(ITEMSGetPrefix(read, 2), prefix);
  EXPECT_EQ(ITEMSGetSuffix(read, 1), 1);
  // The item is still unidentified here. The save form must keep the name words all the same, or
  // they would be lost with the first save.
  ASSERT_EQ(Read(Write(rare, true).bytes, true, &read), 0);
  EXPECT_EQ(ITEMSGetRarePrefix(read), 7);
  EXPECT_EQ(ITEMSGetRareSuffix(read), 9);

  // The plain base of an unidentified item: its normcode row, low quality.
  Unit* upgraded = NewItem("sw2");
  // Starts far from the expected result, with an upgraded row, unique quality and the ethereal
  // flag, so each thing the base form replaces or clears can be seen.
  ITEMSSetQuality(upgraded, ITEM_QUALITY_UNIQUE);
  ITEMSDataSetFlags(upgraded, ITEMFLAG_IDENTIFIED | ITEMFLAG_ETHEREAL, 1);
  const Record plain = Write(upgraded, false, true);
  ASSERT_EQ(Read(plain.bytes, false, &read), 0);
  EXPECT_EQ(read->dwClassId, DataTablesGetItemsIndexFromCode(ItemCode("swd ")));
  EXPECT_EQ(ITEMSGetQuality(read), ITEM_QUALITY_LOW);
  EXPECT_FALSE(ITEMSDataGetFlags(read) & (u32{ITEMFLAG_ETHEREAL} | ITEMFLAG_BASE_ONLY));
}

TEST_F(ItemStreamLayout, WriterAndReaderConsumeTheSameBits) {
  // A socketable sword of every quality, identified or not, socketed or not,
  // in both forms: the reader stops on the bit where the writer stopped.
  const MagicItemModsDataTblDesc* affixes = DataTablesGetMagicItemModsTblDesc();
  const u16 prefix = static_cast<u16>(affixes->ptPrefixes - affixes->ptSuffixes + 1);
  // Indexed by quality, so it needs an entry for each value the loop below reaches. Quality 5
  // takes set row 4 and quality 7 takes unique row 1.
  const i32 fileIndex[] = {0, 0, 0, 0, 0, 4, 0, 1, 0, 0};  // set item 4 and unique 1 are swords
  for (i32 quality = ITEM_QUALITY_LOW; quality <= ITEM_QUALITY_TEMPERED; ++quality)
    for (bool identified : {false, true})
      for (bool socketed : {false, true})
        for (bool save : {false, true}) {
          SCOPED_TRACE(testing::Message() << "quality " << quality << (identified ? " identified" : "")
                                          << (socketed ? " socketed" : "") << (save ? " save" : " message"));
          Unit* sword = NewItem("swd");
          ITEMSSetQuality(sword, quality);
          ITEMSSetFileIndex(sword, fileIndex[quality]);
          ITEMSSetPrefix(sword, prefix, 0);
          ITEMSSetSuffix(sword, 1, 0);
          ITEMSDataSetFlags(sword, ITEMFLAG_IDENTIFIED, identified ? 1 : 0);
          if (socketed) ITEMSRestoreSocketCount(sword, 2);
          // Confirms the setup: the flag must follow from the socket count alone, or the
          // unsocketed and socketed cases would test the same thing.
          ASSERT_EQ(ITEMSDataTestFlags(sword, ITEMFLAG_SOCKETED) != 0, socketed);
          StatsListSetStat(List(sword, 0x40, 0), 19, 25, 0);
          const Record r = Write(sword, save);
          // The header as the reader's first steps take it, then the body.
          BitBuffer b;
          BitBufferInit(&b, const_cast<u8*>(r.bytes.data()), static_cast<i32>(r.bytes.size()));
          // The marker stands in the save form alone; the message form begins with the flags.
          if (save) {
            ASSERT_EQ(BitBufferReadBits(&b, 16), ITEM_RECORD_MARKER);
          }
          Unit* read = Blank();
          // The flags go into the unit before the body is read, because they decide which fields
          // the body has.
          ITEMSGetItemData(read)->flags = BitBufferReadBits(&b, 32);
          EXPECT_EQ(ITEMSReadFullBody(read, &b, save ? 1 : 0, 0, nullptr, ITEM_RECORD_VERSION), 1);
          // Compares the position to the bit. Byte counts would hide a difference of up to seven
          // bits, which matters as soon as something follows in the same buffer.
          EXPECT_EQ(b.nBytesDone * 8 + b.nBit, r.bits);
          EXPECT_FALSE(b.bOverflow);
          // The save form tells everything; the message form tells sockets and stats only of an
          // identified item.
          const bool shown = save || identified;
          EXPECT_EQ(ITEMSGetSocketCount(read), socketed && shown ? 2 : 0);
          EXPECT_EQ(StatsGetUnitStat(read, 19, 0), shown ? 25 : 0);
        }
}

TEST_F(ItemStreamLists, SetListsGroupsAndSkippedEntries) {
  // A set item with bonus lists for states 165 and 167: both come back, in
  // the inactive lists, and the own list.
  Unit* set = NewItem("rin");
  ITEMSSetQuality(set, ITEM_QUALITY_SET);
  ITEMSSetFileIndex(set, 1);
  // Each of the three lists gets another stat and value, so a list restored under the wrong state
  // fails the checks below.
  StatsListSetStat(List(set, 0x40, 0), 0, 12, 0);
  StatsListSetStat(List(set, 0x2040, 165), 1, 3, 0);
  StatsListSetStat(List(set, 0x2040, 167), 2, 4, 0);
  Unit* read = nullptr;
  const Record rec = Write(set, true);
  ASSERT_EQ(Read(rec.bytes, true, &read), 0);
  EXPECT_EQ(ITEMSGetFileIndex(read), 1);
  EXPECT_EQ(StatsListGetStat(StatsGetListWithStateAndFlag(read, 0, 0x40), 0, 0), 12);
  // States 166, 168 and 169 must have no list. The gap at 166 shows that lists are matched to
  // their state and not simply filled in order.
  for (i32 state = 165; state < 170; ++state) {
    StatList* l = StatsGetListWithState(read, state);
    EXPECT_EQ(l != nullptr, state == 165 || state == 167) << state;
    if (l) {
      EXPECT_TRUE(StatsListGetFlags(l) & STATLIST_INACTIVE);
    }
  }
  EXPECT_EQ(StatsListGetStat(StatsGetListWithState(read, 165), 1, 0), 3);
  EXPECT_EQ(StatsListGetStat(StatsGetListWithState(read, 167), 2, 0), 4);
  EXPECT_EQ(Write(read, true).bytes, rec.bytes);

  // Groups: 57 brings 58 and 59 and recreates 326; a 326 of the item is not
  // written. A list of stats without save bits is the bare terminator.
  Unit* ring = Ring();
  // Measured before any stat is added; the stat without save bits must not make the record longer
  // than this.
  const i32 bare = Write(ring, false).bits;
  StatList* own = List(ring, 0x40, 0);
  // The width stays 0 for the rest of the test, which is why stat 35 is expected to read back as 0
  // although the list holds 9.
  DataTablesGetItemStatCostRecord(35)->nSaveBits = 0;
  StatsListSetStat(own, 35, 9, 0);
  EXPECT_EQ(Write(ring, false).bits, bare);
  for (auto [stat, value] : {std::pair{57, 40}, std::pair{58, 80}, std::pair{59, 100}, std::pair{326, 3},
                             std::pair{54, 5}, std::pair{56, 50}, std::pair{17, 30}, std::pair{18, 20}})
    StatsListSetStat(own, stat, value, 0);
  // Skill stats keep their layer in the parameter bits.
  StatsListSetStat(own, 107, 2, 301);
  ASSERT_EQ(Read(Write(ring, false).bytes, false, &read), 0);
  StatList* back = StatsGetListWithStateAndFlag(read, 0, 0x40);
  // 326 goes in as 3 and comes back as 1, since the reader makes it anew. 55 was never set and
  // reads 0, though it lies between 54 and 56, which both return.
  for (auto [stat, value] : {std::pair{57, 40}, std::pair{58, 80}, std::pair{59, 100}, std::pair{326, 1},
                             std::pair{54, 5}, std::pair{55, 0}, std::pair{56, 50}, std::pair{17, 30},
                             std::pair{18, 20}, std::pair{35, 0}})
    EXPECT_EQ(StatsListGetStat(back, stat, 0), value) << stat;
  EXPECT_EQ(StatsListGetStat(back, 107, 301), 2);

  // A rune word: its name id from the socketed runes, its own list last.
  Unit* sword = NewItem("swd");
  ITEMSDataSetLevelId(sword, 10);
  ITEMSRestoreSocketCount(sword, 2);
  ITEMSDataSetFlags(sword, ITEMFLAG_RUNEWORD, 1);
  INVENTORYAlloc(nullptr, sword);
  // The gems must be in the inventory before ITEMSFindRuneWord is asked, because the word is found
  // from them.
  for (const char* gem : {"gmr", "gms"}) INVENTORYStoreItem(sword->pInventory, NewItem(gem));
  StatsListSetStat(List(sword, 0x40, 171), 39, 20, 0);
  const RunesRecord* word = ITEMSFindRuneWord(sword);
  ASSERT_NE(word, nullptr);
  i32 used = 0, sockets = 0;
  const Record all = Write(sword, true);
  ASSERT_EQ(Read(all.bytes, true, &read, 96, &used, &sockets), 0);
  EXPECT_EQ(sockets, 2);
  // The reader stops before the end of the bytes and reports two sockets. A caller therefore has
  // to go on from the consumed count, not from the end of the buffer.
  EXPECT_LT(used, static_cast<i32>(all.bytes.size()));
  EXPECT_EQ(ITEMSGetPrefix(read, 0), word->wNameStr);
  EXPECT_EQ(StatsListGetStat(StatsGetListWithState(read, 171), 39, 0), 20);
}

TEST_F(ItemStreamRefusals, DamagedRecordsAndStoredIndexes) {
  Unit* ring = NewItem("rin");
  const Record good = Write(ring, true);
  const i32 lists = good.bits - 9;  // the own list's terminator ends it
  const i32 strength = DataTablesGetItemStatCostRecord(0)->nSaveBits;
  std::vector<u8> marker = good.bytes;
  // Replaces the low byte of the marker, which comes first in the record.
  marker[0] = 0x59;
  auto quality = [&](i32 q) {
    Unit* it = NewItem("rin");
    ITEMSSetQuality(it, q);
    return Write(it, true).bytes;
  };
  auto withIndex = [&](i32 q, i32 index) {
    Unit* it = NewItem("rin");
    ITEMSSetQuality(it, q);
    ITEMSSetFileIndex(it, index);
    return Write(it, true).bytes;
  };
  Unit* scroll = NewItem("tsc");
  scroll->dwMode = 3;
  const Record compact = Write(scroll, false);
  // Fixes the layout that the patched case relies on: the code is the last 32 bits and begins at
  // bit 77 of 109.
  ASSERT_EQ(compact.bits, 32 + 10 + 3 + 32 + 32);
  // The version is what the reader is told and is not changed in the bytes, so the same good
  // record serves for the version cases.
  struct Case {
    const char* name;
    std::vector<u8> bytes;
    i32 version;
    i32 error;
  };
  // The list cases cut the 9-bit terminator off the good record and append entries of a 9-bit id
  // and a value, then 0x1FF as the new terminator. One entry with id 0 is accepted and a second is
  // refused. A set row past the table is an error, while a unique row past it is read without one.
  const Case cases[] = {
      {"good", good.bytes, 96, 0},
      {"cut by one byte", std::vector<u8>(good.bytes.begin(), good.bytes.end() - 1), 96, 1},
      {"marker 0x5159", marker, 96, 1},
      {"version 71", good.bytes, 71, 1},
      {"version 97", good.bytes, 97, 1},
      {"version 0xFFFFFFFF", good.bytes, -1, 1},
      {"a list starting with id 0", Splice(good.bytes, lists, {{0, 9}, {5, strength}, {0x1FF, 9}}), 96, 0},
      {"two id-0 entries", Splice(good.bytes, lists, {{0, 9}, {5, strength}, {0, 9}, {5, strength}, {0x1FF, 9}}), 96,
       1},
      {"stat id 0x1FE", Splice(good.bytes, lists, {{0x1FE, 9}, {5, 8}, {0x1FF, 9}}), 96, 1},
      {"quality 0", quality(0), 96, 1},
      {"quality 15", quality(15), 96, 1},
      {"set row past the table", withIndex(ITEM_QUALITY_SET, sgptDataTables->nNumSetItems), 96, 1},
      {"unique row past the table", withIndex(ITEM_QUALITY_UNIQUE, sgptDataTables->nNumUniqueItems), 96, 0},
      {"compact code of no row", Patch(compact, compact.bits - 32, ItemCode("zzz "), 32), 96, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Unit* read = nullptr;
    i32 used = -1;
    // The case name picks the form: a name starting with "compact" is read as a message, the
    // others as saves. The "unique" check below depends on the name as well, so take care when
    // renaming cases.
    EXPECT_EQ(Read(c.bytes, !std::string(c.name).starts_with("compact"), &read, c.version, &used), c.error);
    // Must hold for refused records too, or a caller that advances by this number would leave its
    // buffer.
    EXPECT_LE(used, static_cast<i32>(c.bytes.size()));
    if (std::string(c.name).starts_with("unique")) {
      EXPECT_EQ(ITEMSGetFileIndex(read), -1);
    }
  }
  // A wrong marker and an old version consume nothing; the summary of a
  // record cut before its code answers 0.
  i32 used = -1;
  EXPECT_EQ(Read(marker, true, nullptr, 96, &used), 1);
  EXPECT_EQ(used, 0);
  ItemStreamSummary s{};
  // Eight bytes are 64 bits, and the code of this save record starts only at bit 76.
  EXPECT_EQ(ITEMSReadSummary(good.bytes.data(), 8, 1, &s, 96), 0);
  EXPECT_EQ(ITEMSReadSummary(good.bytes.data(), static_cast<i32>(good.bytes.size()), 1, &s, 71), 0);
  EXPECT_EQ(ITEMSReadSummary(good.bytes.data(), static_cast<i32>(good.bytes.size()), 1, &s, 97), 0);
  EXPECT_EQ(ITEMSReadSaveSimple(marker.data(), static_cast<i32>(marker.size()), 1, &s), 0);

  // A full record whose code names no row keeps the unit's class.
  const std::vector<u8> unknown = Patch(good, 48 + 10 + 3 + 15, ItemCode("zzz "), 32);
  Unit* read = Blank();
  // Any class other than the blank unit's 0 will do, so that a kept class can be told from one
  // reset to 0. Read can't be used here because it makes its own unit.
  read->dwClassId = DataTablesGetItemsIndexFromCode(ItemCode("box "));
  i32 error = -1;
  ITEMSReadFromSave(read, unknown.data(), static_cast<i32>(unknown.size()), 1, nullptr, 96, &error);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(read->dwClassId, DataTablesGetItemsIndexFromCode(ItemCode("box ")));

  // Other stored rows are kept as they came; their getters answer null.
  Unit* low = NewItem("rin");
  ITEMSSetQuality(low, ITEM_QUALITY_LOW);
  ITEMSSetFileIndex(low, 7);
  ASSERT_EQ(Read(Write(low, true).bytes, true, &read), 0);
  EXPECT_EQ(ITEMSGetFileIndex(read), 7);
  EXPECT_EQ(DataTablesGetLowQualityItemsRecord(7), nullptr);
  Unit* magic = NewItem("rin");
  ITEMSSetQuality(magic, ITEM_QUALITY_MAGIC);
  ITEMSSetSuffix(magic, 2047, 0);
  ASSERT_EQ(Read(Write(magic, true).bytes, true, &read), 0);
  EXPECT_EQ(ITEMSGetSuffix(read, 0), 2047);
  EXPECT_EQ(DataTablesGetMagicAffixRecord(ITEMSGetSuffix(read, 0)), nullptr);

  // Names: 15 characters kept of a longer one, the record read on to its end.
  std::vector<std::pair<u32, i32>> ear = {{u32{ITEMFLAG_EAR} | ITEMFLAG_COMPACT_BODY, 32}, {0, 10}, {3, 3},
                                          {1, 16}, {2, 16}, {4, 3}, {50, 7}};
  for (char c : std::string("abcdefghijklmnopqrst")) ear.emplace_back(static_cast<u32>(c), 7);
  ear.emplace_back(0, 7);
  const std::vector<u8> longName = Splice({}, 0, ear);
  // An answer without error means the reader took all 20 letters and the terminator, though it
  // stores 15.
  ASSERT_EQ(Read(longName, false, &read), 0);
  EXPECT_STREQ(ITEMSDataGetPlayerName(read), "abcdefghijklmno");
  EXPECT_EQ(read->dwClassId, DataTablesGetItemsIndexFromCode(ItemCode("ear ")));
  // Without its last two bytes the record has 224 bits left, and the twentieth letter runs from
  // bit 220 to 226. The name is then cut before its terminator and the read must fail.
  EXPECT_EQ(Read(std::vector<u8>(longName.begin(), longName.end() - 2), false), 1);
}

}  // namespace
