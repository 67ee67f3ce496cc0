/*
 * Exercises a fixed-capacity record array whose 32-bit handles carry an index in the upper 16 bits
 * and a serial in the lower 16. Creating an array leaves it unusable until it is initialised, so
 * most tests build theirs through a helper that does both. They then allocate, look up and release
 * records, reading the array's counters directly to check its bookkeeping. The last test covers
 * calls that end the process with code 255.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Corbel/Src/DataArray.h"

namespace {

// A null unique_ptr never calls its deleter, so a refused creation does not reach DataArrayFree.
struct ArrayDeleter {
  void operator()(DataArray* array) const { DataArrayFree(array); }
};
using ArrayPtr = std::unique_ptr<DataArray, ArrayDeleter>;

ArrayPtr NewArray(i32 count, i32 size) {
  ArrayPtr array(DataArrayCreate("Environment Particles", count, size));
  if (array) DataArrayInit(array.get());
  return array;
}

// The cast to unsigned keeps the shift from copying the sign bit: 0x00018001 gives index 1, and -1
// would give 0xFFFF rather than -1.
i32 IndexOf(i32 handle) { return static_cast<i32>(static_cast<u32>(handle) >> 16); }
u16 SerialOf(i32 handle) { return static_cast<u16>(handle); }

TEST(DataArray, CreateAndInit) {
  ArrayPtr array(DataArrayCreate("Environment Splashes", 512, 24));
  ASSERT_NE(array, nullptr);
  EXPECT_STREQ(array->szName, "Environment Splashes");
  EXPECT_EQ(array->nRecordCount, 512);
  EXPECT_EQ(array->nRecordSize, 24);
  EXPECT_EQ(array->fValid, 0);
  EXPECT_EQ(array->nHighestUsed, 0);
  EXPECT_EQ(array->wNextSerial, 0);
  EXPECT_GE(array->pRecords, reinterpret_cast<u8*>(array.get() + 1));
  // Filling the records before the init shows that no leftover byte makes a record look taken: all
  // 512 lookups below must still find nothing.
  std::memset(array->pRecords, 0x77, 512 * 24);  // what an uninitialised block may hold
  DataArrayInit(array.get());
  EXPECT_EQ(array->fValid, 1);
  EXPECT_EQ(array->nHighestUsed, -1);
  EXPECT_EQ(array->wNextSerial, 0x8000);
  for (int i = 0; i < 512; ++i) EXPECT_EQ(DataArrayGet(array.get(), i << 16), nullptr);

  // A name too long for szName is cut, with its last byte kept for the terminator.
  const std::string longName(300, 'n');
  ArrayPtr named(DataArrayCreate(longName.c_str(), 1, 2));
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(std::strlen(named->szName), sizeof(named->szName) - 1);
}

TEST(DataArray, ArraysThatCannotBeHandedOut) {
  // Every index must fit the positive half of a handle's upper 16 bits.
  struct Case {
    i32 count;
    i32 size;
    bool made;
  } cases[] = {
      {DATA_ARRAY_MAX_RECORDS, 2, true}, {DATA_ARRAY_MAX_RECORDS + 1, 2, false}, {0x10000, 2, false},
      {-1, 8, false},                    {4, 1, false},                          {4, 0, false},
      {0, 2, true},                      {30000, 200000, false},
  };
  // A count of 0 is accepted, while a record under two bytes is not. 30000 records of 200000 bytes
  // come to 6,000,000,000, more than 32 bits can hold.
  for (const Case& c : cases) {
    ArrayPtr array(DataArrayCreate("x", c.count, c.size));
    EXPECT_EQ(array != nullptr, c.made) << c.count << " x " << c.size;
  }
}

TEST(DataArray, HandlesDetectReuse) {
  ArrayPtr array = NewArray(4, 8);
  const i32 first = DataArrayAlloc(array.get());
  const i32 second = DataArrayAlloc(array.get());
  EXPECT_EQ(first, 0x8000);
  // Serials run on across the whole array, not per record: record 1 gets 0x8001, so its handle is
  // 0x00018001.
  EXPECT_EQ(second, (1 << 16) | 0x8001);
  u8* record = static_cast<u8*>(DataArrayGetValid(array.get(), first));
  // The first two bytes are left alone; only the six after them are dirtied, to be found zeroed
  // when the record is taken again.
  std::memset(record + 2, 0x5C, 6);
  DataArrayRelease(array.get(), first);
  EXPECT_EQ(DataArrayGet(array.get(), first), nullptr);

  // Record 0 is handed out before the untouched records 2 and 3, but with the next serial, 0x8002,
  // so the two handles for the same memory differ.
  const i32 again = DataArrayAlloc(array.get());
  EXPECT_EQ(IndexOf(again), 0);
  EXPECT_EQ(SerialOf(again), 0x8002);
  EXPECT_EQ(DataArrayGet(array.get(), first), nullptr);  // the old handle no longer resolves
  EXPECT_EQ(DataArrayGet(array.get(), again), record);
  EXPECT_EQ(DataArrayGet(array.get(), 0), record);  // index alone: any serial
  for (int i = 2; i < 8; ++i) EXPECT_EQ(record[i], 0) << "a taken record is zeroed";
  EXPECT_EQ(DataArrayGet(array.get(), DATA_ARRAY_NO_HANDLE), nullptr);
  EXPECT_EQ(array->nUsedCount, 2);

  EXPECT_NE(DataArrayAlloc(array.get()), -1);
  EXPECT_NE(DataArrayAlloc(array.get()), -1);
  EXPECT_EQ(DataArrayAlloc(array.get()), -1);  // full is no failure
  EXPECT_EQ(array->nUsedCount, 4);
}

// One record taken and released over and over uses up the serials 0x8000 to 0xFFFF in 32768
// rounds, and round 32769 starts again at 0x8000. The top bit stays set, so a serial is never 0,
// the value that matches by index alone.
TEST(DataArray, SerialsWrapToTheUpperHalf) {
  ArrayPtr array = NewArray(1, 2);
  std::vector<u16> serials;
  for (int i = 0; i < 32769; ++i) {
    const i32 handle = DataArrayAlloc(array.get());
    serials.push_back(SerialOf(handle));
    DataArrayRelease(array.get(), handle);
  }
  EXPECT_EQ(serials[0], 0x8000);
  EXPECT_EQ(serials[32767], 0xFFFF);
  EXPECT_EQ(serials[32768], 0x8000);
}

// nHighestUsed is the index of the last taken record, or -1 with none taken. Releasing 2 and 3
// leaves it at 4; releasing 4 then moves it down over both to 1.
TEST(DataArray, HighestUsedStepsDown) {
  ArrayPtr array = NewArray(8, 4);
  i32 h[5];
  for (i32& handle : h) handle = DataArrayAlloc(array.get());
  EXPECT_EQ(array->nHighestUsed, 4);
  DataArrayRelease(array.get(), h[2]);
  DataArrayRelease(array.get(), h[3]);
  EXPECT_EQ(array->nHighestUsed, 4);
  EXPECT_EQ(array->nNextFree, 2);
  DataArrayRelease(array.get(), h[4]);
  EXPECT_EQ(array->nHighestUsed, 1);  // past the free records below it
  DataArrayRelease(array.get(), h[1]);
  DataArrayRelease(array.get(), h[0]);
  EXPECT_EQ(array->nHighestUsed, -1);
  EXPECT_EQ(array->nUsedCount, 0);
  EXPECT_EQ(IndexOf(DataArrayAlloc(array.get())), 0);
}

TEST(DataArray, EveryHandleOfTheLargestArrayResolves) {
  ArrayPtr array = NewArray(DATA_ARRAY_MAX_RECORDS, 2);
  std::vector<i32> handles;
  // Allocation reports a full array with DATA_ARRAY_NO_HANDLE, which ends the loop.
  for (i32 h; (h = DataArrayAlloc(array.get())) != DATA_ARRAY_NO_HANDLE;) handles.push_back(h);
  ASSERT_EQ(handles.size(), static_cast<size_t>(DATA_ARRAY_MAX_RECORDS));
  for (size_t i = 0; i < handles.size(); ++i) {
    ASSERT_EQ(IndexOf(handles[i]), static_cast<i32>(i));
    ASSERT_NE(DataArrayGet(array.get(), handles[i]), nullptr);
  }
  // A reset drops all records at once, and handles given out before it stop resolving.
  DataArrayReset(array.get());
  EXPECT_EQ(DataArrayGet(array.get(), handles.back()), nullptr);
  EXPECT_EQ(array->nUsedCount, 0);
}

// Each EXPECT_EXIT statement runs in a child process, so a halt there leaves the arrays of this
// process unchanged for the next check.
TEST(DataArrayDeathTest, MisuseIsFatal) {
  const char* kHalt = "Unrecoverable internal error";
  ArrayPtr raw(DataArrayCreate("raw", 4, 4));
  EXPECT_EXIT(DataArrayAlloc(raw.get()), testing::ExitedWithCode(255), kHalt);
  EXPECT_EXIT(DataArrayReset(raw.get()), testing::ExitedWithCode(255), kHalt);
  EXPECT_EXIT(DataArrayGet(raw.get(), 0), testing::ExitedWithCode(255), kHalt);

  ArrayPtr array = NewArray(4, 4);
  const i32 handle = DataArrayAlloc(array.get());
  // Index 4 is one past the end of a four-record array. The next handle is negative without being
  // DATA_ARRAY_NO_HANDLE, so it halts instead of giving null.
  EXPECT_EXIT(DataArrayGet(array.get(), 4 << 16), testing::ExitedWithCode(255), kHalt);
  EXPECT_EXIT(DataArrayGet(array.get(), static_cast<i32>(0x80000001u)), testing::ExitedWithCode(255), kHalt);
  // Record 1 is free and the next handle has the wrong serial. DataArrayGet answers a stale handle
  // with null, but DataArrayGetValid halts.
  EXPECT_EXIT(DataArrayGetValid(array.get(), 1 << 16), testing::ExitedWithCode(255), kHalt);
  EXPECT_EXIT(DataArrayGetValid(array.get(), handle + 1), testing::ExitedWithCode(255), kHalt);
  // This release runs in the test's own process, so the one inside the check below is the second
  // for that handle.
  DataArrayRelease(array.get(), handle);
  EXPECT_EXIT(DataArrayRelease(array.get(), handle), testing::ExitedWithCode(255), kHalt);
}

}  // namespace
