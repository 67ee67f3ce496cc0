// Named record arrays.
#include "Corbel/Src/DataArray.h"

#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Tessel/KStr.h"

#define DATA_ARRAY_CHECK(cond)                             \
  do {                                                     \
    if (!(cond)) {                                         \
      LogPrintf("DataArray check failed: %s", #cond);      \
      ERROR_HALT(__LINE__);                                \
    }                                                      \
  } while (0)

namespace {

// Serials run from 0x8000 to 0xFFFF, so a record in use never carries 0, the mark of a free slot.
constexpr u16 kFirstSerial = 0x8000;
// Records start on a 16-byte boundary behind the header.
constexpr size_t kHeaderBytes = (sizeof(DataArray) + 15) & ~static_cast<size_t>(15);

u8* Record(DataArray* array, i32 index) {
  return array->pRecords + static_cast<size_t>(index) * static_cast<size_t>(array->nRecordSize);
}

// The first two bytes of a record hold its serial, and users of the record must leave them alone.
// They are copied with memcpy because a record size may be odd: with 3 bytes, record 1 starts at
// offset 3.
u16 Serial(const u8* record) {
  u16 serial;
  std::memcpy(&serial, record, sizeof(serial));
  return serial;
}

void SetSerial(u8* record, u16 serial) { std::memcpy(record, &serial, sizeof(serial)); }

}  // namespace

// Header and records share one block. The array comes back with fValid 0 and its slots not yet
// marked free, so DataArrayInit must run before any other call but DataArrayFree.
DataArray* DataArrayCreate(const char* name, i32 recordCount, i32 recordSize) {
  if (recordCount < 0 || recordCount > DATA_ARRAY_MAX_RECORDS || recordSize < 2) {
    LogPrintf("DataArray \"%s\": %d records of %d bytes cannot be handed out", name ? name : "", recordCount,
              recordSize);
    return nullptr;
  }
  const u64 bytes = kHeaderBytes + static_cast<u64>(recordCount) * static_cast<u64>(recordSize);
  // The size is summed in 64 bits and tested before the cast to u32 could cut it: five records of
  // 1,000,000,000 bytes are refused here.
  if (bytes > 0xFFFFFFFFull) {
    LogPrintf("DataArray \"%s\": %llu bytes cannot be allocated", name ? name : "",
              static_cast<unsigned long long>(bytes));
    return nullptr;
  }
  u8* block = static_cast<u8*>(MEM_ALLOC(static_cast<u32>(bytes)));
  DataArray* array = reinterpret_cast<DataArray*>(block);
  std::memset(array, 0, sizeof(*array));
  if (name) {
    KStrCopy(array->szName, name, sizeof(array->szName));
  }
  array->nRecordCount = recordCount;
  array->nRecordSize = recordSize;
  array->pRecords = block + kHeaderBytes;
  return array;
}

void DataArrayInit(DataArray* array) {
  DATA_ARRAY_CHECK(array != nullptr);
  // Set first, because DataArrayReset checks it.
  array->fValid = 1;
  DataArrayReset(array);
}

// Frees the slots by their serials alone; the other bytes stay until DataArrayAlloc clears them.
// Serials start over, so slot 0 gets handle 0x00008000 again: handles from before a reset must be
// dropped.
void DataArrayReset(DataArray* array) {
  DATA_ARRAY_CHECK(array != nullptr && array->fValid);
  array->nNextFree = 0;
  array->nHighestUsed = -1;
  array->nUsedCount = 0;
  array->wNextSerial = kFirstSerial;
  for (i32 i = 0; i < array->nRecordCount; ++i) SetSerial(Record(array, i), 0);
}

i32 DataArrayAlloc(DataArray* array) {
  DATA_ARRAY_CHECK(array != nullptr && array->fValid);
  // No slot below nNextFree is free, so the search can start there and still finds the lowest free
  // one.
  for (i32 i = array->nNextFree; i < array->nRecordCount; ++i) {
    u8* record = Record(array, i);
    if (Serial(record) != 0) continue;
    const u16 serial = array->wNextSerial;
    std::memset(record, 0, static_cast<size_t>(array->nRecordSize));
    SetSerial(record, serial);
    array->wNextSerial = static_cast<u16>(serial + 1);
    if (array->wNextSerial == 0) array->wNextSerial = kFirstSerial;
    ++array->nUsedCount;
    array->nNextFree = i + 1;
    if (i > array->nHighestUsed) array->nHighestUsed = i;
    // The slot goes in the upper half and the serial in the lower: slot 3 with serial 0x8005 gives
    // 0x00038005.
    return static_cast<i32>(static_cast<u32>(i) << 16 | serial);
  }
  return DATA_ARRAY_NO_HANDLE;
}

// A free slot or an outdated serial gives null, while an index outside the array fails the check.
// A lower half of 0 matches whatever record is in the slot: 0x00030000 reaches slot 3 under any
// serial.
void* DataArrayGet(DataArray* array, i32 handle) {
  if (handle == DATA_ARRAY_NO_HANDLE) return nullptr;
  DATA_ARRAY_CHECK(array != nullptr && array->fValid);
  const i32 index = static_cast<i16>(static_cast<u32>(handle) >> 16);
  DATA_ARRAY_CHECK(index >= 0 && index < array->nRecordCount);
  u8* record = Record(array, index);
  const u16 serial = Serial(record);
  if (serial == 0) return nullptr;
  const u16 wanted = static_cast<u16>(handle);
  return (wanted == 0 || wanted == serial) ? record : nullptr;
}

void* DataArrayGetValid(DataArray* array, i32 handle) {
  void* record = DataArrayGet(array, handle);
  DATA_ARRAY_CHECK(record != nullptr);
  return record;
}

void DataArrayRelease(DataArray* array, i32 handle) {
  u8* record = static_cast<u8*>(DataArrayGetValid(array, handle));
  const i32 index = static_cast<i16>(static_cast<u32>(handle) >> 16);
  SetSerial(record, 0);
  // Keeps the rule DataArrayAlloc searches by: no free slot lies below nNextFree.
  if (index < array->nNextFree) array->nNextFree = index;
  if (index == array->nHighestUsed) {
    // Walks down to the next slot in use: with 0, 1 and 4 used, releasing 4 passes 3 and 2 and
    // stops at 1. Releasing the last record ends at -1.
    do {
      --array->nHighestUsed;
    } while (array->nHighestUsed >= 0 && Serial(Record(array, array->nHighestUsed)) == 0);
  }
  --array->nUsedCount;
}

void DataArrayFree(DataArray* array) {
  if (!array) return;
  std::memset(array, 0, sizeof(*array));
  // Gives back the records too, since the header is the start of their common block.
  MEM_FREE(array);
}
