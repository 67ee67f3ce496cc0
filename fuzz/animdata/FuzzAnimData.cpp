// Takes any bytes as the animation data file: the file must be refused (with
// its block) or be used in place within its bytes. Lookups of fixed names and
// of the names its own records hold find records inside the file, in the
// block of their byte sum, and give first event frames within the frames.
#include <cstdint>
#include <cstring>

#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/AnimData.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "fuzz/FuzzRoot.h"

namespace {

volatile u32 gSink;

void Lookup(const AnimDataTable* table, const char* name) {
  char buffer[9] = {};
  std::memcpy(buffer, name, strnlen(name, 8));
  u32 frames = 0, speed = 0, first = 0;
  const BOOL found = DataTablesGetAnimInfoByName(buffer, &frames, &speed, &first);
  // Upper-cased in place.
  for (char c : buffer) FuzzCheck(!(c >= 'a' && c <= 'z'));
  if (!found) {
    FuzzCheck(frames == ANIMDATA_DEFAULT_FRAMES && speed == ANIMDATA_DEFAULT_SPEED && first == ANIMDATA_DEFAULT_FRAMES);
    return;
  }
  const u32 limit = frames < static_cast<u32>(ANIMDATA_EVENT_FRAMES) ? frames : ANIMDATA_EVENT_FRAMES;
  FuzzCheck(first <= limit);
  const AnimDataRecord* r = AnimDataFind(buffer);
  FuzzCheck(r != nullptr);
  const u8* at = reinterpret_cast<const u8*>(r);
  FuzzCheck(at >= table->pFile && at + sizeof(*r) <= table->pFile + table->nFileSize);
  gSink = gSink + r->dwSpeed;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  // In a pool block of exactly its size, as a file read leaves it.
  u8* file = static_cast<u8*>(MEM_ALLOC(size ? static_cast<u32>(size) : 1));
  if (size) std::memcpy(file, data, size);
  i32 block = -2;
  char why[128] = "";
  AnimDataTable* table = AnimDataBuild(file, static_cast<u32>(size), &block, why, sizeof(why));
  if (!table) {
    FuzzCheck(block >= 0 && block < ANIMDATA_BLOCKS && why[0] != 0);
    MEM_FREE(file);
    return 0;
  }
  FuzzCheck(block == -1);
  sgtDataTables.pAnimData = table;
  for (const char* name : {"", "a", "amwlhth", "AMWLHTH", "zzrnbow", "ABCDEFGH"}) Lookup(table, name);
  // The names the file holds, a few from each block.
  for (i32 b = 0; b < ANIMDATA_BLOCKS; ++b) {
    u32 n = 0;
    std::memcpy(&n, table->apBlocks[b], 4);
    FuzzCheck(table->apBlocks[b] >= table->pFile && table->apBlocks[b] + 4 + static_cast<u64>(n) * 160 <= table->pFile + size);
    for (u32 i = 0; i < n && i < 4; ++i) {
      char name[9] = {};
      std::memcpy(name, table->apBlocks[b] + 4 + static_cast<u64>(i) * 160, 8);
      Lookup(table, name);
    }
  }
  sgtDataTables.pAnimData = nullptr;
  DataTablesFreeAnimData(table);
  return 0;
}
