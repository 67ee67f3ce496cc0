// Bosses that do not take the nearest target: every candidate is scored by
// how dangerous it is and the boss turns on the worst. The two bosses weigh
// the same facts a little differently, so each keeps its own score.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqGame/Ai/AiGeneral.h"

struct Unit;

// The threat boss's and the trio's score: at least 1, or 0 for a monster
// whose class is harmless (threat 1 or less) or missing. home may be null.
i32 AiThreatBossScore(Unit* monster, Unit* candidate, const AiCommand* home);
// The last boss's score of a candidate, with the same floor and zero.
i32 AiBossScoreTarget(Unit* boss, Unit* candidate, const AiCommand* home);
