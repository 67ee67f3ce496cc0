/*
 * Builds tables of 256 palette indices that move one 32-entry ramp onto another, and adds them to
 * the kit as four files.
 */
#include "kit/PalShiftWriter.h"

#include "kit/Kit.h"

namespace vqdata {

namespace {

constexpr u32 kRamp = 32;
constexpr u32 kColouredRamps = 7;  // ramps 1-7; ramp 0 is the grey one
constexpr u32 kRedRamp = 3;
constexpr u32 kGreenRamp = 2;
constexpr size_t kShortSize = 100;

}  // namespace

std::vector<u8> BuildRampShifts(u32 tables) {
  std::vector<u8> out(tables * 256u);
  for (u32 t = 0; t < tables; ++t)
    for (u32 i = 0; i < 256; ++i) {
      const u32 ramp = i / kRamp;
      if (ramp == 0) {
        out[t * 256 + i] = static_cast<u8>(i);
        continue;
      }
      // The turn runs over ramps 1-7 counted from 0, so no coloured entry lands in the grey ramp:
      // in table 0 entry 40 (ramp 1, place 8) becomes 72, and entry 232 wraps from ramp 7 round to
      // 40. Table 6 maps each entry to itself, and table 7 repeats table 0.
      const u32 to = 1 + (ramp - 1 + t % kColouredRamps + 1) % kColouredRamps;
      out[t * 256 + i] = static_cast<u8>(to * kRamp + i % kRamp);
    }
  return out;
}

std::vector<u8> BuildGreenBlood() {
  std::vector<u8> out(256, 0);
  for (u32 i = 0; i < kRamp; ++i) out[kRedRamp * kRamp + i] = static_cast<u8>(kGreenRamp * kRamp + i);
  return out;
}

bool AddPalShifts(Kit& kit, const std::filesystem::path&, std::string*) {
  const bool cut = kit.Broken() == "palshift-short";
  auto add = [&](const char* name, std::vector<u8> bytes) {
    if (cut && bytes.size() > kShortSize) bytes.resize(kShortSize);
    kit.Add("vqdata.yaq", name, std::move(bytes));
  };
  add("Data\\Global\\Monsters\\RandTransforms.dat", BuildRampShifts(30));
  add("Data\\Global\\Monsters\\GreenBlood.dat", BuildGreenBlood());
  add("Data\\Global\\Monsters\\HK\\Cof\\palshift.dat", BuildRampShifts(8));
  add("Data\\Global\\Monsters\\TL\\Cof\\palshift.dat", BuildRampShifts(4));
  return true;
}

}  // namespace vqdata
