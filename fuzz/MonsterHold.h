// Holding a monster (state 54) the way the game does, for the targets that
// hold and release monsters at will. The game holds a monster at rest or in
// a skill (in the air, under ground), always through the step that also
// drops its AI's pending thinks, and never one that walks, runs or is
// knocked back: those modes end by thinking or by asking for a mode with the
// hold still on, which no game reaches, so such a hold is skipped. Release
// always runs.
#pragma once

#include "VqCommon/UNITS/Units.h"
#include "VqGame/UNIT/SUnitTarget.h"

inline bool FuzzMonsterModeHoldable(u32 mode) { return mode != 2 && mode != 13 && mode != 15; }

inline void FuzzHoldMonster(Unit* monster, bool on) {
  if (!monster || (on && !FuzzMonsterModeHoldable(monster->dwMode))) return;
  SUnitClearStateAndMaybeKill(monster, on);
}
