// The registry value "Aux Gatherhall" that records the cinematics seen, kept
// by the game and read by the front end: four dotted numbers under the
// product key, the first three fixed, the fourth holding the progress bits.
#pragma once

#include "Platform/PlatTypes.h"

inline constexpr const char* AUX_VALUE_NAME = "Aux Gatherhall";
inline constexpr u32 AUX_FIXED[3] = {2, 7, 11};
inline constexpr u32 AUX_DEFAULT_FLAGS = 34;
inline constexpr u32 AUX_EXPANSION_INTRO_SEEN = 0x80;

// Whether the value exists and holds four numbers; the fourth in *flags.
bool AuxValueRead(u32* flags);
// The fourth number (34 when missing or not four numbers).
u32 AuxValueFlags();
void AuxValueSetFlags(u32 flags);
// The cinematics level (1-7) of a fourth number: the first level bit found.
u32 AuxProgressLevel(u32 flags);
// The fourth number with the level bits replaced by those of a level 1-7.
u32 AuxProgressFlags(u32 flags, u32 level);
