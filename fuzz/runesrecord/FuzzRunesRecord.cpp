// Takes any sequence of rune word rows and records, as server messages bring
// them, into a rune word table, then reads every row and frees the table: rows
// past the limit are refused, the table never grows past it, and nothing halts.
//
// Input: byte 0 the loaded rows (mod 9), then messages of 2 bytes of row and up
// to 288 bytes of record (a short last record is padded with zeros).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "Corbel/Src/MemPool.h"
#include "Platform/PlatFolders.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Gems.h"
#include "fuzz/FuzzRoot.h"

namespace {

volatile u32 gSink;
std::string gRoot;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gRoot = FuzzRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (64u << 10)) return 0;
  // A table as a twin leaves it: the row count, then the records.
  const i32 loaded = data[0] % 9;
  ItemModsDataTblDesc<RunesRecord>* d = DataTablesGetRunesTblDesc();
  u8* twin = static_cast<u8*>(MEM_ALLOC(4 + static_cast<u32>(loaded) * sizeof(RunesRecord)));
  std::memcpy(twin, &loaded, 4);
  std::memset(twin + 4, 0x11, static_cast<std::size_t>(loaded) * sizeof(RunesRecord));
  // Loaded as the loader does, through its own bookkeeping.
  DataTablesAdoptRunes(reinterpret_cast<RunesRecord*>(twin + 4), loaded);
  i32 expect = loaded;
  for (std::size_t at = 1; at + 2 <= size;) {
    u16 row = static_cast<u16>(data[at] | data[at + 1] << 8);
    at += 2;
    RunesRecord record{};
    std::size_t n = std::min(sizeof(record), size - at);
    std::memcpy(&record, data + at, n);
    at += n;
    bool ok = DataTablesSetRunesRecord(row, &record);
    FuzzCheck(ok == (row < MAX_RUNES_ROWS));
    if (ok) {
      if (row >= expect) expect = row + 1;
      FuzzCheck(std::memcmp(&d->ptItemMods[row], &record, sizeof(record)) == 0);
    }
    FuzzCheck(d->nSize == expect && d->nSize <= MAX_RUNES_ROWS);
  }
  for (i32 r = 0; r < d->nSize; ++r) gSink = gSink + d->ptItemMods[r].nComplete + d->ptItemMods[r].szName[63];
  DataTablesFreeRunes();
  FuzzCheck(d->nSize == 0 && d->ptItemMods == nullptr);
  return 0;
}
