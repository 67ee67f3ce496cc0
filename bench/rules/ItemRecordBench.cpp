// Writing and reading the record of a rare ring with 8 stats against a
// textbook bit writer and reader of the same (value, bits) list (the reader
// baseline making the same StatsListSetStat calls); the same binary and run
// for both sides. The sample data's tables are swapped in only while these
// benchmarks run, so the other benchmarks of the binary keep their own.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "DataHost.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemStream.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"
#include "kit/Kit.h"

namespace {

// The fixture describes one ring twice: as a unit with stats, and as a flat list of values with
// bit widths. It writes both forms and compares the bytes, so the timings start only if the two
// sides produce the same record. The write benchmarks then encode the ring or the list, and the
// read benchmarks decode the stored bytes into a second ring, which leaves the first unchanged for
// writing. Game calls and stat cost lookups go through the global tables, so the benchmarks that
// use them hold a KitTables during the loop.
constexpr i32 kBuffer = 512;
// The ring's stats: (stat, value); each field is the stat's save bits.
const std::pair<i32, i32> kRingStats[] = {{0, 12}, {2, 9}, {19, 150}, {39, 30}, {43, 25}, {80, 40}, {96, 20}, {127, 1}};

// One entry of the bit stream: the low bits of value, from 1 to 32 of them.
struct Field {
  u32 value;
  i32 bits;
};

// Textbook LSB-first bit writer and reader over a 64-bit accumulator.
i32 TextbookWrite(const std::vector<Field>& fields, u8* out) {
  // At most 7 bits are left over between fields, so even a 32-bit field needs only 39 bits of the
  // accumulator.
  u64 acc = 0;
  i32 have = 0, n = 0;
  for (const Field& f : fields) {
    // A 32-bit field skips the mask because shifting 1u by 32 is undefined. For fields {5, 3}, {2,
    // 4} and {1, 1}, acc grows from 5 to 21 to 149, and the byte 0x95 comes out.
    acc |= static_cast<u64>(f.bits == 32 ? f.value : f.value & ((1u << f.bits) - 1)) << have;
    have += f.bits;
    while (have >= 8) {
      out[n++] = static_cast<u8>(acc);
      acc >>= 8;
      have -= 8;
    }
  }
  // A last partial byte is padded with zero bits at the top; a stream ending on a byte boundary
  // adds nothing.
  if (have) out[n++] = static_cast<u8>(acc);
  return n;
}

// Undoes TextbookWrite: from the byte 0x95, reads of 3, 4 and 1 bits return 5, 2 and 1. There is
// no end check, so the caller must not ask for more bits than were written.
struct TextbookReader {
  const u8* p;
  u64 acc = 0;
  i32 have = 0;
  u32 Read(i32 bits) {
    // Loads only as many bytes as this field needs, so p does not run past the byte holding the
    // field's last bit.
    while (have < bits) {
      acc |= static_cast<u64>(*p++) << have;
      have += 8;
    }
    const u32 v = bits == 32 ? static_cast<u32>(acc) : static_cast<u32>(acc) & ((1u << bits) - 1);
    acc >>= bits;
    have -= bits;
    return v;
  }
};

struct RecordFixture {
  DataTables tables{};
  ItemStatsDataTblDesc items{};
  Unit* ring = nullptr;
  Unit* target = nullptr;
  StatList* targetList = nullptr;
  std::vector<Field> fields;
  std::vector<u8> record;
  bool ok = false;

  RecordFixture() {
    const DataTables before = sgtDataTables;
    const ItemStatsDataTblDesc itemsBefore = *DataTablesGetItemStatsTblDesc();
    const char* root = std::getenv("VHARUNE2_ROOT");
    const std::string dir = std::string(root ? root : "/tmp") + "/itemrecord-data";
    std::string error, why;
    if (!vqdata::MakeSampleData(VQ_DATA_SOURCE_DIR, dir, &error) ||
        !vqdata::DataHostStartWithTables(dir, "bench", &why)) {
      std::fprintf(stderr, "ItemRecord: no sample data: %s%s\n", error.c_str(), why.c_str());
      return;
    }
    // Taken while the loaded tables are still the global ones; Build also needs them there for its
    // item and stat lookups.
    tables = sgtDataTables;
    items = *DataTablesGetItemStatsTblDesc();
    Build();
    sgtDataTables = before;
    *DataTablesGetItemStatsTblDesc() = itemsBefore;
  }

  // Makes both the ring that is written and the one that is read into, so the two start with the
  // same id, class and data.
  Unit* NewRing() {
    Unit* u = UnitAlloc(nullptr, UNIT_ITEM, __FILE__, __LINE__);
    u->dwUnitId = 7;
    u->dwClassId = DataTablesGetItemsIndexFromCode(ItemCode("rin "));
    StatsAllocUnitList(u, 0, nullptr, nullptr, __FILE__, __LINE__);
    ITEMSDataInit(nullptr, u);
    UnitAllocStaticPath(u, __FILE__, __LINE__);
    return u;
  }

  void Build() {
    ring = NewRing();
    ItemData* d = ITEMSGetItemData(ring);
    d->quality = ITEM_QUALITY_RARE;
    d->flags = ITEMFLAG_IDENTIFIED;
    d->version = 100;
    d->nLevelId = 40;
    d->rarePrefix = 12;
    d->rareSuffix = 30;
    d->page = 0;
    ring->dwInitSeed = 0x12345678;
    UnitSetStaticX(ring, 3);
    UnitSetStaticY(ring, 2);
    StatList* own = StatsAllocList(nullptr, 0x40, 0, UNIT_ITEM, ring->dwUnitId, __FILE__, __LINE__);
    StatsListLinkToUnit(ring, own, 1);
    for (const auto& [stat, value] : kRingStats) StatsListSetStat(own, stat, value, 0);
    // The record's fields, in order.
    const ItemsRecord* r = DataTablesGetItemsRecord(ring->dwClassId);
    // Much of this mirrors the values set above: version 100 in 10 bits, x 3 and y 2 in 4 bits
    // each, level 40 in 7, and the affixes 12 and 30 in 8 each. A change to the ring needs the
    // same change here. The flags also include ITEMFLAG_WAS_READ, which the ring itself was not
    // given.
    fields = {{ITEM_RECORD_MARKER, 16}, {u32{ITEMFLAG_IDENTIFIED} | u32{ITEMFLAG_WAS_READ}, 32}, {100, 10}, {0, 3}, {0, 4},
              {3, 4}, {2, 4}, {1, 3}, {r->dwCode, 32}, {0, 3}, {0x12345678, 32}, {40, 7}, {ITEM_QUALITY_RARE, 4},
              {0, 1}, {0, 1}, {12, 8}, {30, 8}};
    for (i32 i = 0; i < 6; ++i) fields.push_back({0, 1});
    fields.push_back({0, 1});  // save-extra flag
    for (const auto& [stat, value] : kRingStats) {
      const ItemStatCostRecord* row = DataTablesGetItemStatCostRecord(stat);
      fields.push_back({static_cast<u32>(stat), 9});
      // Values are stored with nSaveAdd added and the reader subtracts it again. If nSaveAdd were
      // 50, a value of 30 would be stored as 80.
      fields.push_back({static_cast<u32>(value + row->nSaveAdd), row->nSaveBits});
    }
    // Nine one bits close the list, standing where another stat id would begin.
    fields.push_back({0x1FF, 9});
    record.resize(kBuffer);
    // The buffer is first given its full size for writing, then cut to the length the writer
    // returns.
    record.resize(static_cast<std::size_t>(ITEMSWriteToSave(ring, record.data(), kBuffer, 1, 1, 0)));
    std::vector<u8> textbook(kBuffer);
    textbook.resize(static_cast<std::size_t>(TextbookWrite(fields, textbook.data())));
    // Compares length and content, so a wrong width, value or order in the list leaves ok false
    // and the benchmarks skip.
    if (textbook != record) {
      std::fprintf(stderr, "ItemRecord: the field list does not match the record\n");
      return;
    }
    target = NewRing();
    targetList = StatsAllocList(nullptr, 0x40, 0, UNIT_ITEM, target->dwUnitId, __FILE__, __LINE__);
    // Linked once and kept, so ItemRecord_ReadTextbook times the setting of stats without the
    // making of a list.
    StatsListLinkToUnit(target, targetList, 1);
    ok = true;
  }
};

RecordFixture& Fixture() {
  static RecordFixture* f = new RecordFixture;
  return *f;
}

// The sample tables for the length of one benchmark.
struct KitTables {
  DataTables before;
  ItemStatsDataTblDesc itemsBefore;
  // The old tables are saved by the initialisers, before the body replaces them.
  explicit KitTables(RecordFixture& f) : before(sgtDataTables), itemsBefore(*DataTablesGetItemStatsTblDesc()) {
    sgtDataTables = f.tables;
    *DataTablesGetItemStatsTblDesc() = f.items;
  }
  ~KitTables() {
    sgtDataTables = before;
    *DataTablesGetItemStatsTblDesc() = itemsBefore;
  }
};

void ItemRecord_Write(benchmark::State& state) {
  RecordFixture& f = Fixture();
  if (!f.ok) return state.SkipWithError("no sample data");
  KitTables use(f);
  u8 out[kBuffer];
  for (auto _ : state) {
    benchmark::DoNotOptimize(ITEMSWriteToSave(f.ring, out, kBuffer, 1, 1, 0));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(ItemRecord_Write);

// Needs no KitTables: the list already holds every value and width, so the loop looks nothing up.
void ItemRecord_WriteTextbook(benchmark::State& state) {
  RecordFixture& f = Fixture();
  if (!f.ok) return state.SkipWithError("no sample data");
  u8 out[kBuffer];
  for (auto _ : state) {
    benchmark::DoNotOptimize(TextbookWrite(f.fields, out));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(ItemRecord_WriteTextbook);

void ItemRecord_Read(benchmark::State& state) {
  RecordFixture& f = Fixture();
  if (!f.ok) return state.SkipWithError("no sample data");
  KitTables use(f);
  const i32 n = static_cast<i32>(f.record.size());
  for (auto _ : state) {
    // Set back to zero before each read, so no result carries over from the previous pass.
    i32 error = 0;
    benchmark::DoNotOptimize(ITEMSReadFromSave(f.target, f.record.data(), n, 1, nullptr, 96, &error));
  }
}
BENCHMARK(ItemRecord_Read);

void ItemRecord_ReadTextbook(benchmark::State& state) {
  RecordFixture& f = Fixture();
  if (!f.ok) return state.SkipWithError("no sample data");
  KitTables use(f);
  // Counts the fields before the stats: 41 in all, less the end marker and two for each of the 8
  // stats, leaves 24.
  const std::size_t statFields = f.fields.size() - 1 - 2 * std::size(kRingStats);
  for (auto _ : state) {
    TextbookReader r{f.record.data()};
    u32 sum = 0;
    for (std::size_t i = 0; i < statFields; ++i) sum += r.Read(f.fields[i].bits);
    for (std::size_t k = 0; k < std::size(kRingStats); ++k) {
      // The id is taken from the stream because the width of the value that follows depends on it.
      const i32 stat = static_cast<i32>(r.Read(9));
      const ItemStatCostRecord* row = DataTablesGetItemStatCostRecord(stat);
      const i32 value = static_cast<i32>(r.Read(row->nSaveBits)) - row->nSaveAdd;
      StatsListSetStat(f.targetList, stat, value, 0);
    }
    // Reads the end marker too and uses the sum, so the compiler cannot drop the header reads.
    benchmark::DoNotOptimize(sum + r.Read(9));
  }
}
BENCHMARK(ItemRecord_ReadTextbook);

}  // namespace
