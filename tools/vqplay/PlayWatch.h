// The probe's lines of a play's milestones for its log: the level the
// player enters, each kill as the in-process server's death code makes it,
// what the player picks up, the inventory opened with its items, the item
// popup shown and a skill point spent. They only watch the real code.
#pragma once

#include "Platform/PlatTypes.h"

namespace playwatch {

using LineOut = void (*)(const char* line);

// Starts watching (the kills on the server's thread); null stops.
void Install(LineOut out);
// After each game step, on the client's thread.
void OnStep();

}  // namespace playwatch
