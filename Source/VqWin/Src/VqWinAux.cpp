/*
 * Keeps the cinematics progress as dotted text in a registry value and converts between its fourth
 * number and a level from 1 to 7. Reading and writing go through the registry, while the two level
 * functions only compute on the number they are given.
 */
#include "VqWin/Src/VqWinAux.h"

#include <cstdio>

#include "Tessel/KReg.h"

namespace {

constexpr const char* kProductKey = "Vharune II";

// Level bits in the order they are tested.
constexpr struct {
  u32 bit, level;
} kLevels[] = {{1, 7}, {128, 6}, {16, 5}, {8, 4}, {64, 3}, {4, 2}};

bool Parse(const char* text, u32* flags) {
  long a = 0, b = 0, c = 0, d = 0;
  if (std::sscanf(text, "%ld.%ld.%ld.%ld", &a, &b, &c, &d) != 4 || d < 0) return false;
  *flags = static_cast<u32>(d);
  return true;
}

}  // namespace

bool AuxValueRead(u32* flags) {
  char text[101] = {};
  return KRegLoadString(kProductKey, AUX_VALUE_NAME, 0, text, sizeof(text)) && Parse(text, flags);
}

u32 AuxValueFlags() {
  u32 flags = AUX_DEFAULT_FLAGS;
  char text[101] = {};
  // Parse writes only on success, so a missing or malformed value leaves the default in place.
  if (KRegLoadString(kProductKey, AUX_VALUE_NAME, 0, text, sizeof(text))) Parse(text, &flags);
  return flags;
}

void AuxValueSetFlags(u32 flags) {
  char text[64];
  std::snprintf(text, sizeof(text), "%u.%u.%u.%u", AUX_FIXED[0], AUX_FIXED[1], AUX_FIXED[2], flags);
  KRegSaveString(kProductKey, AUX_VALUE_NAME, 0, text);
}

u32 AuxProgressLevel(u32 flags) {
  // 34 is 32 + 2, which holds no level bit, so it gives 1.
  for (const auto& l : kLevels)
    if (flags & l.bit) return l.level;
  return 1;
}

u32 AuxProgressFlags(u32 flags, u32 level) {
  for (const auto& l : kLevels) flags &= ~l.bit;
  for (const auto& l : kLevels)
    if (l.level == level) flags |= l.bit;
  return flags;
}
