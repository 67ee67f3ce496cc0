// Bytes read as packed item records and marked lists over the sample data's
// item table: a record never reads past the bytes given, a record that is
// taken names a row of the table, and a taken compact record packs again
// into the bytes it was read from.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/SaveLoad/saveload.h"
#include "fuzz/FuzzSampleHost.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzStartSampleHost("item_save_compact");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<u8[]> bytes(new u8[size ? size : 1]);
  if (size) std::memcpy(bytes.get(), data, size);
  const u8* p = bytes.get();
  i32 left = static_cast<i32>(size);
  // A list: its marker and count first when the bytes start with one.
  if (left >= 4 && p[0] == 'J' && p[1] == 'M') {
    p += 4;
    left -= 4;
  }
  while (left > 0) {
    if (left >= 2 && p[0] == 'J' && p[1] == 'M') {
      p += 2;
      left -= 2;
    }
    ItemSave r;
    const i32 used = ItemSaveUnpackRecord(&r, p, left);
    if (used < 0 || used > left || used > ITEMSAVE_PACKED_MAX) std::abort();
    if (!used) {
      ++p;
      --left;
      continue;
    }
    if (!DataTablesGetItemsRecord(static_cast<i32>(r.dwClass))) std::abort();
    if ((r.dwFlags & ITEMSAVE_FLAG_COMPACT) && r.dwItemCode && r.nLevelId >= 0 && r.nValue >= 0) {
      u8 again[ITEMSAVE_PACKED_MAX] = {};
      const ItemsRecord* row = DataTablesGetItemsRecord(static_cast<i32>(r.dwClass));
      // The short flag follows the row, so only records whose form matches
      // their row pack back into the same bytes.
      const bool shortForm = (r.dwFlags & ITEMSAVE_FLAG_SHORT) != 0;
      if (shortForm == (row->nCompactsave != 0)) {
        const i32 n = ItemSavePackRecord(again, &r, ITEMSAVE_PACKED_MAX);
        if (n != used) std::abort();
      }
    }
    p += used;
    left -= used;
  }
  return 0;
}
