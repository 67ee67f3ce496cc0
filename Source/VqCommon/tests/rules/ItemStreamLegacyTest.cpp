// Item records of older format versions over the sample data. Each record is
// written here field by field in the layout of its version, with the kit's
// item-stat-cost columns of that version, and must read to the item the
// layout stands for; then the records those versions refuse.
#include <functional>
#include <string>

#include "Corbel/Src/BitBuffer.h"
#include "ItemKit.h"
#include "VqCommon/DATATBLS/Affixes.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/DATATBLS/Sets.h"
#include "VqCommon/ITEMS/ItemStream.h"

namespace {

// A least-significant-bit-first writer of its own.
struct OldWriter {
  std::vector<u8> bytes;
  i32 bits = 0;
  // Bits go out lowest first and fill each byte from bit 0, so Put(1, 1).Put(5, 11) gives the
  // bytes 0B 00. Bits of the value above n are dropped, and the unused top of the last byte stays
  // 0.
  OldWriter& Put(u32 value, i32 n) {
    for (i32 k = 0; k < n; ++k, ++bits) {
      // The count grows by one bit at a time, so one new zero byte is enough whenever it crosses
      // into the next byte.
      if (static_cast<std::size_t>(bits >> 3) >= bytes.size()) bytes.push_back(0);
      if ((value >> k) & 1) bytes[static_cast<std::size_t>(bits >> 3)] |= static_cast<u8>(1u << (bits & 7));
    }
    return *this;
  }
};

// A stat id field is 9 bits wide; all nine set ends a list in place of an id.
constexpr u32 kTerminator = 0x1FF;
constexpr i32 kEmberSet = 1;   // sets row of the ring "EmberRing" and the amulet
constexpr i32 kEmberRing = 1;  // setitems row

// A record is built in stream order: Header, the automatic affix flag, the quality's own fields,
// NoExtra, any fields the item's type brings, stat entries, End. The helpers take the version
// because it decides widths and which fields exist at all. Read then parses the bytes into a new
// unit, and Own looks at the stats that came out.
class ItemStreamLegacy : public itemtest::ItemKit {
 protected:
  void SetUp() override {
    ItemKit::SetUp();
    const MagicItemModsDataTblDesc* d = DataTablesGetMagicItemModsTblDesc();
    // Suffixes, prefixes and automatic affixes follow each other in one table, so the pointer
    // differences are row counts. They are taken from the loaded tables, which lets the expected
    // ids follow the sample data.
    m_suffixes = static_cast<i32>(d->ptPrefixes - d->ptSuffixes);
    m_prefixes = static_cast<i32>(d->ptAutoMagic - d->ptPrefixes);
    // A skill the tables describe, and one they do not (past the table when
    // every row has a description).
    for (i32 s = 0; s < sgtDataTables.nNumSkills; ++s) {
      // The reference picks which member this row may fill, and the test for a negative value
      // keeps the first row found of each kind.
      i32& slot = ITEMSSkillHasDesc(s) ? m_described : m_undescribed;
      if (slot < 0) slot = s;
    }
    if (m_undescribed < 0) m_undescribed = sgtDataTables.nNumSkills;
    // The packed entries hold a skill id in 9 bits, so a larger id would spill into the level bits
    // beside it. A failed ASSERT here also keeps the test body from running.
    ASSERT_LT(m_undescribed, 512);
    ASSERT_GE(m_described, 0);
    ASSERT_GE(m_undescribed, 0);
  }
  // Whole-table affix ids of the n-th prefix and automatic affix.
  i32 Prefix(i32 n) const { return m_suffixes + n; }
  i32 Auto(i32 n) const { return m_suffixes + m_prefixes + n; }
  static const ItemStatCostRecord* Cost(i32 stat) { return DataTablesGetItemStatCostRecord(stat); }
  // A stat's field as records of the version size it.
  static i32 Bits(i32 stat, u32 v) { return v < 93 ? Cost(stat)->nSaveBits109 : Cost(stat)->nSaveBits; }
  // The offset is added before writing, so that a negative value can fit an unsigned field; the
  // reader has to take it off again.
  static i32 Add(i32 stat, u32 v) { return v < 93 ? Cost(stat)->nSaveAdd109 : Cost(stat)->nSaveAdd; }
  // Writes the bare field: no stat id, no layer and no nValShift. A value given here is therefore
  // in stored units, unlike one given to Entry.
  static void Field(OldWriter& w, i32 stat, i32 value, u32 v) {
    w.Put(static_cast<u32>(value + Add(stat, v)), Bits(stat, v));
  }
  // Marker, flag word and the fields up to the automatic affix flag.
  static void Header(OldWriter& w, const char* code, u32 flags, i32 quality) {
    // Item codes are four characters padded with spaces, so "rin" is stored as "rin ".
    char c[5] = "    ";
    for (int i = 0; i < 4 && code[i]; ++i) c[i] = code[i];
    // The header comes to 155 bits, so whatever follows it starts at bit 3 of byte 19, and one
    // wrong width here shifts every later field.
    w.Put(ITEM_RECORD_MARKER, 16).Put(flags, 32);
    w.Put(0, 10).Put(0, 3).Put(0, 4).Put(2, 4).Put(1, 4).Put(1, 3);  // version, mode, body, x, y, page + 1
    w.Put(ItemCode(c), 32).Put(0, 3).Put(0x12345678, 32);            // code, socketed items, seed
    w.Put(10, 7).Put(static_cast<u32>(quality), 4).Put(0, 1);       // level, quality, no variant
  }
  // Up to version 86 the record has no such flag, so nothing is written; later a 0 bit says that
  // no extra words follow.
  static void NoExtra(OldWriter& w, u32 v) {
    if (v > 86) w.Put(0, 1);
  }
  // A generic entry: no layer field before version 93.
  static void Entry(OldWriter& w, i32 stat, i32 value, u32 v, i32 layer = 0) {
    w.Put(static_cast<u32>(stat), 9);
    if (v >= 93 && Cost(stat)->nSaveParamBits > 0) w.Put(static_cast<u32>(layer), Cost(stat)->nSaveParamBits);
    // Takes the value in the stat's full units and shifts it down to stored units before Field
    // adds the offset.
    Field(w, stat, value >> Cost(stat)->nValShift, v);
  }
  // The caller has already laid out the bits: neither the offset nor the layer field of the stat's
  // row is applied.
  static void Packed(OldWriter& w, i32 stat, u32 packed, i32 bits) { w.Put(static_cast<u32>(stat), 9).Put(packed, bits); }
  static void End(OldWriter& w) { w.Put(kTerminator, 9); }
  // Returns the error, 0 for success, and gives the bytes consumed through used. The unit is
  // handed out on failure too, and each call makes a new one, so no stats carry over between
  // reads.
  i32 Read(const std::vector<u8>& bytes, u32 version, Unit** out, i32* used = nullptr, bool save = true) {
    Unit* u = NewUnit(UNIT_ITEM, 0);
    ITEMSDataInit(nullptr, u);
    UnitAllocStaticPath(u, __FILE__, __LINE__);
    i32 error = -1, n = 0;
    n = ITEMSReadFromSave(u, bytes.data(), static_cast<i32>(bytes.size()), save ? 1 : 0, nullptr,
                          static_cast<i32>(version), &error);
    if (used) *used = n;
    *out = u;
    return error;
  }
  // Looks in one list only, not at the unit's total, so a value that landed in a set bonus list or
  // in the base stats does not pass for an entry of the item's own list.
  static i32 Own(Unit* item, i32 stat, i32 layer = 0) {
    return StatsListGetStat(StatsGetListWithStateAndFlag(item, 0, 0x40), stat, layer);
  }

  // The two skill ids start at -1, which SetUp takes as not found yet.
  i32 m_suffixes = 0, m_prefixes = 0;
  i32 m_described = -1, m_undescribed = -1;
};

TEST_F(ItemStreamLegacy, EachVersionReadsToTheItemItsLayoutHolds) {
  const u32 id = ITEMFLAG_IDENTIFIED;
  const DataTables& t = sgtDataTables;
  struct Case {
    u32 version;
    const char* name;
    // The writer is passed the case's version, so that the row's number alone drives the widths
    // used in writing and the layout used in reading.
    std::function<void(OldWriter&, u32)> write;
    std::function<void(Unit*)> check;
  };
  const Case cases[] = {
      {72, "magic ring: old prefix offset, automatic affix dropped, charges in 29 bits, packed skills",
       [&](OldWriter& w, u32 v) {
         Header(w, "rin", id, ITEM_QUALITY_MAGIC);
         w.Put(1, 1).Put(5, 11);                                              // automatic affix, dropped
         // Whatever the size of the sample table, the stored number is 661 + 1 = 662; the reader
         // must replace 661 by the current suffix count.
         w.Put(static_cast<u32>(Prefix(1) - (m_suffixes - 661)), 11).Put(1, 11);  // prefix, suffix
         NoExtra(w, v);
         // From the low end: skill 5 in 9 bits, level 3 in 5, 10 in 8 and 100 in 7, which makes
         // 29. Skill and level become the layer, and the value is 10 + 256 * 100 = 25610.
         Packed(w, 204, 5 | 3u << 9 | 10u << 14 | 100u << 22, 29);
         Packed(w, 107, static_cast<u32>(m_described) | 2u << 9, 14);
         Packed(w, 108, static_cast<u32>(m_described + 1) | 0u << 9, 14);  // level 0
         // The same skill as the first entry, at level 4. The check still wants 2 for it, so this
         // entry must neither replace the first nor add to it.
         Packed(w, 109, static_cast<u32>(m_described) | 4u << 9, 14);      // past the field of stat 107
         Packed(w, 181, static_cast<u32>(m_undescribed) | 1u << 9, 14);    // no description
         End(w);
       },
       [&](Unit* r) {
         EXPECT_EQ(ITEMSGetPrefix(r, 0), Prefix(1));
         EXPECT_EQ(ITEMSGetSuffix(r, 0), 1);
         EXPECT_EQ(ITEMSGetAutoAffix(r), 0);
         EXPECT_EQ(Own(r, 204, (5 << t.nStatParamLevelBits) + (3 & t.nStatParamLevelMask)), 10 + 256 * 100);
         EXPECT_EQ(Own(r, 107, m_described), 2);
         EXPECT_EQ(StatsGetUnitStat(r, 107, m_described + 1) + StatsGetUnitStat(r, 107, m_undescribed), 0);
       }},
      {80, "stackable: quantity in 8 bits, damage of the old widths",
       [&](OldWriter& w, u32 v) {
         Header(w, "aqv", id, ITEM_QUALITY_NORMAL);
         w.Put(0, 1);
         NoExtra(w, v);
         // The quantity stands before the stat list and has no stat id.
         w.Put(200, 8);
         // One id covers two stats: 11 in the low 6 bits goes to stat 48 and 22 in the next 7 to
         // stat 49.
         Packed(w, 48, 11 | 22u << 6, 13);
         // The single number goes to stat 51, while stat 50 reads 0; stat 54 below gives its
         // number to 55 in the same way.
         Packed(w, 50, 33, 7);
         Packed(w, 54, 44, 7);
         Packed(w, 57, 20 | 30u << 7, 15);
         End(w);
       },
       [&](Unit* r) {
         EXPECT_EQ(StatsGetUnitStat(r, 70, 0), 200);
         for (auto [stat, value] : {std::pair{48, 11}, {49, 22}, {50, 0}, {51, 33}, {55, 44}, {57, 20}, {58, 30},
                                    {326, 1}})
           EXPECT_EQ(Own(r, stat), value) << stat;
       }},
      {81, "two fields for stats 1 and 3; fixed widths; stat 134 dropped; 93 in 6 bits",
       [&](OldWriter& w, u32 v) {
         Header(w, "rin", id, ITEM_QUALITY_NORMAL);
         w.Put(0, 1);
         NoExtra(w, v);
         w.Put(1, 9);
         // Stat 9 follows directly in its own width with no id of its own. A reader expecting one
         // field would take those bits for the next id.
         Field(w, 1, 5, v);
         Field(w, 9, 7, v);
         w.Put(3, 9);
         Field(w, 3, 6, v);
         // Field does not shift, so the stored 2 reads back as 2 << 8 = 512.
         Field(w, 7, 2, v);
         Packed(w, 23, 3, 5);
         Packed(w, 24, 4, 6);
         // Stats 74, 79 and 80 carry offsets of 10, 20 and 20 in these fields: 15, 30 and 25 read
         // as 5, 10 and 5.
         Packed(w, 74, 15, 5);
         Packed(w, 79, 30, 8);
         Packed(w, 80, 25, 7);
         // The 16 bits must still be consumed for stat 93 after them to line up; their content is
         // ignored and the stat reads 1.
         Packed(w, 134, 0xABCD, 16);
         Packed(w, 93, 9, 6);
         End(w);
       },
       [&](Unit* r) {
         for (auto [stat, value] : {std::pair{1, 5}, {9, 7}, {3, 6}, {7, 2 << 8}, {23, 3}, {24, 4}, {74, 5}, {79, 10},
                                    {80, 5}, {134, 1}, {93, 9}})
           EXPECT_EQ(Own(r, stat), value) << stat;
       }},
      {85, "a set item named by its set, with a bonus list; stat 3 still two fields",
       [&](OldWriter& w, u32 v) {
         Header(w, "rin", id, ITEM_QUALITY_SET);
         w.Put(0, 1).Put(kEmberSet, 12);
         NoExtra(w, v);
         // One bit for each possible bonus list, ahead of the item's own list. Bit 0 is set, so
         // one more list with its own terminator follows the first.
         w.Put(1, 5);  // bonus list of state 165
         w.Put(3, 9);
         Field(w, 3, 6, v);
         Field(w, 7, 1, v);
         End(w);
         Entry(w, 0, 4, v);
         End(w);
       },
       [&](Unit* r) {
         EXPECT_EQ(ITEMSGetFileIndex(r), kEmberRing);
         EXPECT_EQ(Own(r, 3), 6);
         EXPECT_EQ(Own(r, 7), 256);
         EXPECT_EQ(StatsListGetStat(StatsGetListWithState(r, 165), 0, 0), 4);
       }},
      {86, "one field for stat 3; skill tabs packed in 10 bits",
       [&](OldWriter& w, u32 v) {
         Header(w, "rin", id, ITEM_QUALITY_NORMAL);
         w.Put(0, 1);
         NoExtra(w, v);
         Entry(w, 3, 6, v);
         // The low 5 bits count tabs three to a class: 7 = 3 * 2 + 1. The layer counts eight to a
         // class, 1 + 8 * 2 = 17. The stored level 9 is expected back as 7, while the 3 below is
         // kept.
         Packed(w, 188, 7 | 9u << 5, 10);  // class 2, tab 1, level 9
         // Another stat id, but its value too is looked for under stat 188, here at layer 0.
         Packed(w, 190, 0 | 3u << 5, 10);
         End(w);
       },
       [&](Unit* r) {
         EXPECT_EQ(Own(r, 3), 6);
         EXPECT_EQ(Own(r, 7), 0);
         EXPECT_EQ(Own(r, 188, 1 + 8 * 2), 7);
         EXPECT_EQ(Own(r, 188, 0), 3);
       }},
      {87, "the save-extra pair; 96 in 6 bits; a skill on a hit packed in 21 bits",
       [&](OldWriter& w, u32) {
         Header(w, "rin", id, ITEM_QUALITY_NORMAL);
         w.Put(0, 1);
         w.Put(1, 1).Put(0x1234, 32).Put(0x5678, 32);
         Packed(w, 96, 12, 6);
         // Skill 7 in 9 bits, level 10 in 5 and the value 25 in 7. It comes out as stat 195 at
         // layer 10 + 64 * 7 = 458.
         Packed(w, 196, 7 | 10u << 9 | 25u << 14, 21);
         End(w);
       },
       [&](Unit* r) {
         u32 first = 0, second = 0;
         ITEMSDataGetSaveExtra(r, &first, &second);
         EXPECT_EQ(first, 0x1234u);
         EXPECT_EQ(second, 0x5678u);
         EXPECT_EQ(Own(r, 96), 12);
         EXPECT_EQ(Own(r, 195, 10 + 64 * 7), 25);
       }},
      {88, "magic ring: prefix offset of 88, automatic affix dropped; 94 stored as 93",
       [&](OldWriter& w, u32 v) {
         Header(w, "rin", id, ITEM_QUALITY_MAGIC);
         w.Put(1, 1).Put(1, 11);
         // The stored number is 729 + 2 = 731, since this version's offset differs from that of
         // version 72.
         w.Put(static_cast<u32>(Prefix(2) - (m_suffixes - 729)), 11).Put(2, 11);
         NoExtra(w, v);
         Entry(w, 94, 9, v);
         End(w);
       },
       [&](Unit* r) {
         EXPECT_EQ(ITEMSGetPrefix(r, 0), Prefix(2));
         EXPECT_EQ(ITEMSGetSuffix(r, 0), 2);
         EXPECT_EQ(ITEMSGetAutoAffix(r), 0);
         EXPECT_EQ(Own(r, 93), 9);
         EXPECT_EQ(Own(r, 94), 0);
       }},
      {89, "the same magic ring: current prefix offset, automatic affix one lower; 134 dropped",
       [&](OldWriter& w, u32 v) {
         Header(w, "rin", id, ITEM_QUALITY_MAGIC);
         // Stored 0 means the first automatic affix, Auto(1), and not the lack of one; the flag
         // bit before it says whether there is any.
         w.Put(1, 1).Put(0, 11);
         w.Put(static_cast<u32>(Prefix(2) - m_suffixes), 11).Put(2, 11);
         NoExtra(w, v);
         Packed(w, 134, 7, 16);
         End(w);
       },
       [&](Unit* r) {
         EXPECT_EQ(ITEMSGetPrefix(r, 0), Prefix(2));
         EXPECT_EQ(ITEMSGetAutoAffix(r), Auto(1));
         EXPECT_EQ(Own(r, 134), 1);
       }},
      {89, "rare ring: its six ids one lower",
       [&](OldWriter& w, u32 v) {
         Header(w, "rin", id, ITEM_QUALITY_RARE);
         w.Put(0, 1).Put(3, 8).Put(4, 8);
         // Each of the three slots has a prefix flag and then a suffix flag, and an 11-bit id
         // follows only a set flag. A stored 0 is thus a real affix: 2 reads as Prefix(3) and 0 as
         // suffix 1.
         w.Put(1, 1).Put(2, 11).Put(0, 1);  // slot 0: prefix
         w.Put(0, 1).Put(1, 1).Put(0, 11);  // slot 1: suffix
         w.Put(0, 1).Put(0, 1);
         NoExtra(w, v);
         End(w);
       },
       [&](Unit* r) {
         EXPECT_EQ(ITEMSGetRarePrefix(r), 3);
         EXPECT_EQ(ITEMSGetPrefix(r, 0), Prefix(3));
         EXPECT_EQ(ITEMSGetSuffix(r, 0), 0);
         EXPECT_EQ(ITEMSGetSuffix(r, 1), 1);
         EXPECT_EQ(ITEMSGetPrefix(r, 1) + ITEMSGetPrefix(r, 2) + ITEMSGetSuffix(r, 2), 0);
       }},
      {92, "set item by its set; stat 83 at layers 0-4 all 2 becomes 127; 126 at layer 1; 92 stored as 93",
       [&](OldWriter& w, u32 v) {
         Header(w, "rin", id, ITEM_QUALITY_SET);
         w.Put(0, 1).Put(kEmberSet, 12);
         NoExtra(w, v);
         w.Put(0, 5);
         // Five separate ids, 83 to 87, stand for layers 0 to 4 of stat 83. As all five hold 2,
         // they fold into stat 127 and leave nothing on stat 83.
         for (i32 stat = 83; stat <= 87; ++stat) Packed(w, stat, 2, 3);
         Packed(w, 126, 3, 4);
         Entry(w, 92, 5, v);
         End(w);
       },
       [&](Unit* r) {
         EXPECT_EQ(ITEMSGetFileIndex(r), kEmberRing);
         EXPECT_EQ(Own(r, 127), 2);
         for (i32 layer = 0; layer <= 6; ++layer) EXPECT_EQ(Own(r, 83, layer), 0) << layer;
         EXPECT_EQ(Own(r, 126, 1), 3);
         EXPECT_EQ(Own(r, 93), 5);
       }},
      {92, "stat 83 kept when one layer differs; 179 and 180 at layers 5 and 6",
       [&](OldWriter& w, u32 v) {
         Header(w, "rin", id, ITEM_QUALITY_NORMAL);
         w.Put(0, 1);
         NoExtra(w, v);
         for (i32 stat = 83; stat <= 86; ++stat) Packed(w, stat, 2, 3);
         // The odd one out: 1 against 2 prevents the folding, so each layer keeps its own value
         // and stat 127 stays 0.
         Packed(w, 87, 1, 3);
         Packed(w, 179, 6, 3);
         Packed(w, 180, 5, 3);
         End(w);
       },
       [&](Unit* r) {
         const i32 want[] = {2, 2, 2, 2, 1, 6, 5};
         for (i32 layer = 0; layer <= 6; ++layer) EXPECT_EQ(Own(r, 83, layer), want[layer]) << layer;
         EXPECT_EQ(Own(r, 127), 0);
       }},
      {93, "armour: current columns, durability in 8 bits, the save-extra pair, a layer field",
       [&](OldWriter& w, u32 v) {
         Header(w, "bdy", id, ITEM_QUALITY_NORMAL);
         w.Put(0, 1);
         w.Put(1, 1).Put(0xAA, 32).Put(0xBB, 32);
         // Armour stores stats 31, 73 and 72 in this order ahead of the list, without ids.
         Field(w, 31, 40, v);
         Field(w, 73, 30, v);
         // Written by hand because the width is a fixed 8 bits here, while the offset still comes
         // from the stat's row.
         w.Put(static_cast<u32>(200 + Add(72, v)), 8);
         Entry(w, 107, 2, v, 3);
         End(w);
       },
       [&](Unit* r) {
         u32 first = 0, second = 0;
         ITEMSDataGetSaveExtra(r, &first, &second);
         EXPECT_EQ(second, 0xBBu);
         EXPECT_EQ(StatsGetUnitBaseStat(r, 31, 0), 40);
         EXPECT_EQ(StatsGetUnitBaseStat(r, 73, 0), 30);
         EXPECT_EQ(StatsGetUnitStat(r, 72, 0), 200);
         EXPECT_EQ(Own(r, 107, 3), 2);
       }},
      {95, "armour: durability in 8 bits, three save-extra words",
       [&](OldWriter& w, u32 v) {
         Header(w, "bdy", id, ITEM_QUALITY_NORMAL);
         w.Put(0, 1);
         // The third word exists in this version but not in 93; a reader that took only two would
         // read the armour fields 32 bits too early.
         w.Put(1, 1).Put(0xAA, 32).Put(0xBB, 32).Put(0xCC, 32);
         Field(w, 31, 40, v);
         Field(w, 73, 30, v);
         w.Put(static_cast<u32>(250 + Add(72, v)), 8);
         End(w);
       },
       [&](Unit* r) { EXPECT_EQ(StatsGetUnitStat(r, 72, 0), 250); }},
      {96, "armour: durability in its row's width",
       [&](OldWriter& w, u32 v) {
         Header(w, "bdy", id, ITEM_QUALITY_NORMAL);
         w.Put(0, 1);
         w.Put(0, 1);
         Field(w, 31, 40, v);
         Field(w, 73, 30, v);
         // 300 does not fit in 8 bits, so this passes only if the width comes from the stat's row.
         Field(w, 72, 300, v);
         End(w);
       },
       [&](Unit* r) { EXPECT_EQ(StatsGetUnitStat(r, 72, 0), 300); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.version << ": " << c.name);
    OldWriter w;
    c.write(w, c.version);
    Unit* read = nullptr;
    i32 used = -1;
    // ASSERT and not EXPECT, because the checks below would only report follow-on failures for an
    // item that was not read.
    ASSERT_EQ(Read(w.bytes, c.version, &read, &used), 0);
    // The partly filled last byte counts as consumed, so the reader must stop exactly at the end
    // of the record.
    EXPECT_EQ(used, static_cast<i32>(w.bytes.size()));
    EXPECT_EQ(read->dwInitSeed, 0x12345678u);
    c.check(read);
    // One byte short, the record is refused as a current one is.
    const std::vector<u8> cut(w.bytes.begin(), w.bytes.end() - 1);
    // Each record ends with the 9-bit terminator, which always reaches into the last byte, so the
    // cut breaks the terminator itself.
    EXPECT_EQ(Read(cut, c.version, &read), 1);
  }
}

TEST_F(ItemStreamLegacy, VersionsEightyEightAndEightyNineReadToOnePrefix) {
  // One magic ring stored by each version with the offset its tables had.
  auto ring = [&](u32 v, u32 stored) {
    OldWriter w;
    Header(w, "rin", ITEMFLAG_IDENTIFIED, ITEM_QUALITY_MAGIC);
    w.Put(1, 1).Put(3, 11).Put(stored, 11).Put(0, 11);
    NoExtra(w, v);
    End(w);
    Unit* r = nullptr;
    EXPECT_EQ(Read(w.bytes, v, &r), 0);
    return r;
  };
  // The stored numbers are 730 and 1, and both must come out as Prefix(1). The automatic affix 3
  // is dropped by version 88 and read one higher, as Auto(4), by 89.
  Unit* old = ring(88, static_cast<u32>(Prefix(1) - (m_suffixes - 729)));
  Unit* newer = ring(89, static_cast<u32>(Prefix(1) - m_suffixes));
  EXPECT_EQ(ITEMSGetPrefix(old, 0), Prefix(1));
  EXPECT_EQ(ITEMSGetPrefix(newer, 0), ITEMSGetPrefix(old, 0));
  EXPECT_EQ(ITEMSGetAutoAffix(old), 0);
  EXPECT_EQ(ITEMSGetAutoAffix(newer), Auto(4));
}

TEST_F(ItemStreamLegacy, RecordsTheOldLayoutsRefuseOrKeep) {
  // Always lays the record out as version 92 does; the calls below vary the version given to the
  // reader.
  auto set = [&](const char* code, u32 setRow) {
    OldWriter w;
    Header(w, code, ITEMFLAG_IDENTIFIED, ITEM_QUALITY_SET);
    w.Put(0, 1).Put(setRow, 12);
    NoExtra(w, 92);
    w.Put(0, 5);
    End(w);
    return w.bytes;
  };
  // A compact record in message form: flags, version, position, code.
  auto compact = [](const char* code) {
    OldWriter w;
    // The message form starts straight at the flag word, without the marker, and its two
    // coordinates take 16 bits each.
    w.Put(ITEMFLAG_COMPACT_BODY, 32).Put(0, 10).Put(3, 3).Put(5, 16).Put(6, 16);
    char c[5] = "    ";
    for (int i = 0; i < 4 && code[i]; ++i) c[i] = code[i];
    w.Put(ItemCode(c), 32);
    return w.bytes;
  };
  Unit* read = nullptr;
  i32 used = -1;
  EXPECT_EQ(Read(set("rin", kEmberSet), 92, &read), 0);
  EXPECT_EQ(Read(set("rin", 999), 92, &read), 1);        // no such set
  EXPECT_EQ(Read(set("hlm", kEmberSet), 92, &read), 1);  // no helm in the set
  EXPECT_EQ(Read(set("rin", kEmberSet), 71, &read, &used), 1);
  // The version is turned down before any byte is consumed.
  EXPECT_EQ(used, 0);
  // Before the quest difficulty, a compact code of no row is kept.
  read = nullptr;
  EXPECT_EQ(Read(compact("zzz"), 92, &read, &used, false), 0);
  // The read succeeds, yet the unit keeps the class 0 that Read created it with, since the code
  // names no row.
  EXPECT_EQ(read->dwClassId, 0);
  EXPECT_EQ(Read(compact("zzz"), 93, &read, &used, false), 1);
  EXPECT_EQ(Read(compact("tsc"), 92, &read, &used, false), 0);
  EXPECT_EQ(read->dwClassId, DataTablesGetItemsIndexFromCode(ItemCode("tsc ")));
  // The summary takes the renamed code of older records.
  ItemStreamSummary s{};
  const std::vector<u8> nec = set("nec", kEmberSet);
  // The summary returns 1 for success and 0 for refusal, the reverse of the error that Read
  // returns.
  ASSERT_EQ(ITEMSReadSummary(nec.data(), static_cast<i32>(nec.size()), 1, &s, 92), 1);
  EXPECT_EQ(s.nItemIndex, DataTablesGetItemsIndexFromCode(ItemCode("neg ")));
  // From version 93 the code stands for itself (whether the kit has a row of it or not).
  ASSERT_EQ(ITEMSReadSummary(nec.data(), static_cast<i32>(nec.size()), 1, &s, 93), 1);
  EXPECT_EQ(s.nItemIndex, DataTablesGetItemsIndexFromCode(ItemCode("nec ")));
  // Makes sure the two versions really give different rows, which the equality above alone would
  // not show.
  EXPECT_NE(s.nItemIndex, DataTablesGetItemsIndexFromCode(ItemCode("neg ")));
  EXPECT_EQ(ITEMSReadSummary(nec.data(), static_cast<i32>(nec.size()), 1, &s, 71), 0);
}

}  // namespace
