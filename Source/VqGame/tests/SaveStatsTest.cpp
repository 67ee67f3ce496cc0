// The character image's stat section: widths, clamping and signs from the
// stat table, the room it is given, and the older mask layout.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Tessel/KBytes.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/Stats/Stats.h"
#include "VqGame/PLAYER/PlrSave2.h"
#include "WorldKit.h"

namespace {

// Checks how stats and skill levels are packed into the character image and unpacked again.
// Writers fill a byte buffer, and readers hand what they find to a callback with a context
// pointer, which the tests collect and compare. Stat widths come from the table shared by the
// whole suite, so a test that needs a certain width changes the row through RowOverride, which
// must outlive both the write and the read.
class SaveStats : public vqtest::WorldKit {
 protected:
  static void SetUpTestSuite() { OpenKit(true); }
  static void TearDownTestSuite() { CloseKit(); }
};

struct Read {
  i32 stat, parameter, value;
  bool operator==(const Read& o) const { return stat == o.stat && parameter == o.parameter && value == o.value; }
};
// The context must point to a vector of Read; entries keep the order in which the reader reports
// them.
void Collect(void* context, i32 stat, i32 parameter, i32 value) {
  static_cast<std::vector<Read>*>(context)->push_back({stat, parameter, value});
}
// Lets a failed comparison print its entries; it has to share Read's namespace to be found by
// gtest.
std::ostream& operator<<(std::ostream& os, const Read& r) {
  return os << "{" << r.stat << ", " << r.parameter << ", " << r.value << "}";
}

// A row of the stat table changed for one case and put back after.
class RowOverride {
 public:
  // The pointer leads into the live table and is used unchecked, so the stat must have a row. The
  // whole row is saved before the first change, and the destructor puts it back even when a failed
  // ASSERT leaves the test early.
  RowOverride(i32 stat, u8 bits, u8 param, bool csvSigned) : m_row(DataTablesGetItemStatCostRecord(stat)) {
    m_saved = *m_row;
    m_row->nCsvBits = bits;
    m_row->nCsvParam = param;
    if (csvSigned) m_row->dwFlags |= STAT_FLAG_CSV_SIGNED;
    else m_row->dwFlags &= ~STAT_FLAG_CSV_SIGNED;
  }
  ~RowOverride() { *m_row = m_saved; }

 private:
  ItemStatCostRecord* m_row;
  ItemStatCostRecord m_saved;
};

// Eight guard bytes of 0xCC lie behind the room to catch a writer that runs over. The reader gets
// only the n bytes reported as written and must use them up exactly, so both sides have to agree
// on the length.
std::vector<Read> RoundTrip(const std::vector<StatEntry>& in, u32 room = 512, u32* written = nullptr) {
  std::vector<u8> bytes(room + 8, 0xCC);
  const u32 n = PlrSaveWriteStats(in.data(), static_cast<i32>(in.size()), bytes.data(), room);
  if (written) *written = n;
  std::vector<Read> out;
  u32 used = 0;
  EXPECT_EQ(PlrSaveReadStats(bytes.data(), n, SAVE_VERSION, Collect, &out, &used), 0u);
  EXPECT_EQ(used, n);
  for (u32 i = room; i < room + 8; ++i) EXPECT_EQ(bytes[i], 0xCC) << "written past the room";
  return out;
}

TEST_F(SaveStats, StatValuesAreClampedToTheirWidthAndParametersSignExtended) {
  // Seven bits hold 0 to 127 unsigned and -64 to 63 signed, so 200 becomes 127 or 63, and an
  // unsigned -5 becomes 0. A 10-bit parameter of 600 has its top bit set: 600 - 1024 = -424, which
  // is 65112 as a 16-bit value. 300 is below 512 and stays.
  const struct Case {
    u8 bits, param;
    bool csvSigned;
    u16 layer;
    i32 value;
    Read back;
  } cases[] = {
      {7, 0, false, 0, 200, {0, 0, 127}},
      {7, 0, true, 0, 200, {0, 0, 63}},
      {7, 0, true, 0, -200, {0, 0, -64}},
      {7, 0, true, 0, -5, {0, 0, -5}},
      {7, 0, false, 0, -5, {0, 0, 0}},
      {10, 0, false, 0, 1023, {0, 0, 1023}},
      {32, 0, false, 0, -1, {0, 0, -1}},
      {31, 0, true, 0, -7, {0, 0, -7}},
      {8, 10, false, 600, 5, {0, 65112, 5}},
      {8, 10, false, 300, 5, {0, 300, 5}},
  };
  for (const Case& k : cases) {
    RowOverride row(0, k.bits, k.param, k.csvSigned);
    StatEntry e{k.layer, 0, k.value};
    EXPECT_EQ(RoundTrip({e}), (std::vector<Read>{k.back})) << int(k.bits) << " bits, value " << k.value;
  }
}

TEST_F(SaveStats, StatsWithoutAWidthAreLeftOutAndTheRoomIsNeverPassed) {
  RowOverride a(0, 10, 0, false), b(1, 0, 0, false), c(2, 10, 0, false), d(3, 10, 0, false);
  const std::vector<StatEntry> in = {{0, 0, 11}, {0, 1, 12}, {0, 2, 13}, {0, 3, 14}, {0, 9999, 1}};
  EXPECT_EQ(RoundTrip(in), (std::vector<Read>{{0, 0, 11}, {2, 0, 13}, {3, 0, 14}}));
  // Each entry takes 19 bits, the end 9: in 2 + 4 bytes (32 bits) one entry
  // and the end fit; in 2 + 1 bytes only the end.
  const struct {
    // An entry goes in only if the end mark still fits behind it. With 2 + 5 bytes, two entries
    // would need 38 of the 40 bits, but 47 with the end, so one is written. Three entries need 57
    // + 9 = 66 bits, hence 9 bytes.
    u32 room;
    std::size_t entries;
  } rooms[] = {{2 + 9, 3}, {2 + 7, 2}, {2 + 6, 2}, {2 + 5, 1}, {2 + 4, 1}, {2 + 3, 0}, {2 + 2, 0}};
  for (const auto& r : rooms) {
    u32 n = 0;
    EXPECT_EQ(RoundTrip(in, r.room, &n).size(), r.entries) << "room " << r.room;
    EXPECT_LE(n, r.room);
  }
  // Three bytes leave 8 bits behind the marker, one fewer than the end mark takes, so the writer
  // returns 0 there as well.
  u8 tiny[3] = {};
  EXPECT_EQ(PlrSaveWriteStats(in.data(), 1, tiny, 1), 0u);
  EXPECT_EQ(PlrSaveWriteStats(in.data(), 1, tiny, 2), 0u) << "no room for the end mark";
  EXPECT_EQ(PlrSaveWriteStats(in.data(), 1, tiny, 3), 0u);
}

TEST_F(SaveStats, BrokenStatStreamsFailTheSection) {
  RowOverride a(0, 10, 0, false), b(1, 0, 0, false);
  std::vector<u8> good(64);
  const StatEntry e{0, 0, 5};
  const u32 n = PlrSaveWriteStats(&e, 1, good.data(), 64);
  std::vector<Read> out;
  // Ids are 9 bits, lowest bit first: FE FF 03 gives 0x1FE and then the end mark 0x1FF, while 01
  // FE 03 gives stat 1, whose width is 0 here, and then the end mark. Only the id is at fault in
  // those two. The good stream takes 2 + 4 bytes, and without its last byte 5 bits remain behind
  // the entry.
  const struct Case {
    const char* what;
    std::vector<u8> bytes;
  } cases[] = {
      {"bad marker", {'g', 'g', 0xFF, 0x01}},
      {"no marker room", {'g'}},
      {"id 0x1FE names no stat", {'g', 'f', 0xFE, 0xFF, 0x03}},
      {"id without a width", {'g', 'f', 0x01, 0xFE, 0x03}},
      {"no end mark", std::vector<u8>(good.begin(), good.begin() + n - 1)},
      {"empty stream", {'g', 'f'}},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(PlrSaveReadStats(k.bytes.data(), static_cast<u32>(k.bytes.size()), SAVE_VERSION, Collect, &out, nullptr), 18u)
        << k.what;
  }
  // The uncut stream passes, so the refusals above come from the damage.
  EXPECT_EQ(PlrSaveReadStats(good.data(), n, SAVE_VERSION, Collect, &out, nullptr), 0u);
}

TEST_F(SaveStats, OlderImagesKeepAMaskAndWholeValues) {
  // The mask is the little-endian word 0x8005, and a 4-byte value follows for each set bit, lowest
  // first. The reader reports 16 stats, with 0 for a clear bit.
  std::vector<u8> section = {'g', 'f', 0x05, 0x80};  // stats 0, 2 and 15
  for (u32 v : {70u, 0xFFFFFFFEu, 9u}) {
    u8 b[4];
    KStore32(b, v);
    section.insert(section.end(), b, b + 4);
  }
  for (u32 version : {92u, 94u}) {
    std::vector<Read> out;
    u32 used = 0;
    ASSERT_EQ(PlrSaveReadStats(section.data(), static_cast<u32>(section.size()), version, Collect, &out, &used), 0u);
    EXPECT_EQ(used, section.size());
    ASSERT_EQ(out.size(), 16u);
    EXPECT_EQ(out[0], (Read{0, 0, 70}));
    EXPECT_EQ(out[1], (Read{1, 0, 0}));
    EXPECT_EQ(out[2], (Read{2, 0, -2}));
    EXPECT_EQ(out[15], (Read{15, 0, 9}));
    // Values beyond the end.
    out.clear();
    EXPECT_EQ(PlrSaveReadStats(section.data(), static_cast<u32>(section.size()) - 1, version, Collect, &out, &used), 18u);
    EXPECT_EQ(PlrSaveReadStats(section.data(), 3, version, Collect, &out, &used), 18u);
  }
}

// Levels by skill id for the writer; what the reader hands back.
struct SkillLevels {
  std::vector<std::pair<i32, i32>> levels;
  // A skill that is not listed counts as level 0, so a test names only the levels it cares about.
  static i32 Get(void* context, i32 skill) {
    for (const auto& [id, level] : static_cast<SkillLevels*>(context)->levels)
      if (id == skill) return level;
    return 0;
  }
  static void Put(void* context, i32 skill, i32 level) { static_cast<SkillLevels*>(context)->levels.push_back({skill, level}); }
};

TEST_F(SaveStats, SkillSlotsFollowTheClassRowAndHoldBaseLevels) {
  const u8 slots = PlrSaveSkillSlots();
  ASSERT_GT(slots, 2);
  for (u8 cls = 0; cls < 7; ++cls) {
    const i32 count = SkillsGetCountByClass(cls);
    // With fewer than two skills the first and last would share a slot, and the two levels below
    // could not be told apart.
    ASSERT_GE(count, 2) << int(cls);
    ASSERT_LE(count, slots);
    const i32 first = SkillsGetClassSkillByIndex(cls, 0), last = SkillsGetClassSkillByIndex(cls, count - 1);
    // 300 does not fit a byte: clamping gives 255, whereas cutting off the high bits would give
    // 44.
    SkillLevels in{{{first, 300}, {last, 7}}};
    std::vector<u8> bytes(2 + slots + 4, 0xCC);
    u32 written = 0;
    ASSERT_EQ(PlrSaveWriteSkills(cls, SkillLevels::Get, &in, bytes.data(), 2 + slots, &written), 0u);
    EXPECT_EQ(written, 2u + slots);
    EXPECT_EQ(bytes[0], 'i');
    EXPECT_EQ(bytes[1], 'f');
    EXPECT_EQ(bytes[2], 255) << "a level is kept to a byte";
    EXPECT_EQ(bytes[2 + count - 1], 7);
    for (u32 i = count; i < slots; ++i) EXPECT_EQ(bytes[2 + i], 0) << "past the class's count";
    EXPECT_EQ(bytes[2 + slots], 0xCC);
    // A stray level past the class's count is not read.
    if (count < slots) bytes[2 + count] = 9;
    SkillLevels out;
    u32 used = 0;
    ASSERT_EQ(PlrSaveReadSkills(cls, slots, bytes.data(), written, SkillLevels::Put, &out, &used), 0u);
    EXPECT_EQ(used, written);
    // Slots holding 0 are not reported, so only the two levels that were set come back.
    EXPECT_EQ(out.levels, (std::vector<std::pair<i32, i32>>{{first, 255}, {last, 7}})) << int(cls);
  }
  std::vector<u8> bytes(2 + slots);
  SkillLevels none;
  EXPECT_EQ(PlrSaveWriteSkills(0, SkillLevels::Get, &none, bytes.data(), 1 + slots, nullptr), 1u);
  // Classes run from 0 to 6, so 7 is the first without a row.
  EXPECT_EQ(PlrSaveWriteSkills(7, SkillLevels::Get, &none, bytes.data(), 2 + slots, nullptr), 2u);
  // This write must succeed, so that the refusals after it come from the missing byte and the
  // changed marker alone.
  ASSERT_EQ(PlrSaveWriteSkills(0, SkillLevels::Get, &none, bytes.data(), 2 + slots, nullptr), 0u);
  EXPECT_EQ(PlrSaveReadSkills(0, slots, bytes.data(), 1 + slots, SkillLevels::Put, &none, nullptr), 19u);
  bytes[1] = 'g';
  EXPECT_EQ(PlrSaveReadSkills(0, slots, bytes.data(), 2 + slots, SkillLevels::Put, &none, nullptr), 19u);
  EXPECT_TRUE(none.levels.empty());
}

}  // namespace
