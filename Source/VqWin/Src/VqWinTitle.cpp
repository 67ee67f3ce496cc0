/*
 * Turns progress into a tier, moves it up three for hardcore, and picks the title from a table by
 * tier and by a column made of expansion and class.
 */
#include "VqWin/Src/VqWinTitle.h"

namespace {

// Rows are tiers 1..6; columns: classic female, classic male, expansion
// female, expansion male.
const char* const kTitles[6][4] = {
    {"Dame ", "Sir ", "Slayer ", "Slayer "},
    {"Lady ", "Lord ", "Champion ", "Champion "},
    {"Baroness ", "Baron ", "Matriarch ", "Patriarch "},
    {"Countess ", "Count ", "Destroyer ", "Destroyer "},
    {"Duchess ", "Duke ", "Conqueror ", "Conqueror "},
    {"Queen ", "King ", "Guardian ", "Guardian "},
};

}  // namespace

BOOL VqWinIsMaleClass(u32 charClass) {
  return charClass == 0 || charClass == 1 || charClass == 6 || charClass == 9 ? 0 : 1;
}

const char* VqWinGetTitleString(u32 charClass, u32 tier, BOOL expansion) {
  if (tier < 1 || tier > 6) return "";
  // Tier 5 with expansion and class 2 gives row 4, column 2 + 1: "Conqueror ".
  return kTitles[tier - 1][(expansion ? 2 : 0) + (VqWinIsMaleClass(charClass) ? 1 : 0)];
}

const char* VqWinGetCharacterTitle(u32 charClass, u32 progress, BOOL hardcore, BOOL expansion) {
  const u32 step = expansion ? 5 : 4;
  u32 tier = progress < step ? 0 : progress < 2 * step ? 1 : progress < 3 * step ? 2 : 3;
  // Tier 0 stays 0, so hardcore alone earns no title; classic progress 8 is tier 2, in hardcore 5.
  if (hardcore && tier) tier += 3;
  return VqWinGetTitleString(charClass, tier, expansion);
}
