// The sound data cache: eviction of the least recently used rows under the
// budget, rows that may not go, a file larger than the budget, the first
// tick's waiting preload, background loads, group references and files that
// cannot be played.
#include <gtest/gtest.h>

#include "SoundKit.h"
#include "VqClient/Sound/SoundInstance.h"

namespace {

using soundkit::Row;
using soundkit::WaveOfSize;

class SoundCache : public soundkit::SoundWorld {
 protected:
  // Rows 1..count with files of the given sizes (t\sN.wav).
  void Sized(const std::vector<u32>& sizes, std::vector<Row> rows = {}) {
    std::map<std::string, std::vector<u8>> sfx;
    if (rows.empty()) rows.resize(sizes.size() + 1);
    for (std::size_t i = 1; i < rows.size(); ++i) {
      if (rows[i].name.empty()) rows[i].name = "s" + std::to_string(i);
      if (i <= sizes.size() && sizes[i - 1]) sfx["t\\s" + std::to_string(i) + ".wav"] = WaveOfSize(sizes[i - 1]);
    }
    OpenTables(rows, {0}, std::move(sfx));
    SoundTablesLoad();
    SoundCacheReset();
  }
  static std::vector<int> LoadedRows() {
    std::vector<int> out;
    for (int r = 1; r < SoundGetCount(); ++r)
      if (SoundGetEntry(r)->nLoadState == 2) out.push_back(r);
    return out;
  }
};

TEST_F(SoundCache, EvictionUnloadsTheOldestRowsThatMayGo) {
  std::vector<Row> rows(11);
  rows[1].cells["Cache"] = "1";
  Sized({100000, 100000, 100000, 100000, 100000, 100000, 100000, 100000, 100000, 200000}, rows);
  SoundSetMemoryBudget(1000000);
  for (int r = 1; r <= 9; ++r) SoundDataLoad(r, 1, 0);
  EXPECT_EQ(SoundGetLoadedBytes(), 900000u);
  SoundGroupAddRef(2, 1);
  // 100000 bytes must go: row 1 is cached, row 2 referenced, row 3 goes.
  SoundDataLoad(10, 1, 0);
  EXPECT_EQ(LoadedRows(), (std::vector<int>{1, 2, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(SoundGetLoadedBytes(), 1000000u);
  // Touched rows go last: with 4 just used, 5 goes for the next 100000.
  SoundDataTouch(4);
  SoundDataUnload(10);
  SoundDataLoad(3, 1, 0);
  SoundDataLoad(10, 1, 0);
  EXPECT_EQ(LoadedRows(), (std::vector<int>{1, 2, 3, 4, 6, 7, 8, 9, 10}));
  EXPECT_EQ(SoundGetOldestRow(), 1);
}

TEST_F(SoundCache, AFileLargerThanTheBudgetComesInWithoutUnloading) {
  Sized({50000, 200000});
  SoundSetMemoryBudget(100000);
  SoundDataLoad(1, 1, 0);
  SoundDataLoad(2, 1, 0);
  EXPECT_EQ(LoadedRows(), (std::vector<int>{1, 2}));
  EXPECT_EQ(SoundGetLoadedBytes(), 250000u);
  SoundDataUnload(2);
  SoundDataUnload(1);
  EXPECT_EQ(SoundGetLoadedBytes(), 0u);
  EXPECT_EQ(SoundGetOldestRow(), 0);
}

TEST_F(SoundCache, RecentlyUsedAndForcedEvictions) {
  std::vector<Row> rows(4);
  rows[1].cells["Cache"] = "1";
  Sized({60000, 60000, 60000}, rows);
  SoundSetMemoryBudget(130000);
  SoundGroupAddRef(2, 1);
  SoundGroupAddRef(3, 1);
  SoundDataLoad(1, 1, 1);
  SoundDataLoad(2, 1, 1);
  // Used just now, every row is protected: nothing may go.
  SoundDataLoad(3, 0, 1);
  EXPECT_EQ(SoundGetEntry(3)->nLoadState, 0);
  // Unforced, the cached and referenced rows stay; forced, the oldest goes.
  SoundDataLoad(3, 0, 0);
  EXPECT_EQ(SoundGetEntry(3)->nLoadState, 0);
  SoundDataLoad(3, 1, 0);
  EXPECT_EQ(LoadedRows(), (std::vector<int>{2, 3}));
  EXPECT_FALSE(SoundDataEvict(1, 0, 0));
  EXPECT_TRUE(SoundDataEvict(1, 1, 0));
  EXPECT_EQ(LoadedRows(), (std::vector<int>{3}));
}

TEST_F(SoundCache, TheFirstTickWaitsForCachedAndReferencedRows) {
  std::vector<Row> rows(2940);
  rows[3].cells["Cache"] = "1";
  rows[5].cells["Group Size"] = "2";
  std::vector<u32> sizes(2939, 0);
  sizes[2] = sizes[4] = sizes[5] = sizes[6] = 1000;
  sizes[2935 - 1] = 1000;
  Sized(sizes, rows);
  SoundSetMemoryBudget(1 << 20);
  SoundGroupAddRef(5, 1);
  SoundGroupAddRef(2935, 1);
  EXPECT_EQ(SoundGetEntry(6)->nRefCount, 1);
  SoundDataPreload(0);
  // Rows 3, 5 and 6 are in; speech rows are never preloaded.
  EXPECT_EQ(LoadedRows(), (std::vector<int>{3, 5, 6}));
  // A row referenced later loads in the background on a later pass.
  SoundGroupAddRef(7, 1);
  SoundDataPreload(10);  // too soon after the last pass
  EXPECT_EQ(SoundGetEntry(7)->nLoadState, 0);
  SoundDataPreload(300);
  EXPECT_EQ(SoundGetEntry(7)->nLoadState, 1);
  EXPECT_EQ(SoundGetLoadsInFlight(), 1u);
  SoundDataPreload(325);
  EXPECT_EQ(SoundGetEntry(7)->nLoadState, 2);
  EXPECT_EQ(SoundGetLoadsInFlight(), 0u);
  EXPECT_EQ(SoundGetLoadedBytes(), 4000u);
}

TEST_F(SoundCache, GroupReferencesCountForEveryRowOfTheGroup) {
  std::vector<Row> rows(6);
  rows[2].cells["Group Size"] = "3";
  Sized({0, 0, 0, 0, 0}, rows);
  SoundGroupAddRef(0, 1);
  SoundGroupAddRef(3, 1);
  SoundGroupAddRef(4, 1);
  const int refs[] = {0, 0, 2, 2, 2, 0};
  for (int r = 1; r < 6; ++r) EXPECT_EQ(SoundGetEntry(r)->nRefCount, refs[r]) << r;
  // -1 on a row at 0 does nothing.
  SoundGroupAddRef(5, -1);
  EXPECT_EQ(SoundGetEntry(5)->nRefCount, 0);
  SoundGroupAddRef(2, -1);
  EXPECT_EQ(SoundGetEntry(3)->nRefCount, 1);
  SoundGroupClearRef(4);
  for (int r = 1; r < 6; ++r) EXPECT_EQ(SoundGetEntry(r)->nRefCount, 0) << r;
}

TEST_F(SoundCache, FilesThatCannotBePlayedMakeTheirRowsBad) {
  std::map<std::string, std::vector<u8>> sfx;
  sfx["t\\s1.wav"] = {};
  sfx["t\\s2.wav"] = soundkit::Wave(100, 1, 44100);
  std::vector<u8> cut = soundkit::Wave(100);
  cut.resize(cut.size() - 50);
  sfx["t\\s3.wav"] = cut;
  sfx["t\\s5.wav"] = soundkit::Wave(100, 2);
  OpenTables({{}, {"s1"}, {"s2"}, {"s3"}, {"s4"}, {"s5"}}, {0}, sfx);
  SoundTablesLoad();
  SoundCacheReset();
  SoundSetMemoryBudget(1 << 20);
  std::vector<std::string> events;
  static std::vector<std::string>* sink = nullptr;
  sink = &events;
  SoundSetEventSink([](const char* line) { sink->push_back(line); });
  for (int r = 1; r <= 5; ++r) SoundDataLoad(r, 1, 0);
  for (int r = 1; r <= 4; ++r) EXPECT_TRUE(SoundGetEntry(r)->bBad) << r;
  EXPECT_FALSE(SoundGetEntry(5)->bBad);
  EXPECT_EQ(SoundGetEntry(5)->nStereo, 1);
  EXPECT_EQ(SoundGetEntry(5)->nSampleSize, 400u);
  EXPECT_EQ(events, (std::vector<std::string>{"bad 1 empty", "load 2 244 wait", "bad 2 format", "load 3 194 wait",
                                              "bad 3 format", "bad 4 missing", "load 5 444 wait"}));
  SoundSetEventSink(nullptr);
  // A bad row is never loaded again.
  SoundDataUnload(2);
  SoundDataLoad(2, 1, 0);
  EXPECT_EQ(SoundGetEntry(2)->nLoadState, 0);
}

}  // namespace
