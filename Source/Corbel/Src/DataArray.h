// Named record arrays: a fixed number of equal-sized records handed out by
// handles that carry a serial, so a handle kept past its record's release no
// longer resolves once the record is taken again.
#pragma once

#include "Platform/PlatTypes.h"

// Handles: bits 16-31 the record index, bits 0-15 its serial (0: any serial).
inline constexpr i32 DATA_ARRAY_NO_HANDLE = -1;
// Most records an array may have: every index must fit a positive 16-bit half.
inline constexpr i32 DATA_ARRAY_MAX_RECORDS = 0x7FFF;

struct DataArray {
  char szName[256];
  i32 nRecordCount;
  i32 nRecordSize;    // at least 2: a record's first 16 bits are its serial, 0 when free
  i32 fValid;         // 1 once initialised
  i32 nNextFree;      // where the search for a free record starts
  i32 nHighestUsed;   // -1 when none is in use
  i32 nUsedCount;
  u16 wNextSerial;    // 0x8000-0xFFFF
  u8* pRecords;       // directly behind the header
};

// A new array (records not yet initialised), or null when it cannot be made:
// a count outside 0..DATA_ARRAY_MAX_RECORDS or a size below 2.
DataArray* DataArrayCreate(const char* name, i32 recordCount, i32 recordSize);
// Makes the array usable and empties it.
void DataArrayInit(DataArray* array);
// Frees every record.
void DataArrayReset(DataArray* array);
// Takes the first free record at or above the search start, zeroed; -1 when none.
i32 DataArrayAlloc(DataArray* array);
// The record of the handle, or null when it is free or was taken again since.
void* DataArrayGet(DataArray* array, i32 handle);
// As DataArrayGet, but a handle that does not resolve is fatal.
void* DataArrayGetValid(DataArray* array, i32 handle);
// Frees the record of the handle; a handle that does not resolve is fatal.
void DataArrayRelease(DataArray* array, i32 handle);
// Frees the array; null is ignored.
void DataArrayFree(DataArray* array);
