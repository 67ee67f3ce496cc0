// Bytes as the three kinds of colour-variant file (the random transforms, the
// green-blood table and a class's palette shifts) through their readers, then
// the table of a monster of that class at every transform index 0-40: nothing
// halts or leaks, and every table answered lies inside a loaded table.
//
// Input: two bytes give the lengths (x 32) of the first two files; the rest
// is the class file.
#include <cstdint>
#include <cstring>

#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/ENGINE/PalShift.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/UNITS/Units.h"
#include "fuzz/FuzzSampleHost.h"

namespace {

constexpr i32 kClasses[] = {690, 691};  // the kit's husk and thrall

bool Inside(const u8* table, const PalShiftRecord* record) {
  const auto* first = reinterpret_cast<const u8*>(record->shift);
  const auto* end = reinterpret_cast<const u8*>(record->greenBlood) + sizeof(record->greenBlood);
  return table >= first && table + PALSHIFT_TABLE_SIZE <= end;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzStartSampleHost("palshift");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > (1u << 16)) return 0;
  size_t randomSize = static_cast<size_t>(data[0]) * 32, greenSize = static_cast<size_t>(data[1]) * 32;
  const u8* rest = data + 2;
  size_t left = size - 2;
  randomSize = randomSize < left ? randomSize : left;
  const u8* random = rest;
  rest += randomSize;
  left -= randomSize;
  greenSize = greenSize < left ? greenSize : left;
  const u8* green = rest;
  rest += greenSize;
  left -= greenSize;

  PalShiftInit();
  PalShiftReadShared(randomSize ? random : nullptr, static_cast<u32>(randomSize), greenSize ? green : nullptr,
                     static_cast<u32>(greenSize));
  for (i32 c : kClasses) {
    PalShiftRecord* kept = PalShiftFind(c);
    PalShiftRecord* record = kept ? kept : PalShiftReadClass(c, rest, static_cast<u32>(left));
    if (!record) continue;
    Unit unit{};
    unit.eType = UNIT_MONSTER;
    unit.dwClassId = static_cast<u32>(c);
    unit.pGfxData = GfxAllocUnitGfx();
    for (u32 i = 0; i <= 40; ++i) {
      GfxSetPaletteTransform2(static_cast<UnitGfxRecord*>(unit.pGfxData), i);
      if (const u8* table = PalShiftGetUnitTable(&unit)) FuzzCheck(Inside(table, record) || i >= PALSHIFT_RANDOM_BASE);
    }
    GfxFreeUnitGfx(&unit);
  }
  PalShiftFree();
  return 0;
}
