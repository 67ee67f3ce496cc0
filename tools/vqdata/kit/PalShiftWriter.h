// The monsters' colour variants of the sample data: thirty random transforms,
// the green-blood table and the palette shifts of two classes; see
// data/README.md.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

namespace vqdata {

class Kit;

// Table k moves each colour of the seven coloured 32-entry ramps of the act
// palettes to the same place in another ramp (k + 1 ramps on), the grey ramp
// and entry 0 left; `tables` of them back to back.
std::vector<u8> BuildRampShifts(u32 tables);
// Red ramp entries to the green ramp's, the rest 0 (unchanged).
std::vector<u8> BuildGreenBlood();

// Data\Global\Monsters\RandTransforms.dat, GreenBlood.dat and the husk's
// (HK, 8 tables) and the thrall's (TL, 4 tables: a short file) palshift.dat.
// The broken set palshift-short cuts every one of them to 100 bytes.
bool AddPalShifts(Kit& kit, const std::filesystem::path& data, std::string* error);

}  // namespace vqdata
