// The probe's shop lines (--shop FILE): the interaction's state with the
// panel's mode, tab and pending transaction, gold on both sides and the
// active NPC's stock, each written after a game step where it changed.
#pragma once

#include <cstdio>

#include "Platform/PlatTypes.h"

namespace playshop {

void Write(std::FILE* out, u32 step);

}  // namespace playshop
