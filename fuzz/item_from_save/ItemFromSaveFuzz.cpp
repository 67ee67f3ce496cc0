// Item records from anywhere into a game: the bytes are read by the server's
// maker of items from records, in fresh classic and expansion games, and an
// item made is copied through its record. Nothing halts or leaks.
//
// Input: a control byte (bit 0: the save form, else the message form), then
// the record.
#include <cstdint>
#include <cstdio>
#include <string>

#include "DataHost.h"
#include "ItemScript.h"
#include "UnitScript.h"
#include "VqGame/ITEMS/Items.h"
#include "fuzz/FuzzSampleHost.h"
#include "kit/Kit.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzDataHostScope host;
  FuzzStartSampleHost("item_from_save");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 2048) return 0;
  const i32 saveForm = data[0] & 1;
  for (const bool classic : {true, false}) {
    vqsrv::ItemGameKind kind;
    kind.classic = classic;
    vqsrv::UnitWorld world(vqsrv::kUnitGameSeed, vqsrv::ItemGameFlags(kind));
    i32 used = -1;
    Unit* item = ItemsCreateFromSave(world.Game(), nullptr, data + 1, static_cast<i32>(size - 1), saveForm, &used);
    FuzzCheck(used >= 0 && used <= static_cast<i32>(size - 1));
    if (item) {
      FuzzCheck(used > 0);
      ItemsDuplicateForOwner(world.Game(), item, 1);
    }
  }
  return 0;
}
